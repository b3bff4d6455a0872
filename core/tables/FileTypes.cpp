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

#include <functional>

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

ContainerSignature containerSignatureOf(const QString &path)
{
    const QString file = unquotePath(path);
    // Only an absolute path names a file here: a bare extension ("mkv") or a
    // name without a folder is a name, not something to read.
    if (!QDir::isAbsolutePath(file))
        return ContainerSignature::Unknown;
    const QFileInfo info(file);
    if (!info.isFile())
        return ContainerSignature::Unknown;
    QFile reader(file);
    if (!reader.open(QIODevice::ReadOnly))
        return ContainerSignature::Unknown;
    QByteArray head = reader.read(1024);
    // An ID3 tag in front of MPEG audio says nothing of what follows it.
    if (head.size() >= 10 && head.startsWith("ID3")) {
        const qint64 tagSize = ((qint64(head.at(6)) & 0x7f) << 21) | ((qint64(head.at(7)) & 0x7f) << 14)
                               | ((qint64(head.at(8)) & 0x7f) << 7) | (qint64(head.at(9)) & 0x7f);
        if (!reader.seek(10 + tagSize))
            return ContainerSignature::Unknown;
        head = reader.read(16);
    }
    return containerSignatureOfBytes(head);
}

ContainerSignature containerSignatureOfBytes(const QByteArray &head)
{
    auto byte = [&head](int i) { return i < head.size() ? quint8(head.at(i)) : 0x100; };
    auto at = [&head](int i, const char *text) { return head.mid(i, int(qstrlen(text))) == text; };
    if (head.size() < 4)
        return ContainerSignature::Unknown;
    if (head.startsWith("\x1a\x45\xdf\xa3"))
        return ContainerSignature::Matroska;
    if (at(4, "ftyp"))
        return at(8, "qt  ") ? ContainerSignature::QuickTime : ContainerSignature::IsoMedia;
    // QuickTime files older than the file-type box begin with a movie atom.
    if (at(4, "moov") || at(4, "mdat") || at(4, "wide") || at(4, "free") || at(4, "pnot"))
        return ContainerSignature::QuickTime;
    if (head.startsWith("OggS"))
        return ContainerSignature::Ogg;
    if (head.startsWith(QByteArray("\x30\x26\xb2\x75\x8e\x66\xcf\x11", 8)))
        return ContainerSignature::Asf;
    if (head.startsWith("RIFF"))
        return at(8, "AVI ") ? ContainerSignature::Avi : ContainerSignature::Other;
    if (head.startsWith("FLV\x01"))
        return ContainerSignature::Flv;
    if (head.startsWith("MPLS"))
        return ContainerSignature::BluRayPlaylist;
    // Transport packets of 188 bytes, or 192 with the time code of a disc.
    for (const int offset : {0, 4}) {
        const int step = offset == 0 ? 188 : 192;
        if (byte(offset) == 0x47 && byte(offset + step) == 0x47 && byte(offset + 2 * step) == 0x47)
            return ContainerSignature::MpegTs;
    }
    if (byte(0) == 0 && byte(1) == 0 && byte(2) == 1) {
        if (byte(3) == 0xba)
            return ContainerSignature::MpegPs;
        if (byte(3) == 0xb3)
            return ContainerSignature::MpegVideo;
    }
    // An MPEG audio frame header: sync, a version and layer that exist, a
    // bitrate and sample rate that exist (ADTS, AAC's layer 0, is not one).
    if (byte(0) == 0xff && (byte(1) & 0xe0) == 0xe0 && ((byte(1) >> 1) & 3) != 0 && ((byte(1) >> 3) & 3) != 1
        && (byte(2) >> 4) != 15 && ((byte(2) >> 2) & 3) != 3)
        return ContainerSignature::MpegAudio;
    if (head.startsWith("fLaC") || head.startsWith("\x0b\x77") || head.startsWith("\x7f\xfe\x80\x01")
        || (byte(0) == 0xff && (byte(1) & 0xf6) == 0xf0))
        return ContainerSignature::Other;
    return ContainerSignature::Unknown;
}

