#include "core/helpers/ProgramFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

namespace ProgramFiles {

namespace {

struct Stamp
{
    qint64 size = -1;
    QDateTime modified;
};

QMutex &mutex()
{
    static QMutex instance;
    return instance;
}

QHash<QString, Stamp> &files()
{
    static QHash<QString, Stamp> instance;
    return instance;
}

QString key(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

void add(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || info.isSymLink())
        return;
    const QMutexLocker locker(&mutex());
    files().insert(key(path), Stamp{info.size(), info.lastModified()});
}

bool contains(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    const QMutexLocker locker(&mutex());
    const auto it = files().constFind(key(path));
    return it != files().cend() && info.isFile() && !info.isSymLink() && info.size() == it->size
           && info.lastModified() == it->modified;
}

void remove(const QString &path)
{
    const QMutexLocker locker(&mutex());
    files().remove(key(path));
}

} // namespace ProgramFiles
