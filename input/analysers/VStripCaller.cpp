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
        if (m_process && m_process->state() != QProcess::NotRunning)
            m_process->kill(); // arrives as a crash: no report
    });
}

vstripCaller::~vstripCaller()
{
    releaseProcess();
}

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
        emit finished();
        return;
    }
    releaseProcess();
    ++m_runs;
    m_output.clear();
    m_process = new QProcess(this);
    m_process->setObjectName(QStringLiteral("vStrip_analyser"));
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    // The process's signals only queue the work, so that nothing deletes the
    // process, or this caller, inside a QProcess signal.
    const quint64 run = ++m_run;
    connect(m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            [this, run](int exitCode, QProcess::ExitStatus status) {
                QMetaObject::invokeMethod(this, [this, run, exitCode, status] { onEnd(run, exitCode, status); },
                                          Qt::QueuedConnection);
            });
    connect(m_process, &QProcess::errorOccurred, this, [this, run](QProcess::ProcessError error) {
        // Every other error is followed by finished().
        if (error == QProcess::FailedToStart)
            QMetaObject::invokeMethod(this, [this, run] { onEnd(run, -1, QProcess::CrashExit); },
                                      Qt::QueuedConnection);
    });

    sendMessage(ANALYSIS, QStringLiteral(" calling vStripWith"), m_call);
    const CommandText::Command command = CommandText::parse(m_call);
    m_process->setProgram(command.program);
    m_process->setArguments(command.arguments);
    m_process->start(QIODevice::ReadWrite);
    const qint64 pid = m_process->processId();
    if (pid > 0)
        Platform::setProcessPriority(pid, Platform::ProcessPriority::Idle);
    if (m_timeoutMs > 0)
        m_timer->start(m_timeoutMs);
}

void vstripCaller::onEnd(quint64 run, int exitCode, QProcess::ExitStatus exitStatus)
{
    if (run != m_run || !m_process)
        return;
    m_timer->stop();
    // The whole output at once, so multi-byte characters stay whole.
    m_output = QString::fromUtf8(m_process->readAllStandardOutput());
    processFinished(exitCode, exitStatus);
}

void vstripCaller::processFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    sendMessage(ANALYSIS, QStringLiteral(" vstrip finished for"), m_ifoPath);
    if (exitStatus == QProcess::CrashExit) {
        sendMessage(ERROR, MessageText(tr("vstrip exitCode: %1 %2")).arg(exitCode).arg(int(exitStatus)));
        emit finished();
        return;
    }
    if (m_output.trimmed().isEmpty()) {
        if (m_runs < maxRuns) {
            sendMessage(ANALYSIS, QStringLiteral(" output was empty, calling again,.."));
            start();
            return;
        }
        sendMessage(ERROR, MessageText(tr("vStrip gave no output for %1 in %2 runs.")).arg(m_ifoPath).arg(m_runs));
        emit finished();
        return;
    }
    if (saveTextTo(m_output, m_reportPath) == 0) {
        m_reportWritten = true;
        sendMessage(ANALYSIS, QStringLiteral("  saved vstrip output,.."));
    }
    emit finished();
}

void vstripCaller::releaseProcess()
{
    if (!m_process)
        return;
    QProcess *process = m_process;
    m_process = nullptr;
    ++m_run;
    m_timer->stop();
    AnalyserTools::discardProcess(process, this);
}
