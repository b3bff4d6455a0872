/*
 * Turns a chosen page, preset, tune or pasted x264 settings string into a series of field writes
 * on the model. A preset first lays down the medium values and then writes its own differences; a
 * tune changes the fields as it finds them, with no such base. An imported string starts from the
 * medium preset too, before the importer writes what the string names. Each write can set off
 * rules that move other fields or their maximums, so the order of the steps matters and limits are
 * read just before use.
 */
#include "encoders/x264/x264ModelGuiMediator.h"

#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/tables/Vocabularies.h"
#include "encoders/x264/X264SettingsStringImporter.h"
#include "encoders/x264/x264Model.h"

namespace {

// The values are positions in encoderPresets: applyPreset switches on indexOf, and the import
// fetches its starting preset with at(Medium), position 6. Reordering the table without this list
// would silently run the wrong preset.
enum PresetPosition { NoPreset = 0, Ultrafast, Superfast, Veryfast, Faster, Fast, Medium, Slow, Slower, Veryslow, Placebo };
// Bound in the same way to the order of x264Tunes, through the switch in applyTune.
enum TunePosition { NoTune = 0, Film, Animation, Grain, Stillimage, Psnr, Ssim, Fastdecode, Zerolatency };

// These four constants have to match the names registered in x264Model::initFields letter for
// letter.
const QString maxReferences = QStringLiteral("maxReferences");
const QString maxBFrames = QStringLiteral("maxBFrames");
const QString rcLookahead = QStringLiteral("rcLookahead");
const QString subPixelPrecision = QStringLiteral("subPixelPrecision");

} // namespace

x264ModelGuiMediator::x264ModelGuiMediator(QObject *parent, x264Model *model)
    : ModelGuiMediator(parent, model)
    // Writes through this mediator, as the presets do.
    , m_importer(std::make_unique<X264SettingsStringImporter>(this))
{
    setObjectName(QStringLiteral("x264Mediator"));
}

// Defined here, where the importer's header is included, because unique_ptr needs the complete
// type to delete its object.
x264ModelGuiMediator::~x264ModelGuiMediator() = default;

// ------------------------------------------------------------------ pages

void x264ModelGuiMediator::handleTrigger(const QString &actionText, const QString &tabName)
{
    // Triggers meant for other tabs arrive here as well and are dropped without a message.
    if (tabName != QLatin1String("x264Configuration"))
        return;
    int page = -1;
    if (actionText == tr("Main"))
        page = 0;
    else if (actionText == tr("Timecodes"))
        page = 1;
    else if (actionText == tr("Imports/Additions"))
        page = 2;
    // An unknown text is reported before anything is written, so the page shown and the menu entry
    // stay as they were.
    if (page < 0) {
        sendMessage(ERROR, MessageText(tr("x264 - unknown trigger name %1, please report!")).arg(actionText));
        return;
    }
    // Page number and menu text describe the same choice and are always written as a pair.
    setValue(QStringLiteral("miscStacked"), page);
    setValue(QStringLiteral("menus"), actionText);
}

// ---------------------------------------------------------------- presets

int x264ModelGuiMediator::maximumOf(const QString &field) const
{
    // The conversion to int drops any fraction, so the result never exceeds the field's real
    // maximum.
    return int(getMaximum(field));
}

// Keeps a preset's wish within the maximum that holds at this moment, which may be lower than the
// one the field was created with. If references are currently limited to 4, a wish for 8 gives 4
// and a wish for 3 stays 3. The lower bound is not looked at.
int x264ModelGuiMediator::atMostMaximum(const QString &field, int value) const
{
    return qMin(value, maximumOf(field));
}

void x264ModelGuiMediator::setSubpel(int mode)
{
    // The mode is a position in the table and has to exist there; the presets use 0 to 11.
    setValue(subPixelPrecision, x264SubpixelModes.at(mode));
}

