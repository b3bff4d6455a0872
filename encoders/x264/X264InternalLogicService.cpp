/*
 * Receives every field change of the x264 settings and passes it to the one rule that belongs to
 * the field. handleFieldChange is the entry point and offers the change to a chain of group
 * methods, each of which compares the field name and reports whether it knew it. Most rules get
 * the new value converted to the type they need; others get only the model and read what they need
 * there, so the model has to hold the new value before the change is reported. The service is a
 * single shared object, and the model to work on comes with each call.
 */
#include "encoders/x264/X264InternalLogicService.h"

#include "core/model/VidraxModel.h"

namespace {

// Apart from maxBFrames, only a change of this property runs a rule.
const QString kValue = QStringLiteral("value");
const QString kMaxBFrames = QStringLiteral("maxBFrames");
const QString kQuantizerMinimum = QStringLiteral("quantizerMinimum");
const QString kQuantizerMaximum = QStringLiteral("quantizerMaximum");
const QString kMinimum = QStringLiteral("minimum");
// Matched as a prefix, so source_inputColorPrimes and source_inputColorTransfer both fall under
// it, as does any further field that begins this way.
const QString kSourceInputColorPrefix = QStringLiteral("source_inputColor");

} // namespace

X264InternalLogicService::X264InternalLogicService()
{
    m_name = QStringLiteral("X264InternalLogicService");
}

X264InternalLogicService::~X264InternalLogicService() = default;

// Hands out the one shared service, created on the first call. It belongs to this function, so
// callers must not delete the pointer.
X264InternalLogicService *X264InternalLogicService::instance()
{
    static X264InternalLogicService service;
    return &service;
}

// Entry point for all changes. A new value of "interlaced" passes the restriction, partition, GOP
// and thread groups, which answer false, and is handled by handleRateFields; the groups after it
// are not asked. A change of the "enabled" property of the same field stops at the property test.
// A field that no group knows has no effect.
void X264InternalLogicService::handleFieldChange(VidraxModel *model, const QString &field,
                                                 const QString &property, const QVariant &value)
{
    // The B-frame count bounds several other fields, so every property of it
    // (value, enabled, maximum) is followed.
    if (field == kMaxBFrames)
        handleMaxBFramesChange(model, property, value);
    // Enabled states, ranges, element lists and defaults are consequences of
    // the rules below, not causes.
    if (property != kValue)
        return;
    // Each field is known to one group only; the first that knows it ends the walk.
    if (handleRestrictionFields(model, field, value) || handlePartitionFields(model, field, value)
        || handleGopFields(model, field, value) || handleThreadFields(model, field, value)
        || handleRateFields(model, field, value) || handleLookaheadFields(model, field, value)
        || handleInputFields(model, field, value) || handleVuiFields(model, field, value)
        || handleReferenceFields(model, field, value))
        return;
}

// First group of the walk. Each branch converts the QVariant to the type its rule takes; a value
// that cannot be converted arrives as false, 0 or an empty text, so the rules must cope with
// these.
bool X264InternalLogicService::handleRestrictionFields(VidraxModel *model, const QString &field,
                                                       const QVariant &value)
{
    if (field == QLatin1String("hardwareRestriction"))
        hardwareRestrictionChanged(model, value.toBool());
    else if (field == QLatin1String("hardwareValue"))
        hardwareValueChanged(model, value.toString());
    else if (field == QLatin1String("alwaysAllowP4x4"))
        alwaysAllowP4x4Changed(model, value.toBool());
    else if (field == QLatin1String("adaptiveQuantization"))
        adaptiveQuantizationChanged(model, value.toString());
    else if (field == QLatin1String("avcLevel"))
        avcLevelChanged(model, value.toString());
    else if (field == QLatin1String("avcProfile"))
        avcProfileChanged(model, value.toString());
    else if (field == QLatin1String("bitrate"))
        bitrateChanged(model, value.toInt());
    else if (field == QLatin1String("deblocking"))
        deblocking_valueChanged(model, value.toBool());
    else if (field == QLatin1String("encodingTyp"))
        encodingTyp_valueChanged(model, value.toString());
    else if (field == QLatin1String("fastDctCalculation"))
        fastDctCalculationChanged(model, value.toBool());
    else if (field == QLatin1String("fullPixelPrecision"))
        fullPixelPrecisionChanged(model, value.toString());
    else if (field == QLatin1String("maxReferences"))
        maxReferencesChanged(model, value.toInt());
    else
        return false;
    // True means that the field is known here, not that its rule changed anything. It keeps the
    // remaining groups from being asked.
    return true;
}

