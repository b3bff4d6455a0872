// The main window at the end of the job queue: the trace, the notices and the
// action chosen in the queue settings (nothing, shutdown, close, hibernate or
// an external program). Shutdown and hibernation wait for a countdown the user
// can cancel.
#include "gui/VidraxMainWindow.h"

#include "core/CommandText.h"
#include "core/gui/Presenter.h"
#include "core/messaging/ConsoleOutput.h"
#include "core/messaging/Messaging.h"
#include "core/process/ProgramEnd.h"
#include "core/process/ToolProcess.h"
#include "jobs/queue/JobManager.h"
#include "jobs/queue/JobManagerModel.h"
#include "jobs/queue/VdxJobManagerTab.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

int VidraxMainWindow::exitCode() const
{
    // Settings that could not be read or saved also fail the run: its
    // results were not made as configured, or its settings are lost.
    return m_autoAddRefused || !m_failedJobs.isEmpty() || m_defaultsNotLoaded || !m_settingsWriteFailures.isEmpty()
               ? 1
               : 0;
}

void VidraxMainWindow::jobEnded(const QString &jobId, JobState state)
{
    // What the queued job leaves out was said for the moment it was queued:
    // once a job has ended, the notice would speak of the past.
    if (!m_leftOutShown.isEmpty() && m_shownNotices == m_leftOutShown)
        showQueueNotice(QString(), false);
    m_leftOutShown.clear();
    // A warning still delivered the output; anything else short of FINISHED
    // did not, and a caller of an unattended run must learn that.
    if (state == FINISHED || state == WARNING) {
        m_failedJobs.remove(jobId);
        return;
    }
    m_failedJobs.insert(jobId, state);
    sendMessage(LOG | CONSOLE, MessageText(tr("Job %1 ended in state %2.")).arg(jobId, JobManager::stateName(state)));
}

void VidraxMainWindow::queueFinished()
{
    // The queue of an unattended run ends with the jobs of its last input;
    // until then it only waits for the next input's jobs.
    if (unattendedInputsPending()) {
        sendMessage(GUI, QStringLiteral("queue ran empty, inputs of the run still to come"));
        return;
    }
    // The queue tab and the job manager both report the end; once it was
    // handled, nothing new has ended until another job has finished.
    if (m_queueEndHandled && m_jobsFinishedSinceQueueEnd == 0) {
        sendMessage(GUI, QStringLiteral("queue end already handled,.."));
        return;
    }
    m_queueEndHandled = true;
    m_jobsFinishedSinceQueueEnd = 0;
    sendMessage(GUI, QStringLiteral("<<< QUEUE FINISHED !!!! >>>>"));
    queueFinishedSendInfo();
    actionOnQueueFinishedSendInfo();
}

void VidraxMainWindow::actionOnQueueFinishedSendInfo()
{
    if (!m_jobManagerModel || !m_jobTab)
        return;
    QString action = m_jobManagerModel->getString(QStringLiteral("onQueueFinishedDo")).trimmed();
    // Without its saved queue settings an unattended run can't know what its
    // end should do; it must not wait for good.
    const bool endUnknown = m_autoAddMode == QLatin1String("addStart")
                            && m_unreadDefaultsFiles.contains(m_jobManagerModel->objectName());
    if (endUnknown)
        action = JobManagerModel::translated("close");
    if (action == JobManagerModel::translated("do nothing"))
        return;
    const bool closing = action == JobManagerModel::translated("close");
    // An empty queue counts as a finished one only when finished jobs are
    // deleted automatically, or when an automatic add was refused: a run
    // meant to close at its end must not wait for good.
    if (m_jobTab->jobCount() == 0 && !m_jobManagerModel->getBool(QStringLiteral("autoDeleteFinished"))
        && !(closing && m_autoAddRefused))
        return;
    // Closing, powering off or hibernating would cut the queue's notices
    // off: the end waits for them (bounded by their time-out).
    const bool ending = closing || action == JobManagerModel::translated("shutdown")
                        || action == JobManagerModel::translated("hibernate");
    if (ending && !m_noticesAwaited && noticesUnderWay()) {
        QPointer<VidraxMainWindow> window(this);
        afterNotices([window] {
            // A queue started again meanwhile has an end of its own.
            if (!window || (window->m_jobManager && !window->m_jobManager->runningParents().isEmpty()))
                return;
            window->m_noticesAwaited = true;
            window->actionOnQueueFinishedSendInfo();
            window->m_noticesAwaited = false;
        });
        return;
    }
    if (action == JobManagerModel::translated("shutdown")) {
        sendMessage(GUI, QStringLiteral("On queue finished -> shutdown"));
        saveWindowPosition();
        if (m_trayIcon)
            m_trayIcon->hide();
        startQueueEndCountdown(QueueEndCountdown::Shutdown);
    } else if (closing) {
        sendMessage(GUI, QStringLiteral("On queue finished -> close"));
        if (m_autoAddRefused)
            sendMessage(LOG | CONSOLE, tr("Closing, though not every input was added to the queue."));
        if (endUnknown)
            sendMessage(LOG | CONSOLE, tr("Closing: the queue settings could not be read, so this unattended run ends here."));
        // The end without the confirmation; the user's confirmation settings
        // stay as they are (and are saved so). An unattended run ends with
        // the program: hiding each widget of the window first is work nobody
        // sees.
        closeVidrax();
        if (m_autoAddMode != QLatin1String("addStart") && !ProgramEnd::instance()->isUnderWay())
            close();
    } else if (action == JobManagerModel::translated("hibernate")) {
        sendMessage(GUI, QStringLiteral("On queue finished -> hibernate"));
        saveWindowPosition();
        startQueueEndCountdown(QueueEndCountdown::Hibernate);
    } else if (action == JobManagerModel::translated("call external")) {
        startExternal();
    }
}

