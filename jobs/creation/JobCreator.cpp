#include "jobs/creation/JobCreator.h"
#include "jobs/creation/FrameTimesJoin.h"
#include "input/analysers/MatroskaLinks.h"
#include "jobs/creation/LinkedPartsJoin.h"

#include "calls/muxing/MuxingTags.h"
#include "calls/records/VideoCallContext.h"
#include "calls/video/VideoCallList.h"
#include "chapters/ChapterList.h"
#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/OrderedEditions.h"
#include "core/helpers/ProgramFiles.h"
#include "core/helpers/TextFiles.h"
#include "core/helpers/TimeTexts.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/ConsoleOutput.h"
#include "core/messaging/Messaging.h"
#include "core/process/ToolArguments.h"
#include "core/subtitles/SubtitleQueueEntry.h"
#include "core/tables/FileTypes.h"
#include "core/tables/Vocabularies.h"
#include "jobs/creation/AudioJobCreator.h"
#include "jobs/creation/AudioQueueEntry.h"
#include "jobs/creation/MuxAndCleanUpJobCreator.h"
#include "jobs/creation/OutputReservations.h"
#include "jobs/creation/PicturePromise.h"
#include "jobs/creation/SourceMatching.h"
#include "jobs/creation/SubJobRecords.h"
#include "jobs/creation/SubtitleJobCreator.h"
#include "jobs/creation/TempNames.h"
#include "jobs/creation/VideoJobCreator.h"
#include "jobs/execution/AnalysedInputs.h"
#include "jobs/execution/ExpectedOutputs.h"
#include "jobs/execution/JobFileRecord.h"
#include "jobs/execution/JobRecord.h"
#include "jobs/execution/ResultCheck.h"
#include "jobs/execution/SubJobOptimiser.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>

namespace {

const QString fieldSeparator = CommandText::fieldSeparator();
const QString listSeparator = CommandText::listSeparator();

QStringList nonEmptyEntries(const QString &text)
{
    QStringList entries = CommandText::splitOutsideQuotes(text, listSeparator);
    entries.removeAll(QString());
    return entries;
}

} // namespace

JobCreator::JobCreator(QObject *parent) : QObject(parent), m_optimizer(new JobOptimizer(this))
{
    setObjectName(QStringLiteral("JobCreator"));
}

JobCreator::~JobCreator() = default;

void JobCreator::setSelectionHelper(SelectionHelper *selectionHelper)
{
    m_selectionHelper = selectionHelper;
}

QString JobCreator::parentJobId(const QTime &time, const QString &sourceTitle, int sourceIndex)
{
    // Hundredths of a second are enough: one request makes its sources one
    // after another, and the title and index tell them apart.
    return time.toString(QStringLiteral("hh_mm_ss_zzz")).chopped(1) + sourceTitle + QString::number(sourceIndex);
}

bool JobCreator::createJobs(const VideoCallContext &context, const VideoCallTable &videoCalls,
                            const QString &inputs, bool tsMuxeRCantBeUsed, const QString &tsMuxeRVersion)
{
    sendMessage(INFO, tr("createJobs called..."));
    const MainModelJobElement &main = context.mainElement;
    if (main.output.isEmpty()) {
        sendMessage(INFO, tr("empty output -> nothing to to"));
        return false;
    }
    const QStringList outputs = main.output.split(fieldSeparator);
    const QStringList inputList = inputs.split(fieldSeparator);
    if (outputs.size() != inputList.size()) {
        sendMessage(ERROR, tr("Input count != output count"));
        return false;
    }
    const bool dvd = main.DVDSupport;
    const bool bluray = main.BluraySupport;
    int sourceIndex = 0;
    if (!dvd && !bluray) {
        bool ok = false;
        sourceIndex = main.currentSourceTitle.trimmed().toInt(&ok) - 1;
        if (!ok || sourceIndex < 0 || sourceIndex >= outputs.size()) {
            // Any other index would give this source another source's names.
            sendMessage(ERROR, MessageText(tr("No source %1 among the %2 outputs -> no jobs created."))
                                   .arg(main.currentSourceTitle, QString::number(outputs.size())));
            return false;
        }
    }
    const QString parentId = parentJobId(QTime::currentTime(), main.currentSourceTitle, sourceIndex);
    setJobOutput(outputs, sourceIndex, context.miscElement.itunesCompatible);
    // No tool runs for an output that can't be written under its name.
    const QString nameRefusal = TempNames::outputNameRefusal(m_jobOutput);
    if (!nameRefusal.isEmpty()) {
        sendMessage(ERROR, MessageText(QStringLiteral("%1")).arg(nameRefusal));
        return false;
    }

    const QStringList sourceCalls = videoCalls.value(VideoCallHandler::sourceKey(QString::number(sourceIndex + 1)));
    setJobInput(inputList, sourceIndex, sourceCalls, bluray);
    m_linkedParts.clear();
    m_joinedParts.clear();
    if (context.videoStream && context.videoStream->input() == m_jobInput)
        m_linkedParts = MatroskaLinks::partsFromText(context.videoStream->getValue(MatroskaLinks::partsKey()));
    const QString chapters = chaptersForSource(context.chapters, main);
    QString subtitles = subtitleQueueForSource(context.subtitleQueue, main);
    // The job takes the subtitles the program extracted for it: kept with
    // the intermediate files, or deleted after muxing.
    QStringList programSubtitles;
    const QString deletedAfterMuxing = withProgramFilesDeletedAfterMuxing(subtitles, &programSubtitles);
    if (!context.miscElement.keepIntermediate)
        subtitles = deletedAfterMuxing;
    const QString audio =
        withoutOtherPrograms(audioQueueForSource(context.audioQueue, inputList.size()), context.videoStream);
    m_audioEntryCount = nonEmptyEntries(audio).size();
    m_jobRecords.clear();
    m_recordRefused = false;
    const QString tags = context.taggingList.trimmed();

    createJobsForSource(main, sourceCalls, context.miscElement, audio, subtitles, chapters, tags,
                        context.avisynthGenerator, parentId, tsMuxeRCantBeUsed, tsMuxeRVersion);

    if (!m_recordRefused && !m_joinedParts.isEmpty()
        && !readJoinedParts(context.miscElement.keepIntermediate, context.miscElement.defaultTempPath,
                            outputFolderFor(m_jobOutput, main.generateStructure), parentId))
        m_recordRefused = true;
    if (m_recordRefused) {
        // A parent job without one of its sub-jobs would run to a wrong end.
        sendMessage(ERROR, MessageText(tr("No jobs were queued for %1.")).arg(m_jobOutput));
        m_jobRecords.clear();
        return false;
    }
    // The names the job makes from its output's name fit the file system.
    const QString tempFolder = context.miscElement.keepIntermediate
                                   ? outputFolderFor(m_jobOutput, main.generateStructure)
                                   : context.miscElement.defaultTempPath;
    m_jobRecords = TempNames::fitted(m_jobRecords, tempFolder, m_jobOutput, inputList);
    if (context.miscElement.optimizeJobs)
        m_optimizer->optimizeJobs(m_jobRecords);
    m_jobRecords = FrameTimesJoin::joined(m_jobRecords);
    const QString identities = AnalysedInputs::toText(AnalysedInputs::take({unquotePath(m_jobInput)}));
    if (!identities.isEmpty() && !m_jobRecords.isEmpty())
        emit analysedInputs(parentId, identities);
    emitJobs();
    // Another job of the same input may mux them as well: the last one
    // deletes them.
    if (m_jobRecords.isEmpty())
        return false;
    for (const QString &file : qAsConst(programSubtitles))
        ProgramFiles::claim(file);
    return true;
}

