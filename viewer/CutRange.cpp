/*
 * Reads a range such as "100-150" by splitting it at the dash and taking each half as plain
 * digits.
 */
#include "CutRange.h"

#include <QVector>

namespace {

// Nine digits always fit an int.
bool parseFrameNumber(const QStringRef &text, int *number)
{
    if (text.isEmpty() || text.size() > 9)
        return false;
    int value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        value = value * 10 + (c.unicode() - '0');
    }
    *number = value;
    return true;
}

} // namespace

bool CutRange::parse(const QString &text, CutRange *range)
{
    // A second dash gives three parts, so "-5-10" is refused. The order of the ends is not
    // checked.
    const QVector<QStringRef> parts = text.splitRef(QLatin1Char('-'));
    if (parts.size() != 2)
        return false;
    // Filled first, so the caller's range stays untouched on failure.
    CutRange read;
    if (!parseFrameNumber(parts.at(0), &read.first) || !parseFrameNumber(parts.at(1), &read.last))
        return false;
    *range = read;
    return true;
}
