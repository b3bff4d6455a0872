/*
 * Writes the colour filters of the script through two separate entries: add() for HDRAGC, Tweak,
 * Levels and RGBAdjust, in that fixed order, and addColorMatrix() for the conversion between
 * colour matrices. The four filters of add() follow one pattern: build the line from the settings,
 * have it accepted, and only then add the loads, mode line and colour conversions it needs. A
 * refused line thus leaves none of these behind and does not stop the filters after it. The text
 * "true" or "false" for interlaced travels from the conversion steps to the field handling.
 * RGBAdjust also records in a member that the colour sampling was changed.
 */
#include "avisynth/sections/AvisynthColorModification.h"

#include "core/messaging/Messaging.h"

#include <QObject>

namespace {

// Names are compared exactly, including case, and go unchanged into the mode string of the
// ColorMatrix call. An entry added here must therefore be spelled as that filter expects it.
const QStringList colorMatrices = {QStringLiteral("Rec.709"), QStringLiteral("FCC"), QStringLiteral("Rec.601"),
                                   QStringLiteral("SMPTE 240M")};

} // namespace

bool AvisynthColorModification::add(QStringList &script, const QString &clip)
{
    const bool hdragc = flag(QStringLiteral("useHdragc"));
    const bool tweak = flag(QStringLiteral("useTweak"));
    const bool levels = flag(QStringLiteral("useLevels"));
    const bool rgbAdjust = flag(QStringLiteral("useRGBAdjust"));
    if (!hdragc && !tweak && !levels && !rgbAdjust)
        return false;
    addComment(script, QStringLiteral("color modifications"));
    trace(QStringLiteral("   adding color modification"));
    // Becomes true as soon as one filter writes its line. With Tweak refused and Levels accepted
    // the result is true; with every enabled filter refused it is false, although the heading was
    // already requested.
    bool written = false;
    if (hdragc)
        written |= addHdragc(script, clip);
    if (tweak)
        written |= addTweak(script, clip);
    if (levels)
        written |= addLevels(script, clip);
    if (rgbAdjust)
        written |= addRgbAdjust(script, clip);
    return written;
}

void AvisynthColorModification::appendFieldWise(QStringList &script, const QString &clip, const QString &interlaced,
                                                const FilterLine &filter)
{
    // Only the exact text "true" selects field-wise work; any other text, an empty one included,
    // filters whole frames.
    const bool fieldWise = interlaced == QLatin1String("true");
    // SeparateFields() makes every field a picture of half the height, so the filter does not mix
    // lines from two moments in time. Weave() has to follow under the same condition, or the rest
    // of the script would receive separate fields.
    if (fieldWise)
        appendLine(script, clipCallPrefix(clip) + QStringLiteral("SeparateFields()"));
    appendLine(script, filter);
    if (fieldWise)
        appendLine(script, clipCallPrefix(clip) + QStringLiteral("Weave()"));
}

