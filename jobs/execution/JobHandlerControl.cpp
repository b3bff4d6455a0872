/*
 * Steers a job's process chain while it runs: changes its priority, suspends, resumes or drops it,
 * and turns tool errors into job state and messages. Nearly all of it works through the one
 * m_process object, which stands for every process of the chain and may be null, so each use tests
 * it first. Pausing collects process ids, signals each through signalOwnProcess and only then
 * reports the new state. The error handlers share m_stopped and m_crashed with the code that
 * judges a step's results.
 */
#include "jobs/execution/JobHandler.h"

#include "core/messaging/Messaging.h"

namespace {

QString errorName(ToolProcessError error)
{
    switch (error) {
    case ToolProcessError::FailedToStart:
        return QStringLiteral("QProcess::FailedToStart");
    case ToolProcessError::Crashed:
        return QStringLiteral("QProcess::Crashed");
    case ToolProcessError::Timedout:
        return QStringLiteral("QProcess::Timedout");
    case ToolProcessError::ReadError:
        return QStringLiteral("QProcess::ReadError");
    case ToolProcessError::WriteError:
        return QStringLiteral("QProcess::WriteError");
    // Any value without a case of its own gets the unknown text, so the callers always have a name
    // to append.
    default:
        return QStringLiteral("QProcess::UnknownError");
    }
}

} // namespace

// Raising a child above normal needs a privilege an ordinary user lacks, so
// "above normal" runs as normal.
Platform::ProcessPriority JobHandler::priorityForLevel(int level, bool *known)
{
    *known = true;
    // Level -19 gives Idle, while 0 and 19 both give Normal. A level such as 5 also returns Normal
    // but clears known, which lets setPriority leave running processes as they are while indexJob
    // falls back to Normal. The pointer is written unconditionally, so it must not be null.
    switch (level) {
    case -19:
        return Platform::ProcessPriority::Idle;
    case 0:
    case 19:
        return Platform::ProcessPriority::Normal;
    default:
        *known = false;
        return Platform::ProcessPriority::Normal;
    }
}

void JobHandler::setPriority(int level)
{
    // Stored before the checks below, so a level set while nothing runs still reaches the next
    // indexer, which reads m_priority at its start.
    m_priority = level;
    bool known = false;
    const Platform::ProcessPriority priority = priorityForLevel(level, &known);
    if (!known || !m_process || !m_process->isRunning())
        return;
    // Every process of the chain runs at the job's priority.
    for (int i = 0; i < m_process->processCount(); ++i) {
        const qint64 pid = m_process->processId(i);
        if (pid > 0)
            Platform::setProcessPriority(pid, priority);
    }
}

void JobHandler::pause(bool pause)
{
    // Every process of the chain is held: a helper that kept running would
    // fill the pipe, a main tool that kept running would spin on it.
    QVector<qint64> pids;
    // The null and running tests sit in the loop condition, so an idle handler ends up with an
    // empty list and takes the message branch below.
    for (int i = 0; m_process && m_process->isRunning() && i < m_process->processCount(); ++i) {
        const qint64 pid = m_process->processId(i);
        if (pid > 0)
            pids << pid;
    }
    if (pids.isEmpty()) {
        sendMessage(JOBS, QStringLiteral("no helper, no process -> nothing to do,..."));
        return;
    }
    sendMessage(JOBS, QStringLiteral("pauseWindows"), pause);
    for (const qint64 pid : qAsConst(pids)) {
        // A failed signal ends the loop before reportPaused, so the job changes state only after
        // every collected process was signalled.
        if (!signalOwnProcess(pause, pid))
            return;
    }
    reportPaused(pause);
}

// Returns false both for a foreign id and for a failed signal. It has sent the error message by
// then, so callers just stop.
bool JobHandler::signalOwnProcess(bool pause, qint64 processId)
{
    // Only our own children are ever signalled.
    bool own = false;
    for (int i = 0; m_process && i < m_process->processCount(); ++i)
        own = own || m_process->processId(i) == processId;
    if (!own) {
        sendMessage(ERROR, tr("couldn't get a process handle,..."));
        return false;
    }
    // The whole group: what the tool started is held and resumed with it.
    const bool done = pause ? Platform::suspendProcessGroup(processId) : Platform::resumeProcessGroup(processId);
    if (!done) {
        sendMessage(ERROR, pause ? tr("couldn't get a NtSuspendProcess handle,...")
                                 : tr("couldn't get a NtResumeProcess handle,..."));
    }
    return done;
}

