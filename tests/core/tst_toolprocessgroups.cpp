// What a tool starts in turn ends with it, and a tool that neither prints nor
// works is told apart from one that is slow, silent or suspended. The tools
// are the fake (a child that outlives its parent, CPU work without output)
// and the system's sh.
#include "core/process/ToolProcess.h"
#include "platform/ProcessControl.h"
#include "support/FakeTool.h"
#include "support/ProcessState.h"
#include "support/TestTimeouts.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/types.h>

namespace {

QChar processState(qint64 pid)
{
    const QString state = ProcessState::statField(pid, 3);
    return state.isEmpty() ? QChar() : state.at(0);
}

bool waitUntilAllReaped()
{
    ToolProcessRegistry *registry = ToolProcessRegistry::instance();
    if (registry->isAllReaped())
        return true;
    QSignalSpy reaped(registry, &ToolProcessRegistry::allReaped);
    return reaped.wait(TestTimeouts::ms(15000));
}

} // namespace

class TestToolProcessGroups : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void whatAToolStartedEndsWithIt_data();
    void whatAToolStartedEndsWithIt();
    void suspendAndResumeReachTheWholeGroup();
    void stallWatch_data();
    void stallWatch();
    void suspendedToolIsHeldNotStalled();
    void stallEndsWhenTheToolSpeaksAgain();
};

void TestToolProcessGroups::initTestCase()
{
    QVERIFY2(!FakeTool::binaryPath().isEmpty(), "the fake tool is not built");
    qRegisterMetaType<ToolProcess::Outcome>();
}

void TestToolProcessGroups::cleanup()
{
    QVERIFY(waitUntilAllReaped());
}

void TestToolProcessGroups::whatAToolStartedEndsWithIt_data()
{
    QTest::addColumn<QString>("scenario");   // of the tool whose child is watched; "{pid}" is the child's pid file
    QTest::addColumn<QString>("end");         // how the run is ended
    QTest::addColumn<ToolProcess::Result>("result");

    const QString wrapper = QStringLiteral("spawn {pid}\nhang\n");
    QTest::newRow("stopped") << wrapper << "stop" << ToolProcess::Result::Stopped;
    QTest::newRow("stopped, child deaf to SIGTERM")
        << QStringLiteral("ignore TERM\nspawn {pid}\nhang\n") << "stop" << ToolProcess::Result::Stopped;
    QTest::newRow("every tool of the program stopped") << wrapper << "stopAll" << ToolProcess::Result::Stopped;
    QTest::newRow("its chain partner crashed") << wrapper << "partner crashes" << ToolProcess::Result::Crashed;
    QTest::newRow("silence limit") << wrapper << "silence" << ToolProcess::Result::TimedOut;
    // A tool that ends by itself waits for the end of its input first, so the
    // test sees its child while the tool still runs.
    QTest::newRow("the tool ended by itself") << QStringLiteral("spawn {pid}\nstdin\nexit 0\n") << "none"
                                              << ToolProcess::Result::Finished;
    QTest::newRow("the tool ended by itself, child deaf to SIGTERM")
        << QStringLiteral("ignore TERM\nspawn {pid}\nstdin\nexit 0\n") << "none" << ToolProcess::Result::Finished;
    QTest::newRow("its ToolProcess destroyed") << wrapper << "destroy" << ToolProcess::Result::Stopped;
}

