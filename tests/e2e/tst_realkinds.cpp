#include "support/EndToEndFixture.h"
#include "support/InputComparison.h"
#include "support/ProgramRun.h"
#include "support/RealInputRuns.h"
#include "support/SyncMarkers.h"
#include "support/TestMedia.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <algorithm>
#include <cmath>

// Kinds of file people commonly have, converted by the real program as a
// user starts it ("-autoAdd addStart", offscreen, audio "auto add (all)")
// into mkv and mp4: an animated GIF (only ffmpeg reads its pictures; its
// frame times come through), an animated PNG (read so too), an animated
// WebP picture (refused when opened, named as what it is), an HDR10 10-bit HEVC file (8-bit x264
// and Xvid can't keep HDR: the picture is tone-mapped to BT.709, which is
// said and flagged; 10-bit x265 keeps its colours and HDR metadata, ProRes
// its colours, which is said too), and a broadcast
// recording with a DVB subtitle beside its video and two audio tracks, its
// sound starting 1.5 s before its first picture, as a transport stream and
// kept in Matroska (into mkv the subtitle goes as it is, copied out by
// ffmpeg in the job, every event where the source shows it against the
// picture; mp4 can't hold it, so it is named and left out; the rest
// converts and stays in sync), and a Blu-ray stream so cut with a PGS
// subtitle (copied out by ffmpeg in the job, where tsMuxeR is missing: into
// mkv, and beside an mp4, every event where the source shows it against the
// picture). Rows of the same container and settings on files of different
// names share one program start, each checking its own job and result; a
// row that counts a text naming no file has a start of its own.
class TestRealKinds : public EndToEndFixture
{
    Q_OBJECT

public:
    TestRealKinds()
        : EndToEndFixture({"ffmpeg", "ffprobe", "x264", "mkvmerge", "mkvextract", "mediainfo", "mplayer", "mencoder",
                           "spumux"})
    {
    }

private slots:
    void initTestCase();
    void convertsAsTheSourceIs_data();
    void convertsAsTheSourceIs();

private:
    using Run = RealInputRuns::Run;

    QString makeInput(const QString &name);

    RealInputRuns::Table m_table;
};

