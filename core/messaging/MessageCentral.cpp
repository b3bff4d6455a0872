/*
 * Creates the message consumers, connects each to the dispatcher and lets the main window tap
 * their outputs. A dispatched message reaches the consume() slot of each consumer, which decides
 * by category whether to act. setupConsumers() has to run first: the connect methods need the
 * consumers it creates, and the setters and registerLogger() do nothing until then.
 */
#include "core/messaging/MessageCentral.h"

#include "core/messaging/DebugOutput.h"
#include "core/messaging/MessageConsumers.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"

namespace {

void connectToDispatcher(QObject *consumer)
{
    checkedConnect(MessageDispatcher::instance(), SIGNAL(messageSignal(MessageTypes, QString)), consumer,
                   SLOT(consume(MessageTypes, QString)), Qt::AutoConnection);
}

} // namespace

Logger::~Logger() = default;

MessageCentral::MessageCentral(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("MessageCentral"));
}

// Run this once: a second call would connect a second set of consumers beside the first, and
// messages would be handled twice.
void MessageCentral::setupConsumers(VidraxModel *model, const QString &version)
{
    // Qt calls the slots of one signal in connection order, so every message
    // reaches console, system, debug file, log, boxes, reports and title in
    // this order: an error is written everywhere before its box opens.
    m_console = new ConsoleConsumer(this);
    connectToDispatcher(m_console);

    m_system = new SystemConsumer(this);
    connectToDispatcher(m_system);

    m_debug = new DebugOutput(this, QString());
    m_debug->setVersion(version);
    // Level 10 acts as 9, so the mask holds every row of the level table. The note about the
    // change is not written, because debug output is still off and no folder is set.
    m_debug->setLevel(10);
    checkedConnect(model, SIGNAL(changed(const VidraxModel *, QSet<QString>)), m_debug,
                   SLOT(update(const VidraxModel *, QSet<QString>)), Qt::AutoConnection);
    connectToDispatcher(m_debug);

    m_log = new LogConsumer(this);
    connectToDispatcher(m_log);

    m_popup = new PopupConsumer(this);
    connectToDispatcher(m_popup);

    m_error = new ErrorConsumer(this);
    connectToDispatcher(m_error);

    m_report = new ReportConsumer(this);
    m_report->setModel(model);
    // Report lines themselves reach it as typed values (ReportDispatcher).
    connectToDispatcher(m_report);

    m_title = new TitleConsumer(this);
    connectToDispatcher(m_title);
}

void MessageCentral::connectLogOutput(QObject *receiver, const char *slot)
{
    checkedConnect(m_log, SIGNAL(messageSignal(QString)), receiver, slot, Qt::AutoConnection);
}

void MessageCentral::connectTitleOutput(QObject *receiver, const char *slot)
{
    checkedConnect(m_title, SIGNAL(messageSignal(QString)), receiver, slot, Qt::AutoConnection);
}

void MessageCentral::connectGuiLock(QObject *receiver, const char *slot)
{
    // The signal carries true for a release and false for a hold, once per message; counting the
    // holds is left to the receiver.
    checkedConnect(m_system, SIGNAL(enableGui(bool)), receiver, slot, Qt::AutoConnection);
}

void MessageCentral::registerLogger(Logger *logger)
{
    // A logger offered before the log consumer exists is dropped, not kept for later.
    if (logger && m_log)
        logger->connectMessageSource(m_log);
}

void MessageCentral::setPopupsMuted(bool muted)
{
    if (m_popup)
        m_popup->setMuted(muted);
    if (m_error)
        m_error->setMuted(muted);
}

void MessageCentral::setCreateDebug(bool createDebug)
{
    if (m_debug)
        m_debug->setCreateDebug(createDebug);
}

void MessageCentral::setDebugLevel(int level)
{
    if (m_debug)
        m_debug->setLevel(level);
}
