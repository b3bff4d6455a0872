// A job's tool that stalls, works without a word, or leaves a child of its
// own, an analysis tool that hangs, and a temporary folder that fills up,
// through the real program (offscreen, unattended, real tools). For the
// stalls and children, x264 is a wrapper script first in PATH that runs, for
// the job's encode only, the fake tool (Debian has no tool that hangs, works
// silently or forks on cue) before the real x264; every other call goes
// straight to the real one. ffprobe and mkvextract are wrapped so as well.
#include "support/ConversionRun.h"
#include "support/EndToEndFixture.h"
#include "support/FakeTool.h"
#include "support/KnownTools.h"
#include "support/ProcessState.h"
#include "support/ProgramRun.h"
#include "support/RealInputRuns.h"
#include "support/ScratchFileSystem.h"
#include "support/TestFiles.h"
#include "support/TestMedia.h"
#include "support/TestTimeouts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/types.h>

namespace {

// One unattended run of the program on a small clip, with its own folders.
class StallRun
{
public:
    // source: the clip converted; a small picture-only one by default.
    bool make(const QStringList &settings, const QString &source = QString())
    {
        if (!m_root.isValid())
            return false;
        for (const QString &folder : {in, out, temp, tools, settingsFolder})
            QDir().mkpath(folder);
        const QString made = !source.isEmpty() ? source
                                               : TestMedia::makeClip(
                                                   QStringLiteral("faultsinput.mkv"),
                                                   {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                                    QStringLiteral("testsrc=size=160x120:rate=25:duration=2"),
                                                    QStringLiteral("-c:v"), QStringLiteral("mpeg4")});
        return !made.isEmpty() && QFile::copy(made, clip)
               && ConversionRun::writeDefaults(
                   settingsFolder, ConversionRun::runSettings(out, temp)
                                       + QStringList{QStringLiteral("GlobalDataModel/defaultContainer=mkv"),
                                                     QStringLiteral("MainTabModel/audioHandling=ignore")}
                                       + settings);
    }

    // x264 in the tools folder: for the encode (the call that names its
    // output) the fake with this scenario runs first, then, should it end
    // well, the real x264 as for every other call.
    bool wrapEncoder(const QString &scenario)
    {
        m_fake = std::make_unique<FakeTool>(QStringLiteral("encoder-stand-in"), scenario, tools);
        if (!m_fake->isValid())
            return false;
        const QByteArray real = QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("x264")));
        const QString wrapper = tools + QStringLiteral("/x264");
        return writeFile(wrapper, "#!/bin/sh\n"
                                  "case \" $* \" in\n"
                                  "*\" --output \"*) '" + QFile::encodeName(m_fake->path()) + "' \"$@\" || exit $? ;;\n"
                                  "esac\n"
                                  "exec '" + real + "' \"$@\"\n")
               && QFile::setPermissions(wrapper, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // ffmpeg in the tools folder (the real one) with ffprobe beside it: the
    // fake with this scenario for every call but the version check, which
    // the real ffprobe answers.
    bool wrapProbe(const QString &scenario)
    {
        m_fake = std::make_unique<FakeTool>(QStringLiteral("probe-stand-in"), scenario, tools);
        if (!m_fake->isValid())
            return false;
        const QByteArray ffmpeg = QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("ffmpeg")));
        const QByteArray ffprobe = QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("ffprobe")));
        const QString ffmpegWrapper = tools + QStringLiteral("/ffmpeg");
        const QString probeWrapper = tools + QStringLiteral("/ffprobe");
        const auto executable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
        return writeFile(ffmpegWrapper, "#!/bin/sh\nexec '" + ffmpeg + "' \"$@\"\n")
               && QFile::setPermissions(ffmpegWrapper, executable)
               && writeFile(probeWrapper, "#!/bin/sh\n"
                                          "case \" $* \" in\n"
                                          "*\" -version \"*) ;;\n"
                                          "*) exec '" + QFile::encodeName(m_fake->path()) + "' \"$@\" ;;\n"
                                          "esac\n"
                                          "exec '" + ffprobe + "' \"$@\"\n")
               && QFile::setPermissions(probeWrapper, executable);
    }

    // mkvextract in the tools folder: the fake with this scenario takes
    // the tracks out, the real one answers the version check.
    bool wrapSubtitleExtractor(const QString &scenario)
    {
        m_fake = std::make_unique<FakeTool>(QStringLiteral("extractor-stand-in"), scenario, tools);
        if (!m_fake->isValid())
            return false;
        const QByteArray real = QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("mkvextract")));
        const QString wrapper = tools + QStringLiteral("/mkvextract");
        return writeFile(wrapper, "#!/bin/sh\n"
                                  "case \" $* \" in\n"
                                  "*\" tracks \"*) exec '" + QFile::encodeName(m_fake->path()) + "' \"$@\" ;;\n"
                                  "esac\n"
                                  "exec '" + real + "' \"$@\"\n")
               && QFile::setPermissions(wrapper, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    bool start()
    {
        // The tool check is not what these runs are about: the program starts
        // as after a user's first start, with the wrappers where the check
        // would have found them, first on its path.
        QMap<QString, QString> wrapped;
        for (const QString &name : {QStringLiteral("x264"), QStringLiteral("ffmpeg"), QStringLiteral("mkvextract")}) {
            if (QFileInfo::exists(tools + QLatin1Char('/') + name))
                wrapped.insert(name, tools + QLatin1Char('/') + name);
        }
        if (!KnownTools::copyInto(config, wrapped))
            return false;
        ProgramRun::prepare(m_process, config, m_root.path());
        QProcessEnvironment environment = m_process.processEnvironment();
        environment.insert(QStringLiteral("PATH"), tools + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
        m_process.setProcessEnvironment(environment);
        m_process.start(ProgramRun::programPath(), {QStringLiteral("-autoAdd"), QStringLiteral("addStart"),
                                                   QStringLiteral("--"), clip});
        return m_process.waitForStarted(TestTimeouts::ms(10000));
    }

    // Waits for the program to end by itself; false when it had to be killed.
    bool waitForEnd(int limitMs)
    {
        const bool ended = ProgramRun::endsWithin(m_process, limitMs, &exitCode);
        console += m_process.readAll();
        return ended;
    }

    void signal(int number) { ::kill(pid_t(m_process.processId()), number); }
    QString path() const { return m_root.path(); }

private:
    QTemporaryDir m_root;
    QProcess m_process;
    std::unique_ptr<FakeTool> m_fake;

public:
    QString in = m_root.filePath(QStringLiteral("in"));
    QString out = m_root.filePath(QStringLiteral("out"));
    QString temp = m_root.filePath(QStringLiteral("temp"));
    QString tools = m_root.filePath(QStringLiteral("tools"));
    QString config = m_root.filePath(QStringLiteral("config"));
    QString settingsFolder = config + QStringLiteral("/Vidrax");
    QString clip = in + QStringLiteral("/clip.mkv");
    QString result = out + QStringLiteral("/clip.mkv");
    QString childPidFile = m_root.filePath(QStringLiteral("child.pid"));
    QByteArray console;
    int exitCode = -1;
};

} // namespace

