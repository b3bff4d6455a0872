// Tool presence: configured paths, the folder scan (program folder, extra
// folders, PATH with ":"), the missing-tool report and the encoder component
// checks. The files here are never run, so plain executable files stand in
// for the tools.

#include "ToolTestSupport.h"
#include "app/tools/Checktools.h"
#include "core/helpers/TextFiles.h"
#include "core/tables/ToolTable.h"
#include "platform/Paths.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Drives Checktools against throwaway folders and compares the paths it stores in the data model,
// the messages it emits and the log file it writes. Before each test a fresh model, a fresh folder
// tree and a PATH with one empty folder are set up, so a tool is found only where the test has put
// it. Most tests then place or configure files, build a Checktools through the helper, call one of
// its methods and read the results back. The message recorder is shared by all tests, so its
// contents count only from the last clear.
class TestToolPresence : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void allConfiguredNeedsNoScan();
    void ignoredToolInOtherCaseCountsAsFound();
    void flacclWithoutDotNetIsSearched();
    void onlyX265MissingNeedsNoReport();
    void programFolderComesFirstInRelativeForm();
    void pathFoldersAreSplitAtColonAndRelativeOnesSkipped();
    void fileWithoutExecuteBitIsNotATool();
    void noPathVariable();
    void findToolPathTakesAvconvForFfmpeg();
    void findToolPathReportsOnceWhenNothingFound();
    void additionalPathsAreResolvedAndFiltered();

    void reportOnlyMkvinfoMissing();
    void reportTwoEssentialTools();
    void reportIgnoredEssentialTool();
    void reportOnlyOptionalAndGimmick();
    void essentialToolsAreOnesDebianShips();
    void firstStartWithDebianToolsFindsEveryEssentialTool();
    void unwritableLogIsNotNamed();

    void fhgaacencNeedsItsLibraries();
    void qaacWithoutPath();
    void qaacOnIgnoreList();
    void portableQaac_data();
    void portableQaac();

private:
    Checktools *makeChecktools(const QStringList &ignored = {}, bool dotNet = false);
    void configureAll();

    std::unique_ptr<MessageRecorder> m_messages;
    std::unique_ptr<TestCredentials> m_credentials;
    std::unique_ptr<GlobalDataModel> m_global;
    std::unique_ptr<QTemporaryDir> m_root;
    // Declared after the model and the temporary folder, so if the test object is destroyed with
    // these still set, the checker goes first and the things it works on go later.
    std::unique_ptr<Checktools> m_checktools;
    // PATH as it was before the first test. It is put back after each test, and two tests put it
    // back early to see the tools that are really installed.
    QByteArray m_savedPath;
    QString m_programFolder;
    QString m_pathFolder;
    QString m_toolFolder;
};

void TestToolPresence::initTestCase()
{
    // Runs once, before the first init(). The recorder therefore outlives the single tests, and
    // init() only empties it.
    m_messages.reset(new MessageRecorder);
    // This must be read here, because init() overwrites PATH before each test and would otherwise
    // save the test folder as the original value.
    m_savedPath = qgetenv("PATH");
}

void TestToolPresence::init()
{
    m_credentials.reset(new TestCredentials);
    m_global.reset(new GlobalDataModel);
    m_root.reset(new QTemporaryDir);
    m_programFolder = m_root->filePath(QStringLiteral("program"));
    m_pathFolder = m_root->filePath(QStringLiteral("bin"));
    m_toolFolder = m_root->filePath(QStringLiteral("tools"));
    QDir().mkpath(m_programFolder);
    QDir().mkpath(m_pathFolder);
    QDir().mkpath(m_toolFolder);
    // The program folder is process-wide state, not part of a Checktools object, so it is set
    // before a checker is built and emptied again in cleanup().
    Platform::setProgramFolder(m_programFolder);
    // PATH shrinks to the one empty bin folder. Tools installed on the machine would otherwise be
    // found and the results would differ from system to system.
    qputenv("PATH", m_pathFolder.toLocal8Bit());
    m_messages->clear();
}

