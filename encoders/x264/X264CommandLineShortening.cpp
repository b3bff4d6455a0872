#include "encoders/x264/X264CommandLineShortening.h"

#include "encoders/EncoderOptions.h"

#include <QHash>
#include <QSet>

using EncoderOptions::containsOption;
using EncoderOptions::indexOfOption;
using EncoderOptions::optionTokens;
using EncoderOptions::removeOption;

namespace {

enum PresetPosition { None = 0, Ultrafast, Superfast, Veryfast, Faster, Fast, Medium, Slow, Slower, Veryslow, Placebo };

// x264's own values for what the presets change (medium).
const QStringList &mediumValues()
{
    static const QStringList values = {
        "--8x8dct",     "--aq-mode 1", "--b-adapt 1",     "--bframes 3",   "--cabac",      "--deblock 0:0",
        "--direct spatial", "--fast-pskip", "--mbtree",   "--me hex",      "--merange 16", "--mixed-refs",
        "--partitions i4x4,i8x8,p8x8,b8x8", "--rc-lookahead 40", "--ref 3", "--scenecut 40", "--subme 7",
        "--trellis 1",  "--weightb",   "--weightp 2"};
    return values;
}

// Values that no preset changes.
const QStringList &commonDefaults()
{
    static const QStringList values = {
        "--aq-strength 1", "--b-bias 0",      "--b-pyramid normal", "--chroma-qp-offset 0", "--cplxblur 20",
        "--cqm flat",      "--crf 23",        "--deadzone-inter 21", "--deadzone-intra 11",  "--ipratio 1.4",
        "--keyint 250",    "--min-keyint 0",  "--mvrange -1",        "--mvrange-thread -1",  "--nr 0",
        "--pbratio 1.3",   "--psy-rd 1:0",    "--qblur 0.5",         "--qcomp 0.6",          "--qpmax 69",
        "--qpmin 0",       "--qpstep 4",      "--ratetol 1",         "--sar 1:1",            "--sps-id 0",
        "--threads 0",     "--threads auto",  "--fade-compensate 0"};
    return values;
}

// The setting an option text changes: "--no-8x8dct" and "--8x8dct" both
// change "8x8dct".
QString settingOf(const QString &optionText)
{
    const QStringList tokens = optionTokens(optionText);
    if (tokens.isEmpty())
        return QString();
    QString name = tokens.first();
    if (name.startsWith(QLatin1String("--")))
        name.remove(0, 2);
    if (name.startsWith(QLatin1String("no-")))
        name.remove(0, 3);
    return name;
}

// The preset's value for every setting a preset may change.
QStringList presetValues(int position)
{
    QStringList values = mediumValues();
    for (const QString &option : x264PresetOptions(position, false)) {
        const QString setting = settingOf(option);
        bool replaced = false;
        for (QString &value : values) {
            if (settingOf(value) == setting) {
                value = option;
                replaced = true;
            }
        }
        if (!replaced)
            values.append(option);
    }
    return values;
}

// Settings a tune changes beyond its own list count as its own too: an
// option of the call on such a setting must stay to keep overriding the tune.
QSet<QString> settingsOfTune(const QString &tune)
{
    static const QHash<QString, QStringList> extra = {
        {QStringLiteral("film"), {}},
        {QStringLiteral("grain"), {}},
        {QStringLiteral("stillimage"), {}},
        {QStringLiteral("psnr"), {QStringLiteral("psy-rd")}},
        {QStringLiteral("ssim"), {QStringLiteral("psy-rd")}},
        {QStringLiteral("fastdecode"), {QStringLiteral("weightb"), QStringLiteral("weightp")}},
        {QStringLiteral("zerolatency"), {QStringLiteral("force-cfr"), QStringLiteral("mbtree")}},
        {QStringLiteral("animation"),
         {QStringLiteral("bframes"), QStringLiteral("deblock"), QStringLiteral("psy-rd"),
          QStringLiteral("aq-strength"), QStringLiteral("ref")}},
    };
    QSet<QString> settings;
    for (const QString &option : x264TuneOptions(tune))
        settings.insert(settingOf(option));
    for (const QString &setting : extra.value(tune))
        settings.insert(setting);
    return settings;
}

// The values of every "--<option>" item of the call.
QStringList valuesOf(const QStringList &call, const QString &option)
{
    QStringList values;
    for (int i = 0; i + 1 < call.size(); ++i)
        if (call.at(i) == option)
            values.append(call.at(i + 1));
    return values;
}

void removeUnlessTuned(QStringList &call, const QStringList &defaults, const QSet<QString> &tuned)
{
    for (const QString &value : defaults)
        if (!tuned.contains(settingOf(value)))
            removeOption(call, value);
}

bool isFastFirstPass(const QStringList &call)
{
    return containsOption(call, QStringLiteral("--pass 1")) && !call.contains(QStringLiteral("--slow-firstpass"));
}

// The subme a preset gives.
int presetSubme(int position)
{
    for (const QString &value : presetValues(position))
        if (settingOf(value) == QLatin1String("subme"))
            return optionTokens(value).value(1).toInt();
    return 7;
}

QStringList insertAfterToolName(QStringList call, const QStringList &items)
{
    return removeOptionsAndInsert(call, {}, call.isEmpty() ? 0 : 1, items);
}

} // namespace

