// The audio stage of the file collector: ffmpeg's stream numbering, the
// audio id listing and the analysis of each audio stream with tsMuxeR or
// mplayer. Each stream then goes through the MediaInfo pass.

#include "input/collectors/VdxFileInfoCollector.h"

#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextHelpers.h"
#include "core/helpers/TimeTexts.h"
#include "core/inputtree/DataNode.h"
#include "core/messaging/ConsoleOutput.h"
#include "core/messaging/Messaging.h"
#include "core/tables/FileTypes.h"
#include "core/tables/Vocabularies.h"
#include "input/analysers/FfmpegAnalyser.h"
#include "input/analysers/MplayerAnalyser.h"
#include "input/analysers/StreamEndAnalyser.h"
#include "input/analysers/StreamTimingAnalyser.h"
#include "input/analysers/TsMuxeRAnalyser.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// Stream ids compare as numbers where both are numbers ("2" before "10"),
// otherwise as texts.
bool idLessThan(const QString &a, const QString &b)
{
    bool aNumber = false;
    bool bNumber = false;
    const qlonglong aValue = a.toLongLong(&aNumber);
    const qlonglong bValue = b.toLongLong(&bNumber);
    if (aNumber && bNumber)
        return aValue < bValue;
    // A number sorts before any text. Without this rule the order could run in a circle and
    // std::sort would have no valid order to work with: as texts "10" < "1a" and "1a" < "2", yet
    // as numbers 2 < 10.
    if (aNumber != bNumber)
        return aNumber;
    return a < b;
}

// The first key, in key order, whose value is the text; empty when none.
QString keyOfValue(const QHash<QString, QString> &table, const QString &value)
{
    // A QHash hands out its keys in no fixed order, so they are sorted to make the answer
    // repeatable. Where "10" and "2" both hold the value, "2" is returned.
    QStringList keys = table.keys();
    std::sort(keys.begin(), keys.end(), idLessThan);
    for (const QString &key : qAsConst(keys))
        if (table.value(key) == value)
            return key;
    return QString();
}

} // namespace

// Tells whether the ffprobe timing run may stand in for ffmpeg's report as the source of the
// stream ids. It takes one of the listed endings, in any letter case, and an ffprobe found for the
// configured ffmpeg. The name is only a first guess: a listing that can't be mapped sends
// streamTimingsMeasured back to ffmpeg.
bool VdxFileInfoCollector::streamIdsFromListing(const QString &input, const QHash<QString, QString> &tools)
{
    // By name here; mapStreamsOf holds to the container ffprobe found.
    static const QStringList suffixes{QStringLiteral(".mkv"), QStringLiteral(".webm"), QStringLiteral(".mp4"),
                                      QStringLiteral(".mov"), QStringLiteral(".avi")};
    const bool named = std::any_of(suffixes.cbegin(), suffixes.cend(), [&input](const QString &suffix) {
        return input.endsWith(suffix, Qt::CaseInsensitive);
    });
    return named && !StreamTimingAnalyser::ffprobeFor(tools.value(QStringLiteral("ffmpeg"))).isEmpty();
}

// Gets the stream numbering in one of two ways. Either the timing run is started at once and its
// listing is used by streamTimingsMeasured, or ffmpeg is run and setFFMpegIDMapping takes its
// report and starts the timing run afterwards.
void VdxFileInfoCollector::checkAVIdsWithFfmpeg(const QString &input)
{
    if (m_streamIdsFromTimingRead && !m_idsListingTried && !m_isMpls && !isRawVideoFile(input)
        && streamIdsFromListing(input, m_tools)) {
        // streamTimingsMeasured calls this method again when the listing is of no use. With this
        // flag set, that second call goes to ffmpeg; without it the two methods would keep calling
        // each other.
        m_idsListingTried = true;
        // Set before the call below, which passes it on to the analyser and whose slot reads it to
        // know that the ids are still to be taken.
        m_idsFromListing = true;
        sendMessage(ANALYSIS, QStringLiteral("the stream ids come from the stream timing run of"), input);
        measureStreamTimings(input);
        return;
    }
    sendMessage(LOG, QStringLiteral(" ") + tr("checking a/v ids in ffmpeg,..."));
    newAnalyser(m_ffmpegAnalyser, QStringLiteral("m_ffmpegAnalyser"), {QStringLiteral("ffmpeg")},
                SLOT(setFFMpegIDMapping()));
    m_ffmpegAnalyser->setMode(3);
    startStage(m_ffmpegAnalyser, input, QStringLiteral("ffmpeg"));
}

// Slot of the ffmpeg run. A file with ordinary streams goes on to the timing run and from there to
// the audio stage; a raw video file skips both and goes straight to the video analysis with the
// single id "0".
void VdxFileInfoCollector::setFFMpegIDMapping()
{
    FfmpegAnalyser *analyser = m_ffmpegAnalyser;
    if (!analyser)
        return;
    QString input = analysedInput(analyser);
    if (inputFailed(analyser, input))
        return;
    // The results of a playlist are kept under the playlist's own path, whichever file the program
    // was run on.
    if (m_isMpls)
        input = m_playlistPath;
    takeFfmpegIdMapping(analyser, input);
    m_rawVideo = isRawVideoFile(input);
    sendMessage(ANALYSIS, QStringLiteral("m_rawVideo"), m_rawVideo);
    if (!m_rawVideo) {
        measureStreamTimings(input);
        return;
    }
    DataNode *videoInformation = childOf(fileNode(input), QStringLiteral("Video information"));
    addOrOverwriteValue(videoInformation, QStringLiteral("VideoIDs"), QStringLiteral("0"));
    // The answer of isRawVideoFile chose this branch; from here on the one from ffmpeg's report
    // counts.
    m_rawVideo = analyser->isRawVideo();
    m_videoIDs.clear();
    m_ffmpegOnlyVideoIds.clear();
    analyseVideo(input);
}

