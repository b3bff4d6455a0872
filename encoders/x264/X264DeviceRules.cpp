// Device and medium restrictions: what a playback device (DXVA, Blu-ray/AVCHD,
// AVC-Intra) or a disc medium accepts. Every write goes through the service, so
// the rules it triggers run before the next step; the step order matters.

#include "encoders/x264/X264InternalLogicService.h"

#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/tables/Vocabularies.h"
#include "encoders/x264/X264DeviceChoices.h"

#include <cmath>

using namespace x264choice;

namespace {

bool isQuantizerMode(const VidraxModel *model)
{
    return model->getString(QStringLiteral("encodingTyp")) == x264RateControlModes.at(5);
}

bool isBluRayMode(const VidraxModel *model)
{
    return model->getBool(QStringLiteral("hardwareRestriction"))
           && model->getString(QStringLiteral("hardwareValue")) == bluRay();
}

} // namespace

void X264InternalLogicService::hardwareRestrictionChanged(VidraxModel *model, bool on)
{
    sendMessage(ENCODER, QStringLiteral("hardwareRestrictionChanged"), on);
    setEnabled(model, QStringLiteral("hardwareValue"), on);
    // The devices the profile allows, as the profile rule offers them: DXVA
    // decodes up to 8-bit High, the disc takes Main and High only.
    const QString profile = model->getString(QStringLiteral("avcProfile"));
    const bool deepProfile = profile == high10() || profile == high422() || profile == high444()
                             || profile == noProfile();
    QStringList devices;
    if (!on)
        devices << unrestricted();
    if (!deepProfile)
        devices << dxva();
    if (profile == mainProfile() || profile == high())
        devices << bluRay();
    if (devices.isEmpty()) {
        // No device plays this profile: the restriction cannot be on.
        setValue(model, QStringLiteral("hardwareRestriction"), false);
        return;
    }
    doSet(model, QStringLiteral("hardwareValue"), QStringLiteral("elements"), joined(devices));
    const QString wanted = on ? dxva() : unrestricted();
    // A choice list that lost the current device moves the field to its first
    // entry by itself, which runs no rule (switching on drops "unrestricted";
    // a profile no device plays leaves "unrestricted" alone). The device's
    // rules must run all the same.
    if (model->getString(QStringLiteral("hardwareValue")) == wanted)
        hardwareValueChanged(model, wanted);
    else
        setValue(model, QStringLiteral("hardwareValue"), wanted);
    adjustProfileChoices(model);
    adjustWeightedP(model);
    if (!on)
        setValue(model, QStringLiteral("sliceLimit"), disabled());
}

void X264InternalLogicService::hardwareValueChanged(VidraxModel *model, const QString &mode)
{
    adjustSliceLimitChoices(model);
    adjustAvcLevel(model);
    const bool bluRayMode = mode == bluRay();
    const bool intra = mode == avcIntra();
    setEnabled(model, QStringLiteral("cbrHD"), !bluRayMode);
    if (bluRayMode || intra)
        setValue(model, QStringLiteral("cbrHD"), false);

    const bool pyramidWasOn = model->getString(QStringLiteral("bFramePyramid")) != disabled();
    QStringList pyramids{disabled()};
    if (!intra)
        pyramids << strict();
    if (!intra && !bluRayMode)
        pyramids << normal();
    doSet(model, QStringLiteral("bFramePyramid"), QStringLiteral("elements"), joined(pyramids));
    if (pyramidWasOn)
        setValue(model, QStringLiteral("bFramePyramid"), bluRayMode ? strict() : intra ? disabled() : normal());

    if (bluRayMode)
        adjustToBluRay(model);
    else if (mode == dxva())
        adjustToDXVA(model);
    else if (intra)
        applyAvcIntraSettings(model);
    else if (mode == unrestricted())
        adjustToNoHardware(model);

    adjustGopLimitsToHardware(model, mode);

    setEnabled(model, QStringLiteral("pulldown"), bluRayMode);
    setEnabled(model, QStringLiteral("adaptiveDctCalculation"), !intra);
    setEnabled(model, QStringLiteral("stitchable"), !intra);
    setEnabled(model, QStringLiteral("deblocking"), !intra);
    setEnabled(model, QStringLiteral("aud"), !bluRayMode && !intra);

    adjustMediumRestrictionEnabled(model);
    adjustEncodingTypeChoices(model);
    applyLevelRestrictions(model);
    adjustWeightedP(model);
    resetSliceLimitOutsideBluRay(model);
}

