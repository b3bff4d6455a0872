// The main window's areas: every settings area is created once at start-up,
// in a fixed order, with its model, mediator and tab, and wired to the
// program-wide settings and to the other areas. The slots of one signal run in
// the order they were connected, so this order decides in which order the
// areas react to a change.
#include "gui/VidraxMainWindow.h"

#include "audio/AudioModel.h"
#include "audio/AudioModelMediator.h"
#include "audio/VdxAudioTab.h"
#include "calls/calculator/CalculatorModel.h"
#include "calls/muxing/overrides/MuxingModel.h"
#include "calls/muxing/overrides/MuxingModelMediator.h"
#include "calls/muxing/overrides/MuxingTab.h"
#include "core/gui/RestrictionHandler.h"
#include "core/messaging/Messaging.h"
#include "core/models/GlobalDataModel.h"
#include "encoders/x264/VdxX264Tab.h"
#include "encoders/x264/x264Model.h"
#include "filtering/FilteringModel.h"
#include "gui/simplemode/SimpleModeMediator.h"
#include "gui/simplemode/SimpleModeTab.h"
#include "input/maintab/MainTabModel.h"
#include "input/maintab/VdxMainTab.h"
#include "jobs/creation/JobGeneration.h"
#include "jobs/queue/JobManagerModel.h"
#include "jobs/queue/VdxJobManagerTab.h"

#include <QTabWidget>

namespace {

const char *const modelChanged = SIGNAL(changed(const VidraxModel *, const QSet<QString> &));
const char *const modelUpdate = SLOT(update(const VidraxModel *, const QSet<QString> &));

// A changes B: B follows every change of A.
void follow(VidraxModel *from, QObject *to)
{
    checkedConnect(from, modelChanged, to, modelUpdate);
}

} // namespace

void VidraxMainWindow::initTabs()
{
    // One row per start-up step; the log text (two blanks before it) is sent
    // just before the step. An area whose own code does not exist yet has
    // no step: its row names it and stays empty until the area is added.
    struct Step
    {
        const char *logText;
        AreaStep create;
    };
    static const Step steps[] = {
        {nullptr, &VidraxMainWindow::initHelpers},
        {nullptr, &VidraxMainWindow::initLogTab},
        {"x264 tab,...", &VidraxMainWindow::initX264Area},
        {"cudaH264 tab,...", &VidraxMainWindow::initCudaH264Area},
        {"DivX265 tab,...", &VidraxMainWindow::initDivX265Area},
        {"x265 tab,...", &VidraxMainWindow::initX265Area},
        {"xvid tab,...", &VidraxMainWindow::initXvidArea},
        {"vp8 tab,...", &VidraxMainWindow::initVP8Area},
        {"ProRes tab,...", &VidraxMainWindow::initProResArea},
        {"Kvazaar tab,...", &VidraxMainWindow::initKvazaarArea},
        // The crop/resize area owns the filtering model's links and its tab;
        // the tab is bound once the filter area has made the mediator.
        {"resize/crop tab,...", &VidraxMainWindow::initResizeArea},
        {"filter tab,...", &VidraxMainWindow::initFilterArea},
        {nullptr, &VidraxMainWindow::connectResizeArea},
        {"subtitle tab,...", &VidraxMainWindow::initSubtitleArea},
        {"audio tab,...", &VidraxMainWindow::initAudioArea},
        {"tag tab,...", &VidraxMainWindow::initTagArea},
        {"chapter tab,...", &VidraxMainWindow::initChapterArea},
        {"jobs tab,...", &VidraxMainWindow::initJobsArea},
        {"bitrate calculator,...", &VidraxMainWindow::initCalculator},
        {"main tab,...", &VidraxMainWindow::initMainTab},
        {nullptr, &VidraxMainWindow::initPreviewArea},
        {nullptr, &VidraxMainWindow::connectFilterAreaToMainTab},
        {nullptr, &VidraxMainWindow::connectResizeAreaToMainTab},
        {nullptr, &VidraxMainWindow::connectChapterAreaToMainTab},
        // The selection helper, then the job creator and manager.
        {nullptr, &VidraxMainWindow::initJobCreatorAndManager},
        {nullptr, &VidraxMainWindow::connectSubtitleAreaToMainTab},
        {"muxing tab,...", &VidraxMainWindow::initMuxingArea},
        {"config tab,...", &VidraxMainWindow::initConfigArea},
        {nullptr, &VidraxMainWindow::initRestrictionHandler},
        {nullptr, &VidraxMainWindow::initSimpleModeTab},
        // The filter goes on every tab built so far.
        {nullptr, &VidraxMainWindow::initToolTipStopper},
        {nullptr, &VidraxMainWindow::initTabSwitching},
        // Made in their places above already; this adds only what is missing.
        {nullptr, &VidraxMainWindow::connectCrossAreaChanges},
    };
    // The window hears of program-wide changes before every area.
    connect(m_globalModel, &VidraxModel::changed, this, &VidraxMainWindow::handleChanges, Qt::UniqueConnection);
    checkedConnect(m_globalModel, SIGNAL(resave(QString)), this, SLOT(save(QString)));
    sendMessage(INFO, QStringLiteral("Initializing tabs&co"));
    sendMessage(INFO, QStringLiteral(" Initializing MainWindow"));
    for (const Step &step : steps) {
        if (!step.create)
            continue;
        if (step.logText)
            sendMessage(INFO, QStringLiteral("  ") + tr(step.logText));
        (this->*step.create)();
    }
    watchShownRefusals();
    updateTabView();
}

