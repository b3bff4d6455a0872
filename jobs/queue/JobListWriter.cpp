#include "jobs/queue/JobListWriter.h"

#include "jobs/queue/JobListText.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThreadPool>
#include <QtConcurrent>

namespace {

// The list goes out in pieces of about this size: a file of a hundred
// thousand jobs is never held twice.
constexpr int pieceSize = 1024 * 1024;

// One thread for every writer: writes never overtake each other, and the
// pool the analysers share is left to them.
QThreadPool *writingThread()
{
    static QThreadPool *pool = [] {
        auto *created = new QThreadPool;
        created->setMaxThreadCount(1);
        created->setExpiryTimeout(-1);
        return created;
    }();
    return pool;
}

} // namespace

JobListWriter::JobListWriter(QObject *parent)
    : QObject(parent)
{
}

JobListWriter::~JobListWriter()
{
    m_waiting.clear();
    m_running.waitForFinished();
}

bool JobListWriter::isBusy() const
{
    return m_busy || !m_waiting.isEmpty();
}

void JobListWriter::write(const QString &path, const JobListSnapshot &records, bool removeWhenEmpty)
{
    for (int i = 0; i < m_waiting.size(); ++i) {
        if (m_waiting.at(i).path == path) {
            m_waiting.removeAt(i);
            break;
        }
    }
    m_waiting.append(Request{path, records, removeWhenEmpty});
    if (!m_busy)
        startNext();
}

void JobListWriter::waitForWrites()
{
    while (m_busy) {
        m_running.waitForFinished();
        finishRunning(m_number, m_running.result());
    }
}

void JobListWriter::startNext()
{
    if (m_busy || m_waiting.isEmpty())
        return;
    const Request request = m_waiting.takeFirst();
    m_busy = true;
    const quint64 number = ++m_number;
    // The writer outlives the write (its destructor waits for it), and a
    // notice posted to a writer gone meanwhile is dropped with it.
    m_running = QtConcurrent::run(writingThread(), [this, request, number] {
        Result result;
        result.path = request.path;
        result.ok = writeFile(request.path, request.records, request.removeWhenEmpty, &result.error);
        QMetaObject::invokeMethod(
            this, [this, number, result] { finishRunning(number, result); }, Qt::QueuedConnection);
        return result;
    });
}

void JobListWriter::finishRunning(quint64 number, const Result &result)
{
    if (!m_busy || number != m_number)
        return;
    m_busy = false;
    startNext();
    emit written(result.path, result.ok, result.error);
}

bool JobListWriter::writeFile(const QString &path, const JobListSnapshot &records, bool removeWhenEmpty,
                              QString *error)
{
    if (records.isEmpty()) {
        if (!removeWhenEmpty || !QFileInfo::exists(path))
            return true;
        QFile file(path);
        if (file.remove())
            return true;
        *error = file.errorString();
        return false;
    }
    // Unbuffered, so that a short write (a full disk) shows in write()'s
    // count. Without commit the temporary file goes and the old file stays.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *error = file.errorString();
        return false;
    }
    const QByteArray separator = JobListText::separator().toUtf8();
    QByteArray piece = QByteArrayLiteral("\xEF\xBB\xBF");
    piece.reserve(pieceSize + 64 * 1024);
    const auto flush = [&file, &piece, error] {
        if (file.write(piece) != piece.size()) {
            *error = file.errorString();
            return false;
        }
        piece.resize(0);
        return true;
    };
    for (int i = 0; i < records.size(); ++i) {
        if (i > 0)
            piece += separator;
        piece += records.at(i);
        if (piece.size() >= pieceSize && !flush())
            return false;
    }
    if (!piece.isEmpty() && !flush())
        return false;
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}
