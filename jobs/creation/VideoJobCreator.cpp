/*
 * Reads the information entry at the head of a source's video call list and then takes one of two
 * routes. A list marked CUSTOM goes straight to the encoding step, while a list marked PASSTHROUGH
 * is extracted first and encoded only if a CUSTOM entry follows inside it. Either mark is
 * rewritten to INFOS on the way, so the shared steps see a single form of entry. Sub-jobs leave as
 * signals in the order of the calls made here, so a step that removes a file has to come after the
 * steps that read it. A step can set m_sourceRefused to void the encode's stream list, but signals
 * already emitted stay emitted.
 */
#include "jobs/creation/VideoJobCreator.h"

#include "avisynth/AvisynthFileGenerator.h"
#include "calls/video/VideoCallList.h"
#include "core/CommandText.h"
#include "core/helpers/FileNameTags.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/Messaging.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// The marks sit at the very start of an entry and include the separator, so swapping one for
// another leaves the positions of the fields behind it unchanged.
const QString customMark = QStringLiteral("CUSTOM ### ");
const QString passthroughMark = QStringLiteral("PASSTHROUGH ### ");
const QString infosMark = QStringLiteral("INFOS ### ");

// A number field of the information entry; anything that is not a finite
// number counts as 0.
double numberField(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

// The aspect ratio is written as a decimal or as two numbers joined by "/"
// or ":" (a pixel aspect ratio such as 64:45).
double aspectRatioField(const QString &text)
{
    // "64:45" gives 64 / 45, about 1.422, and "1.5" is taken as it stands. "16/0" skips the
    // division, keeps value at 0 and so comes out as 1.0.
    double value = 0.0;
    const int separator = text.indexOf(QRegularExpression(QStringLiteral("[/:]")));
    if (separator >= 0) {
        const double numerator = numberField(text.left(separator));
        const double denominator = numberField(text.mid(separator + 1));
        if (denominator != 0.0)
            value = numerator / denominator;
    } else {
        value = numberField(text);
    }
    // Zero stands for a missing or unreadable ratio here and becomes 1.0, so callers get neither 0
    // nor an infinite quotient.
    return value == 0.0 || !std::isfinite(value) ? 1.0 : value;
}

// The file parts of stream entries: each entry's first non-empty " ### " part.
QStringList firstParts(const QStringList &entries)
{
    // An entry whose parts are all empty adds nothing, so the result can be shorter than the input
    // and its positions must not be matched against the entries.
    QStringList files;
    for (const QString &entry : entries) {
        const QStringList parts = CommandText::splitOutsideQuotes(entry, CommandText::listSeparator());
        for (const QString &part : parts) {
            if (!part.isEmpty()) {
                files << part;
                break;
            }
        }
    }
    return files;
}

} // namespace

VideoJobCreator::VideoJobCreator(QObject *parent, int subJobCounter, const QString &currentInput,
                                 const QString &jobOutput, const QString &outputContainer)
    : QObject(parent),
      m_subJobCounter(subJobCounter),
      m_currentInput(currentInput),
      m_jobOutput(jobOutput),
      m_outputContainer(outputContainer)
{
    setObjectName(QStringLiteral("VideoJobCreator"));
}

VideoJobCreator::~VideoJobCreator() = default;

QString VideoJobCreator::subJobNumber(int number)
{
    return number < 10 ? QLatin1Char('0') + QString::number(number) : QString::number(number);
}

QString VideoJobCreator::newSubJobId(const QString &base)
{
    // The counter is raised before use, so it holds the last number drawn: at 4, base "J1" gives
    // "J1_05" and leaves 5. The signal goes out before the id is returned, so listeners know the
    // new count before the sub-job that carries the id is announced.
    ++m_subJobCounter;
    const QString id = base + QLatin1Char('_') + subJobNumber(m_subJobCounter);
    emit newSubJobCounter(m_subJobCounter);
    return id;
}

QString VideoJobCreator::subJobId(const QString &base) const
{
    // Before the first draw this yields the number handed in by the constructor or
    // setSubJobCounter.
    return base + QLatin1Char('_') + subJobNumber(m_subJobCounter);
}

void VideoJobCreator::createCleanUpJobs(const QStringList &files, const QString &tempPath,
                                        const QString &outputPath, const QString &parentJobId)
{
    for (const QString &file : files) {
        // Skipped before an id is drawn, so an empty name leaves no gap in the numbering.
        if (file.isEmpty())
            continue;
        emit newCleanUpJob(file, tempPath, outputPath, newSubJobId(parentJobId));
    }
}

