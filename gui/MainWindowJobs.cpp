// The main window's job side: the queue tab and its settings, the job creator
// and the job manager, creating jobs from the current settings and the
// autosaved queue (the queue's end: MainWindowQueueEnd.cpp).
#include "gui/VidraxMainWindow.h"
#include "input/maintab/MainTabInternalLogicService.h"

#include "calls/muxing/overrides/MuxingModel.h"
#include "chapters/ChapterModel.h"
#include "core/CommandText.h"
#include "core/gui/Presenter.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/ConsoleOutput.h"
#include "core/messaging/MessageText.h"
#include "core/messaging/Messaging.h"
#include "core/models/GlobalDataModel.h"
#include "core/inputtree/ContainerNode.h"
#include "core/inputtree/StreamNode.h"
#include "core/process/ProgramEnd.h"
#include "core/process/ToolProcess.h"
#include "core/tables/FileTypes.h"
#include "core/tables/ToolTable.h"
#include "encoders/cuda/cudaH264Model.h"
#include "encoders/divx265/DivX265Model.h"
#include "encoders/kvazaar/KvazaarModel.h"
#include "encoders/prores/ProResModel.h"
#include "encoders/vpx/VP8Model.h"
#include "encoders/x264/x264Model.h"
#include "encoders/x265/x265Model.h"
#include "encoders/xvid/XvidModel.h"
#include "filtering/FilteringModel.h"
#include "input/maintab/MainTabModel.h"
#include "input/maintab/VdxMainTab.h"
#include "jobs/checks/PreJobChecks.h"
#include "jobs/creation/JobCreator.h"
#include "jobs/creation/JobGeneration.h"
#include "jobs/execution/JobRecord.h"
#include "jobs/creation/OutputReservations.h"
#include "jobs/creation/SelectionHelper.h"
#include "jobs/execution/JobFolders.h"
#include "jobs/execution/ResultCheckFolder.h"
#include "jobs/queue/JobListAutosave.h"
#include "jobs/queue/JobManager.h"
#include "jobs/execution/LocalClient.h"
#include "jobs/queue/JobManagerModel.h"
#include "jobs/queue/VdxJobManagerTab.h"
#include "subtitles/MkvFontExtractor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTabWidget>
#include <QScopeGuard>
#include <QTimer>

#include <utility>

#include <functional>
#include <memory>

