/*
 * Turns what the rows of the job tree say into requests to the job manager, and writes the end of
 * a job back into its row. A button slot reads the State column, gathers parent ids into lists and
 * emits them with a signal; the row texts are therefore the source for these choices, and have to
 * be read before a step that overwrites them. In the other direction jobEnded notes how a parent
 * ended and jobFinished uses that note up, so they must come in that order. m_runningParents is
 * shared by both directions: it tells a parent that has finished from one that is merely between
 * two sub-jobs.
 */
#include "jobs/queue/JobTreeRows.h"
#include "jobs/queue/VdxJobManagerTab.h"

#include "ui_VdxJobManagerTab.h"

#include "core/gui/ModelGuiMediator.h"
#include "core/gui/Presenter.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/ConsoleOutput.h"
#include "core/messaging/MessageText.h"
#include "core/messaging/Messaging.h"
#include "jobs/execution/JobRecord.h"
#include "jobs/queue/JobManager.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTime>
#include <QTreeWidget>
#include <QUrl>

using namespace JobTreeRows;

namespace {

const QString startedName = QStringLiteral("STARTED");
const QString pausedName = QStringLiteral("PAUSED");

// Takes the list by value, so the caller's own list keeps its order. The order is by character
// code and not by number: the ids "9" and "10" come out as "10", "9".
QStringList sorted(QStringList ids)
{
    ids.sort(Qt::CaseSensitive);
    return ids;
}

} // namespace

// ------------------------------------------------------------ rows taken

QStringList VdxJobManagerTab::getSelectedParentIDs(int stateMask) const
{
    sendMessage(GUI, QStringLiteral("getSelectedParentIDs,..."));
    // The set folds repeats: a parent selected together with two of its sub-jobs, all in matching
    // states, gives three selected rows but one target. The pointers are only compared with the
    // tree's rows below and are not kept after the call.
    QSet<const QTreeWidgetItem *> targets;
    const QList<QTreeWidgetItem *> selected = ui->jobTreeWidget->selectedItems();
    for (const QTreeWidgetItem *item : selected) {
        sendMessage(GUI, MessageText(QStringLiteral("Looking at %1 with state: %2"))
                             .arg(item->text(IdColumn), item->text(StateColumn)));
        // A sub-job row selects its parent, but only by its own state.
        if (!hasState(item->text(StateColumn), stateMask))
            continue;
        const QTreeWidgetItem *target = item->parent() ? item->parent() : item;
        sendMessage(GUI, MessageText(QStringLiteral(" -> adding %1")).arg(target->text(IdColumn)));
        targets.insert(target);
    }
    // In row order, each parent once.
    QStringList ids;
    // The walk over the tree gives the row order that neither the set nor the selection promises.
    // It ends as soon as every target is found: with targets in rows 0 and 3 of a long queue, four
    // rows are read.
    const QTreeWidget *tree = ui->jobTreeWidget;
    for (int i = 0; i < tree->topLevelItemCount() && ids.size() < targets.size(); ++i) {
        const QTreeWidgetItem *row = tree->topLevelItem(i);
        if (targets.contains(row))
            ids << row->text(IdColumn);
    }
    return ids;
}

// Looks at parent rows only and ignores the selection, unlike getSelectedParentIDs, where the
// state of a sub-job row can bring in its parent.
QStringList VdxJobManagerTab::parentIDsInState(int stateMask) const
{
    QStringList ids;
    const QTreeWidget *tree = ui->jobTreeWidget;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = tree->topLevelItem(i);
        if (hasState(row->text(StateColumn), stateMask))
            ids << row->text(IdColumn);
    }
    return ids;
}

QStringList VdxJobManagerTab::startedParentIDs() const
{
    return parentIDsInState(STARTED);
}

