#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

// While a step writes the file name outside the job's temporary folder, it
// writes it under its own name in a working folder beside it; empty while
// there is none.
inline QString workingFileOf(const QString &name)
{
    const QFileInfo info(name);
    const QStringList folders =
        QDir(info.path()).entryList({QStringLiteral(".vidrax-work-*")}, QDir::Dirs | QDir::Hidden);
    return folders.size() == 1 ? QDir(info.path()).filePath(folders.first() + QLatin1Char('/') + info.fileName())
                               : QString();
}
