#include "jobs/execution/JobHandler.h"

#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextFiles.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/Messaging.h"
#include "jobs/execution/BitrateRecalculation.h"
#include "jobs/execution/JobCommandHandler.h"
#include "platform/NamedPipes.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <QTime>

JobHandler::JobHandler(QObject *parent, const QString &defaultColor, bool noOverwriting)
    : QObject(parent)
    , m_defaultColor(defaultColor)
    , m_noOverwriting(noOverwriting)
{
    setObjectName(QStringLiteral("JobHandler"));
    sendMessage(JOBS, QStringLiteral("JobHandler created with noOverwriting"), noOverwriting);
    m_commandHandler = new JobCommandHandler(this);
    connect(m_commandHandler, &JobCommandHandler::update, this, &JobHandler::passthroughUpdate);
}

JobHandler::~JobHandler()
{
    // A running chain goes to the process reaper with its ToolProcess.
    dropProcess();
}

QString JobHandler::currentTimeText() const
{
    return QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz"));
}

void JobHandler::emitUpdate(const QString &progressMessage, JobState state)
{
    emit update(m_currentJobID, progressMessage, state);
}

void JobHandler::passthroughUpdate(const QString &id, const QString &progress_message, JobState status)
{
    emit update(id, progress_message, status);
}

void JobHandler::setJob(const QList<Job> &jobs)
{
    m_jobs.clear();
    if (jobs.isEmpty()) {
        emit error(tr("SetJob was called with an empty processList!"));
        return;
    }
    for (const Job &job : jobs) {
        if (job.state() == JobState::STOPPED || job.state() == JobState::WAITING)
            m_jobs.append(job);
    }
    if (m_jobs.isEmpty())
        emit update(jobs.last().id(), QStringLiteral("100 ### finished job queue"), JobState::FINISHED);
}

JobState JobHandler::state() const
{
    return m_currentJob.state();
}

void JobHandler::start()
{
    sendMessage(JOBS, QStringLiteral("JobHandler starting processing,..."));
    killAllProcesses();
    if (m_jobs.isEmpty() || m_aborted) {
        emit finished(m_currentJobID);
        return;
    }
    if (m_postpone) {
        sendMessage(JOBS, QStringLiteral("Skipping"), m_jobs.first().id());
        return;
    }
    m_currentJob = m_jobs.takeFirst();
    m_currentJob.setState(JobState::STARTED);
    runCurrentJob();
}

void JobHandler::startNextJob()
{
    // Not inside the handler of the signal that ended the last sub-job.
    QMetaObject::invokeMethod(this, &JobHandler::start, Qt::QueuedConnection);
}

void JobHandler::abort(const QString &message)
{
    m_aborted = true;
    m_outputState.aborted = true;
    m_outputState.stopped = true;
    emitUpdate(QStringLiteral("FINISHED ") + currentTimeText(), m_currentJob.state());
    sendMessage(INFO, tr("aborting,.. %1").arg(m_currentJobID));
    m_stopped = true;
    m_currentJob.setState(JobState::CRASHED);
    emitUpdate(QStringLiteral("-1 ### ") + message, JobState::CRASHED);
    killAllProcesses();
    m_renamed.clear();
    emit finished(m_currentJobID);
}

void JobHandler::stop()
{
    m_stopped = true;
    m_outputState.stopped = true;
    killAllProcesses();
    m_currentJob.setState(JobState::STOPPED);
    emitUpdate(QStringLiteral("0"), JobState::STOPPED);
    m_jobs.prepend(m_currentJob);
}

