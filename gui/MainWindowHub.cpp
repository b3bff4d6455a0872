// The main tab and its hub: the input tab holds the inputs, outputs and the
// current selection that nearly every area reads, and its tab and mediator
// start analyses, job creation and the queue. The connections below tie it to
// the window and the other areas; their order is the order in which the
// areas hear of a change of the input's settings.
#include "gui/VidraxMainWindow.h"

#include "audio/AudioModel.h"
#include "audio/AudioModelMediator.h"
#include "calls/calculator/CalculatorModel.h"
#include "core/gui/RestrictionHandler.h"
#include "core/messaging/MessageCentral.h"
#include "core/messaging/Messaging.h"
#include "core/models/GlobalDataModel.h"
#include "encoders/x264/x264Model.h"
#include "filtering/FilteringModel.h"
#include "gui/stats/AVStats.h"
#include "input/maintab/MainTabMediator.h"
#include "input/maintab/MainTabModel.h"
#include "input/maintab/MainWindowModel.h"
#include "input/maintab/VdxMainTab.h"
#include "jobs/creation/SelectionHelper.h"
#include "subtitles/SubtitleExtractor.h"

#include <QPointer>

namespace {

const char *const modelChanged = SIGNAL(changed(const VidraxModel *, const QSet<QString> &));
const char *const modelUpdate = SLOT(update(const VidraxModel *, const QSet<QString> &));

void trace(const char *text)
{
    sendMessage(INTERNALS, QLatin1String(text));
}

} // namespace

