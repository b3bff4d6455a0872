#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

// How far a result's sound and picture lie from where its source has them,
// from the decoded streams: a few seconds of sound as 16-bit samples, a few
// seconds of pictures as tiny gray frames on a fixed clock, from both files.
// What changes (a sound's level, a picture's pixels) is matched between the
// files; the shift that matches best is how much later the result has that
// content. Plain functions and small readers, fed as the tool's output
// arrives.
namespace SyncEstimation {

// Interleaved signed 16-bit little-endian samples of one or more channels,
// turned into how each channel's level changes: per block of samples, the
// mean level of the span blocks up to it against that of the span blocks
// before them (a wider span keeps a match where the two copies drift a
// little apart). An incomplete sample at the end of a chunk waits for the
// next.
class SoundChanges
{
public:
    SoundChanges(int channels, int samplesPerBlock, int span = 1);
    void add(const QByteArray &bytes);
    int channels() const { return m_channels; }
    // One value per block from block 2 * span on; empty for a channel that
    // does not exist.
    QVector<float> changes(int channel) const;
    // The channel's mean level over all blocks so far.
    double meanLevel(int channel) const;

private:
    int m_channels;
    int m_samplesPerBlock;
    int m_span;
    QVector<double> m_sums;
    int m_inBlock = 0;
    QVector<QVector<float>> m_recent;
    QVector<double> m_levelSums;
    qint64 m_blocks = 0;
    QVector<QVector<float>> m_changes;
    QByteArray m_pending;
};

// Gray pictures of pixels bytes each, back to back, turned into each
// picture's pixel-wise change from the one before.
class PictureChanges
{
public:
    explicit PictureChanges(int pixels);
    void add(const QByteArray &bytes);
    int pixels() const { return m_pixels; }
    // pixels values per picture from the second picture on.
    const QVector<float> &changes() const { return m_changes; }

private:
    int m_pixels;
    QByteArray m_last;
    QByteArray m_pending;
    QVector<float> m_changes;
};

// A picture's change spread over the steps beside it (half to each), width
// values per step: on a fixed clock finer than the frame rate the same
// picture change lands a step earlier or later in one file than in the
// other, as the clock falls between their frame times, and would match
// nothing there.
QVector<float> smeared(const QVector<float> &changes, int width);

// Whether a sequence of changes holds enough to be matched: their root mean
// square reaches floor and a share (3 %) of the mean level they change.
bool changes(const QVector<float> &changes, double meanLevel, double floor = 20);

struct Match
{
    bool found = false;
    int lag = 0;           // steps: later[k + lag] matches earlier[k]
    double strength = 0;   // correlation at lag, -1 .. 1
    double runnerUp = 0;   // best correlation away from lag
};

// The shift by which later repeats earlier, both width values per step,
// within centre - maxLag .. centre + maxLag steps; each shift is judged by
// the correlation of the steps that overlap (at least half of the shorter
// sequence). Found only where the content tells: a strong best match (0.5
// or more) that is clearly better (by 0.15) than every shift more than
// apart steps from it. Silence, a still picture or unrelated content find
// nothing.
Match bestLag(const QVector<float> &earlier, const QVector<float> &later, int width, int centre, int maxLag,
              int apart);

// bestLag for pictures on a fixed clock: both sides' changes spread over
// the steps beside them (see smeared), and the later side's first and last
// step left out, which lack the spread of changes outside it: a flash just
// after the result's window would otherwise weigh against the right shift.
Match bestPictureLag(const QVector<float> &earlier, const QVector<float> &later, int width, int centre, int maxLag,
                     int apart);

// A packet as ffprobe lists it: its time (seconds on the file's clock from
// the file's start), its size and a hash of its payload.
struct Packet
{
    double time = 0;
    int size = 0;
    quint32 hash = 0;
};

// How much later each packet of later (one stream's, in file order) lies
// than the same packet of earlier, where later's packets were copied from
// earlier's: a packet is known by its payload's hash and size, and one
// whose payload repeats (coded silence, a still picture) takes the place
// beside its neighbour's. A packet a muxer changed (a key picture given its
// parameter sets anew) is none of earlier's: its offset is NaN. Empty where
// fewer than copiedShare of later's packets are earlier's (coded anew), or
// where none is unique and nothing tells where they came from.
QVector<double> copiedPacketOffsets(const QVector<Packet> &earlier, const QVector<Packet> &later);
constexpr double copiedShare = 0.8;

// Offsets in order split where they change: each run whose values lie
// within tolerance of its first, given by its mean (NaNs left out). A copy
// moved as a whole gives one run; packets cut out of it, or a shift from
// some packet on, more than one.
QVector<double> offsetRuns(const QVector<double> &offsets, double tolerance);

// One measured stretch of one audio track: how much later (seconds) the
// result has the sound and the picture than the source has them.
struct WindowOffsets
{
    int window = 0; // the stretches of one decoded window share it
    bool measured = false;
    double audio = 0;
    double picture = 0;
    double error() const { return audio - picture; }
};

struct TrackVerdict
{
    enum Kind { InSync, NotMeasured, Constant, Moving };
    Kind kind = NotMeasured;
    double error = 0;       // seconds the sound lies later against the picture than in the source
    double startError = 0;  // the first stretch measured ...
    double endError = 0;    // ... and the last
    // Not measured: in sync where it was, but some windows measured
    // nothing, where a gap or a drift may lie.
    bool partial = false;
    // Not measured: the stretches disagree back and forth, as no drift or
    // gap moves a sound; some of them matched the wrong thing.
    bool contradicting = false;
};

// The verdict on one audio track from its stretches in file order (from the
// start to near the end): in sync within tolerance seconds; a constant error
// (the same everywhere it was measured, within limit, in two stretches at
// least, wherever the others found nothing to match); or one that moves
// between them by more than limit (a drift or a gap). Sync seen in some windows only is not measured (partial): a gap or a
// drift may lie in the others. A drift or a gap moves the sound one way
// from the start to the end: errors that move away and back by more than
// limit contradict each other, and are not measured (contradicting).
TrackVerdict judgeTrack(const QVector<WindowOffsets> &windows, double tolerance, double limit);

// "audio 1 starts 400 ms early against the picture; the source has them in
// sync", or for a moving error how it changes; track counts from 1. The
// verdict's errors are counted from where the job asked the sound to lie:
// asked seconds later against the picture than the source has it.
QString describe(const TrackVerdict &verdict, int track, double asked = 0);
// "audio 1 300 ms later than in the source": what the job asked of a track.
QString describeAsked(int track, double asked);

// The tolerance for a picture rate: half a frame, never less than 20 ms
// (finer than the measurement tells apart): an error beyond it is said,
// and taken back where the muxing call shows how.
double tolerance(double frameRate);
// What a result may be off and still play in sync: a frame, never less
// than 40 ms (what a player shows as in sync). Beyond it a result whose
// muxing could not correct it fails.
double limit(double frameRate);

// The muxing call with the sound of the result's audio track (0-based
// among its audio streams) moved by milliseconds (positive: later), where
// the call says how that track is placed: mkvmerge's --sync of the file
// the track comes from, or ffmpeg's -itsoffset of its input. streamKinds
// lists the result's streams in order ("video", "audio", "subtitle").
// Empty when the call does not show which input gives the track.
QString withAudioMoved(const QString &call, int audioTrack, int milliseconds, const QStringList &streamKinds);


// How many subtitle files (SRT, ASS, WebVTT, PGS, VobSub, timed text) a
// muxing call reads as tracks of its result.
int subtitleFilesRead(const QString &call);

// Where in the source the range a decoding call cuts begins: seconds ("-ss
// <time>" of one of its tools), plus frames its encoder skips (x264's
// "--seek"), or from the start of a chapter (mplayer's "-chapter N", 1 the
// first); a range given in bytes ("-sb") can't be placed in time.
struct CutStart
{
    double seconds = 0;
    qint64 frames = 0;
    int chapter = 0; // 0: none
    bool known = true;
    // "-sb 1000 of P_01_video": why it can't be placed, where it can't.
    QString unknownWhy;
};
CutStart cutStart(const QString &call);

} // namespace SyncEstimation
