#include "support/TestMedia.h"
