/*
 * Fits restored job records to the temporary path configured now. Records that name that path
 * itself get a new folder of their own, and records whose job folder lies under another root move
 * to a new one unless the job still owns files in the old. Both changes are made in a copy that
 * replaces the caller's records only when every rename succeeded; otherwise the new folder is
 * removed again. mayMoveFolders applies the same two path tests without creating anything.
 */
#include "jobs/queue/JobListFolders.h"

#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/ConsoleOutput.h"
#include "core/messaging/MessageText.h"
#include "core/messaging/Messaging.h"
#include "jobs/execution/ExpectedOutputs.h"
#include "jobs/execution/JobFolders.h"
#include "jobs/queue/JobListRestore.h"
#include "platform/FileIdentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <sys/stat.h>

// Returns true only when the records were changed. That takes at least one record naming the
// configured path itself and at least one that is neither finished nor crashed.
bool JobListFolders::moveIntoOwnFolder(QList<Job> &records)
{
    const QString configured = JobFolders::configuredTempPath();
    if (configured.isEmpty() || records.isEmpty())
        return false;
    const QString root = JobFiles::resolvedPath(configured);
    // A job's records name the same folder again and again: each is resolved
    // once (a restored queue asks this of every record).
    QHash<QString, bool> known;
    const auto inRoot = [&root, &known](const QString &path) {
        const auto seen = known.constFind(path);
        if (seen != known.cend())
            return seen.value();
        const bool in = namesTempPathItself(path, root);
        known.insert(path, in);
        return in;
    };
    bool named = false;
    bool toRun = false;
    for (const Job &record : qAsConst(records)) {
        named = named || inRoot(record.tempPath());
        toRun = toRun || (record.state() != FINISHED && record.state() != CRASHED);
    }
    // A job that ended stays as it ended; one whose folder is no other
    // job's folder is judged when it runs.
    if (!named || !toRun)
        return false;
    QString problem;
    const QString folder = JobFolders::makeJobFolder(configured, &problem);
    if (folder.isEmpty()) {
        sendMessage(LOG, MessageText(QStringLiteral("%1")).arg(problem));
        return false;
    }
    // What its steps write directly in the temporary path goes into the new
    // folder; what the analysis made for it there (it is only read) and its
    // final outputs keep their names.
    const QStringList outputs = splitExpectedOutputs(records.last().output());
    // Renames go into this copy while the loops read the untouched records, so a return halfway
    // leaves the caller's list as it was.
    QList<Job> moved = records;
    QStringList done;
    for (const Job &record : qAsConst(records)) {
        for (const QString &file : JobFiles::filesWrittenBy(record)) {
            // With /tmp as root, /tmp/a.tmp is moved, while /tmp/sub/b.tmp is not, since its
            // folder is not the root itself. A file that several steps write is renamed once.
            if (done.contains(file) || outputs.contains(file) || !inRoot(QFileInfo(file).absolutePath()))
                continue;
            const QString to = QDir(folder).filePath(QFileInfo(file).fileName());
            // The new name goes into every record, not only the writer's, because a later step may
            // read the file under the old one.
            for (Job &next : moved) {
                if (!JobFiles::renameInRecord(next, file, to)) {
                    // Only names have changed so far, so the new folder is still empty and rmdir
                    // can remove it.
                    QDir().rmdir(folder);
                    return false;
                }
            }
            done << file;
        }
    }
    // A failed job stays failed: it runs in that folder once the user resets
    // or starts it.
    const bool failed = JobListRestore::endedFailed(records);
    // Whether the job failed was settled from the original records, before makeWaiting touches any
    // state here. A record whose temporary path lies elsewhere keeps it.
    for (Job &record : moved) {
        if (inRoot(record.tempPath()))
            record.setTempPath(folder);
        if (!failed)
            JobListRestore::makeWaiting(record);
    }
    records = moved;
    const QString text = failed ? tr("Job %1 named %2 itself as its temporary folder; when it runs again, it runs in "
                                     "a folder of its own, %3.")
                                : tr("Job %1 named %2 itself as its temporary folder; it runs from its start in a "
                                     "folder of its own, %3.");
    sendMessage(LOG, MessageText(text).arg(Job::parentIdOf(records.first().id()), QDir::toNativeSeparators(configured),
                                           QDir::toNativeSeparators(folder)));
    return true;
}

