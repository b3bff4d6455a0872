/*
 * Runs VdxDVDInfoCollector on DVD folders and checks the DataNode tree that it delivers with its
 * finished signal. Tests ending in RealTools analyse authored discs with the installed programs,
 * while those ending in FakeTool use FakeDisc, whose scripted tools make failures and limit values
 * repeatable. CollectorRun joins cache, collector and signal spy: tools are set first, then run()
 * starts the analysis and tree() gives its result. A failed structure run or a stage that times
 * out leaves no tree, whereas a failed title pass leaves a tree with what the other passes found.
 */
#include "input/AnalyserTestKit.h"
#include "support/TestTimeouts.h"
#include "input/DvdAuthoring.h"
#include "input/DvdFixture.h"
#include "input/ToolScenario.h"

#include "core/helpers/TextFiles.h"
#include "core/helpers/TimeTexts.h"
#include "core/inputtree/DataNode.h"
#include "input/collectors/DVDTitleSelector.h"
#include "input/collectors/VdxDVDInfoCollector.h"
#include "support/FakeTool.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

QString dvdValueOf(const QObject *node, const QString &name)
{
    const DataNode *found = node ? node->findChild<DataNode *>(name) : nullptr;
    return found ? found->value() : QStringLiteral("<none>");
}

// Accepts a null node and then returns null, so lookups can be nested, as in
// dvdChild(titleNode(root, 1), "AudioID"), without a check at each step.
DataNode *dvdChild(const QObject *node, const QString &name)
{
    return node ? node->findChild<DataNode *>(name) : nullptr;
}

// Title nodes are named with at least two digits: 1 becomes "Title_01".
DataNode *titleNode(const DataNode *root, int number)
{
    return dvdChild(root, QStringLiteral("Title_%1").arg(number, 2, 10, QLatin1Char('0')));
}

// Lists only the direct children of "Titles", in tree order. The root must have that node, as the
// result of the lookup is used unchecked.
QStringList dvdTitleNames(const DataNode *root)
{
    QStringList names;
    for (const QObject *title : dvdChild(root, QStringLiteral("Titles"))->children())
        names << title->objectName();
    return names;
}

// The "AudioID" nodes of a title as "id:language:channels".
QStringList audioStreams(const DataNode *title)
{
    QStringList streams;
    for (const DataNode *stream : title->findChildren<DataNode *>(QStringLiteral("AudioID")))
        streams << stream->value() + QLatin1Char(':') + dvdValueOf(stream, QStringLiteral("Language"))
                       + QLatin1Char(':') + dvdValueOf(stream, QStringLiteral("Channels"));
    return streams;
}

// One collector run: finished() counted, its tree kept while the collector
// lives.
struct CollectorRun
{
    // The order of these members matters: the collector is given the address of the cache and the
    // spy that of the collector, so they are built in this order and destroyed in reverse.
    AnalysisCache cache;
    std::unique_ptr<VdxDVDInfoCollector> collector = std::make_unique<VdxDVDInfoCollector>(nullptr, &cache);
    std::unique_ptr<QSignalSpy> finished
        = std::make_unique<QSignalSpy>(collector.get(), &VdxInfoCollector::finished);

    CollectorRun &tool(const QString &name, const QString &path)
    {
        collector->setToolPath(name, path);
        return *this;
    }
    CollectorRun &realTools()
    {
        // findExecutable() returns an empty text for a program that is not installed. MediaInfo is
        // set apart because the collector's name for the tool and the program's file name differ
        // in case.
        for (const char *name : {"mplayer", "lsdvd"})
            tool(QLatin1String(name), QStandardPaths::findExecutable(QLatin1String(name)));
        return tool(QStringLiteral("MediaInfo"), QStandardPaths::findExecutable(QStringLiteral("mediainfo")));
    }
    // Starts the run; true when exactly one finished() came.
    bool run(const QString &folder, int timeoutMs = 60000)
    {
        // Clearing makes the count, and the tree taken from the last signal, belong to this run
        // alone. It must come before setInput(), which can end a run before it returns, as it does
        // for refused inputs.
        finished->clear();
        collector->setInput(folder);
        return waitForFinished(*finished, timeoutMs) == 1;
    }
    // Null means either that no signal came or that the run ended without a tree. The node is not
    // owned by the caller.
    DataNode *tree() const
    {
        return finished->isEmpty() ? nullptr : finished->last().at(0).value<DataNode *>();
    }
};

