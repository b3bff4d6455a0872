#pragma once

#include "core/helpers/ProgramFiles.h"
#include "core/messaging/Messaging.h"
#include "jobs/execution/AnalysedInputs.h"
#include "jobs/execution/JobFileRecord.h"
#include "jobs/execution/JobRecord.h"
#include "jobs/queue/CarriedTexts.h"
#include "jobs/queue/JobListText.h"
#include "jobs/queue/JobListWriter.h"
#include "jobs/queue/JobStore.h"

#include <QFutureWatcher>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class Client;
class JobHandler;
class QElapsedTimer;
class QTimer;
class VidraxModel;

// The keeper of the job queue: every sub-job record, filed by id, the one
// local client that runs parent jobs, and the link from each started parent
// to its client. The queue tab commands it through the slots below (wired
// once by connectToTab); every change of a record reaches the tab as
// updateJob, whose receivers read the record at once and never keep the
// pointer. GUI thread only.
//
// A parent's sub-jobs are the records whose id, cut at the last "_" twice,
// equals the parent id exactly, so "J1" never takes the records of "J10".
//
// A queue may hold a hundred thousand jobs: a record nothing works on is
// kept as its text form only (as the job list holds it) and becomes a record
// again when it is asked for. A pointer from job() stays valid until the
// record is removed or its parent job ends on its client; one sent with
// updateJob only while it is sent.
class JobManager : public QObject
{
    Q_OBJECT
public:
    JobManager(QObject *parent, const QString &settingsFolder, int parallelCount, bool local,
               const QString &defaultColor, bool noOverwriting);
    ~JobManager() override;

    // Wires the tab's commands to the manager and the manager's notices to
    // the tab; a null tab is reported and changes nothing.
    void connectToTab(QObject *tab);
    // The tool table given to every record; the model fields of these names
    // update it later (see update).
    void setToolPaths(const QHash<QString, QString> &tools);
    void setTsMuxeRVersion(const QString &version);

    // The whole queue as one text: the records in id order, joined by
    // "**:::**"; empty for an empty queue. A job list still being loaded is
    // finished first, so the text never leaves a loaded job out.
    QString jobListText();
    // The queue as it is written to a job list, taken at once (the texts are
    // shared, not copied). The parents stopped for closing are in it as
    // waiting jobs. A list still being loaded is not waited for.
    JobListSnapshot snapshot() const;
    // The one writer of the queue's lists: the manager's saves and the
    // program's autosave go through it, so that of the writes of a file the
    // newest one wins, whoever asked for it.
    JobListWriter *jobListWriter() const { return m_writer; }
    bool isEmpty() const { return m_store.isEmpty(); }
    // Whether a record waits to run.
    bool hasWaitingJobs() const;
    // The final outputs of the queued jobs (clean paths), whatever their state.
    QSet<QString> queuedOutputs() const;
    // Whether a job list is being loaded (or waits to be).
    bool isLoading() const { return m_load || !m_waitingLoads.isEmpty(); }
    // Runs what is left of the loads in progress at once.
    void finishLoads();

    // The parents a client runs (or holds paused) now.
    QStringList runningParents() const;
    // Stops them for good: the program is closing. Their tools are stopped,
    // and from now on the job lists written hold them as waiting jobs, so
    // they run again after a restart, from their start; one that was
    // muxing its result again to mend its sync goes on with that instead.
    void stopForClosing(const QStringList &parentIDs);
    // Once those tools have ended: their handlers remove what the jobs wrote
    // (half-written or intermediate, and written anew when the jobs run
    // again from their start), by the record each job kept of its files.
    void removeFilesOfStoppedJobs();

