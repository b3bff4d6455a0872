/*
 * Pins down the exact vpxenc command lines built from a VP8Model, and runs some of them on a small
 * test clip to show that the encoder accepts them. A row's settings are applied to a fresh model,
 * the generated list is compared word for word, and marked rows are generated again with real
 * paths and executed. A separate test goes through the job's whole call list, where the decoder
 * call feeds both passes. The remaining tests cover awkward file names and settings that must give
 * no call at all. The tests that execute calls need a working vpxenc.
 */
#include "encoders/EncoderAreaTestSupport.h"
#include "encoders/RealModelFields.h"

#include "calls/DecoderCallFixture.h"
#include "calls/video/VideoCallList.h"

#include "core/messaging/Messaging.h"
#include "core/tables/Vocabularies.h"
#include "encoders/OtherEncoderCommandLines.h"
#include "encoders/vpx/VP8Model.h"
#include "support/MessageRecorder.h"
#include "support/ModelRuleRows.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace EncoderAreaTest;

namespace {

// The test clip's size, so that the rows that run can feed it.
const QString clipSize = QStringLiteral("videoWidth=320; videoHeight=240; ");

// Entries the model does not accept are collected in notTaken, so a misspelt field in a row fails
// by name instead of quietly testing the defaults.
void applySettings(VP8Model &model, const QString &settings)
{
    QStringList notTaken;
    ModelRuleRows::apply(model, clipSize + settings, notTaken);
    QVERIFY2(notTaken.isEmpty(), qPrintable(notTaken.join('\n')));
}

} // namespace

