/*
 * Keeps dependent filter settings in step: when the value of one field changes, a rule adjusts the
 * values, limits and enabled states of others in the same model. handleFieldChange looks the field
 * up in m_rules, which addRules fills once at construction, and calls the member function found
 * there. Two static tables drive the common cases, choosing a parameter page and enabling a group
 * of fields, and the remaining rules are written out one by one. Several rules ignore the value
 * passed in and read the model instead, so the model must already hold the new value when a change
 * is reported.
 */
#include "avisynth/AvisynthFilterLogic.h"

#include "core/model/VidraxModel.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdlib>
#include <vector>

namespace {

// Looks the text up at the moment of the call and gives the source text when there is no
// translation. The static tables therefore store source texts and stay valid if the language
// changes after they are built.
QString translated(const char *text)
{
    return QCoreApplication::translate("AvisynthFilterLogic", text);
}

struct PageChoice {
    const char *text;
    int index;
};

// A filter choice and the stack that shows the parameters of the chosen filter.
struct PageRow {
    // Both are field names in the model: the first holds the chosen text, the second receives the
    // page index.
    const char *choice;
    const char *stack;
    std::vector<PageChoice> pages;
    // Page shown when no text matches. A row without pages leads here for any choice.
    int otherIndex;
    bool plainTexts = false; // compared without the translation lookup
};

// Built on the first call and kept for the rest of the run, so the row pointers pageRowOf hands
// out stay valid. The same holds for enableRows.
const std::vector<PageRow> &pageRows()
{
    // A new filter page needs its entry here, otherwise its text falls to the last number of the
    // row. For avsSharpener, LimitedSharpen gives page 0 and any other text page 1; the rows with
    // empty braces always give page 0.
    static const std::vector<PageRow> rows{
        {"avsDenoiser", "avsDenoiseStack",
         {{"dfttest", 1}, {"fft3dfilter", 2}, {"fft3dgpu", 3}, {"VagueDenoiser", 4}, {"Deen", 5}, {"Deathray", 6}},
         0},
        {"grainHandling", "avsGrainStack",
         {{"Removegrain", 1}, {"SPresso", 2}, {"STPresso", 3}, {"TemporalDegrain", 4}, {"DeGrainMedian", 5}},
         0},
        {"deblocker", "deblockerStack", {{"DeblockQED", 1}, {"Unblock", 2}}, 0},
        {"deBandFilter", "deBandStack", {{"Flash3k deband", 0}, {"GradFun2D", 2}}, 2, true},
        {"avsMotionTyp", "avsMotionStack", {{"SalFps3", 1}, {"InterFrame", 2}}, 0},
        {"antiAliasingTyp", "antiAliasingStack", {{"EdgeSmoothFast", 1}, {"maa2", 2}}, 0},
        {"lineDarken", "lineDarkenStack", {{"Hysteria", 0}, {"FastLineDarken", 1}, {"Toon", 2}}, 0},
        {"deringFilter", "avsDeRingingStack", {{"MosquitoNR", 0}, {"HQDering", 1}, {"Undot", 2}}, 0},
        {"deHaloFilter", "deHaloStack", {{"BlindDeHalo", 1}}, 0},
        {"noiseGenerationFilter", "noiseGenerationStack", {{"AddGrain", 1}}, 0},
        {"avsSharpener", "sharpenStack", {{"LimitedSharpen", 0}}, 1},
        {"logoMethod", "logoStack", {{"Logo", 1}}, 0},
        {"restoreFilter", "restoreStack", {}, 0},
        {"fieldMatchFilter", "fieldMatchStack", {}, 0},
        {"stabilizer", "stabilizerStack", {}, 0},
    };
    return rows;
}

const PageRow *pageRowOf(const QString &choice)
{
    for (const PageRow &row : pageRows()) {
        if (choice == QLatin1String(row.choice))
            return &row;
    }
    return nullptr;
}

// A switch and the fields it enables (enabled := value) or disables
// (enabled := !value), written in this order.
struct EnableRow {
    // The field whose value is read as a boolean. A field may stand under more than one trigger,
    // in which case the trigger changed last decides its state.
    const char *trigger;
    QStringList enabledWith;
    QStringList disabledWith;
};

const std::vector<EnableRow> &enableRows()
{
    // Most rows switch their fields on together with the trigger. The second list is for triggers
    // that make other fields pointless: with disableMT on, mtModeThreads and disableDistributor
    // are disabled, and they come back when it is turned off.
    static const std::vector<EnableRow> rows{
        {"useAvsDenoiser",
         {"avsDenoiser", "avsDenoiseStack", "denoiseBeforeRestore", "denoiseBeforeSharpening",
          "avisynthDenoiseBeforeDeinterlace", "denoiseOnlyDark", "denoiseBefore"},
         {}},
        {"handleGrain", {"avsGrainStack", "grainHandling"}, {}},
        {"useDeblocker", {"deblocker", "deblockerStack"}, {}},
        {"useDeband", {"deBandFilter", "deBandStack"}, {}},
        {"useAntiAliasing", {"antiAliasingTyp", "antiAliasingStack"}, {}},
        {"useLineDarken", {"lineDarkenStack", "lineDarken"}, {}},
        {"avsDeRinging", {"deringFilter", "avisynthDeRingingBeforeDeinterlace", "avsDeRingingStack"}, {}},
        {"useDehalo", {"deHaloFilter", "deHaloStack"}, {}},
        {"generateNoise", {"noiseGenerationFilter", "noiseGenerationStack"}, {}},
        {"avsSharpening", {"avsSharpener", "sharpenStack"}, {}},
        {"addLogo", {"logoMethod", "logoStack"}, {}},
        {"useStabilizer", {"stabilizerStack", "stabilizer"}, {}},
        {"fieldMatch", {"fieldMatchStack", "fieldMatchFilter"}, {}},
        {"useHdragc", {"hdragcStack"}, {}},
        {"useTweak", {"colorStack"}, {}},
        {"useLevels", {"levelsWidget"}, {}},
        {"useRGBAdjust", {"rgbAdjustFrame"}, {}},
        {"useComcorderColorDenoise", {"ccdFrame"}, {}},
        {"useEdgeCleaner", {"edgeCleanerWidget"}, {}},
        {"edgeCleanerRepair", {"edgeCleanerRepairMode"}, {}},
        {"useBifrost", {"bifrostConservativeMask"}, {}},
        {"useDeRainbow", {"derainbowThresh"}, {}},
        {"useCnr2", {"cnr2SceneChroma"}, {}},
        {"vinverse", {"vinverseStrength"}, {}},
        {"vagueWiener", {"vagueWratio"}, {}},
        {"addGrainColor", {"addGrainUStrength"}, {}},
        {"avsAddFrameNumber", {"avsAddFrameNumberPosition"}, {}},
        {"useRemovegrainU", {"removegrainU"}, {}},
        {"useRemovegrainV", {"removegrainV"}, {}},
        {"fft3dSigma2", {"fft3dSigma2Value"}, {}},
        {"fft3dSigma3", {"fft3dSigma3Value"}, {}},
        {"fft3dSigma4", {"fft3dSigma4Value"}, {}},
        {"fft3dGpuSigma2", {"fft3dGpuSigma2Value"}, {}},
        {"fft3dGpuSigma3", {"fft3dGpuSigma3Value"}, {}},
        {"fft3dGpuSigma4", {"fft3dGpuSigma4Value"}, {}},
        {"fineSharpEqualAuto", {}, {"fineSharpEqual"}},
        {"qtgmcBob", {}, {"qtgmcSelect"}},
        {"disableMT", {}, {"mtModeThreads", "disableDistributor"}},
        {"temporalDegrainHQDenoise",
         {},
         {"temporalDegrainGpu", "temporalDegrainSigma", "temporalDegrainBlockWidth", "temporalDegrainBlockHeight",
          "tempDegrainFft3dlabel"}},
    };
    return rows;
}

const EnableRow *enableRowOf(const QString &trigger)
{
    for (const EnableRow &row : enableRows()) {
        if (trigger == QLatin1String(row.trigger))
            return &row;
    }
    return nullptr;
}

// Property names: a change of kValue is what starts a rule, while the other two are limits the
// rules write through doSet.
const QString kValue = QStringLiteral("value");
const QString kMinimum = QStringLiteral("minimum");
const QString kMaximum = QStringLiteral("maximum");

} // namespace

