/*
 * Keeps the settings of one x264 encode as named fields with defaults and bounds, strips file
 * options from the user's free text and copies values reported by other models. The constructor
 * registers the services first and then creates the fields, so each later write meets the rules.
 * Values from other models come by two routes: adjustToModel takes over a whole model chosen by
 * its object name, while doUpdate handles just the field names that changed. Both routes end in
 * setValue on this model, and both can reach enforceBluRayStructure, which forces the settings a
 * disc structure needs.
 */
#include "encoders/x264/x264Model.h"

#include "core/CommandText.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModelService.h"
#include "core/process/ToolArguments.h"
#include "core/tables/Vocabularies.h"
#include "encoders/AdditionGuard.h"
#include "encoders/EncoderOptions.h"
#include "encoders/EncoderModelFollowing.h"

#include <QList>
#include <QRegularExpression>
#include <QPair>


namespace {
// Declared ahead because the constructor uses it, while the definition stands further down beside
// the functions that filter the addition. Both unnamed namespace blocks belong to the same
// translation unit, so they name one function.
VidraxModelService *additionGuard();
} // namespace

// A null logicService is accepted: the model then has no x264 rules, but the addition guard is
// still registered. Passing null therefore changes how fields influence each other, not whether
// commandLineAddition has its guard.
x264Model::x264Model(QObject *parent, VidraxModelService *logicService)
    : VidraxModel(parent)
{
    // Models recognise each other by object name, as adjustToModel does below, so this string is
    // part of the interface and not just a debugging aid.
    setObjectName(QStringLiteral("x264Model"));
    // Registered before the fields: registration itself must run no rule.
    if (logicService)
        registerService(logicService);
    // Stands outside the null check above on purpose of the control flow: the guard does not
    // depend on the logic service being there.
    registerService(additionGuard());
    initFields();
}

x264Model::~x264Model()
{
    // Runs while the x264Model part of the object still exists. Once this body ends only the base
    // destructors are left, and virtual calls no longer reach this class.
    clear();
}

QString x264Model::defaultsFileName()
{
    return QStringLiteral("x264ModelDefaults.xml");
}

