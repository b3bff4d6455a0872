/*
 * Converts a queue entry between its text and its list of positions through the escaping of the
 * AudioQueue functions. An entry that is split, changed with setValue and joined can be split
 * again as long as its number of positions has not changed.
 */
#include "jobs/creation/AudioQueueEntry.h"

#include "core/messaging/Messaging.h"

namespace AudioQueueEntry {

QStringList split(const QString &entry)
{
    QString problem;
    const QStringList values = AudioQueue::splitEntry(entry, &problem);
    if (!values.isEmpty())
        return values;
    // Values are one more than separators: "a;b;c" has two and holds three. The count separates an
    // entry of the wrong length from one with a damaged value.
    const int count = entry.count(AudioQueue::valueSeparator()) + 1;
    if (count != positionCount) {
        sendMessage(ERROR, MessageText(QObject::tr("The audio entry %1 holds %2 of its %3 values; it is left out. "
                                                   "Add the audio stream again to make a complete entry."))
                               .arg(entry, QString::number(count), QString::number(positionCount)));
    } else {
        sendMessage(ERROR, MessageText(QObject::tr("The audio entry %1 is left out: %2"))
                               .arg(entry, problem));
    }
    return values;
}

void setValue(QStringList &entry, int position, const QString &text)
{
    if (position < 0)
        return;
    // Setting position 5 in a list of three appends three empty texts, of which the last is then
    // overwritten.
    while (entry.size() <= position)
        entry << QString();
    entry[position] = text;
}

QString join(const QStringList &entry)
{
    // A list grown past its 67 positions by hand still joins whole; the
    // reader then refuses it with its count.
    if (entry.size() == positionCount)
        return AudioQueue::joinEntry(entry);
    QStringList values;
    values.reserve(entry.size());
    for (const QString &value : entry)
        values << AudioQueue::encodeValue(value);
    return values.join(AudioQueue::valueSeparator());
}

} // namespace AudioQueueEntry
