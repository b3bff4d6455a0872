/*
 * Compares two loaded tables, the filter reset groups and the CUDA-capable cards, with full copies
 * of their expected content written out below. The tables are loaded once before the tests, which
 * then only read them. For the groups, one test compares the fields label by label and another
 * compares the labels themselves, so a wrong field, a missing group and an additional group are
 * each noticed. The cards are compared as a set of names, and their values against a short list of
 * permitted ones. An intended change to either table therefore has to be made here too.
 */
#include "core/tables/ResourceTables.h"

#include <QtTest>


namespace {

// The reset groups: each label with the filtering-model fields it resets.
struct Group
{
    // Serves both as the key looked up in the loaded table and as the name of the test row, so it
    // must match the table's key to the letter, including the spaces around the hyphen.
    const char *label;
    // Long lists are written as adjacent literals, which the language joins without anything in
    // between. The ";" at the end of each continued piece is therefore essential: without it the
    // last name of one piece and the first of the next would fuse into a single unknown field. The
    // last piece must have none, since splitting would then add an empty field.
    const char *fields; // separated by ";"
};

// A field may belong to several groups: ccdFilterThreshold is in "Denoise", "Denoise -
// CnrReducer2" and "Denoise - CCD". A wide group can also hold more than its narrower ones: "Field
// matching" has the five fields of "Field matching - TFM" plus fieldMatchStack, fieldMatchFilter
// and fieldMatch. Names are compared as text, so unusual spellings such as
// deathrayStrenghtChromaStrength have to stay as they are unless the table changes with them. No
// field may be repeated within one entry, because the test removes repeats from the loaded side
// alone.
const Group groups[] = {
    {"Add Logo",
     "logoPath;logoXOffset;logoYOffset;logoStartFrame;logoEndFrame;logoFadeInLength;"
         "logoFadeOutLength;logoOpacity;logoBlendMode;logoIntensity;logoDisplayChroma;logoBlur;"
         "logoMatteCarving;logoMethod;logoStack"},
    {"Add Logo - Logo",
     "logoPath;logoXOffset;logoYOffset;logoStartFrame;logoEndFrame;logoFadeInLength;"
         "logoFadeOutLength;logoOpacity;logoBlendMode;logoIntensity;logoDisplayChroma;logoBlur;"
         "logoMatteCarving"},
    {"AntiAliasing",
     "EdgeSmoothFastHiQ;EdgeSmoothFastTwoWay;EdgeSmoothFastStrength;antiAliasingStack;"
         "useAntiAliasing;antiAliasingTyp;maa2Mask;maa2Chroma;maa2SuperSampling;maa2LumaStrength;"
         "maa2ChromaStrength;maa2SangNomThreads;maa2Show"},
    {"AntiAliasing - EdgeSmooth",
     "EdgeSmoothFastHiQ;EdgeSmoothFastTwoWay;EdgeSmoothFastStrength"},
    {"AntiAliasing - maa2",
     "maa2Mask;maa2Chroma;maa2SuperSampling;maa2LumaStrength;maa2ChromaStrength;"
         "maa2SangNomThreads;maa2Show"},
    {"Color",
     "tweakSaturation;tweakHue;tweakContrast;tweakBright;tweakCoring;tweakHueStart;tweakHueEnd;"
         "tweakSatStart;tweakSatEnd;tweakInterp;tweakDither;hdragcStack;hdragcAvgLum;hdragcMinGain;"
         "hdragcMaxGain;hdragcCoefGain;hdragcMinSat;hdragcMaxSat;hdragcCoefSat;hdragcProtect;"
         "hdragcPasses;hdragcShift;hdragcShiftU;hdragcShiftV;hdragcAvgWindow;hdragcResponse;"
         "hdragcFreezer;hdragcBlackClip;hdragcCorrector;hdragcReducer;hdragcShadows;hdragcDebug;"
         "levelsInputLow;levelsInputHigh;levelsOutputLow;levelsOutputHigh;levelsCoring;levelsDither;"
         "levelsWidget;levelsGamma;colorMatrixFrom;colorMatrixTo;colorMatrixClippingMode;"
         "adjustColorMatrixOutByOutputRes;useColorMatrix;useLevels;useTweak;useHdragc;"
         "useRGBAdjust;rgbAdjustR;rgbAdjustG;rgbAdjustB;rgbAdjustA;rgbAdjustOffsetR;"
         "rgbAdjustOffsetG;rgbAdjustOffsetB;rgbAdjustOffsetA;rgbAdjustAnalyze;rgbAdjustDither"},
    {"Color - Tweak",
     "tweakSaturation;tweakHue;tweakContrast;tweakBright;tweakCoring;tweakHueStart;tweakHueEnd;"
         "tweakSatStart;tweakSatEnd;tweakInterp;tweakDither"},
    {"Color - HDR AGC",
     "hdragcStack;hdragcAvgLum;hdragcMinGain;hdragcMaxGain;hdragcCoefGain;hdragcMinSat;"
         "hdragcMaxSat;hdragcCoefSat;hdragcProtect;hdragcPasses;hdragcShift;hdragcShiftU;"
         "hdragcShiftV;hdragcAvgWindow;hdragcResponse;hdragcFreezer;hdragcBlackClip;hdragcCorrector;"
         "hdragcReducer;hdragcShadows;hdragcDebug"},
    {"Color - Levels",
     "levelsInputLow;levelsInputHigh;levelsOutputLow;levelsOutputHigh;levelsCoring;levelsDither;"
         "levelsWidget;levelsGamma"},
    {"Color - ColorMatrix",
     "colorMatrixFrom;colorMatrixTo;colorMatrixClippingMode;adjustColorMatrixOutByOutputRes"},
    {"Color - RGBAdjust",
     "useRGBAdjust;rgbAdjustR;rgbAdjustG;rgbAdjustB;rgbAdjustA;rgbAdjustOffsetR;"
         "rgbAdjustOffsetG;rgbAdjustOffsetB;rgbAdjustOffsetA;rgbAdjustAnalyze;rgbAdjustDither"},
    {"Deband",
     "flash3kdbRange;flash3kdbSMode;flash3kdbPrecision;flash3kdbYthresh;flash3kdbCbthresh;"
         "flash3kdbCrthresh;flash3kdbForceTV;flash3kdbDynDitherNoise;flash3kdbBlurFirst;"
         "flash3kdbDitherY;flash3kdbDitherC;gradfun2dbTresh;deBandFilter;deBandStack"},
    {"Deband - Flash3k",
     "flash3kdbRange;flash3kdbSMode;flash3kdbPrecision;flash3kdbYthresh;flash3kdbCbthresh;"
         "flash3kdbCrthresh;flash3kdbForceTV;flash3kdbDynDitherNoise;flash3kdbBlurFirst;"
         "flash3kdbDitherY;flash3kdbDitherC"},
    {"Deband - GradFun2db",
     "gradfun2dbTresh"},
    {"Deblock",
     "deblockqedEdge;deblockqedInner;deblockqedBorderStrength;deblockqedBorderIntern;"
         "deblockqedBlockStrength;deblockqedBlockIntern;deblockUV;unblockChroma;unblockPhoto;"
         "unblockCartoon;useDeblocker;deblocker;avisynthDeblockBeforeDeinterlace"},
    {"Deblock - DeBlockQED",
     "deblockqedEdge;deblockqedInner;deblockqedBorderStrength;deblockqedBorderIntern;"
         "deblockqedBlockStrength;deblockqedBlockIntern;deblockUV"},
    {"Deblock - Unblock",
     "unblockChroma;unblockPhoto;unblockCartoon"},
    {"Dehalo",
     "blindDeHaloRx;blindDeHaloRy;blindDeHaloStrength;blindDeHaloLoDamp;blindDeHaloHiDamp;"
         "blindDeHaloSharpness;blindDeHaloTweaker;blindDeHaloPPmode;blindDeHaloPPlimit;"
         "dehaloAlphaRx;dehaloAlphaRy;dehaloAlphaDarkstr;dehaloAlphaBrightstr;dehaloAlphaHighsens;"
         "dehaloAlphaLowsens;dehaloAlphaSs;useDehalo;deHaloStack;deHaloFilter"},
    {"Dehalo - BlindDeHalo",
     "blindDeHaloRx;blindDeHaloRy;blindDeHaloStrength;blindDeHaloLoDamp;blindDeHaloHiDamp;"
         "blindDeHaloSharpness;blindDeHaloTweaker;blindDeHaloPPmode;blindDeHaloPPlimit"},
    {"Dehalo - DeHaloAlpha",
     "dehaloAlphaRx;dehaloAlphaRy;dehaloAlphaDarkstr;dehaloAlphaBrightstr;dehaloAlphaHighsens;"
         "dehaloAlphaLowsens;dehaloAlphaSs"},
    {"Denoise",
     "cnr2SceneChroma;cnr2SceneChange;cnr2ln;cnr2lm;cnr2un;cnr2um;cnr2vn;cnr2vm;cnr2ModeY;"
         "cnr2ModeU;cnr2ModeV;ccdFilterThreshold;deenMethod;deenMode;deenThresholdY;deenThresholdUV;"
         "deenTemporalInfluence;denoiseOnlyDark;dfttestY;dfttestU;dfttestV;dfttestTyp;dfttestSigma;"
         "dfttestSigma2;dfttestWindowS;dfttestWindowT;fft3dSigma;fft3dBeta;fft3dSigma2;"
         "fft3dSigma2Value;fft3dSigma3;fft3dSigma3Value;fft3dSigma4;fft3dSigma4Value;"
         "fft3dBlockWidth;fft3dBlockHeight;fft3dBlockMode;fft3dSharpen;fft3dPlane;fft3dGpuSigma;"
         "fft3dGpuBeta;fft3dGpuSigma2;fft3dGpuSigma2Value;fft3dGpuSigma3;fft3dGpuSigma3Value;"
         "fft3dGpuSigma4;fft3dGpuSigma4Value;fft3dGpuBlockWidth;fft3dGpuBlockHeight;"
         "fft3dGpuBlockMode;fft3dGpuSharpen;fft3dGpuPlane;fft3dGpuMode;fft3dGpuBorderSize;"
         "fft3dGpuPrecision;vagueThreshold;vagueMethod;vagueNsteps;vagueChromaT;vagueWavelet;"
         "vagueWiener;vagueWratio;vaguePercent;deathrayLumaStrength;deathrayStrenghtChromaStrength;"
         "deathrayStrenghtLumaRadius;deathrayStrenghtChromaRadius;deathraySigma;"
         "deathraySamplingFactor;deathrayLinearLuma;deathrayCorrection;deathrayTargetPixel;"
         "deathrayBalanced;useBifrost;bifrostConservativeMask;bifrostLumaThresh;bifrostVariation;"
         "bifrostBlockX;bifrostBlockY;useDeRainbow;derainbowThresh"},
    {"Denoise - CnrReducer2",
     "cnr2SceneChroma;cnr2SceneChange;cnr2ln;cnr2lm;cnr2un;cnr2um;cnr2vn;cnr2vm;cnr2ModeY;"
         "cnr2ModeU;cnr2ModeV;ccdFilterThreshold"},
    {"Denoise - Deen",
     "deenMethod;deenMode;deenThresholdY;deenThresholdUV;deenTemporalInfluence;denoiseOnlyDark"},
    {"Denoise - DFTTest",
     "dfttestY;dfttestU;dfttestV;dfttestTyp;dfttestSigma;dfttestSigma2;dfttestWindowS;"
         "dfttestWindowT"},
    {"Denoise - fft3dFilter",
     "fft3dSigma;fft3dBeta;fft3dSigma2;fft3dSigma2Value;fft3dSigma3;fft3dSigma3Value;"
         "fft3dSigma4;fft3dSigma4Value;fft3dBlockWidth;fft3dBlockHeight;fft3dBlockMode;fft3dSharpen;"
         "fft3dPlane"},
    {"Denoise - fft3dGPU",
     "fft3dGpuSigma;fft3dGpuBeta;fft3dGpuSigma2;fft3dGpuSigma2Value;fft3dGpuSigma3;"
         "fft3dGpuSigma3Value;fft3dGpuSigma4;fft3dGpuSigma4Value;fft3dGpuBlockWidth;"
         "fft3dGpuBlockHeight;fft3dGpuBlockMode;fft3dGpuSharpen;fft3dGpuPlane;fft3dGpuMode;"
         "fft3dGpuBorderSize;fft3dGpuPrecision"},
    {"Denoise - VagueDenoiser",
     "vagueThreshold;vagueMethod;vagueNsteps;vagueChromaT;vagueWavelet;vagueWiener;vagueWratio;"
         "vaguePercent"},
    {"Denoise - CCD",
     "ccdFilterThreshold"},
    {"Denoise - Deathray",
     "deathrayLumaStrength;deathrayStrenghtChromaStrength;deathrayStrenghtLumaRadius;"
         "deathrayStrenghtChromaRadius;deathraySigma;deathraySamplingFactor;deathrayLinearLuma;"
         "deathrayCorrection;deathrayTargetPixel;deathrayBalanced"},
    {"Denoise - Bifrost",
     "useBifrost;bifrostConservativeMask;bifrostLumaThresh;bifrostVariation;bifrostBlockX;"
         "bifrostBlockY"},
    {"Denoise - DeRainbow",
     "useDeRainbow;derainbowThresh"},
    {"Deringing",
     "useEdgeCleaner;edgeCleanerStrength;edgeCleanerRepairMode;edgeCleanerSmoothing;"
         "edgeCleanerRepair;edgeCleanerFix;edgeCleanerRemoveHot;hqderingY;hqderingU;hqderingV;"
         "hqderingNrMode;hqderingSharp;hqderingShow;hqderingMrad;hqderingMtresh;mosquitoNrStrength;"
         "mosquitoNrRestore;mosquitoNrRadiush;mosquitoNrThreads;avsDeRinging;"
         "avisynthDeRingingBeforeDeinterlace;deringFilter;avsDeRingingStack"},
    {"Deringing - EdgeCleaner",
     "edgeCleanerStrength;edgeCleanerRepairMode;edgeCleanerSmoothing;edgeCleanerRepair;"
         "edgeCleanerFix;edgeCleanerRemoveHot"},
    {"Deringing - HQDering",
     "hqderingY;hqderingU;hqderingV;hqderingNrMode;hqderingSharp;hqderingShow;hqderingMrad;"
         "hqderingMtresh"},
    {"Deringing - MosquitoNoise",
     "mosquitoNrStrength;mosquitoNrRestore;mosquitoNrRadiush;mosquitoNrThreads"},
    {"Field matching",
     "otfmMode;otfmPP;otfmFieldMatching;fieldMatchStack;otfmMChroma;otfmDeinterlacer;"
         "fieldMatchFilter;fieldMatch"},
    {"Field matching - TFM",
     "otfmMode;otfmPP;otfmFieldMatching;otfmMChroma;otfmDeinterlacer"},
    {"FPS adjust",
     "avsMotionSalFpsFps;avsMotionSalFpsMode;avsMotionSalFpsProt1;avsMotionSalFpsProt2;"
         "avsMotionSalFpsIter;avsMotionSalFpsReset;avsMotionSalFpsInit;avsMotionAdjust;"
         "avsMotionStack;avsMotionTyp;interFramePreset;interFrameTuning;interFrameGpu;interFrameFps;"
         "interFrameInputType;interFrameOAlg;interFrameOA"},
    {"FPS adjust - SalFps3",
     "avsMotionSalFpsFps;avsMotionSalFpsMode;avsMotionSalFpsProt1;avsMotionSalFpsProt2;"
         "avsMotionSalFpsIter;avsMotionSalFpsReset;avsMotionSalFpsInit"},
    {"FPS adjust - InterFrame",
     "interFramePreset;interFrameTuning;interFrameGpu;interFrameFps;interFrameInputType;"
         "interFrameOAlg;interFrameOA"},
    {"Grain removal",
     "deGrainMedianLimitY;deGrainMedianLimitUV;deGrainMedianMode;useRemovegrainV;removegrainV;"
         "useRemovegrainU;removegrainU;removegrainMode;spressoLimit;spressoBias;spressoRGmode;"
         "stpressoLimit;stpressoBias;stpressoRGmode;stpressoTthres;stpressoTlimit;stpressoTbias;"
         "stpressoTBack;temporalDegrainHQDenoise;temporalDegrainMaxChange;temporalDegrainSAD1;"
         "temporalDegrainSAD2;temporalDegrainCount;temporalDegrainSubpixelAccuracy;"
         "temporalDegrainBlockSize;temporalDegrainBlockOverlap;temporalDegrainGpu;"
         "tempDegrainFft3dlabel;temporalDegrainSigma;temporalDegrainBlockWidth;"
         "temporalDegrainBlockHeight;denoiseBeforeSharpening;handleGrain;avsGrainStack;grainHandling"},
    {"Grain removal - DeGrainMedian",
     "deGrainMedianLimitY;deGrainMedianLimitUV;deGrainMedianMode"},
    {"Grain removal - Remove grain",
     "useRemovegrainV;removegrainV;useRemovegrainU;removegrainU;removegrainMode"},
    {"Grain removal - Spresso",
     "spressoLimit;spressoBias;spressoRGmode"},
    {"Grain removal - STpresso",
     "stpressoLimit;stpressoBias;stpressoRGmode;stpressoTthres;stpressoTlimit;stpressoTbias;"
         "stpressoTBack"},
    {"Grain removal - TemporalDegrain",
     "temporalDegrainHQDenoise;temporalDegrainMaxChange;temporalDegrainSAD1;temporalDegrainSAD2;"
         "temporalDegrainCount;temporalDegrainSubpixelAccuracy;temporalDegrainBlockSize;"
         "temporalDegrainBlockOverlap;temporalDegrainGpu;tempDegrainFft3dlabel;temporalDegrainSigma;"
         "temporalDegrainBlockWidth;temporalDegrainBlockHeight;denoiseBeforeSharpening"},
    {"Line darkening",
     "fldStrength;fldLuma;fldThinning;fldThreshold;fldProtection;hysteriaStrength;hysteriaMask;"
         "hysteriaLT;hysteriaHT;hysteriaLuma;hysteriaMinChange;hysteriaMaxChange;hysteriaShow;"
         "toonStrength;lineDarken;useLineDarken;lineDarkenStack"},
    {"Line darkening - FastLineDarken",
     "fldStrength;fldLuma;fldThinning;fldThreshold;fldProtection"},
    {"Line darkening - Hysteria",
     "hysteriaStrength;hysteriaMask;hysteriaLT;hysteriaHT;hysteriaLuma;hysteriaMinChange;"
         "hysteriaMaxChange;hysteriaShow"},
    {"Line darkening - Toon",
     "toonStrength"},
    {"Misc",
     "useLSmashSource;avisynthMemoryMax;preferAviSource;preferFFmpegSource;disableMT;"
         "supportDGIndexNV;mtModeThreads;srt2assForEmbedding;avsResizeBeforeFiltering;avsCutSupport;"
         "forceFFMpegSourceSingleThread;useLibAvInsteadOfFFmpegSource;avsAddFrameNumber;"
         "avsAddFrameNumberPosition"},
    {"Noise generation",
     "addGrainColor;addGrainUStrength;addGrainVStrength;addGrainCorrH;addGrainCorrV;"
         "addGrainSeed;gaussUniformNoise;lumaOnlyNoiseGeneration;noiseGenAmount;generateNoise;"
         "noiseGenerationFilter;noiseGenerationStack"},
    {"Noise generation - AddGrain",
     "addGrainColor;addGrainUStrength;addGrainVStrength;addGrainCorrH;addGrainCorrV;addGrainSeed"},
    {"Noise generation - NoiseGenerator",
     "gaussUniformNoise;lumaOnlyNoiseGeneration;noiseGenAmount"},
    {"Progressive to interlace",
     "progressive2Interlaced"},
    {"Restore",
     "sRestoreAdjustFrameRate;sRestoreFrate;sRestoreOmode;sRestoreSpeed;sRestoreMode;"
         "sRestoreThresh;sRestoreCache;sRestoreBob;sRestoreDecimate;restoreStack;restoreFilter;"
         "useRestore"},
    {"Restore - sRestore",
     "sRestoreAdjustFrameRate;sRestoreFrate;sRestoreOmode;sRestoreSpeed;sRestoreMode;"
         "sRestoreThresh;sRestoreCache;sRestoreBob;sRestoreDecimate"},
    {"Sharpening",
     "fineSharpMode;fineSharpStrength;fineSharpEqualAuto;fineSharpEqual;fineSharpXSharp;"
         "fineSharpModNonLinSharp;fineSharpExpNonLinSharp;lsSharpenMode;lssharpSsx;lssharpSsy;"
         "lssharpStrength;lsharpUnsharpRadius;lsSharpLimit;lsSharpWide;lsSharpOvershoot;"
         "lsSharpUndershoot;lsSharpSoft;lsSharpEdge;avsSharpening;avsSharpener;sharpenStack"},
    {"Sharpening - FineSharpen",
     "fineSharpMode;fineSharpStrength;fineSharpEqualAuto;fineSharpEqual;fineSharpXSharp;"
         "fineSharpModNonLinSharp;fineSharpExpNonLinSharp"},
    {"Sharpening - LimitedSharpen",
     "lsSharpenMode;lssharpSsx;lssharpSsy;lssharpStrength;lsharpUnsharpRadius;lsSharpLimit;"
         "lsSharpWide;lsSharpOvershoot;lsSharpUndershoot;lsSharpSoft;lsSharpEdge"},
    {"Stabilizer",
     "stabRange;stabShiftXmax;stabShiftYmax;useStabilizer;stabilizerStack;stabilizer"},
    {"Stabilizer - Stab",
     "stabRange;stabShiftXmax;stabShiftYmax"},
    {"Vinverse",
     "vinverse;vinverseAmount;vinverseStrength;vinverseChroma;vinverseScale"},
};

// The CUDA-capable cards, each once.
const char *const cards[] = {
    "Tesla K20", "Tesla C2075", "Tesla C2050", "Tesla C2070", "Tesla C1060", "Tesla C870", "Tesla D870",
    "Tesla K10", "Tesla M2050", "Tesla M2070", "Tesla M2075", "Tesla M2090", "Tesla S1070", "Tesla M1060",
    "Tesla S870", "Quadro K6000", "Quadro K5000", "Quadro K4000", "Quadro K2000", "Quadro K2000D",
    "Quadro K600", "Quadro 6000", "Quadro 5000", "Quadro 4000", "Quadro 2000", "Quadro 2000D", "Quadro 600",
    "Quadro 410", "Quadro FX 5800", "Quadro FX 5600", "Quadro FX 4800", "Quadro FX 4700 X2", "Quadro FX 4600",
    "Quadro FX 3800", "Quadro FX 3700", "Quadro FX 1800", "Quadro FX 1700", "Quadro FX 580", "Quadro FX 570",
    "Quadro FX 470", "Quadro FX 380", "Quadro FX 380 Low Profile", "Quadro FX 370",
    "Quadro FX 370 Low Profile", "Quadro CX", "Quadro NVS 450", "Quadro NVS 420", "NVIDIA NVS 300",
    "Quadro NVS 295", "Quadro Plex 7000", "Quadro Plex 2200 D2", "Quadro Plex 2100 D4", "Quadro Plex 2100 S4",
    "Quadro K500M", "Quadro 5010M", "Quadro 5000M", "Quadro 4000M", "Quadro 3000M", "Quadro 2000M",
    "Quadro 1000M", "Quadro FX 3800M", "Quadro FX 3700M", "Quadro FX 3600M", "Quadro FX 2800M",
    "Quadro FX 2700M", "Quadro FX 1800M", "Quadro FX 1700M", "Quadro FX 1600M", "Quadro FX 880M",
    "Quadro FX 770M", "Quadro FX 570M", "Quadro FX 380M", "Quadro FX 370M", "Quadro FX 360M",
    "Quadro NVS 320M", "Quadro NVS 160M", "Quadro NVS 150M", "Quadro NVS 140M", "Quadro NVS 135M",
    "Quadro NVS 130M", "NVS 5400M", "NVS 5200M", "NVS 4200M", "NVS 5100M", "NVS 3100M", "NVS 2100M",
    "GeForce GTX TITAN", "GeForce GTX 780", "GeForce GTX 770", "GeForce GTX 760", "GeForce GTX 690",
    "GeForce GTX 680", "GeForce GTX 670", "GeForce GTX 660 Ti", "GeForce GTX 660", "GeForce GTX 650 Ti BOOST",
    "GeForce GTX 650 Ti", "GeForce GTX 650", "GeForce GTX 560 Ti", "GeForce GTX 550 Ti", "GeForce GTX 460",
    "GeForce GTS 450", "GeForce GTX 590", "GeForce GTX 580", "GeForce GTX 570", "GeForce GTX 480",
    "GeForce GTX 470", "GeForce GTX 465", "GeForce GTX 295", "GeForce GTX 285", "GeForce GTX 280",
    "GeForce GTX 275", "GeForce GTX 260", "GeForce GT 640", "GeForce GT 630", "GeForce GT 620",
    "GeForce GT 610", "GeForce GT 520", "GeForce GT 440", "GeForce GT 430", "GeForce GT 420",
    "GeForce GT 240", "GeForce GT 220", "GeForce 210", "GeForce GTS 250", "GeForce GTS 150", "GeForce GT 130",
    "GeForce GT 120", "GeForce G100", "GeForce 9800 GX2", "GeForce 9800 GTX+", "GeForce 9800 GTX",
    "GeForce 9600 GSO", "GeForce 9500 GT", "GeForce 8800 GTS", "GeForce 8800 GT", "GeForce 8800 GS",
    "GeForce 8600 GTS", "GeForce 8600 GT", "GeForce 8500 GT", "GeForce 8400 GS", "GeForce 9400 mGPU",
    "GeForce 9300 mGPU", "GeForce 8300 mGPU", "GeForce 8200 mGPU", "GeForce 8100 mGPU", "GeForce 8800 Ultra",
    "GeForce 8800 GTX", "GeForce GT 340", "GeForce GT 330", "GeForce GT 320", "GeForce 315", "GeForce 310",
    "GeForce 9800 GT", "GeForce 9600 GT", "GeForce 9400GT", "GeForce GTX 780M", "GeForce GTX 770M",
    "GeForce GTX 765M", "GeForce GTX 760M", "GeForce GTX 680MX", "GeForce GTX 680M", "GeForce GTX 675MX",
    "GeForce GTX 675M", "GeForce GTX 670MX", "GeForce GTX 670M", "GeForce GTX 660M", "GeForce GT 750M",
    "GeForce GT 650M", "GeForce GT 745M", "GeForce GT 645M", "GeForce GT 740M", "GeForce GT 730M",
    "GeForce GT 640M", "GeForce GT 640M LE", "GeForce GT 735M", "GeForce GT 635M", "GeForce GT 630M",
    "GeForce GT 625M", "GeForce GT 720M", "GeForce GT 620M", "GeForce 710M", "GeForce 610M",
    "GeForce GTX 580M", "GeForce GTX 570M", "GeForce GTX 560M", "GeForce GT 555M", "GeForce GT 550M",
    "GeForce GT 540M", "GeForce GT 525M", "GeForce GT 520MX", "GeForce GT 520M", "GeForce GTX 485M",
    "GeForce GTX 470M", "GeForce GTX 460M", "GeForce GT 445M", "GeForce GT 435M", "GeForce GT 420M",
    "GeForce GT 415M", "GeForce GTX 480M", "GeForce GTS 360M", "GeForce GTS 350M", "GeForce GT 335M",
    "GeForce GT 330M", "GeForce GT 325M", "GeForce GT 240M", "GeForce G210M", "GeForce 410M", "GeForce 310M",
    "GeForce 305M", "GeForce GTX 285M", "GeForce GTX 280M", "GeForce GTX 260M", "GeForce 9800M GTX",
    "GeForce 8800M GTX", "GeForce GTS 260M", "GeForce GTS 250M", "GeForce 9800M GT", "GeForce 9600M GT",
    "GeForce 8800M GTS", "GeForce 9800M GTS", "GeForce GT 230M", "GeForce 9700M GT", "GeForce 9650M GS",
    "GeForce 9600M GS", "GeForce 9500M GS", "GeForce 8700M GT", "GeForce 8600M GT", "GeForce 8600M GS",
    "GeForce 9500M G", "GeForce 9300M G", "GeForce 8400M GS", "GeForce G110M", "GeForce 9300M GS",
    "GeForce 9200M GS", "GeForce 9100M G", "GeForce 8400M GT", "GeForce G105M",
};

} // namespace

