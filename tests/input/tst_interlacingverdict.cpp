// The scan-type verdict and calculation report of the interlacing check,
// computed from the pullup statistics of its two mplayer passes.

#include "input/interlacing/InterlacingVerdict.h"

#include <QtTest>

namespace {

// One pass's counts. Texts are made up: entry i of a list is "t<i>", and the
// first `differing` entries of the second pass are changed, so that exactly
// that many positions differ between equally long lists.
struct Pass {
    // Index k stands for the step from field k to field k+1, the same order in which the report
    // lists them.
    int light[3] = {0, 0, 0};
    int strong[3] = {0, 0, 0};
    int cadence = 0;
    // Only the number of texts, as is the next field. The texts themselves are made by
    // statistics(), which also decides how many of them differ.
    int affinityTexts = 0;
    int breakTexts = 0;
};

QStringList texts(int count, int differing)
{
    QStringList list;
    // texts(3, 1) gives d0, t1, t2. Compared with texts(3, 0), only position 0 differs, so the
    // second argument is exactly the number of differences the report should find.
    for (int i = 0; i < count; ++i)
        list << (i < differing ? QStringLiteral("d%1").arg(i) : QStringLiteral("t%1").arg(i));
    return list;
}

// The full-light, full-strong and line counts keep their defaults. The number of lines goes to
// interlacingReport() as an argument of its own, so a row can choose it freely.
PassStatistics statistics(const Pass &pass, int affinityDiffering = 0, int breakDiffering = 0)
{
    PassStatistics s;
    for (int k = 0; k < 3; ++k) {
        s.lightAffinity[k] = pass.light[k];
        s.strongAffinity[k] = pass.strong[k];
    }
    s.cadenceChanges = pass.cadence;
    s.affinityTexts = texts(pass.affinityTexts, affinityDiffering);
    s.breakTexts = texts(pass.breakTexts, breakDiffering);
    return s;
}

// The light counts come first and the strong ones after them, each for positions 0 to 2. Rows that
// leave the strong counts out test light affinity alone.
Pass light(int l0, int l1, int l2, int s0 = 0, int s1 = 0, int s2 = 0)
{
    Pass p;
    p.light[0] = l0;
    p.light[1] = l1;
    p.light[2] = l2;
    p.strong[0] = s0;
    p.strong[1] = s1;
    p.strong[2] = s2;
    return p;
}

// Works on its own copy, so it can be wrapped around light(). All three values are overwritten:
// leaving out the cadence sets it back to 0.
Pass withTexts(Pass p, int affinity, int breaks, int cadence = 0)
{
    p.affinityTexts = affinity;
    p.breakTexts = breaks;
    p.cadence = cadence;
    return p;
}

} // namespace

// Needed before Pass can be a column type or be fetched by a test. It has to stand outside the
// unnamed namespace and ahead of the first use.
Q_DECLARE_METATYPE(Pass)

class TestInterlacingVerdict : public QObject
{
    Q_OBJECT

private slots:
    void verdicts_data();
    void verdicts();
    void lostCadenceLine();
    void wholeReport();
    void countsMplayerLines_data();
    void countsMplayerLines();
    void cadenceChanges();
    void verdictOfReport_data();
    void verdictOfReport();
};

