// A child forked for a tool, while it has not run the tool yet, dies with the
// process that forked it instead of waiting for it: a child left waiting
// would keep for good what it inherited (the settings folder's lock). A
// child forked without the guard is not touched. The forking process is a
// child of this test that dies right after its fork, as a killed program
// does; this test adopts what it leaves.
#include "platform/Confinement.h"
#include "support/TestTimeouts.h"

#include <QElapsedTimer>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Forks a process that forks a child (with the guard when guarded), which
// then waits as a child stuck before exec would; the process dies at once.
// The child's pid, or 0.
pid_t orphanedChild(bool guarded)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return 0;
    const pid_t forker = ::fork();
    if (forker < 0)
        return 0;
    if (forker == 0) {
        ::close(pipeFds[0]);
        pid_t child = -1;
        if (guarded) {
            const Platform::ToolForkGuard forking;
            child = ::fork();
        } else {
            child = ::fork();
        }
        if (child == 0) {
            for (;;)
                ::pause();
        }
        (void)!::write(pipeFds[1], &child, sizeof child);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    pid_t child = 0;
    if (::read(pipeFds[0], &child, sizeof child) != sizeof child)
        child = 0;
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(forker, &status, 0);
    return child > 0 ? child : 0;
}

// How the adopted child ended: its wait status, or -1 while it still runs
// after the limit.
int endOf(pid_t child, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child)
            return status;
        if (done < 0 && errno != EINTR)
            return -2;
        if (clock.elapsed() > limitMs)
            return -1;
        QTest::qSleep(10);
    }
}

} // namespace

class TestToolForkGuard : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QCOMPARE(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        // The fork handler is installed here, in this threaded process, once.
        const Platform::ToolForkGuard installing;
    }

    void cleanupTestCase() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }

    void guardedChildDiesWithItsParent()
    {
        const pid_t child = orphanedChild(true);
        QVERIFY(child > 0);
        const int status = endOf(child, TestTimeouts::ms(5000));
        if (status == -1) {
            ::kill(child, SIGKILL);
            endOf(child, TestTimeouts::ms(5000));
        }
        QVERIFY2(status >= 0, "the child outlived the process that forked it");
        // Killed at its parent's death, or, where the parent was gone before
        // the child could ask for that, ended by the guard itself.
        QVERIFY2((WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) || (WIFEXITED(status) && WEXITSTATUS(status) == 127),
                 qPrintable(QString::number(status)));
    }

    void unguardedChildIsLeftAlone()
    {
        const pid_t child = orphanedChild(false);
        QVERIFY(child > 0);
        const int status = endOf(child, 300);
        ::kill(child, SIGKILL);
        endOf(child, TestTimeouts::ms(5000));
        QCOMPARE(status, -1);
    }
};

QTEST_GUILESS_MAIN(TestToolForkGuard)
#include "tst_toolforkguard.moc"
