// The input tab's mediator on its own: collector trees (file, playlist and
// DVD shapes) turned into sources and streams, the chapter time lookups, the
// output file dialog and the queueing of one job per title or chapter.

#include "core/gui/Presenter.h"
#include "core/inputtree/ContainerNode.h"
#include "core/inputtree/DataNode.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/Messaging.h"
#include "core/tables/ResourceTables.h"
#include "encoders/x264/x264Model.h"
#include "gui/VidraxMainWindow.h"
#include "input/maintab/MainTabMediator.h"
#include "input/maintab/MainTabModel.h"
#include "input/maintab/MainWindowModel.h"
#include "input/maintab/VdxMainTab.h"
#include "support/MessageRecorder.h"

#include <QDir>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The parent takes the new node into its QObject tree and frees it later, so callers ignore the
// returned pointer unless they hang children below it. The tests find nodes again through
// findChild with the same name, so a renamed node also has to be renamed in those lookups.
DataNode *node(const QString &name, const QString &value, QObject *parent)
{
    return new DataNode(name, value, parent);
}

// One video node of a file tree: Length and Frame rate unless left out.
DataNode *videoNode(QObject *parent, const QString &id, const QString &mkvId, bool length = true,
                    bool frameRate = true)
{
    // The stream's number is the value of the VideoID node itself; everything else about the
    // stream is a child of that node.
    DataNode *video = node(QStringLiteral("VideoID"), id, parent);
    // "60.5" is expected back character for character as the stream's "Selection length", so the
    // text matters as well as the number.
    if (length)
        node(QStringLiteral("Length"), QStringLiteral("60.5"), video);
    // A missing frame rate and a missing length both cost the stream its place, but only the
    // missing frame rate is reported as an error, hence the two separate switches.
    if (frameRate)
        node(QStringLiteral("Frame rate"), QStringLiteral("25.000"), video);
    // This id links the stream to the stretch factors: mkvID "1" is looked up as Track_1 below
    // "Stretching".
    node(QStringLiteral("mkvID"), mkvId, video);
    // The codec text carries the id, for example "video1" for id "1", so that a test can tell
    // which of the two streams survived.
    node(QStringLiteral("Codec"), QStringLiteral("video") + id, video);
    return video;
}

// Unlike a video node, an audio node here carries no length or frame rate, and the file tests
// still expect it to become a stream.
DataNode *audioNode(QObject *parent, const QString &id, const QString &mkvId, const QString &language)
{
    DataNode *audio = node(QStringLiteral("AudioID"), id, parent);
    // An empty mkvId still creates the node, with an empty value. That is the case of a stream
    // without a track id, for which no stretch factor may turn up.
    node(QStringLiteral("mkvID"), mkvId, audio);
    node(QStringLiteral("Language"), language, audio);
    return audio;
}

// A file tree as the file collector delivers it: two video streams, three
// audio streams, two subtitle entries, stretch factors and default/forced
// subtitle ids.
std::unique_ptr<DataNode> fileTree(const QString &path)
{
    // The root has no parent, so the unique_ptr owns it and with it whatever is still in the tree
    // at the end. Nodes that insertFileData has moved below a stream are no longer freed from
    // here.
    auto root = std::make_unique<DataNode>(QStringLiteral("Root"), QStringLiteral("BaseDataNode"));
    DataNode *input = node(QStringLiteral("Input"), path, root.get());
    node(QStringLiteral("container tags"), QStringLiteral("TITLE=Film"), input);
    node(QStringLiteral("Writing application"), QStringLiteral("mkvmerge v74"), input);
    node(QStringLiteral("Attachments"), QStringLiteral("cover.jpg"), input);
    node(QStringLiteral("PlaylistItems"), QStringLiteral("00001.m2ts"), input);
    // Only tracks 1 and 3 get a factor. They match the first video (mkvID 1) and the first audio
    // stream (mkvID 3), while mkvID 2 and 5 find no entry and must end up with an empty stretch.
    DataNode *stretching = node(QStringLiteral("Stretching"), QString(), input);
    node(QStringLiteral("Track_1"), QStringLiteral("1.001"), stretching);
    node(QStringLiteral("Track_3"), QStringLiteral("0.959"), stretching);
    DataNode *videoIds = node(QStringLiteral("VideoIDs"), QString(), input);
    videoNode(videoIds, QStringLiteral("0"), QStringLiteral("1"));
    videoNode(videoIds, QStringLiteral("1"), QStringLiteral("2"));
    // The number of subtitles sits beside the video nodes and apart from the list of entries
    // further down, so the two can disagree; subtitleEntriesThatCannotBeRead makes use of that.
    node(QStringLiteral("Subtitle count"), QStringLiteral("2"), videoIds);
    DataNode *audioIds = node(QStringLiteral("AudioIDs"), QString(), input);
    audioNode(audioIds, QStringLiteral("0"), QStringLiteral("3"), QStringLiteral("English"));
    audioNode(audioIds, QStringLiteral("1"), QString(), QStringLiteral("German"));
    audioNode(audioIds, QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("French"));
    // Entries are separated by " ### " and their fields by commas. The second field is the
    // language, the third the track id and the fifth the codec. The second entry leaves language
    // and codec empty but keeps its commas, so it still has five fields and gets the defaults
    // "und" and, for a plain file, "S_TEXT".
    node(QStringLiteral("Subtitles"), QStringLiteral("0,eng,6,0,S_TEXT/UTF8 ### 1,,7,1,"), input);
    // Both values are track ids, not positions: 7 makes the second entry the default one, and 6
    // below makes the first entry forced.
    node(QStringLiteral("subtitleDefault"), QStringLiteral("7"), input);
    node(QStringLiteral("subtitleForced"), QStringLiteral("6"), input);
    return root;
}

// A DVD title: Length in seconds (empty: no Length node), audio with and
// without bit rate, one subpicture stream and warnings.
DataNode *dvdTitle(DataNode *titles, int number, const QString &length)
{
    // The node's name becomes the input text of the container and the title name of its video
    // stream, and for generated output names the same "Title_N" form is expected.
    DataNode *title = node(QStringLiteral("Title_%1").arg(number), QString(), titles);
    DataNode *video = node(QStringLiteral("VideoID"), QStringLiteral("0"), title);
    // An empty length leaves the node out altogether instead of adding one without a value,
    // because a missing Length has a notice of its own.
    if (!length.isEmpty())
        node(QStringLiteral("Length"), length, video);
    node(QStringLiteral("Frame rate"), QStringLiteral("25.000"), video);
    node(QStringLiteral("VTS VIDEO DATA"), QStringLiteral("VTS_0%1").arg(number), title);
    DataNode *audio = node(QStringLiteral("AudioID"), QStringLiteral("128"), title);
    node(QStringLiteral("Bit rate"), QStringLiteral("192000"), audio);
    node(QStringLiteral("Language"), QStringLiteral("en"), audio);
    node(QStringLiteral("AudioID"), QStringLiteral("129"), title); // no bit rate: no stream
    // This usable stream follows the one without a bit rate, so the test also shows that dropping
    // the middle one keeps the others in order: "en", then "de".
    DataNode *second = node(QStringLiteral("AudioID"), QStringLiteral("130"), title);
    node(QStringLiteral("Bit rate"), QStringLiteral("448000"), second);
    node(QStringLiteral("Language"), QStringLiteral("de"), second);
    DataNode *subtitle = node(QStringLiteral("SubtitleID"), QStringLiteral("32"), title);
    node(QStringLiteral("Language"), QStringLiteral("en"), subtitle);
    // "cell gap" is there twice, around "angle", to show both that repeats are merged and which of
    // the two places decides the order.
    node(QStringLiteral("WARNING"), QStringLiteral("cell gap"), title);
    node(QStringLiteral("WARNING"), QStringLiteral("angle"), title);
    node(QStringLiteral("WARNING"), QStringLiteral("cell gap"), title);
    return title;
}

