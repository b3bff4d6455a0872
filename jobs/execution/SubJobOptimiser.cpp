/*
 * Merges waiting sub-jobs of one parent so that a single tool call extracts several tracks,
 * working on the job records as text. optimizeJobs copies the caller's list into m_subJobs, runs
 * the joins over it in turn, renumbers the ids if the list changed and hands it back. The tsMuxeR
 * and mkvextract joins first collect candidates and build the new records, and only then swap them
 * in through removeJobs and insertJobs, so a join that gives up leaves the list as it was. Parsed
 * records are shared through m_records for the length of one run.
 */
#include "jobs/execution/SubJobOptimiser.h"

#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/MessageText.h"
#include "core/messaging/Messaging.h"
#include "jobs/execution/FFmpegExtractionJoins.h"

#include <QRegularExpression>

namespace {

// These are compared with what Job::kindOf returns, so the leading underscore belongs to the
// value.
const QString audioKind = QStringLiteral("_audio");
const QString videoKind = QStringLiteral("_video");
const QString createKind = QStringLiteral("_create");
const QString cleanUpKind = QStringLiteral("_cleanUp");

// A meta file that reads a transport stream or a playlist, the inputs
// tsMuxeR can demux several tracks of at once.
bool readsTransportStream(const QString &metaCall)
{
    // The closing quote in the pattern ties the extension to the end of a quoted name: "a.M2TS"
    // matches, "a.m2ts.ac3" does not.
    static const QRegularExpression quotedInput(QStringLiteral("\\.(m2ts|mpls)\""),
                                                QRegularExpression::CaseInsensitiveOption);
    return metaCall.contains(quotedInput);
}

// The file a create call writes: the text before its first " ### ".
QString createdFile(const QString &createCall)
{
    return unquotePath(CommandText::splitOutsideQuotes(createCall, CommandText::listSeparator()).first());
}

// Used on both sides of the duplicate test in combineCreateJobs, so that track lines differing
// only in this option count as the same track. The merged call itself keeps the option.
QString withoutDownToDts(QString text)
{
    return text.remove(QStringLiteral(", down-to-dts"));
}

// A track extraction "mkvextract tracks <input> [options] <track>:<output>"
// taken apart at argument boundaries; empty source when the call has
// another form.
struct MkvextractCall
{
    QString source;        // "mkvextract tracks" and the quoted input
    QString trackPart; // the track options, the track id, ":" and the quoted output
    // 0 is a real track id too, so a call that did not parse is recognised by its empty source,
    // not by this field.
    qulonglong track = 0;
    QString output;        // the quoted output
};

// Example: mkvextract tracks "a.mkv" --fullraw 2:"b.ac3" gives the source mkvextract tracks
// "a.mkv", the trackPart --fullraw 2:"b.ac3", track 2 and the output "b.ac3" with its quotes. A
// call that names two tracks is refused, because everything between the input and the last
// argument has to start with "--".
MkvextractCall mkvextractCall(const QString &call)
{
    MkvextractCall result;
    const QStringList arguments = commandTextArguments(call);
    if (arguments.size() < 4 || arguments.at(0) != QLatin1String("mkvextract")
        || arguments.at(1) != QLatin1String("tracks") || !arguments.at(2).startsWith(QLatin1Char('"')))
        return result;
    // Options such as --fullraw hold for the track that follows them.
    for (int i = 3; i + 1 < arguments.size(); ++i) {
        if (!arguments.at(i).startsWith(QLatin1String("--")))
            return result;
    }
    static const QRegularExpression trackPattern(QStringLiteral("^([0-9]+):(\".*)$"));
    const QRegularExpressionMatch match = trackPattern.match(arguments.last());
    bool isNumber = false;
    const qulonglong track = match.hasMatch() ? match.captured(1).toULongLong(&isNumber) : 0;
    // Covers both a last argument of another form and a track number too large for qulonglong;
    // result is still empty here, which tells the caller to leave the call alone.
    if (!isNumber)
        return result;
    result.source = arguments.mid(0, 3).join(QLatin1Char(' '));
    result.trackPart = arguments.mid(3).join(QLatin1Char(' '));
    result.track = track;
    result.output = match.captured(2);
    return result;
}

} // namespace

