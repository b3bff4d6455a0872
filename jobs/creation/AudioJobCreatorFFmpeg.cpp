// ffmpeg encoding an entry straight from its container (or from sox).
#include "jobs/creation/AudioJobCreator.h"

#include "calls/audio/SoxCall.h"
#include "calls/ffmpeg/FFmpegDecoderCalls.h"
#include "calls/ffmpeg/FFmpegExtractionCalls.h"
#include "calls/ffmpeg/FFmpegSelection.h"
#include "core/helpers/CheckedNumbers.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/tables/Vocabularies.h"
#include "jobs/creation/AudioCallPieces.h"
#include "jobs/creation/AudioQueueEntry.h"

namespace {

namespace Entry = AudioQueueEntry;

// Everything from the last "." of the file name on becomes extension,
// unless the name already ends with it.
void forceExtension(QString &path, const QString &extension)
{
    // The comparison respects case: a name ending in ".FLAC" does not count as ending in ".flac"
    // and has its extension replaced. A name that already fits is left untouched.
    if (!path.endsWith(extension))
        AudioCallPieces::replaceExtension(path, extension);
}

// Only reports. It stops nothing, so a caller has to return by itself, before it has changed its
// output parameters.
void refuse(const QString &what, const QString &value)
{
    sendMessage(ERROR, MessageText(QStringLiteral("createFFmpegAudioEncodingJob: %1 is no usable value: %2"))
                           .arg(what, value));
}

} // namespace

