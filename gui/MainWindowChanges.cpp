// Reactions that cross areas: the tab flags of the window, the video
// handling and cut range of the input, the program-wide diagnostics and tool
// tips; and two services the areas ask for by signal: the tool paths for a
// separate audio analysis and emptying the queues of the current job.
#include "gui/VidraxMainWindow.h"

#include "audio/AudioModelMediator.h"
#include "audio/VdxAudioTab.h"
#include "core/messaging/MessageCentral.h"
#include "core/messaging/Messaging.h"
#include "core/models/GlobalDataModel.h"
#include "gui/ToolTipStopper.h"
#include "input/maintab/MainTabModel.h"
#include "input/maintab/MainWindowModel.h"
#include "input/maintab/VdxMainTab.h"
#include "jobs/execution/JobFolders.h"
#include "jobs/queue/JobManagerModel.h"

// Routes changes reported by the window, input, queue and global models to reactions that span
// several areas, and serves two requests the areas send by signal. handleChanges is the single
// entry: it passes global settings to handleGlobalChanges and a changed videoHandling to
// handleVideoHandlingChanges, which writes flags into the main window model, whose own changes
// come back through handleChanges and can rebuild the tab view. The connecting method is the last
// start-up step, when the areas' models have had their turn to be made, and Qt::UniqueConnection
// keeps links already made by initTabs or initJobsArea from delivering a change twice.
void VidraxMainWindow::connectCrossAreaChanges()
{
    // The window reacts to the tab flags, the cut range, the queue settings
    // and the program-wide settings in one place.
    if (m_mainWindowModel)
        connect(m_mainWindowModel, &VidraxModel::changed, this, &VidraxMainWindow::handleChanges,
                Qt::UniqueConnection);
    if (m_mainTabModel)
        connect(m_mainTabModel, &VidraxModel::changed, this, &VidraxMainWindow::handleChanges, Qt::UniqueConnection);
    if (m_jobManagerModel)
        connect(m_jobManagerModel, &VidraxModel::changed, this, &VidraxMainWindow::handleChanges,
                Qt::UniqueConnection);
    connect(m_globalModel, &VidraxModel::changed, this, &VidraxMainWindow::handleChanges, Qt::UniqueConnection);
    if (m_mainTab)
        connect(m_mainTab, &VdxMainTab::clearQueues, this, &VidraxMainWindow::clearQueues, Qt::UniqueConnection);
}

// Fields are matched by name, so videoHandling and the cut times count whichever connected model
// reports them; only the tab flags are tied to one model. The set has no order, and each tab flag
// in it rebuilds the view, so two flags in one change rebuild it twice.
void VidraxMainWindow::handleChanges(const VidraxModel *model, const QSet<QString> &changes)
{
    if (!model)
        return;
    // The global model is told apart by its object name, and its changes end here: a global field
    // never reaches the tab flag or cut time checks below.
    if (model->objectName() == QLatin1String("GlobalDataModel")) {
        handleGlobalChanges(changes);
        return;
    }
    for (const QString &field : changes) {
        // "Log" alone does not rebuild the tab view.
        if (model == m_mainWindowModel && field != QLatin1String("Log") && MainWindowModel::tabFlags().contains(field))
            updateTabView();
        else if (field == QLatin1String("videoHandling"))
            handleVideoHandlingChanges(model, field);
        else if (field == QLatin1String("cutStartTime") || field == QLatin1String("cutEndTime"))
            updateSelectionInfo();
    }
}

// Can run long before start-up is over, because initTabs connects the global model ahead of its
// first step and initJobsArea already sets values on it. What a later step creates has to be
// checked for null here, as the tool tip filter is; m_messageCentral is used unchecked and must
// exist by then.
void VidraxMainWindow::handleGlobalChanges(const QSet<QString> &changes)
{
    for (const QString &field : changes) {
        if (field == QLatin1String("createDebug")) {
            const bool on = m_globalModel->getBool(field);
            sendMessage(LOG, QStringLiteral("debugging, enabled"), on);
            m_messageCentral->setCreateDebug(on);
        } else if (field == QLatin1String("debugLevel")) {
            m_messageCentral->setDebugLevel(m_globalModel->getInt(field));
        } else if (field == QLatin1String("showToolTips")) {
            if (m_toolTipStopper)
                m_toolTipStopper->setShowToolTips(m_globalModel->getBool(field));
        } else if (field == QLatin1String("showToolTipSideBar")) {
            applyToolTipSideBar();
        } else if (field == QLatin1String("defaultTempPath")) {
            // Where the jobs' own temporary folders lie.
            JobFolders::setConfiguredTempPath(m_globalModel->getString(field));
        }
        // "createReport": the report consumer reads the field for every line.
        // "defaultTempPath": there is no AviSynth preview on this platform.
    }
}

