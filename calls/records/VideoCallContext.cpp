/*
 * Gathers what the call builders need of one source, copying the two job records and reading the
 * subtitle queue and the chapters once. A model changed later does not change these texts, whereas
 * the borrowed model pointers still show the live state.
 */
#include "calls/records/VideoCallContext.h"

#include "core/model/VidraxModel.h"

// tempFolder and sourceId are bound as references: a change on either side is seen on the other,
// and both variables must outlive the context. Without a subtitle or chapter model the matching
// text is empty.
VideoCallContext::VideoCallContext(VidraxModel *model, const MainModelJobElement &mainElement,
                                   const MiscModelJobElement &miscElement, VidraxModel *filteringModel,
                                   VidraxModel *chapterModel, VidraxModel *subtitleModel, VidraxModel *muxingModel,
                                   const QString &audioQueue, const QString &taggingList, const QString &output,
                                   QString &tempFolder, StreamNode *videoStream,
                                   AvisynthFileGenerator *avisynthGenerator, const QString &script,
                                   const QHash<QString, QString> *toolVersions, QString &sourceId)
    : model(model)
    , mainElement(mainElement)
    , miscElement(miscElement)
    , filteringModel(filteringModel)
    , chapterModel(chapterModel)
    , subtitleModel(subtitleModel)
    , muxingModel(muxingModel)
    , output(output)
    , tempFolder(tempFolder)
    , videoStream(videoStream)
    , avisynthGenerator(avisynthGenerator)
    , script(script)
    , toolVersions(toolVersions)
    , sourceId(sourceId)
    , videoParameters(filteringModel)
    , audioQueue(audioQueue)
    , subtitleQueue(subtitleModel ? subtitleModel->getString(QStringLiteral("subtitleQueue")) : QString())
    , chapters(chapterModel ? chapterModel->getString(QStringLiteral("chapters")) : QString())
    , taggingList(taggingList)
{
}

QString VideoCallContext::toolVersion(const QString &tool) const
{
    // Looked up at each call, not copied, so the hash has to live as long as the context.
    return toolVersions ? toolVersions->value(tool).trimmed() : QString();
}
