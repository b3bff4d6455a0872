#include "core/process/ToolStalls.h"

#include <QFileInfo>
#include <QSet>

namespace ToolStalls {

namespace {

QSet<QString> &stalled()
{
    static QSet<QString> runs;
    return runs;
}

// One tool and one file under every name they are reached by.
QString canonical(const QString &path)
{
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return resolved.isEmpty() ? path : resolved;
}

QString key(const QString &program, const QString &input)
{
    return canonical(program) + QChar(0) + canonical(input);
}

} // namespace

void noteGaveUp(const QString &program, const QString &input)
{
    if (!program.isEmpty() && !input.isEmpty())
        stalled().insert(key(program, input));
}

void noteAnswered(const QString &program, const QString &input)
{
    stalled().remove(key(program, input));
}

bool gaveUpOn(const QString &program, const QString &input)
{
    return !program.isEmpty() && !input.isEmpty() && stalled().contains(key(program, input));
}

} // namespace ToolStalls
