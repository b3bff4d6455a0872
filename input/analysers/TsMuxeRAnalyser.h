#pragma once

#include "input/analysers/Analyser.h"
#include "input/analysers/PlaylistSelection.h"

#include <QHash>
#include <QStringList>

// Runs tsMuxeR on an input and reads the track listing it prints (tool path
// "tsMuxeR"; tsMuxeR gets the input path as its only argument).
//
// Audio stream analysis (every mode but 10; set the audio id first): the
// track whose "Track ID:" equals the audio id gives "audio_language",
// "audio_format", "audio_bitrate" (kbit/s), "audio_samplerate" (Hz),
// "audio_channels"; the chapter marks give "Chapter count",
// "Chapter selection" ("0-" + count) and "chapters"; always "Length",
// "Size" (MB of the listed clip files) and "audioID".
//
// Playlist mode (mode 10): start() gets " :*: "-joined .mpls paths (quoted
// or not); tsMuxeR runs on each in turn and every playlist it describes adds
// one selection entry to "SelectInfo" (entries joined by " :*: "):
//   <name>.mpls - <length> - Video: <WxH>/<type>; Chapters: <n>; Subtitle: <n>;
//   vCount: <n>; aCount: <n>[; Audio: <lang>/<type>, ...]; size: <MB>MB
// A failed playlist adds no entry and the chain goes on; the run fails
// (runFailed()) only when no playlist was described.
//
// Every start ends with one finished(). tsMuxeR outputs are not cached: each
// start runs the tool.
class TsMuxeRAnalyser : public Analyser
{
    Q_OBJECT
public:
    explicit TsMuxeRAnalyser(QObject *parent = nullptr);
    ~TsMuxeRAnalyser() override;

public slots:
    void start(QString input) override;

protected slots:
    void processFinished(const ToolProcess::Outcome &outcome) override;

protected:
    void analyseData() override;
    QString createCall(QString input) override;

private:
    // Audio id -> description ("<language>/<type>") of a playlist's
    // non-video tracks, in the order the tracks are listed.
    using TrackTable = PlaylistSelection::TrackDescriptions;

    void runTool();
    void runNextPlaylistOrFinish();
    void finishAnalysis();

    // audio stream analysis
    void analyseAudioStream();
    bool searchForAudioID(const QStringList &lines, const QString &line, int index);
    void setAudioLanguage(const QString &line);
    void setAudioFormat(const QStringList &lines, const QString &line, int &index);
    void setAudioBitrate(const QString &line);
    void setAudioSampleRate(const QString &line);
    void setAudioChannels(const QString &line);

    // both analyses
    void setLengthAndSize(const QString &text);
    double lengthByChapterInfo(const QString &text) const;
    void playlistFileSize(const QString &text, double &sizeMB, double &initialDuration) const;

    // playlist mode
    void collectSelectionData();
    void collectTracks(const QString &text, QString &bestType, QString &bestResolution, TrackTable &tracks) const;
    void addTrack(const QString &trackId, const QString &streamType, const QString &resolution,
                  const QString &language, QString &bestType, QString &bestResolution, TrackTable &tracks) const;
    static bool isVideoFormat(const QString &streamType);
    void setSelectionData(const QString &input, const QString &resolution, const QString &type,
                          const QString &length, const QString &size, const TrackTable &tracks, int chapters,
                          int subtitles, int videoCount, int audioCount);

    QStringList m_pendingInputs;
    int m_describedPlaylists = 0;
};
