#include "input/analysers/FfmpegAnalyser.h"

#include "core/CommandText.h"
#include "core/helpers/CheckedNumbers.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextHelpers.h"
#include "core/helpers/TimeTexts.h"
#include "core/messaging/MessageText.h"
#include "core/messaging/Messaging.h"
#include "core/tables/Vocabularies.h"
#include "input/analysers/FfmpegAnalyserCall.h"
#include "input/analysers/FrameRateText.h"
#include "input/analysers/PlaylistSelection.h"
#include "input/analysers/StreamTimingAnalyser.h"
#include "input/analysers/ToolOutputText.h"

#include <QSet>

#include <cmath>

using ToolOutputText::cutAt;
using ToolOutputText::cutAtLast;
using ToolOutputText::dropThrough;
using ToolOutputText::dropThroughLast;

namespace {

// ffmpeg's report ends like this when no output is named: the normal end of
// an analysis run. Older builds used the second text.
const QString noOutputMarker = QStringLiteral("At least one output file must be specified");
const QString oldNoOutputMarker = QStringLiteral("Must supply at least one output file");
const QString encryptedMarker = QStringLiteral("Media stream encrypted");

// A cut one character before the marker: ffmpeg puts a blank or a comma
// before the unit and bracket texts it is used on. A missing marker
// (position -1) removes the last two characters.
void cutAtMinus1(QString &text, const QString &marker)
{
    text.remove(text.indexOf(marker) - 1, text.size());
}

// Splits at separator outside parentheses, so that a colour note such as
// "yuv420p(tv, bt709, progressive)" of today's ffmpeg stays one part.
QStringList splitOutsideParentheses(const QString &text, const QString &separator)
{
    QStringList parts;
    int depth = 0;
    int start = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')') && depth > 0)
            --depth;
        else if (depth == 0 && text.midRef(i).startsWith(separator)) {
            parts << text.mid(start, i - start);
            i += separator.size() - 1;
            start = i + 1;
        }
    }
    parts << text.mid(start);
    return parts;
}

QString mplsDuration(const QString &data)
{
    if (!data.contains(QLatin1String("Duration:")))
        return QStringLiteral("0:00:00");
    QString duration = data;
    dropThrough(duration, QStringLiteral("Duration:"), 10);
    cutAt(duration, QStringLiteral(","));
    return duration;
}

void takeMplsVideoLine(const QString &line, QString &bestFormat, QString &bestResolution)
{
    sendMessage(TOOLS, QStringLiteral(" video line"), line);
    QString rest = line;
    dropThrough(rest, QStringLiteral(": Video: "), 9);
    const QStringList parts = splitOutsideParentheses(rest, QStringLiteral(", "));
    QString format = parts.value(0);
    if (format.contains(QLatin1Char('('))) {
        cutAt(format, QStringLiteral("("));
        format = format.trimmed();
    }
    QString resolution = parts.value(2);
    if (resolution.contains(QLatin1Char('['))) {
        cutAt(resolution, QStringLiteral("["));
        resolution = resolution.trimmed();
    }
    using PlaylistSelection::resolutionWidth;
    const bool wider = bestResolution.isEmpty() || resolutionWidth(bestResolution) < resolutionWidth(resolution);
    if (!format.isEmpty() && !resolution.isEmpty() && wider) {
        bestFormat = format;
        bestResolution = resolution;
        sendMessage(TOOLS, QStringLiteral("   -> video format: ") + format + QStringLiteral(", video resolution: ")
                               + resolution);
        return;
    }
    sendMessage(TOOLS, QStringLiteral("   -> ignored"));
}

void takeMplsAudioLine(const QString &line, PlaylistSelection::TrackDescriptions &audioTable, int &audioCount)
{
    sendMessage(TOOLS, QStringLiteral(" audio line"), line);
    QString id = line.mid(10);
    cutAt(id, id.contains(QLatin1Char('[')) ? QStringLiteral("[") : QStringLiteral(":"));
    sendMessage(TOOLS, QStringLiteral("   -> id"), id);

    const int audioPosition = line.indexOf(QLatin1String(": Audio: "));
    const int open = line.indexOf(QLatin1Char('('));
    QString prefix;
    if (open >= 0 && open < audioPosition) {
        const int close = line.indexOf(QLatin1Char(')'), open);
        const QString language = line.mid(open + 1, close < 0 ? -1 : close - open - 1);
        sendMessage(TOOLS, QStringLiteral("  -> language"), language);
        if (!language.isEmpty())
            prefix = language + QLatin1Char('/');
    }

    QString rest = line;
    dropThrough(rest, QStringLiteral(": Audio: "), 9);
    QString format = splitOutsideParentheses(rest, QStringLiteral(", ")).constFirst();
    if (format.contains(QLatin1Char('('))) {
        dropThrough(format, QStringLiteral("("), 1);
        format = format.trimmed();
        cutAt(format, QStringLiteral(")"));
        format = format.trimmed();
        if (format.contains(QLatin1Char('/'))) {
            cutAt(format, QStringLiteral("/"));
            format = format.trimmed();
        }
    }
    if (format.isEmpty()) {
        sendMessage(LOG, FfmpegAnalyser::tr("Got broken output from ffmpeg during MPLS selection"), rest);
        return;
    }
    sendMessage(TOOLS, QStringLiteral("   -> audio format"), format);
    ++audioCount;
    audioTable.insert(id, prefix + format);
}

