// The subtitle area: its model, mediator and tab, the models it follows and
// that follow it, and the extractions that feed its queue.
#include "gui/VidraxMainWindow.h"

#include "core/messaging/Messaging.h"
#include "core/models/GlobalDataModel.h"
#include "input/maintab/MainTabModel.h"
#include "input/maintab/VdxMainTab.h"
#include "subtitles/SubtitleExtractor.h"
#include "subtitles/SubtitleMediator.h"
#include "subtitles/SubtitleModel.h"
#include "subtitles/VdxSubtitleTab.h"

namespace {

// SIGNAL and SLOT yield strings that Qt matches at run time, so a signature that differs from the
// declared one still compiles and fails only when the connect runs.
const char *const modelChanged = SIGNAL(changed(const VidraxModel *, const QSet<QString> &));
const char *const modelUpdate = SLOT(update(const VidraxModel *, const QSet<QString> &));

} // namespace

SubtitleModel *VidraxMainWindow::subtitleSettingsModel() const
{
    // Null while no subtitle model exists as well as when the model held is of another type.
    return qobject_cast<SubtitleModel *>(m_subtitleModel);
}

// The order matters: the mediator is built on the model, and the tab's init takes the mediator.
// The global model must exist before this runs.
void VidraxMainWindow::initSubtitleArea()
{
    // Neither AviSynth nor its SupTitle plugin exists on this platform.
    const bool avisynthAvailable = false;
    m_subtitleTab = new VdxSubtitleTab(this, avisynthAvailable);
    areaTabSteps(m_subtitleTab, QStringLiteral("Subtitle"));
    auto *model = new SubtitleModel(this, m_installedFonts, avisynthAvailable, false);
    m_subtitleModel = model;
    checkedConnect(model, SIGNAL(resave(QString)), this, SLOT(save(QString)));
    m_subtitleMediator = new SubtitleMediator(this, model);
    registerModelMediator(m_subtitleMediator);
    m_subtitleTab->init(m_subtitleMediator);
    m_subtitleTab->setGlobalModel(m_globalModel);
    m_subtitleTab->setIcons();
    m_subtitleTab->setQueueImage(true);
    // The connection carries later changes only; the adjustToModel call after it takes over the
    // values the global model already holds.
    checkedConnect(m_globalModel, modelChanged, m_subtitleModel, modelUpdate);
    m_subtitleModel->adjustToModel(m_globalModel);
}

// Needs both models, and for its second half both tabs; called too early it returns without trying
// again later.
void VidraxMainWindow::connectSubtitleAreaToMainTab()
{
    if (!m_subtitleModel || !m_mainTabModel)
        return;
    checkedConnect(m_mainTabModel, modelChanged, m_subtitleModel, modelUpdate);
    // The two models follow each other, so a change can come back to its sender; the exchange ends
    // only because an update that alters nothing must emit nothing.
    checkedConnect(m_subtitleModel, modelChanged, m_mainTabModel, modelUpdate);
    m_subtitleModel->adjustToModel(m_mainTabModel);
    if (!m_subtitleTab || !m_mainTab)
        return;
    checkedConnect(m_mainTab, SIGNAL(addToSubtitleQueue(QString, bool)), m_subtitleTab,
                   SLOT(addToSubtitleQueue(QString, bool)));
    checkedConnect(m_mainTab, SIGNAL(extractingSubtitleFrom(QString)), m_subtitleTab,
                   SLOT(extractedSubtitlesFrom(QString)));
    checkedConnect(m_subtitleTab, SIGNAL(currentSubtitle(int)), this, SLOT(setCurrentSubtitle(int)));
    // Created once, so the lambda below is also connected only once.
    if (!m_subtitleExtractor) {
        m_subtitleExtractor =
            new SubtitleExtractor(this, m_selectionHelper, m_toolVersions.value(QStringLiteral("mkvextract")));
        m_subtitleTab->setSubtitleExtractor(m_subtitleExtractor);
        // The extraction page's runs use the input tab's tools, also after
        // they were changed.
        passToolsToSubtitleExtractor();
        connect(m_mainTabModel, &VidraxModel::changed, m_subtitleExtractor,
                [this](const VidraxModel *, const QSet<QString> &changes) {
                    // One pass hands over all tools, so the first matching field ends the loop: a
                    // change of tools_ffmpeg and tools_telxcc together causes a single pass.
                    for (const QString &field : changes) {
                        if (field.startsWith(QLatin1String("tools_"))) {
                            passToolsToSubtitleExtractor();
                            return;
                        }
                    }
                });
    }
}

void VidraxMainWindow::passToolsToSubtitleExtractor()
{
    if (!m_subtitleExtractor || !m_mainTabModel)
        return;
    // "ffmpeg" gives the field "tools_ffmpeg"; the prefix must stay the one the change handler
    // tests. A tool without a field in the model is skipped and leaves the extractor's setting
    // untouched.
    for (const char *tool : {"mencoder", "mkvextract", "MP4Box", "tsMuxeR", "telxcc", "ffmpeg"}) {
        const QString field = QLatin1String("tools_") + QLatin1String(tool);
        if (m_mainTabModel->hasField(field))
            m_subtitleExtractor->setTool(QLatin1String(tool), m_mainTabModel->getString(field));
    }
}
