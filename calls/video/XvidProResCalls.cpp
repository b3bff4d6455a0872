/*
 * Turns a decoder call and the encoder generator's option texts or calls into the finished command
 * lines for Xvid and ProRes. Both entry points fetch the decoder call first, since the encoder
 * side is built around its text, and ask for the information entry last, because that takes the
 * finished encoder calls. Xvid rewrites the decoder call itself once per pass, while ProRes either
 * merges with a lone ffmpeg decoder or reads raw video from a pipe. Expected pieces of text are
 * checked before they are replaced, and a failure at any step gives an empty list.
 */
#include "calls/video/XvidProResCalls.h"

#include "calls/decoder/DecoderCalls.h"
#include "calls/records/VideoCallContext.h"
#include "calls/video/VideoCallList.h"
#include "core/CommandText.h"
#include "core/helpers/AspectRatios.h"
#include "core/helpers/PathHelpers.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/tables/FileTypes.h"
#include "encoders/OtherEncoderCommandLines.h"
#include "platform/Paths.h"

#include <QDir>
#include <QObject>

namespace {

// Edits of a command text touch only its option part: a quoted path that
// happens to hold " -ovc raw" or "ffmpeg -y -i -" keeps it.
QString replaceOutsideQuotes(const QString &text, const QString &from, const QString &to)
{
    // Splitting and rejoining replaces every occurrence outside quotes. When from does not occur,
    // the text comes back unchanged and no error is raised, so callers that depend on the
    // replacement test with containsOutsideQuotes first.
    return CommandText::splitOutsideQuotes(text, from).join(to);
}

// Always returns false, so that a bool function can report and fail in one statement; functions
// returning a QString call it and then return an empty string themselves.
bool refuseCall(const QString &what)
{
    sendMessage(ERROR, QObject::tr("Cannot build the encoding call: %1").arg(what));
    return false;
}

// Accepts only values above zero: empty text, "0" and "-1" fail. With integer set "25.5" fails
// too, and a fraction such as "24000/1001" fails either way.
bool isNumber(const QString &text, bool integer)
{
    bool ok = false;
    const double value = integer ? text.toInt(&ok) : text.toDouble(&ok);
    return ok && value > 0;
}

// The encoder call cut after "-f mov", writing to output instead of the
// generator's own file.
QString withFinalOutput(const QString &encoder, const QString &output)
{
    // Only the last stage of a chained call is edited; the stages before it are joined back as
    // they were.
    QStringList parts = CommandText::splitOutsideQuotes(encoder, CommandText::chainSeparator());
    QString error;
    QStringList arguments = CommandText::splitArguments(parts.last(), &error);
    int format = -1;
    // The loop runs on after a match, so the last "-f mov" counts. An earlier "-f rawvideo" that
    // describes the input is not taken for it.
    for (int i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("-f") && arguments.at(i + 1) == QLatin1String("mov"))
            format = i;
    }
    if (format < 0)
        return QString();
    // Everything behind "mov" is dropped, the generator's own file included: "-f mov a.mov" with
    // the output b.mov becomes "-f mov b.mov".
    arguments = arguments.mid(0, format + 2);
    arguments << unquotePath(output);
    parts.last() = CommandText::join(arguments, &error);
    if (parts.last().isEmpty())
        return QString();
    return parts.join(CommandText::chainSeparator());
}

} // namespace

