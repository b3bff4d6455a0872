#pragma once

#include "input/analysers/Analyser.h"

#include <QMap>
#include <QString>

// Where each stream of a media file starts, as the tools that take it out
// and decode it place it, and which program of a transport stream it
// belongs to. Runs ffprobe (found beside the "ffmpeg" tool path, else on
// the search path) over the packets of the file's first seconds, without
// decoding anything:
//  - an audio or subtitle stream starts at its first packet, which an
//    extraction keeps (also one the container marks to be dropped by a
//    decoder, such as an encoder's priming ahead of an mp4 edit list);
//  - a video stream starts at its first key frame, the first picture a
//    decoder gives; packets before it decode to nothing.
// Times are those ffprobe reports: an mp4 or mov edit list, Matroska block
// times and transport stream clocks are applied alike.
//
// Beside the times it reads each stream's default and forced flags, as the
// container marks them (whatever the container), and its name: the title,
// else (mp4) a handler name that is no muxer's own.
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
        QString title;
    };
    QMap<int, Stream> streams;
    int programCount = 0; // programs that hold streams (0 for containers without them)

    bool isEmpty() const { return streams.isEmpty(); }
    // The video stream a stream is shown with: the first video stream of
    // its own program, else the file's first video stream; -1 when the
    // file has none.
    int videoOf(int stream) const;
    // The offset in milliseconds of a stream's start against the start of
    // the video it is shown with (videoOf); false when either is unknown.
    bool offsetAgainstVideo(int stream, int &milliseconds) const;
};

class StreamTimingAnalyser : public Analyser
{
    Q_OBJECT
public:
    explicit StreamTimingAnalyser(QObject *parent = nullptr);

    StreamTimings timings() const { return m_timings; }

    // ffprobe beside the configured ffmpeg, else on the search path; empty
    // when there is none.
    static QString ffprobeFor(const QString &ffmpegPath);

protected:
    void analyseData() override;
    QString createCall(QString input) override;

private:
    StreamTimings m_timings;
};
