// The tool manager: the toolInfos.xml cache, single version checks, pushing
// the tool paths into the models, and the whole tool check of a start-up with
// the real Debian tools (plus fake tools that hang, crash or print nothing),
// first with a full detection and then from the cache without any probe.

#include "ToolTestSupport.h"
#include "support/TestNeeds.h"
#include "support/TestTimeouts.h"
#include "app/tools/Checktools.h"
#include "app/tools/GetToolVersions.h"
#include "app/tools/ToolAdditions.h"
#include "app/tools/ToolCheckSequence.h"
#include "app/tools/ToolManager.h"
#include "support/FakeTool.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QDateTime>
#include <QFileInfo>
#include <QtTest>

#include <memory>

namespace {

// The version a cache must carry to be accepted. The "malformed" row below spells the same number
// out by hand, so that only its broken form is at fault; change both together.
const QString programVersionText = QStringLiteral("2014.02.25.2");
using JobToolTable = QHash<QString, QString>;

// What one start of the program holds for its tools.
struct Session
{
    TestCredentials credentials;
    GlobalDataModel global;
    // The manager does not get this model in the constructor. It is passed along when the paths
    // are pushed, or set on the check sequence.
    FieldModel mainTab{QStringLiteral("MainTabModel")};
    FieldModel x264{QStringLiteral("x264Model")};
    FieldModel proRes{QStringLiteral("ProResModel")};
    ToolAdditions additions;
    QHash<QString, QString> versions;
    // Declared last on purpose of order: it takes the addresses of additions and versions, so they
    // have to be built before it and destroyed after it.
    ToolManager manager{nullptr, &additions, &versions};

    Session()
    {
        manager.setGlobalModel(&global);
        manager.setX264Model(&x264);
        manager.setProResModel(&proRes);
    }
};

// "finished" is true only if the sequence ended exactly once within the time limit. "probes"
// counts the version checks started during this one run.
struct StartResult
{
    bool finished = false;
    bool usedCache = false;
    int probes = 0;
};

// The tool check of one program start, as the main window runs it.
StartResult runStartToolCheck(Session &session, const QString &settings, const QString &extraToolFolder)
{
    // Keeps a hanging tool from using up the test: one probe is given up after 3000 ms, against
    // the 60000 ms allowed for the whole start.
    session.manager.setProbeTimeout(TestTimeouts::ms(3000));
    Checktools checktools(nullptr, &session.global, {}, false);
    checktools.setAdditionalToolPaths({extraToolFolder});
    // The sequence works with pointers to the manager, the model and the local checktools. The
    // function must therefore not return before the sequence has ended or the wait has run out.
    ToolCheckSequence sequence(&session.manager, &checktools, &session.global);
    sequence.setMainModel(&session.mainTab);
    // Both spies have to exist before start(), or signals sent from within start() would be
    // missed.
    QSignalSpy finished(&sequence, &ToolCheckSequence::finished);
    QSignalSpy probes(&session.manager, &ToolManager::probeStarted);
    sequence.start(settings, programVersionText, {});
    StartResult result;
    // The sequence may end inside start() or later in the event loop. wait() only notices new
    // signals, so the count is looked at first; waiting after an early end would run into the time
    // limit. The last comparison refuses a second finished signal.
    result.finished = (finished.count() == 1 || finished.wait(TestTimeouts::ms(60000))) && finished.count() == 1;
    result.usedCache = sequence.usedCache();
    result.probes = probes.count();
    return result;
}

// Builds a cache file that starts directly with the root element, since a declaration or comment
// in front makes the loader refuse it. Both values are filled in by one arg() call, so a percent
// sign in the body is not taken for a placeholder.
QByteArray cacheText(const QString &body, const QString &version = programVersionText)
{
    return QStringLiteral("<VidraxToolInfos version=\"%1\">\n%2\n</VidraxToolInfos>\n").arg(version, body).toUtf8();
}

// The values are inserted as they are, so they must not contain quotes, "<" or "&".
QString toolInfo(const QString &name, const QString &path, const QString &version, const QString &additions = QString())
{
    QString text = QStringLiteral(" <ToolInfo name=\"%1\" path=\"%2\" version=\"%3\"").arg(name, path, version);
    // Tests for null, not for empty: without the argument the attribute is left out, while an
    // empty but non-null text would still write the attribute.
    if (!additions.isNull())
        text += QStringLiteral(" additions=\"%1\"").arg(additions);
    return text + QStringLiteral("/>");
}

} // namespace

