// The input tab's model and the rules of its logic service: output naming,
// container choice, folders, cut and selection bounds, disc switches,
// handling choices, the tsMuxeR input check, the copies of program-wide
// settings and the model of visible areas that follows the input model.

#include "AnalyserTestKit.h"

#include "core/models/GlobalDataModel.h"
#include "core/tables/ResourceTables.h"
#include "input/maintab/MainTabInternalLogicService.h"
#include "input/maintab/MainTabModel.h"
#include "input/maintab/MainWindowModel.h"
#include "platform/MemoryCredentialStore.h"
#include "platform/CredentialStore.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Joins several paths in one field, and the parts of a chapter entry too. multiOutputNames splits
// and joins with it, while other tests spell the same text out, so a change here must reach their
// literals as well.
const QString modelSeparator = QStringLiteral(" :*: ");

// Any sender with these field names is followed.
class EncoderStandIn : public VidraxModel
{
public:
    // The object name and the four fields are what the input model is given to go by in
    // followsOtherAreas. The range field must be able to hold the source number 3 that the test
    // sets later.
    EncoderStandIn()
    {
        setObjectName(QStringLiteral("x264Model"));
        addStringField(QStringLiteral("hardwareValue"), QString());
        addBoolField(QStringLiteral("hardwareRestriction"), true);
        addRangeField(QStringLiteral("currentSource"), 1, 1, 10, 1);
        addStringField(QStringLiteral("currentAudio"), QString());
    }
    void adjustToModel(const VidraxModel *) override {}
    void doUpdate(const VidraxModel *, const QSet<QString> &) override {}
};

// The changed signal carries the sender first and the set of changed field names second, hence
// argument 1. The index must exist in the spy, so callers compare count() before they ask for an
// entry.
QSet<QString> changedFields(const QSignalSpy &spy, int index)
{
    return spy.at(index).at(1).value<QSet<QString>>();
}

} // namespace

// QtTest runs the private slots in the order declared here, with initTestCase() first and
// cleanupTestCase() last; a slot ending in _data feeds its rows to the slot of the same name. Test
// functions build their own models, so field values do not carry over from row to row. What they
// do share is the temporary folder and the credential store, which is why tests that create output
// files remove them again.
class TestMainTabModel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void freshModel_data();
    void freshModel();
    void ruleRunsOnlyForValuesOfTheMainTabModel();
    void generateOutputNameSwitch();

    void singleOutputName_data();
    void singleOutputName();
    void chapterNamesStayInsideTheOutputFolder();
    void queuedOutputsMoveTheGeneratedName_data();
    void queuedOutputsMoveTheGeneratedName();
    void multiOutputNames_data();
    void multiOutputNames();
    void containerFromOutput_data();
    void containerFromOutput();
    void generateStructureForcesM2ts_data();
    void generateStructureForcesM2ts();
    void folderSwitches();
    void chainIsAnnouncedOnce();

    void cutDisplay_data();
    void cutDisplay();
    void cutStartFromKeyFrame_data();
    void cutStartFromKeyFrame();
    void selectionBoundsTheCut();
    void chapterRangeBounds();
    void discSwitchesExcludeEachOther();
    void encodeEachTitleEnabling_data();
    void encodeEachTitleEnabling();
    void videoHandling_data();
    void videoHandling();
    void emptyVideoChoiceKeepsStructureEnabled();
    void taggingFollowsBothHandlings();
    void audioChoiceEnabling_data();
    void audioChoiceEnabling();
    void subtitlePassthrough();
    void tsMuxeRInputCheck_data();
    void tsMuxeRInputCheck();

    void copiesOfGlobalSettings();
    void globalSettingReactions_data();
    void globalSettingReactions();
    void toolPathsFromSettingsMustBePrograms();
    void followsOtherAreas();

    void visibleAreas_data();
    void visibleAreas();
    void visibleAreasAdoptTheInputSettings();

private:
    // An empty name gives the folder itself with a trailing slash, and the tests use that form as
    // the default input or output folder.
    QString in(const QString &name) const { return m_dir.filePath(QStringLiteral("in/") + name); }
    QString out(const QString &name) const { return m_dir.filePath(QStringLiteral("out/") + name); }
    // Turns the IN/ and OUT/ markers of the data rows into real paths, since the temporary folder
    // is not known when the rows are written. Every occurrence is replaced, so a list such as
    // "IN/a.mkv :*: IN/b.mkv" comes out with both parts expanded. The match is case-sensitive, so
    // the real lower-case in/ and out/ folders are not taken for markers.
    QString expand(QString text) const
    {
        text.replace(QStringLiteral("IN/"), m_dir.filePath(QStringLiteral("in/")));
        text.replace(QStringLiteral("OUT/"), m_dir.filePath(QStringLiteral("out/")));
        return text;
    }
    // Creates an empty file together with its folders. WriteOnly truncates, so an existing file
    // would lose its content. A failing QVERIFY marks the test as failed but returns from this
    // helper alone; the calling test carries on.
    void touch(const QString &path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Searches the PATH and gives an absolute path, or an empty string if nothing is found. The
    // program does nothing and exits, so it would do no harm if some code were to start it.
    QString startableTool() const { return QStandardPaths::findExecutable(QStringLiteral("true")); }

    // Deletes the folder and its content when the test object goes away, including files a test
    // leaves behind, such as notes.txt.
    QTemporaryDir m_dir;
    // Owned by this class. The platform layer holds the same pointer between initTestCase() and
    // cleanupTestCase().
    Platform::MemoryCredentialStore *m_store = nullptr;
};

void TestMainTabModel::initTestCase()
{
    // Comes first because the paths below are built from this folder. A failure in initTestCase()
    // makes QtTest skip the test functions.
    QVERIFY(m_dir.isValid());
    loadResources();
    // Film has to be a real folder: the naming rows use it both as a disc folder and as an input
    // that has no file name to offer.
    QDir(m_dir.path()).mkpath(QStringLiteral("in/Film"));
    QDir(m_dir.path()).mkpath(QStringLiteral("out"));
    // Without the program the "TOOL" rows would expect an empty path, which equals the untouched
    // field, so a missing copy could not be told from a made one.
    QVERIFY(!startableTool().isEmpty());
    m_store = new Platform::MemoryCredentialStore;
    // Installed before any test function builds a model, so the models of this program run find
    // the store held in memory.
    Platform::setCredentialStore(m_store);
}

void TestMainTabModel::cleanupTestCase()
{
    // The platform layer must let go of the store before it is deleted, or it would keep a
    // dangling pointer. If initTestCase() stopped early, m_store is still null and the delete has
    // no effect.
    Platform::setCredentialStore(nullptr);
    delete m_store;
}

// ------------------------------------------------------------------ fields

void TestMainTabModel::freshModel_data()
{
    // Values are compared as text whatever the kind of field, so a switch reads "false" and a
    // number "51200". A maximum of 0.0 means that the row does not check one.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<double>("maximum");

    QTest::newRow("videoHandling") << "videoHandling" << "x264" << true << 0.0;
    QTest::newRow("audioHandling") << "audioHandling" << "ignore" << true << 0.0;
    QTest::newRow("currentContainer") << "currentContainer" << "mp4" << true << 0.0;
    QTest::newRow("defaultContainer") << "defaultContainer" << "mp4" << true << 0.0;
    QTest::newRow("targetStructure") << "targetStructure" << "Blu-ray" << false << 0.0;
    // The cut pages are numbered 0 to 2 and a new model starts on page 1, the one cutDisplay()
    // expects when there is nothing to cut.
    QTest::newRow("cutStack") << "cutStack" << "1" << true << 2.0;
    QTest::newRow("frameCount") << "frameCount" << "?" << true << 0.0;
    QTest::newRow("autoDVDSelect") << "autoDVDSelect" << "longest" << true << 0.0;
    QTest::newRow("stretchLabel") << "stretchLabel" << "none" << true << 0.0;
    QTest::newRow("restrictValue") << "restrictValue" << "none" << true << 0.0;
    QTest::newRow("selectAudioWithLang") << "selectAudioWithLang" << "none" << true << 0.0;
    // Both selection fields start with placeholder text instead of a time. selectionBoundsTheCut()
    // writes the same kind of placeholders back through the static getters of the model.
    QTest::newRow("selectionStart") << "selectionStart" << "( - start time -" << false << 0.0;
    QTest::newRow("selectionEnd") << "selectionEnd" << "- end time - )" << false << 0.0;
    // This maximum also serves as the sign that the number of titles is not known yet: in
    // multiOutputNames() the same number keeps the title part out of the names.
    QTest::newRow("currentSourceTitle") << "currentSourceTitle" << "1" << false << 65554.0;
    QTest::newRow("currentVideoTitle") << "currentVideoTitle" << "1" << false << 255.0;
    QTest::newRow("currentChapterEnd") << "currentChapterEnd" << "1" << false << 255.0;
    QTest::newRow("ignoreEntriesWithMoreThanMB") << "ignoreEntriesWithMoreThanMB" << "51200" << true << 51200.0;
    QTest::newRow("cutEndTime") << "cutEndTime" << "0" << true << 86400.0;
    QTest::newRow("ignoreMpls") << "ignoreMpls" << "true" << true << 0.0;
    QTest::newRow("encodeEachTitle") << "encodeEachTitle" << "false" << false << 0.0;
    QTest::newRow("outputGenerationPrefix") << "outputGenerationPrefix" << "" << false << 0.0;
    QTest::newRow("tools_lsdvd") << "tools_lsdvd" << "" << true << 0.0;
}

