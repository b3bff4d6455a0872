#include "input/analysers/Analyser.h"

#include "core/CommandText.h"
#include "core/helpers/ToolOutputLines.h"
#include "core/messaging/Messaging.h"
#include "input/analysers/AnalyserTools.h"
#include "platform/ProcessControl.h"

#include <QFileInfo>
#include <QTextDecoder>
#include <QTimer>

using AnalyserTools::utf8Decoder;

Analyser::Analyser(QObject *parent)
    : QObject(parent)
    , m_earlyStopMarker(QStringLiteral("Must supply at least one output file"))
    , m_outDecoder(utf8Decoder())
    , m_errDecoder(utf8Decoder())
{
    setObjectName(QStringLiteral("Generic analyser"));
    m_silenceTimer = new QTimer(this);
    m_silenceTimer->setSingleShot(true);
    connect(m_silenceTimer, &QTimer::timeout, this, &Analyser::onSilence);
    createProcess();
}

Analyser::~Analyser()
{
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
    m_values.insert(key, value);
    sendMessage(ANALYSIS, QStringLiteral("  -> found ") + key, value);
}

QString Analyser::value(const QString &key) const
{
    return m_values.value(key);
}

void Analyser::setTimeout(int milliseconds)
{
    m_timeoutMs = qMax(0, milliseconds);
    if (m_silenceTimer->isActive())
        restartSilenceTimer();
}

void Analyser::start(QString inputfile)
{
    if (m_running == 1) {
        sendMessage(ERROR, tr("%1 is already started analysing").arg(objectName()), inputfile);
        return;
    }
    clearFailure();
    m_input = inputfile;
    const QString call = createCall(inputfile);
    if (call.isEmpty()) {
        reportEmptyCall();
        finishRun();
        return;
    }
    sendMessage(ANALYSIS, objectName() + QStringLiteral(" calling"), call);
    m_call = call;
    if (checkCache(call))
        return;
    if (!m_process) {
        sendMessage(ERROR, tr("Analyzer Process is NULL(1)!"));
        failRun(tr("Analyzer Process is NULL(1)!"));
        finishRun();
        return;
    }
    if (!launch(call))
        finishRun();
}

bool Analyser::launch(const QString &call)
{
    m_stopped = false; // a run on a fresh process is a new run
    clearFailure();
    m_outData.clear();
    m_errData.clear();
    m_outDecoder = utf8Decoder();
    m_errDecoder = utf8Decoder();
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
    m_program = QFileInfo(command.program).fileName();
    m_process->setObjectName(objectName() + QStringLiteral("_analyser_mode_") + QString::number(m_mode));
    m_process->setProgram(command.program);
    m_process->setArguments(command.arguments);
    ++m_run;
    m_process->start(QIODevice::ReadWrite);
    if (!m_process) {
        sendMessage(ERROR, tr("Analyzer Process is NULL(2)!"));
        return true;
    }
    // Analysis runs beside the user's work: the tool gets the idle class. A
    // tool that did not start has no id; its failure arrives as an error.
    const qint64 pid = m_process->processId();
    if (pid > 0)
        Platform::setProcessPriority(pid, Platform::ProcessPriority::Idle);
    restartSilenceTimer();
    return true;
}

bool Analyser::checkCache(const QString &call)
{
    if (!m_cache)
        return false;
    const auto entry = m_cache->constFind(call);
    if (entry == m_cache->constEnd() || entry->isEmpty())
        return false;
    sendMessage(ANALYSIS, QStringLiteral("     ") + objectName() + QStringLiteral(" cache hit,..."));
    m_errData = m_outData = *entry;
    analyseData();
    m_running = 0;
    stop();
    finishRun();
    return true;
}

void Analyser::addToCache()
{
    if (m_cache && !m_call.isEmpty())
        m_cache->insert(m_call, m_outData.trimmed() + QLatin1Char('\n') + m_errData.trimmed());
    analyseData();
}

void Analyser::createProcess()
{
    releaseProcess();
    m_process = new QProcess(this);
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    connectProcess(m_process);
}

// The process's signals only queue the work: the handlers may end the run,
// delete the process or (through finished()) let the creator delete the
// analyser, none of which may happen inside a QProcess signal. The run number
// drops events of a process that was released or restarted meanwhile.
void Analyser::connectProcess(QProcess *process)
{
    const auto queue = [this](auto work) { QMetaObject::invokeMethod(this, work, Qt::QueuedConnection); };
    connect(process, &QProcess::readyReadStandardOutput, this,
            [this, queue] { queue([this, run = m_run] { onOutput(run); }); }, Qt::DirectConnection);
    connect(process, &QProcess::readyReadStandardError, this,
            [this, queue] { queue([this, run = m_run] { onOutput(run); }); }, Qt::DirectConnection);
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            [this, queue](int exitCode, QProcess::ExitStatus status) {
                queue([this, run = m_run, exitCode, status] { onProcessFinished(run, exitCode, status); });
            },
            Qt::DirectConnection);
    connect(process, &QProcess::errorOccurred, this,
            [this, queue](QProcess::ProcessError error) {
                queue([this, run = m_run, error] { onProcessError(run, error); });
            },
            Qt::DirectConnection);
}

void Analyser::releaseProcess()
{
    if (!m_process)
        return;
    QProcess *process = m_process;
    m_process = nullptr;
    ++m_run;
    m_silenceTimer->stop();
    AnalyserTools::discardProcess(process, this);
}

