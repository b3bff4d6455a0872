// FrameCounter is not shipped by Debian: the fake tool plays it (the tests
// that run it say so in their names); MediaInfo, which runs after it, is the
// real one.

#include "input/AnalyserTestKit.h"
#include "support/TestTimeouts.h"

#include "core/tables/ResourceTables.h"
#include "input/analysers/FrameCounter.h"
#include "input/analysers/MediaInfoAnalyser.h"
#include "support/FakeTool.h"
#include "support/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Searches PATH anew on each call and gives an empty string where nothing is found, so a test that
// replaces PATH has to call it beforehand.
QString countMediaInfo()
{
    return QStandardPaths::findExecutable(QStringLiteral("mediainfo"));
}

// 25 frames of raw H.264 (MediaInfo counts 25 frames as well).
QString rawClip()
{
    // 25 frames at 25 fps make one second of video. The tests call this again wherever they need
    // the path and compare it with the argument the fake tool received, so repeated calls have to
    // give the same path.
    return TestMedia::makeClip(QStringLiteral("raw.264"), {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25",
                                                           "-frames:v", "25", "-c:v", "libx264", "-preset",
                                                           "ultrafast"});
}

// Script for the fake tool. Its count of 30 differs from the 25 frames really in the clip, so a
// result of 30 can only come from the fake tool and 25 shows that the count was made elsewhere.
const QString reportOf30 = QStringLiteral("err Analyzing {arg1}\n"
                                          "err Frame count analyse at 12 of 25\n"
                                          "err Read 30 frames\n"
                                          "err framecount: 30\n"
                                          "exit 0\n");

// Results copied out of an analyser that lives only as long as analyse() runs.
struct CountAnalysis
{
    // Number of finished signals seen; the tests expect exactly 1, so both a missing and a
    // repeated signal fail.
    int finished = 0;
    QString frameCount;
    bool failed = false;
};

// Runs one complete analysis with the real MediaInfo and the given FrameCounter path. The path is
// handed on unchecked, which lets a test pass a bare name or a relative path to see how the
// analyser treats it.
CountAnalysis analyse(const QString &frameCounter, const QString &input, int mode = MediaInfoAnalyser::VideoMode,
                      bool raw = true)
{
    MediaInfoAnalyser analyser;
    analyser.setToolPath(QStringLiteral("MediaInfo"), countMediaInfo());
    // A null string leaves the tool without any entry, which is a different case from an entry
    // that cannot be used.
    if (!frameCounter.isNull())
        analyser.setToolPath(FrameCounter::toolName(), frameCounter);
    analyser.setRawVideo(raw);
    // Keeps the "hang" scenario short: the analyser has to give up on the silent tool and still
    // finish with MediaInfo's count.
    analyser.setTimeout(TestTimeouts::ms(2000));
    analyser.setMode(mode);
    // The spy has to exist before start(), or a finish signalled during that call would be missed.
    QSignalSpy finished(&analyser, &Analyser::finished);
    analyser.start(input);
    CountAnalysis analysis;
    // The values below are only complete once the analysis has ended, so the wait comes before
    // they are read.
    analysis.finished = waitForFinished(finished);
    analysis.frameCount = analyser.value(QStringLiteral("video_framecount"));
    analysis.failed = analyser.runFailed();
    return analysis;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, and a slot with a _data
// partner once for each row of that partner.
class TestFrameCounter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void progressLines_data();
    void progressLines();
    void countLines_data();
    void countLines();
    void rawExtensions_data();
    void rawExtensions();

    void countComesFromFakeTool();
    void whoRunsTheFakeTool_data();
    void whoRunsTheFakeTool();
    void failingFakeToolLeavesCountToMediaInfo_data();
    void failingFakeToolLeavesCountToMediaInfo();
    void toolIsNeverSearchedFakeTool();
    void missingMediaInfoAfterFakeTool();
    void picturesCountedByFfprobe();
};

// A failure here makes Qt Test skip all the other tests, so they can rely on the resources, on
// mediainfo and on the clip.
void TestFrameCounter::initTestCase()
{
    loadResources();
    QVERIFY2(!countMediaInfo().isEmpty(), "mediainfo is not installed");
    QVERIFY(!rawClip().isEmpty());
}

void TestFrameCounter::progressLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("isProgress");
    QTest::addColumn<double>("percent");
    QTest::newRow("a quarter") << "Frame count analyse at 250 of 1000" << true << 25.0;
    QTest::newRow("done") << "Frame count analyse at 7 of 7" << true << 100.0;
    // A total of 0 gives no percentage, so the line must be refused rather than divided by zero.
    QTest::newRow("total 0") << "Frame count analyse at 5 of 0" << false << 0.0;
    QTest::newRow("other line") << "Analyzing /m/a.264" << false << 0.0;
}

