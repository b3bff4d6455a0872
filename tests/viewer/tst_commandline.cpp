// framescope's command line: which words give which start values, and the
// lines it prints for them.

#include "ViewerCommandLine.h"
#include "ViewerTestSupport.h"

#include <QtTest>

// Each slot ending in _data fills a table, and Qt Test runs the slot of the same name once per
// row. The first table covers whole command lines with their printed output, the second the
// reading of the multiplier alone.
class TestCommandLine : public QObject
{
    Q_OBJECT
private slots:
    void words_data();
    void words();
    void aspectMultiplier_data();
    void aspectMultiplier();
};

void TestCommandLine::words_data()
{
    // The values of a row follow the order of these columns and must match their types, so a
    // multiplier is written 1.0; a plain 1 would be an int and fail at run time. The program's
    // name counts as the first word.
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("script");
    QTest::addColumn<double>("aspect");
    QTest::addColumn<bool>("cutMode");
    QTest::addColumn<QString>("cuts");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QStringList>("printed");

    QTest::newRow("no argument") << QStringList{"framescope"} << "" << 0.0 << false << "" << false << QStringList();
    QTest::newRow("script in upper case") << QStringList{"framescope", "clip.AVS"} << "clip.AVS" << 0.0 << false << ""
                                          << false << QStringList{"input: clip.AVS"};
    // The path is kept and printed even when refused. The ending is compared without regard to
    // case, as the row above shows, but blanks are not trimmed from it.
    QTest::newRow("trailing blank refused")
        << QStringList{"framescope", "clip.avs "} << "clip.avs " << 0.0 << false << "" << true
        << QStringList{"input: clip.avs ", "Input has no .avs extension,.."};
    QTest::newRow("unicode path") << QStringList{"framescope", "/tmp/Überspielung ä.avs"} << "/tmp/Überspielung ä.avs"
                                  << 0.0 << false << "" << false << QStringList{"input: /tmp/Überspielung ä.avs"};
    // The same kind of name that is refused alone is accepted once a multiplier follows it.
    QTest::newRow("no extension test with a multiplier")
        << QStringList{"framescope", "clip.txt", "1"} << "clip.txt" << 1.0 << false << "" << false
        << QStringList{"input: clip.txt", "aspect mult: 1"};
    // The start value keeps all the digits given, while the printed line shows six significant
    // ones.
    QTest::newRow("cut mode") << QStringList{"framescope", "a.avs", "1.3333333", "--cutSupport"} << "a.avs"
                              << 1.3333333 << true << "" << false
                              << QStringList{"input: a.avs", "aspect mult: 1.33333", "cut support: 1"};
    // Unlike the script's ending, the option must match in case; otherwise it is passed over
    // without a message.
    QTest::newRow("cut mode option in lower case")
        << QStringList{"framescope", "a.avs", "0.5", "--cutsupport"} << "a.avs" << 0.5 << false << "" << false
        << QStringList{"input: a.avs", "aspect mult: 0.5"};
    QTest::newRow("cuts without cut mode")
        << QStringList{"framescope", "a.avs", "1", "--cuts=1-5"} << "a.avs" << 1.0 << false << "" << false
        << QStringList{"input: a.avs", "aspect mult: 1"};
    QTest::newRow("cuts taken") << QStringList{"framescope", "a.avs", "1", "--cutSupport", "--cuts=100-250#400-999"}
                                << "a.avs" << 1.0 << true << "100-250#400-999" << false
                                << QStringList{"input: a.avs", "aspect mult: 1", "cut support: 1",
                                               "cuts: 100-250#400-999"};
    // Only the stored list loses its blanks. The printed line has two after the colon, one from
    // the label and one from the argument.
    QTest::newRow("cuts trimmed, printed as given")
        << QStringList{"framescope", "a.avs", "1", "--cutSupport", "--cuts= 10-20 "} << "a.avs" << 1.0 << true << "10-20"
        << false << QStringList{"input: a.avs", "aspect mult: 1", "cut support: 1", "cuts:  10-20 "};
    QTest::newRow("cuts option in another case ignored")
        << QStringList{"framescope", "a.avs", "1", "--cutSupport", "--CUTS=1-5"} << "a.avs" << 1.0 << true << "" << false
        << QStringList{"input: a.avs", "aspect mult: 1", "cut support: 1"};
    // A sixth word drops the cuts but leaves cut mode on.
    QTest::newRow("six words take no cuts")
        << QStringList{"framescope", "a.avs", "1", "--cutSupport", "--cuts=1-5", "more"} << "a.avs" << 1.0 << true << ""
        << false << QStringList{"input: a.avs", "aspect mult: 1", "cut support: 1"};
    QTest::newRow("five words without cut mode")
        << QStringList{"framescope", "a.avs", "1", "other", "--cuts=1-5"} << "a.avs" << 1.0 << false << "" << false
        << QStringList{"input: a.avs", "aspect mult: 1"};
}

void TestCommandLine::words()
{
    QFETCH(QStringList, words);
    // Must exist before the parser runs, since it records only while it lives; being local, it
    // starts empty for each row.
    PrintedLines lines;
    const ViewerStart start = parseViewerCommandLine(words);
    QTEST(start.scriptPath, "script");
    QTEST(start.aspectMultiplier, "aspect");
    QTEST(start.cutMode, "cutMode");
    QTEST(start.cutList, "cuts");
    QTEST(start.refused, "refused");
    // Derived from the refusal, so the table needs no column for it.
    QCOMPARE(start.exitStatus, start.refused ? -1 : 0);
    QTEST(lines.out, "printed");
    // The refusal message is expected on the normal output, never among the errors.
    QCOMPARE(lines.errors, QStringList());
}

void TestCommandLine::aspectMultiplier_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("decimal") << "1.5" << 1.5;
    QTest::newRow("integer") << "2" << 2.0;
    // Unusable text gives 0.0, the same value a command line without a multiplier has.
    QTest::newRow("no number") << "abc" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    // Qt's number conversion accepts "nan" and "inf" as valid, so a check for conversion errors
    // alone would let these two rows fail.
    QTest::newRow("not a number") << "nan" << 0.0;
    QTest::newRow("infinite") << "inf" << 0.0;
    QTest::newRow("negative") << "-1.5" << 0.0;
    // The result is 0.0 and not 1.0: the text is rejected whole, not read up to the comma.
    QTest::newRow("decimal comma") << "1,5" << 0.0;
}

void TestCommandLine::aspectMultiplier()
{
    QFETCH(QString, text);
    QTEST(parseAspectMultiplier(text), "value");
}

// Runs without a GUI application, so no display is needed, but no test here may create a widget.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
