#pragma once

#include "core/process/ToolProcess.h"

#include <QHash>
#include <QObject>

class MessageText;
#include <QPointer>
#include <QString>

class AnalysisPrefetch;
struct PrefetchedRun;

// What a tool printed on each channel, exactly as the analyser's parser saw
// it after a successful run.
struct CachedToolOutput
{
    QString standardOutput;
    QString standardError;
    bool isEmpty() const { return standardOutput.isEmpty() && standardError.isEmpty(); }
    bool operator==(const CachedToolOutput &other) const
    {
        return standardOutput == other.standardOutput && standardError == other.standardError;
    }
};

// Command text of a finished analysis -> the tool's output, each channel kept
// apart, so that a cache hit hands the parser what a fresh run would. One
// cache is shared by all analysers of a session so that a command analysed
// before is not run again; analysers only read and insert, its owner keeps
// it alive.
using AnalysisCache = QHash<QString, CachedToolOutput>;

// Base of every input analyser: runs one external tool on one input, collects
// its output and turns it (in the subclass) into named text results.
//
// Creator's order: construct (parent = creator), setToolPath for each tool,
// setCache (and setPrefetch), ids and options, connect finished(), setMode,
// start(input). When finished() arrives read value(key) and runFailed(),
// then delete the analyser (deleteLater, or delete: finished() is always the
// last thing an analyser does and never comes from inside a signal of its
// tool process).
//
// Every start ends with exactly one finished(): after a normal run, a cache
// hit (inside start), an empty command, a tool that cannot start, crashes,
// exits with a code the analyser does not accept, or stays silent longer than
// timeout(). A failed run is neither analysed nor cached; runFailed() and
// failureReason() tell the creator.
//
// What a subclass provides:
//  - a constructor that sets its object name;
//  - createCall(input): sets m_running = 1 first, returns the command as a
//    command text built with CommandText::join / quotePath (core/CommandText.h)
//    so that every argument travels exactly (empty text: no command possible).
//    The base splits that text back with CommandText, never with a shell,
//    and the text is the run's cache key;
//  - analyseData(): parses m_outData / m_errData into results (setValue).
// It may override start() and processFinished() to drive several runs; it
// must then test runFailed() instead of the exit code (a crash, a failed
// start or a time-out arrives with exit code -1 and an outcome that did not
// exit), and end with finishRun() or its own finished().
class Analyser : public QObject
{
    Q_OBJECT
public:
    explicit Analyser(QObject *parent = nullptr);
    ~Analyser() override;

    void setToolPath(const QString &toolName, const QString &path);
    QString toolPath(const QString &toolName) const;
    void setCache(AnalysisCache *cache);
    AnalysisCache *cache() const { return m_cache; }
    // Runs started ahead for this analysis (null: none). A start whose
    // command is not in the cache but held there takes that run instead of
    // starting the tool (takePrefetched).
    void setPrefetch(AnalysisPrefetch *prefetch);
    // The command text a start on input would run now (empty: none), built
    // without running anything; the analyser stays idle.
    QString plannedCall(const QString &input);
    void setAudioID(const QString &id);
    void setVideoID(const QString &id);
    QString audioID() const { return m_audioId; }
    QString videoID() const { return m_videoId; }
    int mode() const { return m_mode; }
    // The input given to the last start (as the subclass keeps it).
    QString input() const { return m_input; }

    // Results.
    void setValue(const QString &key, const QString &value);
    QString value(const QString &key) const;

    // Outcome of the last run (valid once finished() came).
    bool runFailed() const { return m_failed; }
    QString failureReason() const { return m_failureReason; }
    // Whether the failure was already sent as an ERROR, so that the creator
    // does not report it a second time.
    bool failureReported() const { return m_failureReported; }
    // The last run failed only because its tool was stopped from outside:
    // the program is ending (its tools are stopped, new ones refused). That
    // is no fault of the input, so no ERROR is sent for it; the creator
    // ends its work instead of going on.
    bool runStopped() const { return m_runStopped; }
    bool isRunning() const { return m_running != 0; }
    // A failure of the run is kept to the debug file, not sent as an ERROR:
    // for a run whose creator reads another tool where it fails, and that
    // tool reports.
    void setFailuresUnreported(bool unreported) { m_failuresUnreported = unreported; }

    // Longest time a tool may stay silent (no output at all) before it is
    // killed and the run counts as failed; 0 disables the limit. Tools that
    // work long without printing need a larger value. A shorter silence is
    // only logged (ToolProcess's silence notice).
    void setTimeout(int milliseconds);
    int timeout() const { return m_timeoutMs; }
    static constexpr int defaultTimeoutMs = 180000;
    // Limits fitted to what a tool reads: a container's header and first
    // seconds, or ten seconds of packets.
    static constexpr int headerReadTimeoutMs = 60000;
    static constexpr int packetReadTimeoutMs = 20000;

