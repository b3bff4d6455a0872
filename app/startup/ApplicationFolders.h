#pragma once

#include <QString>

// The two program-wide folder texts main sets once, right after the
// application object exists, and everything reads afterwards.
extern QString applicationHome;     // folder of the running executable, no trailing separator
extern QString applicationDataPath; // the per-user configuration base ($XDG_CONFIG_HOME, else ~/.config)

// The per-user configuration base of this platform: the folder that holds the
// program's own per-user settings folder (Platform::userSettingsFolder()).
QString userConfigurationBase();

// Sets both texts, and the platform layer's program folder with them, so that
// "./" paths resolve against the same folder everywhere.
void setApplicationFolders(const QString &home, const QString &dataPath);
