/*
 * Measures start-up laps; lapText() also restarts the clock, through takeLap().
 */
#include "app/startup/StartClock.h"

namespace {
constexpr int millisecondsPerDay = 24 * 60 * 60 * 1000;
}

int takeLap(QTime &clock)
{
    const QTime now = QTime::currentTime();
    int elapsed = 0;
    // From 23:59:59 to 00:00:01 msecsTo() gives -86398000; adding a day makes 2000.
    if (clock.isValid())
        elapsed = ((clock.msecsTo(now) % millisecondsPerDay) + millisecondsPerDay) % millisecondsPerDay;
    clock = now;
    return elapsed;
}

QString lapText(QTime &clock)
{
    return QString::number(takeLap(clock) / 1000.0, 'g', 6) + QLatin1Char('s');
}