// Fills the mapping members from ffmpeg's report or from an ffprobe listing alike, so the later
// stages needn't know which it was. The keys are ffmpeg's stream numbers as text. With a video as
// stream 0 and sound as streams 1 and 2, the audio mapping holds "1" for index "0" and "2" for
// index "1"; setAudioAnalyseResults reads it backwards.
void VdxFileInfoCollector::takeFfmpegIdMapping(const FfmpegAnalyser *analyser, const QString &input)
{
    sendMessage(ANALYSIS, QStringLiteral("setting ffmpeg id mapping for"), input);
    m_ffmpegIDToVideoIndex = analyser->videoIndexMapping();
    m_ffmpegIDToMplayerID = analyser->mplayerIdMapping();
    m_ffmpegIDToAudioIndex = analyser->audioIndexMapping();
    m_ffmpegIDToMediaInfoIndex = analyser->mediaInfoIndexMapping();
    m_ffmpegIDToRotation = analyser->videoRotations();
    m_ffmpegVideoCount = analyser->ffmpegVideoCount();
    sendMessage(ANALYSIS, QStringLiteral("ffmpegID to video index"), m_ffmpegIDToVideoIndex);
    sendMessage(ANALYSIS, QStringLiteral("ffmpegID to mplayerID"), m_ffmpegIDToMplayerID);
    sendMessage(ANALYSIS, QStringLiteral("ffmpegID to audio index"), m_ffmpegIDToAudioIndex);
    sendMessage(ANALYSIS, QStringLiteral("ffmpegID to MediaInfo index"), m_ffmpegIDToMediaInfoIndex);
    sendMessage(ANALYSIS, QStringLiteral("m_ffmpegVideoCount"), m_ffmpegVideoCount);
}

// Starts the ffprobe timing run, or goes on without it. A playlist or a missing ffprobe leads
// directly to the audio stage, with the timings left empty, so the code after it has to cope with
// an empty m_streamTimings.
void VdxFileInfoCollector::measureStreamTimings(const QString &input)
{
    // Cleared first, so that a file for which no run takes place, or whose run fails, doesn't keep
    // the values of the one before.
    m_streamTimings = StreamTimings();
    m_streamEndProblem.clear();
    if (m_isMpls || StreamTimingAnalyser::ffprobeFor(toolPath(QStringLiteral("ffmpeg"))).isEmpty()) {
        if (!m_isMpls)
            sendMessage(LOG, QStringLiteral(" ") + tr("No ffprobe: the streams' start offsets are MediaInfo's."));
        startAudioStage(input);
        return;
    }
    // The call depends on mkvmerge's length of a Matroska file.
    if (m_identificationPending) {
        sendMessage(ANALYSIS, QStringLiteral("the stream timings wait for mkvmerge's identification of"), input);
        // No run is started on this path. The flag records that the stage is still owed, and the
        // watchdog is armed under mkvmerge's name because that is the program being waited for.
        m_timingStageWaits = true;
        armWatchdog(QStringLiteral("mkvmerge"));
        return;
    }
    newAnalyser(m_streamTimingAnalyser, QStringLiteral("m_streamTimingAnalyser"), {QStringLiteral("ffmpeg")},
                SLOT(streamTimingsMeasured()));
    // Lets the same run also read samples further into the file. streamTimingsMeasured sets the
    // stream to -1 when the merged output can't be taken apart, and then calls this again.
    m_streamTimingAnalyser->setSampleAlong(m_sampleAlongStream, m_containerSeconds);
    // Where it fails before the ids are known, ffmpeg's report is read,
    // which says what is wrong with the file.
    m_streamTimingAnalyser->setFailuresUnreported(m_idsFromListing);
    startStage(m_streamTimingAnalyser, input, QStringLiteral("ffprobe"));
}

// Slot of the timing run. The order of the checks matters: first whether the output can be used at
// all, then the stream ids if they are still owed, then the timings, and last whether the end of
// the file has to be measured too.
void VdxFileInfoCollector::streamTimingsMeasured()
{
    StreamTimingAnalyser *analyser = m_streamTimingAnalyser;
    if (!analyser)
        return;
    const QString input = analysedInput(analyser);
    // Where the reads of the merged run can't be told apart, the first
    // seconds are read again on their own, and the frame times further in
    // by their own stage.
    if (analyser->mergedReadUnsplit()) {
        // m_idsFromListing is left as it is on this path, so a repeated run still delivers the
        // stream ids if the first one was meant to.
        m_sampleAlongStream = -1;
        measureStreamTimings(input);
        return;
    }
    // The stream ids from its listing where it stands for ffmpeg's report;
    // else that report is read, and this run's answer taken from the cache
    // after it.
    if (m_idsFromListing) {
        // Cleared before ffmpeg may be asked below. The timing run that follows ffmpeg's report
        // then reports its own failures and doesn't try to supply the ids a second time.
        m_idsFromListing = false;
        FfmpegAnalyser listing;
        // The analyser here only does the mapping and runs no program. The failure is tested
        // first, so the timings of a failed run aren't mapped.
        if (analyser->runFailed() || !listing.mapStreamsOf(analyser->timings())) {
            sendMessage(ANALYSIS, QStringLiteral("the stream ids come from ffmpeg's report on"), input);
            checkAVIdsWithFfmpeg(input);
            return;
        }
        takeFfmpegIdMapping(&listing, input);
        // Only files that isRawVideoFile turned down take the listing route, so this is the value
        // setFFMpegIDMapping would have set for them.
        m_rawVideo = false;
    }
    if (analyser->runFailed())
        sendMessage(LOG, QStringLiteral(" ") + MessageText(tr("The streams' start offsets are MediaInfo's: %1"))
                                                   .arg(analyser->failureReason()));
    else
        m_streamTimings = analyser->timings();
    addFlaggedStreams(input);
    // A file written live (a browser's recording) tells no length: it is
    // measured from its packets, the first seconds read above and the last.
    if (!m_streamTimings.isEmpty() && !m_streamTimings.lengthStored && isMatroskaFile(input)) {
        // The timings have to be in place by now: the end run takes its byte rate and its list of
        // streams from them, and its results are written into them. The audio stage is then
        // started by streamEndsMeasured.
        measureStreamEnds(input);
        return;
    }
    startAudioStage(input);
}

