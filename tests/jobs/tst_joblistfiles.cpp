#include "jobs/queue/JobListText.h"
#include "jobs/queue/JobManager.h"

#include "core/CommandText.h"
#include "jobs/execution/LocalClient.h"
#include "platform/RecordingPowerControl.h"
#include "support/FakeTool.h"
#include "support/FileSizeLimit.h"
#include "support/MessageRecorder.h"
#include "support/TestTimeouts.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QByteArray byteOrderMark("\xEF\xBB\xBF");

Job record(const QString &id, JobState state, const QString &call)
{
    Job job;
    job.setId(id);
    job.setProgress(QStringLiteral("0"));
    job.setState(state);
    job.setCall(call);
    job.setTempPath(QStringLiteral("/tmp/vidrax-jobs"));
    job.setOutputFolder(QStringLiteral("/tmp/vidrax-out"));
    job.setOutput(QStringLiteral("/tmp/vidrax-out/movie.mkv"));
    return job;
}

QString ffmpegCall(const QString &output = QStringLiteral("out.mkv"))
{
    return CommandText::join({QStringLiteral("ffmpeg"), QStringLiteral("-y"), QStringLiteral("-i"),
                              QStringLiteral("in.mkv"), output});
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray listBytes(const QList<Job> &records)
{
    QStringList texts;
    for (const Job &job : records)
        texts << job.toString();
    return byteOrderMark + texts.join(JobListText::separator()).toUtf8();
}

void compareFields(const Job &loaded, const Job &original)
{
    QCOMPARE(loaded.id(), original.id());
    QCOMPARE(loaded.length(), original.length());
    QCOMPARE(loaded.call(), original.call());
    QCOMPARE(loaded.tempPath(), original.tempPath());
    QCOMPARE(loaded.outputFolder(), original.outputFolder());
    QCOMPARE(loaded.output(), original.output());
    QCOMPARE(loaded.options(), original.options());
    QCOMPARE(loaded.subJobOutput(), original.subJobOutput());
    QCOMPARE(loaded.startTime(), original.startTime());
    QCOMPARE(loaded.endTime(), original.endTime());
}

} // namespace

class TestJobListFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void valuesSurviveSaveAndLoad_data();
    void valuesSurviveSaveAndLoad();
    void fileHoldsMarkAndRecordsInIdOrder();
    void emptyQueueLeavesOldFile();
    void failedWriteKeepsOldFile();
    void damagedOrUnsafeListIsRefusedWhole_data();
    void damagedOrUnsafeListIsRefusedWhole();
    void recordRefusal_data();
    void recordRefusal();
    void trailingSeparatorAddsEveryRecord();
    void runningAndStoppedRecordsComeBackRestartable();
    void startAndEndAreReportedPerJob();
    void loadedJobReplacesQueuedJobWhole();
    void jobOnClientIsNeverJoined();
    void missingFileIsReported();
    void readingInPartsMatchesWholeReading_data();
    void readingInPartsMatchesWholeReading();
    void longListComesInStepsWholeAndInFileOrder();
    void savingDuringLoadKeepsEveryJob();
    void receiverOfALoadMayAskForLists();

private:
    std::unique_ptr<JobManager> newManager();

    Platform::RecordingPowerControl m_power;
    QTemporaryDir m_folder;
};

void TestJobListFiles::initTestCase()
{
    qRegisterMetaType<JobState>("JobState");
    Platform::setPowerControl(&m_power);
    QVERIFY(m_folder.isValid());
}

void TestJobListFiles::init()
{
    QDir(m_folder.path()).removeRecursively();
    QDir().mkpath(m_folder.path());
}

void TestJobListFiles::cleanup()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

std::unique_ptr<JobManager> TestJobListFiles::newManager()
{
    return std::make_unique<JobManager>(nullptr, QString(), 2, true, QString(), false);
}

