/*
 * Chooses the output parser for a sub-job's main process by the program name that its last command
 * starts with, and announces the start. handleCommands() clears the old parser data, notes named
 * pipes and sorts out special chains; other chains go through dispatchMain(), which searches a
 * table and lets dispatchRow() carry out the entry found. Results go into the caller's
 * JobCommandValues, which also supplies the id, state, options, length and report prefix and so
 * has to be filled beforehand. Start texts leave through the update() signal, report lines through
 * sendMessage().
 */
#include "jobs/execution/JobCommandHandler.h"

#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/process/ToolCallQueries.h"
#include "jobs/creation/EncoderSubJobTexts.h"
#include "jobs/execution/ExpectedOutputs.h"

#include <QTime>

#include <algorithm>
#include <iterator>

namespace {

using Channel = ToolProcess::Channel;
using Tool = ToolOutputParser::Tool;
// The table rows point at these lists instead of holding copies. The order inside a list is the
// order in which connectParser() makes its connections, and the list is also stored in
// mainParserChannels.
const QVector<Channel> kOut{Channel::StandardOutput};
const QVector<Channel> kErr{Channel::StandardError};
const QVector<Channel> kErrOut{Channel::StandardError, Channel::StandardOutput};
const QVector<Channel> kOutErr{Channel::StandardOutput, Channel::StandardError};

// Text between the first double quote at or after `from` and the next one;
// empty when there is no such pair.
QString quotedAfter(const QString &text, int from)
{
    const int open = text.indexOf(QLatin1Char('"'), from);
    if (open < 0)
        return QString();
    const int close = text.indexOf(QLatin1Char('"'), open + 1);
    if (close < 0)
        return QString();
    return text.mid(open + 1, close - open - 1);
}

// Text between the last two double quotes.
QString lastQuoted(const QString &text)
{
    const int close = text.lastIndexOf(QLatin1Char('"'));
    // A quote at position 0 has no room for a partner before it. The test also keeps close - 1
    // from becoming -1, which lastIndexOf() would take as a search from the last character.
    if (close <= 0)
        return QString();
    const int open = text.lastIndexOf(QLatin1Char('"'), close - 1);
    if (open < 0)
        return QString();
    return text.mid(open + 1, close - open - 1);
}

bool startsWith(const QString &command, const char *word, Qt::CaseSensitivity cs)
{
    return command.startsWith(QLatin1String(word), cs);
}

// The whole trimmed text has to be a number: "48000" gives 48000, while "48000 Hz" or an empty
// text gives 0. A frame total computed from such a 0 is 0 too.
double optionsAsNumber(const QString &options)
{
    bool ok = false;
    const double value = options.trimmed().toDouble(&ok);
    return ok ? value : 0;
}

} // namespace

// Bundles what one handleCommands() call passes down to the dispatch methods. The list and the
// values are references to the caller's objects, so a Context must not outlive that call; main is
// a copy of the last command. The process may be null, which connectParser() answers with error
// messages.
struct JobCommandHandler::Context
{
    const QStringList &commands;
    ToolProcess *mainProcess;
    JobCommandValues &values;
    QString main;
};

JobCommandHandler::JobCommandHandler(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("jobCommandHandler"));
}

namespace {

// The start messages name the rate mode as the queue's sub-job rows do.
QString startLabel(const char *encoder, const QString &command, const QString &tail)
{
    // The encoder name stays as written in every language, because the label methods pass just the
    // tail through tr(). The rate mode is read from the command itself, so the label follows the
    // options of the call and not a stored setting.
    return QLatin1String(encoder) + QLatin1Char(' ') + EncoderSubJobTexts::ratePassText(command) + QLatin1Char(' ')
           + tail;
}

} // namespace

QString JobCommandHandler::x264Label(const QString &mainCommand)
{
    return startLabel("x264", mainCommand, tr("processing started..."));
}

QString JobCommandHandler::cudaLabel(const QString &mainCommand)
{
    return startLabel("cuda", mainCommand, tr("cuda processing started"));
}

QString JobCommandHandler::x265Label(const QString &mainCommand)
{
    return startLabel("x265", mainCommand, tr("x265 processing started"));
}

QString JobCommandHandler::divX265Label(const QString &mainCommand)
{
    return startLabel("DivX265", mainCommand, tr("DivX265 processing started"));
}

