/*
 * Keeps the Xvid fields of a model consistent: when one value changes, the fields that depend on
 * it are set, limited, enabled or disabled. handleFieldChange picks the rule by the field's name,
 * and the rules read the other values they need from the model, so the order of their writes
 * matters. Where two settings govern a field, as mode and B-frame count do for the B-frame
 * quantizers, both rules test the same condition. The profile rule reaches furthest, from the VBV
 * limits to the choice of quantizer types.
 */
#include "encoders/xvid/XvidInternalLogicService.h"

#include "core/helpers/Sizes.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/tables/Vocabularies.h"

#include <QHash>

#include <climits>

namespace {

// handleFieldChange reacts to this property alone, so the "maximum", "minimum" and "elements"
// written by the rules start no further rule.
const QString valueProperty = QStringLiteral("value");
// Joins the choices of a field into the one text that the "elements" property takes.
const QString listSeparator = QStringLiteral(" ### ");

// The first five follow the order of xvidRateControlModes, since modeOf casts an index into that
// table. Unknown comes last and meets none of the mode tests, so an unknown text counts as neither
// constant, average nor size mode.
enum Mode { TwoPass, FirstPass, SecondPass, Average, Constant, Unknown };

Mode modeOf(const QString &text)
{
    const int index = xvidRateControlModes.indexOf(text);
    return index < 0 ? Unknown : static_cast<Mode>(index);
}

Mode currentMode(const VidraxModel *model)
{
    return modeOf(model->getString(QStringLiteral("encodingTyp")));
}

// factor times the kbit/s value in bit/s, within the range of an int field.
int bitsPerSecond(int kbitPerSecond, int factor)
{
    // Calculated in 64 bits and bounded before it is narrowed. 1000 kbit/s with factor 3 gives
    // 3000000; 1000000 kbit/s would give 3000000000 and is cut to 2147483647. A negative bitrate
    // gives 0.
    return static_cast<int>(qBound<qint64>(0, qint64(kbitPerSecond) * factor * 1000, INT_MAX));
}

bool isSizeMode(Mode mode)
{
    return mode == TwoPass || mode == FirstPass || mode == SecondPass;
}

// Buffers in bits, bitrates in bit/s. The Advanced Simple levels grow with
// their number: level 3 allows CIF, level 4 twice its height.
const QHash<QString, XvidProfileLimits> &profileLimits()
{
    // Each row holds the buffer, the maximum bitrate, the peak and the resolution. The zeros of
    // entry 0 belong to the choice of no profile, for which profileChanged sets the bitrate
    // maximum separately.
    static const QHash<QString, XvidProfileLimits> limits{
        {xvidProfiles.at(0), {0, 0, 0, QStringLiteral("8196x8196")}},
        {xvidProfiles.at(1), {163680, 64000, 0, QStringLiteral("176x144")}},
        {xvidProfiles.at(2), {163680, 64000, 0, QStringLiteral("176x144")}},
        {xvidProfiles.at(3), {654720, 128000, 0, QStringLiteral("352x288")}},
        {xvidProfiles.at(4), {654720, 384000, 0, QStringLiteral("352x288")}},
        {xvidProfiles.at(5), {163680, 128000, 0, QStringLiteral("176x144")}},
        {xvidProfiles.at(6), {654720, 128000, 0, QStringLiteral("176x144")}},
        {xvidProfiles.at(7), {654720, 384000, 0, QStringLiteral("352x288")}},
        {xvidProfiles.at(8), {654720, 768000, 0, QStringLiteral("352x288")}},
        {xvidProfiles.at(9), {1309440, 3000000, 0, QStringLiteral("352x576")}},
        {xvidProfiles.at(10), {1833216, 8000000, 0, QStringLiteral("720x576")}},
        {xvidProfiles.at(11), {262272, 537600, 800000, QStringLiteral("176x144")}},
        {xvidProfiles.at(12), {3147264, 4854000, 8000000, QStringLiteral("352x240")}},
        {xvidProfiles.at(13), {3147264, 4854000, 8000000, QStringLiteral("352x288")}},
        {xvidProfiles.at(14), {3147264, 4854000, 8000000, QStringLiteral("720x480")}},
        {xvidProfiles.at(15), {3147264, 4854000, 8000000, QStringLiteral("720x576")}},
        {xvidProfiles.at(16), {654720, 6294528, 16000000, QStringLiteral("1280x720")}}};
    return limits;
}

} // namespace

XvidInternalLogicService *XvidInternalLogicService::instance()
{
    // Created at the first call and kept until the program ends, so callers must not delete the
    // pointer they get.
    static XvidInternalLogicService service;
    return &service;
}

