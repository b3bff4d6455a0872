#pragma once

#include "jobs/execution/JobRecord.h"
#include "jobs/queue/NodePool.h"
#include "jobs/queue/RecordPack.h"
#include "jobs/queue/ShardedHash.h"

#include <QByteArray>
#include <QFuture>
#include <QFutureWatcher>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <map>
#include <memory>

// The queue's sub-job records, filed by id in id order. A queue may hold a
// hundred thousand jobs: a record nothing works on is kept as its text form
// only (as the job list holds it), the records of a job deflated together
// where that is worth it, and becomes a record again when it is asked for.
// A pointer from find() stays valid until the record is kept as text again
// or removed. GUI thread only; the packs are made here or on the packs'
// threads.
class JobStore
{
public:
    // tools: the tool table every record made again from its text is given.
    explicit JobStore(const QHash<QString, QString> &tools);
    ~JobStore();
    JobStore(const JobStore &) = delete;
    JobStore &operator=(const JobStore &) = delete;

    bool isEmpty() const { return m_entries.empty(); }
    int size() const { return int(m_entries.size()); }
    bool contains(const QString &id) const { return m_entries.count(id) > 0; }
    // The record filed under an id, made again from its text where it is
    // kept so; null for none.
    Job *find(const QString &id);
    // Ids of all records, in id order.
    QStringList ids() const;
    // Ids of the records of a parent, in id order.
    QStringList subJobIds(const QString &parentId) const;
    // Whether a parent has a record: one counted under it, or one of its
    // very id. An id that is its own parent's is counted under it, so only
    // another needs the look in the records.
    bool holdsParent(const QString &parentId) const
    {
        return !parentId.isEmpty()
               && (m_recordsOfParent.contains(parentId)
                   || (Job::parentIdLength(parentId) != parentId.size() && contains(parentId)));
    }
    // Parent id -> how many records it is the parent of; a copy costs a
    // few references (a list being written keeps one).
    const ShardedHash<int> &recordsOfParent() const { return m_recordsOfParent; }

    // Files a copy of the record (replacing one of the same id), kept as a
    // record; the pointer to it.
    Job *keepRecord(const Job &record);
    // Files a record of that id as its text.
    void keepText(const QString &id, QByteArray text);
    // Records kept as the texts of pack, in its order: those of a job as
    // read from a list.
    void keepPacked(const QStringList &ids, const std::shared_ptr<const RecordPack> &pack);
    void remove(const QStringList &ids);
    // Removes everything; the records go after the store is empty.
    void clear();

    // Gives the record of an id to see: the record where it is kept as one,
    // else a copy made from its text, which stays kept as text. False for
    // no record of that id.
    bool look(const QString &id, const std::function<void(Job &)> &see);
    // The output of each job (that its first record names: every record of a
    // job names it), the jobs in id order.
    template <typename Visit>
    void forEachJobOutput(Visit visit) const
    {
        QString lastParent;
        for (const auto &item : m_entries) {
            QString parent = Job::parentIdOf(item.first);
            if (parent == lastParent)
                continue;
            lastParent = std::move(parent);
            visit(outputOf(item.second));
        }
    }
    // Whether a record waits to run.
    bool holdsWaiting() const;

    // The pieces of a job's records, in id order, as a list holds them.
    struct JobPieces
    {
        QString firstId;
        QVector<JobListPiece> pieces;
    };
    // What a job list is written from, put in order on any thread: the
    // jobs unchanged since their pieces were made (a copy of that table
    // costs a few references), and the records written anew, each with
    // its id.
    struct ListParts
    {
        ShardedHash<JobPieces> jobs;
        // Jobs of that table written from records instead.
        QSet<QString> rewrittenJobs;
        QVector<QPair<QString, JobListPiece>> records;
        // Every piece, in id order.
        QVector<JobListPiece> inOrder() const;
        // Each piece in that order, given where it is kept.
        void forEachInOrder(const std::function<void(const JobListPiece &)> &visit) const;
    };
    // Every record as a job list holds it; a job's pack whole, as it is
    // kept. The records of the parents in rewritten are written from a copy
    // that rewrite changed first. Costs this thread a step for each job
    // changed since the last list, not for each job.
    ListParts listParts(const QSet<QString> &rewritten, const std::function<void(Job &)> &rewrite);
    QVector<JobListPiece> pieces(const QSet<QString> &rewritten, const std::function<void(Job &)> &rewrite)
    {
        return listParts(rewritten, rewrite).inOrder();
    }

    // The records of a parent go into one pack (or stay texts, where
    // packing saves little); later: once made on the packs' threads, if
    // they are still as they were then.
    void pack(const QString &parentId);
    void packLater(const QString &parentId);
    // The packs made since, in place; the others once they are made.
    void takeMadePacks();

private:
    // A record kept as its text form, as the record itself while something
    // works on it, or as its text in the pack of its job's records.
    struct Entry
    {
        QByteArray text;
        std::unique_ptr<Job> record;
        std::shared_ptr<const RecordPack> pack;
        int packIndex = -1;
        // Set on each record of a job whose pieces are made (may stay set
        // after they are dropped): a change of it drops them.
        bool inMadeJob = false;
    };
    using Entries = std::map<QString, Entry, std::less<QString>, PooledAllocator<std::pair<const QString, Entry>>>;
    struct LaterPack
    {
        QStringList ids;
        QVector<QByteArray> texts;
        QFuture<std::shared_ptr<const RecordPack>> pack;
    };

    Job *expanded(const QString &id, Entry &entry);
    // The text of a record kept as text (packed or not).
    QByteArray keptTextOf(const Entry &entry);
    QString outputOf(const Entry &entry) const;
    // The entry of an id, made when there is none (and counted).
    Entry &entryFor(const QString &id);
    void keepIn(const QString &id, Entry &entry, const std::shared_ptr<const RecordPack> &pack, int index);
    // Before a record kept changes: the pieces of its job go.
    void changing(const QString &id, Entry &entry);
    void dropPieces(const QString &parentId);
    // The first record of a parent (the records whose parent it is), in id
    // order; end() for none.
    Entries::iterator firstOf(const QString &parentId);
    // Each record of a parent, in id order; from its first record, where
    // that is found already.
    template <typename Visit>
    void forEachOf(const QString &parentId, Visit visit)
    {
        forEachFrom(firstOf(parentId), parentId, visit);
    }
    template <typename Visit>
    void forEachFrom(Entries::iterator first, const QString &parentId, Visit visit);
    // Makes the pieces of a job whose records stand together in id order
    // and none of which is worked on; false where they don't.
    bool makePieces(const QString &parentId) { return makePiecesFrom(firstOf(parentId), parentId); }
    bool makePiecesFrom(Entries::iterator first, const QString &parentId);

    const QHash<QString, QString> &m_tools;
    // The map keeps the ids in their case-sensitive order, which is the id order.
    Entries m_entries;
    // The pack last read, as texts: a job's records are read together.
    std::weak_ptr<const RecordPack> m_inflatedPack;
    QVector<QByteArray> m_inflatedTexts;
    QList<LaterPack> m_laterPacks;
    QFutureWatcher<void> m_packWatch;
    // Parent id -> how many records of m_entries it is the parent of:
    // whether a parent is queued, without a search in m_entries.
    ShardedHash<int> m_recordsOfParent;
    // Every parent there is either has its pieces made or is changed.
    ShardedHash<JobPieces> m_madeJobs;
    QSet<QString> m_changedJobs;
};
