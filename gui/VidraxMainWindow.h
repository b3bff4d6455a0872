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
class MessageCentral;
class VdxMainTab;

// The program's main window as far as start-up needs it: main constructs it
// with the time GUI initialisation started, connects closeApplication() to
// the application's quit() and lets the application's start-up (app) settle
// the settings folder, the fonts and the AviSynth environment, then call
// createInputTab(), show the window, check the tools and hand over the
// start-up inputs through startUpInputs(). The window owns the global model,
// the message consumers and the input tab; what belongs to start-up and tool
// management stays above it in app, so this folder never reaches up there.
// The full window with all its tabs and notices replaces this class, keeping
// the constructor and the signals.
class VidraxMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    VidraxMainWindow(QWidget *parent, QTime &startTime);
    ~VidraxMainWindow() override;

    GlobalDataModel *globalModel() const { return m_globalModel; }
    MainTabModel *mainTabModel() const { return m_mainTabModel; }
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
    MainTabMediator *m_mainTabMediator = nullptr;
    VdxMainTab *m_mainTab = nullptr;
    InterfaceLock m_guiLock;
};
