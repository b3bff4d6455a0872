/*
 * Picks the tool that decodes a job's source and answers the related questions of cutting,
 * deinterlacing and HDR. The choice gathers separate verdicts on what requires mencoder, what
 * requires ffmpeg, what merely favours ffmpeg and whether x264 can read the source itself, and
 * ranks them only at the end. Script input is settled ahead of all that when ffmpeg is not the
 * 32-bit build. The HDR verdict comes from hdrRoute alone, so the decoder choice and the tone
 * mapping flag can't disagree.
 */
#include "calls/decoder/DecoderChoice.h"

#include "calls/records/VideoCallContext.h"
#include "calls/video/ConstantRate.h"
#include "core/CommandText.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/tables/FileTypes.h"
#include "encoders/VuiColorRules.h"
#include "filtering/FilteringModel.h"

#include <QDir>
#include <QObject>

namespace {

bool endsWithNoCase(const QString &text, const char *suffix)
{
    return text.endsWith(QLatin1String(suffix), Qt::CaseInsensitive);
}

bool hasSubtitleToEmbed(const VidraxModel *subtitleModel)
{
    const QString queue = subtitleModel->getString(QStringLiteral("subtitleQueue")).trimmed();
    if (queue.isEmpty())
        return false;
    // The queue is a list of entries whose fields are split by a second separator; a second field
    // of exactly "true" marks an entry to embed. One such entry is enough, and an entry with fewer
    // than two fields is passed over.
    const QStringList entries = queue.split(CommandText::listSeparator());
    for (const QString &entry : entries) {
        const QStringList fields = entry.split(CommandText::subListSeparator());
        if (fields.size() >= 2 && fields.at(1) == QLatin1String("true"))
            return true;
    }
    return false;
}

// Pictures mencoder's demuxers hand on as nothing: palette GIFs, whose
// frames it drops as too small, and animated PNGs, so only ffmpeg reads them
// with their times; and streams the analysis found mplayer can't read (an
// AV1 track in Matroska).
bool onlyFFmpegReads(const StreamNode *stream)
{
    return isAnimatedPictureFormat(stream->getValue(QStringLiteral("Format")))
           || stream->getValue(QStringLiteral("Only ffmpeg reads")) == QLatin1String("true");
}

bool needsMencoder(const VideoCallContext &context, const QString &input, bool ffmpeg32, bool usesAvisynth,
                   bool deinterlaceWithDecoder)
{
    // The first reason found ends the search, so the trace names one reason even when several
    // apply. DVD support, .ifo input and Xvid encoding are tested ahead of the ffmpeg32 block and
    // bind with either build.
    const VidraxModel *filtering = context.filteringModel;
    const StreamNode *stream = context.videoStream;
    if (context.mainElement.DVDSupport) {
        sendMessage(JOBS, QStringLiteral(" Needs mencoder due to dvdsupport,.."));
        return true;
    }
    if (endsWithNoCase(input, ".ifo")) {
        sendMessage(JOBS, QStringLiteral(" Needs mencoder due to ifo input,.."));
        return true;
    }
    sendMessage(JOBS, QStringLiteral(" avisynth"), usesAvisynth);
    if (context.model->objectName() == QLatin1String("xvidModel")) {
        sendMessage(JOBS, QStringLiteral(" Needs mencoder due to xvid encoding,.."));
        return true;
    }
    // These four reasons hold only when ffmpeg isn't the 32-bit build; with it, YUY2 sources,
    // ProRes, VC-3 and embedded subtitles don't call for mencoder by themselves.
    if (!ffmpeg32) {
        if (stream->getValue(QStringLiteral("Needs YUY2")) == QLatin1String("true")) {
            sendMessage(JOBS, QStringLiteral(" Needs mencoder since input needs to be decoded as YUY2,.."));
            return true;
        }
        const QString format = stream->getValue(QStringLiteral("Format"));
        if (format == QLatin1String("ProRes")) {
            sendMessage(JOBS, QStringLiteral(" Needs mencoder since input is ProRes,.."));
            return true;
        }
        if (format == QLatin1String("VC-3")) {
            sendMessage(JOBS, QStringLiteral(" Needs mencoder since input is VC-3,.."));
            return true;
        }
        if (hasSubtitleToEmbed(context.subtitleModel)) {
            sendMessage(JOBS, QStringLiteral(" Needs mencoder due to embeddedSubtitle usage,.."));
            return true;
        }
    }
    if (filtering->getBool(QStringLiteral("telecine"))) {
        sendMessage(JOBS, QStringLiteral(" Needs mencoder due to telecine usage,.."));
        return true;
    }
    if (filtering->getBool(QStringLiteral("colorMod"))) {
        sendMessage(JOBS, QStringLiteral(" Needs mencoder due to colorMod usage,.."));
        return true;
    }
    // Denoising with "hqdn3D - slow" leaves the choice open; any other denoiser text, an empty one
    // too, requires mencoder. With denoise off the denoiser's name has no effect.
    if (filtering->getBool(QStringLiteral("denoise"))
        && filtering->getString(QStringLiteral("denoiser")) != QObject::tr("hqdn3D - slow")) {
        sendMessage(JOBS, QStringLiteral(" Needs mencoder due to denoiser usage,.."));
        return true;
    }
    sendMessage(JOBS, QStringLiteral(" deinterlaceWithDecoder"), deinterlaceWithDecoder);
    if (deinterlaceWithDecoder) {
        if (!isFFmpegDeinterlacer(filtering->getString(QStringLiteral("deinterlacer")))) {
            sendMessage(JOBS, QStringLiteral(" Needs mencoder for deinterlacing,.."));
            return true;
        }
    }
    // Blu-ray playlists reach ffmpeg through libbluray, so a build without it can't open them.
    // This verdict still loses to a requirement for ffmpeg when the decoder is picked.
    if (input.endsWith(QLatin1String(".mpls")) && !context.mainElement.ffmpegHasLibBluray) {
        sendMessage(JOBS, QStringLiteral(" Needs mencoder for .mpls input since ffmpeg is not compiled with "
                                         "libbluray suport,.."));
        return true;
    }
    return false;
}

bool prefersFFmpeg(const VideoCallContext &context, const QString &input, bool ffmpeg32)
{
    const VidraxModel *encoder = context.model;
    const QString encoderName = encoder->objectName();
    // Starts from the configured preference; the tests below can raise it to true but never take
    // it back, so their order affects just the trace. The result is a wish, outranked by a
    // requirement for mencoder.
    bool result = context.miscElement.preferFFmpeg;
    if (encoderName == QLatin1String("ProResModel")) {
        sendMessage(JOBS, QStringLiteral(" preferring FFmpeg as decoder due to ProRes encoding,..."));
        result = true;
    }
    // mencoder's Ogg demuxer loses the frame times: pictures come out too
    // many and too fast. ffmpeg keeps them.
    if (isOggFile(input)) {
        sendMessage(JOBS, QStringLiteral("Preferring ffmpeg due to Ogg input,.."));
        result = true;
    }
    if (endsWithNoCase(input, ".mov") && !ffmpeg32) {
        sendMessage(JOBS, QStringLiteral("Preferring ffmpeg due to .mov input,.."));
        result = true;
    }
    if (encoderName == QLatin1String("x265Model")
        && encoder->getString(QStringLiteral("videoInputDepth")) != QLatin1String("8-bit")) {
        sendMessage(JOBS, QStringLiteral("Preferring ffmpeg due high bit depth output,.."));
        result = true;
    }
    if (encoderName == QLatin1String("VP8Model")) {
        sendMessage(JOBS, QStringLiteral(" preferring FFmpeg as decoder due to vp8/vp9 encoding,..."));
        result = true;
    }
    const QString mplayerTitle = context.videoStream->getValue(QStringLiteral("MPlayer Title"));
    const bool mplayerHasLibBluray = context.miscElement.mplayerHasLibBluray;
    const bool mplayerCanBeUsedForBluray = mplayerHasLibBluray && !mplayerTitle.isEmpty();
    const bool tsMuxeRInput = isTsMuxeRInput(input);
    const bool ffmpegWithLibBluray = context.mainElement.ffmpegHasLibBluray;
    sendMessage(JOBS, QStringLiteral(" mplayer title"), mplayerTitle);
    sendMessage(JOBS, QStringLiteral(" mplayer was build with libbluray"), mplayerHasLibBluray);
    sendMessage(JOBS, QStringLiteral(" mplayerCanBeUsedForBluray"), mplayerCanBeUsedForBluray);
    sendMessage(JOBS, QStringLiteral(" videoInput"), input);
    sendMessage(JOBS, QStringLiteral(" tsMuxeR compatible input"), tsMuxeRInput);
    sendMessage(JOBS, QStringLiteral(" ffmpegWithLibBluray"), ffmpegWithLibBluray);
    // Input that tsMuxeR accepts favours ffmpeg, but a .mpls playlist does so only if ffmpeg has
    // libbluray and mplayer can't be used for it. With libbluray in both tools and a known mplayer
    // title, a .mpls adds no preference, while a file with another ending still does.
    if (tsMuxeRInput
        && ((ffmpegWithLibBluray && !mplayerCanBeUsedForBluray) || !input.endsWith(QLatin1String(".mpls")))) {
        sendMessage(JOBS, QStringLiteral(" preferring ffmpeg due tsMuxeR compatible input"));
        result = true;
    }
    sendMessage(JOBS, QStringLiteral(" -> preferFFmpeg"), result);
    return result;
}

bool isEven(const VidraxModel *filtering, const char *field)
{
    return filtering->getInt(QLatin1String(field)) % 2 == 0;
}

// Whether x264's own input filters can do everything the settings ask for.
bool sourceSuitsX264(const VideoCallContext &context, const QString &input, bool deinterlaceWithDecoder)
{
    const VidraxModel *f = context.filteringModel;
    // The title must be exactly "0"; an empty value rules x264 out as well.
    if (context.videoStream->getValue(QStringLiteral("Title")) != QLatin1String("0"))
        return false;
    if (deinterlaceWithDecoder)
        return false;
    if (FilteringModel::outputRotation(f) != QLatin1String("off"))
        return false;
    // One odd border is enough to refuse: a crop of 2, 2, 0 and 3 fails. In 4:2:0 video a chroma
    // sample covers two pixels in each direction, so an odd offset would fall between samples.
    if (f->getBool(QStringLiteral("cropping"))
        && !(isEven(f, "cropTop") && isEven(f, "cropBottom") && isEven(f, "cropLeft") && isEven(f, "cropRight")))
        return false;
    // An expanded frame as large as the resized picture adds no border and is accepted: 1280x720
    // in 1280x720 passes, 1280x720 in 1280x960 does not.
    if (f->getBool(QStringLiteral("expand"))
        && (f->getString(QStringLiteral("expandWidth")) != f->getString(QStringLiteral("resizeWidth"))
            || f->getString(QStringLiteral("expandHeight")) != f->getString(QStringLiteral("resizeHeight"))))
        return false;
    if (f->getBool(QStringLiteral("denoise")) || f->getBool(QStringLiteral("sharpen")))
        return false;
    // The rates are compared exactly, so 23.976 against 23.9760001 already counts as a change of
    // rate.
    if (f->getDouble(QStringLiteral("framerate")) != f->getDouble(QStringLiteral("outputFramerate")))
        return false;
    return !endsWithNoCase(input, ".avs");
}

bool useInternalDecode(const VideoCallContext &context, const QString &input, bool x264Capable, bool needsMencoder,
                       bool deinterlaceWithDecoder)
{
    // x264 reading the input keeps its frame times or spaces the frames
    // evenly; it can't repeat and drop them to a constant rate.
    if (!x264Capable || needsMencoder || context.mainElement.videoStreamCount != 1
        || isCutting(context.filteringModel) || convertsToConstantRate(context))
        return false;
    const bool result = context.model->getBool(QStringLiteral("preferX264sInternalDecoder"))
                        && sourceSuitsX264(context, input, deinterlaceWithDecoder);
    sendMessage(JOBS, QStringLiteral(" useInternalDecode&x264"), result);
    return result;
}

} // namespace

