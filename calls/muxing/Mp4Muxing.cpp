/*
 * Builds the ordered list of commands that muxes video, audio, chapters and subtitles into one
 * mp4. generateMp4MuxCall creates an Mp4MuxState and passes it through the parts; they extend
 * mp4BoxCall, the text of the main MP4Box call, and collect files to delete in cleanUpList. The
 * video part comes first, since it reads the information entry that the chapter and timecode steps
 * need. The main call writes to a temporary name, later entries work on that file, and a RENAME
 * gives it the final name. When state.failed is set, the result is an empty list.
 */
#include "calls/muxing/Mp4Muxing.h"

#include "calls/muxing/Mp4ChaptersTags.h"
#include "calls/muxing/MuxingTags.h"
#include "calls/records/JobElements.h"
#include "core/CommandText.h"
#include "core/helpers/AspectRatios.h"
#include "core/helpers/FileNameTags.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/subtitles/SubtitleQueueEntry.h"

#include <QObject>
#include <QRegularExpression>

#include <cmath>

namespace {

// Entries with these leads describe the source and are not files, so they must be kept out of the
// muxing and the clean-up.
const QString infosLead = QStringLiteral("INFOS ### ");
const QString passthroughLead = QStringLiteral("PASSTHROUGH ### ");

bool isInformationEntry(const QString &entry)
{
    return entry.startsWith(infosLead) || entry.startsWith(passthroughLead);
}

// The file of a stream entry: markers and quotes removed, in whichever order
// they were put on.
QString entryFile(const QString &entry, bool *kept = nullptr)
{
    // Both branches strip the prefixes, as isKeptEntry does so itself; kept is just an extra
    // answer for callers that decide about deletion.
    QString file = unquotePath(entry);
    if (kept)
        *kept = isKeptEntry(file);
    else
        stripEntryPrefixes(file);
    return unquotePath(file);
}

// Numbers taken from the information entry go into MP4Box options as they
// are, so they must be plain numbers.
bool isPlainNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^[0-9]+(\\.[0-9]+)?$"));
    return number.match(text).hasMatch();
}

// The split size in KiB: the setting in MiB, 0 when it is not a whole number.
qint64 splitSizeKb(const MiscModelJobElement &misc)
{
    bool ok = false;
    const qint64 megabytes = misc.splitOutputEach.trimmed().toLongLong(&ok);
    // The upper bound keeps the multiplication in range: 2^40 times 1024 is 2^50, which fits into
    // 64 bits. A setting of "700" gives 716800.
    if (!ok || megabytes < 0 || megabytes > (qint64(1) << 40))
        return 0;
    return megabytes * 1024;
}

} // namespace

QString mp4IntermediateFolder(const MiscModelJobElement &misc)
{
    // Intermediate files that are to be kept go next to the output instead of into the temporary
    // folder.
    return misc.keepIntermediate ? misc.outputDir : misc.defaultTempPath;
}

QString mp4PathIn(const QString &folder, const QString &name)
{
    // An empty folder gives the bare name; adding the slash would point to the root directory.
    return folder.isEmpty() ? name : withoutTrailingSeparator(folder) + QLatin1Char('/') + name;
}

// The flag is sticky: no code here clears it, so a caller may go on for a few steps and check it
// later.
void Mp4MuxState::fail(const QString &message)
{
    sendMessage(ERROR, message);
    failed = true;
}

QString Mp4MuxState::quoted(const QString &path)
{
    // A blank path gives empty text and is not counted as a failure. Empty text from quotePath for
    // a real path is one.
    if (path.trimmed().isEmpty())
        return QString();
    const QString text = quotePath(path);
    if (text.isEmpty())
        failed = true; // quotePath sent the ERROR
    return text;
}

QString Mp4MuxState::optionValue(const QString &value)
{
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty())
        return QString();
    // Colons are doubled before quoting, so the quotes wrap the finished value: the title "Part 1:
    // Start" becomes "Part 1:: Start". Blank input returns early without an error, whereas a null
    // result of quote() fails the job.
    QString escaped = trimmed;
    // MP4Box separates its options at ":"; a doubled one is a literal colon.
    escaped.replace(QLatin1Char(':'), QStringLiteral("::"));
    QString error;
    const QString text = CommandText::quote(escaped, &error);
    if (text.isNull())
        fail(QObject::tr("The value \"%1\" cannot be put into the MP4Box call: %2").arg(trimmed, error));
    return text;
}