void TestToolPresence::cleanup()
{
    // The checker goes first because it was given a raw pointer to the model that is deleted on
    // the next line.
    m_checktools.reset();
    m_global.reset();
    m_credentials.reset();
    Platform::setProgramFolder(QString());
    qputenv("PATH", m_savedPath);
    // Deletes the whole folder tree on disk, so it comes last, when the program folder and PATH no
    // longer point into it.
    m_root.reset();
}

// Builds the checker on the current model with the given ignore list and .Net flag. The member
// keeps ownership, so the returned pointer is valid only until the next call or cleanup(); callers
// must not delete it.
Checktools *TestToolPresence::makeChecktools(const QStringList &ignored, bool dotNet)
{
    m_checktools.reset(new Checktools(nullptr, m_global.get(), ignored, dotNet));
    return m_checktools.get();
}

// Every tool configured with an executable file in the tool folder.
void TestToolPresence::configureAll()
{
    for (const QString &tool : ToolNames::all()) {
        const QString path = QDir(m_toolFolder).filePath(tool);
        QVERIFY(createExecutable(path));
        // The tool name is both the key in the model and the file name. Reading the value back
        // makes sure the model kept the path, since the tests that start from a full configuration
        // depend on it.
        m_global->setValue(tool, path);
        QCOMPARE(m_global->getString(tool), path);
    }
}

void TestToolPresence::allConfiguredNeedsNoScan()
{
    configureAll();
    // The .Net flag has to be true here: without it flaccl is disabled and searched for, even when
    // its path is configured, and the scan would run after all.
    Checktools *checktools = makeChecktools({}, true);
    m_messages->clear();
    QVERIFY(checktools->checkTools());
    QVERIFY(m_messages->texts(INFO).contains(QStringLiteral(" checkTools all fine(1): true")));
    // The return value alone would not show that the scan was skipped, so the absence of its
    // folder message is checked too.
    QVERIFY(!m_messages->contains(TOOLS, QStringLiteral("Checking for tools in")));
}

void TestToolPresence::ignoredToolInOtherCaseCountsAsFound()
{
    configureAll();
    // An empty value stands for a tool that is not configured. With every other tool in place,
    // only the ignore list entry can make the check succeed.
    m_global->setValue(QStringLiteral("ffmpeg"), QString());
    Checktools *checktools = makeChecktools({"FFMPEG"}, true);
    QVERIFY(checktools->checkTools());
    QVERIFY(m_messages->contains(INFO,
                               QStringLiteral("Not checking for ffmpeg since it is included in the ignore list")));
}

void TestToolPresence::flacclWithoutDotNetIsSearched()
{
    configureAll();
    // flac is what the scan finds for flaccl on this system. The scan stops
    // after the first folder once only flaccl is missing.
    QVERIFY(createExecutable(QDir(m_programFolder).filePath(QStringLiteral("flac"))));
    // With the .Net flag false, the configured flaccl path is dropped and the tool is searched for
    // again, although its file exists and is executable.
    Checktools *checktools = makeChecktools({}, false);
    QVERIFY(checktools->checkTools());
    QVERIFY(m_messages->texts(TOOLS)
                .contains(QStringLiteral("Disabling flaccl, since it requires .Net 4.x, which is not present.")));
    QCOMPARE(m_global->getString(QStringLiteral("flaccl")), QStringLiteral("./flac"));
}

void TestToolPresence::onlyX265MissingNeedsNoReport()
{
    configureAll();
    // x265 is the only gap and no folder holds it, so the scan has to run and end without it. The
    // check still returns true and raises no error, because this tool may be absent.
    m_global->setValue(QStringLiteral("x265"), QString());
    Checktools *checktools = makeChecktools({}, true);
    QVERIFY(checktools->checkTools());
    QVERIFY(m_messages->texts(INFO).contains(QStringLiteral("searchPath, all fine(1): true")));
    QVERIFY(m_messages->texts(ERROR).isEmpty());
}

