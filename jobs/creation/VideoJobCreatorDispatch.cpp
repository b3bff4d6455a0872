/*
 * Turns the encoder calls of one source into sub-jobs and gives their output, stats and time code
 * files names of their own. The dispatcher recognises the encoder by the call's text, and its loop
 * carries the pass ids from one call to the next. The encoder methods come back here to rename an
 * output or a stats file and to set up the time code file. Names that muxing needs are gathered in
 * the result list, while the sub-jobs leave as signals.
 */
#include "jobs/creation/VideoJobCreator.h"

#include "calls/muxing/MatroskaTracks.h"
#include "calls/video/FrameTimesRequest.h"
#include "calls/video/VideoCallList.h"
#include "core/CommandText.h"
#include "core/helpers/FileNameTags.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/ProgramFiles.h"
#include "core/messaging/Messaging.h"
#include "jobs/execution/JobFileRecord.h"

#include <QFileInfo>
#include <QRegularExpression>

void VideoJobCreator::handleVideoJobs(const QStringList &videoCalls, const QString &tempPath,
                                      const QString &outputPath, const QString &parentJobId, bool &xvid, bool vpx,
                                      QStringList &result, const QStringList &infos, const QString &decoderCall,
                                      const QString &qpFilePath, const QString &scriptFilePath, int count,
                                      bool keepIntermediate)
{
    sendMessage(JOBS, QStringLiteral("handleVideoJobs,..."));
    // Both ids live outside the loop because the passes of one encode are separate calls: the id
    // drawn for the first pass names the stats file again when the second pass is handled.
    QString firstPassId;
    QString secondPassId;
    // Xvid and VP8/VP9 through ffmpeg decode by themselves: their first pass
    // stands where the decoder call would.
    const int start = xvid || vpx ? 1 : 2;
    // With a count of 4 the indexes 2 and 3 are handled, or 1 to 3 for Xvid and VPx. The second
    // test keeps a count larger than the list from reading past its end.
    for (int i = start; i < count && i < videoCalls.size(); ++i) {
        const QString &call = videoCalls.at(i);
        sendMessage(INFO, QStringLiteral("looking at"), call);
        const bool x264 = call.startsWith(QLatin1String("x264"));
        // The caller's flag is overwritten for each call, so after the loop it tells whether the
        // last call looked at was Xvid.
        xvid = call.contains(QLatin1String(" -ovc xvid -xvidencopts "));
        const bool ffmpegVp8 = call.contains(QLatin1String(" -vcodec libvpx "));
        const bool vpxenc = call.startsWith(QLatin1String("vpxenc"));
        const bool cuda = call.startsWith(QLatin1String("cuda"));
        const bool proRes = call.contains(QLatin1String(" -vcodec prores"));
        const bool divX265 = call.startsWith(QLatin1String("DivX265"));
        const bool x265 = call.startsWith(QLatin1String("x265"));
        const bool kvazaar = call.startsWith(QLatin1String("kvazaar"));
        sendMessage(INFO, QStringLiteral(" kvazaar"), kvazaar);
        // The first matching test wins; a call that matches none is passed over without a sub-job.
        if (x264)
            createX264Job(call, count, infos, result, decoderCall, qpFilePath, firstPassId, secondPassId, tempPath,
                          outputPath, keepIntermediate, parentJobId);
        else if (xvid)
            createXvidJob(call, infos, result, firstPassId, secondPassId, tempPath, outputPath, scriptFilePath,
                          keepIntermediate, parentJobId);
        else if (vpxenc)
            createVP8Job(call, infos, result, decoderCall, firstPassId, secondPassId, tempPath, outputPath,
                         keepIntermediate, parentJobId);
        else if (ffmpegVp8)
            createFFmpegVP8Job(call, infos, result, decoderCall, firstPassId, secondPassId, tempPath, outputPath,
                               keepIntermediate, parentJobId);
        else if (cuda)
            createCudaJob(call, infos, result, decoderCall, tempPath, outputPath, parentJobId);
        else if (proRes)
            createProResJob(call, infos, result, decoderCall, tempPath, outputPath, parentJobId);
        else if (divX265)
            createDivX265Job(call, infos, result, decoderCall, tempPath, outputPath, parentJobId);
        else if (x265)
            createX265Job(call, infos, result, decoderCall, tempPath, outputPath, parentJobId);
        else if (kvazaar)
            createKvazaarJob(call, infos, result, decoderCall, tempPath, outputPath, parentJobId);
    }
}

