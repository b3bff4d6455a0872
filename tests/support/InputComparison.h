#pragma once
// What a converted file shows against the input it came from, as ffprobe and
// ffmpeg see both: the streams, the length of each stream, where each audio
// track's first sound lies against the first picture, the display size and
// aspect with the track's rotation applied, the subtitle tracks (in the file
// or beside it) and where each first shows, and whether everything decodes
// without errors. Header-only; the tools run as plain processes of the test.
#include "support/TestTimeouts.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <limits>

namespace InputComparison {

namespace Detail {

// What a clean run of a reading tool printed, by its command and the state of
// the files it names: the tables compare one input with several results, and
// each ffprobe or ffmpeg start costs more than the reading itself. Only runs
// that write nothing but their standard output are kept: ffprobe, and
// commands whose last argument is "-".
struct ToolRun
{
    QByteArray output;
    QByteArray errors;
};

inline QString toolRunKey(const QString &program, const QStringList &arguments)
{
    QString key = program;
    for (const QString &argument : arguments) {
        key += QLatin1Char('\0') + argument;
        const QFileInfo file(argument);
        if (file.isFile())
            key += QLatin1Char('\0') + QString::number(file.size()) + QLatin1Char(' ')
                   + QString::number(file.lastModified().toMSecsSinceEpoch());
    }
    return key;
}

inline QHash<QString, ToolRun> &toolRuns()
{
    static QHash<QString, ToolRun> runs;
    return runs;
}

} // namespace Detail

// The standard output of a tool that ran to a clean end; problem names what
// went wrong otherwise (and stays empty on success). A run with the same
// command on unchanged files is answered from the earlier one.
inline QByteArray toolOutput(const QString &tool, const QStringList &arguments, QString *problem = nullptr,
                             QByteArray *standardError = nullptr, int limitMs = 120000)
{
    const QString program = QStandardPaths::findExecutable(tool);
    auto failed = [problem](const QString &text) {
        if (problem)
            *problem = text;
        return QByteArray();
    };
    if (program.isEmpty())
        return failed(tool + QStringLiteral(" is not installed"));
    const bool reads = tool == QLatin1String("ffprobe") || arguments.value(arguments.size() - 1) == QLatin1String("-");
    const QString key = reads ? Detail::toolRunKey(program, arguments) : QString();
    if (reads) {
        const auto known = Detail::toolRuns().constFind(key);
        if (known != Detail::toolRuns().constEnd()) {
            if (standardError)
                *standardError = known->errors;
            if (problem)
                problem->clear();
            return known->output;
        }
    }
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted(TestTimeouts::ms(10000)))
        return failed(tool + QStringLiteral(" did not start"));
    if (!process.waitForFinished(TestTimeouts::ms(limitMs))) {
        process.kill();
        process.waitForFinished();
        return failed(tool + QStringLiteral(" did not end in time"));
    }
    const QByteArray errors = process.readAllStandardError();
    if (standardError)
        *standardError = errors;
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return failed(tool + QStringLiteral(" failed: ") + QString::fromUtf8(errors).trimmed().right(400));
    if (problem)
        problem->clear();
    const QByteArray output = process.readAllStandardOutput();
    if (reads)
        Detail::toolRuns().insert(key, {output, errors});
    return output;
}

struct StreamFacts
{
    int index = -1;
    QString type; // "video", "audio", "subtitle", ...
    QString codec;
    QString language;
    double start = 0;    // seconds, from the stream's start time
    double duration = 0; // seconds from the first packet's time to the last packet's end
    int packets = 0;
    // video
    int width = 0;
    int height = 0;
    double sampleAspect = 1;
    int rotation = 0; // how the track asks to be turned for display, 0, 90, 180 or 270
    QString fieldOrder;
    // audio
    int sampleRate = 0;
    int channels = 0;
    QString profile; // as ffprobe names it: "LC", "HE-AAC", ...
    // subtitles: the time of the first packet that holds a text or picture;
    // negative when none does
    double firstCue = -1;

    bool quarterTurn() const { return rotation == 90 || rotation == 270; }
    // The picture as a player shows it: pixel aspect applied to the width,
    // then turned.
    double displayWidth() const { return quarterTurn() ? height : width * sampleAspect; }
    double displayHeight() const { return quarterTurn() ? width * sampleAspect : height; }
    double displayAspect() const { return displayHeight() > 0 ? displayWidth() / displayHeight() : 0; }
    double frameRate() const { return duration > 0 ? packets / duration : 0; }
};

