#pragma once

#include "core/process/ToolProcess.h"

#include <QFile>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <vector>

class QTemporaryDir;

// Obtains the frame times of a video stream: runs the extractor that fits
// the input's container (mkvextract for Matroska, mp4fpsmod for MP4,
// FLVExtractCL for Flash video; one grabber per extractor, created with its
// tool path), lets it write a version 2 timecode file into a private
// temporary folder of the run, reads that file back and removes the folder.
// A grabber set to read any container runs ffmpeg instead, which lists the
// stream's packets with their times; their presentation times, in order,
// become the version 2 text.
//
// Every grabTimeCodes() ends with exactly one finished(message): an empty
// message on success, otherwise an error text (missing input, no extractor
// for the input, missing tool, a tool that cannot start, crashes, fails or
// stays silent longer than timeout(), an unreadable or unusable file).
// stop() ends a run early, with its one finished() (an error text) sent at
// once. The list is emptied when a run starts, so a failed run never leaves the
// times of an earlier one behind. A call while a run is going on is refused
// with an ERROR and ends nothing.
//
// The file is read in slices of a few milliseconds from the event loop, each
// line parsed once into its time, so a long list never holds up the thread
// the grabber lives on; finished() comes when all of it is read.
//
// Afterwards: timeCodesText() (a complete "# timecode format v2" text),
// frameTimes() (its times in milliseconds), timeCodeCount() (lines including
// the header), isVariable(), averageFps(), and input() and videoId() of the
// run, by which the caller finds its stream again.
class TimeCodeGrabber : public QObject
{
    Q_OBJECT
public:
    TimeCodeGrabber(QObject *parent, const QString &toolPath);
    ~TimeCodeGrabber() override;

    void setMkvVersion(const QString &version);
    // Frame count for turning a version 1 file into version 2.
    void setFrameCount(int frameCount);
    // The tool is ffmpeg, which reads the times of any container; the track
    // is then ffmpeg's stream number (the first video stream when empty).
    void setReadsAnyContainer(bool on) { m_anyContainer = on; }
    bool readsAnyContainer() const { return m_anyContainer; }

    // input: the media file; videoId: the caller's stream id, kept for it;
    // track: the Matroska track number (a number; only used for Matroska);
    // folder: where the run's private temporary folder is made (the system's
    // temporary folder when empty).
    void grabTimeCodes(const QString &input, const QString &videoId, const QString &track, const QString &folder);

    QString timeCodesText() const;
    const std::vector<double> &frameTimes() const { return m_times; }
    // The times' steps vary (isVariableFrameTimes).
    bool isVariable() const;
    int timeCodeCount() const { return m_timeCodeCount; }
    int lineCount() const { return m_timeCodeCount; } // the name the input collection uses
    // Frames per second over the intervals between the times, truncated to
    // one decimal ("25", "23.9"); empty after an ERROR when nothing is loaded
    // or the times span no time.
    QString averageFps() const;
    QString input() const { return m_input; }
    QString videoId() const { return m_videoId; }

    bool isRunning() const { return m_process != nullptr || m_sliceTimer.isActive(); }
    // The last run's tool was stopped from outside: the program is ending.
    bool runStopped() const { return m_runStopped; }
    // Longest silence of the extractor before it is stopped; 0 disables.
    void setTimeout(int milliseconds) { m_timeoutMs = qMax(0, milliseconds); }
    int timeout() const { return m_timeoutMs; }

signals:
    void finished(QString message = QString());

public slots:
    // Ends a running extraction: the tool is killed, the run's private
    // folder removed, and the run's finished() comes from here with an error
    // text. Nothing happens when no run is going on.
    void stop();

private:
    enum class Container { Matroska, Mp4, Flv, Any };

    void extract(Container container, const QString &input, QString track, const QString &folder);
    void processFinished(const ToolProcess::Outcome &outcome);
    void handleMkvextractLines(const QStringList &lines);
    // Ends the run: the process and the private folder go, then finished().
    void finishRun(const QString &message);
    void releaseProcess();
    // Opens the file the extractor wrote and reads it in slices; the run
    // ends when the last slice is read (or with the error text).
    void startReading();
    void readSlice();
    void readLine(const QString &line);
    // The error text of a finished list, empty when it is usable.
    QString endReading();
    void resetTimes();

    int m_frameCount = 0;
    bool m_anyContainer = false;
    QString m_toolPath;
    QString m_timeCodeFile;
    ToolProcess *m_process = nullptr;
    QString m_input;
    // The list read: its text, its times and how its lines were written.
    QString m_text;
    std::vector<double> m_times;
    bool m_headerRead = false;
    bool m_versionOne = false;
    int m_decimalLines = 0;
    double m_tickSeconds = 0; // ffmpeg's time base of the listed packets
    QFile m_reading;
    QTimer m_sliceTimer;
    int m_written = -1; // times of a packet list already in the text; -1 while reading
    QString m_videoId;
    QString m_mkvVersion;
    int m_timeCodeCount = 0;

    std::unique_ptr<QTemporaryDir> m_runFolder;
    int m_timeoutMs = 180000;
    bool m_runStopped = false;
    QString m_toolName;
};
