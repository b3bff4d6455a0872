#include "ModelTestSupport.h"

#include "core/gui/Presenter.h"
#include "core/messaging/DebugOutput.h"
#include "platform/Paths.h"
#include "platform/SystemInfo.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Splits at CR LF and drops empty parts, so the line end after the last entry does not count as an
// extra line. Blank lines in a file would go unnoticed here too.
QStringList linesOf(const QString &path)
{
    return QString::fromUtf8(readAll(path)).split("\r\n", Qt::SkipEmptyParts);
}

// The program-wide model as far as the debug output and the reports read it.
class SettingsStandIn : public VidraxModel
{
public:
    SettingsStandIn()
    {
        // DebugOutput tells models apart by this name. An object called "OtherModel" with the same
        // fields is ignored, as folderFollowsTheSettings checks.
        setObjectName(QStringLiteral("GlobalDataModel"));
        addStringField(QStringLiteral("outputDir"), QString());
        addStringField(QStringLiteral("defaultOutputPath"), QString());
        addStringField(QStringLiteral("defaultVidraxPath"), QString());
        // Starts switched on, so the report tests write without further setup. The folder fields
        // start empty, which means not set.
        addBoolField(QStringLiteral("createReport"), true);
    }
    void adjustToModel(const VidraxModel *) override {}
    void doUpdate(const VidraxModel *, const QSet<QString> &) override {}
};

} // namespace

class TestDebugOutput : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void levelMasks_data();
    void levelMasks();
    void nothingWithoutFolderOrSwitch();
    void folderFollowsTheSettings();
    void settingsFolderUntilAnOutputFolderIsSet();
    void neverIntoTheProgramFolder();
    void oneLinePerMessage();
    void levelChange();
    void levelZeroWritesOnlyLevelChanges();
    void appendFailureSwitchesOff();
    void reportLines_data();
    void reportLines();
    void reportNeedsCreateReport();
    void reportIsNeverSteeredByMessageText();

private:
    // Holds the replacement program folder and serves as the base for paths that must not exist.
    QTemporaryDir m_dir;
    QString m_programFolder;
    // Shared by all tests of the run, so its requests add up. A test that counts them has to clear
    // the list first.
    RecordingPresenter m_presenter;
};

void TestDebugOutput::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Read before it is replaced, as cleanupTestCase() needs the old value to restore it.
    m_programFolder = Platform::programFolder();
    // The folder really exists, so a debug file written there by mistake would succeed and be
    // found by the tests that look for it.
    QDir(m_dir.path()).mkpath("program");
    Platform::setProgramFolder(m_dir.filePath("program"));
    setPresenter(&m_presenter);
}

void TestDebugOutput::cleanupTestCase()
{
    // The presenter is a member of this test object, so the global pointer must be dropped before
    // the object goes away.
    setPresenter(nullptr);
    Platform::setProgramFolder(m_programFolder);
}

// The masks are cumulative: each level from 2 to 9 keeps the bits of the level below and adds its
// own. Level 2, for example, is 0x284F | 0x10C4600 = 0x10C6E4F. Values below 1 give an empty mask,
// values above 9 the mask of 9.
void TestDebugOutput::levelMasks_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<quint32>("mask");
    QTest::newRow("negative") << -1 << 0u;
    QTest::newRow("0") << 0 << 0u;
    QTest::newRow("1") << 1 << 0x284Fu;
    QTest::newRow("2") << 2 << (0x284Fu | 0x10C4600u);
    QTest::newRow("3") << 3 << (0x284Fu | 0x10C4600u | 0x8000u);
    QTest::newRow("4") << 4 << (0x284Fu | 0x10C4600u | 0x8000u | 0x20000u);
    QTest::newRow("5") << 5 << (0x284Fu | 0x10C4600u | 0x8000u | 0x20000u | 0x80D10000u);
    QTest::newRow("6") << 6 << (0x284Fu | 0x10C4600u | 0x8000u | 0x20000u | 0x80D10000u | 0xE200100u);
    QTest::newRow("7") << 7 << (0x284Fu | 0x10C4600u | 0x8000u | 0x20000u | 0x80D10000u | 0xE200100u | 0xA0u);
    QTest::newRow("8") << 8 << (0x284Fu | 0x10C4600u | 0x8000u | 0x20000u | 0x80D10000u | 0xE200100u | 0xA0u
                                | 0x1000u);
    const quint32 nine = 0x284Fu | 0x10C4600u | 0x8000u | 0x20000u | 0x80D10000u | 0xE200100u | 0xA0u
                         | 0x1000u | 0x20000000u;
    QTest::newRow("9") << 9 << nine;
    QTest::newRow("10 acts as 9") << 10 << nine;
}

