/*
 * Tests MplayerAnalyser in three steps: the command line it builds, the values it reads from
 * mplayer's output, and whole runs with the installed mplayer or a fake one. MplayerProbe serves
 * the first two without a process: createCall() takes the input and resets old values, then feed()
 * hands over text as if mplayer had printed it. Whole runs go through start() and must end with
 * exactly one finished(), also when mplayer is missing, crashes or hangs. The mode set beforehand
 * decides which lines are read and which values get filled.
 */
#include "input/AnalyserTestKit.h"
#include "support/TestTimeouts.h"
#include "input/DvdFixture.h"

#include "core/CommandText.h"
#include "core/tables/ResourceTables.h"
#include "input/analysers/MplayerAnalyser.h"
#include "support/FakeTool.h"
#include "support/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QtTest>

#include <memory>

using Values = QHash<QString, QString>;

namespace {

// Searches the PATH anew on each call and gives an empty string if nothing is found. Tests that
// never start mplayer use it too, because no call is built for a path that does not exist.
QString realMplayer()
{
    return QStandardPaths::findExecutable(QStringLiteral("mplayer"));
}

// Opens the call building and the output readers to the tests.
class MplayerProbe : public MplayerAnalyser
{
public:
    using MplayerAnalyser::createCall;
    // Replaces the collected output and runs the reader over it, as at the end of a real run. Most
    // tests call createCall() first, since how a line is read can depend on the input and on
    // whether it is a DVD.
    void feed(const QString &output)
    {
        m_outData = output;
        analyseData();
    }
};

// The settings of one table row. The defaults describe a plain video analysis of a file, so a row
// names just what differs.
struct Setup
{
    // The modes used in these tests: 0 reads video values, 1 audio values, 3 both, 7 collects
    // audio ids, 8 video ids, and 11 is the Blu-ray title mode.
    int mode = 0;
    QString videoId;
    QString audioId;
    bool dvd = false;
    QString title;
    int frameCount = 0;
};

// Applies a whole row, unset fields included, so nothing depends on the analyser's own defaults.
void configure(MplayerAnalyser &analyser, const Setup &setup, const QString &mplayer)
{
    analyser.setToolPath(QStringLiteral("mplayer"), mplayer);
    analyser.setMode(setup.mode);
    analyser.setVideoID(setup.videoId);
    analyser.setAudioID(setup.audioId);
    analyser.setDvdInput(setup.dvd);
    analyser.setTitle(setup.title);
    analyser.setFrameCount(setup.frameCount);
}

// Runs one analysis and tells whether it ended with exactly one finished().
bool runOnce(MplayerAnalyser &analyser, const QString &input, int timeoutMs = 20000)
{
    // Connected ahead of start(), because a run without a usable tool or call can end inside
    // start().
    QSignalSpy finished(&analyser, &Analyser::finished);
    analyser.start(input);
    return waitForFinished(finished, timeoutMs) == 1;
}

// A fake mplayer printing the given lines on its standard output.
QString mplayerPrinting(const QString &lines, const QString &end = QStringLiteral("exit 0"))
{
    // Builds the fake tool's script: the line ID_VIDEO_WIDTH=640 becomes "out ID_VIDEO_WIDTH=640",
    // and the ending, by default a clean exit, comes last.
    QString scenario;
    for (const QString &line : lines.split(QLatin1Char('\n')))
        scenario += QStringLiteral("out ") + line + QLatin1Char('\n');
    return scenario + end + QLatin1Char('\n');
}

} // namespace

// Makes Setup usable as a column type. The macro belongs at global scope, which is why it follows
// the unnamed namespace instead of standing next to the struct.
Q_DECLARE_METATYPE(Setup)

class TestMplayerAnalyser : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    // No mplayer process runs in this group: the tests look at the call, at a run that cannot
    // begin, or at a plain comparison of listings.
    void callArguments_data();
    void callArguments();
    void callResetsAudioValuesOfTheAudioAnalysis();
    void listingPlaysNoneOf_data();
    void listingPlaysNoneOf();
    void workaroundFramesAreLogged();
    void blurayTitleModeAddressesTheDiscRoot();
    void blurayPlaylistWithoutParentsFinishesOnce();
    void missingToolFinishesOnce_data();
    void missingToolFinishesOnce();

    // Reading of given output lines, without a process.
    void identificationLines_data();
    void identificationLines();
    void audioIdGrabbing_data();
    void audioIdGrabbing();
    void videoIdGrabbing_data();
    void videoIdGrabbing();
    void blurayTitleModeGivesEmptyTables();

    // Runs with the installed mplayer, which show that the lines assumed in the tables above are
    // the ones it prints.
    void realMplayerMatroskaVideo();
    void realMplayerMatroskaStreamIds();
    void realMplayerAudio_data();
    void realMplayerAudio();
    void realMplayerMp4();
    void realMplayerDvdTitle();
    void realMplayerStatusLines_data();
    void realMplayerStatusLines();

    // Runs with a scripted mplayer, for failures and call counts that the real one would not give
    // on demand.
    void failedRunsFakeTool_data();
    void failedRunsFakeTool();
    void toolThatCannotStartFakeTool();
    void cacheAnswersTheSameCallFakeTool();
    void transportStreamRetryFakeTool_data();
    void transportStreamRetryFakeTool();

private:
    // Holds the folder part of a Blu-ray, Disc/BDMV/PLAYLIST. The playlist named in the tests is
    // never created; the path is enough.
    QTemporaryDir m_blurayRoot;
};

// A missing mplayer is a failure here, not a reason to skip, and it stops the remaining tests:
// even those working on text need an existing path for createCall().
void TestMplayerAnalyser::initTestCase()
{
    loadResources();
    QVERIFY2(!realMplayer().isEmpty(), "mplayer is not installed");
    QVERIFY(m_blurayRoot.isValid());
    QVERIFY(QDir(m_blurayRoot.path()).mkpath(QStringLiteral("Disc/BDMV/PLAYLIST")));
}

