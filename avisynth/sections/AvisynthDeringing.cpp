/*
 * Writes the script lines of the deringers and the edge cleaner. Each writer that takes settings
 * builds its whole line first and has accept check it; only then does it load plugins, convert the
 * clip and append the line, so a refused setting leaves no loads or conversion behind.
 * addDeringing picks one writer by the setting's text and passes its result on, while
 * addEdgeCleaner stands alone with its own switch.
 */
#include "avisynth/sections/AvisynthDeringing.h"

#include "avisynth/sections/AvisynthPluginHandler.h"
#include "core/messaging/Messaging.h"

bool AvisynthDeringing::addDeringing(QStringList &script, const QString &clip)
{
    if (!flag(QStringLiteral("avsDeRinging")))
        return false;
    // The script comment goes in before the choice is looked at, so a false result does not mean
    // that the list was left untouched.
    addComment(script, QStringLiteral("deringing"));
    const QString deringer = choice(QStringLiteral("deringFilter"));
    trace(QStringLiteral("   adding deringing"), deringer);
    if (deringer == QLatin1String("MosquitoNR"))
        return addMosquitoNR(script, clip);
    if (deringer == QLatin1String("HQDering"))
        return addHQDering(script, clip);
    if (deringer == QLatin1String("Undot"))
        return addUndot(script, clip);
    // Only a text that matches none of the three names gets here. It is reported, and the false
    // result keeps it from being counted as a filter.
    sendMessage(ERROR, QStringLiteral("Unknown deringing choice"), deringer);
    return false;
}

bool AvisynthDeringing::addMosquitoNR(QStringList &script, const QString &clip)
{
    FilterLine filter = line(clip, QStringLiteral("MosquitoNR"));
    filter.number(QStringLiteral("strength"), QStringLiteral("mosquitoNrStrength"))
        .number(QStringLiteral("restore"), QStringLiteral("mosquitoNrRestore"))
        .number(QStringLiteral("radius"), QStringLiteral("mosquitoNrRadiush"))
        .number(QStringLiteral("threads"), QStringLiteral("mosquitoNrThreads"));
    // This check has to stay ahead of load: everything below it writes to the script and nothing
    // takes those lines out again.
    if (!accept(filter, QStringLiteral("MosquitoNR")))
        return false;
    load(script, {QStringLiteral("MosquitoNR.dll")});
    addSetMTMode(script, QStringLiteral("2"));
    // The conversion changes the clip that the filter line then reads, so it must be written
    // before that line.
    convertToYv12(script, clip);
    appendLine(script, filter);
    return true;
}

bool AvisynthDeringing::addHQDering(QStringList &script, const QString &clip)
{
    // A parameter at the filter's own default is left out: only the exact
    // default text is skipped, anything else is checked as a number.
    FilterLine filter = line(clip, QStringLiteral("HQDeringmod"));
    // The planes are not treated alike: for Y the switched-on state is the unwritten one, for U
    // and V the switched-off state. With Y and V on and U off, only V=3 is written.
    if (!flag(QStringLiteral("hqderingY")))
        filter.fixed(QStringLiteral("Y"), QStringLiteral("2"));
    if (flag(QStringLiteral("hqderingU")))
        filter.fixed(QStringLiteral("U"), QStringLiteral("3"));
    if (flag(QStringLiteral("hqderingV")))
        filter.fixed(QStringLiteral("V"), QStringLiteral("3"));
    if (choice(QStringLiteral("hqderingMrad")) != QLatin1String("60"))
        filter.number(QStringLiteral("mthr"), QStringLiteral("hqderingMrad"));
    if (choice(QStringLiteral("hqderingMtresh")) != QLatin1String("2"))
        filter.number(QStringLiteral("mrad"), QStringLiteral("hqderingMtresh"));
    if (choice(QStringLiteral("hqderingNrMode")) != QLatin1String("-1"))
        filter.number(QStringLiteral("nrmode"), QStringLiteral("hqderingNrMode"));
    filter.boolean(QStringLiteral("sharp"), QStringLiteral("hqderingSharp"));
    if (flag(QStringLiteral("hqderingShow")))
        filter.fixed(QStringLiteral("show"), QStringLiteral("true"));
    if (!accept(filter, QStringLiteral("HQDeringmod")))
        return false;
    load(script, {QStringLiteral("mt_masktools-26.dll"), QStringLiteral("RemoveGrainSSE2.dll"),
                  QStringLiteral("RemoveGrainHDS.dll"), QStringLiteral("dither.dll"),
                  QStringLiteral("RepairSSE2.dll")});
    // The FFTW library is no AviSynth plugin: LoadPlugin would fail on it.
    m_pluginHandler.loadDll(script, QString(), QStringLiteral("libfftw3f-3.dll"), false);
    load(script, {QStringLiteral("dfttest.dll")},
         {QStringLiteral("dither.avsi"), QStringLiteral("HQDeringmod_v1.0.avsi")});
    // This writer sets no MT mode and asks for no YV12 conversion, so the line works on the clip
    // in the colour sampling it has at this point.
    appendLine(script, filter);
    return true;
}

// The call has no parameters, so there is nothing to check and the result is true in every case.
bool AvisynthDeringing::addUndot(QStringList &script, const QString &clip)
{
    load(script, {QStringLiteral("Undot.dll")});
    addSetMTMode(script, QStringLiteral("2"));
    appendLine(script, clipCallPrefix(clip) + QStringLiteral("Undot()"));
    return true;
}

bool AvisynthDeringing::addEdgeCleaner(QStringList &script, const QString &clip)
{
    if (!flag(QStringLiteral("useEdgeCleaner")))
        return false;
    trace(QStringLiteral("   adding edge cleaner"));
    const bool repair = flag(QStringLiteral("edgeCleanerRepair"));
    FilterLine filter = line(clip, QStringLiteral("EdgeCleaner"));
    filter.number(QStringLiteral("strength"), QStringLiteral("edgeCleanerStrength"))
        .boolean(QStringLiteral("rep"), QStringLiteral("edgeCleanerRepair"));
    // With repair off, the repair mode is never read, so a bad value in that setting cannot get
    // the line refused.
    if (repair)
        filter.number(QStringLiteral("rmode"), QStringLiteral("edgeCleanerRepairMode"));
    filter.number(QStringLiteral("smode"), QStringLiteral("edgeCleanerSmoothing"))
        .boolean(QStringLiteral("hot"), QStringLiteral("edgeCleanerRemoveHot"))
        .boolean(QStringLiteral("fix"), QStringLiteral("edgeCleanerFix"));
    if (!accept(filter, QStringLiteral("EdgeCleaner")))
        return false;
    load(script, {QStringLiteral("Deen.dll"), QStringLiteral("RepairSSE2.dll"), QStringLiteral("RemoveGrainSSE2.dll"),
                  QStringLiteral("mt_masktools-26.dll"), QStringLiteral("aWarpSharp.dll")},
         {QStringLiteral("EdgeCleaner.avs")});
    // The edge cleaner converts before it changes the MT mode.
    convertToYv12(script, clip);
    addSetMTMode(script, QStringLiteral("2"));
    appendLine(script, filter);
    return true;
}
