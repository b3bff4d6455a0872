/*
 * Checks how program-relative paths, settings folders, executables and tool start commands are
 * worked out from the environment and the file system. One temporary tree is built before the
 * first test and shared by the rest, which look things up in it. Data rows name places in that
 * tree by short tokens, because its real path is known only at run time; expand() turns them into
 * paths just before a call or a comparison. The environment and the program folder belong to the
 * whole process, so they are saved before and put back after each row.
 */
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Tools live in folders on PATH; these tests lay out such folders and point
// PATH, the program folder and XDG_CONFIG_HOME at them.
class TestPaths : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void programFolderDefaultsToRunningProgram();
    void resolveProgramRelative_data();
    void resolveProgramRelative();
    void userSettingsFolder_data();
    void userSettingsFolder();
    void findExecutable_data();
    void findExecutable();
    void toolStart_data();
    void toolStart();

private:
    QString expand(QString text) const;
    void writeFile(const QString &path, QFile::Permissions permissions);

    // Holds the whole tree and deletes it on destruction. The tests share it, so a file added for
    // one row is seen by the later ones.
    QTemporaryDir m_root;
    QByteArray m_savedPath;
    QByteArray m_savedConfigHome;
    QByteArray m_savedHome;
};

const QFile::Permissions Executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                      | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
const QFile::Permissions Plain = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;

// The permissions are set explicitly after writing, so the umask of the machine has no say in
// them. A failed QVERIFY returns from this helper only; the caller carries on, with the test
// already marked as failed.
void TestPaths::writeFile(const QString &path, QFile::Permissions permissions)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/true\n");
    file.close();
    QVERIFY(file.setPermissions(permissions));
}

// $A and $B are tool folders (A first on PATH), $J holds a "java", $P is the
// program folder, $E an empty folder.
QString TestPaths::expand(QString text) const
{
    // Replaces each occurrence, so a PATH text such as "$A:$B" becomes two folders in one call.
    // Text without a token, the empty one included, comes back as it was.
    text.replace(QLatin1String("$A"), m_root.filePath("a"));
    text.replace(QLatin1String("$B"), m_root.filePath("b"));
    text.replace(QLatin1String("$J"), m_root.filePath("j"));
    text.replace(QLatin1String("$P"), m_root.filePath("program"));
    text.replace(QLatin1String("$E"), m_root.filePath("empty"));
    return text;
}

void TestPaths::initTestCase()
{
    QVERIFY(m_root.isValid());
    // "a/dirtool" is a folder named like a tool: folders carry execute bits too, so a lookup that
    // tests just those bits would accept it.
    for (const char *folder : {"a", "b", "j", "program", "program/tools", "empty", "a/dirtool"})
        QVERIFY(QDir(m_root.path()).mkpath(QString::fromLatin1(folder)));
    writeFile(expand("$A/tool"), Executable);
    writeFile(expand("$B/tool"), Executable);
    // The same name stands in both folders but can be run only in $B, so a search over "$A:$B" has
    // to go on past the first match.
    writeFile(expand("$A/plain"), Plain);
    writeFile(expand("$B/plain"), Executable);
    writeFile(expand("$A/owneronly"), QFile::ReadOwner | QFile::ExeOwner);
    writeFile(expand("$J/java"), Executable);
    writeFile(expand("$P/tools/x264"), Executable);
    writeFile(expand("$P/app.jar"), Plain);
    QVERIFY(QFile::link(expand("$A/tool"), expand("$A/link")));
    // The target $A/gone is not created, so this link leads nowhere.
    QVERIFY(QFile::link(expand("$A/gone"), expand("$A/dangling")));
}

// QtTest calls this before each data row, not just once per test function, and cleanup() after
// each one.
void TestPaths::init()
{
    m_savedPath = qgetenv("PATH");
    m_savedConfigHome = qgetenv("XDG_CONFIG_HOME");
    m_savedHome = qgetenv("HOME");
}

void TestPaths::cleanup()
{
    qputenv("PATH", m_savedPath);
    qputenv("XDG_CONFIG_HOME", m_savedConfigHome);
    qputenv("HOME", m_savedHome);
    // An empty folder brings back the default, the running program's own folder.
    Platform::setProgramFolder(QString());
}