void Analyser::onOutput(quint64 run)
{
    if (run != m_run || m_stopped)
        return;
    restartSilenceTimer();
    collectData();
}

void Analyser::readProcessOutput()
{
    if (!m_process)
        return;
    const QByteArray out = m_process->readAllStandardOutput();
    if (!out.isEmpty())
        m_outData += AnalyserTools::decodeOutput(*m_outDecoder, out);
    const QByteArray err = m_process->readAllStandardError();
    if (!err.isEmpty())
        m_errData += AnalyserTools::decodeOutput(*m_errDecoder, err);
}

void Analyser::collectData()
{
    if (m_stopped || !m_process)
        return;
    const int before = m_errData.size();
    readProcessOutput();
    if (m_earlyStopMarker.isEmpty())
        return;
    if (m_errData.indexOf(m_earlyStopMarker, qMax(0, before - m_earlyStopMarker.size())) >= 0) {
        failRun(m_earlyStopMarker);
        stop();
        emit finished();
    }
}

void Analyser::onProcessFinished(quint64 run, int exitCode, QProcess::ExitStatus exitStatus)
{
    if (run != m_run || m_stopped)
        return;
    m_silenceTimer->stop();
    readProcessOutput(); // whatever arrived after the last read
    if (exitStatus == QProcess::CrashExit) {
        failRun(tr("%1 crashed.").arg(m_program));
        exitCode = -1;
    } else if (!exitCodeAccepted(exitCode)) {
        failRun(tr("%1 exited with code %2.").arg(m_program, QString::number(exitCode)));
    }
    processFinished(exitCode, exitStatus);
}

void Analyser::onProcessError(quint64 run, QProcess::ProcessError error)
{
    // Every other error is followed by finished().
    if (run != m_run || m_stopped || error != QProcess::FailedToStart || !m_process)
        return;
    m_silenceTimer->stop();
    failRun(tr("%1 could not be started: %2").arg(m_process->program(), m_process->errorString()));
    processFinished(-1, QProcess::CrashExit);
}

void Analyser::onSilence()
{
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return;
    failRun(tr("%1 gave no output for %2 seconds and was stopped.")
                .arg(m_program, QString::number(m_timeoutMs / 1000.0)));
    m_process->kill(); // its end arrives as a crash and finishes the run
}

void Analyser::restartSilenceTimer()
{
    if (m_timeoutMs > 0)
        m_silenceTimer->start(m_timeoutMs);
    else
        m_silenceTimer->stop();
}

bool Analyser::exitCodeAccepted(int exitCode) const
{
    return exitCode == 0;
}

void Analyser::processFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    if (m_stopped)
        return;
    releaseProcess();
    sendMessage(ANALYSIS, objectName() + QStringLiteral(" process finished()"));
    if (runFailed())
        reportFailedRun(exitCode, exitStatus);
    else
        analyseCollectedData(QStringLiteral("-> analyzing collected data..."));
    finishRun();
}

void Analyser::analyseCollectedData(const QString &trace)
{
    if (m_outData.isEmpty() && m_errData.isEmpty()) {
        failRun(tr("%1 gave no output.").arg(m_program));
        reportFailure(failureReason());
        return;
    }
    sendMessage(ANALYSIS, trace);
    addToCache();
}

void Analyser::stop()
{
    sendMessage(TOOLS, QStringLiteral("CLOSING"));
    m_running = 0;
    m_stopped = true;
    releaseProcess();
}

void Analyser::failRun(const QString &reason)
{
    if (m_failed)
        return;
    m_failed = true;
    m_failureReason = reason;
}

void Analyser::reportEmptyCall()
{
    const QString reason = tr("%1 created an empty call!").arg(objectName());
    failRun(reason);
    reportFailure(reason);
}

void Analyser::reportFailure(const QString &text)
{
    if (m_failureReported)
        return;
    m_failureReported = true;
    sendMessage(ERROR, text);
}

void Analyser::clearFailure()
{
    m_failed = false;
    m_failureReported = false;
    m_failureReason.clear();
}

void Analyser::reportFailedRun(int exitCode, QProcess::ExitStatus exitStatus)
{
    QString text = (m_input.isEmpty() ? QString() : tr("Couldn't analyse %1: ").arg(m_input)) + failureReason()
                   + QStringLiteral("\r\n")
                   + tr("Error code: %1, status: %2").arg(exitCode).arg(int(exitStatus));
    // The lines that say what went wrong, not the tool's banner; the whole
    // output goes to the debug file.
    const QString out = ToolOutputLines::relevant(m_outData);
    const QString err = ToolOutputLines::relevant(m_errData);
    if (!out.trimmed().isEmpty())
        text += QStringLiteral("\r\n") + tr("outData: %1").arg(out);
    if (!err.trimmed().isEmpty())
        text += QStringLiteral("\r\n") + tr("errData: %1").arg(err);
    text += QStringLiteral("\r\n");
    if (out != m_outData || err != m_errData)
        sendMessage(TOOLS, objectName() + QStringLiteral(" output:\r\n") + m_outData + QStringLiteral("\r\n") + m_errData);
    reportFailure(text);
}

void Analyser::finishRun()
{
    m_running = 0;
    sendMessage(ANALYSIS, QStringLiteral("  ") + objectName() + QStringLiteral(" finished, mode"), m_mode);
    emit finished();
}
