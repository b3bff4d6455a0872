/*
 * Writes the script lines of one selected denoiser and of several cleaners for colour noise and
 * combing. addDenoising picks the denoiser by a setting, while each cleaner looks at its own
 * switch, so several cleaners can run in one script. They share one course: build the filter line
 * from the settings, have it accepted, load the plugins, then write any preparation and the call.
 * A refused setting thus returns false with at most a comment line in the script. The denoisers
 * and the camcorder filter go through writeFilter, which can limit them to dark areas or wrap them
 * for interlaced video.
 */
#include "avisynth/sections/AvisynthDenoising.h"

#include "avisynth/ScriptLines.h"
#include "avisynth/sections/AvisynthPluginHandler.h"
#include "core/model/VidraxModel.h"

namespace {

const QString noFolder;

// The block sides FFT3DFilter and FFT3DGPU accept, as their lists offer them.
const FilterLine::ChoiceTable blockSides = {{"4", "4"},     {"8", "8"},     {"16", "16"},   {"32", "32"},
                                            {"64", "64"},   {"128", "128"}, {"256", "256"}, {"512", "512"}};

// The position in the list is the number dfttest expects, so the order must not change: "hanning"
// is 0, "kaiser-bessel" 4 and "Nuttall" 10. The comparison is case-sensitive, and a text that
// differs in case ends up as 11.
QString dfttestWindowNumber(const QString &window)
{
    static const QStringList windows = {
        QStringLiteral("hanning"),        QStringLiteral("hamming"),
        QStringLiteral("blackman"),       QStringLiteral("4 term blackman-harris"),
        QStringLiteral("kaiser-bessel"),  QStringLiteral("7 term blackman-harris"),
        QStringLiteral("flat top"),       QStringLiteral("rectangular"),
        QStringLiteral("Bartlett"),       QStringLiteral("Bartlett-Hann"),
        QStringLiteral("Nuttall")};
    const int index = windows.indexOf(window);
    // The list's last entry, "Blackman-Nuttall", and anything else.
    return QString::number(index >= 0 ? index : 11);
}

// Where a map has a last entry that stands for every other text.
QString mappedOr(const QString &mapped, const char *otherwise)
{
    return mapped.isEmpty() ? QString::fromLatin1(otherwise) : mapped;
}

} // namespace

// ------------------------------------------------------------------ denoisers

bool AvisynthDenoising::addDenoising(QStringList &script, const QString &clip)
{
    if (!flag(QStringLiteral("useAvsDenoiser")))
        return false;
    // Written before the settings are checked, so this comment stays in the script even if the
    // denoiser is refused or its name is unknown.
    addComment(script, QStringLiteral("denoising"));
    const QString denoiser = choice(QStringLiteral("avsDenoiser"));
    trace(QStringLiteral("   adding denoising"), denoiser);
    if (denoiser == QLatin1String("dfttest"))
        return addDfttest(script, clip);
    if (denoiser == QLatin1String("fft3dfilter"))
        return addFft3d(script, clip, false);
    if (denoiser == QLatin1String("fft3dgpu"))
        return addFft3d(script, clip, true);
    if (denoiser == QLatin1String("VagueDenoiser"))
        return addVagueDenoiser(script, clip);
    if (denoiser == QLatin1String("Deen"))
        return addDeen(script, clip);
    if (denoiser == QLatin1String("Deathray"))
        return addDeathray(script, clip);
    return false;
}

// Tells whether the picture is progressive at the place where the filter will stand. The order of
// the tests matters: progressive input decides at once, and the position before the deinterlacer
// has to be ruled out before the deinterlacing settings may count.
bool AvisynthDenoising::countsAsProgressive() const
{
    if (m_progressiveInput)
        return true;
    // Before the deinterlacer an interlaced input is always still interlaced.
    if (flag(QStringLiteral("avisynthDenoiseBeforeDeinterlace")))
        return false;
    // Automatic deinterlacing counts only if something will really be done. With autoDeinterlace
    // on, fieldMatch off and deinterlacer "none" the result is false; with fieldMatch on it is
    // true whatever the deinterlacer.
    return flag(QStringLiteral("deinterlace"))
           || (flag(QStringLiteral("autoDeinterlace"))
               && (flag(QStringLiteral("fieldMatch")) || choice(QStringLiteral("deinterlacer")) != QLatin1String("none")));
}

