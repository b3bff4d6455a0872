// Bad inputs through the real program, started as "Vidrax -autoAdd addStart
// -- <inputs>" offscreen with the real tools: a file of random bytes, a
// damaged (cut short) clip and a clip with a hostile name, among good ones.
// The unreadable input is refused with one message, every other input gets
// its own result under its own name, and nothing is written elsewhere.
#include "calls/FFmpegCallFixtures.h"
#include "support/EndToEndFixture.h"
#include "support/KnownTools.h"
#include "support/ProgramRun.h"
#include "support/TestMedia.h"
#include "support/TestTimeouts.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Holds one test, which hands all its inputs to a single run, so one bad input could spoil the
// results of the others and be noticed. The base class is given the names of the tools the test
// uses.
class TestFaultsInput : public EndToEndFixture
{
    Q_OBJECT

public:
    TestFaultsInput()
        : EndToEndFixture({"ffmpeg", "ffprobe", "x264", "mkvmerge", "mkvextract", "mediainfo", "mplayer"})
    {
    }

private slots:
    void badInputsAmongGoodOnes();
};

// Each QVERIFY or QCOMPARE returns at the first failure, so later steps can rely on the files and
// folders made by earlier ones.
void TestFaultsInput::badInputsAmongGoodOnes()
{
    // Two seconds at 25 frames a second make 50 frames, with video only. The durations checked at
    // the end rest on these 2 seconds.
    const QString made = TestMedia::makeClip(
        QStringLiteral("faultsinput.mkv"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc=size=160x120:rate=25:duration=2"), QStringLiteral("-c:v"), QStringLiteral("mpeg4")});
    QVERIFY(!made.isEmpty());
    QFile clip(made);
    QVERIFY(clip.open(QIODevice::ReadOnly));
    const QByteArray clipBytes = clip.readAll();

    // Everything the run needs lies below this one folder, which is removed when the method
    // returns.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString in = dir.filePath(QStringLiteral("in"));
    const QString out = dir.filePath(QStringLiteral("out"));
    const QString temp = dir.filePath(QStringLiteral("temp"));
    const QString settings = dir.filePath(QStringLiteral("config/Vidrax"));
    QVERIFY(QDir().mkpath(in) && QDir().mkpath(out) && QDir().mkpath(temp) && QDir().mkpath(settings));

    QByteArray noise(64 * 1024, '\0');
    // The fixed seed gives the same 65536 bytes on every run, so a failure can be repeated.
    QRandomGenerator generator(25);
    for (char &byte : noise)
        byte = char(generator.bounded(256));
    const QString random = in + QStringLiteral("/random.mkv");
    const QString damaged = in + QStringLiteral("/damaged.mkv");
    // The file name begins like an option and holds a command substitution, a pipe, both kinds of
    // quotes, spaces and letters outside ASCII. A shell that expanded it would create a file
    // called pwned.
    const QString hostile = in + QStringLiteral("/-y $(touch pwned) | 'x' \"Ünï\".mkv");
    const QString good = in + QStringLiteral("/good.mkv");
    QVERIFY(ProgramRun::writeFile(random, noise));
    // The first half of the bytes keeps the start of the file, so there is still something to
    // convert.
    QVERIFY(ProgramRun::writeFile(damaged, clipBytes.left(clipBytes.size() / 2)));
    QVERIFY(ProgramRun::writeFile(hostile, clipBytes));
    QVERIFY(ProgramRun::writeFile(good, clipBytes));

    QVERIFY(ProgramRun::writeFile(settings + QStringLiteral("/GlobalDataModelDefaults.xml"),
                      "<VidraxModel name=\"GlobalDataModel\" version=\"140212\">\n"
                      " <VidraxData name=\"defaultOutputPath\" value=\"" + out.toUtf8() + "\"/>\n"
                      " <VidraxData name=\"defaultTempPath\" value=\"" + temp.toUtf8() + "\"/>\n"
                      " <VidraxData name=\"defaultContainer\" value=\"mkv\"/>\n"
                      "</VidraxModel>\n"));
    QVERIFY(ProgramRun::writeFile(settings + QStringLiteral("/MainTabModelDefaults.xml"),
                      "<VidraxModel name=\"MainTabModel\" version=\"140212\">\n"
                      " <VidraxData name=\"generateOutputName\" value=\"true\"/>\n"
                      " <VidraxData name=\"audioHandling\" value=\"ignore\"/>\n"
                      "</VidraxModel>\n"));
    // The wait for the process to end depends on this setting.
    QVERIFY(ProgramRun::writeFile(settings + QStringLiteral("/JobManagerModelDefaults.xml"),
                      "<VidraxModel name=\"JobManagerModel\" version=\"140212\">\n"
                      " <VidraxData name=\"onQueueFinishedDo\" value=\"close\"/>\n"
                      "</VidraxModel>\n"));

    // The saved tool information has to be in place before the start, which takes its tools from
    // it.
    KnownTools::copyInto(dir.filePath(QStringLiteral("config")));
    QProcess process;
    process.setProcessEnvironment(ProgramRun::environmentFor(dir.path()));
    // A relative "touch pwned" would land here, inside the tree searched at the end.
    process.setWorkingDirectory(dir.path());
    // Error output is merged in, so one readAll gives the messages of both channels.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The list passes each path as one argument, without a shell. The unreadable input comes
    // first, so the later results show that the queue went on after it.
    process.start(ProgramRun::programPath(), {QStringLiteral("-autoAdd"), QStringLiteral("addStart"), QStringLiteral("--"), random,
                                  damaged, hostile, good});
    QVERIFY(process.waitForStarted(TestTimeouts::ms(10000)));
    // The program closes by itself at the end of its queue.
    QSignalSpy ended(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    if (ended.isEmpty())
        ended.wait(TestTimeouts::ms(240000));
    // A run that hangs is killed here and then fails the NormalExit check below, with its console
    // already collected.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(TestTimeouts::ms(10000));
    }
    const QByteArray console = process.readAll();
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    // The closing summary names the input too, so it is left out of the count.
    QCOMPARE(ProgramRun::countOutsideRunSummary(console, "Couldn't analyse " + random.toUtf8()), 1);
    // The run's closing line names the input and why it gave no job.
    QVERIFY2(console.contains("No job for " + random.toUtf8() + ": "), console.constData());
    QVERIFY2(console.contains("Created jobs for"), console.constData());

    // Each readable input has its own result, under its own name.
    const auto resultFor = [&out](const QString &input) {
        // Only the last suffix is replaced: in/good.mkv becomes out/good.mkv.
        return QDir(out).filePath(QFileInfo(input).completeBaseName() + QStringLiteral(".mkv"));
    };
    QVERIFY2(!QFile::exists(resultFor(random)), console.constData());
    QVERIFY2(qAbs(probedDuration(resultFor(good)) - 2.0) < 0.1, console.constData());
    QVERIFY2(qAbs(probedDuration(resultFor(hostile)) - 2.0) < 0.1, console.constData());
    const double damagedDuration = probedDuration(resultFor(damaged));
    // The bound of 1.9 is the lower edge of the tolerance for whole clips, 2.0 - 0.1, so a
    // shortened result can't pass for a full one.
    QVERIFY2(damagedDuration > 0 && damagedDuration < 1.9, qPrintable(QString::number(damagedDuration)));

    // Hidden files are listed as well, so a leftover with a leading dot also breaks the
    // comparison. Both lists are sorted the same way before they are compared.
    QStringList results = QDir(out).entryList(QDir::Files | QDir::Hidden);
    results.sort();
    QStringList expected{QFileInfo(resultFor(damaged)).fileName(), QFileInfo(resultFor(hostile)).fileName(),
                         QFileInfo(resultFor(good)).fileName()};
    expected.sort();
    QCOMPARE(results, expected);
    QDirIterator everything(dir.path(), {QStringLiteral("pwned")}, QDir::Files | QDir::Hidden,
                            QDirIterator::Subdirectories);
    QVERIFY(!everything.hasNext());
    // Still the four inputs: nothing was added beside them and none was removed.
    QCOMPARE(QDir(in).entryList(QDir::Files | QDir::Hidden).size(), 4);
}

// The program under test runs in its own process, so the test needs an event loop but no GUI.
QTEST_GUILESS_MAIN(TestFaultsInput)
#include "tst_faultsinput.moc"
