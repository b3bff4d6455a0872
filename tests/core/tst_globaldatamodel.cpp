/*
 * Checks the program-wide settings model from several sides: its fixed set of fields, the rules
 * that copy values from the main tab, the comparison with saved defaults, and the handling of the
 * mail password. The table from fieldTable drives both the test of single fields and the test that
 * the set is complete. Language, tag and version tables as well as the program folder are
 * process-wide, so they are set up once before a model is built. A new in-memory credential store
 * is installed ahead of each test, because constructing a model reads the password from it.
 */
#include "ModelTestSupport.h"

#include "core/helpers/TextFiles.h"
#include "core/messaging/DebugOutput.h"
#include "core/model/ModelXml.h"
#include "core/models/GlobalDataModel.h"
#include "core/models/MiscInternalLogicService.h"
#include "core/tables/ResourceTables.h"
#include "platform/MemoryCredentialStore.h"
#include "platform/Paths.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The password tests search files, XML and recorded messages for this exact text, so it must not
// turn up there for another reason.
const QString password = QStringLiteral("Pa55-w0rd:secret");

// The input tab's model as far as the program-wide model reads it.
class MainTabStandIn : public VidraxModel
{
public:
    // The object name matters as much as the fields: adjustToOtherModelChangesNothing gives the
    // same class another name and expects the settings model to ignore it.
    MainTabStandIn()
    {
        setObjectName(QStringLiteral("MainTabModel"));
        addStringField(QStringLiteral("input"), QString());
        addStringField(QStringLiteral("output"), QString());
        addRangeField(QStringLiteral("currentSourceTitle"), 1, 1, 65554, 1);
        // The angle can only be 0 or 1 here, so tests that need a value other than the initial one
        // use 1.
        addRangeField(QStringLiteral("videoAngle"), 0, 0, 1, 1);
        addStringField(QStringLiteral("tempPath"), QString());
        addStringField(QStringLiteral("defaultOutputDir"), QString());
    }
    void adjustToModel(const VidraxModel *) override {}
    void doUpdate(const VidraxModel *, const QSet<QString> &) override {}
};

// Expected initial state of one field. The limits are compared only for a RangeField and the
// elements only for a ListField; other kinds carry 0, 0 and an empty list as filler.
struct FieldRow {
    const char *name;
    const char *typ;
    QString value;
    bool enabled;
    int minimum;
    int maximum;
    QStringList elements;
};

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills the
// rows for the slot of the same name, and initTestCase, cleanupTestCase and init are called by the
// framework around them.
class TestGlobalDataModel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void everyField_data();
    void everyField();
    void exactlyTheseFields();
    void styleSheets();
    void toolTable();
    void toolPathsFromAFileMustBeStartable();
    void portsCoverTheWholeRange();
    void currentEntryRules_data();
    void currentEntryRules();
    void adjustToMainTabRunsAllSeven();
    void changeSets_data();
    void changeSets();
    void followsTheMainTabBothWays();
    void adjustToOtherModelChangesNothing();
    void configurationServiceIsRegistered();
    void equalsDefaults();
    void equalsDefaultsFailures();
    void passwordGoesToTheKeychain();
    void passwordFromTheKeychainAtStart();
    void oldFileWithPasswordIsMigrated();
    void migrationWaitsForTheKeychain();
    void passwordNeverInTracesOrDebugFile();

private:
    static QList<FieldRow> fieldTable();
    // Shared by the tests, and files written here stay until the fixture is destroyed. The last
    // test scans the whole folder for the password, so a test that leaves the password in a file
    // must delete that file itself.
    QTemporaryDir m_dir;
    // Owned by the fixture, while the platform layer is handed the bare pointer. It therefore has
    // to be detached with setCredentialStore(nullptr) before it is deleted.
    Platform::MemoryCredentialStore *m_store = nullptr;
    QString m_programFolder;
};

void TestGlobalDataModel::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The expected choices in fieldTable are built on these two languages: "none" followed by both
    // entries, and one "false" entry per language in the multi-language fields.
    languages = QStringList{"English (eng - en)", "German (ger/deu - de)"};
    // A QHash has no defined order, yet the table expects Artist before Title, so the model has to
    // put the tag names in order itself.
    mkvtags = QHash<QString, QString>{{"Title", "TITLE"}, {"Artist", "ARTIST"}};
    // The same number stands in the version attribute of most XML samples below and is expected
    // again in the XML that the model writes.
    modelVersions.insert("GlobalDataModel", "140212");
    m_programFolder = Platform::programFolder();
    // An empty program folder means that no style sheets are found. The table depends on this:
    // qtStyle offers only "default" and qtStyleStack starts at 1.
    QDir(m_dir.path()).mkpath("program");
    Platform::setProgramFolder(m_dir.filePath("program"));
}

void TestGlobalDataModel::cleanupTestCase()
{
    // Detach first, then delete, so that the platform layer does not hold a pointer to a destroyed
    // store.
    Platform::setCredentialStore(nullptr);
    delete m_store;
    Platform::setProgramFolder(m_programFolder);
}

// Runs before each test function and, for data-driven tests, before each row. A password stored by
// one test therefore cannot show up as the initial value in the next.
void TestGlobalDataModel::init()
{
    // A fresh, empty keychain for every test.
    Platform::setCredentialStore(nullptr);
    // On the first run the pointer is still null, and deleting a null pointer does nothing.
    delete m_store;
    m_store = new Platform::MemoryCredentialStore;
    Platform::setCredentialStore(m_store);
}

