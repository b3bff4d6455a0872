/*
 * Feeds a named pipe from the test's own thread without blocking it. feed() and end() only queue
 * work; openWhenRead() gets the writing end once a reader is there, and writePending() empties the
 * queue. A timer retries the open and a socket notifier resumes a full pipe, so the event loop
 * must run for either to go on.
 */
#include "support/FedFifo.h"

#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FedFifo::FedFifo(const QString &path)
    : m_path(path)
{
    // A reader that goes away must not end the test with SIGPIPE; the write
    // then fails with EPIPE instead.
    std::signal(SIGPIPE, SIG_IGN);
    if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0) {
        m_error = QStringLiteral("mkfifo %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_openRetry.setInterval(10);
    QObject::connect(&m_openRetry, &QTimer::timeout, [this] { openWhenRead(); });
}

FedFifo::~FedFifo()
{
    closeWriter();
    if (isValid())
        ::unlink(QFile::encodeName(m_path).constData());
}

void FedFifo::feed(const QByteArray &bytes)
{
    if (!isValid() || m_ending)
        return;
    m_pending += bytes;
    if (m_fd < 0)
        openWhenRead();
    else
        writePending();
}

void FedFifo::end()
{
    if (!isValid())
        return;
    // Only marks the end: the writer closes, and the reader sees end of file, after all pending
    // bytes are written.
    m_ending = true;
    if (m_fd < 0)
        openWhenRead();
    else
        writePending();
}

// Opening for writing without blocking succeeds only once a reader has the
// FIFO open (or waits in its open); until then it is tried again, so nothing
// fed is lost to a pipe nobody reads.
void FedFifo::openWhenRead()
{
    if (m_fd >= 0)
        return;
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // ENXIO means that no reader has the FIFO open yet, the one failure worth retrying.
        if (errno != ENXIO)
            m_error = QStringLiteral("open %1: %2").arg(m_path, QString::fromLocal8Bit(std::strerror(errno)));
        else if (!m_openRetry.isActive())
            m_openRetry.start();
        return;
    }
    m_openRetry.stop();
    m_fd = fd;
    m_writable = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Write);
    // Stays off except while the pipe is full, because a writable pipe would otherwise signal on
    // every turn of the event loop.
    m_writable->setEnabled(false);
    QObject::connect(m_writable.get(), &QSocketNotifier::activated, [this] { writePending(); });
    writePending();
}

void FedFifo::writePending()
{
    while (!m_pending.isEmpty()) {
        const ssize_t written = ::write(m_fd, m_pending.constData(), size_t(m_pending.size()));
        if (written > 0) {
            // A write may take only part of the bytes; the rest stays queued in order.
            m_pending.remove(0, int(written));
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && errno == EAGAIN) {
            m_writable->setEnabled(true);
            return;
        }
        // The reader has gone: what it did not take is dropped with it.
        m_pending.clear();
        closeWriter();
        return;
    }
    m_writable->setEnabled(false);
    if (m_ending)
        closeWriter();
}

void FedFifo::closeWriter()
{
    m_openRetry.stop();
    // The notifier goes before the descriptor it watches is closed.
    m_writable.reset();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

QByteArray FedFifo::grayY4m(int width, int height, int rate, int first, int count)
{
    QByteArray bytes;
    // Only the piece starting at frame 0 carries the stream header, so pieces 0 to 9 and 10 to 19
    // join into one valid stream.
    if (first == 0)
        bytes = QStringLiteral("YUV4MPEG2 W%1 H%2 F%3:1 Ip A1:1 Cmono\n").arg(width).arg(height).arg(rate).toLatin1();
    const int size = width * height;
    const QByteArray frames = grayFrames(width, height, first, count);
    for (int frame = 0; frame < count; ++frame)
        bytes += QByteArrayLiteral("FRAME\n") + frames.mid(frame * size, size);
    return bytes;
}

QByteArray FedFifo::grayFrames(int width, int height, int first, int count)
{
    QByteArray bytes(width * height * count, Qt::Uninitialized);
    char *pixel = bytes.data();
    // Each pixel depends on its position and the absolute frame number, so pieces match a single
    // long run. Pixel x 3, y 2 of frame 5 is 12 + 4 + 40 = 56. Values wrap at 256, so frame 32
    // equals frame 0.
    for (int frame = first; frame < first + count; ++frame) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                *pixel++ = char((x * 4 + y * 2 + frame * 8) & 0xff);
        }
    }
    return bytes;
}
