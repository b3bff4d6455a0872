/*
 * Decodes EBML element headers, from bytes in memory or straight from a file. parseHeader reads id
 * and size through readNumber and gives the content's position in the file, so that a caller can
 * step from one element to the next.
 */
#include "input/analysers/MatroskaElements.h"

#include <QFile>

namespace MatroskaElements {

int readNumber(const QByteArray &data, qint64 at, int maxLength, bool keepMarker, quint64 &value, bool &allOnes)
{
    if (at < 0 || at >= data.size())
        return 0;
    const auto first = quint8(data.at(int(at)));
    int length = 1;
    // The leading zero bits give the length: 0x40 0x02 with the marker dropped is two bytes of
    // value 2, while a first byte of 0 matches no length.
    while (length <= maxLength && !(first & (0x80 >> (length - 1))))
        ++length;
    if (length > maxLength || at + length > data.size())
        return 0;
    const quint8 marker = quint8(0x80 >> (length - 1));
    quint64 number = keepMarker ? first : quint8(first & ~marker);
    // EBML marks an unknown size by setting every value bit, as in a single 0xFF.
    allOnes = quint8(first & ~marker) == quint8(marker - 1);
    for (int i = 1; i < length; ++i) {
        const auto byte = quint8(data.at(int(at + i)));
        number = (number << 8) | byte;
        allOnes = allOnes && byte == 0xFF;
    }
    value = number;
    return length;
}

bool parseHeader(const QByteArray &data, qint64 at, qint64 offset, Element &element)
{
    quint64 id = 0;
    bool ignored = false;
    const int idLength = readNumber(data, at, 4, true, id, ignored);
    if (idLength == 0)
        return false;
    quint64 size = 0;
    bool unknown = false;
    const int sizeLength = readNumber(data, at + idLength, 8, false, size, unknown);
    if (sizeLength == 0)
        return false;
    element.id = quint32(id);
    element.dataStart = offset + at + idLength + sizeLength;
    element.size = size;
    element.unknownSize = unknown;
    return true;
}

bool readHeaderAt(QFile &file, qint64 at, Element &element)
{
    if (!file.seek(at))
        return false;
    // Twelve bytes hold the longest header, 4 of id and 8 of size; a shorter read near the file's
    // end will do for a shorter header.
    return parseHeader(file.read(12), 0, at, element);
}

} // namespace MatroskaElements
