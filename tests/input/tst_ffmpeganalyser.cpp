/*
 * Checks FfmpegAnalyser, and the command line FFmpegCallGenerator builds for it, partly with the
 * installed ffmpeg on small generated clips and partly with a FakeTool that replays scripted
 * output. A test sets the tool path and mode through prepare(), adds a video id, timeout or cache
 * where it needs one, and lets runAnalyser() start the analysis and wait for its finished signal.
 * Values, stream mappings and the failure state are read after that. The scripted reports end with
 * exit code 1, as ffmpeg does without an output file, and the analyser has to accept that as a
 * good run.
 */
#include "input/AnalyserTestKit.h"
#include "support/TestTimeouts.h"
#include "input/InputTestFiles.h"

#include "core/CommandText.h"
#include "core/helpers/Sizes.h"
#include "core/tables/ResourceTables.h"
#include "input/analysers/FfmpegAnalyser.h"
#include "input/analysers/FfmpegAnalyserCall.h"
#include "support/FakeTool.h"
#include "support/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using Values = QHash<QString, QString>;

namespace {

// A good run is recognised with the help of this closing line: exit code 1 alone does not tell it
// from a missing input, which ends with the same code.
const QString noOutput = QStringLiteral("At least one output file must be specified");

// A fake ffmpeg that prints the report on its error output and ends the way
// ffmpeg 5.1 does when no output file is named.
QString reportScenario(const QString &report)
{
    // Each report line becomes one "err" line of the scenario, with backslashes doubled. The
    // closing ffmpeg message and "exit 1" follow, so a report of two lines gives four scenario
    // lines.
    QString scenario;
    for (const QString &line : report.split(QLatin1Char('\n')))
        scenario += QStringLiteral("err ") + QString(line).replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
                    + QLatin1Char('\n');
    return scenario + QStringLiteral("err ") + noOutput + QStringLiteral("\nexit 1\n");
}

// One section of a scenario that applies to the runs whose arguments hold
// the match text.
QString section(const QString &match, const QString &body)
{
    // The body has to end with a line break, because sections are joined by plain concatenation
    // and the next "[match" must begin its own line.
    return QStringLiteral("[match %1]\n").arg(match) + body;
}

const QString workedExample = QStringLiteral(
    "ffmpeg version 5.1 Copyright (c) 2000-2022 the FFmpeg developers\n"
    "Input #0, matroska,webm, from 'movie.mkv':\n"
    "  Duration: 01:32:03.56, start: 0.000000, bitrate: 9871 kb/s\n"
    "    Stream #0:0(eng): Video: h264 (High), yuv420p, 1920x1080 [SAR 1:1 DAR 16:9], 23.98 fps, 23.98 tbr, "
    "1k tbn, 47.95 tbc (default)\n"
    "    Stream #0:1(eng): Audio: dts (DTS), 48000 Hz, 5.1(side), s16, 1536 kb/s (default)\n"
    "    Stream #0:2(ger): Audio: ac3, 48000 Hz, stereo, fltp, 192 kb/s");

// Streams 1 and 2 share packet id 0x1100, as a TrueHD track and its AC-3 core do on a Blu-ray
// disc. The mapping tests depend on this pair and on the subtitle stream at the end.
const QString blurayStreams = QStringLiteral(
    "Input #0, mpegts, from 'bluray:/disc':\n"
    "  Duration: 01:32:03.56, start: 11.650000, bitrate: 30000 kb/s\n"
    "  Stream #0:0[0x1011]: Video: h264 (High), yuv420p, 1920x1080 [SAR 1:1 DAR 16:9], 23.98 fps, 23.98 tbr, "
    "90k tbn, 47.95 tbc\n"
    "  Stream #0:1[0x1100](eng): Audio: truehd, 48000 Hz, 7.1, s32 (24 bit)\n"
    "  Stream #0:2[0x1100](eng): Audio: ac3, 48000 Hz, 5.1(side), fltp, 640 kb/s\n"
    "  Stream #0:3[0x1101](ger): Audio: dts (DTS), 48000 Hz, 5.1(side), fltp, 1536 kb/s\n"
    "  Stream #0:4[0x1200]: Subtitle: hdmv_pgs_subtitle, 1920x1080");

// A disc folder: BDMV with playlists and their (empty) clips.
struct BlurayFolder
{
    // Removes the disc folder when the struct goes out of scope, so it has to outlive the analysis
    // that is given its paths.
    QTemporaryDir root;
    QString disc;
    // A constructor cannot return a result, so failures are collected here; a test checks it
    // before using the folder.
    bool ok = false;