// Comparing the returned list checks the number of streams, their order and the value of each in
// one go. A stream without the named value is expected to show up as an empty string, not to be
// left out.
QStringList valuesOf(const QList<StreamNode *> &streams, const QString &name)
{
    QStringList values;
    for (const StreamNode *stream : streams)
        values << stream->getValue(name);
    return values;
}

// Whether the node now hangs below the stream (it left the collector's tree).
bool ownedBy(const QObject *object, const QObject *owner)
{
    // The walk starts at the object itself, so an object counts as owned by itself, and it ends at
    // the first object without a parent.
    for (const QObject *up = object; up; up = up->parent()) {
        if (up == owner)
            return true;
    }
    return false;
}

// What the main window's job handler sees at each emit of addJobToQueue.
struct QueuedJob
{
    // Sources and chapters count from 1, unlike ContainerNode::index(), which starts at 0.
    int source;
    int chapterStart;
    int chapterEnd;
    // The same range is kept twice, here as time texts and below as cut times in seconds. Both
    // have to move with each step; chapter 2 alone is "00:05:00.000" to "00:10:00.000" and 300.0
    // to 600.0.
    QString selectionStart;
    QString selectionEnd;
    double cutStart;
    double cutEnd;
    QString output;
};

// Takes a copy of the model's values each time its slot runs. The mediator steps the model from
// job to job and puts the old values back at the end, so the copy is only right if the slot runs
// inside the emit.
class JobRecorder : public QObject
{
    Q_OBJECT
public:
    // Only a reference to the model is kept, so the model has to outlive the recorder; the tests
    // declare the model first for that reason.
    explicit JobRecorder(const MainTabModel &model)
        : m_model(model)
    {
    }
    QList<QueuedJob> jobs;

public slots:
    void record()
    {
        // The braces fill QueuedJob by position. Neighbouring members share a type, so a swapped
        // pair would still compile and quietly exchange, say, the start and end of a cut.
        jobs.append({m_model.getInt(QStringLiteral("currentSourceTitle")),
                     m_model.getInt(QStringLiteral("currentChapterStart")),
                     m_model.getInt(QStringLiteral("currentChapterEnd")),
                     m_model.getString(QStringLiteral("selectionStart")),
                     m_model.getString(QStringLiteral("selectionEnd")),
                     m_model.getDouble(QStringLiteral("cutStartTime")),
                     m_model.getDouble(QStringLiteral("cutEndTime")),
                     m_model.getString(QStringLiteral("output"))});
    }

private:
    const MainTabModel &m_model;
};

// Four chapters at 0, 5, 10 and 15 minutes of a 20-minute stream.
const QString chapterList = QStringLiteral(
    "00:00:00.000 :*: eng :*: Opening ### 00:05:00.000 :*: eng :*: Middle ### "
    "00:10:00.000 :*: eng :*: Late ### 00:15:00.000 :*: eng :*: End");

} // namespace

// Each test builds its own model and mediator or its own main window. What the tests share is the
// temporary folder and the recording presenter, and cleanup() empties the presenter in between.
class TestMainTabQueue : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void fileTreeGivesStreamsInTreeOrder();
    // Qt Test pairs a slot ending in _data with the slot of the same name without it: the first
    // fills a table, and the second runs once for each row.
    void refusedVideoStreamsAreLeftOut_data();
    void refusedVideoStreamsAreLeftOut();
    void subtitleEntriesThatCannotBeRead();
    void playlistAndSubtitleKinds_data();
    void playlistAndSubtitleKinds();
    void subtitleFlagsPerStream_data();
    void subtitleFlagsPerStream();
    void dvdTreeGivesOneSourcePerUsableTitle();
    void dvdTreeWithoutInputGivesNothing();

    void chapterTimes_data();
    void chapterTimes();
    void chapterSelection_data();
    void chapterSelection();
    void streamChoices();

    void outputDialog_data();
    void outputDialog();
    void cancelledOutputDialogKeepsTheOutput();

    void queueEachTitle();
    void queueEachChapter();
    void queueChaptersRefusedWithSubtitlePassthrough();
    void mainWindowTakesEachStepBeforeTheNext();
    void queuedOutputsAreNamedEachInTheLog_data();
    void queuedOutputsAreNamedEachInTheLog();

private:
    // A model and mediator with one source of four chapters, chapters 2 to 4
    // selected the way the tab selects them.
    void selectChapters(MainTabModel &model, MainTabMediator &mediator, ContainerNode &container, int first,
                        int last);

    // Serves as default output folder and as the place of the chosen output file, so the expected
    // paths are built from its path at run time and differ between runs.
    QTemporaryDir m_dir;
    // Stands in for the real dialogs: it notes each request and answers file dialogs from
    // fileAnswers. With no answer waiting, a file dialog counts as cancelled.
    RecordingPresenter m_presenter;
};

void TestMainTabQueue::initTestCase()
{
    // A failed check here makes Qt Test skip the test functions, which would otherwise build their
    // output paths from an unusable folder.
    QVERIFY(m_dir.isValid());
    loadResources();
    // The presenter is registered by address for the whole program, so it has to be a member that
    // lives through all tests and not a local of one of them.
    setPresenter(&m_presenter);
}

// Runs after each test function and after each row of a data table. Without it the count of one
// save dialog per row in outputDialog would grow from row to row.
void TestMainTabQueue::cleanup()
{
    m_presenter.requests.clear();
    // An answer nobody fetched would otherwise be given to the next test's dialog and turn the
    // cancelled dialog into an accepted one.
    m_presenter.fileAnswers.clear();
}

// ------------------------------------------------------- tree to streams

void TestMainTabQueue::fileTreeGivesStreamsInTreeOrder()
{
    MainTabModel model;
    // The mediator works on the model through a plain pointer and has no parent. Declared after
    // the model, it is destroyed before it.
    MainTabMediator mediator(nullptr, &model);
    const QString path = QStringLiteral("/media/in/film.mkv");
    // The tree is kept until the end of the test because the last checks look at what
    // insertFileData left in it.
    auto tree = fileTree(path);
    const QList<ContainerNode *> containers = mediator.insertFileData(tree.get());
    // QCOMPARE leaves the function when it fails, so the size has to be checked before first() is
    // called on the list.
    QCOMPARE(containers.size(), 1);
    // The caller owns the returned containers. Taking the pointer over right away keeps a later
    // failing check from leaking it.
    std::unique_ptr<ContainerNode> container(containers.first());

    QCOMPARE(container->type(), QStringLiteral("File"));
    QCOMPARE(container->sourceCount(), 1);
    QCOMPARE(container->index(), 0);
    QCOMPARE(container->input(), path);
    QCOMPARE(container->source(), path);
    QCOMPARE(container->containerTags(), QStringLiteral("TITLE=Film"));
    QCOMPARE(container->writingApplication(), QStringLiteral("mkvmerge v74"));
    QCOMPARE(container->attachments(), QStringLiteral("cover.jpg"));

    const QList<StreamNode *> video = container->videoStreams();
    QCOMPARE(valuesOf(video, "Codec"), QStringList({"video0", "video1"}));
    QCOMPARE(valuesOf(video, "Title"), QStringList({"0", "1"}));
    QCOMPARE(valuesOf(video, "Selection length"), QStringList({"60.5", "60.5"}));
    // The total is written on each stream, so one stream alone is enough to learn how many the
    // source has.
    QCOMPARE(valuesOf(video, "Video stream count"), QStringList({"2", "2"}));
    QCOMPARE(valuesOf(video, "Start pos"), QStringList({"0", "0"}));
    QCOMPARE(valuesOf(video, "DVDInput"), QStringList({"false", "false"}));
    // The first video has mkvID 1 and so gets Track_1's factor. The second has mkvID 2, for which
    // the tree holds no factor, and its stretch stays empty.
    QCOMPARE(video.at(0)->stretch(), QStringLiteral("1.001"));
    QCOMPARE(video.at(1)->stretch(), QString());
    QCOMPARE(video.at(0)->type(), QStringLiteral("Video"));

    const QList<StreamNode *> audio = container->audioStreams();
    QCOMPARE(valuesOf(audio, "Language"), QStringList({"English", "German", "French"}));
    // The track id decides here, not the position: the first audio stream has mkvID 3 and takes
    // Track_3's factor.
    QCOMPARE(audio.at(0)->stretch(), QStringLiteral("0.959"));
    QCOMPARE(audio.at(1)->stretch(), QString()); // no track id: asked for nothing

    const QList<StreamNode *> subtitles = container->subtitleStreams();
    QCOMPARE(subtitles.size(), 2);
    QCOMPARE(valuesOf(subtitles, "SubtitleID"), QStringList({"6", "7"}));
    QCOMPARE(valuesOf(subtitles, "SubtitleOrder"), QStringList({"0", "1"}));
    // The second entry's language field is empty and becomes "und", so later code always finds
    // some language to show.
    QCOMPARE(valuesOf(subtitles, "Language"), QStringList({"eng", "und"}));
    QCOMPARE(valuesOf(subtitles, "Typ"), QStringList({"S_TEXT/UTF8", "S_TEXT"}));
    // The default track id is 7, the second entry, and the forced one below is 6, the first entry.
    // The two lists are therefore mirror images of each other.
    QCOMPARE(valuesOf(subtitles, "default"), QStringList({"false", "true"}));
    QCOMPARE(valuesOf(subtitles, "forced"), QStringList({"true", "false"}));
    // The tree does hold a PlaylistItems node, but the input is no playlist, so the subtitle
    // streams must not pick it up.
    QCOMPARE(valuesOf(subtitles, "PlaylistItems"), QStringList({"", ""}));

    // The information moved out of the collector's tree below the streams.
    const QList<DataNode *> left = tree->findChildren<DataNode *>(QStringLiteral("VideoID"));
    QVERIFY(left.isEmpty());
    // Since the streams hang below the container, deleting the container at the end of the test
    // frees them and the nodes they took over.
    for (StreamNode *stream : video)
        QVERIFY(ownedBy(stream, container.get()));
}

