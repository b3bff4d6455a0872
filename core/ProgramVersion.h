#pragma once

#include <QString>

// The program's version text: shown in the window title after the program
// name and stamped on the files it writes for itself (the tool cache, global
// profiles), so that a cache from another release is not trusted.
inline QString programVersion()
{
    return QStringLiteral("2014.02.25.2");
}
