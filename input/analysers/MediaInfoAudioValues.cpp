// The audio line chain: one trimmed line of an audio section of MediaInfo's
// --Full output at a time. Its main work is naming the audio format with the
// short lower-case names the program compares against ("ac-3", "aac",
// "he-aac", "dts", "dts-es", "dts-hd", "mp1", "mp2", "mp3", "mpa").
//
// Today's MediaInfo writes bit rates as "192 kb/s", raw durations as
// "2016.000000", and describes MPEG audio by "Format profile : Layer 2"
// instead of a codec line; those forms are read as well.

#include "input/analysers/MediaInfoAnalyser.h"
#include "input/analysers/MediaInfoText.h"
#include "input/analysers/ToolOutputText.h"

#include "core/helpers/CheckedNumbers.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/tables/Vocabularies.h"

#include <algorithm>
#include <cmath>

namespace {

using ToolOutputText::afterColon;

bool isBitRateWithUnit(const QString &line)
{
    return line.startsWith(QLatin1String("Bit rate"))
           && (line.endsWith(QLatin1String("bps"), Qt::CaseInsensitive) || line.endsWith(QLatin1String("b/s")));
}

// kb/s per unit of a bit rate text ("9 837 b/s", "96.0 kb/s", "640 Kbps",
// "1.5 Mb/s"); 0 for a text without a known unit.
double kilobitsPerUnit(const QString &unit)
{
    const QString lower = unit.toLower();
    if (lower == QLatin1String("b/s") || lower == QLatin1String("bps"))
        return 0.001;
    if (lower == QLatin1String("kb/s") || lower == QLatin1String("kbps"))
        return 1;
    if (lower == QLatin1String("mb/s") || lower == QLatin1String("mbps"))
        return 1000;
    return 0;
}

// "Codec" lines other than the codec id; today's "Codec configuration box"
// names a container box, no codec.
bool isCodecLine(const QString &line)
{
    return line.startsWith(QLatin1String("Codec")) && !line.startsWith(QLatin1String("Codec ID"))
           && !line.startsWith(QLatin1String("Codec configuration"));
}

} // namespace

void MediaInfoAnalyser::readAudioLine(const QString &line)
{
    const auto empty = [this](const char *key) { return value(QLatin1String(key)).isEmpty(); };
    if ((line.startsWith(QLatin1String("Delay relative to video")) || line.startsWith(QLatin1String("Video delay"))
         || line.startsWith(QLatin1String("Video0 delay")))
        && empty("audio_delay")) {
        setValueIfUnset(QStringLiteral("audio_delay"), line);
        return;
    }
    // The priming an mp4 edit list skips: the raw stream taken out of the
    // file still holds it.
    if (line.startsWith(QLatin1String("Source_Delay ")) || line.startsWith(QLatin1String("Source_Delay\t"))) {
        setIfPrefixedAndEmpty(line, QStringLiteral("Source_Delay"), QStringLiteral("audio_sourceDelay"));
        return;
    }
    if (setIfPrefixedAndEmpty(line, QStringLiteral("Delay"), QStringLiteral("audio_delayOnly"))
        || setIfPrefixedAndEmpty(line, QStringLiteral("dialnorm"), QStringLiteral("audio_dialNorm")))
        return;
    if (line.startsWith(QLatin1String("Sampling rate")) && empty("audio_samplerate")) {
        QString rate = line;
        if (rate.contains(QLatin1String(" / ")))
            rate = rate.left(rate.indexOf(QLatin1Char('/'))).trimmed();
        setValueIfUnset(QStringLiteral("audio_samplerate"), rate);
        return;
    }
    if (setIfPrefixedAndEmpty(line, QStringLiteral("Bit depth"), QStringLiteral("audio_bitDepth")))
        return;
    if ((line.startsWith(QLatin1String("Channel(s)")) || line.startsWith(QLatin1String("Channel count")))
        && empty("audio_channels")) {
        readAudioChannels(QString(line).remove(QStringLiteral("channels")));
        return;
    }
    if (line.startsWith(QLatin1String("Channel positions"))) {
        readChannelPositions(line);
        return;
    }
    if (isBitRateWithUnit(line)) {
        readAudioBitrate(line);
        return;
    }
    if (line.startsWith(QLatin1String("Duration")) && empty("audio_length")) {
        readAudioDuration(line);
        return;
    }
    if (line.startsWith(QLatin1String("Language")) && empty("audio_language")) {
        setAudioLanguage(line);
        return;
    }
    if (line.startsWith(QLatin1String("Title"))) {
        // An mp4 track named in its user data and its handler alike (as
        // ffmpeg writes it) is listed with both, joined by " / ": one name.
        const QString title = afterColon(line);
        const QStringList parts = title.split(QStringLiteral(" / "));
        if (parts.size() > 1 && parts.count(parts.first()) == parts.size())
            setValueIfUnset(QStringLiteral("audio_title"), QStringLiteral("Title : ") + parts.first());
        else
            setValueIfUnset(QStringLiteral("audio_title"), line);
        return;
    }
    if (line.startsWith(QLatin1String("Format  ")) && empty("audio_format")) {
        readAudioFormat(line);
        return;
    }
    if (setIfPrefixed(line, QStringLiteral("Muxing mode"), QStringLiteral("audio_muxingmode")))
        return;
    if (line.startsWith(QLatin1String("Format profile"))) {
        readAudioFormatProfile(line);
        return;
    }
    if (line.startsWith(QLatin1String("Format settings, SBR")) || line.startsWith(QLatin1String("Format_Settings_SBR"))
        || line.startsWith(QLatin1String("Commercial name"))) {
        readAudioSbr(line);
        return;
    }
    if (isCodecLine(line))
        readAudioCodec(line);
}

