/*
 * Drives the analyser base class through a minimal subclass and a scripted fake tool, and checks
 * how a run is started, fed, cached, stopped and ended. A typical test sets the tool path,
 * attaches a signal spy, calls start() and then waits in the event loop. The spy has to be
 * attached before start(), because a cache hit or an empty call emits finished() inside it. What
 * happened is read from the recorded messages, the fake tool's list of invocations and the copies
 * of both output channels that ProbeAnalyser keeps.
 */
#include "input/AnalyserTestKit.h"
#include "support/TestTimeouts.h"

#include "core/CommandText.h"
#include "input/analysers/Analyser.h"
#include "input/analysers/AnalyserTools.h"
#include "support/FakeTool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Runs the tool "probe" with the input as its one argument and keeps what it
// saw, so the tests can watch the base at work.
class ProbeAnalyser : public Analyser
{
public:
    explicit ProbeAnalyser(QObject *parent = nullptr)
        : Analyser(parent)
    {
        // The error texts compared below begin with this name, so renaming it breaks those tests.
        setObjectName(QStringLiteral("ProbeAnalyser"));
    }

    // Stays 0 until analyseData() runs, which is how the failure tests prove that partial output
    // was never parsed.
    int analyseCount = 0;
    QString analysedOut;
    QString analysedErr;
    // Makes createCall() return an empty string, to test a run that has nothing to execute.
    bool emptyCall = false;

    // Gives 0 when there is no process, so callers check for a value above 0 before they use it.
    qint64 processId() const { return m_process ? m_process->processId() : 0; }

protected:
    QString createCall(QString input) override
    {
        m_running = 1;
        if (emptyCall)
            return QString();
        // join() has to quote the input so that it arrives as one argument. The joined string is
        // also the key under which the cache keeps the output, as repeatedCallIsServedFromCache()
        // shows.
        return CommandText::join({toolPath(QStringLiteral("probe")), input});
    }
    // The copies keep blanks and the final newline exactly as the parser gets them, while the
    // "out" value is trimmed. Tests of the raw channels therefore read analysedOut and
    // analysedErr, not the value.
    void analyseData() override
    {
        ++analyseCount;
        analysedOut = m_outData;
        analysedErr = m_errData;
        setValue(QStringLiteral("out"), m_outData.trimmed());
    }
};

// Runs the analyser on the fake tool; the number of finished() signals.
int runProbe(ProbeAnalyser &analyser, const FakeTool &tool, const QString &input)
{
    // The path has to be set before start(), because createCall() looks it up there.
    analyser.setToolPath(QStringLiteral("probe"), tool.path());
    QSignalSpy finished(&analyser, &Analyser::finished);
    analyser.start(input);
    return waitForFinished(finished);
}

// Reads the nice value from Linux's /proc. The failure result -100 lies outside the nice range of
// -20 to 19, so it cannot pass for a real priority.
int niceValueOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -100;
    const QByteArray text = stat.readAll();
    // Fields after the command name (which ends with the last ')'); nice is field 19.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // The split text begins with field 3, the process state, so field 19 is at index 19 - 3 = 16.
    // Splitting the whole line would go wrong for a command name that contains blanks.
    return fields.size() > 16 ? fields.at(16).toInt() : -100;
}

} // namespace

class TestAnalyserBase : public QObject
{
    Q_OBJECT
private slots:
    void runsToolWithExactArgumentsAndAnalyses();
    void toolRunsAtIdlePriority();
    void repeatedCallIsServedFromCache();
    void emptyCacheEntryIsAMiss();
    void failedRunsFakeToolEndOnceWithoutAnalysis_data();
    void failedRunsFakeToolEndOnceWithoutAnalysis();
    void toolThatCannotStartEndsOnce_data();
    void toolThatCannotStartEndsOnce();
    void emptyCallEndsOnce();
    void secondStartIsRefusedWhileRunning();
    void multiByteCharacterSplitBetweenReadsFakeTool();
    void earlyStopMarkerEndsRunFakeTool();
    void stopKillsToolAndIgnoresItsEnd();
    void receiverMayDeleteAnalyserInFinished();
    void valuesKeepTheLastWrite();
    void toolInputPathNamesTheFileTheSystemOpens();
};

