/*
 * Makes the jobs of one queue request, source by source. createJobs gathers its arguments into a
 * Request, settles the number of sources and their output names, then lets createJobsForSource
 * choose and reserve an output, narrow the audio queue and tags to the input and make a job
 * folder. From there createVideoCalls builds the pass-through or re-encoding calls and hands them
 * to the JobCreator. The sources share the Request and the models, and one that fails gives back
 * its reserved name while the rest go on. Choices given to setOutputChoices last for one request,
 * so they must be set before createJobs runs.
 */
#include "jobs/creation/JobGeneration.h"

#include "calls/records/JobElements.h"
#include "calls/records/VideoCallContext.h"
#include "calls/video/PassthroughCalls.h"
#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/ConsoleOutput.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/tables/FileTypes.h"
#include "jobs/creation/JobCreator.h"
#include "jobs/creation/OutputReservations.h"
#include "jobs/execution/JobFolders.h"
#include "jobs/creation/RefusedRequests.h"
#include "jobs/creation/SourceMatching.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <cmath>

namespace {

// Two levels of joined text: fieldSeparator parts the inputs and the outputs of a request,
// listSeparator parts the entries of the audio queue and the tag list and the pieces of a call.
const QString fieldSeparator = CommandText::fieldSeparator();
const QString listSeparator = CommandText::listSeparator();

// Where "_k" goes into a name: before the extension of its file name, or at
// the end of a name without one.
int numberPosition(const QString &name)
{
    // A dot counts only behind at least one character of the file name. "/a/film.mkv" gives the
    // position of ".mkv", while "/a.b/film" (dot in the folder) and "/a/.film" (leading dot) both
    // give the end of the text.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const int slash = name.lastIndexOf(QLatin1Char('/'));
    return dot > slash + 1 ? dot : name.size();
}

// Works on a copy, so the base name can be numbered again for the next source: "/a/film.mkv" with
// "2" becomes "/a/film_2.mkv", and "/a/film" becomes "/a/film_2".
QString withNumber(const QString &name, const QString &number)
{
    QString result = name;
    result.insert(numberPosition(name), QLatin1Char('_') + number);
    return result;
}

} // namespace

// The values of one request that every source reads.
struct JobGeneration::Request
{
    QString input;
    QString output;
    QString videoHandling;
    QString taggingList;
    // The models are borrowed from the caller. audioModel and chapterModel are tested for null
    // before use here; mainTabModel, filteringModel and globalDataModel are used without a test
    // and must be there.
    VidraxModel *mainTabModel = nullptr;
    VidraxModel *filteringModel = nullptr;
    VidraxModel *audioModel = nullptr;
    VidraxModel *subtitleModel = nullptr;
    VidraxModel *chapterModel = nullptr;
    VidraxModel *muxingModel = nullptr;
    VidraxModel *globalDataModel = nullptr;
    QHash<QString, VidraxModel *> encoderModels;
    AvisynthFileGenerator *avisynthGenerator = nullptr;
    JobCreator *jobCreator = nullptr;
    // These two point at variables of createJobs' caller, so a Request must not outlive that call.
    QHash<QString, QString> *toolVersions = nullptr;
    bool *firstSourceInProgress = nullptr;

    int sourceCount = 1;
    QStringList outputs;
    QStringList inputs;
    // Tells whether the request itself named several outputs. It stays false when one name was
    // numbered for many sources, and that decides how createJobsForSource finds its name.
    bool multipleOutputs = false;
    bool dvd = false;
    bool bluray = false;
    bool splitOutput = false;
    bool keepIntermediate = false;
    bool generateThumbnails = false;
    bool thumbnailMiddle = false;
    double thumbnailInterval = 0.0;
};

JobGeneration::JobGeneration(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("JobGeneration"));
}

