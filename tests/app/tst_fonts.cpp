/*
 * Runs the font handler against throwaway folders and checks which font and cache folders appear
 * on disk, what is recorded in the start-up settings and the global model, and which messages come
 * out. Each test prepares folders, settings or a local.conf, builds a Run, calls
 * handleFontsFolder() and compares the results. What the handler is meant to find has to be in
 * place before that call. The credential store and the line sink are installed once for the whole
 * class, while folders and recorded messages are renewed before each test.
 */
#include "StartupTestSupport.h"
#include "app/startup/FontHandler.h"
#include "app/startup/LocalConfHandler.h"
#include "app/startup/StartUpSettings.h"
#include "app/startup/StartupOutput.h"
#include "core/models/GlobalDataModel.h"
#include "platform/MemoryCredentialStore.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include <memory>

namespace {

// The second dir entry sits inside an XML comment, yet the template test expects it to be filled
// in as well, since its QString::replace() changes every occurrence. Replacement therefore works
// on the text, not on parsed elements.
const QByteArray portableConf = "<?xml version=\"1.0\"?>\n<fontconfig>\n"
                                "  <dir>APPDATA/VidraxFonts</dir>\n"
                                "  <cachedir>APPDATA/fontconfig/cache</cachedir>\n"
                                "  <!-- <dir>APPDATA/VidraxFonts</dir> again -->\n"
                                "</fontconfig>\n";

} // namespace

// The fonts and font cache folders below the settings folder, and the
// fontconfig file that names them.
class TestFonts : public QObject
{
    Q_OBJECT

private:
    StartupFolders m_folders;
    QString m_program;
    QString m_settings;
    // Registered by address for the whole class, so it has to stay alive until cleanupTestCase()
    // withdraws it.
    Platform::MemoryCredentialStore m_store;
    MessageRecorder m_messages;

    QString path(const QString &name) const { return m_folders.path(name); }
    // Matches by prefix, so the variable end of a message, such as a path, does not matter. A null
    // prefix matches every text, which is how the tests count all popups.
    int countMessages(MessageTypes type, const QString &start) const
    {
        int count = 0;
        for (const QString &text : m_messages.texts(type)) {
            if (text.startsWith(start))
                ++count;
        }
        return count;
    }

    // Everything one start-up needs. The handler is built in the constructor body, after the
    // objects it is given, and as the last member it is destroyed before them.
    struct Run
    {
        StartUpSettings settings;
        QTime clock;
        GlobalDataModel model;
        std::unique_ptr<FontHandler> handler;
        explicit Run(const QString &home) { handler.reset(new FontHandler(nullptr, settings, &model, clock, home)); }
    };

private slots:
    void initTestCase()
    {
        Platform::setCredentialStore(&m_store);
        setStartupLineSink([](const QString &) {});
    }

    // Undoes the process-wide set-up. The store must be withdrawn here because m_store dies with
    // the test object.
    void cleanupTestCase()
    {
        setStartupLineSink({});
        Platform::setCredentialStore(nullptr);
        setApplicationFolders(QString(), QString());
    }

    // Qt Test calls this before each test and also before each data row. The second row of
    // configuredFontsFolder() depends on that: the folder made by the first row must be gone.
    void init()
    {
        QVERIFY(m_folders.create());
        m_program = m_folders.program;
        m_settings = path(QStringLiteral("settings"));
        QVERIFY(QDir().mkpath(m_settings));
        m_messages.clear();
    }

    void defaultFoldersCreatedAndRecorded()
    {
        Run run(m_settings);
        run.handler->handleFontsFolder();
        const QString fonts = m_settings + QStringLiteral("/fonts");
        const QString cache = m_settings + QStringLiteral("/fontconfig/cache");
        QVERIFY(QFileInfo(fonts).isDir());
        QVERIFY(QFileInfo(cache).isDir());
        QCOMPARE(run.settings.customFontsPath, fonts);
        QCOMPARE(run.settings.customFontCache, cache);
        QCOMPARE(run.model.getString(QStringLiteral("customFontPath")), fonts);
        QCOMPARE(run.model.getString(QStringLiteral("customFontCache")), cache);
        // No local.conf anywhere: only the closing trace, once.
        QCOMPARE(countMessages(INFO, QStringLiteral(" finished checking fonts")), 1);
    }

    // A home of ./settings is resolved against the program folder: the fonts folder appears on
    // disk in the program folder's settings/fonts, while the model keeps the short form
    // ./settings/fonts.
    void foldersInsideTheProgramFolderStoredRelative()
    {
        const QString settings = m_program + QStringLiteral("/settings");
        QVERIFY(QDir().mkpath(settings));
        Run run(QStringLiteral("./settings"));
        run.handler->handleFontsFolder();
        QCOMPARE(run.model.getString(QStringLiteral("customFontPath")), QStringLiteral("./settings/fonts"));
        QCOMPARE(run.model.getString(QStringLiteral("customFontCache")),
                 QStringLiteral("./settings/fontconfig/cache"));
        QVERIFY(QFileInfo(settings + QStringLiteral("/fonts")).isDir());
    }