// Used by the presets from superfast to fast. Where the medium base chose "refs+dupl", this steps
// down to the cheaper "refs", the value a disc already has from the base.
void x264ModelGuiMediator::weightReferencesUnlessBluRay(bool isBluRay)
{
    // Discs keep the medium base's weighted prediction.
    if (!isBluRay)
        setValue(QStringLiteral("weightedP"), tr("refs"));
}

// The permission is written first, so that the rules already know of it when the partitions
// themselves are switched on.
void x264ModelGuiMediator::allowP4x4()
{
    setValue(QStringLiteral("alwaysAllowP4x4"), true);
    setValue(QStringLiteral("p4x4"), true);
}

// One number serves as both deblocking strength and threshold: the film tune's -1 sets both to -1.
// Deblocking is switched on first because an earlier preset, such as ultrafast, may have turned it
// off.
void x264ModelGuiMediator::setDeblockingAndPsy(int deblocking, double rateDistortion, double trellis)
{
    setValue(QStringLiteral("deblocking"), true);
    setValue(QStringLiteral("deblockingStrength"), deblocking);
    setValue(QStringLiteral("deblockingThreshold"), deblocking);
    setValue(QStringLiteral("psychovisualRateDistortion"), rateDistortion);
    setValue(QStringLiteral("psychovisualTrellis"), trellis);
}

void x264ModelGuiMediator::applySelectedPreset()
{
    applyPreset(getString(QStringLiteral("x264Presets")));
}

void x264ModelGuiMediator::applyPreset(const QString &preset)
{
    sendMessage(ENCODER, QStringLiteral("adjusting to preset"), preset);
    // The first table entry means no preset, so only the message above is sent and no field
    // changes. A name missing from the table does not stop here; it gets the medium base.
    if (preset == encoderPresets.first())
        return;
    // Read once: the steps below change fields the flags could follow.
    const QString hardware = getString(QStringLiteral("hardwareValue"));
    const bool isBluRay = hardware == tr("Blu-ray/AVCHD");
    const bool isDXVA = hardware == tr("DXVA");
    const bool isBase = getString(QStringLiteral("avcProfile")) == QLatin1String("Base");

    // Running the base first makes the named fields independent of the preset chosen before. Going
    // from ultrafast to fast, for example, brings back deblocking and i4x4, which the fast preset
    // itself never mentions.
    applyMediumPreset(isBase, isBluRay);
    sendMessage(ENCODER, QStringLiteral(" adjusting to preset"), preset);
    switch (encoderPresets.indexOf(preset)) {
    case Ultrafast:
        applyUltrafastPreset(isBluRay);
        break;
    case Superfast:
        applySuperfastPreset(isBluRay);
        break;
    case Veryfast:
        applyVeryfastPreset(isBluRay);
        break;
    case Faster:
        applyFasterPreset(isBluRay);
        break;
    case Fast:
        applyFastPreset(isBluRay);
        break;
    case Slow:
        applySlowPreset(isBluRay);
        break;
    case Slower:
        applySlowerPreset(isBase, isBluRay, isDXVA);
        break;
    case Veryslow:
        applyVeryslowPreset(isBase, isBluRay, isDXVA);
        break;
    case Placebo:
        applyPlaceboPreset(isBase, isBluRay, isDXVA);
        break;
    default: // medium, or a name no preset has: the medium base stays
        break;
    }
}

