#pragma once

// Small files the input tests write: a file in a test folder, the bytes
// of a Blu-ray playlist and a browser's recording.

#include "support/TestFiles.h"
#include "support/TestMedia.h"

#include <QByteArray>
#include <QDataStream>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>

// Writes a file into the folder; its path, or empty text when that failed.
inline QString writeFile(const QTemporaryDir &folder, const QString &name, const QByteArray &content)
{
    const QString path = folder.filePath(name);
    return writeFile(path, content) ? path : QString();
}

// A Blu-ray playlist file as discs carry it: header, application info, and a
// play list with one play item per clip.
inline QByteArray mplsBytes(const QStringList &clips)
{
    QByteArray playList;
    QDataStream items(&playList, QIODevice::WriteOnly);
    items << quint16(0) << quint16(clips.size()) << quint16(0);
    for (const QString &clip : clips) {
        QByteArray item = clip.toLatin1() + "M2TS";
        item += QByteArray(2, '\0');      // reserved, connection condition
        item += char(0);                  // reference STC id
        item += QByteArray::fromHex("0000ea60" "0bb80000"); // in time, out time
        item += QByteArray(12, '\0');    // user options, still mode, STN table
        items << quint16(item.size());
        items.writeRawData(item.constData(), item.size());
    }
    const QByteArray appInfo = QByteArray::fromHex("0000000e" "0001" "0000000000000000" "4000");
    QByteArray file = "MPLS0200";
    QDataStream header(&file, QIODevice::Append);
    const quint32 playListStart = 40 + quint32(appInfo.size());
    header << playListStart << quint32(playListStart + 4 + quint32(playList.size())) << quint32(0);
    file += QByteArray(20, '\0');
    file += appInfo;
    QDataStream tail(&file, QIODevice::Append);
    tail << quint32(playList.size());
    file += playList;
    tail << quint32(2) << quint16(0); // empty mark list
    return file;
}

// A browser's screen recording as MediaRecorder writes it: VP8 and Opus,
// written live (no length, no index), 8 s with a still stretch from 3 s to
// 5 s in which no picture comes, a key frame only at its start and a
// cluster a second.
inline QString liveRecording()
{
    return TestMedia::makeLiveClip(
        QStringLiteral("live-recording.webm"),
        QString::fromLatin1("-f lavfi -i testsrc2=size=96x54:rate=25:duration=8 -f lavfi "
                            "-i sine=frequency=1000:sample_rate=48000:duration=8 -vf select='lt(t,3)+gte(t,5)' "
                            "-fps_mode vfr -c:v libvpx -deadline realtime -g 250 -c:a libopus -cluster_time_limit 1000 "
                            "-f webm")
            .split(QLatin1Char(' ')));
}

// The one-packet reads of the file's start in the packets of a stream
// timing run that read the frame times of video stream 0 along: the
// packets of that stream where its byte position goes back.
inline QVector<int> markerReadsOf(const QJsonArray &packets)
{
    QVector<int> markers;
    double before = -1;
    for (int i = 0; i < packets.size(); ++i) {
        const QJsonObject packet = packets.at(i).toObject();
        if (packet.value(QStringLiteral("stream_index")).toInt() != 0)
            continue;
        const double position = packet.value(QStringLiteral("pos")).toString().toDouble();
        if (position < before)
            markers << i;
        before = position;
    }
    return markers;
}
