#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// Build capabilities read from a tool's version output. Each one's name is
// also the name of the signal, slot and model field that carry it.
enum class ToolCapability {
    ffmpegHasAudioFilter,
    ffmpegHasLame,
    ffmpegHasAvisynth,
    ffmpegHasFaac,
    ffmpegHasLibvo,
    ffmpegHasVorbis,
    ffmpegHasLibAss,
    ffmpegHasFdkAac,
    ffmpegHasLibBluray,
    oldProRes,
    mencoderHasFaac,
    mencoderHasLame,
    mencoderHasLavc,
    mencoderHasFdkAac,
    mplayerHasLibBluray,
    vpxencHasVP9,
    x264SupportFadeCompensate,
    x264SupportAdaptive3,
    x264SupportOpenCL,
    mkvtoolnixFromRovi
};

// "ffmpegHasLame" for ToolCapability::ffmpegHasLame.
QString capabilityName(ToolCapability capability);

// The one list of the external tools the program knows. Everything that
// handles tools by name (the settings fields, the presence check, the
// version calls and rules, the cache, the input tab and its collectors, the
// job table) reads it from here, so a tool is added or dropped in one place.
namespace ToolTable {

// How much the program depends on a tool on this platform.
enum class Need : quint8 {
    Essential, // missing: the start-up reports an error
    Optional,  // missing: listed as an option the user may add
    Gimmick,   // missing: listed among the extras
    Unlisted   // never reported missing
};

// The input tab's information collectors that receive the tool's path.
enum Collector : quint8 { NoCollector = 0, FileCollector = 1, DvdCollector = 2 };

struct Tool
{
    // The tool's name everywhere: GlobalDataModel field, cache entry, key of
    // the version table and of the tool path table. Case-sensitive.
    const char *key;
    // File names the presence check takes, in order, separated by '|'.
    const char *executables;
    // A folder of the tool's own below a search folder, or nullptr.
    const char *ownFolder;
    // Whether GlobalDataModel holds a path field for it (lsdvd is found on
    // PATH when it is needed; avs2yuv and wine only have version rules).
    bool modelField;
    // The key in the job manager's tool table, or nullptr for key.
    const char *jobKey;
    // The input tab's field that takes the path, or nullptr.
    const char *mainTabField;
    quint8 collectors;
    // The fixed arguments of the version call, separated by blanks ("" for
    // none); nullptr: the tool is never asked for its version.
    const char *versionArguments;
    // The version call of the ".jar" form, or nullptr for versionArguments.
    const char *jarVersionArguments;
    // The capabilities its version output tells (bits of ToolCapability).
    quint32 capabilities;
    Need need;
    // Name and purpose in the missing-tool report (purpose translated in the
    // "Checktools" context).
    const char *reportName;
    const char *purpose;
};

constexpr quint32 capabilityBit(ToolCapability capability)
{
    return 1u << unsigned(capability);
}

// Every entry, in table order.
const QVector<const Tool *> &tools();
// The entry of a key, or nullptr.
const Tool *find(const QString &key);

// The keys of all entries.
QStringList keys();
// The tools with a path field in GlobalDataModel.
QStringList modelToolKeys();
// Tools of the given need that have a model field.
QStringList keysWithNeed(Need need);
// Tools whose version call has exactly these arguments (never the ones
// without a version call).
QStringList keysWithVersionArguments(const char *arguments);
// Tools never asked for a version.
QStringList keysWithoutVersionCall();
// Whether the tool has a version call.
bool asksVersion(const QString &key);
// The version call's arguments for a program file of the tool.
QStringList versionArguments(const Tool &tool, const QString &path);
// The file names the presence check takes for the tool.
QStringList executableNames(const Tool &tool);
// The capabilities the tool's version output tells.
QVector<ToolCapability> capabilitiesOf(const Tool &tool);
// The job table key and the input tab field of a tool (empty: none).
QString jobKey(const Tool &tool);
QString mainTabField(const Tool &tool);
// Tools a collector receives.
QStringList collectorTools(Collector collector);

} // namespace ToolTable
