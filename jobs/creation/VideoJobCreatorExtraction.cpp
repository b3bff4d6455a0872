/*
 * Turns a list of extraction calls into sub-job requests, sent out as signals, and returns the
 * names and marked entries that later steps work with. createVideoExtractJob walks the calls in
 * order and picks a handler by prefix, while one ExtractionState carries what earlier entries set:
 * infos, length, meta file id, a seen mkvmerge call and the result. Order matters twice: an INFOS
 * entry has to precede the calls that use its values, and file names are built from a running
 * sub-job counter, so drawing an id too early or too late breaks the link between a file and its
 * job. A separate entry point extracts the attachments of a Matroska input into a folder of their
 * own.
 */
#include "jobs/creation/VideoJobCreator.h"
#include "jobs/creation/EncoderSubJobTexts.h"
#include "jobs/creation/OutputReservations.h"

#include "calls/muxing/MatroskaTagXml.h"
#include "calls/video/VideoCallList.h"
#include "core/CommandText.h"
#include "core/helpers/CheckedNumbers.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/tables/FileTypes.h"

#include <QDir>
#include <QFileInfo>

using EncoderSubJobTexts::withTextBeforeSuffix;

namespace {

// Prefix of the entry that carries the infos of the input; such an entry is read, not run.
const QString infosMark = QStringLiteral("INFOS ### ");

// The name a tool writes for sub-job id: the id in place of "_JOBID", or
// "_" + id before the extension. The re-muxing step finds the file by the
// same rule.
QString withSubJobId(const QString &path, const QString &id)
{
    // The underscore belongs to the mark and goes with it: for id 7_2, "a_JOBID.264" becomes
    // "a7_2.264", while "a.264" becomes "a_7_2.264".
    if (path.contains(QLatin1String("_JOBID"))) {
        QString result = path;
        return result.replace(QStringLiteral("_JOBID"), id);
    }
    return withTextBeforeSuffix(path, QLatin1Char('_') + id);
}

QString joinPath(const QString &folder, const QString &name)
{
    // Without a folder the name stays relative; putting a slash before it would point it at the
    // root.
    if (folder.isEmpty())
        return name;
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// The folder of a path as written, without resolving anything; empty when
// the path has none.
QString folderPart(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    // A slash at position 0 is kept, so that a file in the root is told apart from one without a
    // folder: "/a.mkv" gives "/", "/x/a.mkv" gives "/x" and "a.mkv" gives an empty text.
    return slash < 0 ? QString() : path.left(slash == 0 ? 1 : slash);
}

// True when the stretch asks for no change or is unknown. The texts are compared exactly, so
// callers trim the value first.
bool noStretch(const QString &stretch)
{
    return stretch.isEmpty() || stretch == QLatin1String("1/1") || stretch == QLatin1String("?")
           || stretch == QLatin1String("0");
}

// Writes the stretch factor into the file name. The slash of the factor has to go, since it would
// split the name into folders: "clip.264" with 16/15 becomes "clip_VdxMkvStretch16-15V.264".
QString stretchTagged(const QString &file, const QString &stretch)
{
    QString factor = stretch;
    factor.replace(QLatin1Char('/'), QLatin1Char('-'));
    return withTextBeforeSuffix(file, QStringLiteral("_VdxMkvStretch") + factor + QLatin1Char('V'));
}

// An attachment's stored name as a plain file name: no folders, no control
// characters; empty when nothing usable is left.
QString attachmentBaseName(const QString &stored)
{
    // Without a slash lastIndexOf gives -1, so the cut starts at 0 and the whole name is kept;
    // "../fonts/a.ttf" gives "a.ttf".
    QString name = stored.mid(stored.lastIndexOf(QLatin1Char('/')) + 1);
    QString cleaned;
    for (const QChar c : qAsConst(name)) {
        // Format characters are dropped too: they are invisible, and some of them change the order
        // in which a name is displayed.
        if (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format)
            cleaned += c;
    }
    // Trimming and the test for dot names come after the filter, because dropping characters can
    // leave outer spaces or turn a name into "..".
    cleaned = cleaned.trimmed();
    if (cleaned == QLatin1String(".") || cleaned == QLatin1String(".."))
        return QString();
    return cleaned;
}

} // namespace

// Exchanges a path inside a finished command line and tells whether it was found. The quoted form
// is tried first as plain text, which leaves the rest of the call as it was; just when that fails
// is the call taken apart into arguments and joined again.
bool VideoJobCreator::replacePathInCall(QString &call, const QString &from, const QString &to)
{
    if (from.isEmpty())
        return false;
    const QString quotedFrom = quotePath(from);
    // An empty quoted form has to be ruled out first, since every text contains the empty text.
    if (!quotedFrom.isEmpty() && call.contains(quotedFrom)) {
        call.replace(quotedFrom, quotePath(to));
        return true;
    }
    // Otherwise the call is read argument by argument: a part whose argument
    // is the path, or ends with it after "id:" or "=", is written anew.
    QStringList parts = CommandText::splitOutsideQuotes(call, CommandText::chainSeparator());
    bool found = false;
    for (QString &part : parts) {
        QString error;
        QStringList arguments = CommandText::splitArguments(part, &error);
        bool changed = false;
        for (QString &argument : arguments) {
            if (argument == from) {
                argument = to;
                changed = true;
            } else if (argument.endsWith(from)) {
                // The argument ends with the path but is not equal to it, so it is longer and the
                // index is at least 0. For "1:/tmp/a.264" and the path "/tmp/a.264" it is 12 - 10
                // - 1 = 1, the colon. Any other character there means that the path is only the
                // tail of a longer one, which must stay.
                const QChar before = argument.at(argument.size() - from.size() - 1);
                if (before == QLatin1Char(':') || before == QLatin1Char('=')) {
                    argument = argument.left(argument.size() - from.size()) + to;
                    changed = true;
                }
            }
        }
        if (!changed)
            continue;
        const QString joined = CommandText::join(arguments, &error);
        // A null text means that the arguments could not be written as a command. The changes so
        // far were made in the local parts, so the caller's call is still whole.
        if (joined.isNull())
            return false;
        part = joined;
        found = true;
    }
    // The call is put together again only after a change; otherwise its text stays exactly as it
    // came in.
    if (found)
        call = parts.join(CommandText::chainSeparator());
    return found;
}

// Returns an empty list when there are no calls. Otherwise the result begins as an empty list that
// the handlers append to, and some of them also replace its last entry, so the calls must be
// handled in the order given.
QStringList VideoJobCreator::createVideoExtractJob(const QStringList &calls, const QString &tempPath,
                                                   const QString &outputPath, bool keepIntermediate,
                                                   const QString &parentJobId)
{
    if (calls.isEmpty()) {
        sendMessage(ERROR, tr("No job could be made to take the video out of this input."));
        return {};
    }
    sendMessage(JOBS, MessageText(QStringLiteral("createVideoExtractJob (%1)")).arg(parentJobId));
    sendMessage(JOBS, QStringLiteral(" tempPath"), tempPath);
    sendMessage(JOBS, QStringLiteral(" outputPath"), outputPath);
    sendMessage(JOBS, QStringLiteral(" keepIntermediate"), keepIntermediate);
    sendMessage(JOBS, QStringLiteral(" calls"), calls);

    ExtractionState state;
    state.tempPath = tempPath;
    state.outputPath = outputPath;
    state.keepIntermediate = keepIntermediate;
    state.parentJobId = parentJobId;
    for (const QString &call : calls) {
        if (call.startsWith(infosMark)) {
            handleExtractInfos(state, call);
            continue;
        }
        QString entry = call;
        // Done before the entry is handed on, so that the entries that write, read and delete a
        // meta file name it by the same id.
        if (entry.contains(QLatin1String("JOBID.meta")))
            assignMetaFileId(state, entry);
        // The first matching prefix wins. An MP4Box call goes to the re-mux handler only if it
        // names a "_JOBID.mp4" file and otherwise runs like an ordinary call; RENAME entries are
        // passed over, as the renames are requested by the handlers themselves.
        if (entry.startsWith(QLatin1String("DUMH")))
            createVideoExtractHandleDummy(state, entry);
        else if (entry.startsWith(QLatin1String("GENERATE :*: ")))
            createGenerateJob(state, entry);
        else if (entry.startsWith(QLatin1String("DELETE :*: ")))
            createDeleteJobs(state, entry);
        else if (entry.startsWith(QLatin1String("MP4Box")) && entry.contains(QLatin1String("_JOBID.mp4")))
            generateMKVAspWorkaround(state, entry);
        else if (entry.startsWith(QLatin1String("RENAME")))
            continue;
        else
            createVideoExtractHandleNormal(state, entry);
    }
    // If no INFOS entry came, infosEntry is empty and an empty entry is put in front, which keeps
    // the first place of the list for the infos.
    if (!state.result.contains(state.infosEntry))
        state.result.prepend(state.infosEntry);
    return state.result;
}

// Keeps the infos for the entries that follow: the stretch is read by the dummy and tsMuxeR
// handlers, the length goes along with the video jobs. Entries handled earlier than this one see
// empty values. The entry itself stays in the result.
void VideoJobCreator::handleExtractInfos(ExtractionState &state, const QString &entry)
{
    sendMessage(JOBS, QStringLiteral(" create video extract job get infos,.."));
    state.result << entry;
    state.infosEntry = entry;
    state.infos = splitCallInfos(entry);
    state.length = state.infos.value(CallInfo::FrameCountAndRate);
    // avi too: its muxer, ffmpeg then, keeps the times of passed-through
    // frames by filling the gaps with empty frames.
    if (!state.infos.value(CallInfo::Timecodes).isEmpty())
        setTimecodeFile(state.tempPath, state.outputPath, state.result, state.infos, state.parentJobId);
}

// Gives the meta file placeholder its id. The id is drawn at the first use and kept until
// createDeleteJobs replaces it, so one round of generate, use and delete shares a name: with id
// 7_3, "x_JOBID.meta" becomes "x_7_3.meta".
void VideoJobCreator::assignMetaFileId(ExtractionState &state, QString &entry)
{
    if (state.metaFileId.isEmpty())
        state.metaFileId = newSubJobId(state.parentJobId);
    entry.replace(QStringLiteral("JOBID.meta"), state.metaFileId + QStringLiteral(".meta"));
}

// Handles an input that needs no extraction: the file is passed on with the mark "KEEP:". With a
// real stretch factor a copy with the factor in its name is requested instead, and that copy is
// what the result lists.
void VideoJobCreator::createVideoExtractHandleDummy(ExtractionState &state, const QString &entry)
{
    sendMessage(JOBS, QStringLiteral(" createVideoExtractHandleDummy called,.."));
    // value(1) gives an empty text if the entry has no second field; the test below then keeps a
    // copy job without a source from being requested.
    const QString file =
        unquotePath(CommandText::splitOutsideQuotes(entry, CommandText::listSeparator()).value(1));
    const QString stretch = state.infos.value(CallInfo::Stretch).trimmed();
    if (!file.isEmpty() && !noStretch(stretch)) {
        const QString tagged = stretchTagged(file, stretch);
        emit newCopyJob(file, tagged, state.tempPath, state.outputPath, newSubJobId(state.parentJobId));
        state.result << tagged;
        return;
    }
    state.result << QStringLiteral("KEEP:") + file;
}

// Drops the keyword and joins the remaining fields with the list separator, the form newCreateJob
// takes: the file first, then its content.
void VideoJobCreator::createGenerateJob(ExtractionState &state, const QString &entry)
{
    QStringList parts = entry.split(CommandText::fieldSeparator());
    parts.removeFirst();
    // A file that is no meta file still needs an id of its own.
    const QString id = state.metaFileId.isEmpty() ? newSubJobId(state.parentJobId) : state.metaFileId;
    emit newCreateJob(parts.join(CommandText::listSeparator()), state.tempPath, state.outputPath, id);
}

// By now assignMetaFileId has put the current id into this entry, so the clean-up names the file
// that was really written.
void VideoJobCreator::createDeleteJobs(ExtractionState &state, const QString &entry)
{
    QStringList parts = entry.split(CommandText::fieldSeparator());
    parts.removeFirst();
    if (!state.keepIntermediate)
        createCleanUpJobs(parts, state.tempPath, state.outputPath, state.parentJobId);
    // A new id is drawn even if the files are kept; otherwise the next meta file would get the
    // name of the one still on disk.
    state.metaFileId = newSubJobId(state.parentJobId);
}

// Requests the MP4Box step that packs an extracted stream anew. Both file names in the command are
// changed: the input to the name the extraction job wrote, the output to one made from the id of
// this sub-job.
void VideoJobCreator::generateMKVAspWorkaround(ExtractionState &state, const QString &entry)
{
    sendMessage(JOBS, QStringLiteral("-> generating MKVAspWorkaround"));
    const QStringList parts = CommandText::splitOutsideQuotes(entry, CommandText::listSeparator());
    QString command = parts.value(0);
    const QString extracted = unquotePath(parts.value(1));
    // The re-muxed file takes the place of the extracted stream; a re-mux of
    // the source itself (no extraction before it) replaces nothing.
    if (!extracted.isEmpty() && state.result.size() > 1 && state.result.last() != state.infosEntry
        && !state.result.last().startsWith(QLatin1String("TIMECODE:")))
        state.result.removeLast();

    // Has to be read before newSubJobId below moves the counter on, as it names the job that did
    // the extraction.
    const QString extractionId = subJobId(state.parentJobId);
    sendMessage(JOBS, QStringLiteral(" extractionJobID"), extractionId);
    const QString muxingId = newSubJobId(state.parentJobId);
    sendMessage(JOBS, QStringLiteral(" muxingJobID"), muxingId);
    sendMessage(JOBS, QStringLiteral(" extractionOutput(1)"), extracted);

    const QStringList arguments = CommandText::splitArguments(command);
    // The argument after the last "-new" is the file MP4Box writes. Without the option the target
    // stays empty and the command's output is left as it is.
    const int newOption = arguments.lastIndexOf(QStringLiteral("-new"));
    const QString target = newOption >= 0 ? arguments.value(newOption + 1) : QString();
    // Only the folder and the suffix of the target survive: "/tmp/a_JOBID.mp4" with muxing id 7_4
    // becomes "/tmp/7_4.mp4".
    const QString muxed =
        joinPath(folderPart(target), muxingId + QLatin1Char('.') + QFileInfo(target).suffix());
    sendMessage(JOBS, QStringLiteral(" muxingOutput"), muxed);
    if (!extracted.isEmpty()) {
        // The planned name does not exist on disk, since the extraction wrote to the name with its
        // id; the command would find no input without this exchange.
        const QString idTagged = withSubJobId(extracted, extractionId);
        sendMessage(JOBS, QStringLiteral(" toDelete"), idTagged);
        replacePathInCall(command, extracted, idTagged);
    }
    if (!target.isEmpty())
        replacePathInCall(command, target, muxed);
    state.result << muxed;
    emit newVideoJob(command, state.length, state.tempPath, state.outputPath, muxingId, QString());
}

// Requests a job for an ordinary tool call and then lists its outputs by tool. Only the first
// output gets the sub-job id, in its name and in the command; further outputs are passed on under
// the names they came with.
void VideoJobCreator::createVideoExtractHandleNormal(ExtractionState &state, const QString &entry)
{
    sendMessage(JOBS, QStringLiteral(" createVideoExtractHandleNormal called,.."));
    const QStringList parts = CommandText::splitOutsideQuotes(entry, CommandText::listSeparator());
    QString command = parts.value(0);
    QStringList outputs;
    // Splitting an empty text still gives one empty element, so outputs has at least one entry and
    // takeFirst below is valid for a call without outputs.
    for (const QString &output : parts.value(1).split(CommandText::fieldSeparator()))
        outputs << unquotePath(output);
    const QString first = outputs.takeFirst();

    // Must come before the new id is drawn: the redirect uses the current id, which is still that
    // of the mkvmerge job.
    if (state.mkvmergeSeen && command.startsWith(QLatin1String("mkvextract")))
        redirectMkvextractInput(state, command);
    const QString id = newSubJobId(state.parentJobId);
    // A call that names no output still runs; it adds no stream.
    const QString name = first.isEmpty() ? QString() : shortFileName(withSubJobId(first, id));
    sendMessage(TOOLS, QStringLiteral("  shortended output name"), name);
    outputs.prepend(name);

    if (command.trimmed() != QLatin1String("DUMH")) {
        // An empty first output needs no test here, as replacePathInCall returns at once for it.
        replacePathInCall(command, first, name);
        emit newVideoJob(command, state.length, state.tempPath, state.outputPath, id, first);
    }
    // The output of mkvmerge is not added to the result; it is only remembered that the next
    // mkvextract call has to read it.
    if (command.startsWith(QLatin1String("mkvmerge")))
        state.mkvmergeSeen = true;
    else if (command.startsWith(QLatin1String("tsMuxeR")) && !first.isEmpty())
        createVideoExtractHandleTsMuxeR(state, first, name);
    else
        createVideoExtractHandleRest(state, outputs);
}

// The mkvmerge job before wrote its file with its id in the name, so the mkvextract call has to
// read that name. With id 7_1, "mkvextract tracks /tmp/a.mkv 0:/tmp/a.264" then reads
// "/tmp/a_7_1.mkv".
void VideoJobCreator::redirectMkvextractInput(ExtractionState &state, QString &command)
{
    // Cleared first, so that one mkvmerge call redirects one mkvextract call, even if no input is
    // found below.
    state.mkvmergeSeen = false;
    // The input is the first argument that is neither the mode nor an option
    // ("mkvextract tracks <input> ..." as well as "mkvextract <input> tracks ...").
    static const QStringList modes{QStringLiteral("tracks"),      QStringLiteral("tags"),
                                   QStringLiteral("attachments"), QStringLiteral("chapters"),
                                   QStringLiteral("cuesheet"),    QStringLiteral("timestamps_v2"),
                                   QStringLiteral("timecodes_v2"), QStringLiteral("cues")};
    const QStringList arguments = CommandText::splitArguments(command);
    QString path;
    // Starts at 1 to pass over the program name, and ends with the first argument that qualifies.
    for (int i = 1; i < arguments.size() && path.isEmpty(); ++i) {
        if (!modes.contains(arguments.at(i)) && !arguments.at(i).startsWith(QLatin1Char('-')))
            path = arguments.at(i);
    }
    if (path.isEmpty())
        return;
    const QString redirected = withTextBeforeSuffix(path, QLatin1Char('_') + subJobId(state.parentJobId));
    replacePathInCall(command, path, redirected);
}

// The tool's file is brought to the name with the sub-job id by a rename job. A stretch factor
// adds a second rename that starts from the first one's target, so the two must stay in this
// order, and only the final name is listed.
void VideoJobCreator::createVideoExtractHandleTsMuxeR(ExtractionState &state, const QString &first, QString name)
{
    sendMessage(JOBS, QStringLiteral(" createVideoExtractHandleTsMuxeR called,.."));
    emit newRenameJob(first, name, state.tempPath, state.outputPath, newSubJobId(state.parentJobId));
    const QString stretch = state.infos.value(CallInfo::Stretch).trimmed();
    if (!noStretch(stretch)) {
        const QString tagged = stretchTagged(name, stretch);
        emit newRenameJob(name, tagged, state.tempPath, state.outputPath, newSubJobId(state.parentJobId));
        name = tagged;
    }
    state.result << name;
}

// Lists the outputs of a call as streams. Empty names, left by calls that name no output, are
// passed over. For the container "raw" a rename job is requested as well.
void VideoJobCreator::createVideoExtractHandleRest(ExtractionState &state, const QStringList &outputs)
{
    sendMessage(JOBS, QStringLiteral(" createVideoExtractHandleRest called,.."));
    sendMessage(JOBS, QStringLiteral("  currentOutputContainer"), m_outputContainer);
    for (const QString &output : outputs) {
        if (output.isEmpty())
            continue;
        if (m_outputContainer == QLatin1String("raw"))
            renameRawOutput(state, output);
        state.result << output;
    }
}

// The new name takes its base from m_jobOutput, but the folder and the suffix from the stream, so
// the stream is renamed within its own folder.
void VideoJobCreator::renameRawOutput(ExtractionState &state, const QString &file)
{
    // Held on disk from now on: nothing else takes the name before the job
    // renames its stream to it.
    const QString target = OutputReservations::reserve(
        joinPath(folderPart(file), getFileName(m_jobOutput) + QLatin1Char('.') + QFileInfo(file).suffix()),
        m_jobOutput);
    emit newRenameJob(file, target, state.tempPath, state.outputPath, newSubJobId(state.parentJobId));
}

// Works by all or nothing: the paths are gathered locally and reach attachmentsToMux only after
// the last entry has passed, so a refused entry leaves neither a half-filled list nor a job. An
// input that is not Matroska, or has no attachments, ends it without a message.
void VideoJobCreator::createAttachmentExtractionJob(QStringList &attachmentsToMux,
                                                    const MiscModelJobElement &jobElement,
                                                    double lengthInSeconds, const QString &tempPath,
                                                    const QString &outputPath, const QString &parentJobId)
{
    sendMessage(JOBS, QStringLiteral("Creating attachment extraction calls,..."));
    QStringList attachments;
    for (const QString &entry : jobElement.attachments.split(CommandText::fieldSeparator())) {
        if (!entry.trimmed().isEmpty())
            attachments << entry;
    }
    if (!isMatroskaFile(m_currentInput) || attachments.isEmpty())
        return;
    // With an empty folder joinPath would give a relative path, and the files would land in
    // whatever the working folder is.
    if (tempPath.trimmed().isEmpty()) {
        sendMessage(ERROR, tr("There is no folder for intermediate files to extract the attachments to."));
        return;
    }

    // The stored names come from the input: each becomes a plain file name
    // inside a folder of this sub-job below the folder for intermediate
    // files, so no name can point elsewhere or meet another job's file.
    // The id the sub-job gets below; nothing draws an id in between.
    const QString id = parentJobId + QLatin1Char('_') + subJobNumber(m_subJobCounter + 1);
    const QString folder = QDir::cleanPath(joinPath(tempPath, id + attachmentsFolderSuffix()));
    QStringList callParts{QStringLiteral("mkvextract"), QStringLiteral("attachments"), quotePath(m_currentInput)};
    QStringList paths;
    for (const QString &entry : qAsConst(attachments)) {
        const QStringList fields = entry.split(CommandText::subListSeparator());
        const QString attachmentId = fields.value(0).trimmed();
        const QString name = attachmentBaseName(fields.value(1));
        const QString path = QDir::cleanPath(joinPath(folder, name));
        // An empty name would make the path the folder itself, so it is turned into an empty
        // quoted text, which the test below refuses.
        const QString quoted = name.isEmpty() ? QString() : quotePath(path);
        // The id goes into the command unquoted, hence digits only. The slash added to the folder
        // matters: without it "/tmp2/x" would pass as lying below "/tmp".
        if (!isDigitsOnly(attachmentId) || quoted.isEmpty()
            || !path.startsWith(QDir::cleanPath(tempPath) + QLatin1Char('/'))) {
            sendMessage(ERROR, MessageText(tr("The attachment %1 cannot be extracted; the input's attachments "
                                              "are left out."))
                                   .arg(entry));
            return;
        }
        // One mkvextract call takes the attachments together, each as id and target, such as
        // 2:/tmp/.../a.ttf.
        callParts << attachmentId + QLatin1Char(':') + quoted;
        paths << path;
    }
    const QString call = callParts.join(QLatin1Char(' '));
    attachmentsToMux << paths;
    sendMessage(JOBS, QStringLiteral(" extraction call"), call);
    sendMessage(JOBS, QStringLiteral(" attachments to mux"), attachmentsToMux);
    // The length is written with six significant digits, 12345.678 as "12345.7". The id drawn here
    // must equal the one worked out above for the folder.
    emit newExtractAttachmentJob(call, QString::number(lengthInSeconds, 'g', 6), tempPath, outputPath,
                                 newSubJobId(parentJobId));
}
