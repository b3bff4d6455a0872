#include "input/AnalyserTestKit.h"
#include "support/TestNeeds.h"
#include "support/TestTimeouts.h"

#include "core/tables/ResourceTables.h"
#include "input/analysers/TimeCodeGrabber.h"
#include "support/FakeTool.h"
#include "support/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// What one run left behind, copied right after the wait. A successful run has an empty message; a
// failed one has a message, empty text and a count of 0.
struct Grab
{
    // The tests expect exactly 1 here, for failed and refused runs as well as good ones.
    int finishedCount = 0;
    QString message;
    QString text;
    // Lines of the text, header included: a header and three times count as 4.
    int count = 0;
};

// Runs one extraction.
Grab grab(TimeCodeGrabber &grabber, const QString &input, const QString &track, const QString &folder)
{
    // The spy comes before the start, because a run refused at once may report its end before
    // grabTimeCodes() returns.
    QSignalSpy finished(&grabber, &TimeCodeGrabber::finished);
    grabber.grabTimeCodes(input, QStringLiteral("video-1"), track, folder);
    Grab result;
    result.finishedCount = waitForFinished(finished);
    // If the wait ran out, the spy is empty and constFirst() must not be called on it; the message
    // then stays empty and finishedCount shows the failure.
    if (!finished.isEmpty())
        result.message = finished.constFirst().constFirst().toString();
    result.text = grabber.timeCodesText();
    result.count = grabber.timeCodeCount();
    return result;
}

// Creates or overwrites a file and returns its path, or an empty string if opening or writing
// fails. Without content the file is empty, which is enough where a fake tool stands in for the
// extractor.
QString makeFile(const QString &path, const QByteArray &content = QByteArray())
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    return path;
}

// Names left in the folder, hidden ones included, so that a leftover dot file counts too. An empty
// list means the run cleaned up after itself.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

// The mp4 extractor as the fake plays it: it keeps its standard input as
// the file named after "-p".
// A fake extractor that writes file as its time code file: the path follows
// "-p" (mp4fpsmod) unless given.
QString writes(const QByteArray &file, const QString &path = QStringLiteral("{after:-p}"))
{
    // Bytes go into the script as two-digit hex escapes, so a newline becomes \x0a and the whole
    // file content fits on one script line. The cast to uchar keeps bytes above 127 from turning
    // negative where char is signed.
    QString escaped;
    for (const char byte : file)
        escaped += QStringLiteral("\\x%1").arg(uchar(byte), 2, 16, QLatin1Char('0'));
    // The script ends in a newline and has no fixed beginning, so callers can put steps such as
    // "pause 300" in front of it.
    return QStringLiteral("text ") + path + QLatin1Char(' ') + escaped + QStringLiteral("\nexit 0\n");
}

} // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data fills the rows
// for the slot of the same name, which then runs once per row.
class TestTimeCodeGrabber : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void realMkvextractGivesTheFrameTimes();
    void mkvextractTrackFollowsVersionFakeTool_data();
    void mkvextractTrackFollowsVersionFakeTool();
    void mkvextractRefusesATrackThatIsNoNumber();
    void mp4FileIsReadFakeTool_data();
    void mp4FileIsReadFakeTool();
    void flvExtractionLeavesUserFilesAloneFakeTool();
    void failuresEndWithOneErrorFakeTool_data();
    void failuresEndWithOneErrorFakeTool();
    void failedRunLeavesNoStaleTimesFakeTool();
    void secondStartWhileRunningIsRefusedFakeTool();
    void stopEndsHungExtractionFakeTool();
    void averageFpsCountsIntervalsFakeTool_data();
    void averageFpsCountsIntervalsFakeTool();
    void longListIsReadInSlicesFakeTool();

private:
    // Lives as long as the test object, so input files from earlier tests are still there;
    // makeFile() overwrites those of the same name.
    QTemporaryDir m_work;
    QString m_folder; // the "temporary folder" handed to the grabber
};

void TestTimeCodeGrabber::initTestCase()
{
    loadResources();
    QVERIFY(m_work.isValid());
}

// Qt Test calls this before each test function and again before each data row, so the checks on
// leftover files see the traces of a single run.
void TestTimeCodeGrabber::init()
{
    static int round = 0;
    // The blank, the quotes and the $(x) make a path that breaks if it is split at blanks or
    // passed through a shell unquoted. The first folder is named: temp 1 "$(x)".
    m_folder = m_work.filePath(QStringLiteral("temp %1 \"$(x)\"").arg(++round));
    QVERIFY(QDir().mkpath(m_folder));
}

