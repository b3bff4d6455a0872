#pragma once

#include <QString>
#include <QTime>

// The main window's start-up lap clock: a time of day, or invalid before the
// first lap. A lap returns the milliseconds since the time it holds (0 when
// it is invalid; across midnight modulo one day) and restarts it.
int takeLap(QTime &clock);

// A lap as start-up traces it: seconds in general format with 6 significant
// digits, followed by "s".
QString lapText(QTime &clock);