// A DVD-Video folder for the title choice: titles of 20 s and more are no
// dummies. Title 1: 30 s with little video data (small title set), title 2:
// 21 s with much video data (the largest title set), title 3: 5 s (a dummy).
class LongTitlesDisc
{
public:
    // A constructor cannot use the QVERIFY macros to stop a test, so a failure is kept as text.
    // Callers must check error() before they use videoTs().
    LongTitlesDisc()
    {
        // One run makes the three titles' files: the shorter ones are the
        // first seconds of the same source.
        const auto title = [](const QString &name, int seconds, const char *videoRate) {
            // Pairs an output name with the encoder arguments for it. The video rate is also the
            // maximum rate, which keeps the sizes apart: 30 s at 150k is about 4.5 Mbit, 21 s at
            // 2500k about 52.5 Mbit. The shorter title thus gets the larger title set.
            return QPair<QString, QStringList>(
                name, {"-t", QString::number(seconds), "-target", "pal-dvd", "-b:v", videoRate, "-maxrate", videoRate,
                       "-minrate", "0", "-b:a", "96k", "-ac", "2"});
        };
        const QStringList clips = TestMedia::makeClips(
            {"-f", "lavfi", "-i", "testsrc2=size=720x576:rate=25:duration=30", "-f", "lavfi", "-i",
             "sine=sample_rate=48000:duration=30"},
            {title(QStringLiteral("dvd-long1.mpg"), 30, "150k"), title(QStringLiteral("dvd-long2.mpg"), 21, "2500k"),
             title(QStringLiteral("dvd-long3.mpg"), 5, "150k")});
        // The count is checked because the three clips are accessed by index below.
        if (!m_root.isValid() || clips.size() != 3) {
            m_error = m_root.isValid() ? QStringLiteral("the titles' files were not made")
                                       : QStringLiteral("no temporary folder");
            return;
        }
        const QString disc = m_root.filePath(QStringLiteral("long disc"));
        // The texts are chapter starts in seconds: the first two titles get two chapters, the 5 s
        // title only one.
        m_error = authorPalDvd(disc, {{clips.at(0), QStringLiteral("0,10")},
                                      {clips.at(1), QStringLiteral("0,10")},
                                      {clips.at(2), QStringLiteral("0")}});
        m_videoTs = QDir(disc).filePath(QStringLiteral("VIDEO_TS"));
    }
    QString error() const { return m_error; }
    QString videoTs() const { return m_videoTs; }

private:
    QTemporaryDir m_root;
    QString m_videoTs;
    QString m_error;
};

// One title in title set 01 of a folder of sparse VOBs, described by fake
// tools: mplayer (its "-identify" structure run, then the passes' output),
// lsdvd and MediaInfo ("--Full" for the delay pass, "--Inform" for the
// interlacing pass). Each pass text may also be a whole scenario section.
struct FakeDisc
{
    QTemporaryDir folder;
    // The fakes are created in make(), once their scenarios are known. Until then these pointers
    // are null, so use() and interlacingInputs() may only be called after make() has succeeded.
    std::unique_ptr<FakeTool> mplayer;
    std::unique_ptr<FakeTool> lsdvd;
    std::unique_ptr<FakeTool> mediaInfo;

    // The 30 s and the two chapters given here are what remains in the tree when a later pass
    // fails. The missing title test replaces the text "ID_DVD_TITLES=1" in this output, so that
    // spelling must stay.
    static QString structureOutput()
    {
        return QStringLiteral("ID_DVD_TITLES=1\nID_DVD_TITLE_1_CHAPTERS=2\nID_DVD_TITLE_1_ANGLES=1\n"
                              "ID_DVD_TITLE_1_LENGTH=30.000\nID_AUDIO_ID=128\n"
                              "CHAPTERS: 00:00:00.000,00:00:10.000,\nID_VIDEO_ID=0");
    }
    static QString passOutput(const QString &audio = QStringLiteral("128:en"), const QString &extra = QString())
    {
        QString text = QStringLiteral("ID_DVD_TITLES=1\n");
        // Each "id:language" entry becomes one group of stream lines, in the given order:
        // "128:en,7:de" lists 128 before 7. An empty text gives a title without audio streams.
        for (const QString &stream : audio.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString id = stream.section(QLatin1Char(':'), 0, 0);
            text += QStringLiteral("audio stream: 0 format: ac3 (stereo) language: %2 aid: %1.\nID_AUDIO_ID=%1\n"
                                   "ID_AID_%1_LANG=%2\n")
                        .arg(id, stream.section(QLatin1Char(':'), 1));
        }
        // The extra text is joined directly to the last line, so callers start it with a line
        // break. The values here are fallbacks in some tests: the 448000 bit/s appears as 448 when
        // MediaInfo gives no bit rate, while the two channels give way to MediaInfo's six.
        return text
               + QStringLiteral("ID_VIDEO_ID=0\nID_VIDEO_FORMAT=0x10000002\nID_VIDEO_BITRATE=9000000\n"
                                "ID_VIDEO_WIDTH=720\nID_VIDEO_HEIGHT=480\nID_VIDEO_FPS=29.970\nID_LENGTH=30.00\n"
                                "ID_AUDIO_BITRATE=448000\nID_AUDIO_RATE=48000\nID_AUDIO_NCH=2")
               + extra;
    }
    // MediaInfo's audio sections, one per "delay/bit rate" entry.
    static QString mediaInfoOutput(const QStringList &streams)
    {
        QString text = QStringLiteral("General\nComplete name : x\n\nVideo\nID : 224 (0xE0)\nFormat : MPEG Video\n");
        for (int i = 0; i < streams.size(); ++i) {
            // A single stream is headed "Audio", several are headed "Audio #1", "Audio #2" and so
            // on, so the collector has to understand both forms.
            text += (streams.size() > 1 ? QStringLiteral("\nAudio #%1\n").arg(i + 1) : QStringLiteral("\nAudio\n"))
                    + QStringLiteral("Format : AC-3\nChannel(s) : 6 channels\nSampling rate : 48000\n");
            // Either side of the slash may be empty, and its line is then left out: "-5/192"
            // writes both lines, "50000/" only the delay and "/" neither.
            const QString delay = streams.at(i).section(QLatin1Char('/'), 0, 0);
            const QString bitrate = streams.at(i).section(QLatin1Char('/'), 1);
            if (!delay.isEmpty())
                text += QStringLiteral("Delay relative to video : %1\n").arg(delay);
            if (!bitrate.isEmpty())
                text += QStringLiteral("Bit rate : %1 kb/s\n").arg(bitrate);
        }
        return text;
    }
    // Plain text is turned into printed lines followed by a normal exit. Text that starts with
    // "scenario:" is used as it stands after those nine characters, so "scenario:hang" becomes the
    // single instruction "hang".
    static QString section(const QString &text)
    {
        return text.startsWith(QLatin1String("scenario:")) ? text.mid(9) + QLatin1Char('\n')
                                                           : printedLines(text) + QStringLiteral("exit 0\n");
    }