// Returns true as soon as one source got its jobs, so a partly failed request still counts as
// made; the sources without jobs are named in one error at the end.
bool JobGeneration::createJobs(const QString &input, const QString &output, const QString &videoHandling,
                               const QString &taggingList, VidraxModel *mainTabModel, VidraxModel *filteringModel,
                               VidraxModel *audioModel, VidraxModel *subtitleModel, VidraxModel *chapterModel,
                               VidraxModel *muxingModel, VidraxModel *globalDataModel, VidraxModel *x264Model,
                               VidraxModel *xvidModel, VidraxModel *vp8Model, VidraxModel *proResModel,
                               VidraxModel *cudaH264Model, VidraxModel *divX265Model, VidraxModel *x265Model,
                               VidraxModel *kvazaarModel, AvisynthFileGenerator *avisynthGenerator,
                               JobCreator *jobCreator, QHash<QString, QString> &toolVersions,
                               bool &firstSourceInProgress, QStringList &attachments)
{
    // Switching between the sources changes the current container; the
    // main window must not pass those changes to the audio area.
    m_generating = true;
    // The guard runs on every way out, so the flag can't stay set and the output choices of this
    // request can't leak into the next one.
    const auto generatingEnds = qScopeGuard([this] {
        m_generating = false;
        m_queuedOutputs.clear();
        m_writeOver.clear();
    });
    // Paired with enableGui after the loop. There is no return between the two, and one added
    // there would leave the window disabled.
    sendMessage(SYSTEM, QStringLiteral("disableGui"));
    Request request;
    request.input = input;
    request.output = output;
    request.videoHandling = videoHandling;
    request.taggingList = taggingList;
    request.mainTabModel = mainTabModel;
    request.filteringModel = filteringModel;
    request.audioModel = audioModel;
    request.subtitleModel = subtitleModel;
    request.chapterModel = chapterModel;
    request.muxingModel = muxingModel;
    request.globalDataModel = globalDataModel;
    // The keys are the video handling texts that videoModelFor looks up, so they must match the
    // handling names of the request letter for letter.
    request.encoderModels = {{QStringLiteral("VP8/9"), vp8Model},        {QStringLiteral("Xvid"), xvidModel},
                             {QStringLiteral("x264"), x264Model},        {QStringLiteral("CUDA H.264"), cudaH264Model},
                             {QStringLiteral("ProRes"), proResModel},    {QStringLiteral("DivX265"), divX265Model},
                             {QStringLiteral("x265"), x265Model},        {QStringLiteral("Kvazaar"), kvazaarModel}};
    request.avisynthGenerator = avisynthGenerator;
    request.jobCreator = jobCreator;
    request.toolVersions = &toolVersions;
    request.firstSourceInProgress = &firstSourceInProgress;

    // A source beyond the inputs would have no input of its own.
    const int sourceTitles = static_cast<int>(mainTabModel->getMaximum(QStringLiteral("currentSourceTitle")));
    // The count of titles is held between 1 and the number of inputs: 5 titles with 3 inputs give
    // 3 sources, and 0 titles still give 1. An input text without a separator is one source
    // whatever the title count says.
    request.sourceCount =
        input.contains(fieldSeparator) ? qBound(1, sourceTitles, int(input.split(fieldSeparator).size())) : 1;
    sendMessage(GUI, QStringLiteral("SourceCount"), request.sourceCount);
    // Remembered because createJobsForSource moves the chapter model's current source along; it is
    // put back after the loop.
    const int previousSource = mainTabModel->getInt(QStringLiteral("currentSourceTitle"));
    request.outputs = output.split(fieldSeparator);
    if (request.outputs.size() < request.sourceCount)
        adjustOutputNames(request);
    // Read from the argument, not from request.outputs, which adjustOutputNames may just have
    // lengthened. One name for three sources therefore stays "not multiple" although the list now
    // holds three names.
    request.multipleOutputs = output.contains(fieldSeparator);
    request.dvd = mainTabModel->getBool(QStringLiteral("DVDSupport"));
    request.bluray = mainTabModel->getBool(QStringLiteral("BluraySupport"));
    request.splitOutput = globalDataModel->getBool(QStringLiteral("splitOutput"));
    request.keepIntermediate = globalDataModel->getBool(QStringLiteral("keepIntermediate"));
    request.generateThumbnails = globalDataModel->getBool(QStringLiteral("generateThumbnails"));
    request.thumbnailMiddle =
        globalDataModel->getString(QStringLiteral("thumbnailFrequencyType")) == QLatin1String("middle");
    request.thumbnailInterval = 0.0;
    // Stays set until a source has been through createVideoCalls. A source that ends earlier, for
    // want of a job folder, leaves it set for the next one.
    firstSourceInProgress = true;
    sendMessage(LOG, MessageText(tr("Creating jobs for %1 sources,...")).arg(QString::number(request.sourceCount)));
    sendMessage(GUI, QStringLiteral(" used tool versions"), toolVersions);
    request.inputs = mainTabModel->getString(QStringLiteral("input")).split(fieldSeparator);

    QStringList withoutJobs;
    // Sources are numbered from 1 and lists from 0, hence the n - 1 here and below. value() gives
    // an empty text where a source has no attachment entry. A failed source is noted and the loop
    // goes on.
    for (int n = 1; n <= request.sourceCount; ++n) {
        QString outputName;
        if (!createJobsForSource(request, n, attachments.value(n - 1), outputName))
            withoutJobs << outputName;
    }

    sendMessage(TITLE, QString());
    sendMessage(SYSTEM, QStringLiteral("enableGui"));
    // DVD and Blu-ray requests never moved the current source, so there is nothing to put back for
    // them.
    if (!request.dvd && !request.bluray && chapterModel)
        chapterModel->setValue(QStringLiteral("currentVideoSource"), previousSource);
    if (!withoutJobs.isEmpty()) {
        sendMessage(ERROR, MessageText(tr("No jobs were created for: %1"))
                               .arg(withoutJobs.join(QStringLiteral(", "))));
        // The jobs that were made claim the subtitles they mux.
        discardUnusedProgramSubtitles(subtitleModel);
    }
    return withoutJobs.size() < request.sourceCount;
}