void TestTimeCodeGrabber::realMkvextractGivesTheFrameTimes()
{
    const QString mkvextract = QStandardPaths::findExecutable(QStringLiteral("mkvextract"));
    REQUIRE_TOOLS("mkvextract");
    const QString clip = TestMedia::mkvClip();
    QVERIFY(!clip.isEmpty());

    TimeCodeGrabber grabber(nullptr, mkvextract);
    // From this version on the track number is lowered by one, so track 1 below asks mkvextract
    // for its track 0.
    grabber.setMkvVersion(QStringLiteral("74.0.0"));
    const Grab result = grab(grabber, clip, QStringLiteral("1"), m_folder);
    QCOMPARE(result.finishedCount, 1);
    QCOMPARE(result.message, QString());
    // Today's mkvextract writes "# timestamp format v2"; callers get the
    // header the encoders read.
    QVERIFY2(result.text.startsWith(QLatin1String("# timecode format v2\n")), qPrintable(result.text.left(40)));
    // The header, the 50 frame times and the end of the last frame, which
    // today's mkvextract adds.
    QCOMPARE(result.count, 52);
    // Fifty-one times enclose 50 intervals; at 40 ms each they span 2000 ms, which gives 25.
    QCOMPARE(grabber.averageFps(), QStringLiteral("25"));
    QCOMPARE(grabber.input(), clip);
    QCOMPARE(grabber.videoId(), QStringLiteral("video-1"));
    QCOMPARE(entries(m_folder), QStringList());
}

// The border lies between 5.2.0 and 5.2.1: up to 5.2.0 the track number is passed as given, above
// it one is subtracted. Track 3 thus becomes "2:" for 5.2.1, while track 2 stays "2:" for 5.2.0.
void TestTimeCodeGrabber::mkvextractTrackFollowsVersionFakeTool_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("track");
    QTest::addColumn<QString>("expected");
    QTest::newRow("6.9.1 counts from 0") << "6.9.1" << "2" << "1:";
    QTest::newRow("74.0.0 counts from 0") << "74.0.0" << "1" << "0:";
    QTest::newRow("5.2.1 counts from 0") << "5.2.1" << "3" << "2:";
    QTest::newRow("5.2.0 keeps the number") << "5.2.0" << "2" << "2:";
    // Read without its dots, 6.0 would be 60 and count as older than 5.2.0.
    QTest::newRow("6.0 counts from 0") << "6.0" << "2" << "1:";
    // This row and the next need the parts compared as numbers. As text, "10.0.0" and "5.10.0"
    // would both sort before "5.2.0" and keep the track number.
    QTest::newRow("10.0.0 counts from 0") << "10.0.0" << "2" << "1:";
    QTest::newRow("5.10.0 counts from 0") << "5.10.0" << "2" << "1:";
    // The number has to be picked out of the text around it.
    QTest::newRow("named release") << "v74.0.0 ('Goblin')" << "1" << "0:";
    QTest::newRow("4.9.1 keeps the number") << "4.9.1" << "2" << "2:";
    QTest::newRow("unknown keeps the number") << "" << "2" << "2:";
}

void TestTimeCodeGrabber::mkvextractTrackFollowsVersionFakeTool()
{
    QFETCH(QString, version);
    QFETCH(QString, track);
    QFETCH(QString, expected);
    // Reports success but writes no file, so the arguments can be checked without any time codes,
    // and exit code 0 alone must not count as a good run.
    FakeTool tool(QStringLiteral("mkvextract"), QStringLiteral("out Progress: 100%\nexit 0\n"));
    VERIFY_FAKE_TOOL(tool);
    const QString input = makeFile(m_work.filePath(QStringLiteral("movie \"one\".mkv")));
    QVERIFY(!input.isEmpty());

    TimeCodeGrabber grabber(nullptr, tool.path());
    grabber.setMkvVersion(version);
    // The input is handed over in an outer pair of quotes. The tool must get it without them, yet
    // with the quotes that belong to the file name itself.
    const Grab result = grab(grabber, QLatin1Char('"') + input + QLatin1Char('"'), track, m_folder);
    QCOMPARE(result.finishedCount, 1);
    // The fake wrote no file: the run fails, naming the missing file.
    QVERIFY2(result.message.startsWith(QLatin1String("Error: timecode file does not exist: ")),
             qPrintable(result.message));
    const auto runs = tool.invocations();
    QCOMPARE(runs.size(), 1);
    const QStringList arguments = runs.at(0).arguments;
    QCOMPARE(arguments.size(), 3);
    QCOMPARE(arguments.at(0), QStringLiteral("timecodes_v2"));
    QCOMPARE(arguments.at(1), input);
    // Track and output path form a single argument, such as "1:" followed directly by the path
    // below the folder.
    QVERIFY2(arguments.at(2).startsWith(expected + m_folder + QLatin1Char('/')), qPrintable(arguments.at(2)));
    QVERIFY(arguments.at(2).contains(QLatin1String("/timeCode_")));
    QCOMPARE(entries(m_folder), QStringList());
}

