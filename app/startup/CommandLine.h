#pragma once

#include <QString>
#include <QStringList>

// The early scan of the command line, run before the application object
// exists so that it also sees the options Qt consumes itself (-style,
// -stylesheet). Nothing here is an error: an unknown argument is an input, a
// bad value falls back to the default.
//
//   -global <path>        a global profile to load after start-up (must exist)
//   -autoAdd add|addStart  create jobs (and start them) after each analysis
//   -debugLevel <n>       debug level (base-10 integer)
//   -style <name>, -stylesheet <file>   applied by Qt; only noted here
//   anything not beginning "-"          an input path
//
// An option matches every argument that begins with its text (so
// "-globalProfile" is "-global"), case-sensitively, and takes the next
// argument as its value. Every scan walks the whole list on its own.

void parseStyleArguments(int argc, char *argv[], bool &styleGiven, bool &styleSheetGiven);
QStringList parseInputArguments(int argc, char *argv[]);
// Prints "Got global profile '<path>' from command line." for the one it takes.
QString parseGlobalProfileArgument(int argc, char *argv[]);
QString parseAutoAddArgument(int argc, char *argv[]);
int parseDebugLevelArgument(int argc, char *argv[]);

// Runs the five scans and prints the summary lines ("found inputs: ",
// "found globalProfile: ", "found autoAdd: " or "ignored autoAdd: "). An
// automatic add mode other than "add" or "addStart" is dropped.
void parseEarlyArguments(int argc, char *argv[], bool &styleGiven, bool &styleSheetGiven, QStringList &inputs,
                         QString &globalProfile, QString &autoAdd, int &debugLevel);
