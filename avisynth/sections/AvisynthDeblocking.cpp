/*
 * Writes the call of the chosen deblocker, preceded by its plugin loads, MT mode and YV12
 * conversion. The call is built first but appended last, because the script runs from top to
 * bottom and the filter needs its plugin and the converted clip.
 */
#include "avisynth/sections/AvisynthDeblocking.h"

bool AvisynthDeblocking::add(QStringList &script, const QString &clip)
{
    if (!flag(QStringLiteral("useDeblocker")))
        return false;
    addComment(script, QStringLiteral("deblocking"));
    const QString deblocker = choice(QStringLiteral("deblocker"));
    trace(QStringLiteral("   adding deblocker"), deblocker);
    if (deblocker == QLatin1String("DeblockQED"))
        return addDeblockQed(script, clip);
    if (deblocker == QLatin1String("Unblock"))
        return addUnblock(script, clip);
    // For an unknown choice the script holds just the section comment.
    return true;
}

bool AvisynthDeblocking::addDeblockQed(QStringList &script, const QString &clip)
{
    FilterLine filter = line(clip, QStringLiteral("Deblock_QED"));
    filter.number(QStringLiteral("quant1"), QStringLiteral("deblockqedEdge"))
        .number(QStringLiteral("quant2"), QStringLiteral("deblockqedInner"))
        .number(QStringLiteral("aOff1"), QStringLiteral("deblockqedBorderStrength"))
        .number(QStringLiteral("bOff1"), QStringLiteral("deblockqedBlockStrength"))
        .number(QStringLiteral("aOff2"), QStringLiteral("deblockqedBorderIntern"))
        .number(QStringLiteral("bOff2"), QStringLiteral("deblockqedBlockIntern"))
        .number(QStringLiteral("uv"), QStringLiteral("deblockUV"));
    // The check stands before the loads, so a refused number adds no plugin, mode or conversion
    // lines.
    if (!accept(filter, QStringLiteral("Deblock_QED")))
        return false;
    load(script,
         {QStringLiteral("mt_masktools-26.dll"), QStringLiteral("DctFilter.dll"), QStringLiteral("deblock.dll")},
         {QStringLiteral("Deblock_QED.avs")});
    addSetMTMode(script, QStringLiteral("2"));
    // Neither deblocker is told whether the clip is interlaced, so the result is not used.
    convertToYv12(script, clip);
    appendLine(script, filter);
    return true;
}

// Takes only on/off settings, so there is no number to check: this path skips accept() and always
// ends in true.
bool AvisynthDeblocking::addUnblock(QStringList &script, const QString &clip)
{
    FilterLine filter = line(clip, QStringLiteral("Unblock"));
    filter.boolean(QStringLiteral("chroma"), QStringLiteral("unblockChroma"))
        .boolean(QStringLiteral("photo"), QStringLiteral("unblockPhoto"))
        .boolean(QStringLiteral("cartoon"), QStringLiteral("unblockCartoon"));
    load(script, {QStringLiteral("unblock.dll")});
    addSetMTMode(script, QStringLiteral("2"));
    convertToYv12(script, clip);
    appendLine(script, filter);
    return true;
}
