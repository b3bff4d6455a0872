#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// File kinds. What a file is comes from the file itself where it can be
// read: an existing file named by an absolute path is known by the signature
// at its start, whatever its name ends with. A name that is no readable file
// (an output still to be written, a bare extension) or a file without a
// known signature is known by its extension, compared case-insensitively
// against the extension tables loaded at start-up (ResourceTables.h).

// True when the path ends with an entry of the table. A text of 3 or 4
// characters without a "." counts as a bare extension ("mkv").
bool hasExtensionIn(const QString &path, const QStringList &extensions);

// The container a file's first bytes show.
enum class ContainerSignature {
    Unknown, // no readable file, or bytes that show no known kind
    Matroska,
    IsoMedia,  // mp4 and its family (3gp, m4a, ...)
    QuickTime, // mov: the QuickTime brand, or a movie atom without a file-type box
    Ogg,
    Asf,
    Avi,
    Flv,
    MpegTs, // 188-byte packets, or 192 as on a Blu-ray
    MpegPs,
    MpegVideo, // an MPEG-1/2 video elementary stream
    MpegAudio, // MPEG audio frames (mp1, mp2, mp3), an ID3 tag skipped
    BluRayPlaylist,
    Other // a known kind that is none of these (WAV, FLAC, AC-3, DTS, ADTS)
};
ContainerSignature containerSignatureOf(const QString &path);
ContainerSignature containerSignatureOfBytes(const QByteArray &head);

bool isOggFile(const QString &path);
bool isWmvFile(const QString &path);
bool isMp4File(const QString &path);
bool isMp3File(const QString &path);
bool isMatroskaFile(const QString &path);
bool isMpegFile(const QString &path);
bool isMovFile(const QString &path);
bool isTsMuxeRInput(const QString &path);
bool isAviFile(const QString &path);
bool isFlvFile(const QString &path);
bool isRawOutputFile(const QString &path);
bool isRawVideoFile(const QString &path);
bool isRawAudioFile(const QString &path);
// An existing Ogg file one of whose streams is a video stream.
bool oggFileHoldsVideo(const QString &path);
// An existing ISO media (mp4, m4a) or Ogg file of more than one sound track.
bool fileHoldsSeveralSoundTracks(const QString &path);
bool isRawSubtitleFile(const QString &path);
// A stream format (as the analysis names it) of animated pictures whose
// frames carry their own delays and only ffmpeg reads: GIF and APNG.
bool isAnimatedPictureFormat(const QString &format);

// Names of the .ttf, then .otf, then .ttc files of the folder.
QStringList collectFontFiles(const QString &folder);

// Container an output path asks for: "webm", "avi", "mkv", "m2ts", "mov",
// "mp4", "raw", or the path's own extension in lower case.
QString containerForExtension(const QString &outputPath);
// Extension (without dot) for a raw stream of the codec an analyser reported.
QString rawExtensionForCodec(const QString &codec);
// AC-3 and the E-AC-3 family.
bool isAc3Format(const QString &format);

// Subtitle files (.srt, .ass, .idx, .sup, .pgs, .ttxt, in this order) in the
// input's folder whose paths contain the input's base name.
QStringList subtitleFilesBesideInput(const QString &inputPath);

// Clip names (five letters or digits) a Blu-ray .mpls playlist plays, in
// playlist order, without duplicates; only clips whose .m2ts exists in the
// STREAM folder beside the playlist folder are kept.
QStringList getPlaylistItems(const QString &mplsPath);
// Total size in bytes of the playlist's clip files.
qint64 playlistClipsSize(const QString &mplsPath);
