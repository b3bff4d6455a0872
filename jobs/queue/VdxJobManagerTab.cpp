/*
 * Shows the job queue as a tree and turns what the user does there into settings and signals.
 * Settings live in the mediator under field names; init takes it and binds the widgets, and until
 * then the slots skip storing and the readers of settings use fixed fallbacks. Reading, writing
 * and refreshing jobs is asked for by signals such as loadJobList, saveJobList and updateAllJobs.
 * The constructor builds the form first, because header, menu and bindings use its widgets. The
 * column layout is kept as two text fields, updated when a column is moved, hidden or shown.
 */
#include "jobs/queue/VdxJobManagerTab.h"

#include "ui_VdxJobManagerTab.h"

#include "core/gui/ButtonIcons.h"
#include "core/gui/ModelGuiMediator.h"
#include "core/gui/MyHeader.h"
#include "core/gui/Presenter.h"
#include "core/helpers/TextHelpers.h"
#include "core/helpers/TimeTexts.h"
#include "core/messaging/Messaging.h"
#include "jobs/execution/JobRecord.h"
#include "jobs/queue/JobTreeRows.h"
#include "jobs/queue/SubJobDescriptions.h"

#include <QDir>
#include <QMenu>
#include <QTreeWidget>

using namespace JobTreeRows;

// The library is static: its resources are linked in only when named.
static void initJobQueueResources()
{
    // Q_INIT_RESOURCE must not be used inside a namespace, so this helper is a global static
    // function and stays out of the unnamed namespace below. It runs before the form is built, so
    // that ":/" paths can be resolved by then.
    Q_INIT_RESOURCE(jobqueue);
}

namespace {

const QString hintImage = QStringLiteral(":/resources/jobQueue.png");

} // namespace

VdxJobManagerTab::VdxJobManagerTab(QWidget *parent)
    : VdxTabWidget(parent)
{
    initJobQueueResources();
    setObjectName(QStringLiteral("VdxJobManagerTab"));
    setupUi();
}

VdxJobManagerTab::~VdxJobManagerTab()
{
    // These rows are not in the tree, which deletes its own. A row has to leave m_waitingRows when
    // it enters the tree, or it would be deleted twice.
    qDeleteAll(m_waitingRows);
}

void VdxJobManagerTab::setupUi()
{
    // The form is built once; a later call only brings its texts up to date.
    if (ui) {
        ui->retranslateUi(this);
        return;
    }
    // From here on the code runs once; a second pass would connect the signals again and make
    // another menu. The two calls at the end need the widgets that ui->setupUi creates.
    ui = std::make_unique<Ui::VdxJobManagerTabClass>();
    ui->setupUi(this);
    setupHeader();
    createJobMenu();
}

QTreeWidget *VdxJobManagerTab::jobTree() const
{
    return ui->jobTreeWidget;
}

void VdxJobManagerTab::setupHeader()
{
    QTreeWidget *tree = ui->jobTreeWidget;
    // SIGNAL and SLOT are matched as text at run time, so a renamed slot still compiles. The
    // rowExpanded connection below is checked by the compiler.
    checkedConnect(tree, SIGNAL(itemDoubleClicked(QTreeWidgetItem *, int)), this,
                   SLOT(doubleClicked(QTreeWidgetItem *, int)));
    // Qt sends itemChanged when the program writes a cell too, so outNameChanged can be reached by
    // more than the user's edits.
    checkedConnect(tree, SIGNAL(itemChanged(QTreeWidgetItem *, int)), this,
                   SLOT(outNameChanged(QTreeWidgetItem *, int)));
    connect(tree, &QTreeWidget::itemExpanded, this, &VdxJobManagerTab::rowExpanded);
    // The place in this list is the column's logical index: ID is 0, Call is 3. headerOrder and
    // headerVisibility store these indexes, so inserting or moving a label changes what saved
    // values mean, and CallColumn has to agree.
    const QStringList labels{tr("ID"), tr("Progress"), tr("State"), tr("Call"),
                             tr("Output"), tr("Start Time"), tr("End Time")};
    auto *header = new MyHeader(this, labels);
    // The spare width goes to the Call column; a stretched last section would compete for it.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Widths from the rows in view and the first hundred: measuring a
    // thousand rows on every change would hold the window while a long
    // queue comes in.
    header->setResizeContentsPrecision(100);
    header->setSectionsMovable(true);
    checkedConnect(header, SIGNAL(sectionMoved(int, int, int)), this, SLOT(headerChanged(int, int, int)));
    checkedConnect(header, SIGNAL(hiding(int)), this, SLOT(hidingSection(int)));
    checkedConnect(header, SIGNAL(showing(int)), this, SLOT(showingSection(int)));
    // The tree takes ownership of the header. The labels create the sections, so the resize mode
    // of the single Call column can be set only after them.
    tree->setHeader(header);
    tree->setHeaderLabels(labels);
    // The columns fill the width: what the others leave goes to the call
    // (its texts change as a job runs; its width need not follow them).
    header->setSectionResizeMode(JobTreeRows::CallColumn, QHeaderView::Stretch);
    // Every row is one line of text: with one height for all, a queue of
    // thousands is laid out without measuring each row.
    tree->setUniformRowHeights(true);
}

