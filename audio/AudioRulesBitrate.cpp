/*
 * Keeps the audio bitrate, the offered sample rates and the related controls in step with target
 * format, encoder switches and channel count. adjustAudioTargetBitrate is the hub: it takes the
 * effective channel count, branches on the target format and hands over to one method per format.
 * Most of these build a list for replaceBitrateChoices, which stores it and replaces a value that
 * fell out; Opus gets a numeric range instead. The rules pass their results through model fields,
 * so order counts: targetFormatChanged settles the sample rate before it asks for bitrates.
 */
#include "audio/AudioInternalLogicService.h"

#include "audio/AudioRulesAccess.h"
#include "core/messaging/Messaging.h"
#include "core/tables/ResourceTables.h"


#include <algorithm>
#include <limits>

using namespace AudioRulesAccess;

namespace {

const QString kBitrate = QStringLiteral("audioTargetBitrate");
const QString kElements = QStringLiteral("elements");
const QString kChoiceSeparator = QStringLiteral(" ### ");

// Both bounds are positions in audioBitrates and the second is exclusive, so (13, 23) asks for the
// ten entries 13 to 22. mid() cuts the range at the end of the list.
QStringList bitrateRange(int first, int afterLast)
{
    return audioBitrates.mid(first, afterLast - first);
}

QStringList texts(std::initializer_list<const char *> values)
{
    QStringList list;
    for (const char *value : values)
        list << QString::fromLatin1(value);
    return list;
}

// Sample rates offered per target format, as positions in audioSampleRates.
QStringList sampleRatesFor(const QString &format)
{
    if (format == AudioRulesAccess::format(Aac) || format == AudioRulesAccess::format(Ogg)
        || format == AudioRulesAccess::format(Opus))
        return audioSampleRates;
    // The second argument of mid() is a length, not an end: three rates from position 3 on.
    if (format == AudioRulesAccess::format(Mp3))
        return audioSampleRates.mid(3, 3);
    if (format == AudioRulesAccess::format(Flac) || format == AudioRulesAccess::format(Pcm))
        return audioSampleRates.mid(0, 5);
    // Up to nine rates from position 3 on; a shorter list simply ends earlier.
    if (format == AudioRulesAccess::format(Dts) || format == AudioRulesAccess::format(Ac3))
        return audioSampleRates.mid(3, 9);
    // An unknown format offers no rates, and targetFormatChanged then skips choosing one.
    return QStringList();
}

} // namespace

// Takes the first choice that is not below the previous bitrate, so the choices must be in
// ascending order. With the mp3 list "100" becomes "112", while "500" exceeds every entry and
// becomes the last one, "320". Text that is no number counts as 0 and gets the first choice; an
// empty list gives an empty string.
QString AudioInternalLogicService::fallbackBitrate(const QStringList &choices, const QString &previous)
{
    const qint64 old = previous.toLongLong();
    for (const QString &choice : choices) {
        if (choice.toLongLong() >= old)
            return choice;
    }
    return choices.isEmpty() ? QString() : choices.last();
}

// New bitrate choices; a bitrate they no longer hold is replaced by one of them.
static void replaceBitrateChoices(AudioInternalLogicService *service, VidraxModel *model,
                                  const QStringList &choices)
{
    // Read before the new list is stored, because the field may drop a value the list lacks, and
    // the old bitrate is needed to find a close replacement.
    const QString previous = model->getString(kBitrate);
    service->doSet(model, kBitrate, kElements, choices.join(kChoiceSeparator));
    if (!choices.contains(previous)) {
        const QString replacement = AudioInternalLogicService::fallbackBitrate(choices, previous);
        // Empty only when there are no choices at all; then no value is written.
        if (!replacement.isEmpty())
            service->setValue(model, kBitrate, replacement);
    }
    service->adjustExtrasStack(model);
}

void AudioInternalLogicService::adjustAudioTargetBitrate(VidraxModel *model)
{
    // The effective count already includes mixing and format limits: eight unmixed channels bound
    // for ac3 arrive here as 6.
    const int channels = effectiveChannelCount(model);
    sendMessage(AUDIO, QStringLiteral("adjustAudioTargetBitrate, channelCount"), channels);
    const QString target = text(model, "audioTargetFormat");
    if (target == format(Dts)) {
        adjustDtsBitrates(model, channels);
    } else if (target == format(Aac)) {
        adjustAacBitrates(model, channels);
    } else if (target == format(Ac3)) {
        adjustAc3Bitrates(model, channels);
    } else if (target == format(Opus)) {
        adjustOpusBitrateRange(model, channels);
    } else if (target == format(Mp3)) {
        adjustMp3Bitrates(model);
    } else if (target == format(Ogg)) {
        adjustOggBitrates(model);
    } else {
        // Flac, Pcm and any format not named above get the whole list, stored directly without the
        // value replacement of the other branches.
        doSet(model, kBitrate, kElements, audioBitrates.join(kChoiceSeparator));
        adjustExtrasStack(model);
    }
}

