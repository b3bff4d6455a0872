// The decoding heads of the encoder chains (mplayer into a named pipe, or
// ffmpeg to standard output) and ffmpeg writing the target format itself.
#include "jobs/creation/AudioJobCreator.h"

#include "calls/audio/SoxCall.h"
#include "calls/ffmpeg/FFmpegDecoderCalls.h"
#include "calls/ffmpeg/FFmpegExtractionCalls.h"
#include "calls/mencoder/MplayerFilterFragments.h"
#include "core/helpers/CheckedNumbers.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/tables/FileTypes.h"
#include "core/tables/Vocabularies.h"
#include "jobs/creation/AudioCallPieces.h"
#include "jobs/creation/AudioQueueEntry.h"

namespace {

namespace Entry = AudioQueueEntry;

// Stands for the named pipe at two places of one call: behind "file=" in MPlayerToRawDecode and
// behind the NamedPipe marker in rawDecodeCall. Both have to carry the same text, or mplayer would
// write to another name than the one the job handler gets.
const QString pipePlaceholder = QStringLiteral("PIPE_PLACEHOLDER");

using AudioCallPieces::PcmForm;
using AudioCallPieces::pcmForm;
using AudioCallPieces::replaceExtension;

// A value that goes into a call as a number: a finite decimal number,
// written back from the number read so nothing else reaches the call.
QString numberText(const QString &text, bool *ok)
{
    *ok = isFiniteNumber(text) && text.trimmed().toDouble() >= 0.0;
    // A refusal shows in *ok, not in the text alone. Negative numbers are refused, while 0 passes.
    if (!*ok)
        return QString();
    // Up to fifteen significant digits without trailing zeros: " 192.0 " becomes "192" and "4.50"
    // becomes "4.5", so that a unit such as "k" can follow directly.
    return QString::number(text.trimmed().toDouble(), 'g', 15);
}

// Only logs. The callers drop the empty result and end with a return of their own; without that
// return the refused value would go on into the call.
QString refusedValue(const char *what, const QString &value)
{
    sendMessage(ERROR, MessageText(QStringLiteral("Audio encoding: %1 is no usable number: %2"))
                           .arg(QLatin1String(what), value));
    return QString();
}

} // namespace

// Builds the mplayer side of the pipe as one command line. An empty result means the entry was
// refused, and rawDecodeCall hands that on. An item of the list may hold an option with its value,
// since all items are joined with single spaces at the end.
QString AudioJobCreator::MPlayerToRawDecode(const QStringList &entry)
{
    sendMessage(INFO, QStringLiteral("MPlayerToRawDecode..."));
    QString input = Entry::value(entry, Entry::Input).trimmed();
    const QString shortInput = shortFileName(input);
    // autoShortenNeeded() is a marker value and no file name, so it must not become the input. The
    // long name stays in use then and the call is still built.
    if (shortInput == autoShortenNeeded())
        sendMessage(ERROR, QStringLiteral("FIX ME(16) please report"));
    else
        input = shortInput;
    sendMessage(JOBS, QStringLiteral(" input"), input);

    const QString channels = Entry::value(entry, Entry::Channels);
    if (!isPositiveInt(channels)) {
        refusedValue("the channel count", channels);
        return QString();
    }
    // Made from the name chosen above, short or long. The file type tests below keep using the
    // plain input, not this argument form.
    const QString inputArgument = mplayerPathArgument(input);
    if (inputArgument.isEmpty()) {
        sendMessage(ERROR, QStringLiteral("MPlayerToRawDecode: no input to decode"));
        return QString();
    }

    QStringList arguments{QStringLiteral("mplayer"), QStringLiteral("-really-quiet")};
    appendTrimmedIfNotEmpty(arguments, mplayerNoVideoOptions());
    if (isMp3File(input))
        arguments << QStringLiteral("-afm ffmpeg");
    else if (isTsMuxeRInput(input))
        arguments << QStringLiteral("-tsprobe 100000000");
    arguments << inputArgument;
    // A raw audio file holds its one stream only: mplayer numbers it anew,
    // and the stream's id in its source would select nothing.
    if (!isRawAudioFile(input)) {
        // The first match names the demuxer, so mplayer need not guess the container. Types that
        // match none of these are left to its own detection.
        if (isWmvFile(input) || input.endsWith(QLatin1String(".sfd"), Qt::CaseInsensitive))
            arguments << QStringLiteral("-demuxer lavf");
        else if (isMatroskaFile(input))
            arguments << QStringLiteral("-demuxer mkv");
        else if (isOggFile(input))
            arguments << QStringLiteral("-demuxer ogg");
    }
    arguments << QStringLiteral("-channels ") + QString::number(channels.trimmed().toInt());
    // mplayer's decoders give floating-point samples, which flac and lame do
    // not read from a WAV stream; 16-bit PCM every encoder reads.
    arguments << QStringLiteral("-af format=s16le");
    // "fast" lets mplayer decode quicker than playback speed, and "waveheader" puts sample rate,
    // channel count and sample size in front of the samples for whoever reads the pipe.
    arguments << QStringLiteral("-ao pcm:fast:waveheader:file=") + pipePlaceholder;
    return arguments.join(QLatin1Char(' '));
}