QStringList VideoJobCreator::createJob(QStringList audioStreams, const QStringList &videoCalls, double &aspectRatio,
                                       double &width, double &height, double &frameRate, double &lengthInSeconds,
                                       MiscModelJobElement jobElement, QStringList &attachmentsToMux,
                                       const QString &tempPath, const QString &outputPath,
                                       const QString &parentJobId, const QString &tagList,
                                       const QString &subtitleQueue, bool keepIntermediate,
                                       AvisynthFileGenerator *scriptGenerator)
{
    // The creator is reused from source to source, so a refusal of the previous one must not carry
    // over.
    m_sourceRefused = false;
    m_audioStreams = audioStreams;
    const QStringList streamFiles = firstParts(audioStreams);
    // value(0) turns an empty call list into an empty entry. The numbers below then fall back to 0
    // and the aspect ratio to 1.0, and createVideoJobs reports the list as unknown.
    const QStringList infos = splitCallInfos(videoCalls.value(0));

    aspectRatio = aspectRatioField(infos.value(CallInfo::AspectRatio));
    width = numberField(infos.value(CallInfo::Width));
    height = numberField(infos.value(CallInfo::Height));
    // The field reads count/rate: "3001/25" gives 3001 frames at 25 per second, and 120.04 seconds
    // is cut to 120. Without a slash the whole field is the count and the rate is 0. The split is
    // at the first slash, so the rate has to be a plain decimal; a fraction there would read as 0.
    const QString countAndRate = infos.value(CallInfo::FrameCountAndRate);
    const int slash = countAndRate.indexOf(QLatin1Char('/'));
    frameRate = slash >= 0 ? numberField(countAndRate.mid(slash + 1)) : 0.0;
    const double frames = numberField(slash >= 0 ? countAndRate.left(slash) : countAndRate);
    // A missing rate gives no length rather than a division by zero.
    const double seconds = frameRate > 0.0 ? std::trunc(frames / frameRate) : 0.0;
    // Dividing by a tiny rate can overflow to infinity even though both operands are finite.
    lengthInSeconds = std::isfinite(seconds) ? seconds : 0.0;

    // This has to follow the length calculation, because the extraction step is given
    // lengthInSeconds. Running it before the video jobs also puts its sub-job ahead of theirs.
    if (jobElement.mkvAttachmentExtractPassthrough) {
        sendMessage(JOBS, QStringLiteral("creating attachment extraction jobs,..."));
        createAttachmentExtractionJob(attachmentsToMux, jobElement, lengthInSeconds, tempPath, outputPath,
                                      parentJobId);
    }
    sendMessage(JOBS, QStringLiteral("creating video jobs,..."));
    QStringList result;
    createVideoJobs(result, videoCalls, jobElement, streamFiles, tagList, tempPath, outputPath, scriptGenerator,
                    subtitleQueue, keepIntermediate, parentJobId);
    return result;
}

void VideoJobCreator::createVideoJobs(QStringList &result, QStringList videoCalls, MiscModelJobElement jobElement,
                                      const QStringList &streamFiles, const QString &tagList,
                                      const QString &tempPath, const QString &outputPath,
                                      AvisynthFileGenerator *scriptGenerator, const QString &subtitleQueue,
                                      bool keepIntermediate, const QString &parentJobId)
{
    sendMessage(JOBS, MessageText(QStringLiteral("create video job for %1")).arg(parentJobId));
    // The kind is decided on the trimmed first entry, and that trimmed text is what the branches
    // store back as entry 0. A list with neither mark adds nothing to result, so createJob returns
    // an empty list.
    const QString first = videoCalls.value(0).trimmed();
    if (first.startsWith(customMark)) {
        QStringList fileList;
        prepareCustomCalls(videoCalls, first, streamFiles, fileList, tagList);
        result << createVideoEncodingJob(jobElement, videoCalls, fileList, tempPath, outputPath, keepIntermediate,
                                         scriptGenerator, subtitleQueue, parentJobId);
    } else if (first.startsWith(passthroughMark)) {
        handlePassthroughCalls(jobElement, result, first, videoCalls, streamFiles, tagList, tempPath, outputPath,
                               scriptGenerator, subtitleQueue, keepIntermediate, parentJobId);
    } else {
        sendMessage(ERROR, MessageText(tr("UNKNOWN %1")).arg(videoCalls.join(CommandText::listSeparator())));
    }
}

