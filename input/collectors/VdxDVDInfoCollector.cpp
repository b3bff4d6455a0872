/*
 * Analyses one DVD folder title by title and gathers the findings in a tree of DataNode objects.
 * setInput checks the folder and starts the structure analysis, whose tree becomes m_infos. The
 * titles then go one after another through a chain of tool runs: audio ids, an mplayer and a
 * MediaInfo pass per audio stream, the video pass, and an interlacing check. A stage starts an
 * analyser, and the slot tied to its end writes the values and starts the next stage. The stages
 * share m_currentTitleToAnalyse, m_folder and the queue m_audioIdsToAnalyse, so two titles must
 * not be in work at once.
 */
#include "input/collectors/VdxDVDInfoCollector.h"

#include "core/helpers/CheckedNumbers.h"
#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/Sizes.h"
#include "core/inputtree/DataNode.h"
#include "core/messaging/Messaging.h"
#include "input/analysers/DVDInfoCollector.h"
#include "input/analysers/MediaInfoAnalyser.h"
#include "input/analysers/MplayerAnalyser.h"
#include "input/collectors/DVDTitleSelector.h"

#include <QFileInfo>

#include <algorithm>
#include <cstdlib>

namespace {

// Pads to at least two digits: 7 gives "07", 12 gives "12". A number above 99 is not cut, so 100
// gives "100".
QString twoDigits(int number)
{
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

// The position of an audio stream among the streams of a title-set VOB, as
// MediaInfo counts them: in ascending stream id (MPEG audio 0..7, then AC-3
// 128.., DTS 136.., LPCM 160..), which is the numeric order of mplayer's ids.
// -1 when the id is not among them.
int vobAudioStreamNumber(QStringList ids, const QString &id)
{
    // The list came in by value, so sorting leaves the caller's order alone. Comparing as numbers
    // matters: as text "128" would come before "5", as numbers 5 comes first.
    std::stable_sort(ids.begin(), ids.end(), [](const QString &a, const QString &b) {
        bool aOk = false;
        bool bOk = false;
        const qlonglong left = a.trimmed().toLongLong(&aOk);
        const qlonglong right = b.trimmed().toLongLong(&bOk);
        // Texts that are no number rank behind the numbers and equal among themselves. That keeps
        // the ordering consistent, which std::stable_sort requires, and leaves them in their given
        // order.
        if (aOk != bOk)
            return aOk; // numbers first
        return aOk && left < right;
    });
    // Zero-based, and compared as exact text: the id has to be spelled as it is in the list,
    // without extra blanks, to be found.
    return ids.indexOf(id);
}

// Reads a whole number and gives 0 for everything else: an empty text, "12.5" or a value out of
// range. Callers therefore cannot tell a failed reading from a real 0.
qlonglong integerOf(const QString &text)
{
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

// Joins several VOB paths into the single value of the "PlaylistItems" node; whoever takes that
// value apart has to split at exactly this text, blanks included.
const QString playlistSeparator = QStringLiteral(" ?=? ");

} // namespace

VdxDVDInfoCollector::VdxDVDInfoCollector(QObject *parent, AnalysisCache *cache)
    : VdxInfoCollector(parent, cache)
{
    setObjectName(QStringLiteral("VdxDVDInfoCollector"));
}

// The analysers are children and go with the collector; the base deletes the
// tree.
VdxDVDInfoCollector::~VdxDVDInfoCollector() = default;

// Read anew for every title in mplayerVideoFinished, so a change during a run takes effect from
// the next video pass that ends.
void VdxDVDInfoCollector::setAnalyseFirstVob(bool analyseFirstVob)
{
    m_analyseFirstVob = analyseFirstVob;
}

// Handed to the structure analysis once, in setInput; a call made after that has no effect until
// the next run.
void VdxDVDInfoCollector::setLookForForcedSubtitles(bool lookForForcedSubtitles)
{
    m_lookForForcedSubtitles = lookForForcedSubtitles;
}

// Searches all levels below the root and gives the first node with that name, so it is fit for
// names that occur once, such as "Title_01" or "Input". Names that repeat in each title have to be
// looked up from the title node instead.
DataNode *VdxDVDInfoCollector::findNode(const QString &name) const
{
    return m_infos ? m_infos->findChild<DataNode *>(name) : nullptr;
}

QString VdxDVDInfoCollector::currentTitleNumber() const
{
    return m_currentTitleToAnalyse;
}

// Builds the node name under which the structure tree keeps the title, for example "Title_03"; the
// two-digit form of the number is part of the key.
QString VdxDVDInfoCollector::currentTitleName() const
{
    return QStringLiteral("Title_") + m_currentTitleToAnalyse;
}

// Null when there is no tree or when the structure analysis left this title out. The slots ask for
// it again on each call instead of keeping a pointer, since the tree can be replaced between two
// stages.
DataNode *VdxDVDInfoCollector::currentTitleNode() const
{
    return findNode(currentTitleName());
}

// ---------------------------------------------------------------------------
// Inputs

void VdxDVDInfoCollector::setInputs(QStringList inputs)
{
    // Raising the counter turns a queued step of an earlier run stale, so it cannot carry on after
    // this refusal.
    ++m_run;
    beginRun();
    sendMessage(ERROR, tr("DVDInfo only accepts a single path as input!") + QStringLiteral("\r\n")
                           + MessageText(tr("Input was: %1")).arg(inputs.join(CommandText::listSeparator())));
    // A refusal is no result: the run ends without a tree.
    abortAnalysis();
}

// Starts a run and leaves the rest to the slots. The checks go from cheap to costly, and each
// failure ends the run that beginRun opened, so a caller sees an end in these cases too.
void VdxDVDInfoCollector::setInput(QString folder)
{
    sendMessage(ANALYSIS, QStringLiteral(" setInput: ") + folder);
    // A new run starts over: nothing of an earlier one may report into it.
    ++m_run;
    releaseAllAnalysers();
    beginRun();
    if (folder.trimmed().isEmpty()) {
        sendMessage(ERROR, tr("No DVD input folder was given!"));
        abortAnalysis();
        return;
    }
    // This shortened form is the one that is checked, searched for VOBs and passed on to the
    // structure analysis.
    folder = withoutTrailingSeparator(folder);
    if (!pathExists(folder)) {
        sendMessage(ERROR, MessageText(tr("DVD input folder %1 does not exist!")).arg(quotePath(folder)));
        abortAnalysis();
        return;
    }
    // One first part among the title sets 01 to 09 is enough; the loop stops at the first hit.
    // With VTS_01_1.VOB in place only a single file is looked up.
    bool found = false;
    for (int i = 1; i <= 9 && !found; ++i)
        found = QFileInfo(dvdVobPath(folder, twoDigits(i), 1)).isFile();
    if (!found) {
        sendMessage(ERROR, tr("NO *.vob files detected in the selected folder!") + QStringLiteral("\r\n")
                               + tr("-> Select another folder."));
        abortAnalysis();
        return;
    }
    if (cleanUpDVDInfoCollector())
        sendMessage(ANALYSIS, QStringLiteral(" -> cleaned up DVDInfoCollector"));
    sendMessage(INFO, QStringLiteral(" creating new DVDInfoCollector,.."));
    m_dvdInfoCollector = new DVDInfoCollector(this);
    prepareAnalyser(m_dvdInfoCollector);
    for (const char *tool : {"tempPath", "vStripFree", "mplayer", "lsdvd"})
        m_dvdInfoCollector->setToolPath(QLatin1String(tool), toolPath(QLatin1String(tool)));
    m_dvdInfoCollector->setLookForForcedSubtitles(m_lookForForcedSubtitles);
    // Until getStructure takes the tree over it belongs to the structure
    // analyser and goes with it.
    if (DataNode *structure = m_dvdInfoCollector->structure())
        structure->setParent(m_dvdInfoCollector);
    // The connection has to stand before start is called, because an answer from the analysis
    // cache can arrive inside that call and would otherwise be missed.
    connectStage(m_dvdInfoCollector, SLOT(getStructure()));
    sendMessage(LOG, tr("Analyzing DVD structure...."));
    sendMessage(INFO, QStringLiteral(" creating new DVDInfoCollector,.."));
    // Armed before start for the same reason: if start already ran on into later stages, arming
    // afterwards would watch a stage that is over, under the wrong name.
    armWatchdog(tr("the DVD structure analysis"));
    m_dvdInfoCollector->start(folder);
}

// ---------------------------------------------------------------------------
// Structure and titles

void VdxDVDInfoCollector::getStructure()
{
    sendMessage(ANALYSIS | INFO, QStringLiteral(" grabbing structure,.."));
    // Drops the results of an earlier run first, so the failure branches below do not end with an
    // old tree still in m_infos.
    resetInfos();
    if (!m_dvdInfoCollector) {
        sendMessage(ERROR, tr("getStructure() called in NULL-dvdInfoCollector,..."));
        abortAnalysis();
        return;
    }
    // Asked before the tree is looked at, so that a failed analysis reports its own reason and not
    // merely a missing tree.
    if (m_dvdInfoCollector->runFailed()) {
        sendMessage(ERROR, tr("The structure of the DVD could not be analysed:") + QStringLiteral("\r\n")
                               + m_dvdInfoCollector->failureReason());
        abortAnalysis();
        return;
    }
    DataNode *structure = m_dvdInfoCollector->structure();
    if (!structure) {
        sendMessage(ERROR, tr("getStructure() -> m_infos == NULL!!"));
        abortAnalysis();
        return;
    }
    // The structure tree replaces the fresh root and is the collector's now.
    delete m_infos;
    // From here on findNode searches the new tree; before this assignment "Title Count" could not
    // be found.
    m_infos = structure;
    // Moves the tree out from under m_dvdInfoCollector, where setInput had put it. Without this
    // step cleanUpDVDInfoCollector would destroy the tree along with the analyser, just before
    // cleanUpAndFinish hands it out.
    structure->setParent(parent());
    const DataNode *titleCount = findNode(QStringLiteral("Title Count"));
    if (!titleCount) {
        sendMessage(ERROR, tr("Found not 'Title Count' in the data structure!"));
        abortAnalysis();
        return;
    }
    // A count of 0 is not an error: analyseCurrentTitle then finds 1 > 0 and finishes at once with
    // the bare structure tree.
    m_titlesToAnalyse = titleCount->intValue();
    sendMessage(ANALYSIS, QStringLiteral(" title count"), m_titlesToAnalyse);
    m_currentTitleToAnalyse = QStringLiteral("01");
    analyseCurrentTitle();
}

// Head of the loop over the titles: it either ends the run, skips the title or starts its first
// audio pass. With 3 titles, the call after "03" comes with "04", and 4 > 3 leads to
// cleanUpAndFinish.
void VdxDVDInfoCollector::analyseCurrentTitle()
{
    if (m_currentTitleToAnalyse.toInt() > m_titlesToAnalyse) {
        cleanUpAndFinish();
        return;
    }
    sendMessage(LOG, QStringLiteral(" ")
                         + MessageText(tr("analyzing a/v for Title_%1 of %2")).arg(m_currentTitleToAnalyse).arg(m_titlesToAnalyse));
    if (!m_infos) {
        sendMessage(ERROR, tr("Found no infos!"));
        abortAnalysis();
        return;
    }
    DataNode *title = currentTitleNode();
    if (!title) {
        // The structure analysis leaves out titles it could not read (and
        // says so); the other titles are still worth analysing.
        sendMessage(LOG, QStringLiteral("  ") + MessageText(tr("%1 is not part of the DVD structure, skipping it."))
                                                    .arg(currentTitleName()));
        continueWithNextTitle();
        return;
    }
    // The video stages write into this node and abort the whole run when it is absent. Checking
    // here costs only the one title, and the others are still analysed.
    if (!title->findChild<DataNode *>(QStringLiteral("VideoID"))) {
        sendMessage(ERROR, tr("Found no 'VideoID'-node!") + QStringLiteral(" (") + currentTitleName()
                               + QStringLiteral(")"));
        continueWithNextTitle();
        return;
    }
    // Created before it is known whether the title has sound; grabbedAudioIDs either fills it with
    // "AudioIDs" or deletes it again.
    new DataNode(QStringLiteral("Audio information"), title);
    const DataNode *input = findNode(QStringLiteral("Input"));
    if (!input) {
        sendMessage(ERROR, tr("Found no 'Input'-node!"));
        abortAnalysis();
        return;
    }
    // The folder as the structure analysis recorded it; the tool runs and VOB paths of the title's
    // later stages are built from this value.
    m_folder = input->value();
    grabAudioIDs(m_folder);
}

// Steps the title number and lets analyseCurrentTitle run once the current slot has returned.
// toInt reads in base 10, so the leading zero does no harm: "09" becomes 9 and then "10".
void VdxDVDInfoCollector::continueWithNextTitle()
{
    m_currentTitleToAnalyse = twoDigits(m_currentTitleToAnalyse.toInt() + 1);
    sendMessage(ANALYSIS, QStringLiteral("  m_currentTitleToAnalyse"), m_currentTitleToAnalyse);
    // From the event loop: answers from the analysis cache arrive inside the
    // analysers' start calls, and a long disc must not pile all its titles
    // onto one call stack.
    const quint64 run = m_run;
    QMetaObject::invokeMethod(
        this,
        [this, run] {
            // Between posting and delivery the run may have been aborted or replaced by a new
            // setInput. The captured number differs then, or isRunning is false, and the step is
            // dropped. With this as the context object, Qt also drops the call when the collector
            // is destroyed.
            if (run == m_run && isRunning())
                analyseCurrentTitle();
        },
        Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------
// Audio

MplayerAnalyser *VdxDVDInfoCollector::createMplayerAnalyser(const char *finishedSlot)
{
    // Common set-up of the three mplayer passes. The caller keeps the pointer in its member, sets
    // mode and options, arms the watchdog and only then calls start.
    auto *analyser = new MplayerAnalyser(this);
    analyser->setToolPath(QStringLiteral("mplayer"), toolPath(QStringLiteral("mplayer")));
    prepareAnalyser(analyser);
    connectStage(analyser, finishedSlot);
    // mplayer gets the title as a plain number, without the zero used in the node names: "03"
    // becomes "3".
    analyser->setTitle(QString::number(m_currentTitleToAnalyse.toInt()));
    return analyser;
}

// First pass of a title: no audio id is set, because the pass is there to find them.
// grabbedAudioIDs picks up the result.
void VdxDVDInfoCollector::grabAudioIDs(const QString &folder)
{
    if (cleanUpAudioAnalyser())
        sendMessage(ANALYSIS, QStringLiteral(" -> cleaned up AudioAnalyser"));
    m_audioAnalyser = createMplayerAnalyser(SLOT(grabbedAudioIDs()));
    m_audioAnalyser->setMode(7);
    m_audioAnalyser->setDVDInput(true);
    m_audioAnalyser->setIgnoreNoSound(m_ignoreAudioOnNoSound);
    armWatchdog(tr("the audio id pass of %1").arg(currentTitleName()));
    m_audioAnalyser->start(folder);
}

// Decides how the title goes on: with ids the streams are analysed one by one, without any the
// chain jumps straight to the video pass.
void VdxDVDInfoCollector::grabbedAudioIDs()
{
    if (!m_audioAnalyser) {
        sendMessage(ERROR, tr("grabbed AudioIDs without an audio analyser!"));
        abortAnalysis();
        return;
    }
    // Blank entries are dropped and the rest trimmed, because the ids later serve as keys that are
    // compared as exact text with the "AudioID" nodes.
    QStringList ids;
    const QStringList found = m_audioAnalyser->audioIDs();
    for (const QString &id : found)
        if (!id.trimmed().isEmpty())
            ids << id.trimmed();
    // The flag is not tied to a single id, so it is all or nothing: either the ids are kept with a
    // note to the user, or the whole list is cleared and the title is treated as one without
    // audio.
    if (m_audioAnalyser->value(QStringLiteral("canNotBeExtractedWithMPlayer")) == QLatin1String("true")
        && !ids.isEmpty()) {
        if (m_ignoreAudioOnNoSound) {
            sendMessage(LOG, tr("MPlayer reported 'no sound' for one or more audio streams, this might cause "
                                "problems but got ignored due to user settings!"));
        } else {
            sendMessage(ANALYSIS, tr("Clearing audio ids 'no sound' && DVDInput"));
            ids.clear();
        }
    }
    if (m_titlesToAnalyse < 1)
        sendMessage(ANALYSIS, QStringLiteral("ERROR: m_titlesToAnalyse"), m_titlesToAnalyse);
    // Title 2 of 4 gives 2 * 100 / 4 = 50. qMax keeps the divisor at 1 or more when the count is
    // 0.
    sendProgress(m_currentTitleToAnalyse.toDouble() * 100.0 / qMax(1, m_titlesToAnalyse),
                 MessageText(tr("grabbed audio ids for %1")).arg(currentTitleName()));
    if (!m_infos) {
        sendMessage(ERROR, tr("grabbed AudioIDs with m_infos NULL called!"));
        abortAnalysis();
        return;
    }
    DataNode *title = currentTitleNode();
    DataNode *audioInformation = title ? title->findChild<DataNode *>(QStringLiteral("Audio information")) : nullptr;
    if (ids.isEmpty()) {
        sendProgress(0, QString());
        const DataNode *count = findNode(QStringLiteral("Title Count"));
        sendMessage(ANALYSIS, QStringLiteral("  found no AudioIDs for title ") + m_currentTitleToAnalyse
                                  + QStringLiteral(" of ") + (count ? count->value() : QString()));
        // A title without usable audio keeps no empty "Audio information" node. The pointer is
        // null when the title was not found, and deleting null does nothing.
        delete audioInformation;
        startMplayerVideoAnalysis(m_folder);
        return;
    }
    if (!audioInformation) {
        sendMessage(ERROR, MessageText(tr("analyseAudioStreams: Title_%1 not present in avInfos!")).arg(m_currentTitleToAnalyse));
        abortAnalysis();
        return;
    }
    sendMessage(ANALYSIS, QStringLiteral(" found the following audio ids"), ids);
    // The value of this node holds the full id list for the rest of the title: analyseAudioStreams
    // fills its queue from it, and startDelayGrabber works out stream positions from it. The
    // "AudioID" children are added later, one per finished stream.
    new DataNode(QStringLiteral("AudioIDs"), ids.join(CommandText::listSeparator()), audioInformation);
    // analyseAudio clears the progress before each stream; nothing may follow
    // this call, which can run the rest of the title (and finish the run).
    analyseAudioStreams(m_folder);
}

// Refills the queue from the "AudioIDs" node and starts the first stream. For ids 128 and 129 the
// order is: mplayer pass and delay pass of 128, both passes of 129, then the video pass.
void VdxDVDInfoCollector::analyseAudioStreams(const QString &folder)
{
    m_audioIdsToAnalyse.clear();
    const DataNode *title = currentTitleNode();
    if (!title) {
        sendMessage(ERROR, MessageText(tr("analyseAudioStreams: Title_%1 not present in avInfos!")).arg(m_currentTitleToAnalyse));
        abortAnalysis();
        return;
    }
    const DataNode *audioIds = title->findChild<DataNode *>(QStringLiteral("AudioIDs"));
    if (!audioIds) {
        sendProgress(0, QString());
        sendMessage(ERROR, MessageText(tr("analyseAudioStreams: 'AudioIDs' not present for %1!")).arg(folder));
        abortAnalysis();
        return;
    }
    m_audioIdsToAnalyse = audioIds->value().split(CommandText::listSeparator());
    analyseAudio(folder);
}

// Needs at least one id in the queue; an empty queue means that the chain was entered out of order
// and aborts the run.
void VdxDVDInfoCollector::analyseAudio(const QString &folder)
{
    sendProgress(0, QString());
    sendMessage(ANALYSIS, QStringLiteral("analyseAudio,..."));
    if (m_audioIdsToAnalyse.isEmpty()) {
        sendMessage(ERROR, MessageText(tr("analyseAudio %1 was called when all audio streams were analysed!!")).arg(folder));
        abortAnalysis();
        return;
    }
    // The id leaves the queue before its passes run, so an empty queue in grabbedDelay means that
    // the last stream has just been completed.
    const QString id = m_audioIdsToAnalyse.takeFirst();
    sendMessage(ANALYSIS, QStringLiteral(" with id"), id);
    // For the first stream this releases the analyser whose finished signal led here. That works
    // because the release uses deleteLater, so the object outlives its own signal.
    cleanUpAudioAnalyser();
    sendMessage(ANALYSIS, QStringLiteral(" cleaned mplayer analyser"));
    m_audioAnalyser = createMplayerAnalyser(SLOT(finishedAudioAnalyse()));
    m_audioAnalyser->setAudioID(id);
    m_audioAnalyser->setDVDInput(true);
    m_audioAnalyser->setIgnoreNoSound(m_ignoreAudioOnNoSound);
    m_audioAnalyser->setMode(1);
    sendMessage(ANALYSIS, QStringLiteral(" -> starting ") + m_audioAnalyser->objectName());
    armWatchdog(tr("the audio pass of stream %1 of %2").arg(id, currentTitleName()));
    m_audioAnalyser->start(folder);
}

// Stores what mplayer found for one stream in a new "AudioID" node and goes on with the MediaInfo
// pass for the same stream.
void VdxDVDInfoCollector::finishedAudioAnalyse()
{
    sendMessage(ANALYSIS, QStringLiteral(" finishedAudioAnalyse,..."));
    DataNode *title = currentTitleNode();
    DataNode *audioIds = title ? title->findChild<DataNode *>(QStringLiteral("AudioIDs")) : nullptr;
    if (!m_audioAnalyser || !audioIds) {
        sendMessage(ERROR, MessageText(tr("analyseAudioStreams: 'AudioIDs' not present for %1!")).arg(m_folder));
        abortAnalysis();
        return;
    }
    // The id is read back from the analyser, since analyseAudio has already removed it from the
    // queue. As the value of the new node it is also the key by which grabbedDelay finds the
    // stream again.
    const QString id = m_audioAnalyser->audioID().trimmed();
    auto *audioId = new DataNode(QStringLiteral("AudioID"), id, audioIds);
    const MplayerAnalyser *analyser = m_audioAnalyser;
    // An empty result means that mplayer named no language. The node is written anyway, with
    // "und", the ISO 639 code for an undetermined language.
    if (copyAnalyserValue(analyser, audioId, QStringLiteral("audio_language"), QStringLiteral("Language")).isEmpty())
        new DataNode(QStringLiteral("Language"), QStringLiteral("und"), audioId);
    copyAnalyserValue(analyser, audioId, QStringLiteral("audio_format"), QStringLiteral("Format"));
    if (!copyAnalyserValue(analyser, audioId, QStringLiteral("audio_bitrate"), QStringLiteral("Bit rate")).isEmpty()) {
        DataNode *bitrate = audioId->findChild<DataNode *>(QStringLiteral("Bit rate"));
        // Only the exact text "0" is replaced. The 64 is a stopgap: grabbedDelaySetAudioData
        // overwrites it when MediaInfo reports a bit rate above 0.
        if (bitrate && bitrate->value() == QLatin1String("0")) {
            sendMessage(ANALYSIS, QStringLiteral("Streaminfo sais audio bitrate = 0 kBit/s (2) -> assuming 64kBit/s"));
            bitrate->setValue(QStringLiteral("64"));
        }
    }
    copyAnalyserValue(analyser, audioId, QStringLiteral("audio_channels"), QStringLiteral("Channels"));
    copyAnalyserValue(analyser, audioId, QStringLiteral("audio_samplerate"), QStringLiteral("Sample rate"));
    copyAnalyserValue(analyser, audioId, QStringLiteral("audio_bitDepth"), QStringLiteral("Bit depth"));
    copyAnalyserValue(analyser, audioId, QStringLiteral("audio_length"), QStringLiteral("Length"));
    // The value of a title node is its title-set number, so this is the first VOB of that set. The
    // title cannot be null here, because audioIds was found through it.
    startDelayGrabber(dvdVobPath(m_folder, title->value(), 1), id);
}

// Runs MediaInfo on one VOB for one stream. The id only labels the run so that grabbedDelay can
// match the result; the stream itself is picked by its number.
void VdxDVDInfoCollector::startDelayGrabber(const QString &vob, const QString &id)
{
    if (cleanUpDelayGrabber())
        sendMessage(ANALYSIS, QStringLiteral(" -> cleaned up DelayGrabber"));
    m_delayGrabber = new MediaInfoAnalyser(this);
    m_delayGrabber->setToolPath(QStringLiteral("MediaInfo"), toolPath(QStringLiteral("MediaInfo")));
    prepareAnalyser(m_delayGrabber);
    connectStage(m_delayGrabber, SLOT(grabbedDelay()));
    m_delayGrabber->setAudioID(id);
    // MediaInfo tells the streams of a VOB apart by their position only.
    const DataNode *title = currentTitleNode();
    // The complete list from the node is needed here, not the queue, which has already lost the
    // streams that were started.
    const DataNode *audioIds = title ? title->findChild<DataNode *>(QStringLiteral("AudioIDs")) : nullptr;
    // With the ids 129 and 128 in mplayer's order, sorting gives 128, 129, so stream 129 gets
    // number 1. An id that is not in the list gives -1.
    m_delayGrabber->setStreamNumber(
        vobAudioStreamNumber(audioIds ? audioIds->value().split(CommandText::listSeparator()) : QStringList(), id));
    m_delayGrabber->setMode(MediaInfoAnalyser::AudioMode);
    sendMessage(TOOLS, QStringLiteral(" starting delayGrabber for"), id);
    armWatchdog(tr("the delay pass of stream %1 of %2").arg(id, currentTitleName()));
    m_delayGrabber->start(vob);
}

// Completes one audio stream: finds its "AudioID" node, adds delay and audio data, then starts the
// next stream or, when the queue is empty, the video pass.
void VdxDVDInfoCollector::grabbedDelay()
{
    DataNode *title = currentTitleNode();
    if (!title) {
        sendMessage(ERROR, MessageText(tr("grabbedDelay: Title_%1 not present in avInfos!")).arg(m_currentTitleToAnalyse));
        abortAnalysis();
        return;
    }
    if (!m_delayGrabber) {
        sendMessage(ERROR, tr("grabbedDelaySetAudioData called with NULL-m_delayGrabber!"));
        abortAnalysis();
        return;
    }
    sendMessage(TOOLS, QStringLiteral(" handling grabbedDelay,..."));
    const DataNode *audioIds = title->findChild<DataNode *>(QStringLiteral("AudioIDs"));
    const QList<DataNode *> streams
        = audioIds ? audioIds->findChildren<DataNode *>(QStringLiteral("AudioID")) : QList<DataNode *>();
    sendMessage(TOOLS, QStringLiteral(" audio ids count"), streams.size());
    if (streams.isEmpty()) {
        sendMessage(ERROR, MessageText(tr("grabbedDelay: Title_%1 has an audio count of 0!")).arg(m_currentTitleToAnalyse));
        abortAnalysis();
        return;
    }
    const QString id = m_delayGrabber->audioID();
    DataNode *target = nullptr;
    // The ids are compared as text, and the first node that matches is taken.
    for (DataNode *stream : streams) {
        if (stream->value() == id) {
            target = stream;
            break;
        }
    }
    if (!target) {
        sendMessage(ERROR, MessageText(tr("No AudioID node for id %1 found!")).arg(id));
        abortAnalysis();
        return;
    }
    setGrabbedDelay(target);
    // On false the method has already reported the error and aborted the run, so all that is left
    // is to return.
    if (!grabbedDelaySetAudioData(target))
        return;
    // The warning belongs to the title, not to the stream. It has to be stored before the video
    // pass starts, because startMplayerVideoAnalysis reads the title's warnings to choose its
    // options.
    setWarning(title, m_delayGrabber->value(QStringLiteral("warning")));
    if (!findNode(QStringLiteral("Input"))) {
        sendMessage(ERROR, tr("No 'Input'-DataNode found!"));
        abortAnalysis();
        return;
    }
    if (!m_audioIdsToAnalyse.isEmpty())
        analyseAudio(m_folder);
    else
        startMplayerVideoAnalysis(m_folder);
}

// Writes the delay so that the stream ends up with a value in any case: "-200" is kept, an empty
// text becomes "0", and 60000 is out of range and becomes "0" with a note in the log. The limits
// themselves are accepted.
void VdxDVDInfoCollector::setGrabbedDelay(DataNode *target)
{
    sendMessage(TOOLS, QStringLiteral(" setGrabbedDelay,.."));
    QString delay = m_delayGrabber->value(QStringLiteral("audio_delay"));
    const qlonglong milliseconds = integerOf(delay);
    if (milliseconds < -50000 || milliseconds > 50000) {
        sendMessage(LOG, MessageText(tr("Audiodelay is detected as %1ms")).arg(delay) + QStringLiteral("\r\n")
                             + tr("Delay will be ignored since it was outside of [-50000, 50000]."));
        delay = QStringLiteral("0");
    } else if (delay.isEmpty()) {
        delay = QStringLiteral("0");
    }
    // Both nodes start with the same text. mplayerVideoFinished compares mplayer's value with
    // "Video delay" only, as the search by name takes the full name and passes over "New Video
    // delay".
    new DataNode(QStringLiteral("Video delay"), delay, target);
    new DataNode(QStringLiteral("New Video delay"), delay, target);
    sendMessage(TOOLS, QStringLiteral(" delay"), delay);
    copyAnalyserValue(m_delayGrabber, target, QStringLiteral("audio_delayOnly"), QStringLiteral("Audio only delay"));
    copyAnalyserValue(m_delayGrabber, target, QStringLiteral("video_delay"), QStringLiteral("Video only delay"));
}

// Uses the node names of finishedAudioAnalyse, so both passes describe the same fields of the
// stream. It returns false only after it has aborted the run; missing values are no failure.
bool VdxDVDInfoCollector::grabbedDelaySetAudioData(DataNode *target)
{
    sendMessage(TOOLS, QStringLiteral("grabbedDelaySetAudioData"));
    if (!target) {
        sendMessage(ERROR, tr("grabbedDelaySetAudioData called with NULL!"));
        abortAnalysis();
        return false;
    }
    if (!m_delayGrabber) {
        sendMessage(ERROR, tr("grabbedDelaySetAudioData called with NULL-m_delayGrabber!"));
        abortAnalysis();
        return false;
    }
    copyAnalyserValue(m_delayGrabber, target, QStringLiteral("audio_codec"), QStringLiteral("codec"));
    copyAnalyserValue(m_delayGrabber, target, QStringLiteral("audio_channels"), QStringLiteral("Channels"));
    copyAnalyserValue(m_delayGrabber, target, QStringLiteral("audio_format"), QStringLiteral("Format"));
    // Bits or kilobits per second, depending on the MediaInfo version;
    // nothing (or 0) keeps what the audio pass found.
    const QString bitrate = m_delayGrabber->value(QStringLiteral("audio_bitrate")).trimmed();
    const qlonglong bits = qlonglong(bitrate.toDouble());
    // Above 8000 the number is taken as bits per second and divided: 448000 becomes "448". Up to
    // 8000 it counts as kilobits and the text stays as it is, so "192" remains "192". Unreadable
    // text converts to 0 and changes nothing.
    if (bits > 0)
        addOrOverwriteValue(target, QStringLiteral("Bit rate"), bits > 8000 ? QString::number(bits / 1000) : bitrate);
    copyAnalyserValue(m_delayGrabber, target, QStringLiteral("audio_bitDepth"), QStringLiteral("Bit depth"));
    copyAnalyserValue(m_delayGrabber, target, QStringLiteral("audio_samplerate"), QStringLiteral("Sample rate"));
    copyAnalyserValue(m_delayGrabber, target, QStringLiteral("audio_dialNorm"), QStringLiteral("Dialog Normalization"));
    return true;
}

// Adds a warning to the title unless an earlier one already contains it. The delay pass reads the
// same VOB for each audio stream, so without this test a title with four streams could carry the
// same text four times.
void VdxDVDInfoCollector::setWarning(DataNode *title, const QString &warning)
{
    if (warning.isEmpty())
        return;
    const QList<DataNode *> warnings = title->findChildren<DataNode *>(QStringLiteral("WARNING"));
    for (const DataNode *node : warnings)
        if (node->value().contains(warning))
            return;
    sendMessage(TOOLS, QStringLiteral(" setWarning to"), warning);
    new DataNode(QStringLiteral("WARNING"), warning, title);
}

// ---------------------------------------------------------------------------
// Video

void VdxDVDInfoCollector::startMplayerVideoAnalysis(const QString &folder)
{
    // Reached from two sides: after the last audio stream, or directly from grabbedAudioIDs when
    // the title has no audio.
    if (cleanUpVideoAnalyser())
        sendMessage(ANALYSIS, QStringLiteral(" -> cleaned up VideoAnalyser"));
    m_mplayerVideoAnalyser = createMplayerAnalyser(SLOT(mplayerVideoFinished()));
    m_mplayerVideoAnalyser->setMode(0);
    m_mplayerVideoAnalyser->setDVDInput(true);
    if (const DataNode *title = currentTitleNode()) {
        // Compared literally with the end of the stored warnings, so any change of this wording,
        // in a translation too, stops the match and with it the workaround below.
        const QString tmpgEnc = tr("Stream was created with TMPGEnc 2.524.63.181 which might cause problems.");
        const QList<DataNode *> warnings = title->findChildren<DataNode *>(QStringLiteral("WARNING"));
        for (int i = warnings.size() - 1; i >= 0; --i) {
            if (warnings.at(i)->value().isEmpty())
                continue;
            const QString text = (currentTitleName() + QStringLiteral(": ") + warnings.at(i)->value()).trimmed();
            if (!text.endsWith(tmpgEnc))
                continue;
            const DataNode *lengthNode = title->findChild<DataNode *>(QStringLiteral("Length"));
            // A missing "Length" node counts as 0 and thus as too short. The limit is 30 minutes:
            // 1800 still skips the extra decoding, 1801 asks for 80 frames.
            const int length = lengthNode ? lengthNode->intValue() : 0;
            // Such streams lie in their headers; decoding some frames gives
            // mplayer the true values, which only pays off for long titles.
            if (length <= 1800)
                sendMessage(ANALYSIS, MessageText(tr(" -> Skipping advanced mplayer analysis, source is not long enough. (%1s)"))
                                          .arg(length));
            else
                m_mplayerVideoAnalyser->setWorkaroundFrames(80);
        }
    }
    armWatchdog(tr("the video pass of %1").arg(currentTitleName()));
    m_mplayerVideoAnalyser->start(folder);
}

// Writes mplayer's video values into "VideoID", builds the play list, compares the audio delays
// and then passes one VOB on to the interlacing check.
void VdxDVDInfoCollector::mplayerVideoFinished()
{
    DataNode *title = currentTitleNode();
    if (!title) {
        sendMessage(ERROR, tr("mplayerVideoFinished title == NULL"));
        abortAnalysis();
        return;
    }
    DataNode *videoId = title->findChild<DataNode *>(QStringLiteral("VideoID"));
    if (!videoId || !m_mplayerVideoAnalyser) {
        sendMessage(ERROR, tr("mplayerVideoFinished video == NULL"));
        abortAnalysis();
        return;
    }
    const MplayerAnalyser *analyser = m_mplayerVideoAnalyser;
    // A failed run was reported by the analyser; a run that read as nothing
    // is reported here, so the missing values have a reason in the log.
    if (!analyser->runFailed() && analyser->value(QStringLiteral("video_format")).isEmpty()
        && analyser->value(QStringLiteral("video_width")).isEmpty())
        sendMessage(ERROR, MessageText(tr("mplayer found no video information for %1.")).arg(currentTitleName()));
    copyAnalyserValue(analyser, videoId, QStringLiteral("video_format"), QStringLiteral("Format"));
    copyAnalyserValue(analyser, videoId, QStringLiteral("video_bitrate"), QStringLiteral("Bit rate"));
    copyAnalyserValue(analyser, videoId, QStringLiteral("video_fps"), QStringLiteral("Frame rate"));
    // A fixed value and not a measurement; the same holds for "Needs YUY2" further down.
    addOrOverwriteValue(videoId, QStringLiteral("Frame rate mode"), QStringLiteral("CFR"));
    copyAnalyserValue(analyser, videoId, QStringLiteral("video_width"), QStringLiteral("width"));
    copyAnalyserValue(analyser, videoId, QStringLiteral("video_height"), QStringLiteral("height"));
    copyAnalyserValue(analyser, videoId, QStringLiteral("video_framecount"), QStringLiteral("Frame count"));
    copyAnalyserValue(analyser, videoId, QStringLiteral("video_length"), QStringLiteral("Length"));
    addOrOverwriteValue(videoId, QStringLiteral("Needs YUY2"), QStringLiteral("false"));

    // The title set's VOBs of at least 10 MiB are the title's play list; the
    // interlacing check reads the first or the last of them.
    const QString vts = title->value();
    QStringList playlist;
    int part = 1;
    // The only way out is a part below 10 MB, so a missing file has to measure as small for the
    // loop to end. Afterwards part is the number of the first one rejected, one more than the
    // count of paths in the list.
    for (;; ++part) {
        const QString vob = dvdVobPath(m_folder, vts, part);
        if (bytesToMB(fileSize(vob)) < 10.0)
            break;
        playlist << vob;
    }
    // The condition is read as (m_analyseFirstVob || part == 1). With large parts 1 and 2 and a
    // small part 3 the loop ends at 3, so part 2 is chosen, or part 1 if the first VOB is wanted.
    // If part 1 is already too small, part - 1 would be 0, the menu file, so 1 is taken.
    const int chosen = m_analyseFirstVob || part == 1 ? 1 : part - 1;
    addOrOverwriteValue(videoId, QStringLiteral("PlaylistItems"), playlist.join(playlistSeparator));
    const QString vob = dvdVobPath(m_folder, vts, chosen);
    // Only existence counts here, not size: a first part below 10 MB is still checked, though the
    // play list is empty. When it is absent the whole run ends, not just this title.
    if (!QFileInfo(vob).isFile()) {
        sendMessage(ERROR, MessageText(tr("There's no %1!")).arg(vob));
        abortAnalysis();
        return;
    }

    const QString synch = m_mplayerVideoAnalyser->value(QStringLiteral("av_synch")).trimmed();
    if (!synch.isEmpty()) {
        const QList<DataNode *> delays = title->findChildren<DataNode *>(QStringLiteral("Video delay"));
        for (const DataNode *delay : delays) {
            // Up to 300 ms of difference is tolerated in either direction. mplayer's 500 against a
            // delay of 100 differs by 400 and is reported. Each deviating stream adds its own
            // "av_synch" node; text that is no whole number counts as 0.
            if (std::llabs(integerOf(synch) - integerOf(delay->value())) <= 300)
                continue;
            sendMessage(LOG, QStringLiteral("  ") + MessageText(tr("-> MPlayer delay: %1ms,")).arg(synch)
                                 + MessageText(tr("MediaInfoDelay: %1ms,")).arg(delay->value())
                                 + tr("this might cause sync problems"));
            new DataNode(QStringLiteral("av_synch"), synch, videoId);
        }
    }
    getInterlacingAndAspect(vob);
}

// Examines a single VOB, chosen by the caller, and its result stands for the whole title.
void VdxDVDInfoCollector::getInterlacingAndAspect(const QString &vob)
{
    sendMessage(ANALYSIS, QStringLiteral("getInterlacingAndAspect: ") + vob);
    if (cleanUpInterlacingAndAspectChecker())
        sendMessage(ANALYSIS, QStringLiteral(" -> cleaned up InterlacingAndAspectChecker"));
    m_interlacingAndAspectChecker = new MediaInfoAnalyser(this);
    m_interlacingAndAspectChecker->setToolPath(QStringLiteral("MediaInfo"), toolPath(QStringLiteral("MediaInfo")));
    prepareAnalyser(m_interlacingAndAspectChecker);
    checkedConnect(m_interlacingAndAspectChecker, SIGNAL(finished()), this, SLOT(interlacedAndAspectFinished()));
    m_interlacingAndAspectChecker->setMode(MediaInfoAnalyser::InterlacingMode);
    armWatchdog(tr("the interlacing pass of %1").arg(currentTitleName()));
    m_interlacingAndAspectChecker->start(vob);
}

// Last stage of a title: stores interlacing and aspect ratio, derives the colour tags and moves on
// to the next title.
void VdxDVDInfoCollector::interlacedAndAspectFinished()
{
    sendMessage(ANALYSIS, QStringLiteral(" getInterlacingAndAspect finished for"), currentTitleName());
    DataNode *title = currentTitleNode();
    if (!title) {
        sendMessage(ERROR, tr("Found no title data node for"), currentTitleName());
        abortAnalysis();
        return;
    }
    DataNode *videoId = title->findChild<DataNode *>(QStringLiteral("VideoID"));
    if (!videoId) {
        sendMessage(ERROR, tr("Found no video id"));
        abortAnalysis();
        return;
    }
    if (!m_interlacingAndAspectChecker) {
        sendMessage(ERROR, tr("Found no interlaced analyzer"));
        abortAnalysis();
        return;
    }
    copyAnalyserValue(m_interlacingAndAspectChecker, videoId, QStringLiteral("video_interlace"),
                      QStringLiteral("Interlacing"));
    copyAnalyserValue(m_interlacingAndAspectChecker, videoId, QStringLiteral("video_aspectRatio"),
                      QStringLiteral("Aspect ratio"));
    // Needs the "height" and "Frame rate" nodes, which mplayerVideoFinished has filled by now;
    // called earlier, it would fall back to the NTSC tags.
    setColourDescription(videoId);
    continueWithNextTitle();
}

void VdxDVDInfoCollector::setColourDescription(DataNode *videoId)
{
    // DVD video is BT.601: the 625-line (PAL) variant uses the BT.470 B/G
    // primaries, the 525-line (NTSC) one SMPTE 170M; matrix and transfer are
    // tagged alike.
    const DataNode *heightNode = videoId->findChild<DataNode *>(QStringLiteral("height"));
    const DataNode *rateNode = videoId->findChild<DataNode *>(QStringLiteral("Frame rate"));
    const int height = heightNode ? heightNode->intValue() : 0;
    bool pal = height == 576 || height == 288;
    // The frame rate decides only when the height is none of the four known ones or is missing and
    // so 0. A height of 480 stays NTSC even at 25 frames per second; an unknown height with 25.000
    // becomes PAL, while 23.976 rounds to 24 and becomes NTSC, as does a missing rate.
    if (height != 576 && height != 288 && height != 480 && height != 240)
        pal = rateNode && roundClamped<int>(rateNode->value().toDouble()) == 25;
    const QString colour = pal ? QStringLiteral("bt470bg") : QStringLiteral("smpte170m");
    for (const char *name : {"Color Matrix", "Color Transfer", "Color Primes"})
        addOrOverwriteValue(videoId, QLatin1String(name), colour);
}

// ---------------------------------------------------------------------------
// End of a run and clean-up

void VdxDVDInfoCollector::cleanUpAndFinish()
{
    // Regular end of a run, reached when the title number has passed the title count. The tree
    // outlives the release of the structure analyser because getStructure gave it another parent.
    sendMessage(INFO, QStringLiteral("cleanUpAndFinish"));
    // Analysers are released with deleteLater, so nothing has to be waited
    // for here.
    if (cleanUpAudioAnalyser())
        sendMessage(ANALYSIS, QStringLiteral(" -> cleaned up AudioAnalyse"));
    if (cleanUpVideoAnalyser())
        sendMessage(ANALYSIS, QStringLiteral(" -> cleaned up VideoAnalyser"));
    if (cleanUpDelayGrabber())
        sendMessage(ANALYSIS, QStringLiteral(" -> cleaned up DelayGrabber"));
    if (cleanUpInterlacingAndAspectChecker())
        sendMessage(ANALYSIS, QStringLiteral(" -> cleaned up InterlacingAndAspectChecker"));
    if (cleanUpDVDInfoCollector())
        sendMessage(ANALYSIS, QStringLiteral(" -> cleaned up DVDInfoCollector"));
    sendMessage(INFO, QStringLiteral(" infos are null"), m_infos == nullptr);
    sendMessage(INFO, QStringLiteral("-> cleaned up, emitting finished"));
    // Comes last so that a receiver which answers the signal with a new setInput finds no analyser
    // of this run still in place.
    emitFinished(m_infos);
}

// Releases the analysers and nothing else: the tree, the title number and the audio queue stay as
// they are. setInput calls it so that a run still going on cannot deliver into the next one.
void VdxDVDInfoCollector::releaseAllAnalysers()
{
    cleanUpAudioAnalyser();
    cleanUpVideoAnalyser();
    cleanUpDelayGrabber();
    cleanUpInterlacingAndAspectChecker();
    cleanUpDVDInfoCollector();
}

// The traces of one member's clean-up; an empty text sends nothing.
struct VdxDVDInfoCollector::CleanUpTexts
{
    // This text and nullText are tested by their first character, so they must point to a string,
    // at least "", and never be null.
    const char *start;
    const char *nullText;
    const char *end;
    // The result of the clean-up when there was nothing to release. Callers log their "cleaned up"
    // line on true, so this decides whether that line appears for a null member as well.
    bool nullIsSuccess;
};

// One clean-up per member: traces, then releaseAnalyser (disconnect, stop,
// "deleting <member>", deleteLater). A null member is nothing to do.
template <typename T>
bool VdxDVDInfoCollector::cleanUpMember(T *&member, const QString &memberName, const CleanUpTexts &texts)
{
    if (*texts.start)
        sendMessage(ANALYSIS, QLatin1String(texts.start));
    if (!member) {
        if (*texts.nullText)
            sendMessage(ANALYSIS, QLatin1String(texts.nullText));
        // With no analyser present, the result comes from the texts and not from any work done; a
        // caller cannot read true as proof that something was released.
        return texts.nullIsSuccess;
    }
    releaseAnalyser(member, memberName);
    sendMessage(ANALYSIS, QLatin1String(texts.end));
    return true;
}

// Before getStructure has taken over the tree, releasing this analyser takes the tree with it as
// its child; afterwards only the analyser goes.
bool VdxDVDInfoCollector::cleanUpDVDInfoCollector()
{
    return cleanUpMember(m_dvdInfoCollector, QStringLiteral("m_dvdInfoCollector"),
                         {" cleaning up DVD InfoCollector,...", " -> InfoCollector is NULL -> nothing to do",
                          "  setting dvdInfoCollector to NULL", true});
}

// The one clean-up that gives false for a null member, so grabAudioIDs logs its "cleaned up" line
// only if an earlier audio analyser was really there.
bool VdxDVDInfoCollector::cleanUpAudioAnalyser()
{
    return cleanUpMember(m_audioAnalyser, QStringLiteral("m_audioAnalyser"),
                         {" cleaning up audio analyzer,..", " -> AudioAnalyzer is NULL -> nothing to do",
                          "  setting audio analyser to NULL", false});
}

bool VdxDVDInfoCollector::cleanUpVideoAnalyser()
{
    return cleanUpMember(m_mplayerVideoAnalyser, QStringLiteral("m_mplayerVideoAnalyser"),
                         {" cleaning up mplayer video analyzer,..", " -> VideoAnalyzer is NULL -> nothing to do",
                          "  setting mplayerVideoAnalyser to NULL", true});
}

// Null is the normal case for the first audio stream of a run; from the second stream on, the
// grabber of the previous stream is released here.
bool VdxDVDInfoCollector::cleanUpDelayGrabber()
{
    return cleanUpMember(m_delayGrabber, QStringLiteral("m_delayGrabber"),
                         {" cleaning up DelayGrabber,...", " -> DelayGrabber is NULL -> nothing to do",
                          "  setting delayGrabber to NULL", true});
}

// Its first two texts are empty, so with no checker present it leaves no trace of its own and just
// returns true.
bool VdxDVDInfoCollector::cleanUpInterlacingAndAspectChecker()
{
    return cleanUpMember(m_interlacingAndAspectChecker, QStringLiteral("m_interlacingAndAspectChecker"),
                         {"", "", "  setting interlacingAndAspectChecker to NULL", true});
}
