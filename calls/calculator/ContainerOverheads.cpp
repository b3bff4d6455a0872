/*
 * Estimates how many bytes Matroska, mp4 and m2ts add to a stream, and reports intermediate values
 * as calculation messages. The two m2ts video functions work in opposite directions, from a muxed
 * or from a raw size, and share m2tsFrameOverhead for the cost per frame. For m2ts audio,
 * m2tsAudioOverhead is the entry: it picks the AC-3, DTS or general estimate by format name and
 * then adds the per-second part. No state is kept between calls, so they can come in any order.
 */
#include "calls/calculator/ContainerOverheads.h"

#include "core/helpers/CheckedNumbers.h"
#include "core/helpers/Sizes.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/Messaging.h"

#include <cmath>

namespace {

// Transport packets are 192 bytes on disc and carry 184 bytes of payload.
constexpr double packetSize = 192.0;
// A muxed size times 184/192 (about 0.958) gives its payload; a raw size times 192/184 (about
// 1.043) gives its packets.
constexpr double packetPayload = 184.0;
// tsMuxeR's per-second cost (PAT/PMT/PCR and padding), in bytes per second / 8.
constexpr double tsMuxeRSecondFactor = 20.869791666666668;

QString general(double value)
{
    return QString::number(value, 'g', 6);
}

// 1234567 becomes 1200000, and a size below 100000 becomes 0.
qint64 roundedDownTo100000(qint64 size)
{
    return size / 100000 * 100000;
}

} // namespace

// This comes to about 166.96 bytes per second: 60 seconds give 10017.5, cut to 10017.
int tsMuxeRSecondsOverhead(double lengthSeconds)
{
    return truncateToward0<int>(lengthSeconds * 8 * tsMuxeRSecondFactor);
}

// Adding 0.5 before truncating rounds to the nearest byte: 1001 frames give 4304 bytes without
// B-frames and 10410 with them.
qint64 mp4VideoOverhead(int frameCount, bool bFrames)
{
    const qint64 overhead = truncateToward0<qint64>(frameCount * (bFrames ? 10.4 : 4.3) + 0.5);
    sendMessage(CALCULATION, QStringLiteral("  mp4VideoOverhead"), qlonglong(overhead));
    return overhead;
}

// The frame rate must be above zero, as it divides. 1000 frames at 25 fps last 40 seconds and get
// 20 cues; with B-frames 490 blocks cost 3 bytes more, so the total is 5700 + 13000 + 260 + 1470 +
// 240 = 20670 bytes. No frames leave the fixed 5700.
qint64 mkvVideoOverhead(int frameCount, double frameRate, bool bFrames)
{
    sendMessage(CALCULATION, QStringLiteral("  mkvVideoOverhead(%1, %2, %3)")
                                 .arg(frameCount)
                                 .arg(general(frameRate))
                                 .arg(bFrames ? 1 : 0));
    const double length = frameCount / frameRate;
    // Cues every half second, rounded half up.
    const quint32 cues = truncateToward0<quint32>(length * 0.5 + 0.5);
    const quint32 frames = quint32(frameCount);
    // The subtraction is unsigned and would wrap if cues exceeded frames; from 1 fps upwards there
    // are never more cues than frames.
    const quint32 bFrameBlocks = bFrames ? (frames - cues) >> 1 : 0;
    const quint32 fixed = 5700u + 13u * frames + 13u * cues + 3u * bFrameBlocks;
    const qint64 overhead = truncateToward0<qint64>(double(fixed) + length * 0.5 * 12);
    sendMessage(CALCULATION, QStringLiteral(" mkvVideoOverhead"), qlonglong(overhead));
    return overhead;
}

