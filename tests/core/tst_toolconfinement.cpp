// A confined tool reads what it likes but writes only beneath the folders it
// was given and into the files it was given, and so does whatever it starts:
// it can't create, write over, truncate (also by name alone), move, link or
// remove anything elsewhere. Every run is confined so: one given no rules
// writes nothing but the null device. Each refused command is run again with
// rules that give it the user's folder, to show that it is the rules that
// stop it. A file with other names is never given, and a file given that is
// not there is made for the run and goes when the run leaves it untouched.
// Below Landlock ABI 3 (Debian 12's kernel offers 2), which leaves truncating
// by name free, the tool's truncation of a user's file is held back as well:
// a run of this test with a preloaded stub makes the program build the rules
// of ABI 2. The tools are the system's coreutils and sh, and the fake tool
// for a truncation by name.
#include "core/process/ToolProcess.h"
#include "platform/Confinement.h"
#include "support/FakeTool.h"
#include "support/TestFiles.h"
#include "support/TestTimeouts.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <unistd.h>

namespace {

const QByteArray usersBytes("the user's own file, not to be touched\n");
const QByteArray sourceBytes("what the tool copies\n");

// Set in the run of this test under the stub: the ABI it makes the kernel
// seem to offer.
constexpr const char *stubAbiVariable = "VIDRAX_LANDLOCK_STUB_ABI";

// allowed/ (the job's folder), outside/ with the user's file and the source,
// and reserved/ with the one file there the tool may write.
struct Layout
{
    QTemporaryDir dir;
    QString allowed;
    QString outside;
    QString reservedFolder;
    QString reserved;
    QString user;
    QString source;
    std::unique_ptr<FakeTool> shorten;

    bool make()
    {
        allowed = dir.filePath(QStringLiteral("allowed"));
        outside = dir.filePath(QStringLiteral("outside"));
        reservedFolder = dir.filePath(QStringLiteral("reserved"));
        reserved = QDir(reservedFolder).filePath(QStringLiteral("result.mkv"));
        user = QDir(outside).filePath(QStringLiteral("holiday.mkv"));
        source = QDir(outside).filePath(QStringLiteral("source.bin"));
        // truncate(2) by the name it is given, never opening the file.
        shorten = std::make_unique<FakeTool>(QStringLiteral("shorten"), QStringLiteral("truncate {arg1} 0\nexit 0\n"));
        return dir.isValid() && shorten->isValid() && QDir().mkpath(allowed) && QDir().mkpath(outside)
               && QDir().mkpath(reservedFolder) && writeFile(user, usersBytes) && writeFile(source, sourceBytes)
               && writeFile(reserved, QByteArray());
    }

    QStringList expand(const QStringList &templates) const
    {
        QStringList arguments;
        for (QString argument : templates) {
            argument.replace(QStringLiteral("{allowed}"), allowed)
                .replace(QStringLiteral("{outside}"), outside)
                .replace(QStringLiteral("{reservedFolder}"), reservedFolder)
                .replace(QStringLiteral("{reserved}"), reserved)
                .replace(QStringLiteral("{user}"), user)
                .replace(QStringLiteral("{source}"), source)
                .replace(QStringLiteral("{shorten}"), shorten->path());
            arguments << argument;
        }
        return arguments;
    }
};

struct Rules
{
    QStringList folders;
    QStringList files;
};

ToolProcess::Outcome run(const QStringList &command, const Rules *rules, bool *confined = nullptr)
{
    ToolProcess process;
    const QString program = QFileInfo(command.first()).isAbsolute() ? command.first()
                                                                     : QStandardPaths::findExecutable(command.first());
    process.setCommand(program, command.mid(1));
    process.setCollectOutput(true);
    if (rules)
        process.setWriteConfinement(rules->folders, rules->files);
    QSignalSpy finished(&process, &ToolProcess::finished);
    if (!process.start() || !finished.wait(TestTimeouts::ms(20000)))
        return ToolProcess::Outcome{ToolProcess::Result::TimedOut, -1, QStringLiteral("no end"), 0};
    if (confined)
        *confined = process.ranConfined();
    return process.outcome();
}

} // namespace

class TestToolConfinement : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void allowedWritesSucceed_data();
    void allowedWritesSucceed();
    void writesElsewhereAreRefused_data();
    void writesElsewhereAreRefused();
    void withoutRulesNothingIsWritten();
    void fileWithOtherNamesIsNeverGiven();
    void missingFileIsMadeForTheRunAndGoesUnwritten();
    void truncationByNameBelowAbi3IsHeldBack();
};

