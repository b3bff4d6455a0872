#pragma once

#include <QString>

// Whether an mp4 or mov file's edit list shows only parts of a track's
// media: read from the file's own header (its moov box, wherever it lies),
// never from a pass over the file. An edit list that only delays a track
// (an empty edit first) or skips its start (an encoder's priming, a trim at
// the front or back) plays one stretch and is followed by every tool here;
// one that plays two stretches or more, or pauses between them (a phone
// editor's trim of the middle), is followed by ffmpeg's decode alone: a copy
// of the track, mplayer and the extractors take the media whole.
namespace Mp4EditList {

// True when a track plays its media in more than one stretch; detail then
// names the track (1 for the first) and the stretches it plays, in seconds
// of the media. False for a file that is no mp4, can't be read or plays
// each track in one piece. played, where given, is then how long that
// track plays, in seconds.
bool cutsTrack(const QString &path, QString *detail = nullptr, double *played = nullptr);

} // namespace Mp4EditList
