#pragma once

#include <QString>

#include <functional>

// Until the main window connects the message consumers, start-up reports as
// plain lines on the console (ConsoleOutput), like every other line of the
// program: one line each, flushed at once so that the lines interleave
// correctly with the tools' own output.

// Start-up lines are traces: they reach standard output only while the
// console shows traces (ConsoleConsumer::tracesShown()), an installed sink
// always.
// Writes the text as it stands.
void printDirectLine(const QString &text);
// Writes the text indented by one blank.
void printStartupLine(const QString &text);
// A line the user needs whatever the debug level, indented like a start-up line.
void printStartupNotice(const QString &text);

// The time of day as start-up prints it ("hh:mm:ss.zzz").
QString startupTimeText();

// Where the lines go. Tests install a sink that collects them; an empty sink
// restores standard output.
using StartupLineSink = std::function<void(const QString &line)>;
void setStartupLineSink(StartupLineSink sink);