void JobHandler::runCurrentJob()
{
    m_currentJobID = m_currentJob.id();
    sendMessage(JOBS, QStringLiteral("Processing"), m_currentJobID);
    m_mainCall.clear();
    m_helperCall.clear();
    m_helper2Call.clear();
    m_chain.clear();
    m_indexing = false;
    m_stopped = false;
    m_split = false;
    m_soxStatistics = false;
    m_toolOutput.clear();
    m_expectedOutput.clear();
    m_subtitleContent.clear();
    m_grab = m_currentJobID.endsWith(QStringLiteral("subs"))
             && !m_currentJob.call().startsWith(QStringLiteral("bdsup2sub"));

    QString call = m_currentJob.call();
    const QString original = call;
    for (auto it = m_renamed.cbegin(); it != m_renamed.cend(); ++it)
        call.replace(it.key(), it.value());
    if (call != original) {
        m_currentJob.setCall(call);
        sendMessage(LOG, htmlBold(QStringLiteral("Due to renaming:\r\n%1got adjusted to:\r\n%2")
                                                    .arg(original, call)));
    }

    if (m_grab && !call.contains(QStringLiteral("MP4Box"))) {
        // Text subtitle conversion has no converter on this platform yet.
        abort(tr("ERROR: no converter for text subtitles,..."));
        return;
    }

    setCurrentLengthAndFrameCount();
    if (branchForJobTyp())
        return;
    if (m_noOverwriting && m_currentJobID.endsWith(QStringLiteral("_muxing")))
        renameForNoOverwriting();
    runChain();
}

bool JobHandler::branchForJobTyp()
{
    const QString call = m_currentJob.call();
    sendMessage(JOBS, QStringLiteral("branchForJobTyp"), call);
    const QString &id = m_currentJobID;
    if (id.endsWith(QStringLiteral("_index"))) {
        indexJob(call);
        return true;
    }
    if (id.endsWith(QStringLiteral("_create"))) {
        if (call.contains(QStringLiteral(" --split-size=")))
            m_split = true;
        createJob();
        return true;
    }
    if (id.endsWith(QStringLiteral("_cleanUp"))) {
        cleanUpJob();
        return true;
    }
    if (id.endsWith(QStringLiteral("_rename"))) {
        renameJob();
        return true;
    }
    if (id.endsWith(QStringLiteral("_copy"))) {
        copyJob();
        return true;
    }
    if (id.endsWith(QStringLiteral("_recalc"))) {
        BitrateRecalculation(*this, m_jobs).recalcJob();
        return true;
    }
    if (id.endsWith(QStringLiteral("_muxing"))) {
        if ((call.contains(QStringLiteral(" --split ")) && !call.contains(QStringLiteral(" --split parts")))
            || call.contains(QStringLiteral(" -splits "))) {
            m_split = true;
            sendMessage(JOBS, QStringLiteral(" split"), m_split);
        }
    }
    return false;
}

void JobHandler::createJob()
{
    const QStringList items = m_currentJob.call().split(CommandText::listSeparator());
    if (m_currentJob.call().trimmed().isEmpty() || items.size() < 2) {
        sendMessage(ERROR, tr("CreateJob called with empty command!"));
        abort(QString());
        return;
    }
    const QString file = unquotePath(items.at(0).trimmed());
    QString content = items.at(1).trimmed();
    const bool timeCodes = file.endsWith(QStringLiteral(".tc"));
    if (timeCodes)
        content.replace(QLatin1Char(';'), QLatin1Char('\n'));
    emitUpdate(QStringLiteral("0 ### ") + (timeCodes ? tr("creating %1,...").arg(file) : content),
               m_currentJob.state());
    if (saveTextTo(content, file) != 0) {
        m_currentJob.setState(JobState::CRASHED);
        emitUpdate(QStringLiteral("-1 ### ") + tr("Couldn't create %1").arg(file), JobState::CRASHED);
        abort(QString());
        return;
    }
    m_currentJob.setState(JobState::FINISHED);
    emitUpdate(QStringLiteral("100"), JobState::FINISHED);
    m_expectedOutputs[Job::parentIdOf(m_currentJobID)].append(file);
    startNextJob();
}

ToolProcess *JobHandler::newProcess()
{
    dropProcess();
    m_process = new ToolProcess(this);
    m_process->setObjectName(QStringLiteral("process"));
    return m_process;
}

