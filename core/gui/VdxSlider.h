#pragma once

#include <QSlider>

// A slider that reports the position a left click points at; the receiver
// moves the playback position and the slider.
class VdxSlider : public QSlider
{
    Q_OBJECT
public:
    VdxSlider(Qt::Orientation orientation, QWidget *parent = nullptr);

    // The value under pixel position p of a slider L pixels long.
    static int positionValue(int minimum, int maximum, int p, int length);

signals:
    void moveToPosition(int position);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};
