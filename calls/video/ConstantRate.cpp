#include "calls/video/ConstantRate.h"

#include "calls/records/VideoCallContext.h"
#include "core/helpers/AspectRatios.h"
#include "core/helpers/FrameRates.h"
#include "core/helpers/TextHelpers.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/tables/FileTypes.h"

#include <cmath>

namespace {

QString streamValue(const VideoCallContext &context, const char *name)
{
    return context.videoStream ? context.videoStream->getValue(QLatin1String(name)).trimmed() : QString();
}

} // namespace

bool keepsFrameTimes(const VideoCallContext &context)
{
    // ProRes jobs hand no frame times on: the editors ProRes is made for
    // expect a constant rate.
    if (context.model && context.model->objectName() == QLatin1String("ProResModel"))
        return false;
    const QString container = containerForExtension(context.output);
    // ffmpeg muxes m2ts where tsMuxeR is missing and no disc is made;
    // tsMuxeR takes no frame times, and discs want a constant rate anyway.
    if (container == QLatin1String("m2ts"))
        return context.mainElement.tsMuxeRVersion.isEmpty() && !context.mainElement.generateStructure;
    return container == QLatin1String("mkv") || container == QLatin1String("webm")
           || container == QLatin1String("mp4") || container == QLatin1String("mov");
}

bool convertsToConstantRate(const VideoCallContext &context)
{
    // Passed-through video keeps its frames as they are; a DVD title is read
    // at its constant rate.
    if (!context.model || !context.videoStream || context.mainElement.DVDSupport)
        return false;
    // Theora leaves a picture that repeats the one before out of an Ogg file
    // (an empty packet): only the times of the pictures kept say where each
    // goes, so the decoder repeats pictures to the nominal rate.
    if (isOggFile(context.videoStream->input()) && !constantRateFraction(context).isEmpty()) {
        sendMessage(JOBS, QStringLiteral(" Ogg pictures placed at their times at a constant rate"));
        return true;
    }
    // A file cut inside a GOP starts with packets that decode to nothing,
    // and the audio delay counts from the first of them. ffmpeg's constant
    // rate repeats the first decodable picture from there on, as mencoder's
    // -noskip gives a picture for each packet; ffmpeg passing the frames one
    // for one, or x264 reading the file itself, would start at the key frame.
    if (streamValue(context, "Undecodable lead").toInt() > 0 && !constantRateFraction(context).isEmpty()) {
        sendMessage(JOBS, QStringLiteral(" pictures from the first packet on at a constant rate"));
        return true;
    }
    if (streamValue(context, "Frame rate mode") != QLatin1String("VFR"))
        return false;
    // Times a job reads itself are known as well as those read at opening.
    const bool timesKnown =
        isVfrTimecodes(streamValue(context, "timecode")) || !streamValue(context, "Frame times").isEmpty();
    const bool converts = context.miscElement.forceDecoderCFR || !timesKnown || !keepsFrameTimes(context);
    sendMessage(JOBS, QStringLiteral(" variable frame rate made constant"), converts);
    return converts;
}

QString constantRateFraction(const VideoCallContext &context)
{
    bool ok = false;
    const double rate = streamValue(context, "Frame rate").toDouble(&ok);
    if (!ok || !std::isfinite(rate) || rate <= 0)
        return QString();
    return decimalToFraction(rate);
}

int framesAtConstantRate(const QString &timecodes, const QString &outputRate)
{
    const double rate = fractionToDouble(outputRate);
    const double span = timecodesSpan(timecodes);
    if (!std::isfinite(rate) || rate <= 0 || !(span > 0) || span * rate > 1e9)
        return 0;
    return int(std::lround(span * rate));
}
