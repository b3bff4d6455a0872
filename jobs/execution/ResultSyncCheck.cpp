#include "jobs/execution/ResultSyncCheck.h"

#include "core/messaging/Messaging.h"
#include "core/process/ProbeListings.h"
#include "core/process/ToolProcess.h"
#include "jobs/execution/ResultCheckFolder.h"

#include <QFile>
#include <QFutureWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QtConcurrent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int soundRate = 8000;
constexpr int samplesPerBlock = 16; // 2 ms
constexpr double blockSeconds = double(samplesPerBlock) / soundRate;
constexpr int levelSpan = 10; // a level change over 20 ms
constexpr double preroll = 0.3;
// Pictures are sought within a smaller shift than the sound: decoding them
// is what the check costs.
constexpr double pictureSearchSeconds = 0.3;
constexpr double pictureWindowSeconds = 1.0;
// The end window is placed within the last seconds, and key pictures are
// looked for that far before it.
constexpr double endRangeSeconds = 8;
constexpr double keySearchSeconds = 12;
constexpr int pictureRate = 100;
constexpr int pictureSide = 8;
constexpr int pixels = pictureSide * pictureSide;
// Pictures of a window that begins this near the file's start are decoded
// from there.
constexpr double nearStartSeconds = 3;
// How far before a key picture a seek in a file sought forward asks for:
// beyond the reordering shift ffmpeg takes off (3/23 s) and the gap between
// a key picture's decoding and display times.
constexpr double forwardSeekMargin = 0.17;
// A result whose streams all start within this has its first window at 0.
constexpr double lateStartSeconds = 0.5;
// How far into a file whose pictures can't be sought they are decoded.
constexpr double unseekableReach = 30;
// A source with more sound streams than this is matched on its first ones.
constexpr int maxSourceStreams = 8;

double number(const QJsonValue &value)
{
    bool ok = false;
    const double read = value.toString().toDouble(&ok);
    return ok ? read : (value.isDouble() ? value.toDouble() : -1);
}

double rate(const QString &fraction)
{
    const QStringList parts = fraction.split(QLatin1Char('/'));
    const double top = parts.value(0).toDouble();
    const double bottom = parts.size() > 1 ? parts.value(1).toDouble() : 1;
    return bottom > 0 ? top / bottom : 0;
}

// "16:9" as a ratio; 0 for anything else ("0:1": not told).
double probedAspect(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    bool top = false;
    bool bottom = false;
    const double width = parts.value(0).toDouble(&top);
    const double height = parts.value(1).toDouble(&bottom);
    return parts.size() == 2 && top && bottom && width > 0 && height > 0 ? width / height : 0;
}

// A picture's size, aspect, rates, scan and colour as ffprobe lists them;
// what it says it does not know stays empty.
void readPicture(const QJsonObject &stream, ResultSyncCheck::Streams &streams)
{
    const int width = stream.value(QStringLiteral("width")).toInt();
    const int height = stream.value(QStringLiteral("height")).toInt();
    if (width > 0 && height > 0 && width <= 65536 && height <= 65536) {
        streams.videoWidth = width;
        streams.videoHeight = height;
        // Matroska's display size comes as the stream's sample aspect.
        double aspect = probedAspect(stream.value(QStringLiteral("display_aspect_ratio")).toString());
        if (!(aspect > 0)) {
            const double sample = probedAspect(stream.value(QStringLiteral("sample_aspect_ratio")).toString());
            aspect = double(width) / height * (sample > 0 ? sample : 1);
        }
        streams.videoAspect = aspect;
    }
    streams.videoRate = rate(stream.value(QStringLiteral("avg_frame_rate")).toString());
    streams.videoBaseRate = rate(stream.value(QStringLiteral("r_frame_rate")).toString());
    static const QStringList scans{"progressive", "tt", "bb", "tb", "bt"};
    const QString scan = stream.value(QStringLiteral("field_order")).toString();
    streams.videoScan = scans.contains(scan) ? scan : QString();
    for (const char *key : {"color_range", "color_space", "color_transfer", "color_primaries"}) {
        const QString value = stream.value(QLatin1String(key)).toString();
        streams.videoColour << (value == QLatin1String("unknown") || value == QLatin1String("unspecified")
                                        || value == QLatin1String("reserved")
                                    ? QString()
                                    : value);
    }
}

// "01:02:03.5" as Matroska writers put it in a DURATION tag.
double tagDuration(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 3)
        return -1;
    return parts.at(0).toDouble() * 3600 + parts.at(1).toDouble() * 60 + parts.at(2).toDouble();
}

QString seconds(double value)
{
    return QString::number(qMax(0.0, value), 'f', 3);
}

} // namespace

ResultSyncCheck::ResultSyncCheck(const Request &request, QObject *parent)
    : QObject(parent)
    , m_request(request)
{
    qRegisterMetaType<ResultSyncCheck::Report>();
}

ResultSyncCheck::~ResultSyncCheck()
{
    // Tools still running go to the process reaper with their objects.
    for (ToolProcess *tool : qAsConst(m_tools))
        QObject::disconnect(tool, nullptr, this, nullptr);
}

ToolProcess *ResultSyncCheck::newTool()
{
    auto *tool = new ToolProcess(this);
    tool->setPriority(m_request.priority);
    // The decoded streams go into the check's own folder; nothing else is
    // written.
    tool->setWriteConfinement(m_outputs ? QStringList{m_outputs->path()} : QStringList(), {});
    // Headers and a few seconds of decoding; a tool that hangs ends the check.
    tool->setSilenceTimeout(120000);
    m_tools << tool;
    ++m_running;
    return tool;
}

QVector<ResultSyncCheck::KeyRange> ResultSyncCheck::probedRanges(int file, double length) const
{
    QVector<KeyRange> ranges;
    // The key pictures near the end, a little wider, for a result not quite
    // as long as expected.
    KeyRange keys = keyRange(file, length, 0);
    if (keys.to > keys.from)
        ranges << KeyRange{qMax(0.0, keys.from - 1), keys.to + 1};
    if (file == 0 && (m_request.sourceStartFrames > 0 || m_request.sourceStartChapter > 0))
        return ranges;
    if (length > 0.5) {
        // Each window of the result, wherever it is placed, and the search
        // around it in the source; a result shorter or longer than expected
        // by a few seconds still lies within.
        const double shift = file == 0 ? m_request.sourceStart : 0;
        const double margin = (file == 0 ? wideSearchSeconds : 0) + 1;
        const auto add = [&ranges, shift, margin](double from, double to) {
            ranges << KeyRange{qMax(0.0, shift + from - margin), shift + to + margin};
        };
        const double window = qMin(windowSeconds, length);
        const double latestEnd = length - window - 0.25;
        if (length <= wholeFileSeconds || latestEnd < window / 2) {
            add(0, length + 5);
        } else {
            add(0, window);
            const double earliest = qMax(window / 2, latestEnd - endRangeSeconds) - window;
            add(earliest, length + 5);
            if (length >= middleWindowFrom)
                add(earliest / 2, latestEnd / 2 + window);
        }
    }
    // One range where they overlap: ffprobe lists each range from the key
    // picture before it.
    std::sort(ranges.begin(), ranges.end(), [](const KeyRange &a, const KeyRange &b) { return a.from < b.from; });
    QVector<KeyRange> merged;
    for (const KeyRange &range : qAsConst(ranges)) {
        if (!merged.isEmpty() && range.from <= merged.last().to)
            merged.last().to = qMax(merged.last().to, range.to);
        else
            merged << range;
    }
    return merged;
}

bool ResultSyncCheck::covers(const QVector<KeyRange> &ranges, double from, double to)
{
    return std::any_of(ranges.cbegin(), ranges.cend(),
                       [from, to](const KeyRange &range) { return range.from <= from && range.to >= to; });
}

QStringList ResultSyncCheck::probeArguments(int file, QVector<KeyRange> *ranges) const
{
    // Every stream's tags, not only the length: the job's length check
    // reads the result from the same run.
    QStringList arguments{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                          QStringLiteral("stream=index,id,codec_type,codec_name,has_b_frames,avg_frame_rate,r_frame_rate,"
                                         "channels,channel_layout,sample_rate,start_time,duration,width,height,sample_aspect_ratio,"
                                         "display_aspect_ratio,field_order,color_range,color_space,color_transfer,"
                                         "color_primaries:stream_tags:stream_disposition=attached_pic,default,forced:format=format_name,"
                                         "start_time,duration:format_tags")};
    // A range that starts at a chapter is placed by the source's chapters;
    // the result's are compared with those the job writes.
    if (file == 1 || m_request.sourceStartChapter > 0)
        arguments[3] += QStringLiteral(":chapter=start_time:chapter_tags=title");
    // Where the job knows how long its result is, the packets the check
    // looks at come with the probe: the key pictures near the end, and
    // those of the windows, by which a copied stream is placed without
    // decoding it. A hash of each payload tells a copied packet; adler32
    // costs a few milliseconds on a second of a film.
    *ranges = probedRanges(file, probedLength());
    if (!ranges->isEmpty()) {
        QStringList intervals;
        for (const KeyRange &range : qAsConst(*ranges))
            intervals << seconds(range.from) + QLatin1Char('%') + seconds(range.to);
        arguments[3] += QStringLiteral(":packet=stream_index,pts_time,dts_time,size,flags,data_hash");
        arguments << QStringLiteral("-show_data_hash") << QStringLiteral("adler32") << QStringLiteral("-read_intervals")
                  << intervals.join(QLatin1Char(','));
    }
    return arguments << QStringLiteral("-of") << QStringLiteral("json=compact=1")
                     << (file == 0 ? m_request.source : m_request.result);
}