namespace {

using RealInputRuns::lavfi;
using RealInputRuns::runTool;

// One row: the input, the container, how many audio tracks the result
// keeps, what the console must say once (empty: nothing), the colour
// transfer the result is flagged with (empty: not checked), and settings
// beyond the defaults.
struct KindRow
{
    const char *name;
    const char *input;
    const char *container;
    int audioTracks;
    const char *said;
    const char *transfer;
    const char *settings = "";
    bool refused = false; // when opened, with the text said
    // "codec language" (the codec alone where it names none) of the one
    // subtitle stream the result holds
    const char *subtitle = "";
    bool subtitleBeside = false; // the subtitle is written beside the result, as a .sup
};

const char *const x265TenBits = "MainTabModel/videoHandling=x265; x265Model/videoInputDepth=10-bit";
// What "Add to Queue" says of an HDR source.
const char *const saidToneMapped = "converted to SDR (BT.709) by tone mapping";
const char *const saidKept = "keeps its HDR: the result is flagged with the source's colours";

const KindRow kindRows[] = {
    {"animated GIF, mkv", "animated.gif", "mkv", 0, "", ""},
    {"animated GIF, mp4", "animated.gif", "mp4", 0, "", ""},
    // Delays of 100 and 500 ms: the frames keep their own times.
    {"animated GIF with varying delays, mkv", "varying.gif", "mkv", 0, "", ""},
    {"animated GIF with varying delays, mp4", "varying.gif", "mp4", 0, "", ""},
    // ffmpeg reads an animated PNG's frames with their own delays, as a
    // GIF's; the installed one can't decode an animated WebP, which is
    // refused when opened, named as what it is.
    {"animated PNG with varying delays, mkv", "varying.apng", "mkv", 0, "", ""},
    {"animated PNG with varying delays, mp4", "varying.apng", "mp4", 0, "", ""},
    {"animated WebP, mkv", "animated.webp", "mkv", 0, "can't be converted: it is a WebP picture", "", "", true},
    {"HDR10 10-bit HEVC, mkv", "hdr10.mkv", "mkv", 1, saidToneMapped, "bt709"},
    {"HDR10 10-bit HEVC, mp4", "hdr10.mkv", "mp4", 1, saidToneMapped, "bt709"},
    {"HDR10 10-bit HEVC by 10-bit x265, mkv", "hdr10.mkv", "mkv", 1, saidKept, "smpte2084", x265TenBits},
    {"HLG 10-bit HEVC, mkv", "hlg.mkv", "mkv", 1, saidToneMapped, "bt709"},
    {"HLG 10-bit HEVC by 10-bit x265, mkv", "hlg.mkv", "mkv", 1, saidKept, "arib-std-b67", x265TenBits},
    {"HDR10 10-bit HEVC by 10-bit x265, mp4", "hdr10.mkv", "mp4", 1, saidKept, "smpte2084", x265TenBits},
    // ProRes takes 10 bits and the colour description (not the mastering
    // display); Xvid writes 8 bits and no colours: mencoder encodes it, with
    // ffmpeg tone-mapping in front.
    {"HDR10 10-bit HEVC by ProRes, mov", "hdr10.mkv", "mov", 1, saidKept, "smpte2084", "MainTabModel/videoHandling=ProRes"},
    {"HDR10 10-bit HEVC by Xvid, mkv", "hdr10.mkv", "mkv", 1, saidToneMapped, "", "MainTabModel/videoHandling=Xvid"},
    {"DVB-T recording with a DVB subtitle, mkv", "dvb.ts", "mkv", 2, "", "", "", false, "dvb_subtitle eng"},
    {"DVB-T recording with a DVB subtitle, mp4", "dvb.ts", "mp4", 2, "is left out: ", ""},
    // A recording whose 33-bit clock wraps 3 s in: every time is taken on
    // the unwrapped clock.
    {"DVB-T recording whose clock wraps, mkv", "dvbwrap.ts", "mkv", 2, "", "", "", false, "dvb_subtitle eng"},
    {"DVB-T recording whose clock wraps, mp4", "dvbwrap.ts", "mp4", 2, "is left out: ", ""},
    // Its clock wraps 3 s into the picture, after the subtitle's first
    // event (2.255 s into it): the events before the wrap and after it keep
    // their places.
    {"DVB-T recording whose clock wraps after a subtitle event, mkv", "dvbwrapafter.ts", "mkv", 2, "", "", "", false,
     "dvb_subtitle eng"},
    // The same recording kept in Matroska: mkvextract can't take DVB out.
    {"Matroska with a DVB subtitle, mkv", "dvb.mkv", "mkv", 2, "", "", "", false, "dvb_subtitle eng"},
    // A Blu-ray stream cut so too, its PGS subtitle copied out by ffmpeg in
    // the job where tsMuxeR is missing.
    {"Blu-ray stream with a PGS subtitle, mkv", "pgs.m2ts", "mkv", 1, "", "", "", false, "hdmv_pgs_subtitle"},
    // mp4 takes no picture subtitle: it is written beside the result.
    {"Blu-ray stream with a PGS subtitle, mp4", "pgs.m2ts", "mp4", 1, "", "", "", false, "", true},
};

const char *const animations[] = {"animated.gif", "varying.gif", "varying.apng"};

constexpr double kindClipSeconds = 6;
// The HDR pictures need no more than two markers (an offset at each, a
// drift between them): each second more is a 10-bit encode and a tone
// mapping more in every row.
constexpr double hdrClipSeconds = 4;

QStringList kindSplit(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The video frame times of a file, in seconds, in presentation order.
QList<double> frameTimes(const QString &path)
{
    const QByteArray json = InputComparison::toolOutput(
        QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                    QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                                    QStringLiteral("frame=pts_time,pkt_dts_time"), QStringLiteral("-of"),
                                    QStringLiteral("json"), path});
    QList<double> times;
    for (const QJsonValue &frame : QJsonDocument::fromJson(json).object().value(QStringLiteral("frames")).toArray()) {
        const QJsonObject object = frame.toObject();
        const QString pts = object.value(QStringLiteral("pts_time")).toString();
        times << (pts.isEmpty() ? object.value(QStringLiteral("pkt_dts_time")) : object.value(QStringLiteral("pts_time")))
                     .toString()
                     .toDouble();
    }
    std::sort(times.begin(), times.end());
    if (!times.isEmpty()) {
        const double first = times.first();
        for (double &time : times)
            time -= first;
    }
    return times;
}

// The first stream of a kind ("video", "subtitle") in the file's probe.
QJsonObject firstStream(const QJsonObject &probe, const QString &kind)
{
    for (const QJsonValue &stream : probe.value(QStringLiteral("streams")).toArray()) {
        if (stream.toObject().value(QStringLiteral("codec_type")).toString() == kind)
            return stream.toObject();
    }
    return QJsonObject();
}

// The packet times of the first stream of a kind ("video", "subtitle"), in
// seconds, in order; from the probe that reads the file's streams.
QList<double> packetTimes(const QString &path, const QString &kind)
{
    const QJsonObject probe = InputComparison::probe(path);
    const QJsonValue index = firstStream(probe, kind).value(QStringLiteral("index"));
    QList<double> times;
    for (const QJsonValue &value : probe.value(QStringLiteral("packets")).toArray()) {
        const QJsonObject packet = value.toObject();
        bool ok = false;
        const double time = packet.value(QStringLiteral("pts_time")).toString().toDouble(&ok);
        if (index.isDouble() && packet.value(QStringLiteral("stream_index")) == index && ok)
            times << time;
    }
    std::sort(times.begin(), times.end());
    return times;
}

// The times of a file's subtitle events (of another file beside it, on its
// clock, where one is given) against its first picture. A transport stream
// and a .sup carry each segment of a PGS display set as a packet of its own,
// a tick after the one before; Matroska holds the set as one.
QList<double> eventsAgainstThePicture(const QString &path, const QString &pictureFile = QString())
{
    const QList<double> pictures = packetTimes(pictureFile.isEmpty() ? path : pictureFile, QStringLiteral("video"));
    QList<double> events;
    for (const double packet : packetTimes(path, QStringLiteral("subtitle"))) {
        const double event = packet - pictures.value(0);
        if (events.isEmpty() || event - events.last() > 0.010)
            events << event;
    }
    return events;
}

// A field of the first video stream, as the probe that reads the file's
// streams gives it; "unknown" where it leaves the field out, as ffprobe
// names an unset one in its plain output.
QString videoValue(const QString &path, const char *entry)
{
    const QJsonValue value = firstStream(InputComparison::probe(path), QStringLiteral("video")).value(QLatin1String(entry));
    if (value.isUndefined())
        return QStringLiteral("unknown");
    return value.isDouble() ? QString::number(value.toDouble()) : value.toString();
}

} // namespace

