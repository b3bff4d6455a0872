#include "calls/muxing/FFmpegMuxing.h"

#include "calls/records/JobElements.h"

QStringList generateFFmpegMuxCall(const QStringList &videoStreamsToMux, const QStringList &audioStreamsToMux,
                                  const QString &chapters, const QString &subtitleQueue, const QString &tagList,
                                  const QString &output, const MiscModelJobElement &misc, double sourceDuration)
{
    Q_UNUSED(videoStreamsToMux)
    Q_UNUSED(audioStreamsToMux)
    Q_UNUSED(chapters)
    Q_UNUSED(subtitleQueue)
    Q_UNUSED(tagList)
    Q_UNUSED(output)
    Q_UNUSED(misc)
    Q_UNUSED(sourceDuration)
    return {};
}
