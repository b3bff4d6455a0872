// The simple mode's container tree offscreen, on small hand-built input
// trees: the rows a container gets, the facts of each stream, the handling
// boxes and where their choices come from.

#include "core/inputtree/ContainerNode.h"
#include "core/inputtree/DataNode.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/MessageText.h"
#include "gui/simplemode/VdxContainerTreeWidget.h"
#include "platform/Paths.h"
#include "support/MessageRecorder.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTreeWidgetItem>
#include <QtTest>

#include <memory>

namespace {

using Values = QList<QPair<QString, QString>>;

// In column order and compared as a whole with rowTexts, so a changed word, a moved column or a
// different number of columns fails the test.
const QStringList treeVideoLabels{"Video handling", "Format", "Scan typ", "Bit rate", "Resolution",
                                  "PAR", "Frame rate", "Frame count", "Stretch"};
// Audio has one fact fewer than video. The empty eighth entry keeps Stretch in the last column for
// both kinds of row.
const QStringList treeAudioLabels{"Audio handling", "Format", "Channel Count", "Sample rate", "Language",
                                  "Video delay", "Length", "", "Stretch"};

// A container as the input tab builds it; its streams are listed in the
// order given.
struct Input {
    // Without an input the source stands for both. A test passes its own input where the two must
    // differ, as for a second source with an input already listed. The container belongs to this
    // object, and the tree is handed a plain pointer to it.
    Input(const QString &type, const QString &source, const QString &input = QString())
        : container(std::make_unique<ContainerNode>())
    {
        container->setType(type);
        container->setSource(source);
        container->setInput(input.isEmpty() ? source : input);
    }

    // Adds one stream per entry and returns the object, so calls for video and audio can be
    // chained. The stretch applies to all streams of one call.
    Input &streams(const QString &type, const QList<Values> &streams, const QString &stretch = QString())
    {
        // The container files each stream in front of the earlier ones.
        for (int i = int(streams.size()) - 1; i >= 0; --i) {
            auto *stream = new StreamNode(container.get(), container->source());
            // The root carries the position in the given list, so the first video stream gets
            // VideoID with the value 0.
            auto *root = new DataNode(type + QLatin1String("ID"), QString::number(i));
            for (const auto &value : streams.at(i))
                new DataNode(value.first, value.second, root);
            stream->setData(type, root);
            stream->setStretch(stretch);
            // Handed over last, when type, facts and stretch are all set.
            container->addStream(stream);
        }
        return *this;
    }

    std::unique_ptr<ContainerNode> container;
};

// The blanks around Progressive are there to be trimmed: the row must show the word without them.
// Width and height end up in one cell, as 320x240.
const Values video{{"Format", "AVC"},         {"Interlacing", " Progressive "}, {"Bit rate", "1200"},
                   {"width", "320"},          {"height", "240"},                {"Aspect ratio", "4:3"},
                   {"Frame rate", "25.000"},  {"Frame count", "50"}};
// The two audio streams differ in format, channels, language and delay, so swapped rows are
// noticed. Sample rate and length are the same in both.
const Values english{{"Format", "AAC"},     {"Channels", "2"},   {"Sample rate", "48000"},
                     {"Language", "eng"},   {"Video delay", "0"}, {"Length", "2.000"}};
const Values german{{"Format", "AC-3"},    {"Channels", "6"},    {"Sample rate", "48000"},
                    {"Language", "ger"},   {"Video delay", "-40"}, {"Length", "2.000"}};

// Gives nine texts for any row, since a column without data yields an empty string. Expected lists
// therefore need an entry for each empty cell too.
QStringList rowTexts(const QTreeWidgetItem *row)
{
    QStringList texts;
    for (int column = 0; column < 9; ++column)
        texts << row->text(column);
    return texts;
}

// A null box gives an empty list, so a row without a box shows up as a failed comparison instead
// of a crash.
QStringList entries(const QComboBox *box)
{
    QStringList result;
    for (int i = 0; box && i < box->count(); ++i)
        result << box->itemText(i);
    return result;
}

void writeFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A failed check here marks the running test as failed but leaves only this helper; the caller
    // goes on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<profile/>");
}

