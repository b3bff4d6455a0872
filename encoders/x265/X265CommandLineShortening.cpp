/*
 * Shortens an x265 argument list by working out which preset it resembles and then dropping
 * options x265 would set by itself. Two kinds of data are kept apart: the fragment lists of
 * Vocabularies.h only pick the preset, while the value tables here decide which options may go.
 * shortenX265Call runs preset, defaults and tune in that order, each step taking the call the one
 * before returned. Removal compares whole options with their values, so a preset found by majority
 * leaves the differing ones in place.
 */
#include "encoders/x265/X265CommandLineShortening.h"

#include "core/tables/Vocabularies.h"
#include "encoders/EncoderOptions.h"

#include <QHash>
#include <QSet>

using EncoderOptions::containsOption;
using EncoderOptions::optionTokens;
using EncoderOptions::removeOption;

namespace {

// What the presets of x265 3.5 change against medium, for the settings the
// generator writes; read from the options x265 records in its streams.
const QHash<QString, QStringList> &presetValueTable()
{
    // An entry does two jobs: applyX265Preset drops the options listed, and removeX265Defaults
    // keeps the medium default of each setting listed. If "--rd 2" were missing from veryfast, a
    // call with "--rd 3" would lose it as a medium default and be encoded with the preset's 2.
    static const QHash<QString, QStringList> table{
        {QStringLiteral("ultrafast"),
         {"--rc-lookahead 5", "--b-adapt 0", "--bframes 3", "--ctu 32", "--max-merge 2", "--me 0", "--no-sao",
          "--no-signhide", "--no-weightp", "--rd 2", "--ref 1", "--scenecut 0", "--subme 0", "--aq-mode 1",
          "--aq-strength 0"}},
        {QStringLiteral("superfast"),
         {"--rc-lookahead 10", "--b-adapt 0", "--bframes 3", "--ctu 32", "--max-merge 2", "--no-sao", "--no-weightp",
          "--rd 2", "--ref 1", "--subme 1", "--aq-mode 1", "--aq-strength 0"}},
        {QStringLiteral("veryfast"),
         {"--b-adapt 0", "--max-merge 2", "--rc-lookahead 15", "--rd 2", "--ref 2", "--subme 1"}},
        {QStringLiteral("faster"), {"--b-adapt 0", "--max-merge 2", "--rc-lookahead 15", "--rd 2", "--ref 2"}},
        {QStringLiteral("fast"), {"--b-adapt 0", "--max-merge 2", "--no-early-skip", "--rc-lookahead 15", "--rd 2"}},
        {QStringLiteral("medium"), {}},
        {QStringLiteral("slow"),
         {"--me 3", "--no-early-skip", "--rc-lookahead 25", "--rd 4", "--rect", "--ref 4", "--subme 3"}},
        {QStringLiteral("slower"),
         {"--amp", "--bframes 8", "--max-merge 4", "--me 3", "--no-early-skip", "--rc-lookahead 40", "--rd 6",
          "--rect", "--ref 5", "--subme 4", "--tu-inter-depth 3", "--tu-intra-depth 3"}},
        {QStringLiteral("veryslow"),
         {"--amp", "--bframes 8", "--max-merge 5", "--me 3", "--no-early-skip", "--rc-lookahead 40", "--rd 6",
          "--rect", "--ref 5", "--subme 4", "--tu-inter-depth 3", "--tu-intra-depth 3"}},
        {QStringLiteral("placebo"),
         {"--amp", "--bframes 8", "--max-merge 5", "--me 3", "--merange 92", "--no-early-skip", "--rc-lookahead 60",
          "--rd 6", "--rect", "--ref 5", "--subme 5", "--tskip", "--tu-inter-depth 4", "--tu-intra-depth 4"}},
    };
    return table;
}

// x265 3.5's medium values of the settings x265DefaultOptions names, in the
// options the generator writes today. x265DefaultOptions gives other values
// for some of them ("--psnr", "--rect", "--amp", "--aq-mode 0",
// "--no-early-skip", "--max-merge 2", "--tskip-fast"): those are no defaults
// of this x265 and stay in the call, as does the mode choice "--qp 32".
const QStringList &mediumDefaults()
{
    // A value that x265 does not use by itself would change the encode without notice, since the
    // option is taken out and nothing replaces it.
    static const QStringList values{
        "--frames 0",     "--frame-threads 0", "--wpp",          "--log-level info", "--input-depth 8",
        "--input-csp 1",  "--ctu 64",          "--tu-intra-depth 1", "--tu-inter-depth 1", "--open-gop",
        "--min-keyint 0", "--keyint 250",      "--bframes 4",    "--bframe-bias 0",  "--b-pyramid",
        "--rc-lookahead 20", "--b-adapt 2",    "--scenecut 40",  "--no-constrained-intra",
        "--strong-intra-smoothing", "--me 1",  "--subme 2",      "--merange 57",     "--weightp",
        "--rd 3",         "--signhide",        "--no-tskip",     "--ref 3",          "--lft",
        "--no-sao-non-deblock", "--sao",       "--cbqpoffs 0",   "--crqpoffs 0",     "--rdpenalty 0",
        "--crf 28",       "--aq-strength 1",   "--cutree",       "--no-ssim",        "--vbv-maxrate 0",
        "--vbv-bufsize 0", "--vbv-init 0.9", "--no-psnr",  "--no-rect",         "--no-amp",
        "--aq-mode 2",    "--early-skip",      "--max-merge 3",  "--no-tskip-fast"};
    return values;
}

// The setting an option changes: "--no-sao" and "--sao" both change "sao".
QString settingOf(const QString &option)
{
    QString name = optionTokens(option).value(0);
    if (!name.startsWith(QLatin1String("--")))
        return QString();
    name.remove(0, 2);
    if (name.startsWith(QLatin1String("no-")))
        name.remove(0, 3);
    return name;
}

// How often the call names each setting.
QHash<QString, int> settingCounts(const QStringList &call)
{
    QHash<QString, int> counts;
    for (const QString &item : call) {
        if (item.startsWith(QLatin1String("--")))
            ++counts[settingOf(item)];
    }
    return counts;
}

// Removes the option where it stands as the call's only mention of its
// setting; the rest of the call is left as it is.
void removeSoleOption(QStringList &call, const QString &option, const QHash<QString, int> &counts)
{
    // With "--rd 4" followed by "--rd 3", dropping the second as a default would let the 4 win. A
    // count of 1 rules that out, and also covers "--sao" next to "--no-sao".
    if (counts.value(settingOf(option)) == 1)
        removeOption(call, option);
}

const QStringList &presetFragments(int position)
{
    // The positions run parallel to encoderPresets: a preset inserted there needs its list at the
    // same index here. The null entries stand for "none" at 0 and medium at 6 and give an empty
    // list, as does a position out of range.
    static const QList<const QStringList *> lists{nullptr,
                                                  &x265UltrafastOptions,
                                                  &x265SuperfastOptions,
                                                  &x265VeryfastOptions,
                                                  &x265FasterOptions,
                                                  &x265FastOptions,
                                                  nullptr,
                                                  &x265SlowOptions,
                                                  &x265SlowerOptions,
                                                  &x265VeryslowOptions,
                                                  &x265PlaceboOptions};
    static const QStringList none;
    const QStringList *list = lists.value(position, nullptr);
    return list ? *list : none;
}

// x265 takes long options by any unambiguous prefix ("--pres") and short
// ones with the value attached ("-pslow").
bool namesOwnPresetOrTune(const QStringList &call)
{
    for (const QString &item : call) {
        if (!item.startsWith(QLatin1Char('-')))
            continue;
        if (!item.startsWith(QLatin1String("--"))) {
            if (item.startsWith(QLatin1String("-p")) || item.startsWith(QLatin1String("-t")))
                return true;
            continue;
        }
        // Cutting at "=" lets "--preset=slow" count as "--preset". Five characters is the shortest
        // accepted form, "--pre" or "--tun"; without the limit a bare "--" would count as a prefix
        // of both names.
        const QString name = item.section(QLatin1Char('='), 0, 0);
        if (name.size() >= 5
            && (QStringLiteral("--preset").startsWith(name) || QStringLiteral("--tune").startsWith(name)))
            return true;
    }
    return false;
}

// Passes no options to remove, so this only inserts. Index 1 keeps the program first; a tune added
// after a preset therefore ends up in front of it.
void insertAfterProgram(QStringList &call, const QStringList &items)
{
    call = removeOptionsAndInsert(call, {}, call.isEmpty() ? 0 : 1, items);
}

} // namespace

