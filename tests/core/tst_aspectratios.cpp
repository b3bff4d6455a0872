/*
 * Checks the helpers that classify, normalise and convert pixel aspect ratios, frame rate
 * fractions and picture sizes. Most tests are table-driven: Qt Test calls the method ending in
 * _data for the rows, then runs the method of the same name once per row. The helpers read global
 * tables that initTestCase fills, so the expected values depend on that set-up having run. A test
 * that empties one of these tables has to put it back for those that follow. Many test methods
 * share their name with the helper they check, hence the leading :: in the calls.
 */
#include "core/helpers/AspectRatios.h"
#include "core/messaging/Messaging.h"
#include "core/tables/ResourceTables.h"

#include "support/MessageRecorder.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>

// The decimal-to-ratio table as start-up loads it.
static const QHash<QString, QString> kParTable = {
    {"0.0000", "1:1"},       {"1.066", "16:15"},      {"1.067", "16:15"},    {"1.06667", "16:15"},
    {"0.888", "8:9"},        {"0.889", "8:9"},        {"1.422", "64:45"},    {"1.18", "32:27"},
    {"1.094", "128:117"},    {"0.911", "4320:4739"},  {"0.912", "4320:4739"}, {"1.458", "512:351"},
    {"1.459", "512:351"},    {"1.215", "5760:4739"},  {"1.22", "5760:4739"}, {"1.090", "12:11"},
    {"1.091", "12:11"},      {"0.90", "10:11"},       {"0.91", "10:11"},     {"1.45", "16:11"},
    {"1.21", "40:33"},       {"1.896", "256:135"},
};

class TestAspectRatios : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void fractionTableHasItsKeys();
    void fractionTableEntries_data();
    void fractionTableEntries();

    void parFamily_data();
    void parFamily();
    void familyTestsAgreeWithFamily();

    void normalizePar_data();
    void normalizePar();
    void adjustParToStandard_data();
    void adjustParToStandard();
    void adjustReportsTheDetectedShape();
    void convertParNormalisesFirst();

    void fractionToDouble_data();
    void fractionToDouble();
    void decimalToFraction_data();
    void decimalToFraction();
    void decimalToFractionWithoutTable();

    void parToDar_data();
    void parToDar();
    void fractionToDecimalString_data();
    void fractionToDecimalString();
    void matchesParPreset_data();
    void matchesParPreset();
    void fitToAspect_data();
    void fitToAspect();
};

void TestAspectRatios::initTestCase()
{
    // Several keys in this table begin alike, such as 1.45 and 1.458, which the rows on prefix
    // matching rely on.
    parDot2Colon = kParTable;
    buildFrameRateFractionTable();
}

void TestAspectRatios::fractionTableHasItsKeys()
{
    // The tables map in opposite directions: fraction to number, and decimal text to fraction. The
    // second is smaller because fractions with the same decimal text share one key, so 210
    // fractions leave 145 texts.
    QCOMPARE(frameRateDecimals.size(), 210);
    QCOMPARE(frameRateFractions.size(), 145);
}

void TestAspectRatios::fractionTableEntries_data()
{
    QTest::addColumn<QString>("decimal");
    QTest::addColumn<QString>("fraction");
    // Where several fractions share a decimal text, the one built last stays.
    QTest::newRow("23.976") << "23.976" << "24000/1001";
    QTest::newRow("29.97") << "29.97" << "30000/1001";
    // 59940/1000 is exactly 59.94, while 60000/1001 is 59.94006 and gets the text 59.9401 at six
    // significant digits. The two rates therefore keep separate keys.
    QTest::newRow("59.94") << "59.94" << "59940/1000";
    QTest::newRow("59.9401") << "59.9401" << "60000/1001";
    QTest::newRow("25") << "25" << "25000/1000";
    QTest::newRow("24") << "24" << "24000/1000";
    // 60000/59940 is 1.001001, which shortens to 1.001 at six significant digits.
    QTest::newRow("1.001") << "1.001" << "60000/59940";
    QTest::newRow("0.5") << "0.5" << "120000/240000";
    QTest::newRow("2") << "2" << "240000/120000";
    QTest::newRow("11.988") << "11.988" << "12000/1001";
    QTest::newRow("14.985") << "14.985" << "15000/1001";
}

