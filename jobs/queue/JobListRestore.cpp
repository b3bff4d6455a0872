#include "jobs/queue/JobListRestore.h"

#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/ConsoleOutput.h"
#include "core/messaging/MessageText.h"
#include "core/messaging/Messaging.h"
#include "jobs/creation/OutputReservations.h"
#include "jobs/execution/ExpectedOutputs.h"
#include "jobs/execution/JobFolders.h"
#include "jobs/execution/ResultVerification.h"
#include "jobs/queue/JobListText.h"

#include <QDir>
#include <QFileInfo>

namespace {

// How the row of a failed job of a list begins.
QString earlierFailureWords()
{
    return JobListRestore::tr("Failed in an earlier run; Reset runs it again.");
}

} // namespace

// As a reset leaves a record: waiting, with nothing of an earlier run.
void JobListRestore::makeWaiting(Job &record)
{
    record.setOptions(ResultVerification::withoutPlan(record.options()));
    record.setState(WAITING);
    record.setProgress(QStringLiteral("0%"));
    record.setStartTime(QString());
    record.setEndTime(QString());
}

bool JobListRestore::isRunningState(JobState state)
{
    return state == STARTED || state == PAUSED;
}

bool JobListRestore::endedFailed(const QList<Job> &records)
{
    bool failed = false;
    for (const Job &record : records) {
        if (isRunningState(record.state()))
            return false;
        failed = failed || record.state() == CRASHED;
    }
    return failed;
}


int JobListRestore::correctedStep(const QList<Job> &records)
{
    int running = -1;
    for (int i = 0; i < records.size(); ++i) {
        if (isRunningState(records.at(i).state())) {
            if (running >= 0)
                return -1;
            running = i;
        } else if (running < 0 && records.at(i).state() != FINISHED) {
            return -1;
        }
    }
    if (running < 0 || !records.at(running).id().endsWith(QLatin1String("_muxing"))
        || !ResultVerification::planOf(records.at(running).id(), records.at(running).options()).active())
        return -1;
    return running;
}

bool JobListRestore::endedWhole(JobState state)
{
    return state == FINISHED || state == WARNING;
}

QString JobListRestore::heldWords()
{
    return tr("Waits for you:");
}

void JobListRestore::prepareLoadedRecord(Job &record)
{
    // A record that was running when it left a queue comes back aborted; one
    // the user stopped stays stopped until the user starts or resets it (a
    // job stopped for the program's end was saved waiting). Both start from
    // their beginning; every other one reads back as it was saved, a
    // finished one at its 100 %.
    if (record.state() == STARTED || record.state() == STOPPED) {
        if (record.state() == STARTED)
            record.setState(ABORTED);
        record.setProgress(QStringLiteral("0"));
    }
}

void JobListRestore::holdNameOf(const QList<Job> &records)
{
    bool toRun = false;
    for (const Job &record : records)
        toRun = toRun || (record.state() != FINISHED && record.state() != CRASHED);
    const QString output = records.isEmpty() ? QString() : records.last().output();
    const QStringList names = splitExpectedOutputs(output);
    for (int i = 0; toRun && i < names.size(); ++i)
        OutputReservations::holdAgain(names.at(i), names.first());
}

void JobListRestore::settleReads(JobFileRecord &written, const QList<Job> &records, bool readsRecorded)
{
    // A list that records its jobs' reads leaves a job without them none
    // outside its folders; an older one can't say, and that is kept with
    // the job, sealed, for the runs to come.
    if (readsRecorded || written.readsUnproven() || records.isEmpty())
        return;
    const QString parentId = Job::parentIdOf(records.first().id());
    bool unproven = !written.readsKnown();
    // An earlier release sealed what its reader of calls found, which knew
    // less (no copy or timed-text step, fewer options): a job of it whose
    // steps read a file outside its folders its seal doesn't name can't
    // prove that file either.
    if (!unproven) {
        for (const QString &file : readsOutsideFolders(records))
            unproven = unproven || !written.mayRead(file);
    }
    if (unproven)
        written.noteReadsUnproven(parentId);
}

QStringList JobListRestore::readsOutsideFolders(const QList<Job> &records)
{
    // Each file the job's records name once, resolved: each is judged once.
    const JobFiles::Folders folders = JobFiles::Folders::of(records);
    QStringList files;
    for (const QString &file : JobFiles::filesNamedForReading(records)) {
        if (!folders.containResolved(file))
            files << file;
    }
    return files;
}

QString JobListRestore::heldReason(const QList<Job> &records, const JobFileRecord &written)
{
    if (!written.readsUnproven() || records.isEmpty())
        return QString();
    bool toRun = false;
    for (const Job &record : records)
        toRun = toRun || record.state() == WAITING || record.state() == POSTPONED;
    QStringList shown;
    for (const QString &file : toRun ? readsOutsideFolders(records) : QStringList())
        shown << QDir::toNativeSeparators(file);
    // Nothing left to run, or nothing it reads outside its folders: nothing
    // to prove.
    if (shown.isEmpty())
        return QString();
    return tr("%1 the list can't prove job %2 chose %3, which it reads outside its folders (an older release saved "
              "it, or no seal of this program's holds for it). Select it and press Start to let it read %4.")
        .arg(heldWords(), Job::parentIdOf(records.first().id()), shown.join(QStringLiteral(", ")),
             shown.size() == 1 ? tr("this file") : tr("these files"));
}

