#pragma once

#include <QString>
#include <QStringList>

class QJsonObject;
class ToolProcess;

// Small pieces the tool-running analysers share when they build a run.
namespace AnalyserTools {

// The configured tool path ("./" resolved against the program folder) when
// it names an executable file. Otherwise sends notSetError (blank path) or
// missingError with the path for %1 as ERROR and returns an empty text.
QString resolveToolPath(const QString &configured, const QString &notSetError, const QString &missingError);

// The command text of the configured tool with these arguments; empty,
// after an ERROR, as resolveToolPath and commandText say.
QString toolCommand(const QString &configured, const QString &notSetError, const QString &missingError,
                    const QStringList &arguments);

// A file name as tools get it: absolute, so that no name reads as an option
// or a protocol, and otherwise exactly as given. Blanks and quotes belong to
// the name, and an absolute path is not cleaned (a cleaned ".." could name
// another file behind a link). Empty for an empty path.
QString absoluteToolInputPath(const QString &path);
// A file name as the input of mplayer or MediaInfo: they read any name
// holding "://" as an address to open (a file in a folder named "http:"
// would be fetched from the network), so such a name goes with the file
// protocol; others stay as they are.
QString fileProtocolArgument(const QString &path);

// An input text as tools get it: a quoted path (a command-text input) is
// unquoted first, then made absolute as absoluteToolInputPath does.
QString toolInputPath(const QString &input);

// One command text of program and arguments (every argument travels
// exactly); empty, after an ERROR, when a part cannot be carried.
QString commandText(const QStringList &programAndArguments);

// A time (or position) of ffprobe's JSON, which prints numbers as texts:
// false where the key is absent, "N/A" or no finite number.
bool jsonNumber(const QJsonObject &object, const char *key, double &value);

// Logs "<tool> has printed nothing for N s" (LOG) each time the tool of
// this process falls silent for its notice interval.
void logSilence(ToolProcess *process);

} // namespace AnalyserTools