// The path does not depend on the pass, so all passes of a job that are not discarded name the
// same file. A kept intermediate lies beside the output, otherwise it goes to the temp folder, or
// is a bare file name when there is none.
QString xvidOutputFile(const QString &outputPath, bool keepIntermediate, const QString &tempFolder,
                       const StreamNode *inputStream)
{
    QString result;
    if (keepIntermediate) {
        result = outputPath;
        // Only a dot behind the last slash starts an extension: "/out/film.mkv" is cut to
        // "/out/film", while "/out/my.dir/film" stays whole.
        const int dot = result.lastIndexOf(QLatin1Char('.'));
        if (dot > result.lastIndexOf(QLatin1Char('/')))
            result.truncate(dot);
    } else if (!tempFolder.isEmpty()) {
        result = tempFolder + QLatin1Char('/') + getFileName(outputPath);
    } else {
        result = getFileName(outputPath);
    }
    result = QDir::toNativeSeparators(QDir::cleanPath(result + QStringLiteral(".avi")));
    // mencoder must never write over the file it reads.
    if (inputStream && result == QDir::toNativeSeparators(inputStream->input())) {
        // The suffix goes in front of the extension, so "film.avi" becomes "film_temp.avi" and is
        // still an avi file by name.
        const int dot = result.lastIndexOf(QLatin1Char('.'));
        result.insert(dot > result.lastIndexOf(QLatin1Char('/')) ? dot : result.size(), QStringLiteral("_temp"));
    }
    return result;
}

// Appends one call for the pass, or leaves calls untouched and returns false. The decoder call is
// only read, so that each pass starts from the same text.
bool appendXvidPassCall(const QStringList &optionTexts, int passIndex, const QString &decoderCall,
                        const QString &container, bool keepIntermediate, int passCount,
                        const VideoCallContext &context, QStringList &calls)
{
    const QString options = optionTexts.value(passIndex);
    QString call;
    // ffmpeg decodes into a mencoder stage that waits for the options;
    // otherwise mencoder's own decoding call becomes the encoding call, also
    // where ffmpeg makes a variable rate constant in front of it.
    const QStringList stages = CommandText::splitOutsideQuotes(decoderCall, CommandText::chainSeparator());
    const QString firstProgram = CommandText::parse(stages.first()).program;
    const QString lastProgram = CommandText::parse(stages.last()).program;
    const QString marker = QStringLiteral("!XVIDENCOPTS!");
    if (firstProgram != QLatin1String("ffmpeg")
        || (lastProgram == QLatin1String("mencoder") && !CommandText::containsOutsideQuotes(decoderCall, marker))) {
        const QString rawOutput = QStringLiteral(" -of rawvideo -o -");
        if (!CommandText::containsOutsideQuotes(decoderCall, rawOutput))
            return refuseCall(QObject::tr("the mencoder decoder call writes no raw video"));
        // The raw output is replaced whole, "-o -" included, so the call has no output until the
        // end of this function adds one. "mencoder a.avi -ovc raw -of rawvideo -o -" becomes
        // "mencoder a.avi -ovc xvid -xvidencopts" plus the options; a leftover "-ovc raw" would
        // name a second video codec.
        call = replaceOutsideQuotes(decoderCall, rawOutput, QStringLiteral(" -ovc xvid -xvidencopts ") + options);
        call = replaceOutsideQuotes(call, QStringLiteral(" -really-quiet"), QString());
        call = replaceOutsideQuotes(call, QStringLiteral(" -ovc raw"), QString());
    } else {
        // A lone ffmpeg call also gets here; without the marker it has no mencoder stage to take
        // the options and is refused.
        if (!CommandText::containsOutsideQuotes(decoderCall, marker))
            return refuseCall(QObject::tr("the decoder call has no place for the Xvid options"));
        call = replaceOutsideQuotes(decoderCall, marker, options);
    }

    const QString out = xvidOutputFile(context.output, keepIntermediate, context.tempFolder, context.videoStream);
    const VidraxModel *model = context.model;
    // The null device is used for the first of exactly two passes, or for a single call that is
    // itself a first pass ("pass=1..."). With three passes the first one still writes to the file.
    const bool discardFirstPass = passIndex == 0 && model->getBool(QStringLiteral("discard1stPass"))
                                  && (passCount == 2 || (passCount == 1 && options.startsWith(QLatin1String("pass=1"))));
    const QString target = quotePath(discardFirstPass ? Platform::nullDevice() : out);
    if (target.isEmpty())
        return false;
    if (discardFirstPass) {
        call += QStringLiteral(" -o ") + target;
    } else if (container == QLatin1String("avi") || container == QLatin1String("mp4") || container == QLatin1String("mkv")) {
        // The picture size is needed only for the aspect value in the avi header, so an unknown
        // size does not stop a discarded pass or a raw stream.
        const int width = model->getInt(QStringLiteral("videoWidth"));
        const int height = model->getInt(QStringLiteral("videoHeight"));
        if (width <= 0 || height <= 0)
            return refuseCall(QObject::tr("the Xvid picture size is unknown"));
        const QString aspect =
            fractionToDecimalString(model->getString(QStringLiteral("pixelAspectRatio")), width, height);
        if (!isNumber(aspect, false))
            return refuseCall(QObject::tr("the Xvid pixel aspect ratio is not a number"));
        call += QStringLiteral(" -force-avi-aspect ") + aspect + QStringLiteral(" -of avi -o ") + target;
    } else {
        call += QStringLiteral(" -of rawvideo -o ") + target;
    }
    calls << call;
    return true;
}