// The rows of the two tables that decide behaviour: the filter reset groups
// (which fields a reset of a filter or filter group touches) and the cards on
// which the CUDA encoder is offered.
class TestFilterResetGroups : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this once before the other slots. The tests read global tables, so the loading
    // has to come first; no test reloads or alters them.
    void initTestCase() { loadResources(); }

    // Makes one row per group, so a wrong group is reported under its own label and the remaining
    // groups are still checked. It reads the array above and not the loaded table; a group that is
    // only in the loaded table gets no row here and is caught by everyGroupOnce().
    void groupResetsItsFields_data()
    {
        QTest::addColumn<QString>("label");
        // The type given here must be the one QFETCH names in the test, and the value streamed
        // into the row must have it as well. That is why the text is split while the row is made
        // and not in the test.
        QTest::addColumn<QStringList>("fields");
        // The loop takes its length from the array, so a new group gets its row without further
        // changes. "stabRange;stabShiftXmax;stabShiftYmax" becomes a list of three fields, and a
        // text without ";" such as "toonStrength" a list of one.
        for (const Group &group : groups)
            QTest::newRow(group.label) << QString::fromLatin1(group.label)
                                       << QString::fromLatin1(group.fields).split(QLatin1Char(';'));
    }

    // Order and repeats inside a line do not change what a reset touches.
    void groupResetsItsFields()
    {
        // The variable names given to QFETCH have to equal the column names, since that is how the
        // value is found. Each is a local copy, so sorting the fields further down leaves the
        // row's data as it was.
        QFETCH(QString, label);
        QFETCH(QStringList, fields);
        // value() returns a copy, so the changes below do not reach the shared table. For an
        // unknown label it returns an empty list and, unlike a non-const operator[], adds no
        // entry. A missing group thus shows up as a mismatch, since each group above has at least
        // one field, and the number of entries checked by the next test is not disturbed.
        QStringList actual = avisynthModelCombis.value(label);
        // The loaded line may name a field twice, which has no effect on a reset. A line reading
        // b, a, b becomes b, a here and a, b after sorting, and so equals an expected "a;b". The
        // expected side gets no such treatment.
        actual.removeDuplicates();
        actual.sort();
        // Both lists are sorted by the same default, case-sensitive order. Equal sets of names
        // then stand in equal positions, and the list comparison does not depend on the order in
        // which either side was written.
        fields.sort();
        // For lists, QCOMPARE reports the first position that differs or the differing lengths.
        // Because of the sorting, that position is one in the alphabetical order and not in the
        // line as written. One missing field shifts those behind it, so the first difference is
        // the one to look at.
        QCOMPARE(actual, fields);
    }

    // One entry per label; "Color - Tweak", written twice, is one group.
    void everyGroupOnce()
    {
        // A set is used because the order of the keys in the loaded table carries no meaning. It
        // also means that a label written twice in the array above would go unnoticed by the
        // comparison of the sets.
        QSet<QString> expected;
        for (const Group &group : groups)
            expected << QString::fromLatin1(group.label);
        // Works in both directions: a label missing from the loaded table and one that is only
        // there both make the sets unequal. This complements the test by rows, which can ask only
        // for labels it already knows.
        QCOMPARE(QSet<QString>(avisynthModelCombis.keyBegin(), avisynthModelCombis.keyEnd()), expected);
        // Counts entries and not distinct labels, which the sets cannot do, as they would merge a
        // repeated key. The array above has 63 groups, so the number has to be changed together
        // with it when a group is added or removed.
        QCOMPARE(avisynthModelCombis.size(), 63);
    }

    // Checks the names of the cards and the form of their values separately. Which value belongs
    // to which card is not laid down here, so changing a card from one permitted value to another
    // does not affect this test.
    void cudaCards()
    {
        // The names are compared exactly, with case and spacing. "GeForce 9400GT" is written
        // without a space before "GT" while "GeForce 9500 GT" has one, and evening out such
        // differences on one side only would make the comparison fail.
        QSet<QString> expected;
        for (const char *card : cards)
            expected << QString::fromLatin1(card);
        // Guards the list above before it is used: a name entered twice is merged by the set, so
        // the size would fall below the number of entries written. When a card is added or
        // removed, this number moves with it.
        QCOMPARE(expected.size(), 238);
        // The keys are the card names. As with the groups, a card absent from the loaded table and
        // a card absent from the list above both fail. The check says only that the sets differ,
        // so finding the name means comparing the two lists.
        QCOMPARE(QSet<QString>(cudaCapable.keyBegin(), cudaCapable.keyEnd()), expected);
        // The values are compared as text, so "3.0" is accepted whereas "3" or "3.00" would not
        // be. A card with a new value needs that value added to this list as well.
        const QStringList capabilities = {"1.0", "1.1", "1.2", "1.3", "2.0", "2.1", "3.0", "3.5"};
        // Iterating over a Qt associative container yields its values, not its keys, so the loop
        // sees the capabilities and not the card names. The offending value is passed as the
        // failure message, because the bare condition would not reveal it; an empty value fails
        // too, but leaves that message empty. The first bad value ends the test.
        for (const QString &capability : cudaCapable)
            QVERIFY2(capabilities.contains(capability), qPrintable(capability));
    }
};

// Defines main(), so this test is a program of its own and shares no loaded tables with other
// tests. It needs no display, as only a QCoreApplication is created. The .moc include must come
// after the class, whose definition the generated code relies on.
QTEST_GUILESS_MAIN(TestFilterResetGroups)
#include "tst_filterresetgroups.moc"
