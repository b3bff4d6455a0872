/*
 * Fills GenericModels with just the fields a case needs and checks what MainModelJobElement and
 * MiscModelJobElement make of them. Both take their values from the model when constructed, so a
 * case adds its fields first and builds the element last. Fields left out read as zero, false or
 * empty, and several cases rely on that. Messages are checked through a MessageRecorder, and where
 * it is created decides which messages a case sees.
 */
#include "calls/records/JobElements.h"
#include "platform/Paths.h"
#include "support/GenericModel.h"
#include "support/MessageRecorder.h"

#include <QtTest>

class TestJobElements : public QObject
{
    Q_OBJECT

private slots:
    void mainElementFromTheMainTab_data()
    {
        QTest::addColumn<double>("chapterMaximum");
        QTest::addColumn<double>("videoTitleMaximum");
        QTest::addColumn<QString>("delaycut");
        QTest::addColumn<QString>("chapterCount");
        QTest::addColumn<int>("videoStreamCount");
        QTest::addColumn<double>("delaycutVersion");

        // The chapter count is kept as text and the stream count as a whole number, so the same
        // kind of maximum is checked in two forms.
        QTest::newRow("whole numbers") << 12.0 << 2.0 << "1.4" << "12" << 2 << 1.4;
        // 12.5 chapters stay "12.5" in the text, while 2.7 titles are cut to 2, not rounded to 3.
        // The blanks around the delaycut version do not hinder its reading.
        QTest::newRow("fractions") << 12.5 << 2.7 << " 2 " << "12.5" << 2 << 2.0;
        QTest::newRow("six digits") << 1234567.0 << 1.0 << "1.4.3.7" << "1.23457e+06" << 1 << 0.0;
        // A maximum beyond int is held at the limit, never undefined.
        QTest::newRow("huge") << 0.0 << 1e12 << "nan" << "0" << 2147483647 << 0.0;
        // An empty text here means that the version table gets no delaycut entry at all, see the
        // test below.
        QTest::newRow("no delaycut") << 1.0 << 0.0 << "" << "1" << 0 << 0.0;
    }

    void mainElementFromTheMainTab()
    {
        QFETCH(double, chapterMaximum);
        QFETCH(double, videoTitleMaximum);
        QFETCH(QString, delaycut);
        QFETCH(QString, chapterCount);
        QFETCH(int, videoStreamCount);
        QFETCH(double, delaycutVersion);
        GenericModel main(QStringLiteral("MainTabModel"));
        // The arguments are value, minimum, maximum and step. The value stays 0 in every row, so a
        // count that followed the value instead of the maximum would show up.
        main.addDoubleRangeField(QStringLiteral("currentChapterEnd"), 0, 0, chapterMaximum, 1);
        main.addDoubleRangeField(QStringLiteral("currentVideoTitle"), 0, 0, videoTitleMaximum, 1);
        // The outer blanks have to go and the one inside the name has to stay.
        main.addStringField(QStringLiteral("output"), QStringLiteral("  /out/a b.mkv "));
        QHash<QString, QString> versions{{QStringLiteral("tsMuxeR"), QStringLiteral(" 2.6.12 ")}};
        if (!delaycut.isEmpty())
            versions.insert(QStringLiteral("delaycut"), delaycut);
        // Has to exist before the element: the version lines checked below are written while it is
        // constructed.
        MessageRecorder messages;
        const MainModelJobElement element(main, versions);
        QCOMPARE(element.chapterCount, chapterCount);
        QCOMPARE(element.videoStreamCount, videoStreamCount);
        QCOMPARE(element.delaycutVersion, delaycutVersion);
        QCOMPARE(element.output, QStringLiteral("/out/a b.mkv"));
        QCOMPARE(element.tsMuxeRVersion, QStringLiteral("2.6.12"));
        // Every version has its line, an absent one ends in ": ".
        QCOMPARE(messages.containing(GUI, QStringLiteral(" version: ")),
                 (QStringList{" mkvmerge version: ", " tsMuxerVersion version: 2.6.12",
                              " delaycut version: " + delaycut.trimmed()}));
    }

