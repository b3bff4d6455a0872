/*
 * Checks the behaviour that settings tabs share: menu pages, binding fields to widgets through a
 * mediator, button icons, and saving, loading and deleting encoder profiles. Small tab, model and
 * mediator classes stand in for real ones, and profile folders are temporary. Control runs from
 * the tab to its mediator and from there to the model, while model changes come back to the bound
 * widgets. Questions to the user go to a recording presenter that is renewed before each test and
 * answers from a prepared list. Models are declared before the tabs and mediators that use them,
 * so they are destroyed after them.
 */
#include "core/gui/ButtonIcons.h"
#include "core/gui/ModelGuiMediator.h"
#include "core/gui/Presenter.h"
#include "core/gui/VdxTabWidget.h"
#include "encoders/VideoTab.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "support/MessageRecorder.h"
#include "support/TestFiles.h"
#include "support/TestNeeds.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QHeaderView>
#include <QTreeWidget>
#include <QtTest>

// File-local helpers: other test classes of this folder share the program.
namespace {

// A model with two independent fields. The update hooks are empty, so no field changes another and
// a test sees just the values it has set or loaded.
class TabsTestModel : public VidraxModel
{
    Q_OBJECT
public:
    TabsTestModel()
    {
        setObjectName("TestModel");
        // These start values matter: tests that expect nothing to be loaded check that count is
        // still 5.
        addStringField("text", "start");
        addRangeField("count", 5, 0, 100, 1);
    }
    void adjustToModel(const VidraxModel *) override {}
    void doUpdate(const VidraxModel *, const QSet<QString> &) override {}
};

// Notes triggers as action@tab and does not call the base class, so a test can compare what
// arrived without anything acting on it.
class RecordingMediator : public ModelGuiMediator
{
    Q_OBJECT
public:
    using ModelGuiMediator::ModelGuiMediator;
    void handleTrigger(const QString &actionText, const QString &tabName) override
    {
        triggers << actionText + "@" + tabName;
    }
    QStringList triggers;
};

// A settings tab as the areas build them.
class SampleTab : public VdxTabWidget
{
    Q_OBJECT
public:
    SampleTab()
    {
        // The name shows up in the mediator's triggers and in the error for a missing mediator,
        // and tests compare both. A virtual call in a constructor runs the version of the class
        // being built, so setupUi here is the one below.
        setObjectName("SampleTab");
        setupUi();
    }
    void setupUi() override
    {
        button = new QPushButton("Add", this);
        spin = new QSpinBox(this);
        // The mediator finds the field of a widget by this name, so it has to be set before the
        // widget is bound in init.
        spin->setObjectName("countSpinBox");
    }
    void init(ModelGuiMediator *mediator) override
    {
        // takeMediator stores the new mediator and returns false if there is none to bind to.
        // Fields may be bound only after it has succeeded.
        if (!takeMediator(mediator))
            return;
        addUiElementForField("count", spin);
    }
    void setIcons() override { applyButtonIcons({{button, "add.png"}}); }
    QPushButton *button = nullptr;
    QSpinBox *spin = nullptr;
};

// An encoder tab whose profile folder is a temporary folder.
class SampleVideoTab : public VideoTab
{
    Q_OBJECT
public:
    explicit SampleVideoTab(const QString &folder)
        : m_folder(folder)
    {
        // The folder is already set here, because members are initialised before the constructor
        // body runs.
        setObjectName("SampleVideoTab");
        setupUi();
    }
    void setupUi() override { profiles = new QComboBox(this); }
    void init(ModelGuiMediator *mediator) override { takeMediator(mediator); }
    void setIcons() override { applyButtonIcons({}); }
    // The encoder name is also the start of the default profile's name, so this tab looks for x264
    // Vidrax Default.xml first.
    void loadVideoProfile(const QString &name) override { loadProfile(name, "x264"); }
    QString getProfilePath() override { return m_folder; }
    void refreshVideoProfiles() override
    {
        // Counting the calls lets tests check whether saving or deleting asked for a new list,
        // even when the list itself did not change.
        ++refreshes;
        fillProfileList(profiles);
    }
    QComboBox *profiles = nullptr;
    int refreshes = 0;

private:
    QString m_folder;
};

} // namespace