// The id part of a stream line, up to the kind marker at markerPosition:
// what follows "Stream #0:" (or "Stream #0." in the older form), such as
// "1[0x1100](eng)".
QString streamIdPart(const QString &line, int markerPosition)
{
    QString idPart = line.left(markerPosition);
    if (idPart.contains(QLatin1String("Stream #0:")))
        dropThrough(idPart, QStringLiteral(":"), 1);
    else
        dropThrough(idPart, QStringLiteral("."), 1);
    return idPart;
}

// The packet id in the brackets that start at bracketPos ("[0x1100]" gives
// "0x1100").
QString packetText(const QString &idPart, int bracketPos)
{
    QString packet = idPart.mid(bracketPos + 1);
    cutAt(packet, QStringLiteral("]"));
    return packet;
}

// A packet text as the tools that number streams by packet id write it:
// decimal, 0 when it is no number.
QString packetNumber(const QString &packet)
{
    bool isNumber = false;
    const int number = packet.toInt(&isNumber, 0);
    return QString::number(isNumber ? number : 0);
}

// The report line of the video stream a caller's video id names. Callers
// count video streams as the id tables do, from 0 in ffmpeg's order; for
// transport streams the id is the packet id instead. The place among the
// video streams is matched first, so that the track ids an MP4 shows in
// brackets never take another stream's place. Empty when no stream matches.
QString videoLineOfId(const QStringList &lines, const QString &videoId)
{
    const QString id = videoId.trimmed();
    if (id.isEmpty())
        return QString();
    QString byPacketId;
    int index = -1;
    for (const QString &line : lines) {
        const int marker = line.indexOf(QLatin1String(": Video: "));
        if (marker < 0 || !line.startsWith(QLatin1String("Stream #")))
            continue;
        if (QString::number(++index) == id)
            return line;
        const QString idPart = streamIdPart(line, marker);
        const int bracket = idPart.indexOf(QLatin1String("[0x"));
        if (byPacketId.isEmpty() && bracket >= 0 && packetNumber(packetText(idPart, bracket)) == id)
            byPacketId = line;
    }
    return byPacketId;
}

} // namespace

FfmpegAnalyser::FfmpegAnalyser(QObject *parent)
    : Analyser(parent)
{
    setTimeout(headerReadTimeoutMs);
    // The "no output" texts end every report here; the report is analysed.
    m_earlyStopMarker.clear();
    setObjectName(QStringLiteral("FFMpegAnalyser"));
}

void FfmpegAnalyser::start(QString input)
{
    if (m_running)
        return;
    clearFailure();
    m_describedPlaylists = 0;
    m_encrypted = false;
    if (m_mode == 10) {
        // Quoted paths may hold the separator themselves.
        m_pendingInputs = CommandText::splitOutsideQuotes(input, CommandText::fieldSeparator());
        m_processedInputs = 0;
        m_input = m_pendingInputs.takeFirst();
    } else {
        m_pendingInputs.clear();
        m_input = input;
    }
    runTool();
}

void FfmpegAnalyser::runTool()
{
    const QString call = createCall(m_input);
    if (call.isEmpty()) {
        reportEmptyCall();
        finishAnalysis();
        return;
    }
    sendMessage(ANALYSIS, objectName() + QStringLiteral(" calling"), call);
    // The call is deliberately not kept as the cache key: every analysis runs
    // ffmpeg (a hit would also end a playlist chain after its first entry).
    if (checkCache(call))
        return;
    const QString name = getWholeFileName(m_input);
    if (!name.isEmpty())
        sendMessage(LOG, MessageText(QStringLiteral("  ") + tr("analyzing %1")).arg(name));
    if (!m_process) {
        sendMessage(ERROR, tr("Analyzer Process is NULL!"));
        failRun(tr("Analyzer Process is NULL!"));
        finishAnalysis();
        return;
    }
    if (takePrefetched(call))
        return;
    if (!launch(call))
        finishAnalysis();
}

