#include "jobs/creation/EncoderSubJobTexts.h"

#include "core/CommandText.h"
#include "core/messaging/Messaging.h"
#include "platform/Paths.h"

#include <QDir>
#include <QObject>

namespace EncoderSubJobTexts {

QStringList arguments(const QString &call, QString *error)
{
    return CommandText::splitArguments(call, error);
}

QStringList callArguments(const QString &call)
{
    QString error;
    const QStringList result = arguments(call, &error);
    if (result.isEmpty())
        sendMessage(ERROR, QObject::tr("The encoder call cannot be read: %1").arg(error.isEmpty() ? call : error));
    return result;
}

QString joined(const QStringList &arguments, QString *error)
{
    return CommandText::join(arguments, error);
}

int indexOfOption(const QStringList &arguments, const QString &option, int from)
{
    return arguments.indexOf(option, from);
}

int lastIndexOfOption(const QStringList &arguments, const QString &option)
{
    return arguments.lastIndexOf(option);
}

QString valueOf(const QStringList &arguments, const QString &option)
{
    const int at = arguments.indexOf(option);
    return at >= 0 ? arguments.value(at + 1) : QString();
}

QString lastValueOf(const QStringList &arguments, const QString &option)
{
    const int at = arguments.lastIndexOf(option);
    return at >= 0 ? arguments.value(at + 1) : QString();
}

bool hasOptionValue(const QStringList &arguments, const QString &option, const QString &value)
{
    for (int at = arguments.indexOf(option); at >= 0 && at + 1 < arguments.size();
         at = arguments.indexOf(option, at + 1)) {
        if (arguments.at(at + 1) == value)
            return true;
    }
    return false;
}

void removeOption(QStringList &arguments, const QString &option, bool withValue)
{
    for (int at = arguments.indexOf(option); at >= 0; at = arguments.indexOf(option, at)) {
        arguments.removeAt(at);
        if (withValue && at < arguments.size())
            arguments.removeAt(at);
    }
}

void removeOptionPair(QStringList &arguments, const QString &option, const QString &value)
{
    for (int at = 0; at + 1 < arguments.size();) {
        if (arguments.at(at) == option && arguments.at(at + 1) == value)
            arguments.erase(arguments.begin() + at, arguments.begin() + at + 2);
        else
            ++at;
    }
}

bool replaceArgument(QStringList &arguments, const QString &from, const QString &to)
{
    bool found = false;
    for (QString &argument : arguments) {
        if (argument == from) {
            argument = to;
            found = true;
        }
    }
    return found;
}

bool isNullOutput(const QString &path)
{
    return path == Platform::nullDevice() || path == QLatin1String("NUL");
}

QString inFolder(const QString &folder, const QString &name)
{
    return folder.isEmpty() ? name : QDir(folder).filePath(name);
}

QString withTextBeforeSuffix(const QString &path, const QString &text)
{
    const int nameStart = path.lastIndexOf(QLatin1Char('/')) + 1;
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < nameStart)
        return path + text;
    return path.left(dot) + text + path.mid(dot);
}

QString withIdBeforeSuffix(const QString &path, const QString &id)
{
    return withTextBeforeSuffix(path, QLatin1Char('_') + id);
}

QString withoutSuffix(const QString &path)
{
    const int nameStart = path.lastIndexOf(QLatin1Char('/')) + 1;
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return dot < nameStart ? path : path.left(dot);
}

QString scriptLiteral(const QString &text)
{
    const QChar quote = QLatin1Char('"');
    if (!text.contains(quote))
        return quote + text + quote;
    // A triple-quoted literal ends at the first """, so it can hold single
    // quotes but neither """ nor a quote at its very end.
    if (text.contains(QLatin1String("\"\"\"")) || text.endsWith(quote))
        return QString();
    return QStringLiteral("\"\"\"") + text + QStringLiteral("\"\"\"");
}

bool replaceScriptPath(QString &script, const QString &from, const QString &to)
{
    const QString literal = scriptLiteral(to);
    if (literal.isNull())
        return false;
    const QLatin1String triple("\"\"\"");
    QString result;
    result.reserve(script.size());
    int at = 0;
    while (at < script.size()) {
        const int open = script.indexOf(QLatin1Char('"'), at);
        if (open < 0)
            break;
        result += script.midRef(at, open - at);
        const bool isTriple = script.midRef(open, 3) == triple;
        const int contentStart = open + (isTriple ? 3 : 1);
        const int close = isTriple ? script.indexOf(triple, contentStart)
                                   : script.indexOf(QLatin1Char('"'), contentStart);
        if (close < 0) {
            // An unterminated literal: nothing after it is a literal.
            at = open;
            break;
        }
        const int end = close + (isTriple ? 3 : 1);
        if (script.midRef(contentStart, close - contentStart) == from)
            result += literal;
        else
            result += script.midRef(open, end - open);
        at = end;
    }
    result += script.midRef(at);
    script = result;
    return true;
}

QString assTime(const QString &srtTime)
{
    QString time = srtTime.trimmed();
    time.replace(QLatin1Char(','), QLatin1Char('.'));
    if (time.startsWith(QLatin1String("00")))
        time.remove(0, 1);
    const int dot = time.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        time.truncate(dot + 3);
    return time;
}

QString srtToAss(const QString &srt, const QString &styleBlock, const QString &playResX, const QString &playResY,
                 QString *syntaxLine)
{
    if (syntaxLine)
        syntaxLine->clear();
    if (srt.trimmed().isEmpty())
        return QString();
    QStringList ass{QStringLiteral("[Script Info]"),
                    QStringLiteral("); Script generated by Vidrax"),
                    QStringLiteral("); https://vidrax.example/"),
                    QStringLiteral("Title: srt to ass conversion"),
                    QStringLiteral("ScriptType: v4.00+"),
                    QStringLiteral("WrapStyle: 0"),
                    QStringLiteral("PlayResX: ") + playResX,
                    QStringLiteral("PlayResY: ") + playResY,
                    QStringLiteral("ScaledBorderAndShadow: yes"),
                    QString(),
                    QString(),
                    styleBlock,
                    QString(),
                    QString(),
                    QStringLiteral("[Events]"),
                    QStringLiteral("Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text")};
    const QLatin1String arrow(" --> ");
    QStringList lines = srt.split(QLatin1Char('\n'));
    lines.append(QString()); // so that the last block ends
    QString start;
    QString end;
    QString text;
    for (const QString &rawLine : qAsConst(lines)) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty()) {
            if (start.isEmpty())
                continue;
            ass.append(QStringLiteral("Dialogue: 0, ") + assTime(start) + QLatin1Char(',') + assTime(end)
                       + QStringLiteral(",Default,,0000,0000,0000,,") + text.trimmed());
            start.clear();
            end.clear();
            text.clear();
        } else if (start.isEmpty() && end.isEmpty()) {
            if (line.count(QLatin1Char(':')) != 4 || !line.contains(arrow))
                continue; // a block number
            const QStringList parts = line.split(arrow);
            if (parts.size() != 2) {
                if (syntaxLine)
                    *syntaxLine = line;
                return QString();
            }
            start = parts.at(0);
            end = parts.at(1);
            start.replace(QLatin1Char(','), QLatin1Char('.'));
            end.replace(QLatin1Char(','), QLatin1Char('.'));
        } else {
            text += QStringLiteral("\\N") + line;
        }
    }
    return ass.join(QLatin1Char('\n'));
}

} // namespace EncoderSubJobTexts