// Handles each distinct earlier folder by itself: one may be kept or fail to move while another is
// replaced. The result is true as soon as one was replaced, and records then holds the new names.
bool JobListFolders::followTempPathChange(QList<Job> &records, const JobFileRecord &written)
{
    const QString configured = JobFolders::configuredTempPath();
    if (configured.isEmpty() || records.isEmpty())
        return false;
    // A failed job counts: it may be started again.
    bool toRun = false;
    for (const Job &record : qAsConst(records))
        toRun = toRun || !JobListRestore::endedWhole(record.state());
    if (!toRun)
        return false;
    const QString root = JobFiles::resolvedPath(configured);
    const QString parentId = Job::parentIdOf(records.first().id());
    bool changed = false;
    QStringList earlier;
    for (const Job &record : qAsConst(records)) {
        const QString folder = earlierJobFolder(record.tempPath(), root);
        if (!folder.isEmpty() && !earlier.contains(folder))
            earlier << folder;
    }
    for (const QString &folder : qAsConst(earlier)) {
        const QString resolved = JobFiles::resolvedPath(folder);
        bool holdsOwn = false;
        // An entry counts only if it lies in the folder and written still owns it; a single such
        // entry keeps the job where it is, since renaming in the records moves no file on disk.
        for (const JobFileRecord::Entry &entry : written.entries())
            holdsOwn = holdsOwn || (JobFiles::isBelowOrEqual(entry.path, resolved, false) && written.owns(entry.path));
        if (holdsOwn) {
            JobFolders::keepEarlierJobFolder(folder);
            sendMessage(LOG | CONSOLE,
                        MessageText(tr("Job %1 keeps its temporary folder %2 until it ends; later jobs use the "
                                       "temporary folder set in Config, %3."))
                            .arg(parentId, QDir::toNativeSeparators(folder), QDir::toNativeSeparators(configured)));
            continue;
        }
        QString problem;
        const QString fresh = JobFolders::makeJobFolder(configured, &problem);
        if (fresh.isEmpty()) {
            sendMessage(LOG, MessageText(QStringLiteral("%1")).arg(problem));
            // The other folders are still tried; this one stays in the records as it was.
            continue;
        }
        // Nothing of the job's is in the old folder: every name in it moves.
        QList<Job> moved = records;
        // Once one rename fails this stays false and skips the remaining ones, and the copy is
        // dropped as a whole. The copy is taken anew for each folder, so it includes the moves
        // already made.
        bool carried = true;
        for (Job &record : moved) {
            carried = carried && JobFiles::renameInRecord(record, folder, fresh);
            // Compared in the cleaned form that earlierJobFolder returned, so a quoted path or one
            // with a trailing slash still matches.
            if (QDir::cleanPath(unquotePath(record.tempPath().trimmed())) == folder)
                record.setTempPath(fresh);
        }
        if (!carried) {
            QDir().rmdir(fresh);
            continue;
        }
        records = moved;
        changed = true;
        // The old folder goes when it is one as the program makes them: the
        // user's, open to nobody else.
        struct stat status;
        // lstat does not follow a symbolic link, so a link fails the directory test. The mask
        // wants no rights for group or others: 0700 passes, 0755 leaves 055 and the folder stays.
        if (::lstat(QFile::encodeName(folder).constData(), &status) == 0 && S_ISDIR(status.st_mode)
            && status.st_uid == Platform::currentUserId() && (status.st_mode & 077) == 0)
            JobFolders::removeJobFoldersIfEmpty({folder});
        sendMessage(LOG | CONSOLE, MessageText(tr("Job %1 runs in %2: the temporary folder set in Config changed "
                                                  "since it was queued."))
                                       .arg(parentId, QDir::toNativeSeparators(fresh)));
    }
    return changed;
}

// Expects root already resolved, as both sides are compared as plain strings. An empty or relative
// path never matches.
bool JobListFolders::namesTempPathItself(const QString &tempPath, const QString &root)
{
    const QString folder = unquotePath(tempPath.trimmed());
    return !folder.isEmpty() && QDir::isAbsolutePath(folder) && JobFiles::resolvedPath(folder) == root;
}

QString JobListFolders::earlierJobFolder(const QString &tempPath, const QString &root)
{
    // Cleaning drops a trailing slash, without which fileName would be empty and the name test
    // would fail.
    const QString folder = QDir::cleanPath(unquotePath(tempPath.trimmed()));
    // With /new as root and X a valid job folder name, /old/X/ gives /old/X, while /new/X gives an
    // empty string because its parent is already the configured path.
    if (!folder.isEmpty() && QDir::isAbsolutePath(folder) && JobFolders::isJobFolderName(QFileInfo(folder).fileName())
        && JobFiles::resolvedPath(QFileInfo(folder).path()) != root)
        return folder;
    return QString();
}

// False means neither of the two moving methods would change these records. True is only a
// possibility, as job states and owned files are not looked at here.
bool JobListFolders::mayMoveFolders(const QList<Job> &records, const QString &configured)
{
    if (configured.isEmpty())
        return false;
    const QString root = JobFiles::resolvedPath(configured);
    QSet<QString> seen;
    for (const Job &record : records) {
        // Steps of a job often share one temporary path, and each distinct path needs resolving
        // only once.
        if (seen.contains(record.tempPath()))
            continue;
        seen.insert(record.tempPath());
        if (namesTempPathItself(record.tempPath(), root) || !earlierJobFolder(record.tempPath(), root).isEmpty())
            return true;
    }
    return false;
}
