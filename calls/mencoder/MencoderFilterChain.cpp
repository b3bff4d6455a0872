/*
 * Turns the filter settings of a job into the one -vf argument that mencoder gets. buildMencoderVF
 * drives the work: it appends elements to a single chain in the order in which mencoder runs them,
 * starting from the input's colour format and closing with the format the encoder expects. The
 * helpers pick texts for conversions, deinterlacers and inverse telecine, and check numeric
 * settings before these enter the chain. A refused setting travels upwards as a null or empty text
 * after an ERROR and makes buildMencoderVF return false. Filters that change the number of frames
 * may also raise framerateChanged, which the caller passes in.
 */
#include "calls/mencoder/MencoderFilterChain.h"

#include "avisynth/AvisynthFileGenerator.h"
#include "calls/ffmpeg/FFmpegFilterOptions.h"
#include "calls/mencoder/MplayerFilterFragments.h"
#include "core/helpers/CheckedNumbers.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "filtering/FilteringModel.h"

#include <QStringList>

namespace {

QString setting(const VidraxModel *model, const char *key)
{
    return model->getString(QLatin1String(key));
}

bool isOn(const VidraxModel *model, const char *key)
{
    return model->getBool(QLatin1String(key));
}

// A setting that goes into the chain as a number, or a null text after an
// ERROR.
QString numberSetting(const VidraxModel *model, const char *key)
{
    const QString value = setting(model, key);
    // Callers read a null result as a refusal. An unset setting that passes the check is therefore
    // returned as an empty text that is not null.
    if (isFilterNumber(value))
        return value.isNull() ? QStringLiteral("") : value;
    sendMessage(ERROR, MessageText(QStringLiteral("The mencoder filter setting %1 needs a number, not \"%2\"."))
                           .arg(QLatin1String(key), value));
    return QString();
}

// An empty text counts as 4:2:0, so a stream or output without a colour entry takes the i420 path
// in the conversions below.
bool isYuv420(const QString &text)
{
    return text.isEmpty() || text == QLatin1String("i420") || text == QLatin1String("4:2:0");
}

// Picks the planar format the chain starts in. "4:2:2" keeps its chroma as 422p, while RGB and
// whatever else is not recognised go to 444p, so that no chroma resolution is given up before the
// filters run.
QString inputConversion(const QString &colour)
{
    if (isYuv420(colour))
        return QStringLiteral("scale,format=i420");
    if (colour.contains(QLatin1String("rgb"), Qt::CaseInsensitive))
        return QStringLiteral("scale,format=444p");
    if (colour == QLatin1String("422p") || colour == QLatin1String("4:2:2"))
        return QStringLiteral("scale,format=422p");
    return QStringLiteral("scale,format=444p");
}

// mencoder's deinterlacers (yadif, mcdeint, filmdint, pullup, kerndeint)
// take only planar 8-bit 4:2:0; anything else is brought there first, each
// field on its own, so that no chroma line of one field reaches the other.
QString deinterlacerInputConversion(const QString &colour)
{
    // The third scale parameter switches on interlaced scaling, and the two -1 values keep the
    // picture size. Input that is already 4:2:0 takes the plain conversion.
    return isYuv420(colour) ? inputConversion(colour) : QStringLiteral("scale=-1:-1:1,format=i420");
}

// Has just two outcomes: a 4:2:2 output also passes through 444p here and is brought to its real
// format by the closing conversion in buildMencoderVF.
QString rotationAndResizeConversion(const QString &outputColorSpace)
{
    return isYuv420(outputColorSpace) ? QStringLiteral("scale,format=i420") : QStringLiteral("scale,format=444p");
}

QString frameRateLoweringConversion(const QString &outputColorSpace)
{
    if (isYuv420(outputColorSpace))
        return QStringLiteral("scale,format=i420");
    // mencoder names planar 4:2:2 "422p"; it knows no "i422".
    if (outputColorSpace == QLatin1String("i422") || outputColorSpace == QLatin1String("4:2:2"))
        return QStringLiteral("scale,format=422p");
    return QStringLiteral("scale,format=444p");
}

// A filter element that comes back empty although its filter is on was
// refused; the fragment already said why.
bool appendElement(QString &chain, bool &started, const QString &element)
{
    // The test comes before the separator, so a refused element leaves the chain as it was.
    if (element.isEmpty())
        return false;
    filterSeparator(started, chain);
    chain += element;
    return true;
}

// Writes six significant digits: a rate of 24000/1001 becomes "23.976", and 25 stays "25".
QString numberText(double value)
{
    return QString::number(value, 'g', 6);
}

} // namespace

