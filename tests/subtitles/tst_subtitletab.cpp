/*
 * Drives the subtitle tab through its widgets, its model and its public calls, and checks the
 * queue text, the messages and the widget states that result. Fixture wires up tab, model,
 * mediator and a global model with a video input; a recording presenter stands in for dialogs, so
 * a test lays its answers ready before it clicks. MessageRecorder objects are made just before the
 * action whose messages count. The form tests build a bare tab instead, and the last test runs the
 * real mediainfo.
 */
#include "subtitles/SubtitleMediator.h"
#include "subtitles/SubtitleModel.h"
#include "subtitles/VdxSubtitleTab.h"

#include "core/gui/Presenter.h"
#include "core/gui/VdxListWidget.h"
#include "core/inputtree/StreamNode.h"
#include "core/subtitles/SubtitleExtraction.h"
#include "core/subtitles/SubtitleQueueEntry.h"
#include "core/tables/ResourceTables.h"

#include "support/GenericModel.h"
#include "support/MessageRecorder.h"
#include "support/TestMedia.h"
#include "support/TestNeeds.h"
#include "support/TestTimeouts.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QStyledItemDelegate>
#include <QtTest>

#include <memory>

namespace {

// An extractor that only reports: the tab's lock and unlock follow its signals.
class ReportingExtraction : public SubtitleExtraction
{
public:
    using SubtitleExtraction::SubtitleExtraction;
    // The overrides up to abort() do nothing, so no process starts. A test emits the signals
    // itself and thereby decides their order.
    void setTool(const QString &, const QString &) override {}
    void extractSubtitle(StreamNode *, bool, const QString &, int, const QString &, bool, const QString &,
                         bool) override
    {
    }
    void extractAllMkvSubtitle(const QList<StreamNode *> &, const QString &, const QStringList &) override {}
    void extractAllTsSubtitle(const QList<StreamNode *> &, const QString &, const QString &, const QStringList &,
                              const QString &) override
    {
    }
    void abort() override { emit aborted(); }
};

// The tab on its model and mediator, a global model with the fields the tab
// reads, and a video input inside a temporary folder.
struct Fixture
{
    // Declared first and so destroyed last: the folder and its files outlive the objects that work
    // with them.
    QTemporaryDir folder;
    QWidget owner;
    GenericModel global{QStringLiteral("GlobalDataModel")};
    // These four are created with owner as their first argument and are not deleted by the
    // fixture.
    SubtitleModel *model;
    SubtitleMediator *mediator;
    VdxSubtitleTab *tab;
    StreamNode *stream;
    RecordingPresenter presenter;

    Fixture()
    {
        // Set before model and tab exist, so that whatever they ask for while being built already
        // reaches the recorder.
        setPresenter(&presenter);
        // The fields have to exist in the global model before the tab is given it and before
        // videoInput is set below.
        for (const char *name : {"videoInput", "outputDir", "defaultOutputPath", "defaultInputPath",
                                 "defaultTempPath", "MediaInfo"})
            global.addStringField(QLatin1String(name), QString());
        model = new SubtitleModel(&owner, {QStringLiteral("Arial")}, false, false);
        mediator = new SubtitleMediator(&owner, model);
        tab = new VdxSubtitleTab(&owner, false);
        tab->init(mediator);
        mediator->updateCompleteUI();
        tab->setGlobalModel(&global);
        // Only the path is made up; no movie.mkv is written to the folder. The tests here need an
        // input name, not a readable video.
        stream = new StreamNode(&owner, path(QStringLiteral("movie.mkv")));
        global.setValue(QStringLiteral("videoInput"), stream->input());
        tab->setVideoStream(stream);
    }
    // The presenter is a member of this object, so it has to be unregistered before it is
    // destroyed; otherwise the global pointer would outlive it.
    ~Fixture() { setPresenter(nullptr); }

