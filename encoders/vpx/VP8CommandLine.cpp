/*
 * Builds the vpxenc calls for a VP8 or VP9 encode: one string, or two when both passes are wanted.
 * The position of the encoding mode in vp8RateControlModes is looked up first and steers the rate
 * control options. Options are gathered in order in one CallOptions object, which also remembers
 * refused settings; failed() is asked before the output is added. For two passes the finished list
 * is copied and changed at two remembered positions. A failure gives an empty list, not a partial
 * call.
 */
#include "encoders/OtherEncoderCommandLines.h"
#include "encoders/EncoderCallOptions.h"

#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/tables/Vocabularies.h"
#include "platform/Paths.h"

#include <QObject>

namespace {

// An empty result means an unknown VP8 choice; the caller then leaves the option out and vpxenc
// uses its own default.
QString profileOption(const QString &profile, bool vp9)
{
    // VP9's profiles name the sampling: yv12 input is profile 0 whatever the
    // choice, which names VP8's decoding complexity.
    if (vp9)
        return QStringLiteral("--profile=0");
    if (profile == QLatin1String("complex"))
        return QStringLiteral("--profile=0");
    if (profile == QLatin1String("simple"))
        return QStringLiteral("--profile=1");
    if (profile == QLatin1String("low"))
        return QStringLiteral("--profile=3");
    return QString();
}

} // namespace

