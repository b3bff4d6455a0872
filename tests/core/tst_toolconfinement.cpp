// A confined tool reads what it likes but writes only beneath the folders it
// was given and into the files it was given, and so does whatever it starts:
// it can't create, write over, truncate, move, link or remove anything
// elsewhere. Each refused command is run unconfined as well, on a fresh copy
// of the same folders, to show that it is the confinement that stops it. The
// tools are the system's coreutils and sh.
#include "core/process/ToolProcess.h"
#include "support/TestFiles.h"
#include "support/TestTimeouts.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QByteArray usersBytes("the user's own file, not to be touched\n");
const QByteArray sourceBytes("what the tool copies\n");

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

    bool make()
    {
        allowed = dir.filePath(QStringLiteral("allowed"));
        outside = dir.filePath(QStringLiteral("outside"));
        reservedFolder = dir.filePath(QStringLiteral("reserved"));
        reserved = QDir(reservedFolder).filePath(QStringLiteral("result.mkv"));
        user = QDir(outside).filePath(QStringLiteral("holiday.mkv"));
        source = QDir(outside).filePath(QStringLiteral("source.bin"));
        return dir.isValid() && QDir().mkpath(allowed) && QDir().mkpath(outside) && QDir().mkpath(reservedFolder)
               && writeFile(user, usersBytes) && writeFile(source, sourceBytes) && writeFile(reserved, QByteArray());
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
                .replace(QStringLiteral("{source}"), source);
            arguments << argument;
        }
        return arguments;
    }
};

ToolProcess::Outcome run(const QStringList &command, const Layout *confinedTo)
{
    ToolProcess process;
    const QString program = QStandardPaths::findExecutable(command.first());
    process.setCommand(program, command.mid(1));
    process.setCollectOutput(true);
    if (confinedTo)
        process.setWriteConfinement({confinedTo->allowed}, {confinedTo->reserved});
    QSignalSpy finished(&process, &ToolProcess::finished);
    if (!process.start() || !finished.wait(TestTimeouts::ms(20000)))
        return ToolProcess::Outcome{ToolProcess::Result::TimedOut, -1, QStringLiteral("no end"), 0};
    if (confinedTo && !process.ranConfined())
        return ToolProcess::Outcome{ToolProcess::Result::FailedToStart, -1, QStringLiteral("not confined"), 0};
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
    const ToolProcess::Outcome outcome = run(layout.expand(command), &layout);
    QVERIFY2(outcome.succeeded(), qPrintable(outcome.text));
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
        const ToolProcess::Outcome outcome = run(layout.expand(command), &layout);
        QVERIFY2(!outcome.succeeded() && outcome.exited(), qPrintable(outcome.text));
        QCOMPARE(readAll(layout.user), usersBytes);
        QCOMPARE(namesIn(layout.outside), outside);
        QCOMPARE(namesIn(layout.reservedFolder), reserved);
        QCOMPARE(readAll(layout.reserved), QByteArray());
        QVERIFY(!QFileInfo::exists(QDir(layout.allowed).filePath(QStringLiteral("taken"))));
    }
    // Unconfined, the same command does what it says.
    Layout layout;
    QVERIFY(layout.make());
    const QStringList outside = namesIn(layout.outside);
    const QStringList reserved = namesIn(layout.reservedFolder);
    const ToolProcess::Outcome outcome = run(layout.expand(command), nullptr);
    QVERIFY2(outcome.succeeded(), qPrintable(outcome.text));
    QVERIFY(readAll(layout.user) != usersBytes || namesIn(layout.outside) != outside
            || namesIn(layout.reservedFolder) != reserved);
}

QTEST_MAIN(TestToolConfinement)
#include "tst_toolconfinement.moc"
