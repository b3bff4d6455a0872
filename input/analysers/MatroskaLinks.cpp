#include "input/analysers/MatroskaLinks.h"

#include "input/analysers/MatroskaElements.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace MatroskaLinks {

namespace {

using namespace MatroskaElements;

constexpr quint32 segmentUidId = 0x73A4;
constexpr quint32 previousUidId = 0x3CB923;
constexpr quint32 nextUidId = 0x3EB923;

// An Info element larger than this is no header of a file of ours.
constexpr qint64 largestInfo = 1024 * 1024;
// The elements looked at before the Info one (seek head, void, tags...).
constexpr int elementsBeforeInfo = 64;
// A chain of more parts than this is taken as broken (a loop of UIDs).
constexpr int mostParts = 999;

void readInfo(const QByteArray &info, Segment *segment)
{
    qint64 at = 0;
    Element element;
    while (parseHeader(info, at, 0, element) && !element.unknownSize
           && element.size <= quint64(info.size() - element.dataStart)) {
        const QByteArray body = info.mid(int(element.dataStart), int(element.size));
        if (element.id == segmentUidId)
            segment->uid = body;
        else if (element.id == previousUidId)
            segment->previous = body;
        else if (element.id == nextUidId)
            segment->next = body;
        at = element.dataStart + qint64(element.size);
    }
}

} // namespace

Segment readSegment(const QString &path)
{
    Segment segment;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return segment;
    Element element;
    if (!readHeaderAt(file, 0, element) || element.id != ebmlId || element.unknownSize)
        return segment;
    const qint64 segmentStart = element.dataStart + qint64(element.size);
    if (!readHeaderAt(file, segmentStart, element) || element.id != segmentId)
        return segment;
    qint64 at = element.dataStart;
    for (int count = 0; count < elementsBeforeInfo; ++count) {
        if (!readHeaderAt(file, at, element) || element.id == clusterId || element.unknownSize)
            return segment;
        if (element.id == infoId) {
            if (element.size > quint64(largestInfo) || !file.seek(element.dataStart))
                return segment;
            const QByteArray info = file.read(qint64(element.size));
            if (info.size() != qint64(element.size))
                return segment;
            readInfo(info, &segment);
            segment.read = true;
            return segment;
        }
        at = element.dataStart + qint64(element.size);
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