QString JobCommandHandler::kvazaarLabel(const QString &mainCommand)
{
    return startLabel("Kvazaar", mainCommand, tr("Kvazaar processing started"));
}

QString JobCommandHandler::vpxencLabel(const QString &mainCommand)
{
    return startLabel("vpxenc", mainCommand, tr("encoding started..."));
}

// Clearing the parser fields comes before the first return, so an empty or unmatched chain cannot
// leave the parser of an earlier sub-job in the values. The flags are treated differently:
// namedPipe and helperProgress are raised in this code but not lowered, so they have to come in as
// false. Of the tests that follow, the first to match decides, and the table search comes last.
void JobCommandHandler::handleCommands(const QStringList &commands, ToolProcess *mainProcess,
                                       JobCommandValues &values)
{
    sendMessage(JOBS, QStringLiteral("handle commands, size"), int(commands.size()));
    values.mainParser.clear();
    values.mainParserChannels.clear();
    values.parser = nullptr;
    if (commands.isEmpty())
        return;

    if (commands.size() > 1 && commands.at(1).startsWith(QLatin1String("NamedPipe"))) {
        // Only the flag matters here; the list keeps the command as it is.
        QString before;
        QString shortened = commands.at(1);
        adjustNamedPipeCommand(before, shortened, values.namedPipe);
    }

    Context context{commands, mainProcess, values, commands.last()};

    // Applies to chains of exactly three commands whose first two are mencoder and ffmpeg in
    // either order, for example mencoder, ffmpeg, x264. They go to dispatchPair(), which uses
    // wording of its own for some encoders and reports an error for an unknown main command, where
    // dispatchMain() stays silent.
    if (commands.size() == 3) {
        const QString &first = commands.at(0);
        const QString &second = commands.at(1);
        values.mencoderFFmpeg = (first.startsWith(QLatin1String("mencoder")) && second.startsWith(QLatin1String("ffmpeg")))
                                || (first.startsWith(QLatin1String("ffmpeg")) && second.startsWith(QLatin1String("mencoder")));
        if (values.mencoderFFmpeg) {
            dispatchPair(context);
            return;
        }
    }

    const QString &first = commands.first();
    if (first.startsWith(QLatin1String("mplayer")) && !first.contains(QLatin1String("dvd://"))) {
        // The main process of such a chain has no parser; the helper's
        // progress is measured against the input size.
        values.inputSize = fileSize(quotedAfter(first, 0));
        return;
    }
    dispatchMain(context);
}