void TestMainTabQueue::refusedVideoStreamsAreLeftOut_data()
{
    QTest::addColumn<bool>("firstLength");
    QTest::addColumn<bool>("firstRate");
    QTest::addColumn<bool>("secondRate");
    QTest::addColumn<QStringList>("codecs");
    QTest::addColumn<int>("subtitles");
    // Errors count missing frame rates only. In the last row the first stream lacks its length and
    // is dropped without a word, while the second lacks its frame rate, which makes one error for
    // two refused streams.
    QTest::addColumn<int>("errors");

    // The subtitle count stays 2 in the first three rows, since one usable video stream is enough
    // for the subtitles to be read.
    QTest::newRow("first without frame rate") << true << false << true << QStringList{"video1"} << 2 << 1;
    QTest::newRow("first without length") << false << true << true << QStringList{"video1"} << 2 << 0;
    QTest::newRow("second without frame rate") << true << true << false << QStringList{"video0"} << 2 << 1;
    // No usable video: no subtitles either, and the audio is still listed.
    QTest::newRow("none usable") << false << true << false << QStringList() << 0 << 1;
}

void TestMainTabQueue::refusedVideoStreamsAreLeftOut()
{
    QFETCH(bool, firstLength);
    QFETCH(bool, firstRate);
    QFETCH(bool, secondRate);
    QFETCH(QStringList, codecs);
    QFETCH(int, subtitles);
    QFETCH(int, errors);

    MainTabModel model;
    MainTabMediator mediator(nullptr, &model);
    // Matroska with stretch factors: accepted streams are asked for their
    // track id, refused ones never are.
    auto tree = fileTree(QStringLiteral("/media/in/film.mkv"));
    DataNode *videoIds = tree->findChild<DataNode *>(QStringLiteral("VideoIDs"));
    // The two complete video nodes are replaced by ones with the gaps of this row. Deleting a node
    // takes it out of its parent, and the "Subtitle count" node beside them stays.
    qDeleteAll(videoIds->findChildren<DataNode *>(QStringLiteral("VideoID")));
    videoNode(videoIds, QStringLiteral("0"), QStringLiteral("1"), firstLength, firstRate);
    // The second stream always has its length, so a row controls just its frame rate.
    videoNode(videoIds, QStringLiteral("1"), QStringLiteral("2"), true, secondRate);

    // Has to exist before insertFileData is called, as it collects the messages of that call.
    MessageRecorder messages;
    const QList<ContainerNode *> containers = mediator.insertFileData(tree.get());
    QCOMPARE(containers.size(), 1);
    std::unique_ptr<ContainerNode> container(containers.first());
    QCOMPARE(valuesOf(container->videoStreams(), "Codec"), codecs);
    QCOMPARE(container->subtitleStreams().size(), subtitles);
    // The audio list stays at three in each row, whatever happens to the video streams.
    QCOMPARE(container->audioStreams().size(), 3);
    QCOMPARE(messages.texts(ERROR).size(), errors);
    if (errors)
        QVERIFY(messages.texts(ERROR).first().contains("Didn't find a 'Frame rate' info node!"));
}

void TestMainTabQueue::subtitleEntriesThatCannotBeRead()
{
    MainTabModel model;
    MainTabMediator mediator(nullptr, &model);
    auto tree = fileTree(QStringLiteral("/media/in/film.mkv"));
    // Four counted, but one entry lacks a field and one is not listed at all.
    tree->findChild<DataNode *>(QStringLiteral("Subtitle count"))->setValue(QStringLiteral("4"));
    // Entry 1 stops after four fields, without even the trailing comma that would mark an empty
    // codec, so it is dropped. Entry 2 has an extra space in front and must still be read. With
    // four announced and three listed, the last one is found empty.
    tree->findChild<DataNode *>(QStringLiteral("Subtitles"))
        ->setValue(QStringLiteral("0,eng,6,0,S_TEXT/UTF8 ### 1,ger,7,1 ###  2,fre,8,2,S_VOBSUB"));
    MessageRecorder messages;
    const QList<ContainerNode *> containers = mediator.insertFileData(tree.get());
    QCOMPARE(containers.size(), 1);
    std::unique_ptr<ContainerNode> container(containers.first());
    // A bad entry does not end the reading: id 8 comes after the dropped id 7 and is still there.
    QCOMPARE(valuesOf(container->subtitleStreams(), "SubtitleID"), QStringList({"6", "8"}));
    const QStringList lines = messages.texts(ANALYSIS);
    // The two kinds of failure leave different notes, one for the entry that is not listed and one
    // for the entry with too few fields.
    QCOMPARE(lines.filter(QStringLiteral("-> is empty")).size(), 1);
    QCOMPARE(lines.filter(QStringLiteral("ignoring, not enough data")).size(), 1);
}

void TestMainTabQueue::playlistAndSubtitleKinds_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("dvd");
    QTest::addColumn<bool>("bluray");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("playlistItems");
    QTest::addColumn<QString>("defaultTyp");
    QTest::addColumn<QString>("defaultFlag");

    // A playlist is recognised by its path alone, as neither disc mode is switched on in this row.
    // This is also the one row in which the subtitles take over the tree's PlaylistItems.
    QTest::newRow("playlist") << "/bd/BDMV/PLAYLIST/00001.mpls" << false << false << "Blu-ray" << "00001.m2ts"
                              << "S_TEXT" << "false";
    // With the extension in capitals the container still counts as Blu-ray, but its subtitles
    // carry no playlist items.
    QTest::newRow("playlist in capitals") << "/bd/BDMV/PLAYLIST/00001.MPLS" << false << false << "Blu-ray" << ""
                                          << "S_TEXT" << "false";
    QTest::newRow("Blu-ray mode") << "/bd/BDMV/STREAM/00001.m2ts" << false << true << "Blu-ray" << ""
                                  << "S_HDMV/PGS" << "false";
    // DVD mode changes the default subtitle codec but not the container type: "File" stays,
    // because the "DVD" type belongs to containers made by insertDvdTitles.
    QTest::newRow("DVD mode") << "/dvd/VIDEO_TS/VTS_01_1.VOB" << true << false << "File" << "" << "S_VOBSUB"
                              << "false";
    QTest::newRow("Matroska") << "/media/film.mkv" << false << false << "File" << "" << "S_TEXT" << "true";
}

