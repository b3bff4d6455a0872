/*
 * Builds the command texts with which ffmpeg decodes a video and writes it to standard output for
 * the next program. generateFFmpegVideoDecoderCall adds the filter chain, ffmpegMplsDecoder makes
 * a plainer raw call, and ffmpegDecoderHelper reads raw video that mencoder pipes in. The first
 * two get their input part from ffmpegStreamInput, which leads to a script placeholder, a file, a
 * Blu-ray disc or a list of clips. The fragments start with a blank so that they can be strung
 * together, and their order counts, since ffmpeg applies an option to the next file named. An
 * empty thread option or input part means a refused value, and the builders then return an empty
 * call.
 */
#include "calls/ffmpeg/FFmpegDecoderCalls.h"

#include "avisynth/AvisynthFileGenerator.h"
#include "calls/ffmpeg/FFmpegFilterOptions.h"
#include "calls/ffmpeg/FFmpegSelection.h"
#include "calls/records/JobElements.h"
#include "calls/records/VideoParameters.h"
#include "core/helpers/AspectRatios.h"
#include "core/helpers/CheckedNumbers.h"
#include "core/helpers/PathHelpers.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/tables/FileTypes.h"
#include "core/tables/Vocabularies.h"
#include "filtering/FilteringModel.h"

#include <QDir>

#include <cmath>
#include <limits>

namespace {

// The decoders report their own errors on the job's log; anything below
// that would only fill it.
const QString quietOption = QStringLiteral(" -v error");

// The index is a position in the shared vocabulary. Reordering that list changes which
// deinterlacers the decoder call below accepts.
const QString &deinterlacerName(int index)
{
    return deinterlacerNames.at(index);
}

// Accepts 0 up to the largest int, which bounds stream ids, thread counts and playlist numbers
// alike.
bool readNonNegative(const QString &text, qint64 &value)
{
    return readWholeNumber(text, 0, std::numeric_limits<int>::max(), &value);
}

// " -r <fraction>" forcing the stream's own frame rate; nothing when the
// analysis found no usable rate (ffmpeg's own reading is then the better one).
QString inputRateOption(const StreamNode *stream)
{
    const QString rateText = stream->getValue(QStringLiteral("Frame rate")).trimmed();
    bool ok = false;
    const double rate = rateText.toDouble(&ok);
    if (!ok || !std::isfinite(rate) || rate <= 0) {
        sendMessage(JOBS, QStringLiteral(" no usable input frame rate"), rateText);
        return QString();
    }
    return QStringLiteral(" -r ") + decimalToFraction(rate);
}

// Also true when there is no generator. The two decoder calls then add no ffmpegChapterCut, while
// ffmpegDecoderHelper adds it all the same when cutting is set.
bool scriptCutsItself(const AvisynthFileGenerator *generator)
{
    return !generator || generator->trimmNeeded();
}

} // namespace

bool isUsableFFmpegId(const QString &ffmpegID)
{
    qint64 value = 0;
    // An empty id is acceptable: it means that no particular stream is asked for, and no -map is
    // written.
    return ffmpegID.isEmpty() || readNonNegative(ffmpegID, value);
}

QString ffmpegVideoMapOption(int videoTitleCount, int inputIndex, const QString &ffmpegID)
{
    // With a single title there is nothing to choose, so the id is not even parsed here;
    // ffmpegFileInput and ffmpegBlurayPlaylistInput have checked it by then.
    if (videoTitleCount <= 1 || ffmpegID.isEmpty())
        return QString();
    qint64 id = 0;
    if (!readNonNegative(ffmpegID, id)) {
        sendMessage(ERROR, QObject::tr("Refusing the video stream id"), ffmpegID);
        return QString();
    }
    // The id counts among the video streams of that input, from 0: input 0 with id 1 gives " -map
    // 0:v:1", its second video stream.
    return QStringLiteral(" -map ") + QString::number(inputIndex) + QStringLiteral(":v:") + QString::number(id);
}

