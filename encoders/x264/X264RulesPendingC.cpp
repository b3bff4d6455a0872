/*
 * Gives empty bodies to handlers for hardware targets, profile, level, bit depth, encoding type
 * and video dimensions. Calling one has no effect on the model, so code that runs afterwards sees
 * the values it would have seen without the call.
 */
#include "encoders/x264/X264InternalLogicService.h"

// Placeholders that keep the dispatch linkable until these rules land;
// remove each one here when its rule is implemented in its own file.

void X264InternalLogicService::hardwareRestrictionChanged(VidraxModel *, bool)
{
}

// Does not refresh the medium restriction, which depends on the hardware value;
// adjustRateControlToEncodingType does that at its end.
void X264InternalLogicService::hardwareValueChanged(VidraxModel *, const QString &)
{
}

void X264InternalLogicService::adjustToDXVA(VidraxModel *)
{
}

void X264InternalLogicService::adjustToBluRay(VidraxModel *)
{
}

void X264InternalLogicService::adjustToNoHardware(VidraxModel *)
{
}

void X264InternalLogicService::adjustGopLimitsToHardware(VidraxModel *, const QString &)
{
}

void X264InternalLogicService::adjustEncodingTypeChoices(VidraxModel *)
{
}

void X264InternalLogicService::maxReferencesChanged(VidraxModel *, int)
{
}

void X264InternalLogicService::mediumRestrictionChanged(VidraxModel *, bool)
{
}

void X264InternalLogicService::mediumValueChanged(VidraxModel *, const QString &)
{
}

void X264InternalLogicService::minimizeAvcLevelChanged(VidraxModel *, bool)
{
}

void X264InternalLogicService::minimizeAvcLevelForInput(VidraxModel *)
{
}

void X264InternalLogicService::avcProfileChanged(VidraxModel *, const QString &)
{
}

void X264InternalLogicService::applyProfileLimits(VidraxModel *, bool, bool, bool, bool, bool)
{
}

void X264InternalLogicService::adjustBitDepthChoices(VidraxModel *, const QString &)
{
}

void X264InternalLogicService::bitDepthChanged(VidraxModel *, const QString &)
{
}

void X264InternalLogicService::adjustProfileChoices(VidraxModel *)
{
}

void X264InternalLogicService::restrictProfilesForLossless(VidraxModel *)
{
}

void X264InternalLogicService::adjustAvcLevel(VidraxModel *)
{
}

// Leaves vbvMaxBitrate as it is; the comparison with the level's maximum is made in
// adjustRateControlToEncodingType.
void X264InternalLogicService::avcLevelChanged(VidraxModel *, const QString &)
{
}

void X264InternalLogicService::applyLevelRestrictions(VidraxModel *)
{
}

void X264InternalLogicService::alwaysAllowP4x4Changed(VidraxModel *, bool)
{
}

// A new bitrate picks no level here. adjustLevelMinimization reads the bitrate from the model
// whenever it runs, for instance from preferBitrateChanged.
void X264InternalLogicService::bitrateChanged(VidraxModel *, int)
{
}

// Does not call adjustRateControlToEncodingType or adjustPassOptions, so a mode change passing
// through here leaves their fields alone.
void X264InternalLogicService::encodingTyp_valueChanged(VidraxModel *, const QString &)
{
}

// The QString reference is not written, so the caller's text comes back unchanged.
void X264InternalLogicService::adjustToConstantQuantizerMode(VidraxModel *, bool, QString &, bool)
{
}

void X264InternalLogicService::adaptiveQuantizationChanged(VidraxModel *, const QString &)
{
}

void X264InternalLogicService::trellisQuantizationChanged(VidraxModel *, const QString &)
{
}

void X264InternalLogicService::subPixelPrecisionChanged(VidraxModel *, const QString &)
{
}

void X264InternalLogicService::adjustSubPixelPrecisionChoices(VidraxModel *)
{
}

void X264InternalLogicService::pulldownChanged(VidraxModel *, bool)
{
}

void X264InternalLogicService::bFramePyramidChanged(VidraxModel *, const QString &)
{
}

void X264InternalLogicService::handleMaxBFramesChange(VidraxModel *, const QString &, const QVariant &)
{
}

void X264InternalLogicService::videoHeightChanged(VidraxModel *)
{
}

void X264InternalLogicService::videoWidthChanged(VidraxModel *)
{
}

// The frame rate affects the macroblock rate and so the level, but the level is chosen in
// adjustLevelMinimization, not here.
void X264InternalLogicService::videoFramerateChanged(VidraxModel *, const QVariant &)
{
}
