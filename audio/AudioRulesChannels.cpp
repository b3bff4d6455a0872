/*
 * Works out which mixing choice applies to the input and how many channels come out of it.
 * adjustDownMix derives downMix from upDownMix and the input's channel label, downMixChanged
 * derives targetChannelCount from downMix, and effectiveChannelCount applies the limits of mixing
 * choice and target format for the bitrate rules. The steps hand over through model fields, so the
 * mixing choice must be settled before bitrates are chosen.
 */
#include "audio/AudioInternalLogicService.h"

#include "audio/AudioRulesAccess.h"
#include "core/messaging/Messaging.h"


#include <algorithm>
#include <cmath>
#include <limits>

using namespace AudioRulesAccess;

int AudioInternalLogicService::channelsOfLabel(const QString &label)
{
    const QString trimmed = label.trimmed();
    if (trimmed == QLatin1String("?"))
        return 0;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return 0;
    // The label comes from the input's analysis: kept inside int.
    const double bounded = std::clamp(value, double(std::numeric_limits<int>::min()),
                                      double(std::numeric_limits<int>::max()));
    // The cast is defined only for values an int can hold, hence the clamp before it.
    return int(bounded);
}

// simplified() folds runs of whitespace, so blanks plus one is the number of words: " a  b c "
// gives 3. Empty text gives -1, which tells outputChannelCount to keep the input's count.
int AudioInternalLogicService::soxCustomChannelCount(const QString &text)
{
    const QString simplified = text.simplified();
    if (simplified.isEmpty())
        return -1;
    return simplified.count(QLatin1Char(' ')) + 1;
}

// 999 stands for no limit, so the result can go straight into a minimum. Custom ends there too, as
// its count comes from the remix text.
int AudioInternalLogicService::downMixChannelLimit(const QString &downMix)
{
    if (downMix == mix(DontChange))
        return 999;
    if (downMix == mix(Mono))
        return 1;
    if (isStereoMix(downMix))
        return 2;
    if (downMix == mix(To51))
        return 6;
    return 999;
}

int AudioInternalLogicService::outputChannelCount(const QString &downMix, int inputChannels,
                                                  bool downsampleDTSHD, const QString &soxCustom)
{
    // An input of unknown layout counts as stereo.
    const int input = inputChannels > 0 ? inputChannels : 2;
    // Only the DTS core of a 7.1 DTS-HD stream is kept: 5.1.
    const int kept = (input == 8 && downsampleDTSHD) ? 6 : input;
    if (downMix == mix(Mono))
        return 1;
    if (isStereoMix(downMix))
        return 2;
    if (downMix == mix(Custom)) {
        const int words = soxCustomChannelCount(soxCustom);
        return words == -1 ? kept : words;
    }
    return kept;
}

// Label, DTS-HD switch and remix text are read from the model and must be current; only the mixing
// choice is passed in.
void AudioInternalLogicService::downMixChanged(VidraxModel *model, const QString &downMix)
{
    const int channels = outputChannelCount(downMix, channelsOfLabel(text(model, "audioChannelLabel")),
                                            flag(model, "downsampleDTSHD"),
                                            model->getValue(QStringLiteral("soxCustom")).toString());
    setValue(model, QStringLiteral("soxCustomStack"), downMix == mix(Custom) ? 1 : 0);
    setValue(model, QStringLiteral("targetChannelCount"), QString::number(channels));
}