// Takes back the extra slots that pausing added to "parallelJobs" (see
// on_pauseResumeJobsPushButton_clicked) once the paused jobs are reset or removed. The count never
// goes below 1: with 4 allowed and 1 paused it becomes 3, with 2 allowed and 3 paused it becomes
// 1. Callers must gather the paused ids before the rows lose their PAUSED text.
void VdxJobManagerTab::lowerParallelJobCount(const QStringList &pausedParents)
{
    sendMessage(GUI, QStringLiteral("lowering parallel job count, paused job changed,..."));
    const int current = fieldInt(QStringLiteral("parallelJobs"));
    sendMessage(GUI, QStringLiteral(" current number of allowed parallelJobs"), current);
    sendMessage(GUI, QStringLiteral(" number of paused jobs that get changed"), int(pausedParents.size()));
    if (pausedParents.isEmpty()) {
        sendMessage(GUI, QStringLiteral(" -> no paused jobs, nothing to do"));
        return;
    }
    const int count = qMax(1, current - int(pausedParents.size()));
    sendMessage(GUI, QStringLiteral(" -> changing parallel jobs to"), count);
    if (m_mediator)
        m_mediator->setValue(QStringLiteral("parallelJobs"), count);
}

// Changes the parent row alone: its output name, its id and its sub-job rows stay as they are. The
// old state is lost here, so whoever still needs to know whether the job was paused has to read it
// first.
void VdxJobManagerTab::resetRowTexts(QTreeWidgetItem *row) const
{
    setCellText(row, CallColumn, QString());
    setCellText(row, StartTimeColumn, QString());
    setCellText(row, EndTimeColumn, QString());
    setCellText(row, StateColumn, QStringLiteral("WAITING"));
}

// False means that the job has to be postponed, and only then are the log and the row written to.
// A missing row and an output without a folder part both count as existing, since there is nothing
// to check. The marker is put in front of the log line and shows which caller made the check.
bool VdxJobManagerTab::outputFolderExists(const QString &parentID, QTreeWidgetItem *row, const QString &marker)
{
    if (!row)
        return true;
    const QString folder = getFolder(row->text(OutputColumn));
    if (folder.isEmpty() || pathExists(folder))
        return true;
    sendMessage(LOG, marker + MessageText(tr("Job %1 got ignored and postponed since %2 doesn't exist!"))
                                  .arg(parentID, folder));
    // Only the reason is written here. The State column is left alone; the caller has to pass the
    // id on with the postpone signal.
    setCellText(row, CallColumn, QLatin1Char('(') + tr("Postponed: Output folder doesn't exist!") + QLatin1Char(')'));
    return false;
}

// Splits the ids over the two lists in their given order, adding to whatever the lists already
// hold. An id without a row gives index -1, for which the tree returns null; outputFolderExists
// answers true to that, so the id lands in jobsToStart.
void VdxJobManagerTab::checkThatTheOutputFolderExists(const QStringList &selectedParents,
                                                      QStringList &jobsToPostpone, QStringList &jobsToStart)
{
    for (const QString &id : selectedParents) {
        QTreeWidgetItem *row = ui->jobTreeWidget->topLevelItem(parentRowIndex(id));
        if (outputFolderExists(id, row, QStringLiteral("(1)")))
            jobsToStart << id;
        else
            jobsToPostpone << id;
    }
}

// ------------------------------------------------------------ the queue start

void VdxJobManagerTab::startJobs()
{
    // One pass over the parent rows sorts them into three groups: waiting with a usable folder,
    // waiting without one, and still busy. Rows in other states, such as finished or stopped ones,
    // count for nothing, so a queue made up of them is reported as finished.
    sendMessage(INFO, QStringLiteral("startJobs,..."));
    QStringList toStart;
    QStringList toPostpone;
    bool running = false;
    const QTreeWidget *tree = ui->jobTreeWidget;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = tree->topLevelItem(i);
        const QString state = row->text(StateColumn);
        const QString id = row->text(IdColumn);
        if (hasState(state, WAITING)) {
            if (outputFolderExists(id, row, QStringLiteral("(3)")))
                toStart << id;
            else
                toPostpone << id;
        } else if (state == pausedName || hasState(state, STARTED) || isBetweenSubJobs(row)) {
            // Between two sub-jobs a parent still runs, though its row shows
            // the end of the last one.
            running = true;
        }
    }
    // Goes out before start and also with an empty list, so a receiver has to cope with no ids.
    emit postpone(toPostpone);
    if (!toStart.isEmpty()) {
        sendMessage(GUI, QStringLiteral("Starting parents,.."));
        emit start(toStart);
        return;
    }
    // Nothing is left to start from here on. A job that is paused or still running keeps the queue
    // open, so the sound, the full progress bar and finishedAll wait for a later call that finds
    // none.
    sendMessage(GUI, QStringLiteral("Queue is empty,..."));
    if (running) {
        sendMessage(GUI, QStringLiteral("No parentjobs -> nothing to do"));
        return;
    }
    playSoundOf(QStringLiteral("playAtQueueFinished"));
    sendProgress(100, QString());
    sendMessage(GUI, QStringLiteral("Queue finished,..."));
    emit finishedAll();
}

