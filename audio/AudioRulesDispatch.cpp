/*
 * Routes a changed model field to the audio rule that depends on it, and holds the rules for
 * available encoders, quality mode and several small options. handleFieldChange lets only changes
 * of a field's value through and offers them to five groups in turn, until one recognises the
 * field. The rules write their results back to the same model. Where a result depends on several
 * fields, the rule reads them from the model, so it can be run whichever of them changed.
 */
#include "audio/AudioInternalLogicService.h"

#include "audio/AudioRulesAccess.h"
#include "core/messaging/Messaging.h"

#include <cstdlib>

using namespace AudioRulesAccess;

namespace {

const QString kValue = QStringLiteral("value");

// Compares the whole name, including case.
bool is(const QString &field, const char *name)
{
    return field == QLatin1String(name);
}

} // namespace

AudioInternalLogicService::AudioInternalLogicService()
{
    m_name = QStringLiteral("AudioInternalLogicService");
}

AudioInternalLogicService::~AudioInternalLogicService() = default;

// One shared object, created on the first call, which the language makes thread-safe, and
// destroyed at program exit. Callers must not delete the pointer.
AudioInternalLogicService *AudioInternalLogicService::instance()
{
    static AudioInternalLogicService service;
    return &service;
}

void AudioInternalLogicService::handleFieldChange(VidraxModel *model, const QString &field,
                                                  const QString &property, const QVariant &value)
{
    // Enabled states, ranges and element lists are consequences of the rules, not causes.
    if (property != kValue)
        return;
    // Each field is known to one group only; the first that knows it ends the walk.
    if (handleGeneralChanges(model, field, value) || handleStreamChanges(model, field, value)
        || handleEncoderChanges(model, field, value) || handleOptionChanges(model, field, value))
        return;
    // The last group, so its result is not needed; a field that no group knows passes without
    // effect.
    handleAutoAddChanges(model, field, value);
}

// In all five groups true means that the field was recognised, not that something changed:
// audioChannelLabel is finished here even while keepDownMix blocks its rule.
bool AudioInternalLogicService::handleGeneralChanges(VidraxModel *model, const QString &field,
                                                     const QVariant &value)
{
    if (is(field, "reencodeAudio"))
        reencodeAudioChanged(model, value.toBool());
    else if (is(field, "audioTargetFormat"))
        targetFormatChanged(model, value.toString());
    else if (is(field, "bitrateEncode"))
        bitrateEncodeChanged(model, value.toBool());
    else if (is(field, "keepInputSampleRate"))
        keepInputSampleRateChanged(model, value.toBool());
    else if (is(field, "autoAudioGain"))
        autoAudioGainChanged(model, value.toBool());
    else if (is(field, "manualAudioGain"))
        manualAudioGainChanged(model, value.toBool());
    else if (is(field, "useNeroAAC"))
        useNeroAACChanged(model, value.toBool());
    else if (is(field, "audioInput"))
        audioInputChanged(model, value.toString());
    else if (is(field, "multiInput"))
        multiInputChanged(model, value.toString());
    else if (is(field, "audioChannelLabel"))
        audioChannelChanged(model, value.toString());
    else if (is(field, "audioQueue"))
        audioQueueChanged(model, value.toString());
    else
        return false;
    return true;
}

