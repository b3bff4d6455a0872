// What "Add to Queue" says beside itself, in the words of the window: why a
// request is refused, and that a queued job will have no audio. The log and
// the console get the same line.
#include "gui/VidraxMainWindow.h"

#include "audio/AudioModel.h"
#include "audio/AudioQueueEntry.h"
#include "calls/decoder/DecoderChoice.h"
#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/inputtree/ContainerNode.h"
#include "core/inputtree/StreamNode.h"
#include "core/subtitles/SubtitleQueueEntry.h"
#include "core/messaging/ConsoleOutput.h"
#include "core/messaging/MessageText.h"
#include "core/messaging/Messaging.h"
#include "core/models/GlobalDataModel.h"
#include "encoders/cuda/cudaH264Model.h"
#include "encoders/divx265/DivX265Model.h"
#include "encoders/kvazaar/KvazaarModel.h"
#include "encoders/prores/ProResModel.h"
#include "encoders/vpx/VP8Model.h"
#include "encoders/x264/x264Model.h"
#include "encoders/x265/x265Model.h"
#include "encoders/xvid/XvidModel.h"
#include "gui/simplemode/SimpleModeTab.h"
#include "input/maintab/MainTabModel.h"
#include "input/maintab/VdxMainTab.h"
#include "jobs/checks/PreJobChecks.h"
#include "jobs/creation/SourceMatching.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

QStringList VidraxMainWindow::queueRefusals() const
{
    if (!m_mainTab || !m_mainTabModel || !m_globalModel)
        return {};
    QStringList reasons;
    if (m_mainTabModel->getString(QStringLiteral("input")).trimmed().isEmpty()
        || !m_mainTab->currentContainerNode()) {
        // An unattended run's input that gave nothing was reported by its
        // analysis; a second, vaguer reason would only mislead.
        if (!m_autoAddMode.isEmpty())
            return {};
        reasons << tr("Open an input first: Main → Input File");
        // The folders are wanted whatever the input; a name only where the
        // input will not give one.
        reasons << PreJobChecks::tempPathRefusal(*m_globalModel);
        const bool folderChosen = !m_globalModel->getString(QStringLiteral("defaultOutputPath")).trimmed().isEmpty()
                                  || !m_globalModel->getString(QStringLiteral("outputDir")).trimmed().isEmpty();
        if (!m_mainTabModel->getBool(QStringLiteral("generateOutputName")) || !folderChosen
            || !m_mainTabModel->getString(QStringLiteral("output")).trimmed().isEmpty())
            reasons << PreJobChecks::outputPathRefusal(*m_globalModel, *m_mainTabModel);
        reasons.removeAll(QString());
        return reasons;
    }
    reasons << m_mainTab->inputNameRefusal();
    if (!m_autoAddMode.isEmpty())
        reasons << m_missingVideoTool;
    // A subtitle that was to go into the job and could not be extracted
    // would be missing from its result.
    reasons << m_mainTab->subtitleExtractionRefusal();
    reasons.removeAll(QString());
    return reasons;
}

void VidraxMainWindow::showQueueNotice(const QString &text, bool problem)
{
    // Plain text throughout: the notices show it as such, and the log takes
    // it escaped.
    if (m_mainTab)
        m_mainTab->showQueueNotice(text, problem);
    if (m_simpleModeTab)
        m_simpleModeTab->showQueueNotice(text, problem);
    if (!problem)
        m_shownRefusals.clear();
    if (!text.isEmpty())
        sendMessage(LOG | CONSOLE, MessageText(QStringLiteral("%1")).arg(text));
}

namespace {

// One reason as it is, several as a list under one line.
QString refusalText(const QStringList &reasons)
{
    if (reasons.size() == 1)
        return reasons.first();
    QStringList lines{VidraxMainWindow::tr("No job was queued, for these reasons:")};
    for (const QString &reason : reasons)
        lines << QStringLiteral("• ") + reason;
    return lines.join(QLatin1Char('\n'));
}

} // namespace

void VidraxMainWindow::refuseQueueing(const QStringList &reasons)
{
    // An unattended run's console already holds why (its analysis, its
    // checks); in the window a check that refused without a word of its
    // own still gets one here.
    if (reasons.isEmpty() && !m_autoAddMode.isEmpty())
        return;
    QStringList shown;
    for (const QString &reason : reasons)
        shown << QString(reason).replace(QLatin1String("\r\n"), QLatin1String("\n")).trimmed();
    shown.removeAll(QString());
    shown.removeDuplicates();
    if (shown.isEmpty()) {
        showQueueNotice(tr("No job was queued: the Log tab says why."), true);
        m_shownRefusals.clear();
        return;
    }
    // Each reason goes to the log once, as its own line.
    for (const QString &reason : qAsConst(shown))
        sendMessage(LOG | CONSOLE, MessageText(QStringLiteral("%1")).arg(reason));
    if (m_mainTab)
        m_mainTab->showQueueNotice(refusalText(shown), true);
    if (m_simpleModeTab)
        m_simpleModeTab->showQueueNotice(refusalText(shown), true);
    m_shownRefusals = shown;
}

