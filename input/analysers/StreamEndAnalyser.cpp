/*
 * Finds where streams end by probing a small Matroska copy made of the input's header and last
 * clusters. A round begins in copyThenProbe(): a worker thread writes the copy, and the watcher's
 * handler then starts the base class's run, for which createCall() names the copy instead of the
 * input. When that run ends, processFinished() either begins another round with a longer tail or
 * hands over to the base class. m_tailBytes, m_whole and m_copy describe the current round and
 * must be set before its probe starts.
 */
#include "input/analysers/StreamEndAnalyser.h"

#include "core/messaging/Messaging.h"
#include "input/analysers/AnalyserTools.h"
#include "input/analysers/MatroskaElements.h"
#include "input/analysers/StreamTimingAnalyser.h"

#include <QDir>
#include <QFile>
#include <QFutureWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace {

using AnalyserTools::jsonNumber;

using namespace MatroskaElements;

// Element ids beside the shared ones.
constexpr quint32 timestampId = 0xE7;
constexpr quint32 crcId = 0xBF;

// The bounds of what is read: the tail never beyond this, an element the
// copy takes (segment information, track list) never beyond a few MB.
constexpr qint64 mebibyte = 1024 * 1024;
constexpr qint64 largestTail = StreamEndAnalyser::largestTailBytes;
constexpr qint64 largestHeaderElement = 16 * mebibyte;
// Elements before the first cluster (seek head, tags, attachments, ...).
constexpr int mostHeaderElements = 4096;

// Whether a cluster begins at data[at]: its id, a size, and its first child
// its timestamp (after a checksum, where it has one).
bool clusterBeginsAt(const QByteArray &data, qint64 at)
{
    // The four id bytes can also turn up by chance inside compressed picture data, so a match
    // counts only when a plausible first child follows it.
    Element cluster;
    if (!parseHeader(data, at, 0, cluster) || cluster.id != clusterId)
        return false;
    Element child;
    if (!parseHeader(data, cluster.dataStart, 0, child))
        return false;
    if (child.id == crcId) {
        // The checksum's content is four bytes, so the next sibling's header lies at dataStart +
        // 4.
        if (child.unknownSize || child.size != 4 || !parseHeader(data, child.dataStart + 4, 0, child))
            return false;
    }
    // A timestamp is an unsigned integer of one to eight bytes.
    return child.id == timestampId && !child.unknownSize && child.size >= 1 && child.size <= 8;
}

// The result is false in every case, so a caller can store the reason and leave in one statement.
bool fail(QString *problem, const QString &reason)
{
    if (problem)
        *problem = reason;
    return false;
}


} // namespace

StreamEndAnalyser::StreamEndAnalyser(QObject *parent)
    : Analyser(parent)
{
    setTimeout(packetReadTimeoutMs);
    m_earlyStopMarker.clear();
    setObjectName(QStringLiteral("StreamEndAnalyser"));
}

// Defined here, where QTemporaryDir is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
StreamEndAnalyser::~StreamEndAnalyser() = default;

qint64 StreamEndAnalyser::tailBytes(double bytesPerSecond)
{
    // The negated comparison also catches NaN, which would pass a plain "<= 0" test.
    if (!(bytesPerSecond > 0) || !std::isfinite(bytesPerSecond))
        return 8 * mebibyte;
    // At 500000 bytes a second the tail is 5000000 bytes; at 1000 the 10000 bytes are raised to
    // 65536, and at 10000000 the result is lowered to 33554432.
    return std::clamp<qint64>(qint64(bytesPerSecond * lastSeconds), 64 * 1024, 32 * mebibyte);
}

