/*
 * Runs AVSAnalyser against a fake clipmeter and checks the values it derives from the printed
 * text, and how a run ends when the tool misbehaves. A test scripts the fake's output, gives its
 * path to the analyser and calls runAnalyser, which watches the finished signal. The data
 * functions pair a printout or a scenario with the expected outcome. A failing run must still end
 * exactly once, report runFailed and, where a cache is attached, leave that cache empty.
 */
#include "input/AnalyserTestKit.h"
#include "support/TestTimeouts.h"
#include "input/ToolScenario.h"

#include "core/tables/ResourceTables.h"
#include "input/analysers/AVSAnalyser.h"
#include "support/FakeTool.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The clip information tool "clipmeter" does not exist on this system: a fake
// prints what it would print for a script.

namespace {

// The spy must exist before start(): a run answered from the cache can end inside that call, and
// its signal would otherwise be missed. Callers compare the result with 1, so a run that does not
// end and a run that ends twice both fail.
int runAnalyser(AVSAnalyser &analyser, const QString &script)
{
    QSignalSpy finished(&analyser, &Analyser::finished);
    analyser.start(script);
    return waitForFinished(finished);
}

// Used where a test must look at the whole result: the cached run compares the values of both
// lists, and the script error test expects every video key to be unset. A new key is covered there
// only once it is listed here.
const QStringList videoKeys = {"video_color", "video_width", "video_height", "video_fps", "video_framecount",
                               "video_length", "video_aspectRatio", "video_interlace", "video_format",
                               "video_bitrate"};
const QStringList audioKeys = {"audio_format", "audio_samplerate", "audio_channels", "audio_bitrate", "audio_delay"};

} // namespace

class TestClipAnalyser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void printoutGivesTheClipFakeTool_data();
    void printoutGivesTheClipFakeTool();
    void cachedRunGivesTheSameResultFakeTool();
    void scriptErrorFailsTheRunFakeTool();
    void failuresEndOnceFakeTool_data();
    void failuresEndOnceFakeTool();
    void missingToolEndsTheRun();

private:
    QTemporaryDir m_work;
};

void TestClipAnalyser::initTestCase()
{
    // Runs before the first test function. If the check of m_work fails here, Qt Test skips the
    // test functions, so they can build paths in it without checking again.
    loadResources();
    QVERIFY(m_work.isValid());
}

void TestClipAnalyser::printoutGivesTheClipFakeTool_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("expected"); // key=value; "key=" means not set

    // The length follows from the rounded rate: 1000 / 23.976 = 41.7084, while 1000 * 1001 / 24000
    // would give 41.7083. The video bit rate is width * height * rate / 100, here 640 * 480 *
    // 23.976 / 100 = 73654.3. The audio bit rate of 1536 equals 48000 * 2 * 16 / 1000.
    QTest::newRow("ntsc film with audio")
        << "Color: YV12, Resolution:640x480, Frame rate: 24000/1001 fps, Length: 1000 frames\n"
           "Audio: PCM, Samplerate: 48000 Hz, Channels: 2"
        << QStringList{"video_color=YV12",      "video_width=640",        "video_height=480",
                       "video_fps=23.976",      "video_framecount=1000",  "video_length=41.7084",
                       "video_aspectRatio=1",   "video_interlace=progressive", "video_format=raw",
                       "video_bitrate=73654.3", "audio_format=pcm",       "audio_samplerate=48000",
                       "audio_channels=2",      "audio_bitrate=1536",     "audio_delay=0"};
    // The same bit rate formula holds for RGB32: 160 * 120 * 5 / 100 = 960. Without an "Audio:"
    // line all five audio keys stay unset, including the delay, which is 0 when there is audio.
    QTest::newRow("small, no audio, top field first")
        << "Color: RGB32, Resolution:160x120, Frame rate: 5/1 fps, Length: 10 frames\nTFF"
        << QStringList{"video_color=RGB32", "video_fps=5", "video_length=2", "video_bitrate=960",
                       "video_interlace=top field first", "audio_format=", "audio_samplerate=",
                       "audio_channels=", "audio_bitrate=", "audio_delay="};
    QTest::newRow("ntsc video, bottom field first in lower case")
        << "Color: YUY2, Resolution:720x480, Frame rate: 30000/1001 fps, Length: 300 frames\nbff"
        << QStringList{"video_fps=29.97", "video_interlace=bottom field first", "video_length=10.01"};
    QTest::newRow("59.94 and uhd")
        << "Color: YV12, Resolution:3840x2160, Frame rate: 60000/1001 fps, Length: 600 frames"
        << QStringList{"video_fps=59.9401", "video_width=3840", "video_height=2160"};
    // Numbers come out with six significant digits, so 3840 * 2160 * 60 / 100 = 4976640 is
    // expected in exponent form.
    QTest::newRow("60 fps bitrate") << "Color: YV12, Resolution:3840x2160, Frame rate: 60/1 fps, Length: 60 frames"
                                    << QStringList{"video_fps=60", "video_bitrate=4.97664e+06", "video_length=1"};
    // A printed 23.98 is mapped to 23.976, the same text that 24000/1001 gives. The audio line
    // uses other labels for rate and channels, which must be understood too.
    QTest::newRow("decimal rate and other audio words")
        << "Color: YV12, Resolution:320x240, Frame rate: 23.98 fps, Length: 24 frames\n"
           "Audio: yes, Sample rate: 44100 Hz, Channel count: 6"
        << QStringList{"video_fps=23.976", "audio_samplerate=44100", "audio_channels=6"};
    // A rate of 0 must not be used as a divisor: the length stays unset, while the bit rate, a
    // product, becomes 0 and the frame count is kept.
    QTest::newRow("no frame rate gives no length")
        << "Color: YV12, Resolution:320x240, Frame rate: 0/1 fps, Length: 24 frames"
        << QStringList{"video_fps=0", "video_length=", "video_bitrate=0", "video_framecount=24"};
}