JobOptimizer::JobOptimizer(QObject *parent)
    : QObject(parent)
{
}

// Pads to the digits of count, but to at least two: job 3 of 12 becomes "03", job 3 of 120 becomes
// "003".
QString JobOptimizer::subJobNumberText(int k, int count)
{
    const int width = qMax(2, int(QString::number(count).size()));
    return QStringLiteral("%1").arg(k, width, 10, QLatin1Char('0'));
}

// The key is the record's whole text, so an edited record gets an entry of its own and a cached
// one never goes stale. Callers that want to change a record copy it first.
const Job &JobOptimizer::record(const QString &text)
{
    auto found = m_records.constFind(text);
    if (found == m_records.constEnd())
        found = m_records.insert(text, Job(text));
    return *found;
}

// The gate for merging: a record of another parent, or one whose progress is no longer exactly
// "0", is never picked up, so work already under way is not rewritten.
bool JobOptimizer::isFresh(const QString &text, const QString &kind)
{
    const Job &job = record(text);
    return job.isValid() && Job::kindOf(job.id()) == kind && job.progress() == QLatin1String("0")
           && Job::parentIdOf(job.id()) == m_parentId;
}

// A clean-up belongs to a create job when its call names the very file that job writes. Both names
// are compared without their quotes.
bool JobOptimizer::isMetaCleanUp(const QString &text, const QString &createText)
{
    if (!isFresh(text, cleanUpKind))
        return false;
    const QString file = createdFile(record(createText).call());
    return !file.isEmpty() && unquotePath(record(text).call()) == file;
}

QStringList JobOptimizer::freshJobs(const QString &kind)
{
    QStringList jobs;
    for (const QString &text : qAsConst(m_subJobs)) {
        if (isFresh(text, kind))
            jobs << text;
    }
    return jobs;
}

// Works on a copy and returns the new text; the list is not touched. A null subJobOutput keeps the
// record's own value, while a pointer to an empty string would clear it.
QString JobOptimizer::withCall(const QString &text, const QString &call, const QString *subJobOutput)
{
    Job job = record(text);
    job.setCall(call);
    if (subJobOutput)
        job.setSubJobOutput(*subJobOutput);
    return job.toString();
}

// Blank outputs are left out so that the joined text has no empty part between two separators.
QString JobOptimizer::joinedSubJobOutputs(const QStringList &jobs)
{
    QStringList outputs;
    for (const QString &text : jobs) {
        const QString output = record(text).subJobOutput();
        if (!output.trimmed().isEmpty())
            outputs << output;
    }
    return outputs.join(CommandText::listSeparator());
}

void JobOptimizer::optimizeJobs(QStringList &subJobs)
{
    sendMessage(JOBS, QStringLiteral(" optimizing the subJobs"));
    const int count = subJobs.size();
    m_subJobs = subJobs;
    m_records.clear();
    // Only sub-jobs of one parent job are merged: the parent of the first.
    m_parentId = subJobs.isEmpty() ? QString() : Job::parentIdOf(record(subJobs.first()).id());

    // The audio join comes first. Its merged records keep the id and progress of the first create
    // and audio job, so they still count as fresh and the next join can combine them with a video
    // extraction.
    joinTsMuxerAudioJobs();
    joinTsMuxerMetaJobs();
    joinFFmpegJobs();
    joinMkvextractJobs();

    // An unchanged list keeps its ids. After a join, numbers are missing and new copy jobs share
    // one, so all of them are assigned again.
    if (m_subJobs != subJobs)
        renumberSubJobs();
    subJobs = m_subJobs;
    m_records.clear();
    if (subJobs.size() != count)
        sendMessage(JOBS, QStringLiteral(" -> minimized job count from %1 to %2").arg(count).arg(subJobs.size()));
}

