// The record of what a job wrote, and the one removal that uses it: only a
// file the job brought into being goes, never a user's file, a link, a file
// outside the job's folders or one that changed since the job left it; and a
// queue restored after a crash removes what its running job recorded as the
// program saw it come into being, never what a call, or a time in the
// record, merely names.
#include "ParentJobRun.h"
#include "core/CommandText.h"
#include "core/helpers/ProgramFiles.h"
#include "core/messaging/ConsoleOutput.h"
#include "core/process/ToolArguments.h"
#include "jobs/execution/JobFileRecord.h"
#include "jobs/execution/JobFolders.h"
#include "jobs/execution/LocalClient.h"
#include "jobs/queue/JobListText.h"
#include "jobs/queue/JobManager.h"
#include "platform/RecordingPowerControl.h"
#include "support/MessageRecorder.h"
#include "support/OtherUser.h"
#include "support/TestTimeouts.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <functional>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray recordBom("\xEF\xBB\xBF");

// Temp and output folder of a job, and a folder of the user's beside them.
struct RecordFolders
{
    QTemporaryDir root;
    QString temp = root.filePath(QStringLiteral("temp"));
    QString out = root.filePath(QStringLiteral("out"));
    QString user = root.filePath(QStringLiteral("user"));
    bool make() { return root.isValid() && QDir().mkpath(temp) && QDir().mkpath(out) && QDir().mkpath(user); }
    JobFiles::Folders jobFolders() const
    {
        Job job;
        job.setTempPath(temp);
        job.setOutputFolder(out);
        return JobFiles::Folders::of({job});
    }
};

Job record(const QString &id, JobState state, const QString &call, const RecordFolders &folders)
{
    Job job;
    job.setId(id);
    job.setProgress(QStringLiteral("0"));
    job.setState(state);
    job.setCall(call);
    job.setTempPath(folders.temp);
    job.setOutputFolder(folders.out);
    job.setOutput(QDir(folders.out).filePath(QStringLiteral("movie.mkv")));
    return job;
}

// As this run writes a list: with the identity its seals are made for.
QByteArray listBytes(const QStringList &texts)
{
    return recordBom + (texts + QStringList{JobListText::sealedListRecord()}).join(JobListText::separator()).toUtf8();
}

qint64 now()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// The manager restores a list of these texts (as this run writes one) as at
// the program's start, whole.
bool restoresWhole(JobManager &manager, const QString &path, const QStringList &texts)
{
    if (!writeJobFile(path, listBytes(texts)))
        return false;
    QSignalSpy loaded(&manager, &JobManager::jobListLoaded);
    manager.restoreJobList(path);
    return QTest::qWaitFor([&loaded] { return !loaded.isEmpty(); }, TestTimeouts::ms(10000))
           && loaded.first() == QList<QVariant>{path, true};
}

// The text as QJsonDocument writes it compactly.
QString asJsonDocumentWritesIt(const QString &text)
{
    return QString::fromUtf8(QJsonDocument::fromJson(text.toUtf8()).toJson(QJsonDocument::Compact));
}

} // namespace

class TestJobFileRecord : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void removalTakesOnlyTheJobsOwnFiles_data();
    void removalTakesOnlyTheJobsOwnFiles();
    void stepEndStampsItsFilesAndTheirCompanions();
    void watchFindsCompanionsMadeBetweenLooks();
    void textKeepsEntriesAndDropsDamagedOnes();
    void filesNamedForWriting_data();
    void filesNamedForWriting();
    void toolCompanions_data();
    void toolCompanions();
    void filesNamedForReadingOfAProgramAlone_data();
    void filesNamedForReadingOfAProgramAlone();
    void claimedCompanionsGoAfterACrash();
    void renamedFileGoesUnderItsFirstName();
    void restoredRunningJobRemovesWhatItRecorded();
    void jobQueuedInTheTemporaryPathItselfGetsAFolderOfItsOwn_data();
    void jobQueuedInTheTemporaryPathItselfGetsAFolderOfItsOwn();
    void jobFolderBeneathAnEarlierTempPathIsKeptOrLeft_data();
    void jobFolderBeneathAnEarlierTempPathIsKeptOrLeft();
    void restoredFailedJobStaysFailed_data();
    void restoredFailedJobStaysFailed();
    void restoredFinishedJobStaysFinished_data();
    void restoredFinishedJobStaysFinished();
    void restoredStoppedJobKeepsWhatItsFinishedStepsLeft_data();
    void restoredStoppedJobKeepsWhatItsFinishedStepsLeft();
    void savedQueueCarriesTheRecordsOfTheJobsStillQueued();
    void restoredListNeverDeletesWhatACallNames_data();
    void restoredListNeverDeletesWhatACallNames();
    void savedQueueCarriesTheRecordReadableAsBefore();
    void carriedRecordReadsAsTheArrayItHolds_data();
    void carriedRecordReadsAsTheArrayItHolds();
    void foldersLookedAtOnceResolveAsEachLook_data();
    void foldersLookedAtOnceResolveAsEachLook();
    void missingPathsBeneathTheRootResolveAsWritten();
    void claimReadFromAListProvesOnlyWhatItsSealSays_data();
    void claimReadFromAListProvesOnlyWhatItsSealSays();
    void dataFileGoesWithItsJob_data();
    void dataFileGoesWithItsJob();
    void subtitleMadeForTheJobIsItsAfterARestart_data();
    void subtitleMadeForTheJobIsItsAfterARestart();
    void subtitleOfTwoRestoredJobsGoesWithTheLast();
    void keyThatCantBeUsedIsSetAsideAndANewOneMade_data();
    void keyThatCantBeUsedIsSetAsideAndANewOneMade();
    void sealsAreTheHmacOfTheKey_data();
    void sealsAreTheHmacOfTheKey();
    void sealsProveOnlyForTheListTheyWereMadeFor_data();
    void sealsProveOnlyForTheListTheyWereMadeFor();
    void readsOfAQueuedJobAreSealedThroughARestart();
    void readsProveOnlyUnderTheirSeal_data();
    void readsProveOnlyUnderTheirSeal();
    void restoredJobsReadsAreWhatItsListProves_data();
    void restoredJobsReadsAreWhatItsListProves();
    void listWithoutItsSealIsRefusedAsDamaged_data();
    void listWithoutItsSealIsRefusedAsDamaged();

private:
    Platform::RecordingPowerControl m_power;
};

void TestJobFileRecord::initTestCase()
{
    qRegisterMetaType<JobState>("JobState");
    Platform::setPowerControl(&m_power);
}

void TestJobFileRecord::removalTakesOnlyTheJobsOwnFiles_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("removed");
    QTest::addColumn<bool>("besideRemoved"); // files its tool wrote beside it

    QTest::newRow("being written, made during its step") << "writing" << true << false;
    QTest::newRow("being written, its x264 companions go too") << "companions" << true << true;
    QTest::newRow("being written, but older than its step") << "older" << false << false;
    QTest::newRow("finished step, unchanged, goes with the job") << "stamped" << true << false;
    QTest::newRow("finished step, kept (intermediate files kept)") << "stampedKept" << false << false;
    QTest::newRow("finished step, changed since") << "changed" << false << false;
    QTest::newRow("finished step, replaced by another file") << "replaced" << false << false;
    QTest::newRow("a link to a file of the user's") << "link" << false << false;
    QTest::newRow("a second name of a file of the user's") << "hardlink" << false << false;
    QTest::newRow("outside the job's folders") << "outside" << false << false;
    QTest::newRow("beside an output, in the output folder") << "outputCompanion" << true << false;
}

void TestJobFileRecord::removalTakesOnlyTheJobsOwnFiles()
{
    QFETCH(QString, setup);
    QFETCH(bool, removed);
    QFETCH(bool, besideRemoved);
    RecordFolders folders;
    QVERIFY(folders.make());
    const QString stats = QDir(folders.temp).filePath(QStringLiteral("movie_J1_02.stats"));
    const QString users = QDir(folders.user).filePath(QStringLiteral("thesis.odt"));
    QVERIFY(writeJobFile(users, "the user's"));
    QString file = stats;
    QStringList others; // files that go or stay with it
    JobFileRecord record;
    bool stamp = false;
    bool mayGo = true;
    qint64 since = now();

    if (setup == QLatin1String("older")) {
        // Seen as not there when the step began a minute from now: whatever
        // stands there now is older than the step.
        since = now() + 60000;
    } else if (setup == QLatin1String("stamped") || setup == QLatin1String("changed")
               || setup == QLatin1String("replaced")) {
        stamp = true;
    } else if (setup == QLatin1String("stampedKept")) {
        stamp = true;
        mayGo = false;
    } else if (setup == QLatin1String("outside")) {
        file = QDir(folders.user).filePath(QStringLiteral("notes.txt"));
    } else if (setup == QLatin1String("outputCompanion")) {
        file = QDir(folders.out).filePath(QStringLiteral("movie.mkv"));
        others << file + QStringLiteral(".part");
    }
    QVERIFY(record.noteCreating(QStringLiteral("J1_02_video"), file, since));
    if (setup == QLatin1String("link")) {
        QVERIFY(QFile::link(users, file));
    } else if (setup == QLatin1String("hardlink")) {
        QCOMPARE(::link(QFile::encodeName(users).constData(), QFile::encodeName(file).constData()), 0);
    } else {
        QVERIFY(writeJobFile(file, "written by the step"));
    }
    if (setup == QLatin1String("companions"))
        others << stats + QStringLiteral(".temp") << stats + QStringLiteral(".mbtree.temp");
    for (const QString &other : qAsConst(others))
        QVERIFY(writeJobFile(other, "written beside it"));
    if (stamp)
        record.stampStep(QStringLiteral("J1_02_video"), folders.jobFolders());
    if (setup == QLatin1String("changed")) {
        QFile grown(file);
        QVERIFY(grown.open(QIODevice::Append) && grown.write("more") == 4);
    } else if (setup == QLatin1String("replaced")) {
        // Another file of the same size moved over it.
        const QString other = QDir(folders.user).filePath(QStringLiteral("other"));
        QVERIFY(writeJobFile(other, "written by the user"));
        QCOMPARE(::rename(QFile::encodeName(other).constData(), QFile::encodeName(file).constData()), 0);
    }

    QStringList gone;
    QStringList refused;
    record.remove(folders.jobFolders(), [mayGo](const JobFileRecord::Entry &) { return mayGo; }, &gone, &refused);
    QCOMPARE(QFileInfo::exists(file) || QFileInfo(file).isSymLink(), !removed);
    for (const QString &other : qAsConst(others))
        QCOMPARE(QFileInfo::exists(other), !besideRemoved);
    QCOMPARE(gone.size(), (removed ? 1 : 0) + (besideRemoved ? others.size() : 0));
    QCOMPARE(refused.isEmpty(), removed || setup == QLatin1String("stampedKept"));
    // Never the user's own file, through whatever name.
    QCOMPARE(readFile(users), QByteArray("the user's"));
}

// A step that ended whole leaves its files stamped as they stand, with the
// files its tool made beside them; a file it did not make is forgotten, and a
// file of the same name's beginning that stood there before stays out.
void TestJobFileRecord::stepEndStampsItsFilesAndTheirCompanions()
{
    RecordFolders folders;
    QVERIFY(folders.make());
    const QString stats = QDir(folders.temp).filePath(QStringLiteral("movie_J1_02.stats"));
    const QString standing = stats + QStringLiteral(".notes");
    const QString absent = QDir(folders.temp).filePath(QStringLiteral("movie_J1_02.log"));
    QVERIFY(writeJobFile(standing, "the user's"));

    JobFileRecord record;
    const qint64 since = now();
    QVERIFY(record.noteCreating(QStringLiteral("J1_02_video"), stats, since));
    QVERIFY(record.noteCreating(QStringLiteral("J1_02_video"), absent, since));
    QVERIFY(!record.noteCreating(QStringLiteral("J1_02_video"), standing, since));
    QVERIFY(writeJobFile(stats, "stats"));
    QVERIFY(writeJobFile(stats + QStringLiteral(".mbtree"), "tree"));
    record.stampStep(QStringLiteral("J1_02_video"), folders.jobFolders());

    QStringList names;
    for (const JobFileRecord::Entry &entry : record.entries()) {
        names << QFileInfo(entry.path).fileName();
        QVERIFY(entry.stamped);
    }
    names.sort();
    QCOMPARE(names, (QStringList{"movie_J1_02.stats", "movie_J1_02.stats.mbtree"}));
    QCOMPARE(record.toText(), asJsonDocumentWritesIt(record.toText()));
    QVERIFY(record.owns(stats));
    QVERIFY(!record.owns(standing));
    // Written anew by a later step: still the job's, being written again.
    QVERIFY(record.noteCreating(QStringLiteral("J1_03_video"), stats, now()));
    QVERIFY(writeJobFile(stats, "stats of the third pass"));
    QVERIFY(record.owns(stats));
    QStringList removed;
    record.remove(folders.jobFolders(), [](const JobFileRecord::Entry &) { return false; }, &removed, nullptr);
    QCOMPARE(removed, QStringList{stats});
    QVERIFY(QFileInfo::exists(stats + QStringLiteral(".mbtree")));
    QCOMPARE(readFile(standing), QByteArray("the user's"));
}