double ResultSyncCheck::probedLength() const
{
    // A job whose picture step records no length (an ffmpeg copy) still
    // makes a result as long as its source's range: where the opening
    // listed the source, the packets are listed as for that length, so that
    // copied streams are placed by them rather than decoded. A result of
    // another length is decoded where its packets were not listed, as
    // without. The first part of a split result is shorter by far.
    if (m_request.expectedLength > 0 || m_request.firstPart || m_request.source.isEmpty())
        return m_request.expectedLength;
    if (m_listedLength < 0) {
        m_listedLength = 0;
        ProbeListings::Listing listing;
        if (ProbeListings::find(m_request.ffprobe, m_request.source, &listing)) {
            const double duration = number(QJsonDocument::fromJson(listing.json)
                                               .object()
                                               .value(QStringLiteral("format"))
                                               .toObject()
                                               .value(QStringLiteral("duration")));
            if (duration > m_request.sourceStart)
                m_listedLength = duration - m_request.sourceStart;
        }
    }
    return m_listedLength;
}

QStringList ResultSyncCheck::resultProbeArguments() const
{
    QVector<KeyRange> ranges;
    return probeArguments(1, &ranges);
}

bool ResultSyncCheck::takeSourceListing()
{
    // A range placed by a chapter needs the chapters, which the opening's
    // listing leaves out.
    ProbeListings::Listing listing;
    if (m_request.sourceStartChapter > 0 || !ProbeListings::find(m_request.ffprobe, m_request.source, &listing))
        return false;
    const Probe probe = readProbe(listing.json);
    if (!probe.read || !(probe.duration > 0) || probe.packets.isEmpty())
        return false;
    // Whole: the listing reads from its first packet on, and reached beyond
    // the file's end with a second to spare for streams that end later than
    // the container says. (Where it missed a packet all the same, a copy is
    // not recognised and is decoded.)
    double first = std::numeric_limits<double>::max();
    for (const QVector<SyncEstimation::Packet> &packets : probe.packets) {
        for (const SyncEstimation::Packet &packet : packets)
            first = qMin(first, packet.time);
    }
    if (probe.duration + 1 > first + listing.seconds)
        return false;
    m_sourceProbe = probe;
    m_probedRanges[0] = {KeyRange{0, std::numeric_limits<double>::max()}};
    sendMessage(JOBS, QStringLiteral("sync check reads the source as its opening listed it"), m_request.source);
    return true;
}

void ResultSyncCheck::start()
{
    for (int file = 0; file < 2; ++file) {
        // Without a source only the result is probed: whether it has
        // picture and sound to check at all.
        if (file == 0 && m_request.source.isEmpty())
            continue;
        // A short source was listed whole when it was opened.
        if (file == 0 && takeSourceListing())
            continue;
        const QStringList arguments = probeArguments(file, &m_probedRanges[file]);
        // The caller's probe counts as running until it is handed over.
        if (file == 1 && m_request.resultProbedByCaller) {
            ++m_running;
            continue;
        }
        ToolProcess *tool = newTool();
        tool->setCommand(m_request.ffprobe, arguments);
        tool->setCollectRawOutput(true);
        tool->setDiscardStandardError(true);
        connect(tool, &ToolProcess::finished, this, [this, tool, file](const ToolProcess::Outcome &outcome) {
            probeEnded(file, outcome.succeeded(),
                       outcome.succeeded() ? tool->rawOutput(ToolProcess::Channel::StandardOutput) : QByteArray());
        });
        tool->start();
    }
}

void ResultSyncCheck::resultProbed(bool read, const QByteArray &json)
{
    if (m_request.resultProbedByCaller && !m_resultHandedOver) {
        m_resultHandedOver = true;
        probeEnded(1, read, json);
    }
}

void ResultSyncCheck::probeEnded(int file, bool succeeded, const QByteArray &json)
{
    if (m_done)
        return;
    --m_running;
    Probe &probe = file == 0 ? m_sourceProbe : m_resultProbe;
    if (succeeded)
        probe = readProbe(json);
    if (!probe.read && !m_failed) {
        m_failed = true;
        m_failure = tr("ffprobe could not read %1").arg(file == 0 ? tr("the source") : tr("the result"));
    }
    if (m_running == 0)
        probed();
}

void ResultSyncCheck::stop()
{
    m_done = true;
    for (ToolProcess *tool : qAsConst(m_tools))
        tool->stop();
}

namespace {

ResultSyncCheck::Label labelOf(const QJsonObject &stream)
{
    ResultSyncCheck::Label label;
    const QJsonObject tags = stream.value(QStringLiteral("tags")).toObject();
    const QJsonObject disposition = stream.value(QStringLiteral("disposition")).toObject();
    // ffmpeg leaves an undetermined language untagged.
    label.language = tags.value(QStringLiteral("language")).toString();
    if (label.language.isEmpty())
        label.language = QStringLiteral("und");
    // The mov family names a track by its handler.
    label.name = tags.value(QStringLiteral("title")).toString();
    if (label.name.isEmpty())
        label.name = tags.value(QStringLiteral("handler_name")).toString();
    if (disposition.contains(QStringLiteral("default")))
        label.isDefault = disposition.value(QStringLiteral("default")).toInt();
    if (disposition.contains(QStringLiteral("forced")))
        label.forced = disposition.value(QStringLiteral("forced")).toInt();
    return label;
}

} // namespace

ResultSyncCheck::Probe ResultSyncCheck::readProbe(const QByteArray &json)
{
    Probe probe;
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return probe;
    probe.read = true;
    const QJsonObject root = document.object();
    const QJsonObject format = root.value(QStringLiteral("format")).toObject();
    probe.duration = number(format.value(QStringLiteral("duration")));
    bool known = false;
    const double start = format.value(QStringLiteral("start_time")).toString().toDouble(&known);
    probe.start = known ? start : 0;
    const QStringList formats = format.value(QStringLiteral("format_name")).toString().split(QLatin1Char(','));
    probe.streams.formats = formats;
    const QJsonObject formatTags = format.value(QStringLiteral("tags")).toObject();
    for (auto tag = formatTags.constBegin(); tag != formatTags.constEnd(); ++tag)
        probe.streams.formatTags.insert(tag.key(), tag.value().toString());
    probe.seeksForward = formats.contains(QStringLiteral("mpegts")) || formats.contains(QStringLiteral("mpeg"));
    probe.picturesSeekable = !formats.contains(QStringLiteral("ogg"));
    int videoIndex = -1;
    for (const QJsonValue &value : root.value(QStringLiteral("streams")).toArray()) {
        const QJsonObject stream = value.toObject();
        const QString kind = stream.value(QStringLiteral("codec_type")).toString();
        const int numbered = stream.value(QStringLiteral("index")).toInt(-1);
        if (numbered >= 0 && numbered < 1000) {
            while (probe.streams.kindsByIndex.size() <= numbered) {
                probe.streams.kindsByIndex << QString();
                probe.streams.codecsByIndex << QString();
                probe.streams.idsByIndex << QString();
            }
            // A cover picture is no track a muxer places in time.
            probe.streams.kindsByIndex[numbered] =
                stream.value(QStringLiteral("disposition")).toObject().value(QStringLiteral("attached_pic")).toInt() == 1
                    ? QStringLiteral("attachment")
                    : kind;
            probe.streams.codecsByIndex[numbered] = stream.value(QStringLiteral("codec_name")).toString();
            probe.streams.idsByIndex[numbered] = stream.value(QStringLiteral("id")).toString();
        }
        // Attachments and cover pictures are no tracks a muxer places in time.
        if (kind == QLatin1String("attachment")
            || stream.value(QStringLiteral("disposition")).toObject().value(QStringLiteral("attached_pic")).toInt()
                   == 1) {
            const QString name = stream.value(QStringLiteral("tags")).toObject().value(QStringLiteral("filename")).toString();
            if (!name.isEmpty())
                probe.streams.attachmentNames << name;
            continue;
        }
        probe.kinds << kind;
        const QString codec = stream.value(QStringLiteral("codec_name")).toString();
        if (kind == QLatin1String("video")) {
            if (probe.streams.video++ == 0) {
                probe.streams.videoCodec = codec;
                probe.streams.videoReorder = stream.value(QStringLiteral("has_b_frames")).toInt();
                readPicture(stream, probe.streams);
            }
        } else if (kind == QLatin1String("audio")) {
            ++probe.streams.audio;
            probe.streams.audioCodecs << codec;
            probe.streams.audioChannels << stream.value(QStringLiteral("channels")).toInt(-1);
            probe.streams.audioLayouts << stream.value(QStringLiteral("channel_layout")).toString();
            probe.streams.audioRates << stream.value(QStringLiteral("sample_rate")).toString().toInt();
            probe.streams.audioLabels << labelOf(stream);
        } else if (kind == QLatin1String("subtitle")) {
            ++probe.streams.subtitle;
            probe.streams.subtitleLabels << labelOf(stream);
            probe.subtitleStreams << stream.value(QStringLiteral("index")).toInt(-1);
        }
        bool started = false;
        const double streamStart = stream.value(QStringLiteral("start_time")).toString().toDouble(&started);
        const bool placed = kind == QLatin1String("audio") || (kind == QLatin1String("video") && !probe.video);
        if (placed && started)
            probe.allStarted = qMax(probe.allStarted, streamStart - probe.start);
        double duration = number(stream.value(QStringLiteral("duration")));
        const bool tagged = duration < 0;
        if (tagged)
            duration = tagDuration(stream.value(QStringLiteral("tags")).toObject().value(QStringLiteral("DURATION")).toString());
        if (kind == QLatin1String("video") && !probe.video) {
            probe.video = true;
            probe.videoStarted = started;
            probe.videoStart = started ? streamStart : 0;
            videoIndex = stream.value(QStringLiteral("index")).toInt(-1);
            probe.videoStream = videoIndex;
            probe.videoDuration = duration;
            probe.videoDurationTagged = tagged;
            probe.frameRate = rate(stream.value(QStringLiteral("avg_frame_rate")).toString());
            if (!(probe.frameRate > 0) || probe.frameRate > 300)
                probe.frameRate = rate(stream.value(QStringLiteral("r_frame_rate")).toString());
        } else if (kind == QLatin1String("audio")) {
            probe.audioDurations << duration;
            probe.audioStreams << stream.value(QStringLiteral("index")).toInt(-1);
        }
    }
    // WebM keeps no length per stream (mkvmerge writes no DURATION tag
    // there): a picture that is the file's one stream lasts as the file.
    if (probe.video && !(probe.videoDuration > 0) && probe.kinds == QStringList{QStringLiteral("video")}
        && probe.duration > 0) {
        probe.videoDuration = probe.duration - (probe.videoStarted ? probe.videoStart - probe.start : 0);
        probe.videoDurationTagged = false;
    }
    probe.streams.read = true;
    // Asked for, ffprobe lists the chapters, none too.
    probe.streams.chaptersRead = root.contains(QStringLiteral("chapters"));
    for (const QJsonValue &value : root.value(QStringLiteral("chapters")).toArray()) {
        probe.chapterStarts << number(value.toObject().value(QStringLiteral("start_time")));
        probe.streams.chapterNames
            << value.toObject().value(QStringLiteral("tags")).toObject().value(QStringLiteral("title")).toString();
    }
    probe.streams.chapterStarts = probe.chapterStarts;
    addPackets(root.value(QStringLiteral("packets")).toArray(), probe);
    return probe;
}

