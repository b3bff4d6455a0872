#include "app/startup/SettingsFolderLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QLockFile>

namespace {

// The lock this process holds (one settings folder per process).
SettingsFolderLock *&heldLock()
{
    static SettingsFolderLock *held = nullptr;
    return held;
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
    m_lock = std::make_unique<QLockFile>(QDir(folder).filePath(lockFileName()));
    // A holder is judged by whether its process still runs, never by the
    // lock's age: a program may run for days.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        heldLock() = this;
        return true;
    }
    qint64 pid = 0;
    QString host;
    QString application;
    if (m_lock->error() == QLockFile::LockFailedError && m_lock->getLockInfo(&pid, &host, &application)) {
        m_holder = QCoreApplication::translate("SettingsFolderLock", "process %1 on %2").arg(pid).arg(host);
    } else if (m_lock->error() != QLockFile::LockFailedError) {
        m_error = m_lock->error() == QLockFile::PermissionError
                      ? QCoreApplication::translate("SettingsFolderLock", "the folder can't be written")
                      : QCoreApplication::translate("SettingsFolderLock", "the lock file can't be made");
    }
    m_lock.reset();
    return false;
}

bool SettingsFolderLock::isLocked() const
{
    return m_lock && m_lock->isLocked();
}
