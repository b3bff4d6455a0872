#include "core/subtitles/SubtitleQueueEntry.h"

#include "core/CommandText.h"
#include "core/helpers/DelimitedRecord.h"
#include "core/helpers/EscapedText.h"

#include <QObject>

namespace SubtitleQueue {

namespace {

// True when the plain value would not come back exactly: it holds a
// separator or ends in the start of one (split takes the leftmost match), a
// quote that quote-aware readers would take as an open span, blanks the
// trimmed queue text would lose, a line break, or the escape marker.
bool needsEscaping(const QString &value)
{
    if (value.isEmpty())
        return false;
    if (value.contains(entrySeparator()) || value.contains(valueSeparator()) || value.contains(QLatin1Char('"')))
        return true;
    if (value.endsWith(QLatin1String(":*,*")) || value.endsWith(QLatin1String(" ###")) || looksEscaped(value))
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

QString entrySeparator()
{
    return CommandText::listSeparator();
}

QString valueSeparator()
{
    return CommandText::subListSeparator();
}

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
    const QString entry = DelimitedRecord::join(values, positionCount, valueSeparator(), encodeValue);
    setError(error, entry.isNull() ? QObject::tr("A subtitle queue entry needs %1 values, not %2.")
                                         .arg(positionCount)
                                         .arg(values.size())
                                   : QString());
    return entry;
}

QStringList splitEntry(const QString &entry, QString *error)
{
    int damaged = -1;
    const QStringList values = DelimitedRecord::split(entry, positionCount, valueSeparator(), &damaged);
    if (!values.isEmpty())
        setError(error, QString());
    else if (damaged >= 0)
        setError(error, QObject::tr("Value %1 of the subtitle queue entry is damaged.").arg(damaged));
    else
        setError(error, QObject::tr("A subtitle queue entry needs %1 values.").arg(positionCount));
    return values;
}

bool isValidEntry(const QString &entry)
{
    return !splitEntry(entry).isEmpty();
}

QStringList valuesOf(const QString &entry)
{
    // Written values never hold a quote (it is escaped), so only a quoted
    // path of a converted entry is a span to keep whole.
    QStringList values = CommandText::splitOutsideQuotes(entry, valueSeparator());
    for (QString &text : values) {
        QString value;
        text = decodeValue(text, &value) ? value : QString();
    }
    return values;
}

QString valueAt(const QString &entry, int position)
{
    if (position < 0)
        return QString();
    return valuesOf(entry).value(position);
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

bool holdsFlaggedEntry(const QStringList &entries, const QString &videoInput, int flagPosition)
{
    for (const QString &entry : entries) {
        const QString input = valueAt(entry, VideoInput);
        if (!input.isNull() && input == videoInput && valueAt(entry, flagPosition) == QLatin1String("true"))
            return true;
    }
    return false;
}

} // namespace SubtitleQueue