XvidProfileLimits XvidInternalLogicService::limitsOf(const QString &profile)
{
    // An unknown name yields a default-made entry, not an error.
    return profileLimits().value(profile);
}

void XvidInternalLogicService::handleFieldChange(VidraxModel *model, const QString &field, const QString &property,
                                                 const QVariant &value)
{
    if (!model || property != valueProperty)
        return;
    if (field == QLatin1String("encodingTyp")) {
        encodingTypChanged(model, value.toString());
    } else if (field == QLatin1String("ProfileLevel")) {
        profileChanged(model);
    } else if (field == QLatin1String("bitrate")) {
        bitrateChanged(model, value.toInt());
    } else if (field == QLatin1String("preferTargetSize")) {
        // The two preferences are opposites, and each writes the other. This happens before the
        // adjustment, because adjustBitrateTargetSize reads "preferBitrate" from the model.
        setValue(model, QStringLiteral("preferBitrate"), !value.toBool());
        adjustBitrateTargetSize(model);
    } else if (field == QLatin1String("preferBitrate")) {
        setValue(model, QStringLiteral("preferTargetSize"), !value.toBool());
        adjustBitrateTargetSize(model);
    } else if (field == QLatin1String("targetSizeMode")) {
        targetSizeModeChanged(model, value.toString());
    } else if (field == QLatin1String("respectVBV")) {
        respectVBVChanged(model, value.toBool());
    } else if (field == QLatin1String("quantizerType")) {
        setEnabled(model, QStringLiteral("customQuantizerMatrix"), value.toString() == QLatin1String("Custom"));
    } else if (field == QLatin1String("minIQuant") || field == QLatin1String("minPQuant")
               || field == QLatin1String("minBQuant")) {
        // mid(3) cuts off "min", so "minIQuant" leads to "maxIQuant". Its lower bound becomes the
        // new value: with a minimum of 5 the maximum can no longer be set to 4.
        doSet(model, QStringLiteral("max") + field.mid(3), QStringLiteral("minimum"), value.toInt());
    } else if (field == QLatin1String("zoneType")) {
        // Page 1 belongs to the weight; every other type, "misc" included, shows page 0.
        setValue(model, QStringLiteral("zoneStack"), value.toString() == QLatin1String("bitrate modifier") ? 1 : 0);
    } else if (field == QLatin1String("maxBFrames")) {
        maxBFramesChanged(model, value.toInt());
    }
}

void XvidInternalLogicService::encodingTypChanged(VidraxModel *model, const QString &text)
{
    const Mode mode = modeOf(text);
    const bool constant = mode == Constant;
    setEnabled(model, QStringLiteral("zoneTab"), !constant);
    setValue(model, QStringLiteral("encodeModeStack"), constant ? 0 : 1);
    // The two first-pass settings make sense only in modes in which a first pass is run.
    const bool firstPassRuns = mode == TwoPass || mode == FirstPass;
    setEnabled(model, QStringLiteral("fast1stPass"), firstPassRuns);
    setEnabled(model, QStringLiteral("discard1stPass"), firstPassRuns);
    setValue(model, QStringLiteral("ratecontrolStack"), mode == Average ? 1 : 0);
    setEnabled(model, QStringLiteral("ratecontrol"), !constant);
    // Switched off by value, not just disabled: the command line reads "adaptiveQuantization"
    // without asking whether the field is enabled.
    if (constant) {
        setValue(model, QStringLiteral("respectVBV"), false);
        setValue(model, QStringLiteral("adaptiveQuantization"), false);
    }
    for (const char *field : {"respectVBV", "minIQuant", "maxIQuant", "minPQuant", "maxPQuant"})
        setEnabled(model, QLatin1String(field), !constant);
    // The B-frame quantizers need both a mode other than constant and at least one B-frame.
    // maxBFramesChanged tests the same pair, so the outcome does not depend on which of the two
    // changed last.
    const bool bQuantizers = !constant && model->getInt(QStringLiteral("maxBFrames")) >= 1;
    setEnabled(model, QStringLiteral("minBQuant"), bQuantizers);
    setEnabled(model, QStringLiteral("maxBQuant"), bQuantizers);
    // The choices are rebuilt on each change of mode. With a constant quantizer there is no
    // bitrate to modify, so that type drops out and "fixed quantizer" and "misc" remain.
    QStringList zoneTypes{QStringLiteral("fixed quantizer")};
    if (!constant)
        zoneTypes << QStringLiteral("bitrate modifier");
    zoneTypes << QStringLiteral("misc");
    doSet(model, QStringLiteral("zoneType"), QStringLiteral("elements"), zoneTypes.join(listSeparator));
    setEnabled(model, QStringLiteral("overflow"), mode == TwoPass || mode == SecondPass);
    // Average mode knows only a bitrate. The preference is moved there before the other choice is
    // disabled, or target size could stay selected with no way to change it.
    if (mode == Average)
        setValue(model, QStringLiteral("preferBitrate"), true);
    setEnabled(model, QStringLiteral("preferTargetSize"), mode != Average);
    // Matches the modes for which the command line writes a statistics file; it also tests this
    // enabled state.
    setEnabled(model, QStringLiteral("statsFile"), isSizeMode(mode));
}