// Each row lists the arguments in their exact order: the fixed head, stream ids, demuxer or
// probing options, the fixed tail, and the input last.
void TestMplayerAnalyser::callArguments_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QStringList>("arguments");
    const QStringList head{"-v", "-msglevel", "identify=6"};
    // Zero frames and null outputs: mplayer identifies the input and exits without playing it.
    const QStringList tail{"-vo", "null", "-ao", "null", "-frames", "0"};

    // In mode 1 both ids are passed on. The .mkv ending adds the demuxer.
    Setup audio;
    audio.mode = 1;
    audio.videoId = "0";
    audio.audioId = "1";
    QTest::newRow("matroska audio analysis")
        << "/m/movie.mkv" << audio
        << head + QStringList{"-vid", "0", "-aid", "1", "-demuxer", "mkv"} + tail + QStringList{"/m/movie.mkv"};
    QTest::newRow("only the first input of a list")
        << "/m/a.mkv :*: /m/b.mkv" << Setup() << head + QStringList{"-demuxer", "mkv"} + tail + QStringList{"/m/a.mkv"};
    // The name holds quotes, shell characters and even the " :*: " that separates inputs. Because
    // the whole name is quoted in the list, it must neither be split there nor be altered.
    const QString odd = QStringLiteral("/m/a \"b\" $(rm -rf x); c|d :*: e.mkv");
    QTest::newRow("quoted odd name stays one argument")
        << QLatin1Char('"') + odd + "\" :*: \"/m/b.mkv\"" << Setup()
        << head + QStringList{"-demuxer", "mkv"} + tail + QStringList{odd};
    // The demuxer follows from the file's ending: lavf for wmv and wav, ogg for ogv, mkv for
    // Matroska. Inputs such as mp4 get none and leave the choice to mplayer.
    QTest::newRow("wmv uses lavf") << "/m/x.wmv" << Setup() << head + QStringList{"-demuxer", "lavf"} + tail + QStringList{"/m/x.wmv"};
    QTest::newRow("raw audio uses lavf") << "/m/x.wav" << Setup() << head + QStringList{"-demuxer", "lavf"} + tail + QStringList{"/m/x.wav"};
    QTest::newRow("ogg video") << "/m/x.ogv" << Setup() << head + QStringList{"-demuxer", "ogg"} + tail + QStringList{"/m/x.ogv"};
    // mplayer would open a name holding "://" as an address.
    QTest::newRow("name with an address scheme stays a file")
        << "/m/http://x/y.ogv" << Setup()
        << head + QStringList{"-demuxer", "ogg"} + tail + QStringList{"file:///m/http://x/y.ogv"};
    // Transport streams get a larger probing range instead of a demuxer.
    QTest::newRow("transport stream probes deeper")
        << "/m/00001.m2ts" << Setup() << head + QStringList{"-tsprobe", "100000000"} + tail + QStringList{"/m/00001.m2ts"};

    Setup dvdVideo;
    dvdVideo.dvd = true;
    dvdVideo.title = "3";
    // The title number goes into the address and the folder becomes the device. The blank in the
    // folder's name must not split the argument.
    QTest::newRow("dvd title") << "/discs/My DVD/VIDEO_TS" << dvdVideo
                               << head + tail + QStringList{"dvd://3", "-dvd-device", "/discs/My DVD/VIDEO_TS"};
    // Copies the row above, so title and DVD flag carry over. The audio id is set but must not
    // show up in the call.
    Setup dvdAudio = dvdVideo;
    dvdAudio.mode = 1;
    dvdAudio.audioId = "128";
    QTest::newRow("dvd title: no -aid, no demuxer")
        << "/discs/DVD" << dvdAudio << head + tail + QStringList{"dvd://3", "-dvd-device", "/discs/DVD"};

    Setup withVideoId;
    withVideoId.videoId = "2";
    // The id is set in this row and the next, yet a script gets no -vid while the dvr-ms recording
    // does.
    QTest::newRow("script gets no -vid") << "/m/clip.avs" << withVideoId << head + tail + QStringList{"/m/clip.avs"};
    QTest::newRow("dvr-ms decodes single-threaded")
        << "/m/rec.dvr-ms" << withVideoId
        << head + QStringList{"-vid", "2", "-lavdopts", "threads=1"} + tail + QStringList{"/m/rec.dvr-ms"};
    Setup videoWithAudioId;
    videoWithAudioId.audioId = "1";
    // Mode 0 with an audio id: the id has a meaning for audio analysis only, so no -aid appears.
    QTest::newRow("video analysis ignores the audio id") << "/m/x.mp4" << videoWithAudioId
                                                         << head + tail + QStringList{"/m/x.mp4"};
    Setup negativeFrames;
    negativeFrames.frameCount = -5;
    // -5 has to come out as "-frames 0" from the tail, not as a negative number on the command
    // line.
    QTest::newRow("negative frame count") << "/m/x.mp4" << negativeFrames << head + tail + QStringList{"/m/x.mp4"};
    Setup frames;
    frames.frameCount = 80;
    // The tail is written out here because its fixed 0 gives way to the 80 frames asked for.
    QTest::newRow("workaround frames") << "/m/x.mp4" << frames
                                       << head + QStringList{"-vo", "null", "-ao", "null", "-frames", "80", "/m/x.mp4"};
    // The ./ keeps mplayer from reading the leading dash as the start of an option.
    QTest::newRow("relative name that looks like an option")
        << "-x.mp4" << Setup() << head + tail + QStringList{"./-x.mp4"};
    // The expected address is computed, since it depends on the folder the test is run from.
    QTest::newRow("relative name that looks like a protocol")
        << "dvd://1" << Setup()
        << head + tail + QStringList{QStringLiteral("file://") + QFileInfo(QStringLiteral("dvd://1")).absoluteFilePath()};
}

// The call is one string, so it is split again before comparing. That checks the quoting as well:
// a name quoted wrongly would come back in pieces or changed.
void TestMplayerAnalyser::callArguments()
{
    QFETCH(QString, input);
    QFETCH(Setup, setup);
    QFETCH(QStringList, arguments);
    MplayerProbe probe;
    configure(probe, setup, realMplayer());
    const QString call = probe.createCall(input);
    QCOMPARE(CommandText::splitArguments(call), QStringList{realMplayer()} + arguments);
    // An analyser counts as running as soon as its call is built. Reading the output ends that
    // state, as the id tests check.
    QVERIFY(probe.isRunning());
}

// An analyser may be used again for another stream. Values of the last one have to be gone once
// the new call is built, or a line missing from the next output would leave the old value
// standing.
void TestMplayerAnalyser::callResetsAudioValuesOfTheAudioAnalysis()
{
    MplayerProbe probe;
    probe.setToolPath("mplayer", realMplayer());
    probe.setMode(1);
    probe.feed("ID_AUDIO_FORMAT=MP4A\nID_AUDIO_BITRATE=128000\nID_AUDIO_NCH=2\nID_AUDIO_RATE=48000");
    // Proves that a value was there, without which the empty values checked below would say
    // nothing.
    QCOMPARE(probe.value("audio_channels"), QStringLiteral("2"));
    probe.setAudioID("1");
    QVERIFY(!probe.createCall("/m/x.mkv").isEmpty());
    for (const char *key : {"audio_format", "audio_bitrate", "audio_channels", "audio_samplerate"})
        QVERIFY2(probe.value(key).isEmpty(), key);
}

// Compares the complete list of log messages, so a second message or a change to the text, its
// leading blanks included, fails the test.
void TestMplayerAnalyser::workaroundFramesAreLogged()
{
    MessageRecorder messages;
    MplayerProbe probe;
    probe.setToolPath("mplayer", realMplayer());
    probe.setWorkaroundFrames(80);
    QVERIFY(!probe.createCall("/m/x.mkv").isEmpty());
    QCOMPARE(messages.texts(LOG), QStringList{"  analyzing 80 frames as a workaround for a b0rked source!"});
}

void TestMplayerAnalyser::blurayTitleModeAddressesTheDiscRoot()
{
    MplayerProbe probe;
    probe.setToolPath("mplayer", realMplayer());
    probe.setMode(11);
    const QString disc = m_blurayRoot.filePath("Disc");
    const QString call = probe.createCall(disc + "/BDMV/PLAYLIST/00001.mpls");
    QCOMPARE(CommandText::splitArguments(call),
             (QStringList{realMplayer(), "-v", "-msglevel", "identify=6", "-tsprobe", "100000000", "-vo", "null",
                          "-ao", "null", "-frames", "0", "br://", "-bluray-device", disc}));
    // The input itself is replaced, so later readers of input() see the disc's folder and no
    // longer the playlist.
    QCOMPARE(probe.input(), disc);
}