bool JobCreator::setJobOutput(const QStringList &outputs, int sourceIndex, bool itunesCompatible)
{
    m_jobOutput = outputs.value(sourceIndex).trimmed();
    m_jobContainer = containerForExtension(m_jobOutput);
    if (!m_jobOutput.endsWith(QLatin1String(".mov"), Qt::CaseInsensitive) && itunesCompatible
        && isMp4File(m_jobOutput)) {
        const int dot = m_jobOutput.lastIndexOf(QLatin1Char('.'));
        // The job writes the .m4v name: that one is held instead.
        OutputReservations::release(m_jobOutput);
        m_jobOutput = OutputReservations::reserve((dot >= 0 ? m_jobOutput.left(dot) : m_jobOutput)
                                                  + QStringLiteral(".m4v"));
    }
    sendMessage(JOBS, QStringLiteral("createJobs for"), m_jobOutput);
    return true;
}

void JobCreator::setJobInput(const QStringList &inputs, int sourceIndex, const QStringList &sourceCalls, bool bluray)
{
    m_jobInput = inputs.value(sourceIndex);
    if (!sourceCalls.isEmpty() && bluray)
        m_jobInput = unquotePath(splitCallInfos(sourceCalls.first()).value(CallInfo::Input));
}

QString JobCreator::chaptersForSource(const QString &chapters, const MainModelJobElement &main) const
{
    const QString dvdMark = QStringLiteral("Source_") + main.currentSourceTitle;
    QStringList kept;
    for (const QString &entry : chapters.split(listSeparator, Qt::SkipEmptyParts)) {
        if (!SourceMatching::isChapterEntryOf(entry, m_jobInput))
            continue;
        if (main.DVDSupport && !ChapterList::belongsToSource(entry, dvdMark))
            continue;
        kept << entry;
    }
    return kept.join(listSeparator);
}

QString JobCreator::subtitleQueueForSource(const QString &subtitleQueue, const MainModelJobElement &main) const
{
    sendMessage(JOBS, QStringLiteral("Initial subtitle queue"), subtitleQueue);
    QStringList kept;
    for (const QString &entry : SubtitleQueue::entries(subtitleQueue)) {
        if (SourceMatching::isSubtitleEntryOf(entry, m_jobInput))
            kept << entry;
    }
    if (main.DVDSupport && kept.join(QLatin1Char('_')).contains(QLatin1String("TITLE_"))) {
        const QString filter = CommandText::subListSeparator() + QStringLiteral("SOURCE_")
                               + QString::number(main.currentVTS.trimmed().toInt());
        // Title set 1 must not take the subtitles of title set 12.
        const QRegularExpression exactFilter(QRegularExpression::escape(filter) + QStringLiteral("(?!\\d)"));
        QStringList filtered;
        for (const QString &entry : qAsConst(kept)) {
            if (entry.contains(exactFilter))
                filtered << entry;
        }
        kept = filtered;
        sendMessage(JOBS, QStringLiteral("Filtered subtitle queue for ") + filter, kept);
    }
    for (int i = kept.size() - 1; i >= 0; --i) {
        const QString file = SubtitleQueue::valueAt(kept.at(i), SubtitleQueue::SubtitleFile);
        // Gone, but the job extracts it again before it is read.
        if (!ProgramFiles::remakeCall(unquotePath(file)).isEmpty())
            continue;
        if (readTextFrom(unquotePath(file), QStringLiteral("auto")).trimmed().isEmpty()) {
            kept.removeAt(i);
            sendMessage(LOG, MessageText(QObject::tr("Removed %1 from subtitle queue, since it's empty.")).arg(file));
        }
    }
    return SubtitleQueue::joinEntries(kept);
}

