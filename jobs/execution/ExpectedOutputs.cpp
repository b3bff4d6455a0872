#include "jobs/execution/ExpectedOutputs.h"

#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/Messaging.h"
#include "jobs/creation/EncoderSubJobTexts.h"

#include <QRegularExpression>

namespace {

const QString placeholder = QStringLiteral("PIPE_PLACEHOLDER");
const QString outputSeparator = QStringLiteral(" ### ");

// Trimmed, without one leading and one trailing double quote.
QString unquoted(QString text)
{
    text = text.trimmed();
    if (text.startsWith(QLatin1Char('"')))
        text.remove(0, 1);
    if (text.endsWith(QLatin1Char('"')))
        text.chop(1);
    return text.trimmed();
}

// The quoted span that opens at quote (the index of its opening quote). The
// command texts escape a quote or backslash inside a name with a backslash,
// so a name holding '"' reads back whole.
QString quotedSpan(const QString &text, int quote)
{
    QString span;
    for (int i = quote + 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\') && i + 1 < text.size()
            && (text.at(i + 1) == QLatin1Char('"') || text.at(i + 1) == QLatin1Char('\\'))) {
            span += text.at(++i);
            continue;
        }
        if (c == QLatin1Char('"'))
            break;
        span += c;
    }
    return span;
}

// The last "<option> \"...\"" of the command: the quoted text, trimmed. Gives
// the whole command when the option is missing, so the output check fails
// instead of checking some other file.
QString quotedOption(const QString &command, const QString &option, bool *found = nullptr)
{
    const int at = command.lastIndexOf(option + QStringLiteral(" \""));
    if (found)
        *found = at >= 0;
    if (at < 0)
        return command;
    return quotedSpan(command, at + option.size() + 1).trimmed();
}

bool hasQuotedOption(const QString &command, const QString &option)
{
    return command.contains(option + QStringLiteral(" \""));
}

// The text between the last blank-and-quote and the last quote.
QString lastQuotedArgument(const QString &command)
{
    const int open = command.lastIndexOf(QStringLiteral(" \""));
    if (open < 0)
        return QString();
    return quotedSpan(command, open + 1).trimmed();
}

// The text between the last two double quotes.
QString betweenLastTwoQuotes(const QString &command)
{
    const int close = command.lastIndexOf(QLatin1Char('"'));
    if (close <= 0)
        return QString();
    const int open = command.lastIndexOf(QLatin1Char('"'), close - 1);
    if (open < 0)
        return QString();
    return command.mid(open + 1, close - open - 1).trimmed();
}

QString vpxencOutput(const QString &command)
{
    if (!command.contains(QStringLiteral("--passes=2 --pass=1")))
        return quotedOption(command, QStringLiteral(" -o"));
    // The command text quotes the whole argument ("--fpf=/a b.stats"), so
    // the name is read from the split argument, not from the text.
    const QString option = QStringLiteral("--fpf=");
    const QStringList arguments = CommandText::splitArguments(command);
    for (const QString &argument : arguments) {
        if (argument.startsWith(option))
            return argument.mid(option.size());
    }
    return command;
}

QString x264Output(const QString &command)
{
    // A first pass whose stream goes to the null device leaves only its
    // statistics, which x264 writes only when it got frames.
    if (hasQuotedOption(command, QStringLiteral(" --output"))) {
        const QString output = quotedOption(command, QStringLiteral(" --output"));
        if (!EncoderSubJobTexts::isNullOutput(output) || !hasQuotedOption(command, QStringLiteral(" --stats")))
            return output;
        return quotedOption(command, QStringLiteral(" --stats"));
    }
    if (command.contains(QStringLiteral(" --stats ")))
        return quotedOption(command, QStringLiteral(" --stats"));
    return command;
}

QString mencoderOutput(const QString &command)
{
    // A first pass whose encoded frames go to the null device leaves only
    // its pass log.
    if (hasQuotedOption(command, QStringLiteral(" -o"))) {
        const QString output = quotedOption(command, QStringLiteral(" -o"));
        if (!EncoderSubJobTexts::isNullOutput(output) || !hasQuotedOption(command, QStringLiteral(" -passlogfile")))
            return output;
    }
    return quotedOption(command, QStringLiteral("-passlogfile"));
}

