/*
 * Binds the AviSynth filter form to the fields of the filtering model and adds a page menu, a
 * reset of one group of settings and the choice of a logo file. The constructor builds the form;
 * init then stores the mediator, passes it the excluded fields, registers the widgets, builds the
 * menu and disables the settings without effect. Values travel between form and model through the
 * mediator, and the button slots read and write model fields by name instead of asking the
 * widgets. Widgets are found by object name, so the form must exist before init runs. Slots that
 * need the mediator return early while there is none.
 */
#include "avisynth/AvisynthFilterWidget.h"

#include "ui_AvisynthFilterWidget.h"

#include "core/gui/ModelGuiMediator.h"
#include "core/gui/Presenter.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/Messaging.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>

namespace {

// The page menu: label and page object name, paired by position. The labels
// are the elements of "avisynthStackElements", never translated, so the
// mediator finds the page by the label.
const QStringList menuLabels{QStringLiteral("Color"), QStringLiteral("DeBlock-/Band"), QStringLiteral("DeNoise"),
                             QStringLiteral("DeHalo/-Ring"), QStringLiteral("Frame"), QStringLiteral("Grain"),
                             QStringLiteral("Line"), QStringLiteral("Misc"), QStringLiteral("Other"),
                             QStringLiteral("Sharpening")};
// Both lists must have the same length and order, because setupMenu runs over the labels and takes
// the page name at the same index. Index 5, for example, pairs "Grain" with
// avisynthGrainHandlingPage. Each name must equal the object name of a page in the form's stacked
// widget; with a different spelling the indicator finds no title for that page and shows "()".
const QStringList menuPageNames{QStringLiteral("avisynthColorPage"), QStringLiteral("avisynthDeblockerPage"),
                                QStringLiteral("avisynthDenoiserPage"), QStringLiteral("avisynthDeHaloPage"),
                                QStringLiteral("avisynthFrameFixPage"), QStringLiteral("avisynthGrainHandlingPage"),
                                QStringLiteral("avisynthLinePage"), QStringLiteral("avisynthMiscPage"),
                                QStringLiteral("avisynthOtherPage"), QStringLiteral("avisynthSharpeningPage")};

// One row is one registration, so a field may stand in several rows and a control can bring its
// label along: colorMatrixFrom is paired with both cmFromLabel and cmFromComboBox. Some rows tie a
// separator label or a whole container widget to a field in the same way, such as vinverseStrength
// with vinverseWidget. Rows are registered from top to bottom.
struct Binding {
    // Name of the model field, spelled exactly as the model knows it. Nothing here checks it
    // against the model.
    const char *field;
    // Object name from the form, not always the same as the field name: sRestoreFrate belongs to
    // sRestoreAdjustFrameRateDoubleSpinBox, while sRestoreAdjustFrameRate belongs to
    // sRestoreFrateCheckBox. Renaming a widget in the form needs the same change here, since the
    // compiler cannot see the link; a name that no longer matches shows up as an error message
    // from registrations at run time.
    const char *widget;
};

// Field and object name of every bound widget of the form.
const Binding bindings[] = {
        {"useColorMatrix", "useColorMatricCheckBox"},
        {"colorMatrixFrom", "cmFromLabel"},
        {"colorMatrixFrom", "cmFromComboBox"},
        {"colorMatrixTo", "cmToLabel"},
        {"colorMatrixTo", "cmToComboBox"},
        {"adjustColorMatrixOutByOutputRes", "cmAdjustOutCheckBox"},
        {"colorMatrixClippingMode", "cmCmLabel"},
        {"colorMatrixClippingMode", "cmClippingComboBox"},
        {"useLevels", "useLevelsCheckBox"},
        {"levelsInputLow", "levelsInputLowSpinBox"},
        {"levelsInputHigh", "levelsInputHighSpinBox"},
        {"levelsOutputLow", "levelOutputLowSpinBox"},
        {"levelsOutputHigh", "levelOutputHighSpinBox"},
        {"levelsGamma", "levelsGammaDoubleSpinBox"},
        {"levelsCoring", "levelsCoringCheckBox"},
        {"levelsDither", "levelsDitherCheckBox"},
        {"useTweak", "avsTweakCheckBox"},
        {"tweakHue", "tweakHueDoubleSpinBox"},
        {"tweakHueStart", "tweakhueStartSpinBox"},
        {"tweakHueEnd", "tweakhueEndSpinBox"},
        {"tweakSaturation", "tweakSaturationDoubleSpinBox"},
        {"tweakSatStart", "tweakSatStartSpinBox"},
        {"tweakSatEnd", "tweakSatEndSpinBox"},
        {"tweakContrast", "tweakContrastDoubleSpinBox"},
        {"tweakBright", "tweakBrightDoubleSpinBox"},
        {"tweakDither", "tweakDitherCheckBox"},
        {"tweakCoring", "tweakCoringCheckBox"},
        {"tweakInterp", "tweakInterpSpinBox"},
        {"useHdragc", "useHdrAgcCheckBox"},
        {"hdragcMinGain", "hdragcMinGainDoubleSpinBox"},
        {"hdragcMaxGain", "hdragcMaxGainDoubleSpinBox"},
        {"hdragcCoefGain", "hdragcCoefGainDoubleSpinBox"},
        {"hdragcAvgLum", "hdragcAvgLumSpinBox"},
        {"hdragcBlackClip", "hdragcBlackClipDoubleSpinBox"},
        {"hdragcMinSat", "hdragcMinSatDoubleSpinBox"},
        {"hdragcMaxSat", "hdragcMaxSatDoubleSpinBox"},
        {"hdragcCoefSat", "hdragcCoefSatDoubleSpinBox"},
        {"hdragcProtect", "hdragcProtectSpinBox"},
        {"hdragcCorrector", "hdragcCorrectorDoubleSpinBox"},
        {"hdragcShift", "hdragcShiftSpinBox"},
        {"hdragcShiftU", "hdragcShiftUSpinBox"},
        {"hdragcShiftV", "hdragcShiftVSpinBox"},
        {"hdragcPasses", "hdragcPassesSpinBox"},
        {"hdragcReducer", "hdragcReducerDoubleSpinBox"},
        {"hdragcAvgWindow", "hdragcAvgWindowSpinBox"},
        {"hdragcResponse", "hdragcResponseSpinBox"},
        {"hdragcFreezer", "hdragcFreezerSpinBox"},
        {"hdragcShadows", "hdragcShadowsCheckBox"},
        {"hdragcDebug", "hdragcDebugCheckBox"},
        {"useRGBAdjust", "useRGBAdjustCheckBox"},
        {"rgbAdjustR", "rgbAdjustRDoubleSpinBox"},
        {"rgbAdjustG", "rgbAdjustGDoubleSpinBox"},
        {"rgbAdjustB", "rgbAdjustBDoubleSpinBox"},
        {"rgbAdjustA", "rgbAdjustADoubleSpinBox"},
        {"rgbAdjustOffsetR", "rgbAdjustOffsetRDoubleSpinBox"},
        {"rgbAdjustOffsetG", "rgbAdjustOffsetGDoubleSpinBox"},
        {"rgbAdjustOffsetB", "rgbAdjustOffsetBDoubleSpinBox"},
        {"rgbAdjustOffsetA", "rgbAdjustOffsetADoubleSpinBox"},
        {"rgbAdjustAnalyze", "rgbAdjustAnalyzeCheckBox"},
        {"rgbAdjustDither", "rgbAdjustDitherCheckBox"},
        {"deblockerStack", "deblockerStackedWidget"},
        {"deBandStack", "deBandStackedWidget"},
        {"useDeblocker", "deblockerCheckBox"},
        {"deblocker", "deblockerComboBox"},
        {"avisynthDeblockBeforeDeinterlace", "deblockBeforeDeinterlaceCheckBox"},
        {"deblockqedEdge", "dqedEdgeLabel"},
        {"deblockqedEdge", "dqedEdgeSpinBox"},
        {"deblockqedInner", "dqedInnerSpinBox"},
        {"deblockqedBorderStrength", "dqedBorderStrengthLabel"},
        {"deblockqedBorderStrength", "dqedBorderStrengthSpinBox"},
        {"deblockqedBorderStrength", "dqedBorderInternSepLabel"},
        {"deblockqedBorderIntern", "dqedBorderInternSpinBox"},
        {"deblockUV", "dqedUvLabel"},
        {"deblockUV", "dqedUvSpinBox"},
        {"deblockqedBlockStrength", "dqedBlockStrengthSpinBox"},
        {"deblockqedBlockStrength", "dqedBlockInternSepLabel"},
        {"deblockqedBlockIntern", "dqedBlockInternSpinBox"},
        {"unblockChroma", "unblockChromaCheckBox"},
        {"unblockPhoto", "unblockPhotoCheckBox"},
        {"unblockCartoon", "unblockCartoonCheckBox"},
        {"useDeband", "deBandCheckBox"},
        {"deBandFilter", "deBandFilterComboBox"},
        {"flash3kdbRange", "f3kdbRangeLabel"},
        {"flash3kdbRange", "f3kdbRangeSpinBox"},
        {"flash3kdbSMode", "f3kdbModeLabel"},
        {"flash3kdbSMode", "f3kdbModeComboBox"},
        {"flash3kdbPrecision", "f3kdbPrecisionLabel"},
        {"flash3kdbPrecision", "f3kdbPrecisionComboBox"},
        {"flash3kdbForceTV", "forceTvCheckBox"},
        {"flash3kdbDynDitherNoise", "f3kdbDynDitherCheckBox"},
        {"flash3kdbBlurFirst", "f3kdbBlurFirstCheckBox"},
        {"flash3kdbYthresh", "yTreshLabel"},
        {"flash3kdbYthresh", "yTreshSpinBox"},
        {"flash3kdbCrthresh", "crTreshLabel"},
        {"flash3kdbCrthresh", "crTreshSpinBox"},
        {"flash3kdbCbthresh", "cbTreshLabel"},
        {"flash3kdbCbthresh", "cbTreshSpinBox"},
        {"flash3kdbDitherY", "f3kdbDitherYLabel"},
        {"flash3kdbDitherY", "f3kdbDitherYSpinBox"},
        {"flash3kdbDitherC", "f3kdbDitherCLabel"},
        {"flash3kdbDitherC", "f3kdbDitherCSpinBox"},
        {"useAvsDenoiser", "useAvsDenoiserCheckBox"},
        {"avsDenoiser", "avsDenoiserComboBox"},
        {"denoiseOnlyDark", "denoiseOnlyDarkCheckBox"},
        {"denoiseBefore", "denoiseBeforeLabel"},
        {"denoiseBeforeRestore", "denoiseBeforeRestoreCheckBox"},
        {"denoiseBeforeSharpening", "denoiseBeforeSharpeningCheckBox"},
        {"avisynthDenoiseBeforeDeinterlace", "denoiseBeforeDeinterlaceCheckBox"},
        {"avsDenoiseStack", "denoiserStackedWidget"},
        {"dfttestTyp", "dfttestTypComboBox"},
        {"dfttestSigma", "dfttestSigmaDoubleSpinBox"},
        {"dfttestSigma2", "dfttestSigma2DoubleSpinBox"},
        {"dfttestY", "dfttestYCheckBox"},
        {"dfttestU", "dfttestUCheckBox"},
        {"dfttestV", "dfttestVCheckBox"},
        {"dfttestWindowS", "dfttestWindowSComboBox"},
        {"dfttestWindowT", "dfttestWindowTComboBox"},
        {"fft3dSigma", "fft3dSigmaDoubleSpinBox"},
        {"fft3dSigma2", "fft3dSigma2CheckBox"},
        {"fft3dSigma2Value", "fft3dSigma2DoubleSpinBox"},
        {"fft3dSigma3", "fft3dSigma3CheckBox"},
        {"fft3dSigma3Value", "fft3dSigma3DoubleSpinBox"},
        {"fft3dSigma4", "fft3dSigma4CheckBox"},
        {"fft3dSigma4Value", "fft3dSigma4DoubleSpinBox"},
        {"fft3dBlockWidth", "fft3dBlockWidthComboBox"},
        {"fft3dBlockHeight", "fft3dBlockHeightComboBox"},
        {"fft3dBlockMode", "fft3dBlockModeSpinBox"},
        {"fft3dBeta", "fft3dBetaDoubleSpinBox"},
        {"fft3dSharpen", "fft3dSharpenDoubleSpinBox"},
        {"fft3dPlane", "fft3dPlaneSpinBox"},
        {"fft3dGpuSigma", "fft3dGpuSigmaDoubleSpinBox"},
        {"fft3dGpuSigma2", "fft3dGpuSigma2CheckBox"},
        {"fft3dGpuSigma2Value", "fft3dGpuSigma2DoubleSpinBox"},
        {"fft3dGpuSigma3", "fft3dGpuSigma3CheckBox"},
        {"fft3dGpuSigma3Value", "fft3dGpuSigma3DoubleSpinBox"},
        {"fft3dGpuSigma4", "fft3dGpuSigma4CheckBox"},
        {"fft3dGpuSigma4Value", "fft3dGpuSigma4DoubleSpinBox"},
        {"fft3dGpuBlockWidth", "fft3dGpuBlockWidthComboBox"},
        {"fft3dGpuBlockHeight", "fft3dGpuBlockHeightComboBox"},
        {"fft3dGpuBlockMode", "fft3dGpuBlockModeSpinBox"},
        {"fft3dGpuSharpen", "fft3dGpuSharpenDoubleSpinBox"},
        {"fft3dGpuPlane", "fft3dGpuPlaneSpinBox"},
        {"fft3dGpuBeta", "fft3dGpuBetaDoubleSpinBox"},
        {"fft3dGpuBorderSize", "fft3dGpuBorderSizeSpinBox"},
        {"fft3dGpuMode", "fft3dGpuModeSpinBox"},
        {"fft3dGpuPrecision", "fft3dGpuPrecisionSpinBox"},
        {"vagueThreshold", "vagueThresholdDoubleSpinBox"},
        {"vagueMethod", "vagueMethodComboBox"},
        {"vaguePercent", "vaguePercentSpinBox"},
        {"vagueWavelet", "vagueWaveletComboBox"},
        {"vagueChromaT", "vagueChromaTDoubleSpinBox"},
        {"vagueWiener", "vagueWienerCheckBox"},
        {"vagueWratio", "vagueWratioDoubleSpinBox"},
        {"vagueNsteps", "vagueNstepsSpinBox"},
        {"deenMethod", "deenMethodComboBox"},
        {"deenMode", "deenModeSpinBox"},
        {"deenThresholdY", "deenThresholdYSpinBox"},
        {"deenThresholdUV", "deenThresholdUVSpinBox"},
        {"deenTemporalInfluence", "deenTemporalInfluenceDoubleSpingBox"},
        {"deathrayLumaStrength", "deathrayLumaStrengthDoubleSpinBox"},
        {"deathrayStrenghtLumaRadius", "deathrayLumaStrengthSpinBox"},
        {"deathraySigma", "deathraySigmaDoubleSpinBox"},
        {"deathrayStrenghtChromaStrength", "deathrayStrenghtChromaStrengthDoubleSpinBox"},
        {"deathrayStrenghtChromaRadius", "deathrayStrenghtChromaStrengthSpinBox"},
        {"deathraySamplingFactor", "deathraySamplingFactorSpinBox"},
        {"deathrayTargetPixel", "deathrayTargetPixelCheckBox"},
        {"deathrayCorrection", "deathrayCorrectionCheckBox"},
        {"deathrayLinearLuma", "deathrayLinearLumaCheckBox"},
        {"deathrayBalanced", "deathrayBalancedCheckBox"},
        {"progressive2Interlaced", "avisynthProgToInterlacedCheckBox"},
        {"avsMotionAdjust", "avsMotionAdjustCheckBox"},
        {"avsMotionTyp", "avsMotionTypComboBox"},
        {"avsMotionStack", "avsMotionStackedWidget"},
        {"fieldMatch", "fieldMatchCheckBox"},
        {"fieldMatchFilter", "fieldMatchFilterComboBox"},
        {"fieldMatchStack", "fieldMatchStackedWidget"},
        {"useRestore", "restoreCheckBox"},
        {"restoreFilter", "restoreFilterComboBox"},
        {"restoreStack", "restoreStackedWidget"},
        {"avsMotionSalFpsFps", "avsMotionSalFpsDoubleSpinBox"},
        {"avsMotionSalFpsMode", "avsMotionSalModeSpinBox"},
        {"avsMotionSalFpsProt1", "avsMotionSalFpsProt1SpinBox"},
        {"avsMotionSalFpsProt2", "avsMotionSalFpsProt2SpinBox"},
        {"avsMotionSalFpsInit", "avsMotionSalFpsInitSpinBox"},
        {"avsMotionSalFpsReset", "avsMotionSalFpsResetSpinBox"},
        {"avsMotionSalFpsIter", "avsMotionSalFpsIterSpinBox"},
        {"interFramePreset", "interFramePresetComboBox"},
        {"interFrameTuning", "interFrameTuningComboBox"},
        {"interFrameInputType", "interFrameInputTypeComboBox"},
        {"interFrameFps", "interFrameFpsDoubleSpinBox"},
        {"interFrameOA", "interFrameOASpinBox"},
        {"interFrameOAlg", "interFrameOAlgComboBox"},
        {"interFrameGpu", "interFrameGpuCheckBox"},
        {"otfmMode", "otfmModeComboBox"},
        {"otfmFieldMatching", "otfmSpeedComboBox"},
        {"otfmPP", "otfmPPComboBox"},
        {"otfmDeinterlacer", "otfmDeinterlacerComboBox"},
        {"otfmMChroma", "otfmMChromaCheckBox"},
        {"sRestoreOmode", "sRestoreOmodeComboBox"},
        {"sRestoreSpeed", "sRestoreSpeedSpinBox"},
        {"sRestoreThresh", "sRestoreThreshSpinBox"},
        {"sRestoreBob", "sRestoreBobCheckBox"},
        {"sRestoreAdjustFrameRate", "sRestoreFrateCheckBox"},
        {"sRestoreFrate", "sRestoreAdjustFrameRateDoubleSpinBox"},
        {"sRestoreMode", "sRestoreModeSpinBox"},
        {"sRestoreCache", "sRestoreCacheSpinBox"},
        {"sRestoreDecimate", "sRestoreDecimateCheckBox"},
        {"sharpenStack", "sharpenStackedWidget"},
        {"avsSharpening", "sharpeningCheckBox"},
        {"avsSharpener", "sharpenerComboBox"},
        {"lsSharpenMode", "lsSharpenModeComboBox"},
        {"lssharpStrength", "lssharpStrengthSpinBox"},
        {"lsSharpLimit", "lsSharpLimitComboBox"},
        {"lsSharpSoft", "lsSharpSoftSpinbox"},
        {"lsSharpEdge", "lsSharpEdgeComboBox"},
        {"lsharpUnsharpRadius", "lsharpUnsharpRadiusLabel"},
        {"lsharpUnsharpRadius", "lsharpUnsharpRadiusSpinBox"},
        {"lsSharpWide", "lsSharpWideCheckBox"},
        {"lsSharpUndershoot", "lsSharpUndershootSpinBox"},
        {"lsSharpOvershoot", "lsSharpOvershootSpinBox"},
        {"lssharpSsx", "lssharpSsxDoubleSpinBox"},
        {"lssharpSsy", "lssharpSsyDoubleSpinBox"},
        {"fineSharpMode", "fineSharpModeSpinBox"},
        {"fineSharpStrength", "fineSharpStrengthDoubleSpinBox"},
        {"fineSharpXSharp", "fineSharpXSharpDoubleSpinBox"},
        {"fineSharpEqual", "fineSharpEqualDoubleSpinBox"},
        {"fineSharpEqualAuto", "fineSharpEqualAutoCheckBox"},
        {"fineSharpModNonLinSharp", "fineSharpModNonLinSharpDoubleSpinBox"},
        {"fineSharpExpNonLinSharp", "fineSharpExpNonLinSharpDoubleSpinBox"},
        {"useStabilizer", "useStabilizerCheckBox"},
        {"stabilizer", "stabilizerComboBox"},
        {"stabilizerStack", "stabilizerStackedWidget"},
        {"stabRange", "stabRangeSpinBox"},
        {"stabShiftXmax", "stabShiftXmaxSpinBox"},
        {"stabShiftYmax", "stabShiftYmaxSpinBox"},
        {"addLogo", "addLogoCheckBox"},
        {"logoMethod", "logoMethodComboBox"},
        {"logoPath", "logoPathLineEdit"},
        {"logoBlur", "logoBlurDoubleSpinBox"},
        {"logoDisplayChroma", "logoDisplayChromaCheckBox"},
        {"logoXOffset", "logoXOffsetSpinBox"},
        {"logoYOffset", "logoYOffsetSpinBox"},
        {"logoStartFrame", "logoStartFrameSpinBox"},
        {"logoEndFrame", "logoEndFrameSpinBox"},
        {"logoOpacity", "logoOpacityDoubleSpinBox"},
        {"logoMatteCarving", "logoMatteCarvingCheckBox"},
        {"logoBlendMode", "logoBlendModeComboBox"},
        {"logoFadeInLength", "logoFadeInSpinBox"},
        {"logoFadeOutLength", "logoFadeOutSpinBox"},
        {"logoIntensity", "logoIntensityDoubleSpinBox"},
        {"deHaloStack", "deHaloStackedWidget"},
        {"avsDeRingingStack", "avsDeRingingStackedWidget"},
        {"useDehalo", "useDehaloCheckBox"},
        {"deHaloFilter", "deHaloComboBox"},
        {"dehaloAlphaRx", "dehaloAlphaRxLabel"},
        {"dehaloAlphaRx", "dehaloAlphaRxDoubleSpinBox"},
        {"dehaloAlphaRx", "dehaloAlphaRySepLabel"},
        {"dehaloAlphaRy", "dehaloAlphaRyDoubleSpinBox"},
        {"dehaloAlphaDarkstr", "dehaloAlphaHighsenSepLabel"},
        {"dehaloAlphaHighsens", "dehaloAlphaHighsenSpinBox"},
        {"dehaloAlphaDarkstr", "dehaloAlphaLowsensSepLabel"},
        {"dehaloAlphaLowsens", "dehaloAlphaLowsensSpinBox"},
        {"dehaloAlphaDarkstr", "dehaloAlphaDarkstrLabel"},
        {"dehaloAlphaDarkstr", "dehaloAlphaDarkstrDoubleSpinBox"},
        {"dehaloAlphaDarkstr", "dehaloAlphaBrightstrSepLabel"},
        {"dehaloAlphaBrightstr", "dehaloAlphaBrightstrDoubleSpinBox"},
        {"dehaloAlphaSs", "dehaloAlphaSsLabel"},
        {"dehaloAlphaSs", "dehaloAlphaSsDoubleSpinBox"},
        {"blindDeHaloRx", "blindDeHaloRxDoubleSpinBox"},
        {"blindDeHaloRy", "blindDeHaloRyDoubleSpinBox"},
        {"blindDeHaloStrength", "blindDeHaloStrengthSpinBox"},
        {"blindDeHaloTweaker", "blindDeHaloTweakerDoubleSpinBox"},
        {"blindDeHaloLoDamp", "blindDeHaloLoDampDoubleSpinBox"},
        {"blindDeHaloHiDamp", "blindDeHaloHiDampDoubleSpinBox"},
        {"blindDeHaloSharpness", "blindDeHaloSharpnessDoubleSpinBox"},
        {"blindDeHaloPPmode", "blindDeHaloPPmodeSpinBox"},
        {"blindDeHaloPPlimit", "blindDeHaloPPlimitSpinBox"},
        {"useEdgeCleaner", "edgeCleanerCheckBox"},
        {"edgeCleanerWidget", "edgeCleanerWidget"},
        {"edgeCleanerStrength", "edgeCleanerStrengthDoubleSpinBox"},
        {"edgeCleanerRepair", "edgeCleanerRepairCheckBox"},
        {"edgeCleanerRepairMode", "edgeCleanerRepairModeSpinBox"},
        {"edgeCleanerSmoothing", "edgeCleanerSmoothingSpinBox"},
        {"edgeCleanerFix", "edgeCleanerFixCheckBox"},
        {"edgeCleanerRemoveHot", "edgeCleanerRemoveHotCheckBox"},
        {"avsDeRinging", "avsDeRingingCheckBox"},
        {"deringFilter", "deringFilterComboBox"},
        {"avisynthDeRingingBeforeDeinterlace", "avisynthDeRingingBeforeDeinterlaceCheckBox"},
        {"mosquitoNrStrength", "mosquitoNrStrengthSpinBox"},
        {"mosquitoNrRestore", "mosquitoNrRestoreSpinBox"},
        {"mosquitoNrRadiush", "mosquitoNrRadiushSpinBox"},
        {"mosquitoNrThreads", "mosquitoNrThreadsSpinBox"},
        {"hqderingY", "hqderingYCheckBox"},
        {"hqderingU", "hqderingUCheckBox"},
        {"hqderingV", "hqderingVCheckBox"},
        {"hqderingMtresh", "hqderingMtreshSpinBox"},
        {"hqderingMrad", "hqderingMradSpinBox"},
        {"hqderingNrMode", "hqderingNrModeSpinBox"},
        {"hqderingSharp", "hqderingSharpCheckBox"},
        {"hqderingShow", "hqderingShowCheckBox"},
        {"avsGrainStack", "grainStackedWidget"},
        {"noiseGenerationStack", "noiseGenerationStackedWidget"},
        {"handleGrain", "handleGrainCheckBox"},
        {"grainHandling", "grainHandlingCombobox"},
        {"removegrainMode", "removegrainModeSpinBox"},
        {"useRemovegrainU", "removegrainModeUCheckBox"},
        {"removegrainU", "removegrainModeUSpinBox"},
        {"useRemovegrainV", "removegrainModeVCheckBox"},
        {"removegrainV", "removegrainModeVSpinBox"},
        {"spressoLimit", "spressoLimitSpinBox"},
        {"spressoBias", "spressoBiasSpinBox"},
        {"spressoRGmode", "spressoRGmodeSpinBox"},
        {"stpressoLimit", "stpressoLimitSpinBox"},
        {"stpressoBias", "stpressoBiasSpinBox"},
        {"stpressoRGmode", "stpressoRGmodeSpinBox"},
        {"stpressoTthres", "stpressoTthresSpinBox"},
        {"stpressoTlimit", "stpressoTlimitSpinBox"},
        {"stpressoTbias", "stpressoTbiasSpinBox"},
        {"stpressoTBack", "stpressoBackSpinBox"},
        {"temporalDegrainHQDenoise", "temporalDegrainHQDenoiseCheckBox"},
        {"temporalDegrainGpu", "temporalDegrainGpuCheckBox"},
        {"tempDegrainFft3dlabel", "tempDegrainFft3dlabel"},
        {"temporalDegrainSigma", "temporalDegrainSigmaSpinBox"},
        {"tempDegrainFft3dlabel", "fft3dDiflabel"},
        {"temporalDegrainBlockWidth", "temporalDegrainBlockWidthComboBox"},
        {"tempDegrainFft3dlabel", "fft3dDif2label"},
        {"temporalDegrainBlockHeight", "temporalDegrainBlockHeightComboBox"},
        {"temporalDegrainCount", "temporalDegrainCountSpinBox"},
        {"temporalDegrainBlockSize", "temporalDegrainBlockSizeComboBox"},
        {"temporalDegrainBlockOverlap", "temporalDegrainBlockOverlapSpinBox"},
        {"temporalDegrainSubpixelAccuracy", "temporalDegrainSubpixelAccuracySpinBox"},
        {"temporalDegrainMaxChange", "temporalDegrainMaxChangeSpinBox"},
        {"temporalDegrainSAD1", "temporalDegrainSAD1SpinBox"},
        {"temporalDegrainSAD2", "temporalDegrainSAD2SpinBox"},
        {"deGrainMedianMode", "deGrainMedianModeSpinBox"},
        {"deGrainMedianLimitY", "deGrainMedianLimitYSpinBox"},
        {"deGrainMedianLimitUV", "deGrainMedianLimitUVSpinBox"},
        {"deGrainMedianNoRow", "deGrainMedianNoRowCheckBox"},
        {"generateNoise", "generateNoiseCheckBox"},
        {"noiseGenerationFilter", "noiseGenerationFilterComboBox"},
        {"gaussUniformNoise", "gaussUniformNoiseCheckBox"},
        {"noiseGenAmount", "noiseGenAmountSpinBox"},
        {"lumaOnlyNoiseGeneration", "lumaOnlyNoseGenerationCheckBox"},
        {"addGrainColor", "addGrainColorCheckBox"},
        {"addGrainVStrength", "addGrainVStrengthDoubleSpinBox"},
        {"addGrainUStrength", "addGrainUStrengthDoubleSpinBox"},
        {"addGrainSeed", "addGrainSeedSpinBox"},
        {"addGrainCorrH", "addGrainCorrHDoubleSpinBox"},
        {"addGrainCorrV", "addGrainCorrVDoubleSpinBox"},
        {"antiAliasingStack", "antiAliasingStackedWidget"},
        {"lineDarkenStack", "lineDarkenStackedWidget"},
        {"useAntiAliasing", "useAntiAliasingCheckBox"},
        {"antiAliasingTyp", "antiAliasingTypComboBox"},
        {"EdgeSmoothFastStrength", "EdgeSmoothFastStrengthSpinBox"},
        {"EdgeSmoothFastHiQ", "EdgeSmoothFastHiQCheckBox"},
        {"EdgeSmoothFastTwoWay", "EdgeSmoothFastTwoWayCheckBox"},
        {"maa2Mask", "maa2MaskSpinBox"},
        {"maa2Chroma", "maa2ChromaCheckBox"},
        {"maa2SuperSampling", "maa2SuperSamplingDoubleSpinBox"},
        {"maa2Show", "maa2ShowSpinBox"},
        {"maa2SangNomThreads", "maa2SangNomThreadsSpinBox"},
        {"maa2LumaStrength", "maa2LumaStrengthSpinBox"},
        {"maa2ChromaStrength", "maa2ChromaStrengthSpinBox"},
        {"useLineDarken", "useLineDarkenCheckBox"},
        {"lineDarken", "lineDarkenComboBox"},
        {"hysteriaStrength", "hysteriaStrengthDoubleSpinBox"},
        {"hysteriaMinChange", "hysteriaMinChangeSpinBox"},
        {"hysteriaMaxChange", "hysteriaMaxChangeSpinBox"},
        {"hysteriaLuma", "hysteriaLumaSpinBox"},
        {"hysteriaMask", "useHysteriaMaskCheckBox"},
        {"hysteriaShow", "hysteriaShowCheckBox"},
        {"hysteriaLT", "hysteriaLTSpinBox"},
        {"hysteriaHT", "hysteriaHTSpinBox"},
        {"fldStrength", "fldStrengthDoubleSpinBox"},
        {"fldLuma", "fldLumaSpinBox"},
        {"fldProtection", "fldProtectionSpinBox"},
        {"fldThinning", "fldThinningSpinBox"},
        {"fldThreshold", "fldThresholdSpinBox"},
        {"useLSmashSource", "useLSmashCheckBox"},
        {"avsAddFrameNumber", "avsAddFrameNumberCheckBox"},
        {"avsAddFrameNumberPosition", "avsAddFrameNumberLabel"},
        {"avsAddFrameNumberPosition", "avsAddFrameNumberComboBox"},
        {"preferAviSource", "preferAviSourceCheckBox"},
        {"useLibAvInsteadOfFFmpegSource", "useLAVCheckBox"},
        {"preferFFmpegSource", "preferFFmpegSourceCheckBox"},
        {"forceFFMpegSourceSingleThread", "forceFFMpegSourceSingleThreadCheckBox"},
        {"avisynthMemoryMax", "avisynthMemoryMaxSpinBox"},
        {"supportDGIndexNV", "supportDGIndexNVCheckBox"},
        {"mtModeThreads", "mtThreadsLabel"},
        {"mtModeThreads", "mtThreadsSpinBox"},
        {"disableMT", "disableMTCheckBox"},
        {"disableDistributor", "disableDistributorCheckBox"},
        {"srt2assForEmbedding", "srt2assForEmbeddingCheckBox"},
        {"avsResizeBeforeFiltering", "avsResizeFilterCheckBox"},
        {"avsCutSupport", "avsCutSupportCheckBox"},
        {"preferedTextRenderer", "preferedTextRendererComboBox"},
        {"modelReset", "modelResetComboBox"},
        {"vinverse", "vinverseCheckBox"},
        {"vinverseStrength", "vinverseWidget"},
        {"vinverseStrength", "vinverseStrengthDoubleSpinBox"},
        {"vinverseAmount", "vinverseAmountSpinBox"},
        {"vinverseChroma", "vinverseChromaSpinBox"},
        {"vinverseScale", "vinverseScaleDoubleSpinBox"},
        {"useCnr2", "cnr2CheckBox"},
        {"cnr2SceneChroma", "cnr2Widget"},
        {"cnr2ModeY", "cnr2ModeYComboBox"},
        {"cnr2ModeU", "cnr2ModeUComboBox"},
        {"cnr2ModeV", "cnr2ModeVComboBox"},
        {"cnr2SceneChange", "cnr2SctDoubleSpinBox"},
        {"cnr2ln", "cnr2lnSpinBox"},
        {"cnr2un", "cnr2unSpinBox"},
        {"cnr2vn", "cnr2vnSpinBox"},
        {"cnr2lm", "cnr2lmSpinBox"},
        {"cnr2um", "cnr2umSpinBox"},
        {"cnr2vm", "cnr2vmSpinBox"},
        {"cnr2SceneChroma", "cnr2SceneChromaCheckBox"},
        {"useBifrost", "useBifrostCheckBox"},
        {"bifrostConservativeMask", "bifrostWidget"},
        {"bifrostLumaThresh", "bifrostLumaThreshDoubleSpinBox"},
        {"bifrostVariation", "bifrostVariationSpinBox"},
        {"bifrostBlockX", "bifrostBlockXCheckBox"},
        {"bifrostBlockY", "bifrostBlockYCheckBox"},
        {"bifrostConservativeMask", "bifrostConservativeMaskCheckBox"},
        {"useDeRainbow", "useDeRainbowCheckBox"},
        {"derainbowThresh", "derainbowThreshLabel"},
        {"derainbowThresh", "derainbowThreshSpinBox"},
        {"useComcorderColorDenoise", "useComcorderColorDenoiseCheckBox"},
        {"ccdFrame", "ccdFrame"},
        {"ccdFilterThreshold", "ccdFilterThresholdSpinBox"},
        {"colorStack", "colorStackedWidget"},
        {"hdragcStack", "hdragcStackedWidget"},
        {"logoStack", "logoStackedWidget"},
        {"levelsWidget", "levelsWidget"},
        {"rgbAdjustFrame", "rgbAdjustFrame"},
        {"avisynthStack", "avisynthStackedWidget"},
};

// Settings the script generator does not read yet; their controls stay
// disabled so that nobody edits a value without effect.
const char *const unusedFields[] = {"fldProtection", "interFrameTuning"};

// Tells whether the text holds a character of the Unicode class for control codes, such as a line
// feed, a tab or a null character. Spaces, umlauts and other printable characters do not count,
// and empty text gives false. acceptedLogoPath uses it because a line break inside a quoted path
// would split the script line.
bool carriesControlCharacter(const QString &text)
{
    // Going through single UTF-16 units is enough: every control code fits into one unit, and the
    // halves of a surrogate pair have a category of their own, so a character outside the basic
    // plane does not match by accident.
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

} // namespace

// The indicator label is created without a parent and before setupUi, because
// on_avisynthStackedWidget_currentChanged writes to it and can run as soon as the form is
// connected. Its first text stays until the stacked widget reports a page change.
AvisynthFilterWidget::AvisynthFilterWidget(QWidget *parent)
    : VdxTabWidget(parent)
    , m_pageIndicator(new QLabel(tr("nothing selected")))
{
    // Set before the form is built: the generated setupUi gives the widget a name only if it has
    // none yet, so this name is the one that stays.
    setObjectName(QStringLiteral("AvisynthFilterWidget"));
    setupUi();
}

// The body runs before the QWidget base destructor deletes the child widgets, so the label still
// exists when its parent is asked for, even if the menu bar holding it is a child of this form. A
// label with a parent is left to that parent, which deletes it with its other children.
AvisynthFilterWidget::~AvisynthFilterWidget()
{
    // The menu bar takes the indicator as its corner widget; before the
    // widget is bound it has no parent.
    if (!m_pageIndicator->parent())
        delete m_pageIndicator;
}

// Serves two purposes: the first call, from the constructor, builds the form, and a later call
// only renews the texts. Building it again would create a second set of child widgets under the
// same object names, and the registered widgets would no longer be the ones that m_ui points to.
void AvisynthFilterWidget::setupUi()
{
    // An existing form means that only the language can have changed. The widgets stay the same
    // objects, so their registrations remain valid and init need not run again.
    if (m_ui) {
        // retranslateUi writes the form's own texts again, which can overwrite what was shown from
        // the model. The full update has to come after it, not before, so that the model's state
        // has the last word.
        m_ui->retranslateUi(this);
        // Between the constructor and init there is no mediator; a language change in that time
        // needs no update, since nothing has been bound yet.
        if (m_mediator)
            m_mediator->updateCompleteUI();
        return;
    }
    // The pointer is set before the form is filled, and the generated setupUi ends by connecting
    // the slots named on_<object>_<signal>. The click and page slots below depend on that naming:
    // renaming the slot or the widget in the form cuts the connection without a compiler error.
    m_ui = std::make_unique<Ui::AvisynthFilterWidgetClass>();
    m_ui->setupUi(this);
    // Gives these scroll areas the background colour that the palette uses for entry fields
    // instead of the window colour. Taken from the palette, it follows the user's colour scheme.
    for (QScrollArea *area : {m_ui->avisynthColorScrollArea, m_ui->avisynthMisc2ScrollArea, m_ui->denoiserScrollArea,
                              m_ui->restoreScrollArea})
        area->setBackgroundRole(QPalette::Base);
    // The form file keeps whichever page was open when it was last saved in the designer; this
    // makes the start independent of that. If page 0 is already current, QStackedWidget sends no
    // currentChanged, and the indicator keeps its first text.
    m_ui->avisynthStackedWidget->setCurrentIndex(0);
}

// Must run after the constructor has built the form. The mediator is stored first because later
// steps and the slots rely on the member, and the widgets are registered before single fields are
// disabled, so that those fields already have their controls.
void AvisynthFilterWidget::init(ModelGuiMediator *mediator)
{
    // The mediator serves the other FilteringModel views too: never deleted here.
    m_mediator = mediator;
    // A null mediator is stored as well, so the slots see it and return early. Nothing is
    // registered and no menu is built, which leaves the label without a parent, to be deleted by
    // the destructor. Since m_menuBuilt is still unset, a later call with a real mediator can do
    // the full setup.
    if (!mediator) {
        sendMessage(ERROR, tr("AvisynthFilterWidget->init called with empty mediator!"));
        return;
    }
    // The model's list only grows, each name once.
    mediator->excludeFields(xmlExcludedFields());
    // Runs on each call with a mediator, so a new mediator gets all registrations; setupMenu, in
    // contrast, does its work only once.
    registerWidgets();
    setupMenu();
    // Comes after the registration because it works by field name: interFrameTuning, for instance,
    // reaches interFrameTuningComboBox only through its row in the bindings table. When the script
    // generator starts to read one of these settings, its name has to leave the list, or the
    // control stays disabled.
    for (const char *field : unusedFields)
        mediator->setEnabled(QLatin1String(field), false);
}

// Hands over the pairs in table order. Names without a widget have already been dropped by
// registrations, so no null object is passed on.
void AvisynthFilterWidget::registerWidgets()
{
    for (const auto &pair : registrations())
        addUiElementForField(pair.first, pair.second);
}

// Turns the table of names into pairs of field and object without changing the form or the
// mediator. It needs a built form, because findChild searches the children of this widget. The
// returned pointers are not owned by the list; the objects belong to the form.
QList<QPair<QString, QObject *>> AvisynthFilterWidget::registrations() const
{
    QList<QPair<QString, QObject *>> result;
    // The row count is an upper bound, reached when each name is found; a missing widget only
    // leaves some reserved room unused.
    result.reserve(int(std::size(bindings)));
    for (const Binding &binding : bindings) {
        // The search goes through all levels below this widget, so it also finds controls inside
        // pages, frames and scroll areas. Asking for QObject instead of QWidget lets a row name
        // something that is not a widget, such as an action or a button group. With two objects of
        // the same name only one is returned, so names in the form have to be unique.
        QObject *widget = findChild<QObject *>(QLatin1String(binding.widget));
        // A wrong name costs only its own row: it is reported with both names, and the loop goes
        // on, so that one typing error does not leave the rest of the form unbound.
        if (!widget) {
            sendMessage(ERROR, QStringLiteral("AvisynthFilterWidget: no widget %1 for %2")
                                   .arg(QLatin1String(binding.widget), QLatin1String(binding.field)));
            continue;
        }
        result.append({QLatin1String(binding.field), widget});
    }
    return result;
}

// Builds the menu data and the lookup from page name to title in one pass, so both come from the
// same two lists.
void AvisynthFilterWidget::setupMenu()
{
    // Guards against a second init: without it another menu bar would be created in the same
    // place, and the one indicator label would be handed to both.
    if (m_menuBuilt)
        return;
    m_menuBuilt = true;
    // A QHash does not keep the order of insertion, so the order in menuLabels says nothing about
    // the order in this container.
    QHash<QString, QStringList> menu;
    for (int i = 0; i < menuLabels.size(); ++i) {
        // The empty list means that the entry has no submenu items; the label itself is the
        // choice.
        menu.insert(menuLabels.at(i), QStringList());
        // The lookup runs from page to label, the opposite way to the menu, since the page slot
        // knows only the current page. avisynthDeHaloPage, for example, gives "DeHalo/-Ring".
        m_pageTitles.insert(menuPageNames.at(i), menuLabels.at(i));
    }
    createMenuBar(m_ui->menu2Widget, menu, m_pageIndicator);
}

void AvisynthFilterWidget::setIcons()
{
    applyButtonIcons({{m_ui->modelResetPushButton, QStringLiteral("reset.png")}});
}

// Names the fields that init passes to the mediator's excludeFields: mostly facts about the
// current input and output, along with labels, view state and entries that are not filter
// settings. A name need not have a widget in this form; inputHeight has no row in the bindings
// table. modelReset has one and is listed all the same, as it only selects what the reset button
// acts on.
QStringList AvisynthFilterWidget::xmlExcludedFields()
{
    // The names are plain strings that nothing here compares with the model, so a misspelled entry
    // causes no message and the field it was meant for is not excluded. A new field that describes
    // the current source, not a filter setting, belongs in this list.
    static const char *const names[] = {
        "inputHeight", "inputWidth", "outputHeight", "outputWidth", "denoiseLabel", "deinterlaceFramerate",
        "scanorder", "outputFramerate", "outputFramerateLabel", "outputFramecountLabel", "inputTyp", "scanType",
        "cutEndTime", "cutStartTime", "inputFramecountLabel", "containerFpsLabel", "streamFpsLabel",
        "interlacedAnalyseResult", "avisynth", "inputFile", "interlaceResultLabel", "mainMisc", "inputID",
        "inputColorMatrix", "avisynthPreviewStack", "outputColorMatrix", "inputColorTransfer", "inputColorPrimes",
        "x264HardwareRestrictionValue", "interlacedAnalyseLastPercentage", "avsCustomTrimming",
        "cudaHardwareRestrictionValue", "cropResizeMenus", "filterMenus", "MultiSource", "pathToMPlayer",
        "minResolution", "inputAspectRatio", "inputParH", "inputParW", "dgvdecnvAvailable", "inputContainer",
        "inputFormat", "initialVideoDelay", "inputFrameCount", "inputInterlacing", "outputHeightLabel",
        "outputWidthLabel", "inputHeightLabel", "inputWidthLabel", "modelReset", "selectionEndTime",
        "selectionStartTime", "dvdNavInsteadOfDVD",
        // facts of the current input as well
        "inputFrameRate", "outputFramecount"};
    QStringList fields;
    for (const char *name : names)
        fields << QLatin1String(name);
    return fields;
}

void AvisynthFilterWidget::on_showAvisynthScriptPushButton_clicked()
{
    emit showAvisynthScript();
}

// The group comes from the model field modelReset, which the bindings table ties to
// modelResetComboBox, so the combo box itself is not asked. The message is sent before the reset,
// so the log shows the request ahead of anything the reset reports.
void AvisynthFilterWidget::on_modelResetPushButton_clicked()
{
    if (!m_mediator)
        return;
    const QString group = m_mediator->getString(QStringLiteral("modelReset"));
    sendMessage(FILTERING, QStringLiteral("reset element"), group);
    m_mediator->resetFields(group);
}

// Returns the path in the form in which it is stored, or an empty string if the file cannot be
// used. The cheap checks come first: characters, then the file, then the image size. Bad
// characters and an oversized image are reported to the user, while a missing file or an
// unreadable image is refused without a message. The output size is passed in, so the method reads
// no model field itself.
QString AvisynthFilterWidget::acceptedLogoPath(const QString &path, int outputWidth, int outputHeight)
{
    // The script holds the path as a quoted string: a quote or a control
    // character would end or break it.
    if (path.contains(QLatin1Char('"')) || carriesControlCharacter(path)) {
        // The name is escaped because the message may be shown as rich text, where a < or & in a
        // file name would be taken for markup.
        sendMessage(ERROR, tr("The logo file name \"%1\" cannot be used in a script.").arg(path.toHtmlEscaped()));
        return QString();
    }
    const QFileInfo info(path);
    // False for a path that does not exist and for a folder, so the image reader below gets only
    // real files.
    if (!info.isFile())
        return QString();
    QImageReader reader(path);
    // reader.size() usually takes the dimensions from the file header without decoding the
    // picture. Formats that cannot tell them that way give an invalid size, and only then is the
    // whole image read to measure it.
    const QSize size = reader.size().isValid() ? reader.size() : reader.read().size();
    // Both tests matter to the reader: an invalid size is -1x-1, but a failed read gives a null
    // image of 0x0, which QSize calls valid and only isEmpty catches.
    if (!size.isValid() || size.isEmpty())
        return QString();
    // An image of exactly the output size is accepted: 1280x720 fits into 1280x720, while 1281x720
    // does not. Each side is compared on its own, so a tall, narrow image can fail on its height
    // alone. With an output size of 0x0 every image is refused, since its sides are at least 1.
    if (outputWidth < size.width() || outputHeight < size.height()) {
        sendMessage(POPUP, tr("Image dimension %1x%2 does not fit into video dimension %3x%4!")
                               .arg(size.width())
                               .arg(size.height())
                               .arg(outputWidth)
                               .arg(outputHeight));
        return QString();
    }
    // The absolute path makes the result independent of the current folder at the time the script
    // is run. On Windows the separators become backslashes, so C:/logos/a.png is stored as
    // C:\logos\a.png.
    return QDir::toNativeSeparators(info.absoluteFilePath());
}

// Cancelling and refusal end differently: a cancelled dialog leaves the old logo in place, whereas
// a file that acceptedLogoPath refuses puts an empty path into the model and so removes the old
// one.
void AvisynthFilterWidget::on_logoSelectPushButton_clicked()
{
    if (!m_mediator)
        return;
    // The dialog opens in the folder of the current input. Without an input the start folder is
    // left empty, and getFolder is not called with an empty path.
    const QString input = m_mediator->getString(QStringLiteral("inputFile"));
    const QString chosen = presenter()->getOpenFileName(this, tr("Select logo file"), input.isEmpty() ? QString() : getFolder(input),
                                                        tr("logo file") + QStringLiteral(" (*.jpg *.png *.gif *.bmp *.jpeg)"));
    if (chosen.isEmpty())
        return;
    // The output size is read at this moment, after the dialog has closed. The path goes into the
    // model, not into logoPathLineEdit, which is bound to the same field.
    m_mediator->setValue(QStringLiteral("logoPath"),
                         acceptedLogoPath(chosen, m_mediator->getInt(QStringLiteral("outputWidth")),
                                          m_mediator->getInt(QStringLiteral("outputHeight"))));
}

// Ignores the index in the signal and asks for the current page, because the titles are stored by
// object name; pages can therefore change places in the form without a change here.
void AvisynthFilterWidget::on_avisynthStackedWidget_currentChanged(int)
{
    // currentWidget is null while the stack has no page, and m_ui is null before the form is
    // created; both cases leave the indicator as it is.
    const QWidget *page = m_ui ? m_ui->avisynthStackedWidget->currentWidget() : nullptr;
    if (!page)
        return;
    // avisynthLinePage, for example, gives "(Line)". value returns an empty string for an unknown
    // name, so a page missing from menuPageNames, or any page before setupMenu has filled the
    // titles, gives "()".
    m_pageIndicator->setText(QLatin1Char('(') + m_pageTitles.value(page->objectName()) + QLatin1Char(')'));
    // The label gets its parent only when the menu bar takes it. The parent is then resized,
    // because a longer title such as "DeBlock-/Band" after "Line" needs more room than the
    // previous one.
    if (m_pageIndicator->parentWidget())
        m_pageIndicator->parentWidget()->adjustSize();
}
