#include "support/ConversionRun.h"
#include "support/KnownTools.h"
#include "support/EndToEndFixture.h"
#include "support/FakeTool.h"
#include "support/InputComparison.h"
#include "support/OtherUser.h"
#include "support/ProcessState.h"
#include "support/ProgramRun.h"
#include "support/RealInputRuns.h"
#include "support/TestMedia.h"
#include "support/TestTimeouts.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <map>
#include <memory>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The real program started and stopped as a user or a script does: a
// termination signal at any moment of a first start ends it quickly, with
// no tool started after the signal and none left behind; an analysis
// stopped so is said once as stopped; a run without a reachable display,
// with a settings folder it can't write or with a folder holding no media
// ends by itself with its reason; and an input named relative to the
// working folder converts.
namespace {

using ProcessState::childrenOf;
using ProcessState::statField;

// Clock ticks since boot: the unit and the clock of a process's start time
// in /proc.
qint64 ticksSinceBoot()
{
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    const qint64 hertz = ::sysconf(_SC_CLK_TCK);
    return qint64(now.tv_sec) * hertz + qint64(now.tv_nsec) * hertz / 1000000000;
}

QString commandOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(file.readAll().replace('\0', ' ')).trimmed();
}

// The leak check at a sanitized program's end clones a tracer process, which
// would look like a tool started after the signal: programs whose tools are
// watched run without it (every other run of the program checks for leaks).
void withoutLeakCheck(QProcess &program)
{
    QProcessEnvironment environment = program.processEnvironment();
    const QString options = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       options.isEmpty() ? QStringLiteral("detect_leaks=0") : options + QStringLiteral(":detect_leaks=0"));
    program.setProcessEnvironment(environment);
}

// A first start: the program in a home of its own with an empty settings
// folder, without the leak check.
struct FirstStart
{
    QTemporaryDir home;
    QProcess program;

    bool prepare()
    {
        const QString config = home.filePath(QStringLiteral("config"));
        if (!home.isValid() || !QDir().mkpath(config))
            return false;
        ProgramRun::prepare(program, config, home.path());
        withoutLeakCheck(program);
        return true;
    }
};

// Every tool a running program starts, with the moment it started, seen by
// looking at its children every few milliseconds while the test waits.
class ToolWatch
{
public:
    struct Tool
    {
        qint64 pid = 0;
        qint64 started = 0; // clock ticks since boot
        QString command;
    };

    explicit ToolWatch(qint64 program)
        : m_program(program)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { look(); });
        m_timer.start(5);
        look();
    }

    void look()
    {
        for (const qint64 pid : childrenOf(m_program)) {
            const qint64 started = statField(pid, 22).toLongLong();
            if (started == 0 || m_seen.contains(qMakePair(pid, started)))
                continue;
            m_seen.insert(qMakePair(pid, started));
            m_tools << Tool{pid, started, commandOf(pid)};
        }
    }

    void stop() { m_timer.stop(); }
    const QVector<Tool> &tools() const { return m_tools; }

    // Tools that started a full tick after the moment given.
    QStringList startedAfter(qint64 ticks) const
    {
        QStringList late;
        for (const Tool &tool : m_tools) {
            if (tool.started > ticks + 1)
                late << tool.command;
        }
        return late;
    }

    // Tools seen that still run (the same process: its start time matches).
    QStringList stillRunning() const
    {
        QStringList running;
        for (const Tool &tool : m_tools) {
            if (statField(tool.pid, 22).toLongLong() == tool.started && statField(tool.pid, 3) != QLatin1String("Z"))
                running << tool.command;
        }
        return running;
    }

private:
    qint64 m_program;
    QTimer m_timer;
    QSet<QPair<qint64, qint64>> m_seen;
    QVector<Tool> m_tools;
};

// What a program prints, read as it comes, and the moment it said that it
// took a termination signal ("Signal 15 received: ..."): from its handler on
// it starts no tool. The signal itself may wait a while for a thread of the
// program to run its handler on a busy machine, so the notice, not the
// kill(), is the moment a test can hold the program to.
class Console
{
public:
    explicit Console(QProcess &program)
        : m_program(program)
    {
        QObject::connect(&program, &QProcess::readyRead, [this] { read(); });
    }

    QByteArray text()
    {
        read();
        return m_text;
    }
    // Clock ticks since boot when the notice was read; 0 when it was not.
    qint64 noticed() const { return m_noticed; }

private:
    void read()
    {
        m_text += m_program.readAll();
        if (m_noticed == 0 && m_text.contains("Signal 15 received"))
            m_noticed = ticksSinceBoot();
    }