QStringList x265PresetValues(const QString &preset)
{
    return presetValueTable().value(preset);
}

QStringList x265TuneValues(const QString &tune)
{
    // Besides these, psnr and ssim switch psychovisual rate-distortion off in
    // quantisation too; "--psy-rdoq 0" is asked for so that a slower preset's
    // value cannot come back.
    static const QHash<QString, QStringList> table{
        {QStringLiteral("psnr"), {"--aq-strength 0", "--psy-rd 0", "--psy-rdoq 0"}},
        {QStringLiteral("ssim"), {"--aq-mode 2", "--psy-rd 0", "--psy-rdoq 0"}},
        {QStringLiteral("zerolatency"),
         {"--bframes 0", "--b-adapt 0", "--no-b-pyramid", "--no-cutree", "--rc-lookahead 0", "--scenecut 0"}},
    };
    return table.value(tune);
}

QStringList shortenX265Call(QStringList call, const QStringList &notWrittenPresetOptions)
{
    if (namesOwnPresetOrTune(call))
        return call;
    // Detection needs the call at full length, because the later steps remove options that the
    // fragments may name.
    const QString preset = detectX265Preset(call, notWrittenPresetOptions);
    if (preset != QLatin1String("none"))
        call = applyX265Preset(call, preset);
    // x265 runs at medium when no preset is named, so "none" is measured against medium's
    // defaults.
    call = removeX265Defaults(call, preset == QLatin1String("none") ? QStringLiteral("medium") : preset);
    return detectX265Tune(call);
}

