// The x264 area: the settings tab on the x264 model, which the window owns
// from its construction, bound through the area's mediator.
#include "gui/VidraxMainWindow.h"

#include "core/messaging/Messaging.h"
#include "encoders/x264/VdxX264Tab.h"
#include "encoders/x264/x264Model.h"
#include "encoders/x264/x264ModelGuiMediator.h"

void VidraxMainWindow::initX264Area()
{
    checkedConnect(m_x264Model, SIGNAL(resave(QString)), this, SLOT(save(QString)));
    m_x264Tab = new x264Configuration(this, m_settingsFolder);
    bindEncoderTab(m_x264Tab, QStringLiteral("x264"), new x264ModelGuiMediator(this, m_x264Model));
}
