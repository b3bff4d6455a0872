#include "jobs/queue/RecordPack.h"

#include "core/CommandText.h"
#include "jobs/queue/JobListText.h"
#include "platform/ProcessControl.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

#include <zlib.h>

#include <limits>
#include <vector>

namespace {

// Fast deflating: a job's repeated paths are what shrinks it, and the
// queue's load waits for every job's pack.
constexpr int packLevel = 1;
// A pack never leaves the process: raw deflate, its length in front, and
// no checksum, which cost as much as the inflating itself.
constexpr int rawWindowBits = -MAX_WBITS;
constexpr int lengthSize = 4;
// A thread keeps the room of a job's texts, not of a damaged list's record.
constexpr std::size_t roomKept = 1024 * 1024;

// One deflater and one inflater for each thread, reset for each text:
// setting one up anew (a few hundred kilobytes of tables) cost more than
// deflating a job's texts.
struct PackStream
{
    explicit PackStream(bool inflating)
        : inflating(inflating)
    {
        ready = (inflating ? inflateInit2(&stream, rawWindowBits)
                           : deflateInit2(&stream, packLevel, Z_DEFLATED, rawWindowBits, 8, Z_DEFAULT_STRATEGY))
                == Z_OK;
    }
    ~PackStream()
    {
        if (ready)
            inflating ? inflateEnd(&stream) : deflateEnd(&stream);
    }
    PackStream(const PackStream &) = delete;
    PackStream &operator=(const PackStream &) = delete;
    bool reset() { return ready && (inflating ? inflateReset(&stream) : deflateReset(&stream)) == Z_OK; }

    const bool inflating;
    z_stream stream{};
    bool ready = false;
    // A deflater's room for the longest text deflated on its thread.
    std::vector<char> room;
};

} // namespace

QByteArray RecordPack::deflate(const QByteArray &text)
{
    thread_local PackStream deflater(false);
    if (!deflater.reset())
        qFatal("RecordPack: no deflater");
    const uLong bound = deflateBound(&deflater.stream, uLong(text.size()));
    if (deflater.room.size() < lengthSize + bound)
        deflater.room.resize(lengthSize + bound);
    char *room = deflater.room.data();
    const quint32 length = quint32(text.size());
    for (int i = 0; i < lengthSize; ++i)
        room[i] = char(length >> (8 * (lengthSize - 1 - i)));
    z_stream &stream = deflater.stream;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text.constData()));
    stream.avail_in = uInt(text.size());
    stream.next_out = reinterpret_cast<Bytef *>(room + lengthSize);
    stream.avail_out = uInt(bound);
    if (::deflate(&stream, Z_FINISH) != Z_STREAM_END)
        qFatal("RecordPack: deflating failed");
    // Copied to its size from the thread's room: a buffer shrunk in place
    // leaves the room it gave up between the packs, where nothing as large
    // as the next job's text fits, and a long list's packs would spread
    // over it.
    const QByteArray deflated(room, lengthSize + int(stream.total_out));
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
    thread_local PackStream inflater(true);
    if (!inflater.reset())
        return QByteArray();
    QByteArray text(int(length), Qt::Uninitialized);
    z_stream &stream = inflater.stream;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(deflated.constData() + lengthSize));
    stream.avail_in = uInt(deflated.size() - lengthSize);
    stream.next_out = reinterpret_cast<Bytef *>(text.data());
    stream.avail_out = uInt(length);
    // Damaged: it ends before its length, or goes on beyond it.
    if (::inflate(&stream, Z_FINISH) != Z_STREAM_END || stream.avail_out != 0)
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