void TestToolConfinement::initTestCase()
{
    qRegisterMetaType<ToolProcess::Outcome>();
    if (!ToolProcess::confinementAvailable())
        QSKIP("the running kernel offers no Landlock file confinement: there is nothing to test here");
    for (const char *tool : {"touch", "cp", "mkdir", "mv", "ln", "rm", "truncate", "timeout", "sh", "mkfifo"})
        QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty(), tool);
}

void TestToolConfinement::allowedWritesSucceed_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QString>("made"); // a path the command makes, relative to the layout's root
    QTest::newRow("a file beneath the job's folder") << QStringList{"touch", "{allowed}/new.264"} << "allowed/new.264";
    QTest::newRow("folders and a file in them") << QStringList{"mkdir", "-p", "{allowed}/a/b"} << "allowed/a/b";
    QTest::newRow("a rename inside the job's folder")
        << QStringList{"sh", "-c", "echo x > {allowed}/stats.temp && mv {allowed}/stats.temp {allowed}/stats"}
        << "allowed/stats";
    QTest::newRow("a FIFO beneath the job's folder") << QStringList{"mkfifo", "{allowed}/pipe"} << "allowed/pipe";
    QTest::newRow("the reserved output, written over") << QStringList{"cp", "{source}", "{reserved}"} << "reserved/result.mkv";
    QTest::newRow("the null device") << QStringList{"cp", "{source}", "/dev/null"} << QString();
}

void TestToolConfinement::allowedWritesSucceed()
{
    QFETCH(QStringList, command);
    QFETCH(QString, made);
    Layout layout;
    QVERIFY(layout.make());
    const Rules rules{{layout.allowed}, {layout.reserved}};
    bool confined = false;
    const ToolProcess::Outcome outcome = run(layout.expand(command), &rules, &confined);
    QVERIFY2(outcome.succeeded(), qPrintable(outcome.text));
    QVERIFY(confined);
    if (!made.isEmpty())
        QVERIFY2(QFileInfo::exists(layout.dir.filePath(made)), qPrintable(made));
    if (command.contains(QStringLiteral("{reserved}")))
        QCOMPARE(readAll(layout.reserved), sourceBytes);
    QCOMPARE(readAll(layout.user), usersBytes);
}

void TestToolConfinement::writesElsewhereAreRefused_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::newRow("a new file outside") << QStringList{"touch", "{outside}/new.txt"};
    QTest::newRow("the user's file written over") << QStringList{"cp", "{source}", "{user}"};
    QTest::newRow("the user's file truncated") << QStringList{"truncate", "-s", "0", "{user}"};
    QTest::newRow("the user's file truncated by its name") << QStringList{"{shorten}", "{user}"};
    QTest::newRow("the user's file removed") << QStringList{"rm", "-f", "{user}"};
    QTest::newRow("the user's file moved into the job's folder") << QStringList{"mv", "{user}", "{allowed}/taken"};
    QTest::newRow("a file beside the reserved output") << QStringList{"touch", "{reservedFolder}/beside.mkv"};
    QTest::newRow("a link beside the reserved output") << QStringList{"ln", "-s", "{user}", "{reservedFolder}/link"};
    QTest::newRow("the reserved output removed") << QStringList{"rm", "-f", "{reserved}"};
    QTest::newRow("a folder outside") << QStringList{"mkdir", "{outside}/made"};
    QTest::newRow("a child of the tool writes over the user's file")
        << QStringList{"timeout", "20", "cp", "{source}", "{user}"};
    QTest::newRow("a shell the tool starts redirects into the user's file")
        << QStringList{"sh", "-c", "echo x > {user}"};
}

void TestToolConfinement::writesElsewhereAreRefused()
{
    QFETCH(QStringList, command);
    {
        Layout layout;
        QVERIFY(layout.make());
        const QStringList outside = namesIn(layout.outside);
        const QStringList reserved = namesIn(layout.reservedFolder);
        const Rules rules{{layout.allowed}, {layout.reserved}};
        const ToolProcess::Outcome outcome = run(layout.expand(command), &rules);
        QVERIFY2(!outcome.succeeded() && outcome.exited(), qPrintable(outcome.text));
        QCOMPARE(readAll(layout.user), usersBytes);
        QCOMPARE(namesIn(layout.outside), outside);
        QCOMPARE(namesIn(layout.reservedFolder), reserved);
        QCOMPARE(readAll(layout.reserved), QByteArray());
        QVERIFY(!QFileInfo::exists(QDir(layout.allowed).filePath(QStringLiteral("taken"))));
    }
    // Given the folders it writes in, the same command does what it says.
    Layout layout;
    QVERIFY(layout.make());
    const QStringList outside = namesIn(layout.outside);
    const QStringList reserved = namesIn(layout.reservedFolder);
    const Rules everything{{layout.allowed, layout.outside, layout.reservedFolder}, {}};
    const ToolProcess::Outcome outcome = run(layout.expand(command), &everything);
    QVERIFY2(outcome.succeeded(), qPrintable(outcome.text));
    QVERIFY(readAll(layout.user) != usersBytes || namesIn(layout.outside) != outside
            || namesIn(layout.reservedFolder) != reserved);
}