void ResultSyncCheck::addPackets(const QJsonArray &packets, Probe &probe)
{
    // Ranges listed one after another repeat the packets from the key
    // picture before each: a packet is taken once.
    QSet<QPair<int, qint64>> seen;
    for (auto stream = probe.packets.cbegin(); stream != probe.packets.cend(); ++stream) {
        for (const SyncEstimation::Packet &packet : stream.value())
            seen.insert({stream.key(), qint64(std::llround((packet.time + probe.start) * 1e6))});
    }
    QSet<qint64> keys;
    for (const double key : qAsConst(probe.keyPictures))
        keys.insert(qint64(std::llround((key + probe.start) * 1e6)));
    for (const QJsonValue &value : packets) {
        const QJsonObject packet = value.toObject();
        bool ok = false;
        const double time = packet.value(QStringLiteral("pts_time")).toString().toDouble(&ok);
        const int stream = packet.value(QStringLiteral("stream_index")).toInt(-1);
        // A picture an AVI stores without its time (one a B-frame follows)
        // still has the time it is decoded at.
        bool decodedAt = false;
        const double decoded = packet.value(QStringLiteral("dts_time")).toString().toDouble(&decodedAt);
        if (decodedAt && stream == probe.videoStream && probe.videoStream >= 0
            && (probe.firstPictureDecoded < 0 || decoded < probe.firstPictureDecoded))
            probe.firstPictureDecoded = decoded;
        const QString flags = packet.value(QStringLiteral("flags")).toString();
        if (ok && stream == probe.videoStream && probe.videoStream >= 0 && !flags.contains(QLatin1Char('D')))
            probe.lastPictureShown = qMax(probe.lastPictureShown, time - probe.start);
        const qint64 at = qint64(std::llround(time * 1e6));
        if (!ok || stream < 0 || seen.contains({stream, at}))
            continue;
        seen.insert({stream, at});
        if (stream == probe.videoStream && flags.contains(QLatin1Char('K'))
            && !keys.contains(at))
            probe.keyPictures << time - probe.start;
        // "adler32:0123abcd"
        bool hashed = false;
        const quint32 hash =
            packet.value(QStringLiteral("data_hash")).toString().section(QLatin1Char(':'), 1).toUInt(&hashed, 16);
        if (hashed)
            probe.packets[stream] << SyncEstimation::Packet{time - probe.start,
                                                            packet.value(QStringLiteral("size")).toString().toInt(),
                                                            hash};
    }
}

double ResultSyncCheck::endPictureOffset(double window, double pictureWindow)
{
    // The end window's pictures are its last ones: a drift shows the more
    // the later they lie, and a short file may have its end window placed
    // early, where decoding from its only key picture costs least.
    return window - pictureWindow;
}

ResultSyncCheck::KeyRange ResultSyncCheck::keyRange(int file, double length, double start) const
{
    // As probed() and placeWindows() place the end window.
    KeyRange range;
    const double window = qMin(windowSeconds, length);
    const double latestEnd = length - window - 0.25;
    if (!(length > 0.5) || latestEnd < window / 2)
        return range;
    const double pictureSearch = qMin(pictureSearchSeconds, qMin(searchSeconds, window / 2));
    const double earliest = qMax(window / 2, latestEnd - endRangeSeconds);
    const double offset = (file == 0 ? m_request.sourceStart - pictureSearch : 0)
                          + endPictureOffset(window, qMin(pictureWindowSeconds, window));
    range.from = start + qMax(0.0, earliest + offset - keySearchSeconds);
    range.to = start + latestEnd + offset + 0.5;
    return range;
}

bool ResultSyncCheck::placeSourceStart()
{
    if (m_request.sourceStartChapter > 0) {
        const QVector<double> &chapters = m_sourceProbe.chapterStarts;
        if (m_request.sourceStartChapter > chapters.size() || !(chapters.at(m_request.sourceStartChapter - 1) >= 0)) {
            m_report.notChecked = tr("the range starts at chapter %1, which the source does not list")
                                      .arg(m_request.sourceStartChapter);
            return false;
        }
        // Chapter times are on the file's clock.
        m_request.sourceStart += qMax(0.0, chapters.at(m_request.sourceStartChapter - 1) - m_sourceProbe.start);
        m_request.sourceStartChapter = 0;
    }
    if (m_request.sourceStartFrames > 0) {
        if (!(m_sourceProbe.frameRate > 0)) {
            m_report.notChecked = tr("the range starts at picture %1 of a source whose frame rate is not known")
                                      .arg(m_request.sourceStartFrames);
            return false;
        }
        m_request.sourceStart += m_request.sourceStartFrames / m_sourceProbe.frameRate;
        m_request.sourceStartFrames = 0;
    }
    return true;
}

void ResultSyncCheck::notePictureTimes()
{
    m_report.sourceStart = m_request.sourceStart;
    // mencoder delays an AVI's picture behind its sound in the AVI's header:
    // ffmpeg decodes its first picture that much later, while ffprobe still
    // gives the stream the file's start. Where the packets listed from the
    // file's start are decoded later than the stream is said to start, the
    // picture starts there, and ends as much later. A container sought by
    // its time stamps may have its first packets skipped by the listing's
    // seek: there the stream's start stands.
    const auto pictureStart = [this](int file) {
        const Probe &probe = file == 0 ? m_sourceProbe : m_resultProbe;
        if (!probe.videoStarted)
            return -1.0;
        double start = probe.videoStart;
        if (!probe.seeksForward && probe.firstPictureDecoded > start + 0.001
            && covers(m_probedRanges[file], probe.start, probe.firstPictureDecoded))
            start = probe.firstPictureDecoded;
        return start - probe.start;
    };
    m_report.sourcePictureStart = pictureStart(0);
    m_report.resultPictureStart = pictureStart(1);
    // Matroska's DURATION tag is the stream's length as mkvmerge writes it
    // and its end time as ffmpeg does: where the picture starts later than
    // the checks' margins take, its end is either, and the one that proves
    // least is taken (the source's earlier, the result's later).
    const auto pictureEnd = [this, &pictureStart](int file, bool later) {
        const Probe &probe = file == 0 ? m_sourceProbe : m_resultProbe;
        const double start = pictureStart(file);
        if (start < 0 || !(probe.videoDuration > 0))
            return -1.0;
        if (probe.videoDurationTagged && start > 0.05 && probe.videoDuration > start) {
            m_report.pictureEndsEither = true;
            return later ? start + probe.videoDuration : probe.videoDuration;
        }
        return start + probe.videoDuration;
    };
    m_report.sourcePictureEnd = pictureEnd(0, false);
    m_report.resultPictureEnd = pictureEnd(1, true);
    // Where the last picture listed is shown, it ends a frame later.
    const auto shownEnd = [](const Probe &probe) {
        return probe.lastPictureShown < 0 ? -1.0
                                          : probe.lastPictureShown + (probe.frameRate > 0 ? 1 / probe.frameRate : 0);
    };
    // A file can claim more than it holds (a download cut short keeps its
    // header): where the packets probed reach past the claimed end, the
    // source's picture ends with the last picture packet found.
    const double sourceShown = shownEnd(m_sourceProbe);
    if (m_report.sourcePictureEnd > 0 && sourceShown >= 0 && sourceShown < m_report.sourcePictureEnd
        && covers(m_probedRanges[0], m_sourceProbe.start + sourceShown, m_sourceProbe.start + m_report.sourcePictureEnd))
        m_report.sourcePictureEnd = sourceShown;
    // And less: ffprobe gives an mp4 track's length from its decoding
    // times, which end before the last pictures show by as many pictures
    // as the decoder holds back; where pictures come only on change, that
    // is a good part of a second. A picture listed as shown after the
    // claimed end proves it wrong; one that starts before it may well end
    // there (its own duration, not the rate's).
    for (const int file : {0, 1}) {
        const Probe &probe = file == 0 ? m_sourceProbe : m_resultProbe;
        double &end = file == 0 ? m_report.sourcePictureEnd : m_report.resultPictureEnd;
        if (end > 0 && probe.lastPictureShown > end)
            end = shownEnd(probe);
    }
    m_report.resultSoundLengths = m_resultProbe.audioDurations;
    m_report.expectedLength = m_request.expectedLength;
    m_report.firstPart = m_request.firstPart;
}

