#pragma once

#include "core/messaging/MessageConsumers.h"

#include <QObject>
#include <QSet>
#include <QString>

class VidraxModel;

// Appends every message of the categories the debug level chooses, behind a
// time-stamped prefix, to "VidraxDebugOutput.txt" in the current output
// folder (else the default output folder, else the settings folder). Never
// writes into the program folder. The settings model hides secret values in its own traces, so
// nothing secret reaches this file.
class DebugOutput : public MessageConsumer
{
    Q_OBJECT
public:
    DebugOutput(QObject *parent, const QString &folder);

    void setCreateDebug(bool createDebug);
    bool createDebug() const { return m_createDebug; }
    // Writes "DEBUG Level changed to <level>" under the previous level's
    // prefix, then switches the mask. Levels above 9 act as 9, 0 or below
    // write nothing but these lines.
    void setLevel(int level);
    void setVersion(const QString &version) { m_version = version; }
    QString folder() const { return m_folder; }
    // Date and time, system, version and level in front of every line.
    QString linePrefix() const;
    // The debug file's full path for the current folder (empty without one).
    QString debugFilePath() const;

    void handleMessage(const QString &message) override;

    // The categories written at a debug level.
    static MessageTypes maskForLevel(int level);

public slots:
    // Follows outputDir, defaultOutputPath and defaultVidraxPath (the
    // settings folder) of the program-wide model.
    void update(const VidraxModel *model, const QSet<QString> &changes);

private:
    bool m_createDebug = false;
    QString m_version;
    QString m_system;
    QString m_folder;
    QString m_programFolder;
    QString m_level;
};

// Job report files. A report line is handed over as typed values (the job,
// the output file of the whole job and the text) through sendJobReport; the
// text of other messages never chooses a file. The report file lies beside
// the output file: "<output without extension>_<job base>_Report.txt".
class ReportConsumer : public MessageConsumer
{
    Q_OBJECT
public:
    explicit ReportConsumer(QObject *parent = nullptr);

    // The program-wide model; createReport is read anew for every line.
    void setModel(VidraxModel *model) { m_model = model; }

    // Report files are written only by report(); messages are not parsed.
    void handleMessage(const QString &message) override;

    // The report file for a line, or an empty text when the line is refused:
    // an output path that is not absolute or names no file, an empty job base,
    // or a job base that would place the file outside the output's folder.
    static QString reportFilePath(const QString &jobId, const QString &outputPath);

public slots:
    void report(const QString &jobId, const QString &outputPath, const QString &text);

private:
    VidraxModel *m_model = nullptr;
};

// Carries report lines from job execution to the report consumers.
class ReportDispatcher : public QObject
{
    Q_OBJECT
public:
    static ReportDispatcher *instance();

signals:
    void reportSignal(const QString &jobId, const QString &outputPath, const QString &text);

private:
    ReportDispatcher() = default;
};

// Job execution's one way to add a line to a job's report file. jobId is the
// job's id ("<parent>_<number>_<kind>"), outputPath the output file of the
// whole job, text the entry ("<br/>" becomes a line break).
void sendJobReport(const QString &jobId, const QString &outputPath, const QString &text);
