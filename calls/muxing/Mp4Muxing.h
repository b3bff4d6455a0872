#pragma once

#include <QString>
#include <QStringList>

struct MiscModelJobElement;

// MP4Box putting the video streams into output.
QStringList generateMp4MuxCall(const QStringList &videoStreamsToMux, const QStringList &audioStreamsToMux,
                               const QString &chapters, const QString &subtitleQueue, const QString &tagList,
                               const QString &output, const MiscModelJobElement &misc, int audioDelayOffset,
                               double sourceDuration);
