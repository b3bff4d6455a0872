/*
 * Answers questions about the external programs the application can run, from one constant table
 * with a row for each. Callers get a row by key through find() or walk tools(), and pass it to
 * helpers that split its packed text into lists; the key lists instead scan the table for rows
 * that meet a condition. Nothing here runs a program. A null text in a row means the tool has no
 * such entry, which for the version call differs from an empty text: that stands for a call
 * without arguments.
 */
#include "core/tables/ToolTable.h"

#include <QtGlobal>

namespace ToolTable {
namespace {

// A row holds its capabilities as one 32-bit mask, built at compile time from capabilityBit();
// capabilitiesOf() takes it apart again. A capability missing from its tool's mask is not listed
// for that tool, even when capabilityName() knows it.
constexpr quint32 ffmpegCapabilities =
    capabilityBit(ToolCapability::ffmpegHasAudioFilter) | capabilityBit(ToolCapability::ffmpegHasLame)
    | capabilityBit(ToolCapability::ffmpegHasAvisynth) | capabilityBit(ToolCapability::ffmpegHasFaac)
    | capabilityBit(ToolCapability::ffmpegHasLibvo) | capabilityBit(ToolCapability::ffmpegHasVorbis)
    | capabilityBit(ToolCapability::ffmpegHasLibAss) | capabilityBit(ToolCapability::ffmpegHasFdkAac)
    | capabilityBit(ToolCapability::ffmpegHasLibBluray) | capabilityBit(ToolCapability::oldProRes);
constexpr quint32 mencoderCapabilities =
    capabilityBit(ToolCapability::mencoderHasFaac) | capabilityBit(ToolCapability::mencoderHasLame)
    | capabilityBit(ToolCapability::mencoderHasLavc) | capabilityBit(ToolCapability::mencoderHasFdkAac);
constexpr quint32 x264Capabilities = capabilityBit(ToolCapability::x264SupportFadeCompensate)
                                     | capabilityBit(ToolCapability::x264SupportAdaptive3)
                                     | capabilityBit(ToolCapability::x264SupportOpenCL);
// One capability shared by the rows of mkvmerge, mkvextract and mkvinfo, so a capability doesn't
// always lead back to a single tool.
constexpr quint32 mkvtoolnix = capabilityBit(ToolCapability::mkvtoolnixFromRovi);

// Collectors are combined as bits, so one field can mark a tool for files, DVDs or both;
// collectorTools() tests it with a mask.
constexpr quint8 fileOnly = FileCollector;
constexpr quint8 both = FileCollector | DvdCollector;

// QT_TRANSLATE_NOOP leaves the text as it is and only marks it for the translation tools under the
// context "Checktools"; code that shows a purpose in the user's language has to look it up with
// that same context. The argument must be a string literal.
#define PURPOSE(text) QT_TRANSLATE_NOOP("Checktools", text)

// The order is the order of every list read from this table (the version
// argument lists of Vocabularies.h among them).
//
// Essential are only tools a Linux build needs and Debian ships. Tools Debian
// lacks are optional: their features are simply unavailable. DVD titles come
// from lsdvd, so vStrip is optional too; FIFOs take the place of NamedPipe.
// clang-format off
const Tool table[] = {
//   key            executables                        own folder  model  job key    input tab field        collectors    version call              jar call     capabilities          need              report name    purpose
    {"ffmpeg",      "ffmpeg|avconv",                   nullptr,    true,  nullptr,   "tools_ffmpeg",        fileOnly,     "-buildconf",             nullptr,     ffmpegCapabilities,   Need::Essential,  "ffmpeg",      PURPOSE("(needed for flv input, raw audio handling and decoding/encoding)")},
    {"mplayer",     "mplayer",                         nullptr,    true,  nullptr,   "tools_mplayer",       both,         "-v br:// -bluray-device Testing", nullptr, capabilityBit(ToolCapability::mplayerHasLibBluray), Need::Essential, "mplayer", PURPOSE("(needed for preview and dvd/file analysis)")},
    {"mencoder",    "mencoder",                        nullptr,    true,  nullptr,   "tools_mencoder",      NoCollector,  "-oac help",              nullptr,     mencoderCapabilities, Need::Essential,  "mencoder",    PURPOSE("(needed for audio/Xvid encoding, dvd/file decoding)")},
    {"mkvmerge",    "mkvmerge",                        nullptr,    true,  nullptr,   "tools_mkvmerge",      fileOnly,     "--version",              nullptr,     mkvtoolnix,           Need::Essential,  "mkvmerge",    PURPOSE("(needed for mkv creation and tagging)")},
    {"mkvextract",  "mkvextract",                      nullptr,    true,  nullptr,   "tools_mkvextract",    fileOnly,     "--version",              nullptr,     mkvtoolnix,           Need::Essential,  "mkvextract",  PURPOSE("(needed for mkv stretched audio stream detection)")},
    {"MediaInfo",   "mediainfo",                       nullptr,    true,  nullptr,   "tools_mediainfo",     both,         "--version",              nullptr,     0,                    Need::Essential,  "mediainfo",   PURPOSE("(needed for analysis)")},
    {"mkvinfo",     "mkvinfo",                         nullptr,    true,  nullptr,   "tools_mkvinfo",       fileOnly,     "--version",              nullptr,     mkvtoolnix,           Need::Essential,  "mkvinfo",     PURPOSE("(needed for mkv stretched audio stream detection)")},
    {"lsdvd",       "lsdvd",                           nullptr,    false, nullptr,   "tools_lsdvd",         DvdCollector, "-V",                     nullptr,     0,                    Need::Unlisted,   "lsdvd",       nullptr},
    {"tsMuxeR",     "tsMuxeR",                         nullptr,    true,  nullptr,   "tools_tsMuxeR",       fileOnly,     "",                       nullptr,     0,                    Need::Optional,   "tsMuxeR",     PURPOSE("(needed for m2ts analysis/creation, Blu-ray/AVCHD structure creation)")},
    {"MP4Box",      "MP4Box",                          nullptr,    true,  nullptr,   "tools_MP4Box",        fileOnly,     "-version",               nullptr,     0,                    Need::Optional,   "MP4Box",      PURPOSE("(needed for mp4 handling)")},
    {"mp4fpsmod",   "mp4fpsmod",                       nullptr,    true,  nullptr,   "tools_mp4fpsmod",     fileOnly,     "",                       nullptr,     0,                    Need::Optional,   "mp4fpsmod",   PURPOSE("(needed for audio filtering)")},
    {"x264",        "x264",                            nullptr,    true,  nullptr,   nullptr,               NoCollector,  "--fullhelp",             nullptr,     x264Capabilities,     Need::Optional,   "x264",        PURPOSE("(used for H.264 encoding)")},
    // Current vpxenc builds print only a usage line without arguments.
    {"vpxenc",      "vpxenc",                          nullptr,    true,  nullptr,   nullptr,               NoCollector,  "--help",                 nullptr,     capabilityBit(ToolCapability::vpxencHasVP9), Need::Optional, "vpxenc", PURPOSE("(needed for vp8 encoding)")},
    {"dcaenc",      "dcaenc",                          nullptr,    true,  nullptr,   nullptr,               NoCollector,  "",                       nullptr,     0,                    Need::Optional,   "dcaenc",      PURPOSE("(used for dts encoding)")},
    {"neroAacEnc",  "neroAacEnc",                      nullptr,    true,  nullptr,   nullptr,               NoCollector,  "",                       nullptr,     0,                    Need::Optional,   "neroAacEnc",  PURPOSE("(used for aac encoding)")},
    {"vStripFree",  "vStripFree",                      nullptr,    true,  nullptr,   "tools_vStripFree",    DvdCollector, "",                       nullptr,     0,                    Need::Optional,   "vStripFree",  PURPOSE("(needed for dvd analysis)")},
    {"qaac",        "qaac",                            nullptr,    true,  nullptr,   nullptr,               NoCollector,  "",                       nullptr,     0,                    Need::Optional,   "qaac",        PURPOSE("(used for aac/alac encoding)")},
    {"lame",        "lame",                            nullptr,    true,  nullptr,   nullptr,               NoCollector,  "",                       nullptr,     0,                    Need::Gimmick,    "lame",        PURPOSE("(used for mp3 encoding)")},
    {"faac",        "faac",                            nullptr,    true,  nullptr,   nullptr,               NoCollector,  "",                       nullptr,     0,                    Need::Gimmick,    "faac",        PURPOSE("(used for aac lc encoding)")},
    {"fhgaacenc",   "fhgaacenc",                       nullptr,    true,  nullptr,   nullptr,               NoCollector,  "",                       nullptr,     0,                    Need::Optional,   "fhgaacenc",   PURPOSE("(used for aac/alac encoding)")},
    {"FLVExtractCL", "FLVExtractCL",                   nullptr,    true,  nullptr,   "tools_flvextractcl",  fileOnly,     "",                       nullptr,     0,                    Need::Optional,   "FLVExtractCL", PURPOSE("(needed to extract time codes out of flv files)")},
    {"flaccl",      "FLACCL|CUETools.FLACCL.cmd|flac", nullptr,    true,  nullptr,   nullptr,               NoCollector,  "",                       nullptr,     0,                    Need::Gimmick,    "flaccl",      PURPOSE("(used for gpu supported flac encoding)")},
    {"avs2yuv",     "avs2yuv",                         nullptr,    false, nullptr,   nullptr,               NoCollector,  "",                       nullptr,     0,                    Need::Unlisted,   "avs2yuv",     nullptr},
    {"fdkaac",      "fdkaac",                          nullptr,    true,  nullptr,   nullptr,               NoCollector,  "",                       nullptr,     0,                    Need::Gimmick,    "fdkaac",      PURPOSE("(used for aac encoding)")},
    {"Kvazaar",     "Kvazaar",                         "kvazaar",  true,  "kvazaar", nullptr,               NoCollector,  "",                       nullptr,     0,                    Need::Gimmick,    "Kvazaar",     PURPOSE("(used for HEVC encoding)")},
    {"sox",         "sox",                             nullptr,    true,  nullptr,   nullptr,               NoCollector,  "--version",              nullptr,     0,                    Need::Essential,  "sox",         PURPOSE("(needed for mp4 timecode v2 extraction)")},
    {"opusenc",     "opusenc",                         nullptr,    true,  nullptr,   nullptr,               NoCollector,  "--version",              nullptr,     0,                    Need::Optional,   "opusenc",     PURPOSE("(used for opus encoding)")},
    {"wine",        "wine",                            nullptr,    false, nullptr,   nullptr,               NoCollector,  "--version",              nullptr,     0,                    Need::Unlisted,   "wine",        nullptr},
    {"x265",        "x265",                            nullptr,    true,  nullptr,   nullptr,               NoCollector,  "--version",              nullptr,     0,                    Need::Optional,   "x265",        PURPOSE("(used for HEVC encoding)")},
    {"oggenc",      "oggenc|oggenc2",                  nullptr,    true,  nullptr,   nullptr,               NoCollector,  "-h",                     nullptr,     0,                    Need::Optional,   "oggenc",      PURPOSE("(used for ogg encoding)")},
    {"telxcc",      "telxcc",                          nullptr,    true,  nullptr,   "tools_telxcc",        NoCollector,  "-h",                     nullptr,     0,                    Need::Optional,   "telxcc",      PURPOSE("(needed to extract Teletext as .srt)")},
    {"DivX265",     "DivX265",                         "DivX265",  true,  nullptr,   nullptr,               NoCollector,  "-h",                     nullptr,     0,                    Need::Gimmick,    "Divx265",     PURPOSE("(used for HEVC encoding)")},
    {"aften",       "aften",                           nullptr,    true,  nullptr,   nullptr,               NoCollector,  nullptr,                  nullptr,     0,                    Need::Optional,   "aften",       PURPOSE("(used for high quality ac3 encoding)")},
    {"clipmeter",   "clipmeter",                       nullptr,    true,  nullptr,   "tools_clipmeter",     fileOnly,     nullptr,                  nullptr,     0,                    Need::Optional,   "clipmeter",   PURPOSE("(needed for avisynth input analysis)")},
    {"FrameCounter", "FrameCounter",                   nullptr,    true,  nullptr,   "tools_framecounter",  fileOnly,     nullptr,                  nullptr,     0,                    Need::Optional,   "FrameCounter", PURPOSE("(needed for analyse raw avc/vc-1/mpeg-4 part2 input)")},
    {"NamedPipe",   "NamedPipe",                       nullptr,    true,  nullptr,   nullptr,               NoCollector,  nullptr,                  nullptr,     0,                    Need::Unlisted,   "NamedPipe",   PURPOSE("(needed for named pipes in windows)")},
    {"cuda",        "Cuda",                            nullptr,    true,  nullptr,   nullptr,               NoCollector,  nullptr,                  nullptr,     0,                    Need::Optional,   "cuda",        PURPOSE("(used for NVIDA CUDA based H.264 encoding)")},
    {"ImgBurn",     "ImgBurn",                         nullptr,    true,  nullptr,   nullptr,               NoCollector,  nullptr,                  nullptr,     0,                    Need::Gimmick,    "imgBurn",     PURPOSE("(used for Blu-ray/AVCHD iso creation)")},
    {"framescope",  "framescope",                      nullptr,    true,  nullptr,   nullptr,               NoCollector,  nullptr,                  nullptr,     0,                    Need::Unlisted,   "framescope",  nullptr},
    {"delaycut",    "delaycut",                        nullptr,    true,  nullptr,   nullptr,               NoCollector,  "-console -version",      nullptr,     0,                    Need::Optional,   "delaycut",    PURPOSE("(needed to fixed delays and error in audio streams)")},
    {"bdsup2sub++", "bdsup2sub++|BDSup2Sub.jar",       nullptr,    true,  nullptr,   nullptr,               NoCollector,  "-h",                     "--version", 0,                    Need::Gimmick,    "BDsub2sup++", PURPOSE("(used to convert Blu-ray to DVD subtitle)")},
};
// clang-format on

#undef PURPOSE

QStringList split(const char *text)
{
    // Null and "" both end as an empty list; whether a tool has a version call at all has to be
    // asked with asksVersion().
    if (!text)
        return QStringList();
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

// The pointers lead into the constant table: they stay valid for the whole run, must not be
// deleted, and equal the pointer find() returns for the same tool.
const QVector<const Tool *> &tools()
{
    // Built at the first call and then shared; C++ runs the initialisation of a local static once
    // even when several threads arrive together.
    static const QVector<const Tool *> all = [] {
        QVector<const Tool *> list;
        // The loop variable has to be a reference, as the address of a copy would dangle after its
        // pass.
        for (const Tool &tool : table)
            list << &tool;
        return list;
    }();
    return all;
}

// Compares the key exactly, case included: "MediaInfo" is found, "mediainfo" is not, though that
// is the name of its executable. An unknown key gives nullptr, which callers have to check before
// use.
const Tool *find(const QString &key)
{
    for (const Tool &tool : table) {
        if (key == QLatin1String(tool.key))
            return &tool;
    }
    return nullptr;
}

QStringList keys()
{
    QStringList list;
    for (const Tool &tool : table)
        list << QString::fromLatin1(tool.key);
    return list;
}

// Leaves out lsdvd, avs2yuv and wine, the rows whose model flag is false.
QStringList modelToolKeys()
{
    QStringList list;
    for (const Tool &tool : table) {
        if (tool.modelField)
            list << QString::fromLatin1(tool.key);
    }
    return list;
}

// The need alone doesn't decide: a tool without a model field is not returned. For Need::Unlisted
// this gives NamedPipe and framescope but not lsdvd, avs2yuv or wine.
QStringList keysWithNeed(Need need)
{
    QStringList list;
    for (const Tool &tool : table) {
        if (tool.modelField && tool.need == need)
            list << QString::fromLatin1(tool.key);
    }
    return list;
}

// Groups tools by the exact text of their version call, before it is split. "-h" gives oggenc,
// telxcc and DivX265; bdsup2sub++ has the same text but is left out because of its separate jar
// call. "" gives the tools that are called without arguments, and a null argument matches nothing,
// since qstrcmp() treats null and a text as different.
QStringList keysWithVersionArguments(const char *arguments)
{
    QStringList list;
    for (const Tool &tool : table) {
        // A tool whose call depends on its file form has no single call.
        if (tool.versionArguments && !tool.jarVersionArguments && qstrcmp(tool.versionArguments, arguments) == 0)
            list << QString::fromLatin1(tool.key);
    }
    return list;
}

// Tests for null only, so tools with an empty call, such as tsMuxeR, are not in this list.
// Together with keysWithVersionArguments() it doesn't cover the whole table: bdsup2sub++ appears
// in neither.
QStringList keysWithoutVersionCall()
{
    QStringList list;
    for (const Tool &tool : table) {
        if (!tool.versionArguments)
            list << QString::fromLatin1(tool.key);
    }
    return list;
}

// Needed next to versionArguments(), whose empty list can mean either a call without arguments or
// no call. tsMuxeR gives true, aften false, and an unknown key false.
bool asksVersion(const QString &key)
{
    const Tool *tool = find(key);
    return tool && tool->versionArguments;
}

// The path decides between the two forms of a tool: for bdsup2sub++ a path ending in
// "BDSup2Sub.jar" gives "--version", another path "-h". Only arguments for the tool itself are
// returned; starting a jar file through Java isn't covered by them.
QStringList versionArguments(const Tool &tool, const QString &path)
{
    // Trimming matters because a trailing blank would hide the ".jar" ending; the case of the
    // ending doesn't count. A tool without a jar call ignores the path and uses its normal call.
    if (tool.jarVersionArguments && path.trimmed().endsWith(QLatin1String(".jar"), Qt::CaseInsensitive))
        return split(tool.jarVersionArguments);
    return split(tool.versionArguments);
}

// Names come in the order of the table: flaccl gives "FLACCL", "CUETools.FLACCL.cmd" and "flac".
// As "|" separates them, it can't be part of a name.
QStringList executableNames(const Tool &tool)
{
    return QString::fromLatin1(tool.executables).split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

// Lists in the order of the enumeration, not the order in which a mask was written. A tool whose
// mask is 0 gives an empty list.
QVector<ToolCapability> capabilitiesOf(const Tool &tool)
{
    QVector<ToolCapability> list;
    // The bound is the enumerator mkvtoolnixFromRovi itself, inclusive. One with a higher value
    // would not be visited, so a new capability has to be declared before it or the bound has to
    // move.
    for (int i = 0; i <= int(ToolCapability::mkvtoolnixFromRovi); ++i) {
        if (tool.capabilities & capabilityBit(ToolCapability(i)))
            list << ToolCapability(i);
    }
    return list;
}

// Kvazaar is the only row with a separate job key, "kvazaar"; for the others this is the tool's
// key, so DivX265 stays "DivX265". A job key therefore can't be handed to find() in general:
// "kvazaar" would give nullptr.
QString jobKey(const Tool &tool)
{
    return QString::fromLatin1(tool.jobKey ? tool.jobKey : tool.key);
}

// The field name can't be built from the key, as its case differs from row to row: MP4Box has
// "tools_MP4Box", MediaInfo "tools_mediainfo". Tools without a field, such as x264, give a null
// string.
QString mainTabField(const Tool &tool)
{
    return tool.mainTabField ? QString::fromLatin1(tool.mainTabField) : QString();
}

// For the DVD collector this gives mplayer, MediaInfo, lsdvd and vStripFree. A tool marked for
// both collectors is in both lists. Having an input tab field isn't enough: telxcc has one but
// belongs to no collector.
QStringList collectorTools(Collector collector)
{
    QStringList list;
    for (const Tool &tool : table) {
        if (tool.collectors & collector)
            list << QString::fromLatin1(tool.key);
    }
    return list;
}

} // namespace ToolTable

// The texts equal the enumerators and the flags of the same names in ToolAdditions, but nothing
// ties them together: renaming one leaves the others as they were.
QString capabilityName(ToolCapability capability)
{
    // There is no default branch, so a compiler that warns about unhandled enumerators can point
    // out a capability added without a name.
    switch (capability) {
    case ToolCapability::ffmpegHasAudioFilter: return QStringLiteral("ffmpegHasAudioFilter");
    case ToolCapability::ffmpegHasLame: return QStringLiteral("ffmpegHasLame");
    case ToolCapability::ffmpegHasAvisynth: return QStringLiteral("ffmpegHasAvisynth");
    case ToolCapability::ffmpegHasFaac: return QStringLiteral("ffmpegHasFaac");
    case ToolCapability::ffmpegHasLibvo: return QStringLiteral("ffmpegHasLibvo");
    case ToolCapability::ffmpegHasVorbis: return QStringLiteral("ffmpegHasVorbis");
    case ToolCapability::ffmpegHasLibAss: return QStringLiteral("ffmpegHasLibAss");
    case ToolCapability::ffmpegHasFdkAac: return QStringLiteral("ffmpegHasFdkAac");
    case ToolCapability::ffmpegHasLibBluray: return QStringLiteral("ffmpegHasLibBluray");
    case ToolCapability::oldProRes: return QStringLiteral("oldProRes");
    case ToolCapability::mencoderHasFaac: return QStringLiteral("mencoderHasFaac");
    case ToolCapability::mencoderHasLame: return QStringLiteral("mencoderHasLame");
    case ToolCapability::mencoderHasLavc: return QStringLiteral("mencoderHasLavc");
    case ToolCapability::mencoderHasFdkAac: return QStringLiteral("mencoderHasFdkAac");
    case ToolCapability::mplayerHasLibBluray: return QStringLiteral("mplayerHasLibBluray");
    case ToolCapability::vpxencHasVP9: return QStringLiteral("vpxencHasVP9");
    case ToolCapability::x264SupportFadeCompensate: return QStringLiteral("x264SupportFadeCompensate");
    case ToolCapability::x264SupportAdaptive3: return QStringLiteral("x264SupportAdaptive3");
    case ToolCapability::x264SupportOpenCL: return QStringLiteral("x264SupportOpenCL");
    case ToolCapability::mkvtoolnixFromRovi: return QStringLiteral("mkvtoolnixFromRovi");
    }
    // Reached only for a value without a case; the result is a null string, not a placeholder
    // text.
    return QString();
}
