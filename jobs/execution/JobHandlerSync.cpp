// What the job does with the verdict of its result's check: goes on, goes
// on with a warning, corrects the muxing once, or fails.
#include "jobs/execution/JobHandler.h"

#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/ConsoleOutput.h"
#include "core/messaging/Messaging.h"
#include "jobs/execution/ExpectedOutputs.h"
#include "jobs/execution/ResultRules.h"
#include "jobs/execution/SyncEstimation.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The first file a call reads that no step of the job writes and that lies
// outside its temporary folders: the user's input, also where it stands in
// the output folder.
QString sourceFile(const QString &call, const JobFiles::Folders &folders, const QStringList &written)
{
    for (const QString &command : CommandText::splitOutsideQuotes(call, CommandText::chainSeparator())) {
        for (const QString &argument : CommandText::splitArguments(command)) {
            if (!argument.startsWith(QLatin1Char('/')) || argument.startsWith(QLatin1String("/dev/"))
                || argument.startsWith(QLatin1String("/proc/")))
                continue;
            const QString path = QDir::cleanPath(argument);
            if (QFileInfo(path).isFile() && !folders.inTempFolder(path) && !written.contains(path))
                return path;
        }
    }
    return QString();
}

// Whether a call names path among its arguments.
bool readsFile(const QString &call, const QString &path)
{
    for (const QString &command : CommandText::splitOutsideQuotes(call, CommandText::chainSeparator())) {
        for (const QString &argument : CommandText::splitArguments(command)) {
            if (argument.startsWith(QLatin1Char('/')) && QDir::cleanPath(argument) == path)
                return true;
        }
    }
    return false;
}

} // namespace

void JobHandler::noteSyncSource(const QList<Job> &jobs)
{
    m_syncSource.clear();
    m_syncSkipped.clear();
    m_syncCut = SyncEstimation::CutStart();
    m_correction = SyncCorrection();
    // What any step writes is no source, wherever it lies.
    QStringList written;
    for (const Job &job : jobs) {
        for (const QString &file : JobFiles::filesNamedForWriting(
                 CommandText::splitOutsideQuotes(job.call(), CommandText::chainSeparator())))
            written << QDir::cleanPath(file);
        for (const QString &file : splitExpectedOutputs(job.output()) + splitExpectedOutputs(job.subJobOutput()))
            written << QDir::cleanPath(unquotePath(file));
    }
    // The input the job's analysis read, where the record of the step
    // that writes the result names it: the source wherever a step reads
    // it, not what a call names first (a qpfile, a subtitle given ahead of
    // the input).
    QString analysed;
    for (const Job &job : jobs) {
        const QString named = ResultCheck::expectationsFrom(job.options()).source;
        if (!named.isEmpty()) {
            const QString path = QDir::cleanPath(named);
            if (QFileInfo(path).isFile() && !m_folders.inTempFolder(path) && !written.contains(path))
                analysed = path;
        }
    }
    // The video steps read the source; where the picture is passed
    // through, the audio or muxing steps do. Where no step names the
    // analysed input (a record of an older list), the first file a step
    // reads that no step writes.
    for (const bool byName : {true, false}) {
        if (byName && analysed.isEmpty())
            continue;
        for (const char *kind : {"_video", "_audio", "_muxing"}) {
            for (const Job &job : jobs) {
                if (!job.id().endsWith(QLatin1String(kind)))
                    continue;
                const QString file = !byName                          ? sourceFile(job.call(), m_folders, written)
                                     : readsFile(job.call(), analysed) ? analysed
                                                                       : QString();
                if (file.isEmpty())
                    continue;
                const SyncEstimation::CutStart start = SyncEstimation::cutStart(job.call());
                if (!start.known) {
                    m_syncSkipped = tr("%1 of %2 can't be placed in the source").arg(start.unknownWhy, job.id());
                    return;
                }
                m_syncSource = file;
                m_syncCut = start;
                sendMessage(JOBS, QStringLiteral("sync source"),
                            file + QStringLiteral(" from ") + QString::number(start.seconds, 'f', 3)
                                + QStringLiteral(" s, frame %1, chapter %2").arg(start.frames).arg(start.chapter));
                return;
            }
        }
    }
    m_syncSkipped = tr("no step of the job reads a source outside the job's folders");
}