// Reads the last packets of a file that stores no length. Only video and audio streams that
// started in the first read are expected: with video 0 and audio 1 started, a subtitle stream 2
// and an audio stream 3 without a start, the list is 0 and 1.
void VdxFileInfoCollector::measureStreamEnds(const QString &input)
{
    newAnalyser(m_streamEndAnalyser, QStringLiteral("m_streamEndAnalyser"),
                {QStringLiteral("ffmpeg"), QStringLiteral("tempPath")}, SLOT(streamEndsMeasured()));
    m_streamEndAnalyser->setBytesPerSecond(m_streamTimings.bytesPerSecond);
    QList<int> expected;
    for (auto stream = m_streamTimings.streams.cbegin(); stream != m_streamTimings.streams.cend(); ++stream) {
        if (stream->started && (stream->type == QLatin1String("video") || stream->type == QLatin1String("audio")))
            expected << stream.key();
    }
    m_streamEndAnalyser->setExpectedStreams(expected);
    startStage(m_streamEndAnalyser, input, QStringLiteral("ffprobe"));
}

// Slot of the end run. Both outcomes go on to the audio stage: after a failure the reason is kept
// in m_streamEndProblem and the streams simply have no measured end.
void VdxFileInfoCollector::streamEndsMeasured()
{
    StreamEndAnalyser *analyser = m_streamEndAnalyser;
    if (!analyser)
        return;
    const QString input = analysedInput(analyser);
    if (analyser->runFailed()) {
        m_streamEndProblem = analyser->failureReason();
        sendMessage(LOG, QStringLiteral(" ") + MessageText(tr("%1 stores no length, and its end could not be read: %2"))
                                                   .arg(input, m_streamEndProblem));
        startAudioStage(input);
        return;
    }
    // The file ends where its longest stream does. With video ending at 61.4 s and audio at 61.45
    // s, the end is 61.45 and the log shows 61.450.
    double end = 0;
    const QMap<int, StreamEndAnalyser::End> &ends = analyser->ends();
    for (auto found = ends.cbegin(); found != ends.cend(); ++found) {
        // The lookup gives access to the stored stream itself, so the lines below change
        // m_streamTimings. A stream number that the first read didn't list is passed over and
        // doesn't count for the end of the file either.
        const auto stream = m_streamTimings.streams.find(found.key());
        if (stream == m_streamTimings.streams.end())
            continue;
        stream->ended = true;
        stream->end = found->end;
        if (stream->type == QLatin1String("video"))
            stream->lastPacketTimes = found->packetTimes;
        end = std::max(end, found->end);
    }
    m_streamTimings.end = end;
    sendMessage(LOG, QStringLiteral(" ") + MessageText(tr("%1 stores no length: it is measured from its packets, "
                                                          "which end at %2 s."))
                                               .arg(input, QString::number(end, 'f', 3)));
    startAudioStage(input);
}

// Fills in a stream's length from the measured timings, and returns true only when it has written
// one. A length above zero that is already there stays. The stream must carry a numeric ffmpegID,
// since the timings are looked up by that number; 61.45 seconds are stored as "61.450".
bool VdxFileInfoCollector::takeMeasuredLength(DataNode *stream)
{
    if (timeStringToSeconds(valueOf(stream, QStringLiteral("Length"))) > 0)
        return false;
    bool numbered = false;
    const int index = valueOf(stream, QStringLiteral("ffmpegID")).toInt(&numbered);
    double seconds = 0;
    if (!numbered || !m_streamTimings.measuredLength(index, seconds))
        return false;
    addOrOverwriteValue(stream, QStringLiteral("Length"), QString::number(seconds, 'f', 3));
    sendMessage(ANALYSIS, QStringLiteral("length from the measured end of stream %1").arg(index), seconds);
    return true;
}

// The one way out of the timing stages into the audio stage. Matroska files have their default and
// forced flags read first; other files go directly to the id listing.
void VdxFileInfoCollector::startAudioStage(const QString &input)
{
    if (isMatroskaFile(input))
        grabMkvDefaultForced(input);
    else
        grabAudioIDs(input);
}

// Finds out which audio ids the file has. A raw audio file holds one stream, which gets the id "0"
// without a run; for others mplayer lists them and grabbedAudioIDs takes the answer.
void VdxFileInfoCollector::grabAudioIDs(const QString &input)
{
    sendMessage(ANALYSIS | LOG, QStringLiteral(" grabbing audio ids for"), input);
    // finishedAudioAnalyse tells which program answered by whether the tsMuxeR analyser exists, so
    // none may be left over from an earlier file.
    releaseAnalyser(m_tsMuxerAudioAnalyser, QStringLiteral("m_tsMuxerAudioAnalyser"));
    releaseAnalyser(m_audioAnalyser, QStringLiteral("m_audioAnalyser"));
    // Decided anew for each file in grabbedAudioIDs. The raw audio path below doesn't come through
    // there, so an earlier file's answer would otherwise stay in force.
    m_soundReadByFfmpeg = false;
    if (isRawAudioFile(input)) {
        // No listing run, so nothing is known against extraction.
        m_canNotBeExtractedWithMPlayer = false;
        setAudioIDs(QStringList{QStringLiteral("0")}, input);
        return;
    }
    newAnalyser(m_audioAnalyser, QStringLiteral("m_audioAnalyser"), {QStringLiteral("mplayer")},
                SLOT(grabbedAudioIDs()));
    m_audioAnalyser->setIgnoreNoSound(m_ignoreAudioOnNoSound);
    m_audioAnalyser->setMode(7);
    // mplayer is given the playlist's first item, not the playlist; grabbedAudioIDs puts the
    // playlist's path back when it passes the ids on.
    startStage(m_audioAnalyser, m_isMpls ? m_firstPlaylistItem : input, QStringLiteral("mplayer"));
}

