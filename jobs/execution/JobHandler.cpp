#include "jobs/execution/JobHandler.h"

#include "calls/video/FrameTimesRequest.h"
#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextHelpers.h"
#include "core/helpers/TimeTexts.h"
#include "core/messaging/Messaging.h"
#include "core/process/ToolCallQueries.h"
#include "jobs/execution/BitrateRecalculation.h"
#include "jobs/execution/ExpectedOutputs.h"
#include "jobs/execution/JobCommandHandler.h"
#include "jobs/execution/JobFolders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>
#include <QTimer>

#include <algorithm>

JobHandler::JobHandler(QObject *parent, const QString &converterText, bool noOverwriting)
    : QObject(parent)
    , m_converterText(converterText)
    , m_noOverwriting(noOverwriting)
{
    setObjectName(QStringLiteral("JobHandler"));
    sendMessage(JOBS, QStringLiteral("JobHandler created with noOverwriting"), noOverwriting);
    m_commandHandler = new JobCommandHandler(this);
    m_verification = new ResultVerification(this);
    connect(m_verification, &ResultVerification::decided, this, [this](const ResultVerification::Outcome &outcome) {
        if (m_stopped || m_crashed)
            return;
        actOn(outcome);
    });
    m_fileWatch = new QTimer(this);
    m_fileWatch->setInterval(fileWatchIntervalMs);
    connect(m_fileWatch, &QTimer::timeout, this, &JobHandler::observeWrittenFiles);
    // Whoever keeps the record may never answer (a write that hangs): the
    // step is not held for good.
    m_claimsWait = new QTimer(this);
    m_claimsWait->setSingleShot(true);
    m_claimsWait->setInterval(claimsWaitLimitMs);
    connect(m_claimsWait, &QTimer::timeout, this, [this] {
        if (m_stepAwaitingClaims == 0)
            return;
        sendMessage(JOBS, QStringLiteral("The queue was not kept on disk in time; the step starts without waiting."));
        claimsKept();
    });
    checkedConnect(m_commandHandler, SIGNAL(update(QString, QString, JobState)), this,
                   SLOT(passthroughUpdate(QString, QString, JobState)), Qt::AutoConnection);
}

JobHandler::~JobHandler()
{
    // A running chain goes to the process reaper with its ToolProcess (the
    // program is ending); the step it was writing left no result.
    // Nothing is announced from here: the receivers may be going as well.
    const bool unfinished = !unfinishedStepOutputs().isEmpty();
    dropProcess();
    if (unfinished)
        removeFiles(m_written, false);
}

QString JobHandler::currentTimeText()
{
    return QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz"));
}

