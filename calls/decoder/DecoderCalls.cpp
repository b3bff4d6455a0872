/*
 * Builds the command line that decodes a job's source for its encoder, and records on the encoder
 * model which tool feeds x264. The entry point first settles deinterlacing and script use, since
 * the decoder choice depends on both, then works out the colour space and hands the results to the
 * x264, mencoder or ffmpeg builder. An empty string is the failure value throughout: a builder
 * returns it and the entry point reports it. The x264 text is assembled here, the other two calls
 * in their own modules.
 */
#include "calls/decoder/DecoderCalls.h"

#include "calls/decoder/DecoderChoice.h"
#include "calls/decoder/DeinterlaceDecision.h"
#include "calls/ffmpeg/FFmpegDecoderCalls.h"
#include "calls/mencoder/MencoderDecoderCall.h"
#include "calls/records/VideoCallContext.h"
#include "calls/video/ConstantRate.h"
#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextHelpers.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/ConsoleOutput.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"

#include <QObject>

namespace {

// x264's own resize methods for the resizer choices; every other text is
// x264's default.
QString x264ResizeMethod(const QString &resizer)
{
    // The table is built on the first call, so its translated keys are in the language active at
    // that moment; the resizer text has to match one of them exactly.
    static const QList<QPair<QString, QString>> methods = {
        {QObject::tr("1 - bilinear"), QStringLiteral("bilinear")},
        {QObject::tr("2 - bicubic"), QStringLiteral("bicubic")},
        {QObject::tr("3 - experimental"), QStringLiteral("experimental")},
        {QObject::tr("4 - nearest neighbour"), QStringLiteral("point")},
        {QObject::tr("5 - area"), QStringLiteral("area")},
        {QObject::tr("6 - luma bicubic, chroma bilinear"), QStringLiteral("bicublin")},
        {QObject::tr("7 - gauss"), QStringLiteral("gauss")},
        {QObject::tr("8 - sinc"), QStringLiteral("sinc")},
        {QObject::tr("9 - lanczos"), QStringLiteral("lanczos")},
        {QObject::tr("10 - bicubic spline"), QStringLiteral("spline")},
    };
    for (const auto &method : methods) {
        if (method.first == resizer)
            return method.second;
    }
    return QStringLiteral("bicubic");
}

QString number(const VidraxModel *model, const char *field)
{
    return QString::number(model->getInt(QLatin1String(field)));
}

// Text that is empty or not a whole number becomes 0, so a stream without a size looks like 0x0 to
// the comparisons made with it.
int streamInt(const StreamNode *stream, const char *name)
{
    return stream->getValue(QLatin1String(name)).trimmed().toInt();
}

// The crop and resize filters of x264's --video-filter, "" when neither is
// needed.
QString x264VideoFilters(const StreamNode *stream, const VidraxModel *f)
{
    // The crop comes before the resize because x264 runs its filters from left to right and the
    // resize is measured against the cropped picture. A 1920x1080 source cropped by 140 lines at
    // top and bottom, then sized to 1280x536, gives
    // "crop:0,140,0,140/resize:1280,536,sar=1:1,method=spline" with a 1:1 output pixel ratio and
    // the bicubic spline resizer.
    QStringList filters;
    const bool cropping = f->getBool(QStringLiteral("cropping"));
    const int cropWidth = f->getInt(QStringLiteral("cropWidth"));
    const int cropHeight = f->getInt(QStringLiteral("cropHeight"));
    const int width = streamInt(stream, "width");
    const int height = streamInt(stream, "height");
    // A crop whose result has the size of the source removes nothing, so it is left out even when
    // cropping is switched on.
    if (cropping && (cropHeight != height || cropWidth != width)) {
        filters << QStringLiteral("crop:") + number(f, "cropLeft") + QLatin1Char(',') + number(f, "cropTop")
                       + QLatin1Char(',') + number(f, "cropRight") + QLatin1Char(',') + number(f, "cropBottom");
    }
    if (f->getBool(QStringLiteral("resizing"))) {
        const int referenceWidth = cropping ? cropWidth : width;
        const int referenceHeight = cropping ? cropHeight : height;
        const int resizeWidth = f->getInt(QStringLiteral("resizeWidth"));
        const int resizeHeight = f->getInt(QStringLiteral("resizeHeight"));
        // At equal sizes the whole filter is dropped, and with it the sar value, which is written
        // only as part of a resize.
        if (resizeWidth != referenceWidth || resizeHeight != referenceHeight) {
            filters << QStringLiteral("resize:") + QString::number(resizeWidth) + QLatin1Char(',')
                           + QString::number(resizeHeight) + QStringLiteral(",sar=") + number(f, "outputParW")
                           + QLatin1Char(':') + number(f, "outputParH") + QStringLiteral(",method=")
                           + x264ResizeMethod(f->getString(QStringLiteral("resizer")));
        }
    }
    return filters.join(QLatin1Char('/'));
}

// Whether a process of the call converts the pixel format with ffmpeg; read
// from the arguments, so a file name holding the same letters does not count.
bool convertsPixelFormat(const QString &call)
{
    const QStringList processes = CommandText::splitOutsideQuotes(call, CommandText::chainSeparator());
    for (const QString &process : processes) {
        if (CommandText::splitArguments(process).contains(QLatin1String("-pix_fmt")))
            return true;
    }
    return false;
}

// Encoder models differ in their fields. One without the field yields an empty text, which
// decoderOutputColorSpace takes, outside ProRes, as 8 bits and 4:2:0.
QString modelText(const VidraxModel *model, const QString &field)
{
    return model->hasField(field) ? model->getString(field) : QString();
}

} // namespace

