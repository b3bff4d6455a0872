// The simple-mode tab offscreen: its form and the five widgets bound to
// MainTabModel, the requests it sends out, dropped files, the input button's
// hint, the handling choices of its tree, and the tab as a second front end
// of the real input tab analysing a real clip.

#include "core/gui/ButtonIcons.h"
#include "core/gui/Presenter.h"
#include "core/gui/VdxLineEdit.h"
#include "core/helpers/PathHelpers.h"
#include "core/inputtree/ContainerNode.h"
#include "core/messaging/Messaging.h"
#include "core/tables/ResourceTables.h"
#include "gui/simplemode/SimpleModeMediator.h"
#include "gui/simplemode/SimpleModeTab.h"
#include "gui/simplemode/VdxContainerTreeWidget.h"
#include "input/InputTabTools.h"
#include "input/maintab/MainTabMediator.h"
#include "input/maintab/MainTabModel.h"
#include "input/maintab/VdxMainTab.h"
#include "support/MessageRecorder.h"
#include "support/TestMedia.h"
#include "support/TestNeeds.h"
#include "support/TestTimeouts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidgetItem>
#include <QUrl>
#include <QtTest>

#include <memory>

namespace {

// The fields the simple tab keeps out of defaults and profiles.
const QStringList tabOwnFields{
    "currentAudioTitle", "currentVideoTitle", "currentSourceTitle", "currentChapterEnd", "currentChapterStart",
    "currentSubtitleTitle", "currentContainer", "selectionStart", "output", "input", "stretchLabel", "cutStartTime",
    "frameCount", "selectionEnd", "vfwDecoders", "videoAngle", "restrictStack", "cutEndTime", "speedLabel",
    "onlySupportInputExtensions", "ignoreInputExtensions", "interlaceCheck", "subtitlePassthroughAll",
    "tools_clipmeter", "tools_MP4Box", "tempToOutputPath", "tempPath", "tools_mediainfo", "tools_lsdvd",
    "tools_framecounter", "tools_ffmpeg", "tools_mkvmerge", "tools_mkvinfo", "tools_mkvextract", "tools_mencoder",
    "tools_vStripFree", "tools_tsMuxeR", "tools_mplayer", "tools_mp4fpsmod", "defaultInputDir", "defaultOutputDir",
    "outputToInputPath", "ffmpegHasLibBluray", "tools_flvextractcl", "currentVTS", "chapter_Queue",
    "ignoreEntriesWithMoreThanAudio", "defaultContainer", "ignoreMpls", "ignoreEntriesWithLessThanVideo",
    "ignoreEntriesBelow", "ignoreEntriesWithMoreThanVideo", "ignoreEntriesWithLessThanAudio", "mplayerHasLibBluray",
    "analyseMPLSwithMediaInfo", "cutkeyStart", "ignoreEntriesWithLessThanMB", "ignoreEntriesWithMoreThanMB"};

// The tab on its own, bound to a fresh MainTabModel; what it asks of the
// input tab and the main window is written into `requests`.
struct SimpleRig {
    // The connections are made after init(), so requests sent while the tab is being bound are not
    // in the list. A test thus starts with an empty list, and the order of its entries is the
    // order in which the signals arrived.
    explicit SimpleRig(bool iconsDisabled = false)
    {
        tab.setIconsDisabled(iconsDisabled);
        tab.init(new SimpleModeMediator(&tab, &model));
        QObject::connect(&tab, &SimpleModeTab::simpleInput, [this](const QString &input) {
            requests << "input " + input;
        });
        QObject::connect(&tab, &SimpleModeTab::simpleInputPushButtonClicked, [this] { requests << "input button"; });
        QObject::connect(&tab, &SimpleModeTab::simpledModeDVDInput, [this](bool on) {
            // The flag is written as a number: ticking the box gives "dvd 1", clearing it "dvd 0".
            requests << QString("dvd %1").arg(on);
        });
        QObject::connect(&tab, &SimpleModeTab::simpledModeBluRayInput, [this](bool on) {
            requests << QString("bluray %1").arg(on);
        });
        QObject::connect(&tab, &SimpleModeTab::simpleSetOutputClicked, [this] { requests << "output button"; });
        QObject::connect(&tab, &SimpleModeTab::addJobToQueue, [this] {
            // The message is looked up at the moment the signal arrives. "traced: 1" therefore
            // also proves that the tab writes its message before it sends the request.
            requests << QString("add job, traced: %1").arg(messages.contains(GUI, "Add job to queue,..."));
        });
    }

