/*
 * Joins selection entries into one text, reads widths from resolution texts and gathers track
 * descriptions by id for the playlist analyses.
 */
#include "input/analysers/PlaylistSelection.h"

#include "core/CommandText.h"

namespace PlaylistSelection {

int resolutionWidth(const QString &resolution)
{
    // Without an "x", indexOf() gives -1 and left(-1) keeps the whole text, so "1920" still gives
    // 1920.
    return resolution.left(resolution.indexOf(QLatin1Char('x'))).toInt();
}

QString withEntry(const QString &selectInfo, const QString &entry)
{
    if (selectInfo.isEmpty())
        return entry;
    return selectInfo + CommandText::fieldSeparator() + entry;
}

void TrackDescriptions::insert(const QString &id, const QString &description)
{
    if (!descriptions.contains(id))
        ids << id;
    descriptions.insert(id, description);
}

QStringList TrackDescriptions::inOrder() const
{
    QStringList result;
    for (const QString &id : ids)
        result << descriptions.value(id);
    return result;
}

} // namespace PlaylistSelection
