// The x264 sub-jobs of an encode: the QP file, per-job names of the output,
// stats, MB-tree and OpenCL kernel files, time codes, the decoder | x264
// chain, the rename back of a raw output and the clean-ups.
#include "jobs/creation/VideoJobCreator.h"

#include "calls/mencoder/MencoderDecoderCall.h"
#include "calls/video/VideoCallList.h"
#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/tables/FileTypes.h"
#include "jobs/creation/EncoderSubJobTexts.h"

using namespace EncoderSubJobTexts;

namespace {

// Used in two places: as the prefix of the entry in the call list that holds the content, and as
// the value after --qpfile until applyQpFile puts the real path there.
const QString qpPlaceholder = QStringLiteral("GENERATED_QP_FILE");
// The value after --tcfile-in until handleX264Timecodes replaces it with a file or removes it
// together with the option.
const QString inputTimecodes = QStringLiteral("INPUTTIMECODES");
// Only a kernel cache of exactly this name is replaced per job; another name in the call is left
// as it is.
const QString kernelCacheName = QStringLiteral("x264_lookahead.clbin");

} // namespace

// Finds out whether this call uses a generated QP file and has it written. An empty qpFilePath
// afterwards tells the later steps that there is none; xvid calls end that way too.
void VideoJobCreator::checkForQpFile(QString &qpFilePath, const QStringList &videoCalls, const QString &tempPath,
                                     const QString &outputPath, const QString &parentJobId, bool xvid, int count)
{
    qpFilePath.clear();
    if (xvid)
        return;
    sendMessage(JOBS, QStringLiteral("checking for qp file,..."));
    bool found = false;
    for (const QString &entry : videoCalls)
        found = found || entry.startsWith(qpPlaceholder);
    // count starts at 1, so call number count is at index count - 1; the range is checked here
    // because at() does not allow an index outside the list.
    if (!found || count < 1 || count > videoCalls.size())
        return;
    const QStringList parts = CommandText::splitOutsideQuotes(videoCalls.at(count - 1), CommandText::fieldSeparator());
    // The planned name of the QP file is the second field of the call. A call with one field has
    // none and leaves the path empty.
    if (parts.size() > 1) {
        qpFilePath = parts.at(1);
        handleX264QpFile(qpFilePath, videoCalls, tempPath, outputPath, parentJobId);
    }
}

// qpFilePath goes in as the planned name and comes out as the quoted name that is really written,
// or empty if there is nothing to write or the path cannot be quoted.
void VideoJobCreator::handleX264QpFile(QString &qpFilePath, const QStringList &videoCalls, const QString &tempPath,
                                       const QString &outputPath, const QString &parentJobId)
{
    sendMessage(JOBS, QStringLiteral("handle x264 qp-file,..."));
    QString path = unquotePath(qpFilePath);
    if (path.isEmpty()) {
        sendMessage(JOBS, QStringLiteral(" -> qp-file is empty, nothing to do,.."));
        qpFilePath.clear();
        return;
    }
    // Every written file carries the id of the sub-job that writes it.
    const QString id = newSubJobId(parentJobId);
    if (path.endsWith(QLatin1String(".qp")))
        path = withIdBeforeSuffix(path, id);
    sendMessage(JOBS, QStringLiteral(" -> adding qp-file generation job"));
    // Shortened first and quoted last, so that the quotes enclose the final name.
    path = quotePath(shortFileName(path));
    if (path.isEmpty()) {
        refuseSource();
        qpFilePath.clear();
        return;
    }
    QString content;
    const QString entryMark = qpPlaceholder + QLatin1Char(':');
    // The first and the last entry are left out: with four calls the indexes 1 and 2 are looked
    // at. The first match supplies the content.
    for (int i = 1; i + 1 < videoCalls.size(); ++i) {
        if (videoCalls.at(i).startsWith(entryMark)) {
            content = videoCalls.at(i);
            content.remove(entryMark);
            // The list keeps the lines of the file in one text, parted by the field separator; the
            // file needs one entry per line.
            content.replace(CommandText::fieldSeparator(), QStringLiteral("\n"));
            break;
        }
    }
    emit newCreateJob(path + CommandText::listSeparator() + content, tempPath, outputPath, id);
    qpFilePath = path;
}

