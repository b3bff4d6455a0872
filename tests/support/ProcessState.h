#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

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

// Has not ended: a zombie has, whether or not its parent ever reaps it (an
// orphan's may not).
inline bool running(qint64 pid)
{
    const QString state = pid > 0 ? statField(pid, 3) : QString();
    return !state.isEmpty() && state != QLatin1String("Z") && state != QLatin1String("X");
}

// Processes other than this one whose command line names the folder (as
// their command lines, NUL turned blank): the tools of a run there and
// whatever they started. A zombie has no command line left.
inline QStringList namingFolder(const QString &folder)
{
    QStringList found;
    const QByteArray needle = QFile::encodeName(folder);
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number || pid == QCoreApplication::applicationPid())
            continue;
        QFile file(QStringLiteral("/proc/%1/cmdline").arg(entry));
        QByteArray line = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        if (line.contains(needle))
            found << QString::fromLocal8Bit(line.replace('\0', ' '));
    }
    return found;
}

// The children of a process, as the kernel lists them for each of its threads.
inline QVector<qint64> childrenOf(qint64 pid)
{
    QVector<qint64> children;
    for (const QString &task : QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(QStringLiteral("/proc/%1/task/%2/children").arg(pid).arg(task));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &child : file.readAll().split(' ')) {
            if (!child.trimmed().isEmpty())
                children << child.trimmed().toLongLong();
        }
    }
    return children;
}

// The processes below root (its children, theirs, and so on) whose command
// line names the text, by id with their command lines (NUL turned blank). A
// test that waits for a tool of a running program looks at the program's own
// few processes: a look at every process of the machine reads hundreds of
// files each time. What has left the tree (orphaned by a killed program) is
// not among them.
inline QMap<qint64, QString> descendantsNaming(qint64 root, const QString &text)
{
    QMap<qint64, QString> found;
    const QByteArray needle = text.toUtf8();
    QVector<qint64> pending = childrenOf(root);
    while (!pending.isEmpty()) {
        const qint64 pid = pending.takeLast();
        QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
        QByteArray commandLine = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        if (commandLine.contains(needle))
            found.insert(pid, QString::fromUtf8(commandLine.replace('\0', ' ')));
        pending += childrenOf(pid);
    }
    return found;
}

} // namespace ProcessState
