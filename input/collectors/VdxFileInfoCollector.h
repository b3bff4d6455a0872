#pragma once

#include "input/analysers/StreamTimingAnalyser.h"
#include "input/collectors/VdxInfoCollector.h"

#include <QHash>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QVector>

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

// A tool call an analysis can start ahead of its stage: the command text and
// the silence limit the stage's analyser would give the tool.
struct PlannedCall
{
    QString call;
    int silenceTimeoutMs = 0;
    QString tool; // the tool table name of the call's program
};

class AVSAnalyser;
class DataNode;
class FfmpegAnalyser;
class FrameTimeSampler;
class MediaInfoAnalyser;
class MkvAnalyser;
class MkvInfoAnalyser;
namespace MatroskaLinks {
struct Chain;
}
class MplayerAnalyser;
class OrderedEditionCheck;
class PictureDecodeCheck;
class RawAnalyser;
class StreamEndAnalyser;
class TimeCodeGrabber;
class TsMuxeRAnalyser;

// The information collector for everything but DVD folders: media files,
// AviSynth scripts (".avs"), raw YUV streams (".y4m", ".yuv") and Blu-ray
// playlists (".mpls"). Inputs are analysed strictly one after another, each
// stage started from the slot that receives the previous analyser's
// finished(). finished() comes once, after the last input, with the tree (see
// VdxInfoCollector for the guarantees).
//
// A media file's tool calls that depend only on the input and the tool paths
// (mkvmerge's identification, mplayer's identify run, MediaInfo's full
// report) are started side by side when its analysis begins
// (AnalysisPrefetch); the stage that needs one takes its result. Without a
// cache from the owner the collector keeps one of its own for each run, so
// that a command is run once per analysis however many stages read it.
//
// Tree of one media file (node name = value):
//   "Vidrax"
//     <input path>
//       "Input" = <input path>
//         "Video information"
//           "VideoIDs" = ids joined by " ### "
//             "VideoID" = id (one per video stream, with its values)
//             "Subtitle count", "Subtitles"
//         "Audio information"
//           "AudioIDs" = ids joined by " ### "
//             "AudioID" = id (one per audio stream, with its values)
//         "audioDefault", "audioForced", "subtitleDefault", "subtitleForced",
//         "Attachments" (Matroska), "Stretching" (stretch scan),
//         "container tags"
//
// Failures: an input that does not exist is logged and skipped. An analyser
// run that fails (its tool could not start, crashed, exited with an error,
// printed nothing or was stopped for silence) in a stage the input cannot do
// without ends that input with an ERROR naming the input and the reason; its
// subtree is removed and the run goes on with the next input. Stages with a
// designed fallback (MediaInfo video values -> ffmpeg, tsMuxeR -> mplayer,
// playlist information -> ffmpeg) take it; optional stages (Matroska flags,
// stretch scan, time codes, the subtitle listing, the mplayer title listing)
// are skipped with a note in the log. An input that ends without any video or
// audio stream is dropped at the end; a run left without any input ends with
// finished(nullptr). tsMuxeR is used only when it may be
// (setTsMuxeRCantBeUsed(false)) and its tool path names an executable.
//
// Several Blu-ray playlists passing the filter need the user's choice: the
// collector emits playlistChoiceNeeded and waits (without a stage watchdog)
// until its owner answers through answerPlaylistChoice. It never opens a
// dialog itself and never waits in an event loop of its own, so it may be
// deleted while the choice is open. A cancelled or empty choice ends the run
// with finished(nullptr); with nothing connected to the signal the run ends
// the same way with an ERROR.
//
// Tool table entries read: "ffmpeg", "mplayer", "MediaInfo", "FrameCounter",
// "tempPath" (below it the time-code grabbers make their private folders),
// "mkvmerge", "mkvinfo", "mkvextract", "MP4Box", "FLVExtractCL", "tsMuxeR",
// "clipmeter", "vfwDecoders".
class VdxFileInfoCollector : public VdxInfoCollector
{
    Q_OBJECT
public:
    VdxFileInfoCollector(QObject *parent, const QString &mkvVersion, AnalysisCache *cache);
    ~VdxFileInfoCollector() override;

