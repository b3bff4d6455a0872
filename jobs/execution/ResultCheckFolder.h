#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// The folder the result check's ffmpeg writes the decoded streams into, in
// the temporary path. A check ends with its folder; a program killed while
// it decoded leaves it, and the next start removes it: only a folder proven
// the check's own, by its name, the note inside it of the process that made
// it (gone since), and nothing in it but what a check writes.
namespace ResultCheckFolder {

// A new folder, its note written; null (why in problem) where none could
// be made.
std::unique_ptr<QTemporaryDir> make(QString *problem);

// Whether a file of that name is one the check writes into its folder.
bool isDecodedName(const QString &name);

// Removes from base (the temporary path) what checks of ended processes
// left; the folders removed.
QStringList removeLeft(const QString &base);

} // namespace ResultCheckFolder
