#pragma once

#include "core/messaging/MessageTypes.h"

#include <QString>

// A message category beside those of MessageTypes: the line is shown on the
// console also at the default level, where the console keeps only what a
// user there must see (job starts and ends, warnings, results). Sent with
// LOG, so that the log views and the debug file have it too.
constexpr MessageTypes CONSOLE = 0x10000000;

// The program's standard output, shared by everything that writes plain
// lines to it. On a terminal one progress line can stand below the lines and
// be rewritten in place; a console that is no terminal (a pipe, a log file)
// gets the lines only, so a log holds no progress at all.
namespace ConsoleOutput {

// Writes text and a line feed, its line ends as line feeds ("\r\n" of
// message texts included). A progress line on the terminal gives way to it
// and stands again below it.
void writeLine(const QString &text);

// On a terminal: text replaces the progress line (an empty text removes
// it), cut to the terminal's width. Elsewhere: nothing.
void showProgress(const QString &text);

// Whether standard output was a terminal when the console was first used
// (also when tests redirect it afterwards).
bool isTerminal();

// Decides again whether standard output is a terminal; for tests that
// redirect it.
void recheckTerminal();

} // namespace ConsoleOutput
