/*
 * Turns the subtitle queue of one source into sub-jobs and keeps the queue, the deletion list and
 * the video calls in step with the files those sub-jobs write. createJob drives it: entries the
 * container can't hold are dropped, the video's facts are appended, extraction sub-jobs are
 * emitted, then conversion sub-jobs, and at last the video calls are pointed at converted files.
 * The queue is an in-out argument that later steps read as earlier ones left it, so the order
 * matters. Sub-job ids come from one counter shared by extraction and conversion. Texts are split
 * outside quotes, so a field keeps its quotes until unquotePath removes them.
 */
#include "jobs/creation/SubtitleJobCreator.h"

#include "calls/records/JobElements.h"
#include "core/CommandText.h"
#include "core/helpers/FileNameTags.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/ProgramFiles.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/ConsoleOutput.h"
#include "core/messaging/Messaging.h"
#include "core/subtitles/SubtitleQueueEntry.h"
#include "core/tables/FileTypes.h"
#include "jobs/creation/MuxAndCleanUpJobCreator.h"
#include "subtitles/SubtitleQueueConverter.h"

#include <QFileInfo>

namespace {

// Stands between the old and the new path in a replacement that convertSubtitleQueue hands back;
// createJob splits on it.
const QString replacementSeparator = QStringLiteral(" ?=? ");
// Stands between the command line of a picture conversion and the file name carried behind it.
const QString pictureConversionSeparator = QStringLiteral("**:::**");

QStringList splitFields(const QString &text, const QString &separator)
{
    return CommandText::splitOutsideQuotes(text, separator);
}

// Every quoted argument of the text that reads back as from becomes to,
// quoted. Only whole quoted tokens are touched: a path that merely starts
// with from, or from inside another name, stays as it is.
void replaceQuotedPath(QString &text, const QString &from, const QString &to)
{
    // A null result means there is no quoted form to write, and the text then stays unchanged.
    const QString quotedTo = CommandText::quote(to);
    if (quotedTo.isNull())
        return;
    for (int start = text.indexOf(QLatin1Char('"')); start >= 0; start = text.indexOf(QLatin1Char('"'), start)) {
        QString value;
        int end = start + 1;
        for (; end < text.size() && text.at(end) != QLatin1Char('"'); ++end) {
            // The backslash is dropped and the next character taken as it is, so an escaped quote
            // doesn't end the token: "a\"b" is compared as a"b.
            if (text.at(end) == QLatin1Char('\\') && end + 1 < text.size())
                ++end;
            value.append(text.at(end));
        }
        if (end >= text.size())
            return; // an open quote: nothing after it is a whole token
        if (value == from) {
            // Both quotes are part of the replaced range: for "a.srt" opening at 4, end is 10 and
            // 7 characters go.
            text.replace(start, end + 1 - start, quotedTo);
            // The search goes on behind the inserted text. Staying at start would find the same
            // token for ever when from and to are equal.
            start += quotedTo.size();
        } else {
            start = end + 1;
        }
    }
}

// A whole field of the text (fields joined by separator, entries by " ### ")
// that names from becomes to.
void replaceField(QString &text, const QString &from, const QString &to, bool entries)
{
    // Without entries the whole text counts as one entry, so a list separator inside it is not
    // split on.
    QStringList outer = entries ? splitFields(text, CommandText::listSeparator()) : QStringList{text};
    for (QString &entry : outer) {
        QStringList fields = splitFields(entry, CommandText::subListSeparator());
        for (QString &field : fields) {
            // Fields are compared as written, quotes and escapes included. The caller has to pass
            // from and to in the form the text carries, not as plain paths.
            if (field == from)
                field = to;
        }
        entry = fields.join(CommandText::subListSeparator());
    }
    text = outer.join(CommandText::listSeparator());
}

} // namespace

QString SubtitleJobCreator::withoutStreamsOtherContainersCantHold(const QString &subtitleQueue, const QString &output)
{
    // A stream copied as it is into a Matroska file of its own (a DVB
    // subtitle) goes into Matroska only: elsewhere it is left out, said
    // once, and its extraction never runs.
    if (isMatroskaFile(output) && !output.endsWith(QLatin1String(".webm"), Qt::CaseInsensitive))
        return subtitleQueue;
    QStringList kept;
    bool dropped = false;
    for (const QString &entry : SubtitleQueue::entries(subtitleQueue)) {
        // The quotes have to go first: a closing quote after .mks would defeat the suffix test.
        const QString file = unquotePath(SubtitleQueue::valueAt(entry, SubtitleQueue::SubtitleFile));
        if (!file.endsWith(QLatin1String(".mks"), Qt::CaseInsensitive)) {
            kept << entry;
            continue;
        }
        dropped = true;
        sendMessage(LOG | CONSOLE, MessageText(tr("Subtitle %1 is left out: a .%2 file can't hold it as it is, an .mkv "
                                                  "file can."))
                                       .arg(QFileInfo(file).completeBaseName(), getFileSuffix(output)));
    }
    // A queue that lost nothing goes back exactly as it came, not split and joined again.
    return dropped ? SubtitleQueue::joinEntries(kept) : subtitleQueue;
}

