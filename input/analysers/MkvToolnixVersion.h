#pragma once

#include "core/ProgramVersion.h"

#include <QString>

// mkvtoolnix after 5.2.0 numbers the tracks for mkvmerge and mkvextract from
// 0, one below the Matroska track number that mkvinfo and the input tree use;
// older versions use the track number itself. An unknown version counts as
// old. Every place that converts between the two numberings asks this one
// rule.
inline bool mkvToolsCountTracksFromZero(const QString &version)
{
    return compareVersions(version, QStringLiteral("5.2.0")) > 0;
}