// Lets either the bitrate or the target size be edited. Two passes with a custom size and the
// bitrate preferred enable "bitrate" and both preferences, but not "targetSize". With a fixed size
// all four fields are off, as they are in constant mode. Average mode enables only "bitrate" and
// "preferBitrate".
void XvidInternalLogicService::adjustBitrateTargetSize(VidraxModel *model)
{
    sendMessage(ENCODER, QStringLiteral("Xvid adjustBitrateTargetSize,.. "));
    const Mode mode = currentMode(model);
    const bool size = isSizeMode(mode);
    const bool average = mode == Average;
    bool prefer = true;
    if (average)
        setValue(model, QStringLiteral("preferBitrate"), true);
    else
        prefer = model->getBool(QStringLiteral("preferBitrate"));
    sendMessage(ENCODER, QStringLiteral("preferBitrate"), prefer);
    // The first size name stands for a custom size, the only one that leaves a choice between
    // bitrate and size.
    const bool custom = model->getString(QStringLiteral("targetSizeMode")) == targetSizeNames.first();
    setEnabled(model, QStringLiteral("bitrate"), (size && custom && prefer) || average);
    setEnabled(model, QStringLiteral("targetSize"), size && custom && !prefer);
    setEnabled(model, QStringLiteral("preferTargetSize"), size && custom);
    setEnabled(model, QStringLiteral("preferBitrate"), (size && custom) || average);
}

void XvidInternalLogicService::targetSizeModeChanged(VidraxModel *model, const QString &mode)
{
    sendMessage(ENCODER, QStringLiteral("targetSizeModeChanged"), mode);
    if (mode == targetSizeNames.first()) {
        adjustBitrateTargetSize(model);
        return;
    }
    sendMessage(ENCODER, QStringLiteral("setting preferTargetSize to true"));
    // A fixed size always means working towards a target size, so the preference is switched
    // before the fields are adjusted to it. The size itself follows last.
    setValue(model, QStringLiteral("preferTargetSize"), true);
    adjustBitrateTargetSize(model);
    const double size = targetSizeInMB(mode);
    sendMessage(ENCODER, QStringLiteral("set target size"), size);
    setValue(model, QStringLiteral("targetSize"), size);
}

void XvidInternalLogicService::bitrateChanged(VidraxModel *model, int bitrate)
{
    sendMessage(ENCODER, QStringLiteral("xvid bitrateChanged"), bitrate);
    // The bitrate is in kbit/s, the VBV fields in bit/s.
    if (currentMode(model) == Average)
        setValue(model, QStringLiteral("vbvMaxBitrate"), bitsPerSecond(bitrate, 1));
    // The peak may reach three times the bitrate: 1500 kbit/s allows up to 4500000 bit/s. In
    // average mode "vbvMaxBitrate" has just followed with 1500000.
    doSet(model, QStringLiteral("vbvPeak"), QStringLiteral("maximum"), bitsPerSecond(bitrate, 3));
}

void XvidInternalLogicService::maxBFramesChanged(VidraxModel *model, int count)
{
    for (const char *field : {"bframeRatio", "bframeOffset", "packedBitstream"})
        setEnabled(model, QLatin1String(field), count > 0);
    // The same condition as in encodingTypChanged; a change to one has to be made in the other.
    const bool bQuantizers = count > 0 && currentMode(model) != Constant;
    setEnabled(model, QStringLiteral("minBQuant"), bQuantizers);
    setEnabled(model, QStringLiteral("maxBQuant"), bQuantizers);
}

void XvidInternalLogicService::respectVBVChanged(VidraxModel *model, bool on)
{
    const QString profileLevel = QStringLiteral("ProfileLevel");
    setEnabled(model, profileLevel, on);
    // mid(1) leaves out the first entry, no profile, while VBV limits are respected. The list is
    // replaced before the value is set, because the first profile is a valid choice only once the
    // full list is back.
    doSet(model, profileLevel, QStringLiteral("elements"),
          (on ? QStringList(xvidProfiles.mid(1)) : xvidProfiles).join(listSeparator));
    if (!on)
        setValue(model, profileLevel, xvidProfiles.first());
    // A value that fell back to the first profile with the new elements ran
    // no rule.
    profileChanged(model);
}