// Replaces the choices of an earlier call. Both sets hold cleaned paths because reservedOutputName
// looks names up in that form; "/a//film.mkv" and "/a/film.mkv" then count as the same file.
void JobGeneration::setOutputChoices(const QSet<QString> &queuedOutputs, const QSet<QString> &writeOver)
{
    m_queuedOutputs.clear();
    m_writeOver.clear();
    for (const QString &output : queuedOutputs)
        m_queuedOutputs.insert(QDir::cleanPath(output));
    for (const QString &output : writeOver)
        m_writeOver.insert(QDir::cleanPath(output));
}

// An empty or relative name passes through without a reservation. A name chosen for writing over
// is kept and announced as such; for others the reservation may answer with a different name,
// which the user is told. Callers must go on with the returned name.
QString JobGeneration::reservedOutputName(const QString &name) const
{
    if (name.isEmpty() || QDir::isRelativePath(name))
        return name;
    if (m_writeOver.contains(QDir::cleanPath(name))) {
        OutputReservations::allowWritingOver(name);
        return name;
    }
    const QString reserved = OutputReservations::reserve(name, QString(), m_queuedOutputs);
    if (reserved != name) {
        sendMessage(LOG | CONSOLE, MessageText(tr("%1 already exists or is the output of a queued job: this job "
                                                  "writes %2 instead."))
                                       .arg(name, reserved));
    }
    return reserved;
}

QStringList JobGeneration::numberedOutputNames(const QStringList &outputs, int sourceCount)
{
    const QString base = outputs.value(0);
    QStringList names;
    for (int k = 1; k <= sourceCount; ++k) {
        // One name stands for all sources and is numbered for each; where the
        // user named several outputs, those stay and only the missing ones
        // are numbered.
        if (outputs.size() > 1 && k <= outputs.size())
            names << outputs.at(k - 1);
        else
            names << withNumber(base, QString::number(k));
    }
    return names;
}

