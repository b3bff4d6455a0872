#pragma once

#include <QString>

class VidraxModel;

// Single filter elements and option sets of mplayer and mencoder, built from
// the filtering settings. The mencoder decoding call joins the elements into
// its -vf chain, the mplayer preview into its own, and the filtering tab shows
// some of them as they are; audio jobs add the two mplayer option sets.
//
// An element carries no "-vf" and no separator; it is empty when its filter is
// switched off. Parameters are settings texts that end up inside one filter
// argument, so a parameter that is not a number (or a choice that is not in
// its list) would let a setting add further filters: such an element is
// refused with an ERROR and comes back empty although its filter is on.
// Callers that need the element tell the two apart by the filter's switch.

QString mencoderPostprocessingFilter(const VidraxModel *filteringModel);
// "crop=w:h:x:y", or "rectangle=w:h:x:y" for the preview's crop area.
QString mencoderCropFilter(const VidraxModel *filteringModel, bool rectangle);
QString mencoderRotateFilter(const VidraxModel *filteringModel);
// The same for a turn given as a rotation choice ("90cw", "90ccw", "180").
QString mencoderRotateFilterOf(const QString &value);
QString mencoderScaleFilter(const VidraxModel *filteringModel, const QString &width, const QString &height);
// " -sws <n>" for the chosen resizer, empty when resizing is off or the
// resizer is not one of the list.
QString mencoderSwsOption(const VidraxModel *filteringModel);
// " -vf scale,format=i420,scale=<w>:<h>" plus the -sws option.
QString mencoderScaleToOptions(const VidraxModel *filteringModel, int width, int height);
QString mencoderDenoiseFilter(const VidraxModel *filteringModel);
QString mencoderSharpenFilter(const VidraxModel *filteringModel);
QString mencoderGradfunFilter(const VidraxModel *filteringModel);
QString mencoderColorFilter(const VidraxModel *filteringModel);

// A path as one quoted argument of an mplayer or mencoder call (quotePath);
// a relative name that begins with "-" gets "./" in front, so that mplayer
// never reads it as an option. Empty (after an ERROR) for a path no command
// text can carry; empty for an empty path.
QString mplayerPathArgument(const QString &path);

// " -dumpaudio -dumpfile <quoted path>".
QString mplayerDumpAudioOptions(const QString &outputPath);
// The options that keep mplayer from decoding or showing any video.
QString mplayerNoVideoOptions();

// Whether a settings text may stand as a filter parameter: a finite decimal
// number, or empty (the filter then takes its default).
bool isFilterNumber(const QString &text);