void TestMainTabModel::freshModel()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(bool, enabled);
    QFETCH(double, maximum);

    MainTabModel model;
    QCOMPARE(model.objectName(), QStringLiteral("MainTabModel"));
    // Asked before the value is read, so that a missing field is reported as such. Rows that
    // expect an empty text, like tools_lsdvd, could otherwise pass for a field that does not
    // exist.
    QVERIFY(model.hasField(field));
    QCOMPARE(model.getString(field), value);
    QCOMPARE(model.isEnabled(field), enabled);
    if (maximum > 0)
        QCOMPARE(model.getMaximum(field), maximum);
}

void TestMainTabModel::ruleRunsOnlyForValuesOfTheMainTabModel()
{
    MainTabModel model;
    // A change of another property runs no rule.
    model.setValue("input", in("movie.mkv"));
    // This changes the enabled property, not the value. The rule behind the switch locks the
    // output when it runs, so an output that is still enabled shows that it did not run.
    model.setEnabled("generateOutputName", false);
    QVERIFY(model.isEnabled("output"));

    // The same model under another name is left alone.
    model.setObjectName("SomeOtherModel");
    // The field was locked above, but a lock does not keep code from setting the value. What holds
    // the rule back here is the object name.
    model.setValue("generateOutputName", true);
    QVERIFY(model.isEnabled("output"));
    // The input was set at the start, so a rule that ran would have had something to build a name
    // from. The empty output therefore proves that nothing ran.
    QCOMPARE(model.getString("output"), QString());
}

// The switch decides who fills in the output: on locks the field for the user, off unlocks it.
// Neither direction may wipe a path that is already there.
void TestMainTabModel::generateOutputNameSwitch()
{
    MainTabModel model;
    // On without an input: only the output is locked.
    model.setValue("generateOutputName", true);
    QVERIFY(!model.isEnabled("output"));
    QCOMPARE(model.getString("output"), QString());

    // The lock does not stop a set by code. The path ends in a known extension, so the container
    // rule has no reason to append one and the text can be compared unchanged later.
    model.setValue("output", out("mine.mkv"));
    model.setValue("generateOutputName", false);
    QVERIFY(model.isEnabled("output"));
    QCOMPARE(model.getString("output"), out("mine.mkv"));
}

// ----------------------------------------------------------- output naming

void TestMainTabModel::singleOutputName_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QVariantMap>("options");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("container");

    // A new model uses mp4, so with mkv as the base the expected names also show that the chosen
    // container, not the default, gives the extension.
    const QVariantMap mkv{{"currentContainer", "mkv"}};
    // Returns a copy of the base options with the extra ones added; an extra key that is already
    // in the base replaces it. The base stays as it is for the following rows.
    auto with = [&mkv](QVariantMap extra) {
        QVariantMap options = mkv;
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            options.insert(it.key(), it.value());
        return options;
    };

    QTest::newRow("plain") << "IN/movie.mkv" << mkv << QStringList() << "OUT/movie.mkv" << "mkv";
    QTest::newRow("existing file gets _new")
        << "IN/movie.mkv" << mkv << QStringList{"OUT/movie.mkv"} << "OUT/movie_new.mkv" << "mkv";
    // The names are tried in turn: movie.mkv exists, movie_new.mkv exists, so the next attempt is
    // movie_new_2.mkv. The counter starts at 2 and follows the _new that is already there.
    QTest::newRow("again _new")
        << "IN/movie.mkv" << mkv << QStringList{"OUT/movie.mkv", "OUT/movie_new.mkv"} << "OUT/movie_new_2.mkv"
        << "mkv";
    QTest::newRow("prefix and suffix") << "IN/movie.mkv"
                                       << with({{"outputGenerationPrefix", "new_"}, {"outputGenerationSuffix", "_x"}})
                                       << QStringList() << "OUT/new_movie_x.mkv" << "mkv";
    // The parts are joined without a separator and the folder comes first: "Film" + "new_" +
    // "movie" gives Filmnew_movie.
    QTest::newRow("folder prefix") << "IN/Film/movie.mkv"
                                   << with({{"outputGenerationPrefix", "new_"}, {"outputGenerationFolderPrefix", true}})
                                   << QStringList() << "OUT/Filmnew_movie.mkv" << "mkv";
    // One input takes its number from the current title, which is 1 in a new model. This differs
    // from a list of inputs, where the part is left out while the title maximum still has its
    // starting value.
    QTest::newRow("title info") << "IN/movie.mkv" << with({{"generateTitleInfo", true}}) << QStringList()
                                << "OUT/movie_Title_1.mkv" << "mkv";
    QTest::newRow("chapter info") << "IN/movie.mkv" << with({{"generateChapterInfo", true}}) << QStringList()
                                  << "OUT/movie_1-1.mkv" << "mkv";
    // For a DVD folder there is no file name to use, so the base name is the fixed text DVD.
    QTest::newRow("dvd") << "IN/Film" << with({{"DVDSupport", true}}) << QStringList() << "OUT/DVD.mkv" << "mkv";
    // With Blu-ray the playlist's own name 00001 does not enter the output name. The suffix is the
    // only part left, so the result is just _bd.
    QTest::newRow("blu-ray with a suffix only")
        << "IN/Film/00001.mpls" << with({{"BluraySupport", true}, {"outputGenerationSuffix", "_bd"}})
        << QStringList() << "OUT/_bd.mkv" << "mkv";
    // A plain folder with no disc switch, prefix, suffix or info part leaves the name empty. The
    // user then sees this text as file name instead of a path that ends in a bare extension.
    QTest::newRow("nothing to name by") << "IN/Film" << mkv << QStringList()
                                        << "OUT/MISCONFIGURED GENERATE OPTIONS.mkv" << "mkv";
    // The container of the base options is mkv, but ProRes overrides it, both in the file name and
    // in currentContainer. The structure row below does the same with m2ts.
    QTest::newRow("ProRes gives mov") << "IN/movie.mkv" << with({{"videoHandling", "ProRes"}}) << QStringList()
                                      << "OUT/movie.mov" << "mov";
    QTest::newRow("structure gives m2ts") << "IN/movie.mkv" << with({{"generateStructure", true}}) << QStringList()
                                          << "OUT/movie.m2ts" << "m2ts";
    // The input folder wins over the default output folder the test has set. No movie.mkv is
    // created in that folder, so the name is free and gets no _new.
    QTest::newRow("output beside the input") << "IN/movie.mkv" << with({{"outputToInputPath", true}})
                                             << QStringList() << "IN/movie.mkv" << "mkv";
}

void TestMainTabModel::singleOutputName()
{
    QFETCH(QString, input);
    QFETCH(QVariantMap, options);
    QFETCH(QStringList, existing);
    QFETCH(QString, expected);
    QFETCH(QString, container);

    // The files must be on disk before the name is generated, because the search for a free name
    // looks at what exists.
    for (const QString &file : existing)
        touch(expand(file));

    MainTabModel model;
    model.setValue("defaultOutputDir", out(QString()));
    // QVariantMap hands out its keys in ascending order, so the order in the data row does not
    // matter: currentContainer is set before videoHandling or generateStructure, which may then
    // override it. The values go in as text, so a switch is set with "true".
    for (auto it = options.cbegin(); it != options.cend(); ++it)
        model.setValue(it.key(), it.value().toString());
    model.setValue("input", expand(input));
    // Set last, when folder, options and input are all in place. Turned on without an input, the
    // switch would merely lock the output.
    model.setValue("generateOutputName", true);

    // The expected path is brought to its cleaned form, which is how the model writes generated
    // paths.
    QCOMPARE(model.getString("output"), QDir::cleanPath(expand(expected)));
    QCOMPARE(model.getString("currentContainer"), container);
    QVERIFY(!model.isEnabled("output"));

    // The rows share one output folder. A movie.mkv left here would push the names of later rows
    // on to movie_new.mkv.
    for (const QString &file : existing)
        QFile::remove(expand(file));
}