QString FfmpegAnalyser::createCall(QString input)
{
    Q_UNUSED(input)
    m_running = 1;
    if (m_input.contains(CommandText::fieldSeparator()))
        m_input = CommandText::splitOutsideQuotes(m_input, CommandText::fieldSeparator()).constFirst();
    const QString ffmpeg = relativeToAbsolutePath(toolPath(QStringLiteral("ffmpeg")));
    return FFmpegCallGenerator::analyserCall(m_input, m_mode, ffmpeg);
}

bool FfmpegAnalyser::exitCodeAccepted(int exitCode) const
{
    if (exitCode == 0)
        return true;
    return exitCode == 1 && (m_errData.contains(noOutputMarker) || m_errData.contains(oldNoOutputMarker));
}

void FfmpegAnalyser::processFinished(const ToolProcess::Outcome &outcome)
{
    if (m_stopped)
        return;
    sendMessage(ANALYSIS, objectName() + QStringLiteral(" process finished()"));
    // A crash, a time-out or a failed start is no exit of the tool; any exit of
    // its own (also a refusing one) may carry the encryption notice.
    if (outcome.exited() && (m_errData.contains(encryptedMarker) || m_outData.contains(encryptedMarker))) {
        sendMessage(LOG, htmlBold(tr("According to ffmpeg the input is encryped! -> Vidrax can't handle it.")));
        m_encrypted = true;
        failRun(tr("According to ffmpeg the input is encryped! -> Vidrax can't handle it."));
        finishAnalysis();
        return;
    }
    if (runFailed()) {
        // A chain stopped by the program's end goes no further either.
        if (m_mode != 10 || runStopped()) {
            reportFailedRun(outcome);
            finishAnalysis();
            return;
        }
        // A failed playlist adds no entry; the chain goes on.
        sendMessage(ERROR, failureReason());
        if (!m_errData.isEmpty())
            sendMessage(TOOLS, QStringLiteral("\r\n") + MessageText(tr("errData: %1")).arg(m_errData));
    } else {
        analyseCollectedData(QStringLiteral(" -> analyzing collected data..."));
    }
    if (m_mode == 10 && !m_pendingInputs.isEmpty()) {
        ++m_processedInputs;
        m_input = m_pendingInputs.takeFirst();
        runTool();
        return;
    }
    finishAnalysis();
}

void FfmpegAnalyser::finishAnalysis()
{
    // A playlist chain succeeds when at least one playlist was described.
    if (m_mode == 10 && !m_encrypted && !runStopped()) {
        if (m_describedPlaylists > 0)
            clearFailure();
        else
            failRun(tr("ffmpeg described none of the playlists."));
    }
    m_running = 0;
    stop();
    finishRun();
}

void FfmpegAnalyser::analyseData()
{
    sendMessage(TOOLS, tr("Analyzing ffmpeg data..."));
    sendMessage(TOOLS, QStringLiteral("FFmpeg, output:\r\n") + m_errData);
    QString data;
    data.swap(m_errData);
    if (m_mode == 4) {
        data.remove(data.indexOf(QLatin1Char('\n'), data.lastIndexOf(QLatin1String(".mpls"))), data.size());
    } else {
        const int report = data.indexOf(QLatin1String("Input #"));
        if (report < 0) {
            // Nothing ffmpeg printed describes an input: not a valid result.
            failRun(tr("ffmpeg gave no report on %1.").arg(m_input));
            reportFailure(failureReason());
            return;
        }
        data.remove(0, report);
    }
    const QStringList lines = data.split(QLatin1Char('\n'), Qt::SkipEmptyParts);

    if (m_mode == 10) {
        if (runFailed())
            return;
        sendMessage(ANALYSIS, QStringLiteral(" building SelectMPLS-Infos,..."));
        buildSelectMplsInfo(data);
        return;
    }
    if (m_mode == 4) {
        sendMessage(LOG, tr("Looking for usable mpls files with ffmpeg,..."));
        grabUsableMpls(lines);
        return;
    }
    if (m_mode == 3)
        clearMapping();
    QStringList reportLines;
    for (const QString &rawLine : lines) {
        QString line = rawLine.trimmed();
        line.remove(QStringLiteral("max. "));
        reportLines << line;
    }
    // A video analysis describes the stream its id names; without an id, or
    // when no stream has it, the first video stream.
    m_selectedVideoLine = m_mode == 0 ? videoLineOfId(reportLines, m_videoId) : QString();
    if (!m_selectedVideoLine.isEmpty())
        sendMessage(ANALYSIS, QStringLiteral(" video line of id ") + m_videoId.trimmed(), m_selectedVideoLine);
    for (const QString &line : qAsConst(reportLines))
        analyseLine(line);
    if (m_mode == 1)
        return;
    if (value(QStringLiteral("video_width")).isEmpty() && value(QStringLiteral("video_height")).isEmpty()) {
        releaseProcess();
        emit redoAnalyse(m_input);
    } else {
        sendMessage(TOOLS, tr("Analyzing ffmpeg data finished..."));
    }
}

