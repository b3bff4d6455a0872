// Every place that handles the external tools by name takes them from the one
// tool table: a tool added to or dropped from the table reaches all of them,
// and none of them knows a tool the table does not.

#include "ToolTestSupport.h"
#include "app/tools/Checktools.h"
#include "app/tools/GetToolVersions.h"
#include "app/tools/ToolAdditions.h"
#include "app/tools/ToolManager.h"
#include "app/tools/ToolNames.h"
#include "app/tools/ToolOutputRules.h"
#include "core/model/VidraxField.h"
#include "core/tables/ToolTable.h"
#include "core/tables/Vocabularies.h"
#include "input/maintab/MainTabModel.h"

#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Turns a list into a set for comparisons in which order does not matter. A set smaller than its
// list also gives away duplicates.
QSet<QString> setOf(const QStringList &list)
{
    return QSet<QString>(list.cbegin(), list.cend());
}

// Collects the input tab's field names from the table. A tool with a null mainTabField has no
// place in that tab and is passed over.
QStringList mainTabFieldsOfTable()
{
    QStringList fields;
    for (const ToolTable::Tool *tool : ToolTable::tools()) {
        if (tool->mainTabField)
            fields << ToolTable::mainTabField(*tool);
    }
    return fields;
}

// Finds path fields by their class and not by their name, so a path field that the table knows
// nothing about turns up as well and makes the set comparisons fail.
QStringList toolPathFieldsOf(const VidraxModel &model)
{
    QStringList fields;
    for (const QString &name : model.fieldNames()) {
        if (qobject_cast<VidraxToolPathField *>(model.field(name)))
            fields << name;
    }
    return fields;
}

} // namespace

// Compares the tool table with the places that work from it: the global model, the name list, the
// presence check, the missing-tool report, the version calls, the capability signals and the input
// tab. Expected values are computed from the table in most tests, so a new entry is covered
// without editing them. Comparisons of sets catch both a tool that was forgotten and one that is
// unknown to the table, while comparisons of lists also fix the order. Folder and credentials are
// made anew around the single tests, whereas the message recorder is shared and emptied.
class TestToolTable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void keysAreUniqueAndComplete();
    void globalModelHoldsAPathFieldPerModelTool();
    void toolNamesAreTheModelTools();
    void presenceCheckLooksForEveryModelTool();
    void missingToolReportNamesEveryListedTool();
    void versionCallsFollowTheTable();
    void versionListsOfVocabulariesCoverTheTable();
    void capabilitiesComeOnlyFromTheirTools_data();
    void capabilitiesComeOnlyFromTheirTools();
    void everyCapabilityHasItsSignalAndSlot();
    void inputTabKeepsTheTableTools();
    void inputTabFollowsEveryToolChange();
    void pushReachesJobsAndInputTabForEveryTool();

private:
    // Lives from initTestCase to the end and is emptied in init. Tests that do more set-up of
    // their own clear it again right before the call they examine.
    std::unique_ptr<MessageRecorder> m_messages;
    std::unique_ptr<TestCredentials> m_credentials;
    std::unique_ptr<QTemporaryDir> m_root;
    // PATH as it was at the start, so that cleanup can undo what a test did to it.
    QByteArray m_savedPath;
};

void TestToolTable::initTestCase()
{
    m_messages.reset(new MessageRecorder);
    // Must be read before the first test runs, since presenceCheckLooksForEveryModelTool replaces
    // the variable for the whole process.
    m_savedPath = qgetenv("PATH");
}

void TestToolTable::init()
{
    m_credentials.reset(new TestCredentials);
    m_root.reset(new QTemporaryDir);
    QVERIFY(m_root->isValid());
    m_messages->clear();
}

// Qt Test calls this after a failed test as well, so a changed PATH or program folder does not
// leak into the next one. Both are put back before the temporary folder they may point into is
// deleted.
void TestToolTable::cleanup()
{
    qputenv("PATH", m_savedPath);
    Platform::setProgramFolder(QString());
    m_root.reset();
    m_credentials.reset();
}

void TestToolTable::keysAreUniqueAndComplete()
{
    const QStringList keys = ToolTable::keys();
    QCOMPARE(setOf(keys).size(), keys.size());
    for (const ToolTable::Tool *tool : ToolTable::tools()) {
        QVERIFY2(!ToolTable::executableNames(*tool).isEmpty(), tool->key);
        // This compares addresses: the lookup has to return the table's own entry and not an equal
        // copy.
        QCOMPARE(ToolTable::find(QString::fromLatin1(tool->key)), tool);
        // A tool the report lists has a text that says what it is for.
        if (tool->need != ToolTable::Need::Unlisted)
            QVERIFY2(tool->purpose && tool->modelField, tool->key);
        // A collector reads the path from the input tab's field.
        if (tool->collectors != ToolTable::NoCollector)
            QVERIFY2(tool->mainTabField, tool->key);
    }
    QCOMPARE(ToolTable::find(QStringLiteral("mediainfo")), nullptr);
}

