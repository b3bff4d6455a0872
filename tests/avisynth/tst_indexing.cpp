// Index runs: the tool calls by index kind, a real ffmsindex run on a clip
// made here (index written, progress reported in its real output format),
// and with the fake DGIndex the log analysis and every way a run can fail.
// Each chain ends with exactly one indexingIsFinished per request and the
// GUI lock released as often as it was taken.

#include "avisynth/AvisynthIndexer.h"
#include "core/CommandText.h"
#include "core/process/ToolArguments.h"
#include "support/FakeTool.h"
#include "support/GenericModel.h"
#include "support/MessageRecorder.h"
#include "support/TestFiles.h"
#include "support/TestMedia.h"
#include "support/TestTimeouts.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Progress = QVector<QPair<int, QString>>;

// Records the progress sent while it lives.
class ProgressRecorder
{
public:
    // The connection names no receiver object, so nothing cuts it automatically when the recorder
    // goes away. The lambda holds a raw this pointer, and the destructor has to disconnect it.
    ProgressRecorder()
    {
        m_connection = QObject::connect(ProgressDispatcher::instance(),
                                        QOverload<int, const QString &>::of(&ProgressDispatcher::progressSignal),
                                        [this](int percent, const QString &text) { m_progress.append({percent, text}); });
    }
    ~ProgressRecorder() { QObject::disconnect(m_connection); }
    const Progress &progress() const { return m_progress; }

private:
    Progress m_progress;
    // A lambda connection can only be cut through this handle, as there is no slot to name in
    // disconnect().
    QMetaObject::Connection m_connection;
};

// A DGIndex log with the lines the analysis reads. Both the video type and
// the playback number end the reading, so a log shows either a film share
// or the counts.
QString dgLog(const QString &videoType, int coded, int shown)
{
    // The frame rate line is part of every log made here because the counts decide nothing without
    // it, as the softTelecineFromLog rows show.
    QString log = QStringLiteral("Stream Type: MPEG2 Program\nFrame Rate: 29.970030 fps\n");
    // With an empty type the line is left out, so the reading goes on to the two counts.
    if (!videoType.isEmpty())
        log += QStringLiteral("Video type: ") + videoType + QLatin1Char('\n');
    return log + QStringLiteral("Coded Number: %1\nPlayback Number: %2\n").arg(coded).arg(shown);
}

// A fake DGIndex that writes the project and log it is told to write.
QString dgScenario(const QString &log)
{
    // The log becomes part of one line of the scenario, so its line breaks and blanks are written
    // as escapes: "Frame Rate: 29.97" turns into "Frame\x20Rate:\x2029.97".
    QString escaped = log;
    escaped.replace(QStringLiteral("\n"), QStringLiteral("\\n")).replace(QStringLiteral(" "), QStringLiteral("\\x20"));
    // The call passes the project name without its extension after -o, so the fake adds .d2v and
    // .log itself. The project starts with Field_Operation=2, which lets a test tell a project the
    // indexer changed to 1 from one left alone.
    return QStringLiteral("out 50\nout 100\n"
                          "text {after:-o}.d2v DGIndexProjectFile16\\nField_Operation=2\\nFrame_Rate=29970\\n\n"
                          "text {after:-o}.log ")
           + escaped + QStringLiteral("\nexit 0\n");
}

// Counts whole texts that are equal, not texts that contain the word. The cast is there because
// std::count returns a wider type and QCOMPARE wants the same type on both sides.
int count(const QStringList &texts, const QString &text)
{
    return int(std::count(texts.cbegin(), texts.cend(), text));
}

// The lock is taken once per request and released as often.
void verifyLockBalanced(const MessageRecorder &messages, int requests)
{
    // A failing QCOMPARE returns from this helper only: the test is marked as failed, but its
    // caller runs on. The recorder passed in must have been created before the request, or the
    // disableGui sent at its start is not counted.
    const QStringList system = messages.texts(SYSTEM);
    QCOMPARE(count(system, QStringLiteral("disableGui")), requests);
    QCOMPARE(count(system, QStringLiteral("enableGui")), requests);
}

} // namespace

