#pragma once
// Runs a generated command text the way a job would: the text is split by the
// command-text module (a chain at " | " outside quotes) and started through the
// one tool-process class, never through a shell. Header-only, because the test
// executables link the program's libraries after this support library.
#include "TestTimeouts.h"
#include "core/CommandText.h"
#include "core/process/ToolProcess.h"

#include <QDir>
#include <QSignalSpy>
#include <QString>
#include <QVector>

namespace CommandRun {

struct Result
{
    bool parsed = false;   // the text split into commands
    bool ended = false;    // the run ended within the limit
    ToolProcess::Outcome outcome;
    QString standardOutput;
    QString standardError;
    QString parseError;
    bool succeeded() const { return parsed && ended && outcome.succeeded(); }
};

// The commands of a command text: one tool, or a chain of at most three.
inline QVector<CommandText::Command> commandsOf(const QString &text, QString *error = nullptr)
{
    QVector<CommandText::Command> commands;
    for (const QString &part : CommandText::splitOutsideQuotes(text, CommandText::chainSeparator())) {
        const CommandText::Command command = CommandText::parse(part, error);
        if (command.isEmpty())
            return {};
        commands.append(command);
    }
    return commands;
}

inline Result runOnce(const QString &commandText, const QString &workingFolder, int limitMs)
{
    Result result;
    const QVector<CommandText::Command> commands = commandsOf(commandText, &result.parseError);
    if (commands.isEmpty() || commands.size() > ToolProcess::maxChainLength)
        return result;
    result.parsed = true;
    ToolProcess process;
    if (commands.size() == 1)
        process.setCommand(commands.first());
    else
        process.setChain(commands);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    // The tests' commands write into the tests' own folders, which lie in
    // the system's temporary folder, or where they run.
    QStringList writable{QDir::tempPath()};
    if (!workingFolder.isEmpty())
        writable << workingFolder;
    process.setWriteConfinement(writable, {});
    process.setCollectOutput(true);
    QSignalSpy finished(&process, &ToolProcess::finished);
    if (!process.start())
        return result;
    result.ended = !finished.isEmpty() || finished.wait(TestTimeouts::ms(limitMs));
    if (!result.ended) {
        process.stop();
        return result;
    }
    result.outcome = process.outcome();
    result.standardOutput = process.collectedText(ToolProcess::Channel::StandardOutput);
    result.standardError = process.collectedText(ToolProcess::Channel::StandardError);
    return result;
}

// What a failed run reports: its outcome and the tool's last words.
inline QString failureOf(const Result &result)
{
    return result.outcome.text + QLatin1Char('\n') + result.standardError + result.standardOutput.right(2000) +
           result.parseError;
}

inline Result run(const QString &commandText, const QString &workingFolder = QString(), int limitMs = 60000)
{
    // Debian's mencoder now and then dies of SIGSEGV or a corrupted heap in
    // an Xvid encode while other tests load the machine (never by hand with
    // the same calls and load). The tests judge the calls and what they
    // write, not that crash: a crashed mencoder runs again, up to four
    // times. A job reports such a crash as the tool's, as it must.
    const bool mencoder = commandsOf(commandText).value(0).program.endsWith(QLatin1String("mencoder"));
    for (int attempt = 1;; ++attempt) {
        Result result = runOnce(commandText, workingFolder, limitMs);
        if (!mencoder || attempt == 4 || !result.ended || result.outcome.result != ToolProcess::Result::Crashed)
            return result;
        qWarning("%s", qPrintable(QStringLiteral("mencoder crashed, run again: ") + failureOf(result)));
    }
}

} // namespace CommandRun