// The field names are the contract with the mediator, the rules and the following code, which all
// address fields by text. The compiler cannot catch a misspelt or renamed one, so a rename has to
// be carried through every user of the string. List fields give the default and then the choices;
// range fields give default, minimum, maximum and step, so "bitrate" starts at 1500 and moves
// between 16 and 245760 in steps of 1.
void x264Model::initFields()
{
    addListField(QStringLiteral("avcProfile"), QStringLiteral("High"),
                 {tr("Base"), tr("Main"), tr("High"), tr("High10"), tr("High4:2:2"), tr("High4:4:4"),
                  tr("None")},
                 true);
    // The shared level table is copied before the extra entry is appended, so avcLevels itself
    // never gains "unrestricted".
    addListField(QStringLiteral("avcLevel"), QStringLiteral("4.1"), QStringList(avcLevels) << tr("unrestricted"),
                 true);
    addBoolField(QStringLiteral("hardwareRestriction"), false, true);
    // The presets read this text to detect a disc or DXVA target, and enforceBluRayStructure
    // writes it. An entry changed here has to change in those places too, or the comparison
    // quietly fails and the device limits are not applied.
    addListField(QStringLiteral("hardwareValue"), tr("unrestricted"),
                 {tr("unrestricted"), tr("DXVA"), tr("Blu-ray/AVCHD")}, false);
    addBoolField(QStringLiteral("aud"), false, true);
    addBoolField(QStringLiteral("disableAssembler"), false, true);
    addBoolField(QStringLiteral("alwaysAllowP4x4"), false, true);
    addBoolField(QStringLiteral("pulldown"), false, false);
    addListField(QStringLiteral("pulldownValue"), tr("off"),
                 {tr("off"), tr("22"), tr("32"), tr("64"), tr("double"), tr("triple"), tr("euro")}, false);
    addBoolField(QStringLiteral("spsPps"), false, true);
    addRangeField(QStringLiteral("spsPpsValue"), 0, 0, 50000, 1, false);
    // The default is whatever the table lists first, here and for the other fields that use
    // first(). Reordering such a table also changes the default of a new model.
    addListField(QStringLiteral("encodingTyp"), x264RateControlModes.first(), x264RateControlModes, true);
    addBoolField(QStringLiteral("preferBitrate"), true, true);
    addBoolField(QStringLiteral("preferTargetSize"), false, true);
    addListField(QStringLiteral("targetSizeMode"), QStringLiteral("custom"), targetSizeNames, true);
    addBoolField(QStringLiteral("fast1stPass"), true, true);
    addDoubleRangeField(QStringLiteral("targetSize"), 700.0, 0.2, 419430400.0, 0.1, false);
    addRangeField(QStringLiteral("bitrate"), 1500, 16, 245760, 1, true);
    addRangeField(QStringLiteral("quantizer"), 18, 1, 51, 1, false);
    addBoolField(QStringLiteral("lossless"), false, false);
    addDoubleRangeField(QStringLiteral("rateFactor"), 18.0, 1.0, 51.0, 0.01, true);
    addBoolField(QStringLiteral("restrictCRF"), false, false);
    // The default lies 0.1 above the default rateFactor of 18.0, so the two fields start with the
    // cap just over the rate factor and not below it.
    addDoubleRangeField(QStringLiteral("crfMax"), 18.1, 0.1, 51.0, 0.01, false);
    addBoolField(QStringLiteral("deblocking"), true, true);
    addRangeField(QStringLiteral("deblockingStrength"), 0, -6, 6, 1, true);
    addRangeField(QStringLiteral("deblockingThreshold"), 0, -6, 6, 1, true);
    addBoolField(QStringLiteral("avcProfileAndLevel"), true, true);
    addBoolField(QStringLiteral("minimizeAvcLevel"), false, true);
    addBoolField(QStringLiteral("videoBufferVerifier"), true, true);
    // This buffer limit and the bitrate limit after it start at the top of their ranges, so the
    // defaults are the loosest values the two fields admit.
    addRangeField(QStringLiteral("vbvMaxBuffer"), 78125, 1, 78125, 1, true);
    addRangeField(QStringLiteral("vbvMaxBitrate"), 62500, 1, 62500, 1, true);
    addDoubleRangeField(QStringLiteral("vbvInit"), 0.9, 0.1, 100.0, 0.1, true);
    addBoolField(QStringLiteral("mediumRestriction"), false, true);
    addListField(QStringLiteral("mediumValue"), mediumRestrictions.first(), mediumRestrictions, false);
    addBoolField(QStringLiteral("generalFrameSettings"), true, true);
    // The bounds given here are only the starting ones. The presets ask for the current maximum
    // before they write, because it may have been lowered since, and 16 is then no longer
    // reachable.
    addRangeField(QStringLiteral("maxReferences"), 3, 1, 16, 1, true);
    addBoolField(QStringLiteral("mixedReferences"), true, true);
    addBoolField(QStringLiteral("fastP-skip"), false, true);
    addListField(QStringLiteral("weightedP"), tr("refs"), {tr("disabled"), tr("refs"), tr("refs+dupl")}, true);
    addRangeField(QStringLiteral("sceneChange"), 40, 0, 100, 1, true);
    addBoolField(QStringLiteral("gopSize"), true, true);
    addRangeField(QStringLiteral("gopMinimum"), 0, 0, 10000, 1, true);
    addRangeField(QStringLiteral("gopMaximum"), 250, 0, 10000, 1, true);
    addBoolField(QStringLiteral("bFrameSettings"), true, true);
    addRangeField(QStringLiteral("maxBFrames"), 3, 0, 16, 1, true);
    addListField(QStringLiteral("adaptiveBFrameDecision"), tr("fast"), {tr("fast"), tr("optimal"), tr("disabled")},
                 true);
    addBoolField(QStringLiteral("advancedBFrameSettings"), true, true);
    addListField(QStringLiteral("bFramePyramid"), tr("normal"), {tr("disabled"), tr("strict"), tr("normal")}, true);
    addBoolField(QStringLiteral("weightedReferences"), true, true);
    addListField(QStringLiteral("bFrameMode"), tr("automatic"),
                 {tr("automatic"), tr("temporal"), tr("spatial"), tr("disabled")}, true);
    addRangeField(QStringLiteral("boostBFrameFrequency"), 0, 0, 100, 1, true);
    addBoolField(QStringLiteral("quantization"), true, true);
    addStringField(QStringLiteral("customQuantizerMatrix"), QString(), false);
    addStringField(QStringLiteral("quantizerFrameAssignement"), QString(), true);
    addBoolField(QStringLiteral("createQpFile"), true, true);
    addStringField(QStringLiteral("quantizationSettings"), QString(), true);
    // With the maximum on the next line, the defaults span the whole range from 0 to 69, which
    // leaves the quantizer unrestricted within the fields' own bounds.
    addRangeField(QStringLiteral("quantizerMinimum"), 0, 0, 69, 1, true);
    addRangeField(QStringLiteral("quantizerMaximum"), 69, 1, 69, 1, true);
    addRangeField(QStringLiteral("quantizerDelta"), 4, 1, 50, 1, true);
    addDoubleRangeField(QStringLiteral("ipFactor"), 1.4, 1.0, 10.0, 0.1, true);
    addDoubleRangeField(QStringLiteral("pbFactor"), 1.3, 1.0, 10.0, 0.1, true);
    addRangeField(QStringLiteral("chromaBoost"), 0, 0, 12, 1, true);
    addListField(QStringLiteral("trellisQuantization"), tr("disabled"),
                 {tr("disabled"), tr("MBs only"), tr("always")}, true);
    // The macroblock tree is on, and its rules take it only with adaptive
    // quantization ("automatic", at the strength the rules give it), so the
    // defaults are a state the rules keep.
    addListField(QStringLiteral("adaptiveQuantization"), tr("automatic"),
                 {tr("disabled"), tr("manual"), tr("automatic"), tr("automatic2")}, true);
    addDoubleRangeField(QStringLiteral("adaptiveQuantizationStrength"), 1.0, 0.0, 2.0, 0.1, true);
    addBoolField(QStringLiteral("deadzone"), true, true);
    addRangeField(QStringLiteral("deadzoneInter"), 21, 1, 51, 1, true);
    addRangeField(QStringLiteral("deadzoneIntra"), 11, 1, 51, 1, true);
    addBoolField(QStringLiteral("rateControlSettings"), true, true);
    addStringField(QStringLiteral("statisticFile"), QString(), true);
    addDoubleRangeField(QStringLiteral("datarateFluctuation"), 2.0, 0.0, 100.0, 0.1, true);
    addBoolField(QStringLiteral("quantizerSmoothing"), true, true);
    addDoubleRangeField(QStringLiteral("preCC"), 20.0, 0.0, 100.0, 0.1, true);
    addDoubleRangeField(QStringLiteral("curveCompression"), 0.5, 0.0, 1.0, 0.1, true);
    addDoubleRangeField(QStringLiteral("postCC"), 0.5, 0.0, 100.0, 0.1, true);
    addListField(QStringLiteral("mbTree"), tr("activated"), {tr("disabled"), tr("activated")}, true);
    addRangeField(QStringLiteral("rcLookahead"), 40, 0, 10000, 1, true);
    addBoolField(QStringLiteral("psychovisualEnhancements"), false, false);
    addDoubleRangeField(QStringLiteral("psychovisualRateDistortion"), 0.8, 0.0, 10.0, 0.01, false);
    addDoubleRangeField(QStringLiteral("psychovisualTrellis"), 0.2, 0.0, 10.0, 0.01, false);
    addBoolField(QStringLiteral("macroblockSettings"), true, true);
    addBoolField(QStringLiteral("fastDctCalculation"), true, true);
    addBoolField(QStringLiteral("adaptiveDctCalculation"), true, true);
    addBoolField(QStringLiteral("i8x8"), false, true);
    addBoolField(QStringLiteral("p8x8"), true, true);
    addBoolField(QStringLiteral("p4x4"), false, false);
    addBoolField(QStringLiteral("i4x4"), true, true);
    addBoolField(QStringLiteral("b8x8"), true, true);
    addStringField(QStringLiteral("commandLineAddition"), QString(), true);
    addBoolField(QStringLiteral("motionEstimationSettings"), true, true);
    addListField(QStringLiteral("fullPixelPrecision"), tr("hexagonal"),
                 {tr("diamond"), tr("hexagonal"), tr("multi-hexagonal"), tr("exhaustive"), tr("hadamard")}, true);
    addDoubleRangeField(QStringLiteral("motionEstimationRange"), 16.0, 4.0, 1024.0, 1.0, true);
    addListField(QStringLiteral("motionVectorRange"), tr("automatic"),
                 {tr("automatic"), tr("64 (level 1,1b)"), tr("128 (level 1.1-2)"), tr("256 (level 2.1-3)"),
                  tr("512 (level 3.1-5.1)")},
                 true);
    // The default is taken by position, and at() requires that the position exists. The mediator
    // uses positions up to 11 of the same table, so it needs at least twelve entries, in an
    // unchanged order.
    addListField(QStringLiteral("subPixelPrecision"), x264SubpixelModes.at(5), x264SubpixelModes, true);
    addBoolField(QStringLiteral("chromaMotionEstimation"), true, true);
    addStringField(QStringLiteral("zones"), QString(), true);
    addListField(QStringLiteral("entropyCoding"), tr("CABAC"), {tr("CABAC"), tr("CAVLC")}, true);
    addBoolField(QStringLiteral("forceBff"), false, true);
    // A mirror of the filtering model's "scanorder". A value written here by hand lasts only until
    // that model next reports its scan order.
    addListField(QStringLiteral("video_scanorder"), scanTypes.first(), scanTypes, true);
    addBoolField(QStringLiteral("interlaced"), false, true);
    addBoolField(QStringLiteral("fakeInterlaced"), false, true);
    addBoolField(QStringLiteral("showMbTypes"), false, true);
    addRangeField(QStringLiteral("noiseReduction"), 0, 0, 10000, 1, true);
    // Zero leaves the number of threads to x264, which picks it from the processor count.
    addRangeField(QStringLiteral("threads"), 0, 0, 128, 1, true);
    addBoolField(QStringLiteral("slicedThreads"), false, true);
    addBoolField(QStringLiteral("nonDeterministic"), true, true);
    addBoolField(QStringLiteral("calculatePSNR"), false, true);
    addBoolField(QStringLiteral("calculateSSIM"), false, true);
    // Registered a second time on purpose: the name table keeps this one.
    addBoolField(QStringLiteral("showMbTypes"), false, true);
    addBoolField(QStringLiteral("videoUsabilityInformation"), true, true);
    addBoolField(QStringLiteral("vuiOverscan"), false, true);
    addStringField(QStringLiteral("pixelAspectRatio"), QStringLiteral("1:1"), true);
    addStringField(QStringLiteral("outputParTyp"), QStringLiteral("manual"), true);
    addStringField(QStringLiteral("videoFramerate"), QStringLiteral("25"), true);
    // Frame size and rate are text fields, although adjustToFilteringModel hands over integers for
    // the size and a double for the rate. Code that reads them as numbers has to convert.
    addStringField(QStringLiteral("videoWidth"), QStringLiteral("48"), true);
    addStringField(QStringLiteral("videoHeight"), QStringLiteral("48"), true);
    addListField(QStringLiteral("vuiOverscanValue"), tr("undef"), {tr("undef"), tr("show"), tr("crop")}, false);
    addBoolField(QStringLiteral("vuiVideoFormat"), false, true);
    addListField(QStringLiteral("vuiVideoFormatValue"), tr("undef"),
                 {tr("undef"), tr("component"), tr("pal"), tr("ntsc"), tr("secam"), tr("mac")}, false);
    addBoolField(QStringLiteral("vuiRange"), false, true);
    addListField(QStringLiteral("vuiRangeValue"), tr("auto"), {tr("auto"), tr("tv"), tr("pc")}, false);
    addBoolField(QStringLiteral("vuiColorPrimes"), false, true);
    addListField(QStringLiteral("vuiColorPrimesValue"), tr("undef"),
                 {tr("undef"), tr("bt709"), tr("bt470m"), tr("bt470bg"), tr("smpte170m"), tr("smpte240m"),
                  tr("film"), tr("bt2020"), tr("smpte428"), tr("smpte431"), tr("smpte432")},
                 false);
    addBoolField(QStringLiteral("vuiTransfer"), false, true);
    addListField(QStringLiteral("vuiTransferValue"), tr("undef"),
                 {tr("undef"), tr("bt709"), tr("bt470m"), tr("bt470bg"), tr("linear"), tr("log100"), tr("log316"),
                  tr("smpte170m"), tr("smpte240m"), tr("iec61966-2-4"), tr("bt1361e"), tr("iec61966-2-1"),
                  tr("bt2020-10"), tr("bt2020-12"), tr("smpte2084"), tr("smpte428"), tr("arib-std-b67")},
                 false);
    addBoolField(QStringLiteral("vuiColorMatrix"), true, true);
    addListField(QStringLiteral("vuiColorMatrixValue"), tr("undef"),
                 {tr("undef"), tr("bt709"), tr("fcc"), tr("bt470bg"), tr("smpte170m"), tr("smpte240m"), tr("GBR"),
                  tr("YCgCo"), tr("bt2020nc"), tr("bt2020c"), tr("smpte2085"), tr("chroma-derived-nc"),
                  tr("chroma-derived-c"), tr("ICtCp")},
                 false);
    addBoolField(QStringLiteral("vuiChromaLocation"), false, true);
    addRangeField(QStringLiteral("vuiChromaLocationValue"), 0, 0, 5, 1, false);
    addListField(QStringLiteral("sliceLimit"), tr("disabled"),
                 {tr("disabled"), tr("restricted by slices per frame"), tr("restricted by macroblocks per slice"),
                  tr("restricted by slice size (byte)")},
                 true);
    addRangeField(QStringLiteral("stackedSliceLimit"), 0, 0, 3, 1, true);
    addRangeField(QStringLiteral("slicePerFrame"), 4, 4, 1024, 1, true);
    addRangeField(QStringLiteral("sliceMBCount"), 8, 8, 65536, 1, true);
    addRangeField(QStringLiteral("sliceSize"), 64, 64, 1024, 1, true);
    // The mediator writes these entries by their text: the medium base chooses "minimize" and the
    // zerolatency tune "off". Both have to stay in the list.
    addListField(QStringLiteral("synclookaheadMode"), tr("minimize"), {tr("off"), tr("minimize"), tr("manual")},
                 true);
    addRangeField(QStringLiteral("syncLookahead"), 15, 0, 250, 1, false);
    addRangeField(QStringLiteral("cpuCount"), 1, 1, 250, 1, true);
    addBoolField(QStringLiteral("minimizeSync"), false, true);
    addStringField(QStringLiteral("main_output"), QString(), true);
    addStringField(QStringLiteral("main_defaultOutput"), QString(), true);
    addBoolField(QStringLiteral("shortenX264CL"), true, true);
    addBoolField(QStringLiteral("noPsychoVisualEnhancements"), false, true);
    // The first entry of the preset table stands for no preset: applyPreset returns on it without
    // touching a field, so a new model keeps the defaults set here.
    addListField(QStringLiteral("x264Presets"), encoderPresets.first(), encoderPresets, true);
    addListField(QStringLiteral("x264Tune"), x264Tunes.first(), x264Tunes, true);
    addBoolField(QStringLiteral("constrainIntra"), false, true);
    addBoolField(QStringLiteral("weightedPLabel"), false, true);
    addBoolField(QStringLiteral("adaptiveBFrameDecisionLabel"), false, true);
    addBoolField(QStringLiteral("bFrameModeLabel"), false, true);
    addBoolField(QStringLiteral("bFramePyramidLabel"), false, true);
    addBoolField(QStringLiteral("trellisLabel"), false, true);
    addBoolField(QStringLiteral("keepVBV"), false, true);
    addListField(QStringLiteral("insertClAt"), tr("Start"), {tr("Start"), tr("End")}, true);
    addBoolField(QStringLiteral("preferX264sInternalDecoder"), false, true);
    addBoolField(QStringLiteral("cbrHD"), false, true);
    addBoolField(QStringLiteral("picStruct"), false, true);
    addBoolField(QStringLiteral("intraRefresh"), false, false);
    addStringField(QStringLiteral("timecodeOutput"), QString(), true);
    addStringField(QStringLiteral("timecodeInput"), QString(), true);
    // The page number that belongs to the text in "menus". The mediator's handleTrigger writes the
    // two together, using 0 to 2 of the allowed 0 to 3.
    addRangeField(QStringLiteral("miscStacked"), 0, 0, 3, 1, true);
    addBoolField(QStringLiteral("timecodeOutPush"), true, true);
    addBoolField(QStringLiteral("forceCfr"), false, true);
    addBoolField(QStringLiteral("openGop"), false, true);
    addListField(QStringLiteral("bitDepth"), tr("8-bit"), {tr("8-bit")}, true);
    addBoolField(QStringLiteral("stereoscopic"), false, true);
    addListField(QStringLiteral("stereoscopicValue"), tr("none"),
                 {tr("none"), tr("checkerboard"), tr("column alternation"), tr("row alternation"),
                  tr("side by side"), tr("top bottom"), tr("frame alternation")},
                 false);
    addBoolField(QStringLiteral("simpleMode"), true, true);
    addListField(QStringLiteral("quantMatrix"), tr("flat"), {tr("jvt"), tr("flat"), tr("custom")}, true);
    addStringField(QStringLiteral("decodedBy"), QString(), true);
    addListField(QStringLiteral("outputColorSpace"), tr("i420"), {tr("i420")}, true);
    addBoolField(QStringLiteral("adjustVUIColorMatrixToInput"), true, true);
    addBoolField(QStringLiteral("adjustVUIColorTransferToInput"), true, true);
    addBoolField(QStringLiteral("adjustVUIColorPrimesToInput"), true, true);
    addStringField(QStringLiteral("inputColorMatrix"), QString(), true);
    addBoolField(QStringLiteral("timeCodesFromInput"), false, true);
    addBoolField(QStringLiteral("progressiveToInterlace"), false, true);
    // The pages of the tab's "Misc" menu, so that every page can be chosen.
    addListField(QStringLiteral("menus"), tr("Main"), {tr("Main"), tr("Timecodes"), tr("Imports/Additions")}, true);
    addListField(QStringLiteral("lookaheadThreadsMode"), tr("auto"), {tr("auto"), tr("manual")}, true);
    addRangeField(QStringLiteral("lookaheadThreadValue"), 1, 0, 16, 1, false);
    addStringField(QStringLiteral("Encoding settings"), QString(), true);
    // Starts off together with x264HasSupportOpenCL two lines below, so the defaults ask for no
    // OpenCL while support is not established.
    addBoolField(QStringLiteral("useOpenCL"), false, false);
    addRangeField(QStringLiteral("selectOpenCLGPU"), 0, 0, 6, 1, false);
    addBoolField(QStringLiteral("x264HasSupportOpenCL"), false, true);
    addBoolField(QStringLiteral("minimizeLevelForMBPSAndBitrate"), false, true);
    addBoolField(QStringLiteral("stitchable"), false, true);
    addBoolField(QStringLiteral("limitThreadsByHeight"), true, true);
    addBoolField(QStringLiteral("x264SupportAdaptive3"), true, true);
    // The x264 Debian ships has no --fade-compensate: until the capability
    // probe says otherwise, no call may carry it.
    addBoolField(QStringLiteral("x264SupportFadeCompensate"), false, true);
    addRangeField(QStringLiteral("fadeCompensateStack"), 1, 0, 1, 1, true);
    addDoubleRangeField(QStringLiteral("fadeCompensation"), 0.0, 0.0, 1.0, 0.001, true);
    // The three source_ fields hold the colours of the source, before filtering. The field
    // "inputColorMatrix" without the prefix holds what the filters put out, since that is what
    // reaches the encoder. The two must not be swapped.
    addStringField(QStringLiteral("source_inputColorMatrix"), QString(), true);
    addStringField(QStringLiteral("source_inputColorPrimes"), QString(), true);
    addStringField(QStringLiteral("source_inputColorTransfer"), QString(), true);
    addBoolField(QStringLiteral("setInputRange"), false, true);
    addListField(QStringLiteral("inputrange"), tr("tv"), {tr("tv"), tr("pc")}, false);
    addBoolField(QStringLiteral("mediumRestrictionForBlurayAVCHD"), true, true);
}