// Builds one x264 pass. The steps depend on each other: createX264JobOutput draws the pass ids
// that the names of the kernel and stats files need, and the call must be in its final form before
// it is joined with the decoder. The call is a copy and is changed step by step; the ids and the
// result go back to the caller, who hands them in again for the next pass.
void VideoJobCreator::createX264Job(QString call, int count, const QStringList &infos, QStringList &result,
                                    const QString &decoderCall, const QString &qpFilePath, QString &firstPassId,
                                    QString &secondPassId, const QString &tempPath, const QString &outputPath,
                                    bool keepIntermediate, const QString &parentJobId)
{
    sendMessage(JOBS, QStringLiteral("createX264Job,..."));
    sendMessage(JOBS, QStringLiteral(" decodeCall"), decoderCall);
    if (callArguments(call).isEmpty()) {
        refuseSource();
        return;
    }
    const bool qpUsed = !qpFilePath.isEmpty();
    // Comes first, as it may request the time-code file that this call then reads; that job has to
    // be asked for before the encode.
    handleX264Timecodes(call, infos, result, tempPath, outputPath, parentJobId);

    bool renameBack = false;
    QString plannedOutput;
    QString taggedOutput;
    QString firstPassFile;
    createX264JobOutput(call, count, secondPassId, firstPassId, infos, result, renameBack, parentJobId, plannedOutput,
                        taggedOutput, firstPassFile);
    applyQpFile(qpFilePath, call);
    const QString kernelFile = createX264JobOpenCL(call, tempPath, firstPassId, secondPassId);

    bool statsUsed = false;
    QString statsFile;
    // Only the file name is searched, so a folder with ".stats" in its name does not count.
    // Without a first pass id there is nothing to name the file after, and the stats file is left
    // alone.
    const QString statsValue = valueOf(arguments(call), QStringLiteral("--stats"));
    if (statsValue.mid(fileNameStart(statsValue)).contains(QLatin1String(".stats"), Qt::CaseInsensitive) && !firstPassId.isEmpty()) {
        createX264JobStats(call, statsFile, firstPassId);
        statsUsed = true;
    }

    QString fullCall;
    // With x264 as its own decoder there is one process, so the options of both calls are merged;
    // otherwise the decoder feeds x264 as the next tool in a chain.
    if (decoderCall.startsWith(QLatin1String("x264"))) {
        fullCall = adjustForX264Decoding(call, infos, decoderCall);
    } else {
        // The decoder delivers frames at a constant rate already.
        QStringList args = arguments(call);
        if (args.contains(QStringLiteral("--force-cfr"))) {
            removeOption(args, QStringLiteral("--force-cfr"), false);
            call = joined(args);
        }
        fullCall = followedByNextTool(decoderCall, call);
    }
    // The steps above return nothing on failure but refuse the source; this one check keeps the
    // encode from being requested with a broken call.
    if (sourceRefused())
        return;
    createX264JobCreate(call, fullCall, firstPassId, secondPassId, infos.value(CallInfo::FrameCountAndRate),
                        outputPath, tempPath, renameBack, taggedOutput, plannedOutput, parentJobId, qpUsed, qpFilePath,
                        statsUsed, statsFile, keepIntermediate);

    // Set only by a first pass that writes a real file. Other passes have no intermediate stream
    // and end here.
    if (firstPassFile.isEmpty())
        return;
    if (!keepIntermediate) {
        emit newCleanUpJob(firstPassFile, tempPath, outputPath, newSubJobId(parentJobId));
        if (!kernelFile.isEmpty())
            emit newCleanUpJob(kernelFile, tempPath, outputPath, newSubJobId(parentJobId));
    } else if (firstPassFile.endsWith(QLatin1String(".264"))) {
        // The current id is read before the rename job draws its own: "film.264" becomes, for
        // example, "film_inter_7_3.264".
        const QString to = withTextBeforeSuffix(firstPassFile, QStringLiteral("_inter_") + subJobId(parentJobId));
        emit newRenameJob(firstPassFile, to, tempPath, outputPath, newSubJobId(parentJobId));
    }
}

