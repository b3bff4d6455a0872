// Audio of Matroska inputs: mkvextract takes the whole track out (mkvmerge
// when the result is to be a Matroska file itself); a cut or chapter range is
// first copied into a Matroska audio file by mkvmerge.
#include "jobs/creation/AudioJobCreator.h"

#include "calls/extraction/MkvExtractionCalls.h"
#include "core/helpers/FileNameTags.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TimeTexts.h"
#include "core/messaging/Messaging.h"
#include "core/tables/FileTypes.h"
#include "jobs/creation/AudioExtractionSupport.h"
#include "jobs/creation/AudioQueueEntry.h"
#include "jobs/creation/SelectionHelper.h"

#include <QRegularExpression>

#include <limits>

using namespace AudioQueueEntry;

namespace {

// The analysed Matroska track id as mkvtoolnix of the job counts it; false
// after an ERROR when the entry holds none or no number.
bool mkvTrackId(const QStringList &entry, const MainModelJobElement &mainElement, QString &id)
{
    // An absent id is told apart from a malformed one, so the message can say that the analysis
    // found none.
    if (entry.value(MkvId).trimmed().isEmpty()) {
        sendMessage(ERROR, QObject::tr("mkvextract can't take this audio out: the analysis found no track id for "
                                       "its stream."));
        return false;
    }
    // The lower bound of 0 keeps the number from being negative, so the cast to an unsigned value
    // below cannot turn it into a huge track id.
    qint64 number = 0;
    if (!readEntryNumber(entry, MkvId, QObject::tr("Matroska track id"), 0, std::numeric_limits<int>::max(), number))
        return false;
    // Only the id handed back is converted. The entry keeps the analysed number, so each later
    // call converts it afresh.
    id = QString::number(mkvTrackIdForVersion(qulonglong(number), mainElement.mkvmergeVersion.trimmed()));
    sendMessage(JOBS, QStringLiteral(" adjusted trackID to"), id);
    return true;
}

// mkvmerge's copy of one audio track: no other track, tag, chapter or
// attachment, and no default or forced flag.
QString mkvmergeAudioCall(const QString &quotedOutput, const QString &id, const QString &quotedInput)
{
    // mkvmerge applies track options to the input file named after them, so they stand before
    // quotedInput. With id 1 the call reads "--default-track 1:no --forced-track 1:no -a 1", then
    // the input, then "--track-order 0:1", where 0 is the first input file. The text ends there,
    // so a caller can append "--split".
    return QStringLiteral("mkvmerge -o ") + quotedOutput + QStringLiteral(" --default-track ") + id
           + QStringLiteral(":no --forced-track ") + id + QStringLiteral(":no -a ") + id
           + QStringLiteral(" --no-global-tags --no-chapters --no-attachments --no-video --no-subtitles "
                            "--no-track-tags ")
           + quotedInput + QStringLiteral(" --track-order 0:") + id;
}

// A time of the cut as mkvmerge reads it; the texts come from the settings.
bool isMkvmergeTime(const QString &time)
{
    // One number, up to two further groups of one or two digits after colons, and an optional
    // fraction: "90", "1:30.5" and "00:01:30.500" match, while an empty text, "-5" or "1:2:3:4"
    // does not.
    static const QRegularExpression form(QStringLiteral("^\\d+(:\\d{1,2}){0,2}(\\.\\d+)?$"));
    return form.match(time).hasMatch();
}

// A text with a colon is kept apart from outer spaces, so its digits reach mkvmerge unchanged. A
// plain count of seconds such as "90" is rewritten as a time text.
QString timeForMkvmerge(const QString &text)
{
    return text.contains(QLatin1Char(':')) ? text.trimmed() : secondsToTimeStringMs(timeStringToSeconds(text));
}

} // namespace