// The filter must have been built without a clip, as line(QString(), ...), because the prefix for
// the clip is put in front here. Plugins of the filter, MT mode and conversion have to be in the
// script already. The names a, g_mask and filtering are fixed, so each call with darkOnly assigns
// them anew.
void AvisynthDenoising::writeFilter(QStringList &script, const QString &clip, const FilterLine &filter, bool darkOnly,
                                    bool wrapInterlaced)
{
    QString prefix = clipCallPrefix(clip);
    if (darkOnly) {
        // An inverted luma mask: the denoised picture in dark areas (full at
        // 16 and below, none from 128 up), the untouched copy elsewhere.
        load(script, {QStringLiteral("mt_masktools-26.dll")});
        // The expression is in postfix form. Luma 72 gives (72 - 16) * 255 / 112 = 127.5, about
        // half, so after mt_invert() the two pictures are mixed roughly equally there. Between 16
        // and 128 the mix changes evenly, without a visible edge at either limit.
        const QString mask = QStringLiteral("mt_lut(\"x 128 >= 255 x 16 <= 0 x 16 - 255 * 112 / ? ?\").mt_invert()");
        if (clip.isEmpty()) {
            script << QStringLiteral("a = last") << QStringLiteral("g_mask = ") + mask;
            // The result goes to a variable of its own so that the implicit clip stays untouched
            // until the merge line replaces it.
            prefix = QStringLiteral("filtering = ");
        } else {
            // A named clip is overwritten by the filter line, so its unfiltered state has to be
            // kept in "a" and the mask taken from it before that.
            script << QStringLiteral("a = ") + clip << QStringLiteral("g_mask = ") + clip + QLatin1Char('.') + mask;
        }
    }
    QString call = filter.text();
    if (wrapInterlaced && !countsAsProgressive()) {
        // Imported just when the wrapper is used, and ahead of the line that calls it.
        m_pluginHandler.import(script, noFolder, QStringLiteral("ApplyInterlacedFilter.avs"));
        // The wrapper takes the filter call as a string. Triple quotes are needed because the call
        // can contain quotes itself, such as Deen's method "a2d".
        call = QStringLiteral("ApplyInterlacedFilter(\"\"\"") + call + QStringLiteral("\"\"\")");
    }
    appendLine(script, prefix + call);
    if (darkOnly) {
        // mt_merge takes the second clip where the mask is 255 and the first where it is 0, so the
        // denoised picture must be the second argument.
        script << (clip.isEmpty() ? QStringLiteral("mt_merge(a, filtering, g_mask)")
                                  : clip + QStringLiteral(" = mt_merge(a, ") + clip + QStringLiteral(", g_mask)"));
    }
}

bool AvisynthDenoising::addDfttest(QStringList &script, const QString &clip)
{
    // "4" covers the remaining list entry and any unknown text, so the type is not a reason for a
    // refusal.
    const QString ftype = mappedOr(mapChoice(choice(QStringLiteral("dfttestTyp")), {{"wiener filter", "0"},
                                                                                  {"hard threshold", "1"},
                                                                                  {"multiplier", "2"},
                                                                                  {"multiplier switched", "3"}}),
                                   "4");
    FilterLine filter = line(QString(), QStringLiteral("dfttest"));
    filter.boolean(QStringLiteral("Y"), QStringLiteral("dfttestY"))
        .boolean(QStringLiteral("U"), QStringLiteral("dfttestU"))
        .boolean(QStringLiteral("V"), QStringLiteral("dfttestV"))
        .fixed(QStringLiteral("ftype"), ftype)
        .number(QStringLiteral("sigma"), QStringLiteral("dfttestSigma"))
        .number(QStringLiteral("sigma2"), QStringLiteral("dfttestSigma2"))
        .fixed(QStringLiteral("swin"), dfttestWindowNumber(choice(QStringLiteral("dfttestWindowS"))))
        .fixed(QStringLiteral("twin"), dfttestWindowNumber(choice(QStringLiteral("dfttestWindowT"))));
    if (!accept(filter, QStringLiteral("dfttest")))
        return false;
    // dfttest uses this FFTW library, so it is loaded before the plugin.
    m_pluginHandler.loadDll(script, noFolder, QStringLiteral("libfftw3f-3.dll"), false);
    load(script, {QStringLiteral("dfttest.dll")});
    addSetMTMode(script, QStringLiteral("2"));
    // Comes before writeFilter so that the untouched copy, the mask and the denoised picture all
    // derive from the converted clip; merging needs them in the same format.
    convertToYv12(script, clip);
    writeFilter(script, clip, filter, flag(QStringLiteral("denoiseOnlyDark")), true);
    return true;
}