void JobGeneration::adjustOutputNames(Request &request)
{
    const QStringList named = request.outputs;
    request.outputs = numberedOutputNames(request.outputs, request.sourceCount);
    // In words: how many of each there are, and which names the jobs write.
    QStringList shown;
    for (const QString &name : qAsConst(request.outputs))
        shown << QFileInfo(name).fileName();
    const QString names = shown.join(QStringLiteral(", "));
    // The counts are put in with an arg call of their own before the names are.
    if (named.size() == 1) {
        sendMessage(POPUP, MessageText(tr("%1 inputs share the one output name %2, so each input gets a numbered "
                                          "output of its own: %3.")
                                           .arg(request.sourceCount))
                               .arg(QFileInfo(named.value(0)).fileName(), names));
    } else {
        sendMessage(POPUP, MessageText(tr("%1 inputs have %2 output names, so the inputs without a name of their "
                                          "own get numbered ones: %3.")
                                           .arg(request.sourceCount)
                                           .arg(named.size()))
                               .arg(names));
    }
    // The model has to carry the full list because each source later takes its MainModelJobElement
    // snapshot from it and replaces its own entry there.
    request.mainTabModel->setValue(QStringLiteral("output"), request.outputs.join(fieldSeparator));
}

// Checks the disk only; names held by queued jobs are dealt with afterwards by reservedOutputName.
// For source 2, "film.mkv" becomes film_2.mkv, and if that file exists film_2_2.mkv, then
// film_2_2_2.mkv.
QString JobGeneration::outputNameForSource(const QString &output, const QString &sourceId)
{
    QString name = withNumber(output, sourceId);
    // The first insertion leaves a "_" to insert before, so every round makes
    // a new, longer name.
    while (QFileInfo::exists(name))
        name.insert(name.lastIndexOf(QLatin1Char('_')), QLatin1Char('_') + sourceId);
    return name;
}

// The current video stream has the last word on the input. The request's list is the fallback
// where there is no such stream, and gives an empty text for a number beyond its end.
QString JobGeneration::inputForSource(const Request &request, int n) const
{
    return m_currentVideoStream ? m_currentVideoStream->input() : request.inputs.value(n - 1);
}

// Keeps the order of the queue. The result is an empty text when no entry belongs to the input.
QString JobGeneration::filterAudioQueueForSource(const QString &audioQueue, const QString &inputPath)
{
    QStringList kept;
    for (const QString &entry : audioQueue.split(listSeparator)) {
        if (SourceMatching::isAudioEntryOf(entry, inputPath))
            kept << entry;
    }
    return kept.join(listSeparator);
}

// Container entries describe the output as a whole and so pass for every source; other entries
// pass only when they belong to this input.
QStringList JobGeneration::filterTagsForSource(const QStringList &entries, const QString &inputPath)
{
    QStringList kept;
    for (const QString &entry : entries) {
        if (entry.startsWith(QLatin1String("Container;")) || SourceMatching::isTagEntryOf(entry, inputPath))
            kept << entry;
    }
    return kept;
}

// Fills in the title and language of the input's video entry without touching what is already
// there. A pass-through with nothing to pass is switched off first, so the list comes back
// unchanged when neither has a value.
QStringList JobGeneration::passVideoTitleAndLanguage(QStringList entries, bool titlePass, const QString &title,
                                                     bool languagePass, const QString &language,
                                                     const QString &inputPath)
{
    if (titlePass && title.isEmpty()) {
        sendMessage(GUI, QStringLiteral("    -> found not video title for videoTitlePassthrough"));
        titlePass = false;
    }
    if (languagePass && language.isEmpty()) {
        sendMessage(GUI, QStringLiteral("    -> found not video language for videoLanguagePassthrough"));
        languagePass = false;
    }
    if (!titlePass && !languagePass)
        return entries;
    // The input's video entry: kind "Video", the input as its stream
    // identification (after kind, title and language).
    QString videoEntry;
    for (const QString &entry : qAsConst(entries)) {
        // section from field 3 takes the whole rest of the entry, so a path that contains a
        // semicolon is still compared complete. Where several entries match, the first is used.
        if (entry.startsWith(QLatin1String("Video;")) && entry.section(QLatin1Char(';'), 3) == inputPath) {
            videoEntry = entry;
            break;
        }
    }
    // The input has no video entry yet, so one is added at the end. With only the language passed,
    // "eng" and /a/film.mkv give "Video;;eng;/a/film.mkv": the empty title keeps its place, since
    // the fields are found by position.
    if (videoEntry.isNull()) {
        entries << QStringLiteral("Video;") + (titlePass ? title : QString()) + QLatin1Char(';')
                       + (languagePass ? language : QString()) + QLatin1Char(';') + inputPath;
        return entries;
    }
    int idx = -1;
    for (int i = 0; i < entries.size() && idx < 0; ++i) {
        if (entries.at(i).contains(videoEntry, Qt::CaseInsensitive))
            idx = i;
    }
    QStringList fields = videoEntry.split(QLatin1Char(';'));
    // Only a blank field is filled, so a title the user typed wins over the one from the source.
    // The same holds for the language.
    if (titlePass && fields.size() > 1 && fields.at(1).trimmed().isEmpty())
        fields[1] = title;
    if (languagePass && fields.size() > 2 && fields.at(2).trimmed().isEmpty())
        fields[2] = language;
    entries.removeAt(idx);
    entries.insert(idx, fields.join(QLatin1Char(';')));
    return entries;
}

