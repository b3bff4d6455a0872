/*
 * Measures how much later one decoded or copied stream repeats the content of another and turns
 * the result into a verdict and an edited muxing call. Sound and picture bytes become sequences of
 * changes, which bestLag compares shift by shift; packets that were copied are matched by their
 * payload instead. judgeTrack then weighs the errors of several stretches, and describe puts its
 * verdict into words. withAudioMoved and cutStart work on the text of a tool call and hold no
 * state. The two readers carry state from one add to the next, so they need the bytes of one
 * stream in order and without gaps.
 */
#include "jobs/execution/SyncEstimation.h"

#include "core/CommandText.h"
#include "core/process/ToolArguments.h"
#include "core/process/ToolCallQueries.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMultiHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace SyncEstimation {

// Each argument is raised to at least 1, because add and changes divide by these values. The
// per-channel lists are sized from the raised m_channels, so a channel below it is a valid index
// in each of them.
SoundChanges::SoundChanges(int channels, int samplesPerBlock, int span)
    : m_channels(qMax(1, channels))
    , m_samplesPerBlock(qMax(1, samplesPerBlock))
    , m_span(qMax(1, span))
    , m_sums(m_channels, 0.0)
    , m_recent(m_channels)
    , m_levelSums(m_channels, 0.0)
    , m_changes(m_channels)
{
}

// Sums absolute sample values per channel until a block is full, then turns the block's mean into
// one level and, once 2 * m_span levels are there, into one change. Chunk borders don't matter:
// the block counter, the sums and a cut-off sample frame carry over to the next call.
void SoundChanges::add(const QByteArray &bytes)
{
    const int frameBytes = 2 * m_channels;
    QByteArray data;
    const char *begin = bytes.constData();
    qsizetype size = bytes.size();
    if (!m_pending.isEmpty()) {
        data = m_pending + bytes;
        m_pending.clear();
        begin = data.constData();
        size = data.size();
    }
    // Whole sample frames only, one sample for each channel. With 2 channels a frame has 4 bytes,
    // so of 10 bytes 8 are used and 2 wait in m_pending; reading them now would shift the channels
    // against each other.
    const qsizetype whole = size - size % frameBytes;
    const auto *samples = reinterpret_cast<const unsigned char *>(begin);
    for (qsizetype at = 0; at < whole; at += frameBytes) {
        for (int channel = 0; channel < m_channels; ++channel) {
            const unsigned char *sample = samples + at + 2 * channel;
            // The low byte comes first whatever the byte order of the machine: FF FF gives -1.
            // Widening to int before std::abs matters for -32768, whose absolute value does not
            // fit in 16 bits.
            const qint16 value = qint16(quint16(sample[0]) | quint16(quint16(sample[1]) << 8));
            m_sums[channel] += std::abs(int(value));
        }
        // All channels share this counter, as a frame holds one sample of each; a block therefore
        // ends for all of them together.
        if (++m_inBlock < m_samplesPerBlock)
            continue;
        for (int channel = 0; channel < m_channels; ++channel) {
            QVector<float> &recent = m_recent[channel];
            recent.append(float(m_sums[channel] / m_samplesPerBlock));
            m_levelSums[channel] += recent.last();
            // Keeps the latest 2 * m_span levels, oldest first, so the first half is what came
            // before and the second half what came after.
            if (recent.size() > 2 * m_span)
                recent.removeFirst();
            if (recent.size() == 2 * m_span) {
                float before = 0;
                float after = 0;
                for (int i = 0; i < m_span; ++i) {
                    before += recent.at(i);
                    after += recent.at(m_span + i);
                }
                // With a span of 2 and levels 10, 10, 20, 40 the sums are 20 and 60, which gives a
                // change of 20. A rising level is positive, a falling one negative.
                m_changes[channel].append((after - before) / float(m_span));
            }
            m_sums[channel] = 0;
        }
        m_inBlock = 0;
        ++m_blocks;
    }
    // The rest is copied, since begin points into the caller's bytes or into data, and neither
    // need outlast this call.
    if (whole < size)
        m_pending = QByteArray(begin + whole, int(size - whole));
}

QVector<float> SoundChanges::changes(int channel) const
{
    return channel >= 0 && channel < m_channels ? m_changes.at(channel) : QVector<float>();
}

double SoundChanges::meanLevel(int channel) const
{
    // The sum takes in the first blocks too, which yield no change yet. Before the first full
    // block the level is 0, which also avoids a division by zero.
    return channel >= 0 && channel < m_channels && m_blocks > 0 ? m_levelSums.at(channel) / double(m_blocks) : 0;
}