QString JobCreator::withProgramFilesDeletedAfterMuxing(const QString &subtitleQueue, QStringList *files)
{
    QStringList entries = SubtitleQueue::entries(subtitleQueue);
    for (QString &entry : entries) {
        QStringList values = SubtitleQueue::splitEntry(entry);
        if (values.isEmpty() || values.at(SubtitleQueue::EmbedFlag) == QLatin1String("true")
            || values.at(SubtitleQueue::DeleteAfterMux) == QLatin1String("true"))
            continue;
        const QString file = unquotePath(values.at(SubtitleQueue::SubtitleFile));
        // The job extracts a file that is gone again: its own, like the rest
        // of its intermediate files.
        const bool remade = !ProgramFiles::remakeCall(file).isEmpty();
        if (!remade && !ProgramFiles::contains(file))
            continue;
        // Extracted by the program on its way to the job: an intermediate
        // file, which goes once it is muxed.
        values[SubtitleQueue::DeleteAfterMux] = QStringLiteral("true");
        const QString changed = SubtitleQueue::joinEntry(values);
        if (changed.isNull())
            continue;
        entry = changed;
        if (remade)
            continue;
        *files << file;
        if (file.endsWith(QLatin1String(".idx")))
            *files << file.left(file.size() - 4) + QStringLiteral(".sub");
    }
    return SubtitleQueue::joinEntries(entries);
}

QString JobCreator::audioQueueForSource(const QString &audioQueue, int inputCount) const
{
    QStringList entries = audioQueue.split(listSeparator, Qt::SkipEmptyParts);
    if (inputCount > 1) {
        QStringList kept;
        for (const QString &entry : qAsConst(entries)) {
            if (SourceMatching::isAudioEntryOf(entry, m_jobInput))
                kept << entry;
        }
        entries = kept;
    }
    return entries.join(listSeparator);
}

QString JobCreator::withoutOtherPrograms(const QString &audioQueue, const StreamNode *videoStream) const
{
    if (!videoStream || !videoStream->parent() || videoStream->input() != m_jobInput)
        return audioQueue;
    const QString program = videoStream->getValue(QStringLiteral("Program"));
    QMultiMap<int, QString> leftOut; // by stream number
    QStringList otherAudio;
    const auto streams = videoStream->parent()->findChildren<StreamNode *>(QString(), Qt::FindDirectChildrenOnly);
    for (const StreamNode *node : streams) {
        if (node == videoStream || node->input() != m_jobInput)
            continue;
        const QString id = node->getValue(QStringLiteral("ffmpegID"));
        const QString own = node->getValue(QStringLiteral("Program"));
        const QString where = own.isEmpty() ? QString() : tr(" (program %1)").arg(own);
        if (node->type() == QLatin1String("Video")) {
            leftOut.insert(id.toInt(), tr("video stream %1").arg(id) + where);
        } else if (node->type() == QLatin1String("Audio") && !program.isEmpty() && !own.isEmpty() && own != program) {
            leftOut.insert(id.toInt(), tr("audio stream %1").arg(id) + where);
            otherAudio << id;
        }
    }
    if (leftOut.isEmpty())
        return audioQueue;
    const QString held = program.isEmpty() ? tr("the result holds video stream %1 and its sound")
                                                 .arg(videoStream->getValue(QStringLiteral("ffmpegID")))
                                           : tr("the result holds program %1").arg(program);
    sendMessage(LOG | CONSOLE, MessageText(tr("Left out of the result: %1; %2.")).arg(leftOut.values().join(QStringLiteral(", ")), held));
    QStringList kept;
    for (const QString &entry : audioQueue.split(listSeparator, Qt::SkipEmptyParts)) {
        const QStringList values = AudioQueueEntry::split(entry);
        if (!values.isEmpty() && otherAudio.contains(AudioQueueEntry::value(values, AudioQueueEntry::FFmpegId).trimmed()))
            continue;
        kept << entry;
    }
    return kept.join(listSeparator);
}

QString JobCreator::outputFolderFor(const QString &jobOutput, bool generateStructure)
{
    // Each source's folder comes from its own output, so a second source never
    // writes into the first one's disc structure.
    QString folder = jobOutput.trimmed();
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const int cut = generateStructure ? folder.lastIndexOf(QLatin1Char('.')) : folder.lastIndexOf(QLatin1Char('/'));
    if (cut >= 0)
        folder.truncate(cut);
    return QDir::toNativeSeparators(folder);
}