void TestClipAnalyser::printoutGivesTheClipFakeTool()
{
    QFETCH(QString, output);
    QFETCH(QStringList, expected);
    FakeTool tool(QStringLiteral("clipmeter"), printedLines(output));
    VERIFY_FAKE_TOOL(tool);
    AVSAnalyser analyser;
    QCOMPARE(analyser.objectName(), QStringLiteral("AVSAnalyser"));
    analyser.setToolPath(QStringLiteral("clipmeter"), tool.path());
    // Blank, quotes and "$(x)" would be split or changed by a shell. The last check of this test
    // demands that the tool receives the name as one unchanged argument. The script itself is not
    // created, as the fake answers without it.
    const QString script = m_work.filePath(QStringLiteral("my \"clip\" $(x).avs"));
    QCOMPARE(runAnalyser(analyser, script), 1);
    QVERIFY(!analyser.runFailed());
    for (const QString &pair : expected) {
        const QString key = pair.section(QLatin1Char('='), 0, 0);
        // Section 1 takes everything after the first "=", so "audio_format=" compares with an
        // empty string, which is what value() gives for a key that is not set.
        QCOMPARE(analyser.value(key), pair.section(QLatin1Char('='), 1));
    }
    QCOMPARE(tool.invocations().value(0).arguments, QStringList{script});
}

void TestClipAnalyser::cachedRunGivesTheSameResultFakeTool()
{
    FakeTool tool(QStringLiteral("clipmeter"),
                  printedLines(QStringLiteral("Color: YV12, Resolution:320x240, Frame rate: 25/1 fps, "
                                               "Length: 50 frames\nAudio: PCM, Samplerate: 48000 Hz, Channels: 2\n"
                                               "TFF")));
    VERIFY_FAKE_TOOL(tool);
    AnalysisCache cache;
    const QString script = m_work.filePath(QStringLiteral("cached.avs"));
    QHash<QString, QString> first;
    // Each round uses a new analyser, so the cache is the only thing that can carry the result
    // from the first round to the second.
    for (int round = 0; round < 2; ++round) {
        AVSAnalyser analyser;
        analyser.setToolPath(QStringLiteral("clipmeter"), tool.path());
        analyser.setCache(&cache);
        QCOMPARE(runAnalyser(analyser, script), 1);
        QHash<QString, QString> values;
        for (const QString &key : videoKeys + audioKeys)
            values.insert(key, analyser.value(key));
        if (round == 0)
            first = values;
        else
            QCOMPARE(values, first);
    }
    // One tool start for two rounds proves that the second round was answered from the cache. The
    // two checks after it make sure that the rounds did not merely agree on empty values.
    QCOMPARE(tool.invocations().size(), 1);
    QCOMPARE(first.value(QStringLiteral("video_interlace")), QStringLiteral("top field first"));
    QCOMPARE(first.value(QStringLiteral("audio_channels")), QStringLiteral("2"));
}