void TestToolTable::globalModelHoldsAPathFieldPerModelTool()
{
    GlobalDataModel model;
    QCOMPARE(setOf(toolPathFieldsOf(model)), setOf(ToolTable::modelToolKeys()));
    QCOMPARE(setOf(model.toolPaths()->keys()), setOf(ToolTable::modelToolKeys()));
    // The two comparisons above ignore order. This one compares lists, so the model has to name
    // its tools in the table's sequence.
    QCOMPARE(GlobalDataModel::toolNames(), ToolTable::modelToolKeys());
}

void TestToolTable::toolNamesAreTheModelTools()
{
    QCOMPARE(ToolNames::all(), ToolTable::modelToolKeys());
    QCOMPARE(Checktools::checkOrder(), ToolTable::modelToolKeys());
    // The loop also covers entries without modelField, for which isToolName must answer false.
    for (const QString &key : ToolTable::keys())
        QCOMPARE(ToolNames::isToolName(key), ToolTable::find(key)->modelField);
}

void TestToolTable::presenceCheckLooksForEveryModelTool()
{
    // Nothing configured and nothing to find: every tool is tested once in
    // the model and searched for in the one PATH folder.
    const QString bin = m_root->filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    // PATH now holds a single empty folder, and the program folder set next is never created, so a
    // tool installed on the machine cannot turn up.
    qputenv("PATH", bin.toLocal8Bit());
    Platform::setProgramFolder(m_root->filePath(QStringLiteral("program")));
    GlobalDataModel global;
    Checktools checktools(nullptr, &global, {}, true);
    m_messages->clear();
    QVERIFY(!checktools.checkTools());

    QStringList checked;
    const QString prefix = QStringLiteral(" checking model for ");
    // What follows the prefix up to the first colon is the tool's key. A text starting " checking
    // model for x264:" yields "x264".
    for (const QString &text : m_messages->containing(TOOLS, prefix))
        checked << text.mid(prefix.size()).section(QLatin1Char(':'), 0, 0);
    // As lists are compared, a tool checked twice, left out or checked out of turn fails here.
    QCOMPARE(checked, ToolTable::modelToolKeys());
}

void TestToolTable::missingToolReportNamesEveryListedTool()
{
    GlobalDataModel global;
    Checktools checktools(nullptr, &global, {}, true);
    m_messages->clear();
    // The states passed in are empty. Since the report is still expected to name all listed tools,
    // a tool without a state counts as not found.
    checktools.reportMissingTools(Checktools::FoundStates());
    const QString report = m_messages->texts(LOG | INFO).join(QLatin1Char('\n'));
    for (const ToolTable::Tool *tool : ToolTable::tools()) {
        // The tags mark both ends of the name, so a short report name is not counted inside a
        // longer one.
        const QString entry = QStringLiteral("<b>%1</b>").arg(QString::fromLatin1(tool->reportName));
        QCOMPARE(report.count(entry), tool->need == ToolTable::Need::Unlisted ? 0 : 1);
    }
}

void TestToolTable::versionCallsFollowTheTable()
{
    for (const ToolTable::Tool *tool : ToolTable::tools()) {
        const QString key = QString::fromLatin1(tool->key);
        // The path only serves to build the call; nothing is started in this test.
        const VersionCall call = versionCallFor(key, QStringLiteral("/usr/bin/") + key);
        // A null argument text means that the tool is not asked for its version. An empty text is
        // different: such a tool is known and is called without arguments.
        QCOMPARE(call.known, tool->versionArguments != nullptr);
        QCOMPARE(ToolTable::asksVersion(key), call.known);
    }
    QVERIFY(!versionCallFor(QStringLiteral("notATool"), QStringLiteral("/usr/bin/notATool")).known);
}