// Builds the expected fields with one helper per field kind. The rows describe a model constructed
// under the setup of initTestCase and init, before a value has been set.
QList<FieldRow> TestGlobalDataModel::fieldTable()
{
    QList<FieldRow> rows;
    auto text = [&rows](const char *name, const QString &value = QString(), bool enabled = true) {
        rows << FieldRow{name, "Field", value, enabled, 0, 0, {}};
    };
    // Flags are written as the words "true" and "false" because everyField compares each value in
    // its text form.
    auto flag = [&rows](const char *name, bool value, bool enabled = true) {
        rows << FieldRow{name, "BoolField", value ? "true" : "false", enabled, 0, 0, {}};
    };
    auto number = [&rows](const char *name, int value, int minimum, int maximum, bool enabled = true) {
        rows << FieldRow{name, "RangeField", QString::number(value), enabled, minimum, maximum, {}};
    };
    // The first element doubles as the expected current value, which matches the index 0 checked
    // in everyField. The list must not be empty, since first() needs an element.
    auto choice = [&rows](const char *name, const QStringList &elements, bool enabled = true) {
        rows << FieldRow{name, "ListField", elements.first(), enabled, 0, 0, elements};
    };

    // These 38 names must agree with GlobalDataModel::toolNames and with the table of tool paths,
    // whose sizes toolTable checks against the same number.
    for (const char *tool : {"ffmpeg", "mencoder", "mplayer", "tsMuxeR", "MP4Box", "mp4fpsmod", "mkvmerge",
                             "mkvextract", "mkvinfo", "x264", "x265", "MediaInfo", "sox", "oggenc", "aften",
                             "clipmeter", "framescope", "FrameCounter", "FLVExtractCL", "vpxenc", "dcaenc",
                             "opusenc", "delaycut", "telxcc", "flaccl", "neroAacEnc", "Kvazaar", "vStripFree",
                             "NamedPipe", "cuda", "DivX265", "qaac", "fhgaacenc", "lame", "faac", "fdkaac",
                             "ImgBurn", "bdsup2sub++"})
        text(tool);

    // Folders and locations.
    text("defaultVidraxPath");
    text("defaultInputPath");
    text("defaultOutputPath");
    text("defaultTempPath");
    text("outputDir");
    text("videoInput");
    flag("adjustTempToOutput", false);
    flag("adjustOutputToInput", false);
    text("customFontPath");
    text("customFontCache");
    text("import");

    // Detected capabilities.
    for (const char *name : {"mencoderHasFaac", "mencoderHasLame", "mencoderHasLavc", "mencoderHasFdkAac",
                             "ffmpegHasLame", "ffmpegHasFaac", "ffmpegHasLibvo", "ffmpegHasVorbis",
                             "ffmpegHasLibAss", "ffmpegHasFdkAac", "ffmpegHasLibBluray", "mplayerHasLibBluray"})
        flag(name, false, false);
    flag("ffmpegHasAudioFilter", false);
    flag("32bitffmpeg", false);
    flag("dgvdecnvAvailable", false);
    flag("dotNetFourPlusPresent", false);
    flag("avisynthSubTilePresent", false);

    // Input analysis and source selection.
    flag("analyseFirst", false);
    flag("limitDtsHDAnalyse", true);
    flag("checkMkvFramerate", false);
    flag("scanMKVsForStreched", false);
    text("ignoreInputExtensions");
    text("onlySupportInputExtensions");
    flag("ignoreInputDelay", false);
    choice("autoDVDTitleSelect", {"longest", "longest from largest VTS", "first from largest VTS",
                                  "smallest from average large VTS", "first"});
    number("dvdTitleMinimumLength", 10, 0, 8196);
    flag("dvdNavInsteadOfDVD", false);
    flag("extractDVDAudioWithMPlayer", true);
    flag("ignoreMpls", true);
    text("ignoreMplsWidget");
    number("ignoreMplsBelow", 15, 0, 360);
    number("ignoreEntriesWithLessThanAudio", 1, 0, 999);
    number("ignoreEntriesWithMoreThanAudio", 10, 0, 999);
    number("ignoreEntriesWithLessThanVideo", 1, 0, 999);
    number("ignoreEntriesWithMoreThanVideo", 3, 0, 999);
    // The two size limits start at opposite ends: this one at its minimum of 1, the next one at
    // its maximum of 51200.
    number("ignoreEntriesWithLessThanMB", 1, 1, 51200);
    number("ignoreEntriesWithMoreThanMB", 51200, 2, 51200);
    flag("useOnlyLongestVideoFromMpls", false);
    flag("mplsSelectWithFFmpeg", true);
    flag("analyseMPLSwithMediaInfo", false);
    flag("preferOriginalAspectRatio", true);
    flag("preferOriginalFrameRate", false);
    flag("preferOriginalResolution", true);
    flag("alwaysExtractTimecodes", false);
    flag("collectKeyFrames", false);

    // Automatic stream handling.
    flag("audioHandling", true);
    // Spelled out from the languages that initTestCase installs. Changing those means changing
    // this list and the text in allOff.
    const QStringList languageChoices{"none", "English (eng - en)", "German (ger/deu - de)"};
    choice("selectAudioWithLang", languageChoices);
    choice("selectSubtitleWithLang", languageChoices);
    flag("getFirstLanguage", true);
    // Each language is paired with its state by " :*: ", and the pairs are joined by " ### ". With
    // two languages that makes two pairs, both switched off.
    const QString allOff = "English (eng - en) :*: false ### German (ger/deu - de) :*: false";
    text("languageOnlyMulti", allOff, false);
    text("audioLanguageOnlyMulti", allOff, false);
    flag("limitSubExtraction", false);
    flag("limitAudioAll", false);
    flag("audioLangPassthrough", true);
    flag("passthroughAudioTitle", true);
    flag("videoLanguagePassthrough", true);
    flag("videoTitlePassthrough", true);
    flag("passthoughMkvAudioForcedDefault", true);
    flag("passthoughMkvSubtitleForcedDefault", true);
    flag("searchForcedSubtitles", false);
    flag("autoPassthroughSubtitle", false);
    flag("autoEmbedSubtitle", false, false);
    flag("forceMencoderSubtitleEmbedding", false);
    flag("skipExistingSubs", true);
    flag("autoExtractFonts", true);
    flag("ignoreAudioOnNoSound", true);
    flag("clearAudioQueueOnInputChange", true);
    flag("showExternalSubtitle", false);

    // Decoding, extraction and processing.
    flag("preferFFmpeg", false);
    flag("forceDecoderCFR", false);
    flag("rawDecoder", false);
    choice("mpeg2Decoder", {"no preference", "ffmpeg12", "mpeg12"});
    flag("lavThreads", true);
    number("lavThreadsValue", 2, 1, 8);
    flag("needsYuv2convertion", false);
    flag("forceFFmpegExtraction", false);
    flag("preferFFmpegBlurayExtraction", true);
    flag("fixPositivAudioDelaysThroughFFmpeg", false);
    flag("useDelayCut", false);
    flag("extractAsWav", false);
    flag("multithreadSox", true);
    flag("useSoxForWavGeneration", true);
    flag("mkvClusterSeek", false);
    flag("mkvAttachmentExtractPassthrough", true);
    choice("hardwareValue", {"unrestricted", "DXVA", "Blu-ray/AVCHD"}, false);
    flag("avcCodec", true);
    flag("cutSupport", false);
    flag("useFilmdintToLowerFps", true);
    flag("useBadIndex", false);
    flag("autoRunMPlayerIndexAnalysis", false);
    flag("flipRGB", true);

    // AviSynth.
    flag("alwaysUseAvisynth", false);
    flag("enableAvisynthForDVD", false);
    number("avisynthStack", 1, 0, 1);
    flag("doubleMTAutoThreads", false);
    flag("disableAvisynthForCropView", false);
    flag("appendAvisynthSkriptToComments", false);
    flag("hSplitFilterPreview", false);

    // Output file names.
    text("prefix");
    text("suffix");
    flag("generateTitleInfo", false);
    flag("generateChapterInfo", false);
    flag("useChapterNames", false);
    flag("addChapterTime", false);
    flag("folderPrefix", false);
    flag("addInternalID", true);
    flag("addAudioID", true);
    flag("addDelay", true);
    text("outputGroup");

    // Containers and muxing.
    choice("defaultContainer", {"mp4", "mkv", "webm", "m2ts", "avi", "raw", "mov"});
    flag("mp4Hinting", false);
    flag("mp4FlatStore", false);
    flag("mp4ManualFastStart", false);
    number("mp4ManualFastStartValue", 0, 0, 10000, false);
    flag("itunesCompatible", false);
    flag("addAvcBrand", true);
    flag("signalPAROne", true);
    flag("splitOutput", false);
    number("splitOutputEach", 700, 1, 48877568, false);
    flag("linkMkvFiles", true);
    flag("noMuxAndSplit", false);
    flag("disableMkvHeadCompression", true);
    flag("mkvNoSimpleBlocks", false);
    flag("mkvNoLacing", false);
    flag("mkvNoCueDur", false);
    flag("mkvNoCueRelPos", false);
    text("customMkvmergeAddition");
    flag("aviFFmpegMuxing", false);
    choice("mpeg4fourcc", {"XVID", "DX50"});
    flag("createIso", false);
    flag("keepIntermediate", false);
    flag("createSampleFile", false);

    // Tags.
    choice("mkvTags", {"Artist", "Title"});
    text("tagAdditionValue");
    flag("autoloadContainerTags", false);
    flag("clearContainerTagsOnSourceChange", true);
    flag("saveTagInfos", false);

    // Thumbnails.
    flag("generateThumbnails", false);
    choice("thumbnailFormat", {"JPG", "PNG"}, false);
    choice("thumbnailFrequencyType", {"after", "every", "middle"});
    number("thumbnailFrequency", 1, 1, 900000);
    choice("thumbResolutionType", {"input", "custom"});
    number("thumbnailWidth", 48, 48, 8196, false);
    number("thumbnailHeight", 48, 48, 8196, false);
    choice("thumbFitting", {"resize and letterbox", "resize and crop", "resize"});

    // Jobs and processor use.
    number("cpuCount", 2, 1, 64);
    text("cpuCountLabel", QString(), false);
    flag("optimizeJobs", true);
    flag("onlyShowPrecentInProgress", false);

    // Window and behaviour (no style sheet installed).
    flag("showToolTips", true);
    flag("showToolTipSideBar", false);
    flag("minimizeToTray", true);
    flag("alwaysStayOnTop", false);
    flag("simpleMainWindowMode", false);
    flag("warnOnClose", true);
    flag("warnOnDiffConfig", false);
    flag("saveDefaultsOnClose", false);
    // Only the built-in entry, because the program folder is empty. The styleSheets test covers
    // the case where files are found and the list grows.
    choice("qtStyle", {"default"});
    // 1 goes with an empty list of style sheets; once sheets are found the value is 0, as
    // styleSheets checks.
    number("qtStyleStack", 1, 0, 1);
    choice("windowStyle", {"default", "windows", "cleanlooks", "plastique"});
    choice("menus", {"Automation", "Input", "Container Settings", "Filename Generation", "MKV Tags",
                     "Thumbnail Settings", "Output", "Internals", "Profiles", "Path", "Tools", "View",
                     "Communication"});
    number("pageSelection", 0, 0, 11);

    // Defaults management: no choices, empty value.
    for (const char *name : {"importer", "resetDefaultValue", "reloadDefaultValue", "saveDefaultValue"})
        rows << FieldRow{name, "ListField", QString(), true, 0, 0, {QString()}};

    // Diagnostics.
    flag("createReport", false);
    flag("createDebug", false);
    // Disabled at the start, which configurationServiceIsRegistered uses: its rule enables this
    // field when createDebug is switched on.
    number("debugLevel", 4, 0, 9, false);

    // Notifications.
    text("sslEmailFrom");
    text("sslEmailTo");
    text("sslEmailSMTPUser");
    // Empty only because init installs an empty credential store. With a stored password the model
    // would start with that value, as passwordFromTheKeychainAtStart shows.
    text("sslEmailSMTPPassword");
    text("sslEmailSMTPServer");
    number("sslEmailSMTPPort", 465, 1, 65535);
    text("ircUser");
    text("ircNick");
    text("ircChannel");
    text("ircServer");
    number("ircPort", 9999, 1, 65535);
    text("ircGroup", QString(), false);
    text("emailGroup", QString(), false);

    // Current input state.
    text("currentVideo", "0");
    text("currentAudio", "0");
    text("currentSubtitle", "0");
    number("currentAngle", 0, 0, 100);
    return rows;
}

