/*
 * Checks the DataNode tree that DVDInfoCollector builds from the output of mplayer and of lsdvd or
 * vStrip, along with the error messages and the failed state. Most tests write a scenario text for
 * a FakeTool, hand its path to a StructureRun, run it on a folder and then compare nodes, messages
 * and the recorded command lines. Tool paths, timeout and subtitle option have to be set before
 * run(), because run() starts the collector, waits for its finished signal and then takes the
 * tree. Title lookups read that tree, so they are valid after run(). Two tests leave the collector
 * out and call the lsdvd parser or a vstripCaller directly.
 */
#include "input/AnalyserTestKit.h"
#include "support/TestTimeouts.h"
#include "input/DvdFixture.h"

#include "core/inputtree/DataNode.h"
#include "core/tables/ResourceTables.h"
#include "input/analysers/DVDInfoCollector.h"
#include "input/analysers/VStripCaller.h"
#include "support/FakeTool.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Values = QHash<QString, QString>;

namespace {

// Looks through PATH and gives an empty string when nothing is found, which initTestCase turns
// into a failure.
QString structureMplayer()
{
    return QStandardPaths::findExecutable(QStringLiteral("mplayer"));
}

QString realLsdvd()
{
    return QStandardPaths::findExecutable(QStringLiteral("lsdvd"));
}

// The value of the first node of that name below the node (direct children
// first, as the tree's readers search); "<none>" when there is none.
QString structureValueOf(const QObject *node, const QString &name)
{
    const DataNode *found = node ? node->findChild<DataNode *>(name) : nullptr;
    return found ? found->value() : QStringLiteral("<none>");
}

// Lists the titles in child order, so comparisons also check the order of the nodes. The tree must
// contain a "Titles" node, even if it has no children.
QStringList titleNames(const DataNode *root)
{
    QStringList names;
    const DataNode *titles = root->findChild<DataNode *>(QStringLiteral("Titles"));
    for (const QObject *child : titles->children())
        names << child->objectName();
    return names;
}

// One structure run, its tree taken over as the receiver does.
struct StructureRun
{
    std::unique_ptr<DVDInfoCollector> collector = std::make_unique<DVDInfoCollector>();
    std::unique_ptr<DataNode> tree;
    bool finishedOnce = false;

    // Returns the object itself so that several paths can be set in one chained statement.
    StructureRun &tool(const QString &name, const QString &path)
    {
        collector->setToolPath(name, path);
        return *this;
    }
    void run(const QString &folder, int timeoutMs = 30000)
    {
        // The spy is connected before start() so that a finished signal emitted while start() is
        // still running is counted too.
        QSignalSpy finished(collector.get(), &Analyser::finished);
        collector->start(folder);
        // The result must equal 1: a count of 0 or of 2 leaves finishedOnce false.
        finishedOnce = waitForFinished(finished, timeoutMs) == 1;
        // The unique_ptr now owns the tree and deletes it. This step does not depend on success,
        // so tests can also inspect what a failed run left behind.
        tree.reset(collector->getInfos());
    }
    // Pads the number to two digits, so 1 looks for "Title_01" and 12 for "Title_12". The result
    // is null when the collector dropped that title.
    DataNode *title(int number) const
    {
        return tree->findChild<DataNode *>(QStringLiteral("Title_%1").arg(number, 2, 10, QLatin1Char('0')));
    }
};

// A fake mplayer answering every title run with one identification text, as
// mplayer prints it: the disc's titles first, then the addressed title.
QString identifyScenario(const QString &identification)
{
    QString scenario;
    // Each line becomes one "out" command: "A\nB" turns into "out A\nout B\nexit 0\n". A text that
    // ends with a line break, such as twoTitles, adds a last "out " with nothing after it.
    for (const QString &line : identification.split(QLatin1Char('\n')))
        scenario += QStringLiteral("out ") + line + QLatin1Char('\n');
    return scenario + QStringLiteral("exit 0\n");
}

QString lsdvdScenario(const QStringList &titles)
{
    // The disc title itself contains "Title: 07", so a parser that looked for "Title:" anywhere in
    // a line would find a title that is not in the list.
    QString scenario = QStringLiteral("out libdvdread: Encrypted DVD support unavailable.\nout Disc Title: Title: 07\n");
    for (const QString &title : titles) {
        const QStringList parts = title.split(QLatin1Char('|')); // number|length|vts
        scenario += QStringLiteral("out Title: %1, Length: %2 Chapters: 01, Cells: 01, Audio streams: 01, Subpictures: 00\n")
                        .arg(parts.at(0), parts.at(1));
        scenario += QStringLiteral("out \\tVTS: %1, TTN: 01, FPS: 25.00, Format: PAL, Aspect ratio: 16/9, Width: 720, "
                                   "Height: 576, DF: ?\n")
                        .arg(parts.at(2));
    }
    return scenario + QStringLiteral("out Longest track: 01\nexit 0\n");
}

// Title 1 lasts 5462.580 seconds, which is the 01:31:02.580 used in the lsdvd listings (3600 +
// 1860 + 2.58), and title 2 lasts 61 seconds, or 00:01:01. The chapter line ends with a comma, so
// splitting it leaves an empty last entry that must not count as a chapter.
const QString twoTitles = QStringLiteral("ID_DVD_TITLES=2\n"
                                         "ID_DVD_TITLE_1_CHAPTERS=2\n"
                                         "ID_DVD_TITLE_1_ANGLES=1\n"
                                         "ID_DVD_TITLE_2_ANGLES=3\n"
                                         "ID_DVD_TITLE_1_LENGTH=5462.580\n"
                                         "ID_DVD_TITLE_2_LENGTH=61.000\n"
                                         "CHAPTERS: 00:00:00.000,00:05:12.345,\n"
                                         "ID_VIDEO_ID=0\n"
                                         "ID_SID_0_LANG=en\n"
                                         "ID_SID_1_LANG=de\n");

} // namespace

