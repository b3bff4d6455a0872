// The main window's job side: the queue tab and its settings, the job creator
// and the job manager, creating jobs from the current settings and the
// autosaved queue (the queue's end: MainWindowQueueEnd.cpp).
#include "gui/VidraxMainWindow.h"

#include "core/CommandText.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/models/GlobalDataModel.h"
#include "core/inputtree/ContainerNode.h"
#include "core/inputtree/StreamNode.h"
#include "core/process/ToolProcess.h"
#include "core/tables/ToolTable.h"
#include "encoders/x264/x264Model.h"
#include "filtering/FilteringModel.h"
#include "input/maintab/MainTabModel.h"
#include "input/maintab/VdxMainTab.h"
#include "jobs/checks/PreJobChecks.h"
#include "jobs/creation/JobCreator.h"
#include "jobs/creation/JobGeneration.h"
#include "jobs/creation/SelectionHelper.h"
#include "jobs/queue/JobManager.h"
#include "jobs/queue/JobManagerModel.h"
#include "jobs/queue/VdxJobManagerTab.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>

namespace {

const QString waitingMarker = CommandText::fieldSeparator() + QStringLiteral("WAITING") + CommandText::fieldSeparator();

// The queues of an area the window does not show yet (audio, subtitles):
// always empty, so jobs carry no audio or subtitle entries. The checks and
// job generation find the area's model under its usual name.
class EmptyQueueModel : public VidraxModel
{
public:
    EmptyQueueModel(QObject *parent, const QString &name, const QStringList &fields)
        : VidraxModel(parent)
    {
        setObjectName(name);
        for (const QString &field : fields)
            addStringField(field, QString());
    }
    void adjustToModel(const VidraxModel *) override {}
    void doUpdate(const VidraxModel *, const QSet<QString> &) override {}
};

} // namespace

void VidraxMainWindow::initJobTab()
{
    m_jobTab = new VdxJobManagerTab(this);
    m_jobTab->setIconsDisabled(m_startUpSettings.disableIcons);
    m_jobManagerModel = new JobManagerModel(this);
    m_jobMediator = new JobMediator(this, m_jobManagerModel);
    m_jobTab->init(m_jobMediator);
    m_jobTab->setSendEmailEnabled(m_withEmailSupport);
    m_jobTab->setSendIRCMessageEnabled(m_withIRCSupport);
    m_jobTab->setIcons();
    m_jobTab->showBackgroundImage(true);
    tabWidget()->addTab(m_jobTab, tr("Jobs"));
    m_tabWidgets << m_jobTab;
}

void VidraxMainWindow::initJobCreatorAndManager()
{
    sendMessage(INFO, QStringLiteral("  selection helper,..."));
    m_selectionHelper = new SelectionHelper(this);
    connect(m_mainTabModel, &VidraxModel::changed, m_selectionHelper, &SelectionHelper::update);
    m_mainTab->setSelectionHelper(m_selectionHelper);

    sendMessage(INFO, QStringLiteral("  job creator and manager,..."));
    m_jobCreator = new JobCreator(this);
    m_jobCreator->setSelectionHelper(m_selectionHelper);
    m_audioModel = new EmptyQueueModel(this, QStringLiteral("AudioModel"), {QStringLiteral("audioQueue")});
    m_subtitleModel = new EmptyQueueModel(this, QStringLiteral("SubtitleModel"),
                                          {QStringLiteral("subtitleQueue"), QStringLiteral("internalSubtitle")});
    m_jobGeneration = new JobGeneration(this);
    // tsMuxeR does not exist on this platform.
    m_jobGeneration->setTsMuxeRCantBeUsed(true);
    m_jobManager = new JobManager(this, m_settingsFolder, m_jobManagerModel->getInt(QStringLiteral("parallelJobs")),
                                  true, m_startUpSettings.defaultColor, m_startUpSettings.noOverwriting);
    m_jobManager->setToolPaths(jobToolTable());

    checkedConnect(m_jobCreator, SIGNAL(newJob(QString)), m_jobManager, SLOT(addJob(QString)));
    m_jobManager->connectToTab(m_jobTab);
    checkedConnect(m_jobTab, SIGNAL(finishedAll()), this, SLOT(queueFinished()));
    checkedConnect(m_jobTab, SIGNAL(saveJobListOnJobFinished()), this, SLOT(saveJobListOnJobFinished()));
    checkedConnect(m_jobManager, SIGNAL(jobFinished(QString, QString)), this, SLOT(jobFinished(QString, QString)));
    checkedConnect(m_jobManager, SIGNAL(finishedAll()), this, SLOT(queueFinished()));
    checkedConnect(m_globalModel, SIGNAL(changed(const VidraxModel *, const QSet<QString> &)), m_jobManager,
                   SLOT(update(const VidraxModel *, const QSet<QString> &)));
}