bool AvisynthColorModification::addHdragc(QStringList &script, const QString &clip)
{
    FilterLine filter = line(clip, QStringLiteral("HDRAGC"));
    // All parameters are written, even those at the filter's default. The debug setting is a
    // switch here, but the filter receives it as 1 or 0, unlike shadows, which is passed as a
    // boolean.
    filter.number(QStringLiteral("avg_lum"), QStringLiteral("hdragcAvgLum"))
        .number(QStringLiteral("max_gain"), QStringLiteral("hdragcMaxGain"))
        .number(QStringLiteral("min_gain"), QStringLiteral("hdragcMinGain"))
        .number(QStringLiteral("coef_gain"), QStringLiteral("hdragcCoefGain"))
        .number(QStringLiteral("max_sat"), QStringLiteral("hdragcMaxSat"))
        .number(QStringLiteral("min_sat"), QStringLiteral("hdragcMinSat"))
        .number(QStringLiteral("coef_sat"), QStringLiteral("hdragcCoefSat"))
        .number(QStringLiteral("protect"), QStringLiteral("hdragcProtect"))
        .number(QStringLiteral("passes"), QStringLiteral("hdragcPasses"))
        .number(QStringLiteral("black_clip"), QStringLiteral("hdragcBlackClip"))
        .number(QStringLiteral("shift"), QStringLiteral("hdragcShift"))
        .number(QStringLiteral("shift_u"), QStringLiteral("hdragcShiftU"))
        .number(QStringLiteral("shift_v"), QStringLiteral("hdragcShiftV"))
        .number(QStringLiteral("corrector"), QStringLiteral("hdragcCorrector"))
        .number(QStringLiteral("reducer"), QStringLiteral("hdragcReducer"))
        .boolean(QStringLiteral("shadows"), QStringLiteral("hdragcShadows"))
        .number(QStringLiteral("avg_window"), QStringLiteral("hdragcAvgWindow"))
        .number(QStringLiteral("response"), QStringLiteral("hdragcResponse"))
        .fixed(QStringLiteral("debug"), flag(QStringLiteral("hdragcDebug")) ? QStringLiteral("1") : QStringLiteral("0"))
        .number(QStringLiteral("freezer"), QStringLiteral("hdragcFreezer"));
    if (!accept(filter, QStringLiteral("HDRAGC")))
        return false;
    load(script, {QStringLiteral("AGC.dll")});
    addSetMTMode(script, QStringLiteral("2"));
    // The conversion has to come before the filter line, and its result also tells whether the
    // filter must run on fields.
    const QString interlaced = convertToYv12(script, clip);
    appendFieldWise(script, clip, interlaced, filter);
    return true;
}

bool AvisynthColorModification::addTweak(QStringList &script, const QString &clip)
{
    FilterLine filter = line(clip, QStringLiteral("Tweak"));
    // The saturation range keys are named by start and end: the end feeds maxSat and the start
    // feeds minSat.
    filter.number(QStringLiteral("hue"), QStringLiteral("tweakHue"))
        .number(QStringLiteral("sat"), QStringLiteral("tweakSaturation"))
        .number(QStringLiteral("bright"), QStringLiteral("tweakBright"))
        .number(QStringLiteral("cont"), QStringLiteral("tweakContrast"))
        .boolean(QStringLiteral("coring"), QStringLiteral("tweakCoring"))
        .number(QStringLiteral("startHue"), QStringLiteral("tweakHueStart"))
        .number(QStringLiteral("endHue"), QStringLiteral("tweakHueEnd"))
        .number(QStringLiteral("maxSat"), QStringLiteral("tweakSatEnd"))
        .number(QStringLiteral("minSat"), QStringLiteral("tweakSatStart"))
        .number(QStringLiteral("interp"), QStringLiteral("tweakInterp"))
        .boolean(QStringLiteral("dither"), QStringLiteral("tweakDither"));
    if (!accept(filter, QStringLiteral("Tweak")))
        return false;
    // The returned interlaced text is not needed, because Tweak is written as a single line on
    // whole frames.
    convertToYv12(script, clip);
    appendLine(script, filter);
    return true;
}

bool AvisynthColorModification::addLevels(QStringList &script, const QString &clip)
{
    // Levels takes coring before dither; named, the two cannot swap.
    FilterLine filter = line(clip, QStringLiteral("Levels"));
    // The first five values have no names, so the order of these calls is the order of the
    // arguments: input low, gamma, input high, output low, output high. Settings of 16, 1.0, 235,
    // 0 and 255 must arrive in just that order, ahead of the named ones.
    filter.numberArgument(QStringLiteral("levelsInputLow"))
        .numberArgument(QStringLiteral("levelsGamma"))
        .numberArgument(QStringLiteral("levelsInputHigh"))
        .numberArgument(QStringLiteral("levelsOutputLow"))
        .numberArgument(QStringLiteral("levelsOutputHigh"))
        .boolean(QStringLiteral("coring"), QStringLiteral("levelsCoring"))
        .boolean(QStringLiteral("dither"), QStringLiteral("levelsDither"));
    if (!accept(filter, QStringLiteral("Levels")))
        return false;
    addSetMTMode(script, QStringLiteral("2"));
    appendLine(script, filter);
    return true;
}