bool isFFmpegDeinterlacer(const QString &deinterlacer)
{
    // The names are compared as translated texts, taken on the first call; a name in any other
    // wording is reported as one ffmpeg can't run.
    static const QStringList ffmpegDeinterlacers = {QObject::tr("Yadif - fast"), QObject::tr("Yadif - custom"),
                                                    QObject::tr("bob"), QObject::tr("FFMpeg Deinterlacer")};
    return ffmpegDeinterlacers.contains(deinterlacer);
}

HdrRoute hdrRoute(const VidraxModel *encoder, const StreamNode *stream)
{
    // A missing encoder or stream gives the same answer as an SDR source, and the encoder is
    // followed only after this test.
    if (!encoder || !stream || !isHdrTransfer(stream->getValue(QStringLiteral("Color Transfer"))))
        return HdrRoute::NotHdr;
    const QString name = encoder->objectName();
    // Two cases keep HDR: ProRes at any setting, and x265 with an input depth other than "8-bit".
    // So x265 at "10-bit" is Kept, while x265 at "8-bit" and x264 are ToneMapped.
    const bool keeps = name == QLatin1String("ProResModel")
                       || (name == QLatin1String("x265Model")
                           && encoder->getString(QStringLiteral("videoInputDepth")) != QLatin1String("8-bit"));
    return keeps ? HdrRoute::Kept : HdrRoute::ToneMapped;
}