// Writes the values every preset starts from. The parts guarded by isBase are tools the Baseline
// profile does not offer, such as B-frames, CABAC and the 8x8 transform, and are left untouched
// there. A field added to one of the faster or slower presets normally needs its neutral value
// here, or it would linger after a change of preset.
void x264ModelGuiMediator::applyMediumPreset(bool isBase, bool isBluRay)
{
    setValue(maxReferences, atMostMaximum(maxReferences, 3));
    if (!isBase) {
        setValue(maxBFrames, atMostMaximum(maxBFrames, 3));
        // Blu-ray allows only the strict form of the pyramid, in which B-frames used as references
        // are more limited.
        setValue(QStringLiteral("bFramePyramid"), isBluRay ? tr("strict") : tr("normal"));
    }
    setValue(QStringLiteral("mixedReferences"), true);
    setValue(QStringLiteral("weightedReferences"), true);
    if (!isBase)
        setValue(QStringLiteral("bFrameMode"), tr("spatial"));
    setSubpel(7);
    setValue(QStringLiteral("sceneChange"), 40);
    if (!isBase) {
        // The 8x8 transform goes on well before i8x8 below, because x264 uses i8x8 only together
        // with that transform.
        setValue(QStringLiteral("adaptiveDctCalculation"), true);
        setValue(QStringLiteral("trellisQuantization"), tr("MBs only"));
    }
    setValue(QStringLiteral("threads"), 0);
    setValue(QStringLiteral("calculatePSNR"), false);
    setValue(QStringLiteral("calculateSSIM"), false);
    // Withdraws the permission that allowP4x4 may have given under a slower preset.
    setValue(QStringLiteral("alwaysAllowP4x4"), false);
    setValue(QStringLiteral("deblocking"), true);
    setValue(QStringLiteral("deblockingStrength"), 0);
    setValue(QStringLiteral("deblockingThreshold"), 0);
    if (!isBase) {
        setValue(QStringLiteral("entropyCoding"), tr("CABAC"));
        setValue(QStringLiteral("i8x8"), true);
    }
    setValue(QStringLiteral("i4x4"), true);
    setValue(QStringLiteral("p8x8"), true);
    setValue(QStringLiteral("p4x4"), false);
    setValue(QStringLiteral("b8x8"), true);
    setValue(QStringLiteral("fullPixelPrecision"), tr("hexagonal"));
    setValue(QStringLiteral("adaptiveBFrameDecision"), tr("fast"));
    setValue(QStringLiteral("mbTree"), tr("activated"));
    setValue(rcLookahead, atMostMaximum(rcLookahead, 40));
    setValue(QStringLiteral("threads"), 0);
    setValue(QStringLiteral("calculatePSNR"), false);
    setValue(QStringLiteral("calculateSSIM"), false);
    setValue(QStringLiteral("curveCompression"), 0.6);
    setValue(QStringLiteral("gopMinimum"), 0);
    // The clamp matters when the rules have shortened the longest allowed GOP: with a maximum of
    // 24 the field gets 24, not 250.
    setValue(QStringLiteral("gopMaximum"), atMostMaximum(QStringLiteral("gopMaximum"), 250));
    setValue(QStringLiteral("quantizerMinimum"), 0);
    setValue(QStringLiteral("quantizerMaximum"), 69);
    setValue(QStringLiteral("fastP-skip"), true);
    setValue(QStringLiteral("psychovisualRateDistortion"), 1.0);
    setValue(QStringLiteral("psychovisualTrellis"), 0.0);
    setValue(QStringLiteral("adaptiveQuantization"), tr("manual"));
    setValue(QStringLiteral("motionEstimationRange"), 16.0);
    setValue(QStringLiteral("vbvInit"), 0.9);
    // Baseline has no weighted prediction, so it is tested first and wins even if a disc is the
    // target as well. Discs get "refs", everything else "refs+dupl".
    setValue(QStringLiteral("weightedP"), isBase ? tr("disabled") : isBluRay ? tr("refs") : tr("refs+dupl"));
    // Earlier steps may have moved the maximum.
    setValue(rcLookahead, atMostMaximum(rcLookahead, 40));
    setValue(QStringLiteral("quantMatrix"), tr("flat"));
    setValue(QStringLiteral("lookaheadThreadsMode"), tr("auto"));
    setValue(QStringLiteral("synclookaheadMode"), tr("minimize"));
    setValue(QStringLiteral("ipFactor"), 1.4);
    setValue(QStringLiteral("pbFactor"), 1.3);
    setValue(QStringLiteral("quantizerDelta"), 4);
    setValue(QStringLiteral("noiseReduction"), 0);
    setValue(QStringLiteral("boostBFrameFrequency"), 0);
    setValue(QStringLiteral("keepVBV"), false);
}

