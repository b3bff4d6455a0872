// The checked conversions every parser of untrusted numbers uses: values at
// and beyond the limits of the target type, NaN and infinities, and products
// and sums that overflow. Run under UBSan (float-cast-overflow included), a
// conversion that slipped through would end the test with a report.

#include "core/helpers/CheckedNumbers.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr qint64 int64Max = std::numeric_limits<qint64>::max();
constexpr qint64 int64Min = std::numeric_limits<qint64>::min();
constexpr int intMax = std::numeric_limits<int>::max();
constexpr int intMin = std::numeric_limits<int>::min();

} // namespace

class TestCheckedNumbers : public QObject
{
    Q_OBJECT

private slots:
    void toInt64_data();
    void toInt64();
    void toInt_data();
    void toInt();
    void multiplyAndAdd();
    void wholeNumberTexts_data();
    void wholeNumberTexts();
    void finiteNumberTexts_data();
    void finiteNumberTexts();
    void percentTexts_data();
    void percentTexts();
    void numbersBeforeAPosition_data();
    void numbersBeforeAPosition();
};

void TestCheckedNumbers::toInt64_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("truncated");
    QTest::addColumn<qint64>("rounded");
    QTest::newRow("nan") << notANumber << qint64(0) << qint64(0);
    QTest::newRow("inf") << infinity << qint64(0) << qint64(0);
    QTest::newRow("-inf") << -infinity << qint64(0) << qint64(0);
    // 2^63 is the first double beyond qint64; the largest below it is 2^63 - 1024.
    QTest::newRow("2^63") << 9223372036854775808.0 << int64Max << int64Max;
    QTest::newRow("below 2^63") << 9223372036854774784.0 << Q_INT64_C(9223372036854774784)
                                << Q_INT64_C(9223372036854774784);
    QTest::newRow("-2^63") << -9223372036854775808.0 << int64Min << int64Min;
    QTest::newRow("1e309 read as a double") << std::strtod("1e309", nullptr) << qint64(0) << qint64(0);
    QTest::newRow("1e300") << 1e300 << int64Max << int64Max;
    QTest::newRow("-1e300") << -1e300 << int64Min << int64Min;
    QTest::newRow("2.5") << 2.5 << qint64(2) << qint64(3);
    QTest::newRow("-2.5") << -2.5 << qint64(-2) << qint64(-3);
    QTest::newRow("2.4999") << 2.4999 << qint64(2) << qint64(2);
}

void TestCheckedNumbers::toInt64()
{
    QFETCH(double, value);
    QFETCH(qint64, truncated);
    QFETCH(qint64, rounded);
    QCOMPARE(toInt64Clamped(value), truncated);
    QCOMPARE(roundClamped<qint64>(value), rounded);
}

void TestCheckedNumbers::toInt_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("truncated");
    QTest::addColumn<int>("rounded");
    QTest::newRow("nan") << notANumber << 0 << 0;
    QTest::newRow("int max") << 2147483647.0 << intMax << intMax;
    QTest::newRow("int max plus a half") << 2147483647.5 << intMax << intMax;
    QTest::newRow("2^31") << 2147483648.0 << intMax << intMax;
    QTest::newRow("int min") << -2147483648.0 << intMin << intMin;
    QTest::newRow("below int min") << -2147483649.0 << intMin << intMin;
    QTest::newRow("frame number") << 25.000000 << 25 << 25;
}

void TestCheckedNumbers::toInt()
{
    QFETCH(double, value);
    QFETCH(int, truncated);
    QFETCH(int, rounded);
    QCOMPARE(toIntClamped(value), truncated);
    QCOMPARE(roundClamped<int>(value), rounded);
}

void TestCheckedNumbers::multiplyAndAdd()
{
    qint64 result = 7;
    QVERIFY(!checkedMultiply<qint64>(4294967297, 4294967297, &result));
    QCOMPARE(result, qint64(7)); // untouched
    QVERIFY(checkedMultiply<qint64>(32768, 32768, &result));
    QCOMPARE(result, qint64(1) << 30);
    QVERIFY(!checkedMultiply<qint64>(int64Min, -1, &result));
    QVERIFY(!checkedAdd<qint64>(int64Max, 1, &result));
    QVERIFY(checkedAdd<qint64>(int64Max, -1, &result));
    QCOMPARE(result, int64Max - 1);

    QCOMPARE(addClamped(intMax, intMax), intMax);
    QCOMPARE(addClamped(intMin, -1), intMin);
    QCOMPARE(addClamped(-1, intMax), intMax - 1);
    QCOMPARE(addClamped(int64Max, qint64(1)), int64Max);
    QCOMPARE(toIntClamped(int64Max), intMax);
    QCOMPARE(toIntClamped(int64Min), intMin);
    QCOMPARE(toIntClamped(qint64(-5)), -5);
}

