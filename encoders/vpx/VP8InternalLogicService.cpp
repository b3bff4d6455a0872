/*
 * Turns single value changes of a VP8/VP9 settings model into follow-up writes on the same model,
 * covering values, bounds, choice lists and enabled states. Control enters at handleFieldChange,
 * which picks a rule by field name; the rules for codec, mode, target size and bitrate then
 * trigger one another through the fields they write. A rule must therefore read a field after the
 * writes that may alter it, not before. Modes and target sizes are recognised by their position in
 * shared lists, so reordering those lists changes the rules.
 */
#include "encoders/vpx/VP8InternalLogicService.h"

#include "core/helpers/Sizes.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/tables/Vocabularies.h"

#include <QObject>

namespace {

const QString valueProperty = QStringLiteral("value");
// Modes are taken by position: 0 to 2 are the size modes, 3 is average, 4 quality and 5 lossless.
// An entry inserted into vp8RateControlModes ahead of these would shift all of them, including the
// numbers in isSizeMode and encodingModesFor.
const QString averageMode = vp8RateControlModes.at(3);
const QString qualityMode = vp8RateControlModes.at(4);
const QString losslessMode = vp8RateControlModes.at(5);

bool isSizeMode(const QString &mode)
{
    // indexOf gives -1 for a name that is not in the list, so the lower bound keeps unknown modes
    // from passing as size modes.
    return vp8RateControlModes.indexOf(mode) >= 0 && vp8RateControlModes.indexOf(mode) <= 2;
}

bool isCustomTargetSize(const VidraxModel *model)
{
    // The first target size name means a size typed in by the user; the other names stand for
    // fixed sizes.
    return model->getString(QStringLiteral("targetSizeMode")) == targetSizeNames.first();
}

} // namespace

VP8InternalLogicService *VP8InternalLogicService::instance()
{
    // Created on the first call and shared by the models that register it. It is a static object,
    // so no caller may delete it, and it must not hold data of a single model.
    static VP8InternalLogicService service;
    return &service;
}

QStringList VP8InternalLogicService::encodingModesFor(const QString &codec)
{
    QStringList modes = vp8RateControlModes;
    // Works on a copy, so the shared list stays whole. For "VP9" entry 4 (quality) goes and
    // lossless moves up to index 4 of the result; any other codec name loses entry 5 instead.
    // Positions in the result therefore differ from those in vp8RateControlModes.
    modes.removeAt(codec == QLatin1String("VP9") ? 4 : 5);
    return modes;
}

void VP8InternalLogicService::handleFieldChange(VidraxModel *model, const QString &field, const QString &property,
                                                const QVariant &value)
{
    // The rules also write "maximum", "minimum" and "elements" through doSet; such property
    // changes end here and start no rule.
    if (!model || property != valueProperty)
        return;
    if (field == QLatin1String("autoAltRef")) {
        setEnabled(model, QStringLiteral("arnrMaxFrames"), value.toBool());
        setEnabled(model, QStringLiteral("arnrStrength"), value.toBool());
    } else if (field == QLatin1String("spatialResampling")) {
        setEnabled(model, QStringLiteral("maxUpResize"), value.toBool());
        setEnabled(model, QStringLiteral("maxDownResize"), value.toBool());
    } else if (field == QLatin1String("encodingTyp")) {
        encodingTypChanged(model, value.toString());
    } else if (field == QLatin1String("bitrate")) {
        bitrateChanged(model, value.toInt());
    } else if (field == QLatin1String("preferTargetSize")) {
        // The two preferences behave like a radio pair. Setting preferTargetSize to true writes
        // false to preferBitrate, whose own rule asks for true in preferTargetSize again, which is
        // the value it already has.
        setValue(model, QStringLiteral("preferBitrate"), !value.toBool());
        adjustBitrateTargetSize(model);
    } else if (field == QLatin1String("preferBitrate")) {
        setValue(model, QStringLiteral("preferTargetSize"), !value.toBool());
        adjustBitrateTargetSize(model);
    } else if (field == QLatin1String("targetSizeMode")) {
        targetSizeModeChanged(model, value.toString());
    } else if (field == QLatin1String("minRate")) {
        // Each of the two rates bounds the other, so they cannot cross: a minRate of 10 leaves
        // maxRate the range 10 to 63.
        doSet(model, QStringLiteral("maxRate"), QStringLiteral("minimum"), value.toInt());
    } else if (field == QLatin1String("maxRate")) {
        doSet(model, QStringLiteral("minRate"), QStringLiteral("maximum"), value.toInt());
    } else if (field == QLatin1String("deadLine")) {
        deadLineChanged(model, value.toString());
    } else if (field == QLatin1String("useStereo")) {
        // Recorded with the change that caused it: a set of its own here
        // would drop the pending changes of that outer set unannounced.
        setEnabled(model, QStringLiteral("stereoValue"), value.toBool());
    } else if (field == QLatin1String("codecChoice")) {
        codecChoiceChanged(model, value.toString());
    }
}

