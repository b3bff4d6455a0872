#include "jobs/execution/JobCommandHandler.h"

#include "core/helpers/PathHelpers.h"
#include "core/messaging/Messaging.h"
#include "jobs/execution/ExpectedOutputs.h"

#include <QTime>

namespace {

using Channel = ToolProcess::Channel;
using Tool = ToolOutputParser::Tool;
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

double optionsAsNumber(const QString &options)
{
    bool ok = false;
    const double value = options.trimmed().toDouble(&ok);
    return ok ? value : 0;
}

} // namespace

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

QString JobCommandHandler::x264Label(const QString &mainCommand)
{
    QString label = QStringLiteral("x264");
    if (mainCommand.contains(QLatin1String(" --pass 1 --bitrate")))
        label += QLatin1String(" (1st pass bitrate)");
    else if (mainCommand.contains(QLatin1String(" --pass 2 --bitrate")))
        label += QLatin1String(" (2nd pass bitrate)");
    else
        label += QLatin1String(" (1 pass)");
    return label + QLatin1Char(' ') + tr("processing started...");
}

QString JobCommandHandler::cudaLabel(const QString &mainCommand)
{
    QString label = QStringLiteral("cuda");
    label += mainCommand.contains(QLatin1String(" --control_mode cq")) ? QLatin1String(" (1 pass cq)")
                                                                         : QLatin1String(" (1 pass bitrate)");
    return label + QLatin1Char(' ') + tr("cuda processing started");
}

QString JobCommandHandler::x265Label(const QString &mainCommand)
{
    QString label = QStringLiteral("x265");
    label += mainCommand.contains(QLatin1String(" -cq ")) ? QLatin1String(" (1 pass cq)")
                                                           : QLatin1String(" (1 pass bitrate)");
    return label + QLatin1Char(' ') + tr("x265 processing started");
}

QString JobCommandHandler::divX265Label()
{
    return QStringLiteral("DivX264 (1 pass bitrate) ") + tr("DivX265 processing started");
}

QString JobCommandHandler::kvazaarLabel()
{
    return QStringLiteral("Kvazaar (1 pass fixed quantizer) ") + tr("Kvazaar processing started");
}

QString JobCommandHandler::vpxencLabel(const QString &mainCommand)
{
    QString label = QStringLiteral("vpxenc");
    if (mainCommand.contains(QLatin1String("--passes=2 --pass=1")))
        label += QLatin1Char(' ') + tr("(2pass 1st pass bitrate)");
    else if (mainCommand.contains(QLatin1String("--passes=2 --pass=2")))
        label += QLatin1Char(' ') + tr("(2pass 2nd pass bitrate)");
    else if (mainCommand.contains(QLatin1String("--passes=1 --pass=1")))
        label += QLatin1Char(' ') + tr("(1 pass bitrate)");
    return label + QLatin1Char(' ') + tr("encoding started...");
}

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