QString ffmpegThreadsOption(const MiscModelJobElement &misc)
{
    // Without the threads setting ffmpeg is held to one thread. Returning nothing would not do,
    // because callers take an empty option for a refusal.
    if (!misc.lavThreads)
        return QStringLiteral(" -threads 1");
    qint64 threads = 0;
    if (!readNonNegative(misc.lavThreadsValue, threads)) {
        sendMessage(ERROR, QObject::tr("Refusing the decoder thread count"), misc.lavThreadsValue);
        return QString();
    }
    // A count of 0 passes the check and leaves the number of threads to ffmpeg.
    return QStringLiteral(" -threads ") + QString::number(threads);
}

QString ffmpegProbeOptions(const QString &path)
{
    // The path may arrive in quotes, and a closing quote would hide the file extension from the
    // tests below.
    const QString file = unquotePath(path);
    if (isFlvFile(file)
        || file.endsWith(QLatin1String(".swf"), Qt::CaseInsensitive) || isTsMuxeRInput(file))
        return QStringLiteral(" -analyzeduration 100M -probesize 100M");
    return QString();
}

QString ffmpegNoAudioNoSubtitles()
{
    return QStringLiteral(" -an -sn");
}

QString ffmpegAudioGapFilling()
{
    // Only gaps past aresample's hard-compensation limit (0.1 s) are filled;
    // the start stays where the stream's first sample is.
    return QStringLiteral("-af aresample=async=1");
}

// Lets ready-made fragments with their leading blank go into an argument list that is later joined
// by single blanks; empty ones would leave double blanks.
void appendTrimmedIfNotEmpty(QStringList &arguments, const QString &text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty())
        arguments << trimmed;
}

QString ffmpegFileInput(const QString &path, int videoTitleCount, int inputIndex, const QString &ffmpegID)
{
    if (path.trimmed().isEmpty()) {
        sendMessage(ERROR, QObject::tr("ffmpeg input without a file name"));
        return QString();
    }
    // Checked here for single titles too, where ffmpegVideoMapOption would ignore a bad id without
    // a word.
    if (!isUsableFFmpegId(ffmpegID)) {
        sendMessage(ERROR, QObject::tr("Refusing the video stream id"), ffmpegID);
        return QString();
    }
    const QString quoted = quotePath(path);
    if (quoted.isEmpty())
        return QString();
    // The probe options belong in front of the -i they describe, and the map after it.
    return ffmpegProbeOptions(path) + QStringLiteral(" -i ") + quoted
           + ffmpegVideoMapOption(videoTitleCount, inputIndex, ffmpegID);
}

QString ffmpegBlurayPlaylistInput(const QString &playlistPath, int videoTitleCount, const QString &ffmpegID)
{
    qint64 number = 0;
    const QString name = getFileName(playlistPath);
    // The playlist name itself has to be a number, since -playlist takes a number and not a path.
    if (!readNonNegative(name, number)) {
        sendMessage(ERROR, QObject::tr("Refusing the Blu-ray playlist name"), name);
        return QString();
    }
    if (!isUsableFFmpegId(ffmpegID)) {
        sendMessage(ERROR, QObject::tr("Refusing the video stream id"), ffmpegID);
        return QString();
    }
    // From the playlist folder up to the disc root.
    QDir root(getFolder(playlistPath));
    // Two steps lead from the folder of the playlist to the disc root: /disc/BDMV/PLAYLIST becomes
    // /disc/BDMV and then /disc. When a step fails, the error is logged and the folder reached so
    // far is used.
    for (int level = 0; level < 2; ++level) {
        if (!root.cdUp()) {
            sendMessage(ERROR, QObject::tr("Couldn't get parent folder of"), root.absolutePath());
            break;
        }
    }
    const QString quotedRoot = quotePath(root.absolutePath());
    if (quotedRoot.isEmpty())
        return QString();
    // -playlist is an option of the bluray input and must precede its -i. The disc is the one
    // input of the call, hence index 0 for the map.
    return ffmpegProbeOptions(playlistPath) + QStringLiteral(" -playlist ") + QString::number(number)
           + QStringLiteral(" -i bluray:") + quotedRoot + ffmpegVideoMapOption(videoTitleCount, 0, ffmpegID);
}