void TestFrameCounter::progressLines()
{
    QFETCH(QString, line);
    QFETCH(bool, isProgress);
    QFETCH(double, percent);
    double found = 0;
    QCOMPARE(FrameCounter::progressOfLine(line, &found), isProgress);
    // The percentage of a refused line is not compared; the 0.0 in those rows only fills the
    // column.
    if (isProgress)
        QCOMPARE(found, percent);
}

void TestFrameCounter::countLines_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("lineCount");
    QTest::addColumn<QString>("lastCount");
    QTest::newRow("count") << "framecount: 120" << "120" << "120";
    // A count of 0 is treated like no count at all: the result is empty, not "0".
    QTest::newRow("zero") << "framecount: 0" << "" << "";
    QTest::newRow("no number") << "framecount: many" << "" << "";
    // The first line alone gives nothing because its count is 0, while the whole output gives 7;
    // the "bye" after it does not clear the count.
    QTest::newRow("last of several") << "framecount: 0\nRead 7 frames\nframecount: 7\nbye" << "" << "7";
    QTest::newRow("none") << "Couldn't open the file" << "" << "";
}

void TestFrameCounter::countLines()
{
    QFETCH(QString, output);
    QFETCH(QString, lineCount);
    QFETCH(QString, lastCount);
    // countOfLine() takes a single line, so it gets the output up to the first line feed, while
    // lastCount() below gets all of it.
    QCOMPARE(FrameCounter::countOfLine(output.section(QLatin1Char('\n'), 0, 0)), lineCount);
    QCOMPARE(FrameCounter::lastCount(output), lastCount);
}

// The extension is matched without regard to case, and only the last one counts: "a.264.txt" is
// refused, and so is "a264", which has no dot. The names alone are judged; the test creates no
// such files.
void TestFrameCounter::rawExtensions_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("raw");
    for (const char *name : {"a.264", "a.h264", "a.AVC", "a.vc1", "a.VC-1", "a.m2v", "a.m4v"})
        QTest::newRow(name) << QString::fromLatin1(name) << true;
    for (const char *name : {"a.mkv", "a.mp4", "a.264.txt", "a264"})
        QTest::newRow(name) << QString::fromLatin1(name) << false;
}

void TestFrameCounter::rawExtensions()
{
    QFETCH(QString, input);
    QFETCH(bool, raw);
    QCOMPARE(FrameCounter::readsInput(input), raw);
}

void TestFrameCounter::countComesFromFakeTool()
{
    FakeTool tool(FrameCounter::toolName(), reportOf30);
    VERIFY_FAKE_TOOL(tool);
    MessageRecorder messages;
    QVector<QPair<double, QString>> progress;
    // Context object of the connection below. It is declared after the list and so destroyed
    // before it, which cuts the connection before the lambda could append to a list that is gone;
    // the dispatcher itself outlives this test.
    QObject receiver;
    connect(ProgressDispatcher::instance(), qOverload<double, const QString &>(&ProgressDispatcher::progressSignal),
            &receiver, [&progress](double percent, const QString &text) { progress.append({percent, text}); });

    MediaInfoAnalyser analyser;
    analyser.setToolPath(QStringLiteral("MediaInfo"), countMediaInfo());
    analyser.setToolPath(FrameCounter::toolName(), tool.path());
    analyser.setRawVideo(true);
    analyser.setMode(MediaInfoAnalyser::VideoMode);
    QSignalSpy finished(&analyser, &Analyser::finished);
    analyser.start(rawClip());
    QCOMPARE(waitForFinished(finished), 1);
    QVERIFY2(!analyser.runFailed(), qPrintable(analyser.failureReason()));

    QCOMPARE(tool.invocations().size(), 1);
    // The tool gets the input path as its only argument.
    QCOMPARE(tool.invocations().at(0).arguments, QStringList{rawClip()});
    // FrameCounter's count is kept; MediaInfo gives the rest.
    QCOMPARE(analyser.value("video_framecount"), QStringLiteral("30"));
    QCOMPARE(analyser.value("video_width"), QStringLiteral("160"));
    QCOMPARE(analyser.value("video_format"), QStringLiteral("AVC"));
    // The one progress line of the report, 12 of 25, arrives as 12 / 25 * 100 = 48 percent.
    QCOMPARE(progress.size(), 1);
    QCOMPARE(progress.at(0).first, 48.0);
    QCOMPARE(progress.at(0).second, QStringLiteral("frame counter at 48%"));
    // Lines of the tool that carry neither progress nor a count end up in the log, each once.
    QCOMPARE(messages.containing(LOG, "Analyzing ").size(), 1);
    QCOMPARE(messages.containing(LOG, "Read 30 frames").size(), 1);
}