// Uses m_currentVideoStream without a test, so the caller has to make sure there is one. Filtering
// comes first, so that the title and language are matched against this source's entries.
QString JobGeneration::adjustTagsForSource(const QString &taggingList, const VidraxModel *globalDataModel,
                                           const QString &inputPath) const
{
    sendMessage(GUI, QStringLiteral("  setting tag list for source"));
    const QStringList entries = taggingList.split(listSeparator);
    sendMessage(GUI, QStringLiteral("   input tag list"), entries);
    const QStringList kept = filterTagsForSource(entries, inputPath);
    sendMessage(GUI, QStringLiteral("   filtered tag list"), kept);
    const QStringList adjusted = passVideoTitleAndLanguage(
        kept, globalDataModel->getBool(QStringLiteral("videoTitlePassthrough")),
        m_currentVideoStream->getValue(QStringLiteral("Clip Title")),
        globalDataModel->getBool(QStringLiteral("videoLanguagePassthrough")),
        m_currentVideoStream->getValue(QStringLiteral("Language")), inputPath);
    sendMessage(GUI, QStringLiteral(" -> current tag list"), adjusted);
    return adjusted.join(listSeparator);
}

// Raw outputs and kept intermediate files belong beside the output. Otherwise this is the
// configured temporary path, which createJobsForSource then swaps for the job's own folder.
QString JobGeneration::tempFolderForSource(const Request &request, const QString &outputName) const
{
    if (isRawOutputFile(outputName) || request.keepIntermediate)
        return getFolder(outputName);
    return request.globalDataModel->getString(QStringLiteral("defaultTempPath"));
}

// A raw audio file has no video to handle. "ignore" makes createVideoCalls skip the video calls
// but still reach the job creator, so the audio work is done. Disc sources are left out of this
// check.
QString JobGeneration::effectiveVideoHandling(const Request &request, const QString &inputPath) const
{
    if (!request.dvd && !request.bluray && request.videoHandling != QLatin1String("ignore")
        && isRawAudioFile(inputPath)) {
        sendMessage(LOG, MessageText(tr("Video handling is taken as \"ignore\": %1 is a raw audio source."))
                             .arg(request.input));
        return QStringLiteral("ignore");
    }
    return request.videoHandling;
}

// Returns null for a handling without an encoder, such as "passthrough" or "ignore". That is no
// error here; createVideoCalls refuses a null model only when it is about to re-encode.
VidraxModel *JobGeneration::videoModelFor(const Request &request, const QString &videoHandling) const
{
    VidraxModel *model = request.encoderModels.value(videoHandling);
    if (model)
        sendMessage(GUI, QStringLiteral("   -> video model "), model->objectName());
    else
        sendMessage(GUI, QStringLiteral("   -> video model set to NULL"));
    return model;
}

