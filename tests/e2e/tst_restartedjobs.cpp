// An x264 job in two passes (one where a case is about the mux, the
// correction, the result check or the seals, or the job never ran, and for
// the job the program started again adds) that
// takes sound and a subtitle from its Matroska input (the subtitle taken out
// while the input was analysed),
// through the real program with the real tools: whatever ended the program
// while the job waited or ran (SIGTERM as at a logout, SIGKILL at two
// moments, or an end before it ran), the program started again on the same
// settings runs it to its end with the subtitle inside, and the temporary
// folder is left empty;
// whatever became of the key that seals the saved queue, every restored job
// still finishes; and the job queued by the program and stopped in a main
// window keeps only the files its next steps read, until it is reset or
// removed; a job killed while its result is checked is checked when the
// program runs again; a job stopped while its result is muxed again to
// mend its sync keeps its first result, the job's still; and one killed or
// closed then goes on with that correction when the program runs again.
#include "core/messaging/ConsoleOutput.h"
#include "gui/VidraxMainWindow.h"
#include "jobs/execution/JobFileRecord.h"
#include "jobs/execution/JobRecord.h"
#include "jobs/queue/JobListText.h"
#include "jobs/queue/JobManager.h"
#include "jobs/queue/JobTreeRows.h"
#include "jobs/queue/VdxJobManagerTab.h"
#include "support/ConversionRun.h"
#include "support/EndToEndFixture.h"
#include "support/KnownTools.h"
#include "support/LateMuxer.h"
#include "support/MessageRecorder.h"
#include "support/ProcessState.h"
#include "support/ProgramRun.h"
#include "support/RunningProgram.h"
#include "support/SharedHome.h"
#include "support/SyncMarkers.h"
#include "support/TestMainWindow.h"
#include "support/TestMedia.h"
#include "support/TestNeeds.h"
#include "support/TestTimeouts.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <cmath>
#include <csignal>
#include <functional>
#include <memory>
#include <sys/types.h>