// Turns off nearly every tool the medium base has just switched on, trading compression for speed.
void x264ModelGuiMediator::applyUltrafastPreset(bool isBluRay)
{
    // Weighted prediction stays as the medium base left it.
    setValue(QStringLiteral("adaptiveDctCalculation"), false);
    setValue(QStringLiteral("adaptiveQuantization"), tr("disabled"));
    setValue(QStringLiteral("adaptiveBFrameDecision"), tr("disabled"));
    setValue(maxBFrames, atMostMaximum(maxBFrames, 0));
    // Discs need CABAC.
    if (!isBluRay)
        setValue(QStringLiteral("entropyCoding"), tr("CAVLC"));
    setValue(QStringLiteral("deblocking"), false);
    setValue(QStringLiteral("mbTree"), tr("disabled"));
    setValue(QStringLiteral("fullPixelPrecision"), tr("diamond"));
    setValue(QStringLiteral("mixedReferences"), false);
    setValue(QStringLiteral("i8x8"), false);
    setValue(QStringLiteral("p8x8"), false);
    setValue(QStringLiteral("i4x4"), false);
    setValue(QStringLiteral("b8x8"), false);
    // Zero here and the single reference below need no clamp: they are the lowest values these
    // fields accept, so no maximum can lie under them.
    setValue(rcLookahead, 0);
    setValue(maxReferences, 1);
    setValue(QStringLiteral("sceneChange"), 0);
    setSubpel(0);
    setValue(QStringLiteral("trellisQuantization"), tr("disabled"));
}

// The macroblock tree works on the frames of the lookahead, so it is switched off together with
// the lookahead. Unlike ultrafast, this preset keeps deblocking, scene change detection and the
// entropy coding of the base.
void x264ModelGuiMediator::applySuperfastPreset(bool isBluRay)
{
    setValue(QStringLiteral("mbTree"), tr("disabled"));
    setValue(QStringLiteral("fullPixelPrecision"), tr("diamond"));
    setValue(QStringLiteral("mixedReferences"), false);
    setValue(QStringLiteral("i8x8"), true);
    setValue(QStringLiteral("p8x8"), false);
    setValue(QStringLiteral("i4x4"), true);
    setValue(QStringLiteral("b8x8"), false);
    setValue(rcLookahead, 0);
    setValue(maxReferences, 1);
    setSubpel(1);
    setValue(QStringLiteral("trellisQuantization"), tr("disabled"));
    weightReferencesUnlessBluRay(isBluRay);
}

void x264ModelGuiMediator::applyVeryfastPreset(bool isBluRay)
{
    setValue(QStringLiteral("mixedReferences"), false);
    // From here on the macroblock tree of the base stays active, fed by a short lookahead. Wishes
    // rise with the presets: 10, 20 and 30 frames up to fast, 40 in the base, 50 for slow and 60
    // beyond.
    setValue(rcLookahead, atMostMaximum(rcLookahead, 10));
    setValue(maxReferences, 1);
    setSubpel(2);
    setValue(QStringLiteral("trellisQuantization"), tr("disabled"));
    weightReferencesUnlessBluRay(isBluRay);
}

void x264ModelGuiMediator::applyFasterPreset(bool isBluRay)
{
    setValue(QStringLiteral("mixedReferences"), false);
    setValue(rcLookahead, atMostMaximum(rcLookahead, 20));
    setValue(maxReferences, atMostMaximum(maxReferences, 2));
    setSubpel(4);
    weightReferencesUnlessBluRay(isBluRay);
}

// Differs from the faster preset in keeping the base's mixed references, and in a longer lookahead
// and finer subpixel search.
void x264ModelGuiMediator::applyFastPreset(bool isBluRay)
{
    setValue(rcLookahead, atMostMaximum(rcLookahead, 30));
    setValue(maxReferences, atMostMaximum(maxReferences, 2));
    setSubpel(6);
    weightReferencesUnlessBluRay(isBluRay);
}