QString hdrRouteNotice(HdrRoute route, const QString &input, const QString &transfer, const QString &encoderLabel)
{
    const QString name = QDir::toNativeSeparators(input);
    // All three texts go into one arg call, so a file name that itself contains "%2" is not
    // replaced a second time.
    if (route == HdrRoute::Kept)
        return QObject::tr("%1 is HDR video (%2); %3 keeps its HDR: the result is flagged with the source's "
                           "colours.")
            .arg(name, transfer.trimmed(), encoderLabel);
    if (route == HdrRoute::ToneMapped)
        return QObject::tr("%1 is HDR video (%2); %3 writes 8-bit SDR here, so the picture is converted to SDR "
                           "(BT.709) by tone mapping.")
            .arg(name, transfer.trimmed(), encoderLabel);
    return QString();
}

bool toneMapsToSdr(const VideoCallContext &context)
{
    return hdrRoute(context.model, context.videoStream) == HdrRoute::ToneMapped;
}

bool isCutting(const VidraxModel *filteringModel)
{
    // A cut that equals the selection is no cut: 0 to 90 with a selection of 0 to 90 gives false,
    // 10 to 90 gives true. With the cut switched off the times aren't read.
    bool cutting = false;
    if (filteringModel->getBool(QStringLiteral("cut"))) {
        cutting = filteringModel->getInt(QStringLiteral("cutStartTime"))
                      != filteringModel->getInt(QStringLiteral("selectionStartTime"))
                  || filteringModel->getInt(QStringLiteral("cutEndTime"))
                         != filteringModel->getInt(QStringLiteral("selectionEndTime"));
    }
    sendMessage(JOBS, QStringLiteral(" cutting"), cutting);
    return cutting;
}

