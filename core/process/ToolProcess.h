#pragma once

#include "core/CommandText.h"
#include "core/process/ToolOutputReader.h"
#include "platform/FileIdentity.h"
#include "platform/ProcessControl.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QMetaType>
#include <QObject>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <vector>

class QTimer;

namespace Platform {
class ConfinementRules;
}

// The exit status and error kinds of a tool, for code outside this folder
// that reports them by these names.
using ToolExitStatus = QProcess::ExitStatus;
using ToolProcessError = QProcess::ProcessError;

// Runs one external tool, or a chain of up to three joined stdout to stdin
// (with, beside it, a tool that writes into a FIFO the chain reads), for
// every part of the program that starts a tool. Program and arguments
// come as a list (CommandText::parse gives them from a command text); no
// shell is ever involved. Standard input is the null device unless the caller
// feeds it.
//
// Output of each channel is decoded as UTF-8 across reads (a character split
// between two reads is kept for the next; NUL characters of binary garbage
// are dropped) and handed out as text chunks and as complete lines, cut at
// "\n" and "\r" (tools end progress lines with "\r" alone). A line split
// between reads is kept until it is complete; the unfinished last line comes
// at the end of the run. Empty lines are dropped. The work per read is linear
// in the bytes read, however long a line grows. On request the whole decoded
// text (collectedText) or the raw bytes (rawOutput) of each channel are kept.
//
// Every start() ends with exactly one finished(outcome), always from the
// event loop (never inside start() or stop()), after every process of the
// run has ended and its last output has been handed out. Nothing is emitted
// after finished(). A receiver of finished() may delete the ToolProcess; the
// receiver of an output or stall signal must use deleteLater.
//
// A silence watch ends a run whose tools print nothing on any channel for
// silenceTimeout() (outcome TimedOut); separately, once per silent stretch,
// after silenceNoticeInterval() without output, silentFor() tells that the
// tools have been quiet that long, without ending anything.
//
// A stall watch (off unless set) tells when the tools have printed nothing
// and used no CPU time, with all they started, for stallTimeout(): stalled()
// once per stalled stretch, stallEnded() when they print or work again. A
// suspended run is held, not stalled.
//
// Each tool leads a process group of its own, and every signal that stops,
// suspends or kills a tool goes to its group, so that what a tool started
// (the encoder a wrapper script runs, say) ends with it; members of a group
// that outlive their tool are ended too. stop() terminates every tool, kills
// the ones still alive after the grace period, and never waits; no output
// signal comes after it. Destroying a ToolProcess whose tools still run hands
// them to the process-wide reaper, which ends them the same way;
// ToolProcessRegistry tells when all of them are gone.
class ToolProcess : public QObject
{
    Q_OBJECT
public:
    enum class Channel { StandardOutput, StandardError };
    Q_ENUM(Channel)

    enum class Result {
        Finished,      // every process exited normally with code 0
        NonZeroExit,   // a process exited normally with another code
        Crashed,       // a process died of a signal
        FailedToStart, // a program could not be started
        TimedOut,      // the silence limit ended the run
        Stopped,       // stop() ended the run
    };
    Q_ENUM(Result)

    struct Outcome
    {
        Result result = Result::Finished;
        int exitCode = 0; // of the process that decided the result; -1 when it has none
        QString text;     // short, for logs and error reports
        // Which process of a chain decided the result (0 for a single tool).
        int processIndex = 0;
        bool succeeded() const { return result == Result::Finished; }
        // A normal exit, whatever its code.
        bool exited() const { return result == Result::Finished || result == Result::NonZeroExit; }
    };

    static constexpr int maxChainLength = 3;
    static constexpr int defaultSilenceNoticeMs = 30000;
    static constexpr int defaultStopGraceMs = 3000;

    explicit ToolProcess(QObject *parent = nullptr);
    ~ToolProcess() override;