namespace {

// What a row adds to connecting its parser.
enum class Extra {
    None,
    Mplayer,
    ImgBurn,
    Delaycut,
    MP4Box,
    Mencoder,
    X264,
    Cuda,
    X265,
    VpxEnc,
    DivX265,
    Kvazaar,
    Faac,
    Aften,
    FlacCL,
};

// How the report line follows from the start text: not at all, the start
// text itself, a blank and the start text, or a text of its own.
enum class Report { None, Same, Blank, Own, OwnFixed };

// One table entry: how a tool is recognised, which parser reads it and what is announced. The tool
// value selects the parser; the parser text is a name that is stored in mainParser and shown in
// error messages. Texts that do not apply are empty strings and not null, because dispatchRow()
// reads the first character of log and startText to see whether there is anything to use.
struct DispatchRow
{
    // Compared as a prefix of the command, not as a whole program name: "x264" also matches a
    // command that starts with x264_10bit. A new word that is the beginning of another row's word
    // therefore has to stand behind that row. A command that opens with a quote matches no row.
    const char *word;
    Qt::CaseSensitivity cs;
    Tool tool;
    const char *parser;
    const QVector<Channel> *channels;
    const char *log;        // "connecting main to ..." unless empty
    const char *startText;  // translatable; empty where a label is made
    Report report;
    const char *reportText; // Own: translatable, OwnFixed: as it is
    // True raises helperProgress in the values; false leaves the flag as it was.
    bool helperProgress;
    Extra extra;
};

// In the order the main command is tested; the first row whose word starts
// it decides.
const DispatchRow dispatchRows[] = {
    {"ImgBurn", Qt::CaseSensitive, Tool::ImgBurn, "handleImgBurnOutput", &kOut, "handleImgBurntOutput",
     QT_TRANSLATE_NOOP("JobCommandHandler", "ImgBurn processing started"), Report::OwnFixed, "ImgBurn started...", false,
     Extra::ImgBurn},
    {"delaycut", Qt::CaseSensitive, Tool::Delaycut, "handleDelaycutOutput", &kErrOut, "handleDelaycutOutput",
     QT_TRANSLATE_NOOP("JobCommandHandler", "delaycut processing started..."), Report::None, "", false, Extra::Delaycut},
    {"tsMuxeR", Qt::CaseInsensitive, Tool::TsMuxeR, "handleTsMuxerOutput", &kOut, "handleTsMuxerOutput",
     QT_TRANSLATE_NOOP("JobCommandHandler", "tsMuxeR processing started"), Report::None, "", false, Extra::None},
    {"mkvextract", Qt::CaseInsensitive, Tool::MkvExtract, "handleMkvExtractOutput", &kOut, "handleMkvExtractOutput",
     QT_TRANSLATE_NOOP("JobCommandHandler", "mkvextract processing started"), Report::OwnFixed, "mkvextract started...",
     false, Extra::None},
    {"mkvmerge", Qt::CaseInsensitive, Tool::MkvMerge, "handleMkvMergeOutput", &kOut, "handleMkvMergeOutput",
     QT_TRANSLATE_NOOP("JobCommandHandler", "mkvmerge processing started"), Report::OwnFixed, "mkvmerge started...",
     false, Extra::None},
    {"MP4Box", Qt::CaseInsensitive, Tool::MP4Box, "handleMP4BoxOutput", &kErr, "handleMP4BoxOutput", "", Report::None,
     "", false, Extra::MP4Box},
    {"mencoder", Qt::CaseInsensitive, Tool::Mencoder, "handleMencoderOutput", &kOut, "handleMencoderOutput",
     QT_TRANSLATE_NOOP("JobCommandHandler", "mencoder extraction processing started"), Report::Own,
     QT_TRANSLATE_NOOP("JobCommandHandler", "mencoder/mplayer started..."), false, Extra::Mencoder},
    {"ffmpeg", Qt::CaseInsensitive, Tool::FFmpeg, "handleFFmpegOutput", &kErr, "handleFFmpegOutput",
     QT_TRANSLATE_NOOP("JobCommandHandler", "ffmpeg processing started"), Report::Own,
     QT_TRANSLATE_NOOP("JobCommandHandler", "ffmpeg started..."), false, Extra::None},
    {"x264", Qt::CaseSensitive, Tool::X264, "handleX264Output", &kErr, "handleX264Output", "", Report::Same, "", false,
     Extra::X264},
    {"cuda", Qt::CaseSensitive, Tool::Cuda, "handleCudaOutput", &kErr, "handleCudaOutput", "", Report::Blank, "", false,
     Extra::Cuda},
    {"mp4fpsmod", Qt::CaseSensitive, Tool::Mp4fpsmod, "handleMp4fpsmodOutput", &kErrOut, "handleMp4fpsmodOutput",
     QT_TRANSLATE_NOOP("JobCommandHandler", "mp4fpsmod muxing processing started"), Report::Blank, "", false,
     Extra::None},
    {"bdsup2sub++", Qt::CaseSensitive, Tool::Bdsup2Sub, "handleBdsup2supOutput", &kOutErr, "bdsup22sup++",
     QT_TRANSLATE_NOOP("JobCommandHandler", "subtitle conversion processing started"), Report::Blank, "", false,
     Extra::None},
    {"fhgaacenc", Qt::CaseInsensitive, Tool::Sox, "handleSoxOutput", &kErr, "handleSoxOutput",
     QT_TRANSLATE_NOOP("JobCommandHandler", "sox processing started"), Report::Own,
     QT_TRANSLATE_NOOP("JobCommandHandler", "Sox processing started..."), true, Extra::None},
    {"qaac", Qt::CaseInsensitive, Tool::Qaac, "handleQaacOutput", &kErr, "handleQaacOutput",
     QT_TRANSLATE_NOOP("JobCommandHandler", "Qaac processing started"), Report::Own,
     QT_TRANSLATE_NOOP("JobCommandHandler", "Qaac started..."), false, Extra::None},
    {"fdkaac", Qt::CaseInsensitive, Tool::Fdkaac, "handleFdkaacOutput", &kErr, "handleFdkaacOutput",
     QT_TRANSLATE_NOOP("JobCommandHandler", "fdkaac processing started"), Report::Own,
     QT_TRANSLATE_NOOP("JobCommandHandler", "FDKaac started..."), false, Extra::None},
    {"dcaenc", Qt::CaseInsensitive, Tool::Dcaenc, "handleDcaencOutput", &kErr, "handleDcaencOutput",
     QT_TRANSLATE_NOOP("JobCommandHandler", "dcaenc processing started"), Report::Own,
     QT_TRANSLATE_NOOP("JobCommandHandler", "DCAEnc started..."), false, Extra::None},
    {"opusenc", Qt::CaseInsensitive, Tool::Opusenc, "handleOpusencOutput", &kErr, "handleOpusencOutput",
     QT_TRANSLATE_NOOP("JobCommandHandler", "opusenc processing started"), Report::Own,
     QT_TRANSLATE_NOOP("JobCommandHandler", "OpusEnc started..."), false, Extra::None},
    {"lame", Qt::CaseInsensitive, Tool::Lame, "handleLameOutput", &kErrOut, "handleLameOutput",
     QT_TRANSLATE_NOOP("JobCommandHandler", "LAME processing started"), Report::Own,
     QT_TRANSLATE_NOOP("JobCommandHandler", "LAME started..."), true, Extra::None},
    {"faac", Qt::CaseInsensitive, Tool::Faac, "handleFaacOutput", &kOut, "handleFaacOutput",
     QT_TRANSLATE_NOOP("JobCommandHandler", "Faac processing started"), Report::Own,
     QT_TRANSLATE_NOOP("JobCommandHandler", "FAAC started..."), false, Extra::Faac},
    {"neroaacenc", Qt::CaseInsensitive, Tool::NeroAacEnc, "handleNeroAACEncOutput", &kErr, "handleNeroAACEncOutput",
     QT_TRANSLATE_NOOP("JobCommandHandler", "NeroAACEnc processing started"), Report::Own,
     QT_TRANSLATE_NOOP("JobCommandHandler", "NeroAACEnc started..."), false, Extra::None},
    {"aften", Qt::CaseInsensitive, Tool::Aften, "handleAftenOutput", &kErr, "handleAftenOutput",
     QT_TRANSLATE_NOOP("JobCommandHandler", "Aften processing started"), Report::Own,
     QT_TRANSLATE_NOOP("JobCommandHandler", "Aften started..."), false, Extra::Aften},
    {"oggenc", Qt::CaseInsensitive, Tool::OggEnc, "handleOggEncOutput", &kErr, "handleOggEncOutput",
     QT_TRANSLATE_NOOP("JobCommandHandler", "OggEnc processing started"), Report::Own,
     QT_TRANSLATE_NOOP("JobCommandHandler", "OggEnc started..."), true, Extra::None},
    {"sox", Qt::CaseSensitive, Tool::Sox, "handleSoxOutput", &kErr, "handleSoxOutput",
     QT_TRANSLATE_NOOP("JobCommandHandler", "sox processing started"), Report::Own,
     QT_TRANSLATE_NOOP("JobCommandHandler", "Sox processing started..."), false, Extra::None},
    {"FLACCL", Qt::CaseSensitive, Tool::FlacCL, "handleFlacCLOutput", &kErr, "",
     QT_TRANSLATE_NOOP("JobCommandHandler", "FlacCL processing started"), Report::Own,
     QT_TRANSLATE_NOOP("JobCommandHandler", "FlacCL started..."), false, Extra::FlacCL},
    {"vpxenc", Qt::CaseInsensitive, Tool::VpxEnc, "handlevpxEncOutput", &kErr, "handlevpxEncOutput", "", Report::Same,
     "", false, Extra::VpxEnc},
    {"DivX265", Qt::CaseSensitive, Tool::DivX265, "handleDivX265Output", &kErrOut, "handleDivX265Output", "",
     Report::Blank, "", true, Extra::DivX265},
    {"kvazaar", Qt::CaseSensitive, Tool::Kvazaar, "handleKvazaarOutput", &kErrOut, "handleCommandKvazaar", "",
     Report::Blank, "", true, Extra::Kvazaar},
    {"x265", Qt::CaseSensitive, Tool::X265, "handleX265Output", &kErrOut, "handleX265Output", "", Report::Blank, "",
     false, Extra::X265},
};

// Finds a row by its extra, so that callers do not depend on row numbers: Extra::Mencoder gives 6
// at present. The extra has to occur in the table, since otherwise the result is the number of
// rows, which is no valid index. It should also stand in a single row, because the first one found
// is returned.
int rowOf(Extra extra)
{
    return int(std::find_if(std::begin(dispatchRows), std::end(dispatchRows),
                            [extra](const DispatchRow &row) { return row.extra == extra; })
               - std::begin(dispatchRows));
}

} // namespace