void JobHandler::emitUpdate(const QString &progressMessage, JobState state)
{
    emit update(m_currentJobId, progressMessage, state);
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
    collectJobFolders(jobs);
    m_verification->takeJob(jobs, m_folders);
    for (const Job &job : jobs) {
        if (job.state() == JobState::STOPPED || job.state() == JobState::WAITING) {
            m_jobs.append(job);
            // A muxing step saved while it was corrected runs corrected.
            m_jobs.last().setCall(m_verification->callToRun(job));
        }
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
    killAll();
    // Nothing made from an input that changed under the job is finished.
    if (!m_crashed && !m_stopped) {
        const QString changed = changedInput();
        if (!changed.isEmpty()) {
            failOnChangedInput(changed);
            return;
        }
    }
    if (m_jobs.isEmpty() || m_crashed) {
        if (!m_crashed)
            removeCarriedFiles();
        forgetFileRecord(!m_crashed);
        JobFolders::removeJobFoldersIfEmpty(m_folders.temp);
        emit finished(m_currentJobId);
        return;
    }
    if (m_postpone) {
        sendMessage(JOBS, QStringLiteral("Skipping"), m_jobs.first().id());
        return;
    }
    if (!m_runStart.isValid())
        m_runStart = QDateTime::currentDateTime();
    m_currentJob = m_jobs.takeFirst();
    m_currentJob.setState(JobState::STARTED);
    // Folders may have changed since the job was queued (or since it was
    // stopped): checked again each time it is started.
    m_folderCheckDue = true;
    runCurrentJob();
}

void JobHandler::takeWholeJob(const QList<Job> &records)
{
    m_verification->takeJob(records, m_folders);
    for (Job &job : m_jobs) {
        for (const Job &record : records) {
            if (record.id() == job.id())
                job.setCall(m_verification->callToRun(record));
        }
    }
}

void JobHandler::takeAnalysedInputs(const QString &text)
{
    m_analysedInputs = AnalysedInputs::fromText(text);
    m_analysedInputsChecked = m_analysedInputs.isEmpty();
}

QString JobHandler::inputChangedSinceAnalysis()
{
    QStringList paths = m_analysedInputs.keys();
    paths.sort();
    for (const QString &path : qAsConst(paths)) {
        const Platform::FileIdentity now = Platform::fileIdentity(path);
        if (AnalysedInputs::changedSince(m_analysedInputs.value(path), now))
            return path;
        // As it stands now (the device may be another than at the analysis).
        if (now.isRegularFile && !m_jobInputs.contains(path))
            m_jobInputs.insert(path, now);
    }
    return QString();
}

void JobHandler::failOnChangedInput(const QString &input)
{
    const QString text = tr("The input %1 changed while job %2 ran; what it made from the input as it was is not "
                            "finished").arg(QDir::toNativeSeparators(input), m_parentJobId);
    sendMessage(ERROR | REPORT, text);
    m_currentJob.setState(JobState::CRASHED);
    abort(text);
}

void JobHandler::startNextJob()
{
    // Not inside the handler of the signal that ended the last sub-job, and
    // no growing stack over a row of file sub-jobs.
    QMetaObject::invokeMethod(this, &JobHandler::start, Qt::QueuedConnection);
}

void JobHandler::abort(const QString &message)
{
    // The muxing run again to correct the sync may leave the first result.
    if (correctionFailed(message))
        return;
    m_crashed = true;
    m_outputState.aborted = true;
    m_outputState.stopped = true;
    emitUpdate(QStringLiteral("FINISHED ") + currentTimeText(), m_currentJob.state());
    sendMessage(INFO, tr("aborting,.. %1").arg(m_currentJobId));
    m_stopped = true;
    m_currentJob.setState(JobState::CRASHED);
    emitUpdate(QStringLiteral("-1 ### ") + message, JobState::CRASHED);
    discardFailedJob();
    m_renamedOutputs.clear();
    forgetFileRecord(false);
    JobFolders::removeJobFoldersIfEmpty(m_folders.temp);
    emit finished(m_currentJobId);
}

void JobHandler::stop()
{
    m_stopped = true;
    m_outputState.stopped = true;
    // The job goes on from this step when started again; only what the
    // step had begun to write goes.
    dropProcess(unfinishedStepOutputs());
    killAll();
    m_currentJob.setState(JobState::STOPPED);
    emitUpdate(QStringLiteral("0"), JobState::STOPPED);
    m_jobs.prepend(m_currentJob);
    removeFilesNoStepUses();
}

QString JobHandler::prepareCurrentJob()
{
    m_stopped = false;
    m_split = false;
    m_soxFlag = false;
    m_toolOutput.clear();
    m_lastErrorLine.clear();
    m_lastOutputLine.clear();
    m_helperCall.clear();
    m_helper2Call.clear();
    m_mainCall.clear();
    m_chain.clear();
    m_indexing = false;
    m_grabbedSubtitle.clear();
    m_subtitleTarget.clear();
    m_frameTimesTarget.clear();
    m_frameTimesRequest.clear();
    m_stepEnded = true;
    m_verdictDue = false;
    ++m_stepNumber;
    m_stepSinceMs = QDateTime::currentMSecsSinceEpoch();
    m_currentJobId = m_currentJob.id();
    sendMessage(JOBS, QStringLiteral("Processing"), m_currentJobId);
    QString call = m_currentJob.call();
    m_textSubtitleJob = Job::isTextSubtitleConversion(m_currentJobId, call);
    m_parentJobId = Job::parentIdOf(m_currentJobId);
    shouldBeThere.clear();
    if (!m_renamedOutputs.isEmpty())
        return applyRenamedOutputs(call);
    sendMessage(JOBS, QStringLiteral("Processing ") + m_currentJobId, call);
    return call;
}

QString JobHandler::applyRenamedOutputs(QString call)
{
    const QString original = call;
    for (auto it = m_renamedOutputs.cbegin(); it != m_renamedOutputs.cend(); ++it) {
        // A name that quoting escapes stands in the call in its quoted form.
        const QString quotedOld = CommandText::quote(it.key());
        if (quotedOld == QLatin1Char('"') + it.key() + QLatin1Char('"'))
            call.replace(it.key(), it.value());
        else
            call.replace(quotedOld, CommandText::quote(it.value()));
    }
    if (call != original) {
        m_currentJob.setCall(call);
        sendMessage(LOG, htmlBold(tr("Due to renaming:\r\n%1got adjusted to:\r\n%2").arg(original, call)));
    }
    sendMessage(JOBS, QStringLiteral("Processing ") + m_currentJobId, call);
    return call;
}

void JobHandler::runCurrentJob()
{
    QString call = prepareCurrentJob();
    if (m_folderCheckDue) {
        m_folderCheckDue = false;
        if (!jobFoldersWritable())
            return;
    }
    // Made from the input as it was analysed: not run on another one.
    if (!m_analysedInputsChecked) {
        m_analysedInputsChecked = true;
        const QString changed = inputChangedSinceAnalysis();
        if (!changed.isEmpty()) {
            const QString text = tr("The input %1 changed after it was analysed: job %2 was made for the input as "
                                    "it was and is not run. Open the input again to convert it.")
                                     .arg(QDir::toNativeSeparators(changed), m_parentJobId);
            sendMessage(ERROR | REPORT, text);
            failRunStep(text);
            return;
        }
    }
    // Records from a stored list are checked whole before their first step:
    // a job that would end refusing to touch a file fails before any of its
    // tools has run.
    if (m_recordsFromList && !m_storedRecordsChecked) {
        m_storedRecordsChecked = true;
        const QString refusal = takeStoredRecords();
        if (!refusal.isEmpty()) {
            refuseStoredStep(refusal, true);
            return;
        }
        call = m_currentJob.call();
    }
    if (m_recordsFromList) {
        // The program's own steps read only what its tools' calls may.
        for (const QString &file : JobFiles::filesSpecialStepReads(m_currentJob)) {
            const QString refusal = refusalToReadOutside(file);
            if (!refusal.isEmpty()) {
                refuseStoredStep(tr("Refusing to read: %1").arg(refusal), false);
                return;
            }
        }
    }
    if (m_textSubtitleJob && !call.contains(QStringLiteral("MP4Box"))) {
        convertTextSubtitles(call.split(QStringLiteral(":*,*:")));
        return;
    }
    setCurrentLengthAndFrameCount();
    if (branchForJobTyp(call))
        return;
    // The disc-image step of a "_create" sub-job runs its second piece.
    call = m_currentJob.call();
    // A correction writes the result's own name: it stands there already.
    if (m_currentJobId.endsWith(QStringLiteral("_muxing")) && m_noOverwriting
        && !m_verification->correcting(m_currentJobId)) {
        renameForNoOverwriting(call);
        m_currentJob.setCall(call);
    }
    runChain(call);
}

void JobHandler::refuseStoredStep(const QString &refusal, bool beforeAnyStep)
{
    // What was refused, and what becomes of the job: on the console, and in
    // the step's row as the job's end tells it.
    QString text = refusal;
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    text += QLatin1Char(' ')
            + (beforeAnyStep ? tr("Job %1 ends failed; none of its steps was started.").arg(m_parentJobId)
                             : tr("The step's tool did not start; job %1 ends failed, its later steps not run.")
                                   .arg(m_parentJobId));
    reportRefusal(text);
    failRunStep(text);
}

void JobHandler::failRunStep(const QString &message)
{
    // The row keeps why: the job's end tells it, not "a tool failed".
    m_currentJob.setState(JobState::CRASHED);
    m_crashed = true;
    abort(message);
}

bool JobHandler::branchForJobTyp(const QString &call)
{
    sendMessage(JOBS, QStringLiteral("branchForJobTyp"), call);
    const QString &id = m_currentJobId;
    if (id.endsWith(QStringLiteral("_cleanUp"))) {
        cleanUpJob();
        return true;
    }
    if (id.endsWith(QStringLiteral("_rename"))) {
        renameJob(call);
        return true;
    }
    if (id.endsWith(QStringLiteral("_copy"))) {
        copyJob(call);
        return true;
    }
    if (id.endsWith(QStringLiteral("_recalc"))) {
        BitrateRecalculation(*this, m_jobs).recalcJob();
        return true;
    }
    if (id.endsWith(QStringLiteral("_index"))) {
        indexJob(call);
        return true;
    }
    if (id.endsWith(QStringLiteral("_create"))) {
        const QStringList parts = CommandText::splitOutsideQuotes(call, CommandText::listSeparator());
        if (parts.size() == 2 && parts.first().trimmed().endsWith(QStringLiteral(".iso"), Qt::CaseInsensitive)) {
            // The disc image is made by a process.
            shouldBeThere = unquotePath(parts.first());
            m_currentJob.setCall(parts.at(1).trimmed());
            return false;
        }
        createJob(call);
        return true;
    }
    if (id.endsWith(QStringLiteral("_tc"))) {
        // "<reader call> ### <time code file> ### <request>": the reader runs
        // as the step's tool and writes its raw list; the step then writes
        // the file the job's calls name.
        const QStringList parts = CommandText::splitOutsideQuotes(call, CommandText::listSeparator());
        if (parts.size() == 3) {
            m_frameTimesTarget = unquotePath(parts.at(1));
            m_frameTimesRequest = parts.at(2).trimmed();
            // The track extraction before it read the times: only the file is written.
            const QString read = FrameTimesRequest::readByEarlierStep(parts.at(0));
            if (!read.isEmpty()) {
                emitUpdate(QStringLiteral("STARTED ") + currentTimeText(), m_currentJob.state());
                shouldBeThere = read;
                writeFrameTimes();
                return true;
            }
            m_currentJob.setCall(parts.at(0).trimmed());
        }
        return false;
    }
    if (id.endsWith(QStringLiteral("_muxing"))) {
        const QVector<CommandText::Command> commands = ToolArguments::chainCommands(call);
        m_split = std::any_of(commands.cbegin(), commands.cend(), [](const CommandText::Command &command) {
            return ToolArguments::splitsIntoParts(command.program, command.arguments);
        });
        sendMessage(JOBS, QStringLiteral(" split"), m_split);
    }
    return false;
}

ToolProcess *JobHandler::newProcess()
{
    dropProcess();
    m_process = new ToolProcess(this);
    m_process->setObjectName(QStringLiteral("process"));
    m_stallReason.clear();
    m_process->setStallTimeout(m_stallLimitMs);
    connect(m_process, &ToolProcess::stalled, this, &JobHandler::toolStalled);
    connect(m_process, &ToolProcess::stallEnded, this, &JobHandler::toolWorksAgain);
    return m_process;
}

void JobHandler::dropProcess(const QStringList &unfinishedOutputs)
{
    m_fileWatch->stop();
    m_verification->stop();
    if (!m_process)
        return;
    ToolProcess *process = m_process;
    m_process = nullptr;
    QObject::disconnect(process, nullptr, this, nullptr);
    if (!process->isRunning()) {
        discardOwnOutputs(unfinishedOutputs);
        // Never deleted inside one of its own signals.
        process->deleteLater();
        return;
    }
    // The outputs go at once and again once no tool of the chain can write
    // any more: a tool that opens its output late would bring it back. Should
    // this handler go first, its tools end through the process reaper.
    const JobFileRecord written = unfinishedOutputs.isEmpty() ? JobFileRecord() : m_written;
    const QStringList working = m_workingFolders.values();
    discardOwnOutputs(unfinishedOutputs);
    connect(process, &ToolProcess::finished, this,
            [this, process, pending = written, step = m_stepNumber, working]() mutable {
                // A job started again before this tool ended writes these
                // names anew; the record may have ended with the job meanwhile.
                if (step == m_stepNumber)
                    removeFiles(pending, false);
                // What the tool still wrote into its working folders goes
                // with them.
                for (const QString &folder : working) {
                    QDir dir(folder);
                    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
                        QFile::remove(dir.filePath(name));
                    QDir().rmdir(folder);
                }
                process->deleteLater();
            });
    process->stop();
}

bool JobHandler::isToleratedExitCode(const QString &program, int exitCode)
{
    // The mkvtoolnix tools end with 1 when they only warned.
    static const QHash<QString, QVector<int>> tolerated{{QStringLiteral("mkvmerge"), {1}},
                                                        {QStringLiteral("mkvextract"), {1}}};
    return tolerated.value(program).contains(exitCode);
}

void JobHandler::processFinished(int exitCode, ToolExitStatus exitStatus)
{
    if (m_stopped || m_crashed) {
        sendMessage(JOBS, QStringLiteral("stopped"), m_stopped);
        sendMessage(JOBS, QStringLiteral("crashed"), m_crashed);
        return;
    }
    emitUpdate(QStringLiteral("FINISHED ") + currentTimeText(), m_currentJob.state());
    const int elapsed = m_startTime < 0 ? 0 : (QTime::currentTime().msecsSinceStartOfDay() - m_startTime + 86400000) % 86400000;
    QString text = m_reportPrefix + tr("finished after") + QLatin1Char(' ') + secondsToTimeStringMs(elapsed / 1000.0);
    if (exitCode != 0)
        text += QLatin1Char(' ') + tr("with exitCode %1").arg(exitCode);
    sendMessage(LOG | REPORT, text);
    // A crash or a failing exit code is never a finished sub-job, whatever
    // files the tool left behind.
    const QString program = m_chain.isEmpty() ? QString() : QFileInfo(m_chain.last().program).fileName();
    if (exitStatus == ToolExitStatus::CrashExit || (exitCode != 0 && !isToleratedExitCode(program, exitCode))) {
        reportCrash(exitStatus, m_currentJob.output(), exitCode);
        return;
    }
    // What the tools wrote under names of their own goes into place before
    // anything looks at it; a corrected mux waits in its working folder for
    // its verdict, the first result in place until then.
    if (m_verification->correcting(m_currentJobId)) {
        shouldBeThere = correctedFileOf(m_verification->correction().result);
    } else {
        const bool placing = !m_placing.isEmpty();
        const QString unplaced = placeOutputs();
        if (!unplaced.isEmpty()) {
            const QString text = tr("Refusing to write: %1").arg(unplaced);
            reportRefusal(text);
            failRunStep(text);
            return;
        }
        // The names the results now stand under are on disk with the queue
        // before anything looks at them: a crash while they are checked
        // leaves files the restart can prove are the job's, not files that
        // came while it ran.
        if (placing) {
            keepClaimsThen([this, program] { outputsPlaced(program); });
            return;
        }
    }
    outputsPlaced(program);
}

void JobHandler::outputsPlaced(const QString &program)
{
    if (m_outputState.noFramesEncoded) {
        failWithoutFrames(program);
        return;
    }
    if (m_textSubtitleJob && !saveGrabbedSubtitle())
        return;
    // A step that writes the job's result is finished only with its
    // verdict: a list saved meanwhile shows it running, so that after a
    // crash it runs (and is checked) again.
    m_verdictDue = !shouldBeThere.isEmpty() && m_frameTimesTarget.isEmpty() && writesTheResult();
    if (!m_verdictDue)
        reportFinished(m_currentJob.output());
    if (!m_frameTimesTarget.isEmpty()) {
        writeFrameTimes();
        return;
    }
    if (shouldBeThere.isEmpty()) {
        sendMessage(JOBS, QStringLiteral("should be there is empty -> nothing to do, going to next job,..."));
        endStepWhole();
        startNextJob();
        return;
    }
    sendMessage(JOBS, QStringLiteral(" checking, should be there"), shouldBeThere);
    if (!checkOutputs())
        return;
    sendMessage(JOBS, QStringLiteral(" checking, output"), m_currentJob.output());
    // The further outputs of the whole job are measured once they exist;
    // by the last sub-job every one of them must be there.
    const QStringList outputs = splitExpectedOutputs(m_currentJob.output());
    for (int i = 1; i < outputs.size(); ++i) {
        const QString &part = outputs.at(i);
        if (!m_jobs.isEmpty() && !QFileInfo::exists(part)) {
            sendMessage(JOBS, QStringLiteral(" not there yet"), part);
            continue;
        }
        if (!checkOutputSize(part)) {
            sendMessage(INFO, tr("aborting since output doesn't exist,.."));
            return;
        }
    }
    if (startResultLengthCheck())
        return;
    if (prepareResultCheck(false)) {
        m_verification->start();
        return;
    }
    actOn(m_verification->notChecked(verificationStep()));
}

void JobHandler::endStepWhole()
{
    m_stepEnded = true;
    m_written.stampStep(m_currentJobId, m_folders);
    publishFileRecord();
}
