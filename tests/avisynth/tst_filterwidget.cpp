/*
 * Exercises the real AviSynth filter tab offscreen, wired through a mediator to a filtering model,
 * and checks what a user's edits, menu choices and button clicks leave in both. initTestCase
 * builds two long-lived sets of model, mediator and tab: one with the filter rules, shared by many
 * tests, and a plain one without them for the reset groups. Values set by one test stay in the
 * shared set, so tests write what they depend on or read the current value first. Tests that need
 * an untouched state build a local set.
 */
#include "avisynth/AvisynthFilterLogic.h"
#include "avisynth/AvisynthFilterWidget.h"
#include "core/gui/Presenter.h"
#include "core/tables/ResourceTables.h"
#include "filtering/FilteringMediator.h"
#include "filtering/FilteringModel.h"

#include "support/MessageRecorder.h"
#include "support/WidgetBinding.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDomDocument>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

using WidgetBinding::otherElement;
using WidgetBinding::otherValue;

// Writes a value other than the field's default; false when the field has
// no other value.
bool setOtherThanDefault(VidraxModel &model, const QString &field)
{
    // The type string decides how another value is found, and the order of the branches matters: a
    // range is tested before the element list, and free text is what remains.
    const QString typ = model.getTyp(field);
    const QVariant defaultValue = model.getDefault(field);
    if (typ.contains(QLatin1String("Bool"))) {
        model.setValue(field, !defaultValue.toBool());
    } else if (typ.contains(QLatin1String("Range"))) {
        const double value = otherValue(model, field, 2);
        // qFuzzyCompare works relative to the size of its operands, so against 0 it matches
        // nothing but 0 itself. Adding 1 to both sides makes a default of 0 comparable.
        if (qFuzzyCompare(value + 1, defaultValue.toDouble() + 1))
            return false;
        // An integer range gets an int, so the model is not handed a double for a whole-number
        // field.
        if (typ.contains(QLatin1String("Double")))
            model.setValue(field, value);
        else
            model.setValue(field, int(value));
    } else if (!model.getElements(field).isEmpty()) {
        // A list whose only entry is the default offers nothing else. The field is then reported
        // as unchanged and left as it was.
        const QString value = otherElement(model, field);
        if (value == defaultValue.toString())
            return false;
        model.setValue(field, value);
    } else {
        // Appending a letter differs from the default even when the default is empty.
        model.setValue(field, defaultValue.toString() + QStringLiteral("x"));
    }
    // Reads the value back instead of trusting the write, so a field that ended up at its default
    // again does not count as changed.
    return model.getValue(field) != defaultValue;
}

// Returns null when the holder is missing or holds no menu bar yet. nullMediatorBindsNothing
// relies on that to see that no menu was built.
QMenuBar *menuBarOf(const QWidget &tab)
{
    QWidget *holder = tab.findChild<QWidget *>("menu2Widget");
    return holder ? holder->findChild<QMenuBar *>() : nullptr;
}

// The label naming the current page sits in the menu bar's top right corner, so it is reached
// through the bar and is null without one.
QLabel *indicatorOf(const QWidget &tab)
{
    QMenuBar *menuBar = menuBarOf(tab);
    return menuBar ? qobject_cast<QLabel *>(menuBar->cornerWidget(Qt::TopRightCorner)) : nullptr;
}

// Returns the full path of the written PNG, or an empty string when saving failed, which the
// caller can test.
QString writeImage(const QTemporaryDir &folder, const QString &name, int width, int height)
{
    const QString path = folder.filePath(name);
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels, so it is filled before it is saved.
    image.fill(Qt::red);
    if (!image.save(path, "PNG"))
        return QString();
    return path;
}

} // namespace

// The AviSynth filter tab offscreen, bound to a filtering model with
// AviSynth available through the shared filtering mediator.
class TestFilterWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void everyInputIsRegisteredOnce();
    void bindsBothWays_data();
    void bindsBothWays();
    void resetGroupResetsExactlyItsFields_data();
    void resetGroupResetsExactlyItsFields();
    void resetRunsTheRules();

    void pageMenu_data();
    void pageMenu();
    void indicatorBeforeAnyChoice();
    void scriptRequest();
    void nullMediatorBindsNothing();
    void excludedFieldsStayOutOfTheXml();
    void settingsWithoutEffectAreDisabled();
    void dehaloRingLabelsMatchTheScript();

    void logoPath_data();
    void logoPath();
    void logoChosenInTheDialog();