void TestJobFileRecord::textKeepsEntriesAndDropsDamagedOnes()
{
    RecordFolders folders;
    QVERIFY(folders.make());
    const QString odd = QDir(folders.temp).filePath(QStringLiteral("a :*: b **:::** \"c\" ### d\\e \u00e9\u4e2d/\U0001F600.aac"));
    QVERIFY(QDir().mkpath(QFileInfo(odd).path()));
    JobFileRecord record;
    QVERIFY(record.noteCreating(QStringLiteral("J1_01_audio"), odd, now() - 1000));
    QVERIFY(writeJobFile(odd, "audio"));
    record.stampStep(QStringLiteral("J1_01_audio"), folders.jobFolders());
    QVERIFY(record.noteCreating(QStringLiteral("J1_02_video"), QDir(folders.temp).filePath(QStringLiteral("v.264")), 1234));
    const JobFileRecord back = JobFileRecord::fromText(record.toText());
    QCOMPARE(back.toText(), record.toText());
    QCOMPARE(back.entries().size(), 2);
    QVERIFY(back.owns(odd));
    // Written as QJsonDocument writes it, as lists of earlier releases hold it.
    QCOMPARE(record.toText(), asJsonDocumentWritesIt(record.toText()));

    // A damaged or edited record keeps only what can be read whole.
    const QString damaged = QStringLiteral(
        "[{\"by\":\"J1_01_audio\",\"path\":\"relative/file.aac\",\"since\":\"1\"},"
        "{\"by\":\"J1_01_audio\",\"path\":\"/tmp/x.aac\"},"
        "{\"by\":\"J1_01_audio\",\"path\":\"/tmp/y\\nz.aac\",\"since\":\"5\"},"
        "{\"by\":\"J1_01_audio\",\"path\":\"/tmp/s.aac\",\"since\":\"5\",\"inode\":\"x\"},"
        "{\"path\":\"/tmp/n.aac\",\"since\":\"5\"},"
        "{\"by\":\"J1_01_audio\",\"path\":\"/tmp/ok.aac\",\"since\":\"5\"}]");
    const JobFileRecord read = JobFileRecord::fromText(damaged);
    QCOMPARE(read.entries().size(), 1);
    QCOMPARE(read.entries().first().path, QStringLiteral("/tmp/ok.aac"));
    QVERIFY(JobFileRecord::fromText(QStringLiteral("not json")).isEmpty());
}

void TestJobFileRecord::filesNamedForWriting_data()
{
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QStringList>("files");
    QTest::newRow("x264 first pass: statistics, output to nowhere")
        << QStringList{"ffmpeg -i \"/in/a b.mkv\" -f yuv4mpegpipe -", "x264 --pass 1 --stats \"/t/a b_J1_02.stats\" --output /dev/null -"}
        << QStringList{"/t/a b_J1_02.stats", "/dev/null"};
    QTest::newRow("x264 second pass reads its statistics, writes its stream")
        << QStringList{"x264 --pass 2 --stats /t/a.stats --output \"/t/a.264\" -"} << QStringList{"/t/a.stats", "/t/a.264"};
    QTest::newRow("ffmpeg names its output last") << QStringList{"ffmpeg -y -i \"/in/x.mkv\" -passlogfile /t/log \"/t/x.mp4\""}
                                                  << QStringList{"/t/log", "/t/x.mp4"};
    QTest::newRow("options with their value") << QStringList{"vpxenc --fpf=/t/v.stats --output=/t/v.webm -"}
                                              << QStringList{"/t/v.webm", "/t/v.stats"};
    QTest::newRow("mkvextract writes each numbered file")
        << QStringList{"mkvextract \"/in/x.mkv\" tracks 0:\"/t/x 0.h264\" 1:/t/x1.aac --redirect-output /t/log.txt"}
        << QStringList{"/t/x 0.h264", "/t/x1.aac", "/t/log.txt"};
    QTest::newRow("MP4Box writes what -out or -new names")
        << QStringList{"MP4Box -add /t/v.264 -new /t/r.mp4", "MP4Box -add /t/v.264 -out /t/s.mp4 /t/in.mp4"}
        << QStringList{"/t/r.mp4", "/t/s.mp4"};
    // The program's own options, claimed as the reader of tool calls reads them.
    QTest::newRow("x264's time codes and index")
        << QStringList{"x264 --tcfile-out /t/t.txt --index /t/i.ffindex --output /t/v.264 /in.mkv"}
        << QStringList{"/t/t.txt", "/t/i.ffindex", "/t/v.264"};
    QTest::newRow("mencoder's dumped stream and VobSub pair")
        << QStringList{"mencoder /in.vob -dumpaudio -dumpfile /t/a.ac3", "mencoder /in.vob -ovc frameno -o /dev/null -vobsubout /t/s"}
        << QStringList{"/t/a.ac3", "/dev/null", "/t/s.idx", "/t/s.sub"};
    QTest::newRow("positional outputs of sox, lame and x265")
        << QStringList{"sox -t wav - -t wav /t/a.wav gain -n", "lame --silent - /t/a.mp3", "x265 --preset fast /in.y4m /t/v.265"}
        << QStringList{"/t/a.wav", "/t/a.mp3", "/t/v.265"};
    QTest::newRow("relative names and standard output are no files")
        << QStringList{"mencoder \"/in/x.avi\" -o - -passlogfile log.txt"} << QStringList{};
}

void TestJobFileRecord::filesNamedForWriting()
{
    QFETCH(QStringList, commands);
    QFETCH(QStringList, files);
    QStringList named = JobFiles::filesNamedForWriting(commands);
    named.sort();
    files.sort();
    QCOMPARE(named, files);
}

void TestJobFileRecord::filesNamedForReadingOfAProgramAlone_data()
{
    // A call that is its program alone is taken for one that reads nothing,
    // unread: the reader of tool calls must find nothing in it either, for
    // every tool it knows; and a call with arguments is read.
    QTest::addColumn<QString>("call");
    QTest::addColumn<QStringList>("reads");
    QStringList tools{"x264-10bit", "mencoder", "mplayer", "cat", "DGIndexNV", "/usr/bin/ffmpeg", "qaac", "fdkaac",
                      "faac", "neroAacEnc", "fhgaacenc"};
    for (const ToolArguments::TableRow &row : ToolArguments::tableRows()) {
        const QString tool = row.table.section(QLatin1Char(' '), 0, 0);
        if (!tools.contains(tool))
            tools << tool;
    }
    for (const QString &tool : qAsConst(tools))
        QTest::newRow(qPrintable(tool)) << tool << QStringList{};
    QTest::newRow("a clean-up step's file") << "\"/t/a b_J1_05.stats\"" << QStringList{};
    QTest::newRow("a create step's text") << "%%%22%2Ft%2Fa.qp%22%20%23%23%23%200%20I" << QStringList{};
    QTest::newRow("an unclosed quote") << "\"/t/a b.stats" << QStringList{};
    QTest::newRow("a quoted program with arguments")
        << "\"/usr/bin/ffmpeg\" -i \"/in/a b.mkv\" /t/a.mkv" << QStringList{"/in/a b.mkv"};
    QTest::newRow("arguments after a tab") << "mkvmerge\t-o /t/a.mkv /in/a.mkv" << QStringList{"/in/a.mkv"};
    QTest::newRow("a blank after a quote closed in a name")
        << "mkvmerge\"\" -o /t/a.mkv /in/a.mkv" << QStringList{"/in/a.mkv"};
}

void TestJobFileRecord::filesNamedForReadingOfAProgramAlone()
{
    QFETCH(QString, call);
    QFETCH(QStringList, reads);
    const QStringList arguments = CommandText::splitArguments(call);
    if (reads.isEmpty() && arguments.size() == 1)
        QCOMPARE(ToolArguments::read(arguments.first(), {}).inputs, QStringList());
    Job record;
    record.setId(QStringLiteral("J1_01_video"));
    record.setCall(call);
    QCOMPARE(JobFiles::filesNamedForReading(record), reads);
}

void TestJobFileRecord::toolCompanions_data()
{
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QStringList>("files");
    const QStringList x264{"/t/a.stats.temp", "/t/a.stats.mbtree", "/t/a.stats.mbtree.temp", "/t/a.stats.cutree",
                           "/t/a.stats.cutree.temp"};
    QTest::newRow("x264's first pass") << QStringList{"mencoder -o - \"/in/a.mkv\"", "x264 --pass 1 --stats /t/a.stats --output /dev/null -"}
                                       << x264;
    QTest::newRow("x265 with its statistics as one argument") << QStringList{"x265 --pass 1 --stats=/t/a.stats -o /dev/null -"} << x264;
    QTest::newRow("ffmpeg's first pass") << QStringList{"ffmpeg -i /in/a.mkv -pass 1 -passlogfile /t/log -f null /dev/null"}
                                         << QStringList{"/t/log-0.log", "/t/log-0.log.temp", "/t/log-0.log.mbtree",
                                                        "/t/log-0.log.mbtree.temp", "/t/log-0.log.cutree",
                                                        "/t/log-0.log.cutree.temp"};
    QTest::newRow("a tool that writes only its output") << QStringList{"ffmpeg -i /in/a.mkv -c copy /t/a.mkv"} << QStringList{};
    QTest::newRow("a relative name is no file") << QStringList{"x264 --stats a.stats --output /t/a.264 -"} << QStringList{};
}

void TestJobFileRecord::toolCompanions()
{
    QFETCH(QStringList, commands);
    QFETCH(QStringList, files);
    QStringList companions = JobFiles::toolCompanions(commands);
    companions.sort();
    files.sort();
    QCOMPARE(companions, files);
}

// The program died while x264's first pass wrote, before the program had
// looked: the list holds the step's claims of its statistics and of what
// x264 writes beside them, sealed before the tools started. Restored, they
// all go, and a file of the user's beside them stays.
void TestJobFileRecord::claimedCompanionsGoAfterACrash()
{
    RecordFolders folders;
    QVERIFY(folders.make());
    const QString stats = QDir(folders.temp).filePath(QStringLiteral("movie_J1_01.stats"));
    const QString users = stats + QStringLiteral(".notes");
    QVERIFY(writeJobFile(users, "the user's"));
    const QStringList commands{QStringLiteral("x264 --pass 1 --stats ") + CommandText::quote(stats)
                               + QStringLiteral(" --output /dev/null -")};
    JobFileRecord claims;
    for (const QString &file : JobFiles::filesNamedForWriting(commands) + JobFiles::toolCompanions(commands))
        claims.noteCreating(QStringLiteral("J1_01_video"), file, now() - 1000, false);
    QVERIFY(!claims.contains(users));
    const QString saved = claims.toText();
    for (const QString &name : {QStringLiteral(".temp"), QStringLiteral(".mbtree.temp")})
        QVERIFY(writeJobFile(stats + name, "half a pass"));

    const QString path = QDir(folders.root.path()).filePath(QStringLiteral("autosavedJobs.xml"));
    const Job pass = record(QStringLiteral("J1_01_video"), STARTED, commands.first(), folders);
    QVERIFY(writeJobFile(path, listBytes({pass.toString(), JobListText::writtenFilesRecord(QStringLiteral("J1"), saved)})));
    JobManager manager(nullptr, QString(), 1, true, QString(), false);
    QSignalSpy loaded(&manager, &JobManager::jobListLoaded);
    manager.restoreJobList(path);
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, TestTimeouts::ms(10000));
    QCOMPARE(QDir(folders.temp).entryList(QDir::Files), QStringList{QFileInfo(users).fileName()});
    QCOMPARE(readFile(users), QByteArray("the user's"));
}

// A job that fails before its extracted stream was renamed for muxing takes
// it under the name it has then: its clean-up step names the later name.
void TestJobFileRecord::renamedFileGoesUnderItsFirstName()
{
    RecordFolders folders;
    QVERIFY(folders.make());
    const QString extracted = QDir(folders.temp).filePath(QStringLiteral("a_DELAY_-21ms_J1_01.aac"));
    const QString between = QDir(folders.temp).filePath(QStringLiteral("a_J1_01.aac"));
    const QString renamed = QDir(folders.temp).filePath(QStringLiteral("a_ms_J1_01.aac"));
    const QString untouched = QDir(folders.temp).filePath(QStringLiteral("b_J1_02.ac3"));
    const QList<Job> records{
        record(QStringLiteral("J1_02_rename"), WAITING, extracted + QStringLiteral(" ### ") + between, folders),
        record(QStringLiteral("J1_03_rename"), WAITING, between + QStringLiteral(" ### ") + renamed, folders),
        record(QStringLiteral("J1_04_rename"), WAITING, untouched + QStringLiteral(" ### ") + untouched + QStringLiteral("x"), folders),
        record(QStringLiteral("J1_05_cleanUp"), WAITING, CommandText::quote(renamed), folders)};
    const QStringList goes = JobFiles::filesOfFinishedStepsThatGo(records);
    QVERIFY(JobFiles::goesWithUnfinishedJob(extracted, goes));
    QVERIFY(JobFiles::goesWithUnfinishedJob(between, goes));
    QVERIFY(JobFiles::goesWithUnfinishedJob(renamed, goes));
    QVERIFY(!JobFiles::goesWithUnfinishedJob(untouched, goes));
    // The job's result goes as well; nothing beside it does.
    QVERIFY(JobFiles::goesWithUnfinishedJob(QDir(folders.out).filePath(QStringLiteral("movie.mkv")), goes));
    QVERIFY(!JobFiles::goesWithUnfinishedJob(QDir(folders.out).filePath(QStringLiteral("movie.mkv.txt")), goes));
}