namespace {

// A file's own signature decides where it names a container: one of the
// kinds is the answer "yes"; a kind the names also cover (an .mp2 file's
// MPEG audio for the MPEG names) leaves it to the name; any other known
// kind is "no". Without a readable signature the name decides.
bool isKindOf(const QString &path, const QStringList &extensions, std::initializer_list<ContainerSignature> kinds,
              std::initializer_list<ContainerSignature> sharedWithName = {})
{
    const ContainerSignature found = containerSignatureOf(path);
    if (found == ContainerSignature::Unknown)
        return hasExtensionIn(path, extensions);
    for (const ContainerSignature kind : kinds) {
        if (found == kind)
            return true;
    }
    for (const ContainerSignature kind : sharedWithName) {
        if (found == kind)
            return hasExtensionIn(path, extensions);
    }
    return false;
}

const QStringList aviExtensions{QStringLiteral(".avi"), QStringLiteral(".divx")};
const QStringList flvExtensions{QStringLiteral(".flv")};

} // namespace

bool isOggFile(const QString &path) { return isKindOf(path, oggExtensions, {ContainerSignature::Ogg}); }
bool isWmvFile(const QString &path) { return isKindOf(path, wmvExtensions, {ContainerSignature::Asf}); }
bool isMp4File(const QString &path)
{
    return isKindOf(path, mp4Extensions, {ContainerSignature::IsoMedia, ContainerSignature::QuickTime});
}
bool isMp3File(const QString &path) { return isKindOf(path, mp3Extensions, {ContainerSignature::MpegAudio}); }
bool isMatroskaFile(const QString &path) { return isKindOf(path, matroskaExtensions, {ContainerSignature::Matroska}); }
bool isMpegFile(const QString &path)
{
    return isKindOf(path, mpegExtensions, {ContainerSignature::MpegPs, ContainerSignature::MpegVideo},
                    {ContainerSignature::MpegAudio});
}
bool isMovFile(const QString &path)
{
    return isKindOf(path, movExtensions, {ContainerSignature::QuickTime}, {ContainerSignature::IsoMedia});
}
bool isTsMuxeRInput(const QString &path)
{
    return isKindOf(path, tsMuxeRExtensions, {ContainerSignature::MpegTs, ContainerSignature::BluRayPlaylist});
}
bool isAviFile(const QString &path) { return isKindOf(path, aviExtensions, {ContainerSignature::Avi}); }
bool isFlvFile(const QString &path) { return isKindOf(path, flvExtensions, {ContainerSignature::Flv}); }
bool isRawOutputFile(const QString &path) { return hasExtensionIn(path, rawOutputExtensions); }

