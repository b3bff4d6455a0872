// The frame slider with its selection and cut marks, and the picture label
// that fits a frame into itself.

#include "ImageLabel.h"
#include "MarkSlider.h"

#include <QtTest>

namespace {

// The columns in which the two pictures differ.
QPair<int, int> changedColumns(const QImage &a, const QImage &b)
{
    // Both stay at -1 if the pictures are equal, which the tests use to show that nothing was
    // painted. Otherwise they are the outermost changed columns, and unchanged ones may lie
    // between them.
    int first = -1;
    int last = -1;
    for (int x = 0; x < a.width(); ++x)
        for (int y = 0; y < a.height(); ++y)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                if (first < 0)
                    first = x;
                last = x;
                // One differing pixel is enough for a column.
                break;
            }
    return {first, last};
}

} // namespace

// Checks two widgets without showing them: grab() paints a widget into a picture, and the painted
// pixels or the label's state are then compared. The slider tests take one picture before a change
// and one after it, and look at the columns that differ. Range, size and selection are set before
// the first picture, so that only the marks can make a difference. The label tests need the grab
// as well, because a frame is fitted during painting and not when it is set.
class TestSliderAndLabel : public QObject
{
    Q_OBJECT
private slots:
    void movingTheSelection_data();
    void movingTheSelection();
    void resetSelectionCoversTheRange();
    void cutMarksArePaintedWhereTheirFramesLie();
    void noBarsWithoutASelection();
    void emptyCutListRemovesTheMarks();
    void fittingTheFrame_data();
    void fittingTheFrame();
    void bicubicFittingUsesTheResampler();
};

void TestSliderAndLabel::movingTheSelection_data()
{
    QTest::addColumn<QString>("end");
    QTest::addColumn<int>("frame");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("finish");
    // From the selection 10..50 in a slider of 0..99.
    QTest::newRow("start behind the end swaps") << "start" << 70 << 50 << 70;
    // A selection keeps its start at or before its end. An end of 5 moves in front of the start
    // 10, so the old start becomes the new end: 5..10.
    QTest::newRow("end before the start swaps") << "end" << 5 << 5 << 10;
    QTest::newRow("start inside") << "start" << 20 << 20 << 50;
    QTest::newRow("end inside") << "end" << 30 << 10 << 30;
    // A frame outside the slider's range is dropped and not clamped, so the selection stays as it
    // was.
    QTest::newRow("negative start ignored") << "start" << -3 << 10 << 50;
    QTest::newRow("start past the maximum ignored") << "start" << 100 << 10 << 50;
    QTest::newRow("end past the maximum ignored") << "end" << 100 << 10 << 50;
    QTest::newRow("end at the maximum") << "end" << 99 << 10 << 99;
}

void TestSliderAndLabel::movingTheSelection()
{
    QFETCH(QString, end);
    QFETCH(int, frame);
    QFETCH(int, start);
    QFETCH(int, finish);
    MarkSlider slider;
    slider.setRange(0, 99);
    // The selection begins as 0..99, so setting 10 and then 50 swaps nothing on the way to 10..50.
    slider.resetSelection();
    slider.setCutStart(10);
    slider.setCutEnd(50);
    QCOMPARE(slider.cutStart(), 10);
    QCOMPARE(slider.cutEnd(), 50);
    if (end == QLatin1String("start"))
        slider.setCutStart(frame);
    else
        slider.setCutEnd(frame);
    QCOMPARE(slider.cutStart(), start);
    QCOMPARE(slider.cutEnd(), finish);
}

void TestSliderAndLabel::resetSelectionCoversTheRange()
{
    MarkSlider slider;
    slider.setRange(0, 249);
    slider.setCutStart(40);
    slider.resetSelection();
    QCOMPARE(slider.cutStart(), 0);
    QCOMPARE(slider.cutEnd(), 249);
}

void TestSliderAndLabel::cutMarksArePaintedWhereTheirFramesLie()
{
    MarkSlider slider;
    slider.setRange(0, 250);
    slider.resize(500, 24);
    slider.resetSelection();
    const QImage plain = slider.grab().toImage();
    slider.setCutList({QStringLiteral("100-150")});
    const QImage marked = slider.grab().toImage();
    // With 500 columns for a maximum of 250, a frame takes two columns. The bar runs from 100 * 2
    // = 200 up to, but not including, 150 * 2 = 300.
    QCOMPARE(changedColumns(plain, marked), qMakePair(200, 299));

    // A selection is painted too; the whole range is not.
    slider.setCutList({});
    // The cut list is emptied first, or its bar would be counted along with the selection's.
    slider.setCutStart(25);
    slider.setCutEnd(50);
    QCOMPARE(changedColumns(plain, slider.grab().toImage()), qMakePair(50, 99));
}

