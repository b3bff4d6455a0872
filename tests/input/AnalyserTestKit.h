#pragma once

// Small helpers for the analyser tests: record the program's messages and
// wait for an analyser's one finished().

#include "core/messaging/Messaging.h"
#include "input/analysers/Analyser.h"

#include <QObject>
#include <QSignalSpy>
#include <QStringList>
#include <QVector>

class MessageRecorder : public QObject
{
public:
    struct Message
    {
        MessageTypes types;
        QString text;
    };

    MessageRecorder()
    {
        connect(MessageDispatcher::instance(), &MessageDispatcher::messageSignal, this,
                [this](MessageTypes types, const QString &text) { m_messages.append({types, text}); });
    }

    QStringList texts(MessageTypes category) const
    {
        QStringList result;
        for (const Message &message : m_messages)
            if (message.types & category)
                result << message.text;
        return result;
    }
    // Messages of the category that contain the text.
    QStringList containing(MessageTypes category, const QString &part) const
    {
        QStringList result;
        for (const QString &text : texts(category))
            if (text.contains(part))
                result << text;
        return result;
    }
    void clear() { m_messages.clear(); }

private:
    QVector<Message> m_messages;
};

// Waits until the analyser's finished() came (at most timeoutMs); then gives
// late signals a short chance to show up, so that callers can check that
// finished() came exactly once.
inline int waitForFinished(QSignalSpy &finished, int timeoutMs = 20000)
{
    if (finished.isEmpty())
        finished.wait(timeoutMs);
    if (!finished.isEmpty())
        finished.wait(100);
    return finished.count();
}
