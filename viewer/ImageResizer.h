#pragma once
// The viewer's own resampler for the "bicubic" interpolation: a 4 x 4 cubic
// B-spline filter over a 32-bit RGB image.

#include <QImage>
#include <QObject>

class ImageResizer : public QObject
{
    Q_OBJECT
public:
    explicit ImageResizer(QObject *parent = nullptr);

    // The source is not copied; its owner keeps it alive while resize runs.
    void setSource(const QImage &image);
    // A new w x h image in the source's format; mode "bicubic" fills it.
    QImage resize(int w, int h, const QString &mode) const;

    static double splineWeight(double t);

private:
    const QImage *m_source = nullptr;
};