// Decides which time codes are muxed and which x264 reads. If x264 writes a file through
// --tcfile-out, that one is listed in the result; otherwise it is the source's, if it has any.
// What x264 reads through --tcfile-in is settled after that.
void VideoJobCreator::handleX264Timecodes(QString &call, const QStringList &infos, QStringList &result,
                                          const QString &tempPath, const QString &outputPath,
                                          const QString &parentJobId)
{
    QStringList args = arguments(call);
    const QString sourceTimecodes = infos.value(CallInfo::Timecodes);
    const int tcOut = args.indexOf(QStringLiteral("--tcfile-out"));
    const bool readsInputTimecodes = hasOptionValue(args, QStringLiteral("--tcfile-in"), inputTimecodes);
    // An option at the very end has no file name after it and is treated as if it were not there.
    if (tcOut < 0 || tcOut + 1 >= args.size()) {
        if (!sourceTimecodes.isEmpty())
            setTimecodeFile(tempPath, outputPath, result, infos, parentJobId);
    } else {
        const QString tc = args.at(tcOut + 1);
        // For mp4 a file that is not NHML yet is listed for conversion: "/tmp/a.txt" gives
        // "TIMECODE:CONVERT:/tmp/a.txt.nhml", for other containers "TIMECODE:/tmp/a.txt".
        const QString entry = infos.value(CallInfo::Container) == QLatin1String("mp4")
                                      && !tc.endsWith(QLatin1String("nhml"), Qt::CaseInsensitive)
                                  ? QStringLiteral("TIMECODE:CONVERT:") + tc + QStringLiteral(".nhml")
                                  : QStringLiteral("TIMECODE:") + tc;
        // Further passes come through here with the same result list, and the file must be listed
        // just once.
        if (!result.contains(entry))
            result.append(entry);
        if (readsInputTimecodes && !sourceTimecodes.isEmpty()) {
            // x264 still needs the source's time codes written to a file, but
            // the file x264 writes is the one to mux.
            const QString path = timecodeFilePath(tempPath, parentJobId);
            const QStringList entries{QStringLiteral("TIMECODE:") + path, QStringLiteral("TIMECODE:CONVERT:") + path};
            // Has to be read before setTimecodeFile adds its entry, or an entry that was there
            // before could not be told from the new one and would be removed with it. Both forms
            // are checked, since the entry can be listed either way.
            const bool listed = result.contains(entries.at(0)) || result.contains(entries.at(1));
            setTimecodeFile(tempPath, outputPath, result, infos, parentJobId);
            if (!listed) {
                for (const QString &own : entries)
                    result.removeAll(own);
            }
        }
    }
    if (!readsInputTimecodes)
        return;
    // x264 cannot read a placeholder: it reads the file the job writes, or
    // without time codes the option goes.
    if (sourceTimecodes.isEmpty())
        removeOptionPair(args, QStringLiteral("--tcfile-in"), inputTimecodes);
    else
        replaceArgument(args, inputTimecodes, timecodeFilePath(tempPath, parentJobId));
    QString error;
    const QString text = joined(args, &error);
    // Null, unlike empty, means that the arguments could not be joined. The call then stays
    // unchanged and the source is refused.
    if (text.isNull()) {
        sendMessage(ERROR, error);
        refuseSource();
        return;
    }
    call = text;
}

