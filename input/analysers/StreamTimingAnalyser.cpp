#include "input/analysers/StreamTimingAnalyser.h"

#include "core/helpers/PathHelpers.h"
#include "core/process/ProbeListings.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/Messaging.h"
#include "input/analysers/AnalyserTools.h"
#include "input/analysers/FrameTimeSampler.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

using AnalyserTools::jsonNumber;

// Packets of this many seconds from the file's first one: enough to meet
// the first packet of every stream that starts near the others, a key frame
// of every video, and little to read.
const QString readSpan = QStringLiteral("%+") + QString::number(StreamTimings::readSeconds);
// One packet of the file's start: read between the reads of a merged run,
// its byte position, before every other, tells where each read begins.
const QString markerRead = QStringLiteral("0%+#1");
// How much further than the sampler's own each read of a merged run goes:
// with every stream read, a read ends at the first packet of any stream
// past its span from the first packet of any, and the streams of a
// Matroska file lie within this of each other.
constexpr double mergedReadBeyond = 1;


// Handler names muxers write for every track ("SoundHandler", "Core Media
// Video", "Vidrax 1.0", ...), which name no track.
bool isMuxersHandlerName(const QString &name)
{
    static const QStringList prefixes{QStringLiteral("Core Media"), QStringLiteral("ISO Media"),
                                      QStringLiteral("Vidrax ")};
    if (name.endsWith(QLatin1String("Handler"), Qt::CaseInsensitive))
        return true;
    for (const QString &prefix : prefixes) {
        if (name.startsWith(prefix))
            return true;
    }
    return false;
}

QString trackTitle(const QJsonObject &stream)
{
    const QJsonObject tags = stream.value(QStringLiteral("tags")).toObject();
    const QString title = tags.value(QStringLiteral("title")).toString().trimmed();
    if (!title.isEmpty())
        return title;
    const QString handler = tags.value(QStringLiteral("handler_name")).toString().trimmed();
    return isMuxersHandlerName(handler) ? QString() : handler;
}

// The turn of a stream's display matrix as ffmpeg's report prints it
// ("%.2f" degrees, counter-clockwise): from the matrix itself, as ffmpeg
// reads it, since ffprobe's own "rotation" is cut to whole degrees. Empty
// without a matrix or for one that turns nothing it can tell.
QString displayRotation(const QJsonObject &stream)
{
    for (const QJsonValue &value : stream.value(QStringLiteral("side_data_list")).toArray()) {
        const QJsonObject data = value.toObject();
        if (data.value(QStringLiteral("side_data_type")).toString() != QLatin1String("Display Matrix")
            && data.value(QStringLiteral("side_data_type")).toString() != QLatin1String("DisplayMatrix"))
            continue;
        // Three rows "<offset>: a b c".
        QVector<double> matrix;
        for (const QString &row : data.value(QStringLiteral("displaymatrix")).toString().split(QLatin1Char('\n'))) {
            const int colon = row.indexOf(QLatin1Char(':'));
            if (colon < 0)
                continue;
            for (const QString &cell : row.mid(colon + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                bool ok = false;
                matrix << cell.toDouble(&ok) / 65536.0;
                if (!ok)
                    return QString();
            }
        }
        if (matrix.size() != 9)
            return QString();
        const double scaleX = std::hypot(matrix[0], matrix[3]);
        const double scaleY = std::hypot(matrix[1], matrix[4]);
        if (scaleX == 0 || scaleY == 0)
            return QString();
        const double degrees = -std::atan2(matrix[1] / scaleY, matrix[0] / scaleX) * 180 / M_PI;
        return QString::asprintf("%.2f", degrees);
    }
    return QString();
}

} // namespace

StreamTimingAnalyser::StreamTimingAnalyser(QObject *parent)
    : Analyser(parent)
{
    setTimeout(packetReadTimeoutMs);
    m_earlyStopMarker.clear();
    setObjectName(QStringLiteral("StreamTimingAnalyser"));
}

