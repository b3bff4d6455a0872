#include "gui/ToolTipStopper.h"

#include <QEvent>
#include <QWidget>

ToolTipStopper::ToolTipStopper(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("ToolTipStopper"));
}

bool ToolTipStopper::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QObject::eventFilter(watched, event);
    if (!m_showToolTips && !m_forwardToolTips)
        return true;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget)
        return true;
    const QString text = widget->toolTip().trimmed();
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