// Serves both the processor and the graphics card variant. Their settings share the endings and
// differ in the prefix: "Sigma" is read from fft3dSigma or from fft3dGpuSigma.
bool AvisynthDenoising::addFft3d(QStringList &script, const QString &clip, bool gpu)
{
    const QString key = gpu ? QStringLiteral("fft3dGpu") : QStringLiteral("fft3d");
    const QString name = gpu ? QStringLiteral("FFT3DGPU") : QStringLiteral("FFT3DFilter");
    FilterLine filter = line(QString(), name);
    filter.number(QStringLiteral("sigma"), key + QStringLiteral("Sigma"))
        .number(QStringLiteral("beta"), key + QStringLiteral("Beta"));
    // Each further sigma has a switch and a value of its own: for "2" these are fft3dSigma2 and
    // fft3dSigma2Value, written as sigma2. Without the switch the argument is left out and the
    // filter's default applies.
    for (const char *sigma : {"2", "3", "4"}) {
        const QString sigmaKey = key + QStringLiteral("Sigma") + QLatin1String(sigma);
        if (flag(sigmaKey))
            filter.number(QStringLiteral("sigma") + QLatin1String(sigma), sigmaKey + QStringLiteral("Value"));
    }
    filter.mapped(QStringLiteral("bw"), key + QStringLiteral("BlockWidth"), blockSides)
        .mapped(QStringLiteral("bh"), key + QStringLiteral("BlockHeight"), blockSides)
        .number(QStringLiteral("bt"), key + QStringLiteral("BlockMode"))
        .number(QStringLiteral("sharpen"), key + QStringLiteral("Sharpen"))
        .number(QStringLiteral("plane"), key + QStringLiteral("Plane"));
    if (gpu) {
        filter.number(QStringLiteral("mode"), QStringLiteral("fft3dGpuMode"));
        // The border size is written for mode 2 alone; with the other modes its setting is not
        // even checked.
        if (choice(QStringLiteral("fft3dGpuMode")) == QLatin1String("2"))
            filter.number(QStringLiteral("bordersize"), QStringLiteral("fft3dGpuBorderSize"));
        filter.number(QStringLiteral("precision"), QStringLiteral("fft3dGpuPrecision"));
    }
    // The filter is told about interlacing through its own argument. Here m_deinterlaceNeeded
    // alone is enough for "progressive", which the test in writeFilter does not consider.
    const bool progressive = countsAsProgressive() || m_deinterlaceNeeded;
    filter.fixed(QStringLiteral("interlaced"), progressive ? QStringLiteral("false") : QStringLiteral("true"));
    if (!accept(filter, name))
        return false;
    if (gpu) {
        load(script, {QStringLiteral("FFT3dGPU.dll")});
    } else {
        // FFTW is needed by the processor variant alone and has to be loaded before FFT3DFilter.
        m_pluginHandler.loadDll(script, noFolder, QStringLiteral("fftw3.dll"), false);
        m_pluginHandler.loadDll(script, noFolder, QStringLiteral("libfftw3f-3.dll"), false);
        load(script, {QStringLiteral("FFT3DFilter.dll")});
    }
    addSetMTMode(script, gpu ? QStringLiteral("6") : QStringLiteral("2"));
    // The last argument is false because the filter treats interlaced video itself; wrapping it as
    // well would separate the fields twice.
    writeFilter(script, clip, filter, flag(QStringLiteral("denoiseOnlyDark")), false);
    return true;
}

