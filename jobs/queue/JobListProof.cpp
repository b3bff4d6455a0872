#include "jobs/queue/JobListProof.h"

#include "jobs/execution/JobFileRecord.h"

#include <QCoreApplication>
#include <QDir>

JobListProof JobListProof::of(const JobListText::Parsed &parsed)
{
    JobListProof proof;
    // A release that records its jobs' reads writes the list's sealed
    // record with them; without it, the list is no older release's.
    if (parsed.sealedList.isEmpty()) {
        proof.refusesEveryJob = parsed.readsSealed;
        return proof;
    }
    // The seals of the list prove something only for a list this
    // program's key made.
    if (parsed.sealedListCheck == JobFileRecord::listIdentityCheck(parsed.sealedList))
        proof.sealedFor = parsed.sealedList;
    proof.readsRecorded = !proof.sealedFor.isEmpty()
                          && parsed.sealedListReadsCheck == JobFileRecord::listReadsCheck(proof.sealedFor);
    return proof;
}

QString JobListProof::whyUnproven(const JobListText::Parsed &parsed, const QString &keyNotice,
                                  const QString &keyFile) const
{
    if (!keyNotice.isEmpty())
        return keyNotice;
    if (parsed.sealedList.isEmpty())
        return QCoreApplication::translate(
            "JobManager", "the saved queue names no list its seals were made for (an older release saved it)");
    if (sealedFor.isEmpty())
        return QCoreApplication::translate("JobManager", "the saved queue was sealed with another key than %1")
            .arg(QDir::toNativeSeparators(keyFile));
    return QCoreApplication::translate("JobManager",
                                       "their seals don't match what they say, so the saved queue was changed since");
}
