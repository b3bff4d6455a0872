/*
 * Tests how a job queue is written to a list file and read back: the text format and its escapes,
 * damaged records, loading at once and in steps, saving at once and in the background, and the
 * autosave with its restore. Helpers build Job records and join them into a list's bytes, and most
 * tests put those bytes on disk, let a JobManager load or save them, then compare ids, fields,
 * signals, messages or raw bytes. Some tests go beneath the manager to JobListText, its Reader,
 * JobListWriter and the threads of RecordPack. The tests share one temporary folder, emptied
 * before each of them, and one recording power control that must be in place before the first
 * manager is made. What loads or saves in steps ends in the event loop, so those tests set up
 * their signal spies before asking and wait afterwards.
 */
#include "jobs/execution/AnalysedInputs.h"
#include "jobs/execution/JobFileRecord.h"
#include "jobs/queue/JobListAutosave.h"
#include "jobs/queue/JobListText.h"
#include "jobs/queue/JobListWriter.h"
#include "jobs/queue/JobManager.h"

#include "core/CommandText.h"
#include "jobs/execution/LocalClient.h"
#include "platform/RecordingPowerControl.h"
#include "support/FakeTool.h"
#include "support/FileSizeLimit.h"
#include "support/MessageRecorder.h"
#include "support/TestTimeouts.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <limits>
#include <thread>

namespace {

// The three bytes that begin a list file, the byte order mark of UTF-8. listBytes puts them in
// front and recordsOf takes off their size, while idsInFile and the mid(3) calls in the data rows
// count the three bytes themselves, so a change here must be made there too.
const QByteArray byteOrderMark("\xEF\xBB\xBF");

// Builds a record that the list's reader accepts as long as the id names a job and the call names
// a known tool. In J1_01_video the parent is J1, the job that the sub-job belongs to, and the rest
// is the sub-job's number and kind. The paths are the same for each record made here, so tests
// that look at outputs or at files on disk set their own afterwards. Fields not set here keep what
// a new Job has.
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

// Gives the plain call most records use. It starts with ffmpeg, which the readers know without
// being told of any tool paths, so a refusal in a test comes from what that test changed and not
// from this call. The argument goes through CommandText::join, so callers pass the bare value and
// don't quote it themselves.
QString ffmpegCall(const QString &output = QStringLiteral("out.mkv"))
{
    return CommandText::join({QStringLiteral("ffmpeg"), QStringLiteral("-y"), QStringLiteral("-i"),
                              QStringLiteral("in.mkv"), output});
}

// Replaces whatever the file held, as WriteOnly truncates it. The result is false if the file
// can't be opened, for instance because its folder is gone, or if fewer bytes were taken than
// given. Callers wrap it in QVERIFY so that a test doesn't go on with a list that isn't there.
bool listWriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that can't be opened and an empty one both give an empty array. A test that must tell the
// two apart asks QFile::exists as well, as autosaveFollowsEveryChange does.
QByteArray listReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives the ids in the order of the file and keeps duplicates, so that its size counts the records
// written and not just distinct jobs. A carrier record has no id of its own and reads as
// UNINITIALIZED, which is how it is told from a job.
QStringList idsInFile(const QString &path)
{
    QStringList ids;
    const QByteArray bytes = listReadFile(path);
    if (bytes.isEmpty())
        return ids;
    // The records that carry what the jobs wrote and read are no jobs.
    for (const QString &text : QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("**:::**"))) {
        if (Job(text).id() != QLatin1String("UNINITIALIZED"))
            ids << Job(text).id();
    }
    return ids;
}

// Makes a list as a file holds it, but without the sealing record that the manager adds when it
// saves. Separators stand between the records and not after the last: three records have two
// separators. A test that wants a trailing separator, a seal or a carrier record appends it, and
// one that joins two lists cuts the second one's mark with mid(3).
QByteArray listBytes(const QList<Job> &records)
{
    QStringList texts;
    for (const Job &job : records)
        texts << job.toString();
    return byteOrderMark + texts.join(JobListText::separator()).toUtf8();
}

// The texts of a list's job records, without the records that carry what
// the jobs wrote and read.
QStringList recordsOf(const QByteArray &list)
{
    QStringList texts;
    for (const QString &text : QString::fromUtf8(list.mid(byteOrderMark.size())).split(JobListText::separator())) {
        if (Job(text).id() != QLatin1String("UNINITIALIZED"))
            texts << text;
    }
    return texts;
}

// Compares through the getters, so the values count and not the way the list escapes them. State
// and progress are left out because a load may change both, as
// runningAndStoppedRecordsComeBackRestartable shows. A failed QCOMPARE returns from this function
// only: the failure is recorded, but the calling test goes on with its next line.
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

// Qt Test runs the private slots in the order they are declared here, whatever the order of their
// bodies, and takes a slot ending in _data as the table for the slot of the same name. It calls
// initTestCase, init and cleanup by their names, so renaming one of them turns it into an ordinary
// test.
class TestJobListFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void packThreadsYieldButTheGuiThreadKeepsItsPriority();

    void valuesSurviveSaveAndLoad_data();
    void valuesSurviveSaveAndLoad();
    void fileHoldsMarkAndRecordsInIdOrder();
    void emptyQueueLeavesOldFile();
    void failedWriteKeepsOldFile();
    void damagedRecordsLeaveOnlyTheirJobOut_data();
    void damagedRecordsLeaveOnlyTheirJobOut();
    void recordRefusal_data();
    void recordRefusal();
    void outputOfKeptTextReadsAsJob_data();
    void outputOfKeptTextReadsAsJob();
    void trailingSeparatorAddsEveryRecord();
    void runningAndStoppedRecordsComeBackRestartable();
    void startAndEndAreReportedPerJob();
    void loadedJobReplacesQueuedJobWhole();
    void jobOnClientIsNeverJoined();
    void missingFileIsReported();
    void readingInPartsMatchesWholeReading_data();
    void readingInPartsMatchesWholeReading();
    void packedReadingMatchesPlainReading_data();
    void packedReadingMatchesPlainReading();
    void carriedRecordsAreReadByTheirKind_data();
    void carriedRecordsAreReadByTheirKind();
    void packedJobsAreWrittenBackAsTheyCame();
    void longListComesInStepsWholeAndInFileOrder();
    void savingDuringLoadKeepsEveryJob();
    void receiverOfALoadMayAskForLists();
    void backgroundSaveWritesTheQueueOfItsTime();
    void carriedRecordsAreWrittenInIdOrderForQueuedJobs();
    void failedBackgroundSaveKeepsOldFile();
    void saveNowIsNotOvertakenByAnEarlierBackgroundSave();
    void writeOutlivesItsManager();
    void programEndWaitsForAWriteOfAWriterGone();
    void restoredRunningJobWaitsAndItsPartialFilesGo();
    void longRestoredListDecidesEachJobAsAlone();
    void damagedAutosaveIsMovedAsideAndTheRestLoads();
    void autosaveFollowsEveryChange();
    void autosaveWaitsForItsRestore();

private:
    std::unique_ptr<JobManager> newManager();

    // Handed out by address in initTestCase, so it has to outlive the managers. They are local to
    // the test functions, while this lives as long as the test object.
    Platform::RecordingPowerControl m_power;
    // One folder for the whole run, with the same path throughout. init empties it between tests,
    // and its destructor removes what the last test leaves.
    QTemporaryDir m_folder;
};

// Runs once before the tests. The state type is registered by name so that signals carrying it can
// be spied on or queued, and the power control is replaced before a manager exists that could use
// another. If the folder can't be made, the failure here keeps Qt Test from running any test
// function.
void TestJobListFiles::initTestCase()
{
    qRegisterMetaType<JobState>("JobState");
    Platform::setPowerControl(&m_power);
    QVERIFY(m_folder.isValid());
}

// Runs before each test function and, for those with a table, before each row. Several tests
// compare the folder's full list of files, hidden ones included, so a file left by an earlier row
// would fail them.
void TestJobListFiles::init()
{
    // removeRecursively takes the folder itself away too, not just what is in it. Without the
    // mkpath that follows, the next test could not open a file there.
    QDir(m_folder.path()).removeRecursively();
    QDir().mkpath(m_folder.path());
}

// Runs after each test function or row, when the test's own manager is already gone. Objects given
// to deleteLater would wait for an event loop that may not run again before the next test, so
// their deletion is delivered here, for all receivers.
void TestJobListFiles::cleanup()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The one place that knows the constructor's arguments. The caller owns the manager: it goes with
// the end of the test, or at a chosen moment, as in writeOutlivesItsManager, which resets it while
// a write is under way.
std::unique_ptr<JobManager> TestJobListFiles::newManager()
{
    return std::make_unique<JobManager>(nullptr, QString(), 2, true, QString(), false);
}

// Each row is a value that could be mistaken for part of the list's own text, or be changed by
// trimming or by turning line ends. A new separator or marker in the format should get a row here.
void TestJobListFiles::valuesSurviveSaveAndLoad_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("plain path") << "/media/films/movie 1.mkv";
    // Written unescaped, this one value would cut its record in two, "a" ending the first and
    // "b.mkv" beginning the second, and neither half would have the fields a record needs.
    QTest::newRow("record separator") << "a**:::**b.mkv";
    QTest::newRow("record separator alone") << "**:::**";
    QTest::newRow("field separator") << "x :*: y";
    QTest::newRow("stars at both ends") << "*a*";
    QTest::newRow("colons") << "a:::b::c";
    QTest::newRow("line breaks") << "line1\r\nline2\nline3\r";
    // Text that looks like the format's own escape has to be escaped as well, or reading the list
    // would turn it into something else.
    QTest::newRow("escape marker") << "%%41";
    QTest::newRow("quotes and markers") << QString::fromUtf8("\u00dcn\u00efc\u00f6de \"q\" | ### :_*_: $(x)");
    QTest::newRow("blanks around") << "  padded  ";
    QTest::newRow("empty") << "";
}

// Puts one difficult value into every text field that compareFields looks at, except the id, then
// takes it through a record's text, the queue, a file and a second queue. What comes out is
// compared field by field and then as a whole text.
void TestJobListFiles::valuesSurviveSaveAndLoad()
{
    QFETCH(QString, value);
    // Where quote gives a null string, the value can't be an argument of a call, and the first
    // job's call ends in plain out.mkv instead. The value is still tested in that job's other
    // fields and, unquoted, as the second job's call.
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
    // The kind cleanUp matters: its call is a file operation, so it isn't checked for known tools
    // and can be any text at all. As a video step, a call such as "*a*" would be refused on
    // loading, and since both records belong to J1, the first would be left out with it.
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

// Adds the jobs in the reverse of the order expected: B_03, B_02, B_01, then A_03 to A_01. The
// file must start with A_01_video and end its jobs with B_03_video. Sub-job numbers have two
// digits, so that sorting the ids as text also sorts them by number.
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
    // The expected bytes are made from the queue's own records in the order of jobIds, and the two
    // checks below make sure that this order is the sorted one. Otherwise the comparison with the
    // file could pass with both in the same wrong order.
    for (const QString &id : manager->jobIds())
        sorted << *manager->job(id);
    QCOMPARE(sorted.first().id(), QStringLiteral("A_01_video"));
    QCOMPARE(sorted.last().id(), QStringLiteral("B_03_video"));

    const QString path = QDir(m_folder.path()).filePath(QStringLiteral("queue.jobs"));
    QVERIFY(manager->saveJobList(path));
    const QByteArray bytes = listReadFile(path);
    // The jobs, then the record that seals the list.
    QCOMPARE(bytes, listBytes(sorted) + JobListText::separator().toUtf8() + JobListText::sealedListRecord().toUtf8());
    QVERIFY(!bytes.endsWith('\n'));
    // Six jobs and the seal make seven records, with six separators between them. A trailing
    // separator would make it seven, and a reader would then report an empty job.
    QCOMPARE(bytes.count("**:::**"), 6);
}

