#pragma once

#include <QString>

#include <memory>

class QLockFile;

// One Vidrax per settings folder: two processes writing the saved queue and
// the defaults files of one folder would undo each other's changes or mix
// them. The lock is a file in the folder that names the process holding it;
// a lock left by a process that no longer runs (a crash) is taken over.
class SettingsFolderLock
{
public:
    SettingsFolderLock();
    ~SettingsFolderLock();
    SettingsFolderLock(const SettingsFolderLock &) = delete;
    SettingsFolderLock &operator=(const SettingsFolderLock &) = delete;

    // False when another process holds the folder (holder() then names it)
    // or the lock can't be written.
    bool lock(const QString &folder);
    bool isLocked() const;
    // "process <pid> on <host>" of the process that holds the folder; empty
    // when unknown.
    QString holder() const { return m_holder; }
    // Why the lock failed, for the message.
    QString error() const { return m_error; }
    // The line that says a lock was taken over from a holder that is gone or
    // is no Vidrax; empty when lock() found none.
    QString takeOverNote() const { return m_takeOverNote; }
    // Why the holder of a lock no longer holds it: gone, or a process of
    // this machine that runs another program; empty when it may hold it.
    static QString staleHolder(qint64 pid, const QString &host, const QString &application);

    static QString lockFileName();
    // Frees the folder held by this process, for an end that skips taking
    // the program apart: a lock left behind would make the next start take
    // over a stale lock, which writes and syncs a second file.
    static void releaseHeld();

private:
    bool takeOver(const QString &folder);

    std::unique_ptr<QLockFile> m_lock;
    QString m_holder;
    QString m_error;
    QString m_takeOverNote;
};
