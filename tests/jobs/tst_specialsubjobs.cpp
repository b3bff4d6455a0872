/*
 * Runs create, copy, rename and cleanUp sub-jobs through a JobHandler and checks both what is left
 * on disk and which states and texts the handler reports. A test builds a FileJobs on a temporary
 * folder, adds sub-jobs in the order they are to run, calls run() once, and then asks textsOf()
 * and lastState() how each one ended. Ids are made of parent name, position and kind, as in
 * P_01_create, and several tests rely on that form. The parts of a call are separated by " ### ".
 * What ProgramFiles records is kept outside the handlers, so it carries over from one FileJobs to
 * the next.
 */
#include "ParentJobRun.h"
#include "core/CommandText.h"
#include "core/helpers/ProgramFiles.h"
#include "jobs/execution/JobFileRecord.h"
#include "jobs/execution/JobHandler.h"
#include "support/MessageRecorder.h"
#include "support/TestTimeouts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Quotes a path for use in a call, so that blanks, quotation marks, pipes and even " ### " within
// a name stay part of the name instead of dividing the call.
QString specialQ(const QString &path)
{
    return quoted(path);
}

// Sets or clears a folder's immutable attribute: while it is set, nobody,
// root included, adds or removes an entry in it, though its files can still
// change. False where the file system or the process can't set it.
bool setImmutable(const QString &folder, bool immutable)
{
    // O_DIRECTORY makes the open fail for anything but a folder. Reading is enough here, as the
    // attribute calls work on the descriptor and write nothing through it.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    // The current flags are read first and a single bit is changed in them, because the set call
    // replaces the whole set: writing FS_IMMUTABLE_FL alone would drop the folder's other
    // attributes.
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        // Setting the immutable bit needs a Linux capability that ordinary users lack, so this
        // call can fail even after the flags were read without trouble.
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

// A file as if the user had it long before the job ran.
bool makeOld(const QString &path)
{
    // ReadWrite opens without truncating, so the content survives, and setFileTime() needs the
    // file open. A missing file would be created here, so callers write theirs first.
    QFile file(path);
    // Three days put the file well before the start of a run, so neither a coarse file time nor a
    // slow test can make it look freshly written.
    const QDateTime old = QDateTime::currentDateTime().addDays(-3);
    return file.open(QIODevice::ReadWrite) && file.setFileTime(old, QFileDevice::FileModificationTime);
}

// File sub-jobs of parent "P" whose records name folder as their temp folder
// (and the output folder, when given).
class FileJobs : public ParentJobRun
{
public:
    // The order differs from the base class: there the output folder comes second and the choice
    // about overwriting last, with an empty argument between them.
    explicit FileJobs(const QString &folder, bool noOverwriting = false, const QString &outputFolder = QString())
        : ParentJobRun(folder, outputFolder, {}, noOverwriting)
    {
    }

    // Hands back the bare id, which is what textsOf(), lastState() and ran() take.
    QString add(const QString &kind, const QString &call) { return ParentJobRun::add(kind, call).id(); }

    bool run() { return ParentJobRun::run(10000); }

    // A sub-job counts as run as soon as one text was reported for it. The first text of a sub-job
    // is its STARTED line, so one that was never begun has an empty list; that is how the tests
    // see that a failed step stops those after it.
    bool ran(const QString &id) const { return !textsOf(id).isEmpty(); }
};

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the slot of the same name. The class has no fields, so each test builds
// its own folders and jobs; the HOME variable and the ProgramFiles entries are what a test could
// leave behind for the next.
class TestSpecialSubJobs : public QObject
{
    Q_OBJECT
private slots:
    void createWritesTimecodeLines();
    void createPieces_data();
    void createPieces();
    void emptyCreateEndsParentJob();
    void createTakesBulkyContentFromItsDataFile_data();
    void createTakesBulkyContentFromItsDataFile();
    void copyReplacesTargetAndRegistersIt();
    void renameChoosesFreeNameWithoutOverwriting();
    void renameDeletesExistingTargetOtherwise();
    void renameOfMissingFileEndsParentJob();
    void freeFileName_data();
    void freeFileName();
    void loadedListOperationsStayInJobFolders_data();
    void loadedListOperationsStayInJobFolders();
    void cleanUpDeletesOnlyWhatTheRunWrote_data();
    void cleanUpDeletesOnlyWhatTheRunWrote();
    void cleanUpKeepsAProgramFileAnotherJobClaims();
    void cleanUpOfIndexTakesCompanions_data();
    void cleanUpOfIndexTakesCompanions();
    void cleanUpNeverTakesTheHomeFolder();
    void rootIsNeverAJobFolder_data();
    void rootIsNeverAJobFolder();
    void failedCleanUpKeepsReadPermission();
    void renameForNoOverwritingLeavesAFileTheCallReads();
};

void TestSpecialSubJobs::createWritesTimecodeLines()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("v 1.tc"));
    FileJobs jobs(dir.path());
    const QString id = jobs.add(QStringLiteral("create"), specialQ(file) + QStringLiteral(" ### 0;40;80"));
    // Names a file that doesn't exist, so this step has nothing to delete and the timecode file is
    // still there to be read after the run.
    jobs.add(QStringLiteral("cleanUp"), specialQ(dir.filePath(QStringLiteral("none"))));
    QVERIFY(jobs.run());

    // The texts come in a fixed order: the STARTED line first, then the progress lines, and a bare
    // 100 as the last one of a finished sub-job.
    QVERIFY(jobs.textsOf(id).first().startsWith(QStringLiteral("STARTED ")));
    QVERIFY(jobs.textsOf(id).contains(QStringLiteral("0 ### creating %1,...").arg(file)));
    QCOMPARE(jobs.lastState(id), FINISHED);
    QCOMPARE(jobs.textsOf(id).last(), QStringLiteral("100"));
    // A byte order mark and carriage returns are taken out before splitting, so the comparison is
    // about the lines and not about how the file marks its start or its line ends.
    const QStringList lines = QString::fromUtf8(readFile(file)).remove(QChar(0xFEFF)).remove(QLatin1Char('\r'))
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines, (QStringList{"0", "40", "80"}));
    // Temp files are filed under the parent's name, P, and not under the id of the sub-job.
    // Comparing the whole list also shows that nothing else was registered.
    QCOMPARE(jobs.handler.tempFiles().values(QStringLiteral("P")), QStringList{file});
}