void TestJobListFiles::valuesSurviveSaveAndLoad_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("plain path") << "/media/films/movie 1.mkv";
    QTest::newRow("record separator") << "a**:::**b.mkv";
    QTest::newRow("record separator alone") << "**:::**";
    QTest::newRow("field separator") << "x :*: y";
    QTest::newRow("stars at both ends") << "*a*";
    QTest::newRow("colons") << "a:::b::c";
    QTest::newRow("line breaks") << "line1\r\nline2\nline3\r";
    QTest::newRow("escape marker") << "%%41";
    QTest::newRow("quotes and markers") << QString::fromUtf8("\u00dcn\u00efc\u00f6de \"q\" | ### :_*_: $(x)");
    QTest::newRow("blanks around") << "  padded  ";
    QTest::newRow("empty") << "";
}

void TestJobListFiles::valuesSurviveSaveAndLoad()
{
    QFETCH(QString, value);
    QString quoted = CommandText::quote(value);
    Job original = record(QStringLiteral("J1_01_video"), WAITING,
                          ffmpegCall(quoted.isNull() ? QStringLiteral("out.mkv") : value));
    original.setLength(value);
    original.setTempPath(value);
    original.setOutputFolder(value);
    original.setOutput(value);
    original.setOptions(value);
    original.setSubJobOutput(value);
    original.setStartTime(value);
    original.setEndTime(value);
    Job second = record(QStringLiteral("J1_02_cleanUp"), WAITING, value);

    auto manager = newManager();
    manager->addJob(original.toString());
    manager->addJob(second.toString());
    QCOMPARE(manager->jobIds().size(), 2);
    const QString path = QDir(m_folder.path()).filePath(QStringLiteral("queue.jobs"));
    QVERIFY(manager->saveJobList(path));

    auto loader = newManager();
    QVERIFY(loader->loadJobList(path));
    QCOMPARE(loader->jobIds(), (QStringList{"J1_01_video", "J1_02_cleanUp"}));
    compareFields(*loader->job(QStringLiteral("J1_01_video")), original);
    compareFields(*loader->job(QStringLiteral("J1_02_cleanUp")), second);
    // Saved again, the list is the same text.
    QCOMPARE(loader->jobListText(), manager->jobListText());
}

void TestJobListFiles::fileHoldsMarkAndRecordsInIdOrder()
{
    auto manager = newManager();
    QList<Job> sorted;
    for (const QString &parent : {QStringLiteral("B"), QStringLiteral("A")}) {
        for (int number = 3; number >= 1; --number)
            manager->addJob(record(parent + QLatin1Char('_') + Job::subJobNumber(number) + QStringLiteral("_video"),
                                   WAITING, ffmpegCall())
                                .toString());
    }
    for (const QString &id : manager->jobIds())
        sorted << *manager->job(id);
    QCOMPARE(sorted.first().id(), QStringLiteral("A_01_video"));
    QCOMPARE(sorted.last().id(), QStringLiteral("B_03_video"));

    const QString path = QDir(m_folder.path()).filePath(QStringLiteral("queue.jobs"));
    QVERIFY(manager->saveJobList(path));
    const QByteArray bytes = readFile(path);
    QCOMPARE(bytes, listBytes(sorted));
    QVERIFY(!bytes.endsWith('\n'));
    QCOMPARE(bytes.count("**:::**"), 5);
}

void TestJobListFiles::emptyQueueLeavesOldFile()
{
    const QString path = QDir(m_folder.path()).filePath(QStringLiteral("autosavedJobs.xml"));
    const QByteArray old = listBytes({record(QStringLiteral("J1_01_video"), WAITING, ffmpegCall())});
    QVERIFY(writeFile(path, old));
    auto manager = newManager();
    manager->saveJobList(path);
    QCOMPARE(readFile(path), old);
}