void ResultSyncCheck::probed()
{
    m_report.source = m_sourceProbe.streams;
    m_report.result = m_resultProbe.streams;
    m_report.streamKinds = m_resultProbe.kinds;
    m_report.frameRate = m_resultProbe.frameRate;
    m_report.tolerance = SyncEstimation::tolerance(m_resultProbe.frameRate);
    m_report.limit = SyncEstimation::limit(m_resultProbe.frameRate);
    if (m_failed) {
        m_report.applicable = true;
        m_report.notChecked = m_failure;
        finish();
        return;
    }
    m_report.applicable = m_resultProbe.video && !m_resultProbe.audioDurations.isEmpty();
    if (!m_report.applicable) {
        // A picture without sound is held to its source's length.
        if (m_resultProbe.video && !m_request.source.isEmpty() && m_sourceProbe.video && placeSourceStart())
            notePictureTimes();
        m_report.notChecked.clear();
        finish();
        return;
    }
    if (m_request.source.isEmpty()) {
        m_report.notChecked = m_request.noSource;
        finish();
        return;
    }
    if (!placeSourceStart()) {
        finish();
        return;
    }
    notePictureTimes();
    if (!m_sourceProbe.video || m_sourceProbe.audioDurations.isEmpty()) {
        m_report.notChecked = tr("the source has no picture and sound of its own to compare with");
        finish();
        return;
    }
    // The length both the picture and every sound of the result have.
    double length = m_resultProbe.videoDuration > 0 ? m_resultProbe.videoDuration : m_resultProbe.duration;
    for (const double audio : qAsConst(m_resultProbe.audioDurations)) {
        if (audio > 0)
            length = length > 0 ? qMin(length, audio) : audio;
    }
    if (!(length > 0.5)) {
        m_report.notChecked = tr("the result is too short");
        finish();
        return;
    }
    m_window = qMin(windowSeconds, length);
    m_search = qMin(searchSeconds, m_window / 2);
    m_wideSearch = qMax(m_search, qMin(wideSearchSeconds, length));
    m_pictureSearch = qMin(pictureSearchSeconds, m_search);
    // Decoded whole, the picture can be looked for as far as the sound's
    // narrow search at no cost of decoding.
    if (length <= wholeFileSeconds)
        m_pictureSearch = m_search;
    m_pictureWindow = qMin(pictureWindowSeconds, m_window);
    // The first window begins where the result has its picture and every
    // sound, where that is late (a recording cut inside a GOP shows its
    // first picture a second or more after its sound); a stream that
    // starts a moment late is within the window anyway.
    const double allStarted = m_resultProbe.allStarted > lateStartSeconds ? m_resultProbe.allStarted : 0.0;
    m_resultStarts = {qBound(0.0, allStarted, qMax(0.0, length - m_window))};
    m_latestEnd = length - m_window - 0.25;
    if (length <= wholeFileSeconds) {
        // Decoded once: no key picture matters, and the pictures fill the
        // window as the sound does.
        m_whole = true;
        m_length = length;
        m_pictureWindow = m_window;
        placeWindows(qMax(m_window / 2, m_latestEnd));
        return;
    }
    // A file whose pictures are decoded from its start has its end window
    // within reach of it.
    const bool seekable = m_sourceProbe.picturesSeekable && m_resultProbe.picturesSeekable;
    if (!seekable)
        m_latestEnd = qMin(m_latestEnd, unseekableReach - m_window
                                            - (m_sourceProbe.picturesSeekable ? 0.0 : m_request.sourceStart));
    if (m_latestEnd < m_window / 2) {
        placeWindows();
        return;
    }
    m_length = length;
    if (!seekable) {
        placeWindows(m_latestEnd);
        return;
    }
    bool known = true;
    for (int file = 0; file < 2; ++file) {
        const KeyRange needed = keyRange(file, length, file == 0 ? m_sourceProbe.start : m_resultProbe.start);
        known = known && covers(m_probedRanges[file], needed.from, needed.to);
    }
    if (!known) {
        findKeyPictures();
        return;
    }
    m_keyPictures = {m_sourceProbe.keyPictures, m_resultProbe.keyPictures};
    placeWindows(qMax(m_window / 2, m_latestEnd - endRangeSeconds));
}

void ResultSyncCheck::findKeyPictures()
{
    // Decoding starts at the key picture before a window: near the end the
    // window goes where both files have one close before it. A file whose
    // first probe did not list them has the packets of that key range and
    // of the windows listed now, as the first probe does for a length known
    // beforehand, so that a copy is still placed by its packets; only those
    // stretches are read, never a whole file.
    const double earliest = qMax(m_window / 2, m_latestEnd - endRangeSeconds);
    const QString files[2] = {m_request.source, m_request.result};
    for (int file = 0; file < 2; ++file) {
        const Probe &probe = file == 0 ? m_sourceProbe : m_resultProbe;
        m_keyPictures[file] = probe.keyPictures;
        const KeyRange needed = keyRange(file, m_length, probe.start);
        if (covers(m_probedRanges[file], needed.from, needed.to))
            continue;
        // On the file's own clock, as the ranges of the first probe are
        // read.
        QVector<KeyRange> ranges = probedRanges(file, m_length);
        QStringList intervals;
        for (KeyRange &range : ranges) {
            range.from += probe.start;
            range.to += probe.start;
            intervals << seconds(range.from) + QLatin1Char('%') + seconds(range.to);
        }
        ToolProcess *tool = newTool();
        tool->setCommand(m_request.ffprobe,
                         {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                          QStringLiteral("packet=stream_index,pts_time,dts_time,size,flags,data_hash"),
                          QStringLiteral("-show_data_hash"), QStringLiteral("adler32"), QStringLiteral("-read_intervals"),
                          intervals.join(QLatin1Char(',')), QStringLiteral("-of"), QStringLiteral("json=compact=1"),
                          files[file]});
        tool->setCollectRawOutput(true);
        tool->setDiscardStandardError(true);
        connect(tool, &ToolProcess::finished, this,
                [this, tool, file, ranges, earliest](const ToolProcess::Outcome &outcome) {
                    if (m_done)
                        return;
                    const QJsonDocument listed =
                        outcome.succeeded()
                            ? QJsonDocument::fromJson(tool->rawOutput(ToolProcess::Channel::StandardOutput))
                            : QJsonDocument();
                    if (listed.isObject()) {
                        // These packets in file order stand for the first
                        // probe's: a copy is matched by their order.
                        Probe &probe = file == 0 ? m_sourceProbe : m_resultProbe;
                        probe.packets.clear();
                        probe.firstPictureDecoded = -1;
                        addPackets(listed.object().value(QStringLiteral("packets")).toArray(), probe);
                        m_probedRanges[file] = ranges;
                        m_keyPictures[file] = probe.keyPictures;
                    }
                    // Without key pictures the window goes as late as it can.
                    if (--m_running == 0)
                        placeWindows(earliest);
                });
        tool->start();
    }
    if (m_running == 0)
        placeWindows(earliest);
}

namespace {

// ffmpeg seeks this much before the time asked where a stream's pictures
// are reordered (3/23 s), so a window just after a key picture would decode
// from the key before it.
constexpr double seekBack = 3.0 / 23 + 0.01;

// How far before time decoding has to begin: at the key picture before
// where ffmpeg seeks to; unknown (the whole range) where none was seen.
double leadIn(const QVector<double> &keys, double time, double range)
{
    double best = -1;
    for (const double key : keys) {
        if (key <= time - seekBack + 1e-6 && key > best)
            best = key;
    }
    return best < 0 ? range : time - best;
}

} // namespace

void ResultSyncCheck::placeWindows(double earliest)
{
    if (m_latestEnd >= m_window / 2) {
        double end = m_latestEnd;
        // Where the pictures of the end window begin, in the result and in
        // the source, against the window's start.
        const double inResult = endPictureOffset(m_window, m_pictureWindow);
        const double offset = m_request.sourceStart - m_pictureSearch + inResult;
        const auto cost = [this, offset, inResult](double start) {
            return leadIn(m_keyPictures[1], start + inResult, keySearchSeconds)
                   + leadIn(m_keyPictures[0], start + offset, keySearchSeconds);
        };
        // earliest holds for the window's pictures, which drifts show in,
        // the window itself not reaching back into the first one.
        const double lowest = qMax(m_window / 2, earliest - inResult);
        QVector<double> candidates{m_latestEnd};
        for (const double key : qAsConst(m_keyPictures[1]))
            candidates << key + seekBack - inResult;
        for (const double key : qAsConst(m_keyPictures[0]))
            candidates << key + seekBack - offset;
        for (const double candidate : qAsConst(candidates)) {
            if (candidate >= lowest && candidate <= m_latestEnd
                && (cost(candidate) < cost(end) - 0.05 || (cost(candidate) <= cost(end) + 0.05 && candidate > end)))
                end = candidate;
        }
        m_resultStarts << end;
        // A long file is measured in its middle too: the end may hold
        // nothing to match (credits, black), and a gap shows between.
        const double middle = (m_resultStarts.first() + end) / 2;
        if (m_length >= middleWindowFrom && middle - m_resultStarts.first() >= m_window
            && end - middle >= m_window)
            m_resultStarts.insert(1, middle);
    }
    for (int window = 0; window < m_resultStarts.size(); ++window) {
        const double start = m_resultStarts.at(window);
        const double inSource = start + m_request.sourceStart;
        m_sourceStarts << qMax(0.0, inSource - m_wideSearch);
        m_sourceLead << inSource - m_sourceStarts.last();
        m_resultPictureStarts << start + (window > 0 ? endPictureOffset(m_window, m_pictureWindow) : 0.0);
        const double picturesInSource = m_resultPictureStarts.last() + m_request.sourceStart;
        m_pictureStarts << qMax(0.0, picturesInSource - m_pictureSearch);
        m_pictureLead << picturesInSource - m_pictureStarts.last();
    }
    findCopies();
    startDecoding();
}