// Sorted, because the order in which the folder lists its files is not what these tests check.
// QString sorts by character code, so capitals come first: B before a.
static QStringList comboItems(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    items.sort();
    return items;
}

// Qt Test calls init before and cleanup after each test function and each data row, also when the
// test has failed.
class TestTabs : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void menuBarSortsPagesAndLabels();
    void subPageReachesMediator();
    void backgroundImage();
    void initBindsAndReplacesMediator();
    void iconsDisabledKeepTexts();
    void buttonIconsComeFromTheTheme();
    void mainActionsReadAsEnabled_data();
    void mainActionsReadAsEnabled();
    void mainActionKeepsItsTextBesideTheIcon();

    void saveRefusesReservedNames_data();
    void saveRefusesReservedNames();
    void saveThroughDialog();
    void saveRefusesNamesOutsideFolder_data();
    void saveRefusesNamesOutsideFolder();
    void loadStartsFromDefaultProfile();
    void loadWithoutDefaultOrProfile();
    void deleteProfile();
    void listsXmlFilesOnly();

private:
    RecordingPresenter m_presenter;
};

void TestTabs::init()
{
    // A fresh recorder drops requests and unused answers of the test before. The address stays the
    // same, since the member is assigned and not created anew.
    m_presenter = RecordingPresenter();
    setPresenter(&m_presenter);
}

void TestTabs::cleanup()
{
    // The global pointer must not go on pointing to the recorder, which is destroyed together with
    // this object.
    setPresenter(nullptr);
}

void TestTabs::menuBarSortsPagesAndLabels()
{
    SampleTab tab;
    QWidget container(&tab);
    container.setObjectName("pages");
    // The bar takes the label as its corner widget and becomes its parent. Declared after the
    // container, the label is destroyed first and leaves the bar; the other way round, the bar
    // would delete an object that lives on the stack.
    QLabel label;
    QMenuBar *bar = tab.createMenuBar(&container, {{"Video", {}}, {"Audio", {}}}, &label);
    // The bar's name is the container's name with MenuBar added, so the container needs its name
    // before the call.
    QCOMPARE(bar->objectName(), QStringLiteral("pagesMenuBar"));
    QCOMPARE(bar->actions().size(), 2);
    QCOMPARE(bar->actions().at(0)->text(), QStringLiteral("Audio"));
    QCOMPARE(bar->actions().at(1)->text(), QStringLiteral("Video"));
    // The label starts with the first page after sorting, Audio, and not with the first one passed
    // in.
    QCOMPARE(label.text(), QStringLiteral("( Audio )"));
    QCOMPARE(label.toolTip(), QStringLiteral("Indicates which menu page is currently selected."));
    QCOMPARE(label.alignment(), Qt::AlignRight | Qt::AlignVCenter);
    QCOMPARE(bar->cornerWidget(Qt::TopRightCorner), &label);
    QVERIFY(!bar->isNativeMenuBar());
    QCOMPARE(container.layout()->menuBar(), bar);
    QCOMPARE(container.layout()->spacing(), 0);
}

void TestTabs::subPageReachesMediator()
{
    TabsTestModel model;
    auto *mediator = new RecordingMediator(nullptr, &model);
    SampleTab tab;
    // The mediator must be known before the menu is used, since the choice of a page is passed on
    // to it.
    tab.init(mediator);
    QWidget container(&tab);
    container.setObjectName("pages");
    QLabel label;
    QMenuBar *bar = tab.createMenuBar(&container, {{"Filters", {"Denoise", "Sharpen"}}, {"Main", {}}}, &label);
    QMenu *filters = bar->actions().at(0)->menu();
    QVERIFY(filters);
    QCOMPARE(filters->actions().size(), 2);
    // Entry 1 of the Filters menu is Sharpen. Its own name is reported, not that of the page above
    // it.
    filters->actions().at(1)->trigger();
    // A page without sub-pages is a plain action in the bar and reports itself when triggered.
    bar->actions().at(1)->trigger();
    QCOMPARE(mediator->triggers, QStringList({"Sharpen@SampleTab", "Main@SampleTab"}));
    delete mediator;
}