// The one shared object is created on the first call, and its constructor fills the rule table, so
// no caller can meet it without rules.
AvisynthFilterLogic *AvisynthFilterLogic::instance()
{
    static AvisynthFilterLogic service;
    return &service;
}

AvisynthFilterLogic::AvisynthFilterLogic()
{
    m_name = QStringLiteral("AvisynthFilterLogic");
    addRules();
}

void AvisynthFilterLogic::addRules()
{
    // Each table row registers its own field, so a new row needs no further line here unless the
    // field wants more than the generic rule.
    for (const PageRow &row : pageRows())
        m_rules.insert(QLatin1String(row.choice), &AvisynthFilterLogic::selectPage);
    for (const EnableRow &row : enableRows())
        m_rules.insert(QLatin1String(row.trigger), &AvisynthFilterLogic::enableGroup);
    // useAvsDenoiser, handleGrain and useHdragc were already registered by the loop over
    // enableRows. Inserting them again replaces that entry, so these lines have to stay behind the
    // loop; the special rules call enableGroup themselves and thus lose nothing.
    m_rules.insert(QStringLiteral("useAvsDenoiser"), &AvisynthFilterLogic::denoiserSwitch);
    m_rules.insert(QStringLiteral("handleGrain"), &AvisynthFilterLogic::grainSwitch);
    m_rules.insert(QStringLiteral("useHdragc"), &AvisynthFilterLogic::hdragcSwitch);
    m_rules.insert(QStringLiteral("logoBlendMode"), &AvisynthFilterLogic::logoBlendMode);
    m_rules.insert(QStringLiteral("fft3dGpuBlockMode"), &AvisynthFilterLogic::fft3dGpuBlockMode);
    for (const char *field : {"denoiseBeforeSharpening", "denoiseBeforeRestore", "avisynthDenoiseBeforeDeinterlace"})
        m_rules.insert(QLatin1String(field), &AvisynthFilterLogic::denoisePlacement);
    m_rules.insert(QStringLiteral("qtgmcUseEzd"), &AvisynthFilterLogic::qtgmcNoiseSwitch);
    m_rules.insert(QStringLiteral("qtgmcUseEzk"), &AvisynthFilterLogic::qtgmcNoiseSwitch);
    m_rules.insert(QStringLiteral("qtgmcEzdValue"), &AvisynthFilterLogic::qtgmcNoisePreset);
    m_rules.insert(QStringLiteral("qtgmcEzkValue"), &AvisynthFilterLogic::qtgmcNoisePreset);
    m_rules.insert(QStringLiteral("qtgmcPreset"), &AvisynthFilterLogic::qtgmcPreset);
    m_rules.insert(QStringLiteral("qtgmcCPreset"), &AvisynthFilterLogic::qtgmcCPreset);
    m_rules.insert(QStringLiteral("qtgmcSourceMatch"), &AvisynthFilterLogic::qtgmcSourceMatch);
    m_rules.insert(QStringLiteral("fft3dSigma"), &AvisynthFilterLogic::fft3dSigma);
    m_rules.insert(QStringLiteral("fft3dGpuSigma"), &AvisynthFilterLogic::fft3dSigma);
    m_rules.insert(QStringLiteral("removegrainMode"), &AvisynthFilterLogic::removegrainMode);
    m_rules.insert(QStringLiteral("temporalDegrainBlockSize"), &AvisynthFilterLogic::temporalDegrainBlockSize);
    m_rules.insert(QStringLiteral("tdecimateCycle"), &AvisynthFilterLogic::tdecimateCycle);
    // Both fields share one rule because the enabled states depend on the two values together. The
    // same goes for the flash3kdb, qtgmc noise and output size pairs.
    m_rules.insert(QStringLiteral("tdecimateMode"), &AvisynthFilterLogic::tdecimateEnabling);
    m_rules.insert(QStringLiteral("tdecimateCycleR"), &AvisynthFilterLogic::tdecimateEnabling);
    m_rules.insert(QStringLiteral("deenMethod"), &AvisynthFilterLogic::deenMethod);
    m_rules.insert(QStringLiteral("lsSharpenMode"), &AvisynthFilterLogic::lsSharpenMode);
    m_rules.insert(QStringLiteral("yadifmodMode"), &AvisynthFilterLogic::yadifmodMode);
    m_rules.insert(QStringLiteral("outputWidth"), &AvisynthFilterLogic::outputSize);
    m_rules.insert(QStringLiteral("outputHeight"), &AvisynthFilterLogic::outputSize);
    m_rules.insert(QStringLiteral("adjustColorMatrixOutByOutputRes"), &AvisynthFilterLogic::colorMatrix);
    m_rules.insert(QStringLiteral("flash3kdbSMode"), &AvisynthFilterLogic::flash3kdb);
    m_rules.insert(QStringLiteral("flash3kdbPrecision"), &AvisynthFilterLogic::flash3kdb);
    m_rules.insert(QStringLiteral("inputTyp"), &AvisynthFilterLogic::inputTyp);
}

