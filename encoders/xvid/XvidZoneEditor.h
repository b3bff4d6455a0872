#pragma once

#include <QString>
#include <QStringList>

// The Xvid zones as the tab's zone editor keeps them in the field "zones":
// entries joined by " ### ", each "start,kind,value" with the kinds "q"
// (fixed quantizer) and "w" (bitrate weight). The list stays ordered by
// start frame, the order in which mencoder takes its zones.
namespace XvidZoneEditor {

// mencoder takes no more zones than this.
constexpr int maximumZones = 64;

// The entries of a "zones" text; empty parts are dropped.
QStringList entries(const QString &zones);
QString joined(const QStringList &entries);

// "1200,q,4".
QString quantizerEntry(int start, int quantizer);
// "5000,w,0.75": the weight with at most six significant digits, trailing
// zeros dropped (1.00 gives "1").
QString weightEntry(int start, double weight);

// The start frame of an entry; 0 when its first part is no number.
int startOf(const QString &entry);
// Whether an entry already starts at that frame.
bool startsAt(const QStringList &entries, int start);
// Orders the entries by start frame; entries of the same start keep their
// order.
void sortByStart(QStringList &entries);

// An entry taken back into the editor: missing or non-numeric parts give 0.
struct EditorValues
{
    int start = 0;
    bool quantizer = false; // kind "q"; any other kind is a weight
    int quantizerValue = 0;
    double weight = 0.0;
};
EditorValues editorValues(const QString &entry);

} // namespace XvidZoneEditor
