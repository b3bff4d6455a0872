// sox between the decoder and the encoder: whether an entry needs it, the
// decode-plus-sox heads of the encoder chains, and sox writing a PCM target
// by itself.
#include "jobs/creation/AudioJobCreator.h"

#include "calls/audio/SoxCall.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/tables/FileTypes.h"
#include "core/tables/Vocabularies.h"
#include "jobs/creation/AudioCallPieces.h"
#include "jobs/creation/AudioQueueEntry.h"

namespace {

namespace Entry = AudioQueueEntry;

// The sox output parts that follow its input part when it writes sox format
// for another process; the first is ffmpeg's form without a bit depth, the
// last the form behind mplayer's WAV stream.
struct SoxStreamPattern
{
    // The whole pattern is cut out of the call when it matches, so input has to repeat the part of
    // it that must survive, including the blank before the output options.
    QString pattern;
    QString input;
};

// None of the patterns is contained in another: after "-t sox - -" one goes on with "t" and the
// next with "b". Their order therefore does not decide which one matches a call holding a single
// stream part.
const SoxStreamPattern soxStreamPatterns[] = {
    {QStringLiteral("-t sox - -t sox -"), QStringLiteral("-t sox - ")},
    {QStringLiteral("-t sox - -b 16 -t sox -"), QStringLiteral("-t sox - ")},
    {QStringLiteral("-t wav - -b 16 -t sox -"), QStringLiteral("-t wav - ")},
};

} // namespace

// Tests one setting after another and stops at the first that needs sox, so the log names one
// reason even where several apply. The answer also selects the branch in createRawToXfromSox and
// appendDecodeAndSoxCall.
bool AudioJobCreator::needsSoxManipulation(const QStringList &entry)
{
    const auto reason = [](const char *text) {
        sendMessage(JOBS, QStringLiteral("  sox manipulation needed for ") + QLatin1String(text));
        return true;
    };
    // An empty stretch and "1/1" both mean unchanged speed. For a Matroska or .raw job output a
    // stretch alone does not bring sox in, though a later test still can.
    const QString stretch = Entry::value(entry, Entry::Stretch);
    if (!stretch.isEmpty() && stretch != QLatin1String("1/1") && !isMatroskaFile(m_jobOutput)
        && !m_jobOutput.endsWith(QLatin1String(".raw"), Qt::CaseInsensitive))
        return reason("stretch");
    // The first name of the table is taken as the neutral choice, and likewise for the downmix
    // modes below. Putting another name first in either table would change which entries go
    // through sox.
    if (Entry::value(entry, Entry::DrcMode) != drcModeNames.first())
        return reason("drc");
    // This compares text, not numbers: "0.0" counts as an adjustment.
    if (Entry::value(entry, Entry::Gain) != QLatin1String("0"))
        return reason("volume adjustment");
    if (Entry::value(entry, Entry::InputFormat).contains(QLatin1String("dts"), Qt::CaseInsensitive))
        return reason("dts input");
    if (Entry::value(entry, Entry::Downmix).trimmed() != downmixModes.first())
        return reason("down mix");
    if (Entry::value(entry, Entry::ChangeSpeed) == QLatin1String("true"))
        return reason("speed change");
    if (Entry::value(entry, Entry::ResamplingNeeded) == QLatin1String("true"))
        return reason("resampling");
    if (!Entry::value(entry, Entry::PitchMulDiv).trimmed().isEmpty())
        return reason("pitch change");
    if (Entry::value(entry, Entry::Encoder) == QLatin1String("opus"))
        return reason("opus audio output");
    // A dts target needs sox only when it is encoded; with the passthrough mode the test does not
    // apply.
    if (Entry::value(entry, Entry::TargetFormat) == QLatin1String("dts")
        && Entry::value(entry, Entry::EncodingMode) != passthroughText())
        return reason("dts output");
    return false;
}

// Builds the decoder call and the sox call and joins them with nothing in between, so the
// separator has to be part of the two texts. If either is empty the result is empty, because half
// a chain could not run.
QString AudioJobCreator::soxManipulation(const MainModelJobElement &mainElement, const QStringList &entry,
                                         bool soxOutput, const MiscModelJobElement &miscElement, bool &cutApplied)
{
    sendMessage(JOBS, QStringLiteral("soxManipulation called"));
    const QString head =
        rawDecodeCall(miscElement.rawDecoder, entry, mainElement, miscElement, false, true, cutApplied);
    if (head.isEmpty())
        return QString();
    const QString sox = generateSoxCall(entry, m_jobOutput, soxOutput, miscElement);
    if (sox.isEmpty())
        return QString();
    return head + sox;
}

// Gives the encoder's head as one text. With sox it ends in " | ", ready for the encoder's
// command; without sox it is the raw decoder call as it stands. The two bools passed to
// rawDecodeCall are the reverse of those in soxManipulation.
void AudioJobCreator::createRawToXfromSox(const MainModelJobElement &mainElement,
                                          const MiscModelJobElement &miscElement, const QStringList &entry,
                                          bool &cutApplied, QString &call)
{
    const bool sox = needsSoxManipulation(entry);
    sendMessage(JOBS, QStringLiteral("  createRawToXfromSox, use sox"), sox);
    if (sox) {
        call = soxManipulation(mainElement, entry, false, miscElement, cutApplied);
        // An empty head stays empty, so the encoder builder knows it has none.
        if (!call.isEmpty())
            call += QStringLiteral(" | ");
        return;
    }
    call = rawDecodeCall(miscElement.rawDecoder, entry, mainElement, miscElement, true, false, cutApplied);
}