// A playlist directly under / has no disc folder above it. The run must end as failed, with one
// message and one finished(), instead of starting mplayer with a made-up folder.
void TestMplayerAnalyser::blurayPlaylistWithoutParentsFinishesOnce()
{
    MessageRecorder messages;
    MplayerAnalyser analyser;
    analyser.setToolPath("mplayer", realMplayer());
    analyser.setMode(11);
    QVERIFY(runOnce(analyser, "/00001.mpls"));
    QVERIFY(analyser.runFailed());
    QCOMPARE(messages.containing(ERROR, "Couldn't get parent folder of").size(), 1);
}

// Expected messages are compared as complete texts, the line break in the first one included.
void TestMplayerAnalyser::missingToolFinishesOnce_data()
{
    QTest::addColumn<QString>("toolPath");
    QTest::addColumn<QString>("error");
    QTest::newRow("no path") << QString() << "Path to mplayer is empty! (mode: 0)\r\nSet its path under Config → Tools → MPlayer.";
    QTest::newRow("no such file") << "/nowhere/mplayer" << "MplayerAnalyser: mplayer does not exist at /nowhere/mplayer!";
}

// The input is a proper clip, so the tool's path is the one thing wrong. Two errors are expected:
// the cause, and the empty call that follows from it.
void TestMplayerAnalyser::missingToolFinishesOnce()
{
    QFETCH(QString, toolPath);
    QFETCH(QString, error);
    MessageRecorder messages;
    MplayerAnalyser analyser;
    analyser.setToolPath("mplayer", toolPath);
    QVERIFY(runOnce(analyser, TestMedia::mkvClip()));
    QVERIFY(analyser.runFailed());
    QVERIFY(messages.texts(ERROR).contains(error));
    QVERIFY(messages.texts(ERROR).contains("MplayerAnalyser created an empty call!"));
}

