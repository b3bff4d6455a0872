#pragma once

#include <QString>
#include <QStringList>

// Where the program lives on this platform: folders, the null device and how
// tools are found and started. Paths are held with "/" internally.
namespace Platform {

// Folder of the running executable, without a trailing separator. Set once at
// start-up (setProgramFolder); until then the application's own folder.
QString programFolder();
void setProgramFolder(const QString &folder);

// "./x" and ".\x" resolve against the program folder; other paths come back
// cleaned but otherwise unchanged.
QString resolveProgramRelative(const QString &path);

// $XDG_CONFIG_HOME (default ~/.config) joined with the program's folder name.
QString userSettingsFolder(const QString &programName = QStringLiteral("Vidrax"));
// The "log" folder below the settings folder: log files the user is pointed to.
QString logFolder(const QString &programName = QStringLiteral("Vidrax"));

QString nullDevice();                 // "/dev/null"
QString executableSuffix();           // "" here
QChar pathListSeparator();            // ':'
QString toDisplayPath(const QString &path);
QString shortPathName(const QString &path); // no 8.3 names here: unchanged

// A regular file (links followed) with an execute bit.
bool isExecutableFile(const QString &path);

// Looks a tool up by name: an absolute or relative path is checked as it is;
// a bare name is searched in extraFolders first, then along PATH. A Windows
// ".exe" suffix is dropped. Empty when nothing usable is found.
QString findExecutable(const QString &name, const QStringList &extraFolders = {});

struct ToolStart {
    QString program;          // absolute path to start
    QStringList arguments;    // arguments that go before the tool's own
    bool isValid() const { return !program.isEmpty(); }
};

// How to start a tool file: executables directly, ".jar" files through an
// absolute "java" with "-jar". Invalid when the tool or java is not usable.
ToolStart toolStart(const QString &toolPath);

} // namespace Platform