void TestClipAnalyser::scriptErrorFailsTheRunFakeTool()
{
    // The exit code is 0 and standard output holds a usable clip line, so only the text on
    // standard error marks this run as failed. The clip values must be dropped all the same.
    FakeTool tool(QStringLiteral("clipmeter"),
                  QStringLiteral("out Color: YV12, Resolution:320x240, Frame rate: 25/1 fps, Length: 50 frames\n"
                                 "err Error: Script error: there is no function named \"Foo\"\nexit 0\n"));
    VERIFY_FAKE_TOOL(tool);
    AnalysisCache cache;
    AVSAnalyser analyser;
    analyser.setToolPath(QStringLiteral("clipmeter"), tool.path());
    analyser.setCache(&cache);
    const MessageRecorder messages;
    QCOMPARE(runAnalyser(analyser, m_work.filePath(QStringLiteral("broken.avs"))), 1);
    QVERIFY(analyser.runFailed());
    QCOMPARE(messages.containing(ERROR, QStringLiteral("AVSAnalyser error:\r\nError: Script error")).size(), 1);
    for (const QString &key : videoKeys)
        QCOMPARE(analyser.value(key), QString());
    QVERIFY(cache.isEmpty());
}

void TestClipAnalyser::failuresEndOnceFakeTool_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::newRow("crash") << "out Color: YV12, Resolution:320x240\ncrash ABRT";
    QTest::newRow("error exit") << "out Color: YV12, Resolution:320x240\nexit 1";
    QTest::newRow("hang") << "hang";
    // A normal exit without any output counts as a failure too, because there is no clip
    // information to deliver.
    QTest::newRow("silent") << "exit 0";
}

void TestClipAnalyser::failuresEndOnceFakeTool()
{
    QFETCH(QString, scenario);
    FakeTool tool(QStringLiteral("clipmeter"), scenario + QLatin1Char('\n'));
    VERIFY_FAKE_TOOL(tool);
    AnalysisCache cache;
    AVSAnalyser analyser;
    analyser.setToolPath(QStringLiteral("clipmeter"), tool.path());
    analyser.setCache(&cache);
    // Ends the "hang" row, whose tool does not exit by itself.
    analyser.setTimeout(TestTimeouts::ms(300));
    QCOMPARE(runAnalyser(analyser, m_work.filePath(QStringLiteral("a.avs"))), 1);
    QVERIFY(analyser.runFailed());
    QCOMPARE(analyser.value(QStringLiteral("video_color")), QString());
    QVERIFY(cache.isEmpty());
}

void TestClipAnalyser::missingToolEndsTheRun()
{
    AVSAnalyser analyser;
    const MessageRecorder messages;
    QCOMPARE(runAnalyser(analyser, m_work.filePath(QStringLiteral("a.avs"))), 1);
    QVERIFY(analyser.runFailed());
    QCOMPARE(messages.containing(ERROR, QStringLiteral("avsAnalyser: Absolute path for clipmeter not set!")).size(), 1);

    // The second case has a path that leads to no file, which gives another message than a path
    // that was not set. One recorder serves both runs; the texts differ, so each is found once.
    AVSAnalyser other;
    other.setToolPath(QStringLiteral("clipmeter"), m_work.filePath(QStringLiteral("none/clipmeter")));
    QCOMPARE(runAnalyser(other, m_work.filePath(QStringLiteral("a.avs"))), 1);
    QCOMPARE(messages.containing(ERROR, QStringLiteral("AVSAnalyser: clipmeter does not exist at ")).size(), 1);
}

QTEST_GUILESS_MAIN(TestClipAnalyser)
#include "tst_clipanalyser.moc"
