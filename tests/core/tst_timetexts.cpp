/*
 * Checks the conversions between times held as numbers and times written as text, in both
 * directions. For each row of a "_data" table, QtTest runs the slot of the same name without that
 * ending, which fetches the columns by name and compares one result. The last pair joins both
 * directions, feeding what the formatters write to timeStringToSeconds. The tables record choices
 * a caller can run into: negative and not-a-number input, hours past a day, and refused text that
 * reads as a negative number rather than zero. Rows share no state, so their order doesn't matter.
 */
#include "core/helpers/TimeTexts.h"

#include <QtTest>

class TestTimeTexts : public QObject
{
    Q_OBJECT
private slots:
    void msToTimeString_data();
    void msToTimeString();
    void secondsToTimeString_data();
    void secondsToTimeString();
    void secondsToTimeStringMs_data();
    void secondsToTimeStringMs();
    void toTimeString_data();
    void toTimeString();
    void timeStringToSeconds_data();
    void timeStringToSeconds();
    void mediaInfoDurationToSeconds_data();
    void mediaInfoDurationToSeconds();
    void formattedTimesReadBack_data();
    void formattedTimesReadBack();
};

void TestTimeTexts::msToTimeString_data()
{
    QTest::addColumn<int>("ms");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << 0 << "00:00:00.000";
    // Traced: 1 * 3600000 + 2 * 60000 + 3 * 1000 + 4 = 3723004. The 4 is padded to three digits;
    // ".4" would read back as 400 ms.
    QTest::newRow("all fields") << 3723004 << "01:02:03.004";
    // A negative time loses its millisecond part altogether, whereas zero above keeps ".000".
    QTest::newRow("negative") << -5 << "00:00:00";
    QTest::newRow("two-digit ms") << 59990 << "00:00:59.990";
    // 360000000 ms still fits a 32-bit int. Hours are not wrapped at 24, and the field simply
    // grows to three digits.
    QTest::newRow("hours beyond a day") << 100 * 3600000 << "100:00:00.000";
}

void TestTimeTexts::msToTimeString()
{
    QFETCH(int, ms);
    QFETCH(QString, expected);
    // The leading "::" is needed: inside the class the plain name finds the test slot itself,
    // which takes no arguments and hides the global function.
    QCOMPARE(::msToTimeString(ms), expected);
}

void TestTimeTexts::secondsToTimeString_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("expected");
    QTest::newRow("fraction cut off") << 3723.9 << "01:02:03";
    QTest::newRow("three-digit hours") << 360000.0 << "100:00:00";
    QTest::newRow("negative") << -1.0 << "00:00:00";
    QTest::newRow("zero") << 0.0 << "00:00:00";
    QTest::newRow("59.9 not rounded") << 59.9 << "00:00:59";
    // 2777777 * 3600 = 9999997200, which leaves 2800 s, or 46 min 40 s. The total is beyond what
    // 32 bits hold, so converting the seconds to an int first would break this row.
    QTest::newRow("beyond 32-bit seconds") << 1e10 << "2777777:46:40";
    // Every ordered comparison with NaN is false, so a test for negative input alone doesn't catch
    // it.
    QTest::newRow("not a number") << qQNaN() << "00:00:00";
}

void TestTimeTexts::secondsToTimeString()
{
    QFETCH(double, seconds);
    QFETCH(QString, expected);
    QCOMPARE(::secondsToTimeString(seconds), expected);
}

void TestTimeTexts::secondsToTimeStringMs_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("expected");
    // Exactly zero gives the short form without milliseconds, while a negative time below gives
    // ".000". This is the reverse of msToTimeString, so the two can't replace each other
    // unnoticed.
    QTest::newRow("zero") << 0.0 << "00:00:00";
    QTest::newRow("whole second") << 1.0 << "00:00:01.000";
    QTest::newRow("minute and a half second") << 61.5 << "00:01:01.500";
    QTest::newRow("fifty ms") << 0.05 << "00:00:00.050";
    QTest::newRow("five ms") << 0.005 << "00:00:00.005";
    QTest::newRow("negative") << -0.5 << "00:00:00.000";
    // The fraction is truncated as a floating-point value.
    QTest::newRow("1.001 keeps 0 ms") << 1.001 << "00:00:01.000";
    // 0.25 has an exact binary form, so truncation loses nothing here, unlike 1.001, whose
    // fraction times 1000 comes out just under 1.
    QTest::newRow("hours") << 3723.25 << "01:02:03.250";
}

void TestTimeTexts::secondsToTimeStringMs()
{
    QFETCH(double, seconds);
    QFETCH(QString, expected);
    QCOMPARE(::secondsToTimeStringMs(seconds), expected);
}

void TestTimeTexts::toTimeString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("seconds") << "90" << "00:01:30";
    // Text that is already a clock comes back as it stands: it is neither padded to "00:01:30" nor
    // checked.
    QTest::newRow("clock unchanged") << "1:30" << "1:30";
    QTest::newRow("empty") << "" << "00:00:00";
    QTest::newRow("no number") << "abc" << "00:00:00";
    QTest::newRow("fraction") << "90.7" << "00:01:30";
}