QString x264OutputCsp(const QString &colourSpace)
{
    if (colourSpace == QLatin1String("422p"))
        return QStringLiteral("i422");
    if (colourSpace == QLatin1String("444p"))
        return QStringLiteral("i444");
    return colourSpace;
}

QString decoderOutputColorSpace(const QString &encoderName, const QString &outputColorSpace, const QString &bitDepth)
{
    if (encoderName == QLatin1String("ProResModel"))
        return QStringLiteral("i422");
    if (encoderName == QLatin1String("x265Model")) {
        // Stays empty for 8-bit and for an unknown depth; x265 then shares the names used for the
        // other encoders further down.
        QString depth;
        if (bitDepth == QLatin1String("10-bit"))
            depth = QStringLiteral("10");
        else if (bitDepth == QLatin1String("12-bit"))
            depth = QStringLiteral("12");
        else if (bitDepth == QLatin1String("16-bit"))
            depth = QStringLiteral("16");
        if (!depth.isEmpty()) {
            // Whatever is neither i422 nor i444, RGB included, is delivered as 4:2:0 at these
            // depths. "10-bit" with "i422" gives "yuv422p10le"; "12-bit" with "i420" gives
            // "yuv420p12le".
            QString sampling = QStringLiteral("420");
            if (outputColorSpace == QLatin1String("i422"))
                sampling = QStringLiteral("422");
            else if (outputColorSpace == QLatin1String("i444"))
                sampling = QStringLiteral("444");
            return QStringLiteral("yuv") + sampling + QStringLiteral("p") + depth + QStringLiteral("le");
        }
    }
    if (outputColorSpace == QLatin1String("i422"))
        return QStringLiteral("422p");
    // RGB output is fed with 4:4:4, which keeps a chroma sample for each pixel; the test ignores
    // case and finds rgb anywhere in the text.
    if (outputColorSpace == QLatin1String("i444") || outputColorSpace.contains(QLatin1String("rgb"), Qt::CaseInsensitive))
        return QStringLiteral("444p");
    return QStringLiteral("i420");
}

QString generateX264DecoderCall(const StreamNode *stream, const VidraxModel *filteringModel,
                                const QString &colourSpace, bool usesAvisynth)
{
    if (!filteringModel || !stream)
        return QString();
    QString text = QStringLiteral("x264 --demuxer auto");
    const QString colour =
        usesAvisynth ? QStringLiteral("i420") : stream->getValue(QStringLiteral("Color")).toLower();
    QString error;
    if (!colour.isEmpty()) {
        // Analyser output: one argument, whatever it holds.
        const QString quoted = CommandText::quoteIfNeeded(colour, &error);
        // A null result, unlike a merely empty one, means the text can't be carried; error then
        // holds the reason, and the call is given up instead of going out without the option.
        if (quoted.isNull()) {
            sendMessage(ERROR, MessageText(QObject::tr("Colour space of the input can't be used: %1")).arg(error));
            return QString();
        }
        text += QStringLiteral(" --input-csp ") + quoted;
    }
    if (!filteringModel->getBool(QStringLiteral("outputInterlaced")))
        text += QStringLiteral(" --no-interlaced");
    text += QStringLiteral(" --output-csp ") + CommandText::quoteIfNeeded(x264OutputCsp(colourSpace));
    QString input;
    if (usesAvisynth) {
        // The script crops and resizes; job creation puts its path in place.
        input = QStringLiteral("GENERATED_AVISYNTHINPUTSCRIPT");
    } else {
        // Filters go in only when x264 opens the source itself; on top of a script they would crop
        // and resize the picture twice.
        const QString filters = x264VideoFilters(stream, filteringModel);
        if (!filters.isEmpty())
            text += QStringLiteral(" --video-filter ") + filters;
        input = stream->input();
    }
    const QString quotedInput = quotePath(input);
    if (quotedInput.isEmpty())
        return QString();
    return text + CommandText::fieldSeparator() + quotedInput;
}

