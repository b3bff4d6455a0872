// The runs a media file's analysis starts ahead: the tool calls whose command
// texts depend only on the input and the tool paths run side by side while
// the stage chain works, and each stage takes its call's result when it comes
// up (Analyser::takePrefetched). The same calls can be started before any
// collector exists (a head start, while the program's window is built); the
// collector that analyses that input takes those runs over.

#include "input/collectors/VdxFileInfoCollector.h"

#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/tables/FileTypes.h"
#include "input/analysers/AnalysisPrefetch.h"
#include "input/analysers/FfmpegAnalyser.h"
#include "input/analysers/FrameTimeSampler.h"
#include "input/analysers/MediaInfoAnalyser.h"
#include "input/analysers/MkvAnalyser.h"
#include "input/analysers/MplayerAnalyser.h"
#include "input/analysers/StreamTimingAnalyser.h"
#include "platform/Paths.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <algorithm>

namespace {

// Planning a call with a tool that is not there would report the missing
// tool once more; its stage reports it.
bool toolPresent(const QString &path)
{
    if (path.trimmed().isEmpty())
        return false;
    return QFileInfo(relativeToAbsolutePath(path)).isFile()
           && Platform::isExecutableFile(relativeToAbsolutePath(unquotePath(path)));
}

// The call of a stage, planned by an analyser set up as the stage sets up
// its own, so the command text is the stage's; empty when there is none.
template <typename T, typename... Extra>
PlannedCall planStage(const QHash<QString, QString> &toolTable, const QString &input, const QStringList &tools,
                      int mode, int toolTimeoutMs, const std::function<void(T &)> &configure, Extra... extra)
{
    if (!toolPresent(toolTable.value(tools.constFirst())))
        return {};
    T planner(nullptr, extra...);
    for (const QString &tool : tools)
        planner.setToolPath(tool, toolTable.value(tool));
    if (toolTimeoutMs > 0)
        planner.setTimeout(toolTimeoutMs);
    if (configure)
        configure(planner);
    planner.setMode(mode);
    return {planner.plannedCall(input), planner.timeout(), tools.constFirst()};
}

// The audio tracks in mkvmerge's identification (-J): mplayer numbers a
// Matroska file's audio streams 0, 1, ... in this order. defaultSound gets
// the number of the first one marked default (mplayer plays it unless told
// otherwise), else 0.
int matroskaAudioTracks(const QString &identification, int *defaultSound = nullptr)
{
    const QJsonDocument document = QJsonDocument::fromJson(identification.toUtf8());
    int count = 0;
    int marked = -1;
    for (const QJsonValue &value : document.object().value(QStringLiteral("tracks")).toArray()) {
        const QJsonObject track = value.toObject();
        if (track.value(QStringLiteral("type")).toString() != QLatin1String("audio"))
            continue;
        if (marked < 0
            && track.value(QStringLiteral("properties")).toObject().value(QStringLiteral("default_track")).toBool())
            marked = count;
        ++count;
    }
    if (defaultSound)
        *defaultSound = std::max(0, marked);
    return count;
}

// The length in seconds of a Matroska file and ffmpeg's number of its first
// video stream (ffmpeg numbers a Matroska file's streams in track order),
// from mkvmerge's identification; false without either.
bool matroskaVideoToSample(const QString &identification, int &stream, double &seconds)
{
    const QJsonObject document = QJsonDocument::fromJson(identification.toUtf8()).object();
    const double ns = document.value(QStringLiteral("container"))
                          .toObject()
                          .value(QStringLiteral("properties"))
                          .toObject()
                          .value(QStringLiteral("duration"))
                          .toDouble();
    const QJsonArray tracks = document.value(QStringLiteral("tracks")).toArray();
    stream = -1;
    for (int i = 0; i < tracks.size() && stream < 0; ++i)
        if (tracks.at(i).toObject().value(QStringLiteral("type")).toString() == QLatin1String("video"))
            stream = i;
    seconds = ns / 1e9;
    return stream >= 0 && seconds > 0;
}

// The runs of a head start waiting for their collector (see startHeadStart).
QPointer<AnalysisPrefetch> &waitingHeadStart()
{
    static QPointer<AnalysisPrefetch> prefetch;
    return prefetch;
}

} // namespace

