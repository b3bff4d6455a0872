#pragma once

#include "input/analysers/Analyser.h"

// Analyses a raw YUV4MPEG2 file itself (no tool): size, frame rate, aspect
// ratio and chroma from the stream header, the frames counted by their frame
// headers, length and bit rate from those. Runs synchronously: finished() has
// been emitted when start returns. Keys: "video_format", "video_width",
// "video_height", "video_color", "video_fps", "video_aspectRatio",
// "video_framecount", "video_length", "video_bitrate".
class RawAnalyser : public Analyser
{
    Q_OBJECT
public:
    explicit RawAnalyser(QObject *parent = nullptr);

public slots:
    void start(QString inputfile) override;

protected:
    void analyseData() override {}
    QString createCall(QString input) override { return input; }

private:
    void fail(const QString &message);
};