// Makes a path fit for a field of a record or a clean-up list. It stays bare unless it holds a
// quote, text used to separate fields, lists or chained calls, or blanks at its ends; those would
// split or change it when the entry is read back, so such a path is quoted.
QString mp4ListPath(const QString &path)
{
    const QString plain = unquotePath(path);
    const bool carriesPlainly = !plain.contains(QLatin1Char('"')) && !plain.contains(QLatin1String(":*:"))
        && !plain.contains(QLatin1String("###")) && !plain.contains(CommandText::chainSeparator())
        && plain == plain.trimmed();
    return carriesPlainly ? plain : quotePath(plain);
}

// The ratio goes into the command unquoted, so just digits, dots and one colon may pass. "16:11"
// and "1.5:1" match, "16/11" does not; run normalizeParForMp4 first.
bool isPlainRatio(const QString &par)
{
    static const QRegularExpression ratio(QStringLiteral("^[0-9]+(\\.[0-9]+)?:[0-9]+(\\.[0-9]+)?$"));
    return ratio.match(par).hasMatch();
}

bool hasNoChapters(const QString &chapters)
{
    if (!chapters.isEmpty())
        sendMessage(JOBS, QStringLiteral("chapterQueue"), chapters);
    const bool none = chapters.isEmpty();
    sendMessage(JOBS, QStringLiteral("hasNoChapters"), none);
    return none;
}

// Alters its argument: the prefixes are gone afterwards. The marker therefore has to be read
// before the strip, and the answer has to be kept by the caller.
bool isKeptEntry(QString &entry)
{
    const bool kept = entry.contains(QLatin1String("KEEP:"));
    stripEntryPrefixes(entry);
    return kept;
}

void normalizeParForMp4(QString &par)
{
    // Text without a colon, a "w/h" form included, goes through convertPar, and slashes left over
    // become colons below. A ratio that is already "w:h" passes through unchanged, so calling this
    // again for the next stream does no harm.
    if (!par.contains(QLatin1Char(':')) && par != QLatin1String("1")) {
        sendMessage(JOBS, QStringLiteral("Adjusting PAR (") + par + QStringLiteral(") to w:h style."));
        par = convertPar(par, QObject::tr("passthrough"));
    }
    par.replace(QLatin1Char('/'), QLatin1Char(':'));
    par = par.trimmed();
    if (par == QLatin1String("1"))
        par = QStringLiteral("1:1");
}

// Fills the list of files to delete and picks out the information entry; if there are several, the
// last one wins. Side files such as .qp and .stats are listed for deletion too, although
// perMp4VideoStream does not mux them.
void readMp4VideoEntries(const QStringList &videoEntries, QStringList &informationEntry, QStringList &cleanUpList)
{
    for (const QString &entry : videoEntries) {
        if (isInformationEntry(entry)) {
            informationEntry = CommandText::splitOutsideQuotes(entry, CommandText::listSeparator());
            continue;
        }
        bool kept = false;
        const QString file = entryFile(entry.trimmed(), &kept);
        if (!file.isEmpty() && !kept)
            cleanUpList << file;
    }
}

