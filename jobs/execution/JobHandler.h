#pragma once

#include "core/process/ToolProcess.h"
#include "platform/NamedPipes.h"
#include "platform/ProcessControl.h"
#include "jobs/execution/JobRecord.h"
#include "jobs/parsers/ToolOutputParser.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class JobCommandHandler;


// Runs the sub-jobs of one parent job, one after another. Each ordinary
// sub-job is a chain of up to three tools (helper | second helper | main),
// started as program + argument lists on one ToolProcess; special kinds
// (indexing, file creation) run their own steps. Progress, state changes and
// the end of the parent job leave through the signals.
class JobHandler : public QObject
{
    Q_OBJECT
public:
    JobHandler(QObject *parent, const QString &defaultColor, bool noOverwriting);
    ~JobHandler() override;

    // --- running the sub-jobs -------------------------------------------
    void setJob(const QList<Job> &jobs);
    JobState state() const;
    void start();
    void abort(const QString &message);
    void stop();

    // --- control ---------------------------------------------------------
    // -19 idle, 0 normal, 19 above normal (not granted to an ordinary user
    // here: it runs as normal); other levels change nothing.
    void setPriority(int level);
    int priority() const { return m_priority; }
    void pause(bool pause);
    // Suspends or resumes one of our own child processes and reports the
    // sub-job PAUSED or STARTED.
    void pauseProcesses(bool pause, qint64 processId);
    void setPostpone(bool postpone);
    bool postponed() const { return m_postpone; }
    void setTsMuxeRVersion(const QString &version);
    QString tsMuxeRVersion() const { return m_tsMuxeRVersion; }
    // The processes of one chain live and die together: each of these ends
    // the running chain.
    void killMainProcess();
    void killHelper();
    void killHelper2();
    void killAllProcesses();

    // --- what the command handler and the output parsers read ------------
    const Job &currentJob() const { return m_currentJob; }
    Job &currentJob() { return m_currentJob; }
    QString currentJobId() const { return m_currentJobID; }
    QString reportPrefix() const { return m_reportPrefix; }
    ToolProcess *mainProcess() const { return m_process; }
    QString mainCall() const { return m_mainCall; }
    QString helperCall() const { return m_helperCall; }
    QString helper2Call() const { return m_helper2Call; }
    int commandCount() const { return m_commandCount; }
    bool isStopped() const { return m_stopped; }
    bool isAborted() const { return m_aborted; }
    bool grabMode() const { return m_grab; }
    double currentLength() const { return m_currentLength; }
    double currentFrameCount() const { return m_currentFrameCount; }
    qint64 inputSize() const { return m_inputSize; }
    QString expectedOutput() const { return m_expectedOutput; }
    // Parent id -> files the parent job's sub-jobs were to produce.
    const QHash<QString, QStringList> &expectedOutputs() const { return m_expectedOutputs; }
    ToolOutputState &outputState() { return m_outputState; }

    // --- chain assembly (exposed for the steps that build on them) -------
    void takeCountPrefix(QString &command);
    void setUpHelpers(const QStringList &commands, QString &helperCall, QString &helper2Call,
                      QString &mainCandidate, bool namedPipe, bool helperProgress, bool mencoderFFmpeg);
    void connectHelperOutput(const QString &helperCall);
    void setUpSecondHelper(QString &helper2Call, const QStringList &commands, const QString &secondCommand,
                           bool namedPipe, bool mencoderFFmpeg);
    bool replaceNamedPipes(bool namedPipe, int commandCount, QString &mainCall, QString &helperCall,
                           QString &helper2Call);
    bool resolveNamedPipeTool(QString &command, QString &namedPipePath, QString &pipedTool, const Job &job);
    bool setAbsolute();
    void connectProcesses(bool namedPipe, const QString &helperCall, const QString &helper2Call);
    void startProcesses(bool namedPipe, const QString &helperCall, const QString &helper2Call);

    // Tool path rules of the absolute-path step.
    static QString adjustX264Path(const QString &x264Path, const QString &variant);
    static QString adjustX265Path(const QString &x265Path, const QString &variant);
    static void completeRelativeToolPath(QString &toolPath);
    static void addJavaForJar(QString &toolPath);

