/*
 * Runs the filtering tab against a real model and mediator and checks the form's defaults, the
 * binding of its widgets, page switching, preview requests, icons and trigger handling. Most tests
 * work on a fixture in which the mediator sits on the model and the tab is bound to that mediator;
 * changes go in at one end (a widget, a menu action or a model key) and are read back at the
 * other. Two row tests keep one set of tabs for all their rows, while the other tests get a fresh
 * set for each run. Tests that need another binding state or AviSynth flag build a tab of their
 * own, sometimes on the fixture's mediator. The expected key of each widget comes from tables and
 * naming rules kept here, not from the tab.
 */
#include "core/gui/ButtonIcons.h"
#include "filtering/FilteringMediator.h"
#include "filtering/FilteringModel.h"
#include "filtering/VdxFilteringTab.h"

#include "support/MessageRecorder.h"
#include "support/TestNeeds.h"
#include "support/WidgetBinding.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDomDocument>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// Searches the whole tree below the tab, so nested pages are covered, but the tab itself is not a
// match. The result is null when the name is unknown or belongs to a widget of another type; many
// callers use the pointer straight away, so a renamed widget must be renamed here too.
template <typename Widget>
Widget *find(const QWidget &tab, const QString &name)
{
    return tab.findChild<Widget *>(name);
}

using WidgetBinding::actionTexts;
using WidgetBinding::itemTexts;

// Null has two causes, a missing "menuWidget" container or a container without a menu bar yet. The
// tests rely on the second: on a tab that was never bound, null means that no page menu was made.
QMenuBar *menuBarOf(const QWidget &tab)
{
    QWidget *menuWidget = find<QWidget>(tab, "menuWidget");
    return menuWidget ? menuWidget->findChild<QMenuBar *>() : nullptr;
}

// The key each widget of the form is bound under, written down apart from
// the tab: a registration under a wrong key binds fine and edits the wrong
// setting. Labels are listed; other widgets take their name without the
// class suffix unless listed.
const QHash<QString, QString> &labelKeys()
{
    // Filled once, on the first call, and shared by reference afterwards. Inserting a name again
    // replaces its key, so a label listed twice keeps the later one. The last group cuts the five
    // letters of "Label": "hbDiffLabel" gives "hbDiff". Two labels may end on one key, as
    // "telecideBThreshLabel" and "telecideBackLabel" both do with "telecideBack".
    static const QHash<QString, QString> keys = [] {
        QHash<QString, QString> k{
            {"scanTypLabel", "scanType"},
            {"analyseResultLabel", "interlaceResultLabel"},
            {"temporalDenoiseLabel", "vfTemporalDenoise"},
            {"horizontalDeblockingLabel", "vfHorizontalDeblocking"},
            {"verticalDeblockingLabel", "vfVerticalDeblocking"},
            {"autoLevelsLabel", "vfAutoLevels"},
            {"deringingLabel", "vfDeringing"},
            {"telecideBThreshLabel", "telecideBack"},
        };
        // These labels are bound under their full object name, suffix included, because the
        // label's own text or state is the field rather than a caption for some other setting.
        for (const char *own : {"unsharpenLabel", "denoisingLabel", "colorAdjustLabel", "gradFunLabel",
                                "outputFramerateLabel", "outputFramecountLabel", "inputFramecountLabel",
                                "streamFpsLabel", "containerFpsLabel"})
            k.insert(own, own);
        for (const char *name : {"sharpenStrengthLabel", "sharpenRadiusLabel"})
            k.insert(name, "sharpenStrength");
        for (const char *name : {"denoiseLabel", "denoiseAt_Label", "denoisex1Label", "denoisex2Label", "denoisex3Label"})
            k.insert(name, "denoiseLabel");
        // All eight follow one key, so switching "gammaValue" off greys the whole group;
        // sharedKeysMoveEveryWidget checks exactly that.
        for (const char *name : {"gammaLabel", "contrastLabel", "brightnessLabel", "saturationLabel", "rgbGammaLabel",
                                 "separator1Label", "separator2Label", "gammeWeightLabel"})
            k.insert(name, "gammaValue");
        for (const char *name : {"tSeparator1Label", "tSeparator2Label", "tempDenoiseLabel"})
            k.insert(name, "tnT3");
        // Captions beside their setting carry its key.
        for (const char *name : {"telecideBackLabel", "qtgmcNoisePresetLabel", "qtgmcSelectLabel",
                                 "gradFunStrengthLabel", "gradFunRadiusLabel", "hbDiffLabel", "hbFlatLabel",
                                 "vbDiffLabel", "vbFlatLabel", "telecideGuideLabel", "telecidePostLabel",
                                 "telecideNtLabel", "telecideVtreshLabel", "telecideDtreshLabel",
                                 "telecideGtreshLabel", "decimateCycleLabel", "decimateModeLabel",
                                 "decimateQualityLabel", "decimateThresh1Label", "decimateThresh2Label"})
            k.insert(name, QString(name).chopped(5));
        return k;
    }();
    return keys;
}

