// DVD audio encoded in one mencoder run, and the mencoder road of file
// sources, which always extracts first.
#include "jobs/creation/AudioJobCreator.h"

#include "calls/mencoder/MplayerFilterFragments.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/tables/FileTypes.h"
#include "jobs/creation/AudioExtractionSupport.h"
#include "jobs/creation/AudioQueueEntry.h"

#include <limits>

using namespace AudioQueueEntry;

namespace {

// Tells whether the DVD track must first be extracted and then handled separately, because a
// single mencoder run cannot produce the wanted result. Each test names one such reason and the
// first match decides. What is left for the direct run is mp3, aac or flac with an encoder not
// excluded here. The encoder is lower-cased before comparing, so "FAAC" and "faac" are the same,
// while the target is compared as given.
bool dvdAudioNeedsExtraction(AudioJobCreator &creator, const QStringList &entry,
                             const MiscModelJobElement &miscElement, const QString &target)
{
    const QString encoder = entry.value(Encoder).trimmed().toLower();
    if (entry.value(EncodingMode) == AudioJobCreator::passthroughText())
        return true;
    if (target == QLatin1String("aac")
        && (encoder == QLatin1String("nero") || encoder == QLatin1String("qaac") || encoder == QLatin1String("faac")
            || encoder == QLatin1String("fhgaacenc")))
        return true;
    if (encoder == QLatin1String("faac") && !miscElement.mencoderHasFaac)
        return true;
    if (encoder == QLatin1String("fdk") && !miscElement.mencoderHasFdkAac)
        return true;
    // mencoder 1.5 on today's libavcodec cannot open the AC-3 or Vorbis
    // encoder (it hands over no channel layout), so these targets are encoded
    // after the extraction.
    if (isAc3Format(target) || target == QLatin1String("ogg"))
        return true;
    if (target == QLatin1String("mp3") && encoder == QLatin1String("lame"))
        return true;
    if (target == QLatin1String("flac") && encoder == QLatin1String("flaccl"))
        return true;
    if (target == QLatin1String("pcm") || target == QLatin1String("dts") || target == QLatin1String("opus"))
        return true;
    // The last two questions depend on more than the format, so the creator answers them: sox
    // processing and delay or cut handling also force the extraction.
    if (creator.needsSoxManipulation(entry))
        return true;
    return creator.checkUseDelayCut(entry, miscElement);
}

// " -oac <codec> -channels <n> -srate <hz>"; empty after an ERROR when a value
// of the entry is no number.
QString dvdEncoderOptions(const QStringList &entry, const QString &target)
{
    qint64 channels = 0;
    qint64 rate = 0;
    qint64 value = 0;
    const bool bitrateMode = entry.value(EncodingMode) == QLatin1String("bitrate");
    // The chain stops at the first value that cannot be read, so one bad entry leads to one
    // message. The empty result makes createDVDAudioTo give up the whole call, which is why a
    // valid result must never be empty.
    if (!readEntryNumber(entry, Channels, QObject::tr("channel count"), 1, 64, channels)
        || !readEntryNumber(entry, InputSampleRate, QObject::tr("sample rate"), 1, std::numeric_limits<int>::max(),
                            rate)
        || !readEntryNumber(entry, BitrateOrQuality, QObject::tr("bitrate or quality"), 0,
                            std::numeric_limits<int>::max(), value))
        return QString();
    QString codec;
    if (target == QLatin1String("aac")) {
        // In bitrate mode the value is used as it is, so 128 becomes "br=128". Otherwise it is
        // scaled by ten for faac, so 12 becomes "quality=120"; the 64-bit type leaves room for
        // that even at the largest accepted value.
        codec = QStringLiteral("faac -faacopts ")
                + (bitrateMode ? QStringLiteral("br=") + QString::number(value)
                               : QStringLiteral("quality=") + QString::number(value * 10))
                + QStringLiteral(":tns:mpeg=4:object=2");
    } else if (target == QLatin1String("mp3")) {
        if (bitrateMode) {
            // The extra field holds text, and exactly "true" selects constant bitrate. Anything
            // else, including an empty field, gives average bitrate.
            const bool constant = entry.value(AudioExtra) == QLatin1String("true");
            codec = QStringLiteral("mp3lame -lameopts ") + (constant ? QStringLiteral("cbr:") : QStringLiteral("abr:"))
                    + QStringLiteral("br=") + QString::number(value) + QStringLiteral(":mode=0:aq=0");
        } else {
            // The audio area's quality runs 0..100 (best at 100); lame's VBR
            // quality 0..9 (best at 0), and mencoder refuses anything beyond.
            codec = QStringLiteral("mp3lame -lameopts vbr=2:q=")
                    + QString::number(qBound<qint64>(0, (100 - value) / 10, 9));
        }
    } else if (isAc3Format(target)) {
        codec = QStringLiteral("lavc -lavcopts acodec=ac3:abitrate=") + QString::number(value);
    } else if (target == QLatin1String("ogg")) {
        codec = QStringLiteral("lavc -lavcopts acodec=vorbis:abitrate=") + QString::number(value);
    } else {
        // mencoder passes the level to libavcodec as a generic option; it has
        // no "q" sub-option.
        codec = QStringLiteral("lavc -lavcopts acodec=flac:o=compression_level=") + QString::number(value);
    }
    return QStringLiteral(" -oac ") + codec + QStringLiteral(" -channels ") + QString::number(channels)
           + QStringLiteral(" -srate ") + QString::number(rate);
}

} // namespace

