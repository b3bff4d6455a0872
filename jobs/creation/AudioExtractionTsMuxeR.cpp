// Audio of transport streams and Blu-ray playlists demultiplexed by tsMuxeR,
// which is driven by a meta file; the same road takes the AC-3 core of a
// TrueHD stream or the DTS core of a DTS-HD stream out of an elementary file.
#include "jobs/creation/AudioJobCreator.h"

#include "calls/extraction/TsMuxeRExtractionCalls.h"
#include "core/CommandText.h"
#include "core/helpers/CheckedNumbers.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextHelpers.h"
#include "core/helpers/TimeTexts.h"
#include "core/messaging/Messaging.h"
#include "core/tables/FileTypes.h"
#include "jobs/creation/AudioExtractionSupport.h"
#include "jobs/creation/AudioQueueEntry.h"

#include <QDir>

#include <limits>

using namespace AudioQueueEntry;

namespace {

// The name tsMuxeR gives the demultiplexed track.
QString tsMuxerOutputPath(const QString &input, const QString &workingFolder, bool isPlaylist,
                          const QString &predictedBaseName, bool rawInput, const QString &trackId,
                          const QString &format)
{
    // The base name ends at the first dot, so "movie.part1.ts" becomes "movie". A playlist instead
    // uses the name that buildMetaDataAudio predicted, which can be several item names joined by
    // "+". With track 4352 and format "ac3", "movie.ts" ends up as "movie.track_4352.ac3".
    QString name = isPlaylist ? predictedBaseName : getFileName(input).section(QLatin1Char('.'), 0, 0);
    // The track suffix goes with the "track=" option of the meta line: a raw elementary file gets
    // neither, because it holds a single stream.
    if (!rawInput)
        name += QStringLiteral(".track_") + trackId;
    // The format is the one buildMetaDataAudio settled on, so it doubles as the extension.
    // "truehd" is the exception, because that track is demultiplexed under the AC-3 codec line.
    name += format == QLatin1String("truehd") ? QStringLiteral(".ac3") : QLatin1Char('.') + format;
    return workingFolder.isEmpty() ? name : QDir(workingFolder).filePath(name);
}

// A time in whole milliseconds, as tsMuxeR's cut options take it.
QString milliseconds(double seconds)
{
    // The cast drops fractions of a millisecond instead of rounding: 1.2345 seconds gives
    // "1234ms".
    return QString::number(qint64(seconds * 1000)) + QStringLiteral("ms");
}

// A meta text that the create sub-job's record carries whole.
bool isCarriable(const QString &path, const QString &text)
{
    // The record is the quoted path, the list separator and the text in one string. A separator
    // inside either part would split it in the wrong place, so such a path or text is refused
    // before a job is emitted.
    return CommandText::isRepresentable(path) && !path.contains(CommandText::listSeparator())
           && !text.contains(CommandText::listSeparator());
}

} // namespace