SubtitleJobCreator::SubtitleJobCreator(QObject *parent, const QString &jobOutput, int subJobCounter)
    : QObject(parent), m_jobOutput(jobOutput), m_subJobCounter(subJobCounter)
{
}

QString SubtitleJobCreator::newSubJobId(const QString &parentJobId)
{
    // Counting up comes before use, so the counter holds the last number given out: at 4, the next
    // id ends in the padded 5. The signal lets the owner follow the count, which is set again
    // through setSubJobCounter before each source.
    ++m_subJobCounter;
    emit newSubJobCounter(m_subJobCounter);
    return parentJobId + QLatin1Char('_') + MuxAndCleanUpJobCreator::zeroPadTwoDigits(m_subJobCounter);
}

void SubtitleJobCreator::createJob(const MiscModelJobElement &misc, QStringList &videoCalls, const QString &output,
                                   QStringList &subtitleFilesToDelete, QString &subtitleQueue, double &frameRate,
                                   const QString &tempPath, const QString &outputPath, const QString &parentJobId,
                                   QStringList &subtitleFiles)
{
    // The first video call carries the source's facts as list fields; an empty call list gives an
    // empty text, and every field read from it is empty too.
    const QString info = videoCalls.value(0);
    const QStringList infoFields = splitFields(info, CommandText::listSeparator());
    // The number is what follows the first slash of field 7: "1/25" gives 25. A field without a
    // slash, or a missing one, gives 0.
    frameRate = infoFields.value(7).split(QLatin1Char('/')).value(1).toDouble();

    // This comes before the extraction step, which reads the queue to decide what has to be
    // extracted.
    subtitleQueue = withoutStreamsOtherContainersCantHold(subtitleQueue, output);
    if (!subtitleQueue.isEmpty())
        selectCurrentSubtitles(misc, info, subtitleQueue, subtitleFiles);
    // Extraction sub-jobs are emitted ahead of the conversions, because a conversion may read a
    // file that an extraction has to bring back first.
    createExtractionCalls(subtitleQueue, tempPath, outputPath, parentJobId);
    QStringList replacements;
    createSubtitleCalls(misc, output, subtitleFilesToDelete, subtitleQueue, frameRate, tempPath, outputPath,
                        parentJobId, replacements);
    if (replacements.isEmpty())
        return;
    // Every replacement is tried on every call, in list order, so a path written by one
    // replacement can be matched by a later one. An entry that doesn't split into exactly two
    // paths is passed over.
    for (QString &call : videoCalls) {
        for (const QString &replacement : qAsConst(replacements)) {
            const QStringList paths = splitFields(replacement, replacementSeparator);
            if (paths.size() == 2)
                replaceQuotedPath(call, unquotePath(paths.at(0)), unquotePath(paths.at(1)));
        }
    }
}