void VidraxMainWindow::initJobCreatorAndManager()
{
    sendMessage(INFO, QStringLiteral("  selection helper,..."));
    m_selectionHelper = new SelectionHelper(this);
    connect(m_mainTabModel, &VidraxModel::changed, m_selectionHelper, &SelectionHelper::update);
    m_mainTab->setSelectionHelper(m_selectionHelper);

    sendMessage(INFO, QStringLiteral("  job creator and manager,..."));
    m_jobCreator = new JobCreator(this);
    m_jobCreator->setSelectionHelper(m_selectionHelper);
    m_jobManager = new JobManager(this, m_settingsFolder, m_jobManagerModel->getInt(QStringLiteral("parallelJobs")),
                                  true, m_startUpSettings.defaultColor, m_startUpSettings.noOverwriting);
    m_jobManager->setToolPaths(jobToolTable());
    // Jobs get their own temporary folders beneath the one set in Config.
    JobFolders::setConfiguredTempPath(m_globalModel->getString(QStringLiteral("defaultTempPath")));
    // A run nobody watches stops a stalled tool: the job would wait for ever.
    const auto applyStallLimit = [this] {
        if (Client *client = m_jobManager->localClient())
            client->setStallLimit(m_jobManagerModel->getInt(QStringLiteral("stallSeconds")) * 1000,
                                  m_startUpSettings.autoAdd == QLatin1String("addStart"));
    };
    applyStallLimit();
    connect(m_jobManagerModel, &VidraxModel::changed, this,
            [applyStallLimit](const VidraxModel *, const QSet<QString> &changes) {
                if (changes.contains(QStringLiteral("stallSeconds")))
                    applyStallLimit();
            });
    m_jobListAutosave = new JobListAutosave(m_jobManager, relativeToAbsolutePath(autosavePath()), this);
    if (m_settingsFolderInUse)
        m_jobListAutosave->disable();
    // However the program ends, its running jobs stay in the queue as
    // waiting ones and the queue is saved once.
    ProgramEnd::instance()->setQueue(this, [this] { stopJobsForClosing(); }, [this] { saveJobListAtEnd(); });

    connect(m_jobCreator, &JobCreator::analysedInputs, m_jobManager, &JobManager::setAnalysedInputs);
    checkedConnect(m_jobCreator, SIGNAL(newJob(QString)), m_jobManager, SLOT(addJob(QString)));
    m_jobManager->connectToTab(m_jobTab);
    checkedConnect(m_jobTab, SIGNAL(finishedAll()), this, SLOT(queueFinished()));
    checkedConnect(m_jobTab, SIGNAL(saveJobListOnJobFinished()), this, SLOT(saveJobListOnJobFinished()));
    connect(m_jobManager, &JobManager::jobEnded, this, &VidraxMainWindow::jobEnded);
    // The queue's status line speaks of what happens now: a stop it names
    // is said done once its jobs ended, and a job that starts later clears
    // what it said before.
    connect(m_jobManager, &JobManager::startingClientFor, this, [this] { m_jobTab->showJobStatus(QString()); });
    connect(m_jobManager, &JobManager::updateJob, this, [this](const Job *record) {
        if (!record || record->state() == STARTED)
            return;
        const QString status = m_jobTab->jobStatus();
        const QString stopping = VdxJobManagerTab::tr("Stopping %1.");
        const QString before = stopping.section(QStringLiteral("%1"), 0, 0);
        const QString after = stopping.section(QStringLiteral("%1"), 1);
        if (!status.startsWith(before) || !status.endsWith(after) || status.size() <= before.size() + after.size())
            return;
        const QString named = status.mid(before.size(), status.size() - before.size() - after.size());
        if (!named.split(QStringLiteral(", ")).contains(Job::parentIdOf(record->id())))
            return;
        for (const QString &running : m_jobManager->runningParents()) {
            if (named.split(QStringLiteral(", ")).contains(running))
                return;
        }
        m_jobTab->showJobStatus(tr("Stopped %1.").arg(named));
    });
    connect(m_jobTab, &VdxJobManagerTab::jobProgressEnded, this, &VidraxMainWindow::endJobProgress);
    // A removed job's names are free again: the generated name may take
    // them at once. Jobs removed together are followed once.
    connect(m_jobManager, qOverload<const QString &>(&JobManager::removeJobs), this, [this] {
        if (m_heldNamesRefreshDue)
            return;
        m_heldNamesRefreshDue = true;
        QTimer::singleShot(0, this, [this] {
            m_heldNamesRefreshDue = false;
            refreshHeldNames();
        });
    });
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

bool VidraxMainWindow::checkAndCreateJobs()
{
    // The checks answer at once, or later when their one question is
    // answered; the jobs are created in either case, and only an answer
    // given now is this call's result.
    struct Answer
    {
        bool inTime = true;
        bool created = false;
    };
    const auto answer = std::make_shared<Answer>();
    createJobsWhenChecked([answer](bool created) {
        if (answer->inTime)
            answer->created = created;
    });
    answer->inTime = false;
    return answer->created;
}

PreJobCheckInputs VidraxMainWindow::preJobCheckInputs() const
{
    const MainTabModel &model = *m_mainTabModel;
    PreJobCheckInputs inputs;
    inputs.mainWindow = const_cast<VidraxMainWindow *>(this);
    inputs.input = model.getString(QStringLiteral("input")).trimmed();
    inputs.output = model.getString(QStringLiteral("output")).trimmed();
    inputs.videoHandling = model.getString(QStringLiteral("videoHandling")).trimmed();
    // A raw audio source has no picture; the model keeps the user's choice.
    if (isRawAudioFile(inputs.input) && inputs.videoHandling != QLatin1String("ignore"))
        inputs.videoHandling = QStringLiteral("ignore");
    inputs.audioHandling = model.getString(QStringLiteral("audioHandling"));
    inputs.currentContainer = m_mainTab->currentContainerNode();
    inputs.currentVideoStream = currentVideoStream();
    inputs.globalModel = m_globalModel;
    inputs.mainTabModel = m_mainTabModel;
    inputs.filteringModel = m_filteringModel;
    inputs.audioModel = m_audioModel;
    inputs.subtitleModel = m_subtitleModel;
    inputs.chapterModel = m_chapterModel;
    inputs.x264Model = m_x264Model;
    inputs.xvidModel = m_xvidModel;
    inputs.cudaH264Model = m_cudaH264Model;
    inputs.vp8Model = m_vp8Model;
    inputs.x265Model = m_x265Model;
    inputs.divX265Model = m_divX265Model;
    inputs.kvazaarModel = m_kvazaarModel;
    inputs.avisynthAvailable = m_startUpSettings.avisynthAvailable;
    inputs.systemFonts = m_installedFonts;
    inputs.toolVersions = m_toolVersions;
    inputs.tsMuxerCantBeUsed = true;
    return inputs;
}

void VidraxMainWindow::createJobsWhenChecked(std::function<void(bool)> then)
{
    emit creatingJobs(true);
    sendMessage(GUI, QStringLiteral("checkAndCreateJobs"));
    const MainTabModel &model = *m_mainTabModel;
    // What is queued, each part whole: a range not known yet (no input) is
    // left out, a missing output is said as missing.
    QStringList queued{tr("source %1").arg(model.getString(QStringLiteral("currentSourceTitle"))),
                       tr("chapters %1-%2")
                           .arg(model.getString(QStringLiteral("currentChapterStart")),
                                model.getString(QStringLiteral("currentChapterEnd")))};
    const QString rangeStart = model.getString(QStringLiteral("selectionStart"));
    if (rangeStart != MainTabModel::selectionStartPlaceholder())
        queued << tr("%1 to %2").arg(rangeStart, model.getString(QStringLiteral("selectionEnd")));
    const QString queuedOutput = model.getString(QStringLiteral("output")).trimmed();
    // Several inputs' outputs travel as one joined text; the log names each.
    QStringList outputs;
    for (const QString &part : queuedOutput.split(CommandText::fieldSeparator(), Qt::SkipEmptyParts))
        outputs << QDir::toNativeSeparators(part.trimmed());
    if (outputs.isEmpty())
        queued << tr("no output file chosen yet");
    else if (outputs.size() == 1)
        queued << tr("output %1").arg(outputs.first());
    else
        queued << tr("outputs %1").arg(outputs.join(QStringLiteral("; ")));
    sendMessage(LOG, MessageText(tr("Queueing a job: %1")).arg(queued.join(QStringLiteral(", "))));
    if (!m_jobCreator) {
        emit creatingJobs(false);
        then(false);
        return;
    }
    m_jobManager->setToolPaths(jobToolTable());
    const PreJobCheckInputs inputs = preJobCheckInputs();
    if (inputs.videoHandling != model.getString(QStringLiteral("videoHandling")).trimmed())
        sendMessage(LOG, tr("Video handling is taken as \"ignore\": %1 is a raw audio source.").arg(inputs.input));
    const QString input = inputs.input;
    const QString output = inputs.output;
    const QString videoHandling = inputs.videoHandling;
    showQueueNotice(QString(), false);
    // Everything that stops the request is said at once: the window's own
    // reasons and those of the checks together.
    const QStringList windowRefusals = queueRefusals();
    if (!inputs.currentContainer || !windowRefusals.isEmpty()) {
        sendMessage(GUI, QStringLiteral("Finished checking jobs -> jobs valid"), false);
        // Refused already: the checks only add their reasons, and ask nothing.
        refuseQueueing(inputs.currentContainer ? windowRefusals + PreJobChecks::currentRefusals(inputs)
                                               : windowRefusals);
        emit creatingJobs(false);
        then(false);
        return;
    }
    enableGui(false);
    QPointer<VidraxMainWindow> window(this);
    PreJobChecks::doChecks(inputs, [window, input, output, videoHandling, then = std::move(then)](bool passed) {
        if (!window)
            return;
        sendMessage(GUI, QStringLiteral("Finished checking jobs -> jobs valid"), passed);
        if (!passed) {
            // Said while the request is still being made, so that an
            // unattended run's summary takes it as the request's.
            window->refuseQueueing(PreJobChecks::refusals());
            emit window->creatingJobs(false);
            then(false);
            return;
        }
        window->confirmOutputs(output, [window, input, output, videoHandling, then](bool go) {
            if (!window)
                return;
            const bool created = go && window->generateJobs(input, output, videoHandling);
            if (!go)
                emit window->creatingJobs(false);
            if (created) {
                // The shown generated name moves past the one just queued,
                // so the next Add doesn't meet it.
                window->refreshHeldNames();
                window->noticeWhatJobsLeaveOut();
            }
            else if (go)
                window->refuseQueueing({});
            then(created);
        });
    });
    enableGui(true);
}

void VidraxMainWindow::refreshHeldNames()
{
    const QSet<QString> queued = m_jobManager->queuedOutputs();
    mainTabInternalLogicService().setQueuedOutputs(m_mainTabModel, QStringList(queued.cbegin(), queued.cend()));
}

void VidraxMainWindow::confirmOutputs(const QString &output, std::function<void(bool)> done)
{
    const QSet<QString> queued = m_jobManager->queuedOutputs();
    QStringList taken;
    for (const QString &part : output.split(CommandText::fieldSeparator())) {
        const QString name = QDir::cleanPath(part.trimmed());
        const QFileInfo info(name);
        if (!part.trimmed().isEmpty() && !taken.contains(name)
            && (info.exists() || info.isSymLink() || queued.contains(name)))
            taken << name;
    }
    // Nobody is asked in an unattended run, nor where writing over is never
    // wanted: the job generation takes a new name and says so.
    const bool unattended = !m_autoAddMode.isEmpty() || !presenter()->showsBoxes();
    if (taken.isEmpty() || unattended || m_startUpSettings.noOverwriting) {
        m_jobGeneration->setOutputChoices(queued, {});
        done(true);
        return;
    }
    QStringList shown;
    for (const QString &name : qAsConst(taken))
        shown << QDir::toNativeSeparators(name);
    const QString text = MessageText(tr("%1 already exists or is the output of a queued job.<br/><br/>"
                                        "Yes writes over it, No gives the new job a new name, Cancel queues "
                                        "nothing."))
                             .arg(shown.join(QStringLiteral(", ")))
                             .toString();
    QPointer<VidraxMainWindow> window(this);
    presenter()->ask(this, tr("Output exists"), text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                     QMessageBox::No, [window, taken, done = std::move(done)](QMessageBox::StandardButton button) {
                         if (!window)
                             return;
                         if (button != QMessageBox::Yes && button != QMessageBox::No) {
                             sendMessage(LOG, tr("Nothing queued: the output exists."));
                             done(false);
                             return;
                         }
                         const QSet<QString> writeOver =
                             button == QMessageBox::Yes ? QSet<QString>(taken.cbegin(), taken.cend()) : QSet<QString>();
                         // The queue may have changed while the question was open.
                         window->m_jobGeneration->setOutputChoices(window->m_jobManager->queuedOutputs(), writeOver);
                         done(true);
                     });
}

bool VidraxMainWindow::generateJobs(const QString &input, const QString &output, const QString &videoHandling)
{
    // A tool beside the program is stored in its "./" form.
    if (m_globalModel->getBool(QStringLiteral("createIso")) && m_mainTabModel->getBool(QStringLiteral("generateStructure"))
        && !QFileInfo(relativeToAbsolutePath(m_globalModel->getString(QStringLiteral("ImgBurn")))).isFile()) {
        sendMessage(POPUP, tr("Create iso is enabled, but no valid path for ImgBurn!"));
        emit creatingJobs(false);
        return false;
    }
    StreamNode *videoStream = currentVideoStream();
    const QStringList attachments = m_mainTab->inputAttachments();
    sendMessage(GUI, QStringLiteral("Sending infos to job generation,..."));
    const QStringList inputs = m_mainTabModel->getString(QStringLiteral("input")).split(CommandText::fieldSeparator());
    m_jobGeneration->setCurrentVideoStream(videoStream);
    QStringList jobAttachments = attachments;
    bool created = false;
    {
        const InterfaceHold hold;
        // Making the jobs walks the sources; what follows them is no setting.
        ++m_followingInput;
        const auto followed = qScopeGuard([this] { --m_followingInput; });
        created = m_jobGeneration->createJobs(input, output, videoHandling, taggingListForJobs(), m_mainTabModel,
                                              m_filteringModel, m_audioModel, m_subtitleModel, m_chapterModel,
                                              m_muxingModel, m_globalModel, m_x264Model, m_xvidModel, m_vp8Model,
                                              m_proResModel, m_cudaH264Model, m_divX265Model, m_x265Model,
                                              m_kvazaarModel, nullptr, m_jobCreator,
                                              m_toolVersions, m_jobGenerationRunning, jobAttachments);
    }
    m_jobGenerationRunning = false;
    if (created) {
        sendMessage(LOG | CONSOLE, tr("Created jobs for"), inputs);
        emit jobsCreatedFor(inputs);
    } else {
        sendMessage(LOG, tr("Something went wrong during the job creation for"), inputs);
    }
    emit creatingJobs(false);
    return created;
}

void VidraxMainWindow::startJobs()
{
    if (!m_jobManager)
        return;
    // A list still coming in counts whole.
    m_jobManager->finishLoads();
    if (m_jobManager->isEmpty()) {
        // Started also when the jobs come after a question about their output.
        QPointer<VidraxMainWindow> window(this);
        createJobsWhenChecked([window](bool created) {
            if (window && created && window->m_jobTab)
                window->m_jobTab->startJobs();
        });
        return;
    }
    if (m_jobManager->hasWaitingJobs())
        m_jobTab->startJobs();
}

void VidraxMainWindow::analyseFinished()
{
    m_unattendedAnalysed = true;
    // The program is ending: nothing is queued from an analysis that ended
    // with it.
    if (ToolProcess::isQuitting())
        return;
    sendMessage(GUI, QStringLiteral("analyser finished, autoAddMode"), m_autoAddMode);
    if (m_autoAddMode == QLatin1String("add")) {
        sendMessage(GUI, QStringLiteral(" -> adding jobs"));
        checkAndCreateJobs();
        return;
    }
    if (m_autoAddMode == QLatin1String("addStart")) {
        sendMessage(GUI, QStringLiteral(" -> adding jobs and starting jobs"));
        QPointer<VidraxMainWindow> window(this);
        createJobsWhenChecked([window](bool created) {
            if (window)
                window->continueQueueAfterAutoAdd(created);
        });
        return;
    }
    if (m_globalModel->getBool(QStringLiteral("autoExtractFonts"))) {
        sendMessage(GUI, QStringLiteral(" -> extracting fonts and attachments"));
        extractFontsAndAttachments();
    }
}

void VidraxMainWindow::continueQueueAfterAutoAdd(bool created)
{
    if (!m_jobTab)
        return;
    // A refused input is not tried a second time: its refusal was shown once.
    // The queue runs what it has; with nothing waiting or running its end
    // is reached now, so an unattended run still ends.
    if (!created)
        m_autoAddRefused = true;
    // The next input of an unattended run is analysed while these jobs run.
    if (m_unattendedInputs.isEmpty())
        m_unattendedBusy = false;
    else
        QTimer::singleShot(0, this, &VidraxMainWindow::analyseNextUnattendedInput);
    startUnattendedQueue();
}

void VidraxMainWindow::startUnattendedQueue()
{
    if (!m_jobTab)
        return;
    if (m_jobManager && m_jobManager->isLoading()) {
        if (!m_queueStartAfterLoad)
            m_queueStartAfterLoad = connect(m_jobManager, &JobManager::jobListLoaded, this, [this] {
                // A list asked for meanwhile follows this one.
                if (m_jobManager->isLoading())
                    return;
                disconnect(std::exchange(m_queueStartAfterLoad, QMetaObject::Connection()));
                startUnattendedQueue();
            });
        return;
    }
    m_jobTab->startJobs();
}

void VidraxMainWindow::extractFontsAndAttachments()
{
    ContainerNode *container = m_mainTab ? m_mainTab->currentContainerNode() : nullptr;
    if (!container || !isMatroskaFile(container->input()))
        return;
    if (m_globalModel->getString(QStringLiteral("customFontPath")).isEmpty()) {
        sendMessage(LOG, htmlBold(tr("Not extracting fonts since no custom font path is set!")));
        return;
    }
    if (!m_fontExtractor)
        m_fontExtractor = new MkvFontExtractor(this);
    m_fontExtractor->setMkvExtract(m_globalModel->getString(QStringLiteral("mkvextract")));
    m_fontExtractor->extractFonts(container->attachments().split(CommandText::fieldSeparator(), Qt::SkipEmptyParts),
                                  container->input(),
                                  relativeToAbsolutePath(m_globalModel->getString(QStringLiteral("customFontPath"))));
}

QString VidraxMainWindow::autosavePath() const
{
    const QString name = QStringLiteral("autosavedJobs.xml");
    return m_settingsFolder.isEmpty() ? name : QDir(m_settingsFolder).filePath(name);
}

void VidraxMainWindow::loadAutosavedJobs()
{
    m_startTime = QTime::currentTime();
    // What a result check of a run that was killed left in the temporary
    // path goes.
    for (const QString &folder : ResultCheckFolder::removeLeft(QDir::tempPath()))
        sendMessage(LOG, MessageText(tr("Removed %1: a result check of a Vidrax run that ended left it."))
                             .arg(QDir::toNativeSeparators(folder)));
    // Empty files an earlier version left to hold names go.
    if (!m_settingsFolderInUse && !m_settingsFolder.isEmpty())
        OutputReservations::removeFilesListedIn(
            QDir(relativeToAbsolutePath(m_settingsFolder)).filePath(QStringLiteral("heldOutputNames.json")));
    // A long queue comes in while the window is already usable.
    if (m_jobListAutosave && !m_settingsFolderInUse)
        m_jobListAutosave->restore();
}

void VidraxMainWindow::leaveSettingsFolderAlone()
{
    m_settingsFolderInUse = true;
    if (m_jobListAutosave)
        m_jobListAutosave->disable();
}

void VidraxMainWindow::saveJobListOnJobFinished()
{
    if (m_jobListAutosave)
        m_jobListAutosave->saveSoon();
}

void VidraxMainWindow::saveJobListAtEnd()
{
    // The tools of the jobs stopped for the end are gone by now.
    if (m_jobManager)
        m_jobManager->removeFilesOfStoppedJobs();
    if (m_jobListAutosave)
        m_jobListAutosave->saveNow();
}

void VidraxMainWindow::stopJobsForClosing()
{
    if (!m_jobManager)
        return;
    const QStringList running = m_jobManager->runningParents();
    if (running.isEmpty())
        return;
    sendMessage(LOG, MessageText(tr("Stopping %1: they wait in the queue and run again at the next start."))
                         .arg(running.join(QStringLiteral(", "))));
    m_jobManager->stopForClosing(running);
}