// Test class run by Qt Test: a slot ending in _data supplies the rows for the slot of the same
// name. The two models live as long as the object and are shared by the tests, while each test
// builds its own indexer on them.
class TestIndexing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls this before every test and before every row of a test with data, so no row
    // sees the values or files of the one before.
    void init();

    void indexCall_data();
    void indexCall();
    void realFfmsIndexWritesIndexAndReportsProgress();
    void realFfmsIndexFailsOnABrokenInput();
    void ffmsIndexProgress_data();
    void ffmsIndexProgress();
    void softTelecineFromLog_data();
    void softTelecineFromLog();
    void fakeDgIndexRunReadsOnlyItsOwnLog_data();
    void fakeDgIndexRunReadsOnlyItsOwnLog();
    void fakeIndexerFailuresEndTheChain_data();
    void fakeIndexerFailuresEndTheChain();
    void nothingToIndexFinishesWithinTheCall();
    void fakeExistingIndexFilesAreNotRebuilt();
    void fakeRequestWhileRunningJoinsTheChain();

private:
    // Forms a path in the current folder without creating anything. It needs init() to have run,
    // since m_folder is null until then.
    QString file(const QString &name) const { return m_folder->filePath(name); }

    GenericModel m_filtering{QStringLiteral("FilteringModel")};
    GenericModel m_mainTab{QStringLiteral("MainTabModel")};
    // Held by pointer so that init() can swap it. Assigning a new folder destroys the old
    // QTemporaryDir, which deletes its directory with all that a row left there.
    std::unique_ptr<QTemporaryDir> m_folder;
};

// Runs once. The fields are added here because the models outlive the single tests; init() then
// just sets their values.
void TestIndexing::initTestCase()
{
    m_filtering.addStringField(QStringLiteral("scanorder"), QStringLiteral("progressive"));
    m_mainTab.addBoolField(QStringLiteral("DVDSupport"), false);
}

void TestIndexing::init()
{
    // Both values are changed by tests: scanorder by the fake DGIndex runs and DVDSupport by
    // indexCall. Without the reset the last row's value would carry over into the next test.
    m_filtering.setValue(QStringLiteral("scanorder"), QStringLiteral("progressive"));
    m_mainTab.setValue(QStringLiteral("DVDSupport"), false);
    // Blanks and quotes in every path: they must reach the tools unchanged.
    m_folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/index \"runs\" XXXXXX"));
    QVERIFY(m_folder->isValid());
}

// ------------------------------------------------------------------ calls

