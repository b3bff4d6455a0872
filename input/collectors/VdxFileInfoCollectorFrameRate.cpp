// Frame rate of a video stream: original against container rate, the
// "Frame rate mode", and the time codes of Matroska, MP4 and FLV inputs with
// the average-frame-rate check.

#include "input/collectors/VdxFileInfoCollector.h"

#include "core/helpers/CheckedNumbers.h"
#include "core/helpers/FrameRates.h"
#include "core/helpers/TextHelpers.h"
#include "core/helpers/TimeTexts.h"
#include "core/inputtree/DataNode.h"
#include "core/messaging/Messaging.h"
#include "core/tables/FileTypes.h"
#include "input/analysers/FrameTimeSampler.h"
#include "input/analysers/MediaInfoAnalyser.h"
#include "input/analysers/MkvToolnixVersion.h"
#include "input/analysers/TimeCodeGrabber.h"

#include <QtMath>

namespace {

// Frame rates are compared as whole numbers, halves rounded up: 23.976 and
// 24 match, 25 and 23.976 do not.
qint64 roundedRate(double rate)
{
    return toInt64Clamped(std::floor(rate + 0.5));
}

} // namespace

void VdxFileInfoCollector::compareFrameRates(DataNode *stream, bool matroska)
{
    const QString org = valueOf(stream, QStringLiteral("Original Frame rate"));
    const QString fps = valueOf(stream, QStringLiteral("Frame rate"));
    m_originalRateChosen = m_preferOriginalFrameRate && !org.isEmpty();
    if (m_originalRateChosen) {
        applyOriginalFrameRate(stream, org);
        return;
    }
    const bool differ = !org.isEmpty() && !fps.isEmpty() && org != fps;
    if (differ)
        sendMessage(LOG, QStringLiteral("<i>") + tr("Info:") + QStringLiteral("</i>") + QLatin1Char(' ')
                             + MessageText(tr("Original/RAW Frame rate: %1")).arg(org)
                             + MessageText(tr(" vs. (Container) Frame rate: %1")).arg(fps));
    if (!matroska) {
        setFrameRateMode(stream, false);
        return;
    }
    bool handled = false;
    bool vfr = false;
    checkMkvFrameRates(stream, org, differ, handled, vfr);
    if (!handled)
        setFrameRateMode(stream, false);
    else if (vfr)
        setFrameRateMode(stream, true);
}

void VdxFileInfoCollector::applyOriginalFrameRate(DataNode *stream, const QString &org)
{
    addOrOverwriteValue(stream, QStringLiteral("Frame rate"), org);
    sendMessage(LOG, QStringLiteral("<i>") + tr("Info:") + QStringLiteral("</i>") + QLatin1Char(' ')
                         + MessageText(tr("Original/RAW Frame rate: %1")).arg(org)
                         + tr(" is chosen over the container frame rate, this is not recommend!") + QStringLiteral("\r\n")
                         + tr("All vfr- and stretch-detection got disabled by this!"));
    m_extractTimeCodes = false;
    new DataNode(QStringLiteral("Frame rate mode"), QStringLiteral("CFR"), stream);
}

void VdxFileInfoCollector::checkMkvFrameRates(DataNode *stream, const QString &org, bool differ, bool &handled,
                                              bool &vfr)
{
    const bool hasFps = childOf(stream, QStringLiteral("Frame rate")) != nullptr;
    const bool hasOrg = childOf(stream, QStringLiteral("Original Frame rate")) != nullptr;
    handled = true;
    vfr = false;
    if (!hasFps && hasOrg) {
        addOrOverwriteValue(stream, QStringLiteral("Frame rate"), org);
        vfr = true;
    } else if (!hasFps) {
        sendMessage(LOG, QStringLiteral(" ") + tr("MediaIno neither does provide 'Frame rate' nor 'Original Frame rate',...")
                             + QStringLiteral("\r\n") + tr("Vidrax will assume the video if vfr',..."));
        vfr = true;
    } else if (hasOrg && (m_checkStrechedMKV || !differ)) {
        handled = false;
    } else if (hasOrg) {
        sendMessage(LOG, QStringLiteral(" ") + tr("Your content probably has a variable frame rate."));
        sendMessage(LOG, QStringLiteral(" ") + tr("And might also contain stretched streams."));
        sendMessage(LOG, QStringLiteral(" ") + tr("You should enable:"));
        sendMessage(LOG, QStringLiteral(" ") + QStringLiteral(" - ") + tr("Config → Automation → Scan for stretched streams"));
        m_extractTimeCodes = true;
    }
}