struct MediaFacts
{
    QString path;
    QString problem; // empty when the file could be read
    double duration = 0;
    QList<StreamFacts> streams;

    bool valid() const { return problem.isEmpty(); }
    QList<StreamFacts> ofType(const QString &type) const
    {
        QList<StreamFacts> found;
        for (const StreamFacts &stream : streams) {
            if (stream.type == type)
                found << stream;
        }
        return found;
    }
    // The first picture's time; 0 for a file without video.
    double videoStart() const
    {
        const QList<StreamFacts> video = ofType(QStringLiteral("video"));
        return video.isEmpty() ? 0.0 : video.first().start;
    }
};

namespace Detail {

inline double number(const QJsonValue &value, double fallback = 0)
{
    bool ok = false;
    const double parsed = value.isDouble() ? value.toDouble() : value.toString().toDouble(&ok);
    return value.isDouble() || ok ? parsed : fallback;
}

inline double ratio(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 2 || parts.at(1).toDouble() <= 0)
        return 0;
    return parts.at(0).toDouble() / parts.at(1).toDouble();
}

// The display rotation as the turn a player gives the picture, in quarter
// steps: ffmpeg's display matrix angle (counter-clockwise) or the older
// "rotate" tag (clockwise).
inline int rotationOf(const QJsonObject &stream)
{
    double angle = 0;
    bool found = false;
    for (const QJsonValue &side : stream.value(QStringLiteral("side_data_list")).toArray()) {
        const QJsonObject data = side.toObject();
        if (data.contains(QStringLiteral("rotation"))) {
            angle = -number(data.value(QStringLiteral("rotation")));
            found = true;
        }
    }
    const QJsonValue tag = stream.value(QStringLiteral("tags")).toObject().value(QStringLiteral("rotate"));
    if (!found && !tag.isUndefined())
        angle = number(tag);
    const int steps = int(std::lround(angle / 90.0)) % 4;
    return ((steps + 4) % 4) * 90;
}

// Per stream index: first packet time, end of the last packet, packet count.
struct PacketSpan
{
    double first = std::numeric_limits<double>::max();
    double end = std::numeric_limits<double>::lowest();
    QVector<double> times;
    int count = 0;
    double firstCue = std::numeric_limits<double>::max();
};

// The packets of the probe that read the streams: its "packets" list.
inline void readPacketSpans(const QJsonArray &packets, QList<StreamFacts> &streams)
{
    QVector<PacketSpan> spans(streams.size());
    // Each time is a text, absent where the packet has none.
    const auto timeOf = [](const QJsonObject &packet, const QString &key, bool *ok) {
        return packet.value(key).toString().toDouble(ok);
    };
    for (const QJsonValue &value : packets) {
        const QJsonObject packet = value.toObject();
        const QJsonValue streamIndex = packet.value(QStringLiteral("stream_index"));
        if (!streamIndex.isDouble())
            continue;
        const int index = streamIndex.toInt();
        bool timed = false;
        double time = timeOf(packet, QStringLiteral("pts_time"), &timed);
        // avi holds no presentation times for pictures with B-frames, only
        // their decoding times.
        if (!timed)
            time = timeOf(packet, QStringLiteral("dts_time"), &timed);
        if (index < 0 || index >= spans.size() || !timed)
            continue;
        bool lasting = false;
        const double length = timeOf(packet, QStringLiteral("duration_time"), &lasting);
        PacketSpan &span = spans[index];
        span.first = std::min(span.first, time);
        span.end = std::max(span.end, time + (lasting ? length : 0.0));
        span.times << time;
        ++span.count;
        // mp4 timed text fills the gaps between cues with empty samples, two
        // bytes of zero length.
        if (packet.value(QStringLiteral("size")).toString().toInt() > 2)
            span.firstCue = std::min(span.firstCue, time);
    }
    for (int i = 0; i < streams.size(); ++i) {
        PacketSpan &span = spans[i];
        if (span.count == 0)
            continue;
        // Packets without a length (video in Matroska) last until the next
        // picture; the last one as long as the one before it.
        std::sort(span.times.begin(), span.times.end());
        const int n = span.times.size();
        if (n > 1)
            span.end = std::max(span.end, span.times.at(n - 1) + (span.times.at(n - 1) - span.times.at(n - 2)));
        streams[i].duration = span.end - span.first;
        streams[i].packets = span.count;
        if (streams[i].type == QLatin1String("subtitle") && span.firstCue < std::numeric_limits<double>::max())
            streams[i].firstCue = span.firstCue;
    }
}