void JobGeneration::prepareThumbnailInterval(Request &request, MiscModelJobElement &misc)
{
    const double frames = request.filteringModel->getString(QStringLiteral("outputFramecount")).toDouble();
    const double rate = request.filteringModel->getString(QStringLiteral("outputFramerate")).toDouble();
    // A missing or zero frame rate gives a duration of 0 instead of a division by zero. 3000
    // frames at 25 per second give 120 seconds, and the middle picture then lies at second 60.
    const double duration = rate > 0.0 ? frames / rate : 0.0;
    if (request.thumbnailMiddle) {
        // One picture in the middle of this source; the setting itself stays
        // as the user left it.
        misc.thumbnailFrequency = QString::number(static_cast<qint64>(std::trunc(duration / 2.0)));
        return;
    }
    request.thumbnailInterval = request.globalDataModel->getInt(QStringLiteral("thumbnailFrequency"));
    if (request.thumbnailInterval > duration) {
        sendMessage(LOG, tr("Thumbnail frequency to high, fallback to 5s."));
        request.globalDataModel->setValue(QStringLiteral("thumbnailFrequency"), 5);
    }
}

// outputName is handed back to the caller, which names the source by it in the error, so it must
// be set before the first return. From the reservation on, each failing way out has to release
// that name.
bool JobGeneration::createJobsForSource(Request &request, int n, const QString &attachment, QString &outputName)
{
    sendMessage(LOG,
                MessageText(QStringLiteral(" -> ") + tr("Creating jobs for source %1,...")).arg(QString::number(n)));
    QString sourceId = QString::number(n);
    // For a disc the current source, the audio queue and the tags are not narrowed per source:
    // those steps below are all skipped.
    const bool disc = request.dvd || request.bluray;
    if (!disc && request.chapterModel)
        request.chapterModel->setValue(QStringLiteral("currentVideoSource"), n);

    // Named outputs, or the single output of a single source, are taken as they stand. One name
    // shared by several sources is numbered here instead of read from the adjusted list, because
    // this way a number whose file already exists is avoided.
    outputName = request.multipleOutputs || request.sourceCount == 1 ? request.outputs.value(n - 1)
                                                                      : outputNameForSource(request.output, sourceId);
    outputName = reservedOutputName(outputName);
    QString audioQueue =
        request.audioModel ? request.audioModel->getString(QStringLiteral("audioQueue")) : QString();
    const QString inputPath = inputForSource(request, n);
    sendMessage(GUI, QStringLiteral(" Current input"), inputPath);
    // A single source keeps the whole queue, including entries that belong to another file than
    // its input.
    if (!disc && request.sourceCount > 1) {
        audioQueue = filterAudioQueueForSource(audioQueue, inputPath);
        sendMessage(GUI, QStringLiteral("  Current audio queue"), audioQueue);
    }
    QString taggingList = request.taggingList;
    if (m_currentVideoStream && !disc)
        taggingList = adjustTagsForSource(taggingList, request.globalDataModel, inputPath);

    sendMessage(LOG | TITLE,
                MessageText(QStringLiteral(" -> ") + tr("Generating calls for: %1")).arg(outputName));
    if (outputName.endsWith(QLatin1String(".avi"), Qt::CaseInsensitive) && request.splitOutput) {
        sendMessage(LOG | GUI, MessageText(tr("Ignoring split by size for .avi output: %1")).arg(outputName));
        request.splitOutput = false;
    }
    QString tempFolder = tempFolderForSource(request, outputName);
    // A snapshot of the settings for this source. The changes made to it below, such as the job
    // folder and the constant frame rate, stay out of the user's settings.
    MiscModelJobElement misc(*request.globalDataModel);
    // The job's intermediate files go into a folder of its own beneath the
    // temporary path, made fresh: its tools get that folder, never one that
    // holds files of the user's.
    JobFolders::setConfiguredTempPath(misc.defaultTempPath);
    QString problem;
    const QString jobFolder = JobFolders::makeJobFolder(misc.defaultTempPath, &problem);
    if (jobFolder.isEmpty()) {
        sendMessage(ERROR, MessageText(tr("No job was made for %1: %2")).arg(outputName, problem));
        OutputReservations::releaseJob(outputName);
        return false;
    }
    // Only the temporary path gives way to the job folder; an output folder chosen for raw or kept
    // files stays. The comparison needs the old misc.defaultTempPath, so it must come before that
    // is overwritten.
    if (tempFolder == misc.defaultTempPath || tempFolder == request.globalDataModel->getString(QStringLiteral("defaultTempPath")))
        tempFolder = jobFolder;
    misc.defaultTempPath = jobFolder;
    const QString videoHandling = effectiveVideoHandling(request, inputPath);
    VidraxModel *model = videoModelFor(request, videoHandling);
    if (request.generateThumbnails)
        prepareThumbnailInterval(request, misc);
    if (getFileSuffix(outputName) == QLatin1String("avi") && !misc.forceDecoderCFR) {
        sendMessage(LOG, tr("Enforcing cfr decoder output due to avi output."));
        misc.setForceDecoderCFR(true);
    }
    misc.setAttachments(attachment);
    if (request.generateThumbnails) {
        // Set for an upright picture, one whose output width is below its height.
        misc.setSwitchThumbTargetRes(request.filteringModel->getInt(QStringLiteral("outputWidth"))
                                     < request.filteringModel->getInt(QStringLiteral("outputHeight")));
    }
    misc.logContent();

    MainModelJobElement main(*request.mainTabModel, *request.toolVersions);
    // The job creator takes this source's output from the snapshot's list:
    // it must be the name chosen here, also where a file of the numbered
    // name already existed.
    QStringList mainOutputs = main.output.split(fieldSeparator);
    // A list shorter than n is left alone. Otherwise the entry is replaced when the name was
    // changed, for example because film_2.mkv existed and this source writes film_2_2.mkv.
    if (n - 1 < mainOutputs.size() && mainOutputs.at(n - 1) != outputName) {
        mainOutputs[n - 1] = outputName;
        main.output = mainOutputs.join(fieldSeparator);
    }
    VideoCallContext context(model, main, misc, request.filteringModel, request.chapterModel, request.subtitleModel,
                             request.muxingModel, audioQueue, taggingList, outputName, tempFolder,
                             m_currentVideoStream, request.avisynthGenerator, QString(), request.toolVersions,
                             sourceId);
    const bool queued = createVideoCalls(request, context, videoHandling);
    *request.firstSourceInProgress = false;
    // No job will write the names held for this source, nor use its folder.
    if (!queued) {
        // The name must be free again for later jobs. rmdir removes only an empty folder, so one
        // that already holds files stays.
        OutputReservations::releaseJob(outputName);
        QDir().rmdir(jobFolder);
    }
    return queued;
}

