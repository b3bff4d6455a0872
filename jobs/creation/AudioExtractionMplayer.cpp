// Audio taken out with mplayer or mencoder: DVD titles, inputs no other
// extractor takes, and decoding to a WAV file with mplayer's PCM output.
#include "jobs/creation/AudioJobCreator.h"

#include "calls/mencoder/MencoderCutSelection.h"
#include "calls/mencoder/MplayerFilterFragments.h"
#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextFiles.h"
#include "core/messaging/Messaging.h"
#include "core/tables/FileTypes.h"
#include "jobs/creation/AudioExtractionSupport.h"
#include "jobs/creation/AudioQueueEntry.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

using namespace AudioQueueEntry;

namespace {

// The extracted file's name; empty after an ERROR when the naming gave none.
QString extractionOutput(const QString &name, const QString &builder)
{
    if (name.trimmed().isEmpty())
        sendMessage(ERROR, MessageText(QStringLiteral("%1: no output name for the extracted audio")).arg(builder));
    return name;
}

// A RealMedia file by its signature (".RMF"), whatever its name: mencoder's
// own RealMedia reader names the sound by its Real tag ("dnet" for AC-3),
// which its copy refuses; libavformat's names the codec.
bool isRealMedia(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(4) == QByteArrayLiteral(".RMF");
}

// A path as the file of mplayer's PCM output. The value is one argument of
// -ao, where ":" would start the next sub-option and "," the next driver; the
// length form (%bytes%path) carries ":" and "=", but nothing carries ",", so
// such a path is refused.
QString pcmOutputOption(const QString &path)
{
    const QString file = unquotePath(path);
    if (file.isEmpty() || file.contains(QLatin1Char(','))) {
        sendMessage(ERROR, MessageText(QObject::tr("mplayer cannot write its PCM output to %1")).arg(file));
        return QString();
    }
    const QString value = QStringLiteral("pcm:fast:waveheader:file=%") + QString::number(file.toUtf8().size())
                          + QLatin1Char('%') + file;
    const QString quoted = CommandText::quote(value);
    return quoted.isEmpty() ? QString() : QStringLiteral("-ao ") + quoted;
}

// "count<n>_" in front of a DVD call that spans several chapters, for the
// job's progress.
QString withChapterCount(const MainModelJobElement &mainElement, const QString &call)
{
    const int count =
        mainElement.currentChapterEnd.trimmed().toInt() - mainElement.currentChapterStart.trimmed().toInt() + 1;
    return count > 1 ? QStringLiteral("count") + QString::number(count) + QLatin1Char('_') + call : call;
}

// "-demuxer 35" (libavformat) or "-demuxer mov" for mplayer's PCM decoding.
QString mplayerPcmDemuxer(const QString &input, const QString &original)
{
    if (isTsMuxeRInput(input) || input.endsWith(QLatin1String(".sfd"), Qt::CaseInsensitive) || isWmvFile(original))
        return QStringLiteral("-demuxer 35");
    if (isMovFile(input))
        return QStringLiteral("-demuxer mov");
    return QString();
}

// Formats whose raw stream other tools read as it is: every frame begins
// with its own sync word.
bool rawAudioKeepsFrames(const QString &format)
{
    return isAc3Format(format) || isMp3File(format) || format.contains(QLatin1String("dts"), Qt::CaseInsensitive);
}

bool hasEmptyPart(const QStringList &parts)
{
    for (const QString &part : parts)
        if (part.isEmpty())
            return true;
    return false;
}

} // namespace

