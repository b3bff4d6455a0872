#pragma once

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <utility>

// An audio queue entry as the audio area writes it: 35 fields joined by ";",
// the given ones set, the others empty.
inline QString audioQueueEntry(std::initializer_list<std::pair<int, QString>> values)
{
    QStringList fields;
    for (int i = 0; i < 35; ++i)
        fields << QString();
    for (const auto &value : values)
        fields[value.first] = value.second;
    return fields.join(QLatin1Char(';'));
}