    // vobSizes: bytes of VTS_01_1.VOB, VTS_01_2.VOB ...
    bool make(const QString &pass, const QString &fullInfo,
              const QString &inform = QStringLiteral("Progressive%%1.185%NTSC"), const QList<qint64> &vobSizes = {2048},
              const QString &structure = structureOutput())
    {
        // The files get a length but no video data, as the fake tools do not read them; only names
        // and sizes matter to the tests. The numbering starts at 1, as in VTS_01_1.VOB.
        for (int i = 0; i < vobSizes.size(); ++i) {
            QFile vob(folder.filePath(QStringLiteral("VTS_01_%1.VOB").arg(i + 1)));
            if (!vob.open(QIODevice::WriteOnly) || !vob.resize(vobSizes.at(i)))
                return false;
        }
        // Calls with "-identify" get the structure text and the others the pass text. A test can
        // therefore let the title passes fail while the structure run succeeds, or the other way
        // round.
        mplayer = std::make_unique<FakeTool>(
            QStringLiteral("mplayer"),
            QStringLiteral("[match -identify]\n") + section(structure) + QStringLiteral("[default]\n")
                + section(pass));
        // This answer is fixed and lists title 01 only, whatever number of titles the mplayer
        // output claims. The missing title test relies on that.
        lsdvd = std::make_unique<FakeTool>(
            QStringLiteral("lsdvd"),
            QStringLiteral("out Title: 01, Length: 00:00:30.000 Chapters: 02, Cells: 02, Audio streams: 01, "
                           "Subpictures: 00\nout \\tVTS: 01, TTN: 01, FPS: 29.97, Format: NTSC, Aspect ratio: 4/3, "
                           "Width: 720, Height: 480, DF: ?\nexit 0\n"));
        // Both MediaInfo passes use one fake, so a test that wants the whole tool to fail must
        // pass the failing scenario for both texts.
        mediaInfo = std::make_unique<FakeTool>(
            QStringLiteral("MediaInfo"), QStringLiteral("[match --Inform]\n") + section(inform)
                                             + QStringLiteral("[default]\n") + section(fullInfo));
        return folder.isValid() && mplayer->isValid() && lsdvd->isValid() && mediaInfo->isValid();
    }
    void use(CollectorRun &run) const
    {
        run.tool(QStringLiteral("mplayer"), mplayer->path())
            .tool(QStringLiteral("lsdvd"), lsdvd->path())
            .tool(QStringLiteral("MediaInfo"), mediaInfo->path());
    }
    // The last argument of every MediaInfo run that asked for the
    // interlacing record.
    QStringList interlacingInputs() const
    {
        // Read from the calls that the fake recorded, so it shows which VOB the collector really
        // chose, whatever the tree says.
        QStringList inputs;
        for (const FakeTool::Invocation &run : mediaInfo->invocations())
            if (run.arguments.join(QLatin1Char(' ')).contains(QLatin1String("--Inform")))
                inputs << run.arguments.last();
        return inputs;
    }
};

} // namespace

class TestDvdCollector : public QObject
{
    Q_OBJECT
private slots:
    // The spy stores the signal's argument by its meta type, and CollectorRun::tree() reads it
    // back as a DataNode pointer, so the type is registered before any run.
    void initTestCase() { qRegisterMetaType<DataNode *>(); }
    void fixtureEndToEndRealTools();
    void mainTitleByMethodRealTools_data();
    void mainTitleByMethodRealTools();
    void refusedInputs_data();
    void refusedInputs();
    void structureFailuresFakeTool_data();
    void structureFailuresFakeTool();
    void titlePassFailuresFakeTool_data();
    void titlePassFailuresFakeTool();
    void stageWatchdogFakeTool();
    void delayAndBitrateFakeTool_data();
    void delayAndBitrateFakeTool();
    void audioIdsMatchStreamsFakeTool();
    void noSoundFakeTool_data();
    void noSoundFakeTool();
    void vobScanFakeTool_data();
    void vobScanFakeTool();
    void syncCheckFakeTool_data();
    void syncCheckFakeTool();
    void missingTitleIsSkippedFakeTool();

private:
    // Made by the first row of mainTitleByMethodRealTools that needs them and kept for the other
    // rows, so the disc is authored and analysed once. The run is declared after the disc and is
    // therefore destroyed before the disc's folder is removed.
    std::unique_ptr<LongTitlesDisc> m_longDisc;
    std::unique_ptr<CollectorRun> m_longRun;
};

