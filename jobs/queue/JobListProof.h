#pragma once

#include "jobs/queue/JobListText.h"

#include <QString>

// What a job list read from disk proves, decided once for the whole list
// from its sealed record: whether this program's key made it (its jobs'
// seals may then prove their files), and whether it records what each of
// its jobs reads. Each job of the list is then judged against this alone,
// never by a proof of its own.
struct JobListProof
{
    // The list the seals of its records were made for; empty where nothing
    // shows this program's key made it.
    QString sealedFor;
    // It proves it records what each of its jobs reads.
    bool readsRecorded = false;
    // It holds sealed reads (only a release that seals its lists writes
    // those) but no record of the sealed list, or two: it was changed since,
    // and every job of it is refused.
    bool refusesEveryJob = false;

    static JobListProof of(const JobListText::Parsed &parsed);
    // Why the files the list's jobs record prove nothing, for the user:
    // keyNotice (why seals of earlier runs prove nothing now; empty where
    // the settings folder's key was used) first, keyFile the key's file.
    QString whyUnproven(const JobListText::Parsed &parsed, const QString &keyNotice, const QString &keyFile) const;
};