void TestToolPresence::programFolderComesFirstInRelativeForm()
{
    // ffmpeg exists in both folders and must come from the program folder, stored as "./ffmpeg".
    // mediainfo exists only in the PATH folder and is stored with its full path, which shows the
    // two forms side by side.
    QVERIFY(createExecutable(QDir(m_programFolder).filePath(QStringLiteral("ffmpeg"))));
    QVERIFY(createExecutable(QDir(m_pathFolder).filePath(QStringLiteral("ffmpeg"))));
    QVERIFY(createExecutable(QDir(m_pathFolder).filePath(QStringLiteral("mediainfo"))));
    Checktools *checktools = makeChecktools();
    // False is expected, since two files cannot cover all the tools. The paths that were found are
    // stored in the model nevertheless.
    QVERIFY(!checktools->checkTools());
    QCOMPARE(m_global->getString(QStringLiteral("ffmpeg")), QStringLiteral("./ffmpeg"));
    // The model key is "MediaInfo" while the file is called "mediainfo": key and executable name
    // can differ in case, which matters on a case-sensitive file system.
    QCOMPARE(m_global->getString(QStringLiteral("MediaInfo")), QDir(m_pathFolder).filePath(QStringLiteral("mediainfo")));
}

void TestToolPresence::pathFoldersAreSplitAtColonAndRelativeOnesSkipped()
{
    const QString second = m_root->filePath(QStringLiteral("second"));
    QDir().mkpath(second);
    QVERIFY(createExecutable(QDir(second).filePath(QStringLiteral("x264"))));
    // A relative entry would depend on the folder the program was started in.
    QDir::setCurrent(m_root->path());
    QDir().mkpath(m_root->filePath(QStringLiteral("rel")));
    QVERIFY(createExecutable(m_root->filePath(QStringLiteral("rel/sox"))));
    // The value has four parts: the bin folder, an empty one, "rel" and the second folder. x264
    // lies in the last, so it is found only if the scan carries on past the empty and the relative
    // part.
    qputenv("PATH", (m_pathFolder + QStringLiteral("::rel:") + second).toLocal8Bit());
    Checktools *checktools = makeChecktools();
    QVERIFY(!checktools->checkTools());
    QCOMPARE(m_global->getString(QStringLiteral("x264")), QDir(second).filePath(QStringLiteral("x264")));
    QCOMPARE(m_global->getString(QStringLiteral("sox")), QString());
    // Leaves the temporary folder before cleanup() deletes it, so that the process is not left in
    // a folder that is gone.
    QDir::setCurrent(QDir::tempPath());
}

void TestToolPresence::fileWithoutExecuteBitIsNotATool()
{
    const QString plain = QDir(m_toolFolder).filePath(QStringLiteral("x264"));
    QVERIFY(createExecutable(plain, false));
    // lame and sox lie in the same PATH folder and differ only in the execute bit, so the bit
    // alone explains why one is found and the other is not.
    QVERIFY(createExecutable(QDir(m_pathFolder).filePath(QStringLiteral("lame")), false));
    QVERIFY(createExecutable(QDir(m_pathFolder).filePath(QStringLiteral("sox"))));
    Checktools *checktools = makeChecktools();
    checktools->checkTools();
    QCOMPARE(m_global->getString(QStringLiteral("lame")), QString());
    QCOMPARE(m_global->getString(QStringLiteral("sox")), QDir(m_pathFolder).filePath(QStringLiteral("sox")));
}

void TestToolPresence::noPathVariable()
{
    // Unset is different from empty. The check then returns false with its own error message and
    // does not go on to the report about missing essential tools. cleanup() sets the variable
    // again.
    qunsetenv("PATH");
    Checktools *checktools = makeChecktools();
    QVERIFY(!checktools->checkTools());
    QVERIFY(m_messages->contains(ERROR, QStringLiteral("Couldn't find a PATH variable")));
    QVERIFY(!m_messages->contains(LOG, QStringLiteral("essential tools are missing")));
}

