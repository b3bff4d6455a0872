#pragma once

#include "core/messaging/InterfaceLock.h"

#include <QHash>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <QTime>

class GlobalDataModel;
class MainTabMediator;
class MainTabModel;
class MainWindowModel;
class MessageCentral;
class VdxMainTab;
class x264Model;

// The program's main window as far as start-up needs it: main constructs it
// with the time GUI initialisation started,
// connects closeApplication() to the application's quit() and runs the event
// loop. The start-up of app settles the settings folder and the fonts and checks the
// AviSynth environment, shows the input tab, then checks the tools (from
// toolInfos.xml when it can be used, else by probing them, never blocking the
// event loop) and hands the start-up inputs to the input tab; the full window
// with all its tabs and notices replaces this class, keeping the constructor
// and the signals. Start-up and tool management sit above gui, so they drive
// the window (createInputTab, startUpInputs) instead of living in it; the
// window owns the global model, the message consumers, the input tab and the
// x264 settings model.
class VidraxMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    VidraxMainWindow(QWidget *parent, QTime &startTime);
    ~VidraxMainWindow() override;

    GlobalDataModel *globalModel() const { return m_globalModel; }
    MainTabModel *mainTabModel() const { return m_mainTabModel; }
    MainTabMediator *mainTabMediator() const { return m_mainTabMediator; }
    MainWindowModel *mainWindowModel() const { return m_mainWindowModel; }
    // The x264 settings, one for the program's life; the tool check records
    // the x264 capabilities in it.
    x264Model *x264SettingsModel() const { return m_x264Model; }
    MessageCentral *messageCentral() const { return m_messageCentral; }
    VdxMainTab *mainTab() const { return m_mainTab; }

    void createInputTab(bool disableIcons);
    // After the tool check: the input tab learns the tool versions it needs
    // and analyses the inputs given at start-up.
    void startUpInputs(const QHash<QString, QString> &toolVersions, const QStringList &inputs);

public slots:
    // The interface lock: false takes a hold, true gives one back; the
    // working area is enabled while nothing is held.
    void enableGui(bool enable);
    // Creates the jobs of the current source from the models' present
    // values; the input tab's queueing emits addJobToQueue once per title or
    // chapter and this runs inside that emit. Until the job side exists it
    // only logs what it would queue.
    void checkAndCreateJobs();
    // Shows or hides each area tab by its flag in MainWindowModel.
    void updateTabView();

signals:
    // Ends the program; main connects it to the application's quit().
    void closeApplication();
    // The tools' paths, versions and capabilities are known (from the cache
    // or from probing them).
    void toolsChecked();

private:
    QTime &m_startTime;
    GlobalDataModel *m_globalModel = nullptr;
    MessageCentral *m_messageCentral = nullptr;
    MainTabModel *m_mainTabModel = nullptr;
    x264Model *m_x264Model = nullptr;
    MainTabMediator *m_mainTabMediator = nullptr;
    MainWindowModel *m_mainWindowModel = nullptr;
    // The area tabs by their flag in MainWindowModel; the input tab is the
    // only area so far and has no flag, so this fills as area tabs arrive.
    QHash<QString, QWidget *> m_areaTabs;
    VdxMainTab *m_mainTab = nullptr;
    InterfaceLock m_guiLock;
};
