#pragma once

#include <QComboBox>
#include <QList>
#include <QModelIndex>
#include <QStringList>

class QStandardItem;
class QStandardItemModel;

// A combo box of checkable entries that edits a list field. Each entry is an
// item text, " :*: " and "true" or "false"; the box always shows "Choose".
class VdxMultiCheckComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit VdxMultiCheckComboBox(QWidget *parent = nullptr);

    void setItems(const QStringList &entries);
    QStringList entries() const { return m_entries; }

signals:
    // All entries joined by " ### ".
    void checkedChanged(const QString &checked);

protected slots:
    void slot_changed(const QModelIndex &topLeft, const QModelIndex &bottomRight);

private:
    QStringList m_entries;
    QList<QStandardItem *> m_items;
    QStandardItemModel *m_model = nullptr;
};