    static QString stateName(JobState state);
    // Sum of the free slots of all clients.
    int freeSlotCount() const;
    // The client with the most free slots relative to its size; null when
    // none has a free slot.
    Client *leastStressedClient() const;
    void startParentJob(const QString &parentId);
    void resetJob(const QString &jobId);
    // A job reset to run again from its start: what its steps wrote goes,
    // by its handler where it has one, else by the record the queue kept.
    void removeFilesForRestart(const QString &parentId);
    static void sayRemoved(const QString &parentId, QStringList removed);
    // False exactly when the records (ids) are a run of neither waiting,
    // aborted nor crashed ones followed by waiting ones up to the last.
    bool needsReset(const QStringList &jobIds) const;

    // --- reading the queue (tests, tab) ---
    // The record filed under an id, or null.
    Job *job(const QString &jobId) const;
    // Ids of all records, in id order.
    QStringList jobIds() const;
    // Ids of the sub-jobs of a parent, in id order.
    QStringList subJobIds(const QString &parentId) const;
    // Those of the parents with a sub-job in the queue, in id order.
    QStringList queuedParents(QStringList parents) const;
    // The client id a parent is linked to; empty when it is not linked.
    QString clientOf(const QString &parentId) const { return m_parentClients.value(parentId); }
    Client *localClient() const;

signals:
    void startJobs();
    void getParallelLocalJobCount();
    void updateJob(Job *job);
    void removeJobs(const QString &parentID);
    // A parent's end with the state it ended in (CRASHED when any of its
    // sub-jobs crashed, else that of its last one); sent before jobFinished.
    void jobEnded(const QString &jobParentID, JobState state);
    void jobFinished(const QString &jobParentID, const QString &info);
    void finishedAll();
    void startingClientFor(const QString &parentID);
    void startEndFor(const QString &parentID, const QString &start, const QString &end);
    // A job list begins or ends to come in (the tab shows its rows in batches).
    void loadingJobs(bool loading);
    // Why a loaded job waits, sent before its records: its rows may hold
    // this text rather than copies of it.
    void rowTextToShare(const QString &text);
    // The end of a load; accepted when every job of the list came in.
    void jobListLoaded(const QString &path, bool accepted);
    // A restored list (restoreJobList) left jobs out: one text per job left
    // out. Sent before jobListLoaded; the receiver says so to the user.
    void jobListDamaged(const QString &path, const QStringList &refusals, int loadedJobs);
    // Records were added, removed or changed by a command, or a sub-job
    // started: what a job list written now would hold has changed.
    void queueChanged();
    // The end of a background save (saveJobListInBackground).
    void jobListSaved(const QString &path, bool saved);

public slots:
    // Files one record text; the record's start and end times go to the two
    // outputs when it is accepted. False when the text was refused.
    bool addJob(const QString &job, QString &startTime, QString &endTime);
    void addJob(const QString &job);
    // Its input as the job was made from the analysis (AnalysedInputs text):
    // a job whose input changed since then is not run.
    void setAnalysedInputs(const QString &parentId, const QString &identities);
    // Something keeps the queue on disk (the autosave) and says, through
    // listKept, which change it has written: the jobs' steps then start
    // their tools only once the names they claim are on disk. Off (the
    // default, or once it writes no more), steps start at once.
    void setListKept(bool kept);
    // The number a snapshot taken now carries: the changes up to it are in it.
    quint64 changeNumber() const { return m_changeNumber; }
    // A list holding every change up to number is on disk, or none will be
    // written (ok false): the steps waiting for it start.
    void listKept(quint64 number, bool ok);
    void parallelLocalJobs(int value);
    void startJobs(const QStringList &parentIDs);
    void postponeJobs(const QStringList &parentIDs);
    void abortJobs(const QStringList &parentIDs);
    void stopJobs(const QStringList &parentIDs);
    void resetJobs(const QStringList &parentIDs, bool onlyIfNeeded);
    void removeJobs(const QStringList &parentIDs);
    void updateAllJobs();
    // Sends the records of a parent again (updateJob).
    void showSubJobs(const QString &parentID);
    void update(const VidraxModel *model, const QSet<QString> &changes);
    void pause(bool pause, const QString &parentID);
    // False when the list could not be written (the old file then stays).
    bool saveJobList(const QString &to);
    // The same off the GUI thread, from a snapshot taken now; jobListSaved
    // tells the end, a failure is reported.
    void saveJobListInBackground(const QString &to);
    // Adds the records of a job list file; false when a job of it was left
    // out (the others are added) or there was nothing to load.
    bool loadJobList(const QString &text);
    // The same for the window: a long list is read and shown a few hundred
    // records at a time from the event loop, so the window never freezes
    // while thousands of jobs come in; a short one is added before this
    // returns. jobListLoaded tells the end. Lists asked for while one loads
    // follow it in turn.
    void loadJobListInSteps(const QString &path);
    // Rows of the list joined the queue tab: the window lays them out in its
    // next turn, and the next step waits for the turn after that, so that
    // the two never hold the window together.
    void yieldLoad();
    // Loads the queue the program saved for itself, in steps as above. A job
    // that was running when the program ended waits to run again, and what
    // the list records as brought into being by it is removed (never what a
    // call merely names); jobs left out are reported through jobListDamaged
    // instead of a message.
    void restoreJobList(const QString &path);
    void changeJobs(const QString &parentID, const QString &from, const QString &to);
    void changeJobPriority(const QString &parentID, const int level);

protected slots:
    void handleError(const QString &errorMessage);
    void handleError(const QString &id, const QString &errorMessage);
    void handleUpdate(const QString &jobID, const QString &progressMessage, JobState status);
    void handleFeedback(const QString &jobID, const QString &type, const QString &text);
    void adjustFreeJobs(const QString &clientID, int free);
    void finishedJob(const QString &jobParentID);

private:
    void addLocalClient(const QString &settingsFolder, int parallelCount, bool local,
                        const QString &defaultColor, bool noOverwriting);
    Client *clientFor(const QString &parentId) const;
    // Keeps the records of a parent as texts again (packed), once nothing
    // works on them.
    void compact(const QString &parentId);
    // Files a record (replacing one of the same id) and announces it; kept
    // as its text unless keepRecord.
    void fileRecord(Job &record, bool keepRecord);
    // The same for a record kept as that text of it.
    void fileRecord(Job &record, QByteArray text);
    // Removes what the record kept for the parent says its steps brought
    // into being (and may go), with the rules of the job side, and drops the
    // record; gives the files removed.
    // alsoGo: finished files that go as well (the data files of a job that
    // is removed).
    // What the program made for the job stays in its record.
    QStringList removeWrittenFiles(const QString &parentId, const QList<Job> &records,
                                   const QStringList &alsoGo = QStringList());
    // The same with the job's record at hand (not kept in the queue).
    QStringList removeWrittenFiles(const QString &parentId, JobFileRecord written, const QList<Job> &records,
                                   const QStringList &alsoGo = QStringList());
    // The files the program made for a job that leaves the queue that no
    // other queued job uses: their claims of the job are given up.
    QStringList filesMadeForJobThatGo(const QString &parentId) const;
    // The record of the files the job brought into being, as the queue
    // keeps it, and keeping a new one.
    JobFileRecord writtenFilesOf(const QString &parentId) const;
    void keepWrittenFiles(const QString &parentId, const JobFileRecord &record);
    // A file this run made for a new record before it was queued (a data
    // file, an extracted subtitle) becomes its job's own, so that a later
    // run can prove it, also after a crash.
    void noteFilesMadeForJob(const Job &record);
    // What the calls of a record the program queued read, sealed into the
    // job's file record: a stored call of the job reads nothing else outside
    // its folders.
    void noteReadsOfJob(const Job &record);
    // The user started or released a job held so: what its steps read is
    // the job's from now on, sealed with its record.
    void letHeldJobRead(const QString &parentId);
    // The data files of jobs in a restored list whose jobs did not load.
    void removeDataFilesOfUnloadedJobs(const CarriedTexts &writtenFiles, const QString &sealedFor);
    void deleteRecords(const QStringList &ids);
    // Sends these records (updateJob), those kept as text from copies.
    void sendRecords(const QStringList &ids);
    // Why a record read from a job list file must not be queued; empty when
    // it may.
    QString loadedRecordRefusal(const Job &record) const;
    struct ListLoad;
    // A list whose records show a release that seals its lists wrote it,
    // without the list's sealed record: every job of it refused as damaged.
    static void refuseUnsealedList(ListLoad &load);
    // Reads the file and starts its load; false when there is nothing to load.
    bool beginLoad(const QString &path, bool restoring);
    // One step of the load; true when the load has ended. Its stages:
    // reading the file into the reader, grouping the parsed records by job
    // with the list's proof, and taking in the jobs one by one.
    bool loadStep(int budget);
    // Reads and decodes the file in parts until every record is read (or the
    // budget or time is used up); false where the step ends here, ended then
    // saying whether the load has (an empty file).
    bool readList(ListLoad &load, int &budget, bool timed, const QElapsedTimer &clock, bool *ended);
    // The records read, grouped by job, and what the list proves; false
    // where the step waits for the packs' threads first.
    bool groupList(ListLoad &load, bool timed, bool first);
    void endLoad(bool accepted);
    void continueLoad();
    // The next step from the event loop, one turn later where it yields.
    void scheduleLoadStep();
    void startLoad(const QString &path, bool restoring);
    QMap<QString, Client *> m_clients;
    QHash<QString, QString> m_parentClients;
    QString m_localClientId;
    QHash<QString, QString> m_tools;
    // Every record, given the tool table above when it is made again from
    // its text.
    mutable JobStore m_store{m_tools};
    QStringList m_toolNames;
    QString m_tsMuxeRVersion;
    std::unique_ptr<ListLoad> m_load;
    // Lists asked for while one loads, each with whether it is a restore.
    QList<QPair<QString, bool>> m_waitingLoads;
    // Parents stopped because the program closes: written as waiting.
    QSet<QString> m_stoppedForClosing;
    // Of those, the ones whose files are still to go.
    QStringList m_stoppedToDiscard;
    // Of those, the ones stopped while they muxed their result again to
    // mend its sync: written as a kill leaves them, to go on with it.
    QSet<QString> m_closedInCorrection;
    // Parent id -> the record of the files the job brought into being (the
    // text of a JobFileRecord), as its handler last said it.
    CarriedTexts m_writtenFiles{&JobListText::writtenFilesRecord};
    // While a job of a list is taken in, its file record as last kept: read
    // from the list (proven), then only thinned, it is what reading its
    // text again gives, so its seals need no second check, nor a third.
    struct TakenIn
    {
        QString parentId;
        QString text;
        JobFileRecord record;
    };
    TakenIn m_takenIn;
    // Parent id -> its inputs as analysed (AnalysedInputs text).
    CarriedTexts m_analysedInputs{&AnalysedInputs::carrierRecord};
    bool m_listKept = false;
    quint64 m_changeNumber = 0;
    // Handlers whose step waits for its claims, with the change it waits for.
    QList<QPair<QPointer<JobHandler>, quint64>> m_awaitingKeep;
    // Parents whose records came from a stored list, not from this program's
    // job creation.
    QSet<QString> m_fromStoredList;
    JobListWriter *m_writer = nullptr;
    QTimer *m_loadTimer = nullptr;
    // The load waits for work on the packs' threads (what is made ahead of
    // the next job, the carried texts deflated): it goes on once that is
    // done, never holding the window meanwhile.
    QFutureWatcher<void> *m_loadWatch = nullptr;
    bool m_loadWaits = false;
    QTimer *m_yieldTimer = nullptr;
    bool m_loadYields = false;
    bool m_lastLoadAccepted = false;
    // The key of the seals, and why seals of earlier runs prove nothing now
    // (empty when the key of the settings folder was used).
    QString m_proofKeyFile;
    QString m_proofKeyNotice;
    // The restored files that prove nothing were said to the user.
    bool m_unprovenSaid = false;
    bool m_stepping = false;
};
