#pragma once

#include "core/helpers/PacketTimes.h"

#include <QString>

class QTime;

// Timecode files. Version 1: header "# timecode format v1", "assume <fps>"
// for frames outside ranges, ranges "first,last,fps", "#" comments.
// Version 2: header "# timecode format v2", then one time per frame in whole
// milliseconds. mkvextract writes the header as "# timestamp format vN"; both
// spellings are read and the text comes out with "# timecode format vN",
// which the encoders read.

// Checks the header and normalises the line structure (";" and "\r\n" become
// line feeds, lines trimmed, comment lines after the first line dropped).
// A text without a header becomes empty, after LOG "Invalid timecode file!".
void cleanTimecodeText(QString &text);

// Turns a version 1 text into a version 2 text for frameCount frames; a
// version 2 text is only cleaned. Failures (LOG) leave the text empty, or the
// cleaned version 1 text after a malformed range line. Callers tell success by
// the "# timecode format v2" header.
void convertTimecodesV1toV2(QString &text, int frameCount);

// The version 2 text of the packets ffmpeg lists with its "framecrc" output
// (a "#tb <stream>: <num>/<den>" time base, then one line per packet:
// stream, decoding time, presentation time, duration, size, checksum): the
// presentation times in whole milliseconds, in the order frames are shown.
// Empty when the text names no time base or no packet.
QString timecodesFromPacketList(const QString &packets);

// Seconds of a clock time; an invalid time gives -3661.001.
double timeToSeconds(const QTime &time);