// A chapter name comes out of the input file and ends up in a path, so it must not be able to
// choose the folder. Its slashes become underscores: "../../evil" turns into ".._.._evil" and
// follows "movie_" in the file name.
void TestMainTabModel::chapterNamesStayInsideTheOutputFolder()
{
    MainTabModel model;
    model.setValue("defaultOutputDir", out(QString()));
    model.setValue("currentContainer", "mkv");
    model.setValue("useChapterNames", true);
    // A chapter name as a Matroska input may carry it.
    model.setValue("chapter_Queue", QStringLiteral("1 :*: 00:00:00.000 :*: ../../evil :*: x"));
    model.setValue("input", in("movie.mkv"));
    model.setValue("generateOutputName", true);

    const QString output = model.getString("output");
    QCOMPARE(output, out("movie_.._.._evil.mkv"));
    // Checks the folder apart from the exact file name. With the slashes kept, the dots would lead
    // out of the output folder and this comparison would fail.
    QCOMPARE(QFileInfo(output).absolutePath(), QFileInfo(out("x")).absolutePath());
}

void TestMainTabModel::queuedOutputsMoveTheGeneratedName_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("queued");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("expected");

    QTest::newRow("free name stays") << "IN/movie.mkv" << QStringList{"OUT/other.mkv"} << QStringList()
                                     << "OUT/movie.mkv";
    QTest::newRow("queued name moves on") << "IN/movie.mkv" << QStringList{"OUT/movie.mkv"} << QStringList()
                                          << "OUT/movie_new.mkv";
    // Both sources of taken names count in a single search: movie.mkv is queued, movie_new.mkv is
    // on disk, so movie_new_2.mkv is the first free one.
    QTest::newRow("queued and existing names both passed")
        << "IN/movie.mkv" << QStringList{"OUT/movie.mkv"} << QStringList{"OUT/movie_new.mkv"}
        << "OUT/movie_new_2.mkv";
    // The paths of a list are checked one by one, and each gets its own _new; the order of the
    // list is kept.
    QTest::newRow("several inputs pass queued names")
        << "IN/a.mkv :*: IN/b.mkv" << QStringList{"OUT/a.mkv", "OUT/b.mkv"} << QStringList()
        << "OUT/a_new.mkv :*: OUT/b_new.mkv";
}

void TestMainTabModel::queuedOutputsMoveTheGeneratedName()
{
    QFETCH(QString, input);
    QFETCH(QStringList, queued);
    QFETCH(QStringList, existing);
    QFETCH(QString, expected);

    for (const QString &file : existing)
        touch(expand(file));
    MainTabModel model;
    model.setValue("defaultOutputDir", out(QString()));
    model.setValue("currentContainer", "mkv");
    model.setValue("input", expand(input));
    // At this point the name is generated without knowledge of the queue, so the first row that
    // expects a move starts from movie.mkv. The change has to come from the call below.
    model.setValue("generateOutputName", true);

    QStringList held;
    for (const QString &name : queued)
        held << expand(name);
    // Handing over the queue must by itself make the service look at the generated name again; the
    // test sets no further field afterwards. The held paths are absolute, in the same form as the
    // generated output.
    mainTabInternalLogicService().setQueuedOutputs(&model, held);
    QStringList wanted;
    for (const QString &part : expected.split(" :*: "))
        wanted << QDir::cleanPath(expand(part));
    QCOMPARE(model.getString("output"), wanted.join(" :*: "));

    for (const QString &file : existing)
        QFile::remove(expand(file));
}

void TestMainTabModel::multiOutputNames_data()
{
    QTest::addColumn<QString>("inputs");
    QTest::addColumn<int>("titleMaximum");
    QTest::addColumn<QString>("expected");

    // Both inputs are named a.mkv but lie in different folders. As the outputs meet in one folder,
    // the second must avoid the first, although neither file exists on disk yet.
    QTest::newRow("same names go to one folder") << "IN/a.mkv :*: IN/Film/a.mkv" << 65554
                                                 << "OUT/a.mkv :*: OUT/a_new.mkv";
    QTest::newRow("no title part while the count is unknown")
        << "IN/a.mkv :*: IN/b.mkv" << 65554 << "OUT/a.mkv :*: OUT/b.mkv";
    // The number comes from the place in the list: the first input gets _Title_1, the second
    // _Title_2. With a maximum of 1, as in the next row, there is nothing to tell apart and the
    // part is dropped.
    QTest::newRow("titles by position") << "IN/a.mkv :*: IN/b.mkv" << 2
                                        << "OUT/a_Title_1.mkv :*: OUT/b_Title_2.mkv";
    QTest::newRow("a single title") << "IN/a.mkv :*: IN/b.mkv" << 1 << "OUT/a.mkv :*: OUT/b.mkv";
}

void TestMainTabModel::multiOutputNames()
{
    QFETCH(QString, inputs);
    QFETCH(int, titleMaximum);
    QFETCH(QString, expected);

    MainTabModel model;
    model.setValue("defaultOutputDir", out(QString()));
    model.setValue("currentContainer", "mkv");
    model.setValue("generateTitleInfo", true);
    // The maximum stands for the number of titles and must be in place before the switch below
    // builds the names. The fresh value 65554 counts as unknown.
    model.setMaximum("currentSourceTitle", titleMaximum);
    model.setValue("input", expand(inputs));
    model.setValue("generateOutputName", true);

    QStringList cleaned;
    // The list has to be split before cleaning: cleanPath() works on one path and would treat the
    // separator as part of a name.
    for (const QString &path : expand(expected).split(modelSeparator))
        cleaned << QDir::cleanPath(path);
    QCOMPARE(model.getString("output"), cleaned.join(modelSeparator));
}

void TestMainTabModel::containerFromOutput_data()
{
    QTest::addColumn<QString>("defaultContainer");
    QTest::addColumn<QString>("videoHandling");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("expectedOutput");
    QTest::addColumn<QString>("container");

    // Upper-case extensions count too, and the path keeps its spelling. The default container
    // differs from the expected one here, so the result can come from the extension alone.
    QTest::newRow("M4V is mp4") << "mkv" << "x264" << "/o/clip.M4V" << "/o/clip.M4V" << "mp4";
    QTest::newRow("webm") << "mkv" << "x264" << "/o/clip.webm" << "/o/clip.webm" << "webm";
    QTest::newRow("mka is mkv") << "mp4" << "x264" << "/o/clip.mka" << "/o/clip.mka" << "mkv";
    QTest::newRow("avi") << "mkv" << "x264" << "/o/clip.avi" << "/o/clip.avi" << "avi";
    QTest::newRow("m2ts") << "mkv" << "x264" << "/o/clip.M2TS" << "/o/clip.M2TS" << "m2ts";
    QTest::newRow("raw") << "mkv" << "x264" << "/o/clip.264" << "/o/clip.264" << "raw";
    QTest::newRow("mov") << "mkv" << "x264" << "/o/clip.mov" << "/o/clip.mov" << "mov";
    // An unknown extension is treated as part of the name. The default is appended and not swapped
    // in, so clip.flv becomes clip.flv.mkv.
    QTest::newRow("unknown gets the default") << "mkv" << "x264" << "/o/clip.flv" << "/o/clip.flv.mkv" << "mkv";
    QTest::newRow("no extension gets the default") << "avi" << "x264" << "/o/clip" << "/o/clip.avi" << "avi";
    // With ProRes even a known extension does not decide: mov is appended to a.mkv, and the
    // container follows the new ending.
    QTest::newRow("ProRes appends mov") << "mkv" << "ProRes" << "/o/a.mkv" << "/o/a.mkv.mov" << "mov";
    // There is one container field for the whole list, so one path has to win: b.mp4 comes last
    // and sets mp4, while a.mkv keeps its name.
    QTest::newRow("list: the last path decides") << "mkv" << "x264" << "/o/a.mkv :*: /o/b.mp4"
                                                 << "/o/a.mkv :*: /o/b.mp4" << "mp4";
}

void TestMainTabModel::containerFromOutput()
{
    QFETCH(QString, defaultContainer);
    QFETCH(QString, videoHandling);
    QFETCH(QString, output);
    QFETCH(QString, expectedOutput);
    QFETCH(QString, container);

    MainTabModel model;
    // Default container and video handling come before the output, because the rule that runs on
    // the output reads both.
    model.setValue("defaultContainer", defaultContainer);
    model.setValue("videoHandling", videoHandling);
    model.setValue("output", output);
    QCOMPARE(model.getString("output"), expectedOutput);
    QCOMPARE(model.getString("currentContainer"), container);

    // Emptied: the default container again.
    model.setValue("currentContainer", "raw");
    // The "raw" set just before is no row's default, so a return to the default is visible. In the
    // ProRes row too the container goes back to the default, not to mov.
    model.setValue("output", QString());
    QCOMPARE(model.getString("currentContainer"), defaultContainer);
}

