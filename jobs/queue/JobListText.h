#pragma once

#include "jobs/execution/JobRecord.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The text form of the whole job queue, used for ".jobs" files and for the
// autosaved queue: the records' own text forms in id order, joined by
// "**:::**" with nothing else between them. Files carry it as UTF-8 with a
// byte order mark and CR LF line ends (written atomically).
//
// A job list read from disk is outside input: it may have been edited, be
// damaged or come from someone else. Reading it is all or nothing, and every
// record must name a real sub-job whose commands start with a tool the
// program knows.
namespace JobListText {

QString separator();

// The records' texts joined in the given order.
QString join(const QList<const Job *> &records);

struct Parsed
{
    // The usable records, in file order.
    QList<Job> records;
    // Why the text was refused as a whole; empty when it was not.
    QString refusal;
};

// Reads every record of a job list text. Empty pieces (a trailing separator)
// and records of the default id are reported and skipped; any record that
// cannot be read or may not run refuses the whole text, and no record comes
// back then.
Parsed parse(const QString &text, const QSet<QString> &knownTools);

// The tool words a job record's commands start with, in chain order (x264
// and x265 variants and "FLACCL" under their table names). Special sub-jobs
// (file operations, recalculation) and indexing calls give none.
QStringList toolWords(const Job &record);

// Why a record read from a file must not be queued; empty when it may.
QString recordRefusal(const Job &record, const QSet<QString> &knownTools);

// The tool names a loaded record's commands may start with: those of the
// program's tool table and of the given tool path table.
QSet<QString> knownToolNames(const QHash<QString, QString> &tools);

} // namespace JobListText
