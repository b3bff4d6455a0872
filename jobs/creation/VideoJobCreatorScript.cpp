// The script sub-job of an encode: the script file, the burned-in
// subtitles it reads, its time-code file and the index files of its inputs.
#include "jobs/creation/VideoJobCreator.h"

#include "avisynth/AvisynthFileGenerator.h"
#include "calls/video/VideoCallList.h"
#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextFiles.h"
#include "core/messaging/Messaging.h"
#include "jobs/creation/EncoderSubJobTexts.h"

using namespace EncoderSubJobTexts;

namespace {

// Stands in for the job id while cachePath builds the name of an index file; createScriptJob then
// puts the parent job id in its place.
const QString scriptIdMark = QStringLiteral("SCRIPTID_:_");
// What an .ass file without a play resolution is measured against.
const QString defaultPlayResX = QStringLiteral("384");
const QString defaultPlayResY = QStringLiteral("288");

// Only the file name is taken over, so the result lies in the temporary folder wherever the source
// is.
QString inTempFolder(const QString &tempPath, const QString &path)
{
    return inFolder(tempPath, getWholeFileName(path));
}

// Reads a number leniently: " 1920 " gives "1920", while an empty text, "0", "-5" and "abc" give
// the fallback. The value is written anew, so no spaces or leading zeros get through.
QString positiveNumber(const QString &text, const QString &fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok && value > 0 ? QString::number(value) : fallback;
}

// A syntax error is reported but does not stop the conversion: what srtToAss returned is handed
// back, and the caller decides by whether it is empty. The first subtitle field serves only to
// name the file in the message.
QString convertWithResolution(const QString &srtText, const QStringList &subtitleFields, const QString &styleBlock,
                              const QString &playResX, const QString &playResY)
{
    QString syntaxLine;
    const QString ass = srtToAss(srtText, styleBlock, playResX, playResY, &syntaxLine);
    if (!syntaxLine.isEmpty())
        sendMessage(ERROR, QObject::tr("SyntaxError in %1:\n%2").arg(subtitleFields.value(0), syntaxLine));
    return ass;
}

} // namespace

// Requests the files an encode reads, in this order: subtitles, script, time codes, index files.
// The subtitles have to come first, since they change the paths inside scriptText, which is sent
// as the script's content right after. Failures are reported through refuseSource, not by a return
// value, so the caller has to ask sourceRefused.
void VideoJobCreator::createScriptJob(MiscModelJobElement jobElement, QString &scriptFilePath, QString &scriptText,
                                      QStringList &styleFiles, QStringList &subtitleFiles, QStringList &cacheFiles,
                                      QString &cleanUpFile, const QStringList &videoCalls, const QStringList &infos,
                                      const QString &inputFileName, const QString &tempPath,
                                      const QString &outputPath, AvisynthFileGenerator *scriptGenerator,
                                      const QString &subtitleQueue, const QString &parentJobId)
{
    sendMessage(JOBS, QStringLiteral("Creating avisynth script,.."));
    // Cleared before anything can fail, so that an early return does not leave names of an earlier
    // run in the caller's lists.
    styleFiles.clear();
    subtitleFiles.clear();
    cacheFiles.clear();
    cleanUpFile.clear();
    scriptFilePath =
        inFolder(tempPath, QStringLiteral("encodingTempAvisynthSkript_") + parentJobId + QStringLiteral(".avs"));
    // With fewer than two calls this is empty, which counts as neither ffmpeg nor mencoder, so
    // distributor() is taken out of the script then too.
    const QString decoderCall = videoCalls.value(1);
    if (!decoderCall.startsWith(QLatin1String("ffmpeg")) && !decoderCall.startsWith(QLatin1String("mencoder")))
        scriptText.remove(QStringLiteral("distributor()"));
    if (!subtitleQueue.isEmpty() && scriptGenerator) {
        prepareScriptSubtitles(infos, scriptText, inputFileName, tempPath, outputPath, subtitleFiles, styleFiles,
                               subtitleQueue, scriptGenerator, parentJobId);
        // A refusal means that a subtitle path could not be put into the script; going on would
        // request a script that names the wrong file.
        if (sourceRefused())
            return;
    }
    // An empty result means that the path cannot be written in quotes, and a create job needs it
    // in front of the content.
    const QString quotedScript = quotePath(scriptFilePath);
    if (quotedScript.isEmpty()) {
        refuseSource();
        return;
    }
    emit newCreateJob(quotedScript + CommandText::listSeparator() + scriptText, tempPath, outputPath,
                      newSubJobId(parentJobId));

    // Does two things: it names the time-code file to write now and tells the caller which file to
    // clean up later. Empty means that there is none.
    cleanUpFile = infos.value(CallInfo::TimecodeFile).trimmed();
    if (!cleanUpFile.isEmpty()) {
        // carriedContent can refuse the source, so this is checked before its result is sent as
        // the content of a file.
        const QString carried = carriedContent(cleanUpFile, infos.value(CallInfo::Timecodes));
        if (sourceRefused())
            return;
        emit newCreateJob(quotePath(cleanUpFile) + CommandText::listSeparator() + carried, tempPath, outputPath,
                          newSubJobId(parentJobId));
    }

    const QStringList inputs = infos.value(CallInfo::FilesToIndex).split(QStringLiteral(" ?=? "));
    sendMessage(JOBS, QStringLiteral(" generating cache files"), inputs);
    // Without a generator there is no one to ask for index calls; the script and the time codes
    // have been requested by then.
    if (!scriptGenerator)
        return;
    for (const QString &rawInput : inputs) {
        const QString input = rawInput.trimmed();
        // Splitting an empty list of files gives one empty entry, which is dropped here.
        if (input.isEmpty())
            continue;
        QString cache = AvisynthFileGenerator::cachePath(scriptGenerator->useDGDecodeNV(),
                                                         scriptGenerator->useDGDecode(), input, tempPath,
                                                         scriptIdMark);
        // The parent job id is used and not the id of the indexing job, so the names depend on
        // nothing that is drawn later.
        cache.replace(scriptIdMark, parentJobId);
        cacheFiles.append(cache);
        sendMessage(JOBS, QStringLiteral("  cacheFile:"), cache);
        const QString id = newSubJobId(parentJobId);
        const QString call = scriptGenerator->getIndexCall(input, cache);
        // An empty call means that the input cannot be indexed. The source is refused and the
        // inputs after it are not looked at; index jobs requested before stay requested.
        if (call.isEmpty()) {
            refuseSource();
            return;
        }
        // The output folder passed on is that of the index file, not the outputPath of the encode.
        emit newIndexingJob(call, jobElement.useBadIndex, tempPath, getFolder(cache), id);
    }
}