// The program died while the job's second step wrote: the list names the
// step running and carries what the job recorded. What it recorded goes;
// what the finished step left and the job keeps, and the user's files, stay.
void TestJobFileRecord::restoredRunningJobRemovesWhatItRecorded()
{
    RecordFolders folders;
    QVERIFY(folders.make());
    const QString audio = QDir(folders.temp).filePath(QStringLiteral("J1_01.aac"));
    const QString kept = QDir(folders.temp).filePath(QStringLiteral("J1_01.chapters.txt"));
    const QString video = QDir(folders.temp).filePath(QStringLiteral("movie_J1_02.264"));
    const QString users = QDir(folders.temp).filePath(QStringLiteral("notes.txt"));
    JobFileRecord written;
    QVERIFY(written.noteCreating(QStringLiteral("J1_01_audio"), audio, now() - 1000));
    QVERIFY(written.noteCreating(QStringLiteral("J1_01_audio"), kept, now() - 1000));
    QVERIFY(writeJobFile(audio, "audio") && writeJobFile(kept, "chapters"));
    written.stampStep(QStringLiteral("J1_01_audio"), folders.jobFolders());
    QVERIFY(written.noteCreating(QStringLiteral("J1_02_video"), video, now() - 1000));
    QVERIFY(writeJobFile(video, "half a video") && writeJobFile(video + QStringLiteral(".temp"), "x"));
    // The running program's watch has seen them come into being; after that
    // the encoder went on writing.
    QVERIFY(written.observe(folders.jobFolders()));
    QVERIFY(!written.observe(folders.jobFolders()));
    QFile grown(video);
    QVERIFY(grown.open(QIODevice::Append) && grown.write(" and more") == 9);
    grown.close();
    // Written after the last look: nobody saw it come into being, so it
    // stays.
    const QString unseen = QDir(folders.temp).filePath(QStringLiteral("movie_J1_02.264.log"));
    QVERIFY(writeJobFile(users, "mine"));

    const QString path = QDir(folders.root.path()).filePath(QStringLiteral("autosavedJobs.xml"));
    const Job first = record(QStringLiteral("J1_01_audio"), FINISHED, QStringLiteral("ffmpeg -i \"in.mkv\" ") + CommandText::quote(audio), folders);
    const Job second = record(QStringLiteral("J1_02_video"), STARTED,
                              QStringLiteral("x264 --output ") + CommandText::quote(video) + QStringLiteral(" -"), folders);
    const Job cleanUp = record(QStringLiteral("J1_03_cleanUp"), WAITING, CommandText::quote(audio), folders);
    QVERIFY(writeJobFile(path, listBytes({first.toString(), second.toString(), cleanUp.toString(),
                                       JobListText::writtenFilesRecord(QStringLiteral("J1"), written.toText())})));
    QVERIFY(writeJobFile(unseen, "log"));

    JobManager manager(nullptr, QString(), 1, true, QString(), false);
    QSignalSpy loaded(&manager, &JobManager::jobListLoaded);
    MessageRecorder messages;
    manager.restoreJobList(path);
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, TestTimeouts::ms(10000));
    QCOMPARE(loaded.first(), (QList<QVariant>{path, true}));
    QCOMPARE(manager.jobIds(), (QStringList{"J1_01_audio", "J1_02_video", "J1_03_cleanUp"}));
    for (const QString &id : manager.jobIds())
        QCOMPARE(manager.job(id)->state(), WAITING);
    QVERIFY(!QFileInfo::exists(video));
    QVERIFY(!QFileInfo::exists(video + QStringLiteral(".temp")));
    QVERIFY(!QFileInfo::exists(audio));
    // No clean-up step names it: the job keeps it.
    QVERIFY(QFileInfo::exists(kept));
    QVERIFY(QFileInfo::exists(unseen));
    QCOMPARE(readFile(users), QByteArray("mine"));
    const QStringList notices = messages.containing(LOG, QStringLiteral("Job J1 was running when Vidrax ended"));
    QCOMPARE(notices.size(), 1);
    QVERIFY(notices.first().contains(QStringLiteral("movie_J1_02.264")));
    // The record is used up: the queue written now carries none.
    QVERIFY(!manager.jobListText().contains(QStringLiteral("writtenBy")));
}

void TestJobFileRecord::jobFolderBeneathAnEarlierTempPathIsKeptOrLeft_data()
{
    QTest::addColumn<bool>("stopped"); // stopped after its first step, whose file its sealed record proves
    QTest::newRow("queued") << false;
    QTest::newRow("stopped after its first step") << true;
}

// The job's folder was made beneath the temporary path set in Config before;
// Config names another one now. A queued job gets a folder beneath the new
// path, its records naming it, and the empty old folder goes; a stopped job
// whose sealed record proves a file of its in the old folder keeps that
// folder until it ends, with the file.
void TestJobFileRecord::jobFolderBeneathAnEarlierTempPathIsKeptOrLeft()
{
    QFETCH(bool, stopped);
    RecordFolders folders;
    QVERIFY(folders.make());
    QString problem;
    const QString old = JobFolders::makeJobFolder(folders.root.filePath(QStringLiteral("earlier")), &problem);
    QVERIFY2(!old.isEmpty(), qPrintable(problem));
    JobFolders::setConfiguredTempPath(folders.temp);
    const auto configured = qScopeGuard([] { JobFolders::setConfiguredTempPath(QString()); });
    QVERIFY(!JobFolders::tempFolderRefusal(old).isEmpty());
    const QString video = QDir(old).filePath(QStringLiteral("movie_J1_01.264"));
    const QString result = QDir(folders.out).filePath(QStringLiteral("movie.mkv"));
    Job first = record(QStringLiteral("J1_01_video"), stopped ? FINISHED : WAITING,
                       QStringLiteral("x264 --output ") + CommandText::quote(video) + QStringLiteral(" -"), folders);
    Job mux = record(QStringLiteral("J1_02_muxing"), WAITING,
                     QStringLiteral("mkvmerge -o ") + CommandText::quote(result) + QLatin1Char(' ') + CommandText::quote(video),
                     folders);
    first.setTempPath(old);
    mux.setTempPath(old);
    QStringList texts{first.toString(), mux.toString()};
    if (stopped) {
        QVERIFY(writeJobFile(video, "pictures"));
        JobFileRecord written;
        written.noteWritten(QStringLiteral("J1_01_video"), video, now() - 1000);
        texts << JobListText::writtenFilesRecord(QStringLiteral("J1"), written.toText());
    }
    const QString path = QDir(folders.root.path()).filePath(QStringLiteral("autosavedJobs.xml"));
    QVERIFY(writeJobFile(path, listBytes(texts)));
    JobManager manager(nullptr, QString(), 1, true, QString(), false);
    QSignalSpy loaded(&manager, &JobManager::jobListLoaded);
    manager.restoreJobList(path);
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, TestTimeouts::ms(10000));
    const QString temp = manager.job(QStringLiteral("J1_02_muxing"))->tempPath();
    QCOMPARE(JobFolders::tempFolderRefusal(temp), QString());
    if (stopped) {
        QCOMPARE(temp, old);
        QCOMPARE(manager.job(QStringLiteral("J1_01_video"))->state(), FINISHED);
        QVERIFY(manager.job(QStringLiteral("J1_02_muxing"))->call().contains(video));
        QCOMPARE(readFile(video), QByteArray("pictures"));
        return;
    }
    QVERIFY2(JobFolders::isJobFolderName(QFileInfo(temp).fileName()), qPrintable(temp));
    QCOMPARE(QFileInfo(QFileInfo(temp).path()).canonicalFilePath(), QFileInfo(folders.temp).canonicalFilePath());
    for (const QString &id : manager.jobIds()) {
        QCOMPARE(manager.job(id)->tempPath(), temp);
        QVERIFY2(!manager.job(id)->call().contains(old), qPrintable(manager.job(id)->call()));
    }
    QVERIFY(manager.job(QStringLiteral("J1_02_muxing"))->call().contains(QDir(temp).filePath(QFileInfo(video).fileName())));
    QVERIFY(!QFileInfo::exists(old));
}

// A job an earlier release queued names the temporary path set in Config
// itself as its temporary folder, where its tools may not write now: it gets
// a folder of its own beneath that path, the files its steps write named in
// it (the later steps and its clean-up following), while the subtitle the
// analysis made for it and its result keep their names. A job that ended
// stays as it ended.
void TestJobFileRecord::jobQueuedInTheTemporaryPathItselfGetsAFolderOfItsOwn_data()
{
    QTest::addColumn<int>("videoState");
    QTest::newRow("queued") << int(WAITING);
    QTest::newRow("stopped after its first step") << int(FINISHED);
    QTest::newRow("ended") << -1;
}

void TestJobFileRecord::jobQueuedInTheTemporaryPathItselfGetsAFolderOfItsOwn()
{
    QFETCH(int, videoState);
    const bool ended = videoState < 0;
    RecordFolders folders;
    QVERIFY(folders.make());
    JobFolders::setConfiguredTempPath(folders.temp);
    const auto configured = qScopeGuard([] { JobFolders::setConfiguredTempPath(QString()); });
    const QString video = QDir(folders.temp).filePath(QStringLiteral("movie_J1_01.264"));
    const QString stats = QDir(folders.temp).filePath(QStringLiteral("movie_J1_01.stats"));
    const QString subtitle = QDir(folders.temp).filePath(QStringLiteral("movie_id_2_lang_und.srt"));
    QVERIFY(writeJobFile(subtitle, "1\n00:00:01,000 --> 00:00:02,000\nhi\n"));
    const QString result = QDir(folders.out).filePath(QStringLiteral("movie.mkv"));
    const JobState first = ended ? FINISHED : JobState(videoState);
    const JobState later = ended ? FINISHED : WAITING;
    const QStringList texts{
        record(QStringLiteral("J1_01_video"), first,
               QStringLiteral("x264 --pass 1 --stats ") + CommandText::quote(stats) + QStringLiteral(" -o ")
                   + CommandText::quote(video) + QStringLiteral(" -"),
               folders)
            .toString(),
        record(QStringLiteral("J1_02_muxing"), later,
               QStringLiteral("mkvmerge -o ") + CommandText::quote(result) + QLatin1Char(' ') + CommandText::quote(video)
                   + QLatin1Char(' ') + CommandText::quote(subtitle),
               folders)
            .toString(),
        record(QStringLiteral("J1_03_cleanUp"), later, CommandText::quote(video), folders).toString()};
    const QString path = QDir(folders.root.path()).filePath(QStringLiteral("autosavedJobs.xml"));
    QVERIFY(writeJobFile(path, listBytes(texts)));

    JobManager manager(nullptr, QString(), 1, true, QString(), false);
    QSignalSpy loaded(&manager, &JobManager::jobListLoaded);
    manager.restoreJobList(path);
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, TestTimeouts::ms(10000));
    const QString temp = manager.job(QStringLiteral("J1_01_video"))->tempPath();
    if (ended) {
        QCOMPARE(temp, folders.temp);
        QVERIFY(manager.job(QStringLiteral("J1_01_video"))->call().contains(video));
        return;
    }
    QVERIFY2(JobFolders::isJobFolderName(QFileInfo(temp).fileName()), qPrintable(temp));
    QCOMPARE(QFileInfo(QFileInfo(temp).path()).canonicalFilePath(), QFileInfo(folders.temp).canonicalFilePath());
    QCOMPARE(JobFolders::tempFolderRefusal(temp), QString());
    const QString moved = QDir(temp).filePath(QFileInfo(video).fileName());
    for (const QString &id : manager.jobIds()) {
        QCOMPARE(manager.job(id)->tempPath(), temp);
        QCOMPARE(manager.job(id)->state(), WAITING);
        QVERIFY2(manager.job(id)->call().contains(moved) && !manager.job(id)->call().contains(video),
                 qPrintable(manager.job(id)->call()));
    }
    QVERIFY(manager.job(QStringLiteral("J1_01_video"))->call().contains(QDir(temp).filePath(QFileInfo(stats).fileName())));
    const QString muxing = manager.job(QStringLiteral("J1_02_muxing"))->call();
    QVERIFY2(muxing.contains(subtitle) && muxing.contains(result), qPrintable(muxing));
}

// A job whose mux failed, its clean-up waiting after it, is restored failed
// whatever became of its first step's file and wherever it was queued: it
// says so and runs again only once the user resets or starts it. Its first
// step's file stays, as its failure left it.
void TestJobFileRecord::restoredFailedJobStaysFailed_data()
{
    QTest::addColumn<QString>("left"); // "": the failure took the first step's file; "unproven": it stands, and
                                       // nothing proves it the job's; "temp path": queued in the temporary path itself
    QTest::newRow("its first step's file gone") << "";
    QTest::newRow("its first step's file there, nothing proves it the job's") << "unproven";
    QTest::newRow("queued in the temporary path itself") << "temp path";
}

void TestJobFileRecord::restoredFailedJobStaysFailed()
{
    QFETCH(QString, left);
    RecordFolders folders;
    QVERIFY(folders.make());
    if (left == QLatin1String("temp path"))
        JobFolders::setConfiguredTempPath(folders.temp);
    const auto configured = qScopeGuard([] { JobFolders::setConfiguredTempPath(QString()); });
    const QString video = QDir(folders.temp).filePath(QStringLiteral("movie_J1_01.264"));
    if (left == QLatin1String("unproven"))
        QVERIFY(writeJobFile(video, "video"));
    const QString result = QDir(folders.out).filePath(QStringLiteral("movie.mkv"));
    const QString reason = QStringLiteral("mkvmerge ended with exit code 2");
    Job muxing = record(QStringLiteral("J1_02_muxing"), CRASHED,
                        QStringLiteral("mkvmerge -o ") + CommandText::quote(result) + QLatin1Char(' ')
                            + CommandText::quote(video),
                        folders);
    muxing.setProgress(QStringLiteral("-1 ### ") + reason);
    const QStringList texts{record(QStringLiteral("J1_01_video"), FINISHED,
                                   QStringLiteral("x264 -o ") + CommandText::quote(video) + QStringLiteral(" -"), folders)
                                .toString(),
                            muxing.toString(),
                            record(QStringLiteral("J1_03_cleanUp"), WAITING, CommandText::quote(video), folders).toString()};
    const QString path = QDir(folders.root.path()).filePath(QStringLiteral("autosavedJobs.xml"));
    JobManager manager(nullptr, QString(), 1, true, QString(), false);
    MessageRecorder messages;
    QVERIFY(restoresWhole(manager, path, texts));
    QCOMPARE(manager.job(QStringLiteral("J1_01_video"))->state(), FINISHED);
    QCOMPARE(manager.job(QStringLiteral("J1_02_muxing"))->state(), CRASHED);
    QCOMPARE(manager.job(QStringLiteral("J1_03_cleanUp"))->state(), WAITING);
    QCOMPARE(manager.job(QStringLiteral("J1_02_muxing"))->progress(),
             QStringLiteral("-1 ### Failed in an earlier run; Reset runs it again. ") + reason);
    QCOMPARE(messages.containing(CONSOLE, QStringLiteral("Job J1 failed in an earlier run")).size(), 1);
    QVERIFY(!messages.contains(LOG, QStringLiteral("J1 was stopped after steps")));
    QVERIFY(!messages.contains(LOG, QStringLiteral("it runs from its start")));
    QCOMPARE(QFileInfo::exists(video), left == QLatin1String("unproven"));
    const QString temp = manager.job(QStringLiteral("J1_03_cleanUp"))->tempPath();
    if (left == QLatin1String("temp path")) {
        // Where it runs once it is reset or started: a folder of its own.
        QVERIFY2(JobFolders::isJobFolderName(QFileInfo(temp).fileName()), qPrintable(temp));
        QVERIFY(messages.contains(LOG, QStringLiteral("when it runs again, it runs in a folder of its own")));
    } else {
        QCOMPARE(temp, folders.temp);
    }
}