void TestJobListFiles::failedWriteKeepsOldFile()
{
    const QString path = QDir(m_folder.path()).filePath(QStringLiteral("queue.jobs"));
    const QByteArray old = listBytes({record(QStringLiteral("OLD_01_video"), WAITING, ffmpegCall())});
    QVERIFY(writeFile(path, old));
    auto manager = newManager();
    for (int number = 1; number <= 20; ++number)
        manager->addJob(record(QStringLiteral("NEW_") + Job::subJobNumber(number) + QStringLiteral("_video"),
                               WAITING, ffmpegCall())
                            .toString());
    MessageRecorder messages;
    {
        FileSizeLimit limit(old.size() + 16);
        QVERIFY(!manager->saveJobList(path));
    }
    QVERIFY(messages.contains(ERROR, QStringLiteral("Failed to saveTextTo")));
    QCOMPARE(readFile(path), old);
}

void TestJobListFiles::damagedOrUnsafeListIsRefusedWhole_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const Job good = record(QStringLiteral("J1_01_video"), WAITING, ffmpegCall());
    const Job other = record(QStringLiteral("J2_01_video"), FINISHED, ffmpegCall());
    const QByteArray whole = listBytes({good, other});
    const int cut = whole.indexOf("J2_01_video") + 15;
    QTest::newRow("truncated inside a record") << whole.left(cut);

    Job escaped = other;
    escaped.setEndTime(QStringLiteral("*late*"));
    const QByteArray withEscape = listBytes({good, escaped});
    QVERIFY(withEscape.endsWith("%2A"));
    QTest::newRow("truncated inside an escape") << withEscape.left(withEscape.size() - 2);

    QByteArray garbage = byteOrderMark;
    for (int i = 0; i < 400; ++i)
        garbage.append(char((i * 73 + 11) % 256));
    QTest::newRow("garbled bytes") << garbage;
    QTest::newRow("garbled after good record") << listBytes({good}) + "**:::**" + garbage.mid(3);

    const QString eleven = good.toString().section(CommandText::fieldSeparator(), 0, 10);
    QTest::newRow("eleven fields") << listBytes({other}) + "**:::**" + eleven.toUtf8();
    QTest::newRow("damaged escape") << listBytes({good}) + "**:::**"
                                           + other.toString().replace(QStringLiteral("/tmp/vidrax-jobs"),
                                                                      QStringLiteral("%%a%zz")).toUtf8();
    QTest::newRow("unknown tool")
        << listBytes({good, record(QStringLiteral("J3_01_video"), WAITING, QStringLiteral("rm -rf /home"))});
    QTest::newRow("unknown tool later in the chain")
        << listBytes({good, record(QStringLiteral("J3_01_video"), WAITING, ffmpegCall() + QStringLiteral(" | sh -c x"))});
    QTest::newRow("unknown tool behind a named pipe")
        << listBytes({good, record(QStringLiteral("J3_01_audio"), WAITING,
                                   QStringLiteral("NamedPipe -p PIPE_PLACEHOLDER sh -c x"))});
    QTest::newRow("unknown tool behind a count prefix")
        << listBytes({good, record(QStringLiteral("J3_01_video"), WAITING, QStringLiteral("count3_sh -c x"))});
    QTest::newRow("indexing without indexer")
        << listBytes({good, record(QStringLiteral("J3_01_index"), WAITING, QStringLiteral("sh -c x"))});
    QTest::newRow("id without job") << listBytes({good, record(QStringLiteral("lonely"), WAITING, ffmpegCall())});
    QTest::newRow("id with one part") << listBytes({good, record(QStringLiteral("J3_video"), WAITING, ffmpegCall())});
}

void TestJobListFiles::damagedOrUnsafeListIsRefusedWhole()
{
    QFETCH(QByteArray, bytes);
    const QString path = QDir(m_folder.path()).filePath(QStringLiteral("bad.jobs"));
    QVERIFY(writeFile(path, bytes));
    auto manager = newManager();
    manager->addJob(record(QStringLiteral("Q_01_video"), WAITING, ffmpegCall()).toString());
    const QString before = manager->jobListText();
    QSignalSpy updates(manager.get(), &JobManager::updateJob);
    QSignalSpy removed(manager.get(), qOverload<const QString &>(&JobManager::removeJobs));
    QSignalSpy startEnd(manager.get(), &JobManager::startEndFor);
    MessageRecorder messages;
    QVERIFY(!manager->loadJobList(path));
    QCOMPARE(messages.containing(ERROR, QStringLiteral("Couldn't load the job list")).size(), 1);
    QCOMPARE(manager->jobListText(), before);
    QVERIFY(updates.isEmpty());
    QVERIFY(removed.isEmpty());
    QVERIFY(startEnd.isEmpty());
}

