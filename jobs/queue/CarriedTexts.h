#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

// Per parent job, a text the queue saves with its list in a carrier record
// (a job's file record, its analysed inputs), kept in UTF-8 as the queue
// keeps its other records. Given the way to make that record, the record's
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

    QString value(const QString &parentId) const
    {
        const auto it = m_items.constFind(parentId);
        if (it == m_items.cend())
            return QString();
        if (it->at >= 0)
            return QString::fromUtf8(it->record.constData() + it->at, it->size);
        return QString::fromUtf8(it->text);
    }
    QString take(const QString &parentId)
    {
        const QString text = value(parentId);
        m_items.remove(parentId);
        return text;
    }
    void insert(const QString &parentId, const QString &text)
    {
        Item item;
        item.text = text.toUtf8();
        if (m_makeRecord) {
            item.record = m_makeRecord(parentId, text).toUtf8();
            item.record.squeeze();
            item.at = item.record.indexOf(item.text);
            if (item.at >= 0) {
                item.size = item.text.size();
                item.text.clear();
            }
        }
        item.text.squeeze();
        m_items.insert(parentId, item);
    }
    void remove(const QString &parentId) { m_items.remove(parentId); }
    bool contains(const QString &parentId) const { return m_items.contains(parentId); }
    bool isEmpty() const { return m_items.isEmpty(); }
    QStringList keys() const { return m_items.keys(); }
    // The carrier record of the parent's text, as the list holds it (with a
    // way to make it).
    QByteArray record(const QString &parentId) const { return m_items.value(parentId).record; }

private:
    struct Item
    {
        QByteArray record;
        // The text where the record does not hold it as it is; otherwise
        // where in the record it stands.
        QByteArray text;
        int at = -1;
        int size = 0;
    };

    MakeRecord m_makeRecord;
    QHash<QString, Item> m_items;
};
