#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

// A small tmpfs on a folder of the test for one scope: a file system the test
// can fill to the last byte, or one that takes no write at all (also from
// root). Mounting needs root; without it isMounted() is false and
// errorString() says why, for the test to skip.
class ScratchFileSystem
{
public:
    enum class Access { ReadWrite, ReadOnly };

    ScratchFileSystem(const QString &folder, int kilobytes, Access access = Access::ReadWrite)
    {
        if (::geteuid() != 0) {
            m_error = QStringLiteral("mounting a small file system needs root");
            return;
        }
        if (!QDir().mkpath(folder)) {
            m_error = QStringLiteral("can't make ") + folder;
            return;
        }
        // Open to every user: a test may run the program as another one.
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0777";
        const unsigned long flags = access == Access::ReadOnly ? MS_RDONLY : 0;
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", flags, options.constData()) != 0) {
            m_error = QStringLiteral("mount failed: ") + QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        m_folder = folder;
    }
    ~ScratchFileSystem()
    {
        if (!m_folder.isEmpty())
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    ScratchFileSystem(const ScratchFileSystem &) = delete;
    ScratchFileSystem &operator=(const ScratchFileSystem &) = delete;

    bool isMounted() const { return !m_folder.isEmpty(); }
    QString errorString() const { return m_error; }

    // Writes path until the file system is full, then gives back about spare
    // bytes; the size the file ends with, or -1.
    static qint64 fill(const QString &path, qint64 spare)
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0)
            return -1;
        const QByteArray block(4096, 'f');
        qint64 size = 0;
        for (;;) {
            const ssize_t written = ::write(fd, block.constData(), size_t(block.size()));
            if (written <= 0)
                break;
            size += written;
        }
        const qint64 kept = qMax<qint64>(0, size - spare);
        const bool cut = ::ftruncate(fd, off_t(kept)) == 0;
        ::close(fd);
        return cut ? kept : -1;
    }

private:
    QString m_folder;
    QString m_error;
};
