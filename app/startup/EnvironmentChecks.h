#pragma once

#include "platform/SystemInfo.h"

#include <QString>
#include <QStringList>

class VidraxModel;

// What the AviSynth environment offers, checked once at start-up, and a few
// small start-up checks the main window also uses. None starts a process.
//
// The Windows-only parts (the .NET folder, the Drivers32 registry key, the
// binary type of an executable, loading the AviSynth library to learn its
// bitness) are asked of the EnvironmentProbe; on this system AviSynth is not
// available and the registry and .NET answer empty, so the AviSynth check
// ends with "not available" and an empty library path.
class EnvironmentProbe
{
public:
    virtual ~EnvironmentProbe() = default;
    // Installed .NET framework versions ("v4.0.30319", ...).
    virtual QStringList dotNetVersions() const;
    // The value names below the 32-bit Drivers32 key.
    virtual QStringList drivers32ValueNames() const;
    virtual Platform::Bitness executableBitness(const QString &path) const;
    // Whether the AviSynth library at path loads into this program (and is
    // unloaded at once). Never on this system.
    virtual bool avisynthLibraryLoads(const QString &path) const;
};

// The probe in force: the one installed last, else the platform's answers.
EnvironmentProbe *environmentProbe();
// Installs a probe (not owned); nullptr restores the platform's.
void setEnvironmentProbe(EnvironmentProbe *probe);

// folder + "/" + name (no separator for an empty folder), native separators.
QString joinPath(const QString &folder, const QString &name);

// The whole AviSynth environment check. configuredFolder is misc.ini's
// "avisynthExtensionPath", already made absolute; avisynthOnLinux is only
// logged. Returns the AviSynth library path, empty when AviSynth support is
// off. The flags are set only on full success (.NET only ever to true);
// vfwDecoders is emptied when the AviSynth folder is missing and replaced
// when AviSynth is 32-bit.
QString checkAvisynthExtension(const QString &expectedVersion, const QString &configuredFolder,
                               bool avisynthOnLinux, bool &dotNetPresent, bool &avisynthAvailable,
                               bool &supTitlePresent, QStringList &vfwDecoders, bool &dgDecNVAvailable,
                               bool &avisynth32Bit);

// Sets the flag when a .NET 4 framework is installed; windowsFolder names the
// system's Windows folder (none here).
void checkDotNetSupport(bool &dotNetPresent, const QString &windowsFolder);
// "version.txt" of the folder compared with the expected version as plain
// integers after dropping every ".".
bool checkAvisynthExtensionVersion(const QString &folder, const QString &expectedVersion);
bool dgDecNVFilesPresent(const QString &folder);
// True for a 32-bit AviSynth; then vfwDecoders gets the system's VfW decoders.
bool checkAvisynthBitness(QStringList &vfwDecoders, const QString &library);
bool checkSupTitleSupport(bool dotNetPresent, bool avisynthAvailable, const QString &wineSystemFolder,
                          const QString &folder);
// True when the file is a 32-bit executable (read from its ELF or PE header).
bool executableBitness(const QString &path);

// The ImgBurn tool path of the settings model names an existing file
// ("./" paths resolve against the program folder); reports it missing otherwise.
bool checkImgBurn(const VidraxModel *globalModel);
// Warns in the log about an empty or missing default temp or output folder.
void checkDefaultPaths(const VidraxModel *globalModel);
void checkDefaultPath(const VidraxModel *globalModel, const QString &key);