// Queues one job that takes the whole track out, then the steps that follow for its format.
// Returns the name of the resulting stream, or an empty string when the track id or a path cannot
// be used, in which case no job has been queued here. The entry can be changed on the way, so
// callers must not expect its old input afterwards.
QString AudioJobCreator::extractAudioWithMkvextract(const MainModelJobElement &mainElement, QStringList &entry,
                                                    const MiscModelJobElement &miscElement, bool &cutApplied,
                                                    const QString &parentJobId, const QString &tsMuxeRVersion)
{
    sendMessage(JOBS, QStringLiteral("extractAudioWithMkvextract,..."));
    sendMessage(JOBS, QStringLiteral(" trackID"), entry.value(MkvId).trimmed());
    QString id;
    if (!mkvTrackId(entry, mainElement, id))
        return QString();
    QString output = shortFileName(generateAudioOutputName(entry, miscElement, true, parentJobId, false));
    const QString quotedOutput = quotePath(output);
    const QString quotedInput = quotePath(entry.value(Input));
    if (quotedOutput.isEmpty() || quotedInput.isEmpty()) {
        sendMessage(ERROR, MessageText(QObject::tr("No Matroska extraction call for the audio of %1"))
                               .arg(entry.value(Input)));
        return QString();
    }
    // The ending of the output name picks the tool. For any name that is not Matroska, mkvextract
    // takes the track as a pair of id and file: id 2 and a.ac3 become 2:a.ac3, with the name
    // quoted as needed.
    const QString call = isMatroskaFile(output)
                             ? mkvmergeAudioCall(quotedOutput, id, quotedInput)
                             : QStringLiteral("mkvextract tracks ") + quotedInput + QLatin1Char(' ') + id
                                   + QLatin1Char(':') + quotedOutput;
    const QString working = workingFolder(miscElement);
    const QString outputDirectory = outputFolder(miscElement);
    sendMessage(JOBS, QStringLiteral(" call"), call);
    sendMessage(JOBS, QStringLiteral(" tempPath"), working);
    sendMessage(JOBS, QStringLiteral(" outputPath"), outputDirectory);
    if (miscElement.keepIntermediate)
        sendMessage(JOBS, QStringLiteral(" keep intermediate -> changed tempPath to"), working);
    // This job has to be queued before the follow-up steps below, because they work on the file it
    // writes.
    emit newAudioJob(call, entry.value(Length), entry.value(TargetSampleRate), working, outputDirectory,
                     subJobId(parentJobId), QStringList());

    const bool passthrough = entry.value(EncodingMode) == passthroughText();
    const QString format = entry.value(InputFormat).trimmed().toLower();
    const QString extra = entry.value(AudioExtra);
    // This only logs. The TrueHD stream is still extracted and handed on as it is.
    if (format == QLatin1String("truehd") && (extra == QLatin1String("downsampleTrueHDtoAC3") || !passthrough))
        sendMessage(LOG, QObject::tr("Can't rextract ac3 stream from true-hd, since matroska files always only "
                                     "contain the trueHD stream without the ac3 core."));
    // The DTS core is taken when it is asked for or the audio is re-encoded, and only above 6
    // channels: an 8-channel stream that is re-encoded goes this way, a 6-channel one goes on to
    // extractionHelper.
    if (format == QLatin1String("dts-hd") && (extra == QLatin1String("downsampleDTSHD") || !passthrough)
        && entry.value(Channels).trimmed().toInt() > 6) {
        sendMessage(JOBS, QStringLiteral(" creating core extraction,..."));
        // The entry must name the extracted file before the tsMuxeR step, which is given the entry
        // and would otherwise still find the Matroska source in it.
        stripEntryPrefixes(output);
        replaceEntryInput(entry, output);
        return extractAudioWithTsMuxer(mainElement, entry, miscElement, true, cutApplied, true, parentJobId,
                                       tsMuxeRVersion);
    }
    extractionHelper(mainElement, miscElement, entry, output, working, outputDirectory, cutApplied, parentJobId);
    sendMessage(JOBS, QStringLiteral(" input format: ") + entry.value(InputFormat) + QStringLiteral(", extra"),
                entry.value(AudioExtra));
    return output;
}

