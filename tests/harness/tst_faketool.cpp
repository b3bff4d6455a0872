/*
 * Runs small scripted programs through QProcess and checks their output, exit status, written
 * files and logged calls against the scenario text each was given. A typical test builds a
 * FakeTool from a name and a scenario, runs it with runFake and compares the returned Outcome.
 * Tests that must act while the fake is still running drive a QProcess themselves and attach their
 * signal spies before starting it. Functions ending in _data fill a table, and Qt Test calls the
 * function of the same name without that ending once per row.
 */
#include "support/FakeTool.h"
#include "support/TestTimeouts.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

// Result of one run. After a normal exit, code is the exit code; after a crash on Unix it is the
// number of the signal, so it means little without status.
struct Outcome
{
    // Stays false when the time limit ran out. The remaining fields then describe the kill by
    // runFake, not an ending of the fake's own.
    bool finished = false;
    QProcess::ExitStatus status = QProcess::NormalExit;
    int code = -1;
    QByteArray out;
    QByteArray err;
};

struct RunOptions
{
    QByteArray input;
    // Empty means the child starts in the test's own working directory.
    QString workingDirectory;
    // Starts as a copy of the test's environment, so a test can insert one variable without losing
    // the others.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QProcess::ProcessChannelMode channels = QProcess::SeparateChannels;
};