bool changes(const QVector<float> &changes, double meanLevel, double floor)
{
    if (changes.isEmpty())
        return false;
    double squares = 0;
    for (const float change : changes)
        squares += double(change) * change;
    // The mean is not subtracted, so a steady rise counts as change too. Changes of 30 and -30
    // give 30: enough for a floor of 20 at a mean level of 800 (3 % is 24), but not at 2000 (60).
    const double rms = std::sqrt(squares / changes.size());
    return rms >= floor && rms >= 0.03 * meanLevel;
}

PictureChanges::PictureChanges(int pixels)
    : m_pixels(qMax(1, pixels))
{
}

// Cuts the collected bytes into pictures and appends the differences of each from the one before.
// The very first picture has nothing to be compared with and is just remembered in m_last.
void PictureChanges::add(const QByteArray &bytes)
{
    m_pending += bytes;
    int used = 0;
    while (m_pending.size() - used >= m_pixels) {
        const auto *picture = reinterpret_cast<const unsigned char *>(m_pending.constData() + used);
        if (!m_last.isEmpty()) {
            const auto *last = reinterpret_cast<const unsigned char *>(m_last.constData());
            for (int i = 0; i < m_pixels; ++i)
                m_changes.append(float(int(picture[i]) - int(last[i])));
        }
        // A deep copy, because picture points into m_pending, whose front is removed below.
        m_last = QByteArray(reinterpret_cast<const char *>(picture), m_pixels);
        used += m_pixels;
    }
    // Removed once after the loop, so that the bytes left over move to the front a single time.
    // With 4 pixels and 10 bytes two pictures are used and 2 bytes stay.
    m_pending.remove(0, used);
}

QVector<float> smeared(const QVector<float> &changes, int width)
{
    if (width <= 0)
        return changes;
    // Values after the last full step are dropped, so the result can be shorter than the input but
    // is a whole number of steps.
    const qsizetype steps = changes.size() / width;
    QVector<float> out(steps * width, 0.0f);
    const float *in = changes.constData();
    float *to = out.data();
    for (qsizetype step = 0; step < steps; ++step) {
        const float *here = in + step * width;
        float *target = to + step * width;
        for (int i = 0; i < width; ++i) {
            const float value = here[i];
            if (value == 0)
                continue;
            // The change keeps its full weight in its own step and adds half to each neighbour:
            // with a width of 1, 0 8 0 becomes 4 8 4. At either end the half that would fall
            // outside is lost, so 8 0 0 becomes 8 4 0.
            target[i] += value;
            if (step > 0)
                target[i - width] += 0.5f * value;
            if (step + 1 < steps)
                target[i + width] += 0.5f * value;
        }
    }
    return out;
}

namespace {

// Pearson correlation of earlier[k] with later[k + lag] over the steps both
// have; nan where they overlap too little or either side does not change.
double correlationAt(const QVector<float> &earlier, const QVector<float> &later, int width, int lag, int minSteps)
{
    const int earlierSteps = earlier.size() / width;
    const int laterSteps = later.size() / width;
    // These bounds keep both k and k + lag inside their sequences. With 10 steps each, a lag of 3
    // compares k from 0 to 6 and a lag of -3 compares k from 3 to 9, 7 steps either way.
    const int first = qMax(0, -lag);
    const int last = qMin(earlierSteps, laterSteps - lag); // exclusive
    if (last - first < minSteps)
        return std::nan("");
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    const float *x = earlier.constData() + qsizetype(first) * width;
    const float *y = later.constData() + qsizetype(first + lag) * width;
    const qsizetype count = qsizetype(last - first) * width;
    for (qsizetype i = 0; i < count; ++i) {
        const double a = x[i];
        const double b = y[i];
        sx += a;
        sy += b;
        sxx += a * a;
        syy += b * b;
        sxy += a * b;
    }
    const double n = double(count);
    // Sums of squared deviations from the mean, not yet divided by n; that is why the threshold
    // below is multiplied by n. The factor cancels out in the final quotient.
    const double varX = sxx - sx * sx / n;
    const double varY = syy - sy * sy / n;
    // Changes below a hundredth of a level step per value are no content.
    if (varX <= 1e-4 * n || varY <= 1e-4 * n)
        return std::nan("");
    return (sxy - sx * sy / n) / std::sqrt(varX * varY);
}

} // namespace

