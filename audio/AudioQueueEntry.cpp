/*
 * Turns audio queue entries into text and back, and derives the list captions and the duplicate
 * test from that text. Writing runs from joinEntry through encodeValue, value by value; reading
 * runs from entries, which cuts the queue, to splitEntry, which decodes. No state is kept here:
 * the queue is a string handed in and returned. entries and comparisonText cut the text without
 * decoding, which works only because an encoded value holds no separator.
 */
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
    // The at(0) and at(size() - 1) calls below rely on this return.
    if (value.isEmpty())
        return false;
    if (value.contains(valueSeparator()) || value.contains(QLatin1Char('#')) || looksEscaped(value))
        return true;
    if (value.at(0).isSpace() || value.at(value.size() - 1).isSpace())
        return true;
    return holdsControlCharacter(value);
}

// Also called with an empty text on success, so that a message from an earlier call does not stay
// in the caller's string.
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

QString entryInput(const QString &entry)
{
    QString value;
    if (!decodeValue(entry.section(valueSeparator(), 0, 0), &value))
        return QString();
    return value;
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
    // Tells the two failures apart: 0 or more names the damaged value, while -1 left in place
    // leads to the message about the count.
    int damaged = -1;
    const QStringList values = DelimitedRecord::split(entry, positionCount, QString(valueSeparator()), &damaged);
    // A readable entry always has 67 values, so an empty list can only mean failure.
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
    // Takes blanks off the first value of the first entry and the last value of the last one too,
    // which is why encodeValue escapes values with outer blanks.
    const QString text = queue.trimmed();
    if (text.isEmpty())
        return QStringList();
    // Empty parts stay in the list, so a row number keeps its place when joinEntries puts the text
    // together again.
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
    // With another count the three indexes below could lie outside the list or hit other values.
    if (parts.size() != positionCount)
        return entry;
    // Clearing keeps the place and its semicolon, so nothing shifts. Entries that differ only in
    // InternalId, say 4 and 9, end up as the same text.
    parts[DefaultTrack].clear();
    parts[ForcedTrack].clear();
    parts[InternalId].clear();
    return parts.join(valueSeparator());
}

QString description(const QString &entry)
{
    const QStringList values = splitEntry(entry);
    if (values.isEmpty())
        return entry;
    const auto value = [&values](Position position) { return values.at(position).trimmed(); };
    QString source = value(Input);
    // "/films/clip.mkv" becomes "clip.mkv"; a path that ends in a slash stays whole, as nothing
    // would be left of it.
    const int slash = source.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0 && slash + 1 < source.size())
        source = source.mid(slash + 1);
    bool numbered = false;
    // Counted from 0 but shown from 1, so "1" reads as "audio 2". Empty, non-numeric or negative
    // text leaves the source name alone.
    const int index = value(StreamIndex).toInt(&numbered);
    QString text = source;
    if (numbered && index >= 0)
        text = QObject::tr("%1, audio %2").arg(source, QString::number(index + 1));
    QStringList about;
    if (!value(Language).isEmpty())
        about << value(Language);
    if (!value(Title).isEmpty())
        about << QLatin1Char('"') + value(Title) + QLatin1Char('"');
    if (!about.isEmpty())
        text += QStringLiteral(" (") + about.join(QStringLiteral(", ")) + QLatin1Char(')');
    QStringList stream;
    const QString format = value(InputFormat).isEmpty() ? value(Codec) : value(InputFormat);
    if (!format.isEmpty())
        stream << format;
    bool counted = false;
    // "6" gives "6 channels"; a layout such as "5.1" is no integer and is shown as it stands, as
    // is "0".
    const int channels = value(Channels).toInt(&counted);
    if (counted && channels > 0)
        stream << (channels == 1 ? QObject::tr("1 channel") : QObject::tr("%1 channels").arg(channels));
    else if (!value(Channels).isEmpty())
        stream << value(Channels);
    if (!stream.isEmpty())
        text += QStringLiteral(": ") + stream.join(QStringLiteral(", "));
    const QString mode = value(EncodingMode);
    const QString target = value(TargetFormat);
    QString result;
    if (mode == QLatin1String("passthrough")) {
        result = QObject::tr("passthrough");
    } else {
        // Target "mp3", mode "bitrate", value "128" and encoder "LAME" give "mp3 128 kbit/s
        // (LAME)".
        result = target;
        if (mode == QLatin1String("bitrate") && !value(BitrateOrQuality).isEmpty())
            result += QLatin1Char(' ') + QObject::tr("%1 kbit/s").arg(value(BitrateOrQuality));
        else if (mode == QLatin1String("quality") && !value(BitrateOrQuality).isEmpty())
            result += QLatin1Char(' ') + QObject::tr("quality %1").arg(value(BitrateOrQuality));
        if (!value(Encoder).isEmpty())
            result += QStringLiteral(" (") + value(Encoder) + QLatin1Char(')');
    }
    // With an empty target the rate starts with a blank, hence the trimming; if nothing remains,
    // the arrow is left out as well.
    if (!result.trimmed().isEmpty())
        text += QStringLiteral(" \u2192 ") + result.trimmed();
    return text;
}

bool isDuplicate(const QString &queue, const QString &entry)
{
    // Whole entries are compared: a search for the entry's text anywhere in
    // the queue would also find it inside another entry whose source path
    // merely ends with this one's.
    const QString wanted = comparisonText(entry);
    const QStringList queued = entries(queue);
    for (const QString &other : queued) {
        // The encoded texts can be compared directly, since equal values are written alike.
        if (comparisonText(other) == wanted)
            return true;
    }
    return false;
}

} // namespace AudioQueue