bool AudioInternalLogicService::handleStreamChanges(VidraxModel *model, const QString &field,
                                                    const QVariant &value)
{
    // targetSamplerate and audioFormatLabel go straight to the bitrate rule. The sample rate
    // selects the choices of several formats, and the label matters because a dts input can lower
    // the effective channel count.
    if (is(field, "audioFiltering"))
        audioFilteringChanged(model, value.toBool());
    else if (is(field, "audioEncoding"))
        audioEncodingChanged(model, value.toBool());
    else if (is(field, "changeAudioSpeed"))
        changeAudioSpeedChanged(model, value.toBool());
    else if (is(field, "useQaac"))
        useQaacChanged(model, value.toBool());
    else if (is(field, "targetChannelCount"))
        targetChannelCountChanged(model);
    else if (is(field, "aacAlac"))
        aacAlacChanged(model, value.toBool());
    else if (is(field, "keepDownMix"))
        keepDownMixChanged(model, value.toBool());
    else if (is(field, "currentAudio"))
        currentAudioChanged(model, value.toString());
    else if (is(field, "targetSamplerate") || is(field, "audioFormatLabel"))
        adjustAudioTargetBitrate(model);
    else if (is(field, "useMkvStretch"))
        useMkvStretchChanged(model, value.toBool());
    else
        return false;
    return true;
}

bool AudioInternalLogicService::handleEncoderChanges(VidraxModel *model, const QString &field,
                                                     const QVariant &value)
{
    // Matches the ending, not a full name, so oggAvailable, opusAvailable and the like each
    // rebuild the whole format list. A new field with this ending lands here too, unless an
    // earlier group names it.
    if (field.endsWith(QLatin1String("Available"))) {
        adjustTargetFormats(model);
    } else if (is(field, "useLame")) {
        sendMessage(AUDIO, QStringLiteral("lameChanged"), value.toBool());
        adjustQualityStack(model);
    } else if (is(field, "useFaac")) {
        useFaacChanged(model, value.toBool());
    } else if (is(field, "useFDKAac")) {
        useFdkAacChanged(model, value.toBool());
    } else if (is(field, "dynamicRangeCompressionMode")) {
        adjustDrcStack(model, value.toString());
    } else if (is(field, "downMix")) {
        downMixChanged(model, value.toString());
    } else if (is(field, "changePitch")) {
        changePitchChanged(model, value.toBool());
    } else if (is(field, "useAften")) {
        adjustAftenStack(model, value.toBool());
    } else if (is(field, "adjustToInputDialNorm") || is(field, "audioDialNormLabel")) {
        // Switch and label share one rule, because the level is taken from the label only while
        // the switch is on.
        adjustDialNorm(model);
    } else if (is(field, "useSpeedUpTweak")) {
        adjustSpeedUpTweak(model, value.toBool());
    } else {
        return false;
    }
    return true;
}

bool AudioInternalLogicService::handleOptionChanges(VidraxModel *model, const QString &field,
                                                    const QVariant &value)
{
    // The five stretch fields share a rule that receives only the model, so it does not matter
    // which of them changed. mkvDefaultForNewSource passes on the current audioQueue instead of
    // its own value.
    if (is(field, "stretchLabel") || is(field, "mkvStretchHandling") || is(field, "containerFps")
        || is(field, "streamFps") || is(field, "mkvStretchValue"))
        adjustMkvStretch(model);
    else if (is(field, "mkvDefaultForNewSource"))
        adjustMkvDefault(model, model->getValue(QStringLiteral("audioQueue")).toString());
    else if (is(field, "soxCustom"))
        soxCustomChanged(model, value.toString());
    else if (is(field, "upDownMix"))
        adjustDownMix(model);
    else if (is(field, "useFhgAac"))
        useFhgAacChanged(model, value.toBool());
    else if (is(field, "fhgBitrateMode"))
        fhgBitrateModeChanged(model);
    else if (is(field, "useFlacCL"))
        useFlacCLChanged(model, value.toBool());
    else if (is(field, "setFlacCLType"))
        setFlacCLTypeChanged(model, value.toBool());
    else if (is(field, "setFlacCLPlatform"))
        setFlacCLPlatformChanged(model, value.toBool());
    else
        return false;
    return true;
}

bool AudioInternalLogicService::handleAutoAddChanges(VidraxModel *model, const QString &field,
                                                     const QVariant &value)
{
    // ffmpegHasFdkAac lacks the ending that handleEncoderChanges looks for and needs its own
    // branch; it decides whether quality mode is open to useFDKAac.
    if (is(field, "autoAddPassthrough"))
        adjustAutoAddBefore(model, value.toBool());
    else if (is(field, "ffmpegHasFdkAac"))
        adjustQualityEncode(model);
    else
        return false;
    return true;
}