// The order of the extension list decides, not the position in the name: "clip.mp4.stats" with id
// 7 becomes "clip_7.mp4.stats", since ".mp4" is tried before ".stats". A name with none of these
// extensions stays as it is.
void VideoJobCreator::addIdToFileName(QString &name, const QString &id)
{
    sendMessage(JOBS, MessageText(QStringLiteral("add id %1 to %2")).arg(id, name));
    static const char *const extensions[] = {".m4v", ".mp4",   ".mkv",   ".webm", ".avi", ".vp8",
                                             ".vp9", ".stats", ".clbin", ".264",  ".qp",  ".265"};
    // Only the file's own name changes: a folder may hold the same text.
    const QString fileName = name.mid(fileNameStart(name));
    for (const char *extension : extensions) {
        const QString text = QLatin1String(extension);
        if (fileName.contains(text)) {
            name = replacedInFileName(name, text, QLatin1Char('_') + id + text);
            // Going on would give a name with two listed extensions the id twice.
            break;
        }
    }
    sendMessage(JOBS, MessageText(QStringLiteral(" -> %1")).arg(name));
}

// rename comes in as the output path of the call and leaves unquoted; renamedTo receives the new
// name. The id is drawn before the name is tested, so a false return has still changed
// secondPassId and rename, but not the result list or the call.
bool VideoJobCreator::adjustForSecondPass(QString &call, const QString &parentJobId, QString &secondPassId,
                                          QStringList &result, QString &rename, QString &renamedTo)
{
    sendMessage(JOBS, QStringLiteral("adjustForSecondPass"), call);
    sendMessage(JOBS, QStringLiteral(" id"), parentJobId);
    sendMessage(JOBS, QStringLiteral(" in secondPassID"), secondPassId);
    secondPassId = newSubJobId(parentJobId);
    sendMessage(JOBS, QStringLiteral(" out secondPassID"), secondPassId);
    sendMessage(JOBS, QStringLiteral(" rename"), rename);
    rename = unquotePath(rename);
    renamedTo = rename;
    addIdToFileName(renamedTo, secondPassId);
    renamedTo = shortFileName(renamedTo);
    sendMessage(JOBS, QStringLiteral(" renamedTo"), renamedTo);
    if (renamedTo.isEmpty() || renamedTo == autoShortenNeeded()) {
        // The encoder would write a file of that literal name and muxing
        // would take it: the source is refused instead.
        sendMessage(ERROR, tr("FIX ME(2), please report!"));
        refuseSource();
        return false;
    }
    result << renamedTo;
    replacePathInCall(call, rename, renamedTo);
    sendMessage(JOBS, MessageText(QStringLiteral(" -> %1")).arg(call));
    return true;
}

// stats comes in as the path, perhaps with the rest of the call behind it, and leaves as the
// renamed file that the clean-up deletes later. Both passes must hand in the same firstPassId, or
// the second would look for its statistics under another name.
void VideoJobCreator::adjustStatsFileName(QString &call, QString &stats, const QString &firstPassId)
{
    sendMessage(JOBS, QStringLiteral("adjustStatsFileName,..."));
    // The text may go on past the path (the rest of the call): the first
    // ".stats" that no "/" follows within its name ends the file's name, one
    // inside a folder's name is passed over.
    static const QRegularExpression inFileName(QStringLiteral("\\.stats(?![^/\\s\"]*/)"));
    const int position = stats.indexOf(inFileName);
    if (position >= 0) {
        // The quoted stats path keeps its closing quote.
        const bool quoted = stats.startsWith(QLatin1Char('"'));
        // Six is the length of ".stats", and the seventh character is the closing quote: for
        // /tmp/a.stats in quotes the match is at 7 and 14 characters are kept, without quotes it
        // is at 6 and 12 are kept.
        stats.truncate(position + (quoted ? 7 : 6));
    }
    QString name = stats;
    addIdToFileName(name, firstPassId);
    const QString shortName = shortFileName(name);
    if (shortName != autoShortenNeeded())
        name = quotePath(shortName);
    else
        sendMessage(ERROR, tr("FIX ME(8)"));
    // The call may name the file quoted or not: it is replaced as a path.
    if (!stats.isEmpty())
        replacePathInCall(call, unquotePath(stats), unquotePath(name));
    // Set only now, because the replacement above still needs the old path to find it in the call.
    stats = name;
    sendMessage(JOBS, QStringLiteral(" -> name"), stats);
}

