#pragma once

#include <QString>

// Times travel through the program as texts: tool output, chapter lists, cut
// points, delays and shown durations. The formatters zero-pad minutes and
// seconds to two digits and cut fractions off instead of rounding; "00:00:00"
// is their common zero time. The parsers accept plain seconds, clock forms
// with an optional fraction or a fourth field of milliseconds, and MediaInfo's
// unit forms ("1h 2mn 3s 4ms" of older versions, "1 h 2 min", "3 s 4 ms" of
// today's).

// hours:minutes:seconds.milliseconds; "00:00:00" for a negative value.
QString msToTimeString(int milliseconds);

// hours:minutes:seconds; "00:00:00" for zero or less.
QString secondsToTimeString(double seconds);

// hours:minutes:seconds.milliseconds; "00:00:00" for exactly zero,
// "00:00:00.000" for less than zero.
QString secondsToTimeStringMs(double seconds);

// The text itself when it holds ":"; otherwise the text read as seconds and
// formatted by secondsToTimeString; "00:00:00" for an empty text.
QString toTimeString(const QString &text);

// Seconds of a time text. A text that is no valid clock time counts as
// -3661 (or -3661.001 where a milliseconds field was expected); a text that
// is no finite number and has no ":" counts 0.
double timeStringToSeconds(const QString &text);

// Seconds of a MediaInfo duration: older versions' "1h 2mn", "3s 40ms",
// "45mn", today's "1 h 2 min", "1 min 35 s", "3 s 40 ms", or plain "83.4".
double mediaInfoDurationToSeconds(const QString &text);
