// The bicubic resampler of the picture label.

#include "ImageResizer.h"

#include <QtTest>

// Checks the resampler's arithmetic, first the weight function alone and then whole pictures,
// where a resizer gets its source before it is asked for a size. Qt Test runs a slot ending in
// _data first and its partner once per row, so the two names have to change together. The pictures
// are small or uniform, which lets the expected pixels be worked out by hand.
class TestImageResizer : public QObject
{
    Q_OBJECT
private slots:
    void splineWeight_data();
    void splineWeight();
    void weightsOfAPositionAddUpToOne();
    void halvingUniformGrey();
    void halvingStripes();
    void enlargingStaysWithinTheSourceValues();
    void targetSizeAndAlpha_data();
    void targetSizeAndAlpha();
};

void TestImageResizer::splineWeight_data()
{
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("weight");
    QTest::newRow("centre") << 0.0 << 4.0 / 6.0;
    QTest::newRow("one right") << 1.0 << 1.0 / 6.0;
    QTest::newRow("one left") << -1.0 << 1.0 / 6.0;
    // Within a distance of 1 the rows agree with (4 - 6t² + 3|t|³) / 6: for 0.5 that is (4 - 1.5 +
    // 0.375) / 6 = 23 / 48.
    QTest::newRow("half") << 0.5 << 23.0 / 48.0;
    QTest::newRow("edge") << 2.0 << 0.0;
    QTest::newRow("beyond right") << 2.5 << 0.0;
    QTest::newRow("beyond left") << -3.0 << 0.0;
}

void TestImageResizer::splineWeight()
{
    QFETCH(double, t);
    QFETCH(double, weight);
    QVERIFY2(qAbs(ImageResizer::splineWeight(t) - weight) < 1e-12, qPrintable(QString::number(ImageResizer::splineWeight(t))));
}

void TestImageResizer::weightsOfAPositionAddUpToOne()
{
    // Only the four samples from -1 to 2 can lie closer than 2 to a position d. At d = 0.5 their
    // weights are 1/48, 23/48, 23/48 and 1/48. Steps of 0.125 are exact in binary, so exactly
    // eight positions are tried.
    for (double d = 0.0; d < 1.0; d += 0.125) {
        double sum = 0.0;
        for (int n = -1; n <= 2; ++n)
            sum += ImageResizer::splineWeight(n - d);
        QVERIFY2(qAbs(sum - 1.0) < 1e-12, qPrintable(QString::number(d)));
    }
}

void TestImageResizer::halvingUniformGrey()
{
    QImage source(100, 100, QImage::Format_RGB32);
    source.fill(qRgb(200, 200, 200));
    ImageResizer resizer;
    resizer.setSource(source);
    const QImage half = resizer.resize(50, 50, QStringLiteral("bicubic"));
    QCOMPARE(half.size(), QSize(50, 50));
    // The numbers fit a weight of 1/48 missing at the top and at the left: 200 * 47/48 = 195.8
    // gives 195 along an edge, and a second 47/48 gives 191.75, cut to 191, in the corner.
    QCOMPARE(qRed(half.pixel(0, 0)), 191);
    for (int i = 1; i < 50; ++i) {
        QCOMPARE(qGreen(half.pixel(i, 0)), 195);
        QCOMPARE(qBlue(half.pixel(0, i)), 195);
    }
    for (int y = 1; y < 50; ++y)
        for (int x = 1; x < 50; ++x) {
            const int value = qRed(half.pixel(x, y));
            // A weighted sum that rounding leaves just under 200 is cut to 199.
            QVERIFY2(value == 200 || value == 199, qPrintable(QStringLiteral("%1,%2: %3").arg(x).arg(y).arg(value)));
        }
}

void TestImageResizer::halvingStripes()
{
    QImage source(4, 1, QImage::Format_RGB32);
    for (int x = 0; x < 4; ++x)
        source.setPixel(x, 0, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    ImageResizer resizer;
    resizer.setSource(source);
    const QImage half = resizer.resize(2, 1, QStringLiteral("bicubic"));
    // White enters the first pixel with 1/48 (5.3) and the second with 24/48 (127.5). The only row
    // is also a top edge, and 47/48 of these is 5.2 and 124.8.
    QCOMPARE(half.pixel(0, 0), qRgba(5, 5, 5, 255));
    QCOMPARE(half.pixel(1, 0), qRgba(124, 124, 124, 255));
}

void TestImageResizer::enlargingStaysWithinTheSourceValues()
{
    QImage source(7, 5, QImage::Format_RGB32);
    int largest = 0;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            // Runs from 0 to 228 over these pixels, so green peaks at 229. Weights that are not
            // negative and add up to at most one cannot exceed either.
            const int value = (x * 37 + y * 91) % 230;
            largest = qMax(largest, value);
            source.setPixel(x, y, qRgb(value, 229 - value, value / 2));
        }
    ImageResizer resizer;
    resizer.setSource(source);
    const QImage large = resizer.resize(40, 29, QStringLiteral("bicubic"));
    for (int y = 0; y < large.height(); ++y)
        for (int x = 0; x < large.width(); ++x) {
            const QRgb pixel = large.pixel(x, y);
            QVERIFY(qRed(pixel) <= largest);
            QVERIFY(qGreen(pixel) <= 229);
        }
}

void TestImageResizer::targetSizeAndAlpha_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<QSize>("size");
    QTest::newRow("RGB32 down") << QImage::Format_RGB32 << QSize(3, 2);
    QTest::newRow("ARGB32 up") << QImage::Format_ARGB32 << QSize(33, 17);
}

void TestImageResizer::targetSizeAndAlpha()
{
    QFETCH(QImage::Format, format);
    QFETCH(QSize, size);
    QImage source(8, 6, format);
    // The source's alpha is never read: transparent pixels come out opaque.
    source.fill(qRgba(10, 20, 30, 0));
    ImageResizer resizer;
    resizer.setSource(source);
    const QImage target = resizer.resize(size.width(), size.height(), QStringLiteral("bicubic"));
    QCOMPARE(target.size(), size);
    QCOMPARE(target.format(), format);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            QCOMPARE(qAlpha(target.pixel(x, y)), 255);
}

QTEST_MAIN(TestImageResizer)
#include "tst_imageresizer.moc"
