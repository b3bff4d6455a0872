// The job queue through the real program (offscreen, real tools) when things
// go wrong: a damaged saved queue, a record of 64 MB in it, SIGTERM while a
// big queue loads, SIGKILL and SIGTERM in the middle of an encode with the
// default queue settings, and a second program on the same settings folder.
// Nothing the user queued is lost, nothing half-written stays, and the
// program ends when asked.
#include "calls/FFmpegCallFixtures.h"
#include "jobs/execution/JobRecord.h"
#include "jobs/queue/JobListText.h"
#include "support/ConversionRun.h"
#include "support/EndToEndFixture.h"
#include "support/KnownTools.h"
#include "support/ProcessState.h"
#include "support/ProgramRun.h"
#include "support/RunningProgram.h"
#include "support/SavedFileRecords.h"
#include "support/SharedHome.h"
#include "support/TestMedia.h"
#include "support/TestTimeouts.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <memory>
#include <sys/types.h>
#include <unistd.h>

namespace {

const QByteArray byteOrderMark("\xEF\xBB\xBF");

QByteArray queueFileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString queueQuoted(const QString &path)
{
    return QLatin1Char('"') + path + QLatin1Char('"');
}

Job record(const QString &id, JobState state, const QString &outputFolder)
{
    const QString output = QDir(outputFolder).filePath(Job::parentIdOf(id) + QStringLiteral(".mkv"));
    Job job;
    job.setId(id);
    job.setProgress(QStringLiteral("0"));
    job.setState(state);
    job.setCall(QStringLiteral("ffmpeg -y -i ") + queueQuoted(QDir(outputFolder).filePath(QStringLiteral("in.mkv")))
                + QLatin1Char(' ') + queueQuoted(output));
    job.setTempPath(outputFolder);
    job.setOutputFolder(outputFolder);
    job.setOutput(output);
    return job;
}

QByteArray listBytes(const QStringList &texts)
{
    return byteOrderMark + texts.join(JobListText::separator()).toUtf8();
}

// The records of a job list file: id and state name.
QMap<QString, QString> statesInList(const QString &path)
{
    QMap<QString, QString> states;
    const QByteArray bytes = queueFileBytes(path);
    if (bytes.isEmpty())
        return states;
    for (const QString &text : QString::fromUtf8(bytes.mid(3)).split(JobListText::separator())) {
        const Job job(text);
        // A record of the default id is no job (a running job's record of
        // the files it wrote travels so).
        if (job.id() != QLatin1String("UNINITIALIZED"))
            states.insert(job.id(), jobStateName(job.state()));
    }
    return states;
}

// Whether the list on disk names a running sub-job whose call writes a file
// of that suffix, and that file has begun.
bool runningAndWriting(const QString &listPath, const QString &suffix)
{
    const QByteArray bytes = queueFileBytes(listPath);
    if (bytes.isEmpty())
        return false;
    for (const QString &text : QString::fromUtf8(bytes.mid(3)).split(JobListText::separator())) {
        const Job job(text);
        if (job.state() != STARTED)
            continue;
        for (const QString &word : job.call().split(QLatin1Char(' '))) {
            const QString path = word.startsWith(QLatin1Char('"')) ? word.mid(1, word.size() - 2) : word;
            if (path.endsWith(suffix) && QFileInfo(path).size() > 0)
                return true;
        }
    }
    return false;
}

// The program's tools at work, held where the test found them: stopped with
// SIGSTOP, so a running encode can't end while the test acts on the program.
class HeldTools
{
public:
    // A test that fails while it holds them leaves no tool stopped for good.
    ~HeldTools() { release(); }
    // Stops every child process of the program; false when one of them did
    // not come to a halt.
    bool hold(qint64 program)
    {
        for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool number = false;
            const qint64 pid = entry.toLongLong(&number);
            if (number && ProcessState::statField(pid, 4).toLongLong() == program && ProcessState::running(pid)
                && ::kill(pid_t(pid), SIGSTOP) == 0)
                m_pids << pid;
        }
        return std::all_of(m_pids.cbegin(), m_pids.cend(), [](qint64 pid) {
            return QTest::qWaitFor([pid] { return !atWork(pid); }, TestTimeouts::ms(5000));
        });
    }
    // Whether a tool whose command line names the text is held (and had not
    // ended before).
    bool holds(const QString &text) const
    {
        for (const qint64 pid : m_pids) {
            if (ProcessState::statField(pid, 3) == QLatin1String("T")
                && queueFileBytes(QStringLiteral("/proc/%1/cmdline").arg(pid)).contains(text.toUtf8()))
                return true;
        }
        return false;
    }
    // Lets the tools go on once each has the signal pending (or is gone), so
    // they meet it as they would have without the hold; false when one of
    // them was never sent it.
    bool releaseWhenSignalled(int signal, int limitMs)
    {
        const quint64 bit = quint64(1) << (signal - 1);
        const bool signalled = std::all_of(m_pids.cbegin(), m_pids.cend(), [bit, limitMs](qint64 pid) {
            return QTest::qWaitFor([pid, bit] { return !ProcessState::running(pid) || (pendingSignals(pid) & bit); },
                                   limitMs);
        });
        release();
        return signalled;
    }
    void release()
    {
        for (const qint64 pid : qAsConst(m_pids))
            ::kill(pid_t(pid), SIGCONT);
        m_pids.clear();
    }

private:
    static bool atWork(qint64 pid)
    {
        const QString state = ProcessState::statField(pid, 3);
        return state == QLatin1String("R") || state == QLatin1String("S") || state == QLatin1String("D");
    }
    // Signals waiting for the process, of its threads and of the whole process.
    static quint64 pendingSignals(qint64 pid)
    {
        quint64 pending = 0;
        for (const QByteArray &line : queueFileBytes(QStringLiteral("/proc/%1/status").arg(pid)).split('\n')) {
            if (line.startsWith("SigPnd:") || line.startsWith("ShdPnd:"))
                pending |= line.mid(7).trimmed().toULongLong(nullptr, 16);
        }
        return pending;
    }

