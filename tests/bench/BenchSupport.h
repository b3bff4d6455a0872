#pragma once

// Small pieces the benchmark programs share: medians, the monotonic clock
// that a parent and its child read alike, /proc readings of a running
// process, the cores measured runs are kept on, and a blocking tool run for
// preparing media.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <ctime>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace Bench {

template<typename T>
T median(QVector<T> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? T(-1) : values.at(values.size() / 2);
}

// Nanoseconds of CLOCK_MONOTONIC: the same clock in every process of the machine.
inline qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// CPU time (user + system) in milliseconds of what getrusage(2) is asked
// about: RUSAGE_SELF, RUSAGE_THREAD or RUSAGE_CHILDREN.
inline qint64 usageCpuMs(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return qint64(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

// CPU time (user + system) in milliseconds of this process's waited-for children.
inline qint64 childrenCpuMs()
{
    return usageCpuMs(RUSAGE_CHILDREN);
}

// The fields of a /proc stat file after the command name, counted as in
// proc(5) (field 3 is the state); empty when the file is gone.
inline QStringList procStatFields(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = file.readAll();
    const int close = text.lastIndexOf(')');
    if (close < 0)
        return {};
    return QStringList{QString(), QString(), QString()}
           + QString::fromLatin1(text.mid(close + 2)).split(QLatin1Char(' '));
}

inline qint64 ticksToMs(qint64 ticks)
{
    static const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    return ticks * 1000 / ticksPerSecond;
}

// The cores a benchmark measures on: those it was started pinned to
// (run_benchmarks.sh --cores), read once, before it moves off them.
inline const cpu_set_t &measuredCores()
{
    static const cpu_set_t cores = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        sched_getaffinity(0, sizeof set, &set);
        return set;
    }();
    return cores;
}

// The benchmark's own work (watching a run from /proc every few
// milliseconds, waiting for tools) is no part of what it measures, and on
// the measured cores it would take time from one side only. Moves the
// calling thread, and the threads it starts later, to the machine's last
// core outside the measured ones, and says where it watches from.
inline QString watchOffMeasuredCores()
{
    const cpu_set_t &measured = measuredCores();
    for (int core = int(sysconf(_SC_NPROCESSORS_ONLN)) - 1; core >= 0; --core) {
        if (CPU_ISSET(core, &measured))
            continue;
        cpu_set_t own;
        CPU_ZERO(&own);
        CPU_SET(core, &own);
        if (sched_setaffinity(0, sizeof own, &own) == 0)
            return QStringLiteral("watching from core %1, the measured runs on cores of their own").arg(core);
    }
    return QStringLiteral("watching from the measured cores (no other core to watch from)");
}

// A process of the measurement (the program, a tool by hand, a busy loop):
// it runs on the measured cores wherever the benchmark itself runs.
class MeasuredProcess : public QProcess
{
protected:
    void setupChildProcess() override { sched_setaffinity(0, sizeof(cpu_set_t), &measuredCores()); }
};

// Runs a tool to its end (a benchmark's preparation, not a measured run);
// true when it exited with 0.
inline bool runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit
           && process.exitCode() == 0;
}

// The environment of a program started offscreen with its own settings folder.
inline QProcessEnvironment offscreenEnvironment(const QString &configFolder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configFolder);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

inline bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Gives a started process and its threads a priority, as the program sets
// its tools' priority right after their start.
inline void setNice(qint64 pid, int nice)
{
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        setpriority(PRIO_PROCESS, id_t(task.toInt()), nice);
}

// The machine's load averages, as uptime shows them.
inline QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

} // namespace Bench
