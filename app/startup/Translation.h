#pragma once

#include <QString>

// Installs the interface translation "vidrax_<language>.qm" from the folder
// (misc.ini "translationPath"; when empty, "translations" in the program
// folder, and the folder text is changed to it). An empty language does
// nothing at all; a missing or unloadable file leaves the built-in language.
// The translator belongs to the application object.
void loadTranslation(const QString &language, QString &folder);