// Runs the program to its end and collects everything it left behind. Channels, environment and
// folder are set before start, because QProcess applies them only when it launches the child. A
// program that cannot be started emits no finished signal, so it uses up the whole time limit and
// returns with finished false.
Outcome runFake(const QString &program, const QStringList &arguments, const RunOptions &options = RunOptions())
{
    QProcess process;
    process.setProcessChannelMode(options.channels);
    process.setProcessEnvironment(options.environment);
    if (!options.workingDirectory.isEmpty())
        process.setWorkingDirectory(options.workingDirectory);
    // Attached before start, so the end of a very short run cannot be missed.
    QSignalSpy finished(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    process.start(program, arguments);
    // QProcess buffers this data, so there is no need to wait until the child is up.
    if (!options.input.isEmpty())
        process.write(options.input);
    // Closes only after the buffered input has been written. Without it, a fake that reads its
    // input to the end would never see that end and would run into the time limit.
    process.closeWriteChannel();
    Outcome outcome;
    // wait() reports only a signal that arrives from now on. The count is tested first so that a
    // run that is already over does not cost the full limit.
    outcome.finished = finished.count() > 0 || finished.wait(TestTimeouts::ms(20000));
    if (!outcome.finished) {
        process.kill();
        process.waitForFinished();
    }
    outcome.status = process.exitStatus();
    outcome.code = process.exitCode();
    // QProcess keeps the output after the child has ended, so one read gets it all. With merged
    // channels the error text arrives here too and err stays empty.
    outcome.out = process.readAllStandardOutput();
    outcome.err = process.readAllStandardError();
    return outcome;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, apart from initTestCase and the
// _data functions, which it calls on their own terms. Each test builds its own fakes, so none
// relies on what an earlier one left.
class TestFakeTool : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void linesKeepScenarioOrder();
    void textsAndPlaceholders_data();
    void textsAndPlaceholders();
    void eachLineArrivesWhenPrinted_data();
    void eachLineArrivesWhenPrinted();
    void pauseDelaysWhatFollows();
    void awaitHoldsUntilTheFileIsThere();
    void exitCodes_data();
    void exitCodes();
    void crashesBySignal_data();
    void crashesBySignal();
    void writesFilesOfTheGivenSize();
    void unwritableFileIsAnIoError();
    void stdinIsReadAndCounted();
    void garbageIsNeverValidText();
    void argumentsAreLoggedExactly_data();
    void argumentsAreLoggedExactly();
    void everyRunIsLogged();
    void firstMatchingSectionWins_data();
    void firstMatchingSectionWins();
    void scenarioMistakesAreReported_data();
    void scenarioMistakesAreReported();
    void scenarioFromEnvironment();
    void fakesSideBySideInOneFolder();
};

void TestFakeTool::initTestCase()
{
    // QSignalSpy records the exit status of QProcess::finished.
    qRegisterMetaType<QProcess::ExitStatus>();
}

void TestFakeTool::linesKeepScenarioOrder()
{
    FakeTool tool("mkvinfo-like", "out one\nerr two\nout three\nerr four\n");
    VERIFY_FAKE_TOOL(tool);

    // Two pipes say nothing about the order between them, so this run can only check the order
    // within each channel.
    const Outcome separate = runFake(tool.path(), {});
    QVERIFY(separate.finished);
    QCOMPARE(separate.out, QByteArray("one\nthree\n"));
    QCOMPARE(separate.err, QByteArray("two\nfour\n"));

    // With one shared pipe the order across both channels shows. It would break if the fake held
    // back its standard output until exit while errors went out at once.
    RunOptions merged;
    merged.channels = QProcess::MergedChannels;
    QCOMPARE(runFake(tool.path(), {}, merged).out, QByteArray("one\ntwo\nthree\nfour\n"));
}

void TestFakeTool::textsAndPlaceholders_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("expected");

    // One blank ends the directive and the rest is text: of the three blanks after "out", two are
    // printed, and the trailing two are kept as well.
    QTest::newRow("text kept from the second blank on") << "out   indented  " << QStringList() << QByteArray("  indented  \n");
    QTest::newRow("empty line") << "out" << QStringList() << QByteArray("\n");
    // outraw adds no newline. The doubled backslash in the C++ literal puts a backslash and an r
    // into the scenario, and the fake turns them into a carriage return.
    QTest::newRow("raw progress with CR") << "outraw [10.0%]\\r\noutraw [20.0%]\\r" << QStringList()
                                          << QByteArray("[10.0%]\r[20.0%]\r");
    QTest::newRow("escapes") << "out a\\tb\\\\c\\e[0m" << QStringList() << QByteArray("a\tb\\c\x1b[0m\n");
    // The explicit length of 3 keeps the zero byte and the z; without it the expected value would
    // end after the first byte.
    QTest::newRow("raw bytes") << "outraw \\xff\\x00z" << QStringList() << QByteArray("\xff\0z", 3);
    // Negative positions count from the end, so {arg-1} is "last". Positions 7 and -9 lie outside
    // the three arguments and give empty text, not an error.
    QTest::newRow("arguments by position")
        << "out {arg1}|{arg2}|{arg-1}|{arg7}|{arg-9}" << QStringList{"x", "y z", "last"} << QByteArray("x|y z|last||\n");
    QTest::newRow("argument after a flag")
        << "out [{after:-o}] [{after:--missing}]" << QStringList{"-i", "in", "-o", "out file.mkv"}
        << QByteArray("[out file.mkv] []\n");
    QTest::newRow("all arguments") << "out {args}" << QStringList{"a", "b c"} << QByteArray("a b c\n");
    // Inserted arguments are final text: the \x41 inside does not become an A, and the inner
    // {arg1} is not expanded a second time.
    QTest::newRow("arguments are not re-read as escapes")
        << "out {arg1}" << QStringList{"C:\\new\\x41 {arg1}"} << QByteArray("C:\\new\\x41 {arg1}\n");
    QTest::newRow("other braces stay") << "out {unknown} {arg} {argx} {" << QStringList{"a"}
                                       << QByteArray("{unknown} {arg} {argx} {\n");
    QTest::newRow("CRLF scenario") << "out one\r\nout two\r\n" << QStringList() << QByteArray("one\ntwo\n");
    QTest::newRow("comments and indentation") << "# note\n\n   out x\n  # more\n" << QStringList() << QByteArray("x\n");
}

