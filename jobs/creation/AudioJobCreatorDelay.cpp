// delaycut: applying an entry's delay to the audio data itself, and
// repairing a stream before it goes into MP4.
#include "jobs/creation/AudioJobCreator.h"

#include "core/helpers/CheckedNumbers.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/tables/FileTypes.h"
#include "jobs/creation/AudioCallPieces.h"
#include "jobs/creation/AudioQueueEntry.h"

namespace {

namespace Entry = AudioQueueEntry;

// From this version on delaycut takes "-startdelay"/"-startcut", "-o" and
// "-i"; up to it it writes its output with "_fixed" in the name.
constexpr double newOptionsVersion = 1.435;

// The delay in milliseconds; a text that is no whole number counts as 0.
qint64 delayOf(const QStringList &entry)
{
    // Keeping to the range of int while storing 64 bits means that even the lowest value can be
    // negated in addDelayCutDelayOption without overflow.
    qint64 delay = 0;
    if (!readWholeNumber(Entry::value(entry, Entry::Delay), std::numeric_limits<int>::min(),
                         std::numeric_limits<int>::max(), &delay))
        return 0;
    return delay;
}

// True means delaycut can't take the format. A WAV input passes whatever format the entry names,
// since the data is already PCM in a WAV file by then.
bool isDelayCutIncompatibleFormat(const QString &format, bool inputIsWav)
{
    static const QStringList cuttable = {QStringLiteral("mp3"), QStringLiteral("mpa"), QStringLiteral("mp2"),
                                         QStringLiteral("ac3"), QStringLiteral("pcm"), QStringLiteral("wav"),
                                         QStringLiteral("dts")};
    return !inputIsWav && !cuttable.contains(format);
}

void addDelayCutDelayOption(double version, const QStringList &entry, QStringList &call)
{
    sendMessage(JOBS, QStringLiteral("delay cut version"), version);
    // Written back from the number read, so no other text reaches the call.
    const qint64 delay = delayOf(entry);
    // The newer options take the sign from the option's name: -120 becomes "-startcut 120" and 80
    // becomes "-startdelay 80". The older "-start" takes the signed number itself, as in "-start
    // -120".
    if (version >= newOptionsVersion) {
        sendMessage(JOBS, QStringLiteral("create DelayCut cut,..."));
        sendMessage(JOBS, QStringLiteral("delay string"), Entry::value(entry, Entry::Delay).trimmed());
        sendMessage(JOBS, QStringLiteral("delay"), delay);
        if (delay < 0)
            call << QStringLiteral("-startcut ") + QString::number(-delay);
        else
            call << QStringLiteral("-startdelay ") + QString::number(delay);
        return;
    }
    call << QStringLiteral("-start ") + QString::number(delay);
}

// The name without its "_DELAY_…ms" (or " DELAY …ms") marker, once the delay
// is in the audio itself.
QString withoutDelayMarker(const QString &output)
{
    // Works from the end of the name, so an earlier part that looks alike is left alone.
    // "a_DELAY_-80ms_x.ac3" becomes "a_x.ac3", and "a DELAY 80ms.ac3" becomes "a.ac3".
    int marker = output.lastIndexOf(QStringLiteral(" DELAY"));
    if (marker < 0)
        marker = output.lastIndexOf(QStringLiteral("_DELAY_"));
    if (marker < 0)
        return output;
    int end = output.lastIndexOf(QStringLiteral("ms_"));
    // An "ms_" in front of the marker belongs to the title, as in "Films_a DELAY 80ms.ac3"; the
    // end is then looked for as "ms.".
    if (end < marker)
        end = output.lastIndexOf(QStringLiteral("ms."));
    // A marker that never ends in "ms" is no delay marker to take off.
    if (end < marker)
        return output;
    // Skips just the two letters "ms", so the "_" or "." behind them still separates the rest.
    return output.left(marker) + output.mid(end + 2);
}

} // namespace