// Chooses between extracting the track first and encoding it straight from the disc in one
// mencoder job. The return value is the path of the resulting audio file, which later steps work
// on; an empty text means that no job was queued here.
QString AudioJobCreator::createDVDAudioTo(const MainModelJobElement &mainElement, QStringList &entry,
                                          const MiscModelJobElement &miscElement, bool &cutApplied,
                                          const QString &parentJobId)
{
    const QString target = entry.value(TargetFormat).trimmed();
    if (dvdAudioNeedsExtraction(*this, entry, miscElement, target))
        return extractAudioFromDVD(*this, mainElement, entry, miscElement, cutApplied, parentJobId);

    sendMessage(INFO,
                MessageText(QStringLiteral("createDVDAudioTo: %1@%2")).arg(entry.value(AudioId), entry.value(Input)));
    const QString threads = mencoderLavdoptsThreads(miscElement);
    const QString device = dvdDeviceOption(entry);
    const QString encoderOptions = dvdEncoderOptions(entry, target);
    const QString audioIdOption = dvdAudioIdOption(entry);
    const QString output = generateAudioOutputName(entry, miscElement, false, parentJobId, false);
    const QString outputArgument = mplayerPathArgument(output);
    // Every one of these pieces is required, and an empty one means that it could not be built.
    // Checking them together before the call is assembled keeps an incomplete command line from
    // being queued.
    if (threads.isEmpty() || device.isEmpty() || encoderOptions.isEmpty() || audioIdOption.isEmpty()
        || outputArgument.isEmpty()) {
        sendMessage(ERROR,
                    MessageText(QObject::tr("No mencoder call for the DVD audio of %1")).arg(entry.value(Input)));
        return QString();
    }
    // "-mc 0" and "-noskip" switch off mencoder's correction of audio against video and its frame
    // skipping, so the audio is written without adjustments for a picture nobody keeps.
    QString call = QStringLiteral("mencoder ") + threads + QStringLiteral(" -mc 0 -noskip ") + audioIdOption
                   + QStringLiteral(" dvd://") + QString::number(dvdTitleNumber(entry, mainElement))
                   + QLatin1Char(' ') + device;
    // Unlike the pieces above, an empty selection is no error: it is simply left out of the call.
    const QString selection = mencoderMplayerSelection(mainElement, cutApplied);
    if (!selection.isEmpty())
        call += QLatin1Char(' ') + selection;
    // mencoder expects a video codec even for an audio job; "frameno" stands in for real video
    // encoding and "rawaudio" writes the audio stream alone. No blank is added before the encoder
    // options because their text begins with one.
    call += QStringLiteral(" -ovc frameno") + encoderOptions + QStringLiteral(" -of rawaudio -o ") + outputArgument;

    const QString working = workingFolder(miscElement);
    const QString outputDirectory = outputFolder(miscElement);
    emit newAudioJob(call, entry.value(Length), entry.value(TargetSampleRate), working, outputDirectory,
                     subJobId(parentJobId), QStringList());
    // Starts as the file the job writes. Raw output goes through the renaming step, any other
    // container through the additional audio steps, and whatever path the variable holds
    // afterwards is returned.
    QString stream = output;
    if (outputContainer() == QLatin1String("raw"))
        renameAudioForRawOutput(miscElement, stream, working, outputDirectory, parentJobId);
    else
        addMiscAudioAdditions(entry, stream);
    return stream;
}

// Splits file sources by target: pcm is extracted with MPlayer, everything else goes to the
// mencoder extraction. No encoder call is built here; the extraction methods receive the entry and
// the cut flag and supply the returned path.
QString AudioJobCreator::createMencoderAudioHandlingJob(const MainModelJobElement &mainElement, QStringList &entry,
                                                        const MiscModelJobElement &miscElement, bool &cutApplied,
                                                        const QString &parentJobId)
{
    sendMessage(INFO, QStringLiteral("createMencoderAudioHandlingJob"), entry.value(Input));
    const QString target = entry.value(TargetFormat).trimmed();
    if (target == QLatin1String("pcm"))
        return extractAudioAsPCMWithMPlayer(mainElement, entry, miscElement, cutApplied, parentJobId);
    const QString encoder = entry.value(Encoder).trimmed();
    const bool aac = target == QLatin1String("aac");
    // The messages from here on only trace which tool the settings point to. Their values are not
    // stored or passed on, so changing one alters the log but not the job.
    sendMessage(JOBS, QStringLiteral("target format"), target);
    sendMessage(JOBS, QStringLiteral("useNero"), aac && encoder == QLatin1String("nero"));
    sendMessage(JOBS, QStringLiteral("useQaac"), aac && encoder == QLatin1String("qaac"));
    sendMessage(JOBS, QStringLiteral("useFaac"), aac && encoder == QLatin1String("FAAC"));
    sendMessage(JOBS, QStringLiteral("useLame"),
                target == QLatin1String("mp3") && (!miscElement.mencoderHasLame || encoder == QLatin1String("LAME")));
    sendMessage(JOBS, QStringLiteral("useAften"), encoder == QLatin1String("aften"));
    sendMessage(JOBS, QStringLiteral("useFhgAacEnc"),
                aac && encoder.compare(QLatin1String("fhgaacenc"), Qt::CaseInsensitive) == 0);
    sendMessage(JOBS, QStringLiteral("passthrough"), entry.value(EncodingMode) == passthroughText());
    return extractAudioWithMencoder(mainElement, entry, miscElement, cutApplied, parentJobId);
}