// ------------------------------------------------------ the user's addition

namespace {

// Hands out one guard for the whole program, shared by every x264Model. It has static storage, so
// no model may delete it.
VidraxModelService *additionGuard()
{
    // Built on the first call, which C++ makes safe against concurrent initialisation. The two
    // function pointers tie the guard to the x264 rules in this file: one reports the file options
    // in the text, the other returns the text without them.
    static AdditionGuard guard(QStringLiteral("x264AdditionGuard"), QStringLiteral("commandLineAddition"),
                               QStringLiteral("x264"), &x264Model::fileOptionsIn, &x264Model::withoutFileOptions);
    return &guard;
}

} // namespace

// The list is built on the first call and kept; each caller gets a copy that Qt shares until
// somebody changes it. Of the names ToolArguments knows, the filter keeps those starting with two
// dashes: "--output" passes, "-o" does not.
QStringList x264Model::fileOptions()
{
    // The long options that write a file, as the reader of x264's calls
    // knows them (the OpenCL kernel cache and the demuxers' index among
    // them); "-o" is matched among the short flags.
    static const QStringList names =
        ToolArguments::writingOptions(QStringLiteral("x264")).filter(QRegularExpression(QStringLiteral("^--")));
    return names;
}

namespace {

// x264 parses its options with getopt_long, as x265 does: any unambiguous
// prefix of a long option ("--outp" means "--output"), short flags run
// together ("-8o file") and a value directly behind its letter ("-ofile").
// Options that are prefixes of a file option but options of their own are
// matched exactly first.
const EncoderOptions::FileOptionRules &x264FileOptionRules()
{
    // The exact names protect options that would otherwise look like abbreviations. "--qp" is also
    // a prefix of "--qpfile", so without its entry "--qp 20" would be taken for the file option
    // and removed together with its 20. A new x264 option that is a prefix of a file option needs
    // an entry here as well.
    static const EncoderOptions::FileOptionRules rules{
        x264Model::fileOptions(),
        {QStringLiteral("--qp"), QStringLiteral("--opencl")},
        QStringLiteral("o"),
        // x264's short options that take no value.
        QStringLiteral("8hVvw")};
    return rules;
}

} // namespace