// Picks the extractor for a transport stream or playlist. The order of the checks is the rule:
// first the user's preference for ffmpeg, then the refusal when only tsMuxeR would do, then the
// cases that go to ffmpeg with libbluray, and tsMuxeR for what is left. An empty result means that
// no call was built.
QString AudioJobCreator::extractTransportStreamAudio(const MainModelJobElement &mainElement,
                                                     const MiscModelJobElement &miscElement, QStringList &entry,
                                                     bool &cutApplied, const QString &parentJobId,
                                                     bool chapterSelected, bool cutSelected, bool noTsMuxeR,
                                                     bool forceFFmpeg, bool targetIsPcm,
                                                     const QString &tsMuxeRVersion)
{
    const bool mkvCompatible = isMatroskaFile(entry.value(Input));
    const bool passthrough = entry.value(EncodingMode) == passthroughText();
    const bool trueHD = entry.value(InputFormat) == QLatin1String("truehd") && !mkvCompatible;
    // Any TrueHD stream that is encoded anew goes through its AC-3 core, and a copied one only
    // when the entry asks for the downsample. buildMetaDataAudio uses the same condition to write
    // "down-to-ac3".
    const bool toAc3 = trueHD && (entry.value(AudioExtra) == QLatin1String("downsampleTrueHDtoAC3") || !passthrough);
    for (const MessageTypes type : {JOBS, TOOLS}) {
        sendMessage(type, QStringLiteral(" mkvCompatible"), mkvCompatible);
        sendMessage(type, QStringLiteral(" passthrough"), passthrough);
        sendMessage(type, QStringLiteral(" trueHD"), trueHD);
        sendMessage(type, QStringLiteral(" toAc3"), toAc3);
        sendMessage(type, QStringLiteral(" preferFFmpegBlurayExtraction"), miscElement.preferFFmpegBlurayExtraction);
        sendMessage(type, QStringLiteral(" input format"), entry.value(InputFormat));
        sendMessage(type, QStringLiteral(" audio extra"), entry.value(AudioExtra));
    }
    // True only for TrueHD that is copied with its lossless part. That keeps it away from the
    // ffmpeg preference below and turns a missing tsMuxeR into an error.
    const bool needsTsMuxeR = passthrough && trueHD && !toAc3;
    if (!needsTsMuxeR && miscElement.preferFFmpegBlurayExtraction && mainElement.ffmpegHasLibBluray)
        return extractAudioWithFFmpeg(mainElement, entry, miscElement, cutApplied, parentJobId, tsMuxeRVersion);
    sendMessage(TOOLS, QStringLiteral(" chapterSelected"), chapterSelected);
    sendMessage(TOOLS, QStringLiteral(" cutSelected"), cutSelected);
    sendMessage(TOOLS, QStringLiteral(" forceFFmpegExtraction"), miscElement.forceFFmpegExtraction);
    if (noTsMuxeR && needsTsMuxeR) {
        sendMessage(ERROR, tr("Current audio extraction call needs tsMuxeR, but tsMuxeR is not available!"));
        return QString();
    }
    // Without libbluray none of these reasons counts and the stream stays with tsMuxeR, which
    // applies chapters and cuts through its own "--cut-" options.
    if (mainElement.ffmpegHasLibBluray
        && (chapterSelected || cutSelected || playlistNameTooLong(entry, tsMuxeRVersion) || targetIsPcm || forceFFmpeg))
        return extractAudioWithFFmpeg(mainElement, entry, miscElement, cutApplied, parentJobId, tsMuxeRVersion);
    if (!noTsMuxeR)
        return extractAudioWithTsMuxer(mainElement, entry, miscElement, false, cutApplied, false, parentJobId,
                                       tsMuxeRVersion);
    // Reached when tsMuxeR is ruled out but not strictly needed, and no ffmpeg case applied. The
    // caller gets an empty text without an ERROR message.
    sendMessage(JOBS, QStringLiteral("   no using tsMuxeR due to container requirement"));
    return QString();
}

// Before version 2.07 the meta file lists each item of the playlist, and the output is named after
// all of them joined by "+". From 2.07 on the playlist itself is the input, so the name stays
// short and nothing is measured.
bool AudioJobCreator::playlistNameTooLong(const QStringList &entry, const QString &tsMuxeRVersion)
{
    if (versionIsAtLeast207(tsMuxeRVersion)
        || !unquotePath(entry.value(Input)).endsWith(QLatin1String(".mpls"), Qt::CaseInsensitive))
        return false;
    QStringList names;
    for (const QString &item : entry.value(PlaylistItems).split(QStringLiteral(" ?=? ")))
        names << getFileName(item);
    // The joining "+" signs count too: 20 items with names of 10 characters make 200 + 19 = 219,
    // which is too long, while 18 items make 180 + 17 = 197 and pass.
    const bool tooLong = names.join(QLatin1Char('+')).size() > 200;
    sendMessage(TOOLS, QStringLiteral(" playlistNameTooLong"), tooLong);
    return tooLong;
}