void TestToolTable::versionListsOfVocabulariesCoverTheTable()
{
    // Each tool stands in at most one list; those outside them all are the
    // tools with a call of their own.
    QStringList listed;
    for (const QStringList *list : {&toolsVersionWithoutArgument, &toolsVersionWithVersionSwitch,
                                    &toolsVersionWithHelpSwitch, &toolsVersionWithVSwitch, &toolsWithoutVersionCheck})
        listed << *list;
    // Equal sizes mean that no tool stands in two lists or twice in one.
    QCOMPARE(setOf(listed).size(), listed.size());
    QVERIFY(setOf(ToolTable::keys()).contains(setOf(listed)));
    for (const QString &key : ToolTable::keys()) {
        if (listed.contains(key))
            continue;
        const ToolTable::Tool *tool = ToolTable::find(key);
        QVERIFY2(tool->versionArguments, qPrintable(key));
        const QString arguments = QString::fromLatin1(tool->versionArguments);
        // Outside the lists, one of the four common arguments is accepted only if the tool has
        // separate arguments for a jar. An example is bdsup2sub++, asked with -h as a binary but
        // with --version as a jar.
        QVERIFY2(tool->jarVersionArguments
                     || !QStringList({"", "--version", "-h", "-V"}).contains(arguments),
                 qPrintable(key));
    }
}

// The rows hold a tool and a sample output but no expected result; the test takes that from the
// table.
void TestToolTable::capabilitiesComeOnlyFromTheirTools_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("output");

    QTest::newRow("ffmpeg") << "ffmpeg"
                            << "ffmpeg version 5.1.6-0+deb12u1 Copyright (c) 2000-2024\n"
                               "  built with gcc 12 (Debian 12.2.0-14)\n"
                               "  configuration: --enable-libmp3lame --enable-libass\n"
                               "  libavfilter     8. 44.100 /  8. 44.100\n";
    QTest::newRow("mencoder") << "mencoder" << "MEncoder 1.5 (Debian), built with gcc-12\n"
                                               "Available codecs:\n   copy     - frame copy\n   lavc\n";
    QTest::newRow("mplayer") << "mplayer" << "MPlayer 1.5 (Debian), built with gcc-12\nlibbluray\n";
    QTest::newRow("x264") << "x264" << "x264 core:164 r3095 baee400\n --opencl\n";
    QTest::newRow("vpxenc") << "vpxenc" << "Usage: vpxenc <options> -o dst_filename src_filename\n"
                                           "    vp8    - WebM Project VP8 Encoder v1.12.0\n"
                                           "    vp9    - WebM Project VP9 Encoder v1.12.0\n";
    QTest::newRow("mkvmerge") << "mkvmerge" << "mkvmerge v74.0.0 ('You Oughta Know') 64-bit\n";
    QTest::newRow("mkvinfo") << "mkvinfo" << "mkvinfo v74.0.0 ('You Oughta Know') 64-bit\n";
    QTest::newRow("mkvextract") << "mkvextract" << "mkvextract v74.0.0 ('You Oughta Know') 64-bit\n";
    // A tool that tells no capability names none, whatever it prints.
    QTest::newRow("sox") << "sox" << "sox:      SoX v14.4.2\n";
    // Shares its beginning with mkvmerge and its relatives but has no table entry, so a rule that
    // went by the prefix alone would be caught.
    QTest::newRow("mkv-named, not in the table") << "mkvpropedit" << "mkvpropedit v74.0.0 ('Rovi')\n";
}

void TestToolTable::capabilitiesComeOnlyFromTheirTools()
{
    QFETCH(QString, tool);
    QFETCH(QString, output);
    QSet<int> told;
    // Just the capability of each pair is kept. The test is about which capabilities a tool speaks
    // of, not about the values it gives them.
    for (const auto &capability : analyseToolOutput(tool, output).capabilities)
        told.insert(int(capability.first));
    // Stays empty for a tool without a table entry, so such a tool must report nothing at all.
    QSet<int> expected;
    if (const ToolTable::Tool *entry = ToolTable::find(tool)) {
        for (ToolCapability capability : ToolTable::capabilitiesOf(*entry))
            expected.insert(int(capability));
    }
    QCOMPARE(told, expected);
}

void TestToolTable::everyCapabilityHasItsSignalAndSlot()
{
    // Each capability belongs to a tool of the table, and the version checker
    // and the tool manager carry it by its name.
    QSet<int> owned;
    for (const ToolTable::Tool *tool : ToolTable::tools()) {
        for (ToolCapability capability : ToolTable::capabilitiesOf(*tool))
            owned.insert(int(capability));
    }
    // The loop relies on the enumerators running from 0 without gaps and on mkvtoolnixFromRovi
    // being the last one. One added behind it is not covered until this bound moves.
    for (int i = 0; i <= int(ToolCapability::mkvtoolnixFromRovi); ++i) {
        const ToolCapability capability = ToolCapability(i);
        // Meta-object lookups take the full signature with its parameter type and answer -1 if
        // there is none. The byte array is kept in a variable because constData points into it.
        const QByteArray signature = capabilityName(capability).toLatin1() + "(bool)";
        QVERIFY2(owned.contains(i), signature.constData());
        QVERIFY2(GetToolVersions::staticMetaObject.indexOfSignal(signature.constData()) >= 0, signature.constData());
        // AviSynth does not exist here: that flag only ever comes from the cache.
        if (capability != ToolCapability::ffmpegHasAvisynth)
            QVERIFY2(ToolManager::staticMetaObject.indexOfSlot(signature.constData()) >= 0, signature.constData());
    }
}

