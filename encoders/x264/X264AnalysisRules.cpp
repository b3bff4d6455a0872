// Analysis, quantisation and psy rules of the x264 settings.
#include "encoders/x264/X264InternalLogicService.h"
#include "encoders/x264/X264ModelAccess.h"

#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/tables/Vocabularies.h"
#include "encoders/x264/AVCLevel.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

using X264ModelAccess::choice;

// Gives the profile as the text stored in the model, so callers compare it with choice(...) texts
// such as "Base" or "High4:4:4".
QString profile(const VidraxModel *model)
{
    return model->getString(QStringLiteral("avcProfile"));
}

// Entry 5 of x264RateControlModes is the constant quantizer mode; X264CommandLine.cpp reads the
// same index, so reordering that table changes both.
bool isQuantizerMode(const VidraxModel *model)
{
    return model->getString(QStringLiteral("encodingTyp")) == x264RateControlModes.at(5);
}

// The sub-pixel modes from 6 on refine by rate distortion, which the psy
// options act on. Each mode's text begins with its number.
bool isRateDistortionSubme(const VidraxModel *model)
{
    // The index in the table is taken as the mode number. A text the table lacks falls back to the
    // digits before its first colon: "7: abc" gives 7 and counts as rate distortion, "abc" gives
    // no number and does not.
    const QString subme = model->getString(QStringLiteral("subPixelPrecision"));
    int position = x264SubpixelModes.indexOf(subme);
    if (position < 0) {
        bool ok = false;
        position = subme.section(QLatin1Char(':'), 0, 0).trimmed().toInt(&ok);
        if (!ok)
            return false;
    }
    return position >= 6;
}

// The level may be stored in either spelling, and both must match for the B-frame rule in
// p4x4Changed to apply.
bool isLevel3(const QString &level)
{
    return level == QLatin1String("3.0") || level == QLatin1String("3");
}

} // namespace

// The flag is negative: true switches the psy options off. Psy trellis needs more than psy rate
// distortion does, namely that trellis quantisation is not "disabled" either.
void X264InternalLogicService::noPsychoVisualEnhancementsChanged(VidraxModel *model, bool value)
{
    const bool psyPossible = !value && isRateDistortionSubme(model);
    setEnabled(model, QStringLiteral("psychovisualRateDistortion"), psyPossible);
    setEnabled(model, QStringLiteral("psychovisualTrellis"),
               psyPossible && model->getString(QStringLiteral("trellisQuantization")) != choice("disabled"));
}

void X264InternalLogicService::curveCompressionChanged(VidraxModel *model, double value)
{
    // The macroblock tree works through the quantiser curve; a flat curve and
    // a constant quantizer leave it nothing to do.
    setEnabled(model, QStringLiteral("mbTree"), !qFuzzyCompare(value, 1.0) && !isQuantizerMode(model));
}

// The macroblock tree acts through adaptive quantisation, so switching it on moves a "disabled"
// adaptive quantisation to "automatic". A mode that is already chosen stays, and switching the
// tree off changes nothing here.
void X264InternalLogicService::mbTreeChanged(VidraxModel *model, const QString &value)
{
    const QString adaptiveQuantization = QStringLiteral("adaptiveQuantization");
    if (value != choice("disabled") && model->getString(adaptiveQuantization) == choice("disabled"))
        setValue(model, adaptiveQuantization, choice("automatic"));
}

// A constant quantizer leaves nothing to adapt, so both fields are locked in that mode. In other
// modes the strength also stays locked while adaptive quantisation itself is "disabled".
void X264InternalLogicService::adjustAdaptiveQuantizationEnabled(VidraxModel *model)
{
    const bool quantizerMode = isQuantizerMode(model);
    setEnabled(model, QStringLiteral("adaptiveQuantization"), !quantizerMode);
    setEnabled(model, QStringLiteral("adaptiveQuantizationStrength"),
               !quantizerMode && model->getString(QStringLiteral("adaptiveQuantization")) != choice("disabled"));
}

void X264InternalLogicService::adaptive3SupportChanged(VidraxModel *model, bool value)
{
    // The whole list of choices is rebuilt on each call, so losing support drops "automatic2"
    // again without a separate removal step.
    QStringList modes{choice("disabled"), choice("manual"), choice("automatic")};
    if (value)
        modes << choice("automatic2");
    doSet(model, QStringLiteral("adaptiveQuantization"), QStringLiteral("elements"), modes);
}