// ----------------------------------------------------------- encoder rules

bool AudioInternalLogicService::hasAacEncoder(const VidraxModel *model)
{
    // One of the six is enough to keep aac on offer.
    return flag(model, "aacAvailable") || flag(model, "neroAvailable") || flag(model, "fhgAvailable")
        || flag(model, "qaacAvailable") || flag(model, "faacAvailable") || flag(model, "fdkAvailable");
}

// Rebuilds the offered formats in a fixed order. Mp3, Flac and Pcm depend on no flag, so the list
// is never empty.
void AudioInternalLogicService::adjustTargetFormats(VidraxModel *model)
{
    // Remembered before the list is replaced: it decides which removal is logged and, at the end,
    // whether the target has moved.
    const QString current = text(model, "audioTargetFormat");
    QStringList formats;
    // Only the loss of the format in use is logged; other formats without an encoder are left out
    // silently.
    const auto offerIf = [&](bool available, Format which, const char *missing) {
        if (available)
            formats << format(which);
        else if (current == format(which))
            sendMessage(LOG, QString::fromLatin1(missing));
    };
    offerIf(hasAacEncoder(model), Aac, "No aac encoders present,.. -> removing aac encoding support.");
    formats << format(Mp3);
    offerIf(flag(model, "oggAvailable"), Ogg, "No ogg encoders present,.. -> removing ogg encoding support.");
    offerIf(flag(model, "ac3Available") || flag(model, "aftenAvailable"), Ac3,
            "No ac3 encoders present,.. -> removing ac3 encoding support.");
    formats << format(Flac) << format(Pcm);
    offerIf(flag(model, "dcaAvailable"), Dts, "No dts encoders present,.. -> removing dts encoding support.");
    offerIf(flag(model, "opusAvailable"), Opus, "No opus encoders present,.. -> removing opus encoding support.");
    doSet(model, QStringLiteral("audioTargetFormat"), QStringLiteral("elements"),
          formats.join(QStringLiteral(" ### ")));
    adjustExtrasStack(model);
    // A target that is no longer offered gives way to the first offered
    // format inside the list field, which runs no rule; the new target's
    // choices and pages must follow it.
    const QString target = text(model, "audioTargetFormat");
    // If ogg was in use and its encoder is gone, the target is now aac, or mp3 without an aac
    // encoder. Comparing with the remembered format avoids a needless run that would also force
    // bitrate mode.
    if (target != current)
        targetFormatChanged(model, target);
}

// Ac3, Dts and Opus are offered by bitrate only. Just the enabled state is set for them, as
// targetFormatChanged has already switched to bitrate mode before calling this.
void AudioInternalLogicService::adjustQualityEncode(VidraxModel *model)
{
    if (targetIs(model, Aac)) {
        adjustAacQualityEncode(model);
        return;
    }
    const bool fixedRate = targetIs(model, Ac3) || targetIs(model, Dts) || targetIs(model, Opus);
    setEnabled(model, QStringLiteral("qualityEncode"), !fixedRate);
}

// Two settings rule out quality mode for aac: useFhgAac, and useFDKAac while ffmpegHasFdkAac is
// off. Either one is enough.
void AudioInternalLogicService::adjustAacQualityEncode(VidraxModel *model)
{
    bool allowed = true;
    if (flag(model, "useFhgAac")) {
        setEnabled(model, QStringLiteral("qualityEncode"), false);
        allowed = false;
    }
    if (flag(model, "useFDKAac") && !flag(model, "ffmpegHasFdkAac")) {
        setEnabled(model, QStringLiteral("qualityEncode"), false);
        allowed = false;
    }
    // A locked quality mode must not stay active. The way out is to set bitrateEncode, whose own
    // rule writes the opposite into qualityEncode.
    if (!allowed && flag(model, "qualityEncode"))
        setValue(model, QStringLiteral("bitrateEncode"), true);
    // Settles the state after a possible change of mode, and is the only line in this method that
    // can unlock the field.
    setEnabled(model, QStringLiteral("qualityEncode"), allowed);
}

