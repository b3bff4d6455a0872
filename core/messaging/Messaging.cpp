/*
 * Carries messages and progress from their senders to whatever is connected to two process-wide
 * dispatchers. The sendMessage forms reduce their arguments to one text and end in the form taking
 * a plain QString, which either stores it in the thread's innermost CollectedMessages or, after
 * clearing bits while a QuietMessages lives, has it emitted. Progress takes neither detour and is
 * emitted at once. Helpers at the end connect by signature and spread an event filter over a
 * widget tree.
 */
#include "core/messaging/Messaging.h"

#include "core/messaging/ConsoleOutput.h"

#include <QCoreApplication>
#include <QWidget>

#include <functional>

MessageDispatcher::MessageDispatcher()
{
    setObjectName(QStringLiteral("MessageDispatcher"));
    // Known by name so that spies and string-based connections can carry it.
    qRegisterMetaType<MessageTypes>("MessageTypes");
}

MessageDispatcher *MessageDispatcher::instance()
{
    // Lives until process exit; consumers may still report while statics unwind.
    static MessageDispatcher *dispatcher = new MessageDispatcher;
    return dispatcher;
}

void MessageDispatcher::dispatch(MessageTypes types, const QString &message)
{
    // A set without bits matches no consumer's mask; sendMessage gets here with 0 when quiet has
    // cleared them all.
    if (types == 0)
        return;
    emit messageSignal(types, message);
}

ProgressDispatcher::ProgressDispatcher()
{
    setObjectName(QStringLiteral("ProgressDispatcher"));
}

ProgressDispatcher *ProgressDispatcher::instance()
{
    static ProgressDispatcher *dispatcher = new ProgressDispatcher;
    return dispatcher;
}

void ProgressDispatcher::dispatch(double percent, const QString &message)
{
    // Both overloads are emitted, first the exact value, then the rounded one: 41.6 goes out as 42
    // and 41.4 as 41.
    emit progressSignal(percent, message);
    emit progressSignal(static_cast<int>(percent + 0.5), message);
}

namespace {
// A count and not a flag, so the end of an inner QuietMessages leaves an outer one in force. It is
// shared by the whole process, while the collector below belongs to one thread.
int quietDepth = 0;
thread_local CollectedMessages *collector = nullptr;
} // namespace

// Takes the place of the thread's current collector, which the destructor puts back, so collectors
// must end in reverse order on the thread that made them. Messages not fetched with take() by then
// are lost; they don't pass to the outer one.
CollectedMessages::CollectedMessages()
    : m_outer(collector)
{
    collector = this;
}

CollectedMessages::~CollectedMessages()
{
    collector = m_outer;
}

// Goes through sendMessage again, so a collector living on the calling thread keeps them once
// more.
void CollectedMessages::send(const QVector<Message> &messages)
{
    for (const Message &message : messages)
        sendMessage(message.types, message.text);
}

QuietMessages::QuietMessages()
{
    ++quietDepth;
}

QuietMessages::~QuietMessages()
{
    --quietDepth;
}

void sendMessage(MessageTypes types, const QString &text)
{
    // Quiet or not is judged where they are sent at last.
    if (collector) {
        collector->m_messages << CollectedMessages::Message{types, text};
        return;
    }
    // Only the listed bits are cleared: ERROR | AUDIO goes on as AUDIO, while LOG alone becomes 0
    // and is dropped by dispatch.
    if (quietDepth > 0)
        types &= ~MessageTypes(ERROR | INFO | POPUP | LOG | REPORT | STATUS | TITLE | SYSTEM | CONSOLE);
    MessageDispatcher::instance()->dispatch(types, text);
}

void sendMessage(MessageTypes types, const MessageText &text)
{
    sendMessage(types, text.toString());
}

namespace {

// Label and value both as plain text: labels are often built with .arg()
// from outside values themselves.
void sendLabelled(MessageTypes types, const QString &label, const char *separator, const QString &value)
{
    sendMessage(types, MessageText::labelled(label, QLatin1String(separator), value));
}

} // namespace

