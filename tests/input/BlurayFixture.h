#pragma once

// A Blu-ray disc folder made at test time, and the report ffmpeg prints on one
// of its playlists through libbluray (the fake tool plays ffmpeg there: the
// playlists are ours, not a disc libbluray would open).

#include "input/InputTestFiles.h"
#include "support/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// A disc folder with the playlists 00001 and 00002, both playing the clip
// 00001, a real transport stream of more than 10 MiB. Returns the PLAYLIST
// folder, or empty text when the disc could not be made.
inline QString blurayDisc(QTemporaryDir &folder)
{
    const QString clip = TestMedia::makeClip(
        QStringLiteral("bluray-clip.m2ts"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc=size=320x240:rate=25:duration=2"), QStringLiteral("-f"), QStringLiteral("lavfi"),
         QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=2"), QStringLiteral("-c:v"),
         QStringLiteral("mpeg2video"), QStringLiteral("-b:v"), QStringLiteral("60M"), QStringLiteral("-minrate"),
         QStringLiteral("60M"), QStringLiteral("-maxrate"), QStringLiteral("60M"), QStringLiteral("-bufsize"),
         QStringLiteral("4M"), QStringLiteral("-c:a"), QStringLiteral("ac3"), QStringLiteral("-ac"), QStringLiteral("2"),
         QStringLiteral("-mpegts_m2ts_mode"), QStringLiteral("1")});
    if (clip.isEmpty())
        return QString();
    QDir disc(folder.path());
    disc.mkpath(QStringLiteral("BDMV/PLAYLIST"));
    disc.mkpath(QStringLiteral("BDMV/STREAM"));
    QFile::link(clip, disc.filePath(QStringLiteral("BDMV/STREAM/00001.m2ts")));
    for (const char *name : {"00001.mpls", "00002.mpls"}) {
        QFile playlist(disc.filePath(QStringLiteral("BDMV/PLAYLIST/") + QLatin1String(name)));
        if (!playlist.open(QIODevice::WriteOnly))
            return QString();
        playlist.write(mplsBytes({QStringLiteral("00001")}));
    }
    return disc.filePath(QStringLiteral("BDMV/PLAYLIST"));
}

// An ffmpeg report on one Blu-ray playlist, as libbluray lets ffmpeg print,
// in the fake tool's scenario form.
inline QString blurayReport(const QString &duration, int audioStreams)
{
    QString report = QStringLiteral("err Input #0, mpegts, from 'bluray:/disc':\n"
                                    "err   Duration: %1, start: 0.000000, bitrate: 30000 kb/s\n"
                                    "err   Stream #0:0[0x1011]: Video: mpeg2video (Main), yuv420p(tv, progressive), "
                                    "320x240 [SAR 1:1 DAR 4:3], 25 fps, 25 tbr, 90k tbn\n")
                         .arg(duration);
    for (int i = 0; i < audioStreams; ++i)
        report += QStringLiteral("err   Stream #0:%1[0x%2](eng): Audio: ac3, 48000 Hz, stereo, fltp, 192 kb/s\n")
                      .arg(i + 1)
                      .arg(0x1100 + i, 0, 16);
    return report + QStringLiteral("err At least one output file must be specified\nexit 1\n");
}

// The scenario of a disc whose playlist 1 runs an hour and playlist 2 the
// given time; every other ffmpeg call describes the two-second clip.
inline QString blurayScenario(const QString &secondPlaylistDuration)
{
    return QStringLiteral("[match -playlist 1 -i]\n") + blurayReport(QStringLiteral("01:00:00.00"), 1)
           + QStringLiteral("[match -playlist 2 -i]\n") + blurayReport(secondPlaylistDuration, 1)
           + QStringLiteral("[default]\n") + blurayReport(QStringLiteral("00:00:02.00"), 1);
}
