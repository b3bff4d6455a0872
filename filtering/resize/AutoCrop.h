#pragma once

#include "filtering/resize/AutoCropCalls.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QVector>

#include <memory>

class ModelGuiMediator;
class StreamNode;
class ToolProcess;

// Finds the black borders of a video stream: mplayer's cropdetect filter runs
// over chosen parts of the input, one mplayer after another at idle priority,
// and the rectangle that holds every accepted crop line is written to
// "cropWidth", "cropXpos", "cropHeight" and "cropYpos" through the mediator.
//
// One object serves one detection. analyse() returns at once; the end always
// comes as exactly one finished(enable), also on failure and abort. enable is
// false only when analyse() refused to start (before enableTheGui(false)
// locked the GUI); resultApplied() tells whether a result reached the model.
// The receiver of finished() deletes the object with deleteLater.
class AutoCrop : public QObject
{
    Q_OBJECT
public:
    AutoCrop(QObject *parent, const QString &mplayerPath, int framesToAnalyse, double minCropWidthMult,
             double minCropHeightMult, int sections, bool classicScan, bool iFrameOnly);
    ~AutoCrop() override;

    void analyse(ModelGuiMediator *mediator, StreamNode *stream);
    // Stops the running mplayer; the detection then ends without a result.
    void abort();

    bool isRunning() const { return m_running; }
    bool resultApplied() const { return m_applied; }

signals:
    void finished(bool enable);
    void enableTheGui(bool enable = false);

private:
    void startNextCall();
    void handleLines(const QStringList &lines);
    void callFinished();
    void applyResult();
    void end(bool enable);
    void releaseProcess();

    ModelGuiMediator *m_mediator = nullptr;
    ToolProcess *m_process = nullptr;
    QString m_mplayerPath;
    int m_framesToAnalyse;
    double m_minCropWidthMult;
    double m_minCropHeightMult;
    int m_sections;
    bool m_classicScan;
    bool m_iFrameOnly;

    int m_frameCount = 0;
    int m_width = 0;
    int m_height = 0;
    int m_minWidth = 48;
    int m_minHeight = 48;
    QVector<CommandText::Command> m_calls;
    std::unique_ptr<CropAreaCollector> m_collector;
    QElapsedTimer m_callTime;
    QElapsedTimer m_runTime;
    bool m_running = false;
    bool m_applied = false;
    bool m_budgetStop = false;
};