void TestSpecialSubJobs::createPieces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("rest"); // after the quoted file path
    QTest::addColumn<QString>("written");
    // Whether the path must be found among the parent's temp files after the run.
    QTest::addColumn<bool>("registered");

    // The call splits into path, "second" and "third". Content ends at the next separator, so the
    // third part is neither written nor reported as a failure.
    QTest::newRow("three parts: only the second") << "a.txt" << " ### second ### third" << "second" << true;
    QTest::newRow("content trimmed") << "a.txt" << " ###   text  " << "text" << true;
    // Nothing written: the path never becomes a file this job may delete.
    QTest::newRow("no content") << "a.txt" << "" << "" << false;
    // An x264 key-frame file named after an output that holds the separator.
    QTest::newRow("name holding the separator") << "a ### b_03.qp" << " ### 0 I" << "0 I" << true;
}

void TestSpecialSubJobs::createPieces()
{
    QFETCH(QString, name);
    QFETCH(QString, rest);
    QFETCH(QString, written);
    QFETCH(bool, registered);
    QTemporaryDir dir;
    const QString file = dir.filePath(name);
    FileJobs jobs(dir.path());
    const QString id = jobs.add(QStringLiteral("create"), specialQ(file) + rest);
    QVERIFY(jobs.run());
    // This holds for the row without content too: having nothing to write is no failure.
    QCOMPARE(jobs.lastState(id), FINISHED);
    // readFile() gives an empty array for a file that isn't there, so the row without content
    // compares empty with empty, and the check on registration below is what tells it apart.
    QCOMPARE(QString::fromUtf8(readFile(file)).remove(QChar(0xFEFF)), written);
    QCOMPARE(jobs.handler.tempFiles().contains(QStringLiteral("P"), file), registered);
}

void TestSpecialSubJobs::createTakesBulkyContentFromItsDataFile_data()
{
    QTest::addColumn<QString>("where");  // the data file: "temp", "outside" or "missing"
    QTest::addColumn<bool>("written");
    QTest::newRow("in the temp folder, made by this run") << "temp" << true;
    // A record read from a list may name any file to be copied in.
    QTest::newRow("outside the job's folders") << "outside" << false;
    // The call names a data file that was never made. The step has to fail and leave no target
    // behind, rather than write an empty file and go on.
    QTest::newRow("gone") << "missing" << false;
}

