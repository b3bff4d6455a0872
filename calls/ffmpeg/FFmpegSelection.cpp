#include "calls/ffmpeg/FFmpegSelection.h"

#include "calls/records/JobElements.h"
#include "calls/records/VideoParameters.h"

void snapSelectionToChapter(double cutStart, double cutEnd, double chapterStart, double chapterEnd, double &start, double &end, bool &matchesChapter)
{
    
}

void setStartEnd(const VideoParameters &parameters, double &start, double &end, bool &matchesChapter)
{
    
}

QString cutOrChapterUsed(const StreamNode *stream, const VideoParameters &parameters)
{
    return QString();
}

QString ffmpegSelectionOptions(double start, double end, double length)
{
    return QString();
}

QString ffmpegCutOrChapterOptions(const QString &chapterSelection, bool cutting, double start, double end, double length, int chapterCount)
{
    return QString();
}

QString ffmpegChapterCut(const StreamNode *stream, const VidraxModel *filteringModel, bool cutting)
{
    return QString();
}

QString ffmpegSetSelection(const MainModelJobElement &main, double length, bool &cutUsed)
{
    return QString();
}

QString ffmpegSetChapter(const StreamNode *stream, const VideoParameters &parameters, bool cutting)
{
    return QString();
}