private:
    std::unique_ptr<FilteringModel> m_model;
    std::unique_ptr<FilteringMediator> m_mediator;
    std::unique_ptr<AvisynthFilterWidget> m_tab;
    // Without the filter rules, so that only a reset itself moves values.
    std::unique_ptr<FilteringModel> m_plainModel;
    std::unique_ptr<FilteringMediator> m_plainMediator;
    std::unique_ptr<AvisynthFilterWidget> m_plainTab;
    // XML of the plain model before any edit. Each reset row loads it again to start from the same
    // values.
    QDomDocument m_plainDefaults;
};

void TestFilterWidget::initTestCase()
{
    loadResources();
    // The service has to be in place before the model is built. The plain model below depends on
    // the same point: it is built while the slot is empty.
    FilteringModel::installLogicService(FilteringModel::AvisynthFilterService, AvisynthFilterLogic::instance());
    m_model = std::make_unique<FilteringModel>(nullptr, true);
    m_mediator = std::make_unique<FilteringMediator>(nullptr, m_model.get());
    m_tab = std::make_unique<AvisynthFilterWidget>(nullptr);
    m_tab->init(m_mediator.get());
    QDomDocument defaults;
    // Loads the model's own XML back as its defaults. Only a negative result counts as failure, so
    // 0 passes.
    QVERIFY(m_model->fromXml(m_model->toXml("FilteringModel", defaults), false, true) >= 0);
    m_mediator->updateCompleteUI();

    // Emptied just for the construction of the plain model and filled again right after, so the
    // plain model stays without rules while models built later in the tests get them.
    FilteringModel::installLogicService(FilteringModel::AvisynthFilterService, nullptr);
    m_plainModel = std::make_unique<FilteringModel>(nullptr, true);
    FilteringModel::installLogicService(FilteringModel::AvisynthFilterService, AvisynthFilterLogic::instance());
    m_plainMediator = std::make_unique<FilteringMediator>(nullptr, m_plainModel.get());
    m_plainTab = std::make_unique<AvisynthFilterWidget>(nullptr);
    m_plainTab->init(m_plainMediator.get());
    // The defaults come from a defaults file, as at start-up.
    m_plainDefaults.appendChild(m_plainModel->toXml("FilteringModel", m_plainDefaults));
    // documentElement() finds the settings because the model's element was appended to the
    // document above. An element that is only created by a document is not yet part of its tree.
    QVERIFY(m_plainModel->fromXml(m_plainDefaults.documentElement(), false, true) >= 0);
    m_plainMediator->updateCompleteUI();
}

// The resets are written out because plain member destruction runs in reverse order of declaration
// and would take each tab before its mediator. The service slot is static and is emptied last,
// when both models are gone.
void TestFilterWidget::cleanupTestCase()
{
    // The mediator holds the tab's widgets: it goes first.
    m_plainMediator.reset();
    m_plainTab.reset();
    m_plainModel.reset();
    m_mediator.reset();
    m_tab.reset();
    m_model.reset();
    FilteringModel::installLogicService(FilteringModel::AvisynthFilterService, nullptr);
}

