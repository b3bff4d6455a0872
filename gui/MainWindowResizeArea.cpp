// The crop and resize area: its tab, bound through the one mediator of the
// filtering model, and the crop detection's lock display on the input tab.
#include "gui/VidraxMainWindow.h"

#include "core/messaging/Messaging.h"
#include "filtering/FilteringMediator.h"
#include "filtering/resize/VdxResizeTab.h"
#include "input/maintab/VdxMainTab.h"

void VidraxMainWindow::initResizeTab()
{
    m_resizeTab = new VdxResizeTab(this);
    areaTabSteps(m_resizeTab, QStringLiteral("Crop/Resize"));
}

void VidraxMainWindow::connectResizeArea()
{
    if (!m_resizeTab || !m_filteringMediator)
        return;
    m_resizeTab->init(m_filteringMediator);
    m_resizeTab->setIcons();
}

void VidraxMainWindow::connectResizeAreaToMainTab()
{
    if (m_resizeTab && m_mainTab)
        checkedConnect(m_resizeTab, SIGNAL(autocropChecking(bool)), m_mainTab, SLOT(autocropChecking(bool)));
}