    QString path(const QString &name) const { return folder.filePath(name); }
    // Writes a file into the folder and returns its full path, or an empty text when opening or
    // writing fails. The default content is just enough to make the file exist with some bytes in
    // it; it is no valid subtitle.
    QString file(const QString &name, const QByteArray &content = QByteArrayLiteral("1\n"))
    {
        QFile out(path(name));
        if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size())
            return QString();
        return out.fileName();
    }
    QString queue() const { return model->getString(QStringLiteral("subtitleQueue")); }
    QStringList entries() const { return SubtitleQueue::entries(queue()); }
    // Lists the paths in queue order, so one comparison covers both which files are queued and how
    // they are sorted.
    QStringList files() const
    {
        QStringList names;
        for (const QString &entry : entries())
            names << SubtitleQueue::valueAt(entry, SubtitleQueue::SubtitleFile);
        return names;
    }
    // Gives nullptr when the tab has no child of that type and name, so a widget renamed in the
    // form has to be renamed in these tests too.
    template<typename T> T *widget(const char *name) const { return tab->findChild<T *>(QLatin1String(name)); }
    VdxListWidget *list() const { return widget<VdxListWidget>("subtitleListWidget"); }
    // Takes the way of a user who has already chosen a file: the path goes straight into the model
    // and the button does the rest. click() has no effect on a disabled button, so the path must
    // come first.
    void chooseAndAdd(const QString &subtitle)
    {
        model->setValue(QStringLiteral("currentSubtitlePath"), subtitle);
        widget<QPushButton>("addExternalSubPushButton")->click();
    }
};

} // namespace

class TestSubtitleTab : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test, so the resource tables are loaded before a tab is built.
    void initTestCase() { loadResources(); }

    void formStartsOnItsFirstPages_data();
    void formStartsOnItsFirstPages();
    void pageLabelNamesTheShownPage();
    void formLimits();
    void widgetsFollowTheModel();

    void addingNeedsAVideoInput();
    void sameFileTwiceIsOneEntry();
    void sameNameInAnotherFolderIsAnotherEntry();
    void rowsReadAsWhatBecomesOfTheFile();
    void secondEmbeddedEntryIsRefused();
    void movingAndRemoving();
    void moveButtonsKeepTheirTexts();
    void subtitleSize_data();
    void subtitleSize();
    void chosenPaths_data();
    void chosenPaths();
    void startFolder_data();
    void startFolder();
    void replaceEntries();
    void colourText();
    void extractionLocksAndUnlocks();
    void assStylesGoThroughTheAdjuster();
    void modifyOpensTheEntryDialog();
    void analysisWithMediaInfo_data();
    void analysisWithMediaInfo();
};

void TestSubtitleTab::formStartsOnItsFirstPages_data()
{
    QTest::addColumn<QString>("stack");
    QTest::newRow("menu") << "menuStackedWidget";
    QTest::newRow("import/extract") << "importExtractStackedWidget";
    QTest::newRow("conversion") << "convertIdxStackedWidget";
}

// The tab is built without model or mediator, so this sees the pages as the form leaves them,
// before the model can switch any.
void TestSubtitleTab::formStartsOnItsFirstPages()
{
    QFETCH(QString, stack);
    QWidget owner;
    VdxSubtitleTab tab(&owner, false);
    auto *widget = tab.findChild<QStackedWidget *>(stack);
    QVERIFY(widget);
    QCOMPARE(widget->currentIndex(), 0);
    QCOMPARE(tab.objectName(), QStringLiteral("VdxSubtitleTab"));
}

void TestSubtitleTab::formLimits()
{
    QWidget owner;
    VdxSubtitleTab tab(&owner, false);
    for (const char *name : {"subtitleIdSpinBox", "extractSubsLabel", "subtitleLangugageLabel"})
        QVERIFY2(!tab.findChild<QWidget *>(QLatin1String(name))->isEnabled(), name);
    auto *outline = tab.findChild<QSpinBox *>(QStringLiteral("assOutlineSpinBox"));
    // Values out of range are clamped, not refused: 11 becomes the upper limit 10 here, and 0
    // becomes the lower limit 1 for the font size below.
    outline->setValue(11);
    QCOMPARE(outline->value(), 10);
    auto *size = tab.findChild<QSpinBox *>(QStringLiteral("fontSizeSpinBox"));
    size->setValue(0);
    QCOMPARE(size->value(), 1);
    // Without keyboard tracking the box reports a typed number once it is complete. Typing 36 thus
    // gives no change to 3 on the way.
    QVERIFY(!size->keyboardTracking());
    for (const char *name : {"assPrimaryColorLineEdit", "assSecondaryColorLineEdit", "assOutlineColorLineEdit",
                             "assBackgroundColorLineEdit"}) {
        auto *edit = tab.findChild<QLineEdit *>(QLatin1String(name));
        QVERIFY(edit->isReadOnly());
        // Eight characters are the length of the colour texts that colourText() expects, such as
        // 000180ff.
        QCOMPARE(edit->maxLength(), 8);
    }
    // The hint of the empty queue is bundled.
    QVERIFY(!QPixmap(QStringLiteral(":/resources/subtitleQueue.png")).isNull());
    tab.setQueueImage(true);
    QVERIFY(tab.findChild<QWidget *>(QStringLiteral("subtitleListWidget"))->styleSheet().contains(QLatin1String("subtitleQueue.png")));
    // This tool has its own conversion page, index 1; the form starts on index 0.
    tab.adjustToSupTool(QStringLiteral("bdsup2sub++"));
    QCOMPARE(tab.findChild<QStackedWidget *>(QStringLiteral("convertIdxStackedWidget"))->currentIndex(), 1);
}

