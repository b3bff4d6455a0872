#include "audio/AudioModelMediator.h"

#include "core/helpers/AspectRatios.h"
#include "core/inputtree/ContainerNode.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/Messaging.h"
#include "core/tables/Vocabularies.h"

namespace {

QString truthText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

QString AudioModelMediator::getEncoder(const QString &format, bool isOpus)
{
    if (format == QLatin1String("aac")) {
        if (getBool(QStringLiteral("useNeroAAC")))
            return QStringLiteral("nero");
        if (getBool(QStringLiteral("useQaac")))
            return QStringLiteral("qaac");
        if (getBool(QStringLiteral("useFhgAac")))
            return QStringLiteral("fhgaacenc");
        if (getBool(QStringLiteral("useFaac")))
            return QStringLiteral("FAAC");
        if (getBool(QStringLiteral("useFDKAac")))
            return QStringLiteral("FDK");
        if (getBool(QStringLiteral("aacAvailable")))
            return QStringLiteral("faac"); // ffmpeg's own encoder
        sendMessage(ERROR, tr("FFmpeg does not support aac encoding -> use another encoder!"));
        return QStringLiteral("ERROR");
    }
    if (format == QLatin1String("mp3"))
        return getBool(QStringLiteral("useLame")) ? QStringLiteral("LAME") : QStringLiteral("ffmpeg");
    if (isOpus)
        return QStringLiteral("opus");
    if (format == QLatin1String("ac3")) {
        const bool aften = getBool(QStringLiteral("useAften"));
        if (!aften && !getBool(QStringLiteral("ac3Available"))) {
            sendMessage(ERROR, tr("Your ffmpeg does not support ac3 encoding -> use aften encoder!"));
            return QStringLiteral("ERROR");
        }
        return aften ? QStringLiteral("aften") : QString();
    }
    if (format == QLatin1String("flac") && getBool(QStringLiteral("useFlacCL")))
        return QStringLiteral("flaccl");
    if (format == QLatin1String("ogg"))
        return QStringLiteral("ogg");
    return QString();
}

void AudioModelMediator::getAudioExtra(const QString &format, QString &extra, QString &extra2, int channelCount)
{
    sendMessage(AUDIO, QStringLiteral(" ")
                           + QStringLiteral("getAudioExtra(%1, %2, %3, %4)")
                                 .arg(format, extra, extra2, QString::number(channelCount)));
    const QString label = getString(QStringLiteral("audioFormatLabel")).toLower();
    if (format == QLatin1String("aac")) {
        sendMessage(AUDIO, QStringLiteral("  for aac audio"));
        const bool bitrate = getBool(QStringLiteral("bitrateEncode"));
        const bool qaac = getBool(QStringLiteral("useQaac"));
        const bool fhg = getBool(QStringLiteral("useFhgAac"));
        const bool faac = getBool(QStringLiteral("useFaac"));
        const bool fdk = getBool(QStringLiteral("useFDKAac"));
        const bool nero = getBool(QStringLiteral("useNeroAAC"));
        sendMessage(AUDIO, QStringLiteral("   bitrateEncode"), bitrate);
        sendMessage(AUDIO, QStringLiteral("   qaac"), qaac);
        sendMessage(AUDIO, QStringLiteral("   fhg"), fhg);
        sendMessage(AUDIO, QStringLiteral("   faac"), faac);
        sendMessage(AUDIO, QStringLiteral("   fdkdaac"), fdk);
        sendMessage(AUDIO, QStringLiteral("   nero"), nero);
        const bool none = !nero && !fdk && !faac && !fhg && !qaac;
        sendMessage(AUDIO, QStringLiteral("   none"), none);
        const bool alac = (none || qaac) && !bitrate && getBool(QStringLiteral("aacAlac"));
        sendMessage(AUDIO, QStringLiteral("   alac"), alac);
        if (alac) {
            extra2 = QStringLiteral("alac");
            return;
        }
        if (qaac)
            extra2 = getString(QStringLiteral("qaacBitrateMode"));
        else if (fhg)
            extra2 = getString(QStringLiteral("fhgBitrateMode"));
        extra = getString(QStringLiteral("aacProfile"));
        if (channelCount <= 1 && extra == aacProfiles.value(2))
            sendMessage(POPUP, tr("Sorry, high efficiency v2 aac needs at least 2 channels!"));
    } else if (format == QLatin1String("mp3")) {
        extra = getString(QStringLiteral("cbrMP3"));
    } else if (getBool(QStringLiteral("downsampleDTSHD")) && label.contains(QLatin1String("dts-hd"))) {
        extra = QStringLiteral("downsampleDTSHD");
    } else if (getBool(QStringLiteral("downsampleTrueHDtoAC3")) && label.contains(QLatin1String("truehd"))
               && (label.contains(QLatin1String("ac-3")) || label.contains(QLatin1String("ac3")))) {
        extra = QStringLiteral("downsampleTrueHDtoAC3");
    } else if (format == QLatin1String("pcm")) {
        extra = getString(QStringLiteral("wavContainer"));
    }
    sendMessage(AUDIO, QStringLiteral(" -> extras") + extra);
}

void AudioModelMediator::checkResampling(StreamNode *stream, QString &sourceRate, QString &outputRate,
                                         QString &resample)
{
    sendMessage(AUDIO, QStringLiteral(" checking if resample is needed"));
    sourceRate = stream->getValue(QStringLiteral("Sample rate")).trimmed();
    sendMessage(AUDIO, QStringLiteral("  input sample rate") + sourceRate);
    outputRate = getBool(QStringLiteral("keepInputSampleRate")) ? sourceRate
                                                                 : getString(QStringLiteral("targetSamplerate")).trimmed();
    sendMessage(AUDIO, QStringLiteral("  target sample rate") + outputRate);
    const QString format = getString(QStringLiteral("audioTargetFormat")).toLower();
    const bool limited = format == QLatin1String("dts") || format == QLatin1String("ogg")
                         || format == QLatin1String("ac3") || format == QLatin1String("mp3");
    if (limited && outputRate.toInt() > 48000) {
        sendMessage(AUDIO, QStringLiteral("  enforcing 48kHz sample rate or below for") + format);
        outputRate = QStringLiteral("48000");
        resample = QStringLiteral("true");
        sendMessage(AUDIO, QStringLiteral(" -> resampling") + resample);
        return;
    }
    if (sourceRate.toInt() == outputRate.toInt()) {
        sendMessage(AUDIO, QStringLiteral("  input&output sample rate are equal, no resampling necessary"));
        outputRate = sourceRate;
        resample = QStringLiteral("false");
        sendMessage(AUDIO, QStringLiteral(" -> resampling") + resample);
        return;
    }
    sendMessage(AUDIO, QStringLiteral("  input and output sampling rate differ"));
    sendMessage(AUDIO, QStringLiteral(" -> resampling: true"));
}

QString AudioModelMediator::getGain() const
{
    if (getBool(QStringLiteral("autoAudioGain")))
        return aacProfiles.last();
    return getString(QStringLiteral("audioGain"));
}

QString AudioModelMediator::rateFieldOf(const QString &format, bool bitrate) const
{
    if (format == QLatin1String("flac"))
        return QStringLiteral("flacCompLevel");
    if (format == QLatin1String("pcm"))
        return QStringLiteral("wavCoding");
    if (bitrate) {
        if (format == QLatin1String("aac") && getBool(QStringLiteral("useFhgAac"))
            && getString(QStringLiteral("fhgBitrateMode")) == fhgBitrateModes.value(1))
            return QStringLiteral("fhgVbrMode");
        if (format == QLatin1String("opus"))
            return QStringLiteral("opusTargetBitrate");
        return QStringLiteral("audioTargetBitrate");
    }
    if (format == QLatin1String("mp3") && getBool(QStringLiteral("useLame")))
        return QStringLiteral("lameVBR");
    if (format == QLatin1String("aac") && getBool(QStringLiteral("useFaac")))
        return QStringLiteral("faacQuality");
    if (format == QLatin1String("ogg"))
        return QStringLiteral("oggQuality");
    return QStringLiteral("audioQuality");
}

void AudioModelMediator::getRateControl(const QString &format, QString &mode, QString &value)
{
    if (format == QLatin1String("flac")) {
        mode = QStringLiteral("quality");
        value = getString(rateFieldOf(format, false));
        return;
    }
    mode = getBool(QStringLiteral("bitrateEncode")) ? QStringLiteral("bitrate") : QStringLiteral("quality");
    value = getString(rateFieldOf(format, mode == QLatin1String("bitrate")));
}

void AudioModelMediator::showRateControl(const QString &format, const QString &mode, const QString &value)
{
    const bool bitrate = mode == QLatin1String("bitrate");
    if (format != QLatin1String("flac") && format != QLatin1String("pcm")) {
        if (mode != QLatin1String("quality") && !bitrate)
            return;
        if (getBool(QStringLiteral("bitrateEncode")) != bitrate)
            setValue(QStringLiteral("bitrateEncode"), bitrate);
    }
    showSetting(rateFieldOf(format, bitrate), value);
}

void AudioModelMediator::showSetting(const QString &field, const QString &value)
{
    if (value.isEmpty())
        return;
    // A field of no list (a number) offers what it is set to.
    QStringList offered = getElements(field);
    offered.removeAll(QString());
    if (!offered.isEmpty() && !offered.contains(value))
        return;
    if (getString(field) != value)
        setValue(field, value);
}

QString AudioModelMediator::getDownMix(const QString &label, const QString &format, QString &channels, int count,
                                       bool &reduced)
{
    sendMessage(AUDIO, QStringLiteral(" get stereo or mono downMix,..."));
    QString mix = getString(QStringLiteral("downMix"));
    sendMessage(AUDIO, QStringLiteral("  downmix selected") + mix);
    if (mix == downmixModes.value(9)) {
        sendMessage(AUDIO, QStringLiteral(" -> downmix is set to custom, trusting user") + mix);
        return mix;
    }
    sendMessage(AUDIO, QStringLiteral("  input channel count") + channels);
    const bool toStereo = mix.startsWith(QLatin1String("toStereo"));
    const bool toMono = mix == downmixModes.value(1);
    if (label == QLatin1String("dts-ma") && (channels == QLatin1String("8") || channels == QLatin1String("7.1"))) {
        sendMessage(AUDIO, QStringLiteral("   Vidrax got no audio decoder which can decode ") + label
                               + QStringLiteral(" with ") + channels + QStringLiteral(" channels"));
        channels = QStringLiteral("6");
        reduced = true;
        if (!toStereo && !toMono) {
            sendMessage(AUDIO, QStringLiteral(" -> downMixing to5.1"));
            mix = downmixModes.value(8);
        }
    }
    if (format == QLatin1String("aac") && !toStereo && channels != QLatin1String("2")) {
        QString profile = getString(QStringLiteral("aacProfile"));
        if (profile == aacProfiles.value(3)) {
            if (getBool(QStringLiteral("bitrateEncode"))) {
                if (getInt(QStringLiteral("audioTargetBitrate")) <= 32) {
                    sendMessage(AUDIO, QStringLiteral("  assuming he-aac v2 due to low bitrate"));
                    profile = aacProfiles.value(2);
                }
            } else if (getInt(QStringLiteral("audioQuality")) <= 16) {
                sendMessage(AUDIO, QStringLiteral("  assuming he-aac v2 due to low quality value"));
                profile = aacProfiles.value(2);
            }
        }
        if (profile == aacProfiles.value(2)) {
            sendMessage(AUDIO, QStringLiteral(" -> is he-aac and needs stereo"));
            return downmixModes.value(2);
        }
    }
    if (!toStereo && !toMono && count > 2 && format == QLatin1String("mp3")) {
        mix = downmixModes.value(2);
        sendMessage(AUDIO, QStringLiteral("  enforcing toStereo downmix for mp3 audio,..."));
    } else if ((toMono || channels == QLatin1String("1")) && label.startsWith(QLatin1String("dts"), Qt::CaseInsensitive)) {
        mix = downmixModes.value(2);
        sendMessage(AUDIO, QStringLiteral("  enforcing toStereo upmix for dts mono audio,..."));
    } else if (!toMono && count <= 2) {
        mix = downmixModes.value(0);
        sendMessage(AUDIO, QStringLiteral("  enforcing downmix to 'none',..."));
    }
    sendMessage(AUDIO, QStringLiteral(" -> downMix") + mix);
    return mix;
}

QString AudioModelMediator::getSignalHeAac(QString &format, bool neroLowQuality)
{
    if (format == QLatin1String("aac"))
        return truthText(getBool(QStringLiteral("signalHeAac")) || neroLowQuality);
    if (format == QLatin1String("he-aac")) {
        format = QStringLiteral("aac");
        return QStringLiteral("true");
    }
    return QStringLiteral("false");
}

QString AudioModelMediator::getStretch() const
{
    if (!getBool(QStringLiteral("useMkvStretch")))
        return QString();
    QString stretch = getString(QStringLiteral("stretchLabel"));
    if (stretch.isEmpty() || stretch == QLatin1String("?"))
        stretch = QStringLiteral("1/1");
    const QString handling = getString(QStringLiteral("mkvStretchHandling"));
    if (handling == stretchHandlingModes.value(2)) {
        // Only a fraction can be turned round; anything else gives no stretch.
        const QStringList parts = stretch.split(QLatin1Char('/'));
        if (parts.size() != 2)
            return QString();
        return parts.at(1) + QLatin1Char('/') + parts.at(0);
    }
    if (handling == stretchHandlingModes.value(1))
        return stretch;
    if (handling == stretchHandlingModes.value(7) || handling == stretchHandlingModes.value(5))
        return decimalToFraction(getDouble(QStringLiteral("mkvStretchValue")));
    return QString();
}

QString AudioModelMediator::getDvdTitlePath() const
{
    if (m_avContainer && m_avContainer->type() == QLatin1String("DVD") && m_avContainer == m_audioContainer)
        return QString(m_avContainer->input()).remove(QStringLiteral("Title_"));
    return QString();
}

QString AudioModelMediator::isInVideoContainer() const
{
    if (!m_avContainer || m_avContainer != m_audioContainer)
        return QStringLiteral("false");
    return truthText(!m_avContainer->videoStreams().isEmpty());
}