void TestJobListFiles::recordRefusal_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("ffmpeg") << "J_01_video" << ffmpegCall() << QStringList{"ffmpeg"} << true;
    QTest::newRow("chain with variant")
        << "J_02_video" << "ffmpeg -i a -f yuv4mpegpipe - | x264-10bit --demuxer y4m -o b.264 -"
        << QStringList{"ffmpeg", "x264"} << true;
    QTest::newRow("pipe inside quotes is no chain")
        << "J_02_video" << "ffmpeg -i \"a | sh -c x.mkv\" b.mkv" << QStringList{"ffmpeg"} << true;
    QTest::newRow("helper separator") << "J_03_audio" << "mplayer a.vob -ao pcm:_*_:sox - b.wav"
                                      << QStringList{"mplayer", "sox"} << true;
    QTest::newRow("FLACCL") << "J_04_audio" << "FLACCL -o a.flac b.wav" << QStringList{"flaccl"} << true;
    QTest::newRow("count prefix") << "J_05_video" << "count3_mencoder dvd://1 -o a.avi" << QStringList{"mencoder"}
                                  << true;
    QTest::newRow("named pipe") << "J_06_audio" << "NamedPipe -p PIPE_PLACEHOLDER ffmpeg -i - a.ac3"
                                << QStringList{"ffmpeg"} << true;
    QTest::newRow("subtitle grab") << "J_07_subs" << "mkvextract a.mkv tracks 3:- ### b.srt"
                                   << QStringList{"mkvextract"} << true;
    QTest::newRow("clean-up is a file operation") << "J_08_cleanUp" << "\"/tmp/x\" ### \"/tmp/y\"" << QStringList{}
                                                  << true;
    QTest::newRow("index with ffmsindex") << "J_09_index" << "ffmsindex -f a.mkv a.ffindex" << QStringList{} << true;
    QTest::newRow("shell") << "J_10_video" << "sh -c \"rm -rf ~\"" << QStringList{"sh"} << false;
    QTest::newRow("absolute program") << "J_11_video" << "/bin/rm -rf /" << QStringList{"/bin/rm"} << false;
    QTest::newRow("quoted tool word") << "J_12_video" << "\"ffmpeg\" -i a b" << QStringList{"\"ffmpeg\""} << false;
    QTest::newRow("default call") << "J_13_video" << "build a new job" << QStringList{"build"} << false;
}

void TestJobListFiles::recordRefusal()
{
    QFETCH(QString, id);
    QFETCH(QString, call);
    QFETCH(QStringList, words);
    QFETCH(bool, accepted);
    const Job job = record(id, WAITING, call);
    QCOMPARE(JobListText::toolWords(job), words);
    const QString refusal = JobListText::recordRefusal(job, JobListText::knownToolNames({}));
    QCOMPARE(refusal.isEmpty(), accepted);
}

void TestJobListFiles::trailingSeparatorAddsEveryRecord()
{
    const QString path = QDir(m_folder.path()).filePath(QStringLiteral("queue.jobs"));
    QVERIFY(writeFile(path, listBytes({record(QStringLiteral("J1_01_video"), WAITING, ffmpegCall()),
                                       record(QStringLiteral("J1_02_muxing"), WAITING, QStringLiteral("mkvmerge -o a.mkv b.264"))})
                                + "**:::**"));
    auto manager = newManager();
    MessageRecorder messages;
    QVERIFY(manager->loadJobList(path));
    QCOMPARE(manager->jobIds().size(), 2);
    QCOMPARE(messages.containing(ERROR, QStringLiteral("Not adding empty jobs!")).size(), 1);
}

