#include "jobs/execution/JobHandler.h"

#include "calls/video/FrameTimesRequest.h"
#include "core/CommandText.h"
#include "core/helpers/FileNameTags.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/ProgramFiles.h"
#include "core/helpers/TextFiles.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/ConsoleOutput.h"
#include "core/messaging/MessageText.h"
#include "core/messaging/Messaging.h"
#include "core/process/ToolArguments.h"
#include "core/tables/FileTypes.h"
#include "core/tables/ResourceTables.h"
#include "jobs/creation/OutputReservations.h"
#include "jobs/execution/ExpectedOutputs.h"
#include "jobs/execution/JobFileRecord.h"
#include "jobs/execution/JobFolders.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QSaveFile>
#include <QtConcurrent>
#include <QTimer>

#include <cstdio>

namespace {

using JobFiles::isBelowOrEqual;
using JobFiles::isChainInput;
using JobFiles::isProtectedFolder;
using JobFiles::resolvedPath;

// The piece at index, trimmed and without its quotes; empty when missing.
QString piece(const QStringList &pieces, int index)
{
    return unquotePath(pieces.value(index).trimmed());
}

} // namespace

// --- where the file operations of this parent job may act ------------------

void JobHandler::collectJobFolders(const QList<Job> &jobs)
{
    m_folders = JobFiles::Folders::of(jobs);
    m_finalOutputs.clear();
    for (const Job &job : jobs) {
        for (const QString &file : splitExpectedOutputs(job.output())) {
            if (!file.isEmpty() && !m_finalOutputs.contains(resolvedPath(file)))
                m_finalOutputs << resolvedPath(file);
        }
    }
    m_filesThatGo = JobFiles::filesOfFinishedStepsThatGo(jobs);
    sendMessage(JOBS, QStringLiteral("job folders"), m_folders.all.join(QStringLiteral(", ")));
}

bool JobHandler::insideJobFolders(const QString &path, bool folderItself) const
{
    return m_folders.contain(path, folderItself);
}

bool JobHandler::isRegisteredTempFile(const QString &path) const
{
    const QString resolved = resolvedPath(path);
    const QList<QString> entries = m_tempFiles.values(m_parentJobId);
    // One whole name per entry.
    for (const QString &file : entries) {
        if (!file.trimmed().isEmpty() && resolvedPath(file) == resolved)
            return true;
    }
    return false;
}

bool JobHandler::ownsFile(const QString &path, bool programFiles) const
{
    if (m_written.owns(path) || (programFiles && ProgramFiles::contains(path)))
        return true;
    // Records this program made in this run also own what changed since the
    // job began (coarse file-system clocks only ever make a file look older;
    // both times count whole milliseconds). Records from a stored list own
    // only what the program recorded.
    return !m_recordsFromList && m_runStart.isValid() && QFileInfo(path).lastModified() >= m_runStart;
}

QString JobHandler::refusalToWriteOver(const QString &path) const
{
    // The program's own records name only what it chose for them (an output
    // the user agreed to have written over, a stale intermediate file of the
    // job); a stored record may name any file.
    if (!m_recordsFromList)
        return QString();
    // Where writing over is never wanted the job's output takes a free name
    // instead.
    if (m_noOverwriting && m_finalOutputs.contains(resolvedPath(path)))
        return QString();
    const QFileInfo info(path);
    // Nothing stands there, or something no step writes into as a file (the
    // null device, a FIFO of the job's).
    if (path.isEmpty() || !(info.isSymLink() || info.isFile()))
        return QString();
    if (!info.isSymLink() && (ownsFile(path) || OutputReservations::mayWriteOver(path)))
        return QString();
    return tr("%1 is there already and is no file of job %2; it is left as it is")
        .arg(QDir::toNativeSeparators(path), m_parentJobId);
}

