// An audio stream taken out of its container (a file or a Blu-ray playlist)
// by one ffmpeg call: copied as it is, written as PCM, reduced to the AC-3
// part of a TrueHD stream, or re-encoded with silence in front of it for a
// positive delay.
#include "jobs/creation/AudioJobCreator.h"

#include "calls/ffmpeg/FFmpegDecoderCalls.h"
#include "calls/ffmpeg/FFmpegExtractionCalls.h"
#include "calls/ffmpeg/FFmpegSelection.h"
#include "core/CommandText.h"
#include "core/helpers/CheckedNumbers.h"
#include "core/helpers/FileNameTags.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/ConsoleOutput.h"
#include "core/messaging/Messaging.h"
#include "core/tables/FileTypes.h"
#include "jobs/creation/AudioExtractionSupport.h"
#include "jobs/creation/AudioQueueEntry.h"
#include "jobs/creation/SelectionHelper.h"

#include <limits>

using namespace AudioQueueEntry;

namespace {

// AAC at the bit rate a re-encode takes by default (128 kbit/s for stereo),
// 64 kbit/s for each further channel, in place of the copy; a stream whose
// delay is filled with silence is coded as AAC instead of its own codec.
// The console says why, naming the stream; false where the call neither
// copies nor codes anew.
bool codeAnewAsAac(QStringList &call, const QStringList &entry, const QString &input, const QString &why)
{
    const int channels = entry.value(Channels).trimmed().toInt();
    const int kbits = 128 + 64 * qMax(0, channels - 2);
    const int copy = call.indexOf(QStringLiteral("-acodec copy "));
    bool coded = false;
    if (copy >= 0) {
        call[copy] = QStringLiteral("-c:a aac -b:a %1k").arg(kbits);
        coded = true;
    }
    for (QString &part : call) {
        if (!coded && part.contains(QLatin1String(" -c:a libvorbis"))) {
            part.replace(QLatin1String(" -c:a libvorbis"), QLatin1String(" -c:a aac"));
            coded = true;
        }
    }
    if (!coded)
        return false;
    sendMessage(LOG | CONSOLE, MessageText(QObject::tr("Audio stream %1 of %2 is %3: it is decoded and coded anew as "
                                                       "AAC at %4 kbit/s."))
                                   .arg(entry.value(AudioId).trimmed(), input, why, QString::number(kbits)));
    return true;
}

bool isVorbis(const QString &format)
{
    return format.compare(QLatin1String("vorbis"), Qt::CaseInsensitive) == 0
           || format.compare(QLatin1String("ogg"), Qt::CaseInsensitive) == 0;
}

// The stream selection, and the ".ac3" output of a TrueHD stream reduced to
// its AC-3 part. False after an ERROR when no stream can be named.
bool setFFmpegAudioMapping(const QString &input, const QStringList &entry, QStringList &call, QString &output)
{
    sendMessage(JOBS, QStringLiteral(" set mapping for ffmpeg"));
    const bool mkvInput = isMatroskaFile(input);
    const bool passthrough = entry.value(EncodingMode) == AudioJobCreator::passthroughText();
    const QString format = entry.value(InputFormat);
    const QString extra = entry.value(AudioExtra);
    sendMessage(JOBS, QStringLiteral("  mkv compatible input"), mkvInput);
    sendMessage(JOBS, QStringLiteral("  passthrough"), passthrough);
    sendMessage(JOBS, QStringLiteral("  inputFormat"), format);
    sendMessage(JOBS, QStringLiteral("  extra"), extra);
    const bool trueHD = format == QLatin1String("truehd") && !mkvInput;
    const bool toAc3 = trueHD && (extra == QLatin1String("downsampleTrueHDtoAC3") || !passthrough);
    sendMessage(JOBS, QStringLiteral(" trueHD input"), trueHD);
    sendMessage(JOBS, QStringLiteral(" trueHD -> ac3"), toAc3);
    bool indexRead = false;
    const int index = entry.value(StreamIndex).trimmed().toInt(&indexRead);
    const QString map = ffmpegAudioMapOption(entry.value(FFmpegId), indexRead ? index : -1);
    if (map.isEmpty())
        return false;
    call << map;
    if (toAc3)
        output = withExtension(output, QStringLiteral(".ac3"));
    return true;
}

// PCM that becomes the result's stream keeps the source's bit depth (wav,
// mov and Matroska take 24 and 32 bits); what only feeds an encoder is
// decoded to 16 bits, which every encoder reads.
QString keptPcmCodec(const QStringList &entry, bool decodeToWav)
{
    bool known = false;
    const int bits = entry.value(BitDepth).trimmed().section(QLatin1Char(' '), 0, 0).toInt(&known);
    if (decodeToWav || !known || bits <= 16)
        return QStringLiteral("pcm_s16le");
    return bits <= 24 ? QStringLiteral("pcm_s24le") : QStringLiteral("pcm_s32le");
}

// Channel, rate, PCM codec and container options. False after an ERROR for
// a channel count or rate that is no number.
bool addFFmpegPcmOutputOptions(QStringList &call, const QStringList &entry, QString &output, bool pcmTarget,
                               bool decodeToWav)
{
    qint64 channels = 0;
    qint64 rate = 0;
    if (!readEntryNumber(entry, Channels, QObject::tr("channel count"), 1, 64, channels)
        || !readEntryNumber(entry, InputSampleRate, QObject::tr("sample rate"), 1, std::numeric_limits<int>::max(),
                            rate))
        return false;
    call << QStringLiteral("-ac ") + QString::number(channels) << QStringLiteral("-ar ") + QString::number(rate);
    const QString form = entry.value(BitrateOrQuality);
    if (form == QLatin1String("16bit Big Endian"))
        call << QStringLiteral("-acodec pcm_s16be");
    else if (form == QLatin1String("24bit Big Endian"))
        call << QStringLiteral("-acodec pcm_s24be");
    else if (form == QLatin1String("24bit Little Endian"))
        call << QStringLiteral("-acodec pcm_s24le");
    else
        call << QStringLiteral("-acodec ") + keptPcmCodec(entry, decodeToWav);
    if (pcmTarget || decodeToWav) {
        call << QStringLiteral("-f wav");
        output = withExtension(output, QStringLiteral(".wav"));
    } else {
        call << QStringLiteral("-f mov");
        output = withExtension(output, QStringLiteral(".mov"));
    }
    return true;
}

// A WMA stream passed through into a Matroska output is extracted into a
// Matroska file beside the job output.
void adjustWmaOutputForMatroska(const QString &jobOutput, const QString &format, bool passthrough, QString &output,
                                int counter, const QString &parentJobId)
{
    if (!isMatroskaFile(jobOutput) || !passthrough || !format.contains(QLatin1String("wma"), Qt::CaseInsensitive))
        return;
    output = withExtension(jobOutput, QString()) + QLatin1Char('_') + parentJobId + QLatin1Char('_')
             + QString::number(counter + 1) + QStringLiteral(".mkv");
}

// The filter's input: the stream the map option names ("-map 0:1" reads
// [0:1]), which replaces that option, since the filter's output is the one
// stream written.
QString takeMappedStream(QStringList &call)
{
    for (int i = 0; i < call.size(); ++i) {
        if (call.at(i).startsWith(QLatin1String("-map 0:"))) {
            const QString stream = call.at(i).mid(5);
            call.removeAt(i);
            return QLatin1Char('[') + stream + QLatin1Char(']');
        }
    }
    return QStringLiteral("[0:a]");
}

} // namespace

