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
    int claims = 0;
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

void claim(const QString &path)
{
    const QMutexLocker locker(&mutex());
    const auto it = files().find(key(path));
    if (it != files().end())
        ++it->claims;
}

bool release(const QString &path)
{
    const QMutexLocker locker(&mutex());
    const auto it = files().find(key(path));
    if (it == files().end() || it->claims <= 1) {
        if (it != files().end())
            it->claims = 0;
        return true;
    }
    --it->claims;
    return false;
}

} // namespace ProgramFiles
