#pragma once

#include "core/messaging/Messaging.h"
#include "support/TestTimeouts.h"

#include <QObject>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QVector>

// Records every message sent through MessageDispatcher while it lives, like a
// QSignalSpy on messageSignal (directly, as sent), and answers the questions
// tests ask of them. A category mask matches a message when they share a bit.
class MessageRecorder
{
public:
    struct Message
    {
        MessageTypes types;
        QString text;
    };

    // Every category at once.
    static constexpr MessageTypes AnyType = ~MessageTypes(0);

    MessageRecorder()
    {
        m_connection = QObject::connect(MessageDispatcher::instance(), &MessageDispatcher::messageSignal,
                                        [this](MessageTypes types, const QString &text) {
                                            m_messages.append({types, text});
                                        });
    }
    ~MessageRecorder() { QObject::disconnect(m_connection); }
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;

    // The texts of the messages of the categories, oldest first.
    QStringList texts(MessageTypes types = AnyType) const
    {
        QStringList result;
        for (const Message &message : m_messages) {
            if (message.types & types)
                result << message.text;
        }
        return result;
    }
    // Those texts that hold part.
    QStringList containing(MessageTypes types, const QString &part) const
    {
        QStringList result;
        for (const QString &text : texts(types)) {
            if (text.contains(part))
                result << text;
        }
        return result;
    }
    bool contains(MessageTypes types, const QString &part) const { return !containing(types, part).isEmpty(); }
    int count(MessageTypes types = AnyType) const { return texts(types).size(); }

    const QVector<Message> &entries() const { return m_messages; }
    void clear() { m_messages.clear(); }

    // Waits for the next message, like QSignalSpy::wait; true when one came.
    bool wait(int timeoutMs = 5000)
    {
        QSignalSpy next(MessageDispatcher::instance(), &MessageDispatcher::messageSignal);
        return next.wait(TestTimeouts::ms(timeoutMs));
    }

private:
    QVector<Message> m_messages;
    QMetaObject::Connection m_connection;
};
