#include "calls/extraction/MplayerDumpCalls.h"