void AvisynthFilterLogic::handleFieldChange(VidraxModel *model, const QString &field, const QString &property,
                                            const QVariant &value)
{
    // Changes to limits or other properties end here, so the limits the rules write with doSet do
    // not start further rules.
    if (property != kValue)
        return;
    // A field without a rule yields a null member pointer and is ignored. The rules use model
    // unchecked, so it must not be null.
    const Rule rule = m_rules.value(field);
    if (rule)
        (this->*rule)(model, field, value);
}

// --- page selection and enabling --------------------------------------------

void AvisynthFilterLogic::showPageOf(VidraxModel *model, const QString &choiceField, const QString &text)
{
    // With deblocker set to Unblock, deblockerStack gets 2; with a text the row does not list it
    // gets 0, the fallback. A field that has no row leaves the model untouched.
    const PageRow *row = pageRowOf(choiceField);
    if (!row)
        return;
    int index = row->otherIndex;
    for (const PageChoice &page : row->pages) {
        // The deBandFilter row is matched against the literal text, the others against the
        // translation, so the comparison has to follow the form in which the field holds its
        // choice.
        const QString pageText = row->plainTexts ? QString::fromLatin1(page.text) : translated(page.text);
        if (text == pageText) {
            index = page.index;
            break;
        }
    }
    setValue(model, QLatin1String(row->stack), index);
}

