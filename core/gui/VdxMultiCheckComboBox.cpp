/*
 * Builds a checkable drop-down list from text entries and writes each toggle back into those
 * entries. setItems turns a list into a new model with a caption in row 0, and slot_changed, fed
 * by that model's dataChanged, rewrites the flag in the matching entry and emits the whole list.
 * m_entries and m_items must stay in step: entry i belongs to item i + 1.
 */
#include "core/gui/VdxMultiCheckComboBox.h"

#include "core/messaging/Messaging.h"

#include <QStandardItemModel>

namespace {
const QString entrySeparator = QStringLiteral(" :*: ");
const QString trueText = QStringLiteral("true");
const QString falseText = QStringLiteral("false");
}

VdxMultiCheckComboBox::VdxMultiCheckComboBox(QWidget *parent)
    : QComboBox(parent)
{
}

void VdxMultiCheckComboBox::setItems(const QStringList &entries)
{
    // m_entries already holds the user's toggles, so handing back the current entries rebuilds
    // nothing; a blank list leaves the old items standing.
    if (entries.join(QString()).trimmed().isEmpty() || entries == m_entries)
        return;
    m_items.clear();
    m_entries = entries;
    m_model = new QStandardItemModel(entries.size() + 1, 1, this);

    auto *choose = new QStandardItem(tr("Choose"));
    choose->setFlags(Qt::ItemIsEnabled);
    m_model->setItem(0, 0, choose);
    m_items.append(choose);

    for (int i = 0; i < entries.size(); ++i) {
        const QStringList parts = entries.at(i).split(entrySeparator);
        auto *item = new QStandardItem(parts.first());
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        const bool checked = parts.size() > 1 && parts.at(1) == trueText;
        // The state is set before dataChanged is connected, so filling the model emits no
        // checkedChanged. An entry without a flag starts unchecked.
        item->setData(checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
        m_model->setItem(i + 1, 0, item);
        m_items.append(item);
    }
    // The combo box deletes the model it replaces (both are its children).
    setModel(m_model);
    checkedConnect(m_model, SIGNAL(dataChanged(QModelIndex, QModelIndex)), this,
                   SLOT(slot_changed(QModelIndex, QModelIndex)));
}

void VdxMultiCheckComboBox::slot_changed(const QModelIndex &topLeft, const QModelIndex &)
{
    // Row 0 is the "Choose" caption; entry i sits in row i + 1.
    const int entry = topLeft.row() - 1;
    if (entry < 0 || entry >= m_entries.size() || topLeft.row() >= m_items.size())
        return;
    const QStandardItem *item = m_items.at(topLeft.row());
    const QString text = item->text();
    // Only the toggled row's entry changes, so an entry whose text merely ends
    // with this one keeps its state.
    QString &target = m_entries[entry];
    switch (item->checkState()) {
    case Qt::Unchecked:
        // The separator is part of the pattern, so a "true" inside the item's own text survives.
        target.replace(text + entrySeparator + trueText, text + entrySeparator + falseText);
        sendMessage(PROCESSING, QStringLiteral("unchecked"), text);
        break;
    case Qt::Checked:
        target.replace(text + entrySeparator + falseText, text + entrySeparator + trueText);
        sendMessage(PROCESSING, QStringLiteral("checked"), text);
        break;
    case Qt::PartiallyChecked:
        break;
    }
    emit checkedChanged(m_entries.join(QStringLiteral(" ### ")));
}