// Returns false before anything reaches the job creator if the video calls can't be made. With
// "ignore" the call list and table stay empty and the job creator is called all the same.
bool JobGeneration::createVideoCalls(Request &request, VideoCallContext &context, const QString &videoHandling)
{
    const bool tsMuxeRCantBeUsed = !m_tsMuxeRCanBeUsed;
    const QString tsMuxeRVersion = request.toolVersions->value(QStringLiteral("tsMuxeR"));
    sendMessage(GUI, QStringLiteral("creating video calls,.."));
    // A DVD source with AviSynth switched off must not get a script, so the generator is taken out
    // of the context before any call is made.
    if (!request.filteringModel->getBool(QStringLiteral("avisynth")) && context.mainElement.DVDSupport)
        context.avisynthGenerator = nullptr;
    QStringList callList;
    VideoCallTable callTable;
    // Without its video calls a source gets no jobs at all, never a part of
    // them.
    if (videoHandling == QLatin1String("passthrough")) {
        if (!createPassthroughVideoCalls(context, callList, callTable, tsMuxeRCantBeUsed, tsMuxeRVersion))
            return false;
    } else if (videoHandling != QLatin1String("ignore")) {
        if (!context.model) {
            sendMessage(ERROR,
                    tr("No video job could be made for this input: the settings of its encoder are missing."));
            return false;
        }
        sendMessage(GUI, QStringLiteral(" -> creating reencode video calls,.."));
        // The order matters: the extraction calls go into callList first, and the step may point
        // the context's video input at the extracted file, which handleCall then finds there.
        if (!addPlaylistExtractionCalls(context, callList, tsMuxeRCantBeUsed, tsMuxeRVersion))
            return false;
        if (!VideoCallHandler::handleCall(*request.firstSourceInProgress, callList, callTable, context))
            return false;
    }
    sendMessage(JOBS, QStringLiteral(" current tagging list"), context.taggingList);
    return request.jobCreator->createJobs(context, callTable, request.input, tsMuxeRCantBeUsed, tsMuxeRVersion);
}