void AvisynthFilterLogic::selectPage(VidraxModel *model, const QString &field, const QVariant &value)
{
    showPageOf(model, field, value.toString());
}

void AvisynthFilterLogic::enableGroup(VidraxModel *model, const QString &field, const QVariant &value)
{
    const EnableRow *row = enableRowOf(field);
    if (!row)
        return;
    // One value drives both lists in opposite directions: qtgmcBob switched on disables
    // qtgmcSelect, switched off it enables it.
    const bool on = value.toBool();
    for (const QString &key : row->enabledWith)
        setEnabled(model, key, on);
    for (const QString &key : row->disabledWith)
        setEnabled(model, key, !on);
}

void AvisynthFilterLogic::denoiserSwitch(VidraxModel *model, const QString &field, const QVariant &value)
{
    enableGroup(model, field, value);
    // The switch does not alter the filter choice, so the page is set again from the choice the
    // model holds. This happens on switching off as well. grainSwitch works the same way.
    showPageOf(model, QStringLiteral("avsDenoiser"), model->getString(QStringLiteral("avsDenoiser")));
}

void AvisynthFilterLogic::grainSwitch(VidraxModel *model, const QString &field, const QVariant &value)
{
    enableGroup(model, field, value);
    showPageOf(model, QStringLiteral("grainHandling"), model->getString(QStringLiteral("grainHandling")));
}

