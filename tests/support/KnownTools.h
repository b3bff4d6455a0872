#pragma once

#include <QMap>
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
// A tool the check found that the saved defaults there
// (GlobalDataModelDefaults.xml) set to a program of the test's, and each
// tool in toolsAt (by its name in the file: "x264", "mkvmerge", ...), stands
// at that path, as a start that found it there would have written it: such a
// program is a wrapper that hands the calls it leaves alone to the real
// tool, whose version and abilities stand. A tool the check did not find
// (one Debian lacks) keeps its empty entry: false if toolsAt names one.
bool copyInto(const QString &configFolder, const QMap<QString, QString> &toolsAt = {});

// The same for a window test's start that is pointed at its settings folder
// itself (no "Vidrax" below a config folder), with the tools of the search
// path.
bool copyIntoSettings(const QString &settingsFolder);

} // namespace KnownTools