AudioModel *VidraxMainWindow::audioModel() const
{
    return static_cast<AudioModel *>(m_audioModel);
}

void VidraxMainWindow::areaTabSteps(QWidget *tab, const QString &flag)
{
    m_tabWidgets << tab;
    if (auto *area = qobject_cast<VdxTabWidget *>(tab))
        area->setIconsDisabled(m_startUpSettings.disableIcons);
    if (!flag.isEmpty())
        m_areaTabs.insert(flag, tab);
}

void VidraxMainWindow::initHelpers()
{
    sendMessage(INFO, QStringLiteral(" Initializing helpers"));
    initMailNotification();
    initIrcNotification();
    delete m_jobGeneration;
    m_jobGeneration = new JobGeneration(this);
    // tsMuxeR does not exist on this platform.
    m_jobGeneration->setTsMuxeRCantBeUsed(true);
}

void VidraxMainWindow::initResizeArea()
{
    initResizeTab();
    checkedConnect(m_filteringModel, SIGNAL(resave(QString)), this, SLOT(save(QString)));
    follow(m_globalModel, m_filteringModel);
    follow(m_filteringModel, m_x264Model);
    follow(m_x264Model, m_filteringModel);
    m_filteringModel->adjustToModel(m_globalModel);
    m_filteringModel->adjustToModel(m_x264Model);
}

void VidraxMainWindow::initAudioArea()
{
    m_audioTab = new VdxAudioTab(this);
    areaTabSteps(m_audioTab, QStringLiteral("Audio"));
    auto *model = new AudioModel(this);
    m_audioModel = model;
    checkedConnect(model, SIGNAL(resave(QString)), this, SLOT(save(QString)));
    m_audioMediator = new AudioModelMediator(this, model);
    registerModelMediator(m_audioMediator);
    m_audioMediator->setGlobalModel(m_globalModel);
    m_audioTab->init(m_audioMediator);
    m_audioTab->setIcons();
    m_audioTab->setQueueBackground(true);
    follow(m_globalModel, m_audioModel);
    m_audioModel->adjustToModel(m_globalModel);
    checkedConnect(m_audioMediator, SIGNAL(adjustAudioModelToGlobal()), this, SLOT(adjustAll()));
    checkedConnect(m_audioMediator, SIGNAL(resetAudioTools(QString)), this, SLOT(resetAudioTools(QString)));
}

void VidraxMainWindow::initJobsArea()
{
    m_jobTab = new VdxJobManagerTab(this);
    areaTabSteps(m_jobTab, QStringLiteral("Jobs"));
    m_jobManagerModel = new JobManagerModel(this);
    checkedConnect(m_jobManagerModel, SIGNAL(resave(QString)), this, SLOT(save(QString)));
    m_jobMediator = new JobMediator(this, m_jobManagerModel);
    registerModelMediator(m_jobMediator);
    m_jobTab->init(m_jobMediator);
    m_jobTab->setSendEmailEnabled(m_withEmailSupport);
    m_jobTab->setSendIRCMessageEnabled(m_withIRCSupport);
    connect(m_jobManagerModel, &VidraxModel::changed, this, &VidraxMainWindow::handleChanges, Qt::UniqueConnection);
    m_globalModel->setValue(QStringLiteral("emailGroup"), m_withEmailSupport);
    m_globalModel->setValue(QStringLiteral("ircGroup"), m_withIRCSupport);
    m_jobTab->setIcons();
    m_jobTab->showBackgroundImage(true);
}