// Builds the whole tsMuxeR step: the meta text, the job that writes it, the call, the clean-up
// jobs and the rename that leads into the entry's chain. The jobs are emitted in the order they
// have to run. An empty result follows a refusal whose message was already sent.
QString AudioJobCreator::extractAudioWithTsMuxer(const MainModelJobElement &mainElement, QStringList &entry,
                                                 const MiscModelJobElement &miscElement, bool extractCore,
                                                 bool &cutApplied, bool deleteInput, const QString &parentJobId,
                                                 const QString &tsMuxeRVersion)
{
    sendMessage(JOBS, QStringLiteral("extractAudioWithTsMuxer,.."));
    // Not const, because buildMetaData may replace it with the output folder. The meta file's
    // place, the predicted path and the call's target all depend on it, so they are worked out
    // after that call.
    QString working = workingFolder(miscElement);
    const QString outputDirectory = outputFolder(miscElement);
    QString input = entry.value(Input);
    const bool isPlaylist = unquotePath(input).endsWith(QLatin1String(".mpls"));
    QString predictedBaseName;
    bool rawInput = false;
    const QString trackText = entry.value(TsMuxeRId).trimmed();
    QString format = entry.value(InputFormat).trimmed().toLower();
    QString delay = QStringLiteral("0");
    // A missing id is accepted only for a raw audio file, whose meta line has no "track=" part.
    if (trackText.isEmpty() && !isRawAudioFile(input)) {
        sendMessage(ERROR, tr("tsMuxeR can't take this audio out: the analysis found no id for its stream."));
        return QString();
    }
    // The track id goes into the meta file and the predicted name.
    QString trackId;
    if (!trackText.isEmpty()) {
        qint64 number = 0;
        if (!readEntryNumber(entry, TsMuxeRId, tr("tsMuxeR track id"), 0, std::numeric_limits<int>::max(), number))
            return QString();
        // Meta line and predicted name both take this text, so they cannot differ in how the id is
        // written.
        trackId = QString::number(number);
    }

    // The range is applied once per entry: a file an earlier step cut (or
    // extracted from a cut) is taken whole.
    MainModelJobElement selectionMain = mainElement;
    // These copies make tsMuxeRSelection return no options: with 12 chapters, a range of 3-5
    // becomes 1-12, which counts as no selection, and cutSupport is off. The job's own elements
    // stay unchanged for the later steps, which look at cutApplied instead.
    MiscModelJobElement selectionMisc = miscElement;
    if (cutApplied) {
        selectionMain.currentChapterStart = QStringLiteral("1");
        selectionMain.currentChapterEnd = mainElement.chapterCount;
        selectionMisc.cutSupport = false;
    }
    // Besides returning the text, this call fills or changes working, input, predictedBaseName,
    // rawInput, format and delay. It may also lower the entry's channels and sample rate and
    // rewrite its format, so nothing below may be moved in front of it.
    const QString metaText = buildMetaData(selectionMain, entry, selectionMisc, working, isPlaylist, input,
                                           predictedBaseName, extractCore, rawInput, trackId, format,
                                           outputDirectory, delay, miscElement.useDelayCut, parentJobId,
                                           tsMuxeRVersion);
    if (metaText.isEmpty())
        return QString();
    // Only the MUXOPT line is searched, because the next line holds a path that might contain
    // "--cut-" itself. The flag is set only when a range was really written, so a later step does
    // not cut the file a second time.
    if (metaText.section(QStringLiteral("\r\n"), 0, 0).contains(QLatin1String("--cut-")))
        cutApplied = true;
    // The core of an 8 channel stream has at most 6 channels, and the steps after this one read
    // the count from the entry.
    if (extractCore && entry.value(Channels).trimmed().toInt() == 8)
        setValue(entry, Channels, QStringLiteral("6"));

    // The sub-job id and the stream index keep the meta files of several streams apart in one
    // folder.
    const QString metaFile = QDir(working).filePath(QStringLiteral("tsmuxer_") + subJobId(parentJobId)
                                                    + QLatin1Char('_') + safeNamePart(entry.value(StreamIndex))
                                                    + QStringLiteral(".meta"));
    sendMessage(JOBS, QStringLiteral(" meta"), metaText);
    const QString predicted = tsMuxerOutputPath(input, working, isPlaylist, predictedBaseName, rawInput, trackId,
                                                format);
    // The limit applies to the full path, folder included. A playlist stays with tsMuxeR despite a
    // long path when ffmpeg lacks libbluray, because ffmpeg could not open it then.
    if (predicted.size() >= 200 && !(!mainElement.ffmpegHasLibBluray && isPlaylist)) {
        // No meta file is written for this road, so none is left behind.
        sendMessage(LOG, tr("Switching to ffmpeg as extractor, tsMuxer output name would be to long,..."));
        return extractAudioWithFFmpeg(mainElement, entry, miscElement, cutApplied, parentJobId, tsMuxeRVersion);
    }
    const QString quotedMeta = quotePath(metaFile);
    const QString quotedWorking = quotePath(working);
    // Checked before the create job is emitted, so a path that cannot be quoted or carried leaves
    // no half-built chain of jobs.
    if (!isCarriable(metaFile, metaText) || quotedMeta.isEmpty() || quotedWorking.isEmpty()) {
        sendMessage(ERROR, MessageText(tr("The tsMuxeR meta file %1 cannot be written for %2")).arg(metaFile, input));
        return QString();
    }
    // Emits the job that writes the meta file, so it has to come before the tsMuxeR call that
    // reads it.
    predictTsMuxerOutput(entry, metaFile, metaText, working, parentJobId, isPlaylist, predictedBaseName, rawInput,
                         trackId, format);
    // tsMuxeR takes a folder as its target and names the file itself, which is why the output name
    // has to be predicted.
    const QString call = QStringLiteral("tsMuxeR ") + quotedMeta + QLatin1Char(' ') + quotedWorking;
    emit newAudioJob(call, entry.value(Length), entry.value(TargetSampleRate), working, outputDirectory,
                     subJobId(parentJobId), QStringList{predicted});
    if (!miscElement.keepIntermediate)
        emit newCleanUpJob(metaFile, working, outputDirectory, subJobId(parentJobId));
    // By now input is the name after the rename in buildMetaData, so the clean-up removes the file
    // that really exists. A container is never deleted here, even with deleteInput set.
    if (rawInput && deleteInput)
        emit newCleanUpJob(input, working, outputDirectory, subJobId(parentJobId));
    return renameTsMuxerOutput(predicted, delay, miscElement.useDelayCut, entry, parentJobId, working,
                               outputDirectory, cutApplied, mainElement, miscElement);
}

