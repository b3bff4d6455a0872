#pragma once

#include "jobs/execution/JobRecord.h"
#include "jobs/queue/CarriedTexts.h"
#include "jobs/queue/RecordPack.h"

#include <QFuture>
#include <QFutureInterface>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <vector>

// The text form of the whole job queue, used for ".jobs" files and for the
// autosaved queue: the records' own text forms in id order, joined by
// "**:::**" with nothing else between them. Files carry it as UTF-8 with a
// byte order mark and CR LF line ends (written atomically).
//
// A job list read from disk is outside input: it may have been edited, be
// damaged or come from someone else. Every record must name a real sub-job
// whose commands start with a tool the program knows. A parent job runs
// whole or not at all, so one record that can't be read or may not run
// leaves its whole parent job out; the other parent jobs still load.
namespace JobListText {

QString separator();

// The longest record text read, in characters. A real record holds one
// tool chain and its paths (a few kilobytes, tens with many attachments);
// anything far beyond that is damage, and holding it would cost the memory
// of the whole text.
constexpr int maxRecordLength = 1024 * 1024;

// The records' texts joined in the given order.
QString join(const QList<const Job *> &records);

// A record as read: its id and its text in UTF-8, as the list held it. A
// list of a hundred thousand jobs is held this way while it comes in, never
// as a hundred thousand records.
// A record's text in UTF-8 as it is kept: no spare room (an encoding of
// UTF-16 reserves three bytes a character), since a queue keeps many.
QByteArray keptText(const QString &text);
// The output a kept record names, as Job would read it, without reading
// the rest of it.
QString outputOfKeptText(const QByteArray &text);

struct ParsedRecord
{
    QString id;
    QByteArray text;
    Job toJob() const { return Job(QString::fromUtf8(text)); }
};

struct Parsed
{
    // The usable records of the parent jobs that read whole, grouped by
    // parent job: the jobs in the order they first appear, each job's
    // records in file order.
    QVector<QVector<ParsedRecord>> jobs;
    // From a reader that packs (Reader::setPacking), the texts of jobs[i]
    // deflated together; jobs[i] then holds only its first record's id.
    QVector<QFuture<std::shared_ptr<const RecordPack>>> packs;
    // The pack of jobs[i], once made; null where it has none.
    std::shared_ptr<const RecordPack> packOf(int job) const;
    // The texts of the records of jobs[i].
    QVector<QByteArray> textsOf(int job) const;
    // All of them in that order.
    QVector<ParsedRecord> records() const;
    // One text per parent job left out (and per record that names none):
    // who and why.
    QStringList refusals;
    // The parent jobs left out.
    QSet<QString> refusedParents;
    // Parent id -> the record of the files that job brought into being.
    CarriedTexts writtenFiles;
    // Parent id -> its inputs as they were analysed (AnalysedInputs text).
    CarriedTexts analysedInputs;
    // The identity of the list that the seals of those records bind, and
    // its check; empty when the list names none, or more than one.
    QString sealedList;
    QString sealedListCheck;
    // Its proof that it records what each of its jobs reads (lists of older
    // releases don't).
    QString sealedListReadsCheck;
    // A job's record of its files holds sealed reads: only releases that
    // write the record of the sealed list write those.
    bool readsSealed = false;
};

// Reads every record of a job list text. Empty records (a trailing separator)
// and records of the default id are reported and skipped.
Parsed parse(const QString &text, const QSet<QString> &knownTools);

// The same reading a few records at a time, so that a list of thousands of
// jobs can be read between other work of the GUI thread; the text may come
// in parts as well. Reading costs time in proportion to the text, however it
// is cut into parts.
class Reader
{
public:
    explicit Reader(const QSet<QString> &knownTools);
    ~Reader();
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;
    // A job's records are packed once a record of another job follows
    // them (see Parsed::packs): a list of thousands of jobs is held at a
    // fraction of its size while it comes in.
    void setPacking(bool packing) { m_packing = packing; }
    // More of the text; finish says no more comes.
    void append(const QString &text);
    void finish();
    // Reads up to count more record texts of the text there is; true once the
    // whole text is read.
    bool read(int count);
    bool atEnd() const { return m_ended; }
    // Record texts read so far (empty ones too).
    int count() const { return m_number; }
    // True when no text at all came.
    bool wasEmpty() const { return m_empty; }
    // True while the record being read is too long to be kept: its text is
    // passed over until the next separator, so more text is welcome.
    bool isSkipping() const { return m_skipping; }
    // The work the reading left on the packs' threads (packs, carried
    // texts): false while more than allowed of it is still to be done
    // (pending is then the oldest of it). A reader that keeps no further
    // ahead of those threads holds no more text than they take.
    bool keepsUp(int allowed, QFuture<void> *pending);
    // The carried texts read are deflated in the background: false while
    // some still are (pending is then one of them), and takeParsed would
    // wait for them.
    bool carriedTaken(QFuture<void> *pending);
    Parsed takeParsed();
    // The parent job's records are used: what was kept to group them goes
    // now, a little at a time, not all at once at the end.
    void forget(const QString &parentId) { m_jobOf.remove(parentId); }

private:
    void readRecord(const QString &text);
    // A record that can't be used: its parent job (when its id names one)
    // is left out; without a readable id the parent jobs next to it are,
    // since one of them may be missing it.
    void refuse(const QString &id, const QString &reason, const QString &text);
    void refuseParent(const QString &parentId, const QString &reason);
    void noteParent(const QString &parentId);
    void startSkipping();
    void endSkipping();
    void packJob(int job);
    void unpackJob(int job);
    // The packs ordered so far go to the packs' threads, as one piece of
    // work.
    void orderPacks();
    struct Carried;
    // What a record of the default id carries (a job's file record or
    // analysed inputs, the list's seal, or nothing), found from its record:
    // with packing on the packs' threads, in batches.
    static void readCarried(Carried &carried);
    // Taken into what was read, in the order read.
    void takeIn(const Carried &carried);
    void deflateCarried();
    // Those deflated by now (all: every one, waiting for them).
    void takeCarried(bool all);