void VidraxMainWindow::initCalculator()
{
    m_calculatorModel = new CalculatorModel(this);
    checkedConnect(m_calculatorModel, SIGNAL(resave(QString)), this, SLOT(save(QString)));
    m_calculatorModel->watchModel(m_subtitleModel);
    m_calculatorModel->watchModel(m_audioModel);
    m_calculatorModel->watchModel(m_globalModel);
    m_calculatorModel->watchModel(m_filteringModel);
    m_calculatorModel->watchModelBothWays(m_x264Model);
    linkEncodersToCalculator();
}

void VidraxMainWindow::initMuxingArea()
{
    m_muxingTab = new MuxingTab(this);
    areaTabSteps(m_muxingTab, QStringLiteral("Muxing"));
    m_muxingModel = new MuxingModel(this);
    checkedConnect(m_muxingModel, SIGNAL(resave(QString)), this, SLOT(save(QString)));
    m_muxingMediator = new MuxingModelMediator(this, m_muxingModel);
    registerModelMediator(m_muxingMediator);
    // The audio settings follow the frame rates of the muxing overrides.
    follow(m_muxingModel, m_audioModel);
    m_audioModel->adjustToModel(m_muxingModel);
    m_muxingTab->init(m_muxingMediator);
    m_muxingTab->setIcons();
}

void VidraxMainWindow::initRestrictionHandler()
{
    if (!m_restrictionHandler)
        m_restrictionHandler = new RestrictionHandler(this);
    m_restrictionHandler->setMediators(m_modelMediators.values());
}

void VidraxMainWindow::initSimpleModeTab()
{
    sendMessage(INFO, QStringLiteral(" Initializing Simple-Tab&Model"));
    m_simpleModeTab = new SimpleModeTab(this);
    areaTabSteps(m_simpleModeTab, QString());
    m_simpleModeTab->init(new SimpleModeMediator(this, m_mainTabModel));
    checkedConnect(m_simpleModeTab, SIGNAL(addJobToQueue()), this, SLOT(checkAndCreateJobs()));
    checkedConnect(m_simpleModeTab, SIGNAL(simpleInput(QString)), m_mainTab, SLOT(setInput(QString)));
    checkedConnect(m_simpleModeTab, SIGNAL(simpledModeDVDInput(bool)), m_mainTab,
                   SLOT(on_dvdInputCheckBox_toggled(bool)));
    checkedConnect(m_simpleModeTab, SIGNAL(simpledModeBluRayInput(bool)), m_mainTab,
                   SLOT(on_bluraySupportCheckBox_toggled(bool)));
    checkedConnect(m_simpleModeTab, SIGNAL(simpleInputPushButtonClicked()), m_mainTab,
                   SLOT(on_inputPushButton_clicked()));
    checkedConnect(m_simpleModeTab, SIGNAL(simpleSetOutputClicked()), m_mainTab, SLOT(on_outputPushButton_clicked()));
    checkedConnect(m_mainTab, SIGNAL(currentInputs(QList<ContainerNode *> *)), m_simpleModeTab,
                   SLOT(setContainers(QList<ContainerNode *> *)));
    checkedConnect(m_audioMediator, SIGNAL(refreshAProfiles()), m_simpleModeTab, SLOT(refreshAudioProfiles()));
    checkedConnect(m_x264Tab, SIGNAL(refreshVProfiles()), m_simpleModeTab, SLOT(refreshVideoProfiles()));
    m_simpleModeTab->setHomeDir(m_settingsFolder);
    if (m_startUpSettings.removePayPal)
        m_simpleModeTab->removeDonateButton();
    m_simpleModeTab->setIcons();
    // Shown only when the tab view puts it there (simple mode).
    m_simpleModeTab->hide();
}

void VidraxMainWindow::initTabSwitching()
{
    checkedConnect(tabWidget(), SIGNAL(currentChanged(int)), this, SLOT(fitWindowToContents()));
}
