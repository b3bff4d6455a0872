/*
 * Runs the MediaInfo command line tool on an input and hands its output to the reader that the
 * current mode needs. start() clears the last run's results, then either counts frames first,
 * answers from the cache, takes a prefetched run or launches the tool. The end of a process
 * arrives in processFinished, which sorts out failed and empty runs, and analyseData picks the
 * reader by m_mode. finishAnalysis closes a run: it clears m_running, which start() checks, and
 * removes the temporary playlist copies.
 */
#include "input/analysers/MediaInfoAnalyser.h"
#include "input/analysers/AnalyserTools.h"
#include "input/analysers/MediaInfoText.h"

#include "core/CommandText.h"
#include "core/helpers/CheckedNumbers.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextHelpers.h"
#include "core/helpers/TimeTexts.h"
#include "core/messaging/Messaging.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

MediaInfoAnalyser::MediaInfoAnalyser(QObject *parent)
    : Analyser(parent)
{
    setTimeout(headerReadTimeoutMs);
    // MediaInfo never asks for an output file; no text of its ends a run.
    m_earlyStopMarker.clear();
    setObjectName(QStringLiteral("MediaInfoAnalyser"));
}

// A run dropped midway may still have its playlist copies on disk, so they are removed with the
// object.
MediaInfoAnalyser::~MediaInfoAnalyser()
{
    if (!removeCopiedPlaylists())
        logPlaylistRemovalFailure();
}

void MediaInfoAnalyser::setStreamNumber(int number)
{
    m_streamNumber = number;
    sendMessage(ANALYSIS, QStringLiteral(" set stream number"), number);
}

void MediaInfoAnalyser::setOnlyLongestId(bool onlyLongest)
{
    m_onlyLongestId = onlyLongest;
    sendMessage(ANALYSIS, QStringLiteral(" set only longes ID"), onlyLongest);
}

void MediaInfoAnalyser::setRawVideo(bool rawVideo)
{
    m_rawVideo = rawVideo;
    sendMessage(ANALYSIS, QStringLiteral(" set raw video"), rawVideo);
}

// False for several joined inputs. VTS_01_1.VOB and VTS_01_1.vob match but vts_01_1.vob does not,
// as only the extension is compared without regard to case.
bool MediaInfoAnalyser::isSingleVob() const
{
    // The file name decides, not the whole path.
    if (m_input.contains(CommandText::fieldSeparator()))
        return false;
    const QString name = QFileInfo(unquotePath(m_input)).fileName();
    return name.startsWith(QLatin1String("VTS")) && name.endsWith(QLatin1String(".vob"), Qt::CaseInsensitive);
}

// An empty result stands for MediaInfo's plain report with no extra option. Playlist selection and
// video id modes use it, and analyseData takes it as a sign that the output must have sections.
QString MediaInfoAnalyser::modeArgument() const
{
    switch (m_mode) {
    case VideoMode:
    case AudioMode:
    case ChapterMode:
    // The subtitle records are read from the same report (see
    // MediaInfoText::textStreamRecords), so one run serves every stage.
    case SubtitleMode: return QStringLiteral("--Full");
    case InterlacingMode:
        return QStringLiteral("--Inform=Video;%ScanType/String%%%ScanOrder/String%%%PixelAspectRatio%%%Standard%");
    case PlaylistSourceMode: return QStringLiteral("--Inform=Video;%Source%");
    default: return QString();
    }
}

// Gives a null text when the tool is not found, the playlists can't be copied or the command can't
// be joined; start() then ends the run through failEmptyCall.
QString MediaInfoAnalyser::buildMediaInfoCall(const QString &input)
{
    QStringList inputs;
    QStringList originals;
    const QString tool = relativeToAbsolutePath(toolPath(QStringLiteral("MediaInfo")));
    if (tool.isEmpty()) {
        sendMessage(ERROR, tr("Couldn't find an absolute path for mediainfo!"));
        return QString();
    }
    if (!QFileInfo(tool).isFile()) {
        sendMessage(ERROR, MessageText(tr("MediaInfoAnalyser: mediainfo does not exist at %1!")).arg(tool));
        return QString();
    }
    if (m_mode == PlaylistSelectionMode) {
        // The original paths serve only the cache key; the command itself gets the copies.
        for (const QString &part : CommandText::splitOutsideQuotes(input, CommandText::fieldSeparator()))
            originals << AnalyserTools::toolInputPath(part);
        inputs = copyPlaylistsToTemp(input);
        if (inputs.isEmpty())
            return QString();
    } else {
        inputs << AnalyserTools::toolInputPath(QDir::toNativeSeparators(input.trimmed()));
    }

    for (QString &each : inputs)
        each = AnalyserTools::fileProtocolArgument(each);
    QStringList command{tool, QStringLiteral("--Language=en")};
    const QString argument = modeArgument();
    if (!argument.isEmpty())
        command << argument;
    QString error;
    const QString call = CommandText::join(command + inputs, &error);
    if (call.isNull()) {
        sendMessage(ERROR, MessageText(tr("MediaInfo can't be called for %1: %2")).arg(input, error));
        return QString();
    }
    // The copies live in a folder of this run only; the cache remembers the
    // run under the playlists themselves.
    if (m_mode == PlaylistSelectionMode)
        m_playlistCacheKey = CommandText::join(command + originals);
    sendMessage(ANALYSIS, QStringLiteral("MediaInfo call: ") + call + QStringLiteral(", mode: ")
                              + QString::number(m_mode));
    if (m_mode == PlaylistSelectionMode)
        sendMessage(LOG, QStringLiteral("  ") + tr("analyzing"), getFileName(input));
    return call;
}

