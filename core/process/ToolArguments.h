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
    // Files the tool writes beside a written one under names of its own
    // (VobSub's ".sub" beside its ".idx", a pass's picture-tree data beside
    // its statistics), as paths like those of written.
    QStringList companions;
    // Folders the call names for the tool to make files in under names of
    // its own (sox's temporary files, MP4Box's split parts, tsMuxeR's
    // demuxed streams).
    QStringList folders;
    // The files the call names for reading, as written (standard input and
    // a filter graph's sources left out).
    QStringList inputs;
    // Those of inputs the tool puts into its result as they are
    // (attachments), where a file read for no other purpose ends up.
    QStringList intoResult;
    // Arguments that are no option the program gives the tool, or that the
    // reading can't vouch for (an option file, a filter that writes), each
    // with why.
    QStringList unknown;
    // Those of unknown that no call may use whatever confines its tool (an
    // option that writes where its tool chooses, or starts a program).
    QStringList refused;

    bool fullyKnown() const { return knownTool && unknown.isEmpty(); }
};

// program: the tool's path or name; a variant name ("x264-10bit") reads as
// its tool.
Reading read(const QString &program, const QStringList &arguments);

// The files the call names for writing and their companions
// (read(...).written, then read(...).companions).
QStringList writtenFiles(const QString &program, const QStringList &arguments);

// The options of the tool's table (x264, x265) that name a file it writes,
// or a file or program no call may use; fileOptions adds those naming a file
// it reads. Sorted.
QStringList writingOptions(const QString &program);
QStringList fileOptions(const QString &program);

// The arguments with the tool's own option for where it keeps temporary
// files (sox's --temp) pointing into folder; unchanged for a tool that has
// none. A stored call may name a folder of its own or none (sox then makes
// its file in /tmp, whatever TMPDIR says), and the tool may write only in
// the job's folders.
QStringList withTemporaryFolder(const QString &program, const QStringList &arguments, const QString &folder);

// --- where a call names what it reads, writes and sets ---------------------

// The reading of a call with where each part stands, by the index of its
// argument (among arguments, the program left out): every option the tool's
// table took, with its value, and every file read or written (its
// companions and folders left out), in call order.
struct Placement
{
    struct Option
    {
        QString name;     // as the table names it: "-c" of "-c:v"
        int at = -1;      // the option's argument
        int valueAt = -1; // its value's: -1 for a flag, at for "--name=value"
        QString value;
    };
    enum class Use {
        Read,
        Written,
        // A pass's statistics or log, read again by the next pass.
        PassData
    };
    struct File
    {
        QString path;
        int at = -1;       // the argument naming it
        int optionAt = -1; // the option giving it, -1 for a plain argument
        QString option;
        Use use = Use::Read;
    };
    QVector<Option> options;
    QVector<File> files;
    // The arguments read as no option nor an option's value (a file, a
    // mode, an effect), by index.
    QVector<int> plain;
};

Reading read(const QString &program, const QStringList &arguments, Placement *placement);

} // namespace ToolArguments

namespace ToolArguments {

// One row of the tables the reading goes by: an option, key, mode, filter,
// format, driver or effect of a tool, and what it takes ("flag", "value",
// "input", "output", "statistics", ..., or for a list of names the list's
// kind: "filter", "format", ...). For checking each row against its tool.
struct TableRow
{
    QString table; // the tool ("x264"), or the tool and the list ("ffmpeg filters")
    QString name;
    QString kind;
    // False for a tool Debian lacks: its table holds the options the
    // program's own builders give it, proven by those.
    bool debianShips = true;
};
QVector<TableRow> tableRows();

} // namespace ToolArguments
