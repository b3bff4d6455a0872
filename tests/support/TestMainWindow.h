#pragma once

#include "CommandRun.h"
#include "app/tools/ToolOutputRules.h"
#include "core/CommandText.h"
#include "core/models/GlobalDataModel.h"
#include "gui/VidraxMainWindow.h"
#include "input/InputTabTools.h"

#include <QDir>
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

// The named tools of the window set to the real ones on the search path,
// with the versions the tool check reads from their "--version" text (or
// what the tool check asks where that names none), as a
// start-up that found them gives them.
inline void useRealToolVersions(VidraxMainWindow &window, const QStringList &tools)
{
    // A tool's version stays what it was for the test process: asked once
    // per tool, not again for every window a test makes.
    static QHash<QString, QString> known;
    QHash<QString, QString> versions;
    for (const QString &tool : tools) {
        const QString path = QStandardPaths::findExecutable(tool);
        window.globalModel()->setValue(tool, path);
        const QString key = tool + QLatin1Char('\0') + path;
        if (known.contains(key)) {
            versions.insert(tool, known.value(key));
            continue;
        }
        const CommandRun::Result run = CommandRun::run(CommandText::join({path, QStringLiteral("--version")}));
        QString version = analyseToolOutput(tool, run.standardOutput + run.standardError).version;
        // A tool that names its version only where the tool check asks
        // (vpxenc in its --help) is asked so.
        const VersionCall call = versionCallFor(tool, path);
        if (version.isEmpty() && call.known) {
            const CommandRun::Result asked = CommandRun::run(CommandText::join(QStringList{path} + call.arguments));
            version = analyseToolOutput(tool, asked.standardOutput + asked.standardError).version;
        }
        versions.insert(tool, version);
        known.insert(key, version);
    }
    bool bluray = false;
    window.applyToolVersions(versions, bluray);
}

// The same window with the real tools found on the search path, the versions
// the tool check reads from them, and tempFolder for intermediate files; none
// when the folder can't be made.
inline std::unique_ptr<VidraxMainWindow> makeRealToolMainWindow(QTime &startTime, const QString &settingsFolder,
                                                                const QString &tempFolder,
                                                                const MainWindowSettings &base = MainWindowSettings())
{
    auto window = makeTestMainWindow(startTime, settingsFolder, base);
    for (const char *name : {"mediainfo", "mplayer", "mencoder"})
        window->globalModel()->setValue(QLatin1String(name), QStandardPaths::findExecutable(QLatin1String(name)));
    if (!QDir().mkpath(tempFolder))
        return nullptr;
    window->globalModel()->setValue(QStringLiteral("defaultTempPath"), tempFolder);
    useRealTools(*window->mainTabModel(), *window->mainTab(), tempFolder);
    useRealToolVersions(*window, {QStringLiteral("x264"), QStringLiteral("mkvmerge"), QStringLiteral("mkvextract")});
    return window;
}