// Qt Test calls the private slots in order of declaration and feeds each test the rows of the slot
// with the same name plus "_data". The names do not tell exactly which programs run:
// vStripReportsTieTitlesToTitleSetsFakeTool uses the installed mplayer, and
// realLsdvdOnAFolderWithoutDiscDropsEveryTitle uses a fake one.
class TestDvdStructure : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void realToolsGiveTheStructure();
    void realLsdvdOnAFolderWithoutDiscDropsEveryTitle();
    void lsdvdTitleListing();
    void noTitleSetToolDropsEveryTitleFakeTool();

    void titleOutputFakeTool_data();
    void titleOutputFakeTool();
    void forcedSubtitlesFakeTool_data();
    void forcedSubtitlesFakeTool();
    void twelveTitlesFakeTool();
    void titleCountOnlyFromTheFirstTitleFakeTool();

    void emptyMplayerPathFinishesOnce();
    void failingTitleRunsFakeTool_data();
    void failingTitleRunsFakeTool();

    void vStripReportsTieTitlesToTitleSetsFakeTool();
    void vStripFailuresEndEveryCallerFakeTool_data();
    void vStripFailuresEndEveryCallerFakeTool();
    void vStripCallerWithoutIfoFinishesAtOnceFakeTool();
    void toolsThatCannotStartFakeTool();
};

void TestDvdStructure::initTestCase()
{
    loadResources();
    // A failure here makes Qt Test skip all test functions, so without mplayer or lsdvd the tests
    // with fake tools do not run either.
    QVERIFY2(!structureMplayer().isEmpty(), "mplayer is not installed");
    QVERIFY2(!realLsdvd().isEmpty(), "lsdvd is not installed");
}

void TestDvdStructure::realToolsGiveTheStructure()
{
    DvdFixture dvd;
    VERIFY_DVD_FIXTURE(dvd);
    StructureRun run;
    // With an empty vStripFree path the title sets have to come from lsdvd. vStrip would go first
    // if it were set.
    run.tool("mplayer", structureMplayer()).tool("lsdvd", realLsdvd()).tool("vStripFree", QString());
    MessageRecorder messages;
    run.run(dvd.videoTs());
    QVERIFY(run.finishedOnce);
    QVERIFY2(!run.collector->runFailed(), qPrintable(run.collector->failureReason()));
    QCOMPARE(messages.texts(ERROR), QStringList());
    const DataNode *root = run.tree.get();
    QCOMPARE(root->objectName(), QStringLiteral("Vidrax"));
    QCOMPARE(root->value(), QStringLiteral("DVD Structure Information"));
    QCOMPARE(structureValueOf(root, "Input"), dvd.videoTs());
    // Lists are stored in one value with " ### " between the entries; the chapters below use the
    // same separator.
    QCOMPARE(structureValueOf(root, "VTS Groups"), QStringLiteral("01 ### 02"));
    QCOMPARE(structureValueOf(root, "Title Count"), QStringLiteral("2"));
    QCOMPARE(titleNames(root), (QStringList{"Title_01", "Title_02"}));

    const DataNode *first = run.title(1);
    QCOMPARE(first->value(), QStringLiteral("01"));
    QCOMPARE(structureValueOf(first, "VideoID"), QStringLiteral("0"));
    QCOMPARE(structureValueOf(first, "Length"), QStringLiteral("4"));
    QCOMPARE(structureValueOf(first, "Angles"), QStringLiteral("1"));
    QCOMPARE(structureValueOf(first, "Chapter count"), QStringLiteral("2"));
    QCOMPARE(structureValueOf(first, "Chapter selection"), QStringLiteral("1-2"));
    // The start of chapter 2 depends on how the fixture was encoded, so the check stops at
    // "00:00:0", which accepts any time below ten seconds.
    QVERIFY2(structureValueOf(first, "chapters").startsWith("00:00:00.000 :*: Chapter 1 ### 00:00:0"), qPrintable(structureValueOf(first, "chapters")));
    QVERIFY(structureValueOf(first, "chapters").endsWith(" :*: Chapter 2"));
    QCOMPARE(structureValueOf(first, "Subtitle count"), QStringLiteral("0"));
    QVERIFY(structureValueOf(first, "VTS VIDEO DATA").contains("Width: 720, Height: 576"));

    const DataNode *second = run.title(2);
    QCOMPARE(second->value(), QStringLiteral("02"));
    QCOMPARE(structureValueOf(second, "Length"), QStringLiteral("3"));
    // mplayer lists no chapters for a title with only one.
    QCOMPARE(structureValueOf(second, "Chapter count"), QStringLiteral("0"));
    // Without chapters the selection is "0-0", not empty and not "1-0".
    QCOMPARE(structureValueOf(second, "Chapter selection"), QStringLiteral("0-0"));
}

