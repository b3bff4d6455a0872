#include "jobs/queue/JobStore.h"

#include "core/CommandText.h"
#include "jobs/queue/JobListText.h"

#include <QScopeGuard>

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace {

// The entries from item on are those of its pack, in the pack's order; then
// last is the pack's last entry.
template <typename Iterator>
bool packFollows(Iterator item, Iterator end, Iterator *last)
{
    const auto pack = item->second.pack;
    Iterator at = item;
    for (int index = 0; index < pack->count(); ++index, ++at) {
        if (at == end || at->second.pack != pack || at->second.packIndex != index)
            return false;
        *last = at;
    }
    return true;
}

// Whether parentId is the parent of the record of that id.
bool ownedBy(const QString &id, const QString &parentId)
{
    return Job::parentIdLength(id) == parentId.size() && id.startsWith(parentId);
}

// Whether the entries from first to last are all records of that parent: a
// pack made from a parent's stretch of ids may hold a record of another.
template <typename Iterator>
bool packOwnedBy(Iterator first, Iterator last, const QString &parentId)
{
    for (Iterator at = first;; ++at) {
        if (!ownedBy(at->first, parentId))
            return false;
        if (at == last)
            return true;
    }
}

} // namespace

JobStore::JobStore(const QHash<QString, QString> &tools)
    : m_tools(tools)
{
    QObject::connect(&m_packWatch, &QFutureWatcher<void>::finished, &m_packWatch, [this] { takeMadePacks(); });
}

JobStore::~JobStore() = default;

Job *JobStore::find(const QString &id)
{
    const auto it = m_entries.find(id);
    return it == m_entries.end() ? nullptr : expanded(it->first, it->second);
}

QStringList JobStore::ids() const
{
    QStringList ids;
    ids.reserve(int(m_entries.size()));
    for (const auto &entry : m_entries)
        ids << entry.first;
    return ids;
}

QStringList JobStore::subJobIds(const QString &parentId) const
{
    QStringList ids;
    if (parentId.isEmpty())
        return ids;
    // A parent's sub-job ids are the parent id itself or begin with
    // "<parent>_", so they lie together in the id order: only that stretch is read.
    if (contains(parentId))
        ids << parentId;
    const QString prefix = parentId + QLatin1Char('_');
    for (auto it = m_entries.lower_bound(prefix); it != m_entries.cend() && it->first.startsWith(prefix); ++it) {
        if (Job::parentIdLength(it->first) == parentId.size())
            ids << it->first;
    }
    return ids;
}

Job *JobStore::expanded(const QString &id, Entry &entry)
{
    // A record given out may change at any time: its job is written from it.
    if (!entry.record) {
        changing(id, entry);
        entry.record = std::make_unique<Job>(QString::fromUtf8(keptTextOf(entry)));
        entry.record->setTools(m_tools);
        entry.text.clear();
        entry.pack.reset();
        entry.packIndex = -1;
    }
    return entry.record.get();
}

QByteArray JobStore::keptTextOf(const Entry &entry)
{
    if (!entry.pack)
        return entry.text;
    if (m_inflatedPack.lock() != entry.pack) {
        m_inflatedTexts = entry.pack->texts();
        m_inflatedPack = entry.pack;
    }
    return m_inflatedTexts.value(entry.packIndex);
}

QString JobStore::outputOf(const Entry &entry) const
{
    return entry.record ? entry.record->output()
           : entry.pack ? entry.pack->output()
                        : JobListText::outputOfKeptText(entry.text);
}

JobStore::Entry &JobStore::entryFor(const QString &id)
{
    // A list read in id order files each new record after the last one:
    // put there without a search.
    Entries::iterator entry;
    bool added = true;
    if (m_entries.empty() || m_entries.rbegin()->first < id)
        entry = m_entries.try_emplace(m_entries.end(), id);
    else
        std::tie(entry, added) = m_entries.try_emplace(id);
    if (added) {
        const QString parentId = Job::parentIdOf(id);
        // Its job's pieces lack it (a job new here has none); and where it
        // comes between two records of another job, that job's records no
        // longer stand together.
        // A changed job has no pieces: the small set of those answers for
        // the table of every job's.
        if (++m_recordsOfParent[parentId] > 1 && !m_changedJobs.contains(parentId))
            dropPieces(parentId);
        m_changedJobs.insert(parentId);
        if (entry != m_entries.begin() && std::next(entry) != m_entries.end()) {
            const auto before = std::prev(entry);
            const auto after = std::next(entry);
            if (before->second.inMadeJob && after->second.inMadeJob) {
                const QString around = Job::parentIdOf(before->first);
                if (ownedBy(after->first, around))
                    dropPieces(around);
            }
        }
    }
    return entry->second;
}