// A save asked of the manager with nothing queued leaves the file's bytes alone. The autosave goes
// the other way: autosaveFollowsEveryChange expects the file to be gone once the queue is empty. A
// change to one of the two must not carry over to the other.
void TestJobListFiles::emptyQueueLeavesOldFile()
{
    const QString path = QDir(m_folder.path()).filePath(QStringLiteral("autosavedJobs.xml"));
    const QByteArray old = listBytes({record(QStringLiteral("J1_01_video"), WAITING, ffmpegCall())});
    QVERIFY(listWriteFile(path, old));
    auto manager = newManager();
    manager->saveJobList(path);
    QCOMPARE(listReadFile(path), old);
}

// A save that fails part of the way must leave the earlier list whole, which rules out writing
// over the file in place. It must also return false and say so in a message.
void TestJobListFiles::failedWriteKeepsOldFile()
{
    const QString path = QDir(m_folder.path()).filePath(QStringLiteral("queue.jobs"));
    const QByteArray old = listBytes({record(QStringLiteral("OLD_01_video"), WAITING, ffmpegCall())});
    QVERIFY(listWriteFile(path, old));
    auto manager = newManager();
    for (int number = 1; number <= 20; ++number)
        manager->addJob(record(QStringLiteral("NEW_") + Job::subJobNumber(number) + QStringLiteral("_video"),
                               WAITING, ffmpegCall())
                            .toString());
    MessageRecorder messages;
    {
        // The limit lies just 16 bytes above the old list of one record, so the new list of twenty
        // records can't be written in full. The inner block ends the limit before the checks, so
        // that nothing after it writes under the limit.
        FileSizeLimit limit(old.size() + 16);
        QVERIFY(!manager->saveJobList(path));
    }
    QVERIFY(messages.contains(ERROR, QStringLiteral("Couldn't save the job list")));
    QCOMPARE(listReadFile(path), old);
}

// Each row gives a list's bytes, the parents that must still be loaded, and texts that the one
// error message has to hold. The expected rule is that a job is loaded whole or not at all. A
// record whose id can be read takes out its own job, and one whose id is lost takes out the
// neighbours it might belong to.
void TestJobListFiles::damagedRecordsLeaveOnlyTheirJobOut_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("loaded");
    // Texts the one error message holds, each naming what was left out.
    QTest::addColumn<QStringList>("named");
    const Job good = record(QStringLiteral("J1_01_video"), WAITING, ffmpegCall());
    const Job goodMux = record(QStringLiteral("J1_02_muxing"), WAITING, QStringLiteral("mkvmerge -o a.mkv b.264"));
    const Job other = record(QStringLiteral("J2_01_video"), FINISHED, ffmpegCall());
    const Job third = record(QStringLiteral("J3_01_video"), WAITING, ffmpegCall());
    const QByteArray whole = listBytes({good, goodMux, other});
    // Cut within the last record's first field separator: its id can't be
    // read, yet what is left of it belongs to no job before it.
    const int cut = whole.indexOf("J2_01_video") + 15;
    // The id J2_01_video has 11 characters, so a cut 15 bytes from its start leaves "J2_01_video
    // :*:", without the blank that ends the field separator. The message can therefore name the
    // record's number, 3, but not its job.
    QTest::newRow("truncated inside the last record")
        << whole.left(cut) << QStringList{"J1"} << QStringList{"record 3 can't be read"};

    // The end time is the last field of a record, so its closing star, written as %2A, is the end
    // of the whole list. Taking two bytes off leaves a lone "%". The id at the front is still
    // whole, and this time the message can name J2.
    Job escaped = other;
    escaped.setEndTime(QStringLiteral("*late*"));
    const QByteArray withEscape = listBytes({good, escaped});
    QVERIFY(withEscape.endsWith("%2A"));
    QTest::newRow("truncated inside an escape")
        << withEscape.left(withEscape.size() - 2) << QStringList{"J1"} << QStringList{"job J2: record 2 can't be read"};

    // The bytes come from a formula, so they are the same in each run: 11, 84, 157, 230 and so on.
    // As 73 is odd, the first 256 of them hold each byte value once, among them many that are not
    // valid UTF-8. Neighbouring bytes differ, so no record separator can arise by chance and the
    // whole counts as record 1.
    QByteArray garbage = byteOrderMark;
    for (int i = 0; i < 400; ++i)
        garbage.append(char((i * 73 + 11) % 256));
    QTest::newRow("garbled bytes") << garbage << QStringList() << QStringList{"record 1 can't be read"};
    // Nothing of the garbled record's id is left: it may be the job's before it.
    QTest::newRow("garbled after good record")
        << listBytes({good}) + "**:::**" + garbage.mid(3) << QStringList()
        << QStringList{"record 2 can't be read", "job J1: it stands next to record 2"};

    // Takes the fields 0 to 10, eleven in all, so the record ends too early. The id is the first
    // field and still reads, so J1 is named and left out, while J2 before it is loaded.
    const QString eleven = good.toString().section(CommandText::fieldSeparator(), 0, 10);
    QTest::newRow("eleven fields") << listBytes({other}) + "**:::**" + eleven.toUtf8() << QStringList{"J2"}
                                   << QStringList{"job J1: record 2 can't be read"};
    QTest::newRow("damaged escape") << listBytes({good}) + "**:::**"
                                           + other.toString().replace(QStringLiteral("/tmp/vidrax-jobs"),
                                                                      QStringLiteral("%%a%zz")).toUtf8()
                                    << QStringList{"J1"} << QStringList{"job J2: record 2 can't be read"};
    // One damaged record takes its whole job with it, wherever it stands.
    QTest::newRow("damaged record inside a job")
        << listBytes({good}) + "**:::**"
               + goodMux.toString().replace(QStringLiteral("/tmp/vidrax-jobs"), QStringLiteral("%%a%zz")).toUtf8()
               + "**:::**" + listBytes({other}).mid(3)
        << QStringList{"J2"} << QStringList{"job J1: record 2 can't be read"};
    // The id stands unescaped at the front of the record, so cutting its 12 characters and putting
    // a broken escape there damages the id alone. The record could then belong to J2 before it or
    // to J3 after it, and both are left out. J1 has J2 between itself and the damage and is
    // loaded.
    Job badId = other;
    badId.setId(QStringLiteral("J2_02_muxing"));
    const QString badIdText = QStringLiteral("%%a%zz") + badId.toString().mid(badId.id().size());
    QTest::newRow("damaged id between two jobs")
        << listBytes({good, other}) + "**:::**" + badIdText.toUtf8() + "**:::**" + listBytes({third}).mid(3)
        << QStringList{"J1"}
        << QStringList{"record 3 can't be read", "job J2: it stands next to record 3",
                       "job J3: it stands next to record 3"};
    // The argument alone has the greatest length a record may have, so the record with its other
    // fields is surely longer. Its id can still be read, so only J2 is left out, and J3 behind it
    // must be found again after the long text has been passed over.
    Job overlong = other;
    overlong.setCall(QStringLiteral("ffmpeg -i ") + QString(JobListText::maxRecordLength, QLatin1Char('a')));
    QTest::newRow("overlong record between two jobs")
        << listBytes({good, overlong, third}) << QStringList{"J1", "J3"}
        << QStringList{QStringLiteral("job J2: record 2 is longer than %1 characters").arg(JobListText::maxRecordLength)};
    QTest::newRow("unknown tool")
        << listBytes({good, record(QStringLiteral("J3_01_video"), WAITING, QStringLiteral("rm -rf /home"))})
        << QStringList{"J1"} << QStringList{"job J3: sub-job J3_01_video would run rm"};
    QTest::newRow("unknown tool later in the chain")
        << listBytes({good, record(QStringLiteral("J3_01_video"), WAITING, ffmpegCall() + QStringLiteral(" | sh -c x"))})
        << QStringList{"J1"} << QStringList{"job J3: sub-job J3_01_video would run sh"};
    // What counts is the program that would run in the end. The words before it, here NamedPipe
    // with its pipe and in the next row the prefix count3_, must not hide an unknown one.
    QTest::newRow("unknown tool behind a named pipe")
        << listBytes({good, record(QStringLiteral("J3_01_audio"), WAITING,
                                   QStringLiteral("NamedPipe -p PIPE_PLACEHOLDER sh -c x"))})
        << QStringList{"J1"} << QStringList{"job J3"};
    QTest::newRow("unknown tool behind a count prefix")
        << listBytes({good, record(QStringLiteral("J3_01_video"), WAITING, QStringLiteral("count3_sh -c x"))})
        << QStringList{"J1"} << QStringList{"job J3"};
    // The index kind names no tool words in recordRefusal_data, yet its call is not free text as a
    // clean-up's is. A call that isn't an indexer's has to be refused all the same.
    QTest::newRow("indexing without indexer")
        << listBytes({good, record(QStringLiteral("J3_01_index"), WAITING, QStringLiteral("sh -c x"))})
        << QStringList{"J1"} << QStringList{"job J3"};
    // With no parent in the id there is no job to name, so the message gives the record's number
    // and the id itself. J1 is loaded in this row and the next: an id that reads but names no job
    // doesn't take its neighbours out.
    QTest::newRow("id without job") << listBytes({good, record(QStringLiteral("lonely"), WAITING, ffmpegCall())})
                                    << QStringList{"J1"} << QStringList{"record 2: the sub-job id lonely names no job"};
    QTest::newRow("id with one part") << listBytes({good, record(QStringLiteral("J3_video"), WAITING, ffmpegCall())})
                                      << QStringList{"J1"} << QStringList{"record 2: the sub-job id J3_video"};
}

// Runs each damaged list into a queue that already holds a job. The load returns false as soon as
// something was left out, even though the good jobs were taken in, so false here doesn't mean that
// nothing was loaded.
void TestJobListFiles::damagedRecordsLeaveOnlyTheirJobOut()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, loaded);
    QFETCH(QStringList, named);
    const QString path = QDir(m_folder.path()).filePath(QStringLiteral("bad.jobs"));
    QVERIFY(listWriteFile(path, bytes));
    auto manager = newManager();
    manager->addJob(record(QStringLiteral("Q_01_video"), WAITING, ffmpegCall()).toString());
    const QString queued = manager->job(QStringLiteral("Q_01_video"))->toString();
    // removeJobs has several overloads, and qOverload picks the signal that carries one parent id.
    // It must stay silent, since none of the lists replaces the queued job Q.
    QSignalSpy removed(manager.get(), qOverload<const QString &>(&JobManager::removeJobs));
    MessageRecorder messages;
    QVERIFY(!manager->loadJobList(path));
    // However many jobs are left out, there is one message that lists them all. The texts looked
    // for are HTML-escaped first, because the message holds them in that form.
    const QStringList errors = messages.containing(ERROR, QStringLiteral("Couldn't load every job of the job list"));
    QCOMPARE(errors.size(), 1);
    for (const QString &text : named)
        QVERIFY2(errors.first().contains(text.toHtmlEscaped()), qPrintable(errors.first()));
    // Collects the parents once each, in the order the queue gives its ids, and skips Q, which was
    // there before the load. A job loaded against the rule shows up here as an additional parent.
    QStringList parents;
    for (const QString &id : manager->jobIds()) {
        const QString parent = Job::parentIdOf(id);
        if (parent != QLatin1String("Q") && !parents.contains(parent))
            parents << parent;
    }
    QCOMPARE(parents, loaded);
    QCOMPARE(manager->job(QStringLiteral("Q_01_video"))->toString(), queued);
    QVERIFY(removed.isEmpty());
    // The file is left as it was.
    QCOMPARE(listReadFile(path), bytes);
}