void VdxJobManagerTab::createJobMenu()
{
    // Entries get a text and nothing else, so jobAction has just the wording or the place in the
    // menu to tell them apart.
    m_jobMenu = new QMenu(this);
    m_jobMenu->setObjectName(QStringLiteral("jobMenu"));
    for (const char *text : {QT_TR_NOOP("to output folder"), QT_TR_NOOP("remove"), QT_TR_NOOP("reset"),
                             QT_TR_NOOP("stop"), QT_TR_NOOP("pause/resume"), QT_TR_NOOP("start"),
                             QT_TR_NOOP("change priority to idle (default)"),
                             QT_TR_NOOP("change priority to normal"),
                             QT_TR_NOOP("change priority to above normal")})
        m_jobMenu->addAction(tr(text));
    checkedConnect(m_jobMenu, SIGNAL(triggered(QAction *)), this, SLOT(jobAction(QAction *)));
    // Qt sends this signal only while the tree's context menu policy is CustomContextMenu.
    checkedConnect(ui->jobTreeWidget, SIGNAL(customContextMenuRequested(QPoint)), this,
                   SLOT(jobTreeMenuRequested(QPoint)));
}

void VdxJobManagerTab::jobTreeMenuRequested(const QPoint &position)
{
    // The position is in the viewport's coordinates, which itemAt expects and which is why the
    // viewport maps it to the screen below. Over empty space there is no row and no menu.
    QTreeWidgetItem *item = ui->jobTreeWidget->itemAt(position);
    if (!item)
        return;
    // The clicked row joins the selection before the menu opens, so it is selected by the time an
    // entry is chosen.
    item->setSelected(true);
    // Shown without waiting for it: the chosen entry arrives at jobAction.
    m_jobMenu->popup(ui->jobTreeWidget->viewport()->mapToGlobal(position));
}

void VdxJobManagerTab::init(ModelGuiMediator *mediator)
{
    sendMessage(GUI, QStringLiteral("VdxJobManagerTab::init()"));
    // Without a mediator: "VdxJobManagerTab->init called with empty mediator!"
    if (!takeMediator(mediator))
        return;
    // takeMediator has set m_mediator, which the rest relies on. The complete update comes last,
    // when the widgets are registered and startQueue is connected.
    m_mediator->excludeFields({QStringLiteral("activateTimer"), QStringLiteral("timeTillStart")});
    registerWidgets();
    checkedConnect(m_mediator, SIGNAL(startQueue()), this, SLOT(startJobs()));
    m_mediator->updateCompleteUI();
}

