#pragma once

#include <QString>

// Reads one MP4Box status line ("ISO File Writing: |===   | (37/100)"):
// text becomes the progress number and label the activity ("iso file
// writing", "importing avc-h264", "extracting", "creating ttx file"). An
// empty label afterwards means the line is no progress line (text is then
// left as it was).
void parseMP4BoxLine(QString &text, QString &label);
