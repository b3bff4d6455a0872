/*
 * Works out the video bitrate that makes a finished file meet its target size, and writes it into
 * the two-pass video jobs still waiting. The current sub-job's call and length texts are parsed
 * into a request; the sizes of the audio, subtitle and other files and the container overhead are
 * taken off the target, and what remains is turned into a bitrate. That value then replaces the
 * old one in the call text of each waiting video job whose call can be rewritten. Afterwards the
 * job is aborted if a video pass still lacks a real bitrate; otherwise the sub-job finishes and
 * the handler's next start is queued.
 */
#include "jobs/execution/BitrateRecalculation.h"

#include "calls/calculator/ContainerOverheads.h"
#include "core/CommandText.h"
#include "core/helpers/CheckedNumbers.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/Sizes.h"
#include "core/messaging/MessageText.h"
#include "core/messaging/Messaging.h"
#include "core/tables/FileTypes.h"
#include "jobs/execution/JobHandler.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>

#include <cmath>
#include <limits>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("JobHandler", text);
}

QString recalcSeparator() { return QStringLiteral("_:_"); }
QString placeholder() { return QStringLiteral("XY"); }

// How a pass names its bitrate, and the value it names ("XY" while job
// creation could not know it).
struct BitrateMarker
{
    enum Kind { None, X264Style, Xvid } kind = None;
    QString oldValue;
};

// The value runs to the next ":" or to the end.
QString valueBeforeColon(const QString &text)
{
    const int colon = text.indexOf(QLatin1Char(':'));
    return (colon < 0 ? text : text.left(colon)).trimmed();
}

// x264-style encoders name the pass and the bitrate next to each other
// ("--pass 2 --bitrate 1500"); the Xvid options of mencoder hold both in one
// argument ("-xvidencopts pass=2:bitrate=1500:turbo"). Second passes are
// looked for before first passes.
BitrateMarker findMarker(const QVector<QStringList> &commands)
{
    // The pass number is the outer loop, so a second pass in a later command wins over a first
    // pass in an earlier one, whichever of the two styles either uses.
    for (const char *pass : {"2", "1"}) {
        for (const QStringList &args : commands) {
            // Four arguments in a row are needed: "--pass", its number, "--bitrate" and the value.
            // With another option between them the call has no marker of this style.
            for (int i = 0; i + 3 < args.size(); ++i) {
                if (args.at(i) == QLatin1String("--pass") && args.at(i + 1) == QLatin1String(pass)
                    && args.at(i + 2) == QLatin1String("--bitrate")) {
                    return {BitrateMarker::X264Style, valueBeforeColon(args.at(i + 3))};
                }
            }
        }
        const QString xvid = QStringLiteral("pass=%1:bitrate=").arg(QLatin1String(pass));
        for (const QStringList &args : commands) {
            for (int i = 0; i + 1 < args.size(); ++i) {
                if (args.at(i) == QLatin1String("-xvidencopts") && args.at(i + 1).startsWith(xvid)) {
                    // For "pass=2:bitrate=1500:turbo" the prefix is cut off, "1500:turbo" remains,
                    // and the value is "1500". The options have to begin with the pass for this to
                    // match.
                    return {BitrateMarker::Xvid, valueBeforeColon(args.at(i + 1).mid(xvid.size()))};
                }
            }
        }
    }
    return {};
}

// The commands of a call, split at " | " outside quotes; false when one of
// them cannot be read back (such a call is left alone).
bool splitCall(const QString &call, QStringList &parts, QVector<QStringList> &commands)
{
    parts = CommandText::splitOutsideQuotes(call, CommandText::chainSeparator());
    commands.clear();
    for (const QString &part : parts) {
        QString error;
        const QStringList args = CommandText::splitArguments(part, &error);
        // At this point commands holds just the parts read before the bad one, so callers must
        // drop it when this returns false.
        if (!error.isEmpty())
            return false;
        commands.append(args);
    }
    return true;
}