ResultSyncCheck::CopiedWindows ResultSyncCheck::copiedWindows(int resultStream, int sourceStream) const
{
    const QVector<SyncEstimation::Packet> source = m_sourceProbe.packets.value(sourceStream);
    const QVector<SyncEstimation::Packet> result = m_resultProbe.packets.value(resultStream);
    CopiedWindows copied;
    for (const double start : qAsConst(m_resultStarts)) {
        // Every packet of the window was listed, and each is the source's.
        if (!covers(m_probedRanges[1], m_resultProbe.start + start, m_resultProbe.start + start + m_window))
            return {};
        QVector<SyncEstimation::Packet> window;
        for (const SyncEstimation::Packet &packet : result) {
            if (packet.time >= start && packet.time < start + m_window)
                window << packet;
        }
        // A window with a few packets only (a sound that ends early) tells
        // too little to stand for its decoding.
        if (window.size() < 8)
            return {};
        const QVector<double> offsets = SyncEstimation::copiedPacketOffsets(source, window);
        if (offsets.isEmpty())
            return {};
        QVector<QPair<double, double>> placed;
        // Counted from where the range of the source begins.
        for (int at = 0; at < window.size(); ++at)
            placed << qMakePair(window.at(at).time, offsets.at(at) + m_request.sourceStart);
        std::sort(placed.begin(), placed.end());
        copied << placed;
    }
    // Packets placed apart across the file may be others of the same
    // payload (a repeated beep, coded silence, a weak hash of a few bytes):
    // only a copy that keeps one offset throughout is placed by them, any
    // other is decoded, which shows a real gap as well.
    double lowest = std::numeric_limits<double>::max();
    double highest = std::numeric_limits<double>::lowest();
    for (const auto &window : qAsConst(copied)) {
        for (const auto &packet : window) {
            if (std::isnan(packet.second))
                continue;
            lowest = qMin(lowest, packet.second);
            highest = qMax(highest, packet.second);
        }
    }
    if (highest - lowest > m_report.tolerance) {
        sendMessage(JOBS, QStringLiteral("sync check decodes a copied stream whose packets disagree"),
                    QStringLiteral("result stream %1: %2 to %3 ms")
                        .arg(resultStream)
                        .arg(std::lround(lowest * 1000))
                        .arg(std::lround(highest * 1000)));
        return {};
    }
    return copied;
}

void ResultSyncCheck::findCopies()
{
    m_copiedPicture.clear();
    m_copiedSound = QVector<CopiedWindows>(m_resultProbe.audioStreams.size());
    m_copiedFrom = QVector<int>(m_resultProbe.audioStreams.size(), -1);
    // ffmpeg's times of Ogg packets after a seek are those of the ones after
    // them: an Ogg file's streams are decoded.
    if (!m_sourceProbe.picturesSeekable || !m_resultProbe.picturesSeekable)
        return;
    m_copiedPicture = copiedWindows(m_resultProbe.videoStream, m_sourceProbe.videoStream);
    const int sourceStreams = qMin(maxSourceStreams, m_sourceProbe.audioStreams.size());
    const bool sameOrder = sourceStreams == m_resultProbe.audioStreams.size();
    QStringList copies;
    for (int track = 0; track < m_resultProbe.audioStreams.size(); ++track) {
        // The stream the job put there first (the same place, where it
        // says nothing and the counts agree): the same payload may stand in
        // two streams; then any other.
        const int expected = m_request.audioSources.value(track, -1);
        const int primary = expected >= 0 && expected < sourceStreams ? expected
                            : expected < 0 && sameOrder               ? track
                                                                      : -1;
        QVector<int> order;
        if (primary >= 0)
            order << primary;
        for (int stream = 0; stream < sourceStreams; ++stream) {
            if (stream != primary)
                order << stream;
        }
        for (const int stream : qAsConst(order)) {
            const CopiedWindows copied =
                copiedWindows(m_resultProbe.audioStreams.at(track), m_sourceProbe.audioStreams.at(stream));
            if (!copied.isEmpty()) {
                m_copiedSound[track] = copied;
                m_copiedFrom[track] = stream;
                copies << QStringLiteral("audio %1 of the source's %2").arg(track + 1).arg(stream + 1);
                break;
            }
        }
    }
    if (!m_copiedPicture.isEmpty())
        copies.prepend(QStringLiteral("the picture"));
    if (!copies.isEmpty())
        sendMessage(JOBS, QStringLiteral("sync check places copied streams by their packets"), copies.join(QStringLiteral(", ")));
}

double ResultSyncCheck::picturePreroll(int file, double start) const
{
    const Probe &probe = file == 0 ? m_sourceProbe : m_resultProbe;
    if (!probe.picturesSeekable)
        return start <= unseekableReach ? start : 0;
    // Elsewhere a seek lands on the key picture before the time asked.
    if (!probe.seeksForward)
        return 0;
    // A time a little before the key picture is asked for, so that the
    // seek lands on it, as long as the one before lies further back.
    const double lead = leadIn(m_keyPictures[file], start, -1);
    if (lead >= 0)
        return qMin(start, lead + forwardSeekMargin);
    // Without key pictures known, near its start the file is decoded from
    // there.
    return start <= nearStartSeconds ? start : 0;
}

void ResultSyncCheck::addDecoding(QStringList &inputs, QStringList &graph, int file, const QVector<double> &starts,
                                  const QVector<double> &reads, double length, double slack, bool sound, int streams,
                                  const QString &output) const
{
    const QString &path = file == 0 ? m_request.source : m_request.result;
    const double origin = file == 0 ? m_sourceProbe.start : m_resultProbe.start;
    // Each input keeps the file's own times, placed from where the file
    // begins: a stream's clock would otherwise start at its first frame.
    // A seek may drop the sound packets just after the point sought, which
    // would look like a sound starting there: each window is decoded from a
    // little before it, and that is cut off again.
    const int first = inputs.count(QStringLiteral("-i"));
    QVector<double> prerolls;
    for (int window = 0; window < starts.size(); ++window) {
        const double start = starts.at(window);
        // Pictures are placed by their own times from a key picture on.
        prerolls << (sound ? qMin(preroll, start) : picturePreroll(file, start));
        // Pictures of 8x8 pixels need no deblocking nor the decoder's exact
        // rounding (the same gray values come out), and a few seconds of
        // them no more than one decoding thread: every thread more costs
        // CPU time in its start and hand-over, beside the job's own tools.
        if (!sound)
            inputs << QStringLiteral("-skip_loop_filter") << QStringLiteral("all") << QStringLiteral("-flags2")
                   << QStringLiteral("fast") << QStringLiteral("-threads") << QStringLiteral("1");
        if (start - prerolls.last() > 0)
            inputs << QStringLiteral("-ss") << seconds(start - prerolls.last());
        // The filters end each window; the input needs no more than that,
        // and only the one kind of stream: the others' packets are dropped
        // by the demuxer, not passed on.
        inputs << QStringLiteral("-t") << seconds(reads.at(window) + prerolls.last() + slack)
               << (sound ? QStringLiteral("-vn") : QStringLiteral("-an")) << QStringLiteral("-sn")
               << QStringLiteral("-dn") << QStringLiteral("-i") << path;
    }
    const int windows = starts.size();
    if (sound) {
        const int samples = int(std::lround(length * soundRate));
        // Each stream starts at the window's start (silence where it has no
        // sound yet) and keeps its gaps, as a player plays it.
        const auto chain = [samples, &prerolls, &starts, origin](int window) {
            const double from = origin + starts.at(window) - prerolls.at(window);
            return QStringLiteral("asetpts=PTS-(%4)/TB,aresample=%1:async=1:min_hard_comp=0.001:first_pts=0,"
                                  "aformat=sample_fmts=s16:channel_layouts=mono,atrim=start_sample=%3,"
                                  "asetpts=PTS-STARTPTS,apad=whole_len=%2,atrim=end_sample=%2")
                .arg(soundRate)
                .arg(samples)
                .arg(std::lround(prerolls.at(window) * soundRate))
                .arg(from, 0, 'f', 6);
        };
        QString merged;
        for (int stream = 0; stream < streams; ++stream) {
            QString joined;
            for (int window = 0; window < windows; ++window) {
                const QString label = QStringLiteral("[%1a%2w%3]").arg(output).arg(stream).arg(window);
                graph << QStringLiteral("[%1:a:%2]%3").arg(first + window).arg(stream).arg(chain(window)) + label;
                joined += label;
            }
            graph << joined
                         + (windows > 1 ? QStringLiteral("concat=n=%1:v=0:a=1").arg(windows) : QStringLiteral("anull"))
                         + QStringLiteral("[%1s%2]").arg(output).arg(stream);
            merged += QStringLiteral("[%1s%2]").arg(output).arg(stream);
        }
        graph << merged + (streams > 1 ? QStringLiteral("amerge=inputs=%1").arg(streams) : QStringLiteral("anull"))
                     + QLatin1Char('[') + output + QLatin1Char(']');
        return;
    }
    const int pictures = int(std::lround(length * pictureRate));
    // Pictures on a fixed clock from the window's start: a change of picture
    // lands within 5 ms of when the file shows it.
    QString joined;
    for (int window = 0; window < windows; ++window) {
        const double from = origin + starts.at(window) - prerolls.at(window);
        // The shift to the window's start is made on a fine clock: in a
        // stream's own (an AVI's is its frame rate) it would be cut to a
        // whole tick, a picture early.
        const QString chain = QStringLiteral("settb=AVTB,setpts=PTS-(%5)/TB,scale=%1:%1:flags=area,format=gray,fps=%2:start_time=0,"
                                             "trim=start_frame=%4,setpts=PTS-STARTPTS,"
                                             "tpad=stop=-1:stop_mode=clone,trim=end_frame=%3")
                                  .arg(pictureSide)
                                  .arg(pictureRate)
                                  .arg(pictures)
                                  .arg(std::lround(prerolls.at(window) * pictureRate))
                                  .arg(from, 0, 'f', 6);
        const QString label = QStringLiteral("[%1w%2]").arg(output).arg(window);
        graph << QStringLiteral("[%1:v:0]%2").arg(first + window).arg(chain) + label;
        joined += label;
    }
    graph << joined + (windows > 1 ? QStringLiteral("concat=n=%1:v=1:a=0").arg(windows) : QStringLiteral("null"))
                 + QLatin1Char('[') + output + QLatin1Char(']');
}