void TestDvdStructure::realLsdvdOnAFolderWithoutDiscDropsEveryTitle()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // mplayer is faked so that two titles are known. The folder is empty, so the real lsdvd finds
    // no disc structure in it and neither title can get a title set.
    FakeTool mplayer("mplayer", identifyScenario(twoTitles));
    VERIFY_FAKE_TOOL(mplayer);
    MessageRecorder messages;
    StructureRun run;
    run.tool("mplayer", mplayer.path()).tool("lsdvd", realLsdvd());
    run.run(folder.path());
    QVERIFY(run.finishedOnce);
    QVERIFY(run.collector->runFailed());
    QVERIFY(titleNames(run.tree.get()).isEmpty());
    QCOMPARE(structureValueOf(run.tree.get(), "VTS Groups"), QString());
    QCOMPARE(messages.containing(ERROR, "lsdvd could not read the title sets").size(), 1);
    // The lsdvd failure is reported once for the run, the missing title set once for each of the
    // two titles.
    QCOMPARE(messages.containing(ERROR, "Found no matching vts group for").size(), 2);
}

void TestDvdStructure::lsdvdTitleListing()
{
    // Calls the parser directly, with no process involved. The text holds three traps: a disc
    // title that contains "Title: 09, Length: x", an audio line between two titles, and title 02
    // without a VTS line.
    const QString output = QStringLiteral(
        "libdvdread: Encrypted DVD support unavailable.\n"
        "Disc Title: Title: 09, Length: x\n"
        "Title: 01, Length: 01:31:02.580 Chapters: 02, Cells: 02, Audio streams: 02, Subpictures: 01\n"
        "\tVTS: 02, TTN: 01, FPS: 25.00, Format: PAL, Aspect ratio: 16/9, Width: 720, Height: 576, DF: Letterbox\n"
        "\tAudio: 1, Language: en - English, Format: ac3, Frequency: 48000, Channels: 6, Stream id: 0x80\n"
        "Title: 02, Length: 00:00:03.000 Chapters: 01, Cells: 01, Audio streams: 01, Subpictures: 00\n"
        "Title: 03, Length: 00:00:01.000 Chapters: 01, Cells: 01, Audio streams: 01, Subpictures: 00\n"
        "\tVTS: 07, TTN: 02, FPS: 29.97, Format: NTSC, Aspect ratio: 4/3, Width: 720, Height: 480, DF: ?\n"
        "Longest track: 01\n");
    const QVector<DVDInfoCollector::LsdvdTitle> titles = DVDInfoCollector::parseLsdvdTitles(output);
    QCOMPARE(titles.size(), 3);
    QCOMPARE(titles.at(0).number, 1);
    QCOMPARE(titles.at(0).vts, QStringLiteral("02"));
    QCOMPARE(titles.at(0).length, QStringLiteral("01:31:02.580"));
    QCOMPARE(titles.at(0).video,
             QStringLiteral("FPS: 25.00, Format: PAL, Aspect ratio: 16/9, Width: 720, Height: 576, DF: Letterbox"));
    // Title 2 has no VTS line, so its set stays empty and must not be taken from title 3, whose
    // set is 07. For titles with such a line, video holds what follows the TTN field.
    QCOMPARE(titles.at(1).vts, QString());
    QCOMPARE(titles.at(2).number, 3);
    QCOMPARE(titles.at(2).vts, QStringLiteral("07"));
}

