#pragma once

#include "jobs/execution/JobFileRecord.h"
#include "jobs/execution/JobRecord.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

// The place-folders stage of a job list's load: where a loaded job's
// working folders are, against the temporary path set in Config now. It
// asks nothing of the queue: what the job's record of its files proves is
// handed in.
class JobListFolders
{
    // The console's words stay those of the queue.
    Q_DECLARE_TR_FUNCTIONS(JobManager)

public:
    // A record's temporary folder as moveIntoOwnFolder and
    // followTempPathChange judge it, against the temporary path set in
    // Config (resolved: root): that path itself, or a folder the program
    // made beneath another (empty where it is none); and whether a job's
    // records have either.
    static bool namesTempPathItself(const QString &tempPath, const QString &root);
    static QString earlierJobFolder(const QString &tempPath, const QString &root);
    static bool mayMoveFolders(const QList<Job> &records, const QString &configured);
    // A job whose records name the temporary path set in Config itself as
    // its temporary folder (as an earlier release queued every job) gets a
    // folder of its own beneath it, the files its steps write there named in
    // that folder, and runs from its start. True when the job was one.
    static bool moveIntoOwnFolder(QList<Job> &records);
    // A job still to run whose folder the program made beneath a temporary
    // path set in Config before: it keeps that folder until it ends where
    // its sealed record (written, as the queue keeps it) shows files of its
    // own there, and otherwise gets a folder beneath the path set now, its
    // records naming that one (the empty old folder goes). True when its
    // records changed.
    static bool followTempPathChange(QList<Job> &records, const JobFileRecord &written);
};
