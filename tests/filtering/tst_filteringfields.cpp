/*
 * Checks the filtering model against a table of its fields: type, start value, limits or choices,
 * enabled state and order, once with and once without AviSynth. The data functions turn the table
 * into test rows, the helpers bring the model's answers into the table's text form, and the test
 * functions compare the two. Tests that just read share two models, built after the resource
 * tables are loaded; tests that change values or watch the construction build their own. The round
 * trips set fields, write the XML form and load it into a new model.
 */
#include "core/messaging/Messaging.h"
#include "core/model/ModelXml.h"
#include "core/model/VidraxField.h"
#include "filtering/FilteringModel.h"
#include "core/tables/ResourceTables.h"

#include "support/MessageRecorder.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <memory>

namespace {

// Every field of the model as it is after construction with AviSynth, in the
// order the fields are added: key, kind, initial value, limits ("minimum
// maximum stepping") or choices (joined by " ### "), enabled.
struct ExpectedField {
    // Name for lookups in the model, and also the object name that fieldsAreAddedInTableOrder()
    // reads from the model's children. It is converted with QLatin1String, so it has to stay
    // within Latin-1 characters.
    const char *key;
    // One of the five words kindText() produces: text, bool, int, double or list.
    // choicesAndLabelsAreTranslated() acts on "list" and "text" alone, so a misspelt word would
    // skip the row there without a failure; fields() is the test that reports it.
    const char *kind;
    // Compared as text with the model's value, so a number is written the way the model prints it:
    // a double of one is "1" and not "1.0", a switch is "true" or "false". For a list it also has
    // to equal one of the choices exactly, because fields() looks up its position among them.
    const char *initial;
    // Has to equal the result of limitsOf() character for character. "-1.5 1.5 0.01" stands for
    // -1.5 to 1.5 in steps of 0.01; switches and text fields have an empty text. Blanks count as
    // well: the last choice of vagueWavelet ends with one, and some PAR types have two before
    // their bracket.
    const char *limits;
    // State straight after construction, before a switch has been touched. That is why
    // sharpenStrength is expected disabled here: its value is in place, but sharpen still starts
    // as false.
    bool enabled;
};

// The filter reset groups come from a resource table; "*" stands for them.
const char *const kFilterResetGroups = "*filter reset groups*";

// The order of the rows is itself checked. A new field needs its row at the place where the model
// adds it and new totals in fieldsAreAddedInTableOrder(). If it differs without AviSynth it also
// needs a row in kWithoutAvisynth, or its name in kOnlyWithAvisynth. A list whose choices are not
// translated, or a text that is, has to be named in choicesAndLabelsAreTranslated() too.
const ExpectedField kExpectedFields[] = {
    {"deinterlace", "bool", "false", "", true},
    {"deinterlacer", "list", "QTGMC (Avisynth)",
     "Yadif - fast ### kerneldeint - fast ### ivtc - filmdint ### bob ### Yadif - custom ### mcdeint - custom ### "
     "linear blending - fast ### linear interpolation - fast ### cubic interpolation ### Median Deinterlacer ### "
     "FFMpeg Deinterlacer ### Yadif (Avisynth) ### QTGMC (Avisynth) ### Decomb (Avisynth) ### TIVTC (Avisynth) ### "
     "Yadif - custom (Avisynth) ### Yadifmod (Avisynth) ### DGDecNV (Avisynth) ### TDeint (Avisynth) ### none",
     true},
    {"avisynth", "bool", "true", "", true},
    {"autoDeinterlace", "bool", "true", "", true},
    {"sharpen", "bool", "false", "", true},
    {"sharpenStrength", "double", "0", "-1.5 1.5 0.01", false},
    {"sharpenRadius", "list", "small (3x3)", "small (3x3) ### medium (7x7) ### large (13x11)", false},
    {"denoise", "bool", "false", "", true},
    {"denoiser", "list", "denoise3D - fast", "denoise3D - fast ### hqdn3D - slow", false},
    {"denoisePar1", "int", "0", "0 127 1", false},
    {"denoisePar2", "int", "0", "0 127 1", false},
    {"denoisePar3", "int", "0", "0 127 1", false},
    {"denoisePar4", "int", "0", "0 127 1", false},
    {"denoisePresets", "list", "custom", "custom ### light ### medium ### strong", false},
    {"scaleFramerate", "bool", "false", "", true},
    {"scaleFramerateValue", "list", "10 fps",
     "10 fps ### 11.988 fps ### 12 fps ### 12.5 fps ### 14.985 fps ### 15 fps ### 23.976 fps ### 24 fps ### "
     "25 fps ### 29.97 fps ### 30 fps ### 50 fps ### 59.94 fps ### 60 fps ### 100 fps ### 120 fps",
     false},
    {"changeSpeed", "bool", "false", "", true},
    {"changeSpeedValue", "list", "10 fps",
     "10 fps ### 11.988 fps ### 12 fps ### 12.5 fps ### 14.985 fps ### 15 fps ### 23.976 fps ### 24 fps ### "
     "25 fps ### 29.97 fps ### 30 fps ### 50 fps ### 59.94 fps ### 60 fps ### 100 fps ### 120 fps",
     false},
    {"ignoreHardwareRestriction", "bool", "false", "", false},
    {"allowAVCCHDFramerates", "bool", "false", "", false},
    {"inputWidth", "int", "48", "48 8196 2", false},
    {"inputHeight", "int", "48", "48 8196 2", false},
    {"autoCrop", "bool", "false", "", true},
    {"autoCropSource", "bool", "false", "", true},
    {"cropping", "bool", "false", "", true},
    {"croppingGroup", "text", "", "", true},
    {"cropStyle", "text", "Crop style:", "", true},
    {"cropStyleValue", "list", "Mplayer", "Mplayer ### Avisynth", true},
    {"cropView", "int", "0", "0 1 1", true},
    {"cropWidth", "int", "48", "48 8196 1", false},
    {"cropHeight", "int", "48", "48 8196 1", false},
    {"cropXpos", "int", "0", "0 4048 1", false},
    {"cropYpos", "int", "0", "0 4048 1", false},
    {"cropTop", "int", "0", "0 4048 2", false},
    {"cropBottom", "int", "0", "0 4048 2", false},
    {"cropRight", "int", "0", "0 4048 2", false},
    {"cropLeft", "int", "0", "0 4048 2", false},
    {"autoCropMod", "list", "2", "2 ### 4 ### 8 ### 16 ### 32", true},
    {"autoCropThreshold", "int", "24", "0 256 1", false},
    {"resizing", "bool", "false", "", true},
    {"resizeWidth", "int", "48", "48 8196 1", false},
    {"resizeHeight", "int", "48", "48 8196 1", false},
    {"flipHeightAndWidth", "bool", "false", "", true},
    {"autoAdjustHeightOrWidth", "bool", "true", "", false},
    {"autoAdjustHeightOrWidthValue", "list", "height", "height ### width", true},
    {"autoAdjustHeightOrWidthMod", "list", "2", "2 ### 4 ### 8 ### 16 ### 32", true},
    {"resizer", "list", "10 - bicubic spline",
     "1 - bilinear ### 2 - bicubic ### 3 - experimental ### 4 - nearest neighbour ### 5 - area ### "
     "6 - luma bicubic, chroma bilinear ### 7 - gauss ### 8 - sinc ### 9 - lanczos ### 10 - bicubic spline",
     true},
    {"resizingGroup", "text", "", "", false},
    {"scanorder", "list", "progressive",
     "progressive ### bottom field first ### top field first ### telecine ### mixed ### field-blended ### "
     "field-blended (NTSC <- PAL) ### field-blended (PAL <- NTSC) ### telecine (soft)",
     false},
    {"keepResize", "bool", "false", "", true},
    {"cropToDar", "bool", "false", "", false},
    {"inputParW", "int", "1", "1 8000 1", true},
    {"inputParH", "int", "1", "1 8000 1", true},
    {"inputPar", "bool", "false", "", true},
    {"inputParTyp", "list", "manual", "manual ### generic ### ITU 601 ### MPEG-4", false},
    {"forceOutputPar", "bool", "false", "", true},
    {"forceOutputParValue", "list", "Custom",
     "Custom ### Square Pixel (1:1) ### MP4 PAL 4:3 (12/11) ### MP4 NTSC 4:3 (10/11) ### MP4 PAL 16:9  (16/11) ### "
     "MP4 NTSC 16:9 (40/33) ### MPEG-2 PAL 4:3 (16/15) ### MPEG-2 NTSC 4:3 (8/9) ### MPEG-2 PAL 16:9  (64/45) ### "
     "MPEG-2 NTSC 16:9 (32/27) ### Blu-ray 4:3 (4/3)",
     false},
    {"outputParW", "int", "1", "1 8000 1", false},
    {"outputParH", "int", "1", "1 8000 1", false},
    {"outputPar", "text", "1:1", "", false},
    {"expandGroup", "text", "", "", false},
    {"expand", "bool", "false", "", true},
    {"expandWidth", "int", "48", "48 8196 2", true},
    {"expandHeight", "int", "48", "48 8196 2", true},
    {"outputWidth", "int", "48", "48 8196 2", false},
    {"outputHeight", "int", "48", "48 8196 2", false},
    {"framerate", "double", "25", "1 120 0.1", true},
    {"deinterlaceFramerate", "double", "25", "1 120 0.1", true},
    {"hardware_restriction", "bool", "false", "", true},
    {"hardware_value", "list", "unrestricted", "unrestricted ### DXVA ### Blu-ray/AVCHD", false},
    {"videoRestrictions", "int", "0", "0 1 1", true},
    {"inputAspectRatio", "text", "0", "", true},
    {"avcCodec", "bool", "true", "", true},
    {"outputFramecount", "int", "0", "0 20736000 1", true},
    {"outputFramerate", "double", "25", "1 120 0.1", true},
    {"enforceFFmpegAsDecoder", "bool", "false", "", true},
    {"denoiseLabel", "bool", "false", "", false},
    {"outputInterlaced", "bool", "false", "", true},
    {"maxResOnSourceChange", "bool", "false", "", true},
    {"maxLetterBoxOnSourceChange", "bool", "false", "", true},
    {"x264PullDown", "list", "euro", "22 ### 32 ### 64 ### double ### triple ### euro ### off", true},
    {"telecine", "bool", "false", "", true},
    {"outputFramerateLabel", "text", "?", "", false},
    {"outputFramecountLabel", "text", "?", "", false},
    {"inputFramecountLabel", "text", "?", "", false},
    {"codec", "text", "x264", "", false},
    {"XvidResolutionRestriction", "text", "8196x8196", "", false},
    {"xvidInterlaced", "bool", "false", "", true},
    {"x264Interlaced", "bool", "false", "", true},
    {"cudaInterlaced", "bool", "false", "", true},
    {"colorMod", "bool", "false", "", true},
    {"gammaValue", "double", "1", "0.1 10 0.01", false},
    {"contrastValue", "double", "1", "-2 2 0.01", false},
    {"brightnessValue", "double", "0", "-1 1 0.01", false},
    {"saturationValue", "double", "1", "0 3 0.01", false},
    {"redGammaValue", "double", "1", "0.1 10 0.01", false},
    {"greenGammaValue", "double", "1", "0.1 10 0.01", false},
    {"blueGammaValue", "double", "1", "0.1 10 0.01", false},
    {"gammaWeightValue", "double", "1", "0 1 0.01", false},
    {"pathToMPlayer", "text", "", "", true},
    {"cropPreview", "bool", "false", "", false},
    {"cut", "bool", "false", "", true},
    {"selectionStartTime", "double", "0", "0 86400 1", true},
    {"selectionEndTime", "double", "0", "0 86400 1", true},
    {"cutStartTime", "double", "0", "0 86400 1", true},
    {"cutEndTime", "double", "0", "0 86400 1", true},
    {"cropResolution", "text", "64x64", "", true},
    {"rotate", "bool", "false", "", true},
    {"rotateValue", "list", "off", "90cw ### 90ccw ### 180 ### off", false},
    {"inputRotation", "int", "0", "0 270 90", false},
    {"mainView", "bool", "true", "", true},
    {"miscView", "bool", "false", "", true},
    {"mainMiscElements", "list", "Main", "Main ### Misc", false},
    {"mainMisc", "int", "0", "0 1 1", true},
    {"framesToAnalyse", "int", "100", "10 10000 1", true},
    {"yadifMode", "int", "0", "0 3 1", true},
    {"yadifOrder", "int", "-1", "-1 1 1", true},
    {"mcdeintField", "list", "yadif=1", "yadif=1 ### yadif=3 ### tfields=1", true},
    {"mcdeintMode", "list", "fast", "fast ### medium ### slow ### extra slow", true},
    {"mcdeintOrder", "int", "0", "0 1 1", true},
    {"mcdeintQuant", "int", "10", "1 31 1", true},
    {"mcdeintFramestep", "int", "2", "1 6 1", true},
    {"avisynthPreviewStack", "int", "1", "0 1 1", true},
    {"avisynthStackElements", "list", "Color",
     "Color ### DeBlock-/Band ### DeNoise ### Frame ### Sharpening ### Other ### DeHalo/-Ring ### Grain ### Line ### "
     "Misc",
     true},
    {"avisynthStack", "int", "0", "0 10 1", true},
    {"customDeinterlacerStack", "int", "5", "0 10 1", true},
    {"filterStack", "int", "0", "0 4 1", true},
    {"deinterlaceFilter", "bool", "true", "", true},
    {"pictureFilter", "bool", "false", "", true},
    {"postprocessingFilter", "bool", "false", "", true},
    {"speedFilter", "bool", "false", "", true},
    {"gradFun", "bool", "false", "", true},
    {"avisynthFilter", "bool", "false", "", true},
    {"gradFunStrength", "double", "1.2", "0.51 20 0.01", false},
    {"gradFunRadius", "int", "16", "4 32 1", false},
    {"horizontalDeblocking", "bool", "false", "", true},
    {"hbDiff", "int", "32", "1 254 1", false},
    {"hbFlat", "int", "32", "1 254 1", false},
    {"verticalDeblocking", "bool", "false", "", true},
    {"vbDiff", "int", "32", "1 254 1", false},
    {"vbFlat", "int", "32", "1 254 1", false},
    {"deringing", "bool", "false", "", true},
    {"tempDenoise", "bool", "false", "", true},
    {"tnT1", "int", "1", "1 252 1", false},
    {"tnT2", "int", "2", "2 253 1", false},
    {"tnT3", "int", "3", "3 254 1", false},
    {"autoLevels", "bool", "false", "", true},
    {"alFullRange", "bool", "true", "", false},
    {"postprocessing", "bool", "false", "", true},
    {"filterView", "bool", "false", "", true},
    {"scanType", "text", "", "", false},
    {"streamFpsLabel", "text", "?", "", false},
    {"containerFpsLabel", "text", "?", "", false},
    {"adjustSpeedToStream", "bool", "false", "", true},
    {"interlaceResultLabel", "text", "", "", false},
    {"telecide", "bool", "true", "", true},
    {"telecideGuide", "int", "0", "0 3 1", true},
    {"telecidePost", "int", "2", "0 5 1", true},
    {"telecideBlend", "bool", "false", "", true},
    {"telecideChroma", "bool", "true", "", true},
    {"telecideHints", "bool", "true", "", true},
    {"telecideBack", "int", "0", "0 2 1", true},
    {"telecideNt", "int", "10", "0 99 1", true},
    {"telecideBthresh", "double", "50", "0 255 0.1", true},
    {"telecideVtresh", "double", "50", "0 255 0.1", true},
    {"telecideDtresh", "double", "7", "0 255 0.1", true},
    {"telecideGtresh", "double", "10", "0 100 0.1", true},
    {"decimate", "bool", "true", "", true},
    {"decimateCycle", "int", "5", "2 25 1", true},
    {"decimateMode", "int", "0", "0 3 1", true},
    {"decimateQuality", "int", "2", "0 3 1", true},
    {"decimateThresh1", "double", "0", "0 99.99 0.1", true},
    {"decimateThresh2", "double", "3", "0 99.99 0.1", true},
    {"qtgmcBob", "bool", "false", "", true},
    {"qtgmcSelect", "list", "Even", "Even ### Odd ### FPSDiv", true},
    {"qtgmcOrder", "int", "-1", "-1 1 1", true},
    {"qtgmcPreset", "list", "Fast",
     "Draft ### Ultra Fast ### Super Fast ### Very Fast ### Faster ### Fast ### Medium ### Slow ### Slower ### "
     "Very Slow ### Placebo ### Custom",
     true},
    {"qtgmcCPreset", "list", "Slower",
     "Draft ### Ultra Fast ### Super Fast ### Very Fast ### Faster ### Fast ### Medium ### Slow ### Slower ### "
     "Very Slow ### Placebo",
     true},
    {"inputFile", "text", "", "", true},
    {"autoRunMPlayerIndex", "bool", "false", "", true},
    {"interlacedAnalyseResult", "text", "", "", false},
    {"inputTyp", "text", "", "", false},
    {"analysePercentage", "double", "5", "0.01 100 0.1", true},
    {"flash3kdbRange", "int", "15", "1 31 1", true},
    {"flash3kdbSMode", "list", "4px dither", "no dither ### 2px dither ### 4px dither", true},
    {"flash3kdbPrecision", "list", "Floyd-Steinberg dithering",
     "Low precision ### No dithering ### Ordered dithering ### Floyd-Steinberg dithering",
     true},
    {"flash3kdbYthresh", "int", "64", "1 511 1", true},
    {"flash3kdbCbthresh", "int", "64", "1 511 1", true},
    {"flash3kdbCrthresh", "int", "64", "1 511 1", true},
    {"flash3kdbDitherY", "int", "64", "1 8196 1", true},
    {"flash3kdbDitherC", "int", "64", "1 8196 1", true},
    {"flash3kdbBlurFirst", "bool", "true", "", true},
    {"flash3kdbDynDitherNoise", "bool", "true", "", true},
    {"flash3kdbForceTV", "bool", "false", "", true},
    {"deblockqedEdge", "int", "24", "2 40 1", true},
    {"deblockqedInner", "int", "26", "2 40 1", true},
    {"deblockqedBorderStrength", "int", "1", "1 10 1", true},
    {"deblockqedBorderIntern", "int", "2", "1 10 1", true},
    {"deblockqedBlockStrength", "int", "1", "1 10 1", true},
    {"deblockqedBlockIntern", "int", "2", "1 10 1", true},
    {"deblockUV", "int", "3", "1 3 1", true},
    {"useColorMatrix", "bool", "false", "", true},
    {"colorMatrixFrom", "list", "Rec.709", "Rec.709 ### FCC ### Rec.601 ### SMPTE 240M", false},
    {"colorMatrixTo", "list", "Rec.601", "Rec.709 ### FCC ### Rec.601 ### SMPTE 240M", false},
    {"colorMatrixClippingMode", "list", "pre and post clipping",
     "no clipping ### pre clipping ### post clipping ### pre and post clipping",
     false},
    {"adjustColorMatrixOutByOutputRes", "bool", "true", "", false},
    {"tdecimateMode", "int", "0", "0 2 1", true},
    {"tdecimateCycle", "int", "5", "2 100 1", true},
    {"tdecimateCycleR", "int", "1", "1 4 1", true},
    {"tdecimateVidrax", "list", "no handling",
     "no handling ### blend 30p->24p, keep 24p ### blend 24p->30p, keep 30p",
     true},
    {"tdecimateRate", "list", "23.976 fps",
     "10 fps ### 11.988 fps ### 12 fps ### 12.5 fps ### 14.985 fps ### 15 fps ### 23.976 fps ### 24 fps ### "
     "25 fps ### 29.97 fps ### 30 fps ### 50 fps ### 59.94 fps ### 60 fps ### 100 fps ### 120 fps",
     false},
    {"tfmMode", "list", "2-way match + 3rd match on combed",
     "2-way match ### 2-way match + 3rd match on combed ### 2-way match + 3rd match (same order) on combed ### "
     "2-way match + 3rd match on combed + 4th/5th matches if still combed ### 3-way match ### "
     "3-way match + 4th/5th matches on combed ### 2-way match + 3rd match on combed + extras if combed ### "
     "2-way match + field switching based on previous matches",
     true},
    {"tfmPP", "list", "motion-adaptive cubic interpolation deinterlacing",
     "nothing (don't even look for combed frames) ### find/hint combed frames but don't deinterlace ### "
     "dumb blend deinterlacing ### dumb cubic interpolation deinterlacing ### dumb modified-ela deinterlacing ### "
     "motion-adaptive blend deinterlacing ### motion-adaptive cubic interpolation deinterlacing ### "
     "motion-adaptive modified-ela deinterlacing",
     true},
    {"tfmFieldMatching", "list", "slower", "normal ### slower ### slowest", true},
    {"tfmMChroma", "bool", "true", "", true},
    {"useoTFM", "bool", "false", "", true},
    {"otfmMode", "list", "2-way match + 3rd match on combed",
     "2-way match ### 2-way match + 3rd match on combed ### 2-way match + 3rd match (same order) on combed ### "
     "2-way match + 3rd match on combed + 4th/5th matches if still combed ### 3-way match ### "
     "3-way match + 4th/5th matches on combed ### 2-way match + 3rd match on combed + extras if combed ### "
     "2-way match + field switching based on previous matches",
     true},
    {"otfmPP", "list", "motion-adaptive cubic interpolation deinterlacing",
     "nothing (don't even look for combed frames) ### find/hint combed frames but don't deinterlace ### "
     "dumb blend deinterlacing ### dumb cubic interpolation deinterlacing ### dumb modified-ela deinterlacing ### "
     "motion-adaptive blend deinterlacing ### motion-adaptive cubic interpolation deinterlacing ### "
     "motion-adaptive modified-ela deinterlacing",
     true},
    {"otfmFieldMatching", "list", "slower", "normal ### slower ### slowest", true},
    {"otfmMChroma", "bool", "true", "", true},
    {"tfmDeinterlacer", "list", "inner", "inner ### QTGMC(preset=fast) ### Yadif", true},
    {"otfmDeinterlacer", "list", "inner", "inner ### QTGMC(preset=fast) ### Yadif", true},
    {"useDehalo", "bool", "false", "", true},
    {"dehaloAlphaRx", "double", "2", "1 3 0.1", true},
    {"dehaloAlphaRy", "double", "2", "1 3 0.1", true},
    {"dehaloAlphaDarkstr", "double", "1", "0 1 0.01", true},
    {"dehaloAlphaBrightstr", "double", "1", "0 1 0.01", true},
    {"dehaloAlphaHighsens", "int", "50", "0 100 1", true},
    {"dehaloAlphaLowsens", "int", "50", "0 100 1", true},
    {"dehaloAlphaSs", "double", "1.5", "0.01 4 0.1", true},
    {"useAntiAliasing", "bool", "false", "", true},
    {"antiAliasingTyp", "list", "daa",
     "daa ### ediaa ### faa ### maa2 ### nediaa ### nediaa x2 ### EdgeSmoothFast",
     false},
    {"useAvsDenoiser", "bool", "false", "", true},
    {"avsDenoiser", "list", "dfttest",
     "dfttest ### fft3dfilter ### fft3dgpu ### VagueDenoiser ### Deen ### Deathray",
     false},
    {"handleGrain", "bool", "false", "", true},
    {"grainHandling", "list", "Removegrain",
     "Removegrain ### SPresso ### STPresso ### TemporalDegrain ### DeGrainMedian",
     false},
    {"removegrainMode", "int", "2", "0 27 1", true},
    {"removegrainU", "int", "2", "-1 25 1", false},
    {"removegrainV", "int", "2", "-1 25 1", false},
    {"useRemovegrainV", "bool", "false", "", true},
    {"useRemovegrainU", "bool", "false", "", true},
    {"avsGrainStack", "int", "1", "0 5 1", false},
    {"dfttestY", "bool", "true", "", true},
    {"dfttestU", "bool", "true", "", true},
    {"dfttestV", "bool", "true", "", true},
    {"dfttestTyp", "list", "wiener filter",
     "wiener filter ### hard threshold ### multiplier ### multiplier switched ### multiplier modified",
     true},
    {"dfttestSigma", "double", "16", "0 100 0.01", true},
    {"dfttestSigma2", "double", "16", "0 100 0.01", true},
    {"dfttestWindowS", "list", "hanning",
     "hanning ### hamming ### blackman ### 4 term blackman-harris ### kaiser-bessel ### 7 term blackman-harris ### "
     "flat top ### rectangular ### Bartlett ### Bartlett-Hann ### Nuttall ### Blackman-Nuttall",
     true},
    {"dfttestWindowT", "list", "rectangular",
     "hanning ### hamming ### blackman ### 4 term blackman-harris ### kaiser-bessel ### 7 term blackman-harris ### "
     "flat top ### rectangular ### Bartlett ### Bartlett-Hann ### Nuttall ### Blackman-Nuttall",
     true},
    {"avsDenoiseStack", "int", "1", "0 6 1", false},
    {"fft3dSigma", "double", "2", "0 40 0.01", true},
    {"fft3dBeta", "double", "1", "0 100 0.01", true},
    {"fft3dSigma2", "bool", "false", "", true},
    {"fft3dSigma2Value", "double", "2", "0 40 0.01", false},
    {"fft3dSigma3", "bool", "false", "", true},
    {"fft3dSigma3Value", "double", "2", "0 40 0.01", false},
    {"fft3dSigma4", "bool", "false", "", true},
    {"fft3dSigma4Value", "double", "2", "0 40 0.01", false},
    {"fft3dBlockWidth", "list", "64", "4 ### 8 ### 16 ### 32 ### 64 ### 128 ### 256 ### 512", true},
    {"fft3dBlockHeight", "list", "64", "4 ### 8 ### 16 ### 32 ### 64 ### 128 ### 256 ### 512", true},
    {"fft3dBlockMode", "int", "3", "0 5 1", true},
    {"fft3dSharpen", "double", "0", "-1 1 0.01", true},
    {"fft3dPlane", "int", "0", "0 4 1", true},
    {"fft3dGpuSigma", "double", "2", "0 10 0.01", true},
    {"fft3dGpuBeta", "double", "1", "0 100 0.01", true},
    {"fft3dGpuSigma2", "bool", "false", "", true},
    {"fft3dGpuSigma2Value", "double", "2", "0 10 0.01", false},
    {"fft3dGpuSigma3", "bool", "false", "", true},
    {"fft3dGpuSigma3Value", "double", "2", "0 10 0.01", false},
    {"fft3dGpuSigma4", "bool", "false", "", true},
    {"fft3dGpuSigma4Value", "double", "2", "0 10 0.01", false},
    {"fft3dGpuBlockWidth", "list", "32", "4 ### 8 ### 16 ### 32 ### 64 ### 128 ### 256 ### 512", true},
    {"fft3dGpuBlockHeight", "list", "32", "4 ### 8 ### 16 ### 32 ### 64 ### 128 ### 256 ### 512", true},
    {"fft3dGpuBlockMode", "int", "3", "-1 4 1", true},
    {"fft3dGpuSharpen", "double", "0", "-1 1 0.01", true},
    {"fft3dGpuPlane", "int", "0", "0 4 1", true},
    {"fft3dGpuMode", "int", "1", "0 2 1", true},
    {"fft3dGpuBorderSize", "int", "1", "0 10 1", true},
    {"fft3dGpuPrecision", "int", "1", "0 2 1", true},
    {"deblockerStack", "int", "1", "0 3 1", false},
    {"useDeblocker", "bool", "false", "", true},
    {"deblocker", "list", "DeblockQED", "DeblockQED ### Unblock", false},
    {"unblockChroma", "bool", "true", "", true},
    {"unblockPhoto", "bool", "false", "", true},
    {"unblockCartoon", "bool", "false", "", true},
    {"vagueThreshold", "double", "0", "-10 10 0.01", true},
    {"vagueMethod", "list", "Qian's Thresholding",
     "No thresholding ### Hard Thresholding ### Soft Thresholding ### Adaptive Thresholding ### "
     "Qian's Thresholding ### Uniformly smooth shrinking",
     true},
    {"vagueNsteps", "int", "4", "1 10 1", true},
    {"vagueChromaT", "double", "-1", "-10 10 0.01", true},
    {"vagueWavelet", "list", "Cohen-Daubechies-Feauveau 9/7",
     "Cohen-Daubechies-Feauveau 9/7 ### Brislawn 10/10 ### Villasenor-Belzer-Liao 6/10 ",
     true},
    {"vagueWiener", "bool", "false", "", true},
    {"vagueWratio", "double", "0.5", "0.1 10 0.01", false},
    {"vaguePercent", "int", "85", "0 100 1", true},
    {"avsCutSupport", "bool", "false", "", true},
    {"avsMotionAdjust", "bool", "false", "", true},
    {"avsMotionStack", "int", "1", "0 2 1", false},
    {"avsMotionTyp", "list", "SalFps3", "SalFps3 ### InterFrame", false},
    {"avsMotionSalFpsFps", "double", "25", "1 120 0.1", true},
    {"avsMotionSalFpsMode", "int", "1", "0 2 1", true},
    {"avsMotionSalFpsProt1", "int", "80", "0 300 1", true},
    {"avsMotionSalFpsProt2", "int", "20", "0 255 1", true},
    {"avsMotionSalFpsIter", "int", "2", "1 20 1", true},
    {"avsMotionSalFpsReset", "int", "50", "1 500 1", true},
    {"avsMotionSalFpsInit", "int", "6", "1 64 1", true},
    {"inputColorMatrix", "text", "", "", true},
    {"inputColorPrimes", "text", "", "", true},
    {"inputColorTransfer", "text", "", "", true},
    {"outputColorMatrix", "text", "", "", true},
    {"interlacedAnalyseLastPercentage", "double", "-1", "-1 100 0.1", true},
    {"qtgmcCustomStack", "int", "1", "0 1 1", false},
    {"qtgmcInputTyp", "int", "0", "0 3 1", true},
    {"qtgmcTr2", "int", "1", "0 3 1", true},
    {"qtgmcSharpness", "double", "1", "0 1.9 0.1", true},
    {"qtgmcSourceMatch", "list", "off", "off ### basic ### refined ### 2xrefined", true},
    {"qtgmcNoisePreset", "list", "Fast", "Slower ### Slow ### Medium ### Fast ### Faster", false},
    {"x264HardwareRestrictionValue", "text", "unrestricted", "", true},
    {"cudaHardwareRestrictionValue", "text", "unrestricted", "", true},
    {"qtgmcShow", "bool", "false", "", true},
    {"qtgmcShowNoise", "bool", "false", "", true},
    {"qtgmcUseEzd", "bool", "false", "", true},
    {"qtgmcUseEzk", "bool", "false", "", true},
    {"qtgmcEzdValue", "double", "0", "0 100 0.01", false},
    {"qtgmcEzkValue", "double", "0", "0 100 0.01", false},
    {"qtgmcLossless", "list", "off", "off ### after temporal smooth ### before resharpening", true},
    {"useStabilizer", "bool", "false", "", true},
    {"stabilizer", "list", "Stab", "Stab", false},
    {"stabilizerStack", "int", "0", "0 1 1", false},
    {"stabRange", "int", "1", "1 10 1", true},
    {"stabShiftXmax", "int", "4", "1 8196 1", true},
    {"stabShiftYmax", "int", "4", "1 8196 1", true},
    {"cnr2ln", "int", "35", "0 255 1", true},
    {"cnr2lm", "int", "192", "0 255 1", true},
    {"cnr2un", "int", "47", "0 255 1", true},
    {"cnr2um", "int", "255", "0 255 1", true},
    {"cnr2vn", "int", "47", "0 255 1", true},
    {"cnr2vm", "int", "255", "0 255 1", true},
    {"cnr2ModeY", "list", "wide", "wide ### narrow", true},
    {"cnr2ModeU", "list", "narrow", "wide ### narrow", true},
    {"cnr2ModeV", "list", "narrow", "wide ### narrow", true},
    {"cnr2SceneChange", "double", "10", "0.1 100 0.1", true},
    {"cnr2SceneChroma", "bool", "false", "", false},
    {"useCnr2", "bool", "false", "", true},
    {"spressoLimit", "int", "2", "1 100 1", true},
    {"spressoBias", "int", "25", "1 100 1", true},
    {"spressoRGmode", "int", "4", "-1 25 1", true},
    {"useLineDarken", "bool", "false", "", true},
    {"lineDarkenStack", "int", "2", "0 2 1", false},
    {"lineDarken", "list", "Toon", "Toon ### Hysteria ### FastLineDarken", false},
    {"hysteriaStrength", "double", "1", "0.1 10 0.1", true},
    {"hysteriaMask", "bool", "true", "", true},
    {"hysteriaLT", "int", "6", "0 255 1", true},
    {"hysteriaHT", "int", "20", "0 255 1", true},
    {"hysteriaLuma", "int", "192", "0 255 1", true},
    {"hysteriaMinChange", "int", "0", "0 255 1", true},
    {"hysteriaMaxChange", "int", "255", "0 255 1", true},
    {"hysteriaShow", "bool", "false", "", true},
    {"fldStrength", "int", "48", "0 256 1", true},
    {"fldLuma", "int", "192", "0 255 1", true},
    {"fldThinning", "int", "24", "0 256 1", true},
    {"fldThreshold", "int", "4", "0 255 1", true},
    {"fldProtection", "int", "0", "0 50 1", true},
    {"avsSharpening", "bool", "false", "", true},
    {"avsSharpener", "list", "LimitedSharpen", "LimitedSharpen ### FineSharp", false},
    {"sharpenStack", "int", "0", "0 1 1", false},
    {"lsSharpenMode", "list", "Range sharpening",
     "UnsharpMask ### Sharpen ### Range sharpening ### Non-linear sharpening",
     true},
    {"lssharpSsx", "double", "1.5", "1 3 0.1", true},
    {"lssharpSsy", "double", "1.5", "1 3 0.1", true},
    {"lssharpStrength", "int", "100", "0 8196 1", true},
    {"lsharpUnsharpRadius", "int", "1", "1 10 1", false},
    {"lsSharpLimit", "list", "Clamp to over/undershoot",
     "No effect ### Clamp to over/undershoot ### Only over/undershoot on none-edges",
     true},
    {"lsSharpWide", "bool", "false", "", true},
    {"lsSharpOvershoot", "int", "1", "0 100 1", true},
    {"lsSharpUndershoot", "int", "1", "0 100 1", true},
    {"lsSharpSoft", "int", "0", "-1 100 1", true},
    {"lsSharpEdge", "list", "does nothing",
     "shows edges ### does nothing ### restricts sharpening to edges ### restricts sharpening to non-edges",
     true},
    {"useTweak", "bool", "false", "", true},
    {"tweakSaturation", "double", "1", "0 10 0.01", true},
    {"tweakHue", "double", "0", "-180 180 0.01", true},
    {"tweakContrast", "double", "1", "0 10 0.01", true},
    {"tweakBright", "double", "0", "-255 255 0.01", true},
    {"tweakCoring", "bool", "true", "", true},
    {"tweakHueStart", "int", "0", "0 360 1", true},
    {"tweakHueEnd", "int", "360", "0 360 1", true},
    {"tweakSatStart", "int", "0", "0 150 1", true},
    {"tweakSatEnd", "int", "150", "0 150 1", true},
    {"tweakInterp", "int", "16", "0 32 1", true},
    {"tweakDither", "bool", "false", "", true},
    {"colorStack", "int", "0", "0 1 1", false},
    {"ivtcMethod", "list", "filmdint",
     "filmdint ### detc ### pullup ### decimate ### pullup + softskip ### softpulldown + filmdint ### "
     "softpulldown + detc ### framestep + filmdint + hardup ### yadif + deint + filmdint",
     true},
    {"pullUp", "bool", "false", "", true},
    {"addLogo", "bool", "false", "", true},
    {"logoStack", "int", "1", "0 1 1", false},
    {"logoMethod", "list", "Logo", "Logo", false},
    {"logoPath", "text", "", "", false},
    {"logoXOffset", "int", "0", "0 8196 1", true},
    {"logoYOffset", "int", "0", "0 8196 1", true},
    {"logoStartFrame", "int", "0", "0 20736000 1", true},
    {"logoEndFrame", "int", "0", "0 20736000 1", true},
    {"logoFadeInLength", "int", "25", "0 20736000 1", true},
    {"logoFadeOutLength", "int", "25", "0 20736000 1", true},
    {"logoOpacity", "double", "1", "0 1 0.01", true},
    {"logoBlendMode", "list", "Over", "Screen ### Multiply ### Over ### Watermark", true},
    {"logoIntensity", "double", "1.2", "0 5 0.01", true},
    {"logoDisplayChroma", "bool", "false", "", true},
    {"logoBlur", "double", "0", "-1 1 0.01", true},
    {"logoMatteCarving", "bool", "false", "", true},
    {"useHdragc", "bool", "false", "", true},
    {"hdragcStack", "int", "1", "0 1 1", false},
    {"hdragcAvgLum", "int", "128", "0 255 1", true},
    {"hdragcMaxGain", "double", "3", "0 10 0.01", true},
    {"hdragcMinGain", "double", "1", "0 10 0.01", true},
    {"hdragcCoefGain", "double", "1", "0 10 0.01", true},
    {"hdragcMaxSat", "double", "9", "0 20 0.01", true},
    {"hdragcMinSat", "double", "0", "0 20 0.01", true},
    {"hdragcCoefSat", "double", "1", "0.1 10 0.01", true},
    {"hdragcProtect", "int", "2", "0 2 1", true},
    {"hdragcPasses", "int", "4", "1 9 1", true},
    {"hdragcBlackClip", "double", "0", "0 100 0.01", true},
    {"hdragcShift", "int", "0", "0 255 1", true},
    {"hdragcShiftU", "int", "0", "0 255 1", true},
    {"hdragcShiftV", "int", "0", "0 255 1", true},
    {"hdragcCorrector", "double", "0", "0 10 0.01", true},
    {"hdragcReducer", "double", "0.5", "0 2 0.01", true},
    {"hdragcShadows", "bool", "true", "", true},
    {"hdragcAvgWindow", "int", "25", "1 500 1", true},
    {"hdragcResponse", "int", "100", "0 100 1", true},
    {"hdragcDebug", "bool", "false", "", true},
    {"hdragcFreezer", "int", "-1", "-1 1000 1", true},
    {"fineSharpMode", "int", "1", "1 3 1", true},
    {"fineSharpStrength", "double", "2", "0 10 0.01", true},
    {"fineSharpEqualAuto", "bool", "true", "", true},
    {"fineSharpEqual", "double", "0.5", "0 2 0.01", false},
    {"fineSharpXSharp", "double", "0.19", "0 1 0.01", true},
    {"fineSharpModNonLinSharp", "double", "1.49", "0 10 0.01", true},
    {"fineSharpExpNonLinSharp", "double", "1.272", "0 10 0.01", true},
    {"avsAddFrameNumber", "bool", "false", "", true},
    {"avsAddFrameNumberPosition", "list", "top left",
     "top left ### top center ### top right ### baseline left ### baseline center ### baseline right ### "
     "bottom left ### bottom center ### bottom right",
     false},
    {"avsCustomTrimming", "text", "", "", true},
    {"inputID", "text", "", "", true},
    {"minCropWidthMult", "double", "0.88", "0.01 1 0.01", true},
    {"minCropHeightMult", "double", "0.5", "0.01 1 0.01", true},
    {"stpressoLimit", "int", "2", "1 100 1", true},
    {"stpressoBias", "int", "25", "1 100 1", true},
    {"stpressoRGmode", "int", "4", "-1 25 1", true},
    {"stpressoTthres", "int", "12", "1 64 1", true},
    {"stpressoTlimit", "int", "3", "1 100 1", true},
    {"stpressoTbias", "int", "49", "1 100 1", true},
    {"stpressoTBack", "int", "1", "1 100 1", true},
    {"minResolution", "text", "", "", false},
    {"MultiSource", "bool", "false", "", true},
    {"forceFFMpegSourceSingleThread", "bool", "false", "", true},
    {"srt2assForEmbedding", "bool", "false", "", true},
    {"useRestore", "bool", "false", "", true},
    {"sRestoreAdjustFrameRate", "bool", "false", "", true},
    {"sRestoreFrate", "double", "24", "0.001 120 0.001", false},
    {"restoreStack", "int", "0", "0 2 1", false},
    {"restoreFilter", "list", "sRestore", "sRestore", false},
    {"sRestoreOmode", "list", "6", "1 ### 2 ### 3 ### 4 ### 5 ### 6 ### pp0 ### pp1 ### pp2 ### pp3", true},
    {"sRestoreSpeed", "int", "9", "-25 25 1", true},
    {"sRestoreMode", "int", "2", "1 3 1", true},
    {"sRestoreThresh", "int", "16", "12 44 1", true},
    {"sRestoreCache", "int", "-1", "-1 10 1", true},
    {"sRestoreBob", "bool", "false", "", true},
    {"sRestoreDecimate", "bool", "false", "", true},
    {"avisynthDeblockBeforeDeinterlace", "bool", "false", "", false},
    {"temporalDegrainHQDenoise", "bool", "true", "", true},
    {"temporalDegrainMaxChange", "int", "255", "1 255 1", true},
    {"temporalDegrainSAD1", "int", "300", "0 10000 1", true},
    {"temporalDegrainSAD2", "int", "300", "0 10000 1", true},
    {"temporalDegrainCount", "int", "2", "1 3 1", true},
    {"temporalDegrainSubpixelAccuracy", "int", "2", "0 7 1", true},
    {"temporalDegrainBlockSize", "list", "8", "4 ### 8 ### 16 ### 32", true},
    {"temporalDegrainBlockOverlap", "int", "2", "0 8 1", true},
    {"temporalDegrainGpu", "bool", "false", "", false},
    {"temporalDegrainSigma", "int", "16", "0 64 1", false},
    {"temporalDegrainBlockWidth", "list", "16", "4 ### 8 ### 16 ### 32 ### 64 ### 128 ### 256 ### 512", false},
    {"temporalDegrainBlockHeight", "list", "16", "4 ### 8 ### 16 ### 32 ### 64 ### 128 ### 256 ### 512", false},
    {"tempDegrainFft3dlabel", "bool", "false", "", false},
    {"restrictResizeByCrop", "bool", "false", "", true},
    {"autoCropClassicScan", "bool", "false", "", true},
    {"autoCropSections", "int", "9", "1 30 1", true},
    {"autoCropOnlyIFrames", "bool", "true", "", true},
    {"denoiseBeforeSharpening", "bool", "false", "", false},
    {"flipRGB", "bool", "true", "", true},
    {"overwriteScantyp", "bool", "false", "", true},
    {"overwriteScantypValue", "list", "progressive",
     "progressive ### bottom field first ### top field first ### telecine ### mixed ### field-blended ### "
     "field-blended (NTSC <- PAL) ### field-blended (PAL <- NTSC) ### telecine (soft)",
     false},
    {"interlaceButton", "bool", "false", "", true},
    {"warnCropMod", "bool", "true", "", true},
    {"warnCropModValue", "list", "2", "2 ### 4 ### 8 ### 16 ### 32", false},
    {"appendAvisynthSkriptToComments", "bool", "false", "", true},
    {"preferFFmpegSource", "bool", "false", "", true},
    {"progressive2Interlaced", "bool", "false", "", true},
    {"filterMenus", "list", "(De-)Interlace/Telecine",
     "(De-)Interlace/Telecine ### Filtering ### Post-processing ### Speed Change ### Avisynth",
     true},
    {"cropResizeMenus", "list", "Main", "Main ### Misc", true},
    {"initialVideoDelay", "text", "", "", true},
    {"yadifmodMode", "int", "0", "0 3 1", true},
    {"yadifmodOrder", "int", "-1", "-1 1 1", true},
    {"yadifmodEdeint", "list", "NNEDI2", "NNEDI2 ### NNEDI3", true},
    {"nnediField", "list", "-2", "-2 ### -1 ### 0 ### 1 ### 2 ### 3", true},
    {"disableMT", "bool", "false", "", true},
    {"supportDGIndexNV", "bool", "true", "", true},
    {"avsResizeBeforeFiltering", "bool", "false", "", true},
    {"denoiseBeforeRestore", "bool", "false", "", false},
    {"dgdecDeinterlaceMode", "int", "1", "1 2 1", true},
    {"dgdecFrameIndication", "bool", "false", "", true},
    {"inputFormat", "text", "", "", true},
    {"inputContainer", "text", "", "", true},
    {"dgvdecnvAvailable", "bool", "false", "", true},
    {"deHaloStack", "int", "0", "0 1 1", false},
    {"deHaloFilter", "list", "DeHaloAlpha", "DeHaloAlpha ### BlindDeHalo", false},
    {"blindDeHaloRx", "double", "3", "0 100 0.01", true},
    {"blindDeHaloRy", "double", "3", "0 100 0.01", true},
    {"blindDeHaloStrength", "int", "80", "0 1000 1", true},
    {"blindDeHaloLoDamp", "double", "0", "0 20 0.01", true},
    {"blindDeHaloHiDamp", "double", "0", "0 20 0.01", true},
    {"blindDeHaloSharpness", "double", "0", "0 1.58 0.01", true},
    {"blindDeHaloTweaker", "double", "0", "0 1 0.01", true},
    {"blindDeHaloPPmode", "int", "0", "-3 3 1", true},
    {"blindDeHaloPPlimit", "int", "0", "0 100 1", true},
    {"useSoftTelecineIfPossible", "bool", "true", "", true},
    {"enableAvisynthForDVD", "bool", "false", "", true},
    {"avsDeRinging", "bool", "false", "", true},
    {"deringFilter", "list", "MosquitoNR", "MosquitoNR ### HQDering ### Undot", false},
    {"avisynthDeRingingBeforeDeinterlace", "bool", "false", "", false},
    {"avsDeRingingStack", "int", "0", "0 2 1", false},
    {"mosquitoNrStrength", "int", "16", "0 32 1", true},
    {"mosquitoNrRestore", "int", "128", "1 128 1", true},
    {"mosquitoNrRadiush", "int", "2", "1 2 1", true},
    {"mosquitoNrThreads", "int", "0", "0 32 1", true},
    {"hqderingY", "bool", "true", "", true},
    {"hqderingU", "bool", "false", "", true},
    {"hqderingV", "bool", "false", "", true},
    {"hqderingMrad", "int", "60", "1 2555 1", true},
    {"hqderingMtresh", "int", "2", "1 64 1", true},
    {"hqderingNrMode", "int", "-1", "-1 3 1", true},
    {"hqderingSharp", "bool", "true", "", true},
    {"hqderingShow", "bool", "false", "", true},
    {"generateNoise", "bool", "false", "", true},
    {"noiseGenerationFilter", "list", "AddGrain", "AddGrain ### NoiseGenerator", false},
    {"noiseGenerationStack", "int", "1", "0 1 1", false},
    {"gaussUniformNoise", "bool", "false", "", true},
    {"lumaOnlyNoiseGeneration", "bool", "false", "", true},
    {"noiseGenAmount", "int", "50", "-100 100 1", true},
    {"addGrainColor", "bool", "false", "", true},
    {"addGrainUStrength", "double", "0", "0 500 0.1", false},
    {"addGrainVStrength", "double", "1", "0 500 0.1", true},
    {"addGrainCorrH", "double", "0", "0 100 0.1", true},
    {"addGrainCorrV", "double", "0", "0 100 0.1", true},
    {"addGrainSeed", "int", "-1", "-1 100 1", true},
    {"useDeband", "bool", "false", "", true},
    {"deBandFilter", "list", "GradFun2D", "GradFun2D ### Flash3k deband", false},
    {"deBandStack", "int", "2", "0 2 1", false},
    {"gradfun2dbTresh", "double", "1.2", "0.1 10 0.1", true},
    {"vinverseStrength", "double", "2.7", "0 100 0.01", false},
    {"vinverseAmount", "int", "255", "0 255 1", true},
    {"vinverseChroma", "int", "3", "1 3 1", true},
    {"vinverseScale", "double", "0.25", "0 10 0.01", true},
    {"vinverse", "bool", "false", "", true},
    {"fieldMatchFilter", "list", "TFM", "TFM", false},
    {"fieldMatchStack", "int", "0", "0 1 1", false},
    {"fieldMatch", "bool", "false", "", true},
    {"mtModeThreads", "int", "0", "0 64 1", true},
    {"inputFrameRate", "text", "25", "", false},
    {"inputInterlacing", "text", "progressive", "", false},
    {"useLibavSource", "bool", "false", "", true},
    {"inputFrameCount", "text", "", "", true},
    {"useLSmashSource", "bool", "false", "", true},
    {"avisynthMemoryMax", "int", "768", "256 3000 1", true},
    {"preferAviSource", "bool", "false", "", true},
    {"levelsInputLow", "int", "0", "0 255 1", true},
    {"levelsInputHigh", "int", "255", "0 255 1", true},
    {"levelsOutputLow", "int", "0", "0 255 1", true},
    {"levelsOutputHigh", "int", "255", "0 255 1", true},
    {"useLevels", "bool", "false", "", true},
    {"levelsDither", "bool", "false", "", true},
    {"levelsCoring", "bool", "true", "", true},
    {"levelsGamma", "double", "1", "0 10 0.01", true},
    {"levelsWidget", "text", "", "", false},
    {"onlyAutoResizeWidth", "bool", "false", "", true},
    {"onlyAutoResizeHeight", "bool", "false", "", true},
    {"onlyResizeWidth", "int", "48", "48 8196 1", false},
    {"onlyResizeHeight", "int", "48", "48 8196 1", false},
    {"onlyResizeTarget", "int", "704", "48 8196 1", false},
    {"onlyWidthGreaterSmaller", "list", "greater", "greater ### smaller ### exact", false},
    {"onlyHeightGreaterSmaller", "list", "greater", "greater ### smaller ### exact", false},
    {"tDeintMode", "int", "0", "-2 2 1", true},
    {"tDeintOrder", "int", "-1", "-1 1 1", true},
    {"tDeintField", "int", "-1", "-1 1 1", true},
    {"tDeintMotionL", "int", "6", "0 254 1", true},
    {"tDeintMotionC", "int", "6", "0 254 1", true},
    {"tDeintMap", "list", "no map",
     "no map ### pixel from current frame ### use pixel from previous frame ### use pixel from next frame ### "
     "use average of curr/next ### use average of curr/prev ### use [1 2 1] average of prev/curr/next ### "
     "interpolate pixel ### merged map",
     true},
    {"tDeintInterpolation", "list", "kernel", "kernel ### cubic ### modified ELA ### modified ELA-2 ### blend", true},
    {"tDeintDebug", "bool", "false", "", true},
    {"tDeintMotionMode", "list", "5 field", "4 field ### 5 field ### 4 field - replace ### 5 field - replace", true},
    {"tDeintSharp", "bool", "true", "", true},
    {"tDeintEDeint", "list", "none", "none ### Yadif ### QTGMC ### EEDI2", true},
    {"tDeintEDeintMask", "list", "none",
     "none ### pixel from current frame ### use pixel from previous frame ### use pixel from next frame ### "
     "use average of curr/next ### use average of curr/prev ### interpolate pixel ### "
     "use [1 2 1] blend of prev/curr/next ### TMM",
     true},
    {"tDeintSpeed", "list", "slow", "normal ### slow ### slowest", true},
    {"tDeintChroma", "bool", "false", "", true},
    {"tDeintMI", "int", "64", "0 256 1", true},
    {"tDeintFull", "bool", "true", "", true},
    {"tDeintCombedThresh", "int", "6", "0 255 1", true},
    {"deGrainMedianMode", "int", "0", "0 5 1", true},
    {"deGrainMedianLimitY", "int", "4", "0 255 1", true},
    {"deGrainMedianLimitUV", "int", "6", "0 255 1", true},
    {"EdgeSmoothFastStrength", "int", "48", "0 255 1", true},
    {"EdgeSmoothFastHiQ", "bool", "false", "", true},
    {"EdgeSmoothFastTwoWay", "bool", "false", "", true},
    {"antiAliasingStack", "int", "0", "0 2 1", false},
    {"useEdgeCleaner", "bool", "false", "", true},
    {"edgeCleanerWidget", "bool", "true", "", false},
    {"edgeCleanerFix", "bool", "true", "", true},
    {"edgeCleanerRepair", "bool", "true", "", true},
    {"edgeCleanerSmoothing", "int", "0", "0 2 1", true},
    {"edgeCleanerRepairMode", "int", "17", "0 18 1", true},
    {"edgeCleanerStrength", "double", "8", "0 100 0.01", true},
    {"edgeCleanerRemoveHot", "bool", "false", "", true},
    {"normaleDeinterlaceStack", "int", "2", "0 2 1", true},
    {"detcDrValue", "int", "1", "0 2 1", true},
    {"filmdeintCombThresh", "int", "128", "0 256 1", true},
    {"filmDeintDeintThresh", "int", "8", "0 256 1", true},
    {"filmDeintDiffThresh", "int", "128", "0 256 1", true},
    {"toonStrength", "double", "0.05", "0.01 1 0.01", true},
    {"deenMethod", "list", "a2d", "a2d ### a3d ### m2d ### c3d", true},
    {"deenMode", "int", "2", "1 7 1", true},
    {"deenThresholdY", "int", "10", "0 254 1", true},
    {"deenThresholdUV", "int", "12", "0 254 1", true},
    {"deenTemporalInfluence", "double", "12", "0 254 0.01", false},
    {"avisynthDenoiseBeforeDeinterlace", "bool", "false", "", false},
    {"denoiseOnlyDark", "bool", "false", "", false},
    {"denoiseBefore", "bool", "false", "", false},
    {"inputWidthLabel", "text", "48", "", false},
    {"inputHeightLabel", "text", "48", "", false},
    {"outputWidthLabel", "text", "48", "", false},
    {"outputHeightLabel", "text", "48", "", false},
    {"deGrainMedianNoRow", "bool", "false", "", true},
    {"useLibAvInsteadOfFFmpegSource", "bool", "false", "", true},
    {"modelReset", "list", "*", "*filter reset groups*", true},
    {"maa2Mask", "int", "0", "-30 1 1", true},
    {"maa2Chroma", "bool", "false", "", true},
    {"maa2SuperSampling", "double", "2", "0.01 20 0.01", true},
    {"maa2LumaStrength", "int", "48", "0 100 1", true},
    {"maa2ChromaStrength", "int", "40", "0 100 1", true},
    {"maa2SangNomThreads", "int", "4", "1 16 1", true},
    {"maa2Show", "int", "0", "0 2 1", true},
    {"useRGBAdjust", "bool", "false", "", true},
    {"rgbAdjustR", "double", "1", "-100 100 0.01", true},
    {"rgbAdjustG", "double", "1", "-100 100 0.01", true},
    {"rgbAdjustB", "double", "1", "-100 100 0.01", true},
    {"rgbAdjustA", "double", "1", "-100 100 0.01", true},
    {"rgbAdjustOffsetR", "double", "0", "0 255 0.01", true},
    {"rgbAdjustOffsetG", "double", "0", "0 255 0.01", true},
    {"rgbAdjustOffsetB", "double", "0", "0 255 0.01", true},
    {"rgbAdjustOffsetA", "double", "0", "0 255 0.01", true},
    {"rgbAdjustAnalyze", "bool", "false", "", true},
    {"rgbAdjustDither", "bool", "false", "", true},
    {"rgbAdjustFrame", "text", "", "", false},
    {"useComcorderColorDenoise", "bool", "false", "", true},
    {"ccdFrame", "text", "", "", false},
    {"ccdFilterThreshold", "int", "30", "0 100 1", true},
    {"interFramePreset", "list", "Medium", "Medium ### Fast ### Faster", true},
    {"interFrameTuning", "list", "Film", "Film ### Animation ### Smooth ### Weak", true},
    {"interFrameGpu", "bool", "false", "", true},
    {"interFrameFps", "double", "25", "1 120 0.001", true},
    {"interFrameInputType", "list", "2D", "2D ### SBS ### OU ### HSBS ### HOU", true},
    {"interFrameOAlg", "list", "intelligent", "intelligent ### strong ### smooth", true},
    {"interFrameOA", "int", "0", "0 500 1", true},
    {"vfTemporalDenoise", "text", "", "", false},
    {"vfHorizontalDeblocking", "text", "", "", false},
    {"vfVerticalDeblocking", "text", "", "", false},
    {"vfAutoLevels", "text", "", "", false},
    {"vfDeringing", "text", "", "", false},
    {"denoisingLabel", "text", "", "", false},
    {"colorAdjustLabel", "text", "", "", false},
    {"unsharpenLabel", "text", "", "", false},
    {"gradFunLabel", "text", "", "", false},
    {"adjustKeepResizeForSource", "bool", "true", "", true},
    {"deathrayLumaStrength", "double", "1", "0 10 0.01", true},
    {"deathrayStrenghtChromaStrength", "double", "1", "0 10 0.01", true},
    {"deathrayStrenghtLumaRadius", "int", "0", "0 64 1", true},
    {"deathrayStrenghtChromaRadius", "int", "0", "0 64 1", true},
    {"deathraySigma", "double", "1", "0.1 10 0.01", true},
    {"deathraySamplingFactor", "int", "1", "1 14 1", true},
    {"deathrayLinearLuma", "bool", "false", "", true},
    {"deathrayCorrection", "bool", "true", "", true},
    {"deathrayTargetPixel", "bool", "false", "", true},
    {"deathrayBalanced", "bool", "false", "", true},
    {"disableDistributor", "bool", "false", "", true},
    {"useBifrost", "bool", "false", "", true},
    {"bifrostConservativeMask", "bool", "false", "", false},
    {"bifrostLumaThresh", "double", "10", "0 255 0.01", true},
    {"bifrostVariation", "int", "5", "1 255 1", true},
    {"bifrostBlockX", "int", "4", "2 254 2", true},
    {"bifrostBlockY", "int", "4", "2 254 2", true},
    {"useDeRainbow", "bool", "false", "", true},
    {"derainbowThresh", "int", "10", "1 254 1", false},
    {"preferedTextRenderer", "list", "VSFilter", "VSFilter ### ASSRender ### VSFilter (guliverkli)", true},
    {"dvdNavInsteadOfDVD", "bool", "false", "", true},
};

// Without AviSynth these rows read differently; every other row is the same.
const ExpectedField kWithoutAvisynth[] = {
    {"deinterlacer", "list", "Yadif - fast",
     "Yadif - fast ### kerneldeint - fast ### ivtc - filmdint ### bob ### Yadif - custom ### mcdeint - custom ### "
     "linear blending - fast ### linear interpolation - fast ### cubic interpolation ### Median Deinterlacer ### "
     "FFMpeg Deinterlacer ### none",
     true},
    {"avisynth", "bool", "false", "", true},
    {"avisynthPreviewStack", "int", "0", "0 1 1", true},
    {"customDeinterlacerStack", "int", "0", "0 10 1", true},
    {"avsCutSupport", "bool", "false", "", false},
    {"filterMenus", "list", "(De-)Interlace/Telecine",
     "(De-)Interlace/Telecine ### Filtering ### Post-processing ### Speed Change", true},
};
// ... and these are not added at all.
const QStringList kOnlyWithAvisynth = {"avisynthStackElements", "avisynthStack"};

// Translates the name of a field's class into the word of the kind column, so the table does not
// depend on class names.
QString kindText(const QString &typ)
{
    static const QHash<QString, QString> kinds = {{"Field", "text"},
                                                  {"BoolField", "bool"},
                                                  {"RangeField", "int"},
                                                  {"DoubleRangeField", "double"},
                                                  {"ListField", "list"}};
    // A class without an entry comes back under its own name. The comparison in fields() then
    // fails and prints that name, which says more than an empty text would.
    return kinds.value(typ, typ);
}

// Rebuilds the limits column from the model's answers. Minimum, maximum and stepping, or the
// complete list of choices in order, end up in one text, so a single comparison notices a changed
// limit as well as a choice that was added, dropped or moved.
QString limitsOf(const VidraxModel &model, const QString &key)
{
    const QString typ = model.getTyp(key);
    if (typ == QLatin1String("ListField"))
        return model.getElements(key).join(" ### ");
    // Matches both RangeField and DoubleRangeField. The ten significant digits are needed: with
    // the default of six, the maximum 20736000 of outputFramecount would print as 2.0736e+07 and
    // no longer equal the table.
    if (typ.contains(QLatin1String("Range")))
        return QString::number(model.getMinimum(key), 'g', 10) + ' ' + QString::number(model.getMaximum(key), 'g', 10)
            + ' ' + QString::number(model.getStepping(key), 'g', 10);
    // A null text for switches and text fields. QString counts it as equal to the empty text in
    // the table, so these rows need no case of their own in fields().
    return QString();
}

// Supplies what the table can't spell out for modelReset: the names of the reset groups. They are
// read from the resource table at run time, so loadResources() has to come first, and a new group
// needs no change to the expected rows.
QStringList filterResetGroups()
{
    QStringList groups = avisynthModelCombis.keys();
    // The sorting is part of the expectation, not a convenience: the model has to offer the groups
    // in this order, and the first one after sorting is its expected start value. The comparison
    // goes by character code, so a name starting with "Z" comes before one starting with "a".
    groups.sort(Qt::CaseSensitive);
    return groups;
}

// Walks the table from top to bottom and keeps its order. Without AviSynth the keys in
// kOnlyWithAvisynth are passed over and the rows after them move up, so the relative order of the
// remaining fields is the same in both cases.
QStringList expectedOrder(bool avisynth)
{
    QStringList keys;
    for (const ExpectedField &field : kExpectedFields) {
        if (avisynth || !kOnlyWithAvisynth.contains(QLatin1String(field.key)))
            keys << QLatin1String(field.key);
    }
    return keys;
}

// Marks every text it translates in the model's context, so a test sees
// which texts went through the translation.
class MarkingTranslator : public QTranslator
{
public:
    // A QTranslator that has loaded no file reports itself as empty, and installTranslator()
    // returns false for an empty one. Without this override the check on the installation in
    // choicesAndLabelsAreTranslated() would fail.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // A null result tells Qt that there is no translation here, and the source text is used.
        // Texts from other contexts, such as those of shared helpers, therefore stay unmarked, and
        // a mark proves that the text was translated in the context of the model.
        if (qstrcmp(context, "FilteringModel") != 0)
            return QString();
        // "Crop style:" becomes "~Crop style:". The mark is put in front so that a test can
        // recognise it with startsWith() and can still compare the rest with the table.
        return QStringLiteral("~") + QString::fromUtf8(sourceText);
    }
};

