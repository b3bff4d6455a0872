#pragma once

// Points the input tab at the real tools found on the search path and at a
// temporary folder, as the main window does after its tool check.

#include "input/maintab/MainTabModel.h"
#include "input/maintab/VdxMainTab.h"

#include <QStandardPaths>
#include <QString>

inline void useRealTools(MainTabModel &model, VdxMainTab &tab, const QString &tempPath)
{
    static const char *const tools[][2] = {
        {"tools_ffmpeg", "ffmpeg"},       {"tools_mplayer", "mplayer"},   {"tools_mencoder", "mencoder"},
        {"tools_mediainfo", "mediainfo"}, {"tools_mkvmerge", "mkvmerge"}, {"tools_mkvinfo", "mkvinfo"},
        {"tools_mkvextract", "mkvextract"}, {"tools_lsdvd", "lsdvd"},
    };
    for (const auto &entry : tools)
        model.setValue(QString::fromLatin1(entry[0]), QStandardPaths::findExecutable(QString::fromLatin1(entry[1])));
    model.setValue(QStringLiteral("tempPath"), tempPath);
    // Debian's tsMuxeR does not exist: the main window says so.
    tab.setTsMuxeRCantBeUsed(true);
    tab.updateCollectorTools();
}