    // Finds a child by object name and type, and gives null if either does not match. Renaming a
    // widget in the form therefore breaks the tests that use its name.
    template <typename T> T *widget(const char *name) { return tab.findChild<T *>(QLatin1String(name)); }

    // Declared before the model and the tab, so it already records while they are built and bound.
    MessageRecorder messages;
    MainTabModel model;
    SimpleModeTab tab;
    QStringList requests;
};

// Drops local files on a widget as a file manager would.
void dropFiles(QWidget *target, const QStringList &paths)
{
    // The events hold only a pointer to this data, so it has to live until both have been
    // delivered.
    QMimeData data;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    // The drop follows an enter event, as in a real drag. sendEvent() delivers at once, so the
    // target has handled both events when the helper returns and the caller can check the result
    // without waiting.
    QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
}

// Creates missing folders first, since QFile does not. It returns nothing because QVERIFY leaves
// the function with a plain return.
void simpleWriteFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<profile/>");
}

// The simple tab beside the real input tab, wired as the main window wires
// them; both tabs mediate the same MainTabModel.
struct FrontEndRig {
    // Members are built in the order of their declaration, which matters here: the presenter comes
    // before its scope, the model before its mediator, and both tabs before the spies that watch
    // them.
    FrontEndRig()
        : scope(&presenter)
        , mainMediator(nullptr, &model)
        , inputTab(nullptr, nullptr)
        , finished(&inputTab, &VdxMainTab::finishedAnalyzing)
        , jobRequests(&simple, &SimpleModeTab::addJobToQueue)
    {
        inputTab.init(&mainMediator);
        useRealTools(model, inputTab, temp.path());
        // Without icons the buttons keep their texts, so nothing in these tests depends on the
        // images at hand.
        simple.setIconsDisabled(true);
        simple.init(new SimpleModeMediator(&simple, &model));
        // Requests go one way, from the simple tab to the slots of the input tab. The signatures
        // are strings and are matched only at run time, so a renamed signal or slot still
        // compiles. The analysis test therefore looks for "Couldn't connect" among the errors.
        checkedConnect(&simple, SIGNAL(simpleInput(QString)), &inputTab, SLOT(setInput(QString)));
        checkedConnect(&simple, SIGNAL(simpledModeDVDInput(bool)), &inputTab, SLOT(on_dvdInputCheckBox_toggled(bool)));
        checkedConnect(&simple, SIGNAL(simpledModeBluRayInput(bool)), &inputTab,
                       SLOT(on_bluraySupportCheckBox_toggled(bool)));
        checkedConnect(&simple, SIGNAL(simpleInputPushButtonClicked()), &inputTab, SLOT(on_inputPushButton_clicked()));
        checkedConnect(&simple, SIGNAL(simpleSetOutputClicked()), &inputTab, SLOT(on_outputPushButton_clicked()));
        // The one connection in the other direction: the input tab hands its analysed inputs over
        // for the tree.
        checkedConnect(&inputTab, SIGNAL(currentInputs(QList<ContainerNode *> *)), &simple,
                       SLOT(setContainers(QList<ContainerNode *> *)));
        // The folder is new, so profiles stored on the machine do not get into the handling
        // choices.
        simple.setHomeDir(temp.path());
    }

    // Waits only if no signal has come yet, because wait() would otherwise look for a further one.
    // Exactly one signal is accepted, so a test has to clear the spy before it starts a second
    // analysis.
    bool waitForAnalysis()
    {
        if (finished.isEmpty())
            finished.wait(TestTimeouts::ms(90000));
        return finished.count() == 1;
    }

    // There is one lookup for each tab because they use the same object names: "dvdInputCheckBox"
    // exists in both.
    template <typename T> T *simpleWidget(const char *name) { return simple.findChild<T *>(QLatin1String(name)); }
    template <typename T> T *inputWidget(const char *name) { return inputTab.findChild<T *>(QLatin1String(name)); }

    QTemporaryDir temp;
    MessageRecorder messages;
    RecordingPresenter presenter;
    PresenterScope scope;
    MainTabModel model;
    MainTabMediator mainMediator;
    VdxMainTab inputTab;
    SimpleModeTab simple;
    QSignalSpy finished;
    QSignalSpy jobRequests;
};

} // namespace