void TestSubtitleTab::widgetsFollowTheModel()
{
    Fixture f;
    // The check box for burning in is asked for only after both a video mode and a subtitle path
    // are set, and it must be enabled by then. The path is that of a real file in the folder.
    f.model->setValue(QStringLiteral("videoMode"), QStringLiteral("x264"));
    f.model->setValue(QStringLiteral("currentSubtitlePath"), f.file(QStringLiteral("a.srt")));
    QVERIFY(f.widget<QCheckBox>("hardcodedSubtitlesCheckBox")->isEnabled());
    f.widget<QCheckBox>("hardcodedSubtitlesCheckBox")->setChecked(true);
    // The change has to go both ways: the click reaches the model, and the model in turn switches
    // the page of embedSubStackedWidget.
    QVERIFY(f.model->getBool(QStringLiteral("embedSubtitle")));
    QCOMPARE(f.widget<QStackedWidget>("embedSubStackedWidget")->currentIndex(), 2);
    QCOMPARE(f.widget<QLineEdit>("loadSubtitleLineEdit")->text(), f.path(QStringLiteral("a.srt")));
    f.mediator->handleTrigger(QStringLiteral("Extract"), QStringLiteral("VdxSubtitleTab"));
    QCOMPARE(f.widget<QStackedWidget>("importExtractStackedWidget")->currentIndex(), 1);
    // The page has switched by the time handleTrigger returns, while the model's menus field is
    // given time to follow, hence the waiting comparison.
    QTRY_COMPARE(f.model->getString(QStringLiteral("menus")), QStringLiteral("Extract"));
}

void TestSubtitleTab::addingNeedsAVideoInput()
{
    Fixture f;
    // Undoes the stream that the fixture has set. The tab must clear vidInput in the model with
    // it, since a leftover name would let the subtitle be added.
    f.tab->setVideoStream(nullptr);
    QCOMPARE(f.model->getString(QStringLiteral("vidInput")), QString());
    MessageRecorder messages;
    f.chooseAndAdd(f.file(QStringLiteral("a.srt")));
    QVERIFY(messages.contains(POPUP, QStringLiteral("Video input needs to be specified before adding subtitles.")));
    QVERIFY(f.queue().isEmpty());
}

void TestSubtitleTab::sameFileTwiceIsOneEntry()
{
    Fixture f;
    const QString srt = f.file(QStringLiteral("a.srt"));
    f.chooseAndAdd(srt);
    f.chooseAndAdd(srt);
    QCOMPARE(f.files(), QStringList{srt});
    QCOMPARE(f.list()->count(), 1);
    // valueAt reads one entry; the whole queue can be passed here because it holds just this one.
    QCOMPARE(SubtitleQueue::valueAt(f.queue(), SubtitleQueue::VideoInput), f.stream->input());
    // The input tab's extracted files come the same way.
    f.tab->addToSubtitleQueue(srt);
    QCOMPARE(f.list()->count(), 1);
}

// A queue row reads as the file and what becomes of it, never as the
// entry's internal text; the entry itself stays the row's text.
void TestSubtitleTab::rowsReadAsWhatBecomesOfTheFile()
{
    Fixture f;
    const QString srt = f.file(QStringLiteral("a.srt"));
    f.chooseAndAdd(srt);
    QCOMPARE(f.list()->count(), 1);
    const QModelIndex row = f.list()->model()->index(0, 0);
    const auto *delegate = qobject_cast<QStyledItemDelegate *>(f.list()->itemDelegate());
    QVERIFY(delegate);
    // The delegate is asked directly, with the row's own data, so the test sees the painted text
    // without painting anything.
    const QString shown = delegate->displayText(row.data(), QLocale());
    QVERIFY2(shown.startsWith(QStringLiteral("a.srt: as a track")), qPrintable(shown));
    QVERIFY2(!shown.contains(QStringLiteral(":*,*:")), qPrintable(shown));
    QVERIFY(f.list()->item(0)->text().contains(QStringLiteral(":*,*:")));
}