// Translates a colour space name into the one mencoder's format filter uses, or returns a null
// text if it is not in the list. "yuv420p10le" loses its prefix and becomes "420p10le"; "yuv420p"
// becomes "420p" and then "i420". The comparison is case-sensitive, and an empty name gives null
// too.
QString mencoderFormatName(const QString &colourSpace)
{
    // The planar YUV and RGB formats of mencoder's format filter that a
    // decoder can hand to an encoder.
    static const QStringList known = {
        QStringLiteral("i420"),     QStringLiteral("yv12"),     QStringLiteral("422p"),     QStringLiteral("444p"),
        QStringLiteral("411p"),     QStringLiteral("440p"),     QStringLiteral("yuy2"),     QStringLiteral("uyvy"),
        QStringLiteral("nv12"),     QStringLiteral("420p9le"),  QStringLiteral("420p10le"), QStringLiteral("420p12le"),
        QStringLiteral("420p14le"), QStringLiteral("420p16le"), QStringLiteral("422p9le"),  QStringLiteral("422p10le"),
        QStringLiteral("422p12le"), QStringLiteral("422p14le"), QStringLiteral("422p16le"), QStringLiteral("444p9le"),
        QStringLiteral("444p10le"), QStringLiteral("444p12le"), QStringLiteral("444p14le"), QStringLiteral("444p16le"),
        QStringLiteral("rgb24"),    QStringLiteral("bgr24")};
    QString name = colourSpace.trimmed();
    if (name == QLatin1String("i422"))
        name = QStringLiteral("422p");
    else if (name == QLatin1String("i444"))
        name = QStringLiteral("444p");
    else if (name.startsWith(QLatin1String("yuv")))
        name.remove(0, 3);
    // Has to follow the removal of the "yuv" prefix, because "yuv420p" only turns into "420p"
    // there. The list holds 8-bit 4:2:0 as "i420" and would not match "420p".
    if (name == QLatin1String("420p"))
        name = QStringLiteral("i420");
    return known.contains(name) ? name : QString();
}

// Writes only the thresholds that differ from the defaults in the table. With 128, 10 and 100 the
// result is "filmdint=dint_thres=10/diff_thres=100"; with all three at their defaults it is plain
// "filmdint". Values are compared as text, so "8.0" is written out although it equals the default
// 8. One refused threshold makes the whole result null.
QString mencoderFilmdintFilter(const VidraxModel *filteringModel)
{
    struct Threshold
    {
        const char *key;
        const char *name;
        const char *defaultValue;
    };
    static const Threshold thresholds[] = {{"filmdeintCombThresh", "comb_thres=", "128"},
                                           {"filmDeintDeintThresh", "dint_thres=", "8"},
                                           {"filmDeintDiffThresh", "diff_thres=", "128"}};
    QString text = QStringLiteral("filmdint");
    bool first = true;
    for (const Threshold &threshold : thresholds) {
        const QString value = numberSetting(filteringModel, threshold.key);
        if (value.isNull())
            return QString();
        if (value == QLatin1String(threshold.defaultValue))
            continue;
        // The first option follows an equals sign and later ones a slash. The flag, not the table
        // position, decides, since leading entries may have been skipped.
        text += (first ? QLatin1Char('=') : QLatin1Char('/')) + QLatin1String(threshold.name) + value;
        first = false;
    }
    return text;
}