// Each row is tagged with the field's name, so a failure report names the field directly.
void TestGlobalDataModel::everyField_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typ");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QStringList>("elements");
    for (const FieldRow &row : fieldTable())
        QTest::newRow(row.name) << QString(row.name) << QString(row.typ) << row.value << row.enabled
                                << row.minimum << row.maximum << row.elements;
}

void TestGlobalDataModel::everyField()
{
    QFETCH(QString, name);
    QFETCH(QString, typ);
    QFETCH(QString, value);
    QFETCH(bool, enabled);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(QStringList, elements);
    // A new model for each row, so that the checks see what the constructor set and nothing left
    // over from another field.
    GlobalDataModel model;
    QVERIFY(model.hasField(name));
    QCOMPARE(model.getTyp(name), typ);
    QCOMPARE(model.getValue(name).toString(), value);
    QCOMPARE(model.isEnabled(name), enabled);
    // Asked only for range fields, since the limits in other rows are filler. The table holds
    // whole numbers while the model answers in double, hence the conversion.
    if (typ == QLatin1String("RangeField")) {
        QCOMPARE(model.getMinimum(name), double(minimum));
        QCOMPARE(model.getMaximum(name), double(maximum));
        QCOMPARE(model.getStepping(name), 1.0);
    }
    // The defaults-management fields pass through here too, with a list of one empty string and
    // index 0.
    if (typ == QLatin1String("ListField")) {
        QCOMPARE(model.getElements(name), elements);
        QCOMPARE(model.getCurrentIndex(name), 0);
    }
}