namespace {

// A version 2 time code text with every time later by milliseconds.
QString timecodesShiftedBy(const QString &timecodes, int milliseconds)
{
    if (milliseconds == 0)
        return timecodes;
    QStringList lines = timecodes.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        const QString text = line.trimmed();
        bool number = false;
        const double stamp = text.toDouble(&number);
        // A number keeps its style: with a shift of 20, "41.708333" becomes "61.708333" and "40"
        // becomes "60". Header and empty lines are no numbers and stay untouched.
        if (number && !text.startsWith(QLatin1Char('#')))
            line = text.contains(QLatin1Char('.')) ? QString::number(stamp + milliseconds, 'f', 6)
                                                   : QString::number(qint64(stamp) + milliseconds);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// The name depends only on the folder and the parent job, so repeated calls give the same path,
// which the duplicate test in setTimecodeFile() relies on: "/tmp" and "/tmp/" with id 12 both give
// "/tmp/timecodeV2_12.tc".
QString VideoJobCreator::timecodeFilePath(const QString &tempPath, const QString &parentJobId)
{
    const QString name = QStringLiteral("timecodeV2_") + parentJobId + QStringLiteral(".tc");
    if (tempPath.isEmpty())
        return name;
    return tempPath.endsWith(QLatin1Char('/')) ? tempPath + name : tempPath + QLatin1Char('/') + name;
}

// Short content is returned as it is; longer content goes to a file beside the target, and a
// marker with that file's quoted path is returned. A failure gives an empty string, but so does
// empty content, so the caller has to ask sourceRefused() instead of testing the text.
QString VideoJobCreator::carriedContent(const QString &file, const QString &content)
{
    if (content.size() <= JobFiles::maxContentInRecord)
        return content;
    // exists() follows links and is false for a link whose target is gone, hence the separate link
    // test below.
    const QString dataFile = unquotePath(file) + QStringLiteral(".data");
    // Never over a file that is not the program's.
    if ((QFileInfo::exists(dataFile) || QFileInfo(dataFile).isSymLink()) && !ProgramFiles::contains(dataFile)) {
        sendMessage(ERROR, MessageText(tr("%1 is there already; the job's frame times can't be kept.")).arg(dataFile));
        refuseSource();
        return QString();
    }
    if (!JobFiles::writeCarriedContent(dataFile, content)) {
        sendMessage(ERROR, MessageText(tr("Couldn't write %1.")).arg(dataFile));
        refuseSource();
        return QString();
    }
    ProgramFiles::add(dataFile);
    return JobFiles::carriedContentMarker() + quotePath(dataFile);
}

// Queues the step that makes the job's time code file and lists its path once. Each pass of an
// encode comes here, so repeat calls end at the first test. A refused source gets no entry.
void VideoJobCreator::setTimecodeFile(const QString &tempPath, const QString &outputPath, QStringList &result,
                                      const QStringList &infos, const QString &parentJobId)
{
    sendMessage(JOBS, QStringLiteral("  set timecode file,.."));
    const QString path = timecodeFilePath(tempPath, parentJobId);
    if (result.contains(QStringLiteral("TIMECODE:CONVERT:") + path)
        || result.contains(QStringLiteral("TIMECODE:") + path))
        return; // one timecode file per job
    QString timecodes = infos.value(CallInfo::Timecodes);
    // mkvmerge leaves a track it times from a file where the file puts it
    // (it takes no --sync for it): a sound that starts before the picture
    // moves the picture later through the times themselves.
    const QString container = infos.value(CallInfo::Container);
    // Only mkv and webm get a shift and only mp4 gets the conversion mark below, so one job never
    // has both.
    const int leadIn =
        container == QLatin1String("mkv") || container == QLatin1String("webm") ? mkvAudioLeadIn(m_audioStreams) : 0;
    if (isFrameTimesRequest(timecodes)) {
        if (!newFrameTimesStep(path, timecodes, leadIn, infos, tempPath, outputPath, parentJobId))
            return;
    } else {
        timecodes = timecodesShiftedBy(timecodes, leadIn);
        const QString carried = carriedContent(path, timecodes);
        if (sourceRefused())
            return;
        emit newCreateJob(path + QStringLiteral(" ### ") + carried, tempPath, outputPath, newSubJobId(parentJobId));
    }
    // The job's own step writes a version 2 file as well.
    const bool convert = (isFrameTimesRequest(timecodes) || timecodes.startsWith(QLatin1String("# timecode format")))
                         && infos.value(CallInfo::Container) == QLatin1String("mp4");
    result << QStringLiteral("TIMECODE:") + (convert ? QStringLiteral("CONVERT:") : QString()) + path;
}

// Serves sources whose times are still to be read: one sub-job carries the reader call, the final
// path and the request text, divided by the list separator. Call and path are tested before
// anything is emitted, so a false return leaves no half-queued step.
bool VideoJobCreator::newFrameTimesStep(const QString &path, const QString &requestText, int shiftMs,
                                        const QStringList &infos, const QString &tempPath,
                                        const QString &outputPath, const QString &parentJobId)
{
    FrameTimesRequest request = FrameTimesRequest::fromText(requestText);
    // Has to be set before toText() below, as the shift reaches the sub-job within the request's
    // text.
    request.shiftMs = shiftMs;
    // The reader writes the raw list beside the file the job's calls name;
    // the step then rewrites it into that file.
    const QString raw = path + QStringLiteral(".read");
    const QString call = request.readerCall(unquotePath(infos.value(CallInfo::Input)), raw);
    const QString target = quotePath(path);
    if (call.isEmpty() || target.isEmpty()) {
        sendMessage(ERROR, tr("The frame times of %1 can't be read by the job.").arg(infos.value(CallInfo::Input)));
        refuseSource();
        return false;
    }
    sendMessage(JOBS, QStringLiteral("  frame times read by the job"), request.toText());
    emit newTimecodeJob(call + CommandText::listSeparator() + target + CommandText::listSeparator()
                            + request.toText(),
                        tempPath, outputPath, newSubJobId(parentJobId), infos.value(CallInfo::FrameCountAndRate));
    // The reader's own list is needed no longer once the file is written.
    emit newCleanUpJob(quotePath(raw), tempPath, outputPath, newSubJobId(parentJobId));
    return true;
}

// Does nothing unless the two-pass entry is exactly "true". The text built below joins container,
// B-frames and target size, for example "mkv;3;700".
void VideoJobCreator::createAdjustSizeJob(const QStringList &fileList, const QStringList &infos,
                                          const QString &tempPath, const QString &outputPath,
                                          const QString &parentJobId)
{
    if (fileList.isEmpty() || infos.value(CallInfo::TargetSizeTwoPass) != QLatin1String("true"))
        return;
    const QString text = infos.value(CallInfo::Container) + QLatin1Char(';') + infos.value(CallInfo::BFrames)
                         + QLatin1Char(';') + infos.value(CallInfo::TargetSize);
    QStringList files;
    // The loop takes copies because the prefixes are stripped in place and the caller's list keeps
    // its own.
    for (QString file : fileList) {
        stripEntryPrefixes(file);
        files << file;
    }
    emit newAdjustSizeJob(files, infos.value(CallInfo::FrameCountAndRate), text, tempPath, outputPath,
                          newSubJobId(parentJobId));
}