// Adds one video file to the main call. par is normalised in place, so the next entry starts from
// the cleaned-up form. fps goes into the call as it is; generateMp4VideoPart has checked that it
// is a plain number.
void perMp4VideoStream(const QString &entry, Mp4MuxState &state, QString &par, const QString &fps,
                       const MiscModelJobElement &misc, int videoDelay, bool hasNoTags, const QStringList &videoTags)
{
    sendMessage(JOBS, QStringLiteral("perMp4VideoStream"), entry.trimmed());
    QString file = entryFile(entry.trimmed());
    // Files that accompany an encode can stand among the video entries but hold no picture.
    if (file.isEmpty() || file.endsWith(QLatin1String(".qp")) || file.endsWith(QLatin1String(".stats"))
        || file.endsWith(QLatin1String(".chp")))
        return;
    // Noted before the .h264 swap below, so the timecode chain reads the source file and not the
    // copy.
    if (state.firstVideoFile.isEmpty())
        state.firstVideoFile = file;
    if (file.endsWith(QLatin1String(".h264"), Qt::CaseInsensitive)) {
        // MP4Box takes raw AVC only as .264. The copy carries the job's id so
        // that jobs sharing the folder never overwrite each other's copies.
        const QString copy = mp4PathIn(misc.defaultTempPath, getFileName(file) + QStringLiteral("_JOBID.264"));
        // A COPY record names the target first and the source second, the other way round from
        // RENAME. generateMp4MuxCall relies on this when it picks the copies to remove.
        state.copyRecords << QStringLiteral("COPY") + CommandText::fieldSeparator() + mp4ListPath(copy)
                + CommandText::fieldSeparator() + mp4ListPath(file);
        file = copy;
    }
    normalizeParForMp4(par);
    if (!isPlainRatio(par)) {
        state.fail(QObject::tr("The pixel aspect ratio \"%1\" is not a ratio of numbers.").arg(par));
        return;
    }
    const bool is265 = file.endsWith(QLatin1String("265"), Qt::CaseInsensitive);
    // No ratio is written for a file ending in 265. For others, 1:1 is left out unless
    // signalPAROne is set.
    if (!is265 && (misc.signalPAROne || par != QLatin1String("1:1")))
        state.mp4BoxCall += QStringLiteral(" -par 1=") + par;
    state.mp4BoxCall += QStringLiteral(" -add ") + state.optionValue(file) + QStringLiteral("#video:fps=") + fps;
    // The delay and the tags are ":" options of the " -add" just written. They must come before "
    // -brand", which starts a new option.
    if (videoDelay > 0)
        state.mp4BoxCall += QStringLiteral(":delay=") + QString::number(videoDelay);
    mp4VideoHandleTags(hasNoTags, videoTags, state);
    // Tests the name after the swap, so a .h264 source counts as 264 here. The avc1 brand depends
    // on a setting; the hvc1 brand does not.
    if (misc.addAvcBrand
        && (file.endsWith(QLatin1String("264"), Qt::CaseInsensitive)
            || file.endsWith(QLatin1String("avc"), Qt::CaseInsensitive)))
        state.mp4BoxCall += QStringLiteral(" -brand avc1");
    else if (is265)
        state.mp4BoxCall += QStringLiteral(" -brand hvc1");
}

// Reads the information entry first, because the ratio, the frame rate and the chapter source all
// come from its fields. hasNoChapters is also an output: it is narrowed from "there are no
// chapters at all" to "there are none for this source".
void generateMp4VideoPart(const MiscModelJobElement &misc, bool hasNoVideoStreams, const QStringList &videoEntries,
                          bool &hasNoChapters, Mp4MuxState &state, const QString &chapters, bool hasNoTags,
                          const QStringList &videoTags, int videoDelay)
{
    if (hasNoVideoStreams)
        return;
    sendMessage(JOBS, QStringLiteral("mp4 video part ..."));
    readMp4VideoEntries(videoEntries, state.infoEntry, state.cleanUpList);
    const QStringList &info = state.infoEntry;
    if (info.isEmpty()) {
        sendMessage(ERROR, QObject::tr("Something went wrong during mp4-muxing-call generation!"));
        return;
    }
    QString par = info.value(1);
    sendMessage(JOBS, QStringLiteral(" pixel aspect ratio"), par);
    QString fps = fpsFromInfoEntry(info.value(7));
    const int slash = fps.indexOf(QLatin1Char('/'));
    if (slash >= 0)
        fps = fps.mid(slash + 1);
    sendMessage(JOBS, QStringLiteral(" adjusted fps to"), fps);
    if (fps.isEmpty()) {
        sendMessage(ERROR,
                    QObject::tr("Empty fps entry, assuming 25fps:\r\n%1").arg(info.join(QStringLiteral("\r\n"))));
        fps = QStringLiteral("25");
    }
    if (!isPlainNumber(fps)) {
        state.fail(QObject::tr("The frame rate \"%1\" is not a number.").arg(fps));
        return;
    }
    const bool paffPassthrough = info.value(27) == QLatin1String("true") && info.value(20) == QLatin1String("true")
        && info.value(29) == QLatin1String("extract");
    sendMessage(JOBS, QStringLiteral(" MP4 paffpassthrough"), paffPassthrough);
    // For example, 25 becomes 50 and 29.97 becomes 59.94, with at most six significant digits.
    if (paffPassthrough) {
        // A field-coded stream passed through is timed per field.
        fps = QString::number(fps.toDouble() * 2, 'g', 6);
        sendMessage(JOBS, QStringLiteral("-> fps"), fps);
    }
    hasNoChapters = chapters.trimmed().isEmpty() || chaptersForSource(chapters, info.value(3)).isEmpty();
    sendMessage(JOBS, QStringLiteral("No chapters"), hasNoChapters);
    for (int i = 0; i < videoEntries.size(); ++i) {
        if (isInformationEntry(videoEntries.at(i)))
            continue;
        perMp4VideoStream(videoEntries.at(i), state, par, fps, misc, videoDelay, hasNoTags, videoTags);
        if (state.failed)
            return;
    }
    sendMessage(JOBS, QStringLiteral(" -> video part"), state.mp4BoxCall);
}