bool StreamEndAnalyser::copyHeaderAndTail(const QString &path, qint64 tailBytes, const QString &copy,
                                          QString *problem, bool *whole)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(problem, tr("it can't be opened: %1").arg(file.errorString()));
    const qint64 fileSize = file.size();
    Element ebml;
    if (!readHeaderAt(file, 0, ebml) || ebml.id != ebmlId || ebml.unknownSize || ebml.size > quint64(mebibyte))
        return fail(problem, tr("it holds no Matroska header"));
    const qint64 segmentStart = ebml.dataStart + qint64(ebml.size);
    QByteArray header = file.seek(0) ? file.read(segmentStart) : QByteArray();
    if (header.size() != segmentStart)
        return fail(problem, tr("its header ends early"));
    Element segment;
    if (!readHeaderAt(file, segmentStart, segment) || segment.id != segmentId)
        return fail(problem, tr("it holds no Matroska segment"));
    // The copy's segment runs to its end, whatever length the file names.
    header += QByteArray::fromHex("18538067" "01FFFFFFFFFFFFFF");
    // Only what ffprobe needs of the header goes into the copy: the segment
    // information (its clock) and the track list. A seek head there would
    // point into the file, not into the copy.
    bool info = false;
    bool tracks = false;
    // Walks the segment's direct children by their sizes: an element at 100 whose data starts at
    // 112 and takes 500 bytes puts the next one at 612. A break doesn't fail by itself; the checks
    // after the loop judge what was found until then.
    qint64 at = segment.dataStart;
    qint64 firstCluster = -1;
    for (int count = 0; count < mostHeaderElements && at < fileSize; ++count) {
        Element element;
        if (!readHeaderAt(file, at, element))
            break;
        if (element.id == clusterId) {
            firstCluster = at;
            break;
        }
        // An element of unknown size can't be stepped over, and the bound by the file's size keeps
        // the sum below from overflowing.
        if (element.unknownSize || element.size > quint64(fileSize))
            break;
        const qint64 end = element.dataStart + qint64(element.size);
        if (element.id == infoId || element.id == tracksId) {
            if (end - at > largestHeaderElement || !file.seek(at))
                break;
            // Read from the element's id on, not from its data, so the copy gets a complete
            // element.
            const QByteArray bytes = file.read(end - at);
            if (bytes.size() != end - at)
                break;
            header += bytes;
            (element.id == infoId ? info : tracks) = true;
        }
        at = end;
    }
    // Also reached when the first cluster comes before the track list, as the walk ends at that
    // cluster.
    if (!info || !tracks)
        return fail(problem, tr("its header holds no segment information or no track list"));
    if (firstCluster < 0)
        return fail(problem, tr("no cluster follows its header"));
    // The last seconds: clusters from the first one that begins within the
    // tail; where one cluster is longer than that, from further back.
    qint64 window = std::max<qint64>(tailBytes, 1);
    // Each pass without a cluster widens the window fourfold up to the bound, for example 8, 32,
    // then 64 MiB, and reads the tail anew.
    for (;;) {
        // Never starts before the first cluster, so header bytes aren't searched or copied twice;
        // this also covers a window larger than the file.
        const qint64 start = std::max(firstCluster, fileSize - window);
        if (!file.seek(start))
            return fail(problem, tr("its last part can't be read: %1").arg(file.errorString()));
        const QByteArray tail = file.read(fileSize - start);
        if (tail.size() != fileSize - start)
            return fail(problem, tr("its last part can't be read: %1").arg(file.errorString()));
        qint64 found = -1;
        for (int from = 0; found < 0;) {
            const int next = tail.indexOf(QByteArray::fromHex("1F43B675"), from);
            if (next < 0)
                break;
            if (clusterBeginsAt(tail, next))
                found = next;
            // Moves on by one byte only, so a real cluster id close behind a false match is still
            // found.
            from = next + 1;
        }
        if (found >= 0) {
            // QSaveFile puts the file in place only on commit(), so a failed write leaves no
            // partial copy under that name, and a later round's copy replaces the earlier one.
            QSaveFile out(copy);
            if (!out.open(QIODevice::WriteOnly) || out.write(header) != header.size()
                || out.write(tail.constData() + found, tail.size() - found) != tail.size() - found || !out.commit())
                return fail(problem, tr("the copy of its last part can't be written: %1").arg(out.errorString()));
            if (whole)
                *whole = start + found == firstCluster;
            return true;
        }
        // Once the search has begun at the first cluster, a wider window would add nothing.
        if (start == firstCluster || window >= largestTail)
            return fail(problem, tr("no cluster begins in its last %1 bytes").arg(fileSize - start));
        window = std::min(window * 4, largestTail);
    }
}

