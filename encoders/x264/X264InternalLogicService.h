#pragma once

#include "encoders/x264/AVCLevel.h"

#include <QString>
#include <QVariant>

class VidraxModel;

// The restriction logic of the x264 settings: keeps every field of x264Model
// consistent with profile, level, bit depth, device and medium restriction,
// rate-control mode, the x264 build's capabilities and the input.
//
// One process-wide object, registered by x264Model only. It keeps no state:
// every rule reads the model and writes back through setValue/setEnabled/doSet,
// which call this service again, nested, before the rule's next step. The
// order of the steps inside the rules is therefore part of their behaviour.
//
// The rules are grouped by topic; each group lives in its own source file.
class X264InternalLogicService : public AVCLevel
{
public:
    X264InternalLogicService();
    ~X264InternalLogicService() override;

    // The one instance x264Model registers.
    static X264InternalLogicService *instance();

    // Field dispatch (X264InternalLogicService.cpp).
    void handleFieldChange(VidraxModel *model, const QString &field, const QString &property,
                           const QVariant &value) override;
    bool handleRestrictionFields(VidraxModel *model, const QString &field, const QVariant &value);
    bool handlePartitionFields(VidraxModel *model, const QString &field, const QVariant &value);
    bool handleGopFields(VidraxModel *model, const QString &field, const QVariant &value);
    bool handleThreadFields(VidraxModel *model, const QString &field, const QVariant &value);
    bool handleRateFields(VidraxModel *model, const QString &field, const QVariant &value);
    bool handleLookaheadFields(VidraxModel *model, const QString &field, const QVariant &value);
    bool handleInputFields(VidraxModel *model, const QString &field, const QVariant &value);
    bool handleVuiFields(VidraxModel *model, const QString &field, const QVariant &value);
    bool handleReferenceFields(VidraxModel *model, const QString &field, const QVariant &value);

    // Rate control and target size: which of bitrate and size leads, fields per mode,
    // VBV reset, medium restriction, level minimisation (X264RateRules.cpp).
    void adjustBitrateTargetSize(VidraxModel *model);
    void preferBitrateChanged(VidraxModel *model, bool value);
    void preferTargetSizeChanged(VidraxModel *model, bool value);
    void targetSizeModeChanged(VidraxModel *model, const QString &value);
    void targetSizeChanged(VidraxModel *model, double value);
    void adjustBitrateToMaximum(VidraxModel *model, int bitrate, int maximum);
    void adjustRateControlToEncodingType(VidraxModel *model, bool isQuantizerMode,
                                         const QString &levelText, bool isRateFactorMode,
                                         const QString &mode, QString &report);
    void adjustPassOptions(VidraxModel *model, const QString &mode, bool isQuantizerMode,
                           bool isRateFactorMode);
    void adjustMediumRestrictionEnabled(VidraxModel *model);
    void adjustLevelMinimization(VidraxModel *model);
    void rateFactorChanged(VidraxModel *model, double value);
    void restrictCRFChanged(VidraxModel *model, bool value);

    // Lookahead, threads, GOP and OpenCL (X264LookaheadRules.cpp).
    void adjustSyncLookahead(VidraxModel *model);
    void cpuCountChanged(VidraxModel *model, int value);
    void threadsChanged(VidraxModel *model, int value);
    void lookaheadThreadsModeChanged(VidraxModel *model, const QString &mode);
    void adaptiveBFrameDecisionChanged(VidraxModel *model);
    void adjustRcLookaheadMaximum(VidraxModel *model);
    void gopMaximumChanged(VidraxModel *model, int value);
    void gopMinimumChanged(VidraxModel *model, const QVariant &value);
    void vbvMaxBitrateChanged(VidraxModel *model, int value);
    void vbvMaxBufferChanged(VidraxModel *model, int value);
    void adjustOpenCL(VidraxModel *model);
    void useOpenCLChanged(VidraxModel *model, bool value);

    // VUI colour: value fields follow their switches and the input's colours.
    void enableVUIVideoFormatValue(VidraxModel *model, bool value);
    void enableVUIRangeValue(VidraxModel *model, bool value);
    void enableVUIColorPrimesValue(VidraxModel *model, bool value);
    void enableVUITransferValue(VidraxModel *model, bool value);
    void enableVUIChromaLocationValue(VidraxModel *model, bool value);
    void adjustVUIColorPrimesValue(VidraxModel *model);
    void adjustVUIColorMatrixValue(VidraxModel *model);
    void adjustVUIColorTransferValue(VidraxModel *model);
    void adjustVUISettings(VidraxModel *model);

    // Frame structure: interlacing, pic struct, weighted P, B-frames, slices, stereoscopy.
    void interlacedChanged(VidraxModel *model, bool value);
    void adjustPicStruct(VidraxModel *model);
    void adjustWeightedP(VidraxModel *model);
    void adjustToMaxBFrames(VidraxModel *model, int maxBFrames);
    void adjustIntraRefresh(VidraxModel *model);
    void sliceLimitChanged(VidraxModel *model, const QString &value);
    void adjustSliceLimitChoices(VidraxModel *model);
    void resetSliceLimitOutsideBluRay(VidraxModel *model);
    void adjustSliceMBCountMaximum(VidraxModel *model);
    void stereoscopicChanged(VidraxModel *model, bool value);

