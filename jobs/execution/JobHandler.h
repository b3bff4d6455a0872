#pragma once

#include "core/process/ToolProcess.h"
#include "jobs/execution/AnalysedInputs.h"
#include "platform/FileIdentity.h"
#include "platform/NamedPipes.h"
#include "platform/ProcessControl.h"
#include "jobs/execution/JobFileRecord.h"
#include "jobs/execution/JobRecord.h"
#include "jobs/execution/ResultRules.h"
#include "jobs/execution/ResultCheck.h"
#include "jobs/execution/ResultVerification.h"
#include "jobs/execution/SyncEstimation.h"
#include "jobs/parsers/ToolOutputParser.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMultiMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QTimer;

class JobCommandHandler;


// Runs the sub-jobs of one parent job, one after another. Each ordinary
// sub-job is a chain of up to three tools (helper | second helper | main),
// started as program + argument lists on one ToolProcess; special kinds
// (indexing, create, copy, rename, clean-up, recalculation) run their own
// steps. Progress, state changes and the end of the parent job leave through
// the signals.
//
// A job list may come from a file, so its file operations are confined: they
// act only inside the temp and output folders named in the parent's own
// records (never the root or the home folder, never through a link), and
// delete only files this run wrote there or registered as its outputs.
class JobHandler : public QObject
{
    Q_OBJECT
public:
    JobHandler(QObject *parent, const QString &converterText, bool noOverwriting);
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
    // Suspends or resumes every process of the running chain.
    void pause(bool pause);
    // Suspends or resumes one of our own child processes and reports the
    // sub-job PAUSED or STARTED.
    void pauseProcesses(bool pause, qint64 processId);
    void setPostpone(bool postpone);
    bool postponed() const { return m_postpone; }
    void setTsMuxeRVersion(const QString &version);
    QString tsMuxeRVersion() const { return m_tsMuxeRVersion; }
    // A tool of the job that prints nothing and uses no CPU time for this
    // long (0: never) is reported as stalled, in the queue and the log; with
    // stopStalled (a run nobody watches) it is stopped and the job fails
    // with that reason. Takes effect at the next tool started.
    void setStallLimit(int milliseconds, bool stopStalled);
    static constexpr int defaultStallLimitMs = 10 * 60 * 1000;
    // The first of the folders whose file system has no room left for a
    // tool's writes (less than minimumFreeBytes for this user); empty when
    // each has room or can't be looked at.
    static QString folderOutOfSpace(const QStringList &folders);
    static constexpr qint64 minimumFreeBytes = 1024 * 1024;
    // What a job that failed there is reported with.
    static QString outOfSpaceText(const QString &folder);
    // The processes of one chain live and die together: each of these ends
    // the running chain.
    void killProcess();
    void killHelper();
    void killHelper2();
    void killAll();

    // --- what the command handler and the output parsers read ------------
    const Job &currentJob() const { return m_currentJob; }
    Job &currentJob() { return m_currentJob; }
    QString currentJobId() const { return m_currentJobId; }
    QString reportPrefix() const { return m_reportPrefix; }
    ToolProcess *mainProcess() const { return m_process; }
    QString mainCall() const { return m_mainCall; }
    QString helperCall() const { return m_helperCall; }
    QString helper2Call() const { return m_helper2Call; }
    int commandCount() const { return m_commandCount; }
    bool isStopped() const { return m_stopped; }
    bool isCrashed() const { return m_crashed; }
    // The running muxing or image sub-job splits its output.
    bool splitsOutput() const { return m_split; }
    bool grabMode() const { return m_textSubtitleJob; }
    double currentLength() const { return m_currentLength; }
    double currentFrameCount() const { return m_frameCount; }
    qint64 inputSize() const { return m_inputSize; }
    QString expectedOutput() const { return shouldBeThere; }
    void setExpectedOutput(const QString &files) { shouldBeThere = files; }
    // Parent id -> files (" ### " lists) the parent job's sub-jobs produced.
    const QMultiMap<QString, QString> &tempFiles() const { return m_tempFiles; }
    // The sub-jobs still to run, first one next (later passes get rewritten).
    QList<Job> &pendingJobs() { return m_jobs; }
    ToolOutputState &outputState() { return m_outputState; }
    void emitUpdate(const QString &progressMessage, JobState state);
    // "hh:mm:ss.zzz", local time: the stamp of STARTED and FINISHED.
    static QString currentTimeText();