void TestDvdStructure::noTitleSetToolDropsEveryTitleFakeTool()
{
    FakeTool mplayer("mplayer", identifyScenario(twoTitles));
    VERIFY_FAKE_TOOL(mplayer);
    MessageRecorder messages;
    StructureRun run;
    // Neither lsdvd nor vStripFree gets a path, so nothing can name a title set.
    run.tool("mplayer", mplayer.path());
    run.run("/discs/none");
    QVERIFY(run.finishedOnce);
    QVERIFY(titleNames(run.tree.get()).isEmpty());
    QCOMPARE(structureValueOf(run.tree.get(), "VTS Groups"), QString());
    // The count is the number mplayer reported, not the number of titles left in the tree. Both
    // titles are still queried, as the two mplayer runs below show.
    QCOMPARE(structureValueOf(run.tree.get(), "Title Count"), QStringLiteral("2"));
    QCOMPARE(messages.containing(ERROR, "Found no matching vts group for Title_0").size(), 2);
    QCOMPARE(mplayer.invocations().size(), 2);
}

void TestDvdStructure::titleOutputFakeTool_data()
{
    QTest::addColumn<QString>("identification");
    QTest::addColumn<Values>("title1");

    // The length is cut to whole seconds, not rounded: 5462.580 gives 5462.
    QTest::newRow("worked example")
        << twoTitles
        << Values{{"VideoID", "0"}, {"Length", "5462"}, {"Angles", "1"}, {"Chapter count", "2"},
                  {"Chapter selection", "1-2"}, {"chapters", "00:00:00.000 :*: Chapter 1 ### 00:05:12.345 :*: Chapter 2"},
                  {"Subtitle count", "2"}};
    // Without a video id the VideoID node is still there, with an empty value, and Length hangs
    // below it. "Subtitle Information" is missing altogether when there are no subtitles.
    QTest::newRow("no chapter line, no video id, no subtitles")
        << "ID_DVD_TITLES=1\nID_DVD_TITLE_1_LENGTH=61.000\nID_DVD_TITLE_1_ANGLES=1"
        << Values{{"VideoID", ""}, {"Length", "61"}, {"Chapter count", "0"}, {"Chapter selection", "0-0"},
                  {"chapters", ""}, {"Subtitle count", "0"}, {"Subtitle Information", "<none>"}};
    // Three entries are listed, but the last repeats 00:00:30.000 and is dropped, which leaves a
    // count of 2.
    QTest::newRow("duplicate last chapter")
        << "ID_DVD_TITLES=1\nID_DVD_TITLE_1_LENGTH=61.000\nCHAPTERS: 00:00:00.000,00:00:30.000,00:00:30.000,\nID_VIDEO_ID=0"
        << Values{{"Chapter count", "2"}, {"chapters", "00:00:00.000 :*: Chapter 1 ### 00:00:30.000 :*: Chapter 2"}};
    // The empty second entry is skipped, yet names follow the position in the line: 00:00:30.000
    // is the third entry and is called "Chapter 3", while count and selection stay at 2 and "1-2".
    QTest::newRow("empty chapter entry keeps the numbering")
        << "ID_DVD_TITLES=1\nID_DVD_TITLE_1_LENGTH=61.000\nCHAPTERS: 00:00:00.000,,00:00:30.000\nID_VIDEO_ID=0"
        << Values{{"Chapter count", "2"}, {"Chapter selection", "1-2"},
                  {"chapters", "00:00:00.000 :*: Chapter 1 ### 00:00:30.000 :*: Chapter 3"}};
    // Lines before the first key must not disturb the reading. With a blank after the equals sign
    // the video id is still read as 0, while Length ends up empty.
    QTest::newRow("banner before the titles, blank after the key")
        << "MPlayer 1.5\nPlaying dvd://1.\nID_DVD_TITLES=  1\nID_DVD_TITLE_1_LENGTH= 61.000\nID_VIDEO_ID= 0"
        << Values{{"VideoID", "0"}, {"Length", ""}};
}

void TestDvdStructure::titleOutputFakeTool()
{
    QFETCH(QString, identification);
    QFETCH(Values, title1);
    FakeTool mplayer("mplayer", identifyScenario(identification));
    // Lists two titles for all rows; rows that report a single title leave the second entry
    // unused.
    FakeTool lsdvd("lsdvd", lsdvdScenario({"01|01:31:02.580|01", "02|00:01:01.000|02"}));
    VERIFY_FAKE_TOOL(mplayer);
    VERIFY_FAKE_TOOL(lsdvd);
    StructureRun run;
    run.tool("mplayer", mplayer.path()).tool("lsdvd", lsdvd.path());
    run.run("/discs/A DVD/VIDEO_TS");
    QVERIFY(run.finishedOnce);
    const DataNode *title = run.title(1);
    QVERIFY(title);
    QCOMPARE(title->value(), QStringLiteral("01"));
    for (auto it = title1.constBegin(); it != title1.constEnd(); ++it)
        QVERIFY2(structureValueOf(title, it.key()) == it.value(),
                 qPrintable(it.key() + " = '" + structureValueOf(title, it.key()) + "', expected '" + it.value() + "'"));
    // Length, angles and chapters hang below the video id.
    const DataNode *videoId = title->findChild<DataNode *>("VideoID");
    // For a row without a Length the default is the value just read, so the line compares it with
    // itself and passes.
    QCOMPARE(structureValueOf(videoId, "Length"), title1.value("Length", structureValueOf(videoId, "Length")));
    // The folder name contains a blank and must arrive as one argument. The "--" ends the options,
    // so a folder name that begins with a dash is not read as one.
    QCOMPARE(lsdvd.invocations().constFirst().arguments, (QStringList{"-v", "--", "/discs/A DVD/VIDEO_TS"}));
    QCOMPARE(mplayer.invocations().constFirst().arguments,
             (QStringList{"-identify", "-vo", "null", "-ao", "null", "-frames", "0", "dvd://1", "-dvd-device",
                          "/discs/A DVD/VIDEO_TS"}));
}

