// The job handler's side of its result's check: it hands the verification
// what the step made and carries out the one outcome it gets back.
#include "jobs/execution/JobHandler.h"

#include "core/helpers/PathHelpers.h"
#include "core/messaging/Messaging.h"
#include "jobs/execution/ExpectedOutputs.h"
#include "jobs/execution/ResultRules.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>

bool JobHandler::writesTheResult() const
{
    // The job's output (or the first part of it split), wherever it lies:
    // a job that keeps its intermediate files has its temporary folder in
    // the output folder.
    const QString written = QDir::cleanPath(shouldBeThere);
    bool output = false;
    for (const QString &name : splitExpectedOutputs(m_currentJob.output())) {
        const QString path = QDir::cleanPath(unquotePath(name));
        output = output || path == written || QDir::cleanPath(ResultRules::firstSplitFile(path)) == written;
    }
    if (m_currentJobId.endsWith(QLatin1String("_muxing")))
        return output || !m_folders.inTempFolder(shouldBeThere) || m_verification->correcting(m_currentJobId);
    // A job without a muxing step: the step that writes its output.
    for (const Job &job : qAsConst(m_jobs)) {
        if (job.id().endsWith(QLatin1String("_muxing")))
            return false;
    }
    return output;
}

ResultVerification::Step JobHandler::verificationStep() const
{
    ResultVerification::Step step;
    step.id = m_currentJobId;
    step.call = m_currentJob.call();
    step.options = m_currentJob.options();
    step.result = shouldBeThere;
    // A corrected mux is named by the plan's result, which the
    // verification holds.
    step.shown = QDir::toNativeSeparators(shouldBeThere);
    step.reportPrefix = m_reportPrefix;
    step.split = m_split;
    step.ffmpeg = m_currentJob.toolPath(QStringLiteral("ffmpeg"));
    if (step.ffmpeg.isEmpty())
        step.ffmpeg = Platform::findExecutable(QStringLiteral("ffmpeg"));
    step.ffprobe = ffprobePath();
    step.toolsGaveUp = (!step.ffprobe.isEmpty() && analysisGaveUpOn(step.ffprobe))
                       || (!step.ffmpeg.isEmpty() && analysisGaveUpOn(step.ffmpeg));
    bool known = false;
    const Platform::ProcessPriority priority = priorityForLevel(m_priority, &known);
    step.priority = known ? priority : Platform::ProcessPriority::Normal;
    return step;
}

bool JobHandler::prepareResultCheck(bool probedByCaller)
{
    if (!writesTheResult() || !isProbedResult(shouldBeThere))
        return false;
    return m_verification->prepare(verificationStep(), probedByCaller);
}

QString JobHandler::correctedFileOf(const QString &result) const
{
    const QString wanted = QDir::cleanPath(result);
    for (auto it = m_placing.cbegin(); it != m_placing.cend(); ++it) {
        const QString placed = QDir::cleanPath(it.value());
        if (placed == wanted)
            return it.key();
        if (QDir::cleanPath(ResultRules::firstSplitFile(placed)) == wanted)
            return ResultRules::firstSplitFile(it.key());
    }
    return result;
}

void JobHandler::finishStep()
{
    if (m_verdictDue)
        reportFinished(m_currentJob.output());
    m_verdictDue = false;
    endStepWhole();
    startNextJob();
}

void JobHandler::finishStepWithWarnings(const QStringList &warnings)
{
    if (m_verdictDue)
        reportFinished(m_currentJob.output());
    m_verdictDue = false;
    // The result stands, but nobody has seen it right: each warning is a
    // line of the job's report, and goes to the queue as a line of its own
    // (the record keeps a line break as it keeps any text), so that the row
    // and the console can show them one by one.
    for (const QString &warning : warnings)
        sendMessage(LOG | REPORT, m_reportPrefix + warning);
    m_currentJob.setState(JobState::WARNING);
    emitUpdate(QStringLiteral("100 ### ") + warnings.join(QLatin1Char('\n')), JobState::WARNING);
    endStepWhole();
    startNextJob();
}

void JobHandler::failResult(const QString &text)
{
    m_verification->forgetCorrection();
    sendMessage(JOBS | REPORT, m_reportPrefix + text);
    abort(QStringLiteral("ERROR: ") + text);
}

void JobHandler::actOn(const ResultVerification::Outcome &given)
{
    using Outcome = ResultVerification::Outcome;
    Outcome outcome = given;
    if (outcome.correctedFile != Outcome::NoCorrectedFile) {
        // The correction has ended: no restart goes on with it.
        forgetSavedPlan();
        shouldBeThere = outcome.correction.result;
        if (outcome.correctedFile == Outcome::DropCorrected) {
            // What was muxed again goes with its working folder; the first
            // result stays as it is.
            dropWorkingFolders();
        } else {
            // In place by the rule of every output: over the first result
            // while it is the job's, beside whatever was put there meanwhile.
            const QString unplaced = placeOutputs();
            if (!unplaced.isEmpty()) {
                reportRefusal(tr("Refusing to write: %1").arg(unplaced));
                dropWorkingFolders();
                outcome = m_verification->correctionNotPlaced(outcome, unplaced);
            }
        }
    }
    switch (outcome.kind) {
    case Outcome::Finished:
    case Outcome::FinishedWithWarnings:
        if (outcome.warnings.isEmpty())
            finishStep();
        else
            finishStepWithWarnings(outcome.warnings);
        return;
    case Outcome::Failed:
        failResult(outcome.reason);
        return;
    case Outcome::RunCorrected: {
        // The first result is the job's and whole; it stays until the one
        // muxed again has passed. The step is not finished meanwhile.
        endStepWhole();
        Job again = m_currentJob;
        again.setCall(outcome.call);
        // Kept with the queue: a job ended meanwhile goes on with it.
        again.setOptions(ResultVerification::withPlan(again.options(), outcome.correction));
        emit optionsChanged(again.id(), again.options());
        m_jobs.prepend(again);
        startNextJob();
        return;
    }
    }
}

void JobHandler::forgetSavedPlan()
{
    const QString options = ResultVerification::withoutPlan(m_currentJob.options());
    if (options == m_currentJob.options())
        return;
    m_currentJob.setOptions(options);
    emit optionsChanged(m_currentJobId, options);
}

bool JobHandler::correctionFailed(const QString &why)
{
    if (!m_verification->correcting(m_currentJobId))
        return false;
    const ResultVerification::Outcome outcome = m_verification->correctionFailed(why);
    forgetSavedPlan();
    dropProcess(unfinishedStepOutputs());
    killAll();
    dropWorkingFolders();
    shouldBeThere = outcome.correction.result;
    if (outcome.kind == ResultVerification::Outcome::Failed)
        return false;
    // The failure ended the step's tools; the job goes on with the result
    // it had.
    m_crashed = false;
    m_stopped = false;
    m_outputState.aborted = false;
    m_outputState.stopped = false;
    m_stepEnded = false;
    finishStepWithWarnings(outcome.warnings);
    return true;
}