BitrateMarker markerOf(const QString &call)
{
    QStringList parts;
    QVector<QStringList> commands;
    if (!splitCall(call, parts, commands))
        return {};
    return findMarker(commands);
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Every occurrence of from outside quoted spans that stands between blanks
// (or the ends of the text, or one of the extra characters) becomes to.
QString replaceOutsideQuotes(const QString &text, const QString &from, const QString &to,
                             const QString &extraBefore, const QString &extraAfter)
{
    // Splitting at from leaves one gap per occurrence, and the loop fills each gap with to or puts
    // from back. Looking for "--bitrate 150" in "--bitrate 1500 -o x" gives a next piece starting
    // with "0", which is no blank, so the text comes out unchanged.
    const QStringList pieces = CommandText::splitOutsideQuotes(text, from);
    QString result = pieces.first();
    for (int i = 1; i < pieces.size(); ++i) {
        const bool startsClear =
            result.isEmpty() || isBlank(result.back()) || extraBefore.contains(result.back());
        const QString &next = pieces.at(i);
        // An empty piece at the end means the text ends right after the match, which is a clear
        // end. An empty piece in the middle means another match follows without a gap, so neither
        // counts as standing alone.
        const bool endsClear = next.isEmpty() ? i == pieces.size() - 1
                                              : isBlank(next.front()) || extraAfter.contains(next.front());
        result += (startsClear && endsClear ? to : from) + next;
    }
    return result;
}

bool isVideoPass(const Job &job)
{
    // The id suffix is the sole sign of a video pass; adjust2PassBitrate() and holdsPlaceholder()
    // both pass over jobs without it.
    return job.id().endsWith(QLatin1String("_video"));
}

// "true"/"false" is what job creation writes where only B-frames at all
// matter; a count is read as it is.
bool readBFrames(const QString &text, int &bFrames)
{
    const QString value = text.trimmed();
    if (value == QLatin1String("true") || value == QLatin1String("false")) {
        bFrames = value == QLatin1String("true") ? 1 : 0;
        return true;
    }
    bool ok = false;
    bFrames = value.toInt(&ok);
    return ok && bFrames >= 0;
}

bool readNonNegative(const QString &text, double &value)
{
    bool ok = false;
    value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) && value >= 0;
}

qint64 sizeOf(const QStringList &files)
{
    qint64 sum = 0;
    for (const QString &file : files) {
        const qint64 size = fileSize(file);
        // Sizes of real files cannot reach the limit; a sum that would is held there.
        sum = size > std::numeric_limits<qint64>::max() - sum ? std::numeric_limits<qint64>::max() : sum + size;
    }
    return sum;
}

} // namespace

BitrateRecalculation::BitrateRecalculation(JobHandler &handler, QList<Job> &waitingJobs)
    : m_handler(handler), m_jobs(waitingJobs)
{
}

void BitrateRecalculation::sendUpdate(const QString &text, JobState state)
{
    m_handler.emitUpdate(text, state);
}

void BitrateRecalculation::sendStamp(const char *word)
{
    // The stamp carries the state the current job has at this moment, so it matters whether it is
    // sent before or after a setState().
    sendUpdate(QLatin1String(word) + QLatin1Char(' ') + JobHandler::currentTimeText(), m_handler.currentJob().state());
}

void BitrateRecalculation::report(const QString &text)
{
    // The job report takes "<sub-job id> ### <job output> ### <text>".
    const QString prefix = m_handler.currentJobId() + CommandText::listSeparator() + m_handler.currentJob().output()
                           + CommandText::listSeparator();
    sendMessage(REPORT, MessageText(QStringLiteral("%1%2")).arg(prefix, text));
}

