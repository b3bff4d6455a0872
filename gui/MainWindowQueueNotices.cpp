// What "Add to Queue" says beside itself, in the words of the window: why a
// request is refused, and that a queued job will have no audio. The log and
// the console get the same line.
#include "gui/VidraxMainWindow.h"

#include "audio/AudioModel.h"
#include "audio/AudioQueueEntry.h"
#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/inputtree/ContainerNode.h"
#include "core/messaging/ConsoleOutput.h"
#include "core/messaging/MessageText.h"
#include "core/messaging/Messaging.h"
#include "core/models/GlobalDataModel.h"
#include "gui/simplemode/SimpleModeTab.h"
#include "input/maintab/MainTabModel.h"
#include "input/maintab/VdxMainTab.h"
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
    if (folder.isEmpty()) {
        return outputFolderSet ? tr("Choose an output file first: Main → Output File")
                               : tr("Choose an output folder first: Config → Path → Output folder");
    }
    if (!QFileInfo(folder).isDir()) {
        return tr("The output folder %1 does not exist: choose one under Config → Path → Output folder or with "
                  "Main → Output File")
            .arg(QDir::toNativeSeparators(folder));
    }
    const QString temp = m_globalModel->getString(QStringLiteral("defaultTempPath")).trimmed();
    if (temp.isEmpty())
        return tr("Choose a temp folder first: Config → Path → Temp folder");
    if (!QFileInfo(relativeToAbsolutePath(temp)).isDir()) {
        return tr("The temp folder %1 does not exist: choose one under Config → Path → Temp folder")
            .arg(QDir::toNativeSeparators(temp));
    }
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

bool VidraxMainWindow::jobTakesAudioOf(const ContainerNode *container) const
{
    if (!m_audioModel)
        return false;
    const QStringList entries = AudioQueue::entries(m_audioModel->getString(QStringLiteral("audioQueue")));
    // The job of one of several inputs takes that input's own entries; a
    // single input's job (or a disc's) takes the whole queue.
    const bool disc = m_mainTabModel->getBool(QStringLiteral("DVDSupport"))
                      || m_mainTabModel->getBool(QStringLiteral("BluraySupport"));
    if (disc || !m_mainTabModel->getString(QStringLiteral("input")).contains(CommandText::fieldSeparator()))
        return !entries.isEmpty();
    for (const QString &entry : entries) {
        if (SourceMatching::isAudioEntryOf(entry, container->input()))
            return true;
    }
    return false;
}

void VidraxMainWindow::noticeMissingAudio()
{
    ContainerNode *container = m_mainTab ? m_mainTab->currentContainerNode() : nullptr;
    if (!container || container->audioStreams().isEmpty() || !m_mainTabModel)
        return;
    // Whatever the handling: the audio queue is what the job takes, and
    // the automatic ones may have queued nothing (no stream of the chosen
    // languages, none they can handle).
    if (jobTakesAudioOf(container))
        return;
    // Said once for an input: queueing it again needs no second telling.
    if (m_noAudioNoticeGiven.contains(container->input()))
        return;
    m_noAudioNoticeGiven.insert(container->input());
    const QString handling = m_mainTabModel->getString(QStringLiteral("audioHandling"));
    QString text;
    if (handling == MainTabModel::translated("ignore")) {
        text = tr("The result will have no audio: \"Audio handling\" is \"%1\". To keep the sound, choose "
                  "\"passthrough all\" or \"auto add\" under Main → Audio handling.")
                   .arg(handling);
    } else if (handling == MainTabModel::translated("custom")) {
        text = tr("The result will have no audio: the audio queue of \"Audio handling: %1\" is empty. To keep "
                  "the sound, add a stream on the Audio tab, or choose \"passthrough all\" or \"auto add\" under "
                  "Main → Audio handling.")
                   .arg(handling);
    } else if (m_globalModel && m_globalModel->getBool(QStringLiteral("limitAudioAll"))) {
        text = tr("The result will have no audio: \"Audio handling: %1\" queued none of its streams, none is in "
                  "the languages of Config → Automation → Limit audio passthrough/auto add all. To keep the sound, "
                  "add a stream on the Audio tab or change Main → Audio handling.")
                   .arg(handling);
    } else {
        text = tr("The result will have no audio: \"Audio handling: %1\" queued none of its streams (the Log tab "
                  "says why). To keep the sound, add a stream on the Audio tab or change Main → Audio handling.")
                   .arg(handling);
    }
    showQueueNotice(text, false);
}