    // --- chain assembly (exposed for the steps that build on them) -------
    void takeCountPrefix(QString &command);
    void setUpHelpers(const QStringList &commands, QString &helperCall, QString &helper2Call,
                      QString &mainCandidate, bool namedPipe, bool helperProgress, bool mencoderFFmpeg);
    void connectHelperOutput(const QString &helperCall);
    void setUpSecondHelper(QString &helper2Call, const QStringList &commands, const QString &secondCommand,
                           bool namedPipe, bool mencoderFFmpeg);
    bool replacePipePlaceholders(bool namedPipe, int commandCount, QString &mainCall, QString &helperCall,
                                 QString &helper2Call);
    // A leading "NamedPipe" goes: the FIFO itself joins the tools here.
    // Gives the word of the tool that reads the pipe.
    bool replaceNamedPipes(QString &pipedTool, QString &command, const Job &job);
    void connectProcesses(bool namedPipe, const QString &helperCall, const QString &helper2Call);
    void startProcesses(bool namedPipe, const QString &helperCall, const QString &helper2Call);

    // --- tool paths (JobHandlerChain.cpp) -------------------------------
    // Every command of the chain gets its tool's absolute path; false when
    // any of them cannot (the chain never starts without one of its tools).
    bool setAbsolute(QString &mainCall, QString &helperCall, QString &helper2Call);
    QString absoluteCall(QString command);
    bool resolveToolPath(QString &command, QString &toolPath, QString &toolWord);
    static bool shortenPathOfInputFiles(QString &command);
    static QString variantToolPath(const QString &baseToolPath, const QString &variant);
    static void makeToolPathAbsolute(QString &toolPath);
    // Quotes the path; a ".jar" tool runs through java (false without java).
    bool quoteToolPath(QString &toolPath) const;

    // --- results, split outputs, overhead (JobHandlerResults.cpp) --------
    void setCurrentLengthAndFrameCount();
    void prepareOutputFile(QString &file, const QString &mainCall);
    // Output checks after a normal end; false when the parent job was ended.
    bool checkOutputs();
    static bool isPassStatistics(const QString &file);
    void failWithoutFrames(const QString &program);
    bool checkMultipleOutputs();
    bool checkOutputSize(const QString &name);
    bool useBadIndex();
    void convertTextSubtitles(const QStringList &parts);
    void removeTempFile(const QString &parentId, const QString &path);
    void reportFinished(const QString &jobOutput);
    // The sub-job failed: its main tool crashed (exitCode -1) or ended with
    // exitCode. The row and the report name the tool, how it ended and the
    // last error line it printed.
    void reportCrash(ToolExitStatus exitStatus, const QString &jobOutput, int exitCode = -1);
    // A line a tool of the running step printed: the last one that reads as
    // an error is kept for the failure's reason.
    void noteToolLine(const QString &line);
    // How a tool ended ("mkvmerge exited with code 2") with the last error
    // line of the step's tools: "mkvmerge exited with code 2: <line>".
    QString toolFailureText(const QString &how, bool withLine = true) const;
    // An input of the running step that is no longer there (removed while
    // the job waited); empty when every one is.
    QString goneInput() const;
    // An input of the job that changed since a step of it first read it;
    // empty when none did.
    QString changedInput() const;
    void failOnChangedInput(const QString &input);
    // An input that is no longer the file its job was made from; empty when
    // none is. Those still as analysed are watched from now on.
    QString inputChangedSinceAnalysis();
    // The content a create step keeps in a data file of the job's; problem
    // says why it can't be had.
    QString carriedContent(const QString &dataFile, QString *problem) const;
    // The data files of the job's create steps go once it has finished.
    void removeCarriedFiles();
    // Paths the step's calls name outside the job's folders that no call
    // names for writing: what it may read.
    QStringList stepReadCandidates() const;
    bool checkSplitOutput();
    // A muxed result is probed for the length of its streams, compared with
    // what the job's records expect (ResultVerification::lengthProbed). True
    // when the probe started: its outcome goes on with the job, or ends it.
    bool analysisGaveUpOn(const QString &tool) const;
    bool startResultLengthCheck();
    // A single media file the result checks can probe.
    static bool isProbedResult(const QString &result);
    // ffprobe beside the job's ffmpeg, else on the search path; empty when none.
    QString ffprobePath() const;
    // The step's result is checked (ResultVerification) where it is the
    // job's result and a single media file; otherwise its step ends. With
    // probedByCaller the length check's probe of the result is the check's.
    // True when a check started (or waits for the probe).
    bool prepareResultCheck(bool probedByCaller);
    ResultVerification::Step verificationStep() const;
    // Carries out what the verification decided of the step's result.
    void actOn(const ResultVerification::Outcome &outcome);
    // The running step writes the job's result: its output (the first part
    // of it split), or a muxing outside the temporary folders; where the job
    // has no muxing, the step that writes its output. An intermediate file is
    // checked where it ends up.
    bool writesTheResult() const;
    // The step muxing again failed for why: true where the job goes on with
    // its first result (off by less than a frame), said as a warning.
    bool correctionFailed(const QString &why);
    // The plan the step's record carried while it was corrected goes from it.
    void forgetSavedPlan();
    // The step's result passed its checks: the step is finished.
    void finishStep();
    // The step ends with its result standing and what the job could not
    // see right: each warning a line of its report, all of them on its
    // row's one line (and on the console).
    void finishStepWithWarnings(const QStringList &warnings);
    void failResult(const QString &text);
    // Where the corrected mux waits for its verdict: the working name of
    // the result (or of its first part); the name itself where none is.
    QString correctedFileOf(const QString &result) const;
    qint64 videoOverhead(const QString &container, double frameCount, double frameRate, int bFrames,
                         qint64 sizeLeft);
    // False when the step was failed: its target is no file the job may write.
    bool saveGrabbedSubtitle();
    // Non-zero exit codes a tool gives on success (with warnings).
    static bool isToleratedExitCode(const QString &program, int exitCode);