QString ffmpegInputPart(const QStringList &playlistItems, const QString &input, const QString &ffmpegID,
                        bool ffmpegHasLibBluray, bool usesAvisynth, int videoTitleCount)
{
    // The script takes the place of the source whatever the container is, so this test comes
    // first. The name is a placeholder for the generated script.
    if (usesAvisynth)
        return QStringLiteral(" -i GENERATED_AVISYNTHINPUTSCRIPT");
    if (!unquotePath(input).endsWith(QLatin1String(".mpls")))
        return ffmpegFileInput(input, videoTitleCount, 0, ffmpegID);
    // libbluray reads the playlist as one input and follows its clips itself; without it the clips
    // are opened one by one below.
    if (ffmpegHasLibBluray)
        return ffmpegBlurayPlaylistInput(input, videoTitleCount, ffmpegID);
    QString result;
    for (int i = 0; i < playlistItems.size(); ++i) {
        const QString item = ffmpegFileInput(playlistItems.at(i), videoTitleCount, i, ffmpegID);
        // One refused clip empties the whole part, so a call with a gap in the film is not built.
        if (item.isEmpty())
            return QString();
        result += item;
    }
    return result;
}

QString ffmpegStreamInput(const StreamNode *stream, const QString &input, bool ffmpegHasLibBluray, bool usesAvisynth,
                          int videoTitleCount)
{
    const QString ffmpegID = stream->getValue(QStringLiteral("ffmpegID")).trimmed();
    // An empty text still splits into one empty item. If a playlist then has to be opened clip by
    // clip, ffmpegFileInput refuses that item with an error.
    const QStringList items = stream->getValue(QStringLiteral("PlaylistItems")).split(QStringLiteral(" ?=? "));
    const QString part = ffmpegInputPart(items, input, ffmpegID, ffmpegHasLibBluray, usesAvisynth, videoTitleCount);
    // The filter chain turns a turned track itself, together with the user's
    // rotation; ffmpeg must not turn it once more on its own.
    const QString rotation = stream->getValue(QStringLiteral("Rotation")).trimmed();
    if (part.isEmpty() || usesAvisynth || rotation.isEmpty() || rotation == QLatin1String("0"))
        return part;
    // An input option, so it goes in front of the part that holds -i. A script input returns
    // earlier and does not get it.
    return QStringLiteral(" -noautorotate") + part;
}

