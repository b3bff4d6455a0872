#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class Checktools;
class GlobalDataModel;
class ToolManager;
class VidraxModel;

// The tool check of the program's start-up: restore the tool cache, or, when
// it cannot be used, run the presence check; look for cached tools that lost
// their path; run the version check for what is still unknown; then push the
// paths into the models and write the cache again. It never waits for a tool:
// each step follows from the signal of the one before, and finished() is
// emitted once at the end.
//
// The main window owns one and starts it during start-up and again after the
// stored defaults were reloaded; it connects saveGlobalModel to the saving of
// its global settings.
class ToolCheckSequence : public QObject
{
    Q_OBJECT
public:
    ToolCheckSequence(ToolManager *manager, Checktools *checktools, GlobalDataModel *globalModel,
                      QObject *parent = nullptr);

    // The input tab's model ("MainTabModel"), which takes the "tools_" paths.
    void setMainModel(VidraxModel *mainModel);

    void start(const QString &settingsPath, const QString &programVersion, const QStringList &ignoredTools);
    bool isRunning() const { return m_running; }
    // Whether the last start could use the cache.
    bool usedCache() const { return m_usedCache; }
    QStringList toolsMissingPath() const { return m_toolsMissingPath; }
    QStringList toolsMissingVersion() const { return m_toolsMissingVersion; }

signals:
    void saveGlobalModel();
    void finished();

public slots:
    void finishedCheckingSingle(const QString &name);
    void versionsUpdated();
    void versionUpdate();

private:
    void saveGlobal();
    // The seconds since the stopwatch last started ("1.234s"); restarts it.
    QString elapsedSeconds();
    void pushAndSave();

    ToolManager *m_manager;
    Checktools *m_checktools;
    QPointer<GlobalDataModel> m_globalModel;
    QPointer<VidraxModel> m_mainModel;
    QString m_settingsPath;
    QString m_programVersion;
    QStringList m_toolsMissingPath;
    QStringList m_toolsMissingVersion;
    QStringList m_pendingSearches;
    QElapsedTimer m_timer;
    bool m_running = false;
    bool m_usedCache = false;
};
