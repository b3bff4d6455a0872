/*
 * Runs tsMuxeR on one input or on a chain of playlists and turns the printed listing into named
 * values. start() fills m_input and m_pendingInputs, runTool() launches the tool, and
 * processFinished() has the collected text analysed by analyseData(), which branches on m_mode.
 * Both branches swap the text out of m_outData and set length and size before they go through the
 * tracks. runNextPlaylistOrFinish() closes a run, good or failed, by starting the next playlist or
 * going to finishAnalysis(). m_describedPlaylists carries the success of a chain from one run to
 * the next.
 */
#include "input/analysers/TsMuxeRAnalyser.h"

#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/Sizes.h"
#include "core/helpers/TimeTexts.h"
#include "core/helpers/CheckedNumbers.h"
#include "core/messaging/Messaging.h"
#include "input/analysers/AnalyserTools.h"
#include "input/analysers/PlaylistSelection.h"
#include "input/analysers/ToolOutputText.h"

#include <QSet>

using ToolOutputText::afterColon;
using ToolOutputText::cutAt;
using ToolOutputText::dropThrough;

namespace {

// The stream markers hold the exact run of blanks that stands after "Stream ID:"; with a different
// number of blanks the searches and counts would find nothing.
const QString audioStreamMarker = QStringLiteral("Stream ID:   A_");
const QString videoStreamMarker = QStringLiteral("Stream ID:   V_");
const QString subtitleStreamMarker = QStringLiteral("Stream ID:   S_");
// The trailing blank is part of the match: a trimmed "Marks:" line without times does not start
// with this and so adds no empty chapter.
const QString marksStart = QStringLiteral("Marks: ");
const QString trackIdStart = QStringLiteral("Track ID:");

} // namespace

TsMuxeRAnalyser::TsMuxeRAnalyser(QObject *parent)
    : Analyser(parent)
{
    setTimeout(headerReadTimeoutMs);
    m_earlyStopMarker.clear();
    setObjectName(QStringLiteral("tsMuxeRAnalyzer"));
}

TsMuxeRAnalyser::~TsMuxeRAnalyser() = default;

// A call while m_running is set is ignored, so a second input cannot disturb the one being read.
// In mode 10 the first path becomes m_input and the rest wait in m_pendingInputs; in the other
// modes the input is taken whole.
void TsMuxeRAnalyser::start(QString input)
{
    if (m_running)
        return;
    clearFailure();
    m_describedPlaylists = 0;
    if (m_mode == 10) {
        // Quoted paths may hold the separator themselves.
        m_pendingInputs = CommandText::splitOutsideQuotes(input, CommandText::fieldSeparator());
        m_input = m_pendingInputs.takeFirst();
    } else {
        m_pendingInputs.clear();
        m_input = input;
    }
    runTool();
}

// Marks the analyser as running even when the call comes back empty, so runTool() still has to
// reach finishAnalysis(), which sets m_running back to 0.
QString TsMuxeRAnalyser::createCall(QString input)
{
    m_running = 1;
    const QString call = AnalyserTools::toolCommand(toolPath(QStringLiteral("tsMuxeR")),
                                                    tr("Couldn't find an absolute path for tsMuxer!"),
                                                    tr("TsMuxeRAnalyser: tsMuxeR does not exist at %1!"),
                                                    {AnalyserTools::toolInputPath(input)});
    if (!call.isEmpty())
        sendMessage(INFO, MessageText(tr("tsMuxer call: %1")).arg(call));
    return call;
}

// A call that cannot be built or launched goes straight to runNextPlaylistOrFinish() without
// waiting for processFinished(). That may lead back into runTool(), but each round takes one path
// out of m_pendingInputs, which ends the recursion.
void TsMuxeRAnalyser::runTool()
{
    const QString call = createCall(m_input);
    if (call.isEmpty()) {
        reportEmptyCall();
        runNextPlaylistOrFinish();
        return;
    }
    sendMessage(ANALYSIS, objectName() + QStringLiteral(" calling"), call);
    // The outputs are not cached (the call is not kept as the cache key):
    // every start runs tsMuxeR, and a cached playlist could not continue the
    // chain of playlists anyway.
    if (m_mode == 10)
        sendMessage(LOG, QStringLiteral("  ") + tr("analyzing"), getFileName(m_input));
    if (!m_process)
        createProcess();
    if (!launch(call))
        runNextPlaylistOrFinish();
}