// --- report lines -----------------------------------------------------------

void FfmpegAnalyser::analyseLine(const QString &line)
{
    if (m_mode == 3) {
        grabMapping(line);
        return;
    }
    if (line.contains(QLatin1String(": Video: ")) && m_mode != 1) {
        if (!m_selectedVideoLine.isEmpty() && line != m_selectedVideoLine)
            return;
        setLength(line);
        setVideoFormat(line);
        setResolution(line);
        setAspectRatio(line);
        setFrameRateAndCount(line);
        return;
    }
    if (line.trimmed().startsWith(QLatin1String("Duration: ")) && m_mode != 1) {
        setBitrate(line);
        setLength(line);
        return;
    }
    if (line.contains(QLatin1String(": Audio: ")) && m_mode != 0) {
        setAudioFormat(line);
        if (line.contains(QLatin1String("Hz"))) {
            setSampleRate(line);
            setChannels(line);
        }
        setAudioBitrate(line);
        addAudioId(line);
    }
}

void FfmpegAnalyser::setLength(const QString &line)
{
    if (!value(QStringLiteral("video_length")).isEmpty())
        return;
    QString length = line;
    if (line.contains(QLatin1String("Duration:")) && m_duration == 0) {
        dropThrough(length, QStringLiteral("Duration:"), 9);
        length = length.trimmed();
        cutAt(length, QStringLiteral(","));
        m_duration = timeStringToSeconds(length);
        setValue(QStringLiteral("video_length"), QString::number(m_duration, 'g', 6));
        return;
    }
    length.remove(0, 11);
    cutAt(length, QStringLiteral(","));
    if (length != QLatin1String("/A") && startsWithDigit(length)) {
        setValue(QStringLiteral("video_length"), length);
        m_duration = timeStringToSeconds(length);
    }
}

void FfmpegAnalyser::setVideoFormat(const QString &line)
{
    if (!value(QStringLiteral("video_format")).isEmpty())
        return;
    QString format = line;
    dropThrough(format, QStringLiteral("Video: "), 7);
    cutAt(format, QStringLiteral(","));
    if (format.contains(QLatin1String("h264")) || format.contains(QLatin1String("avc")))
        format = QStringLiteral("avc");
    setValue(QStringLiteral("video_format"), format);
}

void FfmpegAnalyser::setResolution(const QString &line)
{
    if (!value(QStringLiteral("video_width")).isEmpty())
        return;
    sendMessage(INFO, QStringLiteral("setResolution"), line);
    QString width = line;
    cutAtLast(width, QStringLiteral("x"));
    dropThroughLast(width, QStringLiteral(","), 2);
    QString height = line;
    dropThroughLast(height, QStringLiteral("x"), 1);
    if (height.contains(QLatin1Char('[')))
        cutAtMinus1(height, QStringLiteral("["));
    else
        cutAt(height, QStringLiteral(","));
    if (!isPositiveInt(width) || !isPositiveInt(height)) {
        sendMessage(LOG, MessageText(tr("ffmpeg reported an unusable picture size: %1x%2")).arg(width, height));
        return;
    }
    setValue(QStringLiteral("video_width"), width);
    setValue(QStringLiteral("video_height"), height);
}

void FfmpegAnalyser::setAspectRatio(const QString &line)
{
    if (!value(QStringLiteral("video_aspectRatio")).isEmpty() || !line.contains(QLatin1String("DAR")))
        return;
    QString ratio = line;
    cutAtMinus1(ratio, QStringLiteral("DAR"));
    if (ratio.contains(QLatin1String("PAR ")))
        dropThrough(ratio, QStringLiteral("PAR "), 4);
    if (ratio.contains(QLatin1String("SAR ")))
        dropThrough(ratio, QStringLiteral("SAR "), 4);
    setValue(QStringLiteral("video_aspectRatio"), ratio);
}