void VdxJobManagerTab::registerWidgets()
{
    sendMessage(GUI, QStringLiteral("Connected jobManagerTab to mediator,..."));
    // Field names are plain strings, so the compiler does not catch a misspelt one; they have to
    // match those used with setValue and fieldString in this class. The tree stands for two
    // fields, and each notice field has a label beside its combo box.
    addUiElementForField(QStringLiteral("onQueueFinishedDo"), ui->onQueueFinishedComboBox);
    addUiElementForField(QStringLiteral("parallelJobs"), ui->parallelJobsSpinBox);
    addUiElementForField(QStringLiteral("minimizeJobCL"), ui->minimizeJobCLCheckBox);
    addUiElementForField(QStringLiteral("activateTimer"), ui->startTimerCheckBox);
    addUiElementForField(QStringLiteral("startTime"), ui->startTimeEdit);
    addUiElementForField(QStringLiteral("timeTillStart"), ui->timeTillLabel);
    addUiElementForField(QStringLiteral("jobQueueView"), ui->jobQueueRadioButton);
    addUiElementForField(QStringLiteral("jobQueueMisc"), ui->miscRadioButton);
    addUiElementForField(QStringLiteral("jobViewStack"), ui->jobStackedWidget);
    addUiElementForField(QStringLiteral("playAtJobFinished"), ui->soundAtJobFinishLineEdit);
    addUiElementForField(QStringLiteral("playAtQueueFinished"), ui->soundAtQueueFinishLineEdit);
    addUiElementForField(QStringLiteral("playAtJobCrash"), ui->soundAtJobCrashedLineEdit);
    addUiElementForField(QStringLiteral("deleteOldWithSameOutput"), ui->deleteSameOutputCheckBox);
    addUiElementForField(QStringLiteral("autoDeleteFinished"), ui->autoDeleteFinishedCheckBox);
    addUiElementForField(QStringLiteral("externalCall"), ui->externalCallLineEdit);
    addUiElementForField(QStringLiteral("headerOrder"), ui->jobTreeWidget);
    addUiElementForField(QStringLiteral("headerVisibility"), ui->jobTreeWidget);
    addUiElementForField(QStringLiteral("autoSaveOnFinished"), ui->autoSaveOnFinishedCheckBox);
    addUiElementForField(QStringLiteral("stallSeconds"), ui->stallSecondsSpinBox);
    addUiElementForField(QStringLiteral("sendEmail"), ui->sendEmailComboBox);
    addUiElementForField(QStringLiteral("sendEmail"), ui->sendEmailLabel);
    addUiElementForField(QStringLiteral("sendIRCMessage"), ui->sendIRCMessageComboBox);
    addUiElementForField(QStringLiteral("sendIRCMessage"), ui->sendIRCMessageLabel);
}

void VdxJobManagerTab::setIcons()
{
    const QString start = QStringLiteral("start.png");
    const QString load = QStringLiteral("load.png");
    // This button does not go through applyButtonIcons, so it checks for disabled icons and a
    // missing mediator itself.
    if (!m_iconsDisabled && m_mediator)
        ButtonIcons::showBesideText(ui->startJobPushButton, ButtonIcons::icon(start));
    applyButtonIcons({
        {ui->playFinishSoundPushButton, start},
        {ui->playQueueFinishedPushButton, start},
        {ui->playJobCrashedPushButton, start},
        {ui->pauseResumeJobsPushButton, QStringLiteral("pause.png")},
        {ui->stopJobPushButton, QStringLiteral("stop.png")},
        {ui->stopAllPushButton, QStringLiteral("stop_all.png")},
        {ui->postponePushButton, QStringLiteral("postpone.png")},
        {ui->resetToWaitingPushButton, QStringLiteral("reset.png")},
        {ui->resetQueuePushButton, QStringLiteral("reset_all.png")},
        {ui->abortJobPushButton, QStringLiteral("abort.png")},
        {ui->abortAllPushButton, QStringLiteral("abort_all.png")},
        {ui->removeJobPushButton, QStringLiteral("remove.png")},
        {ui->clearQueuePushButton, QStringLiteral("remove_all.png")},
        {ui->clearAllFinishedPushButton, QStringLiteral("clean.png")},
        {ui->selectJobFinishSoundPushButton, load},
        {ui->selectQueueFinishSoundPushButton, load},
        {ui->selectJobCrashSoundPushButton, load},
        {ui->loadPushButton, load},
        {ui->savePushButton, QStringLiteral("down.png")},
    });
    update();
}

int VdxJobManagerTab::jobCount() const
{
    // Counts jobs, not sub-jobs: the top-level rows plus those still outside the tree. While
    // m_waitingRows holds rows, the tree alone would give too small a number.
    return ui->jobTreeWidget->topLevelItemCount() + m_waitingRows.size();
}