void VideoJobCreator::prepareCustomCalls(QStringList &videoCalls, const QString &first,
                                         const QStringList &streamFiles, QStringList &fileList,
                                         const QString &tagList)
{
    // The list must not be empty, since entry 0 is overwritten in place; the caller ensures this
    // by having found the mark in that entry. fileList is replaced before the covers are added, as
    // the other order would lose them.
    QString infos = first;
    infos.replace(customMark, infosMark);
    videoCalls[0] = infos;
    fileList = firstParts(streamFiles);
    handleCovers(tagList, fileList);
}

void VideoJobCreator::handleCovers(const QString &tagList, QStringList &fileList)
{
    sendMessage(JOBS, QStringLiteral("handle covers,..."));
    if (tagList.isEmpty()) {
        sendMessage(JOBS, QStringLiteral(" -> empty tag list, nothing to do,.."));
        return;
    }
    for (const QString &entry : tagList.split(CommandText::listSeparator())) {
        if (!entry.startsWith(QLatin1String("Container")))
            continue;
        // The cover is the fifth field, counted from 0 as 4: "Container;a;b;c;front.jpg" adds
        // front.jpg. An entry with fewer fields gives an empty text and is passed over.
        const QString cover = entry.section(QLatin1Char(';'), 4, 4).trimmed();
        if (cover.isEmpty())
            continue;
        fileList << cover;
        sendMessage(JOBS, QStringLiteral(" -> cover"), cover);
    }
}

QStringList VideoJobCreator::createVideoEncodingJob(MiscModelJobElement jobElement, QStringList videoCalls,
                                                    const QStringList &fileList, const QString &tempPath,
                                                    const QString &outputPath, bool keepIntermediate,
                                                    AvisynthFileGenerator *scriptGenerator,
                                                    const QString &subtitleQueue, const QString &parentJobId)
{
    sendMessage(JOBS, QStringLiteral("create video encoding job,..."));
    // The count covers the whole list, including the information entry and the decoder call, not
    // just the encoder calls.
    const int count = videoCalls.size();
    // The list starts with the information entry alone and the encoder steps append to it, which
    // is why a size of 1 further down means that no stream was produced.
    QStringList result{videoCalls.value(0)};
    const QStringList infos = splitCallInfos(videoCalls.value(0));
    createAdjustSizeJob(fileList, infos, tempPath, outputPath, parentJobId);

    QString scriptText = infos.value(CallInfo::Script).trimmed();
    // Only this copy gets the job id in place of the marker; infos still holds the script text
    // with the marker, so later steps must use scriptText.
    scriptText.replace(QStringLiteral("SCRIPTID_:_"), parentJobId);
    sendMessage(JOBS, QStringLiteral(" avisynth"), !scriptText.isEmpty());
    QString scriptFile;
    QStringList firstCleanUps;
    QStringList secondCleanUps;
    QStringList thirdCleanUps;
    QString cleanUpFile;
    if (!scriptText.isEmpty()) {
        createScriptJob(jobElement, scriptFile, scriptText, firstCleanUps, secondCleanUps, thirdCleanUps,
                        cleanUpFile, videoCalls, infos, getWholeFileName(unquotePath(infos.value(CallInfo::Input))),
                        tempPath, outputPath, scriptGenerator, subtitleQueue, parentJobId);
    }
    // Judged by the file that createScriptJob reports, not by the text, so the replacements and
    // clean-ups below are skipped when it names no script file.
    const bool scriptUsed = !scriptFile.isEmpty();

    QString decoderCall = videoCalls.value(1);
    // Both flags have to be read before the call is cleared. With either codec in it, entry 1 does
    // the encoding itself, so no separate decoder call is passed on. Only the local copy is
    // emptied; videoCalls still carries the original text to handleVideoJobs.
    bool xvid = decoderCall.contains(QLatin1String(" -ovc xvid -xvidencopts "));
    const bool vpx = decoderCall.contains(QLatin1String(" -vcodec libvpx "));
    if (xvid || vpx)
        decoderCall.clear();
    if (scriptUsed)
        decoderCall.replace(QStringLiteral("GENERATED_AVISYNTHINPUTSCRIPT"), quotePath(scriptFile));

    QString qpFile;
    // Runs ahead of the encoder steps because they receive the qpFile path it may fill in.
    checkForQpFile(qpFile, videoCalls, tempPath, outputPath, parentJobId, xvid, count);
    handleVideoJobs(videoCalls, tempPath, outputPath, parentJobId, xvid, vpx, result, infos, decoderCall, qpFile,
                    scriptFile, count, keepIntermediate);

    // These removals follow the encode, whose script may read the files. They also come before the
    // refusal check, so style and subtitle files are scheduled for removal even when the source
    // yields no stream.
    if (scriptUsed && !keepIntermediate) {
        createCleanUpJobs(firstCleanUps, tempPath, outputPath, parentJobId);
        createCleanUpJobs(secondCleanUps, tempPath, outputPath, parentJobId);
    }
    // A source an encoder step refused has no stream to mux.
    if (result.size() <= 1 || m_sourceRefused)
        return {};

    // For Xvid and libvpx calls decoderCall is empty by now, so this returns at once.
    cleanUpTempSubtitle(decoderCall, tempPath, outputPath, keepIntermediate, parentJobId);
    if (scriptUsed && !keepIntermediate) {
        emit newCleanUpJob(scriptFile, tempPath, outputPath, newSubJobId(parentJobId));
        createCleanUpJobs(thirdCleanUps, tempPath, outputPath, parentJobId);
        if (!cleanUpFile.isEmpty())
            emit newCleanUpJob(cleanUpFile, tempPath, outputPath, newSubJobId(parentJobId));
    }
    return result;
}