QList<QStringList> shortenX264CommandLine(const QList<QStringList> &calls, bool baseline)
{
    QList<QStringList> result;
    for (QStringList call : shortenX264Tunes(calls)) {
        // A preset the user added himself comes later and would win over ours.
        if (!call.contains(QStringLiteral("--preset"))) {
            const QString preset = findNearestX264Preset(call);
            // Placebo asks for a slow first pass, which would undo what the
            // tune step took out as forced by the fast one.
            const bool slowsFirstPass = preset == QLatin1String("placebo") && isFastFirstPass(call);
            if (preset != QLatin1String("none") && !slowsFirstPass)
                call = applyX264PresetShortening(call, preset, baseline);
        }
        call = removeX264ProfileDefaults(call);
        result.append(removeX264Defaults(call));
    }
    return result;
}

QList<QStringList> shortenX264Tunes(const QList<QStringList> &calls)
{
    QList<QStringList> result;
    for (const QStringList &call : calls)
        result.append(shortenX264Tunes(call));
    return result;
}

QStringList shortenX264Tunes(QStringList call)
{
    // x264 forces these in a fast first pass anyway. It lowers the subme to
    // 2 only from above, so "--subme 2" waits until the preset is known.
    if (isFastFirstPass(call)) {
        QStringList forced;
        for (const QString &option : x264FastFirstPassOptions)
            if (settingOf(option) != QLatin1String("subme"))
                forced.append(option);
        call = removeOptionsAndInsert(call, forced, -1, {});
    }

    // x264 honours only the last "--tune", so one added by the user stays alone.
    if (call.contains(QStringLiteral("--tune")))
        return call;

    QStringList tunes;
    // Only one psy tune may be given.
    for (const char *psyTune : {"film", "grain", "stillimage", "psnr", "ssim"}) {
        const QString tune = QString::fromLatin1(psyTune);
        const QStringList &options = x264TuneOptions(tune);
        if (countContainedOptions(call, options) == -1) {
            call = removeOptionsAndInsert(call, options, -1, {});
            tunes.append(tune);
            break;
        }
    }

    const QStringList fastdecode = x264TuneOptions(QStringLiteral("fastdecode"));
    if (countContainedOptions(call, fastdecode) == -1
        && (call.contains(QStringLiteral("--no-weightb")) || containsOption(call, QStringLiteral("--bframes 0")))) {
        // The tune sets these too.
        call = removeOptionsAndInsert(call, fastdecode + QStringList{"--no-weightb", "--weightp 0"}, -1, {});
        tunes.append(QStringLiteral("fastdecode"));
    }

    const QStringList zerolatency = x264TuneOptions(QStringLiteral("zerolatency"));
    // The tune forces a constant frame rate, which would drop the time codes
    // of an input that is not made constant already.
    const bool keepsTimecodes = call.contains(QStringLiteral("--tcfile-in"))
                                && !call.contains(QStringLiteral("--force-cfr"));
    if (!keepsTimecodes && countContainedOptions(call, zerolatency) == -1) {
        call = removeOptionsAndInsert(call, zerolatency + QStringList{"--force-cfr", "--no-mbtree"}, -1, {});
        tunes.append(QStringLiteral("zerolatency"));
    }

    if (!tunes.isEmpty())
        call = insertAfterToolName(call, {QStringLiteral("--tune"), tunes.join(QLatin1Char(','))});
    return call;
}