void AvisynthFilterLogic::hdragcSwitch(VidraxModel *model, const QString &field, const QVariant &value)
{
    enableGroup(model, field, value);
    // The page is set to 1 whichever way the switch went; enableGroup has already settled whether
    // it can be used.
    setValue(model, QStringLiteral("hdragcStack"), 1);
}

void AvisynthFilterLogic::logoBlendMode(VidraxModel *model, const QString &, const QVariant &value)
{
    const QString mode = value.toString();
    // The chroma option is open for these two blend modes and disabled for the rest. The mode
    // arrives as translated text, so it is compared with translations.
    setEnabled(model, QStringLiteral("logoDisplayChroma"), mode == translated("Screen") || mode == translated("Multiply"));
}

void AvisynthFilterLogic::fft3dGpuBlockMode(VidraxModel *model, const QString &, const QVariant &value)
{
    setEnabled(model, QStringLiteral("fft3dGpuBorderSize"), value.toInt() == 2);
}

// --- exclusions and presets ---------------------------------------------------

void AvisynthFilterLogic::denoisePlacement(VidraxModel *model, const QString &field, const QVariant &value)
{
    // Switching a placement off leaves the others alone. It also ends the matter at once if the
    // false values written below are themselves reported as changes.
    if (!value.toBool())
        return;
    const QString restore = QStringLiteral("denoiseBeforeRestore");
    const QString sharpening = QStringLiteral("denoiseBeforeSharpening");
    const QString deinterlace = QStringLiteral("avisynthDenoiseBeforeDeinterlace");
    // At most one of the three placements stays on: switching on denoiseBeforeRestore clears the
    // other two. A fourth placement would have to be added to each branch and registered in
    // addRules.
    QStringList others;
    if (field == sharpening)
        others << restore << deinterlace;
    else if (field == restore)
        others << sharpening << deinterlace;
    else
        others << restore << sharpening;
    for (const QString &other : others)
        setValue(model, other, false);
}

void AvisynthFilterLogic::qtgmcNoiseSwitch(VidraxModel *model, const QString &field, const QVariant &value)
{
    const bool on = value.toBool();
    const bool denoise = field == QLatin1String("qtgmcUseEzd");
    // qtgmcUseEzd and qtgmcUseEzk exclude each other, so switching one on clears the other;
    // switching one off leaves both off. The other is cleared before qtgmcNoisePreset reads the
    // pair from the model.
    if (on)
        setValue(model, denoise ? QStringLiteral("qtgmcUseEzk") : QStringLiteral("qtgmcUseEzd"), false);
    setEnabled(model, denoise ? QStringLiteral("qtgmcEzdValue") : QStringLiteral("qtgmcEzkValue"), on);
    qtgmcNoisePreset(model, field, value);
}

void AvisynthFilterLogic::qtgmcNoisePreset(VidraxModel *model, const QString &, const QVariant &)
{
    // A switch counts only together with a value above zero. With qtgmcUseEzd on at 0 and
    // qtgmcUseEzk off, the noise preset stays disabled; raising qtgmcEzdValue to 1.5 enables it.
    const bool denoise = model->getBool(QStringLiteral("qtgmcUseEzd"))
                         && model->getDouble(QStringLiteral("qtgmcEzdValue")) > 0;
    const bool keepGrain = model->getBool(QStringLiteral("qtgmcUseEzk"))
                           && model->getDouble(QStringLiteral("qtgmcEzkValue")) > 0;
    setEnabled(model, QStringLiteral("qtgmcNoisePreset"), denoise || keepGrain);
}

