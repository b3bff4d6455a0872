/*
 * Walks an mp4's box tree to find a track whose edit list plays its media in pieces. movieBox
 * steps over the top-level boxes on disk and reads the moov box alone into memory; from there
 * cutsTrack calls boxes for each level and child to pick a box by type. The boxes carry offsets
 * into that one buffer, so it has to stay alive and unchanged while they are in use. Anything
 * missing, damaged or unreadable counts as no cut.
 */
#include "input/analysers/Mp4EditList.h"

#include <QFile>
#include <QPair>
#include <QStringList>
#include <QVector>

#include <cmath>

namespace Mp4EditList {

namespace {

// A moov box beyond this is no header the program reads at opening.
constexpr qint64 largestHeader = 64 * 1024 * 1024;

// Big-endian, as mp4 stores its numbers: the bytes 00 00 01 00 give 256. The caller has to make
// sure that all the bytes lie inside data; eight of them fill the result exactly.
quint64 readNumber(const QByteArray &data, qint64 at, int bytes)
{
    quint64 value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | quint8(data.at(int(at + i)));
    return value;
}

// body and end count from the start of the whole buffer, not from the parent box, so both can go
// straight back into boxes with the same data to list the children.
struct Box
{
    QByteArray type;
    qint64 body = 0; // where its content starts
    qint64 end = 0;
};

// The boxes between from and to of data; stops at the first that does not
// fit.
QVector<Box> boxes(const QByteArray &data, qint64 from, qint64 to)
{
    QVector<Box> found;
    qint64 at = from;
    while (at + 8 <= to) {
        quint64 size = readNumber(data, at, 4);
        qint64 header = 8;
        // A size of 1 says that the real size follows the type as a 64-bit number, which makes the
        // header 16 bytes; 0 says that the box runs to the end of its range.
        if (size == 1) {
            if (at + 16 > to)
                break;
            size = readNumber(data, at + 8, 8);
            header = 16;
        } else if (size == 0) {
            size = quint64(to - at);
        }
        // A size below the header's would stall the loop or put body behind end. The comparison
        // stays unsigned, so a huge 64-bit size is refused before it could turn negative as
        // qint64.
        if (size < quint64(header) || size > quint64(to - at))
            break;
        found.append({data.mid(int(at + 4), 4), at + header, at + qint64(size)});
        at += qint64(size);
    }
    return found;
}

// The pointer leads into list, which must outlive it; the first box of the type wins.
const Box *child(const QVector<Box> &list, const char *type)
{
    for (const Box &box : list) {
        if (box.type == type)
            return &box;
    }
    return nullptr;
}

// The moov box of the file, read whole; empty when there is none to read.
QByteArray movieBox(QFile &file)
{
    qint64 at = 0;
    const qint64 size = file.size();
    while (at + 8 <= size) {
        if (!file.seek(at))
            return {};
        // Sixteen bytes cover the long header too; a last box of only 8 bytes gives a shorter
        // read, which still will do.
        const QByteArray head = file.read(16);
        if (head.size() < 8)
            return {};
        quint64 boxSize = readNumber(head, 0, 4);
        if (boxSize == 1 && head.size() == 16)
            boxSize = readNumber(head, 8, 8);
        else if (boxSize == 0)
            boxSize = quint64(size - at);
        if (boxSize < 8 || boxSize > quint64(size - at))
            return {};
        if (head.mid(4, 4) == "moov") {
            if (qint64(boxSize) > largestHeader || !file.seek(at))
                return {};
            return file.read(qint64(boxSize));
        }
        at += qint64(boxSize);
    }
    return {};
}

// The timescale of a mvhd or mdhd box.
quint64 timescale(const QByteArray &data, const Box *box)
{
    if (!box || box->body + 4 > box->end)
        return 0;
    const int version = quint8(data.at(int(box->body)));
    // After version and flags stand two times, 64-bit in version 1 and 32-bit before, so the
    // timescale lies 20 or 12 bytes into the body.
    const qint64 at = box->body + 4 + (version == 1 ? 16 : 8);
    return at + 4 <= box->end ? readNumber(data, at, 4) : 0;
}

} // namespace

bool cutsTrack(const QString &path, QString *detail, double *playedSeconds)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray movie = movieBox(file);
    if (movie.size() < 8)
        return false;
    const QVector<Box> inMovie = boxes(movie, 8, movie.size());
    const quint64 movieScale = timescale(movie, child(inMovie, "mvhd"));
    int track = 0;
    for (const Box &trak : inMovie) {
        if (trak.type != "trak")
            continue;
        // Counted before any check can skip the track, so the number in detail is its place among
        // all the tracks.
        ++track;
        const QVector<Box> inTrack = boxes(movie, trak.body, trak.end);
        const Box *edts = child(inTrack, "edts");
        const Box *mdia = child(inTrack, "mdia");
        if (!edts || !mdia)
            continue;
        const QVector<Box> inEdits = boxes(movie, edts->body, edts->end);
        const QVector<Box> inMedia = boxes(movie, mdia->body, mdia->end);
        const Box *elst = child(inEdits, "elst");
        const quint64 mediaScale = timescale(movie, child(inMedia, "mdhd"));
        // Both scales are divisors below.
        if (!elst || elst->body + 8 > elst->end || movieScale == 0 || mediaScale == 0)
            continue;
        const int version = quint8(movie.at(int(elst->body)));
        const quint64 entries = readNumber(movie, elst->body + 4, 4);
        const int width = version == 1 ? 8 : 4;
        const qint64 entrySize = 2 * width + 4;
        // Compared by division, so an absurd entry count can neither overflow nor lead the loop
        // past the box.
        if (entries > quint64((elst->end - elst->body - 8) / entrySize))
            continue;
        // Each stretch played: where it starts in the media and how long
        // it lasts, in seconds; an empty edit after a stretch is a pause.
        QVector<QPair<double, double>> played;
        bool paused = false;
        double total = 0;
        for (quint64 i = 0; i < entries; ++i) {
            const qint64 at = elst->body + 8 + qint64(i) * entrySize;
            // Lengths count in the movie's scale but start times in the track's own: 3000 at a
            // movie scale of 600 is 5 s, a start of 90000 at a media scale of 90000 is 1 s.
            const double length = double(readNumber(movie, at, width)) / double(movieScale);
            const quint64 rawTime = readNumber(movie, at + width, width);
            // In version 0 an empty edit's -1 reads as 4294967295; only the step through 32 bits
            // makes it negative again.
            const qint64 mediaTime = version == 1 ? qint64(rawTime) : qint64(qint32(quint32(rawTime)));
            total += length;
            if (mediaTime < 0) {
                paused = paused || !played.isEmpty();
                continue;
            }
            // With 0-5 s played, a start of 5.001 prolongs that stretch to the new length, while a
            // start of 8 opens a second one.
            const double start = double(mediaTime) / double(mediaScale);
            // A stretch that goes on where the one before ended is one.
            if (!played.isEmpty() && std::abs(played.last().first + played.last().second - start) < 0.002)
                played.last().second += length;
            else
                played.append({start, length});
        }
        if (played.size() < 2 && !paused)
            continue;
        // The total includes the empty edits: 5 s, a pause of 2 s and 3 s more make 10.
        if (playedSeconds)
            *playedSeconds = total;
        if (detail) {
            QStringList stretches;
            for (const auto &stretch : qAsConst(played))
                stretches << QStringLiteral("%1-%2 s")
                                 .arg(stretch.first, 0, 'f', 2)
                                 .arg(stretch.first + stretch.second, 0, 'f', 2);
            *detail = QStringLiteral("track %1 plays %2").arg(track).arg(stretches.join(QStringLiteral(", ")));
        }
        return true;
    }
    return false;
}

} // namespace Mp4EditList