// The value is compared with the window's own translations, so the model has to hold the text in
// the same language. Each branch sets only the flags it names: passthrough leaves Chapter as it
// was, ignore leaves Muxing as it was. Going from an encoder to passthrough, for example, turns
// Filtering and Crop/Resize off and Muxing on, while Chapter stays on.
void VidraxMainWindow::handleVideoHandlingChanges(const VidraxModel *model, const QString &field)
{
    const QString value = model->getString(field);
    sendMessage(GUI, QStringLiteral("handleVideoHandlingChanges"), value);
    if (!m_mainWindowModel)
        return;
    const QString filtering = QStringLiteral("Filtering");
    const QString crop = QStringLiteral("Crop/Resize");
    const QString chapter = QStringLiteral("Chapter");
    const QString muxing = QStringLiteral("Muxing");
    if (value == tr("passthrough")) {
        m_mainWindowModel->setValue(filtering, false);
        m_mainWindowModel->setValue(crop, false);
        m_mainWindowModel->setValue(muxing, true);
    } else if (value == tr("ignore")) {
        m_mainWindowModel->setValue(filtering, false);
        m_mainWindowModel->setValue(crop, false);
        m_mainWindowModel->setValue(chapter, false);
    } else {
        m_mainWindowModel->setValue(filtering, true);
        m_mainWindowModel->setValue(chapter, true);
        m_mainWindowModel->setValue(crop, true);
        m_mainWindowModel->setValue(muxing, false);
    }
}

// Answers the audio mediator's signal of the same name, using the tool paths the global model
// holds at that moment. An empty input is dropped after the log line.
void VidraxMainWindow::resetAudioTools(const QString &input)
{
    sendMessage(GUI, QStringLiteral("resetAudioTools for"), input);
    if (input.isEmpty())
        return;
    const QString ffmpeg = m_globalModel->getString(QStringLiteral("ffmpeg"));
    const QString mediaInfo = m_globalModel->getString(QStringLiteral("MediaInfo"));
    const QString mplayer = m_globalModel->getString(QStringLiteral("mplayer"));
    const QString mkvmerge = m_globalModel->getString(QStringLiteral("mkvmerge"));
    // One missing path of these three is enough to stop; the message lists all three, so an empty
    // entry shows which tool was not found.
    if (mplayer.isEmpty() || mediaInfo.isEmpty() || ffmpeg.isEmpty()) {
        sendMessage(ERROR, tr("MPlayer, FFmpeg and mediaInfo have to be known to analyze audio,...")
                               + QStringLiteral("\r\n") + tr("paths found:") + QStringLiteral("\r\n MPlayer: ")
                               + mplayer + QStringLiteral("\r\n MediaInfo: ") + mediaInfo
                               + QStringLiteral("\r\n ffmpeg: ") + ffmpeg);
        return;
    }
    // The mediator checks the mkvmerge path itself.
    if (m_audioMediator)
        m_audioMediator->analyseInput(input, mplayer, mediaInfo, ffmpeg, mkvmerge);
}

void VidraxMainWindow::clearQueues()
{
    sendMessage(GUI, QStringLiteral("Clearing chapter, subtitle, audio, tagging queue,..."));
    if (VidraxModel *chapters = findModel(QStringLiteral("ChapterModel")))
        chapters->setValue(QStringLiteral("chapters"), QString());
    if (VidraxModel *subtitles = findModel(QStringLiteral("SubtitleModel")))
        subtitles->setValue(QStringLiteral("subtitleQueue"), QString());
    // setValue is reached only if the audio model really has this field.
    if (m_audioModel && m_audioModel->hasField(QStringLiteral("audioInput")))
        m_audioModel->setValue(QStringLiteral("audioInput"), QString());
    if (m_audioTab)
        m_audioTab->clearAudioQueue();
    // Comes last because the tag model listens to the audio and subtitle models: whatever it does
    // in answer to their emptied queues is over before its own tags are cleared.
    clearTagArea();
}
