#pragma once

#include "core/CommandText.h"
#include "core/process/ToolProcess.h"

#include <QString>

class QObject;

// What the checker and the key-frame listing share when they run one tool and
// read its text output line by line while it runs (ToolProcess decodes and
// cuts the lines).
namespace ToolRun {

static constexpr int defaultTimeoutMs = 180000;

// The command as one text for the logs (every argument quoted so that it
// reads back exactly). A null text and *error when the program is missing or
// a part cannot be carried (a line break or NUL in a file name).
QString commandText(const CommandText::Command &command, QString *error);

// A tool process owned by owner for this command: killed after timeoutMs of
// silence (0: never), silence notices logged.
ToolProcess *create(QObject *owner, const QString &name, const CommandText::Command &command, int timeoutMs,
                    Platform::ProcessPriority priority = Platform::ProcessPriority::Normal);

// Lets go of a tool process: disconnects it from receiver, stops it when it
// still runs and deletes it later, since it may be the process whose signal
// is being handled right now. process becomes null.
void release(ToolProcess *&process, QObject *receiver);

} // namespace ToolRun