void TestMainTabModel::generateStructureForcesM2ts_data()
{
    QTest::addColumn<bool>("switchOn");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("expected");

    QTest::newRow("on") << true << "/o/a.mkv" << "/o/a.m2ts";
    // Turning the structure off runs the same rewrite as turning it on. The file keeps .m2ts, and
    // the two directions differ in whether targetStructure is enabled.
    QTest::newRow("off still rewrites") << false << "/o/a.mkv" << "/o/a.m2ts";
    QTest::newRow("m2ts output stays") << true << "/o/a.m2ts" << "/o/a.m2ts";
    // A disc structure has one output, so the rest of the list is cut off: of a.mkv and b.mkv only
    // a.m2ts remains.
    QTest::newRow("list keeps its first path") << true << "/o/a.mkv :*: /o/b.mkv" << "/o/a.m2ts";
    // The extension is looked for in the file name, not in the whole path. A search for the last
    // dot of the path alone could cut into the folder name o.d.
    QTest::newRow("dot in the folder only") << true << "/o.d/a" << "/o.d/a.m2ts";
}

void TestMainTabModel::generateStructureForcesM2ts()
{
    QFETCH(bool, switchOn);
    QFETCH(QString, output);
    QFETCH(QString, expected);

    MainTabModel model;
    // The switch is off in a new model, and setting the same value again is no change. For the
    // "off" row it is therefore turned on first, before the output is set, so that the later set
    // runs the rule.
    if (!switchOn)
        model.setValue("generateStructure", true);
    model.setValue("output", output);
    model.setValue("generateStructure", switchOn);
    QCOMPARE(model.getString("output"), expected);
    QCOMPARE(model.isEnabled("targetStructure"), switchOn);
    if (expected.endsWith(".m2ts"))
        QCOMPARE(model.getString("currentContainer"), QStringLiteral("m2ts"));
}

void TestMainTabModel::folderSwitches()
{
    MainTabModel model;
    // Must be set before the switch, which copies the folder at the moment it is turned on. The
    // copy keeps the trailing slash, unlike the cleaned temp path further down.
    model.setValue("defaultInputDir", in(QString()));
    // With no input the default input folder becomes the output folder.
    model.setValue("outputToInputPath", true);
    QCOMPARE(model.getString("defaultOutputDir"), in(QString()));

    // The folder "sub" is not created anywhere. The temp path is derived from the text of the
    // output path, so the folder need not exist.
    model.setValue("output", out("sub/result.mkv"));
    model.setValue("tempToOutputPath", true);
    QCOMPARE(model.getString("tempPath"), QDir::cleanPath(out("sub")));

    // Switching off changes nothing.
    model.setValue("tempToOutputPath", false);
    QCOMPARE(model.getString("tempPath"), QDir::cleanPath(out("sub")));
}

void TestMainTabModel::chainIsAnnouncedOnce()
{
    MainTabModel model;
    model.setValue("currentContainer", "mkv");
    model.setValue("outputToInputPath", true);
    model.setValue("input", in("movie.mkv"));
    // Attached after the preparation, so the count covers the one change under test and not the
    // three sets above it.
    QSignalSpy changed(&model, &VidraxModel::changed);
    // One set by the caller starts a chain: the rule also writes the output. Listeners must get
    // both fields in one signal, or they would see a state in which the switch is on and the name
    // is still missing.
    model.setValue("generateOutputName", true);
    QCOMPARE(changed.count(), 1);
    const QSet<QString> fields = changedFields(changed, 0);
    QVERIFY(fields.contains("generateOutputName"));
    QVERIFY(fields.contains("output"));
    QCOMPARE(model.getString("output"), in("movie.mkv"));

    // Following the default container is announced with the change itself.
    changed.clear();
    // Here the chain is longer: the default container moves the current container, and that gives
    // the generated output a new extension, from movie.mkv to movie.webm.
    model.setValue("defaultContainer", "webm");
    QCOMPARE(changed.count(), 1);
    QVERIFY(changedFields(changed, 0).contains("defaultContainer"));
    QVERIFY(changedFields(changed, 0).contains("currentContainer"));
    QVERIFY(changedFields(changed, 0).contains("output"));
    QCOMPARE(model.getString("output"), in("movie.webm"));
}

// ------------------------------------------------------ cut and selection

void TestMainTabModel::cutDisplay_data()
{
    QTest::addColumn<bool>("cutSupport");
    QTest::addColumn<QString>("videoHandling");
    QTest::addColumn<bool>("withInput");
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("enabled");

    // The page follows from the video handling: 2 for passthrough, which can cut at key frames
    // only, 0 for encoding, and 1 when video is ignored or cutting is off. Whether the page is
    // enabled is a separate matter, as the row without an input shows.
    QTest::newRow("passthrough: key frame page") << true << "passthrough" << true << 2 << true;
    QTest::newRow("encoding: time page") << true << "x264" << true << 0 << true;
    QTest::newRow("ignored video") << true << "ignore" << true << 1 << false;
    QTest::newRow("cutting off") << false << "x264" << true << 1 << false;
    QTest::newRow("no input: chosen but locked") << true << "passthrough" << false << 2 << false;
}

void TestMainTabModel::cutDisplay()
{
    QFETCH(bool, cutSupport);
    QFETCH(QString, videoHandling);
    QFETCH(bool, withInput);
    QFETCH(int, page);
    QFETCH(bool, enabled);

    MainTabModel model;
    if (withInput)
        model.setValue("input", in("movie.mkv"));
    model.setValue("videoHandling", videoHandling);
    // The row's value may be the one the model already has, and then this set changes nothing.
    // Going to the opposite and back makes sure that the last step is a real change, made when
    // input and video handling are in place.
    model.setValue("cutSupport", cutSupport);
    // The cut support rule runs on every change of the switch, even back.
    model.setValue("cutSupport", !cutSupport);
    model.setValue("cutSupport", cutSupport);
    QCOMPARE(model.getInt("cutStack"), page);
    QCOMPARE(model.isEnabled("cutStack"), enabled);
}

void TestMainTabModel::cutStartFromKeyFrame_data()
{
    QTest::addColumn<QStringList>("keyFrames");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<double>("start");

    // The time text is turned into seconds: 1 minute and 30.5 seconds give 90.5.
    QTest::newRow("a key frame") << QStringList{"00:00:10.000", "00:01:30.500"} << "00:01:30.500" << 90.5;
    QTest::newRow("the first") << QStringList{"00:00:10.000", "00:01:30.500"} << "00:00:10.000" << 10.0;
}

void TestMainTabModel::cutStartFromKeyFrame()
{
    QFETCH(QStringList, keyFrames);
    QFETCH(QString, choice);
    QFETCH(double, start);

    MainTabModel model;
    // The end of the selection is the upper bound of the cut fields. One hour gives 3600 seconds,
    // so both key frames of the rows fit below it.
    model.setValue("selectionEnd", "01:00:00");
    model.setElements("cutkeyStart", keyFrames);
    // Selects the other key frame first. Otherwise the choice could already be the current entry,
    // the next line would change nothing, and the rule would not run.
    model.setValue("cutkeyStart", keyFrames.last() == choice ? keyFrames.first() : keyFrames.last());
    model.setValue("cutkeyStart", choice);
    QCOMPARE(model.getDouble("cutStartTime"), start);

    // An empty key-frame time starts at 0.
    mainTabInternalLogicService().cutkeyStartChanged(&model, QString());
    QCOMPARE(model.getDouble("cutStartTime"), 0.0);
}

void TestMainTabModel::selectionBoundsTheCut()
{
    MainTabModel model;
    // The mediator writes the end first when it sets a chapter range.
    model.setValue("selectionEnd", "00:10:00");
    model.setValue("selectionStart", "00:02:00");
    QCOMPARE(model.getDouble("cutStartTime"), 120.0);
    QCOMPARE(model.getDouble("cutEndTime"), 600.0);
    // Start and end of the cut share the same range, 120 to 600, so neither can leave the
    // selection.
    for (const char *field : {"cutStartTime", "cutEndTime"}) {
        QCOMPARE(model.getMinimum(field), 120.0);
        QCOMPARE(model.getMaximum(field), 600.0);
        QVERIFY(model.isEnabled(field));
    }

    // An unknown start: lower bounds and start at 0, both cut fields locked.
    model.setValue("selectionStart", "?");
    QCOMPARE(model.getMinimum("cutStartTime"), 0.0);
    QCOMPARE(model.getMinimum("cutEndTime"), 0.0);
    QCOMPARE(model.getDouble("cutStartTime"), 0.0);
    QVERIFY(!model.isEnabled("cutStartTime"));
    QVERIFY(!model.isEnabled("cutEndTime"));

    // Reset to the placeholders, the start first: everything 0 and locked.
    model.setValue("selectionStart", "00:01:00");
    // The real time set just before takes the model out of the "?" state. The locks and zeros
    // checked below then come from the placeholders and not from the step before.
    model.setValue("selectionStart", MainTabModel::selectionStartPlaceholder());
    model.setValue("selectionEnd", MainTabModel::selectionEndPlaceholder());
    for (const char *field : {"cutStartTime", "cutEndTime"}) {
        // With lower and upper bound both at 0, the fields cannot hold a left-over time from the
        // earlier selection.
        QCOMPARE(model.getMinimum(field), 0.0);
        QCOMPARE(model.getMaximum(field), 0.0);
        QCOMPARE(model.getDouble(field), 0.0);
        QVERIFY(!model.isEnabled(field));
    }
}