// The words column is what toolWords finds in a call, and accepted tells whether the record may be
// loaded. The two are separate on purpose: "sh" is found as a word and then refused, while an
// index call has no words and is still accepted.
void TestJobListFiles::recordRefusal_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("ffmpeg") << "J_01_video" << ffmpegCall() << QStringList{"ffmpeg"} << true;
    // Both programs of a pipe are checked, and a variant counts under the name of its tool:
    // x264-10bit gives x264. In the row after this one the bar stands inside quotes, so it belongs
    // to a file name and starts no second program.
    QTest::newRow("chain with variant")
        << "J_02_video" << "ffmpeg -i a -f yuv4mpegpipe - | x264-10bit --demuxer y4m -o b.264 -"
        << QStringList{"ffmpeg", "x264"} << true;
    QTest::newRow("pipe inside quotes is no chain")
        << "J_02_video" << "ffmpeg -i \"a | sh -c x.mkv\" b.mkv" << QStringList{"ffmpeg"} << true;
    QTest::newRow("helper separator") << "J_03_audio" << "mplayer a.vob -ao pcm:_*_:sox - b.wav"
                                      << QStringList{"mplayer", "sox"} << true;
    // Names are compared in lower case, so FLACCL is found as flaccl. The next row drops a
    // counting prefix: count3_mencoder gives mencoder.
    QTest::newRow("FLACCL") << "J_04_audio" << "FLACCL -o a.flac b.wav" << QStringList{"flaccl"} << true;
    QTest::newRow("count prefix") << "J_05_video" << "count3_mencoder dvd://1 -o a.avi" << QStringList{"mencoder"}
                                  << true;
    QTest::newRow("named pipe") << "J_06_audio" << "NamedPipe -p PIPE_PLACEHOLDER ffmpeg -i - a.ac3"
                                << QStringList{"ffmpeg"} << true;
    QTest::newRow("subtitle grab") << "J_07_subs" << "mkvextract a.mkv tracks 3:- ### b.srt"
                                   << QStringList{"mkvextract"} << true;
    QTest::newRow("subtitle copied by ffmpeg")
        << "J_07_subs" << "ffmpeg -y -i \"a.ts\" -map 0:i:258 -c copy -f matroska \"b.mks\"" << QStringList{"ffmpeg"}
        << true;
    // The call of a clean-up names paths to work on and no program. Its list of words is empty,
    // and the record is accepted without a known tool.
    QTest::newRow("clean-up is a file operation") << "J_08_cleanUp" << "\"/tmp/x\" ### \"/tmp/y\"" << QStringList{}
                                                  << true;
    QTest::newRow("index with ffmsindex") << "J_09_index" << "ffmsindex -f a.mkv a.ffindex" << QStringList{} << true;
    QTest::newRow("linked parts joined")
        << "J_09_join"
        << "mkvmerge --ui-language en_US -o \"/tmp/j/f.joined.mkv\" \"/m/f-001.mkv\" + \"/m/f-002.mkv\""
        << QStringList{"mkvmerge"} << true;
    QTest::newRow("shell") << "J_10_video" << "sh -c \"rm -rf ~\"" << QStringList{"sh"} << false;
    QTest::newRow("absolute program") << "J_11_video" << "/bin/rm -rf /" << QStringList{"/bin/rm"} << false;
    // The word keeps its quotes and so equals no known name, although the text between them is
    // one. In the row before, a program given by its full path fails in the same way.
    QTest::newRow("quoted tool word") << "J_12_video" << "\"ffmpeg\" -i a b" << QStringList{"\"ffmpeg\""} << false;
    QTest::newRow("default call") << "J_13_video" << "build a new job" << QStringList{"build"} << false;
    // Calls the record can only hold escaped.
    QTest::newRow("escaped call") << "J_14_video" << "ffmpeg -i \"a :*: b.mkv\" c.mkv" << QStringList{"ffmpeg"}
                                  << true;
    QTest::newRow("escaped shell call") << "J_15_video" << "sh -c \"x :*: y\"" << QStringList{"sh"} << false;
    QTest::newRow("call that looks escaped") << "J_16_video" << "%%66666d706567 -i a b"
                                             << QStringList{"%%66666d706567"} << false;
}

// Asks the check directly, then takes the same record through its text and the list's parser.
// Should the two ever decide differently, a record could be refused in one place and taken in at
// another.
void TestJobListFiles::recordRefusal()
{
    QFETCH(QString, id);
    QFETCH(QString, call);
    QFETCH(QStringList, words);
    QFETCH(bool, accepted);
    const Job job = record(id, WAITING, call);
    QCOMPARE(JobListText::toolWords(job), words);
    // No tool paths are given, so just the names known in any case count. The refusal is a text
    // for the user, and an empty one means that the record is accepted.
    const QString refusal = JobListText::recordRefusal(job, JobListText::knownToolNames({}));
    QCOMPARE(refusal.isEmpty(), accepted);
    // A list's reader decides the same in the same words, whether the
    // record reads plainly or only through its escapes.
    const JobListText::Parsed parsed = JobListText::parse(job.toString(), JobListText::knownToolNames({}));
    QCOMPARE(parsed.jobs.size(), accepted ? 1 : 0);
    // The parser puts the parent in front of the same refusal. For J_10_video the expected line
    // starts with "job J: " and goes on with the text that recordRefusal gave.
    QCOMPARE(parsed.refusals,
             accepted ? QStringList() : QStringList{QStringLiteral("job %1: %2").arg(Job::parentIdOf(id), refusal)});
}

// Covers reading the output straight from a record's kept text. An empty output column marks texts
// that don't read as a record at all.
void TestJobListFiles::outputOfKeptTextReadsAsJob_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("output");
    Job plain = record(QStringLiteral("J_01_video"), WAITING, ffmpegCall());
    QTest::newRow("plain") << plain.toString() << "/tmp/vidrax-out/movie.mkv";
    Job escaped = plain;
    escaped.setOutput(QStringLiteral(" /tmp/a :*: b.mkv "));
    QTest::newRow("escaped output") << escaped.toString() << " /tmp/a :*: b.mkv ";
    Job blanks = plain;
    blanks.setOutput(QStringLiteral("/tmp/b.mkv"));
    // Blanks around a value that is written plainly are not part of it and go. In the row before,
    // the blanks belong to the output, which is why it is escaped, and they must come back.
    QTest::newRow("blanks around it") << blanks.toString().replace(QStringLiteral("/tmp/b.mkv"),
                                                                   QStringLiteral("  /tmp/b.mkv  "))
                                      << "/tmp/b.mkv";
    QTest::newRow("eleven fields") << plain.toString().section(CommandText::fieldSeparator(), 0, 10) << "";
    // The damage is in the temp path, not in the output, and the result is still empty. The quick
    // way may not give a value from a record that would be refused as a whole.
    QTest::newRow("damaged escape") << plain.toString().replace(QStringLiteral("/tmp/vidrax-jobs"),
                                                                QStringLiteral("%%a%zz"))
                                    << "";
}

void TestJobListFiles::outputOfKeptTextReadsAsJob()
{
    QFETCH(QString, text);
    QFETCH(QString, output);
    QCOMPARE(JobListText::outputOfKeptText(JobListText::keptText(text)), output);
    // Ties the short way to the long one: the output taken from the kept text must be what a Job
    // made from the same text gives. A change to how Job reads its fields has to be followed in
    // outputOfKeptText.
    QCOMPARE(JobListText::outputOfKeptText(JobListText::keptText(text)), Job(text).output());
}

// The separator after the last record opens one more, which is empty. It is reported once and
// passed over, and it doesn't make the load fail, unlike the damaged records above.
void TestJobListFiles::trailingSeparatorAddsEveryRecord()
{
    const QString path = QDir(m_folder.path()).filePath(QStringLiteral("queue.jobs"));
    QVERIFY(listWriteFile(path, listBytes({record(QStringLiteral("J1_01_video"), WAITING, ffmpegCall()),
                                           record(QStringLiteral("J1_02_muxing"), WAITING, QStringLiteral("mkvmerge -o a.mkv b.264"))})
                                + "**:::**"));
    auto manager = newManager();
    MessageRecorder messages;
    QVERIFY(manager->loadJobList(path));
    QCOMPARE(manager->jobIds().size(), 2);
    QCOMPARE(messages.containing(ERROR, QStringLiteral("Not adding empty jobs!")).size(), 1);
}

// Shows what loadJobList makes of states that a list can hold. A record saved as STARTED has no
// tool running for it any more and comes back ABORTED, its progress "42 ### encoding" set to 0.
// FINISHED, STOPPED and WAITING stay. A restore treats the running one differently, as
// restoredRunningJobWaitsAndItsPartialFilesGo shows.
void TestJobListFiles::runningAndStoppedRecordsComeBackRestartable()
{
    const QString path = QDir(m_folder.path()).filePath(QStringLiteral("autosavedJobs.xml"));
    Job finished = record(QStringLiteral("J1_01_video"), FINISHED, ffmpegCall());
    finished.setProgress(QStringLiteral("100"));
    Job running = record(QStringLiteral("J1_02_audio"), STARTED, ffmpegCall());
    running.setProgress(QStringLiteral("42 ### encoding"));
    const Job stopped = record(QStringLiteral("J2_01_video"), STOPPED, ffmpegCall());
    const Job waiting = record(QStringLiteral("J2_02_video"), WAITING, ffmpegCall());
    QVERIFY(listWriteFile(path, listBytes({finished, running, stopped, waiting})));
    auto manager = newManager();
    QVERIFY(manager->loadJobList(path));
    const QHash<QString, JobState> expected = {{"J1_01_video", FINISHED},
                                               {"J1_02_audio", ABORTED},
                                               // stopped by the user: it waits for the user
                                               {"J2_01_video", STOPPED},
                                               {"J2_02_video", WAITING}};
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        QCOMPARE(manager->job(it.key())->state(), it.value());
        // What runs again starts at 0; the finished record keeps its 100.
        QCOMPARE(manager->job(it.key())->progress(),
                 it.value() == FINISHED ? QStringLiteral("100") : QStringLiteral("0"));
    }
}

void TestJobListFiles::startAndEndAreReportedPerJob()
{
    const QString path = QDir(m_folder.path()).filePath(QStringLiteral("queue.jobs"));
    QList<Job> records;
    // Row by row these belong to the ids below. For A the empty first start is passed over, so
    // 10:00 is reported, with the end of the last record, 10:09. For B the last record has no end,
    // so the end reported is empty, although B_01_video ended at 11:20: the job as a whole isn't
    // done.
    const QStringList starts = {"", "10:00:00.000", "10:05:00.000", "11:00:00.000", "11:30:00.000"};
    const QStringList ends = {"", "10:04:00.000", "10:09:00.000", "11:20:00.000", ""};
    const QStringList ids = {"A_01_video", "A_02_video", "A_03_muxing", "B_01_video", "B_02_muxing"};
    for (int i = 0; i < ids.size(); ++i) {
        Job job = record(ids.at(i), FINISHED, ffmpegCall());
        job.setStartTime(starts.at(i));
        job.setEndTime(ends.at(i));
        records << job;
    }
    QVERIFY(listWriteFile(path, listBytes(records)));
    auto manager = newManager();
    QSignalSpy startEnd(manager.get(), &JobManager::startEndFor);
    QVERIFY(manager->loadJobList(path));
    QCOMPARE(startEnd.size(), 2);
    QCOMPARE(startEnd.at(0), (QList<QVariant>{"A", "10:00:00.000", "10:09:00.000"}));
    QCOMPARE(startEnd.at(1), (QList<QVariant>{"B", "11:00:00.000", ""}));
}