void x264ModelGuiMediator::applySlowPreset(bool isBluRay)
{
    // Discs stay with the base's "fast" decision and "spatial" mode; the other targets get the
    // more thorough choices.
    if (!isBluRay) {
        setValue(QStringLiteral("adaptiveBFrameDecision"), tr("optimal"));
        setValue(QStringLiteral("bFrameMode"), tr("automatic"));
    }
    setValue(QStringLiteral("fullPixelPrecision"), tr("multi-hexagonal"));
    setValue(rcLookahead, atMostMaximum(rcLookahead, 50));
    setValue(maxReferences, atMostMaximum(maxReferences, 5));
    setSubpel(8);
}

void x264ModelGuiMediator::applySlowerPreset(bool isBase, bool isBluRay, bool isDXVA)
{
    // Playback devices do not decode 4x4 partitions in P-frames.
    const bool devicePlayback = isBluRay || isDXVA;
    if (!isBase) {
        setValue(QStringLiteral("adaptiveBFrameDecision"), tr("optimal"));
        setValue(QStringLiteral("bFrameMode"), tr("automatic"));
        setValue(QStringLiteral("i8x8"), true);
    }
    setValue(QStringLiteral("fullPixelPrecision"), tr("multi-hexagonal"));
    // Comes before the 4x4 step, since in P-frames 4x4 partitions are subdivisions of 8x8 ones.
    setValue(QStringLiteral("p8x8"), true);
    if (!devicePlayback)
        allowP4x4();
    setValue(QStringLiteral("i4x4"), true);
    setValue(QStringLiteral("b8x8"), true);
    setValue(rcLookahead, atMostMaximum(rcLookahead, 60));
    setSubpel(9);
    setValue(maxReferences, atMostMaximum(maxReferences, 8));
    setValue(QStringLiteral("trellisQuantization"), tr("always"));
}

void x264ModelGuiMediator::applyVeryslowPreset(bool isBase, bool isBluRay, bool isDXVA)
{
    const bool devicePlayback = isBluRay || isDXVA;
    if (!isBase) {
        setValue(maxBFrames, atMostMaximum(maxBFrames, 8));
        setValue(QStringLiteral("bFrameMode"), tr("automatic"));
        setValue(QStringLiteral("adaptiveBFrameDecision"), tr("optimal"));
        setValue(QStringLiteral("i8x8"), true);
    }
    setValue(QStringLiteral("fullPixelPrecision"), tr("multi-hexagonal"));
    // The field holds a double while the clamp works on whole numbers, hence the conversion back.
    // With the initial maximum of 1024 the result is 24.0.
    setValue(QStringLiteral("motionEstimationRange"), double(atMostMaximum(QStringLiteral("motionEstimationRange"), 24)));
    if (!isBase)
        setValue(QStringLiteral("entropyCoding"), tr("CABAC"));
    setValue(QStringLiteral("trellisQuantization"), tr("always"));
    setValue(QStringLiteral("adaptiveQuantization"), tr("automatic"));
    if (!devicePlayback)
        allowP4x4();
    setValue(QStringLiteral("i4x4"), true);
    setValue(QStringLiteral("b8x8"), true);
    // The device withholds 4x4 P partitions here too: the call is built from
    // the value, whatever the rules made of the widget.
    if (!devicePlayback)
        setValue(QStringLiteral("p4x4"), true);
    setValue(QStringLiteral("p8x8"), true);
    if (getDouble(QStringLiteral("curveCompression")) == 1.0)
        setValue(QStringLiteral("curveCompression"), 0.6);
    // Takes all the references currently allowed instead of a fixed count: 16 with the field's
    // initial bounds, fewer if the rules have lowered the maximum for level or device.
    setValue(maxReferences, maximumOf(maxReferences));
    setSubpel(10);
    setValue(rcLookahead, atMostMaximum(rcLookahead, 60));
}

