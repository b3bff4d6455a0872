#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// Pieces the playlist analyses share when they write their selection texts
// (the " :*: "-joined entries of "SelectInfo").
namespace PlaylistSelection {

// The width of a resolution text: the number before its "x" ("1920x1080"
// gives 1920; 0 when that is no number). The widest video track of a
// playlist is the one described.
int resolutionWidth(const QString &resolution);

// The selection text with one more entry.
QString withEntry(const QString &selectInfo, const QString &entry);

// Descriptions of a playlist's tracks by track id, in the order the ids
// first appear; a later track with the same id replaces the description.
struct TrackDescriptions
{
    QStringList ids;
    QHash<QString, QString> descriptions;

    void insert(const QString &id, const QString &description);
    QStringList inOrder() const;
};

} // namespace PlaylistSelection
