#pragma once

#include <QString>

// The ffmpeg analysis command belongs to tool call generation; it lives here
// because the ffmpeg analyser needs it and the call generators build on the
// analysers, not the other way round. Call generation includes this header.
namespace FFmpegCallGenerator {

// The command text (CommandText form, every argument quoted exactly) with
// which ffmpeg prints its report on an input and stops:
//  - mode 4: a Blu-ray disc folder, read through "bluray:";
//  - mode 10: one .mpls playlist, read as "-playlist <number>" of the disc
//    two folder levels above the playlist's folder;
//  - any other mode: a media file; of a " :*: " list only the first input.
// Inputs may be quoted. Empty, after an ERROR, when ffmpegPath is empty or
// names no file, or when an input cannot travel in a command text.
QString analyserCall(const QString &input, int mode, const QString &ffmpegPath);

} // namespace FFmpegCallGenerator
