#pragma once

#include <QString>

// ffmpeg's "framecrc" list of a stream's packets: a "#tb <stream>: <num>/<den>"
// time base, then one line per packet: stream, decoding time, presentation
// time, duration, size, checksum.

// The time in milliseconds of one packet line of that list (no "#" line),
// with the list's time base in seconds per tick; false for a line that is no
// packet or has no usable time.
bool packetLineTime(const QString &line, double tickSeconds, double &milliseconds);
// True for the list's time base line ("#tb <stream>: <num>/<den>"); a
// usable ratio becomes tickSeconds.
bool packetListTimeBase(const QString &line, double &tickSeconds);