void TestDebugOutput::levelMasks()
{
    QFETCH(int, level);
    QFETCH(quint32, mask);
    QCOMPARE(DebugOutput::maskForLevel(level), MessageTypes(mask));
    DebugOutput debug(nullptr, QString());
    debug.setLevel(level);
    QCOMPARE(debug.mask(), MessageTypes(mask));
    // REPORT and FRACTIONS belong to no level.
    QCOMPARE(mask & (REPORT | FRACTIONS), 0u);
}

void TestDebugOutput::nothingWithoutFolderOrSwitch()
{
    QTemporaryDir folder;
    DebugOutput debug(nullptr, QString());
    QCOMPARE(debug.objectName(), QString("DebugConsumer"));
    debug.setCreateDebug(true);
    debug.handleMessage("no folder yet");
    SettingsStandIn settings;
    debug.update(&settings, {"outputDir", "defaultOutputPath"});
    // With all folder settings empty the folder resolves to the program folder, and that is a
    // place where nothing may be written. The message that follows is therefore dropped although
    // the output is switched on.
    QCOMPARE(debug.folder(), Platform::programFolder());
    debug.handleMessage("neither folder set");
    // The opposite case: the folder is usable, but setCreateDebug(true) was not called.
    DebugOutput off(nullptr, folder.path());
    off.handleMessage("switched off");
    QVERIFY(QDir(folder.path()).entryList(QDir::Files).isEmpty());
    QVERIFY(QDir(Platform::programFolder()).entryList(QDir::Files).isEmpty());
}

// Walks through the precedence of the two output settings: outputDir wins while it is set, and
// defaultOutputPath applies when outputDir is empty.
void TestDebugOutput::folderFollowsTheSettings()
{
    QTemporaryDir d;
    QTemporaryDir e;
    SettingsStandIn settings;
    DebugOutput debug(nullptr, QString());
    QObject::connect(&settings, &VidraxModel::changed, &debug, &DebugOutput::update);
    debug.setCreateDebug(true);
    settings.setValue("defaultOutputPath", d.path());
    debug.handleMessage("to d");
    QCOMPARE(linesOf(QDir(d.path()).filePath("VidraxDebugOutput.txt")).size(), 1);
    settings.setValue("outputDir", e.path());
    debug.handleMessage("to e");
    QVERIFY(QFile::exists(QDir(e.path()).filePath("VidraxDebugOutput.txt")));
    // Changing the default while outputDir is set must not move the output. The new value is still
    // remembered, since clearing outputDir below leads straight to it.
    settings.setValue("defaultOutputPath", m_dir.filePath("elsewhere"));
    QCOMPARE(debug.folder(), e.path());
    settings.setValue("outputDir", "");
    QCOMPARE(debug.folder(), m_dir.filePath("elsewhere"));

    // Another model's notices are not followed.
    SettingsStandIn other;
    other.setObjectName("OtherModel");
    other.setValue("outputDir", d.path());
    // Called directly, as this model is not connected. The field name is one that would be
    // followed, so just the sender can be the reason for ignoring it.
    debug.update(&other, {"outputDir"});
    QCOMPARE(debug.folder(), m_dir.filePath("elsewhere"));
}