void TsMuxeRAnalyser::processFinished(const ToolProcess::Outcome &outcome)
{
    if (m_stopped)
        return;
    // The process is let go first, because runNextPlaylistOrFinish() below may launch the next
    // run, which then creates its own.
    releaseProcess();
    sendMessage(ANALYSIS, objectName() + QStringLiteral(" process finished()"));
    if (runFailed()) {
        // A crash, a time-out, a refused start or an error exit: the output
        // is not analysed; a playlist chain goes on with the next playlist.
        QString text = tr("tsMuxeRAnalyser reported and error!");
        if (m_mode != 10) {
            // Status is 0 when the tool exited and 1 otherwise, so "Error code: 3, status: 0" is
            // an exit with code 3.
            text += QStringLiteral("\r\n") + tr("Error code: %1, status: %2").arg(outcome.exitCode).arg(outcome.exited() ? 0 : 1);
            if (!m_outData.isEmpty())
                text += QStringLiteral("\r\n") + tr("outData: %1").arg(m_outData);
        }
        if (!m_errData.isEmpty())
            text += QStringLiteral("\r\n") + tr("errData: %1").arg(m_errData);
        if (m_mode != 10)
            text += QStringLiteral("\r\n");
        sendMessage(TOOLS, text);
        // In a chain this failure is provisional: finishAnalysis() clears it when at least one
        // playlist was described.
        reportFailure(failureReason());
    } else {
        // A run that printed nothing fails here with an ERROR.
        analyseCollectedData(QStringLiteral("-> analyzing collected data..."));
    }
    runNextPlaylistOrFinish();
}

void TsMuxeRAnalyser::runNextPlaylistOrFinish()
{
    if (m_mode == 10 && !m_pendingInputs.isEmpty()) {
        // m_input has to change before runTool(), because both the command and the name in the
        // selection entry are taken from it.
        m_input = m_pendingInputs.takeFirst();
        runTool();
        return;
    }
    finishAnalysis();
}

void TsMuxeRAnalyser::finishAnalysis()
{
    // A playlist chain succeeds when at least one playlist was described.
    if (m_mode == 10) {
        // With one of three playlists described, the failures of the other two are cleared; with a
        // count of 0 the run fails even if tsMuxeR itself exited normally each time.
        if (m_describedPlaylists > 0)
            clearFailure();
        else
            failRun(tr("tsMuxeR described none of the playlists."));
    }
    // start() returns early while m_running is set, so it drops to 0 before finishRun(); a start()
    // made in answer to the end of this run is then accepted.
    m_running = 0;
    stop();
    finishRun();
}

void TsMuxeRAnalyser::analyseData()
{
    // Logged before the branch, since both analyses leave m_outData empty.
    sendMessage(ANALYSIS, QStringLiteral("analysing"), m_outData);
    if (m_mode == 10)
        collectSelectionData();
    else
        analyseAudioStream();
}

// ---- audio stream analysis