void TestIndexing::indexCall_data()
{
    // An empty name also leaves the fake pointer in indexCall() null, so such a row must expect no
    // call.
    QTest::addColumn<QString>("tool"); // the fake placed under this name, if any
    QTest::addColumn<bool>("dvd");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("index");
    QTest::addColumn<QStringList>("arguments"); // after the program; empty: no call
    QTest::addColumn<bool>("error");

    const QString vob = QStringLiteral("/dvd/VIDEO_TS/VTS_01_1.VOB");
    QTest::newRow("ffmsindex: input and index")
        << "ffmsindex" << false << "/in/my \"film\".mkv" << "/tmp/x y/123_id.ffindex"
        << QStringList{"/in/my \"film\".mkv", "/tmp/x y/123_id.ffindex"} << false;
    QTest::newRow("DGIndex: project name without .d2v")
        << "DGIndex" << false << vob << "/tmp/x y/VTS_01_1.d2v"
        << QStringList{"-om", "0", "-i", vob, "-o", "/tmp/x y/VTS_01_1", "-hide", "-exit"} << false;
    // Same input as the row before; the DVD flag alone turns -i into -ai. The extension is cut
    // whatever its case, so "/tmp/VTS_01_1.D2V" gives the project "/tmp/VTS_01_1".
    QTest::newRow("DGIndex on a DVD title: -ai, upper-case extension recognised")
        << "DGIndex" << true << vob << "/tmp/VTS_01_1.D2V"
        << QStringList{"-om", "0", "-ai", vob, "-o", "/tmp/VTS_01_1", "-hide", "-exit"} << false;
    // Unlike DGIndex, this tool gets the index name with its extension after -o.
    QTest::newRow("DGIndexNV") << "DGIndexNV" << false << "/in/a.m2ts" << "/tmp/a.dgi"
                               << QStringList{"-i", "/in/a.m2ts", "-o", "/tmp/a.dgi", "-h", "-e"} << false;
    // A leading "./" keeps the tool from taking "-v.mkv" for an option while still naming the same
    // file.
    QTest::newRow("relative names that look like options stay file names")
        << "ffmsindex" << false << "-v.mkv" << "-f.ffindex" << QStringList{"./-v.mkv", "./-f.ffindex"} << false;
    // The case rule differs by kind: .D2V is accepted for DGIndex, but .FFINDEX gives an empty
    // call, and that without an error message.
    QTest::newRow("FFINDEX in capitals is no ffmsindex index")
        << "ffmsindex" << false << "/in/a.mkv" << "/tmp/a.FFINDEX" << QStringList() << false;
    QTest::newRow("another index kind") << "ffmsindex" << false << "/in/a.mkv" << "/tmp/a.lwi" << QStringList()
                                        << false;
    // A missing tool gives an empty call quietly, whereas the missing names in the next two rows
    // are reported as errors.
    QTest::newRow("no tool found") << "" << false << "/in/a.mpg" << "/tmp/a.d2v" << QStringList() << false;
    QTest::newRow("no input") << "ffmsindex" << false << "" << "/tmp/a.ffindex" << QStringList() << true;
    // The index is a single blank, not an empty string: a name made of blanks counts as missing.
    QTest::newRow("no index") << "ffmsindex" << false << "/in/a.mkv" << " " << QStringList() << true;
    QTest::newRow("a line break cannot be carried")
        << "ffmsindex" << false << "/in/a\nb.mkv" << "/tmp/a.ffindex" << QStringList() << true;
}

void TestIndexing::indexCall()
{
    QFETCH(QString, tool);
    QFETCH(bool, dvd);
    QFETCH(QString, input);
    QFETCH(QString, index);
    QFETCH(QStringList, arguments);
    QFETCH(bool, error);

    m_mainTab.setValue(QStringLiteral("DVDSupport"), dvd);
    AvisynthIndexer indexer(&m_filtering, &m_mainTab);
    // Declared outside the branch because the fake's path is needed again for the comparison
    // further down.
    std::unique_ptr<FakeTool> fake;
    if (!tool.isEmpty()) {
        fake = std::make_unique<FakeTool>(tool, QStringLiteral("exit 0\n"));
        VERIFY_FAKE_TOOL(*fake);
        indexer.setToolPath(tool, fake->path());
    } else {
        // A configured path that is no program is not replaced by one from PATH.
        indexer.setToolPath(QStringLiteral("DGIndex"), file(QStringLiteral("missing/DGIndex")));
    }

    // Created after the setup, so the error count below covers getIndexCall() and nothing that
    // setToolPath() may have sent.
    MessageRecorder messages;
    const QString call = indexer.getIndexCall(input, index);
    QCOMPARE(messages.texts(ERROR).size(), error ? 1 : 0);
    // This return also guards the code below, which dereferences fake: in the row without a tool
    // that pointer is null.
    if (arguments.isEmpty()) {
        QCOMPARE(call, QString());
        return;
    }
    QString splitError;
    // The call is split back into arguments before comparing, so the test fixes what the tool
    // receives and not which style of quoting the call uses.
    QCOMPARE(CommandText::splitArguments(call, &splitError), QStringList{fake->path()} + arguments);
    QCOMPARE(splitError, QString());
    // The reader of tool calls takes the call whole, as a stored one must be,
    // and places the index where the indexer writes it (DGIndex adds ".d2v"
    // to its project).
    const ToolArguments::Reading reading = ToolArguments::read(fake->path(), arguments);
    QVERIFY2(reading.fullyKnown(), qPrintable(reading.unknown.join(QLatin1Char('\n'))));
    // ffmsindex has no -o, so indexOf gives -1 and the index is the last argument. For DGIndex the
    // suffix is put back in lower case: the index "/tmp/VTS_01_1.D2V" is expected to be written as
    // "/tmp/VTS_01_1.d2v".
    const int output = arguments.indexOf(QStringLiteral("-o"));
    const QString written = output < 0 ? arguments.last()
                                       : arguments.at(output + 1) + (tool == QLatin1String("DGIndex") ? ".d2v" : "");
    QCOMPARE(reading.written, QStringList{written});
    // The pattern matches exactly -i or -ai. In the DGIndex rows it stands at position 2, so the
    // input is argument 3; without -o the input is argument 0. value(0) yields an empty string if
    // no input was read, which fails the comparison instead of going out of bounds.
    QCOMPARE(reading.inputs.value(0), arguments.at(output < 0 ? 0 : arguments.indexOf(QRegularExpression("^-a?i$")) + 1));
}

