// Tool tips on the settings tabs: the filter that lets them pop up or not
// and forwards them to the side bar, and the side bar itself.
#include "gui/VidraxMainWindow.h"

#include "ui_VdxMainWindow.h"

#include "core/gui/VdxLog.h"
#include "core/messaging/Messaging.h"
#include "core/models/GlobalDataModel.h"
#include "gui/ToolTipStopper.h"

#include <QTextBrowser>

void VidraxMainWindow::initToolTipStopper()
{
    sendMessage(INFO, QStringLiteral(" Initializing tool-tip stopper"));
    delete m_toolTipStopper;
    m_toolTipStopper = new ToolTipStopper(this);
    checkedConnect(m_toolTipStopper, SIGNAL(toolTipText(QString)), this, SLOT(updateToolTipBar(QString)));
    // The log tab keeps Qt's own tool tips.
    for (QWidget *tab : qAsConst(m_tabWidgets)) {
        if (tab != m_log)
            installEventFilterOnWidgets(tab, m_toolTipStopper);
    }
}

void VidraxMainWindow::applyToolTipSideBar()
{
    const bool on = m_globalModel->getBool(QStringLiteral("showToolTipSideBar"));
    if (m_toolTipStopper)
        m_toolTipStopper->setForwardToolTips(on);
    if (on) {
        ui->toolTipBar->clear();
        ui->helpGroupBox->show();
    } else {
        ui->helpGroupBox->hide();
    }
    // The window grows where the side bar needs the room; the contents
    // take what it leaves.
    fitWindowToContents();
}

void VidraxMainWindow::applyToolTipSettings()
{
    if (m_globalModel->getBool(QStringLiteral("showToolTipSideBar")))
        applyToolTipSideBar();
    if (m_toolTipStopper)
        m_toolTipStopper->setShowToolTips(m_globalModel->getBool(QStringLiteral("showToolTips")));
}
