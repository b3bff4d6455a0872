/*
 * Feeds DVD information trees built in memory, with matching VOB files on disk, to
 * DVDTitleSelector, and checks how dvdVideoTsFolder finds the video folder of a disc. Disc turns
 * two short texts into such a tree. A test hands its root to setInfos(), which removes unusable
 * titles from that same tree, so the outcome is read back from the Disc while getTitleByMethod()
 * answers with a position among the titles left. A minimum length has to be set before setInfos(),
 * because the removal happens inside that call. The Disc has to live as long as the selector is
 * being asked.
 */
#include "input/AnalyserTestKit.h"

#include "core/inputtree/DataNode.h"
#include "input/collectors/DVDTitleSelector.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A DVD information tree as the DVD collector delivers it, built from a
// compact description: titles "vts:length" joined by ";" (length "-": no
// "Length" node, "novideo": no "VideoID" node; an empty entry skips that
// title number), title sets "vts=bytes" joined by ",", in "VTS Groups" order.
// The title sets become sparse VOB files in the folder (several parts with
// "vts=bytes+bytes").
struct Disc
{
    QTemporaryDir folder;
    // Owns the whole tree: the nodes that build() makes with plain new hang below this root as
    // QObject children and are deleted with it.
    std::unique_ptr<DataNode> root;

    // Titles "01:30;02:100" with sets "01=100,02=200" give Title_01 (value "01", Length "30"),
    // Title_02 (value "02", Length "100"), the files VTS_01_1.VOB of 100 bytes and VTS_02_1.VOB of
    // 200 bytes, and the group list "01 ### 02". Returns false when a VOB file cannot be made or
    // the temporary folder is invalid, so a test has to check the result before it uses the tree.
    bool build(const QString &titles, const QString &sets, const QString &vobFolder = QString())
    {
        const QString dvd = vobFolder.isEmpty() ? folder.path() : vobFolder;
        root = std::make_unique<DataNode>(QStringLiteral("Vidrax"), QStringLiteral("DVD Structure Information"));
        auto *input = new DataNode(QStringLiteral("Input"), dvd, root.get());
        QStringList groups;
        for (const QString &set : sets.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString vts = set.section(QLatin1Char('='), 0, 0);
            groups << vts;
            const QStringList parts = set.section(QLatin1Char('='), 1).split(QLatin1Char('+'));
            for (int part = 0; part < parts.size(); ++part) {
                // The part number still advances, so "01=10++30" makes VTS_01_1.VOB and
                // VTS_01_3.VOB with a gap between them.
                if (parts.at(part).isEmpty())
                    continue; // a missing part
                QFile vob(QDir(dvd).filePath(QStringLiteral("VTS_%1_%2.VOB").arg(vts).arg(part + 1)));
                if (!vob.open(QIODevice::WriteOnly) || !vob.resize(parts.at(part).toLongLong()))
                    return false;
            }
        }
        new DataNode(QStringLiteral("VTS Groups"), groups.join(QStringLiteral(" ### ")), input);
        auto *titlesNode = new DataNode(QStringLiteral("Titles"), input);
        // Empty entries are kept here, unlike in the title sets, because the index gives the title
        // its number: in "01:30;;01:40" the last entry becomes Title_03.
        const QStringList entries = titles.split(QLatin1Char(';'));
        for (int i = 0; i < entries.size(); ++i) {
            if (entries.at(i).isEmpty())
                continue;
            auto *title = new DataNode(QStringLiteral("Title_%1").arg(i + 1, 2, 10, QLatin1Char('0')),
                                       entries.at(i).section(QLatin1Char(':'), 0, 0), titlesNode);
            // Takes everything after the first colon, so a clock text survives: "01:00:01:00" is
            // title set "01" with the length "00:01:00".
            const QString length = entries.at(i).section(QLatin1Char(':'), 1);
            if (length == QLatin1String("novideo"))
                continue;
            auto *ids = new DataNode(QStringLiteral("VideoIDs"), new DataNode(QStringLiteral("Video information"), title));
            auto *videoId = new DataNode(QStringLiteral("VideoID"), QStringLiteral("0"), ids);
            if (length != QLatin1String("-"))
                new DataNode(QStringLiteral("Length"), length, videoId);
        }
        // Counts the skipped entries too. "01:30;;01:40" starts with a count of 3, so the 2
        // expected after setInfos() shows that the selector has rewritten the node.
        new DataNode(QStringLiteral("Title Count"), QString::number(entries.size()), input);
        return folder.isValid();
    }