// Tries the rules from the most specific to the most general: listed labels, listed exceptions,
// then the name with its class suffix removed. "yadifOrderSpinBox_2" is in neither table, loses
// "_2", then "SpinBox", and gives "yadifOrder", the same key as its twin without "_2". The tables
// are searched with the untouched name, so a "_2" widget that needs an exception must be listed
// with its "_2".
QString expectedKey(const QString &objectName)
{
    if (labelKeys().contains(objectName))
        return labelKeys().value(objectName);
    // Holds the widgets whose key can't be derived from the name. A new widget belongs here only
    // if the suffix rules below give the wrong key for it.
    static const QHash<QString, QString> exceptions{
        {"denoiserCheckBox", "denoise"},
        {"denoiserParam1SpinBox", "denoisePar1"},
        {"denoiserParam2SpinBox", "denoisePar2"},
        {"denoiserParam3SpinBox", "denoisePar3"},
        {"denoiserParam4SpinBox", "denoisePar4"},
        {"denoiseComboBox", "denoisePresets"},
        {"forceOutputFpsComboBox", "scaleFramerateValue"},
        {"allowAVCHDFrameratesCheckBox", "allowAVCCHDFramerates"},
        {"changeOutputFpsComboBox", "changeSpeedValue"},
        {"mcDeintFieldComboBox", "mcdeintField"},
        {"mcDeintModeComboBox", "mcdeintMode"},
        {"hbCheckBox", "horizontalDeblocking"},
        {"vbCheckBox", "verticalDeblocking"},
        {"tempNoiseCheckBox", "tempDenoise"},
        {"autoLevelCheckBox", "autoLevels"},
        {"adjustSpeedToStreamFpsCheckBox", "adjustSpeedToStream"},
        {"hintsCheckBox", "telecideHints"},
        {"interlacePercentDoubleSpinBox", "analysePercentage"},
        {"tfmSpeedComboBox", "tfmFieldMatching"},
        {"qtgmcEzdCheckBox", "qtgmcUseEzd"},
        {"qtgmcEzkCheckBox", "qtgmcUseEzk"},
        {"qtgmcEzdDoubleSpinBox", "qtgmcEzdValue"},
        {"qtgmcEzkDoubleSpinBox", "qtgmcEzkValue"},
        {"overwriteScantypeCheckBox", "overwriteScantyp"},
        {"newScanTypeComboBox", "overwriteScantypValue"},
        {"interlaceCheckBox", "progressive2Interlaced"},
        {"menuComboBox", "filterMenus"},
        {"detcDrSpinBox", "detcDrValue"},
        {"interlaceCheckPushButton", "interlaceButton"},
        {"restrictionStackedWidget", "videoRestrictions"},
        {"menuWidgetMenuBar", "filterMenus"},
    };
    if (exceptions.contains(objectName))
        return exceptions.value(objectName);
    QString name = objectName;
    if (name.endsWith("_2"))
        name.chop(2);
    // The colour boxes keep "Value" in their key: "gammaDoubleSpinBox" gives "gammaValue", where
    // the general suffix rule would give "gamma". The whole name is compared, so other double spin
    // boxes fall through to that rule.
    for (const char *colour : {"gamma", "contrast", "brightness", "saturation", "redGamma", "greenGamma", "blueGamma",
                               "gammaWeight"}) {
        if (name == QString(colour) + "DoubleSpinBox")
            return QString(colour) + "Value";
    }
    // "StackedWidget" has 13 letters, so "filterStackedWidget" becomes "filter" and then
    // "filterStack".
    if (name.endsWith("StackedWidget"))
        return name.chopped(13) + "Stack";
    // "DoubleSpinBox" has to come before "SpinBox", since a name with the longer ending also has
    // the shorter one. In the other order "qtgmcSharpnessDoubleSpinBox" would give
    // "qtgmcSharpnessDouble" instead of "qtgmcSharpness".
    for (const char *suffix : {"DoubleSpinBox", "SpinBox", "ComboBox", "CheckBox"}) {
        if (name.endsWith(suffix))
            return name.chopped(int(qstrlen(suffix)));
    }
    // No rule matched. The empty result differs from any real key, so bindsBothWays fails for a
    // widget that follows neither the tables nor the naming pattern.
    return QString();
}

} // namespace

// Qt Test calls the private slots by name: init and cleanup surround each row, and a slot ending
// in "_data" supplies the rows of the test it is named after. Renaming one of such a pair without
// the other separates the test from its rows.
class TestFilteringTab : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cleanupTestCase();

    void formBeforeBinding_data();
    void formBeforeBinding();
    void textsTwiceKeepOneCopyOfEachItem();
    void everyDataWidgetIsRegistered();

    void bindsBothWays_data();
    void bindsBothWays();
    void sharedKeysMoveEveryWidget();
    void excludedFieldsStayOutOfTheXml();

    void nullMediatorBindsNothing();
    void laterInitKeepsTheSharedMediator();

    void pageMenu_data();
    void pageMenu();
    void menuActionSwitchesPage_data();
    void menuActionSwitchesPage();
    void comboChoosesPage_data();
    void comboChoosesPage();
    void menuFollowsTheElements();

    void previewRequest_data();
    void previewRequest();
    void scriptPreviewAndInterlaceCheckAreRequests();
    void avisynthPreviewButton_data();
    void avisynthPreviewButton();
    void avisynthFilterWidgetBehindTheSpacer();
    void icons_data();
    void icons();

    void mediatorTriggers_data();
    void mediatorTriggers();

private:
    static bool sharesRowTabs();
    void resetTabs();
    // Name of the row test the present tabs were built for, or empty when they serve a single run.
    // init compares it with the running function to decide whether the tabs can stay.
    QByteArray m_rowTabsFunction;
    // Made by the first formBeforeBinding row and never given a mediator, so it keeps showing the
    // bare form.
    std::unique_ptr<VdxFilteringTab> m_unbound;
    // The mediator works on this model through a raw pointer, so the model has to outlive it.
    std::unique_ptr<FilteringModel> m_model;
    std::unique_ptr<FilteringMediator> m_mediator;
    std::unique_ptr<VdxFilteringTab> m_tab;
};

// The binding rows share one bound tab, and the form rows one unbound form:
// a tab costs far more than a row's checks, and each row sets and reads
// only its own widget (a binding check makes its own changes first).
bool TestFilteringTab::sharesRowTabs()
{
    // Inside init and cleanup this already is the name of the test they surround. A further test
    // may be listed here only if its rows don't depend on what earlier rows left in the tab.
    const QByteArray function = QTest::currentTestFunction();
    return function == "bindsBothWays" || function == "formBeforeBinding";
}