void VdxFileInfoCollector::setFrameRateMode(DataNode *stream, bool vfr)
{
    QString mode = QStringLiteral("VFR");
    if (!vfr) {
        mode = m_mediaInfoVideoAnalyser ? m_mediaInfoVideoAnalyser->value(QStringLiteral("video_frameratemode")).trimmed()
                                        : QString();
        if (mode.isEmpty() || mode == QLatin1String("Constant"))
            mode = QStringLiteral("CFR");
        else if (mode == QLatin1String("Variable"))
            mode = QStringLiteral("VFR");
    }
    new DataNode(QStringLiteral("Frame rate mode"), mode, stream);
}

// ---- time codes

void VdxFileInfoCollector::setTimeCodeGrabber(TimeCodeGrabber *&member, TimeCodeGrabber *grabber, const char *slot)
{
    sendMessage(ANALYSIS, QStringLiteral("setTimeCodeGrabber..."));
    if (member) {
        if (m_pendingGrabber == member)
            m_pendingGrabber = nullptr;
        member->disconnect(this);
        member->stop(); // a replaced grabber's tool ends now, not when it is deleted
        member->deleteLater();
    }
    member = grabber;
    if (!grabber)
        return;
    grabber->setParent(this);
    checkedConnect(grabber, SIGNAL(finished(QString)), this, slot);
}

void VdxFileInfoCollector::setMkvTimeCodeGrabber(TimeCodeGrabber *grabber)
{
    setTimeCodeGrabber(m_mkvTimeCodeGrabber, grabber, SLOT(mkvTimeCodeGrabberFinished(QString)));
    if (grabber)
        grabber->setMkvVersion(m_mkvVersion);
}

void VdxFileInfoCollector::setMp4TimeCodeGrabber(TimeCodeGrabber *grabber)
{
    setTimeCodeGrabber(m_mp4TimeCodeGrabber, grabber, SLOT(mp4TimeCodeGrabberFinished(QString)));
}

void VdxFileInfoCollector::setFlvTimeCodeGrabber(TimeCodeGrabber *grabber)
{
    setTimeCodeGrabber(m_flvTimeCodeGrabber, grabber, SLOT(flvTimeCodeGrabberFinished(QString)));
}

void VdxFileInfoCollector::setFfmpegTimeCodeGrabber(TimeCodeGrabber *grabber)
{
    if (grabber)
        grabber->setReadsAnyContainer(true);
    setTimeCodeGrabber(m_ffmpegTimeCodeGrabber, grabber, SLOT(ffmpegTimeCodeGrabberFinished(QString)));
}

void VdxFileInfoCollector::startTimeCodeExtraction(const QString &input, DataNode *stream, bool mp4, bool matroska,
                                                   const QString &mp4TrackId, const QString &mkvTrackId,
                                                   const QString &videoId)
{
    // A Matroska block, an MP4 sample and an FLV tag carry their own time:
    // whether the rate varies is read from those times, not from MediaInfo,
    // which guesses it from the first frames and may report a constant rate
    // with frames that are not there. Opening reads them at bounded places
    // only (the first seconds, a few further in); the whole list is read by
    // the job, only where a variable rate is kept.
    m_sampledStream = SampledStream();
    const bool flv = input.endsWith(QLatin1String(".flv"), Qt::CaseInsensitive);
    if ((matroska || mp4 || flv) && !m_originalRateChosen) {
        m_sampledStream.input = input;
        m_sampledStream.videoId = videoId;
        m_sampledStream.mp4TrackId = mp4TrackId;
        m_sampledStream.mkvTrackId = mkvTrackId;
        m_sampledStream.mp4 = mp4;
        m_sampledStream.matroska = matroska;
        if (sampleFrameRateMode(input, stream))
            return;
    }
    extractTimeCodes(input, stream, mp4, matroska, mp4TrackId, mkvTrackId, videoId);
}

