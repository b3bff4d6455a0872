/*
 * Writes one sharpening step into the AviSynth script, with settings read by key. The entry method
 * reads the on/off flag and the sharpener choice and hands over to the method for that sharpener,
 * which builds a filter line piece by piece. The line must be accepted before the load lines,
 * conversion or MT mode line it needs go into the script, and the filter itself is appended last.
 * A flag reset at the start of each call tells the caller whether the distributor has to be left
 * out.
 */
#include "avisynth/sections/AvisynthSharpening.h"

bool AvisynthSharpening::add(QStringList &script, const QString &clip)
{
    // Reset before the first return, so a run with sharpening off does not report the FineSharp
    // result of an earlier run.
    m_noDistributor = false;
    if (!flag(QStringLiteral("avsSharpening")))
        return false;
    addComment(script, QStringLiteral("sharpening"));
    const QString sharpener = choice(QStringLiteral("avsSharpener"));
    trace(QStringLiteral("   adding sharpening"), sharpener);
    if (sharpener == QLatin1String("LimitedSharpen"))
        return addLimitedSharpen(script, clip);
    if (sharpener == QLatin1String("FineSharp"))
        return addFineSharp(script, clip);
    // An unknown sharpener leaves only the section comment in the script, yet still counts as
    // success.
    return true;
}

bool AvisynthSharpening::addLimitedSharpen(QStringList &script, const QString &clip)
{
    const QString mode = choice(QStringLiteral("lsSharpenMode"));
    QString smode = mapChoice(mode, {{"UnsharpMask", "1"}, {"Sharpen", "2"}, {"Range sharpening", "3"}});
    // Any choice outside the three mapped ones, an empty one included, ends up as Smode 4;
    // "Sharpen" for instance gives Smode=2.
    if (smode.isEmpty())
        smode = QStringLiteral("4");
    FilterLine filter = line(clip, QStringLiteral("LimitedSharpenFaster"));
    filter.number(QStringLiteral("ss_x"), QStringLiteral("lssharpSsx"))
        .number(QStringLiteral("ss_y"), QStringLiteral("lssharpSsy"))
        .fixed(QStringLiteral("Smode"), smode)
        .number(QStringLiteral("strength"), QStringLiteral("lssharpStrength"));
    // The radius is passed for the unsharp mask only; the other modes get a line without it.
    if (mode == QLatin1String("UnsharpMask"))
        filter.number(QStringLiteral("radius"), QStringLiteral("lsharpUnsharpRadius"));
    const QString lmode = mapChoice(choice(QStringLiteral("lsSharpLimit")),
                                 {{"No effect", "0"},
                                  {"Clamp to over/undershoot", "1"},
                                  {"Only over/undershoot on none-edges", "3"}});
    // An unmapped choice leaves the argument out, so the script function's own default applies;
    // "No effect" is different, as it writes Lmode=0.
    if (!lmode.isEmpty())
        filter.fixed(QStringLiteral("Lmode"), lmode);
    filter.boolean(QStringLiteral("wide"), QStringLiteral("lsSharpWide"))
        .number(QStringLiteral("overshoot"), QStringLiteral("lsSharpOvershoot"))
        .number(QStringLiteral("undershoot"), QStringLiteral("lsSharpUndershoot"))
        .number(QStringLiteral("soft"), QStringLiteral("lsSharpSoft"));
    const QString edgemode = mapChoice(choice(QStringLiteral("lsSharpEdge")),
                                    {{"shows edges", "-1"},
                                     {"does nothing", "0"},
                                     {"restricts sharpening to edges", "1"},
                                     {"restricts sharpening to non-edges", "2"}});
    if (!edgemode.isEmpty())
        filter.fixed(QStringLiteral("edgemode"), edgemode);
    // Checked before the script is touched, so a refused line leaves no unused load lines or
    // conversion behind.
    if (!accept(filter, QStringLiteral("LimitedSharpenFaster")))
        return false;
    load(script,
         {QStringLiteral("mt_masktools-26.dll"), QStringLiteral("RemoveGrainSSE2.dll"), QStringLiteral("warpsharp.dll")},
         {QStringLiteral("LimitedSharpenFaster.avs")});
    // The conversion has to precede the filter line, which works on the converted clip.
    convertToYv12(script, clip);
    appendLine(script, filter);
    return true;
}

bool AvisynthSharpening::addFineSharp(QStringList &script, const QString &clip)
{
    FilterLine filter = line(clip, QStringLiteral("FineSharp"));
    filter.number(QStringLiteral("mode"), QStringLiteral("fineSharpMode"))
        .number(QStringLiteral("sstr"), QStringLiteral("fineSharpStrength"));
    // With the automatic setting cstr is omitted and FineSharp falls back to its own default.
    if (!flag(QStringLiteral("fineSharpEqualAuto")))
        filter.number(QStringLiteral("cstr"), QStringLiteral("fineSharpEqual"));
    filter.number(QStringLiteral("xstr"), QStringLiteral("fineSharpXSharp"))
        .number(QStringLiteral("lstr"), QStringLiteral("fineSharpModNonLinSharp"))
        .number(QStringLiteral("pstr"), QStringLiteral("fineSharpExpNonLinSharp"));
    if (!accept(filter, QStringLiteral("FineSharp")))
        return false;
    load(script,
         {QStringLiteral("mt_masktools-26.dll"), QStringLiteral("RemoveGrainSSE2.dll"), QStringLiteral("RepairSSE2.dll")},
         {QStringLiteral("FineSharp.avsi")});
    // A mode line affects the filters after it, so it must come before the FineSharp line.
    addSetMTMode(script, QStringLiteral("3"));
    appendLine(script, filter);
    // Set only once the line is in the script; a refused FineSharp leaves the distributor alone.
    m_noDistributor = true;
    return true;
}