// Each row gives mplayer's lines and the values they must lead to. Listing a key with an empty
// value asserts that nothing was stored for it; keys that are not listed are not checked.
void TestMplayerAnalyser::identificationLines_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("output");
    QTest::addColumn<Values>("expected"); // an empty expected value: the key stays unset

    Setup video;
    Setup audio;
    audio.mode = 1;
    Setup both;
    both.mode = 3;
    Setup audio1 = audio;
    audio1.audioId = "1";

    // 23.000 is taken as 23.976. The frame count uses the corrected rate and is cut, not rounded:
    // 10 * 23.976 = 239.76 becomes 239.
    QTest::newRow("23.000 fps is film") << "/m/x.mkv" << video << "ID_VIDEO_FPS=23.000\nID_LENGTH=10.00"
                                        << Values{{"video_fps", "23.976"}, {"video_framecount", "239"}, {"video_length", "10.00"}};
    // 2 * 29.97 = 59.94, cut to 59.
    QTest::newRow("29 fps is NTSC") << "/m/x.mkv" << video << "ID_VIDEO_FPS=29.970\nID_LENGTH=2.00"
                                    << Values{{"video_fps", "29.97"}, {"video_framecount", "59"}};
    // 2.4 * 25 gives exactly 60. The rate keeps its zeros as printed, unlike the two corrected
    // ones above.
    QTest::newRow("25 fps as printed") << "/m/x.mkv" << video << "ID_VIDEO_FPS=25.000\nID_LENGTH=2.40"
                                       << Values{{"video_fps", "25.000"}, {"video_framecount", "60"}};
    // With no rate printed 25 fps is assumed, so 10 s count as 250 frames. A video analysis leaves
    // the audio length unset.
    QTest::newRow("length without fps counts 25 fps") << "/m/x.mkv" << video << "ID_LENGTH=10.00"
                                                      << Values{{"video_framecount", "250"}, {"audio_length", ""}};
    // Mode 3 reads both kinds. A length of 0 is refused for the video, and with it the frame
    // count, but kept for the audio.
    QTest::newRow("zero length is no video length")
        << "/m/x.mkv" << both << "ID_LENGTH=0.00"
        << Values{{"video_length", ""}, {"video_framecount", ""}, {"audio_length", "0.00"}};
    // The format number is looked up as a name, and the bit rate goes from 5000000 b/s to 5000
    // kb/s.
    QTest::newRow("size, format and bitrate")
        << "/m/x.mkv" << video
        << "ID_VIDEO_FORMAT=0x10000002\nID_VIDEO_WIDTH=720\nID_VIDEO_HEIGHT=576\nID_VIDEO_BITRATE=5000000"
        << Values{{"video_format", "mpeg-2"}, {"video_width", "720"}, {"video_height", "576"}, {"video_bitrate", "5000"}};
    // A format without a known name is passed on as it is, while a width of 0 counts as not given.
    QTest::newRow("unknown video format as printed") << "/m/x.mkv" << video << "ID_VIDEO_FORMAT=avc1\nID_VIDEO_WIDTH=0"
                                                     << Values{{"video_format", "avc1"}, {"video_width", ""}};
    // The key has to stand at the start of the line. Here it follows other text or extra letters,
    // and nothing may be read.
    QTest::newRow("skipped lines") << "/m/x.mkv" << both
                                   << "Playing ID_VIDEO_WIDTH=1\nSID_VIDEO_WIDTH=2\nCID_VIDEO_WIDTH=3\n---ID_LENGTH=4\n"
                                      "...descr ID_VIDEO_HEIGHT=5"
                                   << Values{{"video_width", ""}, {"video_height", ""}, {"audio_length", ""}};
    // The offset is A-V plus ct in milliseconds: -40 + 10 = -30.
    QTest::newRow("status line") << "/m/x.mkv" << video << "A:   1.2 V:   1.2 A-V: -0.040 ct:  0.010  30/ 30 ??% ??% ??,?% 0 0"
                                 << Values{{"av_synch", "-30"}};
    // Recorded mplayer statuses: each ends with "\r", after an erase sequence
    // (a terminal type that has one) or after blanks up to 80 columns; the
    // statuses of all frames share one line, and the last one counts.
    QTest::newRow("statuses ending in erase sequences")
        << "/m/x.mkv" << video
        << "A:   0.3 V:   0.0 A-V:  0.291 ct:  0.000   1/  1 ??% ??% ??,?% 0 0 \x1b[J\r"
           "A:   0.6 V:   0.4 A-V:  0.253 ct:  0.038  10/ 10 ??% ??% ??,?% 0 0 \x1b[J\r"
           "A:   1.0 V:   0.8 A-V:  0.218 ct:  0.076  20/ 20  0%  0%  0.4% 0 0 \x1b[J\r"
        << Values{{"av_synch", "294"}};
    // The last status gives 218 + 76 = 294; the first would give 291, so taking the wrong one
    // fails the row.
    QTest::newRow("statuses padded to the width")
        << "/m/x.mkv" << video
        << "A:   0.3 V:   0.0 A-V:  0.291 ct:  0.000   1/  1 ??% ??% ??,?% 0 0              \r"
           "A:   1.0 V:   0.8 A-V:  0.218 ct:  0.076  20/ 20  0%  0%  0.4% 0 0              \r"
        << Values{{"av_synch", "294"}};
    // A cache percentage follows the usual fields here. The result comes from the last status
    // again: -40 + 10 = -30, not 100.
    QTest::newRow("statuses with cache fill, little padding")
        << "/d/VIDEO_TS" << video
        << "A: 512.3 V: 512.3 A-V:  0.100 ct:  0.000  79/ 79  5%  1%  0.4% 0 0 49%          \r"
           "A: 512.4 V: 512.4 A-V: -0.040 ct:  0.010  80/ 80  5%  1%  0.4% 0 0 49%          \r"
        << Values{{"av_synch", "-30"}};
    // The ratio is turned into whole numbers by a factor of 1000: 1.33:1 becomes 1330:1000.
    QTest::newRow("movie aspect") << "/m/x.mkv" << video << "Movie-Aspect is 1.33:1 - prescaling to correct movie aspect."
                                  << Values{{"video_aspectRatio", "1330:1000"}};
    QTest::newRow("undefined movie aspect") << "/m/x.mkv" << video << "Movie-Aspect is undefined - no prescaling applied."
                                            << Values{{"video_aspectRatio", ""}};

    // A bit rate of 0 means unknown and leaves the place open for the next line, 448000 b/s = 448
    // kb/s. The count is 0 and not empty, since an audio analysis always writes it for a file,
    // here without any ID_AUDIO_ID line.
    QTest::newRow("audio bitrates") << "/m/x.mkv" << audio << "ID_AUDIO_BITRATE=0\nID_AUDIO_BITRATE=448000"
                                    << Values{{"audio_bitrate", "448"}, {"audio_count", "0"}};
    // Bits per second below 10 kb/s too: 9.8 kb/s, not 9837.
    QTest::newRow("small audio bitrate in b/s") << "/m/x.mkv" << audio << "ID_AUDIO_BITRATE=9837"
                                                << Values{{"audio_bitrate", "10"}};
    // 0.192 kb/s would round to 0, which reads as unknown, so 1 is the least value stored.
    QTest::newRow("audio bitrate below 1 kb/s") << "/m/x.mkv" << audio << "ID_AUDIO_BITRATE=192"
                                                << Values{{"audio_bitrate", "1"}};
    // The number is the wave format tag, 0x2000 in hex, which stands for AC-3.
    QTest::newRow("format by number") << "/m/x.mkv" << audio << "ID_AUDIO_FORMAT=8192" << Values{{"audio_format", "ac3"}};
    // 2^32 + 1 would wrap to tag 1 (pcm) as an int.
    QTest::newRow("format number beyond any tag") << "/m/x.mkv" << audio << "ID_AUDIO_FORMAT=4294967297"
                                                  << Values{{"audio_format", ""}};
    QTest::newRow("format ffac3") << "/m/x.mkv" << audio << "ID_AUDIO_FORMAT=ffac3" << Values{{"audio_format", "ac3"}};
    QTest::newRow("format MP4A") << "/m/x.mkv" << audio << "ID_AUDIO_FORMAT=MP4A" << Values{{"audio_format", "aac"}};
    // A format text without an entry leaves the value unset. Audio differs in this from video,
    // where the printed text is kept.
    QTest::newRow("format fLaC unknown") << "/m/x.mkv" << audio << "ID_AUDIO_FORMAT=fLaC" << Values{{"audio_format", ""}};
    // The same decoder name leads to two results: dts-hd for a file, and plain dts for a DVD, the
    // case of the next but one row.
    QTest::newRow("codec dca of a file") << "/m/x.mkv" << audio << "ID_AUDIO_CODEC=ffdca" << Values{{"audio_format", "dts-hd"}};
    Setup dvdAudio = audio;
    dvdAudio.dvd = true;
    dvdAudio.title = "1";
    QTest::newRow("codec dca of a dvd") << "/d/VIDEO_TS" << dvdAudio << "ID_AUDIO_CODEC=ffdca" << Values{{"audio_format", "dts"}};
    // The first channel count above 0 stays, so 6 does not replace 2. Once the channels are known,
    // the codec line no longer sets the format.
    QTest::newRow("known channels keep the codec out")
        << "/m/x.mkv" << audio << "ID_AUDIO_NCH=2\nID_AUDIO_NCH=6\nID_AUDIO_CODEC=ffdca"
        << Values{{"audio_channels", "2"}, {"audio_format", ""}};
    // 0 does not count as known, so the later 6 is taken.
    QTest::newRow("zero channels stay open") << "/m/x.mkv" << audio << "ID_AUDIO_NCH=0\nID_AUDIO_NCH=6"
                                             << Values{{"audio_channels", "6"}};
    QTest::newRow("single channel") << "/m/x.mkv" << audio << "[ffmp] Single-Channel, 48000 Hz" << Values{{"audio_channels", "1"}};
    // Only the line of the chosen stream counts: ger belongs to id 0, and eng of id 1 is stored as
    // the two-letter en.
    QTest::newRow("language of the stream") << "/m/x.mkv" << audio1 << "ID_AID_0_LANG=ger\nID_AID_1_LANG=eng"
                                            << Values{{"audio_language", "en"}};
    // Seven letters are no language code, so nothing is stored.
    QTest::newRow("odd language length") << "/m/x.mkv" << audio1 << "ID_AID_1_LANG=english" << Values{{"audio_language", ""}};
    // Takes the number behind the arrow, 192000, as 192 kb/s.
    QTest::newRow("ratio without audio id") << "/m/x.mkv" << audio << "AUDIO: 48000 Hz, 2 ch (ratio: 0->192000)"
                                            << Values{{"audio_bitrate", "192"}};
    Setup dvd128 = dvdAudio;
    dvd128.audioId = "128";
    // The DVD's stream line is matched by its aid of 128, and 5.1 is counted as 6 channels. The
    // number of streams comes from the second line.
    QTest::newRow("dvd channel words")
        << "/d/VIDEO_TS" << dvd128
        << "audio stream: 0 format: ac3 (5.1) language: en aid: 128.\nnumber of audio channels on disk: 2."
        << Values{{"audio_channels", "6"}, {"audio_count", "2"}};
    // Without the colon that the row above has before the number; both spellings must be read.
    QTest::newRow("dvd audio count, older form") << "/d/VIDEO_TS" << dvdAudio << "number of audio channels on disk 3."
                                                 << Values{{"audio_count", "3"}};
    // 3 front, 2 rear and 1 lfe channel make 6.
    QTest::newRow("channel layout") << "/m/x.mkv" << audio1 << "AUDIO: 48000 Hz, 5.1 (3f+2r+lfe), s16le"
                                    << Values{{"audio_channels", "6"}};
    // For files the streams are counted by their ID_AUDIO_ID lines.
    QTest::newRow("audio count of a file") << "/m/x.mkv" << audio << "ID_AUDIO_ID=0\nID_AUDIO_ID=1"
                                           << Values{{"audio_count", "2"}};
    // The audio lines are there, but mode 0 must not store anything from them.
    QTest::newRow("video analysis writes no audio count") << "/m/x.mkv" << video << "ID_AUDIO_ID=0\nID_AUDIO_RATE=48000"
                                                          << Values{{"audio_count", ""}, {"audio_samplerate", ""}};
    // A raw stream prints no ID_AUDIO_ID line and still has to count as one sound.
    QTest::newRow("raw aac") << "/m/x.aac" << audio << "AAC: detected raw ADTS AAC\nID_AUDIO_RATE=44100"
                             << Values{{"raw_audio", "true"}, {"audio_count", "1"}, {"audio_samplerate", "44100"}};
    // One ID_LENGTH line fills both lengths in mode 3. The count stays 0 because no audio id was
    // printed.
    QTest::newRow("other modes read video and audio")
        << "/m/x.mkv" << both << "ID_VIDEO_WIDTH=320\nID_AUDIO_RATE=48000\nID_LENGTH=2.00"
        << Values{{"video_width", "320"}, {"audio_samplerate", "48000"}, {"video_length", "2.00"}, {"audio_length", "2.00"},
                  {"audio_count", "0"}};
}