// The number of B-frames doesn't matter, only whether there are some: each positive count becomes
// 3. Without B-frames a frame costs 2 * 28.5 + 183 = 240 bytes, or 411 with a new tsMuxeR; with
// them 324 or 747.
qint64 m2tsFrameOverhead(int frameCount, int bFrameCount, const QString &tsMuxeRVersion)
{
    const int bFactor = bFrameCount > 0 ? 3 : bFrameCount;
    const double perFrame = 28.5 + 14.0 * bFactor;
    double multiplier = 2;
    if (versionIsAtLeast207(tsMuxeRVersion)) {
        multiplier = 8;
        sendMessage(CALCULATION, QStringLiteral(" tsMuxeR version"), tsMuxeRVersion);
    }
    const double overhead = (multiplier * perFrame + 183) * frameCount;
    sendMessage(CALCULATION, QStringLiteral(" -> frame overhead"), overhead);
    return truncateToward0<qint64>(overhead);
}

// For 96050000 bytes and 1000 frames at 240 bytes, 96000000 * 184/192 is 92000000; less 240000
// that leaves 91760000 as payload and 4240000 as overhead. The result is taken from the rounded
// size, so the cut-off rest doesn't count as overhead.
qint64 m2tsVideoOverheadMuxed(qint64 muxedVideoSize, int frameCount, const QString &tsMuxeRVersion,
                              int bFrameCount)
{
    sendMessage(CALCULATION, QStringLiteral("m2tsVideoOverheadMuxed,..."));
    sendMessage(CALCULATION, QStringLiteral(" m2tsVideoOverheadMuxed - muxed video size: %1 frameCount: %2 bFrameCount: %3")
                                 .arg(muxedVideoSize)
                                 .arg(frameCount)
                                 .arg(bFrameCount));
    const qint64 rounded = roundedDownTo100000(muxedVideoSize);
    const qint64 frameOverhead = m2tsFrameOverhead(frameCount, bFrameCount, tsMuxeRVersion);
    const qint64 payload =
        truncateToward0<qint64>(rounded * packetPayload / packetSize - double(frameOverhead));
    const qint64 overhead = rounded - payload;
    sendMessage(CALCULATION, QStringLiteral("-> calculated m2ts video overhead (from muxing)"), qlonglong(overhead));
    return overhead;
}

// The frame cost is added before scaling, so it is packed into transport packets too: 92000000
// bytes and 1000 frames at 240 bytes give 92240000 * 192/184 - 92000000 = 4250434.
qint64 m2tsVideoOverhead(qint64 rawVideoSize, int frameCount, const QString &tsMuxeRVersion, int bFrameCount)
{
    sendMessage(CALCULATION, QStringLiteral(" m2tsVideoOverhead -  raw video size: %1, frameCount: %2, bFrameCount: %3")
                                 .arg(rawVideoSize)
                                 .arg(frameCount)
                                 .arg(bFrameCount));
    const qint64 rounded = roundedDownTo100000(rawVideoSize);
    const qint64 frameOverhead = m2tsFrameOverhead(frameCount, bFrameCount, tsMuxeRVersion);
    const qint64 overhead =
        truncateToward0<qint64>((double(frameOverhead) + double(rounded)) * packetSize / packetPayload) - rounded;
    sendMessage(CALCULATION, QStringLiteral("-> calculated m2ts video overhead"), qlonglong(overhead));
    return overhead;
}

// Formats are matched in lower case, and an unknown one is estimated like AC-3. One minute of AC-3
// at 48000 Hz has 1875 frames: 1875 * 2.75 + 300 + 140 gives 5596 bytes.
int mkvAudioOverhead(double lengthSeconds, const QString &audioFormat, int sampleRate)
{
    const int samples = truncateToward0<int>(sampleRate * lengthSeconds + 0.5);
    int samplesPerFrame = 1536;
    int fixedBytes = 140;
    if (audioFormat == QLatin1String("aac")) {
        samplesPerFrame = 1024;
    } else if (audioFormat == QLatin1String("mp3")) {
        samplesPerFrame = 1152;
    } else if (audioFormat == QLatin1String("ac3") || audioFormat.contains(QLatin1String("true"))) {
        samplesPerFrame = 1536;
    } else if (audioFormat == QLatin1String("ogg")) {
        samplesPerFrame = 1024;
        fixedBytes = 8196; // the Vorbis codec private data
    }
    // 2.75 bytes of block header per audio frame, 5 bytes per second of cues.
    const int overhead = truncateToward0<int>(double(samples) / samplesPerFrame * 22 * 0.125
                                              + (lengthSeconds * 5 + fixedBytes));
    sendMessage(CALCULATION, QStringLiteral(" -> mkvAudioOverhead"), overhead);
    return overhead;
}

