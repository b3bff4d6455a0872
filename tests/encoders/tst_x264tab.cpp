/*
 * Drives the x264 tab as a user would, by finding widgets by object name and clicking or setting
 * them, then checks the model, the widgets and the recorded messages against each other. The tests
 * that need live wiring build a fresh Area, in which a model, a mediator and the form are joined,
 * so state set in one test does not reach the next. File dialogs are answered by one shared
 * recording presenter, which is installed before the first test and removed after the last.
 * Answers therefore have to be queued before the click that opens a dialog, and recorded requests
 * cleared before they are counted. Many tests are data driven: a function ending in _data fills a
 * table and its namesake runs once per row.
 */
#include "core/gui/Presenter.h"
#include "core/messaging/Messaging.h"
#include "core/tables/ResourceTables.h"
#include "core/tables/Vocabularies.h"
#include "encoders/x264/VdxX264Tab.h"
#include "encoders/x264/X264ZoneEditor.h"
#include "encoders/x264/x264Model.h"
#include "encoders/x264/x264ModelGuiMediator.h"
#include "support/MessageRecorder.h"
#include "support/WidgetBinding.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A tab bound to its own model, as the main window builds the area.
struct Area {
    // The order in the body matters: the mediator needs the finished tab and the model, the tab
    // needs the mediator in init(), and updateCompleteUI() then brings the widgets to the model's
    // values. An empty home stands for no home folder, which the profile tests rely on.
    explicit Area(const QString &home = QString())
        : tab(std::make_unique<x264Configuration>(nullptr, home))
    {
        mediator = new x264ModelGuiMediator(tab.get(), &model);
        tab->init(mediator);
        mediator->updateCompleteUI();
    }
    // Searches the whole object tree below the tab and yields nullptr when no child has both that
    // name and that type. Most callers use the result at once, so a renamed widget ends the run
    // with a crash rather than a failed check; check the pointer first where the name comes from a
    // data row.
    template <typename Widget = QWidget>
    Widget *find(const QString &name) const
    {
        return tab->findChild<Widget *>(name);
    }
    QTabWidget *pages() const { return find<QTabWidget>("tabWidget"); }
    // Reads just the pages that are in the tab widget at the moment, so the result tells the
    // simple view from the advanced one.
    QStringList pageTitles() const
    {
        QStringList titles;
        for (int i = 0; i < pages()->count(); ++i)
            titles << pages()->tabText(i);
        return titles;
    }
    // The menu bar is looked up by type inside its named container, so a second QMenuBar in there
    // would make the result ambiguous.
    QMenuBar *pageMenu() const { return find<QWidget>("menuWidget")->findChild<QMenuBar *>(); }
    // Matches the full text of the entry and gives nullptr when none fits; callers verify that
    // before they trigger it.
    QAction *menuEntry(const QString &text) const
    {
        for (QAction *action : pageMenu()->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }
    // The cast gives nullptr if the corner holds something other than a label.
    QLabel *pageIndicator() const { return qobject_cast<QLabel *>(pageMenu()->cornerWidget(Qt::TopRightCorner)); }
    QStringList zoneRows() const
    {
        QStringList rows;
        auto *list = find<QListWidget>("zonesListWidget");
        for (int i = 0; i < list->count(); ++i)
            rows << list->item(i)->text();
        return rows;
    }
    // Fills the zone editors and presses the add button, so the tab's own checks run. The kind is
    // the index in the type combo: 0 writes q, 1 writes crf and 2 writes b. Nothing is returned; a
    // refused zone shows up as an error message and an unchanged "zones" field.
    void enterZone(int start, int end, int kind, double value)
    {
        find<QSpinBox>("zoneStartSpinBox")->setValue(start);
        find<QSpinBox>("zoneEndSpinBox")->setValue(end);
        find<QComboBox>("zoneTypComboBox")->setCurrentIndex(kind);
        find<QDoubleSpinBox>("zoneModQuantDoubleSpinBox")->setValue(value);
        find<QPushButton>("addZonePushButton")->click();
    }

    // Declared before the tab, and so destroyed after it. The mediator was given this model's
    // address and goes down with the tab, so swapping the members would leave it holding a dead
    // model during teardown.
    x264Model model;
    x264ModelGuiMediator *mediator = nullptr; // a child of the tab, as of the main window
    std::unique_ptr<x264Configuration> tab;
};

// The kinds of widget WidgetBinding does not cover, then the others through it.
void verifyBinding(x264Model &model, QWidget *widget, const QString &field)
{
    // A Qt widget counts as disabled while an ancestor is disabled, and click() on a disabled
    // button does nothing. The enabled checks below would then fail for reasons that have nothing
    // to do with the field.
    for (QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget())
        parent->setEnabled(true);
    // Each branch changes the model and looks at the widget, then goes the other way where the
    // widget accepts input. A failed QVERIFY or QCOMPARE returns from this helper only, not from
    // its caller, so code placed after a call to it would still run.
    if (auto *radio = qobject_cast<QRadioButton *>(widget)) {
        model.setValue(field, true);
        QVERIFY(radio->isChecked());
        // Its partner takes the choice away; a click takes it back.
        for (QRadioButton *other : radio->parentWidget()->findChildren<QRadioButton *>())
            if (other != radio)
                other->click();
        QVERIFY(!model.getBool(field));
        radio->click();
        QVERIFY(model.getBool(field));
    } else if (auto *slider = qobject_cast<QSlider *>(widget)) {
        // The value has to differ from the current one, because setting an equal value would prove
        // nothing about the connection.
        const int other = int(WidgetBinding::otherValue(model, field, 0));
        model.setValue(field, other);
        QCOMPARE(slider->value(), other);
        slider->setValue(int(WidgetBinding::otherValue(model, field, 0)));
        // Compared with what the slider ended up at and not with the number asked for, since
        // QSlider limits a value to its own range.
        QCOMPARE(model.getInt(field), slider->value());
    } else if (auto *lcd = qobject_cast<QLCDNumber *>(widget)) {
        // A QLCDNumber takes no input, so just the way from model to display is checked.
        const int other = int(WidgetBinding::otherValue(model, field, 0));
        model.setValue(field, other);
        QCOMPARE(lcd->intValue(), other);
    } else if (auto *group = qobject_cast<QGroupBox *>(widget)) {
        // Disabling comes first, so that the enabling that follows is a real change whatever state
        // the box started in.
        model.setEnabled(field, false);
        QVERIFY(!group->isEnabled());
        model.setEnabled(field, true);
        QVERIFY(group->isEnabled());
        // A box without a check mark has no boolean to carry, and its enabled state is all there
        // is to compare.
        if (!group->isCheckable())
            return;
        // Flipped twice, once from the model and once from the box, so the field ends at the value
        // it started with.
        model.setValue(field, !model.getBool(field));
        QCOMPARE(group->isChecked(), model.getBool(field));
        group->setChecked(!group->isChecked());
        QCOMPARE(model.getBool(field), group->isChecked());
    } else if (auto *list = qobject_cast<QListWidget *>(widget)) {
        // The field is one text whose entries are split at " ### "; this one has to give two rows
        // with the first selected.
        model.setValue(field, QStringLiteral("0,10,q=20 ### 20,30,b=0.5"));
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->currentRow(), 0);
        model.setValue(field, QString());
        // An empty text has to give no rows at all, and not one blank row as a plain split would.
        QCOMPARE(list->count(), 0);
    } else if (auto *spin = qobject_cast<QAbstractSpinBox *>(widget)) {
        // Values next to the current one: the rules bound the extremes of
        // many fields by others (the bitrate by the level, for one).
        model.setEnabled(field, false);
        QVERIFY(!spin->isEnabled());
        model.setEnabled(field, true);
        QVERIFY(spin->isEnabled());
        const double step = model.getStepping(field);
        const double current = model.getDouble(field);
        // One step up, or one step down when that would pass the maximum. With step 1 and maximum
        // 10, a current 8 becomes 9, and a current 10 becomes 9 as well.
        const double other = current + step <= model.getMaximum(field) ? current + step : current - step;
        model.setValue(field, other);
        // QAbstractSpinBox has no value() of its own, so the concrete type has to be found first.
        // Both returns must be double, or the lambda's return type could not be deduced.
        auto shown = [spin] {
            if (auto *doubleSpin = qobject_cast<QDoubleSpinBox *>(spin))
                return doubleSpin->value();
            return double(qobject_cast<QSpinBox *>(spin)->value());
        };
        QCOMPARE(shown(), model.getDouble(field));
        // The comparison above would also hold if the model had refused the new value and kept the
        // old one; this one proves that it was taken. qFuzzyCompare works relative to the size of
        // its arguments and is useless next to zero, hence the 1 added on both sides.
        QVERIFY(qFuzzyCompare(model.getDouble(field) + 1, other + 1));
        if (auto *doubleSpin = qobject_cast<QDoubleSpinBox *>(spin)) {
            QCOMPARE(doubleSpin->minimum(), model.getMinimum(field));
            QCOMPARE(doubleSpin->maximum(), model.getMaximum(field));
            // Going back to the starting value through the widget tests the other direction and
            // restores the field at once.
            doubleSpin->setValue(current);
        } else {
            auto *intSpin = qobject_cast<QSpinBox *>(spin);
            // The model gives its limits as doubles, so they are cut to int before they can match
            // an integer spin box.
            QCOMPARE(intSpin->minimum(), int(model.getMinimum(field)));
            QCOMPARE(intSpin->maximum(), int(model.getMaximum(field)));
            intSpin->setValue(int(current));
        }
        QCOMPARE(model.getDouble(field), current);
    } else {
        WidgetBinding::verifyBothWays(model, widget, field);
    }
}

} // namespace