// Takes one of three ways: extraction for targets that ffmpeg does not encode here, ffmpegTo for
// PCM that goes through sox into raw output, or a single ffmpeg call emitted as a job. An empty
// result means that no encoding job was made. After the third way the returned name is the quoted
// one that addFfmpegEncodingOptions wrote.
QString AudioJobCreator::createFFmpegAudioEncodingJob(const MainModelJobElement &mainElement, QStringList &entry,
                                                      const MiscModelJobElement &miscElement, bool &cutApplied,
                                                      const QString &parentJobId, const QString &tsMuxeRVersion)
{
    sendMessage(JOBS, QStringLiteral("createFFmpegAudioEncodingJob called,..."));
    const QString format = Entry::value(entry, Entry::TargetFormat).trimmed();
    const QString encoder = Entry::value(entry, Entry::Encoder).trimmed();
    // Passthrough, DTS and aften leave here whatever the other fields say; the three AAC encoders
    // do so only for an AAC target. For example, "aac" with "qaac" is handed to
    // extractAudioWithFFmpeg, while "aac" with another encoder name stays and is encoded below.
    if (Entry::value(entry, Entry::EncodingMode) == passthroughText() || format == QLatin1String("dts")
        || encoder == QLatin1String("aften")
        || (format == QLatin1String("aac")
            && (encoder == QLatin1String("nero") || encoder == QLatin1String("qaac")
                || encoder == QLatin1String("fhgaacenc"))))
        return extractAudioWithFFmpeg(mainElement, entry, miscElement, cutApplied, parentJobId, tsMuxeRVersion);

    const QString input = Entry::value(entry, Entry::Input);
    sendMessage(JOBS, QStringLiteral(" input"), input);
    QString output = generateAudioOutputName(entry, miscElement, false, parentJobId, true);
    if (output.isEmpty()) {
        sendMessage(ERROR, QStringLiteral("createFFmpegAudioEncodingJob: no name for the encoded file"));
        return QString();
    }
    // The temporary folder is only the first choice; with keepIntermediate set it is replaced by
    // the output folder before the job is emitted. The branch for ffmpegTo returns earlier and
    // passes the temporary folder on unchanged.
    QString workingFolder = miscElement.defaultTempPath;
    const QString outputFolder = miscElement.outputDir;
    if (miscElement.useSoxForWavGeneration && mainElement.output.endsWith(QLatin1String("raw"))
        && format == QLatin1String("pcm")) {
        // output goes in by reference, so the name returned below is the one ffmpegTo leaves in
        // it.
        ffmpegTo(mainElement, entry, input, output, workingFolder, outputFolder, false, miscElement, cutApplied,
                 parentJobId);
        return output;
    }

    // The list becomes the command line in this very order. A sox call has to come first, since
    // ffmpeg then reads what sox writes.
    QStringList arguments;
    const bool sox = needsSoxManipulation(entry);
    appendSoxCallIfNeeded(mainElement, sox, entry, miscElement, cutApplied, arguments);
    // sox is needed but no call came back. Going on would start an ffmpeg that reads standard
    // input with nothing feeding it.
    if (sox && arguments.isEmpty())
        return QString();
    // An empty thread option counts as a failure and ends the step, unlike empty probe options,
    // which are simply left out.
    const QString threads = ffmpegThreadsOption(miscElement);
    if (threads.isEmpty())
        return QString();
    arguments << QStringLiteral("ffmpeg") << QStringLiteral("-y");
    // ffmpeg applies options to the next file named on its command line, so the probe options must
    // stand before "-i" to affect the input.
    appendTrimmedIfNotEmpty(arguments, ffmpegProbeOptions(input));
    appendTrimmedIfNotEmpty(arguments, threads);
    arguments << QStringLiteral("-i");
    // Stream map, cut and gap filling belong to the branch that opens the container. With sox in
    // front ffmpeg receives a single finished stream, and appendSoxCallIfNeeded was already given
    // cutApplied.
    if (sox) {
        arguments << QStringLiteral("-");
    } else {
        const QString quotedInput = quotePath(input);
        if (quotedInput.isEmpty()) {
            sendMessage(ERROR, QStringLiteral("createFFmpegAudioEncodingJob: no input to read"));
            return QString();
        }
        arguments << quotedInput;
        // Without a map ffmpeg would choose an audio stream by its own rules, possibly not the one
        // the entry stands for, so an empty map ends the step.
        const QString map = AudioCallPieces::streamMapOption(entry);
        if (map.isEmpty())
            return QString();
        arguments << map;
        // ffmpeg reads the container itself here, so the job's cut is applied
        // here unless an earlier step of the entry already made it.
        if (!cutApplied)
            appendTrimmedIfNotEmpty(arguments,
                                    ffmpegSetSelection(mainElement, Entry::value(entry, Entry::Length).toDouble(),
                                                       cutApplied));
        arguments << ffmpegAudioGapFilling();
    }
    // addFfmpegEncodingOptions returns nothing; a refusal shows only in an unchanged list. The
    // test is reliable because a successful run adds at least "-ac" and "-ar".
    const int before = arguments.size();
    addFfmpegEncodingOptions(miscElement, format, entry, arguments, output);
    if (arguments.size() == before)
        return QString();
    // The output name comes last because the encoding options before it apply to it. By now it has
    // been quoted and may carry a new extension.
    arguments << output;
    if (miscElement.keepIntermediate)
        workingFolder = outputFolder;
    const QString call = arguments.join(QLatin1Char(' '));
    sendMessage(JOBS, QStringLiteral(" -> ") + call);
    emit newAudioJob(call, Entry::value(entry, Entry::Length), Entry::value(entry, Entry::TargetSampleRate),
                     workingFolder, outputFolder, subJobId(parentJobId), QStringList());
    // Both calls are given the name of the file the job above writes, so they come after that job
    // has been emitted.
    if (m_outputContainer == QLatin1String("raw"))
        renameAudioForRawOutput(miscElement, output, workingFolder, outputFolder, parentJobId);
    else
        addMiscAudioAdditions(entry, output);
    return output;
}

