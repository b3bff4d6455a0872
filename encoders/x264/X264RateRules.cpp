// Rate control and target size: which of bitrate and target size leads, which
// rate-control fields a mode uses, the VBV maximum per mode, when the medium
// restriction applies, and the level that level minimisation picks.

#include "encoders/x264/X264InternalLogicService.h"
#include "encoders/x264/X264ModelAccess.h"

#include "core/helpers/Sizes.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"

#include <QCoreApplication>
#include <QObject>

namespace {

using X264ModelAccess::choice;

// Keys of the model fields these rules read and write. They are looked up as strings, so a
// misspelt key compiles without complaint.
const QString kEncodingTyp = QStringLiteral("encodingTyp");
const QString kBitrate = QStringLiteral("bitrate");
const QString kTargetSize = QStringLiteral("targetSize");
const QString kTargetSizeMode = QStringLiteral("targetSizeMode");
const QString kPreferBitrate = QStringLiteral("preferBitrate");
const QString kPreferTargetSize = QStringLiteral("preferTargetSize");
const QString kCrfMax = QStringLiteral("crfMax");
const QString kQuantizer = QStringLiteral("quantizer");
const QString kRateFactor = QStringLiteral("rateFactor");
const QString kVbvMaxBitrate = QStringLiteral("vbvMaxBitrate");
const QString kVbvMaxBuffer = QStringLiteral("vbvMaxBuffer");
const QString kVbvInit = QStringLiteral("vbvInit");
const QString kVideoBufferVerifier = QStringLiteral("videoBufferVerifier");
const QString kDatarateFluctuation = QStringLiteral("datarateFluctuation");
const QString kStatisticFile = QStringLiteral("statisticFile");
const QString kFast1stPass = QStringLiteral("fast1stPass");
const QString kAvcLevel = QStringLiteral("avcLevel");
const QString kMinimizeAvcLevel = QStringLiteral("minimizeAvcLevel");
const QString kMinimizeLevelForMBPSAndBitrate = QStringLiteral("minimizeLevelForMBPSAndBitrate");
const QString kMediumRestriction = QStringLiteral("mediumRestriction");
const QString kMediumRestrictionForBlurayAVCHD = QStringLiteral("mediumRestrictionForBlurayAVCHD");
const QString kHardwareValue = QStringLiteral("hardwareValue");
const QString kMinimum = QStringLiteral("minimum");
const QString kCrLf = QStringLiteral("\r\n");

// The model stores this mode as translated text, as adjustBitrateToMaximum shows by writing it, so
// comparisons must go through the same tr() text.
QString custom() { return QObject::tr("custom"); }
QString unrestricted() { return choice("unrestricted"); }

// The modes that can aim at either a file size or a bitrate. Average bitrate is kept apart because
// there the bitrate leads regardless.
bool isSpecificMode(const QString &mode)
{
    return mode == QObject::tr("specific filesize/bitrate (2-pass)")
        || mode == QObject::tr("specific filesize/bitrate (1st pass)")
        || mode == QObject::tr("specific filesize/bitrate (2nd pass)");
}
bool isAverageBitrateMode(const QString &mode) { return mode == QObject::tr("average bitrate (1-pass)"); }
bool isQuantizerMode(const QString &mode) { return mode == QObject::tr("constant quantizer (1-pass)"); }

} // namespace

// Sets which of the bitrate and target size fields can be edited; neither number is changed here.
// In a specific mode with a custom size and preferBitrate true, bitrate is open and targetSize
// locked; with false it is the other way round. A preset size locks both, and average bitrate
// opens bitrate whatever the size mode says.
void X264InternalLogicService::adjustBitrateTargetSize(VidraxModel *model)
{
    sendMessage(ENCODER, QStringLiteral("x264 adjustBitrateTargetSize,.. "));
    const QString mode = model->getString(kEncodingTyp);
    const bool specific = isSpecificMode(mode);
    const bool averageBitrate = isAverageBitrateMode(mode);
    // The enabled states below follow the preference as it was found, also
    // where 1-pass ABR forces it: with ABR the bitrate leads whatever it said.
    const bool preferBitrate = model->getBool(kPreferBitrate);
    if (!preferBitrate && averageBitrate) {
        sendMessage(ENCODER, QStringLiteral(" enforcing preferBitrate for 1pass abr encoding"));
        setValue(model, kPreferBitrate, true);
    }
    sendMessage(ENCODER, QStringLiteral(" preferBitrate"), preferBitrate);
    const QString sizeMode = model->getString(kTargetSizeMode);
    sendMessage(ENCODER, QStringLiteral(" targetSizeMode"), sizeMode);
    const bool customSize = sizeMode == custom();
    setEnabled(model, kBitrate, (specific && customSize && preferBitrate) || averageBitrate);
    setEnabled(model, kTargetSize, specific && customSize && !preferBitrate);
    setEnabled(model, kPreferTargetSize, specific && customSize);
    setEnabled(model, kPreferBitrate, (specific && customSize) || averageBitrate);
}