// Scores every lag in the range, takes the highest and then checks how far it stands out. A lag
// that can't be scored is NaN and takes no part. The lag and strength of the best score are filled
// in even when found stays false, so a caller has to look at found first.
Match bestLag(const QVector<float> &earlier, const QVector<float> &later, int width, int centre, int maxLag,
              int apart)
{
    Match match;
    if (width <= 0)
        return match;
    const int steps = qMin(earlier.size(), later.size()) / width;
    // At least half of the shorter sequence must overlap, and two steps in any case: a few steps
    // at the edge of the range could correlate highly by chance.
    const int minSteps = qMax(2, steps / 2);
    QVector<double> scores;
    scores.reserve(2 * maxLag + 1);
    int best = -1;
    for (int lag = centre - maxLag; lag <= centre + maxLag; ++lag) {
        const double score = correlationAt(earlier, later, width, lag, minSteps);
        scores.append(score);
        // A NaN must be left out before comparing, as every comparison with it is false. On equal
        // scores the smaller lag stays.
        if (!std::isnan(score) && (best < 0 || score > scores.at(best)))
            best = scores.size() - 1;
    }
    if (best < 0)
        return match;
    // Index 0 of scores stands for centre - maxLag. With centre 10 and maxLag 5, index 7 is lag
    // 12.
    match.lag = best + centre - maxLag;
    match.strength = scores.at(best);
    // The lowest correlation there is: where no lag farther away could be scored, the strength
    // alone decides.
    match.runnerUp = -1;
    for (int i = 0; i < scores.size(); ++i) {
        // Lags close to the peak score high as well because changes span several steps; counted as
        // rivals they would spoil a good match.
        if (std::abs(i - best) > apart && !std::isnan(scores.at(i)))
            match.runnerUp = std::max(match.runnerUp, scores.at(i));
    }
    // A strength of 0.8 against a runner-up of 0.7 is refused, as content that repeats itself fits
    // at more than one shift.
    match.found = match.strength >= 0.5 && match.strength - match.runnerUp >= 0.15;
    return match;
}

Match bestPictureLag(const QVector<float> &earlier, const QVector<float> &later, int width, int centre, int maxLag,
                     int apart)
{
    // Three steps at least, so that one is left once the first and last are cut off.
    if (width <= 0 || later.size() < 3 * width)
        return Match();
    const QVector<float> spread = smeared(later, width);
    // Without its first step, step j of the later side is step j + 1 as given, so each lag comes
    // out one too small and the search centre moves down by one. For centre 0 and maxLag 5 it
    // searches -6 to 4, which are the real lags -5 to 5.
    Match match = bestLag(smeared(earlier, width), spread.mid(width, spread.size() - 2 * width), width, centre - 1,
                          maxLag, apart);
    // Back to the steps of later as given.
    match.lag += 1;
    return match;
}

