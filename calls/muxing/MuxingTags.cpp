/*
 * Prepares what goes along with the streams into a mux: tags, chapters, frame rates and subtitle
 * files. splitTags sorts the tag entries by kind, and subtitleTagFor and getTagForStream pick the
 * single entry that belongs to one file. Chapters are first filtered by source and can then be
 * moved so that a selection starts at zero. subtitleCopyRecords plans the copies of external
 * subtitles beside the output and takes the shift for Blu-ray subtitles from subtitleSync. Results
 * go into return values or the caller's lists; the subtitle part only builds call text and runs
 * nothing.
 */
#include "calls/muxing/MuxingTags.h"

#include "core/CommandText.h"
#include "core/subtitles/SubtitleQueueEntry.h"
#include "core/helpers/FileNameTags.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextHelpers.h"
#include "core/helpers/TimeTexts.h"
#include "core/messaging/Messaging.h"
#include "core/tables/FileTypes.h"
#include <QDir>
#include <QFileInfo>
#include <QObject>

namespace {

// Counted from 0 after splitting at ";", so an entry needs at least 59 fields to carry an id.
const int internalIdField = 58;

// Keeps the entries in their order; the search is case-sensitive and covers the whole entry, not
// just its start.
QStringList entriesContaining(const QStringList &entries, const QString &kind)
{
    QStringList found;
    for (const QString &entry : entries) {
        if (entry.contains(kind))
            found << entry;
    }
    return found;
}

} // namespace

// With noTags the four output lists stay as the caller passed them; otherwise each one is
// replaced, not added to.
void splitTags(bool noTags, const QStringList &tagEntries, QStringList &videoTags, QStringList &subtitleTags,
               QStringList &audioTags, QStringList &containerTags)
{
    sendMessage(JOBS, QStringLiteral("splitTags"), tagEntries);
    if (noTags)
        return;
    videoTags = entriesContaining(tagEntries, QStringLiteral("Video;"));
    audioTags = entriesContaining(tagEntries, QStringLiteral("Audio;"));
    subtitleTags = entriesContaining(tagEntries, QStringLiteral("Subtitle;"));
    containerTags = entriesContaining(tagEntries, QStringLiteral("Container;"));
    sendMessage(JOBS, QStringLiteral("-> videoTags"), videoTags);
    sendMessage(JOBS, QStringLiteral("-> audioTags"), audioTags);
    sendMessage(JOBS, QStringLiteral("-> subtitleTags"), subtitleTags);
    sendMessage(JOBS, QStringLiteral("-> containerTags"), containerTags);
}

// Values are the queue entry's fields without the leading file name, which is why the tag's own
// values are compared from index 1 on. The file is matched by name alone, without its folder. An
// empty string means that no tag fits.
QString subtitleTagFor(const QStringList &subtitleTags, const QString &file, const QStringList &values)
{
    const QString fileName = getWholeFileName(file);
    // The last four values are left out of the comparison: of 10 values the first 6 count. With
    // four or fewer nothing is left to compare, and the file name alone decides. The same count is
    // applied to the tag's values, so a tag with too few of them yields a shorter list and does
    // not match.
    const int compared = qMax(0, values.size() - 4);
    // Job creation marks a file the program extracted to be deleted after
    // muxing: that mark says nothing of which subtitle it is.
    const auto identifying = [compared](QStringList entryValues) {
        entryValues = entryValues.mid(0, compared);
        // The index is one lower than in the queue entry because the file name in front is gone.
        // The size check keeps the access inside the list after the cut above.
        if (entryValues.size() >= SubtitleQueue::DeleteAfterMux)
            entryValues[SubtitleQueue::DeleteAfterMux - 1].clear();
        return entryValues;
    };
    for (const QString &tag : subtitleTags) {
        // The stream part, after kind, title and language, is the queue entry.
        const QStringList tagValues = SubtitleQueue::valuesOf(tag.section(QLatin1Char(';'), 3));
        if (getWholeFileName(tagValues.value(0)) == fileName && identifying(tagValues.mid(1)) == identifying(values))
            return tag;
    }
    return QString();
}