QString JobHandler::takeStoredRecords()
{
    // Its temporary folder is one the program made for the job; tools may
    // write anything in it.
    for (const QString &folder : m_folders.temp) {
        const QString refusal = JobFolders::tempFolderRefusal(folder);
        if (!refusal.isEmpty())
            return tr("Refusing to write: %1; job %2 runs only in a temporary folder of its own").arg(refusal, m_parentJobId);
    }
    // A record without one gives its tools no folder at all.
    for (const Job &job : QList<Job>{m_currentJob} + m_jobs) {
        const QString temp = unquotePath(job.tempPath().trimmed());
        if (!temp.isEmpty() && (QDir::isRelativePath(temp) || JobFiles::isProtectedFolder(temp)))
            return tr("Refusing to write: %1 is no temporary folder Vidrax made for a job; job %2 runs only in a "
                      "temporary folder of its own")
                .arg(QDir::toNativeSeparators(temp), m_parentJobId);
    }
    // A clean-up of a file that stands and that nothing shows the job made:
    // the file is left as it is.
    QStringList left;
    for (const Job &job : QList<Job>{m_currentJob} + m_jobs) {
        if (!job.id().endsWith(QStringLiteral("_cleanUp")))
            continue;
        const QString path = unquotePath(job.call().trimmed());
        const QFileInfo info(path);
        if (info.isDir() && !info.isSymLink())
            continue;
        if ((info.exists() || info.isSymLink()) && !refusalToDelete(path).isEmpty() && !left.contains(path))
            left << path;
    }
    // A file in the job's temporary folders that a step is to write, and
    // that stands there without the job's record proving it the job's: the
    // job writes a fresh name instead, and every later step follows it.
    QStringList renamedFrom;
    QStringList renamedTo;
    QList<Job> records = QList<Job>{m_currentJob} + m_jobs;
    const auto follows = [&renamedFrom](const QString &file) {
        for (const QString &from : qAsConst(renamedFrom)) {
            if (file == from || (file.startsWith(from) && (file.at(from.size()) == QLatin1Char('.') || file.at(from.size()) == QLatin1Char('-'))))
                return true;
        }
        return false;
    };
    // The file with what its tools leave beside it.
    const auto withCompanions = [](const QString &file) {
        QStringList files = QStringList{file} + JobFiles::indexCompanions(file);
        for (const QString &name : JobFiles::namesBeside(file))
            files << QFileInfo(file).dir().filePath(name);
        return files;
    };
    for (const Job &job : QList<Job>(records)) {
        for (const QString &file : JobFiles::filesWrittenBy(job)) {
            if (!m_folders.inTempFolder(file) || follows(file) || m_finalOutputs.contains(resolvedPath(file))
                || unprovenAmong(withCompanions(file)).isEmpty())
                continue;
            // Its companions (named after it) take the fresh name with it.
            const QString fresh = freshNameBeside(file);
            bool carried = true;
            QList<Job> renamed = records;
            for (Job &record : renamed)
                carried = carried && JobFiles::renameInRecord(record, file, fresh);
            if (!carried)
                continue;
            records = renamed;
            renamedFrom << file;
            renamedTo << fresh;
        }
    }
    for (const QString &file : qAsConst(renamedFrom)) {
        for (const QString &unproven : unprovenAmong(withCompanions(file))) {
            if (!left.contains(unproven))
                left << unproven;
        }
    }
    if (!renamedFrom.isEmpty()) {
        m_currentJob = records.takeFirst();
        m_jobs = records;
        // What goes with the job, should it not finish, goes by the new names.
        collectJobFolders(QList<Job>{m_currentJob} + m_jobs);
    }
    m_leftFiles = left;
    if (!left.isEmpty()) {
        QStringList shown;
        for (const QString &file : qAsConst(left))
            shown << QDir::toNativeSeparators(file);
        QString text = (left.size() == 1 ? tr("Job %1 leaves %2 as it is: nothing shows that this program made it for the job.")
                                         : tr("Job %1 leaves %2 as they are: nothing shows that this program made them for "
                                              "the job."))
                           .arg(m_parentJobId, shown.join(QStringLiteral(", ")));
        if (!renamedTo.isEmpty()) {
            QStringList fresh;
            for (const QString &file : qAsConst(renamedTo))
                fresh << QDir::toNativeSeparators(file);
            text += QLatin1Char(' ') + tr("It writes %1 instead.").arg(fresh.join(QStringLiteral(", ")));
        }
        sendMessage(LOG | CONSOLE, MessageText(QStringLiteral("%1")).arg(text));
        sendMessage(REPORT, m_reportPrefix + text);
    }
    for (const QString &output : m_finalOutputs) {
        // A result is a media file of a kind the program writes, under a
        // name that is no hidden one.
        const QString kind = containerForExtension(output);
        bool media = QStringList{"mkv", "webm", "mp4", "mov", "avi", "m2ts", "raw"}.contains(kind);
        for (const QString &ending : qAsConst(rawAudioFiles))
            media = media || (!ending.isEmpty() && output.endsWith(ending, Qt::CaseInsensitive));
        if (!media || QFileInfo(output).fileName().startsWith(QLatin1Char('.')))
            return tr("Refusing to write: %1 is no result Vidrax writes (a media file); job %2 names it as its "
                      "output")
                .arg(QDir::toNativeSeparators(output), m_parentJobId);
        const QString refusal = refusalToWriteOver(output);
        if (!refusal.isEmpty())
            return tr("Refusing to write: %1").arg(refusal);
    }
    return QString();
}

QStringList JobHandler::unprovenAmong(const QStringList &files) const
{
    QStringList unproven;
    for (const QString &file : files) {
        const QFileInfo info(file);
        if ((info.exists() || info.isSymLink()) && !refusalToWriteOver(file).isEmpty())
            unproven << file;
    }
    return unproven;
}

QString JobHandler::freshNameBeside(const QString &path) const
{
    // Free with every name its tools write beside it.
    QString name = path;
    const auto taken = [](const QString &candidate) {
        const QFileInfo info(candidate);
        return info.exists() || info.isSymLink() || !JobFiles::namesBeside(candidate).isEmpty();
    };
    do {
        name = withNewBeforeExtension(name);
    } while (taken(name));
    return name;
}

void JobHandler::reportRefusal(const QString &text)
{
    sendMessage(LOG | CONSOLE, MessageText(QStringLiteral("%1")).arg(text));
    sendMessage(REPORT, m_reportPrefix + text);
}

QString JobHandler::refusalToWrite(const QString &path) const
{
    if (path.isEmpty() || QDir::isRelativePath(path))
        return tr("%1 is no absolute path").arg(path);
    if (QFileInfo(path).isSymLink())
        return tr("%1 is a link").arg(path);
    if (isProtectedFolder(path) || !insideJobFolders(path))
        return tr("%1 lies outside the folders of job %2").arg(path, m_parentJobId);
    return refusalToWriteOutside(path);
}

// Only what this run wrote goes: in the job's folders, or an output this
// handler registered for the parent job.
QString JobHandler::refusalToDelete(const QString &path) const
{
    if (path.isEmpty() || QDir::isRelativePath(path))
        return tr("%1 is no absolute path").arg(path);
    if (QFileInfo(path).isSymLink())
        return tr("%1 is a link").arg(path);
    if (isProtectedFolder(path) || !(isRegisteredTempFile(path) || insideJobFolders(path) || ProgramFiles::contains(path)))
        return tr("%1 lies outside the folders of job %2").arg(path, m_parentJobId);
    // A file the program wrote before the job (a subtitle extracted while
    // analysing the input) is its own as well, while it is unchanged.
    if (!ownsFile(path))
        return tr("%1 was not written by job %2").arg(path, m_parentJobId);
    return QString();
}

QString JobHandler::claimForProgramWrite(const QString &path, bool replace)
{
    QString refusal = refusalToWrite(path);
    const QFileInfo info(path);
    if (refusal.isEmpty() && (info.exists() || info.isSymLink()) && !ownsFile(path)
        && !OutputReservations::mayWriteOver(path))
        refusal = tr("%1 is there already and is no file of job %2; it is left as it is")
                      .arg(QDir::toNativeSeparators(path), m_parentJobId);
    if (refusal.isEmpty() && replace && info.exists() && !QFile::remove(path))
        refusal = tr("%1 is there already and couldn't be deleted").arg(QDir::toNativeSeparators(path));
    if (!refusal.isEmpty()) {
        const QString text = tr("Refusing to write: %1").arg(refusal);
        reportRefusal(text);
        return text;
    }
    m_written.noteCreating(m_currentJobId, path, m_stepSinceMs, true);
    publishFileRecord();
    return QString();
}