// upDownMix holds the wish, downMix what suits this input; only downMix is written. An unknown
// layout, DontChange and Custom pass through unchanged.
void AudioInternalLogicService::adjustDownMix(VidraxModel *model)
{
    sendMessage(AUDIO, QStringLiteral(" adjustDownMix"));
    const QString label = model->getValue(QStringLiteral("audioChannelLabel")).toString().trimmed();
    const QString chosen = text(model, "upDownMix");
    const auto write = [&](const char *trace, const QString &downMix) {
        sendMessage(AUDIO, QString::fromLatin1(trace), downMix);
        setValue(model, QStringLiteral("downMix"), downMix);
    };
    if (label == QLatin1String("?") || chosen == mix(DontChange) || chosen == mix(Custom)) {
        write(" downMix(1)", chosen);
        return;
    }
    const int channels = channelsOfLabel(label);
    // With one channel Mono needs no mixing, ToStereo is kept, and anything else, such as To51,
    // becomes Mono.
    if (channels == 1) {
        if (chosen == mix(Mono))
            write(" downMix(2)", mix(DontChange));
        else if (chosen == mix(ToStereo))
            write(" downMix(4)", chosen);
        else
            write(" downMix(3)", mix(Mono));
    } else if (channels == 2) {
        // A stereo input mixed to mono is what the user asked for.
        if (chosen == mix(Mono))
            write(" downMix(6)", mix(Mono));
        else
            write(" downMix(5)", mix(ToStereo));
    } else if (channels <= 6) {
        // Labels read as 0 or less end up here as well.
        if (chosen == mix(To51))
            write(" downMix(7)", mix(DontChange));
        else
            write(" downMix(8)", chosen);
    } else {
        write(" downMix(9)", chosen);
    }
}

// Six unmixed channels to mp3 give 2. Eight unmixed channels give 6 for a dts input or a Dts or
// Ac3 target, otherwise 8. The rest is capped by the mixing choice.
int AudioInternalLogicService::effectiveChannelCount(const VidraxModel *model) const
{
    const QString target = text(model, "audioTargetFormat");
    const QString downMix = text(model, "downMix");
    const int channels = number(model, "targetChannelCount");
    // Mono is excluded because it would otherwise report 2 instead of 1.
    if (channels > 2 && target == format(Mp3) && !isStereoMix(downMix) && downMix != mix(Mono))
        return 2;
    if (channels > 6 && downMix == mix(DontChange)) {
        const bool dtsInput = text(model, "audioFormatLabel").contains(QLatin1String("dts"), Qt::CaseInsensitive);
        return (dtsInput || target == format(Dts) || target == format(Ac3)) ? 6 : channels;
    }
    return std::min(downMixChannelLimit(downMix), channels);
}

void AudioInternalLogicService::traceAudioChannels(const VidraxModel *model) const
{
    const int channels = outputChannelCount(text(model, "downMix"),
                                            channelsOfLabel(text(model, "audioChannelLabel")),
                                            flag(model, "downsampleDTSHD"),
                                            model->getValue(QStringLiteral("soxCustom")).toString());
    sendMessage(AUDIO, QStringLiteral("audioChannels"), channels);
}

// adjustDownMix goes first, since the effective channel count behind the bitrates depends on
// downMix.
void AudioInternalLogicService::audioChannelChanged(VidraxModel *model, const QString &label)
{
    if (flag(model, "keepDownMix"))
        return;
    sendMessage(AUDIO, QStringLiteral("audioChannelChanged"), label);
    adjustDownMix(model);
    adjustAacProfile(model);
    adjustAudioTargetBitrate(model);
}

// Releasing the lock catches up on label changes ignored meanwhile. audioChannelChanged tests
// keepDownMix in the model, so the model must already hold the new value.
void AudioInternalLogicService::keepDownMixChanged(VidraxModel *model, bool value)
{
    if (!value)
        audioChannelChanged(model, model->getValue(QStringLiteral("audioChannelLabel")).toString());
    setEnabled(model, QStringLiteral("upDownMix"), !value);
    setEnabled(model, QStringLiteral("soxCustom"), !value);
}

void AudioInternalLogicService::targetChannelCountChanged(VidraxModel *model)
{
    adjustAacProfile(model);
    adjustAudioTargetBitrate(model);
}

// The parameter hides the reader of the same name, hence the qualified call below. It is only
// traced; downMixChanged takes the remix text from the model.
void AudioInternalLogicService::soxCustomChanged(VidraxModel *model, const QString &text)
{
    // The remix text decides the channel count while it is in use.
    const QString downMix = AudioRulesAccess::text(model, "downMix");
    if (downMix == mix(Custom))
        downMixChanged(model, downMix);
    adjustAacProfile(model);
    sendMessage(AUDIO, QStringLiteral("soxCustomChanged"), text);
}