QVector<PlannedCall> VdxFileInfoCollector::independentCalls(const QString &input, const QString &text,
                                                            const QHash<QString, QString> &tools,
                                                            const QString &mkvVersion, int toolTimeoutMs)
{
    const QStringList mediaInfo = mediaInfoTools();
    // The analysis ends with its longest chain of runs, so those start first:
    // mkvmerge's identification, short, names the audio streams whose own
    // mplayer runs follow it; mplayer's listing and ffmpeg's stream numbering
    // are the longest single runs. The stages take the runs in their own order.
    QVector<PlannedCall> calls;
    if (isMatroskaFile(input))
        calls << planStage<MkvAnalyser>(tools, text, {QStringLiteral("mkvmerge")}, 0, toolTimeoutMs, {}, mkvVersion);
    if (!isRawAudioFile(input))
        calls << planStage<MplayerAnalyser>(tools, text, {QStringLiteral("mplayer")}, 7, toolTimeoutMs, {});
    if (!streamIdsFromListing(input, tools))
        calls << planStage<FfmpegAnalyser>(tools, text, {QStringLiteral("ffmpeg")}, 3, toolTimeoutMs, {});
    // A Matroska file's timing run waits for mkvmerge's length, which
    // tells whether it reads the frame times further in as well
    // (identificationEnded).
    if (!isMatroskaFile(input) || calls.constFirst().call.isEmpty())
        calls << planStage<StreamTimingAnalyser>(tools, text, {QStringLiteral("ffmpeg")}, 0, toolTimeoutMs, {});
    // The same report serves the video, the audio streams and the subtitles.
    calls << planStage<MediaInfoAnalyser>(tools, text, mediaInfo, int(MediaInfoAnalyser::AudioMode), toolTimeoutMs,
                                          {});
    return calls;
}

bool VdxFileInfoCollector::startHeadStart(const QString &input, const QHash<QString, QString> &tools,
                                          const QString &mkvVersion, QObject *parent)
{
    // What setInput sends on the road of a media file with a prefetch.
    if (!QFileInfo(input).isFile() || !CommandText::isRepresentable(input) || isRawVideoFile(input)
        || input.contains(CommandText::fieldSeparator())
        || input.endsWith(QLatin1String(".mpls"), Qt::CaseInsensitive)
        || input.endsWith(QLatin1String(".avs"), Qt::CaseInsensitive)
        || input.endsWith(QLatin1String(".y4m"), Qt::CaseInsensitive)
        || input.endsWith(QLatin1String(".yuv"), Qt::CaseInsensitive))
        return false;
    auto *prefetch = new AnalysisPrefetch(parent);
    bool started = false;
    for (const PlannedCall &call : independentCalls(input, input, tools, mkvVersion, 0))
        started = (!call.call.isEmpty() && prefetch->start(call.call, call.silenceTimeoutMs)) || started;
    if (!started) {
        delete prefetch;
        return false;
    }
    if (waitingHeadStart())
        waitingHeadStart()->deleteLater();
    waitingHeadStart() = prefetch;
    return true;
}

void VdxFileInfoCollector::prefetchCall(const PlannedCall &call)
{
    // A call the cache answers needs no run.
    if (!m_prefetch || call.call.isEmpty() || (m_cache && !m_cache->value(call.call).isEmpty()))
        return;
    if (m_prefetch->start(call.call, call.silenceTimeoutMs))
        sendMessage(ANALYSIS, QStringLiteral("started ahead"), call.call);
    else if (m_prefetch->holds(call.call))
        sendMessage(ANALYSIS, QStringLiteral("running ahead already"), call.call);
}

void VdxFileInfoCollector::startPrefetch(const QString &input)
{
    releasePrefetch();
    m_containerSeconds = 0;
    m_sampleAlongStream = -1;
    m_idsFromListing = false;
    m_idsListingTried = false;
    if (!CommandText::isRepresentable(input) || isRawVideoFile(input))
        return;
    // The runs of a head start are this analysis' own when their calls are
    // its calls; any other is stopped with them when the input ends.
    m_prefetch = waitingHeadStart();
    waitingHeadStart() = nullptr;
    if (m_prefetch)
        m_prefetch->setParent(this);
    else
        m_prefetch = new AnalysisPrefetch(this);
    const QVector<PlannedCall> calls = independentCalls(input, stageInput(input), m_tools, m_mkvVersion, toolTimeout());
    for (const PlannedCall &call : calls)
        prefetchCall(call);
    // mkvmerge's identification, the shortest of these runs, already names
    // the audio streams of a Matroska file: with several, their mplayer runs
    // start then, not after mplayer's own listing. One sound is described by
    // the listing itself, which plays it (keepListingForItsSound): a run of
    // its own would cost its tool's time for nothing. Should mplayer list
    // others, the stages start those; runs nobody takes end with the input.
    for (const PlannedCall &call : calls) {
        if (call.tool != QLatin1String("mkvmerge") || call.call.isEmpty())
            continue;
        // An identification the cache holds gives the length at once, as
        // when it ran.
        if (!m_prefetch->holds(call.call)) {
            if (m_cache && !m_cache->value(call.call).isEmpty())
                takeMatroskaLength(input, m_cache->value(call.call).standardOutput);
            continue;
        }
        const QPointer<AnalysisPrefetch> runs = m_prefetch;
        m_identificationPending = true;
        m_prefetch->whenEnded(call.call, this, [this, runs, input](const PrefetchedRun &run) {
            if (runs && runs == m_prefetch)
                identificationEnded(input, run.outcome.exited(), run.standardOutput);
        });
    }
    // Without that run to wait for, the timing run starts now.
    if (!m_identificationPending && isMatroskaFile(input))
        prefetchCall(streamTimingCall(input));
}