    void mainElementOfAModelWithoutFields()
    {
        // Not a single field is added, so each member checked here comes from the defaults for a
        // missing field.
        GenericModel empty(QStringLiteral("MainTabModel"));
        const MainModelJobElement element(empty, {});
        QVERIFY(element.output.isEmpty());
        QCOMPARE(element.chapterCount, QStringLiteral("0"));
        QCOMPARE(element.videoStreamCount, 0);
        // "cutStack" reads 0: not the no-cut page.
        QVERIFY(element.cutSupport);
        QVERIFY(!element.DVDSupport);
    }

    void miscElementFolders_data()
    {
        QTest::addColumn<QString>("defaultTempPath");
        QTest::addColumn<QString>("outputDir");
        QTest::addColumn<QString>("videoInput");
        QTest::addColumn<QString>("expectedTemp");  // "@" stands for the program folder
        QTest::addColumn<QString>("expectedOutput");
        QTest::addColumn<QString>("expectedInput");

        QTest::newRow("all set") << "/tmp/t" << "/out" << "/clips/a/movie.mkv" << "/tmp/t" << "/out"
                                 << "/clips/a/movie.mkv";
        // An empty folder setting falls back to the program folder, for the temporary and the
        // output folder alike.
        QTest::newRow("empty folders") << "" << "" << "/clips/movie.mkv" << "@" << "@" << "/clips/movie.mkv";
        // A name without any folder is placed in the program folder. The next row shows the same
        // rule on an empty name, which leaves the folder with its trailing slash.
        QTest::newRow("bare file name") << "/t" << "/o" << "movie.mkv" << "/t" << "/o" << "@/movie.mkv";
        QTest::newRow("no video input") << "/t" << "/o" << "" << "/t" << "/o" << "@/";
        // One slash in the name is enough to leave it alone; it is not made absolute.
        QTest::newRow("relative folder stays") << "/t" << "/o" << "sub/movie.mkv" << "/t" << "/o" << "sub/movie.mkv";
    }

    void miscElementFolders()
    {
        QFETCH(QString, defaultTempPath);
        QFETCH(QString, outputDir);
        QFETCH(QString, videoInput);
        QFETCH(QString, expectedTemp);
        QFETCH(QString, expectedOutput);
        QFETCH(QString, expectedInput);
        const QString program = Platform::programFolder();
        // The loop goes over pointers so that the fetched texts themselves are changed. The
        // program folder is known only at run time and can't stand in the table.
        for (QString *expected : {&expectedTemp, &expectedOutput, &expectedInput})
            expected->replace(QLatin1Char('@'), program);
        GenericModel global(QStringLiteral("GlobalDataModel"));
        global.addStringField(QStringLiteral("defaultTempPath"), defaultTempPath);
        global.addStringField(QStringLiteral("outputDir"), outputDir);
        global.addStringField(QStringLiteral("videoInput"), videoInput);
        MiscModelJobElement misc(global);
        QCOMPARE(misc.defaultTempPath, expectedTemp);
        QCOMPARE(misc.outputDir, expectedOutput);
        // Checked before the setter below, which stores a bare name without putting the program
        // folder in front.
        QCOMPARE(misc.videoInput, expectedInput);
        // The pass-through call generation replaces it as it is.
        misc.setVideoInput(QStringLiteral("other.mkv"));
        QCOMPARE(misc.videoInput, QStringLiteral("other.mkv"));
    }

    void miscElementToolFlags_data()
    {
        QTest::addColumn<QString>("toolPath");
        QTest::addColumn<bool>("fastStart");
        QTest::addColumn<bool>("hasTool");
        QTest::addColumn<int>("fastStartValue");

        QTest::newRow("tools set, fast start") << "/usr/bin/x" << true << true << 7;
        // The model still holds 7 in this row. With fast start off the element has to report 0
        // instead of passing the stored number on.
        QTest::newRow("no tool paths, no fast start") << "" << false << false << 0;
    }

