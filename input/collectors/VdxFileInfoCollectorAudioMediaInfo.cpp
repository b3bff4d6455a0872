// The MediaInfo pass of each audio stream: MediaInfo refines what the first
// tool found and supplies the delay; its result slot moves on to the next
// stream, the video stage or the next input.

#include "input/collectors/VdxFileInfoCollector.h"

#include "core/CommandText.h"
#include "core/helpers/TextHelpers.h"
#include "core/inputtree/DataNode.h"
#include "core/messaging/MessageText.h"
#include "core/messaging/Messaging.h"
#include "input/analysers/MediaInfoAnalyser.h"
#include "input/analysers/MkvToolnixVersion.h"

void VdxFileInfoCollector::grabAudioDataWithMediaInfo(const QString &input, const QString &audioId)
{
    MessageText text =
        MessageText(QStringLiteral("  ") + tr("grabbing audio data and delay infos with MediaInfo for %1")).arg(input);
    if (input.endsWith(QLatin1String(".mpls"), Qt::CaseInsensitive))
        text = text + QLatin1Char(' ') + tr("(this may take a while)");
    sendMessage(LOG, text);
    newAnalyser(m_delayGrabber, QStringLiteral("m_delayGrabber"), mediaInfoTools(), SLOT(grabbedDelay()));
    const QStringList ids = valueOf(fileNode(fileNodeName(input)), QStringLiteral("AudioIDs"))
                                .split(CommandText::listSeparator());
    sendMessage(ANALYSIS, QStringLiteral("know audio ids"), ids);
    // The id must be the whole entry: id 1 is not the stream of id 10.
    const int index = exactIndexOf(ids, audioId);
    sendMessage(ANALYSIS, QStringLiteral("  index of ") + audioId, index);
    m_delayGrabber->setStreamNumber(index);
    // MediaInfo orders the streams of an MPEG-1 system stream otherwise than
    // ffmpeg: a stream named by its ffmpeg number is found by its id.
    const auto probed = m_streamTimings.streams.constFind(audioId.toInt());
    if (m_soundReadByFfmpeg && probed != m_streamTimings.streams.cend())
        m_delayGrabber->setContainerId(probed->containerId);
    m_delayGrabber->setAudioID(audioId);
    m_delayGrabber->setVideoID(QString());
    m_delayGrabber->setMode(1);
    startStage(m_delayGrabber, m_isMpls ? m_playlistPath : input, QStringLiteral("MediaInfo"));
}

void VdxFileInfoCollector::grabbedDelay()
{
    MediaInfoAnalyser *grabber = m_delayGrabber;
    if (!grabber)
        return;
    const QString input = analysedInput(grabber);
    const QString id = grabber->audioID();
    if (inputFailed(grabber, input))
        return;
    sendMessage(ANALYSIS, QStringLiteral("grabbedDelay for id ") + id + QStringLiteral("in ") + input);
    DataNode *audioIds = childOf(fileNode(fileNodeName(input)), QStringLiteral("AudioIDs"));
    DataNode *stream = nullptr;
    if (audioIds) {
        for (DataNode *node : audioIds->findChildren<DataNode *>(QStringLiteral("AudioID")))
            if (node->value() == id) {
                stream = node;
                break;
            }
    }
    if (!stream) {
        sendMessage(ERROR, MessageText(tr("No AudioID node for id %1 found!")).arg(id));
        abortAnalysis();
        return;
    }
    copyAnalyserValue(grabber, stream, QStringLiteral("audio_muxingmode"), QStringLiteral("Muxing mode"));
    setAudioLength(stream);
    setAudioFormat(stream);
    setAudioCodec(stream);
    setAudioBitrate(stream);
    adjustAudioChannels(stream);
    adjustAudioSampleRate(stream);
    addAudioLanguage(stream);
    setAudioChannelMapping(stream);
    setAudioDialogNormalization(stream);
    copyAnalyserValue(grabber, stream, QStringLiteral("mp4ID"), QStringLiteral("mp4ID"));
    if (input.endsWith(QLatin1String("m2ts"), Qt::CaseInsensitive) || m_isMpls)
        addDtsHDExtensionBitrate(input, stream);
    setAudioDelay(stream);

    const int total = audioIds->value().split(CommandText::listSeparator()).size();
    const int remaining = m_audioIdsToAnalyse.size();
    const double percent = roundToDecimals((total - remaining) * 100.0 / qMax(1, total), 2);
    sendProgress(percent, MessageText(tr("Analysed %1% of the audio streams,...")).arg(QString::number(percent, 'g', 6)));
    if (remaining == 0) {
        sendProgress(0, QString());
        audioStageDone(input);
        return;
    }
    analyseAudio(input);
}