    // Looks at direct children only, or the nodes nested inside each title would be listed as
    // well. The "Titles" node has to exist, and it still does after its last title has been
    // removed.
    QStringList remainingTitles() const
    {
        QStringList names;
        const DataNode *titles = root->findChild<DataNode *>(QStringLiteral("Titles"));
        for (const DataNode *title : titles->findChildren<DataNode *>(QString(), Qt::FindDirectChildrenOnly))
            names << title->objectName();
        return names;
    }
    QString titleCount() const { return root->findChild<DataNode *>(QStringLiteral("Title Count"))->value(); }
};

} // namespace

class TestDvdTitleSelection : public QObject
{
    Q_OBJECT
private slots:
    void removesDummyTitles_data();
    void removesDummyTitles();
    void noValidTitleLeft();
    void whyNoTitleIsLeft_data();
    void whyNoTitleIsLeft();
    void methods_data();
    void methods();
    void treeWithoutTitlesOrInput();
    void titleSetSize_data();
    void titleSetSize();
    void videoTsFolder_data();
    void videoTsFolder();
};

// A minimum of -1 means that none is configured; the fixed limit of 20 s applies all the same. The
// remaining titles keep their original names, they are not renumbered.
void TestDvdTitleSelection::removesDummyTitles_data()
{
    QTest::addColumn<QString>("titles");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<QStringList>("remaining");
    QTest::addColumn<QString>("titleCount");

    QTest::newRow("20 s stays, 19 s goes") << "01:20;01:19" << -1 << QStringList{"Title_01"} << "1";
    // The fraction is cut off before the comparison, so 19.9 s is taken as 19 s and falls below 20
    // s.
    QTest::newRow("19.9 s counts as 19 s") << "01:19.9;01:25" << -1 << QStringList{"Title_02"} << "1";
    QTest::newRow("20 s rule whatever the minimum")
        << "01:19;01:40" << 10 << QStringList{"Title_02"} << "1";
    // 299.5 s is cut to 299 s and goes, while 300 s equals the minimum and stays.
    QTest::newRow("minimum in whole seconds")
        << "01:299.5;01:300;01:301" << 300 << QStringList{"Title_02", "Title_03"} << "2";
    QTest::newRow("no minimum keeps long and short")
        << "01:21;01:7200" << -1 << QStringList{"Title_01", "Title_02"} << "2";
    QTest::newRow("no video, no length")
        << "01:novideo;01:-;01:30" << -1 << QStringList{"Title_03"} << "1";
    // 00:01:00 is read as 60 s and stays; 00:00:10 is 10 s and goes.
    QTest::newRow("clock text length") << "01:00:01:00;01:00:00:10" << -1 << QStringList{"Title_01"} << "1";
    QTest::newRow("missing title number skipped")
        << "01:30;;01:40" << -1 << QStringList{"Title_01", "Title_03"} << "2";
}

void TestDvdTitleSelection::removesDummyTitles()
{
    QFETCH(QString, titles);
    QFETCH(int, minimum);
    QFETCH(QStringList, remaining);
    QFETCH(QString, titleCount);
    Disc disc;
    QVERIFY(disc.build(titles, "01=100"));
    DVDTitleSelector selector;
    selector.setMinimumLength(minimum);
    selector.setInfos(disc.root.get());
    QCOMPARE(disc.remainingTitles(), remaining);
    QCOMPARE(disc.titleCount(), titleCount);
    // Every title left can be picked.
    QCOMPARE(selector.getTitleByMethod("first"), 1);
}

