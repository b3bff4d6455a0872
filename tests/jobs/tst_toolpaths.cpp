/*
 * Checks how JobHandler turns the tool word at the start of a command into the full path of a
 * program, and what it reports when it can't. initTestCase, which QtTest runs first, fills a
 * temporary folder with small executable files and builds a table from tool words to paths. The
 * table-driven tests give that table to a fresh handler and look at the command it returns, or at
 * the empty result and the recorded error. The path helpers are tested without the table, and the
 * last test starts a whole chain and follows it through the handler's signals.
 */
#include "core/CommandText.h"
#include "jobs/execution/JobHandler.h"
#include "platform/Paths.h"
#include "support/FakeTool.h"
#include "support/MessageRecorder.h"
#include "support/TestTimeouts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString toolPathsQ(const QString &path)
{
    return CommandText::quote(path);
}

// Creates the parent folder if needed, then a tiny script with the owner's execute bit set. False
// means the file couldn't be opened or its permissions couldn't be set.
bool touchTool(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("#!/bin/true\n");
    file.close();
    return file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

} // namespace

class TestToolPaths : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void absoluteCall_data();
    void absoluteCall();
    void unresolvableTool_data();
    void unresolvableTool();
    void relativeToolPathFromProgramFolder();
    void shortPathsAreThePaths();
    void fakeChainWithUnresolvableHelperNeverStarts();

private:
    // Lives as long as the test object, so the paths in m_table stay valid for every test.
    QTemporaryDir m_tools;
    QHash<QString, QString> m_table;
};

void TestToolPaths::initTestCase()
{
    QVERIFY(m_tools.isValid());
    const QDir folder(m_tools.path());
    const QStringList files{"x264", "x264-10bit", "x264-9bit", "x265", "x265-16bit", "flaccl", "tool one",
                            "BDSup2Sub.JAR", "java"};
    for (const QString &name : files)
        QVERIFY(touchTool(folder.filePath(name)));
    // The entries for "FLACCL" and "gone" point at files that were not created. The 10-bit, 9-bit
    // and 16-bit variants exist as files but have no entry, so they have to be found by way of the
    // plain tool's path.
    m_table = {{"x264", folder.filePath("x264")},           {"x265", folder.filePath("x265")},
               {"flaccl", folder.filePath("flaccl")},       {"FLACCL", folder.filePath("missing")},
               {"tool", folder.filePath("tool one")},       {"bdsup2sub", folder.filePath("BDSup2Sub.JAR")},
               {"java", folder.filePath("java")},           {"gone", folder.filePath("not there")},
               {"MP4Box", folder.filePath("x264")}};
}

void TestToolPaths::absoluteCall_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("arguments"); // program first; %1 the tool folder

    QTest::newRow("plain") << "x264 --crf 20 -o \"a b.264\" -"
                           << QStringList{"%1/x264", "--crf", "20", "-o", "a b.264", "-"};
    // Only the leading word is the program; the same word later stays an argument.
    QTest::newRow("tool word twice") << "x264 --output x264 x264 "
                                     << QStringList{"%1/x264", "--output", "x264", "x264"};
    QTest::newRow("10-bit variant beside x264") << "x264-10bit --crf 18 -"
                                                << QStringList{"%1/x264-10bit", "--crf", "18", "-"};
    QTest::newRow("9-bit variant") << "x264-9bit -" << QStringList{"%1/x264-9bit", "-"};
    QTest::newRow("16-bit x265") << "x265-16bit -" << QStringList{"%1/x265-16bit", "-"};
    // The table's own FLACCL entry leads to a missing file, so this row passes only if the entry
    // for flaccl is used instead.
    QTest::newRow("FLACCL looked up as flaccl") << "FLACCL -o x.flac -" << QStringList{"%1/flaccl", "-o", "x.flac", "-"};
    QTest::newRow("flaccl unchanged") << "flaccl -" << QStringList{"%1/flaccl", "-"};
    // The path holds a blank, so the returned command must quote it or it would parse as two
    // words.
    QTest::newRow("path with a blank") << "tool -v" << QStringList{"%1/tool one", "-v"};
    // A jar runs through java, java itself by its path.
    QTest::newRow("jar through java") << "bdsup2sub -o \"x.sub\" \"y.sup\""
                                      << QStringList{"%1/java", "-jar", "%1/BDSup2Sub.JAR", "-o", "x.sub", "y.sup"};
    // The four words up to PIPE_PLACEHOLDER are dropped and x264 becomes the program.
    QTest::newRow("named pipe prefix goes") << "NamedPipe -b 10 PIPE_PLACEHOLDER x264 --demuxer y4m -"
                                            << QStringList{"%1/x264", "--demuxer", "y4m", "-"};
}