void StreamEndAnalyser::copyThenProbe(qint64 tailBytes)
{
    // Until the new copy is ready createCall() has no file to name, and an earlier round's copy
    // must not be probed in its place.
    m_copy.clear();
    m_tailBytes = tailBytes;
    m_running = 1;
    const QString tempPath = toolPath(QStringLiteral("tempPath")).trimmed();
    const QString parent = tempPath.isEmpty() ? QDir::tempPath() : AnalyserTools::toolInputPath(tempPath);
    // The folder is kept between the rounds of one run; start() drops it.
    if (!m_copyFolder)
        m_copyFolder = std::make_unique<QTemporaryDir>(QDir(parent).filePath(QStringLiteral("vidrax-end-XXXXXX")));
    if (!m_copyFolder->isValid()) {
        endWithoutProbe(tr("no folder for the copy of its last part in %1").arg(QDir::toNativeSeparators(parent)));
        return;
    }
    // The copy reads and writes up to tens of megabytes: a worker thread
    // makes it, holding nothing of this analyser, and only its answer comes
    // back.
    const QString source = AnalyserTools::toolInputPath(m_input);
    const QString copy = m_copyFolder->filePath(QStringLiteral("end.mkv"));
    auto *watcher = new QFutureWatcher<CopyResult>(this);
    m_copying = watcher;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, copy] {
        // Comes before the check so that an outdated watcher is released too. Deletion waits for
        // the event loop, so result() can still be read below.
        watcher->deleteLater();
        if (watcher != m_copying)
            return;
        m_copying = nullptr;
        // A run stopped while the copy was being made must not launch ffprobe afterwards.
        if (m_stopped)
            return;
        const CopyResult result = watcher->result();
        if (!result.problem.isEmpty()) {
            endWithoutProbe(result.problem);
            return;
        }
        m_whole = result.whole;
        m_copy = copy;
        // Each read is a run of its own, on a fresh process.
        releaseProcess();
        createProcess();
        // The copying phase counted as running; the flag is cleared for the base class's start,
        // and createCall() sets it again.
        m_running = 0;
        // The base class's start() is named explicitly: this class's own would discard the copy
        // and begin the run over.
        Analyser::start(m_input);
    });
    watcher->setFuture(QtConcurrent::run([source, tailBytes, copy]() {
        CopyResult result;
        // The handler takes an empty problem for success, so a failure without a reason gets a
        // general one.
        if (!copyHeaderAndTail(source, tailBytes, copy, &result.problem, &result.whole) && result.problem.isEmpty())
            result.problem = tr("its last part can't be copied");
        return result;
    }));
}

// Serves a missing folder and a failed copy alike. No process is running in either case, so no
// processFinished() will come and the run is finished here.
void StreamEndAnalyser::endWithoutProbe(const QString &problem)
{
    // Said by the collector, which knows what it means for the input.
    clearFailure();
    failRun(problem);
    finishRun();
}

void StreamEndAnalyser::start(QString input)
{
    // The command names a copy made for this run alone: nothing to keep.
    setCache(nullptr);
    m_ends.clear();
    // Deletes the folder of an earlier run together with its copy.
    m_copyFolder.reset();
    m_input = input;
    m_stopped = false;
    copyThenProbe(tailBytes(m_bytesPerSecond));
}