// Finds the likely origin of each packet in two stages: packets with a single candidate are fixed
// first, then repeated payloads are placed relative to a neighbour already fixed. The result has
// one entry per packet of later, or none at all.
QVector<double> copiedPacketOffsets(const QVector<Packet> &earlier, const QVector<Packet> &later)
{
    if (later.isEmpty())
        return {};
    QMultiHash<QPair<quint32, int>, int> where;
    for (int at = 0; at < earlier.size(); ++at)
        where.insert({earlier.at(at).hash, earlier.at(at).size}, at);
    QVector<QVector<int>> candidates(later.size());
    int found = 0;
    for (int at = 0; at < later.size(); ++at) {
        candidates[at] = where.values({later.at(at).hash, later.at(at).size}).toVector();
        // The hash gives no useful order among equal keys. Sorted by position, a tie in
        // placeBeside goes to the earliest packet.
        std::sort(candidates[at].begin(), candidates[at].end());
        found += candidates.at(at).isEmpty() ? 0 : 1;
    }
    // A packet with several candidates counts as found here too. Of 10 packets 8 are enough, 7 are
    // not.
    if (found < copiedShare * later.size())
        return {};
    // A packet found once is where it came from; the others go beside the
    // nearest one placed, forwards, then backwards from the first.
    QVector<int> placed(later.size(), -1);
    int anchors = 0;
    for (int at = 0; at < later.size(); ++at) {
        if (candidates.at(at).size() == 1) {
            placed[at] = candidates.at(at).first();
            ++anchors;
        }
    }
    if (anchors == 0)
        return {};
    // Gives the position in earlier for packet at, or -1 if it has no candidate. With the
    // neighbour placed at 4, a step of 1 and candidates 2, 5 and 9 the answer is 5. The neighbour
    // must be placed already, as its position is used as an index.
    const auto placeBeside = [&](int at, int neighbour, int step) {
        if (candidates.at(at).isEmpty())
            return -1;
        const int wanted = placed.at(neighbour) + step;
        if (candidates.at(at).contains(wanted))
            return wanted;
        // Beside a cut: the one whose time lies nearest the neighbour's offset.
        const double offset = later.at(neighbour).time - earlier.at(placed.at(neighbour)).time;
        // With a neighbour offset of 2.0 s, a packet at 12.0 s and candidates at 3.0 s and 9.9 s,
        // the offsets would be 9.0 s and 2.1 s, so the second is taken.
        int best = candidates.at(at).first();
        for (const int candidate : candidates.at(at)) {
            if (std::abs(later.at(at).time - earlier.at(candidate).time - offset)
                < std::abs(later.at(at).time - earlier.at(best).time - offset))
                best = candidate;
        }
        return best;
    };
    // Each packet placed here serves the next one, so a whole run of repeats fills up from one
    // anchor. A packet without candidates stays at -1 and ends the run until the next anchor.
    for (int at = 1; at < later.size(); ++at) {
        if (placed.at(at) < 0 && placed.at(at - 1) >= 0)
            placed[at] = placeBeside(at, at - 1, 1);
    }
    // Reaches the packets the forward pass could not: those before the first anchor and those
    // between a packet without candidates and the anchor after it.
    for (int at = later.size() - 2; at >= 0; --at) {
        if (placed.at(at) < 0 && placed.at(at + 1) >= 0)
            placed[at] = placeBeside(at, at + 1, -1);
    }
    QVector<double> offsets;
    offsets.reserve(later.size());
    for (int at = 0; at < later.size(); ++at)
        offsets << (placed.at(at) < 0 ? std::nan("") : later.at(at).time - earlier.at(placed.at(at)).time);
    return offsets;
}

QVector<double> offsetRuns(const QVector<double> &offsets, double tolerance)
{
    QVector<double> runs;
    double first = 0;
    double sum = 0;
    int count = 0;
    for (const double offset : offsets) {
        if (std::isnan(offset))
            continue;
        // Compared with the first value of the run and not with the previous one, so a slow drift
        // is split as well. With a tolerance of 0.02 the offsets 0.10, 0.11, 0.13 give the runs
        // 0.105 and 0.13. A NaN in between does not end a run.
        if (count > 0 && std::abs(offset - first) > tolerance) {
            runs << sum / count;
            count = 0;
            sum = 0;
        }
        if (count == 0)
            first = offset;
        sum += offset;
        ++count;
    }
    if (count > 0)
        runs << sum / count;
    return runs;
}

// Looks at the spread of the errors first and takes their mean only where they agree within limit.
// The stretches must come in file order, since the first and last error and the direction of
// movement depend on it.
TrackVerdict judgeTrack(const QVector<WindowOffsets> &windows, double tolerance, double limit)
{
    TrackVerdict verdict;
    QVector<double> all;
    QVector<int> allWindows;
    QVector<int> seen;
    for (const WindowOffsets &window : windows) {
        // Windows are counted once however many stretches they have, and also when none of these
        // was measured; the comparison at the end needs both counts.
        if (!seen.contains(window.window))
            seen << window.window;
        if (window.measured) {
            all << window.error();
            allWindows << window.window;
        }
    }
    // Every stretch measured tells: one whose figure no other shares may be
    // the one before a gap.
    const QVector<double> &errors = all;
    QVector<int> measured;
    for (const int window : qAsConst(allWindows)) {
        if (!measured.contains(window))
            measured << window;
    }
    // The verdict is still at its default here, NotMeasured with neither flag set.
    if (errors.isEmpty())
        return verdict;
    verdict.startError = errors.first();
    verdict.endError = errors.last();
    const auto [low, high] = std::minmax_element(errors.cbegin(), errors.cend());
    if (*high - *low > limit) {
        // Each error against every later one: a sound that drifts or has
        // a gap only moves on one way.
        bool rises = false;
        bool falls = false;
        double lowest = errors.first();
        double highest = errors.first();
        for (const double error : errors) {
            // Comparing with the lowest and highest error so far covers all earlier ones in a
            // single pass. With a limit of 0.04 the errors 0, 0.05, 0.1 only rise and count as
            // moving; 0, 0.1, 0 rise and fall and contradict each other.
            rises = rises || error > lowest + limit;
            falls = falls || error < highest - limit;
            lowest = std::min(lowest, error);
            highest = std::max(highest, error);
        }
        if (rises && falls) {
            verdict.contradicting = true;
            return verdict;
        }
        verdict.kind = TrackVerdict::Moving;
        // For a moving track the error near the end stands for the whole, as a mean would describe
        // no place in the file.
        verdict.error = verdict.endError;
        return verdict;
    }
    double sum = 0;
    for (const double error : qAsConst(errors))
        sum += error;
    verdict.error = sum / errors.size();
    verdict.kind = std::abs(verdict.error) > tolerance ? TrackVerdict::Constant : TrackVerdict::InSync;
    // One stretch alone (a single onset) may have matched the wrong thing:
    // it is no ground to move or refuse a result.
    if (verdict.kind == TrackVerdict::Constant && errors.size() < 2)
        verdict.kind = TrackVerdict::NotMeasured;
    // Each measured window is also in seen, so fewer of them means some window gave nothing. A
    // constant error is not downgraded this way.
    if (verdict.kind == TrackVerdict::InSync && measured.size() < seen.size()) {
        verdict.kind = TrackVerdict::NotMeasured;
        verdict.partial = true;
    }
    return verdict;
}