void VdxJobManagerTab::setSendEmailEnabled(bool enabled)
{
    setNoticeFieldEnabled(QStringLiteral("sendEmail"), enabled);
}

void VdxJobManagerTab::setSendIRCMessageEnabled(bool enabled)
{
    setNoticeFieldEnabled(QStringLiteral("sendIRCMessage"), enabled);
}

void VdxJobManagerTab::setNoticeFieldEnabled(const QString &field, bool enabled)
{
    if (!m_mediator)
        return;
    // The field goes back to the first entry of its list before it is disabled, so an earlier
    // choice does not stay set behind it. Enabling it later does not restore that choice.
    if (!enabled) {
        // "never", as the model's own translation gives it.
        const QString never = m_mediator->getElements(field).value(0, tr("never"));
        m_mediator->setValue(field, never);
    }
    m_mediator->setEnabled(field, enabled);
}

void VdxJobManagerTab::showBackgroundImage(bool show)
{
    setBackgroundImage(show, ui->jobTreeWidget, hintImage);
}

void VdxJobManagerTab::setCodingProgressBarTo(int number)
{
    // QProgressBar ignores a value outside its range, so such a number leaves the bar where it
    // was.
    ui->codingProgressBar->setValue(number);
    ui->codingProgressBar->setTextVisible(true);
}

void VdxJobManagerTab::getParallelLocalJobCount()
{
    // The count is not returned but sent by the same signal as a change of the spin box, so a
    // receiver handles both alike.
    emit parallelLocalJobs(ui->parallelJobsSpinBox->value());
}

// Slots named on_widget_signal have no connect call here: the form's setupUi links them by name.
// Renaming the widget or the slot breaks the link without a compile error.
void VdxJobManagerTab::on_parallelJobsSpinBox_valueChanged(int value)
{
    emit parallelLocalJobs(value);
}

void VdxJobManagerTab::on_minimizeJobCLCheckBox_toggled(bool value)
{
    // The setting has to be stored before the signal goes out: describeSubJob reads it back
    // through minimizeCalls while the cells are rewritten, and would otherwise use the old form.
    if (m_mediator)
        m_mediator->setValue(QStringLiteral("minimizeJobCL"), value);
    // The manager sends every record again, which rewrites every Call cell.
    emit updateAllJobs();
}

void VdxJobManagerTab::on_startTimeEdit_timeChanged(const QTime &time)
{
    // The time is passed on as text such as "01:30:00", so fractions of a second are dropped.
    if (m_mediator)
        m_mediator->setValue(QStringLiteral("startTime"),
                             timeStringToSeconds(time.toString(QStringLiteral("hh:mm:ss"))));
}

// ------------------------------------------------------------ columns

void VdxJobManagerTab::headerChanged(int, int, int)
{
    if (!m_mediator)
        return;
    const QHeaderView *header = ui->jobTreeWidget->header();
    // Lists logical indexes in the order seen on screen, hidden columns included. With Call moved
    // to the front of the seven columns the field becomes "3|0|1|2|4|5|6".
    QStringList order;
    for (int visual = 0; visual < header->count(); ++visual)
        order << QString::number(header->logicalIndex(visual));
    m_mediator->setValue(QStringLiteral("headerOrder"), order.join(QLatin1Char('|')));
}

void VdxJobManagerTab::showingSection(int index)
{
    setColumnVisibility(index, QLatin1Char('+'));
}

void VdxJobManagerTab::hidingSection(int index)
{
    setColumnVisibility(index, QLatin1Char('-'));
}

void VdxJobManagerTab::setColumnVisibility(int index, QChar mark)
{
    if (!m_mediator || index < 0)
        return;
    QString visibility = fieldString(QStringLiteral("headerVisibility"));
    // One character per logical column. A text too short for the index is filled with blanks
    // first: "++" with "-" for column 4 becomes "++  -", a blank meaning that nothing was recorded
    // for that column.
    if (visibility.size() <= index) {
        visibility = visibility.leftJustified(index, QLatin1Char(' '));
        visibility.append(mark);
    } else {
        visibility[index] = mark;
    }
    m_mediator->setValue(QStringLiteral("headerVisibility"), visibility);
}