// mplayer is handled ahead of the table because its treatment depends on the length of the chain
// and not just on its name. When no row matches, the method returns without a parser, an
// announcement or an error, and mainParser stays empty as handleCommands() left it.
void JobCommandHandler::dispatchMain(Context &c)
{
    const QString &m = c.main;
    JobCommandValues &v = c.values;

    if (m.startsWith(QLatin1String("mplayer"), Qt::CaseInsensitive)) {
        if (c.commands.size() > 1) {
            // Behind another tool mplayer reads like mencoder.
            dispatchRow(c, rowOf(Extra::Mencoder));
            return;
        }
        connectMain(c, Tool::Mplayer, "handleMplayerOutput", kOut, QStringLiteral("connecting main to handleMplayerOutput"));
        if (!m.contains(QLatin1String("dvd://")))
            v.inputSize = fileSize(lastQuoted(m));
        // mplayer alone plays or dumps: its lines say "processed".
        v.extraction = false;
        announce(c, tr("mplayer processing started..."));
        return;
    }
    for (int index = 0; index < int(std::size(dispatchRows)); ++index) {
        if (m.startsWith(QLatin1String(dispatchRows[index].word), dispatchRows[index].cs)) {
            dispatchRow(c, index);
            return;
        }
    }
}

// Works in a fixed order: connect the parser, carry out the row's extra, then compose and send the
// texts. The extra has to come before the texts because several encoders make their start text
// there, and the report line may be derived from it. The index has to be a valid row number; it is
// not checked.
void JobCommandHandler::dispatchRow(Context &c, int index)
{
    const DispatchRow &row = dispatchRows[index];
    const QString &m = c.main;
    JobCommandValues &v = c.values;

    if (row.extra == Extra::FlacCL)
        sendMessage(JOBS, QStringLiteral("Connecting flaccl to flacclOutputHandler."));
    // An empty log name gives an empty text, which connectMain() does not send. The FLACCL row
    // uses this, as its message has already gone out above.
    const QString log = *row.log ? QStringLiteral("connecting main to ") + QLatin1String(row.log) : QString();
    connectMain(c, row.tool, row.parser, *row.channels, log);
    if (row.helperProgress)
        v.helperProgress = true;

    QString startText = *row.startText ? tr(row.startText) : QString();
    QString reportLine;
    switch (row.extra) {
    case Extra::Delaycut: {
        // The input named by -i (newer versions; older ones take it plainly).
        const CommandText::Command command = CommandText::parse(m);
        ToolArguments::Placement placement;
        ToolArguments::read(command.program, command.arguments, &placement);
        const auto named = std::find_if(placement.files.cbegin(), placement.files.cend(),
                                        [](const ToolArguments::Placement::File &file) {
                                            return file.option == QLatin1String("-i");
                                        });
        // When the call has no file behind -i, inputSize keeps the value it came in with and
        // neither of the two messages is sent.
        if (named != placement.files.cend()) {
            const QString input = named->path;
            v.inputSize = fileSize(input);
            sendMessage(JOBS, QStringLiteral(" delay cut input"), input);
            sendMessage(JOBS, QStringLiteral(" delay input size"), qlonglong(v.inputSize));
        }
        v.extraction = false;
        break;
    }
    case Extra::MP4Box:
        // Whether a split failed is read from what MP4Box said, after its end.
        if (c.mainProcess) {
            const CommandText::Command command = CommandText::parse(m);
            if (ToolArguments::splitsIntoParts(command.program, command.arguments))
                c.mainProcess->setCollectOutput(true);
        }
        // The MP4Box row has an empty start text and Report::None, so both texts are settled here.
        // Grab mode gets a start text and a report line about subtitles; otherwise there is a
        // start text and no report line.
        startText = v.grabMode ? tr("subtitle processing started") : tr("mp4Box processing started");
        if (v.grabMode)
            reportLine = tr("subtitle conversion started...");
        break;
    case Extra::Mencoder: {
        // A stream copied, not encoded: its lines say "extracted".
        const CommandText::Command command = CommandText::parse(m);
        const QVector<ToolArguments::Placement::Option> codecs = ToolArguments::optionsNamed(
            command.program, command.arguments, {QStringLiteral("-oac"), QStringLiteral("-ovc")});
        // One copied stream is enough: -ovc copy together with an encoded audio stream gives true.
        // A call with neither option gives false, so the flag is set afresh in both cases.
        v.extraction = std::any_of(codecs.cbegin(), codecs.cend(), [](const ToolArguments::Placement::Option &codec) {
            return codec.value == QLatin1String("copy");
        });
        break;
    }
    case Extra::X264:
        startText = x264Label(m);
        break;
    case Extra::Cuda:
        startText = cudaLabel(m);
        break;
    case Extra::X265:
        startText = x265Label(m);
        break;
    case Extra::VpxEnc:
        startText = vpxencLabel(m);
        break;
    case Extra::DivX265:
        startText = divX265Label(m);
        break;
    case Extra::Kvazaar:
        startText = kvazaarLabel(m);
        break;
    case Extra::Faac: {
        const double sampleRate = optionsAsNumber(v.options);
        sendMessage(JOBS, QStringLiteral("FaacFrameCount, sampleRate"), sampleRate);
        sendMessage(JOBS, QStringLiteral("FaacFrameCount, m_currentLength"), v.currentLength);
        // An AAC frame holds 1024 samples, so samples per second times seconds divided by 1024 is
        // the number of frames to expect. With options "48000" and a length of 60 this is 48000 *
        // 60 / 1024 = 2812.5. Options that are no number give 0.
        v.faacFrameTotal = sampleRate * v.currentLength / 1024.0;
        break;
    }
    case Extra::Aften:
        // The same calculation with the 1536 samples of an AC-3 frame: 48000 * 60 / 1536 = 1875
        // frames.
        v.aftenFrameTotal = optionsAsNumber(v.options) * v.currentLength / 1536.0;
        break;
    // ImgBurn and FlacCL have their special steps outside this switch. Listing the values instead
    // of using a default lets a compiler warn when a new Extra is not handled here.
    case Extra::None:
    case Extra::Mplayer:
    case Extra::ImgBurn:
    case Extra::FlacCL:
        break;
    }

    // This has to follow the switch above, since Same and Blank use the start text that may have
    // been made there. None leaves reportLine alone instead of clearing it, which is how the line
    // set for MP4Box in grab mode survives.
    switch (row.report) {
    case Report::None:
        break;
    case Report::Same:
        reportLine = startText;
        break;
    case Report::Blank:
        reportLine = QLatin1Char(' ') + startText;
        break;
    case Report::Own:
        reportLine = tr(row.reportText);
        break;
    case Report::OwnFixed:
        reportLine = QString::fromLatin1(row.reportText);
        break;
    }

    // Aften and FlacCL report before they announce.
    const bool reportFirst = row.extra == Extra::Aften || row.extra == Extra::FlacCL;
    if (reportFirst && !reportLine.isEmpty())
        report(c, reportLine);
    announce(c, startText);
    if (row.extra == Extra::ImgBurn)
        emit update(v.subJobId, QStringLiteral("FINISHED ") + QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")),
                    v.state);
    if (!reportFirst && !reportLine.isEmpty())
        report(c, reportLine);
}