void TestJobListFiles::runningAndStoppedRecordsComeBackRestartable()
{
    const QString path = QDir(m_folder.path()).filePath(QStringLiteral("autosavedJobs.xml"));
    Job finished = record(QStringLiteral("J1_01_video"), FINISHED, ffmpegCall());
    finished.setProgress(QStringLiteral("100"));
    Job running = record(QStringLiteral("J1_02_audio"), STARTED, ffmpegCall());
    running.setProgress(QStringLiteral("42 ### encoding"));
    const Job stopped = record(QStringLiteral("J2_01_video"), STOPPED, ffmpegCall());
    const Job waiting = record(QStringLiteral("J2_02_video"), WAITING, ffmpegCall());
    QVERIFY(writeFile(path, listBytes({finished, running, stopped, waiting})));
    auto manager = newManager();
    QVERIFY(manager->loadJobList(path));
    const QHash<QString, JobState> expected = {{"J1_01_video", FINISHED},
                                               {"J1_02_audio", ABORTED},
                                               {"J2_01_video", WAITING},
                                               {"J2_02_video", WAITING}};
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        QCOMPARE(manager->job(it.key())->state(), it.value());
        QCOMPARE(manager->job(it.key())->progress(), QStringLiteral("0"));
    }
}

void TestJobListFiles::startAndEndAreReportedPerJob()
{
    const QString path = QDir(m_folder.path()).filePath(QStringLiteral("queue.jobs"));
    QList<Job> records;
    const QStringList starts = {"", "10:00:00.000", "10:05:00.000", "11:00:00.000", "11:30:00.000"};
    const QStringList ends = {"", "10:04:00.000", "10:09:00.000", "11:20:00.000", ""};
    const QStringList ids = {"A_01_video", "A_02_video", "A_03_muxing", "B_01_video", "B_02_muxing"};
    for (int i = 0; i < ids.size(); ++i) {
        Job job = record(ids.at(i), FINISHED, ffmpegCall());
        job.setStartTime(starts.at(i));
        job.setEndTime(ends.at(i));
        records << job;
    }
    QVERIFY(writeFile(path, listBytes(records)));
    auto manager = newManager();
    QSignalSpy startEnd(manager.get(), &JobManager::startEndFor);
    QVERIFY(manager->loadJobList(path));
    QCOMPARE(startEnd.size(), 2);
    QCOMPARE(startEnd.at(0), (QList<QVariant>{"A", "10:00:00.000", "10:09:00.000"}));
    QCOMPARE(startEnd.at(1), (QList<QVariant>{"B", "11:00:00.000", ""}));
}

void TestJobListFiles::loadedJobReplacesQueuedJobWhole()
{
    const QString path = QDir(m_folder.path()).filePath(QStringLiteral("queue.jobs"));
    const QList<Job> file = {record(QStringLiteral("J1_01_video"), WAITING, ffmpegCall()),
                             record(QStringLiteral("J1_02_muxing"), WAITING, QStringLiteral("mkvmerge -o a.mkv b.264"))};
    QVERIFY(writeFile(path, listBytes(file)));
    auto manager = newManager();
    for (const QString &id : QStringList{"J1_01_video", "J1_02_audio", "J1_03_muxing", "J10_01_video"})
        manager->addJob(record(id, WAITING, ffmpegCall()).toString());
    QSignalSpy removed(manager.get(), qOverload<const QString &>(&JobManager::removeJobs));
    QVERIFY(manager->loadJobList(path));
    QCOMPARE(manager->jobIds(), (QStringList{"J10_01_video", "J1_01_video", "J1_02_muxing"}));
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed.at(0).at(0).toString(), QStringLiteral("J1"));
    // Loading the same file again leaves one record per id.
    QVERIFY(manager->loadJobList(path));
    QCOMPARE(manager->jobIds(), (QStringList{"J10_01_video", "J1_01_video", "J1_02_muxing"}));
}