// mkvextract takes "track:path", so a track text holding its own colon and path could redirect the
// output. Version 5.2.0 keeps the track as given, which means no subtraction is due that would
// need a number.
void TestTimeCodeGrabber::mkvextractRefusesATrackThatIsNoNumber()
{
    FakeTool tool(QStringLiteral("mkvextract"), QStringLiteral("exit 0\n"));
    VERIFY_FAKE_TOOL(tool);
    const QString input = makeFile(m_work.filePath(QStringLiteral("movie.mkv")));
    TimeCodeGrabber grabber(nullptr, tool.path());
    grabber.setMkvVersion(QStringLiteral("5.2.0"));
    const Grab result = grab(grabber, input, QStringLiteral("1:/tmp/elsewhere"), m_folder);
    QCOMPARE(result.finishedCount, 1);
    QVERIFY(result.message.startsWith(QLatin1String("Error:")));
    // The refusal comes before any process is started, and still ends in one finished().
    QCOMPARE(tool.invocations().size(), 0);
}

void TestTimeCodeGrabber::mp4FileIsReadFakeTool_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("frameCount");
    QTest::addColumn<QString>("expectedText");
    QTest::addColumn<int>("expectedCount");

    QTest::newRow("v2") << QByteArray("# timecode format v2\n0\n40\n80\n") << 0
                        << "# timecode format v2\n0\n40\n80" << 4;
    QTest::newRow("today's header") << QByteArray("# timestamp format v2\n0\n40\n") << 0
                                    << "# timecode format v2\n0\n40" << 3;
    // Blank lines, blanks around a line, repeated blanks in the header and the carriage return all
    // disappear.
    QTest::newRow("blank lines and blanks") << QByteArray("  # timecode   format v2 \r\n\n 0 \n  40\n\n80  \n") << 0
                                            << "# timecode format v2\n0\n40\n80" << 4;
    // With whole numbers everywhere else, a decimal last time is dropped: 119.5 goes, and the
    // header plus three times make 4.
    QTest::newRow("only decimal time is the last") << QByteArray("# timecode format v2\n0\n40\n80\n119.5\n") << 0
                                                   << "# timecode format v2\n0\n40\n80" << 4;
    // Here 41.708 is a decimal as well, so the last time stays although it has a fraction.
    QTest::newRow("decimal times are kept") << QByteArray("# timecode format v2\n0\n41.708\n83.417\n") << 0
                                            << "# timecode format v2\n0\n41.708\n83.417" << 4;
    // A v1 file holds a rate instead of a list of times, so the frame count must be supplied. At
    // 25 fps a frame lasts 1000 / 25 = 40 ms, and three frames give 40, 80 and 120.
    QTest::newRow("v1 with frame count") << QByteArray("# timecode format v1\nassume 25\n") << 3
                                         << "# timecode format v2\n40\n80\n120" << 4;
}

