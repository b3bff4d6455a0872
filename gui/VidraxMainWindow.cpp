#include "gui/VidraxMainWindow.h"

#include "ui_VdxMainWindow.h"

#include "core/ProgramVersion.h"
#include "core/gui/VdxLog.h"
#include "core/messaging/MessageCentral.h"
#include "core/messaging/Messaging.h"
#include "core/models/GlobalDataModel.h"
#include "encoders/x264/X264CommandLine.h"
#include "encoders/x264/x264Model.h"
#include "filtering/FilteringModel.h"
#include "gui/stats/AVStats.h"
#include "input/maintab/MainTabMediator.h"
#include "input/maintab/MainTabModel.h"
#include "input/maintab/MainWindowModel.h"
#include "input/maintab/VdxMainTab.h"
#include "platform/Paths.h"
#include "subtitles/SubtitleExtractor.h"

#include <QCloseEvent>
#include <QDir>
#include <QTextBrowser>

VidraxMainWindow::VidraxMainWindow(QWidget *parent, QTime &startTime)
    : QMainWindow(parent)
    , ui(std::make_unique<Ui::VdxMainWindow>())
    , m_startTime(startTime)
    , m_version(programVersion())
    , m_productTitle(QStringLiteral("Vidrax ") + programVersion())
{
    setObjectName(QStringLiteral("VidraxMainWindow"));
    ui->setupUi(this);
    ui->helpGroupBox->hide();
    setWindowTitle(m_productTitle);
    m_globalModel = new GlobalDataModel(this);
    // From here on messages reach the console, the debug file and the boxes.
    m_messageCentral = new MessageCentral(this);
    m_messageCentral->setupConsumers(m_globalModel, programVersion());
    m_messageCentral->connectTitleOutput(this, SLOT(setTitle(QString)));
    // The x264 settings follow the program-wide output folders from the start.
    m_x264Model = new x264Model(this);
    installX264CommandLineGenerator();
    connect(m_globalModel, &VidraxModel::changed, m_x264Model, &VidraxModel::update);
    m_x264Model->adjustToModel(m_globalModel);
    // Job creation reads the filtering values of the source; the filtering
    // area itself is not part of this window yet.
    m_filteringModel = new FilteringModel(this, false);
    // The separate log window's text, fed like the Log tab.
    m_logBrowser = new QTextBrowser(this);
    m_logBrowser->setObjectName(QStringLiteral("logBrowser"));
    m_logBrowser->hide();
    m_messageCentral->connectLogOutput(m_logBrowser, SLOT(append(QString)));
    connect(ProgressDispatcher::instance(), qOverload<int, const QString &>(&ProgressDispatcher::progressSignal), this,
            &VidraxMainWindow::setProgress);
    initTrayIcon();
}

VidraxMainWindow::~VidraxMainWindow() = default;

QTabWidget *VidraxMainWindow::tabWidget() const
{
    return ui->tabWidget;
}

void VidraxMainWindow::setStartUpSettings(const MainWindowSettings &settings)
{
    m_startUpSettings = settings;
    m_settingsFolder = settings.settingsFolder;
}

