#include "platform/ProcessControl.h"

#include "platform/PlatformLog.h"

#include <QDir>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <signal.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <unistd.h>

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

// A group id: kill(-1) would address every process there is, so the init
// process's id is no group of ours either.
bool isSingleGroupId(qint64 pid)
{
    return pid > 1 && pid <= std::numeric_limits<pid_t>::max();
}

bool sendGroupSignal(qint64 pid, int signalNumber, const char *action)
{
    if (!isSingleGroupId(pid)) {
        qCWarning(lcPlatform) << "refusing to" << action << "the process group of id" << pid;
        return false;
    }
    if (::kill(-pid_t(pid), signalNumber) == 0)
        return true;
    // No such group: the process has not become its leader (yet).
    if (errno == ESRCH && ::kill(pid_t(pid), signalNumber) == 0)
        return true;
    const int error = errno;
    // A process that ended meanwhile has nothing left to signal.
    if (error == ESRCH)
        qCDebug(lcPlatform) << "no process left to" << action << "in group" << pid;
    else
        qCWarning(lcPlatform).noquote() << "could not" << action << "process group" << pid << ":"
                                        << systemErrorText(error);
    return false;
}

// Reads a small /proc file into buffer (NUL-terminated); its length, or -1.
ssize_t readProcFile(const char *path, char *buffer, size_t size)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    ssize_t total = 0;
    while (size_t(total) + 1 < size) {
        const ssize_t n = ::read(fd, buffer + total, size - 1 - size_t(total));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        total += n;
    }
    ::close(fd);
    buffer[total] = '\0';
    return total;
}

struct ProcessStat
{
    char state = 0;
    qint64 group = 0;
    quint64 cpuTicks = 0; // utime, stime, cutime and cstime
    quint64 startTicks = 0; // since boot
};

bool readProcessStat(const char *path, ProcessStat *stat)
{
    char line[1024];
    if (readProcFile(path, line, sizeof line) <= 0)
        return false;
    // The command name may hold blanks and parentheses: the fields start
    // after its last ')'.
    const char *fields = std::strrchr(line, ')');
    if (!fields || fields[1] != ' ')
        return false;
    fields += 2;
    stat->state = fields[0];
    const char *at = fields;
    // Field 3 is the state, 5 the process group; utime to cstime are 14 to
    // 17, the start 22.
    for (int field = 3; field <= 22 && at && *at; ++field) {
        if (field == 5)
            stat->group = std::strtoll(at, nullptr, 10);
        else if (field >= 14 && field <= 17)
            stat->cpuTicks += std::strtoull(at, nullptr, 10);
        else if (field == 22)
            stat->startTicks = std::strtoull(at, nullptr, 10);
        at = std::strchr(at, ' ');
        if (at)
            ++at;
    }
    return true;
}

bool readProcessStat(qint64 pid, ProcessStat *stat)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%lld/stat", static_cast<long long>(pid));
    return readProcessStat(path, stat);
}

