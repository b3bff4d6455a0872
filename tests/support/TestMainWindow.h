#pragma once

#include "app/tools/ToolOutputRules.h"
#include "core/models/GlobalDataModel.h"
#include "gui/VidraxMainWindow.h"
#include "input/InputTabTools.h"
#include "support/TestTimeouts.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTime>

#include <memory>

// A main window with its input and job areas, as the start-up builds it,
// with its settings in settingsFolder and the real ffmpeg as its tool.
inline std::unique_ptr<VidraxMainWindow> makeTestMainWindow(QTime &startTime, const QString &settingsFolder,
                                                            const MainWindowSettings &base = MainWindowSettings())
{
    auto window = std::make_unique<VidraxMainWindow>(nullptr, startTime);
    MainWindowSettings settings = base;
    settings.settingsFolder = settingsFolder;
    settings.disableIcons = true;
    window->setStartUpSettings(settings);
    window->globalModel()->setValue(QStringLiteral("ffmpeg"), QStandardPaths::findExecutable(QStringLiteral("ffmpeg")));
    window->initTabs();
    return window;
}

// The same window with the real tools found on the search path, the versions
// the tool check reads from them, and tempFolder for intermediate files; none
// when the folder can't be made.
inline std::unique_ptr<VidraxMainWindow> makeRealToolMainWindow(QTime &startTime, const QString &settingsFolder,
                                                                const QString &tempFolder,
                                                                const MainWindowSettings &base = MainWindowSettings())
{
    auto window = makeTestMainWindow(startTime, settingsFolder, base);
    for (const char *name : {"x264", "mkvmerge", "mkvextract", "mediainfo", "mplayer", "mencoder"})
        window->globalModel()->setValue(QLatin1String(name), QStandardPaths::findExecutable(QLatin1String(name)));
    if (!QDir().mkpath(tempFolder))
        return nullptr;
    window->globalModel()->setValue(QStringLiteral("defaultTempPath"), tempFolder);
    useRealTools(*window->mainTabModel(), *window->mainTab(), tempFolder);
    QHash<QString, QString> versions;
    for (const char *name : {"x264", "mkvmerge", "mkvextract"}) {
        const QString tool = QLatin1String(name);
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStandardPaths::findExecutable(tool), {QStringLiteral("--version")});
        const QString output = process.waitForFinished(TestTimeouts::ms(20000)) ? QString::fromLocal8Bit(process.readAll())
                                                                                : QString();
        versions.insert(tool, analyseToolOutput(tool, output).version);
    }
    bool bluray = false;
    window->applyToolVersions(versions, bluray);
    return window;
}
