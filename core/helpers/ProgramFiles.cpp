/*
 * Keeps two process-wide maps under one mutex, both keyed by the cleaned absolute path: notes of
 * files with their identity and a claim count, and the calls that can make a file again. A note
 * counts in contains() only while the file on disk still matches it. Users raise the count with
 * claim() or claimAsSeen() and lower it with release(), whose result tells whether a claim is
 * left.
 */
#include "core/helpers/ProgramFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

namespace ProgramFiles {

namespace {

struct Stamp
{
    Platform::FileIdentity identity;
    int claims = 0;
};

bool unchanged(const Platform::FileIdentity &now, const Platform::FileIdentity &noted)
{
    // The birth time is compared on top of sameFileAs, so a file created anew at the same path
    // does not pass for the noted one.
    return now.isRegularFile && !now.isLink && now.sameFileAs(noted) && now.bornNs == noted.bornNs;
}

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

// Kept apart from the notes: a note goes with its file, the way to make the
// file again stays.
QHash<QString, QString> &remakeCalls()
{
    static QHash<QString, QString> instance;
    return instance;
}

QString key(const QString &path)
{
    // Works on the text only and does not resolve links, so a link keeps a key of its own.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

void add(const QString &path)
{
    if (path.isEmpty())
        return;
    // The disk is read before the mutex is taken, so slow file access does not hold up other
    // threads.
    const Platform::FileIdentity identity = Platform::fileIdentity(key(path));
    if (!identity.isRegularFile || identity.isLink)
        return;
    const QMutexLocker locker(&mutex());
    // Noting a path again replaces its identity and sets its claims back to 0.
    files().insert(key(path), Stamp{identity, 0});
}

bool contains(const QString &path)
{
    if (path.isEmpty())
        return false;
    const Platform::FileIdentity now = Platform::fileIdentity(key(path));
    const QMutexLocker locker(&mutex());
    const auto it = files().constFind(key(path));
    return it != files().cend() && unchanged(now, it->identity);
}

Platform::FileIdentity identity(const QString &path)
{
    const QMutexLocker locker(&mutex());
    // A path without a note gives a default-constructed identity.
    return files().value(key(path)).identity;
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

// Takes the key and identity at this moment, so that claimAsSeen can later claim the file as it
// was then, without reading the disk again.
Seen look(const QString &path)
{
    if (path.isEmpty())
        return Seen();
    const QString name = key(path);
    return Seen{name, Platform::fileIdentity(name)};
}

void claimAsSeen(const Seen &file)
{
    if (file.key.isEmpty())
        return;
    const QMutexLocker locker(&mutex());
    auto it = files().find(file.key);
    const bool noted = it != files().end() && unchanged(file.identity, it->identity);
    // A matching note keeps its claims; a missing or outdated one is replaced and starts from 0
    // before the claim below is added.
    if (!noted && file.identity.isRegularFile && !file.identity.isLink)
        it = files().insert(file.key, Stamp{file.identity, 0});
    if (it != files().end())
        ++it->claims;
}

bool release(const QString &path)
{
    const QMutexLocker locker(&mutex());
    const auto it = files().find(key(path));
    // True means that no claim is left, which includes a path without a note. With two claims the
    // first call leaves 1 and gives false, the second leaves 0 and gives true.
    if (it == files().end() || it->claims <= 1) {
        if (it != files().end())
            it->claims = 0;
        return true;
    }
    --it->claims;
    return false;
}

bool isClaimed(const QString &path)
{
    const QMutexLocker locker(&mutex());
    const auto it = files().constFind(key(path));
    return it != files().cend() && it->claims > 0;
}

void setRemakeCall(const QString &path, const QString &call)
{
    if (path.isEmpty())
        return;
    const QMutexLocker locker(&mutex());
    if (call.isEmpty())
        remakeCalls().remove(key(path));
    else
        remakeCalls().insert(key(path), call);
}

QString remakeCall(const QString &path)
{
    if (path.isEmpty())
        return QString();
    const QFileInfo info(path);
    // Whatever is there now is used as it is; a dangling link would lead the
    // tool's writing elsewhere.
    if (info.exists() || info.isSymLink())
        return QString();
    const QMutexLocker locker(&mutex());
    return remakeCalls().value(key(path));
}

// Unlike remakeCall, this does not look at the disk, so it can be true while the file still
// exists.
bool canRemake(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QMutexLocker locker(&mutex());
    return !remakeCalls().value(key(path)).isEmpty();
}

QString madeBy(const QString &path)
{
    // contains() locks the mutex itself, and the mutex is not recursive, so this call has to come
    // before the lock below or the thread would block itself.
    if (!contains(path))
        return QString();
    const QMutexLocker locker(&mutex());
    return remakeCalls().value(key(path));
}

} // namespace ProgramFiles
