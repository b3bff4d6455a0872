#include "audio/AudioQueueEntry.h"

#include "core/helpers/DelimitedRecord.h"
#include "core/helpers/EscapedText.h"

#include <QObject>

namespace AudioQueue {

namespace {

// True when the plain value would not come back exactly: it would make a
// value or entry separator (also together with its neighbours), lose blanks
// to the trimming of the queue text, break a line-based file, or look like
// an escaped value.
bool needsEscaping(const QString &value)
{
    if (value.isEmpty())
        return false;
    if (value.contains(valueSeparator()) || value.contains(QLatin1Char('#')) || looksEscaped(value))
        return true;
    if (value.at(0).isSpace() || value.at(value.size() - 1).isSpace())
        return true;
    return holdsControlCharacter(value);
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

QString encodeValue(const QString &value)
{
    return needsEscaping(value) ? escapedValue(value) : value;
}

bool decodeValue(const QString &text, QString *value)
{
    return fromEscapedValue(text, value);
}

QStringList blank()
{
    return DelimitedRecord::blank(positionCount);
}

QString joinEntry(const QStringList &values, QString *error)
{
    const QString entry = DelimitedRecord::join(values, positionCount, QString(valueSeparator()), encodeValue);
    setError(error, entry.isNull() ? QObject::tr("An audio queue entry needs %1 values, not %2.")
                                         .arg(positionCount)
                                         .arg(values.size())
                                   : QString());
    return entry;
}

QStringList splitEntry(const QString &entry, QString *error)
{
    int damaged = -1;
    const QStringList values = DelimitedRecord::split(entry, positionCount, QString(valueSeparator()), &damaged);
    if (!values.isEmpty())
        setError(error, QString());
    else if (damaged >= 0)
        setError(error, QObject::tr("Value %1 of the audio queue entry is damaged.").arg(damaged));
    else
        setError(error, QObject::tr("The audio queue entry holds %1 values instead of %2.")
                            .arg(entry.split(valueSeparator(), Qt::KeepEmptyParts, Qt::CaseSensitive).size())
                            .arg(positionCount));
    return values;
}

QStringList entries(const QString &queue)
{
    const QString text = queue.trimmed();
    if (text.isEmpty())
        return QStringList();
    return text.split(entrySeparator(), Qt::KeepEmptyParts, Qt::CaseSensitive);
}

QString joinEntries(const QStringList &entries)
{
    return entries.join(entrySeparator());
}

QString appendEntry(const QString &queue, const QString &entry)
{
    const QString text = queue.trimmed();
    if (text.isEmpty())
        return entry;
    return text + entrySeparator() + entry;
}

QString comparisonText(const QString &entry)
{
    QStringList parts = entry.split(valueSeparator(), Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (parts.size() != positionCount)
        return entry;
    parts[DefaultTrack].clear();
    parts[ForcedTrack].clear();
    parts[InternalId].clear();
    return parts.join(valueSeparator());
}

bool isDuplicate(const QString &queue, const QString &entry)
{
    // Whole entries are compared: a search for the entry's text anywhere in
    // the queue would also find it inside another entry whose source path
    // merely ends with this one's.
    const QString wanted = comparisonText(entry);
    const QStringList queued = entries(queue);
    for (const QString &other : queued) {
        if (comparisonText(other) == wanted)
            return true;
    }
    return false;
}

} // namespace AudioQueue