// The two chapter fields limit each other: the end is the highest start, and the start is the
// lowest end. So the range cannot be turned around, whichever field is changed.
void TestMainTabModel::chapterRangeBounds()
{
    MainTabModel model;
    model.setValue("currentChapterEnd", 5);
    QCOMPARE(model.getMaximum("currentChapterStart"), 5.0);
    model.setValue("currentChapterStart", 3);
    QCOMPARE(model.getMinimum("currentChapterEnd"), 3.0);
    // The end cannot go below the start any more.
    model.setValue("currentChapterEnd", 2);
    // The 2 lies below the minimum of 3 and is refused as a whole. The field keeps 5 and is not
    // moved to the nearest allowed value.
    QCOMPARE(model.getInt("currentChapterEnd"), 5);
}

// An input is read as one kind of disc at most. Turning one switch on clears and locks the other;
// turning it off unlocks the other but does not bring back its old value.
void TestMainTabModel::discSwitchesExcludeEachOther()
{
    MainTabModel model;
    model.setValue("BluraySupport", true);
    QVERIFY(!model.isEnabled("DVDSupport"));
    model.setValue("DVDSupport", true); // refused by nobody at the model: the rule runs
    QVERIFY(!model.getBool("BluraySupport"));
    QVERIFY(!model.isEnabled("BluraySupport"));
    model.setValue("DVDSupport", false);
    QVERIFY(model.isEnabled("BluraySupport"));
    QVERIFY(!model.getBool("BluraySupport"));
    QVERIFY(model.isEnabled("DVDSupport"));
}

void TestMainTabModel::encodeEachTitleEnabling_data()
{
    QTest::addColumn<bool>("dvd");
    QTest::addColumn<bool>("withInput");
    QTest::addColumn<int>("titles");
    QTest::addColumn<bool>("enabled");

    // Three conditions have to meet: a disc, an input and more than one title. Each of the other
    // rows takes away one of them.
    QTest::newRow("dvd with three titles") << true << true << 3 << true;
    QTest::newRow("dvd with one title") << true << true << 1 << false;
    QTest::newRow("no input") << true << false << 3 << false;
    QTest::newRow("files") << false << true << 3 << false;
}

void TestMainTabModel::encodeEachTitleEnabling()
{
    QFETCH(bool, dvd);
    QFETCH(bool, withInput);
    QFETCH(int, titles);
    QFETCH(bool, enabled);

    MainTabModel model;
    // The maximum tells the model how many titles there are. It is set first because the rules
    // started by the changes below read it.
    model.setMaximum("currentSourceTitle", titles);
    model.setValue("DVDSupport", dvd);
    if (withInput)
        model.setValue("input", in("Film"));
    // Picks the highest title. With three titles this is a change from 1 to 3 and makes the model
    // look at the enabling again, now with disc and input known.
    model.setValue("currentSourceTitle", titles);
    QCOMPARE(model.isEnabled("encodeEachTitle"), enabled);
    // Enabling offers the choice and no more; the switch itself must stay off until someone sets
    // it.
    QVERIFY(!model.getBool("encodeEachTitle"));
}

void TestMainTabModel::videoHandling_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<bool>("structure");
    QTest::addColumn<bool>("structureEnabled");
    QTest::addColumn<bool>("subtitles");
    QTest::addColumn<bool>("subtitlesEnabled");
    QTest::addColumn<bool>("chapters");
    QTest::addColumn<bool>("videoStreamEnabled");

    // The test turns structure and subtitles on before the choice is made, so a "true" here means
    // kept, not switched on.
    QTest::newRow("CUDA keeps the structure") << "CUDA H.264" << true << true << true << true << true << true;
    QTest::newRow("passthrough keeps it") << "passthrough" << true << true << true << true << true << true;
    QTest::newRow("Xvid switches it off") << "Xvid" << false << false << true << true << true << true;
    // Ignoring the video takes away all that hangs on it: structure, subtitles and chapters go
    // off, and the video stream field is locked.
    QTest::newRow("ignore") << "ignore" << false << false << false << false << false << false;
}

void TestMainTabModel::videoHandling()
{
    QFETCH(QString, choice);
    QFETCH(bool, structure);
    QFETCH(bool, structureEnabled);
    QFETCH(bool, subtitles);
    QFETCH(bool, subtitlesEnabled);
    QFETCH(bool, chapters);
    QFETCH(bool, videoStreamEnabled);

    MainTabModel model;
    model.setValue("generateStructure", true);
    model.setValue("subtitleSupport", true);
    // This field is locked in a new model, so it is enabled by hand. Otherwise the row with
    // ignored video would pass without any rule having run.
    model.setEnabled("currentVideoTitle", true);
    model.setValue("videoHandling", choice);
    QCOMPARE(model.getBool("generateStructure"), structure);
    QCOMPARE(model.isEnabled("generateStructure"), structureEnabled);
    QCOMPARE(model.getBool("subtitleSupport"), subtitles);
    QCOMPARE(model.isEnabled("subtitleSupport"), subtitlesEnabled);
    // The chapter switch is not touched by the preparation above, so the rows that expect "true"
    // also rely on it being on in a new model.
    QCOMPARE(model.getBool("chapterSupport"), chapters);
    QCOMPARE(model.isEnabled("currentVideoTitle"), videoStreamEnabled);
}

// An empty choice clears the structure like Xvid does, but leaves the field enabled, whereas Xvid
// locks it. The service is called directly with the empty text instead of going through the field.
void TestMainTabModel::emptyVideoChoiceKeepsStructureEnabled()
{
    MainTabModel model;
    model.setValue("generateStructure", true);
    mainTabInternalLogicService().videoHandlingChanged(&model, QString());
    QVERIFY(!model.getBool("generateStructure"));
    QVERIFY(model.isEnabled("generateStructure"));
}

void TestMainTabModel::taggingFollowsBothHandlings()
{
    MainTabModel model;
    model.setValue("taggingSupport", true);
    // Audio is on "ignore" in a new model. The step to "custom" and back makes the next line a
    // real change that runs the audio rule.
    model.setValue("audioHandling", "custom");
    model.setValue("audioHandling", "ignore");
    // Now both streams are ignored and nothing is left to tag, so the switch is cleared and
    // locked. One handled stream would be enough to keep it, as the last part of the test shows.
    model.setValue("videoHandling", "ignore");
    QVERIFY(!model.getBool("taggingSupport"));
    QVERIFY(!model.isEnabled("taggingSupport"));

    // Handled audio unlocks the switch, but the earlier "true" is not remembered; the user has to
    // turn tagging on again.
    model.setValue("audioHandling", "custom");
    QVERIFY(model.isEnabled("taggingSupport"));
    QVERIFY(!model.getBool("taggingSupport"));

    // Video to ignore while audio is handled leaves tagging alone.
    model.setValue("videoHandling", "x264");
    model.setValue("taggingSupport", true);
    model.setValue("videoHandling", "ignore");
    QVERIFY(model.getBool("taggingSupport"));
    QVERIFY(model.isEnabled("taggingSupport"));
}

void TestMainTabModel::audioChoiceEnabling_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QStringList>("streams");
    QTest::addColumn<bool>("enabled");

    // A single stream can be picked when the choice works on one stream and there are streams to
    // pick from. The choices that take all streams lock the field, however many there are.
    QTest::newRow("custom with streams") << "custom" << QStringList{"1 - eng", "2 - ger"} << true;
    QTest::newRow("first with streams") << "auto add (first)" << QStringList{"1 - eng"} << true;
    QTest::newRow("first without streams") << "auto add (first)" << QStringList() << false;
    QTest::newRow("all") << "auto add (all)" << QStringList{"1 - eng"} << false;
    QTest::newRow("passthrough all") << "passthrough all" << QStringList{"1 - eng"} << false;
}

void TestMainTabModel::audioChoiceEnabling()
{
    QFETCH(QString, choice);
    QFETCH(QStringList, streams);
    QFETCH(bool, enabled);

    MainTabModel model;
    // The streams must be known before the choice is made, because the rule checks whether the
    // list is empty.
    model.setElements("currentAudioTitle", streams);
    // A different choice first, so that the next set is a change. In the last row the two are the
    // same, and there the state comes from this line.
    model.setValue("audioHandling", "passthrough all");
    model.setValue("audioHandling", choice);
    QCOMPARE(model.isEnabled("currentAudioTitle"), enabled);
}

