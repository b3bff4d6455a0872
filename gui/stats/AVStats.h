#pragma once

#include "input/maintab/InputStatisticsView.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class ContainerNode;
class MainTabModel;
class MessageText;
class QLabel;
class StreamNode;

namespace Ui {
class AVStatsClass;
}

// The statistics panel beside the input tab's controls: what the analysis
// found for the selected video and audio stream of the current container;
// a side without a shown stream (no input, none selected) shows nothing. A
// value the analysis lacks for a shown stream reads "?".
// It keeps "frameCount", the range of "videoAngle" and the selection texts
// of MainTabModel in step with the shown video stream.
//
// The main window creates it with the model and hands it to the input tab,
// which places it (widget()), binds its frame-count and stretch labels to
// the model and drives it. It never owns an input: containers and streams
// are the tab's.
class AVStats : public QWidget, public InputStatisticsView
{
    Q_OBJECT
public:
    AVStats(QWidget *parent, MainTabModel *model);
    ~AVStats() override;

    // Keeps a copy of the list; the containers stay the caller's.
    void setInputs(const QList<ContainerNode *> &inputs);
    // Shows nothing by itself; may be null.
    void setCurrentContainer(ContainerNode *container) override;
    // 0-based indexes into the current container's stream lists.
    void showVideoStream(int index) override;
    void showAudioStream(int index) override;
    void clearVideoStats() override;
    void clearAudioStats() override;
    void resetInfos() override;
    // Also empties the model's audio and subtitle choices.
    void resetAll() override;

    QLabel *getFrameCountLabel() const;
    // The audio side's stretch label, which follows "stretchLabel".
    QLabel *getStretchLabel() const;

    // --- as the input tab holds it ---
    QWidget *widget() override { return this; }
    QLabel *videoFrameCountLabel() override { return getFrameCountLabel(); }
    QLabel *stretchLabel() override { return getStretchLabel(); }
    void setInputs(QList<ContainerNode *> *inputs) override;

signals:
    // 1: the angle selector is not needed; 0: the stream offers angles.
    void adjustAngleStack(int page);
    void adjustChapterSelection(ContainerNode *container);

private:
    void showVideoValue(const StreamNode *stream, const QString &name, const QString &caption, QLabel *label,
                        MessageText &log, const QString &unit = QString());
    void showAudioValue(const StreamNode *stream, const QString &name, QLabel *label, MessageText &log,
                        bool &changed, const QString &unit = QString());
    void showResolution(const StreamNode *stream, MessageText &log);
    void showFrameCount(const StreamNode *stream, MessageText &log);
    void showStretch(const StreamNode *stream, MessageText &log);
    void setVideoAngles(int angles);

    Ui::AVStatsClass *ui;
    QPointer<MainTabModel> m_model;
    QList<ContainerNode *> m_inputs;
    QPointer<ContainerNode> m_currentContainer;
};
