/*
 * Runs vStrip as a child process with a time limit, repeats silent runs and saves the printed
 * text. start() builds the call and launches the process; processFinished() then either emits
 * finished() or calls start() again. The timer only stops the process, so a time-out also comes
 * back through processFinished().
 */
#include "input/analysers/VStripCaller.h"

#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextFiles.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/Messaging.h"
#include "input/analysers/AnalyserTools.h"
#include "platform/ProcessControl.h"

#include <QFileInfo>
#include <QTimer>

vstripCaller::vstripCaller(QObject *parent, const QString &vStripPath, const QString &ifoPath,
                           const QString &reportPath)
    : QObject(parent)
    , m_vStripPath(relativeToAbsolutePath(vStripPath))
    , m_ifoPath(ifoPath)
    , m_reportPath(reportPath)
{
    setObjectName(QStringLiteral("vstripCaller"));
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (m_process)
            m_process->stop(); // arrives as a failed run: no report
    });
}

vstripCaller::~vstripCaller()
{
    releaseProcess();
}

// On failure m_call keeps its earlier value. The paths are unquoted first, so that "-i" and the
// IFO path can be put together before the call is joined.
bool vstripCaller::buildCall()
{
    const QString program = unquotePath(m_vStripPath);
    if (!QFileInfo(program).isFile()) {
        sendMessage(ERROR, MessageText(tr("Can't find %1")).arg(m_vStripPath));
        return false;
    }
    const QString ifo = unquotePath(m_ifoPath);
    if (!QFileInfo(ifo).isFile()) {
        sendMessage(ERROR, MessageText(tr("Can't find %1")).arg(m_ifoPath));
        return false;
    }
    // The IFO path follows "-i" without a blank: one argument.
    QString error;
    const QString call = CommandText::join(
        {program, QStringLiteral("dummy"), QStringLiteral("-i") + ifo, QStringLiteral("-l")}, &error);
    if (call.isNull()) {
        sendMessage(ERROR, MessageText(tr("Can't call vStrip for %1: %2")).arg(m_ifoPath, error));
        return false;
    }
    m_call = call;
    return true;
}

void vstripCaller::start()
{
    if (!buildCall()) {
        // Emitted before start() returns, so a receiver has to be connected beforehand.
        emit finished();
        return;
    }
    // A repeat comes here from processFinished() with the old process still set.
    releaseProcess();
    ++m_runs;
    m_output.clear();
    m_process = new ToolProcess(this);
    m_process->setObjectName(QStringLiteral("vStrip_analyser"));
    m_process->setPriority(Platform::ProcessPriority::Idle);
    m_process->setCollectOutput(true);
    AnalyserTools::logSilence(m_process);
    // The end is handled from the event loop: the receiver of finished() may
    // start the next caller or delete this one.
    connect(m_process, &ToolProcess::finished, this, &vstripCaller::processFinished, Qt::QueuedConnection);

    sendMessage(ANALYSIS, QStringLiteral(" calling vStripWith"), m_call);
    m_process->setCommand(CommandText::parse(m_call));
    m_process->start();
    if (m_timeoutMs > 0)
        m_timer->start(m_timeoutMs);
}

void vstripCaller::processFinished(const ToolProcess::Outcome &outcome)
{
    // Disconnecting does not withdraw a queued call that is already posted, so a late one from a
    // released process is dropped here.
    if (!m_process || sender() != m_process)
        return;
    m_timer->stop();
    m_output = m_process->takeCollectedText(ToolProcess::Channel::StandardOutput);
    sendMessage(ANALYSIS, QStringLiteral(" vstrip finished for"), m_ifoPath);
    // vStrip cannot open its "dummy" input and may exit with a code; anything
    // else that did not exit writes no report.
    if (!outcome.exited()) {
        sendMessage(ERROR, MessageText(tr("vstrip exitCode: %1 %2")).arg(outcome.exitCode).arg(1));
        sendMessage(ANALYSIS, outcome.text);
        emit finished();
        return;
    }
    if (m_output.trimmed().isEmpty()) {
        // start() has already raised m_runs: silent runs 1 and 2 lead to another run, run 3 to the
        // error.
        if (m_runs < maxRuns) {
            sendMessage(ANALYSIS, QStringLiteral(" output was empty, calling again,.."));
            start();
            return;
        }
        sendMessage(ERROR, MessageText(tr("vStrip gave no output for %1 in %2 runs.")).arg(m_ifoPath).arg(m_runs));
        emit finished();
        return;
    }
    // A failed save still ends in finished(), so the receiver has to ask reportWritten().
    if (saveTextTo(m_output, m_reportPath) == 0) {
        m_reportWritten = true;
        sendMessage(ANALYSIS, QStringLiteral("  saved vstrip output,.."));
    }
    // The receiver may delete this object, so no member is touched after the signal.
    emit finished();
}

void vstripCaller::releaseProcess()
{
    if (!m_process)
        return;
    ToolProcess *process = m_process;
    // Cleared before stop(), so that an end reported during the stop fails the check in
    // processFinished().
    m_process = nullptr;
    m_timer->stop();
    disconnect(process, nullptr, this, nullptr);
    process->stop();
    process->deleteLater();
}