void TestDvdStructure::forcedSubtitlesFakeTool_data()
{
    QTest::addColumn<bool>("forced");
    // Ids are ordered as text, so 10 stands before 2. The forced search adds one entry: id 11, one
    // above the highest id 10, with "_f" added to the language en.
    QTest::addColumn<QStringList>("subtitles"); // id=language in node order
    // Stream 3 has no language: mplayer names it by its id alone.
    QTest::newRow("forced search") << true << QStringList{"0=en", "1=de", "10=fr", "11=en_f", "2=it", "3=und"};
    QTest::newRow("no forced search") << false << QStringList{"0=en", "1=de", "10=fr", "2=it", "3=und"};
}

void TestDvdStructure::forcedSubtitlesFakeTool()
{
    QFETCH(bool, forced);
    QFETCH(QStringList, subtitles);
    // Stream 0 is reported twice and must appear once, and the ids are given out of order.
    FakeTool mplayer("mplayer", identifyScenario("ID_DVD_TITLES=1\nID_DVD_TITLE_1_LENGTH=61.000\nID_VIDEO_ID=0\n"
                                                 "ID_SID_0_LANG=en\nID_SID_1_LANG=de\nID_SID_2_LANG=it\n"
                                                 "ID_SID_10_LANG=fr\nID_SID_0_LANG=en\nID_SUBTITLE_ID=3"));
    FakeTool lsdvd("lsdvd", lsdvdScenario({"01|00:01:01.000|01"}));
    VERIFY_FAKE_TOOL(mplayer);
    VERIFY_FAKE_TOOL(lsdvd);
    StructureRun run;
    run.collector->setLookForForcedSubtitles(forced);
    run.tool("mplayer", mplayer.path()).tool("lsdvd", lsdvd.path());
    run.run("/discs/dvd");
    QVERIFY(run.finishedOnce);
    const DataNode *information = run.title(1)->findChild<DataNode *>("Subtitle Information");
    QVERIFY(information);
    QStringList found;
    for (const QObject *child : information->children()) {
        // The cast is unchecked, so it relies on the children of "Subtitle Information" all being
        // DataNodes.
        const auto *node = static_cast<const DataNode *>(child);
        found << node->value() + "=" + structureValueOf(node, "Language");
    }
    QCOMPARE(found, subtitles);
    QCOMPARE(structureValueOf(run.title(1), "Subtitle count"), QString::number(subtitles.size()));
}

void TestDvdStructure::twelveTitlesFakeTool()
{
    QString identification = QStringLiteral("ID_DVD_TITLES=12\n");
    QStringList listing;
    // Twelve titles cross from one digit to two: node names are padded, while keys and disc
    // addresses are not. Each length is different, 101 for title 1 and 110 for title 10, so a key
    // for title 1 that also matched titles 10 to 12 would show up.
    for (int t = 1; t <= 12; ++t) {
        identification += QStringLiteral("ID_DVD_TITLE_%1_LENGTH=%2.000\n").arg(t).arg(100 + t);
        listing << QStringLiteral("%1|00:01:00.000|%2").arg(t, 2, 10, QLatin1Char('0')).arg(t <= 6 ? "01" : "03");
    }
    FakeTool mplayer("mplayer", identifyScenario(identification + "ID_VIDEO_ID=0"));
    FakeTool lsdvd("lsdvd", lsdvdScenario(listing));
    VERIFY_FAKE_TOOL(mplayer);
    VERIFY_FAKE_TOOL(lsdvd);
    MessageRecorder messages;
    StructureRun run;
    run.tool("mplayer", mplayer.path()).tool("lsdvd", lsdvd.path());
    run.run("/discs/dvd");
    QVERIFY(run.finishedOnce);
    QStringList expectedNames;
    for (int t = 1; t <= 12; ++t) {
        expectedNames << QStringLiteral("Title_%1").arg(t, 2, 10, QLatin1Char('0'));
        // Argument 7 is the disc address, after "-identify", "-vo", "null", "-ao", "null",
        // "-frames" and "0". Run t - 1 must address title t, so this also checks that titles are
        // read in ascending order.
        QCOMPARE(mplayer.invocations().at(t - 1).arguments.at(7), QStringLiteral("dvd://%1").arg(t));
        QCOMPARE(structureValueOf(run.title(t), "Length"), QString::number(100 + t));
    }
    QCOMPARE(titleNames(run.tree.get()), expectedNames);
    QCOMPARE(run.title(10)->value(), QStringLiteral("03"));
    // Six titles share each title set, but a set is listed once.
    QCOMPARE(structureValueOf(run.tree.get(), "VTS Groups"), QStringLiteral("01 ### 03"));
    QCOMPARE(messages.containing(LOG, "collecting structure data for title 10").size(), 1);
}