void sendMessage(MessageTypes types, const QString &label, int value)
{
    sendLabelled(types, label, ": ", QString::number(value));
}

void sendMessage(MessageTypes types, const QString &label, qlonglong value)
{
    sendLabelled(types, label, ": ", QString::number(value));
}

void sendMessage(MessageTypes types, const QString &label, double value)
{
    // Fixed notation with eight decimals: 23.976 reads "23.97600000".
    sendLabelled(types, label, ": ", QString::number(value, 'f', 8));
}

void sendMessage(MessageTypes types, const QString &label, bool value)
{
    sendLabelled(types, label, ": ", QLatin1String(value ? "true" : "false"));
}

void sendMessage(MessageTypes types, const QString &label, const QString &value)
{
    sendLabelled(types, label, ": ", value);
}

// Without this form a string literal would choose the bool one, since a pointer converts to bool
// in preference to a QString, and the message would read "true".
void sendMessage(MessageTypes types, const QString &label, const char *value)
{
    sendMessage(types, label, QString::fromUtf8(value));
}

void sendMessage(MessageTypes types, const QString &label, const QStringList &values)
{
    sendLabelled(types, label, ":\r\n ", values.join(QLatin1String("\r\n ")));
}

void sendMessage(MessageTypes types, const QString &label, const QHash<QString, QString> &values)
{
    QString joined;
    const QList<QString> keys = values.keys();
    for (const QString &key : keys)
        joined += key + QLatin1String(" -> ") + values.value(key) + QLatin1String("\r\n ");
    // Rows come in the hash's own order, which is not fixed; trimmed takes off the line end and
    // space after the last one.
    sendLabelled(types, label, ":\r\n ", joined.trimmed());
}

void sendMessage(MessageTypes types, const QString &label, const QHash<QString, double> &values)
{
    QString text;
    const QList<QString> keys = values.keys();
    for (const QString &key : keys)
        text += key + QLatin1String(" -> ") + QString::number(values.value(key), 'g', 6) + QLatin1String("\r\n");
    sendLabelled(types, label, ":\r\n", text);
}

void sendMessage(MessageTypes types, const QString &label, const QHash<int, QString> &values)
{
    QString text;
    const QList<int> keys = values.keys();
    for (int key : keys)
        text += QString::number(key) + QLatin1String(" -> ") + values.value(key) + QLatin1String("\r\n");
    sendLabelled(types, label, ":\r\n", text);
}

void sendProgress(double percent, const QString &message)
{
    ProgressDispatcher::instance()->dispatch(percent, message);
}

void sendProgress(double percent, const MessageText &message)
{
    sendProgress(percent, message.toString());
}

void checkedConnect(const QObject *sender, const char *signal, const QObject *receiver,
                    const char *method, Qt::ConnectionType type)
{
    if (QObject::connect(sender, signal, receiver, method, type))
        return;
    // The first arg call fills %1 to %4 and the second %5; a null sender or receiver is shown with
    // an empty name.
    sendMessage(ERROR, MessageText(QCoreApplication::translate("QObject", "Couldn't connect %1->%2 to %3->%4, type: %5"))
                           .arg(sender ? sender->objectName() : QString(), QString::fromLatin1(signal),
                                receiver ? receiver->objectName() : QString(), QString::fromLatin1(method))
                           .arg(static_cast<int>(type)));
}

// Reaches the objects that exist at the time of the call; children added later don't get the
// filter.
void installEventFilterRecursively(QWidget *widget, QObject *filter)
{
    if (!widget || !filter)
        return;
    widget->installEventFilter(filter);
    // Every descendant object, widgets and layouts alike, depth first.
    std::function<void(QObject *)> walk = [&](QObject *parent) {
        for (QObject *child : parent->children()) {
            child->installEventFilter(filter);
            walk(child);
        }
    };
    walk(widget);
}

void installEventFilterOnWidgets(const QList<QWidget *> &widgets, QObject *filter)
{
    if (!filter)
        return;
    for (QWidget *widget : widgets)
        installEventFilterRecursively(widget, filter);
}
