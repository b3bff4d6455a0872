#pragma once

#include <QString>
#include <QStringList>

// The x264 zones as the tab's zone editor keeps them: one entry per zone,
// "start,end,kind=value" with the kinds "q" (fixed quantizer), "crf" (rate
// factor) and "b" (bitrate factor), the frames from start to end included.
namespace X264ZoneEditor {

// The editor's kind choices, in the order of its combo box.
enum Kind { FixedQuantizer = 0, RateFactor = 1, BitrateFactor = 2 };

// "0,100,q=20"; kinds above RateFactor write "b=".
QString entryText(int start, int end, int kind, double value);

// A start before the end, not below 0; quantizers and rate factors in
// (0, 51]. Bitrate factors are not checked.
bool isValidRange(int start, int end, int kind, double value);

// The start and end frame an entry names (0 for a part that is missing or
// no number).
int entryStart(const QString &entry);
int entryEnd(const QString &entry);

// Checks a new zone against the entries in list order. Returns the row of
// the first entry it shares a frame with, or -1 when it fits; insertRow then
// says where it joins the list so that it follows the zones that start
// before it. Empty entries are passed over.
int firstCollision(const QStringList &entries, int start, int end, int *insertRow);

// An entry taken back into the editor. kind is -1 when the entry names no
// kind the editor knows.
struct EditorValues
{
    int start = 0;
    int end = 0;
    double value = 0.0;
    int kind = -1;
};
EditorValues editorValues(const QString &entry);

} // namespace X264ZoneEditor