    // Gives each playlist one clip of its own, numbered in list order: the first playlist refers
    // to 00001.m2ts, the second to 00002.m2ts.
    explicit BlurayFolder(const QStringList &playlists)
    {
        // Quotes, blanks and a shell substitution in the name reveal a path that loses its quoting
        // on the way into the command line.
        disc = root.filePath(QStringLiteral("My \"Disc\" $(x)"));
        QDir dir(disc);
        ok = root.isValid() && dir.mkpath(QStringLiteral("BDMV/PLAYLIST")) && dir.mkpath(QStringLiteral("BDMV/STREAM"));
        int clip = 1;
        for (const QString &name : playlists) {
            const QString clipName = QStringLiteral("%1").arg(clip++, 5, 10, QLatin1Char('0'));
            QFile mpls(dir.filePath(QStringLiteral("BDMV/PLAYLIST/") + name));
            // The leading test of ok keeps an earlier failure: once it is false nothing more is
            // opened, and a later success cannot turn it back to true.
            ok = ok && mpls.open(QIODevice::WriteOnly) && mpls.write(mplsBytes({clipName})) > 0;
            QFile m2ts(dir.filePath(QStringLiteral("BDMV/STREAM/") + clipName + QStringLiteral(".m2ts")));
            ok = ok && m2ts.open(QIODevice::WriteOnly);
        }
    }
    QString playlist(const QString &name) const { return disc + QStringLiteral("/BDMV/PLAYLIST/") + name; }
};

struct FfmpegRun
{
    // True for exactly one finished signal, so both a timeout and a second signal make the test
    // fail.
    bool finishedOnce = false;
    int redoCount = 0;
};

// Has to come before start(). In these tests mode 0 reads the video, 1 the audio, 2 both, 3 the
// stream mappings, 4 the usable playlists of a disc folder and 10 a chain of playlists.
void prepare(FfmpegAnalyser &analyser, const QString &ffmpeg, int mode)
{
    analyser.setToolPath(QStringLiteral("ffmpeg"), ffmpeg);
    analyser.setMode(mode);
}

FfmpegRun runAnalyser(FfmpegAnalyser &analyser, const QString &input, int timeoutMs = 20000)
{
    // Both spies are connected before start(), or a signal emitted during that call would be
    // missed.
    QSignalSpy finished(&analyser, &Analyser::finished);
    QSignalSpy redo(&analyser, &FfmpegAnalyser::redoAnalyse);
    analyser.start(input);
    FfmpegRun run;
    run.finishedOnce = waitForFinished(finished, timeoutMs) == 1;
    run.redoCount = redo.count();
    return run;
}

QString realFfmpeg()
{
    // Gives an empty text when ffmpeg is not on the search path.
    return QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
}

} // namespace

// Slots ending in FakeTool run against scripted output and slots beginning with realFfmpeg start
// the installed program. The analyserCall slots run no analysis, they look at the command line
// alone.
class TestFfmpegAnalyser : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void analyserCallKeepsEveryArgument_data();
    void analyserCallKeepsEveryArgument();
    void analyserCallOfPlaylistOpensItsDisc();
    void analyserCallNeedsTheTool();

    void realFfmpegVideoAnalysis_data();
    void realFfmpegVideoAnalysis();
    void realFfmpegVideoOfTheVideoId_data();
    void realFfmpegVideoOfTheVideoId();
    void realFfmpegStreamMapping_data();
    void realFfmpegStreamMapping();
    void realFfmpegRawVideoInput();
    void realFfmpegMissingInputFails();

    void reportLinesFakeTool_data();
    void reportLinesFakeTool();
    void mappingOfBlurayStreamsFakeTool();
    void sharedPacketIdTakesTheEarlierIndexFakeTool();
    void usablePlaylistsFakeTool();
    void playlistChainFakeTool();
    void encryptedPlaylistEndsChainFakeTool();
    void failedRunsFakeTool_data();
    void failedRunsFakeTool();
    void everyAnalysisRunsFfmpegFakeTool();
    void startWhileRunningIsIgnoredFakeTool();
};

void TestFfmpegAnalyser::initTestCase()
{
    loadResources();
    // When this fails, Qt Test runs none of the other slots, not even those that use a fake tool.
    QVERIFY2(!realFfmpeg().isEmpty(), "ffmpeg is not installed");
}

void TestFfmpegAnalyser::analyserCallKeepsEveryArgument_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("arguments");
    // The name holds a list separator, a pipe, a semicolon and a shell substitution; it has to
    // arrive as one single argument.
    const QString odd = QStringLiteral("/m/a \"b\" $(rm -rf x); c|d ### e.mkv");
    QTest::newRow("odd name") << odd << 0 << QStringList{"-i", odd};
    // The quotes around the input belong to the list notation and must not reach ffmpeg as part of
    // the file name.
    QTest::newRow("quoted input") << QStringLiteral("\"/m/a b.mkv\"") << 3 << QStringList{"-i", "/m/a b.mkv"};
    // A separator inside quotes is part of the name. The list therefore has two entries, and the
    // call opens the first.
    QTest::newRow("list: first input") << QStringLiteral("\"/m/a :*: b.mkv\" :*: \"/m/c.mkv\"") << 0
                                       << QStringList{"-i", "/m/a :*: b.mkv"};
    // Without the "file:" prefix ffmpeg would take "http:" for a protocol and try to open a
    // network address.
    QTest::newRow("relative name is a file") << QStringLiteral("http:x.mkv") << 0
                                             << QStringList{"-i", "file:http:x.mkv"};
    const QStringList probe{"-analyzeduration", "100M", "-probesize", "100M"};
    // The extension is matched regardless of case. The expected list holds the probe options two
    // times, so a change that gives them once will fail here.
    QTest::newRow("transport stream probes twice") << QStringLiteral("/m/00001.M2TS") << 0
                                                   << probe + probe + QStringList{"-i", "/m/00001.M2TS"};
    QTest::newRow("flv") << QStringLiteral("/m/x.flv") << 1 << probe + probe + QStringList{"-i", "/m/x.flv"};
    QTest::newRow("disc folder") << QStringLiteral("/discs/A B") << 4 << QStringList{"-i", "bluray:/discs/A B"};
}

void TestFfmpegAnalyser::analyserCallKeepsEveryArgument()
{
    QFETCH(QString, input);
    QFETCH(int, mode);
    QFETCH(QStringList, arguments);
    // The path of an existing program is needed even though nothing is run, since the generator
    // returns an empty call when the tool is not found.
    const QString call = FFmpegCallGenerator::analyserCall(input, mode, realFfmpeg());
    // Splitting the call again shows that the quoting can be undone: whatever was put in has to
    // come out as the same separate arguments.
    QCOMPARE(CommandText::splitArguments(call), QStringList{realFfmpeg()} + arguments);
}