// The guess grows with the square root, so four times the excess doubles it; 305809 excess bytes
// give about 10 MiB. Without excess no warning is sent.
qint64 addTrueHdOverhead(qint64 overhead, qint64 excessBytes)
{
    if (excessBytes == 0)
        return overhead;
    sendMessage(LOG, htmlBold(QStringLiteral("Warning: TrueHD audio overhead is known to be buggy,...")));
    const qint64 guess = truncateToward0<qint64>(std::sqrt(double(excessBytes)) / 55.3 * 1024 * 1024);
    sendMessage(CALCULATION, QStringLiteral("guessing HD-overhead to be"), qlonglong(guess));
    sendMessage(LOG, QStringLiteral(" Can't come up with a good formula, due to missing specs..."));
    sendMessage(LOG, QStringLiteral(" ... and/or missing samples,.."));
    return addClamped<qint64>(overhead, guess);
}

// Each frame fills whole packets. At 56000 bytes per second a frame counts as 1793 bytes and takes
// 10 packets, so 1920 bytes on disc. At 100000 for 60 seconds, 4800000 bytes count as the core and
// 1200000 as excess.
qint64 m2tsAc3AudioOverhead(double lengthSeconds, int bytesPerSecond, qint64 rawAudioSize)
{
    qint64 payload = rawAudioSize;
    qint64 excess = 0;
    sendMessage(CALCULATION, QStringLiteral(" length"), lengthSeconds);
    if (bytesPerSecond > 88000) {
        // Faster than any AC-3 stream: an AC-3 core of 640 kbit/s plus a TrueHD part.
        payload = truncateToward0<qint64>(lengthSeconds * 80000);
        excess = truncateToward0<qint64>(double(bytesPerSecond - 80000) * lengthSeconds);
        sendMessage(CALCULATION, QStringLiteral("Audio seems to be trueHD ac3,..."));
        bytesPerSecond = 80000;
    }
    const qint64 frameBytes = qint64(bytesPerSecond) * 8 / 250 + 1;
    qint64 overhead = 0;
    if (frameBytes > 0) {
        const qint64 packets = truncateToward0<qint64>((frameBytes + 17) / packetPayload + 1);
        qint64 onDisc = 0;
        // If the exact product doesn't fit 64 bits, the same formula runs in floating point, less
        // precise but without integer overflow.
        if (checkedMultiply<qint64>(packets * 192, payload, &onDisc))
            overhead = onDisc / frameBytes - payload;
        else
            overhead = truncateToward0<qint64>(double(packets) * 192 * double(payload) / frameBytes - payload);
    }
    return addTrueHdOverhead(overhead, excess);
}

// The first step above the rate wins, so each table must stay ascending. Limits are exclusive:
// 48999 gives 302, 49000 gives 395. Rates past a table's last step but still in its range get the
// fallback, such as 2177 for 381000 to 384999.
int m2tsDtsMagic(int stuffedBytesPerSecond)
{
    struct Step
    {
        int below;
        int magic;
    };
    static const Step first[] = {{49000, 302},   {65000, 395},   {85000, 489},   {95000, 583},
                                 {161000, 958},  {193000, 1146}, {220000, 1324}, {257000, 1427},
                                 {381000, 2214}};
    static const Step second[] = {{521000, 2984}, {525000, 2994}, {528000, 3020},
                                  {531000, 3038}, {540000, 3084}, {547000, 3121}};
    static const Step third[] = {{571000, 3252}, {575000, 3275}, {610000, 3414}, {631000, 3583},
                                 {637000, 3591}, {657000, 3719}, {662000, 3746}};
    auto pick = [stuffedBytesPerSecond](const auto &table, int otherwise) {
        for (const Step &step : table) {
            if (stuffedBytesPerSecond < step.below)
                return step.magic;
        }
        return otherwise;
    };
    if (stuffedBytesPerSecond < 385000)
        return pick(first, 2177);
    if (stuffedBytesPerSecond < 561000)
        return pick(second, 3184);
    return pick(third, 4173);
}