inline QStringList probeArguments(const QString &path)
{
    return {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_format"),
            QStringLiteral("-show_streams"), QStringLiteral("-show_chapters"), QStringLiteral("-show_entries"),
            QStringLiteral("packet=stream_index,pts_time,dts_time,duration_time,size"), QStringLiteral("-of"),
            QStringLiteral("json"), path};
}

// Whether the unchanged file was probed before, so that its facts are read
// without a tool's start.
inline bool probed(const QString &path)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
    return !program.isEmpty() && toolRuns().contains(toolRunKey(program, probeArguments(path)));
}

} // namespace Detail

// What ffprobe tells of the file's format, its streams (every field), its
// chapters and the streams' packets, as one JSON object; empty where problem says why. One probe
// for all: each ffprobe start costs more than reading a few seconds of
// packets, and a probe of an unchanged file is answered from the first.
inline QJsonObject probe(const QString &path, QString *problem = nullptr)
{
    const QByteArray text = toolOutput(QStringLiteral("ffprobe"), Detail::probeArguments(path), problem);
    return QJsonDocument::fromJson(text).object();
}

inline MediaFacts read(const QString &path)
{
    MediaFacts facts;
    facts.path = path;
    const QJsonObject probe = InputComparison::probe(path, &facts.problem);
    if (!facts.valid())
        return facts;
    facts.duration = Detail::number(probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")));
    for (const QJsonValue &value : probe.value(QStringLiteral("streams")).toArray()) {
        const QJsonObject stream = value.toObject();
        StreamFacts facts_;
        facts_.index = stream.value(QStringLiteral("index")).toInt();
        facts_.type = stream.value(QStringLiteral("codec_type")).toString();
        facts_.codec = stream.value(QStringLiteral("codec_name")).toString();
        facts_.language = stream.value(QStringLiteral("tags")).toObject().value(QStringLiteral("language")).toString();
        facts_.start = Detail::number(stream.value(QStringLiteral("start_time")));
        facts_.width = stream.value(QStringLiteral("width")).toInt();
        facts_.height = stream.value(QStringLiteral("height")).toInt();
        const double sar = Detail::ratio(stream.value(QStringLiteral("sample_aspect_ratio")).toString());
        facts_.sampleAspect = sar > 0 ? sar : 1.0;
        facts_.rotation = Detail::rotationOf(stream);
        facts_.fieldOrder = stream.value(QStringLiteral("field_order")).toString();
        facts_.sampleRate = int(Detail::number(stream.value(QStringLiteral("sample_rate"))));
        facts_.channels = stream.value(QStringLiteral("channels")).toInt();
        facts_.profile = stream.value(QStringLiteral("profile")).toString();
        facts.streams << facts_;
    }
    // Streams are listed by index from 0; the packet spans rely on it.
    for (int i = 0; i < facts.streams.size(); ++i) {
        if (facts.streams.at(i).index != i) {
            facts.problem = QStringLiteral("ffprobe listed the streams out of order");
            return facts;
        }
    }
    Detail::readPacketSpans(probe.value(QStringLiteral("packets")).toArray(), facts.streams);
    return facts;
}

// Whether the program writes the subtitles of an output beside it rather
// than into it: ffmpeg muxes mp4 (Debian has no MP4Box) and avi without them.
inline bool subtitlesGoBeside(const QString &output)
{
    const QString suffix = QFileInfo(output).suffix().toLower();
    return suffix == QLatin1String("mp4") || suffix == QLatin1String("m4v") || suffix == QLatin1String("avi");
}

// The subtitle files beside an output, as the program names them:
// "<name>_<n>[_<language>].<extension>", in the order of n.
inline QStringList subtitleFilesBeside(const QString &output)
{
    const QFileInfo info(output);
    const QString prefix = info.completeBaseName() + QLatin1Char('_');
    QMap<int, QString> files;
    for (const QString &name : info.dir().entryList(
             {QStringLiteral("*.srt"), QStringLiteral("*.ass"), QStringLiteral("*.ssa"), QStringLiteral("*.idx"),
              QStringLiteral("*.sup"), QStringLiteral("*.ttxt"), QStringLiteral("*.vtt")},
             QDir::Files)) {
        if (!name.startsWith(prefix))
            continue;
        bool numbered = false;
        const int n = name.mid(prefix.size()).section(QLatin1Char('_'), 0, 0).section(QLatin1Char('.'), 0, 0)
                          .toInt(&numbered);
        if (numbered)
            files.insert(n, info.dir().filePath(name));
    }
    return files.values();
}

// The subtitle tracks a player finds with the output: those in the file and,
// where its container goes without them, those in the files beside it.
inline QList<StreamFacts> keptSubtitles(const MediaFacts &output, QString *problem = nullptr)
{
    QList<StreamFacts> kept = output.ofType(QStringLiteral("subtitle"));
    if (!subtitlesGoBeside(output.path))
        return kept;
    for (const QString &file : subtitleFilesBeside(output.path)) {
        const MediaFacts beside = read(file);
        if (!beside.valid() && problem)
            *problem = QFileInfo(file).fileName() + QStringLiteral(": ") + beside.problem;
        kept << beside.ofType(QStringLiteral("subtitle"));
    }
    return kept;
}

namespace Detail {

// What one decoding pass over a file gave: what ffmpeg reported while it
// decoded every video and audio stream, the pictures asked for and each
// audio track as mono samples. The checks of a result would otherwise start
// ffmpeg once for each, and a start costs more than decoding a short clip.
struct DecodedFile
{
    QString state; // the file's size and time when it was decoded
    QString problem;
    bool decodeChecked = false; // errors holds what decoding every stream reported
    QByteArray errors;
    QHash<QString, QByteArray> pictures; // by time, as pictureTime writes it
    QVector<QByteArray> samples;        // per audio track
    int videoPictures = -1;             // the first video stream's pictures the decode check decoded
    QList<double> pictureTimes;         // the times the pictures were asked for
    // What the sync markers are read from (SyncMarkers.h), where the pass
    // read them: the first video stream's mean grey per picture and each
    // audio track's ends of silence, as ffmpeg's metadata filters print
    // them.
    bool markersAsked = false;
    bool markersRead = false;
    QByteArray pictureMeans;
    QVector<QByteArray> silenceEnds;
};

inline QHash<QString, DecodedFile> &decodedFiles()
{
    static QHash<QString, DecodedFile> files;
    return files;
}

inline QString fileState(const QString &path)
{
    const QFileInfo file(path);
    return QString::number(file.size()) + QLatin1Char(' ') + QString::number(file.lastModified().toMSecsSinceEpoch());
}

inline QString pictureTime(double seconds)
{
    return QString::number(seconds, 'f', 3);
}

// The pass over an unchanged file that was decoded before; null when there
// is none.
inline const DecodedFile *decoded(const QString &path)
{
    const auto known = decodedFiles().constFind(path);
    return known != decodedFiles().constEnd() && known->state == fileState(path) ? &*known : nullptr;
}

constexpr int soundRate = 48000;

inline QStringList pictureArguments(double seconds)
{
    return {QStringLiteral("-ss"), pictureTime(seconds), QStringLiteral("-map"), QStringLiteral("0:v:0"),
            QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-vf"),
            QStringLiteral("scale=16:16:flags=area,format=gray"), QStringLiteral("-f"), QStringLiteral("rawvideo")};
}

inline QStringList soundArguments(int audioTrack)
{
    return {QStringLiteral("-map"), QStringLiteral("0:a:%1").arg(audioTrack), QStringLiteral("-ac"), QStringLiteral("1"),
            QStringLiteral("-ar"), QString::number(soundRate), QStringLiteral("-f"), QStringLiteral("s16le")};
}

// The outputs that read the sync markers into files of folder: the mean
// grey of each picture of the first video stream, and where the silences
// of each audio track end. Empty where the folder's path would need quoting
// inside a filter.
inline QStringList markerOutputs(int audioTracks, const QString &folder)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./+-]+$"));
    if (!plain.match(folder).hasMatch())
        return {};
    QStringList arguments{QStringLiteral("-map"), QStringLiteral("0:v:0"), QStringLiteral("-vf"),
                          QStringLiteral("scale=16:16,format=gray,signalstats,"
                                         "metadata=mode=print:key=lavfi.signalstats.YAVG:file=%1/means")
                              .arg(folder),
                          QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")};
    for (int track = 0; track < audioTracks; ++track)
        arguments << QStringLiteral("-map") << QStringLiteral("0:a:%1").arg(track) << QStringLiteral("-af")
                  << QStringLiteral("silencedetect=n=-30dB:d=0.3,"
                                    "ametadata=mode=print:key=lavfi.silence_end:file=%1/silences%2")
                         .arg(folder)
                         .arg(track)
                  << QStringLiteral("-f") << QStringLiteral("null") << QStringLiteral("-");
    return arguments;
}

// Decodes the file once, unless it was, for everything the checks below
// read of it: the decode check's pass, the pictures at the given times, each
// audio track's samples and, with the decode check or where asked, the sync
// markers of a file with picture and sound, as outputs of one ffmpeg run.
// Where the decode check is not asked for, a file with nothing else to read
// is left alone.
inline void decodeOnce(const MediaFacts &facts, const QList<double> &pictureTimes, bool decodeCheck = true,
                       bool markers = false)
{
    if (!facts.valid() || decoded(facts.path))
        return;
    if (!decodeCheck && facts.ofType(QStringLiteral("audio")).isEmpty()
        && (pictureTimes.isEmpty() || facts.ofType(QStringLiteral("video")).isEmpty()))
        return;
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return;
    DecodedFile file;
    file.state = fileState(facts.path);
    file.decodeChecked = decodeCheck;
    file.pictureTimes = pictureTimes;
    const int tracks = facts.ofType(QStringLiteral("audio")).size();
    const bool video = !facts.ofType(QStringLiteral("video")).isEmpty();
    const QStringList markerReading =
        (decodeCheck || markers) && video && tracks > 0 ? markerOutputs(tracks, scratch.path()) : QStringList();
    file.markersAsked = decodeCheck || markers;
    file.markersRead = !markerReading.isEmpty();
    QStringList arguments{QStringLiteral("-v"), QStringLiteral("error")};
    // One thread for each decoder and filter: frame-threaded decoding of a
    // copied MPEG-4 ASP picture with B-frames in mp4 now and then shows a
    // flash a picture late on a busy machine, and the markers' filters on
    // tiny pictures cost more in their threads' hand-overs than in work.
    if (file.markersRead)
        arguments << QStringLiteral("-threads") << QStringLiteral("1") << QStringLiteral("-filter_threads")
                  << QStringLiteral("1");
    // The progress report counts the pictures of the first output's first
    // video stream: the decode check's output comes first, so the pass
    // also tells how many pictures the file's first video stream holds.
    const QString progress = scratch.filePath(QStringLiteral("progress"));
    if (decodeCheck)
        arguments << QStringLiteral("-progress") << progress;
    arguments << QStringLiteral("-i") << facts.path;
    // Without the decode check, a picture early on leaves the rest of the
    // video undecoded.
    if (decodeCheck)
        arguments << QStringLiteral("-map") << QStringLiteral("0:v?") << QStringLiteral("-map") << QStringLiteral("0:a?")
                  << QStringLiteral("-f") << QStringLiteral("null") << QStringLiteral("-");
    arguments << markerReading;
    for (int i = 0; video && i < pictureTimes.size(); ++i)
        arguments << pictureArguments(pictureTimes.at(i)) << scratch.filePath(QStringLiteral("picture%1").arg(i));
    for (int track = 0; track < tracks; ++track)
        arguments << soundArguments(track) << scratch.filePath(QStringLiteral("sound%1").arg(track));
    toolOutput(QStringLiteral("ffmpeg"), arguments, &file.problem, &file.errors);
    const auto contents = [&scratch](const QString &name) {
        QFile written(scratch.filePath(name));
        return written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
    };
    for (int i = 0; video && i < pictureTimes.size(); ++i)
        file.pictures.insert(pictureTime(pictureTimes.at(i)), contents(QStringLiteral("picture%1").arg(i)));
    for (int track = 0; track < tracks; ++track)
        file.samples << contents(QStringLiteral("sound%1").arg(track));
    if (file.markersRead) {
        file.pictureMeans = contents(QStringLiteral("means"));
        for (int track = 0; track < tracks; ++track)
            file.silenceEnds << contents(QStringLiteral("silences%1").arg(track));
    }
    // The last report's count, at its end.
    const QByteArray report = '\n' + contents(QStringLiteral("progress"));
    const int last = report.lastIndexOf("\nframe=");
    if (video && decodeCheck && file.problem.isEmpty() && last >= 0 && report.endsWith("progress=end\n")) {
        bool counted = false;
        const int pictures = report.mid(last + 7, report.indexOf('\n', last + 1) - last - 7).trimmed().toInt(&counted);
        if (counted)
            file.videoPictures = pictures;
    }
    decodedFiles().insert(facts.path, file);
}

// Decodes the file again where its pass left out the decode check or the
// markers asked for now, reading again all it read before.
inline void decodeWith(const MediaFacts &facts, bool decodeCheck, bool markers)
{
    const DecodedFile *known = decoded(facts.path);
    if (known && (known->decodeChecked || !decodeCheck) && (known->markersAsked || !markers))
        return;
    const QList<double> times = known ? known->pictureTimes : QList<double>();
    decodeCheck = decodeCheck || (known && known->decodeChecked);
    decodedFiles().remove(facts.path);
    decodeOnce(facts, times, decodeCheck, markers);
}

} // namespace Detail