void TsMuxeRAnalyser::analyseAudioStream()
{
    // Goes through the listing once: it looks for the wanted track, reads that track's type, info
    // and language lines, and gathers chapter marks from there to the end. The swap takes the text
    // over without copying it.
    QString text;
    text.swap(m_outData);
    if (!text.contains(trackIdStart)) {
        // tsMuxeR lists every stream with its track id; without one the
        // output describes nothing.
        failUnrecognisedOutput(QStringLiteral("tsMuxeR"));
        return;
    }
    // Done before the track search, so "Length" and "Size" are set even when the wanted track does
    // not turn up.
    setLengthAndSize(text);
    const QStringList lines = text.split(QLatin1Char('\n'));
    setValue(QStringLiteral("audioID"), m_audioId);

    bool found = false;
    bool languageDone = false;
    QStringList marks;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty())
            continue;
        if (!found) {
            found = searchForAudioID(lines, line, i);
            continue;
        }
        // The language line closes the chosen track: after it, type and info lines of later tracks
        // can no longer overwrite the values. Type and info therefore count only when they are
        // printed before the language.
        if (!languageDone) {
            if (line.startsWith(QLatin1String("Stream lang:"))) {
                setAudioLanguage(line);
                languageDone = true;
                continue;
            }
            if (line.startsWith(QLatin1String("Stream type"))) {
                // i is passed by reference and may move past lines that setAudioFormat() has read
                // itself.
                setAudioFormat(lines, line, i);
                continue;
            }
            if (line.startsWith(QLatin1String("Stream info"))) {
                setAudioBitrate(line);
                setAudioSampleRate(line);
                setAudioChannels(line);
                continue;
            }
        }
        // "Marks: 00:00:00.000 00:05:00.000" adds two entries; a further marks line extends the
        // same list.
        if (line.startsWith(marksStart))
            marks << afterColon(line).split(QLatin1Char(' '));
    }

    if (marks.isEmpty())
        return;
    setValue(QStringLiteral("Chapter count"), QString::number(marks.size()));
    setValue(QStringLiteral("Chapter selection"), QStringLiteral("0-") + value(QStringLiteral("Chapter count")));
    QStringList chapters;
    for (int k = 0; k < marks.size(); ++k)
        chapters << marks.at(k) + CommandText::fieldSeparator() + QStringLiteral("Chapter ") + QString::number(k + 1);
    setValue(QStringLiteral("chapters"), chapters.join(CommandText::listSeparator()));
}

// Tells whether the track that starts at this line is the wanted one. The stream id is expected
// two lines below the track id, and the size check keeps a listing that ends too early from being
// read past its end. index is not moved, so the caller still sees the type line in between.
bool TsMuxeRAnalyser::searchForAudioID(const QStringList &lines, const QString &line, int index)
{
    sendMessage(TOOLS, QStringLiteral("searchForAudioID ") + m_audioId + QStringLiteral(" in line"), line);
    if (!line.startsWith(trackIdStart) || index + 2 >= lines.size() || !lines.at(index + 2).contains(audioStreamMarker))
        return false;
    const QString id = afterColon(line);
    // Ids are compared whole, so that 17 never takes track 170. Without an
    // id the first audio track is taken.
    if (!m_audioId.isEmpty() && id != m_audioId.trimmed())
        return false;
    // The ids differ here when m_audioId is empty or has blanks around it, as in "4352 " against
    // "4352"; the form in the listing is then stored.
    if (id != m_audioId) {
        sendMessage(POPUP, QObject::tr("Stream seems to be buggy,...") + QStringLiteral("\r\n")
                               + QObject::tr("Processing should work but audio in preview will probably not!"));
        setValue(QStringLiteral("audioID"), id);
    }
    sendMessage(TOOLS, QStringLiteral(" -> found"));
    return true;
}

void TsMuxeRAnalyser::setAudioLanguage(const QString &line)
{
    QString language = afterColon(line);
    // ISO 639-2 has two codes for German; both are stored as "ger".
    if (language == QLatin1String("deu"))
        language = QStringLiteral("ger");
    setValue(QStringLiteral("audio_language"), language.trimmed());
}

// Turns the printed type into the lower-case name stored as "audio_format": "AC3" becomes "ac3",
// and "AC3 core+TRUE-HD" becomes "true-hd" without its core.
void TsMuxeRAnalyser::setAudioFormat(const QStringList &lines, const QString &line, int &index)
{
    QString format = afterColon(line);
    if (format == QLatin1String("DTS-HD")) {
        format = QStringLiteral("dts-hd");
    } else if (format == QLatin1String("MPEG-Audio")) {
        // The layer stands two lines further down; those lines are no stream lines.
        index += 2;
        // value() gives an empty string past the end of the list, which ends as "mp3" like an
        // unknown layer. A line ending in "2" gives "mp2".
        const QString layer = lines.value(index).trimmed();
        if (layer.endsWith(QLatin1Char('2')))
            format = QStringLiteral("mp2");
        else if (layer.endsWith(QLatin1Char('3')))
            format = QStringLiteral("mp3");
        else if (layer.endsWith(QLatin1Char('1')))
            format = QStringLiteral("mp1");
        else
            format = QStringLiteral("mp3");
    } else if (format == QLatin1String("TRUE-HD") || format.startsWith(QLatin1String("AC3 core+TRUE-HD"))) {
        format = QStringLiteral("true-hd");
    }
    setValue(QStringLiteral("audio_format"), format.toLower());
}