// Adds one audio file with its tags and delay to the main call. The index matters for iTunes
// output, where each track after the first is disabled.
void perMp4AudioStream(const QStringList &audioTags, const QString &audioEntry, int index, Mp4MuxState &state,
                       bool hasNoVideoStreams, const MiscModelJobElement &misc)
{
    sendMessage(JOBS, QStringLiteral("  mp4 audio tag"), audioEntry);
    sendMessage(JOBS, QStringLiteral("   toMux"), audioEntry);
    const QStringList fields = CommandText::splitOutsideQuotes(audioEntry, CommandText::listSeparator());
    QString file = fields.value(0).trimmed();
    // Read before the prefixes are stripped from the entry.
    const bool heaac = file.contains(QLatin1String("HE-AAC:"));
    file = unquotePath(file);
    const bool kept = isKeptEntry(file);
    file = unquotePath(file);
    sendMessage(JOBS, QStringLiteral("   toMux(2)"), file);
    // A tag carried by the entry itself wins; the general audio tags are searched just when it has
    // none.
    QString streamTag = fields.size() >= 2 ? fields.at(1) : QString();
    sendMessage(JOBS, QStringLiteral("   streamTag"), streamTag);
    if (streamTag.isEmpty()) {
        streamTag = getTagForStream(file, audioTags);
        sendMessage(JOBS, QStringLiteral("   streamTag(1)"), streamTag);
    }
    // An entry marked KEEP: is muxed but not put on the list of files to delete.
    if (!kept)
        state.cleanUpList << file;
    if (heaac)
        state.mp4BoxCall += QStringLiteral(" -sbr");
    state.mp4BoxCall += QStringLiteral(" -add ") + state.optionValue(file) + QStringLiteral("#audio");
    sendMessage(JOBS, QStringLiteral("   tag"), !streamTag.isEmpty());
    mp4AudioHandleTags(state, !streamTag.isEmpty(), streamTag, misc.audioLangPassthrough, file,
                       misc.itunesCompatible, index);
    // With no picture to stay in step with, the delay in the file name is not used, and a negative
    // one is no failure.
    if (hasNoVideoStreams)
        return;
    bool ok = false;
    // A name without a readable delay counts as 0. A delay of 40 adds ":delay=40", which still
    // belongs to the " -add" above, as the tags before it do.
    int delay = grabDelayFromFilename(file).toInt(&ok);
    if (!ok)
        delay = 0;
    if (delay < 0) {
        // A negative delay should have been moved onto the video; muxing it
        // anyway would put the sound out of sync.
        state.fail(QObject::tr("Negative delays were not fixed properly!"));
        return;
    }
    if (delay != 0)
        state.mp4BoxCall += QStringLiteral(":delay=") + QString::number(delay);
    if (file.endsWith(QLatin1String(".aac"), Qt::CaseInsensitive))
        state.mp4BoxCall += QStringLiteral(" -mpeg4");
}

