/*
 * Builds the mkvextract and mkvmerge command texts that take a video track out of a Matroska file.
 * A plain extraction reads the track number from the stream, adapts it to the tool version and
 * yields one call. A cut first settles the start and end times, writes the chosen part to an
 * intermediate file with mkvmerge, then reuses the plain extraction with that file as input and
 * places its own call ahead of it. The tool version must be known in both cases, because it
 * decides how tracks are numbered.
 */
#include "calls/extraction/MkvExtractionCalls.h"

#include "calls/extraction/ExtractionCallList.h"
#include "calls/records/VideoCallContext.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TimeTexts.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/Messaging.h"

#include <QCoreApplication>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("MkvExtractionCalls", text);
}

const QString mkvIdName = QStringLiteral("mkvID");

// The version's digits read as one number: 5.2.1 is 521, 74.0.0 is 7400.
int versionDigits(QString version)
{
    // Text that is still no number without its dots reads as 0, which ranks with the versions up
    // to 5.2.0.
    version.remove(QLatin1Char('.'));
    return version.trimmed().toInt();
}

// The mkvtoolnix id of the stream's track; false (with an ERROR) when the
// analysed number is missing or no track number.
bool streamTrackId(const StreamNode *stream, const QString &mkvmergeVersion, qulonglong &id)
{
    // An absent number gets its own message; a malformed one is reported by readStreamId below.
    if (stream->getValue(mkvIdName).trimmed().isEmpty()) {
        sendMessage(ERROR, tr("No mkvID found, please contact author."));
        return false;
    }
    qulonglong trackNumber = 0;
    if (!readStreamId(stream, mkvIdName, trackNumber))
        return false;
    // mkvTrackIdForVersion passes 0 through unchanged, and 0 names the first track for newer
    // tools. Refusing it here keeps a bad analysis value from silently selecting that track.
    if (trackNumber == 0 && versionDigits(mkvmergeVersion) > 520) {
        const QString form = tr("The mkvID 0 of %1 is not a Matroska track number; the video is not extracted.");
        sendMessage(ERROR, MessageText(form).arg(stream->input()));
        return false;
    }
    id = mkvTrackIdForVersion(trackNumber, mkvmergeVersion);
    return true;
}

// A time text of the cut as seconds; false for a text that is no time.
bool cutSeconds(const QString &text, double &seconds)
{
    // A negative value is taken as the sign that the text could not be read as a time.
    seconds = timeStringToSeconds(text);
    return seconds >= 0.0;
}

QString asTimeText(double seconds)
{
    // Exactly 0 would come out without milliseconds.
    return seconds == 0.0 ? QStringLiteral("00:00:00.000") : secondsToTimeStringMs(seconds);
}

QString cutErrorMessage()
{
    return QStringList{tr("Error during generataion of 'mkv video cut call'"),
                       tr("This should not happen, please report bug to Orvek!"),
                       tr("See:") + QStringLiteral(" https://vidrax.example/support/")}
        .join(QStringLiteral("\r\n"));
}

} // namespace

qulonglong mkvTrackIdForVersion(qulonglong trackNumber, const QString &mkvmergeVersion)
{
    // The number is unsigned, so lowering 0 would wrap to a huge id; it is returned as it is.
    // Track 1 becomes 0 for "74.0.0" and stays 1 for "5.2.0".
    if (versionDigits(mkvmergeVersion) <= 520 || trackNumber == 0)
        return trackNumber;
    sendMessage(JOBS, QStringLiteral("Lowering TrackID to be mkvtoolnix v5.2.1 compatible!"));
    return trackNumber - 1;
}

QStringList generateMkvVideoExtractionCall(VideoCallContext &context, const QString &inputOverride)
{
    sendMessage(JOBS, QStringLiteral("generating mkv video extraction call,.."));
    if (!hasVideoStream(context))
        return {};
    const StreamNode *stream = context.videoStream;
    const QString version = context.mainElement.mkvmergeVersion.trimmed();
    // With an override the stream's own number is not used, so its absence does not matter then.
    if (inputOverride.isEmpty() && stream->getValue(mkvIdName).trimmed().isEmpty()) {
        sendMessage(ERROR, tr("No mkvID found, please contact author."));
        return {};
    }
    // An empty version would read as 0 and pass for an old tool, leaving the track number one too
    // high for a newer one.
    if (version.isEmpty()) {
        sendMessage(ERROR, tr("Aborting,.. found no version info for mkvextract!(1)"));
        return {};
    }
    qulonglong trackId = 0;
    if (inputOverride.isEmpty()) {
        if (!streamTrackId(stream, version, trackId))
            return {};
    } else {
        // The cut file holds the selected track alone, as its first track:
        // mkvmerge numbers it anew, whatever its number in the source was.
        trackId = mkvTrackIdForVersion(1, version);
    }

    const QString input = inputOverride.isEmpty() ? stream->input() : inputOverride;
    // The name is guarded against the file that is really read, which is the cut file when there
    // is an override. An output ending in ".264" counts as the stream itself, whatever raw
    // extension its format has.
    const QString output = extractedStreamName(context, QStringLiteral(".264"), input);
    const QString quotedInput = quotePath(input);
    const QString quotedOutput = quotePath(output);
    if (quotedInput.isEmpty() || quotedOutput.isEmpty())
        return {};
    QString call = QStringLiteral("mkvextract tracks ") + quotedInput;
    // With --fullraw mkvextract also writes the track's codec private data, which is where
    // Matroska keeps the MPEG-4 Visual headers a raw stream needs.
    if (stream->getValue(QStringLiteral("Format")) == QLatin1String("MPEG-4 Visual"))
        call += QStringLiteral(" --fullraw");
    call += QLatin1Char(' ') + QString::number(trackId) + QLatin1Char(':') + quotedOutput;
    // The command holds the quoted path, the entry the plain one. If the plain path is refused,
    // the entry is empty and extractionCallList returns an empty list.
    const QString entry = toolCallEntry(call, output);
    sendMessage(JOBS, QStringLiteral(" -> call"), entry);
    return extractionCallList(context, {entry});
}

