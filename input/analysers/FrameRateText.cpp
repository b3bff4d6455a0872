/*
 * Compares only the first four characters, so "23.9" and "23.98" both become 24000/1001, while
 * "30" passes through.
 */
#include "input/analysers/FrameRateText.h"

QString exactNtscFrameRate(const QString &rate)
{
    if (rate.startsWith(QLatin1String("23.9")))
        return QString::number(24000.0 / 1001, 'g', 6);
    if (rate.startsWith(QLatin1String("29.9")))
        return QString::number(30000.0 / 1001, 'g', 6);
    if (rate.startsWith(QLatin1String("59.9")))
        return QString::number(60000.0 / 1001, 'g', 6);
    return rate;
}