// Cuts one continuous range out of audioBitrates. The channel count picks the row, the sample rate
// the column, and the table names the lowest entry: six channels at 48000 Hz run from 670 to 3072.
// A channel count outside 1 to 6, or a rate not listed, keeps the whole list. The bitrates are
// found by text, so they must be spelled as in audioBitrates.
QStringList AudioInternalLogicService::dtsBitrateChoices(int channels, int sampleRate)
{
    // The position of a rate here is its column in the table below, and the tests on column rely
    // on the same order, so all of them must be changed together.
    static const int rates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
    // The smallest bitrate per channel count (rows 1 to 6) and sample rate.
    static const char *const lowest[6][9] = {
        {"32", "40", "48", "48", "65", "72", "96", "130", "142"},
        {"96", "64", "96", "96", "128", "192", "192", "308", "308"},
        {"72", "96", "112", "142", "192", "224", "308", "384", "448"},
        {"96", "128", "142", "192", "255", "308", "384", "512", "576"},
        {"96", "160", "168", "224", "308", "384", "448", "615", "670"},
        {"112", "160", "168", "224", "308", "384", "448", "615", "670"},
    };
    int first = 0;
    int afterLast = audioBitrates.size();
    const int *rate = std::find(std::begin(rates), std::end(rates), sampleRate);
    if (channels >= 1 && channels <= 6 && rate != std::end(rates)) {
        const int column = int(rate - std::begin(rates));
        first = audioBitrates.indexOf(QLatin1String(lowest[channels - 1][column]));
        // Up to 11025 Hz the largest is 1510, at 12000 Hz 2048, above that 3072.
        const char *highest = column <= 1 ? "1510" : (column == 2 && channels == 1 ? "2048" : "3072");
        // One past the entry found, because bitrateRange expects an exclusive end.
        afterLast = audioBitrates.indexOf(QLatin1String(highest)) + 1;
    }
    sendMessage(AUDIO, QStringLiteral("adjustAudioTargetBitrate, startIndex"), first);
    sendMessage(AUDIO, QStringLiteral("adjustAudioTargetBitrate, endIndex"), afterLast);
    return bitrateRange(first, afterLast);
}

void AudioInternalLogicService::adjustDtsBitrates(VidraxModel *model, int channels)
{
    const int rate = number(model, "targetSamplerate");
    sendMessage(AUDIO, QStringLiteral("adjustAudioTargetBitrate, frequency"), rate);
    replaceBitrateChoices(this, model, dtsBitrateChoices(channels, rate));
}

// Low bitrates drop out as channel count and sample rate rise: four channels at 44100 Hz start at
// 32, five at 48000 Hz at 56, six at 48000 Hz at 64. The groups are appended in ascending order,
// which fallbackBitrate relies on. More than six channels can still arrive from a custom remix.
QStringList AudioInternalLogicService::ac3BitrateChoices(int channels, int sampleRate)
{
    QStringList choices;
    // More than six channels leave only these; they stay offered then, so
    // that the choice is never empty.
    if (channels < 4 || (channels < 5 && sampleRate < 48000) || sampleRate < 44100 || channels >= 7)
        choices << texts({"32", "40", "48"});
    if (channels < 6 || (channels < 7 && sampleRate < 48000))
        choices << QStringLiteral("56");
    if (channels < 7)
        choices << texts({"64", "80", "96", "112", "128", "160", "192", "224", "256", "320", "384", "448",
                          "512", "576", "640"});
    return choices;
}

void AudioInternalLogicService::adjustAc3Bitrates(VidraxModel *model, int channels)
{
    const int rate = number(model, "targetSamplerate");
    sendMessage(AUDIO, QStringLiteral("adjustAudioTargetBitrate, frequency"), rate);
    replaceBitrateChoices(this, model, ac3BitrateChoices(channels, rate));
}

void AudioInternalLogicService::adjustMp3Bitrates(VidraxModel *model)
{
    replaceBitrateChoices(this, model,
                          texts({"32", "40", "48", "56", "64", "80", "96", "112", "128", "160", "192", "224",
                                 "256", "320"}));
}

