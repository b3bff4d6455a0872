/*
 * Runs one external tool on an input and hands its output to the subclass for parsing. start()
 * gets the command from createCall() and tries the cache, then the record of stalled tools, then a
 * run started ahead, and only then launches the tool itself. Output and end of a launched or a
 * claimed run meet in onOutput() and onProcessFinished(); processFinished() then reports the
 * failure or analyses, and finishRun() tells the creator. m_stopped makes late events harmless,
 * while the failure flags decide between report and analysis.
 */
#include "input/analysers/Analyser.h"

#include "core/CommandText.h"
#include "core/helpers/ToolOutputLines.h"
#include "core/messaging/MessageText.h"
#include "core/messaging/Messaging.h"
#include "core/process/ToolStalls.h"
#include "input/analysers/AnalyserTools.h"
#include "input/analysers/AnalysisPrefetch.h"
#include "platform/ProcessControl.h"

#include <QDir>
#include <QFileInfo>

// The process is made here already, so a first start() finds one. A subclass whose tool has no use
// for the early stop clears the marker.
Analyser::Analyser(QObject *parent)
    : QObject(parent)
    , m_earlyStopMarker(QStringLiteral("Must supply at least one output file"))
{
    setObjectName(QStringLiteral("Generic analyser"));
    createProcess();
}

Analyser::~Analyser()
{
    // Disconnects before stopping, so that ending the tool cannot call back into an object being
    // destroyed.
    releaseProcess();
}

void Analyser::setToolPath(const QString &toolName, const QString &path)
{
    m_toolPaths.insert(toolName, path);
}

QString Analyser::toolPath(const QString &toolName) const
{
    return m_toolPaths.value(toolName);
}

void Analyser::setCache(AnalysisCache *cache)
{
    m_cache = cache;
}

void Analyser::setPrefetch(AnalysisPrefetch *prefetch)
{
    m_prefetch = prefetch;
}

// For an idle analyser only, since it replaces m_input and clears the running flag. Ids, mode and
// options must already be set: the text has to equal that of the later start() for a run started
// ahead to be found.
QString Analyser::plannedCall(const QString &input)
{
    m_input = input;
    const QString call = createCall(input);
    // createCall() has set it to 1; left so, the real start() would be refused as already running.
    m_running = 0;
    return call;
}

void Analyser::setAudioID(const QString &id)
{
    m_audioId = id;
}

void Analyser::setVideoID(const QString &id)
{
    m_videoId = id;
}

void Analyser::setMode(int mode)
{
    m_mode = mode;
    sendMessage(ANALYSIS, QStringLiteral("Analyser ") + objectName() + QStringLiteral(" set to mode: ")
                              + QString::number(mode));
}

void Analyser::setValue(const QString &key, const QString &value)
{
    // A later value for the same key replaces the earlier one. Neither start() nor launch()
    // empties the map, so results of several runs add up.
    m_values.insert(key, value);
    sendMessage(ANALYSIS, QStringLiteral("  -> found ") + key, value);
}

QString Analyser::value(const QString &key) const
{
    // A key that was never set gives an empty text, the same as a value that is empty.
    return m_values.value(key);
}

void Analyser::setTimeout(int milliseconds)
{
    // Negative values become 0, which means no limit. The limit is kept here as well as on the
    // process, because createProcess() has to arm each replacement with it.
    m_timeoutMs = qMax(0, milliseconds);
    if (m_process)
        m_process->setSilenceTimeout(m_timeoutMs);
}

void Analyser::start(QString inputfile)
{
    // The refused call sends no finished() of its own; the run in progress goes on untouched.
    if (m_running == 1) {
        sendMessage(ERROR, tr("%1 is already started analysing").arg(objectName()), inputfile);
        return;
    }
    // Needed here although launch() clears too: an empty command, a cache hit or a known stall
    // never gets that far.
    clearFailure();
    m_input = inputfile;
    const QString call = createCall(inputfile);
    if (call.isEmpty()) {
        reportEmptyCall();
        finishRun();
        return;
    }
    sendMessage(ANALYSIS, objectName() + QStringLiteral(" calling"), call);
    // The key under which addToCache() stores the output. launch() does not set it, so a subclass
    // that launches another command must update it, or that output is stored under the first
    // command.
    m_call = call;
    // On a hit finished() has already been sent, so no member may be touched after this.
    if (checkCache(call))
        return;
    const CommandText::Command command = CommandText::parse(call);
    // Asked only after the cache, so an answer already stored is still used. A command that cannot
    // be split skips this test and is reported by launch().
    if (!command.isEmpty() && ToolStalls::gaveUpOn(command.program, inputfile)) {
        // It was ended for its silence on this input already.
        failRun(tr("%1 stopped answering on %2 before; the analysis goes on without it.")
                    .arg(QFileInfo(command.program).fileName(), QDir::toNativeSeparators(inputfile)));
        sendMessage(LOG, failureReason());
        finishRun();
        return;
    }
    if (!m_process) {
        sendMessage(ERROR, tr("Analyzer Process is NULL(1)!"));
        failRun(tr("Analyzer Process is NULL(1)!"));
        finishRun();
        return;
    }
    if (takePrefetched(call))
        return;
    // launch() has already recorded the reason; only the end of the run is left to do.
    if (!launch(call))
        finishRun();
}