// defaultVidraxPath ranks last of the three settings. It serves while both output folders are
// empty and comes back into use when defaultOutputPath is cleared again.
void TestDebugOutput::settingsFolderUntilAnOutputFolderIsSet()
{
    QTemporaryDir settingsFolder;
    QTemporaryDir output;
    SettingsStandIn settings;
    DebugOutput debug(nullptr, QString());
    QObject::connect(&settings, &VidraxModel::changed, &debug, &DebugOutput::update);
    debug.setCreateDebug(true);
    settings.setValue("defaultVidraxPath", settingsFolder.path());
    debug.handleMessage("before any output folder");
    QCOMPARE(linesOf(QDir(settingsFolder.path()).filePath("VidraxDebugOutput.txt")).size(), 1);
    settings.setValue("defaultOutputPath", output.path());
    QCOMPARE(debug.folder(), output.path());
    settings.setValue("defaultOutputPath", "");
    QCOMPARE(debug.folder(), settingsFolder.path());
}

void TestDebugOutput::neverIntoTheProgramFolder()
{
    // The trailing slash makes the text differ from the stored program folder. The refusal must
    // hold for the same folder written another way, so a plain text comparison would not do.
    DebugOutput debug(nullptr, Platform::programFolder() + "/");
    debug.setCreateDebug(true);
    debug.handleMessage("must not be written");
    QVERIFY(!QFile::exists(QDir(Platform::programFolder()).filePath("VidraxDebugOutput.txt")));
}

void TestDebugOutput::oneLinePerMessage()
{
    QTemporaryDir folder;
    DebugOutput debug(nullptr, folder.path());
    debug.setVersion("0.1-test");
    debug.setCreateDebug(true);
    debug.setLevel(4);
    // The markup line break must end up as the visible characters \r\n and not as a real line
    // break, or one message would spread over two lines of the file.
    debug.handleMessage("first<br/>second");
    const QString path = debug.debugFilePath();
    QCOMPARE(path, QDir(folder.path()).filePath("VidraxDebugOutput.txt"));
    const QByteArray bytes = readAll(path);
    // The file must not open with a UTF-8 byte order mark.
    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = linesOf(path);
    // The first line comes from setLevel(4), which records the change by itself, without any
    // connection to the dispatcher. The second is the message.
    QCOMPARE(lines.size(), 2);
    // The expected form is date, time, system text, version, level and message. The system text is
    // escaped because it may hold characters with a meaning in a regular expression, and the four
    // backslashes stand for one literal backslash in the file.
    const QRegularExpression prefix("^\\d{4}\\.\\d\\d\\.\\d\\d - \\d\\d:\\d\\d:\\d\\d_"
                                    + QRegularExpression::escape(Platform::systemText())
                                    + "_0\\.1-test - level 4: first\\\\r\\\\nsecond$");
    QVERIFY2(prefix.match(lines.last()).hasMatch(), qPrintable(lines.last()));
    QVERIFY(bytes.endsWith("second\r\n"));
}

void TestDebugOutput::levelChange()
{
    QTemporaryDir folder;
    DebugOutput debug(nullptr, folder.path());
    QObject::connect(MessageDispatcher::instance(), &MessageDispatcher::messageSignal, &debug,
                     &MessageConsumer::consume);
    debug.setCreateDebug(true);
    debug.setLevel(4);
    sendMessage(AUDIO, "audio at 4");
    debug.setLevel(2);
    sendMessage(GUI, "gui at 2");
    sendMessage(AUDIO, "audio at 2");
    // Null for signal and slot removes every connection from the dispatcher to this object, so
    // nothing sent from here on can add to the file being counted.
    QObject::disconnect(MessageDispatcher::instance(), nullptr, &debug, nullptr);
    const QStringList lines = linesOf(debug.debugFilePath());
    // The four lines are the change to 4, the audio message, the change to 2 and the GUI message.
    // "audio at 2" is missing because AUDIO is not part of level 2.
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines.at(1).endsWith("level 4: audio at 4"));
    // The note about a change is written under the level being left, so it reads "level 4"
    // although the new level is 2.
    QVERIFY(lines.at(2).endsWith("level 4: DEBUG Level changed to 2"));
    QVERIFY(lines.at(3).endsWith("level 2: gui at 2"));
}