    // One tool, or a chain (each process's standard output feeds the next
    // one's standard input; standard output of the last is the Standard-
    // Output channel, standard error of every process the StandardError
    // channel). Takes effect at the next start().
    void setCommand(const CommandText::Command &command);
    void setCommand(const QString &program, const QStringList &arguments);
    void setChain(const QVector<CommandText::Command> &commands);
    QVector<CommandText::Command> commands() const { return m_commands; }
    // A tool that runs beside the chain, joined to nothing: it writes into
    // the FIFO fifo, which the first tool of the chain opens and reads. It is process
    // 0 of the run (processId, Outcome::processIndex; the chain's tools
    // follow it) and lives and dies with the chain: stopped, prioritised and
    // failed together with it. Its standard output and standard error both
    // come on the StandardError channel. Neither side of the FIFO is left
    // waiting for a partner that is gone: when the writer ends, a reader
    // still waiting to open the FIFO reads an end of data; when the chain has
    // ended, a writer still waiting fails at its first write. An empty
    // program removes the writer. Takes effect at the next start().
    void setFifoWriter(const CommandText::Command &writer, const QString &fifo);
    // Processes of the run: the FIFO writer, if any, and the chain.
    int processCount() const { return m_commands.size() + (m_writer.isEmpty() ? 0 : 1); }
    // File name of the first program, for messages ("ffmpeg").
    QString toolName() const;

    void setWorkingDirectory(const QString &folder) { m_workingDirectory = folder; }
    // Where the tools of the next runs make their temporary files when they
    // go by TMPDIR (TMPDIR, TMP and TEMP set to folder); empty leaves the
    // program's own. A confined tool may write only in its folders.
    void setTemporaryFolder(const QString &folder) { m_temporaryFolder = folder; }
    // Normal leaves the child's priority alone.
    void setPriority(Platform::ProcessPriority priority) { m_priority = priority; }
    // When set, standard input of the (first) tool is open for write() and
    // closeInput(); otherwise it reads the null device.
    void setFeedsInput(bool feeds) { m_feedsInput = feeds; }
    qint64 write(const QByteArray &bytes);
    void closeInput();
    // Standard error of every process goes to the null device unread.
    void setDiscardStandardError(bool discard) { m_discardStandardError = discard; }
    // Keeps the whole decoded text of each channel for collectedText().
    void setCollectOutput(bool collect) { m_collectOutput = collect; }
    // Keeps the bytes of each channel as the tools wrote them, for rawOutput().
    void setCollectRawOutput(bool collect) { m_collectRawOutput = collect; }
    // Standard output is binary data (decoded samples, pictures): it comes
    // only as bytesRead() chunks, never decoded as text.
    void setBinaryStandardOutput(bool binary) { m_binaryStandardOutput = binary; }

    // The tools of the next runs, and all they start, may create, write and
    // remove files only beneath folders and write only the files of files
    // (and the null device, and the FIFO of a FIFO writer); they read what
    // they like. Every run is
    // confined so: until this is called, to nothing but the null device. A
    // file of files that is not there is made, empty, for each run (the rule
    // needs a file to hold) and goes again after the run when the run left
    // it as it was made. The kernel enforces it where it offers a way
    // (confinementAvailable); a run whose rules the kernel refuses (or that
    // names a file with other names) ends as FailedToStart, and a tool that
    // could not restrict itself exits with code 126 before it runs.
    void setWriteConfinement(const QStringList &folders, const QStringList &files);
    QStringList writableFolders() const { return m_writableFolders; }
    QStringList writableFiles() const { return m_writableFiles; }
    // Whether the last start() ran its tools confined.
    bool ranConfined() const { return m_runConfined; }
    static bool confinementAvailable();

    // Silence that ends the run as TimedOut; 0 (the default) disables.
    void setSilenceTimeout(int milliseconds);
    int silenceTimeout() const { return m_silenceTimeoutMs; }
    // Silence after which silentFor() is sent, once per silent stretch; 0
    // disables.
    void setSilenceNoticeInterval(int milliseconds);
    int silenceNoticeInterval() const { return m_silenceNoticeMs; }
    // Time stop() gives the tools to end after SIGTERM before SIGKILL.
    void setStopGracePeriod(int milliseconds) { m_stopGraceMs = qMax(0, milliseconds); }
    // Time without output and without CPU time after which stalled() is sent;
    // 0 (the default) disables the watch. The tools are looked at every few
    // seconds (more often for a short time), never more than one /proc read
    // per process each time.
    void setStallTimeout(int milliseconds);
    int stallTimeout() const { return m_stallTimeoutMs; }