void generateMp4AudioPart(const QStringList &audioTags, const QStringList &audioEntries, Mp4MuxState &state,
                          bool hasNoVideoStreams, bool hasNoAudioStreams, const MiscModelJobElement &misc)
{
    if (hasNoAudioStreams)
        return;
    sendMessage(JOBS, QStringLiteral("mp4 audio part..."));
    sendMessage(JOBS, QStringLiteral(" audio tags"), audioTags.join(CommandText::listSeparator()));
    for (int i = 0; i < audioEntries.size() && !state.failed; ++i)
        perMp4AudioStream(audioTags, audioEntries.at(i), i, state, hasNoVideoStreams, misc);
    sendMessage(JOBS, QStringLiteral(" mp4 audio part"), state.mp4BoxCall);
}

bool isConvertedTimedTextEntry(const QStringList &fields)
{
    // In a plain entry the second field is "true" or "false", the mark for subtitles burnt into
    // the picture. Any other text there is the file the .ttxt was made from, so "a.ttxt" followed
    // by "a.srt" is a converted entry, and "a.ttxt" followed by "false" is not.
    const QString second = fields.value(1);
    return unquotePath(fields.value(0).trimmed()).endsWith(QLatin1String(".ttxt"), Qt::CaseInsensitive)
        && !second.isEmpty() && second != QLatin1String("true") && second != QLatin1String("false");
}

void generateMp4SubtitlePart(bool hasNoSubtitles, const QString &subtitleQueue, Mp4MuxState &state,
                             const QStringList &subtitleTags, const MiscModelJobElement &misc)
{
    if (hasNoSubtitles)
        return;
    sendMessage(JOBS, QStringLiteral("mp4 subtitle part..."));
    const QStringList entries = subtitleQueue.split(CommandText::listSeparator());
    for (int i = 0; i < entries.size(); ++i) {
        const QStringList fields = SubtitleQueue::valuesOf(entries.at(i));
        const QString second = fields.value(1);
        if (second == QLatin1String("true"))
            continue; // burnt into the picture
        const QString path = unquotePath(fields.value(0).trimmed());
        // Only files flagged for deletion and timed text this job converted
        // are removed: a user's own .ttxt stays, whatever its name looks like.
        if (fields.value(4) == QLatin1String("true") || isConvertedTimedTextEntry(fields)) {
            state.cleanUpList << path;
            // An .idx file has its pictures in a .sub file of the same name, so both must go:
            // "a.idx" also lists "a.sub".
            if (path.endsWith(QLatin1String(".idx")))
                state.cleanUpList << path.left(path.size() - 4) + QStringLiteral(".sub");
        }
        state.mp4BoxCall += QStringLiteral(" -add ") + state.optionValue(path);
        mp4SubtitleHandleTags(fields, subtitleTags, state, misc, i);
    }
}

// Turns outputPath into the temporary name and hands the real one back in finalOutput:
// "/out/film.mp4" becomes "/out/_JOBID.mp4". Both lie in the same folder, so the closing RENAME
// does not have to move data to another place.
void mp4TempOutputName(QString &outputPath, QString &finalOutput, const MiscModelJobElement &misc)
{
    finalOutput = unquotePath(outputPath);
    // The folder is taken from the whole path: an output name may hold
    // anything, also the text that separates several inputs.
    const QString folder = directoryOfPath(finalOutput);
    outputPath = mp4PathIn(folder, misc.itunesCompatible ? QStringLiteral("_JOBID.m4v")
                                                                : QStringLiteral("_JOBID.mp4"));
}

void addMp4TempFolder(const MiscModelJobElement &misc, Mp4MuxState &state)
{
    const QString folder = mp4IntermediateFolder(misc);
    if (!folder.trimmed().isEmpty())
        state.mp4BoxCall += QStringLiteral(" -tmp ") + state.quoted(folder);
}

void addMp4Splits(const MiscModelJobElement &misc, Mp4MuxState &state, bool convertTimecodes)
{
    // With timecodes the split is left to a call of its own, which generateMp4MuxCall adds after
    // the main one.
    if (misc.splitOutput && !convertTimecodes)
        state.mp4BoxCall += QStringLiteral(" -splits ") + QString::number(splitSizeKb(misc));
}

