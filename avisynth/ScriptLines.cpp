/*
 * Builds AviSynth calls piece by piece and tidies the end of the script's line list, so that
 * comments and MT mode lines do not pile up. The list is the only state for this: the current MT
 * mode is read back from the lines, so a mode line must keep the form written here. The
 * deinterlacer lookups work on positions in a shared name table.
 */
#include "avisynth/ScriptLines.h"

#include "core/messaging/Messaging.h"
#include "core/tables/Vocabularies.h"

namespace {

const QString mtCall = QStringLiteral("SetMTMode(");

} // namespace

void addArgument(QString &call, bool &first, const QString &value)
{
    if (!first)
        call += QLatin1Char(',');
    first = false;
    call += value;
}

void addNamedArgument(QString &call, bool &first, const QString &name, const QString &value)
{
    addArgument(call, first, name + QLatin1Char('=') + value);
}

QString clipAssignment(const QString &clip)
{
    return clip.isEmpty() ? QString() : clip + QStringLiteral(" = ");
}

QString clipCallPrefix(const QString &clip)
{
    return clip.isEmpty() ? QString() : clipAssignment(clip) + clip + QLatin1Char('.');
}

void addComment(const QString &text, QStringList &script)
{
    if (text.isEmpty())
        return;
    const QString comment = QStringLiteral("# ") + text;
    if (script.contains(comment))
        return;
    // A heading with nothing written under it is dropped. An MT mode line starts with "S", so its
    // trailing comment does not count here.
    if (!script.isEmpty() && script.last().startsWith(QLatin1Char('#')))
        script.removeLast();
    script.append(comment);
}

bool currentMTModeIs(const QStringList &script, const QString &mode)
{
    for (int i = script.size() - 1; i >= 0; --i) {
        const QString &line = script.at(i);
        const int found = line.lastIndexOf(mtCall);
        if (found < 0)
            continue;
        const int start = found + mtCall.size();
        int end = start;
        while (end < line.size() && line.at(end) != QLatin1Char(',') && line.at(end) != QLatin1Char(')'))
            ++end;
        return line.midRef(start, end - start) == mode;
    }
    return false;
}

void addSetMTMode(bool mtDisabled, QStringList &script, const QString &mode, const QString &threads)
{
    if (mtDisabled)
        return;
    // Removing a closing mode line before the check lets an older one count again: after mode 2, a
    // filter and a closing mode 5, asking for 2 drops the 5 line and adds nothing.
    if (!script.isEmpty() && script.last().startsWith(mtCall))
        script.removeLast();
    if (currentMTModeIs(script, mode))
        return;
    QString line = mtCall + mode;
    if (!threads.isEmpty())
        line += QLatin1Char(',') + threads;
    if (!script.isEmpty() && script.last().startsWith(QLatin1String("SetMTMode")))
        script.removeLast();
    script.append(line + QStringLiteral(") # change MT mode"));
}

int deinterlacerIndex(const QString &text)
{
    // An empty text is contained in every name, so without this check it would match the first
    // one.
    if (text.isEmpty())
        return -1;
    for (int i = 0; i < deinterlacerNames.size(); ++i) {
        if (deinterlacerNames.at(i).contains(text, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

bool deinterlacerNeedsAvisynth(const QString &deinterlacer)
{
    const int index = deinterlacerIndex(deinterlacer);
    sendMessage(AVISYNTH, QStringLiteral("  deinterlacerNeedsAvisynth, index"), index);
    // The range depends on the order of deinterlacerNames, so inserting or moving names there
    // changes the answer. The -1 of an unknown name falls outside it.
    return index >= 11 && index <= 18;
}
