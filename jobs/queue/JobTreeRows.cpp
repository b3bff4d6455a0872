#include "jobs/queue/JobTreeRows.h"
#include "jobs/queue/VdxJobManagerTab.h"

#include "ui_VdxJobManagerTab.h"

#include "core/messaging/ConsoleOutput.h"
#include "core/messaging/Messaging.h"
#include "jobs/execution/JobRecord.h"
#include "jobs/queue/JobManager.h"
#include "jobs/queue/NodePool.h"

#include <QTime>
#include <QTreeWidget>

#include <cmath>
#include <optional>
#include <utility>

namespace {

// A job's row, its object taken from slabs of rows: each turn that lays the
// tree out reads every row, and rows made among the records of a long list
// lie scattered over the heap, a cache line and page apart each; side by
// side that pass reads memory in sequence. Rows are made and deleted on the
// GUI thread only.
class ParentRow : public QTreeWidgetItem
{
public:
    static void *operator new(std::size_t size)
    {
        return pool().serves(size) ? pool().take(size) : ::operator new(size);
    }
    static void operator delete(void *row, std::size_t size)
    {
        if (pool().serves(size))
            pool().give(row);
        else
            ::operator delete(row);
    }

    // A job that came with a list shows no sub-job rows until it is opened
    // or has news of its own: kept in the row, not in a table of a hundred
    // thousand rows each of its records looks up.
    bool withoutSubJobs = false;

private:
    // Never destroyed: a row a static widget holds may go after it would.
    static NodePool &pool()
    {
        static NodePool *rows = new NodePool;
        return *rows;
    }
};

bool showsNoSubJobs(const QTreeWidgetItem *row)
{
    const auto *parentRow = dynamic_cast<const ParentRow *>(row);
    return parentRow && parentRow->withoutSubJobs;
}

// Whether the row showed no sub-job rows; from now on it shows them.
bool takeNoSubJobs(QTreeWidgetItem *row)
{
    auto *parentRow = dynamic_cast<ParentRow *>(row);
    return parentRow && std::exchange(parentRow->withoutSubJobs, false);
}

} // namespace

namespace JobTreeRows {

bool hasState(const QString &stateText, int mask)
{
    JobState state = UNINITIALIZED;
    if (!jobStateFromName(stateText, &state))
        state = UNINITIALIZED;
    return (mask & int(state)) != 0;
}

QString subJobRowId(const QString &subJobId, const QString &parentId)
{
    const QString prefix = parentId + QLatin1Char('_');
    return subJobId.startsWith(prefix) ? subJobId.mid(prefix.size()) : subJobId;
}

void setCellText(QTreeWidgetItem *row, int column, const QString &text)
{
    if (row && row->text(column) != text)
        row->setText(column, text);
}

QString cellText(const QTreeWidgetItem *row, int column)
{
    return row ? row->text(column) : QString();
}

} // namespace JobTreeRows

using namespace JobTreeRows;