// For each subtitle to burn in, requests the files and points the script at them. Either the text
// is converted to one .ass file, or the SRT is copied and a style file is written next to it. In
// both cases the script is changed first and the jobs follow, so a path that the script cannot
// take leaves no job for that file.
void VideoJobCreator::prepareScriptSubtitles(const QStringList &infos, QString &scriptText,
                                             const QString &inputFileName, const QString &tempPath,
                                             const QString &outputPath, QStringList &subtitleFiles,
                                             QStringList &styleFiles, const QString &subtitleQueue,
                                             AvisynthFileGenerator *scriptGenerator, const QString &parentJobId)
{
    if (!scriptGenerator)
        return;
    const bool toAss = infos.value(CallInfo::Srt2AssForEmbedding) == QLatin1String("true");
    // The size of the video serves as play resolution; a missing or unusable value falls back on
    // its own, so width and height are checked separately.
    const QString playResX = positiveNumber(infos.value(CallInfo::Width), defaultPlayResX);
    const QString playResY = positiveNumber(infos.value(CallInfo::Height), defaultPlayResY);
    const QStringList entries = subtitleQueue.split(CommandText::listSeparator());
    for (const QString &entry : entries) {
        const QStringList fields = entry.split(CommandText::subListSeparator());
        // Only entries marked "true" are burned in. A match also proves that there are at least
        // two fields, which makes fields.at(0) valid below.
        if (fields.value(1) != QLatin1String("true"))
            continue;
        const QString style = scriptGenerator->srtStyleFor(inputFileName, fields.at(0)).trimmed();
        if (style.isEmpty())
            continue;
        // The first part is a file name, the second the style block that goes into the .ass or the
        // style file.
        const QStringList styleParts = style.split(CommandText::subListSeparator());
        const QString styleBlock = styleParts.value(1);
        // The id the next sub-job gets; the files are named after it.
        const QString next = parentJobId + QLatin1Char('_') + subJobNumber(subJobCounter() + 1);

        if (toAss) {
            // For "/subs/a.srt" and a next id of 7_3 the target is a_7_3.ass in the temporary
            // folder.
            const QString src = fields.at(0);
            const QString dst = inTempFolder(tempPath, withoutSuffix(src) + QLatin1Char('_') + next
                                                           + QStringLiteral(".ass"));
            const QString ass = convertWithResolution(readTextFrom(src, QStringLiteral("auto")), fields, styleBlock,
                                                      playResX, playResY);
            // With an empty conversion nothing has been sent or changed yet and no id was drawn,
            // so the SRT way below can still use the same next id.
            if (!ass.isEmpty()) {
                if (!replaceScriptPath(scriptText, src, dst)) {
                    sendMessage(ERROR, tr("The script cannot name %1.").arg(dst));
                    refuseSource();
                    return;
                }
                subtitleFiles.append(dst);
                emit newCreateJob(quotePath(dst) + CommandText::listSeparator() + ass, tempPath, outputPath,
                                  newSubJobId(parentJobId));
                continue;
            }
            // The script then burns in the SRT with its style file instead
            // of naming an .ass file that nothing writes.
            sendMessage(ERROR, tr("Couldn't convert content of %1 to .ass!").arg(src));
        }

        // Cutting the last suffix off gives the subtitle file, for example a.srt from a.srt.style.
        // It is this path that the script is searched for.
        const QString src = withoutSuffix(styleParts.value(0));
        const QString dst = inTempFolder(tempPath, withIdBeforeSuffix(src, next));
        if (!replaceScriptPath(scriptText, src, dst)) {
            sendMessage(ERROR, tr("The script cannot name %1.").arg(dst));
            refuseSource();
            return;
        }
        // This job draws the id the copy is named after, so it must be the first to call
        // newSubJobId in this round.
        emit newCopyJob(src, dst, tempPath, outputPath, newSubJobId(parentJobId));
        subtitleFiles.append(dst);
        // The style file belongs to the copied SRT by name: a_7_3.srt goes with a_7_3.srt.style.
        // Its own job has a later id, which does not show in the name.
        const QString styleFile = dst + QStringLiteral(".style");
        styleFiles.append(styleFile);
        emit newCreateJob(quotePath(styleFile) + CommandText::listSeparator() + styleBlock, tempPath, outputPath,
                          newSubJobId(parentJobId));
    }
}

// No infos of a video are at hand here, so the play resolution is the default 384 x 288; the same
// text converted for burning in can get other sizes.
QString VideoJobCreator::convertSrtToAss(const QString &srtText, const QStringList &subtitleFields,
                                         const QString &styleBlock)
{
    return convertWithResolution(srtText, subtitleFields, styleBlock, defaultPlayResX, defaultPlayResY);
}
