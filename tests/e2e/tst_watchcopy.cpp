#include "support/ConversionRun.h"
#include "support/EndToEndFixture.h"
#include "support/KnownTools.h"
#include "support/ProgramRun.h"
#include "support/TestMedia.h"
#include "support/TestTimeouts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// The real program watching a folder while a file is copied into it the way
// a slow share or stick copies: part of it, a pause of seconds with the file
// still open, then the rest. Nothing is made from the part; the whole file
// is converted once the copy has ended.
class TestWatchCopy : public EndToEndFixture
{
    Q_OBJECT

public:
    TestWatchCopy() : EndToEndFixture({"ffmpeg", "ffprobe", "x264", "mkvmerge", "mkvextract", "mediainfo", "mplayer"}) {}

private slots:
    void pausedCopyIsTakenWholeOnly();
};

// A copy that pauses is not a finished file: taking it would make a short
// result reported "finished", and the rest of the file would never come.
void TestWatchCopy::pausedCopyIsTakenWholeOnly()
{
    const QString clip = TestMedia::makeClip(
        QStringLiteral("watchcopy.mkv"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc2=size=160x96:rate=25:duration=4"), QStringLiteral("-f"), QStringLiteral("lavfi"),
         QStringLiteral("-i"), QStringLiteral("sine=f=440:sample_rate=48000:duration=4"), QStringLiteral("-c:v"),
         QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-c:a"),
         QStringLiteral("aac")});
    QVERIFY(!clip.isEmpty());
    QFile source(clip);
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QByteArray content = source.readAll();

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString output = dir.filePath(QStringLiteral("out"));
    const QString temp = dir.filePath(QStringLiteral("temp"));
    const QString watched = dir.filePath(QStringLiteral("watched"));
    const QString settings = dir.filePath(QStringLiteral("config/Vidrax"));
    QVERIFY(QDir().mkpath(output) && QDir().mkpath(temp) && QDir().mkpath(watched));
    QVERIFY(ConversionRun::writeDefaults(
        settings, ConversionRun::runSettings(output, temp)
                      + QStringList{QStringLiteral("MainTabModel/videoHandling=x264"),
                                    QStringLiteral("MainTabModel/audioHandling=passthrough all"),
                                    QStringLiteral("x264Model/encodingTyp=constant rate factor (1-pass)")}));
    QVERIFY(ProgramRun::writeFile(settings + QStringLiteral("/misc.ini"),
                                  "monitorFolder=" + QFile::encodeName(watched) + "\n"));

    QProcess program;
    ProgramRun::prepare(program, dir.filePath(QStringLiteral("config")), dir.path());
    KnownTools::copyInto(dir.filePath(QStringLiteral("config")));
    program.start(ProgramRun::programPath(),
                  {QStringLiteral("-debugLevel"), QStringLiteral("1"), QStringLiteral("-autoAdd"), QStringLiteral("addStart")});
    QVERIFY(program.waitForStarted(TestTimeouts::ms(10000)));
    QByteArray console;
    // Lines until one holds text (or the program ends, or the limit passes).
    const auto waitFor = [&](const QByteArray &text, int limitMs) {
        QSignalSpy readable(&program, &QProcess::readyReadStandardOutput);
        QElapsedTimer clock;
        clock.start();
        const int from = console.size();
        while (clock.elapsed() < TestTimeouts::ms(limitMs)) {
            console += program.readAll();
            if (console.indexOf(text, from) >= 0)
                return true;
            if (program.state() != QProcess::Running)
                return false;
            readable.wait(TestTimeouts::ms(250));
        }
        return false;
    };
    // Each look at the folder is logged.
    const QByteArray looked = "Filtering input files";
    QVERIFY2(waitFor(looked, 60000), console.constData());

    // The first half, then a pause with the file open: the program looks at
    // the file again and again, and leaves it.
    const QString copy = QDir(watched).filePath(QStringLiteral("copied.mkv"));
    QFile writer(copy);
    QVERIFY(writer.open(QIODevice::WriteOnly));
    QCOMPARE(writer.write(content.left(content.size() / 2)), qint64(content.size() / 2));
    QVERIFY(writer.flush());
    QElapsedTimer pause;
    pause.start();
    // Well past the old second, with the program looking meanwhile.
    QVERIFY2(waitFor(looked, 30000), console.constData());
    while (pause.elapsed() < 3000)
        QVERIFY2(waitFor(looked, 30000), console.constData());
    QVERIFY2(!console.contains("Detected new files for processing"), console.constData());
    QCOMPARE(writer.write(content.mid(content.size() / 2)), qint64(content.size() - content.size() / 2));
    writer.close();

    // The whole file is taken, converted, and the queue's end closes the program.
    int exitCode = -1;
    const bool ended = ProgramRun::endsWithin(program, 120000, &exitCode);
    console += program.readAll();
    QVERIFY2(ended, console.constData());
    QCOMPARE(exitCode, 0);
    QVERIFY2(console.contains(" finished!"), console.constData());
    // Results only; the debug level asked for puts its trace file there too.
    const QStringList media{QStringLiteral("*.mp4"), QStringLiteral("*.mkv"), QStringLiteral("*.avi")};
    QCOMPARE(QDir(output).entryList(media, QDir::Files), QStringList{QStringLiteral("copied.mp4")});
    const QJsonObject probe = TestMedia::probe(QDir(output).filePath(QStringLiteral("copied.mp4")));
    QCOMPARE(ConversionRun::streamsOf(probe, QStringLiteral("video")).size(), 1);
    QCOMPARE(ConversionRun::streamsOf(probe, QStringLiteral("audio")).size(), 1);
    const double duration = ConversionRun::formatDuration(probe);
    QVERIFY2(qAbs(duration - 4.0) < 0.1, qPrintable(QString::number(duration)));
}

QTEST_GUILESS_MAIN(TestWatchCopy)
#include "tst_watchcopy.moc"