// Entries are tried in list order, each by id first and then by name, so an earlier entry that
// matches by name is returned before a later one that matches by id.
QString getTagForStream(const QString &streamPath, const QStringList &tagEntries)
{
    if (tagEntries.isEmpty())
        return QString();
    sendMessage(JOBS, QStringLiteral("getTagForStream for ") + streamPath + QStringLiteral(" from"), tagEntries);
    const QString id = grabInternalIdFromFilename(streamPath);
    sendMessage(JOBS, QStringLiteral(" current iID"), id);
    QString name = streamPath.trimmed();
    stripEntryPrefixes(name);
    name = unquotePath(name);
    for (int i = 0; i < tagEntries.size(); ++i) {
        const QString &entry = tagEntries.at(i);
        // An entry too short to hold the id field never matches by id.
        const QString entryId = entry.split(QLatin1Char(';')).value(internalIdField);
        sendMessage(JOBS, QStringLiteral(" looking at tag(%1) by iID").arg(i));
        // value() gives an empty string for a missing field, so without the check for an empty id,
        // a stream without an id would match every entry that lacks one.
        if (!id.isEmpty() && id == entryId) {
            sendMessage(JOBS, QStringLiteral(" -> tag is valid"), entry);
            return entry;
        }
        sendMessage(JOBS, QStringLiteral(" -> tag doesn't match iID"));
        sendMessage(JOBS, QStringLiteral(" looking at tag(%1) by name").arg(i));
        // contains() is true for an empty string; the check keeps a stream without a name from
        // taking the first entry.
        if (!name.isEmpty() && entry.contains(name)) {
            sendMessage(JOBS, QStringLiteral(" -> tag is valid"), entry);
            return entry;
        }
        sendMessage(JOBS, QStringLiteral(" -> tag doesn't match name"));
    }
    sendMessage(JOBS, QStringLiteral("-> found no tag for ") + streamPath + QStringLiteral(" or iID"), id);
    return QString();
}

// Returns whole entries, with the source id still as first field, so the time stays in field 1,
// where shiftChapterTimesToSelection reads it. An empty id finds nothing, even if an entry has an
// empty first field.
QStringList chaptersForSource(const QString &chapters, const QString &sourceId)
{
    QStringList found;
    if (sourceId.isEmpty())
        return found;
    const QString separator = CommandText::fieldSeparator();
    for (const QString &entry : chapters.split(CommandText::listSeparator())) {
        if (entry.section(separator, 0, 0).trimmed() == sourceId)
            found << entry;
    }
    return found;
}

// Makes the first chapter in the list the new zero: times of 600 s and 900 s become 0 s and 300 s.
// The list must already hold just the selected chapters, earliest first, or later times turn
// negative. A selection of "0-0" or one that starts with chapter 1 is left alone.
void shiftChapterTimesToSelection(const QString &chapterSelection, QStringList &chapters)
{
    const QString selection = chapterSelection.trimmed();
    if (selection == QLatin1String("0-0") || chapters.isEmpty())
        return;
    if (selection.section(QLatin1Char('-'), 0, 0).trimmed() == QLatin1String("1"))
        return;
    const QString separator = CommandText::fieldSeparator();
    // Read before the loop, because the loop overwrites the first entry's time with zero.
    const double base = timeStringToSeconds(chapters.first().split(separator).value(1));
    for (QString &entry : chapters) {
        QStringList fields = entry.split(separator);
        if (fields.size() < 2)
            continue;
        QString shifted = secondsToTimeStringMs(timeStringToSeconds(fields.at(1)) - base);
        if (!shifted.contains(QLatin1Char('.')))
            shifted += QStringLiteral(".000"); // the formatter writes an exact zero without milliseconds
        // Only the time field moves; a chapter name that happens to hold the
        // same text keeps it.
        fields[1] = shifted;
        entry = fields.join(separator);
    }
}

// Uses the text after the first "/", or the whole field when there is none, and brings rounded
// NTSC rates to one spelling: "25/23.98" gives "23.976" and "29.970" gives "29.97". Other rates,
// such as "25", pass unchanged.
QString fpsFromInfoEntry(const QString &field)
{
    QString rate = field;
    const int slash = rate.indexOf(QLatin1Char('/'));
    if (slash >= 0)
        rate = rate.mid(slash + 1);
    if (rate.startsWith(QLatin1String("23.9")))
        rate = QStringLiteral("23.976");
    else if (rate.startsWith(QLatin1String("29.9")))
        rate = QStringLiteral("29.97");
    else if (rate.startsWith(QLatin1String("59.9")))
        rate = QStringLiteral("59.940");
    else if (rate.startsWith(QLatin1String("119.8")))
        rate = QStringLiteral("119.880");
    sendMessage(JOBS, QStringLiteral("fpsFromInfoEntry(") + field + QLatin1Char(')'), rate);
    return rate;
}

