#pragma once

// The record sits in core so that the main window (gui) can read it too.
#include "core/tables/ToolAdditions.h"
