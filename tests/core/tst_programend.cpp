// The program's one end, whoever asks for it: the queue's running jobs are
// stopped first, every tool is stopped and reaped, then the queue is saved,
// once, and only then the end is told, with the exit code of the first
// request unless a later one under way is not 0. A hurried end (a second
// signal) does not wait for the tools; its last step lets the background
// writes land. The running tool is the fake tool,
// told to hang (no Debian tool reliably does).
#include "core/process/ProgramEnd.h"
#include "core/process/ToolProcess.h"
#include "support/FakeTool.h"
#include "support/TestTimeouts.h"

#include <QSignalSpy>
#include <QtTest>

class TestProgramEnd : public QObject
{
    Q_OBJECT
private slots:
    void endStopsTheQueueThenTheToolsThenSavesOnceFakeTool_data();
    void endStopsTheQueueThenTheToolsThenSavesOnceFakeTool();
    void queueOfAHolderGoneIsLeftAlone();
    void lastStepLetsWritesLandBeforeTheProgramIsTakenApart();
};

void TestProgramEnd::endStopsTheQueueThenTheToolsThenSavesOnceFakeTool_data()
{
    QTest::addColumn<QList<int>>("requests");
    QTest::addColumn<bool>("hurried");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("window's close") << QList<int>{0} << false << 0;
    QTest::newRow("signal, then the window's close") << QList<int>{143, 0} << false << 143;
    QTest::newRow("close, then a signal") << QList<int>{0, 130} << false << 130;
    QTest::newRow("signal twice: no more waiting") << QList<int>{143, 143} << true << 143;
}

void TestProgramEnd::endStopsTheQueueThenTheToolsThenSavesOnceFakeTool()
{
    QFETCH(QList<int>, requests);
    QFETCH(bool, hurried);
    QFETCH(int, exitCode);
    FakeTool tool(QStringLiteral("hanger"), QStringLiteral("out started\nhang\n"));
    VERIFY_FAKE_TOOL(tool);
    ToolProcess process;
    process.setCommand(tool.path(), {});
    process.setStopGracePeriod(TestTimeouts::ms(500));
    QSignalSpy lines(&process, &ToolProcess::linesRead);
    QSignalSpy finished(&process, &ToolProcess::finished);
    QVERIFY(process.start());
    QVERIFY(lines.wait(TestTimeouts::ms(10000)));

    QObject holder;
    QStringList steps;
    ProgramEnd *end = ProgramEnd::instance();
    end->setQueue(
        &holder,
        [&steps] {
            steps << (ToolProcessRegistry::instance()->isAllReaped() ? QStringLiteral("stop, no tool")
                                                                       : QStringLiteral("stop, tool runs"));
        },
        [&steps] {
            steps << (ToolProcessRegistry::instance()->isAllReaped() ? QStringLiteral("save, no tool")
                                                                       : QStringLiteral("save, tool runs"));
        });
    QSignalSpy ended(end, &ProgramEnd::ended);
    for (int code : requests)
        end->request(code);
    QVERIFY(end->isUnderWay());
    if (hurried)
        end->hurry();
    QVERIFY(!ended.isEmpty() || ended.wait(TestTimeouts::ms(20000)));
    QCOMPARE(ended.count(), 1);
    QCOMPARE(ended.first().first().toInt(), exitCode);
    QCOMPARE(steps, (QStringList{QStringLiteral("stop, tool runs"),
                                 hurried ? QStringLiteral("save, tool runs") : QStringLiteral("save, no tool")}));
    QVERIFY(end->hasEnded());
    // Once ended, asking again changes nothing.
    end->request(1);
    QCOMPARE(ended.count(), 1);
    QCOMPARE(steps.size(), 2);
    // The tool is stopped, not left behind, also by a hurried end.
    QVERIFY(!finished.isEmpty() || finished.wait(TestTimeouts::ms(10000)));
    QCOMPARE(process.outcome().result, ToolProcess::Result::Stopped);
    QTRY_VERIFY_WITH_TIMEOUT(ToolProcessRegistry::instance()->isAllReaped(), TestTimeouts::ms(10000));
}

void TestProgramEnd::queueOfAHolderGoneIsLeftAlone()
{
    int calls = 0;
    ProgramEnd *end = ProgramEnd::instance();
    {
        QObject holder;
        end->setQueue(&holder, [&calls] { ++calls; }, [&calls] { ++calls; });
    }
    QSignalSpy ended(end, &ProgramEnd::ended);
    end->request(0);
    QCOMPARE(ended.count(), 1);
    QCOMPARE(calls, 0);
}

// A program taken apart after its loop (a run with a user, and every run of
// a build that checks for leaks) gets its background writes landed, and
// keeps the settings folder until its window goes.
void TestProgramEnd::lastStepLetsWritesLandBeforeTheProgramIsTakenApart()
{
    int writes = 0;
    int letGo = 0;
    ProgramEnd *end = ProgramEnd::instance();
    end->setLastSteps([&writes] { ++writes; }, [&letGo] { ++letGo; });
    end->endProcess(0, true);
    QCOMPARE(writes, 1);
    QCOMPARE(letGo, 0);
    end->setLastSteps(nullptr, nullptr);
}

QTEST_GUILESS_MAIN(TestProgramEnd)
#include "tst_programend.moc"