void TestTabs::backgroundImage()
{
    QWidget plain;
    QFont font("Serif", 17);
    plain.setFont(font);
    VdxTabWidget::setBackgroundImage(false, &plain, ":/resources/audioQueue.png");
    QVERIFY(plain.styleSheet().isEmpty());

    VdxTabWidget::setBackgroundImage(true, &plain, ":/resources/audioQueue.png");
    QCOMPARE(plain.styleSheet(), QStringLiteral("background-image: url(:/resources/audioQueue.png);"
                                                "background-repeat: no-repeat;background-attachment: fixed"));
    // A style sheet can disturb a widget's font, so the size set above has to survive both adding
    // the image and removing it.
    QCOMPARE(plain.font().pointSize(), 17);
    VdxTabWidget::setBackgroundImage(false, &plain, ":/resources/audioQueue.png");
    QVERIFY(plain.styleSheet().isEmpty());
    QCOMPARE(plain.font().pointSize(), 17);

    // A tree keeps its header as it is: the hint goes behind its rows only.
    QTreeWidget tree;
    VdxTabWidget::setBackgroundImage(true, &tree, ":/resources/jobQueue.png");
    QVERIFY(tree.styleSheet().isEmpty());
    QVERIFY(tree.header()->styleSheet().isEmpty());
    // A sheet on the tree itself would also reach its header, as style sheets apply to child
    // widgets. On the viewport it stays behind the rows.
    QVERIFY(tree.viewport()->styleSheet().contains("url(:/resources/jobQueue.png)"));
    VdxTabWidget::setBackgroundImage(false, &tree, ":/resources/jobQueue.png");
    QVERIFY(tree.viewport()->styleSheet().isEmpty());
}

void TestTabs::initBindsAndReplacesMediator()
{
    TabsTestModel model;
    // QPointer turns null when the mediator is deleted, which shows below that the tab has deleted
    // the one it replaced.
    QPointer<ModelGuiMediator> first = new ModelGuiMediator(nullptr, &model);
    SampleTab tab;
    tab.init(first);
    QCOMPARE(tab.mediator(), first.data());
    QCOMPARE(first->fieldOfWidget("countSpinBox"), QStringLiteral("count"));
    // A change in the model must reach the bound widget without any further call.
    model.setValue("count", 42);
    QCOMPARE(tab.spin->value(), 42);

    auto *second = new ModelGuiMediator(nullptr, &model);
    tab.init(second);
    // The old mediator is gone as soon as init returns, so a caller must not use it after passing
    // in a new one.
    QVERIFY(first.isNull());
    QCOMPARE(tab.mediator(), second);

    MessageRecorder log;
    tab.init(nullptr);
    QVERIFY(log.contains(ERROR, "SampleTab->init called with empty mediator!"));
    // A null mediator is reported as an error, and the tab is then left without any mediator.
    QVERIFY(!tab.mediator());
    tab.addUiElementForField("count", tab.spin); // no mediator: nothing happens
}