void VP8InternalLogicService::encodingTypChanged(VidraxModel *model, const QString &mode)
{
    sendMessage(ENCODER, QStringLiteral("vp9 encodingTypChanged"), mode);
    const bool constantQuality = mode == qualityMode;
    // True for the three size modes and for lossless; average and quality switch the two-sided
    // settings off.
    const bool noAverageOrQuality = mode != averageMode && !constantQuality;
    setEnabled(model, QStringLiteral("autoAltRef"), noAverageOrQuality);
    if (!noAverageOrQuality && model->getBool(QStringLiteral("autoAltRef")))
        setValue(model, QStringLiteral("autoAltRef"), false);
    const bool vp9Lossless = model->getString(QStringLiteral("codecChoice")) == QLatin1String("VP9")
                             && mode == losslessMode;
    // Selects the page shown for the mode: 1 for constant quality, 2 for lossless under VP9, 0 for
    // the rest.
    setValue(model, QStringLiteral("encodingStack"), constantQuality ? 1 : vp9Lossless ? 2 : 0);
    sendMessage(ENCODER, QStringLiteral(" lossless"), vp9Lossless);
    const bool details = noAverageOrQuality && !vp9Lossless;
    for (const char *field : {"autoAltRef", "minSection", "maxSection", "biasCBRorVBR", "minRate", "maxRate",
                              "laginFrames"})
        setEnabled(model, QLatin1String(field), details);
    // Goes back to the custom size before the enabled state of preferTargetSize is worked out
    // below, because that test reads this field.
    setValue(model, QStringLiteral("targetSizeMode"), targetSizeNames.first());
    setEnabled(model, QStringLiteral("targetSizeMode"), details);
    if (!noAverageOrQuality)
        setValue(model, QStringLiteral("preferBitrate"), true);
    setEnabled(model, QStringLiteral("preferTargetSize"), isCustomTargetSize(model) && details);
}

void VP8InternalLogicService::bitrateChanged(VidraxModel *model, int bitrate)
{
    sendMessage(ENCODER, QStringLiteral("vp8 bitrateChanged"), bitrate);
    const int maximum = static_cast<int>(model->getMaximum(QStringLiteral("bitrate")));
    // A bitrate equal to the maximum is accepted; the warning and the corrections start one above
    // it.
    if (bitrate <= maximum)
        return;
    const QString lineBreak = QStringLiteral("\r\n");
    QString report = htmlBold(QObject::tr("Warning:")) + lineBreak
                     + QObject::tr("Current setting would result in a bitrate of %1kBit/s").arg(bitrate) + lineBreak
                     + QObject::tr("This is above the current maximum of %1kBit/s").arg(maximum);
    if (!model->getBool(QStringLiteral("preferBitrate"))) {
        report += lineBreak + QObject::tr(" -> adjusting to prefer bitrate");
        setValue(model, QStringLiteral("preferBitrate"), true);
    }
    if (!isCustomTargetSize(model)) {
        report += lineBreak + QObject::tr(" -> adjusting target mode to custom");
        setValue(model, QStringLiteral("targetSizeMode"), targetSizeNames.first());
    }
    // Starts from the bitrate stored in the model, not from the argument, and goes one down. A
    // result below 16 is replaced by the maximum: a stored 16 gives 15 and so ends at the maximum.
    int adjusted = model->getInt(QStringLiteral("bitrate")) - 1;
    if (adjusted < 16)
        adjusted = maximum;
    report += lineBreak + QObject::tr(" -> adjusting bitrate to ") + QString::number(adjusted);
    sendMessage(ENCODER, report);
    setValue(model, QStringLiteral("bitrate"), adjusted);
}

