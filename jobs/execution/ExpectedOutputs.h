#pragma once

#include <QString>
#include <QStringList>

// Which file or files a tool command will write, as the reading of its
// tool's call says (ToolArguments::madeFiles). Several outputs come back
// quoted and joined by " ### ". Only reads the commands.

// One text for the files a sub-job must leave: a single name as it is, several
// names (or one that starts with a quote) each quoted and joined by " ### ",
// so a name that holds the separator itself reads back whole.
QString joinExpectedOutputs(const QStringList &files);
// The whole names of such a text, without their quotes; none for an empty text.
QStringList splitExpectedOutputs(const QString &text);

// commands: the chain, main command last. subJobOutput: the sub-job's own
// output field, the fallback for tools no table reads.
void setTempFile(const QStringList &commands, const QString &subJobOutput, QString &expectedOutputs,
                 QString &mainCall);

// Drops "NamedPipe", its options and the pipe placeholder, leaving the command
// of the tool that reads the pipe.
void stripNamedPipePrefix(QString &command);
void adjustNamedPipeCommand(QString &before, QString &command, bool &namedPipe);