void TestDebugOutput::levelZeroWritesOnlyLevelChanges()
{
    QTemporaryDir folder;
    DebugOutput debug(nullptr, folder.path());
    QObject::connect(MessageDispatcher::instance(), &MessageDispatcher::messageSignal, &debug,
                     &MessageConsumer::consume);
    debug.setCreateDebug(true);
    debug.setLevel(0);
    // Level 0 has an empty mask, so even an error is filtered out. The level notes still appear
    // because they do not pass through the mask.
    sendMessage(ERROR | INTERNALS, "not written");
    debug.setLevel(1);
    QObject::disconnect(MessageDispatcher::instance(), nullptr, &debug, nullptr);
    const QStringList lines = linesOf(debug.debugFilePath());
    QCOMPARE(lines.size(), 2);
    // The level in front of this text is the one the object started with, so the check leaves it
    // open. The next line can name level 0.
    QVERIFY(lines.at(0).endsWith("DEBUG Level changed to 0"));
    QVERIFY(lines.at(1).endsWith("level 0: DEBUG Level changed to 1"));
}

void TestDebugOutput::appendFailureSwitchesOff()
{
    // Earlier tests may have left requests in the shared presenter, and the counts below assume an
    // empty list.
    m_presenter.requests.clear();
    // None of these folders exists, and the output must not create them, so opening the file
    // fails.
    const QString missing = m_dir.filePath("no/such/folder");
    DebugOutput debug(nullptr, missing);
    debug.setCreateDebug(true);
    debug.handleMessage("cannot be written");
    QVERIFY(!debug.createDebug());
    QCOMPARE(m_presenter.requests.size(), 1);
    QCOMPARE(m_presenter.requests.at(0).kind, RecordingPresenter::Kind::Warning);
    QCOMPARE(m_presenter.requests.at(0).title, QString("ERROR"));
    QCOMPARE(m_presenter.requests.at(0).text,
             "Couldn't append debug output to " + QDir(missing).filePath("VidraxDebugOutput.txt")
                 + ", disabling debug output!");
    // After the first failure the output is off, so a second message is dropped without a second
    // warning. Otherwise every message would raise a dialog.
    debug.handleMessage("stays off");
    QCOMPARE(m_presenter.requests.size(), 1);
}

void TestDebugOutput::reportLines_data()
{
    QTest::addColumn<QString>("jobId");
    QTest::addColumn<QString>("output");   // "@" is the test folder
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("report");   // expected report file, empty: none
    QTest::addColumn<QByteArray>("content");
    // The job base is the part of the id before the first underscore, here "abc". It goes behind
    // the output's name without extension: movie.mkv becomes movie_abc_Report.txt in the same
    // folder.
    QTest::newRow("job base and folder") << "abc_01_video" << "@/out/movie.mkv" << "done"
                                         << "@/out/movie_abc_Report.txt" << QByteArray("\r\ndone");
    // Every report starts with a line break. One already present in the text is not doubled.
    QTest::newRow("leading line break kept single") << "abc_01_video" << "@/out/movie.mkv" << "\r\ndone"
                                                    << "@/out/movie_abc_Report.txt" << QByteArray("\r\ndone");
    QTest::newRow("markup line breaks") << "abc_01_video" << "@/out/movie.mkv" << "a<br/>b"
                                        << "@/out/movie_abc_Report.txt" << QByteArray("\r\na\r\nb");
    // The dot belongs to the folder, so the search for an extension must stop at the file name.
    // Cutting at the last dot of the whole path would give "@/out" as the base.
    QTest::newRow("dotted folder, no extension") << "job_1_2" << "@/out.d/movie" << "x"
                                                 << "@/out.d/movie_job_Report.txt" << QByteArray("\r\nx");
    QTest::newRow("short job id") << "abc" << "@/out/movie.mkv" << "x" << "@/out/movie_abc_Report.txt"
                                  << QByteArray("\r\nx");
    // The base is "../../etc/x", which would lead out of the output folder. Such an id gives an
    // empty path and no report.
    QTest::newRow("job base leaves the folder") << "../../etc/x_01_video" << "@/out/movie.mkv" << "x" << ""
                                                << QByteArray();
    QTest::newRow("empty job base") << "_01_video" << "@/out/movie.mkv" << "x" << "" << QByteArray();
    QTest::newRow("relative output") << "abc_01_video" << "out/movie.mkv" << "x" << "" << QByteArray();
    QTest::newRow("output ends with a separator") << "abc_01_video" << "@/out/" << "x" << "" << QByteArray();
    // The test creates "out" as a real folder, so this path names no file even though it looks
    // like one without an extension.
    QTest::newRow("output is a folder") << "abc_01_video" << "@/out" << "x" << "" << QByteArray();
    // The path would be valid here. The report is left out because there is nothing to write.
    QTest::newRow("empty text") << "abc_01_video" << "@/out/movie.mkv" << "" << "" << QByteArray();
}

