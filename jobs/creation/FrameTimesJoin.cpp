#include "jobs/creation/FrameTimesJoin.h"

#include "calls/video/FrameTimesRequest.h"
#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/Messaging.h"
#include "jobs/execution/JobRecord.h"

#include <QRegularExpression>

namespace FrameTimesJoin {

namespace {

const QString frameTimesKind = QStringLiteral("_tc");

bool isFresh(const Job &job, const QString &parentId)
{
    return job.isValid() && job.progress() == QLatin1String("0") && Job::parentIdOf(job.id()) == parentId;
}

// The extraction call with the frame times' mode added, in the form that
// takes several modes ("mkvextract <source> tracks ... timestamps_v2 ...");
// empty where the call is no plain track extraction of source.
QString withFrameTimesMode(const QString &call, const QString &source, const QString &mode)
{
    if (call.contains(CommandText::chainSeparator()) || mode.isEmpty())
        return QString();
    const QString quotedSource = quotePath(source);
    const QString oldForm = QStringLiteral("mkvextract tracks ") + quotedSource + QLatin1Char(' ');
    const QString newForm = QStringLiteral("mkvextract ") + quotedSource + QStringLiteral(" tracks ");
    QString rest;
    if (call.startsWith(oldForm))
        rest = call.mid(oldForm.size());
    else if (call.startsWith(newForm))
        rest = call.mid(newForm.size());
    else
        return QString();
    // Only track options and "<track>:<file>" follow: another mode, or an
    // option that takes a value, is left to run as it was made.
    static const QRegularExpression trackSpec(QStringLiteral("^\\d+:."));
    QString error;
    const QStringList arguments = CommandText::splitArguments(rest, &error);
    bool named = false;
    for (const QString &argument : arguments) {
        if (argument.contains(trackSpec))
            named = true;
        else if (!argument.startsWith(QLatin1String("--")) || argument.contains(QLatin1Char('=')))
            return QString();
    }
    if (!error.isEmpty() || !named)
        return QString();
    return newForm + rest.trimmed() + QLatin1Char(' ') + mode;
}

// The number between the last two "_" of a sub-job id.
int numberAt(const QString &id, int *end)
{
    const int kindAt = id.lastIndexOf(QLatin1Char('_'));
    const int numberAt = kindAt > 0 ? id.lastIndexOf(QLatin1Char('_'), kindAt - 1) : -1;
    *end = kindAt;
    return numberAt < 0 ? -1 : numberAt + 1;
}

// The records of [from, to] in their new order take the numbers the old
// order gave those places, so the job still runs them by number.
bool renumbered(QStringList &records, const QStringList &before, int from, int to)
{
    QStringList numbers;
    for (int i = from; i <= to; ++i) {
        const QString id = Job(before.at(i)).id();
        int end = 0;
        const int at = numberAt(id, &end);
        if (at < 0)
            return false;
        numbers << id.mid(at, end - at);
    }
    for (int i = from; i <= to; ++i) {
        Job job(records.at(i));
        int end = 0;
        const int at = numberAt(job.id(), &end);
        if (at < 0)
            return false;
        job.setId(job.id().left(at) + numbers.at(i - from) + job.id().mid(end));
        records[i] = job.toString();
    }
    return true;
}

} // namespace

QStringList joined(const QStringList &records)
{
    QStringList result = records;
    for (int i = 0; i < result.size(); ++i) {
        const Job step(result.at(i));
        if (Job::kindOf(step.id()) != frameTimesKind)
            continue;
        const QString parentId = Job::parentIdOf(step.id());
        const QStringList parts = CommandText::splitOutsideQuotes(step.call(), CommandText::listSeparator());
        QString source;
        QString track;
        QString raw;
        const FrameTimesRequest request = FrameTimesRequest::fromText(parts.value(2));
        if (!isFresh(step, parentId) || parts.size() != 3 || !request.isValid()
            || !FrameTimesRequest::readReaderCall(parts.at(0), &source, &track, &raw) || track != request.track)
            continue;
        const QString mode = request.readerMode(raw);
        const QString target = unquotePath(parts.at(1).trimmed());
        Job writer = step;
        writer.setCall(quotePath(raw) + CommandText::listSeparator() + parts.at(1).trimmed()
                       + CommandText::listSeparator() + parts.at(2).trimmed());
        // An extraction before the step (the sound's, often with the
        // picture's) reads the times along; the step stays where it is.
        // The extraction call of record j with the times' mode; empty where
        // it is none of the source's.
        const auto joinedCall = [&](int j) {
            const Job job(result.at(j));
            const QString kind = Job::kindOf(job.id());
            if (!isFresh(job, parentId) || (kind != QLatin1String("_video") && kind != QLatin1String("_audio")))
                return QString();
            return withFrameTimesMode(job.call(), source, mode);
        };
        int earlier = -1;
        QString call;
        for (int j = i - 1; j >= 0 && earlier < 0; --j) {
            call = joinedCall(j);
            if (!call.isEmpty())
                earlier = j;
        }
        if (earlier >= 0) {
            Job extract(result.at(earlier));
            extract.setCall(call);
            result[earlier] = extract.toString();
            result[i] = writer.toString();
            sendMessage(JOBS, QStringLiteral(" frame times read along with the extraction"), call);
            continue;
        }
        // Else one after it, where no step needs the times before it: the
        // step and the clean-up of the reader's list move behind it.
        int extraction = -1;
        for (int j = i + 1; j < result.size() && extraction < 0; ++j) {
            const Job job(result.at(j));
            // No step that reads the times' file may come before them.
            // (The reader's own list is named by its clean-up only.)
            QString named = job.call();
            named.remove(raw);
            if (target.isEmpty() || named.contains(target) || job.call().contains(parts.at(1).trimmed()))
                break;
            call = joinedCall(j);
            if (!call.isEmpty())
                extraction = j;
        }
        if (extraction < 0)
            continue;
        // The clean-up of the reader's list goes with the step.
        int moved = 1;
        if (i + 1 < extraction) {
            const Job next(result.at(i + 1));
            if (Job::kindOf(next.id()) == QLatin1String("_cleanUp") && unquotePath(next.call().trimmed()) == raw)
                moved = 2;
        }
        Job extract(result.at(extraction));
        extract.setCall(call);
        QStringList reordered = result;
        reordered[extraction] = extract.toString();
        reordered[i] = writer.toString();
        const QStringList steps = reordered.mid(i, moved);
        for (int k = 0; k < moved; ++k)
            reordered.removeAt(i);
        const int after = extraction - moved + 1;
        for (int k = 0; k < steps.size(); ++k)
            reordered.insert(after + k, steps.at(k));
        if (!renumbered(reordered, result, i, extraction))
            continue;
        sendMessage(JOBS, QStringLiteral(" frame times read along with the extraction"), call);
        result = reordered;
    }
    return result;
}

} // namespace FrameTimesJoin