void mkvCutFileNames(const MiscModelJobElement &misc, const QString &outputName, const StreamNode *stream,
                     QString &cutOutput, QString &input)
{
    // The choice mirrors extractedStreamName, but with ".mkv". An output "/v/a.264" gives
    // "/v/a.mkv"; if that is the source itself, the cut goes to "/v/a_temp.mkv".
    input = stream ? stream->input() : QString();
    QString name = outputName;
    if (misc.noMuxAndSplit || name.endsWith(QStringLiteral(".264"), Qt::CaseInsensitive))
        name = replaceExtension(name, QStringLiteral(".mkv"));
    else
        name = pathInFolder(extractionFolder(misc, outputName), getFileName(name) + QStringLiteral(".mkv"));
    cutOutput = sameFileGuarded(name, input);
}

void mkvCutChapterSetStartEnd(QString &start, QString &end, const MainModelJobElement &main,
                              const VideoParameters &videoParameters, bool cutEnabled)
{
    sendMessage(JOBS, QStringLiteral("mkvCutChapterSetStartEnd"));
    const bool cutSupport = main.cutSupport;
    sendMessage(JOBS, QStringLiteral(" cutSupport"), cutSupport);
    // With cutSupport off both times are 0 and serve the trace alone, since cutting is then false
    // and the selection supplies both bounds.
    const double cutStartTime = cutSupport ? videoParameters.cutStartTime() : 0.0;
    const double cutEndTime = cutSupport ? videoParameters.cutEndTime() : 0.0;
    sendMessage(JOBS, QStringLiteral(" cutStartTime"), cutStartTime);
    sendMessage(JOBS, QStringLiteral(" cutEndTime"), cutEndTime);
    const double selectionStartTime = timeStringToSeconds(main.selectionStart);
    const double selectionEndTime = timeStringToSeconds(main.selectionEnd);
    sendMessage(JOBS, QStringLiteral(" selectionStartTime"), selectionStartTime);
    sendMessage(JOBS, QStringLiteral(" selectionEndTime"), selectionEndTime);
    const bool cutting = cutEnabled && cutSupport;

    // Start and end are decided separately, so one can come from the cut and the other from the
    // selection. The comparison drops fractions: 10.2 and 10.9 are both 10, which keeps the
    // selection's text, while 0 against 30 takes the cut's.
    if (cutting && qint64(selectionStartTime) != qint64(cutStartTime)) {
        start = main.cutStartTime;
        sendMessage(JOBS, QStringLiteral(" startTime(0)"), start);
        if (start.isEmpty()) {
            start = secondsToTimeStringMs(selectionStartTime);
            sendMessage(JOBS, QStringLiteral(" startTime(1)"), start);
        }
        sendMessage(JOBS, QStringLiteral(" startTime(2)"), start);
        // A text without a colon is a plain count of seconds, such as "90.5", and is rewritten as
        // a clock time.
        if (!start.contains(QLatin1Char(':'))) {
            start = secondsToTimeStringMs(start.toDouble());
            sendMessage(JOBS, QStringLiteral(" startTime(3)"), start);
        }
    } else {
        start = main.selectionStart;
        sendMessage(JOBS, QStringLiteral(" startTime(4)"), start);
        if (start.isEmpty()) {
            start = secondsToTimeStringMs(selectionStartTime);
            sendMessage(JOBS, QStringLiteral(" startTime(5)"), start);
        }
        sendMessage(JOBS, QStringLiteral(" startTime(6)"), start);
        if (!start.contains(QLatin1Char(':'))) {
            start = secondsToTimeStringMs(start.toDouble());
            sendMessage(JOBS, QStringLiteral(" startTime(8)"), start);
        }
    }
    sendMessage(JOBS, QStringLiteral(" -> startTime"), start);

    // The same whole-second comparison as for the start, now on the end times.
    if (cutting && qint64(selectionEndTime) != qint64(cutEndTime)) {
        end = main.cutEndTime;
        sendMessage(JOBS, QStringLiteral(" endTime(0)"), end);
        if (end.isEmpty()) {
            end = secondsToTimeStringMs(selectionEndTime);
            sendMessage(JOBS, QStringLiteral(" endTime(1)"), end);
        }
        // Unlike the start, an end without a colon is not parsed from its text but rewritten from
        // the number already at hand, here cutEndTime and in the other branch selectionEndTime.
        if (!end.contains(QLatin1Char(':'))) {
            end = secondsToTimeStringMs(cutEndTime);
            sendMessage(JOBS, QStringLiteral(" endTime(2)"), end);
        }
    } else {
        end = main.selectionEnd;
        sendMessage(JOBS, QStringLiteral(" endTime(3)"), end);
        if (end.isEmpty()) {
            end = secondsToTimeStringMs(selectionEndTime);
            sendMessage(JOBS, QStringLiteral(" endTime(4)"), end);
        }
        if (!end.contains(QLatin1Char(':'))) {
            end = secondsToTimeStringMs(selectionEndTime);
            sendMessage(JOBS, QStringLiteral(" endTime(5)"), end);
        }
    }
    sendMessage(JOBS, QStringLiteral(" -> endTime"), end);
}