void TestToolPaths::absoluteCall()
{
    QFETCH(QString, command);
    QFETCH(QStringList, arguments);
    JobHandler handler(nullptr, QString(), false);
    // absoluteCall gets just the command text, so the table must be in the current job before the
    // call.
    handler.currentJob().setTools(m_table);
    const QString result = handler.absoluteCall(command);
    QVERIFY(!result.isEmpty());
    QString problem;
    // The result is parsed again and compared word by word, which leaves the handler free in how
    // it quotes.
    const CommandText::Command parsed = CommandText::parse(result, &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    for (QString &argument : arguments)
        argument.replace(QStringLiteral("%1"), m_tools.path());
    QCOMPARE(QStringList{parsed.program} + parsed.arguments, arguments);
}

void TestToolPaths::unresolvableTool_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("error"); // %1 the tool folder

    // A word outside the table is an error even where the system has such a program on its search
    // path.
    QTest::newRow("unknown tool") << "rm -rf /" << "Couldn't find an absolute path for rm";
    // A full path is no way round the table either, and the message repeats the word with its
    // quotes.
    QTest::newRow("quoted program") << "\"/bin/rm\" -rf x" << "Couldn't find an absolute path for \"/bin/rm\"";
    QTest::newRow("tool file missing") << "gone -v" << "%1/not there doesn't exist!";
    // Upper-case FLACCL is looked up as flaccl, but this mixed spelling is not.
    QTest::newRow("table entry of another case missing") << "FLACcl -" << "Couldn't find an absolute path for FLACcl";
    QTest::newRow("empty") << "   " << " MainCall is empty!";
}

void TestToolPaths::unresolvableTool()
{
    QFETCH(QString, command);
    QFETCH(QString, error);
    JobHandler handler(nullptr, QString(), false);
    handler.currentJob().setTools(m_table);
    // Set up before the call so that the error it reports is recorded.
    MessageRecorder messages;
    QCOMPARE(handler.absoluteCall(command), QString());
    QVERIFY2(messages.contains(ERROR, error.replace(QStringLiteral("%1"), m_tools.path())),
             qPrintable(messages.texts(ERROR).join('\n')));
}

void TestToolPaths::relativeToolPathFromProgramFolder()
{
    // The path is changed in place. A leading "./" is resolved against the program's folder, not
    // the current one; the backslash form gives the same kind of result, and an absolute path
    // stays as it is.
    QString path = QStringLiteral("./tools/x");
    JobHandler::makeToolPathAbsolute(path);
    QCOMPARE(path, QDir(Platform::programFolder()).filePath(QStringLiteral("tools/x")));
    path = QStringLiteral(".\\tools\\y");
    JobHandler::makeToolPathAbsolute(path);
    QCOMPARE(path, QDir(Platform::programFolder()).filePath(QStringLiteral("tools/y")));
    path = QStringLiteral("/usr/bin/z");
    JobHandler::makeToolPathAbsolute(path);
    QCOMPARE(path, QStringLiteral("/usr/bin/z"));
}

void TestToolPaths::shortPathsAreThePaths()
{
    QString call = QStringLiteral("MP4Box -add \"/a b/v.264\" -add \"/c/a.m4a\" -new \"/o/x.mp4\"");
    // The call is passed by reference, so a copy is kept to show that success leaves it unchanged,
    // including the path with a blank.
    const QString before = call;
    QVERIFY(JobHandler::shortenPathOfInputFiles(call));
    QCOMPARE(call, before);
}

// A helper whose tool the table lacks fails the sub-job before any process
// starts: the main tool never reads an empty input.
void TestToolPaths::fakeChainWithUnresolvableHelperNeverStarts()
{
    QTemporaryDir dir;
    // If this tool ran, it would write the file named after -o, so the missing output at the end
    // is a second proof that it did not.
    FakeTool main(QStringLiteral("vidraxmain"), QStringLiteral("stdin\nwrite {after:-o} 80K\nexit 0\n"));
    VERIFY_FAKE_TOOL(main);
    JobHandler handler(nullptr, QString(), false);
    // Connected before start, so a finish reported while start is still running is counted too.
    QSignalSpy finished(&handler, &JobHandler::finished);
    QStringList texts;
    QList<JobState> states;
    QObject::connect(&handler, &JobHandler::update, &handler, [&](const QString &, const QString &text, JobState state) {
        texts << text;
        states << state;
    });
    Job job;
    job.setId(QStringLiteral("P_01_video"));
    job.setState(JobState::WAITING);
    const QString output = dir.filePath(QStringLiteral("o.bin"));
    // The unknown helper stands first and the main tool has a table entry, so the helper alone can
    // make the chain fail.
    job.setCall(QStringLiteral("vidraxunknown -i x | vidraxmain -o %1 -").arg(toolPathsQ(output)));
    job.setSubJobOutput(output);
    job.setTempPath(dir.path());
    job.setTools({{QStringLiteral("vidraxmain"), main.path()}});
    handler.setJob({job});
    handler.start();
    // The count is checked first because wait looks for a new signal and would time out if
    // finished had already come.
    QVERIFY(finished.count() > 0 || finished.wait(TestTimeouts::ms(10000)));
    QVERIFY2(texts.contains(QStringLiteral("-1 ### set absolute paths crashed,...")), qPrintable(texts.join('|')));
    // Earlier updates may carry other states; the last one has to be the crash.
    QCOMPARE(states.last(), CRASHED);
    QCOMPARE(main.invocations().size(), 0);
    QVERIFY(!QFileInfo::exists(output));
}

// The core application this sets up gives the signal spy an event loop to wait in, without needing
// a display.
QTEST_GUILESS_MAIN(TestToolPaths)
#include "tst_toolpaths.moc"