// Applies the limits of the chosen profile and switches off what it does not allow. The profile is
// read from the model rather than passed in, because respectVBVChanged calls this too, after the
// value may have changed along with its choices. Running it again for the same profile writes the
// same values.
void XvidInternalLogicService::profileChanged(VidraxModel *model)
{
    const QString profile = model->getString(QStringLiteral("ProfileLevel"));
    const XvidProfileLimits limits = limitsOf(profile);
    const QString maximum = QStringLiteral("maximum");
    // The maximum goes before the value. From a buffer of 163680 to one of 1833216, the new value
    // would otherwise lie above the old maximum.
    doSet(model, QStringLiteral("vbvMaxBuffer"), maximum, limits.buffer);
    setValue(model, QStringLiteral("vbvMaxBuffer"), limits.buffer);
    // This field takes bit/s, while the bitrate maximum set below is in kbit/s. The division drops
    // the remainder: 6294528 bit/s becomes 6294.
    doSet(model, QStringLiteral("vbvMaxBitrate"), maximum, limits.maximumBitrate);
    setValue(model, QStringLiteral("vbvMaxBitrate"), limits.maximumBitrate);
    // bit/s to kbit/s; no profile means the model's full range.
    doSet(model, QStringLiteral("bitrate"), maximum,
          profile == xvidProfiles.first() ? 245760 : limits.maximumBitrate / 1000);
    setValue(model, QStringLiteral("vbvPeak"), limits.peak);
    setValue(model, QStringLiteral("resolutionRestriction"), limits.resolution);

    // Profile families are told apart by their names, so a renamed entry in the vocabulary changes
    // the rules below. The test looks at the start of the name, so one beginning with "Advanced"
    // does not count as simple.
    const bool simple = profile.startsWith(QLatin1String("Simple Profile Level"));
    const bool divxNetworks = profile.startsWith(QLatin1String("DivXNetworks"));
    const bool handheld = profile == QLatin1String("DivXNetworks Handheld");
    const QString bFrames = QStringLiteral("maxBFrames");
    if (!simple && !handheld) {
        setEnabled(model, bFrames, true);
        // Two B-frames for the DivXNetworks profile ending in "HDTV", one for its other profiles
        // that have them, and 16 for the rest, no profile included.
        doSet(model, bFrames, maximum, divxNetworks ? (profile.endsWith(QLatin1String("HDTV")) ? 2 : 1) : 16);
    } else {
        // These profiles have no B-frames; a count kept here would still
        // reach the encoder.
        setValue(model, bFrames, 0);
        setEnabled(model, bFrames, false);
    }
    // Simple and DivXNetworks profiles leave only "H.263"; the remaining ones offer all three
    // types.
    doSet(model, QStringLiteral("quantizerType"), QStringLiteral("elements"),
          (simple || divxNetworks ? QStringList{QStringLiteral("H.263")}
                                  : QStringList{QStringLiteral("H.263"), QStringLiteral("MPEG"), QStringLiteral("Custom")})
              .join(listSeparator));
    // A type that fell back to "H.263" with the new elements ran no rule,
    // and an enabled matrix would still reach the encoder.
    setEnabled(model, QStringLiteral("customQuantizerMatrix"),
               model->getString(QStringLiteral("quantizerType")) == QLatin1String("Custom"));
    setEnabled(model, QStringLiteral("adaptiveQuantization"), !simple);
    if (simple)
        setValue(model, QStringLiteral("adaptiveQuantization"), false);
    // Among the DivXNetworks profiles only the "Theater" and "HDTV" ones allow interlacing, the
    // others do not. Simple profiles never do, and all remaining profiles do.
    const bool interlacing = !simple
                             && (!divxNetworks || profile.contains(QLatin1String("Theater"))
                                 || profile.contains(QLatin1String("HDTV")));
    setEnabled(model, QStringLiteral("xvidInterlaced"), interlacing);
    // The value is cleared as well, because the command line writes the interlacing option from
    // the value without looking at the enabled state.
    if (!interlacing)
        setValue(model, QStringLiteral("xvidInterlaced"), false);
    // Both tools remain only for profiles of neither family, which includes the choice of no
    // profile. Their values are cleared for the same reason as the interlacing setting.
    for (const char *field : {"quarterPixel", "gmc"}) {
        setEnabled(model, QLatin1String(field), !simple && !divxNetworks);
        if (simple || divxNetworks)
            setValue(model, QLatin1String(field), false);
    }
}
