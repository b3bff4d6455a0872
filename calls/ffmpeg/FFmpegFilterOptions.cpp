#include "calls/ffmpeg/FFmpegFilterOptions.h"

#include "calls/records/JobElements.h"
#include "calls/records/VideoParameters.h"

void filterSeparator(bool &started, QString &text)
{
    
}

bool ffmpegVideoFilterOptions(QString &options, bool resizeNeeded, bool expand, bool cropNeeded, bool sharpen, bool yadifDeinterlacer, bool denoise, bool rotating, bool gradFun, bool postprocessing, const StreamNode *stream, const VidraxModel *filteringModel, const QString &deinterlacer, const QString &cropWidth, const QString &cropHeight, const QString &rotateValue, const QString &outputWidth, const QString &outputHeight, const QString &resizeWidth, const QString &resizeHeight, QString &swsOptions, const QString &colourSpace)
{
    return false;
}

bool ffmpegYadifFilter(const VidraxModel *filteringModel, QString &text, bool &started, const StreamNode *stream, const QString &deinterlacer)
{
    return false;
}

bool ffmpegCropFilter(const VidraxModel *filteringModel, QString &text, bool &started, const QString &cropWidth, const QString &cropHeight)
{
    return false;
}

bool ffmpegRotateFilter(const VidraxModel *filteringModel, QString &text, bool &started, const QString &rotateValue)
{
    return false;
}

bool ffmpegScaleFilter(const VidraxModel *filteringModel, QString &text, bool &started, bool expand, const QString &outputWidth, const QString &outputHeight, const QString &resizeWidth, const QString &resizeHeight, QString &swsOptions)
{
    return false;
}

bool ffmpegPadFilter(const VidraxModel *filteringModel, QString &text, bool &started, const QString &resizeWidth, const QString &resizeHeight)
{
    return false;
}

bool ffmpegDenoiseFilter(const VidraxModel *filteringModel, QString &text, bool &started)
{
    return false;
}

bool ffmpegSharpenFilter(const VidraxModel *filteringModel, QString &text, bool &started)
{
    return false;
}

bool ffmpegGradfunFilter(const VidraxModel *filteringModel, QString &text, bool &started)
{
    return false;
}

bool ffmpegPostprocessingParts(const VidraxModel *filteringModel, QString &text, bool &started)
{
    return false;
}

QString ffmpegPixelFormatOption(const QString &colourSpace)
{
    return QString();
}

QString ffmpegSwsFlag(const QString &resizer)
{
    return QString();
}