QString generateFFmpegVideoDecoderCall(const StreamNode *stream, const MiscModelJobElement &misc,
                                       const VidraxModel *filteringModel, bool cutting, const QString &colourSpace,
                                       const AvisynthFileGenerator *avisynthFileGenerator, bool usesAvisynth,
                                       bool deinterlaceWithDecoder, int videoTitleCount, bool ffmpegHasLibBluray,
                                       bool y4mOutput, const QString &constantRate, bool toneMapToSdr)
{
    sendMessage(JOBS, QStringLiteral("generateFFmpegVideoDecoderCall called... "));
    const QString input = stream->input();
    sendMessage(JOBS, QStringLiteral(" input"), input);
    sendMessage(JOBS, QStringLiteral(" videoformat"), stream->getValue(QStringLiteral("Format")).trimmed());

    const QString rotateValue = FilteringModel::outputRotation(filteringModel);
    const bool rotating = rotateValue != QObject::tr("off");
    QString cropWidth = filteringModel->getString(QStringLiteral("cropWidth"));
    QString cropHeight = filteringModel->getString(QStringLiteral("cropHeight"));
    const QString resizeWidth = filteringModel->getString(QStringLiteral("resizeWidth"));
    const QString resizeHeight = filteringModel->getString(QStringLiteral("resizeHeight"));
    const QString outputWidth = filteringModel->getString(QStringLiteral("outputWidth"));
    const QString outputHeight = filteringModel->getString(QStringLiteral("outputHeight"));
    QString inputWidth = stream->getValue(QStringLiteral("width")).trimmed();
    QString inputHeight = stream->getValue(QStringLiteral("height")).trimmed();

    bool cropNeeded = false;
    bool resizeNeeded = false;
    // A generated script crops and resizes itself.
    if (!usesAvisynth) {
        // The three values read from here on stay false for a script, so its crop and resize are
        // not applied a second time.
        cropNeeded = filteringModel->getBool(QStringLiteral("cropping"));
        const bool cropToDar = filteringModel->getBool(QStringLiteral("cropToDar"));
        // A quarter turn swaps the sides, so sizes are compared with the turned picture: a
        // 1920x1080 source turned by 90cw counts as 1080x1920.
        if (rotateValue == QObject::tr("90cw") || rotateValue == QObject::tr("90ccw"))
            std::swap(inputWidth, inputHeight);
        if (cropNeeded && cropHeight == inputHeight && cropWidth == inputWidth) {
            sendMessage(JOBS, QStringLiteral("Ignoring cropping, since input and crop resolution are equal"));
            cropNeeded = false;
        } else {
            // May change cropWidth and cropHeight in place, so it has to run before the resize
            // comparison reads them.
            fitToAspect(cropNeeded && cropToDar, inputWidth.toDouble(), inputHeight.toDouble(), cropWidth,
                        cropHeight);
        }
        // Resizing is measured against the picture as it is after cropping. A 1920x1080 source
        // cropped to 1920x800 with a resize to 1920x800 needs no scaling.
        const QString &referenceWidth = cropNeeded ? cropWidth : inputWidth;
        const QString &referenceHeight = cropNeeded ? cropHeight : inputHeight;
        resizeNeeded = filteringModel->getBool(QStringLiteral("resizing"))
                       && !(resizeWidth == referenceWidth && resizeHeight == referenceHeight);
    }

    QString filterOptions;
    QString deinterlacer = filteringModel->getString(QStringLiteral("deinterlacer"));
    sendMessage(JOBS, QStringLiteral(" deinterlacer"), deinterlacer);
    // Entries 0, 3 and 4 of the vocabulary are the ones handed to the filter chain as yadif.
    bool yadifDeinterlacer = deinterlaceWithDecoder
                             && (deinterlacer == deinterlacerName(0) || deinterlacer == deinterlacerName(3)
                                 || deinterlacer == deinterlacerName(4));
    // When the decoder has to deinterlace, entry 10 is the one further choice that can be served,
    // by turning it into entry 0. The rest would need mencoder and end the call.
    if (deinterlaceWithDecoder && !yadifDeinterlacer) {
        if (deinterlacer != deinterlacerName(10)) {
            sendMessage(ERROR, QObject::tr("Input requires ffmpeg as decoder, but mencoder for filtering!"));
            return QString();
        }
        // Today's ffmpeg has no -deinterlace; yadif in its one-frame-per-frame
        // mode with the source's field order does that job.
        yadifDeinterlacer = true;
        deinterlacer = deinterlacerName(0);
    }

    const bool expand = filteringModel->getBool(QStringLiteral("expand"));
    const bool sharpen = filteringModel->getBool(QStringLiteral("sharpen"));
    const bool denoise = filteringModel->getBool(QStringLiteral("denoise"));
    const bool gradFun = filteringModel->getBool(QStringLiteral("gradFun"));
    const bool postprocessing = filteringModel->getBool(QStringLiteral("postprocessing"));
    QString swsOptions;
    // Fills filterOptions and swsOptions, which are appended near the end. It gets the
    // deinterlacer and crop size as corrected above, not as the model holds them.
    if (!ffmpegVideoFilterOptions(filterOptions, resizeNeeded, expand, cropNeeded, sharpen, yadifDeinterlacer,
                                  denoise, rotating, gradFun, postprocessing, stream, filteringModel, deinterlacer,
                                  cropWidth, cropHeight, rotateValue, outputWidth, outputHeight, resizeWidth,
                                  resizeHeight, swsOptions, colourSpace, constantRate, toneMapToSdr))
        return QString();

    QString call = QStringLiteral("ffmpeg -y") + quietOption;
    // Worked out here but appended after the input, which makes it apply to the output.
    const QString selection = ffmpegSetChapter(stream, VideoParameters(filteringModel), cutting);
    // A rate forced on the input would space the frames evenly, whatever
    // their times.
    if (!isAviFile(input) && constantRate.isEmpty())
        call += inputRateOption(stream);
    const QString inputPart = ffmpegStreamInput(stream, input, ffmpegHasLibBluray, usesAvisynth, videoTitleCount);
    const QString threads = ffmpegThreadsOption(misc);
    // Both fragments are non-empty when valid, so an empty one means a refused value and the whole
    // call is dropped.
    if (inputPart.isEmpty() || threads.isEmpty())
        return QString();
    call += inputPart + ffmpegNoAudioNoSubtitles() + threads;
    if (!scriptCutsItself(avisynthFileGenerator))
        call += ffmpegChapterCut(stream, filteringModel, cutting);
    // The filters follow -i because they act on the decoded output.
    call += selection + filterOptions + swsOptions;
    // The yuv4mpeg stream carries size and frame rate in its header. Raw video has no header, so
    // the reading program must be told both.
    call += y4mOutput ? QStringLiteral(" -f yuv4mpegpipe") : QStringLiteral(" -f rawvideo");
    call += QStringLiteral(" -");
    return call;
}

