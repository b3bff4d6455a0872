#pragma once

#include "core/gui/VdxTabWidget.h"
#include "jobs/execution/JobRecord.h"

#include <QElapsedTimer>
#include <QPoint>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTime>

#include <memory>

class Job;
class QAction;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace Ui {
class VdxJobManagerTabClass;
}

// The job queue tab: a tree of parent jobs with their sub-jobs, the queue
// buttons and the queue settings. It never touches a job record or a process:
// what it wants done it asks for through its signals (received by the job
// manager), and what it shows arrives through its slots.
class VdxJobManagerTab : public VdxTabWidget
{
    Q_OBJECT
public:
    explicit VdxJobManagerTab(QWidget *parent = nullptr);
    ~VdxJobManagerTab() override;

    void setupUi() override;
    void init(ModelGuiMediator *mediator) override;
    void setIcons() override;

    // Number of parent rows.
    int jobCount() const;
    // The jobs whose rows say WAITING, in row order.
    QStringList waitingParentIDs() const { return parentIDsInState(WAITING); }
    void setSendEmailEnabled(bool enabled);
    void setSendIRCMessageEnabled(bool enabled);
    void showBackgroundImage(bool show);

    // Writes the Call column of a sub-job row: its call shortened, or its
    // description while "minimizeJobCL" is on.
    void describeSubJob(const Job &job, const QString &id, QTreeWidgetItem *row) const;
    // The short description of a sub-job's call.
    static QString describeCall(const QString &call, const QString &id);

    QTreeWidget *jobTree() const;
    // The tab's status line beside the buttons: what the last button did
    // where that is not plain from the rows (also to the log).
    void showJobStatus(const QString &text);
    QString jobStatus() const;

signals:
    void start(const QStringList &parentIDs);
    void stop(const QStringList &parentIDs);
    void postpone(const QStringList &parentIDs);
    void abort(const QStringList &parentIDs);
    void removeJobs(const QStringList &parentIDs);
    void resetJobs(const QStringList &parentIDs, bool onlyIfNeeded);
    void resetJobs(const QStringList &parentIDs);
    void parallelLocalJobs(int value);
    void updateAllJobs();
    void finishedAll();
    // true pauses, false resumes
    void pause(bool pause, const QString &parentID);
    void loadJobList(const QString &path);
    void saveJobList(const QString &path);
    void changeJobs(const QString &parentID, const QString &from, const QString &to);
    void saveJobListOnJobFinished();
    // -19 idle, 0 normal, 19 above normal
    void changeJobPriority(const QString &parentID, const int level);
    // The records of a job are wanted again, to show its sub-job rows.
    void showSubJobs(const QString &parentID);
    // No sub-job runs any more (the last one stopped, failed or ended): the
    // progress it showed is history.
    void jobProgressEnded();
    // Rows of a list that comes in joined the tree: the window lays the tree
    // out in its next turn.
    void rowsJoined();

public slots:
    void getParallelLocalJobCount();
    void remove(const QString &parentID);
    void updateJob(Job *job);
    void setCodingProgressBarTo(int number);
    // How a parent ended, just before jobFinished.
    void jobEnded(const QString &parentID, JobState state);
    void jobFinished(const QString &parentID, const QString &info);
    void startingClientFor(const QString &parentID);
    // Offers every waiting parent to the job manager, or, with none waiting,
    // paused or running, reports the end of the queue (finishedAll).
    void startJobs();
    void startEndFor(const QString &parentID, const QString &start, const QString &end);
    // A job list comes in: its new parent rows join the tree in batches, so
    // that the tree is laid out a few dozen times, not once per job; the
    // end of the load shows the rest.
    void setLoadingJobs(bool loading);
    // A text the next rows may show (why a loaded job waits): a row whose
    // text is the same holds this one rather than a copy of its own.
    void shareRowText(const QString &text);

protected slots:
    void on_parallelJobsSpinBox_valueChanged(int value);
    void on_minimizeJobCLCheckBox_toggled(bool value);
    void on_startTimeEdit_timeChanged(const QTime &time);
    void on_startJobPushButton_clicked();
    void on_pauseResumeJobsPushButton_clicked();
    void on_stopJobPushButton_clicked();
    void on_stopAllPushButton_clicked();
    void on_postponePushButton_clicked();
    void on_resetToWaitingPushButton_clicked();
    void on_resetQueuePushButton_clicked();
    void on_abortJobPushButton_clicked();
    void on_abortAllPushButton_clicked();
    void on_removeJobPushButton_clicked();
    void on_clearQueuePushButton_clicked();
    void on_clearAllFinishedPushButton_clicked();
    void on_selectJobFinishSoundPushButton_clicked();
    void on_selectQueueFinishSoundPushButton_clicked();
    void on_selectJobCrashSoundPushButton_clicked();
    void on_playFinishSoundPushButton_clicked();
    void on_playQueueFinishedPushButton_clicked();
    void on_playJobCrashedPushButton_clicked();
    void on_loadPushButton_clicked();
    void on_savePushButton_clicked();