// ------------------------------------------------------------ sounds

void VdxJobManagerTab::playSoundOf(const QString &field) const
{
    playSound(fieldString(field));
}

void VdxJobManagerTab::selectSound(const QString &field)
{
    const QString path = presenter()->getOpenFileName(this, tr("Select sound file"), QString(),
                                                      tr("wave") + QLatin1String(" (*.wav)"));
    // Cancelling clears the sound.
    if (m_mediator)
        m_mediator->setValue(field, QDir::toNativeSeparators(path));
}

void VdxJobManagerTab::on_selectJobFinishSoundPushButton_clicked()
{
    selectSound(QStringLiteral("playAtJobFinished"));
}

void VdxJobManagerTab::on_selectQueueFinishSoundPushButton_clicked()
{
    selectSound(QStringLiteral("playAtQueueFinished"));
}

void VdxJobManagerTab::on_selectJobCrashSoundPushButton_clicked()
{
    selectSound(QStringLiteral("playAtJobCrash"));
}

void VdxJobManagerTab::on_playFinishSoundPushButton_clicked()
{
    playSoundOf(QStringLiteral("playAtJobFinished"));
}

void VdxJobManagerTab::on_playQueueFinishedPushButton_clicked()
{
    playSoundOf(QStringLiteral("playAtQueueFinished"));
}

void VdxJobManagerTab::on_playJobCrashedPushButton_clicked()
{
    playSoundOf(QStringLiteral("playAtJobCrash"));
}

// ------------------------------------------------------------ job list files

void VdxJobManagerTab::on_loadPushButton_clicked()
{
    const QString path = presenter()->getOpenFileName(this, tr("Select job list file"), QString(),
                                                      tr("job list") + QLatin1String(" (*.jobs)"));
    // A cancelled dialog gives an empty path, and nothing is loaded.
    if (!path.isEmpty())
        emit loadJobList(QDir::toNativeSeparators(path));
}

void VdxJobManagerTab::on_savePushButton_clicked()
{
    QString path = presenter()->getSaveFileName(this, tr("Save jobs list"), QString(),
                                                tr("job list") + QLatin1String(" (*.jobs)"));
    if (path.isEmpty())
        return;
    path = QDir::toNativeSeparators(path);
    // "night.JOBS" is kept as it is, while "night.txt" becomes "night.txt.jobs": the ending is
    // added, not exchanged.
    if (!path.endsWith(QLatin1String(".jobs"), Qt::CaseInsensitive))
        path += QLatin1String(".jobs");
    emit saveJobList(path);
}

// ------------------------------------------------------------ descriptions

void VdxJobManagerTab::describeSubJob(const Job &job, const QString &id, QTreeWidgetItem *row) const
{
    // A null row is accepted and ignored. The id matters for its kind suffix, which selects the
    // wording.
    if (row)
        setCellText(row, CallColumn, SubJobDescriptions::callColumnText(job.call(), id, minimizeCalls()));
}

QString VdxJobManagerTab::describeCall(const QString &call, const QString &id)
{
    // Unlike describeSubJob this gives the description whatever minimizeJobCL says, and removes no
    // GETGAIN: or GETNORM: mark.
    return SubJobDescriptions::describeCall(call, id);
}

// ------------------------------------------------------------ settings

bool VdxJobManagerTab::minimizeCalls() const
{
    // Without settings the short form, the setting's default.
    return m_mediator ? m_mediator->getBool(QStringLiteral("minimizeJobCL")) : true;
}

QString VdxJobManagerTab::fieldString(const QString &field) const
{
    // An empty text stands for both an empty setting and a missing mediator.
    return m_mediator ? m_mediator->getString(field) : QString();
}

bool VdxJobManagerTab::fieldBool(const QString &field) const
{
    // False without a mediator. minimizeCalls does not use this method because its fallback is
    // true.
    return m_mediator && m_mediator->getBool(field);
}

// The fallback is the same for any field, so before init a caller asking for something other than
// a number of slots also gets 1.
int VdxJobManagerTab::fieldInt(const QString &field) const
{
    // One slot without settings, the setting's default.
    return m_mediator ? m_mediator->getInt(field) : 1;
}