void FfmpegAnalyser::setFrameRateAndCount(const QString &line)
{
    if (!value(QStringLiteral("video_framecount")).isEmpty())
        return;
    sendMessage(TOOLS, QStringLiteral("setFrameRateAndCount looking at"), line);
    QString rate;
    for (const char *unit : {" fps", " tbr"}) {
        const QString marker = QLatin1String(unit);
        if (line.contains(marker + QLatin1Char(','))) {
            rate = line;
            cutAt(rate, marker);
            dropThroughLast(rate, QStringLiteral(","), 1);
            break;
        }
    }
    rate = rate.trimmed();
    if (rate.isEmpty())
        return;
    rate = exactNtscFrameRate(rate);
    bool isNumber = false;
    const double number = rate.toDouble(&isNumber);
    if (!isNumber || !std::isfinite(number) || number <= 0) {
        // "nan", "inf", "1e309", 0 or less: no rate this program can work with.
        sendMessage(LOG, MessageText(tr("ffmpeg reported an unusable frame rate: %1")).arg(rate));
        return;
    }
    if (number > 1200) {
        sendMessage(LOG, MessageText(tr("ffmpeg reported a frame rate of %1fps!")).arg(rate));
        sendMessage(LOG, QStringLiteral(" -> ") + tr("Vidrax assumes 25fps!"));
        rate = QStringLiteral("25");
    }
    setValue(QStringLiteral("video_fps"), rate);
    if (m_duration > 0)
        setValue(QStringLiteral("video_framecount"),
                 QString::number(roundClamped<qint64>(rate.toDouble() * m_duration)));
}

void FfmpegAnalyser::setBitrate(const QString &line)
{
    if (!value(QStringLiteral("video_bitrate")).isEmpty())
        return;
    const int position = line.indexOf(QLatin1String("bitrate: "));
    if (position < 0)
        return;
    QString bitrate = line.mid(position + 9).trimmed();
    if (bitrate == QLatin1String("N/A") || !bitrate.contains(QLatin1String(" kb/s")))
        return;
    cutAt(bitrate, QStringLiteral(" kb/s"));
    setValue(QStringLiteral("video_bitrate"), bitrate);
}

void FfmpegAnalyser::setAudioFormat(const QString &line)
{
    if (!value(QStringLiteral("audio_format")).isEmpty())
        return;
    QString format = line;
    dropThroughLast(format, QStringLiteral("Audio:"), 7);
    cutAt(format, QStringLiteral(","));
    if (format.startsWith(QLatin1String("liba5")))
        format = audioFormats.at(3);
    setValue(QStringLiteral("audio_format"), format);
}

void FfmpegAnalyser::setSampleRate(const QString &line)
{
    if (!value(QStringLiteral("audio_samplerate")).isEmpty())
        return;
    QString rate = line;
    dropThrough(rate, QStringLiteral(","), 2);
    cutAtMinus1(rate, QStringLiteral("Hz"));
    setValue(QStringLiteral("audio_samplerate"), rate);
}

void FfmpegAnalyser::setChannels(const QString &line)
{
    if (!value(QStringLiteral("audio_channels")).isEmpty())
        return;
    static const QHash<QString, QString> channelCounts = {
        {QStringLiteral("stereo"), QStringLiteral("2")}, {QStringLiteral("mono"), QStringLiteral("1")},
        {QStringLiteral("2:1"), QStringLiteral("3")},    {QStringLiteral("2.1"), QStringLiteral("3")},
        {QStringLiteral("quad"), QStringLiteral("4")},   {QStringLiteral("4.0"), QStringLiteral("4")},
        {QStringLiteral("5:1"), QStringLiteral("6")},    {QStringLiteral("5.1"), QStringLiteral("6")},
        {QStringLiteral("7:1"), QStringLiteral("8")},    {QStringLiteral("7.1"), QStringLiteral("8")}};
    QString channels = line;
    dropThrough(channels, QStringLiteral("Hz"), 4);
    if (channels.contains(QLatin1String("kb/s")))
        cutAt(channels, QStringLiteral(","));
    if (channels.contains(QLatin1Char(',')))
        cutAt(channels, QStringLiteral(","));
    setValue(QStringLiteral("audio_channels"), channelCounts.value(channels, channels));
}

void FfmpegAnalyser::setAudioBitrate(const QString &line)
{
    if (!value(QStringLiteral("audio_bitrate")).isEmpty() || !line.contains(QLatin1String("kb/s")))
        return;
    QString bitrate = line;
    dropThroughLast(bitrate, QStringLiteral(","), 2);
    cutAtMinus1(bitrate, QStringLiteral("kb/s"));
    setValue(QStringLiteral("audio_bitrate"), bitrate);
}

