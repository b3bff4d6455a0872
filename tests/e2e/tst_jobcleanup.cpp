// What a job that does not finish leaves in its temporary folder, through the
// real program: nothing of its own. The encoder is the fake tool in x264's
// place (it answers the start-up probe as the real x264 does); in the job it
// writes what x264 writes while its first pass runs (the stats file's ".temp"
// companions) and then fails in the middle of the chain, or is held there
// while the program is ended by SIGTERM or killed and started again. The
// files the job made before (the extracted streams) go as well; a file of the
// user's in the folder stays.
// And names at the file system's limit: an input of 250 bytes converts with
// the real tools; an output name that can't be made is refused before any tool
// runs, with the reason.
#include "support/ConversionRun.h"
#include "support/FakeTool.h"
#include "support/FakeX264.h"
#include "support/ProgramRun.h"
#include "support/TestMedia.h"
#include "support/TestTimeouts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/types.h>
#include <unistd.h>

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Names in a folder, sorted.
QStringList namesIn(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// The ids of processes other than this one whose command line names text.
QList<pid_t> processesNaming(const QString &text)
{
    QList<pid_t> found;
    const QByteArray needle = text.toUtf8();
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = pid_t(entry.toLongLong(&number));
        if (number && pid != ::getpid() && readFile(QStringLiteral("/proc/%1/cmdline").arg(entry)).contains(needle))
            found << pid;
    }
    return found;
}

// One run of the program on the test's folders; what it printed.
struct Program
{
    QProcess process;
    QByteArray console;

    bool start(const QString &home, const QStringList &arguments)
    {
        ProgramRun::prepare(process, home + QStringLiteral("/config"), home);
        process.start(ProgramRun::programPath(), arguments);
        return process.waitForStarted(TestTimeouts::ms(10000));
    }
    // Until the console holds text; false when the program ended or the
    // time ran out first.
    bool waitFor(const QByteArray &text, int limitMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (!(console += process.readAll()).contains(text)) {
            if (process.state() == QProcess::NotRunning || clock.elapsed() > limitMs)
                return false;
            process.waitForReadyRead(100);
        }
        return true;
    }
    bool waitForEnd(int limitMs)
    {
        const bool ended = process.state() == QProcess::NotRunning || process.waitForFinished(limitMs);
        console += process.readAll();
        return ended;
    }
    ~Program()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(TestTimeouts::ms(10000));
        }
    }
};

} // namespace

class TestJobCleanup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fakeEncoderEndingMidChainLeavesNoTemporaryFile_data();
    void fakeEncoderEndingMidChainLeavesNoTemporaryFile();
    void inputNameOf250BytesConverts();
    void outputNameBeyondTheLimitIsRefusedBeforeAnyTool();
};