// Files the parent under at most one of two sets: WARNING puts it into m_warnedParents, FINISHED
// into neither, any other state into m_failedParents. Each call also clears the other entries, so
// a job that failed once and finishes on its next run is not taken for failed again.
void VdxJobManagerTab::jobEnded(const QString &parentID, JobState state)
{
    if (state == FINISHED || state == WARNING)
        m_failedParents.remove(parentID);
    else
        m_failedParents.insert(parentID);
    if (state == WARNING)
        m_warnedParents.insert(parentID);
    else
        m_warnedParents.remove(parentID);
    // The row shows how the job ended, not its last step's state: a warning
    // of an earlier step stays in sight.
    const int index = parentRowIndex(parentID);
    if (index >= 0 && state == WARNING)
        setCellText(ui->jobTreeWidget->topLevelItem(index), StateColumn, JobManager::stateName(state));
}

// The remove calls test and clear in one go: they return true only if jobEnded had filed the id,
// and the note is gone afterwards. A parent in neither set gets the plain "finished" line, and one
// in m_failedParents gets none.
void VdxJobManagerTab::jobFinished(const QString &parentID, const QString &info)
{
    // A job that failed or was stopped has said so; it did not finish.
    if (m_warnedParents.remove(parentID))
        sendMessage(LOG | CONSOLE, MessageText(tr("Job %1 finished! With a warning (see above).")).arg(parentID));
    else if (!m_failedParents.remove(parentID))
        sendMessage(LOG | CONSOLE, MessageText(tr("Job %1 finished!")).arg(parentID));
    sendMessage(TOOLS, QStringLiteral(" job info"), info);
    // Has to happen before the finished rows are cleared below: while the id is in
    // m_runningParents, a row reading FINISHED can pass for a parent between two sub-jobs and
    // would be kept.
    m_runningParents.remove(parentID);
    if (fieldBool(QStringLiteral("autoSaveOnFinished")))
        emit saveJobListOnJobFinished();
    // Returns early because the end time is pointless on a row that is about to be removed. The
    // clearing takes in all finished parents, not just this one.
    if (fieldBool(QStringLiteral("autoDeleteFinished"))) {
        playSoundOf(QStringLiteral("playAtJobFinished"));
        on_clearAllFinishedPushButton_clicked();
        return;
    }
    // The row is looked up by id and may be absent; then there is simply no end time to write.
    const int index = parentRowIndex(parentID);
    if (index >= 0)
        setCellText(ui->jobTreeWidget->topLevelItem(index), EndTimeColumn,
                    QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")));
    playSoundOf(QStringLiteral("playAtJobFinished"));
}

// ------------------------------------------------------------ buttons

void VdxJobManagerTab::on_startJobPushButton_clicked()
{
    // Works in stages on the selection: startable jobs are checked for their folder and reset,
    // postponed ones are released, and stopped ones are added last. The selection is read anew for
    // each stage, so the order of the signals between them matters.
    sendMessage(GUI, QStringLiteral("on_startJobPushButton_clicked"));
    QStringList toPostpone;
    QStringList toStart;
    checkThatTheOutputFolderExists(getSelectedParentIDs(startableStates), toPostpone, toStart);
    // The reset drops the parents' handlers; they are linked again when a
    // client takes them.
    for (const QString &id : qAsConst(toStart))
        m_runningParents.remove(id);
    // true is onlyIfNeeded; the two reset buttons pass false for the same signal.
    emit resetJobs(toStart, true);
    emit postpone(toPostpone);
    // A postponed job the user starts waits no more: the manager turns it
    // back into a waiting one (and lets a job held for the user read what it
    // showed) before it starts.
    const QStringList released = getSelectedParentIDs(POSTPONED);
    for (const QString &id : released)
        setCellText(ui->jobTreeWidget->topLevelItem(parentRowIndex(id)), StateColumn, QStringLiteral("WAITING"));
    if (!released.isEmpty())
        emit postpone(released);
    toStart << released;
    toStart << getSelectedParentIDs(STOPPED);
    if (!toStart.isEmpty() && ui->jobTreeWidget->topLevelItemCount() > 0)
        emit start(toStart);
    // Start reaches beyond the selection: after the chosen jobs, every parent that still reads
    // WAITING is offered too. With no row selected, this call does all the work.
    startJobs();
}

// Toggles each selected job by its own state, so a mixed selection pauses some and resumes others.
// Both lists are read before the first signal; otherwise a job just resumed could read STARTED and
// be paused again at once. With 2 parallel jobs, pausing one gives 3 and resuming it gives 2
// again.
void VdxJobManagerTab::on_pauseResumeJobsPushButton_clicked()
{
    sendMessage(GUI, QStringLiteral("on_pauseResumeJobsPushButton_clicked"));
    const QStringList paused = getSelectedParentIDs(PAUSED);
    sendMessage(GUI, QStringLiteral("selectedPausedParents"), paused);
    const QStringList started = getSelectedParentIDs(STARTED);
    sendMessage(GUI, QStringLiteral("selectedStartedParents"), started);
    // A paused job keeps its slot: the count follows, so that as many jobs
    // as before really run.
    int count = fieldInt(QStringLiteral("parallelJobs"));
    for (const QString &id : paused)
        emit pause(false, id);
    count = qMax(1, count - int(paused.size()));
    for (const QString &id : started)
        emit pause(true, id);
    count = qMax(1, count + int(started.size()));
    if (m_mediator)
        m_mediator->setValue(QStringLiteral("parallelJobs"), count);
    // Pause says what it did, in place of what was said before.
    if (!started.isEmpty() && !paused.isEmpty())
        showJobStatus(tr("Paused %1; resumed %2.").arg(started.join(QStringLiteral(", ")), paused.join(QStringLiteral(", "))));
    else if (!started.isEmpty())
        showJobStatus(tr("Paused %1.").arg(started.join(QStringLiteral(", "))));
    else if (!paused.isEmpty())
        showJobStatus(tr("Resumed %1.").arg(paused.join(QStringLiteral(", "))));
    else
        showJobStatus(tr("Select a running or paused job to pause or resume it."));
}

void VdxJobManagerTab::on_stopJobPushButton_clicked()
{
    sendMessage(GUI, QStringLiteral("on_stopJobPushButton_clicked"));
    // Kept apart from the id list, because an empty list has two meanings that need different
    // messages: the selected jobs do not run, or no job runs at all.
    const bool anySelected = !ui->jobTreeWidget->selectedItems().isEmpty();
    // With no row selected Stop means the jobs that run; a selection of
    // rows none of which runs is said to be so. Stop never does nothing
    // without a word.
    QStringList ids = anySelected ? getSelectedParentIDs(STARTED) : sorted(startedParentIDs());
    sendMessage(GUI, MessageText(QStringLiteral("stop: %1")).arg(ids.join(QStringLiteral(", "))));
    if (ids.isEmpty()) {
        showJobStatus(anySelected ? tr("The selected job is not running: select a running job to stop it.")
                                  : tr("No job is running: there is nothing to stop."));
        return;
    }
    showJobStatus(ids.size() == 1 ? tr("Stopping %1.").arg(ids.first())
                                  : tr("Stopping %1.").arg(ids.join(QStringLiteral(", "))));
    sendMessage(GUI, QStringLiteral(" -> calling STOP for"), ids);
    emit stop(ids);
}

// An empty text clears the label and is not logged. The text goes to the log as an argument of
// "%1" rather than as the pattern, so a percent sign in a job id is not the pattern's own
// placeholder.
void VdxJobManagerTab::showJobStatus(const QString &text)
{
    ui->jobStatusLabel->setText(text);
    ui->jobStatusLabel->setToolTip(text);
    if (!text.isEmpty())
        sendMessage(LOG, MessageText(QStringLiteral("%1")).arg(text));
}

QString VdxJobManagerTab::jobStatus() const
{
    return ui->jobStatusLabel->text();
}

// Ignores the selection and leaves the status line as it is. The signal is emitted even when no
// job runs, then with an empty list.
void VdxJobManagerTab::on_stopAllPushButton_clicked()
{
    sendMessage(GUI, QStringLiteral("on_stopAllPushButton_clicked"));
    const QStringList ids = sorted(startedParentIDs());
    sendMessage(GUI, MessageText(QStringLiteral("stop: %1")).arg(ids.join(QStringLiteral(", "))));
    emit stop(ids);
}

// A toggle: running and waiting jobs are to be postponed, postponed ones are to wait again. Both
// lists are read before a row is changed; a postponed row already set to WAITING would match the
// first mask as well and its id would be sent twice, once for each direction.
void VdxJobManagerTab::on_postponePushButton_clicked()
{
    sendMessage(GUI, QStringLiteral("on_postponePushButton_clicked"));
    const QStringList toPostpone = getSelectedParentIDs(STARTED | WAITING);
    const QStringList toWaiting = getSelectedParentIDs(POSTPONED);
    for (const QString &id : toWaiting)
        setCellText(ui->jobTreeWidget->topLevelItem(parentRowIndex(id)), StateColumn, QStringLiteral("WAITING"));
    // The manager turns WAITING into POSTPONED and back.
    if (!toPostpone.isEmpty() || !toWaiting.isEmpty())
        emit postpone(toPostpone + toWaiting);
}

// Resets the selected parents whatever their state. The paused ones are counted first, because
// resetRowTexts replaces the PAUSED text that identifies them.
void VdxJobManagerTab::on_resetToWaitingPushButton_clicked()
{
    sendMessage(GUI, QStringLiteral("on_resetToWaitingPushButton_clicked"));
    lowerParallelJobCount(getSelectedParentIDs(PAUSED));
    QStringList ids = getSelectedParentIDs(everyState);
    if (ids.isEmpty()) {
        sendMessage(GUI, QStringLiteral(" -> nothing selected, nothing to do,..."));
        return;
    }
    sendMessage(GUI, QStringLiteral(" resetting parentJob text,.."));
    ids = sorted(ids);
    for (const QString &id : qAsConst(ids)) {
        resetRowTexts(ui->jobTreeWidget->topLevelItem(parentRowIndex(id)));
        m_runningParents.remove(id);
    }
    emit resetJobs(ids, false);
}

// The same reset for the whole queue, without regard to the selection. Each row's state is
// compared with PAUSED before its texts are reset, in the same turn of the loop, and the parallel
// count is lowered once at the end for all of them together.
void VdxJobManagerTab::on_resetQueuePushButton_clicked()
{
    sendMessage(GUI, QStringLiteral("on_resetQueuePushButton_clicked"));
    QStringList paused;
    QStringList ids;
    const QTreeWidget *tree = ui->jobTreeWidget;
    for (int i = tree->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem *row = tree->topLevelItem(i);
        const QString id = row->text(IdColumn);
        if (row->text(StateColumn) == pausedName)
            paused << id;
        resetRowTexts(row);
        if (!ids.contains(id))
            ids << id;
    }
    if (ids.isEmpty())
        return;
    m_runningParents.clear();
    lowerParallelJobCount(paused);
    emit resetJobs(sorted(ids), false);
}

// Takes started jobs only; a selected job that is paused or waiting is left alone, and with none
// started nothing is emitted.
void VdxJobManagerTab::on_abortJobPushButton_clicked()
{
    sendMessage(GUI, QStringLiteral("on_abortJobPushButton_clicked"));
    const QStringList ids = getSelectedParentIDs(STARTED);
    if (ids.isEmpty())
        return;
    sendMessage(GUI, MessageText(QStringLiteral("Selected:\r\n%1")).arg(ids.join(QStringLiteral("\r\n"))));
    emit abort(ids);
}

void VdxJobManagerTab::on_abortAllPushButton_clicked()
{
    sendMessage(GUI, QStringLiteral("on_abortAllPushButton_clicked"));
    lowerParallelJobCount(getSelectedParentIDs(PAUSED));
    emit abort(sorted(startedParentIDs()));
}

// The parallel count is lowered before removeJobs goes out, since a removed row can no longer be
// found as paused.
void VdxJobManagerTab::on_removeJobPushButton_clicked()
{
    sendMessage(GUI, QStringLiteral("on_removeJobPushButton_clicked"));
    lowerParallelJobCount(getSelectedParentIDs(PAUSED));
    const QStringList ids = getSelectedParentIDs(everyState);
    if (!ids.isEmpty())
        emit removeJobs(ids);
}

// Asks first if the queue still holds work. A job that ended with a warning counts as done, while
// one between two sub-jobs counts as unfinished even though its row reads FINISHED. An empty queue
// has no unfinished rows and passes without a question.
void VdxJobManagerTab::on_clearQueuePushButton_clicked()
{
    sendMessage(GUI, QStringLiteral("on_clearQueuePushButton_clicked"));
    const QTreeWidget *tree = ui->jobTreeWidget;
    int unfinished = 0;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = tree->topLevelItem(i);
        if (!hasState(row->text(StateColumn), FINISHED | WARNING) || isBetweenSubJobs(row))
            ++unfinished;
    }
    if (unfinished == 0) {
        removeAllJobs();
        return;
    }
    // Jobs that are still to run (or run) go only when the user says so.
    QMessageBox *box = createMessageBox(
        QMessageBox::Question, this, tr("Remove all"),
        tr("Remove all jobs from the queue? %n of them did not run to their end; they will not run.", "", unfinished),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    box->setObjectName(QStringLiteral("removeAllQuestion"));
    box->button(QMessageBox::Yes)->setText(tr("Remove all"));
    box->button(QMessageBox::No)->setText(tr("Keep them"));
    // The answer may come when the tab is already gone; the guarded pointer is null then and
    // nothing is removed. removeAllJobs reads the tree at the time of the answer, so jobs that
    // joined while the question was open are removed too.
    QPointer<VdxJobManagerTab> tab(this);
    presenter()->openDialog(box, [tab, box](int) {
        if (tab && box->clickedButton() == box->button(QMessageBox::Yes))
            tab->removeAllJobs();
    });
}

// Abort goes out before removal and with the same ids, so that running jobs are told to end while
// they are still in the queue. The list is not filtered by state: the abort signal names jobs that
// never ran as well.
void VdxJobManagerTab::removeAllJobs()
{
    lowerParallelJobCount(getSelectedParentIDs(PAUSED));
    QStringList ids;
    const QTreeWidget *tree = ui->jobTreeWidget;
    for (int i = tree->topLevelItemCount() - 1; i >= 0; --i)
        ids << tree->topLevelItem(i)->text(IdColumn);
    emit abort(ids);
    emit removeJobs(ids);
}

// Asks for FINISHED only, so a job whose row reads WARNING stays in the queue for the user to look
// at. jobFinished calls this too when "autoDeleteFinished" is on.
void VdxJobManagerTab::on_clearAllFinishedPushButton_clicked()
{
    sendMessage(GUI, QStringLiteral("on_clearAllFinishedPushButton_clicked"));
    QStringList ids;
    const QTreeWidget *tree = ui->jobTreeWidget;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = tree->topLevelItem(i);
        // A parent between two sub-jobs reads FINISHED, yet still runs.
        if (hasState(row->text(StateColumn), FINISHED) && !isBetweenSubJobs(row))
            ids << row->text(IdColumn);
    }
    emit removeJobs(sorted(ids));
}