// Second group of the walk, for partitions, quantization and the medium. A field name added here
// must not appear in another group, because the first match ends the walk and the later branch
// would never run.
bool X264InternalLogicService::handlePartitionFields(VidraxModel *model, const QString &field,
                                                     const QVariant &value)
{
    if (field == QLatin1String("p4x4"))
        p4x4Changed(model, value.toBool());
    else if (field == QLatin1String("p8x8"))
        p8x8Changed(model, value.toBool());
    else if (field == QLatin1String("pulldown"))
        pulldownChanged(model, value.toBool());
    else if (field == QLatin1String("subPixelPrecision"))
        subPixelPrecisionChanged(model, value.toString());
    else if (field == QLatin1String("trellisQuantization"))
        trellisQuantizationChanged(model, value.toString());
    else if (field == QLatin1String("spsPps"))
        spsPpsChanged(model, value.toBool());
    else if (field == QLatin1String("adaptiveDctCalculation"))
        adaptiveDctCalculationChanged(model, value.toBool());
    else if (field == QLatin1String("mediumRestriction"))
        mediumRestrictionChanged(model, value.toBool());
    else if (field == QLatin1String("mediumValue"))
        mediumValueChanged(model, value.toString());
    else if (field == QLatin1String("minimizeAvcLevel"))
        minimizeAvcLevelChanged(model, value.toBool());
    else
        return false;
    return true;
}

// Group for GOP, lossless, slice and thread count fields. A new sliceLimit, for example, goes to
// sliceLimitChanged, which selects the matching page of stackedSliceLimit.
bool X264InternalLogicService::handleGopFields(VidraxModel *model, const QString &field,
                                               const QVariant &value)
{
    // This rule gets the QVariant as it is, unlike gopMaximum below, which is converted to an
    // integer first.
    if (field == QLatin1String("gopMinimum"))
        gopMinimumChanged(model, value);
    else if (field == QLatin1String("lossless"))
        losslessChanged(model, value.toBool());
    else if (field == QLatin1String("mbTree"))
        mbTreeChanged(model, value.toString());
    else if (field == QLatin1String("gopMaximum"))
        gopMaximumChanged(model, value.toInt());
    else if (field == QLatin1String("curveCompression"))
        curveCompressionChanged(model, value.toDouble());
    else if (field == QLatin1String("sliceLimit"))
        sliceLimitChanged(model, value.toString());
    else if (field == QLatin1String("threads"))
        threadsChanged(model, value.toInt());
    else
        return false;
    return true;
}

// Group for CPU count, VBV and bitrate preference. The synclookaheadMode branch passes no value
// on: adjustSyncLookahead gets the model alone.
bool X264InternalLogicService::handleThreadFields(VidraxModel *model, const QString &field,
                                                  const QVariant &value)
{
    if (field == QLatin1String("cpuCount"))
        cpuCountChanged(model, value.toInt());
    else if (field == QLatin1String("vbvMaxBitrate"))
        vbvMaxBitrateChanged(model, value.toInt());
    else if (field == QLatin1String("vbvMaxBuffer"))
        vbvMaxBufferChanged(model, value.toInt());
    else if (field == QLatin1String("synclookaheadMode"))
        adjustSyncLookahead(model);
    else if (field == QLatin1String("preferBitrate"))
        preferBitrateChanged(model, value.toBool());
    else
        return false;
    return true;
}

// Group for target size, quantizer bounds and frame structure. A quantizerMinimum of 10 makes 10
// the lower bound of quantizerMaximum. That writes the "minimum" property and not the value, so if
// the change is reported back, it stops at the property test in handleFieldChange and starts no
// further rule.
bool X264InternalLogicService::handleRateFields(VidraxModel *model, const QString &field,
                                                const QVariant &value)
{
    if (field == QLatin1String("preferTargetSize"))
        preferTargetSizeChanged(model, value.toBool());
    else if (field == QLatin1String("targetSizeMode"))
        targetSizeModeChanged(model, value.toString());
    else if (field == QLatin1String("noPsychoVisualEnhancements"))
        noPsychoVisualEnhancementsChanged(model, value.toBool());
    else if (field == QLatin1String("bFramePyramid"))
        bFramePyramidChanged(model, value.toString());
    else if (field == QLatin1String("interlaced"))
        interlacedChanged(model, value.toBool());
    else if (field == QLatin1String("targetSize"))
        targetSizeChanged(model, value.toDouble());
    else if (field == kQuantizerMinimum)
        doSet(model, kQuantizerMaximum, kMinimum, value); // the maximum never lies below the minimum
    else if (field == QLatin1String("restrictCRF"))
        restrictCRFChanged(model, value.toBool());
    else
        return false;
    return true;
}