// A settings folder with profiles of every kind the program stores.
void writeProfiles(const QString &settings)
{
    writeFile(settings + "/profiles/video/x264/a.xml");
    // The upper-case suffix is deliberate: b has to be offered just like a.
    writeFile(settings + "/profiles/video/vp8/b.XML");
    // Not a profile by its suffix, so notes must not turn up among the choices.
    writeFile(settings + "/profiles/video/xvid/notes.txt");
    // Neither hevc nor hq is among the expected video choices: the x265 and prores folders add
    // nothing to the simple mode's list.
    writeFile(settings + "/profiles/video/x265/hevc.xml");
    writeFile(settings + "/profiles/video/prores/hq.xml");
    writeFile(settings + "/profiles/audio/aac.xml");
}

} // namespace

// Works on the tree widget alone, without a main window. The usual path is to set the profile
// choices, build an Input with its streams, pass its container to addContainer, and then walk the
// rows: container, label row, stream row. That order matters, because a handling box is filled
// from the choices known when its row is made. Tests about refused input read the recorded
// messages as well.
class TestContainerTree : public QObject
{
    Q_OBJECT
private slots:
    void aContainerGetsItsRowsAndFacts();
    void label_data();
    void label();
    void aContainerIsListedOnceUntilTheTreeIsCleared();
    void missingFactsShowAsQuestionMarksOrNothing();
    void anAudioOnlyContainerHasNoVideoLabelRow();
    void aMissingStreamOrRowIsReported();
    void handlingChoicesComeFromTheProfileFolders_data();
    void handlingChoicesComeFromTheProfileFolders();
    void newChoicesReachOnlyRowsAddedLater();
    void theUsersChoiceStaysWithItsStream();
    void adaptColumnsResizesTheColumnsOfARange();
};

void TestContainerTree::aContainerGetsItsRowsAndFacts()
{
    VdxContainerTreeWidget tree;
    QCOMPARE(tree.columnCount(), 9);
    QCOMPARE(tree.headerItem()->text(0), QStringLiteral("Input and Handling"));
    // Before the first call of the profile setters there are no choices at all, not even
    // passthrough and ignore.
    QVERIFY(tree.videoChoices().isEmpty() && tree.audioChoices().isEmpty() && tree.shownInputs().isEmpty());
    // A folder that does not exist still leaves the two fixed choices, which the boxes below must
    // offer.
    tree.setVideoProfiles(QString("/nonexistent/settings"));
    tree.setAudioProfiles(QString("/nonexistent/settings"));

    Input input("File", "/media/movies/clip one.mkv");
    input.streams("Video", {video}, "25/24").streams("Audio", {english, german});
    tree.addContainer(input.container.get());

    QCOMPARE(tree.topLevelItemCount(), 1);
    QTreeWidgetItem *container = tree.topLevelItem(0);
    QCOMPARE(container->text(0), QStringLiteral("clip one.mkv"));
    QVERIFY(container->isFirstColumnSpanned());
    QVERIFY(container->isExpanded());
    QCOMPARE(tree.shownInputs(), QStringList{"/media/movies/clip one.mkv"});
    QCOMPARE(container->childCount(), 2);

    QTreeWidgetItem *videoLabel = container->child(0);
    QCOMPARE(rowTexts(videoLabel), treeVideoLabels);
    // Font and alignment belong to each cell of a tree item, not to the row, so every column is
    // checked.
    for (int column = 0; column < 9; ++column) {
        QCOMPARE(videoLabel->font(column).weight(), 75);
        // Tested as a bit, because the alignment value may carry a vertical flag as well.
        QVERIFY(videoLabel->textAlignment(column) & Qt::AlignHCenter);
    }
    QVERIFY(videoLabel->isExpanded());
    QCOMPARE(videoLabel->childCount(), 1);
    QTreeWidgetItem *videoRow = videoLabel->child(0);
    // The first text is empty because that column is the place of the handling box. This is also
    // why the alignment check below starts at column 1.
    QCOMPARE(rowTexts(videoRow), (QStringList{"", "AVC", "Progressive", "1200", "320x240", "4:3", "25.000", "50",
                                              "25/24"}));
    for (int column = 1; column < 9; ++column)
        QVERIFY(videoRow->textAlignment(column) & Qt::AlignHCenter);
    QComboBox *videoBox = tree.handlingBox(videoRow);
    QVERIFY(videoBox);
    QVERIFY(videoBox->autoFillBackground());
    QCOMPARE(entries(videoBox), (QStringList{"passthrough", "ignore"}));
    QCOMPARE(videoBox->currentText(), QStringLiteral("passthrough"));

    QTreeWidgetItem *audioLabel = container->child(1);
    QCOMPARE(rowTexts(audioLabel), treeAudioLabels);
    QCOMPARE(audioLabel->childCount(), 2);
    // In the container's order: the first audio stream first.
    QCOMPARE(rowTexts(audioLabel->child(0)),
             (QStringList{"", "AAC", "2", "48000", "eng", "0", "2.000", "", ""}));
    QCOMPARE(rowTexts(audioLabel->child(1)),
             (QStringList{"", "AC-3", "6", "48000", "ger", "-40", "2.000", "", ""}));
    QCOMPARE(entries(tree.handlingBox(audioLabel->child(1))), (QStringList{"passthrough", "ignore"}));
    // Label and container rows have no handling box, and asking for one gives null. Callers have
    // to expect that.
    QVERIFY(!tree.handlingBox(audioLabel));
    QVERIFY(!tree.handlingBox(container));
}

