#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

class VidraxModel;

// Fields and follow-ups the VP8/VP9 and Xvid models share.

// The output facts of the filtering settings and the calculator's bitrate
// and size, copied into an encoder model from the changed field names of any
// model (the sender's name is not looked at). Each copy is a set of its own,
// so the encoder's logic service runs for it. A calculated size closer than
// 0.1 MB to the current target size changes nothing.
void copyOutputAndCalculatorChanges(VidraxModel &encoder, const VidraxModel &sender, const QSet<QString> &changes);

// The calculated size as the new target size, unless it lies within 0.1 MB.
void takeCalculatedFilesize(VidraxModel &encoder, const VidraxModel &calculator);

// The fields of the bitrate and target-size balance, in this order:
// "encodingTyp" (the modes, the first chosen), "preferBitrate",
// "preferTargetSize", "bitrate" (1500 kbit/s of 16 to 245760).
void addRateFields(VidraxModel &encoder, const QStringList &modes);
// "targetSizeMode" ("custom" of the target-size names) and "targetSize"
// (700 MB, disabled), then the output facts the model copies:
// "videoFramerate", "videoWidth", "videoHeight", "video_scanorder",
// "pixelAspectRatio".
void addTargetSizeAndOutputFields(VidraxModel &encoder);