bool AudioJobCreator::isDecodeToWavNeeded(const QStringList &entry, const MiscModelJobElement &miscElement)
{
    const bool useDelayCut = checkUseDelayCut(entry, miscElement);
    const QString format = entry.value(InputFormat).trimmed();
    static const QStringList cuttable{QStringLiteral("mp3"), QStringLiteral("mpa"), QStringLiteral("mp2"),
                                      QStringLiteral("ac3"), QStringLiteral("pcm"), QStringLiteral("wav"),
                                      QStringLiteral("dts")};
    const bool needed = useDelayCut && !cuttable.contains(format)
                        && entry.value(EncodingMode) != QLatin1String("passthrough");
    const bool result = needed || miscElement.extractAsWav;
    sendMessage(JOBS, QStringLiteral(" decode to wav needed"), result);
    return result;
}

QString AudioJobCreator::extractAudioWithFFmpeg(const MainModelJobElement &mainElement, QStringList &entry,
                                                const MiscModelJobElement &miscElement, bool &cutApplied,
                                                const QString &parentJobId, const QString &tsMuxeRVersion)
{
    QString input = entry.value(Input);
    sendMessage(JOBS,
                MessageText(QStringLiteral("extractAudioWithFFmpeg: %1@%2")).arg(entry.value(StreamIndex), input));
    const bool soxWav = miscElement.useSoxForWavGeneration && mainElement.output.endsWith(QLatin1String("raw"));
    const bool passthrough = entry.value(EncodingMode) == passthroughText();
    const QString format = entry.value(InputFormat);
    const bool decodeToWav = isDecodeToWavNeeded(entry, miscElement);
    const bool pcmTarget = entry.value(TargetFormat) == QLatin1String("pcm") && !soxWav;
    // ALAC has no elementary stream a muxer reads, so it is decoded like
    // PCM; but mp4 and mov carry it as it is, and neither takes the PCM.
    const bool alacKept = passthrough && !decodeToWav && !pcmTarget && isAlacFormat(format)
                          && (isMp4File(jobOutput()) || isMovFile(jobOutput()));
    const bool pcmOut = (isPcmLikeFormat(format) && !alacKept) || pcmTarget || decodeToWav;
    const bool hdFormat = format == QLatin1String("dts-hd") || format.startsWith(QLatin1String("true"));
    const int channels = entry.value(Channels).trimmed().toInt();
    const bool plainPcm = !(hdFormat && channels > 6) && !soxWav;

    QStringList call{QStringLiteral("ffmpeg"), QStringLiteral("-y")};
    const QString threads = ffmpegThreadsOption(miscElement);
    const QString inputPart = ffmpegInputPart(entry.value(PlaylistItems).split(QStringLiteral(" ?=? ")), input,
                                              QString(), mainElement.ffmpegHasLibBluray, false, 0);
    if (threads.isEmpty() || inputPart.isEmpty())
        return QString();
    appendTrimmedIfNotEmpty(call, threads);
    appendTrimmedIfNotEmpty(call, inputPart);
    QString output = generateAudioOutputName(entry, miscElement, true, parentJobId, false);
    if (output.trimmed().isEmpty()) {
        sendMessage(ERROR, MessageText(QObject::tr("No output name for the audio of %1")).arg(input));
        return QString();
    }
    if (!setFFmpegAudioMapping(input, entry, call, output))
        return QString();
    call << QStringLiteral("-vn");

    // The job's cut or chapter range, once per entry.
    QString selection;
    if (!cutApplied) {
        const double length = entry.value(Length).trimmed().toDouble();
        if (!selectionHelper()) {
            sendMessage(POPUP, QStringLiteral("SelectioNHelper is NULL!"));
            selection = ffmpegSetSelection(mainElement, length, cutApplied);
        } else {
            double start = 0;
            double end = 0;
            selectionHelper()->getSelectionStartEnd(start, end);
            selection = ffmpegSelectionOptions(start, end, length);
            sendMessage(JOBS, QStringLiteral("extractAudioWithFFmpeg, selection"), selection);
            if (!selection.trimmed().isEmpty())
                cutApplied = true;
        }
    }
    appendTrimmedIfNotEmpty(call, selection);

    bool timedCopy = false;
    if (pcmOut && plainPcm) {
        if (!addFFmpegPcmOutputOptions(call, entry, output, pcmTarget, decodeToWav))
            return QString();
    } else {
        if (miscElement.ffmpegHasAudioFilter)
            fffmpegFixPositivDelaysOnExtract(entry, miscElement, output, call, format, parentJobId);
        else
            call << QStringLiteral("-acodec copy ");
        // No bitstream filter turns LATM into raw AAC and no muxer of mkv or
        // mp4 takes LATM: the sound is decoded and coded anew as AAC.
        if (entry.value(Latm) == QLatin1String("true"))
            codeAnewAsAac(call, entry, input,
                          QObject::tr("AAC in LATM, which no tool copies into the result"));
        // A copy keeps the parts the edit list leaves out, with their times.
        if (entry.value(Latm) != QLatin1String("true") && cutByEditList(entry)
            && codeAnewAsAac(call, entry, input,
                             QObject::tr("cut by its edit list, which a copy of the track does not follow"))
            && !alacKept)
            output = withExtension(output, QStringLiteral(".aac"));
        if (alacKept)
            output = withExtension(output, QStringLiteral(".m4a"));
        // ffmpeg writes no LATM into Matroska.
        timedCopy = call.contains(QStringLiteral("-acodec copy ")) && entry.value(Latm) != QLatin1String("true")
                    && copiesIntoTimedFile(jobOutput(), miscElement, passthrough,
                                           checkUseDelayCut(entry, miscElement), format);
        if (timedCopy) {
            output = withExtension(output, QStringLiteral(".mka"));
            call << QStringLiteral("-avoid_negative_ts make_zero");
        }
        // mp4 and mov define no Vorbis: ffmpeg writes it only as an
        // experiment, under a tag players take for AAC, and they play no
        // sound.
        const QString result = jobOutput();
        if (passthrough && isVorbis(format) && (isMp4File(result) || isMovFile(result))
            && codeAnewAsAac(call, entry, input,
                             QObject::tr("Vorbis, which %1 files do not define").arg(getFileSuffix(result)))
            && !timedCopy)
            output = withExtension(output, QStringLiteral(".aac"));
    }
    // ffmpeg's MP3 writer puts an info frame in front, which mkvmerge keeps
    // as a frame of silence: the sound would come a frame late.
    if (output.endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive))
        call << QStringLiteral("-write_xing 0");
    appendTrimmedIfNotEmpty(call, ffmpegMetadataOptions());
    if (!timedCopy)
        adjustWmaOutputForMatroska(jobOutput(), format, passthrough, output, subJobCounter(), parentJobId);
    if (!pcmTarget)
        output = shortFileName(output);
    const QString quotedOutput = quotePath(output);
    if (quotedOutput.isEmpty())
        return QString();
    call << quotedOutput;

    const QString outputDirectory = outputFolder(miscElement);
    const QString working = workingFolder(miscElement);
    const QString text = call.join(QLatin1Char(' '));
    sendMessage(JOBS, QStringLiteral("-> ffmpeg audio extraction call"), text);
    emit newAudioJob(text, entry.value(Length), entry.value(TargetSampleRate), working, outputDirectory,
                     subJobId(parentJobId), QStringList());
    if (pcmTarget)
        return output;
    return continueAfterFFmpegExtraction(input, entry, passthrough, format, output, mainElement, miscElement,
                                         cutApplied, working, outputDirectory, parentJobId, tsMuxeRVersion);
}