QString detectX265Preset(const QStringList &call, const QStringList &notWritten)
{
    QString best = encoderPresets.first();
    int bestCount = 0;
    for (int position = 1; position < encoderPresets.size(); ++position) {
        if (encoderPresets.at(position) == QLatin1String("medium"))
            continue;
        // Fragments the generator left out cannot be in the call. Counting them would make a full
        // match impossible and raise the number needed for a majority: five fragments need 3 hits,
        // but with two of them not written the remaining three need 2.
        QStringList fragments;
        for (const QString &fragment : presetFragments(position)) {
            if (!notWritten.contains(fragment))
                fragments << fragment;
        }
        const int found = countContainedOptions(call, fragments);
        // countContainedOptions answers -1 when the call holds every fragment. That ends the
        // search at once, even if an earlier preset has a higher partial count.
        if (found == -1)
            return encoderPresets.at(position);
        // On a tie the earlier preset stays. Half is rounded down, so four fragments still need 3
        // hits.
        if (found > bestCount && found > fragments.size() / 2) {
            best = encoderPresets.at(position);
            bestCount = found;
        }
    }
    return best;
}

QStringList applyX265Preset(QStringList call, const QString &preset)
{
    const int position = encoderPresets.indexOf(preset);
    // indexOf gives -1 for an unknown name and 0 for "none"; both leave the call alone.
    if (position <= 0 || preset == QLatin1String("medium"))
        return call;
    // Counted once before anything goes: only sole mentions are removed, so the counts of the
    // other settings stay right.
    const QHash<QString, int> counts = settingCounts(call);
    for (const QString &value : x265PresetValues(preset))
        removeSoleOption(call, value, counts);
    insertAfterProgram(call, {QStringLiteral("--preset"), preset});
    return call;
}

QStringList removeX265Defaults(QStringList call, const QString &preset)
{
    // A setting the preset changes no longer has medium's default. With ultrafast, "--rd 3" has to
    // stay although it is in mediumDefaults, or the preset's "--rd 2" would take over.
    QSet<QString> changedByPreset;
    for (const QString &value : x265PresetValues(preset))
        changedByPreset.insert(settingOf(value));
    const QHash<QString, int> counts = settingCounts(call);
    for (const QString &value : mediumDefaults()) {
        if (!changedByPreset.contains(settingOf(value)))
            removeSoleOption(call, value, counts);
    }
    return call;
}

// Needs every value of a tune, with no majority as for presets: a tune sets all its values, so a
// partial match would change settings the call does not ask for. The matching options stay in the
// call.
QStringList detectX265Tune(QStringList call)
{
    QStringList tunes;
    for (const char *tune : {"zerolatency", "ssim", "psnr"}) {
        const QString name = QString::fromLatin1(tune);
        if (countContainedOptions(call, x265TuneValues(name)) == -1)
            tunes << name;
    }
    // x265 takes one tune; a call that holds the values of two is left as it is.
    if (tunes.size() == 1)
        insertAfterProgram(call, {QStringLiteral("--tune"), tunes.first()});
    return call;
}
