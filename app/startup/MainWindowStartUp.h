#pragma once

#include "app/startup/StartUpSettings.h"
#include "app/tools/ToolAdditions.h"
#include "gui/MainWindowSettings.h"

#include "app/startup/SettingsFolderLock.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QTime>

class Checktools;
class GlobalProfileHandler;
class Monitoring;
class ShutdownHibernate;
class SystemHandler;
class ToolCheckSequence;
class ToolManager;
class VidraxMainWindow;

// The application's part of building the main window: it settles the
// settings folder and the fonts, checks the AviSynth environment, lets the
// window create its input tab and its job area, shows it and loads the
// autosaved queue, then checks the tools (from
// toolInfos.xml when it can be used, else by probing them, never blocking the
// event loop) and hands the start-up inputs to the window. It lives here and
// not in the window because start-up and tool management sit above gui.
// It is a child of the window; a failing settings folder or tool check
// reaches the window's closeApplication(). It holds the settings folder's
// lock for the life of the window.
class MainWindowStartUp : public QObject
{
    Q_OBJECT
public:
    MainWindowStartUp(VidraxMainWindow *window, StartUpSettings startUpSettings);

    void run();

    const StartUpSettings &startUpSettings() const { return m_startUpSettings; }
    QString settingsFolder() const { return m_settingsFolder; }
    QString avisynthLibrary() const { return m_avisynthLibrary; }
    const ToolAdditions &toolAdditions() const { return m_toolAdditions; }
    const QHash<QString, QString> &toolVersions() const { return m_toolVersions; }
    ToolManager *toolManager() const { return m_toolManager; }
    GlobalProfileHandler *globalProfileHandler() const { return m_globalProfiles; }

private:
    MainWindowSettings windowSettings() const;
    // Whether the program was asked to end (a signal came) while the window
    // is built: the start-up then stops at the next step, leaving the
    // settings folder alone, and the event loop ends the program.
    bool endAsked();
    void setupSettingsFolder();
    // False when another process uses the settings folder: the program then
    // ends, having written nothing there.
    bool lockSettingsFolder();
    void checkAvisynthEnvironment();
    void loadImagesAndFontSize();
    void setupWatchFolder();
    // The global profile the command line or misc.ini names, once the tools are known.
    void loadStartUpGlobalProfile();
    void checkTools();

    VidraxMainWindow *m_window;
    StartUpSettings m_startUpSettings;
    QTime m_startClock;
    QString m_settingsFolder;
    SettingsFolderLock m_settingsLock;
    SystemHandler *m_systemHandler = nullptr;
    ToolAdditions m_toolAdditions;
    QHash<QString, QString> m_toolVersions;
    ToolManager *m_toolManager = nullptr;
    Checktools *m_checktools = nullptr;
    ShutdownHibernate *m_shutdownHibernate = nullptr;
    ToolCheckSequence *m_toolCheck = nullptr;
    // The watch folder, once the tools are known.
    Monitoring *m_monitoring = nullptr;
    GlobalProfileHandler *m_globalProfiles = nullptr;
    QString m_avisynthLibrary;
    bool m_avisynth32Bit = false;
    // The settings folder can't be used; the program is ending.
    bool m_settingsFolderFailed = false;
};
