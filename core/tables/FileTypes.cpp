#include "core/tables/FileTypes.h"

#include "core/helpers/PathHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/tables/ResourceTables.h"
#include "core/tables/Vocabularies.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QRegularExpression>

namespace {

bool endsWithEntryOf(const QString &text, const QStringList &extensions)
{
    for (const QString &extension : extensions) {
        if (text.endsWith(extension, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// A clip name becomes part of a path: only the five letters or digits a disc
// uses are accepted, so no playlist can point outside its STREAM folder.
bool isValidClipName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9A-Za-z]{5}$"));
    return pattern.match(name).hasMatch();
}

} // namespace

bool hasExtensionIn(const QString &path, const QStringList &extensions)
{
    QString text = unquotePath(path);
    if (!text.contains(QLatin1Char('.')) && (path.size() == 3 || path.size() == 4))
        text.prepend(QLatin1Char('.'));
    return endsWithEntryOf(text, extensions);
}

bool isOggFile(const QString &path) { return hasExtensionIn(path, oggExtensions); }
bool isWmvFile(const QString &path) { return hasExtensionIn(path, wmvExtensions); }
bool isMp4File(const QString &path) { return hasExtensionIn(path, mp4Extensions); }
bool isMp3File(const QString &path) { return hasExtensionIn(path, mp3Extensions); }
bool isMatroskaFile(const QString &path) { return hasExtensionIn(path, matroskaExtensions); }
bool isMpegFile(const QString &path) { return hasExtensionIn(path, mpegExtensions); }
bool isMovFile(const QString &path) { return hasExtensionIn(path, movExtensions); }
bool isTsMuxeRInput(const QString &path) { return hasExtensionIn(path, tsMuxeRExtensions); }
bool isRawOutputFile(const QString &path) { return hasExtensionIn(path, rawOutputExtensions); }

bool isRawVideoFile(const QString &path) { return endsWithEntryOf(unquotePath(path), rawVideoFiles); }
bool isRawAudioFile(const QString &path) { return endsWithEntryOf(unquotePath(path), rawAudioFiles); }
bool isRawSubtitleFile(const QString &path) { return endsWithEntryOf(path, rawSubtitleFiles); }

QStringList collectFontFiles(const QString &folder)
{
    QStringList fonts;
    for (const char *extension : {"ttf", "otf", "ttc"})
        fonts += collectFilesBySuffix(folder, QLatin1String(extension), 1);
    return fonts;
}

QString containerForExtension(const QString &outputPath)
{
    // ".webm" and ".mov" are tested before the tables that also hold them.
    if (outputPath.endsWith(QLatin1String(".webm"), Qt::CaseInsensitive))
        return QStringLiteral("webm");
    if (outputPath.endsWith(QLatin1String(".avi"), Qt::CaseInsensitive))
        return QStringLiteral("avi");
    if (hasExtensionIn(outputPath, matroskaExtensions))
        return QStringLiteral("mkv");
    if (hasExtensionIn(outputPath, tsMuxeRExtensions))
        return QStringLiteral("m2ts");
    if (outputPath.endsWith(QLatin1String(".mov"), Qt::CaseInsensitive))
        return QStringLiteral("mov");
    if (hasExtensionIn(outputPath, mp4Extensions))
        return QStringLiteral("mp4");
    if (hasExtensionIn(outputPath, rawOutputExtensions))
        return QStringLiteral("raw");
    return outputPath.mid(outputPath.lastIndexOf(QLatin1Char('.')) + 1).toLower();
}

QString rawExtensionForCodec(const QString &codec)
{
    if (codec == QLatin1String("AVC"))
        return QStringLiteral("264");
    if (codec == QLatin1String("MPEG-4 Visual"))
        return QStringLiteral("m4v");
    if (codec == QLatin1String("mpeg-2") || codec == QLatin1String("mpeg-2 video"))
        return QStringLiteral("m2v");
    if (codec.contains(QLatin1String("vc-1"), Qt::CaseInsensitive)
        || codec.contains(QLatin1String("vc1"), Qt::CaseInsensitive))
        return QStringLiteral("vc1");
    if (codec.contains(QLatin1String("vp6"), Qt::CaseInsensitive))
        return QStringLiteral("vp6");
    if (codec.contains(QLatin1String("vp8"), Qt::CaseInsensitive))
        return QStringLiteral("vp8");
    if (codec.compare(QLatin1String("hevc"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("265");
    if (codec.size() == 3)
        return codec.toLower();
    return QStringLiteral("raw");
}

bool isAc3Format(const QString &format)
{
    const QString &ac3 = audioFormats.at(3);
    return format == ac3 || format.contains(ac3, Qt::CaseInsensitive)
           || format.contains(QLatin1String("ac-3"), Qt::CaseInsensitive);
}

QStringList subtitleFilesBesideInput(const QString &inputPath)
{
    const QString folder = getFolder(inputPath);
    if (folder.isEmpty())
        return {};
    const QString baseName = getFileName(inputPath);
    QStringList found;
    for (const char *extension : {"srt", "ass", "idx", "sup", "pgs", "ttxt"}) {
        for (const QString &file : collectFilesBySuffix(folder, QLatin1String(extension), 2)) {
            if (file.contains(baseName))
                found << file;
        }
    }
    return found;
}

QStringList getPlaylistItems(const QString &mplsPath)
{
    const QString path = QDir::toNativeSeparators(unquotePath(mplsPath));
    sendMessage(ANALYSIS, QStringLiteral("getPlaylistItems of"), path);
    // Boxes and log views show rich text; a file name must not become markup.
    const QString &shownPath = path;
    QStringList items;
    QFile file(path);
    if (!file.exists()) {
        sendMessage(ERROR, MessageText(QObject::tr("%1 doesn't exist!")).arg(shownPath));
        return items;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        sendMessage(ERROR, MessageText(QObject::tr("Couldn't open %1 in read only mode!")).arg(shownPath));
        return items;
    }
    QByteArray rest = file.readAll();
    file.close();

    const QByteArray clipCodec("M2TS");
    const int first = rest.indexOf(clipCodec);
    sendMessage(ANALYSIS, QStringLiteral("  found pattern at index"), first);
    if (first < 0) {
        sendMessage(ANALYSIS, QStringLiteral("  didn't find endpattern,..."));
        return items;
    }

    // Playlists sit in PLAYLIST (or BACKUP/PLAYLIST); their clips in the
    // STREAM folder beside it.
    const QString playlistFolder = getFolder(path);
    sendMessage(ANALYSIS, QStringLiteral(" looking for BACKUP/PLAYLIST folder"), playlistFolder);
    const QString parentFolder = directoryOfPath(playlistFolder);
    const QString streamFolder = QDir::toNativeSeparators(parentFolder + QLatin1String("/STREAM"));
    QString clipFolder;
    if (QFileInfo(streamFolder).isDir()) {
        sendMessage(ANALYSIS, QStringLiteral(" STREAM folder"), streamFolder);
        clipFolder = streamFolder + QDir::separator();
    } else {
        sendMessage(LOG, MessageText(QObject::tr("There seems to be no STREAM folder in %1!")).arg(parentFolder));
    }

    int position = first - 5;
    while (position >= 0) {
        sendMessage(ANALYSIS, QStringLiteral("  mplsContent(1)"), QString::fromLatin1(rest));
        rest.remove(0, position);
        sendMessage(ANALYSIS, QStringLiteral("  mplsContent(2)"), QString::fromLatin1(rest));
        QByteArray nameBytes = rest.left(5);
        const int zero = nameBytes.indexOf('\0');
        if (zero >= 0)
            nameBytes.truncate(zero);
        const QString name = QString::fromLatin1(nameBytes).trimmed();
        sendMessage(ANALYSIS, QStringLiteral("  found"), name);
        if (!isValidClipName(name)) {
            sendMessage(ANALYSIS, QStringLiteral("  not a clip name, ignored"));
        } else if (!items.contains(name)) {
            // Without a STREAM folder no clip can exist; never look elsewhere.
            const QString clipPath = clipFolder + name + QLatin1String(".m2ts");
            if (!clipFolder.isEmpty() && QFileInfo(clipPath).isFile())
                items << name;
            else
                sendMessage(LOG, QLatin1Char(' ')
                                     + MessageText(QObject::tr("ignoring %1 in %2 since it doesn't exist,.."))
                                           .arg(clipPath, shownPath));
        }
        rest.remove(0, 9);
        const int next = rest.indexOf(clipCodec);
        position = next < 0 ? -1 : next - 5;
    }
    sendMessage(ANALYSIS, QStringLiteral("-> items"), items.join(QLatin1String(", ")));
    return items;
}

qint64 playlistClipsSize(const QString &mplsPath)
{
    const QString clipFolder = QDir::toNativeSeparators(directoryOfPath(getFolder(mplsPath))
                                                        + QLatin1String("/STREAM/"));
    sendMessage(INFO, QStringLiteral(" stream folder"), clipFolder);
    qint64 size = 0;
    for (const QString &name : getPlaylistItems(mplsPath))
        size += fileSize(clipFolder + name + QLatin1String(".m2ts"));
    return size;
}