// Takes the samples an encoder puts in front of the audio off the entry's delay, in milliseconds.
// Each call subtracts again, so it may run only once per entry, and before the delay is used for
// cutting or muxing. Passthrough encodes nothing and is left alone.
void AudioJobCreator::compensateEncoderDelay(QStringList &entry)
{
    if (Entry::value(entry, Entry::EncodingMode) == passthroughText())
        return;
    const QString target = Entry::value(entry, Entry::TargetFormat).trimmed();
    int samples = 0;
    if (target == QLatin1String("mp3"))
        samples = 576 + 529;
    else if (isAc3Format(target))
        samples = 256;
    qint64 rate = 0;
    // Other targets have no samples to take off. The lower limit of 1 keeps a rate of 0 out of the
    // division below.
    if (samples == 0
        || !readWholeNumber(Entry::value(entry, Entry::TargetSampleRate), 1, std::numeric_limits<int>::max(), &rate))
        return;
    const qint64 before = delayOf(entry);
    // Rounded to whole milliseconds: MP3 at 44100 Hz has 1105 samples, about 25.06 ms, so a delay
    // of 0 becomes -25. AC-3 at 48000 Hz has 256, about 5.33 ms, so 100 becomes 95.
    const qint64 after = before - qRound64(samples * 1000.0 / double(rate));
    sendMessage(JOBS, QStringLiteral("delay less the encoder's %1 samples at %2 Hz").arg(samples).arg(rate), after);
    Entry::setValue(entry, Entry::Delay, QString::number(after));
}

// Decides whether a delaycut step is wanted and changes nothing in the entry. Format and
// installation can rule it out; after that either of two reasons is enough: a stream to repair
// (fix) or a delay to apply (cut).
bool AudioJobCreator::checkUseDelayCut(const QStringList &entry, const MiscModelJobElement &miscElement)
{
    sendMessage(JOBS, QStringLiteral("checkUseDelayCut,..."));
    const QString format = Entry::value(entry, Entry::InputFormat).trimmed().toLower();
    const bool passthrough = Entry::value(entry, Entry::EncodingMode) == passthroughText();
    const int channels = Entry::value(entry, Entry::Channels).toInt();
    const QString extra = Entry::value(entry, Entry::AudioExtra);
    const bool wav = isPcmLikeFormat(format);
    const bool extractedAsWav = miscElement.extractAsWav;
    const bool ac3 = format == QLatin1String("ac3");
    // TrueHD counts only when it is reduced to AC-3 or encoded anew; passed through whole, it is
    // nothing delaycut can cut.
    const bool extractedTrueHDCore =
        format == QLatin1String("truehd") && (extra == QLatin1String("downsampleTrueHDtoAC3") || !passthrough);
    const bool dts = format == QLatin1String("dts");
    // For DTS-HD more than six channels are required as well: with eight the test can pass, with
    // six it does not.
    const bool extractedDTSCore = format == QLatin1String("dts-hd")
                                  && (extra == QLatin1String("downsampleDTSHD") || !passthrough) && channels > 6;
    const bool compatible = wav || extractedAsWav || ac3 || extractedTrueHDCore || dts || extractedDTSCore;
    sendMessage(TOOLS, QStringLiteral(" inputFormatExtension"), format);
    sendMessage(TOOLS, QStringLiteral(" passthrough"), passthrough);
    sendMessage(TOOLS, QStringLiteral(" input channelCount"), channels);
    sendMessage(TOOLS, QStringLiteral(" audioExtra"), extra);
    sendMessage(TOOLS, QStringLiteral(" wav"), wav);
    sendMessage(TOOLS, QStringLiteral(" extractedAsWav"), extractedAsWav);
    sendMessage(TOOLS, QStringLiteral(" ac3"), ac3);
    sendMessage(TOOLS, QStringLiteral(" extractedTrueHDCore"), extractedTrueHDCore);
    sendMessage(TOOLS, QStringLiteral(" dts"), dts);
    sendMessage(TOOLS, QStringLiteral(" extractedDTSCore"), extractedDTSCore);
    sendMessage(TOOLS, QStringLiteral(" -> delayCutCompatibleAudio"), compatible);
    if (!compatible) {
        sendMessage(JOBS, QStringLiteral(" -> not using delaycut since audio is not compatible"));
        return false;
    }
    // A delaycut step could never run: the muxer applies the delay, as it
    // does for every other format.
    if (!miscElement.hasDelaycut) {
        sendMessage(JOBS, QStringLiteral(" -> not using delaycut since it is not installed"));
        return false;
    }

    // A fix asked for by the entry counts in any case. The automatic one below needs an MP4
    // target, passthrough and an input that is not Matroska.
    bool fix = Entry::value(entry, Entry::FixInputWithDelayCut) == QLatin1String("true");
    // The fix is for MP4Box; ffmpeg takes the stream as it is.
    if (!fix && isMp4File(m_jobOutput) && !miscElement.mp4FFmpegMuxing
        && Entry::value(entry, Entry::AutoMp4DelayCutFix) == QLatin1String("true") && passthrough
        && !isMatroskaFile(Entry::value(entry, Entry::Input).trimmed())) {
        fix = true;
        sendMessage(JOBS, QStringLiteral(" enabling fix stream with delay cut since MP4Box is a bit picky,..."));
    }
    sendMessage(JOBS, QStringLiteral(" fixWithDelayCut"), fix);
    sendMessage(JOBS, QStringLiteral(" outputDelay"), Entry::value(entry, Entry::Delay));
    // With no delay to apply, only a repair can still justify the step. emitDelayCutJobs leaves
    // "0" here, so an entry already cut is not cut a second time.
    if (Entry::value(entry, Entry::Delay) == QLatin1String("0")) {
        sendMessage(JOBS, QStringLiteral("-> use delay cut"), fix);
        return fix;
    }
    // AVI and MOV targets get the delay cut into the audio whatever the useDelayCut setting says.
    // createDelayCutJob makes the same test for cutDelay; the two have to stay in step, or a step
    // would be planned that applies no delay.
    const bool cut = (miscElement.useDelayCut
                      && !Entry::value(entry, Entry::InputFormat).contains(QLatin1String("true"), Qt::CaseInsensitive))
                     || m_outputContainer == QLatin1String("avi") || m_outputContainer == QLatin1String("mov");
    sendMessage(JOBS, QStringLiteral(" cut"), cut);
    sendMessage(JOBS, QStringLiteral("-> use delay cut"), cut || fix);
    return cut || fix;
}

