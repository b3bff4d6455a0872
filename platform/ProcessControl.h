#pragma once

#include <QtGlobal>

namespace Platform {

enum class ProcessPriority { Idle, BelowNormal, Normal, AboveNormal, High };

// Nice value used for a priority class: idle 19, below normal 10, normal 0,
// above normal -5, high -10.
int niceValue(ProcessPriority priority);

// setpriority on the process. Raising priority fails without the right to;
// the failure is logged and false returned.
bool setProcessPriority(qint64 pid, ProcessPriority priority);

// SIGSTOP / SIGCONT. False when the process does not exist or is not ours.
bool suspendProcess(qint64 pid);
bool resumeProcess(qint64 pid);

} // namespace Platform