namespace {

// "40 ms late", or as a comparison "40 ms later".
QString offsetText(double seconds, bool compared = false)
{
    // The sign goes into the word and the number stays positive: -0.04 reads "40 ms early". A zero
    // counts as late.
    const long ms = std::lround(std::abs(seconds) * 1000);
    const char *word = seconds < 0 ? (compared ? "earlier" : "early") : (compared ? "later" : "late");
    return QCoreApplication::translate("SyncEstimation", "%1 ms %2")
        .arg(ms)
        .arg(QCoreApplication::translate("SyncEstimation", word));
}

} // namespace

QString describe(const TrackVerdict &verdict, int track, double asked)
{
    // Where the sound should lie: as in the source, or moved as the job asked.
    const QString wanted = std::lround(asked * 1000) == 0
                               ? QCoreApplication::translate("SyncEstimation", "the source has them in sync")
                               : QCoreApplication::translate("SyncEstimation", "the job asked for it %1 than the source has it")
                                     .arg(offsetText(asked, true));
    // Only Constant and Moving say where the sound should lie; Moving leaves the switch and is
    // worded below it.
    switch (verdict.kind) {
    case TrackVerdict::InSync:
        return QCoreApplication::translate("SyncEstimation", "audio %1 is in sync with the picture").arg(track);
    case TrackVerdict::NotMeasured:
        return QCoreApplication::translate("SyncEstimation", "audio %1 could not be measured against the picture")
            .arg(track);
    case TrackVerdict::Constant:
        return QCoreApplication::translate("SyncEstimation", "audio %1 starts %2 against the picture; %3")
            .arg(track)
            .arg(offsetText(verdict.error), wanted);
    case TrackVerdict::Moving:
        break;
    }
    return QCoreApplication::translate("SyncEstimation",
                                       "audio %1 lies %2 against the picture at the start and %3 near the end (a "
                                       "drift or a gap); %4")
        .arg(track)
        .arg(offsetText(verdict.startError), offsetText(verdict.endError), wanted);
}

QString describeAsked(int track, double asked)
{
    return QCoreApplication::translate("SyncEstimation", "audio %1 %2 than in the source")
        .arg(track)
        .arg(offsetText(asked, true));
}

double tolerance(double frameRate)
{
    // An unknown rate (0 or less) counts as 25 pictures a second, which gives 20 ms. At 10 a
    // second half a frame is 50 ms; at 50 it would be 10 ms and is raised to 20.
    const double halfFrame = frameRate > 0 ? 0.5 / frameRate : 0.02;
    return std::max(0.02, halfFrame);
}

double limit(double frameRate)
{
    // A frame is capped at 100 ms, so a slide show does not excuse any error: 5 pictures a second
    // give 100 ms, not 200, while 25 and 50 both give 40 ms.
    const double frame = frameRate > 0 ? 1.0 / frameRate : 0.04;
    return std::max(0.04, std::min(frame, 0.1));
}