void TestTimeCodeGrabber::mp4FileIsReadFakeTool()
{
    QFETCH(QByteArray, file);
    QFETCH(int, frameCount);
    QFETCH(QString, expectedText);
    QFETCH(int, expectedCount);
    FakeTool tool(QStringLiteral("mp4fpsmod"), writes(file));
    VERIFY_FAKE_TOOL(tool);
    // Just the last suffix is removed for the output name: "my clip.v2.mp4" leads to "my
    // clip.v2_timecodes_v2.txt".
    const QString input = makeFile(m_work.filePath(QStringLiteral("my clip.v2.mp4")));

    TimeCodeGrabber grabber(nullptr, tool.path());
    // Set before the run, because the conversion of a v1 file during the run depends on it.
    grabber.setFrameCount(frameCount);
    const Grab result = grab(grabber, input, QString(), m_folder);
    QCOMPARE(result.finishedCount, 1);
    QCOMPARE(result.message, QString());
    QCOMPARE(result.text, expectedText);
    QCOMPARE(result.count, expectedCount);

    // value(0) yields an empty entry if the tool was not run, so the size check below fails
    // cleanly where at(0) would assert.
    const QStringList arguments = tool.invocations().value(0).arguments;
    QCOMPARE(arguments.size(), 3);
    QCOMPARE(arguments.at(0), QStringLiteral("-p"));
    QVERIFY(arguments.at(1).startsWith(m_folder + QLatin1Char('/')));
    QVERIFY(arguments.at(1).endsWith(QLatin1String("/my clip.v2_timecodes_v2.txt")));
    QCOMPARE(arguments.at(2), input);
    QCOMPARE(entries(m_folder), QStringList());
}

// This extractor is given a directory and not a file name, and it names its output after the
// input. The run therefore needs a directory of its own, or clip.txt would replace the user's file
// of that name.
void TestTimeCodeGrabber::flvExtractionLeavesUserFilesAloneFakeTool()
{
    const QByteArray file("# timecode format v2\n0\n33\n67\n100\n");
    // Output on the error channel must not turn a run with exit code 0 into a failure.
    FakeTool tool(QStringLiteral("FLVExtractCL"),
                  QStringLiteral("out FLVExtract\nerr note\n") + writes(file, QStringLiteral("{after:-d}/clip.txt")));
    VERIFY_FAKE_TOOL(tool);
    const QString input = makeFile(m_work.filePath(QStringLiteral("clip.flv")));
    // The user's own file of the name the extractor uses.
    const QString userFile = makeFile(QDir(m_folder).filePath(QStringLiteral("clip.txt")), "user data\n");
    QVERIFY(!userFile.isEmpty());

    TimeCodeGrabber grabber(nullptr, tool.path());
    const Grab result = grab(grabber, input, QString(), m_folder);
    QCOMPARE(result.finishedCount, 1);
    QCOMPARE(result.message, QString());
    QCOMPARE(result.text, QStringLiteral("# timecode format v2\n0\n33\n67\n100"));
    // Four times make three intervals over 100 ms: 3 * 1000 / 100 = 30.
    QCOMPARE(grabber.averageFps(), QStringLiteral("30"));

    const QStringList arguments = tool.invocations().value(0).arguments;
    QCOMPARE(arguments.size(), 5);
    QCOMPARE(arguments.mid(0, 2), (QStringList{QStringLiteral("-o"), QStringLiteral("-d")}));
    // The slash matters: the directory lies below the given folder and is not that folder itself.
    QVERIFY(arguments.at(2).startsWith(m_folder + QLatin1Char('/')));
    QCOMPARE(arguments.mid(3), (QStringList{QStringLiteral("-t"), input}));

    // The run's own directory is gone and the user's file is the one entry left.
    QCOMPARE(entries(m_folder), QStringList{QStringLiteral("clip.txt")});
    QFile kept(userFile);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("user data\n"));
}

void TestTimeCodeGrabber::failuresEndWithOneErrorFakeTool_data()
{
    QTest::addColumn<QString>("scenario");   // empty: no tool at all
    QTest::addColumn<QString>("toolPath");   // "fake" or a path
    QTest::addColumn<QString>("inputName");  // created unless it starts with "missing"
    QTest::addColumn<QString>("expectedStart");

    QTest::newRow("crash") << "crash SEGV" << "fake" << "a.mp4" << "Error: extracting tool crashed: ";
    QTest::newRow("error exit") << "err broken\nexit 3" << "fake" << "a.mp4" << "Error: mp4fpsmod failed with exit code 3";
    // This row ends through the short timeout set in the test.
    QTest::newRow("hang") << "hang" << "fake" << "a.mp4" << "Error: mp4fpsmod gave no output";
    QTest::newRow("garbage file") << writes("hello\nworld\n") << "fake" << "garbage.mp4"
                                  << "Something went wrong during time code conversion!";
    // The test does not set a frame count, so it is unknown how many times the rate should
    // produce.
    QTest::newRow("v1 without frame count") << writes("# timecode format v1\nassume 25\n") << "fake" << "v1.mp4"
                                            << "Something went wrong during time code conversion!";
    QTest::newRow("no tool path") << "" << "" << "a.mp4" << "TimeCodeGrabber: Absolute path for mp4fpsmod not set!";
    QTest::newRow("tool missing") << "" << "/nonexistent/mp4fpsmod" << "a.mp4"
                                  << "TimeCodeGrabber: mp4fpsmod does not exist at /nonexistent/mp4fpsmod!";
    QTest::newRow("input missing") << "exit 0" << "fake" << "missing.mp4" << "Error: input does not exist: ";
    QTest::newRow("no extractor for the input") << "exit 0" << "fake" << "a.avi" << "Error: no time code extraction for ";
}

