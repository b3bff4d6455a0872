#include "core/helpers/FrameRates.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
constexpr double tolerance = 0.005;
}

bool isFrameRate(double fps, double nominal)
{
    return std::abs(fps - nominal) < tolerance;
}

bool isNtscFrameRate(double fps, double nominal)
{
    return std::abs(fps - nominal * 1000.0 / 1001.0) < tolerance;
}

bool isFrameRateOrNtsc(double fps, double nominal)
{
    return isFrameRate(fps, nominal) || isNtscFrameRate(fps, nominal);
}

namespace {

// The times of a version 2 text in showing order; the header and anything
// that is no number are left out.
std::vector<double> frameTimes(const QString &timecodes)
{
    std::vector<double> times;
    const QStringList lines = timecodes.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (int i = 1; i < lines.size(); ++i) {
        bool ok = false;
        const double time = lines.at(i).trimmed().toDouble(&ok);
        // Stamps beyond what a time code file can hold are damage, not times.
        if (ok && std::abs(time) < 9.0e15)
            times.push_back(time);
    }
    std::sort(times.begin(), times.end());
    return times;
}

} // namespace

double topFrameRate(const QString &timecodes)
{
    return topFrameRate(frameTimes(timecodes));
}

bool isVariableFrameTimes(const std::vector<double> &times)
{
    return isVariableFrameTimes(std::vector<std::vector<double>>{times});
}

bool isVariableFrameTimes(const std::vector<std::vector<double>> &runs)
{
    // Steps are compared as doubles: stamps read from a file may be any
    // 64-bit values, whose differences would overflow.
    bool referenceKnown = false;
    double referenceStep = 0;
    for (const std::vector<double> &times : runs) {
        if (times.size() < 3)
            continue;
        if (!referenceKnown) {
            referenceStep = times[1] - times[0];
            referenceKnown = true;
        }
        for (size_t i = 1; i < times.size(); ++i) {
            if (std::fabs(times[i] - times[i - 1] - referenceStep) > 3)
                return true;
        }
    }
    return false;
}

double topFrameRate(const std::vector<double> &times)
{
    std::vector<double> durations;
    for (size_t i = 1; i < times.size(); ++i) {
        if (times[i] > times[i - 1])
            durations.push_back(times[i] - times[i - 1]);
    }
    if (durations.size() < 2)
        return 0;
    // Only the tenth shortest is needed: no sort of the whole list.
    const auto tenth = durations.begin() + long(durations.size() / 10);
    std::nth_element(durations.begin(), tenth, durations.end());
    const double shortest = *tenth;
    // Whole milliseconds: a 60 fps stream alternates 16 and 17 ms, so the
    // durations near the shortest are averaged.
    double sum = 0;
    int count = 0;
    for (const double duration : durations) {
        if (std::abs(duration - shortest) <= 1.5) {
            sum += duration;
            ++count;
        }
    }
    const double rate = 1000.0 * count / sum;
    static const double common[] = {10,  12, 12.5, 15, 20, 24000.0 / 1001, 24,  25,  30000.0 / 1001, 30,
                                    48,  50, 60000.0 / 1001, 60,  72, 90, 100, 120000.0 / 1001, 120, 144, 240};
    double nearest = common[0];
    for (const double candidate : common) {
        if (std::abs(rate - candidate) < std::abs(rate - nearest))
            nearest = candidate;
    }
    if (std::abs(rate / nearest - 1) <= 0.005)
        return nearest;
    return std::round(rate * 1000) / 1000;
}

double timecodesSpan(const QString &timecodes)
{
    const std::vector<double> times = frameTimes(timecodes);
    const size_t n = times.size();
    if (n < 2)
        return 0;
    return (times[n - 1] - times[0] + (times[n - 1] - times[n - 2])) / 1000.0;
}