// Puts the delaycut call together and makes its result the new input of the chain. Every early
// return leaves entry, input and deleteInput as they were, so the caller goes on with the uncut
// stream.
void AudioJobCreator::createDelayCutJob(QStringList &entry, bool &deleteInput, QString &input,
                                        const MainModelJobElement &mainElement,
                                        const MiscModelJobElement &miscElement, const QString &parentJobId)
{
    sendMessage(JOBS, QStringLiteral("createDelayCutJob,..."));
    sendMessage(JOBS, QStringLiteral("deleteInput"), deleteInput);
    const QString codec = Entry::value(entry, Entry::Codec);
    if (codec.startsWith(QLatin1String("mpa2"), Qt::CaseInsensitive)) {
        sendMessage(JOBS, MessageText(QStringLiteral("delaycut has problems with %1 -> skipping delaycut")).arg(codec));
        return;
    }
    sendMessage(JOBS, QStringLiteral("audio codec"), codec);
    QStringList call{QStringLiteral("delaycut")};

    const bool inputIsWav = Entry::value(entry, Entry::Input).endsWith(QLatin1String(".wav"));
    const QString format = Entry::value(entry, Entry::InputFormat).trimmed();
    if (isDelayCutIncompatibleFormat(format, inputIsWav)) {
        sendMessage(JOBS, MessageText(QStringLiteral("audio format %1 can't be cut with delayCut,..")).arg(format));
        return;
    }
    const double version = mainElement.delaycutVersion;
    sendMessage(JOBS, QStringLiteral("delaycut version"), version);
    QString delaycutInput = Entry::value(entry, Entry::Input).trimmed();
    // With passthrough the chain's current file is cut, which may differ from the one named in the
    // entry.
    if (Entry::value(entry, Entry::EncodingMode).trimmed() == passthroughText())
        delaycutInput = input;
    // delaycut works on bare streams, so a container is skipped with a log line instead of failing
    // in the job.
    if (!isRawAudioFile(delaycutInput)) {
        sendMessage(LOG, MessageText(QObject::tr("createDelayCutJob called for non-raw input: %1 -> skipping"))
                             .arg(delaycutInput));
        return;
    }
    const QString quotedInput = quotePath(delaycutInput);
    if (quotedInput.isEmpty()) {
        sendMessage(ERROR, QStringLiteral("createDelayCutJob: no input to cut"));
        return;
    }

    if (Entry::value(entry, Entry::FixInputWithDelayCut) == QLatin1String("true")
        || (isMp4File(m_jobOutput) && Entry::value(entry, Entry::AutoMp4DelayCutFix) == QLatin1String("true")))
        call << QStringLiteral("-fixcrc fix");
    const bool cutDelay = (miscElement.useDelayCut && !format.contains(QLatin1String("true"), Qt::CaseInsensitive))
                          || m_outputContainer == QLatin1String("avi") || m_outputContainer == QLatin1String("mov");
    // Without cutDelay the call carries no delay option and serves as a repair only.
    if (cutDelay)
        addDelayCutDelayOption(version, entry, call);
    QString output;
    setDelayCutOutput(output, entry, call, miscElement, parentJobId, version, inputIsWav, cutDelay);
    // setDelayCutOutput reports failure by an empty name; at this point no job has been emitted
    // and the entry is unchanged.
    if (output.isEmpty())
        return;
    // The input comes last in both forms: newer versions get "-o", the output, "-i" and the input;
    // older ones get "-out", the output and then the bare input.
    if (version >= newOptionsVersion)
        call << QStringLiteral("-i");
    call << quotedInput;
    // Has to run before the two assignments below. It still needs the old deleteInput, since true
    // would remove a source that is no intermediate file, and it may change output to the name
    // really written.
    emitDelayCutJobs(entry, output, version, call, deleteInput, delaycutInput, miscElement, parentJobId);
    input = output;
    // The cut file is an intermediate one, so a later step may delete it.
    deleteInput = true;
}