QHash<QString, QString> VidraxMainWindow::jobToolTable() const
{
    QHash<QString, QString> table;
    for (const ToolTable::Tool *tool : ToolTable::tools()) {
        if (!tool->modelField)
            continue;
        const QString path = m_globalModel->getString(QLatin1String(tool->key));
        if (!path.isEmpty())
            table.insert(ToolTable::jobKey(*tool), path);
    }
    return table;
}

void VidraxMainWindow::checkAndCreateJobs()
{
    const MainTabModel &model = *m_mainTabModel;
    sendMessage(LOG, MessageText(tr("Queueing a job: source %1, chapters %2-%3, %4 to %5, output %6"))
                         .arg(model.getString(QStringLiteral("currentSourceTitle")),
                              model.getString(QStringLiteral("currentChapterStart")),
                              model.getString(QStringLiteral("currentChapterEnd")),
                              model.getString(QStringLiteral("selectionStart")),
                              model.getString(QStringLiteral("selectionEnd")))
                         .arg(QDir::toNativeSeparators(model.getString(QStringLiteral("output")))));
    if (!m_jobCreator)
        return;
    PreJobCheckInputs inputs;
    inputs.mainWindow = this;
    inputs.input = model.getString(QStringLiteral("input"));
    inputs.output = model.getString(QStringLiteral("output"));
    inputs.videoHandling = model.getString(QStringLiteral("videoHandling"));
    inputs.audioHandling = model.getString(QStringLiteral("audioHandling"));
    ContainerNode *container = m_mainTab->currentContainerNode();
    inputs.currentContainer = container;
    inputs.currentVideoStream = currentVideoStream();
    inputs.globalModel = m_globalModel;
    inputs.mainTabModel = m_mainTabModel;
    inputs.filteringModel = m_filteringModel;
    inputs.audioModel = m_audioModel;
    inputs.subtitleModel = m_subtitleModel;
    inputs.x264Model = m_x264Model;
    inputs.toolVersions = m_toolVersions;
    inputs.tsMuxerCantBeUsed = true;
    QPointer<VidraxMainWindow> window(this);
    PreJobChecks::doChecks(inputs, [window](bool passed) {
        if (window && passed)
            window->createJobs();
    });
}

void VidraxMainWindow::createJobs()
{
    const InterfaceHold hold;
    m_jobGeneration->setCurrentVideoStream(currentVideoStream());
    bool firstSourceInProgress = false;
    QStringList attachments;
    m_jobGeneration->createJobs(m_mainTabModel->getString(QStringLiteral("input")),
                                m_mainTabModel->getString(QStringLiteral("output")),
                                m_mainTabModel->getString(QStringLiteral("videoHandling")), QString(), m_mainTabModel,
                                m_filteringModel, m_audioModel, m_subtitleModel, nullptr, nullptr, m_globalModel,
                                m_x264Model,
                                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, m_jobCreator,
                                m_toolVersions, firstSourceInProgress, attachments);
}

void VidraxMainWindow::startJobs()
{
    if (!m_jobManager)
        return;
    const QString jobs = m_jobManager->jobListText();
    if (jobs.isEmpty()) {
        const int before = m_jobManager->jobIds().size();
        checkAndCreateJobs();
        if (m_jobManager->jobIds().size() > before)
            m_jobTab->startJobs();
        return;
    }
    if (jobs.contains(waitingMarker))
        m_jobTab->startJobs();
}

QString VidraxMainWindow::autosavePath() const
{
    const QString name = QStringLiteral("autosavedJobs.xml");
    return m_settingsFolder.isEmpty() ? name : QDir(m_settingsFolder).filePath(name);
}

void VidraxMainWindow::loadAutosavedJobs()
{
    m_startTime = QTime::currentTime();
    if (!m_jobManager)
        return;
    const QString path = relativeToAbsolutePath(autosavePath());
    if (QFileInfo::exists(path))
        m_jobManager->loadJobList(path);
}

void VidraxMainWindow::saveJobListOnJobFinished()
{
    if (!m_jobManager)
        return;
    const QString path = autosavePath();
    // The list is replaced atomically, so a failed write keeps the last one;
    // an empty queue leaves no list behind.
    if (m_jobManager->jobListText().isEmpty()) {
        if (QFileInfo::exists(path))
            QFile::remove(path);
        return;
    }
    m_jobManager->saveJobList(path);
}