// Where the audio track (counted among the file's audio tracks) first sounds,
// in seconds after the first picture: the first sample that reaches a third
// of the track's peak. NaN when the track cannot be decoded or stays silent.
inline double firstSound(const MediaFacts &facts, int audioTrack)
{
    const QList<StreamFacts> audio = facts.ofType(QStringLiteral("audio"));
    if (audioTrack < 0 || audioTrack >= audio.size())
        return std::nan("");
    constexpr int rate = Detail::soundRate;
    QString problem;
    QByteArray samples;
    const Detail::DecodedFile *decoded = Detail::decoded(facts.path);
    if (decoded && audioTrack < decoded->samples.size()) {
        problem = decoded->problem;
        samples = decoded->samples.at(audioTrack);
    } else {
        samples = toolOutput(QStringLiteral("ffmpeg"),
                             QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), facts.path}
                                 + Detail::soundArguments(audioTrack) + QStringList{QStringLiteral("-")},
                             &problem);
    }
    const int count = samples.size() / 2;
    if (!problem.isEmpty() || count == 0)
        return std::nan("");
    const auto *data = reinterpret_cast<const qint16 *>(samples.constData());
    int peak = 0;
    for (int i = 0; i < count; ++i)
        peak = std::max(peak, std::abs(int(data[i])));
    if (peak < 64)
        return std::nan("");
    for (int i = 0; i < count; ++i) {
        if (3 * std::abs(int(data[i])) >= peak)
            return audio.at(audioTrack).start - facts.videoStart() + double(i) / rate;
    }
    return std::nan("");
}

