#include "app/startup/VidraxMainWindow.h"

#include "app/startup/EnvironmentChecks.h"
#include "app/startup/SystemHandler.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/models/GlobalDataModel.h"

#include <QDir>

VidraxMainWindow::VidraxMainWindow(QWidget *parent, StartUpSettings startUpSettings, QTime &startTime)
    : QMainWindow(parent)
    , m_startUpSettings(std::move(startUpSettings))
    , m_startTime(startTime)
{
    setObjectName(QStringLiteral("VidraxMainWindow"));
    setWindowTitle(QStringLiteral("Vidrax"));
    m_globalModel = new GlobalDataModel(this);

    setupSettingsFolder();
    checkAvisynthEnvironment();
    checkDefaultPaths(m_globalModel);
    show();
}

VidraxMainWindow::~VidraxMainWindow() = default;

void VidraxMainWindow::setupSettingsFolder()
{
    m_settingsFolder = QDir::toNativeSeparators(m_startUpSettings.settingPath);
    m_startClock = QTime::currentTime();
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
    ToolAdditions &found = m_toolAdditions;
    m_avisynthLibrary = checkAvisynthExtension(
        m_startUpSettings.avisynthExtensionVersion, relativeToAbsolutePath(m_startUpSettings.avisynthExtensionPath),
        m_startUpSettings.avisynthOnLinux, found.dotNetFourPlusPresent, found.avisynthAvailable,
        found.avisynthSubTilePresent, found.vfwDecoders, found.dgnvdecAvailable, m_avisynth32Bit);
    m_globalModel->setValue(QStringLiteral("dotNetFourPlusPresent"), found.dotNetFourPlusPresent);
    m_globalModel->setValue(QStringLiteral("avisynthSubTilePresent"), found.avisynthSubTilePresent);
    m_globalModel->setValue(QStringLiteral("dgvdecnvAvailable"), found.dgnvdecAvailable);
}