QString StreamTimingAnalyser::ffprobeFor(const QString &ffmpegPath)
{
    const QString ffmpeg = relativeToAbsolutePath(unquotePath(ffmpegPath));
    QString ffprobe;
    if (!ffmpeg.trimmed().isEmpty())
        ffprobe = Platform::findExecutable(QFileInfo(ffmpeg).dir().filePath(QStringLiteral("ffprobe")));
    if (ffprobe.isEmpty())
        ffprobe = Platform::findExecutable(QStringLiteral("ffprobe"));
    return ffprobe;
}

void StreamTimingAnalyser::setSampleAlong(int ffmpegIndex, double seconds)
{
    m_sampleStream = ffmpegIndex;
    m_sampleSeconds = seconds;
}

QString StreamTimingAnalyser::createCall(QString input)
{
    m_running = 1;
    m_unsplit = false;
    const QString ffprobe = ffprobeFor(toolPath(QStringLiteral("ffmpeg")));
    if (ffprobe.isEmpty()) {
        failRun(tr("No ffprobe beside ffmpeg or on the search path: where the streams start is not measured."));
        return QString();
    }
    m_ffprobe = ffprobe;
    m_input = AnalyserTools::toolInputPath(input);
    QString intervals = readSpan;
    const QVector<double> positions =
        m_sampleStream >= 0 ? FrameTimeSampler::samplePositions(m_sampleSeconds) : QVector<double>();
    for (const QString &read : FrameTimeSampler::readIntervals(positions, mergedReadBeyond))
        intervals += QLatin1Char(',') + markerRead + QLatin1Char(',') + read;
    // "file:" keeps a name that looks like a protocol or an option a file.
    // The listing holds what the check of a job's result reads of its
    // source besides (every stream's entries and tags, a picture's size,
    // aspect, scan and colour, a sound's channels and sample rate, the
    // format, each packet's size and a hash of its payload, a few
    // milliseconds on a second of a film), so that a file this run reads
    // whole is not probed again.
    return AnalyserTools::commandText(
        {ffprobe, QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-of"), QStringLiteral("json"),
         QStringLiteral("-show_entries"),
         QStringLiteral("stream=index,codec_type,codec_name,id,avg_frame_rate,r_frame_rate,start_time,duration,"
                        "has_b_frames,width,height,sample_aspect_ratio,display_aspect_ratio,field_order,color_range,"
                        "color_space,color_transfer,color_primaries,channels,channel_layout,sample_rate:"
                        "stream_disposition=default,forced,attached_pic:stream_tags:stream_side_data_list:"
                        "program=program_id:"
                        "program_stream=index:format=format_name,start_time,duration:"
                        "packet=stream_index,pts_time,dts_time,size,flags,pos,data_hash"),
         QStringLiteral("-show_data_hash"), QStringLiteral("adler32"), QStringLiteral("-read_intervals"), intervals,
         QStringLiteral("file:") + AnalyserTools::toolInputPath(input)});
}