class TestToolStall : public EndToEndFixture
{
    Q_OBJECT

public:
    TestToolStall()
        : EndToEndFixture({"ffmpeg", "ffprobe", "x264", "mkvmerge", "mkvextract", "mediainfo", "mplayer", "sh"})
    {
    }

private slots:
    void initTestCase();
    void stalledFakeEncoderIsStoppedAndItsChildGoes();
    void busyFakeEncoderIsLeftAlone();
    void terminationEndsWhatTheFakeEncoderStarted();
    void fullTemporaryFolderIsNamed();
    void hangingProbeIsEndedAndTheAnalysisGoesOn();
    void hangingFakeSubtitleExtractorIsEndedAndTheAnalysisGoesOn();
    void inputChangedWhileTheJobRunsFailsIt();
};

void TestToolStall::initTestCase()
{
    if (!prepare())
        return;
    QVERIFY2(!FakeTool::binaryPath().isEmpty(), "the fake tool is not built");
}

// The encoder starts a child and both wait for ever, printing nothing: the
// run reports the stall naming the encoder, stops it with its child, fails
// the job with that reason and ends by itself.
void TestToolStall::stalledFakeEncoderIsStoppedAndItsChildGoes()
{
    StallRun run;
    QVERIFY(run.make({QStringLiteral("JobManagerModel/stallSeconds=2")}));
    QVERIFY(run.wrapEncoder(QStringLiteral("spawn %1\nhang\n").arg(run.childPidFile)));
    QVERIFY(run.start());
    QVERIFY2(run.waitForEnd(180000), run.console.constData());
    QVERIFY2(run.exitCode == 1, run.console.constData());
    QVERIFY2(run.console.contains("x264 stalled: no output and no CPU time for"), run.console.constData());
    QVERIFY2(run.console.contains("stopped"), run.console.constData());
    const qint64 child = FakeTool::spawnedProcess(run.childPidFile);
    QVERIFY2(child > 0, "the encoder's child never ran");
    QVERIFY2(!ProcessState::running(child), run.console.constData());
    QCOMPARE(ProcessState::namingFolder(run.path()), QStringList());
    QVERIFY(!QFileInfo::exists(run.result));
}