    QList<qint64> m_pids;
};

} // namespace

class TestQueueSafety : public EndToEndFixture
{
    Q_OBJECT

public:
    TestQueueSafety() : EndToEndFixture({}) {}

private slots:
    void init();
    void damagedAutosaveIsKeptAndTheValidJobsLoad();
    void overlongRecordIsPassedOver();
    void terminationEndsALoadQuickly();
    void killDuringAnEncodeLosesNoJob();
    void terminationDuringAnEncodeKeepsTheJobWaiting();
    void secondProgramOnTheSettingsFolderEnds();
    void inputChangedAfterItsAnalysisFailsTheJob_data();
    void killBeforeAStepsOutputWasSeenLosesNothing();
    void inputChangedAfterItsAnalysisFailsTheJob();

private:
    // Settings for an encode: output and temporary folders of the run and
    // output names made from the inputs; the queue settings stay as they are.
    void writeEncodeDefaults(bool closeAtQueueEnd);
    QString longClip();
    // A second of small pictures: quick to convert whole.
    QString shortClip();
    // Waits until the list on disk names a running encode whose .264 has
    // begun, then holds the program's tools there; false when the encode
    // got away first.
    bool holdEncode(RunningProgram &vidrax, HeldTools &encode);
    // The runs' folders below home, made where missing, its tools known.
    void useHome(const QString &home);

    // The folder every run of the case calls home.
    QDir m_home;
    // The home the rows of inputChangedAfterItsAnalysisFailsTheJob start
    // from, and what their queueing run left there.
    std::unique_ptr<QTemporaryDir> m_queued;
    SharedHome::Left m_queuedLeft;
    QString m_settings;
    QString m_autosave;
    QString m_out;
    QString m_temp;
};

void TestQueueSafety::init()
{
    EndToEndFixture::init();
    useHome(folder().path());
}

void TestQueueSafety::useHome(const QString &home)
{
    m_home.setPath(home);
    m_settings = m_home.filePath(QStringLiteral("config/Vidrax"));
    m_autosave = m_settings + QStringLiteral("/autosavedJobs.xml");
    m_out = m_home.filePath(QStringLiteral("out"));
    m_temp = m_home.filePath(QStringLiteral("temp"));
    QVERIFY(QDir().mkpath(m_settings) && QDir().mkpath(m_out) && QDir().mkpath(m_temp));
    // Each start knows its tools, as every start after a user's first does:
    // these are about the queue, not the tool check.
    QVERIFY(KnownTools::copyInto(m_home.filePath(QStringLiteral("config"))));
}

void TestQueueSafety::writeEncodeDefaults(bool closeAtQueueEnd)
{
    QVERIFY(ProgramRun::writeFile(m_settings + QStringLiteral("/GlobalDataModelDefaults.xml"),
                                  "<VidraxModel name=\"GlobalDataModel\" version=\"140212\">\n"
                                  " <VidraxData name=\"defaultOutputPath\" value=\"" + m_out.toUtf8() + "\"/>\n"
                                  " <VidraxData name=\"defaultTempPath\" value=\"" + m_temp.toUtf8() + "\"/>\n"
                                  "</VidraxModel>\n"));
    QVERIFY(ProgramRun::writeFile(m_settings + QStringLiteral("/MainTabModelDefaults.xml"),
                                  "<VidraxModel name=\"MainTabModel\" version=\"140212\">\n"
                                  " <VidraxData name=\"generateOutputName\" value=\"true\"/>\n"
                                  "</VidraxModel>\n"));
    const QString jobDefaults = m_settings + QStringLiteral("/JobManagerModelDefaults.xml");
    if (closeAtQueueEnd) {
        QVERIFY(ProgramRun::writeFile(jobDefaults, "<VidraxModel name=\"JobManagerModel\" version=\"140212\">\n"
                                                   " <VidraxData name=\"onQueueFinishedDo\" value=\"close\"/>\n"
                                                   "</VidraxModel>\n"));
    } else {
        QFile::remove(jobDefaults);
    }
}

