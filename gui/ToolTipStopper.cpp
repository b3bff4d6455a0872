#include "gui/ToolTipStopper.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHelpEvent>
#include <QWidget>

ToolTipStopper::ToolTipStopper(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("ToolTipStopper"));
}

namespace {

// The tip a tool-tip event on that widget asks for: a list's or tree's
// rows carry their own, on the cell under the pointer of its viewport.
QString toolTipOf(QWidget *widget, const QEvent *event)
{
    auto *view = qobject_cast<QAbstractItemView *>(widget->parentWidget());
    if (view && view->viewport() == widget) {
        const QModelIndex index = view->indexAt(static_cast<const QHelpEvent *>(event)->pos());
        return index.isValid() ? index.data(Qt::ToolTipRole).toString().trimmed() : QString();
    }
    return widget->toolTip().trimmed();
}

} // namespace

bool ToolTipStopper::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QObject::eventFilter(watched, event);
    if (!m_showToolTips && !m_forwardToolTips)
        return true;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget)
        return true;
    const QString text = toolTipOf(widget, event);
    if (text.isEmpty())
        return true;
    // Designer writes an empty rich-text tool tip as a whole document.
    if (!text.contains(QLatin1String("<span style=")) && text.startsWith(QLatin1String("<!DOCTYPE ")))
        return true;
    if (m_forwardToolTips)
        emit toolTipText(text);
    if (m_showToolTips)
        return QObject::eventFilter(watched, event);
    return true;
}

void installEventFilterOnWidgets(QWidget *widget, QObject *filter)
{
    if (!widget || !filter)
        return;
    widget->installEventFilter(filter);
    for (QWidget *child : widget->findChildren<QWidget *>())
        child->installEventFilter(filter);
}