    void doubleClicked(QTreeWidgetItem *item, int column);
    void outNameChanged(QTreeWidgetItem *item, int column);
    void jobAction(QAction *action);
    void jobTreeMenuRequested(const QPoint &position);
    void checkThatTheOutputFolderExists(const QStringList &selectedParents, QStringList &jobsToPostpone,
                                        QStringList &jobsToStart);
    void headerChanged(int logicalIndex, int oldVisualIndex, int newVisualIndex);
    void showingSection(int index);
    void hidingSection(int index);
    void rowExpanded(QTreeWidgetItem *row);

private:
    // Aborts and removes every job of the queue.
    void removeAllJobs();
    // form and construction
    void setupHeader();
    void createJobMenu();
    void registerWidgets();
    void setNoticeFieldEnabled(const QString &field, bool enabled);
    void selectSound(const QString &field);
    void playSoundOf(const QString &field) const;
    void setColumnVisibility(int index, QChar mark);

    // rows
    // The number of the parent's row in the tree, -1 for none; waiting, if
    // given, its row where it waits to join the tree (else null), from the
    // same look.
    int parentRowIndex(const QString &parentID, QTreeWidgetItem **waiting = nullptr) const;
    // found: the row found at index or waiting; replacesSameOutput: a new
    // row first removes the rows of its output.
    QTreeWidgetItem *parentRow(const Job &job, QTreeWidgetItem *found, int &index, const QString &parentID,
                               QString &message, bool replacesSameOutput, bool &created);
    QTreeWidgetItem *createParentRow(const QString &parentID, const QString &message, const QString &output);
    void showWaitingRows();
    void showSubJobRows(QTreeWidgetItem *row);
    void removeJobsWithOutput(const QString &output);
    QTreeWidgetItem *subJobRow(QTreeWidgetItem *parent, const QString &id, const QString &parentID);
    void updateProgress(int index, QTreeWidgetItem *parent, QTreeWidgetItem *subJob, double value,
                        const QString &percent, const QString &message);
    void updateStateColumns(const Job &job, const QString &id, const QString &message,
                            QTreeWidgetItem *parent, QTreeWidgetItem *subJob);
    void reportSubJobState(const Job &job, const QString &id, const QString &text,
                           const QTreeWidgetItem *subJob) const;

    // actions
    QStringList getSelectedParentIDs(int stateMask) const;
    QStringList startedParentIDs() const;
    QStringList parentIDsInState(int stateMask) const;
    void lowerParallelJobCount(const QStringList &pausedParents);
    void resetRowTexts(QTreeWidgetItem *row) const;
    bool outputFolderExists(const QString &parentID, QTreeWidgetItem *row, const QString &marker);
    // A parent handed to a client whose last sub-job has ended while its
    // next one has not started yet: its row reads FINISHED (or WARNING), yet
    // the job still runs.
    bool isBetweenSubJobs(const QTreeWidgetItem *row) const;
    void openOutputFolder();
    // A notice (not waited for) that says why the folder is not shown, with
    // its path to copy.
    void showFolderNotice(const QString &what, const QString &folder);
    void changePriority(int level);

    bool minimizeCalls() const;
    QString fieldString(const QString &field) const;
    bool fieldBool(const QString &field) const;
    int fieldInt(const QString &field) const;

    std::unique_ptr<Ui::VdxJobManagerTabClass> ui;
    int m_progressParentIndex = 0;
    QString m_oldOutputName;
    QMenu *m_jobMenu = nullptr;
    // Parents a client took (startingClientFor) that have not finished,
    // been reset or removed since.
    QSet<QString> m_runningParents;
    QSet<QString> m_failedParents; // ended short of finishing; jobFinished says nothing of them
    QSet<QString> m_warnedParents; // finished with a warning of one of their steps
    // The parent rows made so far by id, less the removed ones, so that a
    // queue of thousands finds a row without reading every row's id. A row
    // found here is checked against the tree before it is used (rows can be
    // moved); only the pointer value is compared, never dereferenced.
    QHash<QString, QTreeWidgetItem *> m_parentRows;
    // The row number each parent row had when last found: finding it in the
    // tree anew reads every row before it.
    mutable QHash<QString, int> m_parentRowNumbers;
    // Parent rows waiting to join the tree (owned here until they do).
    QList<QTreeWidgetItem *> m_waitingRows;
    // Their ids, side by side: a row's text is read through a variant.
    QStringList m_waitingIds;
    QElapsedTimer m_rowsShown;
    bool m_loadingJobs = false;
    // shareRowText's text.
    QString m_sharedRowText;
};