void JobStore::changing(const QString &id, Entry &entry)
{
    if (!entry.inMadeJob)
        return;
    entry.inMadeJob = false;
    dropPieces(Job::parentIdOf(id));
}

void JobStore::dropPieces(const QString &parentId)
{
    if (m_madeJobs.remove(parentId))
        m_changedJobs.insert(parentId);
}

JobStore::Entries::iterator JobStore::firstOf(const QString &parentId)
{
    // A record of the parent's very id comes first; the others' ids begin
    // with "<parent>_".
    if (Job::parentIdLength(parentId) == parentId.size()) {
        const auto own = m_entries.find(parentId);
        if (own != m_entries.end())
            return own;
    }
    const QString prefix = parentId + QLatin1Char('_');
    for (auto it = m_entries.lower_bound(prefix); it != m_entries.end() && it->first.startsWith(prefix); ++it) {
        if (Job::parentIdLength(it->first) == parentId.size())
            return it;
    }
    return m_entries.end();
}

template <typename Visit>
void JobStore::forEachFrom(Entries::iterator first, const QString &parentId, Visit visit)
{
    // Every record of the parent has an id that begins with the parent's.
    int seen = 0;
    for (auto at = first; at != m_entries.end() && at->first.startsWith(parentId); ++at) {
        if (ownedBy(at->first, parentId)) {
            visit(at->first, at->second);
            ++seen;
        }
    }
    Q_ASSERT(seen == m_recordsOfParent.value(parentId));
}

bool JobStore::makePiecesFrom(Entries::iterator first, const QString &parentId)
{
    // Only records that stand together are written as one stretch.
    const int count = m_recordsOfParent.value(parentId);
    auto at = first;
    if (count <= 0 || at == m_entries.end())
        return false;
    JobPieces made;
    made.firstId = at->first;
    for (int i = 0; i < count;) {
        if (at == m_entries.end() || at->second.record || !ownedBy(at->first, parentId))
            return false;
        Entry &entry = at->second;
        entry.inMadeJob = true;
        auto last = at;
        if (entry.pack && entry.packIndex == 0 && entry.pack->count() <= count - i
            && packFollows(at, m_entries.end(), &last) && packOwnedBy(at, last, parentId)) {
            // A job's records stand together in id order as its pack holds
            // them: the pack is written as it is kept.
            made.pieces << JobListPiece::ofDeflated(entry.pack->deflated());
            for (auto member = at; member != last; ++member)
                member->second.inMadeJob = true;
            last->second.inMadeJob = true;
            i += entry.pack->count();
        } else {
            last = at;
            made.pieces << keptTextOf(entry);
            ++i;
        }
        at = std::next(last);
    }
    m_madeJobs.insert(parentId, made);
    m_changedJobs.remove(parentId);
    return true;
}

void JobStore::keepIn(const QString &id, Entry &entry, const std::shared_ptr<const RecordPack> &pack, int index)
{
    changing(id, entry);
    entry.record.reset();
    entry.text.clear();
    entry.pack = pack;
    entry.packIndex = index;
}

Job *JobStore::keepRecord(const Job &record)
{
    Entry &entry = entryFor(record.id());
    changing(record.id(), entry);
    entry.text.clear();
    entry.pack.reset();
    entry.packIndex = -1;
    entry.record = std::make_unique<Job>(record);
    return entry.record.get();
}

void JobStore::keepText(const QString &id, QByteArray text)
{
    Entry &entry = entryFor(id);
    changing(id, entry);
    entry.record.reset();
    entry.pack.reset();
    entry.packIndex = -1;
    entry.text = std::move(text);
}

