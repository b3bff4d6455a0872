#include "input/analysers/MkvInfoAnalyser.h"

#include "core/helpers/CheckedNumbers.h"
#include "core/messaging/Messaging.h"
#include "input/analysers/AnalyserTools.h"
#include "input/analysers/ToolOutputText.h"

#include <QRegularExpression>

#include <cmath>

using ToolOutputText::afterColon;

namespace {

// The mkvinfo block prefixes of the older listing form, then today's.
const QStringList oldSimpleBlockPrefixes = {QStringLiteral("SimpleBlock (key, track number "),
                                            QStringLiteral("SimpleBlock (track number "),
                                            QStringLiteral("SimpleBlock (discardable, track number ")};
const QString oldBlockPrefix = QStringLiteral("Block (track number ");
const QString simpleBlockStart = QStringLiteral("Simple block:");
const QString blockStart = QStringLiteral("Block: track number ");
const QString trackNumberText = QStringLiteral("track number ");

// mkvinfo indents its tree with "|" and "+".
QString cleaned(const QString &line)
{
    QString text = line;
    text.remove(QLatin1Char('|'));
    text.remove(QLatin1Char('+'));
    return text.trimmed();
}

// Seconds of a clock time "h:mm:ss.nnnnnnnnn" at the start of the text.
bool clockSeconds(const QString &text, double &seconds)
{
    static const QRegularExpression clock(QStringLiteral("^(\\d+):(\\d{1,2}):(\\d{1,2})(?:\\.(\\d+))?"));
    const QRegularExpressionMatch match = clock.match(text.trimmed());
    if (!match.hasMatch())
        return false;
    // Only the first nine digits of a fraction count (nanoseconds); a longer
    // one would overflow into infinity / infinity.
    const QString fraction = match.captured(4).left(9);
    const double value = (match.captured(1).toDouble() * 60 + match.captured(2).toDouble()) * 60
                         + match.captured(3).toDouble()
                         + (fraction.isEmpty() ? 0.0 : fraction.toDouble() / std::pow(10.0, fraction.size()));
    if (!std::isfinite(value))
        return false;
    seconds = value;
    return true;
}

// Milliseconds of a duration value: today's clock form or the older "41.708ms".
bool durationMs(const QString &value, double &milliseconds)
{
    double seconds = 0;
    if (clockSeconds(value, seconds)) {
        milliseconds = seconds * 1000;
        return true;
    }
    if (!value.contains(QLatin1String("ms")))
        return false;
    bool isNumber = false;
    const double number = value.left(value.indexOf(QLatin1String("ms"))).trimmed().toDouble(&isNumber);
    if (!isNumber || !std::isfinite(number))
        return false;
    milliseconds = number;
    return true;
}

struct BlockLine
{
    enum Kind { None, Simple, Grouped };
    Kind kind = None;
    int track = 0;
    int frames = 0;
    double seconds = 0;
};

// Track, frame count and start of a block line; texts that are no numbers
// (or no finite ones, or a negative frame count) read as 0.
BlockLine parseBlockLine(const QString &line)
{
    BlockLine block;
    bool oldForm = false;
    for (const QString &prefix : oldSimpleBlockPrefixes) {
        if (line.startsWith(prefix)) {
            block.kind = BlockLine::Simple;
            oldForm = true;
            break;
        }
    }
    if (block.kind == BlockLine::None) {
        if (line.startsWith(oldBlockPrefix)) {
            block.kind = BlockLine::Grouped;
            oldForm = true;
        } else if (line.startsWith(simpleBlockStart) && line.contains(trackNumberText)) {
            block.kind = BlockLine::Simple;
        } else if (line.startsWith(blockStart)) {
            block.kind = BlockLine::Grouped;
        } else {
            return block;
        }
    }
    const QString rest = ToolOutputText::textAfter(line, trackNumberText);
    const int comma = rest.indexOf(QLatin1Char(','));
    block.track = rest.left(comma).trimmed().toInt();
    const int framesEnd = rest.indexOf(QLatin1String("frame(s)"));
    if (comma >= 0 && framesEnd > comma)
        block.frames = qMax(0, rest.mid(comma + 1, framesEnd - comma - 1).trimmed().toInt());
    if (oldForm) {
        const int time = rest.indexOf(QLatin1String(", timecode"));
        if (time >= 0) {
            QString value = rest.mid(time + 10);
            value.truncate(value.indexOf(QLatin1Char('s')) < 0 ? value.size() : value.indexOf(QLatin1Char('s')));
            block.seconds = finiteOr(value.trimmed().toDouble(), 0);
        }
    } else {
        const int time = rest.indexOf(QLatin1String(", timestamp "));
        if (time < 0 || !clockSeconds(rest.mid(time + 12), block.seconds))
            block.seconds = 0;
    }
    return block;
}

// Frames seen of the expected count, in whole percent held within 0..100: the
// listing may hold more frames than the count given.
int progressPercent(int frames, int frameCount)
{
    return int(qBound<qint64>(0, qint64(frames) * 100 / frameCount, 100));
}

// Adds to a summed duration; a sum beyond what a double holds stays as it was.
void addDuration(double &sum, double duration)
{
    sum = finiteOr(sum + duration, sum);
}

} // namespace

