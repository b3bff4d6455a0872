#pragma once

#include "input/analysers/Analyser.h"

#include <QStringList>

#include <memory>

class QTemporaryDir;

// Runs MediaInfo on one input and turns its text output into result keys.
// Tool paths: "MediaInfo" (required), "FrameCounter" (raw video streams, an
// absolute path; see setRawVideo; without it ffprobe beside "ffmpeg", or on
// the search path, counts the pictures) and "tempPath" (playlist mode; the private
// folder of a run is made below it, or below the system's temporary folder).
//
// Modes (setMode) and what the creator reads afterwards:
//  0  VideoMode: the video stream setStreamNumber() names (0 = first):
//     "video_format", "video_width", "video_height", "video_originalwidth",
//     "video_originalheight", "video_aspectRatio", "video_orgaspectRatio",
//     "video_fps", "video_orgfps", "video_framecount", "video_length",
//     "video_bitrate", "video_interlace", "video_frameratemode",
//     "video_delay", "video_cc", "video_muxingmode", "video_color",
//     "video_colorspace", "video_colorPrimes", "video_colorTransfer",
//     "video_colorMatrix", "video_profile", "video_bitDepth", "video_settings",
//     "video_libary", "video_language", "video_title", "video_needsYUY2",
//     "video_noX264", "mp4ID", "container_length" (seconds),
//     "parent_application", "tag_<Matroska tag name>", and the chapter keys
//     "Chapter count", "Chapter selection", "chapters" (entries
//     "time :*: name" joined by " ### "). notEnoughData() tells that MediaInfo
//     knew too little and another analyser should take over. When the output
//     holds nothing for videoID() the run ends with remove("video", id)
//     instead of finished().
//  1  AudioMode: the audio stream setStreamNumber() names: "audio_format",
//     "audio_codec", "audio_channels", "audio_channelMapping",
//     "audio_bitrate" (kbit/s), "audio_length" (seconds), "audio_language"
//     (two letters), "audio_samplerate", "audio_bitDepth", "audio_dialNorm",
//     "audio_delay" (ms relative to video, "0" when none), "audio_delayOnly",
//     "audio_title", "audio_muxingmode", "warning", "mp4ID", and the container
//     keys of mode 0.
//  2  InterlacingMode: "video_interlace", "video_aspectRatio".
//  3  SubtitleMode: "Subtitle count" and "Subtitles" (records
//     "kind id,language,id,stream order,codec" joined by " ### "), read
//     from the full report of modes 0 and 1, so that the same run serves.
//  4  ChapterMode: the chapter keys of mode 0.
//  5  PlaylistSourceMode: "playlistItems" (MediaInfo's source list).
//  10 PlaylistSelectionMode: for " :*: "-joined (quoted) .mpls paths,
//     "SelectInfo" (one entry per playlist, joined by " :*: ").
//  11 VideoIdMode: "video_id", "video_ids" (joined by " ### "; only the
//     longest stream's id with setOnlyLongestId).
// Every start ends with exactly one finished() (or, in mode 0, remove());
// a failed run (runFailed()) also sets notEnoughData().
class MediaInfoAnalyser : public Analyser
{
    Q_OBJECT
public:
    enum Mode {
        VideoMode = 0,
        AudioMode = 1,
        InterlacingMode = 2,
        SubtitleMode = 3,
        ChapterMode = 4,
        PlaylistSourceMode = 5,
        PlaylistSelectionMode = 10,
        VideoIdMode = 11
    };

    explicit MediaInfoAnalyser(QObject *parent = nullptr);
    ~MediaInfoAnalyser() override;

    void setStreamNumber(int number);
    // The audio stream whose MediaInfo id is this container id (a transport
    // stream's PID, a program stream's stream id) is read instead of the
    // numbered one, where a section names it: MediaInfo orders the streams
    // of some containers otherwise than ffmpeg. -1: by number.
    void setContainerId(int id) { m_containerId = id; }
    void setOnlyLongestId(bool onlyLongest);
    void setRawVideo(bool rawVideo);
    bool notEnoughData() const { return m_notEnoughData; }
    // The same flag under the name the information collection reads.
    bool needsFfmpeg() const { return m_notEnoughData; }

public slots:
    void start(QString input) override;

protected slots:
    void processFinished(const ToolProcess::Outcome &outcome) override;
    // The end of a MediaInfo run over one playlist item whose output is
    // "%"-separated fields (frame count and length, or the audio length),
    // added to the totals so far.
    void playlistFinished(const ToolProcess::Outcome &outcome);
    void frameCounterFinished(const ToolProcess::Outcome &outcome);
    void handleFrameCounterOutput();

protected:
    void analyseData() override;
    QString createCall(QString input) override;
    void collectData() override;

