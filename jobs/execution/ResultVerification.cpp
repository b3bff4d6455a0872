#include "jobs/execution/ResultVerification.h"

#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/ProgramFiles.h"
#include "core/messaging/ConsoleOutput.h"
#include "core/messaging/Messaging.h"
#include "core/process/ToolCallQueries.h"
#include "jobs/creation/LinkedPartsJoin.h"
#include "jobs/execution/ExpectedOutputs.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

// The files a call takes as its own (a plain argument, ffmpeg's -i) and
// reads, absolute, in call order: not a chapter, tag or frame-type file an
// option names, nor an attachment, which are no source.
QStringList filesRead(const QString &call)
{
    QStringList files;
    for (const CommandText::Command &command : ToolArguments::chainCommands(call)) {
        for (const ToolArguments::FileArgument &file : ToolArguments::fileArguments(command.program, command.arguments)) {
            if (!file.written && file.path.startsWith(QLatin1Char('/')) && !file.path.startsWith(QLatin1String("/dev/"))
                && !file.path.startsWith(QLatin1String("/proc/")))
                files << QDir::cleanPath(file.path);
        }
    }
    return files;
}

// Whether a call reads path for any purpose but putting it into its result
// as it is.
bool readsFile(const QString &call, const QString &path)
{
    for (const CommandText::Command &command : ToolArguments::chainCommands(call)) {
        const ToolArguments::Reading reading = ToolArguments::read(command.program, command.arguments);
        for (const QString &file : reading.inputs) {
            if (QDir::cleanPath(file) == path && !reading.intoResult.contains(file))
                return true;
        }
    }
    return false;
}

// The first file a call reads that no step of the job writes and that lies
// outside its temporary folders: the user's input, also where it stands in
// the output folder.
QString sourceFile(const QString &call, const JobFiles::Folders &folders, const QStringList &written)
{
    for (const QString &path : filesRead(call)) {
        if (QFileInfo(path).isFile() && !folders.inTempFolder(path) && !written.contains(path))
            return path;
    }
    return QString();
}

ResultVerification::Outcome finished(const QStringList &warnings = QStringList())
{
    ResultVerification::Outcome outcome;
    outcome.kind = warnings.isEmpty() ? ResultVerification::Outcome::Finished
                                      : ResultVerification::Outcome::FinishedWithWarnings;
    outcome.warnings = warnings;
    return outcome;
}

ResultVerification::Outcome failed(const QString &reason)
{
    ResultVerification::Outcome outcome;
    outcome.kind = ResultVerification::Outcome::Failed;
    outcome.reason = reason;
    return outcome;
}

} // namespace

ResultVerification::ResultVerification(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<ResultVerification::Outcome>();
}

void ResultVerification::takeJob(const QList<Job> &jobs, const JobFiles::Folders &folders)
{
    // Handed the same job again (its finished steps besides), a correction
    // found already is not said twice.
    const QString resumed = m_plan.step;
    findSource(jobs, folders);
    resumeCorrection(jobs, resumed);
}