// MediaInfo's length replaces the first tool's only when it has one.
void VdxFileInfoCollector::setAudioLength(DataNode *stream)
{
    copyAnalyserValue(m_delayGrabber, stream, QStringLiteral("audio_length"), QStringLiteral("Length"));
    takeMeasuredLength(stream);
}

// No format is invented: without MediaInfo's, the first tool's stays.
void VdxFileInfoCollector::setAudioFormat(DataNode *stream)
{
    copyAnalyserValue(m_delayGrabber, stream, QStringLiteral("audio_format"), QStringLiteral("Format"));
}

// Without a codec from MediaInfo the stream's format names it, when known.
void VdxFileInfoCollector::setAudioCodec(DataNode *stream)
{
    QString codec = m_delayGrabber->value(QStringLiteral("audio_codec")).trimmed();
    if (codec.isEmpty())
        codec = valueOf(stream, QStringLiteral("Format"));
    if (!codec.isEmpty())
        addOrOverwriteValue(stream, QStringLiteral("Codec"), codec);
}

void VdxFileInfoCollector::setAudioBitrate(DataNode *stream)
{
    if (!valueOf(stream, QStringLiteral("Bit rate")).isEmpty())
        return;
    copyAnalyserValue(m_delayGrabber, stream, QStringLiteral("audio_bitrate"), QStringLiteral("Bit rate"));
}

namespace {

// The larger whole number wins; a missing or empty present value is filled
// (never with an empty one).
void takeLarger(VdxInfoCollector *collector, DataNode *stream, const QString &name, const QString &newValue)
{
    const QString fresh = newValue.trimmed();
    DataNode *node = stream->findChild<DataNode *>(name);
    const QString present = node ? node->value().trimmed() : QString();
    if (present.isEmpty()) {
        if (!fresh.isEmpty())
            collector->addOrOverwriteValue(stream, name, fresh);
        return;
    }
    bool freshIsNumber = false;
    const int freshValue = fresh.toInt(&freshIsNumber);
    if (freshIsNumber && freshValue > present.toInt())
        collector->addOrOverwriteValue(stream, name, fresh);
}

} // namespace

void VdxFileInfoCollector::adjustAudioChannels(DataNode *stream)
{
    takeLarger(this, stream, QStringLiteral("Channels"), m_delayGrabber->value(QStringLiteral("audio_channels")));
}

void VdxFileInfoCollector::adjustAudioSampleRate(DataNode *stream)
{
    takeLarger(this, stream, QStringLiteral("Sample rate"), m_delayGrabber->value(QStringLiteral("audio_samplerate")));
    copyAnalyserValue(m_delayGrabber, stream, QStringLiteral("audio_bitDepth"), QStringLiteral("Bit depth"));
}

void VdxFileInfoCollector::addAudioLanguage(DataNode *stream)
{
    sendMessage(ANALYSIS, QStringLiteral("delayGrabberAddLanguage for"), stream->value());
    const DataNode *language = stream->findChild<DataNode *>(QStringLiteral("Language"));
    if (language && language->value() != QLatin1String("und"))
        return;
    const QString value = m_delayGrabber->value(QStringLiteral("audio_language")).trimmed();
    if (value.isEmpty()) {
        sendMessage(ANALYSIS, QStringLiteral(" found no language info,..."));
        return;
    }
    sendMessage(ANALYSIS, QStringLiteral(" set language"), value);
    addOrOverwriteValue(stream, QStringLiteral("Language"), value);
}

void VdxFileInfoCollector::setAudioChannelMapping(DataNode *stream)
{
    copyAnalyserValue(m_delayGrabber, stream, QStringLiteral("audio_channelMapping"), QStringLiteral("Channel Mapping"));
}

void VdxFileInfoCollector::setAudioDialogNormalization(DataNode *stream)
{
    copyAnalyserValue(m_delayGrabber, stream, QStringLiteral("audio_dialNorm"), QStringLiteral("Dialog Normalization"));
}

