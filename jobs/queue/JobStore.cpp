#include "jobs/queue/JobStore.h"

#include "core/CommandText.h"
#include "jobs/queue/JobListText.h"

#include <QScopeGuard>

#include <iterator>

namespace {

// The entries from item on are those of its pack, in the pack's order; then
// last is the pack's last entry. A saved list walks every entry of a long
// queue on the GUI thread, so the pack's entries are walked once, not again
// to step past them.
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
    return it == m_entries.end() ? nullptr : expanded(it->second);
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

Job *JobStore::expanded(Entry &entry)
{
    if (!entry.record) {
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
    const auto [entry, added] = m_entries.try_emplace(id);
    if (added)
        ++m_recordsOfParent[Job::parentIdOf(id)];
    return entry->second;
}

void JobStore::keepIn(Entry &entry, const std::shared_ptr<const RecordPack> &pack, int index)
{
    entry.record.reset();
    entry.text.clear();
    entry.pack = pack;
    entry.packIndex = index;
}

Job *JobStore::keepRecord(const Job &record)
{
    Entry &entry = entryFor(record.id());
    entry.text.clear();
    entry.pack.reset();
    entry.packIndex = -1;
    entry.record = std::make_unique<Job>(record);
    return entry.record.get();
}

void JobStore::keepText(const QString &id, const QByteArray &text)
{
    Entry &entry = entryFor(id);
    entry.record.reset();
    entry.pack.reset();
    entry.packIndex = -1;
    entry.text = text;
}

void JobStore::keepPacked(const QStringList &ids, const std::shared_ptr<const RecordPack> &pack)
{
    for (int i = 0; i < ids.size(); ++i)
        keepIn(m_entries.at(ids.at(i)), pack, i);
}

void JobStore::remove(const QStringList &ids)
{
    for (const QString &id : ids) {
        if (m_entries.erase(id) == 0)
            continue;
        const QString parentId = Job::parentIdOf(id);
        if (m_recordsOfParent.contains(parentId) && --m_recordsOfParent[parentId] <= 0)
            m_recordsOfParent.remove(parentId);
    }
}

void JobStore::clear()
{
    // What a record's end reaches finds the store empty.
    const Entries gone = std::move(m_entries);
    m_entries.clear();
    m_recordsOfParent.clear();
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

QVector<JobListPiece> JobStore::pieces(const QSet<QString> &rewritten, const std::function<void(Job &)> &rewrite)
{
    // Shares every text kept as such: no record is written out here, so a
    // queue of a hundred thousand jobs costs one pass over its entries.
    QVector<JobListPiece> pieces(int(m_entries.size()));
    JobListPiece *out = pieces.data();
    const bool rewriting = !rewritten.isEmpty();
    for (auto item = m_entries.cbegin(); item != m_entries.cend(); ++item) {
        const Entry &entry = item->second;
        if (rewriting && rewritten.contains(Job::parentIdOf(item->first))) {
            Job copy = entry.record ? *entry.record : Job(QString::fromUtf8(keptTextOf(entry)));
            rewrite(copy);
            *out++ = copy.toString().toUtf8();
        } else if (entry.record) {
            *out++ = entry.record->toString().toUtf8();
        } else if (auto last = item; entry.pack && entry.packIndex == 0 && packFollows(item, m_entries.cend(), &last)) {
            // A job's records stand together in id order as its pack holds
            // them: the pack is written as it is kept.
            *out++ = JobListPiece::ofDeflated(entry.pack->deflated());
            item = last;
        } else {
            *out++ = keptTextOf(entry);
        }
    }
    pieces.resize(int(out - pieces.data()));
    return pieces;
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
    LaterPack later;
    later.ids = subJobIds(parentId);
    if (later.ids.isEmpty())
        return;
    qsizetype size = 0;
    for (const QString &id : qAsConst(later.ids)) {
        const Entry &entry = m_entries.at(id);
        if (entry.record || entry.pack)
            return pack(parentId);
        later.texts << entry.text;
        size += entry.text.size();
    }
    if (!RecordPack::worthPacking(size))
        return;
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
