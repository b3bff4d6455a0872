// ffmpeg's cut and chapter options: snapping a cut to its chapters, the
// " -ss"/" -t" texts of every builder, the cut classification, and a real
// ffmpeg cut whose length is checked with ffprobe.

#include "FFmpegCallFixtures.h"
#include "support/CommandRun.h"
#include "support/MessageRecorder.h"
#include "support/TestMedia.h"

#include "calls/ffmpeg/FFmpegSelection.h"
#include "calls/records/JobElements.h"
#include "calls/records/VideoParameters.h"
#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Cut and selection times as the filtering model holds them.
struct Times {
    // Texts rather than numbers, because the cases mix plain seconds such as "95" with clock forms
    // such as "0:01:35.9". Callers fill it by position, so the field order is part of the
    // contract: cut start, cut end, selection start, selection end.
    QString cutStart, cutEnd, selectionStart, selectionEnd;
};

// Writes all four keys each time, so a field left out of the braces is stored as an empty text,
// not skipped.
void setTimes(FilterSettings &settings, const Times &times)
{
    settings.set(QStringLiteral("cutStartTime"), times.cutStart);
    settings.set(QStringLiteral("cutEndTime"), times.cutEnd);
    settings.set(QStringLiteral("selectionStartTime"), times.selectionStart);
    settings.set(QStringLiteral("selectionEndTime"), times.selectionEnd);
}

} // namespace

// Qt Test calls a slot ending in _data first and then runs the slot of the same name once per row;
// a slot without such a partner runs once. Row names are what a failure report shows, so they
// state the rule under test.
class TestFFmpegSelection : public QObject
{
    Q_OBJECT

private slots:
    // The first four columns are inputs, the last three the expected results. A bound takes the
    // chapter's time when both fall in the same whole second: 10.2 and 10.5 both give 10, 95.0 and
    // 95.9 both give 95.
    void snapsToChapterInWholeSeconds_data()
    {
        QTest::addColumn<double>("cutStart");
        QTest::addColumn<double>("cutEnd");
        QTest::addColumn<double>("chapterStart");
        QTest::addColumn<double>("chapterEnd");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<bool>("matches");
        QTest::newRow("both bounds in the chapters' seconds") << 10.2 << 95.0 << 10.5 << 95.9 << 10.5 << 95.9 << true;
        // The bounds snap independently: 10 against 11 leaves the start at 10.2, while the end
        // still moves from 95.0 to 95.9. The match flag needs both.
        QTest::newRow("start a second off") << 10.2 << 95.0 << 11.0 << 95.9 << 10.2 << 95.9 << false;
        QTest::newRow("end a second off") << 10.2 << 96.0 << 10.5 << 95.9 << 10.5 << 96.0 << false;
        // All zeros still count as a match, so the flag alone does not prove that there is a cut.
        QTest::newRow("no cut, no chapters") << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << true;
        // Tells truncation from rounding: 0.9 and 0.1 both truncate to 0, 59.99 and 59.0 to 59,
        // whereas rounding would compare 1 with 0 and 60 with 59.
        QTest::newRow("whole seconds truncate toward zero") << 0.9 << 59.99 << 0.1 << 59.0 << 0.1 << 59.0 << true;
    }
    void snapsToChapterInWholeSeconds()
    {
        QFETCH(double, cutStart);
        QFETCH(double, cutEnd);
        QFETCH(double, chapterStart);
        QFETCH(double, chapterEnd);
        QFETCH(bool, matches);
        // No row expects -7, and the flag starts as the opposite of the expected value, so an
        // output the call fails to write cannot pass by accident.
        double start = -7;
        double end = -7;
        bool matched = !matches;
        MessageRecorder messages;
        snapSelectionToChapter(cutStart, cutEnd, chapterStart, chapterEnd, start, end, matched);
        // QTEST compares with the named column of the current row, which is why start and end are
        // not fetched above.
        QTEST(start, "start");
        QTEST(end, "end");
        QCOMPARE(matched, matches);
        QVERIFY(messages.contains(JOBS, QStringLiteral("  matchesChapter: ")));
    }