MkvInfoAnalyser::MkvInfoAnalyser(QObject *parent)
    : Analyser(parent)
{
    setTimeout(headerReadTimeoutMs);
    m_earlyStopMarker.clear();
    setObjectName(QStringLiteral("MkvInfoAnalyser"));
}

void MkvInfoAnalyser::setTrackNumber(const QString &trackNumber)
{
    m_videoId = trackNumber;
}

void MkvInfoAnalyser::setFrameCount(int frameCount)
{
    m_frameCount = frameCount;
}

void MkvInfoAnalyser::setStreamFps(double fps)
{
    struct Snap
    {
        double centre;
        double tolerance;
        double exact;
    };
    static const Snap snaps[] = {{23.976, 0.02, 24000.0 / 1001}, {29.97, 0.02, 30000.0 / 1001},
                                 {59.94, 0.02, 60000.0 / 1001},  {11.988, 0.02, 12000.0 / 1001},
                                 {119.88, 0.02, 120000.0 / 1001}, {14.98, 0.01, 15000.0 / 1001}};
    for (const Snap &snap : snaps) {
        if (std::abs(fps - snap.centre) < snap.tolerance) {
            fps = snap.exact;
            break;
        }
    }
    sendMessage(ANALYSIS, QStringLiteral(" adjusting stream fps to"), fps);
    m_frameDuration = std::isfinite(fps) && fps > 0 ? 1000 / fps : 0;
    sendMessage(ANALYSIS, QStringLiteral("  -> using video duration"), m_frameDuration);
}

QString MkvInfoAnalyser::createCall(QString input)
{
    m_running = 1;
    m_collectedFrames = 0;
    m_scannedOutput = 0;
    // Today's mkvinfo knows no translation "en"; "en_US" is its English.
    return AnalyserTools::toolCommand(toolPath(QStringLiteral("mkvinfo")),
                                      tr("MkvInfoAnalyser: Absolute path for mkvinfo not set!"),
                                      tr("MkvInfoAnalyser: mkvinfo does not exist at %1!"),
                                      {QStringLiteral("--ui-language"), QStringLiteral("en_US"), QStringLiteral("-v"),
                                       AnalyserTools::toolInputPath(input)});
}

// mkvtoolnix exits with 1 after warnings; its listing is complete then.
bool MkvInfoAnalyser::exitCodeAccepted(int exitCode) const
{
    return exitCode == 0 || exitCode == 1;
}