// The tool runs only when three things hold together: video mode, an input marked as raw and a raw
// extension. Each of the last three rows breaks one of them.
void TestFrameCounter::whoRunsTheFakeTool_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("raw");
    QTest::addColumn<int>("runs");
    QTest::newRow("raw H.264, video") << "clip.264" << 0 << true << 1;
    QTest::newRow("upper-case extension") << "CLIP.H264" << 0 << true << 1;
    QTest::newRow("audio mode") << "clip.264" << 1 << true << 0;
    QTest::newRow("not marked raw") << "clip.264" << 0 << false << 0;
    QTest::newRow("container") << "clip.mkv" << 0 << true << 0;
}

void TestFrameCounter::whoRunsTheFakeTool()
{
    QFETCH(QString, name);
    QFETCH(int, mode);
    QFETCH(bool, raw);
    QFETCH(int, runs);
    FakeTool tool(FrameCounter::toolName(), reportOf30);
    VERIFY_FAKE_TOOL(tool);
    QTemporaryDir folder;
    const QString input = folder.filePath(name);
    // Each row gets the same H.264 data under another name. "clip.mkv" is therefore no real
    // Matroska file: the name decides whether FrameCounter runs, and MediaInfo still counts 25
    // frames in it.
    QVERIFY(QFile::copy(rawClip(), input));
    const CountAnalysis analysis = analyse(tool.path(), input, mode, raw);
    QCOMPARE(analysis.finished, 1);
    QCOMPARE(tool.invocations().size(), runs);
    // In audio mode only the number of runs is checked, not the video frame count.
    if (mode == MediaInfoAnalyser::VideoMode)
        QCOMPARE(analysis.frameCount, runs ? QStringLiteral("30") : QStringLiteral("25"));
}

// A count is dropped when the tool crashes or exits with an error, even if it was printed before:
// 30 is reported, yet 25 is expected. After a clean exit the count stands, also when a failure
// line came first; that line still costs one error message.
void TestFrameCounter::failingFakeToolLeavesCountToMediaInfo_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("frameCount");
    QTest::addColumn<int>("errors");
    QTest::newRow("crash after its count") << "err framecount: 30\ncrash SEGV\n" << "25" << 1;
    QTest::newRow("non-zero exit") << "err framecount: 30\nexit 2\n" << "25" << 1;
    QTest::newRow("hang") << "err Analyzing it\nhang\n" << "25" << 1;
    // A clean exit with a count of 0 is no error, but MediaInfo's 25 is used.
    QTest::newRow("count 0") << "err framecount: 0\nexit 0\n" << "25" << 0;
    QTest::newRow("count after a failure line")
        << "err Couldn't read the header\nerr framecount: 31\nexit 0\n" << "31" << 1;
    // The count has no line feed after it, so it is only found if the rest of the output is still
    // read when the tool ends.
    QTest::newRow("last line without line end") << "errraw framecount: 32\nexit 0\n" << "32" << 0;
}

void TestFrameCounter::failingFakeToolLeavesCountToMediaInfo()
{
    QFETCH(QString, scenario);
    QFETCH(QString, frameCount);
    QFETCH(int, errors);
    FakeTool tool(FrameCounter::toolName(), scenario);
    VERIFY_FAKE_TOOL(tool);
    MessageRecorder messages;
    const CountAnalysis analysis = analyse(tool.path(), rawClip());
    QCOMPARE(analysis.finished, 1);
    // A failure of FrameCounter may add an error message, but it must not fail the analysis as a
    // whole.
    QVERIFY(!analysis.failed);
    QCOMPARE(analysis.frameCount, frameCount);
    QCOMPARE(messages.texts(ERROR).size(), errors);
}

void TestFrameCounter::toolIsNeverSearchedFakeTool()
{
    // A FrameCounter in PATH and in the working folder: neither is run when
    // the tool table holds no absolute path.
    QTemporaryDir folder;
    FakeTool tool(FrameCounter::toolName(), reportOf30, folder.path());
    VERIFY_FAKE_TOOL(tool);
    const QByteArray oldPath = qgetenv("PATH");
    // The folder goes in front of the old PATH, so a search would find the fake tool first, while
    // mediainfo and ffprobe stay reachable.
    qputenv("PATH", QFile::encodeName(folder.path()) + ':' + oldPath);
    const QString oldFolder = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder.path()));
    MessageRecorder messages;
    // Three entries that are not absolute paths: a bare name, a relative path and no entry at all.
    const CountAnalysis bare = analyse(FrameCounter::toolName(), rawClip());
    const CountAnalysis relative = analyse(QStringLiteral("FrameCounter/../FrameCounter"), rawClip());
    const CountAnalysis none = analyse(QString(), rawClip());
    // Folder and PATH belong to the whole process. They are put back before the checks, because a
    // failing QCOMPARE leaves the function at once and later tests would inherit the changes.
    QDir::setCurrent(oldFolder);
    qputenv("PATH", oldPath);

    QCOMPARE(tool.invocations().size(), 0);
    for (const CountAnalysis &analysis : {bare, relative, none}) {
        QCOMPARE(analysis.finished, 1);
        QCOMPARE(analysis.frameCount, QStringLiteral("25"));
    }
    // ffprobe counts the pictures instead, without an error.
    QCOMPARE(messages.texts(ERROR).size(), 0);
    // One recorder covers all three analyses, so the message is expected once for each.
    QCOMPARE(messages.containing(LOG, "FrameCounter is not installed: ffprobe counted 25 pictures").size(), 3);
}