// Fills output and adds it to the call. The name is settled first, with extension, marker and
// short form, because the call has to hold its final text; an empty output means there is no
// usable name.
void AudioJobCreator::setDelayCutOutput(QString &output, const QStringList &entry, QStringList &call,
                                        const MiscModelJobElement &miscElement, const QString &parentJobId,
                                        double version, bool inputIsWav, bool cutDelay)
{
    sendMessage(JOBS, QStringLiteral("creating DelayCut JobOutput,..."));
    output = generateAudioOutputName(entry, miscElement,
                                     Entry::value(entry, Entry::TargetFormat) != QLatin1String("pcm"), parentJobId,
                                     false);
    // A WAV input gives a WAV output, whatever extension the entry's format led to.
    if (inputIsWav && !output.endsWith(QLatin1String(".wav")))
        AudioCallPieces::replaceExtension(output, QStringLiteral(".wav"));
    if (cutDelay)
        output = withoutDelayMarker(output);
    const QString shortOutput = shortFileName(output);
    // The marker value autoShortenNeeded() is no name, so the long one is kept in that case.
    if (shortOutput != autoShortenNeeded())
        output = shortOutput;
    const QString quotedOutput = quotePath(output);
    if (quotedOutput.isEmpty()) {
        sendMessage(ERROR, QStringLiteral("createDelayCutJob: no name for the cut file"));
        output.clear();
        return;
    }
    call << (version >= newOptionsVersion ? QStringLiteral("-o") : QStringLiteral("-out")) << quotedOutput;
}

// Emits the cut and its clean-up jobs and points the entry at the result. deleteInput is a copy
// here and tells whether the file just cut was itself an intermediate one.
void AudioJobCreator::emitDelayCutJobs(QStringList &entry, QString &output, double version, const QStringList &call,
                                       bool deleteInput, const QString &delaycutInput,
                                       const MiscModelJobElement &miscElement, const QString &parentJobId)
{
    const QString workingFolder = miscElement.defaultTempPath;
    const QString outputFolder = miscElement.outputDir;
    emit newAudioJob(call.join(QLatin1Char(' ')), Entry::value(entry, Entry::Length),
                     Entry::value(entry, Entry::TargetSampleRate), workingFolder, outputFolder,
                     subJobId(parentJobId), QStringList());
    // The call above keeps the plain name; only the name used from here on follows what the
    // program writes, so "a.ac3" becomes "a_fixed.ac3". At exactly 1.435 both the newer options
    // and this suffix apply.
    if (version <= newOptionsVersion) {
        const int dot = output.lastIndexOf(QLatin1Char('.'));
        // The dot has to lie behind the last slash. In "/tmp/v1.2/audio" the last dot belongs to a
        // folder, and the name stays unchanged.
        if (dot > output.lastIndexOf(QLatin1Char('/')))
            output.insert(dot, QStringLiteral("_fixed"));
    }
    // Later steps that read the entry now find the cut file, including the suffix added above.
    Entry::setValue(entry, Entry::Input, output);
    Entry::setValue(entry, Entry::Delay, QStringLiteral("0"));
    // Keeps both the uncut input and the log.
    if (miscElement.keepIntermediate)
        return;
    if (deleteInput)
        emit newCleanUpJob(quotePath(delaycutInput), workingFolder, outputFolder, subJobId(parentJobId));
    // delaycut writes its log beside its input.
    QString logFile = delaycutInput;
    // Done on a copy, so delaycutInput keeps its name: the log of "a.ac3" is looked for as
    // "a_log.txt".
    AudioCallPieces::replaceExtension(logFile, QStringLiteral("_log.txt"));
    emit newCleanUpJob(quotePath(logFile), workingFolder, outputFolder, subJobId(parentJobId));
}