void TestMainTabQueue::playlistAndSubtitleKinds()
{
    QFETCH(QString, path);
    QFETCH(bool, dvd);
    QFETCH(bool, bluray);
    QFETCH(QString, type);
    QFETCH(QString, playlistItems);
    QFETCH(QString, defaultTyp);
    QFETCH(QString, defaultFlag);

    MainTabModel model;
    // The modes are read from the model while the tree is turned into streams, so they have to be
    // set before insertFileData.
    model.setValue("DVDSupport", dvd);
    model.setValue("BluraySupport", bluray);
    MainTabMediator mediator(nullptr, &model);
    auto tree = fileTree(path);
    const QList<ContainerNode *> containers = mediator.insertFileData(tree.get());
    QCOMPARE(containers.size(), 1);
    std::unique_ptr<ContainerNode> container(containers.first());
    QCOMPARE(container->type(), type);
    const QList<StreamNode *> subtitles = container->subtitleStreams();
    QCOMPARE(subtitles.size(), 2);
    QCOMPARE(subtitles.at(0)->getValue("PlaylistItems"), playlistItems);
    // The second entry names no codec; its default depends on the mode.
    QCOMPARE(subtitles.at(1)->getValue("Typ"), defaultTyp);
    // The default track id counts for Matroska inputs only.
    QCOMPARE(subtitles.at(1)->getValue("default"), defaultFlag);
}

void TestMainTabQueue::subtitleFlagsPerStream_data()
{
    QTest::addColumn<QString>("path");
    // A null string and an empty one mean different things here: null leaves the stream nodes out
    // of the tree, while an empty string would add them with nothing listed.
    QTest::addColumn<QString>("defaultStreams"); // null: ffprobe read nothing
    // The mp4 row uses "10" on purpose. Stream numbers have to be compared as whole numbers, so
    // "10" marks neither stream 1 nor stream 0 as forced. In "0,1,3" both subtitles are found and
    // the 3 matches none.
    QTest::addColumn<QString>("forcedStreams");
    QTest::addColumn<QStringList>("defaults");
    QTest::addColumn<QStringList>("forced");
    // The Matroska track ids count for nothing outside Matroska.
    QTest::newRow("mp4") << "/in/film.mp4" << "0,1,3" << "10" << QStringList{"true", "true"}
                         << QStringList{"false", "false"};
    QTest::newRow("mp4 without ffprobe's reading") << "/in/film.mp4" << QString() << QString()
                                                   << QStringList{"false", "false"} << QStringList{"false", "false"};
    // Matroska too takes each stream's own flags, over mkvmerge's one
    // default and one forced track; without them it keeps mkvmerge's.
    QTest::newRow("Matroska") << "/in/film.mkv" << "0" << "1" << QStringList{"true", "false"}
                              << QStringList{"false", "true"};
    // Without the stream lists the track ids from the tree decide: default 7 gives false, true and
    // forced 6 gives true, false. The Matroska row above expects exactly the opposite, so the two
    // sources of flags cannot be mixed up unnoticed.
    QTest::newRow("Matroska without ffprobe's reading") << "/in/film.mkv" << QString() << QString()
                                                        << QStringList{"false", "true"} << QStringList{"true", "false"};
}

// A subtitle's default and forced flags are those ffprobe read for its
// stream, and so is its name, found by its stream number.
void TestMainTabQueue::subtitleFlagsPerStream()
{
    QFETCH(QString, path);
    QFETCH(QString, defaultStreams);
    QFETCH(QString, forcedStreams);
    QFETCH(QStringList, defaults);
    QFETCH(QStringList, forced);
    MainTabModel model;
    MainTabMediator mediator(nullptr, &model);
    auto tree = fileTree(path);
    DataNode *input = tree->findChild<DataNode *>(QStringLiteral("Input"));
    QVERIFY(input);
    // The three nodes are added together or not at all, which is how the tree looks with and
    // without ffprobe's reading.
    if (!defaultStreams.isNull()) {
        node(QStringLiteral("defaultStreams"), defaultStreams, input);
        node(QStringLiteral("forcedStreams"), forcedStreams, input);
        // The number in the node's name is the stream number, so this title belongs to the second
        // subtitle. The quotes and the ampersand check that the text arrives unchanged.
        node(QStringLiteral("streamTitle_1"), QStringLiteral("Signs \"&\" songs"), input);
    }
    const QList<ContainerNode *> containers = mediator.insertFileData(tree.get());
    QCOMPARE(containers.size(), 1);
    std::unique_ptr<ContainerNode> container(containers.first());
    const QList<StreamNode *> subtitles = container->subtitleStreams();
    // These are the numbers the stream lists and the titles are matched against, not the track ids
    // 6 and 7.
    QCOMPARE(valuesOf(subtitles, "SubtitleOrder"), QStringList({"0", "1"}));
    QCOMPARE(valuesOf(subtitles, "default"), defaults);
    QCOMPARE(valuesOf(subtitles, "forced"), forced);
    QCOMPARE(valuesOf(subtitles, "Track name"),
             defaultStreams.isNull() ? QStringList({"", ""}) : QStringList({"", "Signs \"&\" songs"}));
}