void TestToolPresence::findToolPathTakesAvconvForFfmpeg()
{
    QVERIFY(createExecutable(QDir(m_pathFolder).filePath(QStringLiteral("avconv"))));
    Checktools *checktools = makeChecktools();
    // The spy has to be connected before the search, because the signal is sent while
    // findToolPath() runs. That is also why the count can be read right after the call, without
    // waiting.
    QSignalSpy done(checktools, &Checktools::finishedCheckingSingle);
    checktools->findToolPath(QStringLiteral("ffmpeg"));
    QCOMPARE(done.count(), 1);
    QCOMPARE(done.at(0).at(0).toString(), QStringLiteral("ffmpeg"));
    // The path found under the other name is stored under the key that was asked for, and the
    // signal carries that key too.
    QCOMPARE(m_global->getString(QStringLiteral("ffmpeg")), QDir(m_pathFolder).filePath(QStringLiteral("avconv")));
}

void TestToolPresence::findToolPathReportsOnceWhenNothingFound()
{
    Checktools *checktools = makeChecktools();
    QSignalSpy done(checktools, &Checktools::finishedCheckingSingle);
    // No folder holds this tool, yet the signal must still come exactly once. A caller that waits
    // for it would otherwise never learn that the search has ended.
    checktools->findToolPath(QStringLiteral("Kvazaar"));
    QCOMPARE(done.count(), 1);
    QCOMPARE(done.at(0).at(0).toString(), QStringLiteral("Kvazaar"));
    QCOMPARE(m_global->getString(QStringLiteral("Kvazaar")), QString());
}

void TestToolPresence::additionalPathsAreResolvedAndFiltered()
{
    QDir().mkpath(QDir(m_programFolder).filePath(QStringLiteral("sub")));
    QVERIFY(createExecutable(QDir(m_programFolder).filePath(QStringLiteral("sub/telxcc"))));
    Checktools *checktools = makeChecktools();
    // Of the three entries only "./sub" survives: it is resolved against the program folder to an
    // absolute path. The empty one and the folder that does not exist are dropped.
    checktools->setAdditionalToolPaths({"./sub", "", m_root->filePath(QStringLiteral("gone"))});
    QCOMPARE(checktools->additionalToolPaths(), QStringList{QDir(m_programFolder).filePath(QStringLiteral("sub"))});
    checktools->findToolPath(QStringLiteral("telxcc"));
    // The extra folder is kept as an absolute path, but a tool found in it is stored relative to
    // the program folder, because it lies below that folder.
    QCOMPARE(m_global->getString(QStringLiteral("telxcc")), QStringLiteral("./sub/telxcc"));
}

namespace {

// Starting point for the report tests: every tool is marked as found, and a test then sets single
// entries to false. Inserting an existing key replaces its value, so the report sees just the
// chosen gaps.
Checktools::FoundStates allFound()
{
    Checktools::FoundStates found;
    for (const QString &tool : ToolNames::all())
        found.insert(tool, true);
    return found;
}

} // namespace

