/*
 * Builds the sub-job records of one parent job, hands them to a JobHandler and keeps what it
 * reports. A test fills the records with add() or setRecords(), then calls run() or startOnly(),
 * and only then reads textsOf(), lastState() and ranIds(). Those three work on the shared updates
 * list, which the connection made in the constructor fills in order of arrival. The free functions
 * at the end quote a path and write or read a whole file.
 */
#pragma once

#include "core/CommandText.h"
#include "jobs/execution/JobHandler.h"
#include "support/TestTimeouts.h"
#include "support/WorkingFiles.h"

#include <QFile>
#include <QSignalSpy>
#include <QString>

// Sub-jobs of parent job "P" whose records name their temp and output
// folders, run by one handler with every update kept.
class ParentJobRun
{
public:
    // One emission of JobHandler::update. The fields stand in the signal's argument order, because
    // the connection fills them by position with a braced list.
    struct Update
    {
        QString id;
        QString text;
        JobState state;
    };

    ParentJobRun(const QString &tempFolder, const QString &outputFolder, const QHash<QString, QString> &tools = {},
                 bool noOverwriting = false)
        : handler(nullptr, QStringLiteral("#ffffff"), noOverwriting)
        , m_tempFolder(tempFolder)
        , m_outputFolder(outputFolder)
        , m_tools(tools)
    {
        // The lambda holds this, so the object has to stay where it was built. It is connected
        // before any record exists, so no update of a run is missed.
        QObject::connect(&handler, &JobHandler::update, &handler,
                         [this](const QString &id, const QString &text, JobState state) {
                             updates.append({id, text, state});
                         });
    }

    // The record, for further fields; valid until the next add().
    Job &add(const QString &kind, const QString &call, JobState state = JobState::WAITING)
    {
        Job job;
        // The number is taken before the record is appended, so the first record asks for
        // subJobNumber(1).
        job.setId(QStringLiteral("P_%1_%2").arg(Job::subJobNumber(m_jobs.size() + 1), kind));
        job.setCall(call);
        job.setState(state);
        job.setTempPath(m_tempFolder);
        job.setOutputFolder(m_outputFolder);
        job.setOutput(QStringLiteral("/out/P.mkv"));
        job.setTools(m_tools);
        m_jobs.append(job);
        return m_jobs.last();
    }

    // The records as job creation hands them on, and back.
    QStringList records() const
    {
        QStringList texts;
        for (const Job &job : m_jobs)
            texts << job.toString();
        return texts;
    }
    void setRecords(const QStringList &texts)
    {
        // Replaces the earlier records instead of adding to them. Ids stay as the texts give them,
        // while the tools are set again from the constructor's table.
        m_jobs.clear();
        for (const QString &text : texts) {
            Job job(text);
            job.setTools(m_tools);
            m_jobs.append(job);
        }
    }

    // Starts and waits for the parent job's end.
    bool run(int timeoutMs = 30000)
    {
        startOnly();
        // The count comes first because wait() only sees a new emission: an end reported during
        // start() would otherwise run into the timeout. The count is not cleared between runs.
        return finished.count() > 0 || finished.wait(TestTimeouts::ms(timeoutMs));
    }

    void startOnly(const QString &fileRecord = QString())
    {
        handler.setJob(m_jobs);
        // As the queue hands a job the files an earlier run of it left.
        if (!fileRecord.isEmpty())
            handler.takeFileRecord(fileRecord);
        handler.start();
    }

    QStringList textsOf(const QString &id) const
    {
        QStringList texts;
        for (const Update &update : updates) {
            if (update.id == id)
                texts << update.text;
        }
        return texts;
    }

    // UNINITIALIZED for a sub-job that never reported.
    JobState lastState(const QString &id) const
    {
        JobState state = UNINITIALIZED;
        // Runs to the end without a break, so the latest of several updates wins.
        for (const Update &update : updates) {
            if (update.id == id)
                state = update.state;
        }
        return state;
    }

    QStringList ranIds() const
    {
        QStringList ids;
        for (const Update &update : updates) {
            if (!ids.contains(update.id))
                ids << update.id;
        }
        return ids;
    }

    // Must stay declared before the spy, whose initializer takes its address.
    JobHandler handler;
    QSignalSpy finished{&handler, &JobHandler::finished};
    QList<Update> updates;

private:
    QString m_tempFolder;
    QString m_outputFolder;
    QHash<QString, QString> m_tools;
    QList<Job> m_jobs;
};

inline QString quoted(const QString &path)
{
    return CommandText::quote(path);
}

// True only when every byte was taken; an existing file is replaced.
inline bool writeJobFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// An empty result stands for an unreadable file as well as for an empty one.
inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