// The encoder works for three stall times without a word before the real
// x264 takes over: never taken for stalled, the job converts as usual. It
// works in short spells, a tenth of every quarter second: any CPU time is
// work, and a whole core for three stall times is more than the point needs.
void TestToolStall::busyFakeEncoderIsLeftAlone()
{
    StallRun run;
    // One pass: the fake works before each encode, and one spell of three
    // stall times is the point.
    QVERIFY(run.make({QStringLiteral("JobManagerModel/stallSeconds=2"), RealInputRuns::x264OnePass}));
    QString scenario;
    for (int spell = 0; spell < 24; ++spell)
        scenario += QStringLiteral("busy 25\npause 225\n");
    QVERIFY(run.wrapEncoder(scenario + QStringLiteral("exit 0\n")));
    QVERIFY(run.start());
    QVERIFY2(run.waitForEnd(180000), run.console.constData());
    QVERIFY2(run.exitCode == 0, run.console.constData());
    QVERIFY2(!run.console.contains("stalled"), run.console.constData());
    const QJsonObject probe = TestMedia::probe(run.result);
    const QList<QJsonObject> video = ConversionRun::streamsOf(probe, QStringLiteral("video"));
    QCOMPARE(video.size(), 1);
    QCOMPARE(video.first().value(QStringLiteral("codec_name")).toString(), QStringLiteral("h264"));
    QCOMPARE(video.first().value(QStringLiteral("width")).toInt(), 160);
    QCOMPARE(video.first().value(QStringLiteral("height")).toInt(), 120);
    QVERIFY2(qAbs(ConversionRun::formatDuration(probe) - 2.0) < 0.1, run.console.constData());
}

// SIGTERM to the program while the encoder and its child wait: both end
// with the program.
void TestToolStall::terminationEndsWhatTheFakeEncoderStarted()
{
    StallRun run;
    QVERIFY(run.make({}));
    QVERIFY(run.wrapEncoder(QStringLiteral("spawn %1\nhang\n").arg(run.childPidFile)));
    QVERIFY(run.start());
    QTRY_VERIFY_WITH_TIMEOUT(FakeTool::spawnedProcess(run.childPidFile) > 0, TestTimeouts::ms(120000));
    const qint64 child = FakeTool::spawnedProcess(run.childPidFile);
    QVERIFY(ProcessState::running(child));
    run.signal(SIGTERM);
    QVERIFY2(run.waitForEnd(30000), run.console.constData());
    QVERIFY2(run.exitCode != 0, run.console.constData());
    QVERIFY2(!ProcessState::running(child), run.console.constData());
    QCOMPARE(ProcessState::namingFolder(run.path()), QStringList());
}

// The temporary folder is a small file system, full before the job starts:
// the job fails saying that this folder ran out of space, not that a tool
// crashed.
void TestToolStall::fullTemporaryFolderIsNamed()
{
    StallRun run;
    QVERIFY(run.make({}));
    ScratchFileSystem small(run.temp, 256);
    if (!small.isMounted())
        QSKIP(qPrintable(small.errorString()));
    QVERIFY(ScratchFileSystem::fill(run.temp + QStringLiteral("/filler.bin"), 0) > 0);
    QVERIFY(run.start());
    QVERIFY2(run.waitForEnd(180000), run.console.constData());
    QVERIFY2(run.exitCode == 1, run.console.constData());
    // The job's own folder in the temporary folder set in Config.
    const QRegularExpression full(QStringLiteral("The folder %1/vidrax-job-\\w+ ran out of space\\.")
                                      .arg(QRegularExpression::escape(run.temp)));
    QVERIFY2(QString::fromUtf8(run.console).contains(full), run.console.constData());
    QVERIFY2(!run.console.contains("QProcess::Crashed"), run.console.constData());
    QVERIFY2(!run.console.contains("Crash: "), run.console.constData());
    QCOMPARE(ProcessState::namingFolder(run.path()), QStringList());
}

// ffprobe never answers once it has given its version: the analysis stage
// that reads the input's first seconds of packets ends it past its limit, a
// line names it, the analysis goes on without it, and the job converts
// without waiting on it again (its check of the result's length is left
// out, which the job's report says).
void TestToolStall::hangingProbeIsEndedAndTheAnalysisGoesOn()
{
    StallRun run;
    // The encoder's passes are not what the row is about.
    QVERIFY(run.make({RealInputRuns::x264OnePass}));
    QVERIFY(run.wrapProbe(QStringLiteral("hang\n")));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(run.start());
    QVERIFY2(run.waitForEnd(180000), run.console.constData());
    QVERIFY2(run.console.contains("Couldn't analyse " + QFile::encodeName(run.clip)
                                  + ": ffprobe gave no output for 20 seconds and was stopped."),
             run.console.constData());
    QVERIFY2(run.console.contains(" finished!"), run.console.constData());
    // Its limit once, not the old three minutes, and no second wait.
    QVERIFY2(clock.elapsed() < 20000 + TestTimeouts::ms(40000), qPrintable(QString::number(clock.elapsed())));
    const QJsonObject probe = TestMedia::probe(run.result);
    QCOMPARE(ConversionRun::streamsOf(probe, QStringLiteral("video")).size(), 1);
    QVERIFY2(qAbs(ConversionRun::formatDuration(probe) - 2.0) < 0.1, run.console.constData());
    QCOMPARE(ProcessState::namingFolder(run.path()), QStringList());
}

