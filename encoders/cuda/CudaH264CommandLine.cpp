/*
 * Turns the CUDA H.264 settings of a model into the argument list for the encoder tool, without
 * writing to the model. Settings are read by field name and checked while their options are
 * appended; the first one that cannot be expressed ends the build with an empty list and a reason.
 * The list generator is handed to encoderCallTexts to obtain the call as text, and the installer
 * puts that text generator into the shared table of command line generators.
 */
#include "encoders/cuda/CudaH264CommandLine.h"

#include "core/CommandText.h"
#include "core/gui/CommandLineUpdater.h"
#include "core/helpers/AspectRatios.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/tables/Vocabularies.h"
#include "encoders/EncoderCallParts.h"
#include "encoders/OtherEncoderCommandLines.h"
#include "encoders/cuda/cudaH264LogicService.h"
#include "encoders/cuda/cudaH264Model.h"

#include <QCoreApplication>

namespace {

// Free functions have no tr() of a QObject, so the translation context is named by hand.
QString tr(const char *text)
{
    return QCoreApplication::translate("CudaH264CommandLine", text);
}

// Looks a choice up in the context of cudaH264Model, so that comparing it with a stored setting
// matches in the running language; tr() above uses another context and could give a different
// text.
QString modelText(const char *text)
{
    return QCoreApplication::translate("cudaH264Model", text);
}

// Switches such as --deblock are written out in both states, so that the call never depends on a
// default of the tool for them.
QString trueFalse(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Mode -> the tool's name for it, in the order of cudaRateControlModes.
const char *const controlModes[] = {"vbr_rest", "vbr", "cbr", "cq"};

} // namespace

// The order of the checks decides which reason is given when several settings are bad: a wrong
// frame size is reported before an unknown mode.
QStringList generateCudaH264Arguments(const VidraxModel &model, const QString &outputPath, const QString &tempFolder,
                                      bool noMuxAndSplit, QString *refusal)
{
    // Each refusal leaves through this lambda, which stores the reason only if the caller asked
    // for one and drops the arguments gathered so far.
    const auto refuse = [&](const QString &why) {
        if (refusal)
            *refusal = why;
        return QStringList();
    };
    // Cleared first, so that a reason left over from an earlier call is not taken for the outcome
    // of this one.
    if (refusal)
        refusal->clear();

    const QString width = model.getString(QStringLiteral("videoWidth"));
    const QString height = model.getString(QStringLiteral("videoHeight"));
    if (!isDigitCount(width) || !isDigitCount(height))
        return refuse(tr("The CUDA H.264 frame size is not a number: %1x%2").arg(width, height));
    QStringList args{QStringLiteral("cuda"), QStringLiteral("--resolution"), width + QLatin1Char('x') + height,
                     QStringLiteral("--input"), QStringLiteral("-")};

    const QString par = convertPar(model.getString(QStringLiteral("pixelAspectRatio")),
                                   model.getString(QStringLiteral("outputParTyp")));
    if (!isDigitRatio(par))
        return refuse(tr("The CUDA H.264 pixel aspect ratio is not a ratio: %1").arg(par));
    // The tool takes the ratio with an x in place of the colon: 16:11 is written as 16x11.
    args << QStringLiteral("--sar") << QString(par).replace(QLatin1Char(':'), QLatin1Char('x'));
    args << QStringLiteral("--format") << QStringLiteral("IYUV");

    const QString mode = model.getString(QStringLiteral("encodingTyp"));
    // The index is used twice, to recognise the mode and to pick its name from controlModes. That
    // array has four entries, so a mode added to cudaRateControlModes needs its name added there
    // too.
    const int modeIndex = cudaRateControlModes.indexOf(mode);
    if (modeIndex < 0)
        return refuse(tr("Unknown CUDA H.264 encoding mode: %1").arg(mode));
    // This mode takes no bitrate pair; it uses a single quantizer for all three frame types
    // further down.
    const bool cq = modeIndex == 3;
    args << QStringLiteral("--control_mode") << QLatin1String(controlModes[modeIndex]);
    if (!cq)
        args << QStringLiteral("--bitrate") << model.getString(QStringLiteral("bitrate"))
             << QStringLiteral("--bitrate_peak") << model.getString(QStringLiteral("bitratePeak"));

    const QString rateText = model.getString(QStringLiteral("videoFramerate"));
    // An empty rate is accepted and only leaves --fps out.
    if (!rateText.isEmpty()) {
        bool ok = false;
        const double rate = rateText.toDouble(&ok);
        // The range is tested in negated form so that NaN, which fails both comparisons, is
        // refused as well.
        if (!ok || !(rate > 0 && rate < 1000))
            return refuse(tr("The CUDA H.264 frame rate is not a number: %1").arg(rateText));
        args << QStringLiteral("--fps") << decimalToFraction(rate);
    }

    const QString profile = model.getString(QStringLiteral("avcProfile"));
    args << QStringLiteral("--profile");
    if (profile == modelText("Base"))
        args << QStringLiteral("baseline");
    else if (profile == modelText("Main"))
        args << QStringLiteral("main");
    else if (profile == modelText("High"))
        args << QStringLiteral("high");
    else
        return refuse(tr("Unknown CUDA H.264 profile: %1").arg(profile));

    const QString level = model.getString(QStringLiteral("avcLevel"));
    // Either list is enough. With both arguments false, levelsFor gives its longest list, which
    // also holds the translated "auto".
    if (!cudaH264LogicService::levelsFor(false, false).contains(level) && !avcLevels.contains(level))
        return refuse(tr("Unknown CUDA H.264 level: %1").arg(level));
    // Only the dot is removed: 4.1 becomes 41, while 1b stays as it is.
    args << QStringLiteral("--level") << QString(level).remove(QLatin1Char('.'));

    if (model.getBool(QStringLiteral("forceGPU")))
        args << QStringLiteral("--forceGPU") << model.getString(QStringLiteral("forceGPUValue"));
    const QString offload = model.getString(QStringLiteral("offload"));
    if (offload != modelText("partial") && offload != modelText("full"))
        return refuse(tr("Unknown CUDA H.264 offload: %1").arg(offload));
    args << QStringLiteral("--offload") << offload;
    args << QStringLiteral("--measure") << QStringLiteral("FPS") << QStringLiteral("--showFrameStats")
         << QStringLiteral("100");

    // The encoder deinterlaces only frames that reach it interlaced and are
    // not to be encoded interlaced; it is told the scan's own field order.
    const bool interlaced = model.getBool(QStringLiteral("interlaced"));
    const bool deinterlace = model.getBool(QStringLiteral("interlacedInput")) && !interlaced;
    args << QStringLiteral("--deinterlace") << trueFalse(deinterlace);
    // Stays "frame" unless fields matter, that is, for an interlaced encode or for deinterlacing,
    // and the scan order is one of the two field orders.
    QString frameType = QStringLiteral("frame");
    if (interlaced || deinterlace) {
        const QString scanOrder = model.getString(QStringLiteral("video_scanorder"));
        if (scanOrder == scanTypes.at(2))
            frameType = QStringLiteral("top");
        else if (scanOrder == scanTypes.at(1))
            frameType = QStringLiteral("bottom");
    }
    args << QStringLiteral("--frame_typ") << frameType;

    args << QStringLiteral("--pframe_dist") << model.getString(QStringLiteral("pFrameDist"))
         << QStringLiteral("--gop_max") << model.getString(QStringLiteral("gopMax"))
         << QStringLiteral("--dynamicGOP") << trueFalse(model.getBool(QStringLiteral("dynamicGop")));
    const QString quantizer = model.getString(QStringLiteral("quantizer"));
    args << QStringLiteral("--pquant_min") << (cq ? quantizer : model.getString(QStringLiteral("pQuantMin")))
         << QStringLiteral("--bquant_min") << (cq ? quantizer : model.getString(QStringLiteral("bQuantMin")))
         << QStringLiteral("--iquant_min") << (cq ? quantizer : model.getString(QStringLiteral("iQuantMin")));
    args << QStringLiteral("--deblock") << trueFalse(model.getBool(QStringLiteral("deblock")));
    if (model.getString(QStringLiteral("hardwareValue")) == modelText("Blu-ray/AVCHD"))
        args << QStringLiteral("--preset") << QStringLiteral("bluray");
    // The option is the opposite of the model's switch: cabac on gives --cavlc false.
    args << QStringLiteral("--cavlc") << trueFalse(!model.getBool(QStringLiteral("cabac")));
    const QString nalu = model.getString(QStringLiteral("nalu"));
    args << QStringLiteral("--nal_typ") << (nalu == QLatin1String("0") ? QStringLiteral("auto") : nalu);
    args << QStringLiteral("--sps_pps") << trueFalse(model.getBool(QStringLiteral("spsPps")));
    const QString slices = model.getString(QStringLiteral("sliceCount"));
    if (slices != modelText("auto") && !QStringList{"1", "2", "3", "4"}.contains(slices))
        return refuse(tr("Unknown CUDA H.264 slice count: %1").arg(slices));
    args << QStringLiteral("--slices") << slices;

    QString why;
    // Added after all options so that the output ends the call. On failure the helper's own reason
    // is passed on.
    if (!appendEncoderOutput(args, QStringLiteral("--output"), outputPath, noMuxAndSplit, tempFolder,
                             QStringLiteral(".264"), why))
        return refuse(why);
    return args;
}

QStringList generateCudaH264CommandLine(const VidraxModel *model, const QString &outputPath,
                                        const QString &tempFolder, bool noMuxAndSplit)
{
    return encoderCallTexts(generateCudaH264Arguments, model, outputPath, tempFolder, noMuxAndSplit);
}

void installCudaH264CommandLineGenerator()
{
    // The lambda captures nothing, so it depends on no object's lifetime, and installing it again
    // merely replaces the entry with an equal one.
    commandLineGenerators().cudaH264 = [](VidraxModel *model, const QString &output, const QString &tempFolder,
                                          bool noMux) {
        return generateCudaH264CommandLine(model, output, tempFolder, noMux);
    };
}
