/*
 * Merges waiting ffmpeg stream-copy jobs that read the same input, so that one run writes several
 * files. joinFFmpegJobs() first merges the audio extractions with one another, then joins one
 * audio record with one video record. Both steps take the calls apart with ffmpegCallParts(),
 * which cuts behind the last input, and build the new call from one input part followed by the
 * output parts. A call that does not fit this form comes back with valid still false, and its job
 * stays as it is.
 */
#include "jobs/execution/FFmpegExtractionJoins.h"

#include "core/CommandText.h"
#include "core/messaging/MessageText.h"
#include "core/messaging/Messaging.h"
#include "jobs/execution/SubJobOptimiser.h"

namespace {

// True when arguments holds the words in a row from position from on.
int indexOfWords(const QStringList &arguments, const QStringList &words, int from = 0)
{
    // The bound on i + words.size() keeps a row of words from being compared past the end. The
    // first match wins and -1 means none; a later from lets a caller demand an order, as
    // isAudioCopy() does.
    for (int i = qMax(0, from); i + words.size() <= arguments.size(); ++i) {
        bool all = true;
        for (int w = 0; w < words.size() && all; ++w)
            all = arguments.at(i + w).compare(words.at(w), Qt::CaseInsensitive) == 0;
        if (all)
            return i;
    }
    return -1;
}

QString joined(const QStringList &arguments)
{
    return arguments.join(QLatin1Char(' '));
}

} // namespace

bool FFmpegCallParts::isAudioCopy() const
{
    const int noVideo = indexOfWords(outputPart, {QStringLiteral("-vn")});
    return valid && noVideo >= 0 && indexOfWords(outputPart, {QStringLiteral("-acodec"), QStringLiteral("copy")}, noVideo + 1) >= 0;
}

bool FFmpegCallParts::isVideoCopy() const
{
    return valid
           && indexOfWords(outputPart, {QStringLiteral("-vcodec"), QStringLiteral("copy"), QStringLiteral("-an"),
                                        QStringLiteral("-sn")}) >= 0;
}

QStringList commandTextArguments(const QString &call)
{
    const QString text = call.trimmed();
    QString error;
    const QStringList arguments = CommandText::splitArguments(text, &error);
    if (arguments.isEmpty() || !error.isEmpty())
        return {};
    QStringList pieces;
    // The quotes stay on the pieces, so a path with a blank remains one piece that can go into
    // another call unchanged. An empty argument written as "" still counts, since its piece is the
    // two quote characters.
    for (const QString &piece : CommandText::splitOutsideQuotes(text, QStringLiteral(" "))) {
        if (!piece.isEmpty())
            pieces << piece;
    }
    // Blanks other than single spaces between arguments would make the
    // pieces disagree with what a runner starts: such a text is left alone.
    if (pieces.size() != arguments.size())
        return {};
    return pieces;
}

FFmpegCallParts ffmpegCallParts(const QString &call)
{
    FFmpegCallParts parts;
    const QStringList arguments = commandTextArguments(call);
    if (arguments.isEmpty() || !arguments.first().startsWith(QLatin1String("ffmpeg")))
        return parts;
    int lastInput = -1;
    // For ffmpeg -y -i "a.mkv" -vn -acodec copy "a.ac3" the input value is argument 3, so
    // lastInput is 3: the input part takes arguments 0 to 3 and the output part the four from -vn
    // on.
    for (int i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("-i")) {
            parts.inputs << arguments.at(i + 1);
            lastInput = i + 1;
        }
    }
    // With nothing behind the last input, inputs is already filled while valid stays false, so
    // callers have to test valid and not the lists.
    if (lastInput < 0 || lastInput + 1 >= arguments.size())
        return parts;
    parts.inputPart = arguments.mid(0, lastInput + 1);
    parts.outputPart = arguments.mid(lastInput + 1);
    parts.valid = parts.output().startsWith(QLatin1Char('"'));
    return parts;
}

void JobOptimizer::joinFFmpegJobs()
{
    joinFFmpegAudioJobs(freshJobs(QStringLiteral("_audio")));
    // The audio list is asked for again instead of being reused, because the first join may have
    // replaced several audio records by a single one. Running this step second lets that combined
    // record take the video output in as well.
    joinFFmpegAudioAndVideoJobs(freshJobs(QStringLiteral("_video")), freshJobs(QStringLiteral("_audio")));
}