QString TestQueueSafety::longClip()
{
    // Long enough for x264's default settings to be still at work when the
    // test stops the program, small enough to be quick when it runs whole.
    return TestMedia::makeClip(QStringLiteral("queuesafety-long.mkv"),
                               {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                QStringLiteral("testsrc=size=320x240:rate=25:duration=20"), QStringLiteral("-c:v"),
                                QStringLiteral("mpeg4"), QStringLiteral("-q:v"), QStringLiteral("8")});
}

QString TestQueueSafety::shortClip()
{
    return TestMedia::makeClip(
        QStringLiteral("queuesafety-short.mkv"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc=size=160x120:rate=25:duration=1"), QStringLiteral("-c:v"), QStringLiteral("mpeg4")});
}

bool TestQueueSafety::holdEncode(RunningProgram &vidrax, HeldTools &encode)
{
    if (!QTest::qWaitFor([this] { return runningAndWriting(m_autosave, QStringLiteral(".264")); },
                         TestTimeouts::ms(180000)))
        return false;
    // Held only if the encoder was still at work: stopped, it can't end, and
    // the list stays as it is.
    if (!encode.hold(vidrax.processId()))
        return false;
    const QStringList begun = ConversionRun::jobFilesIn(m_temp, QStringLiteral("*.264"));
    if (begun.isEmpty() || !encode.holds(begun.first()) || !runningAndWriting(m_autosave, QStringLiteral(".264")))
        return false;
    // A killed program can take away after a restart only what its list
    // holds as it saw it come into being.
    const QString name = QFileInfo(begun.first()).fileName();
    return QTest::qWaitFor([this, &name] { return SavedFileRecords::holdIdentityOf(m_autosave, name); },
                           TestTimeouts::ms(10000));
}

void TestQueueSafety::damagedAutosaveIsKeptAndTheValidJobsLoad()
{
    Job damaged = record(QStringLiteral("J2_01_video"), WAITING, m_out);
    const QString damagedText = damaged.toString().replace(m_out, QStringLiteral("%%a%zz"));
    const QByteArray bytes = listBytes({record(QStringLiteral("J1_01_video"), WAITING, m_out).toString(), damagedText,
                                        record(QStringLiteral("J3_01_video"), WAITING, m_out).toString()});
    QVERIFY(ProgramRun::writeFile(m_autosave, bytes));

    RunningProgram vidrax(folder().path());
    QVERIFY(vidrax.start());
    QVERIFY2(vidrax.waitFor(QStringLiteral("Loaded 2 job(s)"), TestTimeouts::ms(60000)), vidrax.console().constData());
    QVERIFY2(vidrax.waitFor(QStringLiteral("The list as it was is kept as"), TestTimeouts::ms(10000)),
             vidrax.console().constData());
    QVERIFY(vidrax.console().contains("job J2: record 2 can't be read"));
    vidrax.signal(SIGTERM);
    QVERIFY(vidrax.waitForEnd(TestTimeouts::ms(20000)));

    // The list as it was, beside the new one, which holds the jobs loaded.
    const QStringList aside = ConversionRun::filesIn(m_settings, QStringLiteral("autosavedJobs.damaged-*.xml"));
    QCOMPARE(aside.size(), 1);
    QCOMPARE(queueFileBytes(aside.first()), bytes);
    QVERIFY2(vidrax.console().contains(QDir::toNativeSeparators(aside.first()).toUtf8()), vidrax.console().constData());
    QCOMPARE(statesInList(m_autosave).keys(), (QStringList{"J1_01_video", "J3_01_video"}));
}

void TestQueueSafety::overlongRecordIsPassedOver()
{
    // 64 times the longest record read, between two good jobs.
    Job overlong = record(QStringLiteral("J2_01_video"), WAITING, m_out);
    overlong.setCall(QStringLiteral("ffmpeg -i ") + QString(64 * JobListText::maxRecordLength, QLatin1Char('0')));
    QVERIFY(ProgramRun::writeFile(m_autosave, listBytes({record(QStringLiteral("J1_01_video"), WAITING, m_out).toString(),
                                                         overlong.toString(),
                                                         record(QStringLiteral("J3_01_video"), WAITING, m_out).toString()})));
    overlong = Job();

    RunningProgram vidrax(folder().path());
    vidrax.skipLeakCheck();
    QVERIFY(vidrax.start());
    QVERIFY2(vidrax.waitFor(QStringLiteral("Loaded 2 job(s)"), TestTimeouts::ms(60000)), vidrax.console().constData());
    QVERIFY(vidrax.waitFor(QStringLiteral("job J2: record 2 is longer than"), TestTimeouts::ms(10000)));
    vidrax.signal(SIGTERM);
    QVERIFY(vidrax.waitForEnd(TestTimeouts::ms(2000)));
    QCOMPARE(vidrax.process().exitCode(), 128 + SIGTERM);
    QCOMPARE(statesInList(m_autosave).keys(), (QStringList{"J1_01_video", "J3_01_video"}));
}

void TestQueueSafety::terminationEndsALoadQuickly()
{
    // A queue that takes this build a long while to show.
    QStringList texts;
    for (int number = 1; number <= 30000; ++number)
        texts << record(QStringLiteral("J%1_01_video").arg(number), WAITING, m_out).toString();
    const QByteArray bytes = listBytes(texts);
    texts.clear();
    QVERIFY(ProgramRun::writeFile(m_autosave, bytes));

    RunningProgram vidrax(folder().path());
    vidrax.skipLeakCheck();
    QVERIFY(vidrax.start());
    QVERIFY2(vidrax.waitFor(QStringLiteral("Loading the saved job queue"), TestTimeouts::ms(60000)),
             vidrax.console().constData());
    // The tools are known from the settings folder, so no tool check runs
    // beside the load when the signal comes: the time the program takes is
    // its load's alone.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(m_settings + QStringLiteral("/toolInfos.xml")),
                             TestTimeouts::ms(120000));
    // Held where it is, the program shows whether its load is still under
    // way; the signal then meets it there.
    QVERIFY(vidrax.stop());
    QVERIFY2(!vidrax.console().contains("Loaded "),
             "the load ended before the test could signal: it needs a longer list");
    vidrax.signal(SIGTERM);
    QElapsedTimer clock;
    clock.start();
    vidrax.signal(SIGCONT);
    QVERIFY2(vidrax.waitForEnd(TestTimeouts::ms(2000)), qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(vidrax.process().exitCode(), 128 + SIGTERM);
    // Ended while loading: the list on disk holds the jobs not read, as it was.
    QVERIFY(!vidrax.console().contains("Loaded "));
    QCOMPARE(queueFileBytes(m_autosave), bytes);
}

void TestQueueSafety::killDuringAnEncodeLosesNoJob()
{
    REQUIRE_TOOLS("ffmpeg", "ffprobe", "x264", "mkvmerge", "mkvextract", "mediainfo", "mplayer");
    const QString clip = longClip();
    QVERIFY(!clip.isEmpty());
    const QString first = folder().filePath(QStringLiteral("first.mkv"));
    const QString second = folder().filePath(QStringLiteral("second.mkv"));
    QVERIFY(QFile::copy(clip, first) && QFile::copy(clip, second));
    writeEncodeDefaults(false);

    RunningProgram vidrax(folder().path());
    QVERIFY(vidrax.start({QStringLiteral("-autoAdd"), QStringLiteral("addStart"), QStringLiteral("--"), first, second}));
    // Both jobs are on disk once they are queued; the encode of the first
    // one is under way, and held there, when the program dies.
    HeldTools encode;
    QVERIFY2(holdEncode(vidrax, encode), vidrax.console().constData());
    vidrax.signal(SIGKILL);
    QVERIFY(vidrax.waitForEnd(TestTimeouts::ms(10000)));
    // Left alone, the tools end by themselves.
    encode.release();
    QTRY_VERIFY_WITH_TIMEOUT(RunningProgram::processesNaming(m_temp).isEmpty(), TestTimeouts::ms(30000));
    const QMap<QString, QString> saved = statesInList(m_autosave);
    QStringList parents;
    for (const QString &id : saved.keys()) {
        if (!parents.contains(Job::parentIdOf(id)))
            parents << Job::parentIdOf(id);
    }
    QCOMPARE(parents.size(), 2);
    const QStringList partial = ConversionRun::jobFilesIn(m_temp, QStringLiteral("*.264"));
    QVERIFY(!partial.isEmpty());
    // Nothing reached the output folder: no empty file stands there for the
    // names of the two queued jobs.
    QCOMPARE(ConversionRun::filesIn(m_out, QStringLiteral("*")), QStringList());

    // The program started again shows both jobs, the interrupted one
    // waiting, and what its encoder had written is gone.
    RunningProgram again(folder().path());
    QVERIFY(again.start());
    QVERIFY2(again.waitFor(QStringLiteral("Loaded 2 job(s)"), TestTimeouts::ms(60000)), again.console().constData());
    QVERIFY2(again.console().contains("was running when Vidrax ended; it waits to run again"), again.console().constData());
    for (const QString &file : partial)
        QVERIFY2(!QFile::exists(file), qPrintable(file));
    again.signal(SIGTERM);
    QVERIFY(again.waitForEnd(TestTimeouts::ms(20000)));
    // Its jobs never ran: nothing stands for them in the output folder.
    QVERIFY(ConversionRun::filesIn(m_out, QStringLiteral("*")).isEmpty());
    const QMap<QString, QString> restored = statesInList(m_autosave);
    QCOMPARE(restored.keys(), saved.keys());
    for (const QString &state : restored)
        QCOMPARE(state, QStringLiteral("WAITING"));
}

void TestQueueSafety::terminationDuringAnEncodeKeepsTheJobWaiting()
{
    REQUIRE_TOOLS("ffmpeg", "ffprobe", "x264", "mkvmerge", "mkvextract", "mediainfo", "mplayer");
    const QString clip = longClip();
    QVERIFY(!clip.isEmpty());
    const QString first = folder().filePath(QStringLiteral("first.mkv"));
    QVERIFY(QFile::copy(clip, first));
    writeEncodeDefaults(false);

    RunningProgram vidrax(folder().path());
    QVERIFY(vidrax.start({QStringLiteral("-autoAdd"), QStringLiteral("addStart"), QStringLiteral("--"), first}));
    HeldTools encode;
    QVERIFY2(holdEncode(vidrax, encode), vidrax.console().constData());
    const QStringList partial = ConversionRun::jobFilesIn(m_temp, QStringLiteral("*.264"));
    QVERIFY(!partial.isEmpty());
    // As a session ends the program: its tools are stopped and reaped first,
    // what the encoder wrote goes, and the job is kept to run again.
    vidrax.signal(SIGTERM);
    QVERIFY2(encode.releaseWhenSignalled(SIGTERM, TestTimeouts::ms(10000)), vidrax.console().constData());
    QVERIFY2(vidrax.waitForEnd(TestTimeouts::ms(10000)), vidrax.console().constData());
    QCOMPARE(vidrax.process().exitCode(), 128 + SIGTERM);
    QVERIFY(RunningProgram::processesNaming(m_temp).isEmpty());
    for (const QString &file : partial)
        QVERIFY2(!QFile::exists(file), qPrintable(file));
    const QMap<QString, QString> saved = statesInList(m_autosave);
    QVERIFY(!saved.isEmpty());
    for (const QString &state : saved)
        QCOMPARE(state, QStringLiteral("WAITING"));

    // Started again with another input, the queue runs both jobs to the end.
    writeEncodeDefaults(true);
    const QString shortClip = TestMedia::makeClip(
        QStringLiteral("queuesafety-short.mkv"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc=size=160x120:rate=25:duration=1"), QStringLiteral("-c:v"), QStringLiteral("mpeg4")});
    const QString second = folder().filePath(QStringLiteral("second.mkv"));
    QVERIFY(QFile::copy(shortClip, second));
    RunningProgram again(folder().path());
    QVERIFY2(again.runToItsEnd({QStringLiteral("-autoAdd"), QStringLiteral("addStart"), QStringLiteral("--"), second}, 240000),
             again.console().constData());
    QCOMPARE(again.process().exitCode(), 0);
    const QStringList firstResult = ConversionRun::filesIn(m_out, QStringLiteral("first.*"));
    const QStringList secondResult = ConversionRun::filesIn(m_out, QStringLiteral("second.*"));
    QCOMPARE(firstResult.size(), 1);
    QCOMPARE(secondResult.size(), 1);
    QVERIFY2(qAbs(probedDuration(firstResult.first()) - 20.0) < 0.1, again.console().constData());
    QVERIFY2(qAbs(probedDuration(secondResult.first()) - 1.0) < 0.1, again.console().constData());
}

void TestQueueSafety::secondProgramOnTheSettingsFolderEnds()
{
    QVERIFY(ProgramRun::writeFile(m_autosave, listBytes({record(QStringLiteral("J1_01_video"), WAITING, m_out).toString()})));
    RunningProgram first(folder().path());
    QVERIFY(first.start());
    QVERIFY2(first.waitFor(QStringLiteral("Loaded 1 job(s)"), TestTimeouts::ms(60000)), first.console().constData());
    // Its tools known from the settings folder, it writes nothing more
    // until it ends.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(m_settings + QStringLiteral("/toolInfos.xml")), TestTimeouts::ms(120000));

    // What the first one keeps there, as it is now.
    QMap<QString, QByteArray> files;
    QMap<QString, QDateTime> written;
    for (const QFileInfo &file : QDir(m_settings).entryInfoList(QDir::Files | QDir::Hidden)) {
        files.insert(file.fileName(), queueFileBytes(file.absoluteFilePath()));
        written.insert(file.fileName(), file.lastModified());
    }
    QVERIFY(files.contains(QStringLiteral("autosavedJobs.xml")));

    // Given an input, the second one's analysis starts ahead of the lock;
    // it is stopped and reaped before that program ends.
    // A copy of its own: other tests analyse the shared clip meanwhile.
    const QString input = QDir(folder().path()).filePath(QStringLiteral("headstart.mkv"));
    QVERIFY(!TestMedia::mkvClip().isEmpty() && QFile::copy(TestMedia::mkvClip(), input));
    RunningProgram second(folder().path());
    QVERIFY(second.start({QStringLiteral("-autoAdd"), QStringLiteral("addStart"), QStringLiteral("--"), input}));
    QVERIFY2(second.waitForEnd(TestTimeouts::ms(60000)), second.console().constData());
    QCOMPARE(second.process().exitCode(), 1);
    const QByteArray said = second.console();
    QVERIFY2(!said.contains("Destroyed while process"), said.constData());
    QVERIFY2(RunningProgram::processesNaming(input).isEmpty(), qPrintable(RunningProgram::processesNaming(input).join(QLatin1Char('\n'))));
    QVERIFY2(said.contains("is in use by another Vidrax (process " + QByteArray::number(first.process().processId())),
             said.constData());
    QVERIFY(!said.contains("Loaded "));
    QStringList names;
    for (const QFileInfo &file : QDir(m_settings).entryInfoList(QDir::Files | QDir::Hidden)) {
        names << file.fileName();
        QVERIFY2(queueFileBytes(file.absoluteFilePath()) == files.value(file.fileName()), qPrintable(file.fileName()));
        QVERIFY2(file.lastModified() == written.value(file.fileName()), qPrintable(file.fileName()));
    }
    names.sort();
    QVERIFY2(names == files.keys(), qPrintable(names.join(QLatin1Char(' ')) + QStringLiteral(" / ")
                                               + QStringList(files.keys()).join(QLatin1Char(' '))));

    // Once the first one has ended, the folder is free again.
    first.signal(SIGTERM);
    QVERIFY(first.waitForEnd(TestTimeouts::ms(20000)));
    RunningProgram third(folder().path());
    QVERIFY(third.start());
    QVERIFY2(third.waitFor(QStringLiteral("Loaded 1 job(s)"), TestTimeouts::ms(60000)), third.console().constData());
    third.signal(SIGTERM);
    QVERIFY(third.waitForEnd(TestTimeouts::ms(20000)));
    QCOMPARE(statesInList(m_autosave).keys(), QStringList{"J1_01_video"});
}

void TestQueueSafety::inputChangedAfterItsAnalysisFailsTheJob_data()
{
    QTest::addColumn<bool>("changed");
    // The unchanged input first: the grown one's row then starts from the
    // same queue, its input as it was queued.
    QTest::newRow("input unchanged") << false;
    QTest::newRow("input grown after its job was made") << true;
}

// A job is queued from its input's analysis and not started; the program
// ends and the input grows (a writer going on). Started again, the queue
// runs it: made for the input as it was analysed, it fails naming the input
// and is never finished, while the job of another input runs as before. An
// input left as it was converts as before. Both rows run the queue one
// program made: the input's analysis is not what they are about.
void TestQueueSafety::inputChangedAfterItsAnalysisFailsTheJob()
{
    QFETCH(bool, changed);
    REQUIRE_TOOLS("ffmpeg", "ffprobe", "x264", "mkvmerge", "mkvextract", "mediainfo", "mplayer");
    if (m_queued) {
        useHome(m_queued->path());
        if (QTest::currentTestFailed())
            return;
        QString problem;
        QVERIFY2(SharedHome::putBack(m_queuedLeft, m_settings, m_out, m_temp, &problem), qPrintable(problem));
    } else {
        auto home = std::make_unique<QTemporaryDir>();
        QVERIFY(home->isValid());
        useHome(home->path());
        if (QTest::currentTestFailed())
            return;
        const QString clip = shortClip();
        QVERIFY(!clip.isEmpty());
        QVERIFY(QFile::copy(clip, m_home.filePath(QStringLiteral("first.mkv")))
                && QFile::copy(clip, m_home.filePath(QStringLiteral("second.mkv"))));
        writeEncodeDefaults(false);
        RunningProgram queueing(m_home.path());
        QVERIFY(queueing.start({QStringLiteral("-autoAdd"), QStringLiteral("add"), QStringLiteral("--"),
                                m_home.filePath(QStringLiteral("first.mkv"))}));
        QVERIFY2(QTest::qWaitFor([this] { return queueFileBytes(m_autosave).contains("analysedInputsOf"); },
                                 TestTimeouts::ms(120000)),
                 queueing.console().constData());
        queueing.signal(SIGTERM);
        QVERIFY(queueing.waitForEnd(TestTimeouts::ms(20000)));
        m_queuedLeft = SharedHome::take(m_settings, m_temp);
        m_queued = std::move(home);
    }
    const QString first = m_home.filePath(QStringLiteral("first.mkv"));
    const QString second = m_home.filePath(QStringLiteral("second.mkv"));
    const QMap<QString, QString> queued = statesInList(m_autosave);
    QVERIFY(!queued.isEmpty());
    for (const QString &state : queued)
        QCOMPARE(state, QStringLiteral("WAITING"));
    if (changed) {
        QFile input(first);
        QVERIFY(input.open(QIODevice::Append));
        QCOMPARE(input.write(QByteArray(4096, '\0')), qint64(4096));
        input.close();
    }

    writeEncodeDefaults(true);
    RunningProgram again(m_home.path());
    QVERIFY2(again.runToItsEnd({QStringLiteral("-autoAdd"), QStringLiteral("addStart"), QStringLiteral("--"), second}, 240000),
             again.console().constData());
    const QByteArray said = again.console();
    const QStringList secondResult = ConversionRun::filesIn(m_out, QStringLiteral("second.*"));
    QCOMPARE(secondResult.size(), 1);
    QVERIFY2(qAbs(probedDuration(secondResult.first()) - 1.0) < 0.1, said.constData());
    const QStringList firstResult = ConversionRun::filesIn(m_out, QStringLiteral("first.*"));
    const QByteArray reason = "The input " + QFile::encodeName(first) + " changed after it was analysed";
    if (!changed) {
        QVERIFY2(again.process().exitCode() == 0, said.constData());
        QVERIFY2(!said.contains(reason), said.constData());
        QCOMPARE(firstResult.size(), 1);
        QVERIFY2(qAbs(probedDuration(firstResult.first()) - 1.0) < 0.1, said.constData());
        return;
    }
    QVERIFY2(again.process().exitCode() == 1, said.constData());
    QVERIFY2(said.contains(reason), said.constData());
    QVERIFY2(said.contains("Open the input again to convert it."), said.constData());
    for (const QString &file : firstResult)
        QVERIFY2(QFileInfo(file).size() == 0, qPrintable(file));
    for (auto it = queued.cbegin(); it != queued.cend(); ++it)
        QVERIFY2(statesInList(m_autosave).value(it.key()) != QLatin1String("FINISHED"), qPrintable(it.key()));
}

// The program dies after the encoder of a step has begun its output and
// before the program has looked at it (it is held stopped meanwhile, then
// killed). Started again, the queue runs the job again from its start: the
// half-written output is the job's own and is written anew, the job
// finishes, and a file of the user's in the same folder stays as it was.
void TestQueueSafety::killBeforeAStepsOutputWasSeenLosesNothing()
{
    REQUIRE_TOOLS("ffmpeg", "ffprobe", "x264", "mkvmerge", "mkvextract", "mediainfo", "mplayer", "sh");
    const QString clip = shortClip();
    QVERIFY(!clip.isEmpty());
    const QString first = folder().filePath(QStringLiteral("first.mkv"));
    const QString second = folder().filePath(QStringLiteral("second.mkv"));
    QVERIFY(QFile::copy(clip, first) && QFile::copy(clip, second));
    const QString users = m_temp + QStringLiteral("/notes.txt");
    QVERIFY(ProgramRun::writeFile(users, "the user's notes"));
    writeEncodeDefaults(false);
    // x264's encode (its first pass) begins its output (the statistics)
    // when the test says so and then waits until it is killed, or its case
    // has ended (the folder is gone); its other calls go to the real x264.
    // A job's tools write only in its folders: its signs are left in the
    // temporary folder.
    const QString tools = folder().filePath(QStringLiteral("tools"));
    QVERIFY(QDir().mkpath(tools));
    // In the job's own folder, beside its output.
    const auto sign = [this](const QString &name) {
        const QStringList found = ConversionRun::jobFilesIn(m_temp, name);
        return found.isEmpty() ? QString() : found.first();
    };
    const QByteArray go = QFile::encodeName(folder().filePath(QStringLiteral("encode.go")));
    const QByteArray real = QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("x264")));
    const QString wrapper = tools + QStringLiteral("/x264");
    QVERIFY(ProgramRun::writeFile(wrapper, "#!/bin/sh\n"
                                           "case \" $* \" in\n"
                                           "*\" --output \"*)\n"
                                           "  out=; previous=\n"
                                           "  for word in \"$@\"; do\n"
                                           "    [ \"$previous\" = --output ] && [ -z \"$out\" ] && out=$word\n"
                                           "    [ \"$previous\" = --stats ] && out=$word\n"
                                           "    previous=$word\n"
                                           "  done\n"
                                           "  signs=$(dirname \"$out\")\n"
                                           "  echo $$ > \"$signs/encode.pid\"\n"
                                           "  : > \"$signs/encode.begun\"\n"
                                           "  while [ ! -e '" + go + "' ]; do\n"
                                           "    [ -d '" + QFile::encodeName(tools) + "' ] || exit 1\n"
                                           "    sleep 0.05\n"
                                           "  done\n"
                                           "  printf 'half an encode' > \"$out\"\n"
                                           "  : > \"$signs/encode.written\"\n"
                                           "  while [ -d '" + QFile::encodeName(tools) + "' ]; do sleep 1; done\n"
                                           "  exit 1 ;;\n"
                                           "esac\n"
                                           "exec '" + real + "' \"$@\"\n"));
    QVERIFY(QFile::setPermissions(wrapper, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    QVERIFY(KnownTools::copyInto(folder().filePath(QStringLiteral("config")), {{QStringLiteral("x264"), wrapper}}));

    RunningProgram vidrax(folder().path());
    vidrax.putFirstOnPath(tools);
    QVERIFY(vidrax.start({QStringLiteral("-autoAdd"), QStringLiteral("addStart"), QStringLiteral("--"), first}));
    QVERIFY2(QTest::qWaitFor([&sign] { return !sign(QStringLiteral("encode.begun")).isEmpty(); },
                             TestTimeouts::ms(120000)),
             vidrax.console().constData());
    // Held where the encoder has begun and the program has not looked. Its
    // tools started once the list on disk held the step's sealed claim of
    // the name.
    QVERIFY(vidrax.stop());
    QVERIFY2(queueFileBytes(m_autosave).contains(".stats\",\"seal\":\""), queueFileBytes(m_autosave).constData());
    QVERIFY(ProgramRun::writeFile(QFile::decodeName(go), ""));
    QVERIFY(QTest::qWaitFor([&sign] { return !sign(QStringLiteral("encode.written")).isEmpty(); },
                            TestTimeouts::ms(10000)));
    vidrax.signal(SIGKILL);
    QVERIFY(vidrax.waitForEnd(TestTimeouts::ms(10000)));
    const qint64 encoder = queueFileBytes(sign(QStringLiteral("encode.pid"))).trimmed().toLongLong();
    QVERIFY(encoder > 0);
    ::kill(pid_t(encoder), SIGKILL);
    QTRY_VERIFY_WITH_TIMEOUT(RunningProgram::processesNaming(m_temp).isEmpty(), TestTimeouts::ms(30000));
    const QStringList partial = ConversionRun::jobFilesIn(m_temp, QStringLiteral("*.stats"));
    QCOMPARE(partial.size(), 1);
    QCOMPARE(queueFileBytes(partial.first()), QByteArray("half an encode"));
    QVERIFY(QFile::remove(wrapper));

    writeEncodeDefaults(true);
    RunningProgram again(folder().path());
    QVERIFY2(again.runToItsEnd({QStringLiteral("-autoAdd"), QStringLiteral("addStart"), QStringLiteral("--"), second}, 240000),
             again.console().constData());
    const QByteArray said = again.console();
    QVERIFY2(again.process().exitCode() == 0, said.constData());
    QVERIFY2(!said.contains("Refusing"), said.constData());
    QVERIFY2(said.contains("it waits to run again. Removed what it had written: " + QFile::encodeName(partial.first())),
             said.constData());
    for (const QString &name : {QStringLiteral("first.*"), QStringLiteral("second.*")}) {
        const QStringList result = ConversionRun::filesIn(m_out, name);
        QCOMPARE(result.size(), 1);
        QVERIFY2(qAbs(probedDuration(result.first()) - 1.0) < 0.1, said.constData());
    }
    QCOMPARE(queueFileBytes(users), QByteArray("the user's notes"));
}

QTEST_GUILESS_MAIN(TestQueueSafety)
#include "tst_queuesafety.moc"