// A job that ended before the program did is restored as it ended, though
// its record of files is used up: its result stays and nothing of it runs
// again. A stopped job whose first pass wrote only to the null device goes
// on from its stopped step.
void TestJobFileRecord::restoredFinishedJobStaysFinished_data()
{
    QTest::addColumn<int>("lastState");
    QTest::newRow("finished") << int(FINISHED);
    QTest::newRow("ended by a failure") << int(CRASHED);
    QTest::newRow("stopped after a first pass into the null device") << int(STOPPED);
}

void TestJobFileRecord::restoredFinishedJobStaysFinished()
{
    QFETCH(int, lastState);
    RecordFolders folders;
    QVERIFY(folders.make());
    const QString result = QDir(folders.out).filePath(QStringLiteral("movie.mkv"));
    QVERIFY(writeJobFile(result, "the result"));
    const QString path = QDir(folders.root.path()).filePath(QStringLiteral("autosavedJobs.xml"));
    const QStringList texts{
        record(QStringLiteral("J1_01_video"), FINISHED,
               QStringLiteral("x264 --pass 1 --stats \"/t/v.stats\" --output /dev/null -"), folders)
            .toString(),
        record(QStringLiteral("J1_02_muxing"), JobState(lastState),
               QStringLiteral("mkvmerge -o ") + CommandText::quote(result) + QStringLiteral(" \"/t/v.264\""), folders)
            .toString()};
    QVERIFY(writeJobFile(path, listBytes(texts)));

    JobManager manager(nullptr, QString(), 1, true, QString(), false);
    QSignalSpy loaded(&manager, &JobManager::jobListLoaded);
    MessageRecorder messages;
    manager.restoreJobList(path);
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, TestTimeouts::ms(10000));
    QCOMPARE(manager.job(QStringLiteral("J1_01_video"))->state(), FINISHED);
    // One the user stopped waits for the user, as it was left.
    QCOMPARE(manager.job(QStringLiteral("J1_02_muxing"))->state(), JobState(lastState));
    QVERIFY(!messages.contains(LOG, QStringLiteral("it waits to run again")));
    QCOMPARE(readFile(result), QByteArray("the result"));
}

// A job the user stopped goes on from its stopped step after a restart: what
// its finished steps left stays, and the queue keeps the record of it for
// the job's own clean-up, or for a later failure.
void TestJobFileRecord::restoredStoppedJobKeepsWhatItsFinishedStepsLeft_data()
{
    QTest::addColumn<bool>("proven"); // whether the list proves the finished step's file the job's
    QTest::newRow("its record proves the finished step's file") << true;
    // Copied into a list sealed for another: its seal proves nothing there.
    QTest::newRow("nothing proves the finished step's file") << false;
}

void TestJobFileRecord::restoredStoppedJobKeepsWhatItsFinishedStepsLeft()
{
    QFETCH(bool, proven);
    RecordFolders folders;
    QVERIFY(folders.make());
    const QString audio = QDir(folders.temp).filePath(QStringLiteral("J1_01.aac"));
    JobFileRecord written;
    QVERIFY(written.noteCreating(QStringLiteral("J1_01_audio"), audio, now() - 1000));
    QVERIFY(writeJobFile(audio, "audio"));
    written.stampStep(QStringLiteral("J1_01_audio"), folders.jobFolders());
    const QString path = QDir(folders.root.path()).filePath(QStringLiteral("autosavedJobs.xml"));
    const QStringList texts{record(QStringLiteral("J1_01_audio"), FINISHED, QStringLiteral("ffmpeg -i \"in.mkv\" ")
                                       + CommandText::quote(audio), folders).toString(),
                            record(QStringLiteral("J1_02_video"), STOPPED, QStringLiteral("x264 -o \"/t/v.264\" -"),
                                   folders).toString(),
                            record(QStringLiteral("J1_03_cleanUp"), WAITING, CommandText::quote(audio), folders).toString(),
                            JobListText::writtenFilesRecord(QStringLiteral("J1"), written.toText())};
    const QString other = QStringLiteral("0123456789abcdef");
    QVERIFY(writeJobFile(path, proven ? listBytes(texts)
                                   : recordBom
                                         + (texts + QStringList{JobListText::sealedListRecord(other, JobFileRecord::listIdentityCheck(other))})
                                               .join(JobListText::separator())
                                               .toUtf8()));

    JobManager manager(nullptr, QString(), 1, true, QString(), false);
    QSignalSpy loaded(&manager, &JobManager::jobListLoaded);
    MessageRecorder messages;
    manager.restoreJobList(path);
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, TestTimeouts::ms(10000));
    // Nothing showing its first step's file the job's, it runs again from
    // its start, under a fresh name.
    QCOMPARE(manager.job(QStringLiteral("J1_01_audio"))->state(), proven ? FINISHED : WAITING);
    // Proven, it goes on from its stopped step once the user starts it.
    QCOMPARE(manager.job(QStringLiteral("J1_02_video"))->state(), proven ? STOPPED : WAITING);
    QCOMPARE(readFile(audio), QByteArray("audio"));
    QCOMPARE(messages.contains(LOG, QStringLiteral("Job J1 was stopped after steps whose files nothing shows it made")), !proven);
    QCOMPARE(manager.jobListText().contains(JobListText::writtenFilesRecord(QStringLiteral("J1"), written.toText())), proven);
    // Taken off the queue, the job takes with it what is its own.
    manager.removeJobs(QStringList{QStringLiteral("J1")});
    QCOMPARE(QFileInfo::exists(audio), !proven);
    QVERIFY(manager.jobListText().isEmpty());
}

// Restored jobs whose ids begin alike (J1, J10, J1a) each keep their own
// record in the saved queue until they leave it.
void TestJobFileRecord::savedQueueCarriesTheRecordsOfTheJobsStillQueued()
{
    RecordFolders folders;
    QVERIFY(folders.make());
    const QStringList parents{QStringLiteral("J1"), QStringLiteral("J10"), QStringLiteral("J1a")};
    QStringList texts;
    QHash<QString, QString> records;
    for (const QString &parent : parents) {
        const QString id = parent + QStringLiteral("_01_audio");
        const QString audio = QDir(folders.temp).filePath(parent + QStringLiteral(".aac"));
        JobFileRecord written;
        QVERIFY(written.noteCreating(id, audio, now() - 1000));
        QVERIFY(writeJobFile(audio, "audio"));
        written.stampStep(id, folders.jobFolders());
        records.insert(parent, JobListText::writtenFilesRecord(parent, written.toText()));
        texts << record(id, FINISHED, QStringLiteral("ffmpeg -i \"in.mkv\" ") + CommandText::quote(audio), folders).toString()
              << record(parent + QStringLiteral("_02_cleanUp"), WAITING, CommandText::quote(audio), folders).toString()
              << records.value(parent);
    }
    JobManager manager(nullptr, QString(), 1, true, QString(), false);
    QVERIFY(restoresWhole(manager, QDir(folders.root.path()).filePath(QStringLiteral("autosavedJobs.xml")), texts));
    for (const QString &parent : parents)
        QVERIFY2(manager.jobListText().contains(records.value(parent)), qPrintable(parent));

    manager.removeJobs(QStringList{QStringLiteral("J1")});
    QVERIFY(!manager.jobListText().contains(records.value(QStringLiteral("J1"))));
    QVERIFY(manager.jobListText().contains(records.value(QStringLiteral("J10"))));
    QVERIFY(manager.jobListText().contains(records.value(QStringLiteral("J1a"))));
    manager.removeJobs(QStringList{QStringLiteral("J10"), QStringLiteral("J1a")});
    QVERIFY(manager.jobListText().isEmpty());
}

void TestJobFileRecord::restoredListNeverDeletesWhatACallNames_data()
{
    QTest::addColumn<QString>("where");  // the user's file: "temp", "out" or "home"
    QTest::addColumn<QString>("recorded"); // what the list's record of the job's files says of it

    QTest::newRow("user's file in the temp folder, no record") << "temp" << "none";
    QTest::newRow("user's file in the output folder, no record") << "out" << "none";
    QTest::newRow("user's file elsewhere, no record") << "home" << "none";
    QTest::newRow("user's file in the temp folder, a record of other files") << "temp" << "other";
    QTest::newRow("user's file elsewhere, a record naming it") << "home" << "named";
    // Edited or damaged: a step "begun" at the epoch's start would take any
    // file by its time.
    QTest::newRow("user's file in the temp folder, named with its step begun at 0") << "temp" << "since0";
    QTest::newRow("user's file in the temp folder, named with its step begun at 1") << "temp" << "since1";
    QTest::newRow("user's file in the output folder, named with its step begun at 1") << "out" << "since1";
    QTest::newRow("user's file in the temp folder, named with its inode and another birth") << "temp" << "otherBirth";
    QTest::newRow("user's file in the temp folder, stamped with a damaged birth") << "temp" << "damagedStamp";
    // Anyone who can write the list can read a file's whole identity.
    QTest::newRow("user's file in the temp folder, stamped with its whole identity") << "temp" << "copiedStamp";
    QTest::newRow("user's file in the output folder, seen with its whole identity") << "out" << "copiedSeen";
}

// A list is outside input: one edited or damaged record must never delete a
// user's file at start, whatever its call names (its output options,
// ffmpeg's last argument, its own output field).
void TestJobFileRecord::restoredListNeverDeletesWhatACallNames()
{
    QFETCH(QString, where);
    QFETCH(QString, recorded);
    RecordFolders folders;
    QVERIFY(folders.make());
    const QString folder = where == QLatin1String("temp") ? folders.temp
                           : where == QLatin1String("out") ? folders.out
                                                           : folders.user;
    const QString users = QDir(folder).filePath(QStringLiteral("holiday.mkv"));
    QVERIFY(writeJobFile(users, "the user's film"));
    const QString quoted = CommandText::quote(users);
    Job ffmpeg = record(QStringLiteral("J1_01_video"), STARTED,
                        QStringLiteral("ffmpeg -y -i \"in.mkv\" ") + quoted, folders);
    ffmpeg.setSubJobOutput(users);
    ffmpeg.setOutput(users);
    const Job mkvmerge = record(QStringLiteral("J1_02_muxing"), STARTED,
                                QStringLiteral("mkvmerge -o ") + quoted + QStringLiteral(" --output ") + quoted
                                    + QStringLiteral(" \"in.mkv\""),
                                folders);
    QStringList texts{ffmpeg.toString(), mkvmerge.toString()};
    const Platform::FileIdentity identity = Platform::fileIdentity(users);
    const auto entry = [&users](const QString &fields) {
        return QStringLiteral("{\"by\":\"J1_01_video\",\"path\":\"%1\",%2}").arg(users, fields);
    };
    QString text;
    if (recorded == QLatin1String("other") || recorded == QLatin1String("named")) {
        // Recorded long after the user's file was made: it was there when
        // the step began, so it is no file of the job.
        JobFileRecord written;
        QVERIFY(written.noteCreating(QStringLiteral("J1_01_video"), QDir(folders.temp).filePath(QStringLiteral("v.264")), now()));
        text = written.toText();
        if (recorded == QLatin1String("named"))
            text.replace(QDir(folders.temp).filePath(QStringLiteral("v.264")), users);
    } else if (recorded == QLatin1String("since0") || recorded == QLatin1String("since1")) {
        text = QLatin1Char('[') + entry(QStringLiteral("\"since\":\"%1\"").arg(recorded.right(1))) + QLatin1Char(']');
    } else if (recorded == QLatin1String("otherBirth")) {
        text = QLatin1Char('[')
               + entry(QStringLiteral("\"since\":\"1\",\"device\":\"%1\",\"inode\":\"%2\",\"born\":\"%3\"")
                           .arg(identity.device)
                           .arg(identity.inode)
                           .arg(identity.bornNs + 1))
               + QLatin1Char(']');
    } else if (recorded == QLatin1String("damagedStamp")) {
        text = QLatin1Char('[')
               + entry(QStringLiteral("\"since\":\"1\",\"device\":\"%1\",\"inode\":\"%2\",\"born\":\"x\","
                                      "\"size\":\"%3\",\"modified\":\"%4\"")
                           .arg(identity.device)
                           .arg(identity.inode)
                           .arg(identity.size)
                           .arg(identity.modifiedNs))
               + QLatin1Char(']');
    }
    else if (recorded == QLatin1String("copiedStamp") || recorded == QLatin1String("copiedSeen")) {
        const QString stamp = recorded == QLatin1String("copiedStamp")
                                  ? QStringLiteral(",\"size\":\"%1\",\"modified\":\"%2\"")
                                        .arg(identity.size)
                                        .arg(identity.modifiedNs)
                                  : QString();
        text = QLatin1Char('[')
               + entry(QStringLiteral("\"since\":\"%1\",\"device\":\"%2\",\"inode\":\"%3\",\"born\":\"%4\"%5")
                           .arg(now() - 1000)
                           .arg(identity.device)
                           .arg(identity.inode)
                           .arg(identity.bornNs)
                           .arg(stamp))
               + QLatin1Char(']');
    }
    if (!text.isEmpty())
        texts << JobListText::writtenFilesRecord(QStringLiteral("J1"), text);
    const QString path = QDir(folders.root.path()).filePath(QStringLiteral("autosavedJobs.xml"));
    QVERIFY(writeJobFile(path, listBytes(texts)));

    JobManager manager(nullptr, QString(), 1, true, QString(), false);
    QSignalSpy loaded(&manager, &JobManager::jobListLoaded);
    MessageRecorder messages;
    manager.restoreJobList(path);
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, TestTimeouts::ms(10000));
    QCOMPARE(manager.job(QStringLiteral("J1_01_video"))->state(), WAITING);
    QCOMPARE(readFile(users), QByteArray("the user's film"));
    QVERIFY(messages.contains(LOG, QStringLiteral("Job J1 was running when Vidrax ended; it waits to run again.")));
    QVERIFY(!messages.contains(LOG, QStringLiteral("Removed")));
    if (recorded.startsWith(QLatin1String("copied"))) {
        // Left, and said so.
        const QStringList refusals = messages.containing(LOG, QStringLiteral("Refusing to delete: ") + users);
        QCOMPARE(refusals.size(), 1);
        QVERIFY(refusals.first().contains(QStringLiteral("nothing shows this program wrote it")));
    }
}