    virtual void setMode(int mode);

protected:
    virtual void analyseData() = 0;
    virtual QString createCall(QString input) = 0;

public slots:
    virtual void start(QString inputfile);
    virtual void stop();

protected slots:
    virtual void collectData();
    virtual void processFinished(const ToolProcess::Outcome &outcome);

signals:
    void finished();
    void remove(QString typ, QString id);

protected:
    // Serves the run from the cache: hands the stored channels to the
    // analysis as a fresh run would and emits finished(). False on a miss (no
    // cache, no entry, or an empty entry).
    bool checkCache(const QString &call);
    // Stores the run's output (both channels as they are) under m_call (not
    // when m_call is empty) and analyses it; an output whose analysis failed
    // the run is not kept.
    void addToCache();
    // Serves the run from the prefetch's run of the same command: its output
    // and end arrive (from the event loop, once that tool has ended) as this
    // analyser's own run's would, so everything after it (exit code check,
    // failure report, analysis, cache) is the same. False when the prefetch
    // does not hold the call; the caller then launches the tool itself.
    bool takePrefetched(const QString &call);
    // Replaces the tool process by a fresh one.
    void createProcess();
    // Disconnects and stops the tool process and lets it go (it is deleted
    // later and its tool reaped without waiting); m_process becomes null.
    void releaseProcess();

    // Starts the tool of a command text on m_process (clearing m_outData,
    // m_errData and the failure state first), at idle priority, with the
    // silence time-out armed. False, after an ERROR, when the text does not
    // split into a program and arguments or there is no process; the caller
    // must then end the run itself (failRun + finishRun). A tool that does not
    // start is reported later through processFinished (FailedToStart). After
    // stop() a run needs a fresh process (createProcess) and then counts as a
    // new run.
    bool launch(const QString &call);

    // Whether a normal exit with this code is a successful run; default: 0.
    virtual bool exitCodeAccepted(int exitCode) const;

    // Analyses (and caches) the run's output; a run that printed nothing
    // fails with an ERROR instead. trace is sent before the analysis.
    void analyseCollectedData(const QString &trace);

    // Marks the current run as failed (the first reason is kept).
    void failRun(const QString &reason);
    // For analyseData: the output holds nothing the parser looks for (garbage,
    // another tool's text, a file the tool did not recognise). Fails the run
    // with an ERROR naming the tool and the input; addToCache then drops the
    // entry.
    void failUnrecognisedOutput(const QString &tool);
    // Sends the ERROR of a failed run, once per run; failureReported() tells
    // the creator. A stopped run (runStopped) sends only a trace.
    // A plain text is outside text as a whole (reasons hold names and tool
    // output): it is shown as written.
    void reportFailure(const QString &text);
    void reportFailure(const MessageText &text);
    // ERROR "%1 created an empty call!" and the run failed with it; the
    // caller then ends the run.
    void reportEmptyCall();
    void clearFailure();
    // ERROR report of a failed run: "Couldn't analyse <input>: " and the
    // reason, "Error code: %1, status: %2" and the collected outputs, each on
    // its own line.
    void reportFailedRun(const ToolProcess::Outcome &outcome);
    // m_running = 0, the "finished, mode" trace, finished(). Nothing of the
    // analyser may be touched afterwards: the receiver may have deleted it.
    void finishRun();

    // Output text that ends a run early (the tool wants an output file and
    // will print nothing more of use); empty disables the early stop.
    QString m_earlyStopMarker;

    QString m_audioId;
    QString m_videoId;
    int m_running = 0;
    int m_mode = 0;
    QString m_outData;
    QString m_errData;
    QString m_input;
    ToolProcess *m_process = nullptr;
    QHash<QString, QString> m_values;
    QHash<QString, QString> m_toolPaths;
    AnalysisCache *m_cache = nullptr;
    QString m_call;
    bool m_stopped = false;

private:
    void connectProcess(ToolProcess *process);
    void onProcessFinished(const ToolProcess::Outcome &outcome);
    void onOutput(ToolProcess::Channel channel, const QString &text);
    void onPrefetchedRun(const QString &call, const PrefetchedRun &run);

    int m_timeoutMs = defaultTimeoutMs;
    int m_earlyStopScanned = 0; // m_errData before this was already searched
    QString m_program;
    // The path it was started with.
    QString m_programPath;
    bool m_failed = false;
    bool m_failureReported = false;
    bool m_failuresUnreported = false;
    bool m_runStopped = false;
    QString m_failureReason;
    QPointer<AnalysisPrefetch> m_prefetch;
    QString m_claimedCall; // the prefetched run this run waits for
};