void VP8InternalLogicService::targetSizeModeChanged(VidraxModel *model, const QString &mode)
{
    sendMessage(ENCODER, QStringLiteral("targetSizeModeChanged"), mode);
    if (mode == targetSizeNames.first()) {
        adjustBitrateTargetSize(model);
        return;
    }
    // A fixed size only makes sense when size has priority over bitrate, and
    // adjustBitrateTargetSize reads that preference, so it is set first.
    setValue(model, QStringLiteral("preferTargetSize"), true);
    adjustBitrateTargetSize(model);
    const double size = targetSizeInMB(mode);
    sendMessage(ENCODER, QStringLiteral("set target size"), size);
    setValue(model, QStringLiteral("targetSize"), size);
}

// Works out which of bitrate, target size and their two preference switches can be edited. Average
// mode forces a custom size and bitrate priority. In a size mode with a custom size, the
// preference opens one of the two number fields and both switches stay usable; with a fixed size
// all four are disabled. Quality and lossless also disable all four.
void VP8InternalLogicService::adjustBitrateTargetSize(VidraxModel *model)
{
    sendMessage(ENCODER, QStringLiteral("vp8 adjustBitrateTargetSize,.. "));
    const QString mode = model->getString(QStringLiteral("encodingTyp"));
    const bool size = isSizeMode(mode);
    const bool average = mode == averageMode;
    bool custom = isCustomTargetSize(model);
    if (average && !custom) {
        setValue(model, QStringLiteral("targetSizeMode"), targetSizeNames.first());
        // The flag was read before the write above, so it is brought up to date by hand.
        custom = true;
    }
    bool preferBitrate = true;
    if (average)
        setValue(model, QStringLiteral("preferBitrate"), true);
    else
        preferBitrate = model->getBool(QStringLiteral("preferBitrate"));
    sendMessage(ENCODER, QStringLiteral("preferBitrate"), preferBitrate);
    setEnabled(model, QStringLiteral("bitrate"), average || (size && custom && preferBitrate));
    setEnabled(model, QStringLiteral("targetSize"), size && custom && !preferBitrate);
    setEnabled(model, QStringLiteral("preferTargetSize"), size && custom);
    setEnabled(model, QStringLiteral("preferBitrate"), (size && custom) || average);
}

void VP8InternalLogicService::deadLineChanged(VidraxModel *model, const QString &deadline)
{
    const QString cpuUsed = QStringLiteral("cpuUsed");
    if (deadline == QLatin1String("good")) {
        // The bound is moved before the value: coming from "best" the maximum is 0, and 3 would
        // lie outside it.
        doSet(model, cpuUsed, QStringLiteral("maximum"), 5);
        setValue(model, cpuUsed, 3);
    } else if (deadline == QLatin1String("best")) {
        doSet(model, cpuUsed, QStringLiteral("maximum"), 0);
        setValue(model, cpuUsed, 0);
    } else if (deadline == QLatin1String("real time")) {
        doSet(model, cpuUsed, QStringLiteral("maximum"), 15);
        setValue(model, cpuUsed, 12);
    }
    setEnabled(model, cpuUsed, deadline != QLatin1String("best"));
}

void VP8InternalLogicService::codecChoiceChanged(VidraxModel *model, const QString &codec)
{
    const bool vp9 = codec == QLatin1String("VP9");
    setValue(model, QStringLiteral("tokenStack"), vp9 ? 1 : 0);
    const QStringList modes = encodingModesFor(codec);
    // A mode the new codec lacks is replaced while the old list still stands, so the change passes
    // through the encodingTyp rule. Going from VP9 lossless to VP8, for example, selects the first
    // size mode and leaves the lossless page.
    if (!modes.contains(model->getString(QStringLiteral("encodingTyp"))))
        setValue(model, QStringLiteral("encodingTyp"), modes.first());
    doSet(model, QStringLiteral("encodingTyp"), QStringLiteral("elements"), modes.join(QStringLiteral(" ### ")));
    setEnabled(model, QStringLiteral("frameParallel"), vp9);
    setEnabled(model, QStringLiteral("adaptiveQuantization"), vp9);
}
