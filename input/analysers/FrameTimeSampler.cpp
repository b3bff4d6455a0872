#include "input/analysers/FrameTimeSampler.h"

#include "core/messaging/Messaging.h"
#include "input/analysers/AnalyserTools.h"
#include "input/analysers/StreamTimingAnalyser.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// The last seconds of the file, read to its end.
constexpr double tailSeconds = 3;
// Frames a decoder may hold back for reordering (H.264 and HEVC allow 16).
constexpr size_t reorderFrames = 16;
// Runs read at places this far apart are told apart by the jump in their
// times; places are never closer than three times it.
constexpr double runGapMs = 4000;

} // namespace

FrameTimeSampler::FrameTimeSampler(QObject *parent)
    : Analyser(parent)
{
    m_earlyStopMarker.clear();
    setObjectName(QStringLiteral("FrameTimeSampler"));
}

QVector<double> FrameTimeSampler::samplePositions(double duration)
{
    QVector<double> positions;
    const double covered = StreamTimings::readSeconds;
    if (!(duration > covered + tailSeconds) || !std::isfinite(duration))
        return positions;
    const double spacing = runGapMs * 3 / 1000;
    const double tail = duration - tailSeconds;
    // A quarter, the half and three quarters in, as far as they lie apart
    // from the first seconds, each other and the tail.
    for (const double share : {0.25, 0.5, 0.75}) {
        const double position = std::floor(duration * share);
        const double previous = positions.isEmpty() ? covered : positions.constLast() + sampleSeconds;
        if (position >= previous + spacing && position + sampleSeconds + spacing <= tail)
            positions << position;
    }
    positions << std::floor(std::max(tail, covered));
    return positions;
}

std::vector<double> FrameTimeSampler::usableRun(std::vector<double> times, bool cutAtStart, bool cutAtEnd)
{
    std::sort(times.begin(), times.end());
    const size_t head = cutAtStart ? std::min<size_t>(2, times.size()) : 0;
    const size_t tail = cutAtEnd ? std::min(reorderFrames, times.size() - head) : 0;
    return std::vector<double>(times.begin() + long(head), times.end() - long(tail));
}

QString FrameTimeSampler::createCall(QString input)
{
    m_running = 1;
    const QString ffprobe = StreamTimingAnalyser::ffprobeFor(toolPath(QStringLiteral("ffmpeg")));
    if (ffprobe.isEmpty()) {
        failRun(tr("No ffprobe beside ffmpeg or on the search path: the frame times are not sampled."));
        return QString();
    }
    const QVector<double> positions = samplePositions(m_duration);
    if (positions.isEmpty() || m_stream < 0) {
        failRun(tr("Nothing to sample beyond the first seconds."));
        return QString();
    }
    // "file:" keeps a name that looks like a protocol or an option a file.
    return AnalyserTools::commandText({ffprobe, QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-of"),
                                       QStringLiteral("csv=p=0"), QStringLiteral("-select_streams"),
                                       QString::number(m_stream), QStringLiteral("-show_entries"),
                                       QStringLiteral("packet=pts_time"), QStringLiteral("-read_intervals"),
                                       readIntervals(positions).join(QLatin1Char(',')),
                                       QStringLiteral("file:") + AnalyserTools::toolInputPath(input)});
}

QStringList FrameTimeSampler::readIntervals(const QVector<double> &positions, double beyond)
{
    QStringList intervals;
    for (int i = 0; i < positions.size(); ++i)
        intervals << QString::number(positions.at(i), 'f', 0) + QLatin1Char('%')
                         + (i + 1 < positions.size() ? QStringLiteral("+") + QString::number(sampleSeconds + beyond)
                                                     : QString());
    return intervals;
}

std::vector<std::vector<double>> FrameTimeSampler::runsOf(const std::vector<double> &times)
{
    std::vector<std::vector<double>> read(1);
    for (const double ms : times) {
        std::vector<double> &run = read.back();
        if (!run.empty() && std::fabs(ms - run.back()) > runGapMs)
            read.emplace_back();
        read.back().push_back(ms);
    }
    std::vector<std::vector<double>> runs;
    if (read.front().empty())
        return runs;
    // Every run begins after a seek; all but the last, which reads to the
    // file's end, stop before it.
    for (size_t i = 0; i < read.size(); ++i)
        runs.push_back(usableRun(read[i], true, i + 1 < read.size()));
    return runs;
}

void FrameTimeSampler::analyseData()
{
    std::vector<double> times;
    const QVector<QStringRef> lines = m_outData.splitRef(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QStringRef &line : lines) {
        bool ok = false;
        const double ms = line.trimmed().toDouble(&ok) * 1000.0;
        if (!ok || !std::isfinite(ms))
            continue; // a packet without a presentation time ("N/A")
        times.push_back(ms);
    }
    m_runs = runsOf(times);
    if (m_runs.empty()) {
        failUnrecognisedOutput(QStringLiteral("ffprobe"));
        return;
    }
    sendMessage(ANALYSIS, QStringLiteral("frame time runs sampled"), int(m_runs.size()));
}
