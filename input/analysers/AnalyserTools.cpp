/*
 * Turns configured tool paths and input names into the texts a tool run needs, and reads numbers
 * back from tool output. toolCommand chains resolveToolPath and commandText; both report their own
 * failure as ERROR and answer with a null text, so a caller only tests for emptiness. Nothing here
 * keeps state between calls.
 */
#include "input/analysers/AnalyserTools.h"

#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/process/ToolProcess.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>

#include <cmath>

namespace AnalyserTools {

QString resolveToolPath(const QString &configured, const QString &notSetError, const QString &missingError)
{
    if (configured.trimmed().isEmpty()) {
        sendMessage(ERROR, notSetError);
        return QString();
    }
    const QString path = relativeToAbsolutePath(unquotePath(configured));
    if (!Platform::isExecutableFile(path)) {
        sendMessage(ERROR, MessageText(missingError).arg(path));
        return QString();
    }
    return path;
}

QString toolCommand(const QString &configured, const QString &notSetError, const QString &missingError,
                    const QStringList &arguments)
{
    const QString tool = resolveToolPath(configured, notSetError, missingError);
    // An unresolved tool ends here without a second message, since resolveToolPath has already
    // sent one.
    return tool.isEmpty() ? QString() : commandText(QStringList{tool} + arguments);
}

QString absoluteToolInputPath(const QString &path)
{
    if (path.isEmpty() || QDir::isAbsolutePath(path))
        return path;
    return QFileInfo(path).absoluteFilePath();
}

QString fileProtocolArgument(const QString &path)
{
    if (!path.contains(QLatin1String("://")))
        return path;
    return QStringLiteral("file://") + absoluteToolInputPath(path);
}

QString toolInputPath(const QString &input)
{
    return absoluteToolInputPath(unquotePath(input));
}

QString commandText(const QStringList &programAndArguments)
{
    QString error;
    const QString text = CommandText::join(programAndArguments, &error);
    if (text.isNull()) {
        sendMessage(ERROR, error);
        return QString();
    }
    return text;
}

void logSilence(ToolProcess *process)
{
    // The process is also the context object, so the connection ends with it and the captured
    // pointer is not used after its deletion.
    QObject::connect(process, &ToolProcess::silentFor, process, [process](int seconds) {
        sendMessage(LOG, ToolProcess::silenceNoticeText(process->toolName(), seconds));
    });
}

bool jsonNumber(const QJsonObject &object, const char *key, double &value)
{
    bool ok = false;
    const double number = object.value(QLatin1String(key)).toString().toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return false;
    value = number;
    return true;
}

} // namespace AnalyserTools
