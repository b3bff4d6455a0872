#include "gui/VidraxMainWindow.h"

#include "ui_VdxMainWindow.h"

#include "audio/AudioModelMediator.h"
#include "calls/mencoder/MplayerFilterFragments.h"
#include "core/ProgramVersion.h"
#include "core/gui/RestrictionHandler.h"
#include "core/gui/VdxLog.h"
#include "core/messaging/ConsoleOutput.h"
#include "core/messaging/MessageCentral.h"
#include "core/messaging/MessageConsumers.h"
#include "core/messaging/Messaging.h"
#include "core/models/GlobalDataModel.h"
#include "encoders/x264/X264CommandLine.h"
#include "encoders/x264/x264Model.h"
#include "avisynth/AvisynthFilterLogic.h"
#include "filtering/FilterInternalLogicService.h"
#include "filtering/resize/CropAndResizeInternalLogicService.h"
#include "filtering/FilteringModel.h"
#include "input/maintab/MainTabModel.h"
#include "input/maintab/MainWindowModel.h"
#include "input/maintab/VdxMainTab.h"
#include "jobs/queue/VdxJobManagerTab.h"
#include "platform/Paths.h"

#include <QCloseEvent>
#include <QDir>
#include <QFontDatabase>
#include <QTextBrowser>


VidraxMainWindow::VidraxMainWindow(QWidget *parent, QTime &startTime)
    : QMainWindow(parent)
    , ui(std::make_unique<Ui::VdxMainWindow>())
    , m_startTime(startTime)
    , m_version(programVersion())
    , m_productTitle(QStringLiteral("Vidrax ") + programVersion())
{
    setObjectName(QStringLiteral("VidraxMainWindow"));
    // Before the message handlers exist: straight to the console, as a trace.
    if (ConsoleConsumer::tracesShown())
        ConsoleOutput::writeLine(QStringLiteral("Collecting fonts available on system"));
    m_installedFonts = QFontDatabase().families();
    ui->setupUi(this);
    ui->helpGroupBox->hide();
    setWindowTitle(m_productTitle);
    m_globalModel = new GlobalDataModel(this);
    // From here on messages reach the console, the debug file and the boxes.
    m_messageCentral = new MessageCentral(this);
    m_messageCentral->setupConsumers(m_globalModel, programVersion());
    m_messageCentral->connectTitleOutput(this, SLOT(setTitle(QString)));
    m_messageCentral->connectGuiLock(this, SLOT(enableGui(bool)));
    // Which tabs are shown.
    m_mainWindowModel = new MainWindowModel(this);
    connect(m_mainWindowModel, &VidraxModel::changed, this, &VidraxMainWindow::handleChanges, Qt::UniqueConnection);
    m_restrictionHandler = new RestrictionHandler(this);
    // The x264 settings follow the program-wide output folders from the start.
    m_x264Model = new x264Model(this);
    installX264CommandLineGenerator();
    connect(m_globalModel, &VidraxModel::changed, m_x264Model, &VidraxModel::update);
    m_x264Model->adjustToModel(m_globalModel);
    // Job creation reads the filtering values of the source; the
    // crop/resize area wires it to the other models.
    CropAndResizeInternalLogicService::install();
    FilterInternalLogicService::install();
    FilteringModel::installLogicService(FilteringModel::AvisynthFilterService, AvisynthFilterLogic::instance());
    FilterInternalLogicService::setMencoderFilterTexts(
        {mencoderDenoiseFilter, mencoderSharpenFilter, mencoderGradfunFilter, mencoderColorFilter});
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
    m_autoAddMode = settings.autoAdd;
}

void VidraxMainWindow::startUpInputs(const QHash<QString, QString> &toolVersions, const QStringList &inputs)
{
    m_mainTab->setMkvVersion(toolVersions.value(QStringLiteral("mkvextract")));
    m_audioMediator->setMkvVersion(toolVersions.value(QStringLiteral("mkvextract")));
    // lsdvd has no tool field of its own; it describes DVD titles where
    // vStrip is absent, so it is taken from the search path.
    if (m_mainTabModel->getString(QStringLiteral("tools_lsdvd")).isEmpty())
        m_mainTabModel->setValue(QStringLiteral("tools_lsdvd"), Platform::findExecutable(QStringLiteral("lsdvd")));
    m_mainTab->updateCollectorTools();
    // The start-up ends with the window as it was left and only the chosen tabs.
    setTitle();
    // The tabs first: they give the window its size, then it is placed.
    updateTabView();
    restoreWindowPosition();
    if (inputs.isEmpty() || startUnattendedInputs(inputs))
        return;
    m_unattendedAnalysed = false;
    m_mainTab->setInputs(inputs, true);
    // An unattended run whose inputs start no analysis (a folder without
    // media) has nothing to wait for: its queue's end, and so its own, is
    // reached now.
    if (m_autoAddMode == QLatin1String("addStart") && !m_unattendedAnalysed && !m_mainTab->isAnalyzingInput()) {
        m_autoAddRefused = true;
        startUnattendedQueue();
    }
}
