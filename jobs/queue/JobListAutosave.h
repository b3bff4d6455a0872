#pragma once

#include "jobs/queue/JobListWriter.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class JobManager;
class QTimer;

// The queue the program keeps for itself ("autosavedJobs.xml" in the
// settings folder). It is restored at the start and written again as soon as
// the queue changes (jobs added, removed or reset, a sub-job starting), off
// the GUI thread and atomically, so that a crash loses no job; and once more,
// on this thread, when the program ends. An empty queue leaves no list.
//
// A list that can't be restored whole is never written over or removed: it
// is moved aside under a name that says it is damaged, and when even that
// fails it is left alone and nothing is written for the rest of the run.
class JobListAutosave : public QObject
{
    Q_OBJECT
public:
    JobListAutosave(JobManager *manager, const QString &path, QObject *parent = nullptr);
    ~JobListAutosave() override;

    QString path() const { return m_path; }
    // Loads the saved queue in steps; writes wait until it is in.
    void restore();
    // Writes soon, from a snapshot, off the GUI thread.
    void saveSoon();
    // Writes now, after the writes under way: the program ends. False when
    // nothing was written (see the messages).
    bool saveNow();
    // Never writes again: the settings folder is another process's.
    void disable();
    // Where a damaged list was moved; empty when none was.
    QString damagedCopy() const { return m_damagedCopy; }

    // The name a damaged list is moved to: beside it, with "damaged" and the
    // time in its name, never one that exists.
    static QString damagedName(const QString &path);

signals:
    // A write ended (written or not).
    void saved(bool ok);

private:
    void write();
    void restored(const QString &path);
    void damaged(const QString &path, const QStringList &refusals, int loadedJobs);
    bool mayWrite() const;

    QPointer<JobManager> m_manager;
    QString m_path;
    // The manager's: one order for every write of the queue.
    QPointer<JobListWriter> m_writer;
    QTimer *m_timer;
    QString m_damagedCopy;
    bool m_restoring = false;
    bool m_pending = false;
    bool m_blocked = false;
    bool m_disabled = false;
    // The manager's change number of each write under way, oldest first.
    QList<quint64> m_writeNumbers;
};