    QProcess &m_program;
    QByteArray m_text;
    qint64 m_noticed = 0;
};

// Processes the program left behind: this test process adopts them (it is
// their subreaper), so they are its children once the program is gone. They
// are killed and reaped here; their command lines are returned.
QStringList adoptedLeftovers()
{
    QStringList left;
    for (const qint64 pid : childrenOf(QCoreApplication::applicationPid())) {
        const QString command = commandOf(pid);
        if (statField(pid, 3) != QLatin1String("Z"))
            left << command;
        ::kill(pid_t(pid), SIGKILL);
        int status = 0;
        while (::waitpid(pid_t(pid), &status, 0) < 0 && errno == EINTR) {
        }
    }
    return left;
}

// A console text for a failure message.
QByteArray shown(const QByteArray &console)
{
    return console.isEmpty() ? QByteArray("<nothing printed>") : console;
}

// The run.sh settings: mkv with x264, every audio stream, subtitles passed
// through, output names from the input, closing when the queue is done.
QStringList runShSettings(const QString &output, const QString &temp)
{
    return ConversionRun::runSettings(output, temp)
           + QStringList{QStringLiteral("GlobalDataModel/defaultContainer=mkv"),
                         QStringLiteral("GlobalDataModel/autoPassthroughSubtitle=true"),
                         QStringLiteral("MainTabModel/audioHandling=auto add (all)")};
}

QString clipWithSound()
{
    return TestMedia::makeClip(
        QStringLiteral("startstop.mp4"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc2=size=160x96:rate=25:duration=2"), QStringLiteral("-f"), QStringLiteral("lavfi"),
         QStringLiteral("-i"), QStringLiteral("sine=f=440:sample_rate=48000:duration=2"), QStringLiteral("-c:v"),
         QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-c:a"),
         QStringLiteral("aac")});
}

// One unattended run of the program in home, with its settings in
// home/config, waited for until it ends by itself.
struct UnattendedRun
{
    QByteArray console;
    int exitCode = -1; // -1: it did not exit by itself
    bool ended = false;

    void run(const QString &home, const QStringList &inputs, int limitMs, const QStringList &user = {})
    {
        QProcess process;
        ProgramRun::prepare(process, home + QStringLiteral("/config"), home);
        if (!user.isEmpty()) {
            QProcessEnvironment environment = process.processEnvironment();
            OtherUser::giveTempFolder(environment, home);
            process.setProcessEnvironment(environment);
        }
        const QStringList arguments = QStringList{QStringLiteral("-autoAdd"), QStringLiteral("addStart"),
                                                  QStringLiteral("--")}
                                      + inputs;
        if (user.isEmpty())
            process.start(ProgramRun::programPath(), arguments);
        else
            process.start(QStringLiteral("setpriv"), user + QStringList{QStringLiteral("--"), ProgramRun::programPath()}
                                                         + arguments);
        QVERIFY(process.waitForStarted(TestTimeouts::ms(10000)));
        ended = process.waitForFinished(TestTimeouts::ms(limitMs));
        if (!ended) {
            process.kill();
            process.waitForFinished(TestTimeouts::ms(10000));
        }
        console = process.readAll();
        exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
};

} // namespace