// How many pictures the file's first video stream decodes to, as the
// decode check's pass over the file counted them (the checks of a result
// make that pass); -1 when the file has no video or could not be decoded.
inline int decodedPictures(const MediaFacts &facts)
{
    Detail::decodeOnce(facts, {});
    // A pass without the decode check counted nothing: one that does.
    Detail::decodeWith(facts, true, false);
    const Detail::DecodedFile *decoded = Detail::decoded(facts.path);
    return decoded ? decoded->videoPictures : -1;
}

// What ffmpeg reports while decoding every video and audio stream; empty for
// a file that decodes cleanly. The null output's own complaints about the
// times it is handed (frames of a variable rate meeting its time base) say
// nothing about the file and are left out.
inline QString decodeErrors(const QString &path)
{
    QString problem;
    QByteArray errors;
    const Detail::DecodedFile *decoded = Detail::decoded(path);
    if (decoded && decoded->decodeChecked) {
        problem = decoded->problem;
        errors = decoded->errors;
    } else {
        toolOutput(QStringLiteral("ffmpeg"),
                   {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path, QStringLiteral("-map"),
                    QStringLiteral("0:v?"), QStringLiteral("-map"), QStringLiteral("0:a?"), QStringLiteral("-f"),
                    QStringLiteral("null"), QStringLiteral("-")},
                   &problem, &errors);
    }
    if (!problem.isEmpty())
        return problem;
    QStringList reported;
    bool afterNullOutput = false;
    for (const QString &line : QString::fromUtf8(errors).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString text = line.trimmed();
        if (text.startsWith(QLatin1String("Last message repeated")) && afterNullOutput)
            continue;
        // The sample output of a pass that read the tracks too is handed
        // the same times as the null output.
        afterNullOutput = text.startsWith(QLatin1String("[null @")) || text.startsWith(QLatin1String("[s16le @"));
        if (!afterNullOutput)
            reported << text;
    }
    return reported.join(QLatin1Char('\n'));
}

