#pragma once
// The command line of framescope: what the program that starts it passes,
// read into the four values the window is built with.

#include <QString>
#include <QStringList>

struct ViewerStart
{
    QString scriptPath;
    double aspectMultiplier = 0.0;
    bool cutMode = false;
    QString cutList;
    // The script path was refused; the program ends with this status at once.
    bool refused = false;
    int exitStatus = 0;
};

// words: the program's name and its arguments, after the toolkit has taken
// out its own options. Prints the lines of the start-up report.
ViewerStart parseViewerCommandLine(const QStringList &words);

// A multiplier argument as a number; anything that is no finite positive
// number means no aspect correction (0.0).
double parseAspectMultiplier(const QString &text);
