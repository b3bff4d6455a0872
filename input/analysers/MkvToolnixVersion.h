#pragma once

// An mkvtoolnix version number is the version text without its dots: 5.2.0
// gives 520, 74.0.0 gives 7400. Versions above 520 number the tracks for
// mkvmerge and mkvextract from 0, one below the Matroska track number that
// mkvinfo and the input tree use; older versions use the track number itself.
// Every place that converts between the two numberings asks this one rule.
inline bool mkvToolsCountTracksFromZero(int versionNumber)
{
    return versionNumber > 520;
}
