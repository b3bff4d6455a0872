/*
 * Writes inverse telecine with Decomb or TIVTC, and field matching with TFM alone. Both TFM paths
 * share tfmLine, bobChoiceKnown and addBobClip, and a key prefix or key name decides which group
 * of settings they read. Settings that can be refused are checked before a path writes its
 * conversion, field order or filter lines, because the lines depend on each other and half a chain
 * would be of no use. Within the script the order matters: field order first, then the optional
 * bob clip, then matching, then decimation.
 */
#include "avisynth/sections/AvisynthFieldMatching.h"

#include "avisynth/sections/AvisynthDeinterlacers.h"
#include "avisynth/ScriptLines.h"
#include "avisynth/sections/AvisynthPluginHandler.h"
#include "core/messaging/Messaging.h"

#include <QObject>

namespace {

const QString noFolder;
// The choice that needs no extra clip. bobChoiceKnown accepts it and addBobClip returns on it, so
// both must compare with the same text.
const QString inner = QStringLiteral("inner");

// The argument value a choice stands for; an entry with an empty text means
// the filter's own default (no argument), a choice the table lacks gives
// otherwise. Only the program's own texts come out.
QString tableValue(const QString &choice, FilterLine::ChoiceTable table, const char *otherwise)
{
    for (const auto &entry : table) {
        if (choice == QLatin1String(entry.first))
            return QString::fromLatin1(entry.second);
    }
    return QString::fromLatin1(otherwise);
}

// The counterpart of tableValue: an empty text leaves the argument out, so the filter falls back
// to its default. The value goes in through fixed, without a number check, so pass only texts from
// the program's own tables.
void addIfSet(FilterLine &filter, const QString &name, const QString &value)
{
    if (!value.isEmpty())
        filter.fixed(name, value);
}

} // namespace

bool AvisynthFieldMatching::addInverseTelecine(const QString &deinterlacer, QStringList &script, const QString &clip,
                                               bool softTelecinedByDGSource)
{
    const bool isDecomb = deinterlacer == QLatin1String("Decomb (Avisynth)");
    const bool isTIVTC = deinterlacer == QLatin1String("TIVTC (Avisynth)");
    if (!isDecomb && !isTIVTC)
        return false;
    // Both conditions are needed. With the setting off, a soft-telecined source still goes through
    // the chosen filter.
    if (softTelecinedByDGSource && flag(QStringLiteral("useSoftTelecineIfPossible"))) {
        // DGSource already gives the film frames.
        sendMessage(LOG, QStringLiteral("Skipping telecine since content is soft telecined!"));
        return true;
    }
    if (isDecomb) {
        // addDecomb relies on this load and does not repeat it, whereas addTIVTC loads its own
        // plugins.
        load(script, {QStringLiteral("decomb.dll")});
        return addDecomb(script, clip);
    }
    return addTIVTC(script, clip);
}

void AvisynthFieldMatching::addFieldOrder(QStringList &script, const QString &clip, const QString &scanOrder)
{
    if (scanOrder == QLatin1String("bottom field first"))
        script.append(clipCallPrefix(clip) + QStringLiteral("AssumeBFF()"));
    else if (scanOrder == QLatin1String("top field first"))
        script.append(clipCallPrefix(clip) + QStringLiteral("AssumeTFF()"));
}

bool AvisynthFieldMatching::addDecomb(QStringList &script, const QString &clip)
{
    // The two halves are independent switches, so matching can run without decimation and the
    // other way round. With both off there is nothing to write.
    const bool telecide = flag(QStringLiteral("telecide"));
    const bool decimate = flag(QStringLiteral("decimate"));
    if (!telecide && !decimate)
        return false;
    // Both lines are built before either is written, so a refused Decimate setting also keeps
    // Telecide out of the script.
    FilterLine telecideLine = line(clip, QStringLiteral("Telecide"));
    telecideLine.number(QStringLiteral("guide"), QStringLiteral("telecideGuide"))
        .number(QStringLiteral("gthresh"), QStringLiteral("telecideGtresh"))
        .number(QStringLiteral("post"), QStringLiteral("telecidePost"))
        .number(QStringLiteral("vthresh"), QStringLiteral("telecideVtresh"))
        .number(QStringLiteral("dthresh"), QStringLiteral("telecideDtresh"))
        .boolean(QStringLiteral("blend"), QStringLiteral("telecideBlend"))
        .boolean(QStringLiteral("chroma"), QStringLiteral("telecideChroma"))
        .number(QStringLiteral("back"), QStringLiteral("telecideBack"))
        .number(QStringLiteral("bthresh"), QStringLiteral("telecideBthresh"))
        .number(QStringLiteral("nt"), QStringLiteral("telecideNt"))
        .boolean(QStringLiteral("hints"), QStringLiteral("telecideHints"));
    FilterLine decimateLine = line(clip, QStringLiteral("Decimate"));
    decimateLine.number(QStringLiteral("cycle"), QStringLiteral("decimateCycle"))
        .number(QStringLiteral("mode"), QStringLiteral("decimateMode"))
        .number(QStringLiteral("threshold"), QStringLiteral("decimateThresh1"))
        .number(QStringLiteral("threshold2"), QStringLiteral("decimateThresh2"))
        .number(QStringLiteral("quality"), QStringLiteral("decimateQuality"));
    // A line is checked only when its half is switched on: with telecide off, a bad telecideGuide
    // does not stop Decimate.
    if ((telecide && !accept(telecideLine, QStringLiteral("Telecide")))
        || (decimate && !accept(decimateLine, QStringLiteral("Decimate"))))
        return false;

    addSetMTMode(script, QStringLiteral("2"));
    convertToYv12(script, clip);
    // AssumeBFF and AssumeTFF affect only what follows them in the script, so the field order has
    // to be set before Telecide pairs the fields.
    addFieldOrder(script, clip, choice(QStringLiteral("scanorder")));
    if (telecide) {
        addSetMTMode(script, QStringLiteral("2"));
        appendLine(script, telecideLine);
        script.append(QStringLiteral("SetPlanarLegacyAlignment(True)"));
    }
    // Decimation comes after matching because the repeated frames only show as duplicates once the
    // fields have been put back together.
    if (decimate) {
        addSetMTMode(script, QStringLiteral("2"));
        appendLine(script, decimateLine);
    }
    return true;
}

