#pragma once

#include <cmath>
#include <limits>

// Truncation toward zero that stays defined for every double: a NaN or an
// infinite value (a division by a zero duration, frame rate or size) gives 0,
// a finite value beyond the target type is held at the type's limit.
template <typename Integer>
Integer truncateToward0(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double truncated = std::trunc(value);
    if (truncated >= static_cast<double>(std::numeric_limits<Integer>::max()))
        return std::numeric_limits<Integer>::max();
    if (truncated <= static_cast<double>(std::numeric_limits<Integer>::min()))
        return std::numeric_limits<Integer>::min();
    return static_cast<Integer>(truncated);
}