namespace {

QStringList namesIn(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// The files in the temporary folder set in Config, those in the folders the
// program made for its jobs there given as "<folder>/<name>" (an emptied job
// folder shows as nothing).
QStringList filesBeneath(const QString &temp)
{
    QStringList names;
    for (const QString &name : namesIn(temp)) {
        if (!name.startsWith(QLatin1String("vidrax-job-")) || !QFileInfo(QDir(temp).filePath(name)).isDir()) {
            names << name;
            continue;
        }
        for (const QString &inside : namesIn(QDir(temp).filePath(name)))
            names << name + QLatin1Char('/') + inside;
    }
    names.sort();
    return names;
}

// Waits until the predicate holds, looking every 50 ms: a look that lists
// every process or reads the saved queue costs milliseconds itself, and each
// state waited for here lasts until the test ends it.
template <typename Predicate>
bool waitUntil(Predicate predicate, int limitMs)
{
    QDeadlineTimer deadline(limitMs);
    while (!predicate()) {
        if (deadline.hasExpired())
            return predicate();
        QTest::qWait(50);
    }
    return true;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Two seconds of small pictures, sound and two subtitles in Matroska: the
// held encoder reads one of them, and each job costs its tools' starts more
// than its length.
QString subtitledClip()
{
    const QString subtitles = TestMedia::auxiliaryFile(QStringLiteral("restart.srt"),
                                                       "1\n00:00:00,200 --> 00:00:00,900\nFirst line\n\n"
                                                       "2\n00:00:01,100 --> 00:00:01,800\nSecond line\n");
    if (subtitles.isEmpty())
        return QString();
    return TestMedia::makeClip(QStringLiteral("restartedjobs.mkv"),
                               {"-f", "lavfi", "-i", "testsrc2=size=160x96:rate=25:duration=2", "-f", "lavfi", "-i",
                                "sine=frequency=440:sample_rate=48000:duration=2", "-i", subtitles, "-map", "0:v",
                                "-map", "1:a", "-map", "2:s", "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac",
                                "-c:s", "srt"});
}

// Six seconds with flashes and beeps; quiet speech-like sound below the
// beeps gives the result check sound to match everywhere.
QString markedClip()
{
    return TestMedia::makeClip(
        QStringLiteral("restartedjobs-marked.mkv"),
        {"-f", "lavfi", "-i", SyncMarkers::video(QStringLiteral("160x96"), QStringLiteral("25"), 6), "-f", "lavfi", "-i",
         SyncMarkers::beeps(48000, 6), "-f", "lavfi", "-i", SyncMarkers::speechLike(48000, 6, QStringLiteral("0.02")),
         "-filter_complex", "[1:a][2:a]amix=inputs=2:normalize=0[a]", "-map", "0:v", "-map", "[a]", "-c:v", "libx264",
         "-preset", "ultrafast", "-c:a", "aac", "-shortest"});
}

// The state the saved list gives the first sub-job of that kind.
JobState savedStateOf(const QString &list, const QString &kind)
{
    for (const QString &record : QString::fromUtf8(readFile(list)).split(JobListText::separator())) {
        if (JobListText::idAtHead(record).endsWith(kind))
            return Job(record).state();
    }
    return UNINITIALIZED;
}

// Bytes of the raw pictures x264 reads of the clip before it is held: a
// second of them.
constexpr int heldInputBytes = 160 * 96 * 3 / 2 * 25;

} // namespace

class TestRestartedJobs : public EndToEndFixture
{
    Q_OBJECT

public:
    // The real program runs the jobs; a case that stops one does so in a
    // main window of its own on the program's settings.
    TestRestartedJobs()
        : EndToEndFixture({"ffmpeg", "ffprobe", "x264", "mkvmerge", "mkvextract", "mediainfo", "mplayer", "mencoder",
                           "sh", "head", "sleep"},
                          Runs::Window)
    {
    }

private slots:
    void initTestCase();
    void init();
    void jobEndedWithTheProgramFinishesWhenItRunsAgain_data();
    void jobEndedWithTheProgramFinishesWhenItRunsAgain();
    void restoredJobsWaitForTheUserWhateverBecameOfTheKey_data();
    void restoredJobsWaitForTheUserWhateverBecameOfTheKey();
    void stoppedJobKeepsItsStatisticsUntilItIsResetOrRemoved_data();
    void stoppedJobKeepsItsStatisticsUntilItIsResetOrRemoved();
    void jobsFinishInTheTempPathSetBetweenRuns_data();
    void jobsFinishInTheTempPathSetBetweenRuns();
    void failedMuxStartedAgainFinishesWhole_data();
    void failedMuxStartedAgainFinishesWhole();
    void killInTheFinalMuxLeavesTheOutputFolderClean_data();
    void killInTheFinalMuxLeavesTheOutputFolderClean();
    void resultCheckedAfterAKillDuringItsCheck_data();
    void resultCheckedAfterAKillDuringItsCheck();
    void stopDuringTheSecondMuxLeavesTheFirstResult_data();
    void stopDuringTheSecondMuxLeavesTheFirstResult();
    void killDuringTheCorrectionGoesOnWithIt_data();
    void killDuringTheCorrectionGoesOnWithIt();

private:
    // The runs' folders below home, made where missing.
    bool useHome(const QString &home);
    // The settings of the runs; closeWhenDone for the run that finishes.
    bool writeSettings(bool closeWhenDone);
    // An x264 whose pass of that number (0: its one pass) reads a second of
    // its pictures and then waits for ever, once the file go is there (at
    // once without gate); every other call goes to the real x264.
    bool writeHeldX264(int pass, bool gate = true);
    // Runs the program on the first two of three copies of the clip until
    // the first job waits in that pass (begun: x264 has begun writing) and
    // the second is queued, and ends it there with the signal (the tools a
    // kill left are ended too).
    void endWithOneJobInItsPass(const QStringList &inputs, int pass, bool begun, int signal = SIGKILL);
    // The real program queues the job of first.mkv, a copy of the clip, and
    // is ended once the queue with it is saved.
    void queueWithTheProgram();
    // The real program queues the job of input, saves the queue and ends.
    bool queueOnly(const QString &input);
    // Until a process of the held pass, started by the program of that
    // process id, waits for go; false when none came.
    bool heldPassWaits(int pass, qint64 program);
    // Ends the tools the killed program left behind, with all they started.
    void endLeftTools();
    // The known tools for a start with the tools folder first on the search
    // path: its wrappers where such a start finds them.
    bool knowToolsFromThePath();
    // Runs the program started again on another input until it closes at
    // the queue's end; what it printed, and whether it ended whole.
    bool runAgain(const QString &input, QByteArray *said);
    void preloadInto(RunningProgram &program) const
    {
        if (m_preload.isEmpty() && m_programTemp.isEmpty())
            return;
        QProcessEnvironment environment = program.process().processEnvironment();
        if (!m_preload.isEmpty())
            environment.insert(QStringLiteral("LD_PRELOAD"), m_preload);
        if (!m_programTemp.isEmpty())
            environment.insert(QStringLiteral("TMPDIR"), m_programTemp);
        program.process().setProcessEnvironment(environment);
    }
    // Each result of the queue, by name, holds its streams whole.
    void checkResults(const QStringList &names, const QByteArray &said);
    // A home the rows of a case start from: made once, by one end of the
    // program.
    struct SharedEnd
    {
        std::unique_ptr<QTemporaryDir> dir;
        SharedHome::Left left;
    };
    // Makes the home by make (run in a home of its own) on the first call;
    // on every later call puts it back as make left it (SharedHome::putBack).
    void useShared(SharedEnd &shared, const std::function<void()> &make);
    // The home of the end the key's cases share: the program ended once
    // with one job in its pass and one waiting.
    void useTheSharedEnd(const QStringList &inputNames);

    // The folder every run of the case calls home.
    QString m_home;
    SharedEnd m_sharedEnd;
    // The marked input's job as the program queued it, for the cases that
    // run it in a window.
    SharedEnd m_markedQueue;
    // The end of the program that queued a job and never ran it.
    SharedEnd m_waitingEnd;
    QString m_settings;
    QString m_out;
    QString m_temp;
    QString m_tools;
    QString m_go;
    // A library preloaded into every run of the program; empty for none.
    QString m_preload;
    // The TMPDIR every run of the program is given; empty: the test's own.
    QString m_programTemp;
    // x264 in one pass, for cases about the mux, the correction or the
    // seals rather than the passes: two tool starts fewer a job, on every
    // run of the case.
    bool m_onePass = false;
};

void TestRestartedJobs::initTestCase()
{
    if (!prepare() || !TestNeeds::program(__FILE__, __LINE__))
        return;
    QVERIFY(!subtitledClip().isEmpty());
}

void TestRestartedJobs::init()
{
    EndToEndFixture::init();
    m_preload.clear();
    m_programTemp.clear();
    m_onePass = false;
    QVERIFY(useHome(folder().path()));
}

bool TestRestartedJobs::useHome(const QString &home)
{
    m_home = home;
    m_settings = home + QStringLiteral("/config/Vidrax");
    m_out = home + QStringLiteral("/out");
    m_temp = home + QStringLiteral("/temp");
    m_tools = home + QStringLiteral("/tools");
    m_go = home + QStringLiteral("/go");
    return QDir().mkpath(m_out) && QDir().mkpath(m_temp) && QDir().mkpath(m_tools);
}

bool TestRestartedJobs::writeSettings(bool closeWhenDone)
{
    // The run that finishes makes its new job in one pass: the passes a
    // case is about are those of the jobs it restores.
    const QStringList encoding =
        m_onePass || closeWhenDone
            ? QStringList{QStringLiteral("x264Model/encodingTyp=constant rate factor (1-pass)")}
            : QStringList{QStringLiteral("x264Model/encodingTyp=specific filesize/bitrate (2-pass)"),
                          QStringLiteral("x264Model/preferBitrate=false"), QStringLiteral("x264Model/preferTargetSize=true"),
                          QStringLiteral("x264Model/targetSize=1")};
    return ConversionRun::writeDefaults(
        m_settings, ConversionRun::runSettings(m_out, m_temp, closeWhenDone)
                        + QStringList{QStringLiteral("GlobalDataModel/defaultContainer=mkv"),
                                      QStringLiteral("GlobalDataModel/autoPassthroughSubtitle=true"),
                                      QStringLiteral("MainTabModel/audioHandling=auto add (all)")}
                        + encoding);
}

bool TestRestartedJobs::writeHeldX264(int pass, bool gate)
{
    const QByteArray real = QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("x264")));
    const QString wrapper = QDir(m_tools).filePath(QStringLiteral("x264"));
    const QByteArray go = gate ? QFile::encodeName(m_go) : QByteArray("/");
    // With the tools known, the job's encoding calls are the only ones. A
    // wait whose case has ended (its folder gone) ends too, instead of
    // looking for go for good.
    const QByteArray held = pass > 0 ? "*\" --pass " + QByteArray::number(pass) + " \"*)\n" : QByteArray("*)\n");
    return ProgramRun::writeFile(wrapper, "#!/bin/sh\n"
                                          "case \" $* \" in\n"
                                          + held +
                                          "  while [ ! -e '" + go + "' ]; do\n"
                                          "    [ -d '" + QFile::encodeName(m_tools) + "' ] || exit 1\n"
                                          "    sleep 0.05\n"
                                          "  done\n"
                                          "  { head -c " + QByteArray::number(heldInputBytes) + "; exec sleep 100000; } | '"
                                          + real + "' \"$@\"\n"
                                          "  exit $? ;;\n"
                                          "esac\n"
                                          "exec '" + real + "' \"$@\"\n")
           && QFile::setPermissions(wrapper, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

bool TestRestartedJobs::knowToolsFromThePath()
{
    QMap<QString, QString> wrappers;
    for (const QString &name : {QStringLiteral("ffmpeg"), QStringLiteral("mkvmerge"), QStringLiteral("x264")}) {
        const QString wrapper = QDir(m_tools).filePath(name);
        if (QFileInfo::exists(wrapper))
            wrappers.insert(name, wrapper);
    }
    return KnownTools::copyInto(m_home + QStringLiteral("/config"), wrappers);
}

bool TestRestartedJobs::heldPassWaits(int pass, qint64 program)
{
    const QString wrapper = QDir(m_tools).filePath(QStringLiteral("x264"));
    const QString option = pass > 0 ? QStringLiteral("--pass %1").arg(pass) : QString();
    return waitUntil(
        [&] {
            for (const QString &commandLine : ProcessState::descendantsNaming(program, wrapper)) {
                if (commandLine.contains(option))
                    return true;
            }
            return false;
        },
        TestTimeouts::ms(120000));
}

void TestRestartedJobs::queueWithTheProgram()
{
    const QString input = folder().filePath(QStringLiteral("first.mkv"));
    QVERIFY(QFile::copy(subtitledClip(), input));
    QVERIFY(writeSettings(false));
    QVERIFY(queueOnly(input));
}

bool TestRestartedJobs::queueOnly(const QString &input)
{
    RunningProgram queueing(m_home);
    if (!knowToolsFromThePath() || !queueing.start({QStringLiteral("-autoAdd"), QStringLiteral("add"), QStringLiteral("--"), input}))
        return false;
    const QString autosave = m_settings + QStringLiteral("/autosavedJobs.xml");
    if (!waitUntil([&] { return readFile(autosave).contains("analysedInputsOf"); }, TestTimeouts::ms(120000))) {
        qWarning("%s", queueing.console().constData());
        return false;
    }
    queueing.signal(SIGTERM);
    return queueing.waitForEnd(TestTimeouts::ms(20000));
}

void TestRestartedJobs::endWithOneJobInItsPass(const QStringList &inputs, int pass, bool begun, int signal)
{
    for (const QString &input : inputs)
        QVERIFY(QFile::copy(subtitledClip(), input));
    QVERIFY(writeSettings(false));
    QVERIFY(writeHeldX264(pass));
    RunningProgram vidrax(m_home);
    vidrax.putFirstOnPath(m_tools);
    QVERIFY(knowToolsFromThePath());
    QVERIFY(vidrax.start(QStringList{QStringLiteral("-autoAdd"), QStringLiteral("addStart"), QStringLiteral("--")}
                         + inputs.mid(0, 2)));
    const QString autosave = m_settings + QStringLiteral("/autosavedJobs.xml");
    QVERIFY2(heldPassWaits(pass, vidrax.processId()), vidrax.console().constData());
    QVERIFY2(waitUntil([&] { return readFile(autosave).count("analysedInputsOf") == 2; }, TestTimeouts::ms(120000)),
             vidrax.console().constData());
    if (begun) {
        const QString written = pass == 1 ? QStringLiteral(".stats.temp") : QStringLiteral(".264");
        QVERIFY(ProgramRun::writeFile(m_go, ""));
        QVERIFY2(waitUntil([&] { return !filesBeneath(m_temp).filter(written).isEmpty(); }, TestTimeouts::ms(60000)),
                 qPrintable(filesBeneath(m_temp).join(QLatin1Char(' '))));
    }
    vidrax.signal(signal);
    QVERIFY(vidrax.waitForEnd(TestTimeouts::ms(20000)));
    if (signal == SIGKILL)
        endLeftTools();
    QVERIFY(QFile::remove(QDir(m_tools).filePath(QStringLiteral("x264"))));
}

namespace {

// Kills each process with all that runs in its process group.
void killGroupsOf(const QList<qint64> &pids)
{
    for (const qint64 pid : pids) {
        const qint64 group = ProcessState::statField(pid, 5).toLongLong();
        if (group > 1)
            ::kill(-pid_t(group), SIGKILL);
    }
}

} // namespace

void TestRestartedJobs::endLeftTools()
{
    killGroupsOf(RunningProgram::processesWithCommandLine(m_temp).keys());
    QTRY_VERIFY_WITH_TIMEOUT(RunningProgram::processesNaming(m_temp).isEmpty(), TestTimeouts::ms(30000));
    QTRY_VERIFY_WITH_TIMEOUT(RunningProgram::processesNaming(QStringLiteral("sleep 100000")).isEmpty(),
                             TestTimeouts::ms(30000));
}

void TestRestartedJobs::jobEndedWithTheProgramFinishesWhenItRunsAgain_data()
{
    QTest::addColumn<int>("pass");      // the x264 pass at work when the program ends; 0: the job never ran
    QTest::addColumn<int>("signal");    // what ends the program
    QTest::addColumn<QString>("begun"); // what x264 has begun in the temporary folder then
    QTest::newRow("SIGTERM while the first pass encodes") << 1 << int(SIGTERM) << ".stats.temp";
    // Its statistics and their companions are known from the step's claims
    // alone.
    QTest::newRow("SIGKILL while the first pass encodes, before the program saw its files")
        << 1 << int(SIGKILL) << ".stats.temp";
    QTest::newRow("SIGKILL while the second pass encodes") << 2 << int(SIGKILL) << ".264";
    // As an earlier release queued it: the temporary path set in Config
    // itself is the job's temporary folder.
    QTest::newRow("queued by an earlier release, in the temporary path itself") << -1 << int(SIGTERM) << "";
    QTest::newRow("SIGTERM while the job waits, before it ran") << 0 << int(SIGTERM) << "";
}

void TestRestartedJobs::jobEndedWithTheProgramFinishesWhenItRunsAgain()
{
    QFETCH(int, pass);
    QFETCH(int, signal);
    QFETCH(QString, begun);
    // Ended before its job ran, the queue is not about the passes.
    m_onePass = pass <= 0;
    // The rows whose job never ran start from one end of the program that
    // queued it: the earlier release's row, which changes only the list,
    // comes first.
    if (pass <= 0)
        useShared(m_waitingEnd, [this] {
            const QString input = QDir(m_home).filePath(QStringLiteral("first.mkv"));
            QVERIFY(QFile::copy(subtitledClip(), input)
                    && QFile::copy(subtitledClip(), QDir(m_home).filePath(QStringLiteral("second.mkv"))));
            QVERIFY(writeSettings(false));
            RunningProgram vidrax(m_home);
            QVERIFY(knowToolsFromThePath());
            QVERIFY(vidrax.start({QStringLiteral("-autoAdd"), QStringLiteral("add"), QStringLiteral("--"), input}));
            const QString autosave = m_settings + QStringLiteral("/autosavedJobs.xml");
            QVERIFY2(waitUntil([&] { return readFile(autosave).contains("analysedInputsOf"); }, TestTimeouts::ms(120000)),
                     vidrax.console().constData());
            vidrax.signal(SIGTERM);
            QVERIFY(vidrax.waitForEnd(TestTimeouts::ms(20000)));
        });
    if (QTest::currentTestFailed())
        return;
    const QString first = QDir(m_home).filePath(QStringLiteral("first.mkv"));
    const QString second = QDir(m_home).filePath(QStringLiteral("second.mkv"));

    RunningProgram vidrax(m_home);
    if (pass > 0) {
        QVERIFY(QFile::copy(subtitledClip(), first) && QFile::copy(subtitledClip(), second));
        QVERIFY(writeSettings(false));
        QVERIFY(writeHeldX264(pass));
        vidrax.putFirstOnPath(m_tools);
        QVERIFY(knowToolsFromThePath());
        QVERIFY(vidrax.start({QStringLiteral("-autoAdd"), QStringLiteral("addStart"), QStringLiteral("--"), first}));
        QVERIFY2(heldPassWaits(pass, vidrax.processId()), vidrax.console().constData());
        // A killed program has not looked at what x264 begins: it is held
        // before the encoder starts.
        if (signal == SIGKILL)
            QVERIFY(vidrax.stop());
        QVERIFY(ProgramRun::writeFile(m_go, ""));
        QVERIFY2(waitUntil(
                     [&] {
                         for (const QString &name : filesBeneath(m_temp)) {
                             if (name.endsWith(begun))
                                 return true;
                         }
                         return false;
                     },
                     TestTimeouts::ms(60000)),
                 qPrintable(filesBeneath(m_temp).join(QLatin1Char(' '))));
    }
    // The subtitle taken out of the input waits for the job in the
    // temporary folder.
    bool subtitleThere = false;
    for (const QString &name : filesBeneath(m_temp))
        subtitleThere = subtitleThere || name.endsWith(QLatin1String(".srt"));
    QVERIFY2(subtitleThere, qPrintable(filesBeneath(m_temp).join(QLatin1Char(' '))));
    if (pass > 0) {
        vidrax.signal(signal);
        QVERIFY(vidrax.waitForEnd(TestTimeouts::ms(20000)));
        if (signal == SIGKILL)
            endLeftTools();
        QVERIFY(QFile::remove(QDir(m_tools).filePath(QStringLiteral("x264"))));
    }
    if (pass < 0) {
        const QString autosave = m_settings + QStringLiteral("/autosavedJobs.xml");
        const QStringList jobFolders = QDir(m_temp).entryList({QStringLiteral("vidrax-job-*")}, QDir::Dirs);
        QCOMPARE(jobFolders.size(), 1);
        const QString jobFolder = QDir(m_temp).filePath(jobFolders.first());
        QByteArray list = readFile(autosave);
        QVERIFY(list.contains(jobFolder.toUtf8()));
        // A create step's content is stored percent-encoded.
        list.replace(jobFolder.toUtf8(), m_temp.toUtf8())
            .replace(QUrl::toPercentEncoding(jobFolder), QUrl::toPercentEncoding(m_temp));
        // An earlier release's list doesn't say that it records what its
        // jobs read.
        QString text = QString::fromUtf8(list);
        const QRegularExpression readsProof(QStringLiteral("(\"check\":\\[\"[0-9a-f]+\"),\"[0-9a-f]+\"\\]"));
        QCOMPARE(text.count(readsProof), 1);
        list = text.replace(readsProof, QStringLiteral("\\1]")).toUtf8();
        QVERIFY(ProgramRun::writeFile(autosave, list));
        QVERIFY(QDir().rmdir(jobFolder));
    }

    // Started again with the tools as they are, on another input: the queue
    // runs both jobs to their end. The job of an earlier release's list can't
    // show it chose its input: it waits for the user, saying so, and nothing
    // of it runs unattended.
    QByteArray said;
    QVERIFY2(runAgain(second, &said), said.constData());
    QVERIFY2(!said.contains("Refusing"), said.constData());
    QVERIFY2(!said.contains(" leaves "), said.constData());
    if (pass < 0) {
        QVERIFY2(said.contains("Waits for you: the list can't prove job ")
                     && said.contains(" chose " + QDir::toNativeSeparators(first).toUtf8()),
                 said.constData());
        checkResults({QStringLiteral("second.mkv")}, said);
        return;
    }
    checkResults({QStringLiteral("first.mkv"), QStringLiteral("second.mkv")}, said);
    QVERIFY2(filesBeneath(m_temp).isEmpty(), qPrintable(filesBeneath(m_temp).join(QLatin1Char(' '))));
}

bool TestRestartedJobs::runAgain(const QString &input, QByteArray *said)
{
    if (!writeSettings(true))
        return false;
    KnownTools::copyInto(m_home + QStringLiteral("/config"));
    RunningProgram again(m_home);
    preloadInto(again);
    const bool ended =
        again.runToItsEnd({QStringLiteral("-autoAdd"), QStringLiteral("addStart"), QStringLiteral("--"), input}, 240000);
    *said = again.console();
    if (ended && again.process().exitStatus() == QProcess::NormalExit && again.process().exitCode() == 0)
        return true;
    // A failure message is cut short; its console's end says why.
    qWarning("the program started again %s (exit code %d):\n%s", ended ? "ended" : "did not end", again.process().exitCode(),
             said->right(6000).constData());
    return false;
}

void TestRestartedJobs::checkResults(const QStringList &names, const QByteArray &said)
{
    QCOMPARE(namesIn(m_out), names);
    for (const QString &name : names) {
        const QJsonObject probe = TestMedia::probe(QDir(m_out).filePath(name));
        QCOMPARE(ConversionRun::streamsOf(probe, QStringLiteral("video")).size(), 1);
        QCOMPARE(ConversionRun::streamsOf(probe, QStringLiteral("audio")).size(), 1);
        QCOMPARE(ConversionRun::describe(probe, QStringLiteral("subtitle")).size(), 1);
        QVERIFY2(qAbs(ConversionRun::formatDuration(probe) - 2.0) < 0.1, said.constData());
    }
}

void TestRestartedJobs::restoredJobsWaitForTheUserWhateverBecameOfTheKey_data()
{
    QTest::addColumn<QString>("key");    // what became of the key of the seals while the program was ended
    QTest::addColumn<QString>("reason"); // what the one notice says of it
    QTest::newRow("removed") << "missing" << "was not there";
    QTest::newRow("made readable by others") << "644" << "can be read or written by others (mode 644)";
    QTest::newRow("replaced by another settings folder's") << "otherFolder" << "was made for the settings folder";
}

// The program dies with one job running and one waiting, and what seals
// their records is gone: the key was removed, opened to others or replaced by
// another settings folder's. Started again, the program says once that the
// files of the saved queue prove nothing, and why; those files stay as they
// are. Nothing proves either job chose the film it reads: each waits for the
// user, naming the film, and the job queued now runs to its end.
void TestRestartedJobs::restoredJobsWaitForTheUserWhateverBecameOfTheKey()
{
    QFETCH(QString, key);
    QFETCH(QString, reason);
    const QStringList inputNames{QStringLiteral("first.mkv"), QStringLiteral("second.mkv"), QStringLiteral("third.mkv")};
    // The seals are the case, not the passes: x264 encodes in one.
    m_onePass = true;
    // What became of the key is the case, not how the program ended: the
    // rows start again on one end.
    useTheSharedEnd(inputNames);
    if (QTest::currentTestFailed())
        return;
    QStringList inputs;
    for (const QString &name : inputNames)
        inputs << QDir(m_home).filePath(name);
    const QMap<QString, QByteArray> left = m_sharedEnd.left.temp;
    QVERIFY2(left.size() >= 3, qPrintable(QStringList(left.keys()).join(QLatin1Char(' '))));

    const QString keyFile = m_settings + QStringLiteral("/jobFiles.key");
    if (key == QLatin1String("missing")) {
        QVERIFY(QFile::remove(keyFile));
    } else if (key == QLatin1String("644")) {
        QVERIFY(QFile::setPermissions(keyFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                   | QFileDevice::ReadOther));
    } else {
        const QString otherKey = folder().filePath(QStringLiteral("other/jobFiles.key"));
        QVERIFY(QDir().mkpath(QFileInfo(otherKey).path()));
        QVERIFY(!JobFileRecord::useProofKeyFile(otherKey).isEmpty());
        QVERIFY(QFile::remove(keyFile) && QFile::copy(otherKey, keyFile));
    }

    QByteArray said;
    QVERIFY2(runAgain(inputs.at(2), &said), said.constData());
    const int notices = ProgramRun::countOutsideRunSummary(said, "prove nothing");
    QVERIFY2(notices == 1 && said.contains(reason.toUtf8()), said.constData());
    for (const QString &held : inputs.mid(0, 2))
        QVERIFY2(said.contains("Waits for you: the list can't prove job ")
                     && said.contains(" chose " + QDir::toNativeSeparators(held).toUtf8()),
                 said.constData());
    checkResults({QStringLiteral("third.mkv")}, said);
    // What nothing proves the jobs' stays as it was; nothing else is left.
    QStringList names = filesBeneath(m_temp);
    QCOMPARE(names, QStringList(left.keys()));
    for (auto it = left.cbegin(); it != left.cend(); ++it)
        QVERIFY2(readFile(QDir(m_temp).filePath(it.key())) == it.value(), qPrintable(it.key()));
}

void TestRestartedJobs::useShared(SharedEnd &shared, const std::function<void()> &make)
{
    if (shared.dir) {
        QVERIFY(useHome(shared.dir->path()));
        QString problem;
        QVERIFY2(SharedHome::putBack(shared.left, m_settings, m_out, m_temp, &problem), qPrintable(problem));
        return;
    }
    auto home = std::make_unique<QTemporaryDir>();
    QVERIFY(home->isValid() && useHome(home->path()));
    make();
    if (QTest::currentTestFailed())
        return;
    shared.left = SharedHome::take(m_settings, m_temp);
    shared.dir = std::move(home);
}

void TestRestartedJobs::useTheSharedEnd(const QStringList &inputNames)
{
    useShared(m_sharedEnd, [&] {
        QStringList inputs;
        for (const QString &name : inputNames)
            inputs << QDir(m_home).filePath(name);
        endWithOneJobInItsPass(inputs, 0, false);
    });
}

void TestRestartedJobs::stoppedJobKeepsItsStatisticsUntilItIsResetOrRemoved_data()
{
    QTest::addColumn<QString>("then"); // what the user does with the stopped job
    QTest::newRow("stopped in the second pass") << "";
    QTest::newRow("stopped in the second pass, then reset") << "reset";
    QTest::newRow("stopped in the second pass, then removed") << "remove";
}

// The job the real program queued from its input runs in the queue of a main
// window on the same settings and is stopped in its second pass: the first
// pass's statistics stay, for the pass run again reads them, and so do the
// sound and subtitle the muxer reads; what the second pass began goes. Reset,
// the job runs again from its start: all that its steps wrote goes, the
// subtitle the program made for it stays; removed, nothing of it stays.
void TestRestartedJobs::stoppedJobKeepsItsStatisticsUntilItIsResetOrRemoved()
{
    QFETCH(QString, then);
    queueWithTheProgram();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(writeHeldX264(2, false));
    QTime started = QTime::currentTime();
    auto window = makeRealToolMainWindow(started, m_settings, m_temp);
    QVERIFY(window);
    window->globalModel()->setValue(QStringLiteral("x264"), QDir(m_tools).filePath(QStringLiteral("x264")));
    window->loadAutosavedJobs();
    JobManager *manager = window->jobManager();
    QTRY_VERIFY_WITH_TIMEOUT(!manager->jobIds().isEmpty(), TestTimeouts::ms(10000));
    const QString parent = Job::parentIdOf(manager->jobIds().first());
    window->startJobs();
    QVERIFY(heldPassWaits(2, QCoreApplication::applicationPid()));
    QTRY_VERIFY_WITH_TIMEOUT(!filesBeneath(m_temp).filter(QStringLiteral(".264")).isEmpty(), TestTimeouts::ms(30000));
    MessageRecorder said;
    manager->stopJobs({parent});
    QTRY_VERIFY_WITH_TIMEOUT(RunningProgram::processesNaming(m_temp).isEmpty(), TestTimeouts::ms(20000));
    QTRY_VERIFY_WITH_TIMEOUT(filesBeneath(m_temp).filter(QStringLiteral(".264")).isEmpty(), TestTimeouts::ms(10000));
    // The sound and statistics it keeps are no riddle: the console says what
    // stays, in words, and how it goes.
    const QStringList kept = said.containing(CONSOLE, QStringLiteral("Job %1 is stopped and keeps").arg(parent));
    QCOMPARE(kept.size(), 1);
    for (const char *kind : {"the statistics of the first pass", "the intermediate sound", "an intermediate subtitle",
                             "Reset or Remove on the Jobs tab deletes them"})
        QVERIFY2(kept.first().contains(QLatin1String(kind)), qPrintable(kept.first()));
    const auto endingWith = [this](const QString &end) { return filesBeneath(m_temp).filter(QRegularExpression(QRegularExpression::escape(end) + QLatin1Char('$'))); };
    QCOMPARE(endingWith(QStringLiteral(".stats")).size(), 1);
    QCOMPARE(endingWith(QStringLiteral(".stats.mbtree")).size(), 1);
    QCOMPARE(endingWith(QStringLiteral(".mka")).size(), 1);
    QCOMPARE(endingWith(QStringLiteral(".srt")).size(), 1);
    QCOMPARE(filesBeneath(m_temp).size(), 4);
    if (then == QLatin1String("reset")) {
        manager->resetJobs({parent}, false);
        QCOMPARE(filesBeneath(m_temp), endingWith(QStringLiteral(".srt")));
        QCOMPARE(filesBeneath(m_temp).size(), 1);
    } else if (then == QLatin1String("remove")) {
        manager->removeJobs(QStringList{parent});
        QVERIFY2(filesBeneath(m_temp).isEmpty(), qPrintable(filesBeneath(m_temp).join(QLatin1Char(' '))));
    }
    window.reset();
}

// The program ends with one job in a pass and one waiting; before it starts
// again, Config's temporary path is changed to a new folder. Both jobs finish
// whole, the waiting one in the new path, and nothing of either is left in
// the old path.
void TestRestartedJobs::jobsFinishInTheTempPathSetBetweenRuns_data()
{
    QTest::addColumn<int>("pass");   // the pass the first job is in when the program ends
    QTest::addColumn<int>("signal"); // what ends the program
    // Either way the first job runs again from its start, nothing of its
    // left in its folder: both jobs move to the new path.
    QTest::newRow("SIGKILL in the first pass") << 1 << int(SIGKILL);
    QTest::newRow("SIGTERM in the second pass") << 2 << int(SIGTERM);
}

void TestRestartedJobs::jobsFinishInTheTempPathSetBetweenRuns()
{
    QFETCH(int, pass);
    QFETCH(int, signal);
    const QStringList inputs{folder().filePath(QStringLiteral("first.mkv")), folder().filePath(QStringLiteral("second.mkv")),
                             folder().filePath(QStringLiteral("third.mkv"))};
    endWithOneJobInItsPass(inputs, pass, true, signal);
    if (QTest::currentTestFailed())
        return;
    // Both subtitles are in the old path, and after a kill both jobs'
    // folders. An end the program saw took the waiting job's empty folder;
    // the running job's, emptied for its restart, mostly stays, and now and
    // then (a loaded machine) goes with the end too: either way the job
    // runs again from its start, in a folder made for it.
    const QString oldTemp = m_temp;
    QVERIFY2(filesBeneath(oldTemp).filter(QStringLiteral(".srt")).size() == 2,
             qPrintable(filesBeneath(oldTemp).join(QLatin1Char(' '))));
    const int jobFolders = QDir(oldTemp).entryList({QStringLiteral("vidrax-job-*")}, QDir::Dirs).size();
    if (signal == SIGKILL)
        QCOMPARE(jobFolders, 2);
    else
        QVERIFY2(jobFolders <= 1, qPrintable(namesIn(oldTemp).join(QLatin1Char(' '))));

    m_temp = folder().filePath(QStringLiteral("temp2"));
    QVERIFY(QDir().mkpath(m_temp));
    QByteArray said;
    QVERIFY2(runAgain(inputs.at(2), &said), said.constData());
    QVERIFY2(!said.contains("Refusing"), said.constData());
    QVERIFY2(!said.contains("failed"), said.constData());
    QVERIFY2(ProgramRun::countOutsideRunSummary(said, "the temporary folder set in Config changed since it was queued") == 2,
             said.constData());
    checkResults({QStringLiteral("first.mkv"), QStringLiteral("second.mkv"), QStringLiteral("third.mkv")}, said);
    QVERIFY2(namesIn(oldTemp).isEmpty(), qPrintable(namesIn(oldTemp).join(QLatin1Char(' '))));
    QVERIFY2(filesBeneath(m_temp).isEmpty(), qPrintable(filesBeneath(m_temp).join(QLatin1Char(' '))));
}

void TestRestartedJobs::failedMuxStartedAgainFinishesWhole_data()
{
    QTest::addColumn<QString>("then"); // what becomes of the failed job before it is started again
    QTest::newRow("started again") << "";
    QTest::newRow("reset, then started again") << "reset";
    // No step of the job makes it again: the job says it can't run.
    QTest::newRow("the subtitle made for it gone, then started again") << "subtitle gone";
}

// The job the real program queued runs in a main window, and its mux fails
// once: the failure takes what the pass and the extraction had written.
// Started again (or reset and started), it runs again from the first step
// whose files are gone and finishes whole.
void TestRestartedJobs::failedMuxStartedAgainFinishesWhole()
{
    QFETCH(QString, then);
    // The mux is the case, not the passes: x264 encodes in one.
    m_onePass = true;
    queueWithTheProgram();
    if (QTest::currentTestFailed())
        return;
    // An mkvmerge whose mux fails while the file fail is there (the tool,
    // confined to the job's folders, can't remove it itself).
    const QString failOnce = folder().filePath(QStringLiteral("fail"));
    QVERIFY(ProgramRun::writeFile(failOnce, ""));
    const QString wrapper = QDir(m_tools).filePath(QStringLiteral("mkvmerge"));
    const QByteArray real = QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("mkvmerge")));
    QVERIFY(ProgramRun::writeFile(wrapper, "#!/bin/sh\n"
                                           "case \" $* \" in\n"
                                           "*\" -o \"*|*\" --output \"*)\n"
                                           "  if [ -e '" + QFile::encodeName(failOnce) + "' ]; then\n"
                                           "    echo 'Error: failed on purpose'; exit 2\n"
                                           "  fi ;;\n"
                                           "esac\n"
                                           "exec '" + real + "' \"$@\"\n"));
    QVERIFY(QFile::setPermissions(wrapper, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    QTime started = QTime::currentTime();
    auto window = makeRealToolMainWindow(started, m_settings, m_temp);
    QVERIFY(window);
    window->globalModel()->setValue(QStringLiteral("mkvmerge"), wrapper);
    window->loadAutosavedJobs();
    JobManager *manager = window->jobManager();
    QTRY_VERIFY_WITH_TIMEOUT(!manager->jobIds().isEmpty(), TestTimeouts::ms(10000));
    const QString parent = Job::parentIdOf(manager->jobIds().first());
    QSignalSpy ended(manager, &JobManager::jobEnded);
    window->startJobs();
    QVERIFY(ended.wait(TestTimeouts::ms(240000)));
    QCOMPARE(ended.first().at(1).value<JobState>(), CRASHED);
    QVERIFY(QFile::remove(failOnce));
    QVERIFY(!QFileInfo::exists(QDir(m_out).filePath(QStringLiteral("first.mkv"))));
    if (then == QLatin1String("reset"))
        manager->resetJobs({parent}, false);
    if (then == QLatin1String("subtitle gone")) {
        const QStringList subtitles = filesBeneath(m_temp).filter(QRegularExpression(QStringLiteral("\\.srt$")));
        QCOMPARE(subtitles.size(), 1);
        const QString subtitle = QDir(m_temp).filePath(subtitles.first());
        QVERIFY(QFile::remove(subtitle));
        MessageRecorder messages;
        manager->startJobs({parent});
        QVERIFY(manager->runningParents().isEmpty());
        const QStringList said = messages.containing(CONSOLE, QStringLiteral("Job %1 can't run again").arg(parent));
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.first().contains(subtitle), qPrintable(said.first()));
        // Its row says so too: not started, and why.
        const QList<QTreeWidgetItem *> rows =
            window->jobTab()->jobTree()->findItems(parent, Qt::MatchExactly, JobTreeRows::IdColumn);
        QCOMPARE(rows.size(), 1);
        const QString row = rows.first()->text(JobTreeRows::CallColumn);
        QVERIFY2(row.contains(QStringLiteral("can't run again")) && row.contains(QDir::toNativeSeparators(subtitle))
                     && row.contains(QStringLiteral("is not started")),
                 qPrintable(row));
        window.reset();
        return;
    }
    ended.clear();
    manager->startJobs({parent});
    QVERIFY(ended.wait(TestTimeouts::ms(240000)));
    QCOMPARE(ended.first().at(1).value<JobState>(), FINISHED);
    checkResults({QStringLiteral("first.mkv")}, QByteArray());
    window.reset();
    QVERIFY2(filesBeneath(m_temp).isEmpty(), qPrintable(filesBeneath(m_temp).join(QLatin1Char(' '))));
}

void TestRestartedJobs::killInTheFinalMuxLeavesTheOutputFolderClean_data()
{
    QTest::addColumn<bool>("begun");     // the muxer has begun its output in the working folder
    QTest::addColumn<bool>("noRenameFlags"); // the file system refuses the flags of a rename (NFS, FUSE)
    QTest::newRow("killed before the muxer wrote") << false << false;
    QTest::newRow("killed while the muxer writes") << true << false;
    QTest::newRow("killed while the muxer writes, no rename flags") << true << true;
}

// The program is killed while the final mux writes into its working folder
// beside the output; started again, the job runs from its start and puts its
// result in place, and nothing else is left in the output folder. Where the
// file system takes no flags for a rename, the result goes into place all the
// same.
void TestRestartedJobs::killInTheFinalMuxLeavesTheOutputFolderClean()
{
    m_onePass = true;
    QFETCH(bool, begun);
    QFETCH(bool, noRenameFlags);
    if (noRenameFlags) {
        m_preload = qEnvironmentVariable("VIDRAX_RENAME_FLAGS_STUB");
        QVERIFY2(QFileInfo(m_preload).isFile(), "VIDRAX_RENAME_FLAGS_STUB names no stub library");
    }
    const QString first = folder().filePath(QStringLiteral("first.mkv"));
    const QString second = folder().filePath(QStringLiteral("second.mkv"));
    QVERIFY(QFile::copy(subtitledClip(), first) && QFile::copy(subtitledClip(), second));
    QVERIFY(writeSettings(false));
    // An mkvmerge whose mux (begun, or not yet) waits for ever; every other
    // call goes to the real one.
    const QString wrapper = QDir(m_tools).filePath(QStringLiteral("mkvmerge"));
    const QByteArray real = QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("mkvmerge")));
    QVERIFY(ProgramRun::writeFile(wrapper, "#!/bin/sh\n"
                                           "out=; previous=\n"
                                           "for argument in \"$@\"; do\n"
                                           "  [ \"$previous\" = -o ] && out=$argument\n"
                                           "  previous=$argument\n"
                                           "done\n"
                                           "if [ -n \"$out\" ]; then\n"
                                           + QByteArray(begun ? "  head -c 65536 /dev/zero > \"$out\"\n" : "")
                                           + "  sleep 100000\n"
                                           "  exit 1\n"
                                           "fi\n"
                                           "exec '" + real + "' \"$@\"\n"));
    QVERIFY(QFile::setPermissions(wrapper, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    RunningProgram vidrax(folder().path());
    vidrax.putFirstOnPath(m_tools);
    QVERIFY(knowToolsFromThePath());
    preloadInto(vidrax);
    QVERIFY(vidrax.start({QStringLiteral("-autoAdd"), QStringLiteral("addStart"), QStringLiteral("--"), first}));
    QVERIFY2(waitUntil(
                 [&] {
                     for (const QString &commandLine : ProcessState::descendantsNaming(vidrax.processId(), wrapper)) {
                         if (commandLine.contains(QLatin1String(" -o ")))
                             return true;
                     }
                     return false;
                 },
                 TestTimeouts::ms(120000)),
             vidrax.console().constData());
    const QStringList working = QDir(m_out).entryList({QStringLiteral(".vidrax-work-*")}, QDir::Dirs | QDir::Hidden);
    QCOMPARE(working.size(), 1);
    const QString begunFile = QDir(m_out).filePath(working.first() + QStringLiteral("/first.mkv"));
    if (begun)
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(begunFile).size(), qint64(65536), TestTimeouts::ms(30000));
    else
        QCOMPARE(namesIn(QDir(m_out).filePath(working.first())), QStringList());
    vidrax.signal(SIGKILL);
    QVERIFY(vidrax.waitForEnd(TestTimeouts::ms(20000)));
    endLeftTools();
    QVERIFY(QFile::remove(wrapper));

    QByteArray said;
    QVERIFY2(runAgain(second, &said), said.constData());
    QVERIFY2(!said.contains("Refusing"), said.constData());
    checkResults({QStringLiteral("first.mkv"), QStringLiteral("second.mkv")}, said);
    QVERIFY2(filesBeneath(m_temp).isEmpty(), qPrintable(filesBeneath(m_temp).join(QLatin1Char(' '))));
}