namespace {

// The ffmpeg format of a DVD audio stream that comes in frames (AC-3, DTS),
// by the extracted file's extension; empty for any other.
QString framedDvdAudioFormat(const QString &output)
{
    const QString file = unquotePath(output);
    if (file.endsWith(QLatin1String(".ac3"), Qt::CaseInsensitive))
        return QStringLiteral("ac3");
    if (file.endsWith(QLatin1String(".dts"), Qt::CaseInsensitive))
        return QStringLiteral("dts");
    return QString();
}

// The reader's selection and ffmpeg's cut for a DVD title cut by time.
// mplayer dumps a program stream from the title's start whatever "-ss" says
// (it honours "-endpos"), so ffmpeg drops the frames before the cut and ends
// at its length: whole frames, the first within one frame of the cut. The
// dump runs a second past the end, since it stops near a time, not exactly;
// a second output to nowhere keeps ffmpeg reading it to its end, as the
// dumping mplayer holds its own pipe open and would wait for a reader for
// ever.
void dvdTimeCut(const MplayerCutTimes &times, QString &readerSelection, QString &copierCut)
{
    const bool ends = times.end > times.start;
    readerSelection = ends ? QStringLiteral("-endpos ") + mencoderSeconds(times.end + 1) : QString();
    if (times.start > 0)
        copierCut += QStringLiteral(" -ss ") + mencoderSeconds(times.start);
    if (ends)
        copierCut += QStringLiteral(" -t ") + mencoderSeconds(times.end - times.start);
}

// mplayer's audio dump of a DVD title breaks frames (a partial AC-3 frame at
// its start decodes with errors). mplayer reads the title's program stream
// (its cells in order, the chapter range where one is chosen) and ffmpeg
// copies the stream's whole frames out of it. Empty when this way does not
// apply or a part cannot be carried, so the caller takes the dump.
QString dvdAudioCopiedByFFmpeg(const MainModelJobElement &mainElement, const QStringList &entry,
                               const QString &output, bool &cutApplied)
{
    const QString format = framedDvdAudioFormat(output);
    if (format.isEmpty())
        return QString();
    bool applied = cutApplied;
    MplayerCutTimes times;
    QString selection = mencoderMplayerSelection(mainElement, applied, &times);
    QString copierCut;
    if (!selection.isEmpty() && !selection.startsWith(QLatin1String("-chapter ")))
        dvdTimeCut(times, selection, copierCut);
    qint64 streamId = 0;
    if (!readEntryNumber(withPlainDvdAudioId(entry), AudioId, QObject::tr("DVD stream id"), 0, 255, streamId))
        return QString();
    const QString device = dvdDeviceOption(entry);
    const QString quotedOutput = quotePath(output);
    if (device.isEmpty() || quotedOutput.isEmpty())
        return QString();
    QStringList reader{QStringLiteral("mplayer -really-quiet -nocache"),
                       QStringLiteral("dvd://") + QString::number(dvdTitleNumber(entry, mainElement)), device};
    if (!selection.isEmpty())
        reader << selection;
    // libdvdread may print to standard output too: the program stream
    // reader skips such text up to the next pack.
    reader << QStringLiteral("-dumpstream -dumpfile /dev/stdout");
    const QString stream = QStringLiteral(" -map 0:i:0x") + QString::number(streamId, 16);
    QString copier = QStringLiteral("ffmpeg -v error -fflags +genpts -f mpeg -i -") + stream + copierCut
                     + QStringLiteral(" -c copy -f ") + format + QStringLiteral(" -y ") + quotedOutput;
    if (!copierCut.isEmpty())
        copier += stream + QStringLiteral(" -c copy -f null /dev/null");
    cutApplied = applied;
    return reader.join(QLatin1Char(' ')) + CommandText::chainSeparator() + copier;
}

} // namespace

QString extractAudioFromDVD(AudioJobCreator &creator, const MainModelJobElement &mainElement, QStringList &entry,
                            const MiscModelJobElement &miscElement, bool &cutApplied, const QString &parentJobId)
{
    const QString output = creator.generateAudioOutputName(entry, miscElement, true, parentJobId, false);
    if (!output.trimmed().isEmpty()) {
        const QString call = dvdAudioCopiedByFFmpeg(mainElement, entry, output, cutApplied);
        if (!call.isEmpty()) {
            sendMessage(INFO, QStringLiteral("extractAudioFromDVDWithFFmpeg"), entry.value(Input));
            return emitExtractionAndContinue(creator, mainElement, miscElement, entry,
                                             withChapterCount(mainElement, call), output, cutApplied, parentJobId);
        }
    }
    if (miscElement.extractDVDAudioWithMPlayer)
        return creator.extractAudioFromDVDWithMplayer(mainElement, entry, miscElement, cutApplied, parentJobId);
    return creator.extractAudioFromDVDWithMencoder(mainElement, entry, miscElement, cutApplied, parentJobId);
}