// A create step whose content is kept in a data file: it writes the content,
// and the data file goes once the job has finished whole; one the job's
// temp folder does not hold is never read.
void TestSpecialSubJobs::createTakesBulkyContentFromItsDataFile()
{
    QFETCH(QString, where);
    QFETCH(bool, written);
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString temp = dir.filePath(QStringLiteral("temp"));
    QVERIFY(QDir().mkpath(temp));
    const QString file = QDir(temp).filePath(QStringLiteral("v.tc"));
    // Beside the target the data file is v.tc.data in the job's temp folder. In the outside row it
    // has the same name but lies in a folder that the job's record doesn't mention.
    const QString data = where == QLatin1String("outside") ? elsewhere.filePath(QStringLiteral("v.tc.data"))
                                                            : file + QStringLiteral(".data");
    if (where != QLatin1String("missing")) {
        QVERIFY(JobFiles::writeCarriedContent(data, QStringLiteral("# timecode format v2\n0\n40\n80\n")));
        // The file is registered as the program's own in the outside row as well, so a refusal
        // there is due to where the file lies and not to a missing entry.
        ProgramFiles::add(data);
    }
    FileJobs jobs(temp);
    // The marker after the separator tells the create step that the quoted path behind it names
    // the file holding the content, instead of being the content itself.
    const QString id = jobs.add(QStringLiteral("create"), specialQ(file) + QStringLiteral(" ### ") + JobFiles::carriedContentMarker() + specialQ(data));
    QVERIFY(jobs.run());
    // Data that can't be taken over ends the step as CRASHED, unlike a create call that simply has
    // no content, which finishes.
    QCOMPARE(jobs.lastState(id), written ? FINISHED : CRASHED);
    QCOMPARE(QFileInfo::exists(file), written);
    if (written) {
        const QStringList lines = QString::fromUtf8(readFile(file)).remove(QChar(0xFEFF)).remove(QLatin1Char('\r'))
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines, (QStringList{"# timecode format v2", "0", "40", "80"}));
        QVERIFY(!QFileInfo::exists(data));
    } else if (where == QLatin1String("outside")) {
        QVERIFY(QFileInfo::exists(data));
        // No clean-up took this file over, so its entry is removed by hand and doesn't outlast the
        // row.
        ProgramFiles::remove(data);
    }
}

// A create sub-job without a call ends its parent job as failed instead of
// leaving it hanging.
void TestSpecialSubJobs::emptyCreateEndsParentJob()
{
    QTemporaryDir dir;
    FileJobs jobs(dir.path());
    // Built before run(), so that the messages sent during the run fall within its lifetime.
    MessageRecorder messages;
    // Blanks alone count as an empty command, although the string itself isn't empty.
    const QString id = jobs.add(QStringLiteral("create"), QStringLiteral("  "));
    const QString next = jobs.add(QStringLiteral("create"), specialQ(dir.filePath(QStringLiteral("b.txt"))) + " ### b");
    QVERIFY(jobs.run());
    // The parent must report its end exactly once, even though another sub-job was still waiting
    // behind the failed one.
    QCOMPARE(jobs.finished.count(), 1);
    QVERIFY(messages.contains(ERROR, QStringLiteral("CreateJob called with empty command!")));
    QCOMPARE(jobs.lastState(id), CRASHED);
    // A -1 in front of the separator marks the text as a failure, in the place where a running
    // step reports its progress, such as 0.
    QVERIFY(jobs.textsOf(id).contains(QStringLiteral("-1 ### CreateJob called with empty command!")));
    QVERIFY(!jobs.ran(next));
}

void TestSpecialSubJobs::copyReplacesTargetAndRegistersIt()
{
    QTemporaryDir dir;
    // The names hold quotation marks, blanks and a pipe, all of which mean something in a call.
    // Both paths have to come out of the quoting whole, or the copy would read or write another
    // file.
    const QString source = dir.filePath(QStringLiteral("s \"1\".bin"));
    const QString target = dir.filePath(QStringLiteral("t | 1.bin"));
    QVERIFY(writeJobFile(source, "new content"));
    // The target already exists with shorter content. This job was built without the
    // no-overwriting choice, so the copy has to replace it.
    QVERIFY(writeJobFile(target, "old"));
    FileJobs jobs(dir.path());
    MessageRecorder messages;
    // In a copy call the target comes first and the source second, the reverse of a rename call.
    const QString id = jobs.add(QStringLiteral("copy"), specialQ(target) + QStringLiteral(" ### ") + specialQ(source));
    QVERIFY(jobs.run());
    QCOMPARE(jobs.lastState(id), FINISHED);
    QVERIFY(jobs.textsOf(id).contains(QStringLiteral("0 ### coyping %1 to %2").arg(source, target)));
    QCOMPARE(readFile(target), QByteArray("new content"));
    // The target alone is registered. The source was there before the job, so registering it would
    // offer a file the job didn't make for deletion.
    QCOMPARE(jobs.handler.tempFiles().values(QStringLiteral("P")), QStringList{target});
}