bool JobHandler::startResultCheck()
{
    m_resultCheck = newResultCheck(false);
    if (!m_resultCheck)
        return false;
    m_resultCheck->start();
    return true;
}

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
        return output || !m_folders.inTempFolder(shouldBeThere) || checkingCorrection();
    // A job without a muxing step: the step that writes its output.
    for (const Job &job : qAsConst(m_jobs)) {
        if (job.id().endsWith(QLatin1String("_muxing")))
            return false;
    }
    return output;
}

bool JobHandler::checkingCorrection() const
{
    return m_correction.active() && m_correction.step == m_currentJobId && shouldBeThere == m_correction.corrected;
}

ResultCheck *JobHandler::newResultCheck(bool resultProbedByCaller)
{
    const QString result = shouldBeThere;
    m_uncheckedReason.clear();
    if (!writesTheResult() || !isProbedResult(result))
        return nullptr;
    const QString shown = QDir::toNativeSeparators(result);
    QString ffmpeg = m_currentJob.toolPath(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        ffmpeg = Platform::findExecutable(QStringLiteral("ffmpeg"));
    const QString ffprobe = ffprobePath();
    if (ffmpeg.isEmpty() || ffprobe.isEmpty()) {
        m_uncheckedReason = tr("its sync could not be checked: there is no ffmpeg and ffprobe");
        return nullptr;
    }
    if (analysisGaveUpOn(ffprobe) || analysisGaveUpOn(ffmpeg)) {
        m_uncheckedReason =
            tr("its sync could not be checked: a tool stopped answering on the job's input in its analysis");
        return nullptr;
    }
    ResultCheck::Request request;
    request.sync.ffmpeg = ffmpeg;
    request.sync.ffprobe = ffprobe;
    request.sync.source = m_syncSource;
    request.sync.noSource = m_syncSkipped;
    request.sync.result = result;
    request.sync.sourceStart = m_syncCut.seconds;
    request.sync.sourceStartFrames = m_syncCut.frames;
    request.sync.sourceStartChapter = m_syncCut.chapter;
    request.sync.expectedLength = m_expectedLengths.video;
    request.sync.resultProbedByCaller = resultProbedByCaller;
    bool known = false;
    const Platform::ProcessPriority priority = priorityForLevel(m_priority, &known);
    request.sync.priority = known ? priority : Platform::ProcessPriority::Normal;
    // What the job was to make, as its muxing record carries it; the
    // subtitle files the muxing reads are tracks it was to carry too.
    request.expected = ResultCheck::expectationsFrom(m_currentJob.options());
    const int subtitles = SyncEstimation::subtitleFilesRead(m_currentJob.call());
    if (subtitles > request.expected.subtitle)
        request.expected.subtitle = subtitles;
    // A split result is checked by its first part, which begins where the
    // source does; where the others begin is known to no probe.
    if (m_split) {
        request.sync.expectedLength = 0;
        m_splitNote = tr("its parts after the first were not checked");
    }
    auto *check = new ResultCheck(request, this);
    const quint64 step = m_stepNumber;
    connect(check, &ResultCheck::finished, this, [this, step](const ResultCheck::Verdict &verdict) {
        if (m_stopped || m_crashed || step != m_stepNumber || !m_resultCheck)
            return;
        m_resultCheck->deleteLater();
        m_resultCheck = nullptr;
        resultChecked(verdict);
    });
    sendMessage(JOBS, QStringLiteral("checking the sync of"),
                shown + QStringLiteral(" against ") + (m_syncSource.isEmpty() ? m_syncSkipped : m_syncSource));
    return check;
}

void JobHandler::finishStepWithWarning(const QString &text)
{
    // Said in the job's row and, by the queue, on the console: the result
    // stands, but nobody has seen it right.
    sendMessage(LOG | REPORT, m_reportPrefix + text);
    m_currentJob.setState(JobState::WARNING);
    emitUpdate(QStringLiteral("100 ### ") + text, JobState::WARNING);
    endStepWhole();
    startNextJob();
}

void JobHandler::failResult(const QString &text)
{
    m_correction = SyncCorrection();
    sendMessage(JOBS | REPORT, m_reportPrefix + text);
    abort(QStringLiteral("ERROR: ") + text);
}

void JobHandler::resultChecked(const ResultCheck::Verdict &verdict)
{
    if (checkingCorrection()) {
        correctionChecked(verdict);
        return;
    }
    const QString result = QDir::toNativeSeparators(shouldBeThere);
    for (const QString &note : verdict.notes)
        sendMessage(LOG | REPORT, m_reportPrefix + result + QStringLiteral(": ") + note + QLatin1Char('.'));
    const QString splitNote = m_splitNote;
    m_splitNote.clear();
    switch (verdict.kind) {
    case ResultCheck::Verdict::Right:
        sendMessage(LOG, tr("%1: %2.").arg(result, verdict.text));
        if (!splitNote.isEmpty() || !verdict.notes.isEmpty()) {
            QStringList said = verdict.notes;
            if (!splitNote.isEmpty())
                said.prepend(tr("the first part: %1; %2").arg(verdict.text, splitNote));
            finishStepWithWarning(tr("%1: %2.").arg(result, said.join(QStringLiteral("; "))));
            return;
        }
        endStepWhole();
        startNextJob();
        return;
    case ResultCheck::Verdict::NotKnown:
        finishStepWithWarning(tr("%1 was not checked: %2.").arg(result, verdict.text));
        return;
    case ResultCheck::Verdict::Wrong:
        break;
    }
    QString problem;
    QString corrected;
    const QString call = verdict.shiftMends() ? correctedCall(verdict, &corrected, &problem) : QString();
    if (!call.isEmpty()) {
        startCorrection(verdict, call, corrected);
        return;
    }
    if (verdict.withinFrame) {
        // A player shows it in sync: kept, and said where the user looks.
        sendMessage(LOG | REPORT | CONSOLE,
                    m_reportPrefix + tr("%1: %2, within a frame: kept.").arg(result, verdict.text));
        endStepWhole();
        startNextJob();
        return;
    }
    QString text = verdict.incomplete ? tr("%1 is not what the job was to make: %2").arg(result, verdict.text)
                                      : tr("%1 is out of sync: %2").arg(result, verdict.text);
    if (verdict.shiftMends())
        text += tr(" (%1)").arg(problem);
    failResult(text);
}

QString JobHandler::correctedCall(const ResultCheck::Verdict &verdict, QString *corrected, QString *problem) const
{
    if (m_correction.active() && m_correction.step == m_currentJobId) {
        *problem = tr("it was muxed again once already");
        return QString();
    }
    QString call = m_currentJob.call();
    for (int track = 0; track < verdict.shifts.size() && !call.isEmpty(); ++track) {
        if (verdict.shifts.at(track) != 0)
            call = SyncEstimation::withAudioMoved(call, track, verdict.shifts.at(track), verdict.streamKinds);
    }
    if (call.isEmpty()) {
        *problem = tr("the muxing call does not show where to correct it");
        return QString();
    }
    // The corrected mux writes a name of its own in the job's temporary
    // folder; the result is replaced only once that has passed its check.
    const QString temp = unquotePath(m_currentJob.tempPath());
    const QFileInfo result(shouldBeThere);
    if (temp.isEmpty() || !QFileInfo(temp).isDir()) {
        *problem = tr("the job has no temporary folder to mux again into");
        return QString();
    }
    *corrected = QDir(temp).filePath(result.completeBaseName() + QStringLiteral("_resynced.") + result.suffix());
    if (QFileInfo::exists(*corrected) || QFileInfo(*corrected).isSymLink())
        *corrected = freeFileName(*corrected);
    call = SyncEstimation::withOutput(call, shouldBeThere, *corrected);
    if (call.isEmpty())
        *problem = tr("the muxing call does not name its result where it can be changed");
    return call;
}

void JobHandler::startCorrection(const ResultCheck::Verdict &verdict, const QString &call, const QString &corrected)
{
    const QString result = QDir::toNativeSeparators(shouldBeThere);
    m_correction.step = m_currentJobId;
    m_correction.result = shouldBeThere;
    m_correction.corrected = corrected;
    m_correction.figures = verdict.text;
    m_correction.firstKeepable = verdict.withinFrame;
    sendMessage(LOG | REPORT | CONSOLE,
                m_reportPrefix + tr("%1: %2. Muxing again with the sound moved.").arg(result, verdict.text));
    sendMessage(JOBS, QStringLiteral("corrected muxing call"), call);
    // The first result is the job's and whole; it stays until the one muxed
    // again has passed.
    endStepWhole();
    Job again = m_currentJob;
    again.setCall(call);
    m_jobs.prepend(again);
    startNextJob();
}

bool JobHandler::replaceResult(const QString &from, const QString &to, QString *problem)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    // One rename replaces the result whole; across file systems a copy
    // beside it is renamed over it, so the result is never missing.
    if (std::rename(source.constData(), target.constData()) != 0) {
        if (errno != EXDEV) {
            *problem = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        const QString beside = freeFileName(to + QStringLiteral(".part"));
        if (!QFile::copy(from, beside)) {
            *problem = tr("it could not be copied beside the result");
            QFile::remove(beside);
            return false;
        }
        if (std::rename(QFile::encodeName(beside).constData(), target.constData()) != 0) {
            *problem = QString::fromLocal8Bit(std::strerror(errno));
            QFile::remove(beside);
            return false;
        }
        QFile::remove(from);
    }
    m_written.forget(from);
    m_written.forget(to);
    m_written.noteWritten(m_currentJobId, to, m_stepSinceMs);
    return true;
}

void JobHandler::correctionChecked(const ResultCheck::Verdict &verdict)
{
    const SyncCorrection correction = m_correction;
    m_correction = SyncCorrection();
    const QString result = QDir::toNativeSeparators(correction.result);
    if (verdict.kind == ResultCheck::Verdict::Wrong) {
        // What was muxed again goes; the first result stays only where a
        // player shows it in sync.
        discardOwnOutputs(unfinishedStepOutputs());
        shouldBeThere = correction.result;
        if (correction.firstKeepable) {
            finishStepWithWarning(tr("%1: %2; muxing again with the sound moved did not mend it (%3): the first "
                                     "result is kept, it is off by less than a frame")
                                      .arg(result, correction.figures, verdict.text));
            return;
        }
        failResult(tr("%1 is out of sync: %2 (after muxing again with the measured delay: %3)")
                       .arg(result, correction.figures, verdict.text));
        return;
    }
    QString problem;
    if (!replaceResult(correction.corrected, correction.result, &problem)) {
        discardOwnOutputs(unfinishedStepOutputs());
        shouldBeThere = correction.result;
        const QString text = tr("%1: %2; what was muxed again with the sound moved could not replace it (%3)")
                                 .arg(result, correction.figures, problem);
        if (correction.firstKeepable)
            finishStepWithWarning(text + tr(": the first result is kept, it is off by less than a frame"));
        else
            failResult(text);
        return;
    }
    shouldBeThere = correction.result;
    if (verdict.kind == ResultCheck::Verdict::NotKnown) {
        finishStepWithWarning(tr("%1 was muxed again with the sound moved (%2), and then was not checked: %3.")
                                  .arg(result, correction.figures, verdict.text));
        return;
    }
    sendMessage(LOG | REPORT | CONSOLE,
                m_reportPrefix + tr("%1 was muxed again with the sound moved: %2.").arg(result, verdict.text));
    endStepWhole();
    startNextJob();
}

bool JobHandler::correctionFailed(const QString &why)
{
    if (!m_correction.active() || m_correction.step != m_currentJobId)
        return false;
    const SyncCorrection correction = m_correction;
    m_correction = SyncCorrection();
    const QString result = QDir::toNativeSeparators(correction.result);
    dropProcess(unfinishedStepOutputs());
    killAll();
    shouldBeThere = correction.result;
    if (!correction.firstKeepable) {
        sendMessage(LOG | REPORT | CONSOLE, m_reportPrefix + tr("%1 is out of sync: %2, and muxing again with the "
                                                                "sound moved failed: %3")
                                                                 .arg(result, correction.figures, why));
        return false;
    }
    // The failure ended the step's tools; the job goes on with the result
    // it had.
    m_crashed = false;
    m_stopped = false;
    m_outputState.aborted = false;
    m_outputState.stopped = false;
    m_stepEnded = false;
    finishStepWithWarning(tr("%1: %2; muxing again with the sound moved failed (%3): the first result is kept, it "
                             "is off by less than a frame")
                              .arg(result, correction.figures, why));
    return true;
}

void JobHandler::afterLengthCheck()
{
    if (startResultCheck())
        return;
    resultNotChecked();
}

void JobHandler::afterLengthCheck(bool probeRead, const QByteArray &probe)
{
    if (m_resultCheck) {
        m_resultCheck->resultProbed(probeRead, probe);
        return;
    }
    // Where a check applied, it was started beside the length check.
    resultNotChecked();
}

void JobHandler::resultNotChecked()
{
    const QString reason = m_uncheckedReason;
    m_uncheckedReason.clear();
    if (!reason.isEmpty()) {
        finishStepWithWarning(tr("%1 was not checked: %2.").arg(QDir::toNativeSeparators(shouldBeThere), reason));
        return;
    }
    endStepWhole();
    startNextJob();
}
