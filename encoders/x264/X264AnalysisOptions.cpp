/*
 * Turns x264 analysis and quantization settings from a VidraxModel into command line arguments,
 * appended to a caller-owned QStringList with an option and its value as separate entries. The
 * functions keep no state and only read the model; output order follows call order. Choice fields
 * hold display text, so they are compared with QObject::tr() results and match only while the
 * model's text is in the current translation. Several functions also ask isEnabled(), because a
 * disabled field can still hold a value that must not reach x264.
 */
#include "encoders/x264/X264OptionBuilders.h"
#include "encoders/x264/X264ModelAccess.h"

#include "core/model/VidraxModel.h"
#include "core/tables/Vocabularies.h"

#include <QObject>

using X264ModelAccess::value;
using X264ModelAccess::flag;

// Handles one name of the comma-separated list and carries the state between calls in its
// reference parameters. The caller starts with an empty string and both flags true. With only i4x4
// and p8x8 on, the five calls leave "i4x4,p8x8", first false and all false.
void appendX264PartitionName(const VidraxModel &model, const QString &name, QString &partitions, bool &first,
                             bool &all)
{
    // One switched-off partition is enough to rule out the "all" shorthand; later calls never set
    // the flag back.
    if (!model.getBool(name)) {
        all = false;
        return;
    }
    if (!first)
        partitions += QLatin1Char(',');
    partitions += name;
    first = false;
}

// Also appends the DCT options at its end, so a caller that runs appendX264DctOptions itself as
// well would get them twice.
void appendX264Partitions(const VidraxModel &model, QStringList &args)
{
    args << QStringLiteral("--partitions");
    QString partitions;
    bool first = true;
    bool all = true;
    for (const char *name : {"i4x4", "i8x8", "p4x4", "p8x8", "b8x8"})
        appendX264PartitionName(model, QLatin1String(name), partitions, first, all);
    // The option name is already in the list, so each branch has to supply exactly one value.
    if (partitions.isEmpty())
        args << QStringLiteral("none");
    else if (all)
        args << QStringLiteral("all");
    else
        args << partitions;
    appendX264DctOptions(model, args);
}

void appendX264DctOptions(const VidraxModel &model, QStringList &args)
{
    // A disabled field counts as off even if its stored value is true. The result is written
    // either way, while the two flags below appear only when switched off, since x264 has both on
    // by default.
    const bool dct8x8 =
        flag(model, "adaptiveDctCalculation") && model.isEnabled(QStringLiteral("adaptiveDctCalculation"));
    args << (dct8x8 ? QStringLiteral("--8x8dct") : QStringLiteral("--no-8x8dct"));
    if (!flag(model, "fastP-skip"))
        args << QStringLiteral("--no-fast-pskip");
    if (!flag(model, "fastDctCalculation"))
        args << QStringLiteral("--no-dct-decimate");
}

void appendX264MotionSearch(const VidraxModel &model, QStringList &args)
{
    static const QList<QPair<const char *, const char *>> methods = {
        {"diamond", "dia"}, {"hexagonal", "hex"}, {"multi-hexagonal", "umh"}, {"exhaustive", "esa"},
        {"hadamard", "tesa"}};
    // The static table keeps untranslated keys and translates them at comparison time, so it stays
    // valid after a language change. Text that matches no entry leaves out --me, but --merange
    // still follows.
    const QString method = value(model, "fullPixelPrecision");
    for (const auto &entry : methods) {
        if (method == QObject::tr(entry.first)) {
            args << QStringLiteral("--me") << QLatin1String(entry.second);
            break;
        }
    }
    args << QStringLiteral("--merange") << value(model, "motionEstimationRange");
    if (!flag(model, "chromaMotionEstimation") && model.isEnabled(QStringLiteral("chromaMotionEstimation")))
        args << QStringLiteral("--no-chroma-me");
}

// For bluRay, both "automatic" and the 512 choice become 511; the smaller ranges pass unchanged.
// Otherwise "automatic" becomes -1, which lets x264 choose by level.
void appendX264MvRange(const VidraxModel &model, QStringList &args, bool bluRay)
{
    const QString range = value(model, "motionVectorRange");
    QString length;
    if (bluRay && (range == QObject::tr("automatic") || range == QObject::tr("512 (level 3.1-5.1)")))
        length = QStringLiteral("511");
    else if (range == QObject::tr("automatic"))
        length = QStringLiteral("-1");
    else if (range == QObject::tr("512 (level 3.1-5.1)"))
        length = QStringLiteral("512");
    else if (range == QObject::tr("256 (level 2.1-3)"))
        length = QStringLiteral("256");
    else if (range == QObject::tr("128 (level 1.1-2)"))
        length = QStringLiteral("128");
    else if (range == QObject::tr("64 (level 1,1b)"))
        length = QStringLiteral("64");
    // Unrecognised text leaves length empty, and x264 then uses its own default.
    if (!length.isEmpty())
        args << QStringLiteral("--mvrange") << length;
}