void SubtitleJobCreator::selectCurrentSubtitles(const MiscModelJobElement &misc, const QString &info,
                                                QString &subtitleQueue, QStringList &subtitleFiles)
{
    sendMessage(JOBS, QStringLiteral("Select current subtitle,..."));
    const QStringList fields = splitFields(info, CommandText::listSeparator());
    sendMessage(JOBS, QStringLiteral(" Infos"), fields);
    const QString width = fields.value(5);
    const QString height = fields.value(6);
    const QString fps = fields.value(2);
    sendMessage(JOBS, QStringLiteral(" width"), width);
    sendMessage(JOBS, QStringLiteral(" height"), height);
    sendMessage(JOBS, QStringLiteral(" fps"), fps);
    // All three facts are needed to complete an entry. If one is missing the queue keeps its
    // entries without the appended fields, and no file is added to subtitleFiles.
    if (width.isEmpty() || height.isEmpty() || fps.isEmpty()) {
        sendMessage(ERROR, MessageText(tr("Internal error creating subtitle call for:\r\n%1")).arg(info));
        return;
    }
    const QString input = fields.value(8);
    sendMessage(JOBS, QStringLiteral(" for current input"), input);
    // This looks at the job's own output, set through setJobOutput, and not at the output argument
    // that createJob receives.
    const bool itunes = misc.itunesCompatible && isMp4File(m_jobOutput);
    const QString separator = CommandText::subListSeparator();
    // Four fields go behind each entry in a fixed order, such as 1280, 720, 25 and false. Adding
    // them at the end leaves the positions of the earlier fields as they were.
    const QString appended = separator + width + separator + height + separator + fps + separator
                             + (itunes ? QStringLiteral("true") : QStringLiteral("false"));

    QStringList newQueue;
    for (const QString &entry : splitFields(subtitleQueue, CommandText::listSeparator())) {
        if (entry.trimmed().isEmpty())
            continue;
        const QStringList elements = splitFields(entry, separator);
        sendMessage(JOBS, QStringLiteral(" elements"), elements);
        // The queue writes a name holding a separator escaped.
        const QString owner = SubtitleQueue::valueAt(entry, SubtitleQueue::VideoInput);
        // Either side may be quoted, so the plain paths are compared. An entry of another input is
        // reported and skipped, while the remaining entries are still handled.
        if (unquotePath(owner) != unquotePath(input)) {
            // Muxing it would put another input's subtitle into this output.
            sendMessage(LOG, htmlBold(tr("Error occurred processing:")));
            sendMessage(LOG, QStringLiteral(" ") + tr("subtitle job"), entry);
            sendMessage(LOG, QStringLiteral(" ") + tr("input"), input);
            sendMessage(LOG, QStringLiteral(" elements.at(6)"), owner);
            sendMessage(POPUP, MessageText(tr("Subtitle filtering wasn't properly done!") + QStringLiteral("\r\n")
                                           + tr("Current sub title belongs to %1 not to %2")
                                           + QStringLiteral("\r\n") + tr("Please report to the author.")
                                           + QStringLiteral("\r\n") + tr("The subtitle is left out."))
                                   .arg(owner, input));
            continue;
        }
        // The file is kept as the queue writes it, quotes included, and is listed only for entries
        // that stay.
        subtitleFiles.append(elements.value(0));
        newQueue.append(entry + appended);
    }
    subtitleQueue = newQueue.join(CommandText::listSeparator());
}

void SubtitleJobCreator::createExtractionCalls(const QString &subtitleQueue, const QString &tempPath,
                                               const QString &outputPath, const QString &parentJobId)
{
    QStringList extracted;
    for (const QString &entry : splitFields(subtitleQueue, CommandText::listSeparator())) {
        const QString file = unquotePath(SubtitleQueue::valueAt(entry, SubtitleQueue::SubtitleFile));
        const QString call = ProgramFiles::remakeCall(file);
        // An empty call means there is nothing to run for this file. Two entries that share one
        // file need a single extraction, so the plain path is remembered and the second entry is
        // skipped.
        if (call.isEmpty() || extracted.contains(file))
            continue;
        extracted << file;
        sendMessage(JOBS, QStringLiteral(" extracting again"), file);
        emit newSubtitleJob(call, tempPath, outputPath, newSubJobId(parentJobId));
    }
}

