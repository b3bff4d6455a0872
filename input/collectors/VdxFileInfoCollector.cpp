/*
 * Takes one file or a list of files, checks each one, and builds a result tree with one top-level
 * node per analysed input. setInputs() keeps the waiting paths in m_inputs, and setInput() creates
 * the nodes for one path and starts the first stage that suits its ending. Stages report back
 * through slots, and a finished, failed or unusable input leads to analyseNextInput(), which takes
 * the next path or goes to finishAnalysis(). That last step drops inputs without streams, and
 * cleanUpAndFinish() releases the analysers before it hands over m_infos. The tree, the stream id
 * queues and the playlist path are shared by all stages, so whatever belongs to one input must be
 * reset before the next begins.
 */
#include "input/collectors/VdxFileInfoCollector.h"

#include "input/analysers/FrameTimeSampler.h"

#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextHelpers.h"
#include "core/inputtree/DataNode.h"
#include "core/messaging/MessageText.h"
#include "core/messaging/ConsoleOutput.h"
#include "core/messaging/Messaging.h"
#include "core/tables/ResourceTables.h"
#include "input/analysers/AVSAnalyser.h"
#include "input/analysers/FfmpegAnalyser.h"
#include "input/analysers/MediaInfoAnalyser.h"
#include "input/analysers/MkvAnalyser.h"
#include "input/analysers/MkvInfoAnalyser.h"
#include "input/analysers/MplayerAnalyser.h"
#include "input/analysers/OrderedEditionCheck.h"
#include "input/analysers/PictureDecodeCheck.h"
#include "input/analysers/RawAnalyser.h"
#include "input/analysers/StreamEndAnalyser.h"
#include "input/analysers/TimeCodeGrabber.h"
#include "input/analysers/TsMuxeRAnalyser.h"

#include <QFileInfo>