// Checks the bindings from both ends: each registration must name a known field and a widget name
// not seen before, then the form's own inputs are looked up among the registrations. A field may
// appear more than once, since only the widget names have to differ.
void TestFilterWidget::everyInputIsRegisteredOnce()
{
    QSet<QObject *> registered;
    QSet<QString> names;
    for (const auto &pair : m_tab->registrations()) {
        QVERIFY2(m_model->hasField(pair.first), qPrintable(pair.first));
        QVERIFY2(!names.contains(pair.second->objectName()), qPrintable(pair.second->objectName()));
        names.insert(pair.second->objectName());
        registered.insert(pair.second);
        // Widgets that edit find their field by their object name.
        if (!pair.second->inherits("QLabel") && !pair.second->inherits("QStackedWidget")
            && pair.second->metaObject() != &QWidget::staticMetaObject
            && pair.second->metaObject() != &QFrame::staticMetaObject)
            QCOMPARE(m_mediator->fieldOfWidget(pair.second->objectName()), pair.first);
    }
    // Every input of the form is bound; a forgotten one would edit nothing.
    for (QWidget *widget : m_tab->findChildren<QWidget *>()) {
        // findChildren() also returns the line edits that Qt places inside spin boxes and editable
        // combo boxes. Those are never registered themselves and are let through by the type of
        // their parent.
        if (qobject_cast<QCheckBox *>(widget) || qobject_cast<QComboBox *>(widget)
            || qobject_cast<QAbstractSpinBox *>(widget) || qobject_cast<QLineEdit *>(widget))
            QVERIFY2(registered.contains(widget) || widget->parent()->inherits("QAbstractSpinBox")
                         || widget->parent()->inherits("QComboBox"),
                     qPrintable(widget->objectName()));
    }
    // Labels registered with their setting, and the containers.
    for (const char *name : {"cmFromLabel", "dqedBorderInternSepLabel", "tempDegrainFft3dlabel", "fft3dDif2label",
                             "mtThreadsLabel", "vinverseWidget", "cnr2Widget", "bifrostWidget", "levelsWidget",
                             "rgbAdjustFrame", "ccdFrame", "edgeCleanerWidget", "avisynthStackedWidget"})
        QVERIFY2(registered.contains(m_tab->findChild<QWidget *>(name)), name);
}

// Reads the registrations from the shared tab, which exists by then because QtTest runs
// initTestCase before the data functions. The row name joins field and widget, so two widgets of
// one field stay apart.
void TestFilterWidget::bindsBothWays_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("widgetName");
    for (const auto &pair : m_tab->registrations())
        QTest::newRow(qPrintable(pair.first + " " + pair.second->objectName())) << pair.first
                                                                                 << pair.second->objectName();
}

void TestFilterWidget::bindsBothWays()
{
    QFETCH(QString, key);
    QFETCH(QString, widgetName);

    // Looking the widget up by name is unambiguous only because everyInputIsRegisteredOnce demands
    // distinct object names.
    QWidget *widget = m_tab->findChild<QWidget *>(widgetName);
    WidgetBinding::verifyBothWays(*m_model, widget, key);
    // The logo path is chosen through the dialog only.
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        QVERIFY(edit->isReadOnly());
}

void TestFilterWidget::resetGroupResetsExactlyItsFields_data()
{
    QTest::addColumn<QString>("group");
    const QStringList groups = m_model->getElements("modelReset");
    // A lower bound on the number of groups, so that an element list that came up empty or short
    // fails here instead of quietly yielding few rows.
    QVERIFY(groups.size() >= 60);
    for (const QString &group : groups)
        QTest::newRow(qPrintable(group)) << group;
}