void JobCommandHandler::dispatchMain(Context &c)
{
    const QString &m = c.main;
    JobCommandValues &v = c.values;
    const auto cs = Qt::CaseSensitive;
    const auto ci = Qt::CaseInsensitive;

    if (startsWith(m, "mplayer", ci)) {
        if (c.commands.size() > 1) {
            connectMain(c, Tool::Mencoder, "handleMencoderOutput", kOut, QStringLiteral("connecting main to handleMencoderOutput"));
            v.extraction = m.contains(QLatin1String(" -oac copy")) || m.contains(QLatin1String(" -ovc copy"));
            announce(c, tr("mencoder extraction processing started"));
            report(c, tr("mencoder/mplayer started..."));
            return;
        }
        connectMain(c, Tool::Mplayer, "handleMplayerOutput", kOut, QStringLiteral("connecting main to handleMplayerOutput"));
        if (!m.contains(QLatin1String("dvd://")))
            v.inputSize = fileSize(lastQuoted(m));
        v.extraction = m.contains(QLatin1String(" -bumpaudio"));
        announce(c, tr("mplayer processing started..."));
        return;
    }
    if (startsWith(m, "ImgBurn", cs)) {
        connectMain(c, Tool::ImgBurn, "handleImgBurnOutput", kOut, QStringLiteral("connecting main to handleImgBurntOutput"));
        announce(c, tr("ImgBurn processing started"));
        emit update(v.subJobId, QStringLiteral("FINISHED ") + QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")),
                    v.state);
        report(c, QStringLiteral("ImgBurn started..."));
        return;
    }
    if (startsWith(m, "delaycut", cs)) {
        connectMain(c, Tool::Delaycut, "handleDelaycutOutput", kErrOut, QStringLiteral("connecting main to handleDelaycutOutput"));
        const int option = m.indexOf(QLatin1String(" -i \""));
        if (option >= 0) {
            const QString input = quotedAfter(m, option);
            v.inputSize = fileSize(input);
            sendMessage(JOBS, QStringLiteral(" delay cut input"), input);
            sendMessage(JOBS, QStringLiteral(" delay input size"), qlonglong(v.inputSize));
        }
        v.extraction = false;
        announce(c, tr("delaycut processing started..."));
        return;
    }
    if (startsWith(m, "tsMuxeR", ci)) {
        connectMain(c, Tool::TsMuxeR, "handleTsMuxerOutput", kOut, QStringLiteral("connecting main to handleTsMuxerOutput"));
        announce(c, tr("tsMuxeR processing started"));
        return;
    }
    if (startsWith(m, "mkvextract", ci)) {
        connectMain(c, Tool::MkvExtract, "handleMkvExtractOutput", kOut, QStringLiteral("connecting main to handleMkvExtractOutput"));
        announce(c, tr("mkvextract processing started"));
        report(c, QStringLiteral("mkvextract started..."));
        return;
    }
    if (startsWith(m, "mkvmerge", ci)) {
        connectMain(c, Tool::MkvMerge, "handleMkvMergeOutput", kOut, QStringLiteral("connecting main to handleMkvMergeOutput"));
        announce(c, tr("mkvmerge processing started"));
        report(c, QStringLiteral("mkvmerge started..."));
        return;
    }
    if (startsWith(m, "MP4Box", ci)) {
        connectMain(c, Tool::MP4Box, "handleMP4BoxOutput", kErr, QStringLiteral("connecting main to handleMP4BoxOutput"));
        if (v.grabMode) {
            announce(c, tr("subtitle processing started"));
            report(c, tr("subtitle convertion started..."));
        } else {
            announce(c, tr("mp4Box processing started"));
        }
        return;
    }
    if (startsWith(m, "mencoder", ci)) {
        connectMain(c, Tool::Mencoder, "handleMencoderOutput", kOut, QStringLiteral("connecting main to handleMencoderOutput"));
        v.extraction = m.contains(QLatin1String(" -oac copy")) || m.contains(QLatin1String(" -ovc copy"));
        announce(c, tr("mencoder extraction processing started"));
        report(c, tr("mencoder/mplayer started..."));
        return;
    }
    if (startsWith(m, "ffmpeg", ci)) {
        connectMain(c, Tool::FFmpeg, "handleFFmpegOutput", kErr, QStringLiteral("connecting main to handleFFmpegOutput"));
        announce(c, tr("ffmpeg processing started"));
        report(c, tr("ffmpeg started..."));
        return;
    }
    if (startsWith(m, "x264", cs)) {
        connectMain(c, Tool::X264, "handleX264Output", kErr, QStringLiteral("connecting main to handleX264Output"));
        const QString label = x264Label(m);
        announce(c, label);
        report(c, label);
        return;
    }
    if (startsWith(m, "cuda", cs)) {
        connectMain(c, Tool::Cuda, "handleCudaOutput", kErr, QStringLiteral("connecting main to handleCudaOutput"));
        const QString label = cudaLabel(m);
        announce(c, label);
        report(c, QLatin1Char(' ') + label);
        return;
    }
    if (startsWith(m, "mp4fpsmod", cs)) {
        connectMain(c, Tool::Mp4fpsmod, "handleMp4fpsmodOutput", kErrOut, QStringLiteral("connecting main to handleMp4fpsmodOutput"));
        const QString text = tr("mp4fpsmod muxing processing started");
        announce(c, text);
        report(c, QLatin1Char(' ') + text);
        return;
    }
    if (startsWith(m, "bdsup2sub++", cs)) {
        connectMain(c, Tool::Bdsup2Sub, "handleBdsup2supOutput", kOutErr, QStringLiteral("connecting main to bdsup22sup++"));
        const QString text = tr("subtitle conversion processing started");
        announce(c, text);
        report(c, QLatin1Char(' ') + text);
        return;
    }
    if (startsWith(m, "fhgaacenc", ci)) {
        connectMain(c, Tool::Sox, "handleSoxOutput", kErr, QStringLiteral("connecting main to handleSoxOutput"));
        v.helperProgress = true;
        announce(c, tr("sox processing started"));
        report(c, tr("Sox processing started..."));
        return;
    }
    if (startsWith(m, "qaac", ci)) {
        connectMain(c, Tool::Qaac, "handleQaacOutput", kErr, QStringLiteral("connecting main to handleQaacOutput"));
        announce(c, tr("Qaac processing started"));
        report(c, tr("Qaac started..."));
        return;
    }
    if (startsWith(m, "fdkaac", ci)) {
        connectMain(c, Tool::Fdkaac, "handleFdkaacOutput", kErr, QStringLiteral("connecting main to handleFdkaacOutput"));
        announce(c, tr("fdkaac processing started"));
        report(c, tr("FDKaac started..."));
        return;
    }
    if (startsWith(m, "dcaenc", ci)) {
        connectMain(c, Tool::Dcaenc, "handleDcaencOutput", kErr, QStringLiteral("connecting main to handleDcaencOutput"));
        announce(c, tr("dcaenc processing started"));
        report(c, tr("DCAEnc started..."));
        return;
    }
    if (startsWith(m, "opusenc", ci)) {
        connectMain(c, Tool::Opusenc, "handleOpusencOutput", kErr, QStringLiteral("connecting main to handleOpusencOutput"));
        announce(c, tr("opusenc processing started"));
        report(c, tr("OpusEnc started..."));
        return;
    }
    if (startsWith(m, "lame", ci)) {
        connectMain(c, Tool::Lame, "handleLameOutput", kErrOut, QStringLiteral("connecting main to handleLameOutput"));
        v.helperProgress = true;
        announce(c, tr("LAME processing started"));
        report(c, tr("LAME started..."));
        return;
    }
    if (startsWith(m, "faac", ci)) {
        connectMain(c, Tool::Faac, "handleFaacOutput", kOut, QStringLiteral("connecting main to handleFaacOutput"));
        const double sampleRate = optionsAsNumber(v.options);
        sendMessage(JOBS, QStringLiteral("FaacFrameCount, sampleRate"), sampleRate);
        sendMessage(JOBS, QStringLiteral("FaacFrameCount, m_currentLength"), v.currentLength);
        v.faacFrameTotal = sampleRate * v.currentLength / 1024.0;
        announce(c, tr("Faac processing started"));
        report(c, tr("FAAC started..."));
        return;
    }
    if (startsWith(m, "neroaacenc", ci)) {
        connectMain(c, Tool::NeroAacEnc, "handleNeroAACEncOutput", kErr, QStringLiteral("connecting main to handleNeroAACEncOutput"));
        announce(c, tr("NeroAACEnc processing started"));
        report(c, tr("NeroAACEnc started..."));
        return;
    }
    if (startsWith(m, "aften", ci)) {
        connectMain(c, Tool::Aften, "handleAftenOutput", kErr, QStringLiteral("connecting main to handleAftenOutput"));
        v.aftenFrameTotal = optionsAsNumber(v.options) * v.currentLength / 1536.0;
        report(c, tr("Aften started..."));
        announce(c, tr("Aften processing started"));
        return;
    }
    if (startsWith(m, "oggenc", ci)) {
        connectMain(c, Tool::OggEnc, "handleOggEncOutput", kErr, QStringLiteral("connecting main to handleOggEncOutput"));
        v.helperProgress = true;
        announce(c, tr("OggEnc processing started"));
        report(c, tr("OggEnc started..."));
        return;
    }
    if (startsWith(m, "sox", cs)) {
        connectMain(c, Tool::Sox, "handleSoxOutput", kErr, QStringLiteral("connecting main to handleSoxOutput"));
        announce(c, tr("sox processing started"));
        report(c, tr("Sox processing started..."));
        return;
    }
    if (startsWith(m, "FLACCL", cs)) {
        sendMessage(JOBS, QStringLiteral("Connecting flaccl to flacclOutputHandler."));
        connectMain(c, Tool::FlacCL, "handleFlacCLOutput", kErr, QString());
        report(c, tr("FlacCL started..."));
        announce(c, tr("FlacCL processing started"));
        return;
    }
    if (startsWith(m, "vpxenc", ci)) {
        connectMain(c, Tool::VpxEnc, "handlevpxEncOutput", kErr, QStringLiteral("connecting main to handlevpxEncOutput"));
        const QString label = vpxencLabel(m);
        announce(c, label);
        report(c, label);
        return;
    }
    if (startsWith(m, "DivX265", cs)) {
        connectMain(c, Tool::DivX265, "handleDivX265Output", kErrOut, QStringLiteral("connecting main to handleDivX265Output"));
        v.helperProgress = true;
        const QString label = divX265Label();
        announce(c, label);
        report(c, QLatin1Char(' ') + label);
        return;
    }
    if (startsWith(m, "kvazaar", cs)) {
        connectMain(c, Tool::Kvazaar, "handleKvazaarOutput", kErrOut, QStringLiteral("connecting main to handleCommandKvazaar"));
        v.helperProgress = true;
        const QString label = kvazaarLabel();
        announce(c, label);
        report(c, QLatin1Char(' ') + label);
        return;
    }
    if (startsWith(m, "x265", cs)) {
        connectMain(c, Tool::X265, "handleX265Output", kErrOut, QStringLiteral("connecting main to handleX265Output"));
        const QString label = x265Label(m);
        announce(c, label);
        report(c, QLatin1Char(' ') + label);
        return;
    }
}

