/*
 * Turns a cut or a chapter selection into ffmpeg's " -ss " and " -t " options. The times come from
 * job parameters, the filtering model or the texts of a job record, and snapSelectionToChapter
 * first reconciles the cut with the chapter times. The snapped times then become options, or, in
 * cutOrChapterUsed, a word that names the case. Throughout, a start of 0 means the beginning, and
 * an end of 0 leads to no duration. The functions keep no state between calls and trace their
 * steps as JOBS messages.
 */
#include "calls/ffmpeg/FFmpegSelection.h"

#include "calls/records/JobElements.h"
#include "calls/records/VideoParameters.h"
#include "core/helpers/CheckedNumbers.h"
#include "core/helpers/TimeTexts.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"

namespace {

// Times go to the tools with six significant digits.
QString seconds(double value)
{
    // The precision depends on the size of the value: 3725.123 becomes "3725.12", while 12345.678
    // becomes "12345.7".
    return QString::number(value, 'g', 6);
}

qint64 wholeSeconds(double value)
{
    // Fractions are cut off, not rounded: 59.9 counts as 59.
    return truncateToward0<qint64>(value);
}

// "first-last"; anything else reads as no selection ("0-0").
struct ChapterRange {
    int first = 0;
    int last = 0;
    bool none() const { return first == 0 && last == 0; }
};

ChapterRange chapterRange(const QString &selection)
{
    // "2-5" gives 2 and 5. "2" and "1-2-3" have the wrong number of parts, and "-5" has an empty
    // first part, so they stay 0-0.
    const QStringList parts = selection.split(QLatin1Char('-'));
    ChapterRange range;
    if (parts.size() != 2)
        return range;
    bool firstOk = false;
    bool lastOk = false;
    const int first = parts.at(0).trimmed().toInt(&firstOk);
    const int last = parts.at(1).trimmed().toInt(&lastOk);
    // Both numbers are taken or neither, so "3-x" does not become a half-filled range.
    if (firstOk && lastOk) {
        range.first = first;
        range.last = last;
    }
    return range;
}

int chapterCountOf(const StreamNode *stream)
{
    // A missing or unreadable count becomes 0. The stream is used without a test, so it must not
    // be null.
    return stream->getValue(QStringLiteral("Chapter count")).trimmed().toInt();
}

double lengthOf(const StreamNode *stream)
{
    return timeStringToSeconds(stream->getValue(QStringLiteral("Length")));
}

QString seekOption(double start)
{
    return start != 0 ? QStringLiteral(" -ss ") + seconds(start) : QString();
}

QString durationOption(double duration)
{
    // -t takes a length, not an end position, which is why callers pass the end minus the start.
    return QStringLiteral(" -t ") + seconds(duration);
}

} // namespace

// A cut time that falls in the same whole second as the chapter time takes over the chapter's
// exact value: a cut at 600 with a chapter at 600.48 starts at 600.48. Start and end are snapped
// separately.
void snapSelectionToChapter(double cutStart, double cutEnd, double chapterStart, double chapterEnd, double &start,
                            double &end, bool &matchesChapter)
{
    start = wholeSeconds(cutStart) == wholeSeconds(chapterStart) ? chapterStart : cutStart;
    sendMessage(JOBS, QStringLiteral("  start"), start);
    end = wholeSeconds(cutEnd) == wholeSeconds(chapterEnd) ? chapterEnd : cutEnd;
    sendMessage(JOBS, QStringLiteral("  end"), end);
    // Exact comparison of doubles works here because a snapped value is a plain copy. With all
    // times 0 this is true as well, so a match alone does not prove that chapters are selected.
    matchesChapter = start == chapterStart && end == chapterEnd;
    sendMessage(JOBS, QStringLiteral("  -> start: ") + seconds(start) + QStringLiteral(", end: ") + seconds(end));
    sendMessage(JOBS, QStringLiteral("  matchesChapter"), matchesChapter);
}