// Each test gets its own folder tree from init() and gives it up in cleanup(), so no cache file
// carries over to the next test. Only the message recorder lives through the whole run, and init()
// empties it.
class TestToolManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void noCacheMeansFullCheck();
    void unusableCacheChangesNothing_data();
    void unusableCacheChangesNothing();
    void cacheEntriesAreTakenOver();
    void saveWithoutToolsWritesRootOnly();
    void saveAndLoadRoundTrip();
    void unchangedCacheIsNotWrittenAgain();
    void failedWriteIsReportedAndTheRunGoesOn();
    void deleteToolInfosTellsTheUser();

    void fakeToolSingleCheckAsksAnew();
    void singleCheckOfToolWithoutVersion();

    void pushWithoutPaths();
    void pushWithoutMainModel();
    void pushKeepsConfiguredPathOfMissingFile();
    void pushResolvesRelativePaths();

    void realToolsDetectedThenReadFromCacheWithFakeToolFaults();

private:
    std::unique_ptr<MessageRecorder> m_messages;
    // Owns the temporary folder of the current test. Resetting it deletes the folder with all the
    // files in it, and the two paths below then point nowhere until the next init().
    std::unique_ptr<QTemporaryDir> m_root;
    QString m_settings;
    // Stands in for the folder the program is installed in. Tool paths beginning with "./" are
    // resolved against it.
    QString m_program;
};

void TestToolManager::initTestCase()
{
    m_messages.reset(new MessageRecorder);
}

void TestToolManager::init()
{
    m_root.reset(new QTemporaryDir);
    m_settings = m_root->filePath(QStringLiteral("settings"));
    m_program = m_root->filePath(QStringLiteral("program"));
    QDir().mkpath(m_settings);
    QDir().mkpath(m_program);
    // This setting is valid for the whole process, not for one session, so cleanup() has to take
    // it back.
    Platform::setProgramFolder(m_program);
    m_messages->clear();
}

void TestToolManager::cleanup()
{
    // Reset before the folder goes, so that the platform code never holds the path of a deleted
    // folder.
    Platform::setProgramFolder(QString());
    m_root.reset();
}

void TestToolManager::noCacheMeansFullCheck()
{
    Session session;
    QStringList missingPath, missingVersion;
    // Drops what building the session may have reported, because the messages are compared as a
    // complete list below.
    m_messages->clear();
    QVERIFY(!session.manager.loadToolInfos(m_settings, programVersionText, {}, &missingPath, &missingVersion,
                                           &session.versions));
    // Exactly these two messages in this order, so the loader gives up as soon as it finds no
    // file.
    QCOMPARE(m_messages->texts(TOOLS),
             QStringList({" checking for tool infos,...", "  no toolInfos.xml -> doing full check"}));
    QVERIFY(session.versions.isEmpty());
}

void TestToolManager::unusableCacheChangesNothing_data()
{
    QTest::addColumn<QByteArray>("content");
    const QString body = toolInfo("lame", "/usr/bin/lame", "3.100");
    QTest::newRow("other version") << cacheText(body, "2014.02.25.1");
    QTest::newRow("no version") << QStringLiteral("<VidraxToolInfos>%1</VidraxToolInfos>").arg(body).toUtf8();
    // This is well-formed XML with the right version, and so is the next row, yet both are
    // refused: the root element has to come first in the file.
    QTest::newRow("declaration first") << "<?xml version=\"1.0\"?>\n" + cacheText(body);
    QTest::newRow("comment first") << "<!-- x -->\n" + cacheText(body);
    QTest::newRow("malformed") << QByteArray("<VidraxToolInfos version=\"2014.02.25.2\"><ToolInfo");
}

