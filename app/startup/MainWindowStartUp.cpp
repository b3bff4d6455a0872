#include "app/startup/MainWindowStartUp.h"

#include "app/profiles/GlobalProfileHandler.h"
#include "app/startup/AnalysisHeadStart.h"
#include "app/startup/EnvironmentChecks.h"
#include "app/startup/MiscIniPassword.h"
#include "app/startup/StartupOutput.h"
#include "app/startup/SystemHandler.h"
#include "app/startup/TerminationHandling.h"
#include "app/system/Monitoring.h"
#include "app/system/ShutdownHibernate.h"
#include "app/tools/Checktools.h"
#include "app/tools/ToolCheckSequence.h"
#include "app/tools/ToolManager.h"
#include "core/ProgramVersion.h"
#include "core/process/ToolProcess.h"
#include "core/gui/Presenter.h"
#include "core/messaging/MessageText.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/MessageCentral.h"
#include "core/messaging/Messaging.h"
#include "core/models/GlobalDataModel.h"
#include "encoders/x264/x264Model.h"
#include "gui/VidraxMainWindow.h"
#include "gui/config/VdxMiscTab.h"
#include "input/maintab/MainTabModel.h"
#include "input/maintab/VdxMainTab.h"
#include "platform/SystemInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

MainWindowStartUp::MainWindowStartUp(VidraxMainWindow *window, StartUpSettings startUpSettings)
    : QObject(window)
    , m_window(window)
    , m_startUpSettings(std::move(startUpSettings))
{
}

void MainWindowStartUp::run()
{
    // A level from the command line or misc.ini writes the debug file from
    // the start; it goes to the settings folder until an output folder is set.
    if (m_startUpSettings.debugLevel > 0) {
        m_window->messageCentral()->setCreateDebug(true);
        m_window->messageCentral()->setDebugLevel(m_startUpSettings.debugLevel);
    }
    // Nothing can be used before the tools are known.
    m_window->setEnabled(false);
    setupSettingsFolder();
    // Without a settings folder the program ends (queued, see above): the
    // rest of the start-up would only write where it can't.
    if (m_settingsFolderFailed) {
        m_window->leaveSettingsFolderAlone();
        return;
    }
    if (endAsked())
        return;
    // The first input's analysis tools run while the areas are built. They
    // only read (the input, the tool list), so they start before the lock,
    // whose write waits for the disk; a program refused the folder stops
    // them with every other tool as it ends.
    startAnalysisHeadStart(m_startUpSettings.inputs, m_settingsFolder, programVersion(),
                           m_startUpSettings.ignoredTools, this);
    if (!lockSettingsFolder())
        return;
    checkAvisynthEnvironment();
    m_window->setToolInfos(&m_toolAdditions);
    m_window->setStartUpSettings(windowSettings());
    m_window->initTabs();
    if (endAsked())
        return;
    m_window->loadDefaultsAtStart();
    if (endAsked())
        return;
    m_globalProfiles = new GlobalProfileHandler(m_window);
    m_globalProfiles->setHomeDir(m_settingsFolder);
    connect(m_globalProfiles, &GlobalProfileHandler::loadGlobal, m_window, &VidraxMainWindow::loadGlobal,
            Qt::DirectConnection);
    // The configuration tab's global profile commands; the handler refreshes its list.
    m_globalProfiles->setMiscTab(m_window->miscTab());
    loadImagesAndFontSize();
    m_shutdownHibernate = new ShutdownHibernate(this);
    connect(m_window, &VidraxMainWindow::shutdownRequested, m_shutdownHibernate, &ShutdownHibernate::shutdown);
    connect(m_window, &VidraxMainWindow::hibernateRequested, m_shutdownHibernate, &ShutdownHibernate::hibernate);
    connect(m_shutdownHibernate, &ShutdownHibernate::closeVidrax, m_window, &VidraxMainWindow::closeVidrax);
    m_window->loadAutosavedJobs();
    checkTools();
    // After the saved defaults: only folders still unset are reported.
    checkDefaultPaths(m_window->globalModel());
}