void TestMainTabQueue::dvdTreeGivesOneSourcePerUsableTitle()
{
    MainTabModel model;
    MainTabMediator mediator(nullptr, &model);
    // The DVD tree has another shape than the file tree: the titles hang below "Titles" next to
    // "Input", and each title holds its own video, audio and subtitle nodes.
    auto root = std::make_unique<DataNode>(QStringLiteral("Root"), QStringLiteral("DVD Structure Information"));
    node(QStringLiteral("Input"), QStringLiteral("/dvd/FILM/VIDEO_TS"), root.get());
    DataNode *titles = node(QStringLiteral("Titles"), QString(), root.get());
    // The lengths come in three notations: a time with milliseconds, plain seconds, and a time
    // without milliseconds. Each has to be understood when the length is checked against one
    // second.
    dvdTitle(titles, 1, QStringLiteral("01:30:00.000"));
    dvdTitle(titles, 2, QStringLiteral("0.5"));   // a dummy title
    dvdTitle(titles, 3, QStringLiteral("95"));
    dvdTitle(titles, 4, QString());                // no length
    dvdTitle(titles, 5, QStringLiteral("00:00:12"));

    MessageRecorder messages;
    const QList<ContainerNode *> containers = mediator.insertDvdTitles(root.get());
    // The containers are taken over before the first check, so a failing QCOMPARE cannot leak
    // them. The plain pointers in the list stay valid as long as this vector lives.
    std::vector<std::unique_ptr<ContainerNode>> owned;
    for (ContainerNode *container : containers)
        owned.emplace_back(container);

    QCOMPARE(containers.size(), 3);
    QStringList inputs;
    QList<int> indexes;
    for (const ContainerNode *container : containers) {
        inputs << container->input();
        indexes << container->index();
        // The count covers all five titles of the disc, including the two that were skipped, so it
        // is not the size of the returned list.
        QCOMPARE(container->sourceCount(), 5);
        QCOMPARE(container->type(), QStringLiteral("DVD"));
        QCOMPARE(container->source(), QStringLiteral("/dvd/FILM/VIDEO_TS"));
    }
    QCOMPARE(inputs, QStringList({"Title_1", "Title_3", "Title_5"}));
    // The index is the title's place among all titles. Skipping titles 2 and 4 leaves gaps, 0, 2,
    // 4, instead of numbering the rest anew.
    QCOMPARE(indexes, QList<int>({0, 2, 4}));
    const QStringList infos = messages.texts(INFO);
    QCOMPARE(infos.size(), 2);
    // One notice for each skipped title, in tree order: title 2 with 0.5 seconds comes before
    // title 4 without a length.
    QVERIFY(infos.at(0).startsWith("Found length < 1s for title: "));
    QVERIFY(infos.at(1).startsWith("Found no Length info for title: "));

    const ContainerNode *first = containers.first();
    const QList<StreamNode *> video = first->videoStreams();
    QCOMPARE(video.size(), 1);
    QCOMPARE(video.first()->titleName(), QStringLiteral("Title_1"));
    QCOMPARE(video.first()->getValue("Title"), QStringLiteral("Title_1"));
    QCOMPARE(video.first()->getValue("Selection length"), QStringLiteral("01:30:00.000"));
    QCOMPARE(video.first()->getValue("DVDInput"), QStringLiteral("true"));
    // The count is per title, so it is 1 although the disc holds five video nodes.
    QCOMPARE(video.first()->getValue("Video stream count"), QStringLiteral("1"));
    QCOMPARE(video.first()->getValue("VTS VIDEO DATA"), QStringLiteral("VTS_01"));

    // Audio without a bit rate is no stream; the others keep their order.
    const QList<StreamNode *> audio = first->audioStreams();
    QCOMPARE(valuesOf(audio, "Language"), QStringList({"en", "de"}));
    QCOMPARE(valuesOf(audio, "Raw Audio"), QStringList({"true", "true"}));
    const QList<StreamNode *> subtitles = first->subtitleStreams();
    // DVDSupport is not set in this model; the codec follows from the DVD tree itself.
    QCOMPARE(valuesOf(subtitles, "Typ"), QStringList({"S_VOBSUB"}));
    // Each warning once, the last node's first.
    QCOMPARE(first->warnings(), QStringLiteral("cell gap ### angle"));
}

// An empty input path stops the DVD reading even though a usable title of 100 seconds is present,
// and a file tree without an Input node gives an empty list too.
void TestMainTabQueue::dvdTreeWithoutInputGivesNothing()
{
    MainTabModel model;
    MainTabMediator mediator(nullptr, &model);
    DataNode root(QStringLiteral("Root"), QStringLiteral("DVD Structure Information"));
    node(QStringLiteral("Input"), QString(), &root);
    dvdTitle(node(QStringLiteral("Titles"), QString(), &root), 1, QStringLiteral("100"));
    QVERIFY(mediator.insertDvdTitles(&root).isEmpty());
    DataNode fileRoot(QStringLiteral("Root"), QStringLiteral("BaseDataNode"));
    QVERIFY(mediator.insertFileData(&fileRoot).isEmpty());
}

// ------------------------------------------------------------ chapter times

void TestMainTabQueue::chapterTimes_data()
{
    QTest::addColumn<int>("videoTitle");
    QTest::addColumn<int>("chapter");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");

    // A chapter's end is the start of the next one, so chapter 1 ends at 00:05:00.000.
    QTest::newRow("first") << 1 << 1 << "00:00:00.000" << "00:05:00.000";
    QTest::newRow("third") << 1 << 3 << "00:10:00.000" << "00:15:00.000";
    // The last chapter ends where the stream ends, as a time text.
    QTest::newRow("last") << 1 << 4 << "00:15:00.000" << "00:20:00";
    // The stream's end counts as the end of chapter 4 only; past the count there is neither a
    // start nor an end.
    QTest::newRow("beyond the last") << 1 << 5 << "" << "";
    // Chapter 0 has no start, but the chapter after it is chapter 1, whose start is given as its
    // end.
    QTest::newRow("chapter 0") << 1 << 0 << "" << "00:00:00.000";
    // A video choice the source does not have: no stream, no time.
    QTest::newRow("stale video choice") << 2 << 2 << "" << "";
}

void TestMainTabQueue::chapterTimes()
{
    QFETCH(int, videoTitle);
    QFETCH(int, chapter);
    QFETCH(QString, start);
    QFETCH(QString, end);

    MainTabModel model;
    MainTabMediator mediator(nullptr, &model);
    ContainerNode container;
    // Made without a parent, since setData hands the node over to the stream below.
    auto *info = new DataNode(QStringLiteral("VideoID"), QStringLiteral("0"));
    // 1200 seconds are 20 minutes. Chapter starts are passed on as they stand in the list, with
    // milliseconds, while this number is turned into a time text and so appears as "00:20:00".
    node(QStringLiteral("Length"), QStringLiteral("1200"), info);
    node(QStringLiteral("Chapter count"), QStringLiteral("4"), info);
    node(QStringLiteral("chapters"), chapterList, info);
    auto *stream = new StreamNode(&container, QStringLiteral("/media/film.mkv"));
    stream->setData(QStringLiteral("Video"), info);
    container.addStream(stream);

    // The range is widened before the value is set, so that choice 2 lies within it although the
    // container holds a single stream.
    model.setMaximum("currentVideoTitle", 2);
    model.setValue("currentVideoTitle", videoTitle);
    QCOMPARE(mediator.chapterStartTime(&container, chapter), start);
    QCOMPARE(mediator.chapterEndTime(&container, chapter), end);
    // Without a container the answer is an empty text, whichever chapter is asked for.
    QCOMPARE(mediator.chapterEndTime(nullptr, chapter), QString());
}

void TestMainTabQueue::chapterSelection_data()
{
    QTest::addColumn<int>("chapterCount");
    QTest::addColumn<QString>("length");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("selectionStart");
    QTest::addColumn<QString>("selectionEnd");
    QTest::addColumn<QString>("selectionLength");
    QTest::addColumn<int>("lastAfter");

    // The range starts with chapter 2 at 300 seconds and ends where chapter 4 starts, at 900
    // seconds, which gives the length of 600.
    QTest::newRow("chapters 2 to 3") << 4 << "1200" << 2 << 3 << "2-3" << "00:05:00.000" << "00:15:00.000" << "600"
                                     << 3;
    // The end is cut down to the chapter count: 7 becomes 4, both in the stream's selection and in
    // the model. The end text then comes from the stream length, not from a chapter.
    QTest::newRow("end beyond the count") << 4 << "1200" << 1 << 7 << "1-4" << "00:00:00.000" << "00:20:00"
                                          << "1200" << 4;
    // Without chapters the selection is "0-0" and covers the whole stream. 95 seconds become
    // 00:01:35 as end text, and the model's last chapter stays as it was.
    QTest::newRow("no chapters, length in seconds") << 0 << "95" << 1 << 1 << "0-0" << "00:00:00" << "00:01:35"
                                                    << "95" << 1;
    // A length that already is a time is kept as the end text, while the selection length is
    // converted to seconds, here 60.
    QTest::newRow("no chapters, length as time") << 0 << "00:01:00.000" << 1 << 1 << "0-0" << "00:00:00"
                                                 << "00:01:00.000" << "60" << 1;
}