void TestAnalyserBase::runsToolWithExactArgumentsAndAnalyses()
{
    // "out" and "err" lines go to standard output and standard error, each with a newline added,
    // and "exit" sets the exit code.
    FakeTool tool(QStringLiteral("probe"), QStringLiteral("out Ünïcode line\nerr warning text\nexit 0\n"));
    VERIFY_FAKE_TOOL(tool);
    // Quotes, blanks and shell syntax in a name stay one argument.
    const QString input = QStringLiteral("/media/a \"b\" $(touch x) ; c|d ### e.mkv");
    ProbeAnalyser analyser;
    QCOMPARE(runProbe(analyser, tool, input), 1);
    QVERIFY(!analyser.runFailed());
    QCOMPARE(analyser.analyseCount, 1);
    QCOMPARE(analyser.value(QStringLiteral("out")), QStringLiteral("Ünïcode line"));
    QCOMPARE(analyser.analysedErr, QStringLiteral("warning text\n"));
    QCOMPARE(analyser.input(), input);
    QCOMPARE(tool.invocations().size(), 1);
    QCOMPARE(tool.invocations().at(0).arguments, QStringList{input});
    QVERIFY(!analyser.isRunning());
}

void TestAnalyserBase::toolRunsAtIdlePriority()
{
    // The tool has to stay alive while its /proc entry is read, so the scenario never exits by
    // itself.
    FakeTool tool(QStringLiteral("probe"), QStringLiteral("hang\n"));
    VERIFY_FAKE_TOOL(tool);
    ProbeAnalyser analyser;
    analyser.setToolPath(QStringLiteral("probe"), tool.path());
    analyser.start(QStringLiteral("x"));
    // Read without turning the event loop, so this relies on start() having launched the process
    // by the time it returns.
    const qint64 pid = analyser.processId();
    QVERIFY(pid > 0);
    QCOMPARE(niceValueOf(pid), 19);
    analyser.stop();
}

void TestAnalyserBase::repeatedCallIsServedFromCache()
{
    // The first blank after "out" is the separator and the second belongs to the text, so the
    // channel holds " stdout text " and a newline. The outer blanks would reveal a cache that
    // stores trimmed output.
    FakeTool tool(QStringLiteral("probe"), QStringLiteral("out  stdout text \nerr stderr text\nexit 0\n"));
    VERIFY_FAKE_TOOL(tool);
    // The analysers get only a pointer to the cache, so it is declared outside the inner block.
    // The first analyser is destroyed there, and whatever the second one sees must come from the
    // cache.
    AnalysisCache cache;
    QString freshOut;
    QString freshErr;
    {
        ProbeAnalyser first;
        first.setCache(&cache);
        QCOMPARE(runProbe(first, tool, QStringLiteral("in put")), 1);
        freshOut = first.analysedOut;
        freshErr = first.analysedErr;
    }
    QCOMPARE(cache.size(), 1);
    const QString key = CommandText::join({tool.path(), QStringLiteral("in put")});
    // Each channel as the parser saw it, untouched.
    QCOMPARE(cache.value(key).standardOutput, QStringLiteral(" stdout text \n"));
    QCOMPARE(cache.value(key).standardError, QStringLiteral("stderr text\n"));

    ProbeAnalyser second;
    second.setToolPath(QStringLiteral("probe"), tool.path());
    second.setCache(&cache);
    QSignalSpy finished(&second, &Analyser::finished);
    second.start(QStringLiteral("in put"));
    // A hit finishes inside start and runs no tool.
    QCOMPARE(finished.count(), 1);
    // Still the one invocation of the first run.
    QCOMPARE(tool.invocations().size(), 1);
    // The parser gets each channel as on the fresh run.
    QCOMPARE(second.analysedOut, freshOut);
    QCOMPARE(second.analysedErr, freshErr);
    QCOMPARE(second.analysedOut, QStringLiteral(" stdout text \n"));
    QVERIFY(!second.runFailed());
}

void TestAnalyserBase::emptyCacheEntryIsAMiss()
{
    FakeTool tool(QStringLiteral("probe"), QStringLiteral("out fresh\nexit 0\n"));
    VERIFY_FAKE_TOOL(tool);
    AnalysisCache cache;
    // An entry with both channels empty, under exactly the key that the call will look up. Taken
    // as a hit, it would hand the parser nothing.
    cache.insert(CommandText::join({tool.path(), QStringLiteral("x")}), CachedToolOutput());
    ProbeAnalyser analyser;
    analyser.setToolPath(QStringLiteral("probe"), tool.path());
    analyser.setCache(&cache);
    QSignalSpy finished(&analyser, &Analyser::finished);
    analyser.start(QStringLiteral("x"));
    // A hit would already have finished inside start(); a count of 0 here means that the tool was
    // really launched.
    QCOMPARE(finished.count(), 0);
    QCOMPARE(waitForFinished(finished), 1);
    QCOMPARE(analyser.value(QStringLiteral("out")), QStringLiteral("fresh"));
}

