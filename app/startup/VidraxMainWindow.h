#pragma once

#include "app/startup/StartUpSettings.h"
#include "app/tools/ToolAdditions.h"
#include "core/messaging/InterfaceLock.h"

#include <QHash>
#include <QMainWindow>
#include <QString>
#include <QTime>

class Checktools;
class GlobalDataModel;
class MainTabMediator;
class MainTabModel;
class MessageCentral;
class VdxMainTab;
class SystemHandler;
class ToolCheckSequence;
class ToolManager;

// The program's main window as far as start-up needs it: main constructs it
// with the start-up settings record and the time GUI initialisation started,
// connects closeApplication() to the application's quit() and runs the event
// loop. Here it settles the settings folder and the fonts and checks the
// AviSynth environment, shows the input tab, then checks the tools (from
// toolInfos.xml when it can be used, else by probing them, never blocking the
// event loop) and hands the start-up inputs to the input tab; the full window
// with all its tabs and notices replaces this class, keeping the constructor
// and the signals.
class VidraxMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    VidraxMainWindow(QWidget *parent, StartUpSettings startUpSettings, QTime &startTime);
    ~VidraxMainWindow() override;

    const StartUpSettings &startUpSettings() const { return m_startUpSettings; }
    GlobalDataModel *globalModel() const { return m_globalModel; }
    QString settingsFolder() const { return m_settingsFolder; }
    QString avisynthLibrary() const { return m_avisynthLibrary; }
    const ToolAdditions &toolAdditions() const { return m_toolAdditions; }
    const QHash<QString, QString> &toolVersions() const { return m_toolVersions; }
    ToolManager *toolManager() const { return m_toolManager; }
    MainTabModel *mainTabModel() const { return m_mainTabModel; }
    VdxMainTab *mainTab() const { return m_mainTab; }

public slots:
    // The interface lock: false takes a hold, true gives one back; the
    // working area is enabled while nothing is held.
    void enableGui(bool enable);

signals:
    // Ends the program; main connects it to the application's quit().
    void closeApplication();
    // The tools' paths, versions and capabilities are known (from the cache
    // or from probing them).
    void toolsChecked();

private:
    void setupSettingsFolder();
    void checkAvisynthEnvironment();
    void checkTools();
    void createInputTab();
    void startUpInputs();

    StartUpSettings m_startUpSettings;
    QTime &m_startTime;
    QTime m_startClock;
    QString m_settingsFolder;
    GlobalDataModel *m_globalModel = nullptr;
    SystemHandler *m_systemHandler = nullptr;
    ToolAdditions m_toolAdditions;
    QHash<QString, QString> m_toolVersions;
    MessageCentral *m_messageCentral = nullptr;
    MainTabModel *m_mainTabModel = nullptr;
    MainTabMediator *m_mainTabMediator = nullptr;
    VdxMainTab *m_mainTab = nullptr;
    InterfaceLock m_guiLock;
    ToolManager *m_toolManager = nullptr;
    Checktools *m_checktools = nullptr;
    ToolCheckSequence *m_toolCheck = nullptr;
    QString m_avisynthLibrary;
    bool m_avisynth32Bit = false;
};