// A folder goes only when it is a temp folder of the job or lies inside one
// of its folders, holds no link and nothing but files this run wrote, and
// holds none of the job's final outputs.
bool JobHandler::deleteOwnFolder(const QString &path)
{
    const QFileInfo info(path);
    QString refusal;
    if (info.isSymLink())
        refusal = tr("%1 is a link").arg(path);
    else if (isProtectedFolder(path) || !insideJobFolders(path, true))
        refusal = tr("%1 lies outside the folders of job %2").arg(path, m_parentJobId);
    const QString resolved = resolvedPath(path);
    for (int i = 0; refusal.isEmpty() && i < m_finalOutputs.size(); ++i) {
        if (isBelowOrEqual(m_finalOutputs.at(i), resolved, true) && QFileInfo::exists(m_finalOutputs.at(i)))
            refusal = tr("%1 holds the output %2").arg(path, m_finalOutputs.at(i));
    }
    QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (refusal.isEmpty() && it.hasNext()) {
        const QString entry = it.next();
        const QFileInfo entryInfo = it.fileInfo();
        if (entryInfo.isSymLink())
            refusal = tr("%1 holds the link %2").arg(path, entry);
        else if (!entryInfo.isDir() && !ownsFile(entry, false))
            refusal = tr("%1 holds %2, which job %3 did not write").arg(path, entry, m_parentJobId);
    }
    if (!refusal.isEmpty()) {
        sendMessage(LOG, MessageText(tr("Refusing to delete: %1")).arg(refusal));
        return false;
    }
    return removeDirectoryRecursively(path);
}

// --- what a failed, stopped or interrupted job leaves -----------------------

QStringList JobHandler::unfinishedStepOutputs() const
{
    return m_stepEnded ? QStringList() : m_written.unfinishedFiles();
}

void JobHandler::discardOwnOutputs(const QStringList &files)
{
    // The files the step was writing (and what its tools made beside them):
    // only those this run brought into being; a file that stood there before
    // its step began stays, whatever the step did to it.
    if (!files.isEmpty())
        removeWrittenFiles(false);
    dropWorkingFolders();
}

void JobHandler::removeWrittenFiles(bool wholeJob)
{
    removeFiles(m_written, wholeJob);
    publishFileRecord();
}

void JobHandler::removeFilesNoStepUses()
{
    // What the steps still to run name; a clean-up is no use of a file.
    QStringList texts;
    for (const Job &job : qAsConst(m_jobs)) {
        if (!job.id().endsWith(QStringLiteral("_cleanUp")))
            texts << job.call() << job.subJobOutput();
    }
    const QString named = texts.join(QLatin1Char('\n'));
    // A file is used where it is named, or the file it was written beside
    // (a pass's ".mbtree" beside its statistics) is.
    const auto used = [&named](const QString &path) {
        const int nameStart = path.lastIndexOf(QLatin1Char('/')) + 1;
        for (QString stem = path; stem.size() > nameStart;) {
            if (named.contains(stem))
                return true;
            const int end = qMax(stem.lastIndexOf(QLatin1Char('.')), stem.lastIndexOf(QLatin1Char('-')));
            if (end <= nameStart)
                break;
            stem.truncate(end);
        }
        return false;
    };
    QStringList removed;
    QStringList refused;
    // The first result of a correction stopped under way stays the job's.
    const QString correcting = m_verification->correction().step;
    m_written.remove(
        m_folders,
        [this, &used, &correcting](const JobFileRecord::Entry &entry) {
            return !entry.madeForJob && JobFiles::goesWithUnfinishedJob(entry.path, m_filesThatGo) && !used(entry.path)
                   && !m_verification->correctionWrites(correcting, entry.path);
        },
        &removed, &refused);
    // The user knows the files by what they were; their names are traces.
    for (const QString &file : qAsConst(removed)) {
        sendMessage(JOBS, QStringLiteral("removed for the stop"), file);
        sendMessage(LOG | CONSOLE, MessageText(tr("Removed %1 of job %2: it was stopped, and no step still to run "
                                                  "reads it."))
                                       .arg(JobFiles::workingFileKind(file), m_parentJobId));
    }
    for (const QString &refusal : qAsConst(refused))
        sendMessage(LOG, MessageText(tr("Refusing to delete: %1")).arg(refusal));
    // What stays is what the steps still to run read, and what the program
    // made for the job: said, so that a sound left in the temporary folder
    // is no riddle, and how it goes.
    QStringList kept;
    for (const JobFileRecord::Entry &entry : m_written.entries()) {
        const QFileInfo info(entry.path);
        if ((info.isFile() || info.isDir()) && !info.isSymLink()
            && (entry.madeForJob || JobFiles::goesWithUnfinishedJob(entry.path, m_filesThatGo)))
            kept << JobFiles::workingFileKind(entry.path);
    }
    kept.removeDuplicates();
    if (!kept.isEmpty())
        sendMessage(LOG | CONSOLE, MessageText(tr("Job %1 is stopped and keeps for its steps still to run: %2. Reset "
                                                  "or Remove on the Jobs tab deletes them."))
                                       .arg(m_parentJobId, kept.join(QStringLiteral(", "))));
    publishFileRecord();
}

void JobHandler::removeFiles(JobFileRecord &record, bool wholeJob) const
{
    QStringList removed;
    QStringList refused;
    // A job that did not finish leaves no result and none of the
    // intermediate files its clean-up steps would have deleted; a job that
    // keeps its intermediate files has no such steps.
    const QStringList renamed = m_renamedOutputs.values();
    record.remove(
        m_folders,
        [this, wholeJob, &renamed](const JobFileRecord::Entry &entry) {
            return wholeJob && !entry.madeForJob
                   && (JobFiles::goesWithUnfinishedJob(entry.path, m_filesThatGo)
                       || JobFiles::goesWithUnfinishedJob(entry.path, renamed));
        },
        &removed, &refused);
    // A file written under a name of the program's own is the result it
    // was to become.
    for (const QString &file : qAsConst(removed))
        sendMessage(LOG | CONSOLE, MessageText(tr("Removed %1: the job did not finish it.")).arg(m_placing.value(file, file)));
    for (const QString &refusal : qAsConst(refused))
        sendMessage(LOG, MessageText(tr("Refusing to delete: %1")).arg(refusal));
}