// An entry whose path ends with the new file's whole path (same name, deeper
// folder) holds the new entry's text; it is still another subtitle.
void TestSubtitleTab::sameNameInAnotherFolderIsAnotherEntry()
{
    Fixture f;
    const QString shallow = f.path(QStringLiteral("a.srt"));
    // With /tmp/x as the folder this gives /tmp/x/nest/tmp/x/a.srt, which ends with /tmp/x/a.srt.
    // The deep path is added first, so a plain text search for the shallow one would find it in
    // the queue and take it for a duplicate.
    const QString deep = f.path(QStringLiteral("nest")) + shallow;
    f.tab->addToSubtitleQueue(deep);
    f.tab->addToSubtitleQueue(shallow);
    QCOMPARE(f.files(), (QStringList{deep, shallow}));
}

void TestSubtitleTab::secondEmbeddedEntryIsRefused()
{
    Fixture f;
    f.model->setValue(QStringLiteral("videoMode"), QStringLiteral("x264"));
    // The first embedded entry comes from the input tab.
    f.tab->addToSubtitleQueue(f.file(QStringLiteral("a.srt")), true);
    QCOMPARE(f.entries().size(), 1);
    f.model->setValue(QStringLiteral("currentSubtitlePath"), f.file(QStringLiteral("b.srt")));
    // Set after the path, so that the button below adds b.srt as a second embedded entry for the
    // same video.
    f.model->setValue(QStringLiteral("embedSubtitle"), true);
    MessageRecorder messages;
    f.widget<QPushButton>("addExternalSubPushButton")->click();
    QVERIFY(messages.contains(POPUP, QStringLiteral("Can't add to list, since there's already an entry which will be embedded")));
    QCOMPARE(f.entries().size(), 1);
}

// The import page shows first, and the label beside the page menu says so.
void TestSubtitleTab::pageLabelNamesTheShownPage()
{
    Fixture f;
    auto *bar = f.tab->findChild<QMenuBar *>();
    QVERIFY(bar);
    // The label has no object name to search for here; it is reached as the widget in the right
    // corner of the menu bar.
    auto *label = qobject_cast<QLabel *>(bar->cornerWidget(Qt::TopRightCorner));
    QVERIFY(label);
    QCOMPARE(f.widget<QStackedWidget>("importExtractStackedWidget")->currentWidget()->objectName(),
             QStringLiteral("importPage"));
    QCOMPARE(label->text(), QStringLiteral("(Import)"));
}

// "Down" beside "Up", as in the audio tab, never the save icon the theme
// gives the image of the save buttons.
void TestSubtitleTab::moveButtonsKeepTheirTexts()
{
    Fixture f;
    // The icons are given out first, because the check is about what the theme does to this
    // button.
    f.tab->setIcons();
    QVERIFY(f.widget<QPushButton>("subDownPushButton")->icon().isNull());
    QCOMPARE(f.widget<QPushButton>("subDownPushButton")->text(), QStringLiteral("Down"));
    QCOMPARE(f.widget<QPushButton>("subsUpPushButton")->text(), QStringLiteral("Up"));
}

void TestSubtitleTab::movingAndRemoving()
{
    Fixture f;
    const QStringList files = {f.file(QStringLiteral("a.srt")), f.file(QStringLiteral("b.srt")),
                               f.file(QStringLiteral("c.srt"))};
    for (const QString &file : files)
        f.chooseAndAdd(file);
    QCOMPARE(f.files(), files);
    // The first row can't go up and the last can't go down: both clicks have to leave the order
    // alone instead of wrapping round or losing an entry.
    f.list()->setCurrentRow(0);
    f.widget<QPushButton>("subsUpPushButton")->click();
    QCOMPARE(f.files(), files);
    f.list()->setCurrentRow(2);
    f.widget<QPushButton>("subDownPushButton")->click();
    QCOMPARE(f.files(), files);
    // The row in the middle goes down, so a, b, c becomes a, c, b. The selection has to follow the
    // moved entry to row 2, otherwise the "Up" click after it would move c instead of bringing b
    // back.
    f.list()->setCurrentRow(1);
    f.widget<QPushButton>("subDownPushButton")->click();
    QCOMPARE(f.files(), (QStringList{files.at(0), files.at(2), files.at(1)}));
    QCOMPARE(f.list()->currentRow(), 2);
    f.widget<QPushButton>("subsUpPushButton")->click();
    QCOMPARE(f.files(), files);
    QCOMPARE(f.list()->currentRow(), 1);

    // Removing row 0 three times empties the list, as the next entry moves up each time. The size
    // must fall back to 0 with it, while the subtitle files themselves stay on disk.
    for (int i = 0; i < 3; ++i) {
        f.list()->setCurrentRow(0);
        f.widget<QPushButton>("removeExternalSubPushButton")->click();
    }
    QCOMPARE(f.queue(), QString());
    QCOMPARE(f.model->getInt(QStringLiteral("subtitleSize")), 0);
    for (const QString &file : files)
        QVERIFY(QFile::exists(file));
}

