/*
 * Turns text resources embedded in the program into the global lookup tables the program reads.
 * loadResources() links the bundle first and then replaces the tables one after another; the reads
 * here go through readResource(), and the readers built on it differ in how they split the text. A
 * failed read leaves its table empty and the loading goes on. The tables are plain globals without
 * a lock, so they must be filled before other threads read them.
 */
#include "core/tables/ResourceTables.h"

#include "core/helpers/AspectRatios.h"
#include "core/messaging/ConsoleOutput.h"
#include "core/messaging/MessageConsumers.h"

#include <QFile>

#include <cstdio>

QHash<QString, QString> modelVersions;
QHash<QString, QString> cudaCapable;
QHash<QString, QString> mkvtags;
QHash<QString, QString> numberToFormat;
QHash<QString, QString> parDot2Colon;

QStringList rawVideoFiles;
QStringList rawAudioFiles;
QStringList rawSubtitleFiles;
QStringList oggExtensions;
QStringList wmvExtensions;
QStringList mp4Extensions;
QStringList mp3Extensions;
QStringList mpegExtensions;
QStringList tsMuxeRExtensions;
QStringList rawOutputExtensions;
QStringList movExtensions;
QStringList matroskaExtensions;
QStringList subcodes;
QStringList languages;

QHash<QString, int> avcBitrateForLevel;
QHash<QString, int> avcMPSForLevel;
QHash<QString, int> avcBufferForLevel;
QHash<QString, int> avcDPBForLevel;
QHash<QString, int> avcFrameSizeForLevel;
QHash<QString, int> qtgmc720x576MemoryUsage;
QHash<QString, int> qtgmc1280x720MemoryUsage;
QHash<QString, int> qtgmc1920x1080MemoryUsage;

QHash<QString, QStringList> qaac_formats;
QHash<QString, QStringList> avisynthModelCombis;

// Q_INIT_RESOURCE must be used outside any namespace.
void initCoreResources()
{
    // The macro refers to the bundle by name, which keeps a linker from dropping it when it sits
    // in a static library.
    Q_INIT_RESOURCE(resources);
}

namespace {

// The blanks belong to the separator: "mkv :*: mka" gives "mkv" and "mka", while "mkv:*:mka" stays
// one entry.
const QString kListSeparator = QStringLiteral(" :*: ");

// An embedded table that can't be read is a fault of the build, said on the
// error channel (the console's lines are the program's standard output).
void reportUnreadable(const QString &path, const char *reason)
{
    std::fprintf(stderr, "failed loading resource from: %s, %s\n", path.toLocal8Bit().constData(), reason);
    std::fflush(stderr);
}

// Progress lines of the loading are traces: shown only while the console
// shows traces.
void announce(const char *label)
{
    if (!ConsoleConsumer::tracesShown())
        return;
    ConsoleOutput::writeLine(QLatin1Char(' ') + QLatin1String(label));
}

// The lines of a resource; a CR of a CR LF line end stays on the line and is
// removed by the callers' trimming.
QStringList resourceLines(const QString &path)
{
    const QString text = readResource(path);
    if (text.isEmpty())
        return {};
    // A blank line that ends in CR LF still holds its CR and isn't skipped here, so callers have
    // to cope with a line that trims to nothing.
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// "key;value;..." lines; extra fields are ignored, later keys replace earlier.
template <typename Value, typename Convert>
QHash<QString, Value> readKeyValueLines(const QString &path, Convert convert)
{
    QHash<QString, Value> map;
    for (const QString &line : resourceLines(path)) {
        // Empty fields are kept so that positions hold: "a;;b" maps "a" to an empty value, not to
        // "b". Only the ends of the line are trimmed; blanks around an inner ";" stay in key and
        // value.
        const QStringList fields = line.trimmed().split(QLatin1Char(';'), Qt::KeepEmptyParts);
        if (fields.size() < 2)
            continue;
        map.insert(fields.at(0), convert(fields.at(1)));
    }
    return map;
}

} // namespace

QString readResource(const QString &path)
{
    QFile file(path);
    if (!file.exists()) {
        reportUnreadable(path, "doesn't exist.");
        return QString();
    }
    // Without the Text flag, CR LF line ends reach the callers unchanged.
    if (!file.open(QIODevice::ReadOnly)) {
        reportUnreadable(path, "can't open.");
        return QString();
    }
    const QByteArray bytes = file.readAll();
    file.close();
    return QString::fromUtf8(bytes);
}

QStringList readResourceList(const QString &path)
{
    // Entries aren't trimmed, so a line break at the end of the resource would become part of the
    // last entry. Order and duplicates are kept.
    return readResource(path).split(kListSeparator, Qt::SkipEmptyParts, Qt::CaseSensitive);
}

QHash<QString, QString> readResourceMap(const QString &path)
{
    return readKeyValueLines<QString>(path, [](const QString &value) { return value; });
}

QHash<QString, int> readResourceIntMap(const QString &path)
{
    // Text that is no whole decimal number becomes 0, the same value QHash::value() gives for a
    // key that isn't there.
    return readKeyValueLines<int>(path, [](const QString &value) { return value.toInt(nullptr, 10); });
}

QHash<QString, QStringList> readResourceListMap(const QString &path)
{
    QHash<QString, QStringList> map;
    for (const QString &rawLine : resourceLines(path)) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty())
            continue; // blank lines separate groups
        // Empty fields are dropped here, unlike in readKeyValueLines(): "group;a;;b;" maps "group"
        // to "a" and "b".
        QStringList fields = line.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // A line of nothing but ";" leaves no field, and takeFirst() must not be called on an
        // empty list.
        if (fields.isEmpty())
            continue;
        const QString key = fields.takeFirst();
        // A line with only a key still gets an entry, with an empty list; of a repeated key the
        // last line stays.
        map.insert(key, fields);
    }
    return map;
}