// A valid value other than the current one; empty when the field has no other.
QString otherValue(const VidraxModel &model, const QString &key)
{
    const QString typ = model.getTyp(key);
    // Compared as text further down, the same form in which the list choices are held and in which
    // savedFormLoadsBack() checks the outcome.
    const QString current = model.getValue(key).toString();
    // Returned as a word and not as a bool, like the other results, so the caller can set and
    // compare each kind of field in the same way.
    if (typ == QLatin1String("BoolField"))
        return model.getBool(key) ? "false" : "true";
    if (typ == QLatin1String("RangeField") || typ == QLatin1String("DoubleRangeField")) {
        const double maximum = model.getMaximum(key);
        // Takes the maximum, or the minimum when the field already stands at its maximum.
        // sharpenStrength goes from 0 to 1.5, while hdragcResponse starts at its maximum 100 and
        // goes to 0. Either way the value lies on a border of the allowed range, so the round
        // trips cover the limits as well.
        const double other = model.getDouble(key) == maximum ? model.getMinimum(key) : maximum;
        // The same ten digits as in limitsOf(), so that large limits such as 20736000 are written
        // out and compare equal to the text the field gives back.
        return QString::number(other, 'g', 10);
    }
    if (typ == QLatin1String("ListField")) {
        for (const QString &element : model.getElements(key)) {
            // Takes the first choice that differs from the current one. Choices with a blank at
            // either end are passed over: a set value is trimmed, so the text read back would not
            // equal the one that was set. choiceWithTrailingBlankCanBeChosen() covers that case by
            // itself.
            if (element != current && element == element.trimmed())
                return element;
        }
        // Reached when a list offers nothing but its current choice. The empty result is the
        // signal on which savedFormLoadsBack() collects the field instead of setting it.
        return QString();
    }
    // The angle brackets, the ampersand and both sorts of quotes have to be escaped or carried
    // through by the XML form. The key in front makes the text different for each field, so two
    // values that were swapped on the way would be noticed. Neither end is a blank, so trimming
    // does not alter it.
    return QStringLiteral("%1 <&> \"quoted\" 'text'").arg(key);
}