void TestDebugOutput::reportLines()
{
    QFETCH(QString, jobId);
    QFETCH(QString, output);
    QFETCH(QString, text);
    QFETCH(QString, report);
    QFETCH(QByteArray, content);
    QTemporaryDir folder;
    QDir(folder.path()).mkpath("out");
    QDir(folder.path()).mkpath("out.d");
    output.replace('@', folder.path());
    report.replace('@', folder.path());

    SettingsStandIn settings;
    ReportConsumer consumer;
    QCOMPARE(consumer.objectName(), QString("ReportConsumer"));
    QCOMPARE(consumer.mask(), MessageTypes(ERROR | REPORT));
    consumer.setModel(&settings);
    // With empty text the expected report is empty while the path itself can still be built, so
    // comparing the two would fail for that row.
    if (!text.isEmpty())
        QCOMPARE(ReportConsumer::reportFilePath(jobId, output), report);
    sendJobReport(jobId, output, text);
    if (report.isEmpty()) {
        QVERIFY(QDir(folder.filePath("out")).entryList(QDir::Files).isEmpty());
        QVERIFY(QDir(folder.path()).entryList(QDir::Files).isEmpty());
        return;
    }
    QCOMPARE(readAll(report), content);
    // The second report is appended, with its own leading line break: "\r\ndone" grows to
    // "\r\ndone\r\nmore".
    sendJobReport(jobId, output, "more");
    QCOMPARE(readAll(report), content + "\r\nmore");
}

void TestDebugOutput::reportNeedsCreateReport()
{
    QTemporaryDir folder;
    SettingsStandIn settings;
    settings.setValue("createReport", false);
    ReportConsumer consumer;
    // Sent before setModel(), when the consumer has no settings to consult, and must write
    // nothing.
    sendJobReport("abc_01_video", folder.filePath("movie.mkv"), "no model yet");
    consumer.setModel(&settings);
    sendJobReport("abc_01_video", folder.filePath("movie.mkv"), "switched off");
    QVERIFY(QDir(folder.path()).entryList(QDir::Files).isEmpty());
    // The switch is honoured when a report arrives: turning it on takes effect without calling
    // setModel() again.
    settings.setValue("createReport", true);
    sendJobReport("abc_01_video", folder.filePath("movie.mkv"), "on");
    QCOMPARE(readAll(folder.filePath("movie_abc_Report.txt")), QByteArray("\r\non"));
}

void TestDebugOutput::reportIsNeverSteeredByMessageText()
{
    QTemporaryDir folder;
    SettingsStandIn settings;
    ReportConsumer consumer;
    consumer.setModel(&settings);
    QObject::connect(MessageDispatcher::instance(), &MessageDispatcher::messageSignal, &consumer,
                     &MessageConsumer::consume);
    // The types match the consumer's mask and the text has the shape of id, path and content
    // joined by "###". A consumer that parsed message text would create movie_abc_Report.txt here,
    // so any text passed to sendMessage() could choose a file to write.
    sendMessage(ERROR | REPORT, "abc_01_video ### " + folder.filePath("movie.mkv") + " ### text");
    QObject::disconnect(MessageDispatcher::instance(), nullptr, &consumer, nullptr);
    QVERIFY(QDir(folder.path()).entryList(QDir::Files).isEmpty());
}

QTEST_MAIN(TestDebugOutput)
#include "tst_debugoutput.moc"
