#include "audio/AudioModelMediator.h"

#include "core/messaging/Messaging.h"
#include "core/tables/Vocabularies.h"

#include <cmath>

namespace {

// Whole milliseconds: add 0.5 and cut toward zero (-10.7 gives -10).
int nearest(double value)
{
    return static_cast<int>(std::trunc(value + 0.5));
}

// Encoder delay in samples, per output profile, for nero, qaac, fhgaacenc
// and every other aac encoder.
struct EncoderSamples
{
    int nero;
    int qaac;
    int fhg;
    int other;
};
constexpr EncoderSamples heSamples{2336, 2585, 794, 0};
constexpr EncoderSamples heV2Samples{2808, 2585, 794, 2048};
constexpr EncoderSamples lcSamples{2624, 2112, 1600, 2048};

enum class AacEncoder { Nero, Qaac, Fhg, Other };

int samplesFor(const EncoderSamples &row, AacEncoder encoder)
{
    switch (encoder) {
    case AacEncoder::Nero: return row.nero;
    case AacEncoder::Qaac: return row.qaac;
    case AacEncoder::Fhg: return row.fhg;
    case AacEncoder::Other: break;
    }
    return row.other;
}

QString encoderTrace(AacEncoder encoder, bool heV2)
{
    switch (encoder) {
    case AacEncoder::Nero: return QStringLiteral("  adjusting delay for nero,..");
    case AacEncoder::Qaac: return QStringLiteral("  adjusting delay for qaac,..");
    case AacEncoder::Fhg: return QStringLiteral("  adjusting delay for fhg,..");
    case AacEncoder::Other: break;
    }
    return heV2 ? QStringLiteral("  adjusting delay for faac/fdk/.. with he-aacv2,..") : QString();
}

} // namespace

QString AudioModelMediator::getEffectiveDelay(const QString &format, const QString &delay, const QString &mode,
                                              const QString &channels, const QString &outputRate,
                                              QString &mkvDelayFix, bool changeSpeed)
{
    QString result = delay;
    calculateEncoderDelay(format == QLatin1String("aac"), result, mode, channels.toInt(), outputRate, mkvDelayFix);
    adjustDelayWithSpeedChange(changeSpeed, result);
    return result;
}

void AudioModelMediator::calculateEncoderDelay(bool isAac, QString &delay, const QString &mode, int channelCount,
                                               const QString &outputRate, QString &mkvDelayFix)
{
    const bool nero = getBool(QStringLiteral("useNeroAAC"));
    const bool qaac = getBool(QStringLiteral("useQaac"));
    const bool fhg = getBool(QStringLiteral("useFhgAac"));
    const bool fdk = getBool(QStringLiteral("useFDKAac"));
    if (!getBool(QStringLiteral("compensateAacEncDelay")) || !isAac || (qaac && m_qaacVersion > 2.11))
        return;
    // The compensation divides by the output rate; without a usable rate
    // there is nothing to compensate with.
    bool rateOk = false;
    const double rate = outputRate.trimmed().toDouble(&rateOk);
    if (!rateOk || !std::isfinite(rate) || rate <= 0) {
        sendMessage(AUDIO, QStringLiteral("Skipping encoder delay compensation, output sample rate"), outputRate);
        return;
    }
    sendMessage(AUDIO, QStringLiteral("Calculating encoder delay,..."));
    const QString profile = getString(QStringLiteral("aacProfile"));
    bool he = profile == aacProfiles.value(1);
    bool heV2 = profile == aacProfiles.value(2);
    const int before = delay.toInt();
    int compensation = 0;
    if (profile == aacProfiles.value(3)) {
        sendMessage(AUDIO, QStringLiteral(
                               "aac profile is 'auto'-guessing if the output is he-aac/he-aacv2 of low complexity"));
        if (nero)
            guessNeroHeProfile(channelCount, heV2, he, mode);
        else if (fhg)
            guessFhgHeProfile(channelCount, heV2, he);
    }
    sendMessage(AUDIO, QStringLiteral("he-aac"), he);
    sendMessage(AUDIO, QStringLiteral("he-aac v2"), heV2);
    sendMessage(AUDIO, QStringLiteral("useQaac"), qaac);
    sendMessage(AUDIO, QStringLiteral("useNeroAAC"), nero);
    sendMessage(AUDIO, QStringLiteral("useFhgAac"), fhg);
    sendMessage(AUDIO, QStringLiteral("useFDKAac"), fdk);
    const AacEncoder encoder = nero ? AacEncoder::Nero
                               : qaac ? AacEncoder::Qaac
                               : fhg ? AacEncoder::Fhg
                                      : AacEncoder::Other;
    const int qaacFix = nearest(2112000.0 / rate);
    const QString doubling = QStringLiteral(
        "encoder delay get's doubled since internal sample rate is half of the output sample rate.");
    if (he || heV2) {
        sendMessage(AUDIO, (he ? QStringLiteral(" he-aac -> ") : QStringLiteral(" he-aav2c -> ")) + doubling);
        const QString trace = encoderTrace(encoder, !he);
        if (!trace.isEmpty())
            sendMessage(AUDIO, trace);
        const int samples = samplesFor(he ? heSamples : heV2Samples, encoder);
        sendMessage(AUDIO, QStringLiteral("   aac sample size"), samples);
        compensation = nearest(samples * 2000.0 / rate);
        if (he)
            mkvDelayFix = QStringLiteral("0");
        if (qaac)
            mkvDelayFix = QString::number(compensation - qaacFix);
        sendMessage(AUDIO, QStringLiteral(" mkvDelayFix"), mkvDelayFix);
        sendMessage(AUDIO, QStringLiteral(" encoderDelay"), compensation);
    } else {
        sendMessage(AUDIO, encoder == AacEncoder::Nero ? QStringLiteral(" adjusting delay for nero,..")
                                                       : encoderTrace(encoder, true));
        // fdkaac primes with 2048 samples; ffmpeg's own encoder (and faac)
        // with one frame, 1024.
        const int samples = encoder == AacEncoder::Other && !fdk ? 1024 : samplesFor(lcSamples, encoder);
        sendMessage(AUDIO, QStringLiteral("   aac sample size"), samples);
        compensation = nearest(samples * 1000.0 / rate);
        sendMessage(AUDIO, QStringLiteral(" encoderDelay"), compensation);
    }
    const int after = before - compensation;
    delay = QString::number(after);
    sendMessage(AUDIO, QStringLiteral(" -> delay"), delay);
    sendMessage(AUDIO, QStringLiteral("Adjusting audio delay from %1 by %2 to %3 due to encoder compensation.")
                           .arg(before)
                           .arg(compensation)
                           .arg(after));
}

