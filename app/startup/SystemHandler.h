#pragma once

#include <QObject>
#include <QString>
#include <QTime>

#include <functional>

class FontHandler;
class VidraxModel;
struct StartUpSettings;

// Chooses the per-user settings folder at start-up (called the home folder in
// the program's texts), makes sure it exists and can be written, asks the user
// once for another folder when it cannot (a run without a display, or an
// unattended one, asks nobody and ends), stores it in the settings model
// ("defaultVidraxPath") and creates the font handler for it. When even the
// user's choice fails it emits closeApplication.
//
// The default is the program's own per-user folder below the configuration
// base ($XDG_CONFIG_HOME/Vidrax), else "Vidrax" in the home folder. The message
// box and the folder chooser go through the presenter.
class SystemHandler : public QObject
{
    Q_OBJECT
public:
    SystemHandler(QObject *parent, QString &home, QTime &startClock, StartUpSettings &startUpSettings);

    void setGlobalModel(VidraxModel *model);
    void setupHome();
    void setDefaultHomeDir();
    void setHomeDir(const QString &folder);
    void checkAndSetHome(bool ask);
    void handleFonts();

    FontHandler *fontHandler() const { return m_fontHandler; }

    // The name of the settings sub-folder ("Vidrax"): the last part of the
    // platform's per-user settings folder.
    static QString settingsFolderName();

signals:
    void closeApplication();

private:
    QString &m_home;
    FontHandler *m_fontHandler = nullptr;
    VidraxModel *m_globalModel = nullptr;
    QTime &m_startClock;
    StartUpSettings &m_startUpSettings;
};

// Tests one candidate settings folder; with ask, a folder not ending in the
// sub-folder name gets that sub-folder (created when missing). On success the
// settings-folder text is rewritten (in its "./" form inside the program folder).
bool checkHomeDir(bool ask, QString &home);
bool createHomeFolder(QString &path, QString &home, const QString &folder, const QString &name);

// The write test is a permission query. Tests replace it (a privileged user
// may write everywhere); an empty function restores the query.
using WritableFolderCheck = std::function<bool(const QString &folder)>;
void setWritableFolderCheck(WritableFolderCheck check);
