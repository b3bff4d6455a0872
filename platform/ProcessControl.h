#pragma once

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

// SIGSTOP / SIGCONT. False when the process does not exist, is not ours, or
// the id would address more than one process.
bool suspendProcess(qint64 pid);
bool resumeProcess(qint64 pid);

} // namespace Platform
