/*
 * Runs the start-up tool check as a chain of slots: start tries the cache, and later steps are
 * entered from signals of the Checktools and ToolManager objects it was given. Searches for lost
 * paths run one after another through m_pendingSearches. The routes meet in versionsUpdated, which
 * pushes the paths, writes the cache, clears m_running and emits finished. Outside a check
 * m_running turns the other slots into no-ops, but versionUpdate still saves whenever a single
 * check reports.
 */
#include "app/tools/ToolCheckSequence.h"

#include "app/tools/Checktools.h"
#include "app/tools/ToolManager.h"
#include "app/tools/ToolNames.h"
#include "core/messaging/Messaging.h"
#include "core/models/GlobalDataModel.h"

ToolCheckSequence::ToolCheckSequence(ToolManager *manager, Checktools *checktools, GlobalDataModel *globalModel,
                                     QObject *parent)
    : QObject(parent)
    , m_manager(manager)
    , m_checktools(checktools)
    , m_globalModel(globalModel)
{
    setObjectName(QStringLiteral("ToolCheckSequence"));
    connect(m_checktools, &Checktools::finishedCheckingSingle, this, &ToolCheckSequence::finishedCheckingSingle);
    connect(m_manager, &ToolManager::updateVersions, this, &ToolCheckSequence::versionsUpdated);
    connect(m_manager, &ToolManager::singleUpdate, this, &ToolCheckSequence::versionUpdate);
}

void ToolCheckSequence::setMainModel(VidraxModel *mainModel)
{
    m_mainModel = mainModel;
}

void ToolCheckSequence::start(const QString &settingsPath, const QString &programVersion,
                              const QStringList &ignoredTools)
{
    m_settingsPath = settingsPath;
    m_programVersion = programVersion;
    m_toolsMissingPath.clear();
    m_toolsMissingVersion.clear();
    m_pendingSearches.clear();
    m_running = true;
    m_timer.start();
    sendMessage(INFO, QStringLiteral("checking tools,.."));
    m_manager->setGlobalModel(m_globalModel);
    m_usedCache = m_manager->loadToolInfos(settingsPath, programVersion, ignoredTools, &m_toolsMissingPath,
                                           &m_toolsMissingVersion, nullptr);
    // Without a usable cache the presence check runs inside this call and saveGlobal then starts
    // the version check. Missing tools are only reported; they do not end the sequence.
    if (!m_usedCache) {
        if (!m_checktools->checkTools())
            sendMessage(INFO, QStringLiteral(" check tools reported missing tools,..."));
        sendMessage(INFO, QStringLiteral(" finished checking for tools, after"), elapsedSeconds());
        saveGlobal();
        return;
    }
    if (m_toolsMissingPath.isEmpty()) {
        sendMessage(INFO, QStringLiteral("  no missing paths,.."));
        if (m_toolsMissingVersion.isEmpty()) {
            sendMessage(INFO, QStringLiteral("  no missing versions,.."));
            // Nothing is left to ask, so the last step is called directly: finished() is emitted
            // before start returns, and receivers have to be connected by then.
            versionsUpdated();
        } else {
            sendMessage(INFO, QStringLiteral("check for versions(2)"));
            m_manager->checkToolVersions();
        }
        return;
    }
    m_pendingSearches = m_toolsMissingPath;
    const QString first = m_pendingSearches.takeFirst();
    sendMessage(INFO, QStringLiteral("  check for missing (1)"), first);
    m_checktools->findToolPath(first);
}

void ToolCheckSequence::finishedCheckingSingle(const QString &name)
{
    if (!m_running)
        return;
    m_toolsMissingVersion.append(name);
    if (!m_pendingSearches.isEmpty()) {
        // Taken off the list before the search starts, so an answer that arrives inside
        // findToolPath already sees the shortened list.
        const QString next = m_pendingSearches.takeFirst();
        sendMessage(GUI, QStringLiteral("  check for missing (2)"), next);
        m_checktools->findToolPath(next);
        return;
    }
    sendMessage(INFO, QStringLiteral(" finished checking for tools, after"), elapsedSeconds());
    saveGlobal();
}

QString ToolCheckSequence::elapsedSeconds()
{
    // restart returns the milliseconds since the last start, so a message gives the time of its
    // own step. Six significant digits turn 1234567 into "1234.57s".
    return QString::number(double(m_timer.restart()) / 1000.0, 'g', 6) + QLatin1Char('s');
}

void ToolCheckSequence::saveGlobal()
{
    sendMessage(INFO, QStringLiteral("Saving globals,.."));
    m_manager->setToolsForModels(m_mainModel);
    emit saveGlobalModel();
    m_manager->checkToolVersions();
}

void ToolCheckSequence::pushAndSave()
{
    m_manager->setToolsForModels(m_mainModel);
    if (m_globalModel)
        m_manager->saveToolInfos(m_settingsPath, m_programVersion, ToolNames::all());
}

void ToolCheckSequence::versionsUpdated()
{
    if (!m_running)
        return;
    sendMessage(INFO, QStringLiteral("setting tool versions,.."));
    pushAndSave();
    // Cleared before finished() is emitted, so a receiver may call start from its slot without the
    // new run being switched off here.
    m_running = false;
    emit finished();
}

void ToolCheckSequence::versionUpdate()
{
    pushAndSave();
}
