#include "app/startup/StartupOutput.h"
#include "app/startup/TerminationHandling.h"
#include "core/process/ToolProcess.h"
#include "support/FakeTool.h"
#include "support/TestTimeouts.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

#include <cerrno>
#include <csignal>
#include <sys/types.h>

// SIGTERM, SIGINT or SIGHUP to the program while a tool hangs: the tool is
// stopped and reaped, and the program leaves its event loop with 128 + the
// signal, leaving no process behind. The hung tool is the fake tool (it can
// be told to hang; no Debian tool reliably does).
class TestTermination : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void signalStopsHungToolFakeTool_data();
    void signalStopsHungToolFakeTool();
    void closingStopsHungToolFakeTool();

private:
    QStringList m_lines;
};

void TestTermination::initTestCase()
{
    setStartupLineSink([this](const QString &line) { m_lines << line; });
    QVERIFY(stopToolsAndQuitOnTermination(QCoreApplication::instance()));
}

// Each case ends the program's run; the next one starts tools again.
void TestTermination::cleanup()
{
    ToolProcess::setQuitting(false);
}

bool processGone(qint64 pid)
{
    return ::kill(pid_t(pid), 0) == -1 && errno == ESRCH;
}

void TestTermination::signalStopsHungToolFakeTool_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<QString>("scenario");
    QTest::newRow("SIGTERM, tool hangs") << int(SIGTERM) << QStringLiteral("out started\nhang\n");
    QTest::newRow("SIGINT, tool hangs") << int(SIGINT) << QStringLiteral("out started\nhang\n");
    QTest::newRow("SIGHUP, tool pauses") << int(SIGHUP) << QStringLiteral("out started\npause 600000\n");
}

void TestTermination::signalStopsHungToolFakeTool()
{
    QFETCH(int, signalNumber);
    QFETCH(QString, scenario);
    FakeTool tool(QStringLiteral("hanger"), scenario);
    VERIFY_FAKE_TOOL(tool);
    ToolProcess process;
    process.setCommand(tool.path(), {});
    process.setStopGracePeriod(TestTimeouts::ms(500));
    QSignalSpy lines(&process, &ToolProcess::linesRead);
    QSignalSpy finished(&process, &ToolProcess::finished);
    QVERIFY(process.start());
    QVERIFY(lines.wait(TestTimeouts::ms(10000)));
    const qint64 pid = process.processId();
    QVERIFY(pid > 0);

    m_lines.clear();
    QTimer::singleShot(0, [signalNumber] { ::raise(signalNumber); });
    // A limit in case the handler never quits: the exit code then tells.
    QTimer::singleShot(TestTimeouts::ms(20000), [] { QCoreApplication::exit(-1); });
    const int exitCode = QCoreApplication::exec();

    QCOMPARE(exitCode, 128 + signalNumber);
    // The children are reaped before the leave; the run's own end follows.
    QVERIFY(!finished.isEmpty() || finished.wait(TestTimeouts::ms(5000)));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(process.outcome().result, ToolProcess::Result::Stopped);
    QVERIFY(processGone(pid));
    QVERIFY(ToolProcessRegistry::instance()->isAllReaped());
    QCOMPARE(m_lines.filter(QStringLiteral("Signal %1 received").arg(signalNumber)).size(), 1);
}

// The program's own end: a tool that still runs (and one whose owner is gone
// already) is stopped and reaped before the event loop is left with 0.
void TestTermination::closingStopsHungToolFakeTool()
{
    FakeTool tool(QStringLiteral("hanger"), QStringLiteral("out started\nhang\n"));
    VERIFY_FAKE_TOOL(tool);
    auto owned = std::make_unique<ToolProcess>();
    ToolProcess kept;
    qint64 pids[2] = {0, 0};
    int index = 0;
    for (ToolProcess *process : {owned.get(), &kept}) {
        process->setCommand(tool.path(), {});
        process->setStopGracePeriod(TestTimeouts::ms(500));
        QSignalSpy lines(process, &ToolProcess::linesRead);
        QVERIFY(process->start());
        QVERIFY(lines.wait(TestTimeouts::ms(10000)));
        pids[index++] = process->processId();
    }
    // Its owner gone, the first tool is the reaper's.
    owned.reset();
    QVERIFY(!ToolProcessRegistry::instance()->isAllReaped());

    m_lines.clear();
    QTimer::singleShot(0, [] { quitAfterStoppingTools(QCoreApplication::instance()); });
    QTimer::singleShot(TestTimeouts::ms(20000), [] { QCoreApplication::exit(-1); });
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(ToolProcessRegistry::instance()->isAllReaped());
    QVERIFY(processGone(pids[0]));
    QVERIFY(processGone(pids[1]));
    QCOMPARE(kept.outcome().result, ToolProcess::Result::Stopped);
    QVERIFY(m_lines.isEmpty());
}

QTEST_GUILESS_MAIN(TestTermination)
#include "tst_termination.moc"