void JobHandler::forgetFileRecord(bool endedWhole)
{
    // The job has ended: its results and what it keeps are the user's now;
    // what the program made for a job that ended short of its end stays
    // the job's for its next run.
    if (endedWhole)
        m_written.clear();
    else
        m_written.keepOnlyMadeForJob();
    publishFileRecord();
}

void JobHandler::observeWrittenFiles()
{
    if (m_stepEnded) {
        m_fileWatch->stop();
        return;
    }
    if (m_written.observe(m_folders))
        publishFileRecord();
}

void JobHandler::publishFileRecord()
{
    const QString text = m_written.toText();
    if (text == m_publishedRecord || m_parentJobId.isEmpty())
        return;
    m_publishedRecord = text;
    emit fileRecordChanged(m_parentJobId, text);
}

void JobHandler::takeFileRecord(const QString &text)
{
    m_written = JobFileRecord::fromText(text);
    if (!m_jobs.isEmpty())
        m_written.keepOnlyJob(Job::parentIdOf(m_jobs.first().id()));
    m_publishedRecord = m_written.toText();
}

void JobHandler::discardForRestart()
{
    const QStringList step = unfinishedStepOutputs();
    dropProcess(step);
    m_stepEnded = true;
    removeWrittenFiles(true);
}

void JobHandler::discardFailedJob()
{
    const QStringList step = unfinishedStepOutputs();
    dropProcess(step);
    killAll();
    m_stepEnded = true;
    removeWrittenFiles(true);
    dropWorkingFolders();
    // A clean-up step's folder of the job goes as well, when it holds
    // nothing but what this run wrote.
    QStringList kept;
    for (const Job &job : qAsConst(m_jobs)) {
        if (!job.id().endsWith(QStringLiteral("_cleanUp")))
            continue;
        const QString path = unquotePath(job.call().trimmed());
        const QFileInfo info(path);
        if (info.isDir() && !info.isSymLink() && deleteOwnFolder(path))
            sendMessage(LOG | CONSOLE, MessageText(tr("Removed %1: the job did not finish.")).arg(path));
        // What the program made for the job before it ran (subtitles taken
        // out of the input) is no step's: the job run again reads it.
        else if (info.isFile() && !info.isSymLink() && ProgramFiles::contains(path))
            kept << QDir::toNativeSeparators(path);
    }
    if (!kept.isEmpty())
        sendMessage(LOG | CONSOLE, MessageText(tr("Kept for a retry of job %1: %2")).arg(m_parentJobId, kept.join(QStringLiteral(", "))));
}

bool JobHandler::jobFoldersWritable()
{
    for (const QString &folder : qAsConst(m_folders.all)) {
        const QFileInfo info(folder);
        // A folder still to be made is made by the job itself.
        if (!info.isDir() || (info.isWritable() && info.isExecutable()))
            continue;
        const QString text = tr("Job %1 can't start: Vidrax has no write access to %2").arg(m_parentJobId, folder);
        sendMessage(ERROR, text);
        abort(text);
        return false;
    }
    return true;
}

void JobHandler::removeTempFile(const QString &parentId, const QString &path)
{
    sendMessage(INFO, MessageText(tr("remove temp file %1 from internal queue,...")).arg(path));
    const QList<QString> entries = m_tempFiles.values(parentId);
    m_tempFiles.remove(parentId);
    // values() gives the newest first; the order of insertion is kept.
    for (int i = entries.size() - 1; i >= 0; --i) {
        if (entries.at(i) != path)
            m_tempFiles.insert(parentId, entries.at(i));
    }
}

// --- the file sub-jobs -------------------------------------------------------

void JobHandler::createJob(const QString &call)
{
    emitUpdate(QStringLiteral("STARTED ") + currentTimeText(), m_currentJob.state());
    if (call.trimmed().isEmpty()) {
        emitUpdate(QStringLiteral("FINISHED ") + currentTimeText(), m_currentJob.state());
        const QString text = tr("CreateJob called with empty command!");
        sendMessage(ERROR, text);
        // A sub-job that did nothing never lets its parent go on.
        abort(text);
        return;
    }
    // "<file> ### <content>": a quoted file name may hold the separator.
    const QStringList parts = CommandText::splitOutsideQuotes(call, CommandText::listSeparator());
    const QString file = piece(parts, 0);
    QString content = parts.value(1).trimmed();
    if (content.startsWith(JobFiles::carriedContentMarker())) {
        QString problem;
        const QString dataFile = unquotePath(content.mid(JobFiles::carriedContentMarker().size()));
        content = carriedContent(dataFile, &problem);
        if (problem.isEmpty() && !m_carriedFiles.contains(dataFile))
            m_carriedFiles << dataFile;
        if (!problem.isEmpty()) {
            emitUpdate(QStringLiteral("FINISHED ") + currentTimeText(), m_currentJob.state());
            m_currentJob.setState(JobState::CRASHED);
            emitUpdate(QStringLiteral("-1 ### ") + problem, JobState::CRASHED);
            m_crashed = true;
            abort(problem);
            return;
        }
    }
    const bool timeCodes = file.endsWith(QStringLiteral(".tc"));
    if (timeCodes)
        content.replace(QLatin1Char(';'), QLatin1Char('\n'));
    sendMessage(JOBS, QStringLiteral(" starting createJob,...."));
    emitUpdate(QStringLiteral("0 ### ") + (timeCodes ? tr("creating %1,...").arg(file) : content),
               m_currentJob.state());
    QString refusal = refusalToWrite(file);
    if (refusal.isEmpty())
        refusal = refusalToWriteOver(file);
    if (!refusal.isEmpty())
        reportRefusal(tr("Refusing to write: %1").arg(refusal));
    if (!refusal.isEmpty() || saveTextTo(content, file) < 0) {
        emitUpdate(QStringLiteral("FINISHED ") + currentTimeText(), m_currentJob.state());
        m_currentJob.setState(JobState::CRASHED);
        emitUpdate(QStringLiteral("-1 ### ") + tr("Couldn't create %1").arg(file), JobState::CRASHED);
        m_crashed = true;
        abort(refusal.isEmpty() ? QString() : tr("Refusing to write: %1").arg(refusal));
        return;
    }
    sendMessage(JOBS, QStringLiteral(" finished createJob (") + file + QLatin1Char(')'));
    emitUpdate(QStringLiteral("FINISHED ") + currentTimeText(), m_currentJob.state());
    m_currentJob.setState(JobState::FINISHED);
    emitUpdate(QStringLiteral("100"), JobState::FINISHED);
    // Only a file this run wrote may later be cleaned up as its own.
    if (!content.isEmpty()) {
        m_tempFiles.insert(m_parentJobId, file);
        m_written.noteWritten(m_currentJobId, file, m_stepSinceMs);
        publishFileRecord();
    }
    startNextJob();
}