void JobCreator::createJobsForSource(MainModelJobElement main, QStringList sourceCalls, MiscModelJobElement misc,
                                     const QString &audioQueue, QString subtitleQueue, const QString &chapters,
                                     const QString &tags, AvisynthFileGenerator *scriptGenerator,
                                     const QString &parentId, bool tsMuxeRCantBeUsed, const QString &tsMuxeRVersion)
{
    sendMessage(JOBS, QStringLiteral("Job creation,.."));
    if (sourceCalls.isEmpty())
        sendMessage(JOBS, QStringLiteral("no video calls detected"));
    if (tags.isEmpty())
        sendMessage(JOBS, QStringLiteral("called with empty tag list"));
    else
        sendMessage(JOBS, QStringLiteral(" tag list"), tags);
    if (chapters.isEmpty())
        sendMessage(JOBS, QStringLiteral("called with empty chapter queue"));

    m_subJobCounter = 0;
    const int recordsAtStart = m_jobRecords.size();
    if (!m_linkedParts.isEmpty()
        && !addJoinOfLinkedParts(misc.defaultTempPath, outputFolderFor(m_jobOutput, main.generateStructure), parentId)) {
        m_recordRefused = true;
        return;
    }
    prepareAudioJobCreator();
    const QStringList audioStreams =
        m_audioJobCreator->createJob(main, misc, audioQueue, tags, parentId, tsMuxeRVersion);

    // The job's own folder, also where its intermediate files are kept: its
    // tools never get a folder that holds files of the user's.
    const QString tempFolder = misc.defaultTempPath;
    const QString outputFolder = outputFolderFor(m_jobOutput, main.generateStructure);

    prepareSubtitleJobCreator();
    QStringList muxStreams;
    QStringList subtitleFilesToDelete;
    double frameRate = 25.0;
    if (!sourceCalls.isEmpty()) {
        m_subtitleJobCreator->createJob(misc, sourceCalls, m_jobOutput, subtitleFilesToDelete, subtitleQueue,
                                        frameRate, tempFolder, outputFolder, parentId, muxStreams);
    }

    double width = 0.0;
    double height = 0.0;
    double length = 0.0;
    double par = 1.0;
    QStringList attachments;
    const bool videoPart = !main.input.isEmpty() && main.videoHandling != tr("ignore") && !sourceCalls.isEmpty();
    if (videoPart) {
        prepareVideoJobCreator();
        muxStreams = m_videoJobCreator->createJob(audioStreams, sourceCalls, par, width, height, frameRate, length,
                                                  misc, attachments, tempFolder, outputFolder, parentId, tags,
                                                  subtitleQueue, misc.keepIntermediate, scriptGenerator);
    } else if (audioQueue.isEmpty()) {
        sendMessage(LOG | CONSOLE, tr("No video or audio to handle -> nothing to do"));
        return;
    }
    if (misc.noMuxAndSplit || (audioStreams.isEmpty() && muxStreams.isEmpty())) {
        // The step that writes the result is held to it all the same; kept
        // apart, the streams are no one result.
        if (!misc.noMuxAndSplit)
            noteExpectations(main, audioQueue, recordsAtStart);
        return;
    }

    prepareMuxAndCleanUpJobCreator();
    sendMessage(JOBS, QStringLiteral("generating muxing calls,..."));
    const int recordsBeforeMuxing = m_jobRecords.size();
    if (!m_muxAndCleanUpJobCreator->createJob(muxStreams, audioStreams, attachments, chapters, subtitleQueue, tags,
                                              m_jobOutput, misc, length, tsMuxeRCantBeUsed, main.tsMuxeRVersion,
                                              tempFolder, outputFolder, parentId, subtitleFilesToDelete,
                                              misc.keepIntermediate, main.generateStructure, main.targetStructure)) {
        // Without its muxing the job would end as finished with no output.
        m_recordRefused = true;
        return;
    }
    // Only Matroska carries attachments: elsewhere the input's fonts are
    // left out, and the user is told.
    if (!attachments.isEmpty() && m_jobContainer.trimmed().compare(QLatin1String("mkv"), Qt::CaseInsensitive) != 0) {
        QStringList names;
        for (const QString &attachment : qAsConst(attachments))
            names << QFileInfo(unquotePath(attachment)).fileName();
        sendMessage(LOG | CONSOLE, MessageText(tr("The attachments of %1 (%2) are left out: %3 can't carry them."))
                                       .arg(QDir::toNativeSeparators(main.input), names.join(QStringLiteral(", ")),
                                            m_jobContainer.trimmed()));
    }
    noteExpectations(main, audioQueue, recordsBeforeMuxing, chapters, sourceCalls, misc.addChapterTime,
                     misc.customMkvmergeAddition);

    if (misc.generateThumbnails && videoPart) {
        sendMessage(JOBS, QStringLiteral("Generating thumb-nail job,.."));
        ++m_subJobCounter;
        newThumbnailGenerationJob(width, height, par, length, frameRate, misc,
                                  parentId + QLatin1Char('_') + Job::subJobNumber(m_subJobCounter));
    }
}

void JobCreator::prepareAudioJobCreator()
{
    if (!m_audioJobCreator) {
        m_audioJobCreator =
            new AudioJobCreator(this, m_subJobCounter, m_jobOutput, m_jobContainer, m_audioEntryCount);
        AudioJobCreator *c = m_audioJobCreator;
        connect(c, &AudioJobCreator::newSubJobCounter, this, &JobCreator::newSubJobCounter);
        connect(c, &AudioJobCreator::newAdjustSizeJob, this, &JobCreator::newAdjustSizeJob);
        connect(c, &AudioJobCreator::newCreateJob, this, &JobCreator::newCreateJob);
        connect(c, &AudioJobCreator::newCleanUpJob, this, &JobCreator::newCleanUpJob);
        connect(c, &AudioJobCreator::newRenameJob, this, &JobCreator::newRenameJob);
        connect(c, &AudioJobCreator::newCopyJob, this, &JobCreator::newCopyJob);
        connect(c, &AudioJobCreator::newIndexingJob, this, &JobCreator::newIndexingJob);
        connect(c, &AudioJobCreator::newAftenJob, this, &JobCreator::newAftenJob);
        connect(c, &AudioJobCreator::newAudioJob, this, &JobCreator::newAudioJob);
    } else {
        m_audioJobCreator->setSubJobCounter(m_subJobCounter);
        m_audioJobCreator->setJobOutput(m_jobOutput);
        m_audioJobCreator->setOutputContainer(m_jobContainer);
        m_audioJobCreator->setAudioEntryCount(m_audioEntryCount);
    }
    m_audioJobCreator->setSelectionHelper(m_selectionHelper);
}

