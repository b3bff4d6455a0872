/*
 * Chooses the tool that takes a video stream out of its container and returns the call list for
 * it. The entry function finds out whether a cut or chapter selection applies, sends DVD titles to
 * the dump call and hands other sources to generateExtractVideoStreamFileCall. There checkFFmpeg
 * and adjustExtractionTools settle a few flags, and a chain of tests returns at the first one that
 * holds, so the order of the tests is the priority of the tools. The ffmpeg and MP4Box lists are
 * put together here, the others by the functions of the neighbouring modules, from the same
 * VideoCallContext.
 */
#include "calls/extraction/VideoExtractionCalls.h"

#include "calls/extraction/ExtractionCallList.h"
#include "calls/extraction/MkvExtractionCalls.h"
#include "calls/extraction/MplayerDumpCalls.h"
#include "calls/extraction/TsMuxeRExtractionCalls.h"
#include "calls/ffmpeg/FFmpegExtractionCalls.h"
#include "calls/ffmpeg/FFmpegSelection.h"
#include "calls/records/VideoCallContext.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TimeTexts.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/Messaging.h"
#include "core/tables/FileTypes.h"

#include <QCoreApplication>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("VideoExtractionCalls", text);
}

bool isPlaylist(const QString &input)
{
    return input.endsWith(QStringLiteral(".mpls"), Qt::CaseInsensitive);
}

} // namespace

QStringList generateVideoExtractionCall(VideoCallContext &context, bool ignoreRawOutputTarget, bool forReencode,
                                        const QString &tsMuxeRVersion)
{
    sendMessage(JOBS, QStringLiteral("generating call for video extraction,.."));
    if (!hasVideoStream(context))
        return {};
    const QString used = cutOrChapterUsed(context.videoStream, context.videoParameters);
    sendMessage(JOBS, QStringLiteral(" cutOrChapterUsed"), used);
    // "nothing" is the one answer that means no selection. Any other text, a chapter selection
    // included, switches cutEnabled on for the whole choice of tools.
    const bool cutEnabled = used != QLatin1String("nothing");
    // Asked before the container is looked at, so none of the file name tests below apply to a DVD
    // title.
    if (context.mainElement.DVDSupport)
        return generateDVDVideoExtractionCall(context, cutEnabled);
    return generateExtractVideoStreamFileCall(context, ignoreRawOutputTarget, cutEnabled, forReencode,
                                              tsMuxeRVersion);
}

// Collects the reasons for ffmpeg and traces them to the log. The answer is provisional:
// adjustExtractionTools can still switch it on, and the caller passes over it for HEVC.
bool checkFFmpeg(const MainModelJobElement &main, const QString &input, const QString &format, bool mp4Video,
                 const MiscModelJobElement &misc, bool cutEnabled, bool avc)
{
    sendMessage(JOBS, QStringLiteral(" checkFFmpeg,.."));
    const bool avi = input.endsWith(QStringLiteral(".avi"), Qt::CaseInsensitive);
    sendMessage(JOBS, QStringLiteral("  avi"), avi);
    const bool mov = isMovFile(input);
    sendMessage(JOBS, QStringLiteral("  mov"), mov);
    const bool flv = input.endsWith(QStringLiteral(".flv"), Qt::CaseInsensitive);
    sendMessage(JOBS, QStringLiteral("  flv"), flv);
    const bool swf = input.endsWith(QStringLiteral(".swf"), Qt::CaseInsensitive);
    sendMessage(JOBS, QStringLiteral("  swf"), swf);
    const bool avcInAvi = avc && avi;
    sendMessage(JOBS, QStringLiteral("  avcInAvi"), avcInAvi);
    const bool wmv = isWmvFile(input);
    sendMessage(JOBS, QStringLiteral("  wmv"), wmv);
    const bool forceFFmpeg = misc.forceFFmpegExtraction;
    sendMessage(JOBS, QStringLiteral("  forceFFmpeg"), forceFFmpeg);
    sendMessage(JOBS, QStringLiteral("  cutBluray"), cutEnabled);
    const bool cutMp4 = mp4Video && cutEnabled;
    sendMessage(JOBS, QStringLiteral("  cutMp4"), cutMp4);
    const bool dv = format.toLower() == QLatin1String("dv");
    const bool preferFFmpeg = misc.preferFFmpeg;
    sendMessage(JOBS, QStringLiteral("  preferFFmpeg"), preferFFmpeg);
    // A Blu-ray source that this ffmpeg cannot open as a disc; it blocks the weaker reasons below.
    const bool bluRayButNoLibBluray = main.BluraySupport && !main.ffmpegHasLibBluray;
    sendMessage(JOBS, QStringLiteral("  bluRayButNoLibBluray"), bluRayButNoLibBluray);
    // The container and format reasons decide alone, while a forced, preferred or cut extraction
    // gives way to bluRayButNoLibBluray. With BluraySupport set and no libbluray, a cut in a .ts
    // file gives false, but the same cut in a .flv file gives true.
    const bool useFFmpeg = flv || swf || mov || wmv || avcInAvi || cutMp4 || dv
                           || ((forceFFmpeg || cutEnabled || preferFFmpeg) && !bluRayButNoLibBluray);
    sendMessage(JOBS, QStringLiteral(" -> useFFmpeg"), useFFmpeg);
    return useFFmpeg;
}

