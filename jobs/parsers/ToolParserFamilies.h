#pragma once

#include "jobs/parsers/ToolOutputParser.h"

// Each family makes the parsers of its tools and returns nullptr for others.
ToolOutputParser *createVideoToolParser(ToolOutputParser::Tool tool, ToolOutputState &state, QObject *parent);
ToolOutputParser *createAudioToolParser(ToolOutputParser::Tool tool, ToolOutputState &state, QObject *parent);
ToolOutputParser *createMuxingToolParser(ToolOutputParser::Tool tool, ToolOutputState &state, QObject *parent);