namespace {

const QString hintImage = QStringLiteral(":/resources/jobQueue.png");
const QString startedName = QStringLiteral("STARTED");
const QString stoppedName = QStringLiteral("STOPPED");
const QString postponedName = QStringLiteral("POSTPONED");
const QString crashedName = QStringLiteral("CRASHED");
const QString warningName = QStringLiteral("WARNING");

// The sub-job whose failure the parent row shows, kept with the row.
constexpr int failedStepRole = Qt::UserRole + 1;

// A failed job's row keeps its failure beside the steps after the failed
// one, which wait (as in a job read back from a list, where the row is made
// from its records); a reset or start tells its steps from the first again.
// The state the row shows is passed in where the caller has read it already.
bool keepsFailure(const QTreeWidgetItem *parent, const QString &shown, const QString &id, JobState state)
{
    return state == WAITING && shown == crashedName
           && id > parent->data(JobTreeRows::StateColumn, failedStepRole).toString();
}

bool keepsFailure(const QTreeWidgetItem *parent, const QString &id, JobState state)
{
    return state == WAITING && keepsFailure(parent, parent->text(JobTreeRows::StateColumn), id, state);
}

// A parent row shows how its job stands: a postponed job stays so, a
// warning of one of its steps stays in sight while later steps finish, and
// a job stopped at one step stays stopped beside the steps after it that
// wait, as a failed one stays failed: the queue starts only jobs that wait.
bool parentTakesState(const QTreeWidgetItem *parent, const QString &shown, const QString &id, JobState state)
{
    return shown != postponedName && !(state == FINISHED && shown == warningName)
           && !(state == WAITING && shown == stoppedName) && !keepsFailure(parent, shown, id, state);
}

void showParentState(QTreeWidgetItem *parent, const QString &id, JobState state)
{
    // Read once: every record of a long list passes here.
    const QString shown = parent->text(JobTreeRows::StateColumn);
    if (!parentTakesState(parent, shown, id, state))
        return;
    if (state == CRASHED)
        parent->setData(JobTreeRows::StateColumn, failedStepRole, id);
    const QString name = JobManager::stateName(state);
    if (shown != name)
        parent->setText(JobTreeRows::StateColumn, name);
}

// Where mark (" ### ", " @ ": its second character rare in a message)
// first stands in text from `from` on, or -1. The rare character is looked
// for alone: each record of a long list is looked through, its message
// often at length.
qsizetype findMark(QStringView text, QLatin1String mark, qsizetype from = 0)
{
    const QChar rare = mark.at(1);
    for (qsizetype at = text.indexOf(rare, from + 1); at >= 0; at = text.indexOf(rare, at + 1)) {
        if (text.mid(at - 1).startsWith(mark))
            return at - 1;
    }
    return -1;
}

// A parent row's call text is what its step says from its " @ " on, which
// is returned. A notice in parentheses (a postponed start) stays; a crash
// without a message keeps the last one.
QStringView showCallText(QTreeWidgetItem *row, const Job &job, QStringView message)
{
    const QLatin1String at(" @ ");
    const qsizetype atPosition = findMark(message, at);
    if (atPosition >= 0)
        message = message.mid(atPosition + at.size());
    const QString shown = row->text(JobTreeRows::CallColumn);
    const bool notice = shown.startsWith(QLatin1Char('('));
    if (!notice && !(job.state() == CRASHED && message.trimmed().isEmpty()) && !keepsFailure(row, job.id(), job.state())
        && shown != message)
        row->setText(JobTreeRows::CallColumn, message.toString());
    return message;
}

// A record's figure without its '%'.
QString percentOf(const QStringRef &figure)
{
    if (figure == QLatin1String("0"))
        return QStringLiteral("0");
    QString percent = figure.toString();
    percent.remove(QLatin1Char('%'));
    return percent.trimmed();
}

// The cell text of a progress figure; a waiting record's "0" needs no text
// of its own.
QString percentCell(const QString &percent)
{
    return percent == QLatin1String("0") ? QStringLiteral("0%") : percent + QLatin1Char('%');
}

QString currentTimeText()
{
    return QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz"));
}

} // namespace

int VdxJobManagerTab::parentRowIndex(const QString &parentID, QTreeWidgetItem **waiting) const
{
    const auto known = m_parentRows.constFind(parentID);
    const bool inTree = known != m_parentRows.cend() && known.value()->treeWidget();
    if (waiting)
        *waiting = known != m_parentRows.cend() && !inTree ? known.value() : nullptr;
    if (!inTree)
        return -1;
    const QTreeWidget *tree = ui->jobTreeWidget;
    int &at = m_parentRowNumbers[parentID];
    if (tree->topLevelItem(at) != known.value())
        at = tree->indexOfTopLevelItem(known.value());
    if (at >= 0 && tree->topLevelItem(at)->text(IdColumn) == parentID)
        return at;
    for (int i = tree->topLevelItemCount() - 1; i >= 0; --i) {
        if (tree->topLevelItem(i)->text(IdColumn) == parentID)
            return i;
    }
    return -1;
}