void JobStore::keepPacked(const QStringList &ids, const std::shared_ptr<const RecordPack> &pack)
{
    if (ids.isEmpty())
        return;
    // A job's ids in id order (as its pack holds them) mostly follow each
    // other in the store: each is looked for where the one before it stands.
    auto at = m_entries.end();
    for (int i = 0; i < ids.size(); ++i) {
        if (at != m_entries.end())
            ++at;
        if (at == m_entries.end() || at->first != ids.at(i))
            at = m_entries.find(ids.at(i));
        if (at == m_entries.end())
            throw std::out_of_range("JobStore::keepPacked: no record of that id");
        keepIn(at->first, at->second, pack, i);
    }
    makePieces(Job::parentIdOf(ids.first()));
}

void JobStore::remove(const QStringList &ids)
{
    for (const QString &id : ids) {
        const auto entry = m_entries.find(id);
        if (entry == m_entries.end())
            continue;
        changing(id, entry->second);
        m_entries.erase(entry);
        const QString parentId = Job::parentIdOf(id);
        if (m_recordsOfParent.contains(parentId) && --m_recordsOfParent[parentId] <= 0) {
            m_recordsOfParent.remove(parentId);
            m_changedJobs.remove(parentId);
            m_madeJobs.remove(parentId);
        }
    }
}

void JobStore::clear()
{
    // What a record's end reaches finds the store empty.
    const Entries gone = std::move(m_entries);
    m_entries.clear();
    m_recordsOfParent.clear();
    m_madeJobs.clear();
    m_changedJobs.clear();
}

bool JobStore::look(const QString &id, const std::function<void(Job &)> &see)
{
    const auto it = m_entries.find(id);
    if (it == m_entries.end())
        return false;
    if (it->second.record) {
        see(*it->second.record);
        return true;
    }
    Job copy(QString::fromUtf8(keptTextOf(it->second)));
    copy.setTools(m_tools);
    see(copy);
    return true;
}

bool JobStore::holdsWaiting() const
{
    static const QByteArray waiting = (CommandText::fieldSeparator() + QStringLiteral("WAITING")
                                       + CommandText::fieldSeparator())
                                          .toUtf8();
    for (const auto &entry : m_entries) {
        const Entry &kept = entry.second;
        if (kept.record ? kept.record->state() == WAITING
                        : kept.pack ? kept.pack->holdsWaiting() : kept.text.contains(waiting))
            return true;
    }
    return false;
}

JobStore::ListParts JobStore::listParts(const QSet<QString> &rewritten, const std::function<void(Job &)> &rewrite)
{
    // The jobs changed since the last list have their pieces made anew; a
    // job a record of which is worked on is written from its records.
    ListParts parts;
    const QList<QString> changed = m_changedJobs.values();
    for (const QString &parentId : changed) {
        if (rewritten.contains(parentId) || makePieces(parentId))
            continue;
        forEachOf(parentId, [this, &parts](const QString &id, const Entry &entry) {
            parts.records.append({id, entry.record ? entry.record->toString().toUtf8() : keptTextOf(entry)});
        });
    }
    for (const QString &parentId : rewritten) {
        if (!m_recordsOfParent.contains(parentId))
            continue;
        parts.rewrittenJobs.insert(parentId);
        forEachOf(parentId, [this, &parts, &rewrite](const QString &id, const Entry &entry) {
            Job copy = entry.record ? *entry.record : Job(QString::fromUtf8(keptTextOf(entry)));
            rewrite(copy);
            parts.records.append({id, copy.toString().toUtf8()});
        });
    }
    parts.jobs = m_madeJobs;
    return parts;
}

QVector<JobListPiece> JobStore::ListParts::inOrder() const
{
    QVector<JobListPiece> pieces;
    pieces.reserve(jobs.size() + records.size());
    forEachInOrder([&pieces](const JobListPiece &piece) { pieces << piece; });
    return pieces;
}