// Writes the model's XML form to path and returns the document.
QDomDocument saved(VidraxModel &model, const QString &path)
{
    QDomDocument document;
    // A failure here just prints a warning, because QVERIFY would leave this helper but not the
    // test that called it. The caller notices the failure when it checks the document or the
    // result of loading.
    if (model.toXml(QString(), document).isNull())
        qWarning("no XML form");
    QFile file(path);
    // The file is written as UTF-8 and replaces one left by an earlier call. The write is
    // attempted after a successful opening alone, and a negative count means that it failed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(ModelXml::xmlText(document).toUtf8()) < 0)
        qWarning("%s not written", qPrintable(path));
    // The QFile is closed, and its buffer written out, when it goes out of scope at this return.
    // The caller can therefore load the file at once. The document is handed back as well, so that
    // its contents can be examined without reading the file again.
    return document;
}

} // namespace

// The reading tests go through data rows, one per field or per AviSynth setting, and the remaining
// ones loop over fields inside a single function. In those loops the first failed check ends the
// function, so one faulty field can hide later ones.
class TestFilteringFields : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void fields_data();
    void fields();
    void fieldsAreAddedInTableOrder_data();
    void fieldsAreAddedInTableOrder();
    void constructionReportsNoFailure_data();
    void constructionReportsNoFailure();
    void choicesAndLabelsAreTranslated();
    void savedFormLoadsBack();
    void savedFormLoadsAsDefaults();
    void choiceWithTrailingBlankCanBeChosen();