void TestGlobalDataModel::exactlyTheseFields()
{
    QStringList expected;
    for (const FieldRow &row : fieldTable())
        expected << row.name;
    // Guards the table itself. If a row and its field were dropped together, the comparison of
    // names further down would still succeed, but this count would not.
    QCOMPARE(expected.size(), 235);
    // Must exist before the model, because it has to catch errors reported during construction.
    MessageRecorder log;
    GlobalDataModel model;
    QVERIFY(log.texts(ERROR).isEmpty()); // every field took its initial state
    QStringList names = model.fieldNames();
    // Both lists are sorted since the order of fields is not under test. Comparing sorted lists,
    // not sets, also reveals a name that occurs twice.
    names.sort();
    expected.sort();
    QCOMPARE(names, expected);
    QCOMPARE(model.objectName(), QString("GlobalDataModel"));
    QCOMPARE(GlobalDataModel::savedFormExclusions().size(), 39);
    // Tool fields go by the bare tool name, without a prefix.
    QVERIFY(!model.hasField("tools_ffmpeg"));
}

void TestGlobalDataModel::styleSheets()
{
    QTemporaryDir program;
    QDir root(program.path());
    root.mkpath("styles/sub");
    // Two files should be found and two entries should not. The capital suffix shows that case is
    // ignored, the subfolder that the search is recursive; the text file and the folder named like
    // a style sheet must both be left out.
    QVERIFY(writeFile(root.filePath("styles/Dark.QSS"), "x"));
    QVERIFY(writeFile(root.filePath("styles/sub/light.qss"), "x"));
    QVERIFY(writeFile(root.filePath("styles/readme.txt"), "x"));
    root.mkpath("styles/folder.qss");
    // The program folder is process-wide, so the empty one has to be put back for the tests that
    // follow.
    const QString before = Platform::programFolder();
    Platform::setProgramFolder(program.path());
    QStringList found = GlobalDataModel::listStyleSheets();
    // The order in which files are listed is not part of the check.
    found.sort();
    QCOMPARE(found, (QStringList{root.filePath("styles/Dark.QSS"), root.filePath("styles/sub/light.qss")}));
    GlobalDataModel model;
    // "default" plus the two files found makes 3. "default" stays first and remains the current
    // choice even though sheets are available.
    QCOMPARE(model.getElements("qtStyle").size(), 3);
    QCOMPARE(model.getElements("qtStyle").first(), QString("default"));
    QCOMPARE(model.getString("qtStyle"), QString("default"));
    QCOMPARE(model.getInt("qtStyleStack"), 0);
    Platform::setProgramFolder(before);
    // With the empty folder back in place the same call finds nothing, so the result follows the
    // current program folder.
    QVERIFY(GlobalDataModel::listStyleSheets().isEmpty());
}

void TestGlobalDataModel::toolTable()
{
    GlobalDataModel model;
    // The pointer is kept on purpose. The later checks read through it to show that the table is
    // updated in place and not replaced when a tool path changes.
    QHash<QString, QString> *table = model.toolPaths();
    QCOMPARE(table->size(), 38);
    QCOMPARE(GlobalDataModel::toolNames().size(), 38);
    // Unset tools still have an entry with an empty path, so a lookup can tell an unset tool from
    // an unknown one.
    for (const QString &tool : GlobalDataModel::toolNames())
        QVERIFY(table->contains(tool) && table->value(tool).isEmpty());

    const QString tool = m_dir.filePath("x264-tool");
    QVERIFY(writeFile(tool, "#!/bin/sh\n"));
    // The execute bit is what sets this file apart from an ordinary one;
    // toolPathsFromAFileMustBeStartable shows a plain text file being refused.
    QFile::setPermissions(tool, QFile::permissions(tool) | QFileDevice::ExeOwner);
    model.setValue("x264", tool);
    // The qualified call runs the VidraxField version directly, whatever the field's own class
    // defines. Three blanks must reach the table as an empty path.
    model.field("ffmpeg")->VidraxField::setValue(QString("   "));
    QCOMPARE(model.toolPaths(), table);
    QCOMPARE(table->value("x264"), tool);
    QVERIFY(table->value("ffmpeg").isEmpty());
}

void TestGlobalDataModel::toolPathsFromAFileMustBeStartable()
{
    const QString tool = m_dir.filePath("mkvmerge-tool");
    QVERIFY(writeFile(tool, "#!/bin/sh\n"));
    QFile::setPermissions(tool, QFile::permissions(tool) | QFileDevice::ExeOwner);
    const QString notATool = m_dir.filePath("notes.txt");
    QVERIFY(writeFile(notATool, "text"));
    const QString path = m_dir.filePath("tools.xml");
    // Three tool entries for three outcomes: a full path to an executable file is kept, a full
    // path to a plain text file is dropped, and the bare command name "sh" is dropped as well. The
    // &quot; entities become ordinary quotation marks when the XML is read.
    QVERIFY(writeFile(path, "<VidraxModel name=\"GlobalDataModel\" version=\"140212\">\n"
                    " <VidraxData name=\"mkvmerge\" value=\"" + tool.toUtf8() + "\"/>\n"
                    " <VidraxData name=\"ffmpeg\" value=\"" + notATool.toUtf8() + "\"/>\n"
                    " <VidraxData name=\"x264\" value=\"sh\"/>\n"
                    " <VidraxData name=\"customMkvmergeAddition\" value=\"--title &quot;a b&quot; --x\"/>\n"
                    "</VidraxModel>\n"));
    GlobalDataModel model;
    // 0 means the file was loaded. Refused tool paths do not turn the load into a failure; the
    // fields are simply left empty.
    QCOMPARE(model.fromXml(path, false, false), 0);
    QCOMPARE(model.getString("mkvmerge"), tool);
    QVERIFY(model.getString("ffmpeg").isEmpty());
    QVERIFY(model.getString("x264").isEmpty());
    // Kept as the plain text it is; the mkvmerge call splits it.
    QCOMPARE(model.getString("customMkvmergeAddition"), QString("--title \"a b\" --x"));
}

