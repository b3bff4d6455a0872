#pragma once

#include <QString>

// Tools print the NTSC frame rates rounded in many ways ("23.98", "29.970",
// "59.94"); the program writes them as the exact rates with six significant
// digits: "23.976", "29.97" and "59.9401". Any other rate text comes back
// unchanged.
QString exactNtscFrameRate(const QString &rate);