// Puts the option line together and lets buildMetaDataAudio add the stream line after a "\r\n". An
// empty result is the sign of failure: either the format is empty, or buildMetaDataAudio cleared
// the text.
QString AudioJobCreator::buildMetaData(const MainModelJobElement &mainElement, QStringList &entry,
                                       const MiscModelJobElement &miscElement, QString &workingFolder,
                                       bool isPlaylist, QString &input, QString &predictedBaseName, bool extractCore,
                                       bool &rawInput, const QString &trackId, QString &format,
                                       const QString &outputFolder, QString &delay, bool useDelayCut,
                                       const QString &parentJobId, const QString &tsMuxeRVersion)
{
    QString metaText = QStringLiteral("MUXOPT --no-pcr-on-video-pid --new-audio-pes --demux --vbr ")
                       + tsMuxeRSelection(mainElement, miscElement, entry.value(Length).trimmed().toDouble())
                       + QStringLiteral(" --vbv-len=500");
    // With kept intermediates or a raw output file, the demultiplexed track is written straight to
    // the output folder. The caller sees the change through the reference.
    if (miscElement.keepIntermediate || isRawOutputFile(mainElement.output))
        workingFolder = miscElement.outputDir;
    // A raw input gets no track suffix, so the core of "a.ac3" would be written as "a.ac3" too,
    // onto its own source if both share a folder. Renaming the source to "a.truehd" first, or a
    // ".dts" source to ".dtshd", keeps the two names apart. Only input changes; the entry keeps
    // the old name.
    if (extractCore) {
        QString renamed;
        if (input.endsWith(QLatin1String(".ac3")))
            renamed = withExtension(input, QStringLiteral(".truehd"));
        else if (input.endsWith(QLatin1String(".dts")))
            renamed = withExtension(input, QStringLiteral(".dtshd"));
        if (!renamed.isEmpty()) {
            emit newRenameJob(entry.value(Input), renamed, workingFolder, outputFolder, subJobId(parentJobId));
            input = renamed;
        }
    }
    sendMessage(JOBS, QStringLiteral(" input"), input);
    sendMessage(JOBS, QStringLiteral(" extractCore"), extractCore);
    if (format.isEmpty()) {
        sendMessage(ERROR, QStringLiteral("EMPTY audioformat!"));
        return QString();
    }
    buildMetaDataAudio(metaText, entry, input, isPlaylist, predictedBaseName, extractCore, rawInput, trackId, format,
                       delay, useDelayCut, tsMuxeRVersion);
    return metaText;
}

