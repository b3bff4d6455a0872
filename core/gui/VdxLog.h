#pragma once

#include "core/messaging/MessageCentral.h"

#include <QList>
#include <QUrl>
#include <QWidget>

class QAction;
class QMenu;
class QTextBrowser;

namespace Ui {
class VdxLogClass;
}

// The log tab: a read-only rich-text browser of the log consumer's lines.
// Log lines carry outside text (file names, tool output), so a link in them
// is never followed; only the fixed lines the tab starts with link out.
class VdxLog : public QWidget, public Logger
{
    Q_OBJECT
public:
    explicit VdxLog(QWidget *parent = nullptr);
    ~VdxLog() override;

    void connectMessageSource(QObject *source) override;
    void clearLog();

    QTextBrowser *browser() const;
    QMenu *contextMenu() const { return m_menu; }
    // The targets of the initial lines, the only links that open.
    QList<QUrl> externalLinks() const { return m_externalLinks; }

protected slots:
    void logAction(QAction *action);
    void showLogContextMenu(const QPoint &point);
    void openLink(const QUrl &url);

private:
    Ui::VdxLogClass *m_ui;
    QMenu *m_menu;
    QList<QUrl> m_externalLinks;
};