void TestJobListFiles::jobOnClientIsNeverJoined()
{
    FakeTool sleeper(QStringLiteral("sleeper"), QStringLiteral("out working\nhang\n"));
    QVERIFY2(sleeper.isValid(), qPrintable(sleeper.errorString()));
    auto manager = newManager();
    manager->setToolPaths({{QStringLiteral("sleeper"), sleeper.path()}});
    manager->addJob(record(QStringLiteral("J1_01_video"), WAITING, QStringLiteral("sleeper run")).toString());
    manager->startJobs({QStringLiteral("J1")});
    QVERIFY(!manager->clientOf(QStringLiteral("J1")).isEmpty());

    const QString path = QDir(m_folder.path()).filePath(QStringLiteral("queue.jobs"));
    QVERIFY(writeFile(path, listBytes({record(QStringLiteral("J1_02_cleanUp"), WAITING, QStringLiteral("\"/\"")),
                                       record(QStringLiteral("J5_01_video"), WAITING, ffmpegCall())})));
    MessageRecorder messages;
    QVERIFY(!manager->loadJobList(path));
    QVERIFY(messages.contains(ERROR, QStringLiteral("Couldn't load the job list")));
    QCOMPARE(manager->jobIds(), QStringList{"J1_01_video"});
    manager->abortJobs({QStringLiteral("J1")});
}

void TestJobListFiles::missingFileIsReported()
{
    auto manager = newManager();
    MessageRecorder messages;
    QVERIFY(!manager->loadJobList(QDir(m_folder.path()).filePath(QStringLiteral("none.jobs"))));
    QVERIFY(messages.contains(ERROR, QStringLiteral("couldn't find")));
    QVERIFY(messages.contains(JOBS, QStringLiteral(" -> empty file, nothing to do")));
    QVERIFY(manager->jobIds().isEmpty());
}

void TestJobListFiles::readingInPartsMatchesWholeReading_data()
{
    QTest::addColumn<int>("partSize");
    QTest::addColumn<int>("perRead");
    // Parts of one character cut every separator; a read may stop anywhere.
    QTest::newRow("one character, one record") << 1 << 1;
    QTest::newRow("seven characters, three records") << 7 << 3;
    QTest::newRow("long parts, many records") << 500 << 100;
}

void TestJobListFiles::readingInPartsMatchesWholeReading()
{
    QFETCH(int, partSize);
    QFETCH(int, perRead);
    QList<Job> records;
    for (int number = 1; number <= 6; ++number) {
        Job job = record(QStringLiteral("J%1_01_video").arg(number), WAITING, ffmpegCall());
        // Values that must be escaped, the separator among them.
        job.setOutput(QStringLiteral("/out/a**:::**%1 :*: b.mkv").arg(number));
        records << job;
    }
    const QString text = QString::fromUtf8(listBytes(records).mid(byteOrderMark.size())) + JobListText::separator();
    const QSet<QString> tools = JobListText::knownToolNames({});
    MessageRecorder messages;
    const JobListText::Parsed whole = JobListText::parse(text, tools);
    QCOMPARE(whole.records.size(), records.size());

    JobListText::Reader reader(tools);
    for (int at = 0; at < text.size(); at += partSize) {
        reader.append(text.mid(at, partSize));
        QVERIFY(!reader.read(perRead));
    }
    reader.finish();
    while (!reader.read(perRead)) {
    }
    const JobListText::Parsed parsed = reader.takeParsed();
    QVERIFY(parsed.refusal.isEmpty());
    QCOMPARE(parsed.records.size(), whole.records.size());
    for (int i = 0; i < parsed.records.size(); ++i)
        compareFields(parsed.records.at(i), whole.records.at(i));
}

