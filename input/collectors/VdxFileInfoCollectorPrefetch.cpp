// The runs a media file's analysis starts ahead: the tool calls whose command
// texts depend only on the input and the tool paths run side by side while
// the stage chain works, and each stage takes its call's result when it comes
// up (Analyser::takePrefetched).

#include "input/collectors/VdxFileInfoCollector.h"

#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/tables/FileTypes.h"
#include "input/analysers/AnalysisPrefetch.h"
#include "input/analysers/FfmpegAnalyser.h"
#include "input/analysers/MediaInfoAnalyser.h"
#include "input/analysers/MkvAnalyser.h"
#include "input/analysers/MplayerAnalyser.h"
#include "platform/Paths.h"

#include <QFileInfo>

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

} // namespace

template <typename T, typename... Extra>
void VdxFileInfoCollector::prefetchStage(const QString &input, const QStringList &tools, int mode,
                                         const std::function<void(T &)> &configure, Extra... extra)
{
    if (!m_prefetch || !toolPresent(toolPath(tools.constFirst())))
        return;
    // Set up as the stage sets up its analyser, so the call is the stage's.
    T planner(nullptr, extra...);
    for (const QString &tool : tools)
        planner.setToolPath(tool, toolPath(tool));
    prepareAnalyser(&planner);
    if (configure)
        configure(planner);
    planner.setMode(mode);
    const QString call = planner.plannedCall(input);
    // A call the cache answers needs no run.
    if (call.isEmpty() || (m_cache && !m_cache->value(call).isEmpty()))
        return;
    if (m_prefetch->start(call, planner.timeout()))
        sendMessage(ANALYSIS, QStringLiteral("started ahead"), call);
}

void VdxFileInfoCollector::startPrefetch(const QString &input)
{
    releasePrefetch();
    if (!CommandText::isRepresentable(input) || isRawVideoFile(input))
        return;
    m_prefetch = new AnalysisPrefetch(this);
    const QString text = stageInput(input);
    // ffmpeg's stream numbering is the first stage and the longest run, so it
    // starts first; then the stages that follow it, in their order.
    prefetchStage<FfmpegAnalyser>(text, {QStringLiteral("ffmpeg")}, 3, {});
    if (isMatroskaFile(input))
        prefetchStage<MkvAnalyser>(text, {QStringLiteral("mkvmerge")}, 0, {}, m_mkvVersion);
    if (!isRawAudioFile(input))
        prefetchStage<MplayerAnalyser>(text, {QStringLiteral("mplayer")}, 7, {});
    prefetchStage<MediaInfoAnalyser>(text, mediaInfoTools(), int(MediaInfoAnalyser::AudioMode), {});
    prefetchStage<MediaInfoAnalyser>(text, mediaInfoTools(), int(MediaInfoAnalyser::SubtitleMode), {});
}

void VdxFileInfoCollector::prefetchAudioStreams(const QString &input, const QStringList &ids)
{
    // Once the ids are known, the streams' mplayer runs depend on nothing
    // else; tsMuxeR inputs go their own way.
    if (!m_prefetch || m_isMpls || (isTsMuxeRInput(input) && tsMuxeRUsable()))
        return;
    const QString text = stageInput(input);
    for (const QString &id : ids)
        prefetchStage<MplayerAnalyser>(text, {QStringLiteral("mplayer")}, 1,
                                       [this, id](MplayerAnalyser &planner) {
                                           planner.setAudioID(id);
                                           planner.setIgnoreNoSound(m_ignoreAudioOnNoSound);
                                       });
}

void VdxFileInfoCollector::releasePrefetch()
{
    if (!m_prefetch)
        return;
    AnalysisPrefetch *prefetch = m_prefetch;
    m_prefetch = nullptr;
    prefetch->stop();
    prefetch->deleteLater();
}