void x264ModelGuiMediator::applyPlaceboPreset(bool isBase, bool isBluRay, bool isDXVA)
{
    const bool devicePlayback = isBluRay || isDXVA;
    setValue(QStringLiteral("fullPixelPrecision"), tr("hadamard"));
    if (!isBase) {
        setValue(maxBFrames, atMostMaximum(maxBFrames, 16));
        setValue(QStringLiteral("bFrameMode"), tr("automatic"));
        setValue(QStringLiteral("adaptiveBFrameDecision"), tr("optimal"));
        setValue(QStringLiteral("i8x8"), true);
        setValue(QStringLiteral("entropyCoding"), tr("CABAC"));
    }
    // Makes the first of several passes run with the full settings too, which costs time in
    // keeping with this preset.
    setValue(QStringLiteral("fast1stPass"), false);
    setValue(QStringLiteral("trellisQuantization"), tr("always"));
    setValue(QStringLiteral("adaptiveQuantization"), tr("automatic"));
    if (getDouble(QStringLiteral("curveCompression")) == 1.0)
        setValue(QStringLiteral("curveCompression"), 0.6);
    setSubpel(11);
    setValue(QStringLiteral("motionEstimationRange"), double(atMostMaximum(QStringLiteral("motionEstimationRange"), 24)));
    setValue(maxReferences, maximumOf(maxReferences));
    setValue(QStringLiteral("p8x8"), true);
    if (!devicePlayback)
        allowP4x4();
    setValue(QStringLiteral("i4x4"), true);
    setValue(QStringLiteral("b8x8"), true);
    if (!devicePlayback)
        setValue(QStringLiteral("p4x4"), true);
    setValue(rcLookahead, atMostMaximum(rcLookahead, 60));
    // The base switched this shortcut on, and placebo is the only preset that takes it back.
    setValue(QStringLiteral("fastP-skip"), false);
}

// ------------------------------------------------------------------ tunes

void x264ModelGuiMediator::applySelectedTune()
{
    applyTune(getString(QStringLiteral("x264Tune")));
}

// A tune has no base of its own and changes whatever is set, so it belongs after the preset; a
// preset applied later overwrites much of it. An unknown name gives -1 from indexOf and changes
// nothing.
void x264ModelGuiMediator::applyTune(const QString &tune)
{
    switch (x264Tunes.indexOf(tune)) {
    case Film:
        applyFilmTune();
        break;
    case Animation:
        applyAnimationTune();
        break;
    case Grain:
        applyGrainTune();
        break;
    case Stillimage:
        applyStillimageTune();
        break;
    case Psnr:
        applyPsnrTune();
        break;
    case Ssim:
        applySsimTune();
        break;
    case Fastdecode:
        applyFastdecodeTune();
        break;
    case Zerolatency:
        applyZerolatencyTune();
        break;
    default: // none, or a name no tune has
        break;
    }
}

void x264ModelGuiMediator::applyFilmTune()
{
    setDeblockingAndPsy(-1, 1.0, 0.15);
}

void x264ModelGuiMediator::applyAnimationTune()
{
    const int references = getInt(maxReferences);
    // Doubles the references within the limit: 3 become 6, and 12 become 16 if that is the
    // maximum. A single reference stays single. As the result depends on the current value, a
    // second run doubles again.
    setValue(maxReferences, references == 1 ? 1 : atMostMaximum(maxReferences, 2 * references));
    setDeblockingAndPsy(1, 0.4, 0.0);
    setValue(QStringLiteral("adaptiveQuantizationStrength"), 0.6);
    // Baseline has no B-frames, so only other profiles get two more: the base's 3 become 5, if the
    // maximum allows.
    if (getString(QStringLiteral("avcProfile")) != QLatin1String("Base"))
        setValue(maxBFrames, atMostMaximum(maxBFrames, getInt(maxBFrames) + 2));
}

