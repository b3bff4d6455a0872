#pragma once

#include <QString>
#include <QStringList>

struct MiscModelJobElement;

// The audio and subtitle tracks of the mkvmerge call. Every track is track 0
// of its own file; the file's other kinds of tracks are switched off. Both
// return false (with an ERROR) when a path or name cannot be carried safely.

// leadIn: milliseconds every track is moved later (mkvAudioLeadIn), added
// to each file's own delay.
bool generateMkvAudioPart(const QStringList &audioStreamsToMux, const QStringList &audioTags,
                          QStringList &cleanupList, bool isWebm, QString &call, bool audioLangPassthrough,
                          const MiscModelJobElement &misc, int leadIn = 0);

// mkvmerge drops whatever a negative --sync moves before the start, and an
// audio frame cut off loses up to a frame of sound (128 ms of 8 kHz AAC), so
// an audio file that starts before the video (a negative delay, as the
// encoder's priming of most AAC inputs gives) is never moved: every track is
// moved later by the earliest start instead. The milliseconds of that
// lead-in, 0 when no audio file has a negative delay.
int mkvAudioLeadIn(const QStringList &audioStreamsToMux);

// A subtitle file whose name carries a delay tag (a copy on the input's
// clock, tagged with where the picture starts on it) goes where the picture
// goes: shifted by its delay plus the lead-in, as an audio file is. Any
// other is moved as subtitleLeadIn says.
bool generateMkvSubtitlePart(bool noSubtitles, bool isWebm, const QString &subtitleQueue,
                             QStringList &cleanupList, bool noTags, const QStringList &subtitleTags, QString &call,
                             const MiscModelJobElement &misc, int leadIn = 0);