    // Starts the run. Refused (false, nothing emitted) while a run is going
    // on. An empty or overlong chain, or an empty program, ends the run as
    // FailedToStart with its finished() from the event loop.
    bool start();
    bool isRunning() const { return m_state != State::Idle; }
    // The run's result is decided (a tool failed, or stop() was called);
    // what the tools print from then on is their way out, not the reason.
    bool isDecided() const { return m_state != State::Idle && m_decided; }
    // Terminates, then kills after the grace period; the run ends with
    // Stopped (unless it had already decided another result). Never blocks.
    void stop();
    // Process id of the first (or index-th) tool, the FIFO writer counted
    // first; 0 when it does not run.
    qint64 processId(int index = 0) const;

    // Whole decoded text of a channel so far (setCollectOutput); a reference,
    // not a copy. Cleared by the next start().
    const QString &collectedText(Channel channel) const;
    // Moves the collected text out, leaving the channel empty.
    QString takeCollectedText(Channel channel);
    // Whole undecoded output of a channel so far (setCollectRawOutput); a
    // reference, not a copy. Cleared by the next start().
    const QByteArray &rawOutput(Channel channel) const;
    const Outcome &outcome() const { return m_outcome; }

    // "<tool> has printed nothing for N s", the text runners log for silentFor().
    static QString silenceNoticeText(const QString &toolName, int seconds);

    // Stops every running tool of the program (for example on SIGINT or
    // SIGTERM to the program, from its event-loop handler). Processes end
    // asynchronously; ToolProcessRegistry::allReaped() tells when all are.
    static void stopAll();
    // Once the program is ending no tool starts any more: every start()
    // ends its run as Stopped without starting anything, as it does from
    // the moment a termination signal comes (before the event loop hears of
    // it). Set when the end is asked for; tests that go on afterwards clear it.
    static void setQuitting(bool quitting);
    static bool isQuitting();
    // ToolProcess objects alive now.
    static int liveCount();
    // Starts a program that outlives the program and is not watched (the
    // queue-end command): program plus arguments, no shell, stdin from the
    // null device. False with *error when it could not be started.
    static bool startDetached(const QString &program, const QStringList &arguments, QString *error = nullptr);

signals:
    // A decoded chunk of one channel, as it arrived.
    void outputRead(ToolProcess::Channel channel, const QString &text);
    // A chunk of standard output as it arrived (setBinaryStandardOutput).
    void bytesRead(const QByteArray &bytes);
    // The lines one read completed (or, at the end, the unfinished last one).
    void linesRead(ToolProcess::Channel channel, const QStringList &lines);
    // The tools have printed nothing for this many seconds.
    void silentFor(int seconds);
    // The tools have printed nothing and used no CPU time for this many
    // seconds; then stallEnded() once they print or work again.
    void stalled(int seconds);
    void stallEnded();
    void finished(const ToolProcess::Outcome &outcome);

private:
    enum class State { Idle, Running, Ending };
    struct Part;

    void startPart(int index);
    void readPart(Part &part);
    void readChannel(Part &part, Channel channel);
    void onPartFinished(Part *part, int exitCode, bool crashed);
    void onPartError(Part *part, int error);
    void partEnded(Part &part);
    void decide(Result result, int exitCode, const QString &text, int index);
    void terminateAll(bool killNow);
    void flushAndFinish();
    void noteOutput();
    void armSilenceTimer();
    void onSilenceTick();
    void onStallTick();
    // The CPU time and processes of the running tools with their descendants
    // differ from the last look, or the run is suspended.
    bool toolsWorked();
    void handOver(QProcess *process);
    void releaseFifoPartner(quint64 run);
    bool chainEnded() const;
    Part *firstChainPart() const;
    // The part that reads what part writes (none for the last).
    const Part *readerOf(const Part &part) const;
    void emitChunk(Channel channel, ToolOutputReader &reader, const QByteArray &bytes);
    QString programName(int index) const;