void TestToolManager::unusableCacheChangesNothing()
{
    QFETCH(QByteArray, content);
    QVERIFY(writeFile(ToolManager::toolInfosPath(m_settings), content));
    Session session;
    QStringList missingPath, missingVersion;
    // The return value tells the caller to do the full check. The lines below make sure that no
    // entry was applied before the refusal, as a mix of old entries and new results could go
    // unnoticed.
    QVERIFY(!session.manager.loadToolInfos(m_settings, programVersionText, {}, &missingPath, &missingVersion,
                                           &session.versions));
    QCOMPARE(session.global.getString(QStringLiteral("lame")), QString());
    QVERIFY(session.versions.isEmpty());
}

void TestToolManager::cacheEntriesAreTakenOver()
{
    const QString tools = m_root->filePath(QStringLiteral("tools"));
    QDir().mkpath(tools);
    // These four are real executable files in the temporary folder, so the loader's look at the
    // disk succeeds for them. Nothing is started when a cache is read.
    for (const char *name : {"aften", "x264", "ffmpeg", "sox"})
        QVERIFY(createExecutable(QDir(tools).filePath(QString::fromLatin1(name))));
    QVERIFY(createExecutable(QDir(m_program).filePath(QStringLiteral("Kvazaar"))));
    const QString plain = QDir(tools).filePath(QStringLiteral("lame"));
    // lame exists but is not made executable, which the loader treats like a file that is gone.
    QVERIFY(createExecutable(plain, false));

    // One entry per case: with and without a version, with capability words, with a missing file,
    // with a plain file, with a relative path, with a tool on the ignore list and with a name that
    // is no known tool.
    const QString body = QStringList{toolInfo("aften", QDir(tools).filePath("aften"), ""),
                                     toolInfo("x264", QDir(tools).filePath("x264"), ""),
                                     toolInfo("ffmpeg", QDir(tools).filePath("ffmpeg"), "5.1.9", "HasLame;HasVorbis"),
                                     toolInfo("mkvmerge", QDir(tools).filePath("gone"), "74.0.0"),
                                     toolInfo("lame", plain, "3.100"),
                                     toolInfo("Kvazaar", "./Kvazaar", "0.4.1"),
                                     toolInfo("sox", QDir(tools).filePath("sox"), "14.4.2"),
                                     toolInfo("evil", "/bin/sh", "1")}
                             .join(QLatin1Char('\n'));
    QVERIFY(writeFile(ToolManager::toolInfosPath(m_settings), cacheText(body)));

    Session session;
    // The x264 entry has no additions attribute. A flag set beforehand shows whether the loader
    // leaves capabilities alone in that case or resets them.
    session.additions.x264SupportOpenCL = true;
    QStringList missingPath, missingVersion;
    // The third argument names the tools to pass over. sox has a good path and a version in the
    // cache, so this list is the only thing that keeps it out.
    QVERIFY(session.manager.loadToolInfos(m_settings, programVersionText, {"sox"}, &missingPath, &missingVersion,
                                          &session.versions));
    // A tool without a version of its own: path taken, empty version, not listed.
    QCOMPARE(session.global.getString("aften"), QDir(tools).filePath("aften"));
    QVERIFY(session.versions.contains("aften"));
    QCOMPARE(session.versions.value("aften"), QString());
    // No version yet: path taken, listed, capabilities untouched.
    QCOMPARE(session.global.getString("x264"), QDir(tools).filePath("x264"));
    QCOMPARE(missingVersion, QStringList{"x264"});
    QVERIFY(session.additions.x264SupportOpenCL);
    // Gone, or not a program: listed as missing, version not taken.
    QCOMPARE(missingPath, QStringList({"mkvmerge", "lame"}));
    // The version 74.0.0 stood in the cache but says nothing about a program that is gone, so it
    // must not be offered as known.
    QVERIFY(!session.versions.contains("mkvmerge"));
    QCOMPARE(session.global.getString("lame"), QString());
    // The program folder's tools keep their relative form.
    QCOMPARE(session.global.getString("Kvazaar"), QStringLiteral("./Kvazaar"));
    QCOMPARE(session.versions.value("ffmpeg"), QStringLiteral("5.1.9"));
    QVERIFY(session.additions.ffmpegHasLame && session.additions.ffmpegHasVorbis);
    // Words that are absent leave their flag off, and the words that are present also reach the
    // global model, as the next line checks.
    QVERIFY(!session.additions.ffmpegHasFaac);
    QVERIFY(session.global.getBool("ffmpegHasLame"));
    // Ignored and unknown names are not taken.
    QCOMPARE(session.global.getString("sox"), QString());
    QVERIFY(!session.versions.contains("sox"));
    // The path of this entry is an existing executable, so it is the unknown name alone that keeps
    // it out. The cache can't add tools the program doesn't know.
    QVERIFY(!session.versions.contains("evil"));
}

