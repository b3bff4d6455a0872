// Stretch scan of Matroska inputs: mkvinfo's block listing gives each
// track's own length, which is compared with its length in the container.

#include "input/collectors/VdxFileInfoCollector.h"

#include "core/helpers/AspectRatios.h"
#include "core/helpers/TextHelpers.h"
#include "core/inputtree/DataNode.h"
#include "core/messaging/Messaging.h"
#include "input/analysers/MkvInfoAnalyser.h"

#include <QtMath>

// Measures how far each track's own length departs from its length in the container and stores the
// ratio as a fraction in the input tree. The first method sets up and starts an asynchronous
// mkvinfo run, the finished slot keeps the per-track tables in members, and setStretchResults
// turns them into a "Stretching" node with a Track_N child for each accepted track. The id map and
// codec table hold the latest scan alone, so they must be filled right before setStretchResults
// reads them. Once results are in, failed or not, the slot's road ends in the subtitle listing,
// which keeps the chain going.
void VdxFileInfoCollector::analyseInputWithMkvInfo(const QString &input, DataNode *stream)
{
    sendMessage(ANALYSIS, QStringLiteral("analyzing ") + input + QStringLiteral(" with mkvinfo,..."));
    // A caller without a node gets the stream looked up by the id under the file's "VideoID"
    // entry.
    if (!stream)
        stream = videoStreamNode(input, valueOf(fileNode(input), QStringLiteral("VideoID")));
    newAnalyser(m_mkvInfoAnalyser, QStringLiteral("m_mkvInfoAnalyser"), {QStringLiteral("mkvinfo")},
                SLOT(analyseInputWithMkvInfoFinished()));
    m_mkvInfoAnalyser->setTrackNumber(valueOf(stream, QStringLiteral("mkvID")));
    m_mkvInfoAnalyser->setFrameCount(valueOf(stream, QStringLiteral("Frame count")).toInt());
    QString rate = valueOf(stream, QStringLiteral("Original Frame rate"));
    if (rate.isEmpty()) {
        sendMessage(ANALYSIS, QStringLiteral("Found no 'Original Frame Rate' -> using 'Frame Rate',..."));
        rate = valueOf(stream, QStringLiteral("Frame rate"));
    }
    m_mkvInfoAnalyser->setStreamFps(rate.toDouble());
    startStage(m_mkvInfoAnalyser, input, QStringLiteral("mkvinfo"));
}

void VdxFileInfoCollector::analyseInputWithMkvInfoFinished()
{
    MkvInfoAnalyser *analyser = m_mkvInfoAnalyser;
    if (!analyser)
        return;
    sendMessage(ANALYSIS, QStringLiteral("analyzing input with mkvinfo finished,..."));
    const QString input = analysedInput(analyser);
    sendProgress(0, QString());
    if (analyser->runFailed()) {
        // The scan is an extra: without it the input simply has no factors.
        sendMessage(LOG, QStringLiteral(" ") + MessageText(tr("Stretch analysis skipped: %1")).arg(analyser->failureReason()));
        sendMessage(TITLE, QString());
        startSubtitleAnalysis(input);
        return;
    }
    // Lengths and end times are stored per input, while the id map and the codecs below replace
    // those of the input before.
    m_trackDurations.insert(input, analyser->trackDurations());
    m_trackEndTimes.insert(input, analyser->trackEndTimes());
    m_trackIdMap = analyser->trackIdMap();
    m_trackCodecs = analyser->trackBlockInfo();
    setStretchResults(input);
}

void VdxFileInfoCollector::setStretchResults(const QString &input)
{
    DataNode *file = fileNode(input);
    DataNode *inputNode = childOf(file, QStringLiteral("Input"));
    // Without an "Input" node there is nowhere to hang the results, and an existing "Stretching"
    // node means they were written already; a second one would duplicate the factors.
    if (!inputNode || childOf(inputNode, QStringLiteral("Stretching"))) {
        sendMessage(TITLE, QString());
        startSubtitleAnalysis(input);
        return;
    }
    DataNode *videoIds = childOf(file, QStringLiteral("VideoIDs"));
    DataNode *video = childOf(videoIds, QStringLiteral("VideoID"));
    // The -1 stands for no video track. Where tracks are counted from zero, a stored mkvID of 1
    // becomes 0 here, so that it can be compared with the ids of m_trackIdMap.
    int videoTrackId = video ? valueOf(video, QStringLiteral("mkvID")).toInt() : -1;
    if (video && countsTracksFromZero())
        videoTrackId -= 1;
    DataNode *audioIds = childOf(file, QStringLiteral("AudioIDs"));
    const QList<DataNode *> audioNodes =
        audioIds ? audioIds->findChildren<DataNode *>(QStringLiteral("AudioID")) : QList<DataNode *>();
    const QMap<int, double> durations = m_trackDurations.value(input);
    const QMap<int, double> endTimes = m_trackEndTimes.value(input);
    auto *stretching = new DataNode(QStringLiteral("Stretching"), inputNode);
    sendMessage(LOG, tr("Stretch analyse results:"));
    // The map runs in ascending track order, so the report and the Track_N nodes follow it. With
    // no durations the loop adds nothing and "Stretching" stays empty.
    for (auto it = durations.constBegin(); it != durations.constEnd(); ++it)
        setLengthFromMkvInfoPerTrackID(it.key(), video != nullptr, !audioNodes.isEmpty(), durations, endTimes,
                                       audioNodes, videoTrackId, stretching, video);
    sendMessage(TITLE, QString());
    startSubtitleAnalysis(input);
}