// value() is empty for a key that was never set, which is what lets an empty expected value stand
// for "unset".
void TestMplayerAnalyser::identificationLines()
{
    QFETCH(QString, input);
    QFETCH(Setup, setup);
    QFETCH(QString, output);
    QFETCH(Values, expected);
    MplayerProbe probe;
    configure(probe, setup, realMplayer());
    // Comes before feed(), as this call takes the input and clears values of an earlier analysis.
    QVERIFY(!probe.createCall(input).isEmpty());
    probe.feed(output);
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it)
        QVERIFY2(probe.value(it.key()) == it.value(),
                 qPrintable(it.key() + " = '" + probe.value(it.key()) + "', expected '" + it.value() + "'"));
}

// The columns after the ids hold the id stored last, the map from mplayer's audio id to the
// Matroska track number, the number of log messages, and the mark for sound that mplayer cannot
// extract.
void TestMplayerAnalyser::audioIdGrabbing_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("ignoreNoSound");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("lastId");
    QTest::addColumn<Values>("mkvIds");
    QTest::addColumn<int>("logLines");
    QTest::addColumn<QString>("notExtractable");

    // The list keeps each id once in the order of its first appearance, whereas the single value
    // follows the last line, here the repeated 128.
    QTest::newRow("two ids, one repeated") << "/m/x.ts" << true << "ID_AUDIO_ID=128\nID_AUDIO_ID=129\nID_AUDIO_ID=128"
                                           << QStringList{"128", "129"} << "128" << Values() << 0 << "";
    // The message throws away the ids found up to then, so 1 is lost and 2, printed afterwards,
    // stays. The mark is set as well.
    QTest::newRow("no sound drops the ids")
        << "/m/x.avi" << false << "ID_AUDIO_ID=1\nAudio: no sound\nID_AUDIO_ID=2" << QStringList{"2"} << "2" << Values() << 3
        << "true";
    // With the message ignored the ids are kept and nothing is logged, but the mark is set all the
    // same.
    QTest::newRow("no sound ignored") << "/m/x.avi" << true << "ID_AUDIO_ID=1\nNo audio stream found\nID_AUDIO_ID=2"
                                      << QStringList{"1", "2"} << "2" << Values() << 0 << "true";
    // Audio id 0 is Matroska track 2 and id 1 is track 3. The video track's line must not enter
    // the audio map.
    QTest::newRow("matroska track ids")
        << "/m/x.mkv" << true
        << "ID_AUDIO_ID=0\n[mkv] Track ID 2: audio (A_AC3), -aid 0, -alang eng\nID_AUDIO_ID=1\n"
           "[mkv] Track ID 3: audio (A_AAC), -aid 1, -alang ger\n[mkv] Track ID 1: video (V_MPEG4/ISO/AVC), -vid 0"
        << QStringList{"0", "1"} << "1" << Values{{"0", "2"}, {"1", "3"}} << 0 << "";
    // The line breaks off after -aid. Without an id there is nothing to map, and no empty key may
    // be stored.
    QTest::newRow("matroska track without id") << "/m/x.mkv" << true << "[mkv] Track ID 2: audio (A_AC3), -aid"
                                               << QStringList() << "" << Values() << 0 << "";
}

void TestMplayerAnalyser::audioIdGrabbing()
{
    QFETCH(QString, input);
    QFETCH(bool, ignoreNoSound);
    QFETCH(QString, output);
    QFETCH(QStringList, ids);
    QFETCH(QString, lastId);
    QFETCH(Values, mkvIds);
    QFETCH(int, logLines);
    QFETCH(QString, notExtractable);
    MessageRecorder messages;
    MplayerProbe probe;
    probe.setToolPath("mplayer", realMplayer());
    probe.setMode(7);
    // Set explicitly in each row, because it decides whether a "no sound" line empties the list.
    probe.setIgnoreNoSound(ignoreNoSound);
    QVERIFY(!probe.createCall(input).isEmpty());
    probe.feed(output);
    QCOMPARE(probe.audioIDs(), ids);
    QCOMPARE(probe.value("audio_id"), lastId);
    QCOMPARE(probe.mkvAudioIdMap(), mkvIds);
    QCOMPARE(probe.mkvVideoIdMap(), Values());
    QCOMPARE(messages.texts(LOG).size(), logLines);
    QCOMPARE(probe.value("canNotBeExtractedWithMPlayer"), notExtractable);
    // A list with one empty string, not an empty list, is what the ids of the other kind look like
    // when they were not asked for.
    QCOMPARE(probe.videoIDs(), QStringList{QString()});
    // Reading the output has ended the running state that createCall() began.
    QVERIFY(!probe.isRunning());
}

void TestMplayerAnalyser::videoIdGrabbing_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<Values>("mkvIds");

    // Video ids were asked for and none were found, which gives a truly empty list.
    QTest::newRow("no video") << "/m/x.mkv" << "ID_AUDIO_ID=0" << QStringList() << Values();
    // Stream 1 is a png and stands next to another video, so it is taken as cover art and dropped.
    QTest::newRow("cover art of an mp4 is dropped")
        << "/m/x.mp4" << "ID_VIDEO_ID=0\nID_VIDEO_ID=1\n[lavf] stream 1: video (png), -vid 1" << QStringList{"0"} << Values();
    // With no other video the picture track is the video, and dropping it would leave nothing.
    QTest::newRow("a single picture track stays")
        << "/m/x.mp4" << "ID_VIDEO_ID=1\n[lavf] stream 1: video (mjpeg), -vid 1" << QStringList{"1"} << Values();
    // This form of the line has a hyphen in "Track-ID" and must be read like the one without.
    QTest::newRow("matroska track-id form") << "/m/x.mkv" << "ID_VIDEO_ID=0\n[mkv] Track-ID 3: video (V_MPEG4/ISO/AVC), -vid 0"
                                            << QStringList{"0"} << Values{{"0", "3"}};
    // Text behind the number is cut off, as the id goes back to mplayer as a -vid argument.
    QTest::newRow("id with a note") << "/m/x.avi" << "ID_VIDEO_ID=4 (main)" << QStringList{"4"} << Values();
}

void TestMplayerAnalyser::videoIdGrabbing()
{
    QFETCH(QString, input);
    QFETCH(QString, output);
    QFETCH(QStringList, ids);
    QFETCH(Values, mkvIds);
    MplayerProbe probe;
    probe.setToolPath("mplayer", realMplayer());
    probe.setMode(8);
    QVERIFY(!probe.createCall(input).isEmpty());
    probe.feed(output);
    QCOMPARE(probe.videoIDs(), ids);
    QCOMPARE(probe.mkvVideoIdMap(), mkvIds);
    // The same list with one empty string for the kind not asked for, as in the audio test.
    QCOMPARE(probe.audioIDs(), QStringList{QString()});
}

// Output without title lines must leave both maps empty and say so once. ID_LENGTH is present but
// must not be taken for a video length in this mode.
void TestMplayerAnalyser::blurayTitleModeGivesEmptyTables()
{
    MessageRecorder messages;
    MplayerProbe probe;
    probe.setToolPath("mplayer", realMplayer());
    probe.setMode(11);
    QVERIFY(!probe.createCall(m_blurayRoot.filePath("Disc/BDMV/PLAYLIST/00001.mpls")).isEmpty());
    probe.feed("ID_VIDEO_ID=0\nID_LENGTH=100.00");
    QVERIFY(probe.titleLengthMap().isEmpty());
    QVERIFY(probe.mplsTitleMap().isEmpty());
    QVERIFY(probe.value("video_length").isEmpty());
    QCOMPARE(messages.containing(ANALYSIS, "found no mpls<>title<>time infos").size(), 1);
}