// The playlist file itself is not opened. Its number goes into "-playlist" without leading zeros,
// 00800.mpls becoming 800, and the input is the folder that holds BDMV.
void TestFfmpegAnalyser::analyserCallOfPlaylistOpensItsDisc()
{
    BlurayFolder folder({QStringLiteral("00800.mpls")});
    QVERIFY(folder.ok);
    const QString call = FFmpegCallGenerator::analyserCall(QLatin1Char('"') + folder.playlist("00800.mpls") + '"',
                                                           10, realFfmpeg());
    const QStringList probe{"-analyzeduration", "100M", "-probesize", "100M"};
    const QStringList expected = QStringList{realFfmpeg()} + probe + probe
                                 + QStringList{"-playlist", "800", "-i", QStringLiteral("bluray:") + folder.disc};
    QCOMPARE(CommandText::splitArguments(call), expected);
}

void TestFfmpegAnalyser::analyserCallNeedsTheTool()
{
    // Each of the three calls returns an empty text and leaves one error message. The messages are
    // compared as a list, so the order of the calls matters.
    MessageRecorder messages;
    QCOMPARE(FFmpegCallGenerator::analyserCall(QStringLiteral("/m/a.mkv"), 0, QString()), QString());
    QCOMPARE(FFmpegCallGenerator::analyserCall(QStringLiteral("/m/a.mkv"), 0, QStringLiteral("/nowhere/ffmpeg")),
             QString());
    // A pair of quotes is an input with nothing in it. The tool path is valid here, so the missing
    // input is what gets reported.
    QCOMPARE(FFmpegCallGenerator::analyserCall(QStringLiteral("\"\""), 10, realFfmpeg()), QString());
    QCOMPARE(messages.texts(ERROR),
             (QStringList{QStringLiteral("FFmpeg->analyserCall does not know the ffmpeg file location,.."),
                          QStringLiteral("FFmpeg->analyserCall: ffmpeg does not exist at /nowhere/ffmpeg!"),
                          QStringLiteral("FFmpeg->analyserCall: no input given!")}));
}

// H.264 is reported as "avc", while a raw video format keeps its name together with the code in
// brackets.
void TestFfmpegAnalyser::realFfmpegVideoAnalysis_data()
{
    QTest::addColumn<QString>("clip");
    QTest::addColumn<QString>("format");
    QTest::newRow("mkv") << TestMedia::mkvClip() << "avc";
    QTest::newRow("mp4") << TestMedia::mp4Clip() << "avc";
    QTest::newRow("y4m") << TestMedia::y4mClip() << "rawvideo (I420 / 0x30323449)";
}

void TestFfmpegAnalyser::realFfmpegVideoAnalysis()
{
    QFETCH(QString, clip);
    QFETCH(QString, format);
    QVERIFY(!clip.isEmpty());
    FfmpegAnalyser analyser;
    prepare(analyser, realFfmpeg(), 0);
    const FfmpegRun run = runAnalyser(analyser, clip);
    QVERIFY(run.finishedOnce);
    QVERIFY2(!analyser.runFailed(), qPrintable(analyser.failureReason()));
    // A picture size was read, so no second analysis is requested. The mapping runs further down
    // read none and do get the signal.
    QCOMPARE(run.redoCount, 0);
    QCOMPARE(analyser.value("video_format"), format);
    QCOMPARE(analyser.value("video_width"), QStringLiteral("320"));
    QCOMPARE(analyser.value("video_height"), QStringLiteral("240"));
    QCOMPARE(analyser.value("video_aspectRatio"), QStringLiteral("1:1"));
    QCOMPARE(analyser.value("video_fps"), QStringLiteral("25"));
    // ffmpeg prints the duration in hundredths.
    const double duration = TestMedia::probe(clip).value("format").toObject().value("duration").toString().toDouble();
    const double length = analyser.value("video_length").toDouble();
    // Rounding to hundredths can be off by up to 0.005 s; the extra 0.0001 leaves room for
    // floating point error.
    QVERIFY2(qAbs(length - duration) <= 0.0051, qPrintable(analyser.value("video_length")));
    // The frame count is derived from the printed length, not read from the file: 25 times the
    // length plus 0.5, cut to a whole number.
    QCOMPARE(analyser.value("video_framecount"), QString::number(qint64(25 * length + 0.5)));
    QVERIFY(analyser.value("video_bitrate").toInt() > 0);
    // Mode 0 leaves the audio values empty even for the MKV and MP4 clips, which have two audio
    // streams.
    QCOMPARE(analyser.value("audio_format"), QString());
}

namespace {

// Two video streams that differ in size and rate: 160x120 at 25 fps first,
// 320x240 at 10 fps second, one second each.
QString twoVideoStreamClip(const QString &extension)
{
    // Both inputs are mapped explicitly, since ffmpeg by default puts just one video stream into
    // the output. The order of the two maps makes 160x120 stream 0 and 320x240 stream 1.
    return TestMedia::makeClip(QStringLiteral("twovideos.") + extension,
                               {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=1", "-f", "lavfi", "-i",
                                "testsrc2=size=320x240:rate=10:duration=1", "-map", "0", "-map", "1", "-c:v",
                                "mpeg2video"});
}

} // namespace