void JobCreator::prepareSubtitleJobCreator()
{
    if (!m_subtitleJobCreator) {
        m_subtitleJobCreator = new SubtitleJobCreator(this, m_jobOutput, m_subJobCounter);
        connect(m_subtitleJobCreator, &SubtitleJobCreator::newSubJobCounter, this, &JobCreator::newSubJobCounter);
        connect(m_subtitleJobCreator, &SubtitleJobCreator::newSubtitleJob, this, &JobCreator::newSubtitleJob);
        return;
    }
    m_subtitleJobCreator->setSubJobCounter(m_subJobCounter);
    m_subtitleJobCreator->setJobOutput(m_jobOutput);
}

void JobCreator::prepareVideoJobCreator()
{
    if (!m_videoJobCreator) {
        m_videoJobCreator = new VideoJobCreator(this, m_subJobCounter, m_jobInput, m_jobOutput, m_jobContainer);
        VideoJobCreator *c = m_videoJobCreator;
        connect(c, &VideoJobCreator::newSubJobCounter, this, &JobCreator::newSubJobCounter);
        connect(c, &VideoJobCreator::newAdjustSizeJob, this, &JobCreator::newAdjustSizeJob);
        connect(c, &VideoJobCreator::newCreateJob, this, &JobCreator::newCreateJob);
        connect(c, &VideoJobCreator::newCleanUpJob, this, &JobCreator::newCleanUpJob);
        connect(c, &VideoJobCreator::newRenameJob, this, &JobCreator::newRenameJob);
        connect(c, &VideoJobCreator::newCopyJob, this, &JobCreator::newCopyJob);
        connect(c, &VideoJobCreator::newIndexingJob, this, &JobCreator::newIndexingJob);
        connect(c, &VideoJobCreator::newVideoJob, this, &JobCreator::newVideoJob);
        connect(c, &VideoJobCreator::newExtractAttachmentJob, this, &JobCreator::newExtractAttachmentJob);
        connect(c, &VideoJobCreator::newTimecodeJob, this, &JobCreator::newTimecodeJob);
        return;
    }
    m_videoJobCreator->setSubJobCounter(m_subJobCounter);
    m_videoJobCreator->setCurrentInput(m_jobInput);
    m_videoJobCreator->setJobOutput(m_jobOutput);
    m_videoJobCreator->setOutputContainer(m_jobContainer);
}

void JobCreator::prepareMuxAndCleanUpJobCreator()
{
    // This creator takes its output and counter only when it is made, so each
    // source gets a fresh one; the previous one is idle by now.
    delete m_muxAndCleanUpJobCreator;
    m_muxAndCleanUpJobCreator = new MuxAndCleanUpJobCreator(this, m_jobOutput, m_subJobCounter);
    MuxAndCleanUpJobCreator *c = m_muxAndCleanUpJobCreator;
    connect(c, &MuxAndCleanUpJobCreator::newSubJobCounter, this, &JobCreator::newSubJobCounter);
    connect(c, &MuxAndCleanUpJobCreator::newCreateJob, this, &JobCreator::newCreateJob);
    connect(c, &MuxAndCleanUpJobCreator::newCleanUpJob, this, &JobCreator::newCleanUpJob);
    connect(c, &MuxAndCleanUpJobCreator::newRenameJob, this, &JobCreator::newRenameJob);
    connect(c, &MuxAndCleanUpJobCreator::newCopyJob, this, &JobCreator::newCopyJob);
    connect(c, &MuxAndCleanUpJobCreator::newMuxingJob, this, &JobCreator::newMuxingJob);
}

void JobCreator::emitJobs()
{
    const QStringList records = m_jobRecords;
    for (const QString &record : records)
        emit newJob(record);
}

// --- records ---