// Checks both directions: the decimal text leads to the fraction, and the number stored for that
// fraction equals its numerator divided by its denominator.
void TestAspectRatios::fractionTableEntries()
{
    QFETCH(QString, decimal);
    QFETCH(QString, fraction);
    QCOMPARE(frameRateFractions.value(decimal), fraction);
    QCOMPARE(frameRateDecimals.value(fraction), fraction.section('/', 0, 0).toDouble() / fraction.section('/', 1, 1).toDouble());
}

// The family numbers are 1 for PAL 4:3, 2 for PAL 16:9, 3 for NTSC 4:3, 4 for NTSC 16:9 and 0 for
// none of them.
void TestAspectRatios::parFamily_data()
{
    QTest::addColumn<QString>("par");
    QTest::addColumn<int>("family");
    QTest::newRow("PAL 4:3 ratio") << "12:11" << 1;
    QTest::newRow("PAL 4:3 ITU") << "128:117" << 1;
    QTest::newRow("PAL 4:3 decimal") << "1.0667" << 1;
    // A ratio can also be placed by its value: 59/54 is about 1.093, close to the 12:11 (1.091) of
    // the same family.
    QTest::newRow("59:54 by quotient") << "59:54" << 1;
    QTest::newRow("PAL 16:9") << "64:45" << 2;
    QTest::newRow("PAL 16:9 decimal") << "1.4568" << 2;
    QTest::newRow("NTSC 4:3") << "72:79" << 3;
    QTest::newRow("NTSC 4:3 decimal") << "0.9091" << 3;
    QTest::newRow("NTSC 16:9") << "96:79" << 4;
    // 121/100 is 1.21 and belongs to family 4, whereas 6/5 in the next row is 1.2 and belongs to
    // none.
    QTest::newRow("NTSC 16:9 by quotient") << "121:100" << 4;
    QTest::newRow("no family by quotient") << "6:5" << 0;
    QTest::newRow("square") << "1:1" << 0;
    QTest::newRow("empty") << "" << 0;
    // A zero denominator gives no quotient, so the answer is "no family".
    QTest::newRow("zero denominator") << "4:0" << 0;
    QTest::newRow("prefix is case of text") << "1.7" << 4;
}

void TestAspectRatios::parFamily()
{
    QFETCH(QString, par);
    QFETCH(int, family);
    // Without the :: the name would mean this test method, which hides the free function inside
    // the class.
    QCOMPARE(::parFamily(par), family);
}

void TestAspectRatios::familyTestsAgreeWithFamily()
{
    // The single tests check their own family only: 12:11 is PAL 4:3 and nothing else.
    QVERIFY(isPal43Par("12:11"));
    QVERIFY(!isPal169Par("12:11"));
    QVERIFY(isPal169Par("1.42"));
    QVERIFY(isNtsc43Par("0.88"));
    QVERIFY(isNtsc169Par("1.85"));
    QVERIFY(!isNtsc169Par("1:1"));
}

void TestAspectRatios::normalizePar_data()
{
    QTest::addColumn<QString>("par");
    QTest::addColumn<QString>("normalized");
    // 1067:1000 is read as the decimal 1.067, which is a key of the table and stands for 16:15.
    QTest::newRow("over 1000 to known ratio") << "1067:1000" << "16:15";
    // 1.0667 is no key itself, but it begins with the key 1.066. The longer key 1.06667 is not a
    // prefix of it.
    QTest::newRow("decimal by prefix") << "1.0667" << "16:15";
    QTest::newRow("exact key") << "0.888" << "8:9";
    // Both 1.45 (16:11) and 1.458 (512:351) are prefixes of 1.4587. The longer one decides, so the
    // order in which the hash is walked must not matter.
    QTest::newRow("longest prefix wins") << "1.4587" << "512:351";
    // The same rule between 0.91 (10:11) and 0.911 (4320:4739).
    QTest::newRow("longest prefix over shorter") << "0.9116" << "4320:4739";
    QTest::newRow("ratio unchanged") << "12:11" << "12:11";
    QTest::newRow("not a number") << "abc" << "abc";
    // A decimal without a matching key is written over 1000, so 0.75 becomes 750:1000. Values of
    // three and more fall back to 1:1, as the row for 3.5 shows.
    QTest::newRow("below one") << "0.75" << "750:1000";
    QTest::newRow("between one and three") << "1.5" << "1500:1000";
    QTest::newRow("exactly one") << "1" << "1:1";
    QTest::newRow("three and more") << "3.5" << "1:1";
    QTest::newRow("unknown over 1000") << "1300:1000" << "1300:1000";
}