void AudioJobCreator::fffmpegFixPositivDelaysOnExtract(QStringList &entry, const MiscModelJobElement &miscElement,
                                                       QString &output, QStringList &call, const QString &format,
                                                       const QString &parentJobId)
{
    sendMessage(JOBS, QStringLiteral("ffmpeg fix positiv delays on extract,..."));
    if (!miscElement.fixPositivAudioDelaysThroughFFmpeg) {
        sendMessage(JOBS, QStringLiteral(" -> nothing to do, since option is disabled"));
        call << QStringLiteral("-acodec copy ");
        return;
    }
    sendMessage(JOBS, QStringLiteral("fffmpegFixPositivDelaysOnExtract,..."));
    sendMessage(JOBS, QStringLiteral(" format"), format);
    const QString delay = entry.value(Delay).trimmed();
    sendMessage(JOBS, QStringLiteral(" delay"), delay);
    if (delay.toInt() <= 0) {
        sendMessage(JOBS, QStringLiteral(" -> nothing to do, since delay < 1"));
        call << QStringLiteral("-acodec copy ");
        return;
    }
    const bool isMp3 = isMp3File(format);
    const bool isAc3 = format == QLatin1String("ac3");
    const bool isVorbis = miscElement.ffmpegHasVorbis && format.toLower() == QLatin1String("vorbis");
    const bool compatible = isMp3 || isAc3 || isVorbis;
    sendMessage(JOBS, QStringLiteral(" compatible"), compatible);
    if (!compatible) {
        sendMessage(JOBS, QStringLiteral(" -> nothing to do, since input is not compatible to option"));
        call << QStringLiteral("-acodec copy ");
        return;
    }
    QString silence = ffmpegAddSilence(entry.value(Channels).trimmed().toInt(), delay,
                                       entry.value(InputSampleRate).trimmed(), entry.value(BitrateOrQuality).trimmed(),
                                       isMp3, isAc3, isVorbis);
    if (silence.isEmpty()) {
        call << QStringLiteral("-acodec copy ");
        return;
    }
    silence.replace(QStringLiteral("[0:a]"), takeMappedStream(call));
    call << silence;
    setValue(entry, Delay, QStringLiteral("0"));
    output = generateAudioOutputName(entry, miscElement, true, parentJobId, false);
}