    // options (set by the owner before a run)
    void setMkvVersion(const QString &version);
    void setOnlyLongestFromMpls(bool onlyLongest);
    void setCheckStrechedMKV(bool check);
    void setTsMuxeRCantBeUsed(bool cantBeUsed);
    void setAdjustMKVFPStoAverage(bool adjust);
    void setIgnoreMPLS(bool ignore);
    void setIgnoreMPLSBelow(int minutes);
    void setMplsMinVCount(int count);
    void setMplsMaxVCount(int count);
    void setMplsMinACount(int count);
    void setMplsMaxACount(int count);
    void setMplsMinSizeMB(int megabytes);
    void setMplsMaxSizeMB(int megabytes);
    void setFfmpegHasLibbluray(bool has);
    void setMplayerHasLibbluray(bool has);
    void setRestrictDtsHDAnalyse(bool restrict);
    void setExtractTimeCodes(bool extract);
    void setAudioOnly(bool audioOnly);
    // The frame times further into a Matroska file are read by the stream
    // timing run, one ffprobe for both (true, the default), or by a run of
    // their own (false); the analysis is the same either way.
    void setSampleWithTimingRead(bool merged) { m_sampleWithTimingRead = merged; }
    // The stream ids of a container that names all its streams in its
    // header come from the stream timing run's listing (true, the default)
    // or from ffmpeg's report of a run of its own (false); the analysis is
    // the same either way.
    void setStreamIdsFromTimingRead(bool fromListing) { m_streamIdsFromTimingRead = fromListing; }

    // Time-code extractors made by the owner (null allowed); the collector
    // becomes their parent and deletes the one it replaces.
    void setMkvTimeCodeGrabber(TimeCodeGrabber *grabber);
    void setMp4TimeCodeGrabber(TimeCodeGrabber *grabber);
    void setFlvTimeCodeGrabber(TimeCodeGrabber *grabber);
    // Reads the times of any container with ffmpeg, where the container's own
    // extractor is missing or there is none.
    void setFfmpegTimeCodeGrabber(TimeCodeGrabber *grabber);

    bool validateMpls(const QString &entry);
    QString findBluRayTitleForLength(const QHash<QString, QString> &titles, double length);
    void adjustPlaylistLength(DataNode *streamNode, const QString &playlistPath);

    // The extension substream bytes of a DTS-HD stream (pid) in an m2ts
    // file, extrapolated to the whole file when the scan was restricted.
    qint64 dtsHDExtensionSize(const QString &file, int pid);
    void addDtsHDExtensionBitrate(const QString &input, DataNode *streamNode);

    // Average frame rate texts of time codes with an NTSC rate become the
    // exact rate: 23.9x -> 24000/1001, 29.9x -> 30000/1001, 59.9x ->
    // 60000/1001, 119.9x -> 120000/1001 (written with 6 decimals).
    static QString snapNtscFps(const QString &average);

    // A playlist choice is open: asked for and not answered yet.
    bool isWaitingForPlaylistChoice() const { return m_openPlaylistChoice != 0; }

    // Starts the calls of a media file that depend only on the input and the
    // tool paths (tool table entries as setToolPath takes them) before any
    // collector exists: at the program's start, while its window is built.
    // The next collector that starts a media file takes these runs over; the
    // stages of the same input take their results, any other run is stopped
    // when that input ends. False (nothing started) for an input that is no
    // media file a collector would start ahead for, or without tools.
    static bool startHeadStart(const QString &input, const QHash<QString, QString> &tools,
                               const QString &mkvVersion, QObject *parent);

public slots:
    void setInputs(QStringList inputs) override;
    void setInput(QString input) override;
    void cleanUpAndFinish() override;

    void adjustItemsInAVSourcesToAnalyse(QStringList entries);
    // The answer to playlistChoiceNeeded(request, ...): accepted false means
    // the user cancelled; chosen holds the chosen entries unchanged. An
    // answer to a request that is no longer open (the run ended or a new
    // choice was asked for) is ignored.
    void answerPlaylistChoice(int request, bool accepted, QStringList chosen);
    void setUseMediaInfoForMplAnalyse(bool use);