void JobHandler::removeCarriedFiles()
{
    // Kept until the job has finished whole: a job run again from its start
    // reads them again.
    for (const QString &path : qAsConst(m_carriedFiles)) {
        if (ownsFile(path, true) && QFileInfo(path).isFile() && QFile::remove(path))
            ProgramFiles::remove(path);
    }
    m_carriedFiles.clear();
}

QString JobHandler::carriedContent(const QString &dataFile, QString *problem) const
{
    // Only a plain file in the job's temporary folder holds a step's content:
    // a record read from a list may name any file.
    const JobFiles::Folders folders = JobFiles::Folders::of(QList<Job>{m_currentJob});
    const QFileInfo info(dataFile);
    if (!QDir::isAbsolutePath(dataFile) || !folders.inTempFolder(dataFile) || info.isSymLink() || !info.isFile()) {
        *problem = tr("The data file %1 of job %2 is not in its temporary folder or is gone")
                       .arg(QDir::toNativeSeparators(dataFile), m_parentJobId);
        return QString();
    }
    QString content;
    if (!JobFiles::readCarriedContent(dataFile, &content))
        *problem = tr("Couldn't read %1").arg(QDir::toNativeSeparators(dataFile));
    return content.trimmed();
}

namespace {

// Off the GUI thread: the reader's list into the job's time code file.
QString writeAdjustedFrameTimes(const QString &raw, const QString &target, const FrameTimesRequest &request)
{
    QFile in(raw);
    if (!in.open(QIODevice::ReadOnly))
        return JobHandler::tr("Couldn't read the frame times %1").arg(raw);
    const QByteArray text = adjustedFrameTimes(in.readAll(), request);
    in.close();
    if (text.count('\n') < 2)
        return JobHandler::tr("No frame times were read into %1").arg(raw);
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit())
        return JobHandler::tr("Couldn't create %1").arg(target);
    return QString();
}

} // namespace

void JobHandler::writeFrameTimes()
{
    const QString target = m_frameTimesTarget;
    const FrameTimesRequest request = FrameTimesRequest::fromText(m_frameTimesRequest);
    const QStringList read = splitExpectedOutputs(shouldBeThere);
    QString refusal = request.isValid() && read.size() == 1
                          ? QString()
                          : tr("Unusable frame times step: %1").arg(m_frameTimesRequest);
    // Times an earlier step wrote are read only from the job's own folder:
    // a record read from a list may name any file.
    const QString readByEarlierStep = FrameTimesRequest::readByEarlierStep(
        CommandText::splitOutsideQuotes(m_currentJob.call(), CommandText::listSeparator()).value(0));
    if (refusal.isEmpty() && !readByEarlierStep.isEmpty()) {
        const QFileInfo info(readByEarlierStep);
        if (!QDir::isAbsolutePath(readByEarlierStep) || info.isSymLink() || !info.isFile()
            || !JobFiles::Folders::of(QList<Job>{m_currentJob}).inTempFolder(readByEarlierStep))
            refusal = tr("The frame times %1 of job %2 are not in its temporary folder or are gone")
                          .arg(QDir::toNativeSeparators(readByEarlierStep), m_parentJobId);
    }
    if (refusal.isEmpty())
        refusal = refusalToWrite(target);
    if (refusal.isEmpty())
        refusal = refusalToWriteOver(target);
    if (!refusal.isEmpty()) {
        reportRefusal(refusal);
        failRunStep(refusal);
        return;
    }
    emitUpdate(QStringLiteral("99 ### ") + tr("creating %1,...").arg(target), m_currentJob.state());
    auto *watcher = new QFutureWatcher<QString>(this);
    const quint64 step = m_stepNumber;
    const QString stepId = m_currentJobId;
    const qint64 since = m_stepSinceMs;
    connect(watcher, &QFutureWatcher<QString>::finished, this, [this, watcher, step, stepId, since, target]() {
        watcher->deleteLater();
        const QString failure = watcher->result();
        // A step stopped or replaced meanwhile has ended already; a file it
        // wrote stays recorded as its own, so a new start may replace it.
        if (step != m_stepNumber || m_stopped || m_crashed) {
            if (failure.isEmpty()) {
                m_written.noteWritten(stepId, target, since);
                publishFileRecord();
            }
            return;
        }
        if (!failure.isEmpty()) {
            sendMessage(ERROR, failure);
            failRunStep(failure);
            return;
        }
        sendMessage(JOBS, QStringLiteral(" frame times written"), target);
        m_tempFiles.insert(m_parentJobId, target);
        m_written.noteWritten(m_currentJobId, target, m_stepSinceMs);
        endStepWhole();
        startNextJob();
    });
    watcher->setFuture(QtConcurrent::run(writeAdjustedFrameTimes, read.first(), target, request));
}

void JobHandler::failCopy(const QString &text)
{
    emitUpdate(QStringLiteral("FINISHED ") + currentTimeText(), m_currentJob.state());
    sendMessage(REPORT, m_currentJobId + CommandText::listSeparator() + m_currentJob.output()
                            + CommandText::listSeparator() + QStringLiteral("VdxERROR ") + text);
    m_crashed = true;
    abort(text);
}