void JobCommandHandler::dispatchPair(Context &c)
{
    const QString &m = c.main;
    if (startsWith(m, "x264", Qt::CaseInsensitive)) {
        connectMain(c, Tool::X264, "handleX264Output", kErr, QStringLiteral("connecting main to handleX264Output"));
        const QString label = x264Label(m);
        announce(c, label);
        report(c, label);
        return;
    }
    if (startsWith(m, "mencoder", Qt::CaseSensitive)) {
        connectMain(c, Tool::Mencoder, "handleMencoderOutput", kOut, QStringLiteral("connecting main to handleMencoderOutput"));
        announce(c, tr("mencoder/mplayer processing started"));
        report(c, tr("mencoder/mplayer started..."));
        return;
    }
    if (startsWith(m, "vpxenc", Qt::CaseInsensitive)) {
        connectMain(c, Tool::VpxEnc, "handlevpxEncOutput", kErr, QStringLiteral("connecting main to handlevpxEncOutput"));
        const QString label = vpxencLabel(m);
        announce(c, label);
        report(c, label);
        return;
    }
    if (startsWith(m, "cuda", Qt::CaseSensitive)) {
        connectMain(c, Tool::Cuda, "handleCudaOutput", kErr, QStringLiteral("connecting main to handleCudaOutput"));
        const QString mode = m.contains(QLatin1String(" --control_mode cq")) ? tr("(1 pass cq)") : tr("(1 pass bitrate)");
        announce(c, QStringLiteral("cuda ") + mode + QLatin1Char(' ') + tr("encoding started..."));
        report(c, QLatin1Char(' ') + tr("(1 pass) encoding started..."));
        return;
    }
    sendMessage(ERROR, tr("Unknown error during job creation !"));
}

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

ToolOutputParser *JobCommandHandler::connectParser(ToolProcess *process, ToolOutputParser::Tool tool,
                                                   const QVector<ToolProcess::Channel> &channels,
                                                   ToolOutputState &state, const char *parserName)
{
    // The parser lives as long as the process it reads.
    ToolOutputParser *parser = process ? ToolOutputParser::create(tool, state, process) : nullptr;
    if (!parser) {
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
    for (ToolProcess::Channel channel : channels) {
        QObject::connect(process, &ToolProcess::outputRead, parser,
                         [parser, channel](ToolProcess::Channel from, const QString &text) {
                             if (from == channel)
                                 parser->addText(from, text);
                         });
    }
    // The unfinished last lines count too, before the end is judged.
    QObject::connect(process, &ToolProcess::finished, parser, &ToolOutputParser::finish);
    return parser;
}

void JobCommandHandler::announce(Context &c, const QString &startText)
{
    emit update(c.values.subJobId, QStringLiteral("0 ### ") + startText, c.values.state);
}

void JobCommandHandler::report(Context &c, const QString &line)
{
    sendMessage(REPORT, MessageText(QStringLiteral("%1")).arg(c.values.reportPrefix) + line);
}