    void grabbedAudioIDs();
    void grabbedDelay();
    void grabbedVideoIDs();
    void videoFinished();
    void removeStream(QString type, QString id);
    void mplayerVideoFinished();
    void ffmpegVideoAnalyseFinished();
    void decodingChecked();
    void scanTypeChecked();
    void orderedEditionChecked();
    void finishedAudioAnalyse();
    void avsAnalyserFinished();
    void rawAnalyserFinished();
    void mediainfoSubtitleAnalyserFinished();
    void mkvTimeCodeGrabberFinished(QString message);
    void mp4TimeCodeGrabberFinished(QString message);
    void flvTimeCodeGrabberFinished(QString message);
    void ffmpegTimeCodeGrabberFinished(QString message);
    void grabMkvDefaultForcedFinished();
    void addInfos();
    void addBlurayInfos();
    void setFFMpegIDMapping();
    void streamTimingsMeasured();
    void streamEndsMeasured();
    void frameTimesSampled();
    void analyseInputWithMkvInfoFinished();
    void setMPLSVideoIDs();
    void ffmpegMPLSAnalyserFinished();
    void finishedMplayerTitleLengthMapping();

signals:
    // The user is to choose among options (the playlists' selection texts);
    // request identifies this choice in the answer.
    void playlistChoiceNeeded(int request, QStringList options);

private:
    // ---- frame
    void analyseNextInput();
    void finishAnalysis();
    void startRawAnalysis(const QString &input);
    void startAvsAnalysis(const QString &input);
    void analyseVideo(const QString &input);
    void analyseNextVideoStreamWithMplayer(const QString &input);
    void addContainerTags(DataNode *fileNode);
    // Starts a prepared analyser on its input with the stage watchdog armed.
    // Must be the last thing its caller does (a cache hit runs the whole
    // following chain inside).
    void startStage(Analyser *analyser, const QString &input, const QString &stage);
    // The text a stage hands its analyser for input (see startStage).
    QString stageInput(const QString &input);
    // Starts the input's independent tool calls (see the class comment);
    // each is planned by an analyser set up as its stage sets it up, so the
    // command texts are the stages' own.
    void startPrefetch(const QString &input);
    // Those calls for input, which the stages hand their analysers as text.
    static QVector<PlannedCall> independentCalls(const QString &input, const QString &text,
                                                 const QHash<QString, QString> &tools, const QString &mkvVersion,
                                                 int toolTimeoutMs);
    void prefetchCall(const PlannedCall &call);
    // Starts the audio streams' mplayer runs of the ids found.
    void prefetchAudioStreams(const QString &input, const QStringList &ids);
    // What follows mkvmerge's identification of a Matroska file: the
    // sounds' runs and the frame time sampling.
    void matroskaIdentified(const QString &input, const QString &identification);
    // mkvmerge's run started ahead has ended (exited: with an answer to
    // read): the stream timing run, which reads the frame times further in
    // along where the file's length is known, starts then, and its stage
    // goes on if it waited for it.
    void identificationEnded(const QString &input, bool exited, const QString &identification);
    // The file's length and video stream from mkvmerge's identification:
    // what its frame times further in are read by.
    void takeMatroskaLength(const QString &input, const QString &identification);
    // The stream timing stage's call for input, reading the frame times of
    // m_sampleAlongStream along (none when it is -1).
    PlannedCall streamTimingCall(const QString &input);
    // mplayer's listing of a file with several sounds (ids) plays one of
    // them, likely id, and then prints what that sound's own run prints.
    // Once the listing and the other sounds' runs have ended, the listing
    // stands for the run of id where it opened a sound decoder and plays
    // none of the others (MplayerAnalyser::listingPlaysNoneOf); else id
    // gets a run of its own.
    void describeSoundByListing(const QString &input, const QString &id, const QStringList &ids);
    void listedSoundDecided();
    // The stage of that sound waits until it is decided; true when it does.
    bool waitForListedSound(const QString &input, const QString &id);
    // The mplayer call of the audio stage for the stream id of input.
    PlannedCall audioStreamCall(const QString &input, const QString &id);
    // An id listing that played the one sound of its input (see
    // MplayerAnalyser::playedAudioId) serves that stream's own call from
    // the cache: the stage reads the same lines, and no mplayer runs again.
    void keepListingForItsSound(const MplayerAnalyser *listing, const QString &input);
    // Starts the frame time sampling of a Matroska file's video stream
    // (ffmpeg's number) once its length is known (m_containerSeconds).
    void prefetchFrameTimeSamples(const QString &input, int stream);
    // Stops the runs started ahead that no stage took.
    void releasePrefetch();
    // The input as this collector names it, of the text an analyser was
    // started with (a path startStage quoted reads back unquoted).
    QString analysedInput(const Analyser *analyser) const;
    QString inputOf(const Analyser *analyser) const override { return analysedInput(analyser); }
    // An analyser run that failed ends the input (ERROR with the reason
    // unless the analyser sent its own, subtree removed, next input); true
    // when it did.
    bool inputFailed(const Analyser *analyser, const QString &input);
    void dropInput(const QString &nodeName, const QString &reason, bool reported = false);
    // The name of the file node a stage works on: the playlist for a
    // playlist input, else the input itself.
    QString fileNodeName(const QString &input) const;
    DataNode *fileNode(const QString &name) const;
    DataNode *childOf(DataNode *node, const QString &name) const;
    QString valueOf(DataNode *node, const QString &name) const;
    void releaseAll();
    QString temporaryFolder() const;
    static QStringList mediaInfoTools() { return {QStringLiteral("MediaInfo"), QStringLiteral("tempPath")}; }