void TestGlobalDataModel::portsCoverTheWholeRange()
{
    GlobalDataModel model;
    for (const char *port : {"sslEmailSMTPPort", "ircPort"}) {
        model.setValue(port, 65535);
        QCOMPARE(model.getInt(port), 65535);
        // 65536 is one past the upper limit and leaves 65535 in place.
        model.setValue(port, 65536);
        QCOMPARE(model.getInt(port), 65535);
        // This step tells refusing from clamping: a clamped 0 would become 1, but the field keeps
        // 65535. Values outside the range are therefore ignored.
        model.setValue(port, 0);
        QCOMPARE(model.getInt(port), 65535);
        model.setValue(port, 1);
        QCOMPARE(model.getInt(port), 1);
    }
}

void TestGlobalDataModel::currentEntryRules_data()
{
    // The output text is a list of paths separated by " :*: ", and the title counts from 1. The
    // expected folder is that of the entry which the title selects.
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("title");
    QTest::addColumn<QString>("outputDir");
    QTest::newRow("second of two") << "/a/one.mkv :*: /b/two.mkv" << 2 << "/b";
    QTest::newRow("first of two") << "/a/one.mkv :*: /b/two.mkv" << 1 << "/a";
    // Title 3 of two entries selects nothing, and the folder is emptied instead of falling back to
    // another entry.
    QTest::newRow("title beyond the entries") << "/a/one.mkv :*: /b/two.mkv" << 3 << "";
    // Splitting gives "/a/one.mkv", an empty piece and "/c/three.mkv". The empty piece keeps its
    // place, so title 3 selects the last path and the folder is /c.
    QTest::newRow("empty piece counts") << "/a/one.mkv :*:  :*: /c/three.mkv" << 3 << "/c";
    // A text without a separator is used as it stands, whatever the title: title 5 still gives /d.
    QTest::newRow("single path") << "/d/only.mkv" << 5 << "/d";
    QTest::newRow("empty") << "" << 1 << "";
}

void TestGlobalDataModel::currentEntryRules()
{
    QFETCH(QString, output);
    QFETCH(int, title);
    QFETCH(QString, outputDir);
    GlobalDataModel model;
    MainTabStandIn mainTab;
    // A leftover value, so that the rows expecting an empty folder prove that the rule clears the
    // field and does not merely skip it.
    model.setValue("outputDir", "/stale");
    // With this switched on the temporary folder follows the output folder. The last comparison
    // shows that it follows to an empty value too.
    model.setValue("adjustTempToOutput", true);
    mainTab.setValue("output", output);
    mainTab.setValue("currentSourceTitle", title);
    model.adjustToMainTabOutput(&mainTab);
    QCOMPARE(model.getValue("outputDir").toString(), outputDir);
    QCOMPARE(model.getValue("defaultTempPath").toString(), outputDir);
}

void TestGlobalDataModel::adjustToMainTabRunsAllSeven()
{
    GlobalDataModel model;
    MainTabStandIn mainTab;
    // With both switches on, the output and input rules write the temporary and output folders
    // themselves, here /out2 and /in2. The checks further down then show that the later steps win.
    model.setValue("adjustTempToOutput", true);
    model.setValue("adjustOutputToInput", true);
    mainTab.setValue("output", "/out/one.mkv :*: /out2/two.mkv");
    mainTab.setValue("input", "/in/one.ts :*: /in2/two.ts");
    // Selects the second entry of both lists, hence /out2 and /in2/two.ts below.
    mainTab.setValue("currentSourceTitle", 2);
    mainTab.setValue("videoAngle", 1);
    // The blanks at both ends must be gone when the path arrives in defaultTempPath.
    mainTab.setValue("tempPath", "  /tmp/work  ");
    mainTab.setValue("defaultOutputDir", "/chosen");
    model.adjustToModel(&mainTab);
    QCOMPARE(model.getString("outputDir"), QString("/out2"));
    QCOMPARE(model.getString("videoInput"), QString("/in2/two.ts"));
    QCOMPARE(model.getString("currentAngle"), QString("1"));
    // Steps 6 and 7 write the folders again from the main tab's own values.
    QCOMPARE(model.getString("defaultTempPath"), QString("/tmp/work"));
    QCOMPARE(model.getString("defaultOutputPath"), QString("/chosen"));

    // Empty main-tab values empty the dependent fields.
    MainTabStandIn empty;
    // The model still holds the values from above, so the empty results show that they were
    // cleared. defaultOutputPath is emptied along with the input because adjustOutputToInput is
    // still on.
    model.adjustToMainTabOutput(&empty);
    model.adjustToMainTabInput(&empty);
    QVERIFY(model.getString("outputDir").isEmpty());
    QVERIFY(model.getString("videoInput").isEmpty());
    QVERIFY(model.getString("defaultOutputPath").isEmpty());
}

void TestGlobalDataModel::changeSets_data()
{
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QStringList>("expected"); // field=value after the update
    // The same values that changeSets puts into the model before the update, used for the row in
    // which no rule may run.
    const QStringList untouched{"outputDir=/old", "videoInput=/old/in.ts", "currentAngle=0",
                                "defaultTempPath=/oldtemp", "defaultOutputPath=/oldout"};
    // Only the angle moves from 0 to 1. The main tab's other values differ from the model's as
    // well, but they are not named in the set and stay where they are.
    QTest::newRow("angle only") << QStringList{"videoAngle"}
                                << QStringList{"outputDir=/old", "videoInput=/old/in.ts", "currentAngle=1",
                                               "defaultTempPath=/oldtemp", "defaultOutputPath=/oldout"};
    // An empty set is not the same as "nothing changed": the output rule runs, giving /new from
    // /new/out.mkv, and the temporary folder follows. The input, the angle and the output path
    // keep their old values.
    QTest::newRow("empty set runs the output rule") << QStringList{}
                                                    << QStringList{"outputDir=/new", "videoInput=/old/in.ts",
                                                                   "currentAngle=0", "defaultTempPath=/new",
                                                                   "defaultOutputPath=/oldout"};
    // Every rule named in one set runs: a new input and its derived output.
    QTest::newRow("input and output together")
        << QStringList{"input", "output"}
        << QStringList{"outputDir=/new", "videoInput=/newin/in.ts", "currentAngle=0", "defaultTempPath=/new",
                       "defaultOutputPath=/newin"};
    // The input rule also sets defaultOutputPath to the folder of the new input, /newin, because
    // changeSets switches adjustOutputToInput on.
    QTest::newRow("input and angle together")
        << QStringList{"videoAngle", "input"}
        << QStringList{"outputDir=/old", "videoInput=/newin/in.ts", "currentAngle=1", "defaultTempPath=/oldtemp",
                       "defaultOutputPath=/newin"};
    // The fixed order: the output rule first, the main tab's own temporary folder last.
    QTest::newRow("output and tempPath") << QStringList{"tempPath", "output"}
                                         << QStringList{"outputDir=/new", "videoInput=/old/in.ts",
                                                        "currentAngle=0", "defaultTempPath=/tabtemp",
                                                        "defaultOutputPath=/oldout"};
    // Both rules write defaultOutputPath: the input rule sets /newin, then the main tab's own
    // folder replaces it with /tabout. In the opposite order /newin would remain.
    QTest::newRow("defaultOutputDir after input") << QStringList{"defaultOutputDir", "input"}
                                                  << QStringList{"outputDir=/old", "videoInput=/newin/in.ts",
                                                                 "currentAngle=0", "defaultTempPath=/oldtemp",
                                                                 "defaultOutputPath=/tabout"};
    // A set that holds only names without a rule changes nothing, unlike the empty set above.
    QTest::newRow("unrelated names") << QStringList{"selectionStart"} << untouched;
}