QString AudioJobCreator::ffmpegAddSilence(int channels, const QString &delay, const QString &sampleRate,
                                          const QString &bitrate, bool isMp3, bool isAc3, bool isVorbis)
{
    Q_UNUSED(isVorbis) // the only codec left when neither MP3 nor AC-3
    if (channels > 5) {
        sendMessage(JOBS, tr("Ignored ffmpegAddSilence since channel count > 5"));
        sendMessage(JOBS, QStringLiteral("see https://trac.ffmpeg.org/ticket/3160"));
        return QString();
    }
    qint64 rate = 0;
    qint64 kbits = 0;
    if (channels < 1 || !readWholeNumber(sampleRate, 1, std::numeric_limits<int>::max(), &rate)
        || (!isMp3 && !readWholeNumber(bitrate, 1, std::numeric_limits<int>::max() / 1000, &kbits))) {
        sendMessage(ERROR, MessageText(QObject::tr("No silence for a stream of %1 channels at %2 Hz and %3 kbit/s"))
                               .arg(QString::number(channels), sampleRate, bitrate));
        return QString();
    }
    // ffmpeg 5.1 separates the channel expressions of aevalsrc with "|".
    QStringList expressions;
    for (int i = 0; i < channels; ++i)
        expressions << QStringLiteral("0");
    const QString graph = QStringLiteral("aevalsrc=") + expressions.join(QLatin1Char('|')) + QStringLiteral(":d=")
                          + QString::number(delay.toInt() / 1000.0, 'g', 6) + QStringLiteral(":sample_rate=")
                          + QString::number(rate) + QStringLiteral("[silence];[silence][0:a]concat=n=2:v=0:a=1[out]");
    QString options = QStringLiteral("-filter_complex ") + CommandText::quote(graph) + QStringLiteral(" -map [out] ");
    if (isMp3)
        options += QStringLiteral(" -c:a libmp3lame -q:a 2");
    else
        options += (isAc3 ? QStringLiteral(" -c:a ac3") : QStringLiteral(" -c:a libvorbis")) + QStringLiteral(" -ab ")
                   + QString::number(kbits) + QStringLiteral("000");
    return options;
}