void VdxFileInfoCollector::identificationEnded(const QString &input, bool exited, const QString &identification)
{
    m_identificationPending = false;
    if (exited)
        matroskaIdentified(input, identification);
    prefetchCall(streamTimingCall(input));
    if (m_timingStageWaits) {
        m_timingStageWaits = false;
        measureStreamTimings(input);
    }
}

PlannedCall VdxFileInfoCollector::streamTimingCall(const QString &input)
{
    const int stream = m_sampleAlongStream;
    const double seconds = m_containerSeconds;
    return planStage<StreamTimingAnalyser>(m_tools, stageInput(input), {QStringLiteral("ffmpeg")}, 0, toolTimeout(),
                                           std::function<void(StreamTimingAnalyser &)>(
                                               [stream, seconds](StreamTimingAnalyser &planner) {
                                                   planner.setSampleAlong(stream, seconds);
                                               }));
}

void VdxFileInfoCollector::matroskaIdentified(const QString &input, const QString &identification)
{
    int defaultSound = 0;
    const int sounds = matroskaAudioTracks(identification, &defaultSound);
    QStringList ids;
    for (int id = 0; id < sounds; ++id)
        ids << QString::number(id);
    // The sound mplayer's listing will likely play gets no run of its own
    // while the listing may stand for it (see describeSoundByListing).
    if (ids.size() > 1)
        describeSoundByListing(input, QString::number(defaultSound), ids);
    if (ids.size() > 1)
        prefetchAudioStreams(input, ids);
    takeMatroskaLength(input, identification);
}

void VdxFileInfoCollector::takeMatroskaLength(const QString &input, const QString &identification)
{
    // The frame times further in depend on the file's length only.
    int stream = -1;
    double seconds = 0;
    if (!matroskaVideoToSample(identification, stream, seconds))
        return;
    m_containerSeconds = seconds;
    // Read by the timing run, which starts once this is known.
    if (m_sampleWithTimingRead && !FrameTimeSampler::samplePositions(seconds).isEmpty())
        m_sampleAlongStream = stream;
    else
        prefetchFrameTimeSamples(input, stream);
}

void VdxFileInfoCollector::describeSoundByListing(const QString &input, const QString &id, const QStringList &ids)
{
    if (!m_prefetch || !m_cache || m_isMpls || (isTsMuxeRInput(input) && tsMuxeRUsable()))
        return;
    ListedSound listed;
    listed.input = input;
    listed.id = id;
    listed.call = audioStreamCall(input, id).call;
    const QString listing =
        planStage<MplayerAnalyser>(m_tools, stageInput(input), {QStringLiteral("mplayer")}, 7, toolTimeout(), {}).call;
    if (listed.call.isEmpty() || listing.isEmpty() || !m_cache->value(listed.call).isEmpty())
        return;
    QStringList calls{listing};
    for (const QString &other : ids) {
        if (other != id)
            calls << audioStreamCall(input, other).call;
    }
    // Each of them must be under way or answered already; the listing is
    // the stage's, and runs once.
    for (const QString &call : qAsConst(calls)) {
        if (call.isEmpty() || (call == listing && m_cache->value(call).isEmpty() && !m_prefetch->holds(call)))
            return;
        if (m_cache->value(call).isEmpty() && !m_prefetch->holds(call)) {
            prefetchCall(PlannedCall{call, toolTimeout(), QStringLiteral("mplayer")});
            if (!m_prefetch->holds(call))
                return;
        }
    }
    listed.ids = ids;
    listed.outputs.resize(calls.size());
    listed.open = true;
    m_listedSound = listed;
    const QPointer<AnalysisPrefetch> runs = m_prefetch;
    for (int place = 0; place < calls.size(); ++place) {
        const CachedToolOutput cached = m_cache->value(calls.at(place));
        if (!cached.isEmpty()) {
            m_listedSound.outputs[place] = cached;
            continue;
        }
        ++m_listedSound.pending;
        m_prefetch->whenEnded(calls.at(place), this, [this, runs, place](const PrefetchedRun &run) {
            if (!runs || runs != m_prefetch || !m_listedSound.open || m_listedSound.pending <= 0)
                return;
            // A failed run tells nothing: its output stays empty.
            if (run.outcome.succeeded())
                m_listedSound.outputs[place] = CachedToolOutput{run.standardOutput, run.standardError};
            if (--m_listedSound.pending == 0)
                listedSoundDecided();
        });
    }
    if (m_listedSound.pending == 0)
        listedSoundDecided();
}