void TestSpecialSubJobs::renameChoosesFreeNameWithoutOverwriting()
{
    QTemporaryDir dir;
    const QString old = dir.filePath(QStringLiteral("x.mkv"));
    const QString wanted = dir.filePath(QStringLiteral("a.mkv"));
    const QString taken = dir.filePath(QStringLiteral("a_new.mkv"));
    // Both a.mkv and a_new.mkv are taken, so the search goes on to a number: a_new_2.mkv is the
    // first free name.
    const QString chosen = dir.filePath(QStringLiteral("a_new_2.mkv"));
    QVERIFY(writeJobFile(old, "job"));
    QVERIFY(writeJobFile(wanted, "user 1"));
    QVERIFY(writeJobFile(taken, "user 2"));
    FileJobs jobs(dir.path(), true);
    MessageRecorder messages;
    // The old path comes first and the new one second. Both stand without quotes here, so a rename
    // has to cope with bare paths as well.
    const QString id = jobs.add(QStringLiteral("rename"), old + QStringLiteral(" ### ") + wanted);
    QVERIFY(jobs.run());
    QCOMPARE(jobs.lastState(id), FINISHED);
    QCOMPARE(readFile(chosen), QByteArray("job"));
    QCOMPARE(readFile(wanted), QByteArray("user 1"));
    QCOMPARE(readFile(taken), QByteArray("user 2"));
    // The note comes after the line of the rename itself.
    const QStringList reports = messages.texts(REPORT);
    // A list search by regular expression has to match the whole entry, hence the .* at the front,
    // which covers whatever precedes the text.
    const int renamed = reports.indexOf(QRegularExpression(QStringLiteral(".*renamed .* to .*a_new_2\\.mkv$")));
    const int note = reports.indexOf(QRegularExpression(QStringLiteral(".*already existed, renamed it to .*")));
    QVERIFY2(renamed >= 0 && note > renamed, qPrintable(reports.join('\n')));
    // The name really used is registered, not the wanted one. With a.mkv in the list, a later
    // clean-up would be pointed at the user's file.
    QCOMPARE(jobs.handler.tempFiles().values(QStringLiteral("P")), QStringList{chosen});
}

void TestSpecialSubJobs::renameDeletesExistingTargetOtherwise()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("a.mkv"));
    QVERIFY(writeJobFile(dir.filePath(QStringLiteral("x.mkv")), "job"));
    QVERIFY(writeJobFile(target, "older"));
    // Without the no-overwriting choice a rename removes an existing target and takes its name,
    // instead of looking for a free one.
    FileJobs jobs(dir.path());
    MessageRecorder messages;
    // The queue-entry marker in front of the old path goes.
    const QString id = jobs.add(QStringLiteral("rename"),
                                QStringLiteral("KEEP:") + dir.filePath(QStringLiteral("x.mkv")) + QStringLiteral(" ### ") + target);
    QVERIFY(jobs.run());
    QCOMPARE(jobs.lastState(id), FINISHED);
    QCOMPARE(readFile(target), QByteArray("job"));
    QVERIFY(messages.contains(LOG, QStringLiteral("Deleting %1 since I rename %2 to %1")
                                       .arg(target, dir.filePath(QStringLiteral("x.mkv")))));
}

void TestSpecialSubJobs::renameOfMissingFileEndsParentJob()
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("gone.mkv"));
    FileJobs jobs(dir.path());
    MessageRecorder messages;
    const QString id = jobs.add(QStringLiteral("rename"), missing + QStringLiteral(" ### ") + dir.filePath("b.mkv"));
    const QString next = jobs.add(QStringLiteral("create"), specialQ(dir.filePath(QStringLiteral("c.txt"))) + " ### c");
    QVERIFY(jobs.run());
    // The same sentence has to reach the user as a popup and stand in the sub-job's own texts,
    // there with the failure mark -1 in front.
    const QString text = QStringLiteral("Couldn't rename %1, since it doesn't exist!").arg(missing);
    QVERIFY(messages.contains(POPUP, text));
    QVERIFY(jobs.textsOf(id).contains(QStringLiteral("-1 ### ") + text));
    QCOMPARE(jobs.lastState(id), CRASHED);
    // The create step behind the failed rename must not begin, as later steps may count on the
    // renamed file.
    QVERIFY(!jobs.ran(next));
}

void TestSpecialSubJobs::freeFileName_data()
{
    QTest::addColumn<QString>("name"); // relative to a temp folder; it exists
    QTest::addColumn<QString>("expected");

    // The mark goes before the last dot of the file name, or to the end if there is no such dot. A
    // dot that starts the name doesn't count as the beginning of an extension: .config becomes
    // .config_new and not _new.config.
    QTest::newRow("extension") << "a.mkv" << "a_new.mkv";
    QTest::newRow("last dot of the name") << "a.b.mkv" << "a.b_new.mkv";
    // A dot in a folder name never takes the mark.
    QTest::newRow("dot only in the folder") << "v1.2/movie" << "v1.2/movie_new";
    QTest::newRow("hidden file") << ".config" << ".config_new";
}

void TestSpecialSubJobs::freeFileName()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    // The row v1.2/movie needs its folder made first. For a plain name this is the temp folder
    // itself, and mkpath() also succeeds when the folder is already there.
    QVERIFY(QDir(dir.path()).mkpath(QFileInfo(dir.filePath(name)).path()));
    QVERIFY(writeJobFile(dir.filePath(name), "x"));
    QCOMPARE(JobHandler::freeFileName(dir.filePath(name)), dir.filePath(expected));
}