// Reads a call such as "mkv;3;700_:_a.ac3_:_b.srt" with the length "36000/25": container mkv, 3
// B-frames, a target of 700 MB, two files, 36000 frames at 25 fps. On false the request may be
// partly filled and must not be used; reason, if given, says what was wrong.
bool BitrateRecalculation::readRequest(const QString &call, const QString &length, Request &request,
                                       QString *reason)
{
    auto refuse = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    QStringList pieces = call.split(recalcSeparator());
    const QStringList head = pieces.takeFirst().split(QLatin1Char(';'));
    if (head.size() < 3)
        return refuse(QStringLiteral("the head names no container, B-frames and target size"));
    request.container = head.at(0).trimmed();
    if (!readBFrames(head.at(1), request.bFrames))
        return refuse(QStringLiteral("no B-frame count: %1").arg(head.at(1)));
    double megabytes = 0;
    // A target of 0 is refused here, while a frame count or rate of 0 gets through and is turned
    // away by calculateNewBitrate().
    if (!readNonNegative(head.at(2), megabytes) || megabytes == 0)
        return refuse(QStringLiteral("no target size: %1").arg(head.at(2)));
    request.targetBytes = mbToBytes(megabytes);
    const QStringList lengthPieces = length.split(QLatin1Char('/'));
    double frames = 0;
    if (lengthPieces.size() != 2 || !readNonNegative(lengthPieces.at(0), frames)
        || !readNonNegative(lengthPieces.at(1), request.frameRate)) {
        return refuse(QStringLiteral("no frame count and rate: %1").arg(length));
    }
    request.frameCount = truncateToward0<int>(frames);
    request.files = pieces;
    return true;
}

void BitrateRecalculation::recalcJob()
{
    Job &job = m_handler.currentJob();
    sendStamp("STARTED");
    sendUpdate(QStringLiteral("0 ### ") + tr("Adjusting 2pass bitrate ..."), job.state());

    Request request;
    QString reason;
    int kbitPerSecond = 0;
    // kbitPerSecond stays 0 when the request can't be read, so a bad request and a failed
    // calculation take the same way from here on.
    if (readRequest(job.call(), job.length(), request, &reason)) {
        kbitPerSecond = calculateNewBitrate(request.container, request.bFrames, request.files, request.targetBytes,
                                            request.frameCount, request.frameRate);
    } else {
        sendMessage(JOBS, QStringLiteral("unusable recalculation"), reason);
    }

    if (kbitPerSecond >= 1)
        adjust2PassBitrate(kbitPerSecond);
    // This looks at the jobs themselves rather than at the bitrate, because a valid bitrate may
    // still not have reached a call that rewriteBitrate() refused. Returning here also skips the
    // queued start below.
    if (holdsPlaceholder(m_jobs)) {
        // A pass made without a bitrate of its own cannot run.
        const QString text = tr("Couldn't calculate the bitrate of the video passes, the job can't go on.");
        report(text);
        m_handler.abort(text);
        return;
    }
    // The passes already hold a number from job creation, so they can run with it: the user gets a
    // warning and the queue goes on. WARNING is a passing state, replaced by FINISHED a few lines
    // down.
    if (kbitPerSecond < 1) {
        job.setState(JobState::WARNING);
        sendUpdate(QStringLiteral("-1 ### ") + tr("Couldn't adjust 2nd pass bitrate.."), JobState::WARNING);
    }

    sendStamp("FINISHED");
    job.setState(JobState::FINISHED);
    sendUpdate(QStringLiteral("100"), JobState::FINISHED);
    // Not from inside the handler's dispatch of this sub-job.
    QMetaObject::invokeMethod(&m_handler, &JobHandler::start, Qt::QueuedConnection);
}