void TestDvdCollector::fixtureEndToEndRealTools()
{
    DvdFixture fixture;
    VERIFY_DVD_FIXTURE(fixture);
    CollectorRun run;
    run.realTools();
    MessageRecorder messages;
    QVERIFY(run.run(fixture.videoTs()));
    const DataNode *root = run.tree();
    QVERIFY2(root, qPrintable(messages.texts(ERROR).join('\n')));
    QCOMPARE(root->value(), QStringLiteral("DVD Structure Information"));
    QCOMPARE(dvdValueOf(root, "Title Count"), QStringLiteral("2"));
    QCOMPARE(dvdTitleNames(root), (QStringList{"Title_01", "Title_02"}));
    QCOMPARE(dvdValueOf(root, "VTS Groups"), QStringLiteral("01 ### 02"));

    const DataNode *first = titleNode(root, 1);
    const DataNode *second = titleNode(root, 2);
    QCOMPARE(first->value(), QStringLiteral("01"));
    QCOMPARE(second->value(), QStringLiteral("02"));
    const DataNode *firstVideo = dvdChild(first, "VideoID");
    const DataNode *secondVideo = dvdChild(second, "VideoID");
    // Lengths are rounded to whole seconds, because the encoded titles need not be exactly 4 s and
    // 3 s long.
    QCOMPARE(qRound(timeStringToSeconds(dvdValueOf(firstVideo, "Length"))), 4);
    QCOMPARE(qRound(timeStringToSeconds(dvdValueOf(secondVideo, "Length"))), 3);
    QCOMPARE(dvdValueOf(firstVideo, "Chapter count"), QStringLiteral("2"));
    QCOMPARE(dvdValueOf(firstVideo, "Chapter selection"), QStringLiteral("1-2"));

    QCOMPARE(dvdValueOf(first, "AudioIDs"), QStringLiteral("128 ### 129"));
    // The second title below has one mono stream without a language, expected as "und", so the two
    // titles together also show that streams are not mixed up between titles.
    QCOMPARE(audioStreams(first), (QStringList{"128:en:2", "129:de:2"}));
    QCOMPARE(audioStreams(second), (QStringList{"128:und:1"}));
    for (const DataNode *stream : root->findChildren<DataNode *>(QStringLiteral("AudioID"))) {
        QCOMPARE(dvdValueOf(stream, "Sample rate"), QStringLiteral("48000"));
        QVERIFY(dvdValueOf(stream, "Video delay").toInt() > -1000);
        QVERIFY(!dvdValueOf(stream, "Format").isEmpty());
    }

    for (const DataNode *video : {firstVideo, secondVideo}) {
        QCOMPARE(dvdValueOf(video, "width"), QStringLiteral("720"));
        QCOMPARE(dvdValueOf(video, "height"), QStringLiteral("576"));
        QCOMPARE(dvdValueOf(video, "Frame rate"), QStringLiteral("25.000"));
        QCOMPARE(dvdValueOf(video, "Frame rate mode"), QStringLiteral("CFR"));
        QCOMPARE(dvdValueOf(video, "Interlacing"), QStringLiteral("progressive"));
        QVERIFY(!dvdValueOf(video, "Aspect ratio").isEmpty());
        // PAL DVD video is BT.601 with the 625-line primaries.
        QCOMPARE(dvdValueOf(video, "Color Matrix"), QStringLiteral("bt470bg"));
        QCOMPARE(dvdValueOf(video, "Color Primes"), QStringLiteral("bt470bg"));
        QCOMPARE(dvdValueOf(video, "Color Transfer"), QStringLiteral("bt470bg"));
        // Both VOBs are below 10 MiB: no play list.
        QCOMPARE(dvdValueOf(video, "PlaylistItems"), QString());
    }

    // Again on the same collector: the passes are now answered from the
    // analysis cache, inside the analysers' start calls, with the same result.
    const QString firstTree = dataNodeToXml(root);
    // The first tree was turned into text before this call, so the comparison does not need the
    // old root pointer to stay valid. run() demands exactly one finished signal here as well,
    // although the passes end inside their start calls.
    QVERIFY(run.run(fixture.videoTs()));
    QVERIFY(run.tree());
    QCOMPARE(dataNodeToXml(run.tree()), firstTree);
}

void TestDvdCollector::mainTitleByMethodRealTools_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("title");

    // Title 1 is the longest and title 2 lies in the largest title set, so methods that go by
    // length and methods that go by size must give different answers.
    QTest::newRow("longest") << "longest" << 1 << "Title_01";
    QTest::newRow("longest from largest VTS") << "longest from largest VTS" << 2 << "Title_02";
    QTest::newRow("first from largest VTS") << "first from largest VTS" << 2 << "Title_02";
    QTest::newRow("smallest from average large VTS") << "smallest from average large VTS" << 2 << "Title_02";
    QTest::newRow("first") << "first" << 1 << "Title_01";
}