void TestMainTabQueue::chapterSelection()
{
    QFETCH(int, chapterCount);
    QFETCH(QString, length);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QString, selection);
    QFETCH(QString, selectionStart);
    QFETCH(QString, selectionEnd);
    QFETCH(QString, selectionLength);
    QFETCH(int, lastAfter);

    MainTabModel model;
    MainTabMediator mediator(nullptr, &model);
    ContainerNode container;
    auto *info = new DataNode(QStringLiteral("VideoID"), QStringLiteral("0"));
    node(QStringLiteral("Length"), length, info);
    // Without chapters both nodes are missing, instead of a count of 0 with an empty list.
    if (chapterCount) {
        node(QStringLiteral("Chapter count"), QString::number(chapterCount), info);
        node(QStringLiteral("chapters"), chapterList, info);
    }
    auto *stream = new StreamNode(&container, QStringLiteral("/media/film.mkv"));
    stream->setData(QStringLiteral("Video"), info);
    container.addStream(stream);
    model.setValue("currentChapterEnd", last);
    model.setValue("currentChapterStart", first);

    // The signal tells the chapter tab of a new range, so it has to come once for a change and not
    // at all when the same range is adjusted again.
    QSignalSpy checks(&mediator, &MainTabMediator::checkChapters);
    mediator.adjustChapterSelection(&container);
    QCOMPARE(stream->getValue("Chapter selection"), selection);
    QCOMPARE(model.getString("selectionStart"), selectionStart);
    QCOMPARE(model.getString("selectionEnd"), selectionEnd);
    // Always plain seconds, even where the length was given as a time, so this value and the end
    // text may differ in notation.
    QCOMPARE(stream->getValue("Selection length"), selectionLength);
    QCOMPARE(model.getInt("currentChapterEnd"), lastAfter);
    QCOMPARE(checks.count(), 1);
    // The same range again: the chapter tab is not asked again.
    mediator.adjustChapterSelection(&container);
    QCOMPARE(checks.count(), 1);

    // A video choice the source lacks, or no source: the placeholders.
    model.setValue("currentVideoTitle", 2);
    mediator.adjustChapterSelection(&container);
    QCOMPARE(model.getString("selectionStart"), MainTabModel::selectionStartPlaceholder());
    QCOMPARE(model.getString("selectionEnd"), MainTabModel::selectionEndPlaceholder());
    model.setValue("currentVideoTitle", 1);
    // Going back to the valid choice first fills in real times again. Otherwise the placeholder
    // checked after the next call could simply be left over from the stale choice.
    mediator.adjustChapterSelection(&container);
    mediator.adjustChapterSelection(nullptr);
    QCOMPARE(model.getString("selectionEnd"), MainTabModel::selectionEndPlaceholder());
}

void TestMainTabQueue::streamChoices()
{
    MainTabModel model;
    MainTabMediator mediator(nullptr, &model);
    auto tree = fileTree(QStringLiteral("/media/in/film.mkv"));
    std::unique_ptr<ContainerNode> container(mediator.insertFileData(tree.get()).first());

    QSignalSpy audio(&mediator, &MainTabMediator::selectAudiostream);
    mediator.setCurrentAudioContainer(container.get());
    // The labels count from 1 and follow the order of the streams, followed by the language.
    QCOMPARE(model.getElements("currentAudioTitle"),
             QStringList({"1 - English", "2 - German", "3 - French"}));
    // The signal carries the label of the first stream, so the view can select the entry by its
    // text.
    QCOMPARE(audio.last().first().toString(), QStringLiteral("1 - English"));

    QSignalSpy subtitle(&mediator, &MainTabMediator::selectSubtitle);
    mediator.setCurrentSubtitleContainer(container.get());
    QCOMPARE(model.getElements("currentSubtitleTitle"), QStringList({"1 - eng", "2 - und"}));
    QCOMPARE(model.getString("currentSubtitleTitle"), QStringLiteral("1 - eng"));
    // Subtitle support is switched on by a source that has subtitles, and a later source without
    // any does not switch it off again.
    QVERIFY(model.getBool("subtitleSupport"));
    QVERIFY(model.isEnabled("subtitleInPreview"));
    QCOMPARE(subtitle.count(), 1);

    // A source without subtitles empties the choices and leaves the switch.
    ContainerNode empty;
    mediator.setCurrentSubtitleContainer(&empty);
    // (The list field keeps an empty list as one empty element.)
    QVERIFY(model.getElements("currentSubtitleTitle").join(QString()).isEmpty());
    QVERIFY(!model.isEnabled("subtitleInPreview"));
    QVERIFY(model.getBool("subtitleSupport"));
    // Still one emit, from the earlier container: with nothing to choose from, the view is not
    // asked to select anything.
    QCOMPARE(subtitle.count(), 1);

    // A source without video: its video is ignored and cannot be chosen.
    const QString chosen = model.getElements("videoHandling").value(1);
    // value(1) gives an empty string if the list is too short. The test needs a choice other than
    // "ignore", as the later restoring would otherwise show no difference.
    QVERIFY(!chosen.isEmpty() && chosen != QLatin1String("ignore"));
    model.setValue("videoHandling", chosen);
    model.setValue("input", "/media/in/sound.mka");
    mediator.setCurrentVideoInfos(false, 0);
    QCOMPARE(model.getString("videoHandling"), QStringLiteral("ignore"));
    QVERIFY(!model.isEnabled("videoHandling"));
    // A second source without video keeps what the user had chosen.
    mediator.setCurrentVideoInfos(false, 0);
    // The spy starts after the sources without video, so it counts only what happens from the next
    // source with video on.
    QSignalSpy video(&mediator, &MainTabMediator::selectVideostream);
    // The next source with video is handled as the user had chosen.
    model.setValue("input", "/media/in/clip.mkv");
    // The title is put to 1 by this call, and that change alone informs the view, so the signal is
    // not emitted in addition.
    mediator.setCurrentVideoInfos(true, 2);
    QVERIFY(model.isEnabled("videoHandling"));
    QCOMPARE(model.getString("videoHandling"), chosen);
    QCOMPARE(model.getMaximum("currentVideoTitle"), 2.0);
    QCOMPARE(model.getInt("currentVideoTitle"), 1);
    // Already on the first stream: the view is told to show it.
    QCOMPARE(video.count(), 0);
    // The title is already 1 and setting it again would change nothing, so the mediator sends the
    // signal itself. Its argument counts from 0, while the model's title counts from 1.
    mediator.setCurrentVideoInfos(true, 2);
    QCOMPARE(video.count(), 1);
    QCOMPARE(video.last().first().toInt(), 0);
    // A user who chose "ignore" for a source with video keeps it.
    model.setValue("videoHandling", "ignore");
    // The earlier choice is brought back only after a source without video had forced "ignore".
    // Here the source before had video, so "ignore" is the user's own choice and stays.
    mediator.setCurrentVideoInfos(true, 2);
    QCOMPARE(model.getString("videoHandling"), QStringLiteral("ignore"));
}

// ------------------------------------------------------------ output dialog

void TestMainTabQueue::outputDialog_data()
{
    QTest::addColumn<QString>("container");
    QTest::addColumn<bool>("structure");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("folder");

    // The pattern of the default container comes first in the filter, and the other extensions
    // follow.
    QTest::newRow("mkv") << "mkv" << false << "" << "Output (*.mkv *.webm *.mp4 *.mov *.m2ts *.raw *.264)"
                         << "/fallback";
    // With a disc structure *.m2ts moves to the front, ahead of the default container, and the
    // rest keep the order of the mkv row.
    QTest::newRow("structure beats mkv") << "mkv" << true << "" << "Output (*.m2ts *.mkv *.webm *.mp4 *.mov *.raw *.264)"
                                         << "/fallback";
    // The order after the first pattern is not fixed: for avi, mov and mp4 come before mkv, and
    // *.264 is missing.
    QTest::newRow("avi has no 264") << "avi" << false << "" << "Output (*.avi *.mov *.mp4 *.mkv *.webm *.m2ts *.raw)"
                                    << "/fallback";
    // An output that is already set decides the start folder; the folder handed to setOutputFile
    // is used only while the output is empty.
    QTest::newRow("folder of the output") << "mp4" << false << "/video/out/film.mp4"
                                          << "Output (*.mp4 *.mov *.mkv *.webm *.m2ts *.raw *.264)" << "/video/out";
}

