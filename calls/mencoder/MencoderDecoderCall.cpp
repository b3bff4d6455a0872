#include "calls/mencoder/MencoderDecoderCall.h"

#include "avisynth/AvisynthFileGenerator.h"
#include "calls/decoder/DecoderChoice.h"
#include "calls/ffmpeg/FFmpegDecoderCalls.h"
#include "calls/mencoder/MencoderCutSelection.h"
#include "calls/mencoder/MencoderFilterChain.h"
#include "calls/mencoder/MencoderSubtitleOptions.h"
#include "calls/mencoder/MplayerFilterFragments.h"
#include "calls/records/VideoCallContext.h"
#include "calls/video/ConstantRate.h"
#include "calls/video/EncoderSeek.h"
#include "core/CommandText.h"
#include "core/helpers/AspectRatios.h"
#include "core/helpers/CheckedNumbers.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextHelpers.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/tables/FileTypes.h"
#include "filtering/FilteringModel.h"

#include <QDir>
#include <QStringList>

#include <cmath>
#include <limits>

namespace {

const QString playlistItemSeparator = QStringLiteral(" ?=? ");
// mencoder writes its frames into the named pipe the job handler makes for
// this placeholder; what follows the marker reads it.
const QString pipePlaceholder = QStringLiteral("PIPE_PLACEHOLDER");
const QString namedPipeMarker = QStringLiteral(":_*_:NamedPipe ") + pipePlaceholder + QLatin1Char(' ');

// The working values of one decoding call.
struct MencoderCall
{
    MencoderCall(VideoCallContext &context, const StreamNode *stream, const VidraxModel *filtering,
                 const MiscModelJobElement &misc, const MainModelJobElement &main)
        : context(context), stream(stream), filtering(filtering), misc(misc), main(main)
    {
    }

    VideoCallContext &context;
    const StreamNode *stream;
    const VidraxModel *filtering;
    const MiscModelJobElement &misc;
    const MainModelJobElement &main;
    QString input;                               // the misc snapshot's "videoInput"
    QString outputColorSpace;
    bool usesAvisynth = false;
    QString options = QStringLiteral(" -ovc raw");
    QString tail;
    QString cutText;
    bool dvdCutByFrames = false;                 // mencoder reads the DVD title from its start
    QString playlistDecoderCall;
    QString constantRate;                        // a variable rate made constant in front of mencoder
    bool toneMapToSdr = false;                   // an HDR picture tone-mapped in front of mencoder
    QString titleText;
    int titleNumber = 0;
    QString format;
    bool isMov = false;
    bool isOgg = false;
    bool isMpeg2 = false;
    bool isTsInput = false;
    double deinterlaceRate = 25.0;
    double scaleRate = 25.0;
    bool framerateChanged = false;
    bool repeatsPictures = false;                // mencoder repeats and drops pictures for the rate: no -noskip
    bool cropping = false;
    bool resizing = false;
    bool rotated = false;
    QString resizeWidth;
    QString resizeHeight;
    QString cropWidth;
    QString cropHeight;
    QString rotateValue;
    QString scanOrder;
    int threads = 0;
};

QString setting(const VidraxModel *model, const char *key)
{
    return model->getString(QLatin1String(key));
}

int wholeNumberOr0(const QString &text)
{
    qint64 value = 0;
    return readWholeNumber(text, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), &value)
        ? static_cast<int>(value)
        : 0;
}

// An analyser value that names a stream or title inside a command must be a
// whole non-negative number.
bool readAnalyserNumber(const QString &name, const QString &text, qint64 &value)
{
    if (readWholeNumber(text, 0, std::numeric_limits<int>::max(), &value))
        return true;
    sendMessage(ERROR, MessageText(QStringLiteral("The input's %1 \"%2\" is no stream number; no mencoder call "
                                                  "is made.")).arg(name, text));
    return false;
}