void TestJobCleanup::initTestCase()
{
    if (!QFileInfo(ProgramRun::programPath()).isExecutable())
        QSKIP("the Vidrax program is not built in this build folder");
    for (const char *tool : {"ffmpeg", "ffprobe", "x264", "mkvmerge", "mkvextract", "mediainfo", "mplayer"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            QSKIP("the tools are not installed");
    }
}

void TestJobCleanup::fakeEncoderEndingMidChainLeavesNoTemporaryFile_data()
{
    QTest::addColumn<QString>("end"); // "fails", "SIGTERM" or "SIGKILL"
    QTest::newRow("the fake x264 fails mid-chain") << "fails";
    QTest::newRow("the program ends by SIGTERM while the fake x264 is held") << "SIGTERM";
    QTest::newRow("the program is killed while the fake x264 is held, then started again") << "SIGKILL";
}

void TestJobCleanup::fakeEncoderEndingMidChainLeavesNoTemporaryFile()
{
    QFETCH(QString, end);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString out = dir.filePath(QStringLiteral("out"));
    const QString temp = dir.filePath(QStringLiteral("temp"));
    const QString settings = dir.filePath(QStringLiteral("config/Vidrax"));
    const QString tools = dir.filePath(QStringLiteral("tools"));
    QVERIFY(QDir().mkpath(out) && QDir().mkpath(temp) && QDir().mkpath(tools));
    // Two audio streams, a subtitle and chapters: the job extracts several
    // files before its video.
    const QString input = dir.filePath(QStringLiteral("clip.mkv"));
    QVERIFY(!TestMedia::mkvClip().isEmpty() && QFile::copy(TestMedia::mkvClip(), input));
    const QString users = QDir(temp).filePath(QStringLiteral("notes.txt"));
    QVERIFY(ProgramRun::writeFile(users, "the user's"));

    // What x264 has written while its first pass runs, then the end.
    const QString scenario = fakeX264Scenario(QStringLiteral("write {after:--stats}.temp 4K\n"
                                                             "write {after:--stats}.mbtree.temp 8K\n")
                                              + (end == QLatin1String("fails") ? QStringLiteral("crash SEGV\n")
                                                                               : QStringLiteral("hang\n")));
    QVERIFY(!scenario.isEmpty());
    FakeTool x264(QStringLiteral("x264"), scenario, tools);
    VERIFY_FAKE_TOOL(x264);
    QVERIFY(ConversionRun::writeDefaults(
        settings, ConversionRun::runSettings(out, temp, end == QLatin1String("fails"))
                      + QStringList{QStringLiteral("GlobalDataModel/x264=") + x264.path(),
                                    QStringLiteral("MainTabModel/audioHandling=auto add (all)"),
                                    QStringLiteral("x264Model/encodingTyp=specific filesize/bitrate (2-pass)")}));

    Program program;
    QVERIFY(program.start(dir.path(), {QStringLiteral("-autoAdd"), QStringLiteral("addStart"), QStringLiteral("--"), input}));
    if (end == QLatin1String("fails")) {
        QVERIFY2(program.waitForEnd(TestTimeouts::ms(120000)), program.console.constData());
        QVERIFY2(program.process.exitCode() != 0, program.console.constData());
        QVERIFY2(program.console.contains(" ended in state CRASHED."), program.console.constData());
    } else {
        // The fake holds in its first pass once it has written its files;
        // a killed program knows of them only from the queue it saved.
        const QString autosave = settings + QStringLiteral("/autosavedJobs.xml");
        const auto held = [&] {
            const QStringList written = QDir(temp).entryList({QStringLiteral("*.stats.mbtree.temp")}, QDir::Files);
            if (written.size() != 1 || QFileInfo(QDir(temp).filePath(written.first())).size() != 8 * 1024)
                return false;
            const QByteArray saved = readFile(autosave);
            return end != QLatin1String("SIGKILL")
                   || (saved.contains("writtenBy")
                       && saved.contains(QString(written.first()).remove(QStringLiteral(".mbtree.temp")).toUtf8()));
        };
        QTRY_VERIFY2_WITH_TIMEOUT(held(), qPrintable(namesIn(temp).join(QLatin1Char(' '))), TestTimeouts::ms(120000));
        // Extracted streams stand beside the stats files.
        QVERIFY2(namesIn(temp).size() > 3, qPrintable(namesIn(temp).join(QLatin1Char(' '))));
        if (end == QLatin1String("SIGTERM")) {
            ::kill(pid_t(program.process.processId()), SIGTERM);
            QVERIFY2(program.waitForEnd(TestTimeouts::ms(20000)), program.console.constData());
            QCOMPARE(program.process.exitCode(), 128 + SIGTERM);
            QVERIFY(processesNaming(temp).isEmpty());
            // Kept to run again.
            QVERIFY(readFile(autosave).contains("WAITING"));
        } else {
            ::kill(pid_t(program.process.processId()), SIGKILL);
            QVERIFY(program.waitForEnd(TestTimeouts::ms(10000)));
            // Its tools outlive it; they are no part of this test.
            for (const pid_t pid : processesNaming(temp))
                ::kill(pid, SIGKILL);
            QTRY_VERIFY_WITH_TIMEOUT(processesNaming(temp).isEmpty(), TestTimeouts::ms(10000));
            QVERIFY(namesIn(temp).size() > 3);
            Program again;
            QVERIFY(again.start(dir.path(), {}));
            QVERIFY2(again.waitFor("it waits to run again", TestTimeouts::ms(60000)), again.console.constData());
            ::kill(pid_t(again.process.processId()), SIGTERM);
            QVERIFY2(again.waitForEnd(TestTimeouts::ms(20000)), again.console.constData());
        }
    }
    QVERIFY2(namesIn(temp) == QStringList{QStringLiteral("notes.txt")}, qPrintable(namesIn(temp).join(QLatin1Char(' '))));
    QCOMPARE(readFile(users), QByteArray("the user's"));
    QCOMPARE(namesIn(out), QStringList());
    QVERIFY(!x264.invocations().isEmpty());
}

// 250 bytes of name, most of them letters of two bytes each: the program's
// temporary names add the job's id and more to it, and must stay within the
// file system's 255 bytes.
void TestJobCleanup::inputNameOf250BytesConverts()
{
    const QString clip = TestMedia::makeClip(
        QStringLiteral("longname.mkv"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc=size=160x120:rate=25:duration=1"), QStringLiteral("-f"), QStringLiteral("lavfi"),
         QStringLiteral("-i"), QStringLiteral("sine=f=440:d=1"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
         QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-c:a"), QStringLiteral("aac")});
    QVERIFY(!clip.isEmpty());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString stem = QString(121, QChar(0x00E4)) + QStringLiteral("clip");
    const QString name = stem + QStringLiteral(".mkv");
    QCOMPARE(name.toUtf8().size(), 250);
    const QString input = dir.filePath(name);
    QVERIFY(QFile::copy(clip, input));
    const QString out = dir.filePath(QStringLiteral("out"));
    const QString temp = dir.filePath(QStringLiteral("temp"));
    QVERIFY(QDir().mkpath(out) && QDir().mkpath(temp));
    QVERIFY(ConversionRun::writeDefaults(
        dir.filePath(QStringLiteral("config/Vidrax")),
        ConversionRun::runSettings(out, temp)
            + QStringList{QStringLiteral("GlobalDataModel/defaultContainer=mkv"),
                          QStringLiteral("MainTabModel/audioHandling=auto add (all)"),
                          QStringLiteral("x264Model/encodingTyp=specific filesize/bitrate (2-pass)"),
                          QStringLiteral("x264Model/preferBitrate=true")}));

    QByteArray console;
    QVERIFY2(ConversionRun::convert(dir.path(), dir.filePath(QStringLiteral("config")), input, 120000, console),
             console.constData());
    const QString result = QDir(out).filePath(stem + QStringLiteral(".mkv"));
    QVERIFY2(QFileInfo(result).size() > 0, console.constData());
    const QJsonObject probe = TestMedia::probe(result);
    QCOMPARE(ConversionRun::streamsOf(probe, QStringLiteral("video")).size(), 1);
    QCOMPARE(ConversionRun::streamsOf(probe, QStringLiteral("audio")).size(), 1);
    QCOMPARE(ConversionRun::streamsOf(probe, QStringLiteral("video")).first().value(QStringLiteral("codec_name")).toString(),
             QStringLiteral("h264"));
    QVERIFY2(qAbs(ConversionRun::formatDuration(probe) - 1.0) < 0.1, console.constData());
    // Nothing of the job is left behind.
    QCOMPARE(namesIn(temp), QStringList());
}

// The output would be named after the input with its container's extension:
// one byte more than a file name may hold. The job is refused with the
// reason, and no tool of a job runs.
void TestJobCleanup::outputNameBeyondTheLimitIsRefusedBeforeAnyTool()
{
    const QString clip = TestMedia::makeClip(
        QStringLiteral("longname.ts"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc=size=160x120:rate=25:duration=1"), QStringLiteral("-c:v"), QStringLiteral("mpeg2video")});
    QVERIFY(!clip.isEmpty());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = QString(252, QLatin1Char('b')) + QStringLiteral(".ts");
    QCOMPARE(name.toUtf8().size(), 255);
    const QString input = dir.filePath(name);
    QVERIFY(QFile::copy(clip, input));
    const QString out = dir.filePath(QStringLiteral("out"));
    const QString temp = dir.filePath(QStringLiteral("temp"));
    QVERIFY(QDir().mkpath(out) && QDir().mkpath(temp));
    QVERIFY(ConversionRun::writeDefaults(dir.filePath(QStringLiteral("config/Vidrax")),
                                         ConversionRun::runSettings(out, temp)
                                             + QStringList{QStringLiteral("GlobalDataModel/defaultContainer=mkv")}));

    Program program;
    QVERIFY(program.start(dir.path(), {QStringLiteral("-autoAdd"), QStringLiteral("addStart"), QStringLiteral("--"), input}));
    QVERIFY2(program.waitForEnd(TestTimeouts::ms(120000)), program.console.constData());
    QVERIFY2(program.process.exitCode() != 0, program.console.constData());
    const QByteArray reason = "is too long: a file name holds at most 255 bytes";
    QVERIFY2(program.console.contains(reason), program.console.constData());
    QVERIFY2(program.console.contains("No job for " + input.toUtf8() + ": "), program.console.constData());
    QVERIFY2(!program.console.contains(" started: "), program.console.constData());
    QCOMPARE(namesIn(temp), QStringList());
    QCOMPARE(namesIn(out), QStringList());
}

QTEST_GUILESS_MAIN(TestJobCleanup)
#include "tst_jobcleanup.moc"
