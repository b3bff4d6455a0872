#include "jobs/parsers/ToolParserFamilies.h"

ToolOutputParser *createAudioToolParser(ToolOutputParser::Tool, ToolOutputState &, QObject *)
{
    return nullptr;
}
