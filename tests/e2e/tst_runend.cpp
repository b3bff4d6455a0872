#include "input/DvdAuthoring.h"
#include "support/ConversionRun.h"
#include "support/EndToEndFixture.h"
#include "support/KnownTools.h"
#include "support/ProgramRun.h"
#include "support/TestMedia.h"
#include "support/TestTimeouts.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// The end of an unattended run of the real program ("-autoAdd addStart",
// offscreen, closing when its queue is done): an input that gave no job is
// named once, with why, and the exit code is not 0.
class TestRunEnd : public EndToEndFixture
{
    Q_OBJECT

public:
    TestRunEnd()
        : EndToEndFixture({"ffmpeg", "ffprobe", "x264", "mkvmerge", "mkvextract", "mediainfo", "mplayer", "lsdvd",
                           "dvdauthor"})
    {
    }

private slots:
    void dvdWithoutUsableTitleBesideAFile();
};

// A DVD whose only title is shorter than the configured minimum length gives
// no job, and the run's end says why: a failure code alone would leave the
// caller's script to guess "a job did not finish".
void TestRunEnd::dvdWithoutUsableTitleBesideAFile()
{
    const QString vob = TestMedia::makeClip(
        QStringLiteral("shorttitle.mpg"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc=size=352x288:rate=25"), QStringLiteral("-f"), QStringLiteral("lavfi"),
         QStringLiteral("-i"), QStringLiteral("sine=f=440:d=2"), QStringLiteral("-t"), QStringLiteral("2"),
         QStringLiteral("-target"), QStringLiteral("pal-dvd"), QStringLiteral("-s"), QStringLiteral("352x288"),
         QStringLiteral("-aspect"), QStringLiteral("4:3"), QStringLiteral("-b:v"), QStringLiteral("500k"),
         QStringLiteral("-c:a"), QStringLiteral("ac3"), QStringLiteral("-ar"), QStringLiteral("48000"),
         QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-b:a"), QStringLiteral("128k")});
    const QString clip = TestMedia::makeClip(
        QStringLiteral("runend.mkv"), {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                       QStringLiteral("testsrc=size=160x96:rate=25:duration=1"),
                                       QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                                       QStringLiteral("ultrafast")});
    QVERIFY(!vob.isEmpty() && !clip.isEmpty());

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString dvd = dir.filePath(QStringLiteral("DVD"));
    const QString authored = authorPalDvd(dvd, {{vob, QStringLiteral("0")}});
    QVERIFY2(authored.isEmpty(), qPrintable(authored));
    const QString outputFolder = dir.filePath(QStringLiteral("out"));
    const QString tempFolder = dir.filePath(QStringLiteral("temp"));
    const QString configFolder = dir.filePath(QStringLiteral("config"));
    QVERIFY(QDir().mkpath(outputFolder) && QDir().mkpath(tempFolder));
    QVERIFY(ConversionRun::writeDefaults(configFolder + QStringLiteral("/Vidrax"),
                                         ConversionRun::runSettings(outputFolder, tempFolder)));

    QProcess process;
    ProgramRun::prepare(process, configFolder, dir.path());
    KnownTools::copyInto(configFolder);
    process.start(ProgramRun::programPath(), {QStringLiteral("-autoAdd"), QStringLiteral("addStart"),
                                              QStringLiteral("--"), clip, dvd});
    QVERIFY(process.waitForStarted(TestTimeouts::ms(10000)));
    const bool ended = process.waitForFinished(TestTimeouts::ms(120000));
    if (!ended) {
        process.kill();
        process.waitForFinished(TestTimeouts::ms(10000));
    }
    const QByteArray console = process.readAll();
    QVERIFY2(ended, console.constData());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QVERIFY2(process.exitCode() != 0, console.constData());

    const QByteArray dvdLine = "No job for " + dvd.toUtf8() + ": No title of the DVD can be used: every title is "
                                                               "shorter than the configured minimum length";
    QVERIFY2(console.contains(dvdLine), console.constData());
    QCOMPARE(console.count("No job for " + dvd.toUtf8() + ":"), 1);
    // The file beside the DVD either got its result or is named with its own reason.
    const QString clipResult =
        QDir(outputFolder).filePath(QFileInfo(clip).completeBaseName() + QStringLiteral(".mp4"));
    QVERIFY2(QFileInfo(clipResult).size() > 0 || console.count("No job for " + clip.toUtf8() + ": ") == 1,
             console.constData());
}

QTEST_GUILESS_MAIN(TestRunEnd)
#include "tst_runend.moc"