// Uses the same splitting and the same rules as withoutFileOptions, so for text that can be split,
// what is reported to the user is what gets removed.
QStringList x264Model::fileOptionsIn(const QString &addition)
{
    return EncoderOptions::fileOptionArguments(CommandText::splitArguments(addition), x264FileOptionRules());
}

// Has three outcomes. Text that cannot be split gives an empty string, text without file options
// comes back exactly as it was, and otherwise the remaining arguments are joined anew. So "--aud
// --output a.264" becomes "--aud", the value leaving with its option.
QString x264Model::withoutFileOptions(const QString &addition)
{
    QString splitError;
    const QStringList arguments = CommandText::splitArguments(addition, &splitError);
    // Has to be tested before the arguments are used: after a failed split the list may not match
    // what the text would mean on a command line.
    if (!splitError.isEmpty())
        return QString(); // what cannot be split cannot be checked
    bool removed = false;
    const QStringList kept = EncoderOptions::withoutFileOptionArguments(arguments, x264FileOptionRules(), &removed);
    // Joining may change quoting and spacing, so the user's own text is returned when nothing was
    // taken out. An addition without file options is thus not reworded while it is being edited.
    return removed ? CommandText::join(kept) : addition;
}

// -------------------------------------------------------- following models

namespace {

// A followed model that lacks a field reads as not set, without a complaint:
// any model may report the names this model follows.
bool boolOf(const VidraxModel *model, const QString &name)
{
    // hasField has to come first: the short circuit keeps getBool from being asked for a name the
    // model does not have.
    return model->hasField(name) && model->getBool(name);
}

} // namespace