// Tests the simple tab at two levels. SimpleRig binds it to a model alone and writes down the
// signals it sends, which shows what the tab does by itself. FrontEndRig connects it to the input
// tab on the same model, so a click travels through the input tab's slots into the model and back
// to the widgets of both. A test that needs a rig builds its own, so no model or tab state passes
// from one test to the next; only initTestCase() prepares something for all of them.
class TestSimpleMode : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void theFormIsBuilt();
    void initWithoutMediatorBindsNothing();
    void initKeepsTheInputTabsOwnFieldsOutOfProfiles();
    void modelValuesReachTheWidgets();
    void theUsersChoicesReachTheModel();
    void requestsGoOutAsSignals();
    void droppedFilesAreAskedForAsInput_data();
    void droppedFilesAreAskedForAsInput();
    void withIconsDisabledButtonsKeepTheirTexts();
    void iconsComeFromTheThemeOrTheTextStays();
    void theDonateButtonCanBeRemovedOnce();
    void theTreeOffersTheStoredProfiles();
    void followsTheInputTabThroughAnAnalysis();
    void discModesTravelThroughTheInputTab();
};

void TestSimpleMode::initTestCase()
{
    // Registration lets Qt copy this pointer type as a signal argument, as queued connections and
    // signal spies need.
    qRegisterMetaType<ContainerNode *>();
    loadResources();
}

void TestSimpleMode::theFormIsBuilt()
{
    // The tab is never given a mediator here, so everything checked below comes from the form
    // itself.
    SimpleModeTab tab;
    QCOMPARE(tab.objectName(), QStringLiteral("SimpleModeTab"));
    QCOMPARE(tab.windowTitle(), QStringLiteral("SimpleModeTab"));
    QVERIFY(tab.homeDir().isEmpty());
    const QList<QPair<const char *, const char *>> texts{
        {"inputPushButton", "Input File"},       {"donatePushButton", "PushButton"},
        {"outputPushButton", "Output File"},     {"addToQueuePushButton", "Add to Queue"},
        {"taggingCheckBox", "Tagging"},          {"dvdInputCheckBox", "DVD input"},
        {"bluraySupportCheckBox", "Blu-ray input"}, {"autoOutputCheckBox", "Generate:"}};
    for (const auto &text : texts) {
        // Push buttons and check boxes share this base class, so one loop covers both. The object
        // name is the failure text and tells which widget is missing.
        auto *button = tab.findChild<QAbstractButton *>(text.first);
        QVERIFY2(button, text.first);
        QCOMPARE(button->text(), QString(text.second));
    }
    auto *input = tab.findChild<VdxLineEdit *>("inputLineEdit");
    QVERIFY(input && input->isReadOnly());
    // The qualified call reads QWidget's own flag, whatever the line edit may declare under that
    // name.
    QVERIFY(input->QWidget::acceptDrops());
    QVERIFY(input->toolTip().contains("DVD  input"));
    QCOMPARE(input->whatsThis(), QStringLiteral("displays the currently selected input"));
    auto *output = tab.findChild<QLineEdit *>("outputLineEdit");
    // It takes typed text, as the main tab's output field does.
    QVERIFY(output && !output->isReadOnly());
    QCOMPARE(output->whatsThis(), QStringLiteral("display the currently selected output"));
    QCOMPARE(tab.findChild<QPushButton *>("outputPushButton")->layoutDirection(), Qt::RightToLeft);
    QVERIFY(tab.findChild<QPushButton *>("addToQueuePushButton")->toolTip().contains("Add to queue:"));

    VdxContainerTreeWidget *tree = tab.containerTree();
    QVERIFY(tree);
    QCOMPARE(tree->objectName(), QStringLiteral("containerTreeWidget"));
    QCOMPARE(tree->columnCount(), 9);
    for (int column = 0; column < 9; ++column)
        QVERIFY(tree->headerItem()->text(column).isEmpty());

    // Building the form again keeps one form and one drop connection.
    tab.setupUi();
    // Building a second form would give two trees here. The signal below is sent by the line edit
    // found before the rebuild, so that widget must still be in use; a doubled connection would
    // make the count 2.
    QCOMPARE(tab.findChildren<VdxContainerTreeWidget *>().size(), 1);
    QSignalSpy inputs(&tab, &SimpleModeTab::simpleInput);
    emit input->droppedInput("/media/a.mkv");
    QCOMPARE(inputs.count(), 1);
}

