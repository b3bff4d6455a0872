#pragma once

#include <QString>
#include <QStringList>

// The early scan of the command line, run before the application object
// exists so that it also sees the options Qt consumes itself (-style,
// -stylesheet). Nothing here stops the program: a bad value falls back to the
// default, an unknown option is reported on the console and passed over.
//
//   -global <path>        a global profile to load after start-up (must exist)
//   -autoAdd add|addStart  create jobs (and start them) after each analysis
//   -debugLevel <n>       debug level (base-10 integer); above 0 writes the debug file
//   -style <name>, -stylesheet <file>   applied by Qt; only noted here
//   --                    every later argument is an input
//   anything else         an input path, made absolute against the working
//                         folder here, once
//
// An option matches every argument that begins with its text (so
// "-globalProfile" is "-global"), case-sensitively, and takes the next
// argument as its value. An argument beginning with "-" that names an
// existing file or folder is an input, unless it is exactly an option's name.
// Qt's own options (-platform, -reverse, ...) are passed over with their
// values. Any other argument beginning with "-" is an unknown option; it takes
// no value. All scans share one reading of the list, so an argument is never
// both an input and an option's value.

void parseStyleArguments(int argc, char *argv[], bool &styleGiven, bool &styleSheetGiven);
QStringList parseInputArguments(int argc, char *argv[]);
// Prints "Got global profile '<path>' from command line." for the one it takes.
QString parseGlobalProfileArgument(int argc, char *argv[]);
QString parseAutoAddArgument(int argc, char *argv[]);
int parseDebugLevelArgument(int argc, char *argv[]);

// The arguments taken for unknown options.
QStringList unknownOptions(int argc, char *argv[]);

// Runs the five scans and prints one line per unknown option, then the
// summary lines ("found inputs: ",
// "found globalProfile: ", "found autoAdd: " or "ignored autoAdd: "). An
// automatic add mode other than "add" or "addStart" is dropped.
void parseEarlyArguments(int argc, char *argv[], bool &styleGiven, bool &styleSheetGiven, QStringList &inputs,
                         QString &globalProfile, QString &autoAdd, int &debugLevel);