void JobHandler::copyJob(const QString &call)
{
    emitUpdate(QStringLiteral("STARTED ") + currentTimeText(), m_currentJob.state());
    sendMessage(JOBS, QStringLiteral("starting copyJob)"));
    const QStringList pieces = call.split(CommandText::listSeparator());
    const QString target = piece(pieces, 0);
    const QString source = piece(pieces, 1);
    emitUpdate(QStringLiteral("0 ### ") + tr("coyping %1 to %2").arg(source, target), m_currentJob.state());
    if (pieces.size() < 2 || source.isEmpty()) {
        failCopy(tr("Couldn't open %1 to copy it").arg(source));
        return;
    }
    QString refusal = refusalToWrite(target);
    if (refusal.isEmpty())
        refusal = refusalToWriteOver(target);
    if (!refusal.isEmpty()) {
        failCopy(tr("Refusing to write: %1").arg(refusal));
        return;
    }
    if (QFileInfo::exists(target) && !QFile::remove(target)) {
        failCopy(tr("%1 existed and could not be deleted before moving %2!").arg(target, source));
        return;
    }
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly)) {
        failCopy(tr("Couldn't open %1 to copy it").arg(source));
        return;
    }
    input.close();
    if (!QFile::copy(source, target)) {
        failCopy(tr("Couldn't copy %1 to %2").arg(source, target));
        return;
    }
    if (!QFileInfo::exists(target)) {
        failCopy(tr("Unsuccessful copy of %1 to %2").arg(source, target));
        return;
    }
    emitUpdate(QStringLiteral("FINISHED ") + currentTimeText(), m_currentJob.state());
    m_currentJob.setState(JobState::FINISHED);
    emitUpdate(QStringLiteral("100"), JobState::FINISHED);
    sendMessage(REPORT, m_reportPrefix + tr("copied %1 to %2").arg(source, target));
    m_tempFiles.insert(m_parentJobId, target);
    m_written.noteWritten(m_currentJobId, target, m_stepSinceMs);
    publishFileRecord();
    startNextJob();
}

void JobHandler::failRename(const QString &text, const QString &progress, JobState)
{
    m_currentJob.setState(JobState::CRASHED);
    emitUpdate(progress + text, JobState::CRASHED);
    sendMessage(REPORT, m_reportPrefix + text);
    abort(text);
}

void JobHandler::renameJob(const QString &call)
{
    emitUpdate(QStringLiteral("STARTED ") + currentTimeText(), m_currentJob.state());
    sendMessage(JOBS, QStringLiteral("starting renameJob,.."));
    const QStringList pieces = call.split(CommandText::listSeparator());
    QString oldPath = piece(pieces, 0);
    QString newPath = piece(pieces, 1);
    stripEntryPrefixes(oldPath);
    stripEntryPrefixes(newPath);
    oldPath = unquotePath(oldPath);
    newPath = unquotePath(newPath);
    emitUpdate(QStringLiteral("0 ### ") + tr("renaming %1 to %2").arg(oldPath, newPath), m_currentJob.state());

    if (oldPath.isEmpty() || !QFileInfo::exists(oldPath)) {
        emitUpdate(QStringLiteral("FINISHED ") + currentTimeText(), m_currentJob.state());
        const QString text = tr("Couldn't rename %1, since it doesn't exist!").arg(oldPath);
        sendMessage(POPUP, text);
        failRename(text, QStringLiteral("-1 ### "), JobState::CRASHED);
        return;
    }
    QString refusal = refusalToWrite(oldPath);
    if (refusal.isEmpty())
        refusal = newPath.isEmpty() ? tr("no new name for %1").arg(oldPath) : refusalToWrite(newPath);
    if (!refusal.isEmpty()) {
        emitUpdate(QStringLiteral("FINISHED ") + currentTimeText(), m_currentJob.state());
        failRename(tr("Refusing to rename: %1").arg(refusal), QStringLiteral("-1 ### "), JobState::CRASHED);
        return;
    }
    QString note;
    if (QFileInfo::exists(newPath) || QFileInfo(newPath).isSymLink()) {
        const QString overwriting = refusalToWriteOver(newPath);
        if (m_noOverwriting) {
            sendMessage(LOG, tr("Renaming since %1 since it already exists!").arg(newPath));
            const QString chosen = freeFileName(newPath);
            note = tr("%1 already existed, renamed it to %2!").arg(newPath, chosen);
            newPath = chosen;
        } else if (!overwriting.isEmpty()) {
            emitUpdate(QStringLiteral("FINISHED ") + currentTimeText(), m_currentJob.state());
            const QString text = tr("Refusing to rename: %1").arg(overwriting);
            reportRefusal(text);
            failRename(text, QStringLiteral("-1 ### "), JobState::CRASHED);
            return;
        } else {
            sendMessage(LOG, tr("Deleting %1 since I rename %2 to %1").arg(newPath, oldPath));
            if (!QFile::remove(newPath)) {
                emitUpdate(QStringLiteral("FINISHED ") + currentTimeText(), m_currentJob.state());
                sendMessage(LOG, tr("Couldn't delete %1").arg(newPath));
                failRename(tr("Couldn't delete %1 !").arg(newPath), QStringLiteral("-1 ### "), JobState::CRASHED);
                return;
            }
        }
    }
    emitUpdate(QStringLiteral("FINISHED ") + currentTimeText(), m_currentJob.state());
    if (!QDir().rename(oldPath, newPath) && !QFile::rename(oldPath, newPath)) {
        const QString text = tr("Couldn't rename %1 to %2!").arg(oldPath, newPath);
        sendMessage(INFO, text);
        failRename(text, QStringLiteral("0 ### "), JobState::CRASHED);
        return;
    }
    if (!QFileInfo::exists(newPath)) {
        sendMessage(ERROR, m_reportPrefix + tr("Copy routine sends message, that %1 was renamed to %2.").arg(oldPath, newPath)
                               + QStringLiteral("\r\n") + tr("But file check if %1 exists says it doesn't.").arg(newPath)
                               + QStringLiteral("\r\n") + tr("Aborting processing!"));
        m_currentJob.setState(JobState::CRASHED);
        abort(tr("%1 was not renamed to %2").arg(oldPath, newPath));
        return;
    }
    removeTempFile(m_parentJobId, oldPath);
    m_tempFiles.insert(m_parentJobId, newPath);
    m_written.renamed(oldPath, newPath);
    publishFileRecord();
    const QString text = tr("renamed %1 to %2").arg(oldPath, newPath);
    sendMessage(INFO, text);
    sendMessage(REPORT, m_reportPrefix + text);
    m_currentJob.setState(JobState::FINISHED);
    emitUpdate(QStringLiteral("100"), JobState::FINISHED);
    if (!note.isEmpty())
        sendMessage(REPORT, m_reportPrefix + note);
    startNextJob();
}