bool Analyser::launch(const QString &call)
{
    m_stopped = false; // a run on a fresh process is a new run
    clearFailure();
    // onOutput() appends, so text of an earlier run would be parsed again. The scan position
    // counts into m_errData and has to return to 0 with it.
    m_outData.clear();
    m_errData.clear();
    m_earlyStopScanned = 0;
    if (!m_process) {
        sendMessage(ERROR, tr("Analyzer Process is NULL(1)!"));
        failRun(tr("Analyzer Process is NULL(1)!"));
        return false;
    }
    QString error;
    const CommandText::Command command = CommandText::parse(call, &error);
    if (command.isEmpty()) {
        const QString reason = tr("%1 could not read its command: %2").arg(objectName(), error);
        failRun(reason);
        reportFailure(reason);
        return false;
    }
    // The bare file name serves the messages; the full path is what the stall record is asked for
    // and told.
    m_program = QFileInfo(command.program).fileName();
    m_programPath = command.program;
    m_process->setObjectName(objectName() + QStringLiteral("_analyser_mode_") + QString::number(m_mode));
    m_process->setCommand(command);
    m_process->setSilenceTimeout(m_timeoutMs);
    // False means only that the process is still busy; a tool that cannot be started is reported
    // later, through the finished signal.
    if (!m_process->start()) {
        const QString reason = tr("%1 is still running its last tool.").arg(objectName());
        sendMessage(ERROR, reason);
        failRun(reason);
        return false;
    }
    return true;
}

bool Analyser::checkCache(const QString &call)
{
    if (!m_cache)
        return false;
    const auto entry = m_cache->constFind(call);
    // An entry without text counts as a miss, so the tool runs again.
    if (entry == m_cache->constEnd() || entry->isEmpty())
        return false;
    sendMessage(ANALYSIS, QStringLiteral("     ") + objectName() + QStringLiteral(" cache hit,..."));
    m_outData = entry->standardOutput;
    m_errData = entry->standardError;
    analyseData();
    m_running = 0;
    // Lets go of the process that was not needed. m_process is null after a hit, so an analyser
    // that goes on with another command must call createProcess() first.
    stop();
    finishRun();
    return true;
}

bool Analyser::takePrefetched(const QString &call)
{
    if (!m_prefetch || !m_prefetch->holds(call))
        return false;
    // Split before the claim, so that a command that cannot be read does not take the run away
    // from the prefetch.
    const CommandText::Command command = CommandText::parse(call);
    if (command.isEmpty())
        return false;
    if (!m_prefetch->claim(call, this, [this, call](const PrefetchedRun &run) { onPrefetchedRun(call, run); }))
        return false;
    // What launch() does for a run of its own.
    m_stopped = false;
    clearFailure();
    m_outData.clear();
    m_errData.clear();
    m_earlyStopScanned = 0;
    m_program = QFileInfo(command.program).fileName();
    m_programPath = command.program;
    // onPrefetchedRun() compares with this, and it is set only after claim() has returned; the
    // callback must therefore come later, from the event loop.
    m_claimedCall = call;
    sendMessage(ANALYSIS, QStringLiteral("     ") + objectName() + QStringLiteral(" takes the run started ahead,..."));
    return true;
}

void Analyser::onPrefetchedRun(const QString &call, const PrefetchedRun &run)
{
    // A run claimed before a stop() or for another command is dropped here.
    if (m_stopped || m_claimedCall != call)
        return;
    // Cleared before the output is replayed, so a second delivery would no longer match.
    m_claimedCall.clear();
    if (!run.standardOutput.isEmpty())
        onOutput(ToolProcess::Channel::StandardOutput, run.standardOutput);
    if (!run.standardError.isEmpty() && !m_stopped)
        onOutput(ToolProcess::Channel::StandardError, run.standardError);
    if (m_stopped)
        return; // the early stop ended the run
    onProcessFinished(run.outcome);
}

void Analyser::addToCache()
{
    // Stored before the analysis, so the cache holds the raw text even if analyseData() changes
    // the members. A failed analysis takes the entry out again, and the next start() runs the tool
    // anew.
    if (m_cache && !m_call.isEmpty())
        m_cache->insert(m_call, CachedToolOutput{m_outData, m_errData});
    analyseData();
    if (runFailed() && m_cache && !m_call.isEmpty())
        m_cache->remove(m_call);
}