// Reads a clip of known size and rate with the installed mplayer and compares its length with the
// one that a separate probe of the same file reports.
void TestMplayerAnalyser::realMplayerMatroskaVideo()
{
    const QString clip = TestMedia::mkvClip();
    QVERIFY(!clip.isEmpty());
    MplayerAnalyser analyser;
    analyser.setToolPath("mplayer", realMplayer());
    analyser.setMode(0);
    QVERIFY(runOnce(analyser, clip));
    QVERIFY2(!analyser.runFailed(), qPrintable(analyser.failureReason()));
    QCOMPARE(analyser.value("video_width"), QStringLiteral("320"));
    QCOMPARE(analyser.value("video_height"), QStringLiteral("240"));
    QCOMPARE(analyser.value("video_fps"), QStringLiteral("25.000"));
    const double duration = TestMedia::probe(clip).value("format").toObject().value("duration").toString().toDouble();
    QVERIFY2(qAbs(analyser.value("video_length").toDouble() - duration) < 0.05, qPrintable(analyser.value("video_length")));
    // Derived from the length mplayer printed, not from the nominal one, and cut to a whole number
    // like the analyser's own count.
    QCOMPARE(analyser.value("video_framecount"), QString::number(int(analyser.value("video_length").toDouble() * 25)));
    QVERIFY(analyser.value("audio_count").isEmpty());
}

// Checks both id modes on one clip. mplayer numbers sounds and videos separately from 0, Matroska
// numbers its tracks together from 1, and the maps connect the two.
void TestMplayerAnalyser::realMplayerMatroskaStreamIds()
{
    const QString clip = TestMedia::mkvClip();
    QVERIFY(!clip.isEmpty());
    MplayerAnalyser audio;
    audio.setToolPath("mplayer", realMplayer());
    audio.setMode(7);
    QVERIFY(runOnce(audio, clip));
    QVERIFY2(!audio.runFailed(), qPrintable(audio.failureReason()));
    QCOMPARE(audio.audioIDs(), (QStringList{"0", "1"}));
    // Matroska track numbers: video 1, audio 2 and 3, subtitle 4.
    QCOMPARE(audio.mkvAudioIdMap(), (Values{{"0", "2"}, {"1", "3"}}));

    MplayerAnalyser video;
    video.setToolPath("mplayer", realMplayer());
    video.setMode(8);
    QVERIFY(runOnce(video, clip));
    QCOMPARE(video.videoIDs(), QStringList{"0"});
    QCOMPARE(video.mkvVideoIdMap(), (Values{{"0", "1"}}));

    // A name holding "://" (folders "http:" and "x") is still read as a file.
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("http:/x")));
    const QString odd = folder.path() + QStringLiteral("/http://x/clip.mkv");
    QVERIFY(QFile::copy(clip, odd));
    MplayerAnalyser oddVideo;
    oddVideo.setToolPath("mplayer", realMplayer());
    oddVideo.setMode(8);
    QVERIFY(runOnce(oddVideo, odd));
    QCOMPARE(oddVideo.videoIDs(), QStringList{"0"});
}

// The clips are asked for while the table is built. One that could not be made arrives as an empty
// path, which the test itself checks.
void TestMplayerAnalyser::realMplayerAudio_data()
{
    QTest::addColumn<QString>("clip");
    QTest::addColumn<QString>("audioId");
    QTest::addColumn<Values>("expected");
    QTest::newRow("mkv english aac") << TestMedia::mkvClip() << "0"
                                     << Values{{"audio_language", "en"}, {"audio_format", "aac"}, {"audio_channels", "2"},
                                               {"audio_samplerate", "48000"}, {"audio_count", "2"}};
    // Audio id 1 picks the second sound, whose language is stored as de.
    QTest::newRow("mkv german ac3") << TestMedia::mkvClip() << "1"
                                    << Values{{"audio_language", "de"}, {"audio_format", "ac3"}, {"audio_channels", "2"},
                                              {"audio_samplerate", "48000"}, {"audio_bitrate", "96"}};
    // No audio id is needed for a single sound. 48000 Hz * 2 channels * 16 bits = 1536000 b/s,
    // stored as 1536. Here raw_audio is the text "false", not an unset value.
    QTest::newRow("wav") << TestMedia::wavClip() << ""
                         << Values{{"audio_format", "pcm"}, {"audio_channels", "2"}, {"audio_samplerate", "48000"},
                                   {"audio_count", "1"}, {"raw_audio", "false"}, {"audio_bitrate", "1536"}};
}

// Compares the listed keys and nothing else, so a row can leave out values that depend on the
// encoder.
void TestMplayerAnalyser::realMplayerAudio()
{
    QFETCH(QString, clip);
    QFETCH(QString, audioId);
    QFETCH(Values, expected);
    QVERIFY(!clip.isEmpty());
    MplayerAnalyser analyser;
    analyser.setToolPath("mplayer", realMplayer());
    analyser.setMode(1);
    analyser.setAudioID(audioId);
    QVERIFY(runOnce(analyser, clip));
    QVERIFY2(!analyser.runFailed(), qPrintable(analyser.failureReason()));
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it)
        QVERIFY2(analyser.value(it.key()) == it.value(),
                 qPrintable(it.key() + " = '" + analyser.value(it.key()) + "', expected '" + it.value() + "'"));
}

// The map of Matroska track numbers must stay empty for an mp4, even though its two sounds are
// found.
void TestMplayerAnalyser::realMplayerMp4()
{
    const QString clip = TestMedia::mp4Clip();
    QVERIFY(!clip.isEmpty());
    MplayerAnalyser video;
    video.setToolPath("mplayer", realMplayer());
    video.setMode(0);
    QVERIFY(runOnce(video, clip));
    QCOMPARE(video.value("video_width"), QStringLiteral("320"));
    QCOMPARE(video.value("video_height"), QStringLiteral("240"));
    QCOMPARE(video.value("video_fps"), QStringLiteral("25.000"));

    MplayerAnalyser audio;
    audio.setToolPath("mplayer", realMplayer());
    audio.setMode(7);
    QVERIFY(runOnce(audio, clip));
    QCOMPARE(audio.audioIDs().size(), 2);
    QVERIFY(audio.mkvAudioIdMap().isEmpty());
}