void TestToolManager::saveWithoutToolsWritesRootOnly()
{
    Session session;
    // An empty list of names still writes a complete file, whose root carries the version. The
    // next start can read it and finds no entries.
    QVERIFY(session.manager.saveToolInfos(m_settings, programVersionText, {}));
    QFile file(ToolManager::toolInfosPath(m_settings));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QDomDocument document;
    QVERIFY(document.setContent(&file));
    const QDomElement root = document.documentElement();
    QCOMPARE(root.tagName(), QStringLiteral("VidraxToolInfos"));
    QCOMPARE(root.attribute("version"), programVersionText);
    QVERIFY(!root.hasChildNodes());
}

void TestToolManager::saveAndLoadRoundTrip()
{
    const QString x264 = m_root->filePath(QStringLiteral("x264"));
    QVERIFY(createExecutable(x264));
    {
        // The first session ends with this block. What the second one knows can then only come
        // from the file.
        Session session;
        session.global.setValue(QStringLiteral("x264"), x264);
        session.versions.insert(QStringLiteral("x264"), QStringLiteral("3095"));
        session.additions.x264SupportAdaptive3 = true;
        session.additions.vpxencHasVP9 = true;
        // The names are the keys of all tool paths, including tools whose path is not set. Their
        // entries are written as well, which matters for the last check below.
        QVERIFY(session.manager.saveToolInfos(m_settings, programVersionText, session.global.toolPaths()->keys()));
    }
    Session session;
    QStringList missingPath, missingVersion;
    QVERIFY(session.manager.loadToolInfos(m_settings, programVersionText, {}, &missingPath, &missingVersion,
                                          &session.versions));
    QCOMPARE(session.global.getString(QStringLiteral("x264")), x264);
    QCOMPARE(session.versions.value(QStringLiteral("x264")), QStringLiteral("3095"));
    QVERIFY(session.additions.x264SupportAdaptive3);
    // Loading has to update the x264 model along with additions, as the detection itself does.
    QVERIFY(session.x264.getBool(QStringLiteral("x264SupportAdaptive3")));
    QVERIFY(!session.additions.x264SupportOpenCL);
    // x264 is the one tool with a path in the file, so all the others are reported as missing. A
    // tool that has no entry at all is not reported: the hand-written cache further up lists just
    // two missing tools.
    QCOMPARE(missingPath.size(), ToolNames::all().size() - 1);
}