namespace {

// The clean-up part after " ### ": paths joined by " :*: ".
QString cleanUpText(const QStringList &paths, Mp4MuxState &state)
{
    QStringList parts;
    // Paths that hold a separator are quoted first, or one path would be read back as two.
    for (const QString &path : paths)
        parts << mp4ListPath(path);
    QString error;
    const QString text = CommandText::joinParts(parts, CommandText::fieldSeparator(), &error);
    if (text.isNull())
        state.fail(error);
    return text;
}

} // namespace

// Must be the last step on the main call: everything behind the list separator is read as files to
// delete, so an option appended later would be lost among them.
void addMp4NewOutput(const QString &tempTarget, Mp4MuxState &state)
{
    state.mp4BoxCall += QStringLiteral(" -new ") + state.quoted(tempTarget) + CommandText::listSeparator()
        + cleanUpText(state.cleanUpList, state);
}

// Puts the text before the extension: "/out/_JOBID.mp4" with "_sample" gives
// "/out/_JOBID_sample.mp4". A dot in a folder name does not count; a path without an extension
// comes back unchanged.
QString mp4DerivedName(const QString &path, const QString &text)
{
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot < path.lastIndexOf(QLatin1Char('/')))
        return path;
    return path.left(dot) + text + path.mid(dot);
}

void generateMp4SampleJob(const MiscModelJobElement &misc, double sourceDuration, const QString &tempTarget,
                          Mp4MuxState &state)
{
    if (!misc.createSampleFile)
        return;
    // Written as a negated comparison so that NaN is refused too. The upper limit keeps the casts
    // below within range.
    if (!(sourceDuration > 120.0) || !std::isfinite(sourceDuration) || sourceDuration > 1e9) {
        sendMessage(LOG, QObject::tr("Not generating sample job, source is too short: %1s")
                             .arg(QString::number(sourceDuration, 'g')));
        return;
    }
    // The sample starts in the middle and lasts about a minute: 600 s gives 300:360. With more
    // than 120 s of source, half the length is over 60 s, so the cut has room.
    const qint64 from = static_cast<qint64>(sourceDuration * 0.5);
    const qint64 to = static_cast<qint64>(sourceDuration * 0.5 + 60.5);
    state.mp4CallList << QStringLiteral("MP4Box -splitz ") + QString::number(from) + QLatin1Char(':')
            + QString::number(to) + QLatin1Char(' ') + state.quoted(tempTarget);
    state.mp4CallList << QStringLiteral("RENAME") + CommandText::fieldSeparator()
            + mp4ListPath(mp4DerivedName(tempTarget, QStringLiteral("_%From_To%")))
            + CommandText::fieldSeparator() + state.quoted(mp4DerivedName(tempTarget, QStringLiteral("_sample")));
}

