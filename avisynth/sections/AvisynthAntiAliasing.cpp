/*
 * Turns the chosen anti-aliasing setting into script lines: the loads it needs, MT mode 2, then
 * the filter call. EdgeSmoothFast has its own path, while the other choices share one that looks
 * up their loads in a table. The two choices with parameters, EdgeSmoothFast and maa2, build their
 * line first and have it accepted before anything is loaded, so a refused line returns false
 * without reaching the loads or the mode step. The clip name is passed down to every line written,
 * and an empty name stands for the implicit clip.
 */
#include "avisynth/sections/AvisynthAntiAliasing.h"

namespace {

// The loads of each choice but EdgeSmoothFast: plugins, then the script
// (none for the nnedi3 expressions).
struct ChoiceLoads {
    const char *choice;
    std::initializer_list<const char *> plugins;
    const char *script;
};

// These texts are matched exactly and must stay equal to the names tested in addCommon(). A name
// changed only here would lose its loads while its call is still written.
const ChoiceLoads choiceLoads[] = {
    {"daa", {"mt_masktools-26.dll", "nnedi3.dll", "RepairSSE2.dll", "RemoveGrainSSE2.dll"}, "daa.avs"},
    {"ediaa", {"EEDI2.dll", "fturn-26.dll"}, "ediaa.avs"},
    {"nediaa", {"mt_masktools-26.dll", "fturn-26.dll", "nnedi3.dll"}, nullptr},
    {"nediaa x2", {"mt_masktools-26.dll", "fturn-26.dll", "nnedi3.dll"}, nullptr},
    {"faa", {"mt_masktools-26.dll", "SangNom2.dll", "fturn-26.dll"}, "faa.avs"},
    {"maa2", {"mt_masktools-26.dll", "SangNom2.dll", "fturn-26.dll"}, "maa2.avsi"},
};

// One nnedi3 pass over the turned clip, resized back to the clip's size.
QString nnediPass(const QString &clip, const char *turnLeft)
{
    // A bare width belongs to the implicit clip, so a named clip has to be spelled out: clip c
    // gives "c.width,c.height". AviSynth evaluates the right side before it assigns, so this is
    // the size from before the pass.
    const QString size = clip.isEmpty() ? QStringLiteral("width,height")
                                        : clip + QStringLiteral(".width,") + clip + QStringLiteral(".height");
    // With dh=true nnedi3 doubles the height, which is the original width while the clip is
    // turned. A 720x480 clip goes to 480x720, 480x1440, 1440x480 after turning back, and 720x480
    // after the resize.
    return QLatin1String(turnLeft) + QStringLiteral("().nnedi3(field=1,nsize=4,dh=true).FTurnRight().BicubicResize(")
           + size + QStringLiteral(",0,0,0.5,0)");
}

} // namespace

bool AvisynthAntiAliasing::add(QStringList &script, const QString &clip)
{
    if (!flag(QStringLiteral("useAntiAliasing")))
        return false;
    addComment(script, QStringLiteral("anti-aliasing"));
    const QString aliaser = choice(QStringLiteral("antiAliasingTyp"));
    trace(QStringLiteral("   adding anti-aliasing"), aliaser);
    if (aliaser == QLatin1String("EdgeSmoothFast"))
        return addEdgeSmoothFast(script, clip);
    return addCommon(script, clip, aliaser);
}

bool AvisynthAntiAliasing::addEdgeSmoothFast(QStringList &script, const QString &clip)
{
    // A parameter at the filter's own default is left out: only the exact
    // default text is skipped, anything else is checked as a number.
    FilterLine filter = line(clip, QStringLiteral("EdgeSmoothFast"));
    if (choice(QStringLiteral("EdgeSmoothFastStrength")) != QLatin1String("48"))
        filter.number(QStringLiteral("strength"), QStringLiteral("EdgeSmoothFastStrength"));
    // The two switches are written only when on; when off, the filter's own default applies.
    if (flag(QStringLiteral("EdgeSmoothFastHiQ")))
        filter.fixed(QStringLiteral("hiQ"), QStringLiteral("true"));
    if (flag(QStringLiteral("EdgeSmoothFastTwoWay")))
        filter.fixed(QStringLiteral("twoway"), QStringLiteral("true"));
    if (!accept(filter, QStringLiteral("EdgeSmoothFast")))
        return false;
    load(script, {QStringLiteral("SangNom2.dll"), QStringLiteral("fturn-26.dll")},
         {QStringLiteral("EdgeSmoothFast.avs")});
    addSetMTMode(script, QStringLiteral("2"));
    appendLine(script, filter);
    return true;
}