// A start whose tools are as the cache describes them leaves the file as it
// is (no write, no sync at every start); a changed tool is written.
void TestToolManager::unchangedCacheIsNotWrittenAgain()
{
    const QString x264 = m_root->filePath(QStringLiteral("x264"));
    QVERIFY(createExecutable(x264));
    Session session;
    session.global.setValue(QStringLiteral("x264"), x264);
    session.versions.insert(QStringLiteral("x264"), QStringLiteral("3095"));
    const QStringList names = session.global.toolPaths()->keys();
    QVERIFY(session.manager.saveToolInfos(m_settings, programVersionText, names));
    const QString path = ToolManager::toolInfosPath(m_settings);
    // An hour back is far more than the resolution of file times, so a rewrite can't hide behind
    // an equal time stamp.
    const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-3600);
    const auto setOld = [&path, &old] {
        // Setting the time needs an open file. ReadWrite keeps the content, whereas opening with
        // WriteOnly would empty the file.
        QFile file(path);
        return file.open(QIODevice::ReadWrite) && file.setFileTime(old, QFileDevice::FileModificationTime);
    };
    const auto modified = [&path] { return QFileInfo(path).fileTime(QFileDevice::FileModificationTime); };
    QVERIFY(setOld());
    const qint64 size = QFileInfo(path).size();

    QVERIFY(session.manager.saveToolInfos(m_settings, programVersionText, names));
    // The save reports success although it wrote nothing: true means that the file is up to date,
    // not that it was written.
    QCOMPARE(modified(), old);
    QCOMPARE(QFileInfo(path).size(), size);

    // 3095 and 3100 have the same length, so the size of the file doesn't change. Comparing sizes
    // would not notice the new version; the content has to be compared.
    session.versions.insert(QStringLiteral("x264"), QStringLiteral("3100"));
    QVERIFY(session.manager.saveToolInfos(m_settings, programVersionText, names));
    QVERIFY(modified() > old);
    Session reader;
    // Both lists of missing tools may be null when the caller doesn't need them.
    QVERIFY(reader.manager.loadToolInfos(m_settings, programVersionText, {}, nullptr, nullptr, &reader.versions));
    QCOMPARE(reader.versions.value(QStringLiteral("x264")), QStringLiteral("3100"));
}

// The cache only spares the next start its checks: a failed write is said
// and noted, and the program goes on.
void TestToolManager::failedWriteIsReportedAndTheRunGoesOn()
{
    // A plain file stands where a folder would be needed, so "blocker/settings" can't be created.
    // Unlike a folder without write permission, this also fails when the tests run as root.
    const QString blocker = m_root->filePath(QStringLiteral("blocker"));
    QVERIFY(writeFile(blocker, "x"));
    Session session;
    QSignalSpy failed(&session.manager, &ToolManager::settingsWriteFailed);
    const QString settings = blocker + QStringLiteral("/settings");
    QVERIFY(!session.manager.saveToolInfos(settings, programVersionText, {"x264"}));
    // The signal is sent once and carries the full path of the cache file, so that the receiver
    // can name it to the user.
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.first().first().toString(), ToolManager::toolInfosPath(settings));
    QCOMPARE(m_messages->texts(ERROR).filter(QStringLiteral("Couldn't save the tool information to")).size(), 1);
}

void TestToolManager::deleteToolInfosTellsTheUser()
{
    Session session;
    // There is no file at first, which leads to a message of its own and not to an error. Once a
    // cache was saved, the same call deletes it and confirms that.
    session.manager.deleteToolInfos(m_settings);
    QVERIFY(m_messages->texts(POPUP).contains(QStringLiteral("There are no cached tool infos, closing Vidrax!")));
    QVERIFY(session.manager.saveToolInfos(m_settings, programVersionText, {}));
    session.manager.deleteToolInfos(m_settings);
    QVERIFY(!QFile::exists(ToolManager::toolInfosPath(m_settings)));
    QVERIFY(m_messages->contains(POPUP, QStringLiteral("Deleted cached tool infos")));
}

void TestToolManager::fakeToolSingleCheckAsksAnew()
{
    // The script makes the fake tool print one banner line with the version 2.6.12, which differs
    // from the 1.0.0 noted below. The test can thus tell a fresh answer from a remembered one.
    FakeTool fake(QStringLiteral("tsMuxeR"), QStringLiteral("out Network Optix tsMuxeR.  Version 2.6.12\n"));
    VERIFY_FAKE_TOOL(fake);
    Session session;
    // A full run happened before: the checker exists and knows a version.
    session.versions.insert(QStringLiteral("tsMuxeR"), QStringLiteral("1.0.0"));
    session.manager.checkToolVersions();
    // Connected after the full run, so only the update of the single check is counted.
    QSignalSpy single(&session.manager, &ToolManager::singleUpdate);
    session.manager.check(QStringLiteral("tsMuxeR"), fake.path());
    QVERIFY(single.wait(TestTimeouts::ms(10000)));
    QCOMPARE(session.versions.value(QStringLiteral("tsMuxeR")), QStringLiteral("2.6.12"));
    QCOMPARE(session.global.getString(QStringLiteral("tsMuxeR")), fake.path());
    // One start in total: the single check really asked the tool instead of using the known
    // version, and the full run before it had no path to start it with.
    QCOMPARE(fake.invocations().size(), 1);
}