// The factor is raw length divided by container length: 100000 ms of stream ending at 96 s in the
// container gives 100 / 96, about 1.0417. Returning before the last line leaves the track without
// a factor.
void VdxFileInfoCollector::setLengthFromMkvInfoPerTrackID(int track, bool videoPresent, bool audioPresent,
                                                          const QMap<int, double> &durations,
                                                          const QMap<int, double> &endTimes,
                                                          const QList<DataNode *> &audioNodes, int videoTrackId,
                                                          DataNode *stretching, DataNode *videoNode)
{
    sendMessage(ANALYSIS, QStringLiteral("setLengthFromMkvInfoPerTrackID called,..."));
    const QString codec = m_trackCodecs.value(track);
    // Matroska codec ids start with V_ for video and A_ for audio. Subtitles, and tracks the codec
    // table lacks, match neither and are skipped.
    const bool video = codec.startsWith(QLatin1String("V_")) && videoPresent;
    const bool audio = codec.startsWith(QLatin1String("A_")) && audioPresent;
    if (!video && !audio)
        return;
    // Durations come in milliseconds, end times in seconds; the division brings both to seconds.
    double raw = durations.value(track) / 1000.0;
    const double container = endTimes.value(track);
    const int mkvId = m_trackIdMap.value(track);
    const QString item = QStringLiteral("\r\n - ");
    QString report = tr("Track_%1, mkv ID: %2, type: %3").arg(track).arg(mkvId).arg(codec);
    report += item + tr("raw length: %1s").arg(QString::number(raw));
    if (audio) {
        // The delay counts towards the raw length, or a late start would look like a stretch: 99.5
        // s of sound with a delay of 500 ms compares as 100 s.
        int delay = 0;
        videoDelayOfAudioTrack(audioNodes, mkvId, delay);
        if (delay != 0) {
            report += item + tr("delay: %1ms").arg(delay);
            raw += delay / 1000.0;
        }
    }
    report += item + tr("length in container: %1s").arg(QString::number(container));
    double difference = qAbs(raw - container);
    // Hides rounding noise in the report; the ratio below is computed from the unrounded lengths.
    if (difference < 0.00001)
        difference = 0;
    report += item + tr("abs(stream - container length): %1s").arg(QString::number(difference));
    // A track the end-time table lacks has no container length: its ratio
    // would be meaningless, so it is taken as unstretched.
    double ratio = container > 0 ? raw / container : 1.0;
    report += item + tr("stream/container length: %1% (%2)").arg(QString::number(ratio * 100), QString::number(ratio));
    if (video) {
        if (m_preferOriginalFrameRate) {
            sendMessage(LOG, report + QStringLiteral("\r\n -> ")
                                 + tr("Got ignored, since prefer original frame rate is enabled!"));
            return;
        }
        sendMessage(LOG, report);
        if (mkvId == videoTrackId)
            logVideoFrameRates(videoNode);
    } else {
        sendMessage(LOG, report);
        if (codec == QLatin1String("A_VORBIS")) {
            sendMessage(LOG, htmlBold(tr("Warning:")));
            sendMessage(LOG, QStringLiteral(" - ") + tr("stretch factor will be ignored,.."));
            sendMessage(LOG, QStringLiteral(" - ")
                                 + tr("Got no clue how to figure out the raw length of an ogg vorbis stream,.."));
            return;
        }
    }
    // Only a small excess is flattened: 1.004 becomes 1, while 0.996 and 1.01 are kept as they
    // are.
    if (ratio > 1.0 && ratio < 1.01) {
        sendMessage(LOG, QStringLiteral(" ") + tr("stretch factor adjusted to 1."));
        ratio = 1.0;
    }
    const QString factor = decimalToFraction(ratio);
    sendMessage(LOG, QStringLiteral(" => ") + MessageText(tr("stretch factor: %1")).arg(factor));
    new DataNode(QStringLiteral("Track_") + QString::number(track), factor, stretching);
}

void VdxFileInfoCollector::logVideoFrameRates(DataNode *videoNode)
{
    const QString fps = valueOf(videoNode, QStringLiteral("Frame rate"));
    QString raw = valueOf(videoNode, QStringLiteral("Original Frame rate"));
    if (raw.isEmpty())
        raw = fps;
    sendMessage(LOG, QStringLiteral(" - ") + MessageText(tr("Video stream/container fps: %1fps, raw fps: %2fps (MediaInfo)")).arg(fps, raw));
}
