/*
 * Edits encoder calls as argument lists, names a call's rate mode, and builds path, script and
 * subtitle texts for the encoding sub-jobs. A call is split, changed in place by the option
 * helpers and joined again, with the splitting and quoting left to CommandText. The rate naming
 * splits a command itself, picks a reader by the program name or a telltale option, and maps the
 * options found to a translated text. Nothing is kept between calls, and failure shows in the
 * return value: an empty or null result, or false. Only callArguments also sends a message.
 */
#include "jobs/creation/EncoderSubJobTexts.h"

#include "core/CommandText.h"
#include "core/messaging/Messaging.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QObject>

namespace EncoderSubJobTexts {

QStringList arguments(const QString &call, QString *error)
{
    return CommandText::splitArguments(call, error);
}

// An empty list is the one failure sign for callers. An empty call ends here too, and if the
// splitter gave no error text, the call itself is shown in the ERROR.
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

// Compares whole arguments, so "--crf" does not find "--crf=20". To walk through repeated options,
// pass the last hit + 1 as from.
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
    // QStringList::value() gives an empty string past the end, so an option that is the last
    // argument needs no bounds check. The next argument is returned whatever it is, even when it
    // is another option.
    return at >= 0 ? arguments.value(at + 1) : QString();
}

QString lastValueOf(const QStringList &arguments, const QString &option)
{
    const int at = arguments.lastIndexOf(option);
    return at >= 0 ? arguments.value(at + 1) : QString();
}

bool hasOptionValue(const QStringList &arguments, const QString &option, const QString &value)
{
    // Looks past a first occurrence with another value: in "-map 0 -map 1", asking for "-map" with
    // "1" fails at the first pair and succeeds at the second.
    for (int at = arguments.indexOf(option); at >= 0 && at + 1 < arguments.size();
         at = arguments.indexOf(option, at + 1)) {
        if (arguments.at(at + 1) == value)
            return true;
    }
    return false;
}

void removeOption(QStringList &arguments, const QString &option, bool withValue)
{
    // The search resumes at the same index, not the next, because removal moves the following
    // arguments down. With withValue, "x264 --crf 20 --crf 21" loses 1 and its value, finds the
    // second --crf again at 1, and ends as "x264".
    for (int at = arguments.indexOf(option); at >= 0; at = arguments.indexOf(option, at)) {
        arguments.removeAt(at);
        // After the first removal the value sits at the option's old index. The size test covers
        // an option that was the last argument and had no value.
        if (withValue && at < arguments.size())
            arguments.removeAt(at);
    }
}

