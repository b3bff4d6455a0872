/*
 * Prepares two timing texts for a video job: the key frame list for x264 and the field with the
 * source's frame times. handleQpFile searches the first x264 call for the placeholder option, lets
 * createQpFile turn chapter times into frame numbers, and takes the option out again when no text
 * or no path comes of it. adjustTimecodes works apart from that: it cuts and shifts time codes the
 * stream already carries, or writes a FrameTimesRequest with the same window for the job to carry
 * out. No state is kept between calls; results go back through the reference parameters or the
 * return value.
 */
#include "calls/video/QpFile.h"

#include "calls/video/FrameTimesRequest.h"

#include "calls/muxing/MuxingCalls.h"
#include "calls/records/VideoCallContext.h"
#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextHelpers.h"
#include "core/helpers/TimeTexts.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"

#include <QDir>

#include <cmath>

namespace {

// The same word is the option's value in the call and the prefix of the QP entry. generateX264Call
// compares with that prefix as a literal, so a change here has to be made there as well.
const QString qpPlaceholder()
{
    return QStringLiteral("GENERATED_QP_FILE");
}
const QString qpOption()
{
    return QStringLiteral("--qpfile");
}

// Index of the "--qpfile GENERATED_QP_FILE" pair among the arguments, -1 when
// there is none.
int placeholderIndex(const QStringList &arguments)
{
    // The bound leaves room for the value behind the option, so an empty list or a lone "--qpfile"
    // at the end gives -1.
    for (int i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments.at(i) == qpOption() && arguments.at(i + 1) == qpPlaceholder())
            return i;
    }
    return -1;
}

bool holdsPlaceholder(const QString &call)
{
    return placeholderIndex(CommandText::splitArguments(call)) >= 0;
}

// Removes the placeholder option as whole arguments, so a file name that
// happens to hold the same letters stays intact.
QString withoutPlaceholder(const QString &call)
{
    QStringList arguments = CommandText::splitArguments(call);
    int index = placeholderIndex(arguments);
    // Returned as it came and not joined anew, which leaves the quoting of an unaffected call
    // untouched.
    if (index < 0)
        return call;
    // Searched from the start after each removal, because erasing two arguments moves those behind
    // them.
    while (index >= 0) {
        arguments.erase(arguments.begin() + index, arguments.begin() + index + 2);
        index = placeholderIndex(arguments);
    }
    return CommandText::join(arguments);
}

void stripPlaceholder(QStringList &calls)
{
    for (QString &call : calls)
        call = withoutPlaceholder(call);
}

// 12.2 and 12.9 count as equal, 12.9 and 13.0 as different: the whole second decides, not the
// distance.
bool wholeSecondsDiffer(double a, double b)
{
    return std::trunc(a) != std::trunc(b);
}

} // namespace

QString createQpFile(double frameRate, const QString &chapterList, const QString &chapterSelection)
{
    sendMessage(JOBS, QStringLiteral("createQpFile called ..."));
    if (chapterList.trimmed().isEmpty() || !(frameRate > 0)) {
        sendMessage(JOBS, QStringLiteral(" -> nothinng to do,..."));
        return QString();
    }
    QStringList chapters = chapterList.split(CommandText::listSeparator());
    sendMessage(JOBS, QStringLiteral(" chapters"), chapters);
    // Has to come before the conversion, as x264 numbers frames from the first one it encodes.
    // With a selection that starts at 60 s, a chapter at 90 s becomes 30 s, which is frame 750 at
    // 25 fps.
    shiftChapterTimesToSelection(chapterSelection, chapters);
    sendMessage(JOBS, QStringLiteral(" chapters adjusted to ChapterSelection"), chapters);
    QStringList lines;
    for (const QString &chapter : qAsConst(chapters)) {
        const QStringList parts = chapter.split(CommandText::fieldSeparator());
        if (parts.size() < 2) {
            sendMessage(JOBS, QStringLiteral("  ignoring malformed chapter entry"), chapter);
            continue;
        }
        const QString start = parts.at(1);
        const double seconds = timeStringToSeconds(start);
        const double frames = seconds * frameRate;
        sendMessage(JOBS, QStringLiteral("  chapter time"), start);
        sendMessage(JOBS, QStringLiteral("  seconds"), seconds);
        sendMessage(JOBS, QStringLiteral("  frame rate"), frameRate);
        // A chapter before the selected range has no frame in the encode.
        if (!(frames >= 0) || frames > 2147483647.0) {
            sendMessage(JOBS, QStringLiteral("  -> outside of the encoded frames"), start);
            continue;
        }
        // The fraction is dropped: 10.5 s at 23.976 fps is 251.748, so frame 251 becomes the key
        // frame, the one on screen at that moment.
        const qint64 frame = qint64(frames);
        sendMessage(JOBS, QStringLiteral("  -> key-frame at"), frame);
        // In x264's QP file "I" asks for an IDR frame and -1 leaves the quantizer to the rate
        // control.
        lines << QString::number(frame) + QStringLiteral(" I -1");
    }
    // Joined by the field separator and not by line breaks, since the whole text travels as one
    // entry of the call list.
    return lines.join(CommandText::fieldSeparator());
}

