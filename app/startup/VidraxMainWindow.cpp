/*
 * Builds the program's window and runs the rest of start-up from its constructor: messaging,
 * settings folder, AviSynth check, input tab and finally the tool check. The global model carries
 * results from step to step and is linked both ways with the input tab's model. The tool check
 * reports its end by a signal, and the command-line inputs are loaded in answer to it. The
 * settings folder text, the tool additions and the tool versions are members handed to helpers by
 * reference or pointer, so they have to outlive that use.
 */
#include "app/startup/VidraxMainWindow.h"

#include "app/startup/EnvironmentChecks.h"
#include "app/startup/SystemHandler.h"
#include "app/tools/Checktools.h"
#include "app/tools/ToolCheckSequence.h"
#include "app/tools/ToolManager.h"
#include "core/ProgramVersion.h"
#include "input/maintab/MainTabMediator.h"
#include "input/maintab/MainTabModel.h"
#include "input/maintab/VdxMainTab.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/MessageCentral.h"
#include "core/messaging/Messaging.h"
#include "core/models/GlobalDataModel.h"
#include "platform/Paths.h"
#include "platform/SystemInfo.h"

#include <QDir>

VidraxMainWindow::VidraxMainWindow(QWidget *parent, StartUpSettings startUpSettings, QTime &startTime)
    : QMainWindow(parent)
    , m_startUpSettings(std::move(startUpSettings))
    , m_startTime(startTime)
{
    setObjectName(QStringLiteral("VidraxMainWindow"));
    setWindowTitle(QStringLiteral("Vidrax"));
    m_globalModel = new GlobalDataModel(this);
    // From here on messages reach the console, the debug file and the boxes.
    m_messageCentral = new MessageCentral(this);
    m_messageCentral->setupConsumers(m_globalModel, programVersion());
    // A level from the command line or misc.ini writes the debug file from
    // the start; it goes to the settings folder until an output folder is set.
    if (m_startUpSettings.debugLevel > 0) {
        m_messageCentral->setCreateDebug(true);
        m_messageCentral->setDebugLevel(m_startUpSettings.debugLevel);
    }

    setupSettingsFolder();
    checkAvisynthEnvironment();
    checkDefaultPaths(m_globalModel);
    // Comes after the folder and AviSynth steps, so that the values they put into the global model
    // are there when the tab takes them over, and before checkTools, which needs m_mainTabModel.
    createInputTab();
    show();
    checkTools();
}

VidraxMainWindow::~VidraxMainWindow() = default;

void VidraxMainWindow::setupSettingsFolder()
{
    m_settingsFolder = QDir::toNativeSeparators(m_startUpSettings.settingPath);
    m_startClock = QTime::currentTime();
    // The handler works on m_settingsFolder by reference: after setupHome it holds the accepted
    // folder, which checkTools passes on. An empty settingPath leaves the choice to the stored or
    // the default folder.
    m_systemHandler = new SystemHandler(this, m_settingsFolder, m_startClock, m_startUpSettings);
    // Queued: a failing settings folder is found while the window is being
    // built, before main has connected closeApplication to quit().
    connect(m_systemHandler, &SystemHandler::closeApplication, this, &VidraxMainWindow::closeApplication,
            Qt::QueuedConnection);
    m_systemHandler->setGlobalModel(m_globalModel);
    m_systemHandler->setupHome();
    sendMessage(INFO, QStringLiteral("defaultVidraxPath"),
                m_globalModel->getString(QStringLiteral("defaultVidraxPath")));
    m_systemHandler->handleFonts();
}

void VidraxMainWindow::checkAvisynthEnvironment()
{
    sendMessage(INFO | GUI, QStringLiteral(" looking for avisynth extension, version ")
                                + m_startUpSettings.avisynthExtensionVersion);
    // The results land directly in m_toolAdditions. checkTools later gives the same object to the
    // ToolManager by pointer, so this step has to come first.
    ToolAdditions &found = m_toolAdditions;
    m_avisynthLibrary = checkAvisynthExtension(
        m_startUpSettings.avisynthExtensionVersion, relativeToAbsolutePath(m_startUpSettings.avisynthExtensionPath),
        m_startUpSettings.avisynthOnLinux, found.dotNetFourPlusPresent, found.avisynthAvailable,
        found.avisynthSubTilePresent, found.vfwDecoders, found.dgnvdecAvailable, m_avisynth32Bit);
    m_globalModel->setValue(QStringLiteral("dotNetFourPlusPresent"), found.dotNetFourPlusPresent);
    m_globalModel->setValue(QStringLiteral("avisynthSubTilePresent"), found.avisynthSubTilePresent);
    m_globalModel->setValue(QStringLiteral("dgvdecnvAvailable"), found.dgnvdecAvailable);
}