void VideoJobCreator::cleanUpTempSubtitle(const QString &decoderCall, const QString &tempPath,
                                          const QString &outputPath, bool keepIntermediate,
                                          const QString &parentJobId)
{
    if (!decoderCall.startsWith(QLatin1String("mencoder")) || !decoderCall.contains(QLatin1String("-ass")))
        return;
    // The subtitle file is the argument after "-sub", read as the command
    // text reads it, so a quote inside the name cannot move the boundary.
    const QStringList arguments = CommandText::splitArguments(decoderCall);
    // The whole argument must match, so a longer option that merely begins with "-sub" is not
    // mistaken for it. If "-sub" comes last, there is no file to remove.
    const int option = arguments.indexOf(QStringLiteral("-sub"));
    if (option < 0 || option + 1 >= arguments.size())
        return;
    const QString path = arguments.at(option + 1);
    // The name ending restricts the removal to temporary subtitles; a subtitle file with any other
    // name is left alone.
    if (getFileName(path).endsWith(QLatin1String("_tempSubVidrax")) && !keepIntermediate)
        emit newCleanUpJob(path, tempPath, outputPath, newSubJobId(parentJobId));
}

void VideoJobCreator::handlePassthroughCalls(MiscModelJobElement jobElement, QStringList &result,
                                             const QString &first, QStringList videoCalls,
                                             const QStringList &streamFiles, const QString &tagList,
                                             const QString &tempPath, const QString &outputPath,
                                             AvisynthFileGenerator *scriptGenerator, const QString &subtitleQueue,
                                             bool keepIntermediate, const QString &parentJobId)
{
    sendMessage(JOBS, QStringLiteral("handling passthrough video calls,..."));
    QString infos = first;
    infos.replace(passthroughMark, infosMark);
    videoCalls[0] = infos;
    QStringList extractionCalls;
    QStringList encodeCalls;
    splitVideoCalls(videoCalls, extractionCalls, encodeCalls);
    // With no CUSTOM entry in the list the stream is only extracted, and the extraction's own list
    // becomes the result for muxing.
    if (encodeCalls.isEmpty()) {
        result << createVideoExtractJob(extractionCalls, tempPath, outputPath, keepIntermediate, parentJobId);
        return;
    }
    handlePassthroughReencodeCalls(jobElement, result, extractionCalls, encodeCalls, streamFiles, tagList, tempPath,
                                   outputPath, scriptGenerator, subtitleQueue, keepIntermediate, parentJobId);
}

void VideoJobCreator::splitVideoCalls(const QStringList &calls, QStringList &extractionCalls,
                                      QStringList &encodeCalls)
{
    sendMessage(JOBS, QStringLiteral("split video calls into video and extraction calls,..."));
    sendMessage(JOBS, QStringLiteral(" input video calls"), calls);
    extractionCalls.clear();
    encodeCalls.clear();
    for (const QString &call : calls) {
        // The first CUSTOM entry is the border, and a non-empty encodeCalls remembers that it was
        // passed. INFOS, extract, CUSTOM, decoder, encoder splits into two entries and three, the
        // second list starting with its own INFOS entry. The mark must be at the first character,
        // as entries are not trimmed here.
        if (encodeCalls.isEmpty() && call.startsWith(customMark)) {
            QString infos = call;
            infos.replace(customMark, infosMark);
            encodeCalls << infos;
        } else if (encodeCalls.isEmpty()) {
            extractionCalls << call;
        } else {
            encodeCalls << call;
        }
    }
    sendMessage(JOBS, QStringLiteral(" -> extraction calls"), extractionCalls);
    sendMessage(JOBS, QStringLiteral(" -> video calls"), encodeCalls);
}