void TestSimpleMode::initWithoutMediatorBindsNothing()
{
    MessageRecorder messages;
    SimpleModeTab tab;
    tab.init(nullptr);
    QVERIFY(!tab.mediator());
    // A missing mediator must be reported exactly once, and the message that announces the binding
    // must not appear.
    QCOMPARE(messages.containing(ERROR, "SimpleModeTab").size(), 1);
    QVERIFY(!messages.contains(GUI, "Connecting SimpleModeTab to mediator,..."));
    // The form still works without a model.
    QSignalSpy dvd(&tab, &SimpleModeTab::simpledModeDVDInput);
    tab.findChild<QCheckBox *>("dvdInputCheckBox")->click();
    QCOMPARE(dvd.count(), 1);
    tab.setIcons();
    // Without a mediator the text has to stay whatever images are at hand. With a model, an
    // available image replaces it, as iconsComeFromTheThemeOrTheTextStays() shows.
    QCOMPARE(tab.findChild<QPushButton *>("inputPushButton")->text(), QStringLiteral("Input File"));
}

void TestSimpleMode::initKeepsTheInputTabsOwnFieldsOutOfProfiles()
{
    SimpleRig rig;
    QVERIFY(rig.messages.contains(GUI, "Connecting SimpleModeTab to mediator,..."));
    QCOMPARE(rig.tab.mediator()->objectName(), QStringLiteral("SimpleModeMediator"));
    // Guards the list itself: an entry lost in an edit would otherwise only make the loop below
    // check less.
    QCOMPARE(tabOwnFields.size(), 58);
    const QStringList excluded = rig.model.excludedFields();
    for (const QString &field : tabOwnFields)
        QVERIFY2(excluded.contains(field), qPrintable(field));
    // What the user chooses in the tab is a setting and stays in profiles.
    for (const char *field : {"DVDSupport", "BluraySupport", "generateOutputName", "taggingSupport"})
        QVERIFY2(!excluded.contains(field), field);
    QVERIFY(rig.messages.texts(ERROR).isEmpty());
}

void TestSimpleMode::modelValuesReachTheWidgets()
{
    SimpleRig rig;
    // The path holds a blank and must arrive in the line edit unchanged, without added quotes.
    rig.model.setValue("input", "/media/in put.mkv");
    rig.model.setValue("output", "/media/out.mp4");
    QCOMPARE(rig.widget<QLineEdit>("inputLineEdit")->text(), QStringLiteral("/media/in put.mkv"));
    QCOMPARE(rig.widget<QLineEdit>("outputLineEdit")->text(), QStringLiteral("/media/out.mp4"));
    // With name generation on, the model's rules name the output after the input.
    rig.model.setValue("generateOutputName", true);
    QVERIFY(rig.widget<QCheckBox>("autoOutputCheckBox")->isChecked());
    // The expected name is read from the model because its rules may have replaced the one set
    // above. What counts is that the widget and the model agree.
    QCOMPARE(rig.widget<QLineEdit>("outputLineEdit")->text(), rig.model.getString("output"));

    // A disc mode set elsewhere ticks the box, and the tab passes it on.
    rig.model.setValue("DVDSupport", true);
    QVERIFY(rig.widget<QCheckBox>("dvdInputCheckBox")->isChecked());
    rig.model.setValue("DVDSupport", false);
    rig.model.setValue("BluraySupport", true);
    QVERIFY(rig.widget<QCheckBox>("bluraySupportCheckBox")->isChecked());
    // Setting DVD on and off gives the first two entries. Switching Blu-ray on gives two more,
    // because the tab also sends DVD off with it. The input, the output and the name generation
    // send no request.
    QCOMPARE(rig.requests, (QStringList{"dvd 1", "dvd 0", "bluray 1", "dvd 0"}));
}