void VdxFileInfoCollector::listedSoundDecided()
{
    const ListedSound listed = m_listedSound;
    m_listedSound = ListedSound();
    QVector<QString> others;
    for (int place = 1; place < listed.outputs.size(); ++place)
        others << listed.outputs.at(place).standardOutput;
    if (MplayerAnalyser::listingPlaysNoneOf(listed.outputs.constFirst().standardOutput, listed.ids, others)) {
        m_cache->insert(listed.call, listed.outputs.constFirst());
        sendMessage(ANALYSIS, QStringLiteral("the id listing describes sound %1 of").arg(listed.id), listed.input);
    } else {
        // Its stage starts that run, where the analysis still needs it.
        sendMessage(ANALYSIS, QStringLiteral("sound %1 gets its own run: the id listing may have played another of")
                                  .arg(listed.id),
                    listed.input);
    }
    if (listed.stageWaits)
        analyseAudioWithMplayer(listed.input, listed.id);
}

bool VdxFileInfoCollector::waitForListedSound(const QString &input, const QString &id)
{
    if (!m_listedSound.open || m_listedSound.input != input || m_listedSound.id != id)
        return false;
    sendMessage(ANALYSIS, QStringLiteral("sound %1 waits for the runs that tell whether the id listing played it")
                              .arg(id),
                input);
    m_listedSound.stageWaits = true;
    return true;
}

void VdxFileInfoCollector::prefetchAudioStreams(const QString &input, const QStringList &ids)
{
    // Once the ids are known, the streams' mplayer runs depend on nothing
    // else; tsMuxeR inputs go their own way.
    if (!m_prefetch || m_isMpls || (isTsMuxeRInput(input) && tsMuxeRUsable()))
        return;
    for (const QString &id : ids) {
        if (!m_listedSound.open || id != m_listedSound.id)
            prefetchCall(audioStreamCall(input, id));
    }
}

PlannedCall VdxFileInfoCollector::audioStreamCall(const QString &input, const QString &id)
{
    // As analyseAudioWithMplayer sets up its analyser.
    return planStage<MplayerAnalyser>(m_tools, stageInput(input), {QStringLiteral("mplayer")}, 1, toolTimeout(),
                                      std::function<void(MplayerAnalyser &)>([this, id](MplayerAnalyser &planner) {
                                          planner.setAudioID(id);
                                          planner.setIgnoreNoSound(m_ignoreAudioOnNoSound);
                                      }));
}

void VdxFileInfoCollector::keepListingForItsSound(const MplayerAnalyser *listing, const QString &input)
{
    // A playlist's streams and a transport stream tsMuxeR reads go their own way.
    const QString id = listing->playedAudioId();
    if (id.isEmpty() || !m_cache || m_isMpls || (isTsMuxeRInput(input) && tsMuxeRUsable()))
        return;
    const QString call = audioStreamCall(input, id).call;
    if (call.isEmpty() || !m_cache->value(call).isEmpty())
        return;
    m_cache->insert(call, listing->output());
    sendMessage(ANALYSIS, QStringLiteral("the id listing describes the one sound of"), input);
}

void VdxFileInfoCollector::prefetchFrameTimeSamples(const QString &input, int stream)
{
    if (!m_prefetch || FrameTimeSampler::samplePositions(m_containerSeconds).isEmpty())
        return;
    const double seconds = m_containerSeconds;
    prefetchCall(planStage<FrameTimeSampler>(m_tools, stageInput(input), {QStringLiteral("ffmpeg")}, 0, toolTimeout(),
                                             std::function<void(FrameTimeSampler &)>(
                                                 [stream, seconds](FrameTimeSampler &planner) {
                                                     planner.setStream(stream);
                                                     planner.setDuration(seconds);
                                                 })));
}

void VdxFileInfoCollector::releasePrefetch()
{
    m_listedSound = ListedSound();
    m_identificationPending = false;
    m_timingStageWaits = false;
    if (!m_prefetch)
        return;
    AnalysisPrefetch *prefetch = m_prefetch;
    m_prefetch = nullptr;
    prefetch->stop();
    prefetch->deleteLater();
}