void JobHandler::dropProcess()
{
    if (!m_process)
        return;
    ToolProcess *process = m_process;
    m_process = nullptr;
    QObject::disconnect(process, nullptr, this, nullptr);
    // A suspended tool would not see the terminate request.
    for (int i = 0; i < ToolProcess::maxChainLength; ++i) {
        const qint64 pid = process->processId(i);
        if (pid > 0)
            Platform::resumeProcess(pid);
    }
    process->stop();
    // Its tools end through the process reaper; never deleted inside one of
    // its own signals.
    process->deleteLater();
}

void JobHandler::processFinished(int exitCode, ToolExitStatus exitStatus)
{
    if (m_stopped || m_aborted) {
        sendMessage(JOBS, QStringLiteral("stopped"), m_stopped);
        sendMessage(JOBS, QStringLiteral("aborted"), m_aborted);
        return;
    }
    emitUpdate(QStringLiteral("FINISHED ") + currentTimeText(), m_currentJob.state());
    const int elapsed = m_startTime < 0 ? 0 : (QTime::currentTime().msecsSinceStartOfDay() - m_startTime + 86400000) % 86400000;
    QString text = m_reportPrefix + tr("finished after") + QLatin1Char(' ')
                   + QTime::fromMSecsSinceStartOfDay(elapsed).toString(QStringLiteral("hh:mm:ss.zzz"));
    if (exitCode != 0)
        text += QLatin1Char(' ') + tr("with exitCode %1").arg(exitCode);
    sendMessage(LOG | REPORT, text);
    // A crash or a failing exit code is never a finished sub-job, whatever
    // files the tool left behind.
    if (exitStatus == ToolExitStatus::CrashExit || exitCode != 0) {
        reportCrash(exitStatus, m_currentJob.output());
        return;
    }
    reportFinished(m_currentJob.output());
    if (m_expectedOutput.isEmpty()) {
        sendMessage(JOBS,
                    QStringLiteral("should be there is empty -> nothing to do, going to next job,..."));
        startNextJob();
        return;
    }
    if (checkExpectedOutput())
        startNextJob();
}

bool JobHandler::checkExpectedOutput()
{
    const QStringList outputs = m_expectedOutput.split(CommandText::listSeparator());
    if (outputs.size() > 1) {
        bool missing = false;
        for (const QString &output : outputs) {
            if (!QFileInfo::exists(output)) {
                sendMessage(JOBS, output + QStringLiteral(" does not exist!"));
                missing = true;
            }
        }
        if (missing) {
            const QString text = tr("One or multiple files were not created properly!");
            sendMessage(REPORT, m_reportPrefix + text);
            abort(text);
            return false;
        }
        return true;
    }
    if (QFileInfo::exists(m_expectedOutput)) {
        return outputIsLargeEnough(m_expectedOutput);
    }
    if (m_split && checkForSplitFiles())
        return true;
    const QString missing = QStringLiteral("%1 was not created!").arg(m_expectedOutput);
    sendMessage(JOBS | REPORT, m_reportPrefix + missing);
    abort(QStringLiteral("ERROR: ") + missing);
    return false;
}

bool JobHandler::outputIsLargeEnough(const QString &file)
{
    const qint64 size = fileSize(file);
    static const char *const anySize[] = {".stats", ".jpg", ".png", ".ttf", ".ttc", ".otf", ".meta", ".txt"};
    bool small = size == 0;
    if (!small) {
        bool exempt = false;
        for (const char *suffix : anySize)
            exempt = exempt || file.endsWith(QLatin1String(suffix), Qt::CaseInsensitive);
        if (!exempt && size < 50000 && m_inputSize > 600000)
            small = true;
    }
    if (!small) {
        sendMessage(JOBS | REPORT,
                    m_reportPrefix + QStringLiteral("Created ") + file + QStringLiteral(" (")
                        + QString::number(size / 1024.0 / 1024.0, 'g', 6) + QStringLiteral(" MB)"));
        return true;
    }
    sendMessage(JOBS | REPORT, m_reportPrefix + QStringLiteral("%1 too small").arg(file));
    abort(QStringLiteral("ERROR: %1 is too small! (byteSize: %2byte)").arg(file).arg(size));
    return false;
}