// Takes over the state of a whole model at once. The object name alone decides which fields are
// read, and a null pointer or a name not listed here changes nothing and raises no message.
void x264Model::adjustToModel(const VidraxModel *other)
{
    if (!other)
        return;
    const QString name = other->objectName();
    if (name == QLatin1String("FilteringModel"))
        adjustToFilteringModel(other);
    else if (name == QLatin1String("MainTabModel"))
        adjustToMainTabModel(other);
    else if (name == QLatin1String("CalculatorModel"))
        adjustToCalculatorModel(other);
    else if (name == QLatin1String("GlobalDataModel"))
        adjustToGlobalDataModel(other);
}

// Reads the fields without asking hasField, relying on the object name checked by adjustToModel.
// Every setValue runs the rules at once, so they see states in between: after the width is
// written, they work with the new width and the old height until the next line.
void x264Model::adjustToFilteringModel(const VidraxModel *filtering)
{
    setValue(QStringLiteral("video_scanorder"), filtering->getString(QStringLiteral("scanorder")));
    setValue(QStringLiteral("progressiveToInterlace"), filtering->getBool(QStringLiteral("progressive2Interlaced")));
    setValue(QStringLiteral("pixelAspectRatio"), filtering->getString(QStringLiteral("outputPar")));
    setValue(QStringLiteral("outputParTyp"), filtering->getString(QStringLiteral("forceOutputParValue")));
    // What the filters put out is what the encoder takes in, hence the output matrix there becomes
    // the input matrix here.
    setValue(QStringLiteral("inputColorMatrix"), filtering->getString(QStringLiteral("outputColorMatrix")));
    setValue(QStringLiteral("videoWidth"), filtering->getInt(QStringLiteral("outputWidth")));
    setValue(QStringLiteral("videoHeight"), filtering->getInt(QStringLiteral("outputHeight")));
    setValue(QStringLiteral("videoFramerate"), filtering->getDouble(QStringLiteral("outputFramerate")));
}