// Supplies the end of a sentence that the callers begin with "mplayer, which reads the sound for a
// job,". One stream found out of two gives "finds 1 of its 2 sound streams."
QString VdxFileInfoCollector::soundsFoundReason(int found, int listed)
{
    return found == 0 ? tr("finds no sound in the file.")
                      : tr("finds %1 of its %2 sound streams.").arg(found).arg(listed);
}

// Lists the audio streams ffprobe saw, as ffmpeg stream numbers. With the picture in program 1,
// sound stream 1 in program 1 and sound stream 4 in program 2, only "1" is returned. Without
// timings the list is empty, and grabbedAudioIDs then finds nothing missing.
QStringList VdxFileInfoCollector::soundsFfprobeLists() const
{
    // Another program's sound is no part of the picture's.
    int program = -1;
    // Cover art counts as a video stream too, so it is passed over. If no real picture is found
    // the program stays -1, and the audio streams of all programs are taken.
    for (const StreamTimings::Stream &stream : m_streamTimings.streams) {
        if (stream.type == QLatin1String("video") && !stream.attachedPicture) {
            program = stream.program;
            break;
        }
    }
    QStringList streams;
    for (auto stream = m_streamTimings.streams.cbegin(); stream != m_streamTimings.streams.cend(); ++stream) {
        if (stream->type == QLatin1String("audio") && (program < 0 || stream->program == program))
            streams << QString::number(stream.key());
    }
    return streams;
}

// Only reports; the ids themselves are left unchanged. The singular or plural text is chosen by
// the number of streams left out, not by the number the file has.
void VdxFileInfoCollector::nameSoundsLeftOut(const QString &input, const QStringList &named, int found, int listed)
{
    // Matroska tracks mplayer misses: the job takes the first ones by their
    // place, and would be made without the others, so they are named here.
    const QString reason = soundsFoundReason(found, listed);
    sendMessage(LOG | CONSOLE,
                MessageText(named.size() == 1
                                ? tr("Audio stream %1 of %2 is left out: mplayer, which reads the sound for a job, %3")
                                : tr("Audio streams %1 of %2 are left out: mplayer, which reads the sound for a job, %3"))
                    .arg(named.join(QLatin1String(", ")), QDir::toNativeSeparators(input), reason));
}

// Slot of mplayer's listing. It compares the sound mplayer found with what ffprobe listed and
// decides who reads the sound from here on: mplayer by its own ids, or ffmpeg by stream numbers.
// That decision stays in m_soundReadByFfmpeg for the whole file.
void VdxFileInfoCollector::grabbedAudioIDs()
{
    MplayerAnalyser *analyser = m_audioAnalyser;
    if (!analyser)
        return;
    const QString input = analysedInput(analyser);
    if (inputFailed(analyser, input))
        return;
    QStringList ids = analyser->audioIDs();
    sendMessage(ANALYSIS, QStringLiteral("grabbedAudioIDs"), ids);
    // The list may hold empty entries, which are no streams: "0" and an empty text count as one
    // found. setAudioIDs removes the empty ones later.
    const int found = int(ids.size() - ids.count(QString()));
    // A playlist is not compared. Its empty list can't be longer than what mplayer found, so
    // mplayer's ids stand.
    const QStringList listed = m_isMpls ? QStringList() : soundsFfprobeLists();
    const bool missed = listed.size() > found;
    // mplayer finds none or only some of the sound (AC-3 in an MPEG-1
    // system stream, AAC in LATM beside MP2 in a transport stream), and
    // its ids don't follow the streams' places (beside the AC-3 its id 0
    // is the MP2, the second stream): ffmpeg, which reads them all, takes
    // out every stream by its number. Matroska tracks keep mplayer's ids,
    // which name their tracks.
    m_soundReadByFfmpeg = missed && !isMatroskaFile(input);
    if (m_soundReadByFfmpeg) {
        const QString reason = soundsFoundReason(found, int(listed.size()));
        sendMessage(LOG | CONSOLE,
                    MessageText(listed.size() == 1
                                    ? tr("Audio stream %1 of %2 is taken out by ffmpeg: mplayer, which reads the "
                                         "sound for a job, %3")
                                    : tr("Audio streams %1 of %2 are taken out by ffmpeg: mplayer, which reads the "
                                         "sound for a job, %3"))
                        .arg(listed.join(QLatin1String(", ")), QDir::toNativeSeparators(input), reason));
        // From here on the ids are ffmpeg's stream numbers, no longer mplayer's.
        // describeSoundFfmpegReads relies on this when it stores the id as the ffmpegID.
        ids = listed;
    } else if (missed) {
        // The first found entries count as the ones mplayer has. With streams 1, 2 and 3 listed
        // and one found, 2 and 3 are named.
        nameSoundsLeftOut(input, listed.mid(found), found, int(listed.size()));
    }
    // Extraction by mplayer is ruled out if the listing says so, or if mplayer saw only part of
    // the sound. Where it saw none there is no mplayer id to mark, and streams read by ffmpeg get
    // their mark in describeSoundFfmpegReads.
    m_canNotBeExtractedWithMPlayer =
        analyser->value(QStringLiteral("canNotBeExtractedWithMPlayer")) == QLatin1String("true")
        || (missed && found > 0);
    if (!m_soundReadByFfmpeg)
        keepListingForItsSound(analyser, input);
    setAudioIDs(ids, m_isMpls ? m_playlistPath : input);
}

