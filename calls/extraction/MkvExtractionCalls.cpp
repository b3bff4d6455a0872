#include "calls/extraction/MkvExtractionCalls.h"
