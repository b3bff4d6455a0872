#include "platform/TerminationSignals.h"
#include "support/TestTimeouts.h"

#include <QSignalSpy>
#include <QtTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

// Real signals sent to this test process: the watcher must turn each into one
// Qt signal on the event loop instead of ending the process.
class TestTerminationSignals : public QObject
{
    Q_OBJECT
private slots:
    void signalsArriveOnTheEventLoop_data();
    void signalsArriveOnTheEventLoop();
    void secondWatcherIsRefused();
    void forkedChildBeforeExecDiesOfTheSignal();
    void defaultActionReturnsAfterWatcherEnds();
};

void TestTerminationSignals::signalsArriveOnTheEventLoop_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void TestTerminationSignals::signalsArriveOnTheEventLoop()
{
    QFETCH(int, signalNumber);
    Platform::TerminationSignalWatcher watcher;
    QVERIFY(watcher.isActive());
    QSignalSpy spy(&watcher, &Platform::TerminationSignalWatcher::terminationRequested);
    QCOMPARE(::raise(signalNumber), 0);
    QVERIFY(spy.wait(TestTimeouts::ms(2000)));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), signalNumber);
}

void TestTerminationSignals::secondWatcherIsRefused()
{
    Platform::TerminationSignalWatcher first;
    Platform::TerminationSignalWatcher second;
    QVERIFY(first.isActive());
    QVERIFY(!second.isActive());
}

// A child forked to start a tool inherits the handler until its exec: a
// signal it gets in between ends the child and never reaches the parent's
// event loop (the socket pair is shared).
void TestTerminationSignals::forkedChildBeforeExecDiesOfTheSignal()
{
    Platform::TerminationSignalWatcher watcher;
    QVERIFY(watcher.isActive());
    QSignalSpy spy(&watcher, &Platform::TerminationSignalWatcher::terminationRequested);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::raise(SIGTERM);
        ::_exit(0);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFSIGNALED(status));
    QCOMPARE(WTERMSIG(status), SIGTERM);
    QVERIFY(!spy.wait(TestTimeouts::ms(200)));
}

void TestTerminationSignals::defaultActionReturnsAfterWatcherEnds()
{
    {
        Platform::TerminationSignalWatcher watcher;
        QVERIFY(watcher.isActive());
    }
    struct sigaction current = {};
    QCOMPARE(::sigaction(SIGTERM, nullptr, &current), 0);
    QVERIFY(current.sa_handler == SIG_DFL);
    // A new watcher can be made once the old one is gone.
    Platform::TerminationSignalWatcher again;
    QVERIFY(again.isActive());
}

QTEST_GUILESS_MAIN(TestTerminationSignals)
#include "tst_terminationsignals.moc"