// A job in the list takes the place of the queue's job with the same parent, whole. J1 loses
// J1_02_audio and J1_03_muxing, which the list doesn't have, so that records of two versions of a
// job are not mixed.
void TestJobListFiles::loadedJobReplacesQueuedJobWhole()
{
    const QString path = QDir(m_folder.path()).filePath(QStringLiteral("queue.jobs"));
    const QList<Job> file = {record(QStringLiteral("J1_01_video"), WAITING, ffmpegCall()),
                             record(QStringLiteral("J1_02_muxing"), WAITING, QStringLiteral("mkvmerge -o a.mkv b.264"))};
    QVERIFY(listWriteFile(path, listBytes(file)));
    auto manager = newManager();
    // J10 is there because its id begins with the letters of J1. Comparing the beginnings of ids
    // without the underscore would remove it as well.
    for (const QString &id : QStringList{"J1_01_video", "J1_02_audio", "J1_03_muxing", "J10_01_video"})
        manager->addJob(record(id, WAITING, ffmpegCall()).toString());
    QSignalSpy removed(manager.get(), qOverload<const QString &>(&JobManager::removeJobs));
    QVERIFY(manager->loadJobList(path));
    // J10 comes before J1 because ids are sorted as text: after "J1" stands "0" in the one and "_"
    // in the other, and "0" has the smaller code.
    QCOMPARE(manager->jobIds(), (QStringList{"J10_01_video", "J1_01_video", "J1_02_muxing"}));
    QCOMPARE(removed.size(), 1);
    // The signal names the parent once, not once for each of the three records that go.
    QCOMPARE(removed.at(0).at(0).toString(), QStringLiteral("J1"));
    // Loading the same file again leaves one record per id.
    QVERIFY(manager->loadJobList(path));
    QCOMPARE(manager->jobIds(), (QStringList{"J10_01_video", "J1_01_video", "J1_02_muxing"}));
}

void TestJobListFiles::jobOnClientIsNeverJoined()
{
    // A tool that prints a line and then hangs, so J1 stays on its client for as long as the test
    // needs it there.
    FakeTool sleeper(QStringLiteral("sleeper"), QStringLiteral("out working\nhang\n"));
    QVERIFY2(sleeper.isValid(), qPrintable(sleeper.errorString()));
    auto manager = newManager();
    // Makes "sleeper" a tool that the manager can find and start. The known names alone don't
    // include it.
    manager->setToolPaths({{QStringLiteral("sleeper"), sleeper.path()}});
    manager->addJob(record(QStringLiteral("J1_01_video"), WAITING, QStringLiteral("sleeper run")).toString());
    manager->startJobs({QStringLiteral("J1")});
    QVERIFY(!manager->clientOf(QStringLiteral("J1")).isEmpty());

    const QString path = QDir(m_folder.path()).filePath(QStringLiteral("queue.jobs"));
    // The list's J1 has a clean-up step under an id that the running job doesn't use. Merged by id
    // alone, that step would join the running job and be carried out after it. J5 has nothing to
    // do with it and must be loaded from the same list.
    QVERIFY(listWriteFile(path, listBytes({record(QStringLiteral("J1_02_cleanUp"), WAITING, QStringLiteral("\"/\"")),
                                           record(QStringLiteral("J5_01_video"), WAITING, ffmpegCall())})));
    MessageRecorder messages;
    QVERIFY(!manager->loadJobList(path));
    // What was refused, and what becomes of both jobs.
    QVERIFY(messages.contains(ERROR, QStringLiteral("job J1: the queue's job J1 runs or waits on a client; it goes on "
                                                    "as it is, and the list's job J1 is not loaded")));
    QCOMPARE(manager->jobIds(), (QStringList{"J1_01_video", "J5_01_video"}));
    // The tool would hang on, so the job is ended here, before the manager goes.
    manager->abortJobs({QStringLiteral("J1")});
}

// A file that isn't there is an error for the caller and in the messages, and the queue stays
// empty. The second message comes from the general path for a list with nothing in it.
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

// Feeds the same text to a Reader in pieces and asks for records after each piece. With pieces of
// one character, the separator's seven characters arrive in seven parts, so the reader may not
// take a beginning of it for a value.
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
    // One more separator is put at the end. The whole reading below must still count six records,
    // so the empty text after it makes no seventh.
    const QString text = QString::fromUtf8(listBytes(records).mid(byteOrderMark.size())) + JobListText::separator();
    const QSet<QString> tools = JobListText::knownToolNames({});
    MessageRecorder messages;
    const QVector<JobListText::ParsedRecord> whole = JobListText::parse(text, tools).records();
    QCOMPARE(whole.size(), records.size());

    JobListText::Reader reader(tools);
    for (int at = 0; at < text.size(); at += partSize) {
        reader.append(text.mid(at, partSize));
        // read gives false as long as finish hasn't been called, even when everything handed over
        // has been read, because the last record might still grow.
        QVERIFY(!reader.read(perRead));
    }
    // Tells the reader that no more text comes, so the last record can be closed. After that, read
    // takes up to perRead records a call and gives true once all are done, and only then are the
    // results taken.
    reader.finish();
    while (!reader.read(perRead)) {
    }
    const JobListText::Parsed parsed = reader.takeParsed();
    QVERIFY(parsed.refusals.isEmpty());
    const QVector<JobListText::ParsedRecord> inParts = parsed.records();
    QCOMPARE(inParts.size(), whole.size());
    for (int i = 0; i < inParts.size(); ++i)
        compareFields(inParts.at(i).toJob(), whole.at(i).toJob());
}

// The lists are chosen for how the reader groups records into packs: jobs that stand together,
// records that come late for a job already packed, refused jobs and carrier records. The expected
// result isn't in the table, as the plain parser gives it.
void TestJobListFiles::packedReadingMatchesPlainReading_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const Job video = record(QStringLiteral("J1_01_video"), WAITING, ffmpegCall());
    const Job mux = record(QStringLiteral("J1_02_muxing"), WAITING, QStringLiteral("mkvmerge -o a.mkv b.264"));
    Job other = record(QStringLiteral("J2_01_video"), FINISHED, ffmpegCall());
    // A value that must be escaped, and one beyond Latin-1.
    other.setOutput(QStringLiteral("/out/Ürlaub **:::** 夏.mkv"));
    const Job otherMux = record(QStringLiteral("J2_02_muxing"), FINISHED, QStringLiteral("mkvmerge -o c.mkv d.264"));
    const Job unknownTool = record(QStringLiteral("J1_03_video"), WAITING, QStringLiteral("notatool -i x"));
    QTest::newRow("each job's records together") << listBytes({video, mux, other, otherMux});
    // The first job's pack is taken apart again for its later record.
    QTest::newRow("two jobs' records between each other") << listBytes({video, other, mux, otherMux});
    // The records of a job stand here with the later id first. Packing must keep the order of the
    // file and not sort them.
    QTest::newRow("a job's records out of id order") << listBytes({mux, video, otherMux, other});
    // Its first records were packed when a record refuses the whole job.
    QTest::newRow("a packed job refused by a later record") << listBytes({video, mux, other, unknownTool, otherMux});
    QTest::newRow("damage between two jobs")
        << listBytes({video, mux}) + "**:::**%%zz :*: broken**:::**" + listBytes({other, otherMux}).mid(3);
    // More jobs than go into one batch of carried texts, one carried twice
    // (the later one counts).
    QList<Job> many;
    // Each of the 70 parents gets two carrier records, one for the files it wrote and one for its
    // analysed inputs. With the second one for M3 that makes 141 carriers after 70 jobs.
    QByteArray carried;
    for (int number = 1; number <= 70; ++number) {
        const QString parent = QStringLiteral("M%1").arg(number);
        many << record(parent + QStringLiteral("_01_video"), WAITING, ffmpegCall());
        carried += "**:::**" + JobListText::writtenFilesRecord(parent, QStringLiteral("[\"%1 Ü\"]").arg(number)).toUtf8()
                   + "**:::**" + AnalysedInputs::carrierRecord(parent, QStringLiteral("[%1]").arg(number)).toUtf8();
    }
    // M3 now has two records of written files, ["3 Ü"] and ["again"], and the second is the one
    // that must be found.
    carried += "**:::**" + JobListText::writtenFilesRecord(QStringLiteral("M3"), QStringLiteral("[\"again\"]")).toUtf8();
    QTest::newRow("jobs with carried records") << listBytes(many) + carried;
    // Jobs long enough to be packed, more of them than are packed in one
    // piece of work; the first job's pack is taken apart again for its
    // later records, made or not.
    const auto longJob = [](const QString &parent, const QString &kind) {
        return record(parent + QStringLiteral("_01_") + kind, WAITING,
                      ffmpegCall(QStringLiteral("/out/%1/%2.mkv").arg(parent, QString(2100, QLatin1Char('l')))));
    };
    const Job longMux = record(QStringLiteral("P1_02_muxing"), WAITING, QStringLiteral("mkvmerge -o a.mkv b.264"));
    QTest::newRow("packed jobs' records between each other")
        << listBytes({longJob(QStringLiteral("P1"), QStringLiteral("video")), longJob(QStringLiteral("P2"), QStringLiteral("video")),
                      longMux, longJob(QStringLiteral("P2"), QStringLiteral("xaudio"))});
    QList<Job> packed;
    // Twelve jobs of one long record each, and after them one more record for P1. The first pack
    // has to be opened again when the others have long been handed on for packing.
    for (int number = 1; number <= 12; ++number)
        packed << longJob(QStringLiteral("P%1").arg(number), QStringLiteral("video"));
    packed << longMux;
    QTest::newRow("more packed jobs than are packed together") << listBytes(packed);
}

void TestJobListFiles::packedReadingMatchesPlainReading()
{
    // A queue's reader keeps each job's records deflated while the list
    // comes in: what it gives is what plain reading gives.
    QFETCH(QByteArray, bytes);
    const QString text = QString::fromUtf8(bytes.mid(byteOrderMark.size()));
    const QSet<QString> tools = JobListText::knownToolNames({});
    MessageRecorder messages;
    const JobListText::Parsed plain = JobListText::parse(text, tools);
    // In parts that cut records, as the queue reads a file from the event
    // loop, and all at once, as it reads one in one step.
    for (const int partSize : {97, int(text.size())}) {
        // The loop runs twice over the same text with a reader of its own: once in pieces of 97
        // characters with two records a read, and once as one piece read to its end.
        JobListText::Reader reader(tools);
        reader.setPacking(true);
        for (int at = 0; at < text.size(); at += partSize) {
            reader.append(text.mid(at, partSize));
            reader.read(2);
        }
        reader.finish();
        while (!reader.read(partSize == 97 ? 2 : std::numeric_limits<int>::max())) {
        }
        const JobListText::Parsed packed = reader.takeParsed();
        QCOMPARE(packed.refusals, plain.refusals);
        QCOMPARE(packed.refusedParents, plain.refusedParents);
        QCOMPARE(packed.jobs.size(), plain.jobs.size());
        for (int job = 0; job < plain.jobs.size(); ++job) {
            // The texts of the plain reading are gathered job by job and compared as bytes, so
            // packing and unpacking may not change a record in any way, not even in how a value is
            // escaped.
            QVector<QByteArray> texts;
            for (const JobListText::ParsedRecord &parsed : plain.jobs.at(job))
                texts << parsed.text;
            QCOMPARE(packed.textsOf(job), texts);
            QCOMPARE(packed.jobs.at(job).first().id, plain.jobs.at(job).first().id);
            // Every job long enough is packed, one taken apart again too.
            QCOMPARE(bool(packed.packOf(job)), RecordPack::worthPacking(texts));
        }
        // The number of keys is compared first, because the loop below asks just for the plain
        // reading's keys and wouldn't notice one that only the packed reading has.
        QCOMPARE(packed.writtenFiles.keys().size(), plain.writtenFiles.keys().size());
        for (const QString &parent : plain.writtenFiles.keys())
            QCOMPARE(packed.writtenFiles.value(parent), plain.writtenFiles.value(parent));
        QCOMPARE(packed.analysedInputs.keys().size(), plain.analysedInputs.keys().size());
        for (const QString &parent : plain.analysedInputs.keys())
            QCOMPARE(packed.analysedInputs.value(parent), plain.analysedInputs.value(parent));
        const QVector<JobListText::ParsedRecord> all = packed.records();
        const QVector<JobListText::ParsedRecord> plainAll = plain.records();
        QCOMPARE(all.size(), plainAll.size());
        for (int i = 0; i < all.size(); ++i) {
            QCOMPARE(all.at(i).id, plainAll.at(i).id);
            QCOMPARE(all.at(i).text, plainAll.at(i).text);
        }
    }
}

