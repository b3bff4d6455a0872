/*
 * Keeps the controls for the aac encoders in step with the chosen program and its rate mode.
 * Turning one encoder flag on clears the other four, then the adjust methods work out pages,
 * enabled states and the profile list. They share nothing but the model and read its flags anew on
 * each call, so they have to run after the flags are written. A write through setValue can run
 * further rules, so the change methods nest while the encoder is switched.
 */
#include "audio/AudioInternalLogicService.h"

#include "audio/AudioRulesAccess.h"
#include "core/messaging/Messaging.h"

using namespace AudioRulesAccess;

namespace {

// Compared with the text of the fhgBitrateMode field, so the order of fhgBitrateModes matters
// here: entry 1 selects its own page in adjustAacVbrStack, entry 0 is the fallback when useFhgAac
// goes off.
const QString kFhgVbr = fhgBitrateModes.at(1);
const QString kFhgCbr = fhgBitrateModes.at(0);

} // namespace

// Clears the other aac encoder programs in the order given; each write runs
// that flag's own rule before the next. Only set flags are written: the
// fhgaacenc flag is a text that starts empty, and writing "false" over the
// empty text would run its rule, which undoes the chosen program's settings.
static void clearAacEncoders(AudioInternalLogicService *service, VidraxModel *model,
                             std::initializer_list<const char *> fields)
{
    // The nesting ends after one level: a flag's rule runs with false here, and the change methods
    // clear other flags only when called with true.
    for (const char *field : fields) {
        if (model->getBool(QLatin1String(field)))
            service->setValue(model, QLatin1String(field), false);
    }
}

void AudioInternalLogicService::useNeroAACChanged(VidraxModel *model, bool value)
{
    sendMessage(AUDIO, QStringLiteral("useNeroAACChanged"), value);
    // Has to come before adjustAlac, which reads all five encoder flags.
    if (value)
        clearAacEncoders(this, model, {"useQaac", "useFhgAac", "useFaac", "useFDKAac"});
    adjustAlac(model);
}

void AudioInternalLogicService::useQaacChanged(VidraxModel *model, bool value)
{
    // Both conditions are needed: the mode can be chosen only with qaac on and bitrateEncode set.
    setEnabled(model, QStringLiteral("qaacBitrateMode"), value && flag(model, "bitrateEncode"));
    doSet(model, QStringLiteral("audioQuality"), QStringLiteral("maximum"), value ? 127 : 100);
    if (value)
        clearAacEncoders(this, model, {"useNeroAAC", "useFhgAac", "useFaac", "useFDKAac"});
    // These run for on and off alike. They follow the clearing because the rule of a cleared flag
    // writes some of the same fields, and the last write has to come from the final set of flags.
    adjustAacBitrateStack(model);
    adjustAlac(model);
    adjustRateControls(model);
    adjustAacProfile(model);
    adjustAudioTargetBitrate(model);
}

void AudioInternalLogicService::useFhgAacChanged(VidraxModel *model, bool value)
{
    sendMessage(AUDIO, QStringLiteral("useFhgAacChanged"), value);
    setEnabled(model, QStringLiteral("fhgBitrateMode"),
               value && flag(model, "bitrateEncode") && !flag(model, "aacAlac"));
    doSet(model, QStringLiteral("audioQuality"), QStringLiteral("maximum"), value ? 127 : 100);
    if (value) {
        clearAacEncoders(this, model, {"useNeroAAC", "useQaac", "useFaac", "useFDKAac"});
        // Written ahead of the adjust calls, since adjustAacBitrateStack enables its stack by this
        // flag and adjustAlac reads it too.
        setValue(model, QStringLiteral("bitrateEncode"), true);
    } else {
        // Leaves no variable mode behind in the field for the next time useFhgAac is turned on.
        setValue(model, QStringLiteral("fhgBitrateMode"), kFhgCbr);
    }
    adjustQualityEncode(model);
    adjustAacBitrateStack(model);
    adjustAlac(model);
    adjustRateControls(model);
    adjustAacProfile(model);
    adjustAudioTargetBitrate(model);
    adjustAacProfileEnabled(model);
    adjustAacVbrStack(model);
}

void AudioInternalLogicService::useFaacChanged(VidraxModel *model, bool value)
{
    // If useQaac or useFhgAac was on, its own rule sets aacBitrateStack back to page 0 during the
    // clearing, so that page is not adjusted here.
    if (value)
        clearAacEncoders(this, model, {"useNeroAAC", "useFhgAac", "useQaac", "useFDKAac"});
    sendMessage(AUDIO, QStringLiteral("useFaacChanged"), value);
    adjustQualityStack(model);
    adjustAlac(model);
}

void AudioInternalLogicService::useFdkAacChanged(VidraxModel *model, bool value)
{
    if (value)
        clearAacEncoders(this, model, {"useNeroAAC", "useFhgAac", "useQaac", "useFaac"});
    sendMessage(AUDIO, QStringLiteral("useFDKAac"), value);
    adjustQualityStack(model);
    adjustQualityEncode(model);
    adjustAlac(model);
}

void AudioInternalLogicService::fhgBitrateModeChanged(VidraxModel *model)
{
    // Both results hang on the mode: the page shown, and through the end of adjustAacProfile
    // whether the profile can be chosen.
    adjustAacVbrStack(model);
    adjustAacProfile(model);
}

void AudioInternalLogicService::aacAlacChanged(VidraxModel *model, bool value)
{
    sendMessage(AUDIO, QStringLiteral("aacAlacChanged"), value);
    adjustRateControls(model);
}