// Maps the chosen inverse telecine method to its filters. The settings are read for "filmdint" and
// the two detc methods, and a refused number there gives null; the remaining methods use fixed
// texts, so "softpulldown + filmdint" ignores the thresholds.
QString mencoderIvtcFilter(const VidraxModel *filteringModel, const QString &format)
{
    const QString method = setting(filteringModel, "ivtcMethod");
    if (method == QLatin1String("filmdint"))
        return mencoderFilmdintFilter(filteringModel);
    if (method == QLatin1String("detc") || method == QLatin1String("softpulldown + detc")) {
        const QString dr = numberSetting(filteringModel, "detcDrValue");
        if (dr.isNull())
            return QString();
        return (method == QLatin1String("detc") ? QStringLiteral("detc=dr=") : QStringLiteral("softpulldown,detc=dr="))
            + dr;
    }
    if (method == QLatin1String("pullup"))
        return QStringLiteral("pullup");
    if (method == QLatin1String("pullup + softskip"))
        return QStringLiteral("pullup,softskip");
    if (method == QLatin1String("softpulldown + filmdint"))
        return QStringLiteral("softpulldown,filmdint");
    if (method == QLatin1String("decimate"))
        return QStringLiteral("decimate=2:1000:1600:.001");
    if (method == QLatin1String("framestep + filmdint + hardup"))
        return QStringLiteral("framestep=2,filmdint=dint_thres=256,harddup");
    if (method == QLatin1String("yadif + deint + filmdint"))
        return QStringLiteral("yadif=3:1,mcdeint=2:1:10,framestep=2,filmdint=dint_thres=256");
    // Reached when the method matches none of the names above, including an empty one. The input
    // format then decides: AVC gets pullup with softskip, everything else filmdint with its own
    // defaults.
    return format.contains(QLatin1String("avc"), Qt::CaseInsensitive) ? QStringLiteral("pullup,softskip")
                                                                      : QStringLiteral("filmdint");
}

// Builds an optional field filter, mcdeint itself and an optional framestep. Field "yadif=1", mode
// "medium", order 0, quant 10 and framestep 2 give "yadif=1,mcdeint=1:0:10,framestep=2". Returns
// null when order or quant is refused.
QString mencoderSetMCDeintCustom(const VidraxModel *filteringModel)
{
    sendMessage(JOBS, QStringLiteral("  mencoderSetMCDeintCustom, perClip"));
    QString text;
    const QString field = setting(filteringModel, "mcdeintField");
    if (field == QLatin1String("yadif=1") || field == QLatin1String("yadif=3") || field == QLatin1String("tfields=1"))
        text += field + QLatin1Char(',');
    text += QStringLiteral("mcdeint=");
    static const QStringList modes = {QStringLiteral("fast"), QStringLiteral("medium"), QStringLiteral("slow"),
                                      QStringLiteral("extra slow")};
    // The position in the list is the number written for the mode, so "fast" is 0 and "extra slow"
    // is 3. Reordering the names would change what mencoder is told.
    const int mode = modes.indexOf(setting(filteringModel, "mcdeintMode"));
    if (mode >= 0)
        text += QString::number(mode);
    const QString order = numberSetting(filteringModel, "mcdeintOrder");
    const QString quant = numberSetting(filteringModel, "mcdeintQuant");
    if (order.isNull() || quant.isNull())
        return QString();
    text += QLatin1Char(':') + order + QLatin1Char(':') + quant;
    const QString framestep = setting(filteringModel, "mcdeintFramestep");
    qint64 steps = 0;
    // A framestep that cannot be read as a whole number from 2 upwards is left out without an
    // error, unlike order and quant, which refuse the filter.
    if (readWholeNumber(framestep, 2, std::numeric_limits<int>::max(), &steps))
        text += QStringLiteral(",framestep=") + QString::number(steps);
    sendMessage(JOBS, QStringLiteral("   -> perClip"), text);
    return text;
}

// Returns the filter text for the deinterlacer picked in the settings. A null result means a
// setting was refused, while an empty one means the name matched no entry; callers must keep the
// two apart. framerateChanged is raised for inverse telecine and bob and otherwise left at the
// value the caller gave it.
QString mencoderSetDeinterlacer(const VidraxModel *filteringModel, const QString &format, bool &framerateChanged)
{
    const QString deinterlacer = setting(filteringModel, "deinterlacer");
    sendMessage(JOBS, QStringLiteral(" mencoderSetDeinterlacer, deinterlacer"), deinterlacer);
    if (deinterlacer == QLatin1String("Yadif - fast"))
        return QStringLiteral("yadif=0");
    if (deinterlacer == QLatin1String("kerneldeint - fast"))
        return QStringLiteral("scale,kerndeint,scale");
    if (deinterlacer == QLatin1String("ivtc - filmdint")) {
        framerateChanged = true;
        return mencoderIvtcFilter(filteringModel, format);
    }
    if (deinterlacer == QLatin1String("bob")) {
        framerateChanged = true;
        return QStringLiteral("yadif=1");
    }
    if (deinterlacer == QLatin1String("Yadif - custom")) {
        const QString mode = numberSetting(filteringModel, "yadifMode");
        const QString order = numberSetting(filteringModel, "yadifOrder");
        if (mode.isNull() || order.isNull())
            return QString();
        return QStringLiteral("yadif=") + mode + QLatin1Char(':') + order;
    }
    if (deinterlacer == QLatin1String("mcdeint - custom"))
        return mencoderSetMCDeintCustom(filteringModel);
    if (deinterlacer == QLatin1String("linear blending - fast"))
        return QStringLiteral("pp=lb");
    if (deinterlacer == QLatin1String("linear interpolation - fast"))
        return QStringLiteral("pp=li");
    if (deinterlacer == QLatin1String("cubic interpolation"))
        return QStringLiteral("pp=ci");
    if (deinterlacer == QLatin1String("Median Deinterlacer"))
        return QStringLiteral("pp=md");
    if (deinterlacer == QLatin1String("FFMpeg Deinterlacer"))
        return QStringLiteral("pp=fd");
    // Deliberately empty but not null, because buildMencoderVF treats null as an error.
    return QStringLiteral("");
}