void TestInterlacingVerdict::verdicts_data()
{
    QTest::addColumn<Pass>("first");
    QTest::addColumn<Pass>("second");
    // The divisor for the counts: with n = 1000 a count of 355 is 35.5%. Many rows use 100, where
    // count and percentage are the same number.
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("affinityDiffering");
    QTest::addColumn<int>("breakDiffering");
    QTest::addColumn<double>("frameRate");
    QTest::addColumn<QString>("verdict");

    // No lines at all: every percentage is 0.
    QTest::newRow("nothing printed") << Pass() << Pass() << 0 << 0 << 0 << 25.0 << "progressive";
    // Two traps at once: n is 0, and the second pass has no texts. The verdict is the one for
    // fewer lines behind the blend, the same as in the 2d row with 200 and 100 texts.
    QTest::newRow("texts in pass 1 only, n = 0")
        << withTexts(Pass(), 10, 10) << Pass() << 0 << 0 << 0 << 25.0 << "interlaced (3)";

    // Rule 1 and its limits.
    QTest::newRow("cadence lost") << withTexts(Pass(), 0, 0, 355) << withTexts(Pass(), 0, 0, 4) << 1000 << 0 << 0
                                  << 25.0 << "telecine 3:2";
    // Exactly 29% is not enough for rule 1, so the row falls through to rule 3, which needs
    // cadence in pass 1 only.
    QTest::newRow("first cadence exactly 29%") << withTexts(Pass(), 0, 0, 29) << Pass() << 100 << 0 << 0 << 25.0
                                               << "telecine (3)";
    // The first value would satisfy rule 1, but 2% behind the blend is not low enough. Rule 3 does
    // not take over either, because pass 2 still has some cadence.
    QTest::newRow("second cadence exactly 2%") << withTexts(Pass(), 0, 0, 35) << withTexts(Pass(), 0, 0, 2) << 100
                                               << 0 << 0 << 25.0 << "progressive";

    // Rule 2: the blend changed the numbers of lines.
    QTest::newRow("2a tiny change") << withTexts(Pass(), 1000, 1000) << withTexts(Pass(), 1001, 1001) << 100 << 0
                                    << 0 << 25.0 << "progressive(0)";
    // 11 of 100 is 11%, just above the limit. The doubled number of texts is what leads into rule
    // 2.
    QTest::newRow("2b cadence above 10%") << withTexts(Pass(), 100, 100, 11) << withTexts(Pass(), 200, 200) << 100
                                          << 0 << 0 << 25.0 << "telecine (1)";
    // With n = 10000 this is 10% light, 10% strong and 6% cadence. The second pass has 15% of each
    // affinity and twice as many texts, which is what sends the rows into rule 2.
    const Pass blendFirst = withTexts(light(1000, 0, 0, 1000), 100, 100, 600);
    const Pass blendSecond = withTexts(light(1500, 0, 0, 1500), 200, 200);
    QTest::newRow("2c field-blended at the limits, 25 fps")
        << blendFirst << blendSecond << 10000 << 0 << 0 << 25.0 << "field-blended";
    // The statistics are those of the row above; only the frame rate differs, and it alone adds
    // the text in brackets. 30.0 has to be treated like 29.97.
    QTest::newRow("2c field-blended, 29.97 fps")
        << blendFirst << blendSecond << 10000 << 0 << 0 << 29.97 << "field-blended (NTSC <- PAL)";
    QTest::newRow("2c field-blended, 30 fps")
        << blendFirst << blendSecond << 10000 << 0 << 0 << 30.0 << "field-blended (NTSC <- PAL)";
    // 999 of 10000 is 9.99%, one count below the rows above. That is enough to lose the
    // field-blended verdict, so the strong limit includes 10% itself and is not rounded up to.
    QTest::newRow("2c strong just below 10%")
        << withTexts(light(1000, 0, 0, 999), 100, 100, 600) << blendSecond << 10000 << 0 << 0 << 29.97
        << "telecine(2)";
    // 100 texts against 200, without any affinity or cadence: the direction of the change alone
    // separates this row from the next.
    QTest::newRow("2d more lines behind the blend")
        << withTexts(Pass(), 100, 100) << withTexts(Pass(), 200, 200) << 1000 << 0 << 0 << 25.0 << "interlaced (2)";
    QTest::newRow("2d fewer lines behind the blend")
        << withTexts(Pass(), 200, 200) << withTexts(Pass(), 100, 100) << 1000 << 0 << 0 << 25.0 << "interlaced (3)";
    // 15 of 1000 is 1.5% cadence. Together with the next row, at 3%, this brackets the step from
    // interlaced to mixed.
    QTest::newRow("2d a little cadence") << withTexts(Pass(), 200, 200, 15) << withTexts(Pass(), 100, 100) << 1000 << 0
                                         << 0 << 25.0 << "interlaced (4)";
    QTest::newRow("2d some cadence") << withTexts(Pass(), 200, 200, 30) << withTexts(Pass(), 100, 100) << 1000 << 0
                                     << 0 << 25.0 << "mixed interlaced/progressive";

    // Rule 3.
    QTest::newRow("3 cadence only in pass 1") << withTexts(Pass(), 0, 0, 11) << Pass() << 100 << 0 << 0 << 25.0
                                              << "telecine (3)";

    // Rule 4, the pass differences.
    QTest::newRow("4.1 texts differ, counts alike")
        << withTexts(Pass(), 300, 0) << withTexts(Pass(), 300, 0) << 300 << 3 << 0 << 25.0 << "progressive (1)";
    // The light affinity falls from 20% to half of that. The strong counts are 0 in both passes
    // and play no part.
    QTest::newRow("4.2 light affinity gone") << light(20, 0, 0) << light(10, 0, 0) << 100 << 0 << 0 << 25.0
                                             << "interlaced (5)";
    // The same idea for strong affinity, from 20% down to 12%. The light counts stay at 0, so the
    // rule before it cannot answer first.
    QTest::newRow("4.2 strong affinity gone") << light(0, 0, 0, 20) << light(0, 0, 0, 12) << 100 << 0 << 0 << 25.0
                                              << "interlaced (6)";
    // 23 of 100 texts differ, and light affinity appears only in the second pass. A rise like this
    // is no vanished affinity, so the earlier rules do not fire.
    QTest::newRow("4.2 affinity texts differ")
        << withTexts(Pass(), 100, 0) << withTexts(light(20, 0, 0), 100, 0) << 100 << 23 << 0 << 25.0
        << "interlaced (7)";
    // 18 of 100 differing break texts are just enough, and 17 in the next row are not. Both rows
    // are needed to fix the limit.
    QTest::newRow("4.2 break texts differ")
        << withTexts(Pass(), 0, 100) << withTexts(Pass(), 0, 100) << 100 << 0 << 18 << 25.0 << "interlaced (8)";
    QTest::newRow("4.2 break texts differ just below the limit")
        << withTexts(Pass(), 0, 100) << withTexts(Pass(), 0, 100) << 100 << 0 << 17 << 25.0 << "progressive";
    // The sum falls only from 19 to 15, too little for rule 4.2. Position 1 by itself, however,
    // drops from 19% to nothing.
    QTest::newRow("4.3 light affinity vanishes")
        << light(0, 19, 0) << light(0, 0, 15) << 100 << 0 << 0 << 25.0 << "interlaced (9)";
    // Positions are compared with themselves: identical passes with a light
    // affinity at 2 (what pullup prints for progressive video) are no
    // vanished affinity.
    QTest::newRow("4.3 light affinity kept at its position")
        << light(0, 0, 33, 33) << light(0, 0, 33, 33) << 100 << 0 << 0 << 25.0 << "progressive";
    // The strong counterpart: position 2 goes from 19% to 0 while position 0 rises to 15%.
    QTest::newRow("4.4 strong affinity vanishes")
        << light(0, 0, 0, 0, 0, 19) << light(0, 0, 0, 15) << 100 << 0 << 0 << 25.0 << "interlaced (10)";
    // Both affinities rise behind the blend: light from 12% to 20%, strong from 11% to 20%. The
    // 11% is what separates this row from the next one.
    QTest::newRow("4.5 mixed") << light(120, 0, 0, 110) << light(200, 0, 0, 200) << 1000 << 0 << 0 << 25.0
                               << "mixed progressive / interlaced (1)";
    // 10.9 % strong is truncated to 10, which is not above 10.
    QTest::newRow("4.5 interlaced") << light(120, 0, 0, 109) << light(200, 0, 0, 190) << 1000 << 0 << 0 << 25.0
                                    << "interlaced (11)";
    // 5% light and 5% strong in both passes. With no difference between them, the affinity itself
    // is no sign of interlacing.
    QTest::newRow("4.6 alike") << light(50, 0, 0, 50) << light(50, 0, 0, 50) << 1000 << 0 << 0 << 25.0
                               << "progressive";
}

