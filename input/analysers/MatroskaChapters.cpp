/*
 * Tells from the start of a file whether its chapters include an ordered edition. editionOf steps
 * from element to element by their sizes, reading only headers, until it meets Chapters; it loads
 * that element whole, and readChapters looks for the flag. Whatever cannot be followed to its end
 * yields NotKnown.
 */
#include "input/analysers/MatroskaChapters.h"

#include "input/analysers/MatroskaElements.h"

#include <QFile>

namespace MatroskaChapters {

namespace {

using namespace MatroskaElements;

constexpr quint32 chaptersId = 0x1043A770;
constexpr quint32 editionEntryId = 0x45B9;
constexpr quint32 editionFlagOrderedId = 0x45DD;

// A Chapters element larger than this is no header of a file of ours.
constexpr qint64 largestChapters = 4 * 1024 * 1024;
// The elements looked at before the Chapters one (seek head, info,
// tracks, attachments, voids...).
constexpr int elementsBeforeChapters = 64;

Edition readChapters(const QByteArray &chapters)
{
    bool ordered = false;
    bool editionsWhole = true;
    const bool whole = forEachChild(chapters, [&](quint32 id, const QByteArray &edition) {
        if (id != editionEntryId)
            return;
        // After one incomplete edition the && skips the later ones, as the answer is NotKnown by
        // then, even if an ordered flag was found.
        editionsWhole = editionsWhole && forEachChild(edition, [&](quint32 child, const QByteArray &body) {
                            if (child != editionFlagOrderedId)
                                return;
                            quint64 flag = 0;
                            // Most significant byte first: 01 00 gives 256, an empty body 0. The
                            // quint8 cast keeps bytes from 0x80 up from being sign-extended.
                            for (const char byte : body)
                                flag = (flag << 8) | quint8(byte);
                            ordered = ordered || flag != 0;
                        });
    });
    if (!whole || !editionsWhole)
        return Edition::NotKnown;
    return ordered ? Edition::Ordered : Edition::Plain;
}

} // namespace

Edition editionOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Edition::NotKnown;
    Element element;
    if (!readHeaderAt(file, 0, element) || element.id != ebmlId || element.unknownSize)
        return Edition::NotKnown;
    const qint64 segmentStart = element.dataStart + qint64(element.size);
    // The segment's size may be unknown, since only its start is used.
    if (!readHeaderAt(file, segmentStart, element) || element.id != segmentId)
        return Edition::NotKnown;
    qint64 at = element.dataStart;
    for (int count = 0; count < elementsBeforeChapters; ++count) {
        // An element of unknown size has no end from which to step on.
        if (!readHeaderAt(file, at, element) || element.id == clusterId || element.unknownSize)
            return Edition::NotKnown;
        if (element.id == chaptersId) {
            // The size is checked before the read, which bounds the memory taken.
            if (element.size > quint64(largestChapters) || !file.seek(element.dataStart))
                return Edition::NotKnown;
            const QByteArray chapters = file.read(qint64(element.size));
            if (chapters.size() != qint64(element.size))
                return Edition::NotKnown;
            return readChapters(chapters);
        }
        at = element.dataStart + qint64(element.size);
    }
    return Edition::NotKnown;
}

} // namespace MatroskaChapters