void TestFakeTool::textsAndPlaceholders()
{
    QFETCH(QString, scenario);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, expected);
    FakeTool tool("x264-like", scenario);
    VERIFY_FAKE_TOOL(tool);
    const Outcome outcome = runFake(tool.path(), arguments);
    // Compared before the output, because a complaint from the fake then appears in the failure
    // message instead of just a missing line.
    QCOMPARE(outcome.err, QByteArray());
    QCOMPARE(outcome.out, expected);
    QCOMPARE(outcome.code, 0);
}

void TestFakeTool::eachLineArrivesWhenPrinted_data()
{
    QTest::addColumn<bool>("terminate");
    QTest::newRow("kill") << false;
    QTest::newRow("terminate") << true;
}

// The fake hangs after its first line: the line must reach the reader while
// the fake still runs, and stopping the fake must end it as a crash.
void TestFakeTool::eachLineArrivesWhenPrinted()
{
    QFETCH(bool, terminate);
    FakeTool tool("vStrip", "out ready\nerr still here\nhang\nout never\n");
    VERIFY_FAKE_TOOL(tool);

    QProcess process;
    QSignalSpy finished(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    QSignalSpy errLines(&process, &QProcess::readyReadStandardError);
    process.start(tool.path(), QStringList());
    QByteArray out;
    // One read may bring only part of a line, so pieces are gathered until the newline is there.
    // The loop also ends when nothing more comes in time.
    while (!out.contains('\n') && process.waitForReadyRead(10000))
        out += process.readAllStandardOutput();
    QCOMPARE(out, QByteArray("ready\n"));
    // The error line may already have arrived during the loop above, so the count is looked at
    // before waiting for another signal.
    QVERIFY(errLines.count() > 0 || errLines.wait(TestTimeouts::ms(10000)));
    QCOMPARE(process.readAllStandardError(), QByteArray("still here\n"));
    // Still running at this point proves that both lines were sent when printed and not flushed at
    // exit.
    QCOMPARE(process.state(), QProcess::Running);

    if (terminate)
        process.terminate();
    else
        process.kill();
    QVERIFY(finished.wait(TestTimeouts::ms(10000)));
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    QCOMPARE(process.exitCode(), terminate ? SIGTERM : SIGKILL);
    QCOMPARE(process.readAllStandardOutput(), QByteArray());
}

void TestFakeTool::pauseDelaysWhatFollows()
{
    FakeTool tool("pause", "out a\npause 300\nout b\n");
    VERIFY_FAKE_TOOL(tool);
    QProcess process;
    QSignalSpy finished(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    process.start(tool.path(), QStringList());
    QVERIFY(process.waitForReadyRead(10000));
    QElapsedTimer sinceFirstLine;
    sinceFirstLine.start();
    QCOMPARE(process.readAllStandardOutput(), QByteArray("a\n"));
    QVERIFY(finished.wait(TestTimeouts::ms(10000)));
    // The clock starts when the reader sees the first line, a little after the fake began its 300
    // ms pause. The bound of 250 leaves 50 ms for that delay.
    QVERIFY2(sinceFirstLine.elapsed() >= 250, qPrintable(QString::number(sinceFirstLine.elapsed())));
    QCOMPARE(process.readAllStandardOutput(), QByteArray("b\n"));
}

// A fake told to await a file goes on as soon as the test puts it there,
// and, where it never comes, once its limit has passed.
void TestFakeTool::awaitHoldsUntilTheFileIsThere()
{
    QTemporaryDir folder;
    const QString go = folder.filePath(QStringLiteral("go"));
    // The limit of 60000 is far above the 5000 allowed further down, so passing that check shows
    // that the file released the fake and not the limit.
    FakeTool tool("await", QStringLiteral("out a\nawait %1 %2\nout b\n").arg(go).arg(TestTimeouts::ms(60000)));
    VERIFY_FAKE_TOOL(tool);
    QProcess process;
    QSignalSpy finished(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    process.start(tool.path(), QStringList());
    QVERIFY(process.waitForReadyRead(TestTimeouts::ms(10000)));
    QCOMPARE(process.readAllStandardOutput(), QByteArray("a\n"));
    // Held while the file is missing.
    QVERIFY(!finished.wait(300));
    QElapsedTimer sinceGo;
    sinceGo.start();
    // An empty file is enough; only its being there counts.
    QFile file(go);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(finished.wait(TestTimeouts::ms(10000)));
    QVERIFY2(sinceGo.elapsed() < TestTimeouts::ms(5000), qPrintable(QString::number(sinceGo.elapsed())));
    QCOMPARE(process.readAllStandardOutput(), QByteArray("b\n"));

    // Nobody creates this file, so the fake goes on after 300 ms. Running out of time is no error:
    // the next line is printed and the exit code is 0.
    FakeTool limited("limited", QStringLiteral("await %1 300\nout b\n").arg(folder.filePath(QStringLiteral("never"))));
    VERIFY_FAKE_TOOL(limited);
    const Outcome outcome = runFake(limited.path(), {});
    QVERIFY(outcome.finished);
    QCOMPARE(outcome.out, QByteArray("b\n"));
    QCOMPARE(outcome.code, 0);
}

void TestFakeTool::exitCodes_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("out");
    QTest::newRow("end of section") << "out done" << 0 << QByteArray("done\n");
    QTest::newRow("empty scenario") << "" << 0 << QByteArray();
    QTest::newRow("one") << "exit 1" << 1 << QByteArray();
    QTest::newRow("stops at exit") << "out a\nexit 3\nout b" << 3 << QByteArray("a\n");
    // 255 is the largest code a scenario may ask for; exit 256 is among the mistakes tested in
    // scenarioMistakesAreReported.
    QTest::newRow("highest") << "exit 255" << 255 << QByteArray();
}

void TestFakeTool::exitCodes()
{
    QFETCH(QString, scenario);
    QFETCH(int, code);
    QFETCH(QByteArray, out);
    FakeTool tool("tsMuxeR", scenario);
    VERIFY_FAKE_TOOL(tool);
    const Outcome outcome = runFake(tool.path(), {});
    QVERIFY(outcome.finished);
    QCOMPARE(outcome.status, QProcess::NormalExit);
    QCOMPARE(outcome.code, code);
    QCOMPARE(outcome.out, out);
}

void TestFakeTool::crashesBySignal_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("signal");
    // A signal can be given with or without the SIG prefix, or as a number, as the last row does.
    QTest::newRow("SEGV") << "SEGV" << SIGSEGV;
    QTest::newRow("SIGSEGV") << "SIGSEGV" << SIGSEGV;
    QTest::newRow("ABRT") << "ABRT" << SIGABRT;
    QTest::newRow("KILL") << "KILL" << SIGKILL;
    QTest::newRow("FPE") << "FPE" << SIGFPE;
    QTest::newRow("number") << "15" << SIGTERM;
}

void TestFakeTool::crashesBySignal()
{
    QFETCH(QString, name);
    QFETCH(int, signal);
    FakeTool tool("tsMuxeR", "out before\ncrash " + name + "\nout after\n");
    VERIFY_FAKE_TOOL(tool);
    const Outcome outcome = runFake(tool.path(), {});
    QVERIFY(outcome.finished);
    QCOMPARE(outcome.status, QProcess::CrashExit);
    QCOMPARE(outcome.code, signal);
    // The line printed before the crash must have left the process already, since a signal such as
    // KILL gives it no chance to flush.
    QCOMPARE(outcome.out, QByteArray("before\n"));
    // A crashing run is logged too, so the entry must be written before the signal strikes.
    QCOMPARE(tool.invocations().size(), 1);
}

void TestFakeTool::writesFilesOfTheGivenSize()
{
    QTemporaryDir work;
    QVERIFY(work.isValid());
    // Suffixes count in powers of 1024: 2K is 2 * 1024 = 2048 bytes and 5G is 5 * 2^30 =
    // 5368709120, which no longer fits into 32 bits.
    FakeTool tool("tsMuxeR", "write plain.bin 1234\nwrite {after:-o} 2K\nwrite huge.m2ts 5G\nwrite empty 0\n");
    VERIFY_FAKE_TOOL(tool);
    RunOptions options;
    options.workingDirectory = work.path();
    // Blanks, both kinds of quotes and a non-ASCII letter must come through {after:-o} as one
    // unchanged path.
    const QString named = work.filePath("out dir 'x' \"y\" ü.mkv");
    const Outcome outcome = runFake(tool.path(), {"-o", named}, options);
    QCOMPARE(outcome.err, QByteArray());
    QCOMPARE(outcome.code, 0);
    QCOMPARE(QFileInfo(work.filePath("plain.bin")).size(), 1234);
    QCOMPARE(QFileInfo(named).size(), 2048);
    QCOMPARE(QFileInfo(work.filePath("huge.m2ts")).size(), 5LL << 30);
    // QFileInfo::size() is 0 for a missing file as well, so the size check alone would not show
    // that the file was created.
    QVERIFY(QFileInfo(work.filePath("empty")).isFile());
    QCOMPARE(QFileInfo(work.filePath("empty")).size(), 0);
}

void TestFakeTool::unwritableFileIsAnIoError()
{
    QTemporaryDir work;
    QVERIFY(work.isValid());
    // The write fails because its parent folders do not exist. Unlike a scenario mistake, this
    // shows only while running, so the line before it has been printed and the run stops there
    // with a separate exit code.
    FakeTool tool("tsMuxeR", "out start\nwrite missing/folder/file 10\nout never\n");
    VERIFY_FAKE_TOOL(tool);
    RunOptions options;
    options.workingDirectory = work.path();
    const Outcome outcome = runFake(tool.path(), {}, options);
    QCOMPARE(outcome.status, QProcess::NormalExit);
    QCOMPARE(outcome.code, FakeTool::ioErrorExitCode);
    QCOMPARE(outcome.out, QByteArray("start\n"));
    QVERIFY2(outcome.err.contains("missing/folder/file"), outcome.err.constData());
}

void TestFakeTool::stdinIsReadAndCounted()
{
    QTemporaryDir work;
    QVERIFY(work.isValid());
    // {stdinbytes} is the count read so far: 0 before the stdin directive and 300000 after it. The
    // directive stores the input in the file named by its argument.
    FakeTool tool("encoder", "out before {stdinbytes}\nstdin {arg1}\nout read {stdinbytes}\n");
    VERIFY_FAKE_TOOL(tool);
    QByteArray input(300000, '\0');
    // As 7 is odd, i * 7 passes through all 256 byte values before it repeats, so zero bytes and
    // line ends are covered too.
    for (int i = 0; i < input.size(); ++i)
        input[i] = char(i * 7);
    RunOptions options;
    options.input = input;
    const Outcome outcome = runFake(tool.path(), {work.filePath("kept.raw")}, options);
    QCOMPARE(outcome.code, 0);
    QCOMPARE(outcome.out, QByteArray("before 0\nread 300000\n"));
    QFile kept(work.filePath("kept.raw"));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QVERIFY(kept.readAll() == input);
}

void TestFakeTool::garbageIsNeverValidText()
{
    FakeTool tool("mediainfo-like", "garbage 1000\nout tail\n");
    VERIFY_FAKE_TOOL(tool);
    const Outcome outcome = runFake(tool.path(), {});
    QCOMPARE(outcome.code, 0);
    QCOMPARE(outcome.out.size(), 1000 + 5);
    QVERIFY(outcome.out.endsWith("tail\n"));
    const QByteArray garbage = outcome.out.left(1000);
    // Invalid bytes decode to replacement characters, so encoding the text again cannot give back
    // the same bytes. Valid UTF-8 would survive the round trip.
    QVERIFY(QString::fromUtf8(garbage).toUtf8() != garbage);
    // The byte 0xff never occurs in UTF-8. Having it among the first 16 means that even a reader
    // that looks only at the start meets invalid data.
    QVERIFY(garbage.left(16).contains('\xff'));
}

void TestFakeTool::argumentsAreLoggedExactly_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("none") << QStringList();
    QTest::newRow("blanks") << QStringList{"a b", "  lead", "trail  ", " "};
    // Empty arguments must keep their places, so this has to come back as three entries, not one.
    QTest::newRow("empty") << QStringList{"", "x", ""};
    QTest::newRow("quotes and backslashes")
        << QStringList{"\"quoted\"", "it's", "C:\\dir\\file.mkv", "\\\"", "\\"};
    // Nothing here may be expanded: QProcess hands the list to the program without a shell, and
    // the fake must log it as received.
    QTest::newRow("shell text") << QStringList{"$(touch x)", "`id`", "a|b", "a;b", "*", "~", "> out"};
    QTest::newRow("separators") << QStringList{"a ### b", "c :*: d", "e:*,*:f", "g | h"};
    QTest::newRow("unicode") << QStringList{"Ünïcödé", "日本語.mkv", "🎬 film", "ß\u00a0nbsp"};
    QTest::newRow("control characters") << QStringList{"line\nbreak", "tab\there", "cr\r", "\x1b[31m"};
    QTest::newRow("option look-alikes") << QStringList{"-", "--", "-o", "--output=a b", "{arg1}"};
}

