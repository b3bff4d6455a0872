/*
 * Makes and checks the private folders jobs work in: a job folder beneath a base path and a hidden
 * working folder beneath an output folder, both through makeBeneath(). Their names, a fixed prefix
 * and six random characters, are how later calls recognise them. The temporary path and the
 * earlier folders kept besides it are shared state behind one mutex. tempFolderRefusal() reads
 * both, so they have to be set before a folder named by a record is checked.
 */
#include "jobs/execution/JobFolders.h"

#include "core/helpers/TextHelpers.h"
#include "platform/FileIdentity.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace JobFolders {

namespace {

const QString jobFolderPrefix = QStringLiteral("vidrax-job-");
const QString workingFolderPrefix = QStringLiteral(".vidrax-work-");

QString tr(const char *text)
{
    return QCoreApplication::translate("JobFolders", text);
}

struct Configured
{
    QMutex mutex;
    QString tempPath;
    QStringList earlierFolders;
};

Configured &configured()
{
    // Built on first use, which C++ guarantees happens once even when several threads arrive
    // together.
    static Configured instance;
    return instance;
}

// QTemporaryDir's six characters after the prefix.
bool isMadeName(const QString &name, const QString &prefix)
{
    static const QRegularExpression tail(QStringLiteral("^[A-Za-z0-9]{6}$"));
    return name.startsWith(prefix) && tail.match(name.mid(prefix.size())).hasMatch();
}

// Returns the new folder's path, or an empty string with the reason in problem, which must not be
// null and is left untouched on success.
QString makeBeneath(const QString &base, const QString &prefix, QString *problem)
{
    if (base.isEmpty() || QDir::isRelativePath(base)) {
        *problem = tr("%1 is no absolute folder").arg(QDir::toNativeSeparators(base));
        return QString();
    }
    if (!QDir().mkpath(base)) {
        *problem = tr("couldn't create %1").arg(QDir::toNativeSeparators(base));
        return QString();
    }
    // mkdtemp: a new name, mode 0700.
    QTemporaryDir folder(QDir(base).filePath(prefix + QStringLiteral("XXXXXX")));
    if (!folder.isValid()) {
        *problem = tr("couldn't create a folder in %1: %2").arg(QDir::toNativeSeparators(base), folder.errorString());
        return QString();
    }
    // Otherwise the destructor would delete the folder as this function returns.
    folder.setAutoRemove(false);
    return folder.path();
}

// Takes the mutex itself, as configuredTempPath() does, so a caller must not hold it: it isn't
// recursive.
bool isKeptEarlierFolder(const QString &path)
{
    Configured &state = configured();
    const QMutexLocker locker(&state.mutex);
    return state.earlierFolders.contains(path);
}

} // namespace

void setConfiguredTempPath(const QString &path)
{
    Configured &state = configured();
    const QMutexLocker locker(&state.mutex);
    // A blank path is stored as empty, meaning none is set; tempFolderRefusal() then refuses every
    // folder.
    state.tempPath = path.trimmed().isEmpty() ? QString() : QDir::cleanPath(relativeToAbsolutePath(path.trimmed()));
}

QString configuredTempPath()
{
    Configured &state = configured();
    const QMutexLocker locker(&state.mutex);
    return state.tempPath;
}

QString makeJobFolder(const QString &base, QString *problem)
{
    return makeBeneath(QDir::cleanPath(relativeToAbsolutePath(base.trimmed())), jobFolderPrefix, problem);
}

// An empty result means the folder may be used; otherwise it is the reason to show. A missing
// folder is created on the way, so this is more than a query.
QString tempFolderRefusal(const QString &folder)
{
    const QString path = QDir::cleanPath(folder);
    const QFileInfo info(path);
    const QString shown = QDir::toNativeSeparators(path);
    if (path.isEmpty() || QDir::isRelativePath(path))
        return tr("%1 is no absolute folder").arg(shown);
    if (!isMadeName(info.fileName(), jobFolderPrefix))
        return tr("%1 is no temporary folder Vidrax made for a job").arg(shown);
    const QString root = configuredTempPath();
    // Without a temporary path nothing says where a job's folder may lie.
    if (root.isEmpty())
        return tr("%1 can't be checked: no temporary folder is set in Config").arg(shown);
    // Links in the parent are resolved: with a root /tmp/a linked to /data/t, a folder in either
    // has the parent /data/t and matches the root's canonical path.
    const QString parent = QFileInfo(info.path()).canonicalFilePath();
    if (parent != QFileInfo(root).canonicalFilePath() && parent != root && !isKeptEarlierFolder(path))
        return tr("%1 does not lie in the temporary folder set in Config (%2)")
            .arg(shown, QDir::toNativeSeparators(root));
    // exists() follows links and is false for a dangling one, hence the second test.
    if (!info.exists() && !info.isSymLink()) {
        // Gone meanwhile (a temporary folder cleared at boot): made fresh.
        if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0)
            return tr("couldn't create %1").arg(shown);
        return QString();
    }
    if (info.isSymLink() || !info.isDir())
        return tr("%1 is no folder but a link or a file").arg(shown);
    struct stat status;
    // lstat looks at the name itself, not at what a link there leads to.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || status.st_uid != Platform::currentUserId())
        return tr("%1 is not this user's").arg(shown);
    // Any group or other bit refuses: 0750 leaves 050, 0700 leaves 0.
    if ((status.st_mode & 077) != 0)
        return tr("%1 is open to other users").arg(shown);
    return QString();
}

void keepEarlierJobFolder(const QString &folder)
{
    // As records name it and as the job's folders are resolved.
    const QStringList paths{QDir::cleanPath(folder), QFileInfo(folder).canonicalFilePath()};
    Configured &state = configured();
    const QMutexLocker locker(&state.mutex);
    for (const QString &path : paths) {
        // The canonical path is empty when the folder doesn't exist.
        if (!path.isEmpty() && !state.earlierFolders.contains(path))
            state.earlierFolders << path;
    }
}

bool isJobFolderName(const QString &name)
{
    return isMadeName(name, jobFolderPrefix);
}

void removeJobFoldersIfEmpty(const QStringList &folders)
{
    for (const QString &folder : folders) {
        const QFileInfo info(folder);
        // rmdir fails on a folder that still holds something, so its contents stay; that failure
        // is ignored.
        if (isJobFolderName(info.fileName()) && info.isDir() && !info.isSymLink())
            QDir().rmdir(folder);
    }
}

QString makeWorkingFolder(const QString &outputFolder, QString *problem)
{
    // A relative output folder isn't made absolute here, so makeBeneath() refuses it.
    return makeBeneath(QDir::cleanPath(outputFolder), workingFolderPrefix, problem);
}

bool isWorkingFolderName(const QString &name)
{
    return isMadeName(name, workingFolderPrefix);
}

int workingFolderBytes()
{
    // The prefix, six characters and a slash.
    return workingFolderPrefix.size() + 7;
}

} // namespace JobFolders