QString generateDecoderCall(VideoCallContext &context)
{
    sendMessage(JOBS, QStringLiteral("generateDecoderCall,..."));
    // isCutting and the lines below follow these pointers without a test of their own, and
    // getDecoderName would answer a missing one with an empty name instead of saying which is
    // absent.
    if (!context.videoStream) {
        sendMessage(ERROR, QObject::tr("There is no videostream == NULL!"));
        return QString();
    }
    if (!context.filteringModel) {
        sendMessage(ERROR, QObject::tr("Problem generating decoder call filter model is NULL!"));
        return QString();
    }
    if (!context.subtitleModel) {
        sendMessage(ERROR, QObject::tr("Problem generating decoder call subtitle model is NULL!"));
        return QString();
    }
    if (!context.model) {
        // Job creation always names the encoder; without one there is nothing to feed.
        sendMessage(ERROR, QObject::tr("Problem generating decoder call!"), QString());
        return QString();
    }
    bool usesAvisynth = false;
    // This call fills usesAvisynth, so it has to come before getDecoderName and the builders,
    // which would otherwise work with the false set above.
    const bool deinterlaceWithDecoder = checkDeinterlaceWithDecoder(context, usesAvisynth);
    const QString decoder = getDecoderName(context, usesAvisynth, deinterlaceWithDecoder);
    const bool cutting = isCutting(context.filteringModel);

    VidraxModel *encoder = context.model;
    const QString name = encoder->objectName();
    // The x265 depth is read from videoInputDepth, the same field hdrRoute and prefersFFmpeg test,
    // so the pixel format agrees with their decisions.
    const QString bitDepth = modelText(encoder, name == QLatin1String("x265Model") ? QStringLiteral("videoInputDepth")
                                                                                  : QStringLiteral("bitDepth"));
    const QString outputColorSpace = modelText(encoder, QStringLiteral("outputColorSpace"));
    const QString colourSpace = decoderOutputColorSpace(name, outputColorSpace, bitDepth);
    sendMessage(JOBS, QStringLiteral(" output color space"), colourSpace);

    QString call;
    if (decoder == QLatin1String("x264")) {
        call = generateX264DecoderCall(context.videoStream, context.filteringModel, colourSpace, usesAvisynth);
    } else if (decoder == QLatin1String("mencoder")) {
        call = generateMencoderVideoDecoderCall(context, cutting, name, colourSpace, usesAvisynth,
                                                deinterlaceWithDecoder);
    } else if (decoder == QLatin1String("ffmpeg")) {
        static const QHash<QString, QString> noVersions;
        // The constant rate is worked out only for a job that converts to one and is passed as an
        // empty text otherwise. Tone mapping follows the same hdrRoute verdict that getDecoderName
        // weighed.
        call = generateFFmpegVideoDecoderCall(
            context.videoStream, context.miscElement, context.filteringModel, cutting, colourSpace,
            context.avisynthGenerator, usesAvisynth, deinterlaceWithDecoder, context.mainElement.videoStreamCount,
            context.mainElement.ffmpegHasLibBluray,
            vpxencAtLeast13(name, context.toolVersions ? *context.toolVersions : noVersions),
            convertsToConstantRate(context) ? constantRateFraction(context) : QString(), toneMapsToSdr(context));
    }

    // Catches a builder that failed as well as a decoder name that none of the branches knows,
    // since call is then still empty.
    if (call.trimmed().isEmpty()) {
        sendMessage(ERROR, QObject::tr("Problem generating decoder call!"), decoder);
        return QString();
    }
    // The window says at "Add to Queue" what becomes of an HDR picture; the
    // job's trace keeps it beside the call.
    sendMessage(JOBS, QStringLiteral(" HDR route"),
                hdrRouteNotice(hdrRoute(encoder, context.videoStream), context.videoStream->input(),
                               context.videoStream->getValue(QStringLiteral("Color Transfer")), name));
    // Done after the empty check, so a failed call leaves the field as it was. The x264 decoder is
    // chosen only for x264Model, which means no other encoder's model is written to.
    if (decoder == QLatin1String("x264") || name == QLatin1String("x264Model")) {
        // A mencoder call piped through ffmpeg's pixel-format conversion hands x264 ffmpeg's output.
        const QString decodedBy = convertsPixelFormat(call) ? QStringLiteral("ffmpeg") : decoder;
        encoder->setValue(QStringLiteral("decodedBy"), decodedBy);
    }
    sendMessage(JOBS, QStringLiteral(" -> decoder call"), call);
    return call;
}
