#pragma once

#include "input/analysers/Analyser.h"

#include <QMap>

// Runs mkvmerge's identification of a Matroska input (tool path "mkvmerge")
// and reads which audio and which subtitle track carry the default and the
// forced flag, and the attachments.
//
// codecDelays(): each audio track's codec delay in nanoseconds (Opus's
// pre-skip), by the same track numbers, where the track names one. ffprobe
// times such a track that much before its first block, while an extraction
// keeps the block's time and players start the sound there.
//
// Today's mkvmerge identifies with "-J" (JSON: "default_track",
// "forced_track", "attachments"); the older text form ("Track ID 1: audio
// (A_AC3) [default_track:1 forced_track:0]", "Attachment ID 1: type '...',
// size N bytes, file name 'x.ttf'") is read as well.
//
// Track numbers are the track IDs mkvmerge prints, plus 1 when the mkvtoolnix
// version number is above 520 (mkvToolsCountTracksFromZero); -1 when no track
// of the kind carries the flag; a later flagged track replaces an earlier one.
//
// attachments(): entries "<id>:*,*:<file name>" joined by " :*: ". File names
// are reduced to their base name; attachments of type
// application/octet-stream, and names that are empty, "." or "..", hold a
// list separator or cannot travel in a command text, are left out (LOG).
class MkvAnalyser : public Analyser
{
    Q_OBJECT
public:
    MkvAnalyser(QObject *parent, const QString &mkvVersion);

    int defaultAudioTrack() const { return m_defaultAudioTrack; }
    int forcedAudioTrack() const { return m_forcedAudioTrack; }
    int defaultSubtitleTrack() const { return m_defaultSubtitleTrack; }
    int forcedSubtitleTrack() const { return m_forcedSubtitleTrack; }
    QString attachments() const { return m_attachments; }
    // How many chapters the identification lists (0 in the older form).
    int chapterCount() const { return m_chapterCount; }
    QMap<int, qint64> codecDelays() const { return m_codecDelays; }

protected:
    void analyseData() override;
    QString createCall(QString input) override;
    bool exitCodeAccepted(int exitCode) const override;

private:
    enum class TrackKind { Audio, Subtitles, Other };

    bool readJson(const QString &text);
    void readTrackLine(const QString &line);
    void readAttachmentLine(const QString &line);
    void setTrackFlags(int trackId, TrackKind kind, bool isDefault, bool isForced);
    void addAttachment(const QString &id, const QString &type, const QString &fileName, const QString &description);

    int m_defaultSubtitleTrack = -1;
    int m_forcedSubtitleTrack = -1;
    int m_defaultAudioTrack = -1;
    int m_forcedAudioTrack = -1;
    QString m_mkvVersion;
    QString m_attachments;
    int m_chapterCount = 0;
    QMap<int, qint64> m_codecDelays;
};