void MkvInfoAnalyser::collectData()
{
    Analyser::collectData();
    // Only whole lines are looked at; a line cut between two reads is
    // counted once the rest has arrived.
    const int end = m_outData.lastIndexOf(QLatin1Char('\n'));
    if (end < m_scannedOutput)
        return;
    const QString fresh = m_outData.mid(m_scannedOutput, end - m_scannedOutput);
    m_scannedOutput = end + 1;
    if (m_frameCount <= 0)
        return;
    const int analysedTrack = m_videoId.toInt();
    for (const QString &rawLine : fresh.split(QLatin1Char('\n'))) {
        const BlockLine block = parseBlockLine(cleaned(rawLine));
        if (block.kind == BlockLine::None || block.track != analysedTrack)
            continue;
        m_collectedFrames = addClamped(m_collectedFrames, block.frames);
        const int percent = progressPercent(m_collectedFrames, m_frameCount);
        sendProgress(percent, MessageText(tr("mkvInfo analyser collecting data at %1%")).arg(percent));
    }
}

void MkvInfoAnalyser::analyseData()
{
    sendMessage(LOG, tr("Analyzing mkvinfo output,..."));
    ParseState state;
    state.analysedTrack = m_videoId.toInt();
    const QStringList lines = m_outData.split(QLatin1Char('\n'));
    // Every listing of a Matroska file, in both forms, starts with its EBML
    // head and segment; output without them is no listing.
    bool listing = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = cleaned(lines.at(i));
        if (!listing)
            listing = line == QLatin1String("EBML head") || line.startsWith(QLatin1String("Segment"));
        if (!state.inBlocks)
            readHeaderLine(line, state);
        else
            readBlockLine(lines, line, i, state);
    }
    if (!listing)
        failUnrecognisedOutput(QStringLiteral("mkvinfo"));
}

void MkvInfoAnalyser::readHeaderLine(const QString &line, ParseState &state)
{
    if (line.startsWith(QLatin1String("Codec ID:"))) {
        const QString codec = afterColon(line);
        sendMessage(ANALYSIS, QStringLiteral("Insert, track: ") + QString::number(state.currentTrack)
                                  + QStringLiteral(" <> type: ") + codec);
        m_codecIds.insert(state.currentTrack, codec);
        if (codec == QLatin1String("A_DTS"))
            state.defaultDurations.insert(state.currentTrack, 10.667);
        return;
    }
    if (line.startsWith(QLatin1String("Track number:"))) {
        const QString value = afterColon(line);
        QString number = value;
        QString trackId;
        if (value.contains(QLatin1Char('('))) {
            number = value.left(value.indexOf(QLatin1Char('('))).trimmed();
            trackId = afterColon(value.left(value.indexOf(QLatin1Char(')')))).trimmed();
        }
        state.currentTrack = number.toInt();
        if (!trackId.isEmpty()) {
            sendMessage(ANALYSIS, QStringLiteral("Insert, track: ") + QString::number(state.currentTrack)
                                      + QStringLiteral(" <> mkvID: ") + trackId);
            m_trackIdMap.insert(state.currentTrack, trackId.toInt());
        }
        return;
    }
    if (line.startsWith(QLatin1String("Default duration"))) {
        readDefaultDurationLine(line, state);
        return;
    }
    // Only the older listing form; today's "Codec's private data: size N"
    // is a byte count and says nothing about durations.
    if (line.startsWith(QLatin1String("CodecPrivate, length"))) {
        if (state.defaultDurations.value(state.currentTrack) != 0)
            return;
        QString length = line;
        length.remove(QStringLiteral("CodecPrivate, length"));
        length = length.trimmed();
        if (length.contains(QLatin1Char('(')))
            length.truncate(length.indexOf(QLatin1Char('(')));
        sendMessage(ANALYSIS, QStringLiteral("Set default duration (private) for track ")
                                  + QString::number(state.currentTrack) + QStringLiteral(" to ") + length);
        state.defaultDurations.insert(state.currentTrack, finiteOr(length.toDouble(), 0));
        return;
    }
    if (line.startsWith(QLatin1String("Cluster")))
        state.inBlocks = true;
}