// Keeps the two preference flags opposite, then refreshes what depends on them. The mirrored flag
// is written first, before the enabled states and the level are worked out.
void X264InternalLogicService::preferBitrateChanged(VidraxModel *model, bool value)
{
    sendMessage(ENCODER, QStringLiteral("preferBitrateChanged to"), value);
    setValue(model, kPreferTargetSize, !value);
    adjustBitrateTargetSize(model);
    adjustLevelMinimization(model);
}

// Writes the mirrored flag and leaves the follow-up work to preferBitrateChanged. The two handlers
// agree after one round: preferBitrate true gives preferTargetSize false, which gives
// preferBitrate true again.
void X264InternalLogicService::preferTargetSizeChanged(VidraxModel *model, bool value)
{
    sendMessage(ENCODER, QStringLiteral("setting preferBitrate to"), !value);
    setValue(model, kPreferBitrate, !value);
}

// A custom mode keeps the current size and just refreshes the enabled states. A preset makes the
// target size lead and overwrites the size with the one its text stands for.
void X264InternalLogicService::targetSizeModeChanged(VidraxModel *model, const QString &value)
{
    sendMessage(ENCODER, QStringLiteral("targetSizeModeChanged"), value);
    if (value == custom()) {
        adjustBitrateTargetSize(model);
        return;
    }
    sendMessage(ENCODER, QStringLiteral("setting preferTargetSize to true"));
    // The preference comes before the size because targetSizeChanged ignores a size while
    // preferBitrate is set.
    setValue(model, kPreferTargetSize, true);
    adjustBitrateTargetSize(model);
    const double size = targetSizeInMB(value);
    sendMessage(ENCODER, QStringLiteral("do set target size(1)"), size);
    setValue(model, kTargetSize, size);
}

// Checks a new size against the selected preset. Negative sizes are ignored, and with a custom
// mode no size is corrected.
void X264InternalLogicService::targetSizeChanged(VidraxModel *model, double value)
{
    if (value < 0)
        return;
    if (model->getBool(kPreferBitrate)) {
        sendMessage(ENCODER,
                    QStringLiteral("-> not adjusting bitrate to target size since bitrate is prefered"));
        return;
    }
    adjustBitrateTargetSize(model);
    const QString sizeMode = model->getString(kTargetSizeMode);
    if (sizeMode == custom())
        return;
    // A preset and a different size cannot both hold (an edited profile file
    // can say so): the preset wins and the user hears about it.
    const double size = targetSizeInMB(sizeMode);
    // Exact comparison of doubles works here because targetSizeModeChanged stores the unrounded
    // result of the same targetSizeInMB call.
    if (size == value)
        return;
    // The cast drops any fraction in the message alone; the field gets the full value below.
    const QString text = QObject::tr("Target size does not match target mode.") + kCrLf
        + QObject::tr("Model inconsistency, enforcing %1MB").arg(static_cast<qint64>(size)) + kCrLf
        + QObject::tr("You should resave your current model/profile.");
    sendMessage(ERROR, text);
    setValue(model, kTargetSize, size);
}

// Makes the bitrate the leading value and then lowers it, collecting each change in one message.
// The bitrate argument is used for the text only; the new value starts from the model's own
// bitrate.
void X264InternalLogicService::adjustBitrateToMaximum(VidraxModel *model, int bitrate, int maximum)
{
    QString text = htmlBold(QObject::tr("Warning:"));
    text += kCrLf + QObject::tr("Current setting would result in a bitrate of %1kBit/s").arg(bitrate);
    text += kCrLf + QObject::tr("This is above the current maximum of %1kBit/s").arg(maximum);
    // The bitrate leads only with preferBitrate set and a custom size mode, so both are switched
    // before the bitrate is written.
    if (!model->getBool(kPreferBitrate)) {
        text += kCrLf + QObject::tr(" -> adjusting to prefer bitrate");
        setValue(model, kPreferBitrate, true);
    }
    if (model->getString(kTargetSizeMode) != custom()) {
        text += kCrLf + QObject::tr(" -> adjusting target mode to custom");
        setValue(model, kTargetSizeMode, custom());
    }
    // Read again: the switches above may have moved the bitrate already.
    const int current = model->getInt(kBitrate);
    // Goes down by one per call, not straight to the maximum: 5000 becomes 4999 and 17 becomes 16.
    // At 16 or less the step would fall below 16, so the maximum is taken instead.
    const int adjusted = current - 1 >= 16 ? current - 1 : maximum;
    text += kCrLf + QObject::tr(" -> adjusting bitrate to ") + QString::number(adjusted);
    sendMessage(ENCODER, text);
    setValue(model, kBitrate, adjusted);
}