void FfmpegAnalyser::addAudioId(const QString &line)
{
    if (!line.contains(QLatin1String(": Audio:")))
        return;
    QString id = line;
    cutAt(id, QStringLiteral(": Audio:"));
    int position = id.indexOf(QLatin1Char(':'));
    if (position < 0)
        position = id.indexOf(QLatin1String("#0.")) + 2;
    id.remove(0, position + 1);
    if (id.contains(QLatin1Char('(')))
        cutAt(id, QStringLiteral("("));
    if (id.contains(QLatin1Char('[')))
        cutAt(id, QStringLiteral("["));
    id = id.trimmed();
    if (!m_audioIds.contains(id))
        m_audioIds << id;
    setValue(QStringLiteral("audio_count"), QString::number(m_audioIds.size()));
}

// --- stream-id mapping --------------------------------------------------------

void FfmpegAnalyser::clearMapping()
{
    sendMessage(ANALYSIS, QStringLiteral("Grabbing ffmpegs a/v id mapping,..."));
    m_videoCount = 0;
    videoffmpegIDToVideoIndexIdMapping.clear();
    ffmpegIDToMplayerID.clear();
    audioffmpegIDsToAudioIndexMapping.clear();
    ffmpegIDToMediaInfoIndex.clear();
    m_videoRotations.clear();
    m_lastVideoId.clear();
    m_audioIds.clear();
}

bool FfmpegAnalyser::mapStreamsOf(const StreamTimings &timings)
{
    static const QStringList headerNamed{QStringLiteral("matroska,webm"), QStringLiteral("mov,mp4,m4a,3gp,3g2,mj2"),
                                         QStringLiteral("avi")};
    if (timings.isEmpty() || !headerNamed.contains(timings.formatName) || timings.programCount > 0
        || !timings.errors.trimmed().isEmpty())
        return false;
    clearMapping();
    m_audioStreamNumber = -1;
    m_videoStreamNumber = -1;
    m_rawVideo = false;
    // ffmpeg prints a stream as "Stream #0:<index>[0x<id>](<language>):
    // <Type>: ...", the id where the container shows ids, and its display
    // matrix on a line below it.
    for (auto stream = timings.streams.cbegin(); stream != timings.streams.cend(); ++stream) {
        const bool video = stream->type == QLatin1String("video");
        if (!video && stream->type != QLatin1String("audio"))
            continue;
        QString line = QStringLiteral("Stream #0:") + QString::number(stream.key());
        if (stream->containerId >= 0)
            line += QStringLiteral("[0x") + QString::number(stream->containerId, 16) + QLatin1Char(']');
        if (!stream->language.isEmpty())
            line += QLatin1Char('(') + stream->language + QLatin1Char(')');
        line += (video ? QStringLiteral(": Video: ") : QStringLiteral(": Audio: ")) + stream->codec;
        grabMapping(line);
        if (video && !stream->displayRotation.isEmpty())
            grabMapping(QStringLiteral("displaymatrix: rotation of ") + stream->displayRotation
                        + QStringLiteral(" degrees"));
    }
    return true;
}

void FfmpegAnalyser::grabMapping(QString line)
{
    line = line.trimmed();
    for (const char *rawFormat : {"Input #0, m4v", "Input #0, h264", "Input #0, vc1", "Input #0, mpegvideo"}) {
        if (line.startsWith(QLatin1String(rawFormat))) {
            sendMessage(ANALYSIS, QStringLiteral(" file seems to be raw video input,..."));
            m_rawVideo = true;
            return;
        }
    }
    if (grabRotation(line))
        return;
    const int audioPosition = line.indexOf(QLatin1String(": Audio:"));
    const int videoPosition = line.indexOf(QLatin1String(": Video:"));
    const bool audio = audioPosition > 8;
    const bool video = videoPosition > 8;
    if (line.startsWith(QLatin1String("Stream #")))
        m_lastVideoId.clear(); // side data lines belong to the stream above them
    if (line.startsWith(QLatin1Char('[')) || audio == video)
        return;
    sendMessage(ANALYSIS, QStringLiteral("Grab Mapping from"), line);
    countStream(audio, video, line);
    setFFMpegMapping(streamIdPart(line, audio ? audioPosition : videoPosition), audio, video);
}

void FfmpegAnalyser::countStream(bool audio, bool video, const QString &line)
{
    if (!line.startsWith(QLatin1String("Stream #")))
        return;
    if (audio) {
        ++m_audioStreamNumber;
        sendMessage(TOOLS, QStringLiteral(" current audio stream number"), m_audioStreamNumber);
    } else if (video) {
        ++m_videoCount;
        ++m_videoStreamNumber;
        sendMessage(TOOLS, QStringLiteral(" current video stream number"), m_videoStreamNumber);
    }
}

