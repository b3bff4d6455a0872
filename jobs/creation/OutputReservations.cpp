#include "jobs/creation/OutputReservations.h"

#include "core/helpers/PathHelpers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSaveFile>
#include <QSet>

namespace OutputReservations {

namespace {

struct Reservation
{
    QString job;
    // The empty file's modification time, in milliseconds since the epoch.
    qint64 made = 0;
};

bool untouched(const QString &path, const Reservation &reservation)
{
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink() && info.size() == 0
           && info.lastModified().toMSecsSinceEpoch() == reservation.made;
}

// The reservations of this run. Whatever is still empty when the program
// ends goes with it (releaseAll, the program's last step however it ends,
// also where it leaves without taking itself apart): a job that never ran
// leaves no file behind.
struct Registry
{
    QMutex mutex;
    QHash<QString, Reservation> reservations;
    // Where the names held are listed as well; empty: nowhere.
    QString listFile;
    // Files the user chose to have written over.
    QSet<QString> writeOver;

    // Called with the mutex held, after every change.
    void writeList() const
    {
        if (listFile.isEmpty())
            return;
        if (reservations.isEmpty()) {
            QFile::remove(listFile);
            return;
        }
        QJsonArray entries;
        for (auto it = reservations.cbegin(); it != reservations.cend(); ++it) {
            entries.append(QJsonObject{{QStringLiteral("path"), it.key()},
                                       {QStringLiteral("job"), it.value().job},
                                       {QStringLiteral("made"), double(it.value().made)}});
        }
        QSaveFile file(listFile);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(QJsonDocument(entries).toJson(QJsonDocument::Compact));
            file.commit();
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

// Makes the empty file at name and holds it for job; false when something
// stands there already.
bool hold(const QString &name, const QString &job)
{
    QFile file(name);
    // O_CREAT|O_EXCL: of two programs choosing this name at once, one gets
    // it; an existing file or link is never opened.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    file.close();
    Registry &state = registry();
    const QMutexLocker locker(&state.mutex);
    state.reservations.insert(key(name), Reservation{key(job.isEmpty() ? name : job),
                                                     QFileInfo(name).lastModified().toMSecsSinceEpoch()});
    state.writeList();
    return true;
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
    state.writeList();
}

} // namespace

QString reserve(const QString &path, const QString &job, const QSet<QString> &taken)
{
    if (path.isEmpty() || QDir::isRelativePath(path))
        return path;
    // A name only grows, so the file system's limit on a name ends the
    // search long before this bound does.
    QString name = path;
    for (int round = 0; round < 1000; ++round, name = withNewBeforeExtension(name)) {
        if (taken.contains(key(name)))
            continue;
        if (hold(name, job))
            return name;
        if (!onDisk(name))
            return name;
    }
    return path;
}

void keepListIn(const QString &file)
{
    Registry &state = registry();
    const QMutexLocker locker(&state.mutex);
    QFile list(file);
    if (list.open(QIODevice::ReadOnly)) {
        // Only a name still held by an empty regular file, as the earlier run
        // left it, is taken on; the list itself is never trusted further.
        for (const QJsonValue &value : QJsonDocument::fromJson(list.readAll()).array()) {
            const QJsonObject entry = value.toObject();
            const QString path = entry.value(QStringLiteral("path")).toString();
            const Reservation reservation{entry.value(QStringLiteral("job")).toString(),
                                          qint64(entry.value(QStringLiteral("made")).toDouble())};
            if (!path.isEmpty() && QDir::isAbsolutePath(path) && path == key(path)
                && !state.reservations.contains(path) && untouched(path, reservation))
                state.reservations.insert(path, reservation);
        }
    }
    state.listFile = file;
    state.writeList();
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

bool isPlaceholderOf(const QString &path, const QStringList &jobs)
{
    if (path.isEmpty())
        return false;
    Registry &state = registry();
    const QMutexLocker locker(&state.mutex);
    const auto it = state.reservations.constFind(key(path));
    if (it == state.reservations.cend() || !untouched(it.key(), it.value()))
        return false;
    const QString holder = QFileInfo(it.value().job).canonicalFilePath();
    for (const QString &job : jobs) {
        if (!job.isEmpty()
            && (key(job) == it.value().job || (!holder.isEmpty() && QFileInfo(job).canonicalFilePath() == holder)))
            return true;
    }
    return false;
}

bool holdAgain(const QString &path, const QString &job)
{
    if (path.isEmpty() || QDir::isRelativePath(path))
        return false;
    return isPlaceholder(path) || hold(path, job);
}

void allowWritingOver(const QString &path)
{
    if (path.isEmpty() || QDir::isRelativePath(path))
        return;
    Registry &state = registry();
    const QMutexLocker locker(&state.mutex);
    state.writeOver.insert(key(path));
}

bool mayWriteOver(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || info.isSymLink())
        return false;
    Registry &state = registry();
    const QMutexLocker locker(&state.mutex);
    return state.writeOver.contains(key(path));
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