void TestInterlacingVerdict::verdicts()
{
    QFETCH(Pass, first);
    QFETCH(Pass, second);
    QFETCH(int, n);
    QFETCH(int, affinityDiffering);
    QFETCH(int, breakDiffering);
    QFETCH(double, frameRate);
    QFETCH(QString, verdict);

    // Only the second pass gets changed texts. The first keeps the plain ones, so the number of
    // differing positions is exactly what the row states.
    const QString report = interlacingReport(statistics(first), statistics(second, affinityDiffering, breakDiffering),
                                             n, frameRate);
    QCOMPARE(interlacingVerdict(report), verdict);
    // The verdict stands alone on the report's last line.
    QVERIFY2(report.section(QStringLiteral("\r\n"), -1).endsWith(QStringLiteral(" => ") + verdict), qPrintable(report));
}

void TestInterlacingVerdict::lostCadenceLine()
{
    const QString report = interlacingReport(statistics(withTexts(Pass(), 0, 0, 355)),
                                             statistics(withTexts(Pass(), 0, 0, 4)), 1000, 25.0);
    // Rule 1 puts its two percentages in front of the arrow, here with decimals: 355 and 4 of
    // 1000. This is why verdicts() only looks at how the last line ends.
    QCOMPARE(report.section(QStringLiteral("\r\n"), -1),
             QStringLiteral("(firstTelecinePercent: 35.5 vs. telecinePercent: 0.4) => telecine 3:2"));
}