bool VdxFileInfoCollector::sampleFrameRateMode(const QString &input, DataNode *stream)
{
    bool numbered = false;
    const int index = valueOf(stream, QStringLiteral("ffmpegID")).toInt(&numbered);
    const auto timings = m_streamTimings.streams.constFind(index);
    if (!numbered || timings == m_streamTimings.streams.cend() || timings->packetTimes.size() < 3)
        return false;
    // The container's own length where mkvmerge gave it (the sampling may
    // then be under way already), else MediaInfo's.
    const double duration = m_containerSeconds > 0 ? m_containerSeconds
                                                   : timeStringToSeconds(valueOf(stream, QStringLiteral("Length")));
    const bool known = duration > 0 && std::isfinite(duration);
    const QVector<double> positions = FrameTimeSampler::samplePositions(duration);
    // The first seconds were read whole when the file ends within them.
    const bool whole = known && positions.isEmpty();
    m_sampledStream.firstSeconds = FrameTimeSampler::usableRun(timings->packetTimes, false, !whole);
    // A file written live has no index to seek by: a seek would read it
    // from its start. Its last seconds, read when it was opened, stand for
    // the places further in.
    if (!whole && !m_streamTimings.lengthStored) {
        std::vector<std::vector<double>> runs{m_sampledStream.firstSeconds};
        if (!timings->lastPacketTimes.empty())
            runs.push_back(FrameTimeSampler::usableRun(timings->lastPacketTimes, true, false));
        takeSampledRuns(stream, runs);
        return false;
    }
    if (whole || !known || StreamTimingAnalyser::ffprobeFor(toolPath(QStringLiteral("ffmpeg"))).isEmpty()) {
        if (!whole)
            sendMessage(ANALYSIS, QStringLiteral("frame rate mode from the first seconds only"));
        const double top = topFrameRate(m_sampledStream.firstSeconds);
        takeSampledFrameRateMode(stream, isVariableFrameTimes(m_sampledStream.firstSeconds));
        m_sampledStream.topRate = top;
        return false;
    }
    // Read along with the first seconds: the runs the sampler would give.
    if (m_streamTimings.sampledStream == index && m_streamTimings.sampledSeconds == duration) {
        std::vector<std::vector<double>> runs{m_sampledStream.firstSeconds};
        runs.insert(runs.end(), m_streamTimings.sampledRuns.begin(), m_streamTimings.sampledRuns.end());
        takeSampledRuns(stream, runs);
        return false;
    }
    newAnalyser(m_frameTimeSampler, QStringLiteral("m_frameTimeSampler"), {QStringLiteral("ffmpeg")},
                SLOT(frameTimesSampled()));
    m_frameTimeSampler->setStream(index);
    m_frameTimeSampler->setDuration(duration);
    m_frameTimeSampler->setVideoID(m_sampledStream.videoId);
    startStage(m_frameTimeSampler, input, QStringLiteral("ffprobe"));
    return true;
}

void VdxFileInfoCollector::frameTimesSampled()
{
    FrameTimeSampler *sampler = m_frameTimeSampler;
    if (!sampler)
        return;
    const SampledStream sampled = m_sampledStream;
    DataNode *stream = videoStreamNode(sampled.input, sampled.videoId);
    if (!stream) {
        afterVideoStream(sampled.input, nullptr);
        return;
    }
    std::vector<std::vector<double>> runs{sampled.firstSeconds};
    if (sampler->runFailed())
        sendMessage(LOG, QStringLiteral(" ") + MessageText(tr("The frame rate mode comes from the first seconds: %1"))
                                                   .arg(sampler->failureReason()));
    else
        runs.insert(runs.end(), sampler->runs().begin(), sampler->runs().end());
    takeSampledRuns(stream, runs);
    extractTimeCodes(sampled.input, stream, sampled.mp4, sampled.matroska, sampled.mp4TrackId, sampled.mkvTrackId,
                     sampled.videoId);
}