QString AudioJobCreator::extractAudioFromDVDWithMencoder(const MainModelJobElement &mainElement, QStringList &entry,
                                                         const MiscModelJobElement &miscElement, bool &cutApplied,
                                                         const QString &parentJobId)
{
    sendMessage(INFO, QStringLiteral("extractAudioFromDVDWithMencoder"), entry.value(Input));
    const QString output = extractionOutput(generateAudioOutputName(entry, miscElement, true, parentJobId, false),
                                            QStringLiteral("extractAudioFromDVDWithMencoder"));
    QStringList parts{QStringLiteral("mencoder"), QStringLiteral("-v"), QStringLiteral("-mc 0"),
                      QStringLiteral("-vc dummy"), dvdAudioIdOption(entry),
                      QStringLiteral("dvd://") + QString::number(dvdTitleNumber(entry, mainElement)),
                      dvdDeviceOption(entry)};
    const QString selection = mencoderMplayerSelection(mainElement, cutApplied);
    if (!selection.isEmpty())
        parts << selection;
    const QString outputArgument = mplayerPathArgument(output);
    parts << QStringLiteral("-of rawaudio") << QStringLiteral("-oac copy -ovc copy")
          << (outputArgument.isEmpty() ? QString() : QStringLiteral("-o ") + outputArgument);
    if (hasEmptyPart(parts))
        return QString();
    return emitExtractionAndContinue(*this, mainElement, miscElement, entry,
                                     withChapterCount(mainElement, parts.join(QLatin1Char(' '))), output, cutApplied,
                                     parentJobId);
}

QString AudioJobCreator::extractAudioFromDVDWithMplayer(const MainModelJobElement &mainElement, QStringList &entry,
                                                        const MiscModelJobElement &miscElement, bool &cutApplied,
                                                        const QString &parentJobId)
{
    sendMessage(INFO, QStringLiteral("extractAudioFromDVDWithMplayer"), entry.value(Input));
    const QString output = extractionOutput(generateAudioOutputName(entry, miscElement, true, parentJobId, false),
                                            QStringLiteral("extractAudioFromDVDWithMplayer"));
    const QString dumpFile = mplayerPathArgument(output);
    QStringList parts{QStringLiteral("mplayer"), QStringLiteral("-v"), mplayerNoVideoOptions(),
                      dvdAudioIdOption(entry),
                      QStringLiteral("dvd://") + QString::number(dvdTitleNumber(entry, mainElement)),
                      dvdDeviceOption(entry)};
    const QString selection = mencoderMplayerSelection(mainElement, cutApplied);
    if (!selection.isEmpty())
        parts << selection;
    parts << (dumpFile.isEmpty() ? QString() : mplayerDumpAudioOptions(output).trimmed());
    if (hasEmptyPart(parts))
        return QString();
    return emitExtractionAndContinue(*this, mainElement, miscElement, entry,
                                     withChapterCount(mainElement, parts.join(QLatin1Char(' '))), output, cutApplied,
                                     parentJobId);
}