// Every value here comes from a table or a fixed text, never from the raw setting, so the callers
// append this line without passing it to accept. For example "3-way match" gives mode=4, "2-way
// match + 3rd match on combed" gives no mode argument, and a text the table lacks gives mode=7.
FilterLine AvisynthFieldMatching::tfmLine(const QString &clip, const QString &prefix) const
{
    FilterLine tfm = line(clip, QStringLiteral("TFM"));
    addIfSet(tfm, QStringLiteral("mode"),
             tableValue(choice(prefix + QStringLiteral("Mode")),
                        {{"2-way match", "0"},
                         {"2-way match + 3rd match on combed", ""},
                         {"2-way match + 3rd match (same order) on combed", "2"},
                         {"2-way match + 3rd match on combed + 4th/5th matches if still combed", "3"},
                         {"3-way match", "4"},
                         {"3-way match + 4th/5th matches on combed", "5"},
                         {"2-way match + 3rd match on combed + extras if combed", "6"}},
                        "7"));
    addIfSet(tfm, QStringLiteral("PP"),
             tableValue(choice(prefix + QStringLiteral("PP")),
                        {{"nothing (don't even look for combed frames)", "0"},
                         {"find/hint combed frames but don't deinterlace", "1"},
                         {"dumb blend deinterlacing", "2"},
                         {"dumb cubic interpolation deinterlacing", "3"},
                         {"dumb modified-ela deinterlacing", "4"},
                         {"motion-adaptive blend deinterlacing", "5"},
                         {"motion-adaptive cubic interpolation deinterlacing", ""}},
                        "7"));
    // Three outcomes from a table of two: "normal" writes slow=0, "slower" writes nothing, and any
    // other text writes slow=2.
    addIfSet(tfm, QStringLiteral("slow"),
             tableValue(choice(prefix + QStringLiteral("FieldMatching")), {{"normal", "0"}, {"slower", ""}}, "2"));
    if (!flag(prefix + QStringLiteral("MChroma")))
        tfm.fixed(QStringLiteral("mChroma"), QStringLiteral("false"));
    return tfm;
}

// Callers must ask this before they write anything, since addBobClip runs when part of the script
// is already there and has no way to refuse a choice.
bool AvisynthFieldMatching::bobChoiceKnown(const QString &choiceKey) const
{
    const QString bob = choice(choiceKey);
    if (bob == inner || bob == QLatin1String("QTGMC(preset=fast)") || bob == QLatin1String("Yadif"))
        return true;
    refuse(QStringLiteral("TFM"), QObject::tr("the value \"%1\" of %2 is none of its choices").arg(bob, choiceKey));
    return false;
}

// Call this after the field order is set and before the TFM line is appended: it extends tfm in
// place, and the clip that clip2 names has to exist in the script before TFM uses it.
void AvisynthFieldMatching::addBobClip(QStringList &script, const QString &clip, const QString &choiceKey,
                                       FilterLine &tfm)
{
    const QString bob = choice(choiceKey);
    if (bob == inner)
        return;
    QString arguments;
    AvisynthDeinterlacers::addTfmBobClip(m_pluginHandler, script, clip, arguments, bob);
    // The writer leaves "clip2 = <name>, " for more arguments to follow.
    arguments = arguments.trimmed();
    // With "clip2 = x, " the trim leaves "clip2 = x," and the chop leaves "clip2 = x", a single
    // argument without a trailing separator.
    if (arguments.endsWith(QLatin1Char(',')))
        arguments.chop(1);
    if (!arguments.isEmpty())
        tfm.fixedArgument(arguments);
}