// The queue written while a job runs carries the job's record as a record of
// the default id: a reader of the list as it was before passes it over and
// finds every job whole, and a restore reads it back.
// While a restored job is taken in, each of its folders is looked at once:
// the answers are those each look gives (links in the folders above
// resolved, missing folders beneath a link as written), and once the job is
// in, a folder linked elsewhere is looked at anew.
// The root's own entries are joined to it without a doubled separator,
// whether the folders are looked at once or each time.
void TestJobFileRecord::missingPathsBeneathTheRootResolveAsWritten()
{
    const QString missing = QStringLiteral("/vidrax-missing-%1").arg(QCoreApplication::applicationPid());
    QVERIFY(!QFileInfo::exists(missing));
    const QStringList paths{missing, missing + QStringLiteral("/deeper/a.mkv")};
    for (const QString &path : paths)
        QCOMPARE(JobFiles::resolvedPath(path), path);
    const JobFiles::ResolvedFolders once;
    for (int look = 0; look < 2; ++look) {
        for (const QString &path : paths)
            QCOMPARE(JobFiles::resolvedPath(path), path);
    }
}

void TestJobFileRecord::foldersLookedAtOnceResolveAsEachLook_data()
{
    QTest::addColumn<QString>("path");     // beneath the root; "link" points at "real"
    QTest::addColumn<QString>("resolved"); // beneath the root, resolved
    QTest::addColumn<bool>("throughLink"); // what follows the link when it points at "other"
    QTest::newRow("a file in a folder") << "real/a.mkv" << "real/a.mkv" << false;
    QTest::newRow("a file through a linked folder") << "link/a.mkv" << "real/a.mkv" << true;
    QTest::newRow("missing folders beneath a link") << "link/new/deeper/a.mkv" << "real/new/deeper/a.mkv" << true;
    QTest::newRow("up from a link") << "link/../real/a.mkv" << "real/a.mkv" << false;
    QTest::newRow("the link itself, left as it is") << "link" << "link" << false;
    QTest::newRow("doubled separators") << "real//a.mkv" << "real/a.mkv" << false;
    QTest::newRow("doubled separators after a link") << "link//new/a.mkv" << "real/new/a.mkv" << true;
    QTest::newRow("a dot element") << "real/./a.mkv" << "real/a.mkv" << false;
    QTest::newRow("a trailing separator") << "real/" << "real" << false;
    QTest::newRow("a trailing dot") << "real/." << "real" << false;
    QTest::newRow("names made of dots") << "real/.../..a" << "real/.../..a" << false;
}

void TestJobFileRecord::foldersLookedAtOnceResolveAsEachLook()
{
    QFETCH(QString, path);
    QFETCH(QString, resolved);
    QFETCH(bool, throughLink);
    QTemporaryDir root;
    QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("real"))) && QDir().mkpath(root.filePath(QStringLiteral("other"))));
    QVERIFY(QFile::link(root.filePath(QStringLiteral("real")), root.filePath(QStringLiteral("link"))));
    const QString base = QFileInfo(root.path()).canonicalFilePath() + QLatin1Char('/');
    const QString asked = root.filePath(path);
    {
        const JobFiles::ResolvedFolders once;
        for (int look = 0; look < 2; ++look) {
            QCOMPARE(JobFiles::resolvedPath(asked), base + resolved);
            QVERIFY(!JobFiles::isProtectedFolder(asked));
        }
    }
    QVERIFY(QFile::remove(root.filePath(QStringLiteral("link"))));
    QVERIFY(QFile::link(root.filePath(QStringLiteral("other")), root.filePath(QStringLiteral("link"))));
    const JobFiles::ResolvedFolders later;
    QCOMPARE(JobFiles::resolvedPath(asked), base + (throughLink ? QString(resolved).replace(0, 4, QStringLiteral("other")) : resolved));
    // The root and the home folder stay protected whatever was looked at.
    QVERIFY(JobFiles::isProtectedFolder(QDir::rootPath()));
    QVERIFY(JobFiles::isProtectedFolder(QDir::homePath()));
}

void TestJobFileRecord::savedQueueCarriesTheRecordReadableAsBefore()
{
    RecordFolders folders;
    QVERIFY(folders.make());
    JobFileRecord written;
    QVERIFY(written.noteCreating(QStringLiteral("J1_01_video"), QDir(folders.temp).filePath(QStringLiteral("v.264")), now()));
    const QString carrier = JobListText::writtenFilesRecord(QStringLiteral("J1"), written.toText());
    // Byte for byte the record earlier releases wrote; a text that is no
    // array is carried as an empty one.
    const auto asWrittenBefore = [](const QString &parentId, const QString &text) {
        Job before;
        before.setProgress(QStringLiteral("0"));
        before.setCall(QString::fromUtf8(
            QJsonDocument(QJsonObject{{QStringLiteral("writtenBy"), parentId},
                                      {QStringLiteral("files"), QJsonDocument::fromJson(text.toUtf8()).array()}})
                .toJson(QJsonDocument::Compact)));
        return before.toString();
    };
    QCOMPARE(carrier, asWrittenBefore(QStringLiteral("J1"), written.toText()));
    const QString oddParent = QStringLiteral("J\"1\\ :*: x");
    QCOMPARE(JobListText::writtenFilesRecord(oddParent, written.toText()), asWrittenBefore(oddParent, written.toText()));
    QCOMPARE(JobListText::writtenFilesRecord(QStringLiteral("J1"), QStringLiteral("not json")),
             asWrittenBefore(QStringLiteral("J1"), QStringLiteral("[]")));
    const Job carried(carrier);
    QVERIFY(carried.isValid());
    QCOMPARE(carried.id(), QStringLiteral("UNINITIALIZED"));
    QString parentId;
    QString text;
    QVERIFY(JobListText::readWrittenFilesRecord(carried, &parentId, &text));
    QCOMPARE(parentId, QStringLiteral("J1"));
    QCOMPARE(JobFileRecord::fromText(text).toText(), written.toText());

    const Job job = record(QStringLiteral("J1_01_video"), STARTED, QStringLiteral("ffmpeg -i \"in.mkv\" \"out.mkv\""), folders);
    MessageRecorder messages;
    const JobListText::Parsed parsed =
        JobListText::parse(job.toString() + JobListText::separator() + carrier, {QStringLiteral("ffmpeg")});
    QVERIFY(parsed.refusals.isEmpty());
    QCOMPARE(parsed.jobs.size(), 1);
    QCOMPARE(parsed.writtenFiles.value(QStringLiteral("J1")), text);
    QCOMPARE(messages.count(ERROR), 0);
}

void TestJobFileRecord::carriedRecordReadsAsTheArrayItHolds_data()
{
    // The carrier's object as the list spells it, %1 the array of J1's
    // record as the program writes it (a list may have been written by
    // another JSON writer, or edited).
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("name"); // of the file the step wrote
    QTest::addColumn<bool>("whole");   // J1's record is what it holds
    QTest::newRow("as the program writes it") << R"({"files":%1,"writtenBy":"J1"})" << "v.264" << true;
    QTest::newRow("a name with brackets and braces") << R"({"files":%1,"writtenBy":"J1"})" << "v]},{[.264" << true;
    QTest::newRow("a name with a quote") << R"({"files":%1,"writtenBy":"J1"})" << "v\".264" << true;
    QTest::newRow("blanks in the array") << R"({"files":%1,"writtenBy":"J1"})" << "v.264" << true;
    // (A JSON object whose pair of a container is named twice leaks in
    // QJsonDocument: those named twice here hold texts.)
    QTest::newRow("another parent before it")
        << R"({"files":%1,"writtenBy":"J2","writtenBy":"J1"})" << "v.264" << true;
    QTest::newRow("another parent after it") << R"({"files":%1,"writtenBy":"J1","writtenBy":"J2"})" << "v.264" << false;
    QTest::newRow("another pair after it") << R"({"files":%1,"other":[1],"writtenBy":"J1"})" << "v.264" << true;
    QTest::newRow("its key escaped") << R"({"files":%1,"\u0077rittenBy":"J1"})" << "v.264" << true;
}

// What the queue keeps of a carried file record is read as the array the
// carrier holds, however the list spells it.
void TestJobFileRecord::carriedRecordReadsAsTheArrayItHolds()
{
    QFETCH(QString, object);
    QFETCH(QString, name);
    QFETCH(bool, whole);
    RecordFolders folders;
    QVERIFY(folders.make());
    const QString written = QDir(folders.temp).filePath(name);
    JobFileRecord files;
    QVERIFY(files.noteCreating(QStringLiteral("J1_01_video"), written, now() - 1000));
    QVERIFY(writeJobFile(written, "written by the step"));
    files.stampStep(QStringLiteral("J1_01_video"), folders.jobFolders());
    QVERIFY(files.noteCreating(QStringLiteral("J1_02_video"), QDir(folders.temp).filePath(QStringLiteral("w.264")), now()));
    files.noteReads(QStringLiteral("J1"), {QDir(folders.user).filePath(QStringLiteral("in.mkv"))});
    QString array = files.toText();
    if (QTest::currentDataTag() == QByteArray("blanks in the array"))
        array.replace(QStringLiteral("\",\""), QStringLiteral("\", \"")).replace(QStringLiteral("},{"), QStringLiteral("} , {"));
    object = object.arg(array);
    // What its object holds, read whole, as the program wrote it; for J1
    // where it names J1.
    const QJsonObject content = QJsonDocument::fromJson(object.toUtf8()).object();
    QVERIFY(!content.isEmpty());
    const QString held = QString::fromUtf8(
        QJsonDocument(content.value(QStringLiteral("files")).toArray()).toJson(QJsonDocument::Compact));
    const QString holds =
        content.value(QStringLiteral("writtenBy")).toString() == QLatin1String("J1") ? held : QString();
    QStringList unprovenHeld;
    const QString expected = JobFileRecord::fromText(holds, &unprovenHeld).toText();

    Job carrier;
    carrier.setProgress(QStringLiteral("0"));
    carrier.setCall(object);
    const Job job = record(QStringLiteral("J1_01_video"), STARTED, QStringLiteral("ffmpeg -i \"in.mkv\" \"out.mkv\""), folders);
    const QString list = job.toString() + JobListText::separator() + carrier.toString();
    MessageRecorder messages;
    // Read as the queue reads a list, and all at once.
    JobListText::Reader reader({QStringLiteral("ffmpeg")});
    reader.setPacking(true);
    reader.append(list);
    reader.finish();
    while (!reader.read(8)) {
    }
    const JobListText::Parsed parsedAll[] = {reader.takeParsed(), JobListText::parse(list, {QStringLiteral("ffmpeg")})};
    for (const JobListText::Parsed &parsed : parsedAll) {
        const QString kept = parsed.writtenFiles.value(QStringLiteral("J1"));
        QCOMPARE(kept.isEmpty(), holds.isEmpty());
        QStringList unproven;
        QCOMPARE(JobFileRecord::fromText(kept, &unproven).toText(), expected);
        QCOMPARE(unproven, unprovenHeld);
        QCOMPARE(JobFileRecord::mayHoldReads(kept), JobFileRecord::mayHoldReads(holds));
        QCOMPARE(parsed.readsSealed, JobFileRecord::mayHoldReads(held));
    }
    // Where it is held whole, the record is as it was made: the step's
    // file, its claim and the job's reads.
    QCOMPARE(expected == files.toText(), whole);
    QCOMPARE(messages.count(ERROR), 0);
}

