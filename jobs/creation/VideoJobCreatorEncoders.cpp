// The sub-jobs of the encoders other than x264: per-job output and stats
// names, the decoder | encoder chain and the clean-up of the stats file.
#include "jobs/creation/VideoJobCreator.h"

#include "calls/mencoder/MencoderDecoderCall.h"
#include "calls/video/FrameTimesRequest.h"
#include "calls/video/VideoCallList.h"
#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/Messaging.h"
#include "jobs/creation/EncoderSubJobTexts.h"

#include <functional>

using namespace EncoderSubJobTexts;

namespace {

// Position of the value after the last (or first) occurrence of the option
// sequence; -1 when there is none.
int valueAfter(const QStringList &args, const QStringList &sequence, bool last)
{
    // The loop bound leaves room for a value, so a mark at the very end counts as absent. For the
    // arguments x, -o, a, -o, b and the mark -o, the first match gives 2 and the last gives 4.
    int found = -1;
    for (int at = 0; at + sequence.size() < args.size(); ++at) {
        bool match = true;
        for (int k = 0; k < sequence.size() && match; ++k)
            match = args.at(at + k) == sequence.at(k);
        if (match) {
            found = at + sequence.size();
            if (!last)
                break;
        }
    }
    return found;
}

// An empty string in the tail stands for whatever isNullOutput() accepts; other entries must match
// exactly. The tail -o, "", - thus fits a call that ends in -o, the null device and -. An empty
// tail would fit every call, so a multi-pass encoder has to set one.
bool endsWith(const QStringList &args, const QStringList &tail)
{
    if (args.size() < tail.size())
        return false;
    for (int k = 0; k < tail.size(); ++k) {
        const QString &have = args.at(args.size() - tail.size() + k);
        const QString &want = tail.at(k);
        if (want.isEmpty() ? !isNullOutput(have) : have != want)
            return false;
    }
    return true;
}

// With a blank decoder call the encoder call stands alone.
QString chained(const QString &decoderCall, const QString &call)
{
    return decoderCall.trimmed().isEmpty() ? call : followedByNextTool(decoderCall, call);
}

// AVI gets no time code file, nor does a source whose entry is empty. The step returns nothing, so
// a refusal in it shows only in sourceRefused().
void timecodeStep(VideoJobCreator &creator, const QStringList &infos, QStringList &result, const QString &tempPath,
                  const QString &outputPath, const QString &parentJobId)
{
    if (!infos.value(CallInfo::Timecodes).isEmpty() && infos.value(CallInfo::Container) != QLatin1String("avi"))
        creator.setTimecodeFile(tempPath, outputPath, result, infos, parentJobId);
}

// An encoder told how many frames to take stops there, so the limit grows
// to the frames the decoder hands on: with frame times (a variable rate
// kept) as many as times, not the length times a nominal rate; a variable
// rate made constant has the frames its information entry counts.
void framesOfSource(QStringList &args, const QStringList &infos)
{
    const int at = args.indexOf(QStringLiteral("--frames"));
    if (at < 0 || at + 1 >= args.size())
        return;
    const QString timecodes = infos.value(CallInfo::Timecodes);
    if (isFrameTimesRequest(timecodes)) {
        // The job reads the times itself: no count known here may cut the
        // frames short, so the encoder takes all the decoder hands on.
        args.removeAt(at + 1);
        args.removeAt(at);
        return;
    }
    // Starting at -1 cancels out the header: one header and three times are four filled lines and
    // give 3. Without time codes the count is the part before the slash, so "1500/25" gives 1500;
    // text that is no number gives 0, which changes nothing below.
    int frames = -1; // the header line is no time
    if (timecodes.isEmpty()) {
        frames = infos.value(CallInfo::FrameCountAndRate).section(QLatin1Char('/'), 0, 0).trimmed().toInt();
    } else {
        for (const QString &line : timecodes.split(QLatin1Char('\n'))) {
            if (!line.trimmed().isEmpty())
                ++frames;
        }
    }
    bool known = false;
    // The limit can only grow: 1000 with 1200 source frames becomes 1200, while 1200 with 1000
    // frames stays. A limit of 0, or one that is no number, is left alone.
    const int limit = args.at(at + 1).toInt(&known);
    if (known && limit > 0 && frames > limit)
        args[at + 1] = QString::number(frames);
}

// How one single-call encoder names its output.
struct SingleCallEncoder
{
    // Callers fill these fields by position, so their order matters; a caller that gives only the
    // mark gets the two defaults.
    QStringList outputMark; // the arguments before the output path
    bool timecodes = true;  // takes the source's time codes
    bool proRes = false;    // draws the id first; the output is not shortened and is listed quoted
};

// Serves encoders that do the whole encode in one call: the output name gets the sub-job's id, the
// new name goes into both the result list and the call, and the call is queued behind the decoder.
// A call that can't be split, names no output, gets no usable name or can't be joined again
// refuses the source before the video job is emitted.
void createSingleCallJob(VideoJobCreator &creator, const SingleCallEncoder &encoder, const QString &call,
                         const QStringList &infos, QStringList &result, const QString &decoderCall,
                         const QString &tempPath, const QString &outputPath, const QString &parentJobId)
{
    QStringList args = callArguments(call);
    if (args.isEmpty()) {
        creator.refuseSource();
        return;
    }
    if (encoder.timecodes) {
        timecodeStep(creator, infos, result, tempPath, outputPath, parentJobId);
        framesOfSource(args, infos);
    }
    // The same id goes into the file name and the emitted sub-job, so the two belong together. The
    // time code step above has already drawn its own.
    const QString id = creator.newSubJobId(parentJobId);
    const int at = valueAfter(args, encoder.outputMark, false);
    if (at < 0) {
        sendMessage(ERROR, QObject::tr("The encoder call names no output: %1").arg(call));
        creator.refuseSource();
        return;
    }
    const QString out = args.at(at);
    QString tagged = withIdBeforeSuffix(out, id);
    if (encoder.proRes) {
        sendMessage(JOBS, QStringLiteral(" newOutput"), tagged);
        result.append(quotePath(tagged));
    } else {
        tagged = shortFileName(tagged);
        if (tagged == autoShortenNeeded() || tagged.isEmpty()) {
            // The encoder would write a file of that name and muxing pick it up.
            sendMessage(ERROR, QObject::tr("No usable name for the encoded output of %1.").arg(out));
            creator.refuseSource();
            return;
        }
        result.append(tagged);
    }
    replaceArgument(args, out, tagged);
    QString error;
    const QString text = joined(args, &error);
    // A null text, not merely an empty one, marks arguments that couldn't be joined; the reason is
    // then in error.
    if (text.isNull()) {
        sendMessage(ERROR, error);
        creator.refuseSource();
        return;
    }
    emit creator.newVideoJob(chained(decoderCall, text), infos.value(CallInfo::FrameCountAndRate), tempPath,
                             outputPath, id, QString());
}

// How one multi-pass encoder marks its passes.
struct MultiPassEncoder
{
    QStringList outputMark;       // the arguments before the output path
    bool lastOutputMark = false;  // the output follows the last mark
    QStringList nullTail;         // the call's end for a pass without output ("" stands for the null device)
    QString statsOption;          // the argument before the stats file
    // Must be set: it is called without a test once a stats file is in use, and an empty
    // std::function throws when called. The next one may stay empty, as its use is guarded.
    std::function<bool(const QStringList &)> isLastPass;
    std::function<bool(const QStringList &)> isFirstPassWithFile;
    bool decoderInFront = true;
    bool removeYv12 = false;
};

// Steps 2 to 7 of a multi-pass encoder; false when the source was refused.
void createMultiPassJob(VideoJobCreator &creator, const MultiPassEncoder &encoder, QString call,
                        const QStringList &infos, QStringList &result, const QString &decoderCall,
                        QString &firstPassId, QString &secondPassId, const QString &tempPath,
                        const QString &outputPath, bool keepIntermediate, const QString &parentJobId,
                        bool vpxenc)
{
    // Sorts the call into one of three cases: a pass that writes to the null device, a first pass
    // that writes a real file, or a pass whose output is wanted. The first two draw firstPassId;
    // the third draws secondPassId and lists its renamed output. A single-pass encode falls into
    // the third case with firstPassId still empty.
    QStringList args = callArguments(call);
    if (args.isEmpty()) {
        creator.refuseSource();
        return;
    }
    QString firstPassFile;
    // Looked up before "--yv12" is removed further down, because the mark for vpxenc is "--yv12"
    // followed by "-o".
    const int outputAt = valueAfter(args, encoder.outputMark, encoder.lastOutputMark);
    // Tested first: an Xvid first pass to the null device also meets the pass=1 test below, which
    // would queue the null device for clean-up as if it were a file.
    if (endsWith(args, encoder.nullTail)) {
        firstPassId = creator.newSubJobId(parentJobId);
        if (vpxenc)
            sendMessage(JOBS, QStringLiteral(" firstPassID"), firstPassId);
    } else if (encoder.isFirstPassWithFile && encoder.isFirstPassWithFile(args)) {
        firstPassId = creator.newSubJobId(parentJobId);
        firstPassFile = outputAt >= 0 ? args.at(outputAt) : QString();
    } else {
        if (outputAt < 0) {
            sendMessage(ERROR, QObject::tr("The encoder call names no output: %1").arg(call));
            creator.refuseSource();
            return;
        }
        QString rename = quotePath(args.at(outputAt));
        QString renamedTo;
        if (!creator.adjustForSecondPass(call, parentJobId, secondPassId, result, rename, renamedTo)) {
            creator.refuseSource();
            return;
        }
        // adjustForSecondPass() has changed the text of the call, so the arguments are split anew.
        args = callArguments(call);
    }
    if (encoder.removeYv12 && args.contains(QStringLiteral("--yv12"))) {
        removeOption(args, QStringLiteral("--yv12"), false);
        call = joined(args);
    }

    bool statsUsed = false;
    QString statsFile;
    // Without a first pass id there are no statistics to share between passes. Otherwise both
    // passes come through here with the same id, so the second reads the file that the first
    // wrote.
    if (!firstPassId.isEmpty()) {
        // vpxenc holds option and path in one argument, "--fpf=path", the others in two. Either
        // way only the file's own name is tested for ".stats", so a folder called "old.stats"
        // doesn't count.
        if (vpxenc) {
            for (const QString &arg : qAsConst(args))
                statsUsed = statsUsed
                            || (arg.startsWith(encoder.statsOption)
                                && arg.mid(fileNameStart(arg)).contains(QLatin1String(".stats"), Qt::CaseInsensitive));
            if (statsUsed)
                statsFile = creator.adjustVpxencStatsFileName(call, firstPassId);
        } else {
            const QString value = valueOf(args, encoder.statsOption);
            if (value.mid(fileNameStart(value)).contains(QLatin1String(".stats"), Qt::CaseInsensitive)) {
                statsFile = quotePath(value);
                creator.adjustStatsFileName(call, statsFile, firstPassId);
                statsUsed = true;
            }
        }
    }
    if (statsUsed && !vpxenc && encoder.decoderInFront)
        sendMessage(JOBS, QStringLiteral("changed to"), call);
    // adjustVpxencStatsFileName() and the time code step can refuse the source without a return
    // value that says so; this test keeps the encode from being queued after that.
    if (creator.sourceRefused())
        return;

    const QString command = encoder.decoderInFront ? chained(decoderCall, call) : call;
    emit creator.newVideoJob(command, infos.value(CallInfo::FrameCountAndRate), tempPath, outputPath,
                             secondPassId.isEmpty() ? firstPassId : secondPassId, QString());
    if (keepIntermediate)
        return;
    // This output was never put in the result list, so no later step takes it from there.
    if (!firstPassFile.isEmpty())
        emit creator.newCleanUpJob(firstPassFile, tempPath, outputPath, creator.newSubJobId(parentJobId));
    // The last pass still reads the stats file, so the clean-up is queued behind that pass and not
    // behind an earlier one.
    if (statsUsed && encoder.isLastPass(callArguments(call)))
        emit creator.newCleanUpJob(statsFile, tempPath, outputPath, creator.newSubJobId(parentJobId));
}

// The callers test how this value begins: "pass=2:bitrate=1500" counts as a last pass,
// "bitrate=1500:pass=2" does not.
QString xvidOptions(const QStringList &args)
{
    return valueOf(args, QStringLiteral("-xvidencopts"));
}

} // namespace

