/*
 * Builds one key from a program and an input by resolving symbolic links in both and joining them
 * with a NUL, which no path can contain.
 */
#include "core/process/ToolInputKey.h"

#include <QFileInfo>

namespace {

QString canonical(const QString &path)
{
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return resolved.isEmpty() ? path : resolved;
}

} // namespace

QString toolInputKey(const QString &program, const QString &input)
{
    return canonical(program) + QChar(0) + canonical(input);
}