// ------------------------------------------------------------------ real ffmsindex

void TestIndexing::realFfmsIndexWritesIndexAndReportsProgress()
{
    // 0.4 seconds at 25 frames per second make 10 small frames, enough for a real index in little
    // time.
    const QString clip = TestMedia::makeClip(
        QStringLiteral("index-source.mkv"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc=size=64x48:rate=25:duration=0.4"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
         QStringLiteral("-preset"), QStringLiteral("ultrafast")});
    QVERIFY(!clip.isEmpty());
    // Copied under a name with a blank, which the title and the progress text below must show
    // without the extension.
    const QString input = file(QStringLiteral("my clip.mkv"));
    QVERIFY(QFile::copy(clip, input));
    const QString index = file(QStringLiteral("12345SCRIPT.ffindex"));

    AvisynthIndexer indexer(&m_filtering, &m_mainTab);
    // No tool path is set here, so the indexer has to find the installed program by itself.
    QVERIFY2(!indexer.toolPath(QStringLiteral("ffmsindex")).isEmpty(), "ffmsindex is not installed");
    // The spy and both recorders must exist before the request, since the lock is already taken
    // inside createIndexFiles().
    QSignalSpy finished(&indexer, &AvisynthIndexer::indexingIsFinished);
    MessageRecorder messages;
    ProgressRecorder progress;

    indexer.createIndexFiles({{input, index}});
    QVERIFY(indexer.isRunning());
    QVERIFY(finished.wait(TestTimeouts::ms(20000)));
    QTRY_VERIFY_WITH_TIMEOUT(!indexer.isRunning(), TestTimeouts::ms(1000));

    QCOMPARE(messages.texts(ERROR), QStringList());
    // QFileInfo reports size 0 for a missing file, so this checks both that the index exists and
    // that it is not empty.
    QVERIFY(QFileInfo(index).size() > 0);
    verifyLockBalanced(messages, 1);
    QCOMPARE(messages.texts(TITLE), QStringList{QStringLiteral("Indexing: my clip")});
    // ffmsindex prints "Indexing, please wait... N% \r" at least at 0 % and 100 %.
    QVERIFY2(progress.progress().contains({100, QStringLiteral("my clip - Indexing, please wait... 100%")}),
             qPrintable(QString::number(progress.progress().size())));
    QVERIFY(progress.progress().contains({0, QStringLiteral("my clip - Indexing, please wait... 0%")}));
    QCOMPARE(finished.count(), 1);
}