// The running step's watch lists a folder again only when its entries
// changed: a companion its tool makes right after a look, or long after the
// folder last changed, is found at the next look all the same.
void TestJobFileRecord::watchFindsCompanionsMadeBetweenLooks()
{
    RecordFolders folders;
    QVERIFY(folders.make());
    const QString video = QDir(folders.temp).filePath(QStringLiteral("movie_J1_01.264"));
    const auto recorded = [](const JobFileRecord &record, const QString &path) {
        for (const JobFileRecord::Entry &entry : record.entries())
            if (entry.path == path)
                return true;
        return false;
    };
    JobFileRecord written;
    QVERIFY(written.noteCreating(QStringLiteral("J1_01_video"), video, now() - 1000));
    QVERIFY(writeJobFile(video, "video"));
    QVERIFY(written.observe(folders.jobFolders()));
    QVERIFY(writeJobFile(video + QStringLiteral(".temp"), "stats"));
    QVERIFY(written.observe(folders.jobFolders()));
    QVERIFY(recorded(written, video + QStringLiteral(".temp")));
    // The folder's entries last changed a minute ago: the look is remembered
    // and the next finds nothing new without listing it.
    const timespec times[2] = {{0, UTIME_OMIT}, {time(nullptr) - 60, 0}};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(folders.temp).constData(), times, 0), 0);
    QVERIFY(!written.observe(folders.jobFolders()));
    QVERIFY(!written.observe(folders.jobFolders()));
    QVERIFY(writeJobFile(video + QStringLiteral(".mbtree"), "tree"));
    QVERIFY(written.observe(folders.jobFolders()));
    QVERIFY(recorded(written, video + QStringLiteral(".mbtree")));
}

void TestJobFileRecord::claimReadFromAListProvesOnlyWhatItsSealSays_data()
{
    QTest::addColumn<QString>("claim"); // how the list holds the step's claim of the name
    QTest::addColumn<bool>("goes");     // whether the file under the name goes

    QTest::newRow("sealed, the file made after the step began") << "sealed" << true;
    QTest::newRow("sealed, the file there before the step began") << "sealedLater" << false;
    QTest::newRow("unsealed, as older lists hold it") << "unsealed" << false;
    QTest::newRow("sealed, its time edited") << "edited" << false;
    QTest::newRow("sealed for another name") << "otherName" << false;
}

// The program died after a step's tool began its output and before the
// program had seen it: the list holds only the claim the step made of the
// free name as it began. Sealed, it proves that a file born there since is
// the step's; edited, unsealed or another name's, it proves nothing and the
// file stays, said so.
void TestJobFileRecord::claimReadFromAListProvesOnlyWhatItsSealSays()
{
    QFETCH(QString, claim);
    QFETCH(bool, goes);
    RecordFolders folders;
    QVERIFY(folders.make());
    const QString stats = QDir(folders.temp).filePath(QStringLiteral("movie_J1_01.stats"));
    const QString other = QDir(folders.temp).filePath(QStringLiteral("movie_J1_02.stats"));
    const qint64 since = claim == QLatin1String("sealedLater") ? now() + 60000 : now() - 1000;
    JobFileRecord record;
    QVERIFY(record.noteCreating(QStringLiteral("J1_01_video"), claim == QLatin1String("otherName") ? other : stats, since));
    QVERIFY(writeJobFile(stats, "half the statistics"));
    QString text = record.toText();
    QVERIFY(text.contains(QStringLiteral("\"seal\"")));
    if (claim == QLatin1String("unsealed"))
        text.remove(QRegularExpression(QStringLiteral(",?\"seal\":\"[0-9a-f]*\"")));
    if (claim == QLatin1String("edited"))
        text.replace(QString::number(since), QString::number(since - 3600000));
    if (claim == QLatin1String("otherName"))
        text.replace(other, stats);
    // Kept with the queue and written again (a stopped job's record), it
    // proves no more than it did.
    JobFileRecord read = JobFileRecord::fromText(JobFileRecord::fromText(text).toText());
    QCOMPARE(read.entries().size(), 1);
    QStringList removed;
    QStringList refused;
    read.remove(folders.jobFolders(), [](const JobFileRecord::Entry &) { return true; }, &removed, &refused);
    QCOMPARE(QFileInfo::exists(stats), !goes);
    QCOMPARE(removed, goes ? QStringList{stats} : QStringList());
    if (!goes) {
        QCOMPARE(refused.size(), 1);
        QVERIFY2(refused.first().startsWith(stats + QStringLiteral(": not the file the job's step brought into being")),
                 qPrintable(refused.first()));
        QCOMPARE(readFile(stats), QByteArray("half the statistics"));
    }
}

void TestJobFileRecord::dataFileGoesWithItsJob_data()
{
    QTest::addColumn<QString>("what"); // what happens to the job
    QTest::addColumn<bool>("goes");    // whether its data file goes

    QTest::newRow("removed from the queue") << "removed" << true;
    QTest::newRow("refused when the queue is restored") << "refused" << true;
    QTest::newRow("restored and still queued") << "restored" << false;
    QTest::newRow("refused, a user's file under the data file's name") << "replaced" << false;
}

// The data file that holds a long job's frame times, written when the job
// was made, is the job's own: it goes when the job leaves the queue, also
// when a crash or a refused record left it without its job at the next
// start; never while the job is there, and never a file that is not the one
// the program wrote.
void TestJobFileRecord::dataFileGoesWithItsJob()
{
    QFETCH(QString, what);
    QFETCH(bool, goes);
    RecordFolders folders;
    QVERIFY(folders.make());
    const QString target = QDir(folders.temp).filePath(QStringLiteral("timecodeV2_J1.tc"));
    const QString dataFile = target + QStringLiteral(".data");
    QVERIFY(JobFiles::writeCarriedContent(dataFile, QStringLiteral("# timecode format v2\n0\n40\n")));
    ProgramFiles::add(dataFile);
    const Job create = record(QStringLiteral("J1_01_create"), WAITING,
                              CommandText::quote(target) + QStringLiteral(" ### ") + JobFiles::carriedContentMarker()
                                  + CommandText::quote(dataFile),
                              folders);
    const Job video = record(QStringLiteral("J1_02_video"), WAITING,
                             QStringLiteral("x264 --tcfile-in ") + CommandText::quote(target) + QStringLiteral(" --output ")
                                 + CommandText::quote(QDir(folders.temp).filePath(QStringLiteral("v.264")))
                                 + QStringLiteral(" -"),
                             folders);
    QString list;
    {
        JobManager manager(nullptr, QString(), 1, true, QString(), false);
        QVERIFY(manager.addJob(create.toString(), list, list));
        QVERIFY(manager.addJob(video.toString(), list, list));
        list = manager.jobListText();
        QVERIFY(list.contains(QStringLiteral("writtenBy")));
        if (what == QLatin1String("removed")) {
            manager.removeJobs(QStringList{QStringLiteral("J1")});
            QVERIFY(!QFileInfo::exists(dataFile));
            QVERIFY(manager.jobListText().isEmpty());
            return;
        }
    }
    // The next run knows nothing of what this one wrote but what the list
    // says.
    ProgramFiles::remove(dataFile);
    if (what != QLatin1String("restored"))
        list.replace(QStringLiteral("x264 --tcfile-in"), QStringLiteral("notatool --tcfile-in"));
    if (what == QLatin1String("replaced")) {
        QVERIFY(QFile::remove(dataFile));
        QVERIFY(writeJobFile(dataFile, "the user's"));
    }
    const QString path = QDir(folders.root.path()).filePath(QStringLiteral("autosavedJobs.xml"));
    QVERIFY(writeJobFile(path, recordBom + list.toUtf8()));
    JobManager manager(nullptr, QString(), 1, true, QString(), false);
    QSignalSpy loaded(&manager, &JobManager::jobListLoaded);
    MessageRecorder messages;
    manager.restoreJobList(path);
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, TestTimeouts::ms(10000));
    QCOMPARE(manager.jobIds().isEmpty(), what != QLatin1String("restored"));
    QCOMPARE(QFileInfo::exists(dataFile), !goes);
    if (goes)
        QVERIFY(messages.contains(LOG, QStringLiteral("Removed the data files of job J1")));
    if (what == QLatin1String("replaced")) {
        QCOMPARE(readFile(dataFile), QByteArray("the user's"));
        QVERIFY(messages.contains(LOG, QStringLiteral("Refusing to delete: ") + dataFile));
    }
}

namespace {

// The jobs of a list text, each record changed by change.
QString changedList(const QString &list, const std::function<void(Job &)> &change)
{
    QStringList texts;
    for (const QString &text : list.split(JobListText::separator())) {
        Job job(text);
        if (job.id() == QLatin1String("UNINITIALIZED")) {
            texts << text;
            continue;
        }
        change(job);
        texts << job.toString();
    }
    return texts.join(JobListText::separator());
}

// Restores the list in a manager of a run that knows nothing of the
// program's files but what the list says.
bool restore(JobManager &manager, const QString &path, const QString &list)
{
    QSignalSpy loaded(&manager, &JobManager::jobListLoaded);
    if (!writeJobFile(path, recordBom + list.toUtf8()))
        return false;
    manager.restoreJobList(path);
    return loaded.size() == 1 || loaded.wait(TestTimeouts::ms(10000));
}

} // namespace

void TestJobFileRecord::subtitleMadeForTheJobIsItsAfterARestart_data()
{
    QTest::addColumn<QString>("end");  // how the job stood when the program ended
    QTest::addColumn<bool>("proven"); // whether the restored record proves the subtitle the job's

    QTest::newRow("waiting, never ran") << "waiting" << true;
    QTest::newRow("running when the program died") << "running" << true;
    QTest::newRow("failed before") << "failed" << true;
    QTest::newRow("record of it edited") << "edited" << false;
}

// The subtitle the program took out of the input while analysing it is
// claimed in the record of the job made from the input when the job is
// queued: the list proves it the job's after a restart, whatever ended the
// program, so that the job's clean-up may remove it; it never goes with a
// job that did not finish, which needs it when it runs again.
void TestJobFileRecord::subtitleMadeForTheJobIsItsAfterARestart()
{
    QFETCH(QString, end);
    QFETCH(bool, proven);
    RecordFolders folders;
    QVERIFY(folders.make());
    const QString subtitle = QDir(folders.temp).filePath(QStringLiteral("movie_id_2_lang_und.srt"));
    const QString video = QDir(folders.temp).filePath(QStringLiteral("movie_J1_01.264"));
    QVERIFY(writeJobFile(subtitle, "1\n00:00:00,500 --> 00:00:01,500\nhi\n"));
    ProgramFiles::add(subtitle);
    const Job encode = record(QStringLiteral("J1_01_video"), WAITING,
                              QStringLiteral("x264 --output ") + CommandText::quote(video) + QStringLiteral(" -"), folders);
    const Job cleanUp = record(QStringLiteral("J1_02_cleanUp"), WAITING, CommandText::quote(subtitle), folders);
    QString list;
    {
        JobManager manager(nullptr, QString(), 1, true, QString(), false);
        QVERIFY(manager.addJob(encode.toString(), list, list));
        QVERIFY(manager.addJob(cleanUp.toString(), list, list));
        list = manager.jobListText();
    }
    QVERIFY(list.contains(QStringLiteral("\"madeFor\":\"job\"")));
    ProgramFiles::remove(subtitle);
    if (end == QLatin1String("running")) {
        // Its encoder had begun when the program died.
        list = changedList(list, [](Job &job) { job.setState(job.id().endsWith(QLatin1String("video")) ? STARTED : WAITING); });
        const QString saved = JobListText::parse(list, {QStringLiteral("x264")}).writtenFiles.value(QStringLiteral("J1"));
        JobFileRecord written = JobFileRecord::fromText(saved);
        QVERIFY(!written.isEmpty());
        QVERIFY(written.noteCreating(QStringLiteral("J1_01_video"), video, now() - 1000));
        QVERIFY(writeJobFile(video, "half a video"));
        list.replace(JobListText::writtenFilesRecord(QStringLiteral("J1"), saved),
                     JobListText::writtenFilesRecord(QStringLiteral("J1"), written.toText()));
    } else if (end == QLatin1String("failed")) {
        list = changedList(list, [](Job &job) { job.setState(job.id().endsWith(QLatin1String("video")) ? CRASHED : WAITING); });
    } else if (end == QLatin1String("edited")) {
        // One character of its seal.
        const int seal = list.indexOf(QStringLiteral("\"seal\":\""), list.indexOf(QStringLiteral("madeFor"))) + 8;
        QVERIFY(seal > 8);
        list[seal] = list.at(seal) == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    }

    JobManager manager(nullptr, QString(), 1, true, QString(), false);
    MessageRecorder messages;
    QVERIFY(restore(manager, QDir(folders.root.path()).filePath(QStringLiteral("autosavedJobs.xml")), list));
    QCOMPARE(manager.jobIds(), (QStringList{"J1_01_video", "J1_02_cleanUp"}));
    // Never removed with the job's other files.
    QCOMPARE(readFile(subtitle), QByteArray("1\n00:00:00,500 --> 00:00:01,500\nhi\n"));
    QCOMPARE(ProgramFiles::contains(subtitle), proven);
    QCOMPARE(manager.jobListText().contains(QStringLiteral("\"madeFor\":\"job\"")), proven);
    if (end == QLatin1String("running"))
        QVERIFY(!QFileInfo::exists(video));
    // Taken off the queue, the job takes it with it, as far as it is proven.
    manager.removeJobs(QStringList{QStringLiteral("J1")});
    QCOMPARE(QFileInfo::exists(subtitle), !proven);
    ProgramFiles::remove(subtitle);
}