void VidraxMainWindow::initMainTab()
{
    trace("    init model");
    m_mainTabModel = new MainTabModel(this);
    trace("    init avStats");
    m_avStats = new AVStats(this, m_mainTabModel);
    trace("    init tab");
    m_mainTab = new VdxMainTab(this, m_avStats);
    m_tabWidgets << m_mainTab;
    trace("    check if icons should be disabled");
    m_mainTab->setIconsDisabled(m_startUpSettings.disableIcons);
    trace("    connect tab to logger");
    m_messageCentral->registerLogger(m_mainTab);
    trace("    check remove payPal icon");
    if (m_startUpSettings.removePayPal)
        m_mainTab->hideDonateButton();
    trace("    set 'enableAvisynthForDVD'");
    m_globalModel->setValue(QStringLiteral("enableAvisynthForDVD"), m_startUpSettings.avisynthAvailable);
    trace("    set 'avisynthStack'");
    m_globalModel->setValue(QStringLiteral("avisynthStack"), m_startUpSettings.avisynthAvailable ? 0 : 1);

    trace("    connect model and tab");
    checkedConnect(m_mainTabModel, SIGNAL(updateInfoTools()), m_mainTab, SLOT(updateCollectorTools()));
    trace("    create tab mediator");
    m_mainTabMediator = new MainTabMediator(this, m_mainTabModel);
    trace("    associate model to tab");
    registerModelMediator(m_mainTabMediator);
    // The input tab's current container and streams, and the key-frame
    // extractor; the window hears of a new container before anyone else.
    trace("    connect tab to setCurrentVideoInput");
    connectSelection();
    trace("    connect model to central");
    connect(m_mainTabModel, &VidraxModel::changed, this, &VidraxMainWindow::handleChanges, Qt::UniqueConnection);
    trace("    connect model to calculator");
    checkedConnect(m_mainTabModel, modelChanged, m_calculatorModel, modelUpdate);
    trace("    connect model to central model");
    checkedConnect(m_mainTabModel, modelChanged, m_mainWindowModel, modelUpdate);
    trace("    connect model and global model");
    checkedConnect(m_mainTabModel, modelChanged, m_globalModel, modelUpdate);
    checkedConnect(m_globalModel, modelChanged, m_mainTabModel, modelUpdate);
    trace("    connect model to filtering model");
    checkedConnect(m_mainTabModel, modelChanged, m_filteringModel, modelUpdate);
    trace("    connect model and x264");
    // Queued: x264 switches its restriction on before it names the disc, so
    // a direct notice would show the input tab the passing "DXVA" and switch
    // off the Blu-ray structure that was just chosen; queued, the tab reads
    // the settled target.
    connect(m_x264Model, &VidraxModel::changed, m_mainTabModel, &VidraxModel::update, Qt::QueuedConnection);
    checkedConnect(m_mainTabModel, modelChanged, m_x264Model, modelUpdate);
    linkEncodersToMainTab();
    trace("    connect model and audio mediator");
    checkedConnect(m_mainTabModel, modelChanged, m_audioMediator,
                   SLOT(handleModelChanges(const VidraxModel *, const QSet<QString> &)));
    trace("    connect audio model and model");
    checkedConnect(m_audioModel, modelChanged, m_mainTabModel, modelUpdate);
    trace("    connect tab to preview showSubtitles");
    checkedConnect(m_globalModel, modelChanged, m_mainTab, modelUpdate);
    trace("    connect mediator to checkAndCreateJobs");
    // Direct: each queued step's jobs are made before the mediator moves on.
    checkedConnect(m_mainTabMediator, SIGNAL(addJobToQueue()), this, SLOT(checkAndCreateJobs()),
                   Qt::DirectConnection);
    trace("    connectstartQueue");
    checkedConnect(m_mainTab, SIGNAL(startQueue()), this, SLOT(startJobs()));
    trace("    checkAndCreateJobs - 2");
    checkedConnect(m_mainTab, SIGNAL(addJobToQueue()), this, SLOT(checkAndCreateJobs()));
    trace("    connect mainTab setCurrentRestriction");
    checkedConnect(m_mainTab, SIGNAL(restrictTo(QString)), m_restrictionHandler, SLOT(setCurrentRestriction(QString)));
    trace("    connect mainTab clearQueues");
    connect(m_mainTab, &VdxMainTab::clearQueues, this, &VidraxMainWindow::clearQueues, Qt::UniqueConnection);
    trace("    connect mainTab and m_audioMediator");
    checkedConnect(m_mainTab, SIGNAL(startAudioAutoRoutines()), m_audioMediator, SLOT(startAutoRoutines()));
    m_audioMediator->setInputContainers([this] { return jobInputContainers(); });
    checkedConnect(m_audioMediator, SIGNAL(autoAudioRoutinesFinished()), m_mainTab, SLOT(autoAudioRoutinesFinished()));
    checkedConnect(m_audioMediator, SIGNAL(analyzingSeparateAudio(bool)), m_mainTab,
                   SLOT(separateAudioGetsAnalysed(bool)));
    trace("    connect m_mainTab to analyseFinished");
    checkedConnect(m_mainTab, SIGNAL(finishedAnalyzing()), this, SLOT(analyseFinished()));
    trace("    connect m_mainTabModel to resave");
    checkedConnect(m_mainTabModel, SIGNAL(resave(QString)), this, SLOT(save(QString)));

    trace("    INIT mainTab");
    m_mainTab->init(m_mainTabMediator);
    m_restrictionHandler->setRestrictionModels(m_mainTabModel);

    // The models take the program-wide values and the input's as they are now.
    m_mainWindowModel->adjustToModel(m_mainTabModel);
    m_mainTabModel->adjustToModel(m_globalModel);
    m_filteringModel->adjustToModel(m_mainTabModel);
    m_mainTab->applyGlobalSettings(m_globalModel);
    // tsMuxeR does not exist on this platform.
    m_mainTab->setTsMuxeRCantBeUsed(true);
    m_mainTab->setSubtitleExtractorFactory([](QObject *parent, SelectionHelper *helper, const QString &version) {
        auto *extractor = new SubtitleExtractor(parent, helper, version);
        // mencoder extracts only the selected chapters or times.
        const QPointer<SelectionHelper> selection(helper);
        extractor->setRangeOption([selection] { return selection ? selection->chapterOption() : QString(); });
        return extractor;
    });
    m_mainTab->setIcons();
}