// A line "LC 44100Hz Stereo (L R) -- 64,128" loses "Hz", has "Stereo" turned into "2", is cut at "
// -- " and loses the bracketed part of its left side, which maps "LC 44100 2" to "64" and "128".
QHash<QString, QStringList> readQaacFormats(const QString &path)
{
    // Channel layouts become channel counts, in this order, so that the audio
    // settings can look bitrates up by "profile rate channels".
    static const char *const replacements[][2] = {
        {"Mono", "1"}, {"Stereo", "2"}, {"Quadrophonisch", "4"}, {"4.0", "4"}, {"5.0", "5"},
        {"5.1", "6"},  {"6.0", "6"},    {"7.0", "7"},            {"7.1", "8"}, {"8.0", "8"},
    };
    const QString partSeparator = QStringLiteral(" -- ");

    QHash<QString, QStringList> map;
    for (const QString &rawLine : resourceLines(path)) {
        QString line = rawLine.trimmed();
        line.remove(QStringLiteral("Hz"));
        // The replacements run over the whole line, bitrates included, before it is split.
        for (const auto &replacement : replacements)
            line.replace(QLatin1String(replacement[0]), QLatin1String(replacement[1]));
        const QStringList parts = line.split(partSeparator, Qt::KeepEmptyParts);
        // A line without the separator gives no entry. As the line was trimmed, one that ends in "
        // --" has lost the separator's last blank and is skipped too.
        if (parts.size() < 2)
            continue;
        QString key = parts.at(0).trimmed();
        const int speakerList = key.indexOf(QLatin1Char('('));
        if (speakerList >= 0)
            key = key.left(speakerList).trimmed();
        // Different layouts can share a count, such as 5.1 and 6.0, which both become "6"; with
        // the same profile and rate the later line replaces the earlier one. Bitrates stay text
        // and keep a blank that follows a comma.
        map.insert(key, parts.at(1).split(QLatin1Char(','), Qt::KeepEmptyParts));
    }
    return map;
}