void TestContainerTree::label_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("label"); // empty: not listed

    QTest::newRow("file") << "File" << "/media/a b/clip.mkv" << "clip.mkv";
    QTest::newRow("quoted file") << "File" << "\"/media/clip.mp4\"" << "clip.mp4";
    // A playlist inside a disc folder is cut down to its file name, while the DVD source in the
    // next row is shown with its full path.
    QTest::newRow("playlist") << "Blu-ray" << "/disc/BDMV/PLAYLIST/00001.mpls" << "00001.mpls";
    QTest::newRow("dvd keeps its folder") << "DVD" << "/disc/VIDEO_TS" << "/disc/VIDEO_TS";
    QTest::newRow("folder ending in a separator") << "File" << "/media/some folder/" << "";
    // This path has no separator at its end, so it can be refused only by looking at the file
    // system. The row before it is refused although its folder need not exist.
    QTest::newRow("existing folder") << "File" << QDir::tempPath() << "";
    QTest::newRow("folder named like markup") << "File" << "/media/<b>bold</b> & co/" << "";
}

void TestContainerTree::label()
{
    QFETCH(QString, type);
    QFETCH(QString, source);
    QFETCH(QString, label);
    MessageRecorder messages;
    VdxContainerTreeWidget tree;
    // The input differs from the source in every row, so a label taken from the input would fail
    // here.
    Input input(type, source, "title 1");
    input.streams("Video", {video});
    tree.addContainer(input.container.get());
    // An empty label stands for a refused source: no row, no entry in shownInputs, and exactly one
    // popup that names the source.
    if (label.isEmpty()) {
        QCOMPARE(tree.topLevelItemCount(), 0);
        QVERIFY(tree.shownInputs().isEmpty());
        const QStringList popups = messages.texts(POPUP);
        QCOMPARE(popups.size(), 1);
        // Shown as written, whatever the box makes of markup.
        QCOMPARE(MessageText::plainText(popups.first()), QString("Ignored %1: it's no file!").arg(source));
        // Matters for the row with markup in its name: the popup's raw text must carry the tag in
        // escaped form. In the other rows there is no such tag to find.
        QVERIFY(!popups.first().contains("<b>bold"));
        return;
    }
    QCOMPARE(tree.topLevelItemCount(), 1);
    QCOMPARE(tree.topLevelItem(0)->text(0), label);
    QVERIFY(messages.texts(POPUP).isEmpty());
}