bool JobListRestore::holdForTheUser(QList<Job> &records, const QString &reason)
{
    if (reason.isEmpty())
        return false;
    bool held = false;
    for (Job &record : records) {
        if (record.state() != WAITING && record.state() != POSTPONED)
            continue;
        record.setState(POSTPONED);
        record.setProgress(QStringLiteral("0 ### ") + reason);
        held = true;
    }
    return held;
}

bool JobListRestore::noteEarlierFailure(QList<Job> &records)
{
    const QString words = earlierFailureWords();
    bool noted = false;
    for (Job &record : records) {
        if (record.state() != CRASHED)
            continue;
        // Its own words stay after the note; a list saved after a restart
        // holds the note already.
        const QString reason = record.progress().section(QStringLiteral(" ### "), 1).trimmed();
        if (!reason.startsWith(words)) {
            record.setProgress(QStringLiteral("-1 ### ")
                               + (reason.isEmpty() ? words : words + QLatin1Char(' ') + reason));
            noted = true;
        }
        break;
    }
    sendMessage(LOG | CONSOLE, MessageText(tr("Job %1 failed in an earlier run; it stays failed until you reset or "
                                              "start it: Reset runs it again."))
                                   .arg(Job::parentIdOf(records.first().id())));
    return noted;
}

bool JobListRestore::resumeCorrection(QList<Job> &records, JobFileRecord &written)
{
    // Killed while its result was muxed again, or that was checked (or
    // closed then, which saves it so): every step before the muxing
    // finished, and the first result is the job's as it left it. The
    // muxing runs again with its plan; only what the correction had begun
    // (its files not yet whole) goes, never a part of the first result.
    const int running = correctedStep(records);
    if (running < 0)
        return false;
    Job &muxing = records[running];
    const ResultVerification::CorrectionPlan plan = ResultVerification::planOf(muxing.id(), muxing.options());
    if (!written.owns(plan.result))
        return false;
    const QString result = JobFiles::resolvedPath(plan.result);
    const QString id = muxing.id();
    QStringList removed;
    QStringList refused;
    written.remove(
        JobFiles::Folders::of(records),
        [&id, &result](const JobFileRecord::Entry &entry) {
            return entry.subJobId == id && !entry.stamped && entry.path != result;
        },
        &removed, &refused);
    for (const QString &refusal : qAsConst(refused))
        sendMessage(LOG, MessageText(tr("Refusing to delete: %1")).arg(refusal));
    muxing.setState(WAITING);
    muxing.setProgress(QStringLiteral("0%"));
    muxing.setStartTime(QString());
    muxing.setEndTime(QString());
    sendMessage(LOG | CONSOLE, MessageText(tr("Job %1 was muxing its result again to mend its sync when Vidrax ended; "
                                              "it goes on from there, %2 kept until then."))
                                   .arg(Job::parentIdOf(id), QDir::toNativeSeparators(plan.result)));
    return true;
}

QVector<QByteArray> JobListRestore::keptTextsOf(QList<Job> records, const QVector<QByteArray> &read, bool reset,
                                            bool *allUnchanged)
{
    QVector<QByteArray> texts;
    texts.reserve(records.size());
    *allUnchanged = true;
    for (int i = 0; i < records.size(); ++i) {
        Job &record = records[i];
        const JobState state = record.state();
        const QString progress = record.progress();
        prepareLoadedRecord(record);
        // The text as read stands for the record while nothing changed.
        const bool unchanged = record.state() == state && record.progress() == progress && !reset;
        *allUnchanged = *allUnchanged && unchanged;
        texts << (unchanged ? read.at(i) : JobListText::keptText(record.toString()));
    }
    return texts;
}

