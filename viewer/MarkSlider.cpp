/*
 * Holds a selection of two frames and draws it, with the ranges of the cut list, as translucent
 * bars over the slider. setCutStart and setCutEnd keep the start at or before the end by swapping
 * roles when a new mark crosses the other. resetSelection spans the whole slider, which paintEvent
 * treats as nothing selected.
 */
#include "MarkSlider.h"

#include "CutRange.h"

#include <QPainter>

MarkSlider::MarkSlider(QWidget *parent) : QSlider(Qt::Horizontal, parent) {}

void MarkSlider::resetSelection()
{
    m_cutStart = minimum();
    m_cutEnd = maximum();
}

bool MarkSlider::ignoresMove(int frame) const
{
    return frame < minimum() || frame > maximum() || (frame == m_cutStart && frame == m_cutEnd);
}

void MarkSlider::setCutStart(int frame)
{
    if (ignoresMove(frame))
        return;
    // With a selection of 100 to 200, a start of 300 gives 200 to 300.
    if (frame > m_cutEnd) {
        m_cutStart = m_cutEnd;
        m_cutEnd = frame;
    } else {
        m_cutStart = frame;
    }
    repaint();
}

void MarkSlider::setCutEnd(int frame)
{
    if (ignoresMove(frame))
        return;
    if (frame < m_cutStart) {
        m_cutEnd = m_cutStart;
        m_cutStart = frame;
    } else {
        m_cutEnd = frame;
    }
    repaint();
}

void MarkSlider::setCutList(const QStringList &cuts)
{
    m_cutList = cuts;
    repaint();
}

void MarkSlider::paintEvent(QPaintEvent *event)
{
    QSlider::paintEvent(event);
    if (m_cutStart == 0 && m_cutEnd == 0)
        return;
    const int range = maximum();
    // A one-frame clip has nowhere to place a bar.
    if (range <= 0)
        return;
    const qint64 w = width();
    const int bottom = height() - 3;
    // The product is formed in 64 bits, since width times frame number can exceed an int. With
    // width 500 and maximum 1000, frames 200 to 400 cover pixels 100 to 199.
    const auto xOf = [w, range](int frame) { return int(w * frame / range); };
    QPainter painter(this);
    const auto bar = [&](int first, int last, QColor colour) {
        colour.setAlpha(50);
        const int left = xOf(first);
        const int right = xOf(last) - 1;
        if (right >= left && bottom >= 1)
            painter.fillRect(QRect(QPoint(left, 1), QPoint(right, bottom)), colour);
    };
    if (!(m_cutStart == minimum() && m_cutEnd == maximum()))
        bar(m_cutStart, m_cutEnd, QColor(Qt::darkBlue));
    for (const QString &entry : qAsConst(m_cutList)) {
        CutRange cut;
        if (CutRange::parse(entry, &cut))
            bar(cut.first, cut.last, QColor(Qt::darkGray));
    }
}
