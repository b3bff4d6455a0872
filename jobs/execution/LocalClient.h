#pragma once

#include "jobs/execution/JobRecord.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

class JobHandler;

// Runs parent jobs on this machine: one JobHandler per parent job, filed by
// parent id, a fixed number of parallel slots, the machine kept awake while
// handlers exist. The job queue makes one client and drives it through the
// slots and methods below; the handlers' signals reach the queue through the
// client's.
class Client : public QObject
{
    Q_OBJECT
public:
    Client(QObject *parent, const QString &settingsFolder, int parallelCount, bool local,
           const QString &defaultColor, bool noOverwriting);
    ~Client() override;

    // Slots a parallel job may still take (never negative).
    int freeJobCount() const;
    // Drops the handler of a parent job (destroyed once control is back in
    // the event loop); false when there is none.
    bool removeJobHandler(const QString &parentId);
    void pause(bool pause, const QString &parentId);
    // -19 idle, 0 normal, 19 above normal.
    void changeJobPriority(const QString &parentId, int level);
    void setParallelCount(int count);
    int parallelCount() const { return m_parallelCount; }
    QString id() const { return m_id; }
    void setPostpone(bool postpone);
    void setTsMuxeRVersion(const QString &version);
    // For every job handler, now and later (JobHandler::setStallLimit).
    void setStallLimit(int milliseconds, bool stopStalled);

    void loadSettings();
    void saveSettings();
    void determineId();
    // Where the client keeps its id and slot count.
    QString settingsFilePath(bool forWriting) const;

    // The handler filed under a parent id, or nullptr.
    JobHandler *jobHandler(const QString &parentId) const { return m_handlers.value(parentId); }

signals:
    void error(const QString &errorMessage);
    void error(const QString &jobID, const QString &errorMessage);
    void update(const QString &jobID, const QString &progress, JobState status);
    void feedback(const QString &jobID, const QString &type, const QString &text);
    void freeJobs(const QString &id, int free);
    void finished(const QString &jobID);

public slots:
    void addJob(const QList<Job> &newJob);
    void startJob(const QString &parentID);
    void stopJob(const QString &parentID);
    void abortJob(const QString &parentID);
    void passthroughError(const QString &errorMessage);
    void passthroughUpdate(const QString &id, const QString &progress, JobState status);
    void passthroughFeedback(const QString &id, const QString &type, const QString &feedback);
    void jobFinished(const QString &jobID);

private:
    void reportUnknownParent(const QString &parentId);

    QString m_id = QStringLiteral("local");
    int m_parallelCount = 0;
    QHash<QString, JobHandler *> m_handlers;
    QString m_settingsFolder;
    bool m_local = true;
    QString m_defaultColor;
    bool m_noOverwriting = false;
    // Why the system could not be kept awake, as last said: a machine
    // without a system bus would say so at every job.
    QString m_keepAwakeProblem;
    QString m_tsMuxeRVersion;
    int m_stallLimitMs;
    bool m_stopStalledTools = false;
};

// The per-user folder the client settings live below ($XDG_CONFIG_HOME or
// ~/.config).
QString clientSettingsFolder();