// Moves the group's fields and one field outside it off their defaults, takes a snapshot, resets
// through the form and compares. It uses the plain set because a rule reacting to one of the
// resets could move further fields and blur the comparison.
void TestFilterWidget::resetGroupResetsExactlyItsFields()
{
    QFETCH(QString, group);

    // Every row starts from the defaults.
    FilteringModel &model = *m_plainModel;
    QVERIFY(model.fromXml(m_plainDefaults.documentElement(), false, false) >= 0);
    AvisynthFilterWidget &tab = *m_plainTab;

    // A group offered in the combo box but absent from the table gives an empty list and fails on
    // the next line.
    const QStringList members = avisynthModelCombis.value(group);
    QVERIFY(!members.isEmpty());
    QStringList changed;
    for (const QString &field : members) {
        QVERIFY2(model.hasField(field.trimmed()), qPrintable(field));
        // Fields without a second value cannot show a reset, so only those really moved are
        // remembered, and at least one is required below.
        if (setOtherThanDefault(model, field.trimmed()))
            changed << field.trimmed();
    }
    QVERIFY(!changed.isEmpty());
    // A neighbour outside the group keeps its edited value.
    const QString outsider = members.contains("logoOpacity") ? "stabRange" : "logoOpacity";
    // The outside field must really differ from its default, or finding it unchanged later would
    // prove nothing. It is normally "logoOpacity"; a group that contains that field uses
    // "stabRange" instead.
    QVERIFY2(setOtherThanDefault(model, outsider), qPrintable(model.getValue(outsider).toString() + " " + model.getDefault(outsider).toString()));
    QDomDocument document;
    // Taken after the edits and before the click, so it holds the edited values of the group and
    // of its neighbour.
    const QDomElement all = model.toXml("FilteringModel", document);

    auto *combo = tab.findChild<QComboBox *>("modelResetComboBox");
    // Chosen in the combo box rather than written to the model, so the binding is part of the
    // test. The next line confirms that the text arrived.
    combo->setCurrentIndex(combo->findText(group));
    QCOMPARE(model.getString("modelReset"), group);
    // Starts recording only now, so messages from the preparation are not held against the reset.
    MessageRecorder messages;
    tab.findChild<QPushButton *>("modelResetPushButton")->click();
    QVERIFY2(messages.texts(ERROR).isEmpty(), qPrintable(messages.texts(ERROR).join('\n')));

    for (const QString &field : changed)
        QVERIFY2(model.getValue(field) == model.getDefault(field), qPrintable(field));
    QVERIFY(model.getValue(outsider) != model.getDefault(outsider));
    // Nothing else moved: the XML forms differ only in the group's fields.
    QDomDocument afterDocument;
    const QDomElement afterAll = model.toXml("FilteringModel", afterDocument);
    QHash<QString, QString> beforeValues;
    // Values are keyed by field name, so the order of the elements does not matter. Attribute and
    // text are joined because a value may stand in either place.
    for (QDomElement data = all.firstChildElement(); !data.isNull(); data = data.nextSiblingElement())
        beforeValues.insert(data.attribute("name"), data.attribute("value") + data.text());
    for (QDomElement data = afterAll.firstChildElement(); !data.isNull(); data = data.nextSiblingElement()) {
        const QString name = data.attribute("name");
        if (members.contains(name) || name == QLatin1String("modelReset"))
            continue;
        // For a name that was not in the snapshot, value() gives an empty string, so a field that
        // newly turns up with a value fails too.
        QVERIFY2(beforeValues.value(name) == data.attribute("value") + data.text(), qPrintable(name));
    }
}

void TestFilterWidget::resetRunsTheRules()
{
    // A reset is a change like the user's: the rules follow it.
    m_model->setValue("useStabilizer", true);
    m_model->setValue("stabRange", 10);
    // The narrow group resets "stabRange" and must leave the stabilizer switched on. The wider
    // group further down also resets "useStabilizer", and only the rules turn that into a disabled
    // "stabilizer" field and page.
    m_mediator->setValue("modelReset", QString("Stabilizer - Stab"));
    m_tab->findChild<QPushButton *>("modelResetPushButton")->click();
    QVERIFY(m_model->getBool("useStabilizer"));
    QCOMPARE(m_model->getValue("stabRange"), m_model->getDefault("stabRange"));
    m_mediator->setValue("modelReset", QString("Stabilizer"));
    m_tab->findChild<QPushButton *>("modelResetPushButton")->click();
    QVERIFY(!m_model->getBool("useStabilizer"));
    QVERIFY(!m_model->isEnabled("stabilizer"));
    QVERIFY(!m_tab->findChild<QWidget *>("stabilizerStackedWidget")->isEnabled());
}

// The index is the page number stored in "avisynthStack", not the position in the menu: "Grain" is
// the sixth entry but opens page 7, and "DeHalo/-Ring" is the third but opens page 6.
void TestFilterWidget::pageMenu_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("page");

    QTest::newRow("Grain") << "Grain" << 7 << "avisynthGrainHandlingPage";
    QTest::newRow("Other") << "Other" << 5 << "avisynthOtherPage";
    QTest::newRow("DeHalo") << "DeHalo/-Ring" << 6 << "avisynthDeHaloPage";
    QTest::newRow("Color") << "Color" << 0 << "avisynthColorPage";
}

