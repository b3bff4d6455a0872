/*
 * Reads, creates and renames files meant for their owner alone. Reading opens the file once and
 * judges the open descriptor; writing creates a new name, syncs it and removes it again on
 * failure. Renaming never replaces an existing target, whether the kernel does it in one step or
 * the link fallback does. Failures return false with a phrase in *problem, which must not be null
 * where a function takes it.
 */
#include "platform/PrivateFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("PrivateFiles", text);
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The folder's entries on the disk: a new or renamed name survives a crash.
void syncFolderOf(const QString &path)
{
    const int folder = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The sync is best effort: callers still report success when the folder can't be opened.
    if (folder < 0)
        return;
    ::fsync(folder);
    ::close(folder);
}

} // namespace

bool readPrivateFile(const QString &path, qint64 maxBytes, QByteArray *content, QString *problem)
{
    // The checks are made on what was opened, so nothing can be put in its
    // place between them and the read.
    const int file = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // O_NOFOLLOW makes a link as the last part of the path fail with ELOOP; links among the
    // folders above it are still followed.
    if (file < 0) {
        *problem = errno == ELOOP ? tr("is a link") : tr("can't be read: %1").arg(systemError());
        return false;
    }
    struct stat info = {};
    // The first failed check sets the reason, and an empty reason means accepted. Modes 0600 and
    // 0400 pass, 0640 is refused and shown as "mode 640".
    QString reason;
    if (::fstat(file, &info) != 0)
        reason = tr("can't be read: %1").arg(systemError());
    else if (!S_ISREG(info.st_mode))
        reason = tr("is no regular file");
    else if (info.st_uid != ::getuid())
        reason = tr("belongs to another user");
    else if (info.st_mode & (S_IRWXG | S_IRWXO))
        reason = tr("can be read or written by others (mode %1)").arg(QString::number(info.st_mode & 0777, 8));
    else if (info.st_size > maxBytes)
        reason = tr("is longer than %1 bytes").arg(maxBytes);
    QByteArray bytes;
    if (reason.isEmpty()) {
        bytes.resize(int(info.st_size));
        qint64 done = 0;
        // read() may deliver less than asked for. An early end means the file shrank after
        // fstat(), and the result is refused as incomplete.
        while (done < bytes.size()) {
            const ssize_t got = ::read(file, bytes.data() + done, size_t(bytes.size() - done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += got;
        }
        if (done != bytes.size())
            reason = tr("can't be read whole");
    }
    ::close(file);
    if (!reason.isEmpty()) {
        *problem = reason;
        return false;
    }
    *content = bytes;
    return true;
}

bool writeNewPrivateFile(const QString &path, const QByteArray &content, QString *problem)
{
    const QByteArray name = QFile::encodeName(path);
    // O_EXCL refuses a name that exists, even as a link, so the unlink() below can only concern a
    // file made here.
    const int file = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (file < 0) {
        *problem = tr("can't be made: %1").arg(systemError());
        return false;
    }
    // A umask that takes the owner's own bits away would leave a file its
    // owner can't read: owner-only, exactly.
    bool written = ::fchmod(file, S_IRUSR | S_IWUSR) == 0;
    qint64 done = 0;
    // If 4 of 10 bytes are taken, the next write starts at offset 4. Empty content skips the loop
    // and leaves an empty file.
    while (written && done < content.size()) {
        const ssize_t put = ::write(file, content.constData() + done, size_t(content.size() - done));
        if (put < 0 && errno == EINTR)
            continue;
        written = put > 0;
        if (written)
            done += put;
    }
    written = written && ::fsync(file) == 0;
    // Kept now because close() and unlink() can change errno; it stays empty when everything up to
    // here went well.
    const QString error = written ? QString() : systemError();
    // close() stands first so that && can't skip it after a failed write.
    written = ::close(file) == 0 && written;
    if (!written) {
        ::unlink(name.constData());
        *problem = tr("can't be written: %1").arg(error.isEmpty() ? systemError() : error);
        return false;
    }
    syncFolderOf(path);
    return true;
}

bool renameToFreeName(const QString &path, const QString &to, QString *problem)
{
    if (!renameWithoutReplacing(path, to)) {
        *problem = tr("can't be renamed to %1: %2").arg(to, systemError());
        return false;
    }
    syncFolderOf(to);
    return true;
}

bool renameWithoutReplacing(const QString &from, const QString &to)
{
    if (::renameat2(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD, QFile::encodeName(to).constData(),
                    RENAME_NOREPLACE)
        == 0)
        return true;
    // Only these two say that the flag isn't supported here. Others, such as EEXIST, are real
    // answers and must not reach the fallback.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    return linkThenUnlink(from, to);
}

bool linkThenUnlink(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    // link() fails when the target exists, which keeps the no-replace rule. Until the unlink()
    // below, the file has both names.
    if (::link(source.constData(), target.constData()) != 0)
        return false;
    if (::unlink(source.constData()) != 0) {
        // Removing the new name may change errno, and the caller's message needs the first error.
        const int error = errno;
        ::unlink(target.constData());
        errno = error;
        return false;
    }
    return true;
}

} // namespace Platform