private:
    // Shared by fields() and fieldsAreAddedInTableOrder(), which look at them through const
    // references. A test that sets values has to build a model of its own, or the rows that run
    // after it would no longer see the start values.
    std::unique_ptr<FilteringModel> m_withAvisynth;
    std::unique_ptr<FilteringModel> m_withoutAvisynth;
    // Removed together with its contents when the test object is destroyed. The two tests that
    // write here use different file names, so neither can load what the other has saved.
    QTemporaryDir m_dir;
};

void TestFilteringFields::initTestCase()
{
    // Has to come before a model is built or the reset groups are read, since choices such as
    // those of modelReset are taken from the loaded tables.
    loadResources();
    // With an empty table the modelReset row would expect an empty list, and a model without any
    // groups would pass. When a check in initTestCase() fails, Qt Test runs none of the test
    // functions, so they never meet the null model pointers either.
    QVERIFY(!filterResetGroups().isEmpty());
    QVERIFY(m_dir.isValid());
    // Both variants are built once for the roughly 1400 rows of fields(). Building a model with
    // some 700 fields for each row would repeat the same work over and over.
    m_withAvisynth = std::make_unique<FilteringModel>(nullptr, true);
    m_withoutAvisynth = std::make_unique<FilteringModel>(nullptr, false);
}