    // Analysis, quantisation and psy options that depend on each other.
    void noPsychoVisualEnhancementsChanged(VidraxModel *model, bool value);
    void curveCompressionChanged(VidraxModel *model, double value);
    void mbTreeChanged(VidraxModel *model, const QString &value);
    void adjustAdaptiveQuantizationEnabled(VidraxModel *model);
    void adaptive3SupportChanged(VidraxModel *model, bool value);
    void deblocking_valueChanged(VidraxModel *model, bool value);
    void fullPixelPrecisionChanged(VidraxModel *model, const QString &value);
    void p4x4Changed(VidraxModel *model, bool value);
    void p8x8Changed(VidraxModel *model, bool value);
    void adjustP4x4ToCurrentLevel(VidraxModel *model);
    void adaptiveDctCalculationChanged(VidraxModel *model, bool value);
    void quantMatrixChanged(VidraxModel *model, const QString &value);
    void spsPpsChanged(VidraxModel *model, bool value);
    void losslessChanged(VidraxModel *model, bool value);

    // Profile features, device choices, capabilities and time codes.
    void adjustHardwareChoices(VidraxModel *model, bool isMain, bool isHigh, bool isHigh10,
                               bool isHigh422, bool isHigh444, bool isNone);
    void enableProfileFeatures(VidraxModel *model, bool isBase, bool isHigh444, bool isNone);
    void adjustColorSpaceChoices(VidraxModel *model, bool isHigh422, bool isHigh444, bool isNone);
    void applyAvcIntraSettings(VidraxModel *model);
    void fastDctCalculationChanged(VidraxModel *model, bool value);
    void fadeCompensationSupportChanged(VidraxModel *model, bool value);
    void timeCodesFromInputChanged(VidraxModel *model, bool value);
    void preferX264sInternalDecoderChanged(VidraxModel *model, bool value);
    void forceCfrChanged(VidraxModel *model, bool value);

    // Device (DXVA, Blu-ray/AVCHD, AVC-Intra) and medium restriction.
    void hardwareRestrictionChanged(VidraxModel *model, bool value);
    void hardwareValueChanged(VidraxModel *model, const QString &value);
    void adjustToDXVA(VidraxModel *model);
    void adjustToBluRay(VidraxModel *model);
    void adjustToNoHardware(VidraxModel *model);
    void adjustGopLimitsToHardware(VidraxModel *model, const QString &hardware);
    // Under Blu-ray: the GOP limit again after a frame-rate or bitrate change.
    void keepDiscGopLimit(VidraxModel *model);
    void adjustEncodingTypeChoices(VidraxModel *model);
    void maxReferencesChanged(VidraxModel *model, int value);
    void mediumRestrictionChanged(VidraxModel *model, bool value);
    void mediumValueChanged(VidraxModel *model, const QString &value);
    void minimizeAvcLevelChanged(VidraxModel *model, bool value);
    void minimizeAvcLevelForInput(VidraxModel *model);

    // Profile, level and bit depth.
    void avcProfileChanged(VidraxModel *model, const QString &profile);
    void applyProfileLimits(VidraxModel *model, bool isBase, bool isMain, bool isNone,
                            bool isHigh444, bool isSubme10or11);
    void adjustBitDepthChoices(VidraxModel *model, const QString &profile);
    void bitDepthChanged(VidraxModel *model, const QString &bitDepth);
    void adjustProfileChoices(VidraxModel *model);
    void restrictProfilesForLossless(VidraxModel *model);
    void adjustAvcLevel(VidraxModel *model);
    void avcLevelChanged(VidraxModel *model, const QString &level);
    void applyLevelRestrictions(VidraxModel *model);
    void alwaysAllowP4x4Changed(VidraxModel *model, bool value);
    void bitrateChanged(VidraxModel *model, int bitrate);

    // Rate-control mode, analysis choices and frame-size/-rate changes.
    void encodingTyp_valueChanged(VidraxModel *model, const QString &mode);
    void adjustToConstantQuantizerMode(VidraxModel *model, bool isQuantizerMode, QString &report,
                                       bool isRateFactorMode);
    void adaptiveQuantizationChanged(VidraxModel *model, const QString &value);
    void trellisQuantizationChanged(VidraxModel *model, const QString &value);
    void subPixelPrecisionChanged(VidraxModel *model, const QString &value);
    void adjustSubPixelPrecisionChoices(VidraxModel *model);
    void pulldownChanged(VidraxModel *model, bool value);
    void bFramePyramidChanged(VidraxModel *model, const QString &value);
    void handleMaxBFramesChange(VidraxModel *model, const QString &property, const QVariant &value);
    void videoHeightChanged(VidraxModel *model);
    void videoWidthChanged(VidraxModel *model);
    void videoFramerateChanged(VidraxModel *model, const QVariant &value);
};