    // Line readers, one line of the selected video or audio section each.
    void readVideoLine(const QString &line);
    void readAudioLine(const QString &line);
    void setScanType(const QString &scan);
    QString adjustAspectRatioForDVD(const QString &par, const QString &standard);
    void setAudioFormat(const QString &format);
    void finishVideoValues();
    void lookForHeaderProblems(const QString &output);

    // Sections of MediaInfo's --Full output.
    enum class StreamKind { Video, Audio };
    QString selectRelevantData(QString text);
    QString selectRelevantAVData(const QString &text, StreamKind kind);
    void findMP4ID(StreamKind kind);
    void setVideoIdFromLine(const QString &line);

    // Store helpers: the value of a line is what follows its first ":".
    void setValueIfUnset(const QString &key, const QString &line);
    bool setIfPrefixed(const QString &line, const QString &label, const QString &key);
    // The same, only while the key holds nothing.
    bool setIfPrefixedAndEmpty(const QString &line, const QString &label, const QString &key);

private:
    // The input is one DVD VOB file (VTS_nn_n.VOB).
    bool isSingleVob() const;
    QString buildMediaInfoCall(const QString &input);
    QString modeArgument() const;
    void finishAnalysis();
    // Ends a run whose MediaInfo command could not be built.
    void failEmptyCall();
    void logPlaylistRemovalFailure();

    // common pre-step, container, chapters, audio
    void readCommonInfos(const QString &text);
    void readContainerInfos();
    void readChapters();
    void readAudio();
    // video, subtitles, interlacing
    void readVideoMode();
    void readVideo(const QString &text);
    void failNoVideoData();
    // The subtitle mode's reading of the full report (readSubtitles on its
    // text streams' records).
    void readSubtitleReport();
    void readSubtitles(const QString &recordText);
    void readInterlacingAndAspect();
    void reportMissingVideoValues();

    // video line chain
    bool readVideoColourLines(const QString &line);
    bool readVideoTimingLines(const QString &line);
    bool readVideoLengthAndBitrate(const QString &line);
    bool readVideoPictureLines(const QString &line);
    bool readVideoRateLines(const QString &line);
    bool readVideoFormatLine(const QString &line);
    void readCommercialName(const QString &line);
    void readVideoCodecId(const QString &line);
    void setBitrate(const QString &line);
    bool readDimension(const QString &line);
    bool readFrameCount(const QString &line);
    bool readPixelAspectRatio(const QString &line);
    void setFrameRate(const QString &line, bool original);
    void readScanOrder(const QString &line);
    bool checkNtscDvdPar(double par) const;

    // audio line chain
    void readAudioChannels(const QString &line);
    void readChannelPositions(const QString &line);
    void readAudioBitrate(const QString &line);
    void readAudioDuration(const QString &line);
    void setAudioLanguage(const QString &line);
    void readAudioFormat(const QString &line);
    void readAudioFormatProfile(const QString &line);
    void readAudioSbr(const QString &line);
    void readAudioCodec(const QString &line);

    // video post-pass
    double videoLengthSeconds() const;
    void readFlvFrameRate();
    bool handleEmptyFrameCount(double lengthSeconds, bool flv);
    void discardThousandFps();
    void checkFrameCount(double lengthSeconds);
    bool isFlvInput() const;

    // video ids (mode 11)
    void lookForVideoIds();
    void lookForVideoIdsOfSeveralStreams(const QString &text);

    // Blu-ray playlists (mode 10)
    QStringList copyPlaylistsToTemp(const QString &input);
    bool removeCopiedPlaylists();
    void collectBlurayInfos();
    QString cutPlaylistPart(const QString &playlist, const QString &nextPlaylist) const;
    void createSelectionFor(const QString &playlist, const QString &part);

    // frame counter
    bool needsFrameCounter(const QString &input) const;
    void startFrameCounter();
    bool startPictureCount();
    void readFrameCounterLines(const QStringList &lines);
    void runMediaInfoAfterFrameCounter();

    int m_streamNumber = 0;
    int m_containerId = -1;
    bool m_notEnoughData = false;
    bool m_onlyLongestId = false;
    bool m_rawVideo = false;
    QStringList m_copiedPlaylists;
    std::unique_ptr<QTemporaryDir> m_playlistFolder;
    QString m_playlistCacheKey;
    bool m_frameCounterRunning = false;
    // ffprobe counts the pictures where FrameCounter is not installed.
    bool m_countedByFfprobe = false;
    // The rate of a raw stream's sequence header as ffprobe reads it: MediaInfo
    // guesses another from the first pictures' sizes where B-frames come.
    double m_rawStreamRate = 0;
    int m_frameCounterReadUpTo = 0;
};
