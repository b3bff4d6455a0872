#include "jobs/queue/JobListWriter.h"

#include "jobs/queue/JobListText.h"

#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHash>
#include <QMutex>
#include <QSaveFile>
#include <QThreadPool>
#include <QtConcurrent>

#include <memory>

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

JobListWriter::ReplaceHook &beforeReplace()
{
    static JobListWriter::ReplaceHook hook;
    return hook;
}

} // namespace

struct JobListWriter::Commits
{
    QMutex mutex;
    QHash<QString, quint64> newest;
};

JobListWriter::JobListWriter(QObject *parent)
    : QObject(parent)
    , m_commits(std::make_shared<Commits>())
    , m_running(new QFutureWatcher<Result>(this))
{
    connect(m_running, &QFutureWatcher<Result>::finished, this, [this] { finishRunning(m_running->result()); });
}

// A write under way goes on with its own copy of the records and of the
// commit state; its notice goes with the watcher.
JobListWriter::~JobListWriter() = default;

bool JobListWriter::isBusy() const
{
    return m_busy || !m_waiting.isEmpty();
}

void JobListWriter::write(const QString &path, const JobListSnapshot &records, bool removeWhenEmpty,
                          const QObject *requester)
{
    // The newest write goes last, so that the order asked in is the order
    // the writes claim their file in.
    for (int i = 0; i < m_waiting.size(); ++i) {
        if (m_waiting.at(i).path == path && m_waiting.at(i).requester == requester) {
            m_waiting.removeAt(i);
            break;
        }
    }
    m_waiting.append(Request{path, records, removeWhenEmpty, requester});
    if (!m_busy)
        startNext();
}

bool JobListWriter::writeNow(const QString &path, const JobListSnapshot &records, bool removeWhenEmpty,
                             QString *error)
{
    for (int i = m_waiting.size() - 1; i >= 0; --i) {
        if (m_waiting.at(i).path == path)
            m_waiting.removeAt(i);
    }
    return writeGuarded(path, records, removeWhenEmpty, error, *m_commits, claimNewest(path));
}

quint64 JobListWriter::claimNewest(const QString &path)
{
    // Waits at most for a running write's own replacing of its file.
    QMutexLocker lock(&m_commits->mutex);
    m_commits->newest.insert(path, ++m_number);
    return m_number;
}

void JobListWriter::startNext()
{
    if (m_busy || m_waiting.isEmpty())
        return;
    const Request request = m_waiting.takeFirst();
    m_busy = true;
    const quint64 number = claimNewest(request.path);
    const std::shared_ptr<Commits> commits = m_commits;
    m_running->setFuture(QtConcurrent::run(writingThread(), [commits, request, number] {
        Result result;
        result.path = request.path;
        result.requester = request.requester;
        result.ok = writeGuarded(request.path, request.records, request.removeWhenEmpty, &result.error,
                                 *commits, number);
        return result;
    }));
}

void JobListWriter::finishRunning(const Result &result)
{
    if (!m_busy)
        return;
    m_busy = false;
    startNext();
    emit written(result.path, result.ok, result.error, result.requester);
}

void JobListWriter::finishBackgroundWrites()
{
    writingThread()->waitForDone();
}

void JobListWriter::setBeforeReplaceHook(ReplaceHook hook)
{
    beforeReplace() = std::move(hook);
}

bool JobListWriter::writeGuarded(const QString &path, const JobListSnapshot &snapshot, bool removeWhenEmpty,
                                 QString *error, Commits &commits, quint64 number)
{
    // A write overtaken by a newer one of its path leaves the file to it.
    const auto overtaken = [&commits, &path, number] { return commits.newest.value(path) != number; };
    // The pieces are written as they are given, each where it is kept; the
    // file is opened with the first of them (an empty list writes none).
    std::unique_ptr<QSaveFile> file;
    bool any = false;
    bool ok = true;
    const QByteArray separator = JobListText::separator().toUtf8();
    QByteArray piece = QByteArrayLiteral("\xEF\xBB\xBF");
    const auto flush = [&file, &path, &piece, error] {
        // Unbuffered, so that a short write (a full disk) shows in write()'s
        // count. Without commit the temporary file goes and the old file
        // stays.
        if (!file) {
            file = std::make_unique<QSaveFile>(path);
            if (!file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
                *error = file->errorString();
                return false;
            }
        }
        if (file->write(piece) != piece.size()) {
            *error = file->errorString();
            return false;
        }
        piece.resize(0);
        return true;
    };
    snapshot.forEach([&](const JobListPiece &record) {
        if (!ok)
            return;
        if (!any)
            piece.reserve(pieceSize + 64 * 1024);
        else
            piece += separator;
        any = true;
        // A text kept as it is written is read in place.
        if (record.deflated)
            piece += record.text();
        else
            piece += record.bytes;
        if (piece.size() >= pieceSize)
            ok = flush();
    });
    if (!ok)
        return false;
    if (!any) {
        QMutexLocker lock(&commits.mutex);
        if (overtaken() || !removeWhenEmpty || !QFileInfo::exists(path))
            return true;
        QFile old(path);
        if (old.remove())
            return true;
        *error = old.errorString();
        return false;
    }
    if (!piece.isEmpty() && !flush())
        return false;
    if (beforeReplace())
        beforeReplace()(path);
    QMutexLocker lock(&commits.mutex);
    if (overtaken()) {
        file->cancelWriting();
        return true;
    }
    if (!file->commit()) {
        *error = file->errorString();
        return false;
    }
    return true;
}
