#pragma once

#include "core/model/VidraxModel.h"

#include <QSet>
#include <QString>
#include <QStringList>

class VidraxModelService;

// Every setting and every piece of state of the audio tab, addressed by field
// name (object name "AudioModel"). The fields, in the order they are created:
//
// source and current stream:
//   audioInput, grabDelay, currentAudio (list, filled by the mediator),
//   reencodeAudio, reencodeGroup (carries an enabled state only)
// target format, encoder choice, rate control:
//   audioTargetFormat, useNeroAAC, useAften, emptyMode, audioTargetBitrate,
//   bitrateEncode, qualityEncode, cbrMP3, audioQuality, keepInputSampleRate,
//   targetSamplerate, audioGain, autoAudioGain, manualAudioGain,
// queue and delay:
//   audioQueue (entries joined by " ### ", see AudioQueueEntry.h), audioDelay,
//   aacProfile, audioOnlyPreview, downsampleDTSHD, downsampleTrueHDtoAC3,
//   autoPassthrough, stackedExtras,
// facts of the current stream, shown in labels:
//   audioLangLabel, audioIDLabel, audioFormatLabel, audioBitrateLabel,
//   audioChannelLabel, samplerateLabel, videoDelayLabel,
// profiles, sources and automatic routines:
//   audioProfiles (list of profile names), multiInput, currentSource,
//   needsFFmpeg, clearOnAVInputChange, customAddCurrent, customAddAll,
// channels, pages, speed:
//   upDownMix (the user's choice), downMix (the effective mixing), audioUpDown,
//   stackedAudio, signalHeAac, audioEncoding, audioFiltering, changeAudioSpeed,
//   audioSpeedFrom, audioSpeedTo, adjustPitch, audioEncFilterStack,
// Matroska flags and followed global settings:
//   mkvDefault, mkvDefaultForNewSource, ignoreInputOfSourceDelay,
//   passthoughMkvFlags,
// qaac, channel count, pcm, dts:
//   useQaac, aacAlac, qaacBitrateMode, targetChannelCount, keepDownMix,
//   wavCoding, wavContainer, dtsByteSwap, main_audioHandling,
//   fixInputStreamWithDelayCut,
// stretch:
//   stretchLabel, useMkvStretch, mkvStretchHandling, mkvStretchValue,
//   containerFps, streamFps,
// flac, sox remix, fhgaacenc, aac stacks:
//   flacCompLevel, compensateAacEncDelay, soxCustomStack, soxCustom,
//   fhgaacStack, useFhgAac (a plain field read as a truth value),
//   aacBitrateStack, fhgBitrateMode, aacVBRAbcStack, fhgVbrMode,
// encoder availability:
//   oggAvailable, dcaAvailable, aacAvailable, aftenAvailable, ac3Available,
//   neroAvailable, fhgAvailable, qaacAvailable, opusAvailable, mp3Available,
//   faacAvailable, fdkAvailable,
// quality and encoder options:
//   qualityStack, lameVBR, opusTargetBitrate, faacQuality, useLame, useFaac,
//   oggQuality, mkvForcedAudio, dynamicRangeCompressionMode, useFDKAac,
//   dynamicRangeCompressionStack, dynamicRangeCompressionRange,
//   dynamicRangeCompressionLimit, opusComplexity, opusFrameSize,
//   opusExpectedLoss, opusMaxDelay, opusUncoupled,
// pitch, aften, misc page:
//   changePitch, pitchMulValue, pitchDivValue, useDownMix, aftenDRCSignal,
//   aftenDNorm, aftenStack, adjustDelayWithSpeedChange, menus,
//   audioDialNormLabel, adjustToInputDialNorm, useSpeedUpTweak, speedUpTweak,
//   gainMethod, autoMp4DelayCutFix,
// FLACCL and the rest:
//   useFlacCL, flacclCpuThreads, setFlacCLType, flacclOpenCLType,
//   setFlacCLPlatform, flacclOpenCLPlatform, flacBitsPerSample,
//   limitAudioAllLang, autoAddPassthrough, autoAddBefore, ffmpegHasFdkAac
//
// The audio logic service (given to the constructor) keeps the fields
// consistent. The model itself follows the global, muxing and input models by
// their object names and field names only.
//
// "soxCustom" is free text that ends up as sox arguments and also arrives
// from defaults files and profiles that others may have written; whatever sets
// it, a text that is not a sox remix channel list is refused (the field
// keeps its value) and the user is told.
class AudioModel : public VidraxModel
{
    Q_OBJECT
public:
    explicit AudioModel(QObject *parent = nullptr, VidraxModelService *logicService = defaultLogicService());
    ~AudioModel() override;

    // The rules every audio model registers unless told otherwise.
    static VidraxModelService *defaultLogicService();

    // Fields that only carry state of the current input or of the tab; the
    // tab excludes them from the XML form, so defaults files and profiles
    // neither write nor read them.
    static QStringList xmlExcludedFields();

    // A custom remix text the model takes: empty (no custom remix) or a sox
    // remix channel list as core/helpers/SoxRemix.h describes it; outer
    // blanks do not count.
    static bool isSoxRemix(const QString &text);
    // The remix words as separate arguments, split by the command-text
    // module; empty when the text is no remix channel list.
    static QStringList soxRemixWords(const QString &text);

    // The three ways of following another model; each write runs the logic
    // service and is announced on its own.
    void adjustToGlobal(const VidraxModel *global);
    void adjustToMuxing(const VidraxModel *muxing);
    void adjustToMain(const VidraxModel *mainTab);

public slots:
    void adjustToModel(const VidraxModel *other) override;
    void doUpdate(const VidraxModel *model, const QSet<QString> &changes) override;

private:
    void initFields();
};
