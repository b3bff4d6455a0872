/*
 * Builds the call list for video that is copied instead of encoded. generatePassthroughCalls
 * computes one PassthroughSourceCheck, gets the information fields and the extraction calls from
 * generateExtractVideoStreamCall, applies the muxing overrides and then joins the fields into the
 * text entry. Until that join the information is a string list indexed by CallInfo, so a change to
 * a field has to come before it. MPEG-4 video bound for Matroska or AVI can take the longer way
 * through extractOutputMuxCall, which adds a mux into an intermediate mp4. A failure in one of
 * these steps ends in an empty list.
 */
#include "calls/video/PassthroughCalls.h"

#include "calls/extraction/VideoExtractionCalls.h"
#include "calls/muxing/MuxingCalls.h"
#include "calls/records/VideoCallContext.h"
#include "calls/video/VideoCallList.h"
#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TimeTexts.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/tables/FileTypes.h"

#include <QDir>
#include <QFileInfo>
#include <QObject>

namespace {

// A cut bound given as a plain number of seconds; anything else counts 0.
int plainInteger(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

// The cast drops the fraction, so a selection start of 12.9 s counts as 12 and equals a cut start
// given as "12".
int wholeSeconds(const QString &time)
{
    return static_cast<int>(timeStringToSeconds(time));
}

// value is written even when the result is false, so callers have to test the result first. NaN
// fails the range test because comparisons with it are false, infinity because of the upper bound.
bool positiveNumber(const QString &text, double &value)
{
    bool ok = false;
    value = text.trimmed().toDouble(&ok);
    return ok && value > 0 && value < 1e6;
}

} // namespace

PassthroughSourceCheck::PassthroughSourceCheck(const VideoCallContext &context)
    : input(context.videoStream ? context.videoStream->input() : QString()),
      output(context.output),
      format(context.videoStream ? context.videoStream->getValue(QStringLiteral("Format")) : QString())
{
    rawVideo = isRawVideoFile(input)
               || (context.videoStream && context.videoStream->getValue(QStringLiteral("Raw video")) == QLatin1String("true"));
    aviInput = isAviFile(input);
    mp4Input = isMp4File(input);
    // Unquoted first, as a closing quote would hide the extension from endsWith.
    aviOutput = unquotePath(output).endsWith(QLatin1String(".avi"), Qt::CaseInsensitive);
    mkvOutput = isMatroskaFile(output);
    // True for AVI output as well as Matroska. The format only has to contain "MPEG-4", so "MPEG-4
    // Visual" passes and "AVC" doesn't.
    mkvWithMpeg4ASP = (mkvOutput || aviOutput) && format.contains(QLatin1String("MPEG-4"));
    sendMessage(JOBS, QStringLiteral(" input"), input);
    sendMessage(JOBS, QStringLiteral(" output"), output);
    sendMessage(JOBS, QStringLiteral(" rawVideo"), rawVideo);
    sendMessage(JOBS, QStringLiteral(" aviInput"), aviInput);
    sendMessage(JOBS, QStringLiteral(" mp4Input"), mp4Input);
    sendMessage(JOBS, QStringLiteral(" mkvOutput"), mkvOutput);
    sendMessage(JOBS, QStringLiteral(" aviOutput"), aviOutput);
    sendMessage(JOBS, QStringLiteral(" format"), format);
    sendMessage(JOBS, QStringLiteral(" mkvWithMpeg4ASP"), mkvWithMpeg4ASP);
}

// GENERATE and DELETE entries are not tool calls and are skipped. The first other entry decides,
// even if it has no second part and the answer is empty. Splitting outside quotes keeps a path
// that holds the separator in one piece.
QString extractedFileOf(const QStringList &calls)
{
    const QString generate = QStringLiteral("GENERATE") + CommandText::fieldSeparator();
    const QString remove = QStringLiteral("DELETE") + CommandText::fieldSeparator();
    for (const QString &entry : calls) {
        if (entry.startsWith(generate) || entry.startsWith(remove))
            continue;
        return unquotePath(CommandText::splitOutsideQuotes(entry, CommandText::listSeparator()).value(1));
    }
    return QString();
}

QString intermediateMp4Name(const QString &source)
{
    // Beside the stream, named after all of its name but the extension: a
    // dot in a folder or in the name must not move or shorten the file.
    const QFileInfo file(unquotePath(source));
    // For "/a.b/film.part1.m4v" the folder is "/a.b" and the complete base name "film.part1",
    // which gives "/a.b/film.part1_JOBID.mp4".
    const QString folder = file.path();
    const QString name = file.completeBaseName() + QStringLiteral("_JOBID.mp4");
    // QFileInfo reports "." for a bare file name too. Such a name stays bare; the folder is put in
    // front only if source itself began with "./".
    return QDir::toNativeSeparators(folder == QLatin1String(".") && !source.startsWith(QLatin1String("./"))
                                        ? name
                                        : folder + QLatin1Char('/') + name);
}

bool overwriteFrameRateAndPar(const VidraxModel *muxingModel, QStringList &information)
{
    if (!muxingModel || information.size() < CallInfo::Count)
        return true;
    if (muxingModel->getBool(QStringLiteral("overwriteFramerate"))) {
        const QString rate = muxingModel->getString(QStringLiteral("overwrittenFramerate"));
        double value = 0;
        if (!positiveNumber(rate, value)) {
            sendMessage(ERROR, QObject::tr("The frame rate to write is not a number:"), rate);
            return false;
        }
        QString field = information.at(CallInfo::FrameCountAndRate);
        // The field reads "<frame count>/<rate>". With "1500/25" and a new rate of "23.976" the
        // count and the slash stay and the result is "1500/23.976". The parsed value serves only
        // as a check; the text goes in as the model holds it, trimmed.
        const int slash = field.indexOf(QLatin1Char('/'));
        if (slash >= 0)
            field.truncate(slash + 1);
        field += rate.trimmed();
        sendMessage(JOBS, QStringLiteral("Overwriting output frame rate, with new frame rate"), field);
        information[CallInfo::FrameCountAndRate] = field;
    }
    if (muxingModel->getBool(QStringLiteral("overwriteAspectRatio"))) {
        const double width = muxingModel->getDouble(QStringLiteral("overwrittenParW"));
        const double height = muxingModel->getDouble(QStringLiteral("overwrittenParH"));
        // Negated comparisons, so that NaN is refused along with 0 and negative numbers.
        if (!(width > 0) || !(height > 0)) {
            sendMessage(ERROR, QObject::tr("The aspect ratio to write needs a width and height above 0."));
            return false;
        }
        // Stored as one number with six significant digits: 16 and 15 give "1.06667".
        const QString aspect = QString::number(width / height, 'g', 6);
        information[CallInfo::AspectRatio] = aspect;
        sendMessage(JOBS, QStringLiteral("Over writing output aspect ratio, new aspect ratio"), aspect);
    }
    return true;
}

// Fills information and calls in one of two ways: fields built here plus a single DUMH entry, or
// real extraction calls whose leading information entry is split into the fields. After false
// neither list is meant for use.
bool generateExtractVideoStreamCall(VideoCallContext &context, const PassthroughSourceCheck &check,
                                    bool forReencode, bool ignoreRawOutputTarget, QStringList &information,
                                    QStringList &calls, const QString &tsMuxeRVersion)
{
    const MainModelJobElement &main = context.mainElement;
    // Chapters count as selected when the range starts after chapter 1 or ends elsewhere than at
    // the last one. Empty texts read as 0 on both sides, so they make no selection.
    const bool chapterSelected = plainInteger(main.currentChapterStart) > 1
                                 || plainInteger(main.currentChapterEnd) != plainInteger(main.chapterCount);
    const int cutEnd = plainInteger(main.cutEndTime);
    // A cut end that reads as 0 is left out of the comparison, because an empty or non-numeric
    // text reads as 0 too.
    const bool cutDiffers = plainInteger(main.cutStartTime) != wholeSeconds(main.selectionStart)
                            || (cutEnd != 0 && cutEnd != wholeSeconds(main.selectionEnd));
    // A differing cut counts only with cutSupport; a chapter selection counts without it.
    const bool selection = chapterSelected || (cutDiffers && context.miscElement.cutSupport);
    sendMessage(JOBS, QStringLiteral(" chapterSelected"), chapterSelected);
    sendMessage(JOBS, QStringLiteral(" cutDiffers"), cutDiffers);
    sendMessage(JOBS, QStringLiteral(" selection"), selection);

    const QString format = check.format;
    // Only the raw video case depends on the selection; the other cases give a DUMH entry whatever
    // is selected. An AVI holding AVC is still extracted under "passthrough", while under any
    // other handling the source is used directly.
    const bool dummy = (!selection && check.rawVideo)
                       || (check.aviInput
                           && (main.videoHandling != QObject::tr("passthrough") || check.mkvWithMpeg4ASP
                               || format.contains(QLatin1String("jpeg"), Qt::CaseInsensitive)
                               || format.contains(QLatin1String("ffv1"), Qt::CaseInsensitive)))
                       || (check.mkvWithMpeg4ASP && check.mp4Input)
                       || format.contains(QLatin1String("RTV"), Qt::CaseInsensitive)
                       || format.contains(QLatin1String("MAGY"), Qt::CaseInsensitive);
    if (dummy) {
        sendMessage(JOBS, QStringLiteral("generating dummy call"));
        // No encoder calls exist here, so the two-pass field becomes "false". The list can come
        // back empty; generatePassthroughCalls catches that with its size test.
        information = generateCallInfos(context, QStringList());
        const QString input = quotePath(check.input);
        if (input.isEmpty())
            return false;
        calls << QStringLiteral("DUMH") + CommandText::listSeparator() + input;
        return true;
    }
    sendMessage(JOBS, QStringLiteral("generateExtractVideoStreamCall"));
    calls = generateVideoExtractionCall(context, ignoreRawOutputTarget, forReencode, tsMuxeRVersion);
    if (calls.isEmpty())
        return false;
    // The information entry must leave calls: extractedFileOf looks for the first tool call in
    // that list, and the entry is joined anew once the overrides are applied.
    information = splitCallInfos(calls.takeFirst());
    return true;
}

// Puts the information entry into result and appends the mux calls to calls, behind the extraction
// whose file they read. For raw video calls is emptied and the input file itself becomes the
// source, so no extraction runs.
bool extractOutputMuxCall(const MiscModelJobElement &misc, bool rawVideo, QStringList &calls,
                          QStringList &information, QStringList &result, bool ignoreRawOutputTarget)
{
    sendMessage(JOBS, QStringLiteral("calling extractOutputMuxCall,..."));
    if (information.size() < CallInfo::Count) {
        sendMessage(ERROR, QObject::tr("The video information is incomplete, the stream cannot be put into mp4."));
        return false;
    }
    QString source;
    if (rawVideo) {
        calls.clear();
        // The Input field is stored quoted by generateCallInfos, while the muxer entry is built
        // from the plain path.
        source = unquotePath(information.at(CallInfo::Input));
    } else {
        source = extractedFileOf(calls);
    }
    if (source.isEmpty()) {
        sendMessage(ERROR, QObject::tr("No video stream file to put into mp4."));
        return false;
    }
    // The joined text serves twice: as the first entry of the result and as the information the
    // mux call is built from.
    const QString infos = joinCallInfos(information);
    if (infos.isEmpty())
        return false;
    result << infos;
    // A raw input is the user's own file: the muxer must not clean it up.
    const QString entry = rawVideo ? QStringLiteral("KEEP:") + source : source;
    const QStringList mux = generateMuxingCall(QStringLiteral("DUMH"), QStringList{infos, entry}, QStringList(),
                                               QStringList(), QString(), QString(), QString(),
                                               intermediateMp4Name(source), misc, 0.0, 0, ignoreRawOutputTarget,
                                               information.at(CallInfo::TsMuxeRVersion));
    if (mux.isEmpty())
        return false;
    calls << mux;
    return true;
}

QStringList generatePassthroughCalls(VideoCallContext &context, bool forReencode, bool ignoreRawOutputTarget,
                                     const QString &tsMuxeRVersion)
{
    sendMessage(JOBS, QStringLiteral("generatePassthroughCalls for"), context.output);
    if (!context.videoStream) {
        sendMessage(ERROR | INFO, QObject::tr("No video stream to pass through."));
        return {};
    }
    const PassthroughSourceCheck check(context);
    QStringList information;
    QStringList calls;
    if (!generateExtractVideoStreamCall(context, check, forReencode, ignoreRawOutputTarget, information, calls,
                                        tsMuxeRVersion))
        return {};
    // Without its information entry job creation cannot use the list.
    if (information.size() < CallInfo::Count)
        return {};
    // mkvmerge and ffmpeg's mov muxer write the turn; MP4Box, mencoder's avi
    // and tsMuxeR don't.
    const QString container = containerForExtension(context.output);
    const bool turnKept = container == QLatin1String("mkv") || container == QLatin1String("webm")
                          || container == QLatin1String("mov")
                          || (container == QLatin1String("mp4") && context.miscElement.mp4FFmpegMuxing);
    // This is only a note, and the job is still made. With forReencode it is left out, because the
    // video is decoded again afterwards.
    if (displayTurn(information) != 0 && !forReencode && !turnKept) {
        sendMessage(LOG, QObject::tr("The video asks to be shown turned by %1 degrees, which %2 can't hold: passed "
                                     "through, it plays unturned.")
                             .arg(QString::number(displayTurn(information)), container));
    }
    // Has to run before either branch below joins the fields into text.
    if (!overwriteFrameRateAndPar(context.muxingModel, information))
        return {};
    QStringList result;
    // MPEG-4 from a non-raw AVI or MP4 takes the short way too, since its DUMH entry points
    // straight at the source. What is left for the intermediate mp4 is MPEG-4 from raw streams and
    // from other containers such as Matroska.
    if (!check.mkvWithMpeg4ASP || (!check.rawVideo && (check.aviInput || check.mp4Input))) {
        const QString infos = joinCallInfos(information);
        if (infos.isEmpty())
            return {};
        result << infos;
    } else if (!extractOutputMuxCall(context.miscElement, check.rawVideo, calls, information, result,
                                     ignoreRawOutputTarget)) {
        return {};
    }
    // result begins with the information entry, and calls holds the extraction before any mux that
    // needs its file.
    return result + calls;
}
