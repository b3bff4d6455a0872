#pragma once

#include "jobs/queue/RecordPack.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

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
        const auto it = m_items.constFind(parentId);
        return it == m_items.cend() ? QString() : textOf(*it);
    }
    QString take(const QString &parentId)
    {
        const QString text = value(parentId);
        m_items.remove(parentId);
        return text;
    }
    void insert(const QString &parentId, const QString &text) { m_items.insert(parentId, made(m_makeRecord, parentId, text)); }
    // What insert keeps, made where that costs the GUI thread nothing, and
    // kept as made.
    static Item made(MakeRecord makeRecord, const QString &parentId, const QString &text);
    void insertMade(const QString &parentId, const Item &item) { m_items.insert(parentId, item); }
    // A parent's text as it is kept (none: empty), and its text.
    Item item(const QString &parentId) const;
    static QString textOf(const Item &item);
    // A text (UTF-8) deflated as RecordPack deflates, or as it is where
    // that is not worth it, without a record.
    void insertDeflated(const QString &parentId, const QByteArray &text, bool deflated)
    {
        Item item;
        item.kept = text;
        item.isDeflated = deflated;
        m_items.insert(parentId, item);
    }
    void remove(const QString &parentId) { m_items.remove(parentId); }
    bool contains(const QString &parentId) const { return m_items.contains(parentId); }
    bool isEmpty() const { return m_items.isEmpty(); }
    QStringList keys() const { return m_items.keys(); }
    // The carrier record of the parent's text, as the list holds it (with a
    // way to make it), deflated.
    JobListPiece record(const QString &parentId) const
    {
        const auto it = m_items.constFind(parentId);
        if (it == m_items.cend())
            return JobListPiece();
        if (it->at < 0)
            return it->recordDeflated ? JobListPiece::ofDeflated(it->record) : JobListPiece(it->record);
        return it->isDeflated ? JobListPiece::ofDeflated(it->kept) : JobListPiece(it->kept);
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
    MakeRecord m_makeRecord;
    QHash<QString, Item> m_items;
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
    return m_items.value(parentId);
}

inline QString CarriedTexts::textOf(const Item &item)
{
    const QByteArray bytes = item.isDeflated ? RecordPack::inflate(item.kept) : item.kept;
    if (item.at >= 0)
        return QString::fromUtf8(bytes.constData() + item.at, item.size);
    return QString::fromUtf8(bytes);
}