QStringList generateVP8CommandLine(const VidraxModel *model, const QString &outputPath, const QString &tempFolder,
                                   bool noMuxAndSplit)
{
    if (!model)
        return {};
    const QString mode = model->getString(QStringLiteral("encodingTyp"));
    // The position carries the meaning, so the list must keep its order: 0 is both passes, 1 the
    // first pass alone, 2 the second alone, 3 one pass by bitrate, 4 constant quality and 5
    // lossless.
    const int modeIndex = vp8RateControlModes.indexOf(mode);
    if (modeIndex < 0) {
        sendMessage(ERROR, QObject::tr("Unknown VP8/9 encoding mode:"), mode);
        return {};
    }
    const bool twoPass = modeIndex == 0;
    const bool sizeMode = modeIndex <= 2;
    const bool constantQuality = modeIndex == 4;
    const bool lossless = modeIndex == 5;
    const bool vp9 = model->getString(QStringLiteral("codecChoice")) == QLatin1String("VP9");

    CallOptions options(*model, QStringLiteral("VP8/9"));
    options.add(QStringLiteral("vpxenc"));
    options.add(vp9 ? QStringLiteral("--codec=vp9") : QStringLiteral("--codec=vp8"));
    // Jobs and the queue recognise the passes by these two options side by side.
    options.add(QStringLiteral("--passes=%1").arg(sizeMode ? 2 : 1));
    // Read before the next add, so it is the index of the --pass option itself: with three entries
    // in the list it is 3. The second call is made by replacing that entry.
    const int passIndex = options.list().size();
    options.add(modeIndex == 2 ? QStringLiteral("--pass=2") : QStringLiteral("--pass=1"));

    if (lossless) {
        options.add(QStringLiteral("--lossless=1"));
        options.add(QStringLiteral("--end-usage=q"));
    } else if (constantQuality) {
        // This mode takes its bitrate from maximumBitrate rather than bitrate, since here it is a
        // ceiling beside the quality level.
        options.add(QStringLiteral("--end-usage=cq"));
        options.add("--cq-level=", "qualityLevel");
        options.add("--target-bitrate=", "maximumBitrate");
    } else {
        options.add("--target-bitrate=", "bitrate");
        const QString endUsage = model->getString(QStringLiteral("endUsage"));
        // Another text adds no --end-usage and leaves the choice to vpxenc.
        if (endUsage == QLatin1String("VBR"))
            options.add(QStringLiteral("--end-usage=vbr"));
        else if (endUsage == QLatin1String("CBR"))
            options.add(QStringLiteral("--end-usage=cbr"));
        // Only modes 0 to 2 work with statistics. In the two-pass mode both calls come from one
        // list, so the second pass reads the very file the first one wrote.
        if (sizeMode && model->isEnabled(QStringLiteral("firstPassStatsFile"))) {
            const QString quoted =
                quotedStatisticsFile(*model, QStringLiteral("firstPassStatsFile"), outputPath, tempFolder);
            if (quoted.isEmpty())
                return {};
            options.add(QStringLiteral("--fpf=") + quoted);
        }
    }

    const QString profile = profileOption(model->getString(QStringLiteral("profile")), vp9);
    if (!profile.isEmpty())
        options.add(profile);
    const QString deadline = model->getString(QStringLiteral("deadLine"));
    // The first three choices are plain switches; "manual" passes the number from deadlineValue
    // instead.
    if (deadline == QLatin1String("good"))
        options.add(QStringLiteral("--good"));
    else if (deadline == QLatin1String("best"))
        options.add(QStringLiteral("--best"));
    else if (deadline == QLatin1String("real time"))
        options.add(QStringLiteral("--rt"));
    else if (deadline == QLatin1String("manual"))
        options.add("--deadline=", "deadlineValue");
    options.add("--cpu-used=", "cpuUsed");
    const QString stereo = model->getString(QStringLiteral("stereoValue"));
    // A cleared switch and the choice "none" both add nothing. An unknown mode is refused but
    // doesn't return here; it takes effect at the failed() check.
    if (model->getBool(QStringLiteral("useStereo")) && stereo != QLatin1String("none")) {
        if (!QStringList{QStringLiteral("left-right"), QStringLiteral("bottom-top"), QStringLiteral("right-left")}
                 .contains(stereo))
            options.refuse(QObject::tr("Unknown VP8/9 stereo mode:"), stereo);
        else
            options.add(QStringLiteral("--stereo-mode=") + stereo);
    }

    // Lossless pins both quantizer bounds to 0 and skips the rate and buffer options, which would
    // have nothing left to control.
    if (lossless) {
        options.add(QStringLiteral("--min-q=0"));
        options.add(QStringLiteral("--max-q=0"));
    } else {
        // Modes 3 and 4 skip this block, so they get no quantizer bounds, section limits or lag,
        // but they do get the buffer options after it.
        if (sizeMode) {
            options.add("--bias-pct=", "biasCBRorVBR");
            options.add("--minsection-pct=", "minSection");
            options.add("--maxsection-pct=", "maxSection");
            options.add("--min-q=", "minRate");
            options.add("--max-q=", "maxRate");
            options.add("--lag-in-frames=", "laginFrames");
        }
        options.add("--undershoot-pct=", "undershoot");
        options.add("--buf-sz=", "sizeBufferMs");
        options.add("--buf-initial-sz=", "initialBufferMs");
        options.add("--buf-optimal-sz=", "optimalBufferMs");
        options.add("--drop-frame=", "dropFrame");
    }
    if (model->getBool(QStringLiteral("spatialResampling"))) {
        options.add(QStringLiteral("--resize-allowed=1"));
        options.add("--resize-up=", "maxUpResize");
        options.add("--resize-down=", "maxDownResize");
    } else {
        // Written out as 0 so that the result doesn't hang on the encoder's default;
        // --auto-alt-ref=0 below works the same way.
        options.add(QStringLiteral("--resize-allowed=0"));
    }
    // The key frame distances are left out when key frames are disabled, as they would have no
    // use.
    if (model->getBool(QStringLiteral("disableKeyFrames"))) {
        options.add(QStringLiteral("--disable-kf"));
    } else {
        options.add("--kf-min-dist=", "minGopSize");
        options.add("--kf-max-dist=", "maxGopSize");
    }
    if (model->getBool(QStringLiteral("autoAltRef"))) {
        options.add(QStringLiteral("--auto-alt-ref=1"));
        // These two tune the filter for alternate reference frames, so they are added only when
        // such frames are on.
        options.add("--arnr-maxframes=", "arnrMaxFrames");
        options.add("--arnr-strength=", "arnrStrength");
    } else {
        options.add(QStringLiteral("--auto-alt-ref=0"));
    }
    options.add("--noise-sensitivity=", "noiseSensitivity");
    options.add("--sharpness=", "sharpness");
    options.add("--static-thresh=", "staticThreshold");
    if (model->getBool(QStringLiteral("errorResilient")))
        options.add(QStringLiteral("--error-resilient=1"));
    const QString tune = model->getString(QStringLiteral("tune"));
    if (tune == QLatin1String("PSNR"))
        options.add(QStringLiteral("--tune=psnr"));
    else if (tune == QLatin1String("SSIM"))
        options.add(QStringLiteral("--tune=ssim"));
    // Tiles, frame parallel mode and adaptive quantization are sent for VP9 only, token partitions
    // for VP8 only.
    if (vp9) {
        options.add("--tile-columns=", "tileColumns");
        options.add("--tile-rows=", "tileRows");
        if (model->getBool(QStringLiteral("frameParallel")))
            options.add(QStringLiteral("--frame-parallel=1"));
        // Texts other than "variance" turn adaptive quantization off; they are not refused.
        options.add(model->getString(QStringLiteral("adaptiveQuantization")) == QLatin1String("variance")
                        ? QStringLiteral("--aq-mode=1")
                        : QStringLiteral("--aq-mode=0"));
    } else {
        const QString partitions = model->getString(QStringLiteral("tokenParts"));
        const int position = vp8TokenPartitions.indexOf(wildcardContains(partitions));
        if (position < 0)
            options.refuse(QObject::tr("Unknown VP8 token partitioning:"), partitions);
        else
            options.add(QStringLiteral("--token-parts=%1").arg(position));
    }
    // 0 stands for automatic: twice the CPU count is used, so 8 CPUs give --threads=16. If the
    // count can't be read as an integer, the whole call is given up.
    if (model->getInt(QStringLiteral("threads")) != 0) {
        options.add("--threads=", "threads");
    } else {
        QString cpuCount;
        if (!integerSetting(*model, QStringLiteral("cpuCount"), QStringLiteral("VP8/9"), cpuCount))
            return {};
        options.add(QStringLiteral("--threads=%1").arg(2 * cpuCount.toInt()));
    }
    // Raw yv12 frames carry no header, so vpxenc must be told the size and the layout.
    options.add("--width=", "videoWidth");
    options.add("--height=", "videoHeight");
    options.add(QStringLiteral("--yv12"));
    // Settings refused above end the call here, before an output path is worked out.
    if (options.failed())
        return {};

    options.add(QStringLiteral("-o"));
    // Read after "-o" was added, so it points at the file name that follows and not at the option.
    const int outputIndex = options.list().size();
    if (outputPath.isEmpty()) {
        options.add(QStringLiteral("OUTPUTFILE"));
    } else {
        const QString quoted = quotePath(
            encodedStreamFile(outputPath, tempFolder, noMuxAndSplit, vp9 ? QStringLiteral(".vp9") : QStringLiteral(".vp8")));
        if (quoted.isEmpty())
            return {};
        options.add(quoted);
    }
    // The closing dash makes vpxenc read its frames from standard input.
    options.add(QStringLiteral("-"));

    QStringList call = options.list();
    // The first or second pass on its own also returns here, as a single call.
    if (!twoPass)
        return {call.join(QLatin1Char(' '))};
    // The first pass writes only its statistics.
    QStringList first = call;
    // Only this copy is changed, so the second call keeps the real output file.
    first[outputIndex] = quotePath(Platform::nullDevice());
    QStringList second = call;
    // --passes=2 stays the same in both calls; just --pass=1 becomes --pass=2.
    second[passIndex] = QStringLiteral("--pass=2");
    return {first.join(QLatin1Char(' ')), second.join(QLatin1Char(' '))};
}
