/*
 * Feeds made-up command lines to the start-up argument scan and checks what comes back: the two
 * style flags, inputs, global profile, add mode, debug level, unknown options and the lines
 * reported on the way. Table rows hold short names; helper methods turn them into the real paths
 * of a temporary folder just before the comparison. That folder is also the working folder for the
 * whole run, because the scan resolves relative names against it and looks there for files whose
 * names begin with a dash. Reported lines arrive through a sink that appends to one shared list,
 * which is emptied before each row so that rows stay independent.
 */
#include "app/startup/CommandLine.h"
#include "app/startup/StartupOutput.h"

#include <QTemporaryDir>
#include <QtTest>

#include <vector>

namespace {

// argv as the program receives it: "Vidrax" first, each argument UTF-8.
class Arguments
{
public:
    explicit Arguments(const QStringList &arguments)
    {
        // The program's own name takes index 0, so the arguments under test start at index 1, as
        // in a real argv.
        m_bytes << QByteArrayLiteral("Vidrax");
        for (const QString &argument : arguments)
            m_bytes << argument.toUtf8();
        // Pointers are taken in a second pass, once the list has its final size. data() gives each
        // byte array a writable buffer of its own, and that buffer must stay untouched for as long
        // as the pointer is in use.
        for (QByteArray &bytes : m_bytes)
            m_pointers.push_back(bytes.data());
        // C and C++ promise that argv[argc] is null, so the terminator is stored as well.
        m_pointers.push_back(nullptr);
    }
    // The terminator is not counted: for one argument "a.mkv" the vector holds "Vidrax", "a.mkv"
    // and null, so size 3 gives argc 2.
    int argc() const { return static_cast<int>(m_pointers.size()) - 1; }
    char **argv() { return m_pointers.data(); }

private:
    // Owns the characters that m_pointers points into; changing an entry after construction could
    // leave a pointer dangling.
    QList<QByteArray> m_bytes;
    std::vector<char *> m_pointers;
};

} // namespace

