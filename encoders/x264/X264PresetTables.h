#pragma once

#include <QString>
#include <QStringList>

// The x264 options that "--preset" and "--tune" stand for, as the x264 the
// program runs (0.164) applies them. The command-line shortening looks for
// these groups in a finished call and replaces them by the switch.
//
// Entries are option texts with their value; blanks around them do not
// matter, an entry is matched as whole arguments (encoders/EncoderOptions.h),
// so " --ref 1" is never found in "--ref 16". The number of entries matters:
// a call qualifies for a preset when it holds more than half of them.

// Presets, each as x264 lists it; there is none for medium (x264's default).
extern const QStringList x264UltrafastOptions;
extern const QStringList x264SuperfastOptions;
extern const QStringList x264VeryfastOptions;
extern const QStringList x264FasterOptions;
extern const QStringList x264FastOptions;
extern const QStringList x264SlowOptions;
extern const QStringList x264SlowerOptions;
extern const QStringList x264VeryslowOptions;
extern const QStringList x264PlaceboOptions;

// The same presets in a baseline-profile call, without what that profile
// cannot carry anyway: weighted prediction, B-frame count and decision,
// direct mode. Ultrafast has no such variant.
extern const QStringList x264SuperfastBaselineOptions;
extern const QStringList x264VeryfastBaselineOptions;
extern const QStringList x264FasterBaselineOptions;
extern const QStringList x264FastBaselineOptions;
extern const QStringList x264SlowBaselineOptions;
extern const QStringList x264SlowerBaselineOptions;
extern const QStringList x264VeryslowBaselineOptions;
extern const QStringList x264PlaceboBaselineOptions;

// Tunes; animation has none, its values depend on the other settings.
extern const QStringList x264FilmOptions;
extern const QStringList x264GrainOptions;
extern const QStringList x264StillimageOptions;
extern const QStringList x264PsnrOptions;
extern const QStringList x264SsimOptions;
extern const QStringList x264FastdecodeOptions;
extern const QStringList x264ZerolatencyOptions;

// What x264 forces in a first pass unless it is given "--slow-firstpass".
extern const QStringList x264FastFirstPassOptions;

// Untranslated x264 preset names, in the order of encoderPresets.
const QStringList &x264PresetNames();
// A preset's table by its position in x264PresetNames; baseline picks the
// baseline variant where there is one. None, medium and positions outside
// the list give an empty list.
const QStringList &x264PresetOptions(int position, bool baseline);
// A tune's table by its x264 name; empty for animation, none and unknown names.
const QStringList &x264TuneOptions(const QString &tune);
