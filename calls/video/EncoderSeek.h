#pragma once

#include <QString>
#include <QStringList>

// Encoders that drop the first frames of their input themselves. A decoder
// that cannot start exactly where a cut starts hands its frames from an
// earlier point, and the encoder drops the surplus frame by frame.

// Whether the encoder of the model drops input frames itself: x264 and x265
// ("--seek"), vpxenc where it reads y4m from the chain ("--skip").
bool encoderSkipsFrames(const QString &encoderModelName, bool vpxencReadsY4m);

// The encoder calls with the first frames of their input dropped: every pass
// of x264, x265 or vpxenc gets the option behind its program name. Empty
// after an ERROR when a call is of another program, whose output would start
// too early.
QStringList withFramesSkipped(const QStringList &encoderCalls, int frames);
