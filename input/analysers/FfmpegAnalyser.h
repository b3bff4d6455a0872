#pragma once

#include "input/analysers/Analyser.h"

#include <QHash>
#include <QStringList>

// Runs ffmpeg on an input without naming an output, so that ffmpeg prints its
// report on the input (error output) and stops, and reads stream facts from
// that report. Tool path: "ffmpeg". Modes:
//  0  video analysis of a media file: "video_length", "video_format",
//     "video_width", "video_height", "video_aspectRatio", "video_fps",
//     "video_framecount", "video_bitrate" of the video stream the video id
//     (setVideoID) names: its place among the video streams counted from 0,
//     or its packet id; the first video stream without an id or a match;
//  1  audio only: "audio_format", "audio_samplerate", "audio_channels",
//     "audio_bitrate", "audio_count";
//  3  stream-id mapping: videoIndexMapping(), mplayerIdMapping(),
//     audioIndexMapping(), mediaInfoIndexMapping(), ffmpegVideoCount(),
//     isRawVideo();
//  4  usable playlists of a Blu-ray disc folder: "usableMpls" (full paths
//     joined by " ### ");
//  10 playlist selection texts for " :*: "-joined (quoted) .mpls paths, one
//     ffmpeg run per playlist: "SelectInfo" (one entry per playlist that
//     ffmpeg reported on, joined by " :*: ");
//  any other mode: the video and the audio keys.
// ffmpeg exits with 1 after its report ("At least one output file must be
// specified"); that is its normal analysis end and is accepted.
struct StreamTimings;

class FfmpegAnalyser : public Analyser
{
    Q_OBJECT
public:
    explicit FfmpegAnalyser(QObject *parent = nullptr);

    QHash<QString, QString> videoIndexMapping() const { return videoffmpegIDToVideoIndexIdMapping; }
    QHash<QString, QString> mplayerIdMapping() const { return ffmpegIDToMplayerID; }
    QHash<QString, QString> audioIndexMapping() const { return audioffmpegIDsToAudioIndexMapping; }
    QHash<QString, QString> mediaInfoIndexMapping() const { return ffmpegIDToMediaInfoIndex; }
    // Per video stream id (mode 3), the turn its track asks for when shown:
    // "90", "180" or "270" degrees clockwise; streams shown as stored are
    // not listed.
    QHash<QString, QString> videoRotations() const { return m_videoRotations; }
    int ffmpegVideoCount() const { return m_videoCount; }
    bool isRawVideo() const { return m_rawVideo; }

    // The stream-id mapping of mode 3 without a run of its own, from the
    // streams ffprobe listed (StreamTimingAnalyser): read from the lines
    // ffmpeg's report gives those streams. Only for containers that name
    // every stream in their header and group none in programs (Matroska,
    // MP4/MOV, AVI), where both tools list the same streams in the same
    // order; false for any other, or where ffprobe reported an error
    // (ffmpeg's report, which may say more, is then read).
    bool mapStreamsOf(const StreamTimings &timings);

signals:
    // No video size was found in the report (every mode but 1, 4 and 10).
    void redoAnalyse(QString input);

public slots:
    void start(QString input) override;

protected slots:
    void processFinished(const ToolProcess::Outcome &outcome) override;

protected:
    void analyseData() override;
    QString createCall(QString input) override;
    bool exitCodeAccepted(int exitCode) const override;

private:
    void runTool();
    void finishAnalysis();

    // report lines
    void analyseLine(const QString &line);
    void setLength(const QString &line);
    void setVideoFormat(const QString &line);
    void setResolution(const QString &line);
    void setAspectRatio(const QString &line);
    void setFrameRateAndCount(const QString &line);
    void setBitrate(const QString &line);
    void setAudioFormat(const QString &line);
    void setSampleRate(const QString &line);
    void setChannels(const QString &line);
    void setAudioBitrate(const QString &line);
    void addAudioId(const QString &line);

    // stream-id mapping (mode 3)
    void clearMapping();
    void grabMapping(QString line);
    void countStream(bool audio, bool video, const QString &line);
    void setFFMpegMapping(const QString &idPart, bool audio, bool video);
    void grabFFmpegIDToMplayerIdMapping(const QString &id, const QString &idPart, int bracketPos);
    bool grabRotation(const QString &line);

    // Blu-ray (modes 4 and 10)
    void grabUsableMpls(const QStringList &lines);
    void buildSelectMplsInfo(const QString &data);
    // audioDescriptions: per audio stream id, in the order of the streams.
    void setSelectionData(const QString &input, const QString &bestResolution, const QString &bestFormat,
                          const QString &duration, const QStringList &audioDescriptions, int subtitleCount,
                          int videoCount, int audioCount);

    double m_duration = 0;
    QStringList m_audioIds;
    int m_audioStreamNumber = -1;
    int m_videoStreamNumber = -1;
    QHash<QString, QString> videoffmpegIDToVideoIndexIdMapping;
    QHash<QString, QString> ffmpegIDToMplayerID;
    QHash<QString, QString> audioffmpegIDsToAudioIndexMapping;
    QHash<QString, QString> ffmpegIDToMediaInfoIndex;
    QHash<QString, QString> m_videoRotations;
    QString m_lastVideoId; // the video stream whose side data lines follow
    bool m_rawVideo = false;
    int m_videoCount = 0;
    QStringList m_pendingInputs;
    int m_processedInputs = 0;
    int m_describedPlaylists = 0; // mode 10: playlists with an entry
    bool m_encrypted = false;
    QString m_selectedVideoLine; // mode 0: the report line of the video id's stream
};
