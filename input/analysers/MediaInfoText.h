#pragma once

#include <QString>

// Small text rules shared by the readers of MediaInfo's output.
namespace MediaInfoText {

// Seconds of one of MediaInfo's readable durations: a clock text with any
// number of hours, else what mediaInfoDurationToSeconds reads (the unit forms
// of older versions, "1h 30mn", "2s 16ms", and of today's, "1 h 30 min",
// "2 s 16 ms", or plain seconds). 0 when nothing can be read.
double durationSeconds(const QString &text);

// A clock text hours:minutes:seconds with an optional fraction
// ("00:01:30.250", "1:02:03"); SMPTE forms with a frames field do not count.
bool isClockText(const QString &text);

// Seconds of a clock text, any number of hours; -1 when it is none or its
// value is not finite.
double clockSeconds(const QString &text);

// A number MediaInfo prints raw: digits with an optional fraction
// ("2032", "2002.000000"). Other texts give ok = false.
double rawNumber(const QString &text, bool *ok);

// Whether the output holds one of the section headings of MediaInfo's own
// report ("General", "Video", "Audio #2", "Text", "Menu", "Image", "Other");
// an output without any is not MediaInfo's report on a file.
bool hasReportSection(const QString &output);

// Whether a line of the output opens a menu section and so ends the section
// of a stream: it begins with "Menu", but is neither the "Menu ID" value of
// older versions nor today's "Menus" value, which stand inside a stream's
// section.
bool startsMenuSection(const QString &line);

// The subtitle records that the template
// "--Inform=Text;%StreamKindID%%%Language%%%ID%%%StreamOrder%%%Codec%%%CodecID%%%Format%###"
// prints, read from the text stream sections of the full report (--Full),
// so that one run of MediaInfo answers both. A parameter's own value is the
// first line of its name in a section (the lines after it are its readable
// forms). Empty when the report has no text stream, as the template prints
// nothing then.
QString textStreamRecords(const QString &fullReport);

} // namespace MediaInfoText
