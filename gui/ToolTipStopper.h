#pragma once

#include <QObject>
#include <QString>

class QWidget;

// Decides for every tool-tip event on the settings tabs whether the pop-up
// may show and whether the text goes to the window's side bar. Empty tool
// tips, and rich-text documents with no styled content (an empty tool tip
// wrapped in HTML), show nowhere. In a list or tree the tip is the one of
// the cell under the pointer.
class ToolTipStopper : public QObject
{
    Q_OBJECT
public:
    explicit ToolTipStopper(QObject *parent);

    void setShowToolTips(bool show) { m_showToolTips = show; }
    void setForwardToolTips(bool forward) { m_forwardToolTips = forward; }
    bool showToolTips() const { return m_showToolTips; }
    bool forwardToolTips() const { return m_forwardToolTips; }

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void toolTipText(QString text);

private:
    bool m_showToolTips = true;
    bool m_forwardToolTips = false;
};

// Installs filter on widget and, recursively, on every widget below it.
void installEventFilterOnWidgets(QWidget *widget, QObject *filter);