// The quoted path, or an empty text after an ERROR when a path cannot be
// carried. Short (8.3) names do not exist here, so inputs are named as they
// are, also where they do not exist yet.
QString quotedInput(const QString &path)
{
    if (path.trimmed().isEmpty()) {
        sendMessage(ERROR, QStringLiteral("mencoder got an empty input path."));
        return QString();
    }
    return mplayerPathArgument(path);
}

void mencoderNotDVDOpen(MencoderCall &call)
{
    sendMessage(JOBS, QStringLiteral(" mencoderNotDVDOpen, videoInput"), call.input);
    const bool lagarith = call.format.contains(QLatin1String("lagarith"), Qt::CaseInsensitive);
    const bool canopus = call.format.contains(QLatin1String("Canopus Lossless"), Qt::CaseInsensitive);
    const bool vc1 = call.format.contains(QLatin1String("vc-1"), Qt::CaseInsensitive)
        || call.format.contains(QLatin1String("vc1"), Qt::CaseInsensitive);
    const bool mpls = call.input.endsWith(QLatin1String(".mpls"), Qt::CaseInsensitive);
    if (call.input.endsWith(QLatin1String(".avs"), Qt::CaseInsensitive)
        || (!call.titleText.isEmpty() && call.misc.mplayerHasLibBluray && mpls))
        return;
    if (isWmvFile(call.input))
        call.options += QStringLiteral(" -demuxer lavf -vfm ffmpeg");
    else if (call.isOgg)
        call.options += QStringLiteral(" -demuxer ogg");
    else if (call.isMov)
        call.options += QStringLiteral(" -demuxer mov");
    else if (vc1 || lagarith || canopus)
        call.options += QStringLiteral(" -vfm ffmpeg");
    else
        call.options += QStringLiteral(" -demuxer lavf -vfm ffmpeg");
}

void appendMpeg2DecoderOption(MencoderCall &call)
{
    if (!call.isMpeg2)
        return;
    if (call.isTsInput || call.misc.mpeg2Decoder == QLatin1String("ffmpeg12"))
        call.options += QStringLiteral(" -vc ffmpeg12");
    else if (call.misc.mpeg2Decoder == QLatin1String("mpeg12"))
        call.options += QStringLiteral(" -vc mpeg12");
}

