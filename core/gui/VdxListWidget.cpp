/*
 * Converts between list rows and one text joined by " ### ".
 */
#include "core/gui/VdxListWidget.h"

#include <QDropEvent>

VdxListWidget::VdxListWidget(QWidget *parent)
    : QListWidget(parent)
{
}

void VdxListWidget::removeAllItems()
{
    // takeItem gives up ownership, so the item must be deleted here.
    while (count() > 0)
        delete takeItem(0);
}

QString VdxListWidget::joinedText() const
{
    QStringList texts;
    texts.reserve(count());
    for (int row = 0; row < count(); ++row)
        texts.append(item(row)->text());
    return texts.join(QStringLiteral(" ### "));
}

void VdxListWidget::setText(const QString &text)
{
    removeAllItems();
    // "a ### b ### " makes two rows, while textChanged carries the text as given.
    addItems(text.split(QStringLiteral(" ### "), Qt::SkipEmptyParts));
    emit textChanged(text);
}

void VdxListWidget::dropEvent(QDropEvent *e)
{
    QListWidget::dropEvent(e);
    // Emitted after the base class has handled the drop.
    emit itemsMoved();
}