void TestIndexing::realFfmsIndexFailsOnABrokenInput()
{
    const QString input = file(QStringLiteral("broken.mkv"));
    QVERIFY(writeFile(input, "no media here"));
    const QString index = file(QStringLiteral("broken.ffindex"));

    AvisynthIndexer indexer(&m_filtering, &m_mainTab);
    QSignalSpy finished(&indexer, &AvisynthIndexer::indexingIsFinished);
    MessageRecorder messages;
    indexer.createIndexFiles({{input, index}});
    QVERIFY(finished.wait(TestTimeouts::ms(10000)));

    // ffmsindex ends with 1 when it cannot open the input.
    const QStringList errors = messages.texts(ERROR);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().startsWith(QStringLiteral("indexerFinished: 1, 0")), qPrintable(errors.first()));
    QVERIFY(!QFileInfo::exists(index));
    verifyLockBalanced(messages, 1);
}

void TestIndexing::ffmsIndexProgress_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("percent");
    QTest::addColumn<QString>("text");

    QTest::newRow("the installed tool's line") << "Indexing, please wait... 42% " << true << 42
                                               << "Indexing, please wait... 42%";
    // A single read can hold several updates. The newest counts: 100 is expected here, not 0.
    QTest::newRow("several updates in one piece: the last")
        << "Indexing, please wait... 0% Indexing, please wait... 100% " << true << 100
        << "Indexing, please wait... 100%";
    QTest::newRow("closing line") << "Writing index... done." << false << 0 << "";
    QTest::newRow("error line") << "Failed to initialize indexing: Can't open 'x.mkv'" << false << 0 << "";
    // Only a percentage from 0 to 100 is progress: what else the tool
    // prints before the sign is no number to show.
    QTest::newRow("no number before the sign") << "Indexing, please wait... %" << false << 0 << "";
    // The text is a valid floating-point number but does not fit an int, so the range has to be
    // checked before any conversion.
    QTest::newRow("beyond int") << "Indexing, please wait... 1e300% " << false << 0 << "";
    // The sign belongs to the number: this must be refused, not read as 5.
    QTest::newRow("negative") << "Indexing, please wait... -5% " << false << 0 << "";
}

void TestIndexing::ffmsIndexProgress()
{
    QFETCH(QString, output);
    QFETCH(bool, found);
    QFETCH(int, percent);
    QFETCH(QString, text);

    // No row expects -1, so a parser that returns true without setting the percentage fails below.
    int parsedPercent = -1;
    QString parsedText;
    QCOMPARE(AvisynthIndexer::parseFfmsIndexProgress(output, &parsedPercent, &parsedText), found);
    // Without a match the outputs are not compared; the 0 and the empty text in those rows are
    // mere fillers.
    if (!found)
        return;
    QCOMPARE(parsedPercent, percent);
    QCOMPARE(parsedText, text);
}

// ------------------------------------------------------------------ DGIndex logs

void TestIndexing::softTelecineFromLog_data()
{
    QTest::addColumn<QString>("log");
    QTest::addColumn<bool>("softTelecine");

    // The counts are equal, a ratio of 1.0, so the result can come only from the film share.
    QTest::newRow("film above 95 %") << dgLog("Film 97.50%", 1000, 1000) << true;
    // The counts alone would say soft telecine, 1300 / 1000 = 1.3, but the NTSC line ends the
    // reading before they are reached.
    QTest::newRow("NTSC before the counts") << dgLog("NTSC", 1000, 1300) << false;
    // The limit itself does not count as film: the share must be above 95.
    QTest::newRow("film at 95 %") << "Video type: Film 95%\n" << false;
    QTest::newRow("coded 1000, shown 1300: more than 1.25 shown per coded")
        << "Frame Rate: 29.97 fps\nCoded Number: 1000\nPlayback Number: 1300\n" << true;
    // 1300 / 1040 is exactly 1.25, the limit, and the comparison is strict.
    QTest::newRow("coded 1040, shown 1300: not more") << "Frame Rate: 29.97 fps\nCoded Number: 1040\n"
                                                         "Playback Number: 1300\n"
                                                      << false;
    QTest::newRow("no frame rate: the counts alone do not decide")
        << "Coded Number: 1000\nPlayback Number: 1300\n" << false;
    QTest::newRow("a video type that names no film stops the reading")
        << "Frame Rate: 29.97 fps\nVideo type: NTSC\nCoded Number: 1000\nPlayback Number: 1300\n" << false;
    // Same numbers as the 1.3 row above; the carriage return left at the end of each line must not
    // spoil the numbers.
    QTest::newRow("Windows line ends") << "Frame Rate: 29.97 fps\r\nCoded Number: 1000\r\nPlayback Number: 1300\r\n"
                                       << true;
    QTest::newRow("no lines of its own") << "garbage\n\n" << false;
}

