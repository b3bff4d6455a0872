// What "Add to Queue" says beside itself, in the words of the window: why a
// request is refused, and that a queued job will have no audio. The log and
// the console get the same line.
#include "gui/VidraxMainWindow.h"

#include "audio/AudioModel.h"
#include "audio/AudioQueueEntry.h"
#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/inputtree/ContainerNode.h"
#include "core/subtitles/SubtitleQueueEntry.h"
#include "core/messaging/ConsoleOutput.h"
#include "core/messaging/MessageText.h"
#include "core/messaging/Messaging.h"
#include "core/models/GlobalDataModel.h"
#include "gui/simplemode/SimpleModeTab.h"
#include "input/maintab/MainTabModel.h"
#include "input/maintab/VdxMainTab.h"
#include "jobs/checks/PreJobChecks.h"
#include "jobs/creation/SourceMatching.h"

#include <QDir>
#include <QFileInfo>

QString VidraxMainWindow::queueRefusal() const
{
    if (!m_mainTab || !m_mainTabModel || !m_globalModel)
        return QString();
    if (m_mainTabModel->getString(QStringLiteral("input")).trimmed().isEmpty()
        || !m_mainTab->currentContainerNode()) {
        // An unattended run's input that gave nothing was reported by its
        // analysis; a second, vaguer reason would only mislead.
        return m_autoAddMode.isEmpty() ? tr("Open an input first: Main → Input File") : QString();
    }
    const QString nameRefusal = m_mainTab->inputNameRefusal();
    if (!nameRefusal.isEmpty())
        return nameRefusal;
    if (!m_autoAddMode.isEmpty() && !m_missingVideoTool.isEmpty())
        return m_missingVideoTool;
    const QString outputFolderSetting = m_globalModel->getString(QStringLiteral("defaultOutputPath")).trimmed();
    const bool outputFolderSet =
        !outputFolderSetting.isEmpty() || !m_globalModel->getString(QStringLiteral("outputDir")).trimmed().isEmpty();
    const QString output = m_mainTabModel->getString(QStringLiteral("output")).trimmed();
    const QString folder = getFolder(output);
    if (folder.isEmpty())
        return PreJobChecks::missingOutputRefusal(outputFolderSet);
    if (!QFileInfo(folder).isDir())
        return PreJobChecks::missingOutputFolderRefusal(folder);
    const QString temp = m_globalModel->getString(QStringLiteral("defaultTempPath")).trimmed();
    if (temp.isEmpty() || !QFileInfo(relativeToAbsolutePath(temp)).isDir())
        return PreJobChecks::missingTempFolderRefusal(temp);
    // A subtitle that was to go into the job and could not be extracted
    // would be missing from its result.
    return m_mainTab->subtitleExtractionRefusal();
}

void VidraxMainWindow::showQueueNotice(const QString &text, bool problem)
{
    // Plain text throughout: the notices show it as such, and the log takes
    // it escaped.
    if (m_mainTab)
        m_mainTab->showQueueNotice(text, problem);
    if (m_simpleModeTab)
        m_simpleModeTab->showQueueNotice(text, problem);
    if (!text.isEmpty())
        sendMessage(LOG | CONSOLE, MessageText(QStringLiteral("%1")).arg(text));
}

void VidraxMainWindow::refuseQueueing(const QString &reason)
{
    // An unattended run's console already holds why (its analysis, its
    // checks); in the window a check that refused without a word of its
    // own still gets one here.
    if (reason.isEmpty() && !m_autoAddMode.isEmpty())
        return;
    showQueueNotice(reason.isEmpty() ? tr("No job was queued: the Log tab says why.") : reason, true);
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
        if (container && !container->audioStreams().isEmpty() && !jobTakesAudioOf(container)
            && !m_noAudioNoticeGiven.contains(container->input()))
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
        if (!container || m_noSubtitleNoticeGiven.contains(container->input()) || jobTakesSubtitlesOf(container))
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

void VidraxMainWindow::noticeWhatJobsLeaveOut()
{
    ContainerNode *current = m_mainTab ? m_mainTab->currentContainerNode() : nullptr;
    if (!current || !m_mainTabModel)
        return;
    QList<ContainerNode *> inputs = jobInputContainers();
    if (inputs.isEmpty())
        inputs << current;
    QStringList notices{missingAudioNotice(inputs), missingSubtitleNotice(inputs)};
    notices.removeAll(QString());
    if (notices.isEmpty())
        return;
    // Said once for an input: queueing it again needs no second telling.
    for (const ContainerNode *container : qAsConst(inputs)) {
        if (!container)
            continue;
        if (!container->audioStreams().isEmpty() && !jobTakesAudioOf(container))
            m_noAudioNoticeGiven.insert(container->input());
        if (!jobTakesSubtitlesOf(container))
            m_noSubtitleNoticeGiven.insert(container->input());
    }
    showQueueNotice(notices.join(QLatin1Char(' ')), false);
}