// Title 1 of the fixture has a video and two AC-3 sounds, title 2 one sound. Several analyses are
// run on it, each with an analyser of its own.
void TestMplayerAnalyser::realMplayerDvdTitle()
{
    DvdFixture dvd;
    VERIFY_DVD_FIXTURE(dvd);
    // Gives back a bare pointer that the caller owns; each call below wraps it in a unique_ptr at
    // once.
    const auto analyse = [&](int mode, const QString &title, const QString &audioId) {
        auto *analyser = new MplayerAnalyser;
        analyser->setToolPath("mplayer", realMplayer());
        analyser->setMode(mode);
        analyser->setDVDInput(true);
        analyser->setTitle(title);
        analyser->setAudioID(audioId);
        return analyser;
    };

    std::unique_ptr<MplayerAnalyser> video(analyse(0, "1", QString()));
    QVERIFY(runOnce(*video, dvd.videoTs()));
    QVERIFY2(!video->runFailed(), qPrintable(video->failureReason()));
    QCOMPARE(video->value("video_width"), QStringLiteral("720"));
    QCOMPARE(video->value("video_height"), QStringLiteral("576"));
    QCOMPARE(video->value("video_format"), QStringLiteral("mpeg-2"));
    QCOMPARE(video->value("video_fps"), QStringLiteral("25.000"));
    QCOMPARE(video->value("video_length").toDouble(), 4.0);

    std::unique_ptr<MplayerAnalyser> ids(analyse(7, "1", QString()));
    QVERIFY(runOnce(*ids, dvd.videoTs()));
    // AC-3 sounds on a DVD are numbered from 128 upwards, not from 0 as in a file.
    QCOMPARE(ids->audioIDs(), (QStringList{"128", "129"}));

    // The call for a DVD carries no -aid, so mplayer prints the lines of both sounds in each run,
    // and the analyser has to pick the language by the id it was given.
    const QList<QPair<QString, QString>> streams{{"128", "en"}, {"129", "de"}};
    for (const auto &stream : streams) {
        std::unique_ptr<MplayerAnalyser> audio(analyse(1, "1", stream.first));
        QVERIFY(runOnce(*audio, dvd.videoTs()));
        QCOMPARE(audio->value("audio_language"), stream.second);
        QCOMPARE(audio->value("audio_format"), QStringLiteral("ac3"));
        QCOMPARE(audio->value("audio_channels"), QStringLiteral("2"));
        QCOMPARE(audio->value("audio_count"), QStringLiteral("2"));
    }

    std::unique_ptr<MplayerAnalyser> second(analyse(7, "2", QString()));
    QVERIFY(runOnce(*second, dvd.videoTs()));
    // One id instead of two shows that the title number reached mplayer.
    QCOMPARE(second->audioIDs(), QStringList{"128"});
}

// mplayer writes its statuses differently by terminal type; either way
// "av_synch" is the offset of the last status it printed.
void TestMplayerAnalyser::realMplayerStatusLines_data()
{
    // The two terminal types make mplayer end a status either with an erase sequence or with
    // blanks.
    QTest::addColumn<QByteArray>("term"); // empty: no terminal type
    QTest::newRow("erase sequence") << QByteArray("xterm");
    QTest::newRow("blank padding") << QByteArray();
}

// Plays part of a clip whose offset changes on the way, splits mplayer's raw output by hand, and
// expects the analyser to report the offset of the last status.
void TestMplayerAnalyser::realMplayerStatusLines()
{
    QFETCH(QByteArray, term);
    // An empty TERM and an unset one are different states, and qgetenv() returns the same for
    // both. This flag keeps them apart for the restoring.
    const bool hadTerm = qEnvironmentVariableIsSet("TERM");
    const QByteArray oldTerm = qgetenv("TERM");
    // A failed QVERIFY leaves the function early. The guard puts TERM back in that case too, so
    // the following tests see the old environment.
    const auto restoreTerm = qScopeGuard([&] {
        if (hadTerm)
            qputenv("TERM", oldTerm);
        else
            qunsetenv("TERM");
    });
    // Must happen before the run, because mplayer inherits the environment at its start.
    if (term.isEmpty())
        qunsetenv("TERM");
    else
        qputenv("TERM", term);

    // Sound with a gap of 0.3 s: from the gap on mplayer reports an offset,
    // so the statuses of one run differ.
    const QString clip = TestMedia::makeClip(
        "sound-gap.mkv", {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=2", "-f", "lavfi", "-i",
                          "sine=frequency=440:sample_rate=48000:duration=2", "-map", "0:v", "-map", "1:a", "-af",
                          "aselect='not(between(t,0.3,0.6))'", "-c:v", "mpeg4", "-c:a", "mp2"});
    QVERIFY(!clip.isEmpty());
    AnalysisCache cache;
    MplayerAnalyser analyser;
    analyser.setToolPath("mplayer", realMplayer());
    // The cache is used here to get at the raw output that the analyser was given.
    analyser.setCache(&cache);
    analyser.setMode(0);
    // Without a frame count the call says "-frames 0", nothing is played, and no status is
    // printed.
    analyser.setFrameCount(25);
    QVERIFY(runOnce(analyser, clip));
    QVERIFY2(!analyser.runFailed(), qPrintable(analyser.failureReason()));
    // Ensures that there is an entry before constBegin() is dereferenced below.
    QCOMPARE(cache.size(), 1);

    const QString output = cache.constBegin().value().standardOutput;
    QStringList statuses;
    // Statuses end with a carriage return, so splitting at line feeds alone would leave them
    // joined in one piece.
    for (const QString &piece : output.split(QRegularExpression(QStringLiteral("[\r\n]"))))
        if (piece.startsWith(QLatin1String("A:")) && piece.contains(QLatin1String(" A-V: ")))
            statuses << piece;
    // With a single status the first and the last would be the same, and the test could not tell
    // which one was read.
    QVERIFY2(statuses.size() > 1, qPrintable(output));
    // Adds both numbers of a status in milliseconds, each rounded on its own: 0.218 and 0.076 give
    // 218 + 76 = 294. A status that does not match gives -1000000, far from any offset expected
    // here.
    const auto offsetMs = [](const QString &status) {
        static const QRegularExpression offsets(QStringLiteral(" A-V: *(-?\\d+\\.\\d+) ct: *(-?\\d+\\.\\d+)"));
        const QRegularExpressionMatch match = offsets.match(status);
        if (!match.hasMatch())
            return Q_INT64_C(-1000000);
        return qRound64(match.captured(1).toDouble() * 1000) + qRound64(match.captured(2).toDouble() * 1000);
    };
    const qint64 first = offsetMs(statuses.first());
    const qint64 last = offsetMs(statuses.last());
    // The clip has to make the offset move by more than 100 ms, or else reading the wrong status
    // could go unnoticed.
    QVERIFY2(qAbs(last - first) > 100, qPrintable(statuses.first() + "\n" + statuses.last()));
    QCOMPARE(analyser.value("av_synch"), QString::number(last));
}

// Most rows print a proper width before they fail, so a value taken over too early would be seen.
// An exit code of 0 does not save a run with no output or with garbage.
void TestMplayerAnalyser::failedRunsFakeTool_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<bool>("failed");
    const QString partial = QStringLiteral("out ID_VIDEO_WIDTH=320\n");
    QTest::newRow("crash after some output") << partial + "crash SEGV" << true;
    QTest::newRow("non-zero exit") << partial + "exit 1" << true;
    QTest::newRow("hang") << partial + "hang" << true;
    QTest::newRow("no output at all") << "exit 0" << true;
    QTest::newRow("garbage") << "garbage 4096\nexit 0" << true;
}

void TestMplayerAnalyser::failedRunsFakeTool()
{
    QFETCH(QString, scenario);
    QFETCH(bool, failed);
    FakeTool tool("mplayer", scenario);
    VERIFY_FAKE_TOOL(tool);
    AnalysisCache cache;
    MplayerAnalyser analyser;
    analyser.setToolPath("mplayer", tool.path());
    analyser.setCache(&cache);
    // Ends the "hang" row after a second, scaled by TestTimeouts.
    analyser.setTimeout(TestTimeouts::ms(1000));
    QVERIFY(runOnce(analyser, "/m/x.mkv"));
    QCOMPARE(analyser.runFailed(), failed);
    if (failed) {
        QVERIFY(analyser.value("video_width").isEmpty());
        QVERIFY(cache.isEmpty());
    }
    // A failure is not answered with a second attempt.
    QCOMPARE(tool.invocations().size(), 1);
}