void TestMainTabModel::subtitlePassthrough()
{
    MainTabModel model;
    model.setValue("subtitlePassthroughAll", true);
    QVERIFY(model.getBool("allSubtitles"));
    QVERIFY(!model.isEnabled("allSubtitles"));
    QVERIFY(model.getBool("autoAddAllSubtitle"));

    // Turning it off undoes one of the two forced switches: autoAddAllSubtitle is cleared, while
    // allSubtitles stays on and is merely handed back to the user by unlocking it.
    model.setValue("subtitlePassthroughAll", false);
    QVERIFY(model.isEnabled("allSubtitles"));
    QVERIFY(model.getBool("allSubtitles"));
    QVERIFY(!model.getBool("autoAddAllSubtitle"));
}

void TestMainTabModel::tsMuxeRInputCheck_data()
{
    QTest::addColumn<bool>("tsMuxeRPresent");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("refusedPart");

    const QString cyrillic = QString::fromUtf8("/f/\xD0\xA4\xD0\xB8\xD0\xBB\xD1\x8C\xD0\xBC");
    const QString japanese = QString::fromUtf8("/f/\xE6\x97\xA5\xE6\x9C\xAC.mpls");
    // The literal is split on purpose. A hex escape in C++ takes as many hex digits as follow it,
    // and "b" and "e" are hex digits, so in one piece the last escape would swallow them.
    QTest::newRow("latin-1 is fine") << true << QString::fromUtf8("/f/\xC3\x9C" "bersicht.m2ts") << QString();
    QTest::newRow("cyrillic m2ts") << true << cyrillic + ".m2ts" << cyrillic + ".m2ts";
    // The same name passes with .mkv. The check concerns file types that go to tsMuxeR, so both
    // the extension and the characters matter.
    QTest::newRow("cyrillic mkv") << true << cyrillic + ".mkv" << QString();
    // Parts of a list are checked one by one, and the message names the part that failed, not the
    // whole list.
    QTest::newRow("second part of a list") << true << "/f/a.mkv :*: " + japanese << japanese;
    QTest::newRow("no tsMuxeR: any name") << false << cyrillic + ".m2ts" << QString();
}

void TestMainTabModel::tsMuxeRInputCheck()
{
    QFETCH(bool, tsMuxeRPresent);
    QFETCH(QString, input);
    QFETCH(QString, refusedPart);

    MainTabModel model;
    // A filled tool path is what turns the check on. In the row without tsMuxeR the field stays
    // empty and the Cyrillic name is accepted.
    if (tsMuxeRPresent)
        model.setValue("tools_tsMuxeR", startableTool());
    // Has to exist before the input is set, since the error is sent while the set is running.
    MessageRecorder messages;
    model.setValue("input", input);

    const QStringList errors = messages.texts(ERROR);
    if (refusedPart.isEmpty()) {
        QCOMPARE(model.getString("input"), input);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
        return;
    }
    // A refused input is removed completely. For the list this means that the harmless first part
    // goes too.
    QCOMPARE(model.getString("input"), QString());
    QCOMPARE(errors.size(), 1);
    // The four lines arrive as one message with CRLF between them. value() gives an empty text for
    // a missing line, so a message that is too short fails the comparison instead of stopping the
    // program.
    const QStringList lines = errors.first().split("\r\n");
    QCOMPARE(lines.value(0), refusedPart + " contains non-ASCII characters!");
    QCOMPARE(lines.value(1), QStringLiteral("Problem is: tsMuxeR does only support ASCII-characters!"));
    QCOMPARE(lines.value(2), "About ASCII, see: " + MainTabInternalLogicService::asciiReference());
    QCOMPARE(lines.value(3), QStringLiteral("You need to rename the input file."));
}

// ------------------------------------------------------------ other models

void TestMainTabModel::copiesOfGlobalSettings()
{
    GlobalDataModel global;
    MainTabModel model;
    global.setValue("defaultOutputPath", out(QString()));
    global.setValue("ffmpeg", startableTool());
    global.setValue("ignoreEntriesWithLessThanMB", 7);
    QSignalSpy infoTools(&model, &MainTabModel::updateInfoTools);
    // Takes over all copies in one go and sends the hint to collect tool information once, however
    // many settings differ. The values set above arrive this way, because the models are not
    // connected yet.
    model.adjustToModel(&global);
    connect(&global, &VidraxModel::changed, &model, &VidraxModel::update);
    QCOMPARE(infoTools.count(), 1);
    QCOMPARE(model.getString("defaultOutputDir"), out(QString()));
    QCOMPARE(model.getString("tools_ffmpeg"), startableTool());
    QCOMPARE(model.getInt("ignoreEntriesWithLessThanMB"), 7);

    // A tool path change is reported and copied, without the collector hint.
    infoTools.clear();
    MessageRecorder messages;
    global.setValue("MediaInfo", startableTool());
    QCOMPARE(model.getString("tools_mediainfo"), startableTool());
    QVERIFY(messages.texts(MAINTAB).contains("mediainfo changed,..."));
    QCOMPARE(infoTools.count(), 0);

    global.setValue("defaultTempPath", out("tmp"));
    QCOMPARE(model.getString("tempPath"), out("tmp"));
    QCOMPARE(infoTools.count(), 1);

    // Reaches the copy only with the next whole adjustment.
    global.setValue("ignoreEntriesWithLessThanMB", 9);
    QCOMPARE(model.getInt("ignoreEntriesWithLessThanMB"), 7);

    // Empty change sets do nothing.
    model.doUpdate(&global, QSet<QString>());
    QCOMPARE(infoTools.count(), 1);
}

