/*
 * Holds the option texts that each x264 preset and tune stands for and hands them out by lookup.
 * x264PresetNames fixes the order of the presets, x264PresetOptions turns a position in that order
 * into a table, and x264TuneOptions finds a table by tune name. Both lookups return references to
 * lists that live as long as the program, and an empty list where nothing fits, so callers need no
 * null check. The tables are const at namespace scope, so they link from other sources only
 * because the header declares them extern first. They are filled during static initialization and
 * should not be read before it ends.
 */
#include "encoders/x264/X264PresetTables.h"

#include <QHash>
#include <QPair>
#include <QList>

// As "x264 --fullhelp" of 0.164 lists them. Its slow preset no longer sets
// "--b-adapt 2" and "--me umh" but does set "--trellis 2"; the slow tables
// follow that, since a shortened call must encode as the long one did.

const QStringList x264UltrafastOptions = {
    " --no-8x8dct", " --aq-mode 0",  " --b-adapt 0", " --bframes 0",    " --no-cabac",
    " --no-deblock", " --no-mbtree", " --me dia",    " --no-mixed-refs", " --partitions none",
    " --rc-lookahead 0", " --ref 1", " --scenecut 0", " --subme 0",      " --trellis 0",
    " --no-weightb", " --weightp 0"};
// Nine entries, so a call needs five of them to pass the more-than-half rule. Adding or removing
// an entry moves that threshold.
const QStringList x264SuperfastOptions = {" --no-mbtree",       " --me dia",          " --no-mixed-refs",
                                          " --partitions i4x4,i8x8", " --rc-lookahead 0", " --ref 1",
                                          " --subme 1",         " --trellis 0",       " --weightp 1"};
const QStringList x264VeryfastOptions = {" --no-mixed-refs", " --rc-lookahead 10", " --ref 1",
                                         " --subme 2",       " --trellis 0",       " --weightp 1"};
const QStringList x264FasterOptions = {" --no-mixed-refs", " --rc-lookahead 20", " --ref 2", " --subme 4",
                                       " --weightp 1"};
// Four entries, so three must be present. The baseline variant has three and needs two.
const QStringList x264FastOptions = {" --rc-lookahead 30", " --ref 2", " --subme 6", " --weightp 1"};
const QStringList x264SlowOptions = {" --direct auto", " --rc-lookahead 50", " --ref 5", " --subme 8",
                                     " --trellis 2"};
const QStringList x264SlowerOptions = {" --b-adapt 2",      " --direct auto", " --me umh",    " --partitions all",
                                       " --rc-lookahead 60", " --ref 8",      " --subme 9",   " --trellis 2"};
const QStringList x264VeryslowOptions = {" --b-adapt 2",  " --bframes 8",       " --direct auto", " --me umh",
                                         " --merange 24", " --partitions all",  " --ref 16",      " --subme 10",
                                         " --trellis 2",  " --rc-lookahead 60"};
// Twelve entries; the baseline variant drops --bframes, --b-adapt and --direct and keeps nine.
const QStringList x264PlaceboOptions = {" --bframes 16",     " --b-adapt 2",  " --direct auto", " --slow-firstpass",
                                        " --no-fast-pskip",  " --me tesa",    " --merange 24",  " --partitions all",
                                        " --rc-lookahead 60", " --ref 16",    " --subme 11",    " --trellis 2"};

// The standard superfast table without --weightp 1. A change to an option shared by both variants
// has to be made in both tables.
const QStringList x264SuperfastBaselineOptions = {" --no-mbtree", " --me dia",         " --no-mixed-refs",
                                                  " --partitions i4x4,i8x8", " --rc-lookahead 0", " --ref 1",
                                                  " --subme 1",   " --trellis 0"};
const QStringList x264VeryfastBaselineOptions = {" --no-mixed-refs", " --rc-lookahead 10", " --ref 1", " --subme 2",
                                                 " --trellis 0"};
const QStringList x264FasterBaselineOptions = {" --no-mixed-refs", " --rc-lookahead 20 ", " --ref 2", " --subme 4"};
const QStringList x264FastBaselineOptions = {" --rc-lookahead 30", " --ref 2", " --subme 6"};
const QStringList x264SlowBaselineOptions = {" --rc-lookahead 50", " --ref 5", " --subme 8", " --trellis 2"};
const QStringList x264SlowerBaselineOptions = {" --me umh", " --partitions all", " --rc-lookahead 60",
                                               " --ref 8",  " --subme 9",        " --trellis 2"};
const QStringList x264VeryslowBaselineOptions = {" --me umh", " --merange 24", " --partitions all", " --ref 16",
                                                 " --subme 10", " --trellis 2", " --rc-lookahead 60"};
