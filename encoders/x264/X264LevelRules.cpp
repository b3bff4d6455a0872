// Profile, level and bit depth limit each other and the options that depend on
// them. Every write goes through the service, so the rules it triggers run
// before the next step; the step order matters.

#include "encoders/x264/X264InternalLogicService.h"

#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/tables/Vocabularies.h"
#include "encoders/x264/X264DeviceChoices.h"

using namespace x264choice;

namespace {

// The mode is picked by its position in x264RateControlModes, so reordering that list changes
// which mode loses its level choices in adjustAvcLevel and its VBV switch in avcLevelChanged.
bool isQuantizerMode(const VidraxModel *model)
{
    return model->getString(QStringLiteral("encodingTyp")) == x264RateControlModes.at(5);
}

bool holdsFullRefinementSubme(const VidraxModel *model)
{
    const QString subme = model->getString(QStringLiteral("subPixelPrecision"));
    return subme == x264SubpixelModes.at(10) || subme == x264SubpixelModes.at(11);
}

} // namespace

// Runs the rules that hang on the profile, from device choices down to colour space. The bit-depth
// step already leads through bitDepthChanged into adjustProfileChoices, so the profile list may be
// rebuilt while this method is still at work; the flags keep describing the profile passed in.
void X264InternalLogicService::avcProfileChanged(VidraxModel *model, const QString &profile)
{
    sendMessage(ENCODER, QStringLiteral("avcProfileChanged"), profile);
    const bool isBase = profile == base();
    const bool isMain = profile == mainProfile();
    const bool isHigh = profile == high();
    const bool isHigh10 = profile == high10();
    const bool isHigh422 = profile == high422();
    const bool isHigh444 = profile == high444();
    const bool isNone = profile == noProfile();
    // Read before the first rule runs: the bit-depth step reaches adjustSubPixelPrecisionChoices,
    // and after that the field may no longer show what the user had chosen.
    const bool fullRefinement = holdsFullRefinementSubme(model);

    adjustHardwareChoices(model, isMain, isHigh, isHigh10, isHigh422, isHigh444, isNone);
    adjustBitDepthChoices(model, profile);
    applyProfileLimits(model, isBase, isMain, isNone, isHigh444, fullRefinement);
    enableProfileFeatures(model, isBase, isHigh444, isNone);
    adjustAvcLevel(model);
    applyLevelRestrictions(model);
    adjustColorSpaceChoices(model, isHigh422, isHigh444, isNone);
}

void X264InternalLogicService::applyProfileLimits(VidraxModel *model, bool isBase, bool isMain, bool isNone,
                                                  bool isHigh444, bool fullRefinementSubme)
{
    if (isBase) {
        setValue(model, QStringLiteral("entropyCoding"), QStringLiteral("CAVLC"));
        setValue(model, QStringLiteral("constrainIntra"), false);
        setValue(model, QStringLiteral("interlaced"), false);
        setValue(model, QStringLiteral("adaptiveDctCalculation"), false);
        setValue(model, QStringLiteral("i8x8"), false);
        // Only the two highest modes step down, to entry 9; a lower choice stays as it is.
        if (fullRefinementSubme)
            setValue(model, QStringLiteral("subPixelPrecision"), x264SubpixelModes.at(9));
    } else {
        doSet(model, QStringLiteral("entropyCoding"), QStringLiteral("elements"),
              joined({QStringLiteral("CABAC"), QStringLiteral("CAVLC")}));
    }
    if (!isMain)
        setValue(model, QStringLiteral("customQuantizerMatrix"), QString());
    // Lossless survives only with High 4:4:4 or without a profile. The value is cleared before the
    // field is disabled, so no disabled field is left switched on.
    if (!isNone && !isHigh444) {
        setValue(model, QStringLiteral("lossless"), false);
        setEnabled(model, QStringLiteral("lossless"), false);
    }
}

// Rebuilds the list from 8 bit upwards and then calls bitDepthChanged directly, even if the depth
// stayed the same. A profile change therefore also refreshes the quantizer limits and the profile
// choices.
void X264InternalLogicService::adjustBitDepthChoices(VidraxModel *model, const QString &profile)
{
    // 10 bit needs at least the High 10 profile; x264 refuses it for Base,
    // Main and High.
    QStringList depths{eightBit()};
    if (profile == high10() || profile == high444() || profile == high422() || profile == noProfile())
        depths << tenBit();
    doSet(model, QStringLiteral("bitDepth"), QStringLiteral("elements"), joined(depths));
    // The element change may have replaced the value without running a rule.
    bitDepthChanged(model, model->getString(QStringLiteral("bitDepth")));
}