void X264InternalLogicService::adjustToDXVA(VidraxModel *model)
{
    if (!model->getBool(QStringLiteral("hardwareRestriction")))
        sendMessage(ERROR, QStringLiteral("adjustToDXVA called with hardware restriction disabled!!"));
    sendMessage(ENCODER, QStringLiteral("adjustX264ToDXVA called.. "));
    doSet(model, QStringLiteral("maxBFrames"), QStringLiteral("maximum"), 16);
    adjustAvcLevel(model);
    adjustProfileChoices(model);
    setValue(model, QStringLiteral("pulldown"), false);
}

void X264InternalLogicService::adjustToBluRay(VidraxModel *model)
{
    if (!model->getBool(QStringLiteral("hardwareRestriction")))
        sendMessage(ERROR, QStringLiteral("adjustToBluRay called with hardware restriction disabled!!"));
    doSet(model, QStringLiteral("maxBFrames"), QStringLiteral("maximum"), 3);
    if (model->getBool(QStringLiteral("mediumRestrictionForBlurayAVCHD")))
        setValue(model, QStringLiteral("mediumRestriction"), true);
    setValue(model, QStringLiteral("pulldown"), false);
    setValue(model, QStringLiteral("aud"), true);
    adjustAvcLevel(model);
    adjustProfileChoices(model);
    adjustVUISettings(model);
}

void X264InternalLogicService::adjustToNoHardware(VidraxModel *model)
{
    if (model->getBool(QStringLiteral("hardwareRestriction")))
        sendMessage(ERROR, QStringLiteral("adjustToNoHardware called with hardware restriction enabled!!"));
    setValue(model, QStringLiteral("deblocking"), true);
    setEnabled(model, QStringLiteral("deblocking"), true);
    doSet(model, QStringLiteral("maxBFrames"), QStringLiteral("maximum"), 16);
    setEnabled(model, QStringLiteral("mediumRestriction"), !isQuantizerMode(model));
    setEnabled(model, QStringLiteral("pulldown"), false);
    setValue(model, QStringLiteral("pulldown"), false);
    setValue(model, QStringLiteral("aud"), false);
    setEnabled(model, QStringLiteral("adaptiveDctCalculation"), true);
    adjustAvcLevel(model);
    adjustProfileChoices(model);
    adjustGopLimitsToHardware(model, unrestricted());
}

void X264InternalLogicService::adjustGopLimitsToHardware(VidraxModel *model, const QString &mode)
{
    int limit = 10000;
    bool infiniteToLimit = false;
    if (mode == bluRay()) {
        // One second of video above 15 Mbit/s, two seconds at and below.
        const double fps = model->getDouble(QStringLiteral("videoFramerate"));
        const int secondOfFrames = std::isfinite(fps) && fps > 0.0 && fps < 10000.0
                                       ? static_cast<int>(fps + 0.5)
                                       : 0;
        limit = model->getInt(QStringLiteral("bitrate")) > 15000 ? secondOfFrames : 2 * secondOfFrames;
        limit = qMax(1, limit);
        // An infinite GOP is not allowed on the disc: it becomes the longest
        // GOP the disc allows, not an all-IDR stream the user cannot edit.
        infiniteToLimit = model->getInt(QStringLiteral("gopMaximum")) < 1;
    } else if (mode == avcIntra()) {
        limit = 1;
    }
    const int before = model->getInt(QStringLiteral("gopMaximum"));
    doSet(model, QStringLiteral("gopMaximum"), QStringLiteral("maximum"), limit);
    const int clamped = model->getInt(QStringLiteral("gopMaximum"));
    if (infiniteToLimit)
        setValue(model, QStringLiteral("gopMaximum"), limit);
    else if (clamped != before)
        gopMaximumChanged(model, clamped); // the field lowered itself without its rule
    setEnabled(model, QStringLiteral("gopMaximum"), limit > 1);
    setEnabled(model, QStringLiteral("gopMinimum"), limit > 1);
    adjustWeightedP(model);
}