void TestAspectRatios::normalizePar()
{
    QFETCH(QString, par);
    QFETCH(QString, normalized);
    QCOMPARE(::normalizePar(par), normalized);
}

// The input selects the shape and the standard selects that shape's ratio. PAL 4:3, for instance,
// is 16:15 in generic and 12:11 in MPEG-4.
void TestAspectRatios::adjustParToStandard_data()
{
    QTest::addColumn<QString>("par");
    QTest::addColumn<QString>("standard");
    QTest::addColumn<QString>("adjusted");
    QTest::newRow("empty with MPEG-4") << "" << "MPEG-4" << "1:1";
    QTest::newRow("PAL 4:3 generic") << "12:11" << "generic" << "16:15";
    QTest::newRow("PAL 16:9 ITU") << "16:11" << "ITU 601" << "512:351";
    QTest::newRow("NTSC 4:3 ITU") << "8:9" << "ITU 601" << "4320:4739";
    QTest::newRow("NTSC 16:9 MPEG-4") << "32:27" << "MPEG-4" << "40:33";
    // 3:2 belongs to no family, so a known standard turns it into square pixels.
    QTest::newRow("other shape") << "3:2" << "generic" << "1:1";
    QTest::newRow("manual keeps") << "12:11" << "manual" << "12:11";
    QTest::newRow("manual empty") << "" << "manual" << "1:1";
    // "PAL" is not the name of a standard here, so the ratio passes through unchanged.
    QTest::newRow("unknown standard") << "12:11" << "PAL" << "12:11";
}

void TestAspectRatios::adjustParToStandard()
{
    QFETCH(QString, par);
    QFETCH(QString, standard);
    QFETCH(QString, adjusted);
    QCOMPARE(::adjustParToStandard(par, standard), adjusted);
}

void TestAspectRatios::adjustReportsTheDetectedShape()
{
    MessageRecorder spy;
    ::adjustParToStandard("12:11", "generic");
    // Two messages are expected in this order: the detected shape, then the new ratio.
    QCOMPARE(spy.texts(PROCESSING),
             QStringList({"Input was detected to be PAL 4:3", "-> new par: 16:15"}));
    // Clearing between the calls lets each comparison cover one call. A ratio without a family
    // reports the new value only, and an unknown standard reports nothing.
    spy.clear();
    ::adjustParToStandard("3:2", "generic");
    QCOMPARE(spy.texts(PROCESSING), QStringList({"-> new par: 1:1"}));
    spy.clear();
    ::adjustParToStandard("3:2", "other");
    QVERIFY(spy.entries().isEmpty());
}

void TestAspectRatios::convertParNormalisesFirst()
{
    // 1067:1000 is first normalised to 16:15, recognised as PAL 4:3 and then given that family's
    // MPEG-4 ratio, 12:11.
    QCOMPARE(convertPar("1067:1000", "MPEG-4"), QString("12:11"));
    QCOMPARE(convertPar("1.4587", "generic"), QString("64:45"));
    // Manual skips the adjustment but not the normalising, so the result is 16:15 and not the text
    // passed in.
    QCOMPARE(convertPar("1067:1000", "manual"), QString("16:15"));
}

// Text that gives no usable number yields the neutral factor 1.0. That includes a plain "0" and a
// zero denominator, but not "0/5", which is a valid fraction with the value 0.
void TestAspectRatios::fractionToDouble_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("known fraction by colon") << "24000:1001" << 24000.0 / 1001;
    QTest::newRow("over 1000") << "1422:1000" << 1.422;
    QTest::newRow("ratio") << "16:15" << 16.0 / 15;
    QTest::newRow("one") << "1:1" << 1.0;
    QTest::newRow("question mark") << "?" << 1.0;
    QTest::newRow("empty") << "" << 1.0;
    QTest::newRow("zero") << "0" << 1.0;
    QTest::newRow("not a number") << "abc" << 1.0;
    QTest::newRow("decimal") << "23.976" << 23.976;
    QTest::newRow("zero denominator") << "5:0" << 1.0;
    QTest::newRow("zero numerator") << "0/5" << 0.0;
}