namespace {

bool isOneOf(const QString &argument, std::initializer_list<const char *> names)
{
    for (const char *name : names) {
        if (argument == QLatin1String(name))
            return true;
    }
    return false;
}

// As the job records write calls: paths always quoted (the output rules read
// them so), other arguments where they need it, the program word as it was.
QString recordCall(const QStringList &arguments)
{
    // Needs at least one argument; withAudioMoved has made sure of that before it calls the tool's
    // function.
    QStringList parts{arguments.first()};
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        const QString quoted = argument.contains(QLatin1Char('/')) ? CommandText::quote(argument)
                                                                   : CommandText::quoteIfNeeded(argument);
        // One argument that can't be quoted voids the whole call, as a call with a piece missing
        // would do something else.
        if (quoted.isNull())
            return QString();
        parts << quoted;
    }
    return parts.join(QLatin1Char(' '));
}

// The result's stream of the audio track (0-based among its audio
// streams), or -1.
int audioStream(const QStringList &kinds, int audioTrack)
{
    int seen = -1;
    for (int k = 0; k < kinds.size(); ++k) {
        // The counter moves on only for audio streams, because the right side of && is skipped for
        // others. For video, audio, subtitle, audio the track 1 is stream 3.
        if (kinds.at(k) == QLatin1String("audio") && ++seen == audioTrack)
            return k;
    }
    return -1;
}

// The first of options named so, or none.
const ToolArguments::Placement::Option *optionOf(const QVector<ToolArguments::Placement::Option> &options,
                                                 const char *name)
{
    for (const ToolArguments::Placement::Option &option : options) {
        if (option.name == QLatin1String(name))
            return &option;
    }
    return nullptr;
}

// The files the call (its program first) reads as its own, in call order.
QVector<ToolArguments::FileArgument> inputsOf(const QStringList &arguments, ToolArguments::Reading *reading)
{
    QVector<ToolArguments::FileArgument> inputs;
    for (const ToolArguments::FileArgument &file :
         ToolArguments::fileArguments(arguments.first(), arguments.mid(1), reading)) {
        if (!file.written)
            inputs << file;
    }
    return inputs;
}

// Finds the input file that gives the track, then changes the delay in its --sync or adds one.
// Returns an empty string wherever the link between file and track is not certain.
QString mkvmergeWithAudioMoved(QStringList arguments, int audioTrack, int milliseconds, const QStringList &kinds)
{
    ToolArguments::Reading reading;
    const QVector<ToolArguments::FileArgument> files = inputsOf(arguments, &reading);
    // Each input file gives one track of the result, in call order; where
    // that does not hold the call can't say which file a track came from.
    if (!reading.fullyKnown() || files.size() != kinds.size()
        || !ToolArguments::optionsNamed(arguments.first(), arguments.mid(1), {QStringLiteral("--track-order")})
                .isEmpty())
        return QString();
    const int stream = audioStream(kinds, audioTrack);
    if (stream < 0)
        return QString();
    const ToolArguments::FileArgument &file = files.at(stream);
    // The track of its file: the one "-a" picks, else the file's only one.
    QString trackId = QStringLiteral("0");
    static const QRegularExpression number(QStringLiteral("^[0-9]+$"));
    for (const ToolArguments::Placement::Option &option : file.options) {
        if ((option.name == QLatin1String("-a") || option.name == QLatin1String("--audio-tracks"))
            && number.match(option.value).hasMatch())
            trackId = option.value;
    }
    for (const ToolArguments::Placement::Option &option : file.options) {
        if (option.name != QLatin1String("--sync"))
            continue;
        const QString &value = option.value;
        const int colon = value.indexOf(QLatin1Char(':'));
        // A --sync for another track of the same file is passed over; it must not be changed.
        if (colon <= 0 || value.left(colon) != trackId)
            continue;
        // What follows the comma stretches the track's times and is kept as it is: "0:200,25/24"
        // moved by -80 becomes "0:120,25/24".
        const int comma = value.indexOf(QLatin1Char(','), colon);
        bool ok = false;
        const qint64 delay = value.mid(colon + 1, comma < 0 ? -1 : comma - colon - 1).toLongLong(&ok);
        if (!ok)
            return QString();
        // "--sync=<value>" keeps its form.
        const QString moved = trackId + QLatin1Char(':') + QString::number(delay + milliseconds)
                              + (comma < 0 ? QString() : value.mid(comma));
        // Positions are counted without the program word, which was cut off before the reading,
        // hence the + 1.
        QString &argument = arguments[option.valueAt + 1];
        argument = option.valueAt == option.at ? option.name + QLatin1Char('=') + moved : moved;
        return recordCall(arguments);
    }
    // The value goes in first and the option name then pushes it one place on, so the call reads
    // "--sync 0:40". Both stand before the file because mkvmerge applies such options to the file
    // that follows.
    arguments.insert(file.startAt + 1, trackId + QLatin1Char(':') + QString::number(milliseconds));
    arguments.insert(file.startAt + 1, QStringLiteral("--sync"));
    return recordCall(arguments);
}