void TestAnalyserBase::failedRunsFakeToolEndOnceWithoutAnalysis_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("errorCode");
    // The status is QProcess's exit status, 0 for a normal end and 1 for a crash. A hung tool that
    // gets killed counts as crashed too, which is why that row expects the same code.
    QTest::newRow("crash") << "out partial\ncrash SEGV\n" << "probe crashed." << "Error code: -1, status: 1";
    QTest::newRow("non-zero exit") << "out partial\nerr refused\nexit 3\n" << "probe exited with code 3."
                                   << "Error code: 3, status: 0";
    QTest::newRow("hang") << "out partial\nhang\n" << "probe gave no output for %1 seconds and was stopped."
                          << "Error code: -1, status: 1";
    // Exit code 0 without any output is still a failure. The empty error code makes the test skip
    // its checks for the code and the partial output.
    QTest::newRow("silent") << "exit 0\n" << "probe gave no output." << QString();
}

void TestAnalyserBase::failedRunsFakeToolEndOnceWithoutAnalysis()
{
    QFETCH(QString, scenario);
    QFETCH(QString, reason);
    QFETCH(QString, errorCode);
    // Scaled, and long enough for the fake tool's own start: on a loaded
    // two-core machine a silent tool that merely starts late counts as hung.
    const int silenceLimit = TestTimeouts::ms(1500);
    // Only the hang row has a placeholder, because its limit is scaled at run time: 1500 ms gives
    // "for 1.5 seconds". Calling arg() on the other reasons would only print a warning about the
    // missing marker.
    if (reason.contains(QLatin1String("%1")))
        reason = reason.arg(QString::number(silenceLimit / 1000.0));
    FakeTool tool(QStringLiteral("probe"), scenario);
    VERIFY_FAKE_TOOL(tool);
    AnalysisCache cache;
    MessageRecorder messages;
    ProbeAnalyser analyser;
    analyser.setCache(&cache);
    analyser.setTimeout(silenceLimit);
    QCOMPARE(runProbe(analyser, tool, QStringLiteral("x")), 1);
    QVERIFY(analyser.runFailed());
    QCOMPARE(analyser.failureReason(), reason);
    QCOMPARE(analyser.analyseCount, 0);
    // Output of a failed run must not be kept, or the next start with the same input would be
    // served the partial text as a good result.
    QVERIFY(cache.isEmpty());
    const QStringList errors = messages.containing(ERROR, reason);
    // Exactly one error message per failure, even though a killed tool may report both an error
    // and an end.
    QCOMPARE(errors.size(), 1);
    if (!errorCode.isEmpty()) {
        QVERIFY2(errors.at(0).contains(errorCode), qPrintable(errors.at(0)));
        QVERIFY(errors.at(0).contains(QStringLiteral("outData: partial")));
    }
}

void TestAnalyserBase::toolThatCannotStartEndsOnce_data()
{
    QTest::addColumn<bool>("exists");
    QTest::newRow("missing") << false;
    // QFile creates the file without execute permission, so the path exists but the system refuses
    // to run it.
    QTest::newRow("not executable") << true;
}

void TestAnalyserBase::toolThatCannotStartEndsOnce()
{
    QFETCH(bool, exists);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("probe"));
    if (exists) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a program\n");
    }
    MessageRecorder messages;
    ProbeAnalyser analyser;
    analyser.setToolPath(QStringLiteral("probe"), path);
    QSignalSpy finished(&analyser, &Analyser::finished);
    analyser.start(QStringLiteral("x"));
    QCOMPARE(waitForFinished(finished), 1);
    QVERIFY(analyser.runFailed());
    // A tool that never started is named by its full path here, whereas the failures of a started
    // tool name just "probe".
    QVERIFY2(analyser.failureReason().startsWith(path + QStringLiteral(" could not be started")),
             qPrintable(analyser.failureReason()));
    QCOMPARE(analyser.analyseCount, 0);
    QCOMPARE(messages.containing(ERROR, QStringLiteral("could not be started")).size(), 1);
}