// The picture shown at a time, turned as a player turns it, as 16x16 grey
// values; empty when ffmpeg cannot give it. The time counts from the file's
// start (a transport stream's clock starts anywhere), and the file is
// decoded up to it: seeking in the input misses in a transport stream.
inline QByteArray pictureAt(const QString &path, double seconds)
{
    QString problem;
    QByteArray picture;
    const Detail::DecodedFile *decoded = Detail::decoded(path);
    if (decoded && decoded->pictures.contains(Detail::pictureTime(seconds))) {
        problem = decoded->problem;
        picture = decoded->pictures.value(Detail::pictureTime(seconds));
    } else {
        picture = toolOutput(QStringLiteral("ffmpeg"),
                             QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path}
                                 + Detail::pictureArguments(seconds) + QStringList{QStringLiteral("-")},
                             &problem);
    }
    return problem.isEmpty() && picture.size() == 256 ? picture : QByteArray();
}

// The mean difference of two pictures of pictureAt, 0 to 255; 255 when one
// is missing.
inline double pictureDifference(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != 256 || b.size() != 256)
        return 255;
    double sum = 0;
    for (int i = 0; i < 256; ++i)
        sum += std::abs(int(quint8(a.at(i))) - int(quint8(b.at(i))));
    return sum / 256;
}