QString TestRealKinds::makeInput(const QString &name)
{
    const QDir folder(m_table.inputs.path());
    if (name == QLatin1String("animated.gif")) {
        // 15 fps: GIF delays are whole hundredths, so the frames come 60 or
        // 70 ms apart.
        return TestMedia::makeClip(QStringLiteral("realkinds-animated.gif"),
                                   lavfi(QStringLiteral("testsrc=size=320x240:rate=15:duration=6")));
    }
    if (name == QLatin1String("varying.gif")) {
        return TestMedia::makeClip(QStringLiteral("realkinds-varying.gif"),
                                   lavfi(QStringLiteral("testsrc=size=320x240:rate=10:duration=6"))
                                       + QStringList{QStringLiteral("-vf"),
                                                     QStringLiteral("select='not(between(t,2,3.5))+not(mod(n,5))'")}
                                       + kindSplit("-fps_mode vfr"));
    }
    if (name == QLatin1String("varying.apng")) {
        return TestMedia::makeClip(QStringLiteral("realkinds-varying.apng"),
                                   lavfi(QStringLiteral("testsrc=size=320x240:rate=10:duration=4"))
                                       + QStringList{QStringLiteral("-vf"),
                                                     QStringLiteral("select='not(between(t,1,2.5))+not(mod(n,5))'")}
                                       + kindSplit("-fps_mode vfr -plays 0 -f apng"));
    }
    if (name == QLatin1String("animated.webp"))
        return TestMedia::makeClip(QStringLiteral("realkinds-animated.webp"),
                                   lavfi(QStringLiteral("testsrc=size=320x240:rate=10:duration=4"))
                                       + kindSplit("-c:v libwebp_anim -loop 0"));
    if (name == QLatin1String("hdr10.mkv") || name == QLatin1String("hlg.mkv")) {
        // A phone's HDR10 (PQ, BT.2020, mastering display and light levels)
        // or a camera's HLG (the curve alone), 10-bit HEVC; one ffmpeg run
        // writes both.
        QList<QPair<QString, QStringList>> recipes;
        for (const bool pq : {true, false}) {
            const QString transfer = pq ? QStringLiteral("smpte2084") : QStringLiteral("arib-std-b67");
            QString parameters =
                QStringLiteral("log-level=error:colorprim=bt2020:transfer=%1:colormatrix=bt2020nc").arg(transfer);
            if (pq)
                parameters += QStringLiteral(":master-display=G(13250,34500)B(7500,3000)R(34000,16000)WP(15635,16450)"
                                             "L(10000000,50):max-cll=1000,400:hdr10=1");
            const QString file = pq ? QStringLiteral("hdr10.mkv") : QStringLiteral("hlg.mkv");
            recipes.append({QStringLiteral("realkinds-") + file,
                            lavfi(SyncMarkers::video(QStringLiteral("320x240"), QStringLiteral("25"), hdrClipSeconds))
                                + lavfi(SyncMarkers::beeps(48000, hdrClipSeconds))
                                + kindSplit("-pix_fmt yuv420p10le -c:v libx265 -preset ultrafast -x265-params")
                                + QStringList{parameters}
                                + kindSplit("-color_primaries bt2020 -colorspace bt2020nc -c:a aac")
                                + QStringList{QStringLiteral("-color_trc"), transfer}});
        }
        return TestMedia::makeClipAmong(recipes, QStringLiteral("realkinds-") + name);
    }
    if (name == QLatin1String("dvb.ts") || name == QLatin1String("dvbwrap.ts")
        || name == QLatin1String("dvbwrapafter.ts")) {
        // A DVD subtitle made by spumux, turned into a DVB one by ffmpeg. As
        // a recording cut from a broadcast: its sound starts 1.5 s before
        // the first picture, and the subtitle's first event 3 s after the
        // sound.
        const QString withSubtitle = TestMedia::dvdSubtitleProgramStream(QStringLiteral("320x180"), 6);
        if (withSubtitle.isEmpty())
            return QString();
        // The 33-bit clock (95443.72 s at 90 kHz) wraps 3 s into the
        // recording, 1.5 s into its picture: ffmpeg's muxer adds 1.4 s to
        // the offset.
        // Or 4.5 s in, 3 s into its picture, the subtitle's first event
        // coming 2.255 s into it.
        // The two whose subtitle comes at the same offset come from one
        // ffmpeg run.
        const bool after = name == QLatin1String("dvbwrapafter.ts");
        QList<QPair<QString, QStringList>> recipes;
        const QStringList files = after ? QStringList{name}
                                        : QStringList{QStringLiteral("dvb.ts"), QStringLiteral("dvbwrap.ts")};
        for (const QString &file : files) {
            QStringList wrap;
            if (file == QLatin1String("dvbwrap.ts"))
                wrap = QStringList{QStringLiteral("-output_ts_offset"), QStringLiteral("95439.3")};
            if (after)
                wrap = QStringList{QStringLiteral("-output_ts_offset"), QStringLiteral("95437.8")};
            recipes.append(
                {QStringLiteral("realkinds-") + file,
                 lavfi(SyncMarkers::video(QStringLiteral("320x180"), QStringLiteral("25"), kindClipSeconds))
                     + lavfi(SyncMarkers::beeps(48000, kindClipSeconds)) + lavfi(SyncMarkers::beeps(48000, kindClipSeconds))
                     + QStringList{QStringLiteral("-itsoffset"), after ? QStringLiteral("2.775") : QStringLiteral("2"),
                                   QStringLiteral("-i"), withSubtitle}
                     + kindSplit("-map 0:v -map 1:a -map 2:a -map 3:s -vf trim=start=1.5 -c:v libx264 -preset veryfast "
                                 "-pix_fmt yuv420p -c:a:0 mp2 -c:a:1 ac3 -c:s dvbsub -metadata:s:a:0 language=eng "
                                 "-metadata:s:a:1 language=ger -metadata:s:s:0 language=eng")
                     + wrap});
        }
        return TestMedia::makeClipAmong(recipes, QStringLiteral("realkinds-") + name);
    }
    if (name == QLatin1String("pgs.m2ts")) {
        // A PGS subtitle beside H.264 and AC-3 in 192-byte packets, as a
        // Blu-ray disc holds them (ffmpeg's m2ts mode marks the stream as a
        // Blu-ray subtitle, where its plain transport stream holds it as
        // data). Its sound starts 1.5 s before the first picture, the
        // subtitle's first event 2.5 s after the sound.
        const QString subtitle = TestMedia::pgsSubtitle(320, 180, {{0, 0.8}, {1.2, 1.8}, {2.2, 2.8}});
        if (subtitle.isEmpty())
            return QString();
        return TestMedia::makeClip(
            QStringLiteral("realkinds-pgs.m2ts"),
            lavfi(SyncMarkers::video(QStringLiteral("320x180"), QStringLiteral("25"), kindClipSeconds))
                + lavfi(SyncMarkers::beeps(48000, kindClipSeconds))
                + QStringList{QStringLiteral("-itsoffset"), QStringLiteral("2.5"), QStringLiteral("-i"), subtitle}
                + kindSplit("-map 0:v -map 1:a -map 2:s -vf trim=start=1.5 -c:v libx264 -preset veryfast -pix_fmt yuv420p "
                            "-c:a ac3 -c:s copy -f mpegts -mpegts_m2ts_mode 1"));
    }
    if (name == QLatin1String("dvb.mkv")) {
        const QString recording = makeInput(QStringLiteral("dvb.ts"));
        if (recording.isEmpty())
            return QString();
        return TestMedia::makeClip(QStringLiteral("realkinds-dvb.mkv"),
                                   QStringList{QStringLiteral("-i"), recording} + kindSplit("-map 0 -c copy"));
    }
    qWarning("no recipe for %s", qPrintable(name));
    return QString();
}

