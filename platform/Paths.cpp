/*
 * Turns configured paths and tool names into paths that can be used, with the program folder as
 * the anchor. That folder is shared state behind a mutex: a stored one wins, otherwise it is
 * worked out from the running executable at each call. toolStart() relies on findExecutable(),
 * which resolves "./" forms through resolveProgramRelative() and so through programFolder(). Store
 * the folder before resolving anything, as paths already handed out don't follow a later change.
 * Lookups that fail give empty results.
 */
#include "platform/Paths.h"

#include "platform/PlatformLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

// Built on first use, so it is ready even for a call made during static initialisation.
QMutex &folderMutex()
{
    static QMutex mutex;
    return mutex;
}

QString &storedProgramFolder()
{
    static QString folder;
    return folder;
}

QString cleanFolder(const QString &folder)
{
    // A relative folder is fixed against the current directory now, so a later change of directory
    // doesn't move it.
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

QString runningProgramFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Before the application object exists the kernel still knows the file.
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

QString withoutExeSuffix(const QString &name)
{
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        return name.left(name.size() - 4);
    return name;
}

bool isProgramRelative(const QString &path)
{
    return path.startsWith(QLatin1String("./")) || path.startsWith(QLatin1String(".\\"));
}

} // namespace

QString programFolder()
{
    {
        // The lock covers both the test and the copy, and ends before the fallback, which touches
        // no shared state.
        QMutexLocker lock(&folderMutex());
        if (!storedProgramFolder().isEmpty())
            return storedProgramFolder();
    }
    return cleanFolder(runningProgramFolder());
}

void setProgramFolder(const QString &folder)
{
    // An empty folder clears the stored one, and programFolder() goes back to the executable's
    // own.
    const QString cleaned = folder.isEmpty() ? QString() : cleanFolder(folder);
    QMutexLocker lock(&folderMutex());
    storedProgramFolder() = cleaned;
}

QString resolveProgramRelative(const QString &path)
{
    if (!isProgramRelative(path))
        return QDir::cleanPath(path);
    // With the program folder /opt/v, ".\tools\a.jar" gives /opt/v/tools/a.jar. After "./" a
    // backslash stays, since it is an ordinary file-name character here.
    QString rest = path.mid(2);
    // The ".\" form comes from Windows settings, where every separator is one.
    if (path.at(1) == QLatin1Char('\\'))
        rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::cleanPath(programFolder() + QLatin1Char('/') + rest);
}

QString userSettingsFolder(const QString &programName)
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative value is invalid for the variable and is ignored.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QLatin1String("/.config");
    return QDir::cleanPath(base + QLatin1Char('/') + programName);
}

QString logFolder(const QString &programName)
{
    return userSettingsFolder(programName) + QLatin1String("/log");
}

QString nullDevice()
{
    return QStringLiteral("/dev/null");
}

QString executableSuffix()
{
    return QString();
}

QChar pathListSeparator()
{
    return QLatin1Char(':');
}

QString toDisplayPath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString shortPathName(const QString &path)
{
    return path;
}

bool isExecutableFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QByteArray encoded = QFile::encodeName(path);
    struct stat info;
    if (::stat(encoded.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    // access() answers for the real user, so an execute bit that only serves somebody else isn't
    // enough.
    return ::access(encoded.constData(), X_OK) == 0;
}

QString findExecutable(const QString &name, const QStringList &extraFolders)
{
    const QString wanted = withoutExeSuffix(name);
    if (wanted.isEmpty())
        return QString();

    // A slash means a place, so PATH is not searched. ".\mplayer" has no slash and needs the
    // second test. A plain "bin/x" is taken from the current directory.
    if (wanted.contains(QLatin1Char('/')) || isProgramRelative(wanted)) {
        const QString path = QDir::cleanPath(QFileInfo(resolveProgramRelative(wanted)).absoluteFilePath());
        return isExecutableFile(path) ? path : QString();
    }

    QStringList folders;
    for (const QString &folder : extraFolders)
        folders << resolveProgramRelative(folder);
    folders << qEnvironmentVariable("PATH").split(pathListSeparator());
    for (const QString &folder : qAsConst(folders)) {
        // An empty entry would mean the current folder; tools are never taken from there.
        if (folder.isEmpty())
            continue;
        const QString candidate = QDir::cleanPath(QDir(folder).absoluteFilePath(wanted));
        if (isExecutableFile(candidate))
            return candidate;
    }
    return QString();
}

ToolStart toolStart(const QString &toolPath)
{
    ToolStart start;
    if (!toolPath.endsWith(QLatin1String(".jar"), Qt::CaseInsensitive)) {
        // A bare name is searched along PATH here, while a bare "tool.jar" below is taken from the
        // current directory.
        start.program = findExecutable(toolPath);
        if (!start.program.isEmpty())
            return start;
        qCDebug(lcPlatform) << "no executable tool at" << toolPath;
        return start;
    }

    const QString jar = QDir::cleanPath(QFileInfo(resolveProgramRelative(toolPath)).absoluteFilePath());
    if (!QFileInfo(jar).isFile()) {
        qCDebug(lcPlatform) << "no Java archive at" << jar;
        return start;
    }
    const QString java = findExecutable(QStringLiteral("java"));
    if (java.isEmpty()) {
        qCWarning(lcPlatform) << "cannot start" << jar << "- no java on PATH";
        return start;
    }
    // Filled in only after both the archive and java were found, so isValid() never accepts half a
    // command.
    start.program = java;
    start.arguments = QStringList{QStringLiteral("-jar"), jar};
    return start;
}

} // namespace Platform