    void configuredFontsFolder_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::newRow("existing one kept") << true;
        QTest::newRow("missing one replaced by the default") << false;
    }

    void configuredFontsFolder()
    {
        QFETCH(bool, exists);
        const QString configured = path(QStringLiteral("myfonts"));
        if (exists)
            QVERIFY(QDir().mkpath(configured));
        Run run(m_settings);
        // The leading blank has to be trimmed, because the value expected afterwards is the bare
        // path.
        run.settings.customFontsPath = QStringLiteral(" ") + configured;
        run.handler->handleFontsFolder();
        const QString expected = exists ? configured : m_settings + QStringLiteral("/fonts");
        QCOMPARE(run.settings.customFontsPath, expected);
        QCOMPARE(QFileInfo::exists(m_settings + QStringLiteral("/fonts")), !exists);
        // A missing folder from the settings must not be created, unlike a missing folder named in
        // local.conf, which localConfEntries() expects to appear.
        QVERIFY(!QFileInfo::exists(configured) || exists);
    }

    // The parent level already exists and holds a file, so adding the cache level must leave that
    // file alone.
    void onlyTheMissingCacheLevelCreated()
    {
        QVERIFY(QDir().mkpath(m_settings + QStringLiteral("/fontconfig")));
        QVERIFY(writeFile(m_settings + QStringLiteral("/fontconfig/keep.txt"), "x"));
        Run run(m_settings);
        run.handler->handleFontsFolder();
        QVERIFY(QFileInfo(m_settings + QStringLiteral("/fontconfig/cache")).isDir());
        QVERIFY(QFileInfo::exists(m_settings + QStringLiteral("/fontconfig/keep.txt")));
    }

    void existingConfiguredCacheUsed()
    {
        const QString cache = path(QStringLiteral("mycache"));
        QVERIFY(QDir().mkpath(cache));
        Run run(m_settings);
        run.settings.customFontCache = cache;
        run.handler->handleFontsFolder();
        // With a usable cache configured, not even the parent level of the default cache may
        // appear.
        QVERIFY(!QFileInfo::exists(m_settings + QStringLiteral("/fontconfig")));
        QCOMPARE(run.model.getString(QStringLiteral("customFontCache")), cache);
        QCOMPARE(run.settings.customFontCache, cache);
    }

    void missingSettingsFolderCreatesNothing()
    {
        const QString missing = path(QStringLiteral("gone"));
        Run run(missing);
        run.handler->handleFontsFolder();
        QVERIFY(!QFileInfo::exists(missing));
        // One call gives two errors with this start and two closing traces, where the default run
        // gives a single trace.
        QCOMPARE(countMessages(ERROR, QStringLiteral("Settings folder ")), 2);
        QVERIFY(run.settings.customFontsPath.isEmpty());
        QCOMPARE(countMessages(INFO, QStringLiteral(" finished checking fonts")), 2);
    }

    void emptySettingsFolderCreatesNothing()
    {
        const QString previous = QDir::currentPath();
        // Moves into the test root, so that a fonts or fontconfig folder made relative to the
        // current folder would show up where the checks below look.
        QVERIFY(QDir::setCurrent(path(QString())));
        {
            // The braces are needed: with round brackets this line would declare a function
            // instead of building a Run.
            Run run{QString()};
            run.handler->handleFontsFolder();
        }
        // No check stands between the switch and this line, because a failing QVERIFY returns at
        // once and would leave later tests in the wrong current folder.
        QDir::setCurrent(previous);
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("fonts"))));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("fontconfig"))));
    }

    // A shipped template with placeholders is written, with the real folders,
    // into the settings folder; the program folder stays as it is.
    void portableTemplateInitialisedInTheSettingsFolder_data()
    {
        QTest::addColumn<QByteArray>("conf");
        QTest::newRow("both placeholders") << portableConf;
        QTest::newRow("only the cache placeholder")
            << QByteArray("<fontconfig><dir>/usr/share/fonts</dir>"
                          "<cachedir>APPDATA/fontconfig/cache</cachedir></fontconfig>");
    }

    void portableTemplateInitialisedInTheSettingsFolder()
    {
        QFETCH(QByteArray, conf);
        const QString templateFile = m_program + QStringLiteral("/fonts/local.conf");
        QVERIFY(writeFile(templateFile, conf));
        Run run(m_settings);
        run.handler->handleFontsFolder();

        QCOMPARE(readAll(templateFile), conf);
        const QString written = m_settings + QStringLiteral("/fonts/local.conf");
        QCOMPARE(run.handler->localConfHandler()->localConfPath(), written);
        QString expected = QString::fromUtf8(conf);
        // Finds nothing in the second row, so its /usr/share/fonts entry is expected to survive
        // unchanged.
        expected.replace(QStringLiteral("<dir>APPDATA/VidraxFonts</dir>"),
                         QStringLiteral("<dir>%1</dir>").arg(m_settings + QStringLiteral("/fonts")));
        expected.replace(QStringLiteral("<cachedir>APPDATA/fontconfig/cache</cachedir>"),
                         QStringLiteral("<cachedir>%1</cachedir>").arg(m_settings + QStringLiteral("/fontconfig/cache")));
        // The written file differs from the template in form too: each line feed becomes a
        // carriage return plus line feed, and a UTF-8 byte-order mark comes first.
        expected.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        QCOMPARE(readAll(written), QByteArray("\xEF\xBB\xBF") + expected.toUtf8());
        QCOMPARE(countMessages(POPUP, QString()), 0);
        QCOMPARE(countMessages(INFO, QStringLiteral(" finished checking fonts")), 1);
    }

    // ROOT stands for the test root in the file and in the expected values; SETTINGS is replaced
    // only in the expected values.
    void localConfEntries_data()
    {
        QTest::addColumn<QByteArray>("conf");
        QTest::addColumn<QString>("fonts");   // expected start-up settings afterwards
        QTest::addColumn<QString>("cache");
        QTest::addColumn<int>("popups");
        QTest::newRow("program-relative entries kept in their form")
            << QByteArray("<dir>./f</dir><cachedir>./c</cachedir>") << "./f" << "./c" << 0;
        QTest::newRow("quoted entries") << QByteArray("<dir>\"ROOT/q f\"</dir><cachedir>\"ROOT/q c\"</cachedir>")
                                        << "ROOT/q f" << "ROOT/q c" << 0;
        QTest::newRow("missing folders created") << QByteArray("<dir>ROOT/new/f</dir><cachedir>ROOT/new/c</cachedir>")
                                                 << "ROOT/new/f" << "ROOT/new/c" << 0;
        // The cachedir entry is well formed here, yet both folders are expected to fall back to
        // the defaults, with two popups.
        QTest::newRow("dir without closing tag") << QByteArray("<dir>ROOT/x<cachedir>./c</cachedir>")
                                                 << "SETTINGS/fonts" << "SETTINGS/fontconfig/cache" << 2;
    }

    void localConfEntries()
    {
        QFETCH(QByteArray, conf);
        QFETCH(QString, fonts);
        QFETCH(QString, cache);
        // Targets for the ./f and ./c entries, which are looked up below the program folder.
        QVERIFY(QDir().mkpath(m_program + QStringLiteral("/f")));
        QVERIFY(QDir().mkpath(m_program + QStringLiteral("/c")));
        conf.replace("ROOT", QFile::encodeName(path(QString())));
        const QString file = m_settings + QStringLiteral("/fonts/local.conf");
        QVERIFY(writeFile(file, conf));
        Run run(m_settings);
        run.handler->handleFontsFolder();

        const QString root = path(QString());
        fonts.replace(QStringLiteral("ROOT"), root).replace(QStringLiteral("SETTINGS"), m_settings);
        cache.replace(QStringLiteral("ROOT"), root).replace(QStringLiteral("SETTINGS"), m_settings);
        QCOMPARE(run.settings.customFontsPath, fonts);
        QCOMPARE(run.settings.customFontCache, cache);
        // Dropping the dot turns ./f into the program folder plus /f, so a relative entry is
        // checked at its real place.
        QVERIFY(QFileInfo(run.settings.customFontsPath.startsWith(QLatin1Char('.'))
                              ? m_program + run.settings.customFontsPath.mid(1)
                              : run.settings.customFontsPath)
                    .isDir());
        // QTEST reads the expected number from the popups column itself, so that column is not
        // fetched above.
        QTEST(countMessages(POPUP, QString()), "popups");
        QCOMPARE(readAll(file), conf); // a checked file is only read
    }

    void utf16FileReadOnSecondAttempt()
    {
        const QString fonts = path(QStringLiteral("u16 fonts"));
        const QString cache = path(QStringLiteral("u16 cache"));
        QVERIFY(QDir().mkpath(fonts));
        QVERIFY(QDir().mkpath(cache));
        const QString text = QStringLiteral("<dir>%1</dir><cachedir>%2</cachedir>").arg(fonts, cache);
        // Each UTF-16 unit takes two bytes, so the five characters of <dir> become ten, in the
        // byte order of the machine. Nothing at the start of the file announces the encoding, and
        // still both entries must be found without a popup.
        QByteArray utf16(reinterpret_cast<const char *>(text.utf16()), text.size() * 2); // no byte-order mark
        QVERIFY(writeFile(m_settings + QStringLiteral("/fonts/local.conf"), utf16));
        Run run(m_settings);
        run.handler->handleFontsFolder();
        QCOMPARE(run.settings.customFontsPath, fonts);
        QCOMPARE(run.settings.customFontCache, cache);
        QCOMPARE(countMessages(POPUP, QString()), 0);
    }
};

// The class is defined in this source file, so moc's output has to be included after it; otherwise
// the code behind Q_OBJECT would be missing at link time.
QTEST_MAIN(TestFonts)
#include "tst_fonts.moc"