    // ---- playlists
    void grabTitleLengthMapping();
    void analysePlaylists();
    void analysePlaylistsWithFfmpeg();
    void analysePlaylistsWithMediaInfo(const QStringList &playlists);
    void analysePlaylistsWithTsMuxeR(const QStringList &playlists);
    void handlePlaylistInfos(const QString &info, bool fromFfmpeg);
    void filterAndSelectPlaylists(const QString &info);
    void filterPlaylists(const QStringList &entries);
    void selectPlaylists();
    void analysePlaylistItems();
    void grabPlaylistVideoIDs();
    QString clipPath(const QString &playlistPath, const QString &item) const;
    QStringList quotedQueuedInputs() const;
    bool tsMuxeRUsable() const;

    // ---- audio
    void checkAVIdsWithFfmpeg(const QString &input);
    // Inputs whose stream ids the stream timing run's listing gives (see
    // FfmpegAnalyser::mapStreamsOf): no ffmpeg report is asked for them.
    static bool streamIdsFromListing(const QString &input, const QHash<QString, QString> &tools);
    // The ids and mappings of ffmpeg's numbering, from an analyser that
    // read them.
    void takeFfmpegIdMapping(const FfmpegAnalyser *analyser, const QString &input);
    // Where the streams start and which program each belongs to (see
    // StreamTimingAnalyser); optional: without ffprobe, or when it fails,
    // the audio stage goes on without.
    void measureStreamTimings(const QString &input);
    // The sound streams ffprobe lists of the picture's own program, by
    // ffmpeg number.
    QStringList soundsFfprobeLists() const;
    // How many of the listed sound streams mplayer finds, as the console
    // says it.
    static QString soundsFoundReason(int found, int listed);
    // Names the sound streams ffprobe lists beyond the found ones mplayer
    // lists, of the listed ones.
    void nameSoundsLeftOut(const QString &input, const QStringList &named, int found, int listed);
    // A stream of a file whose sound ffmpeg takes out (m_soundReadByFfmpeg):
    // its id is its ffmpeg number, MediaInfo describes it.
    void describeSoundFfmpegReads(const QString &input, const QString &id);
    // Where each stream of a Matroska file that stores no length ends, from
    // its last seconds (see StreamEndAnalyser); the audio stage follows.
    void measureStreamEnds(const QString &input);
    // A stream's "Length" (seconds) from its measured end, where it has
    // none of its own; false when none is known.
    bool takeMeasuredLength(DataNode *streamNode);
    void startAudioStage(const QString &input);
    void grabAudioIDs(const QString &input);
    void setAudioIDs(QStringList ids, QString input);
    void analyseAudioStreams(QString input);
    void analyseAudio(const QString &input);
    void analyseAudioWithTsMuxeR(const QString &input, const QString &audioId);
    void analyseAudioWithMplayer(QString input, const QString &audioId);
    Analyser *finishedAudioAnalyseSetVariables(QString &audioId, QString &input, bool usedTsMuxeR);
    DataNode *finishedAudioAnalysePlayList(const Analyser *analyser);
    void addMkvIdToAudioStream(DataNode *fileNode, DataNode *streamNode, const QString &audioId);
    void setAudioAnalyseResults(const QString &audioId, DataNode *streamNode, const Analyser *analyser,
                                const QString &input, int index);
    bool checkTsMuxeRRecognition(const QString &input, DataNode *fileNode, DataNode *streamNode,
                                 DataNode *audioIdsNode, const QString &audioId);
    void redoAudioAnalysisWithoutTsMuxeR(const QString &input, DataNode *fileNode, DataNode *streamNode,
                                         DataNode *audioIdsNode, const QString &audioId);
    void dropUnrecognizedAudioStream(DataNode *streamNode, const QString &audioId, const QString &input);
    QString removeAudioStream(DataNode *streamNode, DataNode *audioIdsNode);
    void audioStageDone(const QString &input);
    void playlistItemsNode(DataNode *parent);

