#pragma once

#include "app/startup/StartUpSettings.h"
#include "app/tools/ToolAdditions.h"

#include <QMainWindow>
#include <QString>
#include <QTime>

class GlobalDataModel;
class SystemHandler;

// The program's main window as far as start-up needs it: main constructs it
// with the start-up settings record and the time GUI initialisation started,
// connects closeApplication() to the application's quit() and runs the event
// loop. Here it settles the settings folder and the fonts and checks the
// AviSynth environment; the full window with its tabs, tool checks and
// notices replaces this class, keeping the constructor and the signal.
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

signals:
    // Ends the program; main connects it to the application's quit().
    void closeApplication();

private:
    void setupSettingsFolder();
    void checkAvisynthEnvironment();

    StartUpSettings m_startUpSettings;
    QTime &m_startTime;
    QTime m_startClock;
    QString m_settingsFolder;
    GlobalDataModel *m_globalModel = nullptr;
    SystemHandler *m_systemHandler = nullptr;
    ToolAdditions m_toolAdditions;
    QString m_avisynthLibrary;
    bool m_avisynth32Bit = false;
};
