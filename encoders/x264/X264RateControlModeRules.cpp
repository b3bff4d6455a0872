// The rate-control mode, the analysis options x264 ties together (adaptive
// quantization, mb-tree, trellis, subme, psy), pulldown, B-frames and the
// output size and frame rate. Every write goes through the service, so the
// rules it triggers run before the next step; the step order matters.

#include "encoders/x264/X264InternalLogicService.h"

#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/tables/Vocabularies.h"
#include "encoders/x264/X264DeviceChoices.h"

using namespace x264choice;

namespace {

const QString newLine = QStringLiteral("\n");

// Position of the text in x264SubpixelModes, matched exactly. Unknown text gives -1, which fails
// both threshold tests below.
int submeIndex(const QString &subme)
{
    return x264SubpixelModes.indexOf(subme);
}

bool isRateDistortionSubme(const QString &subme)
{
    return submeIndex(subme) >= 6;
}

// Index 10 and above also passes the rate-distortion test, which starts at 6. These modes depend
// on trellis, adaptive quantization and curve compression, as adjustSubPixelPrecisionChoices
// checks.
bool isFullRefinementSubme(const QString &subme)
{
    return submeIndex(subme) >= 10;
}

} // namespace

// Runs when the user picks another rate-control mode. The mode text is reduced to two flags, and
// three steps then adjust the model: limits of constant quantizer, rate-control fields, pass
// options. Modes that set neither flag are handled as the remaining case.
void X264InternalLogicService::encodingTyp_valueChanged(VidraxModel *model, const QString &mode)
{
    sendMessage(ENCODER, QStringLiteral("encodingTyp_valueChanged"), mode);
    QString report = QObject::tr("Changed:");
    // Modes are recognised by position, so x264RateControlModes must keep rate factor at index 4
    // and constant quantizer at index 5.
    const bool rateFactorMode = mode == x264RateControlModes.at(4);
    const bool quantizerMode = mode == x264RateControlModes.at(5);
    // Read before the next step, which runs the profile and level rules and may change the stored
    // level.
    const QString level = model->getString(QStringLiteral("avcLevel")).trimmed();
    adjustToConstantQuantizerMode(model, quantizerMode, report, rateFactorMode);
    adjustRateControlToEncodingType(model, quantizerMode, level, rateFactorMode, mode, report);
    adjustPassOptions(model, mode, quantizerMode, rateFactorMode);
    // The report is for the debug output only; the settings tab shows the
    // new state of every field itself.
    sendMessage(ENCODER, report);
}

void X264InternalLogicService::adjustToConstantQuantizerMode(VidraxModel *model, bool quantizerMode,
                                                             QString &report, bool rateFactorMode)
{
    if (quantizerMode) {
        // Values go off before the fields are locked, so neither minimisation stays active in
        // constant quantizer mode.
        setValue(model, QStringLiteral("minimizeAvcLevel"), false);
        setValue(model, QStringLiteral("minimizeLevelForMBPSAndBitrate"), false);
        setEnabled(model, QStringLiteral("minimizeAvcLevel"), false);
        setEnabled(model, QStringLiteral("minimizeLevelForMBPSAndBitrate"), false);
    } else {
        // The two minimisations exclude each other: each can be edited only while the other is
        // off. With both off, both are open.
        setEnabled(model, QStringLiteral("minimizeAvcLevel"),
                   !model->getBool(QStringLiteral("minimizeLevelForMBPSAndBitrate")));
        setEnabled(model, QStringLiteral("minimizeLevelForMBPSAndBitrate"),
                   !model->getBool(QStringLiteral("minimizeAvcLevel")));
    }
    // Taken before the profile choices are rebuilt; the lossless decision at the end uses this
    // earlier value.
    const QString profile = model->getString(QStringLiteral("avcProfile"));
    adjustProfileChoices(model);
    adjustAvcLevel(model);
    if (quantizerMode)
        setValue(model, QStringLiteral("hardwareRestriction"), false);
    setEnabled(model, QStringLiteral("hardwareRestriction"), !quantizerMode);
    adjustAdaptiveQuantizationEnabled(model);
    // With a curve compression of 1.0 mb-tree has no effect in x264, so it is not offered then,
    // nor with a constant quantizer.
    setEnabled(model, QStringLiteral("mbTree"),
               model->getDouble(QStringLiteral("curveCompression")) != 1.0 && !quantizerMode);
    if (quantizerMode)
        report += newLine + QObject::tr("Deactivated: adaptive quantization!");
    adjustSubPixelPrecisionChoices(model);
    setEnabled(model, QStringLiteral("quantizerMinimum"), !quantizerMode);
    setEnabled(model, QStringLiteral("quantizerMaximum"), !quantizerMode);
    setEnabled(model, QStringLiteral("quantizerDelta"), !quantizerMode);

    // The quantizer of a mode not in use returns to its default of 18. Entering constant quantizer
    // mode with a rate factor of 23.0 resets that to 18.0 and keeps the quantizer; entering rate
    // factor mode with a quantizer of 20 resets that to 18 and keeps the rate factor.
    if (!rateFactorMode && model->getDouble(QStringLiteral("rateFactor")) != 18.0) {
        setValue(model, QStringLiteral("rateFactor"), 18.0);
        report += newLine + QObject::tr("Reset: crf quantizer to 18.0!");
    } else if (!quantizerMode && model->getInt(QStringLiteral("quantizer")) != 18) {
        setValue(model, QStringLiteral("quantizer"), 18);
        report += newLine + QObject::tr("Reset: 1pass constant quantizer to 18!");
    }

    if (!quantizerMode) {
        setEnabled(model, QStringLiteral("lossless"), false);
        setValue(model, QStringLiteral("lossless"), false);
        report += newLine + QObject::tr("Deactivated: lossless compression support");
    } else {
        // Same condition as in enableProfileFeatures. Lossless needs a quantizer of its own, so
        // the other modes clear it above.
        setEnabled(model, QStringLiteral("lossless"), profile == noProfile() || profile == high444());
    }
    setEnabled(model, QStringLiteral("rateControlSettings"), !quantizerMode);
    setEnabled(model, QStringLiteral("deadzone"), !quantizerMode);
}