QString StreamEndAnalyser::createCall(QString input)
{
    Q_UNUSED(input)
    m_running = 1;
    const QString ffprobe = StreamTimingAnalyser::ffprobeFor(toolPath(QStringLiteral("ffmpeg")));
    if (ffprobe.isEmpty() || m_copy.isEmpty()) {
        failRun(tr("No ffprobe beside ffmpeg or on the search path: the end of the file is not read."));
        return QString();
    }
    // No stream is selected, so one call lists the packets of all streams in the copy.
    return AnalyserTools::commandText({ffprobe, QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-of"),
                                       QStringLiteral("json"), QStringLiteral("-show_entries"),
                                       QStringLiteral("packet=stream_index,pts_time,dts_time,duration_time"),
                                       QStringLiteral("file:") + m_copy});
}

void StreamEndAnalyser::processFinished(const ToolProcess::Outcome &outcome)
{
    // Another round makes sense only if the probe worked, the copy left clusters out and the bound
    // isn't reached yet. With no expected streams nothing counts as missing, so the first round
    // stands.
    if (!runFailed() && !m_whole && m_tailBytes < largestTailBytes) {
        const QMap<int, End> ends = endsOf(m_outData);
        const bool missing = std::any_of(m_expected.cbegin(), m_expected.cend(),
                                         [&ends](int stream) { return !ends.contains(stream); });
        if (missing) {
            sendMessage(ANALYSIS, QStringLiteral("the last part holds no key frame of every stream; reading more"));
            // Returns without the base class's handling, so this round's output isn't analysed.
            // The finished process is replaced only later, in the watcher's handler.
            copyThenProbe(std::min(m_tailBytes * 4, largestTailBytes));
            return;
        }
    }
    Analyser::processFinished(outcome);
}

QMap<int, StreamEndAnalyser::End> StreamEndAnalyser::endsOf(const QString &json) const
{
    QMap<int, End> ends;
    QJsonParseError error;
    const QJsonObject probe = QJsonDocument::fromJson(json.toUtf8(), &error).object();
    // Output that doesn't parse gives an empty map, which makes every expected stream count as
    // missing.
    if (error.error != QJsonParseError::NoError)
        return ends;
    for (const QJsonValue &value : probe.value(QStringLiteral("packets")).toArray()) {
        const QJsonObject packet = value.toObject();
        const int index = packet.value(QStringLiteral("stream_index")).toInt(-1);
        double time = 0;
        // The decoding time stands in only where a packet has no presentation time; a packet with
        // neither is skipped.
        if (index < 0 || !(jsonNumber(packet, "pts_time", time) || jsonNumber(packet, "dts_time", time)))
            continue;
        double duration = 0;
        if (!jsonNumber(packet, "duration_time", duration) || duration < 0)
            duration = 0;
        // Must be asked before ends[index], which inserts an entry with end 0; taking the maximum
        // with that 0 would hide an end below zero.
        const bool known = ends.contains(index);
        End &end = ends[index];
        // Packets come in decoding order, so the last one listed needn't end last: times 10.12,
        // 10.04 and 10.08 with durations of 0.04 give 10.16.
        end.end = known ? std::max(end.end, time + duration) : time + duration;
        double shown = 0;
        // Asked again because time may hold the decoding time, which must not enter the
        // presentation times; 10.04 seconds are stored as 10040 ms.
        if (jsonNumber(packet, "pts_time", shown))
            end.packetTimes.push_back(shown * 1000.0);
    }
    return ends;
}

void StreamEndAnalyser::analyseData()
{
    // Only the last round gets here. A stream still missing then doesn't fail the run as long as
    // another has packets; it is simply absent from ends().
    m_ends = endsOf(m_outData);
    if (m_ends.isEmpty()) {
        failUnrecognisedOutput(QStringLiteral("ffprobe"));
        return;
    }
    for (auto end = m_ends.cbegin(); end != m_ends.cend(); ++end)
        sendMessage(ANALYSIS, QStringLiteral("stream %1 ends at").arg(end.key()), QString::number(end->end, 'f', 6));
}