bool MainWindowStartUp::endAsked()
{
    if (!ToolProcess::isQuitting())
        return false;
    // The queue may not be loaded yet: nothing of this run is written over
    // what the folder holds.
    m_window->leaveSettingsFolderAlone();
    return true;
}

void MainWindowStartUp::loadImagesAndFontSize()
{
    sendMessage(INFO, QStringLiteral(" loading imaged and setting font size"));
    bool number = false;
    const int toolTipSize = m_startUpSettings.toolTipFontSize.trimmed().toInt(&number);
    if (number && toolTipSize > 0)
        applyFontSize(m_window, toolTipSize);
    const QString fontSize = m_startUpSettings.fontSize.trimmed();
    if (fontSize.isEmpty())
        return;
    sendMessage(INFO, QStringLiteral("  ") + tr("setting font size to:"), fontSize.toInt());
    m_window->setFontSize(fontSize.toInt());
}

MainWindowSettings MainWindowStartUp::windowSettings() const
{
    const StartUpSettings &start = m_startUpSettings;
    MainWindowSettings settings;
    settings.settingsFolder = m_settingsFolder;
    settings.defaultColor = start.defaultColor;
    settings.noOverwriting = start.noOverwriting;
    settings.disableIcons = start.disableIcons;
    settings.styleGiven = start.styleGiven;
    settings.styleSheetGiven = start.styleSheetGiven;
    settings.simpleMode = start.simpleMode;
    settings.removePayPal = start.removePayPal;
    settings.fontSize = start.fontSize;
    settings.ignoredTools = start.ignoredTools;
    settings.autoAdd = start.autoAdd;
    settings.videoOutput = start.voMode;
    settings.avisynthAvailable = m_toolAdditions.avisynthAvailable;
    settings.miscIniTempPath = start.tempPath;
    settings.miscIniOutputPath = start.outputPath;
    settings.enableSSLMail = start.enableSSLMail;
    settings.enableIRCSupport = start.enableIRCSupport;
    settings.smtpUser = start.smtpUser;
    settings.smtpHost = start.smtpHost;
    settings.smtpPort = start.smtpPort;
    settings.smtpFrom = start.smtpFrom;
    settings.smtpTo = start.smtpTo;
    // misc.ini's password was moved to the keychain; it is read from there
    // each time a mail goes out.
    settings.mailPassword = [] { return MiscIniPassword::smtpPassword(); };
    settings.ircUser = start.ircUser;
    settings.ircNick = start.ircNick;
    settings.ircChannel = start.ircChannel;
    settings.ircServer = start.ircServer;
    settings.ircPort = start.ircPort;
    return settings;
}

void MainWindowStartUp::setupSettingsFolder()
{
    m_settingsFolder = QDir::toNativeSeparators(m_startUpSettings.settingPath);
    m_startClock = QTime::currentTime();
    m_systemHandler = new SystemHandler(this, m_settingsFolder, m_startClock, m_startUpSettings);
    // Queued: a failing settings folder is found while the window is being
    // built, before main may have connected closeApplication to quit().
    connect(m_systemHandler, &SystemHandler::closeApplication, m_window, &VidraxMainWindow::closeApplication,
            Qt::QueuedConnection);
    // Without a settings folder to write the run gives no result: it ends
    // with a failure code.
    connect(m_systemHandler, &SystemHandler::closeApplication, m_window, [this] {
        m_settingsFolderFailed = true;
        m_window->noteSettingsWriteFailure(m_settingsFolder);
    });
    GlobalDataModel *globalModel = m_window->globalModel();
    // The system's temporary folder until the saved defaults say otherwise.
    globalModel->setValue(QStringLiteral("defaultTempPath"),
                          absoluteToRelativePath(QDir::toNativeSeparators(QDir::tempPath())));
    m_systemHandler->setGlobalModel(globalModel);
    m_systemHandler->setupHome();
    sendMessage(INFO, QStringLiteral("defaultVidraxPath"), globalModel->getString(QStringLiteral("defaultVidraxPath")));
    m_systemHandler->handleFonts();
}