void VdxJobManagerTab::updateJob(Job *job)
{
    if (!job)
        return;
    const QString id = job->id();
    const QString parentID = Job::parentIdOf(id);
    QTreeWidgetItem *waiting = nullptr;
    int index = parentRowIndex(parentID, &waiting);
    // The record stays the manager's. Removing rows of the same output below
    // may make the manager drop records, and what follows a row's own
    // figures may have it send records anew: there the record is read from a
    // copy. A restored list sends each of its thousands of records while its
    // rows are only being filled in; those are read where they stand.
    QTreeWidgetItem *const shownRow = index >= 0 ? ui->jobTreeWidget->topLevelItem(index) : waiting;
    // Read once for a new row: every job of a long list comes here.
    const bool replacesSameOutput =
        !shownRow && index == -1 && fieldBool(QStringLiteral("deleteOldWithSameOutput"));
    const bool onlyFigures = m_loadingJobs
                             && (shownRow ? showsNoSubJobs(shownRow) : index == -1 && !replacesSameOutput);
    std::optional<Job> copy;
    if (!onlyFigures)
        copy = *job;
    const Job &record = copy ? *copy : *job;
    const QString progress = record.progress();
    // A figure and, after the one separator, a message: found in place, as
    // each of a long list's records comes here.
    const QLatin1String separator(" ### ");
    const int cut = int(findMark(progress, separator));
    const bool twoParts = cut >= 0 && findMark(progress, separator, cut + separator.size()) < 0;
    const QStringRef figure = cut >= 0 ? progress.leftRef(cut) : QStringRef(&progress);

    // A finished job says so whole: the last words of its steps
    // ("finished...") would read as cut.
    const bool saysFinished = record.state() == FINISHED
                              && (figure.trimmed() == QLatin1String("100") || figure.trimmed() == QLatin1String("100%"));
    // A row of a list coming in takes only its figures and its call text, so
    // what its record says is read where it stands (a held job's every
    // record says why at length).
    const bool readInPlace = onlyFigures && shownRow && twoParts && !saysFinished && record.state() != WARNING
                             && record.state() != CRASHED;
    QString message;
    if (saysFinished)
        message = tr("finished");
    else if (twoParts) {
        // A held job's reason, at length in each of a long list's rows, is
        // held once where it was given to share.
        const QStringView said = QStringView(progress).mid(cut + separator.size());
        if (!readInPlace)
            message = said == m_sharedRowText ? m_sharedRowText : said.toString();
    } else if (progress == QLatin1String("100%") || progress == QLatin1String("100"))
        message = tr("finished");
    else if (progress != QLatin1String("0%") && progress != QLatin1String("0") && progress != QLatin1String("-1"))
        message = progress;

    // A step's warnings come one per line: the cell holds them on its one
    // line, its tip one below the other.
    QString warnings;
    if (record.state() == WARNING && twoParts && !message.trimmed().isEmpty()) {
        QStringList lines = message.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (QString &line : lines)
            line = line.trimmed();
        warnings = lines.join(QLatin1Char('\n'));
        message = lines.join(QStringLiteral("; "));
    }

    bool created = false;
    // Read in place, the row is one without sub-job rows, and the list still
    // coming in: only its figures follow.
    QTreeWidgetItem *parent = shownRow;
    if (readInPlace)
        showCallText(shownRow, record, QStringView(progress).mid(cut + separator.size()));
    else
        parent = parentRow(record, shownRow, index, parentID, message, replacesSameOutput, created);
    if (!parent) {
        sendMessage(ERROR, MessageText(tr("Found no parent with id: %1!")).arg(parentID));
        return;
    }
    if (!warnings.isEmpty())
        parent->setToolTip(CallColumn, warnings);
    // A failed job's reason, cut in the column, reads whole in the cell's
    // tip, also in a row read back from a list.
    if (record.state() == CRASHED && !message.trimmed().isEmpty())
        parent->setToolTip(CallColumn, message);

    const QString percent = percentOf(figure);
    bool isNumber = false;
    double value = percent.toDouble(&isNumber);
    if (!isNumber || !std::isfinite(value))
        value = 0;

    // A job that comes in with a list shows its sub-job rows once it is
    // opened or has news of its own: a list of thousands of jobs is shown
    // with one row per job.
    if (created && m_loadingJobs) {
        static_cast<ParentRow *>(parent)->withoutSubJobs = true;
        parent->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    if (showsNoSubJobs(parent)) {
        if (m_loadingJobs) {
            if (value >= 0)
                setCellText(parent, ProgressColumn, percentCell(percent));
            showParentState(parent, id, record.state());
            return;
        }
        showSubJobRows(parent);
    }

    QTreeWidgetItem *subJob = subJobRow(parent, id, parentID);
    // A step's failure is said once, as it fails: its row told anew later
    // (why the job is not started again) is said by the queue itself.
    if (record.state() == CRASHED && twoParts && cut + separator.size() < progress.size()
        && subJob->text(StateColumn) != crashedName)
        sendMessage(LOG | CONSOLE,
                    MessageText(QStringLiteral("-> %1 crashed:%2")).arg(id, progress.mid(cut + separator.size())));
    const bool wasRunning = subJob->text(StateColumn) == startedName;
    if (value >= 0) {
        // Only a running sub-job, or one that just finished running, speaks
        // for the bar and the window title: a stopped, failed or restored
        // record keeps its last progress in its row alone.
        const bool live = record.state() == STARTED || (record.state() == FINISHED && wasRunning);
        updateProgress(live ? index : -1, parent, subJob, value, percentCell(percent), message);
    }

    setCellText(subJob, OutputColumn, record.subJobOutput());
    setCellText(subJob, StartTimeColumn, record.startTime());
    setCellText(subJob, EndTimeColumn, record.endTime());
    updateStateColumns(record, id, message, parent, subJob);
    describeSubJob(record, id, subJob);
    if (!warnings.isEmpty())
        subJob->setToolTip(CallColumn, warnings);
    if (record.state() == CRASHED) {
        // A failed job did not get to its end, whatever its last step's
        // figure said; its step's row holds the reason whole in its tip too.
        setCellText(subJob, ProgressColumn, tr("failed"));
        setCellText(parent, ProgressColumn, tr("failed"));
        if (!message.trimmed().isEmpty())
            subJob->setToolTip(CallColumn, message);
    }
    // The last running sub-job has stopped, failed or ended: progress is
    // shown no more, and the bar rests empty, without a figure.
    if (wasRunning && record.state() != STARTED && startedParentIDs().isEmpty()) {
        ui->codingProgressBar->reset();
        ui->codingProgressBar->setTextVisible(false);
        emit jobProgressEnded();
    }
}

void VdxJobManagerTab::rowExpanded(QTreeWidgetItem *row)
{
    showSubJobRows(row);
}

void VdxJobManagerTab::showSubJobRows(QTreeWidgetItem *row)
{
    if (!takeNoSubJobs(row))
        return;
    row->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    // The manager sends the job's records again; their rows come with them.
    emit showSubJobs(row->text(IdColumn));
}

QTreeWidgetItem *VdxJobManagerTab::parentRow(const Job &job, QTreeWidgetItem *found, int &index,
                                             const QString &parentID, QString &message, bool replacesSameOutput,
                                             bool &created)
{
    QTreeWidgetItem *row = found;
    if (index == -1 && !row) {
        if (replacesSameOutput)
            removeJobsWithOutput(job.output());
        row = createParentRow(parentID, message, job.output());
        index = parentRowIndex(parentID);
        created = true;
        return row;
    }
    if (!row)
        return nullptr;
    const QStringView shown = showCallText(row, job, message);
    if (shown.size() != message.size())
        message = shown.toString();
    return row;
}

QTreeWidgetItem *VdxJobManagerTab::createParentRow(const QString &parentID, const QString &message,
                                                   const QString &output)
{
    QTreeWidgetItem *row = new ParentRow;
    // The last column first: the row's cells are sized once, not once per
    // column, for each of a long list's rows.
    setCellText(row, OutputColumn, output);
    row->setText(IdColumn, parentID);
    row->setText(ProgressColumn, QStringLiteral("0%"));
    row->setText(StateColumn, tr("WAITING"));
    row->setText(CallColumn, message);
    // Rows may be moved between parents, never dropped onto one.
    row->setFlags(row->flags() & ~Qt::ItemIsDropEnabled);
    QTreeWidget *tree = ui->jobTreeWidget;
    m_parentRows.insert(parentID, row);
    if (m_loadingJobs) {
        m_waitingRows.append(row);
        m_waitingIds.append(parentID);
        // Each batch joining the tree lays all of it out again: batches as
        // large as the tree so far keep that to a few times in all, and one
        // each half second lets the queue be seen filling. A tree of more
        // than 50,000 rows (some 15 ms to lay out) waits longer in
        // proportion, so its layouts keep to a few hundredths of the load.
        const int rows = tree->topLevelItemCount();
        const int batch = qMax(256, rows);
        if (m_waitingRows.size() >= batch || m_rowsShown.elapsed() >= qMax(500, rows / 100))
            showWaitingRows();
        return row;
    }
    tree->addTopLevelItem(row);
    // Found at once, not by reading every row before it: a queue of
    // thousands comes in row by row.
    m_parentRowNumbers.insert(parentID, tree->topLevelItemCount() - 1);
    // The hint of the empty queue sits on the viewport.
    if (!tree->viewport()->styleSheet().isEmpty())
        setBackgroundImage(false, tree, hintImage);
    return row;
}

void VdxJobManagerTab::setLoadingJobs(bool loading)
{
    m_loadingJobs = loading;
    if (loading)
        m_rowsShown.start();
    else
        showWaitingRows();
}

void VdxJobManagerTab::shareRowText(const QString &text)
{
    m_sharedRowText = text;
}

void VdxJobManagerTab::showWaitingRows()
{
    m_rowsShown.start();
    if (m_waitingRows.isEmpty())
        return;
    QTreeWidget *tree = ui->jobTreeWidget;
    const int first = tree->topLevelItemCount();
    const QList<QTreeWidgetItem *> rows = std::move(m_waitingRows);
    m_waitingRows.clear();
    const QStringList ids = std::move(m_waitingIds);
    m_waitingIds.clear();
    tree->addTopLevelItems(rows);
    for (int i = 0; i < ids.size(); ++i)
        m_parentRowNumbers.insert(ids.at(i), first + i);
    if (!tree->viewport()->styleSheet().isEmpty())
        setBackgroundImage(false, tree, hintImage);
    if (m_loadingJobs)
        emit rowsJoined();
}

void VdxJobManagerTab::removeJobsWithOutput(const QString &output)
{
    const QTreeWidget *tree = ui->jobTreeWidget;
    QStringList ids;
    for (int i = tree->topLevelItemCount() - 1; i >= 0; --i) {
        const QTreeWidgetItem *row = tree->topLevelItem(i);
        if (row->text(OutputColumn) == output)
            ids << row->text(IdColumn);
    }
    for (const QTreeWidgetItem *row : qAsConst(m_waitingRows)) {
        if (row->text(OutputColumn) == output)
            ids << row->text(IdColumn);
    }
    if (!ids.isEmpty())
        emit removeJobs(ids);
}

QTreeWidgetItem *VdxJobManagerTab::subJobRow(QTreeWidgetItem *parent, const QString &id, const QString &parentID)
{
    const QString rowId = subJobRowId(id, parentID);
    for (int i = 0; i < parent->childCount(); ++i) {
        QTreeWidgetItem *child = parent->child(i);
        if (child->text(IdColumn) == rowId)
            return child;
    }
    auto *child = new QTreeWidgetItem(parent);
    child->setText(IdColumn, rowId);
    return child;
}

void VdxJobManagerTab::updateProgress(int index, QTreeWidgetItem *parent, QTreeWidgetItem *subJob, double value,
                                      const QString &percent, const QString &message)
{
    // A row still waiting to join the tree has no place to follow yet.
    if (index >= 0 && index != m_progressParentIndex) {
        if (fieldInt(QStringLiteral("parallelJobs")) == 1) {
            m_progressParentIndex = index;
        } else {
            // Another parent takes the bar only once the followed one has
            // stopped running and the other shows real progress.
            const QTreeWidgetItem *followed = ui->jobTreeWidget->topLevelItem(m_progressParentIndex);
            if ((!followed || followed->text(StateColumn) != startedName) && value > 0)
                m_progressParentIndex = index;
        }
    }
    if (index >= 0 && index == m_progressParentIndex) {
        // Tool output decides the value: keep it a percentage.
        const double shown = qBound(0.0, value, 100.0);
        ui->codingProgressBar->setValue(int(shown));
        ui->codingProgressBar->setTextVisible(true);
        sendProgress(shown, MessageText(QStringLiteral("%1")).arg(message));
    }
    setCellText(subJob, ProgressColumn, percent);
    setCellText(parent, ProgressColumn, percent);
}

void VdxJobManagerTab::updateStateColumns(const Job &job, const QString &id, const QString &message,
                                          QTreeWidgetItem *parent, QTreeWidgetItem *subJob)
{
    QString report = message;
    if (report.isEmpty() && id.endsWith(QLatin1String("_cleanUp")))
        report = job.call();
    reportSubJobState(job, id, report, subJob);
    const QString state = JobManager::stateName(job.state());
    // Once per crash: records sent again (a changed view setting) stay quiet.
    if (job.state() == CRASHED && subJob->text(StateColumn) != crashedName)
        playSoundOf(QStringLiteral("playAtJobCrash"));
    setCellText(subJob, StateColumn, state);
    showParentState(parent, id, job.state());
}

void VdxJobManagerTab::reportSubJobState(const Job &job, const QString &id, const QString &text,
                                         const QTreeWidgetItem *subJob) const
{
    // A sub-job reports its first message when it leaves WAITING and stays
    // silent while it runs.
    if (job.state() == WAITING || subJob->text(StateColumn) == startedName)
        return;
    if (text.isEmpty()) {
        sendMessage(STATUS, id + QLatin1String(": "));
        return;
    }
    if (text != id && !text.startsWith(QLatin1Char('#')))
        sendMessage(INFO | STATUS, MessageText(QStringLiteral("%1: %2")).arg(id, text));
}

void VdxJobManagerTab::remove(const QString &parentID)
{
    QTreeWidget *tree = ui->jobTreeWidget;
    for (int i = m_waitingRows.size() - 1; i >= 0; --i) {
        if (m_waitingIds.at(i) == parentID) {
            m_waitingIds.removeAt(i);
            delete m_waitingRows.takeAt(i);
        }
    }
    for (int i = tree->topLevelItemCount() - 1; i >= 0; --i) {
        if (tree->topLevelItem(i)->text(IdColumn) != parentID)
            continue;
        sendMessage(GUI, MessageText(QStringLiteral("remove %1 position: %2")).arg(parentID).arg(i));
        delete tree->takeTopLevelItem(i);
    }
    m_parentRows.remove(parentID);
    m_parentRowNumbers.remove(parentID);
    m_runningParents.remove(parentID);
    if (tree->topLevelItemCount() == 0 && m_waitingRows.isEmpty())
        setBackgroundImage(true, tree, hintImage);
}

void VdxJobManagerTab::startingClientFor(const QString &parentID)
{
    const int index = parentRowIndex(parentID);
    if (index < 0)
        return;
    m_runningParents.insert(parentID);
    setCellText(ui->jobTreeWidget->topLevelItem(index), StartTimeColumn, currentTimeText());
}

void VdxJobManagerTab::startEndFor(const QString &parentID, const QString &start, const QString &end)
{
    QTreeWidgetItem *waiting = nullptr;
    const int index = parentRowIndex(parentID, &waiting);
    QTreeWidgetItem *row = index >= 0 ? ui->jobTreeWidget->topLevelItem(index) : waiting;
    if (!row)
        return;
    setCellText(row, StartTimeColumn, start);
    setCellText(row, EndTimeColumn, end);
}

bool VdxJobManagerTab::isBetweenSubJobs(const QTreeWidgetItem *row) const
{
    return row && m_runningParents.contains(row->text(IdColumn))
           && hasState(row->text(StateColumn), FINISHED | WARNING);
}