// Sorts the call into one of three cases. A first pass with a real file gets an id and a file to
// remove later; a pass writing to the null output gets only an id; anything else is the final
// encode, whose output is renamed per job. A --pass 1 call with count 4 and a real file is handled
// as a final encode.
void VideoJobCreator::createX264JobOutput(QString &call, int count, QString &secondPassId, QString &firstPassId,
                                          const QStringList &infos, QStringList &result, bool &renameBack,
                                          const QString &parentJobId, QString &plannedOutput,
                                          QString &taggedOutput, QString &firstPassFile)
{
    sendMessage(JOBS, QStringLiteral("createX264JobOutput,..."));
    const QStringList args = arguments(call);
    const QString output = valueOf(args, QStringLiteral("--output"));
    const bool toNull = isNullOutput(output);
    const bool firstWithFile = hasOptionValue(args, QStringLiteral("--pass"), QStringLiteral("1")) && !toNull && count != 4;
    if (firstWithFile) {
        firstPassFile = output;
        sendMessage(JOBS, QStringLiteral(" delete1st"), firstPassFile);
        firstPassId = newSubJobId(parentJobId);
        sendMessage(JOBS, QStringLiteral(" firstPassID"), firstPassId);
        return;
    }
    if (toNull) {
        firstPassId = newSubJobId(parentJobId);
        return;
    }
    // Only a raw final output is renamed back to its planned name once x264 is done.
    renameBack = isRawVideoFile(infos.value(CallInfo::Output));
    plannedOutput = quotePath(output);
    // Starts out equal to the planned name; adjustForSecondPass can change it through the
    // reference.
    taggedOutput = plannedOutput;
    if (!adjustForSecondPass(call, parentJobId, secondPassId, result, plannedOutput, taggedOutput)) {
        refuseSource();
        return;
    }
    taggedOutput = quotePath(taggedOutput);
}

// Puts the real QP file into the call, or takes the option out if none was written: x264 would
// otherwise try to open a file named like the placeholder. A call without --qpfile is not touched.
void VideoJobCreator::applyQpFile(const QString &qpFilePath, QString &call)
{
    QStringList args = arguments(call);
    if (!args.contains(QStringLiteral("--qpfile")))
        return;
    if (qpFilePath.isEmpty()) {
        removeOptionPair(args, QStringLiteral("--qpfile"), qpPlaceholder);
    } else {
        QString path = unquotePath(qpFilePath);
        const QString shortened = shortFileName(qpFilePath);
        // shortFileName reports failure by returning a marker text, so the result has to be
        // compared with it before it is used as a name.
        if (shortened == autoShortenNeeded()) {
            // x264 would look for a file of that name.
            sendMessage(ERROR, QStringLiteral("FIX ME(14), please report"));
            refuseSource();
        } else {
            path = shortened;
        }
        replaceArgument(args, qpPlaceholder, path);
    }
    call = joined(args);
}

// Gives the kernel cache a file of its own and returns its path for the clean-up; an empty result
// means that the call was left as it was. One of the two ids must be set, so this has to follow
// createX264JobOutput.
QString VideoJobCreator::createX264JobOpenCL(QString &call, const QString &tempPath, const QString &firstPassId,
                                             const QString &secondPassId)
{
    QStringList args = arguments(call);
    // The generator names the kernel cache x264_lookahead.clbin (in the
    // user's cache folder); each job gets its own file instead.
    const int at = args.indexOf(QStringLiteral("--opencl-clbin"));
    if (at < 0 || at + 1 >= args.size() || getWholeFileName(args.at(at + 1)) != kernelCacheName)
        return QString();
    // The id of the first pass goes first, so that a later pass that is handed the same id names
    // the same file; the other id serves when there was no first pass.
    QString id = firstPassId.trimmed();
    if (id.isEmpty())
        id = secondPassId.trimmed();
    if (id.isEmpty()) {
        sendMessage(ERROR, tr("No x264 job could be made for this input: its encoding step has no id."));
        return QString();
    }
    // For id 7_2 this is x264_lookahead_7_2.clbin in the temporary folder.
    const QString kernelFile = inFolder(tempPath, QStringLiteral("x264_lookahead_") + id + QStringLiteral(".clbin"));
    const QString generated = args.at(at + 1);
    // Goes through the whole call, since the option may occur more than once; only pairs with the
    // value found above are changed, and the loop ends one early because it reads i + 1.
    for (int i = 0; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--opencl-clbin") && args.at(i + 1) == generated)
            args[i + 1] = kernelFile;
    }
    call = joined(args);
    return kernelFile;
}

// Names the stats file after the first pass, in the call and in statsFile alike. The clean-up
// later works with statsFile, so the two must not drift apart.
void VideoJobCreator::createX264JobStats(QString &call, QString &statsFile, const QString &firstPassId)
{
    sendMessage(JOBS, QStringLiteral("create x264 job stats called,..."));
    statsFile = quotePath(valueOf(arguments(call), QStringLiteral("--stats")));
    adjustStatsFileName(call, statsFile, firstPassId);
}

