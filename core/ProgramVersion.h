#pragma once

#include <QString>

// The program's version text: shown in the window title after the program
// name and stamped on the files it writes for itself (the tool cache, global
// profiles), so that a cache from another release is not trusted.
inline QString programVersion()
{
    return QStringLiteral("2014.02.25.2");
}

// Version texts compared by their numeric components, so that 1.12 is newer
// than 1.3 and 6.0 newer than 5.2.0. Leading blanks and one "v" are skipped;
// the components are the dot-separated digit runs up to the first other
// character ("v74.0.0 ('Goblin')" is 74.0.0, "1.12.0-rc1" is 1.12.0). A
// missing or empty component counts as 0, and a text that does not start
// with a number as 0. Components of any length compare without overflow.
// Negative when a is older than b, 0 when equal, positive when newer.
int compareVersions(const QString &a, const QString &b);

// Whether the text starts with a version number in the sense above.
bool hasVersionNumber(const QString &text);