    // ---- audio MediaInfo pass
    void grabAudioDataWithMediaInfo(const QString &input, const QString &audioId);
    void setAudioLength(DataNode *streamNode);
    void setAudioFormat(DataNode *streamNode);
    void setAudioCodec(DataNode *streamNode);
    void setAudioBitrate(DataNode *streamNode);
    void adjustAudioChannels(DataNode *streamNode);
    void adjustAudioSampleRate(DataNode *streamNode);
    void addAudioLanguage(DataNode *streamNode);
    void setAudioChannelMapping(DataNode *streamNode);
    void setAudioDialogNormalization(DataNode *streamNode);
    void setAudioDelay(DataNode *streamNode);
    // "Program" = the transport stream program of the stream, for inputs of
    // several programs.
    void addStreamProgram(DataNode *streamNode, int ffmpegIndex);
    // The stream's default and forced flags as its container marks them
    // (over mkvmerge's one default and one forced track of a kind).
    void addStreamFlags(DataNode *streamNode, int ffmpegIndex);
    // The ffmpeg numbers of the input's flagged streams, and the names of
    // its subtitles ("streamTitle_" + number), for the subtitles that the
    // main tab lists later.
    void addFlaggedStreams(const QString &input);
    bool videoDelayOfAudioTrack(const QList<DataNode *> &nodes, int trackId, int &delay);
    DataNode *findStreamByMkvTrackId(const QList<DataNode *> &nodes, int trackId) const;

    // ---- video
    void grabVideoIDs(const QString &input);
    void analyseNextVideoStream(const QString &input);
    void analyseVideoStream(const QString &input, const QString &id);
    void analyseVideoWithMplayer(const QString &input, const QString &id);
    void redoVideoAnalysisWithFfmpeg(const QString &input, const QString &id);
    // The video streams that ffmpeg reads and mplayer does not (an AV1 track
    // in Matroska, which mplayer's own reader names without reading it),
    // by the ids the video stage gives them.
    QStringList videoIdsOnlyFfmpegReads(const MplayerAnalyser *grabber, const QString &input) const;
    // Such a stream is decoded once at opening: one ffmpeg can't decode is
    // named and left out, any other is analysed as every video stream is.
    void checkDecodingWithFfmpeg(const QString &input, const QString &id);
    // The video id is no longer the input's; the next stream or the
    // subtitle listing follows.
    void leaveOutVideoStream(const QString &input, const QString &id);
    // ffmpeg's number of the video stream at this place among the video
    // streams; empty when not known.
    QString ffmpegIdOfVideoIndex(int index) const;
    void setVideoStreamInfos(DataNode *fileNode, DataNode *streamNode, const QString &id, int index,
                             const QString &ffmpegId);
    void copyMediaInfoVideoValues(DataNode *streamNode, bool matroska);
    using Copies = std::initializer_list<std::pair<const char *, const char *>>;
    // Copies of analyser results (key, node name) into the node, in order.
    void copyAnalyserValues(const Analyser *analyser, DataNode *node, const Copies &copies);
    void copyBasicVideoValues(const Analyser *analyser, DataNode *streamNode);
    DataNode *singleVideoStream(DataNode *videoInformation);
    void setResolutionNodes(const Analyser *analyser, DataNode *streamNode);
    void setLengthAndMiscNodes(DataNode *streamNode, bool matroska);
    void setChapterNodes(const Analyser *analyser, DataNode *streamNode, const QString &chapterCount);
    bool ignoreUndecodableRtvVideo(bool decoderMissing, const QString &input, const QString &format);
    // Refuses (and ends the analysis of) a Matroska input that is a later
    // part of a film in linked parts, or whose following parts the job
    // can't find. parts receives the following parts where every one is
    // beside it (the job joins them), with the whole film's length.
    bool refuseLinkedParts(const QString &input, MatroskaLinks::Chain *parts);
    // The stream of a film in linked parts: its length and frame count the
    // whole film's, its parts named for the job that joins them.
    void noteLinkedParts(const QString &input, DataNode *stream, const MatroskaLinks::Chain &parts);
    // Why a video stream without a frame count is refused (place tells the
    // two checks apart in the trace).
    QString frameCountUnknown(const QString &input, DataNode *stream, int place) const;
    // Whether the stream's frame times come from ffmpeg's list of them.
    bool timesFromOwnDelays(DataNode *stream) const;
    void overwriteValueIfNull(const Analyser *analyser, const QString &nodeName, const QString &key,
                              DataNode *streamNode);
    bool repairFrameCount(DataNode *streamNode, DataNode *fileNode, DataNode *frameCountNode);
    // The measured length of a video that has none (takeMeasuredLength) and
    // the frames it holds at its rate; false when none is known.
    bool takeMeasuredVideoLength(DataNode *streamNode);
    void setMPlayerTitle(const QString &title, DataNode *node);
    // What follows a finished video stream: the next id, the stretch scan or
    // the subtitle listing.
    void afterVideoStream(const QString &input, DataNode *streamNode);
    DataNode *videoStreamNode(const QString &input, const QString &id) const;
    static int exactIndexOf(const QStringList &entries, const QString &id);