// ------------------------------------------------------------ context menu

void VdxJobManagerTab::jobAction(QAction *action)
{
    // An action is recognised by its translated text, so a menu entry and its string here have to
    // be changed together. A text that matches none of these does nothing.
    if (!action)
        return;
    const QString text = action->text();
    if (text == tr("to output folder"))
        openOutputFolder();
    else if (text == tr("remove"))
        on_removeJobPushButton_clicked();
    else if (text == tr("reset"))
        on_resetToWaitingPushButton_clicked();
    else if (text == tr("stop"))
        on_stopJobPushButton_clicked();
    else if (text == tr("pause/resume"))
        on_pauseResumeJobsPushButton_clicked();
    else if (text == tr("start"))
        on_startJobPushButton_clicked();
    else if (text == tr("change priority to idle (default)"))
        changePriority(-19);
    else if (text == tr("change priority to normal"))
        changePriority(0);
    else if (text == tr("change priority to above normal"))
        changePriority(19);
}

// Opens one folder even if several jobs are selected: that of the first selected parent in row
// order. A selected sub-job leads to its parent's output.
void VdxJobManagerTab::openOutputFolder()
{
    const QStringList ids = getSelectedParentIDs(everyState);
    if (ids.isEmpty())
        return;
    const QTreeWidgetItem *row = ui->jobTreeWidget->topLevelItem(parentRowIndex(ids.first()));
    const QString folder = getFolder(cellText(row, OutputColumn));
    if (folder.isEmpty())
        return;
    if (!QFileInfo(folder).isDir()) {
        showFolderNotice(tr("The output folder does not exist (yet):"), folder);
        return;
    }
    // Where no file manager is set up (no desktop, no xdg-open) nothing
    // opens; the user gets the path instead.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        showFolderNotice(tr("Couldn't open the output folder: no program to show folders is set up here. Its "
                            "path:"),
                         folder);
}