// Returns the text that stands in front of an encoder's call, or an empty string when the source
// can't be decoded. The mplayer way ends with the pipe marker, the ffmpeg way with " | ".
// wavHeader, soxFormat and cutApplied matter to the ffmpeg way only; with mplayer, cutApplied
// stays as the caller set it.
QString AudioJobCreator::rawDecodeCall(bool useMplayer, const QStringList &entry,
                                       const MainModelJobElement &mainElement,
                                       const MiscModelJobElement &miscElement, bool wavHeader, bool soxFormat,
                                       bool &cutApplied)
{
    if (useMplayer) {
        const QString call = MPlayerToRawDecode(entry);
        if (call.isEmpty())
            return QString();
        // The job handler gives the placeholder a FIFO of its own.
        return call + QStringLiteral(":_*_:NamedPipe ") + pipePlaceholder + QLatin1Char(' ');
    }
    // A source with more than one audio stream is decoded at the entry's
    // stream; a raw audio file has only the one.
    QString streamMap;
    if (!isRawAudioFile(Entry::value(entry, Entry::Input).trimmed())) {
        streamMap = AudioCallPieces::streamMapOption(entry);
        // For a source that is not raw audio an empty map is a failure, while for a raw file the
        // empty streamMap simply goes on to ffmpegRawDecode. The check therefore has to stay
        // inside this block.
        if (streamMap.isEmpty())
            return QString();
    }
    const QString call =
        ffmpegRawDecode(entry, mainElement, miscElement, wavHeader, soxFormat, cutApplied, streamMap);
    // Without this check a failed decode would turn into a lone " | ", which the caller could no
    // longer tell from a usable call.
    if (call.isEmpty())
        return QString();
    return call + QStringLiteral(" | ");
}