void TestDvdStructure::titleCountOnlyFromTheFirstTitleFakeTool()
{
    // A later title's output cannot change the count.
    FakeTool mplayer("mplayer", "[match dvd://1 ]\n" + identifyScenario("ID_DVD_TITLES=2\nID_DVD_TITLE_1_LENGTH=61.000")
                                    + "[default]\n" + identifyScenario("ID_DVD_TITLES=5\nID_DVD_TITLE_2_LENGTH=62.000"));
    FakeTool lsdvd("lsdvd", lsdvdScenario({"01|00:01:01.000|01", "02|00:01:02.000|01"}));
    VERIFY_FAKE_TOOL(mplayer);
    VERIFY_FAKE_TOOL(lsdvd);
    StructureRun run;
    run.tool("mplayer", mplayer.path()).tool("lsdvd", lsdvd.path());
    run.run("/discs/dvd");
    QVERIFY(run.finishedOnce);
    // The second run claims five titles. Taking that number would lead to further runs or to a
    // second "Title Count" node, which the next check looks for in the whole tree.
    QCOMPARE(mplayer.invocations().size(), 2);
    QCOMPARE(run.tree->findChildren<DataNode *>("Title Count").size(), 1);
    QCOMPARE(structureValueOf(run.tree.get(), "Title Count"), QStringLiteral("2"));
    QCOMPARE(structureValueOf(run.title(2), "Length"), QStringLiteral("62"));
}

void TestDvdStructure::emptyMplayerPathFinishesOnce()
{
    MessageRecorder messages;
    StructureRun run;
    run.run("/discs/dvd");
    QVERIFY(run.finishedOnce);
    QVERIFY(run.collector->runFailed());
    QCOMPARE(messages.texts(POPUP), QStringList{"No path to mplayer specified!"});
    QVERIFY(messages.texts(ERROR).contains("DVDInfoCollector created an empty call!"));
    QCOMPARE(structureValueOf(run.tree.get(), "Input"), QStringLiteral("/discs/dvd"));
    // The node for title 1 is there although mplayer could not be called, and it stays empty. This
    // differs from a title without a title set, which is removed.
    QCOMPARE(titleNames(run.tree.get()), QStringList{"Title_01"});
    QCOMPARE(run.title(1)->children().size(), 0);
}

void TestDvdStructure::failingTitleRunsFakeTool_data()
{
    QTest::addColumn<QString>("secondTitle");
    QTest::addColumn<QString>("reason");
    // The first three rows print a line before they fail, so it is the failure that counts and not
    // missing output. The last row ends with code 0 but prints nothing, which is an error as well.
    QTest::newRow("crash") << "out ID_DVD_TITLES=2\ncrash SEGV\n" << "crashed";
    QTest::newRow("non-zero exit") << "out ID_DVD_TITLES=2\nexit 2\n" << "exited with code 2";
    QTest::newRow("hang") << "out ID_DVD_TITLES=2\nhang\n" << "gave no output for";
    QTest::newRow("silent") << "exit 0\n" << "mplayer gave no output for title 02.";
}

void TestDvdStructure::failingTitleRunsFakeTool()
{
    QFETCH(QString, secondTitle);
    QFETCH(QString, reason);
    FakeTool mplayer("mplayer", "[match dvd://2 ]\n" + secondTitle + "[default]\n" + identifyScenario(twoTitles));
    FakeTool lsdvd("lsdvd", lsdvdScenario({"01|01:31:02.580|01", "02|00:01:01.000|02"}));
    VERIFY_FAKE_TOOL(mplayer);
    VERIFY_FAKE_TOOL(lsdvd);
    MessageRecorder messages;
    StructureRun run;
    // A short limit lets the collector itself end the hanging mplayer, so the hang row does not
    // depend on the wait in run() giving up.
    run.collector->setTimeout(TestTimeouts::ms(1000));
    run.tool("mplayer", mplayer.path()).tool("lsdvd", lsdvd.path());
    run.run("/discs/dvd");
    QVERIFY(run.finishedOnce);
    // Losing one of two titles does not fail the run. Where no title is left, as in
    // vStripFailuresEndEveryCallerFakeTool, runFailed() is true.
    QVERIFY(!run.collector->runFailed());
    QCOMPARE(titleNames(run.tree.get()), QStringList{"Title_01"});
    QCOMPARE(run.title(1)->value(), QStringLiteral("01"));
    QCOMPARE(messages.containing(ERROR, reason).size(), 1);
}