// A carrier record is told by a key of the JSON object in its call. The rows make sure that a real
// key is found however it is spelt and that the same word as a mere value is not taken for one.
void TestJobListFiles::carriedRecordsAreReadByTheirKind_data()
{
    // The object a carrier record holds, as the list has it (a list may
    // have been written by another JSON writer, or edited).
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("kind"); // "files", "sealed", "inputs" or "none"
    QTest::addColumn<QString>("text"); // what it carries for J1
    QTest::newRow("a file record") << R"({"files":["/t/a b.264"],"writtenBy":"J1"})" << "files" << R"(["/t/a b.264"])";
    QTest::newRow("a file record, its key escaped")
        << R"({"files":["/t/a"],"\u0077rittenBy":"J1"})" << "files" << R"(["/t/a"])";
    QTest::newRow("a file record naming a quoted file")
        << R"({"files":["/t/\"x\".264"],"writtenBy":"J1"})" << "files" << R"(["/t/\"x\".264"])";
    // Of the seal's list of checks, the first is the one the reader gives, so c1 is expected
    // though c2 stands beside it.
    QTest::newRow("the list's seal") << R"({"check":["c1","c2"],"sealedList":"J1"})" << "sealed" << "c1";
    QTest::newRow("the list's seal, its key escaped")
        << R"({"check":["c1"],"\u0073ealedList":"J1"})" << "sealed" << "c1";
    // The words writtenBy and sealedList stand here as inputs. A reader that only looked for them
    // in the text would take this record for one of the other kinds.
    QTest::newRow("analysed inputs naming the other keys")
        << R"({"analysedInputsOf":"J1","inputs":["writtenBy","sealedList"]})" << "inputs"
        << R"(["writtenBy","sealedList"])";
    QTest::newRow("the file record's key as a value")
        << R"({"files":["/t/a"],"other":"writtenBy"})" << "none" << "";
    QTest::newRow("the file record's key, escaped, with no parent")
        << R"({"files":["/t/a"],"\u0077rittenBy":""})" << "none" << "";
}

// Builds a carrier by hand, as a Job without an id whose call is the object, and puts it behind an
// ordinary job. Each kind may fill its own place in the result and no other, so all four places
// are checked for each row.
void TestJobListFiles::carriedRecordsAreReadByTheirKind()
{
    QFETCH(QString, object);
    QFETCH(QString, kind);
    QFETCH(QString, text);
    Job carrier;
    carrier.setProgress(QStringLiteral("0"));
    carrier.setCall(object);
    const Job job = record(QStringLiteral("J1_01_video"), WAITING, ffmpegCall());
    const QString list = job.toString() + JobListText::separator() + carrier.toString();
    MessageRecorder messages;
    // Read as the queue reads a list, and all at once.
    JobListText::Reader reader(JobListText::knownToolNames({}));
    reader.setPacking(true);
    reader.append(list);
    reader.finish();
    while (!reader.read(8)) {
    }
    // Holds the results of both ways of reading, so that the same checks run on each. One job is
    // expected, since a carrier may not be counted as one.
    const JobListText::Parsed parsedAll[] = {reader.takeParsed(), JobListText::parse(list, JobListText::knownToolNames({}))};
    for (const JobListText::Parsed &parsed : parsedAll) {
        QCOMPARE(parsed.jobs.size(), 1);
        QCOMPARE(parsed.writtenFiles.value(QStringLiteral("J1")), kind == QLatin1String("files") ? text : QString());
        QCOMPARE(parsed.sealedList, kind == QLatin1String("sealed") ? QStringLiteral("J1") : QString());
        QCOMPARE(parsed.sealedListCheck, kind == QLatin1String("sealed") ? text : QString());
        QCOMPARE(parsed.analysedInputs.value(QStringLiteral("J1")), kind == QLatin1String("inputs") ? text : QString());
    }
}

// Loads nine records and two carriers, saves them, and asks for the same bytes. Then it reads and
// changes single records, which makes the manager open the packs concerned, and checks that the
// rest is still what the list held.
void TestJobListFiles::packedJobsAreWrittenBackAsTheyCame()
{
    // Jobs of a list are kept packed until a record of theirs is needed:
    // written back, read for what the queue asks of every job, or changed,
    // they are the records the list held.
    QList<Job> records;
    for (int number = 1; number <= 3; ++number) {
        const QString parent = QStringLiteral("J%1").arg(number);
        for (int step = 1; step <= 3; ++step) {
            Job job = record(parent + QLatin1Char('_') + Job::subJobNumber(step) + QStringLiteral("_video"),
                             number == 2 ? WAITING : FINISHED, ffmpegCall());
            job.setOutput(QStringLiteral("/out/Ürlaub %1 :*: 夏.mkv").arg(number));
            job.setProgress(number == 2 ? QStringLiteral("0") : QStringLiteral("100"));
            records << job;
        }
    }
    const QString path = QDir(m_folder.path()).filePath(QStringLiteral("packed.jobs"));
    const QByteArray listed = listBytes(records);
    // Analysed inputs too short and long enough to be deflated go on as
    // they came.
    const QByteArray analysedShort = AnalysedInputs::carrierRecord(QStringLiteral("J1"), QStringLiteral("[1]")).toUtf8();
    // 3000 equal letters make a text worth deflating, while the "[1]" above is not. Both must come
    // out as the very text that went in.
    const QByteArray analysedLong =
        AnalysedInputs::carrierRecord(QStringLiteral("J3"), QStringLiteral("[\"%1\"]").arg(QString(3000, QLatin1Char('x'))))
            .toUtf8();
    QVERIFY(listWriteFile(path, listed + "**:::**" + analysedShort + "**:::**" + analysedLong));
    auto manager = newManager();
    QVERIFY(manager->loadJobList(path));
    const QString saved = QDir(m_folder.path()).filePath(QStringLiteral("saved.jobs"));
    QVERIFY(manager->saveJobList(saved));
    // The jobs' records first, byte for byte.
    QVERIFY(listReadFile(saved).startsWith(listed + JobListText::separator().toUtf8()));
    QVERIFY(listReadFile(saved).contains(analysedShort));
    QVERIFY(listReadFile(saved).contains(analysedLong));
    QCOMPARE(recordsOf(listReadFile(saved)), recordsOf(listed));
    QCOMPARE(recordsOf(byteOrderMark + manager->jobListText().toUtf8()), recordsOf(listed));
    QVERIFY(manager->hasWaitingJobs());
    QCOMPARE(manager->queuedOutputs(), (QSet<QString>{QStringLiteral("/out/Ürlaub 1 :*: 夏.mkv"),
                                                      QStringLiteral("/out/Ürlaub 2 :*: 夏.mkv"),
                                                      QStringLiteral("/out/Ürlaub 3 :*: 夏.mkv")}));

    // One record of a job read and changed: that job's others stay as they were.
    for (const int changed : {4, 0}) {
        // Index 4 is the second record of J2, and index 0 the first of J1. After each change the
        // full list is compared, so a change that touched a neighbour in the same job would show.
        records[changed].setOptions(QStringLiteral("changed %1").arg(changed));
        // job gives the queue's own record and not a copy: the option is set through the pointer,
        // and the save that follows has to write it without being told of the change.
        manager->job(records.at(changed).id())->setOptions(records.at(changed).options());
        QVERIFY(manager->saveJobList(saved));
        QCOMPARE(recordsOf(listReadFile(saved)), recordsOf(listBytes(records)));
    }
    for (int i = 0; i < records.size(); ++i)
        compareFields(*manager->job(records.at(i).id()), records.at(i));

    // The waiting job gone, no record waits.
    manager->removeJobs(QStringList{QStringLiteral("J2")});
    // J2 was the one job whose records were WAITING. The answer must follow the queue as it is
    // now, not something noted when the list was loaded.
    QVERIFY(!manager->hasWaitingJobs());
}

void TestJobListFiles::longListComesInStepsWholeAndInFileOrder()
{
    // Parents in an order of their own (not the id order): the list comes
    // in as the file has it.
    QList<Job> first;
    QStringList parents;
    for (int number = 600; number >= 1; --number) {
        // 601 is a prime, so the factor 7 gives each number from 1 to 600 once in a mixed order.
        // 600 * 7 = 4200 leaves 594, the next one leaves 587, and the last, 1 * 7, leaves 7. The
        // file thus begins with P594 and P587, which is neither the order of numbers nor that of
        // ids.
        const QString parent = QStringLiteral("P%1").arg(number * 7 % 601);
        parents << parent;
        first << record(parent + QStringLiteral("_01_video"), WAITING, ffmpegCall())
              << record(parent + QStringLiteral("_02_muxing"), WAITING, QStringLiteral("mkvmerge -o a.mkv b.264"));
    }
    const QString firstPath = QDir(m_folder.path()).filePath(QStringLiteral("long.jobs"));
    QVERIFY(listWriteFile(firstPath, listBytes(first)));
    const QString secondPath = QDir(m_folder.path()).filePath(QStringLiteral("short.jobs"));
    QVERIFY(listWriteFile(secondPath, listBytes({record(QStringLiteral("S_01_video"), WAITING, ffmpegCall())})));

    auto manager = newManager();
    QSignalSpy loaded(manager.get(), &JobManager::jobListLoaded);
    QStringList shown;
    // Notes a parent when it differs from the one before. The two records of a job thus count
    // once, and a job whose records came in apart from each other would appear twice and fail the
    // comparison below.
    connect(manager.get(), &JobManager::updateJob, this, [&shown](Job *job) {
        const QString parent = Job::parentIdOf(job->id());
        if (shown.isEmpty() || shown.last() != parent)
            shown << parent;
    });
    // Returns before the list is in: right after it the queue must hold fewer than the 1200
    // records, and no list may be reported as loaded.
    manager->loadJobListInSteps(firstPath);
    // A list asked for meanwhile waits for the one loading.
    manager->loadJobListInSteps(secondPath);
    QVERIFY(manager->jobIds().size() < first.size());
    QVERIFY(loaded.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 2, TestTimeouts::ms(20000));
    QCOMPARE(loaded.at(0), (QList<QVariant>{firstPath, true}));
    QCOMPARE(loaded.at(1), (QList<QVariant>{secondPath, true}));
    // 1200 records of the first list and one of the second. That the second list waited its turn
    // is seen in the order of the signals and in S standing last among the parents shown.
    QCOMPARE(manager->jobIds().size(), first.size() + 1);
    QCOMPARE(shown, parents + QStringList{QStringLiteral("S")});
}