void appendChildren(qint64 pid, QVector<qint64> &pending)
{
    char folder[64];
    std::snprintf(folder, sizeof folder, "/proc/%lld/task", static_cast<long long>(pid));
    DIR *tasks = ::opendir(folder);
    if (!tasks)
        return;
    while (const dirent *task = ::readdir(tasks)) {
        if (task->d_name[0] < '0' || task->d_name[0] > '9')
            continue;
        char path[320];
        std::snprintf(path, sizeof path, "%s/%s/children", folder, task->d_name);
        char list[4096];
        if (readProcFile(path, list, sizeof list) <= 0)
            continue;
        char *at = list;
        while (*at) {
            char *end = nullptr;
            const long long child = std::strtoll(at, &end, 10);
            if (end == at)
                break;
            if (isSingleProcessId(child))
                pending.append(child);
            at = end;
        }
    }
    ::closedir(tasks);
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

bool setCurrentThreadPriority(ProcessPriority priority)
{
    const int nice = niceValue(priority);
    // A thread already as low or lower stays so: raising it needs a right.
    errno = 0;
    const int now = ::getpriority(PRIO_PROCESS, id_t(::gettid()));
    if (errno == 0 && now >= nice)
        return true;
    if (::setpriority(PRIO_PROCESS, id_t(::gettid()), nice) != 0) {
        const int error = errno;
        qCWarning(lcPlatform).noquote() << "could not set nice value" << nice << "on this thread:"
                                        << systemErrorText(error);
        return false;
    }
    return true;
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

void becomeProcessGroupLeader()
{
    ::setpgid(0, 0);
}

void makeProcessGroupLeader(qint64 pid)
{
    // Fails harmlessly once the child has run its program (it did this itself
    // before) or has ended.
    if (isSingleGroupId(pid))
        ::setpgid(pid_t(pid), pid_t(pid));
}

bool terminateProcessGroup(qint64 pid)
{
    const bool sent = sendGroupSignal(pid, SIGTERM, "terminate");
    // A suspended process would hold the request until it is resumed.
    if (sent)
        sendGroupSignal(pid, SIGCONT, "resume");
    return sent;
}

bool processExists(qint64 pid)
{
    if (!isSingleProcessId(pid))
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

QString processInstance(qint64 pid)
{
    ProcessStat stat;
    char boot[64];
    if (!isSingleProcessId(pid) || !readProcessStat(pid, &stat) || stat.startTicks == 0
        || readProcFile("/proc/sys/kernel/random/boot_id", boot, sizeof boot) <= 0)
        return QString();
    return QString::fromLatin1(boot).trimmed() + QLatin1Char('/') + QString::number(stat.startTicks);
}

QString processIdSpace()
{
    char target[128];
    const ssize_t length = ::readlink("/proc/self/ns/pid", target, sizeof target - 1);
    if (length <= 0)
        return QString();
    target[length] = '\0';
    return QString::fromLatin1(target);
}

QString processCommandName(qint64 pid)
{
    if (!isSingleProcessId(pid))
        return QString();
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%lld/comm", static_cast<long long>(pid));
    char name[64];
    if (readProcFile(path, name, sizeof name) <= 0)
        return QString();
    return QString::fromLocal8Bit(name).trimmed();
}

bool killProcessGroup(qint64 pid)
{
    return sendGroupSignal(pid, SIGKILL, "kill");
}

bool suspendProcessGroup(qint64 pid)
{
    return sendGroupSignal(pid, SIGSTOP, "suspend");
}

bool resumeProcessGroup(qint64 pid)
{
    return sendGroupSignal(pid, SIGCONT, "resume");
}

bool processGroupAlive(qint64 pgid)
{
    if (!isSingleGroupId(pgid))
        return false;
    // The common answer at the cost of one call: nobody is left at all.
    if (::kill(-pid_t(pgid), 0) != 0 && errno != EPERM)
        return false;
    // Someone is; an orphaned zombie waits for a parent that may never reap
    // it, and has ended all the same.
    DIR *processes = ::opendir("/proc");
    if (!processes)
        return true;
    bool alive = false;
    while (!alive) {
        const dirent *entry = ::readdir(processes);
        if (!entry)
            break;
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        char path[320];
        std::snprintf(path, sizeof path, "/proc/%s/stat", entry->d_name);
        ProcessStat stat;
        alive = readProcessStat(path, &stat) && stat.group == pgid && stat.state != 'Z' && stat.state != 'X';
    }
    ::closedir(processes);
    return alive;
}

ProcessTreeUsage processTreeUsage(qint64 pid)
{
    // Far more than any tool starts; a bound on the work should the tree be
    // read while it changes.
    constexpr int maxProcesses = 256;
    ProcessTreeUsage usage;
    if (!isSingleProcessId(pid))
        return usage;
    QVector<qint64> pending{pid};
    while (!pending.isEmpty() && usage.processes.size() < maxProcesses) {
        const qint64 current = pending.takeLast();
        if (usage.processes.contains(current))
            continue;
        ProcessStat stat;
        if (!readProcessStat(current, &stat))
            continue;
        usage.processes.append(current);
        usage.cpuTicks += stat.cpuTicks;
        usage.stopped = usage.stopped || stat.state == 'T' || stat.state == 't';
        appendChildren(current, pending);
    }
    std::sort(usage.processes.begin(), usage.processes.end());
    return usage;
}

bool endedByBrokenPipe(int crashExitCode)
{
    return crashExitCode == SIGPIPE;
}

} // namespace Platform