void VdxFileInfoCollector::takeFrameRateModeOfFrameTimes(DataNode *stream, bool variable)
{
    const QString mode = variable ? QStringLiteral("VFR") : QStringLiteral("CFR");
    const QString before = valueOf(stream, QStringLiteral("Frame rate mode"));
    addOrOverwriteValue(stream, QStringLiteral("Frame rate mode"), mode);
    if (before != mode)
        sendMessage(LOG, QStringLiteral("  ")
                             + MessageText(tr("The frame times in the file give the frame rate mode %1 (MediaInfo: %2)."))
                                   .arg(mode, before.isEmpty() ? QStringLiteral("?") : before));
}

void VdxFileInfoCollector::takeSampledRuns(DataNode *stream, const std::vector<std::vector<double>> &runs)
{
    double top = 0;
    for (const std::vector<double> &run : runs)
        top = std::max(top, topFrameRate(run));
    takeSampledFrameRateMode(stream, isVariableFrameTimes(runs));
    m_sampledStream.topRate = top;
}

void VdxFileInfoCollector::takeSampledFrameRateMode(DataNode *stream, bool variable)
{
    takeFrameRateModeOfFrameTimes(stream, variable);
    m_sampledStream.firstSeconds.clear();
    m_sampledStream.firstSeconds.shrink_to_fit();
    m_sampledStream.decided = true;
}

