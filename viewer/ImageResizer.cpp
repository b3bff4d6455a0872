/*
 * Scales the image given to setSource to a requested size. For the bicubic mode, resize maps each
 * target pixel back into the source, weighs a 4 x 4 block of source pixels with splineWeight in
 * both directions and sums the colour channels. Without a source the result is a transparent
 * picture.
 */
#include "ImageResizer.h"

namespace {

double cube(double u)
{
    return u > 0.0 ? u * u * u : 0.0;
}

} // namespace

ImageResizer::ImageResizer(QObject *parent) : QObject(parent) {}

void ImageResizer::setSource(const QImage &image)
{
    m_source = &image;
}

// cube gives 0 for a negative argument, so the terms drop in one by one as t grows and the weight
// is 0 from -2 down. Above 2 the sum would turn negative (t = 3 gives -1/6), hence the cut-off.
// splineWeight(0) is (8 - 4) / 6 = 2/3, splineWeight(1) is (27 - 32 + 6) / 6 = 1/6.
double ImageResizer::splineWeight(double t)
{
    if (t > 2.0)
        return 0.0;
    return (cube(t + 2.0) - 4.0 * cube(t + 1.0) + 6.0 * cube(t) - 4.0 * cube(t - 1.0)) / 6.0;
}

QImage ImageResizer::resize(int w, int h, const QString &mode) const
{
    if (w <= 0 || h <= 0)
        return QImage();
    if (!m_source || m_source->isNull()) {
        QImage empty(w, h, QImage::Format_ARGB32);
        empty.fill(Qt::transparent);
        return empty;
    }
    // Pixels are read as 0xAARRGGBB words, so a source in another format is
    // read through a 32-bit copy.
    const QImage source = m_source->depth() == 32 ? *m_source : m_source->convertToFormat(QImage::Format_RGB32);
    QImage target(w, h, m_source->depth() == 32 ? m_source->format() : QImage::Format_RGB32);
    target.fill(0);
    if (mode != QLatin1String("bicubic"))
        return target;

    const double sx = double(source.width()) / w;
    const double sy = double(source.height()) / h;
    const int maxX = source.width() - 1;
    const int maxY = source.height() - 1;
    for (int y = 0; y < h; ++y) {
        const double fy = y * sy - 0.5;
        const int iy = int(fy);
        const double dy = fy - iy;
        auto *out = reinterpret_cast<QRgb *>(target.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const double fx = x * sx - 0.5;
            const int ix = int(fx);
            const double dx = fx - ix;
            double red = 0.0;
            double green = 0.0;
            double blue = 0.0;
            for (int m = -1; m <= 2; ++m) {
                const double wy = splineWeight(dy - m);
                const int row = qBound(0, iy + m, maxY);
                const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(row));
                for (int n = -1; n <= 2; ++n) {
                    const double weight = splineWeight(n - dx) * wy;
                    // Neighbours beyond the border repeat the edge pixel: n = -1 at column 0 reads
                    // column 0 again.
                    const QRgb pixel = in[qBound(0, ix + n, maxX)];
                    red += qRed(pixel) * weight;
                    green += qGreen(pixel) * weight;
                    blue += qBlue(pixel) * weight;
                }
            }
            out[x] = qRgba(int(red), int(green), int(blue), 255);
        }
    }
    return target;
}
