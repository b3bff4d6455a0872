/*
 * Holds the program-wide folder texts and sets them together with the platform layer's program
 * folder.
 */
#include "app/startup/ApplicationFolders.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>

QString applicationHome;
QString applicationDataPath;

QString userConfigurationBase()
{
    return QFileInfo(Platform::userSettingsFolder()).path();
}

void setApplicationFolders(const QString &home, const QString &dataPath)
{
    // cleanPath drops a trailing slash: "/opt/app/" is kept as "/opt/app".
    applicationHome = home.isEmpty() ? QString() : QDir::toNativeSeparators(QDir::cleanPath(home));
    applicationDataPath = dataPath;
    Platform::setProgramFolder(home);
}