bool mencoderSetVariables(MencoderCall &call, bool cutting)
{
    const QStringList playlistItems =
        call.stream->getValue(QStringLiteral("PlaylistItems")).split(playlistItemSeparator);
    if (call.input.endsWith(QLatin1String(".mpls"), Qt::CaseInsensitive) && playlistItems.size() != 1
        && call.main.ffmpegHasLibBluray && !call.misc.mplayerHasLibBluray) {
        sendMessage(JOBS, QStringLiteral(" Generating main decoder call with ffmpeg"));
        call.playlistDecoderCall = ffmpegMplsDecoder(call.stream, call.main.videoStreamCount, call.misc, call.filtering,
                                                     cutting, call.main.ffmpegHasLibBluray, false, nullptr, QString(),
                                                     call.toneMapToSdr);
        if (call.playlistDecoderCall.isEmpty())
            return false;
    } else if ((!call.constantRate.isEmpty() || call.toneMapToSdr) && !call.main.DVDSupport) {
        // mencoder places the frames of a stream with B-frames by their
        // decoding order, so its own repeating and dropping misses the
        // frame times: ffmpeg makes the rate constant and mencoder takes the
        // frames one for one. mencoder has no tone mapping: ffmpeg in front
        // turns an HDR picture into SDR.
        sendMessage(JOBS, QStringLiteral(" Making the variable frame rate constant with ffmpeg"), call.constantRate);
        sendMessage(JOBS, QStringLiteral(" Tone mapping with ffmpeg"), call.toneMapToSdr);
        call.playlistDecoderCall = ffmpegMplsDecoder(call.stream, call.main.videoStreamCount, call.misc, call.filtering,
                                                     cutting, call.main.ffmpegHasLibBluray, false, nullptr,
                                                     call.constantRate, call.toneMapToSdr);
        if (call.playlistDecoderCall.isEmpty())
            return false;
    }
    call.titleNumber = -1;
    if (call.main.DVDSupport) {
        call.titleText = call.stream->getValue(QStringLiteral("Title"));
        sendMessage(JOBS, QStringLiteral(" Title info from video stream"), call.titleText);
        if (call.titleText.isEmpty()) {
            sendMessage(ERROR, QStringLiteral("Empty title!"));
        } else {
            call.titleNumber = wholeNumberOr0(QString(call.titleText).remove(QStringLiteral("Title_")));
            sendMessage(JOBS, QStringLiteral(" -> iTitle"), call.titleNumber);
        }
    } else if (call.playlistDecoderCall.isEmpty()) {
        mencoderNotDVDOpen(call);
        appendMpeg2DecoderOption(call);
    }
    call.tail += QStringLiteral(" -really-quiet");

    const VidraxModel *filtering = call.filtering;
    call.scaleRate = QString(setting(filtering, "scaleFramerateValue")).remove(QStringLiteral(" fps")).toDouble();
    call.deinterlaceRate = filtering->getDouble(QStringLiteral("deinterlaceFramerate"));
    if (filtering->getBool(QStringLiteral("scaleFramerate")))
        call.framerateChanged = call.deinterlaceRate != call.scaleRate;
    call.repeatsPictures = call.framerateChanged;
    if (!call.repeatsPictures)
        call.options += QStringLiteral(" -noskip");

    call.cropping = filtering->getBool(QStringLiteral("cropping"));
    call.rotateValue = FilteringModel::outputRotation(filtering);
    call.rotated = call.rotateValue != QLatin1String("off");
    call.scanOrder = setting(filtering, "scanorder");
    QString sourceWidth = call.stream->getValue(QStringLiteral("width"));
    QString sourceHeight = call.stream->getValue(QStringLiteral("height"));
    if (call.rotateValue == QLatin1String("90cw") || call.rotateValue == QLatin1String("90ccw"))
        std::swap(sourceWidth, sourceHeight);
    const bool cropToDar = filtering->getBool(QStringLiteral("cropToDar"));
    call.resizeWidth = cropToDar ? sourceWidth : setting(filtering, "resizeWidth");
    call.resizeHeight = cropToDar ? sourceHeight : setting(filtering, "resizeHeight");
    call.cropWidth = setting(filtering, "cropWidth");
    call.cropHeight = setting(filtering, "cropHeight");
    fitToAspect(cropToDar, sourceWidth.toDouble(), sourceHeight.toDouble(), call.cropWidth, call.cropHeight);
    if (call.cropping && call.cropWidth == sourceWidth && call.cropHeight == sourceHeight) {
        sendMessage(JOBS, QStringLiteral(" ignoring cropping, since input and crop resolution are equal"));
        call.cropping = false;
    }
    const QString &referenceWidth = call.cropping ? call.cropWidth : sourceWidth;
    const QString &referenceHeight = call.cropping ? call.cropHeight : sourceHeight;
    call.resizing = filtering->getBool(QStringLiteral("resizing"))
        && (call.resizeWidth != referenceWidth || call.resizeHeight != referenceHeight);
    if (call.main.DVDSupport && call.titleNumber == -1) {
        sendMessage(JOBS, QStringLiteral(" aborting iTitle == -1 for non avisynth, but dvd input!"));
        return false;
    }
    return true;
}

