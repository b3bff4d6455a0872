// The MP3 (lame) and Opus (opusenc) encoders, each reading the decoded audio
// on standard input.
#include "jobs/creation/AudioJobCreator.h"

#include "core/messaging/Messaging.h"
#include "core/tables/Vocabularies.h"
#include "jobs/creation/AudioQueueEntry.h"
#include "jobs/creation/AudioStdinEncoder.h"

using namespace AudioQueueEntry;
using namespace AudioStdinEncoder;

namespace {

// For an MP3 target position 7 asks for a constant bitrate, for an Opus
// target position 34 holds the rate mode.
constexpr int Mp3ConstantBitrate = AudioExtra;
// What this position means depends on the target format: addDcaencOptions reads it as the byte
// swap flag, and the ffmpeg encoding looks for "alac" in it for an AAC target. Moving it in the
// entry therefore affects all of these.
constexpr int OpusRateMode = DtsByteSwap;

} // namespace

// Sets up lame as an EncoderStep and lets encode() do the rest. The check refers to the local
// name, so the step must not be used after this function has returned.
QString AudioJobCreator::createRawToLame(const MainModelJobElement &mainElement, QStringList &entry,
                                         bool inputIsIntermediate, const MiscModelJobElement &miscElement,
                                         bool &cutApplied, const QString &parentJobId)
{
    const QString name = QStringLiteral("createRawToLame");
    EncoderStep lame(name, QStringLiteral(".mp3"), ExtensionTest::EndsWithWord);
    lame.check = [&name](const QStringList &entry) {
        return requireNumber(name, QStringLiteral("the sample rate"), entry.at(TargetSampleRate))
               && requireRate(name, entry);
    };
    lame.command = [](const QStringList &entry, const QString &out) {
        // lame takes the sample rate in kHz.
        QStringList arguments = {QStringLiteral("lame"),
                                 QStringLiteral("-s ") + shortNumber(entry.at(TargetSampleRate).toDouble() / 1000.0)};
        // The same field is a bitrate or a quality step depending on the mode: 192 gives "-b 192",
        // 2 gives "-V 2". The constant bitrate flag counts only in bitrate mode and is ignored
        // with "-V".
        if (isBitrateMode(entry)) {
            arguments << QStringLiteral("-b ") + entry.at(BitrateOrQuality);
            if (entry.at(Mp3ConstantBitrate) == QLatin1String("true"))
                arguments << QStringLiteral("--cbr");
        } else {
            arguments << QStringLiteral("-V ") + entry.at(BitrateOrQuality);
        }
        // Input and output are positional for lame, so "-" for standard input goes directly before
        // the output name.
        arguments << QStringLiteral("-t") << QStringLiteral("--disptime 1") << QStringLiteral("--nohist")
                  << QStringLiteral("-") << out;
        return arguments.join(QLatin1Char(' '));
    };
    return encode(*this, lame, mainElement, entry, inputIsIntermediate, miscElement, cutApplied, parentJobId);
}

// Unlike the lame step this one does not look at the encoding mode: the field is a bitrate in
// every case, and the rate mode only decides how strictly opusenc keeps to it.
QString AudioJobCreator::createRawToOpusenc(const MainModelJobElement &mainElement, QStringList &entry,
                                            bool inputIsIntermediate, const MiscModelJobElement &miscElement,
                                            bool &cutApplied, const QString &parentJobId)
{
    const QString name = QStringLiteral("createRawToOpusenc");
    EncoderStep opusenc(name, QStringLiteral(".opus"), ExtensionTest::EndsWithWord);
    // All five values go into every call unquoted, so each has to pass. The && stops at the first
    // one that fails, and the later ones are then not tested.
    opusenc.check = [&name](const QStringList &entry) {
        return requireNumber(name, QStringLiteral("the bitrate"), entry.at(BitrateOrQuality))
               && requireWholeNumber(name, QStringLiteral("the complexity"), entry.at(OpusComplexity))
               && requireChoice(name, QStringLiteral("the frame size"), entry.at(OpusFrameSize), opusFrameSizes)
               && requireWholeNumber(name, QStringLiteral("the expected loss"), entry.at(OpusExpectedLoss))
               && requireWholeNumber(name, QStringLiteral("the maximum delay"), entry.at(OpusMaxDelay));
    };
    opusenc.command = [](const QStringList &entry, const QString &out) {
        QStringList arguments = {QStringLiteral("opusenc")};
        // The entry is compared with translated texts, so it has to hold the wording of the
        // language in use. "cvbr" and "hard-vbr" lead to the same switch, and any other text adds
        // none, which leaves opusenc's default.
        const QString rateMode = entry.at(OpusRateMode);
        if (rateMode == tr("vbr"))
            arguments << QStringLiteral("--vbr");
        else if (rateMode == tr("cvbr") || rateMode == tr("hard-vbr"))
            arguments << QStringLiteral("--cvbr");
        arguments << QStringLiteral("--bitrate ") + entry.at(BitrateOrQuality)
                  << QStringLiteral("--comp ") + entry.at(OpusComplexity)
                  << QStringLiteral("--framesize ") + entry.at(OpusFrameSize)
                  << QStringLiteral("--expect-loss ") + entry.at(OpusExpectedLoss)
                  << QStringLiteral("--max-delay ") + entry.at(OpusMaxDelay);
        // The wish is only noted in the log. No argument is added, and the encoding goes ahead.
        if (entry.at(OpusUncoupled) == QLatin1String("true")) {
            // opus-tools 0.2 has no such option and stops at it.
            sendMessage(LOG, QStringLiteral("opusenc cannot code the channels uncoupled; they are coded as usual"));
        }
        // The decoding head hands over a WAV stream whose header gives rate
        // and channels (after sox's downmix). opusenc's raw options would
        // make it read that header as samples.
        arguments << QStringLiteral("--ignorelength") << QStringLiteral("-") << out;
        return arguments.join(QLatin1Char(' '));
    };
    return encode(*this, opusenc, mainElement, entry, inputIsIntermediate, miscElement, cutApplied, parentJobId);
}
