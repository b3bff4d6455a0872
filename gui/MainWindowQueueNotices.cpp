// What "Add to Queue" says beside itself, in the words of the window: why a
// request is refused, and that a queued job will have no audio. The log and
// the console get the same line.
#include "gui/VidraxMainWindow.h"

#include "audio/AudioModel.h"
#include "audio/AudioQueueEntry.h"
#include "calls/decoder/DecoderChoice.h"
#include "core/CommandText.h"
#include "core/gui/ButtonIcons.h"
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
#include "input/maintab/MainWindowModel.h"
#include "input/maintab/VdxMainTab.h"
#include "jobs/checks/PreJobChecks.h"
#include "jobs/creation/SourceMatching.h"

#include <QAbstractButton>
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
        reasons << tr("Open an input first: press the \"%1\" button at the end of the input field on the Main tab, or "
                      "drop a file on that field.")
                       .arg(ButtonIcons::shownName(m_mainTab->findChild<QAbstractButton *>(QStringLiteral("inputPushButton"))));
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
    showQueueItems(QString(), text.isEmpty() ? QStringList() : QStringList{text}, problem);
}

void VidraxMainWindow::showQueueItems(const QString &lead, const QStringList &items, bool problem)
{
    // Plain text throughout: the notices show it as such, and the log takes
    // it escaped.
    if (m_mainTab)
        m_mainTab->showQueueNotice(lead, items, problem);
    if (m_simpleModeTab)
        m_simpleModeTab->showQueueNotice(lead, items, problem);
    if (!problem)
        m_shownRefusals.clear();
    m_shownNotices = problem ? QStringList() : items;
    for (const QString &item : items) {
        if (!item.isEmpty())
            sendMessage(LOG | CONSOLE, MessageText(QStringLiteral("%1")).arg(item));
    }
}

namespace {

// Several reasons stand under one line; one stands alone.
QString refusalLead(const QStringList &reasons)
{
    return reasons.size() > 1 ? VidraxMainWindow::tr("No job was queued, for these reasons:") : QString();
}

QStringList tidied(const QStringList &texts)
{
    QStringList tidy;
    for (const QString &text : texts)
        tidy << QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).trimmed();
    tidy.removeAll(QString());
    return tidy;
}

} // namespace

void VidraxMainWindow::refuseQueueing(const QStringList &reasons)
{
    // An unattended run's console already holds why (its analysis, its
    // checks); in the window a check that refused without a word of its
    // own still gets one here.
    if (reasons.isEmpty() && !m_autoAddMode.isEmpty())
        return;
    QStringList shown = tidied(reasons);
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
        m_mainTab->showQueueNotice(refusalLead(shown), shown, true);
    if (m_simpleModeTab)
        m_simpleModeTab->showQueueNotice(refusalLead(shown), shown, true);
    m_shownRefusals = shown;
    m_shownNotices.clear();
}

void VidraxMainWindow::watchShownRefusals()
{
    // A change of any setting a check reads may mend a shown refusal, or
    // change what the next job would leave out: one look once the changes
    // of this turn of the event loop are in.
    m_refusalRecheck.setSingleShot(true);
    m_refusalRecheck.setInterval(0);
    connect(&m_refusalRecheck, &QTimer::timeout, this, &VidraxMainWindow::recheckShownRefusals);
    const auto recheck = [this] {
        if (!m_refusalRecheck.isActive())
            m_refusalRecheck.start();
    };
    // The models with saved settings are those the checks read.
    QList<VidraxModel *> models{m_mainTabModel, m_globalModel};
    for (const QString &name : savedDefaultsModels()) {
        VidraxModel *model = findModel(name);
        if (model && !models.contains(model))
            models << model;
    }
    for (VidraxModel *model : qAsConst(models)) {
        if (model)
            connect(model, &VidraxModel::changed, this, recheck);
    }
    if (!m_mainTab)
        return;
    connect(m_mainTab, &VdxMainTab::finishedAnalyzing, this, recheck);
    // A refusal of the output's name goes as the name is typed, before the
    // field hands it on.
    connect(m_mainTab, &VdxMainTab::outputEdited, this, [this, recheck](const QString &text) {
        m_typedOutput = text;
        m_outputBeingTyped = true;
        recheck();
    });
    connect(m_mainTabModel, &VidraxModel::changed, this, [this](const VidraxModel *, const QSet<QString> &changes) {
        if (changes.contains(QStringLiteral("output")))
            m_outputBeingTyped = false;
    });
}