QString AudioJobCreator::continueAfterFFmpegExtraction(QString &input, QStringList &entry, bool passthrough,
                                                       const QString &format, const QString &output,
                                                       const MainModelJobElement &mainElement,
                                                       const MiscModelJobElement &miscElement, bool &cutApplied,
                                                       const QString &workingFolder, const QString &outputFolder,
                                                       const QString &parentJobId, const QString &tsMuxeRVersion)
{
    sendMessage(JOBS, QStringLiteral(" extracting non-pcm audio with ffmpeg,..."));
    const QString extra = entry.value(AudioExtra);
    sendMessage(JOBS, QStringLiteral(" tsMuxeR compatible input"), isTsMuxeRInput(input));
    sendMessage(JOBS, QStringLiteral(" extraction option"), extra);
    const bool toDts = (extra == QLatin1String("downsampleDTSHD") || !passthrough) && format == QLatin1String("dts-hd");
    sendMessage(JOBS, QStringLiteral(" dts-hd -> dts"), toDts);
    const int channels = entry.value(Channels).trimmed().toInt();
    sendMessage(JOBS, QStringLiteral(" input channel count"), channels);
    const bool downTo = toDts && channels > 5;
    sendMessage(JOBS, QStringLiteral(" -> downTo"), downTo);
    QString extracted = output;
    if (downTo) {
        sendMessage(JOBS, QStringLiteral(" creating core extraction, for"), input);
        stripEntryPrefixes(extracted);
        replaceEntryInput(entry, extracted);
        return extractAudioWithTsMuxer(mainElement, entry, miscElement, true, cutApplied, true, parentJobId,
                                       tsMuxeRVersion);
    }
    input = entry.value(Input);
    replaceEntryInput(entry, extracted);
    // The Matroska copy that is decoded next holds the one stream: the
    // source's stream id would select nothing in it.
    if (!passthrough && extracted.endsWith(QLatin1String(".mka"), Qt::CaseInsensitive)) {
        setValue(entry, FFmpegId, QString());
        setValue(entry, StreamIndex, QStringLiteral("0"));
    }
    extractionHelper(mainElement, miscElement, entry, extracted, workingFolder, outputFolder, cutApplied,
                     parentJobId);
    return extracted;
}