class TestVpxCalls : public QObject
{
    Q_OBJECT

private slots:
    // A table of settings: the exact calls for the output /v/a.mkv and the
    // temporary folder /t, and, for the rows marked, the same settings run
    // through the real vpxenc on the test clip.
    void calls_data()
    {
        QTest::addColumn<QString>("settings");
        // Decides where the raw stream goes: false puts it in the temporary folder as /t/a.vp8,
        // true beside the output as /v/a.vp8.
        QTest::addColumn<bool>("noMuxAndSplit");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("runCodec"); // empty: not run

        // These fragments follow the order in which the options are expected, since the comparison
        // is on whole strings. A row that differs in one place replaces that fragment and reuses
        // the rest. This one includes --fpf, so rows without a statistics file have to spell out
        // their bitrate options.
        const QString rate = QStringLiteral("--target-bitrate=1500 --end-usage=vbr --fpf=\"/t/a.stats\"");
        const QString speed = QStringLiteral("--profile=0 --good --cpu-used=3");
        const QString sizeOptions = QStringLiteral("--bias-pct=70 --minsection-pct=15 --maxsection-pct=10000 "
                                                   "--min-q=0 --max-q=63 --lag-in-frames=25");
        const QString buffers = QStringLiteral("--undershoot-pct=0 --buf-sz=6 --buf-initial-sz=4 --buf-optimal-sz=5 "
                                               "--drop-frame=0");
        const QString frames = QStringLiteral("--resize-allowed=0 --kf-min-dist=0 --kf-max-dist=250");
        const QString altRef = QStringLiteral("--auto-alt-ref=1 --arnr-maxframes=5 --arnr-strength=3");
        const QString misc = QStringLiteral("--noise-sensitivity=0 --sharpness=0 --static-thresh=0");
        const QString vp8Tail = QStringLiteral("--token-parts=1 --threads=2 --width=320 --height=240 --yv12");
        const QString vp9Tail = QStringLiteral("--threads=2 --width=320 --height=240 --yv12");
        // %1 is the pass number and %2 the output argument, quotes included. Both passes share all
        // the other options, the statistics file among them.
        const QString vp8Two = "vpxenc --codec=vp8 --passes=2 --pass=%1 " + rate + ' ' + speed + ' ' + sizeOptions
                               + ' ' + buffers + ' ' + frames + ' ' + altRef + ' ' + misc + ' ' + vp8Tail + " -o %2 -";
        const QString nul = QStringLiteral("\"/dev/null\"");

        QTest::newRow("VP8, two passes")
            << "" << false << "/v/a.mkv" << QStringList{vp8Two.arg("1", nul), vp8Two.arg("2", "\"/t/a.vp8\"")}
            << "vp8";
        // Only the stream moves to /v; the --fpf path stays under /t.
        QTest::newRow("beside the output, statistics still in the temporary folder")
            << "" << true << "/v/a.mkv" << QStringList{vp8Two.arg("1", nul), vp8Two.arg("2", "\"/v/a.vp8\"")} << "";
        // Without an output name the calls are still built, with placeholder texts. The statistics
        // placeholder stays inside the quotes of --fpf, while OUTPUTFILE stands without any. The
        // copies are needed because replace changes the string it is called on, and it runs before
        // arg so that the template's markers are still in place.
        QTest::newRow("no output yet")
            << "" << false << ""
            << QStringList{QString(vp8Two).replace("/t/a.stats", "PATH TO THE .stats FILE").arg("1", nul),
                           QString(vp8Two).replace("/t/a.stats", "PATH TO THE .stats FILE").arg("2", "OUTPUTFILE")}
            << "";
        // Disabling the field drops the option from both passes. The removed text includes its
        // leading blank, or a double blank would break the comparison.
        QTest::newRow("statistics file off")
            << "firstPassStatsFile.enabled=false" << false << "/v/a.mkv"
            << QStringList{QString(vp8Two).remove(" --fpf=\"/t/a.stats\"").arg("1", nul),
                           QString(vp8Two).remove(" --fpf=\"/t/a.stats\"").arg("2", "\"/t/a.vp8\"")}
            << "";
        // The path contains a blank, so the quotes around it matter, and both passes must name the
        // same file.
        QTest::newRow("the user's statistics file")
            << "firstPassStatsFile=/s/my a.stats" << false << "/v/a.mkv"
            << QStringList{QString(vp8Two).replace("/t/a.stats", "/s/my a.stats").arg("1", nul),
                           QString(vp8Two).replace("/t/a.stats", "/s/my a.stats").arg("2", "\"/t/a.vp8\"")}
            << "";
        // The thread count is twice the processor count here: cpuCount=4 gives --threads=8. The
        // VP9 row that sets threads=3 gets exactly 3.
        QTest::newRow("threads from the processor count")
            << "cpuCount=4" << false << "/v/a.mkv"
            << QStringList{QString(vp8Two).replace("--threads=2", "--threads=8").arg("1", nul),
                           QString(vp8Two).replace("--threads=2", "--threads=8").arg("2", "\"/t/a.vp8\"")}
            << "";
        // The call still says --passes=2 and names the statistics file, which has to come from a
        // first pass made earlier.
        QTest::newRow("second pass alone")
            << "encodingTyp=" + vp8RateControlModes.at(2) << false << "/v/a.mkv"
            << QStringList{vp8Two.arg("2", "\"/t/a.vp8\"")} << "";
        // A first pass on its own writes to the stream file and not to the null device. The row
        // also shows several translations: profile low becomes 3, 8 partitions become
        // --token-parts=3, the best deadline forces --cpu-used=0, and --disable-kf takes the place
        // of both key frame distances.
        QTest::newRow("VP8 first pass alone: best, stereo, resampling, no key frames, low profile")
            << "encodingTyp=" + vp8RateControlModes.at(1)
                   + "; deadLine=best; useStereo=true; stereoValue=left-right; spatialResampling=true; "
                     "maxUpResize=60; disableKeyFrames=true; profile=low; tokenParts=8 partitions (HD); "
                     "staticThreshold=100; errorResilient=true"
            << false << "/v/a.mkv"
            << QStringList{"vpxenc --codec=vp8 --passes=2 --pass=1 " + rate
                           + " --profile=3 --best --cpu-used=0 --stereo-mode=left-right " + sizeOptions + ' ' + buffers
                           + " --resize-allowed=1 --resize-up=60 --resize-down=100 --disable-kf " + altRef
                           + " --noise-sensitivity=0 --sharpness=0 --static-thresh=100 --error-resilient=1 "
                             "--token-parts=3 --threads=2 --width=320 --height=240 --yv12 -o \"/t/a.vp8\" -"}
            << "first pass";
        // A single pass has no statistics file, drops the section, quantizer and lag options, and
        // turns the alternate reference off. Profile simple becomes --profile=1 for VP8.
        QTest::newRow("VP8 average bitrate, CBR, PSNR")
            << "encodingTyp=" + vp8RateControlModes.at(3) + "; endUsage=CBR; tune=PSNR; profile=simple" << false
            << "/v/a.mkv"
            << QStringList{"vpxenc --codec=vp8 --passes=1 --pass=1 --target-bitrate=1500 --end-usage=cbr "
                           "--profile=1 --good --cpu-used=3 "
                           + buffers + ' ' + frames + " --auto-alt-ref=0 " + misc + " --tune=psnr " + vp8Tail
                           + " -o \"/t/a.vp8\" -"}
            << "vp8";
        // The target bitrate is 15000 here, not the 1500 of the bitrate modes, and the quality
        // level comes from --cq-level.
        QTest::newRow("VP8 constant quality")
            << "encodingTyp=" + vp8RateControlModes.at(4) << false << "/v/a.mkv"
            << QStringList{"vpxenc --codec=vp8 --passes=1 --pass=1 --end-usage=cq --cq-level=18 "
                           "--target-bitrate=15000 "
                           + speed + ' ' + buffers + ' ' + frames + " --auto-alt-ref=0 " + misc + ' ' + vp8Tail
                           + " -o \"/t/a.vp8\" -"}
            << "vp8";
        // The codec is named before the mode because lossless is offered for VP9 only. Both
        // quantizer limits are 0, and the bitrate and buffer options are missing.
        QTest::newRow("VP9 lossless")
            << "codecChoice=VP9; encodingTyp=" + vp8RateControlModes.at(5) << false << "/v/a.mkv"
            << QStringList{"vpxenc --codec=vp9 --passes=1 --pass=1 --lossless=1 --end-usage=q " + speed
                           + " --min-q=0 --max-q=0 " + frames + ' ' + altRef + ' ' + misc
                           + " --tile-columns=2 --tile-rows=1 --aq-mode=0 " + vp9Tail + " -o \"/t/a.vp9\" -"}
            << "vp9";
        const QString vp9Two = "vpxenc --codec=vp9 --passes=2 --pass=%1 " + rate + ' ' + speed + ' ' + sizeOptions
                               + ' ' + buffers + ' ' + frames + ' ' + altRef + ' ' + misc
                               + " --error-resilient=1 --tune=ssim --tile-columns=2 --tile-rows=1 --frame-parallel=1 "
                                 "--aq-mode=1 --threads=3 --width=320 --height=240 --yv12 -o %2 -";
        // Profile simple has no effect on VP9: the call keeps --profile=0, where VP8 would get 1.
        // Variance gives --aq-mode=1, against 0 in the lossless row.
        QTest::newRow("VP9 two passes: VP8's simple profile, SSIM, frame parallel, variance AQ")
            << "codecChoice=VP9; profile=simple; tune=SSIM; frameParallel=true; adaptiveQuantization=variance; "
               "errorResilient=true; threads=3"
            << false << "/v/a.mkv" << QStringList{vp9Two.arg("1", nul), vp9Two.arg("2", "\"/t/a.vp9\"")} << "vp9";
    }
    void calls()
    {
        QFETCH(QString, settings);
        QFETCH(bool, noMuxAndSplit);
        QFETCH(QString, output);
        QFETCH(QStringList, calls);
        QFETCH(QString, runCodec);
        VP8Model model;
        applySettings(model, settings);
        QCOMPARE(generateVP8CommandLine(&model, output, "/t", noMuxAndSplit), calls);
        if (runCodec.isEmpty())
            return;

        QTemporaryDir work;
        QVERIFY(work.isValid());
        // The same model is asked again, now with paths that exist, because /v and /t in the
        // expected text are only names. The number of calls must not depend on the paths.
        const QStringList generated = generateVP8CommandLine(&model, work.filePath("a.mkv"), work.path(), false);
        QCOMPARE(generated.size(), calls.size());
        // The order matters: the second pass reads the a.stats that the first one left in the work
        // folder. Each pass is fed the raw clip anew through its standard input, the final dash of
        // the call.
        for (const QString &call : generated) {
            const QString chain = clipFeed("rawvideo") + CommandText::chainSeparator() + call;
            const CommandRun::Result run = CommandRun::run(chain, work.path());
            QVERIFY2(run.succeeded(), qPrintable(chain + '\n' + run.standardError + run.parseError));
        }
        // A first pass leaves no stream worth probing, so its statistics file is checked instead.
        // QFileInfo reports size 0 for a missing file, so that case fails too.
        if (runCodec == "first pass") {
            QVERIFY(QFileInfo(work.filePath("a.stats")).size() > 0);
            return;
        }
        // runCodec serves twice, as the extension of the stream file and as the codec name the
        // probe must report.
        const QJsonObject video = videoStreamOf(work.filePath("a." + runCodec));
        QCOMPARE(video.value("codec_name").toString(), runCodec);
        QCOMPARE(video.value("width").toInt(), 320);
    }

