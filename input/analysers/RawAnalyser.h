#pragma once

#include "input/analysers/Analyser.h"

#include <QFutureWatcher>

// Analyses a raw YUV4MPEG2 file itself (no tool): size, frame rate, aspect
// ratio and chroma from the stream header, the frames counted by their frame
// headers, length and bit rate from those. Keys: "video_format",
// "video_width", "video_height", "video_color", "video_fps",
// "video_aspectRatio", "video_framecount", "video_length", "video_bitrate".
//
// Counting the frames walks the whole file, so it runs on a worker thread and
// finished() comes from the event loop once the count is in; a file that
// fails before the count (missing, unreadable, no YUV4MPEG2 header) or has no
// known picture layout ends inside start(). The analyser may be deleted while
// it counts: the count then ends unseen.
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
    // Frame count, length and bit rate, then finished().
    void framesCounted(qint64 frames);

    QFutureWatcher<qint64> *m_counting = nullptr;
};