// The first bindsBothWays row finds another name, or none, in m_rowTabsFunction and builds
// everything; the second finds its own name and returns at once. After the last row the tabs are
// still alive, and the next test's init replaces them because the names differ.
void TestFilteringTab::init()
{
    if (m_tab && m_rowTabsFunction == QTest::currentTestFunction())
        return;
    // Nothing may be left here after an ordinary test, and resetting empty pointers does no harm,
    // so the call needs no condition.
    resetTabs();
    m_rowTabsFunction = sharesRowTabs() ? QByteArray(QTest::currentTestFunction()) : QByteArray();
    // The order is fixed: the mediator needs the model, and the tab needs the mediator to bind.
    // The complete update comes last, when the tab's widgets are already registered.
    m_model = std::make_unique<FilteringModel>(nullptr, true);
    m_mediator = std::make_unique<FilteringMediator>(nullptr, m_model.get());
    m_tab = std::make_unique<VdxFilteringTab>(nullptr, true);
    m_tab->init(m_mediator.get());
    m_mediator->updateCompleteUI();
}

// Tabs of a row test must survive from one row to the next, so they are left to the next init or
// to cleanupTestCase.
void TestFilteringTab::cleanup()
{
    if (!sharesRowTabs())
        resetTabs();
}

// If a row test ran last, its tabs are still alive here. Releasing them through resetTabs keeps
// the mediator ahead of the tab, whereas the member destructors run in reverse order of
// declaration and would take the tab first.
void TestFilteringTab::cleanupTestCase()
{
    resetTabs();
}

void TestFilteringTab::resetTabs()
{
    m_unbound.reset();
    // The mediator holds the tab's widgets: it goes first.
    m_mediator.reset();
    m_tab.reset();
    // Last, because the mediator was built on a raw pointer to it.
    m_model.reset();
}

// Each row names a widget, a Qt property and the value as text, so numbers, flags and captions
// share one column: a minimum of minus one and a half reads "-1.5", a flag "true" or "false".
// "itemText" followed by a number is no Qt property but a form of this test for one combo box
// item, counted from zero.
void TestFilteringTab::formBeforeBinding_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QString>("expected");

    QTest::newRow("tab name") << "VdxFilteringTab" << QByteArray("objectName") << "VdxFilteringTab";
    QTest::newRow("window title") << "VdxFilteringTab" << QByteArray("windowTitle") << "VdxFilteringTab";
    QTest::newRow("menu stack") << "menuStackedWidget" << QByteArray("currentIndex") << "0";
    QTest::newRow("filter stack") << "filterStackedWidget" << QByteArray("currentIndex") << "0";
    QTest::newRow("deinterlacer settings") << "customDeinterlacerStackedWidget" << QByteArray("currentIndex") << "0";
    QTest::newRow("qtgmc details") << "qtgmcCustomStackedWidget" << QByteArray("currentIndex") << "1";
    QTest::newRow("filmdint thresholds") << "normaleDeinterlaceStackedWidget" << QByteArray("currentIndex") << "2";
    QTest::newRow("nnedi field") << "nnediStackedWidget" << QByteArray("currentIndex") << "0";
    QTest::newRow("no blu-ray boxes") << "restrictionStackedWidget" << QByteArray("currentIndex") << "1";
    QTest::newRow("no script preview") << "avisynthPreviewStackedWidget" << QByteArray("currentIndex") << "0";
    QTest::newRow("filter view shown") << "stackedWidget" << QByteArray("currentIndex") << "0";
    QTest::newRow("deinterlacer items") << "deinterlacerComboBox" << QByteArray("count") << "5";
    QTest::newRow("deinterlacer first") << "deinterlacerComboBox" << QByteArray("currentText") << "Yadif - fast";
    QTest::newRow("deinterlacer form text") << "deinterlacerComboBox" << QByteArray("itemText1") << "kerndeint - fast";
    QTest::newRow("deinterlacer visible") << "deinterlacerComboBox" << QByteArray("maxVisibleItems") << "20";
    QTest::newRow("denoise preset") << "denoiseComboBox" << QByteArray("currentText") << "light";
    QTest::newRow("sharpen radius") << "sharpenRadiusComboBox" << QByteArray("currentText") << "small (3x3)";
    QTest::newRow("sharpen radius visible") << "sharpenRadiusComboBox" << QByteArray("maxVisibleItems") << "3";
    QTest::newRow("forced fps items") << "forceOutputFpsComboBox" << QByteArray("count") << "16";
    QTest::newRow("forced fps first") << "forceOutputFpsComboBox" << QByteArray("itemText0") << "10 fps";
    QTest::newRow("speed fps last") << "changeOutputFpsComboBox" << QByteArray("itemText15") << "120 fps";
    QTest::newRow("qtgmc preset") << "qtgmcPresetComboBox" << QByteArray("count") << "1";
    QTest::newRow("qtgmc custom preset") << "qtgmcCPresetComboBox" << QByteArray("currentText") << "Super Fast";
    QTest::newRow("no scan type items") << "newScanTypeComboBox" << QByteArray("count") << "0";
    QTest::newRow("no menu items") << "menuComboBox" << QByteArray("count") << "0";
    QTest::newRow("scan type caption") << "label_46" << QByteArray("text") << "Input scan type: ";
    QTest::newRow("sharpen radius caption") << "sharpenRadiusLabel" << QByteArray("text") << "Radius";
    QTest::newRow("gradfun radius caption") << "gradFunRadiusLabel" << QByteArray("text") << "Radius:";
    QTest::newRow("mixed-content caption") << "label_27" << QByteArray("text") << "Mixed content:";
    QTest::newRow("frame rate placeholder") << "containerFpsLabel" << QByteArray("text") << "TextLabel";
    QTest::newRow("frame count placeholder") << "outputFramecountLabel" << QByteArray("text") << "TextLabel";
    QTest::newRow("empty result") << "analyseResultLabel" << QByteArray("text") << "";
    QTest::newRow("empty status") << "deringingLabel" << QByteArray("text") << "";
    QTest::newRow("frame rate box off") << "frameRateCountGroupBox" << QByteArray("enabled") << "false";
    QTest::newRow("group title") << "groupBox_10" << QByteArray("title") << "TFM Settings";
    QTest::newRow("tn1 at minimum") << "tnT1SpinBox" << QByteArray("value") << "1";
    QTest::newRow("tn2 at minimum") << "tnT2SpinBox" << QByteArray("value") << "2";
    QTest::newRow("tn3 at minimum") << "tnT3SpinBox" << QByteArray("value") << "3";
    QTest::newRow("yadif order") << "yadifOrderSpinBox_2" << QByteArray("value") << "-1";
    QTest::newRow("yadifmod order") << "yadifmodOrderSpinBox" << QByteArray("minimum") << "-1";
    QTest::newRow("sharpen strength") << "sharpenStrengthDoubleSpinBox" << QByteArray("minimum") << "-1.5";
    QTest::newRow("qtgmc sharpness decimals") << "qtgmcSharpnessDoubleSpinBox" << QByteArray("decimals") << "1";
    QTest::newRow("keyboard tracking off") << "hbDiffSpinBox" << QByteArray("keyboardTracking") << "false";
    QTest::newRow("telecide on") << "telecideCheckBox" << QByteArray("checked") << "true";
    QTest::newRow("ezd value off") << "qtgmcEzdDoubleSpinBox" << QByteArray("enabled") << "false";
}