QStringList VidraxMainWindow::refusalsNow() const
{
    QStringList found = queueRefusals();
    if (m_mainTab && m_mainTab->currentContainerNode())
        found += PreJobChecks::currentRefusals(preJobCheckInputs());
    if (m_outputBeingTyped && m_globalModel && m_mainTabModel) {
        // What the output's checks say of the model's name is said of the
        // typed one.
        found.removeAll(PreJobChecks::outputPathRefusal(*m_globalModel, *m_mainTabModel));
        found << PreJobChecks::outputPathRefusal(*m_globalModel, m_typedOutput,
                                                 m_mainTabModel->getBool(QStringLiteral("generateOutputName")));
    }
    return tidied(found);
}

void VidraxMainWindow::recheckShownRefusals()
{
    if (!m_shownRefusals.isEmpty()) {
        const QStringList found = refusalsNow();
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
        if (m_mainTab)
            m_mainTab->showQueueNotice(refusalLead(still), still, true);
        if (m_simpleModeTab)
            m_simpleModeTab->showQueueNotice(refusalLead(still), still, true);
        if (!still.isEmpty())
            return;
    }
    // What the notice says of the last job, or of the next one, holds only
    // as long as its cause does.
    const QStringList now = leftOutNotices() + pendingNotices();
    QStringList still;
    for (const QString &notice : qAsConst(m_shownNotices)) {
        if (now.contains(notice))
            still << notice;
    }
    if (still.isEmpty())
        still = pendingNotices();
    if (still == m_shownNotices)
        return;
    // What comes new is said in the log once.
    for (const QString &notice : qAsConst(still)) {
        if (!m_shownNotices.contains(notice))
            sendMessage(LOG, MessageText(QStringLiteral("%1")).arg(notice));
    }
    m_shownNotices = still;
    if (m_mainTab)
        m_mainTab->showQueueNotice(QString(), still, false);
    if (m_simpleModeTab)
        m_simpleModeTab->showQueueNotice(QString(), still, false);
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
    const QString result = inputs.size() <= 1 ? tr("The result will have no audio")
                           : silent.size() == 1 ? tr("The result of %1 will have no audio").arg(inputNames(silent))
                                                : tr("The results of %1 will have no audio").arg(inputNames(silent));
    const QString handlings = tr("choose \"%1\" or \"%2\" under Main → Audio handling")
                                  .arg(MainTabModel::translated("passthrough all"),
                                       MainTabModel::translated("auto add (all)"));
    if (handling == MainTabModel::translated("ignore"))
        return tr("%1: \"Audio handling\" is \"%2\". To keep the sound, %3.").arg(result, handling, handlings);
    if (handling == MainTabModel::translated("custom")) {
        return tr("%1: the audio queue of \"Audio handling: %2\" is empty. To keep the sound, add a stream on "
                  "the Audio tab, or %3.")
            .arg(result, handling, handlings);
    }
    // The Audio tab is on only for the handlings that queue with its
    // settings; the way to it is said where it is off.
    const QString addStream = m_mainWindowModel && m_mainWindowModel->getBool(QStringLiteral("Audio"))
                                  ? tr("add a stream on the Audio tab")
                                  : tr("choose \"%1\" under Main → Audio handling and add a stream on the Audio tab")
                                        .arg(MainTabModel::translated("custom"));
    if (m_globalModel && m_globalModel->getBool(QStringLiteral("limitAudioAll"))) {
        return tr("%1: \"Audio handling: %2\" queued none of its streams, none is in the languages of Config → "
                  "Automation → Limit audio passthrough/auto add all. To keep the sound, %3, or change Main → Audio "
                  "handling.")
            .arg(result, handling, addStream);
    }
    return tr("%1: \"Audio handling: %2\" queued none of its streams (the Log tab says why). To keep the sound, "
              "%3, or change Main → Audio handling.")
        .arg(result, handling, addStream);
}

