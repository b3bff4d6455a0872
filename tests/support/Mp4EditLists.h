#pragma once
// Edit lists written into an mp4 that ffmpeg made, for inputs no Debian
// tool writes (a phone editor's trim of the middle). Header-only.
#include <QByteArray>
#include <QFile>
#include <QPair>
#include <QString>
#include <QVector>

#include <cmath>

namespace Mp4EditLists {

inline QByteArray bigEndian(quint64 value, int bytes)
{
    QByteArray out(bytes, '\0');
    for (int i = bytes - 1; i >= 0; --i, value >>= 8)
        out[i] = char(value & 0xff);
    return out;
}

inline quint64 readBigEndian(const QByteArray &data, int at, int bytes)
{
    quint64 value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | quint8(data.at(at + i));
    return value;
}

// The timescale of the first box of the type inside [from, to) (mvhd or,
// one level down in mdia, mdhd).
inline quint64 timescaleIn(const QByteArray &data, int from, int to, const QByteArray &type)
{
    const int at = data.indexOf(type, from);
    if (at < 0 || at >= to)
        return 0;
    const int version = quint8(data.at(at + 4));
    return readBigEndian(data, at + 8 + (version == 1 ? 16 : 8), 4);
}

// Gives every track of an mp4 written by ffmpeg (its moov box last, so
// nothing moves) an edit list of the stretches (start in seconds of its
// media, below 0 for an empty edit, and length), in place of the one it
// had. False when the file is not of that shape.
inline bool write(const QString &path, const QVector<QPair<double, double>> &stretches)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray data = file.readAll();
    int moov = -1;
    for (int at = 0; at + 8 <= data.size();) {
        const int size = int(readBigEndian(data, at, 4));
        if (size < 8)
            return false;
        if (data.mid(at + 4, 4) == "moov")
            moov = at;
        at += size;
    }
    if (moov < 0 || moov + int(readBigEndian(data, moov, 4)) != data.size())
        return false;
    QByteArray movie = data.mid(moov);
    const quint64 movieScale = timescaleIn(movie, 8, movie.size(), "mvhd");
    QByteArray rebuilt = movie.left(8);
    for (int at = 8; at + 8 <= movie.size();) {
        const int size = int(readBigEndian(movie, at, 4));
        if (size < 8 || at + size > movie.size())
            return false;
        QByteArray box = movie.mid(at, size);
        at += size;
        if (box.mid(4, 4) == "trak") {
            const quint64 mediaScale = timescaleIn(box, 8, box.size(), "mdhd");
            QByteArray inner;
            for (int in = 8; in + 8 <= box.size();) {
                const int innerSize = int(readBigEndian(box, in, 4));
                if (innerSize < 8)
                    return false;
                const QByteArray part = box.mid(in, innerSize);
                in += innerSize;
                if (part.mid(4, 4) == "edts")
                    continue;
                inner += part;
                if (part.mid(4, 4) != "tkhd")
                    continue;
                QByteArray list = bigEndian(0, 4) + bigEndian(quint64(stretches.size()), 4);
                for (const auto &stretch : stretches)
                    list += bigEndian(quint64(std::llround(stretch.second * double(movieScale))), 4)
                            + bigEndian(stretch.first < 0 ? 0xffffffffu
                                                          : quint64(std::llround(stretch.first * double(mediaScale))),
                                        4)
                            + bigEndian(0x10000, 4);
                const QByteArray elst = bigEndian(quint64(8 + list.size()), 4) + "elst" + list;
                inner += bigEndian(quint64(8 + elst.size()), 4) + "edts" + elst;
            }
            box = bigEndian(quint64(8 + inner.size()), 4) + "trak" + inner;
        }
        rebuilt += box;
    }
    rebuilt.replace(0, 4, bigEndian(quint64(rebuilt.size()), 4));
    data = data.left(moov) + rebuilt;
    return file.seek(0) && file.write(data) == data.size() && file.resize(data.size());
}

} // namespace Mp4EditLists