void TestDvdTitleSelection::noValidTitleLeft()
{
    Disc disc;
    // The two titles fail for different reasons, one by its 5 s and one by its lack of video, so
    // the tree ends up empty through both rules.
    QVERIFY(disc.build("01:5;01:novideo", "01=100"));
    MessageRecorder messages;
    DVDTitleSelector selector;
    selector.setInfos(disc.root.get());
    QVERIFY(disc.remainingTitles().isEmpty());
    QVERIFY(!messages.containing(LOG, "No valid titles left").isEmpty());
    // The tree is not the selector's: it is dropped, not deleted.
    QCOMPARE(selector.infos(), nullptr);
    QCOMPARE(selector.getTitleByMethod("longest"), -1);
    QVERIFY(!messages.containing(ANALYSIS, " infos = NULL").isEmpty());
}

void TestDvdTitleSelection::whyNoTitleIsLeft_data()
{
    QTest::addColumn<QString>("titles");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<QString>("reason");

    const QString lead = QStringLiteral("No title of the DVD can be used: ");
    QTest::newRow("all below 20 s") << "01:5;01:19.9" << -1
                                    << lead + "every title is shorter than 20 s (the longest title has 19 s).";
    QTest::newRow("all below the configured minimum")
        << "01:5;01:300" << 600
        << lead + "every title is shorter than the configured minimum length of 600 s (the longest title has 300 s).";
    // The title is below both limits, but a configured 10 s is weaker than the fixed 20 s, so the
    // text has to name 20 s.
    QTest::newRow("a minimum below 20 s is not the rule") << "01:5" << 10
                                                           << lead + "every title is shorter than 20 s (the longest "
                                                                     "title has 5 s).";
    // The first two titles count as "without video or length", one for each missing node; the
    // third has 5 s and makes up the "1 shorter" part.
    QTest::newRow("mixed") << "01:novideo;01:-;01:5" << -1
                           << lead + "2 without video or length, 1 shorter than 20 s (the longest title has 5 s).";
    QTest::newRow("none with video") << "01:novideo" << -1 << lead + "no title has video with a length.";
    // Two empty entries make no title nodes at all, which is told apart from titles that were
    // listed and then removed.
    QTest::newRow("no titles listed") << ";" << -1 << QStringLiteral("The DVD lists no titles.");
}

void TestDvdTitleSelection::whyNoTitleIsLeft()
{
    QFETCH(QString, titles);
    QFETCH(int, minimum);
    Disc disc;
    QVERIFY(disc.build(titles, "01=100"));
    DVDTitleSelector selector;
    selector.setMinimumLength(minimum);
    selector.setInfos(disc.root.get());
    QCOMPARE(selector.infos(), nullptr);
    QTEST(selector.noTitleReason(), "reason");

    // A later tree with titles left has no reason.
    Disc good;
    QVERIFY(good.build("01:30", "01=100"));
    // The selector keeps its minimum between trees. Without this reset the 600 s of one row would
    // also remove the 30 s title of the second disc.
    selector.setMinimumLength(-1);
    selector.setInfos(good.root.get());
    QCOMPARE(selector.noTitleReason(), QString());
}