void TestFakeTool::argumentsAreLoggedExactly()
{
    QFETCH(QStringList, arguments);
    QTemporaryDir work;
    QVERIFY(work.isValid());
    FakeTool tool("vStrip", "out ok\n");
    VERIFY_FAKE_TOOL(tool);
    RunOptions options;
    options.workingDirectory = work.path();
    QCOMPARE(runFake(tool.path(), arguments, options).out, QByteArray("ok\n"));
    const QVector<FakeTool::Invocation> calls = tool.invocations();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.at(0).arguments, arguments);
    QCOMPARE(calls.at(0).program, tool.path());
    QCOMPARE(calls.at(0).workingDirectory, work.path());
}

void TestFakeTool::everyRunIsLogged()
{
    // "first" matches neither section and falls to the default with exit code 2, so the three runs
    // cover a normal end, a crash and a hang.
    FakeTool tool("mkvextract-like", "[match hang]\nhang\n[match crash]\ncrash ABRT\n[default]\nexit 2\n");
    VERIFY_FAKE_TOOL(tool);
    runFake(tool.path(), {"first"});
    runFake(tool.path(), {"crash"});
    {
        // This run never ends by itself, so runFake would only wait out its limit. The process is
        // started here and killed once its call is in the log.
        QProcess hung;
        hung.start(tool.path(), {"hang"});
        QVERIFY(hung.waitForStarted());
        // The log line is written before anything else; wait until it is there.
        QTRY_COMPARE_WITH_TIMEOUT(tool.invocations().size(), 3, TestTimeouts::ms(10000));
        hung.kill();
        QVERIFY(hung.waitForFinished(10000));
    }
    QVector<FakeTool::Invocation> calls = tool.invocations();
    QCOMPARE(calls.size(), 3);
    QCOMPARE(calls.at(0).arguments, QStringList{"first"});
    QCOMPARE(calls.at(1).arguments, QStringList{"crash"});
    QCOMPARE(calls.at(2).arguments, QStringList{"hang"});

    tool.clearInvocations();
    QVERIFY(tool.invocations().isEmpty());
    // Logging must go on after clearing, and the count must start again at one.
    runFake(tool.path(), {"again"});
    QCOMPARE(tool.invocations().size(), 1);
}