// Adds the stream line as codec, path and options, and turns format into the extension of the
// demultiplexed file. On failure it clears metaText, which the callers take as a refusal.
void AudioJobCreator::buildMetaDataAudio(QString &metaText, QStringList &entry, const QString &input,
                                         bool isPlaylist, QString &predictedBaseName, bool extractCore,
                                         bool &rawInput, const QString &trackId, QString &format, QString &delay,
                                         bool useDelayCut, const QString &tsMuxeRVersion)
{
    Q_UNUSED(extractCore)
    rawInput = isRawAudioFile(input);
    // Both flags are read before the branches below overwrite format: "dts-hd" becomes "dts"
    // there, and the core options further down still need to know the difference.
    const bool isDtsHd = format == QLatin1String("dts-hd");
    const bool isTrueHD = format.contains(QLatin1String("true"), Qt::CaseInsensitive);
    QString codec;
    if (format.contains(QLatin1String("aac"), Qt::CaseInsensitive)) {
        codec = QStringLiteral("A_AAC, ");
        format = QStringLiteral("aac");
    } else if (isAc3Format(format) || isTrueHD) {
        // format is left alone here. If no core is taken, "truehd" survives to tsMuxerOutputPath,
        // which maps it to ".ac3".
        codec = QStringLiteral("A_AC3, ");
    } else if (format.toLower() == QLatin1String("dts") || isDtsHd) {
        codec = QStringLiteral("A_DTS, ");
        format = QStringLiteral("dts");
    } else if (isPcmLikeFormat(format)) {
        codec = QStringLiteral("A_LPCM, ");
        format = QStringLiteral("wav");
    } else if (isMp3File(format)) {
        codec = QStringLiteral("A_MP3, ");
        // "mp3" keeps its name, and whatever else isMp3File accepts takes the common extension
        // "mpa".
        format = format == QLatin1String("mp3") ? QStringLiteral("mp3") : QStringLiteral("mpa");
    } else {
        // A track line without a codec would only make tsMuxeR fail.
        sendMessage(ERROR, MessageText(tr("tsMuxeR cannot extract audio of the format %1")).arg(format));
        metaText.clear();
        return;
    }

    // Paths stand in double quotes in the meta file, which has no escape.
    QString reference;
    // Older versions get the items as quoted paths joined by " + ", newer ones the playlist's own
    // path. predictedBaseName has to follow the same choice, or the predicted file would not
    // match.
    if (isPlaylist && !versionIsAtLeast207(tsMuxeRVersion)) {
        QStringList items;
        QStringList names;
        for (const QString &item : entry.value(PlaylistItems).split(QStringLiteral(" ?=? "))) {
            const QString quoted = tsMuxeRMetaPath(item);
            // One path that cannot be quoted refuses the whole playlist. Clearing items makes the
            // join below empty, so the check on reference fails; a partial list would silently
            // drop a piece of the sound.
            if (quoted.isEmpty()) {
                reference.clear();
                items.clear();
                break;
            }
            items << quoted;
            names << getFileName(item);
        }
        reference = items.join(QStringLiteral(" + "));
        predictedBaseName = names.join(QLatin1Char('+'));
    } else {
        reference = tsMuxeRMetaPath(unquotePath(input));
        if (isPlaylist)
            predictedBaseName = getFileName(input);
    }
    if (reference.isEmpty()) {
        sendMessage(ERROR, MessageText(tr("The path %1 cannot stand in a tsMuxeR meta file")).arg(input));
        metaText.clear();
        return;
    }
    metaText += QStringLiteral("\r\n") + codec + reference;

    qint64 delayMs = 0;
    // A delay that is no whole number, or lies outside the int range, counts as 0 and does not
    // stop the extraction.
    if (!readWholeNumber(entry.value(Delay), std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                         &delayMs))
        delayMs = 0;
    delay = QString::number(delayMs);
    // A positive delay is either shifted in here or, with useDelayCut, left to the file name; a
    // negative one always goes to the name. So 120 gives ", timeshift=120ms" and no name part,
    // while -80 gives "_DELAY_-80ms" in renameTsMuxerOutput. Doing both would apply it twice.
    if (delayMs > 0 && !useDelayCut) {
        sendMessage(INFO, QStringLiteral(" positive audio delay handled on extraction by tsMuxeR"));
        metaText += QStringLiteral(", timeshift=") + delay + QStringLiteral("ms");
    }
    const bool passthrough = entry.value(EncodingMode) == passthroughText();
    bool core = false;
    // The entry's format is rewritten along with the option, so the steps after the extraction
    // treat the file as plain DTS, or as AC-3 in the branch below.
    if (isDtsHd && (entry.value(AudioExtra) == QLatin1String("downsampleDTSHD") || !passthrough)) {
        metaText += QStringLiteral(", down-to-dts");
        format = QStringLiteral("dts");
        setValue(entry, InputFormat, QStringLiteral("dts"));
        core = true;
    } else if (isTrueHD && (entry.value(AudioExtra) == QLatin1String("downsampleTrueHDtoAC3") || !passthrough)) {
        metaText += QStringLiteral(", down-to-ac3");
        format = QStringLiteral("ac3");
        setValue(entry, InputFormat, QStringLiteral("ac3"));
        core = true;
    }
    // The entry must describe the core, not the full stream: 8 channels at 96000 Hz become 6 at
    // 48000 Hz. Smaller values are left as they are.
    if (core) {
        if (entry.value(Channels).trimmed().toInt() > 6)
            setValue(entry, Channels, QStringLiteral("6"));
        if (entry.value(InputSampleRate).trimmed().toInt() > 48000)
            setValue(entry, InputSampleRate, QStringLiteral("48000"));
    }
    if (!rawInput)
        metaText += QStringLiteral(", track=") + trackId;
}