void setStartEnd(const VideoParameters &parameters, double &start, double &end, bool &matchesChapter)
{
    sendMessage(JOBS, QStringLiteral("  setStartEnd"));
    snapSelectionToChapter(parameters.cutStartTime(), parameters.cutEndTime(), parameters.selectionStartTime(),
                           parameters.selectionEndTime(), start, end, matchesChapter);
}

QString cutOrChapterUsed(const StreamNode *stream, const VideoParameters &parameters)
{
    sendMessage(JOBS, QStringLiteral("cutOrChapterUsed,..."));
    const QString lengthText = stream->getValue(QStringLiteral("Length"));
    if (lengthText.isEmpty() || lengthText == QLatin1String("0"))
        return QStringLiteral("nothing");
    const QString selection = stream->getValue(QStringLiteral("Chapter selection"));
    const ChapterRange range = chapterRange(selection);
    // 0-0 also differs from the full range and so counts as partial, which is why none is tested
    // separately below.
    const bool partial = range.first != 1 || range.last != chapterCountOf(stream);
    const bool none = range.none();
    double start = 0;
    double end = 0;
    bool matchesChapter = false;
    setStartEnd(parameters, start, end, matchesChapter);
    if (partial && !none && matchesChapter)
        return QStringLiteral("chapter");
    // An end in the last whole second of the input is no cut: with a length of 5400.7, an end of
    // 5400.2 gives false.
    const bool endCase = wholeSeconds(timeStringToSeconds(lengthText)) != wholeSeconds(end) && end != 0;
    sendMessage(JOBS, QStringLiteral(" endCase"), endCase);
    sendMessage(JOBS, QStringLiteral(" startCase"), start != 0);
    if (start == 0)
        return endCase ? QStringLiteral("endOnly") : QStringLiteral("nothing");
    return endCase ? QStringLiteral("startEnd") : QStringLiteral("startOnly");
}

// Expects times that are ready for use, as it does no snapping. Start 60 and end 90 of a longer
// input give " -ss 60 -t 30". The duration is left out when the end lies in the input's last whole
// second or not after the start.
QString ffmpegSelectionOptions(double start, double end, double length)
{
    if (start == 0 && end == 0) {
        sendMessage(JOBS, QStringLiteral(" set selection -> nothing to do, start- and endTime are empty!"));
        return QString();
    }
    sendMessage(JOBS, QStringLiteral(" startTime"), start);
    QString result = seekOption(start);
    if (end != 0) {
        sendMessage(JOBS, QStringLiteral(" endTime"), end);
        if (wholeSeconds(end) < wholeSeconds(length) && end - start > 0)
            result += durationOption(end - start);
    }
    return result;
}

QString ffmpegCutOrChapterOptions(const QString &chapterSelection, bool cutting, double start, double end,
                                  double length, int chapterCount)
{
    const ChapterRange range = chapterRange(chapterSelection);
    const bool allChapters = range.first == 1 && range.last == chapterCount;
    const bool none = range.none();
    if (!cutting && (allChapters || none)) {
        sendMessage(JOBS, QStringLiteral(" -> nothing to do, no cutting or chapter selection"));
        return QString();
    }
    sendMessage(JOBS, QStringLiteral(" start"), start);
    QString result = seekOption(start);
    sendMessage(JOBS, QStringLiteral(" inputLength"), length);
    sendMessage(JOBS, QStringLiteral(" end"), end);
    // The end is compared in rounded seconds, but the duration stays exact:
    // a cut shorter than its audio by up to a second would be wrong.
    if (wholeSeconds(end + 0.5) < wholeSeconds(length) && end - start > 0)
        result += durationOption(end - start);
    sendMessage(JOBS, QStringLiteral("  -> cut/selection"), result);
    return result;
}

