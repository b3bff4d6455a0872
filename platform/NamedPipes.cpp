#include "platform/NamedPipes.h"

#include "platform/PlatformLog.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace Platform {

namespace {

QString pipeFileName(const QString &baseName)
{
    QString name;
    for (const QChar c : baseName) {
        const ushort u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '.'
            || u == '-')
            name += c;
    }
    // "." and ".." name folders; a name stays well below the file-name limit.
    if (name.count(QLatin1Char('.')) == name.size())
        name = QStringLiteral("pipe");
    return name.left(100);
}

} // namespace

FifoFolder::FifoFolder()
{
    // An unusable TMPDIR gives an empty temporary path; the pipes must not
    // then end up in the root folder.
    const QString temp = QDir::tempPath();
    if (temp.isEmpty()) {
        m_error = QStringLiteral("Cannot create a private folder for named pipes: no usable temporary folder");
        qCWarning(lcPlatform).noquote() << m_error;
        return;
    }
    m_dir = std::make_unique<QTemporaryDir>(temp + QLatin1String("/vidrax-pipes-XXXXXX"));
    if (!m_dir->isValid()) {
        m_error = QStringLiteral("Cannot create a private folder for named pipes: %1").arg(m_dir->errorString());
        qCWarning(lcPlatform).noquote() << m_error;
        return;
    }
    // Only this user may see or open the pipes, whatever the umask says.
    if (::chmod(QFile::encodeName(m_dir->path()).constData(), S_IRWXU) != 0) {
        const int error = errno;
        qCWarning(lcPlatform).noquote() << "could not restrict" << m_dir->path() << ":" << systemErrorText(error);
    }
}

bool FifoFolder::isValid() const
{
    return m_dir && m_dir->isValid();
}

QString FifoFolder::path() const
{
    return isValid() ? m_dir->path() : QString();
}

QString FifoFolder::createFifo(const QString &baseName)
{
    if (!isValid()) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("No private folder for named pipes");
        return QString();
    }
    const QString name = pipeFileName(baseName);
    QString fileName = name;
    // A name used before gets a number, so two pipes never share a file.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString fifo = m_dir->filePath(fileName);
        const QByteArray encoded = QFile::encodeName(fifo);
        if (::mkfifo(encoded.constData(), S_IRUSR | S_IWUSR) == 0) {
            if (::chmod(encoded.constData(), S_IRUSR | S_IWUSR) != 0) {
                const int error = errno;
                m_error = QStringLiteral("Cannot set the mode of %1: %2").arg(fifo, systemErrorText(error));
                QFile::remove(fifo);
                return QString();
            }
            m_error.clear();
            return fifo;
        }
        const int error = errno;
        if (error != EEXIST) {
            m_error = QStringLiteral("Cannot create the named pipe %1: %2").arg(fifo, systemErrorText(error));
            qCWarning(lcPlatform).noquote() << m_error;
            return QString();
        }
        fileName = QStringLiteral("%1-%2").arg(name).arg(++m_counter);
    }
    m_error = QStringLiteral("No free name for the named pipe %1").arg(name);
    return QString();
}

QString FifoFolder::errorString() const
{
    return m_error;
}

namespace {

// Opening the other side non-blocking wakes a process waiting in open() for
// a partner; closing at once leaves it alone with an end of data.
bool touchFifo(const QString &fifo, int mode)
{
    if (fifo.isEmpty())
        return false;
    const QByteArray encoded = QFile::encodeName(fifo);
    struct stat info;
    if (::lstat(encoded.constData(), &info) != 0 || !S_ISFIFO(info.st_mode))
        return false;
    int fd = -1;
    do {
        fd = ::open(encoded.constData(), mode | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false; // ENXIO: nobody reads it (yet)
    ::close(fd);
    return true;
}

} // namespace

bool releaseFifoReaders(const QString &fifo)
{
    return touchFifo(fifo, O_WRONLY);
}

bool releaseFifoWriters(const QString &fifo)
{
    // A non-blocking read open always succeeds, so it cannot tell whether a
    // writer was there.
    return touchFifo(fifo, O_RDONLY);
}

} // namespace Platform
