/*
 * Turns an audio queue into the stream texts the muxer receives, one entry at a time and in queue
 * order. Control runs from createJob through createAudioJobs to createAudioJob, which picks the
 * raw, DVD or container builder; the resulting text then comes back up to be joined with a tag
 * line. The sub-job counter and the reserved output names are shared by the whole object, while
 * the split entry and its cut flag belong to a single entry. Reserved names are cleared in
 * createJob only, so calling createAudioJobs directly keeps those of the previous run.
 */
#include "jobs/creation/AudioJobCreator.h"

#include "core/CommandText.h"
#include "core/helpers/FileNameTags.h"
#include "core/messaging/Messaging.h"
#include "core/tables/FileTypes.h"
#include "jobs/creation/AudioQueueEntry.h"
#include "jobs/creation/SourceMatching.h"
#include "jobs/execution/JobRecord.h"

namespace {

// The tag line of a stream is ";"-joined and the stream list element joins
// stream and tag line with " ### ": a value holding either, or a line break,
// would shift or end the fields the muxer reads (track name, language).
bool fitsInTagLine(const QString &value)
{
    return !value.contains(QLatin1Char(';')) && !value.contains(CommandText::listSeparator())
           && CommandText::isRepresentable(value);
}

} // namespace

bool isPcmLikeFormat(const QString &format)
{
    // The names are searched as substrings, so "pcm_s24le" matches through "pcm", while an empty
    // format matches nothing.
    static const char *const names[] = {"pcm", "alac", "ulaw", "binkdctaud", "cook", "wav"};
    for (const char *name : names) {
        if (format.contains(QLatin1String(name), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// ALAC also counts as PCM-like above, so code that must tell the two apart has to ask this
// function as well.
bool isAlacFormat(const QString &format)
{
    return format.contains(QLatin1String("alac"), Qt::CaseInsensitive);
}

AudioJobCreator::AudioJobCreator(QObject *parent, int subJobCounter, const QString &jobOutput,
                                 const QString &outputContainer, int audioEntryCount)
    : QObject(parent)
    , m_subJobCounter(subJobCounter)
    , m_jobOutput(jobOutput)
    , m_outputContainer(outputContainer)
    , m_audioEntryCount(audioEntryCount)
{
    setObjectName(QStringLiteral("AudioJobCreator"));
}

QString AudioJobCreator::passthroughText()
{
    // The text is translated, so an entry's encoding mode has to be compared with this function's
    // result; a fixed English word would stop matching in another interface language.
    return tr("passthrough");
}

QString AudioJobCreator::workingFolder(const MiscModelJobElement &miscElement)
{
    return miscElement.keepIntermediate ? miscElement.outputDir : miscElement.defaultTempPath;
}

QString AudioJobCreator::outputFolder(const MiscModelJobElement &miscElement)
{
    return miscElement.outputDir;
}

QString AudioJobCreator::safeNamePart(const QString &value)
{
    QString part;
    part.reserve(value.size());
    for (const QChar c : value) {
        // Plain ASCII ranges are used because QChar's own letter test would also let accented and
        // non-Latin letters through. "Deutsch (5.1)" becomes "Deutsch51"; a value without any
        // permitted character becomes empty, so callers can't rely on getting text back.
        const ushort u = c.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-')
            part += c;
    }
    return part;
}

QStringList AudioJobCreator::createJob(const MainModelJobElement &mainElement, const MiscModelJobElement &miscElement,
                                       const QString &audioQueue, const QString &taggingList,
                                       const QString &parentJobId, const QString &tsMuxeRVersion)
{
    // Final names are unique within one job; a new job starts afresh.
    m_reservedOutputNames.clear();
    // Tested after the clearing above, so even a job without audio releases the names of the job
    // before it.
    if (audioQueue.isEmpty())
        return QStringList();
    sendMessage(JOBS, QStringLiteral("createJob audio..."));
    const QStringList streams =
        createAudioJobs(mainElement, audioQueue, miscElement, taggingList, parentJobId, tsMuxeRVersion);
    sendMessage(INFO, QStringLiteral(" -> ") + tr("audio streams"), streams);
    return streams;
}

QStringList AudioJobCreator::createAudioJobs(const MainModelJobElement &mainElement, const QString &audioQueue,
                                             const MiscModelJobElement &miscElement, const QString &taggingList,
                                             const QString &parentJobId, const QString &tsMuxeRVersion)
{
    if (audioQueue.isEmpty())
        return QStringList();
    sendMessage(INFO, tr("creating audio jobs for"), audioQueue);
    const QStringList entries = audioQueue.split(CommandText::listSeparator());
    const QStringList tagLines = taggingList.split(CommandText::listSeparator());
    QStringList result;
    for (const QString &entry : entries) {
        if (entry.trimmed().isEmpty())
            continue; // a queue ending in its separator holds no stream there
        // createAudioJob splits its own copy of the entry. The values split again below therefore
        // still hold the queue's original input, even when a builder has replaced position 0 with
        // an extracted file, and the tag lines are matched against that original.
        QString streamText = createAudioJob(mainElement, entry, miscElement, parentJobId, tsMuxeRVersion);
        // An entry without a stream is dropped, so the result can be shorter than the queue and
        // its indexes need not match queue positions.
        if (streamText.isEmpty())
            continue;
        const QStringList values = AudioQueueEntry::split(entry);
        const QString input = AudioQueueEntry::value(values, AudioQueueEntry::Input);
        QString fileName = input;
        fileName.replace(QLatin1Char('\\'), QLatin1Char('/'));
        // Without a slash lastIndexOf gives -1, so mid(0) keeps the whole name; "D:/a/b.ac3" gives
        // "b.ac3".
        fileName = fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1);
        const QString title = AudioQueueEntry::value(values, AudioQueueEntry::Title).trimmed();
        sendMessage(JOBS, QStringLiteral(" current audio tag title"), title);
        sendMessage(JOBS, QStringLiteral(" passthroughAudioTitle"), miscElement.passthroughAudioTitle);
        QStringList streamTags;
        for (const QString &line : tagLines) {
            if (SourceMatching::isAudioTagOf(line, input))
                streamTags << line;
        }
        sendMessage(JOBS, QStringLiteral(" current audio tags"), streamTags);
        // Tags are attached only when the option is on and the entry has a title; otherwise the
        // stream text stays bare even if tag lines were found. All three parts are tested because
        // each can end up in the joined text.
        if (miscElement.passthroughAudioTitle && !title.isEmpty()) {
            if (!fitsInTagLine(title) || !fitsInTagLine(fileName) || !fitsInTagLine(streamText)) {
                sendMessage(ERROR, MessageText(tr("The title %1 of the audio stream %2 holds a \";\", \" ### \" "
                                                  "or a line break and cannot be passed on; the stream is muxed "
                                                  "without it."))
                                       .arg(title, fileName));
            } else if (!streamTags.isEmpty()) {
                streamText += CommandText::listSeparator() + selectTags(streamText, streamTags, title);
            } else {
                // Without a tag line from the source, a minimal one is built with an empty
                // language field: title "Main" and file "b.ac3" give "Audio;Main;;b.ac3".
                streamText += CommandText::listSeparator() + QStringLiteral("Audio;") + title + QStringLiteral(";;")
                              + fileName;
            }
        }
        result << streamText;
    }
    sendMessage(INFO, QStringLiteral(" audioToMux"), result);
    return result;
}

QString AudioJobCreator::createAudioJob(const MainModelJobElement &mainElement, const QString &entry,
                                        const MiscModelJobElement &miscElement, const QString &parentJobId,
                                        const QString &tsMuxeRVersion)
{
    QStringList values = AudioQueueEntry::split(entry);
    if (values.isEmpty())
        return QString();
    const QString input = values.at(AudioQueueEntry::Input);
    sendMessage(INFO, MessageText(tr("create audio job for %1")).arg(input));
    // Has to run before the builder is chosen, since it changes the delay inside values and all
    // three routes work from that list.
    compensateEncoderDelay(values);
    bool cutApplied = false;
    // Raw input is tested first, so it takes the raw route even when DVD support is on. The false
    // argument says that the input is the queue's own file and not an intermediate one.
    if (isRawAudioFile(input))
        return createAudioJobRawTo(mainElement, values, false, miscElement, cutApplied, parentJobId);
    if (mainElement.DVDSupport)
        return createDVDAudioTo(mainElement, values, miscElement, cutApplied, parentJobId);
    return createAudioJobForFile(mainElement, values, miscElement, cutApplied, parentJobId, tsMuxeRVersion);
}

QString AudioJobCreator::selectTags(const QString &streamText, const QStringList &streamTags, const QString &title)
{
    const QString streamName = streamText.section(CommandText::listSeparator(), 0, 0).trimmed();
    sendMessage(JOBS, QStringLiteral("select tags for ") + streamName + QLatin1Char('(') + title
                          + QStringLiteral(") from"),
                streamTags);
    // One input can supply several streams, so the id carried in the stream's file name decides
    // which tag line belongs to it. File names built without that id would find no match here.
    const QString iid = grabInternalIdFromFilename(streamName);
    // Field 58 holds the internal id of the tagged entry: the kind, title and
    // language come first, then the entry's own 67 positions.
    const int internalIdField = 3 + AudioQueueEntry::InternalId;
    for (const QString &line : streamTags) {
        QStringList fields = line.split(QLatin1Char(';'));
        // With the id in field 58 a line needs at least 59 fields; one with 58 is skipped, as at()
        // must not be called past the end.
        if (fields.size() <= internalIdField) {
            sendMessage(JOBS, QStringLiteral(" -> tag line too short, skipped"), line);
            continue;
        }
        if (fields.at(internalIdField) != iid)
            continue;
        // The kind gives way to the stream's file name, which ties the tag line to the file being
        // muxed. The first line with a matching id wins.
        fields[0] = streamName;
        sendMessage(JOBS, QStringLiteral(" -> selected tags"), fields);
        // A title already in the tag line takes precedence; the queue's title only fills an empty
        // field.
        if (fields.at(1).isEmpty()) {
            fields[1] = title;
            sendMessage(JOBS, QStringLiteral(" -> updated tags"), fields);
        }
        return fields.join(QLatin1Char(';'));
    }
    sendMessage(JOBS, QStringLiteral(" -> no tags for"), streamName);
    return QString();
}

QString AudioJobCreator::subJobId(const QString &base)
{
    // The counter holds the last number taken, so it is raised before use: at 4, base "job" gives
    // "job_05" and receivers of the signal are told 5.
    ++m_subJobCounter;
    const QString id = base + QLatin1Char('_') + Job::subJobNumber(m_subJobCounter);
    emit newSubJobCounter(m_subJobCounter);
    return id;
}

QString AudioJobCreator::appendCurrentSubJobNumber(const QString &base) const
{
    // Adds no underscore, unlike subJobId: at 5, "job" gives "job05". To arrive at the id just
    // issued, the base must already end in "_".
    return base + Job::subJobNumber(m_subJobCounter);
}
