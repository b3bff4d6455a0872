#pragma once

#include "core/CommandText.h"
#include "input/interlacing/ToolRun.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class GlobalDataModel;
class VidraxModel;

// Lists the frame numbers of the key frames of the current video stream, so
// that cuts can be placed on key frames. A DVD title is read by mplayer,
// which decodes only key frames and prints a marker for each; every other
// input, Blu-ray playlists included, by ffmpeg's select filter, which logs
// every frame with its picture type at log level debug.
//
// One extractor lives for the program's whole run (the main window owns it).
// Every analyse() ends with exactly one finished(): the key frames' numbers
// as decimal texts in the order the tool reported them, or an empty list
// when the listing failed (the tool could not start, crashed, exited with an
// error, printed nothing for longer than timeout()) or found nothing. While
// the tool runs the interface is locked ("disableGui"); every end of a
// listing that locked it sends exactly one "enableGui".
class KeyFrameExtractor : public QObject
{
    Q_OBJECT
public:
    // mainModel is the input tab's model ("DVDSupport", "BluraySupport",
    // "currentSourceTitle", "input", "videoAngle"); globalModel gives the
    // tool paths "mplayer" and "ffmpeg" and "dvdNavInsteadOfDVD".
    KeyFrameExtractor(QObject *parent, VidraxModel *mainModel, GlobalDataModel *globalModel);
    ~KeyFrameExtractor() override;

    // Starts a listing of the stream in input; streamId is only logged,
    // frameCount serves the progress display. A listing still running is
    // ended first (with its own finished()).
    void analyse(const QString &input, const QString &streamId, int frameCount);

    bool isRunning() const { return m_process != nullptr; }

    // How long the tool may print nothing before it counts as hung.
    void setTimeout(int milliseconds) { m_timeoutMs = qMax(0, milliseconds); }
    int timeout() const { return m_timeoutMs; }

signals:
    void finished(QStringList keyframes);

private:
    void processFinished(const ToolProcess::Outcome &outcome);
    // The configured path of "mplayer" or "ffmpeg"; empty, after an ERROR,
    // when it is not set or names no program.
    QString toolPath(const QString &tool) const;
    CommandText::Command mplayerCommand() const;
    CommandText::Command ffmpegCommand() const;
    void handleLines(const QStringList &lines);
    void handleMplayerLine(const QString &line);
    void handleFfmpegLine(const QString &line);
    void showProgress(int frame);
    // Unlocks the interface, clears the progress and emits finished(keyframes).
    void endListing(const QStringList &keyframes);
    void releaseProcess();

    QPointer<VidraxModel> m_mainModel;
    QPointer<GlobalDataModel> m_globalModel;
    QString m_input;
    QString m_streamId = QStringLiteral("1");
    ToolProcess *m_process = nullptr;
    int m_frameCount = 0;
    bool m_ffmpegMode = false;
    bool m_mplayerMode = false;

    // The output is read line by line as it arrives; only what the reading
    // needs is kept.
    bool m_receivedAny = false;
    QStringList m_keyFrames;
    bool m_markerPending = false; // an mplayer key-frame marker waits for its status line
    bool m_seenNonZeroFrame = false;
    int m_selectFrame = -1; // ffmpeg's select record whose picture type is still to come
    bool m_sawSelectLine = false;
    int m_shownPercent = -1;
    bool m_guiLocked = false;
    int m_timeoutMs = ToolRun::defaultTimeoutMs;
};
