#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// The show stage of a job list's load: what the console says of the list
// as its jobs come in and once it is in. The jobs held for the user, and
// the restored ones that run again from their start, are said together at
// the end (each row says why its job waits): a few one by one, thousands (a
// list of another machine, a queue that ended while it ran) in one line.
class JobListShow
{
    // The console's words stay those of the queue.
    Q_DECLARE_TR_FUNCTIONS(JobManager)

public:
    JobListShow(const QString &path, bool restoring);

    // A job of the list is in the queue; where it waits for the user,
    // heldReason says why.
    void filed(const QString &parentId, const QString &heldReason);
    // A restored job runs again from its start: line says why (see
    // JobListRestore::Restored); interrupted, it was running when the
    // program ended; removedFiles of its went, and the files left (those
    // it names that nothing proves it wrote) stay.
    void runsAgain(const QString &line, bool interrupted, int removedFiles, const QStringList &left);
    // Files a restored job records as its own that nothing proves still
    // stand: the list's one line about them is due.
    void noteUnprovenThere() { m_unprovenThere = true; }
    int filedJobs() const { return m_filedJobs; }

    // The console's lines once the list is in: the held jobs, the files
    // that prove nothing (why: the reason; only once a run, unprovenSaid
    // tells and records it) and how many jobs came in. A list the user
    // loaded says its refusals (jobs left out) as an error; a restore's go
    // to the one who restored it.
    void sayEnd(const QStringList &refusals, const QString &whyUnproven, bool *unprovenSaid) const;
    // Whether the line about files that prove nothing is due (its reason
    // is worked out only then).
    bool saysUnproven(bool unprovenSaid) const { return m_restoring && m_unprovenThere && !unprovenSaid; }

private:
    QString m_path;
    bool m_restoring = false;
    bool m_unprovenThere = false;
    int m_filedJobs = 0;
    int m_heldJobs = 0;
    // Why the first few held jobs wait.
    QStringList m_heldReasons;
    // The restored jobs that run again, of each kind, and the first few
    // lines about them.
    struct RunAgain
    {
        int jobs = 0;
        int removedFiles = 0;
    };
    RunAgain m_interrupted;
    RunAgain m_stopped;
    QStringList m_runsAgainLines;
    // The files those jobs left, and the first few of them.
    int m_leftFiles = 0;
    QStringList m_firstLeft;
};