JobListRestore::Restored JobListRestore::restoredJob(QList<Job> records, JobFileRecord written,
                                                     const QStringList &unproven, bool readsRecorded)
{
    Restored restored;
    bool interrupted = false;
    for (const Job &record : qAsConst(records))
        interrupted = interrupted || isRunningState(record.state());
    const QString parentId = Job::parentIdOf(records.first().id());
    // The queue keeps of the record what it proves, sealed for its own lists.
    written.keepOnlyJob(parentId);
    settleReads(written, records, readsRecorded);
    // The record as the queue keeps it once this returns; an interrupted
    // job's record goes straight to the removal of what it wrote.
    const auto keep = [&restored, &records, &written](bool reset) {
        restored.heldReason = heldReason(records, written);
        restored.records = records;
        restored.reset = reset;
        if (!written.isEmpty()) {
            restored.written = written;
            restored.writtenText = written.toText();
            // Most restored jobs have nothing made for them.
            if (JobFileRecord::mayHoldMadeForJob(restored.writtenText)) {
                for (const QString &path : filesToClaim(written))
                    restored.claims << ProgramFiles::look(path);
            }
        }
        return restored;
    };
    for (const QString &path : qAsConst(unproven)) {
        if ((QFileInfo::exists(path) || QFileInfo(path).isSymLink()) && !restored.unprovenThere.contains(path))
            restored.unprovenThere << path;
    }
    // A stopped job goes on from its stopped step with what its finished
    // steps left, unless nothing shows those files are the job's: it runs
    // again from its start then, under fresh names.
    bool unprovenSteps = false;
    if (!interrupted) {
        // A job with no step left to run (finished, or ended by a failure,
        // whatever waits after the failed step) is kept as it ended: nothing
        // of it runs again until the user resets or starts it.
        bool toRun = false;
        for (const Job &record : qAsConst(records))
            toRun = toRun || (record.state() != FINISHED && record.state() != CRASHED);
        if (!toRun || endedFailed(records))
            return keep(false);
        const QStringList outputs = splitExpectedOutputs(records.last().output());
        for (const Job &record : qAsConst(records)) {
            if (record.state() != FINISHED)
                continue;
            // Only a file a step left counts; what it wrote to a device (a
            // first pass's output to the null device) is no file of its.
            for (const QString &file : JobFiles::filesWrittenBy(record)) {
                const QFileInfo info(file);
                unprovenSteps = unprovenSteps
                                || ((info.isFile() || info.isSymLink()) && !written.owns(file) && !outputs.contains(file));
            }
        }
        if (!unprovenSteps)
            return keep(false);
    }
    if (interrupted && resumeCorrection(records, written))
        return keep(true);
    // It runs again from its start: what it had written goes, as far as the
    // job recorded it as its own; what stands unproven (unprovenThere) is
    // left, and said so with the list's end.
    QStringList removed = removeOwnFiles(parentId, written, records, QStringList());
    for (Job &record : records)
        makeWaiting(record);
    restored.interrupted = interrupted;
    restored.removedFiles = removed.size();
    restored.runsAgain = interrupted ? tr("Job %1 was running when Vidrax ended; it waits to run again.").arg(parentId)
                                     : tr("Job %1 was stopped after steps whose files nothing shows it made; it waits to "
                                          "run again from its start.")
                                           .arg(parentId);
    if (!removed.isEmpty()) {
        for (QString &file : removed)
            file = QDir::toNativeSeparators(file);
        restored.runsAgain += QLatin1Char(' ') + tr("Removed what it had written: %1").arg(removed.join(QStringLiteral(", ")));
    }
    return keep(true);
}

QStringList JobListRestore::removeOwnFiles(const QString &parentId, JobFileRecord &written,
                                           const QList<Job> &records, const QStringList &alsoGo)
{
    written.keepOnlyJob(parentId);
    const QStringList filesThatGo = JobFiles::filesOfFinishedStepsThatGo(records);
    QStringList removed;
    QStringList refused;
    JobFiles::Folders folders = JobFiles::Folders::of(records);
    // What the analysis made for the job (a subtitle taken out of its input)
    // lies in the temporary path set in Config itself, not in the job's own
    // folder beneath it.
    const QString configured = JobFolders::configuredTempPath();
    if (!configured.isEmpty() && !JobFiles::isProtectedFolder(configured)) {
        const QString root = JobFiles::resolvedPath(configured);
        if (!folders.all.contains(root))
            folders.all << root;
    }
    written.remove(
        folders,
        [&filesThatGo, &alsoGo](const JobFileRecord::Entry &entry) {
            return (!entry.madeForJob && JobFiles::goesWithUnfinishedJob(entry.path, filesThatGo))
                   || alsoGo.contains(entry.path);
        },
        &removed, &refused);
    for (const QString &refusal : qAsConst(refused))
        sendMessage(LOG, MessageText(tr("Refusing to delete: %1")).arg(refusal));
    // What the program made for the job stays the job's, for its next run.
    written.keepOnlyMadeForJob();
    return removed;
}

QStringList JobListRestore::filesToClaim(const JobFileRecord &written)
{
    // What an earlier run made for a restored job is the program's again, as
    // far as the job's record proves it.
    QStringList files;
    for (const JobFileRecord::Entry &entry : written.entries()) {
        if (entry.madeForJob && !JobFiles::isCarriedDataEntry(entry.subJobId, entry.path) && written.owns(entry.path))
            files << entry.path;
    }
    return files;
}

void JobListRestore::claimFilesMadeForJob(const QVector<ProgramFiles::Seen> &files)
{
    // Each job that uses such a file holds it.
    for (const ProgramFiles::Seen &file : files)
        ProgramFiles::claimAsSeen(file);
}