void TestDvdStructure::vStripReportsTieTitlesToTitleSetsFakeTool()
{
    DvdFixture dvd;
    VERIFY_DVD_FIXTURE(dvd);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    // A report another run left behind must neither count nor vanish.
    const QString stale = QDir(temp.path()).filePath("vStripFreeAnalyse_01.txt");
    {
        // The inner block closes the file, so its content is on disk before the collector starts.
        // The length of 4 seconds fits title 1, so if this report were read, 720x480 would turn up
        // in the video data.
        QFile file(stale);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("MPEG2 720x480 stale\nLength: 00:00:04\n");
    }
    // vStrip cannot open "dummy", says so and may end with a non-zero code.
    FakeTool vstrip("vStrip",
                    "[match VTS_01_0.IFO]\n"
                    "out Scanning for stream id's, press control-c to quit...\n"
                    "out * Unable to open \"dummy\" for input\n"
                    "out MPEG2 720x576 (4:3) 25.000fps 9800kbps\n"
                    "out [01] Length: 00:00:04\n"
                    "exit 1\n"
                    "[match VTS_02_0.IFO]\n"
                    "out MPEG2 720x576 (4:3) 25.000fps 9800kbps set 2 \xc3\xa9t\xc3\xa9\n"
                    "out [01] Length: 00:00:03\n"
                    "exit 0\n");
    VERIFY_FAKE_TOOL(vstrip);
    MessageRecorder messages;
    StructureRun run;
    run.tool("mplayer", structureMplayer()).tool("vStripFree", vstrip.path()).tool("tempPath", temp.path());
    run.tool("lsdvd", realLsdvd()); // vStrip goes first when it is set
    run.run(dvd.videoTs());
    QVERIFY(run.finishedOnce);
    // The first vStrip run ends with code 1 but has printed a report, so it counts as usable and
    // no error may be logged.
    QVERIFY2(!run.collector->runFailed(), qPrintable(run.collector->failureReason()));

    QCOMPARE(vstrip.invocations().size(), 2);
    // "-i" and the path form a single argument, with no blank between them.
    QCOMPARE(vstrip.invocations().at(0).arguments,
             (QStringList{"dummy", "-i" + QDir(dvd.videoTs()).filePath("VTS_01_0.IFO"), "-l"}));
    QCOMPARE(structureValueOf(run.tree.get(), "VTS Groups"), QStringLiteral("01 ### 02"));
    // Both reports number their title [01], so the lengths tell them apart: 00:00:04 belongs to
    // title 1 with 4 seconds, 00:00:03 to title 2 with 3 seconds.
    QCOMPARE(run.title(1)->value(), QStringLiteral("01"));
    QCOMPARE(run.title(2)->value(), QStringLiteral("02"));
    QCOMPARE(structureValueOf(run.title(1), "VTS VIDEO DATA"), QStringLiteral("MPEG2 720x576 (4:3) 25.000fps 9800kbps"));
    // Title 2 looked at both reports before it found its own.
    QStringList videoData;
    // Title 2 has two nodes of this name, and structureValueOf would return just the first, which
    // comes from the report of set 01.
    for (const DataNode *node : run.title(2)->findChildren<DataNode *>("VTS VIDEO DATA", Qt::FindDirectChildrenOnly))
        videoData << node->value();
    // The fake tool prints the accented letters as UTF-8 bytes, so the second value also checks
    // that the report is decoded as UTF-8.
    QCOMPARE(videoData, (QStringList{"MPEG2 720x576 (4:3) 25.000fps 9800kbps",
                                     QStringLiteral("MPEG2 720x576 (4:3) 25.000fps 9800kbps set 2 \u00e9t\u00e9")}));
    // Only the stale report is left, untouched.
    QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"vStripFreeAnalyse_01.txt"});
    QFile file(stale);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("MPEG2 720x480 stale\nLength: 00:00:04\n"));
    QVERIFY(messages.texts(ERROR).isEmpty());
}

void TestDvdStructure::vStripFailuresEndEveryCallerFakeTool_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<int>("runsPerTitleSet");
    QTest::addColumn<QString>("error");
    // The printed 00:01:01 equals the 61 seconds mplayer gives for the title. The title would be
    // matched if the report of a crashed or hanging run were used, and the test expects it to be
    // dropped.
    QTest::newRow("crash") << "out [01] Length: 00:01:01\ncrash ABRT" << 1 << "vstrip exitCode:";
    QTest::newRow("hang") << "out [01] Length: 00:01:01\nhang" << 1 << "vstrip exitCode:";
    // A run that ends normally without output is repeated, up to maxRuns times. Crashes and hangs
    // are not repeated.
    QTest::newRow("silent: bounded reruns") << "exit 0" << vstripCaller::maxRuns << "vStrip gave no output for";
}