void TestSpecialSubJobs::loadedListOperationsStayInJobFolders_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("call"); // %1 the job's folder, %2 a folder of nobody's job
    QTest::addColumn<QString>("untouched");  // %1/%2 as above: must be as it was
    QTest::addColumn<QByteArray>("content"); // its content before and after

    // Empty content stands for a file that must not exist, neither before the run nor after it.
    QTest::newRow("create outside") << "create" << "\"%2/new.txt\" ### text" << "%2/new.txt" << QByteArray();
    // link.txt lies inside the job's folder but points to user.txt outside. Judging by the path
    // alone would let the text be written through the link into the user's file.
    QTest::newRow("create over a link") << "create" << "\"%1/link.txt\" ### text" << "%2/user.txt"
                                        << QByteArray("user");
    QTest::newRow("copy over a file outside") << "copy" << "\"%2/user.txt\" ### \"%1/job.txt\"" << "%2/user.txt"
                                              << QByteArray("user");
    // Moving a file out of a foreign folder changes that folder as much as writing into it, so the
    // old path of a rename is checked and not just the new one.
    QTest::newRow("rename a file outside") << "rename" << "%2/user.txt ### %1/moved.txt" << "%2/user.txt"
                                           << QByteArray("user");
    QTest::newRow("rename onto a file outside") << "rename" << "%1/job.txt ### %2/user.txt" << "%2/user.txt"
                                                << QByteArray("user");
    // Here user.txt is just a bystander. What this row is about is the state of the sub-job and
    // the check for relative.txt in the current folder at the end of the test.
    QTest::newRow("relative path") << "create" << "\"relative.txt\" ### text" << "%2/user.txt" << QByteArray("user");
}

// A job list read from a file can't reach outside the folders its records
// name: the sub-job fails and nothing outside changes.
void TestSpecialSubJobs::loadedListOperationsStayInJobFolders()
{
    QFETCH(QString, kind);
    QFETCH(QString, call);
    QFETCH(QString, untouched);
    QFETCH(QByteArray, content);
    QTemporaryDir job;
    QTemporaryDir other;
    QVERIFY(writeJobFile(job.filePath(QStringLiteral("job.txt")), "job"));
    QVERIFY(writeJobFile(other.filePath(QStringLiteral("user.txt")), "user"));
    QVERIFY(QFile::link(other.filePath(QStringLiteral("user.txt")), job.filePath(QStringLiteral("link.txt"))));
    // Replaces each marker by name because arg() fills the lowest marker present: in "%2/new.txt"
    // a first argument would land in %2 and put the job's folder where the foreign one belongs.
    const auto fill = [&](QString text) {
        return text.replace(QStringLiteral("%1"), job.path()).replace(QStringLiteral("%2"), other.path());
    };
    const QString path = fill(untouched);

    // The record names the job folder alone, which is what makes the second folder foreign to this
    // job.
    FileJobs jobs(job.path());
    const QString id = jobs.add(kind, fill(call));
    QVERIFY(jobs.run());
    QCOMPARE(jobs.lastState(id), CRASHED);
    // Existence is checked apart from the content, since reading a missing file and reading an
    // empty one look the same.
    QCOMPARE(QFileInfo::exists(path), !content.isEmpty());
    QCOMPARE(readFile(path), content);
    QVERIFY(!QFileInfo::exists(QDir::current().filePath(QStringLiteral("relative.txt"))));
}

void TestSpecialSubJobs::cleanUpDeletesOnlyWhatTheRunWrote_data()
{
    QTest::addColumn<QString>("target");  // relative to the job folder
    // The same rules have to hold for both kinds of folder, so the rows can choose which of the
    // two the record gives for the job folder.
    QTest::addColumn<bool>("inOutputFolder"); // the job folder is the output folder, not the temp folder
    QTest::addColumn<bool>("deleted");

    QTest::newRow("file the run wrote") << "run.stats" << false << true;
    QTest::newRow("file the run wrote, output folder") << "run.stats" << true << true;
    QTest::newRow("user's older file") << "old.txt" << false << false;
    // Written by the program before the run (a subtitle extracted while
    // analysing the input): its own as long as it is unchanged.
    QTest::newRow("file the program wrote before") << "extracted.srt" << true << true;
    QTest::newRow("file the program wrote, changed since") << "changed.srt" << true << false;
    QTest::newRow("link to a file outside") << "link.txt" << false << false;
    // A folder goes as a whole or not at all: here all its files, those in deeper included, were
    // written during the run. In the next two rows one foreign entry is enough to keep the folder.
    QTest::newRow("folder of the run's files") << "runfolder" << false << true;
    QTest::newRow("folder holding a user's file") << "mixed" << false << false;
    QTest::newRow("folder holding a link") << "linked" << false << false;
    QTest::newRow("the temp folder itself") << "." << false << false; // holds the user's file
    // Nothing to delete is reported as a warning, like a refusal, and doesn't stop the parent job.
    QTest::newRow("missing") << "none.txt" << false << false;
}