void StreamTimingAnalyser::analyseData()
{
    m_timings = StreamTimings();
    m_unsplit = false;
    QMap<int, StreamTimings::Stream> &known = m_timings.streams;
    QJsonParseError error;
    const QJsonObject probe = QJsonDocument::fromJson(m_outData.toUtf8(), &error).object();
    const QJsonArray streams = probe.value(QStringLiteral("streams")).toArray();
    if (error.error != QJsonParseError::NoError || streams.isEmpty()) {
        failUnrecognisedOutput(QStringLiteral("ffprobe"));
        return;
    }
    // How many packets a video's decoder takes in before it gives its
    // first picture (B-frames are shown before the picture they refer to).
    QMap<int, int> reorderDelay;
    for (const QJsonValue &value : streams) {
        const QJsonObject stream = value.toObject();
        StreamTimings::Stream entry;
        entry.type = stream.value(QStringLiteral("codec_type")).toString();
        const QJsonObject disposition = stream.value(QStringLiteral("disposition")).toObject();
        entry.isDefault = disposition.value(QStringLiteral("default")).toInt() == 1;
        entry.forced = disposition.value(QStringLiteral("forced")).toInt() == 1;
        entry.attachedPicture = disposition.value(QStringLiteral("attached_pic")).toInt() == 1;
        bool hex = false;
        const int id = stream.value(QStringLiteral("id")).toString().toInt(&hex, 16);
        if (hex && id >= 0)
            entry.containerId = id;
        entry.title = trackTitle(stream);
        entry.language = stream.value(QStringLiteral("tags")).toObject().value(QStringLiteral("language")).toString();
        entry.displayRotation = displayRotation(stream);
        entry.codec = stream.value(QStringLiteral("codec_name")).toString();
        jsonNumber(stream, "start_time", entry.listedStart);
        const int index = stream.value(QStringLiteral("index")).toInt();
        known.insert(index, entry);
        const int reorder = stream.value(QStringLiteral("has_b_frames")).toInt();
        if (entry.type == QLatin1String("video") && reorder > 0)
            reorderDelay.insert(index, reorder);
    }
    const QJsonArray programs = probe.value(QStringLiteral("programs")).toArray();
    for (const QJsonValue &value : programs) {
        const QJsonObject program = value.toObject();
        const int id = program.value(QStringLiteral("program_id")).toInt(-1);
        bool holdsStreams = false;
        for (const QJsonValue &member : program.value(QStringLiteral("streams")).toArray()) {
            const int index = member.toObject().value(QStringLiteral("index")).toInt(-1);
            if (!known.contains(index))
                continue;
            // A stream listed in two programs stays with the first.
            if (known[index].program < 0)
                known[index].program = id;
            holdsStreams = true;
        }
        m_timings.programCount += holdsStreams ? 1 : 0;
    }
    m_timings.formatName = probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("format_name")).toString();
    m_timings.errors = m_errData;
    // ffprobe prints no duration where the container names none.
    m_timings.lengthStored = probe.value(QStringLiteral("format")).toObject().contains(QStringLiteral("duration"));
    const QJsonArray packets = probe.value(QStringLiteral("packets")).toArray();
    // The first seconds' packets end where the first one-packet read of a
    // merged run goes back to the file's start: a seek lands on the video's
    // key frame, so that packet is the video's first, and the video's byte
    // position goes back there. (Those of a parsed sound come out of
    // order.)
    const bool merged = m_sampleStream >= 0 && !FrameTimeSampler::samplePositions(m_sampleSeconds).isEmpty();
    int firstMarker = packets.size();
    if (merged) {
        double before = -1;
        for (int i = 0; i < packets.size(); ++i) {
            const QJsonObject packet = packets.at(i).toObject();
            if (packet.value(QStringLiteral("stream_index")).toInt(-1) != m_sampleStream)
                continue;
            double position = -1;
            if (!jsonNumber(packet, "pos", position) || position < 0) {
                firstMarker = -1;
                break;
            }
            if (position < before) {
                firstMarker = i;
                break;
            }
            before = position;
        }
        if (firstMarker < 0 || !takeSampledReads(packets, firstMarker)) {
            m_unsplit = true;
            m_timings = StreamTimings();
            failRun(QStringLiteral("the merged read does not split"));
            sendMessage(ANALYSIS, QStringLiteral("the frame times read with the first seconds do not split by their "
                                                 "byte positions; the reads run on their own"));
            return;
        }
    }
    // A file the listing holds whole is kept for the check of a job's
    // result, which reads it then instead of probing the file again.
    double length = 0;
    if (!merged && jsonNumber(probe.value(QStringLiteral("format")).toObject(), "duration", length) && length > 0
        && length + 1 < StreamTimings::readSeconds)
        ProbeListings::keep(m_ffprobe, m_input, ProbeListings::Listing{m_outData.toUtf8(), StreamTimings::readSeconds});
    // The time of each video's first packet before its first key frame:
    // ffmpeg starts the stream there, and mencoder counts a picture a packet.
    QMap<int, double> firstBeforeKey;
    // Packets still to come before the first picture of a video whose
    // packets carry only a decoding time (avi): the decoder gives that
    // picture the decoding time of the packet it takes in then, as many
    // packets later as it holds pictures back for B-frames. mencoder,
    // ffmpeg handing frames on one for one and mkvmerge all start the new
    // picture with it, so the sound is placed against that time.
    QMap<int, int> packetsBeforePicture;
    // The span of the packets read, in the file and in time.
    double firstPosition = -1;
    double lastPosition = -1;
    double earliest = 0;
    double latest = 0;
    for (int i = 0; i < firstMarker; ++i) {
        const QJsonObject packet = packets.at(i).toObject();
        const int index = packet.value(QStringLiteral("stream_index")).toInt(-1);
        const auto found = known.find(index);
        if (found == known.end())
            continue;
        double position = 0;
        double at = 0;
        if (jsonNumber(packet, "pos", position) && position >= 0
            && (jsonNumber(packet, "pts_time", at) || jsonNumber(packet, "dts_time", at))) {
            if (firstPosition < 0) {
                firstPosition = position;
                earliest = latest = at;
            }
            lastPosition = std::max(lastPosition, position);
            earliest = std::min(earliest, at);
            latest = std::max(latest, at);
        }
        const bool video = found->type == QLatin1String("video");
        double shown = 0;
        if (video && jsonNumber(packet, "pts_time", shown))
            found->packetTimes.push_back(shown * 1000.0);
        const auto pending = packetsBeforePicture.find(index);
        double decoded = 0;
        if (pending != packetsBeforePicture.end() && jsonNumber(packet, "dts_time", decoded) && --*pending == 0) {
            found->start = decoded;
            packetsBeforePicture.erase(pending);
        }
        if (found->started)
            continue;
        double time = 0;
        // Without a presentation time (avi) the decoding time places it.
        const bool timed = jsonNumber(packet, "pts_time", time) || jsonNumber(packet, "dts_time", time);
        if (video && !packet.value(QStringLiteral("flags")).toString().startsWith(QLatin1Char('K'))) {
            if (timed && !firstBeforeKey.contains(index))
                firstBeforeKey.insert(index, time);
            continue;
        }
        if (timed) {
            found->start = time;
            found->started = true;
            if (video && firstBeforeKey.contains(index))
                found->lead = std::max(0.0, time - firstBeforeKey.value(index));
            else if (video && reorderDelay.contains(index) && !jsonNumber(packet, "pts_time", shown))
                packetsBeforePicture.insert(index, reorderDelay.value(index));
        }
    }
    // A second's worth only from a span that holds one.
    if (latest - earliest >= 1 && lastPosition > firstPosition)
        m_timings.bytesPerSecond = (lastPosition - firstPosition) / (latest - earliest);
    if (!m_timings.lengthStored)
        sendMessage(ANALYSIS, QStringLiteral("the container stores no length; bytes a second"),
                    QString::number(m_timings.bytesPerSecond, 'f', 0));
    for (auto stream = known.cbegin(); stream != known.cend(); ++stream) {
        sendMessage(ANALYSIS, QStringLiteral("stream %1 (%2, program %3) starts at").arg(stream.key()).arg(
                                  stream->type).arg(stream->program),
                    stream->started ? QString::number(stream->start, 'f', 6) : QStringLiteral("?"));
        if (stream->lead > 0)
            sendMessage(ANALYSIS, QStringLiteral(" undecodable packets before its first key frame, seconds"),
                        QString::number(stream->lead, 'f', 6));
    }
}

