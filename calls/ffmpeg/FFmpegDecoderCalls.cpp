#include "calls/ffmpeg/FFmpegDecoderCalls.h"

#include "calls/records/JobElements.h"
#include "calls/records/VideoParameters.h"

QString generateFFmpegVideoDecoderCall(const StreamNode *stream, const MiscModelJobElement &misc, const VidraxModel *filteringModel, bool cutting, const QString &colourSpace, const AvisynthFileGenerator *avisynthFileGenerator, bool usesAvisynth, bool deinterlaceWithDecoder, int videoTitleCount, bool ffmpegHasLibBluray, bool y4mOutput)
{
    return QString();
}

QString ffmpegMplsDecoder(const StreamNode *stream, int videoTitleCount, const MiscModelJobElement &misc, const VidraxModel *filteringModel, bool cutting, bool ffmpegHasLibBluray, bool usesAvisynth, const AvisynthFileGenerator *avisynthFileGenerator)
{
    return QString();
}

QString ffmpegDecoderHelper(const StreamNode *stream, int videoTitleCount, const MiscModelJobElement &misc, const VidraxModel *filteringModel, bool cutting, bool scaleWithFFmpeg, const QString &colourSpace, const AvisynthFileGenerator *avisynthFileGenerator, bool y4mOutput)
{
    return QString();
}

QString ffmpegStreamInput(const StreamNode *stream, const QString &input, bool ffmpegHasLibBluray, bool usesAvisynth, int videoTitleCount)
{
    return QString();
}

QString ffmpegInputPart(const QStringList &playlistItems, const QString &input, const QString &ffmpegID, bool ffmpegHasLibBluray, bool usesAvisynth, int videoTitleCount)
{
    return QString();
}

QString ffmpegFileInput(const QString &path, int videoTitleCount, int inputIndex, const QString &ffmpegID)
{
    return QString();
}

QString ffmpegBlurayPlaylistInput(const QString &playlistPath, int videoTitleCount, const QString &ffmpegID)
{
    return QString();
}

QString ffmpegVideoMapOption(int videoTitleCount, int inputIndex, const QString &ffmpegID)
{
    return QString();
}

bool isUsableFFmpegId(const QString &ffmpegID)
{
    return false;
}

QString ffmpegThreadsOption(const MiscModelJobElement &misc)
{
    return QString();
}

QString ffmpegProbeOptions(const QString &path)
{
    return QString();
}

QString ffmpegNoAudioNoSubtitles()
{
    return QString();
}

void appendTrimmedIfNotEmpty(QStringList &arguments, const QString &text)
{
    
}