void TestIndexing::softTelecineFromLog()
{
    QFETCH(QString, log);
    QFETCH(bool, softTelecine);
    QCOMPARE(AvisynthIndexer::softTelecineFromLog(log), softTelecine);
}

void TestIndexing::fakeDgIndexRunReadsOnlyItsOwnLog_data()
{
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("scanOrder");
    QTest::addColumn<bool>("softTelecine");
    QTest::addColumn<QString>("fieldOperation"); // in the project afterwards

    QTest::newRow("film: soft telecine, film mode in the project")
        << dgLog("Film 97.50%", 1000, 1000) << "progressive" << true << "Field_Operation=1";
    QTest::newRow("counts of soft telecine") << dgLog("", 1000, 1300) << "progressive" << true
                                             << "Field_Operation=1";
    // The ratio is exactly 1.25, so the result is false and the value 2 written by the fake stays.
    QTest::newRow("no soft telecine: the project stays as written")
        << dgLog("", 1040, 1300) << "progressive" << false << "Field_Operation=2";
    // This log by itself would give false, so the expected true has to come from the scan order.
    // The project is not switched to film mode in this case.
    QTest::newRow("scan order soft telecine: the log is not read")
        << dgLog("", 1040, 1300) << "telecine (soft)" << true << "Field_Operation=2";
}

void TestIndexing::fakeDgIndexRunReadsOnlyItsOwnLog()
{
    QFETCH(QString, log);
    QFETCH(QString, scanOrder);
    QFETCH(bool, softTelecine);
    QFETCH(QString, fieldOperation);

    m_filtering.setValue(QStringLiteral("scanorder"), scanOrder);
    FakeTool dgIndex(QStringLiteral("DGIndex"), dgScenario(log));
    VERIFY_FAKE_TOOL(dgIndex);
    const QString input = file(QStringLiteral("VTS_01_1.VOB"));
    QVERIFY(writeFile(input));
    // A file of the user's beside the input, named like the input: not the run's.
    const QString userLog = file(QStringLiteral("VTS_01_1.log"));
    QVERIFY(writeFile(userLog, "the user's notes"));
    // The project lies in another folder and has another base name than the input, so the run's
    // log, VTS_01_1_job.log, cannot be confused with the user's VTS_01_1.log.
    QTemporaryDir work;
    const QString project = work.filePath(QStringLiteral("VTS_01_1_job.d2v"));

    AvisynthIndexer indexer(&m_filtering, &m_mainTab);
    indexer.setToolPath(QStringLiteral("DGIndex"), dgIndex.path());
    // The table the source lines read, owned by the generator.
    QHash<QString, bool> softTelecineTable{{QStringLiteral("/in/other.mpg"), true}};
    indexer.useSoftTelecineTable(&softTelecineTable);
    QSignalSpy finished(&indexer, &AvisynthIndexer::indexingIsFinished);
    MessageRecorder messages;
    ProgressRecorder progress;
    indexer.createIndexFiles({{input, project}});
    QVERIFY(finished.wait(TestTimeouts::ms(5000)));

    QCOMPARE(messages.texts(ERROR), QStringList());
    verifyLockBalanced(messages, 1);
    QCOMPARE(indexer.isSoftTelecined(input), softTelecine);
    QCOMPARE(softTelecineTable.value(input), softTelecine);
    // value() also gives false for a missing key. The size of 2 proves that the run made an entry
    // even when the result is false.
    QCOMPARE(softTelecineTable.size(), 2);
    QVERIFY(progress.progress().contains({50, QStringLiteral("building DGDecode index - 50%")}));
    QVERIFY(readAll(project).contains(fieldOperation.toLatin1()));
    // The run's log is gone, the user's file untouched.
    QVERIFY(!QFileInfo::exists(work.filePath(QStringLiteral("VTS_01_1_job.log"))));
    QCOMPARE(readAll(userLog), QByteArray("the user's notes"));
}

