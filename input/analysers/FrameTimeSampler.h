#pragma once

#include "input/analysers/Analyser.h"

#include <QStringList>
#include <QVector>

#include <vector>

// Frame times of one video stream at a few places further into a file, so
// that whether its rate varies is told without a pass over the whole file:
// ffprobe reads, without decoding, the stream's packets of two seconds at
// each place of samplePositions() and of the last seconds to the file's end
// (found beside the "ffmpeg" tool path, else on the search path). The first
// seconds come from the stream timing stage, which reads them already.
//
// runs() holds one run of presentation times (milliseconds, in showing
// order) per place read. The run fails when ffprobe is missing, fails or
// lists no packet.
class FrameTimeSampler : public Analyser
{
    Q_OBJECT
public:
    explicit FrameTimeSampler(QObject *parent = nullptr);

    // ffmpeg's number of the stream and the file's length in seconds; both
    // are part of the call.
    void setStream(int ffmpegIndex) { m_stream = ffmpegIndex; }
    void setDuration(double seconds) { m_duration = seconds; }

    const std::vector<std::vector<double>> &runs() const { return m_runs; }

    // Seconds read at each place but the last, which reads to the end.
    static constexpr double sampleSeconds = 2;

    // Where runs start (seconds) for a file of this length; empty when the
    // first seconds the timing stage reads cover it nearly whole.
    static QVector<double> samplePositions(double duration);
    // ffprobe's read intervals of those places, each but the last read
    // beyond seconds longer than sampleSeconds.
    static QStringList readIntervals(const QVector<double> &positions, double beyond = 0);
    // The runs of the presentation times (milliseconds) read at those
    // places one after another: split where the times jump, each cut as
    // usableRun cuts a read after a seek.
    static std::vector<std::vector<double>> runsOf(const std::vector<double> &times);
    // A run of presentation times (milliseconds) as ffprobe read them, in
    // showing order. Where a read began after a seek or stopped before the
    // file's end, the frames at that edge are left out: a decoder's
    // reordering puts frames there that the read may have missed, which
    // would look like a gap in the times.
    static std::vector<double> usableRun(std::vector<double> times, bool cutAtStart, bool cutAtEnd);

protected:
    void analyseData() override;
    QString createCall(QString input) override;

private:
    int m_stream = 0;
    double m_duration = 0;
    std::vector<std::vector<double>> m_runs;
};