// The line breaks in the text serve two ends: they set the path apart, and they mark the label
// that holds the message, so that only this one among the box's labels becomes selectable. The
// empty callback is enough because nothing depends on the answer.
void VdxJobManagerTab::showFolderNotice(const QString &what, const QString &folder)
{
    sendMessage(LOG, MessageText(QStringLiteral("%1 %2")).arg(what, QDir::toNativeSeparators(folder)));
    QMessageBox *box = createMessageBox(QMessageBox::Information, this, tr("Output folder"),
                                       MessageText(QStringLiteral("%1<br/><br/>%2"))
                                           .arg(what, QDir::toNativeSeparators(folder))
                                           .toString(),
                                       QMessageBox::Ok, QMessageBox::Ok);
    box->setObjectName(QStringLiteral("outputFolderNotice"));
    // The path is there to be copied.
    for (QLabel *label : box->findChildren<QLabel *>()) {
        if (label->text().contains(QLatin1String("<br/>")))
            label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }
    presenter()->openDialog(box, [](int) {});
}

// Asks for one state at a time, so the signals go out for paused jobs first, then started, then
// stopped ones, whatever their row order. Selected rows in other states are passed over.
void VdxJobManagerTab::changePriority(int level)
{
    for (int state : {int(PAUSED), int(STARTED), int(STOPPED)}) {
        const QStringList ids = getSelectedParentIDs(state);
        for (const QString &id : ids)
            emit changeJobPriority(id, level);
    }
}