void AudioModelMediator::adjustDelayWithSpeedChange(bool changeSpeed, QString &delay)
{
    if (!changeSpeed || !getBool(QStringLiteral("adjustDelayWithSpeedChange")))
        return;
    const double from = getDouble(QStringLiteral("audioSpeedFrom"));
    const double to = getDouble(QStringLiteral("audioSpeedTo"));
    if (!(to > 0) || !std::isfinite(from)) {
        sendMessage(AUDIO, QStringLiteral("Not adjusting delay to a speed change to"), to);
        return;
    }
    const double scaled = from * delay.toDouble() / to;
    if (!std::isfinite(scaled) || std::fabs(scaled) > 1e9) {
        sendMessage(AUDIO, QStringLiteral("Not adjusting delay to a speed change to"), to);
        return;
    }
    const int adjusted = nearest(scaled);
    sendMessage(AUDIO, QStringLiteral("Adjusted delay due to audio speed change from %1ms to %2ms").arg(delay).arg(adjusted));
    delay = QString::number(adjusted);
}

void AudioModelMediator::guessNeroHeProfile(int channelCount, bool &heV2, bool &he, const QString &mode)
{
    if (mode == QLatin1String("quality")) {
        const int quality = getInt(QStringLiteral("audioQuality"));
        if (channelCount == 2) {
            heV2 = quality < 16;
            he = !heV2 && quality <= 30;
        } else {
            heV2 = false;
            he = quality <= 30;
        }
    } else if (mode == QLatin1String("bitrate")) {
        const int bitrate = getInt(QStringLiteral("audioTargetBitrate"));
        if (channelCount == 2) {
            heV2 = bitrate <= 32;
            he = !heV2 && bitrate < 82;
        } else {
            heV2 = false;
            he = bitrate < channelCount * 41;
        }
    }
}

void AudioModelMediator::guessFhgHeProfile(int channelCount, bool &heV2, bool &he)
{
    if (getString(QStringLiteral("fhgBitrateMode")) == fhgBitrateModes.value(1)) {
        const int vbr = getInt(QStringLiteral("fhgVbrMode"));
        if (channelCount == 2) {
            heV2 = vbr < 2;
            he = !heV2 && vbr < 3;
        } else {
            heV2 = false;
            he = vbr < 3;
        }
        return;
    }
    const int bitrate = getInt(QStringLiteral("audioTargetBitrate"));
    if (channelCount == 2) {
        heV2 = bitrate < 42;
        he = !heV2 && bitrate < 82;
    } else if (channelCount < 2) {
        heV2 = false;
        he = bitrate < channelCount * 41;
    } else {
        heV2 = false;
        he = false;
    }
}
