#pragma once
// One scale for every time limit a test sets or waits on, so the suite passes on
// a loaded 2-core machine: VIDRAX_TEST_TIME_FACTOR (default 4) multiplies each
// limit given in milliseconds. Limits handed to the program under test (silence
// watches, grace periods) scale too, or a sanitized fake tool is ended before it
// speaks.
#include <QtGlobal>
#include <QByteArray>
#include <QString>

namespace TestTimeouts {

inline double factor()
{
    static const double value = [] {
        bool ok = false;
        const double fromEnvironment = qEnvironmentVariable("VIDRAX_TEST_TIME_FACTOR").toDouble(&ok);
        return ok && fromEnvironment >= 1.0 && fromEnvironment <= 100.0 ? fromEnvironment : 4.0;
    }();
    return value;
}

// A limit in milliseconds, scaled.
inline int ms(int milliseconds)
{
    const double scaled = milliseconds * factor();
    return scaled > 2000000000.0 ? 2000000000 : int(scaled);
}

} // namespace TestTimeouts