void TestToolManager::singleCheckOfToolWithoutVersion()
{
    Session session;
    QSignalSpy single(&session.manager, &ToolManager::singleUpdate);
    session.manager.check(QStringLiteral("cuda"), QStringLiteral("/opt/cuda"));
    // Checked without waiting for the event loop, together with the message that names the ignore
    // list as the reason. Callers must not wait for singleUpdate for such a tool.
    QCOMPARE(single.count(), 0);
    QVERIFY(m_messages->texts(INFO).contains(QStringLiteral(" no version check, due to ignore list")));
}

void TestToolManager::pushWithoutPaths()
{
    Session session;
    QSignalSpy jobs(&session.manager, &ToolManager::toolPathsForJobs);
    QSignalSpy collectors(&session.manager, &ToolManager::updateCollectorTools);
    // A leftover path, to show that a push without a configured tool clears the field in the main
    // model and doesn't keep the old value.
    session.mainTab.setValue(QStringLiteral("tools_ffmpeg"), QStringLiteral("/old"));
    m_messages->clear();
    session.manager.setToolsForModels(&session.mainTab);
    QCOMPARE(jobs.count(), 1);
    QCOMPARE(collectors.count(), 1);
    const auto table = jobs.at(0).at(0).value<JobToolTable>();
    // The table has an entry for each job tool even when no path is known, so jobs find an empty
    // path and not a missing key. The count of messages below has to match this number; adding a
    // job tool changes both.
    QCOMPARE(table.size(), 38);
    // The jobs know this tool by a lower-case name, while the global model and the cache use
    // "Kvazaar". Only the job table has the other spelling.
    QVERIFY(table.contains(QStringLiteral("kvazaar")));
    QVERIFY(!table.contains(QStringLiteral("Kvazaar")));
    for (const QString &path : table)
        QVERIFY(path.isEmpty());
    QCOMPARE(session.mainTab.getString(QStringLiteral("tools_ffmpeg")), QString());
    int noPath = 0;
    for (const QString &text : m_messages->texts(TOOLS))
        noPath += text.startsWith(QLatin1String(" -> there's no path specified for ")) ? 1 : 0;
    QCOMPARE(noPath, 38);
    QVERIFY(!session.global.isEnabled(QStringLiteral("enableAvisynthForDVD")));
    // Without AviSynth the stack index is 1 and the DVD option is disabled; with it the index is
    // 0, as a later test checks.
    QCOMPARE(session.global.getInt(QStringLiteral("avisynthStack")), 1);
    QVERIFY(!session.global.getBool(QStringLiteral("32bitffmpeg")));
}

void TestToolManager::pushWithoutMainModel()
{
    Session session;
    QSignalSpy jobs(&session.manager, &ToolManager::toolPathsForJobs);
    session.manager.setToolsForModels(nullptr);
    // Without a main model nothing is pushed at all, not even the job table. The two messages tell
    // which of the models was missing.
    QCOMPARE(jobs.count(), 0);
    QVERIFY(m_messages->texts(TOOLS | LOG).contains(QStringLiteral("mainModel, null: true")));
    QVERIFY(m_messages->texts(TOOLS | LOG).contains(QStringLiteral("globalModel, null: false")));
}

void TestToolManager::pushKeepsConfiguredPathOfMissingFile()
{
    const QString x264 = m_root->filePath(QStringLiteral("x264"));
    QVERIFY(createExecutable(x264));
    Session session;
    session.global.setValue(QStringLiteral("x264"), x264);
    // The file is removed after its path was configured, like a drive that was unplugged between
    // two starts.
    QVERIFY(QFile::remove(x264));
    QSignalSpy jobs(&session.manager, &ToolManager::toolPathsForJobs);
    session.manager.setToolsForModels(&session.mainTab);
    // The jobs get an empty path, so none of them tries to start a program that isn't there, while
    // the configured path below is kept.
    QCOMPARE(jobs.at(0).at(0).value<JobToolTable>().value(QStringLiteral("x264")), QString());
    // The drive may come back: the configuration stays.
    QCOMPARE(session.global.getString(QStringLiteral("x264")), x264);
    QVERIFY(m_messages->contains(TOOLS, x264 + QStringLiteral(" does not exist,...")));
}