namespace {

// Compares the end of the whole path and ignores case, so "clip.Y4M" matches ".y4m". The endings
// need their dot, or a name that merely ends in the same letters would match too.
bool endsWithAny(const QString &path, std::initializer_list<const char *> endings)
{
    for (const char *ending : endings)
        if (path.endsWith(QLatin1String(ending), Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

// A null cache is allowed: the collector then uses its own m_runCache, which lives as long as it
// does. Only that one is emptied between runs here; a cache handed in by the owner is left as it
// is.
VdxFileInfoCollector::VdxFileInfoCollector(QObject *parent, const QString &mkvVersion, AnalysisCache *cache)
    : VdxInfoCollector(parent, cache)
    , m_mkvVersion(mkvVersion)
{
    setObjectName(QStringLiteral("FileInfoCollector"));
    // Stages read the same tool outputs again (MediaInfo's report once per
    // stream, mplayer's identification for audio and video ids).
    if (!m_cache)
        m_cache = &m_runCache;
}

VdxFileInfoCollector::~VdxFileInfoCollector() = default;

// ---- options

namespace {

// Stores an option and traces its label with the new value.
template <typename T>
void storeOption(T &member, T value, const char *label)
{
    // T is deduced from both the member and the value, so a setter whose parameter type differs
    // from its member doesn't compile instead of converting silently.
    member = value;
    sendMessage(ANALYSIS, QLatin1String(label), value);
}

} // namespace

void VdxFileInfoCollector::setUseMediaInfoForMplAnalyse(bool use)
{
    storeOption(m_useMediaInfoForMPLAnalyse, use, "  m_useMediaInfoForMPLAnalyse");
}

void VdxFileInfoCollector::setMkvVersion(const QString &version)
{
    storeOption(m_mkvVersion, version, "  m_mkvVersion");
    // A grabber that already exists has its own copy of the setting, so storing the version in the
    // collector alone would not reach it.
    if (m_mkvTimeCodeGrabber)
        m_mkvTimeCodeGrabber->setMkvVersion(version);
}

void VdxFileInfoCollector::setOnlyLongestFromMpls(bool onlyLongest)
{
    storeOption(m_onlyLongestFromMpls, onlyLongest, "  m_onlyLongestFromMpls");
}

void VdxFileInfoCollector::setCheckStrechedMKV(bool check)
{
    storeOption(m_checkStrechedMKV, check, "  setCheckStrechedMKV to");
}

void VdxFileInfoCollector::setTsMuxeRCantBeUsed(bool cantBeUsed)
{
    storeOption(m_tsMuxeRCantBeUsed, cantBeUsed, "setTsMuxeRCantBeUsed to");
}

void VdxFileInfoCollector::setAdjustMKVFPStoAverage(bool adjust)
{
    storeOption(m_adjustMKVFPStoAverage, adjust, "  m_adjustMKVFPStoAverage");
}

void VdxFileInfoCollector::setIgnoreMPLS(bool ignore)
{
    storeOption(m_ignoreMPLS, ignore, "  ignoreMPLS");
}

void VdxFileInfoCollector::setIgnoreMPLSBelow(int minutes)
{
    storeOption(m_ignoreMPLSBelow, minutes, "  ignoreMPLSBelow");
}

void VdxFileInfoCollector::setMplsMinVCount(int count)
{
    storeOption(m_mplsMinVCount, count, "  mplsMinVCount");
}

void VdxFileInfoCollector::setMplsMaxVCount(int count)
{
    storeOption(m_mplsMaxVCount, count, "  mplsMaxVCount");
}

void VdxFileInfoCollector::setMplsMinACount(int count)
{
    storeOption(m_mplsMinACount, count, "  mplsMinACount");
}

void VdxFileInfoCollector::setMplsMaxACount(int count)
{
    storeOption(m_mplsMaxACount, count, "  mplsMaxACount");
}

void VdxFileInfoCollector::setMplsMinSizeMB(int megabytes)
{
    storeOption(m_mplsMinSizeMB, megabytes, "  m_mplsMinSizeMB");
}

void VdxFileInfoCollector::setMplsMaxSizeMB(int megabytes)
{
    storeOption(m_mplsMaxSizeMB, megabytes, "  m_mplsMaxSizeMB");
}

void VdxFileInfoCollector::setFfmpegHasLibbluray(bool has)
{
    storeOption(m_ffmpegHasLibbluray, has, "  m_ffmpegHasLibbluray");
}

void VdxFileInfoCollector::setMplayerHasLibbluray(bool has)
{
    storeOption(m_mplayerHasLibbluray, has, "  m_mplayerHasLibbluray");
}

// This option and the two after it are stored without a trace line, so the ANALYSIS output doesn't
// show their values.
void VdxFileInfoCollector::setRestrictDtsHDAnalyse(bool restrict)
{
    m_restrictDtsHDAnalyse = restrict;
}

void VdxFileInfoCollector::setExtractTimeCodes(bool extract)
{
    m_extractTimeCodes = extract;
}

void VdxFileInfoCollector::setAudioOnly(bool audioOnly)
{
    m_audioOnly = audioOnly;
}

// ---- inputs

void VdxFileInfoCollector::setInputs(QStringList inputs)
{
    // Tool outputs are kept for one run only. A file that changed since the last run must be read
    // again.
    m_runCache.clear();
    beginRun();
    m_openPlaylistChoice = 0;
    if (inputs.isEmpty()) {
        // Nothing to analyse still ends the run, so the owner's lock goes.
        sendMessage(ANALYSIS, QStringLiteral("setInputs called with an empty list"));
        emitFinished(nullptr);
        return;
    }
    // The full count is taken before the first path leaves the list, because analyseNextInput()
    // divides by it to work out the progress.
    m_inputCount = inputs.size();
    sendMessage(LOG, MessageText(tr("Analysing %1 input files,...")).arg(m_inputCount));
    const QString joined = inputs.join(QStringLiteral("\r\n"));
    // A list holding one empty string passes the check for an empty list but joins to nothing, so
    // there is nothing to trace; setInput() then skips the entry.
    if (!joined.isEmpty())
        sendMessage(ANALYSIS, QStringLiteral("Set input list to:\r\n") + joined);
    m_inputs = inputs;
    // Only the end of the joined text is tested, so the last entry decides for the whole list:
    // "a.mkv", "b.mpls" takes the playlist route, the reverse order doesn't. The list is still
    // complete when that route starts.
    if (joined.endsWith(QLatin1String(".mpls"), Qt::CaseInsensitive)) {
        if (m_mplayerHasLibbluray)
            grabTitleLengthMapping();
        else
            analysePlaylists();
        return;
    }
    setInput(m_inputs.takeFirst());
}

// Entry point for a single path and also the step for each path of a list. Wherever it calls
// analyseNextInput() it must return at once, because the members then describe the following input
// or the run has already ended.
void VdxFileInfoCollector::setInput(QString input)
{
    // Within a list the cache has to survive from one input to the next, so it is emptied only
    // when this call starts a run of its own.
    if (!isRunning())
        m_runCache.clear();
    beginRun();
    releasePrefetch();
    if (input.isEmpty()) {
        sendMessage(ANALYSIS, QStringLiteral("skipping an empty input"));
        analyseNextInput();
        return;
    }
    sendMessage(ANALYSIS, QStringLiteral("Set input to:\r\n") + input);
    sendMessage(ANALYSIS, objectName() + QStringLiteral(" tools"), m_tools);
    // Paths keep their form: on this platform a backslash is part of a name.
    m_isMpls = input.endsWith(QLatin1String(".mpls"), Qt::CaseInsensitive);
    // The results of a playlist are filed under the .mpls path whatever file a stage works on. For
    // other inputs the old value may stay, since fileNodeName() reads it only while m_isMpls is
    // set.
    if (m_isMpls)
        m_playlistPath = input;
    // These values belong to a single input; left in place, the chapters of the previous file
    // could turn up in this one.
    m_fallbackChapterCount.clear();
    m_fallbackChapterSelection.clear();
    m_fallbackChapters.clear();
    if (!QFileInfo::exists(input)) {
        // A name given with bytes that are no UTF-8 arrives with those bytes
        // replaced, so it names no file: that is what is wrong with it.
        if (input.contains(QChar::ReplacementCharacter))
            sendMessage(LOG | CONSOLE, MessageText(tr("%1: the name holds bytes that are not valid UTF-8 (shown as \"%2\"); "
                                                      "Vidrax can't open a file under it. Rename the file.")).arg(input, QString(QChar::ReplacementCharacter)));
        else
            sendMessage(LOG | CONSOLE, MessageText(tr("%1 does not exist!")).arg(input));
        analyseNextInput();
        return;
    }
    // A pipe, socket or device would block the tools in open() until their
    // silence limit; only files and folders are inputs.
    if (const QFileInfo info(input); !info.isFile() && !info.isDir()) {
        sendMessage(ERROR, MessageText(tr("%1 is not a regular file or folder (a pipe, socket or device can't be "
                                          "analysed); it is skipped."))
                               .arg(quotePath(input)));
        analyseNextInput();
        return;
    }
    // Finished inputs stay in the tree under their path, which is how a repeated path is noticed.
    // Unlike the refusals above, this one goes to abortAnalysis() and not to the next input.
    if (fileNode(input)) {
        sendMessage(ERROR, MessageText(tr("Source %1 not added since it's already known.")).arg(quotePath(input)));
        abortAnalysis();
        return;
    }
    sendMessage(ANALYSIS, QStringLiteral("Creating data node for"), input);
    // A run on a collector whose last run was aborted starts a fresh tree.
    if (!m_infos)
        resetInfos();
    // The nodes must exist before a stage starts, because later steps find them by name. Each is
    // owned by its parent, so deleting the file node removes everything collected for the input.
    auto *file = new DataNode(input, m_infos);
    auto *inputNode = new DataNode(QStringLiteral("Input"), input, file);
    new DataNode(QStringLiteral("Video information"), inputNode);
    sendMessage(LOG, MessageText(tr("analyzing: %1")).arg(getWholeFileName(input)));
    // Raw video leaves before the audio branch is created, so its tree has only "Video
    // information".
    if (endsWithAny(input, {".y4m", ".yuv"})) {
        startRawAnalysis(input);
        return;
    }
    new DataNode(QStringLiteral("Audio information"), inputNode);
    if (input.endsWith(QLatin1String(".avs"), Qt::CaseInsensitive))
        startAvsAnalysis(input);
    else if (m_isMpls)
        analysePlaylistItems();
    else {
        startPrefetch(input);
        checkAVIdsWithFfmpeg(input);
    }
}

// The analyser is created with its finished slot first and started afterwards, so that no result
// can arrive before there is a receiver for it.
void VdxFileInfoCollector::startRawAnalysis(const QString &input)
{
    newAnalyser(m_rawAnalyser, QStringLiteral("m_rawAnalyser"), {}, SLOT(rawAnalyserFinished()));
    sendMessage(ANALYSIS, QStringLiteral("starting rawAnalyser for"), input);
    startStage(m_rawAnalyser, input, QStringLiteral("the raw video analysis"));
}

void VdxFileInfoCollector::startAvsAnalysis(const QString &input)
{
    newAnalyser(m_avsAnalyser, QStringLiteral("m_avsAnalyser"), {QStringLiteral("clipmeter")},
                SLOT(avsAnalyserFinished()));
    startStage(m_avsAnalyser, input, QStringLiteral("clipmeter"));
}

void VdxFileInfoCollector::startStage(Analyser *analyser, const QString &input, const QString &stage)
{
    // Armed before the start: an analyser that ended inside start() would otherwise leave a
    // watchdog running for a stage that is already over.
    armWatchdog(stage);
    analyser->start(stageInput(input));
}

// The existence test tells one file from a list. An existing file named "a :*: b.mkv" is quoted,
// while the joined text "a.mkv :*: b.mkv" normally names no file and passes unchanged. A name that
// quote() can't handle, shown by a null result, also goes on as it is.
QString VdxFileInfoCollector::stageInput(const QString &input)
{
    // An analyser reads " :*: " as a list separator outside quotes, so one
    // file whose name holds it goes quoted, or a part of its name would be
    // analysed as a file of its own.
    if (input.contains(CommandText::fieldSeparator()) && QFileInfo::exists(input)) {
        const QString quoted = CommandText::quote(input);
        if (!quoted.isNull()) {
            // Remembers the way back from the quoted text, so that analysedInput() can return the
            // plain path.
            m_quotedPaths.insert(quoted, input);
            return quoted;
        }
    }
    return input;
}

// Slots need this instead of the analyser's own input() when they look up nodes, since those are
// named by the plain path. Text that was never quoted comes back unchanged.
QString VdxFileInfoCollector::analysedInput(const Analyser *analyser) const
{
    const QString text = analyser->input();
    return m_quotedPaths.value(text, text);
}

void VdxFileInfoCollector::analyseNextInput()
{
    if (m_inputs.isEmpty()) {
        finishAnalysis();
        return;
    }
    // Counted before the next path is taken, so the input about to start isn't included. With 3
    // inputs and the first one done, 2 are left: (3 - 2) * 100.0 / 3 = 33.33 after rounding. The
    // check for 0 covers a count that was never set.
    const double percent = m_inputCount > 0 ? (m_inputCount - m_inputs.size()) * 100.0 / m_inputCount : 0;
    if (percent > 0) {
        const double rounded = roundToDecimals(percent, 2);
        sendProgress(rounded, MessageText(tr("Analysed %1% of the input source,..")).arg(QString::number(rounded, 'g', 6)));
    } else {
        sendProgress(0, QString());
    }
    setInput(m_inputs.takeFirst());
}

void VdxFileInfoCollector::finishAnalysis()
{
    // Every input of the run is judged on its own: one without any stream is
    // dropped, so the receiver never gets an empty file node.
    int kept = 0;
    QStringList empty;
    // Direct children only, because each top-level node stands for one input. The returned list is
    // a separate copy, so deleting a node inside the loop doesn't disturb the iteration.
    const QList<DataNode *> files = m_infos ? m_infos->findChildren<DataNode *>(QString(), Qt::FindDirectChildrenOnly)
                                            : QList<DataNode *>();
    for (DataNode *file : files) {
        const QList<DataNode *> videos = file->findChildren<DataNode *>(QStringLiteral("VideoID"));
        const QList<DataNode *> audios = file->findChildren<DataNode *>(QStringLiteral("AudioID"));
        sendMessage(ANALYSIS, QStringLiteral(" video stream count"), videos.size());
        sendMessage(ANALYSIS, QStringLiteral(" audio stream count"), audios.size());
        if (videos.isEmpty() && audios.isEmpty()) {
            // The name is saved before the node goes, as the messages below still need it.
            empty << file->objectName();
            delete file;
        } else {
            ++kept;
        }
    }
    if (!empty.isEmpty()) {
        sendMessage(POPUP, tr("Found no video or audio data in input."));
        for (const QString &name : qAsConst(empty))
            sendMessage(LOG, QStringLiteral(" -> ") + MessageText(tr("dropped %1")).arg(name));
    }
    // With nothing kept, the receiver gets null and not an empty tree. The pointer must be cleared
    // as well, because setInput() tests it to decide whether a new tree is needed.
    if (kept == 0) {
        delete m_infos;
        m_infos = nullptr;
    }
    cleanUpAndFinish();
}

// A run can end during any stage, so this goes through the whole set and not just the analyser in
// work.
void VdxFileInfoCollector::releaseAll()
{
    releaseAnalyser(m_tsMuxerAudioAnalyser, QStringLiteral("m_tsMuxerAudioAnalyser"));
    releaseAnalyser(m_audioAnalyser, QStringLiteral("m_audioAnalyser"));
    releaseAnalyser(m_videoIdGrabber, QStringLiteral("m_videoIdGrabber"));
    releaseAnalyser(m_mplayerVideoAnalyser, QStringLiteral("m_mplayerVideoAnalyser"));
    releaseAnalyser(m_delayGrabber, QStringLiteral("m_delayGrabber"));
    releaseAnalyser(m_rawAnalyser, QStringLiteral("m_rawAnalyser"));
    releaseAnalyser(m_mediaInfoVideoAnalyser, QStringLiteral("m_mediaInfoVideoAnalyser"));
    releaseAnalyser(m_avsAnalyser, QStringLiteral("m_avsAnalyser"));
    releaseAnalyser(m_ffmpegAnalyser, QStringLiteral("m_ffmpegAnalyser"));
    releaseAnalyser(m_subtitleGrabber, QStringLiteral("m_subtitleGrabber"));
    // These are released too, so that none of them can report into a run
    // that has ended (a stopped run's tool is killed).
    releaseAnalyser(m_mkvAnalyser, QStringLiteral("m_mkvAnalyser"));
    releaseAnalyser(m_tsMuxerAnalyser, QStringLiteral("m_tsMuxerAnalyser"));
    releaseAnalyser(m_mkvInfoAnalyser, QStringLiteral("m_mkvInfoAnalyser"));
    releaseAnalyser(m_streamTimingAnalyser, QStringLiteral("m_streamTimingAnalyser"));
    releaseAnalyser(m_streamEndAnalyser, QStringLiteral("m_streamEndAnalyser"));
    releaseAnalyser(m_decodeCheck, QStringLiteral("m_decodeCheck"));
    releaseAnalyser(m_scanCheck, QStringLiteral("m_scanCheck"));
    // The flag goes together with its analyser; left set, it would carry over into the next run.
    m_scanUnasked = false;
    releaseAnalyser(m_orderedEditionCheck, QStringLiteral("m_orderedEditionCheck"));
    releaseAnalyser(m_frameTimeSampler, QStringLiteral("m_frameTimeSampler"));
    releasePrefetch();
    // The time-code grabbers belong to the owner's set-up and stay; one
    // still running is stopped, and its report ignored.
    giveUpPendingGrabber();
}

// The analysers are released and the waiting inputs cleared before finished() is emitted, so a
// receiver that reacts by starting a new run meets nothing left over from this one.
void VdxFileInfoCollector::cleanUpAndFinish()
{
    m_openPlaylistChoice = 0;
    releaseAll();
    m_inputs.clear();
    sendProgress(0, QString());
    emitFinished(m_infos);
}

// ---- helpers of the stages

QString VdxFileInfoCollector::fileNodeName(const QString &input) const
{
    return m_isMpls ? m_playlistPath : input;
}

DataNode *VdxFileInfoCollector::fileNode(const QString &name) const
{
    // The check for an empty name matters: findChild() with a null name matches any child, and
    // dropInput() would then delete the node of some other input.
    if (!m_infos || name.isEmpty())
        return nullptr;
    return m_infos->findChild<DataNode *>(name);
}

// Searches all levels below the node and returns the first match. For names that occur once per
// stream, such as "VideoID", pass a node that belongs to the stream in question.
DataNode *VdxFileInfoCollector::childOf(DataNode *node, const QString &name) const
{
    return node ? node->findChild<DataNode *>(name) : nullptr;
}

// A missing node and a node without a value both give an empty string; use childOf() where the
// difference counts.
QString VdxFileInfoCollector::valueOf(DataNode *node, const QString &name) const
{
    const DataNode *child = childOf(node, name);
    return child ? child->value() : QString();
}

// When this returns true the input has been dropped and the next one started, or the run has
// ended, so the calling slot must return without touching its analyser or nodes. A null analyser
// doesn't count as a failure.
bool VdxFileInfoCollector::inputFailed(const Analyser *analyser, const QString &input)
{
    if (!analyser || !analyser->runFailed())
        return false;
    dropInput(fileNodeName(input), analyser->failureReason(), analyser->failureReported());
    return true;
}

void VdxFileInfoCollector::dropInput(const QString &nodeName, const QString &reason, bool reported)
{
    // One message per failed tool: the analyser's own report names the
    // input and the tool's lines already.
    if (reported)
        sendMessage(LOG, QStringLiteral(" -> ") + tr("dropped %1").arg(nodeName));
    else
        sendMessage(ERROR, MessageText(tr("Couldn't analyse %1: %2")).arg(nodeName, reason));
    // A half-filled node would otherwise be kept by finishAnalysis() as soon as it held one
    // stream. Deleting is harmless if the node was never created, since the lookup then gives
    // null.
    delete fileNode(nodeName);
    // Ids still queued belong to the dropped input; the next one would take them for its own
    // streams.
    m_videoIDs.clear();
    m_ffmpegOnlyVideoIds.clear();
    m_audioIdsToAnalyse.clear();
    giveUpPendingGrabber();
    // Has to stay last: it may set up the next input or finish the run before it returns.
    analyseNextInput();
}

QString VdxFileInfoCollector::temporaryFolder() const
{
    return toolPath(QStringLiteral("tempPath"));
}

void VdxFileInfoCollector::analyseVideo(const QString &input)
{
    sendMessage(ANALYSIS, QStringLiteral("Analyzing video ..."));
    if (endsWithAny(input, {".bik", ".arv", ".amv"}))
        analyseNextVideoStreamWithMplayer(input);
    else
        analyseNextVideoStream(input);
}

void VdxFileInfoCollector::analyseNextVideoStreamWithMplayer(const QString &input)
{
    sendMessage(ANALYSIS, QStringLiteral("Analyzing Video with MPlayer!"));
    // Each call uses up one id, and stream "0" is assumed when none is queued. A used-up queue
    // looks the same as one that was never filled, so a caller stepping through the streams must
    // check it before calling again.
    const QString id = m_videoIDs.isEmpty() ? QStringLiteral("0") : m_videoIDs.takeFirst();
    analyseVideoWithMplayer(input, id);
}

// Reads the tags from the MediaInfo video analyser, so it must run before that one is released;
// without it nothing is added.
void VdxFileInfoCollector::addContainerTags(DataNode *file)
{
    if (!file || !m_mediaInfoVideoAnalyser)
        return;
    // The labels in a fixed order, so that the text does not depend on the
    // table's hashing.
    QStringList labels = mkvtags.keys();
    labels.sort();
    QStringList entries;
    for (const QString &label : qAsConst(labels)) {
        // A label X is looked up as "tag_X" and becomes the entry "X <> value". Values that are
        // blank after trimming are left out.
        const QString value = m_mediaInfoVideoAnalyser->value(QStringLiteral("tag_") + label).trimmed();
        if (!value.isEmpty())
            entries << label + QStringLiteral(" <> ") + value;
    }
    // No node is created without entries, so this call never adds an empty "container tags" value.
    if (entries.isEmpty())
        return;
    DataNode *inputNode = childOf(file, QStringLiteral("Input"));
    addOrOverwriteValue(inputNode ? inputNode : file, QStringLiteral("container tags"),
                        entries.join(CommandText::listSeparator()));
}