void TestRealKinds::initTestCase()
{
    if (!prepare())
        return;
    const QString problem = m_table.makeInputs(kindRows, [this](const QString &name) { return makeInput(name); });
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    for (const KindRow &row : kindRows) {
        Run &run = m_table.addRun(row.name, row.input, row.container, row.settings);
        // What is said of an HDR source names it: such rows share starts and
        // count the lines naming their input. The other texts name no file.
        const bool saidNamesTheInput = qstrcmp(row.said, saidToneMapped) == 0 || qstrcmp(row.said, saidKept) == 0;
        run.ownConsole = row.refused || (*row.said != '\0' && !saidNamesTheInput);
        // The animations' frames keep their own times through both passes
        // the defaults run; the other rows are not about the passes.
        if (!RealInputRuns::isOneOf(row.input, animations))
            run.settings << RealInputRuns::x264OnePass;
    }
    m_table.shareStarts = true;
    m_table.runAll();
}

void TestRealKinds::convertsAsTheSourceIs_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("inputName");
    QTest::addColumn<int>("audioTracks");
    QTest::addColumn<QString>("said");
    QTest::addColumn<QString>("transfer");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<bool>("subtitleBeside");
    int index = 0;
    for (const KindRow &row : kindRows)
        QTest::newRow(row.name) << index++ << QString::fromLatin1(row.input) << row.audioTracks
                                << QString::fromLatin1(row.said) << QString::fromLatin1(row.transfer) << row.refused
                                << QString::fromLatin1(row.subtitle) << row.subtitleBeside;
}

