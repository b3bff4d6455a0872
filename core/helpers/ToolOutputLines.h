#pragma once

#include <QString>

// What a failed tool printed, reduced to the lines that say what went wrong,
// for error messages: the banners tools print on every run (ffmpeg's
// version, build, configuration and library lines, mplayer's and
// mkvtoolnix's version lines, mplayer's remote-control notices) are left
// out, and of a long output only the last lines stay.
namespace ToolOutputLines {

// Longest line kept in full; the rest of a longer line is cut off.
constexpr int maxLineLength = 500;

// Whether a line (without its line end) is banner or notice text.
bool isNoise(const QString &line);

// The output without its noise lines and with at most maxLines lines (the
// last ones, after a line saying how many were left out). Kept lines keep
// their text and line ends, so an output without noise comes back as it was.
QString relevant(const QString &output, int maxLines = 20);

} // namespace ToolOutputLines