QString chapterTextForMuxing(const QStringList &chapters, bool addChapterTime)
{
    return generateChapterText(chapters, addChapterTime);
}

namespace {

bool listIsEmpty(const QStringList &list, const QString &label, const QString &resultLabel)
{
    if (!list.isEmpty()) {
        const QString lineEnd = QStringLiteral("\r\n");
        sendMessage(JOBS, label, lineEnd + list.join(lineEnd));
    }
    sendMessage(JOBS, resultLabel, list.isEmpty());
    return list.isEmpty();
}

} // namespace

bool hasNoVideoStreams(const QStringList &videoStreamsToMux)
{
    return listIsEmpty(videoStreamsToMux, QStringLiteral("videoStreamsToMux"), QStringLiteral("hasNoVideoStreams"));
}

bool hasNoAudioStreams(const QStringList &audioStreamsToMux)
{
    return listIsEmpty(audioStreamsToMux, QStringLiteral("audioStreamsToMux"), QStringLiteral("hasNoAudioStreams"));
}

bool hasNoAttachements(const QStringList &attachmentsToMux)
{
    return listIsEmpty(attachmentsToMux, QStringLiteral("attachmentsToMux"), QStringLiteral("hasNoAttachements"));
}

// Only a truly empty text counts as no subtitles; blanks are not trimmed away.
bool hasNoSubtitles(const QString &subtitleQueue)
{
    if (!subtitleQueue.isEmpty())
        sendMessage(JOBS, QStringLiteral("subtitleQueue"), subtitleQueue);
    sendMessage(JOBS, QStringLiteral("hasNoSubtitles"), subtitleQueue.isEmpty());
    return subtitleQueue.isEmpty();
}

bool hasNoTags(const QString &tagList)
{
    if (!tagList.isEmpty())
        sendMessage(JOBS, QStringLiteral("tagList:\r\n") + tagList);
    sendMessage(JOBS, QStringLiteral("hasNoTags"), tagList.isEmpty());
    return tagList.isEmpty();
}

namespace {

// The call that writes a .sup moved by shift ms, events that would come
// before the start left out (ffmpeg would otherwise move them all to 0);
// empty when a path cannot be carried.
QString movedSupCall(const QString &source, const QString &target, qint64 shift)
{
    const QString quotedSource = quotePath(source);
    const QString quotedTarget = quotePath(target);
    if (quotedSource.isEmpty() || quotedTarget.isEmpty())
        return QString();
    // The shift becomes seconds with three decimals, -250 giving "-0.250". The position of the
    // options matters to ffmpeg: -itsoffset applies to the input that follows it, while -ss after
    // -i acts on the output and cuts what lies before 0.
    return QStringLiteral("ffmpeg -y -copyts -itsoffset ") + QString::number(double(shift) / 1000, 'f', 3)
           + QStringLiteral(" -i ") + quotedSource + QStringLiteral(" -map 0 -c copy -ss 0 -f sup ") + quotedTarget;
}

} // namespace