void MediaInfoAnalyser::readAudioChannels(const QString &line)
{
    QString channels = afterColon(line);
    if ((value(QStringLiteral("audio_format")) == QLatin1String("dts-hd")
         || value(QStringLiteral("audio_codec")) == QLatin1String("aac lc-sbr-ps"))
        && channels.contains(QLatin1Char('/')))
        channels = channels.left(channels.indexOf(QLatin1Char('/'))).trimmed();
    setValue(QStringLiteral("audio_channels"), channels);
}

void MediaInfoAnalyser::readChannelPositions(const QString &line)
{
    const QString positions = afterColon(line);
    if (positions.contains(QLatin1Char('L')) || positions.contains(QLatin1Char('R'))
        || positions.contains(QLatin1Char('C')) || !value(QStringLiteral("audio_channelMapping")).isEmpty())
        return;
    setValue(QStringLiteral("audio_channelMapping"), positions);
}

void MediaInfoAnalyser::readAudioBitrate(const QString &line)
{
    // Kept in whole kb/s; below 1 kb/s a rate reads as 1, never as none.
    // Of "1 509 Kbps / 1 509 Kbps" (a core and its whole) the first.
    QString rate = afterColon(line).section(QStringLiteral(" / "), 0, 0).trimmed();
    const int unit = rate.lastIndexOf(QLatin1Char(' '));
    const double factor = unit < 0 ? 0 : kilobitsPerUnit(rate.mid(unit + 1));
    rate.truncate(qMax(0, unit));
    rate.remove(QLatin1Char(' '));
    bool number = false;
    const double kilobits = rate.toDouble(&number) * factor;
    if (!number || !(kilobits > 0)) {
        setValue(QStringLiteral("audio_bitrate"), QStringLiteral("0"));
        return;
    }
    const double whole = factor < 1 ? std::max(1.0, std::round(kilobits)) : kilobits;
    setValue(QStringLiteral("audio_bitrate"), QString::number(toInt64Clamped(whole)));
}

void MediaInfoAnalyser::readAudioDuration(const QString &line)
{
    bool number = false;
    const double stream = MediaInfoText::rawNumber(afterColon(line), &number) / 1000.0;
    const double container = value(QStringLiteral("container_length")).toDouble();
    // A stream that claims far less than its container is taken at the
    // container's length.
    const double length = container * 0.9 > stream ? container : stream;
    setValue(QStringLiteral("audio_length"), QString::number(length, 'g', 6));
}

void MediaInfoAnalyser::setAudioLanguage(const QString &line)
{
    QString language = afterColon(line);
    sendMessage(ANALYSIS, QStringLiteral(" setAudioLanguage"), language);
    language = ToolOutputText::languageCode(language);
    if (language.size() == 2)
        setValue(QStringLiteral("audio_language"), language);
}

