#pragma once

#include <QString>

// A start of the program that finds toolInfos.xml in its settings folder
// takes its tools' paths, versions and capabilities from it and starts none
// of them, as every start after a user's first does. The full check starts
// every tool for its version, which costs more than many a short conversion;
// tests of the tool check itself start without the file.
namespace KnownTools {

// Puts the toolInfos.xml that one start of this build's program wrote, with
// the tools of the search path, into <configFolder>/Vidrax. That start is
// made once per build folder (in the test media folder) and again when the
// program, its libraries or the search path change. False, with a warning,
// when it could not be made: the run then makes the full check itself.
bool copyInto(const QString &configFolder);

} // namespace KnownTools