QString mp4BoxOutput(const QString &command)
{
    for (const QString &option : {QStringLiteral("-new"), QStringLiteral(" -out"), QStringLiteral(" -flat"),
                                  QStringLiteral(" -hint")}) {
        const int at = command.indexOf(option + QStringLiteral(" \""));
        if (at >= 0)
            return unquoted(command.mid(at + option.size()));
    }
    const int splits = command.indexOf(QStringLiteral(" -splits "));
    if (splits >= 0) {
        const int quote = command.indexOf(QLatin1Char('"'), splits);
        if (quote >= 0)
            return unquoted(command.mid(quote));
    }
    return command;
}

QString mplayerOutput(const QString &command)
{
    if (!command.contains(QStringLiteral("pcm:fast:waveheader:file=")))
        return quotedOption(command, QStringLiteral(" -dumpfile"));
    const QString marker = QStringLiteral("waveheader:file=");
    QString rest = command.mid(command.lastIndexOf(marker) + marker.size()).trimmed();
    int leading = 0;
    while (leading < rest.size() && rest.at(leading) == QLatin1Char('"'))
        ++leading;
    rest.remove(0, leading);
    const int end = rest.indexOf(QLatin1Char('"'));
    return (end < 0 ? rest : rest.left(end)).trimmed();
}

// Named outputs of "mkvextract attachments <input> id:"file" id:"file" ...".
QString mkvextractAttachments(const QString &text)
{
    static const QRegularExpression entry(QStringLiteral("(?:^|\\s)\\d+:(?=\")"));
    QStringList outputs;
    auto it = entry.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        const int quote = match.capturedEnd();
        outputs << quotedSpan(text, quote);
    }
    return joinExpectedOutputs(outputs);
}

QString mkvextractOutput(const QString &command)
{
    QString text = command;
    text.remove(QStringLiteral(" --fullraw"));
    if (text.count(QStringLiteral(":\"")) == 1)
        return unquoted(text.mid(text.indexOf(QStringLiteral(":\"")) + 1));
    if (text.contains(QStringLiteral("attachments")))
        return mkvextractAttachments(text);
    // "<id>:<file>" after the input; the names are read from the split
    // arguments, so a ":" or " ### " inside a name stays in it.
    const QStringList arguments = CommandText::splitArguments(text);
    // The input stands after the mode ("mkvextract tracks <input> ...") or
    // first ("mkvextract <input> tracks ... timestamps_v2 ..."), and every
    // mode's "<id>:<file>" after it is an output.
    const int input = arguments.value(1) == QLatin1String("tracks") ? 2 : 1;
    static const QRegularExpression target(QStringLiteral("^\\d+:(.+)$"),
                                           QRegularExpression::DotMatchesEverythingOption);
    QStringList outputs;
    for (int i = input + 1; i < arguments.size(); ++i) {
        const auto match = target.match(arguments.at(i));
        if (match.hasMatch())
            outputs << match.captured(1);
    }
    return outputs.isEmpty() ? command : joinExpectedOutputs(outputs);
}

QString aftenOutput(const QString &command)
{
    const int at = command.lastIndexOf(QStringLiteral(" - \""));
    if (at < 0)
        return command;
    return unquoted(command.mid(at + 3));
}

QString soxOutput(const QString &command)
{
    for (const QString &type : {QStringLiteral("-t wav"), QStringLiteral("-t wavpcm")}) {
        const int at = command.indexOf(type + QStringLiteral(" \""));
        if (at >= 0)
            return quotedSpan(command, at + type.size() + 1).trimmed();
    }
    return QString();
}

using Rule = QString (*)(const QString &);

struct ToolRule
{
    const char *tool;
    Rule rule;
};

QString ffmpegOutput(const QString &command)
{
    QString text = command;
    setTempFileCommandFFmpeg(text);
    return text;
}