void TestFfmpegAnalyser::realFfmpegVideoOfTheVideoId_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("videoId");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("fps");
    QTest::newRow("no id") << "mkv" << "" << "160" << "120" << "25";
    QTest::newRow("first") << "mkv" << "0" << "160" << "120" << "25";
    QTest::newRow("second") << "mkv" << "1" << "320" << "240" << "10";
    // An id that fits no stream falls back to the first video stream instead of failing.
    QTest::newRow("unknown id") << "mkv" << "2" << "160" << "120" << "25";
    // MP4 shows track ids in brackets; track 1 is the first stream, but id 1
    // is the second video stream.
    QTest::newRow("mp4 second") << "mp4" << "1" << "320" << "240" << "10";
    // Transport streams are named by their packet ids (0x100 and 0x101).
    QTest::newRow("ts packet id of the second") << "ts" << "257" << "320" << "240" << "10";
    // 256 is 0x100 in decimal. The id is given in decimal while ffmpeg prints it in hexadecimal.
    QTest::newRow("ts packet id of the first") << "ts" << "256" << "160" << "120" << "25";
}

void TestFfmpegAnalyser::realFfmpegVideoOfTheVideoId()
{
    QFETCH(QString, extension);
    QFETCH(QString, videoId);
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(QString, fps);
    const QString clip = twoVideoStreamClip(extension);
    QVERIFY(!clip.isEmpty());
    FfmpegAnalyser analyser;
    prepare(analyser, realFfmpeg(), 0);
    // Has to be set before the run, as the report lines are matched against it while they are
    // read.
    analyser.setVideoID(videoId);
    const FfmpegRun run = runAnalyser(analyser, clip);
    QVERIFY(run.finishedOnce);
    QVERIFY2(!analyser.runFailed(), qPrintable(analyser.failureReason()));
    QCOMPARE(analyser.value("video_width"), width);
    QCOMPARE(analyser.value("video_height"), height);
    QCOMPARE(analyser.value("video_fps"), fps);
    const double length = analyser.value("video_length").toDouble();
    // A lower bound is enough, because the exact length depends on the container. The frame count
    // below is then checked against the length that was read.
    QVERIFY2(length > 0.5, qPrintable(analyser.value("video_length")));
    QCOMPARE(analyser.value("video_framecount"), QString::number(qint64(fps.toDouble() * length + 0.5)));
}

// The keys are ffmpeg's stream indexes. With the video at 0, audio streams 1 and 2 get the audio
// positions 0 and 1. The MKV report shows no ids in brackets, so the two mappings built from such
// ids stay empty; the MP4 tracks show 2 and 3.
void TestFfmpegAnalyser::realFfmpegStreamMapping_data()
{
    QTest::addColumn<QString>("clip");
    QTest::addColumn<Values>("audioIndexes");
    QTest::addColumn<Values>("mplayerIds");
    QTest::addColumn<Values>("mediaInfoIndexes");
    QTest::newRow("mkv") << TestMedia::mkvClip() << Values{{"1", "0"}, {"2", "1"}} << Values{} << Values{};
    // MP4 shows track ids in brackets.
    QTest::newRow("mp4") << TestMedia::mp4Clip() << Values{{"1", "0"}, {"2", "1"}} << Values{{"1", "2"}, {"2", "3"}}
                         << Values{{"1", "0"}, {"2", "1"}};
}

void TestFfmpegAnalyser::realFfmpegStreamMapping()
{
    QFETCH(QString, clip);
    QFETCH(Values, audioIndexes);
    QFETCH(Values, mplayerIds);
    QFETCH(Values, mediaInfoIndexes);
    FfmpegAnalyser analyser;
    prepare(analyser, realFfmpeg(), 3);
    const FfmpegRun run = runAnalyser(analyser, clip);
    QVERIFY(run.finishedOnce);
    QVERIFY(!analyser.runFailed());
    QCOMPARE(run.redoCount, 1); // mapping runs never read a size
    QCOMPARE(analyser.videoIndexMapping(), (Values{{"0", "0"}}));
    QCOMPARE(analyser.audioIndexMapping(), audioIndexes);
    QCOMPARE(analyser.mplayerIdMapping(), mplayerIds);
    QCOMPARE(analyser.mediaInfoIndexMapping(), mediaInfoIndexes);
    QCOMPARE(analyser.ffmpegVideoCount(), 1);
    QVERIFY(!analyser.isRawVideo());
}

void TestFfmpegAnalyser::realFfmpegRawVideoInput()
{
    // Writes a bare H.264 stream without a container around it, which is what isRawVideo() has to
    // tell from the MKV and MP4 clips.
    const QString clip = TestMedia::makeClip(QStringLiteral("raw.264"),
                                             {"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=25", "-frames:v", "5",
                                              "-c:v", "libx264", "-preset", "ultrafast"});
    QVERIFY(!clip.isEmpty());
    FfmpegAnalyser analyser;
    prepare(analyser, realFfmpeg(), 3);
    QVERIFY(runAnalyser(analyser, clip).finishedOnce);
    QVERIFY(analyser.isRawVideo());
    QCOMPARE(analyser.ffmpegVideoCount(), 1);
}

void TestFfmpegAnalyser::realFfmpegMissingInputFails()
{
    QTemporaryDir folder;
    // The folder is real but the file is not created, so ffmpeg itself has to report the error.
    const QString missing = folder.filePath(QStringLiteral("gone.mkv"));
    MessageRecorder messages;
    FfmpegAnalyser analyser;
    prepare(analyser, realFfmpeg(), 0);
    const FfmpegRun run = runAnalyser(analyser, missing);
    QVERIFY(run.finishedOnce);
    QVERIFY(analyser.runFailed());
    QCOMPARE(analyser.value("video_width"), QString());
    // Status 0 means that the process ended normally, so the failure has to come from what ffmpeg
    // printed and not from a crash.
    const QStringList errors = messages.containing(ERROR, QStringLiteral("Error code: 1, status: 0"));
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors.at(0).contains(QStringLiteral("No such file or directory")));
}

