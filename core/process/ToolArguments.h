#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// What a tool does with the arguments of one call, as far as the program
// calls the tool: the files the call names for the tool to write, and any
// argument that is none the program gives that tool. It knows each tool by
// the options the program generates for it (an allow-list, per tool): an
// option it does not know may write anywhere, so it is never taken for
// harmless. Where the kernel can't hold a tool to its folders, a call from a
// stored list runs only when every argument is known and every file it
// writes is the job's.
namespace ToolArguments {

struct Reading
{
    // The tool is one whose calls the program makes.
    bool knownTool = false;
    // The files the call names for writing, as written (absolute or
    // relative to the tool's working folder).
    QStringList written;
    // Arguments that are no option the program gives the tool, or that the
    // reading can't vouch for (an option file, a filter that writes), each
    // with why.
    QStringList unknown;

    bool fullyKnown() const { return knownTool && unknown.isEmpty(); }
};

// program: the tool's path or name; a variant name ("x264-10bit") reads as
// its tool.
Reading read(const QString &program, const QStringList &arguments);

// The files the call names for writing (read(...).written).
QStringList writtenFiles(const QString &program, const QStringList &arguments);

} // namespace ToolArguments
