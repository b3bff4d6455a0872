/*
 * Answers questions about tool names from the tool table, holding no list of its own.
 */
#include "app/tools/ToolNames.h"

#include "core/tables/ToolTable.h"

namespace ToolNames {

QStringList all()
{
    return ToolTable::modelToolKeys();
}

bool isToolName(const QString &name)
{
    const ToolTable::Tool *tool = ToolTable::find(name);
    return tool && tool->modelField;
}

QStringList modelPushOrder()
{
    return all();
}

QString jobTableKey(const QString &tool)
{
    // A name the table lacks comes back unchanged as its own job key, whereas mainTabKey answers
    // with an empty string.
    const ToolTable::Tool *entry = ToolTable::find(tool);
    return entry ? ToolTable::jobKey(*entry) : tool;
}

QString mainTabKey(const QString &tool)
{
    const ToolTable::Tool *entry = ToolTable::find(tool);
    return entry && entry->modelField ? ToolTable::mainTabField(*entry) : QString();
}

} // namespace ToolNames
