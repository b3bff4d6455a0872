#include "calls/muxing/MatroskaMuxing.h"
#include "calls/muxing/MatroskaTagXml.h"
#include "calls/muxing/MatroskaTracks.h"
#include "calls/muxing/MuxingCalls.h"
#include "calls/records/JobElements.h"
#include "calls/video/VideoCallList.h"
#include "core/CommandText.h"
#include "core/tables/ResourceTables.h"
#include "support/CommandRun.h"
#include "support/MessageRecorder.h"
#include "support/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString lineSeparator = QStringLiteral(" :*: ");

// An information entry with the fields the Matroska muxer reads; changes is
// "field=value" texts.
QString infoEntry(const QStringList &changes = {})
{
    QStringList fields;
    for (int i = 0; i < CallInfo::Count; ++i)
        fields << QString();
    fields[CallInfo::Kind] = QStringLiteral("INFOS");
    fields[CallInfo::AspectRatio] = QStringLiteral("1");
    fields[CallInfo::SourceTitle] = QStringLiteral("Source_1");
    fields[CallInfo::FrameCountAndRate] = QStringLiteral("50/25");
    fields[CallInfo::ChapterSelection] = QStringLiteral("0-0");
    fields[CallInfo::InterlacedOutput] = QStringLiteral("false");
    fields[CallInfo::MkvmergeVersion] = QStringLiteral("74.0.0");
    fields[CallInfo::InterlacedAvc] = QStringLiteral("false");
    fields[CallInfo::Encoder] = QStringLiteral("x264Model");
    for (const QString &change : changes)
        fields[change.section(QLatin1Char('='), 0, 0).toInt()] = change.section(QLatin1Char('='), 1);
    return joinCallInfos(fields);
}

// The settings snapshot of a test: "name" sets a flag, "name=value" a text.
MiscModelJobElement miscWith(const QStringList &settings)
{
    MiscModelJobElement misc;
    misc.defaultTempPath = QStringLiteral("/t");
    misc.outputDir = QStringLiteral("/o");
    for (const QString &setting : settings) {
        const QString name = setting.section(QLatin1Char('='), 0, 0);
        const QString value = setting.section(QLatin1Char('='), 1);
        const QHash<QString, bool *> flags{{"keepIntermediate", &misc.keepIntermediate},
                                           {"signalPAROne", &misc.signalPAROne},
                                           {"disableMkvHeadCompression", &misc.disableMkvHeadCompression},
                                           {"addChapterTime", &misc.addChapterTime},
                                           {"mkvClusterSeek", &misc.mkvClusterSeek},
                                           {"mkvNoSimpleBlocks", &misc.mkvNoSimpleBlocks},
                                           {"mkvNoLacing", &misc.mkvNoLacing},
                                           {"mkvNoCueDur", &misc.mkvNoCueDur},
                                           {"mkvNoCueRelPos", &misc.mkvNoCueRelPos},
                                           {"splitOutput", &misc.splitOutput},
                                           {"linkMkvFiles", &misc.linkMkvFiles},
                                           {"createSampleFile", &misc.createSampleFile},
                                           {"audioLangPassthrough", &misc.audioLangPassthrough}};
        const QHash<QString, QString *> texts{{"splitOutputEach", &misc.splitOutputEach},
                                              {"customMkvmergeAddition", &misc.customMkvmergeAddition},
                                              {"tagAdditionValue", &misc.tagAdditionValue}};
        if (flags.contains(name))
            *flags.value(name) = true;
        else if (texts.contains(name))
            *texts.value(name) = value;
        else
            qFatal("unknown setting %s", qPrintable(name));
    }
    return misc;
}

QString tagXmlRecord(const QString &path, const QStringList &simpleTags)
{
    QStringList lines{"<Tags>", "<Tag>"};
    for (int i = 0; i + 1 < simpleTags.size(); i += 2)
        lines << "<Simple>" << "<Name>" + simpleTags.at(i) + "</Name>" << "<String>" + simpleTags.at(i + 1) + "</String>"
              << "</Simple>";
    lines << "</Tag>" << "</Tags>";
    return QStringLiteral("GENERATE :*: ") + path + lineSeparator + lines.join(lineSeparator);
}

const QString plainTags = tagXmlRecord("/t/film_JOBID.tag.xml", {"Encoding Gui", "Vidrax 2014.02.25.2"});

} // namespace

