/*
 * Checks a custom remix text against one pattern and splits it into arguments only after it has
 * passed.
 */
#include "core/helpers/SoxRemix.h"

#include "core/CommandText.h"

#include <QRegularExpression>

bool isSoxRemixText(const QString &text)
{
    static const QRegularExpression remixPattern(
        QStringLiteral("^\\d+([vp]-?(\\d+(\\.\\d*)?|\\.\\d+))?(,\\d+([vp]-?(\\d+(\\.\\d*)?|\\.\\d+))?)*"
                       "( +\\d+([vp]-?(\\d+(\\.\\d*)?|\\.\\d+))?(,\\d+([vp]-?(\\d+(\\.\\d*)?|\\.\\d+))?)*)*$"));
    return remixPattern.match(text).hasMatch();
}

QStringList soxRemixWords(const QString &text)
{
    // The check comes first because splitting alone would also turn unrelated text into arguments.
    if (!isSoxRemixText(text))
        return QStringList();
    return CommandText::splitArguments(text);
}