void TestFilteringTab::formBeforeBinding()
{
    QFETCH(QString, widget);
    QFETCH(QByteArray, property);
    QFETCH(QString, expected);

    // Unbound: what the form alone gives.
    if (!m_unbound)
        m_unbound = std::make_unique<VdxFilteringTab>(nullptr, true);
    // Rows share this form because they only read from it; a row that changed something would
    // alter what the following rows see.
    VdxFilteringTab &tab = *m_unbound;
    // A search among children never returns the tab itself, so rows that name the tab are
    // recognised by its object name.
    QWidget *object = widget == tab.objectName() ? &tab : find<QWidget>(tab, widget);
    QVERIFY2(object, qPrintable(widget));
    QString shown;
    // "itemText" has eight letters and the rest is the index: "itemText15" asks for item 15, the
    // sixteenth. An index beyond the list gives an empty text, which fails against the expected
    // one.
    if (property.startsWith("itemText")) {
        auto *combo = qobject_cast<QComboBox *>(object);
        QVERIFY(combo);
        shown = combo->itemText(property.mid(8).toInt());
    } else {
        const QVariant value = object->property(property.constData());
        // An unknown property name yields an invalid value that would turn into an empty string.
        // Without this check a misspelt property would pass in the rows that expect an empty text.
        QVERIFY2(value.isValid(), property.constData());
        shown = value.toString();
    }
    QCOMPARE(shown, expected);
    // No page menu before binding.
    QVERIFY(!menuBarOf(tab));
}

// The constructor already builds the form, as the unbound rows show, so the explicit setupUi is
// the second pass. If it appended its texts instead of replacing them, the box would hold ten
// entries rather than five.
void TestFilteringTab::textsTwiceKeepOneCopyOfEachItem()
{
    VdxFilteringTab tab(nullptr, false);
    tab.setupUi();
    auto *deinterlacers = find<QComboBox>(tab, "deinterlacerComboBox");
    QCOMPARE(itemTexts(deinterlacers), QStringList({"Yadif - fast", "kerndeint - fast", "ivtc - filmdint", "bob",
                                                   "linear blending - fast"}));
    QCOMPARE(find<QComboBox>(tab, "tDeintMapComboBox")->count(), 1);
    // Built once: no twin widgets.
    QCOMPARE(tab.findChildren<QComboBox *>("deinterlacerComboBox").size(), 1);

    // Bound, a second set-up shows the model's choices again.
    m_model->setValue("deinterlacer", "Yadif - custom");
    // "Yadif - custom" is not among the five texts of the form. Finding it selected afterwards
    // shows that the model's list and value came back, not just that the form's own items were
    // renewed.
    m_tab->setupUi();
    auto *bound = find<QComboBox>(*m_tab, "deinterlacerComboBox");
    QCOMPARE(itemTexts(bound), m_model->getElements("deinterlacer"));
    QCOMPARE(bound->currentText(), QString("Yadif - custom"));
}

// Checks both directions: each registration must name a field the model has, and each input widget
// must appear among the registrations. The first catches a mistyped key, the second a widget
// nobody registered.
void TestFilteringTab::everyDataWidgetIsRegistered()
{
    QSet<QObject *> registered;
    QSet<QString> keys;
    for (const auto &pair : m_tab->registrations()) {
        QVERIFY2(m_model->hasField(pair.first), qPrintable(pair.first));
        registered.insert(pair.second);
        keys.insert(pair.first);
    }
    // There are 197 registrations on 156 keys, so 41 widgets sit on a key that another widget
    // already uses. Adding or removing a bound widget changes the second number, and the first as
    // well if its key is not shared.
    QCOMPARE(keys.size(), 156);
    QCOMPARE(m_tab->registrations().size(), 197);
    // Every input of the form is bound; a forgotten one would edit nothing.
    const QList<QWidget *> widgets = m_tab->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        // QAbstractSpinBox stands for both the whole-number and the decimal boxes. Labels are left
        // out of this loop, since plain captions such as "label_46" have no expected key; those
        // that must be bound are checked from the table below.
        if (qobject_cast<QCheckBox *>(widget) || qobject_cast<QComboBox *>(widget)
            || qobject_cast<QAbstractSpinBox *>(widget))
            QVERIFY2(registered.contains(widget), qPrintable(widget->objectName()));
    }
    for (const QString &label : labelKeys().keys())
        QVERIFY2(registered.contains(find<QLabel>(*m_tab, label)), qPrintable(label));
}