// Brings the rate-control fields in line with the encoding mode. report is added to, never
// cleared, so text from earlier steps survives. levelText affects datarateFluctuation alone; the
// other level checks read avcLevel from the model.
void X264InternalLogicService::adjustRateControlToEncodingType(VidraxModel *model, bool isQuantizer,
                                                               const QString &levelText,
                                                               bool isRateFactor,
                                                               const QString &mode, QString &report)
{
    const bool unrestrictedLevel = model->getString(kAvcLevel) == unrestricted();
    bool rateTolerance = false;
    if (isQuantizer) {
        report += QStringLiteral("\nDeactivated: vbv support");
        report += QStringLiteral("\nDeactivated: luma deadzone support");
        report += QStringLiteral("\nDeactivated: rateControl");
    } else {
        rateTolerance = levelText != unrestricted();
    }
    setEnabled(model, kDatarateFluctuation, rateTolerance);
    setEnabled(model, kVideoBufferVerifier, !isQuantizer && !unrestrictedLevel);

    // Whether the VBV fields can be edited depends on the mode, not on the level. A constant
    // quantizer locks them and keeps their values.
    bool vbv = false;
    if (isQuantizer) {
        vbv = false;
    } else if (isAverageBitrateMode(mode)) {
        // Average bitrate ties the VBV maximum to the bitrate, so a bitrate of 2000 gives a
        // maximum of 2000, and the field stays locked.
        setValue(model, kVbvMaxBitrate, model->getInt(kBitrate));
        report += QStringLiteral("\nChanged: vbvMax to current bitrate value");
    } else {
        const int levelMaximum = maxBitrateForLevel(model, model->getString(kAvcLevel));
        // Other modes replace a differing maximum, including one typed by the user, with the
        // level's. The comparison avoids a write and a report line when nothing changes.
        if (levelMaximum != model->getInt(kVbvMaxBitrate)) {
            setValue(model, kVbvMaxBitrate, levelMaximum);
            report += QStringLiteral("\nReset: vbvMax to max bitrate value for current level");
        }
        vbv = true;
    }
    setEnabled(model, kVbvMaxBitrate, vbv);
    setEnabled(model, kVbvMaxBuffer, vbv);
    setEnabled(model, kVbvInit, vbv);
    setEnabled(model, kQuantizer, isQuantizer);
    setEnabled(model, kRateFactor, isRateFactor);
    adjustMediumRestrictionEnabled(model);
}

// Opens the fields that belong to multi-pass encoding. adjustBitrateTargetSize reads the mode from
// the model while the lines after it use the argument, so both must name the same mode.
void X264InternalLogicService::adjustPassOptions(VidraxModel *model, const QString &mode,
                                                 bool isQuantizer, bool isRateFactor)
{
    adjustBitrateTargetSize(model);
    const bool averageBitrate = isAverageBitrateMode(mode);
    setEnabled(model, kTargetSizeMode, isSpecificMode(mode));
    setEnabled(model, kStatisticFile, !isRateFactor && !isQuantizer && !averageBitrate);
    // The statistics file serves both passes, but a run that is just the second pass has no first
    // pass to speed up.
    setEnabled(model, kFast1stPass,
               !isRateFactor && !isQuantizer && !averageBitrate
                   && mode != QObject::tr("specific filesize/bitrate (2nd pass)"));
}

// Changes the enabled state only; the restriction's own value stays. Blu-ray/AVCHD locks the field
// only while its extra flag is set, whereas AVC-Intra and constant quantizer lock it outright.
void X264InternalLogicService::adjustMediumRestrictionEnabled(VidraxModel *model)
{
    const QString hardware = model->getString(kHardwareValue);
    const bool off = isQuantizerMode(model->getString(kEncodingTyp))
        || hardware == choice("AVC-Intra")
        || (hardware == choice("Blu-ray/AVCHD") && model->getBool(kMediumRestrictionForBlurayAVCHD));
    setEnabled(model, kMediumRestriction, !off);
}

// While the level is derived from macroblock rate and bitrate, both the level and the other
// minimise option are locked. Otherwise the function stops after the enabled states and keeps the
// chosen level.
void X264InternalLogicService::adjustLevelMinimization(VidraxModel *model)
{
    const bool byInput = model->getBool(kMinimizeLevelForMBPSAndBitrate);
    const bool quantizer = isQuantizerMode(model->getString(kEncodingTyp));
    setEnabled(model, kAvcLevel, !byInput && !model->getBool(kMinimizeAvcLevel));
    setEnabled(model, kMinimizeAvcLevel, !byInput && !quantizer);
    if (!byInput)
        return;
    const QString rateLevel = levelForMacroblockRate(model);
    const QString bitrateLevel = levelForBitrate(model, model->getInt(kBitrate));
    // The stream has to satisfy both limits, so the higher level is taken: 3.1 by macroblock rate
    // and 4.0 by bitrate gives 4.0. Equal levels fall to the first.
    setValue(model, kAvcLevel, isLowerLevel(rateLevel, bitrateLevel) ? bitrateLevel : rateLevel);
}

// Moves the lower bound of crfMax, not its value, through the field's "minimum" attribute: a rate
// factor of 18 gives a bound of 18.
void X264InternalLogicService::rateFactorChanged(VidraxModel *model, double value)
{
    // The cap of a capped CRF encode never lies below the rate factor itself.
    doSet(model, kCrfMax, kMinimum, value);
}

// Handles editing only. appendX264ProfileAndLevel reads restrictCRF itself, and writes --crf-max
// only if the level is unrestricted too.
void X264InternalLogicService::restrictCRFChanged(VidraxModel *model, bool value)
{
    setEnabled(model, kCrfMax, value);
}