void TestInterlacingVerdict::wholeReport()
{
    // The counts are almost all different, so that swapped positions or passes in the report would
    // show up in the text.
    const Pass first = withTexts(light(30, 20, 10, 3, 2, 1), 300, 300, 7);
    const Pass second = withTexts(light(15, 6, 3, 60, 1, 0), 300, 300, 1);
    PassStatistics a = statistics(first);
    // Three changed affinity texts of 300 give the 1% in the "affinityDiffer" line; the break
    // texts stay equal.
    PassStatistics b = statistics(second, 3, 0);
    a.fullLight = 4;
    b.fullLight = 5;
    a.fullStrong = 6;
    b.fullStrong = 7;

    // Lines without "first" in the upper blocks belong to pass 2. Percentages are cut off, not
    // rounded: 20 of 300 is 6.67 and prints as 6%. The first telecine percentage keeps its
    // decimals, while the second prints whole, so 1 of 300 appears as 0. The light sum falls from
    // 60 to 24, 20% to 8%, hence "interlaced (5)".
    const QString expected = QStringLiteral(
        "\r\n  "
        "light affinity (0+) 0->1 : 15 of 300 (5%)\r\n  "
        "light affinity (1+) 1->2 : 6 of 300 (2%)\r\n  "
        "light affinity (2+) 2->3 : 3 of 300 (1%)\r\n  "
        "first light affinity (0+) 0->1 : 30 of 300 (10%)\r\n  "
        "first light affinity (1+) 1->2 : 20 of 300 (6%)\r\n  "
        "first light affinity (2+) 2->3 : 10 of 300 (3%)\r\n  "
        "first light affinity count: 60 (20%)\r\n  "
        "second light affinity count: 24 (8%)\r\n\r\n  "
        "strong affinity (0+) 0->1 : 60 of 300 (20%)\r\n  "
        "strong affinity (1+) 1->2 : 1 of 300 (0%)\r\n  "
        "strong affinity (2+) 2->3 : 0 of 300 (0%)\r\n  "
        "first strong affinity (0+) 0->1 : 3 of 300 (1%)\r\n  "
        "first strong affinity (1+) 1->2 : 2 of 300 (0%)\r\n  "
        "first strong affinity (2+) 2->3 : 1 of 300 (0%)\r\n  "
        "first strong affinity count: 6 (2%)\r\n  "
        "second strong affinity count: 61 (20%)\r\n\r\n  "
        "telecine 3:2 percentage (first): 7(2.33333)\r\n  "
        "telecine 3:2 percentage (second): 1(0)\r\n  "
        "Full light first: 4\r\n  "
        "Full light second: 5\r\n  "
        "Full strong first: 6\r\n  "
        "Full strong second: 7\r\n\r\n  "
        "m_firstAffinity.count(): 300\r\n  "
        "secondAffinity.count(): 300\r\n  "
        "affinityDiffer: 3(1%)\r\n\r\n  "
        "m_firstBreaks.count(): 300\r\n  "
        "secondBreaks.count(): 300\r\n  "
        "breakDiffer: 0(0%)\r\n\r\n"
        " => interlaced (5)");
    QCOMPARE(interlacingReport(a, b, 300, 25.0), expected);
}