void AudioInternalLogicService::adjustAlac(VidraxModel *model)
{
    sendMessage(AUDIO, QStringLiteral("adjustAlac"));
    const bool qaac = flag(model, "useQaac");
    sendMessage(AUDIO, QStringLiteral(" qaac"), qaac);
    const bool fhg = flag(model, "useFhgAac");
    sendMessage(AUDIO, QStringLiteral(" fhg"), fhg);
    const bool faac = flag(model, "useFaac");
    sendMessage(AUDIO, QStringLiteral(" faac"), faac);
    const bool fdk = flag(model, "useFDKAac");
    sendMessage(AUDIO, QStringLiteral(" fdkdaac"), fdk);
    const bool nero = flag(model, "useNeroAAC");
    sendMessage(AUDIO, QStringLiteral(" nero"), nero);
    const bool bitrate = flag(model, "bitrateEncode");
    sendMessage(AUDIO, QStringLiteral("bitrateEncode"), bitrate);
    // ffmpeg's alac is open only when no encoder program and no bitrate is chosen. With useFaac on
    // it is closed whatever bitrateEncode says; with useQaac on, the next test decides by
    // bitrateEncode alone.
    const bool ffmpegAlac = !(qaac || fhg || faac || fdk || nero || bitrate);
    sendMessage(AUDIO, QStringLiteral(" alacFFmpeg"), ffmpegAlac);
    const bool qaacAlac = qaac && !bitrate;
    sendMessage(AUDIO, QStringLiteral(" alacQaac"), qaacAlac);
    // Changes only whether the field can be used; the value of aacAlac stays as it is.
    setEnabled(model, QStringLiteral("aacAlac"), ffmpegAlac || qaacAlac);
}

void AudioInternalLogicService::adjustAacBitrateStack(VidraxModel *model)
{
    int page = 0;
    if (flag(model, "useQaac"))
        page = 1;
    else if (flag(model, "useFhgAac"))
        page = 2;
    // The page is set even while the stack is disabled, so it already fits when bitrateEncode
    // comes on and the stack is enabled.
    setValue(model, QStringLiteral("aacBitrateStack"), page);
    setEnabled(model, QStringLiteral("aacBitrateStack"), flag(model, "bitrateEncode"));
}

void AudioInternalLogicService::adjustAacVbrStack(VidraxModel *model)
{
    int page = 0;
    // All three conditions must hold: an aac target with useFhgAac in the constant mode stays on
    // page 0, as does a target other than aac and opus.
    if (targetIs(model, Aac) && flag(model, "useFhgAac") && text(model, "fhgBitrateMode") == kFhgVbr)
        page = 1;
    else if (targetIs(model, Opus))
        page = 2;
    setValue(model, QStringLiteral("aacVBRAbcStack"), page);
}

void AudioInternalLogicService::adjustAacProfileEnabled(VidraxModel *model)
{
    // For an aac target the profile is closed only while useFhgAac is on in a mode other than the
    // constant one.
    setEnabled(model, QStringLiteral("aacProfile"),
               targetIs(model, Aac) && (!flag(model, "useFhgAac") || text(model, "fhgBitrateMode") == kFhgCbr));
}

void AudioInternalLogicService::setAacProfileElements(VidraxModel *model, bool qaac, bool nero, bool fhg,
                                                      bool fdk, int channels)
{
    // Low complexity is offered in every case, so falling back to it in adjustAacProfile always
    // hits an element of the list.
    QStringList profiles{aacProfile(LowComplexity)};
    // With qaac alone and no qualityEncode, 6 channels offer low complexity and high efficiency, 8
    // channels only low complexity.
    if (qaac && !flag(model, "qualityEncode") && channels < 7) {
        profiles << aacProfile(HighEfficiency);
        if (nero || fhg)
            profiles << aacProfile(AutoProfile);
    } else if (nero || fhg || fdk) {
        // fdk gets both high efficiency profiles but no automatic one, which is kept for nero and
        // fhg.
        profiles << aacProfile(HighEfficiency) << aacProfile(HighEfficiencyV2);
        if (nero || fhg)
            profiles << aacProfile(AutoProfile);
    }
    doSet(model, QStringLiteral("aacProfile"), QStringLiteral("elements"), profiles.join(QStringLiteral(" ### ")));
}

bool AudioInternalLogicService::isHeAacProfile(const VidraxModel *model)
{
    const QString profile = text(model, "aacProfile");
    return profile == aacProfile(HighEfficiency) || profile == aacProfile(HighEfficiencyV2);
}

void AudioInternalLogicService::adjustAacProfile(VidraxModel *model)
{
    traceAudioChannels(model);
    const bool qaac = flag(model, "useQaac");
    const bool nero = flag(model, "useNeroAAC");
    const bool fhg = flag(model, "useFhgAac");
    const bool fdk = flag(model, "useFDKAac");
    const int channels = number(model, "targetChannelCount");
    // The list is renewed before the value, so that the value set below is one of its elements.
    setAacProfileElements(model, qaac, nero, fhg, fdk, channels);
    // With nero or fhg and 6 channels, a chosen high efficiency profile turns into the automatic
    // one, which the list holds for both; with 2 channels the choice stays.
    if (!nero && !fhg)
        setValue(model, QStringLiteral("aacProfile"), aacProfile(LowComplexity));
    else if (channels != 2 && isHeAacProfile(model))
        setValue(model, QStringLiteral("aacProfile"), aacProfile(AutoProfile));
    adjustAacProfileEnabled(model);
}