// Cuts out the number between its label and "Kbps": "Bitrate: 448Kbps  Sample Rate: 48KHz" leaves
// "448". The search is case-sensitive, so "Peak bitrate:" does not pass the first test; its 14
// characters are the label and the blank after it.
void TsMuxeRAnalyser::setAudioBitrate(const QString &line)
{
    QString bitrate = line;
    if (bitrate.contains(QLatin1String("Bitrate:")))
        dropThrough(bitrate, QStringLiteral("Bitrate:"), 8);
    else
        dropThrough(bitrate, QStringLiteral("Peak bitrate:"), 14);
    cutAt(bitrate, QStringLiteral("Kbps"));
    setValue(QStringLiteral("audio_bitrate"), bitrate.trimmed());
}

// Converts the printed kHz to whole Hz: "48KHz" gives 48000. A text that is no number reads as 0
// and is stored as "0".
void TsMuxeRAnalyser::setAudioSampleRate(const QString &line)
{
    QString rate = line;
    dropThrough(rate, QStringLiteral("Sample Rate:"), 12);
    cutAt(rate, QStringLiteral("KHz"));
    const double kiloHertz = rate.trimmed().toDouble();
    setValue(QStringLiteral("audio_samplerate"), QString::number(truncateToward0<int>(kiloHertz * 1000)));
}

// Reduces the channel text to a plain count. What follows a "(" or an inner blank goes first, so
// that the exact comparisons can match; then "5.1" becomes "6", while a text such as "2" is kept.
void TsMuxeRAnalyser::setAudioChannels(const QString &line)
{
    QString channels = line;
    dropThrough(channels, QStringLiteral("Channels:"), 9);
    if (channels.contains(QLatin1Char('(')))
        cutAt(channels, QStringLiteral("("));
    channels = channels.trimmed();
    if (channels.contains(QLatin1Char(' '))) {
        cutAt(channels, QStringLiteral(" "));
        channels = channels.trimmed();
    }
    if (channels == QLatin1String("5.1"))
        channels = QStringLiteral("6");
    else if (channels == QLatin1String("4.1"))
        channels = QStringLiteral("5");
    else if (channels == QLatin1String("6.1"))
        channels = QStringLiteral("7");
    else if (channels == QLatin1String("7.1"))
        channels = QStringLiteral("8");
    setValue(QStringLiteral("audio_channels"), channels.trimmed());
}

// ---- length and size

void TsMuxeRAnalyser::setLengthAndSize(const QString &text)
{
    const double chapterLength = lengthByChapterInfo(text);
    double sizeMB = 0;
    double initialDuration = 0;
    playlistFileSize(text, sizeMB, initialDuration);
    sendMessage(ANALYSIS, QStringLiteral(" ") + QStringLiteral("initial mpls duration"), initialDuration);
    // The chapter marks take precedence; the duration of the listing serves when no mark lies
    // above zero.
    setValue(QStringLiteral("Length"), secondsToTimeStringMs(chapterLength > 0 ? chapterLength : initialDuration));
    // Six significant digits, not six decimals: 23456.789 is stored as "23456.8".
    setValue(QStringLiteral("Size"), QString::number(sizeMB, 'g', 6));
}

