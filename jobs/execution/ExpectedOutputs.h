#pragma once

#include <QString>
#include <QStringList>

// Which file or files a tool command will write, read from the command text
// by a rule chosen from the tool name at its head. Several outputs come back
// quoted and joined by " ### "; a single name may still carry its quotes.
// Only reads the commands.

// commands: the chain, main command last. subJobOutput: the sub-job's own
// output field, the fallback for tools without a rule.
// One text for the files a sub-job must leave: a single name as it is, several
// names (or one that starts with a quote) each quoted and joined by " ### ",
// so a name that holds the separator itself reads back whole.
QString joinExpectedOutputs(const QStringList &files);
// The whole names of such a text, without their quotes; none for an empty text.
QStringList splitExpectedOutputs(const QString &text);

void setTempFile(const QStringList &commands, const QString &subJobOutput, QString &expectedOutputs,
                 QString &mainCall);

// The ffmpeg rule, on the expected-outputs text in place (it starts as the
// command).
void setTempFileCommandFFmpeg(QString &expectedOutputs);

// Drops "NamedPipe", its options and the pipe placeholder, leaving the command
// of the tool that reads the pipe.
void stripNamedPipePrefix(QString &command);
void adjustNamedPipeCommand(QString &before, QString &command, bool &namedPipe);