void JobStore::ListParts::forEachInOrder(const std::function<void(const JobListPiece &)> &visit) const
{
    // Each job's pieces stand together in the list, where its first id
    // stands. The ids are copied side by side in the order the tables hold
    // them and then sorted: read where they lie among the queue's texts, a
    // hundred thousand ids would cost the list's writer a scattered read at
    // every step of the sort. The pieces are given from the tables, each
    // touched once, as it is written.
    struct Run
    {
        const JobListPiece *pieces;
        int count;
        std::size_t at;
        int size;
    };
    std::vector<Run> runs;
    runs.reserve(std::size_t(jobs.size() + records.size()));
    std::vector<QChar> ids;
    const auto add = [&runs, &ids](const QString &id, const JobListPiece *pieces, int count) {
        runs.push_back({pieces, count, ids.size(), int(id.size())});
        ids.insert(ids.end(), id.cbegin(), id.cend());
    };
    jobs.forEach([this, &add](const QString &parentId, const JobPieces &job) {
        if (!rewrittenJobs.contains(parentId))
            add(job.firstId, job.pieces.constData(), job.pieces.size());
    });
    for (const auto &record : records)
        add(record.first, &record.second, 1);
    const QChar *kept = ids.data();
    std::sort(runs.begin(), runs.end(), [kept](const Run &a, const Run &b) {
        return QStringView(kept + a.at, a.size) < QStringView(kept + b.at, b.size);
    });
    for (const Run &run : runs) {
        for (int i = 0; i < run.count; ++i)
            visit(run.pieces[i]);
    }
}

void JobStore::pack(const QString &parentId)
{
    const QStringList ids = subJobIds(parentId);
    if (ids.isEmpty())
        return;
    QVector<QByteArray> texts;
    texts.reserve(ids.size());
    for (const QString &id : ids) {
        const Entry &entry = m_entries.at(id);
        texts << (entry.record ? JobListText::keptText(entry.record->toString()) : keptTextOf(entry));
    }
    if (!RecordPack::worthPacking(texts)) {
        for (int i = 0; i < ids.size(); ++i)
            keepText(ids.at(i), texts.at(i));
        makePieces(parentId);
        return;
    }
    const Entry &first = m_entries.at(ids.value(0));
    const QString output = first.record ? first.record->output() : JobListText::outputOfKeptText(texts.value(0));
    const std::shared_ptr<const RecordPack> made = RecordPack::make(texts, output);
    if (made)
        keepPacked(ids, made);
}

void JobStore::packLater(const QString &parentId)
{
    if (parentId.isEmpty() || !m_recordsOfParent.contains(parentId))
        return;
    // Read where they stand: most jobs of a long list are too short to pack,
    // and only their size is needed. Its first record is looked for once:
    // nothing changes the records until they are packed or their pieces made.
    const auto first = firstOf(parentId);
    qsizetype size = 0;
    bool asTexts = true;
    forEachFrom(first, parentId, [&size, &asTexts](const QString &, const Entry &entry) {
        asTexts = asTexts && !entry.record && !entry.pack;
        size += entry.text.size();
    });
    if (!asTexts)
        return pack(parentId);
    if (!RecordPack::worthPacking(size))
        return void(makePiecesFrom(first, parentId));
    LaterPack later;
    forEachFrom(first, parentId, [&later](const QString &id, const Entry &entry) {
        later.ids << id;
        later.texts << entry.text;
    });
    later.pack = RecordPack::makeLater(later.texts, JobListText::outputOfKeptText(later.texts.first()));
    m_laterPacks << later;
}

void JobStore::takeMadePacks()
{
    while (!m_laterPacks.isEmpty() && m_laterPacks.first().pack.isFinished()) {
        LaterPack later = m_laterPacks.takeFirst();
        // The texts it packed (a restored list's thousands) are freed on the
        // packs' threads.
        const auto freed = qScopeGuard([&later] {
            RecordPack::run([gone = std::move(later.texts)]() mutable { gone = QVector<QByteArray>(); });
        });
        const std::shared_ptr<const RecordPack> made = later.pack.result();
        // Only records kept as the very texts packed take it.
        bool same = made && later.ids == subJobIds(Job::parentIdOf(later.ids.first()));
        for (int i = 0; same && i < later.ids.size(); ++i) {
            const Entry &entry = m_entries.at(later.ids.at(i));
            same = !entry.record && !entry.pack && entry.text.constData() == later.texts.at(i).constData();
        }
        if (same)
            keepPacked(later.ids, made);
    }
    // The others are taken in as they are made.
    if (!m_laterPacks.isEmpty())
        m_packWatch.setFuture(QFuture<void>(m_laterPacks.first().pack));
}