// Indexers run as one tool; their end is checked against the index file.
void JobHandler::indexerFinished(int exitCode, ToolExitStatus exitStatus)
{
    emitUpdate(QStringLiteral("FINISHED ") + currentTimeText(), m_currentJob.state());
    if (exitStatus == ToolExitStatus::CrashExit || exitCode != 0) {
        const QString text = QStringLiteral("Indexer crashed: %1 - %2!").arg(exitCode).arg(int(exitStatus));
        sendMessage(REPORT, m_reportPrefix + text);
        abort(text);
        return;
    }
    if (m_stopped || m_aborted)
        return;
    if (m_expectedOutput.isEmpty() || !QFileInfo::exists(m_expectedOutput)) {
        const QString text = QStringLiteral("Indexer didn't create: %1!").arg(m_expectedOutput);
        sendMessage(REPORT, m_reportPrefix + text);
        abort(text);
        return;
    }
    m_currentJob.setState(JobState::FINISHED);
    emitUpdate(QStringLiteral("100"), JobState::FINISHED);
    startNextJob();
}

QString JobHandler::freeFileName(const QString &path)
{
    QString name = path;
    while (QFileInfo::exists(name)) {
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        const int slash = name.lastIndexOf(QLatin1Char('/'));
        // A name without an extension gets the mark at its end.
        if (dot > slash)
            name.insert(dot, QStringLiteral("_new"));
        else
            name += QStringLiteral("_new");
    }
    return name;
}

void JobHandler::copyJob()
{
    const QStringList items = m_currentJob.call().split(CommandText::listSeparator());
    const QString target = unquotePath(items.value(0));
    const QString source = unquotePath(items.value(1));
    emitUpdate(QStringLiteral("0 ### ") + tr("coyping %1 to %2").arg(source, target), m_currentJob.state());
    QString failure;
    if (items.size() != 2 || source.isEmpty() || target.isEmpty())
        failure = tr("Couldn't copy: %1").arg(m_currentJob.call());
    else if (!QFileInfo::exists(source))
        failure = tr("Couldn't open %1").arg(source);
    else if (QFileInfo::exists(target) && !QFile::remove(target))
        failure = tr("Couldn't delete %1!").arg(target);
    else if (!QFile::copy(source, target) || !QFileInfo::exists(target))
        failure = tr("Couldn't copy %1 to %2!").arg(source, target);
    if (!failure.isEmpty()) {
        sendMessage(REPORT, m_reportPrefix + failure);
        abort(failure);
        return;
    }
    sendMessage(REPORT, m_reportPrefix + QStringLiteral("copied %1 to %2").arg(source, target));
    m_expectedOutputs[Job::parentIdOf(m_currentJobID)].append(target);
    m_currentJob.setState(JobState::FINISHED);
    emitUpdate(QStringLiteral("100"), JobState::FINISHED);
    startNextJob();
}

void JobHandler::renameJob()
{
    const QStringList items = m_currentJob.call().split(CommandText::listSeparator());
    const QString source = unquotePath(items.value(0));
    QString target = unquotePath(items.value(1));
    if (items.size() != 2 || source.isEmpty() || !QFileInfo::exists(source)) {
        const QString text = tr("Couldn't rename %1, since it doesn't exist!").arg(source);
        sendMessage(POPUP | REPORT, text);
        abort(text);
        return;
    }
    if (QFileInfo::exists(target)) {
        if (m_noOverwriting) {
            sendMessage(LOG, tr("Renaming since %1 since it already exists!").arg(target));
            target = freeFileName(target);
        } else {
            sendMessage(LOG, tr("Deleting %1 since I rename %2 to %1").arg(target, source));
            QFile::remove(target);
        }
    }
    if (!QFile::rename(source, target)) {
        const QString text = tr("Couldn't rename %1 to %2!").arg(source, target);
        sendMessage(REPORT, m_reportPrefix + text);
        abort(text);
        return;
    }
    if (!QFileInfo::exists(target)) {
        const QString text = tr("%1 was not renamed to %2").arg(source, target);
        sendMessage(REPORT, m_reportPrefix + text);
        abort(text);
        return;
    }
    sendMessage(INFO | REPORT, m_reportPrefix + QStringLiteral("renamed %1 to %2").arg(source, target));
    m_expectedOutputs[Job::parentIdOf(m_currentJobID)].append(target);
    m_currentJob.setState(JobState::FINISHED);
    emitUpdate(QStringLiteral("100"), JobState::FINISHED);
    startNextJob();
}

