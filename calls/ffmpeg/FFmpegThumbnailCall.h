#pragma once

#include <QString>

struct MiscModelJobElement;

// The ffmpeg command of a thumbnail job: still images of the input written
// into the output folder, either one of every n-th frame (n from the period
// in seconds and the frame rate, images numbered) or a single image at a
// time, at the source's display size with square pixels or at a custom size
// (resized, letterboxed or cropped), as PNG or JPEG files. width, height,
// par and fps describe the source. Empty, after an ERROR, when a setting has
// no usable value (fitting, format, custom size, period or time).
QString generateThumbnailCall(double width, double height, double par, double fps, const MiscModelJobElement &misc,
                              const QString &outputFolder, const QString &input);