void TestRestartedJobs::resultCheckedAfterAKillDuringItsCheck_data()
{
    QTest::addColumn<QString>("tool");    // the tool of the check that is held
    QTest::addColumn<QString>("pattern"); // its arguments then, as sh's case reads " $* "; <out> the output folder
    // Its probe of the result runs as the result is put in place.
    QTest::newRow("SIGKILL while the result is probed") << "ffprobe" << "*\"<out>/\"*";
    QTest::newRow("SIGKILL while the check decodes the result") << "ffmpeg" << "*\" -copyts \"*\"<out>/\"*";
}

// The program is killed while the result of the job's muxing is checked: the
// list it saved shows the muxing step still running, not finished, so the
// program started again runs the job again, and checks its result, before
// the job ends; nothing of the first run is in the way.
void TestRestartedJobs::resultCheckedAfterAKillDuringItsCheck()
{
    m_onePass = true;
    QFETCH(QString, tool);
    QFETCH(QString, pattern);
    const QString first = folder().filePath(QStringLiteral("first.mkv"));
    const QString second = folder().filePath(QStringLiteral("second.mkv"));
    QVERIFY(QFile::copy(subtitledClip(), first) && QFile::copy(subtitledClip(), second));
    QVERIFY(writeSettings(false));
    // The check's tools come with ffmpeg: the one found first on the path,
    // and its ffprobe beside it. The held call waits (it may write nothing:
    // it is shown by its command line).
    for (const QString &name : {QStringLiteral("ffmpeg"), QStringLiteral("ffprobe")}) {
        const QByteArray real = QFile::encodeName(QStandardPaths::findExecutable(name));
        const QString wrapper = QDir(m_tools).filePath(name);
        QByteArray script = "#!/bin/sh\n";
        if (name == tool) {
            script += "case \" $* \" in\n" + QString(pattern).replace(QStringLiteral("<out>"), m_out).toUtf8()
                      + ") sleep 100000; exit 1 ;;\nesac\n";
        }
        script += "exec '" + real + "' \"$@\"\n";
        QVERIFY(ProgramRun::writeFile(wrapper, script));
        QVERIFY(QFile::setPermissions(wrapper, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }
    // The program's temporary path is watched: what the check leaves there
    // when it is killed goes at the next start.
    m_programTemp = folder().filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(m_programTemp));
    RunningProgram vidrax(folder().path());
    vidrax.putFirstOnPath(m_tools);
    QVERIFY(knowToolsFromThePath());
    preloadInto(vidrax);
    QVERIFY(vidrax.start({QStringLiteral("-autoAdd"), QStringLiteral("addStart"), QStringLiteral("--"), first}));
    const QString wrapper = QDir(m_tools).filePath(tool);
    // Among the given processes; while the program runs, its own.
    const auto heldCalls = [&](const QMap<qint64, QString> &calls) {
        QList<qint64> found;
        for (auto it = calls.cbegin(); it != calls.cend(); ++it) {
            if (it.value().contains(m_out + QLatin1Char('/')))
                found << it.key();
        }
        return found;
    };
    const auto anyHeldCalls = [&] { return heldCalls(RunningProgram::processesWithCommandLine(wrapper)); };
    QVERIFY2(waitUntil([&] { return !heldCalls(ProcessState::descendantsNaming(vidrax.processId(), wrapper)).isEmpty(); },
                       TestTimeouts::ms(180000)),
             vidrax.console().constData());
    // The result stands in place while it is checked; the list on disk
    // shows its step running.
    QVERIFY(QFileInfo::exists(QDir(m_out).filePath(QStringLiteral("first.mkv"))));
    const QString autosave = m_settings + QStringLiteral("/autosavedJobs.xml");
    QVERIFY2(waitUntil([&] { return savedStateOf(autosave, QStringLiteral("_muxing")) == STARTED; },
                             TestTimeouts::ms(10000)),
             qPrintable(jobStateName(savedStateOf(autosave, QStringLiteral("_muxing")))));
    vidrax.signal(SIGKILL);
    QVERIFY(vidrax.waitForEnd(TestTimeouts::ms(20000)));
    killGroupsOf(anyHeldCalls());
    QTRY_VERIFY_WITH_TIMEOUT(anyHeldCalls().isEmpty(), TestTimeouts::ms(30000));
    endLeftTools();
    QVERIFY(QFile::remove(QDir(m_tools).filePath(QStringLiteral("ffmpeg"))));
    QVERIFY(QFile::remove(QDir(m_tools).filePath(QStringLiteral("ffprobe"))));
    // Killed while it decodes, the check leaves its folder; a stranger's
    // folder of that name pattern stays whatever becomes of it.
    const QStringList left = namesIn(m_programTemp).filter(QStringLiteral("vidrax-check-"));
    QCOMPARE(left.size(), tool == QLatin1String("ffmpeg") ? 1 : 0);
    const QString stranger = QDir(m_programTemp).filePath(QStringLiteral("vidrax-check-abcdef"));
    QVERIFY(QDir().mkpath(stranger) && ProgramRun::writeFile(QDir(stranger).filePath(QStringLiteral("a0")), "mine"));

    QByteArray said;
    QVERIFY2(runAgain(second, &said), said.constData());
    QVERIFY2(said.contains("was running when Vidrax ended; it waits to run again"), said.constData());
    QVERIFY2(!said.contains("Refusing"), said.constData());
    checkResults({QStringLiteral("first.mkv"), QStringLiteral("second.mkv")}, said);
    QVERIFY2(filesBeneath(m_temp).isEmpty(), qPrintable(filesBeneath(m_temp).join(QLatin1Char(' '))));
    QCOMPARE(namesIn(m_programTemp).filter(QStringLiteral("vidrax-check-")), QStringList{QStringLiteral("vidrax-check-abcdef")});
    QCOMPARE(readFile(QDir(stranger).filePath(QStringLiteral("a0"))), QByteArray("mine"));
}

void TestRestartedJobs::stopDuringTheSecondMuxLeavesTheFirstResult_data()
{
    QTest::addColumn<QString>("then"); // what the user does with the stopped job
    QTest::newRow("stopped in the second mux") << "";
    // It is the job's: it goes with the job.
    QTest::newRow("stopped in the second mux, then removed") << "remove";
}

// The job the real program queued from a marked input runs in the queue of
// a main window, with a muxer that puts the sound 400 ms late: the check
// finds it and the job muxes again, and is stopped while it does. The first
// result stays in place as it was, whole, also once the window is gone;
// removed, the job takes it along.
void TestRestartedJobs::stopDuringTheSecondMuxLeavesTheFirstResult()
{
    m_onePass = true;
    QFETCH(QString, then);
    // Each row runs the job as the program queued it: the queue is made
    // once. Its input has no subtitle, so the queue leaves no file in the
    // temporary folder that a row could take.
    useShared(m_markedQueue, [this] {
        const QString clip = markedClip();
        QVERIFY(!clip.isEmpty() && QFile::copy(clip, QDir(m_home).filePath(QStringLiteral("first.mkv"))));
        QVERIFY(writeSettings(false));
        QVERIFY(queueOnly(QDir(m_home).filePath(QStringLiteral("first.mkv"))));
    });
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(m_markedQueue.left.temp.size(), 0);
    const QString muxer = QDir(m_tools).filePath(QStringLiteral("mkvmerge"));
    QVERIFY(LateMuxer::write(muxer, m_go));
    QTime started = QTime::currentTime();
    auto window = makeRealToolMainWindow(started, m_settings, m_temp);
    QVERIFY(window);
    window->globalModel()->setValue(QStringLiteral("mkvmerge"), muxer);
    window->loadAutosavedJobs();
    JobManager *manager = window->jobManager();
    QTRY_VERIFY_WITH_TIMEOUT(!manager->jobIds().isEmpty(), TestTimeouts::ms(10000));
    const QString parent = Job::parentIdOf(manager->jobIds().first());
    window->startJobs();
    QTRY_VERIFY_WITH_TIMEOUT(LateMuxer::secondRunBegun(m_temp), TestTimeouts::ms(120000));
    const QString result = QDir(m_out).filePath(QStringLiteral("first.mkv"));
    const QByteArray first = readFile(result);
    QVERIFY(!first.isEmpty());
    manager->stopJobs({parent});
    QTRY_VERIFY_WITH_TIMEOUT(RunningProgram::processesNaming(m_temp).isEmpty(), TestTimeouts::ms(20000));
    // Nothing of the second mux is left; the first result is as it was.
    QTRY_COMPARE_WITH_TIMEOUT(namesIn(m_out), QStringList{QStringLiteral("first.mkv")}, TestTimeouts::ms(10000));
    QVERIFY(readFile(result) == first);
    if (then == QLatin1String("remove")) {
        manager->removeJobs(QStringList{parent});
        QVERIFY2(namesIn(m_out).isEmpty(), qPrintable(namesIn(m_out).join(QLatin1Char(' '))));
    }
    window.reset();
    // The window gone, the stopped job is kept for the next start as it
    // was: its first result stays.
    if (then.isEmpty())
        QVERIFY(readFile(result) == first);
}

void TestRestartedJobs::killDuringTheCorrectionGoesOnWithIt_data()
{
    QTest::addColumn<bool>("inTheCheck"); // killed while what was muxed again is checked, else while it is muxed
    QTest::addColumn<int>("signal");      // what ends the program
    QTest::newRow("SIGKILL during the second mux") << false << int(SIGKILL);
    QTest::newRow("SIGKILL while the second mux's result is checked") << true << int(SIGKILL);
    // Closed as at a logout: the job is saved as a kill leaves it.
    QTest::newRow("SIGTERM during the second mux") << false << int(SIGTERM);
    QTest::newRow("SIGTERM while the second mux's result is checked") << true << int(SIGTERM);
}

// A marked input converted with a muxer that puts the sound 400 ms late:
// the check finds it and the job muxes again with the sound moved, and the
// program is killed (or closed) while it does, or while what it muxed again
// is probed. The saved list carries the plan; started again, the program
// goes on with the correction (the muxer runs once more, no earlier step
// does), and the result is in sync at every marker, the first result kept
// until then.
void TestRestartedJobs::killDuringTheCorrectionGoesOnWithIt()
{
    m_onePass = true;
    QFETCH(bool, inTheCheck);
    QFETCH(int, signal);
    const QString input = folder().filePath(QStringLiteral("first.mkv"));
    const QString clip = markedClip();
    QVERIFY(!clip.isEmpty() && QFile::copy(clip, input));
    QVERIFY(writeSettings(false));
    QVERIFY(LateMuxer::write(QDir(m_tools).filePath(QStringLiteral("mkvmerge")), m_go));
    // Held in the check: its probe of what was muxed again, in the working
    // folder beside the output. The check's tools come with ffmpeg: the one
    // found first on the path, and its ffprobe beside it.
    const QString prober = QDir(m_tools).filePath(QStringLiteral("ffprobe"));
    const auto wrap = [this](const QString &tool, const QByteArray &held) {
        const QByteArray real = QFile::encodeName(QStandardPaths::findExecutable(tool));
        const QString wrapper = QDir(m_tools).filePath(tool);
        return ProgramRun::writeFile(wrapper, "#!/bin/sh\n" + held + "exec '" + real + "' \"$@\"\n")
               && QFile::setPermissions(wrapper, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    };
    if (inTheCheck) {
        QVERIFY(ProgramRun::writeFile(m_go, ""));
        QVERIFY(wrap(QStringLiteral("ffmpeg"), QByteArray()));
        QVERIFY(wrap(QStringLiteral("ffprobe"), "case \" $* \" in\n*\"" + QFile::encodeName(m_out)
                                                    + "/.vidrax-work-\"*) sleep 100000; exit 1 ;;\nesac\n"));
    }
    RunningProgram vidrax(folder().path());
    vidrax.putFirstOnPath(m_tools);
    QVERIFY(knowToolsFromThePath());
    QVERIFY(vidrax.start({QStringLiteral("-autoAdd"), QStringLiteral("addStart"), QStringLiteral("--"), input}));
    // Once the program has ended, wherever they are.
    const auto heldProbes = [&] { return RunningProgram::processesWithCommandLine(prober).keys(); };
    const auto probeHeld = [&] { return !ProcessState::descendantsNaming(vidrax.processId(), prober).isEmpty(); };
    QVERIFY2(waitUntil([&] { return inTheCheck ? probeHeld() : LateMuxer::secondRunBegun(m_temp); },
                             TestTimeouts::ms(180000)),
             vidrax.console().constData());
    const QString autosave = m_settings + QStringLiteral("/autosavedJobs.xml");
    QVERIFY2(waitUntil([&] { return readFile(autosave).contains("correctionShifts=0:-"); }, TestTimeouts::ms(10000)),
             vidrax.console().constData());
    const QString result = QDir(m_out).filePath(QStringLiteral("first.mkv"));
    QVERIFY(QFileInfo(result).isFile());
    QString parent;
    for (const QString &record : QString::fromUtf8(readFile(autosave)).split(JobListText::separator())) {
        if (JobListText::idAtHead(record).endsWith(QLatin1String("_muxing")))
            parent = Job::parentIdOf(JobListText::idAtHead(record));
    }
    QVERIFY(!parent.isEmpty());
    vidrax.signal(signal);
    QVERIFY(vidrax.waitForEnd(TestTimeouts::ms(20000)));
    killGroupsOf(heldProbes());
    endLeftTools();
    // Killed or closed, the saved list shows the muxing step under way
    // with its plan, and the first result is in place.
    QCOMPARE(savedStateOf(autosave, QStringLiteral("_muxing")), STARTED);
    QVERIFY(readFile(autosave).contains("correctionShifts=0:-"));
    QVERIFY(QFileInfo(result).isFile());
    // The next run takes the tools where this one found them.
    if (inTheCheck)
        QVERIFY(wrap(QStringLiteral("ffprobe"), QByteArray()));
    QVERIFY(ProgramRun::writeFile(m_go, ""));

    // The same muxer runs the correction again (its third run puts the sound
    // late as every run does, and the call moves it back); a second input's
    // job, which starts the queue, is muxed twice.
    const QString second = folder().filePath(QStringLiteral("second.mkv"));
    QVERIFY(QFile::copy(clip, second));
    // The tools as the first run found them, the muxer on the path first.
    QVERIFY(writeSettings(true));
    RunningProgram again(folder().path());
    again.putFirstOnPath(m_tools);
    QVERIFY(again.runToItsEnd({QStringLiteral("-autoAdd"), QStringLiteral("addStart"), QStringLiteral("--"), second},
                              240000));
    const QByteArray said = again.console();
    QVERIFY2(again.process().exitStatus() == QProcess::NormalExit && again.process().exitCode() == 0,
             qPrintable(QStringLiteral("exit %1 (%2)\n").arg(again.process().exitCode()).arg(again.process().exitStatus())
                        + QString::fromUtf8(said)));
    QVERIFY2(said.contains("Job " + parent.toUtf8() + " was muxing its result again to mend its sync when Vidrax ended; "
                           "it goes on from there"),
             said.constData());
    QVERIFY2(said.contains("Job " + parent.toUtf8() + " finished!"), said.constData());
    QVERIFY2(!said.contains(parent.toUtf8() + "_01_") && !said.contains("Refusing"), said.constData());
    // Run again from its start, the job would have muxed twice more.
    QStringList runs;
    QDirIterator counts(m_temp, {QStringLiteral("muxer-runs")}, QDir::Files, QDirIterator::Subdirectories);
    while (counts.hasNext())
        runs << QString::fromUtf8(readFile(counts.next()).trimmed());
    runs.sort();
    // Killed while its result was checked, the corrected mux may have been
    // whole already: then only its check runs again, and the muxer not.
    if (inTheCheck && runs == QStringList({QStringLiteral("2"), QStringLiteral("2")}))
        QVERIFY2(said.contains("first.mkv was muxed again with the sound moved: it is in sync"), said.constData());
    else
        QCOMPARE(runs, QStringList({QStringLiteral("2"), QStringLiteral("3")}));
    QCOMPARE(namesIn(m_out), QStringList({QStringLiteral("first.mkv"), QStringLiteral("second.mkv")}));
    QString problem;
    // The input is still a copy of the marked clip: the clip's markers, read
    // once for every case.
    QVERIFY(readFile(input) == readFile(clip));
    const QVector<SyncMarkers::Marker> in = SyncMarkers::read(clip, 0, &problem);
    const QVector<SyncMarkers::Marker> out = SyncMarkers::read(result, 0, &problem);
    QVERIFY2(!in.isEmpty() && in.size() == out.size(), qPrintable(problem));
    for (int i = 0; i < in.size(); ++i) {
        const long shift = std::lround((out.at(i).sync() - in.at(i).sync()) * 1000);
        QVERIFY2(std::abs(shift) <= 25, qPrintable(QStringLiteral("marker %1: %2 ms").arg(i + 1).arg(shift)));
    }
}

QTEST_MAIN(TestRestartedJobs)
#include "tst_restartedjobs.moc"