void loadResources()
{
    initCoreResources();
    if (ConsoleConsumer::tracesShown())
        ConsoleOutput::writeLine(QStringLiteral("Loading resources:"));

    const QString base = QStringLiteral(":/resources/");
    announce("model versions,...");
    modelVersions = readResourceMap(base + QLatin1String("modelVersions"));
    announce("raw video file extensions,...");
    rawVideoFiles = readResourceList(base + QLatin1String("rawVideoFiles"));
    announce("raw audio file extensions,...");
    rawAudioFiles = readResourceList(base + QLatin1String("rawAudioFiles"));
    announce("raw subtitle file extensions,...");
    rawSubtitleFiles = readResourceList(base + QLatin1String("rawSubtitleFiles"));
    announce("cuda capable cards,...");
    cudaCapable = readResourceMap(base + QLatin1String("cudaCapable"));
    announce("ogg extensions,...");
    oggExtensions = readResourceList(base + QLatin1String("oggExtensions"));
    announce("wmv extensions,...");
    wmvExtensions = readResourceList(base + QLatin1String("wmvExtensions"));
    announce("mp4 extensions,...");
    mp4Extensions = readResourceList(base + QLatin1String("mp4Extensions"));
    announce("mp3 extensions,...");
    mp3Extensions = readResourceList(base + QLatin1String("mp3Extensions"));
    announce("mpeg extensions,...");
    mpegExtensions = readResourceList(base + QLatin1String("mpegExtensions"));
    announce("tsMuxeR extensions,...");
    tsMuxeRExtensions = readResourceList(base + QLatin1String("tsMuxeRExtensions"));
    announce("raw output extensions,...");
    rawOutputExtensions = readResourceList(base + QLatin1String("rawOutputExtensions"));
    announce("mov extensions,...");
    movExtensions = readResourceList(base + QLatin1String("movExtensions"));
    announce("matroska extensions,...");
    matroskaExtensions = readResourceList(base + QLatin1String("matroskaExtensions"));
    announce("subcodes,...");
    subcodes = readResourceList(base + QLatin1String("subcodes"));
    announce("languages,...");
    languages = readResourceList(base + QLatin1String("languages"));
    announce("additional mkv tags,...");
    // Replaces the whole map, so names from addAdditionalMkvTags() last only if they are added
    // after this.
    mkvtags = readResourceMap(base + QLatin1String("mkvtags"));
    announce("format <> number mapping,...");
    numberToFormat = readResourceMap(base + QLatin1String("numberToFormat"));
    announce("avc level -> vbv max bitrate mapping,...");
    avcBitrateForLevel = readResourceIntMap(base + QLatin1String("avcBitrateForLevel"));
    announce("avc level -> max mps mapping,...");
    avcMPSForLevel = readResourceIntMap(base + QLatin1String("avcMPSForLevel"));
    announce("avc level -> max buffer mapping,...");
    avcBufferForLevel = readResourceIntMap(base + QLatin1String("avcBufferForLevel"));
    announce("avc level -> max dpb mapping,...");
    avcDPBForLevel = readResourceIntMap(base + QLatin1String("avcDPBForLevel"));
    announce("avc level -> max frame size mapping,...");
    avcFrameSizeForLevel = readResourceIntMap(base + QLatin1String("avcFrameSizeForLevel"));
    qtgmc720x576MemoryUsage = readResourceIntMap(base + QLatin1String("qtgmc720x576MemoryUsage"));
    qtgmc1280x720MemoryUsage = readResourceIntMap(base + QLatin1String("qtgmc1280x720MemoryUsage"));
    qtgmc1920x1080MemoryUsage = readResourceIntMap(base + QLatin1String("qtgmc1920x1080MemoryUsage"));
    // Only Windows 2000 lacked the qaac table; every other system loads it.
    qaac_formats = readQaacFormats(base + QLatin1String("qaac_formats"));
    avisynthModelCombis = readResourceListMap(base + QLatin1String("avisynthModelCombis"));
    buildFrameRateFractionTable();
    parDot2Colon = readResourceMap(base + QLatin1String("parDot2Colon"));
}

// "A;;B" adds "A" and "B". Names aren't trimmed, and one equal to a label already in the map
// overwrites that label's tag.
void addAdditionalMkvTags(const QString &tags)
{
    if (tags.isEmpty())
        return;
    for (const QString &name : tags.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        mkvtags.insert(name, name);
}

QString loadExpectedAvisynthExtensionVersion()
{
    // Links the bundle itself, so this also works before loadResources() has run.
    initCoreResources();
    const QString version = readResource(QStringLiteral(":/resources/avisynthExtensionVersion"));
    if (ConsoleConsumer::tracesShown())
        ConsoleOutput::writeLine(QStringLiteral("expected avisynth extension version: ") + version.trimmed());
    // Only the traced text is trimmed; the returned one still carries a line end the resource may
    // have, and is empty when the read failed.
    return version;
}