void TestToolConfinement::withoutRulesNothingIsWritten()
{
    Layout layout;
    QVERIFY(layout.make());
    bool confined = false;
    ToolProcess::Outcome outcome = run(layout.expand({"cp", "{source}", "{allowed}/copy"}), nullptr, &confined);
    QVERIFY2(!outcome.succeeded() && outcome.exited(), qPrintable(outcome.text));
    QVERIFY(confined);
    QCOMPARE(namesIn(layout.allowed), QStringList());
    outcome = run(layout.expand({"cp", "{source}", "/dev/null"}), nullptr);
    QVERIFY2(outcome.succeeded(), qPrintable(outcome.text));
}

// A name swapped for a hard link to the user's file: the rule would hold the
// user's file, so the run does not start.
void TestToolConfinement::fileWithOtherNamesIsNeverGiven()
{
    Layout layout;
    QVERIFY(layout.make());
    QVERIFY(QFile::remove(layout.reserved));
    QCOMPARE(::link(QFile::encodeName(layout.user).constData(), QFile::encodeName(layout.reserved).constData()), 0);
    const Rules rules{{layout.allowed}, {layout.reserved}};
    const ToolProcess::Outcome outcome = run(layout.expand({"cp", "{source}", "{reserved}"}), &rules);
    QCOMPARE(outcome.result, ToolProcess::Result::FailedToStart);
    QVERIFY2(outcome.text.contains(QStringLiteral("other names")), qPrintable(outcome.text));
    QCOMPARE(readAll(layout.user), usersBytes);
}

void TestToolConfinement::missingFileIsMadeForTheRunAndGoesUnwritten()
{
    Layout layout;
    QVERIFY(layout.make());
    const QString written = QDir(layout.reservedFolder).filePath(QStringLiteral("written.mkv"));
    const QString untouched = QDir(layout.reservedFolder).filePath(QStringLiteral("untouched.mkv"));
    const Rules rules{{}, {written, untouched}};
    const ToolProcess::Outcome outcome = run(layout.expand({"cp", "{source}", written}), &rules);
    QVERIFY2(outcome.succeeded(), qPrintable(outcome.text));
    QCOMPARE(readAll(written), sourceBytes);
    QVERIFY(!QFileInfo::exists(untouched));
}

// Run again under the stub, the test program meets a kernel of ABI 2 and
// builds its rules: a truncation by name of the user's file fails as
// Landlock refuses a write, while the tool still writes its own file.
void TestToolConfinement::truncationByNameBelowAbi3IsHeldBack()
{
    if (qEnvironmentVariableIsSet(stubAbiVariable)) {
        QCOMPARE(Platform::confinementAbi(), qEnvironmentVariableIntValue(stubAbiVariable));
        QCOMPARE(Platform::confinementLevel(), Platform::ConfinementLevel::Partial);
        Layout layout;
        QVERIFY(layout.make());
        const Rules rules{{layout.allowed}, {layout.reserved}};
        const ToolProcess::Outcome outcome = run(layout.expand({"{shorten}", "{user}"}), &rules);
        QVERIFY2(!outcome.succeeded() && outcome.exited(), qPrintable(outcome.text));
        QCOMPARE(readAll(layout.user), usersBytes);
        // The rules of ABI 2 stand as well: a write elsewhere is refused, the
        // reserved output taken.
        QVERIFY(!run(layout.expand({"cp", "{source}", "{user}"}), &rules).succeeded());
        QCOMPARE(readAll(layout.user), usersBytes);
        QVERIFY(run(layout.expand({"cp", "{source}", "{reserved}"}), &rules).succeeded());
        QCOMPARE(readAll(layout.reserved), sourceBytes);
        return;
    }
    const QString stub = qEnvironmentVariable("VIDRAX_LANDLOCK_STUB");
    QVERIFY2(QFileInfo(stub).isFile(), "VIDRAX_LANDLOCK_STUB names no stub library");
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_PRELOAD"), stub);
    environment.insert(QLatin1String(stubAbiVariable), QStringLiteral("2"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The folder program that runs this test.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("tst_toolconfinement"), QStringLiteral("truncationByNameBelowAbi3IsHeldBack")});
    QVERIFY(child.waitForFinished(TestTimeouts::ms(60000)));
    const QByteArray output = child.readAll();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
    QVERIFY2(output.contains("PASS   : TestToolConfinement::truncationByNameBelowAbi3IsHeldBack()"), output.constData());
}

QTEST_MAIN(TestToolConfinement)
#include "tst_toolconfinement.moc"
