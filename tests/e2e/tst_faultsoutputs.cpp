// Failures around the program's own files, through the real program started
// as "Vidrax -autoAdd addStart -- <clip>" offscreen with the real tools: a
// full output folder and a muxer killed while it writes leave nothing under
// the output's name and none of the job's temporary files; a damaged defaults
// file costs no other model and the unattended run still ends by itself; a
// full settings folder ends the run with a failure code and no tool left
// running; read-only output and temporary folders, for a user who is not
// root, stop the job before any of its tools runs. Every run ends by itself
// with a failure code and leaves the user's own files as they were.
#include "support/ConversionRun.h"
#include "support/EndToEndFixture.h"
#include "support/KnownTools.h"
#include "support/OtherUser.h"
#include "support/ProcessState.h"
#include "support/ProgramRun.h"
#include "support/ScratchFileSystem.h"
#include "support/TestFiles.h"
#include "support/TestMedia.h"
#include "support/TestTimeouts.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The user the read-only runs are made as when the test runs as root.
constexpr uid_t otherUser = OtherUser::id;

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// One run of the program on the clip: its folders, settings and console.
class ProgramCase
{
public:
    bool make()
    {
        if (!m_root.isValid())
            return false;
        for (const QString &folder : {in, out, temp, settings})
            QDir().mkpath(folder);
        const QString made = TestMedia::makeClip(
            QStringLiteral("faultsinput.mkv"),
            {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
             QStringLiteral("testsrc=size=160x120:rate=25:duration=2"), QStringLiteral("-c:v"),
             QStringLiteral("mpeg4")});
        return !made.isEmpty() && QFile::copy(made, clip);
    }

    // The settings every run here shares, and the case's own.
    QStringList settingsWith(const QStringList &more) const
    {
        return ConversionRun::runSettings(out, temp)
               + QStringList{QStringLiteral("GlobalDataModel/defaultContainer=mkv"),
                             QStringLiteral("MainTabModel/audioHandling=ignore")}
               + more;
    }