QStringList generateMp4MuxCall(const QStringList &videoStreamsToMux, const QStringList &audioStreamsToMux,
                               const QString &chapters, const QString &subtitleQueue, const QString &tagList,
                               const QString &output, const MiscModelJobElement &misc, int audioDelayOffset,
                               double sourceDuration)
{
    sendMessage(JOBS, QStringLiteral("generate mp4 mux call called,..."));
    Mp4MuxState state;
    QStringList videoEntries = videoStreamsToMux;
    QStringList timecodeFiles;
    {
        QStringList others;
        separateTimecodeEntries(others, timecodeFiles, videoStreamsToMux);
        if (!timecodeFiles.isEmpty())
            videoEntries = others;
    }
    const bool convertTimecodes = !timecodeFiles.isEmpty();
    const bool noVideo = hasNoVideoStreams(videoEntries);
    const bool noAudio = hasNoAudioStreams(audioStreamsToMux);
    sendMessage(JOBS, QStringLiteral("audioLangPassthrough"), misc.audioLangPassthrough);
    bool noChapters = hasNoChapters(chapters);
    const bool noSubtitles = hasNoSubtitles(subtitleQueue);
    const bool noTags = hasNoTags(tagList);
    QStringList videoTags;
    QStringList subtitleTags;
    QStringList audioTags;
    QStringList containerTags;
    // Sorts the tag list by kind, so that each part below gets just the tags of its own tracks.
    splitTags(noTags, tagList.split(CommandText::listSeparator()), videoTags, subtitleTags, audioTags, containerTags);

    if (misc.mp4ManualFastStartValue > 0)
        state.mp4BoxCall += QStringLiteral(" -inter ") + QString::number(misc.mp4ManualFastStartValue);
    // A negative smallest audio delay was taken out of the audio; the video
    // is delayed by as much instead.
    const int videoDelay = audioDelayOffset < 0 ? -audioDelayOffset : 0;
    generateMp4VideoPart(misc, noVideo, videoEntries, noChapters, state, chapters, noTags, videoTags, videoDelay);
    if (state.failed)
        return {};
    QString tempTarget = output;
    QString finalOutput;
    mp4TempOutputName(tempTarget, finalOutput, misc);
    const QString par = state.infoEntry.isEmpty() ? QStringLiteral("1:1") : state.infoEntry.value(1);
    // Has to stand between the video and audio parts. It needs the first video file and the
    // clean-up list from the former, and it restarts mp4BoxCall, so tracks added earlier would be
    // lost.
    mp4ConvertTimeCodes(convertTimecodes, misc, tempTarget, state, timecodeFiles, par, videoDelay, noTags, videoTags);
    generateMp4AudioPart(audioTags, audioStreamsToMux, state, noVideo, noAudio, misc);
    if (state.failed)
        return {};
    // noChapters may have been changed by the video part. The chapters are first reduced to this
    // source and then shifted to the selected range, so the files are written with the final
    // times.
    if (!noChapters && !state.infoEntry.isEmpty()) {
        QStringList sourceChapters = chaptersForSource(chapters, state.infoEntry.value(3));
        shiftChapterTimesToSelection(state.infoEntry.value(14), sourceChapters);
        generateMp4ChapterPart(misc, state, sourceChapters, output);
    } else if (misc.itunesCompatible) {
        // The chapter part adds this option itself for iTunes output, so it is added here just
        // when that part is not run.
        state.mp4BoxCall += QStringLiteral(" -ipod");
    }
    generateMp4SubtitlePart(noSubtitles, subtitleQueue, state, subtitleTags, misc);
    addMp4ContainerTags(noTags, containerTags, state);
    addMp4TempFolder(misc, state);
    addMp4Splits(misc, state, convertTimecodes);
    addMp4NewOutput(tempTarget, state);
    // Without timecodes the main call names the .264 copies, so the records that create them must
    // stand before it.
    state.mp4CallList << state.copyRecords;
    state.mp4CallList << state.mp4BoxCall;
    generateMp4SampleJob(misc, sourceDuration, tempTarget, state);
    // The calls below all work on the temporary name, so the RENAME to the final name has to come
    // after them.
    const QString quotedTarget = state.quoted(tempTarget);
    if (misc.mp4FlatStore)
        state.mp4CallList << QStringLiteral("MP4Box -flat ") + quotedTarget + CommandText::listSeparator();
    if (misc.mp4Hinting)
        state.mp4CallList << QStringLiteral("MP4Box -hint ") + quotedTarget + CommandText::listSeparator();
    if (misc.splitOutput && convertTimecodes)
        state.mp4CallList << QStringLiteral("MP4Box -splits ") + QString::number(splitSizeKb(misc))
                + QLatin1Char(' ') + quotedTarget + CommandText::listSeparator() + mp4ListPath(tempTarget);
    state.mp4CallList << QStringLiteral("RENAME") + CommandText::fieldSeparator() + mp4ListPath(tempTarget)
            + CommandText::fieldSeparator() + mp4ListPath(finalOutput);
    if (!misc.keepIntermediate) {
        for (const QString &copy : qAsConst(state.copyRecords)) {
            // Field 1 is the target of the copy. Splitting outside quotes keeps a quoted path in
            // one piece even if it holds the separator, and the text can be reused as it is.
            const QString target = CommandText::splitOutsideQuotes(copy, CommandText::fieldSeparator()).value(1);
            state.mp4CallList << QStringLiteral("REMOVE") + CommandText::fieldSeparator() + target;
        }
    }
    // The chapter, subtitle, tag and output steps do not stop the build when they fail; they just
    // set the flag. This check keeps a half-built list from being handed out.
    if (state.failed)
        return {};
    sendMessage(JOBS, QStringLiteral("MP4-Muxing calls"), state.mp4CallList.join(QStringLiteral("\r\n")));
    return state.mp4CallList;
}