QString ffmpegMplsDecoder(const StreamNode *stream, int videoTitleCount, const MiscModelJobElement &misc,
                          const VidraxModel *filteringModel, bool cutting, bool ffmpegHasLibBluray,
                          bool usesAvisynth, const AvisynthFileGenerator *avisynthFileGenerator,
                          const QString &constantRate, bool toneMapToSdr)
{
    const QString input = stream->input();
    const QString threads = ffmpegThreadsOption(misc);
    const QString inputPart = ffmpegStreamInput(stream, input, ffmpegHasLibBluray, usesAvisynth, videoTitleCount);
    // The format comes from the stream's own analysed colour, in contrast to
    // generateFFmpegVideoDecoderCall, which is handed a colour space.
    const QString pixelFormat =
        ffmpegPixelFormatOption(stream->getValue(QStringLiteral("Color")).trimmed().toLower());
    if (threads.isEmpty() || inputPart.isEmpty() || pixelFormat.isEmpty())
        return QString();
    QString call = QStringLiteral("ffmpeg") + quietOption + threads;
    // Without a constant rate the stream's own rate is forced on the input and frames pass
    // unchanged. With one, the input keeps its timestamps and the fps filter below spaces the
    // frames by them.
    if (constantRate.isEmpty())
        call += inputRateOption(stream);
    call += inputPart + ffmpegNoAudioNoSubtitles();
    QStringList filters;
    // Filters run in list order, so tone mapping comes before the frame rate change. With both,
    // the option is " -vf " plus the tone mapping, a comma and, for a rate of 25, fps=25.
    if (toneMapToSdr)
        filters << ffmpegToneMappingToSdr();
    if (!constantRate.isEmpty())
        filters << QStringLiteral("fps=") + constantRate;
    if (!filters.isEmpty())
        call += QStringLiteral(" -vf ") + filters.join(QLatin1Char(','));
    // Hands each decoded frame on once, without repeating or dropping frames to fit a rate. It is
    // left out with a constant rate, where repeating and dropping is what the fps filter does.
    if (constantRate.isEmpty())
        call += QStringLiteral(" -vsync 0");
    if (!scriptCutsItself(avisynthFileGenerator))
        call += ffmpegChapterCut(stream, filteringModel, cutting);
    // Standing after the input, the pixel format describes what is written, not what is read.
    call += pixelFormat + QStringLiteral(" -f rawvideo -");
    sendMessage(JOBS, QStringLiteral(" ffmpegMplsDecoder call"), call);
    return call;
}

