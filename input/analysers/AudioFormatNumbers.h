#pragma once

#include <QString>

// The audio format name that the numberToFormat table gives for a numeric
// format tag (the WAVE format tags of AVI and WAV files, written in decimal);
// an empty text for a tag the table lacks. Tools print such tags where they
// know no name ("55" for MP3 in AVI).
QString formatForNumber(int tag);