void VidraxMainWindow::startQueueEndCountdown(QueueEndCountdown kind)
{
    const bool shutdown = kind == QueueEndCountdown::Shutdown;
    sendMessage(GUI, shutdown ? QStringLiteral("shutDownSystemCheck()") : QStringLiteral("hibernateSystemCheck()"));
    // A countdown still open from an earlier end gives way to this one.
    if (m_queueEndBox)
        m_queueEndBox->reject();
    auto *timer = new QTimer(this);
    m_queueEndCountdown = timer;
    if (shutdown)
        checkedConnect(timer, SIGNAL(timeout()), this, SLOT(shutDownTimeOut()));
    else
        checkedConnect(timer, SIGNAL(timeout()), this, SLOT(hibernateTimeOut()));
    timer->start(m_queueEndCountdownMs);

    const QString title = shutdown ? tr("Shutdown notification") : tr("Hibernate notification");
    const QString text = shutdown ? tr("Shutting down in 30 seconds\r\nPress Cancel to stop shutdown!")
                                  : tr("Setting system hibernate in 30 seconds\r\nPress Cancel to stop this!");
    if (!presenter()->showsBoxes()) {
        // Nobody could press a button: the countdown decides.
        sendMessage(LOG, title, text);
        return;
    }
    QMessageBox *box = createMessageBox(QMessageBox::Warning, this, title, text, QMessageBox::NoButton,
                                        QMessageBox::NoButton);
    QPushButton *okay = box->addButton(tr("Okay"), QMessageBox::AcceptRole);
    box->addButton(tr("Cancel"), QMessageBox::RejectRole);
    box->setDefaultButton(okay);
    m_queueEndBox = box;
    QPointer<VidraxMainWindow> window(this);
    QPointer<QTimer> countdown(timer);
    presenter()->openDialog(box, [window, countdown, box, okay, kind](int) {
        // The countdown already acted when its timer is gone.
        if (!window || !countdown || window->m_queueEndCountdown != countdown)
            return;
        window->endQueueEndCountdown(countdown, box->clickedButton() == okay, kind);
    });
}

void VidraxMainWindow::endQueueEndCountdown(QTimer *timer, bool act, QueueEndCountdown kind)
{
    timer->stop();
    timer->deleteLater();
    m_queueEndCountdown = nullptr;
    m_queueEndBox = nullptr;
    saveWindowPosition();
    if (act) {
        if (kind == QueueEndCountdown::Shutdown)
            emit shutdownRequested();
        else
            emit hibernateRequested();
        return;
    }
    // A cancelled countdown leaves the program reachable: a window that went
    // to the tray gets its tray icon back, or shows itself when there is none.
    if (kind == QueueEndCountdown::Shutdown && !isVisible()) {
        if (m_trayIcon)
            m_trayIcon->show();
        else
            showNormal();
    }
}

void VidraxMainWindow::startExternal()
{
    sendMessage(GUI, QStringLiteral("On queue finished -> call external"));
    const QString command = m_jobManagerModel ? m_jobManagerModel->getString(QStringLiteral("externalCall")).trimmed()
                                              : QString();
    if (command.isEmpty())
        return;
    // Program and arguments as the command-text rules split them; no shell
    // ever sees the text.
    QString error;
    const CommandText::Command call = CommandText::parse(command, &error);
    if (call.isEmpty()) {
        sendMessage(LOG | ERROR, tr("An error occurred while calling"), command);
        if (!error.isEmpty())
            sendMessage(LOG | ERROR, error);
        return;
    }
    sendMessage(LOG, tr("Calling"), command);
    if (ToolProcess::startDetached(call.program, call.arguments, &error))
        sendMessage(LOG, tr("Successfully called"), command);
    else
        sendMessage(LOG | ERROR, tr("An error occurred while calling"), command);
}

void VidraxMainWindow::shutDownTimeOut()
{
    sendMessage(GUI, QStringLiteral("shutDownTimeOut()"));
    if (countdownRanOut())
        emit shutdownRequested();
}

void VidraxMainWindow::hibernateTimeOut()
{
    sendMessage(GUI, QStringLiteral("hibernateTimeOut()"));
    if (countdownRanOut())
        emit hibernateRequested();
}

bool VidraxMainWindow::countdownRanOut()
{
    // The first expiry acts; the timer goes and the box, if any, closes
    // without acting.
    QTimer *timer = m_queueEndCountdown;
    if (!timer)
        return false;
    timer->stop();
    timer->deleteLater();
    m_queueEndCountdown = nullptr;
    if (m_queueEndBox)
        m_queueEndBox->reject();
    m_queueEndBox = nullptr;
    return true;
}
