// The video stage of the file collector: the video id listing, one stream
// after another with MediaInfo (mplayer for a few formats), the ffmpeg
// fallback, and the step after the last stream.

#include "input/collectors/VdxFileInfoCollector.h"

#include "core/helpers/CheckedNumbers.h"
#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TimeTexts.h"
#include "core/inputtree/DataNode.h"
#include "core/messaging/ConsoleOutput.h"
#include "core/messaging/Messaging.h"
#include "core/tables/FileTypes.h"
#include "input/analysers/FfmpegAnalyser.h"
#include "input/analysers/MediaInfoAnalyser.h"
#include "input/analysers/MplayerAnalyser.h"
#include "input/analysers/MatroskaLinks.h"
#include "input/analysers/Mp4EditList.h"
#include "input/analysers/PictureDecodeCheck.h"
#include "input/analysers/TimeCodeGrabber.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

// Runs the video stage as a chain of asynchronous tool runs, each started by one method and picked
// up by its finished slot. m_videoIDs is the queue of ids still to do, while the "VideoIDs" node
// holds the list in which an id's position, -1 if absent, is looked up. A stream's slot builds or
// completes its "VideoID" node, may put a decoding check or the time code step in between, and
// then starts the next stream or, with the queue empty, leaves the stage. Since nothing else
// drives the chain, a slot's way out has to start a next step, drop the input or abort.
int VdxFileInfoCollector::exactIndexOf(const QStringList &entries, const QString &id)
{
    return entries.indexOf(id);
}

// A playlist has no id listing: it goes straight to its video analysis under the playlist's own
// path. Other inputs wait for mplayer, whose answer arrives in grabbedVideoIDs.
void VdxFileInfoCollector::grabVideoIDs(const QString &input)
{
    // The list belongs to one input; ids left from the input before would send streams of this one
    // to the decoding check.
    m_ffmpegOnlyVideoIds.clear();
    if (m_isMpls) {
        analyseVideo(m_playlistPath);
        return;
    }
    sendMessage(LOG, MessageText(QStringLiteral(" ") + tr("grabbing video ids for: %1")).arg(getWholeFileName(input)));
    newAnalyser(m_videoIdGrabber, QStringLiteral("m_videoIdGrabber"), {QStringLiteral("mplayer")},
                SLOT(grabbedVideoIDs()));
    m_videoIdGrabber->setMode(8);
    startStage(m_videoIdGrabber, input, QStringLiteral("mplayer"));
}

