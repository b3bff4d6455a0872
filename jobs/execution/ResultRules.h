#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Text rules the job handler applies around a sub-job: its length, the files
// it must leave, which stale files may go before it runs, and the indexing
// calls it may start. Plain functions of their arguments.
namespace ResultRules {

struct Length
{
    double seconds = 0;
    double frameCount = 0; // when given as "<frames>/<rate>"
    double rate = 0;
    bool framed = false;
};
// "<seconds>" or "<frames>/<rate>"; unreadable parts count as 0, and a frame
// count without a usable rate gives 0 seconds.
Length readLength(const QString &text);

// An image sequence ("...%d.png") is checked by its first picture.
QString firstPictureName(const QString &expectedOutput);

// An entry the tool rules could not cut to one file name (a text that still
// holds quotes, or the whole command) would fail a correct run: for ffmpeg it
// becomes the one file the reading of the call has it make, else the
// sub-job's own single output, else nothing is expected. Other entries come
// back unchanged.
QString repairedExpectedOutput(const QString &entry, const QString &mainCall, const QString &subJobOutput);

// The name a splitting muxer gives its first part; the name unchanged for
// containers that are not split.
QString firstSplitFile(const QString &expectedOutput);
// The muxing call without its "-splits <size>" part (MP4Box's, as the reading
// of the call finds it), the rest as the call writes it.
QString withoutSplitsOption(const QString &call);

// Whether a file that already exists where a sub-job will write may be
// deleted before the run: only inside the job's temp folder, never a file the
// main command reads or changes in place.
bool mayDeleteStaleOutput(const QString &file, const QString &mainCall, const QString &tempFolder);

// How long the result of a job should last, from what its records carry of
// the analysis: the video sub-jobs give the output's frame count and rate
// (cuts and frame-rate changes included), the audio sub-jobs each stream's
// length (the whole stream, cuts not taken off). 0 where nothing is known.
struct ExpectedLengths
{
    double video = 0;
    double shortestAudio = 0;
    double longestAudio = 0;
    // The frame rate the video step makes (0: not known).
    double videoRate = 0;
};
// Adds what one record says; records of other kinds and lengths that are
// no number change nothing.
void noteRecordLength(ExpectedLengths &expected, const QString &subJobId, const QString &lengthText);

// What came out, read from ffprobe's JSON of "-show_entries
// stream=codec_type,duration:stream_tags:format=duration": each stream's
// seconds (its duration, else its DURATION tag as Matroska writers set it),
// -1 where neither is given.
struct ProbedLengths
{
    bool read = false; // the text was ffprobe's JSON
    double container = -1;
    QList<double> video;
    QList<double> audio;
    // The first video stream's frame rate (0: not read).
    double videoRate = 0;
};
ProbedLengths readProbedLengths(const QByteArray &json);

// The ffprobe arguments readProbedLengths reads the output of.
QStringList probeArguments(const QString &file);

// Empty when the result lasts as long as its records expect; otherwise why
// not, naming both lengths and what the result shows of the cause. The video is short when it lasts less than
// expected by more than 1 s and 5 % (which covers the encoders' rounding and
// a PAL speed-up); the expected video is never taken longer than the longest
// audio stream (a variable frame rate can make frame count / rate overstate
// it). A result fails when its video is short while an audio stream is not
// (its picture plays faster than the job makes it, where its frame rate says
// so; the input changed while the job ran only where inputChanged: the
// input's identity is another than at its analysis), or when an audio stream and the
// video differ by more than 1 s beyond what the input's streams differed.
// When every stream is short alike, the input was damaged before the job
// (a broken download): the result holds what could be read, and notice
// (when given) says so. A job without video is not judged.
QString lengthRefusal(const ExpectedLengths &expected, const ProbedLengths &result, const QString &file,
                      QString *notice = nullptr, bool inputChanged = false);

enum class Indexer { None, DGIndex, DGIndexNV, FFMSIndex };
// The indexer a call's first word names (a path or a bare name, ".exe"
// ignored); None for anything else.
Indexer indexerOf(const QString &call);
QString indexerToolName(Indexer indexer);
// The index file the indexer is told to write; empty when the call names none.
QString indexOutput(const QString &call, Indexer indexer);

} // namespace ResultRules
