/*
 * Checks the ProRes settings model, its logic service and the ffmpeg call generated from them.
 * Each test starts from a fresh model, sets fields by name and compares the resulting text,
 * profile XML or logged messages. Some rows of the call test also encode a short clip and probe
 * the result, so they need a working ffmpeg. The temporary folder and the loaded resources are
 * shared by all tests and prepared once at the start.
 */
#include "encoders/EncoderAreaTestSupport.h"

#include "core/messaging/Messaging.h"
#include "core/tables/ResourceTables.h"
#include "encoders/OtherEncoderCommandLines.h"
#include "encoders/prores/ProResModel.h"
#include "support/MessageRecorder.h"
#include "support/TestFiles.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace EncoderAreaTest;

class TestProRes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A failure in initTestCase makes QtTest skip the other tests, so none of them runs
        // without a usable folder.
        QVERIFY(m_dir.isValid());
        loadResources();
    }

    void freshModel()
    {
        ProResModel model;
        QCOMPARE(model.objectName(), QStringLiteral("ProResModel"));
        const QStringList names = model.fieldNames();
        // Compared as sets, so the order of the fields does not matter but a missing or additional
        // one does. The extra brackets keep the macro from splitting the list at its commas.
        QCOMPARE(QSet<QString>(names.begin(), names.end()),
                 (QSet<QString>{"proresProfile", "proresEncoder", "ffmpegBeforeApril2013", "outputColorSpace",
                                "bitDepth"}));
        QCOMPARE(model.getString("proresEncoder"), QStringLiteral("morrow"));
        QCOMPARE(model.getElements("proresEncoder"), (QStringList{"standard", "morrow", "tessel"}));
        QCOMPARE(model.getString("proresProfile"), QStringLiteral("Apple ProRes 422 Proxy"));
        QCOMPARE(model.getElements("proresProfile").size(), 4);
        QCOMPARE(model.getBool("ffmpegBeforeApril2013"), false);
    }

    // The flag describes the installed ffmpeg: a profile neither stores nor
    // restores it.
    void profilesNeverCarryTheFfmpegFlag()
    {
        ProResModel model;
        model.setValue("ffmpegBeforeApril2013", true);
        model.setValue("proresEncoder", "tessel");
        // The flag is set to true and the encoder changed beforehand, so the flag's absence from
        // the XML is not just a matter of it having its default value.
        const QString xml = xmlOf(model);
        QVERIFY(xml.contains("proresEncoder"));
        QVERIFY(xml.contains("outputColorSpace"));
        QVERIFY(!xml.contains("ffmpegBeforeApril2013"));

        const QString path = m_dir.filePath("old.xml");
        // A profile written by hand that does carry the flag. Loading must take "standard" from
        // it, which proves the file was applied, and still leave the flag at false.
        QVERIFY(writeFile(path, profileFile("ProResModel", modelVersions.value("ProResModel"),
                                            {{"ffmpegBeforeApril2013", "true"}, {"proresEncoder", "standard"}})));
        ProResModel loaded;
        QCOMPARE(loaded.fromXml(path, true, false), int(ModelXml::Applied));
        QCOMPARE(loaded.getString("proresEncoder"), QStringLiteral("standard"));
        QCOMPARE(loaded.getBool("ffmpegBeforeApril2013"), false);
    }

    void serviceOnlyTracesMalformedCalls()
    {
        ProResModel model;
        MessageRecorder log;
        // A well-formed call: it must log no complaint, and it must not write "tessel" into the
        // model either, as the last check of this test shows.
        ProResLogicService::instance()->handleFieldChange(&model, "proresEncoder", "value", QVariant("tessel"));
        QVERIFY(!log.contains(ENCODER, "WTF"));
        // Two malformed calls, one with an invalid value and one without a model. Each must leave
        // exactly one trace, which makes two in all.
        ProResLogicService::instance()->handleFieldChange(&model, "proresEncoder", "value", QVariant());
        ProResLogicService::instance()->handleFieldChange(nullptr, "proresEncoder", "value", QVariant("x"));
        QCOMPARE(log.containing(ENCODER, "WTF,...").size(), 2);
        QCOMPARE(model.getString("proresEncoder"), QStringLiteral("morrow"));
    }

    // Every encoder and profile, pinned as text; the rows marked run go
    // through the real ffmpeg and must give ProRes of that profile.
    void calls_data()
    {
        QTest::addColumn<QString>("encoder");
        QTest::addColumn<bool>("old");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<bool>("noMuxAndSplit");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("probedProfile"); // empty: not run
        const QString proxy = QStringLiteral("Apple ProRes 422 Proxy");
        // The number after -profile:v follows the profile: Proxy gives 0, LT gives 1 and both HQ
        // entries give 3. The .mkv output becomes a .mov file in the temporary folder /t.
        QTest::newRow("default") << "morrow" << false << proxy << false << "/v/clip.mkv"
                                 << "ffmpeg -y -i - -vcodec prores_aw -profile:v 0 -f mov \"/t/clip.mov\"" << "Proxy";
        // With noMuxAndSplit on, the file goes to the folder of the output, so /t/clip.mov turns
        // into /v/clip.mov.
        QTest::newRow("beside the output") << "morrow" << false << proxy << true << "/v/clip.mkv"
                                           << "ffmpeg -y -i - -vcodec prores_aw -profile:v 0 -f mov \"/v/clip.mov\""
                                           << "";
        QTest::newRow("standard, LT") << "standard" << false << "Apple ProRes 422 LT" << false << "/v/clip.mkv"
                                      << "ffmpeg -y -i - -vcodec prores -profile:v 1 -f mov \"/t/clip.mov\""
                                      << "LT";
        // The flag changes only the names of the other two encoders: prores_ks becomes
        // prores_kostya and prores_aw becomes prores_anatoliy, while prores stays the same.
        QTest::newRow("standard whatever ffmpeg's age")
            << "standard" << true << proxy << false << "/v/clip.mkv"
            << "ffmpeg -y -i - -vcodec prores -profile:v 0 -f mov \"/t/clip.mov\"" << "";
        QTest::newRow("tessel, HQ (HD)") << "tessel" << false << "Apple ProRes 422 HQ (HD)" << false << "/v/clip.mkv"
                                         << "ffmpeg -y -i - -vcodec prores_ks -profile:v 3 -f mov \"/t/clip.mov\""
                                         << "HQ";
        QTest::newRow("HQ (SD)") << "morrow" << false << "Apple ProRes 422 HQ (SD)" << false << "/v/clip.mkv"
                                 << "ffmpeg -y -i - -vcodec prores_aw -profile:v 3 -f mov \"/t/clip.mov\"" << "";
        QTest::newRow("tessel before 2013") << "tessel" << true << proxy << false << "/v/clip.mkv"
                                            << "ffmpeg -y -i - -vcodec prores_kostya -profile:v 0 -f mov "
                                               "\"/t/clip.mov\""
                                            << "";
        QTest::newRow("morrow before 2013") << "morrow" << true << proxy << false << "/v/clip.mkv"
                                            << "ffmpeg -y -i - -vcodec prores_anatoliy -profile:v 0 -f mov "
                                               "\"/t/clip.mov\""
                                            << "";
        // Without an output there is no name to derive, so a bare, unquoted placeholder stands in
        // its place.
        QTest::newRow("no output yet") << "morrow" << false << proxy << false << ""
                                       << "ffmpeg -y -i - -vcodec prores_aw -profile:v 0 -f mov OUTPUTFILE" << "";
        // Quotes in the name are escaped with a backslash. The pipe sign stays as it is, because
        // inside the quotes it does not start a new command.
        QTest::newRow("blanks and quotes in the name")
            << "morrow" << false << proxy << false << "/v/a \"b\" | c.mkv"
            << "ffmpeg -y -i - -vcodec prores_aw -profile:v 0 -f mov \"/t/a \\\"b\\\" | c.mov\"" << "";
    }
    void calls()
    {
        QFETCH(QString, encoder);
        QFETCH(bool, old);
        QFETCH(QString, profile);
        QFETCH(bool, noMuxAndSplit);
        QFETCH(QString, output);
        QFETCH(QString, call);
        QFETCH(QString, probedProfile);
        ProResModel model;
        model.setValue("proresEncoder", encoder);
        model.setValue("proresProfile", profile);
        model.setValue("ffmpegBeforeApril2013", old);
        QCOMPARE(generateProResCommandLine(&model, output, "/t", noMuxAndSplit), QStringList{call});
        // Rows without a probed profile only pin the text and end here.
        if (probedProfile.isEmpty())
            return;

        QTemporaryDir work;
        QVERIFY(work.isValid());
        // Generated anew because the pinned call writes to /t, which need not exist. value(0)
        // gives an empty string for an empty list, so a missing call fails in the run below
        // instead of crashing.
        const QString generated =
            generateProResCommandLine(&model, work.filePath("clip.mkv"), work.path(), false).value(0);
        // The generated call reads its input from standard input ("-i -"), so a feed in
        // yuv4mpegpipe format has to be put in front of it.
        const QString chain = clipFeed("yuv4mpegpipe") + CommandText::chainSeparator() + generated;
        const CommandRun::Result run = CommandRun::run(chain, work.path());
        // On failure the message shows the whole chain and what it wrote to standard error, enough
        // to repeat the run by hand.
        QVERIFY2(run.succeeded(), qPrintable(chain + '\n' + run.standardError + run.parseError));
        const QJsonObject video = videoStreamOf(work.filePath("clip.mov"));
        QCOMPARE(video.value("codec_name").toString(), QStringLiteral("prores"));
        QCOMPARE(video.value("profile").toString(), probedProfile);
    }

    // A choice outside the lists gives no call: "-vcodec" or "-profile:v"
    // without its value would swallow the next option.
    void unknownChoicesGiveNoCall_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::newRow("encoder") << "proresEncoder" << "fast";
        QTest::newRow("profile") << "proresProfile" << "Apple ProRes 4444";
    }
    void unknownChoicesGiveNoCall()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        ProResModel model;
        // The value is added to the allowed list first so that the model accepts it. The
        // comparison after setValue makes sure it did; otherwise the generator would see a valid
        // choice and the test would check nothing.
        model.setElements(field, model.getElements(field) << value);
        model.setValue(field, value);
        QCOMPARE(model.getString(field), value);
        MessageRecorder log;
        QCOMPARE(generateProResCommandLine(&model, "/v/clip.mkv", "/t", false), QStringList());
        // The error must name the rejected value, so that a user can tell which setting prevented
        // the call.
        QVERIFY(log.contains(ERROR, value));
    }

private:
    // Lives as long as the test object and is deleted with its files when that is destroyed.
    QTemporaryDir m_dir;
};

// No widgets are used here, so a QCoreApplication is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TestProRes)
#include "tst_prores.moc"