void TestFakeTool::firstMatchingSectionWins_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<int>("code");
    QTest::newRow("version") << QStringList{"--version"} << QByteArray("tool 1.0\n") << 0;
    // The arguments contain both -o and --version. Sections are tried in the order they are
    // written, and --version comes first.
    QTest::newRow("earlier section wins") << QStringList{"-o", "x", "--version"} << QByteArray("tool 1.0\n") << 0;
    // The match text is searched in the arguments joined by blanks: "-o out.mkv" contains "-o
    // out", although that crosses from one argument into the next.
    QTest::newRow("match spans arguments") << QStringList{"-o", "out.mkv"} << QByteArray("muxing out.mkv\n") << 0;
    QTest::newRow("escaped blank in match") << QStringList{"a\tb"} << QByteArray("tab\n") << 0;
    // A [match -o] section exists, but it stands after [default], which accepts everything and so
    // ends the search.
    QTest::newRow("default") << QStringList{"-o"} << QByteArray("usage\n") << 1;
    QTest::newRow("no arguments") << QStringList() << QByteArray("usage\n") << 1;
}

void TestFakeTool::firstMatchingSectionWins()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, out);
    QFETCH(int, code);
    FakeTool tool("tsMuxeR",
                  "[match --version]\nout tool 1.0\n"
                  "[match -o out]\nout muxing {after:-o}\n"
                  "[match a\\tb]\nout tab\n"
                  "[default]\nout usage\nexit 1\n"
                  "[match -o]\nout unreachable\n");
    VERIFY_FAKE_TOOL(tool);
    const Outcome outcome = runFake(tool.path(), arguments);
    QCOMPARE(outcome.out, out);
    QCOMPARE(outcome.code, code);
}