// The queued file has 2 MiB and a companion 3 MiB. An .idx therefore counts 3, not 5: only the
// .sub beside it is measured, with either spelling of its ending, and without one the size is 0.
void TestSubtitleTab::subtitleSize_data()
{
    QTest::addColumn<QString>("queued");
    QTest::addColumn<QStringList>("companions");
    QTest::addColumn<int>("megabytes");
    QTest::newRow("srt") << "a.srt" << QStringList() << 2;
    QTest::newRow("idx counts its sub") << "a.idx" << QStringList{"a.sub"} << 3;
    QTest::newRow("idx counts its SUB") << "a.idx" << QStringList{"a.SUB"} << 3;
    QTest::newRow("idx without sub") << "a.idx" << QStringList() << 0;
}

void TestSubtitleTab::subtitleSize()
{
    QFETCH(QString, queued);
    QFETCH(QStringList, companions);
    QFETCH(int, megabytes);
    Fixture f;
    const QString subtitle = f.file(queued, QByteArray(2 * 1024 * 1024, 'x'));
    for (const QString &companion : companions)
        QVERIFY(!f.file(companion, QByteArray(3 * 1024 * 1024, 'y')).isEmpty());
    f.tab->addToSubtitleQueue(subtitle);
    QCOMPARE(f.model->getInt(QStringLiteral("subtitleSize")), megabytes);
    // Burned in, it adds nothing to the output's size.
    f.list()->setCurrentRow(0);
    // The entry has to go before the same file is added as burned in, since a file already in the
    // queue is not added a second time.
    f.widget<QPushButton>("removeExternalSubPushButton")->click();
    f.tab->addToSubtitleQueue(subtitle, true);
    QCOMPARE(f.model->getInt(QStringLiteral("subtitleSize")), 0);
}

// An empty refusal means that the path must be accepted. " ### " is refused because it would cut
// the queue text in two, and _tempSubVidrax because it marks the tab's own adjusted copies. A
// value separator in a name is allowed.
void TestSubtitleTab::chosenPaths_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("plain") << "movie.eng.srt" << "";
    QTest::newRow("entry separator") << "a ### b.srt" << "Sorry, ' ### ' is not allowed in a subtitle path!";
    QTest::newRow("temporary copy") << "a_tempSubVidrax.ass"
                                    << "Sorry, '_tempSubVidrax' is not allowed in a subtitle path!";
    QTest::newRow("value separator is carried") << "a:*,*:true.srt" << "";
}

void TestSubtitleTab::chosenPaths()
{
    QFETCH(QString, name);
    QFETCH(QString, refusal);
    Fixture f;
    const QString chosen = f.file(name);
    // The answer has to lie ready before the click, because the presenter replies to the file
    // dialog with it.
    f.presenter.fileAnswers << chosen;
    MessageRecorder messages;
    f.widget<QPushButton>("loadExternalSubtitlePushButton")->click();
    QCOMPARE(f.presenter.requests.last().title, QStringLiteral("Select subtitle file"));
    if (!refusal.isEmpty()) {
        QVERIFY(messages.contains(POPUP, refusal));
        QCOMPARE(f.model->getString(QStringLiteral("currentSubtitlePath")), QString());
        return;
    }
    QCOMPARE(f.model->getString(QStringLiteral("currentSubtitlePath")), chosen);
    f.widget<QPushButton>("addExternalSubPushButton")->click();
    QCOMPARE(f.files(), QStringList{chosen});
    // For a:*,*:true.srt this is the real test: cut at each bare separator, the entry would give
    // one value too many and shift those after the path.
    QCOMPARE(SubtitleQueue::splitEntry(f.entries().first()).size(), SubtitleQueue::positionCount);
}