void TestPaths::programFolderDefaultsToRunningProgram()
{
    QCOMPARE(Platform::programFolder(), QCoreApplication::applicationDirPath());
    // Set with a trailing slash, read back without it.
    Platform::setProgramFolder(expand("$P/"));
    QCOMPARE(Platform::programFolder(), expand("$P"));
    Platform::setProgramFolder(QString());
    QCOMPARE(Platform::programFolder(), QCoreApplication::applicationDirPath());
}

// Only a leading "./" or ".\" ties a path to the program folder. "tools/x264", "../x264" and
// ".x264" must come back untouched, although two of them begin with a dot as well.
void TestPaths::resolveProgramRelative_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("slash form") << "./tools/x264" << "$P/tools/x264";
    // Backslashes are turned into slashes, but ".exe" stays: dropping the suffix is left to
    // findExecutable().
    QTest::newRow("backslash form") << ".\\tools\\x264.exe" << "$P/tools/x264.exe";
    QTest::newRow("program folder itself") << "./" << "$P";
    QTest::newRow("leaving the folder") << "./../other" << "$P/../other";
    QTest::newRow("absolute is cleaned") << "/usr/./bin//ffmpeg" << "/usr/bin/ffmpeg";
    QTest::newRow("plain relative") << "tools/x264" << "tools/x264";
    QTest::newRow("parent relative") << "../x264" << "../x264";
    QTest::newRow("hidden name") << ".x264" << ".x264";
    QTest::newRow("empty") << "" << "";
}

void TestPaths::resolveProgramRelative()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    Platform::setProgramFolder(expand("$P"));
    QString wanted = expand(expected);
    // The result is expected in cleaned form, so "$P/../other" has to become "other" beside the
    // program folder before comparing. The remaining rows are compared as written, so that
    // cleaning here can't hide a difference.
    if (expected.startsWith(QLatin1String("$P/..")))
        wanted = QDir::cleanPath(wanted);
    QCOMPARE(Platform::resolveProgramRelative(path), wanted);
}

void TestPaths::userSettingsFolder_data()
{
    QTest::addColumn<QByteArray>("configHome");
    QTest::addColumn<QString>("programName");
    QTest::addColumn<QString>("expected");
    QTest::newRow("XDG_CONFIG_HOME set") << QByteArray("$E/cfg") << "Vidrax" << "$E/cfg/Vidrax";
    QTest::newRow("trailing slash") << QByteArray("$E/cfg/") << "Vidrax" << "$E/cfg/Vidrax";
    // A null array stands for a variable that isn't set, which is not the same as one set to empty
    // text.
    QTest::newRow("unset") << QByteArray() << "Vidrax" << "$E/home/.config/Vidrax";
    QTest::newRow("relative is ignored") << QByteArray("cfg") << "Vidrax" << "$E/home/.config/Vidrax";
    QTest::newRow("other program") << QByteArray("$E/cfg") << "framescope" << "$E/cfg/framescope";
}