const QStringList x264PlaceboBaselineOptions = {" --slow-firstpass", " --no-fast-pskip", " --me tesa",
                                                " --merange 24",     " --partitions all", " --rc-lookahead 60",
                                                " --ref 16",         " --subme 11",       " --trellis 2"};

// Tune entries carry their blank at the end where preset entries carry it in front; whole-argument
// matching makes the two forms equal.
const QStringList x264FilmOptions = {"--deblock -1:-1 ", "--psy-rd 1:0.15 "};
const QStringList x264GrainOptions = {"--deblock -2:-2 ",   "--psy-rd 1:0.25 ",    "--no-dct-decimate ",
                                      "--ipratio 1.1 ",     "--pbratio 1.1 ",      "--aq-strength 0.5 ",
                                      "--deadzone-intra 6 ", "--deadzone-inter 6 ", "--qcomp 0.8 "};
const QStringList x264StillimageOptions = {"--aq-strength 1.2 ", "--deblock -3:-3 ", "--psy-rd 2.0:0.7 "};
// Differs from the ssim table only in the --aq-mode value, since both switch psy off.
const QStringList x264PsnrOptions = {"--aq-mode 0 ", "--no-psy "};
const QStringList x264SsimOptions = {"--aq-mode 2 ", "--no-psy "};
const QStringList x264FastdecodeOptions = {"--no-deblock ", "--no-cabac "};
const QStringList x264ZerolatencyOptions = {"--bframes 0 ", "--rc-lookahead 0 ", "--sync-lookahead 0 ",
                                            "--sliced-threads"};

// Neither lookup below returns this table; code that needs it names it directly.
const QStringList x264FastFirstPassOptions = {"--no-8x8dct ", "--me dia ", "--partitions none ", "--ref 1 ",
                                              "--subme 2 ",   "--trellis 0 ", "--fast-pskip "};

const QStringList &x264PresetNames()
{
    // The order is a contract with the tables in x264PresetOptions: eleven names here, eleven
    // pairs there. A preset inserted in one list but not the other shifts every later preset to
    // the wrong options.
    static const QStringList names = {"none", "ultrafast", "superfast", "veryfast", "faster", "fast",
                                      "medium", "slow", "slower", "veryslow", "placebo"};
    return names;
}

const QStringList &x264PresetOptions(int position, bool baseline)
{
    // Static because the function returns a reference; a local list would be gone when the caller
    // reads it.
    static const QStringList none;
    // By position in x264PresetNames: standard table, baseline variant.
    static const QList<QPair<const QStringList *, const QStringList *>> tables = {
        {&none, &none},
        {&x264UltrafastOptions, &x264UltrafastOptions},
        {&x264SuperfastOptions, &x264SuperfastBaselineOptions},
        {&x264VeryfastOptions, &x264VeryfastBaselineOptions},
        {&x264FasterOptions, &x264FasterBaselineOptions},
        {&x264FastOptions, &x264FastBaselineOptions},
        {&none, &none},
        {&x264SlowOptions, &x264SlowBaselineOptions},
        {&x264SlowerOptions, &x264SlowerBaselineOptions},
        {&x264VeryslowOptions, &x264VeryslowBaselineOptions},
        {&x264PlaceboOptions, &x264PlaceboBaselineOptions},
    };
    // Also catches the -1 that an indexOf search gives for an unknown name.
    if (position < 0 || position >= tables.size())
        return none;
    // Position 5 is "fast": with baseline set the result is --rc-lookahead 30, --ref 2 and --subme
    // 6, without it --weightp 1 comes on top. Position 1 gives the same ultrafast table either
    // way.
    return baseline ? *tables.at(position).second : *tables.at(position).first;
}

const QStringList &x264TuneOptions(const QString &tune)
{
    static const QStringList none;
    // Keys are compared exactly, including case, so the tune must be passed by its untranslated
    // x264 name.
    static const QHash<QString, const QStringList *> tables = {
        {QStringLiteral("film"), &x264FilmOptions},
        {QStringLiteral("grain"), &x264GrainOptions},
        {QStringLiteral("stillimage"), &x264StillimageOptions},
        {QStringLiteral("psnr"), &x264PsnrOptions},
        {QStringLiteral("ssim"), &x264SsimOptions},
        {QStringLiteral("fastdecode"), &x264FastdecodeOptions},
        {QStringLiteral("zerolatency"), &x264ZerolatencyOptions},
    };
    // QHash::value returns a null pointer for a missing key; "animation" takes this way and ends
    // as the empty list.
    const QStringList *table = tables.value(tune);
    return table ? *table : none;
}
