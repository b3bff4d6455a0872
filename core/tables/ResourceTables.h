#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// Program-wide lookup tables filled once from the embedded resources
// (":/resources/<name>") by loadResources() early in start-up, before the main
// window exists; read-only afterwards. Each holder is named like its resource.

// text maps
extern QHash<QString, QString> modelVersions;       // model object name -> XML form version (yymmdd)
extern QHash<QString, QString> cudaCapable;         // graphics card name -> compute capability
extern QHash<QString, QString> mkvtags;             // label shown -> Matroska tag name
extern QHash<QString, QString> numberToFormat;      // numeric audio format tag -> format name
extern QHash<QString, QString> parDot2Colon;        // decimal pixel aspect ratio -> "a:b"

// lists
extern QStringList rawVideoFiles;
extern QStringList rawAudioFiles;
extern QStringList rawSubtitleFiles;
extern QStringList oggExtensions;
extern QStringList wmvExtensions;
extern QStringList mp4Extensions;
extern QStringList mp3Extensions;
extern QStringList mpegExtensions;
extern QStringList tsMuxeRExtensions;
extern QStringList rawOutputExtensions;
extern QStringList movExtensions;
extern QStringList matroskaExtensions;
extern QStringList subcodes;                        // subtitle character-set names
extern QStringList languages;                       // "Name (iso639-2 - iso639-1)"

// number maps
extern QHash<QString, int> avcBitrateForLevel;      // AVC level -> MaxBR (kbit/s)
extern QHash<QString, int> avcMPSForLevel;
extern QHash<QString, int> avcBufferForLevel;       // AVC level -> MaxCPB (kbit)
extern QHash<QString, int> avcDPBForLevel;          // AVC level -> MaxDPB (bytes)
extern QHash<QString, int> avcFrameSizeForLevel;
extern QHash<QString, int> qtgmc720x576MemoryUsage; // QTGMC preset -> MB
extern QHash<QString, int> qtgmc1280x720MemoryUsage;
extern QHash<QString, int> qtgmc1920x1080MemoryUsage;

// list maps
extern QHash<QString, QStringList> qaac_formats;        // "LC 44100 2" -> bitrates (kbit/s)
extern QHash<QString, QStringList> avisynthModelCombis; // filter group -> filtering-model field names

// Loaders; a missing or unreadable resource gives an empty result (and one
// line on stderr from readResource).
QString readResource(const QString &path);
QStringList readResourceList(const QString &path);
QHash<QString, QString> readResourceMap(const QString &path);
QHash<QString, int> readResourceIntMap(const QString &path);
QHash<QString, QStringList> readResourceListMap(const QString &path);
QHash<QString, QStringList> readQaacFormats(const QString &path);

// Links the resource bundle of the core library into the program; safe to
// call more than once. loadResources() calls it; tests that read
// ":/resources/..." without loadResources() call it first.
void initCoreResources();

// Fills every table above (once, at start-up) and writes the progress labels
// to standard output.
void loadResources();

// Adds the user's extra Matroska tag names (";"-separated) to mkvtags, each
// name as its own key and value.
void addAdditionalMkvTags(const QString &tags);

// Reads the version of the AviSynth extension pack this build expects from
// ":/resources/avisynthExtensionVersion", writes it to standard output and
// returns it for the start-up settings record.
QString loadExpectedAvisynthExtensionVersion();
