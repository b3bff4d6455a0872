#include "jobs/execution/ExpectedOutputs.h"

#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/process/ToolCallQueries.h"

namespace {

const QString placeholder = QStringLiteral("PIPE_PLACEHOLDER");
const QString outputSeparator = QStringLiteral(" ### ");

// Trimmed, without one leading and one trailing double quote.
QString unquoted(QString text)
{
    text = text.trimmed();
    if (text.startsWith(QLatin1Char('"')))
        text.remove(0, 1);
    if (text.endsWith(QLatin1Char('"')))
        text.chop(1);
    return text.trimmed();
}

} // namespace

QString joinExpectedOutputs(const QStringList &files)
{
    if (files.size() == 1 && !files.first().startsWith(QLatin1Char('"')))
        return files.first();
    QStringList quoted;
    for (const QString &file : files)
        quoted << CommandText::quote(file);
    return quoted.join(outputSeparator);
}

QStringList splitExpectedOutputs(const QString &text)
{
    if (text.trimmed().isEmpty())
        return {};
    if (!text.trimmed().startsWith(QLatin1Char('"')))
        return {text};
    QStringList files;
    for (const QString &part : CommandText::splitOutsideQuotes(text.trimmed(), outputSeparator))
        files << unquotePath(part);
    return files;
}

void stripNamedPipePrefix(QString &command)
{
    const int at = command.indexOf(placeholder);
    if (at >= 0) {
        const int blank = command.indexOf(QLatin1Char(' '), at + placeholder.size());
        command = blank < 0 ? QString() : command.mid(blank);
    }
    command = command.trimmed();
}

void adjustNamedPipeCommand(QString &before, QString &command, bool &namedPipe)
{
    before = command;
    stripNamedPipePrefix(command);
    namedPipe = true;
    sendMessage(JOBS, QStringLiteral(" -> command adjusted to"), command);
}

void setTempFile(const QStringList &commands, const QString &subJobOutput, QString &expectedOutputs,
                 QString &mainCall)
{
    mainCall = commands.isEmpty() ? QString() : commands.last();
    if (mainCall.startsWith(QStringLiteral("NamedPipe")))
        stripNamedPipePrefix(mainCall);
    sendMessage(JOBS, QStringLiteral("setTempFile for"), mainCall);
    const QStringList arguments = CommandText::splitArguments(mainCall);
    if (!arguments.isEmpty()) {
        ToolArguments::Reading reading;
        const QStringList made = ToolArguments::madeFiles(arguments.first(), arguments.mid(1), &reading);
        if (reading.knownTool) {
            // A call that names nothing it makes is held to the call itself,
            // which no file is: its check fails rather than pass unchecked.
            // One that fills a folder under names of its own is held to what
            // its record says it makes.
            expectedOutputs = !made.isEmpty()               ? joinExpectedOutputs(made)
                              : !reading.folders.isEmpty() ? subJobOutput.trimmed()
                                                           : mainCall;
            return;
        }
        // A tool without a table of its own: the files its general reading
        // finds named for writing (-o, --output).
        QStringList named;
        for (const QString &file : reading.written) {
            if (file != QLatin1String("/dev/null"))
                named << file;
        }
        if (!named.isEmpty()) {
            expectedOutputs = joinExpectedOutputs(named);
            return;
        }
    }
    if (mainCall.endsWith(QStringLiteral("-std"))) {
        expectedOutputs = unquoted(commands.first());
        return;
    }
    sendMessage(JOBS, QStringLiteral(" currentJobTempFile"), subJobOutput);
    expectedOutputs = subJobOutput.trimmed();
    if (expectedOutputs.isEmpty())
        sendMessage(JOBS, QStringLiteral("No temp file needed,..."));
}