QString MediaInfoAnalyser::createCall(QString input)
{
    // Set before the call is built, so it is also set when building fails; finishAnalysis clears
    // it on that way too.
    m_running = 1;
    const QString call = buildMediaInfoCall(input);
    switch (m_mode) {
    case VideoMode: sendMessage(ANALYSIS, QStringLiteral("Analyzing video with id: ") + m_videoId); break;
    case AudioMode: sendMessage(ANALYSIS, QStringLiteral("Grabbing audio delay for id: ") + m_audioId); break;
    case PlaylistSelectionMode:
        sendMessage(ANALYSIS, QStringLiteral("Analyzing the following files:\r\n") + input);
        break;
    case VideoIdMode:
        sendMessage(ANALYSIS, QStringLiteral("Looking for videoID,.. (") + input + QLatin1Char(')'));
        break;
    default: break;
    }
    return call;
}

void MediaInfoAnalyser::start(QString input)
{
    // A start during a run is dropped without a message and leaves that run's input and results
    // alone.
    if (m_running)
        return;
    // A new start is a new run, also after a stop or a cache hit: nothing of
    // an earlier run's results may pass for this one's.
    m_stopped = false;
    m_values.clear();
    clearFailure();
    m_notEnoughData = false;
    m_input = splitInputs(input);
    // Where pictures must be counted, the counter runs first. Its end also comes to
    // processFinished, which tells it apart by m_frameCounterRunning.
    if (needsFrameCounter(input)) {
        startFrameCounter();
        return;
    }
    m_outData.clear();
    m_errData.clear();
    const QString call = createCall(input);
    if (call.isEmpty()) {
        failEmptyCall();
        return;
    }
    sendMessage(ANALYSIS, QStringLiteral("    calling"), call);
    // A playlist call names copies in a folder of this run, so the call itself would not be found
    // again by a later run.
    const QString cacheKey = m_mode == PlaylistSelectionMode ? m_playlistCacheKey : call;
    // The cache is looked at before checkCache so that the copies go only when there is stored
    // output; otherwise the tool still has to read them.
    if (cache() && !cache()->value(cacheKey).isEmpty()) {
        // A hit reads the stored output; the copies are not needed.
        if (!removeCopiedPlaylists())
            logPlaylistRemovalFailure();
        if (checkCache(cacheKey))
            return;
    }
    m_call = cacheKey;
    if (!m_process)
        createProcess();
    if (takePrefetched(call))
        return;
    // A process that can't be launched must still end the run, or m_running would stay set and
    // later starts would be dropped.
    if (!launch(call)) {
        m_notEnoughData = true;
        finishAnalysis();
    }
}

// The order of the checks matters: a stopped run must not touch the results, the frame counter's
// end has its own handler, and a failed run is settled before its output is looked at.
void MediaInfoAnalyser::processFinished(const ToolProcess::Outcome &outcome)
{
    if (m_stopped)
        return;
    if (m_frameCounterRunning) {
        frameCounterFinished(outcome);
        return;
    }
    releaseProcess();
    sendMessage(ANALYSIS, QStringLiteral("Analyse finished, mode: ") + QString::number(m_mode));
    if (!removeCopiedPlaylists())
        logPlaylistRemovalFailure();

    if (runFailed()) {
        // Crashed, killed after its time-out, not started or refused: its
        // output is neither analysed nor cached.
        sendMessage(ANALYSIS, QStringLiteral("MediaInfo - error code: ") + QString::number(outcome.exitCode));
        if (!outcome.exited())
            sendMessage(ANALYSIS, QStringLiteral("MediaInfo - crashed"));
        reportFailedRun(outcome);
        m_notEnoughData = true;
        finishAnalysis();
        return;
    }
    // MediaInfo answers a file it cannot read with a bare line end.
    if (!m_outData.trimmed().isEmpty() || !m_errData.trimmed().isEmpty()) {
        // Only a report can lack the video id; other text fails in its analysis.
        if (m_mode == VideoMode && MediaInfoText::hasReportSection(m_outData)
            && !m_outData.contains(QStringLiteral(" : ") + m_videoId)) {
            sendMessage(LOG, MessageText(tr("Found no data for video with id %1 -> removing video")).arg(m_videoId));
            // This way out skips finishAnalysis and the cache, so m_running is cleared here,
            // before the signal, and a receiver can start the next run at once. The process and
            // the playlist copies were already released above.
            m_running = 0;
            emit remove(QStringLiteral("video"), m_videoId);
            return;
        }
        addToCache();
        // runFailed() was false further up, so a failure seen here arose during addToCache.
        if (runFailed())
            m_notEnoughData = true; // the output was no answer at all
        m_outData.clear();
        m_errData.clear();
    } else {
        sendMessage(ANALYSIS, QStringLiteral("m_errData&m_outData are empty,..."));
        m_notEnoughData = true;
    }
    finishAnalysis();
}