// Returns kBit/s, or 0 when there is no duration or a listed file is missing. For 36000 frames at
// 25 fps the target, less everything that isn't video, is spread over 1440 seconds.
int BitrateRecalculation::calculateNewBitrate(const QString &container, int bFrames, const QStringList &files,
                                              qint64 targetBytes, int frameCount, double frameRate)
{
    sendStamp("STARTED");
    sendMessage(INFO, QStringLiteral("calculateNewBitrate..."));
    sendMessage(INFO, QStringLiteral("Aiming for %1MB").arg(bytesToMB(targetBytes), 0, 'g', 6));
    // Without a duration there is no bitrate (and no division by zero).
    if (frameCount <= 0 || !(frameRate > 0) || !std::isfinite(frameRate)) {
        report(QStringLiteral("no duration (%1 frames at %2 fps)").arg(frameCount).arg(frameRate));
        return 0;
    }

    QStringList audioFiles;
    QStringList subtitleFiles;
    QStringList otherFiles;
    if (!classifyFiles(files, audioFiles, subtitleFiles, otherFiles))
        return 0;

    qint64 audioBytes = rawAudioSize(audioFiles);
    sendMessage(JOBS, QStringLiteral("raw audioSize"), bytesToMB(audioBytes));
    if (audioBytes < 0) {
        audioBytes = 0;
        sendMessage(ERROR, QStringLiteral("Audio raw size estimation is negative!"));
    }
    const qint64 subtitleBytes = subtitleSize(subtitleFiles);
    sendMessage(JOBS, QStringLiteral("subtitleSize"), bytesToMB(subtitleBytes));
    const qint64 otherBytes = otherFilesSize(otherFiles);
    sendMessage(JOBS, QStringLiteral("otherFilesSize"), bytesToMB(otherBytes));

    // Raises audioBytes in place, so it has to run before the audio is taken off the target.
    addAudioMuxingOverhead(audioBytes, container, frameCount, frameRate, audioFiles);
    sendMessage(JOBS, QStringLiteral("audioSize"), bytesToMB(audioBytes));

    qint64 videoBytes = targetBytes - otherBytes - subtitleBytes - audioBytes;
    // The overhead estimate takes the room left for video as an input, so the other parts must be
    // subtracted first. If they exceed the target, videoBytes is already negative here;
    // recalcJob() treats any result below 1 as no bitrate.
    videoBytes -= m_handler.videoOverhead(container, frameCount, frameRate, bFrames, videoBytes);
    sendMessage(JOBS, QStringLiteral("calculated raw target video size (mb)"), bytesToMB(videoBytes));

    const int kbitPerSecond = bitrateForFrames(videoBytes, frameRate, frameCount);
    sendStamp("FINISHED");
    report(QStringLiteral("calculated new bitrate %1").arg(kbitPerSecond));
    return kbitPerSecond;
}

// Sorts the files by how their size is counted: raw audio later gets muxing overhead added, while
// subtitles and the rest count with their plain file size. The first matching test decides.
bool BitrateRecalculation::classifyFiles(const QStringList &files, QStringList &rawAudio,
                                         QStringList &rawSubtitles, QStringList &others)
{
    for (const QString &entry : files) {
        const QString file = unquotePath(entry);
        if (file.isEmpty())
            continue;
        // One missing file fails the whole calculation. Leaving it out would make the sum too
        // small and the bitrate too high, and the result would overshoot the target size.
        if (!QFileInfo::exists(file)) {
            report(QStringLiteral("%1 does not exist!").arg(file));
            return false;
        }
        if (isRawAudioFile(file))
            rawAudio << file;
        else if (isRawSubtitleFile(file))
            rawSubtitles << file;
        else
            others << file;
    }
    return true;
}

qint64 BitrateRecalculation::rawAudioSize(const QStringList &files)
{
    return sizeOf(files);
}

qint64 BitrateRecalculation::subtitleSize(const QStringList &files)
{
    return sizeOf(files);
}

qint64 BitrateRecalculation::otherFilesSize(const QStringList &files)
{
    return sizeOf(files);
}