// Each change of mode resets the strength, 0.0 for off and 1.0 for the rest, so a strength set by
// hand has to be entered after the mode.
void X264InternalLogicService::adaptiveQuantizationChanged(VidraxModel *model, const QString &choice)
{
    sendMessage(ENCODER, QStringLiteral("adaptiveQuantizationChanged"), choice);
    const bool off = choice == disabled();
    setValue(model, QStringLiteral("adaptiveQuantizationStrength"), off ? 0.0 : 1.0);
    adjustAdaptiveQuantizationEnabled(model);
    // Mb-tree is not left running without adaptive quantization, and the user is told because a
    // second setting changes.
    if (off && model->getString(QStringLiteral("mbTree")) != disabled()) {
        setValue(model, QStringLiteral("mbTree"), disabled());
        sendMessage(INFO, QObject::tr("Disabled mbtree ratecontrol."));
    }
    // Comes last because the highest subme modes need adaptive quantization: switching it off
    // shortens the list and lowers a held index 10 to 9.
    adjustSubPixelPrecisionChoices(model);
}

void X264InternalLogicService::trellisQuantizationChanged(VidraxModel *model, const QString &choice)
{
    const bool rateDistortion = isRateDistortionSubme(model->getString(QStringLiteral("subPixelPrecision")));
    if (rateDistortion && choice == QObject::tr("always"))
        sendMessage(ENCODER, QStringLiteral("Advice: you might want to stay with trellis->'MBs only'"
                                            " since 'always' requires subMe > 6"));
    // Psy trellis needs both a rate-distortion subme and an active trellis.
    setEnabled(model, QStringLiteral("psychovisualTrellis"), rateDistortion && choice != disabled());
    adjustSubPixelPrecisionChoices(model);
}

// Makes the trellis, adaptive quantization and psy settings fit the new subme. Below index 6
// "always" is not offered for trellis; from index 10 it is forced, together with some adaptive
// quantization.
void X264InternalLogicService::subPixelPrecisionChanged(VidraxModel *model, const QString &subme)
{
    const bool fullRefinement = isFullRefinementSubme(subme);
    const bool rateDistortion = isRateDistortionSubme(subme);
    const QString always = QObject::tr("always");
    QStringList trellis{disabled(), QObject::tr("MBs only")};
    if (rateDistortion)
        trellis << always;
    doSet(model, QStringLiteral("trellisQuantization"), QStringLiteral("elements"), joined(trellis));
    // Read again because replacing the list may have changed the choice it holds.
    QString current = model->getString(QStringLiteral("trellisQuantization"));
    if (fullRefinement) {
        if (current != always) {
            setValue(model, QStringLiteral("trellisQuantization"), always);
            current = model->getString(QStringLiteral("trellisQuantization"));
        }
        if (model->getString(QStringLiteral("adaptiveQuantization")) == disabled())
            setValue(model, QStringLiteral("adaptiveQuantization"), QObject::tr("automatic"));
        // The writes above run their own rules, which can lower subme on the way. With index 10
        // chosen, trellis "MBs only" and adaptive quantization off, setting trellis to "always"
        // still finds adaptive quantization off and drops subme to index 9. Once that is on too,
        // the full list is back and the chosen subme is restored here.
        if (model->getString(QStringLiteral("subPixelPrecision")) != subme)
            setValue(model, QStringLiteral("subPixelPrecision"), subme);
    }
    const bool psyOff = model->getBool(QStringLiteral("noPsychoVisualEnhancements"));
    setEnabled(model, QStringLiteral("psychovisualRateDistortion"), rateDistortion && !psyOff);
    // Uses the trellis value left after the forced change, not the one held on entry.
    setEnabled(model, QStringLiteral("psychovisualTrellis"), rateDistortion && !psyOff && current != disabled());
    // The lookahead mode itself has not changed; its rule is run again with the stored value.
    lookaheadThreadsModeChanged(model, model->getString(QStringLiteral("lookaheadThreadsMode")));
}