void TestSliderAndLabel::noBarsWithoutASelection()
{
    MarkSlider slider;
    slider.setRange(0, 250);
    slider.resize(500, 24);
    const QImage plain = slider.grab().toImage();
    slider.setCutList({QStringLiteral("100-150")});
    // resetSelection() is not called here, and without a selection even a filled cut list paints
    // nothing.
    QCOMPARE(changedColumns(plain, slider.grab().toImage()), qMakePair(-1, -1));
}

void TestSliderAndLabel::emptyCutListRemovesTheMarks()
{
    MarkSlider slider;
    slider.setRange(0, 250);
    slider.resize(500, 24);
    slider.resetSelection();
    const QImage plain = slider.grab().toImage();
    slider.setCutList({QStringLiteral("10-20"), QStringLiteral("30-40")});
    // Makes sure that the marks were there at all, or the last comparison would prove nothing.
    QVERIFY(changedColumns(plain, slider.grab().toImage()).first >= 0);
    slider.setCutList({});
    QCOMPARE(changedColumns(plain, slider.grab().toImage()), qMakePair(-1, -1));
}

void TestSliderAndLabel::fittingTheFrame_data()
{
    QTest::addColumn<QSize>("label");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QString>("interpolation");
    QTest::addColumn<QSize>("drawn");
    QTest::addColumn<QPoint>("at");
    // The width is exceeded by 1920 / 800 = 2.4 and the height by 1080 / 600 = 1.8, so the width
    // decides: 1080 / 2.4 = 450, with (600 - 450) / 2 = 75 above.
    QTest::newRow("too wide: fit to the width") << QSize(800, 600) << QSize(1920, 1080) << "none" << QSize(800, 450)
                                               << QPoint(0, 75);
    QTest::newRow("same proportions: fit to the height") << QSize(800, 450) << QSize(1920, 1080) << "bilinear"
                                                        << QSize(800, 450) << QPoint(0, 0);
    // Both sides could grow by 2.5. Enlarging needs one factor to be strictly smaller, so the
    // frame keeps its size and is only centred.
    QTest::newRow("smaller, same proportions: unscaled") << QSize(1600, 1200) << QSize(640, 480) << "none"
                                                        << QSize(640, 480) << QPoint(480, 360);
    // The height allows 1000 / 480 = 2.08 and the width 2.5, so the height decides: 640 * 1000 /
    // 480 = 1333.3, cut to 1333. The left margin of 133.5 is cut as well.
    QTest::newRow("smaller: enlarged to the height") << QSize(1600, 1000) << QSize(640, 480) << "none"
                                                    << QSize(1333, 1000) << QPoint(133, 0);
    QTest::newRow("matching width: unscaled") << QSize(800, 600) << QSize(800, 450) << "bilinear" << QSize(800, 450)
                                             << QPoint(0, 75);
    QTest::newRow("too tall: fit to the height") << QSize(400, 300) << QSize(200, 600) << "none" << QSize(100, 300)
                                                << QPoint(150, 0);
}

void TestSliderAndLabel::fittingTheFrame()
{
    QFETCH(QSize, label);
    QFETCH(QSize, frame);
    QFETCH(QString, interpolation);
    QFETCH(QSize, drawn);
    QFETCH(QPoint, at);
    ImageLabel imageLabel;
    imageLabel.resize(label);
    imageLabel.setInterpolation(interpolation);
    QPixmap picture(frame);
    picture.fill(Qt::red);
    imageLabel.setFrame(picture);
    imageLabel.grab();
    QCOMPARE(imageLabel.displayPixmap().size(), drawn);
    QCOMPARE(imageLabel.displayPosition(), at);
    // A second painting at the same size leaves the fitted picture alone.
    imageLabel.grab();
    QCOMPARE(imageLabel.displayPixmap().size(), drawn);
}

void TestSliderAndLabel::bicubicFittingUsesTheResampler()
{
    ImageLabel imageLabel;
    imageLabel.resize(200, 150);
    imageLabel.setInterpolation(QStringLiteral("bicubic"));
    QImage frame(400, 300, QImage::Format_RGB32);
    frame.fill(qRgb(200, 200, 200));
    imageLabel.setFrame(QPixmap::fromImage(frame));
    imageLabel.grab();
    const QImage shown = imageLabel.displayPixmap().toImage();
    QCOMPARE(shown.size(), QSize(200, 150));
    // The resampler's edge: its first pixel is darker than the inside.
    QCOMPARE(qRed(shown.pixel(0, 0)), 191);
    QVERIFY(qRed(shown.pixel(100, 75)) >= 199);
}

// Widgets and pixmaps need the application object that this main function creates.
QTEST_MAIN(TestSliderAndLabel)
#include "tst_sliderandlabel.moc"