// Puts the script path, if there is one, in place of its placeholder and then describes Xvid to
// the shared multi-pass code. It is the one encoder here whose first pass may write a real file
// and which gets no decoder in front.
void VideoJobCreator::createXvidJob(QString call, const QStringList &infos, QStringList &result,
                                    QString &firstPassId, QString &secondPassId, const QString &tempPath,
                                    const QString &outputPath, const QString &scriptFilePath, bool keepIntermediate,
                                    const QString &parentJobId)
{
    sendMessage(JOBS, QStringLiteral("createXvidJob,..."));
    timecodeStep(*this, infos, result, tempPath, outputPath, parentJobId);
    if (!scriptFilePath.isEmpty()) {
        QStringList args = callArguments(call);
        replaceArgument(args, QStringLiteral("GENERATED_AVISYNTHINPUTSCRIPT"), scriptFilePath);
        call = joined(args);
    }
    MultiPassEncoder xvid;
    xvid.outputMark = QStringList{QStringLiteral("-o")};
    xvid.lastOutputMark = true;
    xvid.nullTail = QStringList{QStringLiteral("-o"), QString()};
    xvid.statsOption = QStringLiteral("-passlogfile");
    xvid.isLastPass = [](const QStringList &args) { return xvidOptions(args).startsWith(QLatin1String("pass=2")); };
    xvid.isFirstPassWithFile = [](const QStringList &args) {
        return xvidOptions(args).startsWith(QLatin1String("pass=1"));
    };
    xvid.decoderInFront = false;
    createMultiPassJob(*this, xvid, call, infos, result, QString(), firstPassId, secondPassId, tempPath, outputPath,
                       keepIntermediate, parentJobId, false);
}