    // The job's call list for a VP8 area: the program's decoder call feeds
    // both passes of the real vpxenc.
    void callListRunsWithVpxenc()
    {
        const QString clip = TestMedia::mkvClip();
        QVERIFY(!clip.isEmpty());
        QTemporaryDir work;
        QVERIFY(work.isValid());
        DecoderCallFixture source("VP8Model", clip);
        addRealModelFields<VP8Model>(*source.encoder);
        source.setEncoder("videoWidth", "320");
        source.setEncoder("videoHeight", "240");
        source.setStream("VideoID", "0");
        source.setStream("Frame rate", "25");
        source.setStream("Frame count", "50");
        source.main.currentSourceTitle = "1";
        source.output = work.filePath("film.webm");
        source.tempFolder = work.path();
        source.misc.defaultTempPath = work.path();
        VideoCallContext context = source.context();
        bool flag = true;
        const QStringList list = generateVP8Call(context, flag);
        // The list is indexed below, so its size is checked first. Entry 1 is the decoder call and
        // entries 2 and 3 are the two passes, each of which needs the decoder run again in front
        // of it.
        QVERIFY2(list.size() == 4, qPrintable(list.join('\n')));
        for (const QString &pass : list.mid(2)) {
            const QString chain = list.at(1) + CommandText::chainSeparator() + pass;
            const CommandRun::Result run = CommandRun::run(chain, work.path());
            QVERIFY2(run.succeeded(), qPrintable(chain + '\n' + run.standardError + run.parseError));
        }
        // The output is film.webm, but the encoder calls only produce the raw stream, named after
        // it with the codec's extension.
        const QJsonObject video = videoStreamOf(work.filePath("film.vp8"));
        QCOMPARE(video.value("codec_name").toString(), QStringLiteral("vp8"));
        QCOMPARE(video.value("width").toInt(), 320);
    }