bool isRawVideoFile(const QString &path) { return endsWithEntryOf(unquotePath(path), rawVideoFiles); }
namespace {

// The packets on the first pages of an Ogg file's streams, which name their
// codecs: every stream begins with a page marked as its first (bit 2 of the
// header type) ahead of all other pages.
// The file is known to be Ogg.
QList<QByteArray> oggFirstPackets(const QString &file)
{
    QFile reader(file);
    if (!reader.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = reader.read(64 * 1024);
    QList<QByteArray> packets;
    int page = 0;
    while (page + 27 <= head.size() && head.mid(page, 4) == "OggS") {
        const bool first = (quint8(head.at(page + 5)) & 0x02) != 0;
        const int segments = quint8(head.at(page + 26));
        int bodySize = 0;
        for (int i = 0; i < segments && page + 27 + i < head.size(); ++i)
            bodySize += quint8(head.at(page + 27 + i));
        const int body = page + 27 + segments;
        if (!first)
            break;
        packets << head.mid(body, qMin(bodySize, 16));
        page = body + bodySize;
    }
    return packets;
}

// The size and type of the ISO media box at offset; false past the end or
// for a size that can't be.
bool readIsoBox(QFile &reader, qint64 offset, qint64 end, qint64 &size, QByteArray &type, int &header)
{
    if (offset + 8 > end || !reader.seek(offset))
        return false;
    const QByteArray bytes = reader.read(16);
    if (bytes.size() < 8)
        return false;
    const auto number = [&bytes](int at, int length) {
        qint64 value = 0;
        for (int i = 0; i < length; ++i)
            value = (value << 8) | quint8(bytes.at(at + i));
        return value;
    };
    size = number(0, 4);
    type = bytes.mid(4, 4);
    header = 8;
    if (size == 1) {
        if (bytes.size() < 16)
            return false;
        size = number(8, 8);
        header = 16;
    } else if (size == 0) {
        size = end - offset;
    }
    return size >= header && offset + size <= end;
}

// The sound tracks of an ISO media file: the "trak" boxes of its movie box
// whose handler is "soun". Only box headers and the handlers are read,
// wherever the movie box lies.
// The file is known to be ISO media.
int isoSoundTrackCount(const QString &file)
{
    QFile reader(file);
    if (!reader.open(QIODevice::ReadOnly))
        return 0;
    const qint64 fileEnd = reader.size();
    qint64 size = 0;
    QByteArray type;
    int header = 0;
    qint64 movie = 0;
    while (readIsoBox(reader, movie, fileEnd, size, type, header) && type != "moov")
        movie += size;
    if (type != "moov")
        return 0;
    const qint64 movieEnd = movie + size;
    // Each level keeps its own box: the walk below reads the boxes inside.
    struct Box
    {
        qint64 size = 0;
        QByteArray type;
        int header = 0;
    };
    const auto walk = [&reader](qint64 from, qint64 end, const std::function<bool(qint64, const Box &)> &each) {
        Box box;
        for (qint64 at = from; readIsoBox(reader, at, end, box.size, box.type, box.header); at += box.size) {
            if (!each(at, box))
                return;
        }
    };
    int tracks = 0;
    walk(movie + header, movieEnd, [&](qint64 track, const Box &trak) {
        if (trak.type != "trak")
            return true;
        walk(track + trak.header, track + trak.size, [&](qint64 media, const Box &mdia) {
            if (mdia.type != "mdia")
                return true;
            walk(media + mdia.header, media + mdia.size, [&](qint64 at, const Box &box) {
                // version and flags, pre_defined, then the handler type
                if (box.type == "hdlr" && reader.seek(at + box.header + 8) && reader.read(4) == "soun")
                    ++tracks;
                return true;
            });
            return false;
        });
        return true;
    });
    return tracks;
}

bool holdsVideo(const QList<QByteArray> &oggPackets)
{
    static const QByteArray videoCodecs[] = {QByteArray("\x80theora"), QByteArray("OVP80"), QByteArray("BBCD"),
                                             QByteArray("\x80" "daala"), QByteArray("\x01video")};
    for (const QByteArray &packet : oggPackets) {
        for (const QByteArray &codec : videoCodecs) {
            if (packet.startsWith(codec))
                return true;
        }
    }
    return false;
}

int oggStreamCount(const QList<QByteArray> &oggPackets)
{
    // A skeleton stream describes the others and holds no sound.
    int streams = 0;
    for (const QByteArray &packet : oggPackets)
        streams += packet.startsWith("fishead") || packet.startsWith("fisbone") ? 0 : 1;
    return streams;
}

} // namespace

bool oggFileHoldsVideo(const QString &path)
{
    const QString file = unquotePath(path);
    return containerSignatureOf(file) == ContainerSignature::Ogg && holdsVideo(oggFirstPackets(file));
}

bool fileHoldsSeveralSoundTracks(const QString &path)
{
    const QString file = unquotePath(path);
    switch (containerSignatureOf(file)) {
    case ContainerSignature::IsoMedia:
        return isoSoundTrackCount(file) > 1;
    case ContainerSignature::Ogg:
        return oggStreamCount(oggFirstPackets(file)) > 1;
    default:
        return false;
    }
}

// A name of the audio files' table says raw audio, unless the file is an Ogg
// file that carries a picture (Theora or VP8 beside its sound) or a file of
// several sound tracks (an m4a or Ogg file of two languages), which is read
// as the container it is. The file's head is read once.
bool isRawAudioFile(const QString &path)
{
    const QString file = unquotePath(path);
    if (!endsWithEntryOf(file, rawAudioFiles))
        return false;
    switch (containerSignatureOf(file)) {
    case ContainerSignature::IsoMedia:
        return isoSoundTrackCount(file) <= 1;
    case ContainerSignature::Ogg: {
        const QList<QByteArray> packets = oggFirstPackets(file);
        return !holdsVideo(packets) && oggStreamCount(packets) <= 1;
    }
    default:
        return true;
    }
}
bool isAnimatedPictureFormat(const QString &format)
{
    const QString name = format.trimmed();
    return name.compare(QLatin1String("GIF"), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String("APNG"), Qt::CaseInsensitive) == 0;
}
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