void TestJobListFiles::savingDuringLoadKeepsEveryJob()
{
    QList<Job> records;
    for (int number = 1; number <= 600; ++number)
        records << record(QStringLiteral("J%1_01_video").arg(number), WAITING, ffmpegCall());
    const QString path = QDir(m_folder.path()).filePath(QStringLiteral("long.jobs"));
    QVERIFY(listWriteFile(path, listBytes(records)));
    auto manager = newManager();
    QSignalSpy loaded(manager.get(), &JobManager::jobListLoaded);
    manager->loadJobListInSteps(path);
    // Makes sure that the load is still under way. Were the list already in, the save below would
    // test nothing.
    QVERIFY(manager->jobIds().size() < records.size());
    // The program closing while its autosave comes in: the saved list is
    // the whole queue, never the part loaded so far.
    const QString saved = QDir(m_folder.path()).filePath(QStringLiteral("autosavedJobs.xml"));
    QVERIFY(manager->saveJobList(saved));
    // The save brought the rest of the list in before it wrote, within the call itself: the signal
    // has come although no event loop ran in between.
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(manager->jobIds().size(), records.size());
    // Every job's record; each job of that older list has its own record of
    // what it reads beside it.
    QCOMPARE(listReadFile(saved).count("_01_video :*:"), records.size());
}

void TestJobListFiles::receiverOfALoadMayAskForLists()
{
    QList<Job> records;
    for (int number = 1; number <= 600; ++number)
        records << record(QStringLiteral("J%1_01_video").arg(number), WAITING, ffmpegCall());
    const QString path = QDir(m_folder.path()).filePath(QStringLiteral("long.jobs"));
    QVERIFY(listWriteFile(path, listBytes(records)));
    const QString other = QDir(m_folder.path()).filePath(QStringLiteral("other.jobs"));
    QVERIFY(listWriteFile(other, listBytes({record(QStringLiteral("S_01_video"), WAITING, ffmpegCall())})));
    auto manager = newManager();
    QSignalSpy loaded(manager.get(), &JobManager::jobListLoaded);
    // A receiver of the load's own signals asks for the whole queue and for
    // another list: the load goes on, the other list follows it.
    bool asked = false;
    connect(manager.get(), &JobManager::updateJob, this, [&](Job *) {
        // The requests below may themselves bring in more jobs and so call this receiver again.
        // The flag is set before they are made, so that they run once and don't nest.
        if (asked)
            return;
        asked = true;
        QVERIFY(!manager->jobListText().isEmpty());
        // While another list is loading, the answer is false because this one isn't in yet, not
        // because it failed. It is kept and follows, which gives the 601 jobs and the two loaded
        // signals expected below.
        QVERIFY(!manager->loadJobList(other));
    });
    manager->loadJobListInSteps(path);
    QTRY_COMPARE_WITH_TIMEOUT(manager->jobIds().size(), records.size() + 1, TestTimeouts::ms(20000));
    QCOMPARE(loaded.size(), 2);
}

void TestJobListFiles::backgroundSaveWritesTheQueueOfItsTime()
{
    const QString path = QDir(m_folder.path()).filePath(QStringLiteral("queue.jobs"));
    auto manager = newManager();
    manager->addJob(record(QStringLiteral("J1_01_video"), WAITING, ffmpegCall()).toString());
    manager->addJob(record(QStringLiteral("J1_02_muxing"), WAITING, QStringLiteral("mkvmerge -o a.mkv b.264")).toString());
    QSignalSpy saved(manager.get(), &JobManager::jobListSaved);
    // The request fixes what will be written: the file must hold J1 although J1 is removed and J2
    // added before the write has ended.
    manager->saveJobListInBackground(path);
    // Changes after the request are not in this file.
    manager->removeJobs(QStringList{QStringLiteral("J1")});
    manager->addJob(record(QStringLiteral("J2_01_video"), WAITING, ffmpegCall()).toString());
    // Runs the event loop until the signal of the writing thread arrives. A plain sleep would not
    // let it through.
    QVERIFY(saved.wait(TestTimeouts::ms(10000)));
    QCOMPARE(saved.first(), (QList<QVariant>{path, true}));
    QCOMPARE(idsInFile(path), (QStringList{"J1_01_video", "J1_02_muxing"}));
    QVERIFY(listReadFile(path).startsWith(byteOrderMark));
}

void TestJobListFiles::carriedRecordsAreWrittenInIdOrderForQueuedJobs()
{
    // The records carried for each job (what it reads and wrote, its
    // analysed inputs) follow the jobs' records in the order of their
    // parents' ids, only for parents the queue holds; a record under the
    // parent's own id counts, as for the parent's sub-jobs.
    auto manager = newManager();
    const QString call = CommandText::join({QStringLiteral("ffmpeg"), QStringLiteral("-y"), QStringLiteral("-i"),
                                            QStringLiteral("/tmp/vidrax-in/in.mkv"), QStringLiteral("out.mkv")});
    // The ids differ in form. The first four have a parent and a step, K_1 has the parent K and is
    // itself the name that inputs are set for, and Z stands for both a job and its parent.
    const QStringList ids{"J2_01_video", "J10_01_video", "J1_01_video", "J1_02_muxing", "K_1", "Z"};
    for (const QString &id : ids)
        manager->addJob(record(id, WAITING, call).toString());
    const QString longInputs = QStringLiteral("[\"%1\"]").arg(QString(3000, QLatin1Char('x')));
    const QList<QPair<QString, QString>> analysed{{"J10", "[10]"}, {"K_1", "[11]"}, {"J1", longInputs},
                                                  {"GONE", "[12]"}, {"J2", "[2]"}, {"Z", "[26]"}};
    for (const auto &inputs : analysed)
        manager->setAnalysedInputs(inputs.first, inputs.second);
    // A parent whose records are all gone, and one (GONE) that never had
    // any: their texts stay out of the list.
    manager->removeJobs(QStringList{QStringLiteral("J10")});

    // What each job reads is noted as it is queued: those records are taken
    // from the list written, and checked for their parents and order.
    QStringList written;
    // Builds the bytes a list should have from the ids and inputs given. It also uses written,
    // which writtenIn fills from the file, so writtenIn has to run first for each file compared.
    const auto expected = [&written, &call](const QStringList &queuedIds, const QList<QPair<QString, QString>> &inputs) {
        QStringList sorted = queuedIds;
        sorted.sort();
        QStringList texts;
        QStringList parents;
        for (const QString &id : qAsConst(sorted)) {
            texts << record(id, WAITING, call).toString();
            parents << Job::parentIdOf(id);
        }
        // Inputs can be kept under K_1 itself, which parentIdOf would shorten to K. It is
        // therefore added by hand, and sorting puts it between K and Z.
        parents << QStringLiteral("K_1");
        parents.removeDuplicates();
        parents.sort();
        texts += written;
        // The seal stands after the records of read and written files and before the analysed
        // inputs. A change to the order in which a list is written must be made here too.
        texts << JobListText::sealedListRecord();
        for (const QString &parent : qAsConst(parents)) {
            for (const auto &input : inputs) {
                if (input.first == parent)
                    texts << AnalysedInputs::carrierRecord(parent, input.second);
            }
        }
        return byteOrderMark + texts.join(JobListText::separator()).toUtf8();
    };
    // Takes the records of read and written files out of a file as they are, and answers whether
    // their parents come in the order given. Their texts are then used in the expected list, so
    // the test fixes their place and order but not their content.
    const auto writtenIn = [&written](const QString &path, const QStringList &parents) {
        written.clear();
        QStringList found;
        for (const QString &text : QString::fromUtf8(listReadFile(path).mid(byteOrderMark.size())).split(JobListText::separator())) {
            QString parentId;
            QString recordText;
            if (JobListText::readWrittenFilesRecord(Job(text), &parentId, &recordText)) {
                written << text;
                found << parentId;
            }
        }
        return found == parents;
    };
    QStringList queued{"J2_01_video", "J1_01_video", "J1_02_muxing", "K_1", "Z"};
    const QString now = QDir(m_folder.path()).filePath(QStringLiteral("now.jobs"));
    QVERIFY(manager->saveJobList(now));
    QVERIFY(writtenIn(now, {"J1", "J2", "K", "Z"}));
    // With the first tables the inputs follow in the order J1, J2, K_1, Z. J10 is left out because
    // its records were removed, and GONE because it never had any.
    const QByteArray before = expected(queued, analysed);
    QCOMPARE(listReadFile(now), before);
    QCOMPARE(byteOrderMark + manager->jobListText().toUtf8(), before);

    // A save in the background writes the tables of its time: changed at
    // once after the request, they are not in its file.
    const QString later = QDir(m_folder.path()).filePath(QStringLiteral("later.jobs"));
    QSignalSpy saved(manager.get(), &JobManager::jobListSaved);
    manager->saveJobListInBackground(later);
    manager->setAnalysedInputs(QStringLiteral("J2"), QStringLiteral("[22]"));
    // An empty text takes the inputs of J1 away, so the list saved next has no such record for J1,
    // and J1 isn't in the table named after.
    manager->setAnalysedInputs(QStringLiteral("J1"), QString());
    manager->removeJobs(QStringList{QStringLiteral("Z")});
    // Sets inputs for 397 parents that the queue doesn't hold, N3 to N399, while the background
    // write may still be going on. It must keep to its own tables, and none of these may reach the
    // file saved after it.
    for (int number = 3; number < 400; ++number)
        manager->setAnalysedInputs(QStringLiteral("N%1").arg(number), QStringLiteral("[%1]").arg(number));
    QVERIFY(saved.wait(TestTimeouts::ms(10000)));
    QCOMPARE(saved.first(), (QList<QVariant>{later, true}));
    // The records are the same as those before, but Z's.
    QVERIFY(listReadFile(later).contains(AnalysedInputs::carrierRecord(QStringLiteral("Z"), QStringLiteral("[26]")).toUtf8()));
    queued.removeAll(QStringLiteral("Z"));
    // K_1 stands before J2 here on purpose: the order of the list comes from the sorted parents
    // and not from the order in which inputs were set.
    const QList<QPair<QString, QString>> after{{"K_1", "[11]"}, {"J2", "[22]"}};
    QVERIFY(manager->saveJobList(now));
    QVERIFY(writtenIn(now, {"J1", "J2", "K"}));
    QCOMPARE(listReadFile(now), expected(queued, after));
    QVERIFY(listReadFile(later) != listReadFile(now));
}

void TestJobListFiles::failedBackgroundSaveKeepsOldFile()
{
    const QString path = QDir(m_folder.path()).filePath(QStringLiteral("queue.jobs"));
    const QByteArray old = listBytes({record(QStringLiteral("OLD_01_video"), WAITING, ffmpegCall())});
    QVERIFY(listWriteFile(path, old));
    auto manager = newManager();
    for (int number = 1; number <= 20; ++number)
        manager->addJob(record(QStringLiteral("NEW_%1_01_video").arg(number), WAITING, ffmpegCall()).toString());
    QSignalSpy saved(manager.get(), &JobManager::jobListSaved);
    MessageRecorder messages;
    {
        // The limit has to hold until the signal has come, because the write takes place on
        // another thread after the request has returned. That is why the wait is inside the block
        // too.
        FileSizeLimit limit(old.size() + 16);
        manager->saveJobListInBackground(path);
        QVERIFY(saved.wait(TestTimeouts::ms(10000)));
    }
    QCOMPARE(saved.first().at(1).toBool(), false);
    QCOMPARE(messages.containing(ERROR, QStringLiteral("Couldn't save the job list")).size(), 1);
    QCOMPARE(listReadFile(path), old);
    // Hidden files are listed as well, so a partly written file left beside the list would be
    // found.
    QCOMPARE(QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"queue.jobs"});
}

