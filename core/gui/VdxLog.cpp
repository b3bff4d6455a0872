#include "core/gui/VdxLog.h"

#include "core/messaging/Messaging.h"

#include "ui_VdxLog.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QMenu>
#include <QRegularExpression>

VdxLog::VdxLog(QWidget *parent)
    : QWidget(parent)
    , m_ui(new Ui::VdxLogClass)
    , m_menu(nullptr)
{
    setObjectName(QStringLiteral("VdxLog"));
    m_ui->setupUi(this);
    QTextBrowser *logBrowser = m_ui->logTextBrowser;

    // Only the links the tab itself starts with may open the system browser;
    // a link inside a logged file name or tool output stays inert.
    static const QRegularExpression href(QStringLiteral("href=\"([^\"]+)\""));
    auto matches = href.globalMatch(logBrowser->toHtml());
    while (matches.hasNext())
        m_externalLinks.append(QUrl(matches.next().captured(1)));
    logBrowser->setOpenExternalLinks(false);
    logBrowser->setOpenLinks(false);
    checkedConnect(logBrowser, SIGNAL(anchorClicked(QUrl)), this, SLOT(openLink(QUrl)));

    m_menu = new QMenu(this);
    m_menu->addAction(tr("clear"));
    m_menu->addAction(tr("copy to clipboard"));
    checkedConnect(m_menu, SIGNAL(triggered(QAction *)), this, SLOT(logAction(QAction *)));
    logBrowser->setContextMenuPolicy(Qt::CustomContextMenu);
    checkedConnect(logBrowser, SIGNAL(customContextMenuRequested(const QPoint &)), this,
                   SLOT(showLogContextMenu(const QPoint &)));
}

VdxLog::~VdxLog()
{
    delete m_ui;
}

QTextBrowser *VdxLog::browser() const
{
    return m_ui->logTextBrowser;
}

void VdxLog::connectMessageSource(QObject *source)
{
    checkedConnect(source, SIGNAL(messageSignal(QString)), m_ui->logTextBrowser, SLOT(append(QString)));
}

void VdxLog::clearLog()
{
    m_ui->logTextBrowser->clear();
}

void VdxLog::logAction(QAction *action)
{
    if (!action)
        return;
    if (action->text() == tr("clear"))
        clearLog();
    else if (action->text() == tr("copy to clipboard"))
        QApplication::clipboard()->setText(m_ui->logTextBrowser->toPlainText());
}

void VdxLog::showLogContextMenu(const QPoint &point)
{
    // popup, not exec: the menu's choice arrives through triggered, and the
    // program's work never waits in a nested event loop.
    m_menu->popup(m_ui->logTextBrowser->mapToGlobal(point));
}

void VdxLog::openLink(const QUrl &url)
{
    if (m_externalLinks.contains(url))
        QDesktopServices::openUrl(url);
}