void TestFilterWidget::pageMenu()
{
    QFETCH(QString, action);
    QFETCH(int, index);
    QFETCH(QString, page);

    QMenuBar *menuBar = menuBarOf(*m_tab);
    QVERIFY(menuBar);
    QStringList texts;
    QAction *entry = nullptr;
    for (QAction *candidate : menuBar->actions()) {
        texts << candidate->text();
        if (candidate->text() == action)
            entry = candidate;
    }
    // Compares the complete list in order, so an added, renamed or moved entry fails as well as a
    // missing one.
    QCOMPARE(texts, QStringList({"Color", "DeBlock-/Band", "DeHalo/-Ring", "DeNoise", "Frame", "Grain", "Line", "Misc",
                                 "Other", "Sharpening"}));
    QVERIFY(entry);
    // Starts on a page other than the wanted one, so that the trigger has to cause a real change:
    // page 9, or 8 if 9 itself is wanted.
    m_model->setValue("avisynthStack", index == 9 ? 8 : 9);
    MessageRecorder messages;
    entry->trigger();
    QCOMPARE(m_model->getInt("avisynthStack"), index);
    auto *stack = m_tab->findChild<QStackedWidget *>("avisynthStackedWidget");
    // The page is checked by object name in addition to the number, which also catches pages that
    // were reordered in the form.
    QCOMPARE(stack->currentWidget()->objectName(), page);
    QCOMPARE(indicatorOf(*m_tab)->text(), "(" + action + ")");
    QVERIFY(messages.texts(ERROR).isEmpty());

    // The empty last page has no label.
    m_model->setValue("avisynthStack", 10);
    QCOMPARE(stack->currentWidget()->objectName(), QString("avisynthMisc1Page"));
    QCOMPARE(indicatorOf(*m_tab)->text(), QString("()"));
}

// Until a page is chosen, the indicator shows "( Color )" with blanks inside the brackets. After a
// menu choice it reads "(Color)" without them, so the two texts are not interchangeable.
void TestFilterWidget::indicatorBeforeAnyChoice()
{
    FilteringModel model(nullptr, true);
    FilteringMediator mediator(nullptr, &model);
    AvisynthFilterWidget tab(nullptr);
    tab.init(&mediator);
    QCOMPARE(indicatorOf(tab)->text(), QString("( Color )"));
    QCOMPARE(tab.objectName(), QString("AvisynthFilterWidget"));
}

void TestFilterWidget::scriptRequest()
{
    QSignalSpy requests(m_tab.get(), &AvisynthFilterWidget::showAvisynthScript);
    m_tab->findChild<QPushButton *>("showAvisynthScriptPushButton")->click();
    QCOMPARE(requests.count(), 1);
}

void TestFilterWidget::nullMediatorBindsNothing()
{
    MessageRecorder messages;
    AvisynthFilterWidget tab(nullptr);
    // Without a mediator, init() reports one error and stops before the menu bar is built.
    tab.init(nullptr);
    QCOMPARE(messages.texts(ERROR), QStringList{"AvisynthFilterWidget->init called with empty mediator!"});
    QVERIFY(!menuBarOf(tab));
    // Unbound, the buttons do nothing and nothing crashes.
    tab.findChild<QPushButton *>("modelResetPushButton")->click();
    tab.findChild<QPushButton *>("logoSelectPushButton")->click();
    tab.setIcons();
    // Still the single message from init(): neither the two clicks nor setIcons() added another.
    QCOMPARE(messages.texts(ERROR).size(), 1);
}