void VideoJobCreator::handlePassthroughReencodeCalls(MiscModelJobElement jobElement, QStringList &result,
                                                     const QStringList &extractionCalls,
                                                     const QStringList &encodeCalls, const QStringList &streamFiles,
                                                     const QString &tagList, const QString &tempPath,
                                                     const QString &outputPath,
                                                     AvisynthFileGenerator *scriptGenerator,
                                                     const QString &subtitleQueue, bool keepIntermediate,
                                                     const QString &parentJobId)
{
    sendMessage(JOBS, QStringLiteral("handling passthrough for reencode calls,..."));
    // Extraction goes first so that its sub-jobs precede the encode and its file names are known.
    // Its list is not added to result; only the encoded stream reaches the muxing.
    const QStringList extracted =
        createVideoExtractJob(extractionCalls, tempPath, outputPath, keepIntermediate, parentJobId);
    sendMessage(JOBS, QStringLiteral(" toDelete"), extracted);
    if (extracted.isEmpty())
        return; // nothing extracted: the encode would read a file no sub-job writes

    // The extracted file carries the id of the sub-job that wrote it; the
    // encode reads it under that name.
    QString name;
    if (!extracted.isEmpty()
        && splitCallInfos(extracted.first()).value(CallInfo::Encoder) == QLatin1String("extract")) {
        name = getFileName(extracted.last());
        // For parent id "J1" and the name "clip_J1_03_video", the loop below stops after the
        // digits and leaves "J1_03". Searching from the end avoids a match earlier in the name. An
        // empty parent id would match any underscore, so that case takes the other branch.
        const int ownId = name.lastIndexOf(parentJobId + QLatin1Char('_'));
        if (ownId >= 0 && !parentJobId.isEmpty()) {
            // The id is found by the job's own id, whatever that holds,
            // followed by the sub-job's number.
            int end = ownId + parentJobId.size() + 1;
            while (end < name.size() && name.at(end).isDigit())
                ++end;
            name = name.mid(ownId, end - ownId);
        } else {
            // Without the job id in the name, everything up to and including "track_" is dropped,
            // then leading parts until at most four underscores remain: "x_track_1_b_c_d_e_f"
            // becomes "1_b_c_d_e_f" and then "b_c_d_e_f".
            const int track = name.indexOf(QLatin1String("track_"));
            if (track >= 0)
                name = name.mid(track + 6);
            while (name.count(QLatin1Char('_')) > 4)
                name = name.mid(name.indexOf(QLatin1Char('_')) + 1);
        }
    }
    QStringList fileList = firstParts(streamFiles);
    handleCovers(tagList, fileList);
    // This fallback applies only when no name was found above. It is computed after the extraction
    // has drawn its ids: with the counter at 3 it gives number 05.
    QString subId = parentJobId + QLatin1Char('_') + subJobNumber(m_subJobCounter + 2);
    if (!name.isEmpty())
        subId = name;
    sendMessage(JOBS, QStringLiteral(" extractSubJobID"), subId);

    QStringList calls = encodeCalls;
    // The replacement covers the information entry too, and must be done before
    // createVideoEncodingJob splits that entry and takes the script text from it.
    for (QString &call : calls)
        call.replace(QStringLiteral("_SUBJOBID"), QLatin1Char('_') + subId);
    result << createVideoEncodingJob(jobElement, calls, fileList, tempPath, outputPath, false, scriptGenerator,
                                     subtitleQueue, parentJobId);
    if (keepIntermediate)
        return;
    // A "KEEP:" entry is the source's own file and is never deleted.
    QStringList toDelete;
    // Entry 0 is the information entry, not a file. The loop works on copies because the prefixes
    // are stripped in place, and the KEEP: test has to come before that stripping.
    for (QString file : extracted.mid(1)) {
        if (file.startsWith(QLatin1String("KEEP:")))
            continue;
        stripEntryPrefixes(file);
        toDelete << file;
    }
    // Emitted last, since the encode reads the extracted files. It does not depend on the encode's
    // result, so the files are scheduled for removal even if the source was refused.
    createCleanUpJobs(toDelete, tempPath, outputPath, parentJobId);
}
