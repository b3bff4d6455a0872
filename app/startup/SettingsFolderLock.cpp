#include "app/startup/SettingsFolderLock.h"

#include "platform/ProcessControl.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>

#include <unistd.h>

namespace {

// The lock this process holds (one settings folder per process).
SettingsFolderLock *&heldLock()
{
    static SettingsFolderLock *held = nullptr;
    return held;
}

// Command names are cut to 15 characters.
QString commandNameOf(const QString &program)
{
    return QFileInfo(program).fileName().left(15);
}

QString takeOverText(const QString &folder, const QString &reason)
{
    return QCoreApplication::translate("SettingsFolderLock",
                                       "The settings folder %1 was locked by %2; its lock was taken over.")
        .arg(QDir::toNativeSeparators(folder), reason);
}

} // namespace

SettingsFolderLock::SettingsFolderLock() = default;

SettingsFolderLock::~SettingsFolderLock()
{
    if (heldLock() == this)
        heldLock() = nullptr;
}

void SettingsFolderLock::releaseHeld()
{
    if (SettingsFolderLock *held = heldLock()) {
        if (held->m_lock)
            held->m_lock->unlock();
        heldLock() = nullptr;
    }
}

QString SettingsFolderLock::lockFileName()
{
    return QStringLiteral("Vidrax.lock");
}

bool SettingsFolderLock::lock(const QString &folder)
{
    m_holder.clear();
    m_error.clear();
    m_takeOverNote.clear();
    m_lock = std::make_unique<QLockFile>(QDir(folder).filePath(lockFileName()));
    // A holder is judged by whether its process still runs, never by the
    // lock's age: a program may run for days.
    m_lock->setStaleLockTime(0);
    // What a lock left behind says of its holder, for the line that tells
    // it was taken over.
    qint64 leftBy = 0;
    QString leftOn;
    QString leftApplication;
    const bool leftBehind = QLockFile(QDir(folder).filePath(lockFileName())).getLockInfo(&leftBy, &leftOn, &leftApplication);
    const QString staleReason = leftBehind ? staleHolder(leftBy, leftOn, leftApplication) : QString();
    if (m_lock->tryLock(0)) {
        if (!staleReason.isEmpty())
            m_takeOverNote = takeOverText(folder, staleReason);
        heldLock() = this;
        return true;
    }
    qint64 pid = 0;
    QString host;
    QString application;
    if (m_lock->error() == QLockFile::LockFailedError && m_lock->getLockInfo(&pid, &host, &application)) {
        if (takeOver(folder))
            return true;
        m_holder = QCoreApplication::translate("SettingsFolderLock", "process %1 on %2").arg(pid).arg(host);
    } else if (m_lock->error() != QLockFile::LockFailedError) {
        m_error = m_lock->error() == QLockFile::PermissionError
                      ? QCoreApplication::translate("SettingsFolderLock", "the folder can't be written")
                      : QCoreApplication::translate("SettingsFolderLock", "the lock file can't be made");
    }
    m_lock.reset();
    return false;
}

QString SettingsFolderLock::staleHolder(qint64 pid, const QString &host, const QString &application)
{
    // A holder on another machine (a shared folder) is never judged from here.
    if (pid <= 0 || pid == qint64(::getpid()) || (!host.isEmpty() && host != QSysInfo::machineHostName()))
        return QString();
    if (!Platform::processExists(pid))
        return QCoreApplication::translate("SettingsFolderLock", "process %1 no longer runs").arg(pid);
    const QString name = Platform::processCommandName(pid);
    if (name.isEmpty() || name == commandNameOf(application)
        || name == commandNameOf(QCoreApplication::applicationFilePath()))
        return QString();
    return QCoreApplication::translate("SettingsFolderLock", "process %1 is no Vidrax but %2").arg(pid).arg(name);
}

// The lock is held by a process that is gone or runs another program: a
// child that inherited it and was stuck between fork and exec when the
// program died, say, keeps QLockFile from ever calling it stale. One taker
// at a time removes it, and only while it still names that holder.
bool SettingsFolderLock::takeOver(const QString &folder)
{
    const QString path = QDir(folder).filePath(lockFileName());
    QLockFile taker(path + QStringLiteral(".takeover"));
    taker.setStaleLockTime(0);
    if (!taker.tryLock(0))
        return false;
    qint64 pid = 0;
    QString host;
    QString application;
    QLockFile current(path);
    if (!current.getLockInfo(&pid, &host, &application))
        return false;
    const QString reason = staleHolder(pid, host, application);
    if (reason.isEmpty() || !QFile::remove(path) || !m_lock->tryLock(0))
        return false;
    m_takeOverNote = takeOverText(folder, reason);
    heldLock() = this;
    return true;
}

bool SettingsFolderLock::isLocked() const
{
    return m_lock && m_lock->isLocked();
}
