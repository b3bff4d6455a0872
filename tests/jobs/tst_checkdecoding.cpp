#include "SyncCheckRun.h"
#include "jobs/execution/ResultSyncCheck.h"
#include "support/SyncMarkers.h"
#include "support/TestMedia.h"
#include "support/TestNeeds.h"
#include "support/TestTimeouts.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <cmath>

// The sync check's own decoding of pictures, with the real ffmpeg, one run
// for both files: per codec (H.264, MPEG-1, MPEG-2 with B-frames, Motion
// JPEG; as source and as result), whole and by windows sought in a program
// stream and in Matroska, a result whose picture lies where the source has
// it measures so in every stretch, and one whose picture was moved is
// measured with that shift against its sound, which is said to lie off by
// it. A cheaper decoding that drops or misplaces pictures (skipped B-frames)
// fails here.
class TestCheckDecoding : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void picturesPlacedByTheCheck_data();
    void picturesPlacedByTheCheck();
};

void TestCheckDecoding::initTestCase()
{
    REQUIRE_TOOLS("ffmpeg", "ffprobe");
}

void TestCheckDecoding::picturesPlacedByTheCheck_data()
{
    QTest::addColumn<QString>("sourceName");
    QTest::addColumn<QStringList>("sourceCodec"); // ffmpeg's output options of the source
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("resultName");
    QTest::addColumn<QStringList>("resultCodec");
    QTest::addColumn<int>("pictureLate"); // ms the result's picture is moved

    const QStringList mpeg2{"-c:v", "mpeg2video", "-b:v", "2M", "-bf", "2", "-c:a", "mp2", "-f", "vob"};
    const QStringList mpeg1{"-c:v", "mpeg1video", "-b:v", "1500k", "-c:a", "mp2", "-f", "mpeg"};
    const QStringList mjpeg{"-c:v", "mjpeg", "-q:v", "4", "-c:a", "pcm_s16le"};
    const QStringList h264{"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac"};
    QTest::newRow("MPEG-2 source, in place") << "dec-m2.vob" << mpeg2 << 5.0 << "r.mkv" << h264 << 0;
    QTest::newRow("MPEG-2 source, picture 120 ms late") << "dec-m2.vob" << mpeg2 << 5.0 << "r.mkv" << h264 << 120;
    QTest::newRow("MPEG-2 source by windows, in place") << "dec-m2-long.vob" << mpeg2 << 16.0 << "r.mkv" << h264 << 0;
    QTest::newRow("MPEG-2 source by windows, picture 80 ms late")
        << "dec-m2-long.vob" << mpeg2 << 16.0 << "r.mkv" << h264 << 80;
    QTest::newRow("H.264 source by windows, picture 80 ms late")
        << "dec-h264-long.mkv" << h264 << 16.0 << "r.mkv" << h264 << 80;
    QTest::newRow("MPEG-1 source, picture 120 ms late") << "dec-m1.mpg" << mpeg1 << 5.0 << "r.mkv" << h264 << 120;
    QTest::newRow("Motion JPEG source, in place") << "dec-mj.avi" << mjpeg << 5.0 << "r.mkv" << h264 << 0;
    QTest::newRow("Motion JPEG source, picture 120 ms late") << "dec-mj.avi" << mjpeg << 5.0 << "r.mkv" << h264 << 120;
    // The sound copied into the program stream, where its muxer puts it.
    const QStringList h264mp2{"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "mp2"};
    const QStringList mpeg2copy{"-c:v", "mpeg2video", "-b:v", "2M", "-bf", "2", "-c:a", "copy", "-f", "vob"};
    QTest::newRow("MPEG-2 result, in place") << "dec-h264.mkv" << h264mp2 << 5.0 << "r.vob" << mpeg2copy << 0;
    QTest::newRow("MPEG-2 result, picture 120 ms late") << "dec-h264.mkv" << h264mp2 << 5.0 << "r.vob" << mpeg2copy << 120;
}

void TestCheckDecoding::picturesPlacedByTheCheck()
{
    QFETCH(QString, sourceName);
    QFETCH(QStringList, sourceCodec);
    QFETCH(double, seconds);
    QFETCH(QString, resultName);
    QFETCH(QStringList, resultCodec);
    QFETCH(int, pictureLate);

    const QString source =
        TestMedia::makeClip(sourceName, QStringList{"-f", "lavfi", "-i",
                                                    QStringLiteral("testsrc2=size=320x240:rate=25:duration=%1").arg(seconds),
                                                    "-f", "lavfi", "-i", SyncMarkers::speechLike(48000, seconds)}
                                            + sourceCodec);
    QVERIFY(!source.isEmpty());
    // The picture coded anew (moved where asked), the sound where the
    // source has it.
    QTemporaryDir folder;
    const QString result = folder.filePath(resultName);
    QStringList arguments{"-v", "error", "-y"};
    if (pictureLate != 0)
        arguments << "-itsoffset" << QString::number(pictureLate / 1000.0);
    arguments << "-i" << source << "-i" << source << "-map" << "0:v:0" << "-map" << "1:a:0";
    QProcess encode;
    encode.setProcessChannelMode(QProcess::MergedChannels);
    encode.start(QStandardPaths::findExecutable(QStringLiteral("ffmpeg")), arguments + resultCodec << result);
    QVERIFY(encode.waitForFinished(TestTimeouts::ms(120000)));
    QVERIFY2(encode.exitStatus() == QProcess::NormalExit && encode.exitCode() == 0, encode.readAll().constData());

    ResultSyncCheck::Report report;
    QVERIFY(runSyncCheck(source, result, seconds, &report));
    QVERIFY2(report.notChecked.isEmpty(), qPrintable(report.notChecked));
    QCOMPARE(report.tracks.size(), 1);

    // Every window's picture was matched; against the sound beside it, it
    // lies where it was put, within the check's tolerance. (A program
    // stream's muxer starts both a little later: the picture's own offset
    // is the file's.) By windows, more than one was measured.
    QVERIFY(report.pictureOffsets.size() >= (seconds > ResultSyncCheck::wholeFileSeconds ? 2 : 1));
    QString offsets;
    for (const SyncEstimation::WindowOffsets &stretch : report.tracks.first().stretches) {
        if (stretch.measured)
            offsets += QStringLiteral(" %1/%2").arg(std::lround(stretch.picture * 1000)).arg(std::lround(stretch.audio * 1000));
    }
    for (const double offset : report.pictureOffsets)
        QVERIFY2(!std::isnan(offset), qPrintable(QStringLiteral("picture/sound offsets (ms):") + offsets));
    int measured = 0;
    for (const SyncEstimation::WindowOffsets &stretch : report.tracks.first().stretches) {
        if (!stretch.measured)
            continue;
        ++measured;
        QVERIFY2(std::abs(stretch.picture - stretch.audio - pictureLate / 1000.0) <= report.tolerance + 1e-6,
                 qPrintable(QStringLiteral("picture/sound offsets (ms):") + offsets));
    }
    QVERIFY2(measured >= 2, qPrintable(QStringLiteral("picture/sound offsets (ms):") + offsets));
    // The sound, where the source has it, lies that much early against the
    // moved picture.
    const SyncEstimation::TrackVerdict &verdict = report.tracks.first().verdict;
    const QString said = SyncEstimation::describe(verdict, 1) + QStringLiteral("; picture/sound offsets (ms):") + offsets;
    if (pictureLate == 0) {
        QVERIFY2(verdict.kind == SyncEstimation::TrackVerdict::InSync, qPrintable(said));
    } else {
        QVERIFY2(verdict.kind == SyncEstimation::TrackVerdict::Constant, qPrintable(said));
        QVERIFY2(std::abs(verdict.error + pictureLate / 1000.0) <= report.tolerance + 1e-6, qPrintable(said));
    }
}

QTEST_GUILESS_MAIN(TestCheckDecoding)
#include "tst_checkdecoding.moc"
