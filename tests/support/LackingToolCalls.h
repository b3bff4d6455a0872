#pragma once

#include "core/process/ToolArguments.h"
#include "core/process/ToolCallQueries.h"
#include "support/ModelRuleRows.h"

#include <QFileInfo>
#include <QSet>
#include <QString>
#include <QStringList>

// The calls the program's builders make for a tool Debian lacks, held
// against the tool's table, since the tool can't be run: each call read
// whole, and each option of the table one some call gives (an option no
// builder gives is one a stored call could use and the program never does).
struct LackingToolCalls
{
    explicit LackingToolCalls(const QString &tool) : tool(tool) {}

    // A call of the tool; where expected isn't empty, what it writes.
    void add(const QString &program, const QStringList &arguments, const QStringList &expected = {})
    {
        ++calls;
        ToolArguments::Placement placement;
        const ToolArguments::Reading reading = ToolArguments::read(program, arguments, &placement);
        const QString shown = QStringList(QStringList{program} + arguments).join(QLatin1Char(' '));
        if (!reading.fullyKnown())
            problems << shown + QStringLiteral(": not read whole: ") + reading.unknown.join(QStringLiteral("; "));
        else if (!expected.isEmpty() && reading.written != expected)
            problems << shown + QStringLiteral(": writes ") + reading.written.join(QLatin1Char(' '));
        for (const ToolArguments::Placement::Option &option : qAsConst(placement.options))
            given.insert(option.name);
    }

    // Every command of the tool in a call's text (its chain's others left out).
    void addCallText(const QString &call, const QStringList &expected = {})
    {
        for (const CommandText::Command &command : ToolArguments::chainCommands(call)) {
            if (QFileInfo(command.program).fileName() == tool)
                add(command.program, command.arguments, expected);
        }
    }

    // Every command of the tool in a builder's list, whose entries hold a
    // call before the list separator ("<call> ### <files>") or an action.
    void addCallList(const QStringList &list)
    {
        for (const QString &entry : list)
            addCallText(CommandText::splitOutsideQuotes(entry, CommandText::listSeparator()).value(0));
    }

    // The calls not read whole (or none made): where the sweep holds only
    // some of the builders that call the tool.
    QStringList unreadCalls() const
    {
        QStringList all = problems;
        if (calls == 0)
            all << tool + QStringLiteral(": no call made");
        return all;
    }

    // The problems, and the options of the table no call gave.
    QStringList failures() const
    {
        QStringList all = unreadCalls();
        QStringList neverGiven;
        for (const ToolArguments::TableRow &row : ToolArguments::tableRows()) {
            if (row.table == tool && !given.contains(row.name))
                neverGiven << row.name;
        }
        if (!neverGiven.isEmpty())
            all << tool + QStringLiteral(": options of its table no call gives: ") + neverGiven.join(QLatin1Char(' '));
        return all;
    }

    // The calls an encoder's generator makes of its model with each of
    // settingsOfCalls (prepare readies a fresh model), each writing its last
    // argument.
    template <typename Model, typename Prepare, typename Generate>
    void addGenerated(const QStringList &settingsOfCalls, Prepare prepare, Generate generate)
    {
        for (const QString &settings : settingsOfCalls) {
            Model model;
            prepare(model);
            QStringList notTaken;
            ModelRuleRows::apply(model, settings, notTaken);
            QString refusal;
            QStringList arguments = generate(model, QStringLiteral("/films/clip.mkv"), QStringLiteral("/tmp/w"), false,
                                             &refusal);
            if (!notTaken.isEmpty() || !refusal.isEmpty() || arguments.isEmpty()) {
                problems << settings + QStringLiteral(": no call (") + notTaken.join(QLatin1Char(' ')) + refusal
                                + QLatin1Char(')');
                continue;
            }
            const QString program = arguments.takeFirst();
            add(program, arguments, {arguments.last()});
        }
    }

    QString tool;
    QSet<QString> given;
    QStringList problems;
    int calls = 0;
};
