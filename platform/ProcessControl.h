#pragma once

#include <QVector>
#include <QtGlobal>

namespace Platform {

enum class ProcessPriority { Idle, BelowNormal, Normal, AboveNormal, High };

// Nice value used for a priority class: idle 19, below normal 10, normal 0,
// above normal -5, high -10.
int niceValue(ProcessPriority priority);

// setpriority on the process and on each thread it already runs. Raising
// priority fails without the right to; the failure is logged and false
// returned. Ids that would address more than one process (0, negative) are
// refused.
bool setProcessPriority(qint64 pid, ProcessPriority priority);
// The calling thread alone lowered to it; one already lower stays as it is.
bool setCurrentThreadPriority(ProcessPriority priority);

// SIGSTOP / SIGCONT. False when the process does not exist, is not ours, or
// the id would address more than one process.
bool suspendProcess(qint64 pid);
bool resumeProcess(qint64 pid);

// Every tool leads a process group of its own (its id is the tool's process
// id), so that stopping the tool reaches whatever it started in turn. The
// child makes itself the leader between fork and exec (async-signal-safe);
// the parent does the same right after the start, in case the child has not
// got there yet, so that a signal sent at once reaches the group.
void becomeProcessGroupLeader();
void makeProcessGroupLeader(qint64 pid);

// Signals to the group the process leads; to the process alone while it leads
// none. terminate sends SIGTERM and then SIGCONT, so that a suspended group
// sees it. False when nothing could be signalled; ids that would address more
// than one group (0, negative) are refused.
bool terminateProcessGroup(qint64 pid);
bool killProcessGroup(qint64 pid);
bool suspendProcessGroup(qint64 pid);
bool resumeProcessGroup(qint64 pid);
// Whether a process that has not ended (a zombie waiting for its parent
// has) is still in the group.
bool processGroupAlive(qint64 pgid);

// Whether a process of that id runs (of any user; a zombie counts).
bool processExists(qint64 pid);
// What tells this run of the process apart from every other that had or
// will have its id, also after a restart of the machine (the boot and its
// start since then); empty when it is gone.
QString processInstance(qint64 pid);
// The process id namespace this process sees ids in (a container has one
// of its own); empty where it can't be read.
QString processIdSpace();
// The name the process runs under (its command name, at most 15
// characters); empty when it is gone.
QString processCommandName(qint64 pid);

// What a process and its descendants (through /proc/<pid>/task/*/children)
// have used: CPU time in clock ticks (user and system, with that of their
// reaped children), the processes found, and whether one of them is stopped
// (suspended). Empty for a process that is gone.
struct ProcessTreeUsage
{
    quint64 cpuTicks = 0;
    QVector<qint64> processes;
    bool stopped = false;
};
ProcessTreeUsage processTreeUsage(qint64 pid);

// Whether a process that crashed (QProcess::CrashExit, whose exit code here
// is the signal's number) was ended by a write to a pipe nobody reads any
// more: what a writer dies of once the tool it feeds has gone.
bool endedByBrokenPipe(int crashExitCode);

} // namespace Platform