// The path exists, so a check for existence lets it pass and the failure comes from the start of
// the process. That way of failing has to end with one finished() too.
void TestMplayerAnalyser::toolThatCannotStartFakeTool()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString notExecutable = folder.filePath("mplayer");
    QVERIFY(writeNotExecutable(notExecutable));
    MplayerAnalyser analyser;
    analyser.setToolPath("mplayer", notExecutable);
    QVERIFY(runOnce(analyser, "/m/x.mkv"));
    QVERIFY(analyser.runFailed());
}

// The second pass uses a new analyser with the same cache, so its width must come from the stored
// output.
void TestMplayerAnalyser::cacheAnswersTheSameCallFakeTool()
{
    FakeTool tool("mplayer", mplayerPrinting("ID_VIDEO_WIDTH=640\nID_VIDEO_HEIGHT=360"));
    VERIFY_FAKE_TOOL(tool);
    AnalysisCache cache;
    for (int pass = 0; pass < 2; ++pass) {
        MplayerAnalyser analyser;
        analyser.setToolPath("mplayer", tool.path());
        analyser.setCache(&cache);
        QVERIFY(runOnce(analyser, "/m/odd \"name\".mkv"));
        QVERIFY(!analyser.runFailed());
        QCOMPARE(analyser.value("video_width"), QStringLiteral("640"));
    }
    QCOMPARE(tool.invocations().size(), 1);
    // Quotes and blanks in the name reach mplayer unchanged, as the last argument.
    QCOMPARE(tool.invocations().constFirst().arguments.constLast(), QStringLiteral("/m/odd \"name\".mkv"));
}

// The output names a transport stream but no sound, which makes the analyser ask once more. The
// repeated call is the same, so a cache can answer it without a second process.
void TestMplayerAnalyser::transportStreamRetryFakeTool_data()
{
    QTest::addColumn<bool>("withCache");
    QTest::addColumn<int>("runs");
    QTest::newRow("without cache: a second mplayer run") << false << 2;
    QTest::newRow("with cache: the retry is answered from it") << true << 1;
}

// Checks that the retry stays inside one analysis: a single finished(), although mplayer may run
// twice, and no access to the analyser after its owner has deleted it.
void TestMplayerAnalyser::transportStreamRetryFakeTool()
{
    QFETCH(bool, withCache);
    QFETCH(int, runs);
    FakeTool tool("mplayer", mplayerPrinting("TS file format detected.\nID_VIDEO_ID=0"));
    VERIFY_FAKE_TOOL(tool);
    AnalysisCache cache;
    // On the heap, because the slot connected below deletes it.
    auto *analyser = new MplayerAnalyser;
    analyser->setToolPath("mplayer", tool.path());
    if (withCache)
        analyser->setCache(&cache);
    analyser->setMode(7);
    // Direct connections are called in the order they were made. The spy comes before the deleting
    // slot and therefore still counts the signal.
    QSignalSpy finished(analyser, &Analyser::finished);
    QSignalSpy destroyed(analyser, &QObject::destroyed);
    // Creators may delete the analyser in their finished() slot.
    connect(analyser, &Analyser::finished, analyser, [analyser] { delete analyser; });
    analyser->start("/m/00001.m2ts");
    QVERIFY(destroyed.wait(TestTimeouts::ms(20000)));
    QCOMPARE(finished.count(), 1);
    // Leaves time for a surplus run to start, which would then appear in the count below.
    QTest::qWait(100);
    QCOMPARE(tool.invocations().size(), runs);
}

// One listing made without -aid, the runs of the other sounds, and whether the two together prove
// that the listing played the one sound left.
void TestMplayerAnalyser::listingPlaysNoneOf_data()
{
    QTest::addColumn<QString>("listing");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("others");
    QTest::addColumn<bool>("playsTheOneLeft");
    // mplayer's lines of a two-sound Matroska file, as far as they tell
    // the sound played apart.
    const auto run = [](const QString &aid, const QString &format, const QString &codec, const QString &address) {
        // The placeholders are filled as -aid option, decoder address, format and codec, which is
        // not the order of the parameters. An empty aid leaves the option out, as in the plain
        // listing.
        return QStringLiteral("CommandLine: '-v'%1 'x.mkv'\nID_AUDIO_ID=0\nID_AID_0_LANG=eng\nID_AUDIO_ID=1\n"
                              "ID_AID_1_LANG=ger\n[h264 @ %2]nal_unit_type: 7(SPS)\nID_AUDIO_FORMAT=%3\n"
                              "ID_AUDIO_CODEC=%4\nID_EXIT=EOF\n")
            .arg(aid.isEmpty() ? QString() : QStringLiteral(" '-aid' '%1'").arg(aid), address, format, codec);
    };
    // The plain listing, in which mplayer chose an AAC sound on its own. Several rows below change
    // one thing about it.
    const QString aac = run(QString(), QStringLiteral("MP4A"), QStringLiteral("ffaac"), QStringLiteral("0x7f26"));
    const QStringList ids{QStringLiteral("0"), QStringLiteral("1")};
    // The run of sound 1 shows AC-3 while the listing shows AAC. It did not play sound 1, so with
    // two sounds it played sound 0.
    QTest::newRow("plays the other sound's lines")
        << aac << ids << QStringList{run("1", "8192", "ffac3", "0x7fce")} << true;
    // Only the command line and the decoder's address differ: it may be the other's.
    QTest::newRow("the other sound's run, as printed")
        << run(QString(), "8192", "ffac3", "0x7f26") << ids << QStringList{run("1", "8192", "ffac3", "0x7fce")}
        << false;
    // Works on a copy, since remove() changes the string in place and the rows below still use the
    // original.
    QTest::newRow("no decoder opened")
        << QString(aac).remove(QRegularExpression(QStringLiteral("ID_AUDIO_CODEC=.*\n"))) << ids
        << QStringList{run("1", "8192", "ffac3", "0x7fce")} << false;
    QTest::newRow("says it can't play its sound")
        << aac + QStringLiteral("Audio: no sound\n") << ids << QStringList{run("1", "8192", "ffac3", "0x7fce")}
        << false;
    // mplayer lists a sound mkvmerge does not name: it may play that one.
    QTest::newRow("lists other ids")
        << aac + QStringLiteral("ID_AUDIO_ID=2\n") << ids << QStringList{run("1", "8192", "ffac3", "0x7fce")}
        << false;
    // An empty text stands for the failed run. With nothing to compare, the listing proves
    // nothing.
    QTest::newRow("a run of the others failed") << aac << ids << QStringList{QString()} << false;
    // Three sounds but one run: two are left, and it stays open which of them the listing played.
    QTest::newRow("one sound left out of the runs")
        << aac << QStringList{"0", "1", "2"} << QStringList{run("1", "8192", "ffac3", "0x7fce")} << false;
}

// The listing stands for the run of the one sound left only where it is
// proven to play none of the others.
void TestMplayerAnalyser::listingPlaysNoneOf()
{
    QFETCH(QString, listing);
    QFETCH(QStringList, ids);
    QFETCH(QStringList, others);
    QFETCH(bool, playsTheOneLeft);
    // A static function comparing texts, so no analyser, tool or clip is involved.
    QCOMPARE(MplayerAnalyser::listingPlaysNoneOf(listing, ids, others.toVector()), playsTheOneLeft);
}

// Processes and signals need an event loop but no display, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestMplayerAnalyser)
#include "tst_mplayeranalyser.moc"