    // Whatever the stream is called, the first pass writes to the null
    // device: only its -o argument changes.
    void firstPassChangesOnlyItsOutput()
    {
        // The name itself contains "-o ", so a search for the first such text would hit the --fpf
        // path. The first pass must keep that path and lose only the real output argument.
        VP8Model model;
        const QStringList calls = generateVP8CommandLine(&model, "/v/-o a.mkv", "/t/a", false);
        QCOMPARE(calls.size(), 2);
        QVERIFY(calls.at(0).contains("--fpf=\"/t/a/-o a.stats\""));
        QVERIFY(calls.at(0).endsWith(" -o \"/dev/null\" -"));
        QVERIFY(calls.at(1).endsWith(" -o \"/t/a/-o a.vp8\" -"));
        // Splitting must drop the quotes and keep the blank in the name. The last argument is the
        // dash for standard input, so the path is the one before it.
        const QStringList arguments = CommandText::splitArguments(calls.at(1));
        QCOMPARE(arguments.at(arguments.size() - 2), QStringLiteral("/t/a/-o a.vp8"));
    }

    void unusableSettingsGiveNoCall_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        // The value starts with a good number, so checking only its beginning would let the rest
        // into the call.
        QTest::newRow("width not a number") << "videoWidth" << "320 -o /tmp/x";
        QTest::newRow("unknown stereo mode") << "stereoValue" << "top-bottom --fpf=/x";
        QTest::newRow("unknown token partitioning") << "tokenParts" << "16 partitions";
        QTest::newRow("unknown mode") << "encodingTyp" << "two passes";
    }
    void unusableSettingsGiveNoCall()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        VP8Model model;
        // The stereo mode counts only while the switch is on, so it is on for all the rows.
        model.setValue("useStereo", true);
        // A list field gets the value added to its choices first. The comparison after setValue
        // proves that the model really holds it; otherwise the generator would be tested with a
        // default.
        if (model.getTyp(field).contains("List"))
            model.setElements(field, model.getElements(field) << value);
        model.setValue(field, value);
        QCOMPARE(model.getString(field), value);
        // Recording starts after the setup, so the error found below comes from the generator.
        MessageRecorder log;
        QCOMPARE(generateVP8CommandLine(&model, "/v/a.mkv", "/t", false), QStringList());
        QVERIFY(log.contains(ERROR, value));
    }
};

QTEST_GUILESS_MAIN(TestVpxCalls)
#include "tst_vpxcalls.moc"
