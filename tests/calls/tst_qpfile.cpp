/*
 * Checks how chapter times become an x264 QP file and how time code lists are fitted to the
 * selected range of a video. The QP side is tested in three stages: the text alone from
 * createQpFile, then the calls, path and entry that handleQpFile hands back, and last a real
 * ffmpeg and x264 pipe whose key frames are read with ffprobe. The time code side fills a
 * RealFilteringFixture, runs adjustTimecodes and compares the list it appends to. The resource
 * tables must be loaded first, which initTestCase does before the first row.
 */
#include "DecoderCallFixture.h"

#include "calls/video/QpFile.h"
#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/tables/ResourceTables.h"
#include "core/tables/Vocabularies.h"
#include "encoders/x264/X264CommandLine.h"
#include "encoders/x264/x264Model.h"
#include "support/CommandRun.h"
#include "support/TestMedia.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Joins the four fields of one chapter entry: source, start time, name and language. The start is
// the second field, and the only one in which the entries made by chapters() differ.
QString chapter(const QString &start, const QString &name = QStringLiteral("Chapter"))
{
    return QStringList{QStringLiteral("Source_1"), start, name, QStringLiteral("eng")}.join(CommandText::fieldSeparator());
}

QString chapters(const QStringList &starts)
{
    QStringList entries;
    for (const QString &start : starts)
        entries << chapter(start);
    return entries.join(CommandText::listSeparator());
}

// Both calls of a two-pass encode carry the placeholder GENERATED_QP_FILE, because the rows below
// expect the option to be kept in both calls or taken out of both.
const QString firstPass = QStringLiteral("x264 --pass 1 --bitrate 800 --qpfile GENERATED_QP_FILE --stats "
                                         "/work/temp/film.stats --output /dev/null -");
const QString secondPass = QStringLiteral("x264 --pass 2 --bitrate 800 --qpfile GENERATED_QP_FILE --stats "
                                          "/work/temp/film.stats --output /work/temp/film.264 -");

// The pattern ends with a blank, so "800 --qpfile GENERATED_QP_FILE --stats" becomes "800 --stats"
// with a single blank between the words. The calls are compared as exact text, where a second
// blank would count as a difference.
QString withoutQp(QString call)
{
    return call.remove(QStringLiteral("--qpfile GENERATED_QP_FILE "));
}

// The frames x264 marked as key frames in a raw stream, by ffprobe.
QList<int> keyFrames(const QString &stream)
{
    // ffprobe prints one line per frame, so the index of a line is the number of its frame,
    // counted from 0.
    const CommandRun::Result run = CommandRun::run(
        QStringLiteral("ffprobe -v error -select_streams v -show_entries frame=key_frame -of csv=p=0 ")
        + quotePath(stream));
    QList<int> keys;
    // A frame number is never negative, so {-1} can't equal an expected list and a failed ffprobe
    // fails the test instead of looking like a stream without key frames.
    if (!run.succeeded())
        return {-1};
    const QStringList flags = run.standardOutput.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (int i = 0; i < flags.size(); ++i) {
        // Only the first CSV field is the flag; cutting at the comma keeps a line readable when
        // ffprobe adds further fields after it.
        if (flags.at(i).section(QLatin1Char(','), 0, 0).trimmed() == QLatin1String("1"))
            keys << i;
    }
    return keys;
}

} // namespace

