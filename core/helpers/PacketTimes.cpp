/*
 * Reads single lines of a packet list. The time base line has to be read first, because
 * packetLineTime needs its seconds per tick to turn ticks into milliseconds; neither function
 * keeps state between lines.
 */
#include "core/helpers/PacketTimes.h"

#include <QStringList>
#include <QVector>

#include <cmath>
#include <limits>

bool packetLineTime(const QString &line, double tickSeconds, double &milliseconds)
{
    const QVector<QStringRef> fields = line.splitRef(QLatin1Char(','));
    if (fields.size() < 4 || tickSeconds <= 0)
        return false;
    bool ptsRead = false;
    bool dtsRead = false;
    const qint64 pts = fields.at(2).trimmed().toLongLong(&ptsRead);
    const qint64 dts = fields.at(1).trimmed().toLongLong(&dtsRead);
    // A packet without a presentation time is shown when it is decoded.
    const bool ptsUsable = ptsRead && pts != std::numeric_limits<qint64>::min();
    const bool dtsUsable = dtsRead && dts != std::numeric_limits<qint64>::min();
    if (!ptsUsable && !dtsUsable)
        return false;
    // At 1/90000 seconds per tick, a time of 180000 gives 2000 ms. The output argument is written
    // only once the value has passed the check below.
    const double ms = double(ptsUsable ? pts : dts) * tickSeconds * 1000.0;
    if (!std::isfinite(ms) || std::abs(ms) >= 9.0e15)
        return false;
    milliseconds = ms;
    return true;
}

bool packetListTimeBase(const QString &line, double &tickSeconds)
{
    if (!line.startsWith(QLatin1String("#tb ")))
        return false;
    const QStringList ratio = line.section(QLatin1Char(':'), 1).trimmed().split(QLatin1Char('/'));
    const double numerator = ratio.value(0).toDouble();
    const double denominator = ratio.value(1).toDouble();
    // An unusable ratio leaves tickSeconds as it was, yet the line still counts as the time base
    // line. "#tb 0: 1/25" gives 0.04.
    if (ratio.size() == 2 && numerator > 0 && denominator > 0)
        tickSeconds = numerator / denominator;
    return true;
}