bool AvisynthDenoising::addVagueDenoiser(QStringList &script, const QString &clip)
{
    // The numbers start at -1, so they are not the positions in the list. "4" stands for the last
    // method and for any unknown text.
    const QString method = mappedOr(mapChoice(choice(QStringLiteral("vagueMethod")), {{"No thresholding", "-1"},
                                                                                    {"Hard Thresholding", "0"},
                                                                                    {"Soft Thresholding", "1"},
                                                                                    {"Adaptive Thresholding", "2"},
                                                                                    {"Qian's Thresholding", "3"}}),
                                    "4");
    const QString wavelet = mappedOr(mapChoice(choice(QStringLiteral("vagueWavelet")),
                                               {{"Cohen-Daubechies-Feauveau 9/7", "1"}, {"Brislawn 10/10", "2"}}),
                                     "3");
    FilterLine filter = line(QString(), QStringLiteral("VagueDenoiser"));
    filter.number(QStringLiteral("threshold"), QStringLiteral("vagueThreshold"))
        .fixed(QStringLiteral("method"), method)
        .number(QStringLiteral("nsteps"), QStringLiteral("vagueNsteps"))
        .number(QStringLiteral("chromaT"), QStringLiteral("vagueChromaT"))
        .fixed(QStringLiteral("wavelet"), wavelet)
        .boolean(QStringLiteral("Wiener"), QStringLiteral("vagueWiener"));
    // wratio belongs to the Wiener step, so a bad value in it cannot cause a refusal while that
    // step is off.
    if (flag(QStringLiteral("vagueWiener")))
        filter.number(QStringLiteral("wratio"), QStringLiteral("vagueWratio"));
    filter.number(QStringLiteral("percent"), QStringLiteral("vaguePercent"));
    if (!accept(filter, QStringLiteral("VagueDenoiser")))
        return false;
    load(script, {QStringLiteral("VagueDenoiser.dll")});
    writeFilter(script, clip, filter, flag(QStringLiteral("denoiseOnlyDark")), true);
    return true;
}

bool AvisynthDenoising::addDeen(QStringList &script, const QString &clip)
{
    FilterLine filter = line(QString(), QStringLiteral("Deen"));
    // These are positional arguments without names, so their order is part of the call: method,
    // mode, luma threshold, chroma threshold and, where it applies, the temporal influence at the
    // end.
    filter
        .mappedArgument(QStringLiteral("deenMethod"),
                        {{"a2d", "\"a2d\""}, {"a3d", "\"a3d\""}, {"m2d", "\"m2d\""}, {"c3d", "\"c3d\""}})
        .numberArgument(QStringLiteral("deenMode"))
        .numberArgument(QStringLiteral("deenThresholdY"))
        .numberArgument(QStringLiteral("deenThresholdUV"));
    // The two-dimensional methods take the temporal influence too.
    if (choice(QStringLiteral("deenMethod")).contains(QLatin1Char('2')))
        filter.numberArgument(QStringLiteral("deenTemporalInfluence"));
    if (!accept(filter, QStringLiteral("Deen")))
        return false;
    load(script, {QStringLiteral("Deen.dll")});
    addSetMTMode(script, QStringLiteral("2"));
    convertToYv12(script, clip);
    writeFilter(script, clip, filter, flag(QStringLiteral("denoiseOnlyDark")), true);
    return true;
}

bool AvisynthDenoising::addDeathray(QStringList &script, const QString &clip)
{
    // Each argument only where it differs from the filter's own default.
    const auto differs = [this](const char *key, double standard) {
        // Without a model everything counts as different, so each argument is then added through
        // the normal check. The exact comparison of doubles works because the defaults are the
        // whole numbers 0 and 1.
        return !m_filteringModel || m_filteringModel->getDouble(QLatin1String(key)) != standard;
    };
    FilterLine filter = line(QString(), QStringLiteral("Deathray"));
    if (differs("deathrayLumaStrength", 1))
        filter.number(QStringLiteral("hY"), QStringLiteral("deathrayLumaStrength"));
    if (differs("deathrayStrenghtChromaStrength", 1))
        filter.number(QStringLiteral("hUV"), QStringLiteral("deathrayStrenghtChromaStrength"));
    if (differs("deathrayStrenghtLumaRadius", 0))
        filter.number(QStringLiteral("tY"), QStringLiteral("deathrayStrenghtLumaRadius"));
    if (differs("deathrayStrenghtChromaRadius", 0))
        filter.number(QStringLiteral("tUV"), QStringLiteral("deathrayStrenghtChromaRadius"));
    if (differs("deathraySigma", 1))
        filter.number(QStringLiteral("s"), QStringLiteral("deathraySigma"));
    if (differs("deathraySamplingFactor", 1))
        filter.number(QStringLiteral("x"), QStringLiteral("deathraySamplingFactor"));
    // For the four switches the default decides which state is written: l, z and b appear when
    // they are off, c when it is on.
    if (!flag(QStringLiteral("deathrayLinearLuma")))
        filter.fixed(QStringLiteral("l"), QStringLiteral("false"));
    if (flag(QStringLiteral("deathrayCorrection")))
        filter.fixed(QStringLiteral("c"), QStringLiteral("true"));
    // Deathray's own name for lowering the weight of the pixel being filtered.
    if (!flag(QStringLiteral("deathrayTargetPixel")))
        filter.fixed(QStringLiteral("z"), QStringLiteral("false"));
    if (!flag(QStringLiteral("deathrayBalanced")))
        filter.fixed(QStringLiteral("b"), QStringLiteral("false"));
    if (!accept(filter, QStringLiteral("Deathray")))
        return false;
    load(script, {QStringLiteral("Deathray.dll")});
    addSetMTMode(script, QStringLiteral("5"));
    convertToYv12(script, clip);
    // Both options are switched off, so denoiseOnlyDark and the interlaced state have no influence
    // on this filter.
    writeFilter(script, clip, filter, false, false);
    return true;
}