void FfmpegAnalyser::setFFMpegMapping(const QString &idPart, bool audio, bool video)
{
    sendMessage(ANALYSIS,
                QStringLiteral("setFFMpegMapping ") + (video ? QStringLiteral("video") : QStringLiteral("audio"))
                    + QStringLiteral(" for"),
                idPart);
    const int parenthesis = idPart.indexOf(QLatin1Char('('));
    const int bracket = idPart.indexOf(QLatin1String("[0x"));
    QString id;
    if (bracket < 0) {
        id = parenthesis >= 0 ? idPart.left(parenthesis) : idPart;
    } else if (bracket < parenthesis || parenthesis < 0) {
        id = idPart.left(bracket);
        if (audio)
            grabFFmpegIDToMplayerIdMapping(id, idPart, bracket);
    } else {
        id = idPart.left(parenthesis);
    }
    if (audio) {
        const QString index = QString::number(m_audioStreamNumber);
        sendMessage(TOOLS, QStringLiteral(" -> audioffmpegIDsToAudioIndexMapping: ") + id + QStringLiteral("<>") + index);
        audioffmpegIDsToAudioIndexMapping.insert(id, index);
    } else if (video) {
        const QString index = QString::number(m_videoStreamNumber);
        sendMessage(TOOLS, QStringLiteral(" -> videoffmpegIDToVideoIndexIdMapping: ") + id + QStringLiteral("<>") + index);
        videoffmpegIDToVideoIndexIdMapping.insert(id, index);
        m_lastVideoId = id;
    }
}

// ffmpeg reports a display matrix below its stream as "displaymatrix:
// rotation of -90.00 degrees": the matrix turns counter-clockwise by that
// angle, so a player turns the picture clockwise by its negation.
bool FfmpegAnalyser::grabRotation(const QString &line)
{
    static const QString marker = QStringLiteral("displaymatrix: rotation of ");
    if (!line.startsWith(marker))
        return false;
    if (m_lastVideoId.isEmpty())
        return true;
    QString angle = line.mid(marker.size());
    cutAt(angle, QStringLiteral(" "));
    bool ok = false;
    const double degrees = angle.toDouble(&ok);
    if (!ok || !std::isfinite(degrees)) {
        sendMessage(ANALYSIS, QStringLiteral(" unreadable display rotation"), line);
        return true;
    }
    // Only quarter turns can be shown; a matrix of another angle is read as
    // the nearest one.
    const int quarters = ((int(std::lround(-degrees / 90.0)) % 4) + 4) % 4;
    if (quarters != 0) {
        m_videoRotations.insert(m_lastVideoId, QString::number(quarters * 90));
        sendMessage(ANALYSIS, QStringLiteral(" -> display rotation of video ") + m_lastVideoId,
                    QString::number(quarters * 90));
    }
    return true;
}

void FfmpegAnalyser::grabFFmpegIDToMplayerIdMapping(const QString &id, const QString &idPart, int bracketPos)
{
    if (bracketPos == -1)
        return;
    sendMessage(ANALYSIS, QStringLiteral("grabFFmpegIDToMplayerIdMapping,.."));
    sendMessage(TOOLS, QStringLiteral(" info"), idPart);
    sendMessage(TOOLS, QStringLiteral(" ffmpegID"), id);
    sendMessage(TOOLS, QStringLiteral(" indexOfBrakets"), bracketPos);
    sendMessage(TOOLS, QStringLiteral(" mplayerID(1)"), idPart.mid(bracketPos + 1));
    const QString packet = packetText(idPart, bracketPos);
    sendMessage(TOOLS, QStringLiteral(" mplayerID(2)"), packet);
    const QString mplayerId = packetNumber(packet);
    sendMessage(TOOLS, QStringLiteral(" -> ffmpegIDToMplayerID_temp: ") + id + QStringLiteral("<>") + mplayerId);

    // MediaInfo counts streams that share a packet id once (a lossless track
    // with its core): such a stream takes the index of the earlier one.
    QString earlierId;
    for (auto it = ffmpegIDToMplayerID.cbegin(); it != ffmpegIDToMplayerID.cend(); ++it) {
        if (it.value() == mplayerId) {
            earlierId = it.key();
            break;
        }
    }
    const QStringList given = ffmpegIDToMediaInfoIndex.values();
    const QStringList uniques = QSet<QString>(given.cbegin(), given.cend()).values();
    sendMessage(TOOLS, QStringLiteral(" duplicate count"), int(given.size() - uniques.size()));
    QString index;
    if (earlierId.isEmpty()) {
        sendMessage(TOOLS, QStringLiteral(" uniques"), uniques);
        index = QString::number(uniques.size());
    } else {
        index = ffmpegIDToMediaInfoIndex.value(earlierId);
    }
    sendMessage(ANALYSIS, QStringLiteral(" -> ffmpegIDTMediaInfoIndex: ") + id + QStringLiteral("<>") + index);
    ffmpegIDToMediaInfoIndex.insert(id, index);
    ffmpegIDToMplayerID.insert(id, mplayerId);
}