void VdxFileInfoCollector::setAudioDelay(DataNode *stream)
{
    QString delay = m_delayGrabber->value(QStringLiteral("audio_delay")).trimmed();
    // An mp4 edit list that skips the encoder's priming: the stream taken
    // out of the file starts with it, that much before its sound.
    const QString skipped = m_delayGrabber->value(QStringLiteral("audio_sourceDelay")).trimmed();
    bool skips = false;
    const int skippedMs = skipped.toInt(&skips);
    bool numbered = false;
    const int ffmpegIndex = valueOf(stream, QStringLiteral("ffmpegID")).toInt(&numbered);
    // Opus names its pre-skip in its own header: an extraction keeps it
    // there and every decoder skips it, so the stream starts where its sound
    // does, whatever the container, and no priming lies before it.
    const bool skipsItself = numbered && m_streamTimings.streams.value(ffmpegIndex).codec == QLatin1String("opus");
    skips = skips && !skipsItself;
    if (skips && skippedMs < 0 && skippedMs >= -50000)
        delay = QString::number(delay.toInt() + skippedMs);
    // The streams' own first packets, as the extraction and the decoder
    // place them, outweigh MediaInfo's summary: it misses edit lists of the
    // video track, and in some containers counts from another packet.
    int measured = 0;
    if (numbered
        && (skipsItself ? m_streamTimings.soundOffsetAgainstVideo(ffmpegIndex, measured)
                        : m_streamTimings.offsetAgainstVideo(ffmpegIndex, measured))) {
        // ffprobe times a Matroska track its codec delay (Opus's pre-skip)
        // before its first block, where the sound starts.
        measured += valueOf(stream, QStringLiteral("Codec delay")).toInt();
        if (measured != delay.toInt())
            sendMessage(LOG, QStringLiteral("  ")
                                 + MessageText(tr("The start offset of audio %1 against its video is %2 ms (MediaInfo: %3 ms)."))
                                       .arg(stream->value(), QString::number(measured),
                                            delay.isEmpty() ? QStringLiteral("0") : delay));
        delay = QString::number(measured);
    }
    if (numbered) {
        addStreamProgram(stream, ffmpegIndex);
        addStreamFlags(stream, ffmpegIndex);
    }
    const int milliseconds = delay.toInt();
    if (milliseconds >= -50000 && milliseconds <= 50000) {
        if (delay.isEmpty())
            delay = QStringLiteral("0");
        sendMessage(ANALYSIS, QStringLiteral("grabbed a video delay of ") + delay);
    } else {
        sendMessage(LOG, tr("Audiodelay is detected as: ") + delay
                             + tr("ms, but ignored since it was outside of [-50000, 50000]."));
        delay = QStringLiteral("0");
    }
    new DataNode(QStringLiteral("Video delay"), delay, stream);
    new DataNode(QStringLiteral("New Video delay"), delay, stream);
    // The skipped priming, kept apart: players start the sound after it, so
    // the delay a user sees and sets leaves it out.
    if (skips && skippedMs < 0 && skippedMs >= -50000)
        new DataNode(QStringLiteral("Priming"), QString::number(-skippedMs), stream);
    copyAnalyserValue(m_delayGrabber, stream, QStringLiteral("audio_delayOnly"), QStringLiteral("Audio only delay"));
    copyAnalyserValue(m_delayGrabber, stream, QStringLiteral("video_delay"), QStringLiteral("Video only delay"));
    copyAnalyserValue(m_delayGrabber, stream, QStringLiteral("audio_title"), QStringLiteral("Title"));
    // MediaInfo names no track of some containers (an Ogg file's): the name
    // ffprobe read for the stream stands then.
    const auto probed = numbered ? m_streamTimings.streams.constFind(ffmpegIndex) : m_streamTimings.streams.cend();
    if (valueOf(stream, QStringLiteral("Title")).trimmed().isEmpty() && probed != m_streamTimings.streams.cend()
        && !probed->title.isEmpty())
        addOrOverwriteValue(stream, QStringLiteral("Title"), probed->title);
}