bool MainWindowStartUp::lockSettingsFolder()
{
    if (m_settingsFolder.isEmpty())
        return true;
    const QString folder = relativeToAbsolutePath(m_settingsFolder);
    if (m_settingsLock.lock(folder)) {
        if (!m_settingsLock.takeOverNote().isEmpty())
            printStartupNotice(m_settingsLock.takeOverNote());
        return true;
    }
    if (m_settingsLock.holder().isEmpty()) {
        // Nobody else holds it; the folder's own trouble is reported where
        // it is written.
        sendMessage(LOG, MessageText(tr("Couldn't lock the settings folder %1: %2."))
                             .arg(QDir::toNativeSeparators(folder), m_settingsLock.error()));
        return true;
    }
    // Ending is what a user expects: a second window whose queue and
    // settings are never saved would lose whatever is done in it.
    m_window->leaveSettingsFolderAlone();
    const QString text = tr("The settings folder %1 is in use by another Vidrax (%2). Only one Vidrax at a time "
                            "can use a settings folder, so this one ends without changing anything there.")
                             .arg(QDir::toNativeSeparators(folder), m_settingsLock.holder());
    printStartupNotice(text);
    // From the event loop: the answer of a run without a display comes at once.
    QTimer::singleShot(0, this, [text] {
        // The analysis runs started ahead are stopped and reaped first.
        const auto end = [] { quitAfterStoppingTools(QCoreApplication::instance(), 1); };
        if (!presenter()->showsBoxes()) {
            end();
            return;
        }
        presenter()->ask(nullptr, tr("Settings folder in use"), text.toHtmlEscaped(), QMessageBox::Ok,
                         QMessageBox::Ok, [end](QMessageBox::StandardButton) { end(); });
    });
    return false;
}

void MainWindowStartUp::checkAvisynthEnvironment()
{
    sendMessage(INFO | GUI, QStringLiteral(" looking for avisynth extension, version ")
                                + m_startUpSettings.avisynthExtensionVersion);
    ToolAdditions &found = m_toolAdditions;
    m_avisynthLibrary = checkAvisynthExtension(
        m_startUpSettings.avisynthExtensionVersion, relativeToAbsolutePath(m_startUpSettings.avisynthExtensionPath),
        m_startUpSettings.avisynthOnLinux, found.dotNetFourPlusPresent, found.avisynthAvailable,
        found.avisynthSubTilePresent, found.vfwDecoders, found.dgnvdecAvailable, m_avisynth32Bit);
    GlobalDataModel *globalModel = m_window->globalModel();
    globalModel->setValue(QStringLiteral("dotNetFourPlusPresent"), found.dotNetFourPlusPresent);
    globalModel->setValue(QStringLiteral("avisynthSubTilePresent"), found.avisynthSubTilePresent);
    globalModel->setValue(QStringLiteral("dgvdecnvAvailable"), found.dgnvdecAvailable);
}

