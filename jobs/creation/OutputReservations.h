#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

// The final names of queued jobs, held by this program from the moment they
// are chosen: a second chooser (another job) sees the name taken and takes
// the next free one, as it does for a file that is there. Nothing stands on
// disk for a name: the output folder holds only finished results and what
// the job running now writes, under a name of its own that goes into place
// when its step ends. The names a job never wrote go with the job.
namespace OutputReservations {

// Reserves path, or else the first of its "_new" names that is free: not on
// disk (not even as a link), not held for another job and not in taken (clean
// absolute paths). The reservation belongs to the job whose final output is
// job; an empty job means the name reserved is that output itself. A
// relative name, or one whose folder is not there, is returned as it is,
// unreserved: the job's own checks report it.
QString reserve(const QString &path, const QString &job = QString(), const QSet<QString> &taken = {});

// Earlier versions held names with empty files and listed them in file (in
// the settings folder) for the next run: each listed file that is still the
// empty file as it was made goes, and so does the list.
void removeFilesListedIn(const QString &file);

// The name of a job kept in the queue, held again when the job comes back
// (restored, started again): true when it is held for that job now. A name
// something stands at, or that is held for another job, is left as it is.
bool holdAgain(const QString &path, const QString &job = QString());
// While one stands, each folder of the names held or asked about on its
// thread is resolved once: a restored queue holds the names of thousands of
// jobs again, in a few folders. Kept for a short piece of work (a load's
// step), in which no folder is made or linked anew.
class FoldersResolvedOnce
{
public:
    FoldersResolvedOnce();
    ~FoldersResolvedOnce();
    FoldersResolvedOnce(const FoldersResolvedOnce &) = delete;
    FoldersResolvedOnce &operator=(const FoldersResolvedOnce &) = delete;
    // Folder as named -> its canonical path (empty where it is not there).
    QHash<QString, QString> folders;

private:
    FoldersResolvedOnce *m_outer;
};
// Whether path is a name held for one of the jobs (their final outputs).
bool isReservedFor(const QString &path, const QStringList &jobs);

// The user chose, as the job was queued, to have the file at path written
// over: the job's steps may replace it in this run. A stored record never
// says so.
void allowWritingOver(const QString &path);
bool mayWriteOver(const QString &path);

// Ends the reservation of path.
void release(const QString &path);
// The same for every reservation of the job whose final output is job.
void releaseJob(const QString &job);
// The same for every reservation (the program ends).
void releaseAll();
// Whether any reservation is held.
bool isEmpty();

} // namespace OutputReservations