// Settles and checks the range here, then leaves the jobs to cutAudioWithMkvmergeCall. An unusable
// id or range returns an empty string before anything is queued or the entry is changed.
QString AudioJobCreator::cutAudioWithMkvmerge(const MainModelJobElement &mainElement, QStringList &entry,
                                              const MiscModelJobElement &miscElement, bool &cutApplied,
                                              const QString &parentJobId, const QString &tsMuxeRVersion)
{
    sendMessage(JOBS, QStringLiteral("cutAudioWithMkvmerge,..."));
    // The range is applied once per entry: when an earlier step took it, the
    // whole track is extracted.
    if (cutApplied)
        return extractAudioWithMkvextract(mainElement, entry, miscElement, cutApplied, parentJobId, tsMuxeRVersion);
    // The source's id has to be read now, since MkvId is overwritten further down with the id that
    // counts in the cut file.
    QString id;
    if (!mkvTrackId(entry, mainElement, id))
        return QString();
    // The cut file shares the generated name but ends in .mka, because mkvmerge writes Matroska
    // whatever the codec is.
    const QString cutFile =
        withExtension(generateAudioOutputName(entry, miscElement, true, parentJobId, false), QStringLiteral(".mka"));

    QString start;
    QString end;
    // The selection helper's range in seconds takes precedence; the texts of the main element
    // serve only when there is no helper.
    if (selectionHelper()) {
        double startSeconds = 0;
        double endSeconds = 0;
        selectionHelper()->getSelectionStartEnd(startSeconds, endSeconds);
        start = secondsToTimeStringMs(startSeconds);
        end = secondsToTimeStringMs(endSeconds);
    } else {
        // cutApplied is false at this point because of the early return above, so the cut times of
        // the main element are taken into account.
        cutAudioWithMkvmergeStartEndTime(start, end, mainElement, cutApplied);
    }
    // mkvmerge copies to the end of the file for a part without an end, and
    // refuses a part that ends before it starts.
    if (isMkvmergeTime(end) && timeStringToSeconds(end) <= 0)
        end.clear();
    // An end of zero was cleared just before, so it passes as an open end instead of failing the
    // comparison. A start of 60 with no end is accepted; 60 to 30 and 60 to 60 are refused.
    if (!isMkvmergeTime(start) || !(end.isEmpty() || isMkvmergeTime(end))
        || (!end.isEmpty() && timeStringToSeconds(end) <= timeStringToSeconds(start))) {
        sendMessage(ERROR, MessageText(QObject::tr("Refusing the cut %1-%2 of the audio of %3"))
                               .arg(start, end, entry.value(Input)));
        return QString();
    }
    // A copy of the source path is needed because the call below puts the cut file into the
    // entry's Input.
    const QString input = entry.value(Input);
    // The cut file holds the one track the extraction then takes.
    setValue(entry, MkvId, QStringLiteral("1"));
    // Two ids are in play: id names the track in the source for mkvmerge, while the "1" in the
    // entry is in the analysis's count and is converted by mkvTrackId when the extraction reads
    // the cut file.
    const QString stream = cutAudioWithMkvmergeCall(mainElement, miscElement, input, entry, cutFile, id, start, end,
                                                    parentJobId, tsMuxeRVersion);
    // Tells the caller that the range is used up, so later steps for this entry do not cut again.
    cutApplied = true;
    return stream;
}