void TestGlobalDataModel::changeSets()
{
    QFETCH(QStringList, changes);
    QFETCH(QStringList, expected);
    GlobalDataModel model;
    MainTabStandIn mainTab;
    model.setValue("adjustTempToOutput", true);
    model.setValue("adjustOutputToInput", true);
    // The old values differ from everything the main tab supplies, so each field shows afterwards
    // which rule wrote it, or that none did.
    model.setValue("outputDir", "/old");
    model.setValue("videoInput", "/old/in.ts");
    model.setValue("defaultTempPath", "/oldtemp");
    model.setValue("defaultOutputPath", "/oldout");
    mainTab.setValue("output", "/new/out.mkv");
    mainTab.setValue("input", "/newin/in.ts");
    mainTab.setValue("videoAngle", 1);
    mainTab.setValue("tempPath", "/tabtemp");
    mainTab.setValue("defaultOutputDir", "/tabout");
    // Turning the list into a set drops the order in which the names were given, so the order in
    // which the rules run has to come from the model.
    const QSet<QString> set(changes.begin(), changes.end());
    model.doUpdate(&mainTab, set);
    // Each expectation is split at its "=" and compared as "field=value" again, so that a failure
    // message shows which field was wrong.
    for (const QString &pair : expected) {
        const QString field = pair.section('=', 0, 0);
        QCOMPARE(field + "=" + model.getString(field), pair);
    }
    // Without a model nothing changes.
    model.setValue("outputDir", "/kept");
    // The set names a change that would otherwise run the output rule, so the missing model is the
    // only reason for the value to stay.
    model.doUpdate(nullptr, {"output"});
    QCOMPARE(model.getString("outputDir"), QString("/kept"));
}

void TestGlobalDataModel::followsTheMainTabBothWays()
{
    GlobalDataModel model;
    MainTabStandIn mainTab;
    // The two connections form a ring: a change in the main tab updates the settings model, whose
    // own signal goes back to the main tab. The counts below show that one change passes through
    // once and does not circulate.
    QObject::connect(&mainTab, &VidraxModel::changed, &model, &VidraxModel::update);
    QObject::connect(&model, &VidraxModel::changed, &mainTab, &VidraxModel::update);
    QSignalSpy spy(&model, &VidraxModel::changed);
    mainTab.setValue("output", "/films/a.mkv");
    QCOMPARE(model.getString("outputDir"), QString("/films"));
    QCOMPARE(spy.count(), 1);
    // Setting the same value again must not lead to another signal, so the count stays at 1.
    mainTab.setValue("output", "/films/a.mkv");
    QCOMPARE(spy.count(), 1);
}

void TestGlobalDataModel::adjustToOtherModelChangesNothing()
{
    GlobalDataModel model;
    MainTabStandIn other;
    // Same class and same fields, but another object name. The settings model must look at the
    // name and take nothing from it.
    other.setObjectName("SomeModel");
    other.setValue("output", "/x/y.mkv");
    QSignalSpy spy(&model, &VidraxModel::changed);
    model.adjustToModel(&other);
    // A null model is accepted and ignored, without a signal.
    model.adjustToModel(nullptr);
    QCOMPARE(spy.count(), 0);
    QVERIFY(model.getString("outputDir").isEmpty());
}

void TestGlobalDataModel::configurationServiceIsRegistered()
{
    MiscInternalLogicService *service = MiscInternalLogicService::instance();
    QCOMPARE(service->name(), QString("MiscInternalLogicService"));
    int calls = 0;
    // The rule captures a local counter by reference, and the service is shared by the whole
    // process. It has to be removed before this test returns, or it would refer to a variable that
    // no longer exists.
    service->setRule("createDebug", [&calls](MiscInternalLogicService *self, VidraxModel *model,
                                             const QVariant &value) {
        ++calls;
        self->setEnabled(model, "debugLevel", value.toBool());
    });
    GlobalDataModel model;
    QSignalSpy spy(&model, &VidraxModel::changed);
    model.setValue("createDebug", true);
    QVERIFY(model.isEnabled("debugLevel"));
    // The change made by the rule joins the change that triggered it: listeners get one signal
    // naming both fields, not two signals.
    QCOMPARE(spy.count(), 1);
    // The second argument of the signal holds the set of changed field names.
    QCOMPARE(spy.at(0).at(1).value<QSet<QString>>(), (QSet<QString>{"createDebug", "debugLevel"}));
    // Enabling or disabling a field does not run its rule; only a new value does. The count from
    // the one value change therefore stays at 1.
    model.setEnabled("createDebug", false); // not a value change: no rule
    QCOMPARE(calls, 1);
    // An empty function takes the rule out again, which hasRule confirms.
    service->setRule("createDebug", nullptr);
    QVERIFY(!service->hasRule("createDebug"));
}