// The common end of successful and failed runs. m_running is cleared before finishRun, so that a
// start made from there is not dropped. processFinished has often removed the copies already, so
// removing them must bear a second call.
void MediaInfoAnalyser::finishAnalysis()
{
    m_running = 0;
    releaseProcess();
    if (!removeCopiedPlaylists())
        logPlaylistRemovalFailure();
    finishRun();
}

// No process was launched, so no processFinished will follow; the run has to be ended from here.
void MediaInfoAnalyser::failEmptyCall()
{
    reportEmptyCall();
    m_notEnoughData = true;
    finishAnalysis();
}

void MediaInfoAnalyser::logPlaylistRemovalFailure()
{
    sendMessage(ANALYSIS, QStringLiteral("Something went wrong on mpls temp deletion,..."));
}

void MediaInfoAnalyser::analyseData()
{
    sendMessage(TOOLS, QStringLiteral("analyzing (mode: ") + QString::number(m_mode) + QStringLiteral("):\r\n")
                           + m_outData);
    // Subtitles branch off before the section check below, so that check does not cover what
    // readSubtitleReport gets.
    if (m_mode == SubtitleMode) {
        readSubtitleReport();
        return;
    }
    // The modes with an --Inform template get bare fields without sections, so they are exempt
    // from this check.
    if (modeArgument().isEmpty() || modeArgument() == QLatin1String("--Full")) {
        // These modes read MediaInfo's own report, which comes in sections.
        if (!MediaInfoText::hasReportSection(m_outData)) {
            failUnrecognisedOutput(QStringLiteral("mediainfo"));
            return;
        }
    }
    if (m_mode == VideoIdMode) {
        lookForVideoIds();
        return;
    }
    if (m_mode == PlaylistSelectionMode) {
        collectBlurayInfos();
        return;
    }
    // Subtitle, video id and playlist selection modes have returned by now; the others get the
    // common values before their own reader runs.
    readCommonInfos(m_outData);
    switch (m_mode) {
    case VideoMode:
    case ChapterMode: readVideoMode(); break;
    case AudioMode:
        sendMessage(ANALYSIS, QStringLiteral("Grabbing additional audio infos,..."));
        readAudio();
        break;
    case InterlacingMode:
        sendMessage(ANALYSIS, QStringLiteral("Grabbing interlacing and aspect Ratio informations..."));
        readInterlacingAndAspect();
        break;
    case PlaylistSourceMode:
        sendMessage(ANALYSIS, QStringLiteral("Playlist informations..."));
        setValue(QStringLiteral("playlistItems"), m_outData.trimmed());
        break;
    default: sendMessage(ERROR, MessageText(tr("Unknown analysis mode %1")).arg(m_mode)); break;
    }
}

// Adds the output for one playlist item to the totals already held in the result values. Empty
// output adds nothing and, unlike in processFinished, does not set m_notEnoughData.
void MediaInfoAnalyser::playlistFinished(const ToolProcess::Outcome &outcome)
{
    if (m_stopped)
        return;
    releaseProcess();
    sendMessage(ANALYSIS, QStringLiteral("playlist finished, mode: ") + QString::number(m_mode));
    if (runFailed()) {
        reportFailedRun(outcome);
        m_notEnoughData = true;
        finishAnalysis();
        return;
    }
    const QString output = m_outData.trimmed();
    if (!output.isEmpty()) {
        sendMessage(ANALYSIS, QStringLiteral("adding:\r\n") + output);
        const QStringList fields = output.split(QLatin1Char('%'));
        // Totals are kept as text of six significant digits: 5400.25 and 3600.5 seconds give
        // 9000.75, but a sum of 12345.678 is stored as 12345.7.
        const auto sum = [](const QString &a, const QString &b) {
            return QString::number(timeStringToSeconds(a) + timeStringToSeconds(b), 'g', 6);
        };
        if (m_mode == VideoMode) {
            // Video output holds the frame count, then the length. With 1000 frames stored, a
            // first field of 500 gives 1500; a field that is no number counts as 0 frames.
            setValue(QStringLiteral("video_framecount"),
                     QString::number(addClamped(value(QStringLiteral("video_framecount")).toLongLong(),
                                                qint64(fields.value(0).toInt()))));
            setValue(QStringLiteral("video_length"), sum(value(QStringLiteral("video_length")), fields.value(1)));
        } else if (m_mode == AudioMode) {
            // Audio output has no frame count, so its length is the first field, not the second.
            setValue(QStringLiteral("audio_length"), sum(value(QStringLiteral("audio_length")), fields.value(0)));
        } else {
            // Other modes keep no totals here; the error is reported and the run still ends
            // through finishAnalysis, so that it does not stay marked as running.
            sendMessage(ERROR, tr("Illegal state during playlist analysis!"));
        }
    }
    m_outData.clear();
    m_errData.clear();
    finishAnalysis();
}