void TestDvdCollector::mainTitleByMethodRealTools()
{
    QFETCH(QString, method);
    QFETCH(int, expected);
    QFETCH(QString, title);
    // QVERIFY leaves the function on failure. As m_longRun is set only after the disc has been
    // checked, the next row starts again from the beginning when authoring failed.
    if (!m_longRun) {
        m_longDisc = std::make_unique<LongTitlesDisc>();
        QVERIFY2(m_longDisc->error().isEmpty(), qPrintable(m_longDisc->error()));
        m_longRun = std::make_unique<CollectorRun>();
        m_longRun->realTools();
        QVERIFY(m_longRun->run(m_longDisc->videoTs()));
    }
    DataNode *root = m_longRun->tree();
    QVERIFY(root);
    QCOMPARE(dvdValueOf(dvdChild(titleNode(root, 2), "VideoID"), "Chapter count"), QStringLiteral("2"));

    DVDTitleSelector selector;
    selector.setMinimumLength(-1);
    // The title names are read from the same root afterwards, and later rows hand this tree to a
    // new selector again. The expected names must therefore also hold for a tree that has already
    // been through a selector.
    selector.setInfos(root);
    // The 5 s title is a dummy.
    QCOMPARE(dvdTitleNames(root), (QStringList{"Title_01", "Title_02"}));
    QCOMPARE(dvdValueOf(root, "Title Count"), QStringLiteral("2"));
    // The result is a position in the list of remaining titles, counted from 1, so 2 means index
    // 1, which is Title_02.
    const int picked = selector.getTitleByMethod(method);
    QCOMPARE(picked, expected);
    QCOMPARE(dvdTitleNames(root).at(picked - 1), title);
}

void TestDvdCollector::refusedInputs_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error");

    // Even a list with a single path is refused; only setInput() is accepted for a folder.
    QTest::newRow("list of one path") << "list1" << "DVDInfo only accepts a single path as input!";
    QTest::newRow("list of two paths") << "list2" << "DVDInfo only accepts a single path as input!";
    // This row passes a single blank, which has to be treated like an empty text.
    QTest::newRow("empty folder text") << "empty" << "No DVD input folder was given!";
    QTest::newRow("missing folder") << "missing" << "does not exist!";
    QTest::newRow("title sets from 10 on only") << "vts10" << "NO *.vob files detected in the selected folder!";
}

void TestDvdCollector::refusedInputs()
{
    QFETCH(QString, kind);
    QFETCH(QString, error);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The folder is readable and holds one VOB, but of title set 10. In the last row that must
    // lead to the same error as a folder without VOBs.
    QFile vob(folder.filePath(QStringLiteral("VTS_10_1.VOB")));
    QVERIFY(vob.open(QIODevice::WriteOnly));
    vob.close();
    CollectorRun run;
    MessageRecorder messages;
    // CollectorRun::run() is not used, because the list rows need setInputs() and the signal must
    // be counted before any waiting.
    if (kind == QLatin1String("list1"))
        run.collector->setInputs({folder.path()});
    else if (kind == QLatin1String("list2"))
        run.collector->setInputs({folder.path(), folder.path()});
    else if (kind == QLatin1String("empty"))
        run.collector->setInput(QStringLiteral(" "));
    else if (kind == QLatin1String("missing"))
        run.collector->setInput(folder.filePath(QStringLiteral("gone")));
    else
        run.collector->setInput(folder.path());
    // The refusal is the run's end, at once and without a tree.
    QCOMPARE(run.finished->count(), 1);
    QCOMPARE(run.tree(), nullptr);
    QCOMPARE(messages.containing(ERROR, error).size(), 1);
    // Waits a little longer to catch a second finished signal that would come late.
    QCOMPARE(waitForFinished(*run.finished, 100), 1);
}

void TestDvdCollector::structureFailuresFakeTool_data()
{
    QTest::addColumn<QString>("structure");
    QTest::addColumn<QString>("error");

    QTest::newRow("crash") << "scenario:crash SEGV" << "The structure of the DVD could not be analysed";
    QTest::newRow("hang") << "scenario:hang" << "The structure of the DVD could not be analysed";
    QTest::newRow("error exit") << "scenario:err broken disc\nexit 1" << "The structure of the DVD could not be analysed";
    // Here the tool ends normally but prints nothing usable, so the failure is noticed only when
    // the title count is looked up, which gives a different message.
    QTest::newRow("garbage") << "scenario:garbage 4096\nexit 0" << "Found not 'Title Count' in the data structure!";
    QTest::newRow("does not start") << "" << "The structure of the DVD could not be analysed";
}

void TestDvdCollector::structureFailuresFakeTool()
{
    QFETCH(QString, structure);
    QFETCH(QString, error);
    FakeDisc disc;
    // An empty text stands for a tool that cannot be started. make() still needs a valid scenario
    // to build the fake, and the path is then replaced by one that leads to no file.
    QVERIFY(disc.make(FakeDisc::passOutput(), FakeDisc::mediaInfoOutput({"0/"}), QStringLiteral("Progressive%%1.185%NTSC"),
                      {2048}, structure.isEmpty() ? QStringLiteral("scenario:exit 0") : structure));
    CollectorRun run;
    disc.use(run);
    if (structure.isEmpty())
        run.tool(QStringLiteral("mplayer"), disc.folder.filePath(QStringLiteral("no-mplayer")));
    // Needed for the "hang" row. It is far below the 20 s for which the test waits, so the
    // collector ends the tool before the test gives up.
    run.collector->setToolTimeout(TestTimeouts::ms(1000));
    MessageRecorder messages;
    QVERIFY(run.run(disc.folder.path(), 20000));
    QCOMPARE(run.tree(), nullptr);
    QVERIFY2(!messages.containing(ERROR, error).isEmpty(), qPrintable(messages.texts(ERROR).join('\n')));
}

