#include "support/WindowSetUp.h"

#include "support/ConversionRun.h"

#include <QCoreApplication>

namespace WindowSetUp {

bool screenshotFolder(QDir &folder, const QString &test)
{
    folder.setPath(QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots/") + test);
    if (!folder.removeRecursively() || !folder.mkpath(QStringLiteral(".")))
        return false;
    qInfo("screenshots go to %s", qPrintable(folder.absolutePath()));
    return true;
}

QString savedDefaults(const QTemporaryDir &dir, const QString &audioHandling, QString &output)
{
    output = dir.filePath(QStringLiteral("out"));
    const QString temp = dir.filePath(QStringLiteral("temp"));
    const QString settingsFolder = dir.filePath(QStringLiteral("settings"));
    if (!QDir().mkpath(output) || !QDir().mkpath(temp) || !QDir().mkpath(settingsFolder))
        return QString();
    const bool written = ConversionRun::writeDefaults(
        settingsFolder, ConversionRun::runSettings(output, temp, false)
                            + QStringList{QStringLiteral("GlobalDataModel/defaultContainer=mkv"),
                                          QStringLiteral("GlobalDataModel/autoPassthroughSubtitle=true"),
                                          QStringLiteral("MainTabModel/audioHandling=") + audioHandling});
    return written ? settingsFolder : QString();
}

} // namespace WindowSetUp