void TestJobListFiles::saveNowIsNotOvertakenByAnEarlierBackgroundSave()
{
    const QString path = QDir(m_folder.path()).filePath(QStringLiteral("queue.jobs"));
    auto manager = newManager();
    for (int number = 1; number <= 5000; ++number)
        manager->addJob(record(QStringLiteral("OLD%1_01_video").arg(number), WAITING, ffmpegCall()).toString());
    QSignalSpy saved(manager.get(), &JobManager::jobListSaved);
    // Every writer shares one writing thread: a long write of another list
    // keeps the manager's background write waiting until the save asked for
    // now is done.
    JobListWriter other;
    QSignalSpy otherWritten(&other, &JobListWriter::written);
    // Three million pieces of 8 bytes, 24,000,000 bytes in all, keep the one writing thread busy
    // while the manager's own requests are made.
    other.write(QDir(m_folder.path()).filePath(QStringLiteral("other.jobs")),
                JobListSnapshot(QVector<JobListPiece>(3000000, QByteArray(8, 'x'))), false);
    manager->saveJobListInBackground(path);
    manager->addJob(record(QStringLiteral("NEW_01_video"), WAITING, ffmpegCall()).toString());
    QVERIFY(manager->saveJobList(path));
    QVERIFY(idsInFile(path).contains(QStringLiteral("NEW_01_video")));
    // The earlier write ends later and leaves the newer file as it is.
    QVERIFY(saved.wait(TestTimeouts::ms(10000)));
    // The 5000 old jobs and the new one. Had the earlier request still been written, the count
    // would be 5000 and the new job lost from the file.
    QCOMPARE(idsInFile(path).size(), 5001);
    QVERIFY(idsInFile(path).contains(QStringLiteral("NEW_01_video")));
    // The signal may have come during the wait before. Waiting for it again would then run into
    // the time limit, so the count is looked at first.
    QVERIFY(otherWritten.count() == 1 || otherWritten.wait(TestTimeouts::ms(10000)));
    QCOMPARE(QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"other.jobs", "queue.jobs"}));
}

void TestJobListFiles::writeOutlivesItsManager()
{
    const QString path = QDir(m_folder.path()).filePath(QStringLiteral("queue.jobs"));
    auto manager = newManager();
    for (int number = 1; number <= 5000; ++number)
        manager->addJob(record(QStringLiteral("J%1_01_video").arg(number), WAITING, ffmpegCall()).toString());
    manager->saveJobListInBackground(path);
    // Going does not wait for the write; the write still ends whole.
    manager.reset();
    // With the manager gone there is no signal to wait for, so the folder is looked at again and
    // again. The comparison holds once queue.jobs is its one file, with nothing unfinished beside
    // it.
    QTRY_COMPARE_WITH_TIMEOUT(QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden),
                              QStringList{"queue.jobs"}, TestTimeouts::ms(10000));
    QTRY_COMPARE_WITH_TIMEOUT(idsInFile(path).size(), 5000, TestTimeouts::ms(10000));
}

void TestJobListFiles::programEndWaitsForAWriteOfAWriterGone()
{
    const QString path = QDir(m_folder.path()).filePath(QStringLiteral("queue.jobs"));
    const QVector<JobListPiece> records(3000000, QByteArray(8, 'x'));
    auto writer = std::make_unique<JobListWriter>();
    writer->write(path, records, false);
    // The writer goes while its write is queued or under way. The write may therefore not depend
    // on the writer, and finishBackgroundWrites below has to know of it without one.
    writer.reset();
    // The program's end: nothing may be left half-written after it.
    JobListWriter::finishBackgroundWrites();
    // Checked at once and without running the event loop: when finishBackgroundWrites returns, the
    // file must already be in place.
    QCOMPARE(QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"queue.jobs"});
    // The pieces alone have 24,000,000 bytes. What a list puts around and between them comes on
    // top, so this is a lower bound.
    QVERIFY(QFileInfo(path).size() >= qint64(records.size()) * 8);
}

// One job stopped in the middle of its second step, with a finished step before it and a waiting
// one after, and a second job that hadn't started. The restore must set the whole of J1 to run
// again but remove just half.mkv, the file that J1's own record names as made by the stopped step.
void TestJobListFiles::restoredRunningJobWaitsAndItsPartialFilesGo()
{
    const QDir folder(m_folder.path());
    // As the program writes its calls: every path quoted.
    const auto call = [&folder](const QString &name) {
        return QStringLiteral("ffmpeg -y -i \"in.mkv\" \"%1\"").arg(folder.filePath(name));
    };
    Job finished = record(QStringLiteral("J1_01_video"), FINISHED, call(QStringLiteral("done.mkv")));
    finished.setStartTime(QStringLiteral("10:00:00.000"));
    finished.setEndTime(QStringLiteral("10:01:00.000"));
    Job running = record(QStringLiteral("J1_02_video"), STARTED, call(QStringLiteral("half.mkv")));
    running.setProgress(QStringLiteral("42 ### encoding"));
    running.setStartTime(QStringLiteral("10:01:00.000"));
    // This step hasn't run, so mine.mkv, which its call would write, is somebody else's file and
    // stays. It also names half.mkv, but as its input.
    const Job next = record(QStringLiteral("J1_03_muxing"), WAITING,
                            CommandText::join({QStringLiteral("mkvmerge"), QStringLiteral("-o"),
                                               folder.filePath(QStringLiteral("mine.mkv")),
                                               folder.filePath(QStringLiteral("half.mkv"))}));
    const Job other = record(QStringLiteral("J2_01_video"), WAITING, call(QStringLiteral("other.mkv")));
    for (const QString &name : {"done.mkv", "mine.mkv", "other.mkv"})
        QVERIFY(listWriteFile(folder.filePath(name), "data"));
    // What the running step recorded as its own before its tool wrote it.
    JobFileRecord written;
    // The file is noted before it exists and observed after it has been written, in the order a
    // running job does it. Noting it afterwards would describe a file that was there already.
    QVERIFY(written.noteCreating(QStringLiteral("J1_02_video"), folder.filePath(QStringLiteral("half.mkv")),
                                 QDateTime::currentMSecsSinceEpoch()));
    QVERIFY(listWriteFile(folder.filePath(QStringLiteral("half.mkv")), "data"));
    // The running program saw it come into being; the list it saved says so.
    QVERIFY(written.observe(JobFiles::Folders()));
    const QString path = folder.filePath(QStringLiteral("autosavedJobs.xml"));
    QList<Job> records{finished, running, next, other};
    // The temp path that record sets is replaced by the test's folder, the place where half.mkv
    // lies.
    for (Job &job : records)
        job.setTempPath(folder.path());
    QVERIFY(listWriteFile(path, listBytes(records) + JobListText::separator().toUtf8()
                                + JobListText::writtenFilesRecord(QStringLiteral("J1"), written.toText()).toUtf8()
                                + JobListText::separator().toUtf8() + JobListText::sealedListRecord().toUtf8()));

    auto manager = newManager();
    QSignalSpy loaded(manager.get(), &JobManager::jobListLoaded);
    MessageRecorder messages;
    manager->restoreJobList(path);
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, TestTimeouts::ms(10000));
    QCOMPARE(loaded.first(), (QList<QVariant>{path, true}));
    // The whole job runs again from its start.
    for (const QString &id : {"J1_01_video", "J1_02_video", "J1_03_muxing", "J2_01_video"}) {
        QCOMPARE(manager->job(id)->state(), WAITING);
        QVERIFY(manager->job(id)->startTime().isEmpty());
    }
    // Only what the stopped tool wrote goes.
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("half.mkv"))));
    for (const QString &name : {"done.mkv", "mine.mkv", "other.mkv"})
        QVERIFY2(QFile::exists(folder.filePath(name)), qPrintable(name));
    const QStringList notices = messages.containing(LOG, QStringLiteral("Job J1 was running when Vidrax ended"));
    QCOMPARE(notices.size(), 1);
    QVERIFY(notices.first().contains(QStringLiteral("half.mkv")));
    QVERIFY(!messages.contains(LOG, QStringLiteral("Job J2")));

    // A list of the user's own brings a running job back without touching files.
    QVERIFY(listWriteFile(folder.filePath(QStringLiteral("half.mkv")), "data"));
    const QString list = folder.filePath(QStringLiteral("mine.jobs"));
    // The list has the same kind of record for half.mkv and a seal as well, but it comes in
    // through loadJobList. The way in decides: the job is ABORTED and waits for the user, and the
    // file stays.
    QVERIFY(listWriteFile(list, listBytes({record(QStringLiteral("J5_01_video"), STARTED, call(QStringLiteral("half.mkv")))})
                                + JobListText::separator().toUtf8()
                                + JobListText::writtenFilesRecord(QStringLiteral("J5"), written.toText()).toUtf8()
                                + JobListText::separator().toUtf8() + JobListText::sealedListRecord().toUtf8()));
    QVERIFY(manager->loadJobList(list));
    QCOMPARE(manager->job(QStringLiteral("J5_01_video"))->state(), ABORTED);
    QVERIFY(QFile::exists(folder.filePath(QStringLiteral("half.mkv"))));
}

void TestJobListFiles::longRestoredListDecidesEachJobAsAlone()
{
    // Far more jobs than a step takes in or than are made ready ahead of the
    // one taken in: most are checked on other threads, in no set order.
    const int jobs = 400;
    const QDir folder(m_folder.path());
    const auto call = [&folder](const QString &name) {
        return QStringLiteral("ffmpeg -y -i \"in.mkv\" \"%1\"").arg(folder.filePath(name));
    };
    const auto parentOf = [](int number) { return QStringLiteral("J%1").arg(number, 4, 10, QLatin1Char('0')); };
    // Every third job waited; the others were running, each with the file
    // its running step recorded as its own and that of its finished step,
    // which nothing records.
    const auto running = [](int number) { return number % 3 != 0; };
    // Each job gets two records and two files on disk, "first" and "half". Just the second is
    // noted in the job's file record, for waiting jobs too, so the job's state alone decides
    // whether it goes.
    QList<Job> records;
    QByteArray carried;
    for (int number = 1; number <= jobs; ++number) {
        const QString parent = parentOf(number);
        Job first = record(parent + QStringLiteral("_01_video"), running(number) ? FINISHED : WAITING,
                           call(QStringLiteral("first %1.mkv").arg(number)));
        Job second = record(parent + QStringLiteral("_02_video"), running(number) ? STARTED : WAITING,
                            call(QStringLiteral("half %1.mkv").arg(number)));
        for (Job *job : {&first, &second}) {
            job->setTempPath(folder.path());
            job->setOutput(folder.filePath(QStringLiteral("result %1.mkv").arg(number)));
            records << *job;
        }
        const QString half = folder.filePath(QStringLiteral("half %1.mkv").arg(number));
        JobFileRecord written;
        QVERIFY(written.noteCreating(second.id(), half, QDateTime::currentMSecsSinceEpoch()));
        QVERIFY(listWriteFile(half, "data"));
        QVERIFY(written.observe(JobFiles::Folders()));
        QVERIFY(listWriteFile(folder.filePath(QStringLiteral("first %1.mkv").arg(number)), "data"));
        carried += JobListText::separator().toUtf8()
                   + JobListText::writtenFilesRecord(parent, written.toText()).toUtf8();
    }
    const QString path = folder.filePath(QStringLiteral("autosavedJobs.xml"));
    QVERIFY(listWriteFile(path, listBytes(records) + carried + JobListText::separator().toUtf8()
                                + JobListText::sealedListRecord().toUtf8()));

    auto manager = newManager();
    // A queued job of a restored job's id is replaced by it, its checks made
    // as it is taken in.
    const int queued = 5;
    // J0005 is one of the running jobs, as 5 % 3 is 2. It is queued beforehand with another call,
    // and the comparison of calls further down shows that the restored record took its place.
    manager->addJob(record(parentOf(queued) + QStringLiteral("_01_video"), WAITING, ffmpegCall()).toString());
    QSignalSpy loaded(manager.get(), &JobManager::jobListLoaded);
    MessageRecorder messages;
    manager->restoreJobList(path);
    // It comes in from the event loop.
    QVERIFY(loaded.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, TestTimeouts::ms(60000));
    QCOMPARE(loaded.first(), (QList<QVariant>{path, true}));
    // 400 jobs of two records each. The record queued before adds none, since the restored job
    // replaced it.
    QCOMPARE(manager->jobIds().size(), 2 * jobs);

    // Each job decided as it would be alone; so many are said in one line
    // that counts each of them and each file that went once.
    QStringList expected;
    for (int number = 1; number <= jobs; ++number) {
        const QString parent = parentOf(number);
        const QString half = folder.filePath(QStringLiteral("half %1.mkv").arg(number));
        QVERIFY2(QFile::exists(folder.filePath(QStringLiteral("first %1.mkv").arg(number))), qPrintable(parent));
        QCOMPARE(manager->job(parent + QStringLiteral("_01_video"))->call(),
                 call(QStringLiteral("first %1.mkv").arg(number)));
        for (const QString &id : {parent + QStringLiteral("_01_video"), parent + QStringLiteral("_02_video")})
            QCOMPARE(manager->job(id)->state(), WAITING);
        // Of the numbers 1 to 400, 133 can be divided by three and waited, so 267 were running.
        // Their "half" files must be gone and the others still there, while the "first" files,
        // which nothing records, all stay.
        if (running(number)) {
            expected << parent;
            QVERIFY2(!QFile::exists(half), qPrintable(half));
        } else {
            // A job that waited wrote nothing yet that goes.
            QVERIFY2(QFile::exists(half), qPrintable(half));
        }
    }
    const QStringList told = messages.containing(LOG, QStringLiteral("running when Vidrax ended"));
    // One line for all of them, with 267 as the number of jobs and also as the number of files. A
    // job or a file counted twice by two threads would change it.
    QCOMPARE(told,
             QStringList{QStringLiteral("%1 jobs were running when Vidrax ended; they wait to run again. Removed %1 "
                                        "file(s) they had written.")
                             .arg(expected.size())});
}