void VidraxMainWindow::watchShownRefusals()
{
    // A change of any setting a check reads may mend a shown refusal: one
    // look once the changes of this turn of the event loop are in.
    m_refusalRecheck.setSingleShot(true);
    m_refusalRecheck.setInterval(0);
    connect(&m_refusalRecheck, &QTimer::timeout, this, &VidraxMainWindow::recheckShownRefusals);
    // The models with saved settings are those the checks read.
    QList<VidraxModel *> models{m_mainTabModel, m_globalModel};
    for (const QString &name : savedDefaultsModels()) {
        VidraxModel *model = findModel(name);
        if (model && !models.contains(model))
            models << model;
    }
    for (VidraxModel *model : qAsConst(models)) {
        if (!model)
            continue;
        connect(model, &VidraxModel::changed, this, [this] {
            if (!m_shownRefusals.isEmpty() && !m_refusalRecheck.isActive())
                m_refusalRecheck.start();
        });
    }
}

void VidraxMainWindow::recheckShownRefusals()
{
    if (m_shownRefusals.isEmpty())
        return;
    QStringList found = queueRefusals();
    if (m_mainTab && m_mainTab->currentContainerNode())
        found += PreJobChecks::currentRefusals(preJobCheckInputs());
    for (QString &reason : found)
        reason = reason.replace(QLatin1String("\r\n"), QLatin1String("\n")).trimmed();
    // Only what still holds stays; a new reason waits until the user asks
    // again.
    QStringList still;
    for (const QString &reason : qAsConst(m_shownRefusals)) {
        if (found.contains(reason))
            still << reason;
    }
    if (still == m_shownRefusals)
        return;
    sendMessage(GUI, QStringLiteral("shown refusals that still hold"), still);
    m_shownRefusals = still;
    const QString text = still.isEmpty() ? QString() : refusalText(still);
    if (m_mainTab)
        m_mainTab->showQueueNotice(text, true);
    if (m_simpleModeTab)
        m_simpleModeTab->showQueueNotice(text, true);
}

QList<ContainerNode *> VidraxMainWindow::jobInputContainers() const
{
    if (!m_mainTab || !m_mainTabModel || m_mainTabModel->getBool(QStringLiteral("DVDSupport"))
        || m_mainTabModel->getBool(QStringLiteral("BluraySupport"))
        || !m_mainTabModel->getString(QStringLiteral("input")).contains(CommandText::fieldSeparator()))
        return {};
    return m_mainTab->inputs();
}

bool VidraxMainWindow::jobTakesEntriesOf(const QStringList &entries, const ContainerNode *container,
                                         bool (*belongs)(const QString &, const QString &)) const
{
    // The job of one of several inputs takes that input's own entries; a
    // single input's job (or a disc's) takes the whole queue.
    if (jobInputContainers().isEmpty())
        return !entries.isEmpty();
    for (const QString &entry : entries) {
        if (belongs(entry, container->input()))
            return true;
    }
    return false;
}

bool VidraxMainWindow::jobTakesAudioOf(const ContainerNode *container) const
{
    return m_audioModel
           && jobTakesEntriesOf(AudioQueue::entries(m_audioModel->getString(QStringLiteral("audioQueue"))), container,
                                &SourceMatching::isAudioEntryOf);
}

bool VidraxMainWindow::jobTakesSubtitlesOf(const ContainerNode *container) const
{
    return m_subtitleModel
           && jobTakesEntriesOf(SubtitleQueue::entries(m_subtitleModel->getString(QStringLiteral("subtitleQueue"))),
                                container, &SourceMatching::isSubtitleEntryOf);
}

namespace {

// "clip.mkv" or "a.mkv, b.mkv": the inputs a notice is about, as the user
// knows them.
QString inputNames(const QStringList &inputs)
{
    QStringList names;
    for (const QString &input : inputs)
        names << QFileInfo(input).fileName();
    return names.join(QStringLiteral(", "));
}

} // namespace