void TestDvdCollector::titlePassFailuresFakeTool_data()
{
    QTest::addColumn<QString>("pass");
    QTest::addColumn<QString>("fullInfo");
    QTest::addColumn<QString>("inform");
    QTest::addColumn<bool>("mediaInfoMissing");
    QTest::addColumn<bool>("hasAudio");

    const QString pass = FakeDisc::passOutput();
    // The delay of -80 must not show up in the results: where MediaInfo fails, the test expects a
    // delay of 0 instead.
    const QString full = FakeDisc::mediaInfoOutput({"-80/"});
    const QString inform = QStringLiteral("Progressive%%1.185%NTSC");
    QTest::newRow("mplayer crashes") << "scenario:crash SEGV" << full << inform << false << false;
    QTest::newRow("mplayer hangs") << "scenario:hang" << full << inform << false << false;
    QTest::newRow("mplayer prints garbage") << "scenario:garbage 3000\nexit 0" << full << inform << false << false;
    QTest::newRow("mplayer fails") << "scenario:exit 2" << full << inform << false << false;
    // Both texts crash, so the delay pass and the interlacing pass fail. The audio streams were
    // found by mplayer and stay in the tree.
    QTest::newRow("MediaInfo crashes") << pass << "scenario:crash ABRT" << "scenario:crash ABRT" << false << true;
    QTest::newRow("MediaInfo hangs") << pass << "scenario:hang" << "scenario:hang" << false << true;
    QTest::newRow("MediaInfo does not start") << pass << full << inform << true << true;
}

void TestDvdCollector::titlePassFailuresFakeTool()
{
    QFETCH(QString, pass);
    QFETCH(QString, fullInfo);
    QFETCH(QString, inform);
    QFETCH(bool, mediaInfoMissing);
    QFETCH(bool, hasAudio);
    FakeDisc disc;
    QVERIFY(disc.make(pass, fullInfo, inform));
    CollectorRun run;
    disc.use(run);
    if (mediaInfoMissing)
        run.tool(QStringLiteral("MediaInfo"), disc.folder.filePath(QStringLiteral("no-mediainfo")));
    run.collector->setToolTimeout(TestTimeouts::ms(1000));
    MessageRecorder messages;
    QVERIFY(run.run(disc.folder.path(), 20000));
    // A failing pass is reported and the run goes on with what it has.
    QVERIFY(!messages.texts(ERROR).isEmpty());
    const DataNode *root = run.tree();
    QVERIFY(root);
    const DataNode *title = titleNode(root, 1);
    QVERIFY(title);
    QCOMPARE(dvdChild(title, "Audio information") != nullptr, hasAudio);
    const DataNode *video = dvdChild(title, "VideoID");
    // The structure's length survives a pass that found none.
    QCOMPARE(qRound(timeStringToSeconds(dvdValueOf(video, "Length"))), 30);
    QCOMPARE(dvdValueOf(video, "Chapter count"), QStringLiteral("2"));
    if (hasAudio) {
        const DataNode *stream = dvdChild(title, "AudioID");
        QCOMPARE(dvdValueOf(stream, "Language"), QStringLiteral("en"));
        QCOMPARE(dvdValueOf(stream, "Video delay"), QStringLiteral("0"));
        // Interlacing comes from MediaInfo. It is therefore missing in the rows in which that tool
        // fails and present in the rows in which only mplayer fails.
        QCOMPARE(dvdValueOf(video, "Interlacing"), QStringLiteral("<none>"));
    } else {
        QVERIFY(dvdChild(video, "Interlacing"));
    }
}

void TestDvdCollector::stageWatchdogFakeTool()
{
    FakeDisc disc;
    // Only the title passes hang; the structure run still answers. That is why the expected
    // message names the audio id pass of the first title.
    QVERIFY(disc.make(QStringLiteral("scenario:hang"), FakeDisc::mediaInfoOutput({"0/"})));
    CollectorRun run;
    disc.use(run);
    // The tool itself would be given minutes; the stage is given half a second.
    run.collector->setStageTimeout(TestTimeouts::ms(500));
    MessageRecorder messages;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(run.run(disc.folder.path(), 20000));
    // Shows that the stage limit ended the run, well before the 20 s wait would have run out.
    QVERIFY(clock.elapsed() < TestTimeouts::ms(15000));
    QCOMPARE(run.tree(), nullptr);
    QCOMPARE(messages.containing(ERROR, "the audio id pass of Title_01 did not finish").size(), 1);
    QVERIFY(!run.collector->isRunning());
    // The stopped tool may still report its end afterwards. That must not lead to a second
    // finished signal.
    QCOMPARE(waitForFinished(*run.finished, 300), 1);
}

void TestDvdCollector::delayAndBitrateFakeTool_data()
{
    QTest::addColumn<QString>("mediaInfo"); // delay/bit rate of the one stream
    QTest::addColumn<QString>("delay");
    QTest::addColumn<QString>("bitrate");
    QTest::addColumn<bool>("rangeMessage");

    // Both limits belong to the accepted range: 50000 is kept, while 50001 becomes 0 with a
    // message. The bit rate stays 448 in these rows, taken from mplayer because MediaInfo gives
    // none.
    QTest::newRow("delay 50000 kept") << "50000/" << "50000" << "448" << false;
    QTest::newRow("delay -50000 kept") << "-50000/" << "-50000" << "448" << false;
    QTest::newRow("delay 50001 ignored") << "50001/" << "0" << "448" << true;
    QTest::newRow("delay -50001 ignored") << "-50001/" << "0" << "448" << true;
    // A missing delay also gives 0, but without the range message, as nothing was rejected.
    QTest::newRow("no delay") << "/" << "0" << "448" << false;
    QTest::newRow("bit rate 8000 as it is") << "-5/8000" << "-5" << "8000" << false;
    // Values above 8000 are taken as bits and divided by 1000, so 8001 becomes 8, while 8000 is
    // still taken as kilobits and kept.
    QTest::newRow("bit rate 8001 in bits") << "-5/8001" << "-5" << "8" << false;
    QTest::newRow("bit rate 192") << "-5/192" << "-5" << "192" << false;
}