void AvisynthFilterLogic::qtgmcPreset(VidraxModel *model, const QString &, const QVariant &value)
{
    const QString preset = value.toString();
    const bool custom = preset == translated("Custom");
    setEnabled(model, QStringLiteral("qtgmcCustomStack"), custom);
    // A named preset is copied to qtgmcCPreset, whose own rule fills in the detail fields. Custom
    // leaves the last copied preset and its details as the starting point.
    if (!custom)
        setValue(model, QStringLiteral("qtgmcCPreset"), preset);
}

void AvisynthFilterLogic::qtgmcCPreset(VidraxModel *model, const QString &, const QVariant &value)
{
    const QString preset = value.toString();
    // Medium, Slow and Slower give 1, Very Slow gives 2 and Placebo 3. Any other text, the faster
    // presets and unknown ones alike, keeps 0.
    int tr2 = 0;
    if (preset == translated("Medium") || preset == translated("Slow") || preset == translated("Slower"))
        tr2 = 1;
    else if (preset == translated("Very Slow"))
        tr2 = 2;
    else if (preset == translated("Placebo"))
        tr2 = 3;
    setValue(model, QStringLiteral("qtgmcInputTyp"), 0);
    setValue(model, QStringLiteral("qtgmcTr2"), tr2);
    // Source match is written before sharpness, and its rule leaves sharpness alone for off, so
    // the 1.0 below is what remains. Choosing a preset overwrites whatever was set by hand in
    // these fields.
    setValue(model, QStringLiteral("qtgmcSourceMatch"), translated("off"));
    setValue(model, QStringLiteral("qtgmcSharpness"), 1.0);
    setValue(model, QStringLiteral("qtgmcNoisePreset"), translated("Fast"));
    setValue(model, QStringLiteral("qtgmcLossless"), translated("off"));
}

void AvisynthFilterLogic::qtgmcSourceMatch(VidraxModel *model, const QString &, const QVariant &value)
{
    // Going back to off does not restore the earlier sharpness; the 0.2 stays until a preset or
    // the user changes it.
    if (value.toString() != translated("off"))
        setValue(model, QStringLiteral("qtgmcSharpness"), 0.2);
}

// --- values and limits that follow others --------------------------------------

void AvisynthFilterLogic::fft3dSigma(VidraxModel *model, const QString &field, const QVariant &value)
{
    // A separately switched-on sigma keeps its own value.
    for (int k = 2; k <= 4; ++k) {
        // The names are put together from the changed field: fft3dSigma with k = 2 gives the
        // switch fft3dSigma2 and the value fft3dSigma2Value, and fft3dGpuSigma gives the fft3dGpu
        // names. Renaming one of these fields breaks the link without a compile error.
        const QString sigma = field + QString::number(k);
        if (!model->getBool(sigma))
            setValue(model, sigma + QStringLiteral("Value"), value.toDouble());
    }
}

void AvisynthFilterLogic::removegrainMode(VidraxModel *model, const QString &, const QVariant &value)
{
    const int mode = value.toInt();
    // The U and V modes follow the main mode as long as their own switch is off, one independently
    // of the other.
    if (!model->getBool(QStringLiteral("useRemovegrainV")))
        setValue(model, QStringLiteral("removegrainV"), mode);
    if (!model->getBool(QStringLiteral("useRemovegrainU")))
        setValue(model, QStringLiteral("removegrainU"), mode);
}