// Returns the largest of the last marks on the marks lines, or 0 without such a line. The text
// after the last blank is the last mark; a line with a single time has no blank, so the cut length
// is 0 and the time stays whole.
double TsMuxeRAnalyser::lengthByChapterInfo(const QString &text) const
{
    double length = 0;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (!line.startsWith(marksStart))
            continue;
        QString marks = afterColon(line);
        marks.remove(0, marks.lastIndexOf(QLatin1Char(' ')) + 1);
        length = qMax(length, timeStringToSeconds(marks));
    }
    sendMessage(ANALYSIS, QStringLiteral(" ") + QStringLiteral("length by chapter info"), secondsToTimeStringMs(length));
    return length;
}

// Each clip file the listing names counts once toward the size; the last
// "Duration: " line after the first clip gives the initial duration.
void TsMuxeRAnalyser::playlistFileSize(const QString &text, double &sizeMB, double &initialDuration) const
{
    // Zeroed first, so a listing without clip lines gives 0 MB and no duration instead of the
    // caller's old values.
    sizeMB = 0;
    initialDuration = 0;
    const int first = text.indexOf(QLatin1String("File #"));
    if (first < 0)
        return;
    QSet<QString> counted;
    qint64 bytes = 0;
    for (const QString &rawLine : text.mid(first).split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (line.startsWith(QLatin1String("File #"))) {
            const QString clip = ToolOutputText::textAfter(line, QStringLiteral("name="));
            if (!counted.contains(clip)) {
                counted.insert(clip);
                bytes += fileSize(clip);
            }
        } else if (line.startsWith(QLatin1String("Duration: "))) {
            initialDuration = timeStringToSeconds(line.mid(10));
        }
    }
    sizeMB = bytesToMB(bytes);
}

// ---- playlist mode

void TsMuxeRAnalyser::collectSelectionData()
{
    // Makes one selection entry from the listing of one playlist. A listing without tracks returns
    // before m_describedPlaylists is raised, so it does not count toward the success of the chain.
    sendMessage(ANALYSIS, QStringLiteral("collecting selection data"));
    QString text;
    text.swap(m_outData);
    if (!text.contains(trackIdStart)) {
        // Nothing of this output describes a playlist.
        sendMessage(ERROR, MessageText(tr("tsMuxeR listed no tracks for %1")).arg(m_input));
        return;
    }
    // Has to come before setSelectionData(), which is handed "Length" and "Size" read back from
    // the stored values; in the other order the entry would show those of an earlier playlist.
    setLengthAndSize(text);
    // Counted over the whole text, so the numbers include tracks that addTrack() leaves out of the
    // table, such as PGS subtitles.
    const int videoCount = text.count(videoStreamMarker);
    const int audioCount = text.count(audioStreamMarker);
    const int subtitleCount = text.count(subtitleStreamMarker);
    const int marksCount = text.count(marksStart);
    sendMessage(ANALYSIS, QStringLiteral(" ") + QStringLiteral("video count"), videoCount);
    sendMessage(ANALYSIS, QStringLiteral(" ") + QStringLiteral("audio count"), audioCount);
    sendMessage(ANALYSIS, QStringLiteral(" ") + QStringLiteral("subtitle count"), subtitleCount);
    sendMessage(ANALYSIS, QStringLiteral(" ") + QStringLiteral("chapter count"), marksCount + 1);
    sendMessage(ANALYSIS, QStringLiteral(" ") + QStringLiteral("initial mpls duration"), value(QStringLiteral("Length")));

    QString bestType;
    QString bestResolution;
    TrackTable tracks;
    collectTracks(text, bestType, bestResolution, tracks);
    setSelectionData(m_input, bestResolution, bestType, value(QStringLiteral("Length")), value(QStringLiteral("Size")),
                     tracks, marksCount + 1, subtitleCount, videoCount, audioCount);
    ++m_describedPlaylists;
}