void X264InternalLogicService::bitDepthChanged(VidraxModel *model, const QString &bitDepth)
{
    sendMessage(ENCODER, QStringLiteral("bitDepthChanged"), bitDepth);
    // Only 8 and 10 bit exist; any other text counts as 8 bit, so the
    // quantizer limits never fall below those of 8 bit.
    const int depth = bitDepth == tenBit() ? 10 : 8;
    // Has to be read before the limits move, because afterwards the old value would be compared
    // with the new maximum. A quantizerMaximum of 69 out of 69 follows to 81 when the depth goes
    // from 8 to 10 bit, while a chosen 40 stays 40.
    const bool wasMax = model->getInt(QStringLiteral("quantizerMaximum"))
                        == static_cast<int>(model->getMaximum(QStringLiteral("quantizerMaximum")));
    sendMessage(ENCODER, QStringLiteral(" wasMax"), wasMax);
    // Gives 69 for 8 bit and 81 for 10 bit.
    const int limit = 6 * depth + 21;
    doSet(model, QStringLiteral("quantizer"), QStringLiteral("maximum"), limit);
    sendMessage(ENCODER, QStringLiteral(" -> new quantizer maximum"), limit);
    doSet(model, QStringLiteral("quantizerMinimum"), QStringLiteral("maximum"), limit);
    sendMessage(ENCODER, QStringLiteral(" -> new quantizerMinimum maximum"), limit);
    doSet(model, QStringLiteral("quantizerMaximum"), QStringLiteral("maximum"), limit);
    sendMessage(ENCODER, QStringLiteral(" -> new quantizerMaximum maximum"), limit);
    if (wasMax) {
        setValue(model, QStringLiteral("quantizerMaximum"), limit);
        sendMessage(ENCODER, QStringLiteral(" -> new value maximum"), limit);
    }
    // Any depth other than 8 bit drops the device restriction first and then locks its switch;
    // going back to 8 bit unlocks the switch but does not turn it on again.
    if (depth != 8)
        setValue(model, QStringLiteral("hardwareRestriction"), false);
    setEnabled(model, QStringLiteral("hardwareRestriction"), depth == 8);
    adjustProfileChoices(model);
}

// Builds the profile list from device and bit depth. Without a device, 8 bit offers everything
// from Base to no profile, and 10 bit starts at High 10. Blu-ray leaves Main and High, AVC-Intra
// leaves High 10, High 4:2:2 and High 4:4:4.
void X264InternalLogicService::adjustProfileChoices(VidraxModel *model)
{
    // Lossless goes before device and bit depth: neither is looked at while it is on.
    if (model->getBool(QStringLiteral("lossless"))) {
        restrictProfilesForLossless(model);
        return;
    }
    const QString mode = model->getString(QStringLiteral("hardwareValue"));
    const bool intra = mode == avcIntra();
    const bool bluRayMode = mode == bluRay();
    bool eight = model->getString(QStringLiteral("bitDepth")) == eightBit();
    if (intra) {
        setValue(model, QStringLiteral("bitDepth"), tenBit());
        // The flag was read before the write above, so it is corrected by hand.
        eight = false;
    } else if (bluRayMode && !eight) {
        // The disc takes 8 bit only; a deeper setting that came in by other
        // means (a loaded profile) gives way to the device. The bit-depth
        // rule then builds the profile choices itself.
        if (setValue(model, QStringLiteral("bitDepth"), eightBit()))
            return;
    }

    QStringList profiles;
    if (!bluRayMode && eight && !intra)
        profiles << base();
    if (eight && !intra)
        profiles << mainProfile() << high();
    if (!bluRayMode)
        profiles << high10() << high422() << high444();
    if (mode == unrestricted())
        profiles << noProfile();
    // Reached under Blu-ray when the depth was not 8 bit and the write back to 8 bit returned
    // false: the flag is still false then and none of the conditions above adds a profile.
    if (profiles.isEmpty())
        profiles << mainProfile() << high();

    // The write can lead back here through avcProfileChanged and adjustBitDepthChoices. Skipping
    // an unchanged list, order included, ends that circle.
    if (profiles != model->getElements(QStringLiteral("avcProfile")))
        doSet(model, QStringLiteral("avcProfile"), QStringLiteral("elements"), joined(profiles));
    applyLevelRestrictions(model);
}

void X264InternalLogicService::restrictProfilesForLossless(VidraxModel *model)
{
    // Remembered before the list shrinks, since the new elements may replace the value and hide
    // that another profile was set.
    const QString profile = model->getString(QStringLiteral("avcProfile"));
    const bool otherProfile = profile != noProfile() && profile != high444();
    doSet(model, QStringLiteral("avcProfile"), QStringLiteral("elements"), joined({noProfile(), high444()}));
    // Only a switch from another profile forces High 4:4:4 together with i444; someone already on
    // one of the two allowed profiles keeps the chosen colour space.
    if (otherProfile) {
        setValue(model, QStringLiteral("avcProfile"), high444());
        setValue(model, QStringLiteral("outputColorSpace"), QStringLiteral("i444"));
    }
    adjustAvcLevel(model);
}

