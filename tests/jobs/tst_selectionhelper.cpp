/*
 * Checks how SelectionHelper turns the chapter, cut and selection fields of the main tab into a
 * start and end time and into chapter or seek options for a command. Apart from one test of an
 * unconnected helper, the tests set fields on a model, whose changed signal carries them to the
 * helper, and then read the helper's answers. The helper keeps what it has been told, so an answer
 * depends on the changes it has seen and not just on the model's present values. The data-driven
 * tests build a new rig for each row, so no state carries over between rows.
 */
#include "jobs/creation/SelectionHelper.h"
#include "support/GenericModel.h"
#include "support/MessageRecorder.h"

#include <QtTest>

namespace {

// The main tab fields the helper follows, at their start values, with the
// helper connected the way the main window connects it.
struct MainTabRig
{
    // The connection is made last, once the fields exist, so the helper hears of later changes but
    // not of the fields being added.
    explicit MainTabRig(int chapterCount)
        : model(QStringLiteral("mainTabModel"))
    {
        // chapterCount is handed over only as the upper bound of the two chapter ranges. With 10,
        // chapters 1 to 10 count as the whole title and 2 to 5 as a part of it.
        model.addRangeField(QStringLiteral("currentChapterStart"), 0, 0, chapterCount, 1);
        model.addRangeField(QStringLiteral("currentChapterEnd"), 0, 0, chapterCount, 1);
        model.addStringField(QStringLiteral("cutStartTime"), QString());
        model.addStringField(QStringLiteral("cutEndTime"), QString());
        model.addStringField(QStringLiteral("selectionStart"), QString());
        model.addStringField(QStringLiteral("selectionEnd"), QString());
        // Starts at 1, the page without cut support; the rows of rangeAndOption show that both 0
        // and 2 give it.
        model.addRangeField(QStringLiteral("cutStack"), 1, 0, 2, 1);
        QObject::connect(&model, &VidraxModel::changed, &helper, &SelectionHelper::update);
    }
    void setChapters(int first, int last)
    {
        model.setValue(QStringLiteral("currentChapterStart"), first);
        model.setValue(QStringLiteral("currentChapterEnd"), last);
    }
    void setTimes(const QString &cutStart, const QString &cutEnd, const QString &selectionStart,
                  const QString &selectionEnd)
    {
        model.setValue(QStringLiteral("cutStartTime"), cutStart);
        model.setValue(QStringLiteral("cutEndTime"), cutEnd);
        model.setValue(QStringLiteral("selectionStart"), selectionStart);
        model.setValue(QStringLiteral("selectionEnd"), selectionEnd);
    }

    // Declared before the helper, so it is built first and destroyed last; Qt drops the connection
    // when the helper goes.
    GenericModel model;
    SelectionHelper helper;
};

} // namespace

class TestSelectionHelper : public QObject
{
    Q_OBJECT

private slots:
    void startsEmpty()
    {
        SelectionHelper helper;
        QCOMPARE(helper.objectName(), QStringLiteral("SelectionHelper"));
        // Nonzero start values make it visible if a helper that has heard nothing writes zeros
        // instead of leaving the arguments alone.
        double start = 7;
        double end = 8;
        helper.getSelectionStartEnd(start, end);
        QCOMPARE(start, 7.0);
        QCOMPARE(end, 8.0);
        QCOMPARE(helper.chapterOption(), QString());
        QCOMPARE(helper.seekOptions(QStringLiteral("mencoder"), 30), QStringLiteral("mencoder"));
    }

