#pragma once

#include <QString>
#include <QtGlobal>

namespace Platform {

// What the file system says about one name, the name itself looked at (a
// link is not followed). Enough to tell whether a file is still the one seen
// before, and when it came into being.
struct FileIdentity
{
    bool exists = false;
    bool isLink = false;
    bool isRegularFile = false;
    quint64 device = 0;
    quint64 inode = 0;
    quint64 linkCount = 0;
    qint64 size = -1;
    // Nanoseconds since the epoch.
    qint64 modifiedNs = 0;
    // When the file was made: its birth time where the file system keeps one,
    // otherwise the last change of its inode (never earlier than the birth).
    qint64 bornNs = 0;

    // The same file, unchanged since other was taken.
    bool sameFileAs(const FileIdentity &other) const
    {
        return exists && other.exists && device == other.device && inode == other.inode && size == other.size
               && modifiedNs == other.modifiedNs;
    }
};

FileIdentity fileIdentity(const QString &path);

// The user this program runs as (its real user id).
uint currentUserId();

} // namespace Platform