void AudioInternalLogicService::adjustOggBitrates(VidraxModel *model)
{
    // The choices first, then the value: ogg offers "500", which the general
    // list lacks, so the value could not take it before.
    replaceBitrateChoices(this, model,
                          texts({"32", "40", "48", "56", "64", "80", "96", "112", "128", "160", "192", "224",
                                 "256", "320", "384", "448", "500"}));
}

// The key joins profile, sample rate and channel count with single blanks, for example "LC 44100
// 2". The channel count is the plain targetChannelCount, not the effective one that
// adjustAacBitrates receives. A key missing from qaac_formats yields an empty list, which the
// caller has to handle.
QStringList AudioInternalLogicService::qaacBitrates(const VidraxModel *model)
{
    const QString profile = text(model, "aacProfile") == aacProfile(HighEfficiency) ? QStringLiteral("HE")
                                                                                    : QStringLiteral("LC");
    const QString key = profile + QLatin1Char(' ') + text(model, "targetSamplerate") + QLatin1Char(' ')
        + text(model, "targetChannelCount");
    return qaac_formats.value(key);
}

// The qaac table is asked first, but only when encoding by bitrate. In quality mode, or without
// useQaac, the useFhgAac switch decides, and if that is off too the whole list is offered.
void AudioInternalLogicService::adjustAacBitrates(VidraxModel *model, int channels)
{
    sendMessage(AUDIO, QStringLiteral("adjustAudioTargetBitrate, frequency"), number(model, "targetSamplerate"));
    QStringList choices;
    if (flag(model, "useQaac") && flag(model, "bitrateEncode")) {
        choices = qaacBitrates(model);
        if (choices.isEmpty()) {
            // A combination the table does not know narrows nothing.
            sendMessage(AUDIO, QStringLiteral("no qaac bitrates known for this combination, offering all"));
            choices = audioBitrates;
        }
    } else if (flag(model, "useFhgAac")) {
        // Up to two channels get 8 and 16 in front of positions 0 to 22; more channels start at
        // position 13 and share the same upper end.
        if (channels <= 2)
            choices << texts({"8", "16"}) << bitrateRange(0, 23);
        else
            choices = bitrateRange(13, 23);
    } else {
        choices = audioBitrates;
    }
    replaceBitrateChoices(this, model, choices);
}

// The bounds grow with the channel count: 6 to 256 per channel up to stereo, 32 to 256 per channel
// above. Two channels give 12 to 512, six give 192 to 1536, and a count of 0 is treated as 1. They
// go to opusTargetBitrate, so audioTargetBitrate and its list stay as they are.
void AudioInternalLogicService::adjustOpusBitrateRange(VidraxModel *model, int channels)
{
    // Widened and bounded: the channel count comes from the input's analysis.
    const qint64 count = std::max(1, channels);
    // The products are formed in 64 bits, where 256 times any int still fits, and only then cut to
    // the int range.
    const auto bounded = [](qint64 value) {
        return int(std::min<qint64>(value, std::numeric_limits<int>::max()));
    };
    const int minimum = bounded(count <= 2 ? 6 * count : 32 * count);
    const int maximum = bounded(256 * count);
    doSet(model, QStringLiteral("opusTargetBitrate"), QStringLiteral("minimum"), minimum);
    doSet(model, QStringLiteral("opusTargetBitrate"), QStringLiteral("maximum"), maximum);
}

// The numbers select a page of stackedExtras; 4 remains for Dts and for a format not named here.
void AudioInternalLogicService::adjustExtrasStack(VidraxModel *model)
{
    const QString target = text(model, "audioTargetFormat");
    int page = 4;
    if (target == format(Aac))
        page = 0;
    else if (target == format(Mp3))
        page = 1;
    else if (target == format(Ac3))
        page = 2;
    else if (target == format(Flac))
        page = 3;
    else if (target == format(Pcm) || target == format(Ogg))
        page = 6;
    else if (target == format(Opus))
        page = 5;
    setValue(model, QStringLiteral("stackedExtras"), page);
}