void TestMainTabQueue::outputDialog()
{
    QFETCH(QString, container);
    QFETCH(bool, structure);
    QFETCH(QString, output);
    QFETCH(QString, filter);
    QFETCH(QString, folder);

    MainTabModel model;
    model.setValue("defaultContainer", container);
    model.setValue("generateStructure", structure);
    model.setValue("output", output);
    MainTabMediator mediator(nullptr, &model);
    // The path has a space in both the folder and the file name, so cutting it at spaces anywhere
    // on the way to the model would show.
    const QString chosen = m_dir.filePath(QStringLiteral("chosen dir/new film.mkv"));
    // The answer has to be waiting before setOutputFile is called, as the presenter replies during
    // that call.
    m_presenter.fileAnswers << chosen;
    mediator.setOutputFile(nullptr, QStringLiteral("/fallback"));

    QCOMPARE(m_presenter.count(RecordingPresenter::Kind::SaveFileName), 1);
    const RecordingPresenter::Request request = m_presenter.requests.last();
    QCOMPARE(request.title, QStringLiteral("Set output file"));
    QCOMPARE(request.filter, filter);
    // For a save dialog the request's text is the folder it opens in.
    QCOMPARE(request.text, folder);
    // The path as chosen, with its own separators.
    QCOMPARE(model.getString("output"), chosen);
}

void TestMainTabQueue::cancelledOutputDialogKeepsTheOutput()
{
    MainTabModel model;
    model.setValue("output", "/video/out/film.mp4");
    MainTabMediator mediator(nullptr, &model);
    mediator.setOutputFile(nullptr, QStringLiteral("/fallback")); // no answer queued: cancelled
    // Shows that the dialog was really asked for; without this the unchanged output below would
    // also pass if nothing had happened at all.
    QCOMPARE(m_presenter.count(RecordingPresenter::Kind::SaveFileName), 1);
    QCOMPARE(model.getString("output"), QStringLiteral("/video/out/film.mp4"));
}

// ------------------------------------------------------------------ queueing

void TestMainTabQueue::queueEachTitle()
{
    MainTabModel model;
    MainTabMediator mediator(nullptr, &model);
    model.setValue("defaultOutputDir", m_dir.path());
    // DVD mode together with generateTitleInfo makes the names "Title_N"; the input path is the
    // same for all titles and could not tell the files apart.
    model.setValue("DVDSupport", true);
    model.setValue("input", "/dvd/FILM/VIDEO_TS");
    model.setValue("generateTitleInfo", true);
    model.setMaximum("currentSourceTitle", 3);
    // The start value is neither the first nor the last title, so the check for it after the run
    // cannot pass by accident.
    model.setValue("currentSourceTitle", 2);

    JobRecorder recorder(model);
    // The direct connection makes record() run inside each emit, while the model still holds that
    // step's values. Run later, it would see title 2 three times.
    connect(&mediator, &MainTabMediator::addJobToQueue, &recorder, &JobRecorder::record, Qt::DirectConnection);
    MessageRecorder messages;
    mediator.encodeAllTitles();

    QCOMPARE(recorder.jobs.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(recorder.jobs.at(i).source, i + 1);
        QCOMPARE(recorder.jobs.at(i).output, QDir(m_dir.path()).filePath(QStringLiteral("Title_%1.mp4").arg(i + 1)));
    }
    QCOMPARE(model.getInt("currentSourceTitle"), 2);
    // The name is made anew for the restored title, so the output matches the selected source and
    // not the last one queued.
    QCOMPARE(model.getString("output"), QDir(m_dir.path()).filePath(QStringLiteral("Title_2.mp4")));
    // Name generation was off before the run and stays on afterwards. With one fixed name the
    // three jobs would all write to the same file.
    QVERIFY(model.getBool("generateOutputName"));
    QCOMPARE(messages.texts(POPUP), QStringList{"Output name generation was enabled to avoid name collisions."});

    // Already generating names: no second notice; a range of its own.
    recorder.jobs.clear();
    MessageRecorder again;
    // The arguments are the first title, the last title and the title to go back to. The last one
    // is 1 here, so the model returns to 1 and not to the 2 it had before.
    mediator.encodeEachTitle(2, 3, 1);
    QCOMPARE(recorder.jobs.size(), 2);
    QCOMPARE(recorder.jobs.at(0).source, 2);
    QCOMPARE(recorder.jobs.at(1).source, 3);
    QCOMPARE(model.getInt("currentSourceTitle"), 1);
    // The second recorder sees only this run, so the notice from the first run does not disturb
    // the check.
    QVERIFY(again.texts(POPUP).isEmpty());
}

// The steps have an order: the stream with its chapters goes into the container first, then the
// model learns of the source, then the range is chosen, and adjustChapterSelection finally derives
// the time texts and cut times from both.
void TestMainTabQueue::selectChapters(MainTabModel &model, MainTabMediator &mediator, ContainerNode &container,
                                      int first, int last)
{
    auto *info = new DataNode(QStringLiteral("VideoID"), QStringLiteral("0"));
    node(QStringLiteral("Length"), QStringLiteral("1200"), info);
    node(QStringLiteral("Chapter count"), QStringLiteral("4"), info);
    node(QStringLiteral("chapters"), chapterList, info);
    auto *stream = new StreamNode(&container, QStringLiteral("/media/film.mkv"));
    stream->setData(QStringLiteral("Video"), info);
    container.addStream(stream);

    model.setValue("defaultOutputDir", m_dir.path());
    model.setValue("input", "/media/film.mkv");
    // Puts the chapter range into generated names, for example "film_2-4.mp4", which keeps the
    // files of single chapters apart.
    model.setValue("generateChapterInfo", true);
    mediator.setCurrentChapterInfos(true, stream);
    mediator.setCurrentVideoInfos(true, 1);
    model.setValue("currentChapterStart", first);
    model.setValue("currentChapterEnd", last);
    mediator.adjustChapterSelection(&container);
}

void TestMainTabQueue::queueEachChapter()
{
    MainTabModel model;
    MainTabMediator mediator(nullptr, &model);
    ContainerNode container;
    selectChapters(model, mediator, container, 2, 4);
    QCOMPARE(model.getString("selectionStart"), QStringLiteral("00:05:00.000"));
    QCOMPARE(model.getString("selectionEnd"), QStringLiteral("00:20:00"));
    // The time texts are mirrored as seconds: 5 minutes are 300 and 20 minutes are 1200.
    QCOMPARE(model.getDouble("cutStartTime"), 300.0);
    QCOMPARE(model.getDouble("cutEndTime"), 1200.0);

    JobRecorder recorder(model);
    connect(&mediator, &MainTabMediator::addJobToQueue, &recorder, &JobRecorder::record, Qt::DirectConnection);
    // The container is handed in because the chapter times of each step are looked up in its
    // stream.
    mediator.encodeEachChapter(&container);

    // A generated name is the input's base name, the chapter range and the extension, joined in
    // the output folder.
    const auto name = [this](const QString &chapters) {
        return QDir(m_dir.path()).filePath(QStringLiteral("film_%1.mp4").arg(chapters));
    };
    QCOMPARE(recorder.jobs.size(), 3);
    const QStringList starts{"00:05:00.000", "00:10:00.000", "00:15:00.000"};
    // The last end has no milliseconds, as it is made from the stream's length and not taken from
    // the chapter list.
    const QStringList ends{"00:10:00.000", "00:15:00.000", "00:20:00"};
    for (int i = 0; i < 3; ++i) {
        const QueuedJob &job = recorder.jobs.at(i);
        // The selection starts at chapter 2, so job 0 is chapter 2 and job 2 is chapter 4.
        const int chapter = i + 2;
        QCOMPARE(job.chapterStart, chapter);
        QCOMPARE(job.chapterEnd, chapter);
        QCOMPARE(job.selectionStart, starts.at(i));
        QCOMPARE(job.selectionEnd, ends.at(i));
        // Chapters are 300 seconds apart: job 0 runs from 300 to 600 and job 2 from 900 to 1200.
        QCOMPARE(job.cutStart, 300.0 * (i + 1));
        // The last chapter ends at the stream's end, never before its start.
        QCOMPARE(job.cutEnd, 300.0 * (i + 2));
        // One arg() call replaces both places marked %1, so chapter 2 gives "2-2": a single
        // chapter is still written as a range.
        QCOMPARE(job.output, name(QStringLiteral("%1-%1").arg(chapter)));
    }

    // Everything stepped is back.
    QCOMPARE(model.getInt("currentChapterStart"), 2);
    QCOMPARE(model.getInt("currentChapterEnd"), 4);
    QCOMPARE(model.getString("selectionStart"), QStringLiteral("00:05:00.000"));
    QCOMPARE(model.getString("selectionEnd"), QStringLiteral("00:20:00"));
    QCOMPARE(model.getDouble("cutStartTime"), 300.0);
    QCOMPARE(model.getDouble("cutEndTime"), 1200.0);
    // The output name too is made again for the full range once the last job is out.
    QCOMPARE(model.getString("output"), name(QStringLiteral("2-4")));
}