void TestSimpleMode::theUsersChoicesReachTheModel()
{
    SimpleRig rig;
    rig.widget<QCheckBox>("autoOutputCheckBox")->click();
    QVERIFY(rig.model.getBool("generateOutputName"));
    rig.widget<QCheckBox>("dvdInputCheckBox")->click();
    QVERIFY(rig.model.getBool("DVDSupport"));
    // The two disc modes exclude each other: the model disables the other box.
    QVERIFY(!rig.widget<QCheckBox>("bluraySupportCheckBox")->isEnabled());
    // DVD has to be off before the next step: click() does nothing on a disabled button, and the
    // Blu-ray box is disabled as long as DVD is on.
    rig.widget<QCheckBox>("dvdInputCheckBox")->click();
    QVERIFY(!rig.model.getBool("DVDSupport"));
    rig.widget<QCheckBox>("bluraySupportCheckBox")->click();
    QVERIFY(rig.model.getBool("BluraySupport"));
    // The tagging box is bound to nothing.
    rig.widget<QCheckBox>("taggingCheckBox")->click();
    // A click changes the box but must leave the model's value as it was.
    QVERIFY(!rig.model.getBool("taggingSupport"));
    rig.widget<QCheckBox>("autoOutputCheckBox")->click();
    QVERIFY(!rig.model.getBool("generateOutputName"));
}

void TestSimpleMode::requestsGoOutAsSignals()
{
    SimpleRig rig;
    VdxContainerTreeWidget *tree = rig.tab.containerTree();
    // Passing the tree to the constructor adds the row to it. The list is filled again before each
    // step that must empty it, otherwise a count of 0 would prove nothing.
    const auto fillTree = [tree] {
        auto *row = new QTreeWidgetItem(tree);
        row->setText(0, "listed.mkv");
    };

    fillTree();
    rig.widget<QPushButton>("inputPushButton")->click();
    QCOMPARE(tree->topLevelItemCount(), 0);
    rig.widget<QPushButton>("outputPushButton")->click();
    rig.widget<QPushButton>("addToQueuePushButton")->click();
    fillTree();
    rig.widget<QCheckBox>("dvdInputCheckBox")->click();
    QCOMPARE(tree->topLevelItemCount(), 0);
    // The box is cleared before the tree is filled again, so the Blu-ray click alone has to empty
    // it.
    rig.widget<QCheckBox>("dvdInputCheckBox")->click();
    fillTree();
    rig.widget<QCheckBox>("bluraySupportCheckBox")->click();
    QCOMPARE(tree->topLevelItemCount(), 0);
    rig.widget<QCheckBox>("bluraySupportCheckBox")->click();
    // Each change of the Blu-ray box is followed by DVD off, also when Blu-ray is switched off. So
    // the two Blu-ray clicks give four entries, while the two DVD clicks give two.
    QCOMPARE(rig.requests, (QStringList{"input button", "output button", "add job, traced: 1", "dvd 1", "dvd 0",
                                        "bluray 1", "dvd 0", "bluray 0", "dvd 0"}));
}

void TestSimpleMode::droppedFilesAreAskedForAsInput_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("input");

    QTest::newRow("one file") << QStringList{"/media/a.mkv"} << "/media/a.mkv";
    // Blanks and quotes alone do not lead to quoting; the path is passed on as it is.
    QTest::newRow("blanks and quotes") << QStringList{"/media/my \"best\" clip.mkv"}
                                       << "/media/my \"best\" clip.mkv";
    // Several files become one request, joined by " :*: " in the order in which they were dropped.
    QTest::newRow("two files") << QStringList{"/media/a.mkv", "/media/b c.mp4"} << "/media/a.mkv :*: /media/b c.mp4";
    // The input tab splits outside quotes only: such a name stays one input.
    QTest::newRow("name holding the list separator")
        << QStringList{"/media/a :*: b.mkv", "/media/c.mkv"} << quotePath("/media/a :*: b.mkv") + " :*: /media/c.mkv";
}

void TestSimpleMode::droppedFilesAreAskedForAsInput()
{
    QFETCH(QStringList, files);
    QFETCH(QString, input);
    SimpleRig rig;
    dropFiles(rig.widget<VdxLineEdit>("inputLineEdit"), files);
    // Comparing the whole list also shows that a drop sends a single request and nothing else.
    QCOMPARE(rig.requests, QStringList{"input " + input});
}