// isFirstPassWithFile stays empty here, so a pass that doesn't end in the null device counts as
// one whose output is wanted.
void VideoJobCreator::createFFmpegVP8Job(QString call, const QStringList &infos, QStringList &result,
                                         const QString &decoderCall, QString &firstPassId, QString &secondPassId,
                                         const QString &tempPath, const QString &outputPath, bool keepIntermediate,
                                         const QString &parentJobId)
{
    sendMessage(JOBS, QStringLiteral("createFFmpegVP8Job,.."));
    timecodeStep(*this, infos, result, tempPath, outputPath, parentJobId);
    MultiPassEncoder vp8;
    vp8.outputMark = QStringList{QStringLiteral("-f"), QStringLiteral("rawvideo")};
    // ffmpeg takes -f for its inputs too, so the same pair may stand in front of the input; the
    // last one belongs to the output.
    vp8.lastOutputMark = true;
    vp8.nullTail = QStringList{QStringLiteral("-f"), QStringLiteral("rawvideo"), QString()};
    vp8.statsOption = QStringLiteral("-passlogfile");
    vp8.isLastPass = [](const QStringList &args) { return hasOptionValue(args, QStringLiteral("-pass"), QStringLiteral("2")); };
    vp8.removeYv12 = true;
    createMultiPassJob(*this, vp8, call, infos, result, decoderCall, firstPassId, secondPassId, tempPath, outputPath,
                       keepIntermediate, parentJobId, false);
}

