/*
 * Runs collectStartUpSettings() against misc.ini files written for each test and checks what comes
 * out: the settings record, the captured start-up lines, the mkvtags table, the installed
 * translation and the stored mail password. A test normally writes a file, calls collect() and
 * then inspects the record or m_lines; table-driven tests get their file contents from the
 * matching _data() slot. The line sink and the credential store are process-wide hooks that point
 * into the test object, so they are set once at the start and taken out at the end. Folders,
 * captured lines and password state are renewed by init() before each row, while other global
 * state has to be restored by the test that changes it.
 */
#include "StartupTestSupport.h"
#include "app/startup/MiscIni.h"
#include "app/startup/MiscIniPassword.h"
#include "app/startup/StartUp.h"
#include "app/startup/StartupOutput.h"
#include "core/tables/ResourceTables.h"
#include "platform/MemoryCredentialStore.h"
#include "platform/Paths.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Lets a data row name a record field as text. The result is wrapped in a QVariant, so one
// comparison serves strings, lists, numbers and flags alike. An unknown name gives a marker text,
// so a misspelt row shows up as such in the failure message instead of looking like an empty
// setting.
QVariant recordField(const StartUpSettings &s, const QString &name)
{
    // Built once, on the first call. The lambdas capture nothing and receive the record as an
    // argument, so the same table serves whichever record is passed in.
    static const QHash<QString, std::function<QVariant(const StartUpSettings &)>> fields = {
        {"disableIcons", [](const StartUpSettings &r) { return QVariant(r.disableIcons); }},
        {"noOverwriting", [](const StartUpSettings &r) { return QVariant(r.noOverwriting); }},
        {"removePayPal", [](const StartUpSettings &r) { return QVariant(r.removePayPal); }},
        {"simpleMode", [](const StartUpSettings &r) { return QVariant(r.simpleMode); }},
        {"avisynthOnLinux", [](const StartUpSettings &r) { return QVariant(r.avisynthOnLinux); }},
        {"enableIRCSupport", [](const StartUpSettings &r) { return QVariant(r.enableIRCSupport); }},
        {"enableSSLMail", [](const StartUpSettings &r) { return QVariant(r.enableSSLMail); }},
        {"keepFonts", [](const StartUpSettings &r) { return QVariant(r.keepFonts); }},
        {"settingPath", [](const StartUpSettings &r) { return QVariant(r.settingPath); }},
        {"outputPath", [](const StartUpSettings &r) { return QVariant(r.outputPath); }},
        {"tempPath", [](const StartUpSettings &r) { return QVariant(r.tempPath); }},
        {"globalProfile", [](const StartUpSettings &r) { return QVariant(r.globalProfile); }},
        {"ignoredTools", [](const StartUpSettings &r) { return QVariant(r.ignoredTools); }},
        {"fontSize", [](const StartUpSettings &r) { return QVariant(r.fontSize); }},
        {"toolTipFontSize", [](const StartUpSettings &r) { return QVariant(r.toolTipFontSize); }},
        {"defaultColor", [](const StartUpSettings &r) { return QVariant(r.defaultColor); }},
        {"toolPaths", [](const StartUpSettings &r) { return QVariant(r.toolPaths); }},
        {"voMode", [](const StartUpSettings &r) { return QVariant(r.voMode); }},
        {"customFontsPath", [](const StartUpSettings &r) { return QVariant(r.customFontsPath); }},
        {"customFontCache", [](const StartUpSettings &r) { return QVariant(r.customFontCache); }},
        {"monitorFolder", [](const StartUpSettings &r) { return QVariant(r.monitorFolder); }},
        {"avisynthExtensionPath", [](const StartUpSettings &r) { return QVariant(r.avisynthExtensionPath); }},
        {"smtpUser", [](const StartUpSettings &r) { return QVariant(r.smtpUser); }},
        {"smtpHost", [](const StartUpSettings &r) { return QVariant(r.smtpHost); }},
        {"smtpFrom", [](const StartUpSettings &r) { return QVariant(r.smtpFrom); }},
        {"smtpTo", [](const StartUpSettings &r) { return QVariant(r.smtpTo); }},
        {"ircUser", [](const StartUpSettings &r) { return QVariant(r.ircUser); }},
        {"ircNick", [](const StartUpSettings &r) { return QVariant(r.ircNick); }},
        {"ircServer", [](const StartUpSettings &r) { return QVariant(r.ircServer); }},
        {"ircChannel", [](const StartUpSettings &r) { return QVariant(r.ircChannel); }},
        {"ircPort", [](const StartUpSettings &r) { return QVariant(r.ircPort); }},
        {"smtpPort", [](const StartUpSettings &r) { return QVariant(r.smtpPort); }},
        {"debugLevel", [](const StartUpSettings &r) { return QVariant(r.debugLevel); }},
    };
    // The contains() check has to come first: value() on a missing name would return an empty
    // std::function, and calling that throws std::bad_function_call.
    return fields.contains(name) ? fields.value(name)(s) : QVariant(QStringLiteral("<no such field>"));
}

} // namespace