// Emits the jobs that write the target format, by one of three ways: sox alone for a PCM target,
// sox piped into ffmpeg, or ffmpeg alone. output comes in as the wanted name and goes out as the
// name really written, with its extension adjusted; a cleared output tells the caller that no file
// will come. The checks run before newAudioJob is emitted, so a refused entry leaves no half-made
// chain of jobs.
void AudioJobCreator::ffmpegTo(const MainModelJobElement &mainElement, QStringList &entry, const QString &input,
                               QString &output, const QString &workingFolder, const QString &outputFolder,
                               bool inputIsIntermediate, const MiscModelJobElement &miscElement, bool &cutApplied,
                               const QString &parentJobId)
{
    sendMessage(JOBS, QStringLiteral("ffmpegTo, input"), input);
    QString format = Entry::value(entry, Entry::TargetFormat).trimmed();
    QString channels = Entry::value(entry, Entry::Channels).trimmed();
    const QString length = Entry::value(entry, Entry::Length);
    const QString downmix = Entry::value(entry, Entry::Downmix).trimmed();
    const bool sox = needsSoxManipulation(entry);
    sendMessage(JOBS, QStringLiteral(" soxManipulation"), sox);
    const bool soxWav = miscElement.useSoxForWavGeneration && mainElement.output.endsWith(QLatin1String("raw"));
    sendMessage(JOBS, QStringLiteral(" useSoxForWavGeneration"), soxWav);
    bool pcmTarget = false;
    // From here on format serves as the file extension: PCM is written as a WAV file, so "pcm"
    // becomes "wav" and pcmTarget keeps what was asked for.
    if (format.toLower() == QLatin1String("pcm")) {
        format = QStringLiteral("wav");
        pcmTarget = true;
    }

    if (output.trimmed().isEmpty()) {
        sendMessage(ERROR, QStringLiteral("ffmpegTo: no name for the file to write"));
        return;
    }
    // The target's extension is made of it.
    if (!audioFormats.contains(Entry::value(entry, Entry::TargetFormat).trimmed())) {
        sendMessage(ERROR, QStringLiteral("ffmpegTo: unknown target format"), Entry::value(entry, Entry::TargetFormat));
        output.clear();
        return;
    }

    QStringList arguments;
    // ffmpegToSoxManipulation answers in two ways. True means ffmpeg is not needed: sox's job is
    // made, or output was cleared on failure. False means ffmpeg has to follow, with the sox call
    // and its "|" already in arguments.
    if ((soxWav && pcmTarget) || sox) {
        if (ffmpegToSoxManipulation(downmix, entry, channels, mainElement, miscElement, cutApplied, parentJobId,
                                    arguments, outputFolder, workingFolder, inputIsIntermediate, length, input,
                                    output)) {
            if (output.isEmpty())
                return;
            if (mainElement.output.endsWith(QLatin1String(".raw")) || miscElement.noMuxAndSplit) {
                // sox writes a WAV file either way ("wavpcm" is its form of it).
                QString name = mainElement.output;
                replaceExtension(name, QStringLiteral(".wav"));
                // The job needs the old name as its source, so output takes the new one only after
                // this line. The caller then goes on with the renamed file.
                emit newRenameJob(output, name, workingFolder, outputFolder, subJobId(parentJobId));
                output = name;
            }
            return;
        }
        // Sox was needed but gave no call. Going on would let ffmpeg read the source directly and
        // silently lose the manipulation.
        if (arguments.isEmpty()) {
            output.clear();
            return;
        }
    }
    // ffmpeg reads sox's output whenever sox stands in front of it.
    const bool readsSox = !arguments.isEmpty();

    const QString threads = ffmpegThreadsOption(miscElement);
    if (threads.isEmpty()) {
        output.clear();
        return;
    }
    arguments << QStringLiteral("ffmpeg") << QStringLiteral("-y");
    appendTrimmedIfNotEmpty(arguments, ffmpegProbeOptions(input));
    appendTrimmedIfNotEmpty(arguments, threads);
    if (readsSox) {
        // ffmpeg applies input options to the next "-i", so the format of the piped data has to be
        // named before "-i -", which reads standard input.
        arguments << QStringLiteral("-f sox") << QStringLiteral("-i -");
    } else {
        const QString quotedInput = quotePath(input);
        if (quotedInput.isEmpty()) {
            sendMessage(ERROR, QStringLiteral("ffmpegTo: no input to read"));
            output.clear();
            return;
        }
        arguments << QStringLiteral("-i ") + quotedInput << ffmpegAudioGapFilling();
    }
    const int before = arguments.size();
    addFfmpegCodecOptions(miscElement, entry, arguments, channels);
    // addFfmpegCodecOptions has no return value: on a refused value it leaves the list alone, and
    // on success it adds at least "-ac" and "-ar". An unchanged size therefore means failure.
    if (arguments.size() == before) {
        output.clear();
        return;
    }
    // The field also carries the mark for ALAC, which goes into an MP4 container: a target of
    // "aac" with this mark gets the extension "m4a".
    if (Entry::value(entry, Entry::DtsByteSwap) == QLatin1String("alac"))
        format = QStringLiteral("m4a");
    // The comparison ignores case, so a name ending in ".WAV" stays as it is for the format "wav".
    if (!output.endsWith(QLatin1Char('.') + format, Qt::CaseInsensitive))
        replaceExtension(output, QLatin1Char('.') + format);
    const QString quotedOutput = quotePath(output);
    if (quotedOutput.isEmpty()) {
        output.clear();
        return;
    }
    arguments << quotedOutput;

    emit newAudioJob(arguments.join(QLatin1Char(' ')), length, Entry::value(entry, Entry::TargetSampleRate),
                     workingFolder, outputFolder, subJobId(parentJobId));
    // Emitted after the encoding job that still reads this file. Only an intermediate file is
    // removed, never a source the chain did not make itself.
    if (!miscElement.keepIntermediate && inputIsIntermediate)
        emit newCleanUpJob(quotePath(input), workingFolder, outputFolder, subJobId(parentJobId));
    if (m_outputContainer == QLatin1String("raw"))
        renameToOutputName(output, outputFolder, parentJobId);
}

