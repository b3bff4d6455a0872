#pragma once

#include <QFile>
#include <QString>

#include <cerrno>
#include <csignal>
#include <sys/types.h>

// What the kernel tells of a child process, for tests that check a tool
// waits, is held, or is gone.
namespace ProcessState {

// The kernel function a sleeping process waits in ("wait_for_partner" for a
// FIFO open without a partner); empty when unknown.
inline QString waitChannel(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/wchan").arg(pid));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).trimmed() : QString();
}

// Field number index (from 1, as proc(5) counts) of /proc/<pid>/stat: 3 is
// the state letter, 19 the nice value.
inline QString statField(qint64 pid, int index)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (index < 3 || !stat.open(QIODevice::ReadOnly))
        return QString();
    const QString text = QString::fromLatin1(stat.readAll());
    // The fields after the command name, which is in parentheses.
    return text.mid(text.lastIndexOf(QLatin1Char(')')) + 2).split(QLatin1Char(' ')).value(index - 3);
}

// Not yet reaped counts as alive.
inline bool exists(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno != ESRCH);
}

} // namespace ProcessState