void JobOptimizer::joinTsMuxerAudioJobs()
{
    sendMessage(JOBS, QStringLiteral(" optimizing tsMuxeR audio jobs"));
    QStringList audioJobs;
    QStringList createJobs;
    QStringList cleanUpJobs;
    // Looks for a create job directly followed by its audio extraction, hence the start at 1. A
    // clean-up is collected here only if it comes right after the extraction.
    for (int i = 1; i < m_subJobs.size(); ++i) {
        const QString &current = m_subJobs.at(i);
        const QString &previous = m_subJobs.at(i - 1);
        if (!isFresh(current, audioKind) || !record(current).call().startsWith(QLatin1String("tsMuxeR"))
            || !isFresh(previous, createKind) || !readsTransportStream(record(previous).call()))
            continue;
        audioJobs << current;
        createJobs << previous;
        if (i + 1 < m_subJobs.size() && isMetaCleanUp(m_subJobs.at(i + 1), previous))
            cleanUpJobs << m_subJobs.at(i + 1);
    }
    sendMessage(INFO, QStringLiteral(" tsMuxeR audio extraction jobs found"), int(createJobs.size()));
    if (createJobs.size() < 2) {
        sendMessage(JOBS, QStringLiteral(" -> nothing to do, not enough meta jobs found"), int(createJobs.size()));
        return;
    }
    replaceTsMuxerJobs(createJobs, audioJobs, cleanUpJobs, QStringLiteral("  building new subJobs"),
                       QStringLiteral("  adding new subJobs"));
}

// Unlike the audio join, this one takes video extractions as well and searches the rest of the
// list for the clean-up, which need not be the next job.
void JobOptimizer::joinTsMuxerMetaJobs()
{
    sendMessage(JOBS, QStringLiteral(" trying to join tsMuxeR audio and video extraction calls"));
    QStringList extractionJobs;
    QStringList createJobs;
    QStringList cleanUpJobs;
    int i = 1;
    while (i < m_subJobs.size()) {
        const QString &current = m_subJobs.at(i);
        sendMessage(TOOLS, QStringLiteral("Looking at"), current);
        if (!record(current).call().startsWith(QLatin1String("tsMuxeR"))) {
            sendMessage(TOOLS, QStringLiteral(" -> skipped, no tsMuxeRCall"));
            ++i;
            continue;
        }
        const QString &previous = m_subJobs.at(i - 1);
        sendMessage(TOOLS, QStringLiteral(" call"), previous);
        if (!isFresh(previous, createKind)) {
            sendMessage(TOOLS, QStringLiteral(" -> skipped, there's no create call before the call"));
            ++i;
            continue;
        }
        if (!isFresh(current, audioKind) && !isFresh(current, videoKind)) {
            sendMessage(TOOLS, QStringLiteral(" -> skipped, neither a audio or video call"));
            ++i;
            continue;
        }
        if (!readsTransportStream(record(previous).call())) {
            sendMessage(TOOLS, QStringLiteral(" -> skipped, raw input -> can't join calls"));
            ++i;
            continue;
        }
        extractionJobs << current;
        createJobs << previous;
        int next = i + 1;
        while (next < m_subJobs.size() && !isMetaCleanUp(m_subJobs.at(next), previous))
            ++next;
        // With no matching clean-up left the scan ends, but the pair just collected still takes
        // part in the join.
        if (next >= m_subJobs.size())
            break;
        cleanUpJobs << m_subJobs.at(next);
        // Goes on at the clean-up itself, so the jobs between the extraction and its clean-up are
        // not looked at as candidates.
        i = next;
    }
    if (createJobs.size() < 2) {
        sendMessage(JOBS, QStringLiteral("  -> nothing to do, not enough meta jobs to join"), int(createJobs.size()));
        return;
    }
    replaceTsMuxerJobs(createJobs, extractionJobs, cleanUpJobs, QStringLiteral("  building new audio&video subJobs"),
                       QStringLiteral("  adding new combined subJobs"));
}

