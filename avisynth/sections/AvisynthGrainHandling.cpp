/*
 * Builds the script lines for grain removal and for noise generation, each from the filter that
 * the settings name. Both public methods work alike: they test an on/off flag, write a heading,
 * read the choice and hand over to one private method. That method collects its arguments in a
 * FilterLine, has accept check them, and only then touches the script: loads first, then threading
 * mode and any colour conversion, and the filter line last. A refused line therefore leaves no
 * loads or conversion behind. The filter order matters, because AviSynth runs the clip through the
 * lines from top to bottom.
 */
#include "avisynth/sections/AvisynthGrainHandling.h"

#include "avisynth/sections/AvisynthPluginHandler.h"

#include <QObject>
#include <QStringList>

bool AvisynthGrainHandling::addGrainHandling(QStringList &script, const QString &clip)
{
    if (!flag(QStringLiteral("handleGrain")))
        return false;
    addComment(script, QStringLiteral("grain handling"));
    // The choice is compared as exact text, capitals included, so a renamed entry in the settings
    // has to be renamed here as well or no branch takes it.
    const QString remover = choice(QStringLiteral("grainHandling"));
    trace(QStringLiteral("   adding grain handling"), remover);
    if (remover == QLatin1String("Removegrain"))
        return addRemovegrain(script, clip);
    if (remover == QLatin1String("SPresso"))
        return addSPresso(script, clip);
    if (remover == QLatin1String("STPresso"))
        return addSTPresso(script, clip);
    if (remover == QLatin1String("TemporalDegrain"))
        return addTemporalDegrain(script, clip);
    if (remover == QLatin1String("DeGrainMedian"))
        return addDeGrainMedian(script, clip);
    return false;
}

bool AvisynthGrainHandling::addRemovegrain(QStringList &script, const QString &clip)
{
    FilterLine filter = line(clip, QStringLiteral("Removegrain"));
    filter.number(QStringLiteral("mode"), QStringLiteral("removegrainMode"));
    // U and V have separate switches: with only useRemovegrainV on, the call carries mode and
    // modeV but no modeU. A plane whose switch is off does not have its setting read, so a bad
    // value there cannot refuse the line.
    if (flag(QStringLiteral("useRemovegrainU")))
        filter.number(QStringLiteral("modeU"), QStringLiteral("removegrainU"));
    if (flag(QStringLiteral("useRemovegrainV")))
        filter.number(QStringLiteral("modeV"), QStringLiteral("removegrainV"));
    // Every argument has to be in the filter before this check, and the script must stay untouched
    // until it has passed.
    if (!accept(filter, QStringLiteral("Removegrain")))
        return false;
    load(script, {QStringLiteral("RemoveGrainSSE2.dll")});
    // SetMTMode acts on the filters that come after it in a script, so it has to be requested
    // before the filter line is appended.
    addSetMTMode(script, QStringLiteral("2"));
    convertToYv12(script, clip);
    appendLine(script, filter);
    return true;
}

bool AvisynthGrainHandling::addSPresso(QStringList &script, const QString &clip)
{
    FilterLine filter = line(clip, QStringLiteral("SPresso"));
    filter.number(QStringLiteral("limit"), QStringLiteral("spressoLimit"))
        .number(QStringLiteral("bias"), QStringLiteral("spressoBias"))
        .number(QStringLiteral("RGmode"), QStringLiteral("spressoRGmode"));
    if (!accept(filter, QStringLiteral("SPresso")))
        return false;
    // SPresso is a script function, not a plugin filter: its .avs file is loaded along with the
    // two plugins.
    load(script, {QStringLiteral("mt_masktools-26.dll"), QStringLiteral("RemoveGrainSSE2.dll")},
         {QStringLiteral("SPresso.avs")});
    convertToYv12(script, clip);
    appendLine(script, filter);
    return true;
}

// Takes the same three spatial settings as SPresso under keys of its own, plus four temporal ones
// (tthr, tlimit, tbias, back), and loads FluxSmooth.dll in addition. The two filters share no
// setting, so changing a limit for one leaves the other alone.
bool AvisynthGrainHandling::addSTPresso(QStringList &script, const QString &clip)
{
    FilterLine filter = line(clip, QStringLiteral("STPresso"));
    filter.number(QStringLiteral("limit"), QStringLiteral("stpressoLimit"))
        .number(QStringLiteral("bias"), QStringLiteral("stpressoBias"))
        .number(QStringLiteral("RGmode"), QStringLiteral("stpressoRGmode"))
        .number(QStringLiteral("tthr"), QStringLiteral("stpressoTthres"))
        .number(QStringLiteral("tlimit"), QStringLiteral("stpressoTlimit"))
        .number(QStringLiteral("tbias"), QStringLiteral("stpressoTbias"))
        .number(QStringLiteral("back"), QStringLiteral("stpressoTBack"));
    if (!accept(filter, QStringLiteral("STPresso")))
        return false;
    load(script, {QStringLiteral("mt_masktools-26.dll"), QStringLiteral("RemoveGrainSSE2.dll"),
                  QStringLiteral("FluxSmooth.dll")},
         {QStringLiteral("STpresso.avs")});
    convertToYv12(script, clip);
    addSetMTMode(script, QStringLiteral("2"));
    appendLine(script, filter);
    return true;
}

