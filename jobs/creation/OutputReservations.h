#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// The final names of queued jobs, held on disk from the moment they are
// chosen: an empty file made with an exclusive create stands at each name
// until the job writes its result there. A second chooser (another job, or
// another Vidrax started at the same moment on an input of the same name)
// sees the name taken and takes the next free one, as it does for a file
// that was there before. What a job never wrote goes again when the job ends,
// is removed, or the program ends, so nothing empty is left behind.
namespace OutputReservations {

// Reserves path, or else the first of its "_new" names that is free: not on
// disk (not even as a link) and not in taken (clean absolute paths). The
// reservation belongs to the job whose final output is job; an empty job
// means the name reserved is that output itself. A relative name, or one
// whose folder takes no file, is returned as it is, unreserved: the job's own
// checks report that folder.
QString reserve(const QString &path, const QString &job = QString(), const QSet<QString> &taken = {});

// Lists the names held in file as well (in the settings folder), so a run
// that ended without freeing them (killed) leaves a record: the names an
// earlier run listed there that are still held by an empty file, just as it
// left it, are held by this run from now on, for the jobs of the restored
// queue, and go like any other at its end.
void keepListIn(const QString &file);

// Whether the file at path is still the empty file a reservation made.
bool isPlaceholder(const QString &path);
// The same, for a reservation that belongs to one of the jobs (their final
// outputs): a name held for another job is never this one's.
bool isPlaceholderOf(const QString &path, const QStringList &jobs);

// The name of a job kept in the queue, held again when the job comes back
// (restored, started again): true when the empty file now holds it, or
// already did. A name something else stands at is left as it is.
bool holdAgain(const QString &path, const QString &job = QString());

// The user chose, as the job was queued, to have the file at path written
// over: the job's steps may write over it in this run. A stored record never
// says so.
void allowWritingOver(const QString &path);
bool mayWriteOver(const QString &path);

// Ends the reservation of path: the empty file goes when nothing was written
// into it, a written file stays.
void release(const QString &path);
// The same for every reservation of the job whose final output is job.
void releaseJob(const QString &job);
// The same for every reservation (the program ends).
void releaseAll();
// Whether any reservation is held.
bool isEmpty();

} // namespace OutputReservations