// ------------------------------------------------------------------- cleaners

bool AvisynthDenoising::addCnr2(QStringList &script, const QString &clip)
{
    if (!flag(QStringLiteral("useCnr2")))
        return false;
    trace(QStringLiteral("   adding chroma denoising"));
    addComment(script, QStringLiteral("chroma denoising"));
    // Builds one letter per plane in the fixed order Y, U, V, inside quotes: "wide" for Y and V
    // but not for U gives "oxo". Any text other than "wide" counts as x.
    QString mode = QStringLiteral("\"");
    for (const char *plane : {"cnr2ModeY", "cnr2ModeU", "cnr2ModeV"})
        mode += choice(QLatin1String(plane)) == QLatin1String("wide") ? QLatin1Char('o') : QLatin1Char('x');
    mode += QLatin1Char('"');
    // The cleaners that hand their clip over here write the finished line directly with
    // appendLine; putting such a line through writeFilter would add the clip a second time.
    FilterLine filter = line(clip, QStringLiteral("Cnr2"));
    filter.fixed(QStringLiteral("mode"), mode).number(QStringLiteral("scdthr"), QStringLiteral("cnr2SceneChange"));
    // The short names serve twice, as the argument and as the end of the setting's key: ln is read
    // from cnr2ln.
    for (const char *limit : {"ln", "lm", "un", "um", "vn", "vm"})
        filter.number(QLatin1String(limit), QStringLiteral("cnr2") + QLatin1String(limit));
    filter.boolean(QStringLiteral("sceneChroma"), QStringLiteral("cnr2SceneChroma"));
    if (!accept(filter, QStringLiteral("Cnr2")))
        return false;
    load(script, {QStringLiteral("cnr2.dll")});
    addSetMTMode(script, QStringLiteral("2"));
    convertToYv12(script, clip);
    appendLine(script, filter);
    return true;
}

bool AvisynthDenoising::addBifrost(QStringList &script, const QString &clip)
{
    if (!flag(QStringLiteral("useBifrost")))
        return false;
    trace(QStringLiteral("   adding chroma denoising"));
    addComment(script, QStringLiteral("chroma denoising"));
    FilterLine filter = line(clip, QStringLiteral("Bifrost"));
    // A threshold of 10 is left out of the call, as are variation 5 and block sizes of 4 below.
    if (m_filteringModel && m_filteringModel->getDouble(QStringLiteral("bifrostLumaThresh")) != 10) {
        // Checked as the field's number, written in the short form.
        QString reason;
        // fixed takes its text without checking a setting, so the check that number would do has
        // to be made here first.
        if (FilterLine::checkedNumber(m_filteringModel, QStringLiteral("bifrostLumaThresh"), &reason).isNull()) {
            refuse(QStringLiteral("Bifrost"), reason);
            return false;
        }
        // The 'g' format drops trailing zeros: 12.50 is written as 12.5.
        filter.fixed(QStringLiteral("luma_thres"),
                     QString::number(m_filteringModel->getDouble(QStringLiteral("bifrostLumaThresh")), 'g', 6));
    }
    if (choice(QStringLiteral("bifrostVariation")) != QLatin1String("5"))
        filter.number(QStringLiteral("variation"), QStringLiteral("bifrostVariation"));
    if (flag(QStringLiteral("bifrostConservativeMask")))
        filter.fixed(QStringLiteral("conservative_mask"), QStringLiteral("true"));
    // The interlaced value the conversion below works with.
    filter.fixed(QStringLiteral("interlaced"), getsHandledByAutoThroughAvisynth());
    // The key has a capital letter and the argument a small one: bifrostBlockX is written as
    // blockx.
    for (const char *side : {"X", "Y"}) {
        const QString key = QStringLiteral("bifrostBlock") + QLatin1String(side);
        if (!m_filteringModel || m_filteringModel->getInt(key) != 4)
            filter.number(QStringLiteral("block") + QString::fromLatin1(side).toLower(), key);
    }
    // The numbers added above are judged here, before any plugin line is written.
    if (!accept(filter, QStringLiteral("Bifrost")))
        return false;
    load(script, {QStringLiteral("bifrost.dll")});
    addSetMTMode(script, QStringLiteral("2"));
    convertToYv12(script, clip);
    appendLine(script, filter);
    return true;
}