// A head that cannot be built appends nothing; the callers start from an
// empty list, so an empty list afterwards tells them there is no head.
void AudioJobCreator::appendDecodeAndSoxCall(QStringList &arguments, bool &cutApplied, const QStringList &entry,
                                             const MainModelJobElement &mainElement,
                                             const MiscModelJobElement &miscElement, bool useMplayer)
{
    // useMplayer counts only in the branch without sox, since soxManipulation takes its decoder
    // choice from miscElement.rawDecoder. The head is trimmed because the list is later joined
    // with blanks, and the pipe is an element of its own.
    if (needsSoxManipulation(entry)) {
        const QString head = soxManipulation(mainElement, entry, false, miscElement, cutApplied).trimmed();
        if (!head.isEmpty())
            arguments << head << QStringLiteral("|");
        return;
    }
    const QString head = rawDecodeCall(useMplayer, entry, mainElement, miscElement, true, false, cutApplied).trimmed();
    if (!head.isEmpty())
        arguments << head;
}

// The caller has already decided whether sox is needed. This passes true for soxOutput where the
// other two head builders pass false, and a failed head leaves arguments unchanged.
void AudioJobCreator::appendSoxCallIfNeeded(const MainModelJobElement &mainElement, bool soxNeeded,
                                            const QStringList &entry, const MiscModelJobElement &miscElement,
                                            bool &cutApplied, QStringList &arguments)
{
    if (!soxNeeded)
        return;
    const QString head = soxManipulation(mainElement, entry, true, miscElement, cutApplied).trimmed();
    if (!head.isEmpty())
        arguments << head << QStringLiteral("|");
}

// Turns a sox call that writes to standard output into one that writes a WAV file, and emits it as
// a job. On each failure output is cleared and no job is emitted, so callers have to test output
// afterwards.
void AudioJobCreator::createSoxWavOutputJob(bool littleEndian, int bits, const QString &channels,
                                            const QString &length, const QString &wavType,
                                            const QString &outputFolder, const QString &workingFolder,
                                            const QString &soxCall, const QString &targetSampleRate,
                                            bool inputIsIntermediate, const MiscModelJobElement &miscElement,
                                            const QString &parentJobId, const QString &input, QString &output,
                                            const QString &jobOutputFile)
{
    sendMessage(JOBS, QStringLiteral(" ffmpeg to sox wav output"));
    // Little endian, 24 bits and 2 channels for a target that is not raw give "--endian little -b
    // 24 -c 2 -t wavpcm". A bit depth other than 24 is written as 16.
    QString format = QStringLiteral("--endian ") + (littleEndian ? QStringLiteral("little") : QStringLiteral("big"))
                     + (bits == 24 ? QStringLiteral(" -b 24") : QStringLiteral(" -b 16"));
    // Without an encoder behind it sox itself has to write the downmixed
    // count (a stereo source mixed to mono gets no remix of its own).
    bool countRead = false;
    const int channelCount = channels.trimmed().toInt(&countRead);
    // Refuses 0, negative counts and texts such as "5.1", for which toInt reports failure.
    if (!countRead || channelCount < 1) {
        sendMessage(ERROR, QStringLiteral("sox wav output: the channel count is no whole number"), channels);
        output.clear();
        return;
    }
    format += QStringLiteral(" -c ") + QString::number(channelCount);

    AudioCallPieces::replaceExtension(output, QStringLiteral(".wav"));
    const bool rawOut = jobOutputFile.endsWith(QLatin1String(".raw"), Qt::CaseInsensitive);
    sendMessage(JOBS, QStringLiteral("  raw output"), rawOut);
    if (rawOut) {
        // The type goes into the command line unquoted, so only names from the table are let
        // through. It matters for raw job outputs alone.
        if (!wavContainers.contains(wavType)) {
            sendMessage(ERROR, QStringLiteral("sox wav output: unknown WAV type"), wavType);
            output.clear();
            return;
        }
        format += QStringLiteral(" -t ") + wavType;
    } else if (channelCount > 2 || bits != 16) {
        // For more than two channels or more than 16 bits, sox's plain wav type writes an extended
        // header that some programs cannot read; wavpcm keeps the simple PCM header.
        format += QStringLiteral(" -t wavpcm");
    } else {
        format += QStringLiteral(" -t wav");
    }
    const QString quotedOutput = quotePath(output);
    if (quotedOutput.isEmpty()) {
        output.clear();
        return;
    }

    QString call = soxCall;
    bool replaced = false;
    // "-t sox - -b 16 -t sox - rate 48000" becomes "-t sox - ", the format, the quoted output and
    // " rate 48000": the input part and the effects behind the pattern stay.
    for (const SoxStreamPattern &stream : soxStreamPatterns) {
        if (call.contains(stream.pattern)) {
            call.replace(stream.pattern, stream.input + format + QLatin1Char(' ') + quotedOutput);
            replaced = true;
            break;
        }
    }
    // A call that would still write to standard output makes no file: the
    // sub-job would end as finished without its target.
    if (!replaced) {
        sendMessage(ERROR, QStringLiteral("sox wav output: the sox call has no output part to redirect"), soxCall);
        output.clear();
        return;
    }
    sendMessage(JOBS, QStringLiteral(" -> adjusted sox call"), call);
    // The audio job goes out before the clean-up, which deletes the input. Only an intermediate
    // input is deleted, so a source file stays.
    emit newAudioJob(call, length, targetSampleRate, workingFolder, outputFolder, subJobId(parentJobId));
    if (!miscElement.keepIntermediate && inputIsIntermediate)
        emit newCleanUpJob(quotePath(input), workingFolder, outputFolder, subJobId(parentJobId));
}