// Qt Test pairs each slot named X_data with the slot X: the first fills a table, the second runs
// once per row and fetches its columns by name. The names in addColumn and QFETCH must therefore
// agree, as must the types.
class TestQpFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { loadResources(); }

    void qpText_data()
    {
        QTest::addColumn<double>("frameRate");
        QTest::addColumn<QString>("chapterList");
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("expected");

        // The frame number is the start time multiplied by the rate: 5 minutes are 300 s, and 300
        // * 25 gives 7500. The frames are joined by the field separator here, not by line breaks.
        QTest::newRow("two chapters at 25 fps") << 25.0 << chapters({"00:00:00.000", "00:05:00.000"}) << "0-0"
                                                << "0 I -1 :*: 7500 I -1";
        QTest::newRow("frames are cut, not rounded") << 29.97 << chapters({"00:00:10.020"}) << "0-0" << "300 I -1";
        // 3600.04 s * 25 gives 90001, so the hours and the milliseconds both count.
        QTest::newRow("hours") << 25.0 << chapters({"01:00:00.040"}) << "0-0" << "90001 I -1";
        // With a selection that begins after chapter 1, the first listed start is taken off each
        // time: 60 s becomes frame 0 and 90 s becomes 30 * 25 = 750.
        QTest::newRow("selected range starts at its first chapter")
            << 25.0 << chapters({"00:01:00.000", "00:01:30.000"}) << "2-3" << "0 I -1 :*: 750 I -1";
        // A selection from chapter 1 on has nothing taken off, though the first chapter starts at
        // 4 s: 4 * 25 = 100 and 8 * 25 = 200.
        QTest::newRow("range from the first chapter keeps the times")
            << 25.0 << chapters({"00:00:04.000", "00:00:08.000"}) << "1-2" << "100 I -1 :*: 200 I -1";
        // The middle entry lacks the four fields of chapter(). It is left out without ending the
        // list, so the chapter at 2 s after it still gives frame 50.
        QTest::newRow("malformed entry is skipped")
            << 25.0 << chapters({"00:00:00.000"}) + " ### garbage ### " + chapter("00:00:02.000") << "0-0"
            << "0 I -1 :*: 50 I -1";
        // No frame number can be computed from a rate of zero or below, nor from a blank list, so
        // these last rows expect empty text.
        QTest::newRow("frame rate 0") << 0.0 << chapters({"00:00:00.000"}) << "0-0" << "";
        QTest::newRow("negative frame rate") << -25.0 << chapters({"00:00:00.000"}) << "0-0" << "";
        QTest::newRow("no chapters") << 25.0 << "  " << "0-0" << "";
    }
    void qpText()
    {
        QFETCH(double, frameRate);
        QFETCH(QString, chapterList);
        QFETCH(QString, selection);
        QFETCH(QString, expected);
        QCOMPARE(createQpFile(frameRate, chapterList, selection), expected);
    }

    void qpFileForTheCalls_data()
    {
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<bool>("createQpFile");
        QTest::addColumn<QString>("chapterList");
        QTest::addColumn<double>("frameRate");
        QTest::addColumn<QStringList>("expectedCalls");
        QTest::addColumn<QString>("expectedPath");
        QTest::addColumn<QString>("expectedEntry");

        const QStringList passes{firstPass, secondPass};
        const QStringList stripped{withoutQp(firstPass), withoutQp(secondPass)};
        const QString twoChapters = chapters({"00:00:00.000", "00:00:02.000"});
        QTest::newRow("chapters give the file") << passes << true << twoChapters << 25.0 << passes
                                                << "\"/work/temp/film.qp\"" << "GENERATED_QP_FILE:0 I -1 :*: 50 I -1";
        // The third call is dropped from the list although it carries the placeholder; the path
        // and the entry are the same as for two calls.
        QTest::newRow("at most two passes")
            << passes + QStringList{QStringLiteral("x264 --qpfile GENERATED_QP_FILE -")} << true << twoChapters
            << 25.0 << passes << "\"/work/temp/film.qp\"" << "GENERATED_QP_FILE:0 I -1 :*: 50 I -1";
        // Whenever no file is made, the option must leave the calls as well. Otherwise x264 would
        // be started with the bare placeholder as the name of its QP file.
        QTest::newRow("no chapters: no file asked for") << passes << true << "" << 25.0 << stripped << "" << "";
        QTest::newRow("frame rate 0: no file asked for") << passes << true << twoChapters << 0.0 << stripped << ""
                                                         << "";
        QTest::newRow("QP file not wanted") << passes << false << twoChapters << 25.0 << stripped << "" << "";
        // This call names a file of its own instead of the placeholder. It has to come back
        // unchanged, with no path and no entry, even though chapters and the setting are there.
        const QString own = QStringLiteral("x264 --crf 18 --qpfile /keys/own.qp --output /work/temp/film.264 -");
        QTest::newRow("the user's own QP file") << QStringList{own} << true << twoChapters << 25.0 << QStringList{own}
                                                << "" << "";
        // The option text occurs twice, once as a real option and once inside the quoted output
        // name. Just the first may go, so a plain text replacement over the whole call would fail
        // this row.
        const QString strangeName = QStringLiteral(
            "x264 --crf 18 --qpfile GENERATED_QP_FILE --output \"/out/--qpfile GENERATED_QP_FILE x.264\" -");
        QTest::newRow("a file name with the same words stays")
            << QStringList{strangeName} << true << "" << 25.0
            << QStringList{"x264 --crf 18 --output \"/out/--qpfile GENERATED_QP_FILE x.264\" -"} << "" << "";
    }
    void qpFileForTheCalls()
    {
        QFETCH(QStringList, calls);
        QFETCH(bool, createQpFile);
        QFETCH(QString, chapterList);
        QFETCH(double, frameRate);
        QFETCH(QStringList, expectedCalls);
        QFETCH(QString, expectedPath);
        QFETCH(QString, expectedEntry);

        RealFilteringFixture fixture;
        fixture.setEncoder(QStringLiteral("createQpFile"), createQpFile);
        // The filtering area never offers a rate of 0; the builder must still cope with one.
        GenericModel filtering(QStringLiteral("FilteringModel"));
        filtering.addStringField(QStringLiteral("outputFramerate"), QString::number(frameRate));
        fixture.setStream(QStringLiteral("Chapter selection"), QStringLiteral("0-0"));
        // Both strings start with leftover text, so the rows that expect them empty prove that
        // handleQpFile clears them rather than leaving them untouched.
        QString path = QStringLiteral("stale");
        QString entry = QStringLiteral("stale");
        // Calls, path and entry are passed in to be changed in place; the three comparisons after
        // it read the results from the same variables.
        handleQpFile(calls, fixture.encoder.get(), chapterList, path, entry, QStringLiteral("/out/film.mkv"),
                     QStringLiteral("/work/temp"), fixture.stream, &filtering);
        QCOMPARE(calls, expectedCalls);
        QCOMPARE(path, expectedPath);
        QCOMPARE(entry, expectedEntry);
    }

    void x264PlacesKeyFramesOnChapters_data()
    {
        QTest::addColumn<QString>("chapterList");
        QTest::addColumn<QList<int>>("keys");
        // At 25 fps 0.2 s is frame 5 and 0.28 s is frame 7, both within the 10 frames of the clip.
        // The row without chapters is the control: it expects frame 0 alone, so keys at 5 and 7
        // must come from the QP file.
        QTest::newRow("chapters at 0 s and 0.2 s") << chapters({"00:00:00.000", "00:00:00.200"}) << QList<int>{0, 5};
        QTest::newRow("chapter at 0.28 s") << chapters({"00:00:00.000", "00:00:00.280"}) << QList<int>{0, 7};
        QTest::newRow("no chapters") << QString() << QList<int>{0};
    }
    void x264PlacesKeyFramesOnChapters()
    {
        QFETCH(QString, chapterList);
        QFETCH(QList<int>, keys);
        const QString frames = TestMedia::y4mClip(); // 10 frames at 25 fps
        QVERIFY2(!frames.isEmpty(), "ffmpeg could not make the frames");
        QTemporaryDir work;
        QVERIFY(work.isValid());

        x264Model model;
        for (const auto &setting : QList<QPair<QString, QVariant>>{{"videoWidth", "320"},
                                                                    {"videoHeight", "240"},
                                                                    {"videoFramerate", "25"},
                                                                    {"encodingTyp", x264RateControlModes.at(4)},
                                                                    {"sceneChange", 0},
                                                                    {"createQpFile", true}})
            model.set(setting.first, QStringLiteral("value"), setting.second);
        const QString output = work.filePath(QStringLiteral("film.mkv"));
        QStringList calls = generateX264CommandLine(&model, nullptr, output, work.path(), false, true);
        // One call is expected, and it must carry the placeholder before handleQpFile runs;
        // without it the row with no chapters would pass without testing the removal.
        QCOMPARE(calls.size(), 1);
        QVERIFY2(calls.first().contains(QLatin1String("--qpfile GENERATED_QP_FILE")), qPrintable(calls.first()));

        RealFilteringFixture fixture;
        fixture.setStream(QStringLiteral("Chapter selection"), QStringLiteral("0-0"));
        QString path;
        QString entry;
        handleQpFile(calls, &model, chapterList, path, entry, output, work.path(), fixture.stream,
                     &fixture.filtering);

        // What the job does with the entry: write the file, put its path in place.
        QString call = calls.first();
        // An empty entry is the case without chapters: no file is written, and the check for a
        // leftover placeholder further down shows that the option has gone.
        if (!entry.isEmpty()) {
            QVERIFY(entry.startsWith(QLatin1String("GENERATED_QP_FILE:")));
            // The path comes quoted for use in a command line. QFile needs the bare name, while
            // the replacement in the call uses the quoted form.
            QFile file(unquotePath(path));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The prefix "GENERATED_QP_FILE:" is 18 characters long, so mid(18) leaves the frame
            // list. Its separators become line breaks, as x264 reads one frame per line: "0 I -1
            // :*: 5 I -1" turns into two lines.
            file.write(entry.mid(18).split(CommandText::fieldSeparator()).join(QLatin1Char('\n')).toUtf8() + '\n');
            file.close();
            call.replace(QStringLiteral(" GENERATED_QP_FILE "), QLatin1Char(' ') + path + QLatin1Char(' '));
        }
        QVERIFY2(!call.contains(QLatin1String("GENERATED_QP_FILE")), qPrintable(call));
        const CommandRun::Result run = CommandRun::run(
            QStringLiteral("ffmpeg -v error -i ") + quotePath(frames) + QStringLiteral(" -f yuv4mpegpipe -")
                + CommandText::chainSeparator() + call,
            work.path());
        QVERIFY2(run.succeeded(), qPrintable(call + QLatin1Char('\n') + run.standardError));
        QCOMPARE(keyFrames(work.filePath(QStringLiteral("film.264"))), keys);
    }

    void timeCodes_data()
    {
        QTest::addColumn<QString>("timecodes");
        QTest::addColumn<QStringList>("range"); // selection start, end, cut start, end
        QTest::addColumn<bool>("cutSupport");
        QTest::addColumn<QString>("expected");

        const QString header = QStringLiteral("# timecode format v2");
        // The steps are 40, 40, 70, 40 and 40 ms, so the rate varies. The list after it has even
        // steps of 40 ms, for which an empty text is expected.
        const QString vfr = header + QStringLiteral("\n0\n40\n80\n150\n190\n230");
        const QString cfr = header + QStringLiteral("\n0\n40\n80\n120\n160\n200");
        const QStringList whole{"0", "10", "", ""};
        QTest::newRow("no time codes") << "" << whole << false << "";
        // In the rows that keep the whole selection without cut support the lines stay joined by
        // \n. The rows cut to a range, and those with cut support, expect \r\n.
        QTest::newRow("variable rate kept 1:1") << vfr << whole << false << vfr;
        // The encoded stream starts where the output starts; the audio keeps
        // its place by its own delay against the video.
        QTest::newRow("kept 1:1 from the first frame on") << header + "\n23\n63\n103\n173\n213\n253" << whole
                                                          << false << vfr;
        QTest::newRow("constant rate is no field") << cfr << whole << false << "";
        // The start of 2000 ms is taken off each stamp, and stamps up to 10 ms outside the range
        // stay: 1990 gives -10 and 4010 gives 2010, while 1979 and 4011 are dropped.
        QTest::newRow("range 2 s to 4 s")
            << header + "\n1979\n1990\n1995\n2000\n2040\n2100\n3000\n4010\n4011" << QStringList{"2", "4", "", ""}
            << false << header + "\r\n-10\r\n-5\r\n0\r\n40\r\n100\r\n1000\r\n2010";
        QTest::newRow("stamps rounded half up")
            << header + "\n2000.4\n2040.5\n2080\n2200" << QStringList{"00:00:02.000", "00:00:04.000", "", ""}
            << false << header + "\r\n0\r\n41\r\n80\r\n200";
        QTest::newRow("an empty line is the time 0") << header + "\n\n40\n80\n150\n190" << whole << true
                                                     << header + "\r\n0\r\n40\r\n80\r\n150\r\n190";
        // Values above a million must be written out in full; six significant digits, the default
        // of QString::number for a double, would turn 1234567 into 1.23457e+06.
        QTest::newRow("long inputs keep whole milliseconds")
            << header + "\n0\n40\n1234567\n1500040\n2000000" << QStringList{"0", "2000", "", ""} << true
            << header + "\r\n0\r\n40\r\n1234567\r\n1500040\r\n2000000";
        // With cut support the cut from 3 s to 4 s replaces the selection from 0 s to 10 s. 2995
        // becomes -5 and stays, 2989 lies 11 ms early and goes, and 4000 becomes 1000.
        QTest::newRow("a cut other than the selection")
            << header + "\n0\n2989\n2995\n3000\n3040\n3150\n4000\n5000" << QStringList{"0", "10", "00:00:03.000", "4"}
            << true << header + "\r\n-5\r\n0\r\n40\r\n150\r\n1000";
        QTest::newRow("the cut is ignored without cut support")
            << vfr << QStringList{"0", "10", "00:00:03.000", "00:00:04.000"} << false << vfr;
    }
    void timeCodes()
    {
        QFETCH(QString, timecodes);
        QFETCH(QStringList, range);
        QFETCH(bool, cutSupport);
        QFETCH(QString, expected);
        RealFilteringFixture fixture;
        fixture.setStream(QStringLiteral("timecode"), timecodes);
        fixture.setStream(QStringLiteral("Length"), QStringLiteral("00:00:10.000"));
        fixture.main.selectionStart = range.at(0);
        fixture.main.selectionEnd = range.at(1);
        fixture.main.cutStartTime = range.at(2);
        fixture.main.cutEndTime = range.at(3);
        fixture.main.currentChapterStart = QStringLiteral("1");
        fixture.main.currentChapterEnd = QStringLiteral("1");
        fixture.main.chapterCount = QStringLiteral("1");
        fixture.misc.cutSupport = cutSupport;
        // The list already holds a field, so the comparison shows that exactly one is appended
        // behind it, an empty one when there is nothing to tell.
        QStringList information{QStringLiteral("field 0")};
        adjustTimecodes(fixture.context(), information);
        QCOMPARE(information, (QStringList{QStringLiteral("field 0"), expected}));
    }

    void chapterRangeShiftsTimeCodes()
    {
        RealFilteringFixture fixture;
        const QString header = QStringLiteral("# timecode format v2");
        // Chapters 2 to 3 of 3 start at 2 s, so 0 and 1000 fall away and 2000, 2050, 2100 and 2200
        // become 0, 50, 100 and 200.
        fixture.setStream(QStringLiteral("timecode"), header + QStringLiteral("\n0\n1000\n2000\n2050\n2100\n2200"));
        fixture.setStream(QStringLiteral("Length"), QStringLiteral("00:00:10.000"));
        fixture.main.selectionStart = QStringLiteral("00:00:02.000");
        fixture.main.selectionEnd = QStringLiteral("00:00:10.000");
        fixture.main.currentChapterStart = QStringLiteral("2");
        fixture.main.currentChapterEnd = QStringLiteral("3");
        fixture.main.chapterCount = QStringLiteral("3");
        QStringList information;
        adjustTimecodes(fixture.context(), information);
        QCOMPARE(information, QStringList{header + QStringLiteral("\r\n0\r\n50\r\n100\r\n200")});
    }
};

QTEST_GUILESS_MAIN(TestQpFile)
#include "tst_qpfile.moc"