// The expected number is the position among the titles left, counted from 1, not the number in the
// title's name; -1 means that the method found no title.
void TestDvdTitleSelection::methods_data()
{
    QTest::addColumn<QString>("titles");
    QTest::addColumn<QString>("sets");
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("expected");

    QTest::newRow("longest") << "01:30;02:100;02:90" << "01=100,02=200" << "longest" << 2;
    QTest::newRow("longest: equal lengths, first name wins")
        << "01:30;02:100;01:100" << "01=100,02=200" << "longest" << 2;
    // Titles 01 and 02 are dummies; Title_04 is the second title left.
    QTest::newRow("position among the titles left")
        << "01:5;01:novideo;01:30;02:100;02:90" << "01=100,02=200" << "longest" << 2;
    // Set 02 is the larger one with 200 bytes. Its longest title has 120 s and stands third, so
    // the 500 s title of set 01 does not matter.
    QTest::newRow("longest from largest VTS")
        << "01:500;02:100;02:120;02:90" << "01=100,02=200" << "longest from largest VTS" << 3;
    // The largest set is 02 and no title belongs to it. The answer is -1 rather than a title from
    // the next smaller set.
    QTest::newRow("longest from largest VTS: no title in it")
        << "01:500" << "01=100,02=200" << "longest from largest VTS" << -1;
    QTest::newRow("first from largest VTS")
        << "01:500;02:100;02:120" << "01=100,02=200" << "first from largest VTS" << 2;
    QTest::newRow("first from largest VTS: equal sizes, first listed wins")
        << "01:30;02:100" << "02=200,01=200" << "first from largest VTS" << 2;
    // Set 02 wins with 200 + 200 = 400 bytes against 300, although neither of its parts is larger
    // than the single file of set 01.
    QTest::newRow("first from largest VTS: parts add up")
        << "01:30;02:100" << "01=300,02=200+200" << "first from largest VTS" << 2;
    QTest::newRow("first from largest VTS: no title in it")
        << "01:30" << "01=100,02=200" << "first from largest VTS" << -1;
    // Sizes 1000, 5000, 4800, 100: the threshold ends at 4800.
    QTest::newRow("smallest from average large VTS")
        << "01:30;04:30;03:30;02:30" << "01=1000,02=5000,03=4800,04=100" << "smallest from average large VTS"
        << 3;
    // 4000 is a fifth below 5000, so set 03 is not taken as about equally large and set 02 stays
    // the choice. In the row before, 4800 lies within a tenth of 5000 and is chosen.
    QTest::newRow("smallest from average large VTS: smaller by more than a tenth")
        << "01:30;02:30" << "01=1000,02=5000,03=4000" << "smallest from average large VTS" << 2;
    QTest::newRow("first") << "01:30;02:100" << "01=100,02=200" << "first" << 1;
    // A name the selector does not know gives the same answer as "first".
    QTest::newRow("unknown method") << "01:30;02:100" << "01=100,02=200" << "biggest" << 1;
    // "VTS Groups" empty: its one empty entry (0 bytes) is the largest set.
    QTest::newRow("no title sets: largest set methods")
        << "01:30;02:100" << "" << "first from largest VTS" << -1;
    QTest::newRow("no title sets: threshold method") << "01:30;02:100" << "" << "smallest from average large VTS"
                                                     << 1;
}

void TestDvdTitleSelection::methods()
{
    QFETCH(QString, titles);
    QFETCH(QString, sets);
    QFETCH(QString, method);
    QFETCH(int, expected);
    Disc disc;
    QVERIFY(disc.build(titles, sets));
    DVDTitleSelector selector;
    selector.setInfos(disc.root.get());
    QCOMPARE(selector.getTitleByMethod(method), expected);
    // Asking again measures again and gives the same answer.
    QCOMPARE(selector.getTitleByMethod(method), expected);
}

void TestDvdTitleSelection::treeWithoutTitlesOrInput()
{
    DVDTitleSelector selector;
    QCOMPARE(selector.getTitleByMethod("longest"), -1);

    // Without an "Input" value nothing is removed; a first title without
    // video gives nothing to pick from.
    Disc disc;
    QVERIFY(disc.build("01:novideo;01:30", "01=100"));
    // The node stays and just its value is emptied, so this covers a tree that has an "Input" node
    // without a path in it.
    disc.root->findChild<DataNode *>(QStringLiteral("Input"))->setValue(QString());
    MessageRecorder messages;
    selector.setInfos(disc.root.get());
    QCOMPARE(disc.remainingTitles(), (QStringList{"Title_01", "Title_02"}));
    QCOMPARE(selector.getTitleByMethod("longest"), -1);
    QVERIFY(!messages.containing(ERROR, "Title info collection returned nothing.").isEmpty());
}

