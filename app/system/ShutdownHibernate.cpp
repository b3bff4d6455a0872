/*
 * Turns an end-of-queue choice into one request to the platform's power control, then emits
 * closeVidrax. Both public methods share requestPowerAction, which reports success or failure, so
 * they differ in the action and the texts they hand over.
 */
#include "app/system/ShutdownHibernate.h"

#include "core/messaging/Messaging.h"
#include "platform/Power.h"

namespace {

// Asks for one power action and records in the log and the job report
// whether the request could be made.
void requestPowerAction(bool (Platform::PowerControl::*action)(), const QString &asked, const QString &refused)
{
    Platform::PowerControl *power = Platform::powerControl();
    // The action arrives as a member pointer and is called on the shared power object. lastError()
    // is read after a failed call and fills the %1 that the refused text must contain.
    if ((power->*action)())
        sendMessage(LOG | REPORT, asked);
    else
        sendMessage(ERROR | LOG | REPORT, MessageText(refused).arg(power->lastError()));
}

} // namespace

ShutdownHibernate::ShutdownHibernate(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("ShutdownHibernate"));
}

void ShutdownHibernate::shutdown()
{
    sendMessage(LOG | REPORT, tr("Shutting down system"));
    requestPowerAction(&Platform::PowerControl::powerOff, tr("The system was asked to power off."),
                       tr("Couldn't ask the system to power off: %1"));
    emit closeVidrax();
}

void ShutdownHibernate::hibernate()
{
    sendMessage(LOG | REPORT, tr("sending system into hibernation,.."));
    requestPowerAction(&Platform::PowerControl::hibernate, tr("The system was asked to hibernate."),
                       tr("Couldn't ask the system to hibernate: %1"));
    emit closeVidrax();
}
