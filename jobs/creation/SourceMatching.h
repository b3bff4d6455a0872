#pragma once

#include <QString>

// Which queue, tag and chapter entries belong to one source. Each test reads
// the entry's own source field and compares it whole: a substring test would
// give the entries of "/m/a.mkv.old" (or of "/n/m/a.mkv") to "/m/a.mkv" too.
namespace SourceMatching {

// The source of an audio queue entry (its first value, decoded); also read
// from an entry too short to be used, so that the audio creator can refuse
// it with its own message.
QString audioEntryInput(const QString &entry);
bool isAudioEntryOf(const QString &entry, const QString &input);

// A "Video", "Audio" or "Subtitle" tag entry of the source: the video entry
// names the input itself, the audio entry's stream is an audio queue entry of
// the input, the subtitle entry's stream a subtitle queue entry made for the
// input (or of the input's own file). Container entries and other kinds are
// not entries of a source.
bool isTagEntryOf(const QString &entry, const QString &input);
// An "Audio" tag entry of the source.
bool isAudioTagOf(const QString &entry, const QString &input);

// A subtitle queue entry made for the input (its video input field), or of
// the input's own file.
bool isSubtitleEntryOf(const QString &entry, const QString &input);

// A chapter entry whose input field is the input.
bool isChapterEntryOf(const QString &entry, const QString &input);

} // namespace SourceMatching