void TestToolPresence::reportOnlyMkvinfoMissing()
{
    Checktools *checktools = makeChecktools();
    Checktools::FoundStates found = allFound();
    found.insert(QStringLiteral("mkvinfo"), false);
    m_messages->clear();
    checktools->reportMissingTools(found);
    const QStringList log = m_messages->texts(LOG);
    QVERIFY(log.contains(QStringLiteral("- <html><b>mkvinfo</b></html> (needed for mkv stretched audio stream "
                                        "detection)")));
    // The recorded list is in order, so the hint to restart must be the last log message, after
    // the list of tools.
    QVERIFY(log.last().endsWith(QStringLiteral("restart Vidrax<br/>")));
    // The error box comes from the event loop, after the report returned, so
    // that it cannot hold up the rest of the tool check.
    QCOMPARE(m_messages->texts(ERROR), QStringList());
    const QString logPath = QDir(Platform::logFolder()).filePath(QStringLiteral("toolCheck.log"));
    QCOMPARE(Checktools::logFilePath(), logPath);
    // Runs the event loop until the box text arrives or the wait times out. A plain comparison
    // would fail here, as the box has not been raised yet.
    QTRY_COMPARE(m_messages->texts(ERROR),
                 QStringList{"Missing non-optional tools are detected!<br/>See " + logPath + " for more details."});
    // The file the box names is there, in plain text.
    const QString logText = readTextFrom(logPath);
    QVERIFY(logText.contains(QStringLiteral(" - mkvinfo (needed for mkv stretched audio stream detection)")));
    // The messages carry HTML tags such as <b>, while the file must hold none, so even a single
    // "<" counts as a leftover.
    QVERIFY(!logText.contains(QLatin1Char('<')));
}

void TestToolPresence::reportTwoEssentialTools()
{
    Checktools *checktools = makeChecktools();
    Checktools::FoundStates found = allFound();
    found.insert(QStringLiteral("ffmpeg"), false);
    found.insert(QStringLiteral("sox"), false);
    m_messages->clear();
    checktools->reportMissingTools(found);
    // The second log message holds the list of tools. Two missing tools give exactly one "<br/>",
    // which means it stands between entries and does not follow the last one.
    const QString list = m_messages->texts(LOG).at(1);
    QCOMPARE(list.count(QStringLiteral("<br/>")), 1);
    QVERIFY(list.startsWith(QStringLiteral("- <html><b>ffmpeg</b></html>")));
}

void TestToolPresence::reportIgnoredEssentialTool()
{
    // The list says "mediainfo" and the key is "MediaInfo", so the report also has to compare
    // without regard to case. The tool is marked as missing, yet the result is the message that
    // everything needed is present.
    Checktools *checktools = makeChecktools({"mediainfo"});
    Checktools::FoundStates found = allFound();
    found.insert(QStringLiteral("MediaInfo"), false);
    m_messages->clear();
    checktools->reportMissingTools(found);
    QVERIFY(m_messages->texts(INFO).contains(QStringLiteral(" all needed components are present")));
    QVERIFY(m_messages->texts(ERROR).isEmpty());
}

void TestToolPresence::reportOnlyOptionalAndGimmick()
{
    Checktools *checktools = makeChecktools();
    Checktools::FoundStates found = allFound();
    found.insert(QStringLiteral("x265"), false);
    found.insert(QStringLiteral("ImgBurn"), false);
    m_messages->clear();
    checktools->reportMissingTools(found);
    // Neither missing tool is essential, so the notes go out as INFO only. A LOG or ERROR message
    // would mean that optional tools are treated like essential ones.
    QVERIFY(m_messages->texts(LOG).isEmpty());
    QVERIFY(m_messages->texts(ERROR).isEmpty());
    const QStringList info = m_messages->texts(INFO);
    // The text shows "imgBurn" although the key is "ImgBurn"; the label in the report is not
    // simply the key.
    QVERIFY(info.contains(QStringLiteral("- <html><b>imgBurn</b></html> (used for Blu-ray/AVCHD iso creation)")));
    QVERIFY(info.contains(QStringLiteral(" all warnings about optional/gimmick tools were printed to command line,..")));
}