// Offers the full subme list only while trellis is "always", adaptive quantization is on and curve
// compression is not 1.0. Otherwise the list ends at index 9.
void X264InternalLogicService::adjustSubPixelPrecisionChoices(VidraxModel *model)
{
    const bool fullRefinementAllowed =
        model->getString(QStringLiteral("trellisQuantization")) == QObject::tr("always")
        && model->getString(QStringLiteral("adaptiveQuantization")) != disabled()
        && model->getDouble(QStringLiteral("curveCompression")) != 1.0;
    // Must be read before the list is replaced, since a shorter list may already drop the held
    // value.
    const bool heldFullRefinement = isFullRefinementSubme(model->getString(QStringLiteral("subPixelPrecision")));
    const QStringList choices = fullRefinementAllowed ? x264SubpixelModes : QStringList(x264SubpixelModes.mid(0, 10));
    doSet(model, QStringLiteral("subPixelPrecision"), QStringLiteral("elements"), joined(choices));
    // Lowers to the highest mode still offered instead of leaving the outcome to the list change.
    if (heldFullRefinement && !fullRefinementAllowed)
        setValue(model, QStringLiteral("subPixelPrecision"), x264SubpixelModes.at(9));
}

void X264InternalLogicService::pulldownChanged(VidraxModel *model, bool on)
{
    const bool bluRayMode = model->getBool(QStringLiteral("hardwareRestriction"))
                            && model->getString(QStringLiteral("hardwareValue")) == bluRay();
    // Switched off, the list has "off" as its only entry, so no earlier pulldown kind can stay
    // selected.
    const QStringList choices = on ? QStringList{QStringLiteral("22"), QStringLiteral("32"),
                                                 QStringLiteral("64"), QObject::tr("double"),
                                                 QObject::tr("triple"), QObject::tr("euro")}
                                   : QStringList{QObject::tr("off")};
    adjustPicStruct(model);
    doSet(model, QStringLiteral("pulldownValue"), QStringLiteral("elements"), joined(choices));
    // The choices are filled in any mode, but can be edited only for a Blu-ray target.
    setEnabled(model, QStringLiteral("pulldownValue"), on && bluRayMode);
}

void X264InternalLogicService::bFramePyramidChanged(VidraxModel *model, const QString &choice)
{
    sendMessage(ENCODER, QStringLiteral("bFramePyramidChanged"), choice);
    adjustIntraRefresh(model);
    applyLevelRestrictions(model);
}

// Handles changes to the field's enabled state and to its value. Level restrictions are applied on
// each path, after the count has settled.
void X264InternalLogicService::handleMaxBFramesChange(VidraxModel *model, const QString &property,
                                                      const QVariant &value)
{
    adjustSyncLookahead(model);
    if (property == QLatin1String("enabled")) {
        // A locked field must not keep B-frames, for example after a change to baseline. Enabling
        // it again leaves the count at 0 until someone sets it.
        if (!value.toBool())
            setValue(model, QStringLiteral("maxBFrames"), 0);
        applyLevelRestrictions(model);
        return;
    }
    // Other properties, such as a new maximum, skip this step but still refresh the level and
    // lookahead rules.
    if (property == QLatin1String("value"))
        adjustToMaxBFrames(model, value.toInt());
    applyLevelRestrictions(model);
    lookaheadThreadsModeChanged(model, model->getString(QStringLiteral("lookaheadThreadsMode")));
}

// Frame height affects the level, the slice limit and the VUI fields. Unlike the width rule, this
// one also refreshes the lookahead threads.
void X264InternalLogicService::videoHeightChanged(VidraxModel *model)
{
    applyLevelRestrictions(model);
    adjustSliceMBCountMaximum(model);
    adjustVUISettings(model);
    lookaheadThreadsModeChanged(model, model->getString(QStringLiteral("lookaheadThreadsMode")));
    adjustLevelMinimization(model);
}

void X264InternalLogicService::videoWidthChanged(VidraxModel *model)
{
    applyLevelRestrictions(model);
    adjustSliceMBCountMaximum(model);
    adjustVUISettings(model);
    // Runs after the level restrictions, so minimisation starts from a level already checked
    // against the new size.
    adjustLevelMinimization(model);
}

// The frame rate passed in is used only for the message. The rules get just the model, so the new
// rate has to be stored there before this is called.
void X264InternalLogicService::videoFramerateChanged(VidraxModel *model, const QVariant &framerate)
{
    applyLevelRestrictions(model);
    adjustSliceMBCountMaximum(model);
    sendMessage(ENCODER, QStringLiteral("videoFramerateChanged"), framerate.toDouble());
    adjustRcLookaheadMaximum(model);
    adjustLevelMinimization(model);
    // The GOP limit of a disc is tied to the frame rate, so it is checked here and not in the two
    // size rules.
    keepDiscGopLimit(model);
}