void TestTimeCodeGrabber::failuresEndWithOneErrorFakeTool()
{
    QFETCH(QString, scenario);
    QFETCH(QString, toolPath);
    QFETCH(QString, inputName);
    QFETCH(QString, expectedStart);
    // The added newline closes the last script line, since most rows leave it out.
    FakeTool tool(QStringLiteral("mp4fpsmod"), scenario + QLatin1Char('\n'));
    VERIFY_FAKE_TOOL(tool);
    const QString input = m_work.filePath(inputName);
    if (!inputName.startsWith(QLatin1String("missing")))
        QVERIFY(!makeFile(input).isEmpty());

    TimeCodeGrabber grabber(nullptr, toolPath == QLatin1String("fake") ? tool.path() : toolPath);
    grabber.setTimeout(TestTimeouts::ms(300));
    // Has to exist before the run, as the messages checked at the end are logged during it.
    const MessageRecorder messages;
    const Grab result = grab(grabber, input, QString(), m_folder);
    QCOMPARE(result.finishedCount, 1);
    QVERIFY2(result.message.startsWith(expectedStart), qPrintable(result.message));
    QCOMPARE(result.text, QString());
    QCOMPARE(result.count, 0);
    QCOMPARE(entries(m_folder), QStringList());
    // Without a usable tool path, the same text must also reach the log, exactly once.
    if (toolPath != QLatin1String("fake"))
        QCOMPARE(messages.containing(ERROR, expectedStart).size(), 1);
}

// The first run has to succeed, otherwise the empty results after the second would prove nothing.
// Both use the same grabber, so the old times must be cleared even though the new run brings none.
void TestTimeCodeGrabber::failedRunLeavesNoStaleTimesFakeTool()
{
    FakeTool tool(QStringLiteral("mp4fpsmod"), writes("# timecode format v2\n0\n40\n"));
    VERIFY_FAKE_TOOL(tool);
    const QString first = makeFile(m_work.filePath(QStringLiteral("first.mp4")));
    TimeCodeGrabber grabber(nullptr, tool.path());
    QCOMPARE(grab(grabber, first, QString(), m_folder).count, 3);

    QVERIFY(tool.setScenario(QStringLiteral("crash ABRT\n")));
    const QString second = makeFile(m_work.filePath(QStringLiteral("second.mp4")));
    const Grab result = grab(grabber, second, QString(), m_folder);
    QCOMPARE(result.finishedCount, 1);
    QVERIFY(!result.message.isEmpty());
    QCOMPARE(result.text, QString());
    QCOMPARE(result.count, 0);
    // The input is that of the latest run, even if it failed.
    QCOMPARE(grabber.input(), second);
    // Created after the failed run, so it counts just the message from averageFps().
    const MessageRecorder messages;
    QCOMPARE(grabber.averageFps(), QString());
    QCOMPARE(messages.containing(ERROR, QStringLiteral("You need to load a TimeCode file")).size(), 1);
}

