#include "jobs/parsers/ToolParserFamilies.h"

ToolOutputParser *createMuxingToolParser(ToolOutputParser::Tool, ToolOutputState &, QObject *)
{
    return nullptr;
}