void TestAnalyserBase::emptyCallEndsOnce()
{
    MessageRecorder messages;
    ProbeAnalyser analyser;
    analyser.emptyCall = true;
    QSignalSpy finished(&analyser, &Analyser::finished);
    analyser.start(QStringLiteral("x"));
    // Read without waiting: an empty call has no process whose end could finish the run later, so
    // start() itself has to emit the signal.
    QCOMPARE(finished.count(), 1);
    QVERIFY(analyser.runFailed());
    // The whole list of errors is compared, so a second message would fail the test as well.
    QCOMPARE(messages.texts(ERROR), QStringList{QStringLiteral("ProbeAnalyser created an empty call!")});
}

void TestAnalyserBase::secondStartIsRefusedWhileRunning()
{
    // The pause keeps the tool busy, so the second start() certainly meets a run in progress.
    FakeTool tool(QStringLiteral("probe"), QStringLiteral("pause 200\nout done\nexit 0\n"));
    VERIFY_FAKE_TOOL(tool);
    MessageRecorder messages;
    ProbeAnalyser analyser;
    analyser.setToolPath(QStringLiteral("probe"), tool.path());
    QSignalSpy finished(&analyser, &Analyser::finished);
    analyser.start(QStringLiteral("first"));
    analyser.start(QStringLiteral("second"));
    QCOMPARE(messages.texts(ERROR),
             QStringList{QStringLiteral("ProbeAnalyser is already started analysing: second")});
    QCOMPARE(waitForFinished(finished), 1);
    // The refused call must leave the running one untouched: its input, its result and its single
    // invocation are all still those of "first".
    QCOMPARE(analyser.input(), QStringLiteral("first"));
    QCOMPARE(analyser.value(QStringLiteral("out")), QStringLiteral("done"));
    QCOMPARE(tool.invocations().size(), 1);
}

// The pauses make the writes arrive as separate reads: "caf" with C3, then A9, a blank and E2 82,
// then AC with the newline. The decoder therefore has to carry an unfinished character over to the
// next read; decoding each piece by itself would give replacement characters.
void TestAnalyserBase::multiByteCharacterSplitBetweenReadsFakeTool()
{
    // "é" (C3 A9) and "€" (E2 82 AC) arrive cut in two reads each.
    FakeTool tool(QStringLiteral("probe"),
                  QStringLiteral("outraw caf\\xc3\npause 100\noutraw \\xa9 \\xe2\\x82\npause 100\noutraw \\xac\\n\n"
                                 "exit 0\n"));
    VERIFY_FAKE_TOOL(tool);
    ProbeAnalyser analyser;
    QCOMPARE(runProbe(analyser, tool, QStringLiteral("x")), 1);
    QCOMPARE(analyser.analysedOut, QStringLiteral("café €\n"));
}

void TestAnalyserBase::earlyStopMarkerEndsRunFakeTool()
{
    // The tool hangs after this line instead of exiting, so the run can end only because the
    // analyser stops it. The marker arrives on standard error.
    FakeTool tool(QStringLiteral("probe"), QStringLiteral("err Must supply at least one output file\nhang\n"));
    VERIFY_FAKE_TOOL(tool);
    ProbeAnalyser analyser;
    QCOMPARE(runProbe(analyser, tool, QStringLiteral("x")), 1);
    QCOMPARE(analyser.analyseCount, 0);
    QVERIFY(analyser.runFailed());
}

void TestAnalyserBase::stopKillsToolAndIgnoresItsEnd()
{
    FakeTool tool(QStringLiteral("probe"), QStringLiteral("out early\nhang\n"));
    VERIFY_FAKE_TOOL(tool);
    ProbeAnalyser analyser;
    analyser.setToolPath(QStringLiteral("probe"), tool.path());
    QSignalSpy finished(&analyser, &Analyser::finished);
    analyser.start(QStringLiteral("x"));
    const qint64 pid = analyser.processId();
    QVERIFY(pid > 0);
    // Waits until the fake tool has recorded its call, so that stop() meets a tool that is really
    // running.
    QTRY_VERIFY(!analyser.analysedOut.isEmpty() || !tool.invocations().isEmpty());
    // A killed child keeps its /proc entry as a zombie until its parent reaps it, so the entry
    // going away, awaited below, proves both the kill and the reaping.
    analyser.stop();
    // stop() does not wait: the tool is killed and reaped from the event loop.
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(QStringLiteral("/proc/%1").arg(pid)), TestTimeouts::ms(5000));
    // wait() is false when no signal came within 200 ms: a stopped run ends silently, and the late
    // end of its process must not be reported as finished.
    QVERIFY(!finished.wait(200));
    QCOMPARE(analyser.analyseCount, 0);
    QVERIFY(!analyser.isRunning());
}

