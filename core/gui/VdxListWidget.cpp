#include "core/gui/VdxListWidget.h"

#include "core/messaging/Messaging.h"

VdxListWidget::VdxListWidget(QWidget *parent)
    : QListWidget(parent)
{
    QAbstractItemModel *itemModel = model();
    checkedConnect(itemModel, SIGNAL(rowsInserted(QModelIndex, int, int)), this, SLOT(contentChanged()));
    checkedConnect(itemModel, SIGNAL(rowsRemoved(QModelIndex, int, int)), this, SLOT(contentChanged()));
    checkedConnect(itemModel, SIGNAL(rowsMoved(QModelIndex, int, int, QModelIndex, int)), this,
                   SLOT(contentChanged()));
    checkedConnect(itemModel, SIGNAL(dataChanged(QModelIndex, QModelIndex, QVector<int>)), this,
                   SLOT(contentChanged()));
    checkedConnect(itemModel, SIGNAL(layoutChanged(QList<QPersistentModelIndex>, QAbstractItemModel::LayoutChangeHint)),
                   this, SLOT(contentChanged()));
    checkedConnect(itemModel, SIGNAL(modelReset()), this, SLOT(contentChanged()));
}

QString VdxListWidget::joinedText() const
{
    QStringList texts;
    for (int row = 0; row < count(); ++row)
        texts.append(item(row)->text());
    return texts.join(QStringLiteral(" ### "));
}

void VdxListWidget::contentChanged()
{
    emit textChanged(joinedText());
}