// The tool leaves a child that would sleep for ever; however the run ends,
// the child is gone once the registry says every process is reaped.
void TestToolProcessGroups::whatAToolStartedEndsWithIt()
{
    QFETCH(QString, scenario);
    QFETCH(QString, end);
    QFETCH(ToolProcess::Result, result);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString pidFile = folder.filePath(QStringLiteral("child.pid"));
    FakeTool wrapper(QStringLiteral("wrapper"), QString(scenario).replace(QStringLiteral("{pid}"), pidFile));
    VERIFY_FAKE_TOOL(wrapper);
    // The partner takes the wrapper's output and waits until the test ends it.
    FakeTool partner(QStringLiteral("partner"), QStringLiteral("hang\n"));
    VERIFY_FAKE_TOOL(partner);

    auto tool = std::make_unique<ToolProcess>();
    tool->setStopGracePeriod(TestTimeouts::ms(300));
    if (end == QLatin1String("partner crashes"))
        tool->setChain({{wrapper.path(), {}}, {partner.path(), {}}});
    else
        tool->setCommand(wrapper.path(), {});
    if (end == QLatin1String("none"))
        tool->setFeedsInput(true);
    QSignalSpy finished(tool.get(), &ToolProcess::finished);
    QVERIFY(tool->start());
    QTRY_VERIFY_WITH_TIMEOUT(FakeTool::spawnedProcess(pidFile) > 0, TestTimeouts::ms(10000));
    const qint64 child = FakeTool::spawnedProcess(pidFile);
    QVERIFY(ProcessState::running(child));

    if (end == QLatin1String("stop")) {
        tool->stop();
    } else if (end == QLatin1String("stopAll")) {
        ToolProcess::stopAll();
    } else if (end == QLatin1String("partner crashes")) {
        QVERIFY(::kill(pid_t(tool->processId(1)), SIGKILL) == 0);
    } else if (end == QLatin1String("silence")) {
        tool->setSilenceTimeout(1);
    } else if (end == QLatin1String("destroy")) {
        tool.reset();
    } else if (end == QLatin1String("none")) {
        tool->closeInput();
    }
    if (tool) {
        QVERIFY(finished.count() == 1 || finished.wait(TestTimeouts::ms(15000)));
        const ToolProcess::Outcome outcome = finished.at(0).at(0).value<ToolProcess::Outcome>();
        QCOMPARE(outcome.result, result);
        if (end == QLatin1String("partner crashes"))
            QCOMPARE(outcome.processIndex, 1);
    }
    QVERIFY(waitUntilAllReaped());
    QVERIFY2(!ProcessState::running(child), qPrintable(QStringLiteral("the child %1 outlived its tool").arg(child)));
}

// Pausing a job holds what its tool started as well, and resuming lets it go.
void TestToolProcessGroups::suspendAndResumeReachTheWholeGroup()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString pidFile = folder.filePath(QStringLiteral("child.pid"));
    FakeTool wrapper(QStringLiteral("wrapper"), QStringLiteral("spawn %1\nhang\n").arg(pidFile));
    VERIFY_FAKE_TOOL(wrapper);
    ToolProcess tool;
    tool.setCommand(wrapper.path(), {});
    QSignalSpy finished(&tool, &ToolProcess::finished);
    QVERIFY(tool.start());
    QTRY_VERIFY_WITH_TIMEOUT(FakeTool::spawnedProcess(pidFile) > 0, TestTimeouts::ms(10000));
    const qint64 child = FakeTool::spawnedProcess(pidFile);

    QVERIFY(Platform::suspendProcessGroup(tool.processId()));
    QTRY_COMPARE_WITH_TIMEOUT(processState(child), QLatin1Char('T'), TestTimeouts::ms(5000));
    QTRY_COMPARE_WITH_TIMEOUT(processState(tool.processId()), QLatin1Char('T'), TestTimeouts::ms(5000));
    QVERIFY(Platform::resumeProcessGroup(tool.processId()));
    QTRY_COMPARE_WITH_TIMEOUT(processState(child), QLatin1Char('S'), TestTimeouts::ms(5000));

    // A suspended group still ends when stopped.
    QVERIFY(Platform::suspendProcessGroup(tool.processId()));
    QTRY_COMPARE_WITH_TIMEOUT(processState(child), QLatin1Char('T'), TestTimeouts::ms(5000));
    tool.stop();
    QVERIFY(finished.wait(TestTimeouts::ms(15000)));
    QVERIFY(waitUntilAllReaped());
    QVERIFY(!ProcessState::running(child));
}

void TestToolProcessGroups::stallWatch_data()
{
    // Each scenario runs for about two stall limits ("{two}" is that in ms,
    // "{third}" a third of one limit).
    QTest::addColumn<QString>("program"); // "fake" or "sh running the fake"
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<bool>("stalls");

    QTest::newRow("waits without output") << "fake" << "err started\nhang\n" << true;
    QTest::newRow("sleeps without output") << "fake" << "pause {two}\nexit 0\n" << true;
    QTest::newRow("works without output") << "fake" << "busy {two}\nexit 0\n" << false;
    QTest::newRow("prints now and then")
        << "fake"
        << "err 1\npause {third}\nerr 2\npause {third}\nerr 3\npause {third}\nerr 4\npause {third}\n"
           "err 5\npause {third}\nerr 6\npause {third}\nerr 7\nexit 0\n"
        << false;
    QTest::newRow("its child works while it waits") << "sh" << "busy {two}\nexit 0\n" << false;
    QTest::newRow("its child waits while it waits") << "sh" << "hang\n" << true;
}