QString VidraxMainWindow::missingSubtitleNotice(const QList<ContainerNode *> &inputs, bool queued) const
{
    // "Subtitle" unticked leaves them out as the tab shows.
    if (!m_mainTabModel->getBool(QStringLiteral("subtitleSupport")))
        return QString();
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
    // The button as the user sees it: its icon, named by its tool tip.
    const auto *add = m_mainTab->findChild<QAbstractButton *>(QStringLiteral("extractAndAddSubtitlePushButton"));
    const QString addName = add && add->text().isEmpty()
                                ? tr("the \"+\" button (\"%1\")").arg(ButtonIcons::shownName(add))
                                : QStringLiteral("\"%1\"").arg(ButtonIcons::shownName(add));
    const QString take = m_mainTabModel->getBool(QStringLiteral("allSubtitles"))
                             ? tr("To take them, press %1 beside the \"Subtitle:\" list on the Main tab (\"All "
                                  "subtitles\" is ticked: it takes them all).")
                                   .arg(addName)
                             : tr("To take one, choose it in the \"Subtitle:\" list on the Main tab and press %1 "
                                  "beside it; to take them all, tick \"All subtitles\" first.")
                                   .arg(addName);
    if (!queued) {
        const QString what = inputs.size() <= 1 ? tr("the job takes none of the input's subtitles")
                             : bare.size() == 1 ? tr("the job of %1 takes none of its subtitles").arg(inputNames(bare))
                                                : tr("the jobs of %1 take none of their subtitles").arg(inputNames(bare));
        return tr("\"Subtitle\" is ticked, but %1 yet. %2 Untick \"Subtitle\" to leave them out.").arg(what, take);
    }
    const QString result = inputs.size() <= 1 ? tr("The result will have no subtitles")
                           : bare.size() == 1 ? tr("The result of %1 will have no subtitles").arg(inputNames(bare))
                                              : tr("The results of %1 will have no subtitles").arg(inputNames(bare));
    return tr("%1: none of them is in the subtitle queue. %2").arg(result, take);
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

QList<ContainerNode *> VidraxMainWindow::noticeInputs() const
{
    ContainerNode *current = m_mainTab ? m_mainTab->currentContainerNode() : nullptr;
    if (!current || !m_mainTabModel)
        return {};
    QList<ContainerNode *> inputs = jobInputContainers();
    if (inputs.isEmpty())
        inputs << current;
    return inputs;
}

QStringList VidraxMainWindow::leftOutNotices() const
{
    const QList<ContainerNode *> inputs = noticeInputs();
    if (inputs.isEmpty())
        return {};
    QStringList notices{hdrNotice(), missingAudioNotice(inputs), missingSubtitleNotice(inputs)};
    notices.removeAll(QString());
    return notices;
}

QStringList VidraxMainWindow::pendingNotices() const
{
    // Said only where nothing stands in the way of the request, and not
    // while the input's own routines may still queue its streams.
    if (!m_shownRefusals.isEmpty() || !m_autoAddMode.isEmpty() || !m_mainTab || !m_mainTabModel
        || m_mainTab->isAnalyzingInput() || m_mainTab->isExtractingSubtitles())
        return {};
    const QList<ContainerNode *> inputs = noticeInputs();
    if (inputs.isEmpty())
        return {};
    const QString subtitles = missingSubtitleNotice(inputs, false);
    return subtitles.isEmpty() ? QStringList() : QStringList{subtitles};
}

void VidraxMainWindow::noticeWhatJobsLeaveOut()
{
    // Said for every job: each result that loses the sound is one the user
    // may not expect.
    const QStringList notices = leftOutNotices();
    if (!notices.isEmpty())
        showQueueItems(QString(), notices, false);
    m_leftOutShown = notices;
}