// Stores the ids in the file's node and starts the analysis of the streams. Without any id it
// writes no AudioIDs and ends the audio stage, as for a silent video.
void VdxFileInfoCollector::setAudioIDs(QStringList ids, QString input)
{
    sendMessage(ANALYSIS, QStringLiteral("set audio ids for ") + input, ids);
    if (m_isMpls)
        input = m_playlistPath;
    DataNode *file = fileNode(input);
    DataNode *audioInformation = childOf(file, QStringLiteral("Audio information"));
    if (m_isMpls)
        playlistItemsNode(file);
    ids.removeAll(QString());
    if (ids.isEmpty()) {
        audioStageDone(input);
        return;
    }
    // Numeric order: the place of an id in this list is its stream index for
    // ffmpeg and MediaInfo, which count streams in file order.
    std::sort(ids.begin(), ids.end(), idLessThan);
    addOrOverwriteValue(audioInformation, QStringLiteral("AudioIDs"), ids.join(CommandText::listSeparator()));
    sendMessage(LOG, QStringLiteral(" -> ") + MessageText(tr("audio ids found: %1")).arg(ids.join(QStringLiteral(", "))));
    // Has to be fetched now: analyseAudio releases this analyser before the first stream is looked
    // at, and addMkvIdToAudioStream needs the map for each stream. After a raw audio file there
    // was no listing, hence the test for null.
    if (isMatroskaFile(input) && m_audioAnalyser)
        m_mkvAudioIdMap = m_audioAnalyser->mkvAudioIdMap();
    analyseAudioStreams(input);
}

// Fills the queue that analyseAudio works off, one id per call. The ids are read back from the
// AudioIDs node, so setAudioIDs must have written it; a missing node or an empty list aborts the
// analysis.
void VdxFileInfoCollector::analyseAudioStreams(QString input)
{
    m_audioIdsToAnalyse.clear();
    if (m_isMpls)
        input = m_playlistPath;
    DataNode *file = fileNode(input);
    if (!file) {
        sendMessage(ERROR, MessageText(tr("analyseAudioStreams: %1 not present in avInfos!")).arg(input));
        abortAnalysis();
        return;
    }
    DataNode *audioIds = childOf(file, QStringLiteral("AudioIDs"));
    if (!audioIds) {
        sendMessage(ERROR, MessageText(tr("analyseAudioStreams: 'AudioIDs' not present for %1!")).arg(input));
        abortAnalysis();
        return;
    }
    const QStringList ids = audioIds->value().split(CommandText::listSeparator());
    // Tested on the text and not on the list, because splitting an empty text still gives a list
    // with one empty entry.
    if (audioIds->value().isEmpty()) {
        sendMessage(ERROR, MessageText(tr("analyseAudioStreams: No audio audio IDs present for %1!")).arg(input));
        abortAnalysis();
        return;
    }
    m_audioIdsToAnalyse = ids;
    sendMessage(LOG, QStringLiteral(" ") + tr("analyzing audio streams..."));
    // Valid for one file: redoAudioAnalysisWithoutTsMuxeR sets it when a stream isn't recognized,
    // and the file's remaining streams then go to mplayer as well.
    m_doNotUseTsMuxeR = false;
    // Streams that ffmpeg reads get no analysis run by tsMuxeR or mplayer, so there is nothing to
    // fetch ahead.
    if (!m_soundReadByFfmpeg)
        prefetchAudioStreams(input, ids);
    analyseAudio(input);
}

// Takes the next id off the queue and starts its analysis. The queue must not be empty: callers
// test it first, or put an id back as redoAudioAnalysisWithoutTsMuxeR does.
void VdxFileInfoCollector::analyseAudio(const QString &input)
{
    sendMessage(ANALYSIS, QStringLiteral("analyseAudio for"), input);
    if (m_audioIdsToAnalyse.isEmpty()) {
        sendMessage(ERROR, MessageText(tr("analyseAudio: %1 was called when all audio streams were analysed!!")).arg(input));
        abortAnalysis();
        return;
    }
    const QString id = m_audioIdsToAnalyse.takeFirst();
    sendMessage(LOG, QStringLiteral("  ") + tr("analyzing audio stream"), id);
    // Both go before the next run, so that the shared result slot can't find the analyser of the
    // stream before.
    releaseAnalyser(m_tsMuxerAudioAnalyser, QStringLiteral("m_tsMuxerAudioAnalyser"));
    releaseAnalyser(m_audioAnalyser, QStringLiteral("m_audioAnalyser"));
    if (m_soundReadByFfmpeg) {
        describeSoundFfmpegReads(input, id);
        return;
    }
    sendMessage(ANALYSIS, QStringLiteral("do not use tsMuxeR for analysis"), m_doNotUseTsMuxeR);
    sendMessage(ANALYSIS, QStringLiteral("can not use tsMuxeR"), m_tsMuxeRCantBeUsed);
    // tsMuxeR comes first, provided it reads this kind of file, hasn't failed to recognize a
    // stream of it, and is there to be run. In all other cases mplayer does the work.
    if (isTsMuxeRInput(input) && !m_doNotUseTsMuxeR && tsMuxeRUsable()) {
        sendMessage(ANALYSIS, QStringLiteral("using tsMuxer to analyse audio,.."));
        analyseAudioWithTsMuxeR(input, id);
    } else {
        sendMessage(ANALYSIS, QStringLiteral("using MPlayer to analyse audio,.."));
        analyseAudioWithMplayer(input, id);
    }
}

// A configured path isn't enough: it has to lead to an existing file that may be executed.
// Otherwise mplayer is used without any error.
bool VdxFileInfoCollector::tsMuxeRUsable() const
{
    if (m_tsMuxeRCantBeUsed)
        return false;
    const QFileInfo tool(toolPath(QStringLiteral("tsMuxeR")));
    return !tool.filePath().isEmpty() && tool.isFile() && tool.isExecutable();
}

