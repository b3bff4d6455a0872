#pragma once

#include <QByteArray>
#include <QtGlobal>

class QFile;

// Matroska's element structure (EBML), as the readers of a file's header
// and tail read it.
namespace MatroskaElements {

// Element ids, with their length markers as the format writes them.
constexpr quint32 ebmlId = 0x1A45DFA3;
constexpr quint32 segmentId = 0x18538067;
constexpr quint32 clusterId = 0x1F43B675;
constexpr quint32 infoId = 0x1549A966;
constexpr quint32 tracksId = 0x1654AE6B;

struct Element
{
    quint32 id = 0;
    qint64 dataStart = 0; // file offset of its content
    quint64 size = 0;
    bool unknownSize = false;
};

// An EBML variable-length number at data[at]; its length (1..maxLength) or
// 0 when there is none. keepMarker keeps the length marker (element ids).
int readNumber(const QByteArray &data, qint64 at, int maxLength, bool keepMarker, quint64 &value, bool &allOnes);

// The element header at data[at] (offset the position of data in the file).
bool parseHeader(const QByteArray &data, qint64 at, qint64 offset, Element &element);

// The element header at the file's offset at.
bool readHeaderAt(QFile &file, qint64 at, Element &element);

// Each child element of data (an element's body), by its id and its own
// body; false where one is cut short or of unknown size.
template <typename Visit>
bool forEachChild(const QByteArray &data, Visit visit)
{
    qint64 at = 0;
    Element element;
    while (at < data.size()) {
        if (!parseHeader(data, at, 0, element) || element.unknownSize
            || element.size > quint64(data.size() - element.dataStart))
            return false;
        visit(element.id, data.mid(int(element.dataStart), int(element.size)));
        at = element.dataStart + qint64(element.size);
    }
    return true;
}

} // namespace MatroskaElements