void TestSpecialSubJobs::cleanUpDeletesOnlyWhatTheRunWrote()
{
    QFETCH(QString, target);
    QFETCH(bool, inOutputFolder);
    QFETCH(bool, deleted);
    QTemporaryDir job;
    QTemporaryDir other;
    const QDir folder(job.path());
    QVERIFY(writeJobFile(other.filePath(QStringLiteral("user.txt")), "user"));
    QVERIFY(writeJobFile(folder.filePath(QStringLiteral("old.txt")), "user"));
    QVERIFY(makeOld(folder.filePath(QStringLiteral("old.txt"))));
    QVERIFY(QFile::link(other.filePath(QStringLiteral("user.txt")), folder.filePath(QStringLiteral("link.txt"))));
    for (const QString &name : {QStringLiteral("extracted.srt"), QStringLiteral("changed.srt")}) {
        QVERIFY(writeJobFile(folder.filePath(name), "1\n00:00:00,000 --> 00:00:01,000\nhi\n"));
        QVERIFY(makeOld(folder.filePath(name)));
        // The file is registered after its content and time are final. Done earlier, the change of
        // time itself could already count as a change by the user.
        ProgramFiles::add(folder.filePath(name));
    }
    // Same name, new content, after the file was registered. It is made old again so that it can't
    // pass for something written by the run, which leaves the mismatch with the registered state
    // to decide.
    QVERIFY(writeJobFile(folder.filePath(QStringLiteral("changed.srt")), "the user's own text\n"));
    QVERIFY(makeOld(folder.filePath(QStringLiteral("changed.srt"))));
    QVERIFY(folder.mkpath(QStringLiteral("mixed")) && folder.mkpath(QStringLiteral("linked"))
            && folder.mkpath(QStringLiteral("runfolder/deeper")));
    QVERIFY(writeJobFile(folder.filePath(QStringLiteral("mixed/old.txt")), "user"));
    QVERIFY(makeOld(folder.filePath(QStringLiteral("mixed/old.txt"))));
    QVERIFY(QFile::link(other.filePath(QStringLiteral("user.txt")), folder.filePath(QStringLiteral("linked/l"))));

    // In the output folder rows the temp folder is the foreign one, so the job folder can be
    // reached through the output folder alone.
    FileJobs jobs(inOutputFolder ? other.path() : job.path(), false, inOutputFolder ? job.path() : QString());
    // The run writes these, a little after it started.
    jobs.add(QStringLiteral("create"), specialQ(folder.filePath(QStringLiteral("marker.txt"))) + " ### m");
    // With the handler as context object in the same thread the lambda is called directly, so the
    // files are on disk before the handler goes on to the clean-up. It holds references to locals
    // that are declared before jobs and so outlive the handler.
    QObject::connect(&jobs.handler, &JobHandler::update, &jobs.handler,
                     [&](const QString &id, const QString &text, JobState) {
                         // The STARTED text of the first sub-job is the earliest moment known to
                         // lie within the run, and it comes once, so the files are written once.
                         if (id == QLatin1String("P_01_create") && text.startsWith(QLatin1String("STARTED "))) {
                             // The short wait keeps the times of the files apart from the start of
                             // the run, which would otherwise fall almost together.
                             QTest::qWait(20);
                             writeJobFile(folder.filePath(QStringLiteral("run.stats")), "stats");
                             writeJobFile(folder.filePath(QStringLiteral("mixed/new.txt")), "new");
                             writeJobFile(folder.filePath(QStringLiteral("runfolder/a.bin")), "a");
                             writeJobFile(folder.filePath(QStringLiteral("runfolder/deeper/b.bin")), "b");
                         }
                     });
    // Turns the row "." into the path of the job folder itself, without a trailing dot.
    const QString path = QDir::cleanPath(folder.filePath(target));
    const QString id = jobs.add(QStringLiteral("cleanUp"), specialQ(path));
    const QString next = jobs.add(QStringLiteral("create"), specialQ(folder.filePath(QStringLiteral("after.txt"))) + " ### a");
    QVERIFY(jobs.run());

    // A clean-up that refuses ends with WARNING and not with CRASHED. That difference is what lets
    // the sub-job behind it still run.
    QCOMPARE(jobs.lastState(id), deleted ? FINISHED : WARNING);
    // exists() follows a link to its target, whereas isSymLink() looks at the link itself. Asking
    // both keeps a link counted as present whatever became of its target.
    if (!deleted && target != QLatin1String("none.txt"))
        QVERIFY(QFileInfo::exists(path) || QFileInfo(path).isSymLink());
    if (deleted)
        QVERIFY(!QFileInfo::exists(path));
    // Whatever the clean-up did, the user's files stay and the job goes on.
    QCOMPARE(readFile(other.filePath(QStringLiteral("user.txt"))), QByteArray("user"));
    QCOMPARE(readFile(folder.filePath(QStringLiteral("old.txt"))), QByteArray("user"));
    QCOMPARE(jobs.lastState(next), FINISHED);
}