    // QtTest calls this first and then runs rangeAndOption once per row. Values must follow the
    // column order and types, which is why whole times are written as 300.0: an int does not fit a
    // double column.
    void rangeAndOption_data()
    {
        QTest::addColumn<int>("chapterCount");
        QTest::addColumn<int>("firstChapter");
        QTest::addColumn<int>("lastChapter");
        QTest::addColumn<int>("cutStack");
        QTest::addColumn<QStringList>("times"); // cut start, cut end, selection start, selection end
        QTest::addColumn<double>("start");      // -1: left as the caller gave it
        QTest::addColumn<double>("end");
        QTest::addColumn<QString>("option");

        const QStringList none{QString(), QString(), QString(), QString()};
        // Chapters 1 to 10 of 10 restrict nothing and cutStack 1 rules out the cut, so the times 5
        // to 20 are ignored and the caller's -1 stays.
        QTest::newRow("all chapters, no cut support") << 10 << 1 << 10 << 1
                                                     << QStringList{"5", "20", "300", "900"}
                                                     << -1.0 << -1.0 << QString();
        QTest::newRow("no chapters chosen, no cut support") << 10 << 0 << 0 << 1 << none
                                                           << -1.0 << -1.0 << QString();
        QTest::newRow("chapters 2 to 5 of 10") << 10 << 2 << 5 << 1
                                               << QStringList{"", "", "300", "900"}
                                               << 300.0 << 900.0 << QStringLiteral(" -chapter 2-5");
        // One chosen bound is enough for chapter use; the unset first chapter is written as 0.
        QTest::newRow("only a last chapter") << 10 << 0 << 4 << 1 << QStringList{"", "", "0", "240"}
                                             << 0.0 << 240.0 << QStringLiteral(" -chapter 0-4");
        // The value after -endpos is a length, not a position: 20 - 10.5 = 9.5.
        QTest::newRow("cut range wins over selection") << 10 << 1 << 10 << 0
                                                       << QStringList{"10.5", "20", "0", "60"}
                                                       << 10.5 << 20.0
                                                       << QStringLiteral(" -ss 10.5 -endpos 9.5");
        QTest::newRow("cut page 2 counts as cut support") << 10 << 1 << 10 << 2
                                                          << QStringList{"10.5", "20", "0", "60"}
                                                          << 10.5 << 20.0
                                                          << QStringLiteral(" -ss 10.5 -endpos 9.5");
        // Starts are compared in whole seconds. 10.2 and 10.7 share second 10, so the range
        // reports the selection's 10.7, while the option still writes the cut's 10.2. Both ends
        // are 30, so no -endpos follows.
        QTest::newRow("same whole second keeps the selection start")
                << 10 << 1 << 10 << 0 << QStringList{"10.2", "30", "10.7", "30"} << 10.7 << 30.0
                << QStringLiteral(" -ss 10.2");
        QTest::newRow("cut start 0 measures the length from 0")
                << 10 << 1 << 10 << 0 << QStringList{"0", "20", "0", "60"} << 0.0 << 20.0
                << QStringLiteral(" -endpos 20");
        QTest::newRow("cut end equal to selection end") << 10 << 1 << 10 << 0
                                                        << QStringList{"5", "60", "0", "60"}
                                                        << 5.0 << 60.0 << QStringLiteral(" -ss 5");
        // 00:01:30.5 is 60 + 30.5 = 90.5 and 0:02:00 is 120, which leaves a length of 29.5.
        QTest::newRow("clock times") << 10 << 1 << 10 << 0
                                     << QStringList{"00:01:30.5", "0:02:00", "00:00:00", "00:10:00"}
                                     << 90.5 << 120.0 << QStringLiteral(" -ss 90.5 -endpos 29.5");
        // With cut support, a cut that differs from the selection replaces the chapter option: 100
        // to 200 is not 300 to 900.
        QTest::newRow("chapters with a differing cut use seek options")
                << 10 << 2 << 5 << 0 << QStringList{"100", "200", "300", "900"} << 100.0 << 200.0
                << QStringLiteral(" -ss 100 -endpos 100");
        // In whole seconds 300.4 and 900.9 are 300 and 900, so the cut adds nothing and the
        // chapters stay in use.
        QTest::newRow("chapters with a cut matching the selection")
                << 10 << 2 << 5 << 0 << QStringList{"300.4", "900.9", "300", "900"} << 300.0 << 900.0
                << QStringLiteral(" -chapter 2-5");
        QTest::newRow("zero range") << 10 << 1 << 10 << 0 << QStringList{"0", "0", "0", "0"}
                                    << 0.0 << 0.0 << QString();
        // Only the option text is shortened; the range keeps full precision. The length is taken
        // before rounding: 2000000 - 1234567.25 = 765432.75, written as 765433.
        QTest::newRow("six significant digits") << 10 << 1 << 10 << 0
                                                << QStringList{"1234567.25", "2000000", "0", "0"}
                                                << 1234567.25 << 2000000.0
                                                << QStringLiteral(" -ss 1.23457e+06 -endpos 765433");
    }

    void rangeAndOption()
    {
        QFETCH(int, chapterCount);
        QFETCH(int, firstChapter);
        QFETCH(int, lastChapter);
        QFETCH(int, cutStack);
        QFETCH(QStringList, times);
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(QString, option);

        MainTabRig rig(chapterCount);
        rig.setChapters(firstChapter, lastChapter);
        rig.model.setValue(QStringLiteral("cutStack"), cutStack);
        rig.setTimes(times.at(0), times.at(1), times.at(2), times.at(3));

        double gotStart = -1;
        double gotEnd = -1;
        rig.helper.getSelectionStartEnd(gotStart, gotEnd);
        QCOMPARE(gotStart, start);
        QCOMPARE(gotEnd, end);
        QCOMPARE(rig.helper.chapterOption(), option);
    }