void TestDvdCollector::delayAndBitrateFakeTool()
{
    QFETCH(QString, mediaInfo);
    QFETCH(QString, delay);
    QFETCH(QString, bitrate);
    QFETCH(bool, rangeMessage);
    FakeDisc disc;
    QVERIFY(disc.make(FakeDisc::passOutput(), FakeDisc::mediaInfoOutput({mediaInfo})));
    CollectorRun run;
    disc.use(run);
    MessageRecorder messages;
    QVERIFY(run.run(disc.folder.path()));
    const DataNode *stream = dvdChild(run.tree(), "AudioID");
    QVERIFY(stream);
    QCOMPARE(dvdValueOf(stream, "Video delay"), delay);
    QCOMPARE(dvdValueOf(stream, "New Video delay"), delay);
    QCOMPARE(dvdValueOf(stream, "Bit rate"), bitrate);
    // mplayer reports two channels and MediaInfo six; MediaInfo's number is the one kept.
    QCOMPARE(dvdValueOf(stream, "Channels"), QStringLiteral("6"));
    QCOMPARE(!messages.containing(LOG, "Delay will be ignored since it was outside of [-50000, 50000].").isEmpty(),
             rangeMessage);
    // 525-line DVD video is tagged with the NTSC flavour of BT.601.
    const DataNode *video = dvdChild(run.tree(), "VideoID");
    QCOMPARE(dvdValueOf(video, "Color Matrix"), QStringLiteral("smpte170m"));
    QCOMPARE(dvdValueOf(video, "Color Primes"), QStringLiteral("smpte170m"));
    QCOMPARE(dvdValueOf(video, "Frame rate"), QStringLiteral("29.97"));
}

void TestDvdCollector::audioIdsMatchStreamsFakeTool()
{
    // mplayer lists the AC-3 stream 128 before the MPEG audio stream 7;
    // MediaInfo counts the VOB's streams by stream id, 7 first.
    FakeDisc disc;
    // The delays are ten times the stream ids, so a wrong match is easy to see: going by list
    // position would give stream 128 the delay 70. The MediaInfo entries belong to the ids in
    // ascending order, first 7, then 128.
    QVERIFY(disc.make(FakeDisc::passOutput(QStringLiteral("128:en,7:de")),
                      FakeDisc::mediaInfoOutput({"70/", "1280/"})));
    CollectorRun run;
    disc.use(run);
    QVERIFY(run.run(disc.folder.path()));
    const DataNode *title = titleNode(run.tree(), 1);
    QVERIFY(title);
    QCOMPARE(dvdValueOf(title, "AudioIDs"), QStringLiteral("128 ### 7"));
    QCOMPARE(audioStreams(title), (QStringList{"128:en:6", "7:de:6"}));
    const QList<DataNode *> streams = title->findChildren<DataNode *>(QStringLiteral("AudioID"));
    QCOMPARE(dvdValueOf(streams.at(0), "Video delay"), QStringLiteral("1280"));
    QCOMPARE(dvdValueOf(streams.at(1), "Video delay"), QStringLiteral("70"));
}

void TestDvdCollector::noSoundFakeTool_data()
{
    QTest::addColumn<bool>("ignore");
    QTest::newRow("dropped") << false;
    QTest::newRow("ignored") << true;
}

void TestDvdCollector::noSoundFakeTool()
{
    QFETCH(bool, ignore);
    FakeDisc disc;
    QVERIFY(disc.make(FakeDisc::passOutput(QStringLiteral("128:en"), QStringLiteral("\nAudio: no sound")),
                      FakeDisc::mediaInfoOutput({"0/"})));
    CollectorRun run;
    disc.use(run);
    run.collector->setIgnoreAudioOnNoSound(ignore);
    MessageRecorder messages;
    QVERIFY(run.run(disc.folder.path()));
    const DataNode *title = titleNode(run.tree(), 1);
    QVERIFY(title);
    // With the option set, the audio streams stay in the tree and a log line tells of the report.
    // Without it, the title loses its audio information and no such line is written.
    QCOMPARE(dvdChild(title, "Audio information") != nullptr, ignore);
    QCOMPARE(!messages.containing(LOG, "MPlayer reported 'no sound'").isEmpty(), ignore);
    // The title still gets its video analysis.
    QCOMPARE(dvdValueOf(dvdChild(title, "VideoID"), "width"), QStringLiteral("720"));
}