// The settings are "name=value" pairs split by "; ". INPUT and FOLDER are placeholders that
// startFolder() replaces, since the temporary folder is known only at run time. The rows show the
// order of choice: the input's folder, or the output folders once subtitles were extracted from
// that input, then the default input folder and last the temp folder.
void TestSubtitleTab::startFolder_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<bool>("extracted");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nothing set") << "" << false << "";
    QTest::newRow("input folder") << "videoInput=INPUT" << false << "FOLDER";
    QTest::newRow("extracted from the input: output folder")
        << "videoInput=INPUT; outputDir=/out; defaultOutputPath=/default" << true << "/out";
    QTest::newRow("extracted, no output folder: default output")
        << "videoInput=INPUT; defaultOutputPath=/default" << true << "/default";
    QTest::newRow("no input: default input folder")
        << "defaultInputPath=/in; defaultTempPath=/tmp/t" << false << "/in";
    QTest::newRow("only the temp folder") << "defaultTempPath=/tmp/t" << false << "/tmp/t";
}

void TestSubtitleTab::startFolder()
{
    QFETCH(QString, settings);
    QFETCH(bool, extracted);
    QFETCH(QString, expected);
    Fixture f;
    // The fixture has set a video input already; it is cleared so that only the settings of the
    // row count.
    f.global.setValue(QStringLiteral("videoInput"), QString());
    const QString input = f.file(QStringLiteral("in.mkv"));
    // Empty parts are skipped, so the row without settings leaves the model untouched.
    // "outputDir=/out" gives the field outputDir and the value /out.
    for (const QString &setting : settings.split(QStringLiteral("; "), Qt::SkipEmptyParts)) {
        QString value = setting.section(QLatin1Char('='), 1);
        value.replace(QStringLiteral("INPUT"), input);
        f.global.setValue(setting.section(QLatin1Char('='), 0, 0), value);
    }
    // Tells the tab that its subtitles came from this very input, which moves the start folder
    // from the input side to the output side.
    if (extracted)
        f.tab->extractedSubtitlesFrom(input);
    // QFETCH makes a copy, so the replacement doesn't touch the data row.
    expected.replace(QStringLiteral("FOLDER"), f.folder.path());
    MessageRecorder messages;
    QCOMPARE(f.tab->getStartPath(QString()), expected);
    QCOMPARE(messages.texts(GUI).last(), QStringLiteral("=> Startpath: ") + expected);
    // A path that is passed in comes back as it is, whatever the settings say.
    QCOMPARE(f.tab->getStartPath(QStringLiteral("/chosen")), QStringLiteral("/chosen"));
}

void TestSubtitleTab::replaceEntries()
{
    Fixture f;
    const QString first = f.file(QStringLiteral("a.srt"));
    f.tab->addToSubtitleQueue(first, true);
    const QString only = f.entries().first();
    QStringList values = SubtitleQueue::splitEntry(only);
    values[SubtitleQueue::CodePage] = QStringLiteral("CP1252");
    const QString modified = SubtitleQueue::joinEntry(values);

    // Embedded before and after, as the only entry: accepted.
    QMetaObject::invokeMethod(f.tab, "replace", Q_ARG(QString, only), Q_ARG(QString, modified));
    QCOMPARE(f.entries(), QStringList{modified});

    // A second embedded entry for the same input is refused.
    const QString second = f.file(QStringLiteral("b.srt"));
    f.tab->addToSubtitleQueue(second);
    const QString plain = f.entries().last();
    // Only the embed flag differs from the queued entry. As a.srt is embedded already, this would
    // make two burned-in subtitles for one video.
    QStringList embedded = SubtitleQueue::splitEntry(plain);
    embedded[SubtitleQueue::EmbedFlag] = QStringLiteral("true");
    MessageRecorder messages;
    QMetaObject::invokeMethod(f.tab, "replace", Q_ARG(QString, plain),
                              Q_ARG(QString, SubtitleQueue::joinEntry(embedded)));
    QVERIFY(messages.contains(POPUP, QStringLiteral("Modifications got ignored!")));
    QCOMPARE(f.entries(), (QStringList{modified, plain}));

    // Unknown old entries and broken new ones change nothing.
    QMetaObject::invokeMethod(f.tab, "replace", Q_ARG(QString, QStringLiteral("no such entry")),
                              Q_ARG(QString, modified));
    QVERIFY(messages.contains(POPUP, QStringLiteral("Ignored since current subtitle queue does not include:")));
    // The old entry is in the queue this time, but the new text has two values instead of a full
    // entry, so the queue must stay as it was.
    QMetaObject::invokeMethod(f.tab, "replace", Q_ARG(QString, plain), Q_ARG(QString, QStringLiteral("x:*,*:true")));
    QCOMPARE(f.entries(), (QStringList{modified, plain}));
}