// Returns true when ffmpegTo is finished and false when it has to add an ffmpeg call. channels is
// changed in place, so the caller's later "-ac" sees the new count.
bool AudioJobCreator::ffmpegToSoxManipulation(const QString &downmix, const QStringList &entry, QString &channels,
                                              const MainModelJobElement &mainElement,
                                              const MiscModelJobElement &miscElement, bool &cutApplied,
                                              const QString &parentJobId, QStringList &arguments,
                                              const QString &outputFolder, const QString &workingFolder,
                                              bool inputIsIntermediate, const QString &length,
                                              const QString &input, QString &output)
{
    sendMessage(JOBS, QStringLiteral("  ffmpeg to sox manipulation,.."));
    Q_UNUSED(downmix)
    // What sox (or the ffmpeg behind it) is to write, so that "-ac" does not
    // undo the downmix.
    const int downmixed = downmixedChannelCount(entry);
    // For a six-channel source mixed down to stereo, channels changes from "6" to "2". With "6"
    // left in place, ffmpeg would spread the two channels over six again.
    if (downmixed > 0)
        channels = QString::number(downmixed);
    const QString soxCall = soxManipulation(mainElement, entry, true, miscElement, cutApplied);
    const PcmForm *form = pcmForm(Entry::value(entry, Entry::BitrateOrQuality));
    if (!form) {
        // No PCM form means a compressed target, so sox only stands in front of ffmpeg. An empty
        // call adds nothing, and ffmpegTo takes the empty list as a failure.
        if (!soxCall.trimmed().isEmpty())
            arguments << soxCall.trimmed() << QStringLiteral("|");
        return false;
    }
    if (soxCall.isEmpty()) {
        // The cleared name together with true makes ffmpegTo stop without an ffmpeg call.
        output.clear();
        return true;
    }
    createSoxWavOutputJob(form->littleEndian, form->bits, channels, length, Entry::value(entry, Entry::AudioExtra),
                          outputFolder, workingFolder, soxCall, Entry::value(entry, Entry::TargetSampleRate),
                          inputIsIntermediate, miscElement, parentJobId, input, output, mainElement.output);
    return true;
}