void ResultSyncCheck::startDecoding()
{
    const int windows = m_resultStarts.size();
    const int soundStreams[2] = {qMin(maxSourceStreams, m_sourceProbe.audioDurations.size()),
                                 m_resultProbe.audioDurations.size()};
    // Starting ffmpeg (its 200 libraries) costs 80 ms CPU, more than
    // decoding the few seconds of a window: one ffmpeg decodes both files,
    // short or long. Two side by side would end sooner on a free machine
    // but cost that start twice, beside the job's own tools. Each output
    // goes to a file of its own, read when the tool has ended (a few
    // hundred kilobytes).
    QString problem;
    m_outputs = ResultCheckFolder::make(&problem);
    if (!m_outputs) {
        sendMessage(JOBS, QStringLiteral("no folder for the sync check"), problem);
        m_failed = true;
        m_failure = tr("no temporary folder for the decoded streams");
        decoded();
        return;
    }
    // What the packets placed is not decoded.
    const bool decodePictures = m_copiedPicture.isEmpty();
    const bool decodeSound =
        std::any_of(m_copiedSound.cbegin(), m_copiedSound.cend(), [](const CopiedWindows &copied) { return copied.isEmpty(); });
    // One thread for the filters too: by default ffmpeg starts a pool of
    // a thread per core for them (and for each raw output's encoder below),
    // whose start and hand-overs cost more than 8x8 pictures do.
    // Its progress every 10 s tells the silence watch that a long
    // decoding (both files of a 4K film, one after the other) still moves.
    const QStringList prefix{QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                             QStringLiteral("-stats_period"), QStringLiteral("10"), QStringLiteral("-progress"),
                             QStringLiteral("pipe:1"), QStringLiteral("-copyts"), QStringLiteral("-filter_complex_threads"),
                             QStringLiteral("1")};
    QStringList inputs;
    QStringList graph;
    QStringList outputs;
    QVector<ToolProcess *> decoders;
    for (int file = 0; file < 2; ++file) {
        const QVector<double> &soundStarts = file == 0 ? m_sourceStarts : m_resultStarts;
        const QVector<double> &pictureStarts = file == 0 ? m_pictureStarts : m_resultPictureStarts;
        for (int window = 0; window < windows; ++window) {
            m_sound[file] << std::make_shared<SyncEstimation::SoundChanges>(soundStreams[file], samplesPerBlock,
                                                                            levelSpan);
            m_pictures[file] << std::make_shared<SyncEstimation::PictureChanges>(pixels);
        }
        for (const bool sound : {true, false}) {
            if (!(sound ? decodeSound : decodePictures))
                continue;
            const QVector<double> &starts = sound ? soundStarts : pictureStarts;
            const double window = sound ? m_window : m_pictureWindow;
            const double search = sound ? m_wideSearch : m_pictureSearch;
            const double length = file == 1 ? window : window + 2 * search;
            // No shift looked for reaches further into the source than the
            // window and the search after it: where the source's window
            // starts later than the search before it (at the file's
            // start), the rest is padded, not decoded.
            QVector<double> reads;
            for (int at = 0; at < windows; ++at)
                reads << (file == 1 ? window : (sound ? m_sourceLead : m_pictureLead).at(at) + window + search);
            const QString name = QStringLiteral("%1%2").arg(sound ? QLatin1Char('a') : QLatin1Char('v')).arg(file);
            // A window's last picture is known once the next one is seen:
            // a picture's time more is decoded (decoding pictures is what
            // costs), a little more of the sound.
            const double frameRate = (file == 0 ? m_sourceProbe : m_resultProbe).frameRate;
            const double slack = sound || !(frameRate > 0) ? 0.1 : qBound(0.02, 1 / frameRate + 0.01, 0.1);
            const int frameBytes = sound ? 2 * soundStreams[file] : pixels;
            const int rate = sound ? soundRate : pictureRate;
            if (m_whole) {
                // One stretch from the first window's start in this file to
                // the last one's end.
                double from = starts.first();
                double to = 0;
                for (int at = 0; at < windows; ++at) {
                    from = qMin(from, starts.at(at));
                    to = qMax(to, starts.at(at) + reads.at(at));
                }
                addDecoding(inputs, graph, file, {from}, {to - from}, to - from, slack, sound, soundStreams[file], name);
                m_decodings << Decoding{file, sound, 0, m_outputs->filePath(name), from, frameBytes, rate};
            } else {
                addDecoding(inputs, graph, file, starts, reads, length, slack, sound, soundStreams[file], name);
                m_decodings << Decoding{file, sound, qint64(std::lround(length * rate)) * frameBytes,
                                        m_outputs->filePath(name)};
            }
            outputs << QStringLiteral("-map") << QLatin1Char('[') + name + QLatin1Char(']') << QStringLiteral("-threads")
                    << QStringLiteral("1") << QStringLiteral("-f")
                    << (sound ? QStringLiteral("s16le") : QStringLiteral("rawvideo")) << QStringLiteral("-y")
                    << m_outputs->filePath(name);
        }
        if (file == 0 || inputs.isEmpty())
            continue;
        ToolProcess *tool = newTool();
        decoders << tool;
        const QStringList arguments =
            prefix + inputs + QStringList{QStringLiteral("-filter_complex"), graph.join(QLatin1Char(';'))} + outputs;
        tool->setCommand(m_request.ffmpeg, arguments);
        sendMessage(JOBS, QStringLiteral("sync check decodes"), arguments.join(QLatin1Char(' ')));
        tool->setDiscardStandardError(true);
        connect(tool, &ToolProcess::finished, this, [this](const ToolProcess::Outcome &outcome) {
            if (m_done)
                return;
            if (!outcome.succeeded() && !m_failed) {
                m_failed = true;
                m_failure = tr("ffmpeg could not decode the source or the result (%1)").arg(outcome.text);
            }
            decodingToolEnded();
        });
        inputs.clear();
        graph.clear();
        outputs.clear();
    }
    for (ToolProcess *tool : qAsConst(decoders))
        tool->start();
    // Subtitles keep their time against the picture as in the source: the
    // first cue of each file's first subtitle stream is read beside the
    // decoding, where both have one and the result is no cut range.
    if (m_resultProbe.streams.subtitle > 0 && m_sourceProbe.streams.subtitle > 0 && m_request.sourceStart == 0) {
        probeFirstCue(0);
        probeFirstCue(1);
    }
    // Copies alone: nothing to wait for.
    if (m_running == 0) {
        m_outputs.reset();
        decoded();
    }
}

void ResultSyncCheck::probeFirstCue(int file)
{
    const Probe &probe = file == 0 ? m_sourceProbe : m_resultProbe;
    const int streams = file == 0 ? qMin(maxSourceStreams, probe.streams.subtitle) : 1;
    ToolProcess *tool = newTool();
    // A few packets of each stream: a display set may come as several.
    tool->setCommand(m_request.ffprobe,
                     {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                      file == 0 ? QStringLiteral("s") : QStringLiteral("s:0"), QStringLiteral("-show_entries"),
                      QStringLiteral("packet=stream_index,pts_time,duration_time,size,data_hash"),
                      QStringLiteral("-show_data_hash"), QStringLiteral("adler32"), QStringLiteral("-read_intervals"),
                      QStringLiteral("%+#") + QString::number(6 * streams), QStringLiteral("-of"),
                      QStringLiteral("csv=p=0"), file == 0 ? m_request.source : m_request.result});
    tool->setCollectRawOutput(true);
    tool->setDiscardStandardError(true);
    connect(tool, &ToolProcess::finished, this, [this, tool, file](const ToolProcess::Outcome &outcome) {
        if (m_done)
            return;
        if (outcome.succeeded()) {
            // Against the picture: a sound primed ahead of it may start the
            // file earlier in one file than in the other.
            const Probe &probe = file == 0 ? m_sourceProbe : m_resultProbe;
            const double start = probe.videoStarted ? probe.videoStart : probe.start;
            QHash<int, Cue> cues;
            for (const QString &line :
                 QString::fromUtf8(tool->rawOutput(ToolProcess::Channel::StandardOutput)).split(QLatin1Char('\n'))) {
                // stream_index,pts_time,duration_time,size,data_hash
                const QStringList fields = line.trimmed().split(QLatin1Char(','));
                bool indexed = false;
                bool timed = false;
                const int stream = fields.value(0).toInt(&indexed);
                const double time = fields.value(1).toDouble(&timed);
                // mp4 fills the time before a cue with an empty sample (its
                // two bytes of length only): the first cue is the first with
                // text.
                if (!indexed || !timed || fields.value(3).toInt() <= 2 || cues.contains(stream))
                    continue;
                Cue cue;
                cue.time = time - start;
                bool lasting = false;
                const double length = fields.value(2).toDouble(&lasting);
                cue.length = lasting ? length : -1;
                cue.size = fields.value(3).toInt();
                cue.hash = fields.value(4).section(QLatin1Char(':'), 1).toUInt(&cue.hashed, 16);
                cues.insert(stream, cue);
            }
            // In the order of the file's subtitle streams, the result's
            // first only.
            const int streams = file == 0 ? qMin(maxSourceStreams, probe.subtitleStreams.size()) : 1;
            for (int at = 0; at < streams && at < probe.subtitleStreams.size(); ++at) {
                Cue cue = cues.value(probe.subtitleStreams.at(at));
                if (!cues.contains(probe.subtitleStreams.at(at)))
                    cue.time = std::numeric_limits<double>::quiet_NaN();
                m_firstCues[file] << cue;
            }
        }
        decodingToolEnded();
    });
    tool->start();
}