// Queues the cut, the extraction from the cut file and its removal, in that order. The caller must
// already have set MkvId to suit the cut file, since the extraction reads it from the entry.
QString AudioJobCreator::cutAudioWithMkvmergeCall(const MainModelJobElement &mainElement,
                                                  const MiscModelJobElement &miscElement, const QString &input,
                                                  QStringList &entry, const QString &cutFile, const QString &trackId,
                                                  const QString &start, const QString &end,
                                                  const QString &parentJobId, const QString &tsMuxeRVersion)
{
    sendMessage(JOBS, QStringLiteral("cutAudioWithMkvmergeCall,..."));
    sendMessage(JOBS, QStringLiteral(" startTime"), start);
    sendMessage(JOBS, QStringLiteral(" endTime"), end);
    // Both paths are quoted before the entry is touched, so a failure here leaves its Input as it
    // was.
    const QString quotedCut = quotePath(cutFile);
    const QString quotedInput = quotePath(input);
    if (quotedCut.isEmpty() || quotedInput.isEmpty()) {
        sendMessage(ERROR, MessageText(QObject::tr("No mkvmerge cut for the audio of %1")).arg(input));
        return QString();
    }
    // The extraction finds its input through the entry, so this must come before that call. The
    // mkvmerge call still reads the source, whose quoted path was made above.
    setValue(entry, Input, cutFile);
    // A range from one to two minutes gives "parts:00:01:00-00:02:00"; with an empty end the text
    // stops after the dash, which mkvmerge reads as up to the end.
    const QString call = mkvmergeAudioCall(quotedCut, trackId, quotedInput) + QStringLiteral(" --split parts:")
                         + start + QLatin1Char('-') + end;
    const QString working = workingFolder(miscElement);
    const QString outputDirectory = outputFolder(miscElement);
    emit newAudioJob(call, entry.value(Length), entry.value(TargetSampleRate), working, outputDirectory,
                     subJobId(parentJobId), QStringList());
    // The cut file holds the range already; nothing after this may cut again.
    bool rangeApplied = true;
    // The extraction takes its flag by reference, so a local one is passed; the caller sets its
    // own after the return.
    const QString output = extractAudioWithMkvextract(mainElement, entry, miscElement, rangeApplied, parentJobId,
                                                      tsMuxeRVersion);
    // Queued last, so the cut file is still there for the extraction. It is also queued when the
    // extraction returned nothing, because the cut job is in the queue by then.
    if (!miscElement.keepIntermediate)
        emit newCleanUpJob(cutFile, working, outputDirectory, subJobId(parentJobId));
    return output;
}

// Starts from the selection times and lets the cut times replace them where they differ. Nothing
// is validated here; the caller checks the form and order of both texts.
void AudioJobCreator::cutAudioWithMkvmergeStartEndTime(QString &start, QString &end,
                                                       const MainModelJobElement &mainElement, bool ignoreCut)
{
    sendMessage(JOBS, QStringLiteral(" cutAudioWithMkvmergeStartEndTime,.."));
    const int firstChapter = mainElement.currentChapterStart.trimmed().toInt();
    const int lastChapter = mainElement.currentChapterEnd.trimmed().toInt();
    const int chapterCount = mainElement.chapterCount.trimmed().toInt();
    // For the log only; start and end do not depend on it. Chapters 1 to 12 of 12, or 0 to 0,
    // count as no chapter range, while 3 to 5 of 12 counts as one.
    const bool usesChapters = !(firstChapter == 1 && lastChapter == chapterCount)
                              && (firstChapter != 0 || lastChapter != 0);
    sendMessage(JOBS, QStringLiteral(" chapterUsed"), usesChapters);
    const bool cut = mainElement.cutSupport && !ignoreCut;
    sendMessage(JOBS, QStringLiteral(" cut"), cut);
    // The comparisons below work on whole seconds, as the cast drops any fraction; the texts
    // written to start and end are not shortened by it.
    auto whole = [](const QString &text) { return qint64(timeStringToSeconds(text)); };
    const qint64 cutStart = whole(mainElement.cutStartTime);
    const qint64 cutEnd = whole(mainElement.cutEndTime);
    const qint64 selectionStart = whole(mainElement.selectionStart);
    const qint64 selectionEnd = whole(mainElement.selectionEnd);
    start = timeForMkvmerge(cut && selectionStart != cutStart ? mainElement.cutStartTime : mainElement.selectionStart);
    // A cut end equal to the cut start means no end was set, so the selection's end stands. With a
    // selection of 0 to 600, a cut of 60 to 120 gives 60 and 120, while a cut of 0 to 0 gives 0
    // and 600.
    end = timeForMkvmerge(cut && cutEnd != selectionEnd && cutEnd != cutStart ? mainElement.cutEndTime
                                                                              : mainElement.selectionEnd);
}