class TestX264Tab : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test. The presenter is handed over as a pointer to a member, so
    // it has to be taken back in cleanupTestCase() before this object dies.
    void initTestCase()
    {
        loadResources();
        setPresenter(&m_presenter);
    }
    void cleanupTestCase() { setPresenter(nullptr); }
    // Qt Test calls this before each test function and each data row, so an answer left unused
    // cannot feed the next dialog. The recorded requests are not cleared here; tests that count
    // them do it themselves.
    void init() { m_presenter.fileAnswers.clear(); }

    // ---- binding ----

    void bindsBothWays_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("widget");
        // The pairs hold the field first and the widget second. Rows are named after the widget,
        // because one field may be bound to several: "maxReferences", for one, is shown by a
        // slider and a display.
        for (const auto &binding : x264Configuration::fieldBindings())
            QTest::newRow(qPrintable(binding.second)) << binding.first << binding.second;
    }
    void bindsBothWays()
    {
        QFETCH(QString, field);
        QFETCH(QString, widget);
        Area area;
        QVERIFY2(area.model.hasField(field), qPrintable(field));
        QWidget *control = area.find(widget);
        QVERIFY2(control, qPrintable(widget));
        const QString writesInto = area.mediator->fieldOfWidget(widget);
        // An empty answer is accepted for widgets that write no field. A widget that does write
        // must write the field it shows, or an edit would land in the wrong setting.
        QVERIFY(writesInto.isEmpty() || writesInto == field);
        verifyBinding(area.model, control, field);
    }

    // Names that look like slips are the names the form and model use.
    void oddNamesMeetTheirFields_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("field");
        QTest::newRow("keymi") << "keymiVdxSpinBox" << "gopMinimum";
        QTest::newRow("noise") << "noiseReductioVdxSpinBox" << "noiseReduction";
        QTest::newRow("weigthed") << "weigthedPLabel" << "weightedPLabel";
        QTest::newRow("fast p-skip") << "fastPskipCheckBox" << "fastP-skip";
        QTest::newRow("no asm") << "NoAsmCheckBox" << "disableAssembler";
        QTest::newRow("check button") << "timeCodesFromInputCheckButton" << "timeCodesFromInput";
        QTest::newRow("matrix") << "cmAdjustToInputCheckBox" << "adjustVUIColorMatrixToInput";
        QTest::newRow("transfer") << "cmAdjustToTransferCheckBox" << "adjustVUIColorTransferToInput";
        QTest::newRow("qp file") << "qpLineEdit" << "quantizerFrameAssignement";
        QTest::newRow("time code out") << "timecodeOutPushButton" << "timecodeOutPush";
        QTest::newRow("corner") << "simpleModeRadioButton" << "simpleMode";
    }
    void oddNamesMeetTheirFields()
    {
        QFETCH(QString, widget);
        QFETCH(QString, field);
        QList<QString> fields;
        for (const auto &binding : x264Configuration::fieldBindings())
            if (binding.second == widget)
                fields << binding.first;
        // The mediator is asked for this widget instead of the binding table, so the list gathered
        // above plays no part in its row.
        if (widget == QLatin1String("simpleModeRadioButton")) {
            Area area;
            QCOMPARE(area.mediator->fieldOfWidget(widget), field);
            return;
        }
        // Comparing whole lists also fails when a widget is bound twice or not at all, and not
        // just when the field is wrong.
        QCOMPARE(fields, QList<QString>{field});
    }

    void sliderAndDisplayShowOneValue_data()
    {
        QTest::addColumn<QString>("slider");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("field");
        QTest::newRow("references") << "refHorizontalSlider" << "maxRefLcdNumber" << "maxReferences";
        QTest::newRow("b-frames") << "maxBHorizontalSlider" << "maxBLcdNumber" << "maxBFrames";
    }
    void sliderAndDisplayShowOneValue()
    {
        QFETCH(QString, slider);
        QFETCH(QString, display);
        QFETCH(QString, field);
        Area area;
        auto *control = area.find<QSlider>(slider);
        // The slider is the sole thing touched here. The display can therefore reach 2 only by way
        // of the application's own wiring, as the test never sets it.
        control->setValue(2);
        QCOMPARE(area.model.getInt(field), 2);
        QCOMPARE(area.find<QLCDNumber>(display)->intValue(), 2);
    }

    void profilesLeaveOutWhatComesFromElsewhere()
    {
        Area area;
        // Compares the lists as they stand, and then makes sure the names exist: exclusion goes by
        // name, so a misspelt entry would match no field and let the intended one into the
        // profile.
        QCOMPARE(area.model.excludedFields(), x264Configuration::xmlExcludedFields());
        for (const QString &field : x264Configuration::xmlExcludedFields())
            QVERIFY2(area.model.hasField(field), qPrintable(field));
    }

    // ---- simple and advanced view ----

    void startsSimpleAndSwitches()
    {
        Area area;
        const QStringList simple{"Main", "Misc"};
        const QStringList all{"Main", "Frames", "Rate Control", "Motion Estimation", "Quantization", "Zones, VUI", "Misc"};
        QCOMPARE(area.pageTitles(), simple);
        QCOMPARE(area.pages()->currentIndex(), 0);
        // Page 1 is "Misc" in the simple view. Once the advanced pages are in, "Misc" sits at
        // index 6, and the check on the object name shows that the view stayed with the page and
        // not with the number.
        area.pages()->setCurrentIndex(1);
        area.find<QRadioButton>("advancedModeRadioButton")->click();
        QCOMPARE(area.pageTitles(), all);
        QCOMPARE(area.pages()->currentWidget()->objectName(), QStringLiteral("miscTab"));
        QVERIFY(!area.model.getBool("simpleMode"));
        area.find<QRadioButton>("simpleModeRadioButton")->click();
        QCOMPARE(area.pageTitles(), simple);
        // The way back does not keep the page: although "Misc" is part of the simple view too,
        // "Main" comes to the front.
        QCOMPARE(area.pages()->currentIndex(), 0);
        QVERIFY(area.model.getBool("simpleMode"));
        // Twice in a row changes nothing.
        area.tab->simpleAdvancedChanged(true);
        QCOMPARE(area.pageTitles(), simple);
        // Called directly, since a click on a radio button that is already checked would not
        // report a change. A second call that inserted the pages again would show up as doubled
        // titles.
        area.tab->simpleAdvancedChanged(false);
        area.tab->simpleAdvancedChanged(false);
        QCOMPARE(area.pageTitles(), all);
    }

    void modelChoosesTheView()
    {
        Area area;
        // The opposite direction to the test above: the field is set and the pages have to follow,
        // 7 in the advanced view and 2 in the simple one.
        area.model.setValue("simpleMode", false);
        QCOMPARE(area.pages()->count(), 7);
        QVERIFY(area.find<QRadioButton>("advancedModeRadioButton")->isChecked());
        area.model.setValue("simpleMode", true);
        QCOMPARE(area.pages()->count(), 2);
    }

    // ---- page menu of "Misc" ----

    void pageMenuTurnsThePage_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("page");
        QTest::newRow("Timecodes") << "Timecodes" << "timeCodePage";
        QTest::newRow("Imports/Additions") << "Imports/Additions" << "importAdditionPage";
        QTest::newRow("Main") << "Main" << "mainPage";
    }
    void pageMenuTurnsThePage()
    {
        QFETCH(QString, entry);
        QFETCH(QString, page);
        Area area;
        // In this stack, index 1 is the time code page and index 2 the imports page. The Timecodes
        // row therefore starts at 2 and the other two rows at 1, which is wrong for them on
        // purpose.
        auto *stack = area.find<QStackedWidget>("miscStackedWidget");
        // Start elsewhere, so that every row turns the page.
        area.model.setValue("miscStacked", page == QLatin1String("timeCodePage") ? 2 : 1);
        QAction *action = area.menuEntry(entry);
        QVERIFY(action);
        // One trigger has to reach three places: the stack, the label in the corner, which shows
        // the entry in brackets as in "(Timecodes)", and the "menus" field.
        action->trigger();
        QCOMPARE(stack->currentWidget()->objectName(), page);
        QCOMPARE(area.pageIndicator()->text(), "(" + entry + ")");
        QCOMPARE(area.model.getString("menus"), entry);
        // The hidden combo offers the same choice.
        auto *combo = area.find<QComboBox>("menusComboBox");
        QVERIFY(combo->findText(entry) >= 0);
    }

    void hiddenPageChoiceTurnsThePage_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<int>("page");
        QTest::newRow("Imports/Additions") << "Imports/Additions" << 2;
        QTest::newRow("Timecodes") << "Timecodes" << 1;
    }
    void hiddenPageChoiceTurnsThePage()
    {
        QFETCH(QString, choice);
        QFETCH(int, page);
        Area area;
        auto *combo = area.find<QComboBox>("menusComboBox");
        // The page number is kept in "miscStacked" and the text in "menus". Both are checked along
        // with the stack, because a profile or the menu could otherwise disagree with the page on
        // show.
        combo->setCurrentIndex(combo->findText(choice));
        QCOMPARE(area.model.getInt("miscStacked"), page);
        QCOMPARE(area.find<QStackedWidget>("miscStackedWidget")->currentIndex(), page);
        QCOMPARE(area.model.getString("menus"), choice);
    }

    // ---- rate-mode pages ----

    void rateModeTurnsItsPages_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("modePage");
        QTest::addColumn<QString>("miscPage");
        // The four bitrate-based modes, 0 to 3, share their pages, while 4 and 5 have their own.
        // The numbers are positions in x264RateControlModes, so a change of order there has to be
        // followed here.
        QTest::newRow("2-pass") << 0 << "twopassPage" << "firstPass";
        QTest::newRow("1st pass") << 1 << "twopassPage" << "firstPass";
        QTest::newRow("2nd pass") << 2 << "twopassPage" << "firstPass";
        QTest::newRow("average bitrate") << 3 << "twopassPage" << "firstPass";
        QTest::newRow("rate factor") << 4 << "crfPage" << "emptyPage";
        QTest::newRow("quantizer") << 5 << "constantPage" << "lossless";
    }
    void rateModeTurnsItsPages()
    {
        QFETCH(int, mode);
        QFETCH(QString, modePage);
        QFETCH(QString, miscPage);
        Area area;
        // Most rows start from mode 4, and the row for mode 4 starts from 5. A combo box reports
        // an index only when it changes, so a row whose mode was already selected would pass
        // without testing anything.
        auto *combo = area.find<QComboBox>("encodingTypComboBox");
        // From a mode with other pages, so that the row's pages are turned to.
        area.model.setValue("encodingTyp", x264RateControlModes.at(mode == 4 ? 5 : 4));
        combo->setCurrentIndex(combo->findText(x264RateControlModes.at(mode)));
        QCOMPARE(area.model.getString("encodingTyp"), x264RateControlModes.at(mode));
        QCOMPARE(area.find<QStackedWidget>("encodeModeStackedWidget")->currentWidget()->objectName(), modePage);
        QCOMPARE(area.find<QStackedWidget>("encodingMiscStackedWidget")->currentWidget()->objectName(), miscPage);
    }

    void emptyRateModeChangesNothing()
    {
        Area area;
        area.model.setValue("encodingTyp", x264RateControlModes.at(4));
        // The slot is called by name, and invokeMethod() returns false if no slot with this name
        // and a QString parameter exists. Renaming the slot thus fails here at run time and not
        // when compiling.
        QVERIFY(QMetaObject::invokeMethod(area.tab.get(), "on_encodingTypComboBox_currentIndexChanged",
                                          Q_ARG(QString, QString())));
        QCOMPARE(area.model.getString("encodingTyp"), x264RateControlModes.at(4));
        QCOMPARE(area.find<QStackedWidget>("encodeModeStackedWidget")->currentWidget()->objectName(),
                 QString("crfPage"));
    }

    // ---- zones ----

    void zoneChecks_data()
    {
        QTest::addColumn<QString>("zones");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("error");
        // The common start of the message for zones refused on their own values, before any
        // comparison with other zones: "0, end: 10" completes it for a zone from 0 to 10.
        const QString range = "Invalid start&end values Zone-Start: ";
        QTest::newRow("first") << "" << 0 << 100 << 0 << 20.0 << "0,100,q=20" << "";
        QTest::newRow("second after") << "0,100,q=20" << 200 << 300 << 2 << 0.5 << "0,100,q=20 ### 200,300,b=0.5" << "";
        QTest::newRow("before the first") << "200,300,b=0.5" << 0 << 100 << 1 << 18.5
                                          << "0,100,crf=18.5 ### 200,300,b=0.5" << "";
        // Zones are kept in order of their frames and not of their entry, so 101 to 150 lands in
        // the middle.
        QTest::newRow("between") << "0,100,q=20 ### 200,300,b=0.5" << 101 << 150 << 0 << 30.0
                                 << "0,100,q=20 ### 101,150,q=30 ### 200,300,b=0.5" << "";
        // Both ends belong to a zone. One from 0 to 100 and one from 100 to 150 share frame 100,
        // so the second is refused, while a start at 101 as in the row above is fine.
        QTest::newRow("shared frame") << "0,100,q=20" << 100 << 150 << 0 << 20.0 << "0,100,q=20"
                                      << "Invalid start&end values i: 0currentStart: 0, start: 100, end: 150";
        QTest::newRow("same start") << "50,100,q=20" << 50 << 60 << 0 << 20.0 << "50,100,q=20"
                                    << "Invalid start&end values i: 0currentStart: 50, start: 50, end: 60";
        // The new zone starts earlier, but its last frame, 50, is the first frame of the existing
        // one, which is already an overlap.
        QTest::newRow("ends inside") << "50,100,q=20" << 10 << 50 << 0 << 20.0 << "50,100,q=20"
                                     << "Invalid start&end values i: 0currentStart: 50, start: 10, end: 50";
        QTest::newRow("end 0") << "" << 0 << 0 << 2 << 1.0 << "" << range + "0, end: 0";
        QTest::newRow("start is end") << "" << 5 << 5 << 2 << 1.0 << "" << range + "5, end: 5";
        // The limits depend on the kind: a quantizer of 0 is refused and 51 is accepted, a rate
        // factor of 51.5 is too high, and a bitrate factor may be 0.
        QTest::newRow("quantizer 0") << "" << 0 << 10 << 0 << 0.0 << "" << range + "0, end: 10";
        QTest::newRow("rate factor 51.5") << "" << 0 << 10 << 1 << 51.5 << "" << range + "0, end: 10";
        QTest::newRow("quantizer 51") << "" << 0 << 10 << 0 << 51.0 << "0,10,q=51" << "";
        QTest::newRow("bitrate factor 0") << "" << 0 << 10 << 2 << 0.0 << "0,10,b=0" << "";
    }
    void zoneChecks()
    {
        QFETCH(QString, zones);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(int, kind);
        QFETCH(double, value);
        QFETCH(QString, expected);
        QFETCH(QString, error);
        Area area;
        area.model.setValue("zones", zones);
        // Created after the starting zones are set, so that it hears just the attempt to add one.
        MessageRecorder messages;
        area.enterZone(start, end, kind, value);
        QCOMPARE(area.model.getString("zones"), expected);
        // The list must show the same entries as the field, also after a refusal. Joining no rows
        // gives an empty text, which fits the rows that expect no zone.
        QCOMPARE(area.zoneRows().join(" ### "), expected);
        QCOMPARE(messages.texts(ERROR), error.isEmpty() ? QStringList() : QStringList{error});
    }

    // Editing is a removal that fills the editors: the zone leaves the field and the list until it
    // is added again. Anything that reads "zones" in between sees it missing.
    void editTakesTheZoneBack()
    {
        Area area;
        area.model.setValue("zones", QStringLiteral("0,100,q=20 ### 200,300,crf=18.5"));
        auto *list = area.find<QListWidget>("zonesListWidget");
        list->setCurrentRow(1);
        // Set to another kind than the zone's own, so that the index of 1 found later must come
        // from the edited entry, whose type is crf.
        area.find<QComboBox>("zoneTypComboBox")->setCurrentIndex(2);
        area.find<QPushButton>("modZonePushButton")->click();
        QCOMPARE(area.find<QSpinBox>("zoneStartSpinBox")->value(), 200);
        QCOMPARE(area.find<QSpinBox>("zoneEndSpinBox")->value(), 300);
        QCOMPARE(area.find<QDoubleSpinBox>("zoneModQuantDoubleSpinBox")->value(), 18.5);
        QCOMPARE(area.find<QComboBox>("zoneTypComboBox")->currentIndex(), 1);
        QCOMPARE(area.model.getString("zones"), QString("0,100,q=20"));
        // The last row was taken out, so the selection has to move to the one before it; edit and
        // delete work on the selected row.
        QCOMPARE(list->currentRow(), 0);
        // Added again, it is back in its place.
        area.find<QPushButton>("addZonePushButton")->click();
        QCOMPARE(area.model.getString("zones"), QString("0,100,q=20 ### 200,300,crf=18.5"));
    }

    void removeAndOddEntries()
    {
        Area area;
        area.model.setValue("zones", QStringLiteral("0,100,q=20"));
        // No row is selected by hand: filling the field selects the first one, as verifyBinding()
        // checks.
        area.find<QPushButton>("delZonePushButton")->click();
        QCOMPARE(area.model.getString("zones"), QString());
        // Nothing to edit or remove: nothing happens.
        area.find<QPushButton>("modZonePushButton")->click();
        area.find<QPushButton>("delZonePushButton")->click();
        QCOMPARE(area.model.getString("zones"), QString());
        // Entries set by other means stay as they are, short ones included.
        area.model.setValue("zones", QStringLiteral("7 ### 10,20,q=5"));
        // The entry "7" has no end and no value, yet it must neither block the new zone nor be
        // rewritten by it.
        area.enterZone(30, 40, 0, 10.0);
        QCOMPARE(area.model.getString("zones"), QString("7 ### 10,20,q=5 ### 30,40,q=10"));
        area.find<QListWidget>("zonesListWidget")->setCurrentRow(0);
        area.find<QPushButton>("modZonePushButton")->click();
        // The parts that are there are used and a missing end is shown as 0, so editing a short
        // entry works without a complaint.
        QCOMPARE(area.find<QSpinBox>("zoneStartSpinBox")->value(), 7);
        QCOMPARE(area.find<QSpinBox>("zoneEndSpinBox")->value(), 0);
    }

    void zoneValueTexts_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 20.0 << "0,1,q=20";
        QTest::newRow("fraction") << 0.75 << "0,1,q=0.75";
        // A quantizer of 1000 is far above what the add button accepts. It is formatted all the
        // same, so entryText() checks no range and callers have to do that first.
        QTest::newRow("large") << 1000.0 << "0,1,q=1000";
    }
    void zoneValueTexts()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(X264ZoneEditor::entryText(0, 1, X264ZoneEditor::FixedQuantizer, value), text);
    }

    // ---- file pickers ----

    void pickedFilesReachTheirFields_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("caption");
        // The suffix is added when it is missing: "/out/a" becomes "/out/a.stats". The comparison
        // minds upper and lower case, so "/out/a.STATS" gets a second suffix. The other pickers
        // store the path as it was given.
        QTest::newRow("stats") << "statsPushButton" << "/out/a" << "statisticFile" << "/out/a.stats"
                               << "Select statistic file";
        QTest::newRow("stats kept") << "statsPushButton" << "/out/a.stats" << "statisticFile" << "/out/a.stats"
                                    << "Select statistic file";
        QTest::newRow("stats capitals") << "statsPushButton" << "/out/a.STATS" << "statisticFile"
                                        << "/out/a.STATS.stats" << "Select statistic file";
        QTest::newRow("time codes out") << "timecodeOutPushButton" << "/out/t.tc" << "timecodeOutput" << "/out/t.tc"
                                        << "Select output time code file";
        QTest::newRow("time codes in") << "timecodeInPushButton" << "/in/t.txt" << "timecodeInput" << "/in/t.txt"
                                       << "Select timecode file";
        QTest::newRow("matrix") << "custMatPushButton" << "/in/m.cm" << "customQuantizerMatrix" << "/in/m.cm"
                                << "Select matrix file";
        QTest::newRow("qp") << "qpPushButton" << "/in/f.qp" << "quantizerFrameAssignement" << "/in/f.qp"
                            << "Select QP file";
        // An empty answer means that the dialog was cancelled, and the earlier path has to survive
        // it.
        QTest::newRow("cancelled") << "qpPushButton" << "" << "quantizerFrameAssignement" << "/before"
                                   << "Select QP file";
    }
    void pickedFilesReachTheirFields()
    {
        QFETCH(QString, button);
        QFETCH(QString, answer);
        QFETCH(QString, field);
        QFETCH(QString, stored);
        QFETCH(QString, caption);
        Area area("/home/user/.config/vidrax");
        area.model.setEnabled(field, true);
        area.model.setValue(field, QStringLiteral("/before"));
        // Earlier tests and rows may have left requests in the shared presenter, which would spoil
        // the count below.
        m_presenter.requests.clear();
        // Queued before the click, because the dialog is answered while click() is still running.
        m_presenter.fileAnswers << answer;
        auto *push = area.find<QPushButton>(button);
        // Some pickers depend on other options and may start disabled, in which case click() would
        // do nothing.
        push->setEnabled(true);
        push->click();
        QCOMPARE(area.model.getString(field), stored);
        QCOMPARE(m_presenter.requests.size(), 1);
        QCOMPARE(m_presenter.requests.first().title, caption);
    }

    void saveDialogsStartAtTheOutput_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("defaultOutput");
        QTest::addColumn<QString>("folder");
        QTest::newRow("output folder") << "/videos/out/film.mkv" << "/default" << "/videos/out";
        QTest::newRow("no output") << "" << "/default" << "/default";
    }
    // The folder of the output file comes first, so "/videos/out/film.mkv" gives "/videos/out";
    // with no output the default folder is used. The picker for reading a QP file ignores both and
    // starts in the home folder.
    void saveDialogsStartAtTheOutput()
    {
        QFETCH(QString, output);
        QFETCH(QString, defaultOutput);
        QFETCH(QString, folder);
        Area area("/home/user/.config/vidrax");
        area.model.setValue("main_output", output);
        area.model.setValue("main_defaultOutput", defaultOutput);
        for (const char *button : {"statsPushButton", "timecodeOutPushButton"}) {
            m_presenter.requests.clear();
            area.find<QPushButton>(button)->setEnabled(true);
            area.find<QPushButton>(button)->click();
            QCOMPARE(m_presenter.requests.size(), 1);
            QCOMPARE(m_presenter.requests.first().text, folder);
        }
        m_presenter.requests.clear();
        area.find<QPushButton>("qpPushButton")->click();
        QCOMPARE(m_presenter.requests.first().text, QString("/home/user/.config/vidrax"));
    }

    // ---- imports ----

    void adjustToInputWithoutSettings()
    {
        Area area;
        // A marker value: it would be lost if the import reset fields before noticing that there
        // is nothing to import.
        area.model.setValue("maxReferences", 5);
        MessageRecorder messages;
        area.find<QPushButton>("adjustToInputPushButton")->click();
        QCOMPARE(messages.texts(POPUP), QStringList{"No settings found to import!"});
        QCOMPARE(area.model.getInt("maxReferences"), 5);
    }

    // A settings text stored in a media file names settings, never files.
    void settingsTextFromTheInputSetsNoFiles()
    {
        Area area;
        area.model.setValue("Encoding settings",
                            QStringLiteral("cabac=1 / ref=2 / stats=/tmp/evil.stats / tcfile-out=/tmp/evil.tc / "
                                           "qpfile=/tmp/evil.qp / cqmfile=/tmp/evil.cm / output=/tmp/evil.264"));
        area.find<QPushButton>("adjustToInputPushButton")->click();
        // Shows that the text was read and applied. Without this check the empty file fields below
        // would also pass if the import had done nothing.
        QCOMPARE(area.model.getInt("maxReferences"), 2);
        for (const char *field : {"statisticFile", "timecodeOutput", "timecodeInput", "quantizerFrameAssignement",
                                  "customQuantizerMatrix", "commandLineAddition"})
            QVERIFY2(area.model.getString(field).isEmpty(), field);
    }

    void mediaInfoImportNeedsSeparators()
    {
        Area area;
        area.model.setValue("maxReferences", 5);
        MessageRecorder messages;
        // A valid setting on its own, but without a "/" the whole text is refused and the marker
        // of 5 stays. With a second setting and a separator, the same "ref=2" is applied.
        area.find<QLineEdit>("mediaInfoImportLineEdit")->setText("ref=2");
        area.find<QPushButton>("mediaInfoImportPushButton")->click();
        QCOMPARE(messages.texts(POPUP), QStringList{"malformed x264 settings string: no '/'-separators present"});
        QCOMPARE(area.model.getInt("maxReferences"), 5);
        area.find<QLineEdit>("mediaInfoImportLineEdit")->setText("ref=2 / bframes=1");
        area.find<QPushButton>("mediaInfoImportPushButton")->click();
        QCOMPARE(area.model.getInt("maxReferences"), 2);
        QCOMPARE(area.model.getInt("maxBFrames"), 1);
    }

    void commandLineImport()
    {
        Area area;
        area.model.setValue("maxReferences", 5);
        MessageRecorder messages;
        area.find<QPushButton>("importLinePushButton")->click();
        // An empty line is reported as a note on progress and not as an error, and leaves the
        // model alone.
        QVERIFY(messages.contains(PROCESSING, "Empty input -> nothing to do."));
        QCOMPARE(area.model.getInt("maxReferences"), 5);
        area.find<QLineEdit>("importLineLineEdit")->setText("--ref 3 --zones 0,10,q=20");
        area.find<QPushButton>("importLinePushButton")->click();
        QCOMPARE(area.model.getInt("maxReferences"), 3);
        // The zones option has to arrive in the list as well, so the import is followed from the
        // typed line through the model to the widget.
        QCOMPARE(area.zoneRows(), QStringList{"0,10,q=20"});
    }

    // Typed options that would make x264 write files of the text's choosing
    // never reach the model; the others do.
    void additionKeepsNoFileOptions()
    {
        Area area;
        MessageRecorder messages;
        auto *edit = area.find<QLineEdit>("customCommandLineEdit");
        edit->setText("--no-psy --stats /tmp/other.stats --dump-yuv=/tmp/raw.yuv");
        // setText() does not emit editingFinished(), which normally comes from the Return key or
        // the loss of focus, so it is emitted by hand.
        emit edit->editingFinished();
        QCOMPARE(area.model.getString("commandLineAddition"), QString("--no-psy"));
        // The edit is rewritten to match what the model kept. Both ways of writing a value, after
        // a space and after "=", have to go together with their option, or a stray path would
        // remain in the line.
        QCOMPARE(edit->text(), QString("--no-psy"));
        QVERIFY(messages.contains(ERROR, "name files"));
    }

    void presetAppliesOnlyOnApply()
    {
        Area area;
        auto *presets = area.find<QComboBox>("presetsComboBox");
        presets->setCurrentIndex(presets->findText("ultrafast"));
        // Choosing an entry must leave the model as it is. The preset "ultrafast" switches to
        // CAVLC, so CABAC here means it has not been applied yet.
        QVERIFY(area.model.getString("entropyCoding") == QLatin1String("CABAC"));
        area.find<QPushButton>("applyPresetPushButton")->click();
        QCOMPARE(area.model.getString("entropyCoding"), QString("CAVLC"));
        QCOMPARE(area.find<QComboBox>("cabacComboBox")->currentText(), QString("CAVLC"));
    }

    // ---- profiles ----

    void profileFolder()
    {
        const QString separator = QDir::separator();
        // Without a home folder the path is relative; with one it hangs below that folder. Neither
        // case needs init() or a mediator.
        QCOMPARE(x264Configuration(nullptr, QString()).getProfilePath(),
                 "profiles" + separator + "video" + separator + "x264");
        QCOMPARE(x264Configuration(nullptr, "/home/u/.config/vidrax").getProfilePath(),
                 QString("/home/u/.config/vidrax/profiles/video/x264"));
    }

    void savingNeedsAHomeFolder()
    {
        Area area;
        MessageRecorder messages;
        area.find<QPushButton>("saveSamePushButton")->click();
        area.find<QPushButton>("x264SaveVideoProfilePushButton")->click();
        // One message for each of the two buttons: saving under the same name and saving under a
        // new one are both refused.
        QCOMPARE(messages.containing(ERROR, "Empty homeDir, can't work with an empty home directory").size(), 2);
    }

    // Everything a profile holds comes back as it was saved.
    void savedProfileLoadsBackEqual()
    {
        // Declared before the area so that the folder outlives the tab that uses it; its
        // destructor deletes the files.
        QTemporaryDir home;
        Area area(home.path());
        const QString folder = area.tab->getProfilePath();
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(area.mediator->saveModel(folder + "/x264 Vidrax Default.xml"));
        // A state the rules keep: the built-in values pair MB-tree with no AQ.
        area.mediator->applyPreset("medium");
        area.model.setValue("maxReferences", 6);
        area.model.setValue("encodingTyp", x264RateControlModes.at(4));
        area.model.setValue("rateFactor", 21.5);
        area.model.setValue("simpleMode", false);
        area.model.setValue("commandLineAddition", QStringLiteral("--no-psy"));
        area.model.setValue("zones", QStringLiteral("0,10,q=20"));
        // The answer has no suffix, and the file checked next is "mine.xml", so saving adds it.
        // The combo lists the profile without it.
        m_presenter.fileAnswers << folder + "/mine";
        area.find<QPushButton>("x264SaveVideoProfilePushButton")->click();
        QVERIFY(QFile::exists(folder + "/mine.xml"));
        QComboBox *profiles = area.find<QComboBox>("x264ProfileComboBox");
        QVERIFY(profiles->findText("mine") >= 0);

        // A picture of the fields a profile holds, as text, taken after saving and before anything
        // is changed. Excluded fields are left out because loading is not expected to bring them
        // back.
        QHash<QString, QString> saved;
        for (const QString &field : area.model.fieldNames())
            if (!area.model.excludedFields().contains(field))
                saved.insert(field, area.model.getString(field));

        // Moves the state away from the saved one, since a load that did nothing would otherwise
        // pass. The zones are left alone, so finding them unchanged later shows that loading does
        // not clear them.
        area.model.setValue("commandLineAddition", QString());
        area.model.setValue("simpleMode", true);
        area.mediator->applyPreset("ultrafast");
        area.model.setValue("encodingTyp", x264RateControlModes.at(0));
        // Selecting the profile just picks it; the click on the load button further down applies
        // it.
        profiles->setCurrentIndex(profiles->findText("mine"));
        MessageRecorder messages;
        area.find<QPushButton>("x264LoadVideoProfilePushButton")->click();
        for (auto it = saved.cbegin(); it != saved.cend(); ++it)
            QVERIFY2(area.model.getString(it.key()) == it.value(),
                     qPrintable(it.key() + ": " + area.model.getString(it.key()) + " != " + it.value()));
        // Zones stay out of profiles; the addition is shown.
        QCOMPARE(area.model.getString("zones"), QString("0,10,q=20"));
        // The saved advanced view has to reach the form and not just the "simpleMode" field.
        QCOMPARE(area.pages()->count(), 7);
        QVERIFY(messages.contains(POPUP, "--no-psy"));

        // Deleting has to remove both the file and its entry in the combo, or a later load could
        // be asked for a profile that is gone.
        area.find<QPushButton>("x264DeleteVideoProfilePushButton")->click();
        QVERIFY(!QFile::exists(folder + "/mine.xml"));
        QCOMPARE(profiles->findText("mine"), -1);
    }

    // ---- option widgets and icons ----

    void removedOptionWidget()
    {
        Area area;
        // Just certain options can be taken out: this call has no effect on its check box, while
        // the next one removes its widget.
        area.tab->removeOptionWidget("stitchable");
        QVERIFY(area.find<QCheckBox>("stitchableCheckBox"));
        area.tab->removeOptionWidget("showMbTypes");
        // The widget must be out of the tab's object tree when the call returns, as no event loop
        // runs here to finish a delayed deletion.
        QVERIFY(!area.find<QCheckBox>("showMBCheckBox"));
        area.tab->removeOptionWidget("showMbTypes");
        // The field outlives its widget. Setting, disabling and a full refresh must all cope with
        // the missing check box and leave the value as it was.
        area.model.setValue("showMbTypes", true);
        area.model.setEnabled("showMbTypes", false);
        area.mediator->updateCompleteUI();
        QVERIFY(area.model.getBool("showMbTypes"));
    }

    void iconsDisabledKeepTheTexts_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("text");
        QTest::newRow("load") << "x264LoadVideoProfilePushButton" << " Apply ";
        QTest::newRow("delete") << "x264DeleteVideoProfilePushButton" << "Delete";
        QTest::newRow("save same") << "saveSamePushButton" << "Save Same";
        QTest::newRow("zone edit") << "modZonePushButton" << "Edit";
        QTest::newRow("adjust") << "adjustToInputPushButton" << "Adjust to input";
    }
    void iconsDisabledKeepTheTexts()
    {
        QFETCH(QString, button);
        QFETCH(QString, text);
        Area area;
        // The flag has to be set before setIcons(), which then leaves the buttons with their texts
        // and without icons.
        area.tab->setIconsDisabled(true);
        area.tab->setIcons();
        QCOMPARE(area.find<QPushButton>(button)->text(), text);
        QVERIFY(area.find<QPushButton>(button)->icon().isNull());
    }

    // ---- the form ----

    void formStartsAsBuilt()
    {
        // Built without a mediator and without init(), so these are the form's own starting
        // values, before the model overwrites any of them.
        x264Configuration tab(nullptr, QString());
        QCOMPARE(tab.findChild<QComboBox *>("avcLevelComboBox")->currentText(), QString("unrestricted"));
        QCOMPARE(tab.findChild<QComboBox *>("mvRangeComboBox")->currentText(), QString("512 (level 3.1 - 5.1)"));
        QCOMPARE(tab.findChild<QComboBox *>("zoneTypComboBox")->itemText(2), QString("bitrate modificator"));
        QCOMPARE(tab.findChild<QCheckBox *>("ssimCheckBox")->text(), QString(" SSIM"));
        QCOMPARE(tab.findChild<QSpinBox *>("sliceMbCountSpinBox")->value(), 8);
        QCOMPARE(tab.findChild<QDoubleSpinBox *>("targetSizeDoubleSpinBox")->maximum(), 41943000.0);
        QCOMPARE(tab.findChild<QComboBox *>("encodingTypComboBox")->maxCount(), 10);
        QCOMPARE(tab.findChild<QStackedWidget *>("encodeModeStackedWidget")->currentWidget()->objectName(),
                 QString("twopassPage"));
        QVERIFY(tab.findChild<QLineEdit *>("statsLineEdit")->isReadOnly());
        QVERIFY(!tab.findChild<QLineEdit *>("customCommandLineEdit")->isReadOnly());
    }

private:
    // Shared by the tests for the life of this object. Its queue of answers and its list of
    // requests carry over unless they are cleared.
    RecordingPresenter m_presenter;
};

// Supplies main() with the application object that widgets need before they can be created. The
// moc output is included below because the class with Q_OBJECT is defined in a source file and not
// in a header.
QTEST_MAIN(TestX264Tab)
#include "tst_x264tab.moc"