bool mencoderSetOutputFps(MencoderCall &call)
{
    sendMessage(JOBS, QStringLiteral(" mencoderSetOutputFps called,.."));
    sendMessage(JOBS, QStringLiteral("  scaleWithFFmpeg"), false);
    sendMessage(JOBS, QStringLiteral("  framerateChanged"), call.framerateChanged);
    sendMessage(JOBS, QStringLiteral("  interlaceFramerate"), call.deinterlaceRate);
    sendMessage(JOBS, QStringLiteral("  tsMuxeRCompatible"), call.isTsInput);
    sendMessage(JOBS, QStringLiteral("  forceOutputfps"), call.misc.forceDecoderCFR);
    if (call.framerateChanged && call.deinterlaceRate != call.scaleRate) {
        const double rate = fractionToDouble(setting(call.filtering, "outputFramerate"));
        call.tail += QStringLiteral(" -ofps ") + QString::number(finiteOr(rate, 0.0), 'g', 6);
        sendMessage(JOBS, QStringLiteral("  -> set ofps"), call.tail);
        return true;
    }
    if (call.misc.forceDecoderCFR || call.isTsInput) {
        const QString rate = setting(call.filtering, "deinterlaceFramerate");
        if (!isFiniteNumber(rate)) {
            sendMessage(ERROR,
                        MessageText(QStringLiteral("The deinterlace frame rate \"%1\" is no number.")).arg(rate));
            return false;
        }
        call.tail += QStringLiteral(" -ofps ") + rate;
        sendMessage(JOBS, QStringLiteral("  -> set ofps"), call.tail);
        return true;
    }
    sendMessage(JOBS, QStringLiteral("  -> ofps not needed"));
    return true;
}

// The rate of the frames mencoder hands on, as mencoderSetOutputFps sets it
// (or leaves the decoded rate).
double decoderOutputRate(const MencoderCall &call)
{
    if (call.framerateChanged && call.deinterlaceRate != call.scaleRate)
        return fractionToDouble(setting(call.filtering, "outputFramerate"));
    return call.deinterlaceRate;
}

// mencoder's seek in a DVD title starts the pictures at the first whole
// picture group after the point, while the title's audio starts at the point
// itself: the result would be out of sync by up to a group. Where the encoder
// can drop frames, mencoder reads the title from its start instead, ends at
// the cut's end frame, and the encoder drops the frames before the cut. The
// title is read by mencoder itself, not through the dump reader: a dump
// reader never ends while mencoder stops early, as it holds its own pipe
// open. Reading a title itself, mencoder hands one picture in front of the
// title's first, which the frame counts take in.
void cutDvdTitleByFrames(MencoderCall &call, const DiscTimeCut &cut, const QString &encoderName)
{
    const bool y4mForVpxenc = call.context.toolVersions && vpxencAtLeast13(encoderName, *call.context.toolVersions);
    if (!encoderSkipsFrames(encoderName, y4mForVpxenc))
        return;
    const double rate = decoderOutputRate(call);
    if (!std::isfinite(rate) || rate <= 0 || !std::isfinite(cut.start) || !std::isfinite(cut.end))
        return;
    const auto frameAt = [rate](double seconds) { return std::lround(qBound(0.0, seconds * rate, 1e9)) + 1; };
    call.cutText.clear();
    call.dvdCutByFrames = true;
    call.context.encoderSkipFrames = static_cast<int>(frameAt(cut.start));
    if (cut.end > cut.start)
        call.options += QStringLiteral(" -frames ") + QString::number(frameAt(cut.end));
    sendMessage(JOBS, QStringLiteral(" DVD cut by frames, encoder skips"), call.context.encoderSkipFrames);
}

// " -vid <id>" for containers with several video streams; false after an
// ERROR for an id that is no stream number.
bool appendVideoIdOption(MencoderCall &call)
{
    QString id = call.stream->getValue(QStringLiteral("ffmpegID"));
    if (call.format.contains(QLatin1String("vc-1"), Qt::CaseInsensitive)
        || call.format.contains(QLatin1String("vc1"), Qt::CaseInsensitive)) {
        sendMessage(JOBS, QStringLiteral("Using mencoder video id, since the input video format is vc-1,.."));
        id = call.stream->getValue(QStringLiteral("VideoID"));
    }
    if (id.isEmpty())
        return true;
    qint64 number = 0;
    if (!readAnalyserNumber(QStringLiteral("video id"), id, number))
        return false;
    call.options += QStringLiteral(" -vid ") + QString::number(number);
    return true;
}