void TestToolManager::pushResolvesRelativePaths()
{
    QVERIFY(createExecutable(QDir(m_program).filePath(QStringLiteral("Kvazaar"))));
    // An ELF header of class 1: a 32-bit program.
    QByteArray elf32("\x7f" "ELF\x01\x01\x01", 7);
    // Pads the header to 7 + 57 = 64 bytes. The literal above is split after \x7f because the E of
    // "ELF" is a hex digit and would otherwise become part of the escape. Its fifth byte, the
    // class, is 1 for 32 bits.
    elf32.append(QByteArray(57, '\0'));
    QVERIFY(createExecutable(QDir(m_program).filePath(QStringLiteral("ffmpeg")), true, elf32));
    Session session;
    session.global.setValue(QStringLiteral("Kvazaar"), QStringLiteral("./Kvazaar"));
    session.global.setValue(QStringLiteral("ffmpeg"), QStringLiteral("./ffmpeg"));
    session.additions.avisynthAvailable = true;
    session.additions.vfwDecoders = QStringList{"a", "b"};
    QSignalSpy jobs(&session.manager, &ToolManager::toolPathsForJobs);
    session.manager.setToolsForModels(&session.mainTab);
    const auto table = jobs.at(0).at(0).value<JobToolTable>();
    // The configured value stays "./Kvazaar", but jobs get the absolute path, as they may run in
    // another working folder. It arrives under the lower-case name.
    QCOMPARE(table.value(QStringLiteral("kvazaar")), QDir(m_program).filePath(QStringLiteral("Kvazaar")));
    QCOMPARE(session.mainTab.getString(QStringLiteral("tools_ffmpeg")), QDir(m_program).filePath("ffmpeg"));
    // The main model holds the decoder list as one text with " ### " between the names, so readers
    // have to split it at exactly this mark.
    QCOMPARE(session.mainTab.getString(QStringLiteral("vfwDecoders")), QStringLiteral("a ### b"));
    // The bitness is read from the file itself, so a header is enough and the program is never
    // started for it.
    QVERIFY(session.global.getBool(QStringLiteral("32bitffmpeg")));
    QVERIFY(session.global.isEnabled(QStringLiteral("enableAvisynthForDVD")));
    QCOMPARE(session.global.getInt(QStringLiteral("avisynthStack")), 0);
}