void ResultSyncCheck::pairFirstCues()
{
    if (m_firstCues[1].isEmpty() || std::isnan(m_firstCues[1].first().time))
        return;
    const Cue &result = m_firstCues[1].first();
    // The source stream it came from: the one whose first cue has its
    // payload (a copy), else the one alone of its length; with one stream
    // only, that one where the lengths do not tell it apart.
    const QVector<Cue> &source = m_firstCues[0];
    // Two streams of the same first cue don't tell which it came from.
    int paired = -1;
    int samePayload = 0;
    int byPayload = -1;
    int sameLength = 0;
    int byLength = -1;
    for (int stream = 0; stream < source.size(); ++stream) {
        const Cue &cue = source.at(stream);
        if (std::isnan(cue.time))
            continue;
        if (cue.hashed && result.hashed && cue.hash == result.hash && cue.size == result.size) {
            ++samePayload;
            byPayload = stream;
            continue;
        }
        if (cue.length > 0 && result.length > 0 && std::abs(cue.length - result.length) <= 0.008) {
            ++sameLength;
            byLength = stream;
        }
    }
    if (samePayload > 1)
        return;
    if (samePayload == 1)
        paired = byPayload;
    if (paired < 0 && sameLength == 1)
        paired = byLength;
    if (paired < 0 && source.size() == 1 && !std::isnan(source.first().time))
        paired = 0;
    if (paired < 0)
        return;
    m_report.cueSourceStream = paired;
    m_report.sourceFirstCue = source.at(paired).time;
    m_report.sourceCueLength = source.at(paired).length;
    m_report.resultFirstCue = result.time;
    m_report.resultCueLength = result.length;
}

void ResultSyncCheck::decodingToolEnded()
{
    if (--m_running > 0)
        return;
    if (!m_failed)
        readDecoded();
    pairFirstCues();
    decoded();
}

void ResultSyncCheck::readDecoded()
{
    const int windows = m_resultStarts.size();
    for (const Decoding &decoding : qAsConst(m_decodings)) {
        QFile file(decoding.path);
        if (!file.open(QIODevice::ReadOnly)) {
            m_failed = true;
            m_failure = tr("the decoded streams could not be read");
            return;
        }
        if (decoding.wholeFrom >= 0) {
            // Each window is cut from the whole stretch, as long as a
            // window's own decoding would give it.
            const QByteArray whole = file.readAll();
            const bool source = decoding.file == 0;
            const double window = decoding.sound ? m_window : m_pictureWindow;
            const double search = decoding.sound ? m_wideSearch : m_pictureSearch;
            const double length = source ? window + 2 * search : window;
            for (int at = 0; at < windows; ++at) {
                const double start = decoding.sound ? (source ? m_sourceStarts : m_resultStarts).at(at)
                                                    : (source ? m_pictureStarts : m_resultPictureStarts).at(at);
                const qint64 first = qint64(std::lround((start - decoding.wholeFrom) * decoding.rate)) * decoding.frameBytes;
                const qint64 bytes = qint64(std::lround(length * decoding.rate)) * decoding.frameBytes;
                const QByteArray part = first >= 0 && first < whole.size() ? whole.mid(int(first), int(bytes)) : QByteArray();
                if (decoding.sound)
                    m_sound[decoding.file].at(at)->add(part);
                else
                    m_pictures[decoding.file].at(at)->add(part);
            }
            continue;
        }
        // Each window's bytes go to its own reader; nothing beyond the
        // windows is read.
        for (int window = 0; window < windows; ++window) {
            const QByteArray bytes = file.read(decoding.windowBytes);
            if (decoding.sound)
                m_sound[decoding.file].at(window)->add(bytes);
            else
                m_pictures[decoding.file].at(window)->add(bytes);
        }
    }
    m_outputs.reset();
}

void ResultSyncCheck::decoded()
{
    if (m_failed) {
        m_report.notChecked = m_failure;
        finish();
        return;
    }
    // The matching takes a few tens of milliseconds: off the GUI thread, on
    // copies of what it reads, so that a check dropped meanwhile loses nothing.
    Measuring input;
    input.sound = m_sound;
    input.pictures = m_pictures;
    input.resultStarts = m_resultStarts;
    input.sourceLead = m_sourceLead;
    input.pictureLead = m_pictureLead;
    input.pictureSearch = m_pictureSearch;
    input.search = m_search;
    input.wideSearch = m_wideSearch;
    input.window = m_window;
    input.resultAudio = m_resultProbe.audioDurations;
    input.sourceAudio = m_sourceProbe.audioDurations;
    input.tolerance = m_report.tolerance;
    input.limit = m_report.limit;
    input.askedDelays = m_request.askedDelays;
    input.audioSources = m_request.audioSources;
    input.copiedPicture = m_copiedPicture;
    input.copiedSound = m_copiedSound;
    input.copiedFrom = m_copiedFrom;
    auto *watcher = new QFutureWatcher<Measured>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher]() {
        const Measured measured = watcher->result();
        watcher->deleteLater();
        if (m_done)
            return;
        for (const QString &line : measured.trace)
            sendMessage(JOBS, line);
        m_report.tracks = measured.tracks;
        m_report.pictureOffsets = measured.pictureOffsets;
        m_report.notChecked = measured.notChecked;
        finish();
    });
    watcher->setFuture(QtConcurrent::run(&ResultSyncCheck::measure, input));
}

namespace {

// "0", or "-40, 0" for offsets that change.
QString joinedMilliseconds(const QVector<double> &offsets)
{
    QStringList said;
    for (const double offset : offsets)
        said << QString::number(std::lround(offset * 1000));
    return said.isEmpty() ? QStringLiteral("none") : said.join(QStringLiteral(", "));
}

} // namespace