// The options mencoder needs to read the raw frames of the playlist decoder.
QString rawInputOptions(const MencoderCall &call)
{
    const QString color = call.stream->getValue(QStringLiteral("Color"));
    QString formatPart;
    if (color == QLatin1String("i420") || color == QLatin1String("4:2:0") || color == QLatin1String("420"))
        formatPart = QStringLiteral(":format=i420");
    else if (color == QLatin1String("422p") || color == QLatin1String("4:2:2") || color == QLatin1String("422"))
        formatPart = QStringLiteral(":format=422p");
    else
        formatPart = QStringLiteral(":format=444p");
    const QString width = call.stream->getValue(QStringLiteral("width"));
    const QString height = call.stream->getValue(QStringLiteral("height"));
    if (!isPositiveInt(width) || !isPositiveInt(height)) {
        sendMessage(ERROR, MessageText(QStringLiteral("The input's picture size \"%1\" x \"%2\" is no size."))
                               .arg(width, height));
        return QString();
    }
    // The frames come at the constant rate they were made to, or at the
    // source's own, which the raw frames don't carry.
    QString rate = call.constantRate;
    if (rate.isEmpty() && call.toneMapToSdr)
        rate = call.stream->getValue(QStringLiteral("Frame rate")).trimmed();
    const double fps = rate.isEmpty() ? 0 : fractionToDouble(rate);
    const QString ratePart = fps > 0 ? QStringLiteral(":fps=") + QString::number(fps, 'g', 8) : QString();
    return QStringLiteral(" -cache 102400 -demuxer rawvideo -rawvideo w=") + QString::number(width.trimmed().toInt())
        + QStringLiteral(":h=") + QString::number(height.trimmed().toInt()) + formatPart + ratePart;
}

// The disc root of a Blu-ray playlist: two levels above its folder.
QString blurayDiscRoot(const QString &playlist)
{
    QDir folder(getFolder(playlist));
    for (int level = 0; level < 2; ++level) {
        if (!folder.cdUp()) {
            sendMessage(ERROR, QStringLiteral("Couldn't get parent folder of"), folder.absolutePath());
            return QString();
        }
    }
    return folder.absolutePath();
}

// The title as mplayer dumps it, its cells in order (the chosen chapters
// only), for mencoder to read from standard input: mencoder opening the DVD
// itself shares its standard output with the DVD library's notes, which would
// shift every frame by their length. The library's notes on mplayer's
// standard output come after the dump, which the program stream reader skips.
QString dvdTitleReader(const MencoderCall &call, const QString &angle, const QString &device)
{
    QString reader = QStringLiteral("mplayer -really-quiet -nocache") + angle;
    if (!call.cutText.isEmpty())
        reader += call.cutText;
    reader += QStringLiteral(" -dvd-device ") + device;
    reader += (call.misc.dvdNavInsteadOfDVD ? QStringLiteral(" dvdnav://") : QStringLiteral(" dvd://"))
              + QString::number(call.titleNumber);
    return reader + QStringLiteral(" -dumpstream -dumpfile /dev/stdout");
}