void MainWindowStartUp::checkTools()
{
    GlobalDataModel *globalModel = m_window->globalModel();
    m_toolManager = new ToolManager(this, &m_toolAdditions, &m_toolVersions);
    m_toolManager->setGlobalModel(globalModel);
    m_toolManager->setX264Model(m_window->x264SettingsModel());
    connect(m_toolManager, &ToolManager::settingsWriteFailed, m_window, &VidraxMainWindow::noteSettingsWriteFailure);
    if (VdxMiscTab *miscTab = m_window->miscTab()) {
        // A tool path chosen in the configuration tab is checked at once.
        connect(miscTab, &VdxMiscTab::getVersionFor, m_toolManager, &ToolManager::check);
        // The cached tool information goes; the next start checks every tool anew.
        connect(miscTab, &VdxMiscTab::clearToolInfos, this, [this] {
            m_toolManager->deleteToolInfos(m_settingsFolder);
            emit m_window->closeApplication();
        });
    }
    m_checktools = new Checktools(this, globalModel, m_startUpSettings.ignoredTools,
                                  !Platform::dotNetVersions().isEmpty());
    m_checktools->setAdditionalToolPaths(m_startUpSettings.toolPaths);
    m_toolCheck = new ToolCheckSequence(m_toolManager, m_checktools, globalModel, this);
    m_toolCheck->setMainModel(m_window->mainTabModel());
    connect(m_toolCheck, &ToolCheckSequence::finished, m_window, &VidraxMainWindow::toolsChecked);
    connect(m_toolCheck, &ToolCheckSequence::finished, this, [this] {
        m_window->applyToolVersions(m_toolVersions, m_toolAdditions);
        // A later check (after reloaded defaults) only narrows the choices.
        if (m_monitoring)
            return;
        // A program asked to end while it checked its tools ends without
        // ever showing its window or taking up its inputs.
        if (ToolProcess::isQuitting())
            return;
        loadStartUpGlobalProfile();
        // The trace marks the end of the start-up in the debug file.
        sendMessage(INFO, QStringLiteral("Showing the window,..."));
        // A window shown for the first time comes up on top; raising it
        // adds nothing (and platforms without a window stack complain).
        m_window->show();
        m_window->setEnabled(true);
        // The watch folder first: the inputs are handed over once, after it.
        setupWatchFolder();
        m_window->startUpInputs(m_toolVersions, m_startUpSettings.inputs);
    });
    connect(m_window, &VidraxMainWindow::toolCheckRequested, this, [this] {
        if (!m_toolCheck->isRunning())
            m_toolCheck->start(m_settingsFolder, programVersion(), m_startUpSettings.ignoredTools);
    });
    // A tool checked again on its own later (another program chosen for it):
    // the window takes away what the new version cannot serve.
    connect(m_toolManager, &ToolManager::singleUpdate, this, [this] {
        if (!m_toolCheck->isRunning())
            m_window->applyToolVersions(m_toolVersions, m_toolAdditions);
    });
    m_toolCheck->start(m_settingsFolder, programVersion(), m_startUpSettings.ignoredTools);
}

void MainWindowStartUp::loadStartUpGlobalProfile()
{
    const QString name = m_startUpSettings.globalProfile.trimmed();
    if (name.isEmpty())
        return;
    // A bare name is a profile of the profile folder; anything with a folder
    // in it is a file of the user's own.
    const bool isFullPath = name.contains(QLatin1Char('/'));
    const QString path = isFullPath ? QFileInfo(name).absoluteFilePath() : m_globalProfiles->profilePath(name);
    // Loaded twice, so that values whose rules depend on fields loaded
    // later settle.
    for (int pass = 0; pass < 2; ++pass) {
        if (!m_globalProfiles->loadGlobalProfileFile(name, isFullPath)) {
            sendMessage(ERROR, MessageText(tr("%1 couldn't be loaded!")).arg(name));
            return;
        }
        m_window->loadGlobal(path, true);
    }
}

void MainWindowStartUp::setupWatchFolder()
{
    if (m_monitoring)
        return;
    m_monitoring = new Monitoring(this, m_startUpSettings.monitorFolder, m_window->mainTabModel(),
                                  m_window->mainTab(), m_startUpSettings.autoAdd);
    // No check of the folder while jobs are being created; the files that
    // got jobs are not handed over again.
    connect(m_window, &VidraxMainWindow::creatingJobs, m_monitoring, &Monitoring::setCreatingJobs);
    connect(m_window, &VidraxMainWindow::jobsCreatedFor, m_monitoring, &Monitoring::setProcessedFiles);
    // The start-up inputs are handed over right after; one that lies in the
    // watched folder is not handed over by the folder too.
    m_monitoring->setProcessedFiles(m_startUpSettings.inputs);
    m_monitoring->setupMonitoring(m_window->miscTab());
}