    // ---- frame rate and time codes
    void compareFrameRates(DataNode *streamNode, bool matroska);
    void applyOriginalFrameRate(DataNode *streamNode, const QString &org);
    void checkMkvFrameRates(DataNode *streamNode, const QString &org, bool differ, bool &handled,
                            bool &vfr);
    void setFrameRateMode(DataNode *streamNode, bool vfr);
    void startTimeCodeExtraction(const QString &input, DataNode *streamNode, bool mp4, bool matroska,
                                 const QString &mp4TrackId, const QString &mkvTrackId, const QString &videoId);
    // Where MediaInfo names no scan type of a stream that may be interlaced,
    // decodes its first pictures for their interlace flags, then goes on
    // with the time codes; false when there is nothing to ask.
    bool checkScanTypeFirst(const QString &input, DataNode *streamNode, const QString &ffmpegId, bool mp4,
                            bool matroska, const QString &mp4TrackId, const QString &mkvTrackId,
                            const QString &videoId);
    // As checkScanTypeFirst, once the stream is described whole (its format
    // may come from ffmpeg or mplayer only, as in a container MediaInfo
    // reads no video of): where no analyser stated its scan type and its
    // pictures were not asked yet, asks them, then goes on with the next
    // stream. False when there is nothing to ask.
    bool checkScanTypeLast(const QString &input, DataNode *streamNode);
    // Starts the picture check of the stream (numbered as ffmpeg numbers
    // it) where its format carries fields; false where it does not.
    bool startScanCheck(const QString &input, DataNode *streamNode, const QString &ffmpegId, const QString &videoId);
    void continueAfterVideoStream(const QString &input, DataNode *stream);
    // Whether a Matroska video's rate varies, from bounded reads: the first
    // seconds' packet times of the timing stage and, for a longer file, the
    // frame times sampled further in (FrameTimeSampler). False when the
    // decision is left to the whole frame times (no packet times read).
    bool sampleFrameRateMode(const QString &input, DataNode *streamNode);
    void takeSampledFrameRateMode(DataNode *streamNode, bool variable);
    // The mode the frame time runs read give, and the top rate they run at.
    void takeSampledRuns(DataNode *streamNode, const std::vector<std::vector<double>> &runs);
    // "Frame rate mode" as the stream's frame times give it, logged where
    // it differs from MediaInfo's.
    void takeFrameRateModeOfFrameTimes(DataNode *streamNode, bool variable);
    void extractTimeCodes(const QString &input, DataNode *streamNode, bool mp4, bool matroska,
                          const QString &mp4TrackId, const QString &mkvTrackId, const QString &videoId);
    void setTimeCodeGrabber(TimeCodeGrabber *&member, TimeCodeGrabber *grabber, const char *slot);
    // The road no longer waits for the pending extraction: its tool is
    // stopped, and its report (stop() sends it at once) is ignored.
    void giveUpPendingGrabber();
    // Common start of the three grabber slots: false for a report that
    // belongs to no running extraction (a stale or foreign one).
    bool acceptGrabberReport(TimeCodeGrabber *grabber);
    void otherGrabberFinished(TimeCodeGrabber *&member, const QString &message, const QString &tag);
    void setTimeCodeData(DataNode *streamNode, const TimeCodeGrabber &grabber, const QString &tag);
    void checkTimeCodesVfr(bool variable, DataNode *streamNode);
    void checkAverageFps(const QString &tag, DataNode *streamNode);
    bool takeTopFrameRate(double rate, DataNode *streamNode);
    // Where a job keeps the variable rate of a Matroska video, it reads the
    // whole frame times itself: the stream names their reader and track.
    // reader "mkvextract" with the Matroska track, or "ffmpeg" with the ffmpeg stream index.
    bool leaveFrameTimesToJob(DataNode *streamNode, const QString &reader, const QString &track);
    // Sets the stream's "Frame rate mode" from its Matroska frame times (and,
    // for a variable rate, the frame count from their number); false when
    // the times are constant and were not asked for, so they are not kept.
    bool takeFrameRateModeFromTimeCodes(bool variable, DataNode *streamNode, int lineCount);
    void adjustFrameRateToAverage(DataNode *frameRateNode, double current, QString average);
    void reportAverageFps(double current, const QString &average);