void TestAspectRatios::fractionToDouble()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(::fractionToDouble(text), value);
}

// A value close enough to a table entry gets that entry's fraction. Otherwise it is written over
// 100000, so 0.123 becomes 12300/100000.
void TestAspectRatios::decimalToFraction_data()
{
    QTest::addColumn<double>("decimal");
    QTest::addColumn<QString>("fraction");
    QTest::newRow("film") << 23.976 << "24000/1001";
    QTest::newRow("NTSC") << 29.97 << "30000/1001";
    QTest::newRow("NTSC exact") << 30000.0 / 1001 << "30000/1001";
    QTest::newRow("PAL") << 25.0 << "25000/1000";
    // The value is 0.00005 away from one, near enough to count as 1/1.
    QTest::newRow("near one") << 1.00005 << "1/1";
    QTest::newRow("near zero") << 0.00005 << "1/1";
    QTest::newRow("negative") << -2.0 << "1/1";
    QTest::newRow("nothing within tolerance") << 0.123 << "12300/100000";
    // The table has no entry for 50, so the general form applies: 50 times 100000 over 100000.
    QTest::newRow("fifty has no fraction") << 50.0 << "5000000/100000";
    // When two keys are equally near, text order decides. A QHash has no fixed order, so without
    // such a rule the result could change between runs.
    QTest::newRow("tie between keys, first in text order") << 0.999 << "59940/60000";
    // NaN fails every ordered comparison and infinity has no fraction, so both need an answer of
    // their own: 1/1.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "1/1";
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "1/1";
}

void TestAspectRatios::decimalToFraction()
{
    QFETCH(double, decimal);
    QFETCH(QString, fraction);
    QCOMPARE(::decimalToFraction(decimal), fraction);
}

void TestAspectRatios::decimalToFractionWithoutTable()
{
    const QHash<QString, QString> saved = frameRateFractions;
    frameRateFractions.clear();
    MessageRecorder spy;
    const QString result = ::decimalToFraction(23.976);
    // Restored before the comparisons, because a failing QCOMPARE returns at once and would leave
    // the table empty for the tests that follow.
    frameRateFractions = saved;
    QCOMPARE(result, QString("1/1"));
    QCOMPARE(spy.texts(ERROR), QStringList({"decimals is empty -> returning 1/1"}));
}

// The display ratio is the pixel ratio times width over height. 1920/1080 is 1.77778 to five
// places and has no near table entry, hence 177778:100000.
void TestAspectRatios::parToDar_data()
{
    QTest::addColumn<QString>("par");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("dar");
    QTest::newRow("square HD has no close fraction") << "1:1" << 1920 << 1080 << "177778:100000";
    // The value 2 is found in the fraction table as 240000/120000 and returned with a colon.
    QTest::newRow("double width") << "2:1" << 1000 << 1000 << "240000:120000";
    // A height of zero would mean a division by zero; the answer is 1:1.
    QTest::newRow("zero height") << "1:1" << 720 << 0 << "1:1";
}

void TestAspectRatios::parToDar()
{
    QFETCH(QString, par);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, dar);
    QCOMPARE(::parToDar(par, width, height), dar);
}

// Here the display ratio is a decimal with six significant digits: 16/15 times 720/576 is 1.33333.
void TestAspectRatios::fractionToDecimalString_data()
{
    QTest::addColumn<QString>("par");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("decimal");
    QTest::newRow("square HD") << "1:1" << 1920 << 1080 << "1.77778";
    QTest::newRow("PAL 4:3 generic") << "16:15" << 720 << 576 << "1.33333";
    QTest::newRow("PAL 16:9 generic") << "64:45" << 720 << 576 << "1.77778";
}

void TestAspectRatios::fractionToDecimalString()
{
    QFETCH(QString, par);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, decimal);
    QCOMPARE(::fractionToDecimalString(par, width, height), decimal);
}