void VdxFileInfoCollector::extractTimeCodes(const QString &input, DataNode *stream, bool mp4, bool matroska,
                                            const QString &mp4TrackId, const QString &mkvTrackId,
                                            const QString &videoId)
{
    bool extract = m_extractTimeCodes;
    const bool flv = input.endsWith(QLatin1String(".flv"), Qt::CaseInsensitive);
    const bool supported = matroska || mp4 || flv;
    if (supported && !extract && valueOf(stream, QStringLiteral("Frame rate mode")) == QLatin1String("VFR")) {
        sendMessage(LOG, QStringLiteral("-> ") + tr("Forcing time code extraction, since input is detected as vfr!"));
        extract = true;
    }
    // A Matroska file written live was read at its first and last seconds
    // only (it has no index to seek by): a still stretch between them, a
    // browser's recording has them, shows only in the whole list of its
    // frame times, which the job reads and keeps.
    const bool unsampled = matroska && !m_streamTimings.lengthStored && !extract;
    if (unsampled) {
        sendMessage(LOG, QStringLiteral("-> ") + tr("The frame times are kept: the file's middle is not read when it "
                                                    "is opened."));
        extract = true;
    }
    // What the times are needed for: a variable rate, the user's ask, or a
    // file whose middle was not read.
    const bool wanted = extract;
    // Times that turn out constant are kept only where they were asked for
    // (a variable rate the bounded reads saw is no such ask: the whole list
    // has the last word).
    const bool sampled = m_sampledStream.decided;
    const bool sampledVariable = sampled && valueOf(stream, QStringLiteral("Frame rate mode")) == QLatin1String("VFR");
    m_keepConstantTimeCodes = sampledVariable ? m_extractTimeCodes : extract;
    // The user's choice of the original rate switches every such detection off.
    // mkvextract numbers the tracks by the mkvtoolnix version: without it the
    // track number may name the next track (an audio track's times would make
    // a constant video variable and give it that track's frame count).
    const bool trackCertain = !m_mkvVersion.trimmed().isEmpty();
    // The mode stands as the bounded reads gave it (MediaInfo's where they
    // read nothing): no pass over the whole file decides it at opening.
    m_modeFromTimeCodes = false;
    if (!matroska && timesFromOwnDelays(stream)) {
        m_modeFromTimeCodes = true;
        extract = true;
    }
    if (matroska && !trackCertain)
        sendMessage(ANALYSIS, QStringLiteral("mkvtoolnix version unknown: the frame times do not decide the frame rate mode"));
    const auto usable = [this, extract](bool container, TimeCodeGrabber *grabber, const QString &tool) {
        return extract && container && grabber && !toolPath(tool).isEmpty();
    };
    TimeCodeGrabber *grabber = nullptr;
    QString track;
    QString stage;
    // Opening never reads a file whole: a job that keeps its times reads
    // them as one of its steps, with mkvextract where the Matroska track is
    // certain, else with ffmpeg's list of the stream's packets (an animated
    // GIF's delays, read above, are the exception: they decide its mode).
    const bool leftToJob =
        wanted && !m_modeFromTimeCodes
        && ((matroska && trackCertain && !toolPath(QStringLiteral("mkvextract")).isEmpty()
             && leaveFrameTimesToJob(stream, QStringLiteral("mkvextract"), mkvTrackId))
            || (!toolPath(QStringLiteral("ffmpeg")).isEmpty()
                && leaveFrameTimesToJob(stream, QStringLiteral("ffmpeg"), valueOf(stream, QStringLiteral("ffmpegID")))));
    if (leftToJob) {
        m_modeFromTimeCodes = false;
        m_timeCodesRequested = false;
        if (m_mediaInfoVideoAnalyser && m_mediaInfoVideoAnalyser->needsFfmpeg())
            redoVideoAnalysisWithFfmpeg(input, videoId);
        else
            afterVideoStream(input, stream);
        return;
    }
    if (usable(matroska, m_mkvTimeCodeGrabber, QStringLiteral("mkvextract"))) {
        sendMessage(LOG, MessageText(tr("Extracting time codes from mkv for track: %1")).arg(mkvTrackId));
        grabber = m_mkvTimeCodeGrabber;
        track = mkvTrackId;
        stage = QStringLiteral("mkvextract");
    } else if (usable(mp4, m_mp4TimeCodeGrabber, QStringLiteral("MP4Box"))) {
        sendMessage(LOG, MessageText(tr("Extracting time codes from mp4 for track: %1")).arg(mp4TrackId));
        grabber = m_mp4TimeCodeGrabber;
        track = mp4TrackId;
        stage = QStringLiteral("mp4fpsmod");
    } else if (usable(flv, m_flvTimeCodeGrabber, QStringLiteral("FLVExtractCL"))) {
        sendMessage(LOG, tr("Extracting time codes from flv."));
        grabber = m_flvTimeCodeGrabber;
        track = mp4TrackId;
        stage = QStringLiteral("FLVExtractCL");
    } else if (!matroska && extract && m_ffmpegTimeCodeGrabber && !toolPath(QStringLiteral("ffmpeg")).isEmpty()) {
        // Without the container's own extractor ffmpeg lists the frame times.
        sendMessage(LOG, MessageText(tr("Extracting time codes with ffmpeg for stream: %1"))
                             .arg(valueOf(stream, QStringLiteral("ffmpegID"))));
        grabber = m_ffmpegTimeCodeGrabber;
        track = valueOf(stream, QStringLiteral("ffmpegID"));
        stage = QStringLiteral("ffmpeg");
    }
    m_timeCodesRequested = grabber != nullptr;
    if (grabber) {
        // A version 1 file is converted for the stream's frame count.
        if (grabber != m_mkvTimeCodeGrabber)
            grabber->setFrameCount(valueOf(stream, QStringLiteral("Frame count")).toInt());
        m_pendingGrabber = grabber;
        armWatchdog(stage);
        grabber->grabTimeCodes(input, videoId, track, temporaryFolder());
        return;
    }
    if (m_mediaInfoVideoAnalyser && m_mediaInfoVideoAnalyser->needsFfmpeg())
        redoVideoAnalysisWithFfmpeg(input, videoId);
    else
        afterVideoStream(input, stream);
}

bool VdxFileInfoCollector::timesFromOwnDelays(DataNode *stream) const
{
    // Every GIF or APNG frame carries its own delay, which no analyser's rate
    // tells: ffmpeg lists the frames' times and they decide the mode.
    return isAnimatedPictureFormat(valueOf(stream, QStringLiteral("Format"))) && !m_originalRateChosen
           && m_ffmpegTimeCodeGrabber && !toolPath(QStringLiteral("ffmpeg")).isEmpty();
}