// Adds to audioBytes what the container needs for each audio stream. Containers other than mkv,
// webm and m2ts add nothing here.
void BitrateRecalculation::addAudioMuxingOverhead(qint64 &audioBytes, const QString &container, double frameCount,
                                                  double frameRate, const QStringList &audioFiles)
{
    const double seconds = frameRate > 0 ? frameCount / frameRate : 0.0;
    qint64 m2tsOverhead = 0;
    QString format;
    for (const QString &file : audioFiles) {
        const int dot = file.lastIndexOf(QLatin1Char('.'));
        format = dot < 0 ? QString() : file.mid(dot + 1);
        // The format is taken from the file suffix, so "a.ac3" gives "ac3"; files that isMp3File()
        // recognises count as "mp3" whatever their suffix says.
        if (isMp3File(file))
            format = QStringLiteral("mp3");
        if (container == QLatin1String("mkv") || container == QLatin1String("webm")) {
            audioBytes += mkvAudioOverhead(seconds, format, 48000);
        } else if (container == QLatin1String("m2ts")) {
            const int overhead = m2tsAudioOverhead(format, fileSize(file), truncateToward0<int>(frameCount), frameRate,
                                                   m_handler.tsMuxeRVersion());
            audioBytes += overhead;
            m2tsOverhead += overhead;
        }
    }
    sendMessage(JOBS, QStringLiteral("format"), format);
    if (container != QLatin1String("m2ts") || audioFiles.isEmpty())
        return;
    // Audio and video share transport packets once muxed: 128 bytes a frame.
    const qint64 shared = truncateToward0<qint64>(frameCount * 2 * 192 / 3);
    // With 36000 frames shared is 4608000 bytes, so it is taken off once the m2ts overhead exceeds
    // 9216000. As less than half of the added overhead is removed, audioBytes stays above the raw
    // audio size.
    if (2 * shared < m2tsOverhead) {
        sendMessage(JOBS, QStringLiteral("   removed %1MB overhead since audio&video get muxed,...")
                              .arg(bytesToMB(shared), 0, 'g', 6));
        audioBytes -= shared;
    }
}

// Returns how many waiting jobs got the new bitrate. Jobs that are no video pass, or whose call
// rewriteBitrate() refuses, keep their call and aren't counted.
int BitrateRecalculation::adjust2PassBitrate(int kbitPerSecond)
{
    if (kbitPerSecond < 1) {
        // No encoder takes a bitrate of 0; the passes keep what they have.
        sendMessage(JOBS, QStringLiteral("not adjusting 2pass bitrate to"), kbitPerSecond);
        return 0;
    }
    sendStamp("STARTED");
    sendMessage(INFO, QStringLiteral("Adjusting 2pass bitrate to %1kBit/s").arg(kbitPerSecond));
    const QString value = QString::number(kbitPerSecond);
    int rewritten = 0;
    for (int i = 0; i < m_jobs.size(); ++i) {
        if (!isVideoPass(m_jobs.at(i)))
            continue;
        Job copy = m_jobs.at(i);
        QString call = copy.call();
        if (!rewriteBitrate(call, kbitPerSecond))
            continue;
        copy.setCall(call);
        // The changed copy is stored before feedback is emitted, so a slot that runs at once finds
        // the new call in the list.
        m_jobs[i] = copy;
        ++rewritten;
        sendStamp("FINISHED");
        emit m_handler.feedback(copy.id(), QStringLiteral("NEWBITRATE"), value);
    }
    return rewritten;
}