// Runs after checkFFmpeg and changes its flags in place. useFFmpeg is raised here but not lowered,
// and matroska is lowered but not raised.
void adjustExtractionTools(bool cutEnabled, bool &matroska, bool mp4Video, bool &mkvmergeCut, bool &useFFmpeg,
                           const StreamNode *stream, const QString &format, const QString &input,
                           const MainModelJobElement &main, const MiscModelJobElement &misc,
                           const QString &tsMuxeRVersion)
{
    // A cut Matroska file moves from mkvextract to mkvmerge. A cut mp4 needs no flag changed,
    // because cutMp4 in checkFFmpeg has already asked for ffmpeg.
    if (cutEnabled && (matroska || mp4Video)) {
        sendMessage(LOG, tr("Cut is enabled -> disabling MP4Box&MkvExtract,..."));
        if (matroska) {
            matroska = false;
            mkvmergeCut = true;
        }
    } else if (matroska && format.startsWith(QStringLiteral("vp"), Qt::CaseInsensitive)) {
        // Reached without a cut only; a cut VP9 stream in Matroska takes the branch above and goes
        // to mkvmerge.
        matroska = false;
        useFFmpeg = true;
    }
    // What follows concerns playlists that ffmpeg can open through libbluray. For others there is
    // no ffmpeg alternative to switch to.
    if (!isPlaylist(input) || !main.ffmpegHasLibBluray)
        return;
    const QStringList items = (stream ? stream->getValue(QStringLiteral("PlaylistItems")) : QString())
                                  .split(QStringLiteral(" ?=? "), Qt::KeepEmptyParts);
    QString inputs;
    QString names;
    concatenationInputs(input, items, inputs, names, tsMuxeRVersion);
    // names is the stem of tsMuxeR's output name, before the track number and extension are added.
    // A stem of 199 characters still passes, one of 200 switches to ffmpeg.
    if (names.size() >= 200) {
        sendMessage(LOG, QLatin1Char(' ')
                             + tr("Forcing ffmpeg extraction since tsMuxeR output name would be to long,..."));
        useFFmpeg = true;
    } else if (misc.preferFFmpegBlurayExtraction) {
        useFFmpeg = true;
    }
}

QStringList generateExtractVideoStreamFileCall(VideoCallContext &context, bool ignoreRawOutputTarget,
                                               bool cutEnabled, bool forReencode, const QString &tsMuxeRVersion)
{
    sendMessage(JOBS, QStringLiteral("generate extract video stream file call,..."));
    if (!hasVideoStream(context))
        return {};
    const StreamNode *stream = context.videoStream;
    const QString input = stream->input();
    const QString format = stream->getValue(QStringLiteral("Format"));
    const bool avc = format.contains(QStringLiteral("avc"), Qt::CaseInsensitive);
    sendMessage(JOBS, QStringLiteral(" avc"), avc);
    const bool hevc = format.toLower() == QLatin1String("hevc");
    // Both container and format must fit: an mp4 file holding another kind of video is not offered
    // to MP4Box.
    const bool mp4Video =
        isMp4File(input) && (hevc || avc || format.contains(QStringLiteral("MPEG-4"), Qt::CaseInsensitive));
    sendMessage(JOBS, QStringLiteral(" input: mp4 video and container"), mp4Video);

    const MainModelJobElement &main = context.mainElement;
    // Must run before adjustExtractionTools, which would otherwise have its changes to the flag
    // overwritten.
    bool useFFmpeg = checkFFmpeg(main, input, format, mp4Video, context.miscElement, cutEnabled, avc);
    bool matroska = isMatroskaFile(input);
    bool mkvmergeCut = false;
    adjustExtractionTools(cutEnabled, matroska, mp4Video, mkvmergeCut, useFFmpeg, stream, format, input, main,
                          context.miscElement, tsMuxeRVersion);

    // Stands before the ffmpeg test because a cut usually sets useFFmpeg as well; the other way
    // round, cut Matroska files would go to ffmpeg.
    if (mkvmergeCut)
        return generateMkvVideoCutCall(context, cutEnabled);
    // HEVC passes over this test and is settled further down: an uncut mp4 by the MP4Box branch,
    // an uncut Matroska file by mkvextract, a cut mp4 by the HEVC test near the end.
    if (useFFmpeg && !hevc)
        return generateFFmpegVideoExtractionList(context, cutEnabled);
    if (mp4Video && !cutEnabled) {
        // Without MP4Box ffmpeg copies the stream out of the mp4.
        if (!context.miscElement.hasMp4Box)
            return generateFFmpegVideoExtractionList(context, false);
        return generateMP4BoxVideoExtractionCall(context, false);
    }
    // The flag survives only for an uncut file whose format does not start with "vp".
    if (matroska)
        return generateMkvVideoExtractionCall(context);
    if (isTsMuxeRInput(input)) {
        // Without tsMuxeR installed (no version known) its call could never
        // run: ffmpeg copies the stream, as for re-encoding, wherever it can
        // read the input (a playlist only through libbluray).
        const bool noTsMuxeR = tsMuxeRVersion.trimmed().isEmpty() && (!isPlaylist(input) || main.ffmpegHasLibBluray);
        if (forReencode || noTsMuxeR)
            return generateFFmpegVideoExtractionList(context, cutEnabled);
        return generateTsOrFFmpegExtractionCall(context, cutEnabled, ignoreRawOutputTarget, input, tsMuxeRVersion);
    }
    // Catches the HEVC streams that none of the container branches took, so they do not fall
    // through to the mplayer dump.
    if (hevc)
        return generateFFmpegVideoExtractionList(context, cutEnabled);
    // mplayer dumps the bare packets, which no muxer reads for these.
    if (needsMatroskaForCopy(format, context.output))
        return generateFFmpegVideoExtractionList(context, cutEnabled);
    return generateMplayerVideoDumpCall(context, cutEnabled);
}