// --- Blu-ray playlists --------------------------------------------------------

void FfmpegAnalyser::grabUsableMpls(const QStringList &lines)
{
    QString folder = unquotePath(m_input);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    folder += QStringLiteral("BDMV/PLAYLIST/");
    QStringList playlists;
    for (const QString &line : lines) {
        if (!line.startsWith(QLatin1String("[bluray @ ")))
            continue;
        const int marker = line.indexOf(QLatin1String("] playlist"));
        if (marker < 0)
            continue;
        QString name = line.mid(marker + 11).trimmed();
        const int blank = name.indexOf(QLatin1Char(' '));
        if (blank >= 0)
            name.truncate(blank);
        playlists << folder + name;
    }
    playlists.sort(Qt::CaseSensitive);
    setValue(QStringLiteral("usableMpls"), playlists.join(CommandText::listSeparator()));
}

void FfmpegAnalyser::buildSelectMplsInfo(const QString &data)
{
    const QString duration = mplsDuration(data);
    sendMessage(TOOLS, QStringLiteral("  -> duration"), duration);
    QString bestFormat;
    QString bestResolution;
    PlaylistSelection::TrackDescriptions audioTable;
    int videoCount = 0;
    int audioCount = 0;
    int subtitleCount = 0;
    const QStringList lines = data.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (!line.startsWith(QLatin1String("Stream #0:")))
            continue;
        if (line.contains(QLatin1String(": Video: "))) {
            takeMplsVideoLine(line, bestFormat, bestResolution);
            ++videoCount;
        } else if (line.contains(QLatin1String(": Audio: "))) {
            takeMplsAudioLine(line, audioTable, audioCount);
        } else if (line.contains(QLatin1String(": Subtitle: "))) {
            ++subtitleCount;
        }
    }
    sendMessage(TOOLS, QStringLiteral(" audio infos"), audioTable.descriptions);
    setSelectionData(m_input, bestResolution, bestFormat, duration, audioTable.inOrder(), subtitleCount, videoCount,
                     audioCount);
}

void FfmpegAnalyser::setSelectionData(const QString &input, const QString &bestResolution,
                                      const QString &bestFormat, const QString &duration,
                                      const QStringList &audioDescriptions, int subtitleCount, int videoCount,
                                      int audioCount)
{
    sendMessage(TOOLS, QStringLiteral(" setSelectionData,..."));
    QString entry = getFileName(input) + QStringLiteral(".mpls - ") + duration + QStringLiteral(" - ");
    if (!bestResolution.isEmpty() && !bestFormat.isEmpty())
        entry += QStringLiteral("Video: ") + bestResolution + QLatin1Char('/') + bestFormat + QStringLiteral("; ");
    entry += QStringLiteral("vCount: ") + QString::number(videoCount) + QStringLiteral("; aCount: ")
             + QString::number(audioCount) + QStringLiteral("; sCount: ") + QString::number(subtitleCount);
    if (!audioDescriptions.isEmpty())
        entry += QStringLiteral("; Audio: ") + audioDescriptions.join(QStringLiteral(", "));
    sendMessage(ANALYSIS, QStringLiteral(" adding"), entry);
    m_values.insert(QStringLiteral("SelectInfo"),
                    PlaylistSelection::withEntry(value(QStringLiteral("SelectInfo")), entry));
    ++m_describedPlaylists;

    // The playlist being analysed counts neither as processed nor as pending;
    // the last one (also the only one) clears the progress display.
    const int total = m_processedInputs + m_pendingInputs.size();
    const double percent = total == 0 ? 100.0 : m_processedInputs * 100.0 / total;
    if (percent == 100.0) {
        sendProgress(0, QString());
        return;
    }
    const double rounded = roundToDecimals(percent, 2);
    sendProgress(rounded, MessageText(tr("Analysed %1% of the playlist files,..")).arg(QString::number(rounded, 'g', 6)));
}