void TestFilteringFields::cleanupTestCase()
{
    // Destroys the models as soon as the last test function has run. This also works after a
    // failed initTestCase(), since resetting an empty unique_ptr does nothing.
    m_withAvisynth.reset();
    m_withoutAvisynth.reset();
}

// Turns the table into rows, one per field and AviSynth setting. Each field is then reported by
// its own name, and a wrong one does not stop the check of the others.
void TestFilteringFields::fields_data()
{
    QTest::addColumn<bool>("avisynth");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("limits");
    QTest::addColumn<bool>("enabled");

    // Indexes the differing rows by key, so that each can stand in for the main row of the same
    // name. The copies hold pointers to string literals, which last as long as the program.
    QHash<QString, ExpectedField> without;
    for (const ExpectedField &field : kWithoutAvisynth)
        without.insert(QLatin1String(field.key), field);
    for (const bool avisynth : {true, false}) {
        for (const ExpectedField &row : kExpectedFields) {
            const QString key = QLatin1String(row.key);
            // Replaces the whole row and not single columns, so an entry in kWithoutAvisynth has
            // to state its kind, start value, limits and enabled state in full, even where just
            // one of them differs. For deinterlacer the start value changes from "QTGMC
            // (Avisynth)" to "Yadif - fast" and the list loses its AviSynth entries.
            const ExpectedField field = !avisynth && without.contains(key) ? without.value(key) : row;
            // avisynthStackElements and avisynthStack get a row in the second round too, marked as
            // not present, so that their absence is checked and not simply passed over.
            const bool present = avisynth || !kOnlyWithAvisynth.contains(key);
            // The setting is part of the row's name, as in "without AviSynth: filterMenus".
            // Otherwise the same field would appear twice under one name and a failure could not
            // be told apart.
            QTest::addRow("%s %s", avisynth ? "with AviSynth:" : "without AviSynth:", row.key)
                << avisynth << key << present << QString(field.kind) << QString(field.initial)
                << QString(field.limits) << field.enabled;
        }
    }
}

