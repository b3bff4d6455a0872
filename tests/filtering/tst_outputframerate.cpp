/*
 * Checks the frame count and frame rate that a FilteringModel derives from its input stream and
 * its filter settings, along with the labels and the logo range that depend on them. A fixture
 * holds a model and a stream under one owner; withInput describes the stream and hands it to the
 * model, after which a test writes settings and reads the output fields back. The results come
 * from the filter service, which is installed for the whole class before the first test and taken
 * out after the last. Two further tests cover a stream whose rate is 0 and a model that never got
 * an input.
 */
#include "core/inputtree/DataNode.h"
#include "core/inputtree/StreamNode.h"
#include "filtering/FilterInternalLogicService.h"
#include "filtering/FilteringModel.h"

#include <QtTest>

#include <memory>

// How many frames at which rate leave the filter chain: the encoders, the
// muxers and the calculator read it.
class TestOutputFrameRate : public QObject
{
    Q_OBJECT

private:
    // Model and stream are created with owner as their parent, so the raw pointers must not be
    // used after the fixture is gone. Returning a Fixture by value moves just the pointers; the
    // objects stay where they are.
    struct Fixture {
        std::unique_ptr<QObject> owner = std::make_unique<QObject>();
        FilteringModel *model = nullptr;
        StreamNode *stream = nullptr;
    };

    // A model with AviSynth available and an input of count frames at rate.
    static Fixture withInput(const QString &rate, const QString &count)
    {
        Fixture fixture;
        fixture.model = new FilteringModel(fixture.owner.get(), true);
        fixture.stream = new StreamNode(fixture.owner.get(), QStringLiteral("/media/in put.mkv"));
        auto *info = new DataNode(QStringLiteral("Video"));
        new DataNode(QStringLiteral("Frame rate"), rate, info);
        new DataNode(QStringLiteral("Frame count"), count, info);
        new DataNode(QStringLiteral("width"), QStringLiteral("320"), info);
        new DataNode(QStringLiteral("height"), QStringLiteral("240"), info);
        new DataNode(QStringLiteral("Interlacing"), QStringLiteral("progressive"), info);
        fixture.stream->setData(QStringLiteral("Video"), info);
        // Handing over the stream comes last, when its Video tree is complete. A later change to a
        // node needs another call, as the test with the zero rate shows.
        fixture.model->setInputVideo(fixture.stream);
        return fixture;
    }

private slots:
    void initTestCase()
    {
        // This has to happen before a model gets its input, because the tests expect the output
        // fields to be up to date as soon as withInput returns.
        FilteringModel::installLogicService(FilteringModel::FilterService, FilterInternalLogicService::instance());
    }
    void cleanupTestCase()
    {
        FilteringModel::installLogicService(FilteringModel::FilterService, nullptr);
    }

    void followsTheSettings_data();
    void followsTheSettings();
    void zeroInputRateLeavesTheResults();
    void noInputShowsNoCount();
};

void TestOutputFrameRate::followsTheSettings_data()
{
    QTest::addColumn<QString>("inputRate");
    QTest::addColumn<QString>("inputCount");
    // Field, value, field, value, ... written in this order.
    QTest::addColumn<QVariantList>("settings");
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("rateLabel");

    QTest::newRow("unfiltered") << "25" << "50" << QVariantList() << 25.0 << 50 << "25 fps";
    // Bobbing makes a frame of each field: 25 * 2 = 50 fps and 1000 * 2 = 2000 frames. The switch
    // deinterlace is written last, when method and bob are already chosen.
    QTest::newRow("bobbing QTGMC")
        << "25" << "1000"
        << QVariantList{"scanorder", "top field first", "deinterlacer", "QTGMC (Avisynth)", "qtgmcBob", true,
                        "deinterlace", true}
        << 50.0 << 2000 << "50 fps";
    // Telecine turns four frames into five, so rate and count both grow by 1.25: 23.976 becomes
    // 29.97 and 1000 becomes 1250.
    QTest::newRow("telecine") << "23.976" << "1000" << QVariantList{"telecine", true} << 23.976 * 1.25 << 1250
                              << "29.97 fps";
    // Two frames are woven into one.
    QTest::newRow("progressive to interlaced") << "50" << "2000" << QVariantList{"progressive2Interlaced", true}
                                               << 25.0 << 1000 << "25 fps";
    // 0 to 100 are 101 frames and so are 200 to 300, which makes 202.
    QTest::newRow("trim ranges") << "25" << "1000"
                                 << QVariantList{"avsCutSupport", true, "avsCustomTrimming", "0-100#200-300"} << 25.0
                                 << 202 << "25 fps"; // both ends of a range are kept
    // The same ranges count for nothing while avsCutSupport is not switched on, so all 1000 frames
    // remain.
    QTest::newRow("trim ranges without cut support") << "25" << "1000"
                                                     << QVariantList{"avsCustomTrimming", "0-100#200-300"} << 25.0
                                                     << 1000 << "25 fps";
    // 10.5 s at 25 fps: 262.5 frames, rounded.
    QTest::newRow("selection") << "25" << "1000"
                               << QVariantList{"selectionStartTime", 2.0, "selectionEndTime", 12.5} << 25.0 << 263
                               << "25 fps";
    // The selection spans 58 s, which would be 1450 frames at 25 fps; the count is capped at the
    // 100 frames of the input.
    QTest::newRow("selection beyond the input") << "25" << "100"
                                                << QVariantList{"selectionStartTime", 2.0, "selectionEndTime", 60.0}
                                                << 25.0 << 100 << "25 fps";
    // The same frames play at another rate.
    QTest::newRow("speed change") << "25" << "1000"
                                  << QVariantList{"changeSpeed", true, "changeSpeedValue", "23.976 fps"} << 23.976
                                  << 1000 << "23.976 fps";
    // Passthrough copies the stream without filtering, so telecine has no effect here, where it
    // would otherwise give 31.25 fps and 1250 frames.
    QTest::newRow("copied video") << "25" << "1000" << QVariantList{"codec", "passthrough", "telecine", true} << 25.0
                                  << 1000 << "25 fps";
}