void removeOptionPair(QStringList &arguments, const QString &option, const QString &value)
{
    // The index advances only when nothing was erased, since the arguments behind an erased pair
    // slide into its place. An option followed by a different value stays.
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

namespace {

// Looks the text up in the "QObject" context, the one QObject::tr uses, because these are free
// functions without a context of their own.
QString passText(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

// "--name=value" or "--name value": the value of the last occurrence; null
// when the option is not there.
QString lastOptionValue(const QStringList &arguments, const QString &option)
{
    // The "=" is part of the prefix so that a longer option is not mistaken for this one:
    // "--pass=" does not match "--passes=2".
    const QString withEquals = option + QLatin1Char('=');
    // Searching from the end makes a repeated option resolve to its last setting: "--bitrate 900
    // --bitrate=1200" gives "1200".
    for (int i = arguments.size() - 1; i >= 0; --i) {
        const QString &argument = arguments.at(i);
        if (argument.startsWith(withEquals))
            return argument.mid(withEquals.size());
        if (argument == option)
            return arguments.value(i + 1, QStringLiteral(""));
    }
    return QString();
}

// Which of the options comes last; empty when none is there.
QString lastOf(const QStringList &arguments, const QStringList &options)
{
    // Position in the call decides, not the order of options: for "--crf 20 --bitrate 900" the
    // result is "--bitrate". The option's name is returned, without its value.
    for (int i = arguments.size() - 1; i >= 0; --i) {
        for (const QString &option : options) {
            if (arguments.at(i) == option || arguments.at(i).startsWith(option + QLatin1Char('=')))
                return option;
        }
    }
    return QString();
}

// x264 and x265 share their rate options: the last of --qp, --bitrate and
// --crf decides the mode, and --pass makes it a pass of a 2-pass encode.
QString x26xPassText(const QStringList &arguments)
{
    // The pass is tested before the rate mode, so "--pass 2 --bitrate 900" is named as a second
    // pass and not as a bitrate encode. Pass 3 is named like pass 2.
    const QString pass = lastOptionValue(arguments, QStringLiteral("--pass"));
    if (pass == QLatin1String("1"))
        return passText("(2pass 1st pass)");
    if (pass == QLatin1String("2") || pass == QLatin1String("3"))
        return passText("(2pass 2nd pass)");
    const QString mode = lastOf(arguments, {QStringLiteral("--qp"), QStringLiteral("-q"), QStringLiteral("--bitrate"),
                                            QStringLiteral("-B"), QStringLiteral("--crf")});
    if (mode == QLatin1String("--qp") || mode == QLatin1String("-q"))
        return passText("(1pass constant quantizer)");
    if (mode == QLatin1String("--bitrate") || mode == QLatin1String("-B"))
        return passText("(1pass bitrate)");
    if (mode == QLatin1String("--crf"))
        return passText("(1pass constant rate factor)");
    return passText("(1pass)");
}

QString vpxencPassText(const QStringList &arguments)
{
    // --pass counts only together with --passes 2. Such a call without --pass 2 is named as the
    // first pass.
    if (lastOptionValue(arguments, QStringLiteral("--passes")) == QLatin1String("2")) {
        return lastOptionValue(arguments, QStringLiteral("--pass")) == QLatin1String("2")
                   ? passText("(2pass 2nd pass)")
                   : passText("(2pass 1st pass)");
    }
    // Lossless is tested ahead of --end-usage, so it wins when both are given. Without either, the
    // call is named a bitrate encode.
    if (lastOptionValue(arguments, QStringLiteral("--lossless")) == QLatin1String("1"))
        return passText("(1pass lossless)");
    const QString usage = lastOptionValue(arguments, QStringLiteral("--end-usage"));
    if (usage == QLatin1String("cq") || usage == QLatin1String("q"))
        return passText("(1pass constant quality)");
    return passText("(1pass bitrate)");
}

// mencoder's "-xvidencopts pass=1:bitrate=900:...".
QString xvidPassText(const QStringList &arguments)
{
    // Takes the sub-options apart at ":" and then at "=": "pass=1:bitrate=900" yields pass "1" and
    // bitrate true, which is named as the first pass of two. A later pass entry replaces an
    // earlier one.
    const QStringList options = lastOptionValue(arguments, QStringLiteral("-xvidencopts")).split(QLatin1Char(':'));
    bool bitrate = false;
    bool quantizer = false;
    QString pass;
    for (const QString &option : options) {
        const QString key = option.section(QLatin1Char('='), 0, 0);
        if (key == QLatin1String("pass"))
            pass = option.section(QLatin1Char('='), 1);
        bitrate = bitrate || key == QLatin1String("bitrate");
        quantizer = quantizer || key == QLatin1String("fixed_quant");
    }
    // Pass 1 alone does not prove a 2-pass encode; a bitrate must be set as well, or the text is
    // "(1pass)".
    if (pass == QLatin1String("1"))
        return bitrate ? passText("(2pass 1st pass)") : passText("(1pass)");
    if (pass == QLatin1String("2"))
        return passText("(2pass 2nd pass)");
    if (quantizer)
        return passText("(1pass constant quantizer)");
    // Without a fixed quantizer Xvid encodes at a bitrate (its own default
    // when none is given).
    return passText("(1pass bitrate)");
}

// These texts carry no parentheses, unlike those of the other encoders. A missing or unlisted
// control mode is named minq.
QString cudaPassText(const QStringList &arguments)
{
    const QString mode = lastOptionValue(arguments, QStringLiteral("--control_mode"));
    if (mode == QLatin1String("vbr"))
        return passText("1pass vbr");
    if (mode == QLatin1String("cbr"))
        return passText("1pass cbr");
    if (mode == QLatin1String("cq"))
        return passText("1pass cq");
    return passText("1pass minq");
}

} // namespace

// The first argument must be the program. Its folder is dropped and its name is compared as a
// lower-case prefix, so "/usr/bin/X264-10bit" is read as x264.
QString ratePassText(const QString &command)
{
    QStringList arguments = CommandText::splitArguments(command);
    // A text the command module cannot split still names its options.
    if (arguments.isEmpty())
        arguments = command.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (arguments.isEmpty())
        return QString();
    // Job runners match the program name in any case.
    const QString program = arguments.first().section(QLatin1Char('/'), -1).toLower();
    // Recognised by its option rather than by program name, so this test comes before the name
    // tests.
    if (arguments.contains(QLatin1String("-xvidencopts")))
        return xvidPassText(arguments);
    if (program.startsWith(QLatin1String("x264")) || program.startsWith(QLatin1String("x265")))
        return x26xPassText(arguments);
    if (program.startsWith(QLatin1String("vpxenc")))
        return vpxencPassText(arguments);
    if (program.startsWith(QLatin1String("cuda")))
        return cudaPassText(arguments);
    if (program.startsWith(QLatin1String("kvazaar"))) {
        // Kvazaar encodes at its quantizer unless a target bitrate is set.
        const QString bitrate = lastOptionValue(arguments, QStringLiteral("--bitrate"));
        return !bitrate.isEmpty() && bitrate != QLatin1String("0") ? passText("(1pass bitrate)")
                                                                    : passText("(1pass constant quantizer)");
    }
    // Just the presence of --bitrate matters here: "--bitrate 0" still counts as a bitrate encode,
    // while the Kvazaar branch treats 0 as not set.
    if (program.startsWith(QLatin1String("divx265")))
        return lastOptionValue(arguments, QStringLiteral("--bitrate")).isNull() ? passText("(1pass)")
                                                                                : passText("(1pass bitrate)");
    return QString();
}

bool isNullOutput(const QString &path)
{
    return path == Platform::nullDevice() || path == QLatin1String("NUL");
}

QString inFolder(const QString &folder, const QString &name)
{
    return folder.isEmpty() ? name : QDir(folder).filePath(name);
}

// Only "/" separates folders. A dot left of the file name, or no dot at all, means there is no
// suffix: "/a.b/clip" with "_1" gives "/a.b/clip_1", and "clip.tar.gz" gives "clip.tar_1.gz".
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
    // The comparison also covers a path without any dot, where dot is -1 and nameStart at least 0.
    return dot < nameStart ? path : path.left(dot);
}

// The text is inserted as it stands, with no escaping. For example, say "hi" now gets triple
// quotes, while say "hi" ends in a quote and gives null.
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

// Walks the script literal by literal and builds a copy, assigned only at the end. True means that
// the new path could be written, not that from was found.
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
        // Triple quotes must be recognised first; otherwise their first two quotes would read as
        // an empty literal and the scan would lose step with the script.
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
        // Compares the content without its quotes, so either quoting form matches. The replacement
        // takes the form that the new path needs, which may differ from the old one.
        if (script.midRef(contentStart, close - contentStart) == from)
            result += literal;
        else
            result += script.midRef(open, end - open);
        at = end;
    }
    // Copies what the loop left over: the text after the last literal, or everything from an
    // unclosed quote on.
    result += script.midRef(at);
    script = result;
    return true;
}

