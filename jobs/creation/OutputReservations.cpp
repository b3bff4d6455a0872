#include "jobs/creation/OutputReservations.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

namespace OutputReservations {

namespace {

struct Reservation
{
    QString job;
    QDateTime made;
};

bool untouched(const QString &path, const Reservation &reservation)
{
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink() && info.size() == 0 && info.lastModified() == reservation.made;
}

// The reservations of this run. Whatever is still empty when the program
// ends goes with it: a job that never ran leaves no file behind.
struct Registry
{
    QMutex mutex;
    QHash<QString, Reservation> reservations;

    ~Registry()
    {
        for (auto it = reservations.cbegin(); it != reservations.cend(); ++it) {
            if (untouched(it.key(), it.value()))
                QFile::remove(it.key());
        }
    }
};

Registry &registry()
{
    static Registry instance;
    return instance;
}

QString key(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool onDisk(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Removes the empty file of each reservation chosen, and forgets them.
template<typename Chosen>
void releaseWhere(Chosen chosen)
{
    Registry &state = registry();
    const QMutexLocker locker(&state.mutex);
    for (auto it = state.reservations.begin(); it != state.reservations.end();) {
        if (!chosen(it.key(), it.value())) {
            ++it;
            continue;
        }
        if (untouched(it.key(), it.value()))
            QFile::remove(it.key());
        it = state.reservations.erase(it);
    }
}

} // namespace

QString withNewMark(const QString &path)
{
    QString name = path;
    const int slash = name.lastIndexOf(QLatin1Char('/'));
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > slash + 1)
        name.insert(dot, QLatin1String("_new"));
    else
        name += QLatin1String("_new");
    return name;
}

QString reserve(const QString &path, const QString &job, const QSet<QString> &taken)
{
    if (path.isEmpty() || QDir::isRelativePath(path))
        return path;
    // A name only grows, so the file system's limit on a name ends the
    // search long before this bound does.
    QString name = path;
    for (int round = 0; round < 1000; ++round, name = withNewMark(name)) {
        if (taken.contains(key(name)))
            continue;
        QFile file(name);
        // O_CREAT|O_EXCL: of two programs choosing this name at once, one
        // gets it; an existing file or link is never opened.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            file.close();
            Registry &state = registry();
            const QMutexLocker locker(&state.mutex);
            state.reservations.insert(key(name),
                                      Reservation{key(job.isEmpty() ? name : job), QFileInfo(name).lastModified()});
            return name;
        }
        if (!onDisk(name))
            return name;
    }
    return path;
}

bool isPlaceholder(const QString &path)
{
    if (path.isEmpty())
        return false;
    Registry &state = registry();
    const QMutexLocker locker(&state.mutex);
    const auto it = state.reservations.constFind(key(path));
    return it != state.reservations.cend() && untouched(it.key(), it.value());
}

void release(const QString &path)
{
    if (path.isEmpty())
        return;
    const QString released = key(path);
    releaseWhere([&released](const QString &name, const Reservation &) { return name == released; });
}

void releaseJob(const QString &job)
{
    if (job.isEmpty())
        return;
    const QString owner = key(job);
    releaseWhere([&owner](const QString &, const Reservation &reservation) { return reservation.job == owner; });
}

void releaseAll()
{
    releaseWhere([](const QString &, const Reservation &) { return true; });
}

bool isEmpty()
{
    Registry &state = registry();
    const QMutexLocker locker(&state.mutex);
    return state.reservations.isEmpty();
}

} // namespace OutputReservations