// Two jobs of one input share the subtitle taken out of it: restored, each
// holds it as when they were queued, and it goes with the last of them.
void TestJobFileRecord::subtitleOfTwoRestoredJobsGoesWithTheLast()
{
    RecordFolders folders;
    QVERIFY(folders.make());
    const QString subtitle = QDir(folders.temp).filePath(QStringLiteral("movie_id_2_lang_und.srt"));
    QVERIFY(writeJobFile(subtitle, "1\n00:00:00,500 --> 00:00:01,500\nhi\n"));
    ProgramFiles::add(subtitle);
    QString list;
    {
        JobManager manager(nullptr, QString(), 1, true, QString(), false);
        for (const QString &parent : {QStringLiteral("J1"), QStringLiteral("J2")}) {
            QVERIFY(manager.addJob(record(parent + QStringLiteral("_01_cleanUp"), WAITING, CommandText::quote(subtitle), folders)
                                       .toString(),
                                   list, list));
            ProgramFiles::claim(subtitle);
        }
        list = manager.jobListText();
    }
    ProgramFiles::remove(subtitle);
    JobManager manager(nullptr, QString(), 1, true, QString(), false);
    QVERIFY(restore(manager, QDir(folders.root.path()).filePath(QStringLiteral("autosavedJobs.xml")), list));
    QVERIFY(ProgramFiles::isClaimed(subtitle));
    manager.removeJobs(QStringList{QStringLiteral("J1")});
    QVERIFY(QFileInfo::exists(subtitle));
    manager.removeJobs(QStringList{QStringLiteral("J2")});
    QVERIFY(!QFileInfo::exists(subtitle));
    QVERIFY(manager.jobListText().isEmpty());
}

void TestJobFileRecord::keyThatCantBeUsedIsSetAsideAndANewOneMade_data()
{
    QTest::addColumn<QString>("key");    // what stands under the key's name
    QTest::addColumn<QString>("reason"); // what the notice says of it; empty: it is used

    QTest::newRow("the settings folder's own key") << "own" << "";
    QTest::newRow("missing") << "missing" << "was not there";
    QTest::newRow("a link to a key") << "link" << "is a link";
    QTest::newRow("readable by others") << "644" << "can be read or written by others (mode 644)";
    QTest::newRow("empty") << "empty" << "holds no key";
    QTest::newRow("another settings folder's") << "otherFolder" << "was made for the settings folder";
    QTest::newRow("an older release's, made for no folder") << "older" << "made for no settings folder";
    QTest::newRow("another user's") << "otherUser" << "belongs to another user";
}

// The key of the seals in the settings folder: one the program can't use is
// set aside as it is (never deleted) and a new one made, owner-only from its
// first moment whatever the umask; seals made under the old key prove
// nothing then, and the notice says why.
void TestJobFileRecord::keyThatCantBeUsedIsSetAsideAndANewOneMade()
{
    QFETCH(QString, key);
    QFETCH(QString, reason);
    if (key == QLatin1String("otherUser") && ::getuid() != 0)
        QSKIP("giving the key to another user needs root");
    RecordFolders folders;
    QVERIFY(folders.make());
    const QString settings = folders.root.filePath(QStringLiteral("settings"));
    const QString other = folders.root.filePath(QStringLiteral("other"));
    QVERIFY(QDir().mkpath(settings) && QDir().mkpath(other));
    const QString keyFile = QDir(settings).filePath(QStringLiteral("jobFiles.key"));
    QVERIFY(JobFileRecord::useProofKeyFile(keyFile).contains(QStringLiteral("was not there")));
    QVERIFY(JobFileRecord::useProofKeyFile(keyFile).isEmpty());
    // A record sealed under the key as it was.
    const QString file = QDir(folders.temp).filePath(QStringLiteral("movie_J1_01.264"));
    JobFileRecord written;
    QVERIFY(written.noteCreating(QStringLiteral("J1_01_video"), file, now() - 1000));
    QVERIFY(writeJobFile(file, "video"));
    written.stampStep(QStringLiteral("J1_01_video"), folders.jobFolders());
    const QString sealed = written.toText();

    const QByteArray name = QFile::encodeName(keyFile);
    QByteArray before;
    if (key == QLatin1String("missing")) {
        QVERIFY(QFile::remove(keyFile));
    } else if (key == QLatin1String("link")) {
        const QString real = QDir(settings).filePath(QStringLiteral("real.key"));
        QVERIFY(QFile::rename(keyFile, real) && QFile::link(real, keyFile));
    } else if (key == QLatin1String("644")) {
        QCOMPARE(::chmod(name.constData(), 0644), 0);
    } else if (key == QLatin1String("empty")) {
        QCOMPARE(::truncate(name.constData(), 0), 0);
    } else if (key == QLatin1String("otherFolder") || key == QLatin1String("older")) {
        const QString otherKey = QDir(other).filePath(QStringLiteral("jobFiles.key"));
        QVERIFY(!JobFileRecord::useProofKeyFile(otherKey).isEmpty());
        QByteArray content = readFile(otherKey);
        if (key == QLatin1String("older"))
            content = content.left(32);
        QVERIFY(QFile::remove(keyFile) && writeJobFile(keyFile, content));
        QCOMPARE(::chmod(name.constData(), 0600), 0);
    } else if (key == QLatin1String("otherUser")) {
        QCOMPARE(::lchown(name.constData(), OtherUser::id, OtherUser::id), 0);
    }
    before = readFile(keyFile);

    const mode_t mask = ::umask(0);
    const QString notice = JobFileRecord::useProofKeyFile(keyFile);
    ::umask(mask);
    QVERIFY2(reason.isEmpty() ? notice.isEmpty() : notice.contains(reason), qPrintable(notice));
    // Set aside as it was.
    const QStringList aside = QDir(settings).entryList({QStringLiteral("jobFiles.key.unusable-*")}, QDir::AllEntries | QDir::System);
    const bool setAside = !reason.isEmpty() && key != QLatin1String("missing");
    QCOMPARE(aside.size(), setAside ? 1 : 0);
    if (setAside) {
        const QString kept = QDir(settings).filePath(aside.first());
        QVERIFY(notice.contains(aside.first()));
        QCOMPARE(QFileInfo(kept).isSymLink(), key == QLatin1String("link"));
        QCOMPARE(readFile(kept), before);
    }
    // The key in its place is this user's alone, and the next run uses it.
    struct stat made = {};
    QCOMPARE(::lstat(name.constData(), &made), 0);
    QVERIFY(S_ISREG(made.st_mode));
    QCOMPARE(int(made.st_mode & 07777), 0600);
    QCOMPARE(made.st_uid, ::getuid());
    QVERIFY(JobFileRecord::useProofKeyFile(keyFile).isEmpty());
    QCOMPARE(JobFileRecord::fromText(sealed).owns(file), reason.isEmpty());
}

void TestJobFileRecord::sealsAreTheHmacOfTheKey_data()
{
    QTest::addColumn<QString>("identity"); // of the list sealed
    QTest::newRow("a list's identity") << "0123456789abcdef";
    QTest::newRow("longer than a block of the hash") << QString(150, QLatin1Char('x'));
    QTest::newRow("beyond ASCII") << QStringLiteral("Ürlaub 夏");
    QTest::newRow("empty") << "";
}

// A seal is the HMAC-SHA256 of what it seals under the key of the settings
// folder, as earlier releases made it with Qt's code: their lists' seals
// prove as they did, under each key in turn.
void TestJobFileRecord::sealsAreTheHmacOfTheKey()
{
    QFETCH(QString, identity);
    RecordFolders folders;
    QVERIFY(folders.make());
    const QString settings = folders.root.filePath(QStringLiteral("settings"));
    QVERIFY(QDir().mkpath(settings));
    const QString keyFile = QDir(settings).filePath(QStringLiteral("jobFiles.key"));
    QVERIFY(JobFileRecord::useProofKeyFile(keyFile).contains(QStringLiteral("was not there")));
    const QByteArray key = readFile(keyFile).left(32);
    QCOMPARE(key.size(), 32);
    const auto hmac = [&key](const QByteArray &message) {
        return QString::fromLatin1(QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256).toHex());
    };
    QCOMPARE(JobFileRecord::listIdentityCheck(identity), hmac("job list " + identity.toUtf8()));
    QCOMPARE(JobFileRecord::listReadsCheck(identity), hmac("job list with reads " + identity.toUtf8()));
    // Reads sealed as an earlier release sealed them prove.
    const QStringList reads{QDir(folders.user).filePath(QStringLiteral("in.mkv"))};
    const QString list = JobFileRecord::listIdentity();
    const QString sealed = QString::fromUtf8(QJsonDocument(QJsonArray{QJsonObject{
                                                 {QStringLiteral("reads"), QJsonArray::fromStringList(reads)},
                                                 {QStringLiteral("readsOf"), QStringLiteral("J1")},
                                                 {QStringLiteral("seal"),
                                                  hmac((QStringList{list, QStringLiteral("reads"), QStringLiteral("J1")}
                                                        + reads)
                                                           .join(QChar(0))
                                                           .toUtf8())}}})
                                                 .toJson(QJsonDocument::Compact));
    JobFileRecord read = JobFileRecord::fromText(sealed);
    JobFileRecord expected;
    expected.noteReads(QStringLiteral("J1"), reads);
    QCOMPARE(read.toText(), expected.toText());
    QVERIFY(read.toText().contains(QStringLiteral("\"seal\"")));
}

void TestJobFileRecord::sealsProveOnlyForTheListTheyWereMadeFor_data()
{
    QTest::addColumn<QString>("list"); // the identity the list names for its seals
    QTest::addColumn<QString>("why");  // the one notice; empty: the seals prove

    QTest::newRow("the list they were sealed for") << "own" << "";
    QTest::newRow("entries copied into another list") << "other" << "their seals don't match what they say";
    QTest::newRow("sealed with another key") << "otherKey" << "sealed with another key";
    QTest::newRow("an older release's list, naming none") << "none" << "names no list its seals were made for";
}

// The program died while a step wrote; its list holds the step's sealed
// claim. The seal proves the file the job's only in the list it was made for,
// under the key that made it: copied into another list, or read with another
// key, it proves nothing, the file stays and one notice says so and why.
void TestJobFileRecord::sealsProveOnlyForTheListTheyWereMadeFor()
{
    QFETCH(QString, list);
    QFETCH(QString, why);
    RecordFolders folders;
    QVERIFY(folders.make());
    const QString video = QDir(folders.temp).filePath(QStringLiteral("movie_J1_01.264"));
    const QString audio = QDir(folders.temp).filePath(QStringLiteral("movie_J2_01.aac"));
    QStringList texts;
    for (const QString &file : {video, audio}) {
        const QString parent = file == video ? QStringLiteral("J1") : QStringLiteral("J2");
        JobFileRecord claim;
        QVERIFY(claim.noteCreating(parent + QStringLiteral("_01_video"), file, now() - 1000));
        QVERIFY(writeJobFile(file, "half of it"));
        texts << record(parent + QStringLiteral("_01_video"), STARTED,
                        QStringLiteral("x264 --output ") + CommandText::quote(file) + QStringLiteral(" -"), folders)
                     .toString()
              << JobListText::writtenFilesRecord(parent, claim.toText());
    }
    if (list == QLatin1String("own"))
        texts << JobListText::sealedListRecord();
    else if (list == QLatin1String("other"))
        texts << JobListText::sealedListRecord(QStringLiteral("0123456789abcdef"), JobFileRecord::listIdentityCheck(QStringLiteral("0123456789abcdef")));
    else if (list == QLatin1String("otherKey"))
        texts << JobListText::sealedListRecord(JobFileRecord::listIdentity(), QStringLiteral("00ff"));
    const QString path = QDir(folders.root.path()).filePath(QStringLiteral("autosavedJobs.xml"));
    QVERIFY(writeJobFile(path, recordBom + texts.join(JobListText::separator()).toUtf8()));

    JobManager manager(nullptr, QString(), 1, true, QString(), false);
    QSignalSpy loaded(&manager, &JobManager::jobListLoaded);
    MessageRecorder messages;
    manager.restoreJobList(path);
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, TestTimeouts::ms(10000));
    for (const QString &file : {video, audio})
        QCOMPARE(QFileInfo::exists(file), !why.isEmpty());
    const QStringList notices = messages.containing(LOG, QStringLiteral("prove nothing"));
    QCOMPARE(notices.size(), why.isEmpty() ? 0 : 1);
    if (!why.isEmpty())
        QVERIFY2(notices.first().contains(why) && notices.first().contains(QStringLiteral("run under fresh names")),
                 qPrintable(notices.first()));
}

void TestJobFileRecord::restoredJobsReadsAreWhatItsListProves_data()
{
    // J1 reads a file of the user's, J2 nothing outside its folders. What
    // each record says after a restore: "known" (its sealed reads), "none"
    // (reads nothing outside its folders), "unproven" (an older list's job).
    QTest::addColumn<QString>("list"); // "this" (as this release writes it), "older" (sealed, without the proof of
                                       // its reads), "unsealed" (names no list)
    // "", "removed" (J1's reads element), "forged" (an unproven mark for J2),
    // "copies" (J1 also copies a file of the user's its reads don't name, as
    // an earlier release's job may: it sealed only its tools' reads)
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("this release's list") << "this" << "" << "known" << "none";
    QTest::newRow("this release's list, J1's reads removed") << "this" << "removed" << "none" << "none";
    QTest::newRow("this release's list, J2 marked unproven by an editor") << "this" << "forged" << "known" << "none";
    QTest::newRow("older sealed list") << "older" << "" << "known" << "unproven";
    QTest::newRow("older sealed list, J1's reads removed") << "older" << "removed" << "unproven" << "unproven";
    QTest::newRow("list naming no list its seals are for") << "unsealed" << "" << "unproven" << "unproven";
    QTest::newRow("older sealed list, J1 copies a file its reads don't name") << "older" << "copies" << "unproven"
                                                                               << "unproven";
    QTest::newRow("this release's list, J1 copies a file its reads don't name") << "this" << "copies" << "known"
                                                                                 << "none";
}