QString mkvSplitPartsOption(const MainModelJobElement &main, const VideoParameters &videoParameters,
                            bool cutEnabled, bool &valid)
{
    // An empty result has two meanings that valid tells apart: true means no bounds and the whole
    // track, false means bounds that cannot be used. Callers must look at valid, not at the text.
    valid = true;
    QString start;
    QString end;
    mkvCutChapterSetStartEnd(start, end, main, videoParameters, cutEnabled);
    if (start.isEmpty() || end.isEmpty())
        return QString();
    double startSeconds = 0.0;
    double endSeconds = 0.0;
    // The texts come from settings: the option carries them rewritten from
    // their values, so nothing but a time reaches mkvmerge.
    if (cutSeconds(start, startSeconds) && cutSeconds(end, endSeconds) && startSeconds < endSeconds)
        return QStringLiteral(" --split parts:") + asTimeText(startSeconds) + QLatin1Char('-') + asTimeText(endSeconds);
    // Without bounds mkvmerge would copy the whole track: no call at all.
    sendMessage(ERROR, cutErrorMessage());
    valid = false;
    return QString();
}

QStringList generateMkvVideoCutCall(VideoCallContext &context, bool cutEnabled)
{
    sendMessage(JOBS, QStringLiteral("generating mkv video cut call,.."));
    if (!hasVideoStream(context))
        return {};
    const StreamNode *stream = context.videoStream;
    const QString version = context.mainElement.mkvmergeVersion.trimmed();
    if (version.isEmpty()) {
        sendMessage(ERROR, tr("Aborting,.. found no version info for mkvextract!(2)"));
        return {};
    }
    QString cutOutput;
    QString input;
    mkvCutFileNames(context.miscElement, context.output, stream, cutOutput, input);
    qulonglong trackId = 0;
    // This is the track's number in the source; the extraction step that follows uses the number
    // in the cut file instead.
    if (!streamTrackId(stream, version, trackId))
        return {};
    bool valid = true;
    const QString split = mkvSplitPartsOption(context.mainElement, context.videoParameters, cutEnabled, valid);
    if (!valid)
        return {};
    const QString quotedOutput = quotePath(cutOutput);
    const QString quotedInput = quotePath(input);
    if (quotedOutput.isEmpty() || quotedInput.isEmpty())
        return {};
    const QString id = QString::number(trackId);
    // The same id appears in each track option and must match throughout. With -d choosing one
    // video track and the other kinds switched off, the result holds a single track, which the
    // extraction relies on. The track options stand before the input because mkvmerge applies them
    // to the file that follows; the 0 in --track-order is that first input file.
    const QString call = QStringLiteral("mkvmerge -o ") + quotedOutput + QStringLiteral(" --default-track ") + id
                         + QStringLiteral(":no --forced-track ") + id + QStringLiteral(":no -d ") + id
                         + QStringLiteral(" --no-global-tags --no-chapters --no-attachments --no-audio"
                                          " --no-subtitles --no-track-tags ")
                         + quotedInput + QStringLiteral(" --track-order 0:") + id + split;
    const QString cutEntry = toolCallEntry(call, cutOutput);
    // This entry is inserted by hand below and never passes the empty-step check of
    // extractionCallList, so it is checked here.
    if (cutEntry.isEmpty())
        return {};
    // Passing the cut file as override makes mkvextract read it rather than the source.
    QStringList list = generateMkvVideoExtractionCall(context, cutOutput);
    if (list.isEmpty())
        return {};
    // Index 1 lies behind the information entry and before the mkvextract call, which needs the
    // cut file to exist.
    list.insert(1, cutEntry);
    return list;
}
