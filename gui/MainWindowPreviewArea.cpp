// The previews: the source preview plays the current input in the preview
// dialog for the preview buttons of the tabs; the script preview shows the
// generated AviSynth script in the viewer (without AviSynth on this system
// its button stays off, and a request says so).
#include "gui/VidraxMainWindow.h"

#include "audio/AudioModelMediator.h"
#include "audio/VdxAudioTab.h"
#include "chapters/VdxChapterTab.h"
#include "core/inputtree/ContainerNode.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/Messaging.h"
#include "core/models/GlobalDataModel.h"
#include "filtering/FilteringMediator.h"
#include "filtering/FilteringModel.h"
#include "filtering/VdxFilteringTab.h"
#include "filtering/preview/AvisynthPreview.h"
#include "filtering/resize/VdxResizeTab.h"
#include "subtitles/VdxSubtitleTab.h"
#include "gui/preview/Preview.h"
#include "input/maintab/VdxMainTab.h"

// Builds the two preview objects and wires them to the rest of the window. Both receive the
// filtering and subtitle models first; signals from the tabs, the audio mediator and the global
// model then drive them. Tabs and mediators are tested for null and skipped when absent, so they
// have to exist before this runs to be connected here. The global model is used without such a
// test and must already be set.
void VidraxMainWindow::initPreviewArea()
{
    sendMessage(INFO, QStringLiteral(" Initializing preview"));
    // Deleting null does nothing; deleting an earlier preview also ends its connections, including
    // the container handler at the end, which has it as context object.
    delete m_preview;
    m_preview = new Preview(this);
    m_preview->setGlobalDataModel(m_globalModel);
    m_preview->setVideoOutput(m_startUpSettings.videoOutput);
    m_preview->setFilteringModel(m_filteringModel);
    m_preview->setSubtitleModel(m_subtitleModel);
    m_preview->setAudioModel(m_audioModel);

    // Signal and slot are matched by their text at run time, so a renamed signal or changed
    // parameter list still compiles but no longer connects.
    const char *const showPreview = SIGNAL(showPreview(QList<bool>));
    const char *const previewSlot = SLOT(showPreview(QList<bool>));
    // The casts give unrelated tab classes one list type; they need the full class definitions,
    // hence the tab headers above.
    for (QObject *tab : {static_cast<QObject *>(m_mainTab), static_cast<QObject *>(m_audioTab),
                         static_cast<QObject *>(m_filteringTab), static_cast<QObject *>(m_resizeTab),
                         static_cast<QObject *>(m_chapterTab), static_cast<QObject *>(m_subtitleTab)}) {
        if (tab)
            checkedConnect(tab, showPreview, m_preview, previewSlot);
    }
    // The marks of a chapter-view run become chapters.
    if (m_chapterTab)
        checkedConnect(m_preview, SIGNAL(chapterPoints(QString, QStringList)), m_chapterTab,
                       SLOT(setNewChapters(QString, QStringList)));
    if (m_audioMediator)
        checkedConnect(m_audioMediator, SIGNAL(currentAudioChanged(StreamNode *)), m_preview,
                       SLOT(setCurrentAudio(StreamNode *)));

    m_avisynthPreview = new AvisynthPreview(this);
    m_avisynthPreview->setFilteringModel(m_filteringModel);
    m_avisynthPreview->setSubtitleModel(m_subtitleModel);
    auto adjustScriptPreview = [this]() {
        m_avisynthPreview->setTempPath(m_globalModel->getString(QStringLiteral("defaultTempPath")));
        m_avisynthPreview->setClipmeterPath(m_globalModel->getString(QStringLiteral("clipmeter")));
        m_avisynthPreview->setViewerPath(m_globalModel->getString(QStringLiteral("framescope")));
    };
    adjustScriptPreview();
    // The lambda keeps its own copy of adjustScriptPreview, since the local one is gone when the
    // signal arrives.
    connect(m_globalModel, &VidraxModel::changed, m_avisynthPreview,
            [adjustScriptPreview](const VidraxModel *, const QSet<QString> &changes) {
                // A key read in adjustScriptPreview must also be listed here, or its changes go
                // unnoticed until another listed key changes. One hit sets all three paths again.
                if (changes.contains(QStringLiteral("defaultTempPath")) || changes.contains(QStringLiteral("clipmeter"))
                    || changes.contains(QStringLiteral("framescope")))
                    adjustScriptPreview();
            });
    if (m_filteringTab)
        checkedConnect(m_filteringTab, SIGNAL(showAvisynthPreview()), m_avisynthPreview, SLOT(show()));
    if (m_filteringMediator)
        checkedConnect(m_avisynthPreview, SIGNAL(cutsAndKeys(QStringList, QStringList)), m_filteringMediator,
                       SLOT(cutsAndKeys(QStringList, QStringList)));

    // What follows depends on the main tab; connections that can do without it belong above this
    // return.
    if (!m_mainTab)
        return;
    checkedConnect(m_mainTab, SIGNAL(showSubtitles(bool)), m_preview, SLOT(showSubtitles(bool)));
    // A new container brings its first audio stream and its current video.
    auto followContainer = [this](ContainerNode *container) {
        // The container may be null: both lists are then empty, and the previews get null streams
        // instead of keeping the old ones.
        m_preview->setCurrentContainer(container);
        const QList<StreamNode *> audio = container ? container->audioStreams() : QList<StreamNode *>();
        m_preview->setCurrentAudio(audio.isEmpty() ? nullptr : audio.first());
        const QList<StreamNode *> video = container ? container->videoStreams() : QList<StreamNode *>();
        const int index = m_globalModel->getInt(QStringLiteral("currentVideo"));
        // With two video streams, index 1 picks the second, while -1 or 2 gives null. The index is
        // read when the container signal arrives.
        m_avisynthPreview->setVideoStream(index >= 0 && index < video.size() ? video.at(index) : nullptr);
    };
    connect(m_mainTab, &VdxMainTab::currentContainer, m_preview, followContainer);
}