// The first two numbers are the picture size, the next two the size of the frame it belongs to.
// The frame helps decide: the same 704x576 picture matches the PAL preset in a 720x576 frame but
// not in 720x480.
void TestAspectRatios::matchesParPreset_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("fw");
    QTest::addColumn<int>("fh");
    QTest::addColumn<QString>("preset");
    QTest::addColumn<bool>("matches");
    QTest::newRow("PAL in PAL frame") << 704 << 576 << 720 << 576 << "MP4 PAL 4:3 (12/11)" << true;
    QTest::newRow("PAL in NTSC frame") << 704 << 576 << 720 << 480 << "MP4 PAL 4:3 (12/11)" << false;
    // The preset is compared as exact text. The two blanks before the bracket belong to the name,
    // and the next row with one blank doesn't match.
    QTest::newRow("PAL 16:9 two blanks") << 720 << 576 << 720 << 576 << "MP4 PAL 16:9  (16/11)" << true;
    QTest::newRow("PAL 16:9 one blank") << 720 << 576 << 720 << 576 << "MP4 PAL 16:9 (16/11)" << false;
    QTest::newRow("NTSC") << 720 << 480 << 720 << 480 << "MP4 NTSC 16:9 (40/33)" << true;
    QTest::newRow("square 720p") << 1280 << 536 << 1280 << 720 << "Square Pixel (1:1)" << true;
    QTest::newRow("square 1080p") << 1920 << 800 << 1920 << 1080 << "Square Pixel (1:1)" << true;
    QTest::newRow("Blu-ray 4:3") << 1440 << 1080 << 1440 << 1080 << "Blu-ray 4:3 (4/3)" << true;
    // The picture is 10 pixels wider than its frame, so it can't match even though 1920x1080 is a
    // known frame size.
    QTest::newRow("picture larger than frame") << 1930 << 800 << 1920 << 1080 << "Square Pixel (1:1)" << false;
    QTest::newRow("unknown frame size") << 700 << 400 << 800 << 600 << "Square Pixel (1:1)" << false;
}

void TestAspectRatios::matchesParPreset()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, fw);
    QFETCH(int, fh);
    QFETCH(QString, preset);
    QFETCH(bool, matches);
    QCOMPARE(::matchesParPreset(w, h, fw, fh, preset), matches);
}

void TestAspectRatios::fitToAspect_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<double>("rw");
    QTest::addColumn<double>("rh");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("newWidth");
    QTest::addColumn<QString>("newHeight");
    // The side reduced more is kept. 1900/1920 is 0.990 and 1076/1080 is 0.996, so the width
    // stays; the height becomes 1900 * 1080 / 1920 = 1068.75 and ends at the even 1070.
    QTest::newRow("width kept, height follows") << true << 1920.0 << 1080.0 << "1900" << "1076" << "1900" << "1070";
    // Here the height is reduced more, so it stays, and the width becomes 1000 * 1920 / 1080 =
    // 1777.8, which gives 1778.
    QTest::newRow("height kept, width follows") << true << 1920.0 << 1080.0 << "1916" << "1000" << "1778" << "1000";
    // The odd 1901 is first raised to 1902, and the height follows from that: 1069.9, giving 1070.
    QTest::newRow("odd width raised") << true << 1920.0 << 1080.0 << "1901" << "1080" << "1902" << "1070";
    // When switched off, even an odd width and a height far from the ratio are left as they are.
    QTest::newRow("disabled") << false << 1920.0 << 1080.0 << "1901" << "7" << "1901" << "7";
    // Without a reference size there is no ratio to divide by, so both texts stay.
    QTest::newRow("no reference size") << true << 0.0 << 0.0 << "1900" << "1076" << "1900" << "1076";
    // Sizes beyond int are held at the largest even int.
    QTest::newRow("sizes beyond int") << true << 1920.0 << 1080.0 << "1e300" << "1e300" << "2147483646"
                                      << "2147483646";
}

// The helper changes width and height in place, so the fetched local copies are compared
// afterwards.
void TestAspectRatios::fitToAspect()
{
    QFETCH(bool, enabled);
    QFETCH(double, rw);
    QFETCH(double, rh);
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(QString, newWidth);
    QFETCH(QString, newHeight);
    ::fitToAspect(enabled, rw, rh, width, height);
    QCOMPARE(width, newWidth);
    QCOMPARE(height, newHeight);
}

// Runs with a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestAspectRatios)
#include "tst_aspectratios.moc"
