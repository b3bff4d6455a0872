/*
 * Writes the one line darkening filter that the settings name, using the shared FilterSection
 * helpers. The public method tests the flag, requests a heading and picks a private method by
 * exact text. Each of those builds its arguments, has them checked, and only then adds loads,
 * threading mode and the filter line, so a refusal leaves just the heading.
 */
#include "avisynth/sections/AvisynthLineDarkening.h"

bool AvisynthLineDarkening::add(QStringList &script, const QString &clip)
{
    if (!flag(QStringLiteral("useLineDarken")))
        return false;
    addComment(script, QStringLiteral("line darkening"));
    const QString darkener = choice(QStringLiteral("lineDarken"));
    trace(QStringLiteral("   adding line darkening"), darkener);
    if (darkener == QLatin1String("Hysteria"))
        return addHysteria(script, clip);
    if (darkener == QLatin1String("FastLineDarken"))
        return addFastLineDarken(script, clip);
    if (darkener == QLatin1String("Toon"))
        return addToon(script, clip);
    return true;
}

bool AvisynthLineDarkening::addHysteria(QStringList &script, const QString &clip)
{
    FilterLine filter = line(clip, QStringLiteral("Hysteria"));
    filter.number(QStringLiteral("lowthresh"), QStringLiteral("hysteriaLT"))
        .number(QStringLiteral("highthresh"), QStringLiteral("hysteriaHT"))
        .boolean(QStringLiteral("showmask"), QStringLiteral("hysteriaShow"))
        .number(QStringLiteral("strength"), QStringLiteral("hysteriaStrength"))
        .boolean(QStringLiteral("usemask"), QStringLiteral("hysteriaMask"))
        .number(QStringLiteral("luma_cap"), QStringLiteral("hysteriaLuma"))
        .number(QStringLiteral("maxchg"), QStringLiteral("hysteriaMaxChange"))
        .number(QStringLiteral("minchg"), QStringLiteral("hysteriaMinChange"));
    if (!accept(filter, QStringLiteral("Hysteria")))
        return false;
    load(script, {QStringLiteral("mt_masktools-26.dll")}, {QStringLiteral("Hysteria.avsi")});
    addSetMTMode(script, QStringLiteral("2"));
    convertToYv12(script, clip);
    appendLine(script, filter);
    return true;
}

bool AvisynthLineDarkening::addFastLineDarken(QStringList &script, const QString &clip)
{
    // The setting says FastLineDarken, but the script function is FastLineDarkenMOD; the call and
    // the name given to accept both need the longer form.
    FilterLine filter = line(clip, QStringLiteral("FastLineDarkenMOD"));
    filter.number(QStringLiteral("strength"), QStringLiteral("fldStrength"))
        .number(QStringLiteral("luma_cap"), QStringLiteral("fldLuma"))
        .number(QStringLiteral("threshold"), QStringLiteral("fldThreshold"))
        .number(QStringLiteral("thinning"), QStringLiteral("fldThinning"));
    // A refusal has to end the method here, before the plugin loads and the conversion change the
    // script.
    if (!accept(filter, QStringLiteral("FastLineDarkenMOD")))
        return false;
    load(script, {QStringLiteral("mt_masktools-26.dll"), QStringLiteral("RemoveGrainSSE2.dll")},
         {QStringLiteral("FastLineDarkenMod.avs")});
    addSetMTMode(script, QStringLiteral("2"));
    convertToYv12(script, clip);
    appendLine(script, filter);
    return true;
}

bool AvisynthLineDarkening::addToon(QStringList &script, const QString &clip)
{
    // Toon's own default strength is left out; any other text is checked.
    FilterLine filter = line(clip, QStringLiteral("Toon"));
    // The comparison is on text: 0.05 gives a call without a strength, while 0.050 is the same
    // number but is still checked and written.
    if (choice(QStringLiteral("toonStrength")) != QLatin1String("0.05"))
        filter.numberArgument(QStringLiteral("toonStrength"));
    if (!accept(filter, QStringLiteral("Toon")))
        return false;
    // Toon comes from plugins alone, so there is no script to import, and no YV12 conversion is
    // requested, unlike for the other two darkeners.
    load(script, {QStringLiteral("aWarpSharp.dll"), QStringLiteral("Toon-v1.1.dll")});
    addSetMTMode(script, QStringLiteral("2"));
    appendLine(script, filter);
    return true;
}
