#pragma once

#include <QByteArray>
#include <QString>

// Small files only this user may read (a key the program keeps in its
// settings folder), read and made without a window in which another could
// put a link in their place or read them.
namespace Platform {

// The bytes of path (at most maxBytes; a longer file is refused), read
// through the name itself, never through a link, and only when it is a
// regular file of this user's that nobody else may read or write. False with
// the reason otherwise ("is a link", "belongs to another user", "can be read
// or written by others (mode 644)", ...).
bool readPrivateFile(const QString &path, qint64 maxBytes, QByteArray *content, QString *problem);

// Makes path as a new file (never over anything that stands there, link or
// not) that only this user may read and write from its first moment, writes
// content and syncs the file and its folder to the disk. False with the
// reason; a file it made and could not write whole goes again.
bool writeNewPrivateFile(const QString &path, const QByteArray &content, QString *problem);

// Gives what stands at path (a file, or a link itself) the name to, only
// while nothing stands at to; the folder is synced. False with the reason.
bool renameToFreeName(const QString &path, const QString &to, QString *problem);

// Gives the file at from the name to, only while nothing stands at to (a
// link included); where the file system takes no flags for a rename (NFS,
// FUSE), through linkThenUnlink. For files, not folders. False with errno
// set.
bool renameWithoutReplacing(const QString &from, const QString &to);
// A new hard link to from under the name to, which never replaces what
// stands there, and then from removed.
bool linkThenUnlink(const QString &from, const QString &to);

} // namespace Platform