void TestDvdStructure::vStripFailuresEndEveryCallerFakeTool()
{
    QFETCH(QString, scenario);
    QFETCH(int, runsPerTitleSet);
    QFETCH(QString, error);
    QTemporaryDir disc;
    QTemporaryDir temp;
    QVERIFY(disc.isValid() && temp.isValid());
    // The second name is in lower case, because title sets have to be found in either spelling.
    // The files can stay empty, since the fake tool answers without them.
    for (const char *name : {"VTS_01_0.IFO", "vts_02_0.ifo"}) {
        QFile ifo(QDir(disc.path()).filePath(name));
        QVERIFY(ifo.open(QIODevice::WriteOnly));
    }
    FakeTool vstrip("vStrip", scenario);
    FakeTool mplayer("mplayer", identifyScenario("ID_DVD_TITLES=1\nID_DVD_TITLE_1_LENGTH=61.000\nID_VIDEO_ID=0"));
    VERIFY_FAKE_TOOL(vstrip);
    VERIFY_FAKE_TOOL(mplayer);
    MessageRecorder messages;
    StructureRun run;
    run.collector->setTimeout(TestTimeouts::ms(1000));
    run.tool("mplayer", mplayer.path()).tool("vStripFree", vstrip.path()).tool("tempPath", temp.path());
    run.run(disc.path());
    QVERIFY(run.finishedOnce);
    QCOMPARE(vstrip.invocations().size(), 2 * runsPerTitleSet);
    // One error for each of the two title sets, however many runs each took.
    QCOMPARE(messages.containing(ERROR, error).size(), 2);
    // The sets are listed even though no report was usable, as the IFO files themselves give their
    // numbers.
    QCOMPARE(structureValueOf(run.tree.get(), "VTS Groups"), QStringLiteral("01 ### 02"));
    QVERIFY(titleNames(run.tree.get()).isEmpty());
    QVERIFY(run.collector->runFailed());
    // Reports must be removed after a failure too; hidden entries are included so that none is
    // overlooked.
    QVERIFY(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

void TestDvdStructure::vStripCallerWithoutIfoFinishesAtOnceFakeTool()
{
    FakeTool vstrip("vStrip", "out report\nexit 0");
    VERIFY_FAKE_TOOL(vstrip);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    MessageRecorder messages;
    // The caller takes the tool path in quotation marks, whereas setToolPath gets it without them.
    vstripCaller caller(nullptr, "\"" + vstrip.path() + "\"", "/nowhere/VTS_01_0.IFO", temp.filePath("report.txt"));
    // Has to be connected before start(), because with a missing IFO the signal is emitted inside
    // that call.
    QSignalSpy finished(&caller, &vstripCaller::finished);
    caller.start();
    QCOMPARE(finished.count(), 1); // before start returned
    QCOMPARE(messages.texts(ERROR), QStringList{"Can't find /nowhere/VTS_01_0.IFO"});
    // The IFO is checked before anything is launched: the fake tool would have recorded a call,
    // and no report file may be created.
    QVERIFY(vstrip.invocations().isEmpty());
    QVERIFY(!QFile::exists(temp.filePath("report.txt")));
}

void TestDvdStructure::toolsThatCannotStartFakeTool()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString notExecutable = folder.filePath("tool");
    QVERIFY(writeNotExecutable(notExecutable));
    // Opening the temporary QFile for writing creates an empty IFO, and the file is closed again
    // at the end of the statement. It gives the disc one title set, so vStrip is attempted.
    QVERIFY(QFile(folder.filePath("VTS_01_0.IFO")).open(QIODevice::WriteOnly));

    MessageRecorder messages;
    StructureRun run;
    run.tool("mplayer", notExecutable).tool("vStripFree", notExecutable).tool("tempPath", folder.path());
    run.run(folder.path());
    QVERIFY(run.finishedOnce);
    QVERIFY(run.collector->runFailed());
    QVERIFY(titleNames(run.tree.get()).isEmpty());
    // With one IFO a single error is expected: a start that fails is not repeated, unlike a silent
    // run.
    QCOMPARE(messages.containing(ERROR, "vstrip exitCode:").size(), 1);
    QCOMPARE(messages.containing(ERROR, "could not be started").size(), 1);
}

// Runs the tests under a QCoreApplication, which gives the processes and signals an event loop
// without needing a display. The moc file is included below because the Q_OBJECT class is declared
// in this source file.
QTEST_GUILESS_MAIN(TestDvdStructure)
#include "tst_dvdstructure.moc"