// Deletes only what this parent job itself produced: a file its sub-jobs
// were to write, or a folder holding nothing else.
void JobHandler::cleanUpJob()
{
    const QString path = unquotePath(m_currentJob.call());
    QStringList &created = m_expectedOutputs[Job::parentIdOf(m_currentJobID)];
    const auto isCreated = [&created](const QString &file) {
        const QString clean = QDir::cleanPath(file);
        for (const QString &entry : qAsConst(created)) {
            if (QDir::cleanPath(entry) == clean)
                return true;
        }
        return false;
    };
    const QFileInfo info(path);
    bool deleted = false;
    if (info.isDir()) {
        bool onlyOwn = true;
        QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (onlyOwn && it.hasNext())
            onlyOwn = isCreated(it.next());
        deleted = onlyOwn && QDir(path).removeRecursively();
    } else if (info.exists() && isCreated(path)) {
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
        deleted = QFile::remove(path);
    }
    if (deleted) {
        sendMessage(REPORT, m_reportPrefix + QStringLiteral("deleted ") + path);
        const QString clean = QDir::cleanPath(path);
        created.erase(std::remove_if(created.begin(), created.end(),
                                     [&clean](const QString &entry) {
                                         const QString entryPath = QDir::cleanPath(entry);
                                         return entryPath == clean || entryPath.startsWith(clean + QLatin1Char('/'));
                                     }),
                      created.end());
        m_currentJob.setState(JobState::FINISHED);
        emitUpdate(QStringLiteral("100"), JobState::FINISHED);
    } else {
        m_currentJob.setState(JobState::WARNING);
        emitUpdate(QStringLiteral("0 ### couldn't delete ") + path, JobState::WARNING);
    }
    startNextJob();
}

// The muxer's output gets a free name when a file of that name exists, and
// later sub-jobs follow the new name.
void JobHandler::renameForNoOverwriting()
{
    const QString call = m_currentJob.call();
    const QStringList arguments = CommandText::splitArguments(call);
    if (arguments.isEmpty())
        return;
    int outputIndex = -1;
    if (call.startsWith(QStringLiteral("mkvmerge"))) {
        const int option = arguments.indexOf(QStringLiteral("-o"));
        outputIndex = option < 0 ? -1 : option + 1;
    } else if (call.startsWith(QStringLiteral("ffmpeg")) || call.startsWith(QStringLiteral("tsMuxeR"))) {
        outputIndex = arguments.size() - 1;
    }
    if (outputIndex <= 0 || outputIndex >= arguments.size())
        return;
    const QString output = arguments.at(outputIndex);
    if (!QFileInfo::exists(output))
        return;
    const QString renamed = freeFileName(output);
    QStringList changed = arguments;
    changed[outputIndex] = renamed;
    QString problem;
    const QString newCall = CommandText::join(changed, &problem);
    if (newCall.isNull())
        return;
    m_currentJob.setCall(newCall);
    const QString text = tr("%1 already existed, renamed it to %2!").arg(output, renamed);
    sendMessage(REPORT, m_reportPrefix + text);
    sendMessage(LOG, htmlBold(text));
    m_renamed.insert(output, renamed);
}
