#include "calls/extraction/TsMuxeRExtractionCalls.h"
