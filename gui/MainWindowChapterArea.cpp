// The chapter and tag areas: created at start-up, following the input tab,
// the audio and subtitle queues and the program-wide settings, and handing
// the chapter list and the tagging list to job generation.
#include "gui/VidraxMainWindow.h"

#include "chapters/ChapterModel.h"
#include "chapters/VdxChapterTab.h"
#include "chapters/tags/TagModel.h"
#include "chapters/tags/TagModelMediator.h"
#include "chapters/tags/VdxTagTab.h"
#include "core/CommandText.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/Messaging.h"
#include "core/models/GlobalDataModel.h"
#include "input/maintab/MainTabMediator.h"
#include "input/maintab/MainTabModel.h"
#include "input/maintab/VdxMainTab.h"

namespace {
// Builds the tag and chapter areas in two stages, because they come before the input tab in the
// start-up order. initTagArea and initChapterArea make tab, model and mediator and link them to
// the models already there; connectChapterAreaToMainTab adds the links to the input once that
// exists. Afterwards the input hands over its video stream, clearTagArea starts the tags afresh
// for the current inputs, and taggingListForJobs gives the finished list to job generation. The
// two signatures are texts matched at run time, so a misspelling here still compiles.
const char *const modelChanged = SIGNAL(changed(const VidraxModel *, const QSet<QString> &));
const char *const modelUpdate = SLOT(update(const VidraxModel *, const QSet<QString> &));
} // namespace

void VidraxMainWindow::initTagArea()
{
    m_tagTab = new VdxTagTab(this);
    areaTabSteps(m_tagTab, QStringLiteral("Tags"));
    m_tagTab->setGlobalModel(m_globalModel);
    m_tagModel = new TagModel(this);
    checkedConnect(m_tagModel, SIGNAL(resave(QString)), this, SLOT(save(QString)));
    m_tagMediator = new TagModelMediator(this, m_tagModel);
    registerModelMediator(m_tagMediator);
    m_tagTab->init(m_tagMediator);
    // The cast gives the braced list one element type, which the loop needs to deduce it. The
    // audio and subtitle steps have to run earlier, since a model that is still null is skipped
    // and not linked later.
    for (VidraxModel *other : {static_cast<VidraxModel *>(m_globalModel), m_audioModel, m_subtitleModel}) {
        if (!other)
            continue;
        checkedConnect(other, modelChanged, m_tagModel, modelUpdate);
        // The connection reports only later changes, so the values the other model holds already
        // are taken over once by hand.
        m_tagModel->adjustToModel(other);
    }
    m_tagTab->setIcons();
    m_tagTab->setQueueImage(true);
}

void VidraxMainWindow::initChapterArea()
{
    sendMessage(INFO, QStringLiteral("   chapter tab"));
    m_chapterTab = new VdxChapterTab(this);
    areaTabSteps(m_chapterTab, QStringLiteral("Chapter"));
    m_chapterTab->setGlobalModel(m_globalModel);
    m_chapterModel = new ChapterModel(this);
    checkedConnect(m_chapterModel, SIGNAL(resave(QString)), this, SLOT(save(QString)));
    auto *mediator = new ChapterModelMediator(this, m_chapterModel);
    registerModelMediator(mediator);
    m_chapterTab->init(mediator);
    checkedConnect(m_globalModel, modelChanged, m_chapterModel, modelUpdate);
    m_chapterModel->adjustToModel(m_globalModel);
    // The chapter model keeps this path under another field name than the global model, so it is
    // copied explicitly, with the value the global model has at this moment.
    m_chapterModel->setValue(QStringLiteral("pathToMediaInfo"), m_globalModel->getString(QStringLiteral("MediaInfo")));
    m_chapterTab->setIcons();
    m_chapterTab->setQueueImage(true);
}

// After the input tab exists: both areas follow it, and it sees the chapters.
void VidraxMainWindow::connectChapterAreaToMainTab()
{
    if (!m_mainTabModel)
        return;
    if (m_chapterModel) {
        // This pair of models follows each other. The link to the input tab is made before
        // adjustToModel below, so a change that adjusting causes in the chapter model is reported
        // to the input as well.
        checkedConnect(m_chapterModel, modelChanged, m_mainTabModel, modelUpdate);
        checkedConnect(m_mainTabModel, modelChanged, m_chapterModel, modelUpdate);
        m_chapterModel->adjustToModel(m_mainTabModel);
    }
    if (m_tagModel) {
        // One way only: the tags follow the input, but the input does not listen to the tags.
        checkedConnect(m_mainTabModel, modelChanged, m_tagModel, modelUpdate);
        m_tagModel->adjustToModel(m_mainTabModel);
    }
    // A subtitle taken out of the input keeps its name as its tag.
    if (m_tagMediator && m_mainTab)
        checkedConnect(m_mainTab, SIGNAL(subtitleTrackNamed(QString, QString)), m_tagMediator,
                       SLOT(nameSubtitleTrack(QString, QString)));
    if (m_chapterTab && m_mainTab)
        checkedConnect(m_mainTab, SIGNAL(currentInputs(QList<ContainerNode *> *)), m_chapterTab,
                       SLOT(setInputs(QList<ContainerNode *> *)));
    if (m_chapterTab && m_mainTabMediator)
        checkedConnect(m_mainTabMediator, SIGNAL(checkChapters()), m_chapterTab,
                       SLOT(adjustCurrentChaptersToSelection()));
}

// The chapter tab gets the stream as it is, null included; only the naming below needs a stream,
// and one of type "Video".
void VidraxMainWindow::handVideoStreamToChapterArea(StreamNode *stream)
{
    if (m_chapterTab)
        m_chapterTab->setVideoStream(stream);
    // The input's name of its video becomes the video's tag.
    if (m_tagMediator && stream && stream->type() == QLatin1String("Video"))
        m_tagMediator->nameVideoTrack(stream->input(), stream->getValue(QStringLiteral("Track name")));
}

// Clears the tags, then tells the model its inputs again from the input tab's field. That field
// holds the inputs in one text: two names with a separator between them give a list of two, while
// an empty field gives a list with one empty text, not an empty list.
void VidraxMainWindow::clearTagArea()
{
    if (!m_tagModel || !m_mainTabModel)
        return;
    m_tagModel->clearTags();
    m_tagModel->setInputs(m_mainTabModel->getString(QStringLiteral("input")).split(CommandText::fieldSeparator()));
}

// Returns an empty text while there is no tag area. Calling it can change the tag model, because a
// missing container tag is added there and not just to the returned text.
QString VidraxMainWindow::taggingListForJobs()
{
    if (!m_tagModel || !m_tagMediator)
        return QString();
    QString list = m_tagModel->getString(QStringLiteral("taggingList"));
    sendMessage(GUI, QStringLiteral("tag list(1)"), list);
    // Looking for "Container;" first keeps a list that already has a container entry from getting
    // another one.
    if (m_tagModel->getBool(QStringLiteral("autoAddContainer")) && !list.contains(QLatin1String("Container;"))) {
        sendMessage(LOG, tr("Adding container tags since 'auto add container tags' is enabled."));
        m_tagMediator->addContainerTag();
        // The text fetched above is a copy, so the list has to be read again to include what the
        // mediator added.
        list = m_tagModel->getString(QStringLiteral("taggingList"));
        sendMessage(GUI, QStringLiteral("tag list(2)"), list);
    }
    return list;
}