// A key left out of the expected values has to be empty after the run, so each row also checks
// what must not be reported.
void TestFfmpegAnalyser::reportLinesFakeTool_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("report");
    QTest::addColumn<Values>("expected");

    // 01:32:03.56 is 5523.56 s, and 23.98 fps is taken as 23.976. Their product is about
    // 132432.87, which rounds to 132433 frames.
    const Values video{{"video_bitrate", "9871"},  {"video_length", "5523.56"},   {"video_format", "avc"},
                       {"video_width", "1920"},    {"video_height", "1080"},      {"video_aspectRatio", "1:1"},
                       {"video_fps", "23.976"},    {"video_framecount", "132433"}};
    const Values audio{{"audio_format", "dts (DTS)"}, {"audio_samplerate", "48000"}, {"audio_channels", "5.1(side)"},
                       {"audio_bitrate", "1536"},     {"audio_count", "2"}};
    // The two sets share no key, so merging them loses nothing.
    Values both = video;
    both.insert(audio);
    QTest::newRow("worked example, video and audio") << 2 << workedExample << both;
    QTest::newRow("mode 0: video only") << 0 << workedExample << video;
    QTest::newRow("mode 1: audio only") << 1 << workedExample << audio;

    // An unknown duration gives the length "0" and no frame count, and an unknown bitrate leaves
    // that value empty. The profile in brackets stays part of the format here.
    QTest::newRow("duration N/A") << 0
                                  << "Input #0, mpeg, from 'x':\n  Duration: N/A, start: N/A, bitrate: N/A\n"
                                     "  Stream #0:0: Video: mpeg2video (Main), yuv420p(tv, top first), 720x576 "
                                     "[SAR 16:15 DAR 4:3], 25 fps, 25 tbr, 90k tbn"
                                  << Values{{"video_length", "0"}, {"video_format", "mpeg2video (Main)"},
                                            {"video_width", "720"}, {"video_height", "576"},
                                            {"video_aspectRatio", "16:15"}, {"video_fps", "25"}};
    // The stream line has no fps entry, so the rate comes from tbr. "max." before the size and PAR
    // in place of SAR must not get in the way. 10 s at 29.97 are 299.7, rounded to 300 frames.
    QTest::newRow("29.97 tbr, PAR, max. rate") << 0
                                               << "Input #0, avi, from 'x':\n  Duration: 00:00:10.00, bitrate: N/A\n"
                                                  "  Stream #0:0: Video: mpeg4, yuv420p, max. 640x480 [PAR 8:9 DAR "
                                                  "4:3], 29.97 tbr, 29.97 tbn"
                                               << Values{{"video_length", "10"}, {"video_format", "mpeg4"},
                                                         {"video_width", "640"}, {"video_height", "480"},
                                                         {"video_aspectRatio", "8:9"}, {"video_fps", "29.97"},
                                                         {"video_framecount", "300"}};
    // 59.94 is replaced by the more exact 59.9401, which gives 60 frames for one second. The line
    // has no SAR, so no aspect ratio is expected.
    QTest::newRow("59.94 fps") << 0
                               << "Input #0, mpegts, from 'x':\n  Duration: 00:00:01.00, bitrate: 100 kb/s\n"
                                  "  Stream #0:0[0x100]: Video: h264, yuv420p, 1280x720, 59.94 fps, 59.94 tbr"
                               << Values{{"video_bitrate", "100"}, {"video_length", "1"}, {"video_format", "avc"},
                                         {"video_width", "1280"}, {"video_height", "720"}, {"video_fps", "59.9401"},
                                         {"video_framecount", "60"}};
    // Neither 1500 fps nor 1k tbr is accepted as a frame rate. The value falls back to 25, which
    // makes 50 frames in 2 s.
    QTest::newRow("implausible rate, 1k tbr") << 0
                                              << "Input #0, flv, from 'x':\n  Duration: 00:00:02.00, bitrate: N/A\n"
                                                 "  Stream #0:0: Video: flv1, yuv420p, 320x240, 1500 fps, 1k tbr"
                                              << Values{{"video_length", "2"}, {"video_format", "flv1"},
                                                        {"video_width", "320"}, {"video_height", "240"},
                                                        {"video_fps", "25"}, {"video_framecount", "50"}};
    // The index follows a dot in this form. Stream 0.2 is printed twice but counted once, so the
    // count is 2, and the other values come from the first audio stream. A plain "5.1" becomes 6
    // channels, unlike "5.1(side)" in the worked example.
    QTest::newRow("layouts and old stream form") << 1
                                                 << "Input #0, ts, from 'x':\n"
                                                    "  Stream #0.1[0x1100](eng): Audio: ac3, 48000 Hz, 5.1, s16, "
                                                    "448 kb/s\n"
                                                    "  Stream #0.2[0x1101]: Audio: mp2, 48000 Hz, stereo, s16, "
                                                    "192 kb/s\n"
                                                    "  Stream #0.2[0x1101]: Audio: mp2, 48000 Hz, stereo, s16, "
                                                    "192 kb/s"
                                                 << Values{{"audio_format", "ac3"}, {"audio_samplerate", "48000"},
                                                           {"audio_channels", "6"}, {"audio_bitrate", "448"},
                                                           {"audio_count", "2"}};
}

