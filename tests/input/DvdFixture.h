#pragma once

// A DVD-Video folder made at test time: the VOBs come from the real ffmpeg
// ("-target pal-dvd", cached like the other test clips), dvdauthor builds the
// disc in a private folder whose name holds a blank, quotes and "$(x)".
//
//   title 1, title set 01: 4 s, two AC-3 stereo streams ("en" aid 128, "de"
//                          aid 129), chapters at 0 s and about 2 s
//   title 2, title set 02: 3 s, one AC-3 mono stream, one chapter

#include "support/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

class DvdFixture
{
public:
    DvdFixture()
    {
        if (!m_root.isValid()) {
            m_error = QStringLiteral("no temporary folder");
            return;
        }
        const QString dvdauthor = QStandardPaths::findExecutable(QStringLiteral("dvdauthor"));
        if (dvdauthor.isEmpty()) {
            m_error = QStringLiteral("dvdauthor is not installed");
            return;
        }
        const QString first = TestMedia::makeClip(
            QStringLiteral("dvd-title1.mpg"),
            {"-f", "lavfi", "-i", "testsrc2=size=720x576:rate=25:duration=4", "-f", "lavfi", "-i",
             "sine=frequency=440:sample_rate=48000:duration=4", "-f", "lavfi", "-i",
             "sine=frequency=660:sample_rate=48000:duration=4", "-map", "0:v", "-map", "1:a", "-map", "2:a",
             "-target", "pal-dvd", "-aspect", "4:3", "-ac", "2"});
        const QString second = TestMedia::makeClip(
            QStringLiteral("dvd-title2.mpg"),
            {"-f", "lavfi", "-i", "testsrc2=size=720x576:rate=25:duration=3", "-f", "lavfi", "-i",
             "sine=frequency=440:sample_rate=48000:duration=3", "-target", "pal-dvd", "-aspect", "4:3", "-ac", "1"});
        if (first.isEmpty() || second.isEmpty()) {
            m_error = QStringLiteral("ffmpeg could not make the VOBs");
            return;
        }
        const QString disc = m_root.filePath(QStringLiteral("My \"DVD\" $(x)"));
        const QList<QStringList> steps{
            {"-o", disc, "-t", "-a", "ac3+en,ac3+de", "-c", "0,2", first},
            {"-o", disc, "-t", "-c", "0", second},
            {"-o", disc, "-T"},
        };
        for (const QStringList &arguments : steps) {
            QProcess process;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("VIDEO_FORMAT"), QStringLiteral("PAL"));
            process.setProcessEnvironment(environment);
            process.start(dvdauthor, arguments);
            if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
                || process.exitCode() != 0) {
                m_error = QStringLiteral("dvdauthor failed: ") + QString::fromLocal8Bit(process.readAllStandardError());
                return;
            }
        }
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