bool AvisynthDenoising::addDeRainbow(QStringList &script, const QString &clip)
{
    if (!flag(QStringLiteral("useDeRainbow")))
        return false;
    trace(QStringLiteral("   adding chroma denoising"));
    addComment(script, QStringLiteral("chroma denoising"));
    FilterLine filter = line(clip, QStringLiteral("DeRainbow"));
    // Compared as text. A value such as "10.0" would be written out, which gives the same
    // threshold as leaving it away.
    if (choice(QStringLiteral("derainbowThresh")) != QLatin1String("10"))
        filter.number(QStringLiteral("thresh"), QStringLiteral("derainbowThresh"));
    if (!accept(filter, QStringLiteral("DeRainbow")))
        return false;
    // DeRainbow is a script function and not a plugin, so its script is imported along with the
    // three plugins given here.
    load(script, {QStringLiteral("MipSmooth.dll"), QStringLiteral("mt_masktools-26.dll"), QStringLiteral("MSharpen.dll")},
         {QStringLiteral("DeRainbow.avs")});
    addSetMTMode(script, QStringLiteral("2"));
    convertToYv12(script, clip);
    appendLine(script, filter);
    return true;
}

bool AvisynthDenoising::addCCD(QStringList &script, const QString &clip)
{
    if (!flag(QStringLiteral("useComcorderColorDenoise")))
        return false;
    trace(QStringLiteral("   adding camcorder color denoise"));
    FilterLine filter = line(QString(), QStringLiteral("VD_CCD"));
    // The filter's own multithreading switch follows the setting itself.
    filter.numberArgument(QStringLiteral("ccdFilterThreshold"))
        .fixedArgument(flag(QStringLiteral("disableMT")) ? QStringLiteral("1") : QStringLiteral("0"));
    if (!accept(filter, QStringLiteral("CCD")))
        return false;
    m_pluginHandler.loadVirtualDubPlugin(script, noFolder, QStringLiteral("ccd_sse2.vdf"), QStringLiteral("CCD"), 0);
    addSetMTMode(script, QStringLiteral("2"));
    QString scanOrder;
    QString interlaced;
    // VirtualDub filters work on RGB32, so this conversion takes the place of the one to YV12 used
    // by most other filters here. It has to come before the filter call.
    m_pluginHandler.callConvertToRGB32(script, clip, scanOrder, interlaced, m_progressiveInput,
                                       m_colorSamplingUnchanged);
    // The dark mask stays off: it is built from luma, and the clip is RGB32 at this point.
    // Interlaced video is wrapped, since the call has no argument for it.
    writeFilter(script, clip, filter, false, true);
    return true;
}

// Checks and writes all four values every time, defaults included. No conversion is added, so the
// filter gets the clip in the format the earlier lines left it in.
bool AvisynthDenoising::addVinverse(QStringList &script, const QString &clip)
{
    if (!flag(QStringLiteral("vinverse")))
        return false;
    trace(QStringLiteral("   adding vinverse"));
    FilterLine filter = line(clip, QStringLiteral("vinverse"));
    filter.number(QStringLiteral("sstr"), QStringLiteral("vinverseStrength"))
        .number(QStringLiteral("amnt"), QStringLiteral("vinverseAmount"))
        .number(QStringLiteral("uv"), QStringLiteral("vinverseChroma"))
        .number(QStringLiteral("scl"), QStringLiteral("vinverseScale"));
    if (!accept(filter, QStringLiteral("vinverse")))
        return false;
    load(script, {QStringLiteral("vinverse.dll")});
    addSetMTMode(script, QStringLiteral("2"));
    appendLine(script, filter);
    return true;
}