void TestSimpleMode::withIconsDisabledButtonsKeepTheirTexts()
{
    SimpleRig rig(true);
    rig.tab.setIcons();
    for (const char *name : {"inputPushButton", "outputPushButton", "addToQueuePushButton", "donatePushButton"}) {
        auto *button = rig.widget<QPushButton>(name);
        // Both halves matter: a button with neither text nor icon could not be recognised, and one
        // with an icon would ignore the setting.
        QVERIFY2(!button->text().isEmpty() && button->icon().isNull(), name);
    }
    auto *inputButton = rig.widget<QPushButton>("inputPushButton");
    QVERIFY(!rig.widget<QPushButton>("donatePushButton")->isFlat());
    // The hint still follows the kind of input the model holds.
    rig.model.setValue("BluraySupport", true);
    // The argument says false while the model holds Blu-ray, and the hint must name Blu-ray: its
    // text comes from the model.
    rig.tab.updateInputButton(false);
    QCOMPARE(inputButton->toolTip(), QStringLiteral("<html><b>Blu-ray Input):</b></html><br/>Select the PLAYLIST "
                                                    "folder of your Blu-ray (on hdd)."));
    // Blu-ray is switched off first because the two modes exclude each other.
    rig.model.setValue("BluraySupport", false);
    rig.model.setValue("DVDSupport", true);
    rig.tab.updateInputButton(true);
    QCOMPARE(inputButton->toolTip(), QStringLiteral("<html><b>DVD Input):</b></html><br/>Select the VTS_VIDEO "
                                                    "folder of your DVD (on hdd)."));
    QCOMPARE(inputButton->text(), QStringLiteral("Input File"));
}

void TestSimpleMode::iconsComeFromTheThemeOrTheTextStays()
{
    SimpleRig rig;
    rig.tab.setIcons();
    const QList<QPair<const char *, const char *>> images{{"inputPushButton", "inputFile.png"},
                                                          {"outputPushButton", "outputFile.png"},
                                                          {"donatePushButton", "paypal-button.png"}};
    for (const auto &image : images) {
        auto *button = rig.widget<QPushButton>(image.first);
        // Whether an image is found depends on where the test runs, so the expected result is
        // worked out here. With an image the button shows only the icon; without one it must keep
        // its text.
        const bool themed = ButtonIcons::showsImage(ButtonIcons::icon(image.second));
        QVERIFY2(themed ? button->text().isEmpty() && !button->icon().isNull() : !button->text().isEmpty(),
                 image.first);
    }
    // The main action keeps its text beside the icon.
    auto *add = rig.widget<QPushButton>("addToQueuePushButton");
    QCOMPARE(add->text(), QStringLiteral("Add to Queue"));
    QCOMPARE(add->icon().isNull(), !ButtonIcons::showsImage(ButtonIcons::icon("addToQueue.png")));
    auto *donate = rig.widget<QPushButton>("donatePushButton");
    QVERIFY(donate->isFlat());
    // Equal minimum and maximum sizes fix the size of the button, so the layout cannot stretch it.
    QCOMPARE(donate->minimumSize(), donate->maximumSize());
    QVERIFY(rig.widget<QPushButton>("inputPushButton")->toolTip().contains("File Input):"));
    // The icon follows the argument, the hint the model.
    rig.tab.updateInputButton(true);
    // DVD is off in the model, so the hint stays with files although the argument asks for the DVD
    // icon.
    QVERIFY(rig.widget<QPushButton>("inputPushButton")->toolTip().contains("File Input):"));
    if (ButtonIcons::showsImage(ButtonIcons::icon("dvdInput.png"))) {
        QVERIFY(!rig.widget<QPushButton>("inputPushButton")->icon().isNull());
        QVERIFY(rig.widget<QPushButton>("inputPushButton")->text().isEmpty());
    }
}

void TestSimpleMode::theDonateButtonCanBeRemovedOnce()
{
    SimpleRig rig;
    rig.tab.removeDonateButton();
    // Looked up directly after the call, with no event loop in between, so the button must already
    // be gone from the tab.
    QVERIFY(!rig.widget<QPushButton>("donatePushButton"));
    rig.tab.removeDonateButton();
    // Setting the icons normally touches this button as well and has to cope with its absence.
    rig.tab.setIcons();
    QVERIFY(!rig.widget<QPushButton>("donatePushButton"));
}