// Merges both x264 calls into one. The first field of the decoder call is the program with its
// options, the second the input. "x264 --video-filter resize:640,480" with the input "in.mkv" and
// the call "x264 --sar 1:1 --crf 20 -" gives "x264 --video-filter resize:640,480 --crf 20 in.mkv".
QString VideoJobCreator::adjustForX264Decoding(const QString &call, const QStringList &infos,
                                               const QString &decoderCall)
{
    const QStringList parts = CommandText::splitOutsideQuotes(decoderCall, CommandText::fieldSeparator());
    QStringList args = arguments(call);
    if (args.isEmpty())
        return QString();
    // Only raw input needs its size told; x264 reads the rest itself.
    if (!isRawVideoFile(infos.value(CallInfo::Input)))
        removeOption(args, QStringLiteral("--input-res"), true);
    if (parts.value(0).contains(QLatin1String("resize:")))
        removeOption(args, QStringLiteral("--sar"), true);
    args.removeFirst(); // the program, which the decoder part names
    // A final "-" makes x264 read from the pipe. There is no pipe here, and the real input is
    // appended below instead.
    if (!args.isEmpty() && args.last() == QLatin1String("-"))
        args.removeLast();
    QString full = parts.value(0).trimmed();
    const QString options = joined(args);
    if (!options.isEmpty())
        full += QLatin1Char(' ') + options;
    const QString input = parts.value(1).trimmed();
    if (!input.isEmpty())
        full += QLatin1Char(' ') + input;
    return full;
}

// Removes an option together with the values behind it, wherever it occurs. With the end mark
// "--", removing "--a" from "x264 --a 1 2 --b 3" leaves "x264 --b 3". An empty end mark removes
// the option alone and keeps what follows.
void VideoJobCreator::removeOptionWithValue(QString &text, const QString &option, const QString &endMark)
{
    QStringList args = arguments(text);
    const QString option_ = option.trimmed();
    const QString end = endMark.trimmed();
    if (args.isEmpty() || option_.isEmpty() || !args.contains(option_))
        return;
    // The option and the arguments after it, up to the next that begins
    // with the end mark.
    for (int at = args.indexOf(option_); at >= 0; at = args.indexOf(option_, at)) {
        args.removeAt(at);
        while (at < args.size() && !(end.isEmpty() || args.at(at).startsWith(end)))
            args.removeAt(at);
    }
    text = joined(args);
}

// Sends the jobs of one pass in the order they depend on: encode, rename back, clean-up. The
// options are read from call and not from fullCall, which holds the decoder's arguments too.
void VideoJobCreator::createX264JobCreate(const QString &call, const QString &fullCall, const QString &firstPassId,
                                          const QString &secondPassId, const QString &length,
                                          const QString &outputPath, const QString &tempPath, bool renameBack,
                                          const QString &taggedOutput, const QString &plannedOutput,
                                          const QString &parentJobId, bool qpUsed, const QString &qpFilePath,
                                          bool statsUsed, const QString &statsFile, bool keepIntermediate)
{
    sendMessage(JOBS, QStringLiteral("createX264JobCreate:\r\nelement"), call);
    sendMessage(JOBS, QStringLiteral(" decode call"), fullCall);
    sendMessage(JOBS, QStringLiteral(" firstPassID"), firstPassId);
    sendMessage(JOBS, QStringLiteral(" rename"), renameBack);
    sendMessage(JOBS, QStringLiteral(" qpFile"), qpUsed);
    sendMessage(JOBS, QStringLiteral(" stats"), statsUsed);
    sendMessage(JOBS, QStringLiteral(" statsFile"), statsFile);
    sendMessage(JOBS, QStringLiteral(" keepIntermediate"), keepIntermediate);
    // The id of the second pass wins if there is one; it is the one that belongs to the final
    // output.
    emit newVideoJob(fullCall, length, tempPath, outputPath, secondPassId.isEmpty() ? firstPassId : secondPassId,
                     QString());
    if (renameBack)
        emit newRenameJob(taggedOutput, plannedOutput, tempPath, outputPath, newSubJobId(parentJobId));
    // Stands after the rename, so keeping intermediate files stops only the clean-ups; the output
    // still gets its planned name.
    if (keepIntermediate) {
        sendMessage(JOBS, QStringLiteral(" not removing stats&mbtree (keepIntermediate is active)"));
        return;
    }
    const QStringList args = arguments(call);
    // A first pass cleans up nothing, because the next pass still reads its stats and QP file. A
    // call with neither pass 1 nor pass 2 is cleaned up like a single pass.
    if (hasOptionValue(args, QStringLiteral("--pass"), QStringLiteral("2")))
        cleanUpAfterSecondPass(call, statsUsed, statsFile, qpUsed, qpFilePath, tempPath, outputPath, parentJobId);
    else if (!hasOptionValue(args, QStringLiteral("--pass"), QStringLiteral("1")))
        cleanUpAfterSinglePass(call, qpUsed, qpFilePath, tempPath, outputPath, parentJobId);
}

