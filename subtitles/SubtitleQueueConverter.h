#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// What the output container needs of a subtitle queue: under "SUBQUEUE" the
// entries to mux, as they are to be muxed; under "GENERATE" one conversion
// per subtitle to convert. Each key's values stand in the order they were
// added. An empty map: nothing to mux or convert.
using SubtitleConversions = QMap<QString, QStringList>;

class SubtitleQueueConverter
{
public:
    // container: the output's lower-case suffix. A picture subtitle converted
    // to idx/sub appends "source ?=? .sub path" to replacements; every path in
    // the result and the replacements is a carried field (see below).
    static SubtitleConversions convertSubtitleQueue(const QString &container, const QString &subtitleQueue,
                                                    double frameRate, const QString &tempPath,
                                                    QStringList &replacements);

    // A path as a field of a queue entry, a replacement or a job record:
    // plain where that splits back exactly, otherwise quoted. Empty (after an ERROR) when no
    // field can carry it.
    static QString carriedField(const QString &path);
};
