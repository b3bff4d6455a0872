#include "jobs/execution/JobHandler.h"

#include "core/CommandText.h"
#include "core/helpers/FileNameTags.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/ProgramFiles.h"
#include "core/helpers/TextFiles.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/ConsoleOutput.h"
#include "core/messaging/MessageText.h"
#include "core/messaging/Messaging.h"
#include "jobs/creation/OutputReservations.h"
#include "jobs/execution/ExpectedOutputs.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

// Absolute and clean; links in the folders above are resolved, the last
// element is left as it is (it may not exist yet, or be a link itself).
QString resolvedPath(const QString &path)
{
    const QFileInfo info(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    QString folder = info.path();
    QStringList missing;
    // The nearest existing folder is resolved; what is below it follows as
    // written.
    while (!QFileInfo(folder).exists() && folder != QDir::rootPath() && !folder.isEmpty()) {
        missing.prepend(QFileInfo(folder).fileName());
        folder = QFileInfo(folder).path();
    }
    QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty())
        canonical = folder;
    for (const QString &part : qAsConst(missing))
        canonical = QDir(canonical).filePath(part);
    return info.fileName().isEmpty() ? canonical : QDir(canonical).filePath(info.fileName());
}

// The whole file system or the whole home folder is never a job's own.
bool isProtectedFolder(const QString &path)
{
    const QString cleaned = resolvedPath(path);
    return cleaned == QDir::rootPath() || cleaned == QFileInfo(QDir::homePath()).canonicalFilePath()
           || cleaned == QDir::cleanPath(QDir::homePath());
}

bool isBelowOrEqual(const QString &path, const QString &folder, bool equalAllowed)
{
    if (path == folder)
        return equalAllowed;
    return path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

// The piece at index, trimmed and without its quotes; empty when missing.
QString piece(const QStringList &pieces, int index)
{
    return unquotePath(pieces.value(index).trimmed());
}

// A file a command of the chain reads (not the main one's).
bool isChainInput(const QStringList &commands, const QString &entry)
{
    const QString file = unquotePath(entry);
    for (int i = 0; i + 1 < commands.size(); ++i) {
        if (CommandText::splitArguments(commands.at(i)).contains(file))
            return true;
    }
    return false;
}

} // namespace

// --- where the file operations of this parent job may act ------------------

void JobHandler::collectJobFolders(const QList<Job> &jobs)
{
    m_jobFolders.clear();
    m_tempFolders.clear();
    m_finalOutputs.clear();
    const auto add = [this](const QString &text, bool temp) {
        const QString path = unquotePath(text.trimmed());
        if (path.isEmpty() || QDir::isRelativePath(path))
            return;
        const QString folder = QFileInfo(path).exists() ? QFileInfo(path).canonicalFilePath() : resolvedPath(path);
        if (folder.isEmpty() || isProtectedFolder(folder))
            return;
        if (!m_jobFolders.contains(folder))
            m_jobFolders << folder;
        if (temp && !m_tempFolders.contains(folder))
            m_tempFolders << folder;
    };
    for (const Job &job : jobs) {
        add(job.tempPath(), true);
        add(job.outputFolder(), false);
        for (const QString &file : splitExpectedOutputs(job.output())) {
            if (!file.isEmpty() && !m_finalOutputs.contains(resolvedPath(file)))
                m_finalOutputs << resolvedPath(file);
        }
    }
    sendMessage(JOBS, QStringLiteral("job folders"), m_jobFolders.join(QStringLiteral(", ")));
}

