/*
 * Keeps the frame as it was set beside the copy that is drawn, and fits that copy into the label
 * while painting. A new size therefore takes effect at the next painting, which scales from the
 * kept frame and not from an already scaled copy.
 */
#include "ImageLabel.h"

#include "ImageResizer.h"

#include <QPainter>

ImageLabel::ImageLabel(QWidget *parent) : QLabel(parent), m_resizer(new ImageResizer(this)) {}

void ImageLabel::setFrame(const QPixmap &frame)
{
    m_frame = frame;
    m_display = frame;
    repaint();
}

void ImageLabel::setInterpolation(const QString &mode)
{
    m_interpolation = mode;
}

QPoint ImageLabel::displayPosition() const
{
    const float w = width();
    const float h = height();
    return QPoint(int((w - m_display.width()) * 0.5f), int((h - m_display.height()) * 0.5f));
}

void ImageLabel::fitFrame()
{
    const float w = width();
    const float h = height();
    const float pw = m_display.width();
    const float ph = m_display.height();
    if (w <= 0 || h <= 0 || pw <= 0 || ph <= 0)
        return;
    // The side with less room decides. Equal proportions go to the height when shrinking and to
    // neither when enlarging.
    const bool fitWidth = (pw > w && (ph <= h || pw / w > ph / h)) || (pw < w && ph < h && h / ph > w / pw);
    const bool fitHeight = (pw > w && ph > h && ph / h >= pw / w) || (ph > h && w >= pw)
                           || (pw < w && ph < h && w / pw > h / ph);
    // After a fitting one side matches the label, so painting again at the same size ends here.
    if (!fitWidth && !fitHeight)
        return;
    if (m_interpolation == QLatin1String("bicubic")) {
        const QImage source = m_frame.toImage();
        m_resizer->setSource(source);
        const QImage fitted = fitWidth ? m_resizer->resize(int(w), int(ph * w / pw), m_interpolation)
                                       : m_resizer->resize(int(pw * h / ph), int(h), m_interpolation);
        // An empty result leaves the previous picture on screen.
        if (!fitted.isNull())
            m_display = QPixmap::fromImage(fitted);
        return;
    }
    const Qt::TransformationMode transformation =
        m_interpolation == QLatin1String("bilinear") ? Qt::SmoothTransformation : Qt::FastTransformation;
    m_display = fitWidth ? m_frame.scaledToWidth(int(w), transformation)
                         : m_frame.scaledToHeight(int(h), transformation);
}

void ImageLabel::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (m_frame.isNull())
        return;
    fitFrame();
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.drawPixmap(displayPosition(), m_display);
}