void ResultVerification::findSource(const QList<Job> &jobs, const JobFiles::Folders &folders)
{
    stop();
    m_syncSource.clear();
    m_syncSkipped.clear();
    m_syncCut = SyncEstimation::CutStart();
    m_plan = CorrectionPlan();
    m_expectedLengths = ResultRules::ExpectedLengths();
    m_stepCalls.clear();
    for (const Job &job : jobs)
        m_stepCalls.append({job.id(), job.call()});
    for (const Job &job : jobs)
        ResultRules::noteRecordLength(m_expectedLengths, job.id(), job.length());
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
    // A disc's title (a DVD's VIDEO_TS folder) is played from several
    // files by its own tables: none of them is the title to compare with.
    QString disc;
    for (const Job &job : jobs) {
        const QString named = ResultCheck::expectationsFrom(job.options()).source;
        if (!named.isEmpty()) {
            const QString path = QDir::cleanPath(named);
            const QFileInfo info(path);
            if (info.isFile() && !folders.inTempFolder(path) && !written.contains(path))
                analysed = path;
            else if (info.isDir())
                disc = path;
        }
    }
    // A film in linked parts is read whole from the file its first step
    // joins them into, which every later step reads in its place.
    for (const Job &job : jobs) {
        if (analysed.isEmpty() || Job::kindOf(job.id()) != LinkedPartsJoin::stepKind()
            || !LinkedPartsJoin::reads(job.call(), analysed))
            continue;
        const CommandText::Command join = CommandText::parse(job.call());
        const QStringList made = ToolArguments::madeFiles(join.program, join.arguments);
        if (made.size() == 1 && folders.inTempFolder(QDir::cleanPath(made.first())))
            analysed = QDir::cleanPath(made.first());
        break;
    }
    // Nor is any other file a step reads, a sound file added beside it.
    if (analysed.isEmpty() && !disc.isEmpty()) {
        m_syncSkipped =
            tr("the source is a title of the disc in %1, no one file to compare with").arg(QDir::toNativeSeparators(disc));
        return;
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
                const QString file = !byName                          ? sourceFile(job.call(), folders, written)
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

void ResultVerification::resumeCorrection(const QList<Job> &jobs, const QString &said)
{
    // A muxing step saved while it was corrected goes on with its plan,
    // where every step before it finished and the first result stands.
    for (int i = 0; i < jobs.size(); ++i) {
        const Job &job = jobs.at(i);
        if (!job.id().endsWith(QLatin1String("_muxing")))
            continue;
        const CorrectionPlan plan = planOf(job.id(), job.options());
        if (!plan.active() || (job.state() != JobState::WAITING && job.state() != JobState::STOPPED)
            || !QFileInfo(plan.result).isFile())
            continue;
        bool earlierFinished = true;
        for (int j = 0; j < i; ++j)
            earlierFinished = earlierFinished && jobs.at(j).state() == JobState::FINISHED;
        if (!earlierFinished)
            continue;
        m_plan = plan;
        if (plan.step != said)
            sendMessage(LOG | REPORT | CONSOLE, tr("%1: %2. The job goes on muxing it again with the sound moved.")
                                                .arg(QDir::toNativeSeparators(plan.result), plan.figures));
        return;
    }
}

bool ResultVerification::prepare(const Step &step, bool probedByCaller)
{
    stop();
    m_step = step;
    m_uncheckedReason.clear();
    m_splitNote.clear();
    if (step.ffmpeg.isEmpty() || step.ffprobe.isEmpty()) {
        m_uncheckedReason = tr("its sync could not be checked: there is no ffmpeg and ffprobe");
        return false;
    }
    if (step.toolsGaveUp) {
        m_uncheckedReason =
            tr("its sync could not be checked: a tool stopped answering on the job's input in its analysis");
        return false;
    }
    ResultCheck::Request request;
    request.sync.ffmpeg = step.ffmpeg;
    request.sync.ffprobe = step.ffprobe;
    request.sync.source = m_syncSource;
    request.sync.noSource = m_syncSkipped;
    request.sync.result = step.result;
    request.sync.sourceStart = m_syncCut.seconds;
    request.sync.sourceStartFrames = m_syncCut.frames;
    request.sync.sourceStartChapter = m_syncCut.chapter;
    request.sync.expectedLength = m_expectedLengths.video;
    request.sync.resultProbedByCaller = probedByCaller;
    request.sync.priority = step.priority;
    // What the job was to make, as its muxing record carries it; the
    // subtitle files the muxing reads are tracks it was to carry too.
    request.expected = ResultCheck::expectationsFrom(step.options);
    // The calls up to the step's own (as it runs: a correction's moves the
    // sound only), which tell what it copies from the source. A subtitle
    // the program took out of the source while it analysed it is no step's
    // output: the call that took it out stands first, where the file is
    // still as that call wrote it.
    for (const CommandText::Command &command : ToolArguments::chainCommands(step.call)) {
        for (const ToolArguments::FileArgument &file : ToolArguments::fileArguments(command.program, command.arguments)) {
            const QString made = file.written ? QString() : ProgramFiles::madeBy(file.path);
            if (!made.isEmpty() && !request.expected.stepCalls.contains(made))
                request.expected.stepCalls << made;
        }
    }
    for (const auto &[id, call] : qAsConst(m_stepCalls)) {
        if (id == step.id)
            break;
        request.expected.stepCalls << call;
    }
    request.expected.stepCalls << step.call;
    const int subtitles = SyncEstimation::subtitleFilesRead(step.call);
    if (subtitles > request.expected.subtitle)
        request.expected.subtitle = subtitles;
    // A split result is checked by its first part, which begins where the
    // source does; where the others begin is known to no probe.
    if (step.split) {
        request.sync.expectedLength = 0;
        request.sync.firstPart = true;
        m_splitNote = tr("its parts after the first were not checked");
    }
    m_check = new ResultCheck(request, this);
    connect(m_check, &ResultCheck::finished, this, [this](const ResultCheck::Verdict &verdict) {
        if (!m_check)
            return;
        m_check->deleteLater();
        m_check = nullptr;
        checked(verdict);
    });
    sendMessage(JOBS, QStringLiteral("checking the sync of"),
                step.result + QStringLiteral(" against ") + (m_syncSource.isEmpty() ? m_syncSkipped : m_syncSource));
    return true;
}

void ResultVerification::start()
{
    if (m_check)
        m_check->start();
}

bool ResultVerification::comparesLength(const Step &step) const
{
    return step.id.endsWith(QLatin1String("_muxing")) && !step.split && m_expectedLengths.video > 0
           && !correcting(step.id);
}

QStringList ResultVerification::resultProbeArguments(const QString &result) const
{
    return m_check ? m_check->resultProbeArguments() : ResultRules::probeArguments(result);
}

void ResultVerification::lengthProbed(const Step &step, bool read, const QByteArray &probe, bool inputChanged)
{
    QString refusal;
    if (read) {
        QString notice;
        // Whether the input is still the one analysed decides whether a
        // short picture is said to come from it.
        refusal = ResultRules::lengthRefusal(m_expectedLengths, ResultRules::readProbedLengths(probe), step.result,
                                             &notice, inputChanged);
        if (!notice.isEmpty())
            sendMessage(LOG | REPORT, step.reportPrefix + notice);
    }
    if (!refusal.isEmpty()) {
        // Proven wrong by its lengths: what else the check finds changes
        // nothing.
        stop();
        emit decided(failed(refusal));
        return;
    }
    if (m_check) {
        m_check->resultProbed(read, probe);
        return;
    }
    // Where a check applied, it was started beside the probe.
    emit decided(notChecked(step));
}

void ResultVerification::stop()
{
    if (!m_check)
        return;
    ResultCheck *check = m_check;
    m_check = nullptr;
    QObject::disconnect(check, nullptr, this, nullptr);
    check->stop();
    check->deleteLater();
}

bool ResultVerification::correcting(const QString &stepId) const
{
    return m_plan.active() && m_plan.step == stepId;
}

bool ResultVerification::correctionWrites(const QString &stepId, const QString &path) const
{
    if (!correcting(stepId) || path.isEmpty())
        return false;
    const QString file = QDir::cleanPath(path);
    const QString result = QDir::cleanPath(m_plan.result);
    return file == result || QDir::cleanPath(ResultRules::firstSplitFile(file)) == result;
}

ResultVerification::Outcome ResultVerification::notChecked(const Step &step)
{
    const QString reason = step.id == m_step.id ? m_uncheckedReason : QString();
    m_uncheckedReason.clear();
    m_step = step;
    if (correcting(m_step.id)) {
        // What was muxed again can't be judged: it does not take the place
        // of the first result.
        ResultCheck::Verdict unknown;
        unknown.text = reason;
        return correctionVerdict(unknown);
    }
    if (reason.isEmpty())
        return finished();
    return finished({tr("%1 was not checked: %2.").arg(step.shown, reason)});
}

void ResultVerification::checked(const ResultCheck::Verdict &verdict)
{
    emit decided(correcting(m_step.id) ? correctionVerdict(verdict) : firstVerdict(verdict));
}

QString ResultVerification::correctedCall(const QString &call, const QVector<Shift> &shifts,
                                          const QStringList &streamKinds)
{
    QString corrected = call;
    for (const Shift &shift : shifts) {
        if (corrected.isEmpty())
            break;
        if (shift.milliseconds != 0)
            corrected = SyncEstimation::withAudioMoved(corrected, shift.audioTrack, shift.milliseconds, streamKinds);
    }
    return corrected;
}

ResultVerification::Outcome ResultVerification::firstVerdict(const ResultCheck::Verdict &verdict)
{
    const QString &result = m_step.shown;
    for (const QString &note : verdict.notes + verdict.unchecked)
        sendMessage(LOG | REPORT, m_step.reportPrefix + result + QStringLiteral(": ") + note + QLatin1Char('.'));
    const QString splitNote = m_splitNote;
    m_splitNote.clear();
    switch (verdict.kind) {
    case ResultCheck::Verdict::Right: {
        sendMessage(LOG, tr("%1: %2.").arg(result, verdict.text));
        QStringList said = verdict.notes;
        if (!splitNote.isEmpty())
            said.prepend(tr("the first part: %1; %2").arg(verdict.text, splitNote));
        if (said.isEmpty())
            return finished();
        return finished({tr("%1: %2.").arg(result, said.join(QStringLiteral("; ")))});
    }
    case ResultCheck::Verdict::NotKnown:
        return finished({tr("%1 was not checked: %2.").arg(result, verdict.text)});
    case ResultCheck::Verdict::Wrong:
        break;
    }
    // The plan: which shift on which track.
    QVector<Shift> shifts;
    for (int track = 0; track < verdict.shifts.size(); ++track) {
        if (verdict.shifts.at(track) != 0)
            shifts.append(Shift{track, verdict.shifts.at(track)});
    }
    QString problem;
    QString call;
    if (verdict.shiftMends()) {
        call = correctedCall(m_step.call, shifts, verdict.streamKinds);
        const bool delayed =
            std::any_of(shifts.cbegin(), shifts.cend(), [](const Shift &shift) { return shift.milliseconds > 0; });
        if (call.isEmpty())
            problem = delayed && m_step.result.endsWith(QLatin1String(".avi"), Qt::CaseInsensitive)
                          ? tr("an AVI keeps no delay before its sound, so muxing again can't mend it")
                          : tr("the muxing call does not show where to correct it");
    }
    if (!call.isEmpty()) {
        m_plan.step = m_step.id;
        m_plan.result = m_step.result;
        m_plan.shifts = shifts;
        m_plan.figures = verdict.text;
        m_plan.firstKeepable = verdict.withinFrame;
        m_plan.streamKinds = verdict.streamKinds;
        sendMessage(LOG | REPORT | CONSOLE,
                    m_step.reportPrefix + tr("%1: %2. Muxing again with the sound moved.").arg(result, verdict.text));
        sendMessage(JOBS, QStringLiteral("corrected muxing call"), call);
        Outcome outcome;
        outcome.kind = Outcome::RunCorrected;
        outcome.call = call;
        outcome.correction = m_plan;
        return outcome;
    }
    if (verdict.withinFrame) {
        // A player shows it in sync: kept, and said where the user looks.
        sendMessage(LOG | REPORT | CONSOLE,
                    m_step.reportPrefix + tr("%1: %2, within a frame: kept.").arg(result, verdict.text));
        return finished();
    }
    QString text = verdict.incomplete ? tr("%1 is not what the job was to make: %2").arg(result, verdict.text)
                                      : tr("%1 is out of sync: %2").arg(result, verdict.text);
    if (verdict.shiftMends())
        text += tr(" (%1)").arg(problem);
    return failed(text);
}

ResultVerification::Outcome ResultVerification::correctionVerdict(const ResultCheck::Verdict &verdict)
{
    const CorrectionPlan plan = m_plan;
    m_plan = CorrectionPlan();
    const QString result = QDir::toNativeSeparators(plan.result);
    Outcome outcome;
    if (verdict.kind == ResultCheck::Verdict::Right) {
        // Only a corrected result proven right takes the first one's place.
        sendMessage(LOG | REPORT | CONSOLE,
                    m_step.reportPrefix + tr("%1 was muxed again with the sound moved: %2.").arg(result, verdict.text));
        outcome = finished();
        outcome.correctedFile = Outcome::PlaceCorrected;
        outcome.correction = plan;
        return outcome;
    }
    // What was muxed again goes; the first result stays only where a player
    // shows it in sync.
    const QString again = verdict.kind == ResultCheck::Verdict::Wrong
                              ? tr("muxing again with the sound moved did not mend it (%1)").arg(verdict.text)
                              : tr("what was muxed again with the sound moved could not be checked (%1)")
                                    .arg(verdict.text.isEmpty() ? tr("no check applies") : verdict.text);
    if (plan.firstKeepable) {
        outcome = finished({tr("%1: %2; %3: the first result is kept, it is off by less than a frame")
                                .arg(result, plan.figures, again)});
    } else if (verdict.kind == ResultCheck::Verdict::Wrong) {
        outcome = failed(tr("%1 is out of sync: %2 (after muxing again with the measured delay: %3)")
                             .arg(result, plan.figures, verdict.text));
    } else {
        outcome = failed(tr("%1 is out of sync: %2; %3").arg(result, plan.figures, again));
    }
    outcome.correctedFile = Outcome::DropCorrected;
    outcome.correction = plan;
    return outcome;
}

namespace {

const char *const shiftsKey = "correctionShifts=";
const char *const kindsKey = "correctionKinds=";
const char *const resultKey = "correctionResult=";
const char *const figuresKey = "correctionFigures=";
const char *const keepableKey = "correctionKeepable=";

bool isPlanPart(const QString &part)
{
    for (const char *key : {shiftsKey, kindsKey, resultKey, figuresKey, keepableKey}) {
        if (part.startsWith(QLatin1String(key)))
            return true;
    }
    return false;
}

} // namespace

QString ResultVerification::withoutPlan(const QString &options)
{
    QStringList kept;
    for (const QString &part : options.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (!isPlanPart(part))
            kept << part;
    }
    return kept.join(QLatin1Char(';'));
}

QString ResultVerification::withPlan(const QString &options, const CorrectionPlan &plan)
{
    QStringList parts = withoutPlan(options).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QStringList shifts;
    for (const Shift &shift : plan.shifts)
        shifts << QStringLiteral("%1:%2").arg(shift.audioTrack).arg(shift.milliseconds);
    // Names and figures hold anything: encoded, they hold neither ";" nor ",".
    parts << QLatin1String(shiftsKey) + shifts.join(QLatin1Char(','))
          << QLatin1String(kindsKey) + plan.streamKinds.join(QLatin1Char(','))
          << QLatin1String(resultKey) + QString::fromLatin1(QUrl::toPercentEncoding(plan.result))
          << QLatin1String(figuresKey) + QString::fromLatin1(QUrl::toPercentEncoding(plan.figures))
          << QLatin1String(keepableKey) + (plan.firstKeepable ? QLatin1Char('1') : QLatin1Char('0'));
    return parts.join(QLatin1Char(';'));
}

ResultVerification::CorrectionPlan ResultVerification::planOf(const QString &stepId, const QString &options)
{
    CorrectionPlan plan;
    bool shiftsRead = false;
    bool kindsRead = false;
    for (const QString &part : options.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (part.startsWith(QLatin1String(shiftsKey))) {
            for (const QString &item : part.mid(int(qstrlen(shiftsKey))).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                bool trackOk = false;
                bool msOk = false;
                const Shift shift{item.section(QLatin1Char(':'), 0, 0).toInt(&trackOk),
                                  item.section(QLatin1Char(':'), 1).toInt(&msOk)};
                if (!trackOk || !msOk || shift.audioTrack < 0 || shift.audioTrack > 100
                    || std::abs(shift.milliseconds) > 60000)
                    return CorrectionPlan();
                plan.shifts << shift;
            }
            shiftsRead = !plan.shifts.isEmpty();
        } else if (part.startsWith(QLatin1String(kindsKey))) {
            static const QStringList known{"video", "audio", "subtitle", "attachment", "data"};
            plan.streamKinds = part.mid(int(qstrlen(kindsKey))).split(QLatin1Char(','), Qt::SkipEmptyParts);
            for (const QString &kind : qAsConst(plan.streamKinds)) {
                if (!known.contains(kind))
                    return CorrectionPlan();
            }
            kindsRead = !plan.streamKinds.isEmpty();
        } else if (part.startsWith(QLatin1String(resultKey))) {
            plan.result = QUrl::fromPercentEncoding(part.mid(int(qstrlen(resultKey))).toLatin1());
        } else if (part.startsWith(QLatin1String(figuresKey))) {
            plan.figures = QUrl::fromPercentEncoding(part.mid(int(qstrlen(figuresKey))).toLatin1());
        } else if (part.startsWith(QLatin1String(keepableKey))) {
            plan.firstKeepable = part.mid(int(qstrlen(keepableKey))) == QLatin1String("1");
        }
    }
    if (!shiftsRead || !kindsRead || !plan.result.startsWith(QLatin1Char('/')) || plan.result.contains(QChar(0))
        || QDir::cleanPath(plan.result) != plan.result)
        return CorrectionPlan();
    plan.step = stepId;
    return plan;
}

QString ResultVerification::callToRun(const Job &step) const
{
    if (!correcting(step.id()))
        return step.call();
    const QString call = correctedCall(step.call(), m_plan.shifts, m_plan.streamKinds);
    return call.isEmpty() ? step.call() : call;
}

ResultVerification::Outcome ResultVerification::correctionFailed(const QString &why)
{
    const CorrectionPlan plan = m_plan;
    m_plan = CorrectionPlan();
    const QString result = QDir::toNativeSeparators(plan.result);
    if (!plan.firstKeepable) {
        sendMessage(LOG | REPORT | CONSOLE, m_step.reportPrefix + tr("%1 is out of sync: %2, and muxing again with the "
                                                                     "sound moved failed: %3")
                                                                      .arg(result, plan.figures, why));
        Outcome outcome = failed(why);
        outcome.correctedFile = Outcome::DropCorrected;
        outcome.correction = plan;
        return outcome;
    }
    Outcome outcome = finished({tr("%1: %2; muxing again with the sound moved failed (%3): the first result is kept, "
                                   "it is off by less than a frame")
                                    .arg(result, plan.figures, why)});
    outcome.correctedFile = Outcome::DropCorrected;
    outcome.correction = plan;
    return outcome;
}

ResultVerification::Outcome ResultVerification::correctionNotPlaced(const Outcome &outcome, const QString &unplaced)
{
    const CorrectionPlan &plan = outcome.correction;
    const QString text = tr("%1: %2; what was muxed again with the sound moved could not take its place (%3)")
                             .arg(QDir::toNativeSeparators(plan.result), plan.figures, unplaced);
    if (!plan.firstKeepable) {
        Outcome failure = failed(text);
        failure.correctedFile = outcome.correctedFile;
        failure.correction = plan;
        return failure;
    }
    Outcome kept = outcome;
    kept.warnings << text + tr(": the first result is kept, it is off by less than a frame");
    if (kept.kind == Outcome::Finished)
        kept.kind = Outcome::FinishedWithWarnings;
    return kept;
}
