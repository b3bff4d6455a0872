/*
 * Prepares and ends the runs of outside tools: commandText refuses a blank program before joining
 * the parts, create only configures the process, and release detaches it.
 */
#include "input/interlacing/ToolRun.h"

#include "input/analysers/AnalyserTools.h"

#include <QCoreApplication>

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

ToolProcess *create(QObject *owner, const QString &name, const CommandText::Command &command, int timeoutMs,
                    Platform::ProcessPriority priority)
{
    auto *process = new ToolProcess(owner);
    process->setObjectName(name);
    process->setCommand(command);
    process->setSilenceTimeout(timeoutMs);
    process->setPriority(priority);
    AnalyserTools::logSilence(process);
    return process;
}

void release(ToolProcess *&process, QObject *receiver)
{
    if (!process)
        return;
    ToolProcess *released = process;
    // The caller's pointer is cleared and receiver disconnected before stop(), so code reached
    // from there finds no process and receiver gets no signal sent by the stop.
    process = nullptr;
    QObject::disconnect(released, nullptr, receiver, nullptr);
    released->stop();
    released->deleteLater();
}

} // namespace ToolRun
