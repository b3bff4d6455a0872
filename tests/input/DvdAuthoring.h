#pragma once

// Builds a DVD-Video folder with the real dvdauthor, one title set per title:
//
//   QString error = authorPalDvd(disc, {{firstVob, "0,10", "ac3+en,ac3+de"}, {secondVob, "0"}});
//
// The VOBs must be DVD-compliant MPEG program streams (ffmpeg "-target
// pal-dvd"); beside each come dvdauthor's chapter list for it and, if given,
// its audio stream list ("-a"). The disc's VIDEO_TS folder is
// QDir(disc).filePath("VIDEO_TS"). Returns an empty text on success, else
// what went wrong.

#include <QList>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

struct DvdTitleVob
{
    QString vob;
    QString chapters;
    QString audio = QString();
};

inline QString authorPalDvd(const QString &disc, const QList<DvdTitleVob> &titles)
{
    const QString dvdauthor = QStandardPaths::findExecutable(QStringLiteral("dvdauthor"));
    if (dvdauthor.isEmpty())
        return QStringLiteral("dvdauthor is not installed");
    QList<QStringList> steps;
    for (const auto &title : titles) {
        if (title.vob.isEmpty())
            return QStringLiteral("ffmpeg could not make the VOBs");
        QStringList arguments{QStringLiteral("-o"), disc, QStringLiteral("-t")};
        if (!title.audio.isEmpty())
            arguments << QStringLiteral("-a") << title.audio;
        steps << (arguments << QStringLiteral("-c") << title.chapters << title.vob);
    }
    steps << QStringList{QStringLiteral("-o"), disc, QStringLiteral("-T")};
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VIDEO_FORMAT"), QStringLiteral("PAL"));
    for (const QStringList &arguments : qAsConst(steps)) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(dvdauthor, arguments);
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
            || process.exitCode() != 0)
            return QStringLiteral("dvdauthor failed: ") + QString::fromLocal8Bit(process.readAllStandardError());
    }
    return QString();
}