// The command of the DVD, libbluray or file forms; empty after an ERROR.
QString combineMencoderForms(MencoderCall &call, bool mplayerWithLibBluray, bool isMpls, bool chainHasRoom)
{
    const QString mencoder = QStringLiteral("mencoder");
    if (call.main.DVDSupport && !call.usesAvisynth) {
        QString angle;
        const int angleNumber = wholeNumberOr0(call.misc.currentAngle);
        if (angleNumber > 1)
            angle = QStringLiteral(" -dvdangle ") + QString::number(angleNumber);
        const QString device = quotedInput(QDir::toNativeSeparators(call.input));
        if (device.isEmpty())
            return QString();
        if (chainHasRoom && !call.dvdCutByFrames
            && (call.cutText.isEmpty() || call.cutText.startsWith(QLatin1String(" -chapter ")))) {
            return dvdTitleReader(call, angle, device) + CommandText::chainSeparator() + mencoder + call.options
                + call.tail + QStringLiteral(" -demuxer mpegps -");
        }
        // mencoder reads the DVD itself where it cuts by time (it cannot seek
        // in a pipe, and ends the read early) or where the chain has no room
        // for the reader. Its
        // frames then go into a named pipe, so the DVD library's notes on
        // its standard output never reach the frames.
        QString tail = call.tail;
        if (!tail.endsWith(QLatin1String(" -o -"))) {
            sendMessage(ERROR, QStringLiteral("mencoder's DVD call does not write to standard output."));
            return QString();
        }
        tail.chop(1);
        tail += pipePlaceholder;
        QString text = mencoder + angle + call.cutText + call.options + tail + QStringLiteral(" -dvd-device ")
            + device;
        if (call.misc.dvdNavInsteadOfDVD)
            text += QStringLiteral(" -nocache -demuxer lavf dvdnav://") + QString::number(call.titleNumber);
        else
            text += QStringLiteral(" dvd://") + QString::number(call.titleNumber);
        return text + namedPipeMarker;
    }
    if (mplayerWithLibBluray && isMpls) {
        qint64 title = 0;
        if (!readAnalyserNumber(QStringLiteral("Blu-ray title"), call.titleText, title))
            return QString();
        const QString root = blurayDiscRoot(call.input);
        if (root.isEmpty())
            return QString();
        const QString device = quotedInput(root);
        if (device.isEmpty())
            return QString();
        return mencoder + QStringLiteral(" -tsprobe 100000000 -bluray-device ") + device + QStringLiteral(" br://")
            + QString::number(title) + call.cutText + call.options + call.tail;
    }
    const QString streamInput = call.stream->input();
    sendMessage(JOBS, QStringLiteral(" mencoder non-dvd-call on"), streamInput);
    if (call.usesAvisynth && !streamInput.endsWith(QLatin1String(".avs"), Qt::CaseInsensitive))
        return mencoder + call.cutText + call.tail + call.options + QStringLiteral(" GENERATED_AVISYNTHINPUTSCRIPT");
    if (!call.playlistDecoderCall.isEmpty()) {
        const QString raw = rawInputOptions(call);
        if (raw.isEmpty())
            return QString();
        return call.playlistDecoderCall + CommandText::chainSeparator() + mencoder + raw + call.cutText + call.tail
            + call.options + QStringLiteral(" - ");
    }
    if (call.main.videoStreamCount > 1 || call.isTsInput) {
        if (!appendVideoIdOption(call))
            return QString();
    }
    if (isTsMuxeRInput(streamInput))
        call.options += QStringLiteral(" -tsprobe 100000000");
    if (streamInput.endsWith(QLatin1String(".mpls"))) {
        QString text = mencoder + call.cutText + call.tail;
        bool anyItem = false;
        const QStringList items = call.stream->getValue(QStringLiteral("PlaylistItems")).split(playlistItemSeparator);
        for (const QString &item : items) {
            if (item.trimmed().isEmpty())
                continue;
            const QString quoted = quotedInput(item);
            if (quoted.isEmpty())
                return QString();
            text += QLatin1Char(' ') + quoted + call.options;
            anyItem = true;
        }
        if (!anyItem) {
            sendMessage(ERROR,
                        MessageText(QStringLiteral("The playlist %1 names no clip for mencoder.")).arg(streamInput));
            return QString();
        }
        return text;
    }
    const QString quoted = quotedInput(call.input);
    if (quoted.isEmpty())
        return QString();
    return mencoder + call.cutText + call.tail + call.options + QLatin1Char(' ') + quoted;
}