// ffmpeg's "[-][hh:][mm:]ss[.frac]" in seconds.
bool readDuration(const QString &text, double *seconds)
{
    QString value = text.trimmed();
    // The sign is taken off before the parts are read, since it holds for the whole time: in
    // "-0:01" it would be lost on the zero.
    const bool negative = value.startsWith(QLatin1Char('-'));
    if (negative)
        value.remove(0, 1);
    double total = 0;
    const QStringList parts = value.split(QLatin1Char(':'));
    if (parts.isEmpty() || parts.size() > 3)
        return false;
    for (const QString &part : parts) {
        bool ok = false;
        const double number = part.toDouble(&ok);
        if (!ok || number < 0)
            return false;
        // Each further part makes the sum so far worth sixty times as much: "1:02.5" gives 1 * 60
        // + 2.5 = 62.5, and the same step serves hours.
        total = total * 60 + number;
    }
    *seconds = negative ? -total : total;
    return true;
}

// Goes from the audio track to the result's stream, from there to the map that made it and to that
// map's input, whose -itsoffset is then changed or added. Any link that is unclear gives an empty
// string.
QString ffmpegWithAudioMoved(QStringList arguments, int audioTrack, int milliseconds, QStringList kinds)
{
    ToolArguments::Reading reading;
    const QVector<ToolArguments::FileArgument> files =
        ToolArguments::fileArguments(arguments.first(), arguments.mid(1), &reading);
    if (!reading.fullyKnown())
        return QString();
    QVector<ToolArguments::FileArgument> inputs;
    // ffmpeg's AVI muxer drops a sound's start offset: a delay can't be
    // put into an AVI this way (a cut can).
    bool avi = false;
    for (const ToolArguments::FileArgument &file : files) {
        if (!file.written) {
            inputs << file;
            continue;
        }
        // The file's name or an explicit "-f avi" decides, for any of the files the call writes.
        avi = avi || file.path.endsWith(QLatin1String(".avi"), Qt::CaseInsensitive);
        for (const ToolArguments::Placement::Option &option : file.options)
            avi = avi || (option.name == QLatin1String("-f") && option.value == QLatin1String("avi"));
    }
    // Every "-map" picks one stream: the k-th map is the result's k-th stream.
    QVector<int> mapped; // input of each map
    static const QRegularExpression stream(QStringLiteral("^([0-9]+):([0-9]+|[av]:[0-9]+)$"));
    for (const ToolArguments::Placement::Option &map :
         ToolArguments::optionsNamed(arguments.first(), arguments.mid(1), {QStringLiteral("-map")})) {
        // A map such as "0:a" or "0:1?" may give several streams or none, which would break the
        // counting of maps against streams, so it is refused.
        const QRegularExpressionMatch match = stream.match(map.value);
        if (!match.hasMatch())
            return QString();
        mapped << match.captured(1).toInt();
    }
    // Chapters written into mp4 or mov come out as a data stream no map
    // made.
    if (mapped.size() != kinds.size())
        kinds.removeAll(QStringLiteral("data"));
    if (mapped.size() != kinds.size())
        return QString();
    const int k = audioStream(kinds, audioTrack);
    const int input = k < 0 ? -1 : mapped.at(k);
    if (input < 0 || input >= inputs.size())
        return QString();
    // The input's file gives no other stream, or the shift would move it too.
    if (std::count(mapped.cbegin(), mapped.cend(), input) != 1)
        return QString();
    // Refused only here, once the track is known, and only for a move to later.
    if (milliseconds > 0 && avi)
        return QString();
    const ToolArguments::FileArgument &file = inputs.at(input);
    if (const ToolArguments::Placement::Option *offset = optionOf(file.options, "-itsoffset")) {
        double seconds = 0;
        if (!readDuration(offset->value, &seconds))
            return QString();
        // The move is added to the offset already there: 0.5 moved by -300 ms becomes "0.200".
        arguments[offset->valueAt + 1] = QString::number(seconds + milliseconds / 1000.0, 'f', 3);
        return recordCall(arguments);
    }
    // Inserted in the order value, then name, as for mkvmerge; ffmpeg too applies an input option
    // to the next file named.
    arguments.insert(file.startAt + 1, QString::number(milliseconds / 1000.0, 'f', 3));
    arguments.insert(file.startAt + 1, QStringLiteral("-itsoffset"));
    return recordCall(arguments);
}

} // namespace