void TestTabs::buttonIconsComeFromTheTheme()
{
    const QStringList names = ButtonIcons::imageNames();
    QVERIFY(names.contains("add.png"));
    // A full resource path and a bare file name both work, since just the file name is looked up.
    // An image outside the table gives an empty theme name and a null icon.
    QCOMPARE(ButtonIcons::themeIconName(":/resources/buttons/add.png"), QStringLiteral("list-add"));
    QCOMPARE(ButtonIcons::themeIconName("paypal-button.png"), QString());
    QVERIFY(ButtonIcons::icon("paypal-button.png").isNull());
    // The checks above hold without an icon theme, so they stand before this line; those below
    // need real pictures.
    REQUIRE_ICON_THEME();
    // Offscreen there is no desktop theme: every name of the table is found
    // in the theme the program falls back to.
    for (const QString &name : names)
        QVERIFY2(!ButtonIcons::icon(name).pixmap(24).isNull(), qPrintable(name));
    TabsTestModel model;
    SampleTab tab;
    // With the tab as parent, the mediator is deleted with it, before the model goes out of scope.
    tab.init(new ModelGuiMediator(&tab, &model));
    tab.setIcons();
    QVERIFY(!tab.button->icon().pixmap(24).isNull());
    // The button shows just the picture, so its former text moves to the tooltip and remains
    // readable.
    QVERIFY(tab.button->text().isEmpty());
    QCOMPARE(tab.button->toolTip(), QStringLiteral("Add"));
}

namespace {

// Perceived lightness from 0 for black to 1 for white. The weights add up to 1 and favour green,
// to which the eye is most sensitive: pure green gives 0.7152, pure blue 0.0722.
double lightness(QRgb colour)
{
    return (0.2126 * qRed(colour) + 0.7152 * qGreen(colour) + 0.0722 * qBlue(colour)) / 255.0;
}

// How far the icon's drawn pixels stand off the button face, 0 to 1: a grey
// picture on a grey button is what a disabled button shows.
double contrastOnButton(const QIcon &icon, QIcon::Mode mode)
{
    const QImage image = icon.pixmap(QSize(24, 24), mode).toImage().convertToFormat(QImage::Format_ARGB32);
    // The active colour group is named, so the result does not depend on whether a window has the
    // focus.
    const double face = lightness(QGuiApplication::palette().color(QPalette::Active, QPalette::Button).rgb());
    double sum = 0;
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Pixels that are more than half transparent count as background; with them, the empty
            // area around a thin picture would blur the average.
            if (qAlpha(pixel) < 128)
                continue;
            // The distance counts the same for lighter and darker pixels. If half of them lie 0.8
            // off the face and half 0.2, the average is 0.5.
            sum += qAbs(lightness(pixel) - face);
            ++drawn;
        }
    }
    // An icon without drawn pixels gives 0. That avoids a division by zero and fails the test for
    // the enabled state.
    return drawn == 0 ? 0 : sum / drawn;
}

} // namespace

// The main actions and the queue's transport buttons are enabled most of the
// time: their pictures must stand off the button face, and fade when the
// button is disabled.
void TestTabs::mainActionsReadAsEnabled_data()
{
    // The file name is both the value and the row name, so a failure says which picture is too
    // faint.
    QTest::addColumn<QString>("image");
    for (const char *image : {"addToQueue.png", "startQueue.png", "start.png", "pause.png", "stop.png",
                              "stop_all.png", "postpone.png"})
        QTest::newRow(image) << QString::fromLatin1(image);
}

void TestTabs::mainActionsReadAsEnabled()
{
    QFETCH(QString, image);
    REQUIRE_ICON_THEME();
    const QIcon icon = ButtonIcons::icon(image);
    // Without a picture the contrast would be 0, so this check comes first to tell a missing image
    // from a pale one.
    QVERIFY(ButtonIcons::showsImage(icon));
    const double enabled = contrastOnButton(icon, QIcon::Normal);
    const double disabled = contrastOnButton(icon, QIcon::Disabled);
    // The lightness of the drawn pixels has to differ from the face by more than 0.3 on average.
    // The measured number is printed on failure.
    QVERIFY2(enabled > 0.3, qPrintable(QString::number(enabled)));
    // The limit for the disabled state is relative: it just has to be fainter than the enabled
    // one.
    QVERIFY2(disabled < enabled, qPrintable(QStringLiteral("%1 / %2").arg(disabled).arg(enabled)));
}

