#pragma once

#include <QList>

class ContainerNode;
class QLabel;
class QWidget;

// The statistics panel of the input tab, as the tab uses it. The panel itself
// belongs to the main window's area (it shows the values of the current
// streams); the tab holds it through this interface and places its widget in
// the form.
//
// What follows from a shown stream in the model (the range of "videoAngle",
// the angle page, the chapter selection) and emptying the audio and subtitle
// choices on a reset are done by the tab itself, so the tab works the same
// with any panel or with none; a panel that keeps those fields as well
// writes the same values.
class InputStatisticsView
{
public:
    virtual ~InputStatisticsView() = default;

    // The panel's widget; the tab places it in its form, and from then on
    // it belongs to the tab's widget tree. Null for none.
    virtual QWidget *widget() = 0;
    // The labels bound to the model fields "frameCount" and "stretchLabel";
    // null when the panel has none.
    virtual QLabel *videoFrameCountLabel() = 0;
    virtual QLabel *stretchLabel() = 0;

    // Clears every statistic.
    virtual void resetAll() = 0;
    virtual void resetInfos() = 0;
    // The tab's container list, by address; it stays valid while the tab lives.
    virtual void setInputs(QList<ContainerNode *> *inputs) = 0;
    virtual void setCurrentContainer(ContainerNode *container) = 0;
    // 0-based stream indexes of the current container.
    virtual void showVideoStream(int index) = 0;
    virtual void clearVideoStats() = 0;
    virtual void showAudioStream(int index) = 0;
    virtual void clearAudioStats() = 0;
};