void TestPaths::userSettingsFolder()
{
    QFETCH(QByteArray, configHome);
    QFETCH(QString, programName);
    QFETCH(QString, expected);
    // HOME is moved into the tree, so the fallback "$E/home/.config" doesn't depend on who runs
    // the test.
    qputenv("HOME", expand("$E/home").toLocal8Bit());
    if (configHome.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", expand(QString::fromLocal8Bit(configHome)).toLocal8Bit());
    QCOMPARE(Platform::userSettingsFolder(programName), expand(expected));
    QCOMPARE(Platform::logFolder(programName), expand(expected) + QStringLiteral("/log"));
}

// An empty expected path means that nothing was found. Rows for absolute or program-relative names
// mostly put the empty folder $E on PATH, so a hit can't have come from a PATH search.
void TestPaths::findExecutable_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("extraFolders");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    const QStringList none;
    const QString aThenB = QStringLiteral("$A:$B");
    QTest::newRow("first on PATH") << "tool" << none << aThenB << "$A/tool";
    QTest::newRow("PATH order") << "tool" << none << "$B:$A" << "$B/tool";
    QTest::newRow("extra folders first") << "tool" << QStringList{"$B"} << aThenB << "$B/tool";
    // "./tools" holds no token and reaches findExecutable() as it stands, which has to resolve it
    // against the program folder.
    QTest::newRow("program-relative extra folder") << "x264" << QStringList{"./tools"} << aThenB << "$P/tools/x264";
    QTest::newRow("exe suffix dropped") << "tool.exe" << none << aThenB << "$A/tool";
    QTest::newRow("upper-case suffix dropped") << "tool.EXE" << none << aThenB << "$A/tool";
    QTest::newRow("non-executable skipped") << "plain" << none << aThenB << "$B/plain";
    QTest::newRow("owner-only execute bit") << "owneronly" << none << aThenB << "$A/owneronly";
    QTest::newRow("folder never counts") << "dirtool" << none << aThenB << "";
    // The link's own path is returned, not that of the file it points to.
    QTest::newRow("link followed") << "link" << none << aThenB << "$A/link";
    QTest::newRow("dangling link") << "dangling" << none << aThenB << "";
    QTest::newRow("missing") << "nothing" << none << aThenB << "";
    // This text splits into "", "", "$B" and "". By Unix custom an empty entry means the current
    // folder, which must not be searched here.
    QTest::newRow("empty PATH entries skipped") << "tool" << none << "::$B:" << "$B/tool";
    QTest::newRow("empty PATH") << "tool" << none << "" << "";
    QTest::newRow("empty name") << "" << none << aThenB << "";
    QTest::newRow("absolute path") << "$B/plain" << none << "$E" << "$B/plain";
    QTest::newRow("absolute non-executable") << "$A/plain" << none << aThenB << "";
    QTest::newRow("absolute folder") << "$A/dirtool" << none << aThenB << "";
    // There is no file tool.exe in the tree, so the hit can come only from dropping the suffix.
    QTest::newRow("absolute with suffix") << "$A/tool.exe" << none << "$E" << "$A/tool";
    QTest::newRow("program-relative path") << "./tools/x264" << none << "$E" << "$P/tools/x264";
    QTest::newRow("program-relative Windows form") << ".\\tools\\x264.exe" << none << "$E" << "$P/tools/x264";
}

void TestPaths::findExecutable()
{
    QFETCH(QString, name);
    QFETCH(QStringList, extraFolders);
    QFETCH(QString, path);
    QFETCH(QString, expected);
    Platform::setProgramFolder(expand("$P"));
    qputenv("PATH", expand(path).toLocal8Bit());
    for (QString &folder : extraFolders)
        folder = expand(folder);
    QCOMPARE(Platform::findExecutable(expand(name), extraFolders), expand(expected));
}

// An empty program marks a tool that can't be started; start.isValid() must then be false and the
// arguments empty.
void TestPaths::toolStart_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("executable") << "$A/tool" << "$J" << "$A/tool" << QStringList();
    QTest::newRow("executable by name") << "tool.exe" << "$A" << "$A/tool" << QStringList();
    QTest::newRow("not executable") << "$A/plain" << "$J" << "" << QStringList();
    // The jar has no execute bit and needs none, since java is what gets started. $A holds no
    // java, so the search moves on to $J.
    QTest::newRow("jar through java") << "$P/app.jar" << "$A:$J" << "$J/java" << QStringList{"-jar", "$P/app.jar"};
    QTest::newRow("program-relative jar") << "./app.jar" << "$J" << "$J/java" << QStringList{"-jar", "$P/app.jar"};
    QTest::newRow("jar without java") << "$P/app.jar" << "$A:$B" << "" << QStringList();
    // java can be found here, yet a jar that doesn't exist must still give no start command.
    QTest::newRow("missing jar") << "$P/gone.jar" << "$J" << "" << QStringList();
}

void TestPaths::toolStart()
{
    QFETCH(QString, tool);
    QFETCH(QString, path);
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    Platform::setProgramFolder(expand("$P"));
    qputenv("PATH", expand(path).toLocal8Bit());
    const Platform::ToolStart start = Platform::toolStart(expand(tool));
    QCOMPARE(start.isValid(), !program.isEmpty());
    QCOMPARE(start.program, expand(program));
    for (QString &argument : arguments)
        argument = expand(argument);
    QCOMPARE(start.arguments, arguments);
}

QTEST_GUILESS_MAIN(TestPaths)
#include "tst_paths.moc"