QString ffmpegDecoderHelper(const StreamNode *stream, int videoTitleCount, const MiscModelJobElement &misc,
                            const VidraxModel *filteringModel, bool cutting, bool scaleWithFFmpeg,
                            const QString &colourSpace, const AvisynthFileGenerator *avisynthFileGenerator,
                            bool y4mOutput)
{
    sendMessage(JOBS, QStringLiteral("ffmpegDecoderHelper called,.."));
    sendMessage(JOBS, QStringLiteral(" cut"), cutting);
    sendMessage(JOBS, QStringLiteral(" scale"), scaleWithFFmpeg);
    sendMessage(JOBS, QStringLiteral(" outputColorSpace"), colourSpace);
    sendMessage(JOBS, QStringLiteral(" avisynthFileGen"), avisynthFileGenerator != nullptr);
    // The helper reads mencoder's one raw stream, which mencoder has already
    // picked: a map of the source's stream id would not apply to it (and
    // ffmpeg refuses a map in front of its input).
    Q_UNUSED(videoTitleCount)

    const QString threads = ffmpegThreadsOption(misc);
    const QString pixelFormat = ffmpegPixelFormatOption(colourSpace);
    if (threads.isEmpty() || pixelFormat.isEmpty())
        return QString();

    // Can be worked out before the checks, since it is appended further down and an empty cut is
    // left out there.
    const QString cut = ffmpegChapterCut(stream, filteringModel, cutting);
    // The model's text may carry a unit: "25 fps" loses its " fps" and is read as 25.
    const double outRate = filteringModel->getString(QStringLiteral("scaleFramerateValue"))
                               .remove(QStringLiteral(" fps"))
                               .toDouble();
    const QString rate = filteringModel->getString(QStringLiteral("outputFramerate"));
    // Without scaling both rates are the same and ffmpeg changes nothing. With it, the input runs
    // at the deinterlaced rate: 50 in and 25 out makes ffmpeg drop every second frame.
    const QString inputRate =
        scaleWithFFmpeg ? filteringModel->getString(QStringLiteral("deinterlaceFramerate")) : rate;
    const QString outputRate = scaleWithFFmpeg ? QString::number(outRate, 'g', 6) : rate;
    const QString width = filteringModel->getString(QStringLiteral("outputWidth"));
    const QString height = filteringModel->getString(QStringLiteral("outputHeight"));
    // Raw video has no header to correct a wrong size or rate, so unusable values are refused
    // before they reach the call.
    if (!isFiniteNumber(inputRate) || !isFiniteNumber(outputRate) || !isPositiveInt(width)
        || !isPositiveInt(height)) {
        sendMessage(ERROR, QObject::tr("Refusing the raw video's rate or size"),
                    QStringList{inputRate, outputRate, width, height});
        return QString();
    }

    QStringList arguments{QStringLiteral("ffmpeg"), quietOption.trimmed()};
    appendTrimmedIfNotEmpty(arguments, threads);
    appendTrimmedIfNotEmpty(arguments, ffmpegNoAudioNoSubtitles());
    // What mencoder writes.
    arguments << QStringLiteral("-r") << inputRate.trimmed();
    // Given twice: here, before -i, it tells ffmpeg how to read mencoder's bytes, and after -i it
    // sets the format of the output. The same holds for the two -r options.
    appendTrimmedIfNotEmpty(arguments, pixelFormat);
    arguments << QStringLiteral("-s ") + QString::number(width.toInt()) + QLatin1Char('x')
                     + QString::number(height.toInt());
    // Closes the input description: the options meant for the raw stream must be in the list
    // before this line.
    arguments << QStringLiteral("-f rawvideo") << QStringLiteral("-i -");
    // The cut is added when a generator is given that does not trim, and whenever cutting is
    // requested.
    if (!scriptCutsItself(avisynthFileGenerator) || cutting)
        appendTrimmedIfNotEmpty(arguments, cut);
    // What the encoder reads.
    arguments << QStringLiteral("-r") << outputRate.trimmed();
    appendTrimmedIfNotEmpty(arguments, pixelFormat);
    arguments << (y4mOutput ? QStringLiteral("-f yuv4mpegpipe") : QStringLiteral("-f rawvideo"));
    // Standard output, as the last argument, so the output options above apply to it.
    arguments << QStringLiteral("-");
    return arguments.join(QLatin1Char(' '));
}