void AudioInternalLogicService::adjustRateControls(VidraxModel *model)
{
    const bool bitrate = flag(model, "bitrateEncode");
    // Outside Aac the encoder switches do not matter, and fhgBitrateMode is left as it is.
    if (!targetIs(model, Aac)) {
        setEnabled(model, QStringLiteral("audioQuality"), !bitrate);
        setEnabled(model, QStringLiteral("qualityStack"), !bitrate);
        setEnabled(model, kBitrate, bitrate);
        return;
    }
    const bool qaacQuality = flag(model, "useQaac") && !bitrate;
    const bool fhgQuality = flag(model, "useFhgAac") && !bitrate;
    // Fhg and qaac count as a chosen program only in quality mode. With useQaac and bitrateEncode
    // on and the other switches off, noProgram is therefore true.
    const bool noProgram = !(flag(model, "useNeroAAC") || flag(model, "useFDKAac") || flag(model, "useFaac")
                             || fhgQuality || qaacQuality);
    // aacAlac takes effect without a program or with qaac in quality mode, and then disables all
    // four controls below. With useFaac on and useQaac off it is ignored, and the controls follow
    // bitrateEncode.
    const bool alac = flag(model, "aacAlac") && (noProgram || qaacQuality);
    setEnabled(model, kBitrate, bitrate && !alac);
    setEnabled(model, QStringLiteral("fhgBitrateMode"), bitrate && !alac);
    setEnabled(model, QStringLiteral("audioQuality"), !bitrate && !alac);
    setEnabled(model, QStringLiteral("qualityStack"), !bitrate && !alac);
}

// The model must already hold the new format: several rules called here read it from there and not
// from the parameter.
void AudioInternalLogicService::targetFormatChanged(VidraxModel *model, const QString &target)
{
    sendMessage(AUDIO, QStringLiteral("targetFormat changed to"), target);
    // Done first, because adjustQualityEncode locks qualityEncode for Ac3, Dts and Opus without
    // leaving quality mode itself.
    if (!flag(model, "bitrateEncode"))
        setValue(model, QStringLiteral("bitrateEncode"), true);
    adjustQualityEncode(model);
    adjustAacVbrStack(model);

    const QStringList rates = sampleRatesFor(target);
    doSet(model, QStringLiteral("targetSamplerate"), kElements, rates.join(kChoiceSeparator));
    if (flag(model, "keepInputSampleRate") && !rates.isEmpty()) {
        // The analysed rate is compared as text, never used as a pattern.
        const QString label = text(model, "samplerateLabel");
        // A rate the format does not offer gives way to the first one in the list, not to the
        // nearest.
        const QString kept = rates.contains(label) ? label : rates.first();
        setValue(model, QStringLiteral("targetSamplerate"), kept);
    }
    // bitrateEncodeChanged applies the same condition from the other side, so both places must
    // agree.
    setEnabled(model, QStringLiteral("cbrMP3"), target == format(Mp3) && flag(model, "bitrateEncode"));
    setEnabled(model, QStringLiteral("useNeroAAC"), target == format(Aac));
    setEnabled(model, QStringLiteral("useQaac"), target == format(Aac));
    adjustAacProfileEnabled(model);
    // adjustAudioTargetBitrate does not do this in its Opus branch, so this call is what selects
    // the Opus page.
    adjustExtrasStack(model);
    int page = 0;
    if (target == format(Flac))
        page = 2;
    else if (target == format(Pcm))
        page = 1;
    setValue(model, QStringLiteral("emptyMode"), page);
    // Has to follow the sample rate, on which the Dts, Ac3 and qaac choices depend.
    adjustAudioTargetBitrate(model);
    adjustQualityStack(model);
}

// qualityEncode is written as the opposite of bitrateEncode, so the two modes exclude each other.
// bitrateEncode leads: adjustAacQualityEncode also leaves quality mode by setting it.
void AudioInternalLogicService::bitrateEncodeChanged(VidraxModel *model, bool value)
{
    setValue(model, QStringLiteral("qualityEncode"), !value);
    // Not final for Aac: adjustRateControls runs later and disables the field again where aacAlac
    // takes effect.
    setEnabled(model, kBitrate, value);
    setEnabled(model, QStringLiteral("cbrMP3"), value && targetIs(model, Mp3));
    adjustAacProfile(model);
    adjustRateControls(model);
    adjustAlac(model);
    adjustAacBitrateStack(model);
    // The mode decides whether the qaac table applies, so the list is rebuilt here.
    adjustAudioTargetBitrate(model);
}

// Only locks or frees the field; the input's rate is taken over in targetFormatChanged.
void AudioInternalLogicService::keepInputSampleRateChanged(VidraxModel *model, bool value)
{
    setEnabled(model, QStringLiteral("targetSamplerate"), !value);
}

// The value only goes to the trace; the rebuild reads what it needs from the model.
void AudioInternalLogicService::currentAudioChanged(VidraxModel *model, const QString &value)
{
    adjustAudioTargetBitrate(model);
    sendMessage(AUDIO, QStringLiteral("Current audio"), value);
}