// Returns the "--cut-" options for the MUXOPT line, or an empty text for the whole file. A chapter
// range takes precedence; the cut times are read only without one.
QString AudioJobCreator::tsMuxeRSelection(const MainModelJobElement &mainElement,
                                          const MiscModelJobElement &miscElement, double lengthSeconds)
{
    sendMessage(JOBS, QStringLiteral(" tsMuxeRSelection selection: ") + mainElement.currentChapterStart
                          + QLatin1Char('-') + mainElement.currentChapterEnd);
    // Empty texts count as 0, so a job without chapter data compares 0 with 0 and selects nothing.
    // A range of 1-5 out of 12 is selected through its end alone.
    const bool chapterSelected = mainElement.currentChapterStart.trimmed().toInt() > 1
                                 || mainElement.currentChapterEnd.trimmed().toInt()
                                        != mainElement.chapterCount.trimmed().toInt();
    const bool cutActive = miscElement.cutSupport;
    sendMessage(JOBS, QStringLiteral(" chapterSelected"), chapterSelected);
    sendMessage(JOBS, QStringLiteral(" cutActive"), cutActive);
    if (!chapterSelected && !cutActive) {
        sendMessage(JOBS, QStringLiteral(" -> nothing to do, no-chapter selection and cut support is disabled,.."));
        return QString();
    }
    QStringList options;
    double start = 0;
    double end = 0;
    if (chapterSelected) {
        start = timeStringToSeconds(mainElement.selectionStart);
        end = timeStringToSeconds(mainElement.selectionEnd);
        if (start > 0) {
            sendMessage(JOBS, QStringLiteral(" ignoring start time due to a tsmuxer bug(1),..."));
            options << QStringLiteral("--cut-start=") + milliseconds(start);
        }
        // The end is written even when the range reaches the last chapter. A selection from 600.5
        // to 1200 seconds gives "--cut-start=600500ms --cut-end=1200000ms".
        options << QStringLiteral("--cut-end=") + milliseconds(end);
    } else {
        start = mainElement.cutStartTime.trimmed().toDouble();
        end = mainElement.cutEndTime.trimmed().toDouble();
        if (start > 0) {
            sendMessage(JOBS, QStringLiteral(" Ignoring start time due to a tsmuxer bug(2),..."));
            options << QStringLiteral("--cut-start=") + milliseconds(start);
        }
        // An end of 0, or one equal to the stream's length, needs no option. With a length of
        // 5400, a cut from 60 to 5400 gives just "--cut-start=60000ms", and one from 0 to 5400
        // gives nothing, so cutApplied stays false.
        if (end != lengthSeconds && end > 0)
            options << QStringLiteral("--cut-end=") + milliseconds(end);
    }
    sendMessage(JOBS, QStringLiteral(" start"), start);
    sendMessage(JOBS, QStringLiteral(" end"), end);
    return options.join(QLatin1Char(' '));
}

