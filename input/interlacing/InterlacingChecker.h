#pragma once

#include "core/CommandText.h"
#include "input/interlacing/InterlacingVerdict.h"
#include "input/interlacing/ToolRun.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class ContainerNode;
class GlobalDataModel;

// Finds out whether the video stream of the current input is progressive,
// interlaced, telecined, field-blended or a mix. It runs mplayer twice over
// the same stretch of the input with the pullup filter in verbose mode, first
// "pullup", then "pp=lb,pullup" (a linear-blend deinterlace in front), counts
// the filter's "affinity", "breaks" and "duration" lines and turns the two
// passes into a verdict (InterlacingVerdict.h). The report goes to the log,
// the verdict out with finished().
//
// One checker lives for the whole run of the program (the main window owns
// it); the filtering area starts a check with analyse() and reads the result
// from finished(QString). The input's frame rate and frame count come from
// the filtering area too, handed over by the owner through setFrameRate()
// and setFrameCount(), so that this folder never reads the filtering model. Only one check runs at a time; everything happens
// on the GUI thread.
//
// Every analyse() ends with exactly one finished(): the verdict when both
// passes ran; "progressive" when the whole input was analysed but mplayer
// printed fewer filter lines than half the input's frames; an empty text when
// the check cannot start or fails (mplayer missing or not startable, a crash,
// a non-zero exit, no filter line at all in a pass, or no output for longer
// than timeout()). A failed check gives no verdict.
class InterlacingChecker : public QObject
{
    Q_OBJECT
public:
    explicit InterlacingChecker(QObject *parent);
    ~InterlacingChecker() override;

    bool isRunning() const { return m_pass != 0; }

    // percentage: share of the input to analyse (0 or 100: all of it);
    // videoDelay: the stream's initial video delay in milliseconds, as text.
    void analyse(double percentage, const QString &videoDelay);

    // Seconds of input the passes cover; 0 means the whole input.
    int analysedSpan();
    // The calculation report of two passes, read with the frame rate set by
    // setFrameRate().
    QString calculate(const PassStatistics &first, const PassStatistics &second, int n);

    // How long mplayer may print nothing before it counts as hung.
    void setTimeout(int milliseconds) { m_timeoutMs = qMax(0, milliseconds); }
    int timeout() const { return m_timeoutMs; }

signals:
    void finished(QString result);

public slots:
    void setCurrentContainer(ContainerNode *container);
    void setGlobalData(GlobalDataModel *globalModel);
    // The input's frame rate (the filtering area's "framerate"); 0 when unknown.
    void setFrameRate(double frameRate) { m_frameRate = frameRate; }
    // The input's frame count (the filtering area's "inputFrameCount"); 0 when
    // unknown, which keeps the too-little-output rule from applying.
    void setFrameCount(int frameCount) { m_frameCount = frameCount; }

private:
    CommandText::Command passCommand() const;
    void mplayerFinished(const ToolProcess::Outcome &outcome);
    void startPass();
    void releaseProcess();
    void handleLines(const QStringList &lines);
    void showPosition(const QString &line);
    void evaluatePass();
    // Back to idle, then finished(result).
    void endCheck(const QString &result);
    bool isCurrentProcess(QObject *sender) const;

    ToolProcess *m_process = nullptr;
    QString m_input;
    int m_pass = 0;
    QStringList m_lines;
    PassStatistics m_firstPass; // with the first pass's affinity and break texts
    QElapsedTimer m_passTimer;
    double m_percentage = 100.0;
    double m_length = 0;
    double m_analysedLength = 0;
    QPointer<ContainerNode> m_container;
    QPointer<GlobalDataModel> m_globalModel;
    double m_frameRate = 0.0;
    int m_frameCount = 0;
    int m_endOffset = 0;
    QString m_inputName;

    // What the running check analyses, fixed when it starts, so that a new
    // current container cannot change the input between the two passes.
    QString m_mplayerPath;
    QString m_checkInput;
    bool m_isDvd = false;
    QString m_shownInput;
    int m_span = 0;
    int m_timeoutMs = ToolRun::defaultTimeoutMs;
    QString m_lastTitle;
    QString m_lastPosition;
};