// Replaces the bitrate in one call: "-xvidencopts pass=2:bitrate=XY:turbo" with 1500 becomes
// "-xvidencopts pass=2:bitrate=1500:turbo". call is changed just when the result is true, but
// oldValue is set as soon as a marker is found, even if the rewrite then fails. Writing the value
// that is already there counts as success.
bool BitrateRecalculation::rewriteBitrate(QString &call, int kbitPerSecond, QString *oldValue)
{
    QStringList parts;
    QVector<QStringList> commands;
    if (!splitCall(call, parts, commands))
        return false;
    const BitrateMarker marker = findMarker(commands);
    if (marker.kind == BitrateMarker::None)
        return false;
    if (oldValue)
        *oldValue = marker.oldValue;
    const QString value = QString::number(kbitPerSecond);
    const QString oldEntry = QStringLiteral("bitrate=") + marker.oldValue;
    const QString newEntry = QStringLiteral("bitrate=") + value;

    // What the commands are to hold afterwards, argument by argument.
    QVector<QStringList> expected = commands;
    // All commands of the call are covered, so a first and a second pass chained together change
    // together when they share the old value. An entry with a different bitrate stays as it is.
    for (QStringList &args : expected) {
        for (int i = 0; i + 1 < args.size(); ++i) {
            if (marker.kind == BitrateMarker::X264Style) {
                // Whole arguments only: "--bitrate 150" is no "--bitrate 1500".
                if (args.at(i) == QLatin1String("--bitrate") && args.at(i + 1) == marker.oldValue)
                    args[i + 1] = value;
            } else if (args.at(i) == QLatin1String("-xvidencopts")) {
                QStringList entries = args.at(i + 1).split(QLatin1Char(':'));
                for (QString &entry : entries) {
                    if (entry == oldEntry)
                        entry = newEntry;
                }
                args[i + 1] = entries.join(QLatin1Char(':'));
            }
        }
    }

    // The text changes only where the value stands, so the rest of the call
    // (its quoting included, which the output checks read) stays as it was.
    const QString rewritten =
        marker.kind == BitrateMarker::X264Style
            ? replaceOutsideQuotes(call, QStringLiteral("--bitrate ") + marker.oldValue,
                                   QStringLiteral("--bitrate ") + value, QString(), QString())
            : replaceOutsideQuotes(call, oldEntry, newEntry, QStringLiteral(":"), QStringLiteral(":"));
    QStringList newParts;
    QVector<QStringList> newCommands;
    // Only a text that reads back as intended is taken.
    if (!splitCall(rewritten, newParts, newCommands) || newCommands != expected)
        return false;
    call = rewritten;
    return true;
}

bool BitrateRecalculation::holdsPlaceholder(const QList<Job> &jobs)
{
    for (const Job &job : jobs) {
        // A call without a marker has an empty old value, so it doesn't count as holding the
        // placeholder.
        if (isVideoPass(job) && markerOf(job.call()).oldValue == placeholder())
            return true;
    }
    return false;
}

// Appends a text such as " ~1500kBit/s" for a raw audio or video output. length is either
// "frames/rate" or plain seconds: "36000/25" and "1440" both mean 1440 seconds. Without a usable
// duration text stays as it was.
void BitrateRecalculation::appendRawStreamBitrate(QString &text, qint64 size, const QString &expectedOutput,
                                                  const QString &length)
{
    if (!isRawAudioFile(expectedOutput) && !isRawVideoFile(expectedOutput)) {
        sendMessage(JOBS, QStringLiteral(" ignoring size of %1, since it's no raw stream,..").arg(expectedOutput));
        return;
    }
    double seconds = 0;
    const int slash = length.indexOf(QLatin1Char('/'));
    if (slash >= 0) {
        double frames = 0;
        double rate = 0;
        // The rate is checked before the division; if either number is unusable, seconds stays 0
        // and nothing is appended.
        if (readNonNegative(length.left(slash), frames) && readNonNegative(length.mid(slash + 1), rate) && rate > 0)
            seconds = frames / rate;
    } else {
        // The result can be ignored: unreadable text leaves 0 and a negative number stays
        // negative, and the check below turns both away.
        readNonNegative(length, seconds);
    }
    // A bitrate needs a duration.
    if (!(seconds > 0))
        return;
    text += QStringLiteral(" ~%1kBit/s").arg(bitrateForSize(size, seconds));
}