void TestFfmpegAnalyser::reportLinesFakeTool()
{
    QFETCH(int, mode);
    QFETCH(QString, report);
    QFETCH(Values, expected);
    FakeTool ffmpeg(QStringLiteral("ffmpeg"), reportScenario(report));
    VERIFY_FAKE_TOOL(ffmpeg);
    FfmpegAnalyser analyser;
    prepare(analyser, ffmpeg.path(), mode);
    // The file does not exist and need not: the fake tool prints its report whatever input it is
    // given.
    QVERIFY(runAnalyser(analyser, QStringLiteral("/m/x.mkv")).finishedOnce);
    QVERIFY2(!analyser.runFailed(), qPrintable(analyser.failureReason()));
    static const QStringList keys{"video_bitrate", "video_length",     "video_format",     "video_width",
                                  "video_height",  "video_aspectRatio", "video_fps",       "video_framecount",
                                  "audio_format",  "audio_samplerate", "audio_channels",   "audio_bitrate",
                                  "audio_count"};
    // Looks up each key on both sides. QHash::value() returns an empty text for a key the row does
    // not list, which is how unwanted values are found.
    for (const QString &key : keys)
        QVERIFY2(analyser.value(key) == expected.value(key),
                 qPrintable(key + ": " + analyser.value(key) + " != " + expected.value(key)));
}

void TestFfmpegAnalyser::mappingOfBlurayStreamsFakeTool()
{
    FakeTool ffmpeg(QStringLiteral("ffmpeg"), reportScenario(blurayStreams));
    VERIFY_FAKE_TOOL(ffmpeg);
    FfmpegAnalyser analyser;
    prepare(analyser, ffmpeg.path(), 3);
    QVERIFY(runAnalyser(analyser, QStringLiteral("/disc/00001.m2ts")).finishedOnce);
    QCOMPARE(analyser.videoIndexMapping(), (Values{{"0", "0"}}));
    // Every audio stream gets its own position here, also the two that share a packet id. The
    // subtitle stream appears in none of the mappings.
    QCOMPARE(analyser.audioIndexMapping(), (Values{{"1", "0"}, {"2", "1"}, {"3", "2"}}));
    // The packet ids are given in decimal: 0x1100 is 4352 and 0x1101 is 4353.
    QCOMPARE(analyser.mplayerIdMapping(), (Values{{"1", "4352"}, {"2", "4352"}, {"3", "4353"}}));
    // Streams 1 and 2 share a packet id and so count as one track with index 0; stream 3 is the
    // next track and gets 1.
    QCOMPARE(analyser.mediaInfoIndexMapping(), (Values{{"1", "0"}, {"2", "0"}, {"3", "1"}}));
    QCOMPARE(analyser.ffmpegVideoCount(), 1);
    QVERIFY(!analyser.isRawVideo());
}

void TestFfmpegAnalyser::sharedPacketIdTakesTheEarlierIndexFakeTool()
{
    // The core of a lossless track listed after another track still shares
    // the index of its own packet id.
    FakeTool ffmpeg(QStringLiteral("ffmpeg"),
                    reportScenario(QStringLiteral(
                        "Input #0, mpegts, from 'x':\n"
                        "  Stream #0:1[0x1100](eng): Audio: truehd, 48000 Hz, 7.1, s32 (24 bit)\n"
                        "  Stream #0:2[0x1101](ger): Audio: ac3, 48000 Hz, 5.1(side), fltp, 640 kb/s\n"
                        "  Stream #0:3[0x1100](eng): Audio: ac3, 48000 Hz, 5.1(side), fltp, 640 kb/s\n"
                        "  Stream #0:4[0x1102]: Audio: ac3, 48000 Hz, stereo, fltp, 192 kb/s")));
    VERIFY_FAKE_TOOL(ffmpeg);
    FfmpegAnalyser analyser;
    prepare(analyser, ffmpeg.path(), 3);
    QVERIFY(runAnalyser(analyser, QStringLiteral("/disc/00001.m2ts")).finishedOnce);
    // 0x1100 takes index 0 and 0x1101 takes 1. Stream 3 returns to 0 through its packet id and
    // uses up no number, so stream 4 gets 2 and not 3.
    QCOMPARE(analyser.mediaInfoIndexMapping(), (Values{{"1", "0"}, {"2", "1"}, {"3", "0"}, {"4", "2"}}));
}

void TestFfmpegAnalyser::usablePlaylistsFakeTool()
{
    // The playlist files have to exist under the names in the report, since the result is expected
    // as full paths on this disc.
    BlurayFolder folder({QStringLiteral("00800.mpls"), QStringLiteral("00801.mpls")});
    QVERIFY(folder.ok);
    FakeTool ffmpeg(QStringLiteral("ffmpeg"),
                    reportScenario(QStringLiteral("[bluray @ 0x5581c0a3c2c0] 2 usable playlists:\n"
                                                  "[bluray @ 0x5581c0a3c2c0] playlist 00801.mpls (0:05:10)\n"
                                                  "[bluray @ 0x5581c0a3c2c0] playlist 00800.mpls (1:32:03)\n"
                                                  "[bluray @ 0x5581c0a3c2c0] selected 00800.mpls\n")
                                   + blurayStreams));
    VERIFY_FAKE_TOOL(ffmpeg);
    FfmpegAnalyser analyser;
    prepare(analyser, ffmpeg.path(), 4);
    QVERIFY(runAnalyser(analyser, folder.disc + QLatin1Char('/')).finishedOnce);
    QVERIFY(!analyser.runFailed());
    // The report names 00801 before 00800, but the paths are expected in order of name. The slash
    // at the end of the input must not show up as a double slash in them.
    QCOMPARE(analyser.value("usableMpls"),
             folder.playlist("00800.mpls") + QStringLiteral(" ### ") + folder.playlist("00801.mpls"));
    QCOMPARE(ffmpeg.invocations().at(0).arguments,
             (QStringList{"-i", QStringLiteral("bluray:") + folder.disc + QLatin1Char('/')}));
}

