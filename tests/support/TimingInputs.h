#pragma once

#include <QString>

// Real-shaped marked files (see SyncMarkers) whose streams reach a result
// in sync only when every tool of a chain places them as their container
// does: a broadcast recording cut inside an open GOP ("cut-open-gop.ts"),
// a fragmented mp4 with primed AAC ("fragmented.mp4"), an mp4 with primed
// MP3 ("mp3.mp4"), Windows Media whose picture starts after its sound
// ("camera.wmv"), Theora and Vorbis in Ogg ("marked.ogv"), Opus and Vorbis
// that Matroska and WebM start 250 ms after their picture ("late-opus.mkv",
// "late-vorbis.webm"), and a recording whose sound drops out from 1.5 to
// 2.5 s ("sound-gap.ts", "sound-gap.mkv"). Each lasts 6 s.
namespace TimingInputs {

constexpr double seconds = 6;

enum class Content {
    Markers, // flashes and beeps at 1, 3, 5 s
    // A moving picture and a tone that starts and stops at irregular
    // times, as speech does: nothing in it repeats within seconds, so a
    // shift of the sound by a second matches nowhere else.
    Varied,
};

// The file of that name, made by the real tools (in folder where it is
// derived from a cached clip); empty, with a warning, where it can't be.
QString make(const QString &name, const QString &folder, Content content = Content::Markers);

} // namespace TimingInputs