namespace {

// A whole number of the entry, within low .. high; -1 for anything else.
int entryNumber(const QStringList &entry, int position, int low, int high)
{
    bool ok = false;
    const int number = entry.value(position).trimmed().toInt(&ok);
    return ok && number >= low && number <= high ? number : -1;
}

// A stream passed through as it is: not the core of a DTS-HD or TrueHD
// stream taken out of it, which may have fewer channels.
bool passesThrough(const QStringList &entry)
{
    return entry.value(AudioQueue::EncodingMode).trimmed() == QLatin1String("passthrough")
           && !entry.value(AudioQueue::AudioExtra).contains(QLatin1String("downsample"));
}

// The channels the audio chain makes of an entry: those of its source where
// it passes it through, what its downmix mixes to, or, left as it is, the
// channels the analysis found, up to 5.1 (beyond, an encoder may keep the
// core alone). Not known for a mix the user wrote.
int promisedChannels(const QStringList &entry)
{
    if (passesThrough(entry))
        return ResultCheck::Expectations::keepsSource;
    if (entry.value(AudioQueue::EncodingMode).trimmed() == QLatin1String("passthrough"))
        return -1;
    const QString mix = entry.value(AudioQueue::Downmix).trimmed();
    if (mix == downmixModes.value(1))
        return 1;
    if (mix.startsWith(QLatin1String("toStereo")))
        return 2;
    if (mix == downmixModes.value(8))
        return 6;
    if (mix != downmixModes.value(0))
        return -1;
    return entryNumber(entry, AudioQueue::Channels, 1, 6);
}

// The sample rate the audio chain makes of an entry: its source's where it
// passes it through, the target where it resamples, else the input's. Opus
// always plays at 48 kHz; an encoder that may choose its own (LAME, an
// HE-AAC's doubled rate, ffmpeg's AAC above 48 kHz) promises none.
int promisedRate(const QStringList &entry)
{
    if (passesThrough(entry))
        return ResultCheck::Expectations::keepsSource;
    if (entry.value(AudioQueue::EncodingMode).trimmed() == QLatin1String("passthrough"))
        return -1;
    const QString format = entry.value(AudioQueue::TargetFormat).trimmed().toLower();
    if (format == QLatin1String("opus"))
        return 48000;
    const bool resamples = entry.value(AudioQueue::ResamplingNeeded).trimmed() == QLatin1String("true");
    if (entry.value(AudioQueue::HeAac).trimmed() == QLatin1String("true") || (format == QLatin1String("mp3") && !resamples))
        return -1;
    const int rate = entryNumber(entry, resamples ? AudioQueue::TargetSampleRate : AudioQueue::InputSampleRate, 1000, 768000);
    return rate > 48000 && format == QLatin1String("aac") ? -1 : rate;
}


// The chapters the final mux writes from the job's list: this source's
// entries, placed as its selection places them. Promised only into Matroska
// or the mov family, which keep them as written, where the muxer writes
// them from the list as they are (no time added to their names). An mkv of
// a Matroska input with an ordered edition takes the edition from the input
// as it is (ordered set); other containers get its chapters as plain ones.
bool promisedChapters(const QString &container, const QString &chapters, const QStringList &sourceCalls,
                      bool addChapterTime, QVector<ResultCheck::Expectations::Chapter> *promised, bool *ordered)
{
    static const QStringList keeping{"mkv", "mp4", "m4v", "mov"};
    if (!keeping.contains(container.trimmed().toLower()) || chapters.trimmed().isEmpty() || sourceCalls.isEmpty()
        || addChapterTime)
        return false;
    const QStringList infos = splitCallInfos(sourceCalls.first());
    QStringList entries = chaptersForSource(chapters, infos.value(CallInfo::SourceTitle).trimmed());
    // The whole source, or every chapter of it: a part of them is cut, and
    // what the muxer makes of the rest is not told here.
    const QString selection = infos.value(CallInfo::ChapterSelection).trimmed();
    const bool whole = selection.isEmpty() || selection == QLatin1String("0-0")
                       || (selection.section(QLatin1Char('-'), 0, 0).trimmed() == QLatin1String("1")
                           && selection.section(QLatin1Char('-'), 1).trimmed().toInt() == entries.size());
    if (entries.isEmpty() || !whole)
        return false;
    const QString separator = CommandText::fieldSeparator();
    const QString input = entries.first().section(separator, 3).trimmed();
    *ordered = container.trimmed().toLower() == QLatin1String("mkv") && !input.isEmpty() && isMatroskaFile(input)
               && OrderedEditions::isOrdered(input);
    for (const QString &entry : qAsConst(entries)) {
        const QStringList fields = entry.split(separator);
        if (fields.value(1).trimmed().isEmpty()) {
            promised->clear();
            *ordered = false;
            return false;
        }
        *promised << ResultCheck::Expectations::Chapter{qRound64(timeStringToSeconds(fields.value(1)) * 1000),
                                                        fields.value(2).trimmed()};
    }
    return true;
}

} // namespace

// The codec the audio chain makes of an entry it encodes, as ffprobe names
// it: its target format's, whichever encoder makes it ("pcm" for PCM of
// the sample form the chain picks). None for ALAC, which the AAC target's
// encoders make on request, nor for a stream passed through, which the
// chain may still code anew (LATM, an edit list, Vorbis into mp4) and whose
// copy the calls prove or not.
QString JobCreator::promisedSoundCodec(const QStringList &entry)
{
    if (entry.value(AudioQueue::EncodingMode).trimmed() == QLatin1String("passthrough"))
        return QString();
    const QString format = entry.value(AudioQueue::TargetFormat).trimmed().toLower();
    if (format == QLatin1String("aac"))
        return entry.value(AudioQueue::DtsByteSwap).trimmed() == QLatin1String("alac") ? QString() : format;
    static const QHash<QString, QString> codecs{{"mp3", "mp3"},   {"ogg", "vorbis"}, {"ac3", "ac3"}, {"flac", "flac"},
                                                {"pcm", "pcm"},   {"dts", "dts"},    {"opus", "opus"}};
    return codecs.value(format);
}

