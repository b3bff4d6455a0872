#include "input/analysers/MatroskaLinks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace MatroskaLinks {

namespace {

constexpr quint32 ebmlHeaderId = 0x1A45DFA3;
constexpr quint32 segmentId = 0x18538067;
constexpr quint32 infoId = 0x1549A966;
constexpr quint32 clusterId = 0x1F43B675;
constexpr quint32 segmentUidId = 0x73A4;
constexpr quint32 previousUidId = 0x3CB923;
constexpr quint32 nextUidId = 0x3EB923;

// An Info element larger than this is no header of a file of ours.
constexpr qint64 largestInfo = 1024 * 1024;
// The elements looked at before the Info one (seek head, void, tags...).
constexpr int elementsBeforeInfo = 64;
// A chain of more parts than this is taken as broken (a loop of UIDs).
constexpr int mostParts = 999;

constexpr quint64 unknownSize = ~quint64(0);

// One variable-length number of data at *at: an element id keeps its
// length marker, a size drops it (all ones: unknown).
bool readNumber(const QByteArray &data, int *at, bool isId, quint64 *value)
{
    if (*at >= data.size())
        return false;
    const quint8 lead = quint8(data.at(*at));
    int length = 1;
    while (length <= 8 && !(lead & (0x80 >> (length - 1))))
        ++length;
    if (length > (isId ? 4 : 8) || *at + length > data.size())
        return false;
    quint64 number = isId ? lead : (lead & (0xFF >> length));
    bool allOnes = number == quint64(0xFF >> length);
    for (int i = 1; i < length; ++i) {
        allOnes = allOnes && quint8(data.at(*at + i)) == 0xFF;
        number = (number << 8) | quint8(data.at(*at + i));
    }
    *at += length;
    *value = !isId && allOnes ? unknownSize : number;
    return true;
}

// An element's id and size at the file's position, which moves past them.
bool readElementHead(QFile &file, quint64 *id, quint64 *size)
{
    const QByteArray head = file.peek(12);
    int at = 0;
    return readNumber(head, &at, true, id) && readNumber(head, &at, false, size) && file.seek(file.pos() + at);
}

void readInfo(const QByteArray &info, Segment *segment)
{
    int at = 0;
    quint64 id = 0;
    quint64 size = 0;
    while (readNumber(info, &at, true, &id) && readNumber(info, &at, false, &size)
           && size <= quint64(info.size() - at)) {
        const QByteArray body = info.mid(at, int(size));
        if (id == segmentUidId)
            segment->uid = body;
        else if (id == previousUidId)
            segment->previous = body;
        else if (id == nextUidId)
            segment->next = body;
        at += int(size);
    }
}

} // namespace

Segment readSegment(const QString &path)
{
    Segment segment;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return segment;
    quint64 id = 0;
    quint64 size = 0;
    if (!readElementHead(file, &id, &size) || id != ebmlHeaderId || size == unknownSize
        || !file.seek(file.pos() + qint64(size)) || !readElementHead(file, &id, &size) || id != segmentId)
        return segment;
    for (int element = 0; element < elementsBeforeInfo; ++element) {
        if (!readElementHead(file, &id, &size) || id == clusterId || size == unknownSize)
            return segment;
        if (id == infoId) {
            if (size > quint64(largestInfo))
                return segment;
            const QByteArray info = file.read(qint64(size));
            if (info.size() != qint64(size))
                return segment;
            readInfo(info, &segment);
            segment.read = true;
            return segment;
        }
        if (!file.seek(file.pos() + qint64(size)))
            return segment;
    }
    return segment;
}

Chain followingParts(const QString &input)
{
    Chain chain;
    QByteArray next = readSegment(input).next;
    if (next.isEmpty())
        return chain;
    // The UIDs of the Matroska files beside the input, each read once.
    const QFileInfo inputInfo(input);
    const QDir folder = inputInfo.absoluteDir();
    QHash<QByteArray, QString> byUid;
    const QStringList names = folder.entryList({QStringLiteral("*.mkv"), QStringLiteral("*.mka"), QStringLiteral("*.mk3d"),
                                                QStringLiteral("*.webm")},
                                               QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    for (const QString &name : names) {
        const QString path = folder.filePath(name);
        if (QFileInfo(path) == inputInfo)
            continue;
        const Segment segment = readSegment(path);
        if (segment.read && !segment.uid.isEmpty() && !byUid.contains(segment.uid))
            byUid.insert(segment.uid, path);
    }
    while (!next.isEmpty()) {
        const QString part = byUid.value(next);
        if (part.isEmpty() || chain.following.contains(part) || chain.following.size() >= mostParts) {
            chain.missing = QString::fromLatin1(next.toHex());
            return chain;
        }
        chain.following << part;
        next = readSegment(part).next;
    }
    return chain;
}

} // namespace MatroskaLinks
