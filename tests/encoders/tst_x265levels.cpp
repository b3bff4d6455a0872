/*
 * Checks how HEVCProfileLevel derives level, tier and profile names from picture size, frame rate,
 * bit rate and bit depth. Qt Test runs a test method once per row of the method with the same name
 * plus _data, so a new case is a new row. The joint test feeds the level it found into the tier
 * lookup, while the others call one lookup at a time, mostly at the edges of its table. No state
 * passes between rows, because a fresh HEVCProfileLevel is made for each.
 */
#include "encoders/x265/HEVCProfileLevel.h"

#include <QtTest>

class TestX265Levels : public QObject
{
    Q_OBJECT

private slots:
    void minimumLevelAndTier_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<double>("frameRate");
        QTest::addColumn<int>("bitrate");
        QTest::addColumn<bool>("highTier");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("tier");
        QTest::newRow("1080p25, sample rate decides") << 1920 << 1080 << 25.0 << 1500 << false << "4.0" << "Main";
        QTest::newRow("2160p60, sample rate decides") << 3840 << 2160 << 60.0 << 20000 << false << "5.1" << "Main";
        // 8192 x 4320 x 120 is 4246732800 samples per second, just under 6.2's bound of
        // 4278190080. At 121 frames it is 4282122240, and no level is left.
        QTest::newRow("8K at 120, the highest level") << 8192 << 4320 << 120.0 << 1000 << false << "6.2" << "Main";
        QTest::newRow("beyond every level") << 8192 << 4320 << 121.0 << 1000 << false << "unrestricted" << "Main";
        QTest::newRow("picture size alone: 6.0") << 8192 << 4320 << 1.0 << 100 << false << "6.0" << "Main";
        // 12001 is one above 4.0's Main-tier maximum of 12000, so the level rises to 4.1. With the
        // High tier allowed, the next row stays at 4.0 and the tier becomes High instead.
        QTest::newRow("tiny picture, bit rate decides") << 176 << 144 << 15.0 << 12001 << false << "4.1" << "Main";
        QTest::newRow("the same bit rate, High tier") << 176 << 144 << 15.0 << 12001 << true << "4.0" << "High";
        QTest::newRow("High tier beyond every level") << 176 << 144 << 15.0 << 800001 << true << "unrestricted" << "Main";
        // A sample rate of 0 asks for no more than 1.0, so the 76800 samples of the picture
        // decide.
        QTest::newRow("no frame rate") << 320 << 240 << 0.0 << 100 << false << "2.0" << "Main";
        QTest::newRow("no width, bit rate alone") << 0 << 1080 << 25.0 << 5000 << false << "3.0" << "Main";
        QTest::newRow("level 1 picture") << 176 << 144 << 15.0 << 128 << false << "1.0" << "Main";
        // The product is 10000000000, above the 2147483647 a 32-bit int can hold, so the result
        // depends on multiplying in a wider type.
        QTest::newRow("a size whose product overflows an int") << 100000 << 100000 << 25.0 << 100 << false
                                                               << "unrestricted" << "Main";
    }
    void minimumLevelAndTier()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(double, frameRate);
        QFETCH(int, bitrate);
        QFETCH(bool, highTier);
        QFETCH(QString, level);
        QFETCH(QString, tier);
        const HEVCProfileLevel levels;
        // The bit rate goes before the frame rate here, unlike in the columns. Both are numbers
        // that convert into each other, so swapping them would still compile.
        const QString found = levels.minimumLevel(width, height, bitrate, frameRate, highTier);
        QCOMPARE(found, level);
        // The tier is looked up for the level just found, and this line is reached only if that
        // level was right, since a failed QCOMPARE leaves the method.
        QCOMPARE(levels.minimumTier(bitrate, found), tier);
    }

    void levelBounds_data()
    {
        QTest::addColumn<QString>("kind");
        // The column is 64 bits wide because the top sample rate, 4278190080, does not fit an int.
        QTest::addColumn<qlonglong>("value");
        QTest::addColumn<QString>("level");
        QTest::newRow("sample rate 0") << "rate" << 0LL << "1.0";
        QTest::newRow("sample rate at 4.0's bound") << "rate" << 66846720LL << "4.0";
        QTest::newRow("sample rate one above") << "rate" << 66846721LL << "4.1";
        // One above 1069547520, the bound that 5.2 and 6.0 share, so a sample rate moves straight
        // from 5.2 to 6.1.
        QTest::newRow("sample rate never 6.0") << "rate" << 1069547521LL << "6.1";
        QTest::newRow("sample rate at the top") << "rate" << 4278190080LL << "6.2";
        QTest::newRow("picture at 4.0's bound") << "size" << 2228224LL << "4.0";
        QTest::newRow("picture one above: 5.0, never 4.1") << "size" << 2228225LL << "5.0";
        QTest::newRow("picture beyond 6.0") << "size" << 35651585LL << "unrestricted";
        QTest::newRow("Main-tier 10001") << "main" << 10001LL << "4.0";
        QTest::newRow("Main-tier 240000") << "main" << 240000LL << "6.2";
        QTest::newRow("Main-tier beyond") << "main" << 240001LL << "unrestricted";
        QTest::newRow("High-tier 30001") << "high" << 30001LL << "4.1";
        QTest::newRow("High-tier 800000") << "high" << 800000LL << "6.2";
    }
    void levelBounds()
    {
        QFETCH(QString, kind);
        QFETCH(qlonglong, value);
        QFETCH(QString, level);
        const HEVCProfileLevel levels;
        // Only sample rates stay 64-bit; the other lookups get an int, which their row values fit.
        // A kind that is not rate, size or main ends in the High-tier branch.
        if (kind == "rate")
            QCOMPARE(levels.levelForLumaSampleRate(value), level);
        else if (kind == "size")
            QCOMPARE(levels.levelForLumaPictureSize(int(value)), level);
        else if (kind == "main")
            QCOMPARE(levels.levelForMainTierBitrate(int(value)), level);
        else
            QCOMPARE(levels.levelForHighTierBitrate(int(value)), level);
    }

    void minimumTier_data()
    {
        QTest::addColumn<int>("bitrate");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("tier");
        QTest::newRow("4.0 at its Main maximum") << 12000 << "4.0" << "Main";
        QTest::newRow("4.0 above it") << 12001 << "4.0" << "High";
        // A bit rate above the maximum does not raise the tier where the level has no High tier.
        QTest::newRow("3.1 has no High tier") << 500000 << "3.1" << "Main";
        QTest::newRow("6.0 above its Main maximum") << 60001 << "6.0" << "High";
        QTest::newRow("unrestricted") << 900000 << "unrestricted" << "Main";
    }
    void minimumTier()
    {
        QFETCH(int, bitrate);
        QFETCH(QString, level);
        QFETCH(QString, tier);
        QCOMPARE(HEVCProfileLevel().minimumTier(bitrate, level), tier);
    }

    void minimumProfile_data()
    {
        QTest::addColumn<QString>("depth");
        QTest::addColumn<int>("maxGop");
        QTest::addColumn<QString>("profile");
        QTest::newRow("10-bit intra only") << "10-bit" << 1 << "Main 10";
        QTest::newRow("12-bit") << "12-bit" << 250 << "Main 10";
        // A longest GOP of 1 changes the answer at 8-bit, from Main to Main Still, but not at
        // 10-bit.
        QTest::newRow("8-bit intra only") << "8-bit" << 1 << "Main Still";
        QTest::newRow("8-bit") << "8-bit" << 250 << "Main";
    }
    void minimumProfile()
    {
        QFETCH(QString, depth);
        QFETCH(int, maxGop);
        QFETCH(QString, profile);
        QCOMPARE(HEVCProfileLevel().minimumProfile(depth, maxGop), profile);
    }

    void levelOrder_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("other");
        QTest::addColumn<bool>("higher");
        // The result tells whether the second level is above the first, so equal levels give
        // false.
        QTest::newRow("equal") << "4.0" << "4.0" << false;
        QTest::newRow("higher other") << "4.0" << "4.1" << true;
        QTest::newRow("unrestricted ranks first") << "unrestricted" << "6.2" << false;
        QTest::newRow("lower other") << "5.0" << "3.1" << false;
        QTest::newRow("neither known") << "7.0" << "8.0" << true;
    }
    void levelOrder()
    {
        QFETCH(QString, level);
        QFETCH(QString, other);
        QFETCH(bool, higher);
        QCOMPARE(HEVCProfileLevel().isHigherLevel(level, other), higher);
    }
};

QTEST_GUILESS_MAIN(TestX265Levels)
#include "tst_x265levels.moc"
