#pragma once

#include <QString>
#include <QStringList>

// File kinds decided on names alone: extensions are compared case-insensitively
// against the extension tables loaded at start-up (ResourceTables.h).

// True when the path ends with an entry of the table. A text of 3 or 4
// characters without a "." counts as a bare extension ("mkv").
bool hasExtensionIn(const QString &path, const QStringList &extensions);

bool isOggFile(const QString &path);
bool isWmvFile(const QString &path);
bool isMp4File(const QString &path);
bool isMp3File(const QString &path);
bool isMatroskaFile(const QString &path);
bool isMpegFile(const QString &path);
bool isMovFile(const QString &path);
bool isTsMuxeRInput(const QString &path);
bool isRawOutputFile(const QString &path);
bool isRawVideoFile(const QString &path);
bool isRawAudioFile(const QString &path);
bool isRawSubtitleFile(const QString &path);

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