bool AvisynthAntiAliasing::addCommon(QStringList &script, const QString &clip, const QString &aliaser)
{
    const ChoiceLoads *loads = nullptr;
    for (const ChoiceLoads &entry : choiceLoads) {
        if (aliaser == QLatin1String(entry.choice)) {
            loads = &entry;
            break;
        }
    }
    const bool isMaa2 = aliaser == QLatin1String("maa2");
    // Built ahead of the loads so that it can still be refused. For the other choices this is only
    // a filler that is never checked or appended.
    const FilterLine maa2 = isMaa2 ? maa2Line(clip) : FilterLine(nullptr, clip, QString());
    if (isMaa2 && !accept(maa2, QStringLiteral("maa2")))
        return false;
    if (loads) {
        QStringList plugins;
        for (const char *plugin : loads->plugins)
            plugins << QLatin1String(plugin);
        load(script, plugins, loads->script ? QStringList(QLatin1String(loads->script)) : QStringList());
    }
    // The MT step comes before any choice is told apart, so an unknown
    // choice still leaves its MT line.
    addSetMTMode(script, QStringLiteral("2"));
    const QString prefix = clipCallPrefix(clip);
    if (aliaser == QLatin1String("daa")) {
        appendLine(script, prefix + QStringLiteral("daa()"));
    } else if (aliaser == QLatin1String("ediaa")) {
        appendLine(script, prefix + QStringLiteral("ediaa()"));
    } else if (aliaser == QLatin1String("nediaa")) {
        appendLine(script, prefix + nnediPass(clip, "FTurnleft"));
    } else if (aliaser == QLatin1String("nediaa x2")) {
        // Two passes, then merged with the clip as it was before them (o).
        script << QStringLiteral("o = (") + (clip.isEmpty() ? QStringLiteral("last") : clip) + QLatin1Char(')');
        // The same text is written twice on purpose: the second line takes the result of the first
        // as its input.
        const QString pass = prefix + nnediPass(clip, "FTurnLeft");
        script << pass << pass;
        // In the expression x is the twice filtered clip and y is o. Where they differ by more
        // than 1, x moves 2 towards y, otherwise y is taken: x=100 with y=110 gives 102, x=110
        // with y=100 gives 108, and x=101 with y=100 gives 100.
        appendLine(script, prefix + QStringLiteral("mt_lutxy(o,\"x 1 + y < x 2 + x 1 - y > x 2 - y ? ?\",U=4,V=4)"));
    } else if (aliaser == QLatin1String("faa")) {
        appendLine(script, prefix + QStringLiteral("FAA()"));
    } else if (isMaa2) {
        appendLine(script, maa2);
    }
    return true;
}

FilterLine AvisynthAntiAliasing::maa2Line(const QString &clip) const
{
    FilterLine filter = line(clip, QStringLiteral("maa2"));
    // The default is matched as text here, as for the strengths, the threads and show below. A
    // strength of "48.0" is therefore not skipped, although it equals 48.
    if (choice(QStringLiteral("maa2Mask")) != QLatin1String("0"))
        filter.number(QStringLiteral("mask"), QStringLiteral("maa2Mask"));
    if (flag(QStringLiteral("maa2Chroma")))
        filter.fixed(QStringLiteral("chroma"), QStringLiteral("true"));
    // The super-sampling factor is compared as a number: "2" and "2.0" both
    // stand for the default.
    bool isNumber = false;
    const double superSampling = choice(QStringLiteral("maa2SuperSampling")).toDouble(&isNumber);
    // A text that is no number must not pass for the default; it goes on to number(), so that the
    // line can be refused in addCommon().
    if (!isNumber || superSampling != 2.0)
        filter.number(QStringLiteral("ss"), QStringLiteral("maa2SuperSampling"));
    if (choice(QStringLiteral("maa2LumaStrength")) != QLatin1String("48"))
        filter.number(QStringLiteral("aa"), QStringLiteral("maa2LumaStrength"));
    if (choice(QStringLiteral("maa2ChromaStrength")) != QLatin1String("40"))
        filter.number(QStringLiteral("aac"), QStringLiteral("maa2ChromaStrength"));
    if (choice(QStringLiteral("maa2SangNomThreads")) != QLatin1String("4"))
        filter.number(QStringLiteral("threads"), QStringLiteral("maa2SangNomThreads"));
    if (choice(QStringLiteral("maa2Show")) != QLatin1String("0"))
        filter.number(QStringLiteral("show"), QStringLiteral("maa2Show"));
    return filter;
}