// Gathers the lines of a track in four locals and hands them to addTrack() once the next "Track
// ID:" line shows that the track is complete. At the first id the locals are still empty and
// addTrack() does nothing.
void TsMuxeRAnalyser::collectTracks(const QString &text, QString &bestType, QString &bestResolution,
                                    TrackTable &tracks) const
{
    QString trackId;
    QString streamType;
    QString language;
    QString resolution;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(trackIdStart)) {
            const QString id = afterColon(line);
            addTrack(trackId, streamType, resolution, language, bestType, bestResolution, tracks);
            trackId = id;
            sendMessage(ANALYSIS, QStringLiteral("  ") + QStringLiteral("track id"), trackId);
            // Cleared so that a track without its own language or resolution line does not inherit
            // the values of the track before it.
            streamType.clear();
            language.clear();
            resolution.clear();
        } else if (line.startsWith(QLatin1String("Stream type: "))) {
            streamType = afterColon(line);
            sendMessage(ANALYSIS, QStringLiteral("  ") + QStringLiteral("format"), streamType);
        } else if (line.startsWith(QLatin1String("Stream lang: "))) {
            language = afterColon(line);
            sendMessage(ANALYSIS, QStringLiteral("  ") + QStringLiteral("language"), language);
        } else if (line.startsWith(QLatin1String("Stream info:")) && line.contains(QLatin1String("Resolution: "))) {
            // "Resolution: 1920:1080p  Frame rate: 24" ends up as "1920x1080p".
            resolution = line;
            dropThrough(resolution, QStringLiteral("Resolution: "), 12);
            cutAt(resolution, QStringLiteral(" "));
            resolution.replace(QLatin1Char(':'), QLatin1Char('x'));
            sendMessage(ANALYSIS, QStringLiteral("  ") + QStringLiteral("resolution"), resolution);
        }
    }
    // No further id line follows the last track, so it is added here; without this call it would
    // be lost.
    addTrack(trackId, streamType, resolution, language, bestType, bestResolution, tracks);
}

// Files one complete track: video tracks compete for bestType and bestResolution, PGS is dropped,
// and the rest goes into the table, for example as "eng/AC3", or "/AC3" without a language.
void TsMuxeRAnalyser::addTrack(const QString &trackId, const QString &streamType, const QString &resolution,
                               const QString &language, QString &bestType, QString &bestResolution,
                               TrackTable &tracks) const
{
    if (trackId.isEmpty() || streamType.isEmpty())
        return;
    if (isVideoFormat(streamType)) {
        // The widest video track wins; between equal widths the first.
        if (!bestType.isEmpty()
            && PlaylistSelection::resolutionWidth(bestResolution) >= PlaylistSelection::resolutionWidth(resolution))
            return;
        bestType = streamType.trimmed();
        bestResolution = resolution.trimmed();
        return;
    }
    if (streamType == QLatin1String("PGS"))
        return;
    tracks.insert(trackId, language + QLatin1Char('/') + streamType);
}

// Compares whole names, so a type has to be spelled exactly like this to count as video.
bool TsMuxeRAnalyser::isVideoFormat(const QString &streamType)
{
    return streamType == QLatin1String("VC-1") || streamType == QLatin1String("H.264")
           || streamType == QLatin1String("MPEG-2");
}

void TsMuxeRAnalyser::setSelectionData(const QString &input, const QString &resolution, const QString &type,
                                       const QString &length, const QString &size, const TrackTable &tracks,
                                       int chapters, int subtitles, int videoCount, int audioCount)
{
    sendMessage(ANALYSIS, QStringLiteral("setSelectionData,..."));
    QString entry = getFileName(input) + QStringLiteral(".mpls - ") + length + QStringLiteral(" - Video: ")
                    + resolution + QLatin1Char('/') + type + QStringLiteral("; Chapters: ") + QString::number(chapters)
                    + QStringLiteral("; Subtitle: ") + QString::number(subtitles) + QStringLiteral("; vCount: ")
                    + QString::number(videoCount) + QStringLiteral("; aCount: ") + QString::number(audioCount);
    // A playlist without table entries gets no "Audio:" part rather than an empty one.
    if (!tracks.ids.isEmpty())
        entry += QStringLiteral("; Audio: ") + tracks.inOrder().join(QStringLiteral(", "));
    entry += QStringLiteral("; size: ") + size + QStringLiteral("MB");

    setValue(QStringLiteral("SelectInfo"), PlaylistSelection::withEntry(value(QStringLiteral("SelectInfo")), entry));
}
