#include "core/helpers/FrameRates.h"

#include <cmath>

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
