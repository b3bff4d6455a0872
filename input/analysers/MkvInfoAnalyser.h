#pragma once

#include "input/analysers/Analyser.h"

#include <QHash>
#include <QMap>

// Runs "mkvinfo -v" on a Matroska input (tool path "mkvinfo") and reads the
// element listing block by block: per track number the codec ID, the track
// ID that mkvmerge and mkvextract use, the summed duration of its frames and
// the end of its last block. The analysed video track (setTrackNumber) takes
// its frame duration from the frame rate given with setStreamFps, and its
// frames drive the progress reports (none while the frame count is 0).
//
// Both listing forms are read: the older one ("SimpleBlock (key, track
// number 1, 1 frame(s), timecode 0.023s = ...)", "Default duration:
// 40.000ms (...)", "Block duration: 33.000ms") and today's ("Simple block:
// key, track number 1, 1 frame(s), timestamp 00:00:00.023000000", durations
// as clock times).
//
// Creator's order: setToolPath("mkvinfo", path), setTrackNumber,
// setFrameCount, setCache, setStreamFps, connect finished(), start(input).
// The results are the four maps; nothing goes into value().
class MkvInfoAnalyser : public Analyser
{
    Q_OBJECT
public:
    explicit MkvInfoAnalyser(QObject *parent = nullptr);

    void setTrackNumber(const QString &trackNumber);
    void setFrameCount(int frameCount);
    // Rates close to an NTSC rate are snapped to it (23.99 -> 24000/1001).
    // A rate of 0 or less keeps the frame duration the file declares.
    void setStreamFps(double fps);
    double frameDuration() const { return m_frameDuration; }

    // Track number -> summed frame durations (ms).
    QMap<int, double> trackDurations() const { return m_trackDurations; }
    // Track number -> end of its last block (s).
    QMap<int, double> trackEndTimes() const { return m_trackEndTimes; }
    // Track number -> track ID for mkvmerge and mkvextract.
    QMap<int, int> trackIdMap() const { return m_trackIdMap; }
    // Track number -> codec ID ("V_MPEG4/ISO/AVC", "A_AC3", ...).
    QMap<int, QString> trackBlockInfo() const { return m_codecIds; }

protected slots:
    void collectData() override;

protected:
    void analyseData() override;
    QString createCall(QString input) override;
    bool exitCodeAccepted(int exitCode) const override;

private:
    struct ParseState
    {
        bool inBlocks = false;
        int currentTrack = 0;
        int blockCounter = -1;
        int analysedTrack = 0;
        QHash<int, double> defaultDurations; // ms per frame
    };

    void readHeaderLine(const QString &line, ParseState &state);
    void readDefaultDurationLine(const QString &line, ParseState &state);
    void readBlockLine(const QStringList &lines, const QString &line, int &index, ParseState &state);
    void addBlock(double seconds, int track, double defaultDuration, int frames, const ParseState &state);
    void reportBlockProgress(int frames, ParseState &state, const QString &text);

    int m_frameCount = 0;
    QMap<int, double> m_trackDurations;
    QMap<int, double> m_trackEndTimes;
    QMap<int, int> m_trackIdMap;
    QMap<int, QString> m_codecIds;
    int m_collectedFrames = 0;
    double m_fileDefaultDuration = 0;
    double m_frameDuration = 0;
    int m_scannedOutput = 0; // characters of m_outData already counted for progress
};