    // The end argument decides the length unless the cut end is that end in
    // whole seconds.
    void seekOptionsEnd_data()
    {
        QTest::addColumn<QString>("cutStart");
        QTest::addColumn<QString>("cutEnd");
        QTest::addColumn<QString>("selectionEnd");
        QTest::addColumn<double>("end");
        QTest::addColumn<QString>("result");

        // 20.7 lies in the same second as the cut end, so the length is 20 - 5 = 15 and not 15.7.
        QTest::newRow("cut end is the whole end") << "5" << "20" << "60" << 20.7
                                                  << QStringLiteral("mencoder -ss 5 -endpos 15");
        QTest::newRow("other end argument") << "5" << "20" << "60" << 25.0
                                            << QStringLiteral("mencoder -ss 5 -endpos 20");
        // 3 - 5 would be negative, so the length is left out and only the start is written.
        QTest::newRow("end before start") << "5" << "20" << "60" << 3.0
                                          << QStringLiteral("mencoder -ss 5");
        // A cut end at the selection end drops -endpos, even though 40 - 5 would give a usable
        // length.
        QTest::newRow("cut end equals selection end") << "5" << "60" << "60" << 40.0
                                                      << QStringLiteral("mencoder -ss 5");
        QTest::newRow("no cut start") << "0" << "20" << "60" << 20.0
                                      << QStringLiteral("mencoder -endpos 20");
    }

    void seekOptionsEnd()
    {
        QFETCH(QString, cutStart);
        QFETCH(QString, cutEnd);
        QFETCH(QString, selectionEnd);
        QFETCH(double, end);
        QFETCH(QString, result);

        // cutStack stays at 1 here, so seekOptions writes the cut times without cut support being
        // on.
        MainTabRig rig(10);
        rig.setTimes(cutStart, cutEnd, QStringLiteral("1"), selectionEnd);
        QCOMPARE(rig.helper.seekOptions(QStringLiteral("mencoder"), end), result);
    }

    // Only changed fields are read: values set before the helper listened
    // stay unknown to it until they change again.
    void readsOnlyChangedFields()
    {
        MainTabRig rig(10);
        QObject::disconnect(&rig.model, &VidraxModel::changed, &rig.helper, &SelectionHelper::update);
        rig.setTimes(QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("0"), QStringLiteral("60"));
        rig.setChapters(2, 5);
        QObject::connect(&rig.model, &VidraxModel::changed, &rig.helper, &SelectionHelper::update);

        // This is the first change the helper hears. It turns cut support on, but the cut times
        // still count as 0 although the model holds 10 and 20.
        rig.model.setValue(QStringLiteral("cutStack"), 0);
        double start = -1;
        double end = -1;
        rig.helper.getSelectionStartEnd(start, end);
        QCOMPARE(start, 0.0);
        QCOMPARE(end, 0.0);

        rig.model.setValue(QStringLiteral("cutEndTime"), QStringLiteral("30"));
        rig.helper.getSelectionStartEnd(start, end);
        QCOMPARE(end, 30.0);
        // The model holds chapters 2 to 5, but that change was never reported to the helper.
        QCOMPARE(rig.helper.chapterUsed(), false);

        // A change reported by a model is read from that model.
        GenericModel other(QStringLiteral("mainTabModel"));
        other.addStringField(QStringLiteral("selectionEnd"), QStringLiteral("45"));
        rig.helper.update(&other, {QStringLiteral("selectionEnd"), QStringLiteral("unrelated")});
        QCOMPARE(rig.helper.chapterOption(), QStringLiteral(" -endpos 30"));
    }

    void tracesTheDecision()
    {
        MainTabRig rig(10);
        rig.model.setValue(QStringLiteral("cutStack"), 0);
        rig.setTimes(QStringLiteral("10.5"), QStringLiteral("20"), QStringLiteral("0"), QStringLiteral("60"));
        // Created after the fields are set, so that the exact list below holds just the trace of
        // the one call.
        MessageRecorder messages;
        double start = 0;
        double end = 0;
        rig.helper.getSelectionStartEnd(start, end);
        QCOMPARE(messages.texts(JOBS),
                 (QStringList{"   getSelectionStartEnd", "    chapterUsed: false", "    m_cutSupport: true",
                              "    m_cutStartTime: 10.50000000", "    m_cutEndTime: 20.00000000",
                              "    m_selectionStartTime: 0.00000000", "    m_selectionEndTime: 60.00000000",
                              "   -> start: 10.50000000", "   -> end: 20.00000000"}));
    }
};

QTEST_GUILESS_MAIN(TestSelectionHelper)
#include "tst_selectionhelper.moc"