// ------------------------------------------------------------ output names

void VdxJobManagerTab::doubleClicked(QTreeWidgetItem *item, int column)
{
    if (!item || column != OutputColumn || item->text(OutputColumn).isEmpty())
        return;
    // The output of a parent job; a sub-job's own output follows from it.
    if (item->parent())
        return;
    if (item->text(StateColumn) != tr("WAITING")) {
        sendMessage(POPUP, tr("Only WAITING jobs can be edited!"));
        return;
    }
    // A non-empty old name marks an edit as open, and outNameChanged needs it both to recognise
    // the edit and to undo it. The item has to be made editable before editItem, which opens no
    // editor on an item without that flag.
    m_oldOutputName = item->text(OutputColumn);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    ui->jobTreeWidget->editItem(item, OutputColumn);
}

// Checks the name typed after doubleClicked and either restores the old one with a message or
// passes the change on. An accepted name is not empty, lies in an existing folder and keeps its
// suffix: "a.mkv" may become "b.mkv" but not "b.mp4".
void VdxJobManagerTab::outNameChanged(QTreeWidgetItem *item, int column)
{
    // Only the cell opened for editing: rows written by updates never are.
    if (!item || column != OutputColumn || m_oldOutputName.isEmpty() || !(item->flags() & Qt::ItemIsEditable))
        return;
    const QString oldName = m_oldOutputName;
    // Closes the edit before any text is written back. The setText calls below change the same
    // cell, and should they lead back into this slot, the guard above stops them.
    m_oldOutputName.clear();
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    const QString newName = item->text(OutputColumn);
    if (newName.isEmpty()) {
        item->setText(OutputColumn, oldName);
        sendMessage(POPUP, tr("Reset output name since empty values are not allowed!"));
        return;
    }
    const QString folder = getFolder(newName);
    if (!pathExists(folder)) {
        item->setText(OutputColumn, oldName);
        sendMessage(POPUP, MessageText(tr("%1 does not exist!")).arg(folder));
        return;
    }
    if (getFileSuffix(newName) != getFileSuffix(oldName)) {
        item->setText(OutputColumn, oldName);
        sendMessage(POPUP, tr("Reset output name since changing the extension is not allowed!"));
        return;
    }
    // The cell already shows the new name at this point; the signal carries the old one along so
    // that the receiver can tell what to replace.
    emit changeJobs(item->text(IdColumn), oldName, newName);
}