void TestContainerTree::aContainerIsListedOnceUntilTheTreeIsCleared()
{
    VdxContainerTreeWidget tree;
    Input first("File", "/media/one.mkv");
    first.streams("Video", {video});
    Input second("File", "/media/two.mkv");
    second.streams("Audio", {english});
    // A different source with the input of the first container. It must be dropped, which shows
    // that the input decides whether a container is already listed.
    Input sameInput("File", "/other/one.mkv", "/media/one.mkv");
    // Differs from the first only in case and counts as a file of its own.
    Input otherCase("File", "/media/ONE.mkv");

    tree.addContainer(nullptr);
    tree.addContainer(first.container.get());
    tree.addContainer(second.container.get());
    tree.addContainer(first.container.get());
    tree.addContainer(sameInput.container.get());
    tree.addContainer(otherCase.container.get());
    // Six calls leave three rows: the null pointer, the repeated first container and sameInput add
    // nothing.
    QCOMPARE(tree.topLevelItemCount(), 3);
    QCOMPARE(tree.shownInputs(), (QStringList{"/media/one.mkv", "/media/two.mkv", "/media/ONE.mkv"}));

    // Clearing has to forget the listed inputs along with the rows. Otherwise the two containers
    // added next would be taken for duplicates and never appear again.
    tree.clear();
    QCOMPARE(tree.topLevelItemCount(), 0);
    QVERIFY(tree.shownInputs().isEmpty());
    tree.addContainer(second.container.get());
    tree.addContainer(first.container.get());
    QCOMPARE(tree.topLevelItemCount(), 2);
    QCOMPARE(tree.topLevelItem(0)->text(0), QStringLiteral("two.mkv"));
    QCOMPARE(tree.topLevelItem(1)->text(0), QStringLiteral("one.mkv"));
    // Spanning is a setting of the view and not part of the item's data, so it is checked again
    // for rows made after a clear.
    for (int row = 0; row < 2; ++row)
        QVERIFY(tree.topLevelItem(row)->isFirstColumnSpanned());
}

void TestContainerTree::missingFactsShowAsQuestionMarksOrNothing()
{
    VdxContainerTreeWidget tree;
    Input input("File", "/media/clip.mkv");
    // One stream with only a height, one with only a width and one with no facts at all. They give
    // ?x576, 720x? and ?x?, so the resolution cell is never empty, while other missing facts leave
    // their cells blank.
    input.streams("Video", {{{"height", "576"}}, {{"width", "720"}}, {}});
    tree.addContainer(input.container.get());
    QTreeWidgetItem *labels = tree.topLevelItem(0)->child(0);
    QCOMPARE(labels->childCount(), 3);
    QCOMPARE(rowTexts(labels->child(0)), (QStringList{"", "", "", "", "?x576", "", "", "", ""}));
    QCOMPARE(labels->child(1)->text(4), QStringLiteral("720x?"));
    QCOMPARE(labels->child(2)->text(4), QStringLiteral("?x?"));
    // Only cells with data are centred.
    QVERIFY(!(labels->child(0)->textAlignment(1) & Qt::AlignHCenter));
    QVERIFY(labels->child(0)->textAlignment(4) & Qt::AlignHCenter);
}

void TestContainerTree::anAudioOnlyContainerHasNoVideoLabelRow()
{
    VdxContainerTreeWidget tree;
    Input input("File", "/media/song.flac");
    input.streams("Audio", {english});
    // Subtitle streams get neither a label row nor rows of their own, so the container still ends
    // up with a single child.
    input.streams("Subtitle", {{{"Format", "SRT"}}});
    Input empty("File", "/media/empty.mkv");
    tree.addContainer(input.container.get());
    tree.addContainer(empty.container.get());
    QCOMPARE(tree.topLevelItem(0)->childCount(), 1);
    // With no video the audio label moves up to child 0, so code must not count on finding it at
    // position 1.
    QCOMPARE(tree.topLevelItem(0)->child(0)->text(0), QStringLiteral("Audio handling"));
    // A container without streams is still listed, just with nothing below it.
    QCOMPARE(tree.topLevelItem(1)->childCount(), 0);
}

void TestContainerTree::aMissingStreamOrRowIsReported()
{
    MessageRecorder messages;
    VdxContainerTreeWidget tree;
    Input input("File", "/media/clip.mkv");
    input.streams("Video", {video});
    StreamNode *stream = input.container->videoStreams().first();
    // Made by hand and owned by the tree, so the two functions can be called directly, without
    // addContainer.
    auto *row = new QTreeWidgetItem(&tree);
    tree.videoStreamNodeToItem(stream, nullptr);
    tree.videoStreamNodeToItem(nullptr, row);
    tree.audioStreamNodeToItem(nullptr, row);
    // The texts are compared word for word. A missing row and a missing stream give the same
    // message, and the audio function speaks of videoItem too.
    QCOMPARE(messages.texts(ERROR), (QStringList{"videoStreamNodeToItem called with videoItem == NULL!",
                                                 "videoStreamNodeToItem called with videoItem == NULL!",
                                                 "audioStreamNodeToItem called with videoItem == NULL!"}));
    // The refused calls must not leave a half-built child behind; only the complete call below
    // adds one.
    QCOMPARE(row->childCount(), 0);
    tree.videoStreamNodeToItem(stream, row);
    QCOMPARE(row->childCount(), 1);
}