void TestGlobalDataModel::equalsDefaults()
{
    QTemporaryDir settings;
    GlobalDataModel model;
    MessageRecorder log;
    // The settings folder is still empty. A missing defaults file counts as equal, and the user
    // gets neither a popup nor an error.
    QVERIFY(model.equalsDefaults(settings.path()));
    QVERIFY(log.texts(POPUP | ERROR).isEmpty());

    QDomDocument document;
    // The returned element is not needed, since toXml also fills the document. It keeps this early
    // state, with an empty prefix and page 0, and is used again at the end of the test.
    model.toXml(QString(), document);
    const QString defaults = QDir(settings.path()).filePath("GlobalDataModelDefaults.xml");
    QCOMPARE(saveXmlTo(document, defaults), 0);
    QVERIFY(model.equalsDefaults(settings.path()));

    // The page on show is not treated as a setting, so changing it must not count as a difference.
    model.setValue("pageSelection", 3);
    QVERIFY(model.equalsDefaults(settings.path()));

    model.setValue("prefix", "new_");
    // Created just before the comparison, so that it holds only the messages of this one call.
    MessageRecorder differ;
    QVERIFY(!model.equalsDefaults(settings.path()));
    const QStringList popups = differ.texts(POPUP);
    QCOMPARE(popups.size(), 1);
    // The first element comes from the current model and the second from the defaults file. An
    // empty value is written without a value attribute, which is why the second one has only a
    // name.
    QCOMPARE(popups.first(), QString("Warning, current profile and default differ:\r\n \r\n "
                                     "<VidraxData name=\"prefix\" value=\"new_\"/>\r\nand\r\n "
                                     "<VidraxData name=\"prefix\"/>\r\ndiffer"));

    // Attributes in another order are the same settings: QDom writes them in
    // an order that changes from run to run.
    model.setValue("prefix", "");
    QString swapped = ModelXml::xmlText(document);
    // Exchanges two neighbouring attributes: name="sslEmailSMTPPort" value="465" becomes
    // value="465" name="sslEmailSMTPPort". Elements with a name alone do not match and stay as
    // they are.
    swapped.replace(QRegularExpression("name=\"([^\"]*)\" (value|version)=\"([^\"]*)\""), "\\2=\"\\3\" name=\"\\1\"");
    // Makes sure that the text really has the other order. Without these two checks the comparison
    // below could pass on a file that was never rearranged.
    QVERIFY(swapped.contains("<VidraxModel version=\"140212\" name=\"GlobalDataModel\">"));
    QVERIFY(swapped.contains("<VidraxData value=\"465\" name=\"sslEmailSMTPPort\"/>"));
    QVERIFY(writeFile(defaults, swapped.toUtf8()));
    QVERIFY(model.equalsDefaults(settings.path()));
}

void TestGlobalDataModel::equalsDefaultsFailures()
{
    QTemporaryDir settings;
    const QString defaults = QDir(settings.path()).filePath("GlobalDataModelDefaults.xml");
    GlobalDataModel model;
    // The tag is never closed, so the file can be opened but not parsed.
    QVERIFY(writeFile(defaults, "<VidraxModel name=\"GlobalDataModel\""));
    MessageRecorder log;
    QVERIFY(!model.equalsDefaults(settings.path()));
    QCOMPARE(log.texts(POPUP), QStringList{"Couldn't load content of " + defaults + "!"});

    // Well-formed but without fields. The difference in the number of elements is reported as
    // such, before single fields could be compared.
    QVERIFY(writeFile(defaults, "<VidraxModel name=\"GlobalDataModel\" version=\"140212\"/>"));
    MessageRecorder count;
    QVERIFY(!model.equalsDefaults(settings.path()));
    QCOMPARE(count.texts(POPUP), QStringList{"current and default representation have a different element count,.."});

    QFile::remove(defaults);
    // A folder under the expected file name passes a test for existence but fails on opening,
    // which separates this message from the silent case of a missing file.
    QDir(settings.path()).mkdir("GlobalDataModelDefaults.xml"); // exists, cannot be read as a file
    MessageRecorder open;
    QVERIFY(!model.equalsDefaults(settings.path()));
    QCOMPARE(open.texts(POPUP), QStringList{"Couldn't open " + defaults + "!"});
}

void TestGlobalDataModel::passwordGoesToTheKeychain()
{
    GlobalDataModel model;
    model.setValue("sslEmailSMTPPassword", password);
    bool found = false;
    // The result comes through a callback that sets a local flag. Checking the flag straight
    // afterwards relies on the in-memory store calling back before readSecret returns.
    m_store->readSecret(GlobalDataModel::passwordKey(), [&found](bool ok, const QString &secret, const QString &) {
        found = ok && secret == password;
    });
    QVERIFY(found);

    QDomDocument document;
    const QDomElement element = model.toXml(QString(), document);
    // Neither the password nor the name of its field may appear in saved XML; the field is left
    // out as a whole, not written with an empty value.
    QVERIFY(!document.toString().contains(password));
    QVERIFY(!document.toString().contains("sslEmailSMTPPassword"));
    QVERIFY(!element.isNull());

    // Clearing the password removes it from the keychain.
    model.setValue("sslEmailSMTPPassword", QString());
    QVERIFY(!m_store->contains(GlobalDataModel::passwordKey()));
}

void TestGlobalDataModel::passwordFromTheKeychainAtStart()
{
    // Stored before the model exists, since the model fetches the password while it is being
    // constructed.
    m_store->writeSecret(GlobalDataModel::passwordKey(), password, nullptr);
    GlobalDataModel model;
    QCOMPARE(model.getValue("sslEmailSMTPPassword").toString(), password);
    // The store still holds the password but can no longer be read. The model must then start with
    // an empty field, and without troubling the user with an error or popup.
    m_store->setUnavailable(true);
    MessageRecorder log;
    GlobalDataModel without;
    QVERIFY(without.getString("sslEmailSMTPPassword").isEmpty());
    QVERIFY(log.texts(ERROR | POPUP).isEmpty());
}