// The slots share one temporary folder, one working folder and one line list, so a new test must
// not change the working folder or replace the sink without putting it back.
class TestCommandLine : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Absolute path of the empty "profile.xml" in m_dir, set in initTestCase(); the tables can't
    // name it because it differs from run to run.
    QString m_existing;
    QString m_previousFolder;
    // Lines the sink received since the last init(), in the order they were reported.
    QStringList m_lines;

    // "EXISTING" in a table stands for a global profile file that exists.
    QStringList withExisting(QStringList texts) const
    {
        // Replaces the word inside longer texts too, so "Got global profile 'EXISTING' from
        // command line." works as well as a bare "EXISTING". The list is a copy, which leaves the
        // row's data alone.
        texts.replaceInStrings(QStringLiteral("EXISTING"), m_existing);
        return texts;
    }

    // Inputs as the scan hands them on: a relative name is in the working
    // folder of the test.
    QStringList inWorkingFolder(QStringList names) const
    {
        for (QString &name : names) {
            // Absolute names pass unchanged, so withExisting() has to run first: a bare "EXISTING"
            // would otherwise get the folder put in front and then the full path inside it.
            if (!name.startsWith(QLatin1Char('/')))
                name = m_dir.path() + QLatin1Char('/') + name;
        }
        return names;
    }

    // The same for the names a " found inputs: " line lists.
    QStringList linesInWorkingFolder(QStringList lines) const
    {
        static const QString found = QStringLiteral(" found inputs: ");
        for (QString &line : lines) {
            // With the folder /t, " found inputs: a.mkv, b.mkv" becomes " found inputs: /t/a.mkv,
            // /t/b.mkv". The names are split at comma and blank, so a row's input name must not
            // contain that pair.
            if (line.startsWith(found))
                line = found + inWorkingFolder(line.mid(found.size()).split(QStringLiteral(", "))).join(QStringLiteral(", "));
        }
        return lines;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_existing = m_dir.filePath(QStringLiteral("profile.xml"));
        QFile file(m_existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Opening for writing is enough to create these empty files. One looks like an unknown
        // option, the other has exactly the name of a real one; dashArguments() needs both to
        // exist.
        for (const char *name : {"-odd.mkv", "-global"}) {
            QFile dashed(m_dir.filePath(QLatin1String(name)));
            QVERIFY(dashed.open(QIODevice::WriteOnly));
        }
        // Remembered before the change below, so that cleanupTestCase() can go back.
        m_previousFolder = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_dir.path()));
        setStartupLineSink([this](const QString &line) { m_lines << line; });
    }

    void cleanupTestCase()
    {
        // The sink captured this object, so it is removed before the object goes away.
        setStartupLineSink({});
        QDir::setCurrent(m_previousFolder);
    }

    // Qt Test calls this before each data row, not just once per test function.
    void init() { m_lines.clear(); }

    void scan_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("styleGiven");
        QTest::addColumn<bool>("styleSheetGiven");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QString>("globalProfile");
        QTest::addColumn<QString>("autoAdd");
        QTest::addColumn<int>("debugLevel");
        QTest::addColumn<QStringList>("lines");

        const QStringList none;
        // The autoAdd line is expected even with an empty mode, while no inputs line appears for
        // an empty list.
        QTest::newRow("no arguments") << none << false << false << none << QString() << QString() << 0
                                      << QStringList{QStringLiteral(" found autoAdd: ")};
        QTest::newRow("inputs around a debug level")
            << QStringList{"a.mkv", "-debugLevel", "5", "b.mkv"} << false << false << QStringList{"a.mkv", "b.mkv"}
            << QString() << QString() << 5
            << QStringList{" found inputs: a.mkv, b.mkv", " found autoAdd: "};
        QTest::newRow("addStart and one input")
            << QStringList{"-autoAdd", "addStart", "x.mkv"} << false << false << QStringList{"x.mkv"} << QString()
            << QStringLiteral("addStart") << 0 << QStringList{" found inputs: x.mkv", " found autoAdd: addStart"};
        QTest::newRow("add") << QStringList{"-autoAdd", "add"} << false << false << none << QString()
                             << QStringLiteral("add") << 0 << QStringList{" found autoAdd: add"};
        // The "ignored" line takes the place of the "found" line; the mode itself comes back
        // empty.
        QTest::newRow("unknown add mode dropped") << QStringList{"-autoAdd", "foo"} << false << false << none
                                                  << QString() << QString() << 0
                                                  << QStringList{" ignored autoAdd: foo"};
        QTest::newRow("add mode compared exactly") << QStringList{"-autoAdd", "Add"} << false << false << none
                                                   << QString() << QString() << 0
                                                   << QStringList{" ignored autoAdd: Add"};
        QTest::newRow("add mode trimmed") << QStringList{"-autoAdd", " add "} << false << false << none
                                          << QString() << QStringLiteral("add") << 0
                                          << QStringList{" found autoAdd: add"};
        QTest::newRow("autoAdd without value") << QStringList{"x.mkv", "-autoAdd"} << false << false
                                               << QStringList{"x.mkv"} << QString() << QString() << 0
                                               << QStringList{" found inputs: x.mkv", " found autoAdd: "};
        // The first -global uses up its value though that file is missing: the path becomes
        // neither profile nor input, and the second -global still counts.
        QTest::newRow("missing profile passed over")
            << QStringList{"-global", "/nonexistent/missing.xml", "-global", "EXISTING"} << false << false << none
            << QStringLiteral("EXISTING") << QString() << 0
            << QStringList{"Got global profile 'EXISTING' from command line.", " found globalProfile: EXISTING",
                           " found autoAdd: "};
        QTest::newRow("option matched by prefix") << QStringList{"-globalProfile", "EXISTING"} << false << false
                                                  << none << QStringLiteral("EXISTING") << QString() << 0
                                                  << QStringList{"Got global profile 'EXISTING' from command line.",
                                                                 " found globalProfile: EXISTING",
                                                                 " found autoAdd: "};
        // As an unknown option takes no value, the path after it ends up as an input rather than
        // as the profile.
        QTest::newRow("options are case-sensitive")
            << QStringList{"-Global", "EXISTING"} << false << false << QStringList{"EXISTING"} << QString()
            << QString() << 0
            << QStringList{"Unknown option '-Global' is ignored (no file of that name exists either; put '--' "
                           "before names that begin with '-').",
                           " found inputs: EXISTING", " found autoAdd: "};
        QTest::newRow("style and style sheet") << QStringList{"-style", "fusion", "-stylesheet", "my.qss"} << true
                                               << true << none << QString() << QString() << 0
                                               << QStringList{" found autoAdd: "};
        // -style takes whatever follows as its value, even another option's name, so the style
        // sheet flag stays false.
        QTest::newRow("style swallows the style sheet option")
            << QStringList{"-style", "-stylesheet"} << true << false << none << QString() << QString() << 0
            << QStringList{" found autoAdd: "};
        QTest::newRow("bad debug level") << QStringList{"-debugLevel", "abc"} << false << false << none << QString()
                                         << QString() << 0 << QStringList{" found autoAdd: "};
        // One above the largest 32-bit int, 2147483647; the level stays 0 instead of wrapping to a
        // negative number.
        QTest::newRow("debug level out of range")
            << QStringList{"-debugLevel", "2147483648"} << false << false << none << QString() << QString() << 0
            << QStringList{" found autoAdd: "};
        // A leading dash does not stop "-3" from being read as the option's value.
        QTest::newRow("negative debug level") << QStringList{"-debugLevel", "-3"} << false << false << none
                                              << QString() << QString() << -3 << QStringList{" found autoAdd: "};
        QTest::newRow("a name holding the list separator is one input")
            << QStringList{"trap :*: decoy.mkv"} << false << false << QStringList{"trap :*: decoy.mkv"} << QString()
            << QString() << 0 << QStringList{" found inputs: trap :*: decoy.mkv", " found autoAdd: "};
        QTest::newRow("unicode input") << QStringList{"/tmp/Ärger 1.mkv"} << false << false
                                       << QStringList{"/tmp/Ärger 1.mkv"} << QString() << QString() << 0
                                       << QStringList{" found inputs: /tmp/Ärger 1.mkv", " found autoAdd: "};
    }

    void scan()
    {
        QFETCH(QStringList, arguments);
        Arguments argv(withExisting(arguments));
        bool styleGiven = false;
        bool styleSheetGiven = false;
        QStringList scanned;
        QString profile;
        QString autoAdd;
        int debugLevel = 0;
        // The variables start out as false, 0 and empty, the results expected by rows that don't
        // give the option.
        parseEarlyArguments(argv.argc(), argv.argv(), styleGiven, styleSheetGiven, scanned, profile, autoAdd,
                            debugLevel);

        QTEST(styleGiven, "styleGiven");
        QTEST(styleSheetGiven, "styleSheetGiven");
        QFETCH(QStringList, inputs);
        QCOMPARE(scanned, inWorkingFolder(withExisting(inputs)));
        QFETCH(QString, globalProfile);
        QCOMPARE(profile, withExisting({globalProfile}).first());
        QTEST(autoAdd, "autoAdd");
        QTEST(debugLevel, "debugLevel");
        QFETCH(QStringList, lines);
        // Compares the whole list, so an extra, missing or reordered line fails the row.
        QCOMPARE(m_lines, linesInWorkingFolder(withExisting(lines)));
    }

    // An input is meant from the folder the program was started in, whatever
    // folder a tool or the program's own "./" rule would later read it from.
    void relativeNamesAreMadeAbsolute_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("received");
        const QString here = m_dir.path();
        const QString parent = QFileInfo(here).absolutePath();
        QTest::newRow("bare name") << "clip.mp4" << here + "/clip.mp4";
        QTest::newRow("dot slash") << "./clip.mp4" << here + "/clip.mp4";
        QTest::newRow("parent folder") << "../x/clip.mp4" << parent + "/x/clip.mp4";
        // No folder "a" exists here, so the path is expected to be tidied as text, without asking
        // the file system.
        QTest::newRow("doubled slash and dot dot") << "a//b/../clip.mp4" << here + "/a/clip.mp4";
        QTest::newRow("folder with trailing slash") << "DVD/" << here + "/DVD";
        QTest::newRow("absolute stays") << "/m/clip.mp4" << "/m/clip.mp4";
        QTest::newRow("blank in the name") << "my clip.mp4" << here + "/my clip.mp4";
    }

    void relativeNamesAreMadeAbsolute()
    {
        QFETCH(QString, given);
        QFETCH(QString, received);
        // The leading "--" makes the name an input whatever it looks like.
        Arguments argv({QStringLiteral("--"), given});
        QCOMPARE(parseInputArguments(argv.argc(), argv.argv()), QStringList{received});
    }

    void programPathIsNeverAnInput()
    {
        // Here argc is 1 and argv holds just "Vidrax", which must not be returned.
        Arguments argv({});
        QVERIFY(parseInputArguments(argv.argc(), argv.argv()).isEmpty());
    }

    // Arguments beginning with "-" in the working folder, which holds the
    // files "-odd.mkv" and "-global".
    void dashArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<int>("debugLevel");
        QTest::addColumn<QString>("globalProfile");
        QTest::addColumn<QStringList>("unknown");

        const QStringList none;
        QTest::newRow("existing file is an input")
            << QStringList{"-odd.mkv", "next.mkv"} << QStringList{"-odd.mkv", "next.mkv"} << 0 << QString() << none;
        // Just the first "--" is a marker; the second one is an input, and "-debugLevel" "4" after
        // it leaves the level at 0.
        QTest::newRow("after -- everything is an input")
            << QStringList{"a.mkv", "--", "-missing.mkv", "-debugLevel", "4", "--"}
            << QStringList{"a.mkv", "-missing.mkv", "-debugLevel", "4", "--"} << 0 << QString() << none;
        QTest::newRow("options before -- still count")
            << QStringList{"-debugLevel", "2", "--", "-odd.mkv"} << QStringList{"-odd.mkv"} << 2 << QString()
            << none;
        // "-bogus" leaves "a.mkv" as an input, and "-missing.mkv" counts as unknown because no
        // such file exists.
        QTest::newRow("unknown option takes no value")
            << QStringList{"-bogus", "a.mkv", "-missing.mkv"} << QStringList{"a.mkv"} << 0 << QString()
            << QStringList{"-bogus", "-missing.mkv"};
        QTest::newRow("a lone dash is unknown") << QStringList{"-", "a.mkv"} << QStringList{"a.mkv"} << 0
                                                << QString() << QStringList{"-"};
        // Three shapes of option: "-platform" takes the next argument, "-reverse" takes none, and
        // "-qwindowtitle=x" carries its value itself.
        QTest::newRow("Qt's options keep their values")
            << QStringList{"-platform", "offscreen", "-reverse", "a.mkv", "-qwindowtitle=x", "b.mkv"}
            << QStringList{"a.mkv", "b.mkv"} << 0 << QString() << none;
        QTest::newRow("an option's exact name beats a file of that name")
            << QStringList{"-global", "EXISTING", "-odd.mkv"} << QStringList{"-odd.mkv"} << 0
            << QStringLiteral("EXISTING") << none;
        // "-odd.mkv" exists, yet it is used up as the level's value; being no number, it leaves
        // the level at 0.
        QTest::newRow("an option's value is never an input")
            << QStringList{"-debugLevel", "-odd.mkv", "x.mkv"} << QStringList{"x.mkv"} << 0 << QString() << none;
    }

    void dashArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, unknown);
        Arguments argv(withExisting(arguments));
        bool styleGiven = false;
        bool styleSheetGiven = false;
        QStringList scanned;
        QString profile;
        QString autoAdd;
        int debugLevel = 0;
        parseEarlyArguments(argv.argc(), argv.argv(), styleGiven, styleSheetGiven, scanned, profile, autoAdd,
                            debugLevel);

        QFETCH(QStringList, inputs);
        QCOMPARE(scanned, inWorkingFolder(inputs));
        QTEST(debugLevel, "debugLevel");
        QFETCH(QString, globalProfile);
        // A non-empty entry in this column just means that the existing profile is expected.
        QCOMPARE(profile, globalProfile.isEmpty() ? QString() : m_existing);
        QCOMPARE(unknownOptions(argv.argc(), argv.argv()), unknown);
        // Each unknown option gets its own console line, naming it.
        const QStringList reported = m_lines.filter(QStringLiteral("Unknown option"));
        // Must come before the loop: a failed comparison leaves the function, so reported.at(i)
        // can't run past the end. It also shows that the two calls above together report each
        // unknown option once.
        QCOMPARE(reported.size(), unknown.size());
        for (int i = 0; i < unknown.size(); ++i)
            QVERIFY2(reported.at(i).startsWith(QStringLiteral("Unknown option '%1' is ignored").arg(unknown.at(i))),
                     qPrintable(reported.at(i)));
    }
};

// Needs no display, as the macro creates a QCoreApplication. The test's own command line goes to
// Qt Test; the scan sees just what Arguments builds.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
