/*
 * Builds mplayer calls that dump a video stream unchanged into a file, one builder for ordinary
 * files and one for DVD titles. Each picks an output name, adds the options for a cut or chapter
 * selection from mplayerSelectionOptions, quotes the paths and returns the information entry
 * followed by a single tool call. A path that cannot be quoted ends the work with an empty list.
 */
#include "calls/extraction/MplayerDumpCalls.h"

#include "calls/extraction/ExtractionCallList.h"
#include "calls/ffmpeg/FFmpegExtractionCalls.h"
#include "calls/ffmpeg/FFmpegSelection.h"
#include "calls/records/VideoCallContext.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TimeTexts.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/Messaging.h"
#include "core/tables/FileTypes.h"

#include <QCoreApplication>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("MplayerDumpCalls", text);
}

// The 6 counts significant digits, not decimals: 90.5 stays "90.5" and 12345.678 becomes
// "12345.7".
QString secondsText(double seconds)
{
    return QString::number(seconds, 'g', 6);
}

QString dvdDumpFileName(const VideoCallContext &context)
{
    const MiscModelJobElement &misc = context.miscElement;
    QString name = context.output;
    // In this branch the output is no raw file, so extractionFolder decides by keepIntermediate
    // alone. Otherwise the dump is the result itself and stays beside the output name with its
    // extension replaced.
    if (!misc.noMuxAndSplit && !isRawOutputFile(name))
        name = pathInFolder(extractionFolder(misc, name), getFileName(name) + QStringLiteral(".m2v"));
    else
        name = replaceExtension(name, QStringLiteral(".m2v"));
    markMkvStretch(context.muxingModel, name);
    return name;
}

// "Title_03" is title 3; whatever is no number reads as title 0.
int dvdTitleNumber(const StreamNode *stream)
{
    QString title = stream->getValue(QStringLiteral("Title"));
    title.remove(QStringLiteral("Title_"));
    return title.trimmed().toInt();
}

} // namespace

QString rawDumpFileName(const VideoCallContext &context)
{
    // The output name affects the folder alone; the base name is the fixed text "_JOBID", followed
    // by the extension of the stream's format.
    QString name = pathInFolder(extractionFolder(context.miscElement, context.output),
                                QStringLiteral("_JOBID") + rawStreamExtension(context.videoStream));
    markMkvStretch(context.muxingModel, name);
    return name;
}

QString mplayerSelectionOptions(bool cutEnabled, const StreamNode *stream, VideoParameters videoParameters,
                                SelectionTraces traces)
{
    const bool traced = traces == SelectionTraces::Traced;
    // For other codecs no selection is added, so the dump then covers the whole stream.
    if (!stream || videoParameters.codec() != tr("passthrough"))
        return QString();
    int firstChapter = 0;
    int lastChapter = 0;
    const bool pair = chapterSelectionNumbers(stream, firstChapter, lastChapter);
    const bool chapterUsed = chapterSelectionUsed(stream);
    if (traced) {
        sendMessage(JOBS, QStringLiteral("cut is enabled"), cutEnabled);
        sendMessage(JOBS, QStringLiteral("start chapter"), firstChapter);
        sendMessage(JOBS, QStringLiteral("end chapter"), lastChapter);
        sendMessage(JOBS, QStringLiteral("chapter count"), stream->getValue(QStringLiteral("Chapter count")));
        sendMessage(JOBS, QStringLiteral("chapter selection is used"), chapterUsed);
    }
    // Neither a cut nor a partial chapter selection means the whole stream, and an empty option
    // text says so.
    if (!cutEnabled && !chapterUsed)
        return QString();
    double start = 0.0;
    double end = 0.0;
    bool matchesChapter = false;
    setStartEnd(videoParameters, start, end, matchesChapter);
    if (traced) {
        sendMessage(JOBS, QStringLiteral(" -> start time"), start);
        sendMessage(JOBS, QStringLiteral(" -> end time"), end);
    }
    // The chapter numbers are written back as numbers: only digits of the
    // analysed value reach the command.
    if (chapterUsed && matchesChapter && pair && (firstChapter != 0 || lastChapter != 0))
        return QStringLiteral(" -chapter ") + QString::number(firstChapter) + QLatin1Char('-')
               + QString::number(lastChapter);

    QString options;
    if (start != 0.0)
        options += QStringLiteral(" -ss ") + secondsText(start);
    const double length = timeStringToSeconds(stream->getValue(QStringLiteral("Length")));
    // -endpos counts from the start; the exact length, so that a part
    // shorter than a second still ends where it should.
    if (qint64(length) != qint64(end) && end != 0.0 && end - start > 0.0)
        options += QStringLiteral(" -endpos ") + secondsText(end - start);
    return options;
}