bool AvisynthColorModification::addRgbAdjust(QStringList &script, const QString &clip)
{
    FilterLine filter = line(clip, QStringLiteral("RGBAdjust"));
    // Also positional: the four factors for R, G, B and A, then the four offsets in the same
    // channel order. Reordering the keys would silently apply a value to another channel.
    for (const char *key : {"rgbAdjustR", "rgbAdjustG", "rgbAdjustB", "rgbAdjustA", "rgbAdjustOffsetR",
                            "rgbAdjustOffsetG", "rgbAdjustOffsetB", "rgbAdjustOffsetA"})
        filter.numberArgument(QLatin1String(key));
    // These two need their names because RGBAdjust takes its gamma values between the offsets and
    // analyze; a plain ninth value would be read as a gamma.
    filter.boolean(QStringLiteral("analyze"), QStringLiteral("rgbAdjustAnalyze"))
        .boolean(QStringLiteral("dither"), QStringLiteral("rgbAdjustDither"));
    if (!accept(filter, QStringLiteral("RGBAdjust")))
        return false;
    addSetMTMode(script, QStringLiteral("2"));
    const QString interlaced = convertToRGB(script, clip);
    appendFieldWise(script, clip, interlaced, filter);
    // The way back to YV12 is given the interlaced text that came from the way to RGB, so both
    // conversions treat the fields alike.
    convertToYv12(script, clip, interlaced);
    // Reached only once the line is written; a refused RGBAdjust returns earlier and leaves the
    // member as it was.
    m_colorSamplingUnchanged = false;
    return true;
}

bool AvisynthColorModification::addColorMatrix(QStringList &script, const QString &clip)
{
    if (!flag(QStringLiteral("useColorMatrix")))
        return false;
    const QString from = choice(QStringLiteral("colorMatrixFrom"));
    const QString to = choice(QStringLiteral("colorMatrixTo"));
    // Equal names need no conversion and are not an error. This is tested before the names are
    // checked, so two equal unknown names also end here with just a trace.
    if (from == to) {
        trace(QStringLiteral("Not using ColorMatrix since source and target color to not differ!"));
        return false;
    }
    // The two names go into a string of the script: only the known ones.
    if (!colorMatrices.contains(from) || !colorMatrices.contains(to)) {
        sendMessage(ERROR, MessageText(QObject::tr("AviSynth script: no ColorMatrix line, \"%1\" to \"%2\" is no "
                                                   "conversion between known colour matrices."))
                               .arg(from, to));
        return false;
    }
    load(script, {QStringLiteral("ColorMatrix.dll")});
    addSetMTMode(script, QStringLiteral("2"));
    // Anything but "progressive", an empty scan order included, counts as interlaced. The same
    // text steers both the YV12 conversion and the filter, which keeps the two in agreement.
    const QString interlaced = choice(QStringLiteral("scanorder")) == QLatin1String("progressive")
                                   ? QStringLiteral("false")
                                   : QStringLiteral("true");
    addComment(script, QStringLiteral("colorspace adjustment"));
    convertToYv12(script, clip, interlaced);
    FilterLine filter = line(clip, QStringLiteral("ColorMatrix"));
    QString clamp = mapChoice(choice(QStringLiteral("colorMatrixClippingMode")),
                              {{"pre clipping", "1"}, {"post clipping", "2"}, {"pre and post clipping", "3"}});
    // A clipping mode the map has no text for ends up as 0, while "pre and post clipping" gives 3.
    if (clamp.isEmpty())
        clamp = QStringLiteral("0");
    // From "Rec.709" to "Rec.601" this gives mode="Rec.709->Rec.601", quotes included. No accept()
    // step is needed, as the values are the checked names and texts set in this method.
    filter.fixed(QStringLiteral("mode"), QLatin1Char('"') + from + QStringLiteral("->") + to + QLatin1Char('"'))
        .fixed(QStringLiteral("clamp"), clamp)
        .fixed(QStringLiteral("interlaced"), interlaced);
    // Hints about the colour matrix can come from a DGDecode source, so the argument is added only
    // for that one.
    if (m_useDGDecode)
        filter.fixed(QStringLiteral("hints"), QStringLiteral("true"));
    appendLine(script, filter);
    return true;
}
