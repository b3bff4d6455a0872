#pragma once

#include <QString>
#include <QStringList>

// Every external tool with a path field is known by one fixed, case-sensitive
// name: the name of its path field in GlobalDataModel, its key in the tool
// path table, in the table of known versions and in toolInfos.xml.
// "MediaInfo" (not "mediainfo") and "bdsup2sub++" (with both plus signs) are
// names like the others. The names come from the tool table
// (core/tables/ToolTable.h).
namespace ToolNames {

// The tool names, in the tool table's order.
QStringList all();
bool isToolName(const QString &name);

// The order in which the tool paths are pushed into the models.
QStringList modelPushOrder();

// The key of a tool in the table the job manager receives: the tool name,
// except "Kvazaar", which the jobs know as "kvazaar".
QString jobTableKey(const QString &tool);

// The MainTabModel field that takes the tool's path for the information
// collectors ("tools_ffmpeg" ...); empty for tools the input tab does not use.
QString mainTabKey(const QString &tool);

} // namespace ToolNames
