#pragma once

// truncateToward0 lives with the other checked conversions.
#include "core/helpers/CheckedNumbers.h"