void MkvInfoAnalyser::readDefaultDurationLine(const QString &line, ParseState &state)
{
    const QString value = afterColon(line);
    double milliseconds = 0;
    if (!durationMs(value, milliseconds))
        return;
    const QString shown = value.contains(QLatin1String("ms")) && !value.contains(QLatin1Char(':'))
                              ? value.left(value.indexOf(QLatin1String("ms"))).trimmed()
                              : QString::number(milliseconds, 'g', 10);
    // The analysed track keeps the duration of its real frame rate; a file
    // whose frame rate is not known keeps its own.
    if (state.currentTrack == state.analysedTrack && m_frameDuration > 0
        && std::abs(milliseconds - m_frameDuration) > 1e-9) {
        sendMessage(ANALYSIS, MessageText(tr("Ignoring %1, using %2 for track %3"))
                                  .arg(shown, QString::number(m_frameDuration, 'g', 6),
                                       QString::number(state.analysedTrack)));
        state.defaultDurations.insert(state.analysedTrack, m_frameDuration);
        m_fileDefaultDuration = milliseconds;
        return;
    }
    sendMessage(ANALYSIS, QStringLiteral("Default duration for track ") + QString::number(state.currentTrack)
                              + QStringLiteral(" to ") + shown);
    state.defaultDurations.insert(state.currentTrack, milliseconds);
}

void MkvInfoAnalyser::reportBlockProgress(int frames, ParseState &state, const QString &text)
{
    state.blockCounter = addClamped(state.blockCounter, frames);
    if (m_frameCount <= 0)
        return;
    const int percent = progressPercent(state.blockCounter, m_frameCount);
    sendProgress(percent, MessageText(text).arg(percent));
}

void MkvInfoAnalyser::readBlockLine(const QStringList &lines, const QString &line, int &index, ParseState &state)
{
    const BlockLine block = parseBlockLine(line);
    if (block.kind == BlockLine::Simple) {
        // Simple blocks count for every track, whatever its codec.
        if (block.track == state.analysedTrack)
            reportBlockProgress(block.frames, state, tr("mkvinfo analyser simple block analysis at %1%"));
        addBlock(block.seconds, block.track, state.defaultDurations.value(block.track), block.frames, state);
        return;
    }
    if (block.kind != BlockLine::Grouped)
        return; // frames, clusters, reference blocks, block groups and the rest
    const QString codec = m_codecIds.value(block.track);
    if (!codec.startsWith(QLatin1String("V_")) && !codec.startsWith(QLatin1String("A_")))
        return; // subtitle tracks and tracks without a codec ID
    if (block.track == state.analysedTrack)
        reportBlockProgress(block.frames, state, tr("mkvinfo analyser block analysis at %1%"));
    // The block's frame lines come first, then its duration.
    const qint64 durationIndex = qint64(index) + qMax(0, block.frames) + 1;
    const QString durationLine = durationIndex < lines.size() ? cleaned(lines.at(int(durationIndex))) : QString();
    double blockDuration = 0;
    if (durationLine.startsWith(QLatin1String("Block duration"))
        && durationMs(afterColon(durationLine), blockDuration)) {
        addDuration(m_trackDurations[block.track], blockDuration);
        m_trackEndTimes.insert(block.track, finiteOr(block.seconds + blockDuration / 1000, block.seconds));
        index = int(durationIndex);
        return;
    }
    addBlock(block.seconds, block.track, state.defaultDurations.value(block.track), block.frames, state);
}

void MkvInfoAnalyser::addBlock(double seconds, int track, double defaultDuration, int frames, const ParseState &state)
{
    double duration = 0;
    if (defaultDuration != 0) {
        duration = frames * defaultDuration;
        addDuration(m_trackDurations[track], duration);
    }
    // The analysed track's end uses the duration the file declares (0 when
    // the file's value was kept).
    if (track == state.analysedTrack)
        duration = frames * m_fileDefaultDuration;
    m_trackEndTimes.insert(track, finiteOr(seconds + duration / 1000, seconds));
}
