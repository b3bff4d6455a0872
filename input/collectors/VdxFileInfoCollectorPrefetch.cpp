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
// Matroska file's audio streams 0, 1, ... in this order.
int matroskaAudioTracks(const QString &identification)
{
    const QJsonDocument document = QJsonDocument::fromJson(identification.toUtf8());
    int count = 0;
    for (const QJsonValue &track : document.object().value(QStringLiteral("tracks")).toArray())
        count += track.toObject().value(QStringLiteral("type")).toString() == QLatin1String("audio") ? 1 : 0;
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
    // mplayer's listing of a Matroska file waits for mkvmerge's: with
    // several sounds their own runs list the streams as well, and the
    // listing is not run at all (see listFromSoundRuns).
    const bool identifiedFirst = !calls.isEmpty() && !calls.constFirst().call.isEmpty();
    if (!isRawAudioFile(input) && !identifiedFirst)
        calls << listingCall(tools, text, toolTimeoutMs);
    calls << planStage<FfmpegAnalyser>(tools, text, {QStringLiteral("ffmpeg")}, 3, toolTimeoutMs, {});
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
        m_listingHeldBack = !isRawAudioFile(input);
        const QPointer<AnalysisPrefetch> runs = m_prefetch;
        const bool watched = m_prefetch->holds(call.call)
                             && m_prefetch->whenEnded(call.call, this, [this, runs, input](const PrefetchedRun &run) {
                                    if (runs && runs == m_prefetch)
                                        matroskaIdentified(input, run.outcome.exited() ? run.standardOutput : QString());
                                });
        if (!watched)
            matroskaIdentified(input, m_cache ? m_cache->value(call.call).standardOutput : QString());
    }
}

PlannedCall VdxFileInfoCollector::listingCall(const QHash<QString, QString> &tools, const QString &text,
                                              int toolTimeoutMs)
{
    // As grabAudioIDs sets up its analyser.
    return planStage<MplayerAnalyser>(tools, text, {QStringLiteral("mplayer")}, 7, toolTimeoutMs, {});
}

void VdxFileInfoCollector::matroskaIdentified(const QString &input, const QString &identification)
{
    QStringList ids;
    for (int id = 0; id < matroskaAudioTracks(identification); ++id)
        ids << QString::number(id);
    if (ids.size() > 1)
        prefetchAudioStreams(input, ids);
    if (m_listingHeldBack) {
        m_listingHeldBack = false;
        if (ids.size() < 2 || !listFromSoundRuns(input, ids))
            prefetchCall(listingCall(m_tools, stageInput(input), toolTimeout()));
    }
    // The frame times further in depend on the file's length only.
    int stream = -1;
    double seconds = 0;
    if (matroskaVideoToSample(identification, stream, seconds)) {
        m_containerSeconds = seconds;
        prefetchFrameTimeSamples(input, stream);
    }
}

bool VdxFileInfoCollector::listFromSoundRuns(const QString &input, const QStringList &ids)
{
    // A playlist's streams and a transport stream tsMuxeR reads go their own way.
    if (!m_prefetch || !m_cache || m_isMpls || (isTsMuxeRInput(input) && tsMuxeRUsable()))
        return false;
    SoundRunsListing listing;
    listing.input = input;
    listing.call = listingCall(m_tools, stageInput(input), toolTimeout()).call;
    if (listing.call.isEmpty() || !m_cache->value(listing.call).isEmpty())
        return false;
    listing.ids = ids;
    // Every run must be under way or answered already; else the listing runs.
    QStringList calls;
    for (const QString &id : ids) {
        const QString call = audioStreamCall(input, id).call;
        if (call.isEmpty() || (m_cache->value(call).isEmpty() && !m_prefetch->holds(call)))
            return false;
        calls << call;
    }
    listing.outputs.resize(ids.size());
    m_soundRunsListing = listing;
    const QPointer<AnalysisPrefetch> runs = m_prefetch;
    for (int place = 0; place < calls.size(); ++place) {
        const CachedToolOutput cached = m_cache->value(calls.at(place));
        if (!cached.isEmpty()) {
            m_soundRunsListing.outputs[place] = cached;
            continue;
        }
        ++m_soundRunsListing.pending;
        m_prefetch->whenEnded(calls.at(place), this, [this, runs, place](const PrefetchedRun &run) {
            if (!runs || runs != m_prefetch || m_soundRunsListing.pending <= 0)
                return;
            // A failed run lists nothing: its output stays empty.
            if (run.outcome.succeeded())
                m_soundRunsListing.outputs[place] = CachedToolOutput{run.standardOutput, run.standardError};
            if (--m_soundRunsListing.pending == 0)
                soundRunsEnded();
        });
    }
    if (m_soundRunsListing.pending == 0)
        soundRunsEnded();
    return true;
}

void VdxFileInfoCollector::soundRunsEnded()
{
    const SoundRunsListing listing = m_soundRunsListing;
    m_soundRunsListing = SoundRunsListing();
    QVector<QString> outputs;
    for (const CachedToolOutput &output : listing.outputs)
        outputs << output.standardOutput;
    if (MplayerAnalyser::soundRunsListAlike(outputs, listing.ids)) {
        m_cache->insert(listing.call, listing.outputs.constFirst());
        sendMessage(ANALYSIS, QStringLiteral("the sounds' own runs list the streams of"), listing.input);
    } else {
        sendMessage(ANALYSIS, QStringLiteral("the sounds' own runs can't stand for the listing of"), listing.input);
        prefetchCall(PlannedCall{listing.call, toolTimeout(), QStringLiteral("mplayer")});
    }
    if (listing.stageWaits)
        grabAudioIDs(listing.input);
}

bool VdxFileInfoCollector::waitForSoundRunsListing(const QString &input)
{
    if (m_soundRunsListing.pending <= 0 || m_soundRunsListing.input != input)
        return false;
    sendMessage(ANALYSIS, QStringLiteral("the audio ids wait for the sounds' own runs of"), input);
    m_soundRunsListing.stageWaits = true;
    return true;
}

void VdxFileInfoCollector::prefetchAudioStreams(const QString &input, const QStringList &ids)
{
    // Once the ids are known, the streams' mplayer runs depend on nothing
    // else; tsMuxeR inputs go their own way.
    if (!m_prefetch || m_isMpls || (isTsMuxeRInput(input) && tsMuxeRUsable()))
        return;
    for (const QString &id : ids)
        prefetchCall(audioStreamCall(input, id));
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
    m_soundRunsListing = SoundRunsListing();
    m_listingHeldBack = false;
    if (!m_prefetch)
        return;
    AnalysisPrefetch *prefetch = m_prefetch;
    m_prefetch = nullptr;
    prefetch->stop();
    prefetch->deleteLater();
}