void TestFfmpegAnalyser::playlistChainFakeTool()
{
    BlurayFolder folder({QStringLiteral("00800.mpls"), QStringLiteral("00801.mpls"), QStringLiteral("00802.mpls")});
    QVERIFY(folder.ok);
    // The second playlist's run prints streams and then crashes: nothing of
    // it may reach the third playlist's entry.
    const QString scenario =
        section(QStringLiteral("-playlist 800"), reportScenario(blurayStreams))
        + section(QStringLiteral("-playlist 801"),
                  QStringLiteral("err Input #0, mpegts, from 'bluray:x':\n"
                                 "err   Stream #0:0[0x1011]: Video: vc1, yuv420p, 720x480, 29.97 fps\n"
                                 "crash SEGV\n"))
        + section(QStringLiteral("-playlist 802"),
                  reportScenario(QStringLiteral(
                      "Input #0, mpegts, from 'bluray:x':\n"
                      "  Duration: 00:02:00.00, start: 0.000000, bitrate: 100 kb/s\n"
                      "  Stream #0:0[0x1011]: Video: h264 (High), yuv420p(tv, bt709, progressive), 1280x720 "
                      "[SAR 1:1 DAR 16:9], 23.98 fps\n"
                      "  Stream #0:1[0x1100]: Audio: ac3 (AC-3 / 0x332D4341), 48000 Hz, stereo, fltp, 192 kb/s")));
    FakeTool ffmpeg(QStringLiteral("ffmpeg"), scenario);
    VERIFY_FAKE_TOOL(ffmpeg);
    // The signal is overloaded, so the spy needs the exact signature to choose one.
    QSignalSpy progress(ProgressDispatcher::instance(),
                        QOverload<double, const QString &>::of(&ProgressDispatcher::progressSignal));
    FfmpegAnalyser analyser;
    prepare(analyser, ffmpeg.path(), 10);
    const QStringList playlists{folder.playlist("00800.mpls"), folder.playlist("00801.mpls"),
                                folder.playlist("00802.mpls")};
    // Quotes each path and puts the separator between the closing and the opening quote, so the
    // blanks in the folder name stay inside an entry.
    const QString input = QLatin1Char('"') + playlists.join(QStringLiteral("\" :*: \"")) + QLatin1Char('"');
    QVERIFY(runAnalyser(analyser, input).finishedOnce);
    // A crash in the middle of the chain costs that playlist its entry, but the analysis goes on
    // and does not count as failed.
    QVERIFY(!analyser.runFailed());
    // 00801 is missing altogether. Audio names come from the brackets where there are any, so "dts
    // (DTS)" gives DTS and "ac3 (AC-3 / 0x332D4341)" gives AC-3. A stream without a language is
    // listed by its name alone.
    QCOMPARE(analyser.value("SelectInfo"),
             QStringLiteral("00800.mpls - 01:32:03.56 - Video: 1920x1080/h264; vCount: 1; aCount: 3; sCount: 1; "
                            "Audio: eng/truehd, eng/ac3, ger/DTS")
                 + QStringLiteral(" :*: ")
                 + QStringLiteral("00802.mpls - 00:02:00.00 - Video: 1280x720/h264; vCount: 1; aCount: 1; sCount: 0; "
                                  "Audio: AC-3"));
    const auto runs = ffmpeg.invocations();
    QCOMPARE(runs.size(), 3);
    for (int i = 0; i < 3; ++i)
        QVERIFY(runs.at(i).arguments.contains(QStringLiteral("bluray:") + folder.disc));
    // The second argument of the signal is the text. The empty text at the end clears the progress
    // message.
    QCOMPARE(progress.size(), 2);
    QCOMPARE(progress.at(0).at(1).toString(), QStringLiteral("Analysed 0% of the playlist files,.."));
    QCOMPARE(progress.at(1).at(1).toString(), QString());
}

void TestFfmpegAnalyser::encryptedPlaylistEndsChainFakeTool()
{
    BlurayFolder folder({QStringLiteral("00800.mpls"), QStringLiteral("00801.mpls"), QStringLiteral("00802.mpls")});
    QVERIFY(folder.ok);
    // Playlists 800 and 802 have no section of their own and get the default report, so 802 would
    // yield an entry if it were ever run.
    const QString scenario = section(QStringLiteral("-playlist 801"),
                                     QStringLiteral("err [bluray @ 0x1] Media stream encrypted\nexit 1\n"))
                             + QStringLiteral("[default]\n") + reportScenario(blurayStreams);
    FakeTool ffmpeg(QStringLiteral("ffmpeg"), scenario);
    VERIFY_FAKE_TOOL(ffmpeg);
    MessageRecorder messages;
    FfmpegAnalyser analyser;
    prepare(analyser, ffmpeg.path(), 10);
    const QString input = folder.playlist("00800.mpls") + QStringLiteral(" :*: ") + folder.playlist("00801.mpls")
                          + QStringLiteral(" :*: ") + folder.playlist("00802.mpls");
    QVERIFY(runAnalyser(analyser, input).finishedOnce);
    // Two runs for three playlists: the encrypted second one stops the chain before 00802 is
    // started.
    QCOMPARE(ffmpeg.invocations().size(), 2);
    // The entry collected before the stop is kept although the analysis as a whole is marked as
    // failed. No separator follows it, so it is the only one.
    QVERIFY(analyser.value("SelectInfo").startsWith(QStringLiteral("00800.mpls - ")));
    QVERIFY(!analyser.value("SelectInfo").contains(QStringLiteral(" :*: ")));
    QCOMPARE(messages.containing(LOG, QStringLiteral("encryped")).size(), 1);
    QVERIFY(analyser.runFailed());
}