// Adds codec, bitrate or quality, channel count and sample rate for the entry's target. channels
// comes from the caller and not from the entry, because a downmix may have changed it.
void AudioJobCreator::addFfmpegCodecOptions(const MiscModelJobElement &miscElement, const QStringList &entry,
                                            QStringList &arguments, const QString &channels)
{
    // Built aside and appended only when complete: a value that cannot go
    // into the call leaves the list as it was.
    QStringList options;
    const QString format = Entry::value(entry, Entry::TargetFormat).trimmed();
    const QString value = Entry::value(entry, Entry::BitrateOrQuality).trimmed();
    bool nativeAac = false;
    bool alac = false;
    if (format == QLatin1String("pcm")) {
        if (const PcmForm *form = pcmForm(Entry::value(entry, Entry::BitrateOrQuality)))
            options << QStringLiteral("-acodec ") + QLatin1String(form->codec);
    } else if (format == QLatin1String("ogg")) {
        if (miscElement.ffmpegHasVorbis)
            options << QStringLiteral("-c:a libvorbis");
        else
            sendMessage(ERROR, QStringLiteral("FFMpeg has no libvorbis support and oggenc is not present!"));
    } else if (format == QLatin1String("mp3")) {
        // Without "-c:a" the choice of the MP3 encoder is left to ffmpeg.
        if (miscElement.ffmpegHasLame && Entry::value(entry, Entry::Encoder) == QLatin1String("LAME"))
            options << QStringLiteral("-c:a libmp3lame");
    } else if (format == QLatin1String("aac")) {
        const QString profile = Entry::value(entry, Entry::AudioExtra);
        // The order decides: the ALAC mark goes before the FDK encoder, and the other two
        // libraries are looked at only when neither applies.
        if (Entry::value(entry, Entry::DtsByteSwap) == QLatin1String("alac")) {
            options << QStringLiteral("-c:a alac");
            alac = true;
        } else if (Entry::value(entry, Entry::Encoder) == QLatin1String("FDK")) {
            options << QStringLiteral("-c:a libfdk_aac");
            // Any other profile adds no option and leaves libfdk_aac at its default.
            if (profile == aacProfiles.at(2))
                options << QStringLiteral("-profile:a aac_he_v2");
            else if (profile == aacProfiles.at(1))
                options << QStringLiteral("-profile:a aac_he");
        } else if (miscElement.ffmpegHasLibvo) {
            // With "6" channels ffmpeg's own AAC encoder steps in; "-strict -2" unlocks it in
            // ffmpeg versions that still count it as experimental.
            if (channels.trimmed().toInt() > 2) {
                sendMessage(LOG, MessageText(QStringLiteral("Couldn't use libvo_aacenc audio has %1 channels,..")
                                             + QStringLiteral("and libvo only support mono&stereo audio,.."))
                                     .arg(channels));
                options << QStringLiteral("-c:a aac -strict -2");
                nativeAac = true;
            } else {
                options << QStringLiteral("-c:a libvo_aacenc");
            }
        } else if (miscElement.ffmpegHasFaac) {
            options << QStringLiteral("-c:a libfaac");
        }
    } else if (format == QLatin1String("flac")) {
        qint64 level = 0;
        // Only whole numbers from 0 to 12 pass: "5" gives "-compression_level 5", "13" is refused.
        if (!readWholeNumber(value, 0, 12, &level)) {
            refusedValue("the FLAC compression level", value);
            return;
        }
        const QString bits = Entry::value(entry, Entry::FlacBitsPerSample).trimmed();
        // ffmpeg's FLAC encoder takes 16 or 32 bit samples.
        if (bits != QLatin1String("16") && bits != QLatin1String("32")) {
            refusedValue("the FLAC sample size", bits);
            return;
        }
        options << QStringLiteral("-c:a flac") << QStringLiteral("-compression_level ") + QString::number(level)
                << QStringLiteral("-sample_fmt s") + bits;
    }

    // PCM and ALAC have no bitrate or quality to set. For PCM the same field names the sample
    // form, which numberText would refuse.
    if (format != QLatin1String("pcm") && !alac) {
        bool ok = false;
        const QString number = numberText(value, &ok);
        if (!ok) {
            refusedValue("the bitrate or quality", value);
            return;
        }
        // In this mode "192" becomes "-b:a 192k". For MP3 with "true" in AudioExtra, equal lower
        // and upper limits hold the rate constant.
        if (Entry::value(entry, Entry::EncodingMode).trimmed() == QLatin1String("bitrate")) {
            const QString rate = number + QLatin1Char('k');
            options << QStringLiteral("-b:a ") + rate;
            if (format == QLatin1String("mp3") && Entry::value(entry, Entry::AudioExtra).trimmed() == QLatin1String("true"))
                options << QStringLiteral("-minrate ") + rate + QStringLiteral(" -maxrate ") + rate;
        } else if (format != QLatin1String("flac")) {
            options << QStringLiteral("-aq ") + number;
        }
    }

    if (!isPositiveInt(channels)) {
        refusedValue("the channel count", channels);
        return;
    }
    options << QStringLiteral("-ac ") + QString::number(channels.trimmed().toInt());
    QString rate = Entry::value(entry, Entry::InputSampleRate).trimmed();
    // The target rate counts only when resampling is asked for; otherwise the source's rate is
    // written out.
    if (Entry::value(entry, Entry::ResamplingNeeded) == QLatin1String("true"))
        rate = Entry::value(entry, Entry::TargetSampleRate).trimmed();
    if (!isPositiveInt(rate)) {
        refusedValue("the sample rate", rate);
        return;
    }
    // The built-in encoder gets at most 48000 Hz here, so a rate of 96000 is lowered.
    if (nativeAac && rate.toInt() > 48000)
        rate = QStringLiteral("48000");
    options << QStringLiteral("-ar ") + QString::number(rate.toInt());
    if (format == QLatin1String("mp3"))
        options << QStringLiteral("-f mp3 -write_xing 0"); // no info frame: see compensateEncoderDelay
    // The only place where arguments grows, reached after every check has passed.
    arguments << options;
}
