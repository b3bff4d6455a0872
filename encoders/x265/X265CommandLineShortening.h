#pragma once

#include <QString>
#include <QStringList>

// Shortens a finished x265 call (an argument list, the program first) so
// that it still encodes exactly as written for the options it names, with
// the x265 Debian ships (3.5):
// - the nearest speed preset (the option fragment lists of Vocabularies.h,
//   found in full or by majority) becomes "--preset"; the options that hold
//   the value this x265's preset gives are dropped, every other stays and
//   wins over the preset;
// - options holding this x265's default for the chosen preset are dropped,
//   as far as the fragment list x265DefaultOptions names the setting; the
//   rate-control mode ("--qp", "--bitrate") always stays;
// - "--tune" is put in front when the call names every value the tune
//   would set anyway.
// A setting the call names more than once, and a call that names its own
// "--preset" or "--tune", keeps every option: the last one wins there, and
// its neighbours' meaning depends on it.
//
// Options are matched as whole items (see encoders/EncoderOptions.h).
QStringList shortenX265Call(QStringList call, const QStringList &notWrittenPresetOptions);

// The preset whose fragments the call holds all of, or else the one with
// strictly the most above half of them; "none" when there is none.
// Fragments equal to an entry of notWritten are left out of the count.
QString detectX265Preset(const QStringList &call, const QStringList &notWritten);
QStringList applyX265Preset(QStringList call, const QString &preset);
// preset: the one the call names ("medium" when none).
QStringList removeX265Defaults(QStringList call, const QString &preset);
QStringList detectX265Tune(QStringList call);

// What x265 3.5's preset sets, as options of the kind the generator writes
// ("--rd 2"), and likewise for a tune.
QStringList x265PresetValues(const QString &preset);
QStringList x265TuneValues(const QString &tune);
