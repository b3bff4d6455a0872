#pragma once

#include "input/analysers/Analyser.h"

#include <QMap>
#include <QString>

class QJsonArray;

#include <vector>

// Where each stream of a media file starts, as the tools that take it out
// and decode it place it, and which program of a transport stream it
// belongs to. Runs ffprobe (found beside the "ffmpeg" tool path, else on
// the search path) over the packets of the file's first seconds, without
// decoding anything:
//  - an audio or subtitle stream starts at its first packet, which an
//    extraction keeps (also one the container marks to be dropped by a
//    decoder, such as an encoder's priming ahead of an mp4 edit list);
//  - a video stream starts at its first key frame, the first picture a
//    decoder gives; packets before it decode to nothing. Where such
//    packets come first (a recording cut inside a GOP), how far the first
//    of them lies before the key frame is kept as the stream's lead: the
//    decoding chains put out a picture for each of them (the first
//    decodable one repeated), so the picture starts that much earlier, and
//    a copy of the stream keeps them. Where the packets carry only a
//    decoding time (avi) and the stream has B-frames, the decoder gives the
//    key frame out as many packets later as it holds pictures back, at that
//    packet's time (two frames after its own for ffmpeg's MPEG-4 ASP with
//    two B-frames): the picture starts there, as ffmpeg plays the file,
//    while every decoding or copying chain starts its picture with it.
// Times are those ffprobe reports: an mp4 or mov edit list, Matroska block
// times and transport stream clocks are applied alike.
//
// Beside the times it reads each stream's default and forced flags, as the
// container marks them (whatever the container), whether a video stream is
// an attached cover picture, and its name: the title, else (mp4) a handler
// name that is no muxer's own; and, for the stream ids that stand for
// ffmpeg's report (FfmpegAnalyser::mapStreamsOf), the container's name,
// each stream's language and display matrix, and ffprobe's errors.
//
// It also reads whether the container stores its length: a file written
// live (a browser's recording) stores neither a length nor an index, and its
// end is then read from its last seconds (StreamEndAnalyser), never by a
// pass over the whole file. How many bytes the first seconds took tells how
// far back those last seconds begin.
//
// A stream none of whose packets came within the read span keeps no start.
// The run fails (runFailed) when ffprobe is missing, fails or prints no
// stream list.
// What the analyser found, by ffmpeg's stream number.
struct StreamTimings
{
    struct Stream
    {
        QString type;     // "video", "audio", "subtitle", ...
        int program = -1; // the transport stream program, -1 when none
        bool started = false;
        double start = 0; // seconds
        bool isDefault = false;
        bool forced = false;
        bool attachedPicture = false; // a cover picture, no video
        int containerId = -1; // the id the container gives it (a transport stream's PID), -1 when none
        double lead = 0;  // seconds of undecodable packets before a video's start
        QString codec;    // ffprobe's codec name
        // Where ffprobe lists the stream to start: its first packet and what
        // a decoder skips of it (Opus's pre-skip in Ogg or mp4); -1e9 when
        // not listed.
        double listedStart = -1e9;
        // A video's presentation times in milliseconds, of the packets read,
        // in reading order: the first seconds of its frame times.
        std::vector<double> packetTimes;
        QString title;
        QString language; // its language tag as the container has it
        // The turn its display matrix asks for, as ffmpeg's report prints
        // it ("-90.00", degrees counter-clockwise); empty without one.
        QString displayRotation;
        // Where its last packet ends, in seconds, for a file that stores no
        // length (see StreamEndAnalyser); lastPacketTimes are a video's
        // presentation times in milliseconds of the packets read there.
        bool ended = false;
        double end = 0;
        std::vector<double> lastPacketTimes;
    };
    QMap<int, Stream> streams;
    int programCount = 0; // programs that hold streams (0 for containers without them)
    QString formatName;   // ffprobe's name of the container ("matroska,webm", ...)
    // What ffprobe printed on its error channel (with "-v error": errors).
    QString errors;
    // How far into the file the packets were read, in seconds.
    static constexpr double readSeconds = 10;
    // The container names its length (a file written live names none).
    bool lengthStored = true;
    // Bytes a second of the file takes, from its first seconds; 0 when the
    // packets read tell none.
    double bytesPerSecond = 0;
    // Where the last packet of a file that stores no length ends, in
    // seconds; 0 when its end was not read.
    double end = 0;
    // The frame times read further in along with the first seconds (see
    // StreamTimingAnalyser::setSampleAlong): the runs FrameTimeSampler
    // would give of that video stream for a file of that length; stream -1
    // when none were read.
    int sampledStream = -1;
    double sampledSeconds = 0;
    std::vector<std::vector<double>> sampledRuns;

    bool isEmpty() const { return streams.isEmpty(); }
    // The video stream a stream is shown with: the first video stream of
    // its own program, else the file's first video stream; -1 when the
    // file has none.
    int videoOf(int stream) const;
    // The offset in milliseconds of a stream's start against the first
    // picture of the video it is shown with (videoOf), its lead included;
    // false when either is unknown.
    bool offsetAgainstVideo(int stream, int &milliseconds) const;
    // As offsetAgainstVideo, of where the decoded sound starts: its first
    // packet and what the decoder skips of it.
    bool soundOffsetAgainstVideo(int stream, int &milliseconds) const;
    // The lead of a video stream in whole milliseconds; 0 when it has none.
    int leadMilliseconds(int stream) const;
    // How long a stream lasts, from its start (a video's first picture, its
    // lead included) to where its last packet ends (where none of its
    // packets was read at the end, to where the file's last one ends), for
    // a file whose end was read; false when either is unknown.
    bool measuredLength(int stream, double &seconds) const;
    // The first picture of the video a stream is shown with (videoOf), its
    // lead included, on the file's own clock, in whole milliseconds; false
    // when unknown.
    bool pictureStartOf(int stream, qint64 &milliseconds) const;
};

class StreamTimingAnalyser : public Analyser
{
    Q_OBJECT
public:
    explicit StreamTimingAnalyser(QObject *parent = nullptr);

    StreamTimings timings() const { return m_timings; }

    // Reads, in the same run, the frame times FrameTimeSampler would read
    // of that video stream (ffmpeg's number) of a Matroska file of that
    // length: one tool start instead of two. The reads are told apart by a
    // one-packet read of the file's start between them: a seek lands on the
    // video's first key frame, where the video's byte position goes back
    // (a parsed sound's packets come out of order, so only the video's
    // count); each read further in goes a second beyond the
    // sampler's, as the packets of every stream count toward its end, and
    // is cut where the video's own read would have stopped. Where the
    // output does not split so by proof, mergedReadUnsplit() is true and
    // the run fails without a report: the stage then runs today's two calls.
    // A stream below 0 reads the first seconds only.
    void setSampleAlong(int ffmpegIndex, double seconds);
    bool mergedReadUnsplit() const { return m_unsplit; }

    // ffprobe beside the configured ffmpeg, else on the search path; empty
    // when there is none.
    static QString ffprobeFor(const QString &ffmpegPath);

protected:
    void analyseData() override;
    QString createCall(QString input) override;

private:
    // The packets of the reads further in, after the first seconds' ones,
    // into the sampled runs; false when they don't split by proof.
    bool takeSampledReads(const QJsonArray &packets, int firstMarker);

    StreamTimings m_timings;
    QString m_ffprobe;
    QString m_input;
    int m_sampleStream = -1;
    double m_sampleSeconds = 0;
    bool m_unsplit = false;
};