// Handles the main command behind a mencoder and ffmpeg pair. x264 and vpxenc reuse their table
// rows, so a change to those rows shows here too. mencoder and cuda connect directly because their
// texts differ from the table's; the extra steps of their rows are skipped, so the mencoder branch
// leaves the extraction flag as it was.
void JobCommandHandler::dispatchPair(Context &c)
{
    const QString &m = c.main;
    if (startsWith(m, "x264", Qt::CaseInsensitive)) {
        dispatchRow(c, rowOf(Extra::X264));
        return;
    }
    if (startsWith(m, "mencoder", Qt::CaseSensitive)) {
        connectMain(c, Tool::Mencoder, "handleMencoderOutput", kOut, QStringLiteral("connecting main to handleMencoderOutput"));
        announce(c, tr("mencoder/mplayer processing started"));
        report(c, tr("mencoder/mplayer started..."));
        return;
    }
    if (startsWith(m, "vpxenc", Qt::CaseInsensitive)) {
        dispatchRow(c, rowOf(Extra::VpxEnc));
        return;
    }
    if (startsWith(m, "cuda", Qt::CaseSensitive)) {
        connectMain(c, Tool::Cuda, "handleCudaOutput", kErr, QStringLiteral("connecting main to handleCudaOutput"));
        const QString mode = EncoderSubJobTexts::ratePassText(m);
        announce(c, QStringLiteral("cuda ") + mode + QLatin1Char(' ') + tr("encoding started..."));
        report(c, QLatin1Char(' ') + tr("(1 pass) encoding started..."));
        return;
    }
    sendMessage(ERROR, tr("Unknown error during job creation !"));
}

