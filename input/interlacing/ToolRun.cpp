#include "input/interlacing/ToolRun.h"

#include "input/analysers/AnalyserTools.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTextDecoder>
#include <QTimer>

ToolOutputLines::ToolOutputLines()
{
    reset();
}

ToolOutputLines::~ToolOutputLines() = default;

void ToolOutputLines::reset()
{
    m_decoder = AnalyserTools::utf8Decoder();
    m_partial.clear();
    m_received = false;
}

QStringList ToolOutputLines::add(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    m_received = true;
    m_partial += AnalyserTools::decodeOutput(*m_decoder, bytes);

    QStringList lines;
    int start = 0;
    for (int i = 0; i < m_partial.size(); ++i) {
        const QChar c = m_partial.at(i);
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            continue;
        if (i > start)
            lines << m_partial.mid(start, i - start);
        start = i + 1;
    }
    m_partial.remove(0, start);
    return lines;
}

QStringList ToolOutputLines::finish()
{
    QStringList lines;
    if (!m_partial.isEmpty())
        lines << m_partial;
    m_partial.clear();
    return lines;
}

ToolWatchdog::ToolWatchdog(QObject *parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &ToolWatchdog::expire);
}

void ToolWatchdog::setTimeout(int milliseconds)
{
    m_timeoutMs = qMax(0, milliseconds);
    if (m_timer->isActive())
        restart();
}

void ToolWatchdog::watch(QProcess *process)
{
    stop();
    m_timedOut = false;
    m_process = process;
    if (!process)
        return;
    m_outConnection = connect(process, &QProcess::readyReadStandardOutput, this, &ToolWatchdog::restart);
    m_errConnection = connect(process, &QProcess::readyReadStandardError, this, &ToolWatchdog::restart);
    restart();
}

void ToolWatchdog::stop()
{
    m_timer->stop();
    disconnect(m_outConnection);
    disconnect(m_errConnection);
    m_process = nullptr;
}

void ToolWatchdog::restart()
{
    if (m_timeoutMs > 0 && m_process)
        m_timer->start(m_timeoutMs);
    else
        m_timer->stop();
}

void ToolWatchdog::expire()
{
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return;
    m_timedOut = true;
    m_process->kill(); // its end arrives as a crash exit
}

namespace ToolRun {

QString commandText(const CommandText::Command &command, QString *error)
{
    if (command.program.trimmed().isEmpty()) {
        if (error)
            *error = QCoreApplication::translate("ToolRun", "No program to start.");
        return QString();
    }
    return CommandText::join(command, error);
}

void start(QProcess *process, const CommandText::Command &command)
{
    process->setProgram(command.program);
    process->setArguments(command.arguments);
    process->start(QIODevice::ReadWrite);
}

void release(QProcess *&process, QObject *receiver)
{
    if (!process)
        return;
    QProcess *released = process;
    process = nullptr;
    QObject::disconnect(released, nullptr, receiver, nullptr);
    if (released->state() != QProcess::NotRunning)
        released->kill();
    released->deleteLater();
}

} // namespace ToolRun