void TestAnalyserBase::receiverMayDeleteAnalyserInFinished()
{
    FakeTool tool(QStringLiteral("probe"), QStringLiteral("out text\nexit 0\n"));
    VERIFY_FAKE_TOOL(tool);
    // QPointer becomes null when the object is destroyed, which the last check relies on.
    QPointer<ProbeAnalyser> analyser = new ProbeAnalyser;
    analyser->setToolPath(QStringLiteral("probe"), tool.path());
    bool done = false;
    // The lambda runs directly inside the emission, so the analyser is destroyed while its own
    // code is still on the stack. After emitting finished() the base must therefore not touch its
    // members any more.
    connect(analyser.data(), &Analyser::finished, this, [&] {
        delete analyser.data();
        done = true;
    });
    analyser->start(QStringLiteral("x"));
    QTRY_VERIFY(done);
    QVERIFY(analyser.isNull());
}

void TestAnalyserBase::valuesKeepTheLastWrite()
{
    ProbeAnalyser analyser;
    QCOMPARE(analyser.value(QStringLiteral("never")), QString());
    MessageRecorder messages;
    analyser.setValue(QStringLiteral("k"), QStringLiteral("1"));
    analyser.setValue(QStringLiteral("k"), QStringLiteral("2"));
    QCOMPARE(analyser.value(QStringLiteral("k")), QStringLiteral("2"));
    // Each write is logged, also one that replaces a value, so the last message shows the second
    // write.
    QCOMPARE(messages.texts(ANALYSIS).last(), QStringLiteral("  -> found k: 2"));
}

// The input path a tool gets is absolute, so a name starting with "-" is
// no option; an absolute path is not cleaned, since "link/.." leads where
// the link's target lies, not back to the folder of the link.
void TestAnalyserBase::toolInputPathNamesTheFileTheSystemOpens()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QDir folder(root.path());
    QVERIFY(folder.mkpath("real/inner"));
    // The link sits in the root folder but leads one level deeper, to real/inner, so its parent by
    // name and the parent of its target are different folders.
    QVERIFY(QFile::link(folder.filePath("real/inner"), folder.filePath("link")));
    QFile clip(folder.filePath("real/clip.mkv"));
    QVERIFY(clip.open(QIODevice::WriteOnly));
    clip.close();

    // The system follows the link to real/inner and then goes up to real, where clip.mkv lies.
    // Cleaning the text first would give clip.mkv in the root folder, which does not exist.
    const QString throughLink = folder.filePath("link/../clip.mkv");
    QCOMPARE(AnalyserTools::toolInputPath(throughLink), throughLink);
    QVERIFY(QFileInfo::exists(AnalyserTools::toolInputPath(throughLink)));
    // One pair of surrounding quotes is removed by toolInputPath(); absoluteToolInputPath(),
    // tested below, must leave quotes alone because they may belong to the name.
    QCOMPARE(AnalyserTools::toolInputPath('"' + throughLink + '"'), throughLink);

    const QString relative = AnalyserTools::toolInputPath("-x.mkv");
    // The relative name is put behind the working folder. No such file has to exist for that.
    QVERIFY2(relative.startsWith('/') && relative.endsWith("/-x.mkv"), qPrintable(relative));
    // An empty path has to stay empty and must not turn into the working folder.
    QCOMPARE(AnalyserTools::toolInputPath(QString()), QString());

    // A file name as such keeps its quotes and blanks; only relative names change.
    const QString named = QStringLiteral("/m/\"a\" b.mkv ");
    QCOMPARE(AnalyserTools::absoluteToolInputPath(named), named);
    QCOMPARE(AnalyserTools::absoluteToolInputPath(throughLink), throughLink);
    QCOMPARE(AnalyserTools::absoluteToolInputPath("-x.mkv"), relative);
    QCOMPARE(AnalyserTools::absoluteToolInputPath(QString()), QString());
}

QTEST_GUILESS_MAIN(TestAnalyserBase)
#include "tst_analyserbase.moc"