void handleQpFile(QStringList &x264Calls, const VidraxModel *x264Model, const QString &chapterList,
                  QString &qpFilePath, QString &qpEntry, const QString &outputPath, const QString &tempFolder,
                  const StreamNode *inputStream, const VidraxModel *filteringModel)
{
    // Cleared first, so that both early returns leave the caller without a path and without an
    // entry.
    qpFilePath.clear();
    qpEntry.clear();
    QString qpText;
    // Where one of these conditions fails, qpText stays empty and the branch below strips the
    // option from the calls.
    if (!chapterList.trimmed().isEmpty() && x264Model && x264Model->getBool(QStringLiteral("createQpFile"))
        && !x264Calls.isEmpty() && holdsPlaceholder(x264Calls.first()) && filteringModel) {
        // The output frame rate is used, because the numbers refer to frames of the encode and not
        // of the source.
        qpText = createQpFile(filteringModel->getDouble(QStringLiteral("outputFramerate")), chapterList,
                              inputStream ? inputStream->getValue(QStringLiteral("Chapter selection")) : QString());
        // The passes: further calls are never made for x264.
        x264Calls = x264Calls.mid(0, 2);
    }
    if (qpText.isEmpty()) {
        // No file will be written, so no call may ask x264 to read one.
        stripPlaceholder(x264Calls);
        return;
    }
    qpFilePath = quotePath(QDir::toNativeSeparators(tempFolder + QLatin1Char('/') + getFileName(outputPath)
                                                    + QStringLiteral(".qp")));
    // An unusable path is treated like a missing text: the option goes and the encode runs without
    // forced key frames.
    if (qpFilePath.isEmpty()) {
        stripPlaceholder(x264Calls);
        return;
    }
    qpEntry = qpPlaceholder() + QLatin1Char(':') + qpText;
}

namespace {

// The times with the first frame at 0: the encoded stream starts where the
// output starts, and the audio keeps its place by its own delay against the
// video, as with a constant frame rate.
QString timecodesFromZero(const QString &timecodes)
{
    // The first line is the header and is copied as it is; stamps start at index 1. Stamps of 80,
    // 120 and 160 become 0, 40 and 80.
    const QStringList lines = timecodes.split(QLatin1Char('\n'));
    QString result = lines.first();
    bool first = true;
    double origin = 0;
    for (int i = 1; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty())
            continue;
        // Rounds to whole milliseconds: 41.708 becomes 42.
        const double stamp = std::floor(line.toDouble() + 0.5);
        // Stamps beyond what a time code file can hold are damage, not times.
        if (!(std::abs(stamp) < 9.0e15))
            continue;
        // Only the first usable stamp sets the origin, so blank lines and discarded stamps before
        // it don't shift the result.
        if (first)
            origin = stamp;
        first = false;
        result += QLatin1Char('\n') + QString::number(qint64(stamp - origin));
    }
    return result;
}

} // namespace