// Everything is put at the front of calls, so the steps run before what the list already holds,
// and later queue entries come before earlier ones. When false is returned, records of entries
// handled before the failure may already be in the list.
bool subtitleCopyRecords(const QString &subtitleQueue, const QString &output, QStringList &calls,
                         QStringList *deleteAfterMuxing, int leadIn)
{
    const QStringList entries = CommandText::splitOutsideQuotes(subtitleQueue, CommandText::listSeparator());
    const QString folder = getFolder(output);
    const QString base = getFileName(output);
    // n is the position in the queue and also counts entries that are skipped, so each copy gets a
    // distinct name. Base "film", n 2, language "en" and suffix "srt" give "film_2_en.srt".
    for (int n = 0; n < entries.size(); ++n) {
        const QStringList fields = SubtitleQueue::valuesOf(entries.at(n));
        if (fields.value(1) == QLatin1String("true")) {
            sendMessage(JOBS, fields.value(0) + QStringLiteral(" embedded -> nothing to do"));
            continue;
        }
        const QString source = unquotePath(fields.value(0));
        if (source.isEmpty())
            continue;
        // Without a folder no "/" is written, as it would turn a relative name into one at the
        // root.
        QString target = folder.isEmpty() ? QString() : folder + QLatin1Char('/');
        target += base + QLatin1Char('_') + QString::number(n);
        const QString language = grabLanguageFromFilename(source);
        if (!language.isEmpty())
            target += QLatin1Char('_') + language;
        target += QLatin1Char('.') + getFileSuffix(source);
        const QString quotedTarget = quotePath(target);
        const QString quotedSource = quotePath(source);
        if (quotedTarget.isEmpty() || quotedSource.isEmpty()) {
            sendMessage(ERROR, QObject::tr("The subtitle file cannot be copied next to the output:"), source);
            return false;
        }
        // A VobSub index is read with the pictures beside it: the .sub goes
        // along under the index's new name.
        if (source.endsWith(QLatin1String(".idx"))) {
            // Cutting four characters removes ".idx". This works for the target too, since its
            // suffix was taken from the source.
            const QString pictures = quotePath(source.left(source.size() - 4) + QStringLiteral(".sub"));
            const QString picturesTarget = quotePath(target.left(target.size() - 4) + QStringLiteral(".sub"));
            if (pictures.isEmpty() || picturesTarget.isEmpty())
                return false;
            calls.prepend(QStringList{QStringLiteral("COPY"), picturesTarget, pictures}.join(CommandText::fieldSeparator()));
        }
        // A Blu-ray subtitle copied on the input's clock goes beside the
        // output with its times against the result's picture, as a muxer
        // places it: ffmpeg writes it so moved next to the copy, and that
        // file is copied.
        QString moving;
        QString copied = quotedSource;
        // Only a .sup whose name carries a delay tag is rewritten; any other file is copied as it
        // stands.
        if (hasDelayTag(source) && source.endsWith(QLatin1String(".sup"), Qt::CaseInsensitive)) {
            // The intermediate file lies in the source's folder but is named after the target, for
            // example "film_2_en_moved.sup", so two queue entries using the same source do not
            // overwrite each other's file.
            const QString moved = QDir(QFileInfo(source).path())
                                      .filePath(QFileInfo(target).completeBaseName() + QStringLiteral("_moved.sup"));
            copied = quotePath(moved);
            moving = movedSupCall(source, moved, subtitleSync(fields, leadIn));
            if (moving.isEmpty() || copied.isEmpty()) {
                sendMessage(ERROR, QObject::tr("The subtitle file cannot be copied next to the output:"), source);
                return false;
            }
            // Listed whatever the entry's own delete mark says, since this file exists only for
            // the copy.
            if (deleteAfterMuxing)
                *deleteAfterMuxing << moved;
        }
        calls.prepend(QStringList{QStringLiteral("COPY"), quotedTarget, copied}.join(CommandText::fieldSeparator()));
        // Put in front after the COPY record, and therefore run before it: the record copies the
        // file that this call writes.
        if (!moving.isEmpty())
            calls.prepend(moving);
        // The source goes on the list only if the entry asks for it, and an index takes its .sub
        // along. Paths are added unquoted.
        if (deleteAfterMuxing && fields.value(4) == QLatin1String("true")) {
            *deleteAfterMuxing << source;
            if (source.endsWith(QLatin1String(".idx")))
                *deleteAfterMuxing << source.left(source.size() - 4) + QStringLiteral(".sub");
        }
    }
    return true;
}

// A subtitle whose video input is Matroska gets no lead-in; for other inputs the value is passed
// through.
int subtitleLeadIn(const QStringList &fields, int leadIn)
{
    return isMatroskaFile(unquotePath(fields.value(SubtitleQueue::VideoInput))) ? 0 : leadIn;
}

// Milliseconds by which the subtitle has to move. With a delay tag in the name, the tag's delay
// and the lead-in are added, whatever the video input is: -200 and 80 give -120. A delay that is
// not a number counts as 0. Without a tag only subtitleLeadIn's value applies.
qint64 subtitleSync(const QStringList &fields, int leadIn)
{
    const QString file = unquotePath(fields.value(SubtitleQueue::SubtitleFile));
    return hasDelayTag(file) ? grabDelayFromFilename(file).toLongLong() + leadIn : subtitleLeadIn(fields, leadIn);
}
