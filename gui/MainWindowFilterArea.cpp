// The filtering area: the filtering tab and, where AviSynth exists, its filter
// widget, both bound through the one mediator of the filtering model, which
// also runs the interlacing check of the current video.
#include "gui/VidraxMainWindow.h"

#include "avisynth/AvisynthFilterWidget.h"
#include "core/messaging/Messaging.h"
#include "core/models/GlobalDataModel.h"
#include "filtering/FilteringMediator.h"
#include "filtering/FilteringModel.h"
#include "filtering/VdxFilteringTab.h"
#include "input/interlacing/InterlacingChecker.h"
#include "input/maintab/VdxMainTab.h"

void VidraxMainWindow::initFilterArea()
{
    const bool avisynth = m_startUpSettings.avisynthAvailable;
    m_filteringTab = new VdxFilteringTab(this, avisynth);
    areaTabSteps(m_filteringTab, QStringLiteral("Filtering"));
    m_filteringMediator = new FilteringMediator(this, m_filteringModel);
    registerModelMediator(m_filteringMediator);
    m_interlacingChecker = new InterlacingChecker(this);
    m_interlacingChecker->setGlobalData(m_globalModel);
    m_filteringMediator->setInterlacingChecker(m_interlacingChecker);
    checkedConnect(m_filteringModel, SIGNAL(startInterlacedAnalyser()), m_filteringMediator,
                   SLOT(checkInterlacing()));
    checkedConnect(m_filteringTab, SIGNAL(checkInterlacing()), m_filteringMediator, SLOT(checkInterlacing()));
    m_filteringTab->init(m_filteringMediator);
    if (avisynth) {
        auto *widget = new AvisynthFilterWidget(this);
        widget->init(m_filteringMediator);
        m_filteringTab->addAvisynthFilterWidget(widget);
        widget->setIcons();
    }
    m_filteringTab->setAvisynthPreviewAvailable(false);
    m_filteringTab->setIcons();
}

void VidraxMainWindow::connectFilterAreaToMainTab()
{
    if (m_filteringMediator && m_mainTab)
        checkedConnect(m_filteringMediator, SIGNAL(interlaceChecking(bool)), m_mainTab,
                       SLOT(interlaceChecking(bool)));
}
