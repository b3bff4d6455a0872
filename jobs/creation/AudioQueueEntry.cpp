#include "jobs/creation/AudioQueueEntry.h"

#include "core/messaging/Messaging.h"

namespace AudioQueueEntry {

QStringList split(const QString &entry)
{
    QStringList values = entry.split(QLatin1Char(';'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (values.size() < positionCount) {
        sendMessage(ERROR, MessageText(QObject::tr("The audio entry %1 holds %2 of its %3 values; it is left out. "
                                                   "Add the audio stream again to make a complete entry."))
                               .arg(entry, QString::number(values.size()), QString::number(positionCount)));
        return QStringList();
    }
    return values;
}

void setValue(QStringList &entry, int position, const QString &text)
{
    if (position < 0)
        return;
    while (entry.size() <= position)
        entry << QString();
    entry[position] = text;
}

QStringList blank()
{
    QStringList entry;
    entry.reserve(positionCount);
    for (int i = 0; i < positionCount; ++i)
        entry << QString();
    return entry;
}

} // namespace AudioQueueEntry