void TestJobListFiles::damagedAutosaveIsMovedAsideAndTheRestLoads()
{
    const QDir folder(m_folder.path());
    const QString path = folder.filePath(QStringLiteral("autosavedJobs.xml"));
    const Job damaged = record(QStringLiteral("J2_01_video"), WAITING, ffmpegCall());
    // J2's record is damaged between two good jobs, and the mark of the second list is cut off,
    // since one in the middle of the text would belong to J3's id.
    const QByteArray bytes = listBytes({record(QStringLiteral("J1_01_video"), WAITING, ffmpegCall())}) + "**:::**"
                             + damaged.toString().replace(QStringLiteral("/tmp/vidrax-jobs"), QStringLiteral("%%a%zz")).toUtf8()
                             + "**:::**" + listBytes({record(QStringLiteral("J3_01_video"), WAITING, ffmpegCall())}).mid(3);
    QVERIFY(listWriteFile(path, bytes));
    auto manager = newManager();
    // The autosave works on the manager's signals and on this one path. Its restore is asked for
    // after the spy and the recorder are in place, so that the save following the damage is seen.
    JobListAutosave autosave(manager.get(), path);
    QSignalSpy saved(&autosave, &JobListAutosave::saved);
    MessageRecorder messages;
    autosave.restore();
    // The jobs that can be read are loaded despite the damage. The file as it was is kept under
    // another name, because the next save of this shorter queue takes its place at the path and
    // J2's text would be lost.
    QTRY_COMPARE_WITH_TIMEOUT(manager->jobIds(), (QStringList{"J1_01_video", "J3_01_video"}), TestTimeouts::ms(10000));

    // Kept as it was, under a name that says so, and the message says where.
    const QString aside = autosave.damagedCopy();
    QVERIFY(QFileInfo(aside).fileName().startsWith(QStringLiteral("autosavedJobs.damaged-")));
    QCOMPARE(QFileInfo(aside).dir(), folder);
    QCOMPARE(listReadFile(aside), bytes);
    const QStringList errors = messages.containing(ERROR, QStringLiteral("saved job queue"));
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(QStringLiteral("job J2: record 2 can't be read")), qPrintable(errors.first()));
    QVERIFY2(errors.first().contains(aside), qPrintable(errors.first()));
    // The queue as loaded is saved anew.
    QVERIFY(saved.wait(TestTimeouts::ms(10000)));
    QCOMPARE(idsInFile(path), (QStringList{"J1_01_video", "J3_01_video"}));
    QCOMPARE(listReadFile(aside), bytes);
}

// Changes the queue in four ways and waits for a save after each. The wait runs the event loop, in
// which the autosave does its work, so the changes made before a wait are gathered into one write.
void TestJobListFiles::autosaveFollowsEveryChange()
{
    const QString path = QDir(m_folder.path()).filePath(QStringLiteral("autosavedJobs.xml"));
    auto manager = newManager();
    JobListAutosave autosave(manager.get(), path);
    // There is no file yet, so nothing comes in. It is still asked for first, as an autosave does
    // not write while a restore is open.
    autosave.restore();
    QSignalSpy saved(&autosave, &JobListAutosave::saved);
    // Records added together make one write.
    manager->addJob(record(QStringLiteral("J1_01_video"), WAITING, ffmpegCall()).toString());
    manager->addJob(record(QStringLiteral("J1_02_muxing"), WAITING, QStringLiteral("mkvmerge -o a.mkv b.264")).toString());
    manager->addJob(record(QStringLiteral("J2_01_video"), WAITING, ffmpegCall()).toString());
    QVERIFY(saved.wait(TestTimeouts::ms(10000)));
    QCOMPARE(saved.size(), 1);
    QCOMPARE(idsInFile(path), (QStringList{"J1_01_video", "J1_02_muxing", "J2_01_video"}));

    manager->postponeJobs({QStringLiteral("J2")});
    QVERIFY(saved.wait(TestTimeouts::ms(10000)));
    // With the separators around it, the word is found as a field, the state, and not as part of a
    // path or a call.
    QVERIFY(listReadFile(path).contains(" :*: POSTPONED :*: "));

    manager->removeJobs(QStringList{QStringLiteral("J1")});
    QVERIFY(saved.wait(TestTimeouts::ms(10000)));
    QCOMPARE(idsInFile(path), QStringList{"J2_01_video"});
    // An empty queue leaves no list behind.
    manager->removeJobs(QStringList{QStringLiteral("J2")});
    QVERIFY(saved.wait(TestTimeouts::ms(10000)));
    QVERIFY(!QFile::exists(path));
    QCOMPARE(QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// While the saved list is still coming in, the queue holds a part of it at best. A save at that
// moment would replace the full list by that part, so it has to wait, however it was caused.
void TestJobListFiles::autosaveWaitsForItsRestore()
{
    QList<Job> records;
    for (int number = 1; number <= 600; ++number)
        records << record(QStringLiteral("J%1_01_video").arg(number), WAITING, ffmpegCall());
    const QString path = QDir(m_folder.path()).filePath(QStringLiteral("autosavedJobs.xml"));
    const QByteArray bytes = listBytes(records);
    QVERIFY(listWriteFile(path, bytes));
    auto manager = newManager();
    JobListAutosave autosave(manager.get(), path);
    QSignalSpy saved(&autosave, &JobListAutosave::saved);
    QSignalSpy loaded(manager.get(), &JobManager::jobListLoaded);
    autosave.restore();
    QVERIFY(manager->isLoading());
    // A job added while the list comes in is saved with all of it, once it is in.
    manager->addJob(record(QStringLiteral("NEW_01_video"), WAITING, ffmpegCall()).toString());
    // The program ending now leaves the list on disk as it was.
    QVERIFY(!autosave.saveNow());
    // saveNow gave false and the 600 jobs on disk are untouched. NEW_01_video isn't in the file
    // yet and is lost if the program does end here, which is less than losing the jobs not yet
    // loaded.
    QCOMPARE(listReadFile(path), bytes);
    QVERIFY(loaded.wait(TestTimeouts::ms(20000)));
    QVERIFY(saved.wait(TestTimeouts::ms(10000)));
    // The 600 restored jobs and the one added meanwhile, written by a save that came after the
    // load was done.
    QCOMPARE(idsInFile(path).size(), records.size() + 1);
    QVERIFY(idsInFile(path).contains(QStringLiteral("NEW_01_video")));
}

// Makes a main with a QCoreApplication, so the tests need no display. It needs the class but not
// the bodies of its methods, so one of them can follow below.
QTEST_GUILESS_MAIN(TestJobListFiles)
void TestJobListFiles::packThreadsYieldButTheGuiThreadKeepsItsPriority()
{
    // A list's load runs its work on threads below the GUI thread; a wait on
    // the GUI thread may run a piece of that work there itself, and the GUI
    // thread (and every tool it starts later) must keep its own priority.
    const auto niceHere = [] {
        errno = 0;
        // On Linux each thread has a nice value of its own, and asking with a thread's id gives
        // that of the calling thread alone. The same lambda can therefore be run here and on a
        // worker and give two answers.
        return ::getpriority(PRIO_PROCESS, id_t(::gettid()));
    };
    const int guiNice = niceHere();
    // A higher nice value means a lower priority. Workers must be at 10 or more, or at least as
    // high as the GUI thread where that was itself started lower: for 0 the bound is 10, for 15 it
    // is 15.
    QCOMPARE(RecordPack::run(niceHere).result() >= qMax(guiNice, 10), true);

    // Every thread busy, so that the next piece waits in the queue and the
    // GUI thread's wait takes it.
    QSemaphore hold;
    QVector<QFuture<int>> busy;
    // The semaphore starts with nothing to take, so each piece blocks its thread. Eight must be no
    // fewer than the threads the pool has, or a free one would take the piece queued later before
    // the GUI thread could.
    for (int i = 0; i < 8; ++i)
        busy << RecordPack::run([&hold] {
            hold.acquire();
            return 0;
        });
    // Should the wait not take it, the threads are let go after a while and
    // the piece runs on one of them (and the check below fails).
    std::atomic<bool> taken{false};
    // Looks every 50 ms, up to 100 times, so it lets the threads go after about 5 seconds. Without
    // it, a wait that doesn't run the piece itself would hang the test for good.
    std::thread fallback([&hold, &taken] {
        for (int waited = 0; waited < 100 && !taken; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!taken.exchange(true))
            hold.release(8);
    });
    const Qt::HANDLE gui = QThread::currentThreadId();
    // The piece reports two things from inside: whether it ran on the GUI thread, and the nice
    // value it ran with. Both have to be read there, as afterwards they can't be told any more.
    const QFuture<QPair<bool, int>> queued =
        RecordPack::run([gui, niceHere] { return qMakePair(QThread::currentThreadId() == gui, niceHere()); });
    const QPair<bool, int> ran = queued.result();
    // Whoever sets the flag first releases the eight, one for each blocked piece. The exchange
    // lets just one of the two threads do so.
    if (!taken.exchange(true))
        hold.release(8);
    // The thread is joined and the pieces awaited before the checks, since a failed check returns
    // at once. A std::thread still joinable would then end the program, and the pieces would be
    // left with a semaphore that is gone.
    fallback.join();
    for (QFuture<int> &piece : busy)
        piece.waitForFinished();
    QVERIFY2(ran.first, "the wait did not run the queued piece on the GUI thread");
    // The piece ran at the GUI thread's own value, so it wasn't lowered first. The last check is
    // for afterwards: an ordinary process can't in general raise its priority again, so a value
    // once lowered would stay with the GUI thread.
    QCOMPARE(ran.second, guiNice);
    QCOMPARE(niceHere(), guiNice);
}

#include "tst_joblistfiles.moc"