QString ffmpegChapterCut(const StreamNode *stream, const VidraxModel *filteringModel, bool cutting)
{
    sendMessage(JOBS, QStringLiteral(" ffmpegChapterCut called,.. cut"), cutting);
    const QString selection = stream->getValue(QStringLiteral("Chapter selection"));
    const double cutStart = filteringModel->getDouble(QStringLiteral("cutStartTime"));
    const double cutEnd = filteringModel->getDouble(QStringLiteral("cutEndTime"));
    const double selectionStart = filteringModel->getDouble(QStringLiteral("selectionStartTime"));
    const double selectionEnd = filteringModel->getDouble(QStringLiteral("selectionEndTime"));
    const double length = lengthOf(stream);
    sendMessage(JOBS, QStringLiteral("  inputLength"), length);
    double start = 0;
    double end = 0;
    bool matchesChapter = false;
    // The cut times lead even for a chapter selection; the selection times only replace them
    // within the same second.
    snapSelectionToChapter(cutStart, cutEnd, selectionStart, selectionEnd, start, end, matchesChapter);
    if (matchesChapter)
        sendMessage(JOBS, QStringLiteral("  start and end match a chapter selection,.."));
    return ffmpegCutOrChapterOptions(selection, cutting, start, end, length, chapterCountOf(stream));
}

QString ffmpegSetSelection(const MainModelJobElement &main, double length, bool &cutUsed)
{
    sendMessage(JOBS, QStringLiteral(" set selection,.."));
    const double cutStart = timeStringToSeconds(main.cutStartTime);
    const double cutEnd = timeStringToSeconds(main.cutEndTime);
    const double selectionStart = timeStringToSeconds(main.selectionStart);
    const double selectionEnd = timeStringToSeconds(main.selectionEnd);
    sendMessage(JOBS, QStringLiteral("  cutStartTime"), cutStart);
    sendMessage(JOBS, QStringLiteral("  cutEndTime"), cutEnd);
    sendMessage(JOBS, QStringLiteral("  selectionStartTime"), selectionStart);
    sendMessage(JOBS, QStringLiteral("  selectionEndTime"), selectionEnd);
    double start = 0;
    double end = 0;
    bool matchesChapter = false;
    snapSelectionToChapter(cutStart, cutEnd, selectionStart, selectionEnd, start, end, matchesChapter);
    // With cutting passed as true, the chapter texts cannot suppress the options; the times alone
    // decide.
    const QString result =
        ffmpegCutOrChapterOptions(main.currentChapterStart + QLatin1Char('-') + main.currentChapterEnd, true, start,
                                  end, length, main.chapterCount.trimmed().toInt());
    // cutUsed is never set back to false here, so the caller has to initialise it.
    if (!result.isEmpty())
        cutUsed = true;
    sendMessage(JOBS, QStringLiteral(" -> selection"), result);
    return result;
}

QString ffmpegSetChapter(const StreamNode *stream, const VideoParameters &parameters, bool cutting)
{
    sendMessage(JOBS, QStringLiteral("ffmpegSetChapter"));
    const QString selection = stream->getValue(QStringLiteral("Chapter selection"));
    sendMessage(JOBS, QStringLiteral(" chapterSelection"), selection);
    const ChapterRange range = chapterRange(selection);
    const int count = chapterCountOf(stream);
    sendMessage(JOBS, QStringLiteral(" chapter count"), count);
    // Chapters count as used when both numbers are set and they do not span the whole input: 1-12
    // of 12 is false, 2-12 is true.
    const bool chapterUsed = !(range.first == 1 && range.last == count) && range.first != 0 && range.last != 0;
    sendMessage(JOBS, QStringLiteral(" -> chapter used"), chapterUsed);
    if (!cutting && !chapterUsed) {
        sendMessage(JOBS, QStringLiteral(" -> nothing to do neither cut nor chapters are used"));
        return QString();
    }
    double start = 0;
    double end = 0;
    bool matchesChapter = false;
    snapSelectionToChapter(parameters.cutStartTime(), parameters.cutEndTime(), parameters.selectionStartTime(),
                           parameters.selectionEndTime(), start, end, matchesChapter);
    QString result = seekOption(start);
    const double length = lengthOf(stream);
    sendMessage(JOBS, QStringLiteral(" inputLength"), length);
    // Here the exact end is compared with the truncated length, unlike in
    // ffmpegCutOrChapterOptions. With a length of 100.9, an end of 99.7 is below 100 and gets a
    // duration here, but rounds to 100 and gets none there.
    if (end < wholeSeconds(length) && end != 0 && end - start > 0)
        result += durationOption(end - start);
    return result;
}