// Compares one field with its row. The presence is settled first, as the later checks need a field
// to ask, and the kind comes before the limits, because the form of the limits depends on it.
void TestFilteringFields::fields()
{
    QFETCH(bool, avisynth);
    QFETCH(QString, key);
    QFETCH(bool, present);
    QFETCH(QString, kind);
    QFETCH(QString, initial);
    QFETCH(QString, limits);
    QFETCH(bool, enabled);
    const FilteringModel &model = avisynth ? *m_withAvisynth : *m_withoutAvisynth;

    QCOMPARE(model.hasField(key), present);
    // For a field that has to be absent, its absence is the complete expectation. The other
    // columns still hold the values for AviSynth and must not be compared.
    if (!present)
        return;
    // The placeholder row is filled in before the comparisons. Both columns have to be replaced:
    // the limits become the joined group names and the start value "*" becomes the first of them.
    // QFETCH makes local copies, so this does not touch the table.
    if (limits == QLatin1String(kFilterResetGroups)) {
        limits = filterResetGroups().join(" ### ");
        initial = filterResetGroups().value(0);
    }
    QCOMPARE(kindText(model.getTyp(key)), kind);
    // Goes through the text form for each kind of field, so one column can hold switches, numbers
    // and choices. A value that is right but printed differently counts as a failure.
    QCOMPARE(model.getValue(key).toString(), initial);
    QCOMPARE(limitsOf(model, key), limits);
    QCOMPARE(model.isEnabled(key), enabled);
    // A list holds its choice as text and as a position, and the two have to agree from the start.
    // x264PullDown starts with "euro", the sixth of its seven choices, so its index has to be 5.
    // If the start value were not among the choices, indexOf() would give -1.
    if (kind == QLatin1String("list"))
        QCOMPARE(model.getCurrentIndex(key), model.getElements(key).indexOf(initial));
}