void TestSubtitleTab::colourText()
{
    Fixture f;
    QMetaObject::invokeMethod(f.tab, "setAssColor", Q_ARG(QColor, QColor(255, 128, 1, 10)));
    // The text is 00 followed by blue, green and red in hex: blue 1 is 01, green 128 is 80 and red
    // 255 is ff. The alpha of 10 would be 0a and doesn't appear.
    QCOMPARE(f.model->getString(QStringLiteral("assPrimaryColor")), QStringLiteral("000180ff"));
    QMetaObject::invokeMethod(f.tab, "setAssBorderColor", Q_ARG(QColor, QColor(0, 0, 255)));
    QCOMPARE(f.model->getString(QStringLiteral("assOutlineColor")), QStringLiteral("00ff0000"));
    // The picker is offered with its override and opens without waiting.
    auto *picker = f.widget<QPushButton>("assSecondaryColorPushButton");
    QVERIFY(!picker->isEnabled());
    // The picker stays locked until mode, path and the three switches below are all set. No file
    // exists at /s/a.srt, so the path alone is enough for that.
    for (const char *name : {"videoMode=x264", "currentSubtitlePath=/s/a.srt"})
        f.model->setValue(QString::fromLatin1(name).section(QLatin1Char('='), 0, 0),
                          QString::fromLatin1(name).section(QLatin1Char('='), 1));
    for (const char *name : {"embedSubtitle", "overWriteAssStyle", "useAssSecondaryColor"})
        f.model->setValue(QLatin1String(name), true);
    QVERIFY(picker->isEnabled());
    picker->click();
    // The count shows that click() came back with one dialog reported to the presenter.
    QCOMPARE(f.presenter.count(RecordingPresenter::Kind::Dialog), 1);
}

void TestSubtitleTab::extractionLocksAndUnlocks()
{
    Fixture f;
    ReportingExtraction extraction;
    f.tab->setSubtitleExtractor(&extraction);
    MessageRecorder messages;
    // One signal, one message: the start locks the window, and both a finished subtitle and an
    // abort unlock it. The abort unlocks even though the window is open again by then.
    emit extraction.startingSubtitleExtraction();
    emit extraction.subtitleExtracted(QStringLiteral("/out/a.srt"), false);
    extraction.abort();
    QCOMPARE(messages.texts(SYSTEM),
             (QStringList{QStringLiteral("disableGui"), QStringLiteral("enableGui"), QStringLiteral("enableGui")}));
}

// An embedded ASS file with style overrides is queued as the adjusted copy
// the adjuster reports; with embedding off it is queued as it is.
void TestSubtitleTab::assStylesGoThroughTheAdjuster()
{
    Fixture f;
    // Gives the style adjuster a folder for its copy, which is checked on disk below.
    f.model->setValue(QStringLiteral("tempPath"), f.folder.path());
    f.model->setValue(QStringLiteral("videoMode"), QStringLiteral("x264"));
    // The ending is in capitals on purpose: such a file has to reach the adjuster just like a
    // lower-case .ass.
    const QString ass = f.file(QStringLiteral("movie.ASS"),
                               "[Script Info]\nScriptType: v4.00+\n\n[V4+ Styles]\nFormat: Name, Fontname, Fontsize, "
                               "PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, Underline, "
                               "StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, "
                               "MarginL, MarginR, MarginV, Encoding\nStyle: Default,Arial,20,&H00FFFFFF,&H000000FF,"
                               "&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,1,0,2,10,10,10,1\n\n[Events]\n"
                               "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
                               "Dialogue: 0,0:00:00.00,0:00:01.00,Default,,0,0,0,,Hello\n");
    f.model->setValue(QStringLiteral("currentSubtitlePath"), ass);
    f.model->setValue(QStringLiteral("embedSubtitle"), true);
    f.model->setValue(QStringLiteral("overWriteAssStyle"), true);
    f.widget<QPushButton>("addExternalSubPushButton")->click();
    // Checked right after the click with no waiting, so the adjuster has to report its copy before
    // click() returns.
    QCOMPARE(f.entries().size(), 1);
    const QString queued = f.files().first();
    QVERIFY2(queued != ass && queued.contains(QLatin1String("_tempSubVidrax")), qPrintable(queued));
    QVERIFY(QFile::exists(queued));
    QVERIFY(QFile::exists(ass));

    f.list()->setCurrentRow(0);
    f.widget<QPushButton>("removeExternalSubPushButton")->click();
    // overWriteAssStyle stays on, so embedding is the only difference from the first round and
    // alone decides that the original path is queued.
    f.model->setValue(QStringLiteral("embedSubtitle"), false);
    f.widget<QPushButton>("addExternalSubPushButton")->click();
    QCOMPARE(f.files(), QStringList{ass});
    // The temporary copy of a removed entry is kept.
    QVERIFY(QFile::exists(queued));
}

