/*
 * Converts zones between the editor's values and their text form, and tests a new zone against the
 * stored ones. The functions that read an entry split it at its commas and turn a missing or
 * unreadable number into 0. Nothing is kept between calls; the list belongs to the caller.
 */
#include "encoders/x264/X264ZoneEditor.h"

namespace X264ZoneEditor {

namespace {

QStringList parts(const QString &entry)
{
    return entry.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

} // namespace

QString entryText(int start, int end, int kind, double value)
{
    const char *prefix = kind == FixedQuantizer ? "q=" : kind == RateFactor ? "crf=" : "b=";
    return QString::number(start) + QLatin1Char(',') + QString::number(end) + QLatin1Char(',')
           + QLatin1String(prefix) + QString::number(value, 'g', 6);
}

bool isValidRange(int start, int end, int kind, double value)
{
    if (start < 0 || start >= end)
        return false;
    if (kind == FixedQuantizer || kind == RateFactor)
        return value > 0.0 && value <= 51.0;
    return true;
}

int entryStart(const QString &entry)
{
    return parts(entry).value(0).toInt();
}

int entryEnd(const QString &entry)
{
    return parts(entry).value(1).toInt();
}

int firstCollision(const QStringList &entries, int start, int end, int *insertRow)
{
    int row = 0;
    for (int i = 0; i < entries.size(); ++i) {
        const QString &entry = entries.at(i);
        if (entry.isEmpty())
            continue;
        const int entryFirst = entryStart(entry);
        const int entryLast = entryEnd(entry);
        // A zone that starts earlier collides if its end reaches the entry's first frame, any
        // other if the entry's last frame reaches its start: 90 to 150 meets 0 to 100, as 100 >=
        // 90.
        if (start < entryFirst) {
            if (end >= entryFirst)
                return i;
            row = i;
        } else {
            if (entryLast >= start)
                return i;
            row = i + 1;
        }
    }
    // Reached only without a collision, so after one the caller's variable is untouched.
    if (insertRow)
        *insertRow = row;
    return -1;
}

EditorValues editorValues(const QString &entry)
{
    const QStringList fields = parts(entry);
    EditorValues values;
    values.start = fields.value(0).toInt();
    values.end = fields.value(1).toInt();
    const QString setting = fields.value(2);
    // Without an equals sign indexOf() gives -1, so the whole part is read as the number.
    values.value = setting.mid(setting.indexOf(QLatin1Char('=')) + 1).toDouble();
    if (setting.startsWith(QLatin1String("q=")))
        values.kind = FixedQuantizer;
    else if (setting.startsWith(QLatin1String("crf=")))
        values.kind = RateFactor;
    else if (setting.startsWith(QLatin1String("b=")))
        values.kind = BitrateFactor;
    return values;
}

} // namespace X264ZoneEditor