void TestDvdCollector::vobScanFakeTool_data()
{
    const qint64 mib = 1024 * 1024;
    QTest::addColumn<QList<qint64>>("sizes");
    QTest::addColumn<bool>("firstVob");
    QTest::addColumn<int>("playlistCount");
    QTest::addColumn<QString>("checked");

    // The limit of 10 * 1024 * 1024 = 10485760 bytes is included. The 1000-byte file is left out
    // of the play list, and the interlacing check takes the last large VOB, here the second.
    QTest::newRow("exactly 10 MiB is large") << QList<qint64>{10 * mib, 10 * mib, 1000} << false << 2 << "VTS_01_2.VOB";
    QTest::newRow("last large VOB") << QList<qint64>{11 * mib, 11 * mib, 11 * mib, 11 * mib} << false << 4
                                    << "VTS_01_4.VOB";
    QTest::newRow("first VOB when asked") << QList<qint64>{11 * mib, 11 * mib, 11 * mib, 11 * mib} << true << 4
                                          << "VTS_01_1.VOB";
    // The first VOB decides: as it is small, there is no play list and it is checked itself,
    // although a 20 MiB file follows.
    QTest::newRow("first VOB small") << QList<qint64>{1000, 20 * mib} << false << 0 << "VTS_01_1.VOB";
    QTest::newRow("just below 10 MiB") << QList<qint64>{10 * mib - 1} << false << 0 << "VTS_01_1.VOB";
}

void TestDvdCollector::vobScanFakeTool()
{
    QFETCH(QList<qint64>, sizes);
    QFETCH(bool, firstVob);
    QFETCH(int, playlistCount);
    QFETCH(QString, checked);
    FakeDisc disc;
    QVERIFY(disc.make(FakeDisc::passOutput(), FakeDisc::mediaInfoOutput({"0/"}),
                      QStringLiteral("Interlaced%Top Field First%0.889%NTSC"), sizes));
    CollectorRun run;
    disc.use(run);
    run.collector->setAnalyseFirstVob(firstVob);
    QVERIFY(run.run(disc.folder.path()));
    const DataNode *video = dvdChild(run.tree(), "VideoID");
    QVERIFY(video);
    const QString items = dvdValueOf(video, "PlaylistItems");
    QStringList expectedItems;
    // Builds the full paths in ascending order. With a count of 0 the joined text is empty, so the
    // node must exist without a value.
    for (int i = 1; i <= playlistCount; ++i)
        expectedItems << disc.folder.filePath(QStringLiteral("VTS_01_%1.VOB").arg(i));
    QCOMPARE(items, expectedItems.join(QStringLiteral(" ?=? ")));
    QCOMPARE(disc.interlacingInputs(), QStringList{disc.folder.filePath(checked)});
    QCOMPARE(dvdValueOf(video, "Interlacing"), QStringLiteral("top field first"));
}

void TestDvdCollector::syncCheckFakeTool_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("warned");

    // The A-V value is in seconds and is compared with the stream's delay of 100 ms from
    // MediaInfo: 400 - 100 = 300 is still accepted, 401 - 100 = 301 gives the warning.
    QTest::newRow("300 ms apart") << "A:   1.0 V:   1.0 A-V:  0.400 ct:  0.000" << false;
    QTest::newRow("301 ms apart") << "A:   1.0 V:   1.0 A-V:  0.401 ct:  0.000" << true;
    QTest::newRow("no status line") << "" << false;
}

void TestDvdCollector::syncCheckFakeTool()
{
    QFETCH(QString, status);
    QFETCH(bool, warned);
    FakeDisc disc;
    QVERIFY(disc.make(FakeDisc::passOutput(QStringLiteral("128:en"), QLatin1Char('\n') + status),
                      FakeDisc::mediaInfoOutput({"100/"})));
    CollectorRun run;
    disc.use(run);
    MessageRecorder messages;
    QVERIFY(run.run(disc.folder.path()));
    const DataNode *video = dvdChild(run.tree(), "VideoID");
    QVERIFY(video);
    QCOMPARE(!messages.containing(LOG, "this might cause sync problems").isEmpty(), warned);
    // The node holds the measured value in milliseconds, 401, and not the difference of 301. It is
    // absent when there is no warning.
    QCOMPARE(dvdValueOf(video, "av_synch"), warned ? QStringLiteral("401") : QStringLiteral("<none>"));
}

void TestDvdCollector::missingTitleIsSkippedFakeTool()
{
    // The structure names two titles, but the disc's second title could not
    // be read by lsdvd: the structure leaves it out, and the collector
    // analyses the title that is there and still finishes.
    FakeDisc disc;
    // Only the title count is changed to 2; the lsdvd fake still describes title 01 alone.
    QVERIFY(disc.make(FakeDisc::passOutput(), FakeDisc::mediaInfoOutput({"0/"}), QStringLiteral("Progressive%%1.185%NTSC"),
                      {2048}, QString(FakeDisc::structureOutput()).replace("ID_DVD_TITLES=1", "ID_DVD_TITLES=2")));
    CollectorRun run;
    disc.use(run);
    MessageRecorder messages;
    QVERIFY(run.run(disc.folder.path()));
    const DataNode *root = run.tree();
    QVERIFY(root);
    // The count keeps the number from the structure output, so it can be larger than the number of
    // title nodes. Code that walks the titles by this count must expect missing ones.
    QCOMPARE(dvdValueOf(root, "Title Count"), QStringLiteral("2"));
    QCOMPARE(dvdTitleNames(root), QStringList{"Title_01"});
    QVERIFY(dvdChild(titleNode(root, 1), "AudioID"));
    QCOMPARE(messages.containing(LOG, "Title_02 is not part of the DVD structure").size(), 1);
}

QTEST_GUILESS_MAIN(TestDvdCollector)
#include "tst_dvdcollector.moc"