    // ---- stretch scan
    void analyseInputWithMkvInfo(const QString &input, DataNode *streamNode);
    void setStretchResults(const QString &input);
    void setLengthFromMkvInfoPerTrackID(int track, bool videoPresent, bool audioPresent,
                                        const QMap<int, double> &durations, const QMap<int, double> &endTimes,
                                        const QList<DataNode *> &audioNodes, int videoTrackId,
                                        DataNode *stretching, DataNode *videoNode);
    void logVideoFrameRates(DataNode *videoNode);
    bool countsTracksFromZero() const;

    // ---- subtitles and Matroska flags
    void grabMkvDefaultForced(const QString &input);
    // Whether its chapters hold an ordered edition: said before the audio
    // stage.
    void checkOrderedEdition(const QString &input);
    void startSubtitleAnalysis(const QString &input);

    // frame
    QStringList m_inputs;
    int m_inputCount = 0;
    bool m_isMpls = false;
    QString m_playlistPath;
    QHash<QString, QString> m_quotedPaths; // quoted text -> path, see startStage
    AnalysisCache m_runCache; // the cache of a run when the owner gives none
    QString m_firstPlaylistItem;
    QStringList m_playlistItems;
    QHash<QString, double> m_playlistLengths;
    QHash<QString, QString> m_titleLengthMap;
    QHash<QString, QString> m_mplsTitleMap;
    QStringList m_videoIDs;
    int m_openPlaylistChoice = 0;    // the request waiting for its answer, 0 for none
    int m_lastPlaylistChoice = 0;

    // options
    bool m_useMediaInfoForMPLAnalyse = false;
    QString m_mkvVersion;
    bool m_onlyLongestFromMpls = false;
    bool m_checkStrechedMKV = false;
    bool m_tsMuxeRCantBeUsed = false;
    bool m_adjustMKVFPStoAverage = false;
    bool m_ignoreMPLS = true;
    int m_ignoreMPLSBelow = 0;
    int m_mplsMinVCount = 0;
    int m_mplsMaxVCount = 999;
    int m_mplsMinACount = 0;
    int m_mplsMaxACount = 999;
    int m_mplsMinSizeMB = 0;
    int m_mplsMaxSizeMB = 51200;
    bool m_ffmpegHasLibbluray = false;
    bool m_mplayerHasLibbluray = false;
    bool m_restrictDtsHDAnalyse = true;
    bool m_extractTimeCodes = true;
    bool m_audioOnly = false;

    // analysers, one per role (children of the collector)
    RawAnalyser *m_rawAnalyser = nullptr;
    AVSAnalyser *m_avsAnalyser = nullptr;
    MediaInfoAnalyser *m_mediaInfoVideoAnalyser = nullptr;
    TsMuxeRAnalyser *m_tsMuxerAnalyser = nullptr;
    FfmpegAnalyser *m_ffmpegAnalyser = nullptr;
    MplayerAnalyser *m_mplayerVideoAnalyser = nullptr;
    MplayerAnalyser *m_videoIdGrabber = nullptr;
    PictureDecodeCheck *m_decodeCheck = nullptr;
    PictureDecodeCheck *m_scanCheck = nullptr;
    OrderedEditionCheck *m_orderedEditionCheck = nullptr;
    // Where the scan check's stream goes on: startTimeCodeExtraction, or
    // the next stream (afterStream).
    struct PendingTimeCodes
    {
        QPointer<DataNode> stream;
        bool afterStream = false;
        bool mp4 = false;
        bool matroska = false;
        QString mp4TrackId;
        QString mkvTrackId;
        QString videoId;
    } m_afterScanCheck;
    // The stream being described has no scan type an analyser stated, and
    // its pictures have not been asked (yet).
    bool m_scanUnasked = false;
    MplayerAnalyser *m_audioAnalyser = nullptr;
    TsMuxeRAnalyser *m_tsMuxerAudioAnalyser = nullptr;
    MediaInfoAnalyser *m_delayGrabber = nullptr;
    MediaInfoAnalyser *m_subtitleGrabber = nullptr;
    MkvAnalyser *m_mkvAnalyser = nullptr;
    MkvInfoAnalyser *m_mkvInfoAnalyser = nullptr;
    StreamTimingAnalyser *m_streamTimingAnalyser = nullptr;
    StreamEndAnalyser *m_streamEndAnalyser = nullptr;
    FrameTimeSampler *m_frameTimeSampler = nullptr;