// Reads two fields of the main tab, the video handling and the switch for generating a disc
// structure. Both go through boolOf or hasField, so a main tab without them leaves this model
// alone.
void x264Model::adjustToMainTabModel(const VidraxModel *mainTab)
{
    videoHandlingChanged(mainTab, QStringLiteral("videoHandling"));
    // On a full takeover the switch alone is enough, whatever the video handling says. Calling the
    // enforcement again after videoHandlingChanged does no harm, since it writes fixed values and
    // ends in the same state.
    if (boolOf(mainTab, QStringLiteral("generateStructure")))
        enforceBluRayStructure();
}

void x264Model::adjustToCalculatorModel(const VidraxModel *calculator)
{
    // The bitrate is written before the target size, so the rules have already worked through the
    // new bitrate when the size arrives.
    setValue(QStringLiteral("bitrate"), calculator->getInt(QStringLiteral("calculatedBitrate")));
    updateTargetSize(calculator);
}

void x264Model::adjustToGlobalDataModel(const VidraxModel *global)
{
    copyOutputPaths(*this, *global);
}

// Follows single changes of another model. Every changed name is offered to the calculator handler
// first and to the mirrors only if that one declines; a name neither knows is ignored, so any
// model may be connected.
void x264Model::doUpdate(const VidraxModel *model, const QSet<QString> &changes)
{
    if (!model)
        return;
    // A QSet has no fixed order, so no handler may rely on another name having come first. The
    // disc handling copes because it reads the model's current values: if "generateStructure" and
    // "videoHandling" change together, each handler already sees the other's new value.
    for (const QString &name : changes) {
        if (!applyCalculatorField(model, name))
            applyMirrorField(model, name);
    }
}