void TestContainerTree::handlingChoicesComeFromTheProfileFolders_data()
{
    // The temporary folder does not exist yet when the rows are set up, so they hold a placeholder
    // that the test replaces.
    QTest::addColumn<QString>("settings"); // $T: the temporary folder
    QTest::addColumn<QString>("workingFolder");
    QTest::addColumn<QString>("programFolder");
    QTest::addColumn<QStringList>("video");
    QTest::addColumn<QStringList>("audio");

    const QStringList stored{"passthrough", "ignore", "a", "b"};
    const QStringList storedAudio{"passthrough", "ignore", "aac"};
    const QStringList none{"passthrough", "ignore"};
    QTest::newRow("absolute") << "$T/settings" << "$T" << "$T/elsewhere" << stored << storedAudio;
    // A relative setting starts from the program folder. The working folder is elsewhere, which
    // has no profiles, so starting from there would leave only the two fixed choices.
    QTest::newRow("program folder") << "./settings" << "$T/elsewhere" << "$T" << stored << storedAudio;
    QTest::newRow("program folder, windows form") << ".\\settings" << "$T/elsewhere" << "$T" << stored
                                                  << storedAudio;
    // An empty setting means the working folder itself. The program folder is one level too high
    // here and would give no profiles.
    QTest::newRow("empty: working folder") << "" << "$T/settings" << "$T" << stored << storedAudio;
    QTest::newRow("no profiles") << "$T/elsewhere" << "$T" << "$T" << none << none;
    QTest::newRow("missing folder") << "$T/missing" << "$T" << "$T" << none << none;
}

void TestContainerTree::handlingChoicesComeFromTheProfileFolders()
{
    QFETCH(QString, settings);
    QFETCH(QString, workingFolder);
    QFETCH(QString, programFolder);
    QFETCH(QStringList, video);
    QFETCH(QStringList, audio);
    QTemporaryDir temp;
    writeProfiles(temp.path() + "/settings");
    // Has to exist, because some rows make it the working folder and changing to a missing folder
    // fails.
    QDir().mkpath(temp.path() + "/elsewhere");
    const QString previousWorkingFolder = QDir::currentPath();
    QVERIFY(QDir::setCurrent(QString(workingFolder).replace("$T", temp.path())));
    Platform::setProgramFolder(QString(programFolder).replace("$T", temp.path()));

    VdxContainerTreeWidget tree;
    // replace changes settings itself, so the audio call below already gets the finished path.
    tree.setVideoProfiles(settings.replace("$T", temp.path()));
    tree.setAudioProfiles(settings);
    // The working folder belongs to the whole process. It is put back before the first comparison,
    // since a failing one returns at once and would leave later tests in a folder that is about to
    // be deleted.
    QDir::setCurrent(previousWorkingFolder);
    Platform::setProgramFolder(QString());

    // Profiles of one folder come in the order the file system lists them.
    QStringList videoChoices = tree.videoChoices();
    // Also guards the sort below: with fewer than two choices this comparison fails and returns
    // before begin() + 2 could pass the end.
    QCOMPARE(videoChoices.mid(0, 2), video.mid(0, 2));
    std::sort(videoChoices.begin() + 2, videoChoices.end());
    QCOMPARE(videoChoices, video);
    QCOMPARE(tree.audioChoices(), audio);
}