void TestSimpleMode::theTreeOffersTheStoredProfiles()
{
    QTemporaryDir settings;
    // Video profiles lie one folder deeper than audio profiles, below a folder for the encoder.
    // The offered name is the file name without its ending: fast.xml becomes "fast".
    simpleWriteFile(settings.path() + "/profiles/video/x264/fast.xml");
    simpleWriteFile(settings.path() + "/profiles/video/x265/hevc.xml");
    simpleWriteFile(settings.path() + "/profiles/audio/stereo.xml");
    SimpleRig rig;
    rig.tab.setHomeDir(settings.path());
    QCOMPARE(rig.tab.homeDir(), settings.path());
    // The two fixed choices come first. "hevc" is stored but must not be offered, so a profile in
    // the x265 folder is left out, while those in x264 and xvid are listed.
    QCOMPARE(rig.tab.containerTree()->videoChoices(), (QStringList{"passthrough", "ignore", "fast"}));
    QCOMPARE(rig.tab.containerTree()->audioChoices(), (QStringList{"passthrough", "ignore", "stereo"}));

    // A profile stored later is offered once the encoder tab says so.
    simpleWriteFile(settings.path() + "/profiles/video/xvid/small.xml");
    simpleWriteFile(settings.path() + "/profiles/audio/surround.xml");
    rig.tab.refreshVideoProfiles();
    QCOMPARE(rig.tab.containerTree()->videoChoices(), (QStringList{"passthrough", "ignore", "fast", "small"}));
    // Still passthrough, ignore and stereo: refreshing the video profiles must not read the audio
    // folder again. Its own refresh then adds "surround" and makes four.
    QCOMPARE(rig.tab.containerTree()->audioChoices().size(), 3);
    rig.tab.refreshAudioProfiles();
    QCOMPARE(rig.tab.containerTree()->audioChoices().size(), 4);
}

void TestSimpleMode::followsTheInputTabThroughAnAnalysis()
{
    REQUIRE_TOOLS("ffmpeg", "mediainfo", "mkvmerge");
    const QString clip = TestMedia::mkvClip();
    QVERIFY(!clip.isEmpty());
    FrontEndRig rig;
    // Checked before anything is clicked, since a missing connection would otherwise only show as
    // an analysis that never ends.
    QVERIFY2(!rig.messages.contains(ERROR, "Couldn't connect"), qPrintable(rig.messages.texts(ERROR).join('\n')));

    // The simple tab's input button opens the input tab's dialog.
    rig.presenter.fileAnswers << clip;
    rig.simpleWidget<QPushButton>("inputPushButton")->click();
    QCOMPARE(rig.presenter.count(RecordingPresenter::Kind::OpenFileNames), 1);
    QVERIFY2(rig.waitForAnalysis(), "the analysis did not finish");

    QCOMPARE(rig.simpleWidget<QLineEdit>("inputLineEdit")->text(), clip);
    VdxContainerTreeWidget *tree = rig.simple.containerTree();
    QCOMPARE(tree->topLevelItemCount(), 1);
    QTreeWidgetItem *container = tree->topLevelItem(0);
    QCOMPARE(container->text(0), QFileInfo(clip).fileName());
    // Below the container the streams are grouped: child 0 holds the video rows, child 1 the audio
    // rows, and the streams themselves are one level deeper.
    QCOMPARE(container->childCount(), 2);
    QTreeWidgetItem *videoRows = container->child(0);
    QCOMPARE(videoRows->childCount(), 1);
    // The meaning of a column depends on the kind of row: column 4 shows the picture size for
    // video and the language for audio.
    QCOMPARE(videoRows->child(0)->text(4), QStringLiteral("320x240"));
    QVERIFY(videoRows->child(0)->text(6).startsWith("25"));
    QTreeWidgetItem *audioRows = container->child(1);
    QCOMPARE(audioRows->childCount(), 2);
    // The streams in the file's order, as the input tab numbers them.
    const QString first = audioRows->child(0)->text(4);
    const QString second = audioRows->child(1)->text(4);
    // Only the beginning is compared, and German may appear as "de" or "ger", so a two-letter and
    // a three-letter code both pass.
    QVERIFY2(first.startsWith("en") && (second.startsWith("de") || second.startsWith("ger")),
             qPrintable(first + " / " + second));
    QCOMPARE(audioRows->child(1)->text(1).toUpper(), QStringLiteral("AC-3"));
    QComboBox *box = tree->handlingBox(audioRows->child(1));
    QVERIFY(box);
    QCOMPARE(box->currentText(), QStringLiteral("passthrough"));
    box->setCurrentText("ignore");
    // The box is fetched again from the tree, so the choice must belong to the row and not just to
    // the pointer held here.
    QCOMPARE(tree->handlingBox(audioRows->child(1))->currentText(), QStringLiteral("ignore"));

    // The output the input tab generates shows here as well.
    rig.model.setValue("output", QDir(rig.temp.path()).filePath("clip.mp4"));
    QCOMPARE(rig.simpleWidget<QLineEdit>("outputLineEdit")->text(), QDir(rig.temp.path()).filePath("clip.mp4"));

    // A dropped file takes the same road.
    rig.finished.clear();
    dropFiles(rig.simpleWidget<VdxLineEdit>("inputLineEdit"), {clip});
    QVERIFY2(rig.waitForAnalysis(), "the analysis of the dropped file did not finish");
    // The new input replaces the old one; adding it to the list would give two containers.
    QCOMPARE(rig.simple.containerTree()->topLevelItemCount(), 1);
    QCOMPARE(rig.inputTab.inputs().size(), 1);

    // DVD input ticked in the input tab drops the input in both tabs.
    rig.inputWidget<QCheckBox>("dvdInputCheckBox")->click();
    QVERIFY(rig.model.getBool("DVDSupport"));
    QVERIFY(rig.simpleWidget<QCheckBox>("dvdInputCheckBox")->isChecked());
    // The click was made in the other tab, so the empty tree shows that the list of inputs also
    // travels when it has nothing left in it.
    QCOMPARE(rig.simple.containerTree()->topLevelItemCount(), 0);
    QVERIFY(rig.simpleWidget<QLineEdit>("inputLineEdit")->text().isEmpty());
    QVERIFY(rig.inputTab.inputs().isEmpty());
}