    // --- special sub-jobs (JobHandlerSpecial.cpp) ------------------------
    void createJob(const QString &call);
    // The frame times step: its reader has written the source's times; they
    // are rewritten into the job's time code file off the GUI thread.
    void writeFrameTimes();
    void copyJob(const QString &call);
    void renameJob(const QString &call);
    void cleanUpJob();
    void renameForNoOverwriting(QString &call);
    // False when the step would write over a file that is not the job's; the
    // job has failed then, naming it.
    bool addTempFiles(const QString &files, const QString &call);
    // MP4Box named the sample chunk it wrote: it becomes the expected output
    // and the source of the pending renames.
    void adjustForExtractedChunk(const QString &text);
    static QString jobListText(const QList<Job> &jobs);
    // Inserts "_new" before the file name's extension (or at its end) until
    // the name is free.
    static QString freeFileName(const QString &path);

    // --- what the job wrote (JobHandlerSpecial.cpp) ----------------------
    // The record of the files this parent job brought into being, as the
    // queue kept it from an earlier run of the job (a job stopped before the
    // program ended goes on with the files its finished steps left).
    void takeFileRecord(const QString &text);
    // The records came from a stored list (a saved queue or a job list):
    // outside input, so a clean-up that names a file the job does not own
    // fails the job instead of only being warned of.
    void setRecordsFromList(bool fromList) { m_recordsFromList = fromList; }
    // The job's inputs as they were when it was made from their analysis
    // (AnalysedInputs text); the job fails before its next step when one
    // of them changed since. Empty for a job that brought none (one of an
    // older list): only a change while it runs is seen then.
    void takeAnalysedInputs(const QString &text);
    // Every record of the job, the finished steps' too (they tell what the
    // result is measured against where the job goes on after them).
    void takeWholeJob(const QList<Job> &records);
    // Someone keeps the record with the queue on disk and answers
    // claimsToKeep with claimsKept: each step's tools start only then, and a
    // result put in place is looked at only then.
    void setClaimsKeptFirst(bool kept) { m_claimsKeptFirst = kept; }
    // The record sent with the last claimsToKeep is on disk (or can't be):
    // the waiting step goes on.
    void claimsKept();
    // The program ends and the stopped job runs again from its start: what
    // it wrote goes (its intermediate files stay when it keeps them).
    void discardForRestart();