    QVector<CommandText::Command> m_commands;
    CommandText::Command m_writer;
    QString m_writerFifo;
    // Writer (if any) and chain, as the running processes were started.
    QVector<CommandText::Command> m_runCommands;
    QString m_runFifo;
    int m_sideCount = 0; // processes of the run before the chain
    QString m_workingDirectory;
    QString m_temporaryFolder;
    Platform::ProcessPriority m_priority = Platform::ProcessPriority::Normal;
    bool m_feedsInput = false;
    bool m_discardStandardError = false;
    bool m_collectOutput = false;
    bool m_collectRawOutput = false;
    bool m_binaryStandardOutput = false;
    int m_silenceTimeoutMs = 0;
    int m_silenceNoticeMs = defaultSilenceNoticeMs;
    int m_stopGraceMs = defaultStopGraceMs;
    QStringList m_writableFolders;
    QStringList m_writableFiles;
    bool m_runConfined = false;
    // The run's ruleset while its tools are being started.
    std::unique_ptr<Platform::ConfinementRules> m_rules;
    // The files of the rules this run made, as they were made.
    QVector<QPair<QString, Platform::FileIdentity>> m_madeForRun;
    void makeMissingFiles();
    void dropUntouchedFiles();

    State m_state = State::Idle;
    std::vector<std::unique_ptr<Part>> m_parts;
    std::unique_ptr<ToolOutputReader> m_outReader;
    Outcome m_outcome;
    bool m_decided = false;
    // A writer of the chain killed by a broken pipe while the tool it fed
    // still ran: that tool's own end says why (it failed, or stopped reading
    // on purpose), so the writer's crash decides only if that one ends well.
    Outcome m_brokenPipe;
    const Part *m_brokenPipeReader = nullptr;
    bool m_stopRequested = false;
    QString m_collected[2];
    QByteArray m_raw[2];
    QTimer *m_silenceTimer = nullptr;
    QTimer *m_graceTimer = nullptr;
    QTimer *m_stallTimer = nullptr;
    int m_stallTimeoutMs = 0;
    qint64 m_lastWorkMs = 0;
    quint64 m_cpuTicks = 0;
    QVector<qint64> m_treeProcesses;
    bool m_stallReported = false;
    qint64 m_stallReportedMs = 0;
    QElapsedTimer m_clock;
    qint64 m_lastOutputMs = 0;
    bool m_noticeSent = false;
    quint64 m_run = 0;
};

Q_DECLARE_METATYPE(ToolProcess::Outcome)

// Knows every tool process of the program: running ToolProcess objects and
// processes handed over by destroyed ones until they are reaped.
class ToolProcessRegistry : public QObject
{
    Q_OBJECT
public:
    static ToolProcessRegistry *instance();
    // Child processes not yet reaped (of live ToolProcess objects and
    // handed-over ones).
    int runningCount() const { return m_running; }
    bool isAllReaped() const { return m_running == 0; }

signals:
    // The last running child process was reaped.
    void allReaped();

private:
    friend class ToolProcess;
    explicit ToolProcessRegistry(QObject *parent);
    ~ToolProcessRegistry() override;
    void processStarted();
    void processReaped();
    // Ends what is left of the process group of a tool that is gone: killed
    // after the grace period unless it ended by then, and counted as running
    // until it is empty.
    void endGroup(qint64 pgid, int graceMs);
    void watchGroup(qint64 pgid);

    QVector<ToolProcess *> m_live;
    int m_running = 0;
    // Leftover groups being ended, by group id.
    struct EndingGroup
    {
        qint64 killAt = 0; // on m_groupClock
        bool killed = false;
    };
    QHash<qint64, EndingGroup> m_groups;
    QElapsedTimer m_groupClock;
};