void JobCreator::noteExpectations(const MainModelJobElement &main, const QString &audioQueue, int firstRecord,
                                  const QString &chapters, const QStringList &sourceCalls, bool addChapterTime,
                                  const QString &muxerAddition)
{
    // What the result's check holds it to: the input's picture unless the
    // user left it out (the check looks at whether the input has one), every
    // sound of the audio queue, and what the delays as set ask beyond where
    // the source has each stream (the user's delay, and what the analysis
    // applies), in the order the audio is muxed.
    ResultCheck::Expectations expected;
    // The picture is left out only by the user's choice: where the analysis
    // found none, the main tab chose "ignore" itself, and a picture the
    // check finds in the source (one the program did not recognise) was
    // still to be carried.
    expected.video = main.videoHandling != tr("ignore") || main.videoStreamCount == 0 ? 1 : 0;
    const QStringList entries = AudioQueue::entries(audioQueue);
    expected.audio = entries.size();
    for (const QString &text : entries) {
        const QStringList entry = AudioQueue::splitEntry(text);
        const QString asSet = entry.value(AudioQueue::UserDelay).trimmed().isEmpty()
                                  ? entry.value(AudioQueue::Delay)
                                  : entry.value(AudioQueue::UserDelay);
        expected.askedDelays << ResultCheck::askedDelay(asSet, entry.value(AudioQueue::SourceDelay));
        // A stream of the job's own input, by its place among the input's
        // sound streams; another file's is none of the source's.
        bool numbered = false;
        const int index = entry.value(AudioQueue::StreamIndex).trimmed().toInt(&numbered);
        const bool ofInput = !main.input.isEmpty()
                             && QDir::cleanPath(entry.value(AudioQueue::Input).trimmed()) == QDir::cleanPath(main.input);
        expected.audioSources << (ofInput && numbered && index >= 0 ? index : -1);
        expected.audioChannels << promisedChannels(entry);
        expected.audioRates << promisedRate(entry);
        // The user's own options to the muxer may code it anew.
        expected.audioCodecs << (muxerAddition.trimmed().isEmpty() ? promisedSoundCodec(entry) : QString());
    }
    expected.chaptersPromised =
        promisedChapters(m_jobContainer, chapters, sourceCalls, addChapterTime, &expected.chapters,
                         &expected.chaptersOrdered);
    PicturePromise::note(sourceCalls, muxerAddition, &expected);
    // The input the analysis read: a file, or a disc's folder, of which the
    // check can say why it does not compare the result with it.
    const QFileInfo analysed(main.input);
    if (!main.input.isEmpty() && (analysed.isFile() || analysed.isDir()))
        expected.source = QDir::cleanPath(analysed.absoluteFilePath());
    // The step that writes the result: the muxing, or where there is none,
    // the one whose output is the job's.
    bool muxing = false;
    for (int i = qMax(0, firstRecord); i < m_jobRecords.size(); ++i)
        muxing = muxing || Job(m_jobRecords.at(i)).id().endsWith(QLatin1String("_muxing"));
    const QString result = QDir::cleanPath(m_jobOutput.trimmed());
    // What the job's own steps write before the mux (a tags file), by path:
    // a create step's call is the path, the separator and the content.
    // And the tags for the whole file each file its steps make holds, where
    // their calls tell (sound copied out of the input), from its first step
    // on.
    QMap<QString, QString> written;
    QMap<QString, QStringList> madeTags;
    for (int i = 0; i < m_jobRecords.size(); ++i) {
        const Job record(m_jobRecords.at(i));
        QStringList names;
        if (ResultCheck::globalTagsWritten(record.call(), &names)) {
            const CommandText::Command command = CommandText::parse(record.call());
            for (const QString &file : ToolArguments::writtenFiles(command.program, command.arguments))
                madeTags.insert(QDir::cleanPath(file), names);
        }
        if (i < firstRecord || !record.id().endsWith(QLatin1String("_create")))
            continue;
        const QString call = record.call();
        const QString path = CommandText::splitOutsideQuotes(call, CommandText::listSeparator()).value(0);
        const QString content = call.mid(path.size() + CommandText::listSeparator().size());
        if (call.mid(path.size()).startsWith(CommandText::listSeparator())
            && !content.startsWith(JobFiles::carriedContentMarker()))
            written.insert(QDir::cleanPath(unquotePath(path.trimmed())), content);
    }
    for (int i = qMax(0, firstRecord); i < m_jobRecords.size(); ++i) {
        Job record(m_jobRecords.at(i));
        bool writesResult = record.id().endsWith(QLatin1String("_muxing"));
        if (!muxing) {
            for (const QString &output : splitExpectedOutputs(record.output()))
                writesResult = writesResult || QDir::cleanPath(unquotePath(output)) == result;
        }
        if (!writesResult || !record.options().isEmpty())
            continue;
        // The labels the final mux gives each track, read from the call
        // it is given, where it gives every sound of the queue one.
        ResultCheck::Expectations labelled = expected;
        ResultCheck::labelsOfMuxingCall(record.call(), &labelled.audioLabels, &labelled.subtitleLabels);
        if (labelled.audioLabels.size() != expected.audio)
            labelled.audioLabels.clear();
        labelled.attachments = ResultCheck::attachmentsOfMuxingCall(record.call(), &labelled.attachmentsPromised);
        labelled.tags = ResultCheck::tagsOfMuxingCall(record.call(), written, madeTags, &labelled.tagsPromised);
        record.setOptions(ResultCheck::expectationsText(labelled));
        m_jobRecords[i] = record.toString();
    }
}

bool JobCreator::addJoinOfLinkedParts(const QString &tempFolder, const QString &outputFolder, const QString &parentId)
{
    const QString input = unquotePath(m_jobInput);
    const QString joined = LinkedPartsJoin::joinedFile(tempFolder, m_jobOutput);
    QString error;
    const QString call = LinkedPartsJoin::joinCall(input, m_linkedParts, joined, &error);
    if (call.isNull()) {
        sendMessage(ERROR, MessageText(tr("The parts of %1 can't be joined: %2")).arg(input, error));
        return false;
    }
    ++m_subJobCounter;
    appendRecord(SubJobRecords::joinJob(call, tempFolder, outputFolder,
                                        parentId + QLatin1Char('_') + Job::subJobNumber(m_subJobCounter), m_jobOutput));
    m_joinedParts = joined;
    return true;
}

