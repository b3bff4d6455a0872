/*
 * Limits a mencoder decoding call to a chapter range or a span of time. The first step reads the
 * stream's chapter values and the filtering model's times, snaps the cut to the chapters and
 * passes both the raw and the snapped bounds on. The second step picks one of three forms: a
 * chapter option, a time cut for discs, or a time cut for other inputs. Only the disc form fills
 * discCut, which lets the caller turn the same bounds into frame counts.
 */
#include "calls/mencoder/MencoderCutSelection.h"

#include "calls/ffmpeg/FFmpegSelection.h"
#include "calls/records/VideoCallContext.h"
#include "core/helpers/CheckedNumbers.h"
#include "core/helpers/TimeTexts.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"

#include <QStringList>

namespace {

qint64 wholeSeconds(double seconds)
{
    return truncateToward0<qint64>(seconds);
}

// "first-last" of a chapter selection as two whole numbers; false for any
// other text, which then counts as no chapter selection.
bool readChapterSelection(const QString &selection, qint64 &first, qint64 &last)
{
    // "1-2-3" and "-1-4" split into three parts and fail, as does a lone "3". Callers use first
    // and last only after true.
    const QStringList parts = selection.split(QLatin1Char('-'));
    return parts.size() == 2 && readWholeNumber(parts.at(0), 0, std::numeric_limits<int>::max(), &first)
        && readWholeNumber(parts.at(1), 0, std::numeric_limits<int>::max(), &last);
}

} // namespace

QString mencoderSeconds(double seconds)
{
    // Millisecond precision keeps a cut as long as the audio cut beside it;
    // six significant digits would round long sources to tenths.
    QString text = QString::number(finiteOr(seconds, 0.0), 'f', 3);
    // Three decimals guarantee a point in the text, so the loop stops there and leaves the zeros
    // of whole numbers alone: "100.000" becomes "100." and then "100".
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    // A tiny negative value such as -0.0004 is printed as "-0.000" and trimmed to "-0".
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

void mencoderSetCutSelection(const VideoCallContext &context, bool cutting, bool blurayInput, QString &cutText,
                             DiscTimeCut *discCut)
{
    sendMessage(JOBS, QStringLiteral("mencoderSetCutSelection,.."));
    // The stream is used unchecked, so the context must hold a video stream;
    // generateMencoderVideoDecoderCall returns early without one.
    const StreamNode *stream = context.videoStream;
    const QString selection = stream->getValue(QStringLiteral("Chapter selection")).trimmed();
    qint64 first = 0;
    qint64 last = 0;
    const bool readable = readChapterSelection(selection, first, last);
    const qint64 count = truncateToward0<qint64>(stream->getValue(QStringLiteral("Chapter count")).toDouble());
    // With 12 chapters, "3-5" counts as a selection, while "1-12" is the whole title and "0-0"
    // means none.
    const bool chapterUsed = readable && !(first == 1 && last == count) && !(first == 0 && last == 0);
    sendMessage(JOBS, QStringLiteral(" chapterUsed"), chapterUsed);
    sendMessage(JOBS, QStringLiteral(" cut"), cutting);
    // Leaves cutText and discCut as they came, so byTime keeps its false.
    if (!chapterUsed && !cutting)
        return;
    const VidraxModel *filtering = context.filteringModel;
    const double cutStart = filtering->getDouble(QStringLiteral("cutStartTime"));
    const double cutEnd = filtering->getDouble(QStringLiteral("cutEndTime"));
    const double selectionStart = filtering->getDouble(QStringLiteral("selectionStartTime"));
    const double selectionEnd = filtering->getDouble(QStringLiteral("selectionEndTime"));
    double start = 0;
    double end = 0;
    bool matchesChapter = false;
    // A cut of 60 to 300 beside chapters running from 60.48 to 300.92 becomes 60.48 to 300.92.
    snapSelectionToChapter(cutStart, cutEnd, selectionStart, selectionEnd, start, end, matchesChapter);
    mencoderSetCut(stream, context.mainElement.DVDSupport, blurayInput, chapterUsed, cutStart, cutEnd, selectionStart,
                   selectionEnd, start, end, cutText,
                   readable ? QString::number(first) + QLatin1Char('-') + QString::number(last) : QString(), discCut);
}

void mencoderSetCut(const StreamNode *stream, bool dvdInput, bool blurayInput, bool chapterUsed, double cutStart,
                    double cutEnd, double selectionStart, double selectionEnd, double snappedStart,
                    double snappedEnd, QString &cutText, const QString &chapterSelection, DiscTimeCut *discCut)
{
    sendMessage(JOBS, QStringLiteral(" mencoderSetCut"));
    sendMessage(JOBS, QStringLiteral("  dvdInput"), dvdInput);
    sendMessage(JOBS, QStringLiteral("  blurayInput"), blurayInput);
    // Exact comparison of doubles works here because snapping copies the chapter times instead of
    // computing them. A cut that lies elsewhere, say from 75, fails the test and goes on as a cut
    // by time.
    if (chapterUsed && snappedStart == selectionStart && snappedEnd == selectionEnd) {
        // The chapter text goes into the call: only the form "a-b" of two
        // whole numbers is taken.
        qint64 first = 0;
        qint64 last = 0;
        // Replaces cutText, whereas the time forms below append to it.
        if (readChapterSelection(chapterSelection, first, last) && !(first == 0 && last == 0))
            cutText = QStringLiteral(" -chapter ") + QString::number(first) + QLatin1Char('-') + QString::number(last);
        sendMessage(JOBS, QStringLiteral("  -> chapter"), cutText);
        return;
    }
    // Discs start at the raw cut time, not the snapped one, and get -endpos even where the cut
    // reaches the title's end.
    if (dvdInput || blurayInput) {
        sendMessage(JOBS, QStringLiteral("  set cut for DVD/Blu-ray input"));
        double start = 0;
        if (cutStart > 0) {
            start = cutStart;
            cutText += QStringLiteral(" -ss ") + mencoderSeconds(start);
        }
        // With a chapter end of 300.92, a cut end of 300 stays 300, since it equals the snapped
        // end's whole seconds; 300.5 does not and becomes 300.92.
        const double end = (cutEnd == static_cast<double>(wholeSeconds(snappedEnd)) || cutEnd == selectionEnd)
            ? cutEnd
            : snappedEnd;
        // mencoder counts -endpos from the -ss point, so 60 to 300 gives " -ss 60 -endpos 240".
        cutText += QStringLiteral(" -endpos ") + mencoderSeconds(end - start);
        if (discCut)
            *discCut = {true, start, end};
        sendMessage(JOBS, QStringLiteral("  -> chapter/cut"), cutText);
        return;
    }
    if (snappedStart > 0)
        cutText += QStringLiteral(" -ss ") + mencoderSeconds(snappedStart);
    const double length = timeStringToSeconds(stream->getValue(QStringLiteral("Length")));
    sendMessage(JOBS, QStringLiteral("-> inputLength"), length);
    // The end is written only where it shortens the input. For a length of 3600.5, an end of 3600
    // falls in the same second and the read runs out by itself; an end of 1800 after a start of 60
    // gives 1740.
    if (length > snappedEnd && snappedEnd - snappedStart > 0 && wholeSeconds(snappedEnd) != wholeSeconds(length))
        cutText += QStringLiteral(" -endpos ") + mencoderSeconds(snappedEnd - snappedStart);
    sendMessage(JOBS, QStringLiteral("  -> chapter/cut"), cutText);
}