bool JobGeneration::createPassthroughVideoCalls(VideoCallContext &context, QStringList &callList,
                                                VideoCallTable &callTable, bool tsMuxeRCantBeUsed,
                                                const QString &tsMuxeRVersion)
{
    sendMessage(GUI, QStringLiteral(" -> creating passthrough video calls,.."));
    callList << generatePassthroughCalls(context, false, tsMuxeRCantBeUsed, tsMuxeRVersion);
    if (callList.isEmpty()) {
        // The reason, where the settings gave one, has been told already.
        sendMessage(ERROR, tr("No video pass-through job could be made for this input."));
        return false;
    }
    // The table is read by this key, "Source_" and the source number, so source 2 is stored under
    // "Source_2". An empty list is never stored.
    callTable.insert(VideoCallHandler::sourceKey(context.sourceId), callList);
    return true;
}

// Re-encoding a Blu-ray playlist of several items needs the video taken out first, unless ffmpeg
// reads the playlist itself. Returns true also when nothing had to be done; false means the
// extraction was needed and no call came of it.
bool JobGeneration::addPlaylistExtractionCalls(VideoCallContext &context, QStringList &callList,
                                               bool tsMuxeRCantBeUsed, const QString &tsMuxeRVersion)
{
    const QString videoInput = context.miscElement.videoInput;
    sendMessage(GUI, QStringLiteral("input"), videoInput);
    sendMessage(GUI, QStringLiteral("current video input"),
                context.videoStream ? context.videoStream->input() : QString());
    if (!videoInput.endsWith(QLatin1String(".mpls"), Qt::CaseInsensitive)) {
        sendMessage(GUI, QStringLiteral(" -> no extraction needed"));
        return true;
    }
    if (context.mainElement.ffmpegHasLibBluray) {
        sendMessage(GUI, QStringLiteral(" -> mpls input can be handled by ffmpeg -> no extraction needed,.."));
        return true;
    }
    const QString items =
        context.videoStream ? context.videoStream->getValue(QStringLiteral("PlaylistItems")) : QString();
    // Splitting an empty text gives one part, so a playlist without item details, or a source
    // without a video stream, also counts as a single item.
    if (items.split(QStringLiteral(" ?=? ")).size() == 1) {
        sendMessage(GUI, QStringLiteral(" -> playList item count == 1 -> no extraction needed,.."));
        return true;
    }
    sendMessage(GUI, QStringLiteral("input video stream needs to be extracted,.."));
    callList << generatePassthroughCalls(context, true, tsMuxeRCantBeUsed, tsMuxeRVersion);
    if (callList.isEmpty()) {
        sendMessage(ERROR, tr("No job could be made to take the video out of this playlist for encoding."));
        return false;
    }
    sendMessage(GUI, QStringLiteral("adding passthrough calls for source"), context.sourceId);
    // With a single call there is no last but one to read a file name from, so the video input
    // stays as it was.
    if (callList.size() < 2)
        return true;
    // The extracted file is the last piece of the last but one call. If that piece is "/t/v.264",
    // the new video input is "/t/v_SUBJOBID.264"; a name without a dot gets the mark at its end.
    QString extracted = callList.at(callList.size() - 2);
    extracted = extracted.mid(extracted.lastIndexOf(listSeparator) + listSeparator.size()).trimmed();
    const int dot = extracted.lastIndexOf(QLatin1Char('.'));
    extracted.insert(dot >= 0 ? dot : extracted.size(), QStringLiteral("_SUBJOBID"));
    context.miscElement.setVideoInput(extracted);
    return true;
}