void TestRealKinds::convertsAsTheSourceIs()
{
    QFETCH(int, index);
    QFETCH(QString, inputName);
    QFETCH(int, audioTracks);
    QFETCH(QString, said);
    QFETCH(QString, transfer);
    QFETCH(bool, refused);
    QFETCH(QString, subtitle);
    QFETCH(bool, subtitleBeside);
    QVERIFY(size_t(index) < m_table.runs.size());
    const Run &run = *m_table.runs.at(size_t(index));
    if (refused) {
        // Ended by itself, no job, said once why.
        QVERIFY2(run.ended && run.output().isEmpty() && !run.console.contains(" finished!"),
                 run.console.right(3000).constData());
        QVERIFY2(run.console.count(said.toUtf8()) >= 1, run.console.right(3000).constData());
        QVERIFY2(!run.console.contains("frame count"), run.console.right(3000).constData());
        return;
    }
    QVERIFY2(run.closed() && run.jobFinished(), run.console.right(3000).constData());
    const QString output = run.output();
    QVERIFY2(!output.isEmpty(), run.console.right(3000).constData());

    const InputComparison::MediaFacts expected = InputComparison::read(run.input);
    const InputComparison::MediaFacts result = InputComparison::read(output);
    QVERIFY2(result.valid(), qPrintable(result.problem));
    QCOMPARE(result.ofType(QStringLiteral("video")).size(), 1);
    QCOMPARE(int(result.ofType(QStringLiteral("audio")).size()), audioTracks);
    // The subtitle as the source has it, in the file itself; none where the
    // container can't hold it.
    const QList<InputComparison::StreamFacts> subtitles = result.ofType(QStringLiteral("subtitle"));
    QStringList held;
    for (const InputComparison::StreamFacts &stream : subtitles)
        held << (stream.language.isEmpty() ? stream.codec : stream.codec + QLatin1Char(' ') + stream.language);
    QCOMPARE(held, subtitle.isEmpty() ? QStringList() : QStringList{subtitle});
    // Written beside the result: one .sup of the result's name, its times
    // on the result's clock.
    const QFileInfoList beside =
        QDir(QFileInfo(output).path()).entryInfoList({QFileInfo(output).completeBaseName() + QStringLiteral("_*.sup")});
    QCOMPARE(beside.size(), subtitleBeside ? 1 : 0);
    if (!subtitle.isEmpty() || subtitleBeside) {
        // Every event shown when the source shows it, against the picture.
        const QList<double> wanted = eventsAgainstThePicture(run.input);
        const QList<double> got = subtitleBeside ? eventsAgainstThePicture(beside.first().filePath(), output)
                                                 : eventsAgainstThePicture(output);
        QVERIFY(!wanted.isEmpty());
        QCOMPARE(got.size(), wanted.size());
        for (int i = 0; i < wanted.size(); ++i)
            QVERIFY2(std::abs(got.at(i) - wanted.at(i)) <= 0.040,
                     qPrintable(QStringLiteral("subtitle event %1 at %2 s after the picture, the input's at %3 s")
                                    .arg(i)
                                    .arg(got.at(i))
                                    .arg(wanted.at(i))));
    }
    // Every frame where the input has it; where there is sound, as the
    // pass that reads the markers decoded the pictures.
    const QList<double> inputTimes = audioTracks > 0 ? SyncMarkers::pictureTimes(run.input).toList() : frameTimes(run.input);
    const QList<double> outputTimes = audioTracks > 0 ? SyncMarkers::pictureTimes(output).toList() : frameTimes(output);
    // An animated PNG tells no length: it lasts to the end of its last
    // frame, shown as long as the one before it.
    double inputDuration = expected.duration;
    if (inputDuration <= 0 && inputTimes.size() >= 2)
        inputDuration = 2 * inputTimes.last() - inputTimes.at(inputTimes.size() - 2);
    QVERIFY2(std::abs(result.duration - inputDuration) <= 0.2,
             qPrintable(QStringLiteral("%1 s against the input's %2 s").arg(result.duration).arg(inputDuration)));
    QCOMPARE(outputTimes.size(), inputTimes.size());
    for (int i = 0; i < inputTimes.size(); ++i)
        QVERIFY2(std::abs(outputTimes.at(i) - inputTimes.at(i)) <= 0.020,
                 qPrintable(QStringLiteral("frame %1 at %2 s, the input's at %3 s")
                                .arg(i)
                                .arg(outputTimes.at(i))
                                .arg(inputTimes.at(i))));

    // In sync at every marker, each audio track against the picture.
    for (int track = 0; track < audioTracks; ++track) {
        const QStringList drift = SyncMarkers::differences(run.input, track, output, track);
        QVERIFY2(drift.isEmpty(), qPrintable(QStringLiteral("audio %1: ").arg(track) + drift.join(QStringLiteral("; "))));
    }

    if (!transfer.isEmpty()) {
        // What the picture was turned into is what it is flagged as: SDR as
        // BT.709, HDR kept with the source's description and metadata.
        QCOMPARE(videoValue(output, "color_transfer"), transfer);
        const bool kept = transfer != QLatin1String("bt709");
        for (const char *entry : {"color_primaries", "color_space", "color_range"}) {
            const QString wanted = kept ? videoValue(run.input, entry)
                                        : (qstrcmp(entry, "color_range") == 0 ? QStringLiteral("tv")
                                                                              : QStringLiteral("bt709"));
            QCOMPARE(videoValue(output, entry), wanted);
        }
        if (kept)
            QVERIFY2(videoValue(output, "pix_fmt").endsWith(QLatin1String("p10le")),
                     qPrintable(videoValue(output, "pix_fmt")));
        // x265 takes the mastering display and light levels; ProRes has no
        // place for them.
        if (transfer == QLatin1String("smpte2084") && videoValue(output, "codec_name") == QLatin1String("hevc")) {
            const QByteArray sideData = InputComparison::toolOutput(
                QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"), QStringLiteral("v:0"),
                 QStringLiteral("-read_intervals"), QStringLiteral("%+#1"), QStringLiteral("-show_entries"),
                 QStringLiteral("frame_side_data"), QStringLiteral("-of"), QStringLiteral("default=nw=1"), output});
            for (const char *fact : {"max_luminance=10000000/10000", "min_luminance=50/10000", "max_content=1000",
                                     "max_average=400", "red_x=34000/50000", "white_point_y=16450/50000"})
                QVERIFY2(sideData.contains(fact), sideData.constData());
        }
    }
    if (said.isEmpty())
        QVERIFY2(ProgramRun::countOutsideRunSummary(run.console, "left out") == 0, run.console.right(3000).constData());
    else
        QVERIFY2(run.saidOf(said.toUtf8()) == 1, run.console.right(3000).constData());
}

QTEST_GUILESS_MAIN(TestRealKinds)
#include "tst_realkinds.moc"