// Qt Test collects the rows before init runs for the first of them, so the fixture's tab can't be
// used here.
void TestFilteringTab::bindsBothWays_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("widgetName");

    // Built here only to read its registrations; the test binds its own.
    FilteringModel model(nullptr, true);
    FilteringMediator mediator(nullptr, &model);
    VdxFilteringTab tab(nullptr, true);
    tab.init(&mediator);
    QSet<QString> names;
    for (const auto &pair : tab.registrations()) {
        const QString name = pair.second->objectName();
        // Each row finds its widget again by name, so two registered widgets of one name would
        // make both rows test the same one.
        QVERIFY2(!names.contains(name), qPrintable(name));
        names.insert(name);
        QTest::newRow(qPrintable(pair.first + " " + name)) << pair.first << name;
    }
}

void TestFilteringTab::bindsBothWays()
{
    QFETCH(QString, key);
    QFETCH(QString, widgetName);

    // The key the tab registered is compared with the one worked out here before any value moves.
    // The two-way check alone would also pass for a widget that is consistently bound to the wrong
    // field.
    QCOMPARE(key, expectedKey(widgetName));
    QWidget *widget = m_tab->findChild<QWidget *>(widgetName);
    QVERIFY2(widget, qPrintable(widgetName));
    WidgetBinding::verifyBothWays(*m_model, widget, key);
}

// Covers keys held by several widgets, where a change has to reach all of them and not just the
// first one registered.
void TestFilteringTab::sharedKeysMoveEveryWidget()
{
    m_model->setEnabled("gammaValue", false);
    for (const char *name : {"gammaLabel", "contrastLabel", "brightnessLabel", "saturationLabel", "rgbGammaLabel",
                             "separator1Label", "separator2Label", "gammeWeightLabel", "gammaDoubleSpinBox"})
        QVERIFY2(!find<QWidget>(*m_tab, name)->isEnabled(), name);
    // Both Yadif pages edit the same two settings.
    m_model->setValue("yadifMode", 2);
    QCOMPARE(find<QSpinBox>(*m_tab, "yadifModeSpinBox")->value(), 2);
    QCOMPARE(find<QSpinBox>(*m_tab, "yadifModeSpinBox_2")->value(), 2);
    // Here the change starts in a widget: the box on one page writes the model, and the model must
    // pass the value on to its twin on the other page.
    find<QSpinBox>(*m_tab, "yadifOrderSpinBox_2")->setValue(1);
    QCOMPARE(m_model->getInt("yadifOrder"), 1);
    QCOMPARE(find<QSpinBox>(*m_tab, "yadifOrderSpinBox")->value(), 1);
    // The menu combo box and the menu bar share "filterMenus".
    m_model->setEnabled("filterMenus", false);
    QVERIFY(!find<QComboBox>(*m_tab, "menuComboBox")->isEnabled());
    QVERIFY(!menuBarOf(*m_tab)->isEnabled());
    // The page of the deinterlacer settings follows its key; page 10 is TDeint's.
    m_model->setValue("customDeinterlacerStack", 10);
    // Compares the page's name rather than its index, so pages that were reordered in the form
    // would show up.
    QCOMPARE(find<QStackedWidget>(*m_tab, "customDeinterlacerStackedWidget")->currentWidget()->objectName(),
             QString("tDeintPage"));
}

// Compares the list with the model's own copy, then writes the XML and looks at the result, since
// an exclusion counts only if toXml honours it. Only field names are read, not their values.
void TestFilteringTab::excludedFieldsStayOutOfTheXml()
{
    QCOMPARE(VdxFilteringTab::xmlExcludedFields().size(), 64);
    QCOMPARE(m_model->excludedFields(), VdxFilteringTab::xmlExcludedFields());
    m_model->setValue("filterStack", 3);
    QDomDocument document;
    const QDomElement element = m_model->toXml("FilteringModel", document);
    QStringList names;
    // Each child element carries its field in the "name" attribute; the loop ends at the null
    // element after the last child.
    for (QDomElement data = element.firstChildElement(); !data.isNull(); data = data.nextSiblingElement())
        names << data.attribute("name");
    // The page travels with the settings, the menu title does not.
    QVERIFY(names.contains("filterStack"));
    QVERIFY(!names.contains("filterMenus"));
    QVERIFY(!names.contains("interlaceResultLabel"));
    QVERIFY(!names.contains("inputeFrameRate"));
    // The input's rate and the computed count never travel with the settings.
    QVERIFY(names.contains("framerate"));
    QVERIFY(!names.contains("inputFrameRate"));
    QVERIFY(!names.contains("outputFramecount"));
}