void TestFilterWidget::excludedFieldsStayOutOfTheXml()
{
    QStringList excluded = m_model->excludedFields();
    // removeDuplicates() returns how many entries it removed, so 0 means that no field was listed
    // twice.
    QCOMPARE(excluded.removeDuplicates(), 0);
    for (const QString &field : AvisynthFilterWidget::xmlExcludedFields())
        QVERIFY2(excluded.contains(field), qPrintable(field));
    QDomDocument document;
    QDomElement element = m_model->toXml("FilteringModel", document);
    QStringList names;
    for (QDomElement data = element.firstChildElement(); !data.isNull(); data = data.nextSiblingElement())
        names << data.attribute("name");
    for (const char *field : {"scanorder", "inputFile", "inputFrameRate", "modelReset", "outputFramecount"})
        QVERIFY2(!names.contains(field), field);
    // The shown page travels with the settings.
    QVERIFY(names.contains("avisynthStack"));

    // A defaults file that holds input facts leaves them as they are.
    m_model->setValue("inputFile", QString("/media/current.mkv"));
    // Remembers whatever value the shared model holds at this point, since earlier tests may have
    // changed it.
    const QString scanorder = m_model->getString("scanorder");
    QDomElement data = element.firstChildElement();
    for (const auto &[name, value] : {std::pair<const char *, const char *>{"inputFile", "/media/other.mkv"},
                                      {"scanorder", "telecine"}}) {
        // An existing setting serves as the template. The shallow clone keeps its attributes but
        // drops child nodes, so only name and value have to be replaced to get an entry of the
        // form the reader knows.
        QDomElement stored = data.cloneNode(false).toElement();
        stored.setAttribute("name", name);
        stored.setAttribute("value", value);
        element.appendChild(stored);
    }
    QVERIFY(m_model->fromXml(element, false, true) >= 0);
    QCOMPARE(m_model->getString("inputFile"), QString("/media/current.mkv"));
    QCOMPARE(m_model->getString("scanorder"), scanorder);
}

// Qt sets WA_ForceDisabled on a widget that was disabled itself, not on one that is merely inside
// a disabled parent. isEnabled() could not tell these cases apart, so the thinning box, which has
// an effect, is checked as the counterexample.
void TestFilterWidget::settingsWithoutEffectAreDisabled()
{
    // The script writer reads neither value, so editing them would mislead.
    FilteringModel model(nullptr, true);
    FilteringMediator mediator(nullptr, &model);
    AvisynthFilterWidget tab(nullptr);
    tab.init(&mediator);
    // Brings the widgets in line with the model, so the attributes below reflect the fields' own
    // state.
    mediator.updateCompleteUI();
    // Their own state, apart from the group's page that holds them.
    QVERIFY(tab.findChild<QSpinBox *>("fldProtectionSpinBox")->testAttribute(Qt::WA_ForceDisabled));
    QVERIFY(tab.findChild<QComboBox *>("interFrameTuningComboBox")->testAttribute(Qt::WA_ForceDisabled));
    QVERIFY(!tab.findChild<QSpinBox *>("fldThinningSpinBox")->testAttribute(Qt::WA_ForceDisabled));
}

void TestFilterWidget::dehaloRingLabelsMatchTheScript()
{
    // The script writes "hqderingMrad" as the mask threshold and
    // "hqderingMtresh" as the mask radius; the captions say what is written.
    auto *threshold = m_tab->findChild<QSpinBox *>("hqderingMradSpinBox");
    auto *radius = m_tab->findChild<QSpinBox *>("hqderingMtreshSpinBox");
    QVERIFY(threshold && radius);
    // The field names stay crossed on purpose of the binding: the box for "hqderingMrad" still
    // edits that field, and only its caption and tool tip speak of a threshold.
    QCOMPARE(m_mediator->fieldOfWidget(threshold->objectName()), QString("hqderingMrad"));
    QVERIFY(m_tab->findChild<QLabel *>("hqderingMradLabel")->text().contains("threshold"));
    QVERIFY(threshold->toolTip().contains("Threshold of the edge mask"));
    QVERIFY(m_tab->findChild<QLabel *>("hqderingMtreshLabel")->text().contains("radius"));
}