bool x264Model::applyCalculatorField(const VidraxModel *model, const QString &name)
{
    return followSizeAndCalculatorField(*this, *model, name);
}

// Returns true when the name was taken care of and false when it was not. Names are those of the
// followed model, and one word can mean different things on the two sides: its "inputColorMatrix"
// goes to source_inputColorMatrix here, while its "outputColorMatrix" goes to this model's
// inputColorMatrix.
bool x264Model::applyMirrorField(const VidraxModel *model, const QString &name)
{
    // Text mirrors: the followed name and the field that copies it.
    static const QList<QPair<QString, QString>> textMirrors{
        {QStringLiteral("outputPar"), QStringLiteral("pixelAspectRatio")},
        {QStringLiteral("outputDir"), QStringLiteral("main_output")},
        {QStringLiteral("defaultOutputPath"), QStringLiteral("main_defaultOutput")},
        {QStringLiteral("forceOutputParValue"), QStringLiteral("outputParTyp")},
        {QStringLiteral("outputColorMatrix"), QStringLiteral("inputColorMatrix")},
        {QStringLiteral("inputColorMatrix"), QStringLiteral("source_inputColorMatrix")},
        {QStringLiteral("inputColorPrimes"), QStringLiteral("source_inputColorPrimes")},
        {QStringLiteral("inputColorTransfer"), QStringLiteral("source_inputColorTransfer")},
    };
    if (name == QLatin1String("scanorder")) {
        setValue(QStringLiteral("video_scanorder"), model->getString(name));
        return true;
    }
    // Kept out of the table above because it has to be read as a bool; the table copies text only.
    if (name == QLatin1String("progressive2Interlaced")) {
        setValue(QStringLiteral("progressiveToInterlace"), model->getBool(name));
        return true;
    }
    if (name == QLatin1String("videoHandling")) {
        videoHandlingChanged(model, name);
        // The name counts as handled even if videoHandlingChanged decided that nothing had to be
        // enforced.
        return true;
    }
    if (name == QLatin1String("generateStructure")) {
        // Only switching on has an effect. Switching off undoes nothing: the hardware restriction
        // and a raised profile stay until something else changes them.
        if (!model->getBool(name))
            return false;
        enforceBluRayStructure();
        return true;
    }
    for (const auto &mirror : textMirrors) {
        if (name == mirror.first) {
            setValue(mirror.second, model->getString(name));
            return true;
        }
    }
    return false;
}

