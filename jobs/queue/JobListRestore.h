#pragma once

#include "core/helpers/ProgramFiles.h"
#include "jobs/execution/JobFileRecord.h"
#include "jobs/execution/JobRecord.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

// The restore stage of a job list's load: what a job read from a list
// becomes, with its state, before the queue takes it in. It looks at the
// file system and the job's records alone, never at the queue, so that it
// runs on the packs' threads ahead of the job's taking in.
class JobListRestore
{
    // The console's and the rows' words stay those of the queue.
    Q_DECLARE_TR_FUNCTIONS(JobManager)

public:
    // What the checks of a restored job decided: its records as they go
    // into the queue, the record of its files the queue keeps (none when
    // empty), and the files it names that nothing proves are its own and
    // still stand.
    struct Restored
    {
        QList<Job> records;
        bool reset = false;
        JobFileRecord written;
        QString writtenText;
        QStringList unprovenThere;
        // Why it waits for the user (heldReason); empty where it doesn't.
        QString heldReason;
        // The files made for it to hold again (filesToClaim), as they were
        // looked at.
        QVector<ProgramFiles::Seen> claims;
        // The console's line on why it runs again from its start, said
        // with the list's end (JobListShow::runsAgain) as are the files of
        // unprovenThere, which it leaves; empty where it doesn't run again.
        // interrupted: it was running when the program ended.
        QString runsAgain;
        bool interrupted = false;
        // How many files of its went for that.
        int removedFiles = 0;
    };
    // A job of a restored list. The record of the job's files is taken as
    // far as the seals for the list it came from prove it (written, read
    // so; unproven: the files it names that they don't). A job that was
    // running when the program ended waits again and what it wrote goes; a
    // job stopped after steps whose files nothing proves is one as well: it
    // runs again from its start.
    static Restored restoredJob(QList<Job> records, JobFileRecord written, const QStringList &unproven,
                                bool readsRecorded);

    // Records as they come from a file: a running or stopped one runs again
    // from the start.
    static void prepareLoadedRecord(Job &record);
    // As a reset leaves a record: waiting, with nothing of an earlier run.
    static void makeWaiting(Job &record);
    static bool isRunningState(JobState state);
    static bool endedWhole(JobState state);
    // A job a failure ended: a step failed and none runs. Its steps after
    // the failed one wait only for the user's reset or start, also after a
    // restart.
    static bool endedFailed(const QList<Job> &records);
    // The muxing step that runs again with its plan to mend the result's
    // sync, every step before it finished: its index, -1 where the job
    // corrects none.
    static int correctedStep(const QList<Job> &records);
    // The texts a loaded job's records are kept as (the text read where
    // nothing of the record changed), made as prepareLoadedRecord leaves
    // the records; allUnchanged: all of them as read.
    static QVector<QByteArray> keptTextsOf(QList<Job> records, const QVector<QByteArray> &read, bool reset,
                                           bool *allUnchanged);
    // A job still to run holds the name of its final output again (an empty
    // file, made only where nothing stands).
    static void holdNameOf(const QList<Job> &records);

    // What a loaded job's record (of the job of records) says of its reads,
    // as far as its list (readsRecorded: one that records every job's)
    // proves it.
    static void settleReads(JobFileRecord &written, const QList<Job> &records, bool readsRecorded);
    // The files the job's steps read outside its folders.
    static QStringList readsOutsideFolders(const QList<Job> &records);
    // A job whose record can't prove what it reads outside its folders
    // waits for the user: why, naming those files (empty where it may run).
    static QString heldReason(const QList<Job> &records, const JobFileRecord &written);
    // The words a held job's row begins with, by which its release finds it.
    static QString heldWords();
    // Its waiting steps postponed, saying why in their row; true where a
    // step was held.
    static bool holdForTheUser(QList<Job> &records, const QString &reason);
    // A job of a list that a failure ended stays so: its failed step's row
    // and the console say it failed in an earlier run and that Reset runs it
    // again. True where its record changed.
    static bool noteEarlierFailure(QList<Job> &records);
    // An interrupted job that was muxing its result again to mend its sync
    // goes on with that (see there): false where it is no such job.
    static bool resumeCorrection(QList<Job> &records, JobFileRecord &written);

    // Removes what the record says the job's steps brought into being (and
    // may go), with the rules of the job side; gives the files removed.
    // alsoGo: finished files that go as well (the data files of a job that
    // is removed). written is left with what stays the job's: what the
    // program made for it.
    static QStringList removeOwnFiles(const QString &parentId, JobFileRecord &written, const QList<Job> &records,
                                      const QStringList &alsoGo);
    // The files made for a restored job that its record proves are the
    // program's again, held for it as when it was queued.
    static QStringList filesToClaim(const JobFileRecord &written);
    static void claimFilesMadeForJob(const QVector<ProgramFiles::Seen> &files);
};
