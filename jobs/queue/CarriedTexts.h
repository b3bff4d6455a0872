#pragma once

#include "jobs/queue/RecordPack.h"
#include "jobs/queue/ShardedHash.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QSet>
#include <QStringList>

#include <algorithm>

// Per parent job, a text the queue saves with its list in a carrier record
// (a job's file record, its analysed inputs), kept in UTF-8 and deflated, as
// the queue keeps the records of jobs nothing works on. Given the way to make that record, the record's
// UTF-8 text is made once, whenever the text changes: a save of a queue of
// thousands of jobs then shares the records instead of building them all on
// the GUI thread, and a text the record holds as it is is kept only there.
class CarriedTexts
{
public:
    using MakeRecord = QString (*)(const QString &parentId, const QString &text);

    explicit CarriedTexts(MakeRecord makeRecord = nullptr)
        : m_makeRecord(makeRecord)
    {
    }

    struct Item;
    QString value(const QString &parentId) const
    {
        const Item *kept = m_items.find(parentId);
        return kept ? textOf(*kept) : QString();
    }
    QString take(const QString &parentId)
    {
        const QString text = value(parentId);
        remove(parentId);
        return text;
    }
    void insert(const QString &parentId, const QString &text) { keep(parentId, made(m_makeRecord, parentId, text)); }
    // What insert keeps, made where that costs the GUI thread nothing, and
    // kept as made.
    static Item made(MakeRecord makeRecord, const QString &parentId, const QString &text);
    void insertMade(const QString &parentId, const Item &item) { keep(parentId, item); }
    // A parent's text as it is kept (none: empty), and its text.
    Item item(const QString &parentId) const;
    static QString textOf(const Item &item);
    // The same in UTF-8, as kept: the few readers that want bytes go
    // without a round trip through UTF-16.
    static QByteArray utf8Of(const Item &item);
    // A text (UTF-8) deflated as RecordPack deflates, or as it is where
    // that is not worth it, without a record.
    void insertDeflated(const QString &parentId, const QByteArray &text, bool deflated)
    {
        Item item;
        item.kept = text;
        item.isDeflated = deflated;
        keep(parentId, item);
    }
    void remove(const QString &parentId)
    {
        if (m_items.remove(parentId))
            m_joinedKeys.remove(parentId);
    }
    bool contains(const QString &parentId) const { return m_items.contains(parentId); }
    bool isEmpty() const { return m_items.isEmpty(); }
    QStringList keys() const { return m_items.keys(); }
    // The keys holding a "_", as sub-job ids do: the only ones a record of
    // that very id is not counted under as its parent.
    const QSet<QString> &joinedKeys() const { return m_joinedKeys; }
    // The carrier record of the parent's text, as the list holds it (with a
    // way to make it), deflated.
    JobListPiece record(const QString &parentId) const
    {
        const Item *kept = m_items.find(parentId);
        return kept ? recordOf(*kept) : JobListPiece();
    }
    // The carrier records of the parents that kept accepts, in the order of
    // their ids. A copy of the texts costs a few references, so a list's
    // writer calls this on a copy of its own, off the GUI thread.
    template <typename Kept>
    QVector<JobListPiece> records(Kept kept) const
    {
        QVector<QPair<QString, JobListPiece>> found;
        found.reserve(m_items.size());
        m_items.forEach([&found, &kept](const QString &parentId, const Item &item) {
            if (kept(parentId))
                found.append({parentId, recordOf(item)});
        });
        std::sort(found.begin(), found.end(),
                  [](const auto &a, const auto &b) { return a.first < b.first; });
        QVector<JobListPiece> pieces;
        pieces.reserve(found.size());
        for (const auto &record : qAsConst(found))
            pieces << record.second;
        return pieces;
    }

    struct Item
    {
        // The record holding the text (at, size), or else the text alone,
        // with the record beside it.
        QByteArray kept;
        QByteArray record;
        // Each kept as it is where it is too short to be worth deflating.
        bool isDeflated = false;
        bool recordDeflated = false;
        int at = -1;
        int size = 0;

        bool holdsText() const { return at >= 0 ? size > 0 : !kept.isEmpty(); }
    };

private:
    static JobListPiece recordOf(const Item &item)
    {
        if (item.at < 0)
            return item.recordDeflated ? JobListPiece::ofDeflated(item.record) : JobListPiece(item.record);
        return item.isDeflated ? JobListPiece::ofDeflated(item.kept) : JobListPiece(item.kept);
    }
    void keep(const QString &parentId, const Item &item)
    {
        m_items.insert(parentId, item);
        if (parentId.contains(QLatin1Char('_')))
            m_joinedKeys.insert(parentId);
    }

    MakeRecord m_makeRecord;
    ShardedHash<Item> m_items;
    QSet<QString> m_joinedKeys;
};

inline CarriedTexts::Item CarriedTexts::made(MakeRecord makeRecord, const QString &parentId, const QString &text)
{
    // Kept deflated, the record where there is one (it holds the text as it
    // is, or the text beside it): a file record repeats its job's paths
    // entry by entry.
    Item item;
    QByteArray bytes = text.toUtf8();
    if (makeRecord) {
        const QByteArray record = makeRecord(parentId, text).toUtf8();
        item.at = record.indexOf(bytes);
        if (item.at >= 0) {
            item.size = bytes.size();
            bytes = record;
        } else {
            item.record = RecordPack::deflate(record);
            item.recordDeflated = true;
        }
    }
    item.isDeflated = RecordPack::worthDeflating(bytes.size());
    item.kept = item.isDeflated ? RecordPack::deflate(bytes) : QByteArray(bytes.constData(), bytes.size());
    return item;
}

inline CarriedTexts::Item CarriedTexts::item(const QString &parentId) const
{
    const Item *kept = m_items.find(parentId);
    return kept ? *kept : Item();
}

inline QString CarriedTexts::textOf(const Item &item)
{
    const QByteArray bytes = item.isDeflated ? RecordPack::inflate(item.kept) : item.kept;
    if (item.at >= 0)
        return QString::fromUtf8(bytes.constData() + item.at, item.size);
    return QString::fromUtf8(bytes);
}

inline QByteArray CarriedTexts::utf8Of(const Item &item)
{
    const QByteArray bytes = item.isDeflated ? RecordPack::inflate(item.kept) : item.kept;
    if (item.at >= 0)
        return bytes.mid(item.at, item.size);
    // As textOf reads it: up to a NUL, which no JSON text holds unescaped.
    return bytes.left(int(qstrnlen(bytes.constData(), uint(bytes.size()))));
}