bool JobHandler::insideJobFolders(const QString &path, bool folderItself) const
{
    const QString resolved = resolvedPath(path);
    for (const QString &folder : m_jobFolders) {
        // A temp folder may go itself; an output folder never does.
        const bool equalAllowed = folderItself && m_tempFolders.contains(folder);
        if (isBelowOrEqual(resolved, folder, equalAllowed))
            return true;
    }
    return false;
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

bool JobHandler::writtenByThisJob(const QString &path) const
{
    // Coarse file-system clocks only ever make a file look older: never a
    // user's file taken for the run's own. Both times count whole
    // milliseconds, so a file written right at the start is still the run's.
    return m_runStart.isValid() && QFileInfo(path).lastModified() >= m_runStart;
}

QString JobHandler::refusalToWrite(const QString &path) const
{
    if (path.isEmpty() || QDir::isRelativePath(path))
        return tr("%1 is no absolute path").arg(path);
    if (QFileInfo(path).isSymLink())
        return tr("%1 is a link").arg(path);
    if (isProtectedFolder(path) || !insideJobFolders(path))
        return tr("%1 lies outside the folders of job %2").arg(path, m_parentJobId);
    return QString();
}

// Only what this run wrote goes: in the job's folders, or an output this
// handler registered for the parent job.
QString JobHandler::refusalToDelete(const QString &path) const
{
    if (path.isEmpty() || QDir::isRelativePath(path))
        return tr("%1 is no absolute path").arg(path);
    if (QFileInfo(path).isSymLink())
        return tr("%1 is a link").arg(path);
    if (isProtectedFolder(path) || !(isRegisteredTempFile(path) || insideJobFolders(path)))
        return tr("%1 lies outside the folders of job %2").arg(path, m_parentJobId);
    // A file the program wrote before the job (a subtitle extracted while
    // analysing the input) is its own as well, while it is unchanged.
    if (!writtenByThisJob(path) && !ProgramFiles::contains(path))
        return tr("%1 was not written by job %2").arg(path, m_parentJobId);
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
        else if (!entryInfo.isDir() && !writtenByThisJob(entry))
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
    return m_stepEnded ? QStringList() : splitExpectedOutputs(shouldBeThere);
}

void JobHandler::discardOwnOutputs(const QStringList &files)
{
    for (const QString &file : files) {
        // Only a file this run brought into being: a file that stood there
        // before its step began stays, whatever the step did to it.
        if (file.isEmpty() || !m_ownOutputs.contains(resolvedPath(file)) || !QFileInfo(file).isFile())
            continue;
        const QString refusal = refusalToDelete(file);
        if (!refusal.isEmpty()) {
            sendMessage(LOG, MessageText(tr("Refusing to delete: %1")).arg(refusal));
            continue;
        }
        if (QFile::remove(file))
            sendMessage(LOG | CONSOLE, MessageText(tr("Removed %1: the job did not finish it.")).arg(file));
        else
            sendMessage(LOG, MessageText(tr("Couldn't remove the unfinished %1")).arg(file));
    }
}

void JobHandler::discardFailedJob()
{
    const QStringList step = unfinishedStepOutputs();
    dropProcess(step);
    killAll();
    m_stepEnded = true;
    // The job's result is whole or absent: an output a finished step made
    // goes with the job as well.
    discardOwnOutputs(m_finalOutputs + m_renamedOutputs.values());
    // The files the job's clean-up steps would have deleted at its end. A
    // file made before the job began (a subtitle extracted while analysing
    // the input) stays for the job's next run.
    for (const Job &job : qAsConst(m_jobs)) {
        if (!job.id().endsWith(QStringLiteral("_cleanUp")))
            continue;
        const QString path = unquotePath(job.call().trimmed());
        const QFileInfo info(path);
        if (info.isDir() && !info.isSymLink()) {
            if (deleteOwnFolder(path))
                sendMessage(LOG | CONSOLE, MessageText(tr("Removed %1: the job did not finish.")).arg(path));
            continue;
        }
        if (!info.exists() || !refusalToDelete(path).isEmpty() || !writtenByThisJob(path))
            continue;
        if (QFile::remove(path))
            sendMessage(LOG | CONSOLE, MessageText(tr("Removed %1: the job did not finish.")).arg(path));
    }
}

bool JobHandler::jobFoldersWritable()
{
    for (const QString &folder : qAsConst(m_jobFolders)) {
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
    const bool timeCodes = file.endsWith(QStringLiteral(".tc"));
    if (timeCodes)
        content.replace(QLatin1Char(';'), QLatin1Char('\n'));
    sendMessage(JOBS, QStringLiteral(" starting createJob,...."));
    emitUpdate(QStringLiteral("0 ### ") + (timeCodes ? tr("creating %1,...").arg(file) : content),
               m_currentJob.state());
    const QString refusal = refusalToWrite(file);
    if (!refusal.isEmpty())
        sendMessage(LOG | REPORT, m_reportPrefix + tr("Refusing to write: %1").arg(refusal));
    if (!refusal.isEmpty() || saveTextTo(content, file) < 0) {
        emitUpdate(QStringLiteral("FINISHED ") + currentTimeText(), m_currentJob.state());
        m_currentJob.setState(JobState::CRASHED);
        emitUpdate(QStringLiteral("-1 ### ") + tr("Couldn't create %1").arg(file), JobState::CRASHED);
        m_crashed = true;
        abort(QString());
        return;
    }
    sendMessage(JOBS, QStringLiteral(" finished createJob (") + file + QLatin1Char(')'));
    emitUpdate(QStringLiteral("FINISHED ") + currentTimeText(), m_currentJob.state());
    m_currentJob.setState(JobState::FINISHED);
    emitUpdate(QStringLiteral("100"), JobState::FINISHED);
    // Only a file this run wrote may later be cleaned up as its own.
    if (!content.isEmpty())
        m_tempFiles.insert(m_parentJobId, file);
    startNextJob();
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
    const QString refusal = refusalToWrite(target);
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
    startNextJob();
}

void JobHandler::failRename(const QString &text, const QString &progress, JobState)
{
    m_currentJob.setState(JobState::CRASHED);
    emitUpdate(progress + text, JobState::CRASHED);
    sendMessage(REPORT, m_reportPrefix + text);
    abort(QString());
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
    bool moved = false;
    if (OutputReservations::isPlaceholder(newPath)) {
        // The empty file that holds the name for this job is replaced in one
        // step, so no other program can take the name in between; across
        // file systems it goes first and the file is copied.
        moved = std::rename(QFile::encodeName(oldPath).constData(), QFile::encodeName(newPath).constData()) == 0;
        if (!moved)
            QFile::remove(newPath);
        OutputReservations::release(newPath);
    } else if (QFileInfo::exists(newPath)) {
        if (m_noOverwriting) {
            sendMessage(LOG, tr("Renaming since %1 since it already exists!").arg(newPath));
            const QString chosen = freeFileName(newPath);
            note = tr("%1 already existed, renamed it to %2!").arg(newPath, chosen);
            newPath = chosen;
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
    if (!moved && !QDir().rename(oldPath, newPath) && !QFile::rename(oldPath, newPath)) {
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
        emitUpdate(QStringLiteral("-1 ### ") + tr("%1 was not renamed to %2").arg(oldPath, newPath), JobState::CRASHED);
        abort(QString());
        return;
    }
    removeTempFile(m_parentJobId, oldPath);
    m_tempFiles.insert(m_parentJobId, newPath);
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
    if (info.isDir() && !info.isSymLink()) {
        success = deleteOwnFolder(path);
    } else if (info.exists() || info.isSymLink()) {
        const QString refusal = refusalToDelete(path);
        if (!refusal.isEmpty()) {
            sendMessage(LOG, MessageText(tr("Refusing to delete: %1")).arg(refusal));
        } else if (!writtenByThisJob(path) && !ProgramFiles::release(path)) {
            // A file the program made for several queued jobs goes with the
            // last of them.
            keptForOthers = true;
        } else {
            // The write bit is added; what else the file allowed stays.
            QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
            success = QFile::remove(path);
            if (success)
                ProgramFiles::remove(path);
            if (path.endsWith(QStringLiteral(".d2v"), Qt::CaseInsensitive)
                || path.endsWith(QStringLiteral(".dgi"), Qt::CaseInsensitive)) {
                // The indexers' companions of an index, when this run made them.
                const QString bad = path + QStringLiteral(".bad");
                const QString fix = path.left(path.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".fix.txt");
                for (const QString &companion : {bad, fix}) {
                    if (QFileInfo::exists(companion) && refusalToDelete(companion).isEmpty())
                        QFile::remove(companion);
                }
            }
        }
    } else {
        sendMessage(REPORT, m_reportPrefix + tr("File %1 does not exist!").arg(path));
    }
    emitUpdate(QStringLiteral("FINISHED ") + currentTimeText(), m_currentJob.state());
    if (keptForOthers) {
        sendMessage(REPORT, m_reportPrefix + tr("kept %1 for another job").arg(path));
        m_currentJob.setState(JobState::FINISHED);
        emitUpdate(QStringLiteral("100"), JobState::FINISHED);
    } else if (success) {
        sendMessage(REPORT, m_reportPrefix + QStringLiteral("deleted ") + path);
        m_currentJob.setState(JobState::FINISHED);
        emitUpdate(QStringLiteral("100"), JobState::FINISHED);
        removeTempFile(m_parentJobId, QDir::toNativeSeparators(path));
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
        name = OutputReservations::withNewMark(name);
    } while (QFileInfo::exists(name) || QFileInfo(name).isSymLink());
    return name;
}

// The muxer's output gets a free name when a file of that name exists, and
// later sub-jobs follow the new name. The call is read as its arguments, so
// a quote inside a name never moves the output.
void JobHandler::renameForNoOverwriting(QString &call)
{
    sendMessage(JOBS, QStringLiteral("renameForNoOverwriting"), call);
    const QString trimmed = call.trimmed();
    const QStringList arguments = CommandText::splitArguments(trimmed);
    if (arguments.isEmpty())
        return;
    int outputIndex = -1;
    if (trimmed.startsWith(QStringLiteral("mkvmerge"))) {
        const int option = arguments.indexOf(QStringLiteral("-o"));
        outputIndex = option < 0 ? -1 : option + 1;
    } else if (trimmed.startsWith(QStringLiteral("ffmpeg")) || trimmed.startsWith(QStringLiteral("tsMuxeR"))) {
        outputIndex = arguments.size() - 1;
    }
    if (outputIndex <= 0 || outputIndex >= arguments.size())
        return;
    const QString output = arguments.at(outputIndex);
    sendMessage(JOBS, QStringLiteral("current output"), output);
    // The empty file holding the name for this job is no one else's.
    if (!QFileInfo::exists(output) || OutputReservations::isPlaceholder(output))
        return;
    const QString renamed = freeFileName(output);
    QStringList changed = arguments;
    changed[outputIndex] = renamed;
    QString problem;
    const QString newCall = CommandText::join(changed, &problem);
    if (newCall.isNull()) {
        sendMessage(ERROR, problem);
        return;
    }
    call = newCall;
    const QString text = tr("%1 already existed, renamed it to %2!").arg(output, renamed);
    sendMessage(REPORT, m_reportPrefix + text);
    sendMessage(LOG, htmlBold(text));
    m_renamedOutputs.insert(output, renamed);
}

void JobHandler::addTempFiles(const QString &files, const QString &call)
{
    if (files.isEmpty()) {
        sendMessage(JOBS, QStringLiteral("Empty file path for ") + call);
        return;
    }
    QStringList entries = splitExpectedOutputs(files);
    for (QString &entry : entries) {
        // A file the chain reads is never deleted as a stale output.
        if (!isChainInput(m_chainCommands, entry)) {
            prepareOutputFile(entry, call);
            if (OutputReservations::isPlaceholder(entry)
                || (!QFileInfo::exists(entry) && !QFileInfo(entry).isSymLink()))
                m_ownOutputs.insert(resolvedPath(entry));
        }
        m_tempFiles.insert(m_parentJobId, entry);
    }
    shouldBeThere = joinExpectedOutputs(entries);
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
