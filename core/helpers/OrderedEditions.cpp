/*
 * Keeps a process-wide map from cleaned path to the file identity taken when the path was marked
 * as ordered. A mutex guards every access, and a lookup succeeds only while the file at that path
 * still has the noted identity.
 */
#include "core/helpers/OrderedEditions.h"

#include "platform/FileIdentity.h"

#include <QDir>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace OrderedEditions {

namespace {

QMutex &mutex()
{
    static QMutex lock;
    return lock;
}

QHash<QString, Platform::FileIdentity> &known()
{
    static QHash<QString, Platform::FileIdentity> files;
    return files;
}

} // namespace

void setOrdered(const QString &path, bool ordered)
{
    if (path.isEmpty())
        return;
    // Both functions must clean the path alike, or a marked file would not be found.
    const QString key = QDir::cleanPath(path);
    const QMutexLocker locker(&mutex());
    if (ordered)
        known().insert(key, Platform::fileIdentity(key));
    else
        known().remove(key);
}

bool isOrdered(const QString &path)
{
    const QString key = QDir::cleanPath(path);
    const QMutexLocker locker(&mutex());
    const auto found = known().constFind(key);
    return found != known().cend() && found->sameFileAs(Platform::fileIdentity(key));
}

} // namespace OrderedEditions