bool JobCreator::readJoinedParts(bool keepIntermediate, const QString &tempFolder, const QString &outputFolder,
                                 const QString &parentId)
{
    const QString input = unquotePath(m_jobInput);
    for (QString &text : m_jobRecords) {
        Job record(text);
        if (Job::kindOf(record.id()) == LinkedPartsJoin::stepKind())
            continue;
        record.setCall(LinkedPartsJoin::readingJoined(record.call(), input, m_joinedParts));
        // A step that would still read the first part alone converts a part
        // of the film.
        if (LinkedPartsJoin::reads(record.call(), input)) {
            sendMessage(ERROR, MessageText(tr("%1 can't be converted as one film with the parts that follow it: "
                                              "step %2 reads the first part in a way that can't be turned to the "
                                              "joined parts."))
                                   .arg(QDir::toNativeSeparators(input), record.id()));
            return false;
        }
        text = record.toString();
    }
    if (!keepIntermediate) {
        ++m_subJobCounter;
        appendRecord(SubJobRecords::cleanUpJob(quotePath(m_joinedParts), tempFolder, outputFolder,
                                               parentId + QLatin1Char('_') + Job::subJobNumber(m_subJobCounter),
                                               m_jobOutput));
    }
    return true;
}

void JobCreator::appendRecord(const QString &record)
{
    // The record builder has sent an ERROR for a record it can't write; the
    // parent job is then dropped as a whole.
    if (record.isNull())
        m_recordRefused = true;
    else
        m_jobRecords << record;
}

void JobCreator::newSubJobCounter(int subJobCounter)
{
    m_subJobCounter = subJobCounter;
}

void JobCreator::newVideoJob(const QString &commandLine, const QString &length, const QString &tempPath,
                             const QString &outputPath, const QString &id, const QString &output)
{
    appendRecord(SubJobRecords::videoJob(commandLine, length, tempPath, outputPath, id, m_jobOutput, output));
}

void JobCreator::newExtractAttachmentJob(const QString &commandLine, const QString &length, const QString &tempPath,
                                         const QString &outputPath, const QString &id)
{
    appendRecord(SubJobRecords::extractAttachmentJob(commandLine, length, tempPath, outputPath, id, m_jobOutput));
}

void JobCreator::newAdjustSizeJob(const QStringList &files, const QString &infos, const QString &length,
                                  const QString &tempPath, const QString &outputPath, const QString &id)
{
    appendRecord(SubJobRecords::adjustSizeJob(files, infos, length, tempPath, outputPath, id, m_jobOutput));
}

void JobCreator::newIndexingJob(const QString &commandLine, bool useBad, const QString &tempPath,
                                const QString &outputPath, const QString &id)
{
    appendRecord(SubJobRecords::indexingJob(commandLine, useBad, tempPath, outputPath, id, m_jobOutput));
}

void JobCreator::newCreateJob(const QString &commandLine, const QString &tempPath, const QString &outputPath,
                              const QString &id)
{
    appendRecord(SubJobRecords::createJob(commandLine, tempPath, outputPath, id, m_jobOutput));
}

void JobCreator::newCleanUpJob(const QString &commandLine, const QString &tempPath, const QString &outputPath,
                               const QString &id)
{
    appendRecord(SubJobRecords::cleanUpJob(commandLine, tempPath, outputPath, id, m_jobOutput));
}

void JobCreator::newRenameJob(const QString &from, const QString &to, const QString &tempPath,
                              const QString &outputPath, const QString &id)
{
    appendRecord(SubJobRecords::renameJob(from, to, tempPath, outputPath, id, m_jobOutput));
}

void JobCreator::newCopyJob(const QString &from, const QString &to, const QString &tempPath,
                            const QString &outputPath, const QString &id)
{
    appendRecord(SubJobRecords::copyJob(from, to, tempPath, outputPath, id, m_jobOutput));
}

void JobCreator::newMuxingJob(const QString &commandLine, const QString &tempPath, const QString &outputPath,
                              const QString &id)
{
    appendRecord(SubJobRecords::muxingJob(commandLine, tempPath, outputPath, id, m_jobOutput));
}

void JobCreator::newSubtitleJob(const QString &commandLine, const QString &tempPath, const QString &outputPath,
                                const QString &id)
{
    appendRecord(SubJobRecords::subtitleJob(commandLine, tempPath, outputPath, id, m_jobOutput));
}

void JobCreator::newAftenJob(const QString &commandLine, const QString &length, const QString &samplerate,
                             const QString &tempPath, const QString &outputPath, const QString &id)
{
    appendRecord(SubJobRecords::aftenJob(commandLine, length, samplerate, tempPath, outputPath, id, m_jobOutput));
}

void JobCreator::newAudioJob(const QString &commandLine, const QString &length, const QString &samplerate,
                             const QString &tempPath, const QString &outputPath, const QString &id,
                             const QStringList &outputFiles)
{
    appendRecord(SubJobRecords::audioJob(commandLine, length, samplerate, tempPath, outputPath, id, m_jobOutput,
                                         outputFiles));
}

void JobCreator::newSplitJob(const QString &commandLine, const QString &tempPath, const QString &outputPath,
                             const QString &id)
{
    appendRecord(SubJobRecords::splitJob(commandLine, tempPath, outputPath, id, m_jobOutput));
}

void JobCreator::newTimecodeJob(const QString &commandLine, const QString &tempPath, const QString &outputPath,
                                const QString &id, const QString &length)
{
    appendRecord(SubJobRecords::timecodeJob(commandLine, tempPath, outputPath, id, m_jobOutput, length));
}

void JobCreator::newThumbnailGenerationJob(double width, double height, double par, double length, double fps,
                                           MiscModelJobElement misc, const QString &id)
{
    // Without a thumbnail call (its builder has said why) the job runs
    // without the thumbnail rather than not at all.
    const QString record = SubJobRecords::thumbnailGenerationJob(width, height, par, length, fps, misc, id,
                                                                 m_jobOutput);
    if (!record.isNull())
        m_jobRecords << record;
}