void TestFakeTool::scenarioMistakesAreReported_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("no section matches") << "[match --version]\nout v\n" << QByteArray("no section");
    QTest::newRow("unknown directive") << "out a\nprint b\n" << QByteArray("line 2: unknown directive");
    QTest::newRow("bad number") << "pause soon\n" << QByteArray("pause needs a number");
    QTest::newRow("exit out of range") << "exit 256\n" << QByteArray("exit needs a number");
    QTest::newRow("write without size") << "write file\n" << QByteArray("write needs a path and a size");
    QTest::newRow("await without a limit") << "await file\n" << QByteArray("await needs a path and milliseconds");
    QTest::newRow("unknown signal") << "crash NOPE\n" << QByteArray("unknown signal");
    QTest::newRow("bad escape") << "out \\q\n" << QByteArray("unknown escape");
    QTest::newRow("short hex escape") << "out \\x4\n" << QByteArray("two hex digits");
    QTest::newRow("unknown section") << "[matches x]\n" << QByteArray("unknown section");
    QTest::newRow("directives before sections") << "out a\n[default]\nout b\n" << QByteArray("shadow");
}

// A broken scenario must not pass for a tool that merely failed: nothing of
// it runs, and the fake ends with its own exit code and a message.
void TestFakeTool::scenarioMistakesAreReported()
{
    QFETCH(QString, scenario);
    QFETCH(QByteArray, message);
    FakeTool tool("tsMuxeR", scenario);
    VERIFY_FAKE_TOOL(tool);
    const Outcome outcome = runFake(tool.path(), {"x"});
    QCOMPARE(outcome.status, QProcess::NormalExit);
    QCOMPARE(outcome.code, FakeTool::scenarioErrorExitCode);
    QCOMPARE(outcome.out, QByteArray());
    QVERIFY2(outcome.err.startsWith("faketool: ") && outcome.err.contains(message), outcome.err.constData());
    // A refused scenario still counts as a call and leaves its entry in the log.
    QCOMPARE(tool.invocations().size(), 1);
}

