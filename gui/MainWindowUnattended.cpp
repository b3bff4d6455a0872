// An unattended run ("-autoAdd addStart") with several media files: each
// input is analysed on its own, its jobs are made and started at once, and
// the next input is analysed while they run, so the first encode does not
// wait for the analysis of every input. The queue's end action waits for the
// last input. An input that gives no job is handled as in a run of its own.
#include "gui/VidraxMainWindow.h"

#include "core/messaging/MessageText.h"
#include "core/messaging/Messaging.h"
#include "input/collectors/DVDTitleSelector.h"
#include "input/maintab/MainTabModel.h"
#include "input/maintab/VdxMainTab.h"
#include "jobs/queue/VdxJobManagerTab.h"

#include <QFileInfo>
#include <QSet>
#include <QTimer>

bool VidraxMainWindow::startUnattendedInputs(const QStringList &inputs)
{
    if (m_autoAddMode != QLatin1String("addStart") || inputs.size() < 2 || !m_mainTab || !m_mainTabModel)
        return false;
    // Discs, playlists and folders are analysed as the group they form; a
    // name given twice is refused by the analysis of the group.
    if (m_mainTabModel->getBool(QStringLiteral("DVDSupport")) || m_mainTabModel->getBool(QStringLiteral("BluraySupport")))
        return false;
    QSet<QString> seen;
    for (const QString &input : inputs) {
        const QFileInfo file(input);
        if (!file.isFile() || input.endsWith(QLatin1String(".mpls"), Qt::CaseInsensitive)
            || !dvdVideoTsFolder(input).isEmpty() || seen.contains(file.absoluteFilePath()))
            return false;
        seen.insert(file.absoluteFilePath());
    }
    sendMessage(LOG, MessageText(tr("Analysing %1 input files, each one's jobs starting as soon as it is analysed,..."))
                         .arg(inputs.size()));
    m_unattendedInputs = inputs;
    analyseNextUnattendedInput();
    return true;
}

void VidraxMainWindow::analyseNextUnattendedInput()
{
    if (m_unattendedInputs.isEmpty() || !m_mainTab)
        return;
    const QString input = m_unattendedInputs.takeFirst();
    m_unattendedBusy = true;
    m_unattendedAnalysed = false;
    m_mainTab->setInputs(QStringList{input}, false);
    // An input the tab did not take up (filtered out by the input settings,
    // refused for its name) starts no analysis and so gives no report: the
    // run goes on without it, as the tab's own filtering of a group does.
    if (!m_unattendedAnalysed && !m_mainTab->isAnalyzingInput()) {
        sendMessage(GUI, QStringLiteral("unattended input not analysed"), input);
        if (m_unattendedInputs.isEmpty()) {
            m_unattendedBusy = false;
            // With nothing left running or waiting the queue's end, and so
            // the run's, is reached now.
            if (m_jobTab)
                m_jobTab->startJobs();
            return;
        }
        QTimer::singleShot(0, this, &VidraxMainWindow::analyseNextUnattendedInput);
    }
}
