#pragma once

// A DVD-Video folder made at test time: the VOBs come from the real ffmpeg
// ("-target pal-dvd", cached like the other test clips), dvdauthor builds the
// disc in a private folder whose name holds a blank, quotes and "$(x)".
//
//   title 1, title set 01: 4 s, two AC-3 stereo streams ("en" aid 128, "de"
//                          aid 129), chapters at 0 s and about 2 s
//   title 2, title set 02: 3 s, one AC-3 mono stream, one chapter
//
// The two lengths in seconds may be given instead of 4 and 3.

#include "input/DvdAuthoring.h"
#include "support/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class DvdFixture
{
public:
    explicit DvdFixture(int firstSeconds = 4, int secondSeconds = 3)
    {
        if (!m_root.isValid()) {
            m_error = QStringLiteral("no temporary folder");
            return;
        }
        const QString first = TestMedia::makeClip(
            QStringLiteral("dvd-title1.mpg"),
            {"-f", "lavfi", "-i", QStringLiteral("testsrc2=size=720x576:rate=25:duration=%1").arg(firstSeconds),
             "-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(firstSeconds),
             "-f", "lavfi", "-i", QStringLiteral("sine=frequency=660:sample_rate=48000:duration=%1").arg(firstSeconds),
             "-map", "0:v", "-map", "1:a", "-map", "2:a", "-target", "pal-dvd", "-aspect", "4:3", "-ac", "2"});
        const QString second = TestMedia::makeClip(
            QStringLiteral("dvd-title2.mpg"),
            {"-f", "lavfi", "-i", QStringLiteral("testsrc2=size=720x576:rate=25:duration=%1").arg(secondSeconds),
             "-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(secondSeconds),
             "-target", "pal-dvd", "-aspect", "4:3", "-ac", "1"});
        const QString disc = m_root.filePath(QStringLiteral("My \"DVD\" $(x)"));
        m_error = authorPalDvd(disc, {{first, QStringLiteral("0,2"), QStringLiteral("ac3+en,ac3+de")},
                                      {second, QStringLiteral("0")}});
        if (m_error.isEmpty())
            m_videoTs = QDir(disc).filePath(QStringLiteral("VIDEO_TS"));
    }

    bool isValid() const { return m_error.isEmpty(); }
    QString errorString() const { return m_error; }
    // The folder that holds VIDEO_TS.IFO and the title sets.
    QString videoTs() const { return m_videoTs; }

private:
    QTemporaryDir m_root;
    QString m_videoTs;
    QString m_error;
};

// A file where a tool is expected that cannot be started (no execute bit).
inline bool writeNotExecutable(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("not a program") > 0 && file.flush()
           && file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

#define VERIFY_DVD_FIXTURE(fixture) QVERIFY2((fixture).isValid(), qPrintable((fixture).errorString()))
