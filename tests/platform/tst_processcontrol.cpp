#include "platform/Paths.h"
#include "platform/ProcessControl.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <future>
#include <memory>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

Q_DECLARE_METATYPE(Platform::ProcessPriority)

// Every test works on a real child ("sleep 30") and reads its state and nice
// value back from /proc.
class TestProcessControl : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void niceValues_data();
    void niceValues();
    void priorityReachesChild_data();
    void priorityReachesChild();
    void suspendAndResume();
    void refusedProcessIds_data();
    void refusedProcessIds();
    void endedProcess();
    void threadsStartedEarlierFollow(); // last: it lowers this process's priority
};

namespace {

// Fields of /proc/<pid>/stat after the command name, which may hold blanks.
QStringList statFields(const QString &statPath)
{
    QFile stat(statPath);
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QString line = QString::fromLatin1(stat.readAll());
    return line.mid(line.lastIndexOf(QLatin1Char(')')) + 2).split(QLatin1Char(' '));
}

QStringList statFields(qint64 pid)
{
    return statFields(QStringLiteral("/proc/%1/stat").arg(pid));
}

QChar processState(qint64 pid)
{
    const QStringList fields = statFields(pid);
    return fields.isEmpty() ? QChar() : fields.at(0).at(0);
}

int niceField(const QStringList &fields)
{
    return fields.size() > 16 ? fields.at(16).toInt() : 99;
}

int processNice(qint64 pid)
{
    return niceField(statFields(pid));
}

std::unique_ptr<QProcess> startSleeper()
{
    auto process = std::make_unique<QProcess>();
    process->start(Platform::findExecutable(QStringLiteral("sleep")), {QStringLiteral("30")});
    if (!process->waitForStarted())
        return nullptr;
    return process;
}

void stopSleeper(QProcess &process)
{
    QSignalSpy finished(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    process.kill();
    QVERIFY(finished.wait());
}

} // namespace

void TestProcessControl::initTestCase()
{
    qRegisterMetaType<QProcess::ExitStatus>();
}

void TestProcessControl::niceValues_data()
{
    QTest::addColumn<Platform::ProcessPriority>("priority");
    QTest::addColumn<int>("nice");
    QTest::newRow("idle") << Platform::ProcessPriority::Idle << 19;
    QTest::newRow("below normal") << Platform::ProcessPriority::BelowNormal << 10;
    QTest::newRow("normal") << Platform::ProcessPriority::Normal << 0;
    QTest::newRow("above normal") << Platform::ProcessPriority::AboveNormal << -5;
    QTest::newRow("high") << Platform::ProcessPriority::High << -10;
}

void TestProcessControl::niceValues()
{
    QFETCH(Platform::ProcessPriority, priority);
    QFETCH(int, nice);
    QCOMPARE(Platform::niceValue(priority), nice);
}

void TestProcessControl::priorityReachesChild_data()
{
    niceValues_data();
}

void TestProcessControl::priorityReachesChild()
{
    QFETCH(Platform::ProcessPriority, priority);
    QFETCH(int, nice);
    auto child = startSleeper();
    QVERIFY(child);
    const int before = processNice(child->processId());
    QCOMPARE(before, ::getpriority(PRIO_PROCESS, 0));

    const bool ok = Platform::setProcessPriority(child->processId(), priority);
    if (ok) {
        QCOMPARE(processNice(child->processId()), nice);
    } else {
        // Only raising the priority may be refused, and then nothing changes.
        QVERIFY2(nice < before, "lowering the priority must always work");
        QCOMPARE(processNice(child->processId()), before);
    }
    stopSleeper(*child);
}

void TestProcessControl::suspendAndResume()
{
    auto child = startSleeper();
    QVERIFY(child);
    const qint64 pid = child->processId();
    QVERIFY(processState(pid) != QLatin1Char('T'));

    QVERIFY(Platform::suspendProcess(pid));
    QTRY_COMPARE(processState(pid), QChar(QLatin1Char('T')));
    QVERIFY(Platform::resumeProcess(pid));
    QTRY_VERIFY(processState(pid) != QLatin1Char('T'));
    QCOMPARE(child->state(), QProcess::Running);

    // A suspended tool can still be ended.
    QVERIFY(Platform::suspendProcess(pid));
    QTRY_COMPARE(processState(pid), QChar(QLatin1Char('T')));
    stopSleeper(*child);
}

void TestProcessControl::refusedProcessIds_data()
{
    QTest::addColumn<qint64>("offset"); // added to the child's id, unless absolute
    QTest::addColumn<qint64>("absolute");
    // 0 would address this process or its group, a negative id a group.
    QTest::newRow("zero") << qint64(0) << qint64(0);
    QTest::newRow("negative group id") << qint64(0) << qint64(-2);
    // Would land on the child if cut to 32 bits.
    QTest::newRow("wraps onto the child") << (qint64(1) << 32) << qint64(0);
}

void TestProcessControl::refusedProcessIds()
{
    QFETCH(qint64, offset);
    QFETCH(qint64, absolute);
    auto child = startSleeper();
    QVERIFY(child);
    const qint64 pid = offset != 0 ? child->processId() + offset : absolute;
    const int ownNice = ::getpriority(PRIO_PROCESS, 0);

    QVERIFY(!Platform::setProcessPriority(pid, Platform::ProcessPriority::Idle));
    QVERIFY(!Platform::suspendProcess(pid));
    QVERIFY(!Platform::resumeProcess(pid));
    QVERIFY(Platform::processInstance(pid).isEmpty());

    QCOMPARE(::getpriority(PRIO_PROCESS, 0), ownNice);
    QCOMPARE(processNice(child->processId()), ownNice);
    QVERIFY(processState(child->processId()) != QLatin1Char('T'));
    stopSleeper(*child);
}

void TestProcessControl::endedProcess()
{
    auto child = startSleeper();
    QVERIFY(child);
    const qint64 pid = child->processId();
    // While it runs, its run is told apart from this one's, the same each
    // time it is read; once it has ended, there is none.
    const QString instance = Platform::processInstance(pid);
    QVERIFY(!instance.isEmpty());
    QCOMPARE(Platform::processInstance(pid), instance);
    QVERIFY(instance != Platform::processInstance(QCoreApplication::applicationPid()));
    stopSleeper(*child);
    QVERIFY(Platform::processInstance(pid).isEmpty());
    QVERIFY(!Platform::setProcessPriority(pid, Platform::ProcessPriority::Idle));
    QVERIFY(!Platform::suspendProcess(pid));
    QVERIFY(!Platform::resumeProcess(pid));
}

void TestProcessControl::threadsStartedEarlierFollow()
{
    // A tool may have started its worker threads before its priority is set;
    // on Linux each thread has its own nice value.
    std::promise<qint64> threadId;
    std::promise<void> release;
    std::future<void> released = release.get_future();
    std::thread worker([&threadId, &released] {
        threadId.set_value(qint64(::syscall(SYS_gettid)));
        released.wait();
    });
    const qint64 tid = threadId.get_future().get();
    const int ownNice = ::getpriority(PRIO_PROCESS, 0);

    const bool ok = Platform::setProcessPriority(::getpid(), Platform::ProcessPriority::Idle);
    const int threadNice = niceField(statFields(QStringLiteral("/proc/self/task/%1/stat").arg(tid)));
    release.set_value();
    worker.join();
    ::setpriority(PRIO_PROCESS, 0, ownNice); // possible only with the right to

    QVERIFY(ok);
    QCOMPARE(threadNice, 19);
}

QTEST_GUILESS_MAIN(TestProcessControl)
#include "tst_processcontrol.moc"