void VideoJobCreator::createVP8Job(QString call, const QStringList &infos, QStringList &result,
                                   const QString &decoderCall, QString &firstPassId, QString &secondPassId,
                                   const QString &tempPath, const QString &outputPath, bool keepIntermediate,
                                   const QString &parentJobId)
{
    sendMessage(JOBS, QStringLiteral("create VP8 encoding job,.."));
    // The encoded stream takes the source's frame times when it is muxed.
    timecodeStep(*this, infos, result, tempPath, outputPath, parentJobId);
    call = call.trimmed();
    sendMessage(JOBS, QStringLiteral(" adjusting"), call);
    MultiPassEncoder vpxenc;
    // "--yv12" has to stand directly in front of "-o": a pass with a real output but without this
    // pair is refused as naming no output.
    vpxenc.outputMark = QStringList{QStringLiteral("--yv12"), QStringLiteral("-o")};
    // The closing "-" is the input, read from standard input, so the null device stands one place
    // before the end.
    vpxenc.nullTail = QStringList{QStringLiteral("-o"), QString(), QStringLiteral("-")};
    vpxenc.statsOption = QStringLiteral("--fpf=");
    vpxenc.isLastPass = [](const QStringList &args) {
        return args.contains(QStringLiteral("--passes=2")) && args.contains(QStringLiteral("--pass=2"));
    };
    vpxenc.removeYv12 = true;
    createMultiPassJob(*this, vpxenc, call, infos, result, decoderCall, firstPassId, secondPassId, tempPath,
                       outputPath, keepIntermediate, parentJobId, true);
}