void VdxFileInfoCollector::analyseAudioWithTsMuxeR(const QString &input, const QString &audioId)
{
    sendMessage(LOG, QStringLiteral("  ") + tr("analyzing stream using tsMuxeR,..."));
    releaseAnalyser(m_audioAnalyser, QStringLiteral("m_audioAnalyser"));
    newAnalyser(m_tsMuxerAudioAnalyser, QStringLiteral("m_tsMuxerAudioAnalyser"), {QStringLiteral("tsMuxeR")},
                SLOT(finishedAudioAnalyse()));
    // finishedAudioAnalyseSetVariables takes the id of a tsMuxeR run from this member, while that
    // of an mplayer run comes from the analyser.
    m_currentAudioId = audioId;
    m_tsMuxerAudioAnalyser->setAudioID(audioId);
    sendMessage(ANALYSIS, QStringLiteral("   ") + MessageText(tr("analyzing audio stream (%1) with tsMuxerR")).arg(audioId));
    startStage(m_tsMuxerAudioAnalyser, input, QStringLiteral("tsMuxeR"));
}

// Runs mplayer on one stream, as first choice or after tsMuxeR gave no result. Where
// waitForListedSound takes on the stream, no run is started here. For a playlist the first item is
// read.
void VdxFileInfoCollector::analyseAudioWithMplayer(QString input, const QString &audioId)
{
    if (m_isMpls)
        input = m_firstPlaylistItem;
    else if (waitForListedSound(input, audioId))
        return;
    // Both roles go: a tsMuxeR analyser left behind would make the result
    // slot read tsMuxeR's values again.
    releaseAnalyser(m_tsMuxerAudioAnalyser, QStringLiteral("m_tsMuxerAudioAnalyser"));
    newAnalyser(m_audioAnalyser, QStringLiteral("m_audioAnalyser"), {QStringLiteral("mplayer")},
                SLOT(finishedAudioAnalyse()));
    m_audioAnalyser->setAudioID(audioId);
    m_audioAnalyser->setMode(1);
    m_audioAnalyser->setIgnoreNoSound(m_ignoreAudioOnNoSound);
    sendMessage(LOG, QStringLiteral("  ") + tr("analyzing audio stream with mplayer"));
    startStage(m_audioAnalyser, input, QStringLiteral("mplayer"));
}

// Hands back the analyser that has finished, with its stream id and the path its results belong
// under. A null return means there is none, and the input is then not filled in.
Analyser *VdxFileInfoCollector::finishedAudioAnalyseSetVariables(QString &audioId, QString &input, bool usedTsMuxeR)
{
    Analyser *analyser = nullptr;
    if (usedTsMuxeR) {
        analyser = m_tsMuxerAudioAnalyser;
        audioId = m_currentAudioId;
    } else {
        analyser = m_audioAnalyser;
        if (analyser)
            audioId = analyser->audioID();
    }
    if (!analyser)
        return nullptr;
    input = m_isMpls ? m_playlistPath : analysedInput(analyser);
    sendMessage(ANALYSIS, QStringLiteral("%1 analysed audioID %2 in %3").arg(analyser->objectName(), audioId, input));
    return analyser;
}

// Slot shared by tsMuxeR and mplayer. It adds an AudioID node for the stream, fills it with the
// results and passes it to MediaInfo. A stream tsMuxeR couldn't describe is sent through mplayer
// instead.
void VdxFileInfoCollector::finishedAudioAnalyse()
{
    // Only the pointer tells the two programs apart, which is why analyseAudioWithMplayer releases
    // the tsMuxeR analyser before it starts.
    const bool usedTsMuxeR = m_tsMuxerAudioAnalyser != nullptr;
    QString id;
    QString input;
    Analyser *analyser = finishedAudioAnalyseSetVariables(id, input, usedTsMuxeR);
    if (!analyser) {
        sendMessage(ERROR, tr("finishedAudioAnalyseSetVariables returned an empty analyser!"));
        abortAnalysis();
        return;
    }
    // A failed tsMuxeR run describes nothing and is redone with mplayer
    // below; a failed mplayer run leaves the stream undescribed.
    if (!usedTsMuxeR && inputFailed(analyser, input))
        return;
    // The first entry of audioFormats counts as no description. The switch to mplayer is made
    // before a node is created, so the stream isn't entered twice.
    if (usedTsMuxeR && analyser->value(QStringLiteral("audio_format")) == audioFormats.at(0)) {
        analyseAudioWithMplayer(input, id);
        return;
    }
    DataNode *file = m_isMpls ? finishedAudioAnalysePlayList(analyser) : fileNode(input);
    DataNode *audioIds = childOf(file, QStringLiteral("AudioIDs"));
    if (!audioIds) {
        sendMessage(ERROR, MessageText(tr("analyseAudioStreams: 'AudioIDs' not present for %1!")).arg(input));
        abortAnalysis();
        return;
    }
    // Counted before the new node is added, so the first stream gets index 0 and the third index
    // 2. This only fits ffmpeg's order because the ids were sorted and are worked off one after
    // the other.
    const int index = audioIds->findChildren<DataNode *>(QStringLiteral("AudioID")).size();
    auto *stream = new DataNode(QStringLiteral("AudioID"), id, audioIds);
    if (m_canNotBeExtractedWithMPlayer)
        addOrOverwriteValue(stream, QStringLiteral("no mplayer audio extraction"), QStringLiteral("true"));
    if (m_isMpls)
        playlistItemsNode(stream);
    if (isMatroskaFile(input))
        addMkvIdToAudioStream(file, stream, id);
    setAudioAnalyseResults(id, stream, analyser, input, index);
    // On a false result the stream's node has been deleted and other work may already be running,
    // so stream must not be used after this call.
    if (!usedTsMuxeR || checkTsMuxeRRecognition(input, file, stream, audioIds, id))
        grabAudioDataWithMediaInfo(input, id);
}

