#pragma once

#include "input/analysers/Analyser.h"

#include <QVector>

#include <QHash>
#include <QStringList>

// Runs mplayer on one input without playing it ("-vo null -ao null -frames
// N", identification lines on) and reads its standard output. Tool path:
// "mplayer". Modes:
//  0  video analysis of a file or DVD title: "video_format", "video_width",
//     "video_height", "video_fps", "video_length", "video_framecount",
//     "video_aspectRatio", "video_bitrate", "av_synch";
//  1  audio analysis (setAudioID as a rule): "audio_count", "raw_audio",
//     "audio_format", "audio_bitrate", "audio_length", "audio_samplerate",
//     "audio_channels", "audio_language";
//  7  audio id grabbing: audioIDs(), mkvAudioIdMap(), "audio_id",
//     "canNotBeExtractedWithMPlayer";
//  8  video id grabbing: videoIDs(), mkvVideoIdMap(), "video_id";
//  11 Blu-ray title mode (input: an .mpls path): titleLengthMap(),
//     mplsTitleMap() (mplayer prints nothing that fills them);
//  any other mode: the keys of modes 0 and 1.
// A DVD title is addressed with setDvdInput(true), setTitle(n) and the DVD
// folder as input. Only the first part of a " :*: "-joined input is used.
class MplayerAnalyser : public Analyser
{
    Q_OBJECT
public:
    explicit MplayerAnalyser(QObject *parent = nullptr);
    ~MplayerAnalyser() override;

    void setTitle(const QString &title);
    void setDvdInput(bool dvdInput);
    // Frames mplayer decodes; a workaround for sources whose header lies.
    // Negative values count as 0.
    void setFrameCount(int frameCount);
    // Keep the grabbed audio ids when mplayer says the input has no sound.
    void setIgnoreAudioOnNoSound(bool ignore);

    // The names the information collectors use for the same setters.
    void setDVDInput(bool dvdInput) { setDvdInput(dvdInput); }
    void setWorkaroundFrames(int frameCount) { setFrameCount(frameCount); }
    void setIgnoreNoSound(bool ignore) { setIgnoreAudioOnNoSound(ignore); }

    QStringList audioIDs() const { return m_audioIds; }
    QStringList videoIDs() const { return m_videoIds; }
    // mplayer stream id -> Matroska track id.
    QHash<QString, QString> mkvAudioIdMap() const { return m_mkvAudioIdMap; }
    QHash<QString, QString> mkvVideoIdMap() const { return m_mkvVideoIdMap; }
    QHash<QString, QString> titleLengthMap() const { return m_titleLengthMap; }
    // The id of the one sound an id listing (mode 7) lists, where mplayer
    // opened its decoder: the listing then printed what a run with that id
    // asked prints. Empty where it lists several or opened none.
    QString playedAudioId() const;
    // Whether an id listing of a file with several sounds (it lists exactly
    // ids), which prints what the run of the sound it plays prints, opened
    // a sound decoder and plays none of the sounds whose own runs printed
    // others (every id but one): it then plays the one left. The runs' own
    // command lines and the addresses their decoders print tell no sound
    // apart.
    static bool listingPlaysNoneOf(const QString &listing, const QStringList &ids, const QVector<QString> &others);
    // What the last run printed, each channel as it came.
    CachedToolOutput output() const { return {m_outData, m_errData}; }
    QHash<QString, QString> mplsTitleMap() const { return m_mplsTitleMap; }

protected slots:
    void processFinished(const ToolProcess::Outcome &outcome) override;

protected:
    void analyseData() override;
    QString createCall(QString input) override;

private:
    enum class Direction { Audio, Video };

    QString prepareInput(const QString &input);
    QString checkMplayerPath() const;
    void sendStartLine();

    // identification lines (modes 0, 1 and others)
    static bool isSkippedLine(const QString &line);
    void countAudioStreams();
    void parseVideoLine(const QString &line);
    void readStatusLine(const QString &line);
    void readMovieAspect(const QString &line);
    void parseAudioLine(const QString &line);
    bool readAudioIdLine(const QString &line);
    bool readAudioStreamLine(const QString &line);
    bool readAudioInfoLine(const QString &line);
    void readAudioFormat(QString value);
    void readAudioCodec(QString value);
    void readAudioLanguage(const QString &line, const QString &marker);
    void channelsFromWords(const QString &line);
    void channelsFromLayout(const QString &line);

    // stream ids (modes 7, 8) and Blu-ray titles (mode 11)
    void grabIds(Direction direction);
    void addGrabbedId(Direction direction, const QString &line, const QString &marker);
    void dropAudioIdsOnNoSound(const QString &line);
    void removeCoverArtIds(const QString &line);
    void addMkvIdMapping(Direction direction, const QString &line, const QString &trackMarker);
    void finishAudioIdGrabbing();
    void checkBlurayTitles();

    bool m_dvdInput = false;
    QString m_title;
    QHash<QString, QString> m_mkvVideoIdMap;
    QHash<QString, QString> m_mkvAudioIdMap;
    QHash<QString, QString> m_titleLengthMap;
    QHash<QString, QString> m_mplsTitleMap;
    double m_fps = 25.0;
    bool m_retryPending = false;
    QStringList m_videoIds{QString()};
    QStringList m_audioIds{QString()};
    qint32 m_frameCount = 0;
    bool m_ignoreAudioOnNoSound = true;
    bool m_isMatroska = false;
    bool m_isOgg = false;
    bool m_isTransportStream = false;
    bool m_isWmv = false;
    bool m_isMp4 = false;
    // analyseData asked for the one audio id retry; it starts once the
    // current run is done with.
    bool m_retryRequested = false;
};