// Tried in order: the first tool name the command starts with decides.
const ToolRule toolRules[] = {
    {"vpxenc", vpxencOutput},
    {"x264", x264Output},
    {"mencoder", mencoderOutput},
    {"MP4Box", mp4BoxOutput},
    {"mplayer", mplayerOutput},
    {"mkvmerge", [](const QString &c) { return quotedOption(c, QStringLiteral(" -o")); }},
    {"mkvextract", mkvextractOutput},
    {"ffmpeg", ffmpegOutput},
    {"delaycut",
     [](const QString &c) {
         return hasQuotedOption(c, QStringLiteral(" -o")) ? quotedOption(c, QStringLiteral(" -o"))
                                                          : betweenLastTwoQuotes(c);
     }},
    {"mp4fpsmod", [](const QString &c) { return quotedOption(c, QStringLiteral(" -o")); }},
    {"bdsup2sub", [](const QString &c) { return quotedOption(c, QStringLiteral(" --output")); }},
    {"DGIndexNV", [](const QString &c) { return quotedOption(c, QStringLiteral(" -o")); }},
    {"DGIndex", [](const QString &c) { return quotedOption(c, QStringLiteral(" -o")); }},
    {"dcaenc", lastQuotedArgument},
    {"opusenc", lastQuotedArgument},
    {"lame",
     [](const QString &c) {
         const int at = c.lastIndexOf(QStringLiteral(" \""));
         return at < 0 ? c : c.mid(at).trimmed();
     }},
    {"qaac", [](const QString &c) { return quotedOption(c, QStringLiteral(" -o")); }},
    {"faac", [](const QString &c) { return quotedOption(c, QStringLiteral(" -o")); }},
    {"fhgaacenc", betweenLastTwoQuotes},
    {"neroAacEnc", [](const QString &c) { return quotedOption(c, QStringLiteral(" -of")); }},
    {"oggenc", [](const QString &c) { return quotedOption(c, QStringLiteral(" -o")); }},
    {"aften", aftenOutput},
    {"sox", soxOutput},
    {"FLACCL", [](const QString &c) { return quotedOption(c, QStringLiteral(" -o")); }},
    {"DivX265", [](const QString &c) { return quotedOption(c, QStringLiteral(" -o")); }},
    {"kvazaar", [](const QString &c) { return quotedOption(c, QStringLiteral(" -o")); }},
    {"fdkaac", [](const QString &c) { return quotedOption(c, QStringLiteral(" -o")); }},
    {"x265", [](const QString &c) { return quotedOption(c, QStringLiteral(" --output")); }},
};

QStringList ffmpegSeveralOutputs(QString text)
{
    sendMessage(TOOLS, QStringLiteral("Checking output of"), text);
    text.remove(QStringLiteral(" -vbsf h264_mp4toannexb -f h264"));
    text.remove(QStringLiteral(" -f h264"));
    QStringList parts = text.split(QStringLiteral("-metadata handler_name="));
    parts.removeFirst();
    QStringList outputs;
    for (QString part : qAsConst(parts)) {
        sendMessage(TOOLS, QStringLiteral(" looking at"), part);
        const int sequence = part.indexOf(QStringLiteral("\" \""));
        if (sequence < 0) {
            sendMessage(TOOLS, QStringLiteral("ignoring"), part);
            continue;
        }
        part.remove(0, sequence + 2);
        const int map = part.indexOf(QStringLiteral("\" -map "));
        if (map >= 0)
            part.truncate(map + 1);
        int cut = part.indexOf(QStringLiteral(" -y -acodec"));
        if (cut < 0)
            cut = part.indexOf(QStringLiteral(" -acodec"));
        if (cut >= 0)
            part.truncate(cut);
        sendMessage(TOOLS, QStringLiteral(" -> ") + part);
        outputs << part;
    }
    return outputs;
}

// Everything before the first quote goes; the rest loses its quotes.
QString firstQuoteCut(const QString &text)
{
    const int quote = text.indexOf(QLatin1Char('"'));
    return unquoted(quote < 0 ? text : text.mid(quote));
}

} // namespace