void AvisynthFilterLogic::temporalDegrainBlockSize(VidraxModel *model, const QString &, const QVariant &value)
{
    // The size comes as text. 16 gives a largest overlap of 8, an odd 7 gives 3 by integer
    // division, and a text that is no number reads as 0, which also makes the limit 0.
    const int size = value.toString().trimmed().toInt(nullptr, 10);
    doSet(model, QStringLiteral("temporalDegrainBlockOverlap"), kMaximum, size / 2);
}

void AvisynthFilterLogic::tdecimateCycle(VidraxModel *model, const QString &, const QVariant &value)
{
    // The number of frames dropped has to stay below the cycle length: a cycle of 5 allows up to
    // 4.
    doSet(model, QStringLiteral("tdecimateCycleR"), kMaximum, value.toInt() - 1);
}

void AvisynthFilterLogic::tdecimateEnabling(VidraxModel *model, const QString &, const QVariant &)
{
    // Both values come from the model, as the rule runs for a change of either. In mode 2 the rate
    // replaces the cycle fields. In mode 0, tdecimateVidrax is open while tdecimateCycleR is 1 and
    // closes when it becomes 2.
    const int mode = model->getInt(QStringLiteral("tdecimateMode"));
    const int cycleR = model->getInt(QStringLiteral("tdecimateCycleR"));
    setEnabled(model, QStringLiteral("tdecimateCycleR"), mode != 2);
    setEnabled(model, QStringLiteral("tdecimateCycle"), mode != 2);
    setEnabled(model, QStringLiteral("tdecimateVidrax"), mode != 2 && cycleR == 1);
    setEnabled(model, QStringLiteral("tdecimateRate"), mode == 2);
}

void AvisynthFilterLogic::deenMethod(VidraxModel *model, const QString &, const QVariant &value)
{
    const QString method = value.toString();
    const QString mode = QStringLiteral("deenMode");
    if (method == QLatin1String("c3d") || method == QLatin1String("a3d")) {
        // The limits are moved before the value is written, so that 0 already lies inside the
        // range. The method names are compared as they are, without translation.
        doSet(model, mode, kMinimum, 0);
        doSet(model, mode, kMaximum, 1);
        setValue(model, mode, 0);
        setEnabled(model, QStringLiteral("deenTemporalInfluence"), true);
    } else {
        doSet(model, mode, kMinimum, 1);
        doSet(model, mode, kMaximum, 7);
        setEnabled(model, QStringLiteral("deenTemporalInfluence"), false);
    }
}

void AvisynthFilterLogic::lsSharpenMode(VidraxModel *model, const QString &, const QVariant &value)
{
    const QString mode = value.toString();
    const bool unsharp = mode == translated("UnsharpMask");
    setEnabled(model, QStringLiteral("lsharpUnsharpRadius"), unsharp);
    const bool wide = unsharp || mode == translated("Range sharpening") || mode == translated("Non-linear sharpening");
    // The limit has to be raised before the strength is set: the 160 for UnsharpMask would lie
    // above a limit of 100 left by another mode. The strength is reset on each mode change, so a
    // value set by hand is lost.
    doSet(model, QStringLiteral("lssharpStrength"), kMaximum, wide ? 8196 : 100);
    setValue(model, QStringLiteral("lssharpStrength"), unsharp ? 160 : 100);
}

void AvisynthFilterLogic::yadifmodMode(VidraxModel *model, const QString &, const QVariant &value)
{
    const int mode = value.toInt();
    // Modes 1 and 3 take the field values -2, 2 and 3, the other modes -1, 0 and 1. The list is
    // handed over as one text, such as -2 ### 2 ### 3, so the separator must match what the reader
    // of elements splits on.
    const bool doubleRate = mode == 1 || mode == 3;
    const QString field = QStringLiteral("nnediField");
    const QStringList elements = doubleRate ? QStringList{QStringLiteral("-2"), QStringLiteral("2"), QStringLiteral("3")}
                                            : QStringList{QStringLiteral("-1"), QStringLiteral("0"), QStringLiteral("1")};
    doSet(model, field, QStringLiteral("elements"), elements.join(QStringLiteral(" ### ")));
    // The absolute value lets one comparison cover both signs. Moving to mode 1 with -1 selected
    // gives 1, below 2, so -2 is chosen; moving to mode 0 with 3 selected gives -1. A value that
    // fits the new list, such as 2 in mode 3, is kept.
    const int current = std::abs(model->getInt(field));
    if (doubleRate && current < 2)
        setValue(model, field, QStringLiteral("-2"));
    else if (!doubleRate && current > 1)
        setValue(model, field, QStringLiteral("-1"));
}