    QString m_text;
    QSet<QString> m_knownTools;
    // Where the next record text starts in m_text.
    int m_position = 0;
    // Where the search for the next separator goes on: the text before it
    // holds none, so it is never searched twice.
    int m_searchFrom = 0;
    int m_number = 0;
    bool m_complete = false;
    bool m_ended = false;
    bool m_empty = true;
    bool m_skipping = false;
    // The id at the head of the record being passed over, and that head.
    QString m_skippedId;
    QString m_skippedHead;
    // The parent of the last record whose id could be read, and whether the
    // next one is to be left out for a nameless damaged record before it.
    QString m_lastParent;
    bool m_refuseNextParent = false;
    QString m_pendingHead;
    QString m_nextParentReason;
    Parsed m_parsed;
    bool m_sealedListSeen = false;
    // Where each parent job's records go in m_parsed.jobs.
    QHash<QString, int> m_jobOf;
    bool m_packing = false;
    struct Carried
    {
        Job record;
        // Or its text, still to be read.
        QString recordText;
        enum Kind { Nothing, WrittenFiles, AnalysedInputs, SealedList } kind = Nothing;
        QString parentId;
        // UTF-8, deflated where that is worth it; analysed inputs as the
        // queue keeps them, with their record.
        QByteArray text;
        bool deflated = false;
        CarriedTexts::Item item;
        // A file record that holds sealed reads (see Parsed::readsSealed).
        bool holdsReads = false;
        QString check;
        QString readsCheck;
    };
    QVector<Carried> m_carrying;
    QList<QFuture<QVector<Carried>>> m_deflating;
    // The packs made while the text is read, from the oldest unfinished on.
    QList<QFuture<std::shared_ptr<const RecordPack>>> m_packsMade;
    // Packs still to be made: a few jobs' go to the packs' threads
    // together, since starting a piece of work for each job costs this
    // thread more than reading the job.
    struct PackOrder
    {
        int job = -1;
        QVector<QByteArray> texts;
        QString output;
        QFutureInterface<std::shared_ptr<const RecordPack>> made;
    };
    std::vector<PackOrder> m_packOrders;
    // The job the last record went to: the one still to be packed.
    int m_openJob = -1;
    QString m_openOutput;
};

// The sub-job id at the head of a record text, when it can be read and
// names a parent job; empty otherwise.
QString idAtHead(const QString &recordText);

// The tool words a job record's commands start with, in chain order (x264
// and x265 variants and "FLACCL" under their table names). Special sub-jobs
// (file operations, recalculation) and indexing calls give none.
QStringList toolWords(const Job &record);

// Why a record read from a file must not be queued; empty when it may.
QString recordRefusal(const Job &record, const QSet<QString> &knownTools);

// The tool names a loaded record's commands may start with: those of the
// program's tool table and of the given tool path table.
QSet<QString> knownToolNames(const QHash<QString, QString> &tools);

// A running job's record of the files it brought into being (the text of a
// JobFileRecord) travels in the list as a record of the default id, which
// every reader of job lists passes over: a list that holds one reads in an
// older program as before, and an older list simply holds none.
QString writtenFilesRecord(const QString &parentId, const QString &recordText);
// The parent id and record text such a record carries; false for any other
// record. ReadAgain: the text only goes on to be parsed (see
// readCarrierRecord).
bool readWrittenFilesRecord(const Job &record, QString *parentId, QString *recordText,
                            CarriedArray form = CarriedArray::Kept);
// The identity of the list those records are sealed for, with its check,
// travels the same way.
// With a reads check, it says the list records what each of its jobs reads.
QString sealedListRecord(const QString &identity, const QString &check, const QString &readsCheck = QString());
// The one of the lists this run writes.
QString sealedListRecord();
bool readSealedListRecord(const Job &record, QString *identity, QString *check, QString *readsCheck = nullptr);

} // namespace JobListText