void TestSimpleMode::discModesTravelThroughTheInputTab()
{
    FrontEndRig rig;
    auto *inputButton = rig.simpleWidget<QPushButton>("inputPushButton");
    auto *bluray = rig.simpleWidget<QCheckBox>("bluraySupportCheckBox");
    auto *dvd = rig.simpleWidget<QCheckBox>("dvdInputCheckBox");

    // The click goes as a signal to the input tab's slot, and the result is read from the model
    // and the input tab's own box, so a break anywhere on that way shows.
    dvd->click();
    QVERIFY(rig.model.getBool("DVDSupport"));
    QVERIFY(rig.inputWidget<QCheckBox>("dvdInputCheckBox")->isChecked());
    dvd->click();
    QVERIFY(!rig.model.getBool("DVDSupport"));

    // The input tab writes the Blu-ray mode before the tab updates its button.
    bluray->click();
    QVERIFY(rig.model.getBool("BluraySupport"));
    QVERIFY(!rig.model.getBool("DVDSupport"));
    QVERIFY(rig.inputWidget<QCheckBox>("bluraySupportCheckBox")->isChecked());
    // The hint is built from the model, so it names Blu-ray only if the value was written before
    // the button was updated. On failure the actual hint is printed.
    QVERIFY2(inputButton->toolTip().contains("Blu-ray Input):"), qPrintable(inputButton->toolTip()));
    bluray->click();
    QVERIFY(!rig.model.getBool("BluraySupport"));
    QVERIFY2(inputButton->toolTip().contains("File Input):"), qPrintable(inputButton->toolTip()));

    rig.simpleWidget<QCheckBox>("autoOutputCheckBox")->click();
    QVERIFY(rig.model.getBool("generateOutputName"));
    // No signal between the tabs carries this setting. It reaches the other box through the shared
    // model.
    QVERIFY(rig.inputWidget<QCheckBox>("autoOutputCheckBox")->isChecked());

    // The output button opens the input tab's save dialog.
    rig.simpleWidget<QPushButton>("outputPushButton")->click();
    // The simple tab has no save dialog of its own in this path; its request makes the input tab
    // ask the presenter once.
    QCOMPARE(rig.presenter.count(RecordingPresenter::Kind::SaveFileName), 1);
    rig.simpleWidget<QPushButton>("addToQueuePushButton")->click();
    QCOMPARE(rig.jobRequests.count(), 1);
}

// The Q_OBJECT class is defined in this source file, so the generated code has to be included
// here, after the class.
QTEST_MAIN(TestSimpleMode)
#include "tst_simplemode.moc"