QStringList generateMplayerVideoDumpCall(VideoCallContext &context, bool cutEnabled)
{
    if (!hasVideoStream(context))
        return {};
    const StreamNode *stream = context.videoStream;
    const QString input = stream->input();

    QString call = QStringLiteral("mplayer -nosound");
    // mplayer's own AVI reader dumps each picture behind its length in four
    // bytes, which no reader of the stream expects (every picture decodes
    // broken); through libavformat the dump is the stream alone, its
    // streams numbered as in the AVI's headers all the same.
    if (input.trimmed().endsWith(QLatin1String(".avi"), Qt::CaseInsensitive))
        call += QStringLiteral(" -demuxer lavf");
    // The id is read just when it is needed to choose a stream, so a missing VideoID does not stop
    // a file with a single video stream, unless isTsMuxeRInput holds for it.
    if (context.mainElement.videoStreamCount > 1 || isTsMuxeRInput(input)) {
        qulonglong videoId = 0;
        if (!readStreamId(stream, QStringLiteral("VideoID"), videoId))
            return {};
        call += QStringLiteral(" -vid ") + QString::number(videoId);
    }
    const QString output = rawDumpFileName(context);
    const QString quotedOutput = quotePath(output);
    if (quotedOutput.isEmpty())
        return {};
    call += mplayerSelectionOptions(cutEnabled, stream, context.videoParameters)
            + QStringLiteral(" -dumpvideo -dumpfile ") + quotedOutput;

    const QString shortInput = shortFileName(input.trimmed());
    // shortFileName reports failure through this special return value, which must be caught before
    // it is quoted as if it were a path.
    if (shortInput == autoShortenNeeded()) {
        sendMessage(ERROR, QStringLiteral("FIX ME(9)"));
        return {};
    }
    const QString quotedInput = quotePath(shortInput);
    if (quotedInput.isEmpty())
        return {};
    call += QLatin1Char(' ') + quotedInput;
    // The quoted output is already in the call; the entry carries the plain path again so that the
    // list names its product.
    return extractionCallList(context, {toolCallEntry(call, output)});
}

QStringList generateDVDVideoExtractionCall(VideoCallContext &context, bool cutEnabled)
{
    sendMessage(JOBS, QStringLiteral("generateDVDVideoExtractionCall called... "));
    if (!hasVideoStream(context))
        return {};
    const StreamNode *stream = context.videoStream;
    const QString output = dvdDumpFileName(context);

    QString call = QStringLiteral("mplayer ");
    call += context.miscElement.dvdNavInsteadOfDVD ? QStringLiteral("-nocache -demuxer lavf dvdnav://")
                                                   : QStringLiteral("dvd://");
    call += QString::number(dvdTitleNumber(stream));

    QString input = stream->input().trimmed();
    const QString shortInput = shortFileName(input);
    // A failed shortening is reported but the long path stays in use, whereas
    // generateMplayerVideoDumpCall gives up at this point.
    if (shortInput == autoShortenNeeded())
        sendMessage(ERROR, QStringLiteral("FIX ME(10)"));
    else
        input = shortInput;
    const QString quotedInput = quotePath(input);
    const QString quotedOutput = quotePath(output);
    if (quotedInput.isEmpty() || quotedOutput.isEmpty())
        return {};
    // The device and the selection come before the dump options; Traced makes the selection log
    // its inputs and the resulting times.
    call += QStringLiteral(" -dvd-device ") + quotedInput
            + mplayerSelectionOptions(cutEnabled, stream, context.videoParameters, SelectionTraces::Traced)
            + QStringLiteral(" -nosound -dumpvideo -dumpfile ") + quotedOutput;
    const QString entry = toolCallEntry(call, output);
    sendMessage(JOBS, QStringLiteral(" -> call"), entry);
    return extractionCallList(context, {entry});
}
