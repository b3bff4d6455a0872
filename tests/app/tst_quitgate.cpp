#include "app/tools/GetToolVersions.h"
#include "core/process/ToolProcess.h"
#include "platform/TerminationSignals.h"
#include "support/FakeTool.h"
#include "support/TestTimeouts.h"

#include <QHash>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

// Once the program is asked to end, no tool starts any more: every start
// ends as stopped without a process, also in the moment between a
// termination signal and the event loop hearing of it. The start-up's
// version check, stopped by the end, neither tries its tools again nor
// records them as without a version. The tools are the fake tool, told to
// hang, so that they still run when the end comes (no Debian tool reliably
// hangs).
class TestQuitGate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void startsAreRefusedOnceQuittingFakeTool_data();
    void startsAreRefusedOnceQuittingFakeTool();
    void versionCheckStoppedByTheEndIsNotRetriedFakeTool();
};

void TestQuitGate::initTestCase()
{
    QVERIFY(!FakeTool::binaryPath().isEmpty());
}

void TestQuitGate::cleanup()
{
    ToolProcess::setQuitting(false);
}

void TestQuitGate::startsAreRefusedOnceQuittingFakeTool_data()
{
    QTest::addColumn<bool>("bySignal");
    QTest::newRow("the end was asked for") << false;
    QTest::newRow("a termination signal came, not yet handled") << true;
}

void TestQuitGate::startsAreRefusedOnceQuittingFakeTool()
{
    QFETCH(bool, bySignal);
    FakeTool tool(QStringLiteral("hanger"), QStringLiteral("hang\n"));
    VERIFY_FAKE_TOOL(tool);
    Platform::TerminationSignalWatcher watcher;
    QVERIFY(watcher.isActive());
    QSignalSpy requested(&watcher, &Platform::TerminationSignalWatcher::terminationRequested);
    if (bySignal)
        QCOMPARE(::raise(SIGTERM), 0); // handled on the next turn of the event loop
    else
        ToolProcess::setQuitting(true);

    ToolProcess process;
    process.setCommand(tool.path(), {});
    QSignalSpy finished(&process, &ToolProcess::finished);
    QVERIFY(process.start());
    QCOMPARE(process.processId(), qint64(0));
    QVERIFY(finished.wait(TestTimeouts::ms(5000)));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(process.outcome().result, ToolProcess::Result::Stopped);
    QVERIFY(ToolProcessRegistry::instance()->isAllReaped());
    QVERIFY(tool.invocations().isEmpty());

    if (bySignal) {
        // Handed on: from here the program's own handler keeps tools out.
        QVERIFY(!requested.isEmpty() || requested.wait(TestTimeouts::ms(5000)));
        QCOMPARE(requested.count(), 1);
    } else {
        ToolProcess::setQuitting(false);
    }
    // Nothing else holds starts back.
    QVERIFY(process.start());
    QTRY_COMPARE_WITH_TIMEOUT(tool.invocations().size(), 1, TestTimeouts::ms(10000));
    QVERIFY(process.processId() > 0);
    process.stop();
    QVERIFY(finished.wait(TestTimeouts::ms(10000)));
    QCOMPARE(process.outcome().result, ToolProcess::Result::Stopped);
}

// A version call stopped because the program ends is no crash: it is not
// started again, and no "0" (no usable version) lands in the tool cache,
// which would make the tool look unusable at the next start.
void TestQuitGate::versionCheckStoppedByTheEndIsNotRetriedFakeTool()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    FakeTool muxer(QStringLiteral("tsMuxeR"), QStringLiteral("hang\n"), folder.path());
    FakeTool mp4Box(QStringLiteral("MP4Box"), QStringLiteral("hang\n"), folder.path());
    VERIFY_FAKE_TOOL(muxer);
    VERIFY_FAKE_TOOL(mp4Box);
    QHash<QString, QString> paths{{QStringLiteral("tsMuxeR"), muxer.path()}, {QStringLiteral("MP4Box"), mp4Box.path()}};
    QHash<QString, QString> versions;
    GetToolVersions checker(nullptr, &paths);
    checker.setProbeTimeout(TestTimeouts::ms(60000));
    QSignalSpy started(&checker, &GetToolVersions::probeStarted);
    QSignalSpy updated(&checker, &GetToolVersions::toolVersionsUpdated);
    checker.setKnownToolVersions(&versions, true);
    // Both calls run; they hang until stopped.
    QTRY_COMPARE_WITH_TIMEOUT(muxer.invocations().size() + mp4Box.invocations().size(), 2, TestTimeouts::ms(10000));
    QCOMPARE(started.count(), 2);

    // What the program's end does: no new starts, every running tool stopped.
    ToolProcess::setQuitting(true);
    ToolProcess::stopAll();
    QTRY_VERIFY_WITH_TIMEOUT(!checker.isBusy(), TestTimeouts::ms(10000));
    QTRY_VERIFY_WITH_TIMEOUT(ToolProcessRegistry::instance()->isAllReaped(), TestTimeouts::ms(10000));

    QCOMPARE(started.count(), 2);
    QCOMPARE(muxer.invocations().size() + mp4Box.invocations().size(), 2);
    QVERIFY2(versions.isEmpty(), qPrintable(QStringList(versions.keys()).join(QLatin1Char(' '))));
    QCOMPARE(updated.count(), 0);
}

QTEST_GUILESS_MAIN(TestQuitGate)
#include "tst_quitgate.moc"