bool StreamTimingAnalyser::takeSampledReads(const QJsonArray &packets, int firstMarker)
{
    const QVector<double> positions = FrameTimeSampler::samplePositions(m_sampleSeconds);
    // Each read after its marker: the times of the sampled stream's packets,
    // in reading order.
    struct Read
    {
        std::vector<double> videoTimes;
        bool timed = true;
    };
    QVector<Read> reads;
    double before = -1;
    for (int i = firstMarker; i < packets.size(); ++i) {
        const QJsonObject packet = packets.at(i).toObject();
        if (packet.value(QStringLiteral("stream_index")).toInt(-1) != m_sampleStream)
            continue;
        double position = -1;
        if (!jsonNumber(packet, "pos", position) || position < 0)
            return false;
        const bool marker = i == firstMarker || position < before;
        before = position;
        if (marker) {
            reads.append(Read());
            continue;
        }
        double shown = 0;
        // A packet without a presentation time leaves the video's read
        // with a start or an end this one can't tell.
        if (!jsonNumber(packet, "pts_time", shown))
            reads.last().timed = false;
        reads.last().videoTimes.push_back(shown * 1000.0);
    }
    if (reads.size() != positions.size())
        return false;
    // Where the video's own read would have stopped: at its first packet
    // from the span's end on, counted from its first packet; the last read
    // goes to the file's end in both.
    std::vector<double> times;
    const double spanMs = FrameTimeSampler::sampleSeconds * 1000.0;
    for (int r = 0; r < reads.size(); ++r) {
        const Read &read = reads.at(r);
        if (!read.timed || read.videoTimes.empty())
            return false;
        const bool last = r + 1 == reads.size();
        const double end = read.videoTimes.front() + spanMs;
        bool stopped = last;
        for (const double ms : read.videoTimes) {
            if (!last && ms >= end - 0.0005) {
                stopped = true;
                break;
            }
            times.push_back(ms);
        }
        if (!stopped)
            return false;
    }
    m_timings.sampledRuns = FrameTimeSampler::runsOf(times);
    if (m_timings.sampledRuns.empty())
        return false;
    m_timings.sampledStream = m_sampleStream;
    m_timings.sampledSeconds = m_sampleSeconds;
    sendMessage(ANALYSIS, QStringLiteral("frame time runs read with the first seconds"),
                int(m_timings.sampledRuns.size()));
    return true;
}