void TestInterlacingVerdict::countsMplayerLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QList<int>>("light");
    QTest::addColumn<QList<int>>("strong");
    QTest::addColumn<int>("fullLight");
    QTest::addColumn<int>("fullStrong");
    QTest::addColumn<QString>("affinityText");

    // Lines as mplayer 1.5's pullup filter prints them.
    QTest::newRow("strong 0, light 2") << "affinity: .0++1..2+.3." << QList<int>{0, 0, 1} << QList<int>{1, 0, 0} << 0
                                       << 0 << ": .0++1..2+.3.";
    // A plus counts only when it stands behind the field number. Those in front of 0 and 1 are
    // ignored, so just the one after 2 is light.
    QTest::newRow("affinity before a field") << "affinity: +0.+1..2+.3." << QList<int>{0, 0, 1}
                                             << QList<int>{0, 0, 0} << 0 << 0 << ": +0.+1..2+.3.";
    // The full-light count goes up once for the whole line when all three positions are light. The
    // outer blanks are missing from the stored text.
    QTest::newRow("full light") << "  affinity: .0+.1+.2+.3  " << QList<int>{1, 1, 1} << QList<int>{0, 0, 0} << 1 << 0
                                << ": .0+.1+.2+.3";
    // A double plus is strong only and must not be counted as light as well, hence the three
    // zeros.
    QTest::newRow("full strong") << "affinity: .0++1++2++3" << QList<int>{0, 0, 0} << QList<int>{1, 1, 1} << 0 << 1
                                 << ": .0++1++2++3";
}

void TestInterlacingVerdict::countsMplayerLines()
{
    QFETCH(QString, line);
    QFETCH(QList<int>, light);
    QFETCH(QList<int>, strong);
    QFETCH(int, fullLight);
    QFETCH(int, fullStrong);
    QFETCH(QString, affinityText);

    PassStatistics pass;
    // Carries the last duration from one line to the next. The caller keeps it, so one variable
    // has to be passed for all lines of a pass; 0 means that no duration has been seen yet.
    int previous = 0;
    pass.addLine(line, previous);
    // A line of another kind has to leave the affinity counts alone, which the comparisons below
    // confirm.
    pass.addLine(QStringLiteral("breaks:   .0..1..2..3."), previous);
    for (int k = 0; k < 3; ++k) {
        QCOMPARE(pass.lightAffinity[k], light.at(k));
        QCOMPARE(pass.strongAffinity[k], strong.at(k));
    }
    QCOMPARE(pass.fullLight, fullLight);
    QCOMPARE(pass.fullStrong, fullStrong);
    QCOMPARE(pass.affinityTexts, QStringList{affinityText});
    // The text keeps its inner blanks; only the ends are trimmed.
    QCOMPARE(pass.breakTexts, QStringList{QStringLiteral(":   .0..1..2..3.")});
    QCOMPARE(pass.lineCount, 2);
}

void TestInterlacingVerdict::cadenceChanges()
{
    PassStatistics pass;
    int previous = 0;
    // Besides the four changes, the list holds the pairs 3->3, 2->1, 1->2 and 2->2. None of them
    // may count: a change is only a step between 2 and 3, in either direction.
    for (const char *duration : {"2", "3", "2", "3", "3", "2", "1", "2", "2"})
        pass.addLine(QStringLiteral("duration: %1    ").arg(QLatin1String(duration)), previous);
    // 2->3, 3->2, 2->3, 3->2; the first 2 follows no duration, 1->2 is no change.
    QCOMPARE(pass.cadenceChanges, 4);
    // Every duration line counts as a line, whether or not the cadence changed.
    QCOMPARE(pass.lineCount, 9);
    QVERIFY(pass.affinityTexts.isEmpty());
}

void TestInterlacingVerdict::verdictOfReport_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("verdict");
    QTest::newRow("plain") << "\r\n  a\r\n\r\n => interlaced (5)" << "interlaced (5)";
    // The text is cut at the first arrow and everything behind it is returned, a second arrow
    // included.
    QTest::newRow("first arrow counts") << "x => telecine 3:2 => y" << "telecine 3:2 => y";
    // Without an arrow the result is empty and not the whole report.
    QTest::newRow("none") << "no verdict" << "";
}

void TestInterlacingVerdict::verdictOfReport()
{
    QFETCH(QString, report);
    QFETCH(QString, verdict);
    QCOMPARE(interlacingVerdict(report), verdict);
}

QTEST_GUILESS_MAIN(TestInterlacingVerdict)
#include "tst_interlacingverdict.moc"