    void miscElementToolFlags()
    {
        QFETCH(QString, toolPath);
        QFETCH(bool, fastStart);
        QFETCH(bool, hasTool);
        QFETCH(int, fastStartValue);
        GenericModel global(QStringLiteral("GlobalDataModel"));
        // All five tools share one path per row, so the flags below are expected to change
        // together.
        for (const char *tool : {"faac", "lame", "oggenc", "fdkaac", "MP4Box"})
            global.addStringField(QLatin1String(tool), toolPath);
        global.addBoolField(QStringLiteral("mp4ManualFastStart"), fastStart);
        global.addRangeField(QStringLiteral("mp4ManualFastStartValue"), 7, 0, 10, 1);
        // Set in both rows and named differently in the record, where it arrives as ffmpeg32bit.
        global.addBoolField(QStringLiteral("32bitffmpeg"), true);
        const MiscModelJobElement misc(global);
        QCOMPARE(misc.hasFaac, hasTool);
        QCOMPARE(misc.hasLame, hasTool);
        QCOMPARE(misc.hasOggEnc, hasTool);
        QCOMPARE(misc.hasFDKAACEnc, hasTool);
        // Without MP4Box ffmpeg muxes mp4.
        QCOMPARE(misc.mp4FFmpegMuxing, !hasTool);
        QCOMPARE(misc.hasMp4Box, hasTool);
        QCOMPARE(misc.mp4ManualFastStartValue, fastStartValue);
        QVERIFY(misc.ffmpeg32bit);
        // Neither this field nor the attachments exist in the model: the element starts them as
        // false and empty.
        QVERIFY(!misc.switchThumbTargetRes);
        QVERIFY(misc.attachments.isEmpty());
    }

    void miscDumpShowsTheAdjustedRecord()
    {
        GenericModel global(QStringLiteral("GlobalDataModel"));
        // Starts as false, so the "true" found in the dump can only come from the setter.
        global.addBoolField(QStringLiteral("forceDecoderCFR"), false);
        global.addBoolField(QStringLiteral("ffmpegHasLame"), true);
        MiscModelJobElement misc(global);
        // What job generation adjusts for an avi output with thumbnails.
        misc.setForceDecoderCFR(true);
        misc.setSwitchThumbTargetRes(true);
        misc.setAttachments(QStringLiteral("/t/a.ttf :*: /t/b.otf"));
        // Created after the element and its setters, so that only the messages of logContent() are
        // counted.
        MessageRecorder messages;
        misc.logContent();
        const QStringList dump = messages.texts(TOOLS);
        QCOMPARE(dump.size(), 77);
        // The same number over all channels as for TOOLS: nothing of the dump goes elsewhere. A
        // line added to the dump changes both counts.
        QCOMPARE(messages.count(), 77);
        QCOMPARE(dump.first(), QStringLiteral("new  MiscModelJobElement:"));
        // The label in the dump is shorter than the name of the setter.
        QVERIFY(dump.contains(QStringLiteral(" decoderCFR: true")));
        QVERIFY(dump.contains(QStringLiteral(" switchThumbTargetRes: true")));
        QCOMPARE(dump.last(), QStringLiteral(" m_useSoxForWavGeneration: false"));
        // Not dumped: attachments, ffmpegHasLame and the others without a label.
        QVERIFY(messages.containing(TOOLS, QStringLiteral("/t/a.ttf")).isEmpty());
        QVERIFY(messages.containing(TOOLS, QStringLiteral("Lame: true")).isEmpty());
        // The attachments were set all the same; they are merely absent from the dump.
        QCOMPARE(misc.attachments, QStringLiteral("/t/a.ttf :*: /t/b.otf"));
    }
};

// A QCoreApplication is enough, as nothing here needs a display.
QTEST_GUILESS_MAIN(TestJobElements)
#include "tst_jobelements.moc"