// The program extracted the subtitle once for two queued jobs: the first
// job's clean-up keeps it for the second, whose clean-up deletes it.
void TestSpecialSubJobs::cleanUpKeepsAProgramFileAnotherJobClaims()
{
    QTemporaryDir job;
    const QString path = QDir(job.path()).filePath(QStringLiteral("film_id_3_lang_en.srt"));
    QVERIFY(writeJobFile(path, "1\n00:00:00,000 --> 00:00:01,000\nhi\n"));
    // Being old, the file can't be taken for one written by either run, so deleting it rests on
    // the program's entry.
    QVERIFY(makeOld(path));
    ProgramFiles::add(path);
    // One claim for each of the two queued jobs. The first clean-up uses up one, leaving 2 - 1 = 1
    // and the file in place; the second leaves none, and the file goes.
    ProgramFiles::claim(path);
    ProgramFiles::claim(path);

    FileJobs first(job.path());
    const QString firstId = first.add(QStringLiteral("cleanUp"), specialQ(path));
    MessageRecorder messages;
    QVERIFY(first.run());
    // Keeping a file for another job is a normal end, unlike a refusal, which gives WARNING.
    QCOMPARE(first.lastState(firstId), FINISHED);
    QVERIFY(QFileInfo::exists(path));
    QVERIFY(messages.contains(REPORT, "kept " + path + " for another job"));

    // A new FileJobs brings a handler of its own, so the remaining claim has to be known outside
    // the first one.
    FileJobs second(job.path());
    const QString secondId = second.add(QStringLiteral("cleanUp"), specialQ(path));
    QVERIFY(second.run());
    QCOMPARE(second.lastState(secondId), FINISHED);
    QVERIFY(!QFileInfo::exists(path));
}

void TestSpecialSubJobs::cleanUpOfIndexTakesCompanions_data()
{
    QTest::addColumn<QString>("index");
    QTest::addColumn<QString>("fix");

    // The two companions are named differently: .bad is added to the full name, giving x.d2v.bad,
    // while .fix.txt takes the place of the extension, giving x.fix.txt. An extension in capitals
    // has to work as well.
    QTest::newRow("d2v") << "x.d2v" << "x.fix.txt";
    QTest::newRow("upper case") << "X.D2V" << "X.fix.txt";
    QTest::newRow("dgi") << "y.dgi" << "y.fix.txt";
}

void TestSpecialSubJobs::cleanUpOfIndexTakesCompanions()
{
    QFETCH(QString, index);
    QFETCH(QString, fix);
    QTemporaryDir dir;
    const QDir folder(dir.path());
    FileJobs jobs(dir.path());
    // The index and both companions are made by create steps, so they count as files of this run.
    // The clean-up names the index alone and has to find the others from it.
    jobs.add(QStringLiteral("create"), specialQ(folder.filePath(index)) + " ### index");
    jobs.add(QStringLiteral("create"), specialQ(folder.filePath(index + QStringLiteral(".bad"))) + " ### bad");
    jobs.add(QStringLiteral("create"), specialQ(folder.filePath(fix)) + " ### fix");
    const QString id = jobs.add(QStringLiteral("cleanUp"), specialQ(folder.filePath(index)));
    QVERIFY(jobs.run());
    QCOMPARE(jobs.lastState(id), FINISHED);
    QCOMPARE(folder.entryList(QDir::Files), QStringList());
}

// The home folder is never a job's folder, whatever a record says.
void TestSpecialSubJobs::cleanUpNeverTakesTheHomeFolder()
{
    QTemporaryDir home;
    // HOME is replaced before the jobs are built, so the temporary folder is the home folder
    // whenever the handler asks. The old value is kept for the tests that follow.
    const QByteArray realHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    FileJobs jobs(home.path());
    jobs.add(QStringLiteral("create"), specialQ(QDir(home.path()).filePath(QStringLiteral("made.txt"))) + " ### m");
    const QString id = jobs.add(QStringLiteral("cleanUp"), specialQ(home.path()));
    const bool ran = jobs.run();
    // Put back before the first QVERIFY: a failing check returns from the function at once and
    // would leave the rest of the program with the wrong home folder.
    qputenv("HOME", realHome);
    QVERIFY(ran);
    QVERIFY(QFileInfo(home.path()).isDir());
    // Two outcomes are accepted. Either the create step is already refused, which ends the parent
    // before the clean-up, or the clean-up itself is refused with a warning.
    QVERIFY(jobs.lastState(QStringLiteral("P_01_create")) == CRASHED || jobs.lastState(id) == WARNING);
}

void TestSpecialSubJobs::rootIsNeverAJobFolder_data()
{
    QTest::addColumn<QString>("root");
    // Three spellings of one folder: /tmp/.. leads back to /, and // is the same place with a
    // doubled slash. Comparing the text with "/" alone would miss the last two.
    QTest::newRow("root") << "/";
    QTest::newRow("root with dots") << "/tmp/..";
    QTest::newRow("doubled slash") << "//";
}