// ------------------------------------------------------------------ failures

void TestIndexing::fakeIndexerFailuresEndTheChain_data()
{
    QTest::addColumn<QString>("scenario"); // empty: a program file that cannot start
    QTest::addColumn<QString>("error");

    QTest::newRow("cannot start") << "" << "indexerFinished: ";
    QTest::newRow("crash") << "out 10\ncrash SEGV\n" << "indexerFinished: ";
    // Leaves a partial a.d2v behind on purpose; the check at the end of the test expects the
    // indexer to have removed it.
    QTest::newRow("crash after writing part of the index")
        << "text {after:-o}.d2v DGIndexProjectFile16\ncrash ABRT\n" << "indexerFinished: ";
    QTest::newRow("non-zero exit") << "outraw 10\\r\nexit 1\n" << "indexerFinished: 1, 0";
    // A clean exit code is not enough: the run counts as failed if the index file is not there
    // afterwards.
    QTest::newRow("no index written") << "out 100\nexit 0\n" << "ended without writing";
}

void TestIndexing::fakeIndexerFailuresEndTheChain()
{
    QFETCH(QString, scenario);
    QFETCH(QString, error);

    // Also built for the row that cannot start, where it is not the configured program; its list
    // of invocations must then stay empty.
    FakeTool dgIndex(QStringLiteral("DGIndex"), scenario.isEmpty() ? QStringLiteral("exit 0\n") : scenario);
    VERIFY_FAKE_TOOL(dgIndex);
    QString program = dgIndex.path();
    if (scenario.isEmpty()) {
        // Executable, but no program the system can start.
        program = file(QStringLiteral("DGIndex"));
        QVERIFY(writeFile(program, "not a program\n"));
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    const QString first = file(QStringLiteral("a.mpg"));
    const QString second = file(QStringLiteral("b.mpg"));
    QVERIFY(writeFile(first) && writeFile(second));

    AvisynthIndexer indexer(&m_filtering, &m_mainTab);
    indexer.setToolPath(QStringLiteral("DGIndex"), program);
    QSignalSpy finished(&indexer, &AvisynthIndexer::indexingIsFinished);
    MessageRecorder messages;
    // Two jobs in one request, so that the failure of the first can be seen to stop the second.
    indexer.createIndexFiles({{first, file(QStringLiteral("a.d2v"))}, {second, file(QStringLiteral("b.d2v"))}});
    QVERIFY(finished.wait(TestTimeouts::ms(5000)));
    QVERIFY(!indexer.isRunning());

    const QStringList errors = messages.texts(ERROR);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(error), qPrintable(errors.first()));
    verifyLockBalanced(messages, 1);
    // The chain ends: the second input is not indexed, and nothing of the
    // failed run stays to pass for a finished index later.
    QCOMPARE(dgIndex.invocations().size(), scenario.isEmpty() ? 0 : 1);
    QVERIFY(!QFileInfo::exists(file(QStringLiteral("a.d2v"))));
    QVERIFY(!QFileInfo::exists(file(QStringLiteral("b.d2v"))));
    // Delivers events still in the queue, so that a second finished signal sent late would show in
    // the count.
    QCoreApplication::processEvents();
    QCOMPARE(finished.count(), 1);
}