// Qt Test calls the private slots by name: initTestCase() and cleanupTestCase() once around the
// run, init() before each test function and before each of its data rows, and a _data() slot to
// supply the rows of the function it is named after. One object serves the whole run, so members
// keep their values between tests unless init() resets them.
class TestMiscIni : public QObject
{
    Q_OBJECT

private:
    // Source of the two paths below; init() calls create() on it before each row and then copies
    // the new paths.
    StartupFolders m_folders;
    QString m_program;
    QString m_config;
    // Start-up lines in the order they were printed, appended by the sink that initTestCase()
    // installs.
    QStringList m_lines;
    // Stands in for the system keychain so that no test touches real credentials. It is registered
    // by address, so it must stay alive until cleanupTestCase() withdraws it.
    Platform::MemoryCredentialStore m_store;

    QString programIni() const { return m_program + QStringLiteral("/misc.ini"); }
    // Asks the platform code on each call instead of caching, so the path follows the
    // configuration base that is current for the running test.
    QString userIni() const { return Platform::userSettingsFolder() + QStringLiteral("/misc.ini"); }

    // The default argument stands for a start without options. Some tests call this several times
    // with changed files in between and expect each call to see the new state.
    StartUpSettings collect(const CommandLineResults &commandLine = CommandLineResults())
    {
        return collectStartUpSettings(commandLine);
    }