QString getDecoderName(const VideoCallContext &context, bool usesAvisynth, bool deinterlaceWithDecoder)
{
    sendMessage(JOBS, QStringLiteral("get decoder name...."));
    if (!context.filteringModel || !context.model || !context.subtitleModel || !context.videoStream) {
        sendMessage(JOBS, QStringLiteral("Uninitialized model, nothing to do,..."));
        return QString();
    }
    const QString input = context.videoStream->input();
    const bool isAvs = endsWithNoCase(input, ".avs");
    const bool ffmpeg32 = context.miscElement.ffmpeg32bit;
    sendMessage(JOBS, QStringLiteral("  ffmpeg 32bit"), ffmpeg32);
    // Decided before any other test, so a script goes to mencoder here even where
    // enforceFFmpegAsDecoder is set. With the 32-bit build the script passes on to the normal
    // ranking.
    if ((isAvs || usesAvisynth) && !ffmpeg32) {
        sendMessage(JOBS, QStringLiteral(" -> Needs mencoder due to avisynth filtering,.."));
        return QStringLiteral("mencoder");
    }
    const bool mencoderNeeded = needsMencoder(context, input, ffmpeg32, usesAvisynth, deinterlaceWithDecoder);
    sendMessage(JOBS, QStringLiteral(" needsMencoder"), mencoderNeeded);

    const bool isX264 = context.model->objectName() == QLatin1String("x264Model");
    // The stream itself can bar x264 from reading it; this drops x264 as the decoder, not as the
    // encoder.
    const bool noInternX264 = context.videoStream->getValue(QStringLiteral("No intern x264")) == QLatin1String("true");
    const bool x264Capable = isX264 && !noInternX264;
    if (isX264 && noInternX264)
        sendMessage(JOBS, QStringLiteral(" 'no intern x264' -> disabling x264"));
    const bool internal = useInternalDecode(context, input, x264Capable, mencoderNeeded, deinterlaceWithDecoder);

    // This setting holds with or without a script. The four requirements after it are skipped for
    // a script, because the decoder then reads the script's output and not the source they
    // describe.
    bool ffmpegNeeded = context.filteringModel->getBool(QStringLiteral("enforceFFmpegAsDecoder"));
    if (!usesAvisynth && onlyFFmpegReads(context.videoStream)) {
        sendMessage(JOBS, QStringLiteral(" needs ffmpeg since only it reads the input's pictures,.."));
        ffmpegNeeded = true;
    }
    // mencoder encodes Xvid itself: an ffmpeg in front of it tone-maps.
    const HdrRoute hdr = hdrRoute(context.model, context.videoStream);
    if (!usesAvisynth && hdr == HdrRoute::ToneMapped && context.model->objectName() != QLatin1String("xvidModel")) {
        sendMessage(JOBS, QStringLiteral(" needs ffmpeg for tone mapping,.."));
        ffmpegNeeded = true;
    }
    // mencoder's raw output is 8 bits; ffmpeg hands ProRes the 10 bits.
    if (!usesAvisynth && hdr == HdrRoute::Kept && context.model->objectName() == QLatin1String("ProResModel")) {
        sendMessage(JOBS, QStringLiteral(" needs ffmpeg to keep HDR,.."));
        ffmpegNeeded = true;
    }
    if (!usesAvisynth && endsWithNoCase(input, ".y4m")) {
        sendMessage(JOBS, QStringLiteral("needs ffmpeg due to .y4m input,.."));
        ffmpegNeeded = true;
    }
    sendMessage(JOBS, QStringLiteral(" needsFFmpeg"), ffmpegNeeded);
    const bool ffmpegPreferred = prefersFFmpeg(context, input, ffmpeg32);

    sendMessage(JOBS, QStringLiteral(" Decision time!"));
    sendMessage(JOBS, QStringLiteral("  needsFFmpeg"), ffmpegNeeded);
    sendMessage(JOBS, QStringLiteral("  needsMencoder"), mencoderNeeded);
    sendMessage(JOBS, QStringLiteral("  preferFFmpeg"), ffmpegPreferred);
    sendMessage(JOBS, QStringLiteral("  x264 && useInternalDecode"), x264Capable && internal);
    QString decoder;
    // The order of the branches is the ranking. A .y4m source with telecine requires both tools
    // and goes to ffmpeg; an SDR Ogg input with colorMod merely prefers ffmpeg and goes to
    // mencoder. x264 reads the source only when nothing before it made a claim, and mencoder takes
    // whatever is left.
    if (ffmpegNeeded)
        decoder = QStringLiteral("ffmpeg");
    else if (mencoderNeeded)
        decoder = QStringLiteral("mencoder");
    else if (ffmpegPreferred)
        decoder = QStringLiteral("ffmpeg");
    else if (x264Capable && internal)
        decoder = QStringLiteral("x264");
    else
        decoder = QStringLiteral("mencoder");
    sendMessage(JOBS, QStringLiteral("-> chosen decoder"), decoder);
    return decoder;
}