void TestSubtitleTab::modifyOpensTheEntryDialog()
{
    Fixture f;
    f.tab->addToSubtitleQueue(f.file(QStringLiteral("a.srt")));
    f.list()->setCurrentRow(0);
    // The row is made both current and selected, so the action has its entry whichever of the two
    // it goes by.
    f.list()->item(0)->setSelected(true);
    QMenu *menu = f.tab->findChild<QMenu *>();
    QVERIFY(menu);
    QAction *modify = nullptr;
    for (QAction *action : menu->actions()) {
        if (action->text() == QLatin1String("modify"))
            modify = action;
    }
    QVERIFY(modify);
    // trigger() has to return with the dialog still open; a dialog that ran its own loop would
    // hold up the test here.
    modify->trigger();
    auto *dialog = f.tab->findChild<QDialog *>();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    dialog->close();
}

void TestSubtitleTab::analysisWithMediaInfo_data()
{
    QTest::addColumn<bool>("withSubtitle");
    QTest::newRow("mkv with an SRT track") << true;
    QTest::newRow("clip without subtitles") << false;
}

// The extraction page analyses the chosen file with the real MediaInfo.
void TestSubtitleTab::analysisWithMediaInfo()
{
    QFETCH(bool, withSubtitle);
    const QString mediainfo = QStandardPaths::findExecutable(QStringLiteral("mediainfo"));
    REQUIRE_TOOLS("mediainfo");
    const QString clip = withSubtitle ? TestMedia::mkvClip() : TestMedia::interlacedClip();
    QVERIFY(!clip.isEmpty());
    Fixture f;
    // The path of the tool has to be in the global model before a file is chosen, because choosing
    // the file starts the analysis.
    f.global.setValue(QStringLiteral("MediaInfo"), mediainfo);
    f.presenter.fileAnswers << clip;
    MessageRecorder messages;
    f.widget<QPushButton>("selectInputPushButton")->click();
    // The analysis runs beside the test, so events are handled until its last message arrives.
    // Button and model are read only after that, as they are not settled earlier.
    QTRY_VERIFY_WITH_TIMEOUT(messages.contains(INFO, QStringLiteral("subtitle analyser finished")),
                             TestTimeouts::ms(60000));
    auto *extract = f.widget<QPushButton>("extractSubtitlePushButton");
    QCOMPARE(extract->isEnabled(), withSubtitle);
    if (withSubtitle) {
        QCOMPARE(f.model->getString(QStringLiteral("externalSubtitle")), clip);
        // One subtitle track was found, and only then are its id and its language offered for
        // extraction.
        QCOMPARE(f.model->getInt(QStringLiteral("externalSubNumber")), 1);
        QVERIFY(f.widget<QSpinBox>("subtitleIdSpinBox")->isEnabled());
        QVERIFY2(f.model->getString(QStringLiteral("externalSubLanguage")).contains(QLatin1String("en")),
                 qPrintable(f.model->getString(QStringLiteral("externalSubLanguage"))));
    } else {
        QVERIFY(messages.contains(POPUP, QStringLiteral("Found no subtitles to extract!")));
        // Without subtitles the chosen clip is not kept either, so there is nothing left that
        // could be extracted.
        QCOMPARE(f.model->getString(QStringLiteral("externalSubtitle")), QString());
    }
}

// The tab is made of widgets, which need a full QApplication; the guiless main of a pure text test
// would not do.
QTEST_MAIN(TestSubtitleTab)
#include "tst_subtitletab.moc"