void TestTabs::mainActionKeepsItsTextBesideTheIcon()
{
    TabsTestModel model;
    ModelGuiMediator mediator(nullptr, &model);
    QPushButton button("Start");
    // A button that showed only an icon before gets its text back.
    mediator.setButtonIcon(&button, ButtonIcons::icon("add.png"), 1.0, 1.0);
    ButtonIcons::showBesideText(&button, ButtonIcons::icon("start.png"));
    QCOMPARE(button.text(), QStringLiteral("Start"));
    // These are Qt's defaults for a widget without size limits. A size fixed for the icon alone
    // would leave no room for the text.
    QCOMPARE(button.minimumSize(), QSize(0, 0));
    QCOMPARE(button.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    // Without a usable theme image there is no icon to measure. The checks on text and size limits
    // above hold either way.
    if (ButtonIcons::showsImage(ButtonIcons::icon("start.png"))) {
        QVERIFY(!button.icon().isNull());
        // The icon is sized by the text beside it.
        QCOMPARE(button.iconSize().height(), button.fontMetrics().height() * 3 / 2);
        QVERIFY(button.sizeHint().width() > button.iconSize().width() + button.fontMetrics().horizontalAdvance("Start"));
    }
    // Without an image the text stays alone.
    ButtonIcons::showBesideText(&button, QIcon());
    QVERIFY(button.icon().isNull());
    QCOMPARE(button.text(), QStringLiteral("Start"));
}

void TestTabs::iconsDisabledKeepTexts()
{
    TabsTestModel model;
    SampleTab tab;
    tab.init(new ModelGuiMediator(&tab, &model));
    // The switch has to be set before setIcons, because that is the call it influences.
    tab.setIconsDisabled(true);
    tab.setIcons();
    QCOMPARE(tab.button->text(), QStringLiteral("Add"));
    QVERIFY(tab.button->icon().isNull());
}

void TestTabs::saveRefusesReservedNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("reserved") << "x264 Vidrax Default";
    // A name that merely begins with the reserved one is refused too, so the check does not
    // compare the whole name.
    QTest::newRow("reserved with more") << "x264 Vidrax Defaults old";
}

void TestTabs::saveRefusesReservedNames()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    TabsTestModel model;
    ModelGuiMediator mediator(nullptr, &model);
    SampleVideoTab tab(dir.path());
    MessageRecorder log;
    // With true as first argument the given name is used and no dialog opens; with false the user
    // is asked for a file.
    tab.saveProfile(true, dir.path(), name, "x264", &mediator);
    QVERIFY(log.contains(POPUP, "Sorry, 'x264 Vidrax Default' is reserved for internal use."));
    // A refused name leaves no file behind, and the profile list is not read again.
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    QCOMPARE(tab.refreshes, 0);
}

void TestTabs::saveThroughDialog()
{
    QTemporaryDir dir;
    // The folder does not exist yet, so the first save has to create it together with its parents.
    const QString folder = dir.filePath("profiles/video/x264");
    TabsTestModel model;
    ModelGuiMediator mediator(nullptr, &model);
    SampleVideoTab tab(folder);
    MessageRecorder log;

    // An empty answer is what a cancelled file dialog returns.
    m_presenter.fileAnswers << QString(); // cancelled
    tab.saveProfile(false, dir.path(), QString(), "x264", &mediator);
    QCOMPARE(tab.refreshes, 0);
    // The folder is created before the dialog opens, so it exists even though the user cancelled.
    QVERIFY(log.contains(GUI, "x264 folder created"));
    QCOMPARE(m_presenter.count(RecordingPresenter::Kind::SaveFileName), 1);
    const RecordingPresenter::Request request = m_presenter.requests.first();
    QCOMPARE(request.title, QStringLiteral("Save video profile"));
    QCOMPARE(request.text, folder);
    QCOMPARE(request.filter, QStringLiteral("profile (*.xml)"));

    // The two answers serve the two calls below in this order.
    m_presenter.fileAnswers << folder + "/Fast.XML" << folder + "/slow";
    tab.saveProfile(false, dir.path(), QString(), "x264", &mediator);
    tab.saveProfile(false, dir.path(), QString(), "x264", &mediator);
    QVERIFY(QFile::exists(folder + "/Fast.XML"));
    // The ending is recognised in any case, so no second one is added to Fast.XML, while slow gets
    // .xml.
    QVERIFY(!QFile::exists(folder + "/Fast.XML.xml"));
    QVERIFY(QFile::exists(folder + "/slow.xml"));
    QCOMPARE(tab.refreshes, 2);
    // The list shows the names without their ending.
    QCOMPARE(comboItems(tab.profiles), QStringList({"Fast", "slow"}));

    // An empty home directory stops the save, even though the profile folder itself already
    // exists.
    tab.saveProfile(true, QString(), "x", "x264", &mediator);
    QVERIFY(log.contains(ERROR, "Empty homeDir, can't work with an empty home directory"));
    QVERIFY(!QFile::exists(folder + "/x.xml"));
}

void TestTabs::saveRefusesNamesOutsideFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("parent") << "../escaped";
    QTest::newRow("dots") << "..";
    QTest::newRow("separator") << "sub/inner";
}

void TestTabs::saveRefusesNamesOutsideFolder()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    // The folder lies one level inside the temporary folder, so a name with two dots would still
    // end up where the test can look for it and clean it up.
    const QString folder = dir.filePath("profiles");
    TabsTestModel model;
    ModelGuiMediator mediator(nullptr, &model);
    SampleVideoTab tab(folder);
    MessageRecorder log;
    tab.saveProfile(true, dir.path(), name, "x264", &mediator);
    // All three rows lead to the same error: a path separator as well as the bare parent name is
    // refused.
    QVERIFY(log.contains(ERROR, "A profile name must not contain"));
    QVERIFY(!QFile::exists(dir.filePath("escaped.xml")));
    QVERIFY(!QFile::exists(folder + "/sub/inner.xml"));

    // Loading and deleting refuse such names as well.
    QVERIFY(writeFile(dir.filePath("escaped.xml"), "x"));
    tab.deleteProfile(name);
    QVERIFY(QFile::exists(dir.filePath("escaped.xml")));
}

void TestTabs::loadStartsFromDefaultProfile()
{
    QTemporaryDir dir;
    TabsTestModel model;
    SampleVideoTab tab(dir.path());
    tab.init(new ModelGuiMediator(&tab, &model));
    QSpinBox spin;
    // This kind of tab binds no fields in init, so the test binds a spin box itself to see loaded
    // values reach a widget.
    tab.mediator()->addUiElementForField("count", &spin);
    QVERIFY(writeFile(dir.filePath("x264 Vidrax Default.xml"),
              "<VidraxModel name=\"TestModel\"><VidraxData name=\"count\" value=\"10\"/>"
              "<VidraxData name=\"text\" value=\"dflt\"/></VidraxModel>"));
    QVERIFY(writeFile(dir.filePath("fast.xml"), "<VidraxModel name=\"TestModel\"><VidraxData name=\"count\" value=\"20\"/>"
                                        "</VidraxModel>"));
    // Neither the start value nor the default profile's value, so the test can tell whether the
    // default profile was really loaded.
    model.setValue("text", QString("changed"));
    tab.loadVideoProfile("fast");
    // The default sets count to 10 and text to dflt, then fast sets count to 20. What a profile
    // leaves out thus comes from the default and not from the earlier state.
    QCOMPARE(model.getInt("count"), 20);
    QCOMPARE(model.getString("text"), QStringLiteral("dflt"));
    QCOMPARE(spin.value(), 20);

    // A profile for another model fails at its first read, after the default.
    QVERIFY(writeFile(dir.filePath("other.xml"), "<VidraxModel name=\"OtherModel\"/>"));
    model.setValue("count", 3);
    MessageRecorder log;
    tab.loadVideoProfile("other");
    // The default has already been applied when the second file fails, so count is 10, neither the
    // 3 from before nor a value from the refused file. A failed load does not restore the old
    // settings.
    QCOMPARE(model.getInt("count"), 10);
    QVERIFY(log.contains(LOG, "x264 (2), couldn't load " + dir.filePath("other.xml") + " properly."));
}

