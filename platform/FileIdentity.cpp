/*
 * Takes one statx snapshot of a path, without following a final link, and copies it into a plain
 * value that callers can compare later. On failure the value keeps its defaults with exists false,
 * so a missing file and an unreachable one look alike.
 */
#include "platform/FileIdentity.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

qint64 nanoseconds(const struct statx_timestamp &time)
{
    return qint64(time.tv_sec) * 1000000000LL + time.tv_nsec;
}

} // namespace

FileIdentity fileIdentity(const QString &path)
{
    FileIdentity identity;
    if (path.isEmpty())
        return identity;
    const QByteArray name = QFile::encodeName(path);
    struct statx info = {};
    if (::statx(AT_FDCWD, name.constData(), AT_SYMLINK_NOFOLLOW,
                STATX_BASIC_STATS | STATX_BTIME, &info) != 0)
        return identity;
    identity.exists = true;
    identity.isLink = S_ISLNK(info.stx_mode);
    identity.isRegularFile = S_ISREG(info.stx_mode);
    // Major and minor numbers are 32 bits each, so device 8:1 becomes 0x800000001 and different
    // pairs can't collide.
    identity.device = (quint64(info.stx_dev_major) << 32) | info.stx_dev_minor;
    identity.inode = info.stx_ino;
    identity.linkCount = info.stx_nlink;
    identity.size = qint64(info.stx_size);
    identity.modifiedNs = nanoseconds(info.stx_mtime);
    identity.bornNs = (info.stx_mask & STATX_BTIME) ? nanoseconds(info.stx_btime) : nanoseconds(info.stx_ctime);
    return identity;
}

uint currentUserId()
{
    return uint(::getuid());
}

} // namespace Platform
