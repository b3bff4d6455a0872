#pragma once

#include "input/analysers/Analyser.h"

// Describes an AviSynth script as if it were a media file: runs the clip
// information tool "clipmeter" on it (tool path "clipmeter"; the script path
// is its only argument) and reads the one text it prints, e.g.
//   Color: YV12, Resolution:640x480, Frame rate: 24000/1001 fps, Length: 1000 frames
//   Audio: PCM, Samplerate: 48000 Hz, Channels: 2
// optionally ending with "TFF" or "BFF" for the field order.
//
// Results: "video_color", "video_width", "video_height", "video_fps",
// "video_framecount", "video_length" (seconds; left out without a usable
// frame rate), "video_aspectRatio" ("1"), "video_interlace",
// "video_format" ("raw"), "video_bitrate"; with audio "audio_format"
// ("pcm"), "audio_samplerate", "audio_channels", "audio_bitrate" ("1536"),
// "audio_delay" ("0").
//
// Error output holding "Error:" (the script did not evaluate) fails the run:
// nothing is analysed or cached.
class AVSAnalyser : public Analyser
{
    Q_OBJECT
public:
    explicit AVSAnalyser(QObject *parent = nullptr);

protected slots:
    void processFinished(const ToolProcess::Outcome &outcome) override;

protected:
    void analyseData() override;
    QString createCall(QString input) override;

private:
    void analyseVideo(const QString &output);
    void analyseAudio(const QString &output);
};