void TestOutputFrameRate::followsTheSettings()
{
    QFETCH(QString, inputRate);
    QFETCH(QString, inputCount);
    QFETCH(QVariantList, settings);
    QFETCH(double, rate);
    QFETCH(int, count);
    QFETCH(QString, rateLabel);
    Fixture fixture = withInput(inputRate, inputCount);
    FilteringModel &model = *fixture.model;
    // The list is read in pairs. The bound i + 1 keeps the value's index inside the list, and an
    // empty list leaves the model as the input set it.
    for (int i = 0; i + 1 < settings.size(); i += 2) {
        const QString field = settings.at(i).toString();
        const QVariant &value = settings.at(i + 1);
        // The variant is unpacked to its own type so that setValue gets a real bool, double or
        // text; anything that is neither bool nor double goes in as text.
        if (value.type() == QVariant::Bool)
            model.setValue(field, value.toBool());
        else if (value.type() == QVariant::Double)
            model.setValue(field, value.toDouble());
        else
            model.setValue(field, value.toString());
    }
    QCOMPARE(model.getInt(QStringLiteral("outputFramecount")), count);
    // Rates such as 23.976 * 1.25 are not exact in binary, hence the tolerance. On failure the
    // rate found is printed.
    QVERIFY2(qAbs(model.getDouble(QStringLiteral("outputFramerate")) - rate) < 0.001,
             qPrintable(model.getString(QStringLiteral("outputFramerate"))));
    QCOMPARE(model.getString(QStringLiteral("outputFramecountLabel")), QString::number(count));
    QCOMPARE(model.getString(QStringLiteral("outputFramerateLabel")), rateLabel);
    // Frames are numbered from 0, so the last frame of 1000 is 999.
    QCOMPARE(model.getMaximum(QStringLiteral("logoEndFrame")), double(count - 1));
}

void TestOutputFrameRate::zeroInputRateLeavesTheResults()
{
    Fixture fixture = withInput(QStringLiteral("25"), QStringLiteral("50"));
    // The results must first be known to be there, or the check that they stay would prove
    // nothing.
    QCOMPARE(fixture.model->getInt(QStringLiteral("outputFramecount")), 50);
    // A stream without a rate: the last results stay.
    fixture.stream->setValue(QStringLiteral("Frame rate"), QStringLiteral("0"));
    fixture.model->setInputVideo(fixture.stream);
    QCOMPARE(fixture.model->getInt(QStringLiteral("outputFramecount")), 50);
    QCOMPARE(fixture.model->getDouble(QStringLiteral("outputFramerate")), 25.0);
}

void TestOutputFrameRate::noInputShowsNoCount()
{
    QObject owner;
    FilteringModel model(&owner, false);
    // No input is ever set here. The rate alone is enough for the rate label, while the count
    // stays 0 and is shown as a question mark.
    model.setValue(QStringLiteral("framerate"), 30.0);
    QCOMPARE(model.getInt(QStringLiteral("outputFramecount")), 0);
    QCOMPARE(model.getString(QStringLiteral("outputFramecountLabel")), QStringLiteral("?"));
    // Count minus one would be -1 without an input, so the range keeps a large fixed limit
    // instead.
    QCOMPARE(model.getMaximum(QStringLiteral("logoEndFrame")), 20736000.0 - 1);
    QCOMPARE(model.getString(QStringLiteral("outputFramerateLabel")), QStringLiteral("30 fps"));
}

// The guiless main starts a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(TestOutputFrameRate)
#include "tst_outputframerate.moc"
