#pragma once

#include <QString>
#include <QStringList>

// Which file or files a tool command will write, read from the command text
// by a rule chosen from the tool name at its head. Several outputs come back
// joined by " ### "; names may still carry their quotes. Only reads the
// commands.

// commands: the chain, main command last. subJobOutput: the sub-job's own
// output field, the fallback for tools without a rule.
void setTempFile(const QStringList &commands, const QString &subJobOutput, QString &expectedOutputs,
                 QString &mainCall);

// The ffmpeg rule, on the expected-outputs text in place (it starts as the
// command).
void setTempFileCommandFFmpeg(QString &expectedOutputs);

// Drops "NamedPipe", its options and the pipe placeholder, leaving the command
// of the tool that reads the pipe.
void stripNamedPipePrefix(QString &command);
void adjustNamedPipeCommand(QString &before, QString &command, bool &namedPipe);