QString VidraxMainWindow::missingAudioNotice(const QList<ContainerNode *> &inputs) const
{
    // Whatever the handling: the audio queue is what the job takes, and
    // the automatic ones may have queued nothing (no stream of the chosen
    // languages, none they can handle).
    QStringList silent;
    for (const ContainerNode *container : inputs) {
        if (container && !container->audioStreams().isEmpty() && !jobTakesAudioOf(container))
            silent << container->input();
    }
    if (silent.isEmpty())
        return QString();
    const QString handling = m_mainTabModel->getString(QStringLiteral("audioHandling"));
    // With several inputs the notice names those it is about.
    const QString result = inputs.size() > 1
                               ? tr("The result of %1 will have no audio").arg(inputNames(silent))
                               : tr("The result will have no audio");
    if (handling == MainTabModel::translated("ignore")) {
        return tr("%1: \"Audio handling\" is \"%2\". To keep the sound, choose \"passthrough all\" or "
                  "\"auto add\" under Main → Audio handling.")
            .arg(result, handling);
    }
    if (handling == MainTabModel::translated("custom")) {
        return tr("%1: the audio queue of \"Audio handling: %2\" is empty. To keep the sound, add a stream on "
                  "the Audio tab, or choose \"passthrough all\" or \"auto add\" under Main → Audio handling.")
            .arg(result, handling);
    }
    if (m_globalModel && m_globalModel->getBool(QStringLiteral("limitAudioAll"))) {
        return tr("%1: \"Audio handling: %2\" queued none of its streams, none is in the languages of Config → "
                  "Automation → Limit audio passthrough/auto add all. To keep the sound, add a stream on the Audio "
                  "tab or change Main → Audio handling.")
            .arg(result, handling);
    }
    return tr("%1: \"Audio handling: %2\" queued none of its streams (the Log tab says why). To keep the sound, "
              "add a stream on the Audio tab or change Main → Audio handling.")
        .arg(result, handling);
}

QString VidraxMainWindow::missingSubtitleNotice(const QList<ContainerNode *> &inputs) const
{
    QStringList bare;
    for (const ContainerNode *container : inputs) {
        if (!container || jobTakesSubtitlesOf(container))
            continue;
        // The current input's choices also hold the subtitle files found
        // beside it.
        bool hasSubtitles = !container->subtitleStreams().isEmpty();
        if (!hasSubtitles && container == m_mainTab->currentContainerNode()) {
            const QStringList choices = m_mainTabModel->getElements(QStringLiteral("currentSubtitleTitle"));
            hasSubtitles = !choices.isEmpty() && !choices.first().trimmed().isEmpty();
        }
        if (hasSubtitles)
            bare << container->input();
    }
    if (bare.isEmpty())
        return QString();
    const QString result = inputs.size() > 1
                               ? tr("The result of %1 will have no subtitles").arg(inputNames(bare))
                               : tr("The result will have no subtitles");
    return tr("%1: none of them is in the subtitle queue. To take one, choose it under Main → Subtitle and press "
              "\"Add\" beside it; to take them all, tick \"All subtitles\" first.")
        .arg(result);
}

QString VidraxMainWindow::hdrNotice() const
{
    const StreamNode *stream = currentVideoStream();
    const QString handling = m_mainTabModel->getString(QStringLiteral("videoHandling"));
    const QHash<QString, const VidraxModel *> encoders{
        {QStringLiteral("x264"), m_x264Model},     {QStringLiteral("Xvid"), m_xvidModel},
        {QStringLiteral("VP8/9"), m_vp8Model},     {QStringLiteral("x265"), m_x265Model},
        {QStringLiteral("Kvazaar"), m_kvazaarModel}, {QStringLiteral("ProRes"), m_proResModel},
        {QStringLiteral("CUDA H.264"), m_cudaH264Model}, {QStringLiteral("DivX265"), m_divX265Model}};
    const VidraxModel *encoder = encoders.value(handling);
    if (!stream || !encoder)
        return QString();
    return hdrRouteNotice(hdrRoute(encoder, stream), stream->input(),
                          stream->getValue(QStringLiteral("Color Transfer")), handling);
}

void VidraxMainWindow::noticeWhatJobsLeaveOut()
{
    ContainerNode *current = m_mainTab ? m_mainTab->currentContainerNode() : nullptr;
    if (!current || !m_mainTabModel)
        return;
    QList<ContainerNode *> inputs = jobInputContainers();
    if (inputs.isEmpty())
        inputs << current;
    QStringList notices{hdrNotice(), missingAudioNotice(inputs), missingSubtitleNotice(inputs)};
    notices.removeAll(QString());
    if (notices.isEmpty())
        return;
    // Said for every job: each result that loses the sound is one the user
    // may not expect.
    showQueueNotice(notices.join(QLatin1Char(' ')), false);
}
