/*
 * Builds the command that appends Matroska parts into one file, and finds or redirects the places
 * where later calls read the first part. Both readingJoined and reads take a call apart through
 * eachCommand and parse each command on its own. The replacement covers only file arguments with a
 * known place, while the test looks at every input the tool's reading reports. Nothing is kept
 * between calls.
 */
#include "jobs/creation/LinkedPartsJoin.h"

#include "core/CommandText.h"
#include "core/process/ToolCallQueries.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace LinkedPartsJoin {

namespace {

bool samePath(const QString &a, const QString &b)
{
    // Compares cleaned text without asking the disk: "/t/./a.mkv" matches "/t/a.mkv", but a link
    // to the same file does not. Two empty paths never match.
    return !a.isEmpty() && QDir::cleanPath(a) == QDir::cleanPath(b);
}

// One command of a call: the places (the program is 0) of the files its
// tool reads as file.
QVector<int> placesReading(const QString &command, const QString &file)
{
    QVector<int> places;
    QString error;
    const CommandText::Command parsed = CommandText::parse(command, &error);
    if (parsed.isEmpty() || !error.isEmpty())
        return places;
    for (const ToolArguments::FileArgument &argument :
         ToolArguments::fileArguments(parsed.program, parsed.arguments)) {
        // Files the tool writes are left out, so an output is never redirected to the joined file.
        // Arguments count from 0 without the program, so argument 0 is place 1.
        if (!argument.written && argument.at >= 0 && samePath(argument.path, file))
            places << argument.at + 1;
    }
    return places;
}

// Calls of compound records hold commands joined by the list separator
// (a frame-times step's reader call) and chains of them.
template <typename Each>
QString eachCommand(const QString &call, Each each)
{
    QStringList items = CommandText::splitOutsideQuotes(call, CommandText::listSeparator());
    for (QString &item : items) {
        QStringList commands = CommandText::splitOutsideQuotes(item, CommandText::chainSeparator());
        for (QString &command : commands)
            command = each(command);
        item = commands.join(CommandText::chainSeparator());
    }
    return items.join(CommandText::listSeparator());
}

} // namespace

QString stepKind()
{
    return QStringLiteral("_join");
}

QString joinedFile(const QString &tempFolder, const QString &jobOutput)
{
    // Only the last suffix goes: "film.v2.mp4" becomes "film.v2.joined.mkv".
    return QDir(tempFolder).filePath(QFileInfo(jobOutput).completeBaseName() + QStringLiteral(".joined.mkv"));
}

QString joinCall(const QString &first, const QStringList &following, const QString &joined, QString *error)
{
    QStringList arguments{QStringLiteral("mkvmerge"), QStringLiteral("--ui-language"), QStringLiteral("en_US"),
                          QStringLiteral("-o"), joined, first};
    // Without the "+", mkvmerge would add a part's tracks beside the first file's instead of
    // appending them.
    for (const QString &part : following)
        arguments << QStringLiteral("+") << part;
    return CommandText::join(arguments, error);
}

QString readingJoined(const QString &call, const QString &first, const QString &joined, int *count)
{
    int replaced = 0;
    const QString result = eachCommand(call, [&](const QString &command) {
        QString text = command;
        // The places come from the unchanged command and stay valid, since each replacement swaps
        // one argument for another.
        for (const int place : placesReading(command, first)) {
            const QString changed = CommandText::withArgumentReplaced(text, place, joined);
            if (changed.isNull())
                return command;
            text = changed;
            ++replaced;
        }
        return text;
    });
    if (count)
        *count = replaced;
    return replaced > 0 ? result : call;
}

bool reads(const QString &call, const QString &file)
{
    bool found = false;
    // Used only to visit the commands; the rebuilt text is dropped.
    eachCommand(call, [&](const QString &command) {
        QString error;
        const CommandText::Command parsed = CommandText::parse(command, &error);
        if (!parsed.isEmpty() && error.isEmpty()) {
            const QStringList inputs = ToolArguments::read(parsed.program, parsed.arguments).inputs;
            found = found || std::any_of(inputs.cbegin(), inputs.cend(),
                                         [&file](const QString &input) { return samePath(input, file); });
        }
        return command;
    });
    return found;
}

} // namespace LinkedPartsJoin
