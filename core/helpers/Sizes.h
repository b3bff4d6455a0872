#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

class ContainerNode;
class VidraxModel;

// File sizes, megabytes and bitrates. 1 MB = 2^20 bytes; 1 kbit = 1000 bits,
// so one kbit/s for one second is 125 bytes. Results are truncated toward
// zero (bitrates round halves up first); a zero duration or frame rate gives 0.

double bytesToMB(qint64 bytes);
qint64 mbToBytes(double megabytes);
int bitrateForSize(qint64 bytes, double seconds);
int bitrateForFrames(qint64 bytes, double frameRate, int frameCount);
qint64 sizeForBitrate(int kbitPerSecond, double seconds);
qint64 sizeForBitrateFrames(int kbitPerSecond, int frameCount, double frameRate);

// Size of a target-size preset (an entry of targetSizeNames); 0 for a name
// that no entry matches.
qint64 targetSizeInKiB(const QString &name);
double targetSizeInMB(const QString &name);

namespace ModelHelper {
// How many threads x264 may use with the settings of the x264 model; 1 for any
// other model, 0 for videos lower than 128 lines.
int maxX264Threads(const VidraxModel *model);
// The entries of the audio-stream choice list: "1", "2 - eng", ... in the
// container's audio stream order; empty without a container or audio streams.
QStringList audioComboElementsFor(const ContainerNode *container);
} // namespace ModelHelper