void X264InternalLogicService::keepDiscGopLimit(VidraxModel *model)
{
    // The disc's GOP limit counts frames of one or two seconds, so it moves
    // with the frame rate and the bitrate; a limit computed for another rate
    // would let a GOP run longer than the disc allows.
    if (isBluRayMode(model))
        adjustGopLimitsToHardware(model, bluRay());
}

void X264InternalLogicService::adjustEncodingTypeChoices(VidraxModel *model)
{
    QStringList modes;
    if (model->getString(QStringLiteral("hardwareValue")) == avcIntra()) {
        modes << x264RateControlModes.at(3);
    } else {
        modes = x264RateControlModes;
        if (model->getBool(QStringLiteral("hardwareRestriction"))
            || model->getBool(QStringLiteral("mediumRestriction")))
            modes.removeLast();
    }
    doSet(model, QStringLiteral("encodingTyp"), QStringLiteral("elements"), joined(modes));
}

void X264InternalLogicService::maxReferencesChanged(VidraxModel *model, int count)
{
    sendMessage(ENCODER, QStringLiteral("maxReferencesChanged"), count);
    adjustIntraRefresh(model);
    setEnabled(model, QStringLiteral("mixedReferences"), count > 1);
    if (count == 1)
        setValue(model, QStringLiteral("mixedReferences"), false);
    if (isBluRayMode(model))
        adjustToBluRay(model);
}

void X264InternalLogicService::mediumRestrictionChanged(VidraxModel *model, bool on)
{
    sendMessage(ENCODER, QStringLiteral("mediumRestrictionChanged"), on);
    adjustEncodingTypeChoices(model);
    QStringList media = mediumRestrictions;
    if (on)
        media.removeFirst();
    doSet(model, QStringLiteral("mediumValue"), QStringLiteral("elements"), joined(media));
    setEnabled(model, QStringLiteral("mediumValue"), on);
    if (!on)
        setValue(model, QStringLiteral("mediumValue"), unrestricted());
    // The medium caps decide the VBV maxima while the restriction is on.
    setEnabled(model, QStringLiteral("vbvMaxBitrate"), !on);
    setEnabled(model, QStringLiteral("vbvMaxBuffer"), !on);
    applyLevelRestrictions(model);
}

void X264InternalLogicService::mediumValueChanged(VidraxModel *model, const QString &medium)
{
    if (!model->getBool(QStringLiteral("mediumRestriction")))
        return;
    sendMessage(ENCODER, QStringLiteral("mediumRestrictionChanged"), medium);
    applyLevelRestrictions(model);
}

void X264InternalLogicService::minimizeAvcLevelChanged(VidraxModel *model, bool on)
{
    setEnabled(model, QStringLiteral("avcLevel"),
               !on && !model->getBool(QStringLiteral("minimizeLevelForMBPSAndBitrate")));
    setEnabled(model, QStringLiteral("minimizeLevelForMBPSAndBitrate"), !on && !isQuantizerMode(model));
    if (on)
        minimizeAvcLevelForInput(model);
}

void X264InternalLogicService::minimizeAvcLevelForInput(VidraxModel *model)
{
    minimizeLevelForInput(model);
    if (isBluRayMode(model))
        adjustToBluRay(model);
}