void TestGlobalDataModel::oldFileWithPasswordIsMigrated()
{
    const QString path = m_dir.filePath("GlobalDataModelDefaults.xml");
    // The password stands between two ordinary entries, so the checks can show that rewriting the
    // file removes this one entry and keeps its neighbours.
    QVERIFY(writeFile(path, "<VidraxModel name=\"GlobalDataModel\" version=\"140212\">\n"
                    " <VidraxData name=\"prefix\" value=\"pre_\"/>\n"
                    " <VidraxData name=\"sslEmailSMTPPassword\" value=\"" + password.toUtf8() + "\"/>\n"
                    " <VidraxData name=\"sslEmailSMTPUser\" value=\"me\"/>\n"
                    "</VidraxModel>\n"));
    GlobalDataModel model;
    // Loading has a side effect here: the password goes into the credential store and the file is
    // written again without it. The model holds the password afterwards as if it had been entered.
    QCOMPARE(model.fromXml(path, true, true), 0);
    QCOMPARE(model.getValue("sslEmailSMTPPassword").toString(), password);
    QVERIFY(model.getDefault("sslEmailSMTPPassword").toString().isEmpty()); // never a second copy
    QVERIFY(m_store->contains(GlobalDataModel::passwordKey()));
    const QByteArray rewritten = readAll(path);
    QVERIFY(!rewritten.contains(password.toUtf8()));
    QVERIFY(rewritten.contains("pre_"));
    QVERIFY(rewritten.contains("value=\"me\""));

    // Read again: the other values still come from the file.
    GlobalDataModel again;
    QCOMPARE(again.fromXml(path, false, false), 0);
    QCOMPARE(again.getString("prefix"), QString("pre_"));
    QCOMPARE(again.getValue("sslEmailSMTPPassword").toString(), password); // from the keychain

    // A global profile is cleaned the same way, its other models untouched.
    const QString profile = m_dir.filePath("profile.xml");
    // Two models use the same field name. Only the entry inside GlobalDataModel may be taken out;
    // the one under "Other" belongs to another model and must survive the rewriting.
    QVERIFY(writeFile(profile, "<VidraxGlobalProfile>\n"
                       " <VidraxModel name=\"Other\" version=\"1\">\n"
                       "  <VidraxData name=\"sslEmailSMTPPassword\" value=\"other-model\"/>\n"
                       " </VidraxModel>\n"
                       " <VidraxModel name=\"GlobalDataModel\" version=\"140212\">\n"
                       "  <VidraxData name=\"sslEmailSMTPPassword\" value=\"" + password.toUtf8() + "\"/>\n"
                       " </VidraxModel>\n"
                       "</VidraxGlobalProfile>\n"));
    GlobalDataModel third;
    QCOMPARE(third.fromXml(profile, false, false), 0);
    const QByteArray cleaned = readAll(profile);
    QVERIFY(!cleaned.contains(password.toUtf8()));
    QVERIFY(cleaned.contains("other-model"));
}

void TestGlobalDataModel::migrationWaitsForTheKeychain()
{
    const QString path = m_dir.filePath("NoKeychainDefaults.xml");
    // Kept as bytes so that the file can be compared exactly afterwards, showing that it was not
    // rewritten at all.
    const QByteArray old = "<VidraxModel name=\"GlobalDataModel\" version=\"140212\">\n"
                           " <VidraxData name=\"sslEmailSMTPPassword\" value=\"" + password.toUtf8() + "\"/>\n"
                           "</VidraxModel>\n";
    QVERIFY(writeFile(path, old));
    // The file is the only lasting place for the password while the store cannot take it. Removing
    // the entry now would lose it.
    m_store->setUnavailable(true);
    GlobalDataModel model;
    MessageRecorder log;
    // The load itself still succeeds, and the password is usable in this session although it could
    // not be moved.
    QCOMPARE(model.fromXml(path, false, false), 0);
    // Without the keychain the file keeps the value, and the user hears of it.
    QCOMPARE(readAll(path), old);
    QCOMPARE(log.texts(ERROR).size(), 1);
    QVERIFY(!log.contains(MessageRecorder::AnyType, password));
    QCOMPARE(model.getValue("sslEmailSMTPPassword").toString(), password);
    // This file still contains the password, and the next test fails if it finds the password in a
    // file of the shared folder.
    QFile::remove(path);
}

void TestGlobalDataModel::passwordNeverInTracesOrDebugFile()
{
    QTemporaryDir output;
    DebugOutput debug(nullptr, QString());
    // Everything sent through the process-wide dispatcher now also reaches the debug file, which
    // makes that file a second witness beside the recorder below.
    QObject::connect(MessageDispatcher::instance(), &MessageDispatcher::messageSignal, &debug,
                     &MessageConsumer::consume);
    debug.setCreateDebug(true);
    // 9 is the upper limit of the debugLevel field.
    debug.setLevel(9);

    MessageRecorder log;
    GlobalDataModel model;
    QObject::connect(&model, &VidraxModel::changed, &debug, &DebugOutput::update);
    // The debug output follows the model's outputDir through the connection above, so its file
    // lands in a separate temporary folder. The scan of m_dir does not reach it, and it is read on
    // its own further down.
    model.setValue("outputDir", output.path());
    QCOMPARE(debug.folder(), output.path());

    // Different ways in which the value could slip into a message: a new value, the same value
    // again, the default, and a second argument that names nothing known.
    model.setValue("sslEmailSMTPPassword", password);
    model.setValue("sslEmailSMTPPassword", password);
    model.set("sslEmailSMTPPassword", "default", password);
    model.set("sslEmailSMTPPassword", "nope", password);
    const QString file = m_dir.filePath("withPassword.xml");
    // The extra "x" makes this a different value from the one already set, so loading has
    // something to change. It still contains the password, so the searches below would find it.
    QVERIFY(writeFile(file, "<VidraxModel name=\"GlobalDataModel\" version=\"1\">\n"
                    " <VidraxData name=\"sslEmailSMTPPassword\" value=\"" + password.toUtf8() + "x\"/>\n"
                    "</VidraxModel>\n"));
    QCOMPARE(model.fromXml(file, true, true), 0);
    QDomDocument document;
    model.toXml(QString(), document);
    // When the whole class runs, the folder already holds the defaults file left by
    // oldFileWithPasswordIsMigrated, so the comparison and its messages are part of the trace.
    model.equalsDefaults(m_dir.path());

    const QByteArray written = readAll(debug.debugFilePath());
    // Shows that the password field was in fact traced with its value masked. Without this check,
    // a debug file that missed those messages would pass as well.
    QVERIFY(written.contains("(hidden)"));
    QVERIFY(!written.contains(password.toUtf8()));
    QVERIFY(!log.contains(MessageRecorder::AnyType, password));
    // No file the test folder holds keeps the password.
    QDirIterator files(m_dir.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        // The path is given as the message, so that a failure names the file.
        QVERIFY2(!readAll(path).contains(password.toUtf8()), qPrintable(path));
    }
    // The dispatcher outlives this test, so it must stop delivering to the local debug object
    // before the locals are destroyed.
    QObject::disconnect(MessageDispatcher::instance(), nullptr, &debug, nullptr);
}

// Runs the tests with a core application and no window system. The class with Q_OBJECT is defined
// in a .cpp file, so the generated .moc file has to be included after it.
QTEST_GUILESS_MAIN(TestGlobalDataModel)
#include "tst_globaldatamodel.moc"