// Counting one second more keeps the divisor at 1 or above even for length 0. For 60 seconds and
// 11520000 bytes, 61 seconds average 188853, stuffed to 189000, which gives 1146 packets: 1146 *
// 192 * 61 - 11520000 = 1901952. A rate already on a multiple of 500 still moves up to the next.
qint64 m2tsDtsAudioOverhead(double lengthSeconds, qint64 rawAudioSize)
{
    const double seconds = truncateToward0<int>(lengthSeconds + 1);
    sendMessage(CALCULATION, QStringLiteral(" length"), seconds);
    const int average = truncateToward0<int>(rawAudioSize / seconds + 1);
    sendMessage(CALCULATION, QStringLiteral(" average bitrate (byte)"), average);
    const int stuffed = toIntClamped((qint64(average) + 500) / 500 * 500);
    sendMessage(CALCULATION, QStringLiteral(" stuffed bitrate (byte)"), stuffed);
    const int magic = m2tsDtsMagic(stuffed);
    sendMessage(CALCULATION, QStringLiteral(" magic"), magic);
    const qint64 overhead = truncateToward0<qint64>(magic * packetSize * seconds - double(rawAudioSize));
    sendMessage(CALCULATION, QStringLiteral(" calc overhead"), qlonglong(overhead));
    return overhead;
}

// Frame count and frame rate must be above zero, because the resulting length divides the raw
// size. The AC-3 test comes first, so a name containing both "true" and "dts" is treated as
// TrueHD.
int m2tsAudioOverhead(const QString &audioFormat, qint64 rawAudioSize, int frameCount, double frameRate,
                      const QString &tsMuxeRVersion)
{
    Q_UNUSED(tsMuxeRVersion) // the audio side does not depend on the tsMuxeR version
    sendMessage(CALCULATION, MessageText(QStringLiteral("m2tsAudioOverhead - format: %1 raw size: %2 byte "
                                                        "frame count: %3 frame rate: %4"))
                                 .arg(audioFormat, QString::number(rawAudioSize), QString::number(frameCount),
                                      general(frameRate)));
    const double length = frameCount / frameRate;
    const double bytesPerSecond = rawAudioSize / length;
    const int roundedRate = truncateToward0<int>(bytesPerSecond + 1);
    qint64 overhead = 0;
    if (audioFormat == QLatin1String("ac3") || audioFormat.contains(QLatin1String("true"))) {
        overhead = m2tsAc3AudioOverhead(length, roundedRate, rawAudioSize);
    } else if (audioFormat.contains(QLatin1String("dts"), Qt::CaseInsensitive)) {
        overhead = m2tsDtsAudioOverhead(length, rawAudioSize);
    } else {
        // One packet per 184 payload bytes, plus one per second and per 907
        // bytes of rate for PES headers.
        overhead = truncateToward0<qint64>((rawAudioSize / packetPayload + length + bytesPerSecond / 907)
                                               * packetSize
                                           - double(rawAudioSize));
        sendMessage(CALCULATION, QStringLiteral(" overhead"), qlonglong(overhead));
    }
    // Added whatever the format. 960000 bytes of AAC over 60 seconds give 56646 from the general
    // formula plus 10017 here, 66663 in all.
    const int extra = tsMuxeRSecondsOverhead(length);
    sendMessage(CALCULATION, QStringLiteral(" additional tsMuxeR overhead"), extra);
    overhead = addClamped<qint64>(overhead, extra);
    sendMessage(CALCULATION, QStringLiteral("  -> audio overhead: %1MB").arg(general(bytesToMB(overhead))));
    return toIntClamped(overhead);
}
