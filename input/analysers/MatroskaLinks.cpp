/*
 * Follows a chain of linked Matroska files by the UIDs in their headers, and turns the list of
 * parts into text and back. followingParts reads the input with readSegment, maps the segment UIDs
 * of the files in its folder to their paths and then goes from next UID to next UID. readSegment
 * steps over element headers up to the Info element, whose children readInfo stores in a Segment.
 */
#include "input/analysers/MatroskaLinks.h"

#include "core/CommandText.h"
#include "input/analysers/MatroskaElements.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cmath>
#include <cstring>

namespace MatroskaLinks {

namespace {

using namespace MatroskaElements;

constexpr quint32 segmentUidId = 0x73A4;
constexpr quint32 previousUidId = 0x3CB923;
constexpr quint32 nextUidId = 0x3EB923;
constexpr quint32 timestampScaleId = 0x2AD7B1;
constexpr quint32 durationId = 0x4489;

// An Info element larger than this is no header of a file of ours.
constexpr qint64 largestInfo = 1024 * 1024;
// The elements looked at before the Info one (seek head, void, tags...).
constexpr int elementsBeforeInfo = 64;
// A chain of more parts than this is taken as broken (a loop of UIDs).
constexpr int mostParts = 999;

// Big-endian; an empty body gives 0. Of a body over 8 bytes only the last 8 would remain, so
// readInfo checks the size of a scale first.
quint64 unsignedValue(const QByteArray &body)
{
    quint64 value = 0;
    for (const char byte : body)
        value = (value << 8) | quint8(byte);
    return value;
}

// A float of 4 or 8 bytes, big-endian; negative for any other size.
double floatValue(const QByteArray &body)
{
    const quint64 bits = unsignedValue(body);
    if (body.size() == 4) {
        const quint32 narrow = quint32(bits);
        float value = 0;
        std::memcpy(&value, &narrow, sizeof value);
        return double(value);
    }
    if (body.size() == 8) {
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    return -1;
}

void readInfo(const QByteArray &info, Segment *segment)
{
    // Matroska's default: ticks of a millisecond.
    quint64 scale = 1000000;
    double duration = -1;
    forEachChild(info, [&](quint32 id, const QByteArray &body) {
        if (id == segmentUidId)
            segment->uid = body;
        else if (id == previousUidId)
            segment->previous = body;
        else if (id == nextUidId)
            segment->next = body;
        else if (id == timestampScaleId && body.size() <= 8)
            scale = unsignedValue(body);
        else if (id == durationId)
            duration = floatValue(body);
    });
    // The duration counts ticks of scale nanoseconds: 5400000 ticks at the default 1000000 give
    // 5400 seconds. A zero scale, or a duration that is missing, negative or not finite, leaves
    // seconds at -1.
    if (scale > 0 && std::isfinite(duration) && duration >= 0)
        segment->seconds = duration * double(scale) / 1e9;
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
    // The segment itself may be of unknown size, since only its start is needed. Its children
    // below may not, because their size leads to the next one.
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
    const Segment first = readSegment(input);
    QByteArray next = first.next;
    // Without a next UID the chain stays empty, with seconds at -1 even when the input's own
    // length is known.
    if (next.isEmpty())
        return chain;
    double seconds = first.seconds;
    // The UIDs of the Matroska files beside the input, each read once.
    const QFileInfo inputInfo(input);
    const QDir folder = inputInfo.absoluteDir();
    QHash<QByteArray, QString> byUid;
    const QStringList names = folder.entryList({QStringLiteral("*.mkv"), QStringLiteral("*.mka"), QStringLiteral("*.mk3d"),
                                                QStringLiteral("*.webm")},
                                               QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    for (const QString &name : names) {
        const QString path = folder.filePath(name);
        // The input is left out, so a link back to it ends the chain as missing instead of adding
        // it a second time.
        if (QFileInfo(path) == inputInfo)
            continue;
        const Segment segment = readSegment(path);
        // Where two files share a UID, the first in the sorted listing wins.
        if (segment.read && !segment.uid.isEmpty() && !byUid.contains(segment.uid))
            byUid.insert(segment.uid, path);
    }
    while (!next.isEmpty()) {
        const QString part = byUid.value(next);
        // An unknown UID, a part already in the chain and a chain at its limit all end here:
        // following keeps the parts found so far and seconds stays at -1.
        if (part.isEmpty() || chain.following.contains(part) || chain.following.size() >= mostParts) {
            chain.missing = QString::fromLatin1(next.toHex());
            return chain;
        }
        chain.following << part;
        // byUid holds only paths, so the part's header is read again for its length and its next
        // UID.
        const Segment segment = readSegment(part);
        // One unknown length makes the total unknown for good: 600, -1 and 300 give -1, not 900.
        seconds = seconds < 0 || segment.seconds < 0 ? -1 : seconds + segment.seconds;
        next = segment.next;
    }
    chain.seconds = seconds;
    return chain;
}

QString partsKey()
{
    return QStringLiteral("Linked parts");
}

QString partsText(const QStringList &parts)
{
    QStringList quoted;
    for (const QString &part : parts) {
        const QString text = CommandText::quote(part);
        // One path that can't be quoted voids the whole text, since a list without it would leave
        // a gap in the film.
        if (text.isNull())
            return QString();
        quoted << text;
    }
    return CommandText::joinParts(quoted, CommandText::listSeparator());
}

QStringList partsFromText(const QString &text)
{
    QStringList parts;
    for (const QString &quoted : CommandText::splitOutsideQuotes(text, CommandText::listSeparator())) {
        const QStringList part = CommandText::splitArguments(quoted);
        // Each entry must unquote to exactly one path; otherwise the whole list is dropped, not
        // just that entry.
        if (part.size() != 1)
            return QStringList();
        parts << part.first();
    }
    return parts;
}

} // namespace MatroskaLinks
