#pragma once

#include <QString>
#include <QStringList>

// The folders the program makes for a job: its temporary folder, one of its
// own beneath the temporary path set in Config, and beside each of its
// outputs the working folder its tools write the output into before it is
// put in place. Each is made fresh (mode 0700, owned by the user), so it
// never holds a file of the user's.
namespace JobFolders {

// The temporary path set in Config (a relative one is taken from the
// program's folder); jobs get their folders beneath it.
void setConfiguredTempPath(const QString &path);
QString configuredTempPath();

// A new temporary folder for a job beneath base; empty with *problem when
// none can be made there.
QString makeJobFolder(const QString &base, QString *problem);

// Why folder can't be a job's temporary folder: it is none the program made
// for a job (named so, directly beneath the temporary path set in Config or
// kept from an earlier one, owned by the user and open to nobody else, no
// link), or no temporary path is set. Empty when it is one; one that is not
// there (any more) is made fresh, as the program makes them.
QString tempFolderRefusal(const QString &folder);
// A job's folder beneath a temporary path set in Config before, which the
// job's sealed record shows the program wrote in: the job keeps it until it
// ends.
void keepEarlierJobFolder(const QString &folder);

// Whether name (a file name) is that of a job's temporary folder.
bool isJobFolderName(const QString &name);
// Each folder goes that is a job's temporary folder and holds nothing any
// more (a job that keeps its intermediate files leaves them there).
void removeJobFoldersIfEmpty(const QStringList &folders);

// A new working folder in outputFolder, hidden, for outputs of a job on their
// way into place; empty with *problem when none can be made.
QString makeWorkingFolder(const QString &outputFolder, QString *problem);
// Whether name (a file name) is that of a working folder.
bool isWorkingFolderName(const QString &name);
// How many bytes longer an output's path is inside its working folder.
int workingFolderBytes();

} // namespace JobFolders