// mkvextract, played by the fake tool, never answers when it is to take the
// input's subtitle out while the input is analysed: it is ended past the
// limit fitted to what it reads (the packet read's limit for a clip this
// small), one line names it, and the analysis goes on: the job converts the
// input without its subtitle, and nothing of the stand-in is left running.
void TestToolStall::hangingFakeSubtitleExtractorIsEndedAndTheAnalysisGoesOn()
{
    StallRun run;
    QVERIFY(run.make({QStringLiteral("GlobalDataModel/autoPassthroughSubtitle=true"), RealInputRuns::x264OnePass},
                     TestMedia::mkvClip()));
    QVERIFY(run.wrapSubtitleExtractor(QStringLiteral("hang\n")));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(run.start());
    QVERIFY2(run.waitForEnd(180000), run.console.constData());
    const QByteArray line = "mkvextract gave no output for 20 seconds and was stopped. The subtitles of "
                            + QFile::encodeName(run.clip) + " are left out; the analysis goes on without them.";
    QVERIFY2(ProgramRun::countOutsideRunSummary(run.console, line) == 1, run.console.constData());
    QVERIFY2(run.console.contains(" finished!"), run.console.constData());
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(clock.elapsed() < 20000 + TestTimeouts::ms(40000), qPrintable(QString::number(clock.elapsed())));
    const QJsonObject probe = TestMedia::probe(run.result);
    QCOMPARE(ConversionRun::streamsOf(probe, QStringLiteral("video")).size(), 1);
    QCOMPARE(ConversionRun::streamsOf(probe, QStringLiteral("subtitle")).size(), 0);
    QVERIFY2(qAbs(ConversionRun::formatDuration(probe) - 2.0) < 0.1, run.console.constData());
    QCOMPARE(ProcessState::namingFolder(run.path()), QStringList());
}

// The input grows while the job encodes it (a writer going on after a
// pause): what the job made from the input as it was is never finished; the
// job fails naming the input.
void TestToolStall::inputChangedWhileTheJobRunsFailsIt()
{
    StallRun run;
    QVERIFY(run.make({}));
    // The encode waits until the test has seen it begin and changed the
    // input, then the real x264 runs. A job's tools write only in its own
    // folders, so the sign that it began is left in its working folder, the
    // job's temporary folder.
    const auto begun = [&run] { return !ConversionRun::jobFilesIn(run.temp, QStringLiteral("encode.begun")).isEmpty(); };
    const QByteArray changed = QFile::encodeName(run.path() + QStringLiteral("/input.changed"));
    const QByteArray real = QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("x264")));
    const QString wrapper = run.tools + QStringLiteral("/x264");
    QVERIFY(writeFile(wrapper, "#!/bin/sh\n"
                               "case \" $* \" in\n"
                               "*\" --output \"*) : > encode.begun\n"
                               "  while [ ! -e '" + changed + "' ]; do sleep 0.1; done ;;\n"
                               "esac\n"
                               "exec '" + real + "' \"$@\"\n"));
    QVERIFY(QFile::setPermissions(wrapper, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    QVERIFY(run.start());
    QTRY_VERIFY_WITH_TIMEOUT(begun(), TestTimeouts::ms(120000));
    QFile input(run.clip);
    QVERIFY(input.open(QIODevice::Append));
    QCOMPARE(input.write(QByteArray(4096, '\0')), qint64(4096));
    input.close();
    QVERIFY(writeFile(QFile::decodeName(changed), ""));
    QVERIFY2(run.waitForEnd(180000), run.console.constData());
    QVERIFY2(run.exitCode == 1, run.console.constData());
    QVERIFY2(run.console.contains("The input " + QFile::encodeName(run.clip) + " changed while job "),
             run.console.constData());
    QVERIFY2(!run.console.contains(" finished!"), run.console.constData());
    QVERIFY(!QFileInfo::exists(run.result));
    QCOMPARE(ProcessState::namingFolder(run.path()), QStringList());
}

QTEST_MAIN(TestToolStall)
#include "tst_toolstall.moc"