void TestTimeCodeGrabber::secondStartWhileRunningIsRefusedFakeTool()
{
    // The extractor is still at work when the second call comes.
    FakeTool tool(QStringLiteral("mp4fpsmod"), QStringLiteral("pause 300\n") + writes("# timecode format v2\n0\n40\n"));
    VERIFY_FAKE_TOOL(tool);
    const QString input = makeFile(m_work.filePath(QStringLiteral("a.mp4")));
    TimeCodeGrabber grabber(nullptr, tool.path());
    QSignalSpy finished(&grabber, &TimeCodeGrabber::finished);
    grabber.grabTimeCodes(input, QStringLiteral("1"), QString(), m_folder);
    // The event loop has not turned since the start, so the first run cannot have ended yet.
    QVERIFY(grabber.isRunning());
    const MessageRecorder messages;
    grabber.grabTimeCodes(input, QStringLiteral("2"), QString(), m_folder);
    QCOMPARE(messages.containing(ERROR, QStringLiteral("still extracting")).size(), 1);
    QCOMPARE(waitForFinished(finished), 1);
    QCOMPARE(finished.constFirst().constFirst().toString(), QString());
    // The refused call must leave the running job's data alone: the id is still "1", not "2".
    QCOMPARE(grabber.videoId(), QStringLiteral("1"));
    QCOMPARE(tool.invocations().size(), 1);
}

// A hung extractor is ended by stop(): the tool goes at once, the run ends
// with its one finished() and leaves nothing behind; the grabber serves the
// next run.
void TestTimeCodeGrabber::stopEndsHungExtractionFakeTool()
{
    FakeTool tool(QStringLiteral("mp4fpsmod"), QStringLiteral("hang\n"));
    VERIFY_FAKE_TOOL(tool);
    const QString input = makeFile(m_work.filePath(QStringLiteral("hung.mp4")));
    QVERIFY(!input.isEmpty());
    TimeCodeGrabber grabber(nullptr, tool.path());
    grabber.setTimeout(0); // only stop() can end it
    QSignalSpy finished(&grabber, &TimeCodeGrabber::finished);

    grabber.stop(); // no run: nothing happens
    QCOMPARE(finished.count(), 0);

    grabber.grabTimeCodes(input, QStringLiteral("video-1"), QString(), m_folder);
    // The process is a child of the grabber and exists as soon as grabTimeCodes() returns.
    QProcess *process = grabber.findChild<QProcess *>();
    QVERIFY(process);
    QSignalSpy started(process, &QProcess::started);
    // The process may be running before the spy was attached, and waiting for a signal already
    // sent would time out. The state is therefore asked first.
    QVERIFY(process->state() == QProcess::Running || started.wait(TestTimeouts::ms(5000)));
    // Becomes null when the process object is deleted, where the raw pointer would dangle.
    const QPointer<QProcess> watched(process);
    QVERIFY(grabber.isRunning());
    QCOMPARE(entries(m_folder).size(), 1); // the run's private folder

    grabber.stop();
    // No event loop runs between stop() and this check, so finished() must be emitted before
    // stop() returns.
    QCOMPARE(finished.count(), 1);
    QVERIFY2(finished.at(0).at(0).toString().startsWith(QStringLiteral("Error: the time code extraction of ")),
             qPrintable(finished.at(0).at(0).toString()));
    QVERIFY(!grabber.isRunning());
    // Killed and reaped without anyone waiting, then gone.
    QTRY_VERIFY_WITH_TIMEOUT(watched.isNull(), TestTimeouts::ms(5000));
    QCOMPARE(entries(m_folder), QStringList());
    grabber.stop();
    // Gives a late second finished() 200 ms to show up, after another stop() with no run left to
    // end.
    QVERIFY(!finished.wait(200));
    QCOMPARE(finished.count(), 1);

    QVERIFY(tool.setScenario(writes("# timecode format v2\n0\n40\n")));
    const Grab next = grab(grabber, input, QString(), m_folder);
    QCOMPARE(next.finishedCount, 1);
    QCOMPARE(next.message, QString());
    QCOMPARE(next.count, 3);
}

void TestTimeCodeGrabber::averageFpsCountsIntervalsFakeTool_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("expected");

    // The times run from 0 to 39960, so 999 intervals give 999 * 1000 / 39960 = 25. Dividing the
    // 1000 times by the same span would give about 25.03.
    QByteArray frames1000 = "# timecode format v2\n";
    for (int i = 0; i < 1000; ++i)
        frames1000 += QByteArray::number(i * 40) + '\n';
    QTest::newRow("1000 frames at 25") << frames1000 << "25";
    // Nine intervals in 360 ms give 25; counting the ten times instead would give about 27.8.
    QTest::newRow("10 frames at 25") << QByteArray("# timecode format v2\n0\n40\n80\n120\n160\n200\n240\n280\n320\n360\n")
                                     << "25";
    // The span is 143 - 23 = 120 ms for three intervals, hence 25. Taking the last time as the
    // span would give about 21.
    QTest::newRow("not starting at 0") << QByteArray("# timecode format v2\n23\n63\n103\n143\n") << "25";
    // Four intervals in 166.833 ms give about 23.976. The expected text is cut after one decimal;
    // rounding would make it 24.0.
    QTest::newRow("ntsc film") << QByteArray("# timecode format v2\n0\n41.708\n83.417\n125.125\n166.833\n") << "23.9";
    // A single time has no interval, so the rate is empty although the run itself succeeds.
    QTest::newRow("one time") << QByteArray("# timecode format v2\n0\n") << "";
}

