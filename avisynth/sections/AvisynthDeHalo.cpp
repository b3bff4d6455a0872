/*
 * Writes the call of the chosen halo remover together with the lines it depends on. Both writers
 * build the call first and have its numbers checked, then add the plugin loads, the MT mode and
 * the conversion to YV12, and append the call last. A refused number therefore leaves no loads or
 * conversion behind, only the section comment that add() has already written.
 */
#include "avisynth/sections/AvisynthDeHalo.h"

#include <QObject>

bool AvisynthDeHalo::add(QStringList &script, const QString &clip)
{
    if (!flag(QStringLiteral("useDehalo")))
        return false;
    addComment(script, QStringLiteral("dehaloing"));
    const QString filter = choice(QStringLiteral("deHaloFilter"));
    trace(QStringLiteral("   adding dehaloing"), filter);
    if (filter == QLatin1String("DeHaloAlpha"))
        return addDeHaloAlpha(script, clip);
    if (filter == QLatin1String("BlindDeHalo"))
        return callBlindDeHalo(script, clip);
    // An unknown choice counts as nothing written, although the section comment is in the script
    // by now.
    return false;
}

bool AvisynthDeHalo::addDeHaloAlpha(QStringList &script, const QString &clip)
{
    FilterLine filter = line(clip, QStringLiteral("DeHalo_alpha_mt"));
    filter.number(QStringLiteral("rx"), QStringLiteral("dehaloAlphaRx"))
        .number(QStringLiteral("ry"), QStringLiteral("dehaloAlphaRy"))
        .number(QStringLiteral("darkstr"), QStringLiteral("dehaloAlphaDarkstr"))
        .number(QStringLiteral("brightstr"), QStringLiteral("dehaloAlphaBrightstr"))
        .number(QStringLiteral("highsens"), QStringLiteral("dehaloAlphaHighsens"))
        .number(QStringLiteral("lowsens"), QStringLiteral("dehaloAlphaLowsens"))
        .number(QStringLiteral("ss"), QStringLiteral("dehaloAlphaSs"));
    if (!accept(filter, QStringLiteral("DeHalo_alpha_mt")))
        return false;
    load(script, {QStringLiteral("mt_masktools-26.dll"), QStringLiteral("RepairSSE2.dll")},
         {QStringLiteral("Dehalo_alpha_mt.avsi")});
    addSetMTMode(script, QStringLiteral("2"));
    // The returned interlaced state is dropped, since this call has no argument for it.
    convertToYv12(script, clip);
    appendLine(script, filter);
    return true;
}

// Called directly, this skips the useDehalo switch and the section comment, which only add()
// handles.
bool AvisynthDeHalo::callBlindDeHalo(QStringList &script, const QString &clip)
{
    trace(QStringLiteral("Calling callBlindDeHalo"));
    FilterLine filter = line(clip, QStringLiteral("BlindDeHalo3"));
    filter.number(QStringLiteral("rx"), QStringLiteral("blindDeHaloRx"))
        .number(QStringLiteral("ry"), QStringLiteral("blindDeHaloRy"))
        .number(QStringLiteral("strength"), QStringLiteral("blindDeHaloStrength"))
        .number(QStringLiteral("lodamp"), QStringLiteral("blindDeHaloLoDamp"))
        .number(QStringLiteral("hidamp"), QStringLiteral("blindDeHaloHiDamp"))
        .number(QStringLiteral("sharpness"), QStringLiteral("blindDeHaloSharpness"))
        .number(QStringLiteral("tweaker"), QStringLiteral("blindDeHaloTweaker"))
        .number(QStringLiteral("PPmode"), QStringLiteral("blindDeHaloPPmode"));
    if (!accept(filter, QStringLiteral("BlindDeHalo3")))
        return false;
    load(script, {QStringLiteral("mt_masktools-26.dll"), QStringLiteral("RemoveGrainSSE2.dll")},
         {QStringLiteral("BlindDeHalo3_mt2.avs")});
    // This filter converts before it changes the MT mode.
    const QString interlaced = convertToYv12(script, clip);
    addSetMTMode(script, QStringLiteral("2"));
    // The value is known only once the conversion has returned it, so this argument joins the line
    // after accept() has checked the settings.
    filter.fixed(QStringLiteral("interlaced"), interlaced);
    appendLine(script, filter);
    return true;
}