int StreamTimings::videoOf(int stream) const
{
    const int program = streams.value(stream).program;
    int first = -1;
    for (auto entry = streams.cbegin(); entry != streams.cend(); ++entry) {
        if (entry->type != QLatin1String("video"))
            continue;
        if (program >= 0 && entry->program == program)
            return entry.key();
        if (first < 0)
            first = entry.key();
    }
    return first;
}

bool StreamTimings::offsetAgainstVideo(int audioStream, int &milliseconds) const
{
    const auto audio = streams.constFind(audioStream);
    const auto video = streams.constFind(videoOf(audioStream));
    if (audio == streams.cend() || video == streams.cend() || !audio->started || !video->started)
        return false;
    milliseconds = int(std::lround((audio->start - (video->start - video->lead)) * 1000));
    return true;
}

bool StreamTimings::soundOffsetAgainstVideo(int audioStream, int &milliseconds) const
{
    if (!offsetAgainstVideo(audioStream, milliseconds))
        return false;
    const Stream audio = streams.value(audioStream);
    const double skipped = audio.listedStart - audio.start;
    if (skipped > 0 && skipped < 1) {
        const Stream video = streams.value(videoOf(audioStream));
        milliseconds = int(std::lround((audio.listedStart - (video.start - video.lead)) * 1000));
    }
    return true;
}

bool StreamTimings::measuredLength(int stream, double &seconds) const
{
    const auto found = streams.constFind(stream);
    if (found == streams.cend() || !found->started || !(found->ended || end > 0))
        return false;
    const double length = (found->ended ? found->end : end) - (found->start - found->lead);
    if (!(length > 0) || !std::isfinite(length))
        return false;
    seconds = length;
    return true;
}

bool StreamTimings::pictureStartOf(int stream, qint64 &milliseconds) const
{
    const auto video = streams.constFind(videoOf(stream));
    if (video == streams.cend() || !video->started)
        return false;
    const double start = (video->start - video->lead) * 1000;
    if (!std::isfinite(start) || std::abs(start) > 1e12)
        return false;
    milliseconds = std::llround(start);
    return true;
}

int StreamTimings::leadMilliseconds(int stream) const
{
    const auto found = streams.constFind(stream);
    if (found == streams.cend() || !found->started)
        return 0;
    return int(std::lround(found->lead * 1000));
}