void TestTimeTexts::toTimeString()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(::toTimeString(text), expected);
}

void TestTimeTexts::timeStringToSeconds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::newRow("plain seconds") << "12.5" << 12.5;
    QTest::newRow("one-digit minutes") << "5:30" << 330.0;
    QTest::newRow("clock") << "01:02:03" << 3723.0;
    QTest::newRow("tenths") << "1:02:03.5" << 3723.5;
    QTest::newRow("hundredths") << "00:00:01.25" << 1.25;
    QTest::newRow("thousandths") << "00:01:01.125" << 61.125;
    QTest::newRow("minutes with fraction") << "02:03.5" << 123.5;
    QTest::newRow("milliseconds field") << "01:02:03:004" << 3723.004;
    // A refused clock gives -3661, which is -3600 - 60 - 1. Where a millisecond part is read as
    // well, a further -0.001 makes it -3661.001. These texts can thus be told from "" and "N/A",
    // which read as 0.
    QTest::newRow("minute out of range") << "75:00" << -3661.0;
    QTest::newRow("hour 24") << "24:00:00" << -3661.0;
    QTest::newRow("invalid ms form") << "01:02:3x:004" << -3661.001;
    QTest::newRow("four colons") << "1:2:3:4:5" << -3661.0;
    QTest::newRow("fraction with three colons") << "01:02:03:04.5" << 0.0;
    QTest::newRow("four fraction digits") << "00:00:01.2500" << -3661.001;
    QTest::newRow("letters in clock") << "aa:bb" << -3661.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("N/A") << "N/A" << 0.0;
    QTest::newRow("blanks around") << "  01:00  " << 60.0;
}

void TestTimeTexts::timeStringToSeconds()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    // QCOMPARE allows doubles a small relative difference, so 3723.004 needn't match to the last
    // bit. The allowance shrinks to nothing at 0, so rows expecting 0.0 need exactly that.
    QCOMPARE(::timeStringToSeconds(text), expected);
}

void TestTimeTexts::mediaInfoDurationToSeconds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::newRow("hours and minutes") << "1h 2mn" << 3720.0;
    QTest::newRow("minutes") << "45mn" << 2700.0;
    QTest::newRow("milliseconds") << "500ms" << 0.5;
    // 3600 + 120 + 3 + 0.004. The units overlap: "mn" and "ms" share their first letter and "ms"
    // ends like "s", so a search for a bare "m" or "s" would count a field twice.
    QTest::newRow("all units") << "1h 2mn 3s 4ms" << 3723.004;
    QTest::newRow("seconds and ms") << "3s 40ms" << 3.04;
    QTest::newRow("no unit") << "83.4" << 83.4;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("clock form") << "00:01:02.500" << 62.5;
    QTest::newRow("blanks before units") << "2 s 16 ms" << 2.016;
    // A final seconds field has no blank after its "s" and still counts.
    QTest::newRow("final seconds") << "2mn 3s" << 123.0;
    // MediaInfo 23 writes "min" for minutes and blanks before every unit.
    QTest::newRow("today's minutes and seconds") << "1 min 35 s" << 95.0;
    QTest::newRow("today's hours and minutes") << "1 h 30 min" << 5400.0;
    QTest::newRow("today's minutes alone") << "45 min" << 2700.0;
    QTest::newRow("today's seconds and ms") << "2 s 306 ms" << 2.306;
    QTest::newRow("two blanks before ms") << "24  ms" << 0.024;
    QTest::newRow("today's minutes without blank") << "2min 3s" << 123.0;
    QTest::newRow("lone final seconds") << "45 s" << 45.0;
    QTest::newRow("lone final seconds, older form") << "45s" << 45.0;
}

void TestTimeTexts::mediaInfoDurationToSeconds()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    QCOMPARE(::mediaInfoDurationToSeconds(text), expected);
}

// What the formatters write, the parser reads back.
void TestTimeTexts::formattedTimesReadBack_data()
{
    QTest::addColumn<double>("seconds");
    QTest::newRow("small") << 1.5;
    QTest::newRow("minutes") << 754.25;
    // 36061.125 s is 10:01:01.125. The fractions .5, .25 and .125 are exact in binary and need at
    // most three decimals, so neither truncating nor rounding to milliseconds changes them.
    QTest::newRow("hours") << 36061.125;
}

void TestTimeTexts::formattedTimesReadBack()
{
    QFETCH(double, seconds);
    QCOMPARE(::timeStringToSeconds(::secondsToTimeStringMs(seconds)), seconds);
    QCOMPARE(::timeStringToSeconds(::msToTimeString(qRound(seconds * 1000))), seconds);
}

// Runs under a QCoreApplication, so no display is needed. The moc file is included after it
// because the Q_OBJECT class is defined in a source file rather than a header.
QTEST_GUILESS_MAIN(TestTimeTexts)
#include "tst_timetexts.moc"