void TestIndexing::nothingToIndexFinishesWithinTheCall()
{
    AvisynthIndexer indexer(&m_filtering, &m_mainTab);
    QSignalSpy finished(&indexer, &AvisynthIndexer::indexingIsFinished);
    MessageRecorder messages;
    indexer.createIndexFiles({});
    // Checked without running an event loop: the signal must have been sent before
    // createIndexFiles() returned. A caller has to connect first.
    QCOMPARE(finished.count(), 1);
    // Compares the whole list, so the order counts too: the lock is taken before it is released,
    // even with nothing to do.
    QCOMPARE(messages.texts(SYSTEM), (QStringList{QStringLiteral("disableGui"), QStringLiteral("enableGui")}));
    QVERIFY(!indexer.isRunning());
}

void TestIndexing::fakeExistingIndexFilesAreNotRebuilt()
{
    FakeTool dgIndex(QStringLiteral("DGIndex"), QStringLiteral("exit 0\n"));
    VERIFY_FAKE_TOOL(dgIndex);
    // The content serves as a marker: a rebuilt or emptied file would no longer read "kept".
    QVERIFY(writeFile(file(QStringLiteral("a.d2v")), "kept") && writeFile(file(QStringLiteral("b.d2v")), "kept"));

    AvisynthIndexer indexer(&m_filtering, &m_mainTab);
    indexer.setToolPath(QStringLiteral("DGIndex"), dgIndex.path());
    QSignalSpy finished(&indexer, &AvisynthIndexer::indexingIsFinished);
    MessageRecorder messages;
    indexer.createIndexFiles(
        {{QStringLiteral("/in/a.mpg"), file(QStringLiteral("a.d2v"))}, {QStringLiteral("/in/b.mpg"), file(QStringLiteral("b.d2v"))}});
    // As with an empty request, skipping every job finishes inside the call, so there is nothing
    // to wait for.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(messages.containing(PROCESSING, QStringLiteral("skipping indexing, ")).size(), 2);
    verifyLockBalanced(messages, 1);
    QCOMPARE(dgIndex.invocations().size(), 0);
    QCOMPARE(readAll(file(QStringLiteral("a.d2v"))), QByteArray("kept"));
}

void TestIndexing::fakeRequestWhileRunningJoinsTheChain()
{
    // The pause keeps the first run busy while the second request is made.
    FakeTool dgIndex(QStringLiteral("DGIndex"), QStringLiteral("pause 200\ntext {after:-o}.d2v project\nexit 0\n"));
    VERIFY_FAKE_TOOL(dgIndex);
    AvisynthIndexer indexer(&m_filtering, &m_mainTab);
    indexer.setToolPath(QStringLiteral("DGIndex"), dgIndex.path());
    QSignalSpy finished(&indexer, &AvisynthIndexer::indexingIsFinished);
    MessageRecorder messages;

    indexer.createIndexFiles({{QStringLiteral("/in/a.mpg"), file(QStringLiteral("a.d2v"))}});
    QVERIFY(indexer.isRunning());
    // Repeats a.d2v from the running request. By the time its turn comes the file exists and is
    // skipped, so three jobs lead to two tool runs.
    indexer.createIndexFiles({{QStringLiteral("/in/a.mpg"), file(QStringLiteral("a.d2v"))},
                              {QStringLiteral("/in/b.mpg"), file(QStringLiteral("b.d2v"))}});
    QVERIFY(finished.wait(TestTimeouts::ms(5000)));
    // One answer per request, both when the whole chain is done.
    QCOMPARE(finished.count(), 2);
    QVERIFY(QFileInfo::exists(file(QStringLiteral("a.d2v"))));
    QVERIFY(QFileInfo::exists(file(QStringLiteral("b.d2v"))));
    QCOMPARE(dgIndex.invocations().size(), 2);
    // The joined request takes and releases the lock itself, which makes two of each message
    // although there is one chain.
    verifyLockBalanced(messages, 2);
    QCOMPARE(messages.texts(ERROR), QStringList());
}

// Creates a QCoreApplication, which gives the waits above their event loop without needing a
// display. The moc file is included below because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_GUILESS_MAIN(TestIndexing)
#include "tst_indexing.moc"