    // --- indexing (JobHandlerIndexing.cpp) --------------------------------
    void indexJob(const QString &call);
    void noteIndexerLog(const CommandText::Command &command);

signals:
    void finished(const QString &id);
    void error(const QString &errorMessage);
    void update(const QString &id, const QString &progress_message, JobState status);
    void feedback(const QString &id, const QString &type, const QString &feedback);
    // The record of the files the parent job brought into being changed: its
    // text, empty once nothing of the job is left to remove.
    void fileRecordChanged(const QString &parentId, const QString &record);
    // The step's tools wait until the record as it is now is kept with the
    // queue (claimsKept), so that after a crash it shows which names the
    // step claimed.
    void claimsToKeep(const QString &parentId);
    // A step's record carries other options now (a correction's plan while
    // it runs, none once it has ended): the queue keeps them.
    void optionsChanged(const QString &id, const QString &options);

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
    void textSubsToTtxtFinished(const QString &errormessage);

private:
    friend class JobCommandHandler;

    QString prepareCurrentJob();
    QString applyRenamedOutputs(QString call);
    void runCurrentJob();
    void runChain(const QString &call);
    QStringList splitCall(const QString &call);
    void failRunStep(const QString &message);
    // Ends the parent job after a failure that already reported itself.
    void endAfterFailure();
    // A failed parent job leaves no partial result under an output's name:
    // what the failing step and the job made goes (only files this run
    // brought into being), and so do the files its clean-up steps would
    // have deleted; a job that keeps its intermediate files has none.
    void discardFailedJob();
    // The files of the step whose chain is running (or just failed) that
    // this run made; they are no result.
    QStringList unfinishedStepOutputs() const;
    void discardOwnOutputs(const QStringList &files);
    // The one removal of what the job wrote: the files of the step under
    // way, and with wholeJob what of its finished steps goes with a job that
    // did not finish.
    void removeWrittenFiles(bool wholeJob);
    // A stopped job keeps of what its finished steps wrote only what a step
    // still to run reads: the rest, which its clean-up steps would delete,
    // goes now.
    void removeFilesNoStepUses();
    void removeFiles(JobFileRecord &record, bool wholeJob) const;
    void publishFileRecord();
    // The job has ended; one that did not end whole keeps in its record what
    // the program made for it.
    void forgetFileRecord(bool endedWhole);
    // The record takes what the running chain's tools have written so far.
    void observeWrittenFiles();
    // The step's outputs passed their checks: what it wrote is whole.
    void endStepWhole();
    // The job's folders must take files before any of its tools runs;
    // false (and the job ended with the reason) when one does not.
    bool jobFoldersWritable();
    static Platform::ProcessPriority priorityForLevel(int level, bool *known);
    bool signalOwnProcess(bool pause, qint64 processId);
    void reportPaused(bool pause);
    bool branchForJobTyp(const QString &call);
    void startNextJob();
    // Where this parent job's file operations may act.
    void collectJobFolders(const QList<Job> &jobs);
    bool insideJobFolders(const QString &path, bool folderItself = false) const;
    bool isRegisteredTempFile(const QString &path) const;
    // The one rule of which files this job owns: those the program recorded
    // as written by its steps (unchanged since), the empty files that hold
    // its names, with programFiles the files the program made for its jobs
    // beforehand, and for records the program made in this run what changed
    // since the job began. A name or a stored record never makes a file the
    // job's. Writing over, clean-up and removal all ask it.
    bool ownsFile(const QString &path, bool programFiles = true) const;
    // Why a step of records from a stored list may not write at path: a file
    // (or link) stands there that the job does not own and the user did not
    // choose to have written over when the job was queued. Empty when it may.
    QString refusalToWriteOver(const QString &path) const;
    // A refusal to write or delete, said where the user looks.
    void reportRefusal(const QString &text);
    // Records from a stored list before their first step: a file they name
    // that stands and that nothing shows is the job's is left as it is, said
    // once; where a step of theirs is to write such a file in the job's
    // temporary folders the job writes a fresh name instead (its later steps
    // follow). The refusal when the job's output stands and is not the
    // job's; empty when the records can run.
    QString takeStoredRecords();
    // A stored record refused: the job fails before the step (before any of
    // its steps, where beforeAnyStep), and the refusal says so.
    void refuseStoredStep(const QString &refusal, bool beforeAnyStep);
    // Those of files that stand and that the job may not write over.
    QStringList unprovenAmong(const QStringList &files) const;
    // A free name made from path, with no name beside it where its tools'
    // companions would go.
    QString freshNameBeside(const QString &path) const;
    QString refusalToWrite(const QString &path) const;
    QString refusalToDelete(const QString &path) const;
    // A file the program itself writes for the step at path: inside the
    // job's folders, no link, and where a file stands, one the job owns (or
    // the user agreed to have written over), which then goes first when
    // replace is set. Empty, with the name noted as the step's, when it may;
    // otherwise the refusal, said where the user looks.
    QString claimForProgramWrite(const QString &path, bool replace);
    bool deleteOwnFolder(const QString &path);
    void failCopy(const QString &text);
    void failRename(const QString &text, const QString &progress, JobState);
    // The one place that turns the chain's outcome into the slots above.
    void chainFinished(const ToolProcess::Outcome &outcome);
    void toolStalled(int seconds);
    void toolWorksAgain();
    // "ffmpeg | x264": the programs of the running chain.
    QString chainToolNames() const;
    // Ends the parent job after its chain failed for the reason given.
    void failChain(const QString &reason);
    // A failed chain whose job folder has no space left is said to have
    // failed for that (whatever the tools made of it); true when it was.
    bool failedForLackOfSpace(const ToolProcess::Outcome &outcome);
    ToolProcess *newProcess();
    // The tools of the step may create, write and remove files only beneath
    // the job's temporary folders, the folder of its FIFOs and the working
    // folders of the step's outputs, and write only the files of files that
    // lie elsewhere (files of the job's own, written where they are). Where
    // the kernel offers no confinement, the write checks of the records
    // stand alone. The level of confinement is said once.
    void confineTools(ToolProcess *process, const QStringList &files = {});
    // Why the step may not write at path: it lies outside the job's
    // temporary folders and is no output the job reserved in this run, no
    // file of the job's own and none the user agreed to have written over.
    // Records the program made in this run write only what it chose for
    // them. Empty when it may.
    QString refusalToWriteOutside(const QString &path) const;
    // A file a stored call reads outside the job's folders must be one the job
    // read when it was queued (or the user let it read, having seen it);
    // empty when it may be read.
    QString refusalToReadOutside(const QString &path) const;
    // Why the chain of a step from a stored list may not start: a call holds
    // an argument that is none of those the program gives the tool (whatever
    // holds the tool: the kernel's confinement is the second wall, not the
    // first), a file its calls name for writing lies outside the job's
    // folders, or one they read there is none the job read when it was
    // queued. Empty when it may.
    QString refusalOfStoredCall(const QVector<CommandText::Command> &chain) const;
    // Of the files the step writes outside the job's temporary folders, each
    // new one (or one the user agreed to have replaced) is written under its
    // own name in a working folder of the step's beside it, made fresh: the
    // chain's arguments name it there. Files of the job's own are written
    // where they are; they are the files given to confineTools.
    QStringList redirectOutputs(const QStringList &files);
    // The step's tools ended well: what they wrote into the working folders
    // goes into place, never onto a file that is not the job's (one put
    // there while the job ran stays, and the result takes a free name
    // beside it). Empty when all went; otherwise why not, and what went
    // stays the job's to remove.
    QString placeOutputs();
    // What a tool wrote for wanted went beside it as placed: said, and
    // followed by the later steps and the checks.
    void placedBeside(const QString &wanted, const QString &placed);
    // What is left in the step's working folders goes, and so do they.
    void dropWorkingFolders();
    // Ends the running chain; unfinished outputs go once its tools are gone.
    void dropProcess(const QStringList &unfinishedOutputs = QStringList());