// Each call already contains its decoder, so the list holds the information entry followed
// directly by the passes, with no decoder entry of its own.
QStringList generateXvidCall(VideoCallContext &context, bool &flag)
{
    const QString decoderCall = generateDecoderCall(context);
    if (decoderCall.isEmpty())
        return {};
    const QStringList options = generateXvidCommandLine(context.model, context.output, context.tempFolder,
                                                        context.miscElement.noMuxAndSplit);
    if (options.isEmpty())
        return {};
    const QString container = containerForExtension(context.output);
    QStringList calls;
    for (int pass = 0; pass < options.size(); ++pass) {
        // Calls of earlier passes are thrown away with the local list when a later one fails.
        if (!appendXvidPassCall(options, pass, decoderCall, container, context.miscElement.keepIntermediate,
                                options.size(), context, calls))
            return {};
    }
    const QString infos = checkedInformationEntry(context, calls, flag);
    if (infos.isEmpty())
        return {};
    return QStringList{infos} + calls;
}

// Returns the encoder call, or an empty string after an ERROR. decoderCall is changed as well: it
// is cleared when its work has moved into the returned call, and otherwise stays as the stage that
// feeds it.
QString assembleProResCall(const QString &encoderCall, QString &decoderCall, const VideoCallContext &context,
                           bool finalOutput)
{
    const QString rawInput = QStringLiteral("ffmpeg -y -i -");
    if (!encoderCall.startsWith(rawInput)) {
        refuseCall(QObject::tr("the ProRes call does not read raw video"));
        return QString();
    }
    QString encoder;
    // Only a lone ffmpeg decoder merges with the encoder; an ffmpeg in front
    // of mencoder feeds mencoder.
    if (decoderCall.startsWith(QLatin1String("ffmpeg"))
        && !CommandText::containsOutsideQuotes(decoderCall, CommandText::chainSeparator())) {
        // One ffmpeg call decodes and encodes: the encoding options take the
        // place of the raw-video output, at 10-bit 4:2:2.
        const QString options = replaceOutsideQuotes(encoderCall, rawInput, QString());
        const QString rawOutput = QStringLiteral(" -f rawvideo -");
        if (!CommandText::containsOutsideQuotes(decoderCall, rawOutput)) {
            refuseCall(QObject::tr("the ffmpeg decoder call writes no raw video"));
            return QString();
        }
        // The blank after yuv422p keeps yuv422p10le from matching. It has to stay in the
        // replacement, because the raw output searched for next begins with a blank.
        QString merged = replaceOutsideQuotes(decoderCall, QStringLiteral(" -pix_fmt yuv422p "),
                                              QStringLiteral(" -pix_fmt yuv422p10le "));
        merged = replaceOutsideQuotes(merged, rawOutput, QStringLiteral(" ") + options);
        merged = replaceOutsideQuotes(merged, QStringLiteral(" -v -10"), QString());
        merged = replaceOutsideQuotes(merged, QStringLiteral("ffmpeg -i"), QStringLiteral("ffmpeg -y -i"));
        // Job files are rewritten on every run: the call must overwrite.
        const QString program = QStringLiteral("ffmpeg ");
        // Covers calls with other options before "-i": "ffmpeg -threads 2 -i a.mkv" becomes
        // "ffmpeg -y -threads 2 -i a.mkv". Looking for -y among the split arguments avoids a match
        // inside a path.
        if (merged.startsWith(program) && !CommandText::splitArguments(merged).contains(QStringLiteral("-y")))
            merged.insert(program.size() - 1, QStringLiteral(" -y"));
        encoder = merged;
        decoderCall.clear();
    } else {
        // Raw video carries no header, so size and pixel format must be given on the command line.
        // Without a filtering model the texts stay empty and the number check below refuses the
        // call.
        const VidraxModel *filtering = context.filteringModel;
        const QString width = filtering ? filtering->getString(QStringLiteral("outputWidth")) : QString();
        const QString height = filtering ? filtering->getString(QStringLiteral("outputHeight")) : QString();
        const QString frameRate = filtering ? filtering->getString(QStringLiteral("outputFramerate")) : QString();
        const MiscModelJobElement &misc = context.miscElement;
        const QString threads = misc.lavThreads ? misc.lavThreadsValue.trimmed() : QStringLiteral("1");
        if (!isNumber(width, true) || !isNumber(height, true) || !isNumber(frameRate, false)
            || !isNumber(threads, true)) {
            refuseCall(QObject::tr("output size, frame rate or thread count is not a number"));
            return QString();
        }
        QStringList input{QStringLiteral("ffmpeg"), QStringLiteral("-y")};
        bool swapUv = false;
        // The blank after the format name means that it ends the filter chain. In
        // "scale,format=i420,scale,format=422p " the i420 is followed by a comma, so the 422p
        // branch is taken and the colour planes are swapped.
        if (decoderCall.contains(QLatin1String(",format=i420 "))) {
            input << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p");
        } else if (decoderCall.contains(QLatin1String(",format=422p "))) {
            input << QStringLiteral("-pix_fmt") << QStringLiteral("yuv422p");
            swapUv = decoderCall.contains(QLatin1String("scale,format=i420,"));
        } else {
            input << QStringLiteral("-pix_fmt") << QStringLiteral("yuv444p"); // "i444" is no ffmpeg format
        }
        // Size, pixel format and "-f rawvideo" must stand before "-i -", since ffmpeg applies
        // options to the next file named.
        input << QStringLiteral("-s") << width + QLatin1Char('x') + height << QStringLiteral("-f")
              << QStringLiteral("rawvideo");
        input << QStringLiteral("-i") << QStringLiteral("-") << QStringLiteral("-threads") << threads;
        if (swapUv)
            input << QStringLiteral("-vf") << QStringLiteral("swapuv");
        input << QStringLiteral("-r") << frameRate;
        encoder = replaceOutsideQuotes(encoderCall, rawInput, input.join(QLatin1Char(' ')));
    }
    if (finalOutput) {
        encoder = withFinalOutput(encoder, context.output);
        if (encoder.isEmpty())
            refuseCall(QObject::tr("the ProRes call has no mov output"));
    }
    return encoder;
}

QStringList generateProResCall(VideoCallContext &context, bool &flag)
{
    sendMessage(JOBS, QStringLiteral("generateProResCall,..."));
    // Not const, because assembling the ProRes call may clear it.
    QString decoderCall = generateDecoderCall(context);
    if (decoderCall.isEmpty())
        return {};
    QStringList calls = generateProResCommandLine(context.model, context.output, context.tempFolder,
                                                  context.miscElement.noMuxAndSplit);
    if (calls.isEmpty())
        return {};
    // Without audio to mux, the ProRes file is the output itself.
    const QString encoder = assembleProResCall(calls.first(), decoderCall, context, context.audioQueue.isEmpty());
    if (encoder.isEmpty())
        return {};
    calls.first() = encoder;
    const QString infos = checkedInformationEntry(context, calls, flag);
    if (infos.isEmpty())
        return {};
    dumpVideoCallTraces(infos, calls, decoderCall);
    // The decoder entry keeps its place even when it is empty after a merge, so the encoder calls
    // always start at the third entry.
    return QStringList{infos, decoderCall} + calls;
}