void MediaInfoAnalyser::setAudioFormat(const QString &format)
{
    QString name = format.toLower().replace(QLatin1Char('\\'), QLatin1Char(' '));
    if (name.startsWith(QLatin1String("mpeg-1")))
        name = name.contains(QLatin1String("l3")) ? audioFormats.at(1) : QStringLiteral("mpa");
    setValue(QStringLiteral("audio_format"), name);
}

void MediaInfoAnalyser::readAudioFormat(const QString &line)
{
    const QString format = afterColon(line);
    if (format != QLatin1String("MPEG Audio"))
        setAudioFormat(format);
}

void MediaInfoAnalyser::readAudioFormatProfile(const QString &line)
{
    const QString profile = afterColon(line);
    const QString format = value(QStringLiteral("audio_format"));
    if (format == QLatin1String("aac") && profile.startsWith(QLatin1String("HE-AAC"))) {
        // Older MediaInfo: "HE-AAC / LC", "HE-AACv2 / HE-AAC / LC".
        setAudioFormat(QStringLiteral("he-aac"));
    } else if (profile == QLatin1String("High efficiency AAC@L2")) {
        if (value(QStringLiteral("audio_channels")).isEmpty())
            setValue(QStringLiteral("audio_channels"), QStringLiteral("2"));
        setAudioFormat(QStringLiteral("he-aac"));
    } else if (format.contains(QLatin1String("DTS"), Qt::CaseInsensitive)) {
        if (profile == QLatin1String("ES"))
            setAudioFormat(QStringLiteral("dts-es"));
        else if (profile == QLatin1String("MA / Core") || profile == QLatin1String("MA"))
            setAudioFormat(QStringLiteral("dts-hd"));
    } else if (format.isEmpty() && profile.startsWith(QLatin1String("Layer "))) {
        // MPEG audio as today's MediaInfo describes it.
        const QString layer = profile.mid(6).trimmed();
        if (layer == QLatin1String("1"))
            setAudioFormat(QStringLiteral("mp1"));
        else if (layer == QLatin1String("2"))
            setAudioFormat(QStringLiteral("mp2"));
        else if (layer == QLatin1String("3"))
            setAudioFormat(audioFormats.at(1));
    }
}

// Whether an AAC stream carries SBR (HE-AAC) is what MediaInfo says of the
// stream: "Format settings, SBR : Yes (Implicit)" or "Yes (Explicit)", or the
// commercial name "HE-AAC"/"HE-AACv2". A low sample rate alone says nothing:
// plain AAC-LC at 8 kHz is common.
void MediaInfoAnalyser::readAudioSbr(const QString &line)
{
    const QString text = afterColon(line);
    const bool sbr = line.startsWith(QLatin1String("Commercial name")) ? text.startsWith(QLatin1String("HE-AAC"))
                                                                        : text.startsWith(QLatin1String("Yes"));
    if (sbr && value(QStringLiteral("audio_format")) == QLatin1String("aac"))
        setAudioFormat(QStringLiteral("he-aac"));
}

void MediaInfoAnalyser::readAudioCodec(const QString &line)
{
    QString codec = afterColon(line);
    if (value(QStringLiteral("audio_codec")).isEmpty())
        setValue(QStringLiteral("audio_codec"), codec.toLower());
    if (!value(QStringLiteral("audio_format")).isEmpty())
        return;
    if (codec.startsWith(QLatin1String("MPA1L1")))
        codec = QStringLiteral("mp1");
    else if (codec.startsWith(QLatin1String("MPA1L2")))
        codec = QStringLiteral("mp2");
    else if (codec.startsWith(QLatin1String("MPA1L")))
        codec = audioFormats.at(1);
    codec = codec.trimmed();
    if (codec.startsWith(QLatin1String("MPA2.5L3")) || codec == QLatin1String("MPA2L3")
        || (codec.contains(QLatin1String("mpeg-1"), Qt::CaseInsensitive)
            && codec.contains(QLatin1String("layer 3"), Qt::CaseInsensitive)))
        codec = audioFormats.at(1);
    if (!startsWithDigit(codec))
        setAudioFormat(codec);
}