// Can refuse for two reasons: a list setting outside its choices, noted in refusal while the line
// is built, or an argument that accept turns down. Both are settled before the first load line is
// written.
bool AvisynthGrainHandling::addTemporalDegrain(QStringList &script, const QString &clip)
{
    // The block sides and the block size are list settings: only their fixed
    // choices reach the script.
    static const QStringList blockSides = {QStringLiteral("4"),  QStringLiteral("8"),   QStringLiteral("16"),
                                           QStringLiteral("32"), QStringLiteral("64"),  QStringLiteral("128"),
                                           QStringLiteral("256"), QStringLiteral("512")};
    // The first four sides, 4, 8, 16 and 32, so a block size of 64 is refused although 64 is a
    // valid block width. The slice depends on the order of blockSides; a new entry near its front
    // would shift it.
    static const QStringList blockSizes = blockSides.mid(0, 4);
    QString refusal;
    // Returns the setting's text when it is one of the choices. Otherwise it notes the reason and
    // returns a null string, which lands in the filter but never in the script, because a noted
    // reason ends the method further down.
    const auto listed = [this, &refusal](const QString &key, const QStringList &choices) {
        const QString text = choice(key);
        if (choices.contains(text))
            return text;
        // Only the first bad value is kept: with a block width of 12 and a block size of 64, the
        // message names the width and says nothing of the size.
        if (refusal.isEmpty())
            refusal = QObject::tr("the value \"%1\" of %2 is none of its choices").arg(text, key);
        return QString();
    };

    const bool highQuality = flag(QStringLiteral("temporalDegrainHQDenoise"));
    FilterLine filter = line(clip, QStringLiteral("TemporalDegrain"));
    // In high quality mode GPU, sigma, bw and bh are left out and their settings are not read, so
    // an invalid block width refuses the line only while HQ is 0.
    if (!highQuality) {
        filter.boolean(QStringLiteral("GPU"), QStringLiteral("temporalDegrainGpu"))
            .number(QStringLiteral("sigma"), QStringLiteral("temporalDegrainSigma"))
            .fixed(QStringLiteral("bw"), listed(QStringLiteral("temporalDegrainBlockWidth"), blockSides))
            .fixed(QStringLiteral("bh"), listed(QStringLiteral("temporalDegrainBlockHeight"), blockSides));
    }
    filter.number(QStringLiteral("pel"), QStringLiteral("temporalDegrainSubpixelAccuracy"))
        .fixed(QStringLiteral("blksize"), listed(QStringLiteral("temporalDegrainBlockSize"), blockSizes))
        .number(QStringLiteral("ov"), QStringLiteral("temporalDegrainBlockOverlap"))
        .number(QStringLiteral("degrain"), QStringLiteral("temporalDegrainCount"))
        .number(QStringLiteral("limit"), QStringLiteral("temporalDegrainMaxChange"))
        .number(QStringLiteral("SAD1"), QStringLiteral("temporalDegrainSAD1"))
        .number(QStringLiteral("SAD2"), QStringLiteral("temporalDegrainSAD2"))
        .fixed(QStringLiteral("HQ"), highQuality ? QStringLiteral("1") : QStringLiteral("0"));
    // Has to come before accept and the loads, since the filter may hold a null value from listed
    // at this point.
    if (!refusal.isEmpty()) {
        refuse(QStringLiteral("TemporalDegrain"), refusal);
        return false;
    }
    if (!accept(filter, QStringLiteral("TemporalDegrain")))
        return false;
    // The two FFTW files are ordinary libraries, not AviSynth plugins, so they go through loadDll.
    // The empty folder and false make it look for them directly in the plugin folder.
    m_pluginHandler.loadDll(script, QString(), QStringLiteral("fftw3.dll"), false);
    m_pluginHandler.loadDll(script, QString(), QStringLiteral("libfftw3f-3.dll"), false);
    load(script,
         {QStringLiteral("hqdn3d.dll"), QStringLiteral("FFT3dGPU.dll"), QStringLiteral("FFT3DFilter.dll"),
          QStringLiteral("mt_masktools-26.dll"), QStringLiteral("mvtools2.dll"), QStringLiteral("RemoveGrainSSE2.dll"),
          QStringLiteral("RepairSSE2.dll")},
         {QStringLiteral("TemporalDegrain.avs")});
    addSetMTMode(script, QStringLiteral("2"));
    convertToYv12(script, clip);
    appendLine(script, filter);
    return true;
}

