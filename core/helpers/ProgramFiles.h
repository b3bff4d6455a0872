#pragma once

#include "platform/FileIdentity.h"

#include <QString>

// Files this run of the program wrote outside a job, such as the subtitles it
// extracts while analysing an input. A job may clean such a file up like one
// of its own; a file is known by its identity (device, inode, birth, size and
// modification time), so a file replaced or changed since is no longer the
// program's. A job made from the file claims it in its own record of files
// as the program saw it made (identity), so that a later run can prove it.
namespace ProgramFiles {

// Notes the file as it is now; a file that does not exist is not noted.
void add(const QString &path);
// True while the file is still as the program wrote it.
bool contains(const QString &path);
// The file as the program noted it; exists is false when it noted none.
Platform::FileIdentity identity(const QString &path);
void remove(const QString &path);

// A queued job that will use the file: one claim per job, so the file stays
// until the last of them is done with it.
void claim(const QString &path);

// A file as it was looked at, on any thread, to be claimed later.
struct Seen
{
    QString key;
    Platform::FileIdentity identity;
};
Seen look(const QString &path);
// As "noted unless still as noted (add), then claimed", with the file as it
// was looked at: a restored queue claims thousands of files, looked at on
// the threads that check its jobs.
void claimAsSeen(const Seen &file);
// One claiming job is done with the file; true when no other job still
// claims it.
bool release(const QString &path);
// True while a queued job claims the file.
bool isClaimed(const QString &path);

// The tool call (a job's command text) that wrote the file from a stream of
// the input. The clean-up of the job that muxed the file deletes it, while
// the input's subtitle queue still names it: the next job of that input runs
// this call first and so has the file again. An empty call forgets it.
void setRemakeCall(const QString &path, const QString &call);
// The call that makes the file again, while nothing (not even a link) is at
// its path; empty when something is there or the program never made it.
QString remakeCall(const QString &path);
// True when a call that makes the file again is known, whether or not the
// file is there now.
bool canRemake(const QString &path);
// The call that wrote the file, while it is still as the program wrote it;
// empty otherwise.
QString madeBy(const QString &path);

} // namespace ProgramFiles
