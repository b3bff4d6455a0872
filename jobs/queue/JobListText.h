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

// Reads every record of a job list text. Empty records (a trailing separator)
// and records of the default id are reported and skipped; any record that
// cannot be read or may not run refuses the whole text, and no record comes
// back then.
Parsed parse(const QString &text, const QSet<QString> &knownTools);

// The same reading a few records at a time, so that a list of thousands of
// jobs can be read between other work of the GUI thread; the text may come
// in parts as well.
class Reader
{
public:
    explicit Reader(const QSet<QString> &knownTools);
    // More of the text; finish says no more comes.
    void append(const QString &text);
    void finish();
    // Reads up to count more record texts of the text there is; true once the
    // whole text is read or refused.
    bool read(int count);
    bool atEnd() const { return m_ended; }
    // Record texts read so far (empty ones too).
    int count() const { return m_number; }
    // True when no text at all came.
    bool wasEmpty() const { return m_empty; }
    Parsed takeParsed() { return std::move(m_parsed); }

private:
    void readRecord(const QString &text);

    QString m_text;
    QSet<QString> m_knownTools;
    // Where the next record text starts in m_text.
    int m_position = 0;
    int m_number = 0;
    bool m_complete = false;
    bool m_ended = false;
    bool m_empty = true;
    Parsed m_parsed;
};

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
