/*
 * Checks the records a video call is built from. Each test fills its own GenericModel objects by
 * hand, builds a record from them and compares the record's fields with what went in, so no state
 * passes from one test to the next. Most of the cases are about values that do not arrive as they
 * were stored: empty paths, missing models, switches that are off, text that needs trimming or
 * converting. The snapshot and context tests also pin down which values are taken once and which
 * keep following their source.
 */
#include "calls/records/JobElements.h"
#include "calls/records/VideoCallContext.h"
#include "calls/records/VideoParameters.h"
#include "platform/Paths.h"
#include "support/GenericModel.h"

#include <QDir>
#include <QtTest>

class TestCallRecords : public QObject
{
    Q_OBJECT

private slots:
    void videoParametersWithoutModelKeepUndefinedTimes()
    {
        // Without a model the times stay at -1. That keeps "no model was read" apart from the 0 an
        // empty time field gives, so the two defaults must not be merged.
        const VideoParameters p;
        QVERIFY(p.codec().isEmpty());
        QCOMPARE(p.cutStartTime(), -1.0);
        QCOMPARE(p.selectionEndTime(), -1.0);
        QVERIFY(!p.outputInterlaced());
    }

    void videoParametersAreASnapshot()
    {
        GenericModel filtering(QStringLiteral("FilteringModel"));
        filtering.addStringField(QStringLiteral("codec"), QStringLiteral("AVC"));
        // Times become seconds: 0:01:30.5 is 60 + 30.5 = 90.5, and the bare 45 below is taken as
        // 45.0 seconds.
        filtering.addStringField(QStringLiteral("cutStartTime"), QStringLiteral("0:01:30.5"));
        filtering.addStringField(QStringLiteral("cutEndTime"), QStringLiteral("45"));
        filtering.addStringField(QStringLiteral("selectionStartTime"), QString());
        filtering.addBoolField(QStringLiteral("outputInterlaced"), true);
        const VideoParameters p(&filtering);
        const VideoParameters copy = p;
        // The model changes only after p and its copy exist. Finding AVC below proves the values
        // were read at construction and not looked up later through the model pointer.
        filtering.setValue(QStringLiteral("codec"), QStringLiteral("HEVC"));
        QCOMPARE(copy.codec(), QStringLiteral("AVC"));
        QCOMPARE(copy.cutStartTime(), 90.5);
        QCOMPARE(copy.cutEndTime(), 45.0);
        QCOMPARE(copy.selectionStartTime(), 0.0); // an empty time is 0 once a model is read
        QVERIFY(copy.outputInterlaced());
    }

    void mainElementReadsTheMainTab_data()
    {
        QTest::addColumn<int>("cutStack");
        QTest::addColumn<bool>("cutSupport");
        // Pages 0 and 2 support cutting and the page between them does not, so no simple "greater
        // than" or "less than" comparison can satisfy all three rows.
        QTest::newRow("page 0") << 0 << true;
        QTest::newRow("page 1 is no cut") << 1 << false;
        QTest::newRow("page 2") << 2 << true;
    }
    void mainElementReadsTheMainTab()
    {
        QFETCH(int, cutStack);
        QFETCH(bool, cutSupport);
        GenericModel main(QStringLiteral("MainTabModel"));
        main.addRangeField(QStringLiteral("cutStack"), cutStack, 0, 2, 1);
        // The counts come from the upper end of the range, not from its current value: both fields
        // stand at 1, yet 12 chapters (as text) and 2 video streams are expected.
        main.addRangeField(QStringLiteral("currentChapterEnd"), 1, 1, 12, 1);
        main.addRangeField(QStringLiteral("currentVideoTitle"), 1, 1, 2, 1);
        main.addStringField(QStringLiteral("input"), QStringLiteral("/clips/a b.mkv"));
        // The spaces around 74.0.0 must be trimmed away. tsMuxeR has no entry here, which has to
        // give an empty version.
        const QHash<QString, QString> versions{{QStringLiteral("mkvmerge"), QStringLiteral(" 74.0.0 ")},
                                               {QStringLiteral("delaycut"), QStringLiteral("1.4.3.7")}};
        const MainModelJobElement element(main, versions);
        QCOMPARE(element.cutSupport, cutSupport);
        QCOMPARE(element.chapterCount, QStringLiteral("12"));
        QCOMPARE(element.videoStreamCount, 2);
        QCOMPARE(element.input, QStringLiteral("/clips/a b.mkv"));
        QCOMPARE(element.mkvmergeVersion, QStringLiteral("74.0.0"));
        QVERIFY(element.tsMuxeRVersion.isEmpty());
        QCOMPARE(element.delaycutVersion, 0.0); // not a decimal number
    }

    void miscElementFillsFoldersAndToolFlags()
    {
        GenericModel global(QStringLiteral("GlobalDataModel"));
        // An empty temp path falls back to the program folder. The relative movie.mkv is resolved
        // against that folder too, not against outputDir.
        global.addStringField(QStringLiteral("defaultTempPath"), QString());
        global.addStringField(QStringLiteral("outputDir"), QStringLiteral("/out"));
        global.addStringField(QStringLiteral("videoInput"), QStringLiteral("movie.mkv"));
        global.addStringField(QStringLiteral("lame"), QString());
        global.addStringField(QStringLiteral("oggenc"), QStringLiteral("/usr/bin/oggenc"));
        // The switch wins over the number: the value field holds 5, but with the switch off the
        // record must say 0.
        global.addBoolField(QStringLiteral("mp4ManualFastStart"), false);
        global.addRangeField(QStringLiteral("mp4ManualFastStartValue"), 5, 0, 10, 1);
        global.addBoolField(QStringLiteral("32bitffmpeg"), true);
        const MiscModelJobElement misc(global);
        QCOMPARE(misc.defaultTempPath, Platform::programFolder());
        QCOMPARE(misc.outputDir, QStringLiteral("/out"));
        QCOMPARE(misc.videoInput, QDir(Platform::programFolder()).filePath(QStringLiteral("movie.mkv")));
        QVERIFY(!misc.hasLame);
        QVERIFY(misc.hasOggEnc);
        QCOMPARE(misc.mp4ManualFastStartValue, 0);
        QVERIFY(misc.ffmpeg32bit);
        QVERIFY(!misc.switchThumbTargetRes);
    }

    void contextTakesQueuesFromItsModels()
    {
        GenericModel subtitles(QStringLiteral("SubtitleModel"));
        subtitles.addStringField(QStringLiteral("subtitleQueue"), QStringLiteral("a.srt:*,*:true"));
        // tempFolder refers to this variable, so it has to outlive the context; a temporary string
        // passed in its place would leave the reference dangling.
        QString temp = QStringLiteral("/tmp/job");
        QString source = QStringLiteral("1");
        // The subtitle model is the one model given. The null ones must leave chapters empty and
        // the video times at -1 instead of being read.
        const VideoCallContext context(nullptr, {}, {}, nullptr, nullptr, &subtitles, nullptr, {}, {},
                                       QStringLiteral("/out/a.mkv"), temp, nullptr, nullptr, {}, nullptr, source);
        QCOMPARE(context.subtitleQueue, QStringLiteral("a.srt:*,*:true"));
        QVERIFY(context.chapters.isEmpty());
        QCOMPARE(context.videoParameters.cutEndTime(), -1.0);
        temp = QStringLiteral("/tmp/other");
        QCOMPARE(context.tempFolder, QStringLiteral("/tmp/other")); // held by reference
        QVERIFY(context.toolVersion(QStringLiteral("x264")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCallRecords)
#include "tst_callrecords.moc"