void TestFilteringFields::fieldsAreAddedInTableOrder_data()
{
    QTest::addColumn<bool>("avisynth");
    QTest::newRow("with AviSynth") << true;
    QTest::newRow("without AviSynth") << false;
}

// Compares the order in which the fields were added, which the checks by name in fields() can't
// see.
void TestFilteringFields::fieldsAreAddedInTableOrder()
{
    QFETCH(bool, avisynth);
    const FilteringModel &model = avisynth ? *m_withAvisynth : *m_withoutAvisynth;
    QStringList added;
    // QObject appends each new child to the end of its list, so children() shows the order in
    // which the fields were added. The sequence is taken from there and not from fieldNames(),
    // which is used for the number of names alone.
    for (const QObject *child : model.children()) {
        // Children of other types are passed over, so the model may own further objects without
        // disturbing the comparison.
        if (qobject_cast<const VidraxField *>(child))
            added << child->objectName();
    }
    // Compares complete lists. A field that the table does not know fails here, although fields()
    // has no row that would ask for it, and so do a field added twice and two that changed places.
    QCOMPARE(added, expectedOrder(avisynth));
    // The numbers are written out on purpose. A field dropped from both the model and the table
    // would pass the comparison above, but not this one. The difference of two is made up of the
    // keys in kOnlyWithAvisynth. A new field has to raise both numbers, or just the first if it
    // exists with AviSynth alone.
    QCOMPARE(model.fieldNames().size(), avisynth ? 699 : 697);
}

void TestFilteringFields::constructionReportsNoFailure_data()
{
    // Uses the same two rows, so a change to the AviSynth settings tested there applies here as
    // well.
    fieldsAreAddedInTableOrder_data();
}

