/*
 * Takes the path of an extracted chunk out of a line of MP4Box output and adapts the waiting jobs
 * to it. adjustForExtractedChunk first checks the path against all waiting renames, or against the
 * expected output, and changes something only after that check has passed. fitsMarker serves both
 * steps: it decides whether the chunk is accepted and later which renames are rewritten.
 */
#include "jobs/parsers/ExtractedChunk.h"

#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/MessageText.h"
#include "core/messaging/Messaging.h"

#include <QDir>
#include <QFileInfo>

namespace ExtractedChunk {

namespace {

QString marker() { return QStringLiteral("%From_To%"); }

bool isRename(const Job &job)
{
    return job.id().endsWith(QLatin1String("_rename"));
}

// The file a rename moves, unquoted.
QString renameSource(const Job &job)
{
    // value(0) gives an empty string when the call has no parts; that holds no marker, so such a
    // job is passed over.
    return unquotePath(CommandText::splitOutsideQuotes(job.call(), CommandText::listSeparator()).value(0));
}

// The source with a file-name part of any text, but no folder, in place of
// the marker.
bool fitsMarker(const QString &source, const QString &chunk)
{
    const int at = source.indexOf(marker());
    if (at < 0)
        return false;
    const QString head = source.left(at);
    const QString tail = source.mid(at + marker().size());
    // The size check keeps head and tail from sharing characters. With the source
    // "/out/a%From_To%a.mp4", the chunk "/out/a.mp4" starts and ends correctly but has 10
    // characters where 11 are needed.
    if (chunk.size() < head.size() + tail.size() || !chunk.startsWith(head) || !chunk.endsWith(tail))
        return false;
    // Looks at what replaced the marker: "/out/movie_%From_To%.mp4" and "/out/movie_30_60.mp4"
    // leave "30_60". A slash there would lead into another folder.
    return !chunk.mid(head.size(), chunk.size() - head.size() - tail.size()).contains(QLatin1Char('/'));
}

} // namespace

QString chunkPath(const QString &text)
{
    const QString start = QStringLiteral("Extracting chunk ");
    const QString end = QStringLiteral(" - duration");
    const int from = text.indexOf(start);
    if (from < 0)
        return QString();
    // Searching from behind the start text keeps the length computed below from going negative.
    const int to = text.indexOf(end, from + start.size());
    if (to < 0)
        return QString();
    return text.mid(from + start.size(), to - from - start.size()).trimmed();
}

bool adjustForExtractedChunk(const QString &text, QString &expectedOutput, QList<Job> &waitingJobs)
{
    const QString chunk = chunkPath(text);
    // Comparing with the cleaned path refuses detours: "/out/../etc/a.mp4" cleans to "/etc/a.mp4"
    // and so differs.
    bool fits = !chunk.isEmpty() && CommandText::isRepresentable(chunk) && QDir::isAbsolutePath(chunk)
                && QDir::cleanPath(chunk) == chunk;
    bool markedRenames = false;
    bool matched = false;
    for (const Job &job : waitingJobs) {
        if (!isRename(job))
            continue;
        const QString source = renameSource(job);
        if (!source.contains(marker()))
            continue;
        markedRenames = true;
        // One fitting rename is enough; others may wait for different files.
        matched = matched || fitsMarker(source, chunk);
    }
    if (markedRenames) {
        fits = fits && matched;
    } else {
        // Without a rename to feed, the chunk stands in for the expected output.
        const QString expected = unquotePath(expectedOutput.section(CommandText::listSeparator(), 0, 0));
        // Compares the folders alone, since MP4Box picks the file name itself.
        fits = fits && !expected.isEmpty()
               && QFileInfo(chunk).absolutePath() == QFileInfo(expected).absolutePath();
    }
    if (!fits) {
        sendMessage(ERROR, MessageText(QStringLiteral("MP4Box named a chunk the job did not ask for: %1")).arg(chunk));
        return false;
    }

    expectedOutput = chunk;
    sendMessage(JOBS, QStringLiteral("Adjusted shouldBeThere to"), chunk);
    // Working on a copy leaves the old list intact for the "before" log entry below.
    QList<Job> adjusted = waitingJobs;
    bool renames = false;
    for (Job &job : adjusted) {
        if (!isRename(job))
            continue;
        renames = true;
        sendMessage(JOBS, QStringLiteral("Adjusting"), job.call());
        const QString source = renameSource(job);
        // Renames meant for another file keep their call.
        if (!fitsMarker(source, chunk))
            continue;
        QString target = source;
        // The result is named after the source: "/out/movie_%From_To%.mp4" is renamed to
        // "/out/movie_sample.mp4".
        target.replace(marker(), QStringLiteral("sample"));
        const QString quoted = quotePath(target);
        QString error;
        const QString call =
            CommandText::joinParts({quotePath(chunk), quoted}, CommandText::listSeparator(), &error);
        // If the parts cannot be joined, this record keeps its old call and the loop goes on.
        if (call.isEmpty() || !error.isEmpty())
            continue;
        sendMessage(JOBS, QStringLiteral("to"), chunk + CommandText::listSeparator() + quoted);
        job.setCall(call);
    }
    if (renames) {
        sendMessage(JOBS, QStringLiteral("Joblist before:") + jobListText(waitingJobs));
        waitingJobs = adjusted;
        sendMessage(JOBS, QStringLiteral("Joblist after:") + jobListText(waitingJobs));
    }
    return true;
}

QString jobListText(const QList<Job> &jobs)
{
    // Each record starts with the line break, so the text can follow a heading directly and is
    // empty for an empty list.
    QString text;
    for (const Job &job : jobs)
        text += QStringLiteral("\r\n") + job.id() + QStringLiteral(": ") + job.call();
    return text;
}

} // namespace ExtractedChunk