    // Starts the program (as user when not 0) and waits for it to end by
    // itself; false when it had to be killed. The start takes its tools from
    // the saved tool information (toolsAt: those of the test's own) unless
    // fullToolCheck is set.
    bool run(int limitMs, const QString &pathFront = QString(), uid_t user = 0)
    {
        if (!fullToolCheck)
            KnownTools::copyInto(config, toolsAt);
        QProcess process;
        ProgramRun::prepare(process, config, m_root.path());
        QProcessEnvironment environment = process.processEnvironment();
        if (!pathFront.isEmpty())
            environment.insert(QStringLiteral("PATH"), pathFront + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
        const QString runtime = m_root.filePath(QStringLiteral("runtime"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        if (user != 0)
            OtherUser::giveTempFolder(environment, runtime);
        process.setProcessEnvironment(environment);
        const QStringList arguments{QStringLiteral("-autoAdd"), QStringLiteral("addStart"), QStringLiteral("--"), clip};
        if (user != 0)
            OtherUser::chownTree(m_root.path(), user);
        OtherUser::start(process, user, ProgramRun::programPath(), arguments);
        if (!process.waitForStarted(TestTimeouts::ms(10000)))
            return false;
        const bool ended = ProgramRun::endsWithin(process, limitMs, &exitCode);
        console = process.readAll();
        return ended;
    }

    QString path() const { return m_root.path(); }

private:
    QTemporaryDir m_root{OtherUser::sharedFolderTemplate()};

public:
    QString in = m_root.filePath(QStringLiteral("in"));
    QString out = m_root.filePath(QStringLiteral("out"));
    QString temp = m_root.filePath(QStringLiteral("temp"));
    QString config = m_root.filePath(QStringLiteral("config"));
    QString settings = config + QStringLiteral("/Vidrax");
    QString clip = in + QStringLiteral("/clip.mkv");
    QString result = out + QStringLiteral("/clip.mkv");
    QMap<QString, QString> toolsAt;
    bool fullToolCheck = false;
    QByteArray console;
    int exitCode = -1;
};

} // namespace

class TestFaultsOutputs : public EndToEndFixture
{
    Q_OBJECT

public:
    TestFaultsOutputs()
        : EndToEndFixture({"ffmpeg", "ffprobe", "x264", "mkvmerge", "mkvextract", "mediainfo", "mplayer"})
    {
    }

private slots:
    void failedMuxLeavesNothingUnderTheOutputName_data();
    void failedMuxLeavesNothingUnderTheOutputName();
    void damagedDefaultsFileCostsNoOtherModel_data();
    void damagedDefaultsFileCostsNoOtherModel();
    void fullSettingsFolderEndsWithFailureAndNoToolLeft();
    void readOnlyFoldersStopTheJobBeforeItsTools_data();
    void readOnlyFoldersStopTheJobBeforeItsTools();
};

void TestFaultsOutputs::failedMuxLeavesNothingUnderTheOutputName_data()
{
    QTest::addColumn<QString>("fault"); // "full" output folder or "killed" muxer
    QTest::addColumn<bool>("keepIntermediate");
    QTest::newRow("full output folder") << "full" << false;
    QTest::newRow("muxer killed while it writes") << "killed" << false;
    QTest::newRow("muxer killed, intermediate files kept") << "killed" << true;
}

// The video is encoded into the temporary folder, then the muxing of the
// result fails: the job ends crashed, nothing stands under the result's name,
// the temporary files are gone unless kept, the user's files stay.
void TestFaultsOutputs::failedMuxLeavesNothingUnderTheOutputName()
{
    QFETCH(QString, fault);
    QFETCH(bool, keepIntermediate);
    ProgramCase run;
    QVERIFY(run.make());
    QVERIFY(ConversionRun::writeDefaults(
        run.settings, run.settingsWith({QStringLiteral("GlobalDataModel/keepIntermediate=")
                                        + QLatin1String(keepIntermediate ? "true" : "false")})));

    std::unique_ptr<ScratchFileSystem> small;
    QString filler;
    QString tools;
    if (fault == QLatin1String("full")) {
        small = std::make_unique<ScratchFileSystem>(run.out, 300);
        if (!small->isMounted())
            QSKIP(qPrintable(small->errorString()));
        // The user's file leaves a page or so for the result.
        filler = run.out + QStringLiteral("/filler.bin");
        QVERIFY(ScratchFileSystem::fill(filler, 4096) > 0);
    } else {
        // mkvmerge dies of SIGKILL once its output has begun, and so does the
        // wrapper the program started in its place.
        tools = run.path() + QStringLiteral("/tools");
        QVERIFY(QDir().mkpath(tools));
        const QByteArray real = QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("mkvmerge")));
        QVERIFY(ProgramRun::writeFile(tools + QStringLiteral("/mkvmerge"),
                                      "#!/bin/sh\n"
                                      "out=\ntake=\n"
                                      "for arg in \"$@\"; do\n"
                                      "  if [ -n \"$take\" ]; then out=$arg; take=; fi\n"
                                      "  case $arg in -o|--output) take=1 ;; esac\n"
                                      "done\n"
                                      "[ -z \"$out\" ] && exec '" + real + "' \"$@\"\n"
                                      "'" + real + "' \"$@\" &\n"
                                      "pid=$!\n"
                                      "while kill -0 $pid 2>/dev/null && [ ! -s \"$out\" ]; do sleep 0.02; done\n"
                                      "kill -9 $pid 2>/dev/null\n"
                                      "kill -9 $$\n"));
        QVERIFY(QFile::setPermissions(tools + QStringLiteral("/mkvmerge"),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        run.toolsAt.insert(QStringLiteral("mkvmerge"), tools + QStringLiteral("/mkvmerge"));
    }
    const QString usersOut = run.out + QStringLiteral("/notes.txt");
    const QString usersTemp = run.temp + QStringLiteral("/notes.txt");
    QVERIFY(ProgramRun::writeFile(usersOut, "mine") && ProgramRun::writeFile(usersTemp, "mine too"));
    const QByteArray fillerBefore = filler.isEmpty() ? QByteArray() : contentOf(filler);

    QVERIFY2(run.run(120000, tools), run.console.constData());
    QVERIFY2(run.exitCode == 1, run.console.constData());
    QVERIFY2(run.console.contains("Removed " + QFile::encodeName(run.result)), run.console.constData());

    QStringList outFiles = filesBelow(run.out);
    QVERIFY2(!outFiles.contains(QStringLiteral("clip.mkv")), run.console.constData());
    QVERIFY(outFiles.removeAll(QStringLiteral("notes.txt")) == 1);
    if (!filler.isEmpty()) {
        QVERIFY(outFiles.removeAll(QStringLiteral("filler.bin")) == 1);
        QVERIFY(contentOf(filler) == fillerBefore);
    }
    if (keepIntermediate) {
        // The encoded video, kept beside the output on purpose.
        QVERIFY2(!outFiles.isEmpty(), run.console.constData());
    } else {
        QVERIFY2(outFiles.isEmpty(), qPrintable(outFiles.join(QLatin1Char(' '))));
        QCOMPARE(filesBelow(run.temp), QStringList{QStringLiteral("notes.txt")});
    }
    QCOMPARE(contentOf(usersOut), QByteArray("mine"));
    QCOMPARE(contentOf(usersTemp), QByteArray("mine too"));
    QCOMPARE(ProcessState::namingFolder(run.path()), QStringList());
}

void TestFaultsOutputs::damagedDefaultsFileCostsNoOtherModel_data()
{
    QTest::addColumn<QString>("damaged");
    QTest::addColumn<bool>("resultMade"); // the output folder came from an intact file
    QTest::newRow("x264 defaults") << "x264Model" << true;
    QTest::newRow("subtitle defaults") << "SubtitleModel" << true;
    QTest::newRow("job manager defaults") << "JobManagerModel" << true;
    QTest::newRow("global defaults") << "GlobalDataModel" << false;
}

// Random bytes in one defaults file: it is named, left as it is, and every
// other model is loaded; the run goes on where it can and ends by itself
// with a failure code, also when the file held what its end should do.
void TestFaultsOutputs::damagedDefaultsFileCostsNoOtherModel()
{
    QFETCH(QString, damaged);
    QFETCH(bool, resultMade);
    ProgramCase run;
    QVERIFY(run.make());
    // Each model of the table has a file of its own.
    QVERIFY(ConversionRun::writeDefaults(
        run.settings, run.settingsWith({QStringLiteral("x264Model/aud=true"), QStringLiteral("SubtitleModel/setSubcode=true")})));
    QByteArray noise(4096, '\0');
    QRandomGenerator generator(33);
    for (char &byte : noise)
        byte = char(generator.bounded(256));
    const QString path = run.settings + QLatin1Char('/') + damaged + QStringLiteral("Defaults.xml");
    QVERIFY(ProgramRun::writeFile(path, noise));

    QVERIFY2(run.run(120000), run.console.constData());
    QVERIFY2(run.exitCode == 1, run.console.constData());
    // Named once, with its file.
    QCOMPARE(run.console.count("Error while loading defaults!"), 1);
    QVERIFY2(run.console.contains(damaged.toUtf8() + " (" + QFile::encodeName(path) + ")"), run.console.constData());
    QCOMPARE(contentOf(path), noise);
    // The intact files were read: the run wrote into their output folder
    // and closed as they said.
    QCOMPARE(QFileInfo::exists(run.result), resultMade);
    if (resultMade)
        QVERIFY(qAbs(ConversionRun::formatDuration(TestMedia::probe(run.result)) - 2.0) < 0.1);
    QVERIFY(filesBelow(run.temp).isEmpty());
    QCOMPARE(ProcessState::namingFolder(run.path()), QStringList());
}

// Every write into the settings folder fails (a file system full to its last
// byte): each failure is said, the conversion is made all the same, and the
// run ends by itself with a failure code, its tools stopped and reaped.
void TestFaultsOutputs::fullSettingsFolderEndsWithFailureAndNoToolLeft()
{
    ProgramCase run;
    QVERIFY(run.make());
    // The tool check's own save is one of the writes that must fail.
    run.fullToolCheck = true;
    ScratchFileSystem small(run.config, 256);
    if (!small.isMounted())
        QSKIP(qPrintable(small.errorString()));
    QVERIFY(ConversionRun::writeDefaults(run.settings, run.settingsWith({})));
    const QString global = run.settings + QStringLiteral("/GlobalDataModelDefaults.xml");
    const QByteArray globalBefore = contentOf(global);
    QVERIFY(ScratchFileSystem::fill(run.config + QStringLiteral("/filler.bin"), 0) > 0);

    QVERIFY2(run.run(120000), run.console.constData());
    QVERIFY2(run.exitCode == 1, run.console.constData());
    QVERIFY2(run.console.contains("Failed to saveTextTo " + QFile::encodeName(run.settings)), run.console.constData());
    QVERIFY2(run.console.contains("Couldn't save the tool information to"), run.console.constData());
    QVERIFY2(!run.console.contains("Destroyed while process"), run.console.constData());
    QVERIFY2(qAbs(ConversionRun::formatDuration(TestMedia::probe(run.result)) - 2.0) < 0.1, run.console.constData());
    // A failed save keeps what was there.
    QCOMPARE(contentOf(global), globalBefore);
    QCOMPARE(ProcessState::namingFolder(run.path()), QStringList());
}

void TestFaultsOutputs::readOnlyFoldersStopTheJobBeforeItsTools_data()
{
    QTest::addColumn<bool>("outputFolder"); // else the temporary folder
    QTest::addColumn<QString>("message");
    QTest::newRow("read-only output folder") << true << "Vidrax has no write access to the output folder!";
    QTest::newRow("read-only temporary folder") << false << "Vidrax has no write access to the temporary folder!";
}

// For a user who is not root (one made for the run when the test is root):
// the job is refused with the reason when it is added, none of its tools
// runs, and the unattended run ends by itself with a failure code.
void TestFaultsOutputs::readOnlyFoldersStopTheJobBeforeItsTools()
{
    QFETCH(bool, outputFolder);
    QFETCH(QString, message);
    uid_t user = 0;
    if (::geteuid() == 0) {
        if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            QSKIP("setpriv is needed to run the program as a user who is not root");
        user = otherUser;
    }
    ProgramCase run;
    QVERIFY(run.make());
    QVERIFY(ConversionRun::writeDefaults(run.settings, run.settingsWith({})));
    const QString locked = outputFolder ? run.out : run.temp;
    QVERIFY(ProgramRun::writeFile(locked + QStringLiteral("/notes.txt"), "mine"));
    // The user's own folder (run() gives the whole tree to the user), made
    // read-only.
    QVERIFY(::chmod(QFile::encodeName(locked).constData(), 0555) == 0);

    const bool ended = run.run(120000, QString(), user);
    ::chmod(QFile::encodeName(locked).constData(), 0755);
    QVERIFY2(ended, run.console.constData());
    QVERIFY2(run.exitCode == 1, run.console.constData());
    QCOMPARE(ProgramRun::countOutsideRunSummary(run.console, message.toUtf8()), 1);
    QVERIFY2(!run.console.contains("Starting Main"), run.console.constData());
    QCOMPARE(filesBelow(run.out), outputFolder ? QStringList{QStringLiteral("notes.txt")} : QStringList());
    QCOMPARE(filesBelow(run.temp), outputFolder ? QStringList() : QStringList{QStringLiteral("notes.txt")});
    QCOMPARE(ProcessState::namingFolder(run.path()), QStringList());
}

QTEST_GUILESS_MAIN(TestFaultsOutputs)
#include "tst_faultsoutputs.moc"
