/*
 * Turns the details of one sub-job into the text of a job record. The public functions send a
 * trace, choose the id suffix and fill the call field, then pass everything to record, which sets
 * up a Job and returns it as text. Kinds that put several items into one field go through
 * joinItems first and give up with a null text if it refuses. Nothing is run or stored here; the
 * caller gets the text and has to check it for being empty.
 */
#include "jobs/creation/SubJobRecords.h"

#include "calls/ffmpeg/FFmpegThumbnailCall.h"
#include "calls/records/JobElements.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/MessageText.h"
#include "core/messaging/Messaging.h"
#include "jobs/creation/LinkedPartsJoin.h"
#include "jobs/execution/JobRecord.h"

#include <QCoreApplication>

namespace SubJobRecords {

namespace {

// Joins the two paths of a rename or copy call and the output files of an audio job. Code that
// splits these fields has to use the same text, so a change here must be made there as well.
QString itemSeparator() { return QStringLiteral(" ### "); }
// Used only for the call of the size adjustment, whose first item is a text with semicolons rather
// than a path.
QString recalcSeparator() { return QStringLiteral("_:_"); }

// The slot name becomes part of the pattern before the id is filled in, so it must not hold a
// percent placeholder of its own.
void traceCall(const char *slot, const QString &id)
{
    sendMessage(JOBS, MessageText(QString::fromLatin1(slot) + QStringLiteral(" called,...(%1)")).arg(id));
}

// Same trace with the command line added, for the kinds where it is passed in.
void traceCall(const char *slot, const QString &id, const QString &commandLine)
{
    sendMessage(JOBS, MessageText(QString::fromLatin1(slot) + QStringLiteral(" called,...(%1): %2"))
                          .arg(id, commandLine));
}

// False after an ERROR when one of the items holds the separator that joins
// them.
bool joinItems(const QStringList &items, const QString &separator, const QString &id, QString *joined)
{
    // Every item is checked before the result is written, so after a refusal the caller's text is
    // unchanged. An empty list passes and gives an empty text.
    for (const QString &item : items) {
        if (item.contains(separator)) {
            sendMessage(ERROR, MessageText(QCoreApplication::translate(
                                   "SubJobRecords", "Sub-job %1 cannot be created: \"%2\" holds \"%3\"."))
                                   .arg(id, item, separator));
            return false;
        }
    }
    *joined = items.join(separator);
    return true;
}

// Nearly all parameters are plain strings, so two swapped arguments still compile; check the order
// at each call. What options and subJobOutput hold depends on the kind: a sample rate, an index
// flag, or the files the sub-job itself writes.
QString record(const QString &id, const QString &length, const QString &call, const QString &tempPath,
               const QString &outputPath, const QString &jobOutput, const QString &options = QString(),
               const QString &subJobOutput = QString())
{
    Job job;
    job.setId(id);
    job.setProgress(QStringLiteral("0"));
    job.setLength(length);
    job.setState(WAITING);
    job.setCall(call);
    job.setTempPath(tempPath);
    job.setOutputFolder(outputPath);
    job.setOutput(jobOutput);
    job.setOptions(options);
    job.setSubJobOutput(subJobOutput);
    job.setStartTime(QString());
    job.setEndTime(QString());
    return job.toString();
}

// A record whose call is the command line and whose other kind fields are
// empty.
QString commandJob(const char *slot, const char *suffix, const QString &commandLine, const QString &tempPath,
                   const QString &outputPath, const QString &id, const QString &jobOutput)
{
    // The trace shows the id of the parent job; the suffix is added only for the record.
    traceCall(slot, id);
    return record(id + QLatin1String(suffix), QString(), commandLine, tempPath, outputPath, jobOutput);
}

} // namespace

// The parameter output is the sub-job's own file and goes to the last field, while jobOutput names
// the result of the whole job. An id of "7" becomes "7_video".
QString videoJob(const QString &commandLine, const QString &length, const QString &tempPath,
                 const QString &outputPath, const QString &id, const QString &jobOutput, const QString &output)
{
    traceCall("newVideoJob", id, commandLine);
    return record(id + QStringLiteral("_video"), length, commandLine, tempPath, outputPath, jobOutput, QString(),
                  output);
}

QString extractAttachmentJob(const QString &commandLine, const QString &length, const QString &tempPath,
                             const QString &outputPath, const QString &id, const QString &jobOutput)
{
    traceCall("newExtractAttachmentJob", id);
    return record(id + QStringLiteral("_attach"), length, commandLine, tempPath, outputPath, jobOutput);
}

// Two fields are used differently here: infos goes into the record's length field, and length
// becomes the first item of the call. With length "mkv;2;700" and the files a.264 and b.ac3, the
// call is "mkv;2;700_:_a.264_:_b.ac3".
QString adjustSizeJob(const QStringList &files, const QString &infos, const QString &length,
                      const QString &tempPath, const QString &outputPath, const QString &id,
                      const QString &jobOutput)
{
    traceCall("newAdjustSizeJob", id);
    const QString subJobId = id + QStringLiteral("_recalc");
    QString call;
    if (!joinItems(QStringList{length} + files, recalcSeparator(), subJobId, &call))
        return QString();
    return record(subJobId, infos, call, tempPath, outputPath, jobOutput);
}

// The options field carries the word useBadIndex or stays empty; the command line is the same
// either way.
QString indexingJob(const QString &commandLine, bool useBad, const QString &tempPath, const QString &outputPath,
                    const QString &id, const QString &jobOutput)
{
    traceCall("newIndexingJob", id);
    return record(id + QStringLiteral("_index"), QString(), commandLine, tempPath, outputPath, jobOutput,
                  useBad ? QStringLiteral("useBadIndex") : QString());
}

QString createJob(const QString &commandLine, const QString &tempPath, const QString &outputPath,
                  const QString &id, const QString &jobOutput)
{
    return commandJob("newCreateJob", "_create", commandLine, tempPath, outputPath, id, jobOutput);
}

QString cleanUpJob(const QString &commandLine, const QString &tempPath, const QString &outputPath,
                   const QString &id, const QString &jobOutput)
{
    traceCall("newCleanUpJob", id, commandLine);
    const QString subJobId = id + QStringLiteral("_cleanUp");
    // A text that starts with a quote is taken as already quoted and kept as it is. Anything else
    // is treated as one bare path and quoted whole, so a list of several files has to arrive
    // quoted.
    const QString call = commandLine.startsWith(QLatin1Char('"')) ? commandLine : quotePath(commandLine);
    if (call.isEmpty()) {
        // Nothing (or nothing a command text can name) to delete.
        sendMessage(ERROR, MessageText(QCoreApplication::translate(
                               "SubJobRecords", "Sub-job %1 cannot be created: it names no file to delete."))
                               .arg(subJobId));
        return QString();
    }
    return record(subJobId, QString(), call, tempPath, outputPath, jobOutput);
}

QString renameJob(const QString &from, const QString &to, const QString &tempPath, const QString &outputPath,
                  const QString &id, const QString &jobOutput)
{
    sendMessage(JOBS, MessageText(QStringLiteral("newRenameJob called for %1 to %2")).arg(from, to));
    const QString subJobId = id + QStringLiteral("_rename");
    QString call;
    // The call holds bare paths, so quotes around the source are taken off, and a separator at the
    // end of the target is dropped. Renaming /t/a.mkv to /o/b.mkv gives "/t/a.mkv ### /o/b.mkv".
    if (!joinItems({unquotePath(from), withoutTrailingSeparator(to)}, itemSeparator(), subJobId, &call))
        return QString();
    return record(subJobId, QString(), call, tempPath, outputPath, jobOutput);
}

QString copyJob(const QString &from, const QString &to, const QString &tempPath, const QString &outputPath,
                const QString &id, const QString &jobOutput)
{
    traceCall("newCopyJob", id);
    const QString subJobId = id + QStringLiteral("_copy");
    QString call;
    // The order is the reverse of renameJob: copying /t/a.mkv to /o/b.mkv gives "/o/b.mkv ###
    // /t/a.mkv". Both paths go in just as the caller wrote them.
    if (!joinItems({to, from}, itemSeparator(), subJobId, &call))
        return QString();
    return record(subJobId, QString(), call, tempPath, outputPath, jobOutput);
}

QString joinJob(const QString &commandLine, const QString &tempPath, const QString &outputPath,
                const QString &id, const QString &jobOutput)
{
    traceCall("newJoinJob", id, commandLine);
    // The suffix comes from LinkedPartsJoin, so that the record and the code there share one
    // spelling.
    return record(id + LinkedPartsJoin::stepKind(), QString(), commandLine, tempPath, outputPath, jobOutput);
}

QString muxingJob(const QString &commandLine, const QString &tempPath, const QString &outputPath,
                  const QString &id, const QString &jobOutput)
{
    return commandJob("newMuxingJob", "_muxing", commandLine, tempPath, outputPath, id, jobOutput);
}

QString subtitleJob(const QString &commandLine, const QString &tempPath, const QString &outputPath,
                    const QString &id, const QString &jobOutput)
{
    return commandJob("newSubtitleJob", "_subs", commandLine, tempPath, outputPath, id, jobOutput);
}

QString aftenJob(const QString &commandLine, const QString &length, const QString &samplerate,
                 const QString &tempPath, const QString &outputPath, const QString &id, const QString &jobOutput)
{
    traceCall("newAftenJob", id);
    // Shares the suffix "_audio" with audioJob and also puts the sample rate into the options
    // field, but names no output files of its own.
    return record(id + QStringLiteral("_audio"), length, commandLine, tempPath, outputPath, jobOutput, samplerate);
}

QString audioJob(const QString &commandLine, const QString &length, const QString &samplerate,
                 const QString &tempPath, const QString &outputPath, const QString &id, const QString &jobOutput,
                 const QStringList &outputFiles)
{
    traceCall("newAudioJob", id);
    const QString subJobId = id + QStringLiteral("_audio");
    QString outputs;
    // Only the list of output files is joined and checked here; the command line goes into the
    // record unchanged. Without output files the field is empty.
    if (!joinItems(outputFiles, itemSeparator(), subJobId, &outputs))
        return QString();
    return record(subJobId, length, commandLine, tempPath, outputPath, jobOutput, samplerate, outputs);
}

QString splitJob(const QString &commandLine, const QString &tempPath, const QString &outputPath,
                 const QString &id, const QString &jobOutput)
{
    // Uses the same suffix as muxingJob, so the id alone does not tell a split from a muxing step;
    // only the trace differs.
    return commandJob("newSplitJob", "_muxing", commandLine, tempPath, outputPath, id, jobOutput);
}

QString timecodeJob(const QString &commandLine, const QString &tempPath, const QString &outputPath,
                    const QString &id, const QString &jobOutput, const QString &length)
{
    traceCall("newTimecodeJob", id);
    return record(id + QStringLiteral("_tc"), length, commandLine, tempPath, outputPath, jobOutput);
}

QString thumbnailGenerationJob(double width, double height, double par, double length, double fps,
                               const MiscModelJobElement &misc, const QString &id, const QString &jobOutput)
{
    traceCall("newThumbnailGenerationJob", id);
    // The picture values serve only to build the call. The length is left out of it and goes into
    // the record alone.
    const QString call = generateThumbnailCall(width, height, par, fps, misc, misc.outputDir, jobOutput);
    if (call.isEmpty())
        return QString(); // the builder has sent its ERROR
    // The length is written with up to six significant digits, so 5400.0 becomes "5400". Both
    // folders come from misc, unlike in the other functions, where the caller passes them.
    return record(id + QStringLiteral("_thumb"), QString::number(length, 'g', 6), call, misc.defaultTempPath,
                  misc.outputDir, jobOutput);
}

} // namespace SubJobRecords
