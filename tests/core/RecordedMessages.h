#pragma once

#include "core/messaging/Messaging.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

// Collects every message sent while it lives.
class RecordedMessages : public QObject
{
public:
    RecordedMessages()
    {
        connect(MessageDispatcher::instance(), &MessageDispatcher::messageSignal, this,
                [this](MessageTypes types, const QString &text) { entries.append({types, text}); });
    }
    // Whether a message of one of the categories holds the text.
    bool contains(MessageTypes types, const QString &text) const
    {
        for (const auto &entry : entries)
            if ((entry.first & types) && entry.second.contains(text))
                return true;
        return false;
    }
    int count(MessageTypes types) const
    {
        int n = 0;
        for (const auto &entry : entries)
            if (entry.first & types)
                ++n;
        return n;
    }
    QList<QPair<MessageTypes, QString>> entries;
};