void JobHandler::cleanUpJob()
{
    emitUpdate(QStringLiteral("STARTED ") + currentTimeText(), m_currentJob.state());
    const QString path = unquotePath(m_currentJob.call().trimmed());
    sendMessage(JOBS, QStringLiteral("starting cleanUpJob)"));
    const QFileInfo info(path);
    bool success = false;
    bool keptForOthers = false;
    bool left = false;
    if (info.isDir() && !info.isSymLink()) {
        success = deleteOwnFolder(path);
    } else if (info.exists() || info.isSymLink()) {
        const QString refusal = refusalToDelete(path);
        if (!refusal.isEmpty() && !m_recordsFromList) {
            sendMessage(LOG, MessageText(tr("Refusing to delete: %1")).arg(refusal));
        } else if (!refusal.isEmpty()) {
            // A stored record's clean-up of a file that nothing shows the job
            // made: the file stays as it is, and the job goes on without
            // deleting it, as it said when it began.
            left = true;
            if (!m_leftFiles.contains(path)) {
                m_leftFiles << path;
                sendMessage(LOG | CONSOLE, MessageText(tr("Refusing to delete: %1")).arg(refusal));
            }
            sendMessage(REPORT, m_reportPrefix + tr("Refusing to delete: %1").arg(refusal));
        } else if (ProgramFiles::contains(path) && !ProgramFiles::release(path)) {
            // A file the program made for several queued jobs goes with the
            // last of them.
            keptForOthers = true;
        } else {
            // The write bit is added; what else the file allowed stays.
            QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
            success = QFile::remove(path);
            if (success)
                ProgramFiles::remove(path);
            // The indexers' companions of an index, when this run made them.
            for (const QString &companion : JobFiles::indexCompanions(path)) {
                if (QFileInfo::exists(companion) && refusalToDelete(companion).isEmpty())
                    QFile::remove(companion);
            }
        }
    } else {
        sendMessage(REPORT, m_reportPrefix + tr("File %1 does not exist!").arg(path));
    }
    emitUpdate(QStringLiteral("FINISHED ") + currentTimeText(), m_currentJob.state());
    if (keptForOthers || left) {
        if (keptForOthers)
            sendMessage(REPORT, m_reportPrefix + tr("kept %1 for another job").arg(path));
        // The job is done with it either way.
        m_written.forget(path);
        publishFileRecord();
        m_currentJob.setState(JobState::FINISHED);
        emitUpdate(QStringLiteral("100"), JobState::FINISHED);
    } else if (success) {
        sendMessage(REPORT, m_reportPrefix + QStringLiteral("deleted ") + path);
        m_currentJob.setState(JobState::FINISHED);
        emitUpdate(QStringLiteral("100"), JobState::FINISHED);
        removeTempFile(m_parentJobId, QDir::toNativeSeparators(path));
        m_written.forget(path);
        publishFileRecord();
    } else {
        m_currentJob.setState(JobState::WARNING);
        emitUpdate(QStringLiteral("0 ### couldn't delete ") + path, JobState::WARNING);
        sendMessage(REPORT, m_reportPrefix + QStringLiteral("couldn't delete ") + path);
    }
    // A failed clean-up never stops the parent job.
    startNextJob();
}

QString JobHandler::freeFileName(const QString &path)
{
    QString name = path;
    do {
        name = withNewBeforeExtension(name);
    } while (QFileInfo::exists(name) || QFileInfo(name).isSymLink());
    return name;
}

// The muxer's output gets a free name when a file of that name exists, and
// later sub-jobs follow the new name. The call is read as its arguments, so
// a quote inside a name never moves the output.
void JobHandler::renameForNoOverwriting(QString &call)
{
    sendMessage(JOBS, QStringLiteral("renameForNoOverwriting"), call);
    // Each command of the chain as the reader of tool calls places it: a
    // file it writes that stands already gets a free name in the argument
    // that names it, whatever option or form the tool takes it by.
    QStringList parts = CommandText::splitOutsideQuotes(call.trimmed(), CommandText::chainSeparator());
    bool changed = false;
    for (QString &part : parts) {
        CommandText::Command command = CommandText::parse(part);
        if (command.isEmpty())
            continue;
        ToolArguments::Placement placement;
        ToolArguments::read(command.program, command.arguments, &placement);
        // A file the call reads as well it changes in place: that name stays.
        QStringList read;
        for (const ToolArguments::Placement::File &file : qAsConst(placement.files)) {
            if (file.use == ToolArguments::Placement::Use::Read)
                read << file.path;
        }
        bool commandChanged = false;
        for (const ToolArguments::Placement::File &file : qAsConst(placement.files)) {
            if (file.use != ToolArguments::Placement::Use::Written || file.at < 0 || read.contains(file.path)
                || file.at >= command.arguments.size() || m_renamedOutputs.contains(file.path))
                continue;
            // Standard output, a device, or a name the tool makes under a
            // rule of its own.
            const QString &argument = command.arguments.at(file.at);
            if (file.path.startsWith(QLatin1String("/dev/")) || !argument.endsWith(file.path)
                || (!QFileInfo::exists(file.path) && !QFileInfo(file.path).isSymLink()))
                continue;
            const QString renamed = freeFileName(file.path);
            command.arguments[file.at] = argument.left(argument.size() - file.path.size()) + renamed;
            commandChanged = true;
            const QString text = tr("%1 already existed, renamed it to %2!").arg(file.path, renamed);
            sendMessage(REPORT, m_reportPrefix + text);
            sendMessage(LOG, htmlBold(text));
            m_renamedOutputs.insert(file.path, renamed);
        }
        if (!commandChanged)
            continue;
        QString problem;
        const QString joined = CommandText::join(command, &problem);
        if (joined.isNull()) {
            sendMessage(ERROR, problem);
            return;
        }
        part = joined;
        changed = true;
    }
    if (changed)
        call = CommandText::joinParts(parts, CommandText::chainSeparator());
}