bool VdxFileInfoCollector::leaveFrameTimesToJob(DataNode *stream, const QString &reader, const QString &track)
{
    const bool mkvextract = reader == QLatin1String("mkvextract");
    bool numeric = isDigitsOnly(track.trimmed()) && track.trimmed().size() <= 9;
    int number = numeric ? track.trimmed().toInt(&numeric) : -1;
    if (mkvextract && numeric && number >= 0 && mkvToolsCountTracksFromZero(m_mkvVersion))
        number -= 1;
    if (!stream || !numeric || number < 0)
        return false;
    addOrOverwriteValue(stream, QStringLiteral("Frame times"), reader + QLatin1Char(':') + QString::number(number));
    const bool variable = valueOf(stream, QStringLiteral("Frame rate mode")) == QLatin1String("VFR");
    sendMessage(LOG, MessageText(tr("The frame times of track %1 are read by the job that keeps them.")).arg(track));
    // A variable rate stands as the top rate the sampled frames run at.
    if (variable && !m_adjustMKVFPStoAverage)
        takeTopFrameRate(m_sampledStream.topRate, stream);
    // Without a count of its own the stream holds the frames its length
    // gives at that rate: the frames a constant rate made of it has, and
    // no fewer than the times the job reads.
    if (!childOf(stream, QStringLiteral("Frame count"))) {
        const double seconds = m_containerSeconds > 0 ? m_containerSeconds
                                                      : timeStringToSeconds(valueOf(stream, QStringLiteral("Length")));
        const double rate = valueOf(stream, QStringLiteral("Frame rate")).toDouble();
        if (seconds > 0 && rate > 0 && std::isfinite(seconds * rate) && seconds * rate < 1e9) {
            const QString frames = QString::number(qint64(std::llround(seconds * rate)));
            sendMessage(ANALYSIS, QStringLiteral(" frame count from the length and the rate"), frames);
            addOrOverwriteValue(stream, QStringLiteral("Frame count"), frames);
        }
    }
    return true;
}

void VdxFileInfoCollector::giveUpPendingGrabber()
{
    TimeCodeGrabber *grabber = m_pendingGrabber;
    m_pendingGrabber = nullptr;
    if (grabber)
        grabber->stop();
}

bool VdxFileInfoCollector::acceptGrabberReport(TimeCodeGrabber *grabber)
{
    if (!grabber || grabber != m_pendingGrabber || !isRunning()) {
        sendMessage(ANALYSIS, QStringLiteral("ignoring a time code report that belongs to no running extraction"));
        return false;
    }
    m_pendingGrabber = nullptr;
    return true;
}

void VdxFileInfoCollector::mkvTimeCodeGrabberFinished(QString message)
{
    TimeCodeGrabber *grabber = m_mkvTimeCodeGrabber;
    if (sender() != grabber || !acceptGrabberReport(grabber))
        return;
    if (grabber->runStopped()) {
        endStoppedRun(grabber->input());
        return;
    }
    sendMessage(ANALYSIS, QStringLiteral("mkvTimeCodeGrabberFinished"));
    sendProgress(0, QString());
    const QString input = grabber->input();
    const QString videoId = grabber->videoId();
    DataNode *stream = videoStreamNode(input, videoId);
    sendMessage(TITLE, QString());
    if (!message.isEmpty()) {
        sendMessage(ERROR, message);
        setTimeCodeGrabber(m_mkvTimeCodeGrabber, nullptr, nullptr);
        grabber = nullptr;
    }
    if (!m_videoIDs.isEmpty())
        sendMessage(POPUP, QStringLiteral("ARGH!\r\n") + m_videoIDs.join(QStringLiteral("\r\n")));
    if (grabber && stream && m_timeCodesRequested)
        setTimeCodeData(stream, *grabber, QStringLiteral("MKV"));
    if (m_mediaInfoVideoAnalyser && m_mediaInfoVideoAnalyser->needsFfmpeg())
        redoVideoAnalysisWithFfmpeg(input, videoId);
    else
        afterVideoStream(input, stream);
}

void VdxFileInfoCollector::mp4TimeCodeGrabberFinished(QString message)
{
    otherGrabberFinished(m_mp4TimeCodeGrabber, message, QStringLiteral("MP4"));
}