void TestToolPresence::essentialToolsAreOnesDebianShips()
{
    // The tools Debian does not ship, and the Windows named-pipe helper and
    // vStrip (FIFOs and lsdvd serve here), are never essential.
    const QStringList essential = ToolTable::keysWithNeed(ToolTable::Need::Essential);
    QVERIFY(!essential.isEmpty());
    for (const char *tool : {"tsMuxeR", "MP4Box", "vStripFree", "FrameCounter", "clipmeter", "mp4fpsmod",
                             "FLVExtractCL", "neroAacEnc", "qaac", "fhgaacenc", "fdkaac", "faac", "aften", "dcaenc",
                             "delaycut", "telxcc", "bdsup2sub++", "ImgBurn", "Kvazaar", "DivX265", "NamedPipe"})
        QVERIFY2(!essential.contains(QString::fromLatin1(tool)), tool);
    // Each one that is left is installed on this system.
    qputenv("PATH", m_savedPath);
    for (const QString &key : essential) {
        QStringList found;
        // The key comes from the table itself, so find() has an entry to return. A tool may have
        // several executable names; those without a match are removed as empty strings below, and
        // one hit under any name is enough.
        for (const QString &name : ToolTable::executableNames(*ToolTable::find(key)))
            found << Platform::findExecutable(name);
        found.removeAll(QString());
        QVERIFY2(!found.isEmpty(), qPrintable(key));
    }
}

void TestToolPresence::firstStartWithDebianToolsFindsEveryEssentialTool()
{
    // Nothing configured, the system's PATH: the real Debian tools are found,
    // the missing ones are only options, and the log lists them.
    qputenv("PATH", m_savedPath);
    // A file left by an earlier test or run could satisfy the checks on the log text below, so it
    // is removed first.
    QFile::remove(Checktools::logFilePath());
    Checktools *checktools = makeChecktools();
    m_messages->clear();
    // The return value is not checked, because it depends on which optional tools the machine has.
    // What counts is that every essential key has a path afterwards.
    checktools->checkTools();
    for (const QString &key : ToolTable::keysWithNeed(ToolTable::Need::Essential))
        QVERIFY2(!m_global->getString(key).isEmpty(), qPrintable(key));
    // The error box is raised from the event loop. Without handling pending events first, the
    // empty error list would prove nothing, since a box could still be waiting.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(m_messages->texts(ERROR), QStringList());
    QVERIFY(m_messages->texts(LOG).filter(QStringLiteral("essential")).isEmpty());
    const QString log = readTextFrom(Checktools::logFilePath());
    QVERIFY(log.contains(QStringLiteral("All essential tools are present.")));
    QVERIFY(log.contains(QStringLiteral(" - tsMuxeR ")));
}

void TestToolPresence::unwritableLogIsNotNamed()
{
    // The log folder's place is taken by a file: the box holds the list
    // itself and says that the log could not be written.
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    const QString config = m_root->filePath(QStringLiteral("config"));
    QVERIFY(QDir().mkpath(config + QStringLiteral("/Vidrax")));
    QVERIFY(writeFile(config + QStringLiteral("/Vidrax/log"), "not a folder"));
    // The log folder is derived from this variable, so it has to be set before the report runs and
    // stay set until the log path has been read.
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
    Checktools *checktools = makeChecktools();
    Checktools::FoundStates found = allFound();
    found.insert(QStringLiteral("sox"), false);
    m_messages->clear();
    checktools->reportMissingTools(found);
    const QString logPath = Checktools::logFilePath();
    // Restored before the waiting check, so that a failure there cannot leave the variable changed
    // for later tests. The box arrives after this point and must still name the path under the
    // temporary folder.
    qputenv("XDG_CONFIG_HOME", savedConfig);
    QTRY_COMPARE(m_messages->texts(ERROR).size(), 1);
    const QString text = m_messages->texts(ERROR).at(0);
    QVERIFY(text.contains(QStringLiteral("<b>sox</b>")));
    QVERIFY(text.contains(QStringLiteral("The log file ") + logPath + QStringLiteral(" could not be written.")));
    QVERIFY(!text.contains(QStringLiteral("for more details")));
    QVERIFY(!QFileInfo(logPath).isDir());
}

