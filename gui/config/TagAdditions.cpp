/*
 * Reads, checks and merges tag additions kept as one text; splitEntry decides for merged what
 * counts as a valid entry.
 */
#include "gui/config/TagAdditions.h"

#include <QMap>

namespace TagAdditions {

QStringList entries(const QString &stored)
{
    if (stored.trimmed().isEmpty())
        return QStringList();
    return stored.split(entrySeparator(), Qt::SkipEmptyParts);
}

bool isStorable(const QString &text)
{
    return !text.contains(entrySeparator()) && !text.contains(valueSeparator());
}

bool splitEntry(const QString &entry, QString &tag, QString &text)
{
    // Empty parts are kept, so " <> x" is a valid entry with an empty tag, while "a <> b <> c" has
    // three parts and fails.
    const QStringList parts = entry.split(valueSeparator(), Qt::KeepEmptyParts);
    if (parts.size() != 2) {
        tag.clear();
        text.clear();
        return false;
    }
    tag = parts.at(0);
    text = parts.at(1);
    return true;
}

QString merged(const QString &additions, const QString &containerTags, QStringList &skipped)
{
    // A map keeps one value per tag; the container's value wins.
    QMap<QString, QString> table;
    // The container comes second so that its insert overwrites: "A <> 1 ### B <> 2" merged with "B
    // <> 3" gives "A <> 1 ### B <> 3".
    for (const QString &source : {additions, containerTags}) {
        if (source.isEmpty())
            continue;
        for (const QString &entry : source.split(entrySeparator(), Qt::KeepEmptyParts)) {
            QString tag;
            QString text;
            if (!splitEntry(entry, tag, text)) {
                skipped << entry;
                continue;
            }
            table.insert(tag, text);
        }
    }
    QStringList result;
    result.reserve(table.size());
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        result << it.key() + valueSeparator() + it.value();
    result.sort(Qt::CaseSensitive);
    return result.join(entrySeparator());
}

} // namespace TagAdditions