QString withAudioMoved(const QString &call, int audioTrack, int milliseconds, const QStringList &streamKinds)
{
    // In a chain of commands it would not be clear which one to change, so only a single call is
    // accepted.
    if (CommandText::containsOutsideQuotes(call, CommandText::chainSeparator()))
        return QString();
    QStringList arguments = CommandText::splitArguments(call);
    if (arguments.isEmpty() || audioTrack < 0)
        return QString();
    // Directory, last suffix and case don't count, so "ffmpeg" and "FFmpeg.exe" are treated alike.
    const QString tool = QFileInfo(arguments.first()).completeBaseName().toLower();
    if (tool == QLatin1String("mkvmerge"))
        return mkvmergeWithAudioMoved(arguments, audioTrack, milliseconds, streamKinds);
    if (tool == QLatin1String("ffmpeg"))
        return ffmpegWithAudioMoved(arguments, audioTrack, milliseconds, streamKinds);
    return QString();
}

int subtitleFilesRead(const QString &call)
{
    int count = 0;
    for (const CommandText::Command &command : ToolArguments::chainCommands(call)) {
        for (const ToolArguments::FileArgument &file : ToolArguments::fileArguments(command.program, command.arguments)) {
            const QString suffix = QFileInfo(file.path).suffix().toLower();
            // The file has to exist at the time of the call. Of a VobSub pair the .idx counts and
            // the .sub does not, so the pair is one track.
            if (!file.written && isOneOf(suffix, {"srt", "ass", "ssa", "vtt", "sup", "idx", "ttxt", "usf"})
                && QFileInfo(file.path).isFile())
                ++count;
        }
    }
    return count;
}

// Goes through the commands of a chain and collects their cuts in one result: "-ss 10" in one and
// "--seek 50" in another give 10 seconds and 50 frames. Of several cuts of the same kind the last
// one counts. A call without a cut starts at 0 and is known.
CutStart cutStart(const QString &call)
{
    CutStart start;
    for (const CommandText::Command &command : ToolArguments::chainCommands(call)) {
        ToolArguments::Reading reading;
        const QVector<ToolArguments::Placement::Option> cuts = ToolArguments::optionsNamed(
            command.program, command.arguments,
            {QStringLiteral("-ss"), QStringLiteral("--seek"), QStringLiteral("-chapter")}, &reading);
        // An argument the reading can't place may cut the range anywhere
        // (mplayer's "-sb <byte>"); a tool no table knows (the named pipe's
        // starter) names no cut the program gives.
        if (reading.knownTool && !reading.fullyKnown()) {
            start.known = false;
            const int byte = command.arguments.indexOf(QStringLiteral("-sb"));
            start.unknownWhy =
                byte >= 0 ? QCoreApplication::translate("SyncEstimation", "the range starts at a byte (-sb %1)")
                                .arg(command.arguments.value(byte + 1))
                          : QCoreApplication::translate("SyncEstimation", "the range's start in \"%1\" can't be read (%2)")
                                .arg(QFileInfo(command.program).fileName(), reading.unknown.join(QStringLiteral("; ")));
            return start;
        }
        for (const ToolArguments::Placement::Option &cut : cuts) {
            const QString &value = cut.value;
            bool ok = true;
            if (cut.name == QLatin1String("-ss")) {
                double seconds = 0;
                // A negative time is refused as well, although readDuration accepts it.
                ok = readDuration(value, &seconds) && seconds >= 0;
                start.seconds = seconds;
            } else if (cut.name == QLatin1String("--seek")) {
                start.frames = value.toLongLong(&ok);
                ok = ok && start.frames >= 0;
            } else {
                // "2" or "2-3": the range begins with the first.
                start.chapter = value.section(QLatin1Char('-'), 0, 0).toInt(&ok);
                // Chapters count from 1, as 0 means none. A value like "-4" has nothing before its
                // dash, can't be read as a number and is refused.
                ok = ok && start.chapter >= 1;
            }
            if (!ok) {
                // Values read before this point stay in start, so known has to be checked before
                // any of them is used.
                start.known = false;
                start.unknownWhy = QCoreApplication::translate("SyncEstimation", "the range's start \"%1 %2\" can't be read")
                                       .arg(cut.name, value);
                return start;
            }
        }
    }
    return start;
}

} // namespace SyncEstimation