void TestFilteringTab::nullMediatorBindsNothing()
{
    // Created before the call so that the error is caught. Its count is compared again further
    // down to show that clicks and page changes on the unbound tab add no second message.
    MessageRecorder messages;
    VdxFilteringTab tab(nullptr, true);
    QSignalSpy previews(&tab, &VdxFilteringTab::showPreview);
    tab.init(nullptr);
    QCOMPARE(messages.texts(ERROR), QStringList{"VdxFilteringTab->init called with empty mediator!"});
    QVERIFY(!tab.mediator());
    QVERIFY(!menuBarOf(tab));
    QVERIFY(m_model->excludedFields() == VdxFilteringTab::xmlExcludedFields()); // the fixture's, untouched

    // Unbound, the slots and the icons do nothing, and nothing crashes.
    find<QPushButton>(tab, "previewPushButton")->click();
    QCOMPARE(previews.count(), 0);
    tab.setIcons();
    QVERIFY(!find<QPushButton>(tab, "previewPushButton")->text().isEmpty());
    // The unbound form has no menu entries, so two are added by hand; otherwise there would be no
    // index to change and the combo box's slot would not be reached.
    auto *menu = find<QComboBox>(tab, "menuComboBox");
    menu->addItems({"Filtering", "Speed Change"});
    menu->setCurrentIndex(1);
    find<QStackedWidget>(tab, "filterStackedWidget")->setCurrentIndex(2);
    QCOMPARE(messages.texts(ERROR).size(), 1);

    // A second call with a mediator binds normally.
    FilteringModel model(nullptr, true);
    // Declared after the tab and therefore destroyed before it, the same order that resetTabs
    // keeps.
    FilteringMediator mediator(nullptr, &model);
    tab.init(&mediator);
    QVERIFY(menuBarOf(tab));
    // One check in each direction: the model clears a box that the form shows as checked, then a
    // click on another box must arrive in the model.
    model.setValue("telecide", false);
    QVERIFY(!find<QCheckBox>(tab, "telecideCheckBox")->isChecked());
    find<QCheckBox>(tab, "telecineCheckBox")->click();
    QVERIFY(model.getBool("telecine"));
}

void TestFilteringTab::laterInitKeepsTheSharedMediator()
{
    // The resize tab and the AviSynth filter tab use the same mediator.
    auto *shared = new FilteringMediator(nullptr, m_model.get());
    // Turns null as soon as the mediator is deleted, so it shows whether a later init, with
    // another mediator or with none, destroyed the one it replaced.
    QPointer<FilteringMediator> guard(shared);
    VdxFilteringTab tab(nullptr, false);
    tab.init(shared);
    tab.init(m_mediator.get());
    QVERIFY(guard);
    tab.init(nullptr);
    QVERIFY(guard);
    // The mediator has no parent and the tab doesn't take it over, so the test has to release it.
    delete shared;
}

// Entries are written in sorted order because pageMenu sorts the shown texts before comparing.
// They therefore say nothing about the order in the menu.
void TestFilteringTab::pageMenu_data()
{
    QTest::addColumn<bool>("avisynth");
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("with AviSynth") << true
                                   << QStringList{"(De-)Interlace/Telecine", "Avisynth", "Filtering",
                                                  "Post-processing", "Speed Change"};
    QTest::newRow("without AviSynth") << false
                                      << QStringList{"(De-)Interlace/Telecine", "Filtering", "Post-processing",
                                                     "Speed Change"};
}

void TestFilteringTab::pageMenu()
{
    QFETCH(bool, avisynth);
    QFETCH(QStringList, entries);

    // Builds a second tab with the row's flag on the fixture's mediator, because the fixture's own
    // tab always has AviSynth switched on.
    VdxFilteringTab tab(nullptr, avisynth);
    tab.init(m_mediator.get());
    QMenuBar *menuBar = menuBarOf(tab);
    QVERIFY(menuBar);
    // A native menu bar would move out of the tab into the desktop's global bar on platforms that
    // have one.
    QVERIFY(!menuBar->isNativeMenuBar());
    QStringList shown = actionTexts(menuBar);
    shown.sort();
    QCOMPARE(shown, entries);
    for (QAction *action : menuBar->actions())
        QVERIFY(!action->menu());
    QCOMPARE(tab.pageTitle("speedPage"), QString("Speed Change"));
    QCOMPARE(tab.pageTitle("avisynthFilterPage"), avisynth ? QString("Avisynth") : QString());
    QVERIFY(qobject_cast<QLabel *>(menuBar->cornerWidget(Qt::TopRightCorner)));
    // Without the AviSynth flag the page holds only its spacer and has no title.
    auto *stack = find<QStackedWidget>(tab, "filterStackedWidget");
    // Index 4 is "avisynthFilterPage". The page exists with or without the flag; only its title is
    // missing, so the corner label shows an empty pair of brackets.
    stack->setCurrentIndex(4);
    QCOMPARE(qobject_cast<QLabel *>(menuBar->cornerWidget(Qt::TopRightCorner))->text(),
             avisynth ? QString("(Avisynth)") : QString("()"));
    QCOMPARE(find<QVBoxLayout>(tab, "verticalLayout_13")->count(), 1);
    tab.init(nullptr); // the fixture's mediator stays with the fixture
}

void TestFilteringTab::menuActionSwitchesPage_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("pageName");

    QTest::newRow("speed") << "Speed Change" << 3 << "speedPage";
    QTest::newRow("first page") << "(De-)Interlace/Telecine" << 0 << "deinterlacePage";
    QTest::newRow("avisynth") << "Avisynth" << 4 << "avisynthFilterPage";
}

void TestFilteringTab::menuActionSwitchesPage()
{
    QFETCH(QString, action);
    QFETCH(int, page);
    QFETCH(QString, pageName);

    // Starts on page 1, which no row asks for. Each row (3, 0 or 4) then has to cause a real
    // change and can't pass because the page was already open.
    m_model->setValue("filterStack", 1);
    QMenuBar *menuBar = menuBarOf(*m_tab);
    QAction *entry = nullptr;
    for (QAction *candidate : menuBar->actions()) {
        if (candidate->text() == action)
            entry = candidate;
    }
    QVERIFY(entry);
    // Created after the start page is set, so only messages caused by the trigger count.
    MessageRecorder messages;
    entry->trigger();
    QCOMPARE(m_model->getInt("filterStack"), page);
    auto *stack = find<QStackedWidget>(*m_tab, "filterStackedWidget");
    QCOMPARE(stack->currentWidget()->objectName(), pageName);
    QVERIFY(messages.texts(ERROR).isEmpty());
    auto *indicator = qobject_cast<QLabel *>(menuBar->cornerWidget(Qt::TopRightCorner));
    QCOMPARE(indicator->text(), "(" + action + ")");
}