void TestFilterWidget::logoPath_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("outputWidth");
    QTest::addColumn<int>("outputHeight");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("popup");
    QTest::addColumn<bool>("error");

    // The limit is inclusive: a 720x576 logo fits a 720x576 output. In the next two rows one side
    // is too small, 704 against 720 and then 480 against 576, and either is enough to refuse the
    // logo.
    QTest::newRow("exactly the output size") << "logo.png" << 720 << 576 << true << QString() << false;
    QTest::newRow("wider than the output") << "logo.png" << 704 << 576 << false
                                           << "Image dimension 720x576 does not fit into video dimension 704x576!"
                                           << false;
    QTest::newRow("higher than the output") << "logo.png" << 1280 << 480 << false
                                            << "Image dimension 720x576 does not fit into video dimension 1280x480!"
                                            << false;
    // A quote or a line break in the name is an error message, not a popup. The output is large
    // enough here, so the size cannot be the cause.
    QTest::newRow("quote in the name") << "lo\"go.png" << 1920 << 1080 << false << QString() << true;
    QTest::newRow("line break in the name") << "lo\ngo.png" << 1920 << 1080 << false << QString() << true;
    QTest::newRow("blanks and unicode") << "my lögo $(x).png" << 1920 << 1080 << true << QString() << false;
    // An unreadable or absent file is refused without any message, unlike a bad name or a wrong
    // size.
    QTest::newRow("not an image") << "text.png" << 1920 << 1080 << false << QString() << false;
    QTest::newRow("missing") << "missing.png" << 1920 << 1080 << false << QString() << false;
}

void TestFilterWidget::logoPath()
{
    QFETCH(QString, name);
    QFETCH(int, outputWidth);
    QFETCH(int, outputHeight);
    QFETCH(bool, accepted);
    QFETCH(QString, popup);
    QFETCH(bool, error);

    QTemporaryDir folder;
    QString path = folder.filePath(name);
    if (name == QLatin1String("text.png")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("no image");
    } else if (name != QLatin1String("missing.png") && !name.contains('"') && !name.contains('\n')) {
        // Files are written only for names that are valid everywhere. Names with a quote or a line
        // break are refused by some file systems, so those rows pass a path to nothing and still
        // expect the error about the name.
        path = writeImage(folder, name, 720, 576);
        QVERIFY(!path.isEmpty());
    }
    MessageRecorder messages;
    // Called on the class without a tab: the result depends on the path and the output size given
    // here. A refused path comes back empty, an accepted one with native separators.
    const QString stored = AvisynthFilterWidget::acceptedLogoPath(path, outputWidth, outputHeight);
    QCOMPARE(stored, accepted ? QDir::toNativeSeparators(path) : QString());
    QCOMPARE(messages.texts(POPUP), popup.isEmpty() ? QStringList() : QStringList{popup});
    QCOMPARE(messages.texts(ERROR).size(), error ? 1 : 0);
}

void TestFilterWidget::logoChosenInTheDialog()
{
    QTemporaryDir folder;
    const QString logo = writeImage(folder, "logo.png", 64, 48);
    RecordingPresenter recorder;
    setPresenter(&recorder);
    // The dialog is expected to open in the folder of the input file. The clip itself is never
    // created; only its path is used.
    m_model->setValue("inputFile", folder.filePath("clip.mkv"));
    m_model->setValue("outputWidth", 720);
    m_model->setValue("outputHeight", 576);
    // Answers for two dialogs in turn: the first picks the logo, the second returns an empty
    // string, which stands for cancelling.
    recorder.fileAnswers = QStringList{logo, QString()};
    m_tab->findChild<QPushButton *>("logoSelectPushButton")->click();
    QCOMPARE(m_model->getString("logoPath"), logo);
    QCOMPARE(m_tab->findChild<QLineEdit *>("logoPathLineEdit")->text(), logo);
    QCOMPARE(recorder.requests.size(), 1);
    QCOMPARE(recorder.requests.first().title, QString("Select logo file"));
    QCOMPARE(recorder.requests.first().text, QDir(folder.path()).absolutePath());
    QCOMPARE(recorder.requests.first().filter, QString("logo file (*.jpg *.png *.gif *.bmp *.jpeg)"));
    // Cancelling keeps the chosen logo.
    m_tab->findChild<QPushButton *>("logoSelectPushButton")->click();
    QCOMPARE(m_model->getString("logoPath"), logo);
    // The recorder is a local object, so the shared presenter pointer is cleared before it goes
    // out of scope.
    setPresenter(nullptr);
}

// QTEST_MAIN sets up the QApplication that widgets need. Since the Q_OBJECT class is declared in a
// source file, its moc output has to be included below it.
QTEST_MAIN(TestFilterWidget)
#include "tst_filterwidget.moc"