void TestMainTabQueue::queueChaptersRefusedWithSubtitlePassthrough()
{
    MainTabModel model;
    MainTabMediator mediator(nullptr, &model);
    ContainerNode container;
    selectChapters(model, mediator, container, 1, 4);
    model.setValue("autoAddAllSubtitle", true);
    JobRecorder recorder(model);
    connect(&mediator, &MainTabMediator::addJobToQueue, &recorder, &JobRecorder::record, Qt::DirectConnection);
    MessageRecorder messages;
    mediator.encodeEachChapter(&container);
    // The refusal covers the whole run, so there is no first job that would have to be taken back.
    QVERIFY(recorder.jobs.isEmpty());
    const QStringList popups = messages.texts(POPUP);
    QCOMPARE(popups.size(), 2);
    // Only the last popup is compared in full. The text names the setting that is in the way and
    // what to press afterwards, so a renamed setting or button needs a change here as well.
    QCOMPARE(popups.last(),
             QStringLiteral("\"Chapters\" can't queue one job per chapter while subtitles are passed through.\r\n"
                            "Untick Config → Automation → Passthrough streams → Subtitle, then press \"Chapters\" "
                            "on the Main tab again."));
    // Name generation is on after the call even though nothing was queued, while the chapter range
    // below is as the user left it.
    QVERIFY(model.getBool("generateOutputName"));
    QCOMPARE(model.getInt("currentChapterStart"), 1);
    QCOMPARE(model.getInt("currentChapterEnd"), 4);
}

void TestMainTabQueue::queuedOutputsAreNamedEachInTheLog_data()
{
    QTest::addColumn<QString>("output"); // the main tab's output text
    QTest::addColumn<QString>("named");  // how the log line ends
    QTest::newRow("one") << "/m/out/a.webm" << ", output /m/out/a.webm";
    // Several outputs travel in one text joined by " :*: ". The log splits them, writes "outputs"
    // instead of "output" and puts "; " in between; the space inside "c d.webm" must not split
    // that name.
    QTest::newRow("three inputs") << "/m/out/a.webm :*: /m/out/b.webm :*: /m/out/c d.webm"
                                  << ", outputs /m/out/a.webm; /m/out/b.webm; /m/out/c d.webm";
    // An empty output gets words of its own, not the word "output" with nothing after it.
    QTest::newRow("none") << "" << ", no output file chosen yet";
}

// The log's line of an Add to Queue names each output as the user's file,
// never the joined text the outputs of several inputs travel in.
void TestMainTabQueue::queuedOutputsAreNamedEachInTheLog()
{
    QFETCH(QString, output);
    QFETCH(QString, named);
    QTime startTime = QTime::currentTime();
    VidraxMainWindow window(nullptr, startTime);
    // The tabs are set up before the test reaches for the input tab's model and signals.
    window.initTabs();
    window.mainTabModel()->setValue("output", output);
    MessageRecorder messages;
    // Emitting the tab's signal directly has the effect of its add-to-queue button, without
    // needing a click on the shown window.
    emit window.mainTab()->addJobToQueue();
    const QStringList queued = messages.texts(LOG).filter(QStringLiteral("Queueing a job: "));
    QCOMPARE(queued.size(), 1);
    // endsWith leaves the front of the line open, which describes the rest of the job. On failure
    // the whole line is printed.
    QVERIFY2(queued.first().endsWith(named), qPrintable(queued.first()));
    QVERIFY2(!queued.first().contains(QLatin1String(":*:")), qPrintable(queued.first()));
}

// Uses the real window instead of JobRecorder, so it covers the connections the window makes
// itself, and reads the result from the log lines of its job handler.
void TestMainTabQueue::mainWindowTakesEachStepBeforeTheNext()
{
    QTime startTime = QTime::currentTime();
    VidraxMainWindow window(nullptr, startTime);
    window.initTabs();
    MainTabModel &model = *window.mainTabModel();
    // The largest title is set first, so that title 3 lies within the range when it is chosen.
    model.setMaximum("currentSourceTitle", 3);
    model.setValue("currentSourceTitle", 3);

    // The window's job handler runs inside each emit, with that step's values.
    MessageRecorder messages;
    // Queues titles 1 and 2 and goes back to 3. As the title to return to lies outside the range,
    // a handler that ran too late would log source 3 and be noticed.
    window.mainTabMediator()->encodeEachTitle(1, 2, 3);
    const QStringList queued = messages.texts(LOG).filter(QStringLiteral("Queueing a job: source "));
    QCOMPARE(queued.size(), 2);
    QVERIFY2(queued.at(0).startsWith("Queueing a job: source 1,"), qPrintable(queued.at(0)));
    QVERIFY2(queued.at(1).startsWith("Queueing a job: source 2,"), qPrintable(queued.at(1)));
    QCOMPARE(model.getInt("currentSourceTitle"), 3);
    // The tab's own add-to-queue button reaches the same handler.
    emit window.mainTab()->addJobToQueue();
    // The recorder has been running since before the first run, but neither of its two steps was
    // source 3, so a single match must come from this emit.
    QCOMPARE(messages.texts(LOG).filter(QStringLiteral("Queueing a job: source 3,")).size(), 1);

    // The visible areas follow the input tab's handling.
    MainWindowModel &areas = *window.mainWindowModel();
    QVERIFY(areas.getBool("x264"));
    model.setValue("videoHandling", "x265");
    model.setValue("audioHandling", "custom");
    // No events are processed in between, so the visible areas have to follow the handling at
    // once.
    QVERIFY(!areas.getBool("x264"));
    QVERIFY(areas.getBool("x265"));
    QVERIFY(areas.getBool("Audio"));

    // A structure written for Blu-ray restricts x264; another hardware target
    // there switches the structure off again.
    model.setValue("videoHandling", "x264");
    model.setValue("generateStructure", true);
    VidraxModel &x264 = *window.x264SettingsModel();
    // The restriction reaches the x264 model directly; only the way back, from x264 to the tab,
    // goes through the event loop.
    QCOMPARE(x264.getString("hardwareValue"), QStringLiteral("Blu-ray/AVCHD"));
    // (x264's notices reach the tab from the event loop.)
    QCoreApplication::processEvents();
    QVERIFY(model.getBool("generateStructure"));
    // Any answer to the first change has been delivered by now, so what follows comes from this
    // new target alone.
    x264.setValue("hardwareValue", "DXVA");
    // Without this the check below would still read the old value, because the notice of the
    // changed target would be waiting in the event loop.
    QCoreApplication::processEvents();
    QVERIFY(!model.getBool("generateStructure"));
}

// Supplies main() with an application object, which the window tests need. Both classes with
// Q_OBJECT are declared in this source file, so the moc output has to be included at its end.
QTEST_MAIN(TestMainTabQueue)
#include "tst_maintabqueue.moc"