void TestFilteringFields::constructionReportsNoFailure()
{
    QFETCH(bool, avisynth);
    // Has to be created before the model, since the messages of interest are sent while the
    // constructor runs. The shared models are of no use here for the same reason: they were built
    // earlier.
    MessageRecorder messages;
    FilteringModel model(nullptr, avisynth);
    // Comparing with an empty list, instead of checking a count, makes Qt Test show where the
    // lists differ when the construction does report something.
    QCOMPARE(messages.texts(ERROR), QStringList());
    // Looks at the first two messages alone, so the constructor may log more after them. The blank
    // at the start of the second text belongs to the message. If fewer than two were recorded,
    // mid() returns what there is and the comparison fails.
    QCOMPARE(messages.texts(FILTERING).mid(0, 2),
             QStringList({"FilteringModel init", avisynth ? " avisynth: true" : " avisynth: false"}));
}

void TestFilteringFields::choicesAndLabelsAreTranslated()
{
    // Taken as written: the shared vocabularies, the filter reset groups and
    // the technical choices whose texts go into scripts unchanged.
    const QStringList listsAsWritten = {
        "deinterlacer", "scaleFramerateValue", "changeSpeedValue", "scanorder", "tdecimateRate",
        "overwriteScantypValue", "modelReset", "fft3dBlockWidth", "fft3dBlockHeight", "fft3dGpuBlockWidth",
        "fft3dGpuBlockHeight", "temporalDegrainBlockSize", "temporalDegrainBlockWidth", "temporalDegrainBlockHeight",
        "nnediField", "deenMethod", "preferedTextRenderer"};
    // The text fields whose start value is shown to the user. A text that is missing from this
    // list, such as "x264" in codec or "1:1" in outputPar, has to come out exactly as it stands in
    // the table.
    const QStringList translatedTexts = {"cropStyle", "outputFramerateLabel", "outputFramecountLabel",
                                         "inputFramecountLabel", "streamFpsLabel", "containerFpsLabel",
                                         "x264HardwareRestrictionValue", "cudaHardwareRestrictionValue"};
    MarkingTranslator translator;
    // The translator has to be in place before the model is built, because the texts are
    // translated during construction and then kept by the fields.
    QVERIFY(QCoreApplication::installTranslator(&translator));
    MessageRecorder messages;
    FilteringModel model(nullptr, true);
    // Taken out again before the first comparison that follows. A failed check leaves the function
    // at once, and by then no later text should pass through the translator. The marks stay in the
    // model, as its texts were stored while it was built.
    QCoreApplication::removeTranslator(&translator);
    // Besides the marks, this shows that the construction copes with changed texts: a start value
    // that was not found among the translated choices would be a failure of the kind that gets
    // reported.
    QCOMPARE(messages.texts(ERROR), QStringList());

    // The model was built with AviSynth, so each key of the table exists in it. Rows of the kinds
    // bool, int and double carry no text to translate and match neither branch below.
    for (const ExpectedField &row : kExpectedFields) {
        const QString key = QLatin1String(row.key);
        const QString kind = QLatin1String(row.kind);
        const QString value = model.getValue(key).toString();
        if (kind == QLatin1String("list")) {
            // Translation is the rule for lists and the exception has to be named above. A new
            // list is therefore expected to be translated unless its key is added to
            // listsAsWritten.
            const bool marked = !listsAsWritten.contains(key);
            // Checks equality and not just the mark, so it works in both directions: a choice of a
            // translated list without the mark fails, and so does a marked choice in a list that
            // has to stay as written. Each choice is checked, since a single forgotten one would
            // otherwise go unnoticed.
            for (const QString &element : model.getElements(key))
                QVERIFY2(element.startsWith('~') == marked, qPrintable(key + ": " + element));
            // The start value has to follow its choices. If the list were translated and the start
            // value were not, "Even" would be looked for among "~Even", "~Odd" and "~FPSDiv" and
            // would match none of them.
            QVERIFY2(value.startsWith('~') == marked, qPrintable(key + ": " + value));
        } else if (kind == QLatin1String("text")) {
            const QString expected = QLatin1String(row.initial);
            // A translated text has to be the table's text with the mark in front, as in "~?" for
            // the labels that start with a question mark. Comparing the whole text also shows that
            // nothing else was changed.
            QCOMPARE(value, translatedTexts.contains(key) ? "~" + expected : expected);
        }
    }
}

// Gives the fields a value other than the one they start with, saves the model and loads it into a
// new one. Changing them first is what gives the test its force: a field that was lost on the way
// would otherwise still compare equal, because both models start out alike.
void TestFilteringFields::savedFormLoadsBack()
{
    FilteringModel original(nullptr, true);
    QStringList unchangeable;
    for (const QString &key : original.fieldNames()) {
        const QString other = otherValue(original, key);
        // Collected and checked after the loop, so a list that shrinks to a single choice is
        // noticed instead of silently dropping out of the round trip.
        if (other.isEmpty()) {
            unchangeable << key;
            continue;
        }
        original.setValue(key, other);
        // Checked immediately after setting, so that a value which was refused or altered is
        // reported as such and not later as a fault in saving or loading. It also holds the texts
        // of otherValue() to the form in which the fields print them.
        QCOMPARE(original.getValue(key).toString(), other);
    }
    // Sorting makes the comparison independent of the order in which fieldNames() lists the
    // fields. modelReset is not among the four names expected below, so this also requires the
    // resource table to offer a second group to choose.
    unchangeable.sort();
    // Lists with a single choice.
    QCOMPARE(unchangeable, QStringList({"fieldMatchFilter", "logoMethod", "restoreFilter", "stabilizer"}));

    const QString path = m_dir.filePath("FilteringModel.xml");
    const QDomDocument document = saved(original, path);
    // The version in the root element has to follow the shared version table. A changed version
    // there reaches saved forms without an edit in this test.
    QCOMPARE(document.documentElement().attribute("version"), modelVersions.value("FilteringModel"));

    FilteringModel loaded(nullptr, true);
    // The result is compared as int, the type that fromXml() returns, and has to say that the form
    // was applied. Without this check a refused file would show up further down as a difference in
    // the first field.
    QCOMPARE(loaded.fromXml(path, true, false), int(ModelXml::Applied));
    // Fields that describe the input stay out of saved forms: the loaded
    // model keeps its own values.
    const FilteringModel fresh(nullptr, true);
    // Asked from the class, so the test follows the list that the model itself uses. A field added
    // to it moves from the second half of the loop to the first by itself.
    const QStringList excluded = FilteringModel::xmlExcludedFields();
    for (const QString &key : original.fieldNames()) {
        if (excluded.contains(key)) {
            // The key is searched for together with its quotes, so "inputWidth" is not found
            // inside "inputWidthLabel". The texts made by otherValue() also begin with a key, but
            // a blank follows it there, so a saved value can't be mistaken for an entry either.
            QVERIFY2(!document.toString().contains("\"" + key + "\""), qPrintable(key));
            // The original holds a changed value at this point and the fresh model the start
            // value. Equality with the fresh one therefore proves that the change did not travel
            // through the file.
            QCOMPARE(loaded.getValue(key).toString(), fresh.getValue(key).toString());
            continue;
        }
        // Compares with what the original holds now, not with the value that was set in the loop.
        // If setting one field alters another, both models still have to agree in the end.
        // QVERIFY2 is used so that the message names the field along with the loaded value.
        QVERIFY2(loaded.getValue(key).toString() == original.getValue(key).toString(),
                 qPrintable(key + ": " + loaded.getValue(key).toString()));
        // The text alone is not enough for a list: its selected position has to be restored as
        // well, or the value and the selection would disagree after loading.
        QCOMPARE(loaded.getCurrentIndex(key), original.getCurrentIndex(key));
    }
}

// Three fields of different kinds are enough here: a list, a double and a text. The point is the
// last argument of fromXml(), which is true in this test and false in savedFormLoadsBack().
void TestFilteringFields::savedFormLoadsAsDefaults()
{
    FilteringModel original(nullptr, false);
    // Each value differs from the start value of its field, "Yadif - fast", 0 and an empty path,
    // so finding it in the new model can't be a coincidence. "bob" is also one of the choices that
    // exist without AviSynth.
    original.setValue("deinterlacer", "bob");
    original.setValue("sharpenStrength", 0.75);
    original.setValue("logoPath", "/home/user/logo.png");
    const QString path = m_dir.filePath("defaults.xml");
    saved(original, path);
    FilteringModel loaded(nullptr, false);
    QCOMPARE(loaded.fromXml(path, true, true), int(ModelXml::Applied));
    QCOMPARE(loaded.getString("deinterlacer"), QString("bob"));
    // The difference from ordinary loading: the value becomes the default of the field as well.
    // The lines before and after check the current value, so it takes both to show that loading as
    // defaults sets the two of them and does not replace one by the other.
    QCOMPARE(loaded.getDefault("deinterlacer").toString(), QString("bob"));
    QCOMPARE(loaded.getDouble("sharpenStrength"), 0.75);
    // The default is compared as text, which also shows that 0.75 came back from the file without
    // gaining digits.
    QCOMPARE(loaded.getDefault("sharpenStrength").toString(), QString("0.75"));
    QCOMPARE(loaded.getString("logoPath"), QString("/home/user/logo.png"));
}

void TestFilteringFields::choiceWithTrailingBlankCanBeChosen()
{
    // The third wavelet's text ends with a blank, like the form's choice that
    // sets it; values are trimmed when they are set and when they are saved.
    const QString villasenor = "Villasenor-Belzer-Liao 6/10 ";
    FilteringModel model(nullptr, true);
    // Secures the premise of the test. If the blank were removed from the choice, the remaining
    // checks would pass without covering what they are meant for.
    QCOMPARE(model.getElements("vagueWavelet").value(2), villasenor);
    model.setValue("vagueWavelet", villasenor);
    // Checked by position and not by text, since the trimmed value and the choice differ by the
    // blank. The field has to recognise the trimmed "Villasenor-Belzer-Liao 6/10" as its third
    // choice. A lookup by exact text would miss it.
    QCOMPARE(model.getCurrentIndex("vagueWavelet"), 2);

    QDomDocument document;
    model.toXml(QString(), document);
    FilteringModel loaded(nullptr, true);
    // Loads from the root element in memory, not from a file as the other round trips do, so this
    // form of fromXml() is used as well.
    QCOMPARE(loaded.fromXml(document.documentElement(), true, false), int(ModelXml::Applied));
    // The saved value has lost its blank, so the match has to succeed a second time while loading.
    // A new model starts at index 0, which means that 2 can have come from the saved form alone.
    QCOMPARE(loaded.getCurrentIndex("vagueWavelet"), 2);
}

QTEST_GUILESS_MAIN(TestFilteringFields)
#include "tst_filteringfields.moc"