void JobOptimizer::replaceTsMuxerJobs(const QStringList &createJobs, const QStringList &extractionJobs,
                                      const QStringList &cleanUpJobs, const QString &buildingText,
                                      const QString &addingText)
{
    sendMessage(JOBS, buildingText);
    const QString create = combineCreateJobs(createJobs);
    // Nothing has been removed yet, so a refused combination leaves all the old jobs in place.
    if (create.isEmpty())
        return;
    QStringList merged{create, combineExtractionJobs(extractionJobs)};
    // One clean-up removes the one meta file left.
    if (!cleanUpJobs.isEmpty()) {
        sendMessage(JOBS, QStringLiteral("  cleanUp job"), cleanUpJobs.first());
        merged << cleanUpJobs.first();
    }
    sendMessage(JOBS, QStringLiteral("  removing old subJobs"));
    // All the clean-ups are removed, including the one kept in merged, which comes back behind the
    // new extraction when the merged jobs are inserted.
    const int position = removeJobs(createJobs + extractionJobs + cleanUpJobs);
    sendMessage(JOBS, addingText);
    insertJobs(position, merged);
}

// Builds one meta text from several: a first call of header and track A and a second of header and
// track B become header, track A, track B. Returns an empty string, which cancels the join, when a
// later call adds no track lines or its lines already stand in the collected text.
QString JobOptimizer::combineCreateJobs(const QStringList &createJobs)
{
    sendMessage(INFO, QStringLiteral("  optimizing meta jobs"), createJobs);
    QString content = record(createJobs.first()).call().trimmed();
    for (int i = 1; i < createJobs.size(); ++i) {
        const QString call = record(createJobs.at(i)).call();
        // Only the track lines: the file name and the options line are the
        // first record's.
        const int lineEnd = call.indexOf(QLatin1Char('\n'));
        const QString tracks = call.mid(lineEnd + 1).trimmed();
        if (tracks.isEmpty() || withoutDownToDts(content).contains(withoutDownToDts(tracks))) {
            sendMessage(LOG, QStringLiteral("  ")
                                 + tr("not minimizing for tsMuxeR, since there are duplicate outputs,.."));
            return QString();
        }
        content += QStringLiteral("\r\n") + tracks;
    }
    return withCall(createJobs.first(), content);
}

// The call stays that of the first extraction, matching the create job, which also keeps the first
// record's place. Only the outputs of the others are added.
QString JobOptimizer::combineExtractionJobs(const QStringList &extractionJobs)
{
    const QString outputs = joinedSubJobOutputs(extractionJobs);
    Job job = record(extractionJobs.first());
    job.setSubJobOutput(outputs);
    return job.toString();
}