void TestJobListFiles::longListComesInStepsWholeAndInFileOrder()
{
    // Parents in an order of their own (not the id order): the list comes
    // in as the file has it.
    QList<Job> first;
    QStringList parents;
    for (int number = 600; number >= 1; --number) {
        const QString parent = QStringLiteral("P%1").arg(number * 7 % 601);
        parents << parent;
        first << record(parent + QStringLiteral("_01_video"), WAITING, ffmpegCall())
              << record(parent + QStringLiteral("_02_muxing"), WAITING, QStringLiteral("mkvmerge -o a.mkv b.264"));
    }
    const QString firstPath = QDir(m_folder.path()).filePath(QStringLiteral("long.jobs"));
    QVERIFY(writeFile(firstPath, listBytes(first)));
    const QString secondPath = QDir(m_folder.path()).filePath(QStringLiteral("short.jobs"));
    QVERIFY(writeFile(secondPath, listBytes({record(QStringLiteral("S_01_video"), WAITING, ffmpegCall())})));

    auto manager = newManager();
    QSignalSpy loaded(manager.get(), &JobManager::jobListLoaded);
    QStringList shown;
    connect(manager.get(), &JobManager::updateJob, this, [&shown](Job *job) {
        const QString parent = Job::parentIdOf(job->id());
        if (shown.isEmpty() || shown.last() != parent)
            shown << parent;
    });
    manager->loadJobListInSteps(firstPath);
    // A list asked for meanwhile waits for the one loading.
    manager->loadJobListInSteps(secondPath);
    QVERIFY(manager->jobIds().size() < first.size());
    QVERIFY(loaded.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 2, TestTimeouts::ms(20000));
    QCOMPARE(loaded.at(0), (QList<QVariant>{firstPath, true}));
    QCOMPARE(loaded.at(1), (QList<QVariant>{secondPath, true}));
    QCOMPARE(manager->jobIds().size(), first.size() + 1);
    QCOMPARE(shown, parents + QStringList{QStringLiteral("S")});
}

void TestJobListFiles::savingDuringLoadKeepsEveryJob()
{
    QList<Job> records;
    for (int number = 1; number <= 600; ++number)
        records << record(QStringLiteral("J%1_01_video").arg(number), WAITING, ffmpegCall());
    const QString path = QDir(m_folder.path()).filePath(QStringLiteral("long.jobs"));
    QVERIFY(writeFile(path, listBytes(records)));
    auto manager = newManager();
    QSignalSpy loaded(manager.get(), &JobManager::jobListLoaded);
    manager->loadJobListInSteps(path);
    QVERIFY(manager->jobIds().size() < records.size());
    // The program closing while its autosave comes in: the saved list is
    // the whole queue, never the part loaded so far.
    const QString saved = QDir(m_folder.path()).filePath(QStringLiteral("autosavedJobs.xml"));
    QVERIFY(manager->saveJobList(saved));
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(manager->jobIds().size(), records.size());
    QCOMPARE(readFile(saved).count("**:::**"), records.size() - 1);
}

void TestJobListFiles::receiverOfALoadMayAskForLists()
{
    QList<Job> records;
    for (int number = 1; number <= 600; ++number)
        records << record(QStringLiteral("J%1_01_video").arg(number), WAITING, ffmpegCall());
    const QString path = QDir(m_folder.path()).filePath(QStringLiteral("long.jobs"));
    QVERIFY(writeFile(path, listBytes(records)));
    const QString other = QDir(m_folder.path()).filePath(QStringLiteral("other.jobs"));
    QVERIFY(writeFile(other, listBytes({record(QStringLiteral("S_01_video"), WAITING, ffmpegCall())})));
    auto manager = newManager();
    QSignalSpy loaded(manager.get(), &JobManager::jobListLoaded);
    // A receiver of the load's own signals asks for the whole queue and for
    // another list: the load goes on, the other list follows it.
    bool asked = false;
    connect(manager.get(), &JobManager::updateJob, this, [&](Job *) {
        if (asked)
            return;
        asked = true;
        QVERIFY(!manager->jobListText().isEmpty());
        QVERIFY(!manager->loadJobList(other));
    });
    manager->loadJobListInSteps(path);
    QTRY_COMPARE_WITH_TIMEOUT(manager->jobIds().size(), records.size() + 1, TestTimeouts::ms(20000));
    QCOMPARE(loaded.size(), 2);
}

QTEST_GUILESS_MAIN(TestJobListFiles)
#include "tst_joblistfiles.moc"