QString joinExpectedOutputs(const QStringList &files)
{
    if (files.size() == 1 && !files.first().startsWith(QLatin1Char('"')))
        return files.first();
    QStringList quoted;
    for (const QString &file : files)
        quoted << CommandText::quote(file);
    return quoted.join(outputSeparator);
}

QStringList splitExpectedOutputs(const QString &text)
{
    if (text.trimmed().isEmpty())
        return {};
    if (!text.trimmed().startsWith(QLatin1Char('"')))
        return {text};
    QStringList files;
    for (const QString &part : CommandText::splitOutsideQuotes(text.trimmed(), outputSeparator))
        files << unquotePath(part);
    return files;
}

void setTempFileCommandFFmpeg(QString &text)
{
    sendMessage(TOOLS, QStringLiteral("setTempFileCommandFFmpeg"), text);
    const QString handler = QStringLiteral("-metadata handler_name=");
    const int count = text.count(handler);
    sendMessage(TOOLS, QStringLiteral(" 'metadata handler_name'-count"), count);
    if (count > 1) {
        text = ffmpegSeveralOutputs(text).join(outputSeparator);
        return;
    }
    const int named = text.indexOf(handler + QLatin1Char('"'));
    if (named >= 0) {
        text.remove(0, named + handler.size());
        // Past the handler name's closing quote.
        const int close = text.indexOf(QLatin1Char('"'), 1);
        if (close >= 0) {
            text.remove(0, close);
            text = unquoted(text);
        }
    }
    int at = text.indexOf(QStringLiteral("-vcodec copy"));
    if (at >= 0) {
        text.remove(0, at);
        at = text.indexOf(QStringLiteral(" -f avi"));
        if (at < 0)
            at = text.indexOf(QStringLiteral(" -f mov"));
        if (at >= 0)
            text.remove(0, at);
        text = firstQuoteCut(text);
        return;
    }
    at = text.indexOf(QStringLiteral("-acodec copy"));
    if (at < 0)
        at = text.indexOf(QStringLiteral("-acodec"));
    if (at < 0)
        at = text.indexOf(QStringLiteral(" -ar "));
    if (at >= 0) {
        text = firstQuoteCut(text.mid(at));
        return;
    }
    text = text.trimmed();
    const int last = text.lastIndexOf(QStringLiteral(" \""));
    if (last >= 0)
        text = QLatin1Char('"') + quotedSpan(text, last + 1) + QLatin1Char('"');
    text = unquoted(text);
}

void stripNamedPipePrefix(QString &command)
{
    const int at = command.indexOf(placeholder);
    if (at >= 0) {
        const int blank = command.indexOf(QLatin1Char(' '), at + placeholder.size());
        command = blank < 0 ? QString() : command.mid(blank);
    }
    command = command.trimmed();
}

void adjustNamedPipeCommand(QString &before, QString &command, bool &namedPipe)
{
    before = command;
    stripNamedPipePrefix(command);
    namedPipe = true;
    sendMessage(JOBS, QStringLiteral(" -> command adjusted to"), command);
}

void setTempFile(const QStringList &commands, const QString &subJobOutput, QString &expectedOutputs,
                 QString &mainCall)
{
    mainCall = commands.isEmpty() ? QString() : commands.last();
    if (mainCall.startsWith(QStringLiteral("NamedPipe")))
        stripNamedPipePrefix(mainCall);
    sendMessage(JOBS, QStringLiteral("setTempFile for"), mainCall);
    for (const ToolRule &rule : toolRules) {
        if (mainCall.startsWith(QLatin1String(rule.tool))) {
            expectedOutputs = rule.rule(mainCall);
            return;
        }
    }
    if (mainCall.endsWith(QStringLiteral("-std"))) {
        expectedOutputs = unquoted(commands.first());
        return;
    }
    sendMessage(JOBS, QStringLiteral(" currentJobTempFile"), subJobOutput);
    expectedOutputs = subJobOutput.trimmed();
    if (expectedOutputs.isEmpty())
        sendMessage(JOBS, QStringLiteral("No temp file needed,..."));
}