struct Tolerances
{
    double duration = 0.2;       // seconds, each stream and the whole file
    double firstSound = 0.04;    // seconds
    double aspect = 0.02;        // relative
    double size = 0.02;          // relative, display width and height
    double picture = 24;         // mean grey difference of pictureAt
    double firstCue = 0.1;       // seconds, each subtitle track's first text
};

// The ways output differs from input: each kept video stream shown with the
// same display size and aspect, as long and with the same picture; the audio
// tracks as many as expected (a negative count: as many as the input has),
// each as long and sounding first at the same place; the subtitle tracks as
// many as the input's, in the file or beside it (keptSubtitles), each showing
// its first text at the same place; the whole file as long and free of
// decode errors. Empty when they agree.
inline QStringList differences(const MediaFacts &input, const MediaFacts &output, int audioTracks = -1,
                               const Tolerances &tolerances = Tolerances())
{
    QStringList found;
    if (!input.valid())
        return {QStringLiteral("input: ") + input.problem};
    if (!output.valid())
        return {QStringLiteral("output: ") + output.problem};
    auto near = [](double a, double b, double within) { return std::abs(a - b) <= within + 1e-6; };
    auto relativelyNear = [](double a, double b, double within) { return b > 0 && std::abs(a / b - 1) <= within; };
    if (!near(output.duration, input.duration, tolerances.duration))
        found << QStringLiteral("file lasts %1 s, input %2 s").arg(output.duration).arg(input.duration);

    const QList<StreamFacts> videoIn = input.ofType(QStringLiteral("video"));
    const QList<StreamFacts> videoOut = output.ofType(QStringLiteral("video"));
    if (videoOut.size() != videoIn.size())
        found << QStringLiteral("%1 video streams, input %2").arg(videoOut.size()).arg(videoIn.size());
    for (int i = 0; i < std::min(videoIn.size(), videoOut.size()); ++i) {
        const StreamFacts &in = videoIn.at(i);
        const StreamFacts &out = videoOut.at(i);
        if (!near(out.duration, in.duration, tolerances.duration))
            found << QStringLiteral("video %1 lasts %2 s, input %3 s").arg(i).arg(out.duration).arg(in.duration);
        if (!relativelyNear(out.displayWidth(), in.displayWidth(), tolerances.size)
            || !relativelyNear(out.displayHeight(), in.displayHeight(), tolerances.size)
            || !relativelyNear(out.displayAspect(), in.displayAspect(), tolerances.aspect))
            found << QStringLiteral("video %1 shows %2x%3 (aspect %4), input %5x%6 (aspect %7)")
                         .arg(i)
                         .arg(out.displayWidth())
                         .arg(out.displayHeight())
                         .arg(out.displayAspect(), 0, 'f', 3)
                         .arg(in.displayWidth())
                         .arg(in.displayHeight())
                         .arg(in.displayAspect(), 0, 'f', 3);
    }
    // A tolerance of the whole grey scale passes any picture: none is read.
    const bool pictureRead = !videoIn.isEmpty() && !videoOut.isEmpty() && tolerances.picture < 255;
    // Well inside the picture, where a frame more or less at a rate change
    // shows nearly the same.
    const double at = videoIn.isEmpty() ? 0.0 : std::min(1.0, videoIn.first().duration / 2);
    Detail::decodeOnce(input, pictureRead ? QList<double>{at} : QList<double>{}, false);
    Detail::decodeOnce(output, pictureRead ? QList<double>{at} : QList<double>{});
    if (pictureRead) {
        const double difference = pictureDifference(pictureAt(input.path, at), pictureAt(output.path, at));
        if (difference > tolerances.picture)
            found << QStringLiteral("the picture at %1 s differs from the input's by %2").arg(at).arg(difference);
    }

    const QList<StreamFacts> audioIn = input.ofType(QStringLiteral("audio"));
    const QList<StreamFacts> audioOut = output.ofType(QStringLiteral("audio"));
    const int expected = audioTracks < 0 ? audioIn.size() : audioTracks;
    if (audioOut.size() != expected)
        found << QStringLiteral("%1 audio tracks, expected %2").arg(audioOut.size()).arg(expected);
    for (int i = 0; i < std::min(audioIn.size(), audioOut.size()); ++i) {
        if (!near(audioOut.at(i).duration, audioIn.at(i).duration, tolerances.duration))
            found << QStringLiteral("audio %1 lasts %2 s, input %3 s")
                         .arg(i)
                         .arg(audioOut.at(i).duration)
                         .arg(audioIn.at(i).duration);
        const double soundIn = firstSound(input, i);
        const double soundOut = firstSound(output, i);
        if (std::isnan(soundIn) || std::isnan(soundOut) || !near(soundOut, soundIn, tolerances.firstSound))
            found << QStringLiteral("audio %1 first sounds at %2 s, input at %3 s").arg(i).arg(soundOut).arg(soundIn);
    }
    const QList<StreamFacts> subtitlesIn = input.ofType(QStringLiteral("subtitle"));
    QString besideProblem;
    const QList<StreamFacts> subtitlesOut = keptSubtitles(output, &besideProblem);
    if (!besideProblem.isEmpty())
        found << besideProblem;
    if (subtitlesOut.size() != subtitlesIn.size())
        found << QStringLiteral("%1 subtitle tracks (in the file %2), input %3")
                     .arg(subtitlesOut.size())
                     .arg(output.ofType(QStringLiteral("subtitle")).size())
                     .arg(subtitlesIn.size());
    for (int i = 0; i < std::min(subtitlesIn.size(), subtitlesOut.size()); ++i) {
        // Against the first picture, as for the sound; a file beside the
        // output runs on the output's clock.
        const double cueIn = subtitlesIn.at(i).firstCue - input.videoStart();
        const double cueOut = subtitlesOut.at(i).firstCue - output.videoStart();
        if (subtitlesIn.at(i).firstCue < 0 || subtitlesOut.at(i).firstCue < 0
            || !near(cueOut, cueIn, tolerances.firstCue))
            found << QStringLiteral("subtitle %1 first shows at %2 s, input at %3 s").arg(i).arg(cueOut).arg(cueIn);
    }
    const QString errors = decodeErrors(output.path);
    if (!errors.isEmpty())
        found << QStringLiteral("decoding reports: ") + errors.left(400);
    return found;
}

} // namespace InputComparison