void Analyser::createProcess()
{
    releaseProcess();
    m_process = new ToolProcess(this);
    // Analysis runs beside the user's work: the tool gets the idle class.
    m_process->setPriority(Platform::ProcessPriority::Idle);
    m_process->setSilenceTimeout(m_timeoutMs);
    AnalyserTools::logSilence(m_process);
    connectProcess(m_process);
}

// The process's signals only queue the work: the handlers may end the run,
// let go of the process or (through finished()) let the creator delete the
// analyser, none of which may happen inside a signal of the process. Events
// of a process that was released meanwhile are dropped.
void Analyser::connectProcess(ToolProcess *process)
{
    // The captured pointer is only compared, never followed, as the process may be gone by then.
    // Both connections are queued, which keeps output that was signalled before the end ahead of
    // it.
    connect(process, &ToolProcess::outputRead, this,
            [this, process](ToolProcess::Channel channel, const QString &text) {
                if (process == m_process)
                    onOutput(channel, text);
            },
            Qt::QueuedConnection);
    connect(process, &ToolProcess::finished, this,
            [this, process](const ToolProcess::Outcome &outcome) {
                if (process == m_process)
                    onProcessFinished(outcome);
            },
            Qt::QueuedConnection);
}

void Analyser::releaseProcess()
{
    if (!m_process)
        return;
    ToolProcess *process = m_process;
    // Disconnecting does not take back calls already queued; they are dropped because their
    // process no longer equals m_process.
    m_process = nullptr;
    disconnect(process, nullptr, this, nullptr);
    process->stop();
    process->deleteLater();
}

void Analyser::onOutput(ToolProcess::Channel channel, const QString &text)
{
    if (m_stopped)
        return;
    (channel == ToolProcess::Channel::StandardOutput ? m_outData : m_errData) += text;
    collectData();
}

void Analyser::collectData()
{
    if (m_stopped || !m_process || m_earlyStopMarker.isEmpty())
        return;
    // Guards against a subclass that has shortened or replaced m_errData since the last scan.
    if (m_earlyStopScanned > m_errData.size())
        m_earlyStopScanned = 0; // the text was replaced
    // Starts one marker length before the old end, so a marker split over two chunks is found:
    // with 100 characters searched and a marker of 36, the search begins at 64. qMax keeps the
    // start from going below 0.
    if (m_errData.indexOf(m_earlyStopMarker, qMax(0, m_earlyStopScanned - m_earlyStopMarker.size())) >= 0) {
        // The marker itself becomes the failure reason, and no ERROR is sent. stop() has cleared
        // the running flag before finished() goes out.
        failRun(m_earlyStopMarker);
        stop();
        emit finished();
        return;
    }
    m_earlyStopScanned = m_errData.size();
}

void Analyser::onProcessFinished(const ToolProcess::Outcome &outcome)
{
    if (m_stopped)
        return;
    // Pairs with the gaveUpOn() test in start(). An exit with any code counts as an answer;
    // crashes, failed starts and stops leave the record as it is.
    if (outcome.result == ToolProcess::Result::TimedOut) {
        // The failure names it; the analysis goes on without it, and
        // nothing later waits on it again for this input.
        ToolStalls::noteGaveUp(m_programPath, m_input);
    } else if (outcome.result == ToolProcess::Result::Finished || outcome.result == ToolProcess::Result::NonZeroExit) {
        ToolStalls::noteAnswered(m_programPath, m_input);
    }
    switch (outcome.result) {
    case ToolProcess::Result::Finished:
    case ToolProcess::Result::NonZeroExit:
        // A subclass may accept codes other than 0; such a run is analysed like a successful one.
        if (!exitCodeAccepted(outcome.exitCode))
            failRun(tr("%1 exited with code %2.").arg(m_program, QString::number(outcome.exitCode)));
        break;
    case ToolProcess::Result::Stopped:
        // Its own stops are ignored above: this one ends the program.
        m_runStopped = true;
        failRun(outcome.text);
        break;
    case ToolProcess::Result::TimedOut:
    case ToolProcess::Result::FailedToStart:
        // A tool that hung or could not start is the tool's fault, not the
        // file's: no report read in its place would say it.
        m_failuresUnreported = false;
        failRun(outcome.text);
        break;
    case ToolProcess::Result::Crashed:
        failRun(outcome.text);
        break;
    }
    // The failure is recorded by now, so an override can rely on runFailed() and add its own
    // checks before calling the base.
    processFinished(outcome);
}

