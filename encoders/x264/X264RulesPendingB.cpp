/*
 * Gives empty bodies to handlers for VUI, slices, macroblock partitions, psychovisual options and
 * similar settings. A call returns at once, leaving the model's values and enabled states and the
 * caller's data as they were. The bodies share no state, so their order here has no effect.
 */
#include "encoders/x264/X264InternalLogicService.h"

// Placeholders that keep the dispatch linkable until these rules land;
// remove each one here when its rule is implemented in its own file.

void X264InternalLogicService::enableVUIVideoFormatValue(VidraxModel *, bool)
{
}

// A member function may have one definition in the program, so a second body elsewhere while this
// one remains breaks the build at link time.
void X264InternalLogicService::enableVUIRangeValue(VidraxModel *, bool)
{
}

void X264InternalLogicService::enableVUIColorPrimesValue(VidraxModel *, bool)
{
}

void X264InternalLogicService::enableVUITransferValue(VidraxModel *, bool)
{
}

void X264InternalLogicService::enableVUIChromaLocationValue(VidraxModel *, bool)
{
}

void X264InternalLogicService::adjustVUIColorPrimesValue(VidraxModel *)
{
}

void X264InternalLogicService::adjustVUIColorMatrixValue(VidraxModel *)
{
}

void X264InternalLogicService::adjustVUIColorTransferValue(VidraxModel *)
{
}

void X264InternalLogicService::adjustVUISettings(VidraxModel *)
{
}

// Interlacing on the command line does not depend on this handler; appendX264EncodingOptions calls
// appendX264Interlacing with the model directly.
void X264InternalLogicService::interlacedChanged(VidraxModel *, bool)
{
}

void X264InternalLogicService::adjustPicStruct(VidraxModel *)
{
}

void X264InternalLogicService::adjustWeightedP(VidraxModel *)
{
}

// The parameters are unnamed because nothing reads them, which also avoids unused-parameter
// warnings.
void X264InternalLogicService::adjustToMaxBFrames(VidraxModel *, int)
{
}

void X264InternalLogicService::adjustIntraRefresh(VidraxModel *)
{
}

void X264InternalLogicService::sliceLimitChanged(VidraxModel *, const QString &)
{
}

void X264InternalLogicService::adjustSliceLimitChoices(VidraxModel *)
{
}

void X264InternalLogicService::resetSliceLimitOutsideBluRay(VidraxModel *)
{
}

void X264InternalLogicService::adjustSliceMBCountMaximum(VidraxModel *)
{
}

void X264InternalLogicService::stereoscopicChanged(VidraxModel *, bool)
{
}

void X264InternalLogicService::noPsychoVisualEnhancementsChanged(VidraxModel *, bool)
{
}

// Parameter types must match the class declaration exactly; changing double to int here would no
// longer define the declared member.
void X264InternalLogicService::curveCompressionChanged(VidraxModel *, double)
{
}

void X264InternalLogicService::mbTreeChanged(VidraxModel *, const QString &)
{
}

void X264InternalLogicService::adjustAdaptiveQuantizationEnabled(VidraxModel *)
{
}

void X264InternalLogicService::adaptive3SupportChanged(VidraxModel *, bool)
{
}

void X264InternalLogicService::deblocking_valueChanged(VidraxModel *, bool)
{
}

void X264InternalLogicService::fullPixelPrecisionChanged(VidraxModel *, const QString &)
{
}

void X264InternalLogicService::p4x4Changed(VidraxModel *, bool)
{
}

void X264InternalLogicService::p8x8Changed(VidraxModel *, bool)
{
}

void X264InternalLogicService::adjustP4x4ToCurrentLevel(VidraxModel *)
{
}

void X264InternalLogicService::adaptiveDctCalculationChanged(VidraxModel *, bool)
{
}

void X264InternalLogicService::quantMatrixChanged(VidraxModel *, const QString &)
{
}

void X264InternalLogicService::spsPpsChanged(VidraxModel *, bool)
{
}

// The lossless field still takes effect without this handler, since appendX264RateControl reads it
// from the model when it writes --qp.
void X264InternalLogicService::losslessChanged(VidraxModel *, bool)
{
}

// Six flags of one type follow each other, so the compiler cannot notice two swapped arguments;
// callers must keep to the declared order.
void X264InternalLogicService::adjustHardwareChoices(VidraxModel *, bool, bool, bool, bool, bool, bool)
{
}

void X264InternalLogicService::enableProfileFeatures(VidraxModel *, bool, bool, bool)
{
}

void X264InternalLogicService::adjustColorSpaceChoices(VidraxModel *, bool, bool, bool)
{
}

// Leaves the medium restriction alone; adjustMediumRestrictionEnabled tests for AVC-Intra by
// itself.
void X264InternalLogicService::applyAvcIntraSettings(VidraxModel *)
{
}

void X264InternalLogicService::fastDctCalculationChanged(VidraxModel *, bool)
{
}

void X264InternalLogicService::fadeCompensationSupportChanged(VidraxModel *, bool)
{
}

void X264InternalLogicService::timeCodesFromInputChanged(VidraxModel *, bool)
{
}

void X264InternalLogicService::preferX264sInternalDecoderChanged(VidraxModel *, bool)
{
}

void X264InternalLogicService::forceCfrChanged(VidraxModel *, bool)
{
}
