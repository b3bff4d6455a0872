#pragma once

#include "core/model/VidraxModelService.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class VidraxModel;

// The consistency rules of the audio settings (AudioModel): which formats,
// bitrates, sample rates and profiles are offered, which options are enabled,
// which pages are shown, the output channel count, the stretch and speed
// values and the Matroska default flag of the next queue entry.
//
// One process-wide object, registered by AudioModel only. It keeps no state:
// every rule reads the model and writes back through setValue/setEnabled/doSet,
// which call this service again, nested, before the rule's next step. The
// order of the steps inside the rules is therefore part of their behaviour.
//
// The rules are grouped by topic below; each group lives in the source file it names.
class AudioInternalLogicService : public VidraxModelService
{
public:
    AudioInternalLogicService();
    ~AudioInternalLogicService() override;

    // The one instance AudioModel registers.
    static AudioInternalLogicService *instance();

    // Field dispatch and the encoder rules (AudioRulesDispatch.cpp).
    void handleFieldChange(VidraxModel *model, const QString &field, const QString &property,
                           const QVariant &value) override;
    bool handleGeneralChanges(VidraxModel *model, const QString &field, const QVariant &value);
    bool handleStreamChanges(VidraxModel *model, const QString &field, const QVariant &value);
    bool handleEncoderChanges(VidraxModel *model, const QString &field, const QVariant &value);
    bool handleOptionChanges(VidraxModel *model, const QString &field, const QVariant &value);
    bool handleAutoAddChanges(VidraxModel *model, const QString &field, const QVariant &value);

    void adjustTargetFormats(VidraxModel *model);
    void adjustQualityEncode(VidraxModel *model);
    void adjustAacQualityEncode(VidraxModel *model);
    void adjustQualityStack(VidraxModel *model);
    void adjustDrcStack(VidraxModel *model, const QString &mode);
    void changePitchChanged(VidraxModel *model, bool value);
    void adjustAftenStack(VidraxModel *model, bool value);
    void adjustDialNorm(VidraxModel *model);
    void adjustSpeedUpTweak(VidraxModel *model, bool value);
    void adjustAutoAddBefore(VidraxModel *model, bool value);
    static bool hasAacEncoder(const VidraxModel *model);

    // Bitrate, quality and sample-rate rules (AudioRulesBitrate.cpp).
    void adjustAudioTargetBitrate(VidraxModel *model);
    void adjustDtsBitrates(VidraxModel *model, int channels);
    void adjustAacBitrates(VidraxModel *model, int channels);
    void adjustAc3Bitrates(VidraxModel *model, int channels);
    void adjustOpusBitrateRange(VidraxModel *model, int channels);
    void adjustMp3Bitrates(VidraxModel *model);
    void adjustOggBitrates(VidraxModel *model);
    void adjustExtrasStack(VidraxModel *model);
    void adjustRateControls(VidraxModel *model);
    void targetFormatChanged(VidraxModel *model, const QString &format);
    void bitrateEncodeChanged(VidraxModel *model, bool value);
    void keepInputSampleRateChanged(VidraxModel *model, bool value);
    void currentAudioChanged(VidraxModel *model, const QString &value);
    // The bitrates qaac accepts for the model's profile, sample rate and
    // channel count; empty when the table has no such combination.
    static QStringList qaacBitrates(const VidraxModel *model);
    // The DTS bitrate choices for a channel count and sample rate.
    static QStringList dtsBitrateChoices(int channels, int sampleRate);
    // The AC-3 bitrate choices for a channel count and sample rate.
    static QStringList ac3BitrateChoices(int channels, int sampleRate);
    // What replaces a bitrate that new choices no longer hold: the smallest
    // choice at or above it, else the largest choice. Never a value outside
    // the choices; an empty text when there are none.
    static QString fallbackBitrate(const QStringList &choices, const QString &previous);

    // Channel and downmix rules (AudioRulesChannels.cpp).
    void downMixChanged(VidraxModel *model, const QString &downMix);
    void adjustDownMix(VidraxModel *model);
    int effectiveChannelCount(const VidraxModel *model) const;
    void traceAudioChannels(const VidraxModel *model) const;
    void audioChannelChanged(VidraxModel *model, const QString &label);
    void keepDownMixChanged(VidraxModel *model, bool value);
    void targetChannelCountChanged(VidraxModel *model);
    void soxCustomChanged(VidraxModel *model, const QString &text);
    // The output channel count of a mixing choice: the one rule for
    // targetChannelCount, shared with the audio source handling.
    // inputChannels of 0 or less means "not known" and counts as stereo.
    static int outputChannelCount(const QString &downMix, int inputChannels, bool downsampleDTSHD,
                                  const QString &soxCustom);
    // The input channel count a channel label stands for ("?" is stereo).
    static int channelsOfLabel(const QString &label);
    // Words of a sox remix text (one per output channel); -1 when it is empty.
    static int soxCustomChannelCount(const QString &text);
    static int downMixChannelLimit(const QString &downMix);

    // Stretch, speed and default-track rules (AudioRulesStretch.cpp).
    void adjustMkvStretch(VidraxModel *model);
    void adjustSpeedChange(VidraxModel *model, double value, bool inverted);
    void useMkvStretchChanged(VidraxModel *model, bool value);
    void changeAudioSpeedChanged(VidraxModel *model, bool value);
    void audioQueueChanged(VidraxModel *model, const QString &queue);
    void adjustMkvDefault(VidraxModel *model, const QString &queue);

    // aac encoder, profile and ALAC rules (AudioRulesAac.cpp).
    void useNeroAACChanged(VidraxModel *model, bool value);
    void useQaacChanged(VidraxModel *model, bool value);
    void useFhgAacChanged(VidraxModel *model, bool value);
    void useFaacChanged(VidraxModel *model, bool value);
    void useFdkAacChanged(VidraxModel *model, bool value);
    void fhgBitrateModeChanged(VidraxModel *model);
    void aacAlacChanged(VidraxModel *model, bool value);
    void adjustAlac(VidraxModel *model);
    void adjustAacBitrateStack(VidraxModel *model);
    void adjustAacVbrStack(VidraxModel *model);
    void adjustAacProfileEnabled(VidraxModel *model);
    void setAacProfileElements(VidraxModel *model, bool qaac, bool nero, bool fhg, bool fdk, int channels);
    static bool isHeAacProfile(const VidraxModel *model);
    void adjustAacProfile(VidraxModel *model);

    // FLACCL, page, gain and input rules (AudioRulesMisc.cpp).
    void useFlacCLChanged(VidraxModel *model, bool value);
    void setFlacCLTypeChanged(VidraxModel *model, bool value);
    void setFlacCLPlatformChanged(VidraxModel *model, bool value);
    void audioEncodingChanged(VidraxModel *model, bool value);
    void audioFilteringChanged(VidraxModel *model, bool value);
    void adjustEncFilterStack(VidraxModel *model);
    void reencodeAudioChanged(VidraxModel *model, bool value);
    void manualAudioGainChanged(VidraxModel *model, bool value);
    void autoAudioGainChanged(VidraxModel *model, bool value);
    void audioInputChanged(VidraxModel *model, const QString &path);
    void multiInputChanged(VidraxModel *model, const QString &inputs);
};