// On a value that cannot go into the call nothing is appended and the output
// name stays unquoted; the caller sees the unchanged list.
void AudioJobCreator::addFfmpegEncodingOptions(const MiscModelJobElement &miscElement, const QString &targetFormat,
                                               const QStringList &entry, QStringList &arguments, QString &output)
{
    // Options and name are collected in local copies, so that a return half way leaves the
    // caller's list and output name as they were.
    QStringList options;
    QString name = output;
    const QString value = Entry::value(entry, Entry::BitrateOrQuality).trimmed();
    if (targetFormat == QLatin1String("pcm")) {
        // For PCM the field holds the name of a sample form, not a number. An unknown form gives a
        // null pointer and no "-acodec", and ffmpeg then uses its default codec for WAV.
        if (const AudioCallPieces::PcmForm *form = AudioCallPieces::pcmForm(Entry::value(entry, Entry::BitrateOrQuality)))
            options << QStringLiteral("-acodec ") + QLatin1String(form->codec);
        options << QStringLiteral("-f wav");
        name = replacedInFileName(name, QStringLiteral(".pcm"), QStringLiteral(".wav"));
    } else if (targetFormat == QLatin1String("flac")) {
        qint64 level = 0;
        // Only whole numbers from 0 to 12 pass. The call gets the number that was read, not the
        // text of the entry.
        if (!readWholeNumber(value, 0, 12, &level)) {
            refuse(QStringLiteral("the FLAC compression level"), value);
            return;
        }
        options << QStringLiteral("-acodec flac") << QStringLiteral("-compression_level ") + QString::number(level);
        forceExtension(name, QStringLiteral(".flac"));
    } else if (targetFormat == QLatin1String("ogg")) {
        options << QStringLiteral("-acodec libvorbis");
        forceExtension(name, QStringLiteral(".ogg"));
    } else if (targetFormat == QLatin1String("mp3")) {
        // Without libmp3lame no codec is named, and ffmpeg picks its own encoder for the MP3
        // format set further down.
        if (miscElement.ffmpegHasLame)
            options << QStringLiteral("-acodec libmp3lame");
        forceExtension(name, QStringLiteral(".mp3"));
    } else if (targetFormat == QLatin1String("aac")) {
        forceExtension(name, QStringLiteral(".aac"));
    }

    // PCM is left out because its field names a sample form and would fail the number test.
    if (targetFormat != QLatin1String("pcm")) {
        // Text that is not a finite number is refused, and so is anything below zero; 0 itself
        // passes.
        if (!isFiniteNumber(value) || value.toDouble() < 0.0) {
            refuse(QStringLiteral("the bitrate or quality"), value);
            return;
        }
        if (Entry::value(entry, Entry::EncodingMode).trimmed() == QLatin1String("bitrate")) {
            // kbit/s written as bit/s
            const QString rate = QString::number(roundClamped<qint64>(value.toDouble() * 1000.0));
            options << QStringLiteral("-ab ") + rate;
            // Equal lower and upper limits hold an MP3 at a constant bitrate: 192 gives "-ab
            // 192000 -minrate 192000 -maxrate 192000".
            if (targetFormat == QLatin1String("mp3")
                && Entry::value(entry, Entry::AudioExtra).trimmed() == QLatin1String("true"))
                options << QStringLiteral("-minrate ") + rate + QStringLiteral(" -maxrate ") + rate;
        } else if (!(targetFormat == QLatin1String("aac")
                     && Entry::value(entry, Entry::DtsByteSwap) == QLatin1String("alac"))) {
            // Not reached for an AAC target whose entry says "alac", as a lossless codec has no
            // quality to set. The number is written afresh, so "2.50" becomes "-aq 2.5".
            options << QStringLiteral("-aq ") + QString::number(value.toDouble(), 'g', 15);
        }
    }

    // The count the downmix leaves, so that ffmpeg does not mix sox's
    // output back up to the source's count.
    const int channels = downmixedChannelCount(entry);
    if (channels < 1) {
        refuse(QStringLiteral("the channel count"), Entry::value(entry, Entry::Channels));
        return;
    }
    options << QStringLiteral("-ac ") + QString::number(channels);
    // The rate is written for every format, PCM included, so an entry without a positive whole
    // number here cannot be encoded.
    const QString rate = Entry::value(entry, Entry::TargetSampleRate).trimmed();
    if (!isPositiveInt(rate)) {
        refuse(QStringLiteral("the sample rate"), rate);
        return;
    }
    options << QStringLiteral("-ar ") + QString::number(rate.toInt());
    if (targetFormat == QLatin1String("mp3"))
        options << QStringLiteral("-f mp3 -write_xing 0"); // no info frame: see compensateEncoderDelay
    // Quoting waits until the extension is settled, because the tests on the end of the name would
    // fail on a closing quote.
    const QString quotedName = quotePath(name);
    if (quotedName.isEmpty())
        return;
    // List and name change together and only here, after the last possible refusal.
    arguments << options;
    output = quotedName;
}