QString assTime(const QString &srtTime)
{
    QString time = srtTime.trimmed();
    time.replace(QLatin1Char(','), QLatin1Char('.'));
    // The hour loses one digit only when it is "00"; "10:00:00,000" keeps both.
    if (time.startsWith(QLatin1String("00")))
        time.remove(0, 1);
    const int dot = time.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        time.truncate(dot + 3);
    return time;
}

// Reads the SRT line by line with start as the state: while it is empty a timing line is sought,
// afterwards lines are collected as text until a blank line writes the event. The style block is
// inserted unchanged, and the events use the style name "Default", so the block has to define it.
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
            // Without a pending timing line there is no event to write, so repeated blank lines
            // add nothing.
            if (start.isEmpty())
                continue;
            ass.append(QStringLiteral("Dialogue: 0, ") + assTime(start) + QLatin1Char(',') + assTime(end)
                       + QStringLiteral(",Default,,0000,0000,0000,,") + text.trimmed());
            start.clear();
            end.clear();
            text.clear();
        } else if (start.isEmpty() && end.isEmpty()) {
            // Two times of the form 00:01:02,345 hold two colons each, hence four. Lines that fail
            // the test are skipped without an error.
            if (line.count(QLatin1Char(':')) != 4 || !line.contains(arrow))
                continue; // a block number
            const QStringList parts = line.split(arrow);
            // Exactly one arrow must divide the line. With a second one the whole conversion
            // stops, and the events gathered so far are dropped.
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