// Removes what both passes shared. The MB-tree file is tied to the stats file, so it is looked at
// only if stats were used; the QP file is handled apart from that.
void VideoJobCreator::cleanUpAfterSecondPass(const QString &call, bool statsUsed, const QString &statsFile,
                                             bool qpUsed, const QString &qpFilePath, const QString &tempPath,
                                             const QString &outputPath, const QString &parentJobId)
{
    if (statsUsed) {
        emit newCleanUpJob(statsFile, tempPath, outputPath, newSubJobId(parentJobId));
        const QStringList args = arguments(call);
        // The installed x264 keeps MB-tree on in the veryfast and faster
        // presets; only ultrafast and superfast switch it off.
        struct Rule {
            bool matches;
            const char *message;
            bool removed;
        };
        // The first rule that matches decides, so the order carries the meaning: "--preset
        // ultrafast --mbtree" hits the first rule and removes the file, "--preset superfast" alone
        // does not, and "--preset veryfast" falls through to the last rule, which matches
        // anything.
        const Rule rules[] = {
            {args.contains(QStringLiteral("--mbtree")) || args.contains(QStringLiteral("--mb-tree")),
             " MBtree needs to be removed (explicit)", true},
            {hasOptionValue(args, QStringLiteral("--preset"), QStringLiteral("ultrafast")),
             " No mbtree to remove(ultrafast)", false},
            {hasOptionValue(args, QStringLiteral("--preset"), QStringLiteral("superfast")),
             " No mbtree to remove(superfast)", false},
            {args.contains(QStringLiteral("--no-mbtree")), " No mbtree to remove(no-mbtree)", false},
            {true, " MBtree needs to be removed (default)", true}};
        for (const Rule &rule : rules) {
            if (!rule.matches)
                continue;
            sendMessage(JOBS, QLatin1String(rule.message));
            // The suffix has to go inside the quotes, so the name is unquoted, extended and quoted
            // again: "/tmp/a.stats" gives "/tmp/a.stats.mbtree".
            if (rule.removed)
                emit newCleanUpJob(quotePath(unquotePath(statsFile) + QStringLiteral(".mbtree")), tempPath,
                                   outputPath, newSubJobId(parentJobId));
            break;
        }
    }
    if (qpUsed) {
        sendMessage(JOBS, QStringLiteral(" removing qp-file,..)"));
        emit newCleanUpJob(qpFilePath, tempPath, outputPath, newSubJobId(parentJobId));
    }
}

// A single pass leaves no stats or MB-tree file for this to remove, only the QP file if one was
// written.
void VideoJobCreator::cleanUpAfterSinglePass(const QString &call, bool qpUsed, const QString &qpFilePath,
                                             const QString &tempPath, const QString &outputPath,
                                             const QString &parentJobId)
{
    Q_UNUSED(call) // the QP file is the job's own, however x264 gets its input
    if (qpUsed)
        emit newCleanUpJob(qpFilePath, tempPath, outputPath, newSubJobId(parentJobId));
}