void X264InternalLogicService::deblocking_valueChanged(VidraxModel *model, bool value)
{
    sendMessage(ENCODER, QStringLiteral("deblocking_valueChanged"), value);
    // Both offsets go back to 0 whichever way the switch turns, so earlier values do not return
    // when deblocking is switched on again.
    setValue(model, QStringLiteral("deblockingStrength"), 0);
    setEnabled(model, QStringLiteral("deblockingStrength"), value);
    setValue(model, QStringLiteral("deblockingThreshold"), 0);
    setEnabled(model, QStringLiteral("deblockingThreshold"), value);
}

void X264InternalLogicService::fullPixelPrecisionChanged(VidraxModel *model, const QString &value)
{
    const QString range = QStringLiteral("motionEstimationRange");
    // Diamond and hexagon search only look at a small neighbourhood.
    const bool smallSearch = value == choice("diamond") || value == choice("hexagonal");
    // The minimum is written before the maximum. Going from 8..1024 to 4..16 or back, the lower
    // bound thus stays below the upper one at each step.
    doSet(model, range, QStringLiteral("minimum"), smallSearch ? 4 : 8);
    doSet(model, range, QStringLiteral("maximum"), smallSearch ? 16 : 1024);
}

void X264InternalLogicService::p4x4Changed(VidraxModel *model, bool value)
{
    if (model->getBool(QStringLiteral("alwaysAllowP4x4")))
        return;
    // Level 3 allows 4x4 P partitions only in streams without B-frames.
    if (!isLevel3(model->getString(QStringLiteral("avcLevel"))))
        return;
    // An enabled B-frame field is locked only while it holds 0; a count of 2, for example, is left
    // open and unchanged. A locked field is opened again once 4x4 partitions are switched off,
    // except in the Base profile, which has no B-frames at all.
    const QString maxBFrames = QStringLiteral("maxBFrames");
    if (model->isEnabled(maxBFrames)) {
        if (model->getInt(maxBFrames) == 0)
            setEnabled(model, maxBFrames, !value);
    } else if (profile(model) != choice("Base")) {
        setEnabled(model, maxBFrames, !value);
    }
}

void X264InternalLogicService::p8x8Changed(VidraxModel *model, bool value)
{
    // The new value only goes into the message; adjustP4x4 gets the model and the level, not this
    // flag.
    sendMessage(ENCODER, QStringLiteral("p8x8Changed"), value);
    adjustP4x4(model, model->getString(QStringLiteral("avcLevel")));
}

void X264InternalLogicService::adjustP4x4ToCurrentLevel(VidraxModel *model)
{
    adjustP4x4(model, model->getString(QStringLiteral("avcLevel")));
}

void X264InternalLogicService::adaptiveDctCalculationChanged(VidraxModel *model, bool value)
{
    // Switching the transform off also clears a ticked i8x8, so the setting does not stay true
    // behind a locked field. Switching it on again unlocks the field but does not restore the
    // tick.
    const QString i8x8 = QStringLiteral("i8x8");
    // Intra 8x8 partitions need the 8x8 transform.
    setEnabled(model, i8x8, value);
    if (!value && model->getBool(i8x8))
        setValue(model, i8x8, false);
}

void X264InternalLogicService::quantMatrixChanged(VidraxModel *model, const QString &value)
{
    setEnabled(model, QStringLiteral("customQuantizerMatrix"),
               value == choice("custom") && profile(model) != choice("Base"));
}

void X264InternalLogicService::spsPpsChanged(VidraxModel *model, bool value)
{
    setEnabled(model, QStringLiteral("spsPpsValue"), value);
}

void X264InternalLogicService::losslessChanged(VidraxModel *model, bool value)
{
    const QString avcProfile = QStringLiteral("avcProfile");
    const QString outputColorSpace = QStringLiteral("outputColorSpace");
    setEnabled(model, QStringLiteral("quantizer"), !value);
    setValue(model, QStringLiteral("noPsychoVisualEnhancements"), value);
    // Profile and colour space are read after the two writes above, so the decisions below rest on
    // the state those writes leave behind.
    const QString currentProfile = profile(model);
    const QString colorSpace = model->getString(outputColorSpace);
    const bool losslessProfile = currentProfile == choice("None") || currentProfile == choice("High4:4:4");
    // Lossless coding exists only in High 4:4:4 Predictive.
    if (value) {
        if (!losslessProfile)
            setValue(model, avcProfile, choice("High4:4:4"));
        if (colorSpace != choice("i444"))
            setValue(model, outputColorSpace, choice("i444"));
    } else {
        // Leaving lossless mode moves "None" and "High4:4:4" to "High" and keeps other profiles.
        // The colour space is then read afresh, not taken from the copy above, so a change made
        // along with the profile is seen before i444 falls back to i420.
        if (losslessProfile)
            setValue(model, avcProfile, choice("High"));
        if (model->getString(outputColorSpace) == choice("i444"))
            setValue(model, outputColorSpace, choice("i420"));
    }
}