// Gives the first "--fpf=" path the id of the first pass and returns the new path, quoted, for the
// clean-up. With id 12, "--fpf=/tmp/a.stats" leads to "/tmp/a_12.stats" before shortening. An
// empty return means that there was no path or that the source was refused; the call is unchanged
// in both cases.
QString VideoJobCreator::adjustVpxencStatsFileName(QString &call, const QString &firstPassId)
{
    // The stats file is part of the "--fpf=" argument, so it is renamed
    // within that argument.
    QStringList args = callArguments(call);
    const QString option = QStringLiteral("--fpf=");
    QString stats;
    for (const QString &arg : qAsConst(args)) {
        if (arg.startsWith(option)) {
            stats = arg.mid(option.size());
            break;
        }
    }
    if (stats.isEmpty())
        return QString();
    sendMessage(JOBS, QStringLiteral("adjustStatsFileName,..."));
    QString named = stats;
    addIdToFileName(named, firstPassId);
    const QString shortened = shortFileName(named);
    if (shortened == autoShortenNeeded() || shortened.isEmpty()) {
        sendMessage(ERROR, QStringLiteral("FIX ME(8)"));
        refuseSource();
        return QString();
    }
    replaceArgument(args, option + stats, option + shortened);
    call = joined(args);
    const QString result = quotePath(shortened);
    sendMessage(JOBS, QStringLiteral(" -> name"), result);
    return result;
}

// Only the output mark is given, so the defaults apply: the source's time codes are used and the
// listed name is shortened and unquoted.
void VideoJobCreator::createCudaJob(QString call, const QStringList &infos, QStringList &result,
                                    const QString &decoderCall, const QString &tempPath, const QString &outputPath,
                                    const QString &parentJobId)
{
    createSingleCallJob(*this, {{QStringLiteral("--output")}}, call, infos, result, decoderCall, tempPath,
                        outputPath, parentJobId);
}

// The second and third values turn time codes off and the ProRes naming on: no time code file is
// made, "--frames" isn't touched, and the output keeps its full length and is listed quoted.
void VideoJobCreator::createProResJob(QString call, const QStringList &infos, QStringList &result,
                                      const QString &decoderCall, const QString &tempPath,
                                      const QString &outputPath, const QString &parentJobId)
{
    createSingleCallJob(*this, {{QStringLiteral("-f"), QStringLiteral("mov")}, false, true}, call, infos, result,
                        decoderCall, tempPath, outputPath, parentJobId);
}

void VideoJobCreator::createDivX265Job(QString call, const QStringList &infos, QStringList &result,
                                       const QString &decoderCall, const QString &tempPath,
                                       const QString &outputPath, const QString &parentJobId)
{
    createSingleCallJob(*this, {{QStringLiteral("-o")}}, call, infos, result, decoderCall, tempPath, outputPath,
                        parentJobId);
}

// Looks for "--output" as an argument of its own, with the path as the next one; a call written
// otherwise is refused as naming no output.
void VideoJobCreator::createX265Job(QString call, const QStringList &infos, QStringList &result,
                                    const QString &decoderCall, const QString &tempPath, const QString &outputPath,
                                    const QString &parentJobId)
{
    createSingleCallJob(*this, {{QStringLiteral("--output")}}, call, infos, result, decoderCall, tempPath,
                        outputPath, parentJobId);
}

void VideoJobCreator::createKvazaarJob(QString call, const QStringList &infos, QStringList &result,
                                       const QString &decoderCall, const QString &tempPath,
                                       const QString &outputPath, const QString &parentJobId)
{
    sendMessage(INFO, QStringLiteral(" createKvazaarJob"));
    // Taken beforehand because a refused call may add nothing, and last() must not be called on an
    // empty list.
    const int before = result.size();
    createSingleCallJob(*this, {{QStringLiteral("-o")}}, call, infos, result, decoderCall, tempPath, outputPath,
                        parentJobId);
    if (result.size() > before)
        sendMessage(INFO, QStringLiteral(" mux"), result.last());
}
