/*
 * Answers questions about a tool call by having ToolArguments::read fill a Placement and then
 * filtering and regrouping its options and files. Each query that takes a program reads the
 * arguments anew and hands the Reading back when a pointer is given, so the queries share no
 * state. One query ties options to the file they precede, another picks them by name, and the last
 * sorts what a call writes into output, side files and pass statistics. Cutting a chain's text
 * into commands stands apart and needs no reading.
 */
#include "core/process/ToolCallQueries.h"

#include <QMap>

#include <algorithm>

namespace ToolArguments {

QVector<CommandText::Command> chainCommands(const QString &call)
{
    QVector<CommandText::Command> commands;
    for (const QString &text : CommandText::splitOutsideQuotes(call, CommandText::chainSeparator())) {
        const CommandText::Command command = CommandText::parse(text);
        if (!command.isEmpty())
            commands << command;
    }
    return commands;
}

QVector<FileArgument> fileArguments(const QString &program, const QStringList &arguments, Reading *reading)
{
    Placement placement;
    const Reading read = ToolArguments::read(program, arguments, &placement);
    if (reading)
        *reading = read;
    // The plain files and every -i (also one naming no file), by where
    // they stand.
    QMap<int, FileArgument> byPlace;
    for (const Placement::Option &option : qAsConst(placement.options)) {
        // Inputs go in before the files, under the place of their -i, so that the loop below can
        // find them and fill in the path. One without a value has nothing to point at and is
        // skipped.
        if (option.name != QLatin1String("-i") || option.valueAt < 0)
            continue;
        FileArgument input;
        input.at = option.valueAt;
        input.startAt = option.at;
        byPlace.insert(input.startAt, input);
    }
    for (const Placement::File &file : qAsConst(placement.files)) {
        // A place already taken is left alone, so a plain file cannot replace an input entered
        // above.
        if (file.optionAt < 0 && !byPlace.contains(file.at)) {
            FileArgument plain;
            plain.path = file.path;
            plain.at = plain.startAt = file.at;
            plain.written = file.use != Placement::Use::Read;
            byPlace.insert(file.at, plain);
        } else if (file.optionAt >= 0 && byPlace.contains(file.optionAt) && byPlace[file.optionAt].path.isEmpty()) {
            // "concat:a|b" names several: its first part stands for it.
            byPlace[file.optionAt].path = file.path;
        }
    }
    QVector<FileArgument> files;
    int optionsFrom = 0;
    // QMap walks its keys in ascending order, which is call order. For "-itsoffset 5 -i a -i b"
    // the first input starts at 2 and takes the option at 0; optionsFrom then becomes 4, so b,
    // starting at 4, takes none. Options after the last file go to no file.
    for (FileArgument argument : qAsConst(byPlace)) {
        for (const Placement::Option &option : qAsConst(placement.options)) {
            if (option.at >= optionsFrom && option.at < argument.startAt)
                argument.options << option;
        }
        optionsFrom = argument.at + 1;
        files << argument;
    }
    return files;
}

QVector<Placement::Option> optionsNamed(const QString &program, const QStringList &arguments,
                                        const QStringList &names, Reading *reading)
{
    Placement placement;
    const Reading read = ToolArguments::read(program, arguments, &placement);
    if (reading)
        *reading = read;
    QVector<Placement::Option> found;
    for (const Placement::Option &option : qAsConst(placement.options)) {
        if (names.contains(option.name))
            found << option;
    }
    return found;
}

bool splitsIntoParts(const QString &program, const QStringList &arguments, Reading *reading)
{
    const QVector<Placement::Option> splits =
        optionsNamed(program, arguments,
                     {QStringLiteral("--split"), QStringLiteral("-splits"), QStringLiteral("--split-size")},
                     reading);
    // One matching option is enough. "--split size:1G" counts and "--split parts:..." does not,
    // while the other two names count whatever their value.
    return std::any_of(splits.cbegin(), splits.cend(), [](const Placement::Option &option) {
        return option.name != QLatin1String("--split") || !option.value.startsWith(QLatin1String("parts"));
    });
}

namespace {

// The options that name a tool's output, in every table that has one.
bool namesOutput(const QString &option)
{
    for (const char *name : {"-o", "--output", "--output-name", "-of", "-new", "-out", "-dumpfile", "-ao", "-vo"}) {
        if (option == QLatin1String(name))
            return true;
    }
    return false;
}

bool isNullDevice(const QString &path)
{
    return path == QLatin1String("/dev/null") || path == QLatin1String("NUL");
}

} // namespace

QStringList madeFiles(const QString &program, const QStringList &arguments, Reading *reading)
{
    Placement placement;
    const Reading read = ToolArguments::read(program, arguments, &placement);
    if (reading)
        *reading = read;
    QString passes;
    QString pass;
    bool splits = false;
    for (const Placement::Option &option : qAsConst(placement.options)) {
        if (option.name == QLatin1String("--passes"))
            passes = option.value;
        else if (option.name == QLatin1String("--pass"))
            pass = option.value;
        for (const char *split : {"-splits", "-splitx", "-splitz"})
            splits = splits || option.name == QLatin1String(split);
    }
    // Both values are needed: "--pass 1" without "--passes 2" is not taken for a first pass.
    const bool firstOfTwo = passes == QLatin1String("2") && pass == QLatin1String("1");
    // A tool takes one output option: given again, the last one stands.
    int lastOutputOption = -1;
    for (const Placement::File &file : qAsConst(placement.files)) {
        if (file.use == Placement::Use::Written && file.optionAt >= 0 && namesOutput(file.option))
            lastOutputOption = file.optionAt;
    }
    QStringList outputs;
    QStringList beside;
    QStringList statistics;
    for (const Placement::File &file : qAsConst(placement.files)) {
        if (file.use == Placement::Use::Read)
            continue;
        const bool byOption = file.optionAt >= 0 && namesOutput(file.option);
        // With "-o a -o b" lastOutputOption is the place of the second -o, so a is left out of the
        // result altogether.
        if (byOption && file.optionAt != lastOutputOption)
            continue;
        const bool output = file.use == Placement::Use::Written && (file.optionAt < 0 || byOption);
        // Pass data is sorted out first, whichever option names it. A written file counts as
        // output when it is plain or named by an output option; the rest is beside.
        QStringList &into = file.use == Placement::Use::PassData ? statistics : output ? outputs : beside;
        if (!isNullDevice(file.path) && !into.contains(file.path))
            into << file.path;
    }
    // In a first pass a named output is dropped even though it was collected above.
    if (firstOfTwo)
        return beside + statistics;
    if (outputs.isEmpty() && !statistics.isEmpty())
        return statistics;
    // The parts of the one file a call splits (MP4Box's -split*), named
    // from it: that file stands for them, and the caller names the parts.
    if (outputs.isEmpty() && splits && placement.plain.size() == 1)
        return {arguments.value(placement.plain.first())};
    // The null device was left out above, so a call writing there has no outputs and has returned
    // its statistics by now, if it names some.
    return outputs;
}

} // namespace ToolArguments