    QString m_converterText;
    bool m_noOverwriting = false;
    JobCommandHandler *m_commandHandler = nullptr;

    Job m_currentJob;
    QString m_currentJobId;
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
    QStringList m_chainCommands;
    // What of stepReadCandidates stood when the step began.
    QStringList m_stepInputs;
    // The inputs of the job's steps as the first step that read each found
    // it: a job whose input changes meanwhile is made from a file that is no
    // longer there.
    QHash<QString, Platform::FileIdentity> m_jobInputs;
    QHash<QString, Platform::FileIdentity> m_analysedInputs;
    bool m_claimsKeptFirst = false;
    // The step that waits for its claims to be kept; 0 when none does.
    quint64 m_stepAwaitingClaims = 0;
    // What it does then, unless it was stopped, failed or moved on.
    std::function<void()> m_afterClaims;
    QTimer *m_claimsWait = nullptr;
    static constexpr int claimsWaitLimitMs = 10000;
    // The step goes on with then once the record is on disk with the queue,
    // at once where nobody keeps it.
    void keepClaimsThen(std::function<void()> then);
    // Starts the step's chain as startProcesses prepared it.
    void launchChain();
    // What follows a step's chain once its outputs are in place.
    void outputsPlaced(const QString &program);
    bool m_analysedInputsChecked = true;
    QStringList m_carriedFiles;
    std::unique_ptr<Platform::FifoFolder> m_pipes;
    // The FIFO of a named-pipe chain: the helper writes it beside the chain,
    // a reader in front of the chain reads it.
    QString m_fifo;
    QString m_fifoReader; // empty when the piped tool opens the FIFO itself
    bool m_fifoReadByName = false;

