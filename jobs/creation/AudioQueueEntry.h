#pragma once

#include "audio/AudioQueueEntry.h"

#include <QString>
#include <QStringList>

// One entry of the audio queue as audio job creation reads it: the audio
// area's text form (audio/AudioQueueEntry.h: 67 values joined by ";",
// escaped where a value could shift a position), read and changed by
// position. The builders change positions 0 and 11 in place as the chain goes
// on and join the entry again, so both directions go through the area's
// escaping.
//
// An entry from an older or edited job list or profile may be shorter; such
// an entry is refused as a whole (split() sends an ERROR and gives an empty
// list) so that no builder ever reads past its end.
namespace AudioQueueEntry {

using AudioQueue::positionCount;
using AudioQueue::Position;
using namespace AudioQueue;

// The entry's decoded positions. An entry that does not hold exactly 67
// values, or holds a damaged escaped value, gives an empty list and an ERROR
// naming the entry.
QStringList split(const QString &entry);

// True when every position up to the last one read is present.
inline bool isComplete(const QStringList &entry) { return entry.size() >= positionCount; }

// The text at position, empty when the entry has no such position.
inline QString value(const QStringList &entry, int position) { return entry.value(position); }

// Sets a position, growing a short list with empty positions first.
void setValue(QStringList &entry, int position, const QString &text);

// The entry text, values escaped as the audio area writes them.
QString join(const QStringList &entry);

} // namespace AudioQueueEntry