class TestStartStop : public EndToEndFixture
{
    Q_OBJECT

public:
    TestStartStop()
        : EndToEndFixture({"ffmpeg", "ffprobe", "x264", "mkvmerge", "mkvextract", "mediainfo", "mplayer", "mencoder"})
    {
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void terminationAtRandomMomentsOfAFirstStart();
    void killInTheFirstHalfSecondLeavesEveryNextStartWorking();
    void stoppedAnalysisIsSaidOnceFakeTool();
    void noDisplayEndsWithOneLine_data();
    void noDisplayEndsWithOneLine();
    void reachableDisplayIsUsed();
    void readOnlySettingsFolderEndsTheRun();
    void folderWithoutMediaIsNamed_data();
    void folderWithoutMediaIsNamed();
    void relativeInputNameConverts_data();
    void relativeInputNameConverts();

private:
    // One start of the program on the relative names of every row of a
    // container, in a home of its own: a start costs the sanitized program
    // more than the job.
    struct RelativeRun
    {
        QTemporaryDir home;
        QByteArray console;
        bool closed = false; // by itself, in time
    };
    RelativeRun *relativeRun(const QString &container);
    std::map<QString, std::unique_ptr<RelativeRun>> m_relativeRuns;
};

void TestStartStop::initTestCase()
{
    if (!prepare())
        return;
    qRegisterMetaType<QProcess::ExitStatus>("QProcess::ExitStatus");
    // What the program leaves behind comes to this process, not to init.
    QCOMPARE(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
}

void TestStartStop::cleanupTestCase()
{
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// An empty settings folder: the program looks for its tools and asks each
// for its version, many at a time. A signal then ends the running checks
// without counting them as crashes: none is started again, and the program
// ends at once with no tool left running, where restarted checks would go on
// for seconds after the signal. A first start is measured until its window
// is shown (its last step, which a debug level's traces mark); the moments are spread over that whole start and a little beyond
// (each start gets one at random in its own stretch), so a slow build's long
// start is covered to its end. The seed is printed so a failure can be
// repeated.
void TestStartStop::terminationAtRandomMomentsOfAFirstStart()
{
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("seed %u", seed);
    QRandomGenerator random(seed);
    const QStringList arguments{QStringLiteral("-debugLevel"), QStringLiteral("1")};
    const QByteArray shownTrace = "Showing the window,...";
    const QByteArray signalNotice = "Signal 15 received";

    // How long a first start takes here, to its shown window.
    int startMs = 0;
    {
        FirstStart first;
        QVERIFY(first.prepare());
        QProcess &program = first.program;
        Console console(program);
        QElapsedTimer clock;
        clock.start();
        program.start(ProgramRun::programPath(), arguments);
        QVERIFY(program.waitForStarted(TestTimeouts::ms(10000)));
        QVERIFY2(QTest::qWaitFor([&] { return console.text().contains(shownTrace); }, TestTimeouts::ms(120000)),
                 shown(console.text()).constData());
        startMs = int(clock.elapsed());
        ::kill(pid_t(program.processId()), SIGTERM);
        QVERIFY(program.waitForFinished(TestTimeouts::ms(10000)));
        QVERIFY2(adoptedLeftovers().isEmpty(), shown(console.text()).constData());
    }
    qInfo("a first start shows its window after %d ms", startMs);

    constexpr int starts = 24;
    const int spanMs = startMs + startMs / 8;
    QVector<qint64> ends;
    int shownBeforeTheSignal = 0;
    for (int i = 0; i < starts; ++i) {
        const int moment = int((qint64(i) * spanMs + random.bounded(spanMs)) / starts);
        FirstStart first;
        QVERIFY(first.prepare());
        QProcess &program = first.program;
        QSignalSpy finished(&program, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
        Console console(program);
        program.start(ProgramRun::programPath(), arguments);
        QVERIFY(program.waitForStarted(TestTimeouts::ms(10000)));
        ToolWatch watch(program.processId());
        QTest::qWait(moment);
        QVERIFY2(finished.isEmpty(), shown(console.text()).constData());

        QElapsedTimer clock;
        clock.start();
        QCOMPARE(::kill(pid_t(program.processId()), SIGTERM), 0);
        const bool ended = finished.wait(TestTimeouts::ms(2000));
        const qint64 took = clock.elapsed();
        watch.stop();
        if (!ended) {
            program.kill();
            program.waitForFinished(TestTimeouts::ms(10000));
        }
        const QByteArray printed = console.text();
        const QByteArray context = QByteArrayLiteral("signal after ") + QByteArray::number(moment)
                                   + QByteArrayLiteral(" ms, seed ") + QByteArray::number(seed) + '\n' + shown(printed);
        QVERIFY2(ended, context.constData());
        ends << took;
        // Before its handler is set up the signal ends the program at once;
        // no tool runs that early.
        if (program.exitStatus() == QProcess::CrashExit) {
            QVERIFY2(watch.tools().isEmpty(), context.constData());
        } else {
            QVERIFY2(program.exitCode() == 128 + SIGTERM, context.constData());
            QVERIFY2(console.noticed() != 0, context.constData());
            QVERIFY2(watch.startedAfter(console.noticed()).isEmpty(),
                     qPrintable(watch.startedAfter(console.noticed()).join(QLatin1Char('\n')) + QLatin1Char('\n')
                                + context));
            // A window not shown yet is never shown once the signal came.
            const int shownAt = printed.indexOf(shownTrace);
            QVERIFY2(shownAt < 0 || shownAt < printed.indexOf(signalNotice), context.constData());
            if (shownAt >= 0)
                ++shownBeforeTheSignal;
        }
        QVERIFY2(watch.stillRunning().isEmpty(), qPrintable(watch.stillRunning().join(QLatin1Char('\n'))));
        QVERIFY2(adoptedLeftovers().isEmpty(), context.constData());
        QVERIFY2(!printed.contains("Destroyed while process"), context.constData());
    }
    std::sort(ends.begin(), ends.end());
    qInfo("ends after the signal: median %lld ms, longest %lld ms; %d of %d starts had shown their window",
          ends.at(ends.size() / 2), ends.last(), shownBeforeTheSignal, starts);
}

// SIGKILL in the first half second of a first start, while the program forks
// its tool checks: a child forked for a tool and not yet running it dies
// with the program instead of waiting for it for good (with the settings lock
// it inherited), so every next start takes the folder and runs; a lock left
// by a holder that is gone is taken over with a line saying so. The kills
// fall at moments spread over the first half second, each followed by a
// start that must show its window.
void TestStartStop::killInTheFirstHalfSecondLeavesEveryNextStartWorking()
{
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("seed %u", seed);
    QRandomGenerator random(seed);
    const QStringList arguments{QStringLiteral("-debugLevel"), QStringLiteral("1")};
    const QByteArray shownTrace = "Showing the window,...";
    // Processes the killed program left that still run (adopted by this
    // process, which reaps them once they end).
    const auto liveLeftovers = [] {
        QStringList live;
        for (const qint64 pid : childrenOf(QCoreApplication::applicationPid())) {
            if (statField(pid, 3) == QLatin1String("Z")) {
                int status = 0;
                ::waitpid(pid_t(pid), &status, WNOHANG);
            } else {
                live << commandOf(pid) + QStringLiteral(" (") + statField(pid, 3) + QLatin1Char(')');
            }
        }
        return live;
    };
    constexpr int kills = 8;
    int takenOver = 0;
    for (int i = 0; i < kills; ++i) {
        const int moment = 100 + int((qint64(i) * 400 + random.bounded(400)) / kills);
        const QByteArray context = QByteArrayLiteral("kill after ") + QByteArray::number(moment)
                                   + QByteArrayLiteral(" ms, seed ") + QByteArray::number(seed);
        // A first start each time: it asks every tool for its version, many
        // forks at once, where a later start knows them.
        QTemporaryDir home;
        const QString config = home.filePath(QStringLiteral("config"));
        QVERIFY(home.isValid() && QDir().mkpath(config));
        {
            QProcess program;
            ProgramRun::prepare(program, config, home.path());
            withoutLeakCheck(program);
            program.start(ProgramRun::programPath(), arguments);
            QVERIFY(program.waitForStarted(TestTimeouts::ms(10000)));
            QTest::qWait(moment);
            ::kill(pid_t(program.processId()), SIGKILL);
            QVERIFY(program.waitForFinished(TestTimeouts::ms(10000)));
        }
        // Tools it had started end by themselves; nothing waits for it.
        QVERIFY2(QTest::qWaitFor([&] { return liveLeftovers().isEmpty(); }, TestTimeouts::ms(10000)),
                 qPrintable(liveLeftovers().join(QLatin1Char('\n')) + QLatin1Char('\n') + context));
        // Where the killed start wrote no list of its tools, the next one
        // finds them known, as a later start does: what it shows here is
        // the folder and its lock as the kill left them, and a check of every
        // tool would cost more than the rest of the case.
        if (!QFileInfo::exists(config + QStringLiteral("/Vidrax/toolInfos.xml")))
            QVERIFY(KnownTools::copyInto(config));

        QProcess next;
        ProgramRun::prepare(next, config, home.path());
        withoutLeakCheck(next);
        Console console(next);
        next.start(ProgramRun::programPath(), arguments);
        QVERIFY(next.waitForStarted(TestTimeouts::ms(10000)));
        const bool shownWindow = QTest::qWaitFor(
            [&] { return console.text().contains(shownTrace) || next.state() == QProcess::NotRunning; },
            TestTimeouts::ms(120000));
        const QByteArray printed = console.text();
        ::kill(pid_t(next.processId()), SIGTERM);
        if (!next.waitForFinished(TestTimeouts::ms(10000))) {
            next.kill();
            next.waitForFinished(TestTimeouts::ms(10000));
        }
        adoptedLeftovers();
        QVERIFY2(shownWindow && printed.contains(shownTrace), (context + '\n' + shown(printed)).constData());
        QVERIFY2(!printed.contains("is in use by another Vidrax"), (context + '\n' + shown(printed)).constData());
        if (printed.contains("its lock was taken over"))
            ++takenOver;
    }
    qInfo("%d of %d next starts took over the lock the killed one left", takenOver, kills);
}

// A user who stops the program while an input is analysed reads one line
// saying so, not an analysis error, and no further tool starts after the
// signal. The analysis's ffmpeg is the fake tool, which hangs in the
// analysis until it is stopped, so the signal always finds the analysis
// running; the start knows its tools, with the fake as ffmpeg, as a start
// after the user's first does.
void TestStartStop::stoppedAnalysisIsSaidOnceFakeTool()
{
    // A transport stream: the analysis reads its stream ids from ffmpeg's
    // report, where the fake hangs (an mp4's come from ffprobe's listing).
    const QString clip = TestMedia::makeClip(
        QStringLiteral("startstop.ts"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc2=size=160x96:rate=25:duration=2"), QStringLiteral("-f"), QStringLiteral("lavfi"),
         QStringLiteral("-i"), QStringLiteral("sine=f=440:sample_rate=48000:duration=2"), QStringLiteral("-c:v"),
         QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-c:a"),
         QStringLiteral("aac")});
    QVERIFY(!clip.isEmpty());
    const QString scenario = QStringLiteral("[default]\nhang\n");

    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString tools = home.filePath(QStringLiteral("tools"));
    QVERIFY(QDir().mkpath(tools));
    FakeTool ffmpeg(QStringLiteral("ffmpeg"), scenario, tools);
    VERIFY_FAKE_TOOL(ffmpeg);
    const QString input = home.filePath(QStringLiteral("clip.ts"));
    QVERIFY(QFile::copy(clip, input));
    QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("out"))) && QDir().mkpath(home.filePath(QStringLiteral("temp"))));
    QVERIFY(ConversionRun::writeDefaults(home.filePath(QStringLiteral("config/Vidrax")),
                                         runShSettings(home.filePath(QStringLiteral("out")),
                                                       home.filePath(QStringLiteral("temp")))));
    QVERIFY(KnownTools::copyInto(home.filePath(QStringLiteral("config")), {{QStringLiteral("ffmpeg"), ffmpeg.path()}}));

    QProcess program;
    ProgramRun::prepare(program, home.filePath(QStringLiteral("config")), home.path());
    QProcessEnvironment environment = program.processEnvironment();
    environment.insert(QStringLiteral("PATH"), tools + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
    program.setProcessEnvironment(environment);
    withoutLeakCheck(program);
    QSignalSpy finished(&program, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    Console output(program);
    program.start(ProgramRun::programPath(), {QStringLiteral("-autoAdd"), QStringLiteral("addStart"),
                                              QStringLiteral("--"), input});
    QVERIFY(program.waitForStarted(TestTimeouts::ms(10000)));
    ToolWatch watch(program.processId());
    const auto analysing = [&ffmpeg, &input] {
        for (const FakeTool::Invocation &call : ffmpeg.invocations()) {
            if (call.arguments.contains(input))
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(analysing() || !finished.isEmpty(), TestTimeouts::ms(60000));
    QVERIFY2(finished.isEmpty(), shown(output.text()).constData());

    QCOMPARE(::kill(pid_t(program.processId()), SIGTERM), 0);
    const bool ended = finished.wait(TestTimeouts::ms(2000));
    watch.stop();
    if (!ended) {
        program.kill();
        program.waitForFinished(TestTimeouts::ms(10000));
    }
    const QByteArray console = output.text();
    QVERIFY2(ended, shown(console).constData());
    QVERIFY2(program.exitStatus() == QProcess::NormalExit && program.exitCode() == 128 + SIGTERM,
             qPrintable(QString::number(program.exitCode()) + QLatin1Char('\n') + QString::fromLocal8Bit(console)));
    const QByteArray stopped = "Stopped analysing " + QFile::encodeName(input) + ": Vidrax is quitting.";
    QVERIFY2(ProgramRun::countOutsideRunSummary(console, stopped) == 1, shown(console).constData());
    for (const char *error : {"Errors while analysing", "Couldn't analyse", "ffmpeg was stopped", "Error code"})
        QVERIFY2(!console.contains(error), shown(console).constData());
    QVERIFY2(console.contains("No job for " + QFile::encodeName(input) + ": not analysed, because the run was stopped."),
             shown(console).constData());
    QVERIFY(output.noticed() != 0);
    QVERIFY2(watch.startedAfter(output.noticed()).isEmpty(),
             qPrintable(watch.startedAfter(output.noticed()).join(QLatin1Char('\n'))));
    QVERIFY2(watch.stillRunning().isEmpty(), qPrintable(watch.stillRunning().join(QLatin1Char('\n'))));
    QVERIFY(adoptedLeftovers().isEmpty());
}

void TestStartStop::noDisplayEndsWithOneLine_data()
{
    // A display number no X server here listens on.
    int free = 99;
    QFile sockets(QStringLiteral("/proc/net/unix"));
    const QByteArray listening = sockets.open(QIODevice::ReadOnly) ? sockets.readAll() : QByteArray();
    while (free < 1000
           && (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(free))
               || listening.contains("/tmp/.X11-unix/X" + QByteArray::number(free) + '\n')))
        ++free;
    const QString display = QLatin1Char(':') + QString::number(free);

    QTest::addColumn<QStringList>("variables"); // NAME=value; NAME= removes it
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("named");
    QTest::newRow("X server not running")
        << QStringList{"QT_QPA_PLATFORM=", "WAYLAND_DISPLAY=", "XDG_SESSION_TYPE=", "DISPLAY=" + display}
        << QStringList() << "the X11 display \"" + display + "\"";
    QTest::newRow("no DISPLAY at all") << QStringList{"QT_QPA_PLATFORM=", "XDG_SESSION_TYPE=", "DISPLAY="}
                                       << QStringList() << QStringLiteral("an X11 display (DISPLAY is not set)");
    QTest::newRow("-platform names the X11 platform")
        << QStringList{"QT_QPA_PLATFORM=offscreen", "DISPLAY=" + display}
        << QStringList{"-platform", "xcb"} << "the X11 display \"" + display + "\"";
    QTest::newRow("Wayland first, then X11")
        << QStringList{"QT_QPA_PLATFORM=wayland;xcb", "WAYLAND_DISPLAY=wayland-vidrax-test", "DISPLAY=" + display}
        << QStringList() << "wayland-vidrax-test\" nor the X11 display \"" + display + "\"";
}

// Without a reachable display the program ends with one line naming the
// display it looked for, not with Qt's abort (SIGABRT) and its advice to
// reinstall the application, which tells the user nothing true.
void TestStartStop::noDisplayEndsWithOneLine()
{
    QFETCH(QStringList, variables);
    QFETCH(QStringList, arguments);
    QFETCH(QString, named);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString config = home.filePath(QStringLiteral("config"));
    QProcess program;
    QProcessEnvironment environment = ProgramRun::environmentFor(home.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    for (const QString &variable : variables) {
        const QString name = variable.section(QLatin1Char('='), 0, 0);
        const QString value = variable.section(QLatin1Char('='), 1);
        if (value.isEmpty())
            environment.remove(name);
        else
            environment.insert(name, value);
    }
    program.setProcessEnvironment(environment);
    program.start(ProgramRun::programPath(),
                  arguments + QStringList{QStringLiteral("-autoAdd"), QStringLiteral("addStart"), QStringLiteral("x.mkv")});
    QVERIFY(program.waitForStarted(TestTimeouts::ms(10000)));
    QVERIFY(program.waitForFinished(TestTimeouts::ms(10000)));
    const QByteArray out = program.readAllStandardOutput();
    const QByteArray error = program.readAllStandardError();
    QVERIFY2(program.exitStatus() == QProcess::NormalExit, error.constData());
    QCOMPARE(program.exitCode(), 1);
    QVERIFY2(out.isEmpty(), out.constData());
    const QList<QByteArray> lines = error.trimmed().split('\n');
    QVERIFY2(lines.size() == 1, error.constData());
    const QString line = QString::fromLocal8Bit(lines.first());
    QVERIFY2(line.contains(named), qPrintable(line));
    QVERIFY2(line.contains(QLatin1String("QT_QPA_PLATFORM=offscreen")), qPrintable(line));
    // It ended before anything else: nothing was written.
    QVERIFY(!QFileInfo::exists(config));
}

// A display that is there is used: the check lets the program start on it.
void TestStartStop::reachableDisplayIsUsed()
{
    REQUIRE_TOOLS("Xvfb");
    QProcess server;
    server.setProcessChannelMode(QProcess::SeparateChannels);
    server.setStandardErrorFile(QProcess::nullDevice());
    // The display number comes on standard output once the server takes clients.
    server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                          QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                          QStringLiteral("640x480x24")});
    QVERIFY(server.waitForStarted(TestTimeouts::ms(10000)));
    QSignalSpy said(&server, &QProcess::readyReadStandardOutput);
    QByteArray number;
    while (!number.endsWith('\n') && (server.bytesAvailable() > 0 || said.wait(TestTimeouts::ms(10000))))
        number += server.readAllStandardOutput();
    QVERIFY2(!number.trimmed().isEmpty(), "Xvfb named no display");

    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcess program;
    ProgramRun::prepare(program, home.filePath(QStringLiteral("config")), home.path());
    QProcessEnvironment environment = program.processEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("XDG_SESSION_TYPE"));
    environment.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + QString::fromLatin1(number.trimmed()));
    program.setProcessEnvironment(environment);
    program.start(ProgramRun::programPath(), {QStringLiteral("-debugLevel"), QStringLiteral("1")});
    QVERIFY(program.waitForStarted(TestTimeouts::ms(10000)));
    const QString line = ProgramRun::lineStartingWith(program, QStringLiteral("GUI initialization starting"),
                                                      TestTimeouts::ms(30000));
    const bool started = !line.isNull();
    ::kill(pid_t(program.processId()), SIGTERM);
    if (!program.waitForFinished(TestTimeouts::ms(10000)))
        program.kill();
    program.waitForFinished(TestTimeouts::ms(10000));
    server.terminate();
    server.waitForFinished(TestTimeouts::ms(10000));
    QVERIFY2(started, program.readAll().constData());
    QCOMPARE(program.exitCode(), 128 + SIGTERM);
}

// A settings folder the user can't write ends an unattended run with a
// message, instead of a folder dialog that nobody is there to answer.
void TestStartStop::readOnlySettingsFolderEndsTheRun()
{
    if (::geteuid() != 0)
        QSKIP("only root can give the folder to the user who is not root that this case needs");
    if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        QSKIP("setpriv is needed to run the program as a user who is not root");
    // An id no account uses: making an account would start the system's
    // account tools and their cache daemons for nothing the case looks at.
    const uid_t user = OtherUser::id;

    QTemporaryDir home(OtherUser::sharedFolderTemplate());
    QVERIFY(home.isValid());
    const QString settings = home.filePath(QStringLiteral("config/Vidrax"));
    QVERIFY(ConversionRun::writeDefaults(settings, runShSettings(home.filePath(QStringLiteral("out")),
                                                                  home.filePath(QStringLiteral("temp")))));
    const QString input = home.filePath(QStringLiteral("clip.mp4"));
    QVERIFY(QFile::copy(clipWithSound(), input));
    QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("out"))) && QDir().mkpath(home.filePath(QStringLiteral("temp"))));
    QDirIterator all(home.path(), QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QVERIFY(::chown(QFile::encodeName(home.path()).constData(), user, user) == 0);
    while (all.hasNext())
        QVERIFY(::chown(QFile::encodeName(all.next()).constData(), user, user) == 0);
    for (const QString &file : QDir(settings).entryList(QDir::Files))
        QVERIFY(::chmod(QFile::encodeName(settings + QLatin1Char('/') + file).constData(), 0444) == 0);
    QVERIFY(::chmod(QFile::encodeName(settings).constData(), 0555) == 0);
    const QStringList before = QDir(settings).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    UnattendedRun run;
    run.run(home.path(), {input}, 60000,
            {QStringLiteral("--reuid=%1").arg(user), QStringLiteral("--regid=%1").arg(user),
             QStringLiteral("--clear-groups")});
    ::chmod(QFile::encodeName(settings).constData(), 0755);
    QVERIFY2(run.ended, shown(run.console).constData());
    QVERIFY2(run.exitCode == 1, shown(run.console).constData());
    QCOMPARE(ProgramRun::countOutsideRunSummary(run.console, "has no write access to " + QFile::encodeName(settings)), 1);
    QVERIFY2(run.console.contains("ends here"), shown(run.console).constData());
    QCOMPARE(QDir(settings).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

void TestStartStop::folderWithoutMediaIsNamed_data()
{
    QTest::addColumn<bool>("withClip");
    QTest::newRow("the folder alone") << false;
    QTest::newRow("the folder before a clip") << true;
}

// A folder holding no media (only a readme.txt) is named with why it gave
// no job, and alone it ends the run instead of leaving it waiting for good.
void TestStartStop::folderWithoutMediaIsNamed()
{
    QFETCH(bool, withClip);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString output = home.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(output) && QDir().mkpath(home.filePath(QStringLiteral("temp"))));
    QVERIFY(ConversionRun::writeDefaults(home.filePath(QStringLiteral("config/Vidrax")),
                                         runShSettings(output, home.filePath(QStringLiteral("temp")))));
    const QString folder = home.filePath(QStringLiteral("notes"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(ProgramRun::writeFile(folder + QStringLiteral("/readme.txt"), "not a film\n"));
    QStringList inputs{folder};
    const QString input = home.filePath(QStringLiteral("clip.mp4"));
    if (withClip) {
        QVERIFY(QFile::copy(clipWithSound(), input));
        inputs << input;
    }

    KnownTools::copyInto(home.filePath(QStringLiteral("config")));
    UnattendedRun run;
    run.run(home.path(), inputs, withClip ? 240000 : 60000);
    QVERIFY2(run.ended, shown(run.console).constData());
    QVERIFY2(run.exitCode == 1, shown(run.console).constData());
    const QByteArray named = "No media found in " + QFile::encodeName(folder);
    QVERIFY2(ProgramRun::countOutsideRunSummary(run.console, named) == 1, shown(run.console).constData());
    QVERIFY2(run.console.contains("No job for " + QFile::encodeName(folder) + ": " + named), shown(run.console).constData());
    const QStringList results = QDir(output).entryList(QDir::Files);
    if (!withClip) {
        QCOMPARE(results, QStringList());
        return;
    }
    QCOMPARE(results, QStringList{QStringLiteral("clip.mkv")});
    const QJsonObject probe = TestMedia::probe(output + QStringLiteral("/clip.mkv"));
    QCOMPARE(ConversionRun::describe(probe, QStringLiteral("video")).size(), 1);
    QCOMPARE(ConversionRun::describe(probe, QStringLiteral("audio")).size(), 1);
    QVERIFY(qAbs(ConversionRun::formatDuration(probe) - 2.0) < 0.2);
}

namespace {

// One row of relativeInputNameConverts: the name the program is given, of a
// copy of the clip in the folder it is started in, and the container.
struct RelativeRow
{
    const char *name;
    QString given;
    QString container;
};

QVector<RelativeRow> relativeRows()
{
    return {{"bare name", QStringLiteral("clip.mp4"), QStringLiteral("mkv")},
            {"through a sub-folder and back", QStringLiteral("./sub/../back.mp4"), QStringLiteral("mkv")},
            {"bare name, mp4", QStringLiteral("clip.mp4"), QStringLiteral("mp4")}};
}

} // namespace

void TestStartStop::relativeInputNameConverts_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("container");
    for (const RelativeRow &row : relativeRows())
        QTest::newRow(row.name) << row.given << row.container;
}

TestStartStop::RelativeRun *TestStartStop::relativeRun(const QString &container)
{
    std::unique_ptr<RelativeRun> &made = m_relativeRuns[container];
    if (made)
        return made.get();
    made = std::make_unique<RelativeRun>();
    const QTemporaryDir &home = made->home;
    const QString output = home.filePath(QStringLiteral("out"));
    const QString clip = clipWithSound();
    if (!home.isValid() || clip.isEmpty() || !QDir().mkpath(output) || !QDir().mkpath(home.filePath(QStringLiteral("temp")))
        || !QDir().mkpath(home.filePath(QStringLiteral("sub"))))
        return made.get();
    QStringList given;
    for (const RelativeRow &row : relativeRows()) {
        if (row.container == container && QFile::copy(clip, home.filePath(QFileInfo(row.given).fileName())))
            given << row.given;
    }
    QStringList settings = runShSettings(output, home.filePath(QStringLiteral("temp")));
    settings.replaceInStrings(QStringLiteral("defaultContainer=mkv"), QStringLiteral("defaultContainer=") + container);
    if (ConversionRun::writeDefaults(home.filePath(QStringLiteral("config/Vidrax")), settings))
        made->closed = ConversionRun::convertAll(home.path(), home.filePath(QStringLiteral("config")), given,
                                                 240000 * int(given.size()), made->console);
    return made.get();
}

// A relative input name reaches every tool of the job resolved against the
// folder the program was started in, the same for each tool: one tool
// resolving it elsewhere would fail the job for every relative name. The
// rows of a container are inputs of one start.
void TestStartStop::relativeInputNameConverts()
{
    QFETCH(QString, given);
    QFETCH(QString, container);
    const RelativeRun *run = relativeRun(container);
    const QByteArray &console = run->console;
    const QString name = QFileInfo(given).completeBaseName() + QLatin1Char('.') + container;
    QVERIFY2(run->closed && RealInputRuns::jobFinished(console, name), shown(console).constData());
    QVERIFY2(!console.contains("No job for"), shown(console).constData());
    // One probe of each file serves every check; the clip's is read once
    // for all rows.
    const QString clip = clipWithSound();
    const InputComparison::MediaFacts input = InputComparison::read(clip);
    const InputComparison::MediaFacts result = InputComparison::read(run->home.filePath(QStringLiteral("out/") + name));
    QVERIFY2(input.valid() && result.valid(), qPrintable(input.problem + result.problem));
    const QList<InputComparison::StreamFacts> video = result.ofType(QStringLiteral("video"));
    QCOMPARE(video.size(), 1);
    QCOMPARE(video.first().codec, QStringLiteral("h264"));
    QCOMPARE(result.ofType(QStringLiteral("audio")).size(), 1);
    QVERIFY2(qAbs(result.duration - input.duration) < 0.2, qPrintable(QString::number(result.duration)));
    const QStringList differences = InputComparison::differences(input, result);
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestStartStop)
#include "tst_startstop.moc"
