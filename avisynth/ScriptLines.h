#pragma once

#include <QString>
#include <QStringList>

// The small pieces every writer of AviSynth script lines builds with. A
// script is a list of lines the generator joins with "\n"; a clip name
// selects the clip a line works on, empty for AviSynth's implicit clip.

// Appends "," unless first is set, clears first, appends value.
void addArgument(QString &call, bool &first, const QString &value);
// Appends "," unless first is set, clears first, appends name=value.
void addNamedArgument(QString &call, bool &first, const QString &name, const QString &value);
// "clip = " for a named clip, else nothing.
QString clipAssignment(const QString &clip);
// "clip = clip." for a named clip (so the call works on it), else nothing.
QString clipCallPrefix(const QString &clip);
// "# " + text once per script; a comment that ends the script (nothing was
// written behind it) gives way to this one.
void addComment(const QString &text, QStringList &script);
// True when the script's last "SetMTMode(" line switches to mode.
bool currentMTModeIs(const QStringList &script, const QString &mode);
// Switches the script to mode (with threads when given) unless it already is
// in it; a mode line that ends the script is replaced. Nothing when
// mtDisabled.
void addSetMTMode(bool mtDisabled, QStringList &script, const QString &mode, const QString &threads = QString());
// The index of the first deinterlacer name holding text (not case-sensitive),
// -1 when none does.
int deinterlacerIndex(const QString &text);
// True for the deinterlacers that run inside the script.
bool deinterlacerNeedsAvisynth(const QString &deinterlacer);
