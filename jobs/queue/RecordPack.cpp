#include "jobs/queue/RecordPack.h"

#include "core/CommandText.h"
#include "jobs/queue/JobListText.h"
#include "platform/ProcessControl.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

namespace {

// Fast deflating: a job's repeated paths are what shrinks it, and the
// queue's load waits for every job's pack.
constexpr int packLevel = 1;


} // namespace

QByteArray RecordPack::deflate(const QByteArray &text)
{
    // Copied to its size rather than shrunk in place: a shrunk buffer leaves
    // the room it gave up between the packs, where nothing as large as the
    // next job's text fits, and a long list's packs would spread over it.
    const QByteArray deflated = qCompress(text, packLevel);
    return QByteArray(deflated.constData(), deflated.size());
}

QByteArray RecordPack::inflate(const QByteArray &deflated)
{
    return deflated.isEmpty() ? QByteArray() : qUncompress(deflated);
}

std::shared_ptr<const RecordPack> RecordPack::make(const QVector<QByteArray> &texts, const QString &output)
{
    if (texts.isEmpty())
        return nullptr;
    static const QByteArray separator = JobListText::separator().toUtf8();
    static const QByteArray waiting =
        (CommandText::fieldSeparator() + QStringLiteral("WAITING") + CommandText::fieldSeparator()).toUtf8();
    auto pack = std::make_shared<RecordPack>();
    QByteArray joined;
    int size = 0;
    for (const QByteArray &text : texts)
        size += text.size() + separator.size();
    joined.reserve(size);
    pack->m_ends.reserve(texts.size());
    for (const QByteArray &text : texts) {
        if (!pack->m_ends.isEmpty())
            joined += separator;
        joined += text;
        pack->m_ends << joined.size();
        pack->m_holdsWaiting = pack->m_holdsWaiting || text.contains(waiting);
    }
    pack->m_output = output;
    pack->m_deflated = deflate(joined);
    return pack;
}

void RecordPack::belowTheWindow()
{
    // A wait for the work on the GUI thread may run it there itself (Qt takes
    // it from the queue): that thread, and the tools it starts, keep their
    // priority. Without an application no thread is known to be the GUI's.
    const QCoreApplication *application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread())
        return;
    thread_local bool lowered = false;
    if (!std::exchange(lowered, true))
        Platform::setCurrentThreadPriority(Platform::ProcessPriority::BelowNormal);
}

QThreadPool *RecordPack::threads()
{
    static QThreadPool *pool = [] {
        auto *created = new QThreadPool;
        // A restored job's checks (its seals, its files looked at and
        // removed) cost these threads more than its taking in costs the GUI
        // thread: one on each core (up to four), each yielding to the GUI
        // thread, so that the window keeps the core it needs.
        created->setMaxThreadCount(qBound(1, QThread::idealThreadCount(), 4));
        return created;
    }();
    return pool;
}

QFuture<std::shared_ptr<const RecordPack>> RecordPack::makeLater(const QVector<QByteArray> &texts,
                                                                  const QString &output)
{
    return run([texts, output] { return make(texts, output); });
}

QByteArray RecordPack::joined() const
{
    return inflate(m_deflated);
}

QVector<QByteArray> RecordPack::texts() const
{
    const QByteArray whole = joined();
    const int separatorSize = JobListText::separator().toUtf8().size();
    QVector<QByteArray> texts;
    texts.reserve(m_ends.size());
    int from = 0;
    for (const int end : m_ends) {
        texts << whole.mid(from, end - from);
        from = end + separatorSize;
    }
    return texts;
}

QByteArray JobListPiece::text() const
{
    return deflated ? RecordPack::inflate(bytes) : bytes;
}