void TestFilteringTab::comboChoosesPage_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<int>("page");

    QTest::newRow("post-processing") << "Post-processing" << 2;
    QTest::newRow("filtering") << "Filtering" << 1;
    QTest::newRow("avisynth") << "Avisynth" << 4;
}

void TestFilteringTab::comboChoosesPage()
{
    QFETCH(QString, choice);
    QFETCH(int, page);

    auto *combo = find<QComboBox>(*m_tab, "menuComboBox");
    // A choice missing from the box gives index -1, which clears the selection, and the comparison
    // with the model then fails.
    combo->setCurrentIndex(combo->findText(choice));
    QCOMPARE(m_model->getString("filterMenus"), choice);
    QCOMPARE(m_model->getInt("filterStack"), page);
    QCOMPARE(find<QStackedWidget>(*m_tab, "filterStackedWidget")->currentIndex(), page);
}

void TestFilteringTab::menuFollowsTheElements()
{
    // Once loaded, the menu shows what the model offers: without a usable
    // AviSynth there is no AviSynth entry.
    QMenuBar *menuBar = menuBarOf(*m_tab);
    m_model->setElements("filterMenus", QStringList{"(De-)Interlace/Telecine", "Filtering", "Post-processing",
                                                    "Speed Change"});
    QVERIFY(!actionTexts(menuBar).contains("Avisynth"));
    // The entries must be replaced, not added to: the menu held five before, so appending the new
    // list would give nine.
    QCOMPARE(actionTexts(menuBar).size(), 4);
}

void TestFilteringTab::previewRequest_data()
{
    QTest::addColumn<bool>("filterView");
    QTest::newRow("single view") << false;
    QTest::newRow("dual view") << true;
}

void TestFilteringTab::previewRequest()
{
    QFETCH(bool, filterView);

    auto *viewBox = find<QCheckBox>(*m_tab, "filterViewCheckBox");
    // A click toggles the box, so it is sent only when the state differs from the row's. Going
    // through the widget also brings the new state into the model by way of the binding.
    if (viewBox->isChecked() != filterView)
        viewBox->click();
    // Attached after the toggle, so the count covers the preview button alone.
    QSignalSpy previews(m_tab.get(), &VdxFilteringTab::showPreview);
    find<QPushButton>(*m_tab, "previewPushButton")->click();
    QCOMPARE(previews.count(), 1);
    // Of the four flags sent, only the last depends on the row: it repeats the state of the filter
    // view box.
    QCOMPARE(previews.first().first().value<QList<bool>>(), QList<bool>({false, false, false, filterView}));
}

// All three signals are watched at once, so a button wired to the wrong request is noticed as well
// as one that sends nothing.
void TestFilteringTab::scriptPreviewAndInterlaceCheckAreRequests()
{
    QSignalSpy scriptPreviews(m_tab.get(), &VdxFilteringTab::showAvisynthPreview);
    QSignalSpy checks(m_tab.get(), &VdxFilteringTab::checkInterlacing);
    QSignalSpy previews(m_tab.get(), &VdxFilteringTab::showPreview);
    m_tab->setAvisynthPreviewAvailable(true);
    find<QPushButton>(*m_tab, "avisynthPreviewPushButton")->click();
    // click does nothing on a disabled button, so the button is first enabled through its key; the
    // same key is used below to show the opposite case.
    m_model->setEnabled("interlaceButton", true);
    find<QPushButton>(*m_tab, "interlaceCheckPushButton")->click();
    QCOMPARE(scriptPreviews.count(), 1);
    QCOMPARE(checks.count(), 1);
    QCOMPARE(previews.count(), 0);
    // A disabled check button asks for nothing.
    m_model->setEnabled("interlaceButton", false);
    find<QPushButton>(*m_tab, "interlaceCheckPushButton")->click();
    QCOMPARE(checks.count(), 1);
}

void TestFilteringTab::avisynthPreviewButton_data()
{
    QTest::addColumn<bool>("available");
    QTest::newRow("available") << true;
    QTest::newRow("not available") << false;
}

void TestFilteringTab::avisynthPreviewButton()
{
    QFETCH(bool, available);

    // isVisible is true only if all parents are shown too, so without this line the button would
    // count as hidden on either page.
    m_tab->show();
    auto *stack = find<QStackedWidget>(*m_tab, "avisynthPreviewStackedWidget");
    auto *button = find<QPushButton>(*m_tab, "avisynthPreviewPushButton");
    // The key gets the row's value first, so the opposite value written at the end is a change for
    // the model as well. In the "available" row it goes from 1 to 0.
    m_model->setValue("avisynthPreviewStack", available ? 1 : 0);
    // Calls with the opposite state first, so the second call has to switch the page: in the
    // "available" row the stack goes from 1 to 0 and back to 1.
    m_tab->setAvisynthPreviewAvailable(!available);
    m_tab->setAvisynthPreviewAvailable(available);
    QCOMPARE(stack->currentIndex(), available ? 1 : 0);
    QCOMPARE(button->isVisible(), available);
    // The filtering logic's key writes the same stack; the last writer wins.
    m_model->setValue("avisynthPreviewStack", available ? 0 : 1);
    QCOMPARE(button->isVisible(), !available);
}