void x264Model::updateTargetSize(const VidraxModel *model)
{
    adoptCalculatedTargetSize(*this, *model);
}

// Acts only if the same model both has the named field and reports "generateStructure" as on. A
// model lacking either one is passed over without a message.
void x264Model::videoHandlingChanged(const VidraxModel *model, const QString &name)
{
    if (!boolOf(model, QStringLiteral("generateStructure")) || !model->hasField(name))
        return;
    const QString handling = model->getString(name);
    // Passthrough counts as well as x264, so the disc settings are in place in both cases. Any
    // other handling leaves the fields as they are.
    if (handling == QLatin1String("x264") || handling == QLatin1String("passthrough"))
        enforceBluRayStructure();
}

// Writes fixed values and never reads its own earlier result, so repeated calls end in the same
// state.
void x264Model::enforceBluRayStructure()
{
    // Comes before the restriction, so that the rules triggered by it already find a profile above
    // Base. Only Base is raised, to Main; a model set to High stays at High.
    if (getString(QStringLiteral("avcProfile")) == QLatin1String("Base"))
        setValue(QStringLiteral("avcProfile"), QStringLiteral("Main"));
    // The switch goes on before its value is chosen, so the rules that run on the value find the
    // restriction active.
    setValue(QStringLiteral("hardwareRestriction"), true);
    setValue(QStringLiteral("hardwareValue"), QStringLiteral("Blu-ray/AVCHD"));
}