void TestContainerTree::newChoicesReachOnlyRowsAddedLater()
{
    QTemporaryDir temp;
    writeProfiles(temp.path());
    VdxContainerTreeWidget tree;
    Input before("File", "/media/before.mkv");
    before.streams("Video", {video}).streams("Audio", {english});
    Input after("File", "/media/after.mkv");
    after.streams("Video", {video}).streams("Audio", {english});

    // Added before any choices are set, on purpose: its boxes start empty and have to stay so when
    // the profiles arrive.
    tree.addContainer(before.container.get());
    QComboBox *oldVideo = tree.handlingBox(tree.topLevelItem(0)->child(0)->child(0));
    QComboBox *oldAudio = tree.handlingBox(tree.topLevelItem(0)->child(1)->child(0));
    QCOMPARE(oldVideo->count(), 0); // no choices were set yet
    tree.setVideoProfiles(temp.path());
    tree.setAudioProfiles(temp.path());
    tree.addContainer(after.container.get());
    QCOMPARE(oldVideo->count(), 0);
    QCOMPARE(oldAudio->count(), 0);
    // Two fixed choices plus a and b.
    QCOMPARE(tree.handlingBox(tree.topLevelItem(1)->child(0)->child(0))->count(), 4);
    QCOMPARE(entries(tree.handlingBox(tree.topLevelItem(1)->child(1)->child(0))),
             (QStringList{"passthrough", "ignore", "aac"}));
}

void TestContainerTree::theUsersChoiceStaysWithItsStream()
{
    QTemporaryDir temp;
    writeProfiles(temp.path());
    VdxContainerTreeWidget tree;
    tree.setVideoProfiles(temp.path());
    tree.setAudioProfiles(temp.path());
    Input input("File", "/media/clip.mkv");
    input.streams("Video", {video}).streams("Audio", {english, german});
    tree.addContainer(input.container.get());

    QTreeWidgetItem *audioLabel = tree.topLevelItem(0)->child(1);
    QComboBox *second = tree.handlingBox(audioLabel->child(1));
    // From here on this name hides the fact list of the same name, so the container has to be
    // built above.
    QComboBox *video = tree.handlingBox(tree.topLevelItem(0)->child(0)->child(0));
    second->setCurrentText("aac");
    video->setCurrentText("ignore");
    // Another container added later leaves the choices made before.
    Input other("File", "/media/other.mkv");
    other.streams("Audio", {english});
    tree.addContainer(other.container.get());
    QCOMPARE(tree.handlingBox(audioLabel->child(0))->currentText(), QStringLiteral("passthrough"));
    // The box is fetched through its row again instead of using the pointer from above, so the
    // check also covers that the row still leads to the box with the user's choice.
    QCOMPARE(tree.handlingBox(audioLabel->child(1))->currentText(), QStringLiteral("aac"));
    QCOMPARE(tree.handlingBox(tree.topLevelItem(0)->child(0)->child(0))->currentText(), QStringLiteral("ignore"));
}

void TestContainerTree::adaptColumnsResizesTheColumnsOfARange()
{
    VdxContainerTreeWidget tree;
    // A stretched last column would take up the spare width and not keep the width set below.
    tree.header()->setStretchLastSection(false);
    auto *row = new QTreeWidgetItem(&tree);
    for (int column = 0; column < 9; ++column)
        row->setText(column, QString(40, QLatin1Char('w')));
    QList<int> narrow;
    const auto narrowAll = [&] {
        narrow.clear();
        for (int column = 0; column < 9; ++column) {
            tree.setColumnWidth(column, 1);
            // The header may not go down to the width asked for, so the real width is read back
            // and used as the base for the comparison.
            narrow << tree.columnWidth(column);
        }
    };
    // Lists the columns that have grown since the last narrowAll, which therefore has to run
    // before each adaptColumns call.
    const auto resized = [&] {
        QList<int> columns;
        for (int column = 0; column < 9; ++column) {
            if (tree.columnWidth(column) > narrow.at(column))
                columns << column;
        }
        return columns;
    };
    narrowAll();
    tree.adaptColumns(tree.model()->index(0, 2), tree.model()->index(0, 5));
    // The right end of the range is left out: from 2 to 5 the columns 2, 3 and 4 are fitted, and 5
    // stays narrow.
    QCOMPARE(resized(), (QList<int>{2, 3, 4}));
    narrowAll();
    tree.adaptColumns(tree.model()->index(0, 6), tree.model()->index(0, 3));
    // With the end before the start, only the starting column is fitted.
    QCOMPARE(resized(), QList<int>{6});
}

QTEST_MAIN(TestContainerTree)
#include "tst_containertree.moc"