// A record naming the file system's root gives no folder to act in.
void TestSpecialSubJobs::rootIsNeverAJobFolder()
{
    QFETCH(QString, root);
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("r.txt"));
    // The root is given as both temp and output folder. The target lies somewhere below it, like
    // every absolute path, so accepting the root would open the whole file system to the job.
    FileJobs jobs(root, false, root);
    const QString id = jobs.add(QStringLiteral("create"), specialQ(file) + " ### r");
    QVERIFY(jobs.run());
    QCOMPARE(jobs.lastState(id), CRASHED);
    QVERIFY(!QFileInfo::exists(file));
}

// A delete that fails leaves the file readable: only the write bit is added.
// The folder is read-only; root, who deletes from read-only folders, gets an
// immutable one.
void TestSpecialSubJobs::failedCleanUpKeepsReadPermission()
{
    QTemporaryDir dir;
    const QDir folder(dir.path());
    QVERIFY(folder.mkpath(QStringLiteral("locked")));
    const QString locked = folder.filePath(QStringLiteral("locked"));
    const bool root = ::geteuid() == 0;
    // Sets and clears the attribute once as a trial, since both are needed: without setting it
    // root's delete would succeed, and without clearing it the temporary folder could not be
    // removed.
    if (root && !(setImmutable(locked, true) && setImmutable(locked, false)))
        QSKIP("root deletes from read-only folders, and this file system keeps no folder immutable");
    const QString file = folder.filePath(QStringLiteral("locked/r.txt"));
    FileJobs jobs(dir.path());
    jobs.add(QStringLiteral("create"), specialQ(file) + " ### r");
    const QString id = jobs.add(QStringLiteral("cleanUp"), specialQ(file));
    QObject::connect(&jobs.handler, &JobHandler::update, &jobs.handler,
                     [&](const QString &sub, const QString &text, JobState) {
                         // The bare 100 is the last text of the create step, so the file is
                         // complete by now and the clean-up hasn't begun.
                         if (sub == QLatin1String("P_01_create") && text == QLatin1String("100")) {
                             // Takes the write bit away but leaves two read bits, so the clean-up
                             // meets a write-protected file and the checks at the end have
                             // something that could get lost.
                             QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
                             // Removing a file needs write permission on its folder, not on the
                             // file, so this is what makes the delete fail for an ordinary user.
                             QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
                             // Set last, because an immutable folder no longer accepts a change of
                             // permissions.
                             if (root)
                                 setImmutable(locked, true);
                         }
                     });
    const bool ran = jobs.run();
    // The attribute is cleared before the result of the run is checked, as the temporary folder
    // can't be removed while it is set.
    if (root)
        QVERIFY(setImmutable(locked, false));
    QVERIFY(ran);
    // Write permission comes back before the remaining checks, so the folder can still be emptied
    // if one of them fails and returns early.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(jobs.lastState(id), WARNING);
    // Setting permissions replaces the whole set. If the clean-up had set the write bit alone
    // instead of adding it, both read bits would be gone and these two checks would fail.
    QVERIFY(QFile::permissions(file) & QFileDevice::ReadOwner);
    QVERIFY(QFile::permissions(file) & QFileDevice::ReadGroup);
}

void TestSpecialSubJobs::renameForNoOverwritingLeavesAFileTheCallReads()
{
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("m.mp4"));
    QVERIFY(writeJobFile(output, "older"));
    // No job is run here: renameForNoOverwriting() is called directly on a handler with the
    // no-overwriting choice set, and it changes the given call in place.
    JobHandler handler(nullptr, QStringLiteral("#ffffff"), true);
    // %1 fills both places, so the same file is read by -add and written by -new. A new name for
    // it would make the call read a file that doesn't exist, so the call has to stay as it was.
    QString call = QStringLiteral("MP4Box -add %1 -new %1").arg(specialQ(output));
    const QString before = call;
    handler.renameForNoOverwriting(call);
    QCOMPARE(call, before);

    QString mkvmerge = QStringLiteral("mkvmerge --ui-language en -o %1 %2").arg(specialQ(output), specialQ(dir.filePath("v.264")));
    handler.renameForNoOverwriting(mkvmerge);
    // Splitting gives mkvmerge at 0, --ui-language at 1, en at 2, -o at 3 and the output at 4.
    // This call doesn't read its output, so m.mp4 is taken and becomes m_new.mp4.
    QCOMPARE(CommandText::splitArguments(mkvmerge).at(4), dir.filePath(QStringLiteral("m_new.mp4")));
}

// Gives the tests an event loop without a display, which the handler's signals and qWait() can
// use. The include after it is needed because a class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(TestSpecialSubJobs)
#include "tst_specialsubjobs.moc"