bool JobHandler::addTempFiles(const QString &files, const QString &call)
{
    // What the tools are told to write besides the output the step is
    // judged by (a first pass's statistics, a stream written for a later
    // step); a file they only read is there already.
    const QStringList named = JobFiles::filesNamedForWriting(m_chainCommands);
    m_stepWriteRefusal.clear();
    // A file the chain reads as well is its input.
    for (int i = 0; i < named.size() && m_stepWriteRefusal.isEmpty(); ++i) {
        if (!isChainInput(m_chainCommands, named.at(i)))
            m_stepWriteRefusal = refusalToWriteOutside(named.at(i));
        if (m_stepWriteRefusal.isEmpty() && !isChainInput(m_chainCommands, named.at(i)))
            m_stepWriteRefusal = refusalToWriteOver(named.at(i));
    }
    QStringList entries = splitExpectedOutputs(files);
    for (QString &entry : entries) {
        // A file the chain reads is never deleted as a stale output. What
        // the step is judged by is known once prepared.
        if (m_stepWriteRefusal.isEmpty() && !isChainInput(m_chainCommands, entry)) {
            prepareOutputFile(entry, call);
            if (m_stepWriteRefusal.isEmpty())
                m_stepWriteRefusal = refusalToWriteOutside(entry);
        }
    }
    if (!m_stepWriteRefusal.isEmpty()) {
        const QString text = tr("Refusing to write: %1").arg(m_stepWriteRefusal);
        reportRefusal(text);
        failRunStep(text);
        return false;
    }
    // With them what their tools write beside them under names of their own
    // (a first pass's ".temp" and ".mbtree" files), so that the claims on
    // disk name them all before the tools start.
    for (const QString &file : named + JobFiles::toolCompanions(m_chainCommands))
        m_written.noteCreating(m_currentJobId, file, m_stepSinceMs, false);
    if (files.isEmpty()) {
        sendMessage(JOBS, QStringLiteral("Empty file path for ") + call);
        publishFileRecord();
        return true;
    }
    for (const QString &entry : qAsConst(entries)) {
        // A correction writes beside its first result, which stays whole
        // (and the job's) until the verdict.
        if (!isChainInput(m_chainCommands, entry) && !m_verification->correctionWrites(m_currentJobId, entry))
            m_written.noteCreating(m_currentJobId, entry, m_stepSinceMs);
        m_tempFiles.insert(m_parentJobId, entry);
    }
    shouldBeThere = joinExpectedOutputs(entries);
    // On disk with the queue before the step's tools start.
    publishFileRecord();
    return true;
}

QString JobHandler::jobListText(const QList<Job> &jobs)
{
    QString text;
    for (const Job &job : jobs)
        text += QStringLiteral("\r\n") + job.id() + QStringLiteral(": ") + job.call();
    return text;
}

// Tool output names the chunk; it is taken only as the sample this sub-job
// was to write: beside the expected output, in the job's own folders, named
// as the pending rename expects.
void JobHandler::adjustForExtractedChunk(const QString &text)
{
    if (m_stopped || m_crashed)
        return;
    const QString marker = QStringLiteral("Extracting chunk ");
    QString chunk = text.mid(text.indexOf(marker) + marker.size());
    chunk = chunk.left(chunk.indexOf(QStringLiteral(" - duration"))).trimmed();

    const QString marked = QStringLiteral("%From_To%");
    const QString chunkFolder = QFileInfo(resolvedPath(chunk)).path();
    const QString chunkName = QFileInfo(chunk).fileName();
    bool expected = false;
    for (const Job &job : qAsConst(m_jobs)) {
        if (!job.id().endsWith(QStringLiteral("_rename")))
            continue;
        const QString first = piece(job.call().split(CommandText::listSeparator()), 0);
        const int at = QFileInfo(first).fileName().indexOf(marked);
        if (at < 0)
            continue;
        const QString name = QFileInfo(first).fileName();
        const QString head = name.left(at);
        const QString tail = name.mid(at + marked.size());
        expected = expected
                   || (QFileInfo(resolvedPath(first)).path() == chunkFolder && chunkName.size() > head.size() + tail.size()
                       && chunkName.startsWith(head) && chunkName.endsWith(tail));
    }
    if (!expected && splitExpectedOutputs(shouldBeThere).size() == 1) {
        // Without a marked rename the chunk is named after the expected output.
        const QFileInfo output(unquotePath(shouldBeThere));
        expected = QFileInfo(resolvedPath(output.filePath())).path() == chunkFolder
                   && chunkName.startsWith(output.completeBaseName() + QLatin1Char('_'))
                   && chunkName.endsWith(QLatin1Char('.') + output.suffix());
    }
    if (!expected || chunk.isEmpty() || QFileInfo(chunk).isSymLink() || !insideJobFolders(chunk)) {
        const QString failure = tr("ERROR: MP4Box reported an unexpected chunk: %1").arg(chunk);
        sendMessage(LOG | REPORT, m_reportPrefix + failure);
        abort(failure);
        return;
    }
    shouldBeThere = chunk;
    sendMessage(JOBS, QStringLiteral("Adjusted shouldBeThere to"), shouldBeThere);

    QList<Job> adjusted = m_jobs;
    bool renames = false;
    for (Job &job : adjusted) {
        if (!job.id().endsWith(QStringLiteral("_rename")))
            continue;
        renames = true;
        sendMessage(JOBS, QStringLiteral("Adjusting"), job.call());
        const QString first = piece(job.call().split(CommandText::listSeparator()), 0);
        if (!first.contains(marked))
            continue;
        const QString target = quotePath(QString(first).replace(marked, QStringLiteral("sample")));
        const QString call = shouldBeThere + CommandText::listSeparator() + target;
        sendMessage(JOBS, QStringLiteral("to"), call);
        job.setCall(call);
    }
    if (!renames)
        return;
    sendMessage(JOBS, QStringLiteral("Joblist before:") + jobListText(m_jobs));
    m_jobs = adjusted;
    sendMessage(JOBS, QStringLiteral("Joblist after:") + jobListText(m_jobs));
}