void appendX264Subme(const VidraxModel &model, QStringList &args)
{
    // The position in x264SubpixelModes is the --subme number, so the third entry gives "--subme
    // 2". Reordering that list changes the encode; text not in it yields -1 and no option.
    const int mode = x264SubpixelModes.indexOf(value(model, "subPixelPrecision"));
    if (mode >= 0)
        args << QStringLiteral("--subme") << QString::number(mode);
}

void appendX264Entropy(const VidraxModel &model, QStringList &args)
{
    args << (value(model, "entropyCoding") == QObject::tr("CAVLC") ? QStringLiteral("--no-cabac")
                                                                    : QStringLiteral("--cabac"));
}

void appendX264Trellis(const VidraxModel &model, QStringList &args)
{
    // Any text other than the two compared here, including an empty one, switches trellis off with
    // 0.
    const QString trellis = value(model, "trellisQuantization");
    args << QStringLiteral("--trellis")
         << (trellis == QObject::tr("MBs only") ? QStringLiteral("1")
                                                : trellis == QObject::tr("always") ? QStringLiteral("2")
                                                                                   : QStringLiteral("0"));
}

void appendX264Psy(const VidraxModel &model, QStringList &args)
{
    // This flag takes precedence: the psy-rd strengths are not written beside --no-psy.
    if (flag(model, "noPsychoVisualEnhancements")) {
        args << QStringLiteral("--no-psy");
        return;
    }
    if (!model.isEnabled(QStringLiteral("psychovisualRateDistortion")))
        return;
    // --psy-rd takes both strengths as one "rd:trellis" value. With 1.0 for the first and the
    // trellis field disabled, the argument is "1.0:0.0".
    const QString trellis = model.isEnabled(QStringLiteral("psychovisualTrellis"))
        ? value(model, "psychovisualTrellis")
        : QStringLiteral("0.0");
    args << QStringLiteral("--psy-rd") << value(model, "psychovisualRateDistortion") + QLatin1Char(':') + trellis;
}

void appendX264WeightP(const VidraxModel &model, QStringList &args)
{
    const QString weightP = value(model, "weightedP");
    QString mode;
    // A disabled field writes an explicit 0, because omitting the option would let x264 apply its
    // own weighting default. Only unrecognised text in an enabled field omits it.
    if (!model.isEnabled(QStringLiteral("weightedP")) || weightP == QObject::tr("disabled"))
        mode = QStringLiteral("0");
    else if (weightP == QObject::tr("refs"))
        mode = QStringLiteral("1");
    else if (weightP == QObject::tr("refs+dupl"))
        mode = QStringLiteral("2");
    if (!mode.isEmpty())
        args << QStringLiteral("--weightp") << mode;
}

void appendX264AdaptiveQuantization(const VidraxModel &model, QStringList &args)
{
    // Unlike weightedP, a disabled field here adds nothing and leaves the mode to x264.
    if (!model.isEnabled(QStringLiteral("adaptiveQuantization")))
        return;
    const QString aq = value(model, "adaptiveQuantization");
    args << QStringLiteral("--aq-mode");
    // Returns early because a strength has no meaning with mode 0.
    if (aq == QObject::tr("disabled")) {
        args << QStringLiteral("0");
        return;
    }
    if (aq == QObject::tr("manual"))
        args << QStringLiteral("1");
    else if (aq == QObject::tr("automatic"))
        args << QStringLiteral("2");
    else if (aq == QObject::tr("automatic2") && flag(model, "x264SupportAdaptive3"))
        args << QStringLiteral("3");
    else
        args << QStringLiteral("0");
    args << QStringLiteral("--aq-strength") << value(model, "adaptiveQuantizationStrength");
}

void appendX264QuantizationExtras(const VidraxModel &model, QStringList &args, bool bluRay, bool pulldown,
                                  bool interlaced, bool fakeInterlaced, bool avcIntra)
{
    if (flag(model, "aud") && !bluRay)
        args << QStringLiteral("--aud");
    args << QStringLiteral("--nr") << value(model, "noiseReduction") << QStringLiteral("--deadzone-inter")
         << value(model, "deadzoneInter") << QStringLiteral("--deadzone-intra") << value(model, "deadzoneIntra");
    // Custom, flat and jvt exclude one another. A custom matrix with avcIntra set or an empty path
    // adds no matrix option at all.
    const QString matrix = value(model, "quantMatrix");
    if (matrix == QObject::tr("custom")) {
        const QString path = value(model, "customQuantizerMatrix");
        // The path is one argument whatever it holds.
        if (!avcIntra && !path.isEmpty())
            args << QStringLiteral("--cqmfile") << path;
    } else if (matrix == QObject::tr("flat")) {
        args << QStringLiteral("--cqm") << QStringLiteral("flat");
    } else if (matrix == QObject::tr("jvt")) {
        args << QStringLiteral("--cqm") << QStringLiteral("jvt");
    }
    if (flag(model, "intraRefresh"))
        args << QStringLiteral("--intra-refresh");
    // Any one of pulldown, interlaced or fakeInterlaced suppresses the option, even with picStruct
    // on.
    if (flag(model, "picStruct") && !pulldown && !interlaced && !fakeInterlaced)
        args << QStringLiteral("--pic-struct");
}