    // --- results, split outputs, overhead (JobHandlerResults.cpp) --------
    void setCurrentLengthAndFrameCount();
    void prepareExpectedOutput(QString &expectedOutput, const QString &mainCall);
    void reportFinished(const QString &jobOutput);
    void reportCrash(ToolExitStatus exitStatus, const QString &jobOutput);
    bool checkForSplitFiles();
    qint64 videoOverhead(const QString &container, double frameCount, double frameRate, int bFrames,
                         qint64 sizeLeft);
    void saveGrabbedSubtitles();

    // --- indexing (JobHandlerIndexing.cpp) --------------------------------
    void indexJob(const QString &call);

signals:
    void finished(const QString &id);
    void error(const QString &errorMessage);
    void update(const QString &id, const QString &progress_message, JobState status);
    void feedback(const QString &id, const QString &type, const QString &feedback);

public slots:
    void passthroughUpdate(const QString &id, const QString &progress_message, JobState status);
    void helperError(ToolProcessError error);
    void processError(ToolProcessError error);
    void mainCallStarted();
    void helper2CallStarted();
    void helperCallStarted();
    void processStarted();
    void grabSubtibleContent();
    // The end of the main process of an ordinary chain, and of an indexer.
    void processFinished(int exitCode, ToolExitStatus exitStatus);
    void indexerFinished(int exitCode, ToolExitStatus exitStatus);

private:
    friend class JobCommandHandler;

    void runCurrentJob();
    void runChain();
    // Ends the parent job after a failure that already reported itself.
    void endAfterFailure();
    static Platform::ProcessPriority priorityForLevel(int level, bool *known);
    bool branchForJobTyp();
    void startNextJob();
    void createJob();
    void copyJob();
    void renameJob();
    void cleanUpJob();
    void renameForNoOverwriting();
    // Inserts "_new" before the extension until the name is free.
    static QString freeFileName(const QString &path);
    // The one place that turns the chain's outcome into the slots above.
    void chainFinished(const ToolProcess::Outcome &outcome);
    ToolProcess *newProcess();
    void dropProcess();
    bool outputIsLargeEnough(const QString &file);
    QString currentTimeText() const;
    void emitUpdate(const QString &progressMessage, JobState state);
    bool checkExpectedOutput();

    QString m_defaultColor;
    bool m_noOverwriting = false;
    JobCommandHandler *m_commandHandler = nullptr;

    Job m_currentJob;
    QString m_currentJobID;
    QList<Job> m_jobs;

    // The running chain (helper | second helper | main) or indexer.
    ToolProcess *m_process = nullptr;
    bool m_indexing = false;
    QString m_helperCall;
    QString m_helper2Call;
    QString m_mainCall;
    int m_commandCount = 0;
    // Commands as the chain will run them (paths made absolute, pipes set).
    QVector<CommandText::Command> m_chain;
    std::unique_ptr<Platform::FifoFolder> m_pipes;
    // The FIFO of the running named-pipe chain; empty for plain chains.
    QString m_fifoPath;

    bool m_namedPipe = false;
    bool m_helperProgress = false;
    bool m_mencoderFFmpeg = false;

    bool m_stopped = false;
    bool m_aborted = false;
    bool m_grab = false;
    QString m_subtitleContent;
    QString m_grabTarget;
    QString m_toolOutput;
    int m_expectedCells = 0;
    int m_finishedCells = 0;
    bool m_postpone = false;
    QString m_expectedOutput;
    bool m_split = false;
    QString m_reportPrefix;
    int m_startTime = -1;
    bool m_extraction = false;
    bool m_divx265 = false;
    bool m_encoderProgress = false;
    bool m_soxStatistics = false;
    bool m_lameAfterSox = false;
    int m_soxCaching1 = 0;
    int m_soxCaching2 = 0;
    double m_aftenFrameCount = 0;
    double m_faacFrameCount = 0;
    int m_priority = -19;
    QString m_tsMuxeRVersion;
    double m_currentLength = 0;
    double m_currentFrameCount = 0;
    qint64 m_inputSize = 0;
    QHash<QString, QStringList> m_expectedOutputs;
    QMap<QString, QString> m_renamed;
    // What the output parsers of the running sub-job read and write.
    ToolOutputState m_outputState;
};