// Appends the options to the text already in options and returns false after a refusal. The
// filtering model and the stream must be set, while the script generator may be null. The -vf part
// is added at the very end, but -field-dominance is written early and framerateChanged may be
// raised on the way, so after false neither output describes a usable command.
bool buildMencoderVF(const MencoderFilterInputs &inputs, QString &options, bool &framerateChanged)
{
    const VidraxModel *model = inputs.filteringModel;
    sendMessage(JOBS, QStringLiteral(" buildMencoderVF, perClip"), options);
    const bool scriptDeinterlaces = inputs.scriptGenerator && inputs.scriptGenerator->deinterlaceNeeded();
    const bool scriptFilters = inputs.scriptGenerator && inputs.scriptGenerator->filterNeeded();
    // Work done by the AviSynth script switches off interlacing, the yuy2 step, the RealVideo
    // resize and expand here. Decoder deinterlacing is tied to scriptDeinterlaces alone, so a
    // script that merely filters does not suppress it.
    const bool avsFiltering = scriptDeinterlaces || scriptFilters;
    const bool interlace = isOn(model, "progressive2Interlaced") && !avsFiltering;
    const bool needsYuy2 =
        inputs.stream->getValue(QStringLiteral("Needs YUY2")) == QLatin1String("true") && !avsFiltering;
    QString colour = inputs.stream->getValue(QStringLiteral("Color"));
    // An empty colour would be taken for 4:2:0 by isYuv420. Naming RGB here sends such input
    // through 444p instead.
    if (colour.isEmpty() && inputs.stream->getValue(QStringLiteral("Format")) == QLatin1String("RGB"))
        colour = QStringLiteral("RGB");
    const bool denoise = isOn(model, "denoise");
    const bool sharpen = isOn(model, "sharpen");
    const bool postprocessing = isOn(model, "postprocessing");
    const bool gradFun = isOn(model, "gradFun");
    sendMessage(JOBS, QStringLiteral("  denoise"), denoise);
    sendMessage(JOBS, QStringLiteral("  sharpen"), sharpen);
    sendMessage(JOBS, QStringLiteral("  postprocessing"), postprocessing);
    sendMessage(JOBS, QStringLiteral("  gradFun"), gradFun);
    sendMessage(JOBS, QStringLiteral(" deinterlacing"), inputs.deinterlaceWithDecoder);

    // Checked before anything is appended, so an output format mencoder cannot write leaves
    // options unchanged.
    const QString outputFormat = mencoderFormatName(inputs.outputColorSpace);
    if (outputFormat.isEmpty()) {
        sendMessage(ERROR, MessageText(QStringLiteral("mencoder cannot write the colour space \"%1\"."))
                               .arg(inputs.outputColorSpace));
        return false;
    }

    if (inputs.deinterlaceWithDecoder) {
        // Only bottom field first is stated outright; with -1 mencoder determines the field order
        // itself, which covers every other scan order text.
        options += inputs.scanOrder == QLatin1String("bottom field first") ? QStringLiteral(" -field-dominance 1")
                                                                            : QStringLiteral(" -field-dominance -1");
    }
    // The chain is one argument of mencoder; every element is a fixed text or
    // made of checked numbers, so it never holds a blank or a quote.
    QString chain;
    bool started = false;
    if (isOn(model, "colorMod")) {
        if (!appendElement(chain, started, mencoderColorFilter(model)))
            return false;
    }
    if (needsYuy2) {
        sendMessage(JOBS, QStringLiteral("General: mencoder forces yuy2->yv12 conversion for this input"));
        filterSeparator(started, chain);
        if (!chain.endsWith(QLatin1String("format=yuy2")))
            chain += QStringLiteral("format=yuy2");
    }
    filterSeparator(started, chain);
    // A script that already deinterlaces wins over the request to the decoder, since a second pass
    // would work on frames that are no longer interlaced.
    const bool decoderDeinterlaces = inputs.deinterlaceWithDecoder && !scriptDeinterlaces;
    chain += decoderDeinterlaces ? deinterlacerInputConversion(colour) : inputConversion(colour);

    if (decoderDeinterlaces) {
        filterSeparator(started, chain);
        const QString deinterlacer = mencoderSetDeinterlacer(model, inputs.format, framerateChanged);
        // Tests for null rather than empty, as an unmatched deinterlacer name comes back empty and
        // is not an error.
        if (deinterlacer.isNull())
            return false;
        // Catches both ways in which mcdeint can arrive: the "mcdeint - custom" deinterlacer and
        // the "yadif + deint + filmdint" inverse telecine method.
        if (deinterlacer.contains(QLatin1String("mcdeint"))) {
            // The mencoder Debian ships has no mcdeint filter and would stop
            // at its command line.
            sendMessage(ERROR, QStringLiteral("The installed mencoder has no mcdeint filter: choose another "
                                              "deinterlacer or inverse telecine method."));
            return false;
        }
        chain += deinterlacer;
        // The kerneldeint text already ends in its own scale, so it needs no second one. For other
        // deinterlacers, the scale added for MPEG Video in a transport stream is reused by the
        // closing conversion if it is still the last element.
        if (setting(model, "deinterlacer") != QLatin1String("kerneldeint - fast")
            && inputs.format.contains(QLatin1String("MPEG Video"), Qt::CaseInsensitive) && inputs.isTsInput) {
            filterSeparator(started, chain);
            chain += QStringLiteral("scale");
        }
    }
    if (isOn(model, "telecine")) {
        filterSeparator(started, chain);
        chain += QStringLiteral("telecine");
        framerateChanged = true;
    }
    // A 640 x 480 stream adds "scale,format=i420,scale=640:480". Both sides must be whole numbers
    // from 1 up, otherwise the build stops with an ERROR.
    if (inputs.format.contains(QLatin1String("RealVideo")) && !avsFiltering) {
        // Back to the source size inside the one chain; the scaler option
        // follows the chain.
        const int most = std::numeric_limits<int>::max();
        qint64 width = 0;
        qint64 height = 0;
        if (!readWholeNumber(inputs.stream->getValue(QStringLiteral("width")), 1, most, &width)
            || !readWholeNumber(inputs.stream->getValue(QStringLiteral("height")), 1, most, &height)) {
            sendMessage(ERROR, QStringLiteral("The RealVideo input has no usable size."));
            return false;
        }
        filterSeparator(started, chain);
        chain += QStringLiteral("scale,format=i420,scale=") + QString::number(width) + QLatin1Char(':')
            + QString::number(height);
    }
    // Cropping comes before rotation and resizing, so its values refer to the picture in its
    // original orientation and size. Moving it further down would cut different areas.
    if (inputs.cropping && !appendElement(chain, started, mencoderCropFilter(model, false)))
        return false;
    if (inputs.rotated) {
        filterSeparator(started, chain);
        chain += mencoderRotateFilterOf(FilteringModel::outputRotation(model));
        filterSeparator(started, chain);
        chain += rotationAndResizeConversion(inputs.outputColorSpace);
    }
    const QString expandWidth = setting(model, "expandWidth");
    const QString expandHeight = setting(model, "expandHeight");
    // Expanding to exactly the resize size would add no border and is skipped. The sizes are
    // compared as text. The result is needed before the resize step, which takes it into account
    // for DVD input.
    const bool expand = isOn(model, "expand") && !avsFiltering
        && (expandWidth != inputs.resizeWidth || expandHeight != inputs.resizeHeight);
    sendMessage(JOBS, QStringLiteral("expandWidth"), expandWidth);
    sendMessage(JOBS, QStringLiteral("expandHeight"), expandHeight);
    if (inputs.resizing) {
        filterSeparator(started, chain);
        // The extra conversion in front of the scaler is limited to DVD input with a positive
        // thread setting and no expand, denoise, sharpen, gradFun or postprocessing in the chain.
        if (inputs.dvdInput && inputs.threadsPositive && !expand && !denoise && !sharpen && !gradFun && !postprocessing)
            chain += rotationAndResizeConversion(inputs.outputColorSpace);
        if (!appendElement(chain, started, mencoderScaleFilter(model, inputs.resizeWidth, inputs.resizeHeight)))
            return false;
    }
    // Runs after the resize, so the border is laid around the picture at its final size.
    if (expand) {
        qint64 width = 0;
        qint64 height = 0;
        if (!readWholeNumber(expandWidth, 1, std::numeric_limits<int>::max(), &width)
            || !readWholeNumber(expandHeight, 1, std::numeric_limits<int>::max(), &height)) {
            sendMessage(ERROR, MessageText(QStringLiteral("The expand filter needs a whole size, not \"%1\" x \"%2\"."))
                                   .arg(expandWidth, expandHeight));
            return false;
        }
        filterSeparator(started, chain);
        chain += QStringLiteral("expand=") + QString::number(width) + QLatin1Char(':') + QString::number(height);
    }
    // Denoising precedes sharpening, so that the sharpener does not amplify noise that is about to
    // be removed.
    if (denoise && !appendElement(chain, started, mencoderDenoiseFilter(model)))
        return false;
    if (sharpen && !appendElement(chain, started, mencoderSharpenFilter(model)))
        return false;
    // Subtitles are drawn after expand, which lets them use the added border, and after denoise
    // and sharpen, which therefore leave the lettering alone. Postprocessing and gradfun still run
    // over them.
    if (inputs.needsAss) {
        filterSeparator(started, chain);
        chain += QStringLiteral("ass");
    }
    if (postprocessing && !appendElement(chain, started, mencoderPostprocessingFilter(model)))
        return false;
    if (gradFun && !appendElement(chain, started, mencoderGradfunFilter(model)))
        return false;

    const bool lower = inputs.lowerWithFilmdint && !inputs.scaleWithFFmpeg && isOn(model, "scaleFramerate");
    if (lower) {
        const QString deinterlaceRateText = numberSetting(model, "deinterlaceFramerate");
        if (deinterlaceRateText.isNull())
            return false;
        const double deinterlaceRate = deinterlaceRateText.toDouble();
        // Equal rates need no conversion. Otherwise 29.97 to 23.976 gives
        // "filmdint=io=29.97:23.976,softskip", and 25 to 50 ends in "harddup" instead. The input
        // rate is passed on as written in the setting, the output rate through numberText.
        if (deinterlaceRate != inputs.scaleRate) {
            filterSeparator(started, chain);
            chain += frameRateLoweringConversion(inputs.outputColorSpace);
            filterSeparator(started, chain);
            chain += QStringLiteral("filmdint=io=") + deinterlaceRateText + QLatin1Char(':')
                + numberText(inputs.scaleRate);
            filterSeparator(started, chain);
            chain += deinterlaceRate <= inputs.scaleRate ? QStringLiteral("harddup") : QStringLiteral("softskip");
        }
    }
    // Placed behind the picture filters, so that they see whole progressive frames and not
    // interleaved fields.
    if (interlace) {
        filterSeparator(started, chain);
        chain += QStringLiteral("tinterlace=1,phase");
    }
    const QString closingFormat = QStringLiteral("format=") + outputFormat;
    // Ensures that the frames reach the encoder in the agreed format. A chain ending in
    // "format=i420" needs nothing more for an i420 output; for 422p it gains "scale,format=422p".
    if (!chain.endsWith(closingFormat)) {
        filterSeparator(started, chain);
        // The separator has just been added, so a chain whose last element is a bare scale now
        // ends in "scale,". That scale does the conversion, and only the format is appended.
        if (!chain.endsWith(QLatin1String("scale,"))) {
            chain += QStringLiteral("scale");
            filterSeparator(started, chain);
        }
        chain += closingFormat;
    }
    // Turning the picture over does not alter its pixel format, so flip can follow the closing
    // format without undoing it.
    if (isOn(model, "flipRGB") && inputs.stream->getValue(QStringLiteral("Format")).trimmed() == QLatin1String("RGB")) {
        filterSeparator(started, chain);
        chain += QStringLiteral("flip");
    }
    // The leading blank separates the option from what the caller already collected. The chain
    // needs no quoting because it holds no blanks.
    options += QStringLiteral(" -vf ") + chain;
    sendMessage(JOBS, QStringLiteral(" -> preClip"), options);
    return true;
}