    bool m_namedPipe = false;
    bool m_helperProgress = false;
    bool m_mencoderFFmpeg = false;

    bool m_stopped = false;
    bool m_crashed = false;
    bool m_textSubtitleJob = false;
    QString m_grabbedSubtitle;
    QString m_subtitleTarget;
    QString m_frameTimesTarget;  // the time code file the frame times step writes
    QString m_frameTimesRequest; // how it adjusts what its reader wrote
    QString m_toolOutput;
    QString m_lastErrorLine;  // of the running step's tools
    QString m_lastOutputLine; // the last line at all, where none read as an error
    int m_countTarget = 0;
    int m_countDone = 0;
    bool m_postpone = false;
    QString shouldBeThere;
    bool m_split = false;
    QString m_reportPrefix;
    int m_startTime = -1;
    bool m_extraction = false;
    bool m_divX265Call = false;
    bool m_encoderProgress = false;
    bool m_soxFlag = false;
    bool m_lameHelper2 = false;
    int m_soxCacheTotal = 0;
    int m_soxCacheFed = 0;
    double m_aftenFrameCount = 0;
    double m_faacFrameCount = 0;
    int m_priority = -19;
    QString m_tsMuxeRVersion;
    int m_stallLimitMs = defaultStallLimitMs;
    bool m_stopStalledTools = false;
    // Why the running chain was stopped as stalled; empty while it was not.
    QString m_stallReason;
    double m_currentLength = 0;
    double m_frameCount = 0;
    qint64 m_inputSize = 0;
    QMultiMap<QString, QString> m_tempFiles;
    // The check of the job's result and what follows from it.
    ResultVerification *m_verification = nullptr;
    // The step's FINISHED waits for its result's verdict.
    bool m_verdictDue = false;
    QMap<QString, QString> m_renamedOutputs;
    // Canonical temp and output folders of the parent's records.
    JobFiles::Folders m_folders;
    QStringList m_finalOutputs;
    // When this run of the job began.
    QDateTime m_runStart;
    // The files the job's steps brought into being: only these are ever
    // removed as unfinished results or leftovers of a job that did not
    // finish.
    JobFileRecord m_written;
    QString m_publishedRecord;
    // What of its finished steps goes with a job that did not finish.
    QStringList m_filesThatGo;
    // When the step under way began (milliseconds since the epoch).
    qint64 m_stepSinceMs = 0;
    // While a chain runs: the files its tools bring into being reach the
    // record (and the saved queue) with their identity soon after they
    // appear, so that after a crash they can go, and only they.
    QTimer *m_fileWatch = nullptr;
    static constexpr int fileWatchIntervalMs = 500;
    // False from the start of a step's chain until its outputs passed their
    // checks: what it wrote until then is no result.
    bool m_stepEnded = true;
    // Why the step under way may not write where it means to; empty when it
    // may.
    QString m_stepWriteRefusal;
    bool m_recordsFromList = false;
    bool m_storedRecordsChecked = false;
    // Files the job leaves as they are (said once): nothing shows it made them.
    QStringList m_leftFiles;
    // Read by the running step as its older list says, unproven.
    // Counts the steps begun: the late clean-up of a stopped tool leaves
    // alone what a step begun after it writes under the same names.
    quint64 m_stepNumber = 0;
    bool m_folderCheckDue = false;
    // Output folder -> the running step's working folder in it.
    QHash<QString, QString> m_workingFolders;
    // Working name -> the name it goes to when the step ends well.
    QHash<QString, QString> m_placing;
    // The indexer's log file, and whether it was there before the indexer ran.
    QString m_indexerLog;
    bool m_indexerLogExisted = true;
    QString m_parentJobId;
    // What the output parsers of the running sub-job read and write.
    ToolOutputState m_outputState;
};