QString combineMencoderCall(MencoderCall &call, const QString &encoderName)
{
    sendMessage(JOBS, QStringLiteral(" combineMencoderCall,..."));
    call.titleText = call.stream->getValue(QStringLiteral("MPlayer Title"));
    const bool isMpls = call.input.endsWith(QLatin1String(".mpls"), Qt::CaseInsensitive);
    const bool mplayerWithLibBluray = !call.titleText.isEmpty() && call.misc.mplayerHasLibBluray;
    sendMessage(JOBS, QStringLiteral("  videoInput"), call.input);
    sendMessage(JOBS, QStringLiteral("  title"), call.titleText);
    sendMessage(JOBS, QStringLiteral("  mpls"), isMpls);
    sendMessage(JOBS, QStringLiteral("  mplayerWithLibBluray"), mplayerWithLibBluray);
    sendMessage(JOBS, QStringLiteral("  scaleWithFFmpeg"), false);
    const bool y4mForVpxenc =
        call.context.toolVersions && vpxencAtLeast13(encoderName, *call.context.toolVersions);
    const QString command = combineMencoderForms(call, mplayerWithLibBluray, isMpls, !y4mForVpxenc);
    if (command.isEmpty() || !y4mForVpxenc)
        return command;
    sendMessage(JOBS, QStringLiteral("   combineMencoderCallWithFFmpeg,..."));
    const QString helper = ffmpegDecoderHelper(call.stream, call.main.videoStreamCount, call.misc, call.filtering,
                                               false, false, call.outputColorSpace, call.context.avisynthGenerator,
                                               true);
    if (helper.isEmpty())
        return QString();
    return followedByNextTool(command, helper);
}

} // namespace

QString followedByNextTool(const QString &decoderCall, const QString &next)
{
    if (decoderCall.endsWith(namedPipeMarker))
        return decoderCall + next;
    return decoderCall + CommandText::chainSeparator() + next;
}