void VdxFileInfoCollector::grabbedVideoIDs()
{
    MplayerAnalyser *grabber = m_videoIdGrabber;
    if (!grabber)
        return;
    const QString input = analysedInput(grabber);
    if (inputFailed(grabber, input))
        return;
    m_videoIDs = grabber->videoIDs();
    // An empty entry can't name a stream, and analyseVideoWithMplayer treats an empty id as a
    // reason to abort.
    m_videoIDs.removeAll(QString());
    // Must come after m_videoIDs is set, because the search compares against the ids mplayer has
    // given.
    m_ffmpegOnlyVideoIds = videoIdsOnlyFfmpegReads(grabber, input);
    if (!m_ffmpegOnlyVideoIds.isEmpty()) {
        m_videoIDs += m_ffmpegOnlyVideoIds;
        // Sorted by number, since as text "10" would come before "2" and the positions in the list
        // would no longer follow the stream order.
        std::sort(m_videoIDs.begin(), m_videoIDs.end(),
                  [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
    }
    sendMessage(LOG, QStringLiteral(" -> ") + MessageText(tr("video ids found: %1")).arg(m_videoIDs.join(QStringLiteral(", "))));
    DataNode *videoInformation = childOf(fileNode(input), QStringLiteral("Video information"));
    // Written before the first stream starts: the later steps split this text again to find an
    // id's position, while m_videoIDs itself is being emptied.
    addOrOverwriteValue(videoInformation, QStringLiteral("VideoIDs"), m_videoIDs.join(CommandText::listSeparator()));
    // The map from video id to Matroska track id is refreshed for Matroska inputs alone; the slots
    // that read it make the same test first.
    if (isMatroskaFile(input))
        m_mkvVideoIdMap = grabber->mkvVideoIdMap();
    if (m_videoIDs.isEmpty()) {
        analyseNextInput();
        return;
    }
    sendMessage(LOG, QStringLiteral(" ") + tr("analyzing video streams..."));
    analyseVideo(input);
}

// Finds video streams that mplayer did not offer. In a Matroska file these are the named tracks
// missing from its id list: with tracks 0 and 1 named and only 0 listed, the result is 1. In other
// files ffmpeg's streams are used, but just when mplayer listed none.
QStringList VdxFileInfoCollector::videoIdsOnlyFfmpegReads(const MplayerAnalyser *grabber, const QString &input) const
{
    QStringList found;
    if (isMatroskaFile(input)) {
        // mplayer's own Matroska reader names every video track with its
        // id, and gives the id line only for those it reads.
        const QStringList named = grabber->mkvVideoIdMap().keys();
        for (const QString &id : named) {
            // A name that is no number is passed over, because the ids are later sorted and
            // compared as numbers.
            bool numbered = false;
            id.toInt(&numbered);
            if (numbered && !m_videoIDs.contains(id))
                found << id;
        }
    } else if (m_videoIDs.isEmpty()) {
        // mplayer reads no picture of the file: each video stream ffmpeg
        // lists (a cover picture is none) by its place among them.
        for (auto stream = m_streamTimings.streams.cbegin(); stream != m_streamTimings.streams.cend(); ++stream) {
            // The id given out is the place among the video streams, not ffmpeg's stream number.
            // If stream 0 is sound and stream 1 the first video, the id is 0. A stream without a
            // place in the map is left out.
            const QString index = m_ffmpegIDToVideoIndex.value(QString::number(stream.key()));
            if (stream->type == QLatin1String("video") && !stream->attachedPicture && !index.isEmpty())
                found << index;
        }
    }
    std::sort(found.begin(), found.end(), [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
    return found;
}

// Reads the map backwards, from a place among the video streams to ffmpeg's stream id. Sorting the
// keys makes the answer the same on every call even if two ids share a place. No match, as for
// index -1, gives an empty string, which callers notice because it does not convert to a number.
QString VdxFileInfoCollector::ffmpegIdOfVideoIndex(int index) const
{
    QStringList keys = m_ffmpegIDToVideoIndex.keys();
    std::sort(keys.begin(), keys.end());
    for (const QString &key : qAsConst(keys))
        if (m_ffmpegIDToVideoIndex.value(key) == QString::number(index))
            return key;
    return QString();
}

// Takes the id out of the queue before the stream is analysed, so an empty queue in the later
// slots means that the current stream was the last. An empty queue at this point gives id 0, which
// serves inputs for which no ids were listed.
void VdxFileInfoCollector::analyseNextVideoStream(const QString &input)
{
    const QString id = m_videoIDs.isEmpty() ? QStringLiteral("0") : m_videoIDs.takeFirst();
    // Streams mplayer can't read first have to prove that ffmpeg decodes them; the others go to
    // MediaInfo directly.
    if (m_ffmpegOnlyVideoIds.contains(id)) {
        checkDecodingWithFfmpeg(input, id);
        return;
    }
    analyseVideoStream(input, id);
}

// Asks for a trial decoding before any node is made for the stream, so that a stream nothing can
// decode leaves no half-filled entry behind.
void VdxFileInfoCollector::checkDecodingWithFfmpeg(const QString &input, const QString &id)
{
    const QStringList ids = valueOf(fileNode(fileNodeName(input)), QStringLiteral("VideoIDs"))
                                .split(CommandText::listSeparator());
    bool numbered = false;
    // Two steps lead to ffmpeg's number: the id's position in the list, then the stream at that
    // position. For a list of 0 and 2, id 2 has position 1.
    const int stream = ffmpegIdOfVideoIndex(exactIndexOf(ids, id)).toInt(&numbered);
    // Without a stream number there is nothing to point the check at, so the stream is analysed
    // unchecked.
    if (!numbered) {
        analyseVideoStream(input, id);
        return;
    }
    newAnalyser(m_decodeCheck, QStringLiteral("m_decodeCheck"), {QStringLiteral("ffmpeg")}, SLOT(decodingChecked()));
    m_decodeCheck->setStream(stream);
    // The id travels with the check, because by the time the slot runs it has left the queue.
    m_decodeCheck->setVideoID(id);
    startStage(m_decodeCheck, input, QStringLiteral("ffprobe"));
}

// Continues with the id that checkDecodingWithFfmpeg stored in the check. Either the stream moves
// on to MediaInfo or it is left out, and both ways keep the queue going.
void VdxFileInfoCollector::decodingChecked()
{
    PictureDecodeCheck *check = m_decodeCheck;
    if (!check)
        return;
    const QString input = analysedInput(check);
    const QString id = check->videoID();
    // Only a picture ffprobe could not decode proves the stream lost; a run
    // that failed says nothing of it.
    if (check->runFailed() || check->decodes()) {
        if (check->runFailed())
            sendMessage(LOG, QStringLiteral("  ") + MessageText(tr("Whether ffmpeg decodes video stream %1 is not "
                                                                   "known: %2"))
                                                        .arg(QString::number(check->stream()), check->failureReason()));
        analyseVideoStream(input, id);
        return;
    }
    sendMessage(LOG | CONSOLE, MessageText(tr("Video stream %1 of %2 is left out: the installed ffmpeg decodes none "
                                              "of its pictures (%3), and no other tool here reads it."))
                                   .arg(QString::number(check->stream()), QDir::toNativeSeparators(input), check->reason()));
    leaveOutVideoStream(input, id);
}

void VdxFileInfoCollector::analyseVideoStream(const QString &input, const QString &id)
{
    newAnalyser(m_mediaInfoVideoAnalyser, QStringLiteral("m_mediaInfoVideoAnalyser"),
                mediaInfoTools() << QStringLiteral("FrameCounter"), SLOT(videoFinished()));
    // The analyser can also ask for the stream to be removed; removeStream then leaves it out and
    // moves on by itself.
    checkedConnect(m_mediaInfoVideoAnalyser, SIGNAL(remove(QString,QString)), this, SLOT(removeStream(QString,QString)));
    const QStringList ids = valueOf(fileNode(fileNodeName(input)), QStringLiteral("VideoIDs"))
                                .split(CommandText::listSeparator());
    // MediaInfo is given the position of the stream, not its id: in a list of 1 and 3, id 3 is
    // stream number 1.
    m_mediaInfoVideoAnalyser->setStreamNumber(exactIndexOf(ids, id));
    m_mediaInfoVideoAnalyser->setRawVideo(m_rawVideo);
    m_mediaInfoVideoAnalyser->setVideoID(id);
    m_mediaInfoVideoAnalyser->setMode(0);
    sendMessage(LOG, QStringLiteral("  ") + tr("analyzing video stream"), id);
    startStage(m_mediaInfoVideoAnalyser, input, QStringLiteral("MediaInfo"));
}

void VdxFileInfoCollector::analyseVideoWithMplayer(const QString &input, const QString &id)
{
    // An empty id would give a stream node that can't be found again, so the whole analysis stops
    // instead of guessing a stream.
    if (id.isEmpty()) {
        sendMessage(ERROR, MessageText(tr("analyseVideoWithMplayer: %1 was called with an empty videoId!")).arg(input));
        abortAnalysis();
        return;
    }
    newAnalyser(m_mplayerVideoAnalyser, QStringLiteral("m_mplayerVideoAnalyser"), {QStringLiteral("mplayer")},
                SLOT(mplayerVideoFinished()));
    m_mplayerVideoAnalyser->setVideoID(id);
    m_mplayerVideoAnalyser->setMode(0);
    startStage(m_mplayerVideoAnalyser, input, QStringLiteral("mplayer"));
}

// Fills gaps in a node that must already exist: the finished slot looks it up by the id set here
// and aborts if it is missing.
void VdxFileInfoCollector::redoVideoAnalysisWithFfmpeg(const QString &input, const QString &id)
{
    sendMessage(ANALYSIS, QStringLiteral("redoing video analysis with ffmpeg"));
    newAnalyser(m_ffmpegAnalyser, QStringLiteral("m_ffmpegAnalyser"), {QStringLiteral("ffmpeg")},
                SLOT(ffmpegVideoAnalyseFinished()));
    m_ffmpegAnalyser->setVideoID(id);
    m_ffmpegAnalyser->setMode(0);
    // ffmpeg reads a playlist's clips, not the playlist file.
    startStage(m_ffmpegAnalyser, m_isMpls ? m_firstPlaylistItem : input, QStringLiteral("ffmpeg"));
}

// Compares ids as text, so "1" and "01" differ, and returns the first match. The result is nullptr
// when the file has no id list or no node with that id.
DataNode *VdxFileInfoCollector::videoStreamNode(const QString &input, const QString &id) const
{
    DataNode *videoIds = childOf(fileNode(fileNodeName(input)), QStringLiteral("VideoIDs"));
    if (!videoIds)
        return nullptr;
    for (DataNode *node : videoIds->findChildren<DataNode *>(QStringLiteral("VideoID")))
        if (node->value() == id)
            return node;
    return nullptr;
}

// Builds the stream's node from MediaInfo's answers. The tests that can refuse the stream or the
// input stand before the node is created, so a refusal leaves none behind. After that the order
// matters: the basic values go in first, corrections of the length follow, and the scan check or
// the time code step comes last because they work on the finished node.
void VdxFileInfoCollector::videoFinished()
{
    MediaInfoAnalyser *analyser = m_mediaInfoVideoAnalyser;
    if (!analyser)
        return;
    sendMessage(ANALYSIS, QStringLiteral("videoFinished,..."));
    const QString input = analysedInput(analyser);
    DataNode *file = fileNode(fileNodeName(input));
    DataNode *videoIds = childOf(file, QStringLiteral("VideoIDs"));
    const QString id = analyser->videoID().trimmed();
    // The missing id is reported, but the stream is still described, under an empty id.
    if (id.isEmpty())
        sendMessage(ERROR, tr("MediaInfo had no videoID!"));
    // A failed MediaInfo run counts as too little data: the ffmpeg fallback
    // describes the stream then.
    const QString format = analyser->value(QStringLiteral("video_format"));
    if (format.startsWith(QLatin1String("RTV"), Qt::CaseInsensitive)) {
        const QStringList decoders = toolPath(QStringLiteral("vfwDecoders")).split(CommandText::listSeparator());
        // The tool setting holds a separated list of decoder names; a whole entry has to match, in
        // upper or lower case.
        const bool missing = !decoders.contains(QStringLiteral("VIDC.RTV1"), Qt::CaseInsensitive);
        // A true result means the next stream or input has been started already, so nothing more
        // may be done here.
        if (ignoreUndecodableRtvVideo(missing, input, format))
            return;
    }
    if (!videoIds) {
        dropInput(fileNodeName(input), tr("no video id list"));
        return;
    }
    // An edit list that cuts out a part (a phone editor's trim of the
    // middle) is what players show; ffmpeg's reader follows it, mplayer's
    // and the extractors don't.
    QString cut;
    double played = 0;
    // The file is opened just for MP4 inputs. On success cut holds the text for the message and
    // played the length in seconds that is written over MediaInfo's further down.
    const bool editListCuts = isMp4File(input) && Mp4EditList::cutsTrack(input, &cut, &played);
    // A film split into linked parts: its first part brings the parts
    // after it, a later one alone is a part of it.
    MatroskaLinks::Chain linkedParts;
    // Refusing has aborted the analysis already. Otherwise linkedParts is filled for a complete
    // chain and stays empty for an ordinary file.
    if (isMatroskaFile(input) && refuseLinkedParts(input, &linkedParts))
        return;
    // Counted before the new node is added, so the first stream gets index 0 and the third gets 2.
    // Moving this below the next line would shift each stream to the ffmpeg id of its successor.
    const int index = videoIds->findChildren<DataNode *>(QStringLiteral("VideoID")).size();
    auto *stream = new DataNode(QStringLiteral("VideoID"), id, videoIds);
    const QString ffmpegId = ffmpegIdOfVideoIndex(index);
    if (editListCuts) {
        addOrOverwriteValue(stream, QStringLiteral("Only ffmpeg reads"), QStringLiteral("true"));
        sendMessage(LOG | CONSOLE, MessageText(tr("%1: its edit list shows only parts of its media (%2); ffmpeg reads "
                                                  "it as players play it."))
                                       .arg(QDir::toNativeSeparators(input), cut));
    } else if (m_ffmpegOnlyVideoIds.contains(id)) {
        // mencoder and mplayer can't read it: ffmpeg decodes it.
        addOrOverwriteValue(stream, QStringLiteral("Only ffmpeg reads"), QStringLiteral("true"));
        sendMessage(LOG, QStringLiteral("  ") + MessageText(tr("Video stream %1 (%2) is read and decoded by ffmpeg: "
                                                               "mplayer can't read it."))
                                                    .arg(ffmpegId, analyser->value(QStringLiteral("video_format")).trimmed()));
    }
    const bool matroska = isMatroskaFile(input);
    QString mkvId;
    if (matroska) {
        // A video id the map does not know gives an empty text, and the node is written with it
        // all the same.
        mkvId = m_mkvVideoIdMap.value(id);
        addOrOverwriteValue(stream, QStringLiteral("mkvID"), mkvId);
        sendMessage(ANALYSIS, QStringLiteral("set mkvID(2): ") + mkvId + QStringLiteral(" for videoID: ") + id);
    }
    setVideoStreamInfos(file, stream, id, index, ffmpegId);
    copyMediaInfoVideoValues(stream, matroska);
    if (copyAnalyserValue(analyser, stream, QStringLiteral("video_aspectRatio"), QStringLiteral("Aspect ratio"))
            .isEmpty()) {
        addOrOverwriteValue(stream, QStringLiteral("Aspect ratio"), QStringLiteral("1"));
        m_aspectRatioAssumed = true;
    } else {
        m_aspectRatioAssumed = false;
    }
    const bool mp4 = isMp4File(input);
    QString mp4Id;
    if (mp4)
        mp4Id = copyAnalyserValue(analyser, stream, QStringLiteral("mp4ID"), QStringLiteral("mp4ID"));
    // Has to run before the two corrections that follow: the linked parts start from the first
    // part's length and frame count, and the edited length overwrites the one written here.
    setLengthAndMiscNodes(stream, matroska);
    if (!linkedParts.following.isEmpty())
        noteLinkedParts(input, stream, linkedParts);
    // MediaInfo gives the media's length, players the edited one.
    if (editListCuts && played > 0)
        addOrOverwriteValue(stream, QStringLiteral("Length"), QString::number(played, 'f', 3));
    // MediaInfo may see no video at all (a .wtv recording): ffmpeg's
    // description that follows names the format, and the pictures are asked
    // then.
    m_scanUnasked = analyser->value(QStringLiteral("video_scanUnstated")) == QLatin1String("true")
                    || analyser->value(QStringLiteral("video_interlace")).isEmpty();
    // The packets of a cut track keep the media's times; the pictures
    // ffmpeg decodes from it follow one another at its rate.
    const bool timesInPackets = mp4 && !editListCuts;
    // If the check starts, the time code step waits for it and scanTypeChecked starts it later
    // with the same arguments. Going on here as well would run it twice.
    if (m_scanUnasked && checkScanTypeFirst(input, stream, ffmpegId, timesInPackets, matroska, mp4Id, mkvId, id))
        return;
    startTimeCodeExtraction(input, stream, timesInPackets, matroska, mp4Id, mkvId, id);
}

// Decodes a few pictures before the time codes are taken. The slot that follows has no arguments,
// so what the time code step needs is parked in m_afterScanCheck.
bool VdxFileInfoCollector::checkScanTypeFirst(const QString &input, DataNode *streamNode, const QString &ffmpegId,
                                              bool mp4, bool matroska, const QString &mp4TrackId,
                                              const QString &mkvTrackId, const QString &videoId)
{
    if (!startScanCheck(input, streamNode, ffmpegId, videoId))
        return false;
    // The false in second place marks this as the check before the time codes; scanTypeChecked
    // branches on it.
    m_afterScanCheck = {streamNode, false, mp4, matroska, mp4TrackId, mkvTrackId, videoId};
    return true;
}

// A second chance once the stream is fully described. The first attempt fails if MediaInfo named
// no format, and the ffmpeg fallback may have supplied it since. Returns false when the question
// is settled or the check can't start, and the caller then goes on itself.
bool VdxFileInfoCollector::checkScanTypeLast(const QString &input, DataNode *streamNode)
{
    if (!m_scanUnasked || !streamNode)
        return false;
    const QString videoId = streamNode->value();
    if (!startScanCheck(input, streamNode, valueOf(streamNode, QStringLiteral("ffmpegID")), videoId))
        return false;
    // Starting from an empty record clears the container flags and track ids of an earlier wait,
    // which have no meaning after the stream.
    m_afterScanCheck = PendingTimeCodes();
    m_afterScanCheck.stream = streamNode;
    m_afterScanCheck.afterStream = true;
    m_afterScanCheck.videoId = videoId;
    return true;
}

// Starts the check when the format can hold fields and ffmpeg's stream number is known. Returning
// false changes nothing, so the question stays open for a later try.
bool VdxFileInfoCollector::startScanCheck(const QString &input, DataNode *streamNode, const QString &ffmpegId,
                                          const QString &videoId)
{
    // Only formats that carry fields; a codec that is always progressive
    // needs no decoding to say so. MediaInfo names MPEG-1/2 video "mpeg" or
    // "mpeg video", ffmpeg "mpeg2video (Main) (…)"; the analysers name
    // H.264 "avc".
    const QString format = valueOf(streamNode, QStringLiteral("Format")).trimmed().toLower();
    // The first word is enough for ffmpeg's long names: "mpeg2video (main)" becomes "mpeg2video".
    const QString codec = format.section(QLatin1Char(' '), 0, 0);
    static const QStringList fieldedCodecs{QStringLiteral("mpeg1video"), QStringLiteral("mpeg2video"),
                                           QStringLiteral("avc"), QStringLiteral("h264"), QStringLiteral("vc1")};
    // MediaInfo's names are compared whole, because the first word of "mpeg video" is just "mpeg".
    // A format such as "mpeg-4 visual" matches neither way and is not decoded.
    const bool fielded = format == QLatin1String("mpeg") || format == QLatin1String("mpeg video")
                         || format == QLatin1String("vc-1") || fieldedCodecs.contains(codec);
    bool numbered = false;
    const int stream = ffmpegId.toInt(&numbered);
    if (!numbered || !fielded)
        return false;
    // Cleared before the run, so that checkScanTypeLast does not decode the same stream a second
    // time.
    m_scanUnasked = false;
    newAnalyser(m_scanCheck, QStringLiteral("m_scanCheck"), {QStringLiteral("ffmpeg")}, SLOT(scanTypeChecked()));
    m_scanCheck->setStream(stream);
    m_scanCheck->setVideoID(videoId);
    startStage(m_scanCheck, input, QStringLiteral("ffprobe"));
    return true;
}

// Writes the scan type found in the pictures and takes up the road that was interrupted, as
// m_afterScanCheck describes it.
void VdxFileInfoCollector::scanTypeChecked()
{
    PictureDecodeCheck *check = m_scanCheck;
    if (!check)
        return;
    const QString input = analysedInput(check);
    // Copied and cleared before going on, since the next steps may park a new record in the same
    // member.
    const PendingTimeCodes pending = m_afterScanCheck;
    m_afterScanCheck = PendingTimeCodes();
    if (!pending.stream) {
        dropInput(fileNodeName(input), tr("its video stream went away while its pictures were decoded"));
        return;
    }
    // A failed run leaves MediaInfo's default standing, and says so.
    const QString scan = check->runFailed() ? QString() : check->scanType();
    // Three outcomes: a differing scan type is written and logged, the same one passes silently,
    // and an empty one keeps the value that stands.
    if (!scan.isEmpty() && scan != valueOf(pending.stream, QStringLiteral("Interlacing"))) {
        addOrOverwriteValue(pending.stream, QStringLiteral("Interlacing"), scan);
        sendMessage(LOG, QStringLiteral("  ")
                             + MessageText(tr("The container names no scan type of video stream %1; its decoded "
                                              "pictures are flagged %2."))
                                   .arg(QString::number(check->stream()), scan));
    } else if (scan.isEmpty()) {
        sendMessage(LOG, QStringLiteral("  ")
                             + MessageText(tr("The scan type of video stream %1 is not known: the container names "
                                              "none and its first pictures could not be read; it is taken as progressive."))
                                   .arg(QString::number(check->stream())));
    }
    // The flag tells which step was held back: moving on after the stream, or extracting its time
    // codes.
    if (pending.afterStream) {
        continueAfterVideoStream(input, pending.stream);
        return;
    }
    startTimeCodeExtraction(input, pending.stream, pending.mp4, pending.matroska, pending.mp4TrackId,
                            pending.mkvTrackId, pending.videoId);
}

// Adds what ffmpeg's listing knows of the stream. The ffmpegID node written here is also what
// checkScanTypeLast reads; without it that check does not start.
void VdxFileInfoCollector::setVideoStreamInfos(DataNode *file, DataNode *stream, const QString &id, int index,
                                               const QString &ffmpegId)
{
    if (m_isMpls)
        playlistItemsNode(stream);
    addContainerTags(file);
    if (!ffmpegId.isEmpty()) {
        addOrOverwriteValue(stream, QStringLiteral("ffmpegID"), ffmpegId);
        // The program and the lead are looked up by number, the rotation further down by the id's
        // text. An id that is no number therefore skips the first two but can still have a
        // rotation.
        bool numbered = false;
        const int ffmpegIndex = ffmpegId.toInt(&numbered);
        if (numbered)
            addStreamProgram(stream, ffmpegIndex);
        // A lead of 0 means the first picture decodes, and then no node is written.
        const int lead = numbered ? m_streamTimings.leadMilliseconds(ffmpegIndex) : 0;
        if (lead > 0) {
            addOrOverwriteValue(stream, QStringLiteral("Undecodable lead"), QString::number(lead));
            sendMessage(LOG, MessageText(tr("The video starts with %1 ms of pictures that refer to a key frame "
                                            "the file does not hold."))
                                 .arg(lead));
        }
        // How the track asks to be turned for display, in degrees clockwise.
        const QString rotation = m_ffmpegIDToRotation.value(ffmpegId);
        // An empty text means the map has no rotation for the stream, so the node is missing
        // instead of holding 0.
        if (!rotation.isEmpty()) {
            addOrOverwriteValue(stream, QStringLiteral("Rotation"), rotation);
            sendMessage(LOG, MessageText(tr("The video is shown turned by %1 degrees clockwise.")).arg(rotation));
        }
        sendMessage(ANALYSIS, QStringLiteral("set ffmpegID(2): ") + ffmpegId + QStringLiteral(" for video index"),
                    index);
    } else {
        sendMessage(LOG, MessageText(tr("video: found no ffmpegID for videoId %1 and index %2.")).arg(id).arg(index));
    }
}

void VdxFileInfoCollector::copyMediaInfoVideoValues(DataNode *stream, bool matroska)
{
    const MediaInfoAnalyser *analyser = m_mediaInfoVideoAnalyser;
    copyAnalyserValues(analyser, stream,
                       {{"video_format", "Format"}, {"video_framecount", "Frame count"}, {"video_bitrate", "Bit rate"},
                        {"video_orgfps", "Original Frame rate"}, {"video_fps", "Frame rate"},
                        {"video_delay", "Video Delay"}, {"video_noX264", "No intern x264"},
                        {"video_bitDepth", "Bit depth"}, {"video_profile", "Profile"},
                        {"video_settings", "Encoding settings"}});
    // It is handed just the node and the container flag, so both frame rates must have been copied
    // by now.
    compareFrameRates(stream, matroska);
    setResolutionNodes(analyser, stream);
    copyAnalyserValues(analyser, stream,
                       {{"video_interlace", "Interlacing"}, {"video_color", "Color"}, {"video_colorspace", "Color Space"},
                        {"video_colorMatrix", "Color Matrix"}, {"video_colorTransfer", "Color Transfer"},
                        {"video_colorPrimes", "Color Primes"}, {"video_cc", "Codec"},
                        {"video_colorRange", "Color Range"}, {"video_masteringPrimaries", "Mastering Primaries"},
                        {"video_masteringLuminance", "Mastering Luminance"}, {"video_maxCll", "MaxCLL"},
                        {"video_maxFall", "MaxFALL"}});
}

// In each pair the first text is the analyser's key and the second the name of the node that
// receives the value. Both are read as Latin-1, so new entries should stay plain ASCII.
void VdxFileInfoCollector::copyAnalyserValues(const Analyser *analyser, DataNode *node, const Copies &copies)
{
    for (const auto &copy : copies)
        copyAnalyserValue(analyser, node, QLatin1String(copy.first), QLatin1String(copy.second));
}

// Format, bit rate and frame rate of the single-analyser roads, which know
// only a constant frame rate.
void VdxFileInfoCollector::copyBasicVideoValues(const Analyser *analyser, DataNode *stream)
{
    copyAnalyserValues(analyser, stream,
                       {{"video_format", "Format"}, {"video_bitrate", "Bit rate"}, {"video_fps", "Frame rate"}});
    addOrOverwriteValue(stream, QStringLiteral("Frame rate mode"), QStringLiteral("CFR"));
    setResolutionNodes(analyser, stream);
}

// Used by the MediaInfo, mplayer and ffmpeg roads, which keeps the four size nodes named alike
// whichever tool answered.
void VdxFileInfoCollector::setResolutionNodes(const Analyser *analyser, DataNode *stream)
{
    copyAnalyserValues(analyser, stream,
                       {{"video_width", "width"}, {"video_height", "height"}, {"video_originalwidth", "Original width"},
                        {"video_originalheight", "Original height"}});
}

void VdxFileInfoCollector::setLengthAndMiscNodes(DataNode *stream, bool matroska)
{
    MediaInfoAnalyser *analyser = m_mediaInfoVideoAnalyser;
    addOrOverwriteValue(stream, QStringLiteral("Raw video"), m_rawVideo ? QStringLiteral("true") : QStringLiteral("false"));
    if (matroska) {
        // The count is copied here too because its text is needed for the time code grabber; a
        // missing count reaches the grabber as 0.
        const QString frames =
            copyAnalyserValue(analyser, stream, QStringLiteral("video_framecount"), QStringLiteral("Frame count"));
        if (m_mkvTimeCodeGrabber)
            m_mkvTimeCodeGrabber->setFrameCount(frames.toInt());
    }
    // The measured length is tried just when MediaInfo gave none, and the message appears if both
    // fail. Swapping the two conditions would let the measurement run although a length is known.
    if (copyAnalyserValue(analyser, stream, QStringLiteral("video_length"), QStringLiteral("Length")).isEmpty()
        && !takeMeasuredVideoLength(stream)) {
        sendMessage(LOG, QStringLiteral("  ") + tr("MediaInfo found no length info!"));
        if (!m_isMpls && analyser->needsFfmpeg())
            sendMessage(LOG, QStringLiteral(" -> ") + tr("Analysis will now use ffmpeg."));
    }
    // Comes after the length is written, because for a playlist that value is then adjusted using
    // the playlist file.
    if (m_isMpls)
        adjustPlaylistLength(stream, m_playlistPath);
    // The count is trimmed first, so that a text of blanks counts as no chapters.
    setChapterNodes(analyser, stream, analyser->value(QStringLiteral("Chapter count")).trimmed());
    copyAnalyserValue(analyser, stream, QStringLiteral("video_needsYUY2"), QStringLiteral("Needs YUY2"));
    copyAnalyserValue(analyser, stream, QStringLiteral("video_muxingmode"), QStringLiteral("Muxing Mode"));
    copyAnalyserValue(analyser, stream, QStringLiteral("video_language"), QStringLiteral("Language"));
    copyAnalyserValue(analyser, stream, QStringLiteral("video_title"), QStringLiteral("Title"));
    addOrOverwriteValue(stream, QStringLiteral("Angles"), QStringLiteral("1"));
}

// Fills in the length from the measurement and, where no usable frame count stands, derives one
// from it. Returns false, with the frame count untouched, if there is no measured length.
bool VdxFileInfoCollector::takeMeasuredVideoLength(DataNode *stream)
{
    if (!takeMeasuredLength(stream))
        return false;
    // The frames that length holds at the stream's rate, as MediaInfo
    // counts them where a Matroska file names its length.
    DataNode *frames = childOf(stream, QStringLiteral("Frame count"));
    const double length = timeStringToSeconds(valueOf(stream, QStringLiteral("Length")));
    const double rate = valueOf(stream, QStringLiteral("Frame rate")).toDouble();
    // A count above 0 is kept. Otherwise 60 s at 23.976 fps are 1438.56 frames, rounded to 1439.
    // The tests for a finite product below 1e9 come before the rounding, as rounding a value
    // outside the integer range has no defined result.
    if ((!frames || frames->value().toLongLong() <= 0) && rate > 0 && std::isfinite(length * rate)
        && length * rate < 1e9)
        addOrOverwriteValue(stream, QStringLiteral("Frame count"), QString::number(std::llround(length * rate)));
    return true;
}

// Writes a chapter count and a selection on each road, so that both nodes exist even for a stream
// without chapters.
void VdxFileInfoCollector::setChapterNodes(const Analyser *analyser, DataNode *stream, const QString &chapterCount)
{
    // The fallback wins just with more chapters than the analyser found: 12 against 10 or against
    // an empty text, which converts to 0. With equal counts the analyser's own chapters are used.
    if (!m_fallbackChapterCount.isEmpty() && chapterCount.toInt() < m_fallbackChapterCount.toInt()) {
        sendMessage(ANALYSIS, QStringLiteral("Using fallback chapters!"));
        addOrOverwriteValue(stream, QStringLiteral("Chapter count"), m_fallbackChapterCount);
        addOrOverwriteValue(stream, QStringLiteral("Chapter selection"), m_fallbackChapterSelection);
        if (!m_fallbackChapters.isEmpty())
            addOrOverwriteValue(stream, QStringLiteral("chapters"), m_fallbackChapters);
        return;
    }
    if (chapterCount.isEmpty()) {
        addOrOverwriteValue(stream, QStringLiteral("Chapter count"), QStringLiteral("0"));
        addOrOverwriteValue(stream, QStringLiteral("Chapter selection"), QStringLiteral("0-0"));
        return;
    }
    addOrOverwriteValue(stream, QStringLiteral("Chapter count"), chapterCount);
    // A count without a selection still gets one, the same 0-0 as a stream without chapters.
    if (copyAnalyserValue(analyser, stream, QStringLiteral("Chapter selection"), QStringLiteral("Chapter selection"))
            .isEmpty())
        addOrOverwriteValue(stream, QStringLiteral("Chapter selection"), QStringLiteral("0-0"));
    copyAnalyserValue(analyser, stream, QStringLiteral("chapters"), QStringLiteral("chapters"));
}

// Returns false if the stream can be decoded and the caller should go on. Returns true after it
// has skipped the stream and started the next step itself.
bool VdxFileInfoCollector::ignoreUndecodableRtvVideo(bool decoderMissing, const QString &input, const QString &format)
{
    if (!decoderMissing) {
        // The decoder library lives in a Windows system folder; without one
        // the decoder counts as missing.
        const QString windows = qEnvironmentVariable("WINDIR");
        // A listed decoder is not enough, its library must exist too. The path is built from
        // WINDIR, for instance C:\Windows, then System32 and the file name.
        if (!windows.isEmpty()
            && QFileInfo::exists(QDir(QDir(windows).filePath(QStringLiteral("System32")))
                                     .filePath(QStringLiteral("rtvcvfw32.dll"))))
            return false;
    }
    sendMessage(LOG, QStringLiteral("  ") + MessageText(tr("Ignoring %1 video since mplayer&ffmpeg can't decode it,...")).arg(format));
    // The skipped id has left the queue already, so what remains in it are the streams still to
    // do.
    if (!m_videoIDs.isEmpty())
        analyseVideo(input);
    else
        analyseNextInput();
    return true;
}

// Returns true after refusing the input and aborting. False covers two cases: a file without
// links, where parts is left alone, and a complete chain, which is handed over through parts.
bool VdxFileInfoCollector::refuseLinkedParts(const QString &input, MatroskaLinks::Chain *parts)
{
    // A later part alone is a part of the film; its first one brings the
    // rest.
    const QByteArray previous = MatroskaLinks::readSegment(input).previous;
    const MatroskaLinks::Chain chain = MatroskaLinks::followingParts(input);
    if (previous.isEmpty() && chain.following.isEmpty() && chain.missing.isEmpty())
        return false;
    MessageText refusal{QString()};
    // Tested first because a middle part also has parts after it; judged by those alone it would
    // pass as the start of a film.
    if (!previous.isEmpty()) {
        refusal = MessageText(tr("%1 can't be converted alone: it is a part of a film split into linked parts, but "
                                 "not its first (it follows the part with segment UID %2). Open the first part, and "
                                 "the job converts the whole film."))
                      .arg(QDir::toNativeSeparators(input), QString::fromLatin1(previous.toHex()));
    } else if (!chain.missing.isEmpty()) {
        // Names the last part that was found, behind which the gap lies. If the input is followed
        // by B and the part after B is missing, the message says B; with none found it names the
        // input itself.
        const QString after = chain.following.isEmpty() ? input : chain.following.constLast();
        refusal = MessageText(tr("%1 can't be converted: it is a part of a film split into linked parts, and the part "
                                 "after %2 (segment UID %3) is not beside it. Put every part into its folder and open "
                                 "the first again."))
                      .arg(QDir::toNativeSeparators(input), QDir::toNativeSeparators(after), chain.missing);
    } else if (chain.seconds <= 0) {
        // Without the parts' lengths the job could neither show its progress
        // nor check that its result holds the whole film.
        refusal = MessageText(tr("%1 can't be converted: it is a part of a film split into linked parts, and the "
                                 "headers of its parts give no length of the whole film."))
                      .arg(QDir::toNativeSeparators(input));
    } else if (MatroskaLinks::partsText(chain.following).isNull()) {
        // A null text means that the list of names could not be written in the form stored on the
        // stream, so noteLinkedParts would have nothing usable to store.
        refusal = MessageText(tr("%1 can't be converted: it is a part of a film split into linked parts, and the "
                                 "name of a part that follows it can't be given to mkvmerge."))
                      .arg(QDir::toNativeSeparators(input));
    } else {
        *parts = chain;
        // The chain is whole and its length known, and the caller records it once the stream's own
        // values are in place.
        return false;
    }
    sendMessage(ERROR, refusal);
    abortAnalysis();
    return true;
}

// Turns the description of the first part into one of the whole film: length, frame count and the
// lengths of the sound tracks.
void VdxFileInfoCollector::noteLinkedParts(const QString &input, DataNode *stream, const MatroskaLinks::Chain &parts)
{
    addOrOverwriteValue(stream, MatroskaLinks::partsKey(), MatroskaLinks::partsText(parts.following));
    // Read before the next line overwrites it: the scaling of the frames and the sound lengths
    // below both need the first part's own length.
    const double firstLength = timeStringToSeconds(valueOf(stream, QStringLiteral("Length")));
    addOrOverwriteValue(stream, QStringLiteral("Length"), QString::number(parts.seconds, 'f', 3));
    // The first part's frame count, MediaInfo's, grown with the film.
    const qint64 firstFrames = valueOf(stream, QStringLiteral("Frame count")).toLongLong();
    const double rate = valueOf(stream, QStringLiteral("Frame rate")).toDouble();
    // With a rate, 100 s at 25 fps give 2500 frames. Without one the first part's count is scaled:
    // 1000 frames in 40 s also become 2500 for 100 s. If neither is possible, the -1 fails the
    // test below and the old count stays.
    const double frames = rate > 0 ? parts.seconds * rate
                          : firstLength > 0 && firstFrames > 0 ? parts.seconds * double(firstFrames) / firstLength
                                                                : -1;
    if (std::isfinite(frames) && frames > 0 && frames < 1e9)
        addOrOverwriteValue(stream, QStringLiteral("Frame count"), QString::number(std::llround(frames)));
    // Its sound, analysed before, lasts as long: each part carries its share.
    if (DataNode *file = fileNode(fileNodeName(input))) {
        for (DataNode *sound : file->findChildren<DataNode *>(QStringLiteral("AudioID"))) {
            const double soundLength = timeStringToSeconds(valueOf(sound, QStringLiteral("Length")));
            // Adds what the later parts contribute, so a small difference between sound and
            // picture survives: 40.1 s of sound beside 40 s of video become 100.1 s in a film of
            // 100 s. A sound track of unknown length is left unknown.
            if (firstLength > 0 && soundLength > 0)
                addOrOverwriteValue(sound, QStringLiteral("Length"),
                                    QString::number(soundLength + parts.seconds - firstLength, 'f', 3));
        }
    }
    QStringList names;
    for (const QString &part : parts.following)
        names << QDir::toNativeSeparators(part);
    sendMessage(LOG | CONSOLE, MessageText(tr("%1 is the first part of a film split into linked parts: the job joins "
                                              "it with the %2 parts that follow it (%3) and converts the whole film "
                                              "of %4 s."))
                                   .arg(QDir::toNativeSeparators(input), QString::number(names.size()),
                                        names.join(QStringLiteral(", ")), QString::number(parts.seconds, 'f', 2)));
}

// Receives the analyser's signal, which names the stream but not the file; the file is taken from
// the analyser that is current at that moment.
void VdxFileInfoCollector::removeStream(QString type, QString id)
{
    const QString input = m_mediaInfoVideoAnalyser ? analysedInput(m_mediaInfoVideoAnalyser) : QString();
    sendMessage(ANALYSIS, QStringLiteral("videoFinished with remove ") + type + QStringLiteral(" stream"), id);
    leaveOutVideoStream(input, id);
}

void VdxFileInfoCollector::leaveOutVideoStream(const QString &input, const QString &id)
{
    if (DataNode *videoIds = childOf(fileNode(fileNodeName(input)), QStringLiteral("VideoIDs"))) {
        QStringList ids = videoIds->value().split(CommandText::listSeparator());
        // Taken out of the stored list as well as the queue, or readers of the node would still
        // count the stream. The order of the remaining ids is kept.
        ids.removeAll(id);
        videoIds->setValue(ids.join(CommandText::listSeparator()));
    }
    if (m_videoIDs.isEmpty())
        startSubtitleAnalysis(input);
    else
        analyseVideo(input);
}

// Describes the stream from mplayer's answers alone. Nothing fills the gaps later on this road, so
// it writes its own defaults for the aspect ratio, the chapter selection and the fixed nodes.
void VdxFileInfoCollector::mplayerVideoFinished()
{
    MplayerAnalyser *analyser = m_mplayerVideoAnalyser;
    if (!analyser)
        return;
    const QString input = analysedInput(analyser);
    if (inputFailed(analyser, input))
        return;
    sendMessage(ANALYSIS, QStringLiteral("finished mplayer video analysis for"), input);
    DataNode *videoIds = childOf(fileNode(fileNodeName(input)), QStringLiteral("VideoIDs"));
    // The stream's node needs the id list as its parent; without one the input is dropped with a
    // reason.
    if (!videoIds) {
        dropInput(fileNodeName(input), tr("no video id list"));
        return;
    }
    auto *stream = new DataNode(QStringLiteral("VideoID"), analyser->videoID(), videoIds);
    copyBasicVideoValues(analyser, stream);
    m_scanUnasked = copyAnalyserValue(analyser, stream, QStringLiteral("video_interlace"), QStringLiteral("Interlacing"))
                        .isEmpty();
    if (copyAnalyserValue(analyser, stream, QStringLiteral("video_aspectRatio"), QStringLiteral("Aspect ratio"))
            .isEmpty())
        addOrOverwriteValue(stream, QStringLiteral("Aspect ratio"), QStringLiteral("1"));
    copyAnalyserValues(analyser, stream,
                       {{"video_framecount", "Frame count"}, {"video_length", "Length"}, {"Chapter count", "Chapter count"}});
    if (copyAnalyserValue(analyser, stream, QStringLiteral("Chapter selection"), QStringLiteral("Chapter selection"))
            .isEmpty())
        addOrOverwriteValue(stream, QStringLiteral("Chapter selection"), QStringLiteral("0-0"));
    copyAnalyserValue(analyser, stream, QStringLiteral("chapters"), QStringLiteral("chapters"));
    addOrOverwriteValue(stream, QStringLiteral("Needs YUY2"), QStringLiteral("false"));
    addOrOverwriteValue(stream, QStringLiteral("Angles"), QStringLiteral("1"));
    afterVideoStream(input, stream);
}

// Completes the node that the MediaInfo road made. Most values are taken over just where MediaInfo
// gave none or 0, and the rest of the slot makes sure that a usable frame count or per-frame times
// exist before the stream counts as done.
void VdxFileInfoCollector::ffmpegVideoAnalyseFinished()
{
    FfmpegAnalyser *analyser = m_ffmpegAnalyser;
    if (!analyser)
        return;
    sendMessage(ANALYSIS, QStringLiteral("ffmpeg video analysis finished..."));
    // For a playlist ffmpeg ran on the first clip, but the tree knows the playlist's path, so the
    // analyser's own input would not lead to the node.
    const QString input = m_isMpls ? m_playlistPath : analysedInput(analyser);
    if (inputFailed(analyser, input))
        return;
    sendMessage(LOG, QStringLiteral(" ") + MessageText(tr("ffmpeg video analysis for %1 finished")).arg(input));
    const QString id = analyser->videoID().trimmed();
    DataNode *stream = videoStreamNode(input, id);
    if (!stream) {
        sendMessage(ERROR, MessageText(tr("ID %1 not present atm!")).arg(id));
        abortAnalysis();
        return;
    }
    // Leaves an id that the MediaInfo road has set; looked up again here just for a node without
    // one.
    if (isMatroskaFile(input) && !childOf(stream, QStringLiteral("mkvID"))) {
        const QString mkvId = m_mkvVideoIdMap.value(id);
        addOrOverwriteValue(stream, QStringLiteral("mkvID"), mkvId);
        sendMessage(ANALYSIS, QStringLiteral("ffmpeg, set mkvID(1): ") + mkvId + QStringLiteral(" for videoID: ") + id);
    }
    overwriteValueIfNull(analyser, QStringLiteral("Format"), QStringLiteral("video_format"), stream);
    // MediaInfo names an animated PNG a PNG picture; ffmpeg reads its
    // frames, each with its own delay, as it reads a GIF's.
    if (analyser->value(QStringLiteral("video_format")).trimmed() == QLatin1String("apng"))
        addOrOverwriteValue(stream, QStringLiteral("Format"), QStringLiteral("APNG"));
    overwriteValueIfNull(analyser, QStringLiteral("Bit rate"), QStringLiteral("video_bitrate"), stream);
    // The frame rate has to be settled before the measured length is tried below, because the
    // frames are computed from it.
    overwriteValueIfNull(analyser, QStringLiteral("Frame rate"), QStringLiteral("video_fps"), stream);
    if (!childOf(stream, QStringLiteral("Frame rate mode")))
        addOrOverwriteValue(stream, QStringLiteral("Frame rate mode"), QStringLiteral("CFR"));
    // The size is copied without the test for an existing value, unlike the format and the rates.
    setResolutionNodes(analyser, stream);
    // ffmpeg's aspect ratio counts where MediaInfo gave none (the "1" the
    // MediaInfo road writes in its place is an assumption, not a value).
    if (!childOf(stream, QStringLiteral("Aspect ratio")) || m_aspectRatioAssumed) {
        sendMessage(ANALYSIS, QStringLiteral(" found no 'Aspect Ratio' node,..."));
        if (copyAnalyserValue(analyser, stream, QStringLiteral("video_aspectRatio"), QStringLiteral("Aspect ratio"))
                .isEmpty()) {
            sendMessage(ANALYSIS, QStringLiteral("Found no aspect ratio infos, assuming: 1:1"));
            addOrOverwriteValue(stream, QStringLiteral("Aspect ratio"), QStringLiteral("1"));
        }
    }
    overwriteValueIfNull(analyser, QStringLiteral("Frame count"), QStringLiteral("video_framecount"), stream);
    overwriteValueIfNull(analyser, QStringLiteral("Length"), QStringLiteral("video_length"), stream);
    if (!childOf(stream, QStringLiteral("Needs YUY2")))
        addOrOverwriteValue(stream, QStringLiteral("Needs YUY2"), QStringLiteral("false"));
    // Three cases follow: a count that stands, a "0" that may be repaired, and no node at all. The
    // pointer is fetched again after a measurement, which may have created the node.
    DataNode *frameCount = childOf(stream, QStringLiteral("Frame count"));
    // An animated picture has no length a header gives: the frames ffmpeg
    // lists are counted.
    if ((!frameCount || frameCount->value() == QLatin1String("0")) && takeMeasuredVideoLength(stream))
        frameCount = childOf(stream, QStringLiteral("Frame count"));
    // Pictures that carry their own delays can do without a count, as their times are extracted
    // one by one. This must come before the abort below.
    if (!frameCount && timesFromOwnDelays(stream)) {
        startTimeCodeExtraction(input, stream, false, false, QString(), QString(), id);
        return;
    }
    if (!frameCount) {
        sendMessage(ERROR, frameCountUnknown(input, stream, 1));
        abortAnalysis();
        return;
    }
    // repairFrameCount has reported the error and aborted when it returns false, so a plain return
    // is enough.
    if (frameCount->value() == QLatin1String("0")
        && !repairFrameCount(stream, fileNode(fileNodeName(input)), frameCount))
        return;
    // With a known count such a stream still needs its own times. Both container flags are false
    // and both track ids empty, as it is read as neither MP4 nor Matroska.
    if (timesFromOwnDelays(stream)) {
        startTimeCodeExtraction(input, stream, false, false, QString(), QString(), id);
        return;
    }
    afterVideoStream(input, stream);
}

// Picks the most telling reason available: a picture format, then an end that could not be read,
// then the general message. The place goes into the last one and tells the callers apart, 1 for a
// missing count and 2 for a failed repair.
QString VdxFileInfoCollector::frameCountUnknown(const QString &input, DataNode *stream, int place) const
{
    // A picture file (an animated PNG or WebP, say) is named as what it is:
    // the user learns why it is refused, not which count was missing.
    // MediaInfo's and ffmpeg's names of picture formats, and the user's.
    static const QList<QPair<QString, QString>> pictures = {
        {QStringLiteral("png"), QStringLiteral("PNG")},   {QStringLiteral("apng"), QStringLiteral("PNG")},
        {QStringLiteral("webp"), QStringLiteral("WebP")}, {QStringLiteral("gif"), QStringLiteral("GIF")},
        {QStringLiteral("jpeg"), QStringLiteral("JPEG")}, {QStringLiteral("mjpeg"), QStringLiteral("JPEG")},
        {QStringLiteral("bmp"), QStringLiteral("BMP")},   {QStringLiteral("tiff"), QStringLiteral("TIFF")},
        {QStringLiteral("jpeg 2000"), QStringLiteral("JPEG 2000")}, {QStringLiteral("avif"), QStringLiteral("AVIF")},
        {QStringLiteral("heif"), QStringLiteral("HEIF")}};
    const QString format = valueOf(stream, QStringLiteral("Format")).trimmed().toLower();
    for (const auto &picture : pictures) {
        // The whole format name has to match, in lower case: "jpeg 2000" is therefore not mistaken
        // for "jpeg".
        if (format != picture.first)
            continue;
        // repairFrameCount does not know the input and passes an empty text; the message then
        // speaks of the input in general.
        const QString name = input.isEmpty() ? tr("The input") : QDir::toNativeSeparators(input);
        return MessageText(tr("%1 can't be converted: it is a %2 picture, whose frames the installed tools can't "
                              "count and time as video."))
            .arg(name, picture.second)
            .toString();
    }
    // A file that stores no length and whose end could not be read.
    if (!m_streamEndProblem.isEmpty()) {
        const QString name = input.isEmpty() ? tr("The input") : QDir::toNativeSeparators(input);
        return MessageText(tr("%1 can't be converted: it stores no length, and its end could not be read (%2)."))
            .arg(name, m_streamEndProblem)
            .toString();
    }
    return tr("Aborting since Vidrax could not identify the frame count of the input(%1)!").arg(place);
}

// A missing node is created, a "0" is replaced, and other values stay, so MediaInfo's answer goes
// before ffmpeg's. With 4500 from ffmpeg, a bit rate of "0" becomes 4500 while 5000 is kept.
void VdxFileInfoCollector::overwriteValueIfNull(const Analyser *analyser, const QString &nodeName, const QString &key,
                                                DataNode *stream)
{
    sendMessage(ANALYSIS, QStringLiteral("overwriteValueIfNull, valueName: ") + nodeName
                              + QStringLiteral(", nodeName: ") + key);
    DataNode *node = childOf(stream, nodeName);
    if (!node) {
        copyAnalyserValue(analyser, stream, key, nodeName);
        return;
    }
    if (node->value() != QLatin1String("0"))
        return;
    // An empty answer keeps the "0", so the repair below still sees it.
    const QString value = analyser->value(key).trimmed();
    if (value.isEmpty())
        return;
    sendMessage(ANALYSIS, QStringLiteral(" overwrite (0) -> ") + value);
    node->setValue(value);
}

// Computes the count that was given as "0" from length and rate, for instance 120 s at 25 fps as
// 3000. Without a video length the sound's length takes its place. Returns false after aborting if
// the count is still "0".
bool VdxFileInfoCollector::repairFrameCount(DataNode *stream, DataNode *file, DataNode *frameCount)
{
    const double fps = valueOf(stream, QStringLiteral("Frame rate")).toDouble();
    DataNode *lengthNode = childOf(stream, QStringLiteral("Length"));
    const double length = lengthNode ? timeStringToSeconds(lengthNode->value()) : 0;
    if (length != 0) {
        if (fps != 0)
            frameCount->setValue(QString::number(toInt64Clamped(length * fps)));
    } else {
        const double audioLength =
            timeStringToSeconds(valueOf(childOf(file, QStringLiteral("Audio information")), QStringLiteral("Length")));
        // The video length is filled in with six significant digits, so 12345.678 becomes 12345.7,
        // while the frame count below uses the full value. If the stream has no length node, none
        // is created here.
        if (audioLength > 0 && lengthNode)
            lengthNode->setValue(QString::number(audioLength, 'g', 6));
        if (audioLength != 0 && fps != 0)
            frameCount->setValue(QString::number(toInt64Clamped(audioLength * fps)));
    }
    // Still "0" if the rate is unknown, if neither length is known, or if the product itself came
    // out as 0.
    if (frameCount->value() == QLatin1String("0")) {
        sendMessage(ERROR, frameCountUnknown(QString(), stream, 2));
        abortAnalysis();
        return false;
    }
    return true;
}

// Adds a node instead of overwriting one, so a second call for the same parent leaves two titles.
// Nothing is added for an empty title or an mplayer without libbluray.
void VdxFileInfoCollector::setMPlayerTitle(const QString &title, DataNode *node)
{
    if (!m_mplayerHasLibbluray || title.isEmpty())
        return;
    sendMessage(ANALYSIS, QStringLiteral("setMPlayerTitle"), title);
    new DataNode(QStringLiteral("MPlayer Title"), title, node);
}

// The common end of a described stream. If a scan check starts, the way on is taken later by
// scanTypeChecked, which calls continueAfterVideoStream directly and so can't start the check
// again.
void VdxFileInfoCollector::afterVideoStream(const QString &input, DataNode *stream)
{
    if (checkScanTypeLast(input, stream))
        return;
    continueAfterVideoStream(input, stream);
}

void VdxFileInfoCollector::continueAfterVideoStream(const QString &input, DataNode *stream)
{
    // The question belongs to the stream just finished and must not carry over to the next one.
    m_scanUnasked = false;
    // Remaining streams go first, so the stretch scan runs once, after the last stream and with
    // that stream's node. It starts the subtitle listing itself when it is done; other inputs go
    // there directly.
    if (!m_videoIDs.isEmpty())
        analyseVideo(input);
    else if (m_checkStrechedMKV && isMatroskaFile(input))
        analyseInputWithMkvInfo(input, stream);
    else
        startSubtitleAnalysis(input);
}