void VdxFileInfoCollector::flvTimeCodeGrabberFinished(QString message)
{
    otherGrabberFinished(m_flvTimeCodeGrabber, message, QStringLiteral("FLV"));
}

void VdxFileInfoCollector::ffmpegTimeCodeGrabberFinished(QString message)
{
    otherGrabberFinished(m_ffmpegTimeCodeGrabber, message, QStringLiteral("FFMPEG"));
}

// The end of an MP4 or FLV extraction: no ffmpeg fallback, no stretch scan.
void VdxFileInfoCollector::otherGrabberFinished(TimeCodeGrabber *&member, const QString &message, const QString &tag)
{
    TimeCodeGrabber *grabber = member;
    if (sender() != grabber || !acceptGrabberReport(grabber))
        return;
    if (grabber->runStopped()) {
        endStoppedRun(grabber->input());
        return;
    }
    sendMessage(ANALYSIS, tag.toLower() + QStringLiteral("TimeCodeGrabberFinished"));
    sendProgress(0, QString());
    const QString input = grabber->input();
    DataNode *stream = videoStreamNode(input, grabber->videoId());
    if (!message.isEmpty()) {
        sendMessage(ERROR, message);
        setTimeCodeGrabber(member, nullptr, nullptr);
    } else if (stream) {
        setTimeCodeData(stream, *grabber, tag);
    }
    sendMessage(TITLE, QString());
    afterVideoStream(input, stream);
}

// The grabber's line count counts the header line: the frame count is one
// less, whichever extractor wrote the file. The times were parsed once, as
// they were read; nothing here goes over their text again.
void VdxFileInfoCollector::setTimeCodeData(DataNode *stream, const TimeCodeGrabber &grabber, const QString &tag)
{
    sendMessage(ANALYSIS, QStringLiteral("set time code grabber data,.."));
    const bool variable = grabber.isVariable();
    const int lineCount = grabber.lineCount();
    if ((tag == QLatin1String("MKV") || tag == QLatin1String("FFMPEG")) && m_modeFromTimeCodes) {
        m_modeFromTimeCodes = false;
        if (!takeFrameRateModeFromTimeCodes(variable, stream, lineCount))
            return;
    }
    checkTimeCodesVfr(variable, stream);
    if (!childOf(stream, QStringLiteral("Frame count")))
        addOrOverwriteValue(stream, QStringLiteral("Frame count"), QString::number(qMax(0, lineCount - 1)));
    const QString timeCodes = grabber.timeCodesText();
    if (!timeCodes.isEmpty())
        sendMessage(TOOLS, QStringLiteral("setting time code data, frame times:"), int(grabber.frameTimes().size()));
    new DataNode(QStringLiteral("timecode"), timeCodes, stream);
    if (grabber.frameTimes().empty()) {
        sendMessage(ANALYSIS, QStringLiteral("No time code data -> nothing to do,..."));
        return;
    }
    if (!m_adjustMKVFPStoAverage && variable && takeTopFrameRate(topFrameRate(grabber.frameTimes()), stream))
        return;
    checkAverageFps(tag, stream);
}

bool VdxFileInfoCollector::takeFrameRateModeFromTimeCodes(bool variable, DataNode *stream, int lineCount)
{
    takeFrameRateModeOfFrameTimes(stream, variable);
    if (!variable) {
        if (!m_keepConstantTimeCodes)
            sendMessage(ANALYSIS, QStringLiteral("constant frame times, not kept"));
        return m_keepConstantTimeCodes;
    }
    // The frames are those the file holds: a count guessed from a nominal
    // rate would make the video look cut short.
    const QString frames = QString::number(qMax(0, lineCount - 1));
    if (valueOf(stream, QStringLiteral("Frame count")) != frames) {
        sendMessage(ANALYSIS, QStringLiteral(" frame count before the time codes"),
                    valueOf(stream, QStringLiteral("Frame count")));
        addOrOverwriteValue(stream, QStringLiteral("Frame count"), frames);
    }
    return true;
}