void TestDvdTitleSelection::titleSetSize_data()
{
    QTest::addColumn<QStringList>("files"); // name=bytes
    QTest::addColumn<qint64>("expected");

    QTest::newRow("parts in a row") << QStringList{"VTS_01_1.VOB=10", "VTS_01_2.VOB=20", "VTS_01_3.VOB=30"}
                                    << qint64(60);
    // Part 0 is left out, and the set number has to match as a whole: VTS_011_1.VOB begins with
    // the same characters but belongs to another set, which leaves 10 bytes.
    QTest::newRow("menu file and other sets do not count")
        << QStringList{"VTS_01_0.VOB=1000", "VTS_01_1.VOB=10", "VTS_02_1.VOB=500", "VTS_011_1.VOB=7"} << qint64(10);
    QTest::newRow("stops at the first gap") << QStringList{"VTS_01_1.VOB=10", "VTS_01_3.VOB=30"} << qint64(10);
    QTest::newRow("lower-case copy of a disc") << QStringList{"vts_01_1.vob=10", "vts_01_2.vob=5"} << qint64(15);
    QTest::newRow("no files") << QStringList{} << qint64(0);
}

void TestDvdTitleSelection::titleSetSize()
{
    QFETCH(QStringList, files);
    QFETCH(qint64, expected);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // A folder name with blanks, quotes and a backslash is used as it is.
    const QString dvd = folder.filePath(QStringLiteral("My \"DVD\" \\ x"));
    QVERIFY(QDir().mkpath(dvd));
    for (const QString &file : files) {
        QFile vob(QDir(dvd).filePath(file.section(QLatin1Char('='), 0, 0)));
        QVERIFY(vob.open(QIODevice::WriteOnly));
        QVERIFY(vob.resize(file.section(QLatin1Char('='), 1).toLongLong()));
    }
    QCOMPARE(DVDTitleSelector::getSizeForVTS(dvd, QStringLiteral("01")), expected);
}

void TestDvdTitleSelection::videoTsFolder_data()
{
    QTest::addColumn<QStringList>("files"); // below the disc folder
    QTest::addColumn<QString>("given");     // below the disc folder; "" is the disc folder
    QTest::addColumn<QString>("expected");  // below the disc folder; "-" for none

    const QStringList disc{"VIDEO_TS/VIDEO_TS.IFO", "VIDEO_TS/VTS_01_1.VOB"};
    QTest::newRow("disc folder") << disc << "" << "VIDEO_TS";
    QTest::newRow("VIDEO_TS") << disc << "VIDEO_TS" << "VIDEO_TS";
    QTest::newRow("VIDEO_TS with a slash") << disc << "VIDEO_TS/" << "VIDEO_TS";
    QTest::newRow("VIDEO_TS.IFO") << disc << "VIDEO_TS/VIDEO_TS.IFO" << "VIDEO_TS";
    QTest::newRow("lower-case copy") << QStringList{"video_ts/video_ts.ifo"} << "" << "video_ts";
    QTest::newRow("a VOB is no disc") << disc << "VIDEO_TS/VTS_01_1.VOB" << "-";
    // The IFO file is what makes a folder count as a disc; a VOB file alone gives an empty result.
    QTest::newRow("VIDEO_TS without its IFO") << QStringList{"VIDEO_TS/VTS_01_1.VOB"} << "" << "-";
    QTest::newRow("missing path") << disc << "nothing" << "-";
}

void TestDvdTitleSelection::videoTsFolder()
{
    QFETCH(QStringList, files);
    QFETCH(QString, given);
    QFETCH(QString, expected);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The name holds quotes and " :*: ", so a path that is unquoted or split like a list on its
    // way would miss the folder.
    const QString root = folder.filePath(QStringLiteral("My \"DVD\" :*: x"));
    for (const QString &file : files) {
        const QString path = QDir(root).filePath(file);
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile created(path);
        QVERIFY(created.open(QIODevice::WriteOnly));
    }
    const QString path = given.isEmpty() ? root : root + QLatin1Char('/') + given;
    QCOMPARE(dvdVideoTsFolder(path), expected == QLatin1String("-") ? QString() : QDir(root).filePath(expected));
}

QTEST_GUILESS_MAIN(TestDvdTitleSelection)
#include "tst_dvdtitleselection.moc"