// The first part doubles as the expected failure reason, compared in full; the others need to
// appear after it in the same message. Code -1 with status 1 belongs to a process that crashed or
// was stopped, status 0 to one that ended by itself.
void TestFfmpegAnalyser::failedRunsFakeTool_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QStringList>("reportParts"); // in this order, in one ERROR message
    QTest::newRow("crash") << "out on stdout\nerr on stderr\ncrash ABRT\n"
                           << QStringList{"ffmpeg crashed.", "Error code: -1, status: 1", "outData: on stdout",
                                          "errData: on stderr"};
    QTest::newRow("hang") << "err Input #0, mpegts, from 'x':\nhang\n"
                          << QStringList{"ffmpeg gave no output for %1 seconds and was stopped.",
                                         "Error code: -1, status: 1", "errData: Input #0"};
    // Exit code 0 does not help here: output without a readable report is a failure too.
    QTest::newRow("garbage") << "garbage 64K\nexit 0\n" << QStringList{"ffmpeg gave no report on /m/x.mkv."};
    QTest::newRow("refusal") << "err Unrecognized option 'x'\nexit 8\n"
                             << QStringList{"ffmpeg exited with code 8.", "Error code: 8, status: 0",
                                            "errData: Unrecognized option 'x'"};
}

void TestFfmpegAnalyser::failedRunsFakeTool()
{
    QFETCH(QString, scenario);
    QFETCH(QStringList, reportParts);
    // Scaled, or a tool on a loaded machine counts as hung before it speaks.
    const int silenceLimit = TestTimeouts::ms(300);
    // Fills in the limit in seconds, 300 ms giving "0.3" when unscaled. The hang row is the one
    // with a placeholder, and the other texts stay as they are.
    reportParts[0] = reportParts.at(0).arg(QString::number(silenceLimit / 1000.0));
    FakeTool ffmpeg(QStringLiteral("ffmpeg"), scenario);
    VERIFY_FAKE_TOOL(ffmpeg);
    MessageRecorder messages;
    FfmpegAnalyser analyser;
    prepare(analyser, ffmpeg.path(), 0);
    // The limit is on silence, as the expected message says. The hang scenario prints one line
    // first, so output at the start does not save a tool that then stops talking.
    analyser.setTimeout(silenceLimit);
    QVERIFY(runAnalyser(analyser, QStringLiteral("/m/x.mkv")).finishedOnce);
    QVERIFY(analyser.runFailed());
    QCOMPARE(analyser.failureReason(), reportParts.at(0));
    const QStringList errors = messages.containing(ERROR, reportParts.at(0));
    QCOMPARE(errors.size(), 1);
    int position = 0;
    for (const QString &part : reportParts) {
        // Each search begins where the previous part was found, which enforces the order. A
        // missing part gives -1 and ends the test in the next line, so -1 is not used as a start
        // position.
        position = errors.at(0).indexOf(part, position);
        QVERIFY2(position >= 0, qPrintable(errors.at(0)));
    }
    QCOMPARE(analyser.value("video_width"), QString());
}

void TestFfmpegAnalyser::everyAnalysisRunsFfmpegFakeTool()
{
    FakeTool ffmpeg(QStringLiteral("ffmpeg"), reportScenario(workedExample));
    VERIFY_FAKE_TOOL(ffmpeg);
    // Lives outside the loop so that both analysers share it; a result stored by the first would
    // be there for the second.
    AnalysisCache cache;
    for (int i = 0; i < 2; ++i) {
        FfmpegAnalyser analyser;
        prepare(analyser, ffmpeg.path(), 0);
        analyser.setCache(&cache);
        QVERIFY(runAnalyser(analyser, QStringLiteral("/m/x.mkv")).finishedOnce);
        QCOMPARE(analyser.value("video_width"), QStringLiteral("1920"));
    }
    // Two analyses of the same input start ffmpeg twice, and nothing is left in the cache.
    QCOMPARE(ffmpeg.invocations().size(), 2);
    QVERIFY(cache.isEmpty());
}

void TestFfmpegAnalyser::startWhileRunningIsIgnoredFakeTool()
{
    // The pause holds back the report, so the first run is still going when start() is called
    // again.
    FakeTool ffmpeg(QStringLiteral("ffmpeg"), QStringLiteral("pause 200\n") + reportScenario(workedExample));
    VERIFY_FAKE_TOOL(ffmpeg);
    MessageRecorder messages;
    FfmpegAnalyser analyser;
    prepare(analyser, ffmpeg.path(), 0);
    QSignalSpy finished(&analyser, &Analyser::finished);
    analyser.start(QStringLiteral("/m/first.mkv"));
    analyser.start(QStringLiteral("/m/second.mkv"));
    // One signal for two calls: the ignored start must neither finish on its own nor restart the
    // run.
    QCOMPARE(waitForFinished(finished), 1);
    QCOMPARE(ffmpeg.invocations().size(), 1);
    // The second call must not replace the stored input either, or the results would be credited
    // to the wrong file.
    QCOMPARE(analyser.input(), QStringLiteral("/m/first.mkv"));
    QVERIFY(messages.texts(ERROR).isEmpty());
}

// Runs with a core application and no display, which still provides the event loop that processes
// and signals need.
QTEST_GUILESS_MAIN(TestFfmpegAnalyser)
#include "tst_ffmpeganalyser.moc"