QString AudioJobCreator::predictTsMuxerOutput(const QStringList &entry, const QString &metaFilePath,
                                              const QString &metaText, const QString &workingFolder,
                                              const QString &parentJobId, bool isPlaylist,
                                              const QString &predictedBaseName, bool rawInput,
                                              const QString &trackId, const QString &format)
{
    // The caller has already ruled out a separator in the path or the text with isCarriable, so
    // the record splits at this one.
    emit newCreateJob(quotePath(metaFilePath) + CommandText::listSeparator() + metaText, workingFolder,
                      getFolder(entry.value(Input)), appendCurrentSubJobNumber(parentJobId + QLatin1Char('_')));
    const QString predicted = tsMuxerOutputPath(entry.value(Input), workingFolder, isPlaylist, predictedBaseName,
                                                rawInput, trackId, format);
    sendMessage(JOBS, QStringLiteral(" tsMuxeR output"), predicted);
    return predicted;
}

// Gives the demultiplexed file a name that carries the stream's values, then hands it to the
// entry's chain. A delay of -80, language "en" and audio id 4352 add
// "_DELAY_-80ms_lang_en_aid_4352" after the internal id.
QString AudioJobCreator::renameTsMuxerOutput(const QString &predictedPath, const QString &delay, bool useDelayCut,
                                             QStringList &entry, const QString &parentJobId,
                                             const QString &workingFolder, const QString &outputFolder,
                                             bool &cutApplied, const MainModelJobElement &mainElement,
                                             const MiscModelJobElement &miscElement)
{
    sendMessage(JOBS, QStringLiteral("tsMuxeR renaming output is needed,..."));
    // Values of the media file become name parts only as letters, digits and "-".
    QString name = QStringLiteral("iId_") + safeNamePart(entry.value(InternalId));
    const int delayMs = delay.toInt();
    // A positive delay without useDelayCut is left out, because the meta line's timeshift has
    // already put it into the file.
    if (delayMs < 0 || (delayMs > 0 && useDelayCut))
        name += QStringLiteral("_DELAY_") + QString::number(delayMs) + QStringLiteral("ms");
    const QString language = safeNamePart(entry.value(Language));
    if (!language.isEmpty())
        name += QStringLiteral("_lang_") + language;
    const QString audioId = safeNamePart(entry.value(AudioId));
    if (!audioId.isEmpty())
        name += QStringLiteral("_aid_") + audioId;
    // The "/" is replaced first, so that "25/24" stays readable as "25-24". "1/1" becomes "1-1",
    // which means no stretch and adds nothing.
    const QString stretch = safeNamePart(QString(entry.value(Stretch)).replace(QLatin1Char('/'), QLatin1Char('-')));
    if (!stretch.isEmpty() && stretch != QLatin1String("1-1"))
        name += QStringLiteral("_VdxMkvStretch_") + stretch + QLatin1Char('V');
    sendMessage(JOBS, QStringLiteral(" new name"), name);
    // Fetched once, so that the file name and the rename job carry the same id.
    const QString id = subJobId(parentJobId);
    name += QLatin1Char('_') + id + QLatin1Char('.') + getFileSuffix(predictedPath);
    sendMessage(JOBS, QStringLiteral(" new name"), name);
    for (const QString &old : {QStringLiteral(".m1a"), QStringLiteral(".mp1"), QStringLiteral(".mp2"),
                               QStringLiteral(".m23")}) {
        if (name.endsWith(old, Qt::CaseInsensitive))
            name = withExtension(name, QStringLiteral(".mpa"));
    }
    // A TrueHD track is named ".ac3" from here on; buildMetaData relies on that ending when it
    // later takes the core out of such a file.
    if (name.endsWith(QLatin1String(".true-hd"), Qt::CaseInsensitive)
        || name.endsWith(QLatin1String(".truehd"), Qt::CaseInsensitive))
        name = withExtension(name, QStringLiteral(".ac3"));
    const QString folder = getFolder(predictedPath);
    QString renamed = folder.isEmpty() ? name : QDir(folder).filePath(name);
    // The rename has to be emitted before extractionHelper adds its steps, because those read the
    // file under its new name.
    emit newRenameJob(predictedPath, renamed, workingFolder, outputFolder, id);
    extractionHelper(mainElement, miscElement, entry, renamed, workingFolder, outputFolder, cutApplied, parentJobId);
    return renamed;
}