void TestMainTabModel::globalSettingReactions_data()
{
    // "TOOL" stands for a program file that can be started.
    QTest::addColumn<QString>("global");
    // The two flags keep apart the ways a setting can travel: onChange for a single changed field
    // through the signal, onAdjust for a whole adjustment. The last column counts the collector
    // hints that the single change causes.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("onChange");
    QTest::addColumn<bool>("onAdjust");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("infoTools");

    // Uses the name of the setting as row name, so a failure points straight to the setting.
    const auto row = [](const char *global, const QVariant &value, const char *field, const char *expected,
                        bool onChange, bool onAdjust, const char *message, int infoTools) {
        QTest::newRow(global) << QString::fromLatin1(global) << value << QString::fromLatin1(field)
                              << QString::fromLatin1(expected) << onChange << onAdjust
                              << QString::fromLatin1(message) << infoTools;
    };
    const bool yes = true;
    const bool no = false;
    row("defaultInputPath", "/in", "defaultInputDir", "/in", yes, yes, "", 0);
    row("defaultOutputPath", "/out", "defaultOutputDir", "/out", yes, yes, "", 0);
    // The blanks around the path are trimmed on the way to the copy. A new temp path also makes
    // the collector run, as the 1 at the end says.
    row("defaultTempPath", " /tmp/x ", "tempPath", "/tmp/x", yes, yes, "", 1);
    row("defaultContainer", "mkv", "defaultContainer", "mkv", yes, yes, "", 0);
    row("adjustTempToOutput", true, "tempToOutputPath", "true", yes, yes, "", 0);
    row("adjustOutputToInput", true, "outputToInputPath", "true", yes, yes, "", 0);
    row("autoDVDTitleSelect", "first from largest VTS", "autoDVDSelect", "first from largest VTS", yes, yes, "", 0);
    row("limitDtsHDAnalyse", false, "restrictDtsHDAnalyse", "false", yes, yes, "", 0);
    row("checkMkvFramerate", true, "checkMkvFps", "true", yes, yes, "", 0);
    row("ffmpegHasLibBluray", true, "ffmpegHasLibBluray", "true", yes, yes, "ffmpegHasLibBluray changed,...", 1);
    row("mplayerHasLibBluray", true, "mplayerHasLibBluray", "true", yes, yes, "mplayerHasLibBluray changed,...", 1);
    row("analyseMPLSwithMediaInfo", true, "analyseMPLSwithMediaInfo", "true", yes, yes, "", 1);
    // For the tool rows the message uses the field name without "tools_", not the name of the
    // setting: FrameCounter is reported as framecounter. A new path sends the message but no
    // collector hint.
    row("ffmpeg", "TOOL", "tools_ffmpeg", "TOOL", yes, yes, "ffmpeg changed,...", 0);
    row("FrameCounter", "TOOL", "tools_framecounter", "TOOL", yes, yes, "framecounter changed,...", 0);
    row("FLVExtractCL", "TOOL", "tools_flvextractcl", "TOOL", yes, yes, "flvextractcl changed,...", 0);
    row("mplayer", "TOOL", "tools_mplayer", "TOOL", yes, yes, "mplayer changed,...", 0);
    row("mencoder", "TOOL", "tools_mencoder", "TOOL", yes, yes, "mencoder changed,...", 0);
    row("MediaInfo", "TOOL", "tools_mediainfo", "TOOL", yes, yes, "mediainfo changed,...", 0);
    row("mkvextract", "TOOL", "tools_mkvextract", "TOOL", yes, yes, "mkvextract changed,...", 0);
    row("mkvinfo", "TOOL", "tools_mkvinfo", "TOOL", yes, yes, "mkvinfo changed,...", 0);
    row("MP4Box", "TOOL", "tools_MP4Box", "TOOL", yes, yes, "MP4Box changed,...", 0);
    row("mp4fpsmod", "TOOL", "tools_mp4fpsmod", "TOOL", yes, yes, "mp4fpsmod changed,...", 0);
    row("tsMuxeR", "TOOL", "tools_tsMuxeR", "TOOL", yes, yes, "tsMuxeR changed,...", 0);
    row("telxcc", "TOOL", "tools_telxcc", "TOOL", yes, yes, "telxcc changed,...", 0);
    row("mkvmerge", "TOOL", "tools_mkvmerge", "TOOL", yes, yes, "mkvmerge changed,...", 0);
    row("clipmeter", "TOOL", "tools_clipmeter", "TOOL", yes, yes, "clipmeter changed,...", 0);
    row("vStripFree", "TOOL", "tools_vStripFree", "TOOL", yes, yes, "vStripFree changed,...", 0);
    row("analyseFirst", true, "analyseFirstVob", "true", yes, yes, "", 1);
    row("scanMKVsForStreched", true, "scanMKVsStreched", "true", yes, yes, "", 0);
    row("cutSupport", true, "cutSupport", "true", yes, yes, "", 0);
    row("prefix", "pre_", "outputGenerationPrefix", "pre_", yes, yes, "", 0);
    row("suffix", "_suf", "outputGenerationSuffix", "_suf", yes, yes, "", 0);
    row("folderPrefix", true, "outputGenerationFolderPrefix", "true", yes, yes, "", 0);
    row("searchForcedSubtitles", true, "lookForForcedSubtitles", "true", yes, yes, "", 0);
    row("ignoreMplsBelow", 30, "ignoreEntriesBelow", "30", yes, yes, "", 0);
    row("ignoreEntriesWithLessThanVideo", 2, "ignoreEntriesWithLessThanVideo", "2", yes, yes, "", 0);
    row("ignoreEntriesWithLessThanAudio", 2, "ignoreEntriesWithLessThanAudio", "2", yes, yes, "", 0);
    row("ignoreEntriesWithMoreThanVideo", 5, "ignoreEntriesWithMoreThanVideo", "5", yes, yes, "", 0);
    row("ignoreEntriesWithMoreThanAudio", 5, "ignoreEntriesWithMoreThanAudio", "5", yes, yes, "", 0);
    // These two limits do not follow a single change. Their copies are renewed by a whole
    // adjustment, as copiesOfGlobalSettings() shows with the values 7 and 9.
    row("ignoreEntriesWithMoreThanMB", 4000, "ignoreEntriesWithMoreThanMB", "4000", no, yes, "", 0);
    row("ignoreEntriesWithLessThanMB", 7, "ignoreEntriesWithLessThanMB", "7", no, yes, "", 0);
    row("selectAudioWithLang", "English (eng - en)", "selectAudioWithLang", "English (eng - en)", yes, yes, "", 0);
    row("selectSubtitleWithLang", "German (ger/deu - de)", "selectSubtitleWithLang", "German (ger/deu - de)", yes,
        yes, "", 0);
    row("autoPassthroughSubtitle", true, "subtitlePassthroughAll", "true", yes, yes, "", 0);
    row("languageOnlyMulti", "English:*:true", "limitSubLang", "English:*:true", yes, yes, "", 0);
    row("generateTitleInfo", true, "generateTitleInfo", "true", yes, yes, "", 0);
    row("generateChapterInfo", true, "generateChapterInfo", "true", yes, yes, "", 0);
    row("useChapterNames", true, "useChapterNames", "true", yes, yes, "", 0);
    row("alwaysExtractTimecodes", true, "extractTimecodesFromInput", "true", yes, yes, "", 0);
    row("skipExistingSubs", false, "skipSubtitle", "false", yes, yes, "", 0);
    row("ignoreInputExtensions", "txt", "ignoreInputExtensions", "txt", yes, yes, "", 0);
    row("onlySupportInputExtensions", "mkv", "onlySupportInputExtensions", "mkv", yes, yes, "", 0);
    row("autoRunMPlayerIndexAnalysis", true, "interlaceCheck", "true", yes, yes, "", 0);
    row("autoEmbedSubtitle", true, "autoEmbedSubtitle", "true", yes, yes, "", 0);
    row("useOnlyLongestVideoFromMpls", true, "useOnlyLongestVideoFromMpls", "true", yes, yes, "", 0);
    row("mplsSelectWithFFmpeg", false, "mplsSelectWithFFmpeg", "false", yes, yes, "", 0);
    // The reverse case: a single change arrives, but a whole adjustment leaves the copy at its
    // starting value.
    row("dvdNavInsteadOfDVD", true, "dvdNavInsteadOfDVD", "true", yes, no, "", 0);
    // Settings the input model keeps no copy of.
    row("showExternalSubtitle", true, "subtitleInPreview", "false", no, no, "", 0);
    row("warnOnClose", false, "warnOnClose", "true", no, no, "", 0);
}

void TestMainTabModel::globalSettingReactions()
{
    QFETCH(QString, global);
    QFETCH(QVariant, value);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    QFETCH(bool, onChange);
    QFETCH(bool, onAdjust);
    QFETCH(QString, message);
    QFETCH(int, infoTools);

    // The markers are replaced here because the path of the program depends on the machine the
    // test runs on.
    if (value.toString() == QLatin1String("TOOL"))
        value = startableTool();
    if (expected == QLatin1String("TOOL"))
        expected = startableTool();

    GlobalDataModel settings;
    MainTabModel model;
    const QString initial = model.getString(field);
    // Guards the data rows. If the expected value were the starting value, a copy that was never
    // made would go unnoticed. Rows that expect no copy at all are exempt.
    QVERIFY(initial != expected || (!onChange && !onAdjust));
    connect(&settings, &VidraxModel::changed, &model, &VidraxModel::update);
    QSignalSpy infoSpy(&model, &MainTabModel::updateInfoTools);
    MessageRecorder messages;
    // The message goes out before the copy arrives.
    QStringList messagesAtCopy;
    // Keeps what had been reported at the moment the copy was announced. A message sent later
    // would be missing from this list, which is how the order is proved.
    connect(&model, &VidraxModel::changed, this, [&](const VidraxModel *, const QSet<QString> &changes) {
        if (changes.contains(field))
            messagesAtCopy = messages.texts(MAINTAB);
    });

    QSignalSpy settingsChanged(&settings, &VidraxModel::changed);
    // Uses the general set with a QVariant, since the rows mix texts, numbers and switches.
    settings.set(global, QStringLiteral("value"), value);
    QCOMPARE(settingsChanged.count(), 1);
    QVERIFY(changedFields(settingsChanged, 0).contains(global));
    QCOMPARE(model.getString(field), onChange ? expected : initial);
    QCOMPARE(infoSpy.count(), infoTools);
    // Other messages may go to the same channel, so the comparison is narrowed down to the tool
    // reports.
    const QStringList toolMessages = messages.texts(MAINTAB).filter(QStringLiteral(" changed,..."));
    if (message.isEmpty()) {
        QVERIFY(toolMessages.isEmpty());
    } else {
        QCOMPARE(toolMessages, QStringList{message});
        QVERIFY(messagesAtCopy.contains(message));
    }

    // A whole adjustment copies without messages and tells the collector once.
    MainTabModel adjusted;
    QSignalSpy adjustedSpy(&adjusted, &MainTabModel::updateInfoTools);
    MessageRecorder quiet;
    adjusted.adjustToModel(&settings);
    QCOMPARE(adjusted.getString(field), onAdjust ? expected : initial);
    QCOMPARE(adjustedSpy.count(), 1);
    QVERIFY(quiet.texts(MAINTAB).filter(QStringLiteral(" changed,...")).isEmpty());
}