void TestToolManager::realToolsDetectedThenReadFromCacheWithFakeToolFaults()
{
    // Only ffmpeg has to be installed. The other tools are compared if they are found and skipped
    // if not.
    REQUIRE_TOOLS("ffmpeg");
    // Tools Debian lacks, played by the fake tool in an extra tool folder.
    const QString extra = m_root->filePath(QStringLiteral("extra"));
    QDir().mkpath(extra);
    // The fake tools carry the names the search looks for and lie in the extra folder that is
    // handed to it. They cover three ways to give no version: not ending, crashing and ending
    // without output.
    FakeTool hanging(QStringLiteral("tsMuxeR"), QStringLiteral("hang\n"), extra);
    FakeTool crashing(QStringLiteral("MP4Box"), QStringLiteral("crash SEGV\n"), extra);
    FakeTool silent(QStringLiteral("neroAacEnc"), QStringLiteral("exit 0\n"), extra);
    VERIFY_FAKE_TOOL(hanging);
    VERIFY_FAKE_TOOL(crashing);
    VERIFY_FAKE_TOOL(silent);

    // Maps the name the program uses to the name of the executable. They differ for MediaInfo,
    // which is installed in lower case, and for flaccl, for which flac is found.
    const QHash<QString, QString> debianTools{
        {"ffmpeg", "ffmpeg"},     {"x264", "x264"},       {"x265", "x265"},         {"vpxenc", "vpxenc"},
        {"mkvmerge", "mkvmerge"}, {"mkvextract", "mkvextract"}, {"mkvinfo", "mkvinfo"}, {"MediaInfo", "mediainfo"},
        {"mplayer", "mplayer"},   {"mencoder", "mencoder"}, {"sox", "sox"},         {"lame", "lame"},
        {"oggenc", "oggenc"},     {"opusenc", "opusenc"},   {"flaccl", "flac"}};

    QHash<QString, QString> firstVersions;
    {
        Session session;
        m_messages->clear();
        const StartResult result = runStartToolCheck(session, m_settings, extra);
        QVERIFY(result.finished);
        QVERIFY(!result.usedCache);
        // Makes sure that the probe counter works. Without it, the 0 expected of the second start
        // would prove nothing.
        QVERIFY(result.probes > 0);

        for (auto it = debianTools.constBegin(); it != debianTools.constEnd(); ++it) {
            const QString installed = systemTool(it.value());
            if (installed.isEmpty())
                continue;
            QCOMPARE(session.global.getString(it.key()), installed);
            const QString version = session.versions.value(it.key());
            // "0" is what gets recorded for a tool that gave no usable answer, so it is refused
            // here for an installed one.
            QVERIFY2(!version.isEmpty() && version != QLatin1String("0"), qPrintable(it.key() + ": " + version));
        }
        QVERIFY(session.additions.ffmpegHasLame);
        QVERIFY(session.additions.ffmpegHasAudioFilter);
        QVERIFY(session.additions.x264SupportAdaptive3);
        QVERIFY(session.additions.vpxencHasVP9);
        QCOMPARE(session.mainTab.getString(QStringLiteral("tools_ffmpeg")), systemTool("ffmpeg"));
        // The faulty tools did not stop the start and are recorded as unusable.
        for (const QString &tool : {QStringLiteral("tsMuxeR"), QStringLiteral("MP4Box"), QStringLiteral("neroAacEnc")}) {
            // The "0" is kept as a version on purpose of the next start: the tool counts as
            // checked and is not probed again.
            QCOMPARE(session.versions.value(tool), QStringLiteral("0"));
            QVERIFY2(m_messages->texts(ERROR).join('\n').contains("GetTool Versions got an empty output for " + tool),
                     qPrintable(tool));
        }
        // The hanging tool is started twice in one full check, so each of its runs can cost the
        // whole probe time.
        QCOMPARE(hanging.invocations().size(), 2);
        // The cache has to be on disk by the time the sequence reports its end, since the second
        // start below depends on it.
        QVERIFY(QFile::exists(ToolManager::toolInfosPath(m_settings)));
        firstVersions = session.versions;
    }

    // The next start reads the cache and starts nothing.
    Session session;
    // Forgets the two starts of the first run, so the count below belongs to the second one.
    hanging.clearInvocations();
    // Same settings and same extra folder, but a new session: the versions and flags can only come
    // from the cache file.
    const StartResult result = runStartToolCheck(session, m_settings, extra);
    QVERIFY(result.finished);
    QVERIFY(result.usedCache);
    QCOMPARE(result.probes, 0);
    // Counted by the fake tool itself, so it also catches a start that the manager did not
    // announce with its signal.
    QCOMPARE(hanging.invocations().size(), 0);
    // Tools that aren't installed are compared too; they must look the same in both runs.
    for (auto it = debianTools.constBegin(); it != debianTools.constEnd(); ++it)
        QCOMPARE(session.versions.value(it.key()), firstVersions.value(it.key()));
    // The capability flags have to survive as words in the cache, because no output was analysed
    // in this run.
    QVERIFY(session.additions.ffmpegHasLame);
    QVERIFY(session.additions.x264SupportAdaptive3);
    QVERIFY(session.additions.vpxencHasVP9);
    QCOMPARE(session.global.getString(QStringLiteral("ffmpeg")), systemTool("ffmpeg"));
}

QTEST_GUILESS_MAIN(TestToolManager)
#include "tst_toolmanager.moc"