    // Searches inside the lines, where m_lines.contains() would only find a whole line. The
    // password tests need this, because a leaked secret would be embedded in longer text.
    bool linesMention(const QString &text) const
    {
        for (const QString &line : m_lines) {
            if (line.contains(text))
                return true;
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        loadResources();
        // The lambda captures this, so the sink must be replaced before the test object goes away.
        setStartupLineSink([this](const QString &line) { m_lines << line; });
        Platform::setCredentialStore(&m_store);
    }

    // Both hooks refer to this object, one through the captured pointer and one through the
    // address of m_store. Clearing them here keeps later code in the process from calling into a
    // destroyed object.
    void cleanupTestCase()
    {
        setStartupLineSink({});
        Platform::setCredentialStore(nullptr);
        setApplicationFolders(QString(), QString());
    }

    // A fresh program folder and per-user configuration base for every test.
    void init()
    {
        // A failed check in init() makes Qt Test skip the test body, so no test goes on to write
        // its files without proper folders.
        QVERIFY(m_folders.create());
        m_program = m_folders.program;
        m_config = m_folders.config;
        m_lines.clear();
        // The password is held outside the test object, so one left by an earlier test would
        // otherwise satisfy a later check.
        MiscIniPassword::clear();
        // The store is made available again before the delete, because
        // passwordKeptInFileWhenKeychainFails() leaves it switched off. The delete is needed since
        // m_store lives for the whole run and keeps secrets from earlier tests.
        m_store.setUnavailable(false);
        m_store.deleteSecret(MiscIniPassword::keychainKey(), {});
    }

    // Each row holds a complete misc.ini as raw bytes, the record field to look at and its
    // expected value. Key and field names mostly agree, but "ignore" ends up in ignoredTools.
    void keyReachesTheRecord_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");

        // Qt Test requires the streamed types to match the declared columns exactly. The helper
        // therefore turns the field name into a QString and takes the expected value as a
        // QVariant, which lets the rows below pass plain literals.
        auto row = [](const char *name, const QByteArray &ini, const char *field, const QVariant &expected) {
            QTest::newRow(name) << ini << QString::fromLatin1(field) << expected;
        };
        row("settingPath", "settingPath=/data/vidrax\n", "settingPath", QStringLiteral("/data/vidrax"));
        // With the C++ escapes resolved, the value in the file is "\"  /data/with blank  \"". The
        // outer quotes, the escaped inner quotes and the blanks at both ends must go, while the
        // blank inside the path stays.
        row("settingPath quotes and blanks", "settingPath=\"\\\"  /data/with blank  \\\"\"\n", "settingPath",
            QStringLiteral("/data/with blank"));
        row("fontSize", "fontSize=11\n", "fontSize", QStringLiteral("11"));
        row("comma kept", "fontSize=1,2\n", "fontSize", QStringLiteral("1,2"));
        row("toolTipFontSize", "toolTipFontSize=9\n", "toolTipFontSize", QStringLiteral("9"));
        // Two separators in a row produce an empty entry that is kept, so "x264;;lame" gives three
        // entries and not two.
        row("ignore", "ignore=\"x264;;lame\"\n", "ignoredTools", QStringList{"x264", "", "lame"});
        // An empty value splits into a list with one empty string, not into an empty list. Code
        // that tests ignoredTools with isEmpty() would therefore get false here.
        row("ignore empty", "ignore=\n", "ignoredTools", QStringList{QString()});
        row("outputPath", "outputPath=/out\n", "outputPath", QStringLiteral("/out"));
        row("tempPath", "tempPath=/tmp/vdx\n", "tempPath", QStringLiteral("/tmp/vdx"));
        row("defaultColor", "defaultColor=FF0000FF\n", "defaultColor", QStringLiteral("FF0000FF"));
        // An empty colour counts as not set and falls back to the same default that applies
        // without a misc.ini.
        row("defaultColor empty", "defaultColor=\n", "defaultColor", QStringLiteral("00FF00FF"));
        row("toolPaths", "toolPaths=\"/opt/a;/opt/b\"\n", "toolPaths", QStringList{"/opt/a", "/opt/b"});
        row("voMode", "voMode=xv\n", "voMode", QStringLiteral("xv"));
        row("noOverwriting", "noOverwriting=true\n", "noOverwriting", true);
        // Flags are switched on by the exact lower-case text "true". This row and the "True" row
        // below pin down that other spellings read as false.
        row("noOverwriting 1 is false", "noOverwriting=1\n", "noOverwriting", false);
        row("disableIcons", "disableIcons=true\n", "disableIcons", true);
        row("disableIcons True is false", "disableIcons=True\n", "disableIcons", false);
        row("globalProfile", "globalProfile=/p/global.xml\n", "globalProfile", QStringLiteral("/p/global.xml"));
        row("customFontsPath", "customFontsPath=/fonts\n", "customFontsPath", QStringLiteral("/fonts"));
        row("customFontCache", "customFontCache=/cache\n", "customFontCache", QStringLiteral("/cache"));
        row("removePayPal", "removePayPal=true\n", "removePayPal", true);
        row("monitorFolder", "monitorFolder=/watch\n", "monitorFolder", QStringLiteral("/watch"));
        row("simpleMode", "simpleMode=true\n", "simpleMode", true);
        row("avisynthOnLinux", "avisynthOnLinux=true\n", "avisynthOnLinux", true);
        row("avisynthExtensionPath trimmed", "avisynthExtensionPath=\"  /avs/plugins  \"\n",
            "avisynthExtensionPath", QStringLiteral("/avs/plugins"));
        row("smtpUser", "smtpUser=mailer\n", "smtpUser", QStringLiteral("mailer"));
        row("smtpHost", "smtpHost=mail.example.org\n", "smtpHost", QStringLiteral("mail.example.org"));
        row("smtpPort", "smtpPort=587\n", "smtpPort", 587);
        row("smtpPort invalid", "smtpPort=five\n", "smtpPort", 0);
        row("smtpFrom", "smtpFrom=a@example.org\n", "smtpFrom", QStringLiteral("a@example.org"));
        row("smtpTo", "smtpTo=b@example.org\n", "smtpTo", QStringLiteral("b@example.org"));
        row("ircServer", "ircServer=irc.example.org\n", "ircServer", QStringLiteral("irc.example.org"));
        row("ircUser", "ircUser=user\n", "ircUser", QStringLiteral("user"));
        row("ircNick", "ircNick=nick\n", "ircNick", QStringLiteral("nick"));
        row("ircPort", "ircPort=6697\n", "ircPort", 6697);
        // 99999999999 is above 2147483647, the largest 32-bit int, so the conversion fails and
        // gives 0, just as text that is no number does.
        row("ircPort out of range", "ircPort=99999999999\n", "ircPort", 0);
        row("ircChannel", "ircChannel=#vidrax\n", "ircChannel", QStringLiteral("#vidrax"));
        row("enableSSLMail", "enableSSLMail=true\n", "enableSSLMail", true);
        row("enableIRCSupport", "enableIRCSupport=true\n", "enableIRCSupport", true);
        row("keepFonts", "keepFonts=true\n", "keepFonts", true);
        row("debugLevel", "debugLevel=3\n", "debugLevel", 3);
        row("unicode text", "outputPath=/daten/Ärger\n", "outputPath", QStringLiteral("/daten/Ärger"));
        // Keys ahead of the first section header belong to the general section. Here the key
        // follows [other], so the path must stay unset.
        row("key in another section ignored", "[other]\noutputPath=/out\n", "outputPath", QString());
    }

