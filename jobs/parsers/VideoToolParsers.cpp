#include "jobs/parsers/ToolParserFamilies.h"

ToolOutputParser *createVideoToolParser(ToolOutputParser::Tool, ToolOutputState &, QObject *)
{
    return nullptr;
}