class TestMkvMuxing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { loadResources(); } // the extension lists

    // ---- video tracks

    void videoTrackPart_data()
    {
        QTest::addColumn<QStringList>("video");
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("part");
        QTest::addColumn<QStringList>("cleanup");

        const QString raw = QStringLiteral(" -d 0 --default-track 0:yes --default-duration 0:");
        const QString rawTail = QStringLiteral(" --no-chapters --compression -1:none --forced-track 0:yes"
                                               " --no-audio --no-subtitles \"/t/v.264\"");
        QTest::newRow("raw H.264") << QStringList{infoEntry(), "/t/v.264"} << QStringList() << QString()
                                   << raw + "25fps --fourcc 0:MP4V" + rawTail << QStringList{"\"/t/v.264\""};
        QTest::newRow("interlaced encode doubles the rate")
            << QStringList{infoEntry({"20=true"}), "/t/v.264"} << QStringList() << QString()
            << raw + "50i --fourcc 0:MP4V" + rawTail << QStringList{"\"/t/v.264\""};
        QTest::newRow("PAFF passed through keeps it")
            << QStringList{infoEntry({"20=true", "27=true", "29=extract"}), "/t/v.264"} << QStringList() << QString()
            << raw + "25fps --fourcc 0:MP4V" + rawTail << QStringList{"\"/t/v.264\""};
        QTest::newRow("5.3.0 knows no field unit")
            << QStringList{infoEntry({"20=true", "21=5.3.0"}), "/t/v.264"} << QStringList() << QString()
            << raw + "25fps --fourcc 0:MP4V" + rawTail << QStringList{"\"/t/v.264\""};
        QTest::newRow("5.3.1 does")
            << QStringList{infoEntry({"20=true", "21=5.3.1"}), "/t/v.264"} << QStringList() << QString()
            << raw + "50i --fourcc 0:MP4V" + rawTail << QStringList{"\"/t/v.264\""};
        QTest::newRow("NTSC film in mp4, analysed id")
            << QStringList{infoEntry({"4=2", "7=100/23.976023"}), "KEEP:\"/t/my film.mp4\""} << QStringList()
            << QString()
            << " --default-track 2:yes --default-duration 2:24000/1001fps --no-chapters --compression -1:none"
               " --forced-track 2:yes --no-audio --no-subtitles \"/t/my film.mp4\""
            << QStringList();
        QTest::newRow("interlaced MPEG-4 in Matroska")
            << QStringList{infoEntry({"20=true", "7=50/29.970"}), "/t/v.mkv"} << QStringList() << QString()
            << " --default-track 1:yes --default-duration 1:59.94i --no-chapters --compression -1:none"
               " --forced-track 1:yes --no-audio --no-subtitles \"/t/v.mkv\""
            << QStringList{"\"/t/v.mkv\""};
        QTest::newRow("header compression allowed, PAR shown")
            << QStringList{infoEntry({"16=true", "1=64:45"}), "/t/v.m4v"} << QStringList() << QString()
            << " --default-track 0:yes --default-duration 0:25000/1000fps --aspect-ratio-factor 0:64/45"
               " --fourcc 0:MP4V --no-chapters --forced-track 0:yes --no-audio --no-subtitles \"/t/v.m4v\""
            << QStringList{"\"/t/v.m4v\""};
        QTest::newRow("PAR one signalled")
            << QStringList{infoEntry({"1=1:1"}), "/t/v.264"} << QStringList{"signalPAROne"} << QString()
            << raw + "25fps --aspect-ratio-factor 0:1/1 --fourcc 0:MP4V" + rawTail << QStringList{"\"/t/v.264\""};
        QTest::newRow("timecodes, QP file, stretch and a tag")
            << QStringList{infoEntry(), "/t/tc file.txt", "/t/v.qp", "/t/v__VdxMkvStretch_25-24V.264",
                           "/t/late.tc"}
            << QStringList{"disableMkvHeadCompression"} << "Video;the \"best\" | cut;iw"
            << " -d 0 --default-track 0:yes --track-name 0:\"the \\\"best\\\" | cut\" --language 0:he"
               " --sync 0:0,24/25 --default-duration 0:25fps --fourcc 0:MP4V --no-chapters --compression -1:none"
               " --forced-track 0:yes --no-audio --no-subtitles --timecodes 0:\"/t/tc file.txt\""
               " \"/t/v__VdxMkvStretch_25-24V.264\""
            << QStringList{"\"/t/tc file.txt\"", "\"/t/v.qp\"", "\"/t/v__VdxMkvStretch_25-24V.264\"",
                           "\"/t/late.tc\""};
        QTest::newRow("second track is no default")
            << QStringList{infoEntry(), "KEEP:/t/a.mkv", "/t/b.mkv"} << QStringList() << QString()
            << " --default-track 1:yes --default-duration 1:25000/1000fps --no-chapters --compression -1:none"
               " --forced-track 1:yes --no-audio --no-subtitles \"/t/a.mkv\""
               " --default-track 1:no --default-duration 1:25000/1000fps --no-chapters --compression -1:none"
               " --forced-track 1:yes --no-audio --no-subtitles \"/t/b.mkv\""
            << QStringList{"\"/t/b.mkv\""};
    }
    void videoTrackPart()
    {
        QFETCH(QStringList, video);
        QFETCH(QStringList, settings);
        QFETCH(QString, tag);
        QFETCH(QString, part);
        QFETCH(QStringList, cleanup);
        QStringList callList;
        QStringList cleanupList;
        QString call;
        QVERIFY(generateMkvVideoPart(false, video, tag.isEmpty() ? QStringList() : QStringList{tag},
                                     QStringLiteral("/o/film.mkv"), QStringLiteral("/t"), callList, cleanupList,
                                     QString(), call, miscWith(settings)));
        QCOMPARE(call, part);
        QCOMPARE(cleanupList, cleanup);
        QVERIFY(callList.isEmpty());
        // Every part splits back into whole arguments.
        QString error;
        QVERIFY(!CommandText::splitArguments(QStringLiteral("mkvmerge") + call, &error).isEmpty());
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void chaptersOfTheSource_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<bool>("addTime");
        QTest::addColumn<QString>("content");
        const QString chapters = QStringLiteral("CHAPTER01=00:00:00.000\nCHAPTER01NAME=Opening\n"
                                                "CHAPTER02=00:01:00.000\nCHAPTER02NAME=Closing");
        QTest::newRow("whole source") << "0-0" << false << chapters;
        QTest::newRow("from chapter 2") << "2-3" << false
                                        << "CHAPTER01=00:00:00.000\nCHAPTER01NAME=Opening\n"
                                           "CHAPTER02=00:00:30.000\nCHAPTER02NAME=Closing";
        QTest::newRow("names with times") << "0-0" << true
                                          << "CHAPTER01=00:00:00.000\nCHAPTER01NAME=Opening - 00:00:00.000\n"
                                             "CHAPTER02=00:01:00.000\nCHAPTER02NAME=Closing - 00:01:00.000";
    }
    void chaptersOfTheSource()
    {
        QFETCH(QString, selection);
        QFETCH(bool, addTime);
        QFETCH(QString, content);
        QString source = QStringLiteral("Source_1 :*: 00:00:%1 :*: Opening :*: eng ### "
                                        "Source_12 :*: 00:00:10.000 :*: Elsewhere :*: eng ### "
                                        "Source_1 :*: 00:01:%2 :*: Closing :*: eng");
        if (selection == QLatin1String("2-3"))
            source = source.arg("30.000", "00.000");
        else
            source = source.arg("00.000", "00.000");
        QStringList callList;
        QStringList cleanupList;
        QString call;
        QStringList settings{"keepIntermediate"};
        if (addTime)
            settings << "addChapterTime";
        QVERIFY(generateMkvVideoPart(false, {infoEntry({"14=" + selection}), "/t/v.264"}, {},
                                     QStringLiteral("/o/my film.mkv"), QStringLiteral("/o"), callList, cleanupList,
                                     source, call, miscWith(settings)));
        QCOMPARE(callList, QStringList{"GENERATE :*: /o/my film_JOBID.chp :*: " + content});
        QVERIFY(call.contains(" --chapter-charset UTF-8 --chapters \"/o/my film_JOBID.chp\" --compression"));
        QVERIFY(!call.contains("--no-chapters"));
        QCOMPARE(cleanupList, (QStringList{"\"/t/v.264\"", "\"/o/my film_JOBID.chp\""}));
    }

    void versionMissing()
    {
        MessageRecorder messages;
        QString call;
        mkvDisableCue(false, {infoEntry({"21="})}, miscWith({"mkvNoCueDur", "mkvNoCueRelPos"}), call);
        QVERIFY(call.isEmpty());
        QStringList callList;
        QStringList cleanupList;
        QVERIFY(generateMkvVideoPart(false, {infoEntry({"21=", "20=true"}), "/t/v.264"}, {}, "/o/f.mkv", "/t",
                                     callList, cleanupList, QString(), call, miscWith({})));
        QVERIFY(call.contains(" --default-duration 0:25fps "));
        QCOMPARE(messages.texts(ERROR), (QStringList{"Aborting,.. found no version info for mkvextract!(4)",
                                                     "Aborting,.. found no version info for mkvextract!(3)"}));
    }

    void cueOptions_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("options");
        QTest::newRow("5.8.0") << "5.8.0" << "";
        QTest::newRow("5.9.0") << "5.9.0" << " --engage no_cue_duration --engage no_cue_relative_position";
        QTest::newRow("74") << "74.0.0" << " --engage no_cue_duration --engage no_cue_relative_position";
    }
    void cueOptions()
    {
        QFETCH(QString, version);
        QFETCH(QString, options);
        QString call;
        mkvDisableCue(false, {infoEntry({"21=" + version})}, miscWith({"mkvNoCueDur", "mkvNoCueRelPos"}), call);
        QCOMPARE(call, options);
        call.clear();
        mkvDisableCue(true, {infoEntry({"21=" + version})}, miscWith({"mkvNoCueDur", "mkvNoCueRelPos"}), call);
        QCOMPARE(call, QString());
    }
};

QTEST_GUILESS_MAIN(TestMkvMuxing)
#include "tst_mkvmuxing.moc"
