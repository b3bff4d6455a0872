#include "platform/ProcessControl.h"

#include "platform/PlatformLog.h"

#include <QDir>

#include <cerrno>
#include <limits>
#include <signal.h>
#include <sys/resource.h>
#include <sys/types.h>

namespace Platform {

namespace {

// kill() and setpriority() give 0 and negative ids a meaning of their own
// (this process, its group, every process), and a larger id would wrap.
bool isSingleProcessId(qint64 pid)
{
    return pid > 0 && pid <= std::numeric_limits<pid_t>::max();
}

bool sendSignal(qint64 pid, int signalNumber, const char *action)
{
    if (!isSingleProcessId(pid)) {
        qCWarning(lcPlatform) << "refusing to" << action << "process id" << pid;
        return false;
    }
    if (::kill(pid_t(pid), signalNumber) != 0) {
        const int error = errno;
        qCWarning(lcPlatform).noquote() << "could not" << action << "process" << pid << ":" << systemErrorText(error);
        return false;
    }
    return true;
}

} // namespace

int niceValue(ProcessPriority priority)
{
    switch (priority) {
    case ProcessPriority::Idle: return 19;
    case ProcessPriority::BelowNormal: return 10;
    case ProcessPriority::Normal: return 0;
    case ProcessPriority::AboveNormal: return -5;
    case ProcessPriority::High: return -10;
    }
    return 0;
}

bool setProcessPriority(qint64 pid, ProcessPriority priority)
{
    const int nice = niceValue(priority);
    if (!isSingleProcessId(pid)) {
        qCWarning(lcPlatform) << "refusing to set the priority of process id" << pid;
        return false;
    }
    if (::setpriority(PRIO_PROCESS, id_t(pid), nice) != 0) {
        const int error = errno;
        qCWarning(lcPlatform).noquote() << "could not set nice value" << nice << "on process" << pid << ":"
                                        << systemErrorText(error);
        return false;
    }
    // On Linux the value belongs to each thread; threads the tool started
    // already keep their own unless set too. One that ended meanwhile is fine.
    bool allThreads = true;
    const QStringList threads = QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &thread : threads) {
        bool isNumber = false;
        const qint64 tid = thread.toLongLong(&isNumber);
        if (!isNumber || tid == pid || !isSingleProcessId(tid))
            continue;
        if (::setpriority(PRIO_PROCESS, id_t(tid), nice) != 0 && errno != ESRCH) {
            const int error = errno;
            qCWarning(lcPlatform).noquote() << "could not set nice value" << nice << "on thread" << tid << "of process"
                                            << pid << ":" << systemErrorText(error);
            allThreads = false;
        }
    }
    return allThreads;
}

bool suspendProcess(qint64 pid)
{
    return sendSignal(pid, SIGSTOP, "suspend");
}

bool resumeProcess(qint64 pid)
{
    return sendSignal(pid, SIGCONT, "resume");
}

} // namespace Platform