void JobOptimizer::joinFFmpegAudioJobs(const QStringList &audioJobs)
{
    QStringList candidates;
    QList<FFmpegCallParts> calls;
    for (const QString &job : audioJobs) {
        const QString call = record(job).call().trimmed();
        if (!call.startsWith(QLatin1String("ffmpeg")))
            continue;
        const FFmpegCallParts parts = ffmpegCallParts(call);
        if (!parts.isAudioCopy())
            continue;
        candidates << job;
        calls << parts;
    }
    if (candidates.size() < 2)
        return;

    // One run reads one input: extractions of other files stay on their own.
    for (int i = candidates.size() - 1; i > 0; --i) {
        // Walking backwards keeps the indexes still to visit correct after removeAt(). Both lists
        // are cut together, so calls.at(i) goes on describing candidates.at(i).
        if (calls.at(i).inputs != calls.first().inputs) {
            candidates.removeAt(i);
            calls.removeAt(i);
        }
    }
    if (candidates.size() < 2) {
        sendMessage(JOBS, QStringLiteral(" -> nothing to do, the audio extractions read different inputs"));
        return;
    }
    // The candidates are all looked up before the first one is removed, so a failed lookup leaves
    // the queue untouched.
    for (const QString &candidate : candidates) {
        if (!m_subJobs.contains(candidate)) {
            sendMessage(ERROR, MessageText(tr("Didn't find %1 in the subJobQueue!")).arg(candidate));
            return;
        }
    }
    int position = m_subJobs.size();
    for (const QString &candidate : candidates) {
        const int at = m_subJobs.indexOf(candidate);
        // The lowest index seen is where the combined job goes. With candidates at 2 and 5 the
        // second is found at 4 after the first removal, and the minimum stays 2.
        position = qMin(position, at);
        m_subJobs.removeAt(at);
    }
    sendMessage(JOBS, QStringLiteral("optimize FFmpeg extract audio jobs"));

    // Every output keeps the options its own call gave it, so each file is
    // exactly what the separate run would have written.
    QStringList arguments = calls.first().inputPart;
    sendMessage(JOBS, QStringLiteral(" ffmpeg input"), joined(arguments));
    for (const FFmpegCallParts &parts : calls) {
        sendMessage(JOBS, QStringLiteral(" ffmpeg output"), joined(parts.outputPart));
        arguments << parts.outputPart;
    }
    const QString call = joined(arguments);
    sendMessage(JOBS, QStringLiteral(" -> combined ffmpeg audio  extract job call"), call);
    const QString outputs = joinedSubJobOutputs(candidates);
    insertJobs(position, {withCall(candidates.first(), call, &outputs)});
}

void JobOptimizer::joinFFmpegAudioAndVideoJobs(const QStringList &videoJobs, const QStringList &audioJobs)
{
    sendMessage(JOBS, QStringLiteral(" joining ffmpeg audio and video extract calls"));
    if (videoJobs.isEmpty() || audioJobs.isEmpty()) {
        sendMessage(JOBS, QStringLiteral(" -> nothing to join, either audio or video calls are empty"));
        return;
    }
    QString videoJob;
    FFmpegCallParts video;
    for (const QString &job : videoJobs) {
        video = ffmpegCallParts(record(job).call());
        if (video.isVideoCopy()) {
            videoJob = job;
            break;
        }
    }
    // After a loop without a match, video holds the last call that was read, so an empty videoJob
    // is the sign that none was found.
    if (videoJob.isEmpty()) {
        sendMessage(JOBS, QStringLiteral(" -> nothing to do, no ffmpeg video extraction calls"));
        return;
    }
    QString audioJob;
    FFmpegCallParts audio;
    bool audioCopyFound = false;
    for (const QString &job : audioJobs) {
        const FFmpegCallParts parts = ffmpegCallParts(record(job).call());
        // Unlike isAudioCopy(), this test does not ask for "-vn" in front of the copy option.
        if (!parts.valid || indexOfWords(parts.outputPart, {QStringLiteral("-acodec"), QStringLiteral("copy")}) < 0)
            continue;
        audioCopyFound = true;
        if (parts.inputs == video.inputs) {
            audioJob = job;
            audio = parts;
            break;
        }
        sendMessage(JOBS, QStringLiteral("  audioInput"), joined(parts.inputs));
        sendMessage(JOBS, QStringLiteral("  videoInput"), joined(video.inputs));
    }
    if (!audioCopyFound) {
        sendMessage(JOBS, QStringLiteral(" -> nothing to do, no ffmpeg audio extraction calls"));
        return;
    }
    if (audioJob.isEmpty()) {
        sendMessage(JOBS, QStringLiteral(" -> nothing to do, audio and video input differ"));
        return;
    }
    sendMessage(JOBS, QStringLiteral(" videoOutput"), video.output());

    // The video output comes first, with every option of its own call (its
    // selection, "-an -sn", bitstream and format options); the audio
    // output(s) follow with theirs.
    const QString call = joined(audio.inputPart + video.outputPart + audio.outputPart);
    sendMessage(JOBS, QStringLiteral(" new call"), call);
    const QString outputs = joinedSubJobOutputs({videoJob, audioJob});
    // The merged record is built on the audio job's record and carries the outputs of both jobs.
    // It is inserted at the position that removing the two old records returns.
    const QString merged = withCall(audioJob, call, &outputs);
    const int position = removeJobs({audioJob, videoJob});
    insertJobs(position, {merged});
}