QStringList generateTsOrFFmpegExtractionCall(VideoCallContext &context, bool cutEnabled, bool ignoreRawOutputTarget,
                                             const QString &input, const QString &tsMuxeRVersion)
{
    // tsMuxeR cuts only Blu-ray playlists.
    if (cutEnabled && !isPlaylist(input))
        return generateFFmpegVideoExtractionList(context, cutEnabled);
    return generateTsVideoExtractionCall(context, cutEnabled, ignoreRawOutputTarget, tsMuxeRVersion);
}

QStringList generateFFmpegVideoExtractionList(VideoCallContext &context, bool cutEnabled)
{
    const QString call = ffmpegVideoExtractionCall(context.mainElement, context.videoStream, context.videoParameters,
                                                   context.miscElement, context.output, cutEnabled,
                                                   context.muxingModel);
    return extractionCallList(context, {call});
}

QString mp4BoxSplitOption(const StreamNode *stream, const VideoParameters &videoParameters, bool cutEnabled)
{
    const bool chapterUsed = chapterSelectionUsed(stream);
    // The codec is compared with the translated word, so the translation in this context has to
    // match the text the video parameters hold. An encoded video gets no split option here.
    if (videoParameters.codec() != tr("passthrough") || !(cutEnabled || chapterUsed))
        return QString();
    double start = 0.0;
    double end = 0.0;
    bool matchesChapter = false;
    setStartEnd(videoParameters, start, end, matchesChapter);
    const double length = timeStringToSeconds(stream ? stream->getValue(QStringLiteral("Length")) : QString());
    // A range from 0 to the end is the whole stream. Ends are compared in whole seconds: an end of
    // 3600.2 and a length of 3600.9 both count as 3600 and give no option, while 60 to 120 gives "
    // -splitx 60:120".
    if (start == 0.0 && (end == 0.0 || qint64(end) == qint64(length)))
        return QString();
    return QStringLiteral(" -splitx ") + QString::number(start, 'g', 6) + QLatin1Char(':')
           + QString::number(end, 'g', 6);
}

QString mp4BoxOutputName(const VideoCallContext &context)
{
    // The extension is passed as ".raw", matching the -raw extraction; without a stream the input
    // name is empty.
    return extractedStreamName(context, QStringLiteral(".raw"),
                               context.videoStream ? context.videoStream->input() : QString());
}

QStringList generateMP4BoxVideoExtractionCall(VideoCallContext &context, bool cutEnabled)
{
    sendMessage(JOBS, QStringLiteral("generating MP4Box video extraction call,.."));
    if (!hasVideoStream(context))
        return {};
    const StreamNode *stream = context.videoStream;
    qulonglong trackId = 0;
    // MP4Box addresses the track by its number, so there is no call to build unless the id can be
    // read.
    if (!readStreamId(stream, QStringLiteral("mp4ID"), trackId))
        return {};
    const QString output = mp4BoxOutputName(context);
    const QString quotedInput = quotePath(stream->input());
    const QString quotedOutput = quotePath(output);
    if (quotedInput.isEmpty() || quotedOutput.isEmpty())
        return {};
    // Track 1 without a selection gives: MP4Box -raw 1 "in.mp4" -out "out.raw". The split option,
    // when there is one, stands between the input and -out.
    const QString call = QStringLiteral("MP4Box -raw ") + QString::number(trackId) + QLatin1Char(' ') + quotedInput
                         + mp4BoxSplitOption(stream, context.videoParameters, cutEnabled)
                         + QStringLiteral(" -out ") + quotedOutput;
    // The call carries the quoted path, while the entry names the produced file unquoted.
    return extractionCallList(context, {toolCallEntry(call, output)});
}