void TestCheckedNumbers::wholeNumberTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("read");
    QTest::addColumn<qint64>("value");
    // Read within 0..2^32.
    QTest::newRow("plain") << " 720 " << true << qint64(720);
    QTest::newRow("upper limit") << "4294967296" << true << qint64(4294967296);
    QTest::newRow("beyond the limit") << "4294967297" << false << qint64(0);
    QTest::newRow("beyond 64 bits") << "9223372036854775808" << false << qint64(0);
    QTest::newRow("negative") << "-1" << false << qint64(0);
    QTest::newRow("fraction") << "2.5" << false << qint64(0);
    QTest::newRow("exponent") << "1e3" << false << qint64(0);
    QTest::newRow("nan") << "nan" << false << qint64(0);
    QTest::newRow("empty") << "" << false << qint64(0);
    QTest::newRow("trailing text") << "25fps" << false << qint64(0);
}

void TestCheckedNumbers::wholeNumberTexts()
{
    QFETCH(QString, text);
    QFETCH(bool, read);
    QFETCH(qint64, value);
    qint64 number = -7;
    QCOMPARE(readWholeNumber(text, 0, Q_INT64_C(4294967296), &number), read);
    QCOMPARE(number, read ? value : qint64(-7));
}

void TestCheckedNumbers::finiteNumberTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("finite");
    QTest::addColumn<bool>("positiveInt");
    QTest::newRow("rate") << "23.976" << true << false;
    QTest::newRow("width") << "1920" << true << true;
    QTest::newRow("int max") << "2147483647" << true << true;
    QTest::newRow("beyond int") << "2147483648" << true << false;
    QTest::newRow("zero") << "0" << true << false;
    QTest::newRow("nan") << "nan" << false << false;
    QTest::newRow("inf") << "inf" << false << false;
    QTest::newRow("-inf") << "-inf" << false << false;
    QTest::newRow("1e309") << "1e309" << false << false;
    QTest::newRow("1e308") << "1e308" << true << false;
    QTest::newRow("words") << "N/A" << false << false;
}

void TestCheckedNumbers::finiteNumberTexts()
{
    QFETCH(QString, text);
    QFETCH(bool, finite);
    QFETCH(bool, positiveInt);
    QCOMPARE(isFiniteNumber(text), finite);
    QCOMPARE(isPositiveInt(text), positiveInt);
}

// Progress from tool output: a percentage from 0 to 100, or none.
void TestCheckedNumbers::percentTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("value");
    QTest::newRow("whole") << "42" << true << 42.0;
    QTest::newRow("with its sign and blanks") << " 4.4 % " << true << 4.4;
    QTest::newRow("0") << "0" << true << 0.0;
    QTest::newRow("100") << "100%" << true << 100.0;
    QTest::newRow("just beyond 100") << "100.01" << false << 0.0;
    QTest::newRow("negative") << "-1" << false << 0.0;
    QTest::newRow("-inf") << "-inf" << false << 0.0;
    QTest::newRow("nan") << "nan%" << false << 0.0;
    QTest::newRow("beyond 32 bits") << "4294967296" << false << 0.0;
    QTest::newRow("a doubled sign") << "4.4%%" << false << 0.0;
    QTest::newRow("a state word") << "FINISHED 12:00:00.000" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
}

void TestCheckedNumbers::percentTexts()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(double, value);
    double percent = -7;
    QCOMPARE(readPercent(text, &percent), accepted);
    QCOMPARE(percent, accepted ? value : -7.0);
}

void TestCheckedNumbers::numbersBeforeAPosition_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("number");
    QTest::newRow("count, blanks, number") << "10          0.0% complete" << "0.0";
    QTest::newRow("blank before the sign") << "Mux 37 % complete" << "37";
    QTest::newRow("trailing point") << "at 37.% done" << "37.";
    QTest::newRow("two points take the last fraction") << "v1.2.5%" << "2.5";
    QTest::newRow("a point without digits before it") << "x.5%" << "5";
    QTest::newRow("no digits") << "% complete" << "";
    QTest::newRow("letters only") << "abc%" << "";
}

void TestCheckedNumbers::numbersBeforeAPosition()
{
    QFETCH(QString, text);
    QTEST(numberBefore(text, text.indexOf(QLatin1Char('%'))), "number");
}

QTEST_GUILESS_MAIN(TestCheckedNumbers)
#include "tst_checkednumbers.moc"