// An encoder switch counts only together with its format: useLame left on while the target is Aac
// does not select page 1. Everything without a page of its own gets page 0. The result depends on
// both, so a change of format and a change of switch must each lead here.
void AudioInternalLogicService::adjustQualityStack(VidraxModel *model)
{
    int page = 0;
    if (targetIs(model, Mp3) && flag(model, "useLame"))
        page = 1;
    else if (flag(model, "useFaac") && targetIs(model, Aac))
        page = 2;
    else if (targetIs(model, Ogg))
        page = 3;
    setValue(model, QStringLiteral("qualityStack"), page);
}

// Only the last entry of drcModeNames selects page 1. The table must not be empty, and an entry
// appended to it would take over that page.
void AudioInternalLogicService::adjustDrcStack(VidraxModel *model, const QString &mode)
{
    setValue(model, QStringLiteral("dynamicRangeCompressionStack"), mode == drcModeNames.last() ? 1 : 0);
}

// Changing pitch and changing speed exclude each other. Switching pitch on clears and locks
// changeAudioSpeed; switching it off only unlocks it, and an earlier speed setting does not come
// back.
void AudioInternalLogicService::changePitchChanged(VidraxModel *model, bool value)
{
    sendMessage(AUDIO, QStringLiteral("changePitch changed"), value);
    if (value) {
        setValue(model, QStringLiteral("changeAudioSpeed"), false);
        setEnabled(model, QStringLiteral("changeAudioSpeed"), false);
    } else {
        setEnabled(model, QStringLiteral("changeAudioSpeed"), true);
    }
    setEnabled(model, QStringLiteral("pitchDivValue"), value);
    setEnabled(model, QStringLiteral("pitchMulValue"), value);
}

// The page runs against the switch: on selects page 0, off page 1.
void AudioInternalLogicService::adjustAftenStack(VidraxModel *model, bool value)
{
    setValue(model, QStringLiteral("aftenStack"), value ? 0 : 1);
}

// While the switch is on, the field is locked and filled with the input's level, without its sign
// and at most 31: -27 gives 27, -40 gives 31. Switching it off only unlocks the field, which keeps
// the last value as a starting point.
void AudioInternalLogicService::adjustDialNorm(VidraxModel *model)
{
    const bool fromInput = flag(model, "adjustToInputDialNorm");
    setEnabled(model, QStringLiteral("aftenDNorm"), !fromInput);
    if (!fromInput)
        return;
    // Widened first: the label comes from the input and may read as the
    // smallest int, whose absolute value an int cannot hold.
    const qint64 level = std::llabs(qint64(number(model, "audioDialNormLabel")));
    // 31 still passes unchanged here; 32 is the first level that is capped and traced.
    if (level < 32) {
        setValue(model, QStringLiteral("aftenDNorm"), int(level));
        return;
    }
    sendMessage(AUDIO, QStringLiteral("adjusted dialog normalization from %1dB to 31dB.").arg(level));
    setValue(model, QStringLiteral("aftenDNorm"), 31);
}

// Only the enabled state follows the switch; the stored value survives switching off and on.
void AudioInternalLogicService::adjustSpeedUpTweak(VidraxModel *model, bool value)
{
    setEnabled(model, QStringLiteral("speedUpTweak"), value);
}

// Reached through autoAddPassthrough. The value of autoAddBefore is not cleared when the field is
// locked, so code reading it has to look at autoAddPassthrough as well.
void AudioInternalLogicService::adjustAutoAddBefore(VidraxModel *model, bool value)
{
    setEnabled(model, QStringLiteral("autoAddBefore"), value);
}