void TestMainTabModel::toolPathsFromSettingsMustBePrograms()
{
    // A settings model that would hand over anything: the copies still take
    // only program files that can be started.
    struct LooseSettings : VidraxModel {
        // Carries the object name of the real settings model, and the input model takes it for
        // that. Its plain text fields accept any path, so the refusal has to happen on the
        // receiving side.
        LooseSettings()
        {
            setObjectName(QStringLiteral("GlobalDataModel"));
            addStringField(QStringLiteral("mplayer"), QString());
            addStringField(QStringLiteral("MediaInfo"), QString());
        }
        void adjustToModel(const VidraxModel *) override {}
        void doUpdate(const VidraxModel *, const QSet<QString> &) override {}
    } settings;
    const QString plainFile = in(QStringLiteral("notes.txt"));
    touch(plainFile);
    MainTabModel model;
    // One copy starts filled and the other empty. A refused path must leave the first as it is and
    // the second empty, so a refusal neither clears nor fills a field.
    model.setValue("tools_mplayer", startableTool());

    // Four kinds of unusable path: a file without the right to run, a folder, a bare name without
    // a folder, and a command line with arguments.
    for (const QString &path : {plainFile, m_dir.path(), QStringLiteral("mplayer"),
                                QStringLiteral("/bin/sh -c 'touch x'")}) {
        settings.setValue("mplayer", path);
        settings.setValue("MediaInfo", path);
        // The single change and the whole adjustment are tried with the same path, since both
        // write the copies and both must refuse it.
        model.doUpdate(&settings, {"mplayer"});
        model.adjustToModel(&settings);
        QCOMPARE(model.getString("tools_mplayer"), startableTool());
        QCOMPARE(model.getString("tools_mediainfo"), QString());
    }
}

void TestMainTabModel::followsOtherAreas()
{
    EncoderStandIn encoder;
    MainTabModel model;

    model.setValue("generateStructure", true);
    encoder.setValue("hardwareValue", "Blu-ray/AVCHD");
    model.doUpdate(&encoder, {"hardwareValue"});
    QVERIFY(model.getBool("generateStructure"));
    encoder.setValue("hardwareValue", "DXVA");
    MessageRecorder messages;
    model.doUpdate(&encoder, {"hardwareValue"});
    // DXVA does not go with a disc structure, so the switch is cleared. The user is told why,
    // because the cause lies in another area of the program.
    QVERIFY(!model.getBool("generateStructure"));
    QVERIFY(messages.texts(MAINTAB).contains(
        "Disabled generate structure, x264->Restriction Settings->Hardware changed to: DXVA"));

    // The source number follows only while audio is handled.
    encoder.setValue("currentSource", 3);
    model.setMaximum("currentSourceTitle", 5);
    model.doUpdate(&encoder, {"currentSource"});
    // Audio is on "ignore" in a new model, so the reported 3 is not taken over. The same report is
    // repeated below after audio has been set to "custom".
    QCOMPARE(model.getInt("currentSourceTitle"), 1);
    model.setValue("audioHandling", "custom");
    model.doUpdate(&encoder, {"currentSource"});
    QCOMPARE(model.getInt("currentSourceTitle"), 3);

    // An audio choice that is not among the current choices changes nothing.
    model.setElements("currentAudioTitle", QStringList{"1 - eng", "2 - ger"});
    encoder.setValue("currentAudio", "3 - fre");
    model.doUpdate(&encoder, {"currentAudio"});
    // "3 - fre" is not in the list, so the field keeps its first entry. Taking it over would leave
    // a choice that does not exist in this input.
    QCOMPARE(model.getString("currentAudioTitle"), QStringLiteral("1 - eng"));
    encoder.setValue("currentAudio", "2 - ger");
    model.doUpdate(&encoder, {"currentAudio"});
    QCOMPARE(model.getString("currentAudioTitle"), QStringLiteral("2 - ger"));
}

void TestMainTabModel::visibleAreas_data()
{
    // The flags that are true after one change of the input settings model,
    // which starts from the video handling given.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("videoBefore");

    // The areas visible whatever is encoded. The rows put the encoder, audio, tag or subtitle area
    // in front as needed; the order plays no part, because both lists are sorted before they are
    // compared.
    const QStringList areas{"Crop/Resize", "Filtering", "Chapter", "Config", "Jobs", "Log"};
    const QStringList noChapter{"Crop/Resize", "Filtering", "Config", "Jobs", "Log"};
    const auto row = [](const char *name, const char *field, const QVariant &value, const QStringList &shown,
                        const char *videoBefore = "x264") {
        QTest::newRow(name) << QString::fromLatin1(field) << value << shown << QString::fromLatin1(videoBefore);
    };
    // x264 is the handling of a new model, so this row starts from x265. Otherwise nothing would
    // change, and the test requires one signal.
    row("x264", "videoHandling", "x264", QStringList{"x264"} + areas, "x265");
    row("Xvid", "videoHandling", "Xvid", QStringList{"Xvid"} + areas);
    row("VP8/9", "videoHandling", "VP8/9", QStringList{"VP8/9"} + areas);
    row("x265", "videoHandling", "x265", QStringList{"x265"} + areas);
    row("Kvazaar", "videoHandling", "Kvazaar", QStringList{"Kvazaar"} + areas);
    row("ProRes", "videoHandling", "ProRes", QStringList{"ProRes"} + areas);
    // The name of the flag is not the text of the choice here: "CUDA H.264" shows the area
    // cudaH264.
    row("CUDA H.264", "videoHandling", "CUDA H.264", QStringList{"cudaH264"} + areas);
    row("DivX265", "videoHandling", "DivX265", QStringList{"DivX265"} + areas);
    row("passthrough", "videoHandling", "passthrough", areas);
    // Ignored video also drops the chapter switch, and the chapter tab with it.
    row("video ignored", "videoHandling", "ignore", noChapter);
    row("audio custom", "audioHandling", "custom", QStringList{"x264", "Audio"} + areas);
    row("audio auto add (first)", "audioHandling", "auto add (first)", QStringList{"x264", "Audio"} + areas);
    row("audio auto add (all)", "audioHandling", "auto add (all)", QStringList{"x264", "Audio"} + areas);
    // Audio that is passed through untouched needs no audio settings, so its area stays hidden,
    // just as passthrough video shows no encoder.
    row("audio passthrough all", "audioHandling", "passthrough all", QStringList{"x264"} + areas);
    row("tagging", "taggingSupport", true, QStringList{"x264", "Tags"} + areas);
    row("subtitles", "subtitleSupport", true, QStringList{"x264", "Subtitle"} + areas);
    row("no chapters", "chapterSupport", false, QStringList{"x264"} + noChapter);
    row("no configuration", "Config", false, QStringList{"x264", "Crop/Resize", "Filtering", "Chapter", "Jobs", "Log"});
    row("input", "input", "/media/film.mkv", QStringList{"x264"} + areas);
    row("output", "output", "/media/out.mkv", QStringList{"x264"} + areas);
}

void TestMainTabModel::visibleAreas()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QStringList, shown);
    QFETCH(QString, videoBefore);

    MainTabModel model;
    model.setValue("videoHandling", videoBefore);
    MainWindowModel areas;
    // Brings the areas into line with the starting state first; the connection follows afterwards.
    // From then on the one change below is the sole thing that can move a flag.
    areas.adjustToModel(&model);
    connect(&model, &VidraxModel::changed, &areas, &VidraxModel::update);
    QSignalSpy modelChanged(&model, &VidraxModel::changed);
    model.set(field, QStringLiteral("value"), value);
    // Rules may change further fields, as ignored video does with the chapter switch, but it must
    // all arrive in one signal that names the field set here.
    QCOMPARE(modelChanged.count(), 1);
    QVERIFY(changedFields(modelChanged, 0).contains(field));

    QStringList visible;
    // Asks for all flags and not just the expected ones, so an area that stays visible by mistake
    // fails the test as well.
    for (const QString &flag : MainWindowModel::tabFlags()) {
        if (areas.getBool(flag))
            visible << flag;
    }
    shown.sort();
    visible.sort();
    QCOMPARE(visible, shown);
}

void TestMainTabModel::visibleAreasAdoptTheInputSettings()
{
    MainTabModel model;
    // These values differ from those of a new model and are set before the areas exist. Nothing is
    // connected, so the flags can learn of them through adjustToModel() alone.
    model.setValue("videoHandling", "CUDA H.264");
    model.setValue("audioHandling", "auto add (all)");
    model.setValue("taggingSupport", true);
    model.setValue("Config", false);
    MainWindowModel areas;
    QSignalSpy changes(&areas, &VidraxModel::changed);

    // Another model changes nothing.
    GlobalDataModel settings;
    // The areas tell senders apart and react to the input model. A settings model must leave the
    // flags alone and cause no signal either.
    areas.adjustToModel(&settings);
    QCOMPARE(changes.count(), 0);

    areas.adjustToModel(&model);
    QVERIFY(areas.getBool("cudaH264"));
    // x264 belongs to the handling of a new model. Its flag has to be cleared, not just the new
    // one set, or two encoder areas would be visible together.
    QVERIFY(!areas.getBool("x264"));
    QVERIFY(areas.getBool("Audio"));
    QVERIFY(areas.getBool("Tags"));
    QVERIFY(!areas.getBool("Config"));
    QVERIFY(!areas.getBool("Subtitle"));
    QVERIFY(areas.getBool("Chapter"));
}

// Runs with QCoreApplication and without a GUI, so the tests need no display. The moc file is
// included below because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestMainTabModel)
#include "tst_maintabmodel.moc"