void VidraxMainWindow::checkTools()
{
    m_toolManager = new ToolManager(this, &m_toolAdditions, &m_toolVersions);
    m_toolManager->setGlobalModel(m_globalModel);
    // Queued for the same reason as the system handler's signal: the tool check is started while
    // the constructor is still running.
    connect(m_toolManager, &ToolManager::closeApplication, this, &VidraxMainWindow::closeApplication,
            Qt::QueuedConnection);
    m_checktools = new Checktools(this, m_globalModel, m_startUpSettings.ignoredTools,
                                  !Platform::dotNetVersions().isEmpty());
    m_checktools->setAdditionalToolPaths(m_startUpSettings.toolPaths);
    m_toolCheck = new ToolCheckSequence(m_toolManager, m_checktools, m_globalModel, this);
    m_toolCheck->setMainModel(m_mainTabModel);
    // Both connections are made before start, so that an early finish is not missed. Qt calls them
    // in the order of connection, so toolsChecked is reached before the inputs are loaded.
    connect(m_toolCheck, &ToolCheckSequence::finished, this, &VidraxMainWindow::toolsChecked);
    connect(m_toolCheck, &ToolCheckSequence::finished, this, &VidraxMainWindow::startUpInputs);
    m_toolCheck->start(m_settingsFolder, programVersion(), m_startUpSettings.ignoredTools);
}

void VidraxMainWindow::createInputTab()
{
    m_mainTabModel = new MainTabModel(this);
    m_mainTabMediator = new MainTabMediator(this, m_mainTabModel);
    m_mainTab = new VdxMainTab(this, nullptr);
    m_mainTab->setIconsDisabled(m_startUpSettings.disableIcons);
    m_mainTab->init(m_mainTabMediator);
    // The two models follow each other's paths and settings.
    connect(m_globalModel, &VidraxModel::changed, m_mainTabModel, &VidraxModel::update);
    connect(m_mainTabModel, &VidraxModel::changed, m_globalModel, &VidraxModel::update);
    connect(m_globalModel, &VidraxModel::changed, m_mainTab, &VdxMainTab::update);
    connect(m_mainTabModel, &MainTabModel::updateInfoTools, m_mainTab, &VdxMainTab::updateCollectorTools);
    // The connections carry only later changes; what the global model already holds, such as
    // defaultVidraxPath, is handed over here once.
    m_mainTabModel->adjustToModel(m_globalModel);
    m_mainTab->applyGlobalSettings(m_globalModel);
    // tsMuxeR does not exist on this platform.
    m_mainTab->setTsMuxeRCantBeUsed(true);
    m_mainTab->setIcons();
    m_messageCentral->registerLogger(m_mainTab);
    // Connected by name, so a changed name or signature of enableGui shows up at run time and not
    // when compiling.
    m_messageCentral->connectGuiLock(this, SLOT(enableGui(bool)));
    setCentralWidget(m_mainTab);
}

void VidraxMainWindow::startUpInputs()
{
    // The version without its dots, as the Matroska analysis compares it.
    QString mkvVersion = m_toolVersions.value(QStringLiteral("mkvextract"));
    // "81.0" becomes "810" and is passed on as the number 810. Without an entry for mkvextract the
    // text is empty and toInt gives 0.
    mkvVersion.remove(QLatin1Char('.'));
    m_mainTab->setMkvVersion(mkvVersion.toInt());
    // lsdvd has no tool field of its own; it describes DVD titles where
    // vStrip is absent, so it is taken from the search path.
    if (m_mainTabModel->getString(QStringLiteral("tools_lsdvd")).isEmpty())
        m_mainTabModel->setValue(QStringLiteral("tools_lsdvd"), Platform::findExecutable(QStringLiteral("lsdvd")));
    m_mainTab->updateCollectorTools();
    if (!m_startUpSettings.inputs.isEmpty())
        m_mainTab->setInputs(m_startUpSettings.inputs, true);
}

void VidraxMainWindow::enableGui(bool enable)
{
    // Counting lets locks overlap: from 0, two disables give -2, the first enable gives -1 and the
    // area stays disabled, the second gives 0 and enables it. Until setCentralWidget has run there
    // is no area, and just the count moves.
    m_guiLock += enable ? 1 : -1;
    if (m_guiLock > 0)
        sendMessage(ERROR, tr("The interface was enabled more often than it was disabled (%1).").arg(m_guiLock));
    if (QWidget *area = centralWidget())
        area->setEnabled(m_guiLock >= 0);
}