QString generateMencoderVideoDecoderCall(VideoCallContext &context, bool cutting, const QString &encoderName,
                                         const QString &outputColorSpace, bool usesAvisynth,
                                         bool deinterlaceWithDecoder)
{
    sendMessage(JOBS, QStringLiteral("generateMencoderVideoDecoderCall called... "));
    sendMessage(JOBS, QStringLiteral(" avisynth"), usesAvisynth);
    sendMessage(JOBS, QStringLiteral(" mplayer has libbluray"), context.miscElement.mplayerHasLibBluray);
    if (!context.videoStream) {
        sendMessage(ERROR, QObject::tr("mencoder can't decode this input: it has no video stream."));
        return QString();
    }
    if (context.miscElement.videoInput.isEmpty()) {
        sendMessage(INFO, QStringLiteral(" Empty video input, nothing to do,..."));
        return QString();
    }
    context.encoderSkipFrames = 0;
    MencoderCall call{context, context.videoStream, context.filteringModel, context.miscElement, context.mainElement};
    call.input = context.miscElement.videoInput;
    call.outputColorSpace = outputColorSpace;
    call.usesAvisynth = usesAvisynth;
    call.titleText = call.stream->getValue(QStringLiteral("MPlayer Title"));
    call.titleNumber = wholeNumberOr0(call.titleText);
    call.format = call.stream->getValue(QStringLiteral("Format")).trimmed();
    call.isMov = isMovFile(call.input);
    call.isOgg = isOggFile(call.input);
    call.isMpeg2 = call.format == QLatin1String("MPEG Video") || call.format == QLatin1String("mpeg-2")
        || call.format == QLatin1String("MPEG-2 Video");
    call.isTsInput = isTsMuxeRInput(call.input);
    if (convertsToConstantRate(context)) {
        // The decoder in front takes the chain's third place, which vpxenc's
        // frame converter holds already.
        if (context.toolVersions && vpxencAtLeast13(encoderName, *context.toolVersions)) {
            sendMessage(ERROR, QObject::tr("The video's variable frame rate can't be made constant for VP8/VP9 "
                                           "together with filters that only mencoder applies: leave those "
                                           "filters off."));
            return QString();
        }
        call.constantRate = constantRateFraction(context);
        if (call.constantRate.isEmpty())
            sendMessage(JOBS, QStringLiteral(" no usable rate to make the variable frame rate constant"));
    }

    call.toneMapToSdr = toneMapsToSdr(context);
    if (!usesAvisynth) {
        if (!mencoderSetVariables(call, cutting))
            return QString();
    } else {
        call.tail += QStringLiteral(" -really-quiet");
    }

    const QString subtitle = firstEmbeddedSubtitle(context.subtitleModel);
    const bool embed = !subtitle.isEmpty() && (!usesAvisynth || call.misc.forceMencoderSubtitleEmbedding);
    const bool needsAss = embed && !subtitle.endsWith(QLatin1String(".idx"), Qt::CaseInsensitive);

    call.threads = wholeNumberOr0(call.misc.lavThreadsValue);
    const bool threadsPositive = call.threads > 0;
    if (call.threads > 16) {
        sendMessage(REPORT, QStringLiteral("Lowering threads to 16 mencoder only allows <= 16 threads."));
        call.threads = 16;
    }

    MencoderFilterInputs filters;
    filters.stream = call.stream;
    filters.filteringModel = call.filtering;
    filters.deinterlaceWithDecoder = deinterlaceWithDecoder;
    filters.scanOrder = call.scanOrder;
    filters.resizing = call.resizing;
    filters.resizeWidth = call.resizeWidth;
    filters.resizeHeight = call.resizeHeight;
    filters.cropping = call.cropping;
    filters.format = call.format;
    filters.isTsInput = call.isTsInput;
    filters.lowerWithFilmdint = call.misc.useFilmdintToLowerFps;
    filters.scaleWithFFmpeg = false;
    filters.scaleRate = call.scaleRate;
    filters.dvdInput = call.main.DVDSupport;
    filters.threadsPositive = threadsPositive;
    filters.rotated = call.rotated;
    filters.outputColorSpace = outputColorSpace;
    filters.needsAss = needsAss;
    filters.scriptGenerator = context.avisynthGenerator;
    if (!buildMencoderVF(filters, call.options, call.framerateChanged))
        return QString();
    call.options += mencoderSwsOption(call.filtering);
    if (!mencoderSetSubtitle(context.subtitleModel, call.tail, call.options, embed))
        return QString();
    if (!mencoderSetOutputFps(call))
        return QString();
    // Where mencoder repeats and drops pictures for a new rate, a decoder on
    // several threads loses the pictures it still holds at the end (a
    // quarter of a second at eight threads): one thread hands on every one.
    const bool oneThread = (call.isTsInput && call.isMpeg2) || call.isMov || call.repeatsPictures;
    // mencoder accepts 1 to 16 decoding threads and refuses the whole command
    // line for 0, so an unset thread count decodes with one.
    call.tail.prepend(QStringLiteral(" -lavdopts threads=") + QString::number(oneThread ? 1 : qMax(1, call.threads)));

    if (call.playlistDecoderCall.isEmpty()) {
        const bool blurayInput = call.misc.mplayerHasLibBluray && !call.titleText.isEmpty()
            && call.input.endsWith(QLatin1String(".mpls"), Qt::CaseInsensitive);
        sendMessage(JOBS, QStringLiteral(" blurayInput"), blurayInput);
        DiscTimeCut discCut;
        mencoderSetCutSelection(context, cutting, blurayInput, call.cutText, &discCut);
        if (discCut.byTime && call.main.DVDSupport && !usesAvisynth)
            cutDvdTitleByFrames(call, discCut, encoderName);
    }
    call.options += QStringLiteral(" -nosound");
    if (call.stream->getValue(QStringLiteral("Frame rate mode")) == QLatin1String("CFR") && !call.misc.forceDecoderCFR)
        call.options += QStringLiteral(" -mc 0");
    call.tail += QStringLiteral(" -of rawvideo -o -");
    const QString command = combineMencoderCall(call, encoderName);
    if (!command.isEmpty())
        sendMessage(JOBS, QStringLiteral(" mencoder call"), command);
    return command;
}