void x264ModelGuiMediator::applyGrainTune()
{
    setDeblockingAndPsy(-2, 1.0, 0.25);
    setValue(QStringLiteral("fastDctCalculation"), false);
    setValue(QStringLiteral("ipFactor"), 1.1);
    setValue(QStringLiteral("pbFactor"), 1.1);
    setValue(QStringLiteral("adaptiveQuantizationStrength"), 0.5);
    // Both dead zones drop well below the defaults of 21 and 11, so fewer small coefficients are
    // rounded away and the grain survives quantization.
    setValue(QStringLiteral("deadzoneInter"), 6);
    setValue(QStringLiteral("deadzoneIntra"), 6);
    setValue(QStringLiteral("curveCompression"), 0.8);
}

void x264ModelGuiMediator::applyStillimageTune()
{
    setValue(QStringLiteral("adaptiveQuantizationStrength"), 1.2);
    setDeblockingAndPsy(-3, 2.0, 0.7);
}

void x264ModelGuiMediator::applyPsnrTune()
{
    // Adaptive quantization and psychovisual tools shift bits to where the eye notices them, which
    // lowers the measured PSNR. The SSIM tune keeps adaptive quantization, because that measure
    // gains from it.
    setValue(QStringLiteral("adaptiveQuantization"), tr("disabled"));
    setValue(QStringLiteral("noPsychoVisualEnhancements"), true);
}

void x264ModelGuiMediator::applySsimTune()
{
    setValue(QStringLiteral("adaptiveQuantization"), tr("automatic"));
    setValue(QStringLiteral("noPsychoVisualEnhancements"), true);
}

void x264ModelGuiMediator::applyFastdecodeTune()
{
    setValue(QStringLiteral("deblocking"), false);
    const QString subpel = getString(subPixelPrecision);
    // Only the two most costly modes are lowered; mode 9 and those below stay as chosen. Comparing
    // with table entries keeps the test independent of how the modes are worded.
    if (subpel == x264SubpixelModes.at(10) || subpel == x264SubpixelModes.at(11)) {
        setSubpel(9);
        sendMessage(INFO, tr("lowered subpixel precision to 9, tue to fastdecode tune"));
    }
    // CAVLC takes less work to decode than CABAC, and the two lines after it spare the decoder
    // weighted prediction in B-frames and P-frames.
    setValue(QStringLiteral("entropyCoding"), tr("CAVLC"));
    setValue(QStringLiteral("weightedReferences"), false);
    setValue(QStringLiteral("weightedP"), tr("disabled"));
}

// Removes what makes the encoder hold frames back: B-frames wait for later frames, and both
// lookaheads collect frames before coding starts. Sliced threads split one frame among the
// threads, instead of working on several frames at once, which would add delay.
void x264ModelGuiMediator::applyZerolatencyTune()
{
    setValue(maxBFrames, 0);
    setValue(rcLookahead, 0);
    setValue(QStringLiteral("synclookaheadMode"), tr("off"));
    setValue(QStringLiteral("slicedThreads"), true);
}

// ----------------------------------------------------------------- import

void x264ModelGuiMediator::importSettingsString(const QString &settings)
{
    // Empty input is no mistake and ends without a message, unlike text that lacks separators.
    if (settings.isEmpty())
        return;
    // Only a rough check for the form "cabac=1 / ref=3". It runs before the preset, so rejected
    // text leaves all fields untouched; a lone "cabac=1" is rejected too.
    if (!settings.contains(QLatin1Char('/'))) {
        sendMessage(POPUP, tr("malformed x264 settings string"), tr("no '/'-separators present"));
        return;
    }
    // Has to precede the import, because the preset would overwrite imported values. It gives the
    // fields it covers a known state, so options the string leaves out do not keep values from
    // earlier work.
    applyPreset(encoderPresets.at(Medium));
    m_importer->importSettings(settings);
}
