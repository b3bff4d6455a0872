/*
 * Gathers counts and a few sample texts while a job list is loaded, then turns them into a handful
 * of messages. The calls to filed() and runsAgain() only add to the members, apart from a trace,
 * and sayEnd() reads them, so it has to come after the last of them. Each group keeps a full count
 * beside a list capped at heldJobsNamed: the count decides whether the list is complete enough to
 * be said entry by entry or one summary must stand in for it.
 */
#include "jobs/queue/JobListShow.h"

#include "core/messaging/ConsoleOutput.h"
#include "core/messaging/MessageConsumers.h"
#include "core/messaging/MessageText.h"
#include "core/messaging/Messaging.h"

#include <QDir>

namespace {

// Held jobs of a list (and jobs that run again) named one by one in the
// console, up to so many.
constexpr int heldJobsNamed = 5;

} // namespace

// The path is only quoted in messages here. The restoring flag picks between two endings: the line
// on unproven files needs it set, the refusals need it unset.
JobListShow::JobListShow(const QString &path, bool restoring)
    : m_path(path)
    , m_restoring(restoring)
{
}

void JobListShow::filed(const QString &parentId, const QString &heldReason)
{
    // Counts held jobs too, so the total loaded includes them. The held count below rises only for
    // a non-empty reason, and goes on rising after the fifth reason is kept.
    ++m_filedJobs;
    if (!heldReason.isEmpty() && ++m_heldJobs <= heldJobsNamed)
        m_heldReasons << heldReason;
    // A trace only, made only when traces are shown: a list of thousands
    // would flood the log and cost its time.
    if (ConsoleConsumer::tracesShown())
        sendMessage(INFO, MessageText(tr("Added new job with id %1")).arg(parentId));
}

void JobListShow::runsAgain(const QString &line, bool interrupted, int removedFiles, const QStringList &left)
{
    RunAgain &kind = interrupted ? m_interrupted : m_stopped;
    ++kind.jobs;
    kind.removedFiles += removedFiles;
    // Both kinds share one limit, tested after the count went up: the fifth job's line is still
    // kept, the sixth's is not.
    if (m_interrupted.jobs + m_stopped.jobs <= heldJobsNamed)
        m_runsAgainLines << line;
    // The count takes in every file, the names stop at five. Two jobs leaving 3 and 4 files give a
    // count of 7 with 5 names.
    m_leftFiles += left.size();
    for (int i = 0; i < left.size() && m_firstLeft.size() < heldJobsNamed; ++i)
        m_firstLeft << left.at(i);
}

// unprovenSaid is read on every call, so it must never be null. Nothing is reset here: a second
// call would say the same lines again, except the one that flag holds back.
void JobListShow::sayEnd(const QStringList &refusals, const QString &whyUnproven, bool *unprovenSaid) const
{
    if (m_leftFiles <= heldJobsNamed) {
        for (const QString &path : m_firstLeft)
            sendMessage(LOG, MessageText(tr("Refusing to delete: %1: nothing shows this program wrote it, it is left as it is"))
                                 .arg(QDir::toNativeSeparators(path)));
    } else {
        // The first few by name, so that the line points at where they lie.
        QStringList named;
        for (const QString &path : m_firstLeft)
            named << QDir::toNativeSeparators(path);
        // With 7 files left and 5 named, this says 7 files and "2 more".
        sendMessage(LOG, MessageText(tr("Refusing to delete %1 files the restored jobs name as their own (%2 and %3 more): "
                                        "nothing shows this program wrote them, they are left as they are."))
                             .arg(m_leftFiles)
                             .arg(named.join(QStringLiteral(", ")))
                             .arg(m_leftFiles - named.size()));
    }
    // Tests the same sum as runsAgain(), so within the limit no line is missing from the list.
    if (m_interrupted.jobs + m_stopped.jobs <= heldJobsNamed) {
        for (const QString &line : m_runsAgainLines)
            sendMessage(LOG | CONSOLE, MessageText(QStringLiteral("%1")).arg(line));
    } else {
        // Brings its own leading blank, so that the sentence before it ends cleanly when no files
        // were removed.
        const auto removed = [](const RunAgain &kind) {
            return kind.removedFiles > 0 ? QLatin1Char(' ') + tr("Removed %1 file(s) they had written.").arg(kind.removedFiles)
                                         : QString();
        };
        if (m_interrupted.jobs > 0)
            sendMessage(LOG | CONSOLE, MessageText(tr("%1 jobs were running when Vidrax ended; they wait to run again.%2"))
                                           .arg(m_interrupted.jobs)
                                           .arg(removed(m_interrupted)));
        if (m_stopped.jobs > 0)
            sendMessage(LOG | CONSOLE, MessageText(tr("%1 jobs were stopped after steps whose files nothing shows they "
                                                      "made; they wait to run again from their start.%2"))
                                           .arg(m_stopped.jobs)
                                           .arg(removed(m_stopped)));
    }
    // With no held jobs the list is empty and nothing is said.
    if (m_heldJobs <= heldJobsNamed) {
        for (const QString &reason : m_heldReasons)
            sendMessage(LOG | CONSOLE, MessageText(QStringLiteral("%1")).arg(reason));
    } else {
        sendMessage(LOG | CONSOLE,
                    MessageText(tr("%1 jobs wait for you: the list can't prove they chose the files they read outside "
                                   "their folders (an older release saved it, or no seal of this program's holds for "
                                   "it). Each one's row names its files; select the jobs and press Start to let them "
                                   "read those."))
                        .arg(m_heldJobs));
    }
    // One line for all the files of the restored jobs that prove nothing.
    if (saysUnproven(*unprovenSaid)) {
        *unprovenSaid = true;
        sendMessage(LOG | CONSOLE, MessageText(tr("Files the saved queue records as made by its jobs prove nothing (%1): "
                                                  "they are left as they are, and the restored jobs run under fresh names."))
                                       .arg(whyUnproven));
    }
    if (m_filedJobs > 0)
        sendMessage(LOG | CONSOLE, MessageText(tr("Loaded %1 job(s) from %2.")).arg(m_filedJobs).arg(m_path));
    if (refusals.isEmpty() || m_restoring)
        return;
    MessageText message = MessageText(tr("Couldn't load every job of the job list %1 (the file stays as "
                                         "it is; %2 job(s) were loaded):"))
                              .arg(m_path)
                              .arg(m_filedJobs);
    // Joined into one message, so that many refusals raise a single error.
    for (const QString &refusal : refusals)
        message = message + QStringLiteral("<br/>") + MessageText(QStringLiteral("%1")).arg(refusal);
    sendMessage(ERROR, message);
}
