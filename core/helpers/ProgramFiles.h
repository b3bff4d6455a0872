#pragma once

#include <QString>

// Files this run of the program wrote outside a job, such as the subtitles it
// extracts while analysing an input. A job may clean such a file up like one
// of its own; a file is known by its path, size and modification time, so a
// file replaced or changed since is no longer the program's.
namespace ProgramFiles {

// Notes the file as it is now; a file that does not exist is not noted.
void add(const QString &path);
// True while the file is still as the program wrote it.
bool contains(const QString &path);
void remove(const QString &path);

// A queued job that will use the file: one claim per job, so the file stays
// until the last of them is done with it.
void claim(const QString &path);
// One claiming job is done with the file; true when no other job still
// claims it.
bool release(const QString &path);

} // namespace ProgramFiles
