/*
 * Remembers given-up runs in one in-memory set that lasts until the process exits, keyed by
 * toolInputKey over program and input.
 */
#include "core/process/ToolStalls.h"

#include "core/process/ToolInputKey.h"

#include <QFileInfo>
#include <QSet>

namespace ToolStalls {

namespace {

QSet<QString> &stalled()
{
    static QSet<QString> runs;
    return runs;
}

} // namespace

void noteGaveUp(const QString &program, const QString &input)
{
    // A pair with an empty half is never stored, and gaveUpOn answers false for it.
    if (!program.isEmpty() && !input.isEmpty())
        stalled().insert(toolInputKey(program, input));
}

void noteAnswered(const QString &program, const QString &input)
{
    // Removing an absent key does nothing, so no earlier noteGaveUp is required.
    stalled().remove(toolInputKey(program, input));
}

bool gaveUpOn(const QString &program, const QString &input)
{
    return !program.isEmpty() && !input.isEmpty() && stalled().contains(toolInputKey(program, input));
}

} // namespace ToolStalls