    // audio stage
    StreamTimings m_streamTimings; // of the input being analysed
    // Why the end of an input that stores no length could not be read
    // (empty: it was, or it needed no reading).
    QString m_streamEndProblem;
    QStringList m_audioIdsToAnalyse;
    QString m_currentAudioId;
    QHash<QString, QString> m_ffmpegIDToVideoIndex;
    QHash<QString, QString> m_ffmpegIDToMplayerID;
    QHash<QString, QString> m_ffmpegIDToAudioIndex;
    QHash<QString, QString> m_ffmpegIDToMediaInfoIndex;
    QHash<QString, QString> m_ffmpegIDToRotation;
    int m_ffmpegVideoCount = 0;
    bool m_rawVideo = false;
    QHash<QString, QString> m_mkvAudioIdMap;
    bool m_canNotBeExtractedWithMPlayer = false;
    // mplayer found only some of the sound ffprobe lists: every stream of
    // the file's sound is listed by its ffmpeg number and taken out by
    // ffmpeg (mplayer's own ids point at other streams there).
    bool m_soundReadByFfmpeg = false;
    bool m_doNotUseTsMuxeR = false;
    QString m_fallbackChapterCount;
    QString m_fallbackChapterSelection;
    QString m_fallbackChapters;

    // video stage
    QHash<QString, QString> m_mkvVideoIdMap;
    QStringList m_ffmpegOnlyVideoIds; // see videoIdsOnlyFfmpegReads
    // The stream's "Aspect ratio" is the "1" written because MediaInfo had
    // none, so the ffmpeg fallback may replace it.
    bool m_aspectRatioAssumed = false;

    // time codes
    TimeCodeGrabber *m_mkvTimeCodeGrabber = nullptr;
    TimeCodeGrabber *m_mp4TimeCodeGrabber = nullptr;
    TimeCodeGrabber *m_flvTimeCodeGrabber = nullptr;
    TimeCodeGrabber *m_ffmpegTimeCodeGrabber = nullptr;
    // The running extraction was asked for (by the setting or because the
    // stream is VFR), so its times are kept.
    bool m_timeCodesRequested = false;
    // The Matroska extraction running decides the stream's frame rate mode;
    // constant times are then kept only when they were asked for.
    bool m_modeFromTimeCodes = false;
    bool m_keepConstantTimeCodes = false;
    // The stream's original (raw) rate was chosen over the container's.
    bool m_originalRateChosen = false;
    // The video stream whose frame times are sampled, with what the time
    // code step then needs.
    struct SampledStream
    {
        QString input;
        QString videoId;
        QString mp4TrackId;
        QString mkvTrackId;
        bool mp4 = false;
        bool matroska = false;
        bool decided = false; // the mode is the bounded reads' verdict
        double topRate = 0;   // the top rate the sampled frames run at
        std::vector<double> firstSeconds; // the timing stage's run
    };
    SampledStream m_sampledStream;
    // The sound the listing may stand for (see describeSoundByListing).
    struct ListedSound
    {
        QString input;
        QString id;
        QString call; // the sound's own
        QStringList ids; // every sound's
        // The listing's output, then the other sounds' (empty: failed).
        QVector<CachedToolOutput> outputs;
        int pending = 0; // runs still going
        bool open = false;
        bool stageWaits = false; // the sound's stage goes on once decided
    };
    ListedSound m_listedSound;
    // The length of the Matroska file analysed, from mkvmerge's
    // identification (0: unknown); the frame times are sampled by it.
    double m_containerSeconds = 0;
    // mkvmerge's run started ahead has not ended yet: the stream timing
    // stage waits for it (m_timingStageWaits) to know its call.
    bool m_identificationPending = false;
    bool m_timingStageWaits = false;
    // The video stream (ffmpeg's number) whose frame times the stream
    // timing run reads along; -1: none, they get a run of their own.
    int m_sampleAlongStream = -1;
    bool m_sampleWithTimingRead = true;
    bool m_streamIdsFromTimingRead = true;
    // The stream timing stage runs first and its listing gives the stream
    // ids (m_idsFromListing); once tried, ffmpeg's report is read instead.
    bool m_idsFromListing = false;
    bool m_idsListingTried = false;
    // The grabber whose report the road waits for; reports of any other
    // (or of one released by an abort) are ignored.
    QPointer<TimeCodeGrabber> m_pendingGrabber;

    // stretch scan
    QHash<QString, QMap<int, double>> m_trackDurations;
    QHash<QString, QMap<int, double>> m_trackEndTimes;
    QMap<int, int> m_trackIdMap;
    QMap<int, QString> m_trackCodecs;
};