void TestTabs::loadWithoutDefaultOrProfile()
{
    QTemporaryDir dir;
    TabsTestModel model;
    SampleVideoTab tab(dir.path());
    tab.init(new ModelGuiMediator(&tab, &model));
    QVERIFY(writeFile(dir.filePath("fast.xml"), "<VidraxModel name=\"TestModel\"><VidraxData name=\"count\" value=\"20\"/>"
                                        "</VidraxModel>"));
    MessageRecorder log;
    tab.loadVideoProfile("fast");
    // Without the default nothing is loaded at all, although fast.xml exists: count keeps the
    // model's start value and not 20.
    QCOMPARE(model.getInt("count"), 5);
    QVERIFY(log.contains(POPUP, "Can't load " + dir.filePath("fast.xml") + " since "
                                    + dir.filePath("x264 Vidrax Default.xml") + " does not exist!"));

    // This default matches the model but holds no values, so loading it leaves count at 5.
    QVERIFY(writeFile(dir.filePath("x264 Vidrax Default.xml"), "<VidraxModel name=\"TestModel\"/>"));
    // The popup from above must go, since the next check expects no messages at all.
    log.clear();
    tab.loadVideoProfile("missing");
    // A profile that does not exist is passed over in silence, in contrast to a missing default.
    QVERIFY(log.entries().isEmpty());
    QCOMPARE(model.getInt("count"), 5);
}

void TestTabs::deleteProfile()
{
    QTemporaryDir dir;
    SampleVideoTab tab(dir.path());
    QSignalSpy deleted(&tab, &VideoTab::deletedVideoProfile);
    MessageRecorder log;
    tab.deleteProfile("missing");
    // The types are combined as a mask, so messages of other types would not fail this check.
    QCOMPARE(log.count(ERROR | GUI | POPUP), 0);
    // The list is read again even when there was nothing to delete, which removes names whose
    // files have gone. The signal goes out only after a real deletion.
    QCOMPARE(tab.refreshes, 1);
    QCOMPARE(deleted.count(), 0);

    QVERIFY(writeFile(dir.filePath("old.xml"), "x"));
    tab.deleteProfile("old");
    QVERIFY(!QFile::exists(dir.filePath("old.xml")));
    QVERIFY(log.contains(GUI, "deleted: " + dir.filePath("old.xml")));
    QCOMPARE(deleted.count(), 1);
    QCOMPARE(tab.refreshes, 2);
}

void TestTabs::listsXmlFilesOnly()
{
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("a.xml"), "x"));
    QVERIFY(writeFile(dir.filePath("B.XML"), "x"));
    QVERIFY(writeFile(dir.filePath("c.txt"), "x"));
    // A folder whose name ends in .xml must not be listed as a profile.
    QDir(dir.path()).mkdir("sub.xml");
    SampleVideoTab tab(dir.path());
    QSignalSpy refreshed(&tab, &VideoTab::refreshVProfiles);
    tab.refreshVideoProfiles();
    QCOMPARE(comboItems(tab.profiles), QStringList({"B", "a"}));
    QCOMPARE(refreshed.count(), 1);

    SampleVideoTab missing(dir.filePath("nothing"));
    QSignalSpy none(&missing, &VideoTab::refreshVProfiles);
    // A missing folder must still clear the list, or names from before would remain selectable.
    // The signal is not sent in that case.
    missing.profiles->addItem("stale");
    missing.refreshVideoProfiles();
    QCOMPARE(missing.profiles->count(), 0);
    QCOMPARE(none.count(), 0);
}

// The tabs are real widgets and need the QApplication that this macro creates.
QTEST_MAIN(TestTabs)
#include "tst_tabs.moc"
