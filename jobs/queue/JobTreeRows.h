#pragma once

#include <QString>

class QTreeWidgetItem;

// The columns and the small text rules of the job tree's rows: one
// top-level row per parent job, one child row per sub-job.
namespace JobTreeRows {

enum Column {
    IdColumn = 0,
    ProgressColumn = 1,
    StateColumn = 2,
    CallColumn = 3,
    OutputColumn = 4,
    StartTimeColumn = 5,
    EndTimeColumn = 6,
    ColumnCount = 7
};

// State masks: sums of the JobState flags.
constexpr int everyState = 1023;
// UNINITIALIZED, ABORTED, WAITING, WARNING, FINISHED, CRASHED: the states
// from which Start may start a parent.
constexpr int startableStates = 489;

// Whether the state named by a row's State text is in the mask; a text that
// names no state counts as UNINITIALIZED.
bool hasState(const QString &stateText, int mask);

// The ID a sub-job row shows: the sub-job id without its parent id and "_"
// in front ("P_01_video" of "P" shows "01_video"). Only that leading part
// is taken: a parent id that also occurs later in the id stays there.
QString subJobRowId(const QString &subJobId, const QString &parentId);

// Writes a cell only when its text changes, so a repeated update of a row
// costs no repaint and no change notice.
void setCellText(QTreeWidgetItem *row, int column, const QString &text);

// The text a cell shows.
QString cellText(const QTreeWidgetItem *row, int column);

} // namespace JobTreeRows