bool Analyser::exitCodeAccepted(int exitCode) const
{
    return exitCode == 0;
}

void Analyser::processFinished(const ToolProcess::Outcome &outcome)
{
    if (m_stopped)
        return;
    // Each process serves one run; a subclass that starts another from here needs createProcess()
    // first.
    releaseProcess();
    sendMessage(ANALYSIS, objectName() + QStringLiteral(" process finished()"));
    if (runFailed())
        reportFailedRun(outcome);
    else
        analyseCollectedData(QStringLiteral("-> analyzing collected data..."));
    finishRun();
}

void Analyser::analyseCollectedData(const QString &trace)
{
    // Output on one channel is enough, so a tool that prints only to the error channel is still
    // analysed.
    if (m_outData.isEmpty() && m_errData.isEmpty()) {
        failRun(tr("%1 gave no output.").arg(m_program));
        reportFailure(failureReason());
        return;
    }
    sendMessage(ANALYSIS, trace);
    addToCache();
}

// Sends no finished() itself; collectData() and checkCache() do so after calling it. Clearing the
// claimed call makes a prefetched run that arrives later be ignored.
void Analyser::stop()
{
    sendMessage(TOOLS, QStringLiteral("CLOSING"));
    m_running = 0;
    m_stopped = true;
    m_claimedCall.clear();
    releaseProcess();
}

void Analyser::failRun(const QString &reason)
{
    if (m_failed)
        return;
    m_failed = true;
    m_failureReason = reason;
}

void Analyser::failUnrecognisedOutput(const QString &tool)
{
    failRun(tr("%1 gave no usable answer: its output holds none of the expected values.").arg(tool));
    reportFailure(MessageText(tr("Couldn't analyse %1: %2")).arg(m_input, failureReason()));
}

void Analyser::reportEmptyCall()
{
    const QString reason = tr("%1 created an empty call!").arg(objectName());
    failRun(reason);
    reportFailure(reason);
}

void Analyser::reportFailure(const QString &text)
{
    // The text goes in as an argument and not as the pattern, so a "%1" inside tool output is not
    // taken for a placeholder.
    reportFailure(MessageText(QStringLiteral("%1")).arg(text));
}

void Analyser::reportFailure(const MessageText &text)
{
    if (m_failureReported)
        return;
    // Set even when only a trace follows, so the creator does not report a stopped or deliberately
    // quiet run itself.
    m_failureReported = true;
    if (m_runStopped || m_failuresUnreported) {
        sendMessage(ANALYSIS, objectName() + (m_runStopped ? QStringLiteral(" stopped: ") : QStringLiteral(" failed: "))
                                  + text.toString());
        return;
    }
    sendMessage(ERROR, text);
}

// Leaves m_failuresUnreported alone: that is the creator's setting and no result of a run.
void Analyser::clearFailure()
{
    m_failed = false;
    m_failureReported = false;
    m_runStopped = false;
    m_failureReason.clear();
}

void Analyser::reportFailedRun(const ToolProcess::Outcome &outcome)
{
    // A tool that exits with code 3 gives "Error code: 3, status: 0"; after a crash the status is
    // 1.
    MessageText text = m_input.isEmpty()
                           ? MessageText(QStringLiteral("%1")).arg(failureReason())
                           : MessageText(tr("Couldn't analyse %1: %2")).arg(m_input, failureReason());
    // Status 0: the tool exited by itself; 1: it crashed, did not start or was ended.
    text = text + QStringLiteral("\r\n")
           + MessageText(tr("Error code: %1, status: %2")).arg(outcome.exitCode).arg(outcome.exited() ? 0 : 1);
    // The lines that say what went wrong, not the tool's banner; the whole
    // output goes to the debug file.
    const QString out = ToolOutputLines::relevant(m_outData);
    const QString err = ToolOutputLines::relevant(m_errData);
    if (!out.trimmed().isEmpty())
        text = text + QStringLiteral("\r\n") + MessageText(tr("outData: %1")).arg(out);
    if (!err.trimmed().isEmpty())
        text = text + QStringLiteral("\r\n") + MessageText(tr("errData: %1")).arg(err);
    text = text + QStringLiteral("\r\n");
    // The full text is sent only if the filter left something out of either channel; otherwise the
    // report already holds it all.
    if (out != m_outData || err != m_errData)
        sendMessage(TOOLS, objectName() + QStringLiteral(" output:\r\n") + m_outData + QStringLiteral("\r\n") + m_errData);
    reportFailure(text);
}

void Analyser::finishRun()
{
    // Cleared before the signal, so that a receiver may call start() again from its slot.
    m_running = 0;
    sendMessage(ANALYSIS, QStringLiteral("  ") + objectName() + QStringLiteral(" finished, mode"), m_mode);
    emit finished();
}
