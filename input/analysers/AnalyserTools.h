#pragma once

#include <QString>
#include <QStringList>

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

// The input as tools get it: unquoted and absolute, so that no file name
// can be read as an option.
QString toolInputPath(const QString &input);

// One command text of program and arguments (every argument travels
// exactly); empty, after an ERROR, when a part cannot be carried.
QString commandText(const QStringList &programAndArguments);

} // namespace AnalyserTools
