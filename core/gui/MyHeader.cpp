/*
 * Offers one checkable menu entry per column name and pops the menu up on a right click. A chosen
 * entry is traced back to its column by text, then the section changes and the matching signal
 * goes out. Names must follow the section order, because one index serves both the menu and the
 * header.
 */
#include "core/gui/MyHeader.h"

#include "core/messaging/Messaging.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>

MyHeader::MyHeader(QWidget *parent, const QStringList &columnNames)
    : QHeaderView(Qt::Horizontal, parent)
    , m_columnNames(columnNames)
    , m_menu(new QMenu(this))
{
    for (const QString &name : columnNames) {
        QAction *action = m_menu->addAction(name);
        action->setCheckable(true);
        action->setChecked(true);
    }
    checkedConnect(m_menu, SIGNAL(triggered(QAction *)), this, SLOT(menuGotTriggerdBy(QAction *)));
}

// setChecked does not emit triggered, so calling this from menuGotTriggerdBy does not start that
// slot again.
void MyHeader::hideColumn(int index)
{
    const QList<QAction *> actions = m_menu->actions();
    if (index >= 0 && index < actions.size())
        actions.at(index)->setChecked(false);
    hideSection(index);
}

void MyHeader::showColumn(int index)
{
    const QList<QAction *> actions = m_menu->actions();
    if (index >= 0 && index < actions.size())
        actions.at(index)->setChecked(true);
    showSection(index);
}

void MyHeader::menuGotTriggerdBy(QAction *action)
{
    if (!action)
        return;
    const int index = m_columnNames.indexOf(action->text());
    if (index < 0)
        return;
    // The action has already flipped when triggered arrives: unticking the entry of column 2 hides
    // section 2 and emits hiding(2).
    if (action->isChecked()) {
        showColumn(index);
        emit showing(index);
    } else {
        hideColumn(index);
        emit hiding(index);
    }
}

void MyHeader::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        // Non-blocking, so the header keeps handling events meanwhile.
        m_menu->popup(QCursor::pos());
        return;
    }
    QHeaderView::mousePressEvent(event);
}