void TestFakeTool::scenarioFromEnvironment()
{
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    FakeTool tool("tsMuxeR", "out beside\n");
    VERIFY_FAKE_TOOL(tool);
    const QString shared = elsewhere.filePath("shared.scenario");
    QFile file(shared);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("out from the environment {arg1}\n");
    file.close();

    RunOptions options;
    // Both sources are present now; the scenario beside the program wins over the one named in the
    // environment.
    options.environment.insert(FakeToolProtocol::scenarioVariable, shared);
    QCOMPARE(runFake(tool.path(), {"a"}, options).out, QByteArray("beside\n"));

    QVERIFY(QFile::remove(tool.scenarioPath()));
    QCOMPARE(runFake(tool.path(), {"b"}, options).out, QByteArray("from the environment b\n"));
    // The log follows the scenario in use: its name is the shared scenario's path plus the suffix.
    QFile sharedLog(shared + FakeToolProtocol::argvLogSuffix);
    QVERIFY(sharedLog.open(QIODevice::ReadOnly));
    QVERIFY(sharedLog.readAll().contains("[\"b\"]"));

    // With this variable set, the calls go to the given file instead of a place derived from the
    // scenario.
    const QString log = elsewhere.filePath("calls.log");
    options.environment.insert(FakeToolProtocol::argvLogVariable, log);
    runFake(tool.path(), {"c"}, options);
    QVERIFY(QFileInfo::exists(log));

    // Neither source is left, which counts as a scenario mistake and not as an empty scenario that
    // would exit with 0.
    options.environment.remove(FakeToolProtocol::scenarioVariable);
    const Outcome missing = runFake(tool.path(), {"d"}, options);
    QCOMPARE(missing.code, FakeTool::scenarioErrorExitCode);
    QVERIFY2(missing.err.contains("no scenario"), missing.err.constData());
}