void VidraxMainWindow::createInputTab(bool disableIcons)
{
    m_startUpSettings.disableIcons = disableIcons;
    m_mainTabModel = new MainTabModel(this);
    m_mainTabMediator = new MainTabMediator(this, m_mainTabModel);
    m_avStats = new AVStats(this, m_mainTabModel);
    m_mainTab = new VdxMainTab(this, m_avStats);
    m_mainTab->setIconsDisabled(disableIcons);
    m_mainTab->init(m_mainTabMediator);
    // The two models follow each other's paths and settings.
    connect(m_globalModel, &VidraxModel::changed, m_mainTabModel, &VidraxModel::update);
    connect(m_mainTabModel, &VidraxModel::changed, m_globalModel, &VidraxModel::update);
    connect(m_globalModel, &VidraxModel::changed, m_mainTab, &VdxMainTab::update);
    connect(m_mainTabModel, &MainTabModel::updateInfoTools, m_mainTab, &VdxMainTab::updateCollectorTools);
    connect(m_mainTabModel, &VidraxModel::changed, this, &VidraxMainWindow::handleMainTabChanges);
    // Direct: each queued step's jobs are made before the mediator moves on.
    connect(m_mainTabMediator, &MainTabMediator::addJobToQueue, this, &VidraxMainWindow::checkAndCreateJobs,
            Qt::DirectConnection);
    connect(m_mainTab, &VdxMainTab::addJobToQueue, this, &VidraxMainWindow::checkAndCreateJobs);
    connect(m_mainTab, &VdxMainTab::startQueue, this, &VidraxMainWindow::startJobs);
    m_mainWindowModel = new MainWindowModel(this);
    connect(m_mainTabModel, &VidraxModel::changed, m_mainWindowModel, &VidraxModel::update);
    connect(m_mainWindowModel, &VidraxModel::changed, this, &VidraxMainWindow::updateTabView);
    m_mainWindowModel->adjustToModel(m_mainTabModel);
    // The Blu-ray structure choice of the input tab restricts the x264 settings,
    // and another hardware target there switches the structure off. That way
    // back is queued: x264 switches its restriction on before it names the
    // disc, so a direct notice would show the passing "DXVA" and switch the
    // structure off that was just chosen; queued, the tab reads the settled
    // target.
    connect(m_mainTabModel, &VidraxModel::changed, m_x264Model, &VidraxModel::update);
    connect(m_x264Model, &VidraxModel::changed, m_mainTabModel, &VidraxModel::update, Qt::QueuedConnection);
    m_mainTabModel->adjustToModel(m_globalModel);
    // The filtering values follow the input's selection, the program-wide
    // paths and the x264 restrictions.
    for (VidraxModel *model : {static_cast<VidraxModel *>(m_mainTabModel), static_cast<VidraxModel *>(m_globalModel),
                               static_cast<VidraxModel *>(m_x264Model)}) {
        connect(model, &VidraxModel::changed, m_filteringModel, &VidraxModel::update);
        m_filteringModel->adjustToModel(model);
    }
    m_mainTab->applyGlobalSettings(m_globalModel);
    // tsMuxeR does not exist on this platform.
    m_mainTab->setTsMuxeRCantBeUsed(true);
    m_mainTab->setSubtitleExtractorFactory([](QObject *parent, SelectionHelper *helper, const QString &version) {
        return new SubtitleExtractor(parent, helper, version);
    });
    m_mainTab->setIcons();
    m_messageCentral->registerLogger(m_mainTab);
    m_messageCentral->connectGuiLock(this, SLOT(enableGui(bool)));
    ui->tabWidget->addTab(m_mainTab, tr("Input"));
    m_tabWidgets << m_mainTab;
}

void VidraxMainWindow::buildJobArea()
{
    initMailNotification();
    initIrcNotification();
    initJobTab();
    initJobCreatorAndManager();
    initLogTab();
    initSimpleMode();
}

void VidraxMainWindow::startUpInputs(const QHash<QString, QString> &toolVersions, const QStringList &inputs)
{
    m_mainTab->setMkvVersion(toolVersions.value(QStringLiteral("mkvextract")));
    // lsdvd has no tool field of its own; it describes DVD titles where
    // vStrip is absent, so it is taken from the search path.
    if (m_mainTabModel->getString(QStringLiteral("tools_lsdvd")).isEmpty())
        m_mainTabModel->setValue(QStringLiteral("tools_lsdvd"), Platform::findExecutable(QStringLiteral("lsdvd")));
    m_mainTab->updateCollectorTools();
    // The start-up ends with the window as it was left and only the chosen tabs.
    setTitle();
    restoreWindowPosition();
    updateTabView();
    if (!inputs.isEmpty())
        m_mainTab->setInputs(inputs, true);
}