void SubtitleJobCreator::createSubtitleCalls(const MiscModelJobElement &misc, const QString &output,
                                             QStringList &subtitleFilesToDelete, QString &subtitleQueue,
                                             double frameRate, const QString &tempPath, const QString &outputPath,
                                             const QString &parentJobId, QStringList &replacements)
{
    if (subtitleQueue.isEmpty())
        return;
    sendMessage(JOBS, QStringLiteral("Creating subtitle calls,..."));
    QString container = getFileSuffix(output);
    sendMessage(JOBS, QStringLiteral(" container"), container);
    // Timed text is for MP4Box only; ffmpeg, muxing the mp4 without it,
    // copies the subtitles beside the output as they are.
    if (misc.mp4FFmpegMuxing && container == QLatin1String("mp4"))
        container.clear();
    // The files the user asked to delete, as the queue arrived.
    QStringList flaggedForDeletion;
    // This has to be read before the conversion, since the queue is overwritten below. Field 0 is
    // the file and field 4 its deletion flag; paths are stored unquoted so that quoting can't
    // spoil the later comparison.
    for (const QString &entry : splitFields(subtitleQueue, CommandText::listSeparator())) {
        const QStringList fields = splitFields(entry, CommandText::subListSeparator());
        if (fields.value(4) == QLatin1String("true"))
            flaggedForDeletion.append(unquotePath(fields.value(0)));
    }

    const SubtitleConversions map =
        SubtitleQueueConverter::convertSubtitleQueue(container, subtitleQueue, frameRate, tempPath, replacements);
    // The converted queue always replaces the old one, also when nothing is
    // left to mux: a burned-in subtitle must not be muxed as well.
    if (!map.contains(QStringLiteral("SUBQUEUE")))
        return;
    subtitleQueue = map.value(QStringLiteral("SUBQUEUE")).join(CommandText::listSeparator());

    // Each call is a copy, because it is edited below before it is emitted.
    for (QString call : map.value(QStringLiteral("GENERATE"))) {
        // Picture conversions are recognised by their command text and carry their file name
        // differently from the other calls, so they take the second branch below.
        const bool sup = call.contains(QLatin1String("bdsup2sub++ --resolution"));
        // The number is taken before it is known whether the call will be emitted, so a skipped
        // call leaves a gap in the ids. The converted file's name needs the id as well.
        const QString id = newSubJobId(parentJobId);
        const QStringList valueFields = splitFields(call, CommandText::subListSeparator());
        const QString name = valueFields.value(0);
        // Ten or more fields mark a call with the converted file in front: the file moves from 0
        // to 1 and its flag from 4 to 5. Between five and nine fields, the flag is still at 4 and
        // the file at 0. With fewer there is no flag to read.
        if (valueFields.size() >= 10) {
            // The converted file goes in front of the entry, so the entry's
            // own file and its deletion flag stand one field later.
            if (valueFields.at(5) == QLatin1String("true"))
                subtitleFilesToDelete.append(valueFields.at(1));
        } else if (valueFields.size() >= 5 && valueFields.at(4) == QLatin1String("true")) {
            subtitleFilesToDelete.append(name);
        }
        if (!sup) {
            if (valueFields.size() >= 10) {
                // Converted by the program: the file is named after the sub-job.
                sendMessage(JOBS, QStringLiteral(" srtToIdx"));
                const QString language = grabLanguageFromFilename(unquotePath(name));
                // The folder stays and the name becomes the id: with id 7_03 and language eng it
                // ends in 7_03_lang_eng.ttxt. The language is put back because the old name that
                // held it is gone; shortFileName then has the last word on the name.
                QString newName = getFolder(name) + QLatin1Char('/') + id;
                if (!language.isEmpty())
                    newName += QStringLiteral("_lang_") + language;
                newName = shortFileName(newName + QStringLiteral(".ttxt"));
                const QString newField = SubtitleQueueConverter::carriedField(newName);
                // A name that can't be carried as a field ends this conversion here, before the
                // call or the queue is changed; no sub-job is emitted for it.
                if (newField.isEmpty())
                    continue;
                // The converted file is listed for deletion whatever the entry's own flag says, as
                // the program made it.
                subtitleFilesToDelete.append(newField);
                replaceField(call, name, newField, false);
                sendMessage(JOBS, QStringLiteral("Subtitle queue before"), subtitleQueue);
                sendMessage(JOBS, QStringLiteral(" newName"), newField);
                // The same exchange has to happen in the call and in the queue: the sub-job writes
                // the file that the muxing step looks up in the queue. Here the text holds many
                // entries, hence the last argument.
                replaceField(subtitleQueue, name, newField, true);
                sendMessage(JOBS, QStringLiteral("Subtitle queue after"), subtitleQueue);
            }
        } else {
            sendMessage(JOBS, QStringLiteral(" suptoIdx"));
            const QStringList halves = splitFields(call, CommandText::listSeparator());
            // Everything before the first list separator is dropped. The rest is joined again, so
            // further list separators stay in place, and is then cut into the command line and the
            // file name.
            const QStringList parts = splitFields(halves.mid(1).join(CommandText::listSeparator()),
                                                  pictureConversionSeparator);
            call = parts.value(0);
            sendMessage(JOBS, QStringLiteral(" call"), call);
            const QString newName = parts.mid(1).join(pictureConversionSeparator);
            sendMessage(JOBS, QStringLiteral(" newName"), newName);
            // Only a file the user asked to delete goes; their own stays.
            if (flaggedForDeletion.contains(unquotePath(newName)))
                subtitleFilesToDelete.append(newName);
        }
        // Both branches end here with call holding what the sub-job is to run, under the id taken
        // at the top of the loop.
        emit newSubtitleJob(call, tempPath, outputPath, id);
    }
    sendMessage(JOBS, QStringLiteral("subtitleFilesToDelete"), subtitleFilesToDelete);
}