void JobOptimizer::joinMkvextractJobs()
{
    QStringList candidates;
    QList<MkvextractCall> calls;
    // Audio jobs are collected before video jobs whatever their order in the list, so the merged
    // record takes its id and other fields from an audio job if there is one.
    for (const QString &kind : {audioKind, videoKind}) {
        for (const QString &job : freshJobs(kind)) {
            const QString call = record(job).call();
            if (!call.contains(QLatin1String("mkvextract tracks")))
                continue;
            const MkvextractCall parts = mkvextractCall(call);
            if (parts.source.isEmpty())
                continue;
            candidates << job;
            calls << parts;
        }
    }
    sendMessage(JOBS, QStringLiteral(" optimizing mkvextract audio and video calls"));
    if (candidates.size() < 2) {
        sendMessage(JOBS, QStringLiteral(" -> nothing to do, not enough calls"), int(candidates.size()));
        return;
    }
    const Job first = record(candidates.first());
    const QString source = calls.first().source;
    // Cuts off the kind: J_03_audio gives J_03, so each copy job starts out as J_03_copy. The
    // shared number is resolved by renumberSubJobs.
    const QString idPrefix = first.id().left(first.id().lastIndexOf(QLatin1Char('_')));

    QString call = source;
    QHash<qulonglong, QString> outputs;
    QStringList extracting;
    QStringList copies;
    for (int i = 0; i < candidates.size(); ++i) {
        const MkvextractCall &parts = calls.at(i);
        // One call reads one input, so a single candidate with another source cancels the whole
        // join rather than being left out of it.
        if (parts.source != source) {
            sendMessage(LOG, QStringLiteral("  ")
                                 + tr("not optimizing audio mkvextract calls, since not all have the same source."));
            return;
        }
        // Empty when the track has not been seen yet; otherwise the file the merged call already
        // writes for it.
        const QString tabled = outputs.value(parts.track);
        if (tabled.trimmed().isEmpty()) {
            outputs.insert(parts.track, parts.output);
            call += QLatin1Char(' ') + parts.trackPart;
            extracting << candidates.at(i);
            continue;
        }
        // mkvextract takes every track once; a second file of the same track
        // is a copy of the first, unless it is that very file.
        if (parts.output == tabled)
            continue;
        QString error;
        // The new file comes first and the extracted one second. If the names cannot be joined,
        // the method returns before the list has been changed.
        const QString copyCall = CommandText::joinParts({parts.output, tabled}, CommandText::listSeparator(), &error);
        if (copyCall.isNull()) {
            sendMessage(ERROR, error);
            return;
        }
        Job copy;
        copy.setId(idPrefix + QStringLiteral("_copy"));
        copy.setProgress(QStringLiteral("0"));
        copy.setLength(QString());
        copy.setState(WAITING);
        copy.setCall(copyCall);
        copy.setTempPath(first.tempPath());
        copy.setOutputFolder(first.outputFolder());
        copy.setOutput(first.output());
        copies << copy.toString();
    }
    sendMessage(JOBS, QStringLiteral("  new call"), call);
    // Only records whose track went into the call count here; those turned into a copy or dropped
    // as identical add no output.
    const QString subJobOutputs = joinedSubJobOutputs(extracting);
    const QString merged = withCall(candidates.first(), call, &subJobOutputs);
    const int position = removeJobs(candidates);
    // The copies go behind the merged call, since they read files which that call writes.
    insertJobs(position, QStringList{merged} + copies);
}

// Returns the lowest place a job was taken from, which is where its replacement goes. With an
// audio job at 5 and a video job at 4, removed in that order, the result is 4. An empty list of
// jobs gives the end of m_subJobs.
int JobOptimizer::removeJobs(const QStringList &jobs)
{
    int position = m_subJobs.size();
    for (const QString &job : jobs) {
        const int at = m_subJobs.indexOf(job);
        if (at < 0) {
            sendMessage(ERROR, tr("Couldn't find"), job);
            break;
        }
        position = qMin(position, at);
        m_subJobs.removeAt(at);
    }
    return qMin(position, int(m_subJobs.size()));
}

void JobOptimizer::insertJobs(int position, const QStringList &jobs)
{
    for (int i = 0; i < jobs.size(); ++i)
        m_subJobs.insert(position + i, jobs.at(i));
}

// The number follows from the place in the list. As third of 12, a_b_07_audio becomes
// a_b_03_audio. A record that is invalid or whose id has fewer than two "_" stays as it is, but
// its place still uses up a number.
void JobOptimizer::renumberSubJobs()
{
    sendMessage(JOBS, QStringLiteral("  adjusting new subJob IDs"));
    const int count = m_subJobs.size();
    const QString separator = CommandText::fieldSeparator();
    for (int k = 1; k <= count; ++k) {
        QString &text = m_subJobs[k - 1];
        // The number stands between the last two "_" of the id; everything
        // before it is the parent id, whatever it holds.
        const Job &job = record(text);
        const QString id = job.id();
        const int kindAt = id.lastIndexOf(QLatin1Char('_'));
        const int numberAt = kindAt > 0 ? id.lastIndexOf(QLatin1Char('_'), kindAt - 1) : -1;
        if (!job.isValid() || numberAt < 0)
            continue;
        const QString newId = id.left(numberAt + 1) + subJobNumberText(k, count) + id.mid(kindAt);
        const int idEnd = text.indexOf(separator);
        if (text.left(idEnd) == id) {
            // Only the id changes; every other field keeps its exact text.
            text = newId + text.mid(idEnd);
        } else {
            Job renumbered = job;
            renumbered.setId(newId);
            text = renumbered.toString();
        }
    }
}