// Enters a stream without running tsMuxeR or mplayer. Its id already is ffmpeg's number, so the
// lookup by index isn't needed; format, channels and the like aren't set here, and the MediaInfo
// pass comes next.
void VdxFileInfoCollector::describeSoundFfmpegReads(const QString &input, const QString &id)
{
    DataNode *audioIds = childOf(fileNode(input), QStringLiteral("AudioIDs"));
    if (!audioIds) {
        sendMessage(ERROR, MessageText(tr("analyseAudioStreams: 'AudioIDs' not present for %1!")).arg(input));
        abortAnalysis();
        return;
    }
    auto *stream = new DataNode(QStringLiteral("AudioID"), id, audioIds);
    addOrOverwriteValue(stream, QStringLiteral("ffmpegID"), id);
    addOrOverwriteValue(stream, QStringLiteral("no mplayer audio extraction"), QStringLiteral("true"));
    addOrOverwriteValue(stream, QStringLiteral("Raw Audio"), QStringLiteral("true"));
    grabAudioDataWithMediaInfo(input, id);
}

// Keeps the chapter details of the analyser's run before handing back the playlist's node. Each
// audio stream of the playlist overwrites those of the one before, and an empty selection becomes
// "0-0".
DataNode *VdxFileInfoCollector::finishedAudioAnalysePlayList(const Analyser *analyser)
{
    sendMessage(ANALYSIS, QStringLiteral("finishedAudioAnalysePlayList"), m_playlistPath);
    m_fallbackChapterCount = analyser->value(QStringLiteral("Chapter count")).trimmed();
    m_fallbackChapterSelection = analyser->value(QStringLiteral("Chapter selection")).trimmed();
    if (m_fallbackChapterSelection.isEmpty())
        m_fallbackChapterSelection = QStringLiteral("0-0");
    m_fallbackChapters = analyser->value(QStringLiteral("chapters")).trimmed();
    return fileNode(m_playlistPath);
}

// Accepts a null parent, because setAudioIDs passes the file's node on before analyseAudioStreams
// has tested it.
void VdxFileInfoCollector::playlistItemsNode(DataNode *parent)
{
    if (parent)
        addOrOverwriteValue(parent, QStringLiteral("PlaylistItems"),
                            m_playlistItems.join(QStringLiteral(" ?=? ")));
}

// Links mplayer's audio id to the Matroska track and copies what the file's node says about that
// track. A missing link is reported but doesn't stop the analysis: the stream then has an empty
// mkvID and is neither default nor forced.
void VdxFileInfoCollector::addMkvIdToAudioStream(DataNode *file, DataNode *stream, const QString &audioId)
{
    const QString mkvId = m_mkvAudioIdMap.value(audioId);
    if (mkvId.isEmpty())
        sendMessage(ERROR, MessageText(tr("Found no mkv id for audioID %1!")).arg(audioId));
    sendMessage(ANALYSIS, QStringLiteral("adding mkvID"), mkvId);
    addOrOverwriteValue(stream, QStringLiteral("mkvID"), mkvId);
    // The file's node keeps one delay per track, with the track's id at the end of the name: for
    // track 2 it is "audioCodecDelay2".
    const QString codecDelay = mkvId.isEmpty() ? QString() : valueOf(file, QStringLiteral("audioCodecDelay") + mkvId);
    if (!codecDelay.isEmpty())
        addOrOverwriteValue(stream, QStringLiteral("Codec delay"), codecDelay);
    // The test for an empty id is needed here and below: an unlinked stream would otherwise equal
    // an empty audioDefault or audioForced and be flagged by mistake.
    const bool isDefault = !mkvId.isEmpty() && mkvId == valueOf(file, QStringLiteral("audioDefault"));
    const bool isForced = !mkvId.isEmpty() && mkvId == valueOf(file, QStringLiteral("audioForced"));
    sendMessage(ANALYSIS, QStringLiteral("adding default"), isDefault);
    addOrOverwriteValue(stream, QStringLiteral("default"), isDefault ? QStringLiteral("true") : QStringLiteral("false"));
    sendMessage(ANALYSIS, QStringLiteral("adding audioForced"), isForced);
    addOrOverwriteValue(stream, QStringLiteral("forced"), isForced ? QStringLiteral("true") : QStringLiteral("false"));
    sendMessage(ANALYSIS, MessageText(tr("audioID: %3 <> mkvID %1 <> audioDefault: %2"))
                              .arg(mkvId, isDefault ? QStringLiteral("true") : QStringLiteral("false"), audioId));
}