void TestToolPresence::fhgaacencNeedsItsLibraries()
{
    Checktools *checktools = makeChecktools();
    // Starts as false, so the first call must set the flag. It goes into the second call as true,
    // which shows that the method also clears it once the four libraries are there.
    bool disable = false;
    checktools->checkFhgaacencSupport(disable);
    QVERIFY(disable);
    // The libraries are looked for in the program folder and are created without the execute bit:
    // unlike a tool, they only have to exist.
    for (const char *file : {"libsndfile-1.dll", "enc_fhgaac.dll", "libmp4v2.dll", "nsutil.dll"})
        QVERIFY(createExecutable(QDir(m_programFolder).filePath(QString::fromLatin1(file)), false));
    checktools->checkFhgaacencSupport(disable);
    QVERIFY(!disable);
}

void TestToolPresence::qaacWithoutPath()
{
    Checktools *checktools = makeChecktools();
    bool missing = true;
    m_messages->clear();
    checktools->checkQaacSupport(missing, QString());
    QVERIFY(missing);
    // An empty path is not passed over silently; the user interface gets exactly two messages.
    QCOMPARE(m_messages->texts(GUI).size(), 2);
}

void TestToolPresence::qaacOnIgnoreList()
{
    Checktools *checktools = makeChecktools({"qaac"});
    // Starts as false, so the call itself has to report qaac as missing when it is on the ignore
    // list.
    bool missing = false;
    checktools->checkQaacSupport(missing, QDir(m_toolFolder).filePath(QStringLiteral("qaac")));
    QVERIFY(missing);
}

void TestToolPresence::portableQaac_data()
{
    // The column name must match the variable in QFETCH in portableQaac(), which runs once for
    // each row.
    QTest::addColumn<bool>("complete");
    QTest::newRow("complete") << true;
    QTest::newRow("ASL.dll missing") << false;
}

void TestToolPresence::portableQaac()
{
    QFETCH(bool, complete);
    const QString qtfiles = QDir(m_toolFolder).filePath(QStringLiteral("qtfiles"));
    // Creates qtfiles along with its subfolder. The three runtime files are listed with that
    // subfolder in their names and could not be created without it.
    QDir().mkpath(QDir(qtfiles).filePath(QStringLiteral("Microsoft.VC80.CRT")));
    for (const char *file : {"pthreadVC2.dll", "objc.dll", "libicuuc.dll", "libicuin.dll", "libdispatch.dll",
                             "icudt46.dll", "CoreMedia.dll", "CoreFoundation.dll", "CoreAudioToolbox.dll", "ASL.dll",
                             "Microsoft.VC80.CRT/Microsoft.VC80.CRT.manifest", "Microsoft.VC80.CRT/msvcp80.dll",
                             "Microsoft.VC80.CRT/msvcr80.dll"}) {
        if (!complete && QLatin1String(file) == QLatin1String("ASL.dll"))
            continue;
        QVERIFY(createExecutable(QDir(qtfiles).filePath(QString::fromLatin1(file)), false));
    }
    const QString qaac = QDir(m_toolFolder).filePath(QStringLiteral("qaac"));
    QVERIFY(createExecutable(qaac));
    Checktools *checktools = makeChecktools();
    bool missing = false;
    m_messages->clear();
    // The path to qaac also tells the check where to look: the libraries lie in the qtfiles folder
    // beside the executable.
    checktools->checkQaacSupport(missing, qaac);
    QCOMPARE(missing, !complete);
    if (!complete) {
        // Nine files stand before ASL.dll in the list above, and twelve of the thirteen exist. A
        // count of nine instead of twelve shows that the check goes in this order and stops at the
        // first missing file.
        QCOMPARE(m_messages->texts(INFO).count(QStringLiteral("  -> found")), 9);
        QVERIFY(m_messages->texts(INFO).contains(QStringLiteral(" -> aborting, file is missing")));
        QVERIFY(m_messages->contains(LOG, QStringLiteral("disabling qaac support")));
    }
}

// Runs the tests with a QCoreApplication, so no display is needed, but there is an event loop for
// the delayed error box.
QTEST_GUILESS_MAIN(TestToolPresence)
#include "tst_toolpresence.moc"
