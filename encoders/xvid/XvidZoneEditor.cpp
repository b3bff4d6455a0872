/*
 * Translates between the "zones" text and single entries, without keeping any state. A list from
 * entries() can be checked with startsAt() and extended with the two entry builders; joined()
 * writes it in the order given, so sortByStart() has to come first.
 */
#include "encoders/xvid/XvidZoneEditor.h"

#include <algorithm>

namespace XvidZoneEditor {

namespace {
const QString separator = QStringLiteral(" ### ");
}

QStringList entries(const QString &zones)
{
    return zones.split(separator, Qt::SkipEmptyParts);
}

QString joined(const QStringList &entries)
{
    return entries.join(separator);
}

QString quantizerEntry(int start, int quantizer)
{
    return QString::number(start) + QLatin1String(",q,") + QString::number(quantizer);
}

QString weightEntry(int start, double weight)
{
    // QString::number ignores the user's locale, so the decimal sign is a point, never a comma
    // that would split the value in two.
    return QString::number(start) + QLatin1String(",w,") + QString::number(weight, 'g', 6);
}

int startOf(const QString &entry)
{
    return entry.section(QLatin1Char(','), 0, 0).toInt();
}

bool startsAt(const QStringList &entries, int start)
{
    // The comma ends the number: 100 gives "100,", which does not match "1000,q,4".
    const QString prefix = QString::number(start) + QLatin1Char(',');
    return std::any_of(entries.cbegin(), entries.cend(),
                       [&prefix](const QString &entry) { return entry.startsWith(prefix); });
}

void sortByStart(QStringList &entries)
{
    // As text "1000,q,4" would come before "200,w,0.5", and mencoder reads
    // the zones in the order given.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const QString &a, const QString &b) { return startOf(a) < startOf(b); });
}

EditorValues editorValues(const QString &entry)
{
    // value() returns an empty string past the end, so "300" alone gives start 300 and weight 0.
    const QStringList parts = entry.split(QLatin1Char(','));
    EditorValues values;
    values.start = parts.value(0).toInt();
    values.quantizer = parts.value(1) == QLatin1String("q");
    if (values.quantizer)
        values.quantizerValue = parts.value(2).toInt();
    else
        values.weight = parts.value(2).toDouble();
    return values;
}

} // namespace XvidZoneEditor
