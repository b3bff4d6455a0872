#pragma once

#include "core/messaging/MessageTypes.h"

#include <QSignalSpy>
#include <QStringList>

// The texts a spy on MessageDispatcher::messageSignal caught whose categories
// share a bit with types (every text for the default).
inline QStringList sentTexts(const QSignalSpy &spy, MessageTypes types = ~MessageTypes(0))
{
    QStringList texts;
    for (const QList<QVariant> &message : spy) {
        if (message.at(0).value<MessageTypes>() & types)
            texts << message.at(1).toString();
    }
    return texts;
}