void X264InternalLogicService::adjustAvcLevel(VidraxModel *model)
{
    // A constant quantizer leaves no level to choose. This path returns without
    // applyLevelRestrictions, unlike the normal one.
    if (isQuantizerMode(model)) {
        doSet(model, QStringLiteral("avcLevel"), QStringLiteral("elements"), unrestricted());
        return;
    }
    const bool bluRayMode = model->getString(QStringLiteral("hardwareValue")) == bluRay();
    const QString profile = model->getString(QStringLiteral("avcProfile"));
    sendMessage(ENCODER, QStringLiteral("adjustAvcLevel profile "), profile);
    QStringList levels;
    if (!bluRayMode) {
        levels = avcLevels;
    } else {
        // Blu-ray with High offers 4.1, 4.0 and unrestricted; with Main, 3.2, 3.1 and 3.0 come in
        // before unrestricted.
        levels << QObject::tr("4.1") << QObject::tr("4.0");
        if (profile == mainProfile())
            levels << QObject::tr("3.2") << QObject::tr("3.1") << QObject::tr("3.0");
    }
    levels << unrestricted();
    doSet(model, QStringLiteral("avcLevel"), QStringLiteral("elements"), joined(levels));
    // Reads avcLevel afresh, so the limits fit whatever value the new list has left in the field.
    applyLevelRestrictions(model);
}

// Offers the motion vector ranges step by step: level 3.0 gets automatic, 64, 128 and 256, but not
// 512, which starts at 3.1.
void X264InternalLogicService::avcLevelChanged(VidraxModel *model, const QString &level)
{
    sendMessage(ENCODER, QStringLiteral("avcLevelChanged"), level);
    QStringList ranges{QObject::tr("automatic"), QObject::tr("64 (level 1,1b)")};
    if (!isLowerLevel(level, QStringLiteral("1.1")))
        ranges << QObject::tr("128 (level 1.1-2)");
    if (!isLowerLevel(level, QStringLiteral("2.1")))
        ranges << QObject::tr("256 (level 2.1-3)");
    if (!isLowerLevel(level, QStringLiteral("3.1")))
        ranges << QObject::tr("512 (level 3.1-5.1)");
    sendMessage(ENCODER, QStringLiteral("Adjusting mvRange to"), ranges.join(QStringLiteral(", MYSTRING(")));
    doSet(model, QStringLiteral("motionVectorRange"), QStringLiteral("elements"), joined(ranges));
    // Taken from the model and not from the parameter, so it reflects the field as it stands after
    // the nested rules of the step above.
    const bool levelUnrestricted = model->getString(QStringLiteral("avcLevel")) == unrestricted();
    setEnabled(model, QStringLiteral("videoBufferVerifier"), !isQuantizerMode(model) && !levelUnrestricted);
    // A medium restriction cannot stay on without a level, and it is lifted before the level
    // limits are applied below.
    if (levelUnrestricted)
        setValue(model, QStringLiteral("mediumRestriction"), false);
    applyLevelRestrictions(model);
    adjustSliceLimitChoices(model);
}

// Common end of the profile, level and bitrate rules, so it must bear being run several times for
// one change. restrictCRF is available only while the level is unrestricted and is switched off as
// soon as one is set.
void X264InternalLogicService::applyLevelRestrictions(VidraxModel *model)
{
    const QString level = model->getString(QStringLiteral("avcLevel"));
    const bool levelUnrestricted = level == unrestricted();
    setEnabled(model, QStringLiteral("restrictCRF"), levelUnrestricted);
    if (!levelUnrestricted)
        setValue(model, QStringLiteral("restrictCRF"), false);
    adjustToLevel(model, level);
    adjustP4x4ToCurrentLevel(model);
    adjustSubPixelPrecisionChoices(model);
}

// The new state is only traced here; the calls below are given the model and the level, not the
// switch.
void X264InternalLogicService::alwaysAllowP4x4Changed(VidraxModel *model, bool on)
{
    sendMessage(ENCODER, QStringLiteral("alwaysAllowP4x4Changed"), on);
    adjustP4x4(model, model->getString(QStringLiteral("avcLevel")));
    applyLevelRestrictions(model);
}

void X264InternalLogicService::bitrateChanged(VidraxModel *model, int bitrate)
{
    sendMessage(ENCODER, QStringLiteral("x264 bitrateChanged"), bitrate);
    const int maximum = static_cast<int>(model->getMaximum(QStringLiteral("bitrate")));
    // A bitrate above the field's maximum is handed over whole: VBV, level and GOP steps are
    // skipped for this value.
    if (bitrate > maximum) {
        adjustBitrateToMaximum(model, bitrate, maximum);
        return;
    }
    // In this mode the VBV rate follows the bitrate. It is written before the level limits are
    // applied, so they meet the new pair and not a new bitrate with an old VBV rate.
    if (model->getString(QStringLiteral("encodingTyp")) == x264RateControlModes.at(3))
        setValue(model, QStringLiteral("vbvMaxBitrate"), bitrate);
    applyLevelRestrictions(model);
    keepDiscGopLimit(model);
}