QString AudioJobCreator::extractAudioWithMencoder(const MainModelJobElement &mainElement, QStringList &entry,
                                                  const MiscModelJobElement &miscElement, bool &cutApplied,
                                                  const QString &parentJobId)
{
    sendMessage(JOBS, MessageText(QStringLiteral("extractAudioWithMencoder: %1@%2"))
                          .arg(entry.value(AudioId), entry.value(Input)));
    if (isPcmLikeFormat(entry.value(InputFormat)))
        return extractPCMAudioWithMPlayer(mainElement, entry, miscElement, cutApplied, parentJobId);
    const QString input = unquotePath(entry.value(Input));
    if (isAviFile(input) || isMpegFile(input))
        return extractAudioWithMplayer(mainElement, entry, miscElement, cutApplied, parentJobId);
    // mencoder's raw audio output is a file the next tool reads only for
    // formats whose frames carry their own sync (MPEG audio, AC-3, DTS);
    // any other stream (Vorbis, Opus, FLAC, AAC out of mp4 or Matroska) is
    // copied by ffmpeg into the container its extension names (Ogg, FLAC,
    // ADTS). A DVD title is read by mencoder alone.
    const QString format = entry.value(InputFormat).trimmed();
    const bool wmaIntoMatroska =
        format == QLatin1String("wma") && jobOutput().endsWith(QLatin1String("mkv"), Qt::CaseInsensitive);
    if (!rawAudioKeepsFrames(format) && !wmaIntoMatroska && !input.endsWith(QLatin1String(".ifo"), Qt::CaseInsensitive))
        return extractAudioWithFFmpeg(mainElement, entry, miscElement, cutApplied, parentJobId, QString());

    QStringList parts{QStringLiteral("mencoder"), mencoderLavdoptsThreads(miscElement), QStringLiteral("-mc 0")};
    if (isRawAudioFile(input) || input.endsWith(QLatin1String(".sfd"), Qt::CaseInsensitive) || isMatroskaFile(input)
        || isWmvFile(input) || isRealMedia(input))
        parts << QStringLiteral("-demuxer lavf");
    else if (isMovFile(input))
        parts << QStringLiteral("-demuxer mov");
    const QString selection = mencoderMplayerSelection(mainElement, cutApplied);
    if (!selection.isEmpty())
        parts << selection;
    if (isTsMuxeRInput(input))
        parts << QStringLiteral("-tsprobe 100000000");
    parts << mplayerAudioIdOption(entry, true) << QStringLiteral("-ovc frameno") << QStringLiteral("-oac copy")
          << mplayerPathArgument(shortFileName(input));

    // Output format: a Matroska name is written by libavformat's muxer; raw
    // streams as they are, PCM into a WAV file.
    QString output = extractionOutput(generateAudioOutputName(entry, miscElement, true, parentJobId, false),
                                      QStringLiteral("extractAudioWithMencoder"));
    if (isMatroskaFile(output))
        parts << QStringLiteral("-of lavf") << QStringLiteral("-lavfopts format=mkv");
    else
        parts << QStringLiteral("-of rawaudio");
    if (output.endsWith(QLatin1String(".pcm")))
        output = withExtension(output, QStringLiteral(".wav"));
    const QString outputArgument = mplayerPathArgument(output);
    parts << (outputArgument.isEmpty() ? QString() : QStringLiteral("-o ") + outputArgument);
    if (hasEmptyPart(parts))
        return QString();
    return emitExtractionAndContinue(*this, mainElement, miscElement, entry, parts.join(QLatin1Char(' ')), output,
                                     cutApplied, parentJobId);
}

QString AudioJobCreator::extractAudioWithMplayer(const MainModelJobElement &mainElement, QStringList &entry,
                                                 const MiscModelJobElement &miscElement, bool &cutApplied,
                                                 const QString &parentJobId)
{
    sendMessage(INFO, QStringLiteral("extractAudioWithMplayer"), entry.value(Input));
    const QString output = extractionOutput(
        shortFileName(generateAudioOutputName(entry, miscElement, true, parentJobId, false)),
        QStringLiteral("extractAudioWithMplayer"));
    QStringList parts{QStringLiteral("mplayer"), QStringLiteral("-v"), mplayerNoVideoOptions(),
                      mplayerAudioIdOption(entry, false)};
    const QString selection = mencoderMplayerSelection(mainElement, cutApplied);
    if (!selection.isEmpty())
        parts << selection;
    parts << (mplayerPathArgument(output).isEmpty() ? QString() : mplayerDumpAudioOptions(output).trimmed())
          << mplayerPathArgument(shortFileName(entry.value(Input).trimmed()));
    if (hasEmptyPart(parts))
        return QString();
    return emitExtractionAndContinue(*this, mainElement, miscElement, entry, parts.join(QLatin1Char(' ')), output,
                                     cutApplied, parentJobId);
}