// Appends exactly one element on every path. The fields that generateCallInfos adds afterwards are
// found by position, so a path that adds none or two would shift them.
void adjustTimecodes(const VideoCallContext &context, QStringList &information)
{
    sendMessage(JOBS, QStringLiteral("cfrMode"), context.miscElement.forceDecoderCFR);
    const StreamNode *stream = context.videoStream;
    const QString tc = stream ? stream->getValue(QStringLiteral("timecode")) : QString();
    // Times the job reads itself: the request says which part it keeps.
    FrameTimesRequest request;
    if (tc.isEmpty() && stream) {
        // The value has the form "<reader>:<track>". The second section runs to the end of the
        // text, so further colons stay in the track. It is read only when the stream carries no
        // time codes, which take precedence.
        const QString reader = stream->getValue(QStringLiteral("Frame times"));
        request.reader = reader.section(QLatin1Char(':'), 0, 0);
        request.track = reader.section(QLatin1Char(':'), 1);
    }
    if (tc.isEmpty() && !request.isValid()) {
        information << QString();
        return;
    }
    const MainModelJobElement &main = context.mainElement;
    const double cutStart = timeStringToSeconds(main.cutStartTime);
    const double selStart = timeStringToSeconds(main.selectionStart);
    const int chapterStart = main.currentChapterStart.trimmed().toInt();
    const int chapterEnd = main.currentChapterEnd.trimmed().toInt();
    const int chapterCount = main.chapterCount.trimmed().toInt();
    const bool cutSupport = context.miscElement.cutSupport;
    // An end of 0, which is also what an empty or non-numeric text gives, means no chapter
    // selection, whatever the start says.
    const bool chapterSelected = (chapterStart > 1 || chapterEnd < chapterCount) && chapterEnd != 0;

    QString startText = main.selectionStart;
    QString endText = main.selectionEnd;
    // Start and end are switched together, so the range never mixes a selection bound with a cut
    // bound.
    if (cutSupport && wholeSecondsDiffer(selStart, cutStart)) {
        startText = main.cutStartTime;
        endText = main.cutEndTime;
    }
    // A bound without a colon is a plain number of seconds and is rewritten as a time text, as the
    // two bounds are compared as texts further down.
    if (!startText.contains(QLatin1Char(':')))
        startText = secondsToTimeStringMs(timeStringToSeconds(startText));
    if (!endText.contains(QLatin1Char(':')))
        endText = secondsToTimeStringMs(timeStringToSeconds(endText));
    const double start = timeStringToSeconds(startText);
    const double end = timeStringToSeconds(endText);
    const double length = timeStringToSeconds(stream->getValue(QStringLiteral("Length")));
    sendMessage(JOBS, QStringLiteral("cut: %1, chapter: %2 cutStartTime: %3, cutEndTime: %4, lenght: %5")
                          .arg(cutSupport ? QStringLiteral("true") : QStringLiteral("false"),
                               chapterSelected ? QStringLiteral("true") : QStringLiteral("false"))
                          .arg(start)
                          .arg(end)
                          .arg(length));

    QString result = tc;
    // The end is compared with the length in whole seconds: 5400.2 against 5400.8 still counts as
    // the full video.
    if (cutSupport || chapterSelected || std::trunc(start) != 0 || wholeSecondsDiffer(end, length)) {
        if (!startText.isEmpty() && !endText.isEmpty() && startText != endText && request.isValid()) {
            // The times aren't known yet, so only the window is noted: 12.5 s to 60 s becomes
            // 12500 to 60000.
            request.window = FrameTimesRequest::Window::Cut;
            request.startMs = qint64(start * 1000);
            request.endMs = qint64(end * 1000);
            sendMessage(JOBS, QStringLiteral("Frame times read by the job, kept from %1 to %2")
                                  .arg(request.startMs)
                                  .arg(request.endMs));
        } else if (!startText.isEmpty() && !endText.isEmpty() && startText != endText) {
            const QStringList lines = tc.split(QLatin1Char('\n'));
            result = lines.first();
            const qint64 startMs = qint64(start * 1000);
            const qint64 endMs = qint64(end * 1000);
            sendMessage(JOBS, QStringLiteral("Adjusting time codes to %1 and %2").arg(startMs).arg(endMs));
            for (int i = 1; i < lines.size(); ++i) {
                const double stamp = std::floor(lines.at(i).trimmed().toDouble() + 0.5);
                // Stamps beyond what a time code file can hold are damage, not times.
                if (!(std::abs(stamp) < 9.0e15))
                    continue;
                const qint64 v = qint64(stamp);
                // The 10 ms on either side take in stamps that rounding has moved just past a
                // bound. With a range of 10000 to 20000, 10040 is written as 40 and 20008 as
                // 10008, while 20011 is dropped.
                if (startMs - 10 <= v && v <= endMs + 10)
                    result += QStringLiteral("\r\n") + QString::number(v - startMs); // whole milliseconds
            }
        } else {
            sendMessage(JOBS, QStringLiteral("Keeping input time codes 1:1,...(2)"));
        }
    } else {
        sendMessage(JOBS, QStringLiteral("Keeping input time codes 1:1,...(1)"));
        // For a request the shift to 0 is left to whoever carries it out, told by this window;
        // time codes at hand are shifted here.
        request.window = FrameTimesRequest::Window::FromZero;
        if (!request.isValid())
            result = timecodesFromZero(tc);
    }
    // A request goes out without the variable rate check, as its times are still to be read. Time
    // codes at hand that fail the check leave an empty field.
    if (request.isValid())
        information << request.toText();
    else
        information << (isVfrTimecodes(result) ? result : QString());
}
