#pragma once

#include "core/models/GlobalDataModel.h"
#include "gui/VidraxMainWindow.h"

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