QString AudioJobCreator::extractPCMAudioWithMPlayer(const MainModelJobElement &mainElement, QStringList &entry,
                                                    const MiscModelJobElement &miscElement, bool &cutApplied,
                                                    const QString &parentJobId)
{
    sendMessage(INFO, QStringLiteral("extractPCMAudioWithMPlayer..."));
    QString input = unquotePath(entry.value(Input));
    QStringList parts{QStringLiteral("mplayer"), QStringLiteral("-msglevel statusline=5:all=0"),
                      mplayerNoVideoOptions(), mplayerAudioIdOption(entry, false)};
    QString tempScript;
    QString tempScriptId;
    QString tempScriptText;
    if (input.endsWith(QLatin1String(".avs"), Qt::CaseInsensitive)) {
        QString script = readTextFrom(input, QStringLiteral("auto"));
        static const QRegularExpression distributor(QStringLiteral("distributor\\(\\)"),
                                                    QRegularExpression::CaseInsensitiveOption);
        if (script.contains(distributor)) {
            // The create sub-job carries path and text joined by the list
            // separator; a script holding it could not be written back whole.
            if (script.contains(CommandText::listSeparator())) {
                sendMessage(ERROR, MessageText(QObject::tr("The script %1 cannot be copied for audio decoding."))
                                       .arg(input));
                return QString();
            }
            script.replace(distributor, QStringLiteral("#distributor()"));
            tempScriptId = subJobId(parentJobId);
            tempScript = QDir(getFolder(input)).filePath(QStringLiteral("tempAvs_") + tempScriptId
                                                          + QStringLiteral(".avs"));
            tempScriptText = script;
            input = tempScript;
        }
    } else {
        const QString original = input;
        input = shortFileName(input.trimmed());
        const QString demuxer = mplayerPcmDemuxer(input, original);
        if (!demuxer.isEmpty())
            parts << demuxer;
    }
    const QString output = extractionOutput(generateAudioOutputName(entry, miscElement, true, parentJobId, false),
                                            QStringLiteral("extractPCMAudioWithMPlayer"));
    parts << mplayerPathArgument(input) << QStringLiteral("-vo null") << pcmOutputOption(output);
    if (hasEmptyPart(parts))
        return QString();

    const QString working = workingFolder(miscElement);
    const QString outputDirectory = outputFolder(miscElement);
    if (!tempScript.isEmpty())
        emit newCreateJob(quotePath(tempScript) + CommandText::listSeparator() + tempScriptText,
                          miscElement.defaultTempPath, miscElement.outputDir, tempScriptId);
    emit newAudioJob(parts.join(QLatin1Char(' ')), entry.value(Length), entry.value(TargetSampleRate), working,
                     outputDirectory, subJobId(parentJobId), QStringList());
    if (!tempScript.isEmpty() && !miscElement.keepIntermediate)
        emit newCleanUpJob(tempScript, working, outputDirectory, subJobId(parentJobId));
    QString stream = output;
    extractionHelper(mainElement, miscElement, entry, stream, working, outputDirectory, cutApplied, parentJobId);
    return stream;
}

QString AudioJobCreator::extractAudioAsPCMWithMPlayer(const MainModelJobElement &mainElement, QStringList &entry,
                                                      const MiscModelJobElement &miscElement, bool &cutApplied,
                                                      const QString &parentJobId)
{
    sendMessage(INFO, QStringLiteral("extractAudioAsPCMWithMPlayer..."));
    const QString original = unquotePath(entry.value(Input));
    const QString audioId = mplayerAudioIdOption(entry, false);
    const QString input = shortFileName(original.trimmed());
    QStringList parts{QStringLiteral("mplayer"),
                      audioId,
                      QStringLiteral("-msglevel statusline=5:all=0"),
                      QStringLiteral("-hardframedrop"),
                      mplayerNoVideoOptions(),
                      audioId,
                      mplayerPathArgument(input)};
    const QString demuxer = mplayerPcmDemuxer(input, original);
    if (!demuxer.isEmpty())
        parts << demuxer;
    QString output = extractionOutput(generateAudioOutputName(entry, miscElement, false, parentJobId, false),
                                      QStringLiteral("extractAudioAsPCMWithMPlayer"));
    if (!output.isEmpty() && !output.endsWith(QLatin1String(".wav")))
        output = withExtension(output, QStringLiteral(".wav"));
    parts << QStringLiteral("-vo null") << pcmOutputOption(output);
    if (hasEmptyPart(parts))
        return QString();
    replaceEntryInput(entry, output);
    return emitExtractionAndContinue(*this, mainElement, miscElement, entry, parts.join(QLatin1Char(' ')), output,
                                     cutApplied, parentJobId);
}
