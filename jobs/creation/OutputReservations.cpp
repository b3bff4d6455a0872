#include "jobs/creation/OutputReservations.h"

#include "core/helpers/PathHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSet>

#include <sys/stat.h>

namespace OutputReservations {

namespace {

// The reservations of this run, name -> the job's final output.
struct Registry
{
    QMutex mutex;
    QHash<QString, QString> reservations;
    // Files the user chose to have written over.
    QSet<QString> writeOver;
};

Registry &registry()
{
    static Registry instance;
    return instance;
}

thread_local FoldersResolvedOnce *resolvedOnce = nullptr;

QString canonicalFolder(const QString &folder)
{
    if (!resolvedOnce)
        return QFileInfo(folder).canonicalFilePath();
    auto it = resolvedOnce->folders.constFind(folder);
    if (it == resolvedOnce->folders.cend())
        it = resolvedOnce->folders.insert(folder, QFileInfo(folder).canonicalFilePath());
    return *it;
}

// Clean and absolute, the folder's links resolved where it exists: a name
// reached through a linked folder is the same name.
QString key(const QString &path)
{
    const QFileInfo info(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    const QString folder = canonicalFolder(info.path());
    return folder.isEmpty() ? info.filePath() : QDir(folder).filePath(info.fileName());
}

// Anything at the name, a dangling link too: one look at the name itself (a
// restored queue asks this of every job's output).
bool onDisk(const QString &path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

// Holds name for job; false when something stands there or the name is
// another job's.
bool hold(const QString &name, const QString &job)
{
    Registry &state = registry();
    const QMutexLocker locker(&state.mutex);
    // Each key resolves its folder: once for each name (a restored queue
    // holds the names of all its jobs again).
    const QString held = key(name);
    const QString owner = job.isEmpty() || job == name ? held : key(job);
    const auto it = state.reservations.constFind(held);
    if (it != state.reservations.cend())
        return *it == owner;
    if (onDisk(name))
        return false;
    state.reservations.insert(held, owner);
    return true;
}

template<typename Chosen>
void releaseWhere(Chosen chosen)
{
    Registry &state = registry();
    const QMutexLocker locker(&state.mutex);
    for (auto it = state.reservations.begin(); it != state.reservations.end();) {
        if (chosen(it.key(), it.value()))
            it = state.reservations.erase(it);
        else
            ++it;
    }
}

} // namespace

FoldersResolvedOnce::FoldersResolvedOnce()
    : m_outer(resolvedOnce)
{
    resolvedOnce = this;
}

FoldersResolvedOnce::~FoldersResolvedOnce()
{
    resolvedOnce = m_outer;
}

QString reserve(const QString &path, const QString &job, const QSet<QString> &taken)
{
    // A name no file can take is the job's checks' to report.
    if (path.isEmpty() || QDir::isRelativePath(path) || !QFileInfo(QFileInfo(path).absolutePath()).isDir())
        return path;
    // A name only grows, so the file system's limit on a name ends the
    // search long before this bound does.
    QString name = path;
    for (int round = 0; round < 1000; ++round, name = withNewBeforeExtension(name)) {
        if (taken.contains(key(name)))
            continue;
        Registry &state = registry();
        {
            const QMutexLocker locker(&state.mutex);
            if (state.reservations.contains(key(name)))
                continue;
        }
        if (hold(name, job))
            return name;
    }
    return path;
}

void removeFilesListedIn(const QString &file)
{
    QFile list(file);
    if (file.isEmpty() || !list.open(QIODevice::ReadOnly))
        return;
    // Only a name still held by the empty regular file the earlier run made
    // goes; the list itself is never trusted further.
    for (const QJsonValue &value : QJsonDocument::fromJson(list.readAll()).array()) {
        const QJsonObject entry = value.toObject();
        const QString path = entry.value(QStringLiteral("path")).toString();
        const qint64 made = qint64(entry.value(QStringLiteral("made")).toDouble());
        const QFileInfo info(path);
        if (!path.isEmpty() && QDir::isAbsolutePath(path) && path == QDir::cleanPath(path) && info.isFile()
            && !info.isSymLink()
            && info.size() == 0 && info.lastModified().toMSecsSinceEpoch() == made)
            QFile::remove(path);
    }
    list.close();
    QFile::remove(file);
}

bool holdAgain(const QString &path, const QString &job)
{
    if (path.isEmpty() || QDir::isRelativePath(path))
        return false;
    return hold(path, job);
}

bool isReservedFor(const QString &path, const QStringList &jobs)
{
    if (path.isEmpty() || QDir::isRelativePath(path))
        return false;
    Registry &state = registry();
    const QMutexLocker locker(&state.mutex);
    const auto it = state.reservations.constFind(key(path));
    if (it == state.reservations.cend())
        return false;
    for (const QString &job : jobs) {
        if (!job.isEmpty() && key(job) == *it)
            return true;
    }
    return false;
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
    releaseWhere([&released](const QString &name, const QString &) { return name == released; });
}

void releaseJob(const QString &job)
{
    if (job.isEmpty())
        return;
    const QString owner = key(job);
    releaseWhere([&owner](const QString &, const QString &holder) { return holder == owner; });
}

void releaseAll()
{
    releaseWhere([](const QString &, const QString &) { return true; });
}

bool isEmpty()
{
    Registry &state = registry();
    const QMutexLocker locker(&state.mutex);
    return state.reservations.isEmpty();
}

} // namespace OutputReservations