void TestToolTable::inputTabKeepsTheTableTools()
{
    MainTabModel mainTab;
    QStringList toolFields;
    for (const QString &field : toolPathFieldsOf(mainTab)) {
        // Path fields of the tab without this prefix are not matched against the table.
        if (field.startsWith(QLatin1String("tools_")))
            toolFields << field;
    }
    QCOMPARE(setOf(toolFields), setOf(mainTabFieldsOfTable()));
    for (ToolTable::Collector collector : {ToolTable::FileCollector, ToolTable::DvdCollector}) {
        // The field name is resolved in the tab itself, so a collector tool whose field exists in
        // the table alone fails here.
        for (const QString &key : ToolTable::collectorTools(collector))
            QVERIFY2(mainTab.field(ToolTable::mainTabField(*ToolTable::find(key))), qPrintable(key));
    }
}

void TestToolTable::inputTabFollowsEveryToolChange()
{
    const QString program = m_root->filePath(QStringLiteral("tool"));
    QVERIFY(createExecutable(program));
    GlobalDataModel global;
    MainTabModel mainTab;
    for (const ToolTable::Tool *tool : ToolTable::tools()) {
        const QString key = QString::fromLatin1(tool->key);
        if (!tool->modelField)
            continue;
        // The path has to name an existing executable, made above, and the check after this line
        // confirms that the model took it. The tab is then told of this one key, as in a single
        // change by the user.
        global.setValue(key, program);
        QCOMPARE(global.getString(key), program);
        mainTab.doUpdate(&global, {key});
        const QString field = ToolTable::mainTabField(*tool);
        if (!field.isEmpty())
            QCOMPARE(mainTab.getString(field), program);
    }
    // A whole adjustment copies them all again.
    for (const QString &field : mainTabFieldsOfTable())
        mainTab.setValue(field, QString());
    // The fields were emptied just before. Otherwise the values left by the first loop would
    // satisfy the checks whether or not this call copies anything.
    mainTab.adjustToModel(&global);
    for (const ToolTable::Tool *tool : ToolTable::tools()) {
        if (tool->modelField && tool->mainTabField)
            QCOMPARE(mainTab.getString(ToolTable::mainTabField(*tool)), program);
    }
}

void TestToolTable::pushReachesJobsAndInputTabForEveryTool()
{
    const QString program = m_root->filePath(QStringLiteral("tool"));
    QVERIFY(createExecutable(program));
    GlobalDataModel global;
    // A bare FieldModel under the input tab's name receives the push, so a path read from it at
    // the end was put there by setToolsForModels.
    FieldModel mainTab(QStringLiteral("MainTabModel"));
    ToolAdditions additions;
    QHash<QString, QString> versions;
    ToolManager manager(nullptr, &additions, &versions);
    manager.setGlobalModel(&global);
    for (const QString &key : ToolTable::modelToolKeys())
        global.setValue(key, program);
    // Set up after the paths are in the model, so the count of 1 stands for the push itself.
    QSignalSpy jobs(&manager, &ToolManager::toolPathsForJobs);
    manager.setToolsForModels(&mainTab);
    QCOMPARE(jobs.count(), 1);
    const auto table = jobs.at(0).at(0).value<QHash<QString, QString>>();
    QSet<QString> jobKeys;
    // Jobs know a tool under its job key, which need not be its model key, so the keys are
    // translated before the comparison.
    for (const QString &key : ToolTable::modelToolKeys())
        jobKeys.insert(ToolTable::jobKey(*ToolTable::find(key)));
    QCOMPARE(setOf(table.keys()), jobKeys);
    for (const QString &path : table)
        QCOMPARE(path, program);
    for (const QString &key : ToolTable::modelToolKeys()) {
        // An empty name means that the input tab has no field for this tool.
        const QString field = ToolNames::mainTabKey(key);
        if (!field.isEmpty())
            QCOMPARE(mainTab.getString(field), program);
    }
}

QTEST_MAIN(TestToolTable)
#include "tst_tooltable.moc"