// Copies the analyser's findings into the stream's node under the names used there. The index is
// the stream's place among the file's audio streams and serves to find its ffmpeg number.
void VdxFileInfoCollector::setAudioAnalyseResults(const QString &audioId, DataNode *stream, const Analyser *analyser,
                                                  const QString &input, int index)
{
    sendMessage(ANALYSIS, QStringLiteral("setting audio analyse results of ") + analyser->objectName()
                              + QStringLiteral(" for"),
                input);
    sendMessage(ANALYSIS, QStringLiteral("audioID: ") + audioId + QStringLiteral(", index"), index);
    // If the mapping holds "1" for index "0" and "2" for index "1", the stream with index 1 gets
    // ffmpegID "2". Without a match the stream stays in the list but has no ffmpegID, and
    // takeMeasuredLength can't give it a length.
    const QString ffmpegId = keyOfValue(m_ffmpegIDToAudioIndex, QString::number(index));
    if (ffmpegId.isEmpty()) {
        sendMessage(LOG, MessageText(tr("audio: found no ffmpegID for audioId %1 and index %2.")).arg(audioId).arg(index));
        sendMessage(ANALYSIS, QStringLiteral("ffmpeg ID to audio index mapping"), m_ffmpegIDToAudioIndex);
    } else {
        addOrOverwriteValue(stream, QStringLiteral("ffmpegID"), ffmpegId);
    }
    copyAnalyserValue(analyser, stream, QStringLiteral("audio_language"), QStringLiteral("Language"));
    copyAnalyserValue(analyser, stream, QStringLiteral("audio_format"), QStringLiteral("Format"));
    copyAnalyserValue(analyser, stream, QStringLiteral("audio_length"), QStringLiteral("Length"));
    copyAnalyserValue(analyser, stream, QStringLiteral("audio_bitrate"), QStringLiteral("Bit rate"));
    copyAnalyserValue(analyser, stream, QStringLiteral("audio_channels"), QStringLiteral("Channels"));
    copyAnalyserValue(analyser, stream, QStringLiteral("audio_samplerate"), QStringLiteral("Sample rate"));
    copyAnalyserValue(analyser, stream, QStringLiteral("audio_bitDepth"), QStringLiteral("Bit depth"));
    // The program is recognized by the object name its analyser carries; if that name changes,
    // this text has to change with it or the id is silently left out.
    if (analyser->objectName() == QLatin1String("tsMuxeRAnalyzer"))
        addOrOverwriteValue(stream, QStringLiteral("tsMuxeR ID"), analyser->audioID());
    // Streams count as raw audio by default. Only for a raw audio file that mplayer found to be
    // AAC does its own answer decide, and if that is empty no value is written.
    QString rawAudio = QStringLiteral("true");
    if (isRawAudioFile(input) && m_audioAnalyser
        && m_audioAnalyser->value(QStringLiteral("audio_format")).contains(QLatin1String("aac"), Qt::CaseInsensitive))
        rawAudio = m_audioAnalyser->value(QStringLiteral("raw_audio"));
    if (!rawAudio.isEmpty())
        addOrOverwriteValue(stream, QStringLiteral("Raw Audio"), rawAudio);
}

// A format or a channel count is enough to count as recognized. Both are read from the node, so
// setAudioAnalyseResults must have run first. On false the stream has already been removed and its
// follow-up started.
bool VdxFileInfoCollector::checkTsMuxeRRecognition(const QString &input, DataNode *file, DataNode *stream,
                                                   DataNode *audioIds, const QString &audioId)
{
    if (!valueOf(stream, QStringLiteral("Format")).isEmpty() || !valueOf(stream, QStringLiteral("Channels")).isEmpty())
        return true;
    redoAudioAnalysisWithoutTsMuxeR(input, file, stream, audioIds, audioId);
    return false;
}

void VdxFileInfoCollector::redoAudioAnalysisWithoutTsMuxeR(const QString &input, DataNode *file, DataNode *stream,
                                                           DataNode *audioIds, const QString &audioId)
{
    Q_UNUSED(audioIds)
    if (input.endsWith(QLatin1String(".mpls"), Qt::CaseInsensitive)) {
        // A playlist's stream isn't tried again with mplayer; it is taken out of the list and the
        // analysis goes on with the next one.
        dropUnrecognizedAudioStream(stream, audioId, input);
        return;
    }
    sendMessage(LOG, QStringLiteral(" ") + tr("redoing audio analysis with since tsMuxer didn't recognize the stream."));
    m_doNotUseTsMuxeR = true;
    // The note is written once per file, however many nodes ask for it.
    if (!childOf(file, QStringLiteral("Requires")))
        new DataNode(QStringLiteral("Requires"), QStringLiteral("No tsMuxeR"), file);
    // Put back at the front, because analyseAudio takes the first id and the streams' indexes
    // depend on the order.
    m_audioIdsToAnalyse.prepend(audioId);
    // Has to go before the repeat. finishedAudioAnalyse counts the nodes present, so the second
    // stream would otherwise get index 2 instead of 1 and be listed twice.
    delete stream;
    analyseAudio(input);
}

// Removes the stream and keeps the chain of stages going, since no further slot will be called for
// it: the next queued stream if there is one, else the next input or the video ids.
void VdxFileInfoCollector::dropUnrecognizedAudioStream(DataNode *stream, const QString &audioId, const QString &input)
{
    // Fetched first, because removeAudioStream deletes the stream and its parent couldn't be asked
    // for afterwards.
    DataNode *audioIds = qobject_cast<DataNode *>(stream->parent());
    removeAudioStream(stream, audioIds);
    sendMessage(LOG, QStringLiteral("  ") + MessageText(htmlBold(tr("audio stream with id %1; not recognized by tsMuxeR."))).arg(audioId));
    if (!m_audioIdsToAnalyse.isEmpty()) {
        analyseAudio(input);
        return;
    }
    if (m_audioOnly)
        analyseNextInput();
    else
        grabVideoIDs(m_firstPlaylistItem);
}

// Deletes the stream's node and takes its id out of the AudioIDs text, so that the two keep
// matching: of 1, 2 and 3, dropping 2 leaves 1 and 3. The caller's pointer is invalid afterwards;
// the id is returned in its place.
QString VdxFileInfoCollector::removeAudioStream(DataNode *stream, DataNode *audioIds)
{
    const QString id = stream->value();
    delete stream;
    if (audioIds) {
        QStringList ids = audioIds->value().split(CommandText::listSeparator());
        ids.removeOne(id);
        audioIds->setValue(ids.join(CommandText::listSeparator()));
    }
    return id;
}

// Ends the audio stage for a file without audio ids. The video stage follows unless only audio is
// wanted or the file is raw audio; a playlist is represented there by its first item.
void VdxFileInfoCollector::audioStageDone(const QString &input)
{
    if (m_audioOnly || isRawAudioFile(input))
        analyseNextInput();
    else
        grabVideoIDs(m_isMpls ? m_firstPlaylistItem : input);
}