void AvisynthFilterLogic::outputSize(VidraxModel *model, const QString &field, const QVariant &value)
{
    // The output size also decides the automatic colour matrix, so that rule runs first. Both
    // sizes are then read from the model, whichever of them changed.
    colorMatrix(model, field, value);
    // 48 is the smallest output size; it leaves the offset limits alone.
    const int width = model->getInt(QStringLiteral("outputWidth"));
    const int height = model->getInt(QStringLiteral("outputHeight"));
    // A width of 1280 lets the logo move up to 1280 to the side, while 48 keeps the limit set
    // before.
    if (width > 48)
        doSet(model, QStringLiteral("logoXOffset"), kMaximum, width);
    if (height > 48)
        doSet(model, QStringLiteral("logoYOffset"), kMaximum, height);
}

void AvisynthFilterLogic::colorMatrix(VidraxModel *model, const QString &, const QVariant &)
{
    const bool automatic = model->getBool(QStringLiteral("adjustColorMatrixOutByOutputRes"));
    // The target matrix can be picked by hand when the conversion is on and the automatic choice
    // is off. Without the automatic choice the rule stops after this and keeps the matrix as it
    // is.
    setEnabled(model, QStringLiteral("colorMatrixTo"), model->getBool(QStringLiteral("useColorMatrix")) && !automatic);
    if (!automatic)
        return;
    // In 64 bits, so that no size the fields allow can overflow the product.
    const qint64 pixels = qint64(model->getInt(QStringLiteral("outputWidth")))
                          * model->getInt(QStringLiteral("outputHeight"));
    // The bound is 414720 pixels and belongs to Rec.601: 720x576 stays there, while 1280x720 with
    // 921600 gives Rec.709. Only the product counts, not width or height alone.
    setValue(model, QStringLiteral("colorMatrixTo"), pixels > 720 * 576 ? translated("Rec.709") : translated("Rec.601"));
}

void AvisynthFilterLogic::flash3kdb(VidraxModel *model, const QString &, const QVariant &)
{
    // Both texts are read from the model, so a change of either field gives the same result.
    const bool noDither = model->getString(QStringLiteral("flash3kdbSMode")) == translated("no dither");
    const bool lowPrecision = model->getString(QStringLiteral("flash3kdbPrecision")) == translated("Low precision");
    // Without dithering all seven fields are disabled, flash3kdbPrecision among them. With
    // dithering but low precision, the three thresholds stay disabled and the four fields here are
    // open.
    for (const char *field : {"flash3kdbDitherY", "flash3kdbDitherC", "flash3kdbDynDitherNoise", "flash3kdbPrecision"})
        setEnabled(model, QLatin1String(field), !noDither);
    for (const char *field : {"flash3kdbYthresh", "flash3kdbCbthresh", "flash3kdbCrthresh"})
        setEnabled(model, QLatin1String(field), !noDither && !lowPrecision);
}

void AvisynthFilterLogic::inputTyp(VidraxModel *model, const QString &, const QVariant &value)
{
    // Acts on a change to DVD while avisynth is off, and then puts the deinterlacer page back to
    // 0. Other input types leave the page alone.
    if (value.toString() == QLatin1String("DVD") && !model->getBool(QStringLiteral("avisynth")))
        setValue(model, QStringLiteral("customDeinterlacerStack"), 0);
}
