#include "core/messaging/InterfaceLock.h"

#include "core/messaging/Messaging.h"

bool InterfaceLock::apply(bool enable)
{
    if (!enable) {
        ++m_holds;
        return false;
    }
    if (m_holds == 0) {
        // Banking this release would let the next hold leave the window enabled.
        sendMessage(GUI, QStringLiteral("interface release without a hold ignored"));
        return true;
    }
    --m_holds;
    return m_holds == 0;
}

InterfaceHold::InterfaceHold()
{
    sendMessage(SYSTEM, QStringLiteral("disableGui"));
}

InterfaceHold::~InterfaceHold()
{
    sendMessage(SYSTEM, QStringLiteral("enableGui"));
}
