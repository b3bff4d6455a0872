#include "core/gui/VdxSlider.h"

#include <QMouseEvent>

#include <algorithm>

VdxSlider::VdxSlider(Qt::Orientation orientation, QWidget *parent)
    : QSlider(orientation, parent)
{
}

int VdxSlider::positionValue(int minimum, int maximum, int p, int length)
{
    if (length <= 0)
        return minimum;
    // 64 bits: milliseconds of a long film times a pixel width overflow 32.
    const qint64 value = qint64(minimum) + qint64(p) * (qint64(maximum) - qint64(minimum)) / length;
    // A release outside the slider must not point beyond its range.
    return int(std::clamp<qint64>(value, std::min(minimum, maximum), std::max(minimum, maximum)));
}

void VdxSlider::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QSlider::mouseReleaseEvent(event);
        return;
    }
    const bool horizontal = orientation() == Qt::Horizontal;
    const int p = horizontal ? qRound(event->localPos().x()) : qRound(height() - event->localPos().y());
    const int length = horizontal ? width() : height();
    emit moveToPosition(positionValue(minimum(), maximum(), p, length));
}