// A variable rate stands as the top rate its frames run at: what the
// container or a tool guessed (an average, or nothing at all for a short
// clip) would make a chain that can't keep the frame times drop the frames
// of the faster parts, and a stream without a rate is left out. The user's
// choice of the average ('Check average fps') still wins.
bool VdxFileInfoCollector::takeTopFrameRate(double rate, DataNode *stream)
{
    if (!(rate > 0))
        return false;
    const QString text = rate == std::floor(rate) ? QString::number(qint64(rate)) : QString::number(rate, 'f', 6);
    const QString before = valueOf(stream, QStringLiteral("Frame rate"));
    addOrOverwriteValue(stream, QStringLiteral("Frame rate"), text);
    sendMessage(LOG, MessageText(tr("The variable frame rate runs at up to %1 fps.")).arg(text));
    if (!before.isEmpty() && before != text)
        sendMessage(ANALYSIS, QStringLiteral(" frame rate before the time codes"), before);
    return true;
}

void VdxFileInfoCollector::checkTimeCodesVfr(bool variable, DataNode *stream)
{
    if (variable)
        return;
    const DataNode *org = childOf(stream, QStringLiteral("Original Frame rate"));
    const DataNode *fps = childOf(stream, QStringLiteral("Frame rate"));
    if (org && fps) {
        if (org->value() != fps->value())
            sendMessage(ANALYSIS, QStringLiteral("keeping time codes since frame rates of stream and container differ,.."));
        return;
    }
    sendMessage(LOG, tr("timecodes from input do not indicate vfr and could therefore be ignored."));
}

void VdxFileInfoCollector::checkAverageFps(const QString &tag, DataNode *stream)
{
    TimeCodeGrabber *grabber = tag == QLatin1String("MKV")      ? m_mkvTimeCodeGrabber
                               : tag == QLatin1String("MP4")    ? m_mp4TimeCodeGrabber
                               : tag == QLatin1String("FFMPEG") ? m_ffmpegTimeCodeGrabber
                                                                : m_flvTimeCodeGrabber;
    if (!grabber)
        return;
    const QString average = grabber->averageFps();
    if (DataNode *frameRate = childOf(stream, QStringLiteral("Frame rate"))) {
        const double current = frameRate->value().toDouble();
        if (m_adjustMKVFPStoAverage)
            adjustFrameRateToAverage(frameRate, current, average);
        else
            reportAverageFps(current, average);
        return;
    }
    if (!m_adjustMKVFPStoAverage || average.isEmpty())
        return;
    const QString snapped = snapNtscFps(average);
    sendMessage(LOG, MessageText(tr("Adjusted current fps to average %1fps,...")).arg(snapped));
    new DataNode(QStringLiteral("Frame rate"), snapped, stream);
}

void VdxFileInfoCollector::adjustFrameRateToAverage(DataNode *frameRate, double current, QString average)
{
    if (average.isEmpty() || roundedRate(current) == roundedRate(average.toDouble()))
        return;
    average = snapNtscFps(average);
    sendMessage(LOG, MessageText(tr("Adjusted current %2fps to average %1fps,...")).arg(average, QString::number(current)));
    frameRate->setValue(average);
}

void VdxFileInfoCollector::reportAverageFps(double current, const QString &average)
{
    const QString text = tr("Current frame rate: %1").arg(QString::number(current));
    if (roundedRate(current) != roundedRate(average.toDouble()))
        sendMessage(LOG, text + QLatin1Char(' ') + MessageText(tr("differs from average time code frame rate: %1")).arg(average)
                             + QLatin1Char(' ')
                             + tr("this is ignored since 'Check average fps of mkv/mp4 files' is disabled."));
    else
        sendMessage(ANALYSIS, text + QLatin1Char(' ')
                                  + tr("matches average frame rate from time code infos for the video stream,..."));
}

QString VdxFileInfoCollector::snapNtscFps(const QString &average)
{
    static const QList<QPair<const char *, double>> rates = {
        {"23.9", 24000.0 / 1001}, {"29.9", 30000.0 / 1001}, {"59.9", 60000.0 / 1001}, {"119.9", 120000.0 / 1001}};
    for (const auto &rate : rates)
        if (average.startsWith(QLatin1String(rate.first)))
            return QString::number(rate.second, 'f', 6);
    return average;
}
