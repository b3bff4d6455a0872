#pragma once

// What one end of the program left in the folders of its home (its settings
// folder, its temporary and output folders), taken once so that the rows of
// a case can each start from that end without ending a program again: a
// start and an input's analysis cost the sanitized program more than a
// row's own run. Header-only.
#include "support/ProgramRun.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <sys/stat.h>

namespace SharedHome {

struct Left
{
    // Each file below the settings folder by its path there, with its
    // content and permissions.
    QMap<QString, QPair<QByteArray, QFileDevice::Permissions>> settings;
    // Each file below the temporary folder by its path there, with its
    // content, and the folders directly in it.
    QMap<QString, QByteArray> temp;
    QStringList tempFolders;
};

// Every file below folder by its path there, with its content and
// permissions.
inline QMap<QString, QPair<QByteArray, QFileDevice::Permissions>> filesBelow(const QString &folder)
{
    QMap<QString, QPair<QByteArray, QFileDevice::Permissions>> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        files.insert(QDir(folder).relativeFilePath(path),
                     qMakePair(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(), QFile::permissions(path)));
    }
    return files;
}

inline Left take(const QString &settings, const QString &temp)
{
    Left left;
    left.settings = filesBelow(settings);
    const auto files = filesBelow(temp);
    for (auto file = files.cbegin(); file != files.cend(); ++file)
        left.temp.insert(file.key(), file.value().first);
    left.tempFolders = QDir(temp).entryList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    return left;
}

// Removes the file or the folder with all it holds.
inline bool removeEntry(const QString &path)
{
    const QFileInfo entry(path);
    return entry.isDir() && !entry.isSymLink() ? QDir(path).removeRecursively() : QFile::remove(path);
}

// Puts the settings back as left holds them and empties the output folder;
// what the temporary folder did not hold goes, and its folders that are gone
// are made again as the program makes a job's (mode 0700). The files left in
// the temporary folder stay as they are (the files a job made are known by
// their identity, which a copy would not keep): a row that shares a home
// changes none of them. False, with *problem saying what, where the folders
// could not be put back so.
inline bool putBack(const Left &left, const QString &settings, const QString &out, const QString &temp,
                    QString *problem)
{
    const auto failed = [problem](const QString &what) {
        *problem = what;
        return false;
    };
    // The folders stay (a key names its settings folder); what the last
    // row's runs wrote into them goes.
    for (const QString &name : filesBelow(settings).keys()) {
        if (!QFile::remove(QDir(settings).filePath(name)))
            return failed(QStringLiteral("cannot remove %1").arg(name));
    }
    for (auto file = left.settings.cbegin(); file != left.settings.cend(); ++file) {
        const QString path = QDir(settings).filePath(file.key());
        if (!QDir().mkpath(QFileInfo(path).path()) || !ProgramRun::writeFile(path, file.value().first)
            || !QFile::setPermissions(path, file.value().second))
            return failed(QStringLiteral("cannot write %1").arg(path));
    }
    const QDir::Filters entries = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    for (const QString &name : QDir(out).entryList(entries)) {
        if (!removeEntry(QDir(out).filePath(name)))
            return failed(QStringLiteral("cannot remove %1").arg(name));
    }
    QDirIterator below(temp, entries, QDirIterator::Subdirectories);
    QStringList gone;
    while (below.hasNext()) {
        const QString path = below.next();
        const QString name = QDir(temp).relativeFilePath(path);
        const bool kept = QFileInfo(path).isDir() && !QFileInfo(path).isSymLink()
                              ? left.tempFolders.contains(name)
                                    || std::any_of(left.temp.keyBegin(), left.temp.keyEnd(),
                                                   [&name](const QString &file) { return file.startsWith(name + '/'); })
                              : left.temp.contains(name);
        if (!kept)
            gone << name;
    }
    for (const QString &name : gone) {
        if (QFileInfo::exists(QDir(temp).filePath(name)) && !removeEntry(QDir(temp).filePath(name)))
            return failed(QStringLiteral("cannot remove %1").arg(name));
    }
    for (const QString &name : left.tempFolders) {
        const QString path = QDir(temp).filePath(name);
        if (!QFileInfo(path).isDir() && ::mkdir(QFile::encodeName(path).constData(), 0700) != 0)
            return failed(QStringLiteral("cannot make %1").arg(path));
    }
    const QStringList now = filesBelow(temp).keys();
    if (now != QStringList(left.temp.keys()))
        return failed(QStringLiteral("the temporary folder holds %1").arg(now.join(QLatin1Char(' '))));
    return true;
}

} // namespace SharedHome