bool AvisynthGrainHandling::addDeGrainMedian(QStringList &script, const QString &clip)
{
    // A parameter at the filter's own default is left out: only the exact
    // default text is skipped, anything else is checked as a number.
    FilterLine filter = line(clip, QStringLiteral("DeGrainMedian"));
    // With the texts 4, 6 and 1 in the three settings, none of these arguments is written. The
    // test is on text, so 04 would still be passed on as a number.
    if (choice(QStringLiteral("deGrainMedianLimitY")) != QLatin1String("4"))
        filter.number(QStringLiteral("limitY"), QStringLiteral("deGrainMedianLimitY"));
    if (choice(QStringLiteral("deGrainMedianLimitUV")) != QLatin1String("6"))
        filter.number(QStringLiteral("limitUV"), QStringLiteral("deGrainMedianLimitUV"));
    if (choice(QStringLiteral("deGrainMedianMode")) != QLatin1String("1"))
        filter.number(QStringLiteral("mode"), QStringLiteral("deGrainMedianMode"));
    if (!accept(filter, QStringLiteral("DeGrainMedian")))
        return false;
    load(script, {QStringLiteral("degrainmedian.dll")});
    // Whether the clip counts as interlaced is learned from the conversion step, so this filter
    // can only be completed after it. The two arguments added below are fixed words and need no
    // second check.
    const QString interlaced = convertToYv12(script, clip);
    addSetMTMode(script, QStringLiteral("2"));
    if (interlaced == QLatin1String("true"))
        filter.fixed(QStringLiteral("interlaced"), QStringLiteral("true"));
    if (flag(QStringLiteral("deGrainMedianNoRow")))
        filter.fixed(QStringLiteral("norow"), QStringLiteral("true"));
    appendLine(script, filter);
    return true;
}

bool AvisynthGrainHandling::addNoiseGeneration(QStringList &script, const QString &clip)
{
    if (!flag(QStringLiteral("generateNoise")))
        return false;
    addComment(script, QStringLiteral("noise generation"));
    const QString generator = choice(QStringLiteral("noiseGenerationFilter"));
    trace(QStringLiteral("   adding noise generation"), generator);
    if (generator == QLatin1String("NoiseGenerator"))
        return addNoiseGenerator(script, clip);
    if (generator == QLatin1String("AddGrain"))
        return addAddGrain(script, clip);
    // Reached only with a generator name that neither branch knows: the heading has been requested
    // by then, but no filter, load or threading mode.
    return true;
}

// Unlike the grain removers, neither noise generator asks for a conversion to YV12, so the clip
// goes in with the colour space that the earlier lines gave it.
bool AvisynthGrainHandling::addNoiseGenerator(QStringList &script, const QString &clip)
{
    FilterLine filter = line(clip, QStringLiteral("NoiseGenerator"));
    filter.boolean(QStringLiteral("Gaussian"), QStringLiteral("gaussUniformNoise"))
        .number(QStringLiteral("Amount"), QStringLiteral("noiseGenAmount"))
        .boolean(QStringLiteral("LumaOnly"), QStringLiteral("lumaOnlyNoiseGeneration"));
    if (!accept(filter, QStringLiteral("NoiseGenerator")))
        return false;
    load(script, {QStringLiteral("NoiseGenerator.dll")});
    addSetMTMode(script, QStringLiteral("2"));
    appendLine(script, filter);
    return true;
}

bool AvisynthGrainHandling::addAddGrain(QStringList &script, const QString &clip)
{
    // Both spellings come from the one plugin file.
    const bool withChroma = flag(QStringLiteral("addGrainColor"));
    // The colour switch changes both the function name and the arguments. When on, the call is
    // AddGrainC with var, uvar, hcorr, vcorr and seed; when off, it is AddGrain without uvar, and
    // addGrainUStrength is not read. The name given to accept follows the same switch and should
    // be kept in step.
    FilterLine filter = line(clip, withChroma ? QStringLiteral("AddGrainC") : QStringLiteral("AddGrain"));
    filter.number(QStringLiteral("var"), QStringLiteral("addGrainVStrength"));
    if (withChroma)
        filter.number(QStringLiteral("uvar"), QStringLiteral("addGrainUStrength"));
    filter.number(QStringLiteral("hcorr"), QStringLiteral("addGrainCorrH"))
        .number(QStringLiteral("vcorr"), QStringLiteral("addGrainCorrV"))
        .number(QStringLiteral("seed"), QStringLiteral("addGrainSeed"));
    if (!accept(filter, withChroma ? QStringLiteral("AddGrainC") : QStringLiteral("AddGrain")))
        return false;
    load(script, {QStringLiteral("AddGrainC.dll")});
    addSetMTMode(script, QStringLiteral("2"));
    appendLine(script, filter);
    return true;
}