    void keyReachesTheRecord()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, field);
        QVERIFY(writeFile(programIni(), ini));
        const StartUpSettings settings = collect();
        // QTEST looks up the "expected" column using the type of the actual value. It works for
        // all rows because recordField() returns a QVariant, which is the type that column was
        // declared with.
        QTEST(recordField(settings, field), "expected");
        QVERIFY(m_lines.contains(QStringLiteral("Loading values from: ") + programIni()));
    }

    // Values run to the end of the line: Qt's INI reader would end an
    // unquoted value at ";" and keep only the first list entry.
    void unquotedValuesReadToLineEnd_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");

        auto row = [](const char *name, const QByteArray &ini, const char *field, const QVariant &expected) {
            QTest::newRow(name) << ini << QString::fromLatin1(field) << expected;
        };
        const QStringList twoTools{"x264", "sox"};
        row("ignore", "ignore=x264;sox\n", "ignoredTools", twoTools);
        // Blanks are dropped before the key, around the equals sign and at the end of the line, so
        // neither the key nor the last entry "sox" carries any.
        row("ignore with blanks around", "  ignore =  x264;sox  \n", "ignoredTools", twoTools);
        row("ignore empty entry kept", "ignore=x264;;sox\n", "ignoredTools", QStringList{"x264", "", "sox"});
        // The carriage return has to go together with the line feed; otherwise the second entry
        // would be "sox\r" and match no tool name.
        row("ignore CRLF", "ignore=x264;sox\r\n", "ignoredTools", twoTools);
        row("ignore last line without end", "outputPath=/o\nignore=x264;sox", "ignoredTools", twoTools);
        row("toolPaths", "toolPaths=/opt/a;/opt/b c;/opt/d\n", "toolPaths",
            QStringList{"/opt/a", "/opt/b c", "/opt/d"});
        // A semicolon or hash opens a comment only as the first non-blank character of a line, as
        // the two comment rows below show. Later in the line it is part of the value.
        row("semicolon and hash inside a value", "outputPath=/out ; # not a comment\n", "outputPath",
            QStringLiteral("/out ; # not a comment"));
        row("equals inside a value", "outputPath=/a=b\n", "outputPath", QStringLiteral("/a=b"));
        row("comma and quote inside a value", "smtpUser=a,\"b\"\n", "smtpUser", QStringLiteral("a,\"b\""));
        // Quotes are removed only as a pair around the whole value. A single one at the start is
        // taken as ordinary text.
        row("lone leading quote kept", "outputPath=\"/out\n", "outputPath", QStringLiteral("\"/out"));
        row("quotes optional", "ignore=\"x264;sox\"\n", "ignoredTools", twoTools);
        row("comment line", "; ignore=lame\nignore=x264;sox\n", "ignoredTools", twoTools);
        row("indented hash comment", "   # ignore=lame\nignore=x264;sox\n", "ignoredTools", twoTools);
        row("other section skipped", "[tools]\nignore=lame\n", "ignoredTools", QStringList{QString()});
        // The section name is written in lower case on purpose: it must match General regardless
        // of case. Returning to the section after another one makes its keys count again.
        row("back to General", "[tools]\nignore=lame\n[general]\nignore=x264;sox\n", "ignoredTools",
            twoTools);
        row("last of two wins", "ignore=lame\nignore=x264;sox\n", "ignoredTools", twoTools);
        // The three bytes are the UTF-8 byte order mark, which would otherwise become part of the
        // first key and hide it. The hex escape ends before "ignore" because i is no hex digit; a
        // key starting with a to f would need the literal split at that point.
        row("byte order mark", "\xEF\xBB\xBFignore=x264;sox\n", "ignoredTools", twoTools);
        row("line without equals ignored", "ignore\noutputPath=/o\n", "outputPath", QStringLiteral("/o"));
        // The value runs to the end of the line, so the whole text "3;x" goes into the number
        // conversion. That fails and gives 0; the leading 3 is not used on its own.
        row("debugLevel with trailing text", "debugLevel=3;x\n", "debugLevel", 0);
    }

    void unquotedValuesReadToLineEnd()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, field);
        QVERIFY(writeFile(programIni(), ini));
        QTEST(recordField(collect(), field), "expected");
    }

    // Writes no file at all and depends on init() having provided folders without a misc.ini. The
    // string comparison treats null and empty strings as equal, so either is accepted for an unset
    // text field.
    void defaultsWithoutMiscIni()
    {
        const StartUpSettings settings = collect();
        QCOMPARE(settings.defaultColor, QStringLiteral("00FF00FF"));
        QCOMPARE(settings.avisynthExtensionVersion, QStringLiteral("20140210"));
        QCOMPARE(settings.ignoredTools, QStringList{QString()});
        QCOMPARE(settings.toolPaths, QStringList{QString()});
        for (const char *name : {"settingPath", "outputPath", "tempPath", "globalProfile", "fontSize",
                                    "toolTipFontSize", "voMode", "customFontsPath", "customFontCache",
                                    "monitorFolder", "avisynthExtensionPath", "smtpUser", "smtpHost", "smtpFrom",
                                    "smtpTo", "ircUser", "ircNick", "ircServer", "ircChannel"})
            QCOMPARE(recordField(settings, QLatin1String(name)).toString(), QString());
        QCOMPARE(settings.debugLevel, 0);
        QVERIFY(!settings.disableIcons && !settings.enableSSLMail && !settings.keepFonts);
        // Nothing set, nothing printed.
        QCOMPARE(m_lines, QStringList());
    }

    // With no misc.ini in place nothing can override the command line, so its values must arrive
    // in the record unchanged.
    void commandLineReachesTheRecord()
    {
        CommandLineResults commandLine;
        commandLine.styleGiven = true;
        commandLine.styleSheetGiven = true;
        commandLine.inputs = QStringList{"/in/a.mkv", "/in/b.mkv"};
        commandLine.autoAdd = QStringLiteral("addStart");
        commandLine.debugLevel = 4;
        const StartUpSettings settings = collect(commandLine);
        QVERIFY(settings.styleGiven);
        QVERIFY(settings.styleSheetGiven);
        QCOMPARE(settings.inputs, commandLine.inputs);
        QCOMPARE(settings.autoAdd, QStringLiteral("addStart"));
        QCOMPARE(settings.debugLevel, 4);
    }

    void globalProfileSource_data()
    {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("expected");
        // A plain literal streamed into a row is stored as QString and fits the text columns. The
        // ini column needs the explicit QByteArray, since a literal there would have the wrong
        // type.
        QTest::newRow("command line wins") << "/cmd.xml" << QByteArray("globalProfile=/ini.xml\n") << "/cmd.xml";
        QTest::newRow("misc.ini when none given") << QString() << QByteArray("globalProfile=/ini.xml\n")
                                                  << "/ini.xml";
        QTest::newRow("neither") << QString() << QByteArray() << QString();
    }

    void globalProfileSource()
    {
        QFETCH(QString, commandLine);
        QFETCH(QByteArray, ini);
        QVERIFY(writeFile(programIni(), ini));
        CommandLineResults results;
        results.globalProfile = commandLine;
        QTEST(collect(results).globalProfile, "expected");
    }

    // A level from misc.ini replaces the one from the command line only when it is above zero. So
    // 7 with debugLevel=3 gives 3, while 0, -2 and the unreadable "x" leave the command line's
    // level in force.
    void debugLevelSource_data()
    {
        QTest::addColumn<int>("commandLine");
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<int>("expected");
        QTest::newRow("positive misc.ini level wins") << 7 << QByteArray("debugLevel=3\n") << 3;
        QTest::newRow("zero keeps the command line") << 7 << QByteArray("debugLevel=0\n") << 7;
        QTest::newRow("negative keeps the command line") << 7 << QByteArray("debugLevel=-2\n") << 7;
        QTest::newRow("invalid keeps the command line") << 2 << QByteArray("debugLevel=x\n") << 2;
    }

    void debugLevelSource()
    {
        QFETCH(int, commandLine);
        QFETCH(QByteArray, ini);
        QVERIFY(writeFile(programIni(), ini));
        CommandLineResults results;
        results.debugLevel = commandLine;
        QTEST(collect(results).debugLevel, "expected");
    }

    // Both places hold a file with the same key, so the result tells which one was used.
    // locateMiscIni() is asked as well, to show that the lookup itself agrees with what the
    // collecting code read.
    void programFolderWinsOverUserFolder()
    {
        QVERIFY(writeFile(programIni(), "outputPath=/from-program\n"));
        QVERIFY(writeFile(userIni(), "outputPath=/from-user\n"));
        QCOMPARE(collect().outputPath, QStringLiteral("/from-program"));
        QString located;
        QVERIFY(locateMiscIni(located));
        QCOMPARE(located, programIni());
    }

    void userFolderWhenProgramHasNone()
    {
        // Stops the test before it writes anything if the user folder does not lie under this
        // test's configuration base. Without it, a wrong base could lead to overwriting the real
        // settings of whoever runs the tests.
        QVERIFY(userIni().startsWith(m_config));
        QVERIFY(writeFile(userIni(), "outputPath=/from-user\n"));
        QCOMPARE(collect().outputPath, QStringLiteral("/from-user"));
        QVERIFY(m_lines.contains(QStringLiteral("Loading values from: ") + userIni()));
    }

    // Goes through three states in order: no monitor folder gives an empty setting, an existing
    // "monitor" folder beside the program becomes the default, and a value in misc.ini takes
    // precedence over that existing folder.
    void monitorFolderDefault()
    {
        QVERIFY(collect().monitorFolder.isEmpty());
        QVERIFY(QDir(m_program).mkdir(QStringLiteral("monitor")));
        QCOMPARE(collect().monitorFolder, m_program + QStringLiteral("/monitor"));
        // A configured folder is kept even when it does not exist.
        QVERIFY(writeFile(programIni(), "monitorFolder=/no/such/folder\n"));
        QCOMPARE(collect().monitorFolder, QStringLiteral("/no/such/folder"));
    }

    // Compares the complete output, so wording, order and number of lines are all fixed. The order
    // is that of the collecting code, not of the file: the tooltip size is printed before the ui
    // font size although fontSize comes first in the file. Keys without a line in the list, such
    // as the smtp and irc ones, must be read silently.
    void printedLines()
    {
        QVERIFY(writeFile(programIni(), "settingPath=/s\nfontSize=12\ntoolTipFontSize=9\nignore=\"a;b\"\n"
                                        "outputPath=/o\ntempPath=/t\ndefaultColor=FF0000FF\n"
                                        "toolPaths=/tools\nvoMode=xv\nnoOverwriting=true\ndisableIcons=true\n"
                                        "additionalMkvTags=EXTRA\nremovePayPal=true\nmonitorFolder=/m\n"
                                        "simpleMode=true\navisynthOnLinux=true\navisynthExtensionPath=/avs\n"
                                        "keepFonts=true\nglobalProfile=/g.xml\ncustomFontsPath=/f\n"
                                        "customFontCache=/c\nsmtpUser=u\nsmtpHost=h\nsmtpPort=25\nsmtpFrom=f\n"
                                        "smtpTo=t\nircServer=i\nircUser=iu\nircNick=n\nircPort=1\n"
                                        "ircChannel=ch\nenableSSLMail=true\nenableIRCSupport=true\ndebugLevel=2\n"));
        collect();
        const QStringList expected = {
            QStringLiteral("Loading values from: ") + programIni(),
            " Settings path: /s",
            " Ignored tools: a;b",
            " Setting toolTip font size: 9",
            " Setting default output path to: /o",
            " Setting default temp path to: /t",
            " Setting ui font size to: 12",
            " Setting default text color to: FF0000FF",
            " Setting additional tool paths: /tools",
            " Setting default voMode to: xv",
            " Removing icons: 1",
            " Setting no overwriting: 1",
            " Setting additionalMkvTags to: EXTRA",
            " Removing PayPal-Donation-Link",
            " Setting monitoring folder to: /m",
            " Enabling simple mode",
            " Enabling avisynth on non-Windows systems",
            " Avisynth plugins folder: /avs",
            " Keeping fonts over Vidrax restart",
        };
        QCOMPARE(m_lines, expected);
    }

    // Both rows carry the same list, with and without quotes, and the same empty entry in the
    // middle that must not become a tag.
    void additionalMkvTags_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::newRow("quoted") << QByteArray("additionalMkvTags=\"EXTRA_ONE;;EXTRA_TWO;Comment\"\n");
        QTest::newRow("unquoted") << QByteArray("additionalMkvTags=EXTRA_ONE;;EXTRA_TWO;Comment\n");
    }

    void additionalMkvTags()
    {
        QFETCH(QByteArray, ini);
        // The table must start with its own entry for "Comment", so that the check further down
        // proves that a configured tag replaces an existing mapping and is not merely added.
        QVERIFY(mkvtags.value(QStringLiteral("Comment")) == QStringLiteral("COMMENT"));
        QVERIFY(writeFile(programIni(), ini));
        collect();
        QCOMPARE(mkvtags.value(QStringLiteral("EXTRA_ONE")), QStringLiteral("EXTRA_ONE"));
        QCOMPARE(mkvtags.value(QStringLiteral("EXTRA_TWO")), QStringLiteral("EXTRA_TWO"));
        QCOMPARE(mkvtags.value(QStringLiteral("Comment")), QStringLiteral("Comment"));
        QVERIFY(!mkvtags.contains(QString()));
        // mkvtags is global and init() does not reset it. Without restoring it here the second row
        // would already fail at its first check.
        mkvtags.insert(QStringLiteral("Comment"), QStringLiteral("COMMENT"));
        mkvtags.remove(QStringLiteral("EXTRA_ONE"));
        mkvtags.remove(QStringLiteral("EXTRA_TWO"));
    }

    // PROGRAM is a placeholder: the rows are built before init() creates the program folder for
    // each of them, so translation() has to fill in the real path later.
    void translation_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("folder"); // below the program folder; "" for none
        QTest::addColumn<bool>("loaded");
        QTest::newRow("default folder") << QByteArray("language=de\n") << "translations" << true;
        QTest::newRow("configured folder, trailing separator")
            << QByteArray("language=de\ntranslationPath=PROGRAM/lang/\n") << "lang" << true;
        QTest::newRow("no file") << QByteArray("language=fr\n") << "translations" << false;
        QTest::newRow("no language") << QByteArray("translationPath=PROGRAM/lang\n") << QString() << false;
    }

    void translation()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, folder);
        QFETCH(bool, loaded);
        const QString lrelease = QStandardPaths::findExecutable(QStringLiteral("lrelease"));
        QVERIFY2(!lrelease.isEmpty(), "lrelease (qttools5-dev-tools) is needed to make a translation");
        // The row without a language has no folder to expect, so its translation goes to "x", a
        // place its misc.ini does not mention.
        const QString target = m_program + QLatin1Char('/') + (folder.isEmpty() ? QStringLiteral("x") : folder);
        QVERIFY(writeFile(target + QStringLiteral("/vidrax_de.ts"),
                          "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n"
                          "<TS version=\"2.1\" language=\"de\"><context><name>QObject</name><message>"
                          "<source>Vidrax test text</source><translation>Vidrax Testtext</translation>"
                          "</message></context></TS>\n"));
        // The .qm file is compiled on the spot from the small .ts source above. execute() returns
        // the exit code of the tool, or a negative value if it could not be started or crashed, so
        // 0 is the only good result.
        QCOMPARE(QProcess::execute(lrelease, {QStringLiteral("-silent"), target + QStringLiteral("/vidrax_de.ts"),
                                              QStringLiteral("-qm"), target + QStringLiteral("/vidrax_de.qm")}),
                 0);
        // QFETCH made a local copy, so replacing the placeholder does not alter the stored row.
        // The path is encoded the way file names are, because the ini text is handled as bytes.
        ini.replace("PROGRAM", QFile::encodeName(m_program));
        QVERIFY(writeFile(programIni(), ini));

        collect();
        // Checks the effect and not just the log: translate() returns the source text unchanged
        // when no installed translator knows it. In the "fr" row only a German file exists, so the
        // English text must come back.
        const bool installed = QCoreApplication::translate("QObject", "Vidrax test text")
                               == QLatin1String("Vidrax Testtext");
        QCOMPARE(installed, loaded);
        // A translationPath alone must not start a search; without a language the directory is not
        // even mentioned in the output.
        if (folder.isEmpty()) {
            QVERIFY(!linesMention(QStringLiteral("Checking translation directory")));
            return;
        }
        // target has no separator at the end although one row configures "lang/", so this also
        // proves that the trailing separator is removed before the path is used and printed.
        const int checking = m_lines.indexOf(QStringLiteral(" Checking translation directory: ") + target);
        QVERIFY2(checking >= 0, qPrintable(m_lines.join(QLatin1Char('\n'))));
        QCOMPARE(m_lines.value(checking + 1), QString());
        QCOMPARE(m_lines.contains(QStringLiteral("  Loaded: ") + target + QStringLiteral("/vidrax_de.qm")), loaded);
        QVERIFY(m_lines.contains(QStringLiteral(" Setting default translation path to: ") + target));
        // Leave no translator behind for the following rows.
        for (QTranslator *translator : QCoreApplication::instance()->findChildren<QTranslator *>())
            delete translator;
    }

    // The password leaves the clear-text file for the keychain and is never printed.
    void passwordMovedFromUserMiscIni()
    {
        // The password contains the list separator and its line ends in CRLF while the others end
        // in LF. The comparison below thus shows that the full value is read, that the line goes
        // including both end characters, and that the remaining bytes stay as they were.
        const QByteArray before = "; notices\noutputPath=/o\nsmtpPassword=\"s3cret;pw\"\r\nsmtpUser=u\n";
        QVERIFY(writeFile(userIni(), before));
        // Narrows the file to its owner so that the later check can tell whether rewriting widened
        // the access. A file newly created with default permissions could be readable by others.
        QVERIFY(QFile::setPermissions(userIni(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        const StartUpSettings settings = collect();

        QCOMPARE(MiscIniPassword::smtpPassword(), QStringLiteral("s3cret;pw"));
        QString stored;
        // The secret is delivered through a callback that writes to a local variable by reference.
        // The comparison right after it relies on the in-memory store calling back before
        // readSecret() returns.
        m_store.readSecret(MiscIniPassword::keychainKey(),
                           [&stored](bool, const QString &secret, const QString &) { stored = secret; });
        QCOMPARE(stored, QStringLiteral("s3cret;pw"));
        QCOMPARE(readAll(userIni()), QByteArray("; notices\noutputPath=/o\nsmtpUser=u\n"));
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                                | QFileDevice::ReadOther | QFileDevice::WriteOther;
        QCOMPARE(QFile::permissions(userIni()) & others, QFileDevice::Permissions());
        QCOMPARE(settings.smtpUser, QStringLiteral("u"));
        // Looks for the part before the semicolon only, so a password printed after being cut off
        // at the separator would be noticed too.
        QVERIFY(!linesMention(QStringLiteral("s3cret")));
        QVERIFY(linesMention(QStringLiteral("moved smtpPassword")));

        // The next start finds it in the keychain only where mail is enabled.
        MiscIniPassword::clear();
        // The file no longer holds a password and the copy in memory was just cleared, so the
        // value checked below can only have come from the store.
        QVERIFY(writeFile(userIni(), "enableSSLMail=true\n"));
        collect();
        QCOMPARE(MiscIniPassword::smtpPassword(), QStringLiteral("s3cret;pw"));
    }

    // For a misc.ini in the program folder the password is still taken over into the store and
    // used, but the file must stay byte for byte the same. The user is told to remove the line
    // instead, and that message must not quote the password.
    void passwordBesideTheProgramIsNotRewritten()
    {
        const QByteArray content = "smtpPassword=pw123\n";
        QVERIFY(writeFile(programIni(), content));
        collect();
        QVERIFY(m_store.contains(MiscIniPassword::keychainKey()));
        QCOMPARE(readAll(programIni()), content);
        QCOMPARE(MiscIniPassword::smtpPassword(), QStringLiteral("pw123"));
        QVERIFY(linesMention(QStringLiteral("remove the line")));
        QVERIFY(!linesMention(QStringLiteral("pw123")));
    }

    // When the store refuses the password, the file holds the only lasting copy. Removing the line
    // then would lose it, so the content must be unchanged.
    void passwordKeptInFileWhenKeychainFails()
    {
        m_store.setUnavailable(true);
        const QByteArray content = "smtpPassword=pw123\n";
        QVERIFY(writeFile(userIni(), content));
        collect();
        QCOMPARE(readAll(userIni()), content);
        QCOMPARE(MiscIniPassword::smtpPassword(), QStringLiteral("pw123")); // still used for this run
        QVERIFY(linesMention(QStringLiteral("keychain refused")));
        QVERIFY(!linesMention(QStringLiteral("pw123")));
    }

    void removePasswordLines_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<bool>("removed");
        QTest::newRow("only line") << QByteArray("smtpPassword=x") << QByteArray() << true;
        QTest::newRow("blanks around the key") << QByteArray("a=1\n  smtpPassword = x\nb=2\n")
                                               << QByteArray("a=1\nb=2\n") << true;
        QTest::newRow("every occurrence") << QByteArray("smtpPassword=x\nsmtpPassword=y\n") << QByteArray() << true;
        // A backslash at the end of a line continues the value on the next one. Here "cd" is still
        // part of the password and has to go as well, or half of it would stay behind as clear
        // text.
        QTest::newRow("continued value") << QByteArray("smtpPassword=ab\\\ncd\nnext=1\n")
                                         << QByteArray("next=1\n") << true;
        // Only the general section is searched. The key of the same name under [mail] stays, and
        // so do both section headers.
        QTest::newRow("General section") << QByteArray("[General]\nsmtpPassword=x\n[mail]\nsmtpPassword=y\n")
                                         << QByteArray("[General]\n[mail]\nsmtpPassword=y\n") << true;
        // The key has to match as a whole, so a longer name with the same beginning is left alone,
        // and so is a commented line. With nothing removed the function returns false.
        QTest::newRow("other keys untouched") << QByteArray("smtpPasswordHint=x\n; smtpPassword=old\n")
                                              << QByteArray("smtpPasswordHint=x\n; smtpPassword=old\n") << false;
    }

    void removePasswordLines()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, removed);
        // Edits content in place and returns whether a line was taken out, so the return value is
        // checked first and the changed bytes afterwards.
        QCOMPARE(MiscIniPassword::removePasswordLines(content), removed);
        QTEST(content, "expected");
    }
};

// Supplies main() with an application object, which the translation test needs for its
// translators. The .moc include is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestMiscIni)
#include "tst_miscini.moc"