void JobHandler::reportPaused(bool pause)
{
    if (pause) {
        sendMessage(JOBS, QStringLiteral("JobHandler paused"), m_currentJobId);
        m_currentJob.setState(JobState::PAUSED);
        emitUpdate(QStringLiteral("-1 ### PAUSED"), JobState::PAUSED);
    } else {
        sendMessage(JOBS, QStringLiteral("JobHandler resumed"), m_currentJobId);
        m_currentJob.setState(JobState::STARTED);
        emitUpdate(QStringLiteral("-1 ### STARTED"), JobState::STARTED);
    }
}

void JobHandler::pauseProcesses(bool pause, qint64 processId)
{
    // Zero and negative ids name no process here and are dropped without a message.
    if (processId <= 0)
        return;
    sendMessage(JOBS, QStringLiteral("pauseWindows"), pause);
    if (signalOwnProcess(pause, processId))
        reportPaused(pause);
}

void JobHandler::setPostpone(bool postpone)
{
    sendMessage(JOBS, QStringLiteral("jobHandler, set postpone to"), postpone);
    m_postpone = postpone;
}

void JobHandler::setTsMuxeRVersion(const QString &version)
{
    m_tsMuxeRVersion = version;
}

void JobHandler::setStallLimit(int milliseconds, bool stopStalled)
{
    // A negative limit is stored as 0, so -500 becomes 0 and 3000 stays 3000.
    m_stallLimitMs = qMax(0, milliseconds);
    m_stopStalledTools = stopStalled;
}

void JobHandler::killProcess()
{
    if (!m_process)
        return;
    sendMessage(JOBS, QStringLiteral("Killing process,..."));
    dropProcess();
}

void JobHandler::killHelper()
{
    // The helper call only decides whether there is something to end; dropProcess takes no process
    // to pick out, so this goes the same way as killProcess.
    if (!m_process || m_helperCall.isEmpty())
        return;
    sendMessage(JOBS, QStringLiteral("Killing helper,..."));
    dropProcess();
}

void JobHandler::killHelper2()
{
    if (!m_process || m_helper2Call.isEmpty())
        return;
    sendMessage(JOBS, QStringLiteral("Killing helper2,..."));
    dropProcess();
}

void JobHandler::killAll()
{
    killHelper();
    killHelper2();
    // Comes last and asks for no helper call, so a chain without helpers is dropped here. Each of
    // the three calls tests m_process anew.
    killProcess();
}

void JobHandler::helperError(ToolProcessError error)
{
    // Once the job is stopped, errors of its tools no longer turn it into a crashed one.
    if (m_stopped)
        return;
    const QString text = tr("helper send out an error:") + QLatin1Char(' ') + errorName(error);
    // Set here so that a following processError keeps the helper's text as the job's crash reason,
    // and so that checkOutputs and indexerFinished do not go on to judge the result.
    m_crashed = true;
    m_outputState.aborted = true;
    if (!m_currentJob.output().isEmpty()) {
        sendMessage(REPORT, m_reportPrefix + text);
        sendMessage(JOBS, QStringLiteral("HELPER CRASHED"), text);
    }
    m_currentJob.setState(JobState::CRASHED);
    emitUpdate(QStringLiteral("-1 ### ") + text, JobState::CRASHED);
}

void JobHandler::processError(ToolProcessError error)
{
    if (m_stopped)
        return;
    const QString text = tr("main send out an error:") + QLatin1Char(' ') + errorName(error);
    // After a helper crash the state and update are already out, so the main tool's error only
    // adds a line to the report.
    if (!m_crashed) {
        m_currentJob.setState(JobState::CRASHED);
        emitUpdate(QStringLiteral("-1 ### ") + text, JobState::CRASHED);
        sendMessage(JOBS, QStringLiteral("MAIN CALL CRASHED"), text);
    }
    if (!m_currentJob.output().isEmpty())
        sendMessage(REPORT, m_reportPrefix + text);
}