    void setStartEndReadsTheRecordsTimes()
    {
        FilterSettings settings;
        // Both notations must reach the same numbers: "0:00:10.2" is 10.2 and "0:01:35.9" is 60 +
        // 35.9 = 95.9. The cut then shares seconds 10 and 95 with the selection, so the
        // selection's times come back.
        setTimes(settings, {QStringLiteral("0:00:10.2"), QStringLiteral("95"), QStringLiteral("10.5"),
                            QStringLiteral("0:01:35.9")});
        double start = 0;
        double end = 0;
        bool matches = false;
        MessageRecorder messages;
        setStartEnd(VideoParameters(&settings), start, end, matches);
        QCOMPARE(start, 10.5);
        QCOMPARE(end, 95.9);
        QVERIFY(matches);
        // value(0) yields an empty text if nothing was recorded, so a missing message fails the
        // comparison instead of reading past the list.
        QCOMPARE(messages.texts(JOBS).value(0), QStringLiteral("  setStartEnd"));
    }

    // The -t value is a duration, not an end time: 10.5 to 60 gives 60 - 10.5 = 49.5. A zero start
    // writes no -ss and a zero end no -t. Each option carries its own leading space.
    void selectionOptions_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<double>("length");
        QTest::addColumn<QString>("options");
        QTest::newRow("nothing") << 0.0 << 0.0 << 120.0 << QString();
        QTest::newRow("end only") << 0.0 << 60.0 << 120.0 << QStringLiteral(" -t 60");
        QTest::newRow("start and end") << 10.5 << 60.0 << 120.0 << QStringLiteral(" -ss 10.5 -t 49.5");
        QTest::newRow("start only") << 10.0 << 0.0 << 120.0 << QStringLiteral(" -ss 10");
        // 120.4 and 120.9 share whole second 120, so the end counts as the end of the input and -t
        // is dropped, although 0.5 s would remain.
        QTest::newRow("end in the input's last second") << 10.0 << 120.4 << 120.9 << QStringLiteral(" -ss 10");
        // The difference would be -10; no negative duration is written, but the start still
        // applies.
        QTest::newRow("end before start") << 30.0 << 20.0 << 120.0 << QStringLiteral(" -ss 30");
        // Without a length the end cannot be judged against the input, so only the start survives.
        QTest::newRow("unknown length") << 10.0 << 60.0 << 0.0 << QStringLiteral(" -ss 10");
        // Times stay in plain seconds, even past an hour. 3725.55 - 3600 is not exactly 125.55 in
        // binary, so the text must come out free of the stray digits.
        QTest::newRow("an hour in") << 3600.0 << 3725.55 << 7200.0 << QStringLiteral(" -ss 3600 -t 125.55");
    }
    void selectionOptions()
    {
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(double, length);
        QTEST(ffmpegSelectionOptions(start, end, length), "options");
    }

    // The times count only if a cut is on or the selection is a real part of the chapters. "1-12"
    // with a count of 12 is the whole input, so 10 and 60 are ignored there.
    void cutOrChapterOptions_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<bool>("cutting");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<double>("length");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("options");
        QTest::newRow("all chapters, no cut") << "1-12" << false << 10.0 << 60.0 << 120.0 << 12 << QString();
        QTest::newRow("no chapters, no cut") << "0-0" << false << 10.0 << 60.0 << 120.0 << 12 << QString();
        // A selection without a dash is not taken as one chapter; it yields no options.
        QTest::newRow("unreadable selection, no cut") << "3" << false << 10.0 << 60.0 << 120.0 << 12 << QString();
        QTest::newRow("chapter range") << "2-5" << false << 10.0 << 69.9 << 120.0 << 12
                                       << QStringLiteral(" -ss 10 -t 59.9");
        // With cutting on, a selection of all chapters no longer suppresses the options.
        QTest::newRow("cut of all chapters") << "1-12" << true << 10.0 << 69.9 << 120.0 << 12
                                             << QStringLiteral(" -ss 10 -t 59.9");
        // 10.6 - 10 = 0.6; in whole seconds this cut would have no duration at all.
        QTest::newRow("cut shorter than a second") << "0-0" << true << 10.0 << 10.6 << 120.0 << 0
                                                   << QStringLiteral(" -ss 10 -t 0.6");
        // The end is rounded for the comparison with the length: 119.6 becomes 120, which reaches
        // it, so no -t. With a zero start nothing is left to write.
        QTest::newRow("end rounds up to the length") << "0-0" << true << 0.0 << 119.6 << 120.0 << 0 << QString();
        // 119.4 rounds to 119, below 120, so -t is written. Rounding only decides whether there is
        // a -t; the value keeps its decimals.
        QTest::newRow("end rounds down below the length") << "0-0" << true << 0.0 << 119.4 << 120.0 << 0
                                                          << QStringLiteral(" -t 119.4");
        QTest::newRow("unknown length") << "0-0" << true << 5.0 << 50.0 << 0.0 << 0 << QStringLiteral(" -ss 5");
    }
    void cutOrChapterOptions()
    {
        QFETCH(QString, selection);
        QFETCH(bool, cutting);
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(double, length);
        QFETCH(int, count);
        QTEST(ffmpegCutOrChapterOptions(selection, cutting, start, end, length, count), "options");
    }

    void chapterCutFromTheFilteringSettings_data()
    {
        QTest::addColumn<QString>("chapterSelection");
        QTest::addColumn<bool>("cutting");
        QTest::addColumn<QString>("options");
        QTest::addColumn<bool>("chapterMatched");
        // Cut 10.2-95, chapters 10.5-95.9 of a 2-minute input.
        QTest::newRow("chapters 2 to 4") << "2-4" << false << QStringLiteral(" -ss 10.5 -t 85.4") << true;
        QTest::newRow("cut over all chapters") << "1-6" << true << QStringLiteral(" -ss 10.5 -t 85.4") << true;
        // Snapping and its message happen even when no options result, so the match is expected
        // beside an empty text.
        QTest::newRow("all chapters without a cut") << "1-6" << false << QString() << true;
    }
    void chapterCutFromTheFilteringSettings()
    {
        QFETCH(QString, chapterSelection);
        QFETCH(bool, cutting);
        QFETCH(bool, chapterMatched);
        // The count of 6 is what makes "1-6" all chapters and "2-4" a part. The length is given as
        // a clock text and must arrive as 120 seconds, which the last check reads from the log.
        VideoSource source(QStringLiteral("/media/in.mkv"), {{"Chapter selection", chapterSelection},
                                                              {"Chapter count", QStringLiteral("6")},
                                                              {"Length", QStringLiteral("00:02:00.000")}});
        FilterSettings settings;
        setTimes(settings, {QStringLiteral("10.2"), QStringLiteral("95"), QStringLiteral("10.5"),
                            QStringLiteral("95.9")});
        MessageRecorder messages;
        QTEST(ffmpegChapterCut(source.stream, &settings, cutting), "options");
        QCOMPARE(messages.contains(JOBS, QStringLiteral("start and end match a chapter selection")), chapterMatched);
        QVERIFY(messages.contains(JOBS, QStringLiteral("  inputLength: 120.00000000")));
    }

    void selectionFromTheMainSnapshot_data()
    {
        QTest::addColumn<QString>("cutStart");
        QTest::addColumn<QString>("cutEnd");
        QTest::addColumn<QString>("chapters");
        QTest::addColumn<QString>("options");
        // 5 and 30 share no second with the selection's 12 and 40, so the cut's own times stay: 30
        // - 5.25 = 24.75.
        QTest::newRow("cut in time texts") << "0:00:05.250" << "0:00:30" << "1-1" << QStringLiteral(" -ss 5.25 -t 24.75");
        // 12.9 snaps to 12.5 and 40.1 to 40.5, hence 40.5 - 12.5 = 28 and not 27.2.
        QTest::newRow("snapped to the chapters") << "12.9" << "40.1" << "2-3" << QStringLiteral(" -ss 12.5 -t 28");
        QTest::newRow("end alone") << "0" << "30" << "1-3" << QStringLiteral(" -t 30");
        QTest::newRow("nothing to cut") << "0" << "0" << "1-3" << QString();
    }
    void selectionFromTheMainSnapshot()
    {
        QFETCH(QString, cutStart);
        QFETCH(QString, cutEnd);
        QFETCH(QString, chapters);
        MainModelJobElement main;
        main.cutStartTime = cutStart;
        main.cutEndTime = cutEnd;
        main.selectionStart = QStringLiteral("12.5");
        main.selectionEnd = QStringLiteral("40.5");
        // Splits a text such as "2-3" into the separate first and last chapter fields of the
        // snapshot.
        main.currentChapterStart = chapters.section(QLatin1Char('-'), 0, 0);
        main.currentChapterEnd = chapters.section(QLatin1Char('-'), 1, 1);
        main.chapterCount = QStringLiteral("3");
        bool cutUsed = false;
        const QString options = ffmpegSetSelection(main, 60.0, cutUsed);
        QTEST(options, "options");
        // The flag must agree with the text: raised exactly when options were produced.
        QCOMPARE(cutUsed, !options.isEmpty());

        // cutUsed is only ever raised here.
        bool alreadyUsed = true;
        // The row with nothing to cut is the telling one: it yields no options, yet a flag raised
        // earlier must stay raised.
        ffmpegSetSelection(main, 60.0, alreadyUsed);
        QVERIFY(alreadyUsed);
    }

    void chapterFromTheParameters_data()
    {
        QTest::addColumn<QString>("chapterSelection");
        QTest::addColumn<bool>("cutting");
        QTest::addColumn<QString>("cutEnd");
        QTest::addColumn<QString>("options");
        QTest::newRow("partial chapters keep decimals") << "2-3" << false << "69.9" << QStringLiteral(" -ss 10 -t 59.9");
        QTest::newRow("all chapters, no cut") << "1-4" << false << "69.9" << QString();
        QTest::newRow("no selection, no cut") << "0-0" << false << "69.9" << QString();
        QTest::newRow("cut") << "0-0" << true << "69.9" << QStringLiteral(" -ss 10 -t 59.9");
        // 120.3 lies below the length of 120.5 but in the same second, so it counts as reaching
        // the end and only -ss remains.
        QTest::newRow("end at the length") << "0-0" << true << "120.3" << QStringLiteral(" -ss 10");
    }
    void chapterFromTheParameters()
    {
        QFETCH(QString, chapterSelection);
        QFETCH(bool, cutting);
        QFETCH(QString, cutEnd);
        VideoSource source(QStringLiteral("/media/in.mkv"), {{"Chapter selection", chapterSelection},
                                                              {"Chapter count", QStringLiteral("4")},
                                                              {"Length", QStringLiteral("120.5")}});
        FilterSettings settings;
        // The cut times lie in other seconds than the selection's 30 and 50, so the expected
        // options show the cut's own times, even for the partial selection "2-3".
        setTimes(settings, {QStringLiteral("10"), cutEnd, QStringLiteral("30"), QStringLiteral("50")});
        QTEST(ffmpegSetChapter(source.stream, VideoParameters(&settings), cutting), "options");
    }

    void classifiesTheCut_data()
    {
        QTest::addColumn<QString>("length");
        QTest::addColumn<QString>("chapterSelection");
        QTest::addColumn<QString>("cutStart");
        QTest::addColumn<QString>("cutEnd");
        QTest::addColumn<QString>("kind");
        // Chapters 2-3 span 30 to 50 s of a 120 s input with 4 chapters.
        QTest::newRow("no length") << "0" << "2-3" << "10" << "60" << "nothing";
        QTest::newRow("empty length") << "" << "2-3" << "10" << "60" << "nothing";
        // 30.4 and 50.2 fall in the chapters' seconds 30 and 50, and "2-3" is only part of four
        // chapters; the kind "chapter" needs both.
        QTest::newRow("cut on the chapters") << "120" << "2-3" << "30.4" << "50.2" << "chapter";
        // The times match the chapters exactly, but "1-4" of 4 is the whole input, so the cut is
        // classed by its times.
        QTest::newRow("all chapters are no chapter cut") << "120" << "1-4" << "30" << "50" << "startEnd";
        QTest::newRow("start and end") << "120" << "0-0" << "10" << "60" << "startEnd";
        // An end of 120.7 lies beyond the 120 s input and so counts as no end.
        QTest::newRow("start only") << "120" << "0-0" << "10" << "120.7" << "startOnly";
        QTest::newRow("end only") << "120" << "0-0" << "0" << "60" << "endOnly";
        QTest::newRow("no cut") << "120" << "0-0" << "0" << "0" << "nothing";
    }
    void classifiesTheCut()
    {
        QFETCH(QString, length);
        QFETCH(QString, chapterSelection);
        QFETCH(QString, cutStart);
        QFETCH(QString, cutEnd);
        VideoSource source(QStringLiteral("/media/in.mkv"), {{"Chapter selection", chapterSelection},
                                                              {"Chapter count", QStringLiteral("4")}});
        // The row with an empty length leaves the property unset, which tests a missing length
        // apart from the "0" of the row before.
        if (!length.isEmpty())
            source.set(QStringLiteral("Length"), length);
        FilterSettings settings;
        setTimes(settings, {cutStart, cutEnd, QStringLiteral("30"), QStringLiteral("50")});
        QTEST(cutOrChapterUsed(source.stream, VideoParameters(&settings)), "kind");
    }

    // The cut ffmpeg makes with these options has the asked length, to the
    // frame: a duration truncated to whole seconds would lose 0.6 s here.
    void ffmpegCutsTheAskedDuration()
    {
        // lavfi generates the picture, so no sample file is needed: 4 s at 25 frames per second,
        // 0.04 s per frame.
        const QString clip = TestMedia::makeClip(
            QStringLiteral("selection.mkv"),
            {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
             QStringLiteral("testsrc=size=96x64:rate=25:duration=4"), QStringLiteral("-c:v"),
             QStringLiteral("ffv1")});
        QVERIFY(!clip.isEmpty());
        QTemporaryDir folder;
        const QString output = folder.filePath(QStringLiteral("cut.mkv"));
        // Both bounds lie on frame boundaries: 0.8 s is 20 frames and the 1.6 s duration 40, so an
        // exact result is possible.
        const QString options = ffmpegCutOrChapterOptions(QStringLiteral("0-0"), true, 0.8, 2.4, 4.0, 0);
        QCOMPARE(options, QStringLiteral(" -ss 0.8 -t 1.6"));
        // The options follow -i, so they act on the output: ffmpeg decodes from the beginning and
        // drops frames up to the start. Encoding again, instead of copying the stream, keeps the
        // cut from depending on packet boundaries. No space is added before the options because
        // they bring their own.
        const QString call = QStringLiteral("ffmpeg -v error -i ") + quotePath(clip) + options
                             + QStringLiteral(" -c:v ffv1 ") + quotePath(output);
        const CommandRun::Result run = CommandRun::run(call, folder.path());
        // With -v error the standard error holds only ffmpeg's errors, which makes it a usable
        // failure text.
        QVERIFY2(run.succeeded(), qPrintable(run.standardError));
        // For doubles QCOMPARE allows only a tiny relative difference, far below one frame of 0.04
        // s. The probe must run while the temporary folder exists, as its destructor deletes the
        // output.
        QCOMPARE(probedDuration(output), 1.6);
    }
};

// The guiless main creates a QCoreApplication, so the test runs without a display. The moc include
// after it is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestFFmpegSelection)
#include "tst_ffmpegselection.moc"