// Group for lookahead, OpenCL and rate factor. rcLookahead and x264HasSupportOpenCL share
// adjustOpenCL, which gets no value because it serves changes of either field.
bool X264InternalLogicService::handleLookaheadFields(VidraxModel *model, const QString &field,
                                                     const QVariant &value)
{
    if (field == QLatin1String("rcLookahead"))
        adjustOpenCL(model);
    else if (field == QLatin1String("useOpenCL"))
        useOpenCLChanged(model, value.toBool());
    else if (field == QLatin1String("x264HasSupportOpenCL"))
        adjustOpenCL(model);
    else if (field == QLatin1String("lookaheadThreadsMode"))
        lookaheadThreadsModeChanged(model, value.toString());
    else if (field == QLatin1String("adaptiveBFrameDecision"))
        adaptiveBFrameDecisionChanged(model);
    else if (field == QLatin1String("minimizeLevelForMBPSAndBitrate")) {
        // Answered "not mine" on purpose: the later groups do not know the
        // field either, so the walk ends without a second rule.
        adjustLevelMinimization(model);
        return false;
    } else if (field == QLatin1String("rateFactor"))
        rateFactorChanged(model, value.toDouble());
    else if (field == QLatin1String("forceCfr"))
        forceCfrChanged(model, value.toBool());
    else if (field == QLatin1String("preferX264sInternalDecoder"))
        preferX264sInternalDecoderChanged(model, value.toBool());
    else
        return false;
    return true;
}

// Group for input properties and what follows from them. Any source colour field updates matrix,
// primaries and transfer, while the two matrix switches and inputColorMatrix update the matrix
// alone.
bool X264InternalLogicService::handleInputFields(VidraxModel *model, const QString &field,
                                                 const QVariant &value)
{
    if (field == QLatin1String("bitDepth"))
        bitDepthChanged(model, value.toString());
    else if (field == QLatin1String("stereoscopic"))
        stereoscopicChanged(model, value.toBool());
    else if (field == QLatin1String("quantMatrix"))
        quantMatrixChanged(model, value.toString());
    else if (field.startsWith(kSourceInputColorPrefix)) {
        // A new input may keep its frame size and still bring other primaries
        // or another transfer, so every input colour fact re-derives all three.
        adjustVUIColorMatrixValue(model);
        // These two calls are what keeps primaries and transfer from describing the previous input
        // after a new one is opened.
        adjustVUIColorPrimesValue(model);
        adjustVUIColorTransferValue(model);
    } else if (field == QLatin1String("adjustVUIColorMatrixToInput")
               || field == QLatin1String("inputColorMatrix")
               || field == QLatin1String("vuiColorMatrix"))
        adjustVUIColorMatrixValue(model);
    else if (field == QLatin1String("timeCodesFromInput"))
        timeCodesFromInputChanged(model, value.toBool());
    else if (field == QLatin1String("x264SupportFadeCompensate"))
        fadeCompensationSupportChanged(model, value.toBool());
    else if (field == QLatin1String("x264SupportAdaptive3"))
        adaptive3SupportChanged(model, value.toBool());
    else
        return false;
    return true;
}

// Group for the remaining VUI switches and the frame size and rate. vuiColorMatrix is answered by
// handleInputFields earlier in the walk, so a branch for it here would never run. The rules for
// width and height get only the model, as each of them needs more than the one changed number or
// can look it up there.
bool X264InternalLogicService::handleVuiFields(VidraxModel *model, const QString &field,
                                               const QVariant &value)
{
    if (field == QLatin1String("vuiVideoFormat"))
        enableVUIVideoFormatValue(model, value.toBool());
    else if (field == QLatin1String("vuiRange"))
        enableVUIRangeValue(model, value.toBool());
    else if (field == QLatin1String("vuiColorPrimes"))
        enableVUIColorPrimesValue(model, value.toBool());
    else if (field == QLatin1String("vuiTransfer"))
        enableVUITransferValue(model, value.toBool());
    else if (field == QLatin1String("vuiChromaLocation"))
        enableVUIChromaLocationValue(model, value.toBool());
    else if (field == QLatin1String("videoHeight"))
        videoHeightChanged(model);
    else if (field == QLatin1String("videoWidth"))
        videoWidthChanged(model);
    else if (field == QLatin1String("videoFramerate"))
        videoFramerateChanged(model, value);
    else
        return false;
    return true;
}

// Last group of the walk, with a single field whose rule works from the model.
bool X264InternalLogicService::handleReferenceFields(VidraxModel *model, const QString &field,
                                                     const QVariant &value)
{
    // The parameter stays so that all group methods have the same signature and can be chained in
    // handleFieldChange.
    Q_UNUSED(value)
    if (field == QLatin1String("mediumRestrictionForBlurayAVCHD")) {
        adjustMediumRestrictionEnabled(model);
        return true;
    }
    // A false from here means that no group claimed the field, and the change is then ignored.
    return false;
}
