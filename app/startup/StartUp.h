#pragma once

#include "app/startup/StartUpSettings.h"

#include <QString>
#include <QStringList>

// The steps of start-up between the command-line scan and the main window,
// as main runs them:
//   "Pre-GUI initialization starting <time>", scanCommandLine, loadResources,
//   "Creating application,...", the application object,
//   setupApplicationFolders, collectStartUpSettings,
//   "GUI initialization starting <time>", the main window, the event loop.
// No step aborts: every missing or malformed input degrades to its default.

struct CommandLineResults
{
    bool styleGiven = false;
    bool styleSheetGiven = false;
    QStringList inputs;
    QString globalProfile;
    QString autoAdd;
    int debugLevel = 0;
};

// The early scan (parseEarlyArguments) into one record.
CommandLineResults scanCommandLine(int argc, char *argv[]);

// Sets applicationHome from the program's file path and applicationDataPath
// from the per-user configuration base, and prints both.
void setupApplicationFolders(const QString &applicationFilePath);

// Reads misc.ini (with translation and extra Matroska tags), the expected
// AviSynth extension version, and builds the record: the command line wins
// for the global profile, a positive misc.ini debug level wins over the
// command line, and the folder "monitor" beside the program becomes the watch
// folder when none is configured and it exists.
StartUpSettings collectStartUpSettings(const CommandLineResults &commandLine);