void TestToolProcessGroups::stallWatch()
{
    QFETCH(QString, program);
    QFETCH(QString, scenario);
    QFETCH(bool, stalls);
    const int limitMs = TestTimeouts::ms(250);
    scenario.replace(QStringLiteral("{two}"), QString::number(2 * limitMs));
    scenario.replace(QStringLiteral("{third}"), QString::number(limitMs / 3));
    FakeTool fake(QStringLiteral("quiettool"), scenario);
    VERIFY_FAKE_TOOL(fake);

    ToolProcess tool;
    if (program == QLatin1String("sh")) {
        // sh waits for the fake as its child (the "; exit" keeps it from
        // running the fake in its own place).
        tool.setCommand(QStandardPaths::findExecutable(QStringLiteral("sh")),
                        {QStringLiteral("-c"), QStringLiteral("\"$0\"; exit $?"), fake.path()});
    } else {
        tool.setCommand(fake.path(), {});
    }
    tool.setStopGracePeriod(TestTimeouts::ms(300));
    tool.setStallTimeout(limitMs);
    QSignalSpy stalled(&tool, &ToolProcess::stalled);
    QSignalSpy finished(&tool, &ToolProcess::finished);
    QVERIFY(tool.start());
    if (stalls) {
        QVERIFY(stalled.wait(TestTimeouts::ms(15000)));
        QVERIFY2(stalled.at(0).at(0).toInt() >= limitMs / 1000, qPrintable(stalled.at(0).at(0).toString()));
        // Only told; the run goes on until its tool ends or is stopped.
        QVERIFY(tool.isRunning() || finished.count() == 1);
        tool.stop();
        QVERIFY(finished.count() == 1 || finished.wait(TestTimeouts::ms(15000)));
    } else {
        QVERIFY(finished.wait(TestTimeouts::ms(30000)));
        QCOMPARE(finished.at(0).at(0).value<ToolProcess::Outcome>().result, ToolProcess::Result::Finished);
        QCOMPARE(stalled.count(), 0);
    }
}

// A job the user paused prints nothing and uses no CPU, and is not stalled
// for it; once resumed, the watch counts again.
void TestToolProcessGroups::suspendedToolIsHeldNotStalled()
{
    FakeTool fake(QStringLiteral("quiettool"), QStringLiteral("hang\n"));
    VERIFY_FAKE_TOOL(fake);
    const int limitMs = TestTimeouts::ms(250);
    ToolProcess tool;
    tool.setCommand(fake.path(), {});
    tool.setStallTimeout(limitMs);
    QSignalSpy stalled(&tool, &ToolProcess::stalled);
    QSignalSpy finished(&tool, &ToolProcess::finished);
    QVERIFY(tool.start());
    QVERIFY(Platform::suspendProcessGroup(tool.processId()));
    QTRY_COMPARE_WITH_TIMEOUT(processState(tool.processId()), QLatin1Char('T'), TestTimeouts::ms(5000));
    QVERIFY(!stalled.wait(2 * limitMs));
    QVERIFY(Platform::resumeProcessGroup(tool.processId()));
    QVERIFY(stalled.wait(TestTimeouts::ms(15000)));
    tool.stop();
    QVERIFY(finished.wait(TestTimeouts::ms(15000)));
}

void TestToolProcessGroups::stallEndsWhenTheToolSpeaksAgain()
{
    const int limitMs = TestTimeouts::ms(250);
    FakeTool fake(QStringLiteral("quiettool"), QStringLiteral("pause %1\nerr back again\nbusy %1\nexit 0\n").arg(2 * limitMs));
    VERIFY_FAKE_TOOL(fake);
    ToolProcess tool;
    tool.setCommand(fake.path(), {});
    tool.setStallTimeout(limitMs);
    QSignalSpy stalled(&tool, &ToolProcess::stalled);
    QSignalSpy ended(&tool, &ToolProcess::stallEnded);
    QSignalSpy finished(&tool, &ToolProcess::finished);
    QVERIFY(tool.start());
    QVERIFY(finished.wait(TestTimeouts::ms(30000)));
    QCOMPARE(finished.at(0).at(0).value<ToolProcess::Outcome>().result, ToolProcess::Result::Finished);
    QCOMPARE(stalled.count(), 1);
    QCOMPARE(ended.count(), 1);
}

QTEST_MAIN(TestToolProcessGroups)
#include "tst_toolprocessgroups.moc"