// A list this release wrote proves that it records what each of its jobs
// reads: a job of it without sealed reads reads nothing outside its
// folders, whatever an editor removed. Only a list that can't say (an older
// release's) leaves its jobs unproven, and that is kept through restarts.
void TestJobFileRecord::restoredJobsReadsAreWhatItsListProves()
{
    QFETCH(QString, list);
    QFETCH(QString, edit);
    QFETCH(QString, first);
    QFETCH(QString, second);
    RecordFolders folders;
    QVERIFY(folders.make());
    const QString input = JobFiles::resolvedPath(QDir(folders.user).filePath(QStringLiteral("in.mkv")));
    const auto mux = [&folders](const QString &parent, const QString &source) {
        return record(parent + QStringLiteral("_01_muxing"), WAITING,
                      QStringLiteral("mkvmerge -o ") + CommandText::quote(QDir(folders.temp).filePath(parent + ".mkv"))
                          + QLatin1Char(' ') + CommandText::quote(source),
                      folders)
            .toString();
    };
    QStringList texts{mux(QStringLiteral("J1"), input), mux(QStringLiteral("J2"), QDir(folders.temp).filePath("in.mkv"))};
    if (edit == QLatin1String("copies"))
        texts.insert(1, record(QStringLiteral("J1_02_copy"), WAITING,
                               CommandText::quote(QDir(folders.temp).filePath("notes.srt")) + QStringLiteral(" ### ")
                                   + CommandText::quote(QDir(folders.user).filePath("notes.srt")),
                               folders)
                            .toString());
    // An earlier release's identity is bare hexadecimal; a list naming none
    // comes from a release that recorded no reads.
    const QString identity =
        list == QLatin1String("this") ? JobFileRecord::listIdentity() : QStringLiteral("00112233445566778899aabbccddeeff");
    JobFileRecord reads;
    reads.noteReads(QStringLiteral("J1"), {input});
    if (edit != QLatin1String("removed") && list != QLatin1String("unsealed"))
        texts << JobListText::writtenFilesRecord(QStringLiteral("J1"), reads.toText(identity));
    if (edit == QLatin1String("forged"))
        texts << JobListText::writtenFilesRecord(QStringLiteral("J2"),
                                                 QStringLiteral("[{\"readsOf\":\"J2\",\"seal\":\"00ff\",\"unproven\":\"reads\"}]"));
    if (list == QLatin1String("this"))
        texts << JobListText::sealedListRecord();
    else if (list == QLatin1String("older"))
        texts << JobListText::sealedListRecord(identity, JobFileRecord::listIdentityCheck(identity));
    const auto state = [](const QString &text, const QString &parent) {
        const JobListText::Parsed parsed = JobListText::parse(text, {QStringLiteral("mkvmerge")});
        const JobFileRecord record = JobFileRecord::fromText(parsed.writtenFiles.value(parent));
        if (record.readsKnown() && record.readsUnproven())
            return QStringLiteral("both");
        return record.readsKnown() ? QStringLiteral("known")
                                   : record.readsUnproven() ? QStringLiteral("unproven") : QStringLiteral("none");
    };
    const QString path = QDir(folders.root.path()).filePath(QStringLiteral("autosavedJobs.xml"));
    QString saved = texts.join(JobListText::separator());
    // Restored, and what that run saved restored once more: the same.
    for (int run = 0; run < 2; ++run) {
        JobManager manager(nullptr, QString(), 1, true, QString(), false);
        QVERIFY(restore(manager, path, saved));
        QCOMPARE(manager.jobIds().size(), edit == QLatin1String("copies") ? 3 : 2);
        saved = manager.jobListText();
        QCOMPARE(state(saved, QStringLiteral("J1")), first);
        QCOMPARE(state(saved, QStringLiteral("J2")), second);
        const JobListText::Parsed parsed = JobListText::parse(saved, {QStringLiteral("mkvmerge")});
        QCOMPARE(parsed.sealedListReadsCheck, JobFileRecord::listReadsCheck(parsed.sealedList));
    }
}

void TestJobFileRecord::listWithoutItsSealIsRefusedAsDamaged_data()
{
    // What the list holds beside its job's record.
    QTest::addColumn<QString>("seal"); // "whole", "stripped", "unchecked" (no reads check), "doubled", "earlier"
    QTest::addColumn<QString>("files"); // the job's record of its files: "reads", "earlier" (an earlier release's), ""
    // "refused", or what the restored job's record says of its reads:
    // "known", "none" (nothing outside its folders), "unproven".
    QTest::addColumn<QString>("ends");
    QTest::newRow("this release's list") << "whole" << "reads" << "known";
    QTest::newRow("this release's list, its sealed record stripped") << "stripped" << "reads" << "refused";
    QTest::newRow("this release's list with a second sealed record") << "doubled" << "reads" << "refused";
    // Lists of earlier releases, as they wrote them: the list's record
    // sealed with another key, or none; a file's sealed stamp; and a list
    // whose jobs' reads are sealed but which doesn't say it records every
    // job's (as a release between the two wrote it).
    QTest::newRow("an earlier release's sealed list") << "earlier" << "earlier" << "unproven";
    QTest::newRow("an earlier release's list naming no list") << "stripped" << "earlier" << "unproven";
    QTest::newRow("an earlier release's list with sealed reads, without its reads check") << "unchecked" << "reads"
                                                                                          << "known";
    QTest::newRow("an earlier release's list without its reads check, the job's reads not there") << "unchecked" << ""
                                                                                                 << "unproven";
}

// A list whose jobs' records hold their reads sealed was written by a
// release that writes the list's sealed record with them: without that
// record it was changed since, and is refused as damaged, never read as an
// earlier release's list (whose jobs' reads nothing proves). Lists of
// earlier releases restore as before.
void TestJobFileRecord::listWithoutItsSealIsRefusedAsDamaged()
{
    QFETCH(QString, seal);
    QFETCH(QString, files);
    QFETCH(QString, ends);
    const bool loaded = ends != QLatin1String("refused");
    RecordFolders folders;
    QVERIFY(folders.make());
    const QString input = JobFiles::resolvedPath(QDir(folders.user).filePath(QStringLiteral("in.mkv")));
    QStringList texts{record(QStringLiteral("J1_01_muxing"), WAITING,
                             QStringLiteral("mkvmerge -o ") + CommandText::quote(QDir(folders.temp).filePath("J1.mkv"))
                                 + QLatin1Char(' ') + CommandText::quote(input),
                             folders)
                          .toString()};
    if (files == QLatin1String("reads")) {
        JobFileRecord reads;
        reads.noteReads(QStringLiteral("J1"), {input});
        texts << JobListText::writtenFilesRecord(QStringLiteral("J1"), reads.toText());
    } else if (files == QLatin1String("earlier")) {
        texts << JobListText::writtenFilesRecord(
            QStringLiteral("J1"),
            QStringLiteral("[{\"born\":\"1767139200000000000\",\"by\":\"J1_01_muxing\",\"device\":\"2049\","
                           "\"inode\":\"131\",\"modified\":\"1767139201000000000\",\"path\":\"%1\","
                           "\"seal\":\"9f2c41d07a\",\"since\":\"1767139199000\",\"size\":\"4096\"}]")
                .arg(QDir(folders.temp).filePath(QStringLiteral("J1.mkv"))));
    }
    const QString identity = JobFileRecord::listIdentity();
    if (seal == QLatin1String("whole") || seal == QLatin1String("doubled"))
        texts << JobListText::sealedListRecord();
    if (seal == QLatin1String("doubled"))
        texts << JobListText::sealedListRecord(QStringLiteral("ffeeddccbbaa99887766554433221100"),
                                               QStringLiteral("00ff"));
    if (seal == QLatin1String("unchecked"))
        texts << JobListText::sealedListRecord(identity, JobFileRecord::listIdentityCheck(identity));
    if (seal == QLatin1String("earlier"))
        texts << JobListText::sealedListRecord(QStringLiteral("00112233445566778899aabbccddeeff"),
                                               QStringLiteral("5be1a7"));
    JobManager manager(nullptr, QString(), 1, true, QString(), false);
    QSignalSpy damaged(&manager, &JobManager::jobListDamaged);
    const QString path = QDir(folders.root.path()).filePath(QStringLiteral("autosavedJobs.xml"));
    QVERIFY(restore(manager, path, texts.join(JobListText::separator())));
    QCOMPARE(manager.jobIds().size(), loaded ? 1 : 0);
    QCOMPARE(damaged.size(), loaded ? 0 : 1);
    if (!loaded) {
        const QStringList refusals = damaged.first().at(1).toStringList();
        QCOMPARE(refusals.size(), 1);
        QVERIFY2(refusals.first().startsWith(QLatin1String("job J1: "))
                     && refusals.first().contains(QLatin1String("its seal is missing")),
                 qPrintable(refusals.first()));
        return;
    }
    const JobListText::Parsed saved = JobListText::parse(manager.jobListText(), {QStringLiteral("mkvmerge")});
    const JobFileRecord kept = JobFileRecord::fromText(saved.writtenFiles.value(QStringLiteral("J1")));
    QCOMPARE(kept.readsKnown() ? QStringLiteral("known")
                               : kept.readsUnproven() ? QStringLiteral("unproven") : QStringLiteral("none"),
             ends);
}


QTEST_MAIN(TestJobFileRecord)
// What the calls of a job queued in this run read is sealed into the job's
// record; the list carries it, and a run that restores the list knows it
// still: the user's chosen attachment and the input, and nothing else.
void TestJobFileRecord::readsOfAQueuedJobAreSealedThroughARestart()
{
    RecordFolders folders;
    QVERIFY(folders.make());
    const QString input = JobFiles::resolvedPath(QDir(folders.user).filePath(QStringLiteral("in.mkv")));
    const QString cover = JobFiles::resolvedPath(QDir(folders.user).filePath(QStringLiteral("cover art.jpg")));
    const Job mux = record(QStringLiteral("J1_01_muxing"), WAITING,
                           QStringLiteral("mkvmerge -o ") + CommandText::quote(QDir(folders.temp).filePath("m.mkv"))
                               + QStringLiteral(" --attach-file ") + CommandText::quote(cover) + QLatin1Char(' ')
                               + CommandText::quote(input),
                           folders);
    const auto readsIn = [](const QString &list) {
        const JobListText::Parsed parsed = JobListText::parse(list, {QStringLiteral("mkvmerge")});
        return JobFileRecord::fromText(parsed.writtenFiles.value(QStringLiteral("J1")));
    };
    // The program's own steps read too: a copy of a file of the user's.
    const QString notes = JobFiles::resolvedPath(QDir(folders.user).filePath(QStringLiteral("notes.srt")));
    const Job copy = record(QStringLiteral("J1_02_copy"), WAITING,
                            CommandText::quote(QDir(folders.temp).filePath("notes.srt")) + QStringLiteral(" ### ")
                                + CommandText::quote(notes),
                            folders);
    QString list;
    {
        JobManager manager(nullptr, QString(), 1, true, QString(), false);
        QVERIFY(manager.addJob(mux.toString(), list, list));
        QVERIFY(manager.addJob(copy.toString(), list, list));
        list = manager.jobListText();
    }
    const JobFileRecord queued = readsIn(list);
    QVERIFY(queued.readsKnown());
    QVERIFY(queued.mayRead(input) && queued.mayRead(cover) && queued.mayRead(notes));
    QVERIFY(!queued.mayRead(QDir(folders.user).filePath(QStringLiteral("id_rsa"))));

    JobManager manager(nullptr, QString(), 1, true, QString(), false);
    QVERIFY(restore(manager, QDir(folders.root.path()).filePath(QStringLiteral("autosavedJobs.xml")), list));
    QCOMPARE(manager.jobIds(), (QStringList{QStringLiteral("J1_01_muxing"), QStringLiteral("J1_02_copy")}));
    const JobFileRecord restored = readsIn(manager.jobListText());
    QVERIFY(restored.readsKnown());
    QVERIFY(restored.mayRead(input) && restored.mayRead(cover) && restored.mayRead(notes));
}

void TestJobFileRecord::readsProveOnlyUnderTheirSeal_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("known");
    QTest::newRow("as sealed") << "none" << true;
    QTest::newRow("a file added") << "added" << false;
    QTest::newRow("another job's") << "job" << false;
    QTest::newRow("seal removed") << "unsealed" << false;
    QTest::newRow("sealed for another list") << "list" << false;
}

// Anyone who can edit the list can edit its reads: only this program's seal
// for the list makes them known.
void TestJobFileRecord::readsProveOnlyUnderTheirSeal()
{
    QFETCH(QString, change);
    QFETCH(bool, known);
    JobFileRecord written;
    written.noteReads(QStringLiteral("J1"), {QStringLiteral("/media/in.mkv")});
    QJsonArray elements = QJsonDocument::fromJson(written.toText().toUtf8()).array();
    QCOMPARE(elements.size(), 1);
    QJsonObject reads = elements.at(0).toObject();
    if (change == QLatin1String("added"))
        reads.insert(QStringLiteral("reads"), QJsonArray{QStringLiteral("/media/in.mkv"), QStringLiteral("/home/u/.ssh/id_rsa")});
    else if (change == QLatin1String("job"))
        reads.insert(QStringLiteral("readsOf"), QStringLiteral("J2"));
    else if (change == QLatin1String("unsealed"))
        reads.remove(QStringLiteral("seal"));
    elements.replace(0, reads);
    const QString text = QString::fromUtf8(QJsonDocument(elements).toJson(QJsonDocument::Compact));
    const JobFileRecord read = change == QLatin1String("list")
                                   ? JobFileRecord::fromText(text, nullptr, QStringLiteral("another list"))
                                   : JobFileRecord::fromText(text);
    QCOMPARE(read.readsKnown(), known);
    QCOMPARE(read.mayRead(QStringLiteral("/media/in.mkv")), known);
    QVERIFY(!read.mayRead(QStringLiteral("/home/u/.ssh/id_rsa")));
    // The job's own record, kept for it alone.
    JobFileRecord kept = JobFileRecord::fromText(written.toText());
    kept.keepOnlyJob(QStringLiteral("J2"));
    QVERIFY(!kept.readsKnown());
}

#include "tst_jobfilerecord.moc"