void TestFakeTool::fakesSideBySideInOneFolder()
{
    QTemporaryDir tools;
    QVERIFY(tools.isValid());
    // A file that belongs to no fake; it must still be there when the fakes have cleaned up.
    QFile mine(tools.filePath("not a fake"));
    QVERIFY(mine.open(QIODevice::WriteOnly));
    mine.close();
    {
        FakeTool muxer("tsMuxeR", "out muxer\n", tools.path());
        // The name may hold a subfolder. The program goes below it, while folder() still gives the
        // common root.
        FakeTool stripper("vstrip/vStrip", "out stripper\n", tools.path());
        VERIFY_FAKE_TOOL(muxer);
        VERIFY_FAKE_TOOL(stripper);
        QCOMPARE(muxer.folder(), stripper.folder());
        QCOMPARE(stripper.path(), tools.filePath("vstrip/vStrip"));
        QVERIFY(QFileInfo(muxer.path()).isExecutable());
        QVERIFY(!QFileInfo(muxer.path()).isSymLink());

        QCOMPARE(runFake(muxer.path(), {"1"}).out, QByteArray("muxer\n"));
        QCOMPARE(runFake(stripper.path(), {"2"}).out, QByteArray("stripper\n"));
        QCOMPARE(muxer.invocations().size(), 1);
        QCOMPARE(stripper.invocations().at(0).arguments, QStringList{"2"});

        // The name is already taken in this folder. The second fake must become invalid and leave
        // the first one's program and scenario untouched, as the run below shows.
        FakeTool clash("tsMuxeR", "out clash\n", tools.path());
        QVERIFY(!clash.isValid());
        QCOMPARE(runFake(muxer.path(), {}).out, QByteArray("muxer\n"));
    }
    // The fakes went out of scope with the block above and took their programs, scenarios, logs
    // and the vstrip subfolder with them.
    QCOMPARE(QDir(tools.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"not a fake"});
}

// Creates a QCoreApplication, whose event loop the waiting spies need, but no GUI, so the tests
// run without a display.
QTEST_GUILESS_MAIN(TestFakeTool)
#include "tst_faketool.moc"