void VdxFileInfoCollector::addStreamProgram(DataNode *stream, int ffmpegIndex)
{
    // Only where there is a choice: a broadcast stream of several programs.
    const auto found = m_streamTimings.streams.constFind(ffmpegIndex);
    if (m_streamTimings.programCount > 1 && found != m_streamTimings.streams.cend() && found->program >= 0)
        addOrOverwriteValue(stream, QStringLiteral("Program"), QString::number(found->program));
}

void VdxFileInfoCollector::addStreamFlags(DataNode *stream, int ffmpegIndex)
{
    const auto found = m_streamTimings.streams.constFind(ffmpegIndex);
    // ffprobe reads every stream's own flags, also where mkvmerge named
    // only one default and one forced track of a kind.
    if (found == m_streamTimings.streams.cend())
        return;
    const auto flag = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
    addOrOverwriteValue(stream, QStringLiteral("default"), flag(found->isDefault));
    addOrOverwriteValue(stream, QStringLiteral("forced"), flag(found->forced));
}

void VdxFileInfoCollector::addFlaggedStreams(const QString &input)
{
    DataNode *inputNode = childOf(fileNode(fileNodeName(input)), QStringLiteral("Input"));
    if (!inputNode || m_streamTimings.isEmpty())
        return;
    QStringList defaults;
    QStringList forced;
    for (auto stream = m_streamTimings.streams.cbegin(); stream != m_streamTimings.streams.cend(); ++stream) {
        if (stream->isDefault)
            defaults << QString::number(stream.key());
        if (stream->forced)
            forced << QString::number(stream.key());
    }
    addOrOverwriteValue(inputNode, QStringLiteral("defaultStreams"), defaults.join(QLatin1Char(',')));
    addOrOverwriteValue(inputNode, QStringLiteral("forcedStreams"), forced.join(QLatin1Char(',')));
    // Subtitle names and where their pictures start, by ffmpeg number, for
    // the subtitles the main tab lists; the name of the video where the
    // input has one video stream.
    QStringList videoNames;
    for (auto stream = m_streamTimings.streams.cbegin(); stream != m_streamTimings.streams.cend(); ++stream) {
        if (stream->type == QLatin1String("subtitle") && !stream->title.isEmpty())
            addOrOverwriteValue(inputNode, QStringLiteral("streamTitle_") + QString::number(stream.key()), stream->title);
        // A subtitle copied with the file's own times is placed against
        // this first picture, as the sound is; by ffmpeg's number and, where
        // the subtitle list names a stream by it, by its transport stream id.
        qint64 pictureStart = 0;
        if (stream->type == QLatin1String("subtitle") && m_streamTimings.pictureStartOf(stream.key(), pictureStart)) {
            addOrOverwriteValue(inputNode, QStringLiteral("pictureStart_") + QString::number(stream.key()),
                                QString::number(pictureStart));
            if (stream->containerId >= 0)
                addOrOverwriteValue(inputNode, QStringLiteral("pictureStartOfId_") + QString::number(stream->containerId),
                                    QString::number(pictureStart));
        }
        if (stream->type == QLatin1String("video"))
            videoNames << stream->title;
    }
    if (videoNames.size() == 1 && !videoNames.constFirst().isEmpty())
        addOrOverwriteValue(inputNode, QStringLiteral("videoTrackName"), videoNames.constFirst());
}

bool VdxFileInfoCollector::countsTracksFromZero() const
{
    return mkvToolsCountTracksFromZero(m_mkvVersion);
}

DataNode *VdxFileInfoCollector::findStreamByMkvTrackId(const QList<DataNode *> &nodes, int trackId) const
{
    for (DataNode *node : nodes) {
        const DataNode *mkvId = node->findChild<DataNode *>(QStringLiteral("mkvID"));
        if (!mkvId)
            continue;
        const int id = mkvId->value().toInt() - (countsTracksFromZero() ? 1 : 0);
        if (id == trackId)
            return node;
    }
    return nullptr;
}

bool VdxFileInfoCollector::videoDelayOfAudioTrack(const QList<DataNode *> &nodes, int trackId, int &delay)
{
    DataNode *stream = findStreamByMkvTrackId(nodes, trackId);
    if (!stream) {
        sendMessage(ERROR, QStringLiteral("Warning: Found no audio track with id"), trackId);
        return false;
    }
    delay = valueOf(stream, QStringLiteral("Video delay")).toInt();
    return true;
}