QString findNearestX264Preset(const QStringList &call)
{
    return matchX264Preset(call, containsOption(call, QStringLiteral("--profile baseline")));
}

QString matchX264Preset(const QStringList &call, bool baselineLists)
{
    QString best = x264PresetNames().at(None);
    int bestCount = 0;

    // Ultrafast is never chosen: besides its listed options it switches off
    // the intra partition analysis, which no option of a call can ask for,
    // so the shortened call would encode differently.
    // A tie keeps the earlier, faster preset.
    for (int position : {Superfast, Veryfast, Faster, Fast, Slow, Slower, Veryslow, Placebo}) {
        const QStringList &list = x264PresetOptions(position, baselineLists);
        const int count = countContainedOptions(call, list);
        if (count == -1)
            return x264PresetNames().at(position);
        if (count > bestCount && count > list.size() / 2) {
            best = x264PresetNames().at(position);
            bestCount = count;
        }
    }
    return best;
}

QStringList applyX264PresetShortening(QStringList call, const QString &preset, bool baseline)
{
    const int position = x264PresetNames().indexOf(preset);
    if (position == None || position == Medium || position < 0)
        return removeX264Defaults(call);
    // Only veryslow's baseline list matters: the other full lists hold no
    // more than what a baseline call cannot have.
    const QStringList &list = x264PresetOptions(position, position == Veryslow && baseline);
    return removeOptionsAndInsert(call, list, call.isEmpty() ? 0 : 1, {QStringLiteral("--preset"), preset});
}

QStringList removeX264ProfileDefaults(QStringList call)
{
    // What "--profile" forces anyway (x264 --fullhelp).
    if (containsOption(call, QStringLiteral("--profile baseline")))
        return removeOptionsAndInsert(call, {"--no-8x8dct", "--bframes 0", "--no-cabac", "--cqm flat", "--weightp 0"},
                                      -1, {});
    if (containsOption(call, QStringLiteral("--profile main")))
        return removeOptionsAndInsert(call, {"--no-8x8dct", "--cqm flat"}, -1, {});
    return call;
}

QStringList removeX264Defaults(QStringList call)
{
    // x264 takes the last "--preset"; without one it uses medium.
    const QStringList presets = valuesOf(call, QStringLiteral("--preset"));
    const int position = presets.isEmpty() ? int(Medium) : x264PresetNames().indexOf(presets.last());

    QSet<QString> tuned;
    for (const QString &value : valuesOf(call, QStringLiteral("--tune")))
        for (const QString &tune : value.split(QLatin1Char(','), Qt::SkipEmptyParts))
            tuned.unite(settingsOfTune(tune));

    removeUnlessTuned(call, commonDefaults(), tuned);
    // With a preset that x264 does not know nothing is known to be a default.
    if (position > None) {
        removeUnlessTuned(call, presetValues(position), tuned);
        // A fast first pass lowers a higher subme to 2 itself.
        if (isFastFirstPass(call) && presetSubme(position) >= 2 && position != Placebo)
            removeOption(call, QStringLiteral("--subme 2"));
    }
    return call;
}
