#include "jobs/queue/RecordPack.h"

#include "core/CommandText.h"
#include "jobs/queue/JobListText.h"
#include "platform/ProcessControl.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

#include <libdeflate.h>

#include <limits>
#include <vector>

namespace {

// Fast deflating: a job's repeated paths are what shrinks it, and the
// queue's load waits for every job's pack. libdeflate deflates a whole
// buffer at this level in a third of zlib's time, to a pack as small.
constexpr int packLevel = 1;
// A pack never leaves the process: raw deflate, its length in front, and
// no checksum, which cost as much as the inflating itself.
constexpr int lengthSize = 4;
// A thread keeps the room of a job's texts, not of a damaged list's record.
constexpr std::size_t roomKept = 1024 * 1024;

// One compressor and one decompressor for each thread: setting one up anew
// (a few hundred kilobytes of tables) cost more than deflating a job's texts.
struct Deflater
{
    Deflater()
        : compressor(libdeflate_alloc_compressor(packLevel))
    {
    }
    ~Deflater() { libdeflate_free_compressor(compressor); }
    Deflater(const Deflater &) = delete;
    Deflater &operator=(const Deflater &) = delete;

    libdeflate_compressor *const compressor;
    // The room for the longest text deflated on its thread.
    std::vector<char> room;
};

struct Inflater
{
    Inflater()
        : decompressor(libdeflate_alloc_decompressor())
    {
    }
    ~Inflater() { libdeflate_free_decompressor(decompressor); }
    Inflater(const Inflater &) = delete;
    Inflater &operator=(const Inflater &) = delete;

    libdeflate_decompressor *const decompressor;
};

} // namespace

QByteArray RecordPack::deflate(const QByteArray &text)
{
    thread_local Deflater deflater;
    if (!deflater.compressor)
        qFatal("RecordPack: no deflater");
    const std::size_t bound = libdeflate_deflate_compress_bound(deflater.compressor, std::size_t(text.size()));
    if (deflater.room.size() < lengthSize + bound)
        deflater.room.resize(lengthSize + bound);
    char *room = deflater.room.data();
    const quint32 length = quint32(text.size());
    for (int i = 0; i < lengthSize; ++i)
        room[i] = char(length >> (8 * (lengthSize - 1 - i)));
    const std::size_t size = libdeflate_deflate_compress(deflater.compressor, text.constData(),
                                                         std::size_t(text.size()), room + lengthSize, bound);
    if (size == 0)
        qFatal("RecordPack: deflating failed");
    // Copied to its size from the thread's room: a buffer shrunk in place
    // leaves the room it gave up between the packs, where nothing as large
    // as the next job's text fits, and a long list's packs would spread
    // over it.
    const QByteArray deflated(room, lengthSize + int(size));
    // A rare long text's room goes with it.
    if (deflater.room.size() > roomKept)
        std::vector<char>().swap(deflater.room);
    return deflated;
}

QByteArray RecordPack::inflate(const QByteArray &deflated)
{
    if (deflated.size() <= lengthSize)
        return QByteArray();
    quint32 length = 0;
    for (int i = 0; i < lengthSize; ++i)
        length = (length << 8) | quint8(deflated.at(i));
    if (length == 0 || length > quint32(std::numeric_limits<int>::max() / 2))
        return QByteArray();
    thread_local Inflater inflater;
    if (!inflater.decompressor)
        return QByteArray();
    QByteArray text(int(length), Qt::Uninitialized);
    // Asked for exactly its length: damaged, it ends before its length or
    // goes on beyond it, and is refused.
    if (libdeflate_deflate_decompress(inflater.decompressor, deflated.constData() + lengthSize,
                                      std::size_t(deflated.size() - lengthSize), text.data(), length, nullptr)
        != LIBDEFLATE_SUCCESS)
        return QByteArray();
    return text;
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