void TestTimeCodeGrabber::averageFpsCountsIntervalsFakeTool()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, expected);
    FakeTool tool(QStringLiteral("mp4fpsmod"), writes(file));
    VERIFY_FAKE_TOOL(tool);
    const QString input = makeFile(m_work.filePath(QStringLiteral("a.mp4")));
    TimeCodeGrabber grabber(nullptr, tool.path());
    const Grab result = grab(grabber, input, QString(), m_folder);
    QCOMPARE(result.message, QString());
    QCOMPARE(grabber.averageFps(), expected);
}

// Twenty minutes of frame times at 60 fps, with a frame left out every second: the
// list is read in slices, the event loop's other work coming between them,
// and parsed once into the times the caller reads.
void TestTimeCodeGrabber::longListIsReadInSlicesFakeTool()
{
    QByteArray file("# timestamp format v2\n");
    int frames = 0;
    // 1200 seconds at 60 frames make 72000 frames. One in 60 is skipped, which leaves 70800 times
    // in the file.
    for (int frame = 0; frame < 1200 * 60; ++frame) {
        if (frame % 60 == 30)
            continue;
        // Times are cut to whole milliseconds: frames 0, 1 and 2 give 0, 16 and 33.
        file += QByteArray::number(qint64(frame) * 1000 / 60) + '\n';
        ++frames;
    }
    FakeTool tool(QStringLiteral("mp4fpsmod"), writes(file));
    VERIFY_FAKE_TOOL(tool);
    const QString input = makeFile(m_work.filePath(QStringLiteral("long.mp4")));
    TimeCodeGrabber grabber(nullptr, tool.path());
    QSignalSpy finished(&grabber, &TimeCodeGrabber::finished);
    // Counts the turns other events get while the list is read.
    int turns = 0;
    bool reading = false;
    QTimer probe;
    // An interval of 0 lets the timer fire whenever the event loop gets a turn, so its ticks show
    // whether the loop is free.
    probe.setInterval(0);
    connect(&probe, &QTimer::timeout, this, [&] { turns += reading ? 1 : 0; });
    connect(&grabber, &TimeCodeGrabber::finished, this, [&] { reading = false; });
    grabber.grabTimeCodes(input, QStringLiteral("video-1"), QString(), m_folder);
    QProcess *process = grabber.findChild<QProcess *>();
    QVERIFY(process);
    // Connected before the event loop runs again, so the end of the process cannot be missed.
    // Turns taken while the extractor was still working are not counted.
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this, [&] {
        reading = true;
        probe.start();
    });
    QCOMPARE(waitForFinished(finished, 120000), 1);
    QCOMPARE(finished.at(0).at(0).toString(), QString());
    // A list read in one go would hold the event loop until it was done and leave the probe no
    // turns in between.
    QVERIFY2(turns >= 2, qPrintable(QString::number(turns)));
    QCOMPARE(grabber.timeCodeCount(), frames + 1);
    QCOMPARE(int(grabber.frameTimes().size()), frames);
    // The last frame, 71999, is not among those skipped. The division is done in integers as in
    // the file, giving 1199983 before the conversion to double.
    QCOMPARE(grabber.frameTimes().back(), double((1200 * 60 - 1) * 1000 / 60));
    // Skipped frames leave gaps of about 33 ms among steps of 16 or 17 ms: frame 29 is at 483 and
    // frame 31 at 516.
    QVERIFY(grabber.isVariable());
    QVERIFY(grabber.timeCodesText().startsWith(QLatin1String("# timecode format v2\n0\n16\n33\n")));
    QCOMPARE(entries(m_folder), QStringList());
}

// Sets up a QCoreApplication, so the event loop needed by processes and timers is there without a
// display.
QTEST_GUILESS_MAIN(TestTimeCodeGrabber)
#include "tst_timecodegrabber.moc"