void TestFilteringTab::avisynthFilterWidgetBehindTheSpacer()
{
    auto *filters = new QWidget;
    filters->setObjectName("AvisynthFilterWidget");
    m_tab->addAvisynthFilterWidget(filters);
    m_tab->addAvisynthFilterWidget(nullptr);
    auto *layout = find<QVBoxLayout>(*m_tab, "verticalLayout_13");
    // Two items are the spacer and the widget; the call with null must not add a third.
    QCOMPARE(layout->count(), 2);
    QVERIFY(layout->itemAt(0)->spacerItem());
    QCOMPARE(layout->itemAt(1)->widget(), filters);
    // The widget was created without a parent. Placed in the page's layout it becomes a child of
    // the page and is deleted along with the tab.
    QCOMPARE(filters->parentWidget(), find<QWidget>(*m_tab, "avisynthFilterPage"));
}

void TestFilteringTab::icons_data()
{
    QTest::addColumn<bool>("iconsDisabled");
    QTest::addColumn<bool>("filterView");
    QTest::addColumn<QString>("preview");
    QTest::addColumn<QString>("scriptPreview");

    // The expected names stay empty because the test returns before comparing them when icons are
    // disabled.
    QTest::newRow("icons disabled") << true << true << QString() << QString();
    QTest::newRow("single view") << false << false << "preview.png" << "preview_AVS.png";
    QTest::newRow("filter view") << false << true << "preview_filter.png" << "preview_AVS_filter.png";
}

void TestFilteringTab::icons()
{
    QFETCH(bool, iconsDisabled);
    QFETCH(bool, filterView);
    QFETCH(QString, preview);
    QFETCH(QString, scriptPreview);

    if (!iconsDisabled)
        REQUIRE_ICON_THEME();
    // Both settings must be in place before setIcons, which picks the icons for the state it finds
    // at that moment.
    m_tab->setIconsDisabled(iconsDisabled);
    m_model->setValue("filterView", filterView);
    m_tab->setIcons();
    auto *previewButton = find<QPushButton>(*m_tab, "previewPushButton");
    auto *scriptButton = find<QPushButton>(*m_tab, "avisynthPreviewPushButton");
    auto *checkButton = find<QPushButton>(*m_tab, "interlaceCheckPushButton");
    if (iconsDisabled) {
        // With icons disabled a button needs its text, otherwise nothing would tell the user what
        // it does.
        for (QPushButton *button : {previewButton, scriptButton, checkButton})
            QVERIFY(button->icon().isNull() && !button->text().isEmpty());
        QCOMPARE(checkButton->text(), QString("Analyse"));
        return;
    }
    // Compares theme names, so the expected file name is passed through the same mapping instead
    // of being compared directly.
    QCOMPARE(previewButton->icon().name(), ButtonIcons::themeIconName(preview));
    QCOMPARE(scriptButton->icon().name(), ButtonIcons::themeIconName(scriptPreview));
    QCOMPARE(checkButton->icon().name(), ButtonIcons::themeIconName("analyze.png"));
    // The text becomes the tool tip where the button had none, and goes.
    QVERIFY(previewButton->text().isEmpty());
    // Later changes of the filter view leave the icons as they are.
    m_model->setValue("filterView", !filterView);
    QCOMPARE(previewButton->icon().name(), ButtonIcons::themeIconName(preview));
}

// The tab name decides which menu an action is looked up in and which index field receives the
// result. In the two error rows and the "other tab" row the index stays 0; for the latter this
// holds although "Filtering" is a valid entry with page 1, and no error is reported.
void TestFilteringTab::mediatorTriggers_data()
{
    QTest::addColumn<QString>("tabName");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("indexField");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("error");

    // Serves only to look up element lists, so the expected indices follow the model's order and
    // need no change when an entry is inserted.
    const FilteringModel model(nullptr, true);
    QTest::newRow("filtering tab") << "VdxFilteringTab" << "Post-processing" << "filterStack" << 2 << QString();
    QTest::newRow("AviSynth filter tab") << "AvisynthFilterWidget" << "Grain" << "avisynthStack"
                                         << model.getElements("avisynthStackElements").indexOf("Grain") << QString();
    QTest::newRow("resize tab") << "VdxResizeTab" << model.getElements("cropResizeMenus").value(1) << "mainMisc" << 1
                                << QString();
    QTest::newRow("not an element") << "VdxFilteringTab" << "Speed" << "filterStack" << 0
                                    << "Speed isn't included in filterMenus!";
    QTest::newRow("exact case only") << "VdxFilteringTab" << "filtering" << "filterStack" << 0
                                     << "filtering isn't included in filterMenus!";
    QTest::newRow("other tab") << "VdxMainTab" << "Filtering" << "filterStack" << 0 << QString();
}

void TestFilteringTab::mediatorTriggers()
{
    QFETCH(QString, tabName);
    QFETCH(QString, action);
    QFETCH(QString, indexField);
    QFETCH(int, index);
    QFETCH(QString, error);

    // Looking up "Grain" gives -1 if the model no longer offers it; the row then stops here rather
    // than at a confusing comparison further down.
    QVERIFY(index >= 0);
    QCOMPARE(m_mediator->objectName(), QString("FilteringMediator"));
    MessageRecorder messages;
    m_mediator->handleTrigger(action, tabName);
    QCOMPARE(m_model->getInt(indexField), index);
    // Compares the whole list, so an accepted action must leave no error at all and a refused one
    // exactly one.
    QCOMPARE(messages.texts(ERROR), error.isEmpty() ? QStringList() : QStringList{error});
}

// Creates the QApplication that widgets need and runs the class. The include after it brings in
// the meta-object code, which is needed here because the Q_OBJECT class is declared in a source
// file and not in a header.
QTEST_MAIN(TestFilteringTab)
#include "tst_filteringtab.moc"