ResultSyncCheck::Measured ResultSyncCheck::measure(const Measuring &in)
{
    Measured out;
    const int maxPictureLag = int(std::lround(in.pictureSearch * pictureRate));
    const int narrowPictureLag = qMin(maxPictureLag, int(std::lround(pictureSearchSeconds * pictureRate)));
    const int maxSoundLag = int(std::lround(in.search / blockSeconds));
    const int wideSoundLag = int(std::lround(in.wideSearch / blockSeconds));
    // A best match this near the edge of the search may be the edge of a
    // match beyond it.
    const auto atEdge = [](const SyncEstimation::Match &match, int centre, int maxLag) {
        return maxLag > 2 && std::abs(match.lag - centre) >= maxLag - 1;
    };
    bool anyEdge = false;
    bool anyPictureChange = false;
    const int windows = in.resultStarts.size();
    // The picture's shift per window, shared by every track: the result's
    // k-th picture change is the source's (k + lead - shift)-th.
    QVector<SyncEstimation::Match> pictureMatches;
    const bool copiedPicture = !in.copiedPicture.isEmpty();
    for (int window = 0; window < windows; ++window) {
        // A copied picture is placed by its packets, stretch by stretch.
        if (copiedPicture) {
            SyncEstimation::Match match;
            match.found = true;
            anyPictureChange = true;
            pictureMatches << match;
            continue;
        }
        const int lead = int(std::lround(in.pictureLead.at(window) * pictureRate));
        const QVector<float> &changes = in.pictures[1].at(window)->changes();
        SyncEstimation::Match match;
        // Below half a gray level the picture stands still but for its coding noise.
        const bool changing = SyncEstimation::changes(changes, 0, 0.5);
        anyPictureChange = anyPictureChange || changing;
        // A picture's neighbours match nearly as well where the picture
        // moves smoothly: only shifts beyond the next picture (60 ms) count
        // as rivals. Where the whole search finds no clear match (content
        // that repeats within it), the narrow one near the source's place.
        int searched = maxPictureLag;
        if (changing)
            match = SyncEstimation::bestPictureLag(in.pictures[0].at(window)->changes(), changes, pixels, -lead,
                                                   maxPictureLag, 6);
        if (changing && !match.found && narrowPictureLag < maxPictureLag) {
            searched = narrowPictureLag;
            match = SyncEstimation::bestPictureLag(in.pictures[0].at(window)->changes(), changes, pixels, -lead,
                                                   narrowPictureLag, 6);
        }
        if (match.found && atEdge(match, -lead, searched)) {
            match.found = false;
            anyEdge = true;
            out.trace << QStringLiteral("sync window %1: the picture's best match lies at the edge of the search")
                             .arg(window);
        }
        match.lag += lead;
        pictureMatches << match;
    }
    // The picture's own place against the source's, per window: one offset
    // where its packets keep one throughout the window.
    for (int window = 0; window < windows; ++window) {
        double offset = std::nan("");
        if (copiedPicture) {
            QVector<double> all;
            for (const auto &packet : in.copiedPicture.at(window))
                all << packet.second;
            const QVector<double> runs = SyncEstimation::offsetRuns(all, 0.004);
            if (runs.size() == 1)
                offset = runs.first();
        } else if (pictureMatches.at(window).found) {
            offset = double(pictureMatches.at(window).lag) / pictureRate;
        }
        out.pictureOffsets << offset;
    }
    const int sourceStreams = in.sound[0].isEmpty() ? 0 : in.sound[0].first()->channels();
    const int stretchBlocks = int(std::lround(qMin(stretchSeconds, in.window) / blockSeconds));
    // The offsets of a copied stream's packets in a stretch, each run that
    // keeps one offset given once: a cut or a shift within shows as two.
    const auto copiedRuns = [](const QVector<QPair<double, double>> &packets, double from, double to) {
        QVector<double> offsets;
        for (const auto &packet : packets) {
            if (packet.first >= from && packet.first < to)
                offsets << packet.second;
        }
        // Beyond the rounding of each container's clock (a millisecond).
        return SyncEstimation::offsetRuns(offsets, 0.004);
    };
    bool anyMeasured = false;
    for (int track = 0; track < in.resultAudio.size(); ++track) {
        // The source stream the job put there (with as many tracks as the
        // source and nothing said, the one of the same place): its sound is
        // matched with it alone, as a sound that merely starts (a tone's
        // onset) would match the onset of any other. Where it matches
        // nothing anywhere, the others are tried: the track may carry
        // another.
        const int primary = in.audioSources.value(track, -1) >= 0 && in.audioSources.value(track) < sourceStreams
                                ? in.audioSources.value(track)
                            : in.audioSources.value(track, -1) < 0 && sourceStreams == in.resultAudio.size() ? track
                                                                                                               : -1;
        Track result;
        for (int pass = 0; pass < 2; ++pass) {
            QVector<int> candidates;
            for (int stream = 0; stream < sourceStreams; ++stream) {
                if ((pass == 0 && (primary < 0 || stream == primary)) || (pass == 1 && stream != primary))
                    candidates << stream;
            }
            QHash<int, int> matchedBy;
            result = Track();
            result.expectedStream = primary;
            result.duration = in.resultAudio.at(track);
            const bool copiedSound = !in.copiedSound.value(track).isEmpty();
            if (copiedSound && in.copiedFrom.at(track) < in.sourceAudio.size()) {
                result.sourceDuration = in.sourceAudio.at(in.copiedFrom.at(track));
                result.sourceStream = in.copiedFrom.at(track);
            }
            for (int window = 0; window < windows; ++window) {
                const SyncEstimation::Match &picture = pictureMatches.at(window);
                const QVector<float> sound = copiedSound ? QVector<float>() : in.sound[1].at(window)->changes(track);
                const int lead = int(std::lround(in.sourceLead.at(window) / blockSeconds));
                // Stretches at the window's start, middle and end, of the blocks
                // a decoded window gives.
                const int blocks = copiedSound ? int(std::lround(in.window / blockSeconds)) - 2 * levelSpan : sound.size();
                QVector<int> from{0};
                const int last = blocks - stretchBlocks;
                if (last > stretchBlocks / 4)
                    from << last / 2 << last;
                for (const int first : qAsConst(from)) {
                    const double stretchStart = in.resultStarts.at(window) + first * blockSeconds;
                    const double stretchEnd = stretchStart + stretchBlocks * blockSeconds;
                    const QVector<double> pictureOffsets =
                        copiedPicture ? copiedRuns(in.copiedPicture.at(window), stretchStart, stretchEnd)
                        : picture.found ? QVector<double>{double(picture.lag) / pictureRate}
                                        : QVector<double>();
                    if (copiedSound) {
                        const QVector<double> soundOffsets = copiedRuns(in.copiedSound.at(track).at(window), stretchStart, stretchEnd);
                        out.trace << QStringLiteral("sync of audio %1 at %2 s, by the packets of copies: picture %3 ms, "
                                                    "sound %4 ms")
                                         .arg(track + 1)
                                         .arg(stretchStart, 0, 'f', 2)
                                         .arg(joinedMilliseconds(pictureOffsets), joinedMilliseconds(soundOffsets));
                        SyncEstimation::WindowOffsets offsets;
                        offsets.window = window;
                        if (soundOffsets.isEmpty() || pictureOffsets.isEmpty()) {
                            result.stretches << offsets;
                            continue;
                        }
                        // Every pairing: an offset that changes within the
                        // stretch, in either stream, shows between them.
                        offsets.measured = true;
                        for (const double audio : soundOffsets) {
                            for (const double shown : pictureOffsets) {
                                offsets.audio = audio;
                                offsets.picture = shown;
                                result.stretches << offsets;
                            }
                        }
                        continue;
                    }
                    const QVector<float> stretch = sound.mid(first, stretchBlocks);
                    // A steady tone changes only by its coding noise, which
                    // repeats and would match anywhere.
                    const bool changing = SyncEstimation::changes(stretch, in.sound[1].at(window)->meanLevel(track));
                    // The source stream this track's sound came from: the one it
                    // matches best.
                    SyncEstimation::Match best;
                    int bestStream = -1;
                    // With as many tracks as the source, each is its source's
                    // track of the same place: a sound that merely starts (a
                    // tone's onset) would match the onset of any other track.
                    bool edge = false;
                    for (const int stream : qAsConst(candidates)) {
                        if (!changing)
                            break;
                        const QVector<float> source = in.sound[0].at(window)->changes(stream);
                        // As far as a chain may move the sound; where the content
                        // repeats within that, as far as it tells.
                        SyncEstimation::Match match =
                            SyncEstimation::bestLag(source, stretch, 1, -(first + lead), wideSoundLag, 15);
                        if (match.found && atEdge(match, -(first + lead), wideSoundLag)) {
                            match.found = false;
                            edge = true;
                        } else if (!match.found && wideSoundLag > maxSoundLag) {
                            match = SyncEstimation::bestLag(source, stretch, 1, -(first + lead), maxSoundLag, 15);
                            if (match.found && atEdge(match, -(first + lead), maxSoundLag)) {
                                match.found = false;
                                edge = true;
                            }
                        }
                        // The best found match; where none is found, the best tried (for the trace).
                        if ((match.found && (!best.found || match.strength > best.strength))
                            || (!best.found && !match.found && match.strength > best.strength)) {
                            best = match;
                            bestStream = stream;
                        }
                    }
                    if (edge && !best.found) {
                        result.beyondSight = true;
                        anyEdge = true;
                    }
                    const int soundLag = best.lag + first + lead;
                    out.trace << QStringLiteral("sync of audio %1 at %2 s: picture %3 ms (%4 / %5), sound %6 ms (%7 / "
                                                     "%8, source stream %9)")
                                          .arg(track + 1)
                                          .arg(in.resultStarts.at(window) + first * blockSeconds, 0, 'f', 2)
                                          .arg(joinedMilliseconds(pictureOffsets))
                                          .arg(picture.strength, 0, 'f', 2)
                                          .arg(picture.runnerUp, 0, 'f', 2)
                                          .arg(std::lround(soundLag * blockSeconds * 1000))
                                          .arg(best.strength, 0, 'f', 2)
                                          .arg(best.runnerUp, 0, 'f', 2)
                                          .arg(bestStream);
                    SyncEstimation::WindowOffsets offsets;
                    offsets.window = window;
                    if (best.found && !pictureOffsets.isEmpty()) {
                        offsets.measured = true;
                        Q_ASSERT(bestStream >= 0);
                        ++matchedBy[bestStream];
                        offsets.audio = soundLag * blockSeconds;
                        if (bestStream < in.sourceAudio.size())
                            result.sourceDuration = in.sourceAudio.at(bestStream);
                        for (const double shown : pictureOffsets) {
                            offsets.picture = shown;
                            result.stretches << offsets;
                        }
                        continue;
                    }
                    result.stretches << offsets;
                }
            }
            // The stream most stretches matched, where twice at least.
            for (auto stream = matchedBy.cbegin(); stream != matchedBy.cend(); ++stream) {
                if (stream.value() >= 2 && (result.sourceStream < 0 || stream.value() > matchedBy.value(result.sourceStream)))
                    result.sourceStream = stream.key();
            }
            const bool anyFound = std::any_of(result.stretches.cbegin(), result.stretches.cend(),
                                              [](const SyncEstimation::WindowOffsets &stretch) { return stretch.measured; });
            if (anyFound || primary < 0 || copiedSound || sourceStreams < 2)
                break;
            out.trace << QStringLiteral("sync of audio %1: nothing of the source's audio %2 in it, the others tried")
                             .arg(track + 1)
                             .arg(primary + 1);
        }
        // Judged from where the job asked the sound to lie.
        QVector<SyncEstimation::WindowOffsets> judged = result.stretches;
        for (SyncEstimation::WindowOffsets &stretch : judged)
            stretch.audio -= in.askedDelays.value(track, 0) / 1000.0;
        result.verdict = SyncEstimation::judgeTrack(judged, in.tolerance, in.limit);
        anyMeasured = anyMeasured || result.verdict.kind != SyncEstimation::TrackVerdict::NotMeasured
                      || result.verdict.partial;
        out.tracks << result;
    }
    if (!anyMeasured) {
        const bool still = std::all_of(pictureMatches.cbegin(), pictureMatches.cend(),
                                       [](const SyncEstimation::Match &match) { return !match.found; });
        // A picture that moves but matches nothing lies further off than
        // the check looks.
        out.notChecked = anyEdge || (still && anyPictureChange)
                             ? tr("the best match lies at the edge of what the check can see (the sound %1 s, the "
                                  "picture %2 s either way): the error may be larger")
                                   .arg(in.wideSearch, 0, 'f', 1)
                                   .arg(in.pictureSearch, 0, 'f', 1)
                         : still ? tr("the picture shows too little change to be matched")
                                 : tr("the sound is too quiet or too even to be matched");
    }
    return out;
}

void ResultSyncCheck::finish()
{
    if (m_done)
        return;
    m_done = true;
    // From the event loop: the receiver may delete the check.
    QMetaObject::invokeMethod(this, [this]() { emit finished(m_report); }, Qt::QueuedConnection);
}