// Where FrameCounter is missing, ffprobe counts the pictures of a raw
// stream and reads its rate from the sequence header: for a stream with
// B-frames MediaInfo guesses 33.186 fps from its first pictures. Where no
// ffprobe is found the stream is left to MediaInfo, as said.
void TestFrameCounter::picturesCountedByFfprobe()
{
    // The veryfast preset keeps B-frames, which ultrafast, used for the other clip, turns off.
    const QString clip = TestMedia::makeClip(QStringLiteral("raw-bframes.264"),
                                             {"-f", "lavfi", "-i", "testsrc2=size=160x90:rate=25", "-frames:v",
                                              "150", "-c:v", "libx264", "-preset", "veryfast", "-f", "h264"});
    QVERIFY(!clip.isEmpty());
    {
        MessageRecorder messages;
        MediaInfoAnalyser analyser;
        analyser.setToolPath(QStringLiteral("MediaInfo"), countMediaInfo());
        analyser.setRawVideo(true);
        analyser.setMode(MediaInfoAnalyser::VideoMode);
        QSignalSpy finished(&analyser, &Analyser::finished);
        analyser.start(clip);
        QCOMPARE(waitForFinished(finished), 1);
        QVERIFY2(!analyser.runFailed(), qPrintable(analyser.failureReason()));
        QCOMPARE(analyser.value("video_framecount"), QStringLiteral("150"));
        QCOMPARE(analyser.value("video_fps"), QStringLiteral("25"));
        // 150 pictures at 25 fps last 6 seconds; a wrongly guessed rate would show up here as
        // well.
        QCOMPARE(analyser.value("video_length"), QStringLiteral("6.000"));
        QCOMPARE(messages.texts(ERROR).size(), 0);
    }
    // No ffprobe beside the given ffmpeg nor on the search path.
    QTemporaryDir empty;
    // Looked up while the old PATH is still in place; after the change below mediainfo would not
    // be found either.
    const QString mediaInfo = countMediaInfo();
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(empty.path()));
    MessageRecorder messages;
    MediaInfoAnalyser analyser;
    analyser.setToolPath(QStringLiteral("MediaInfo"), mediaInfo);
    analyser.setToolPath(QStringLiteral("ffmpeg"), empty.filePath(QStringLiteral("ffmpeg")));
    analyser.setRawVideo(true);
    analyser.setMode(MediaInfoAnalyser::VideoMode);
    QSignalSpy finished(&analyser, &Analyser::finished);
    analyser.start(clip);
    // The result is kept and compared only after PATH is restored, since a failing check would
    // return first.
    const int ends = waitForFinished(finished);
    qputenv("PATH", oldPath);
    QCOMPARE(ends, 1);
    // The missing count is reported as an error, yet the analysis still succeeds.
    QVERIFY(!analyser.runFailed());
    QCOMPARE(messages.containing(ERROR, "FrameCounter is not available").size(), 1);
}

// FrameCounter runs first and delivers its count, but a count alone is not enough: without
// MediaInfo the analysis fails. No mode is set, so the single run of the tool also shows that the
// default mode uses FrameCounter.
void TestFrameCounter::missingMediaInfoAfterFakeTool()
{
    FakeTool tool(FrameCounter::toolName(), reportOf30);
    VERIFY_FAKE_TOOL(tool);
    MessageRecorder messages;
    MediaInfoAnalyser analyser;
    analyser.setToolPath(FrameCounter::toolName(), tool.path());
    analyser.setToolPath(QStringLiteral("MediaInfo"), QStringLiteral("/nowhere/mediainfo"));
    analyser.setRawVideo(true);
    QSignalSpy finished(&analyser, &Analyser::finished);
    analyser.start(rawClip());
    QCOMPARE(waitForFinished(finished), 1);
    QVERIFY(analyser.runFailed());
    QVERIFY(analyser.notEnoughData());
    QCOMPARE(tool.invocations().size(), 1);
    QCOMPARE(messages.containing(ERROR, "created an empty call!").size(), 1);
}

// Gives the test an event loop without needing a display. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestFrameCounter)
#include "tst_framecounter.moc"