// The parser name and its channels are recorded even when no parser gets connected, so a filled
// mainParser does not prove that values.parser is set. That pointer needs a parserState, a process
// and a parser that could be created for the tool; otherwise it is null.
void JobCommandHandler::connectMain(Context &c, ToolOutputParser::Tool tool, const char *parserName,
                                    const QVector<ToolProcess::Channel> &channels, const QString &logText)
{
    if (!logText.isEmpty())
        sendMessage(JOBS, logText);
    c.values.mainParser = QString::fromLatin1(parserName);
    c.values.mainParserChannels = channels;
    if (c.values.parserState)
        c.values.parser = connectParser(c.mainProcess, tool, channels, *c.values.parserState, parserName);
}

// Creates the parser for a tool and feeds it the lines of the given channels. The process is
// passed as its parent, so the caller must neither delete the returned pointer nor use it once the
// process is gone. The result is null when there is no process or no parser could be created.
ToolOutputParser *JobCommandHandler::connectParser(ToolProcess *process, ToolOutputParser::Tool tool,
                                                   const QVector<ToolProcess::Channel> &channels,
                                                   ToolOutputState &state, const char *parserName)
{
    // The parser lives as long as the process it reads.
    ToolOutputParser *parser = process ? ToolOutputParser::create(tool, state, process) : nullptr;
    if (!parser) {
        // One message goes out for each channel that would have been connected, so a tool read on
        // both channels gives two errors. A missing process appears with an empty name.
        for (ToolProcess::Channel channel : channels) {
            const char *signal = channel == ToolProcess::Channel::StandardOutput ? "readyReadStandardOutput()"
                                                                                  : "readyReadStandardError()";
            sendMessage(ERROR, MessageText(tr("Couldn't connect %1->%2 to %3->%4, type: %5"))
                                   .arg(process ? process->objectName() : QString(), QString::fromLatin1(signal),
                                        QStringLiteral("parser"), QString::fromLatin1(parserName))
                                   .arg(int(Qt::AutoConnection)));
        }
        return nullptr;
    }
    // Whole lines, the unfinished last one included, all before the process
    // reports its end: the last progress never follows the result check.
    for (ToolProcess::Channel channel : channels) {
        // There is one connection per channel, and its filter passes on the lines of that channel
        // alone. Without the filter a parser on two channels would get every line twice. Lines
        // from a channel that is not in the list are dropped. With parser as the context object,
        // the connection ends when the parser is destroyed.
        QObject::connect(process, &ToolProcess::linesRead, parser,
                         [parser, channel](ToolProcess::Channel from, const QStringList &lines) {
                             if (from == channel)
                                 parser->addLines(from, lines);
                         });
    }
    return parser;
}

// Sends the subJobId and state of the values along with the text, so both have to be set before
// handleCommands() is called.
void JobCommandHandler::announce(Context &c, const QString &startText)
{
    emit update(c.values.subJobId, QStringLiteral("0 ### ") + startText, c.values.state);
}

void JobCommandHandler::report(Context &c, const QString &line)
{
    // The line is added after arg() has filled in the prefix, so a percent sign followed by a
    // digit in the line is not replaced by that call.
    sendMessage(REPORT, MessageText(QStringLiteral("%1")).arg(c.values.reportPrefix) + line);
}