// The mode decides which other settings are read: 0 and 1 use the cycle settings, 2 uses the rate,
// and any other mode is written on its own. Values equal to the ones skipped here are left out by
// exact text, so mode 0 with cycleR 1, cycle 5 and "blend 30p->24p, keep 24p" gives only
// mixedContent=1.
FilterLine AvisynthFieldMatching::tdecimateLine(const QString &clip) const
{
    FilterLine tdecimate = line(clip, QStringLiteral("TDecimate"));
    const QString mode = choice(QStringLiteral("tdecimateMode"));
    if (mode != QLatin1String("0"))
        tdecimate.number(QStringLiteral("mode"), QStringLiteral("tdecimateMode"));
    if (mode == QLatin1String("0") || mode == QLatin1String("1")) {
        const QString cycleR = choice(QStringLiteral("tdecimateCycleR"));
        if (cycleR != QLatin1String("1"))
            tdecimate.number(QStringLiteral("cycleR"), QStringLiteral("tdecimateCycleR"));
        if (choice(QStringLiteral("tdecimateCycle")) != QLatin1String("5"))
            tdecimate.number(QStringLiteral("cycle"), QStringLiteral("tdecimateCycle"));
        // Mixed film and video content is only handled with one frame
        // dropped per cycle.
        if (cycleR == QLatin1String("1")) {
            // "no handling" writes no argument, and a text that is not in the table ends up as 3.
            addIfSet(tdecimate, QStringLiteral("mixedContent"),
                     tableValue(choice(QStringLiteral("tdecimateVidrax")),
                                {{"no handling", ""}, {"blend 30p->24p, keep 24p", "1"}}, "3"));
        }
    } else if (mode == QLatin1String("2")) {
        const QString rate = choice(QStringLiteral("tdecimateRate"));
        // This rate is the one that needs no argument, which is why the table below has no entry
        // for it.
        if (rate != QLatin1String("23.976 fps")) {
            tdecimate.mapped(QStringLiteral("rate"), QStringLiteral("tdecimateRate"),
                             {{"10 fps", "10"},       {"11.988 fps", "11.988"}, {"12 fps", "12"},
                              {"12.5 fps", "12.5"},   {"14.985 fps", "14.985"}, {"15 fps", "15"},
                              {"24 fps", "24"},       {"25 fps", "25"},         {"29.97 fps", "29.97"},
                              {"30 fps", "30"},       {"50 fps", "50"},         {"59.94 fps", "59.94"},
                              {"60 fps", "60"},       {"100 fps", "100"},       {"120 fps", "120"}});
        }
    }
    return tdecimate;
}

bool AvisynthFieldMatching::addTIVTC(QStringList &script, const QString &clip)
{
    // Not const like tdecimate, because addBobClip may still add the clip2 argument further down.
    FilterLine tfm = tfmLine(clip, QStringLiteral("tfm"));
    const FilterLine tdecimate = tdecimateLine(clip);
    // Both checks come before the first load. TFM itself needs only its bob choice checked, as its
    // other arguments are the program's own texts.
    if (!accept(tdecimate, QStringLiteral("TDecimate")) || !bobChoiceKnown(QStringLiteral("tfmDeinterlacer")))
        return false;

    // The FFTW library is not an AviSynth plugin, so it is not handed to load with the plugins.
    m_pluginHandler.loadDll(script, noFolder, QStringLiteral("libfftw3f-3.dll"), false);
    load(script, {QStringLiteral("TIVTC.dll")});
    addSetMTMode(script, QStringLiteral("2"));
    convertToYv12(script, clip);
    // Set ahead of the bob clip as well as TFM, so that both are made from a clip with the same
    // field order.
    addFieldOrder(script, clip, choice(QStringLiteral("scanorder")));
    addBobClip(script, clip, QStringLiteral("tfmDeinterlacer"), tfm);
    addSetMTMode(script, QStringLiteral("2"));
    appendLine(script, tfm);
    addSetMTMode(script, QStringLiteral("2"));
    // TDecimate has to follow TFM: it looks for the duplicate frames that matching leaves behind.
    appendLine(script, tdecimate);
    return true;
}

// Matching without decimation, so the number of frames stays the same. Unlike addTIVTC it writes
// no YV12 conversion and no field order, and takes the clip as it comes.
bool AvisynthFieldMatching::addFieldMatching(QStringList &script, const QString &clip, bool dualView)
{
    if (!flag(QStringLiteral("fieldMatch")))
        return false;
    // One check is enough for both clips of the dual view, since they read the same setting.
    if (!bobChoiceKnown(QStringLiteral("otfmDeinterlacer")))
        return false;
    load(script, {QStringLiteral("TIVTC.dll")});
    // Each clip of the dual view is field-matched once.
    const QStringList clips = dualView ? QStringList{QStringLiteral("SourceFiltered"), QStringLiteral("Source")}
                                       : QStringList{clip};
    for (const QString &matched : clips) {
        addSetMTMode(script, QStringLiteral("2"));
        // Built anew in each round, because the line names its own clip and addBobClip may have
        // added a clip2 that belongs to that clip only.
        FilterLine tfm = tfmLine(matched, QStringLiteral("otfm"));
        addBobClip(script, matched, QStringLiteral("otfmDeinterlacer"), tfm);
        appendLine(script, tfm);
    }
    return true;
}
