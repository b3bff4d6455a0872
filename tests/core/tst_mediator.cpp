/*
 * Tests the mediator that ties widgets to the fields of a model, using a small model with known
 * values, signal spies and recorded log messages. A typical test builds the model, sets a mediator
 * on it, binds widgets to fields, then edits the widget and reads the model, or writes the model
 * and reads the widget. Refreshing a widget must not write back to the model, which several tests
 * check by counting signals. Later tests add a second model that restricts the first, then load,
 * save and reset. The table avisynthModelCombis outlives a single test, so tests that insert a
 * group remove it again.
 */
#include "core/gui/ModelGuiMediator.h"
#include "core/gui/MyHeader.h"
#include "core/gui/VdxListWidget.h"
#include "core/gui/VdxMultiCheckComboBox.h"
#include "core/messaging/Messaging.h"
#include "core/model/ModelXml.h"
#include "core/model/VidraxModel.h"
#include "core/tables/ResourceTables.h"
#include "filtering/FilteringModel.h"
#include "support/MessageRecorder.h"

#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <memory>

// File-local helpers: other test classes of this folder share the program.
namespace {

// A small model with one field of every kind.
class MediatorTestModel : public VidraxModel
{
    Q_OBJECT
public:
    // The object name matters to the tests: it begins the traced "TestModel set " lines, and
    // restricting models use it as the prefix of their keys, as in TestModel_count.
    explicit MediatorTestModel(const QString &name = QStringLiteral("TestModel"))
    {
        setObjectName(name);
        addStringField("text", "start");
        addBoolField("flag", false);
        // The numbers are value, minimum, maximum and step, so count starts at 5 and runs from 0
        // to 100 in steps of 1. The double field below follows the same order.
        addRangeField("count", 5, 0, 100, 1);
        addDoubleRangeField("rate", 2.5, 0.0, 10.0, 0.5);
        addListField("choice", "a", {"a", "b", "c"});
        // " ### " separates the entries of a list held as text, so this value has the two entries
        // x and y.
        addStringField("items", "x ### y");
        addStringField("pw", "");
        // Marks pw as secret, which secretValuesStayOutOfTraces relies on when it searches the log
        // for its values.
        addSecretFields({"pw"});
    }
    // Both reactions to other models are empty, so this class adds no changes of its own to those
    // a test causes and counts.
    void adjustToModel(const VidraxModel *) override {}
    void doUpdate(const VidraxModel *, const QSet<QString> &) override {}
};

// Exposes the protected refresh and counts how often the virtual runs.
class CountingMediator : public ModelGuiMediator
{
    Q_OBJECT
public:
    using ModelGuiMediator::ModelGuiMediator;
    using ModelGuiMediator::handleModelChanges;
    // Counts before passing the call on, so a call that the base class turns down with -1 is
    // counted as well.
    int handleModelChanges(const VidraxModel *model, const QSet<QString> &changes) override
    {
        ++calls;
        return ModelGuiMediator::handleModelChanges(model, changes);
    }
    int calls = 0;
};


// One writable widget class: how the user edits it, and how it shows a value.
struct Binding {
    // The caller owns the new widget. The other functions of a row cast to the class made here
    // without a check, so the parts of a row must be changed together.
    std::function<QWidget *()> create;
    // Has to be a field that MediatorTestModel adds in its constructor.
    QString field;
    std::function<void(QWidget *)> userEdit;
    QString valueAfterEdit;                  // the model's text after userEdit
    // Must write a value other than the one userEdit left behind, because bindsBothWays expects
    // exactly one changed signal from it.
    std::function<void(MediatorTestModel &)> modelWrite;
    std::function<QString(QWidget *)> shown; // what the widget shows afterwards
    QString expectedShown;
};

// Builds the table anew for each call, keyed by widget class. The keys become the names of the
// test rows, and bindsBothWays then looks its row up by that name.
static QHash<QString, Binding> bindings()
{
    QHash<QString, Binding> table;
    table.insert("VdxMultiCheckComboBox",
                 {[] { return new VdxMultiCheckComboBox; }, "items",
                  [](QWidget *w) {
                      auto *box = static_cast<VdxMultiCheckComboBox *>(w);
                      // Row 1 of the item model is the entry a, not b: unchecking it turns a from
                      // true to false in the expected text. The entries thus begin one row below
                      // the top.
                      qobject_cast<QStandardItemModel *>(box->model())->item(1)->setCheckState(Qt::Unchecked);
                  },
                  "a :*: false ### b :*: false",
                  [](MediatorTestModel &m) { m.setValue("items", QString("a :*: true ### b :*: false")); },
                  [](QWidget *w) { return static_cast<VdxMultiCheckComboBox *>(w)->entries().join("|"); },
                  "a :*: true|b :*: false"});
    table.insert("QComboBox", {[] { return new QComboBox; }, "choice",
                               [](QWidget *w) { static_cast<QComboBox *>(w)->setCurrentIndex(1); }, "b",
                               [](MediatorTestModel &m) { m.setValue("choice", QString("c")); },
                               [](QWidget *w) { return static_cast<QComboBox *>(w)->currentText(); }, "c"});
    table.insert("QGroupBox", {[] {
                                   auto *g = new QGroupBox;
                                   g->setCheckable(true);
                                   // Making a group box checkable also checks it. It is unchecked
                                   // again to agree with the field's false, so that the later
                                   // setChecked(true) is a real change and raises a signal.
                                   g->setChecked(false);
                                   return g;
                               },
                               "flag", [](QWidget *w) { static_cast<QGroupBox *>(w)->setChecked(true); }, "true",
                               [](MediatorTestModel &m) { m.setValue("flag", false); },
                               [](QWidget *w) { return QString::number(static_cast<QGroupBox *>(w)->isChecked()); },
                               "0"});
    table.insert("QCheckBox", {[] { return new QCheckBox; }, "flag",
                               [](QWidget *w) { static_cast<QCheckBox *>(w)->setChecked(true); }, "true",
                               [](MediatorTestModel &m) { m.setValue("flag", false); },
                               [](QWidget *w) { return QString::number(static_cast<QCheckBox *>(w)->isChecked()); },
                               "0"});
    // The expected text holds value, maximum and step. A fresh QDoubleSpinBox has the maximum
    // 99.99 and the step 1, so 10 and 0.5 can only have come from the field.
    table.insert("QDoubleSpinBox",
                 {[] { return new QDoubleSpinBox; }, "rate",
                  [](QWidget *w) { static_cast<QDoubleSpinBox *>(w)->setValue(7.5); }, "7.5",
                  [](MediatorTestModel &m) { m.setValue("rate", 3.0); },
                  [](QWidget *w) {
                      auto *s = static_cast<QDoubleSpinBox *>(w);
                      return QString("%1 %2 %3").arg(s->value()).arg(s->maximum()).arg(s->singleStep());
                  },
                  "3 10 0.5"});
    // A fresh QSpinBox ends at 99, so the expected 100 shows that the field's maximum reached the
    // widget.
    table.insert("QSpinBox", {[] { return new QSpinBox; }, "count",
                              [](QWidget *w) { static_cast<QSpinBox *>(w)->setValue(42); }, "42",
                              [](MediatorTestModel &m) { m.setValue("count", 77); },
                              [](QWidget *w) {
                                  auto *s = static_cast<QSpinBox *>(w);
                                  return QString("%1 %2").arg(s->value()).arg(s->maximum());
                              },
                              "77 100"});
    table.insert("QSlider", {[] { return new QSlider; }, "count",
                             [](QWidget *w) { static_cast<QSlider *>(w)->setValue(9); }, "9",
                             [](MediatorTestModel &m) { m.setValue("count", 60); },
                             [](QWidget *w) { return QString::number(static_cast<QSlider *>(w)->value()); }, "60"});
    // This widget writes its whole list to the field, unlike the plain QListWidget below, which
    // writes the chosen entry.
    table.insert("VdxListWidget", {[] { return new VdxListWidget; }, "items",
                                   [](QWidget *w) { static_cast<VdxListWidget *>(w)->setText("x ### y ### z"); }, "x ### y ### z",
                                   [](MediatorTestModel &m) { m.setValue("items", QString("p ### q")); },
                                   [](QWidget *w) { return static_cast<VdxListWidget *>(w)->joinedText(); },
                                   "p ### q"});
    // Choosing row 1 of x and y leaves the single entry y in the field. The model then writes two
    // entries, and the list is expected to show both with the first one current, hence "2 0".
    table.insert("QListWidget", {[] { return new QListWidget; }, "items",
                                 [](QWidget *w) { static_cast<QListWidget *>(w)->setCurrentRow(1); }, "y",
                                 [](MediatorTestModel &m) { m.setValue("items", QString("p ### q")); },
                                 [](QWidget *w) {
                                     auto *l = static_cast<QListWidget *>(w);
                                     return QString("%1 %2").arg(l->count()).arg(l->currentRow());
                                 },
                                 "2 0"});
    table.insert("QLineEdit", {[] { return new QLineEdit; }, "text",
                               [](QWidget *w) {
                                   auto *e = static_cast<QLineEdit *>(w);
                                   e->setText("typed");
                                   // setText() raises no editingFinished, and that is the signal
                                   // the write to the model waits for, so it is emitted by hand.
                                   emit e->editingFinished();
                               },
                               "typed", [](MediatorTestModel &m) { m.setValue("text", QString("from model")); },
                               [](QWidget *w) { return static_cast<QLineEdit *>(w)->text(); }, "from model"});
    table.insert("QRadioButton", {[] {
                                      auto *r = new QRadioButton;
                                      // The checked button of an exclusive group refuses to be
                                      // unchecked. With this off, the model's false can clear the
                                      // button whatever its siblings are.
                                      r->setAutoExclusive(false);
                                      return r;
                                  },
                                  "flag",
                                  [](QWidget *w) { static_cast<QRadioButton *>(w)->setChecked(true); }, "true",
                                  [](MediatorTestModel &m) { m.setValue("flag", false); },
                                  [](QWidget *w) {
                                      return QString::number(static_cast<QRadioButton *>(w)->isChecked());
                                  },
                                  "0"});
    return table;
}

} // namespace

// There is no init or cleanup slot, so each test makes its own model and mediator and starts from
// the values of the constructor.
class TestMediator : public QObject
{
    Q_OBJECT
private slots:
    void bindsBothWays_data();
    void bindsBothWays();
    void outputOnlyWidgets_data();
    void outputOnlyWidgets();
    void comboRefillWritesNothingBack();
    void twoWidgetsUpdateLastBoundFirst();
    void lineEditWritesOnlyWhenEditingFinishes();
    void skippedFieldOnlyTraces();
    void handleModelChangesEdges();
    void updateCompleteUIWithoutWidgets();
    void sliderTakesGrownMaximumFirst();
    void treeWidgetColumns();
    void menuBarFollowsElements();
    void buttonIcon();
    void boundsAndEnabledIgnoredWhileUpdating();
    void secretValuesStayOutOfTraces();
    void nullWidgetIsReported();

    void restrictionKeepsBoolValue();
    void restrictionRangeResetsEveryWrite();
    void restrictionCopiesListElementsAndSkipsText();
    void clearingRestrictionKeepsValues();
    void restrictionRecheckReplacesInvalidChange();
    void filteringModelCopiesUnprefixedField();
    void loadModelRefreshesOnce();
    void loadModelErrors();
    void saveModelFailureKeepsOldFile();
    void resetFields();
    void resetBeforeAnyDefaultsFile_data();
    void resetBeforeAnyDefaultsFile();
    void filterGroupResetBeforeAnyDefaultsFile();
};

// Takes the rows from the table itself, so a widget class added there is tested without a change
// here. The order of the rows is that of the hash and is not fixed.
void TestMediator::bindsBothWays_data()
{
    QTest::addColumn<QString>("kind");
    for (const QString &kind : bindings().keys())
        QTest::newRow(qPrintable(kind)) << kind;
}

void TestMediator::bindsBothWays()
{
    QFETCH(QString, kind);
    const Binding binding = bindings().value(kind);
    MediatorTestModel model;
    // This box needs entries of the form "name :*: state", which the model's built-in "x ### y"
    // lacks. They are set before updateCompleteUI fills the box, since userEdit unchecks one of
    // them.
    if (kind == "VdxMultiCheckComboBox")
        model.setValue("items", QString("a :*: true ### b :*: false"));
    CountingMediator mediator(nullptr, &model);
    std::unique_ptr<QWidget> widget(binding.create());
    // fieldOfWidget finds the field by the widget's object name, so the name is given before it is
    // asked for.
    widget->setObjectName("widget");
    mediator.addUiElementForField(binding.field, widget.get());
    QCOMPARE(mediator.fieldOfWidget("widget"), binding.field);
    // Binding alone does not fill a widget. This first refresh brings in the choices and ranges,
    // without which a combo box, for one, would have no index 1 to select.
    QCOMPARE(mediator.updateCompleteUI(), 0);

    // widget -> model
    QSignalSpy changed(&model, &VidraxModel::changed);
    binding.userEdit(widget.get());
    QCOMPARE(model.getString(binding.field), binding.valueAfterEdit);
    // At least one signal will do here, as some widgets may report a single edit in more than one
    // step.
    QVERIFY(changed.count() >= 1);

    // model -> widget, under the guard: the refresh writes nothing back
    changed.clear();
    // Started after the user's edit, so the recorded messages belong to the model's write and the
    // refresh that follows.
    MessageRecorder log;
    binding.modelWrite(model);
    QCOMPARE(binding.shown(widget.get()), binding.expectedShown);
    QCOMPARE(changed.count(), 1);
    // The one traced set is that of modelWrite. A second would mean that the refreshed widget
    // wrote its new value back.
    int writes = 0;
    for (const auto &entry : log.entries())
        if (entry.text.startsWith("TestModel set "))
            ++writes;
    QCOMPARE(writes, 1);
}

// The numbers select the cases of both switches in outputOnlyWidgets, so they have to be kept in
// step with them.
void TestMediator::outputOnlyWidgets_data()
{
    QTest::addColumn<int>("which");
    QTest::newRow("QTimeEdit") << 0;
    QTest::newRow("QStackedWidget") << 1;
    QTest::newRow("QPushButton") << 2;
    QTest::newRow("QLabel") << 3;
    QTest::newRow("QLCDNumber") << 4;
    QTest::newRow("QTextBrowser") << 5;
}

// These widgets show a field but do not write it, so fieldOfWidget knows no field for them
// although they are bound. Their enabled state still has to follow the model.
void TestMediator::outputOnlyWidgets()
{
    QFETCH(int, which);
    MediatorTestModel model;
    // Seconds: 3725 is 1 h 2 min 5 s, which the time edit must show as 1:02:05. The bounds 60 and
    // 7200 become 0:01:00 and 2:00:00.
    model.addDoubleRangeField("time", 3725, 60, 7200, 1);
    model.addRangeField("page", 0, 0, 3, 1);
    CountingMediator mediator(nullptr, &model);
    std::unique_ptr<QWidget> widget;
    QString field;
    switch (which) {
    case 0: widget.reset(new QTimeEdit); field = "time"; break;
    case 1: {
        auto *stack = new QStackedWidget;
        // The stack needs real pages, because QStackedWidget ignores an index that has no page.
        // Three of them make index 2 the last one.
        for (int i = 0; i < 3; ++i)
            stack->addWidget(new QWidget);
        widget.reset(stack);
        field = "page";
        break;
    }
    case 2: widget.reset(new QPushButton("b")); field = "flag"; break;
    case 3: widget.reset(new QLabel); field = "text"; break;
    case 4: widget.reset(new QLCDNumber); field = "count"; break;
    case 5: widget.reset(new QTextBrowser); field = "text"; break;
    }
    widget->setObjectName("out");
    mediator.addUiElementForField(field, widget.get());
    QVERIFY(mediator.fieldOfWidget("out").isEmpty());
    // For the time edit this is the only change to the model before its check, so the refresh it
    // causes must bring the time and both bounds along with the disabled state.
    model.setEnabled(field, false);
    QVERIFY(!widget->isEnabled());

    switch (which) {
    case 0: {
        auto *edit = static_cast<QTimeEdit *>(widget.get());
        QCOMPARE(edit->time(), QTime(1, 2, 5));
        QCOMPARE(edit->minimumTime(), QTime(0, 1, 0));
        QCOMPARE(edit->maximumTime(), QTime(2, 0, 0));
        break;
    }
    case 1:
        model.setValue("page", 2);
        QCOMPARE(static_cast<QStackedWidget *>(widget.get())->currentIndex(), 2);
        break;
    case 3:
        model.setValue("text", QString("shown"));
        QCOMPARE(static_cast<QLabel *>(widget.get())->text(), QStringLiteral("shown"));
        // An empty text has to clear the label too, rather than leave the former text standing.
        model.setValue("text", QString(""));
        QVERIFY(static_cast<QLabel *>(widget.get())->text().isEmpty());
        break;
    case 4:
        model.setValue("count", 12);
        QCOMPARE(static_cast<QLCDNumber *>(widget.get())->intValue(), 12);
        break;
    case 5:
        model.setValue("text", QString("shown"));
        QCOMPARE(static_cast<QTextBrowser *>(widget.get())->toPlainText(), QStringLiteral("shown"));
        model.setValue("text", QString(""));
        QVERIFY(static_cast<QTextBrowser *>(widget.get())->toPlainText().isEmpty());
        break;
    // The push button shows no value of its field, so its enabled state is the whole test.
    default:
        break;
    }
    model.setEnabled(field, true);
    QVERIFY(widget->isEnabled());
}

// Refilling a combo box moves its current index and so raises the signals of a user's choice. The
// attempts to write that result must be ignored and traced, leaving one changed signal for the new
// list and the new value together.
void TestMediator::comboRefillWritesNothingBack()
{
    MediatorTestModel model;
    CountingMediator mediator(nullptr, &model);
    QComboBox combo;
    combo.setObjectName("combo");
    mediator.addUiElementForField("choice", &combo);
    QSignalSpy changed(&model, &VidraxModel::changed);
    MessageRecorder log;
    model.setElements("choice", QStringList{"c", "d", "e"}); // value falls back to "c"
    QCOMPARE(combo.count(), 3);
    QCOMPARE(combo.currentText(), QStringLiteral("c"));
    QCOMPARE(model.getString("choice"), QStringLiteral("c"));
    QCOMPARE(changed.count(), 1);
    QVERIFY(log.contains(INTERNALS, " ignoring setValue choice to "));
    // The popup list's sheet comes with the first press on the box, once,
    // and is the list's own: the box keeps its style and its size.
    QVERIFY(combo.view()->styleSheet().isEmpty());
    // Both sizes are taken before the first key press, to compare with those after the popup list
    // has its sheet.
    const QSize least = combo.minimumSizeHint();
    const QSize wanted = combo.sizeHint();
    // Shift counts as a key press but selects nothing, so the value stays as it is.
    QTest::keyClick(&combo, Qt::Key_Shift);
    QVERIFY(combo.view()->styleSheet().contains("QAbstractItemView"));
    QVERIFY(combo.styleSheet().isEmpty());
    QCOMPARE(combo.minimumSizeHint(), least);
    QCOMPARE(combo.sizeHint(), wanted);
    // After a refill and a second press the sheet must still hold its selector once, which shows
    // that it is not appended again.
    model.setElements("choice", QStringList{"c", "d"});
    QTest::keyClick(&combo, Qt::Key_Shift);
    QCOMPARE(combo.view()->styleSheet().count("QAbstractItemView"), 1);
}

// One write to a shared field must reach both widgets, the one bound last coming first. Each edit
// starts empty and so raises one textChanged, which makes the recorded list the order of the
// refresh.
void TestMediator::twoWidgetsUpdateLastBoundFirst()
{
    MediatorTestModel model;
    CountingMediator mediator(nullptr, &model);
    QLineEdit first;
    QLineEdit second;
    first.setObjectName("first");
    second.setObjectName("second");
    mediator.addUiElementForField("text", &first);
    mediator.addUiElementForField("text", &second);
    QStringList order;
    connect(&first, &QLineEdit::textChanged, this, [&] { order << "first"; });
    connect(&second, &QLineEdit::textChanged, this, [&] { order << "second"; });
    model.setValue("text", QString("both"));
    QCOMPARE(order, QStringList({"second", "first"}));
    QCOMPARE(first.text(), QStringLiteral("both"));
    QCOMPARE(second.text(), QStringLiteral("both"));
}

void TestMediator::lineEditWritesOnlyWhenEditingFinishes()
{
    MediatorTestModel model;
    CountingMediator mediator(nullptr, &model);
    QLineEdit edit;
    edit.setObjectName("edit");
    mediator.addUiElementForField("text", &edit);
    edit.show();
    edit.setFocus();
    edit.clear();
    // Typing changes the widget's text three times, yet the model must keep "start" through all of
    // it.
    QTest::keyClicks(&edit, "abc");
    QCOMPARE(model.getString("text"), QStringLiteral("start"));
    // Return makes QLineEdit raise editingFinished, so the model receives "abc" in one piece.
    QTest::keyClick(&edit, Qt::Key_Return);
    QCOMPARE(model.getString("text"), QStringLiteral("abc"));
}

void TestMediator::skippedFieldOnlyTraces()
{
    MediatorTestModel model;
    CountingMediator mediator(nullptr, &model);
    QLineEdit edit;
    edit.setObjectName("edit");
    mediator.addUiElementForField("text", &edit);
    mediator.addSkippedField("text");
    // Skipping a field a second time must change nothing.
    mediator.addSkippedField("text");
    MessageRecorder log;
    model.setValue("text", QString("new"));
    QVERIFY(log.contains(INTERNALS, "Skipping: text"));
    QVERIFY(!log.contains(INTERNALS | ERROR, "adjustWidget"));
    // The edit was never refreshed, so it is empty rather than showing the model's "start". It
    // stays so because the skipped field gets no further than a trace.
    QCOMPARE(edit.text(), QString());
}

// Covers the three early ends of a refresh: no changed fields is a success that touches nothing,
// while a null model and a mediator without widgets give -1 and an error message.
void TestMediator::handleModelChangesEdges()
{
    MediatorTestModel model;
    CountingMediator mediator(nullptr, &model);
    QLineEdit edit;
    mediator.addUiElementForField("text", &edit);
    MessageRecorder log;
    QCOMPARE(mediator.handleModelChanges(&model, {}), 0);
    QVERIFY(edit.text().isEmpty());
    QCOMPARE(mediator.handleModelChanges(nullptr, {"text"}), -1);
    QVERIFY(log.contains(ERROR, "handleModelChanges called with a model which is NULL !"));

    CountingMediator empty(nullptr, &model);
    log.clear();
    QCOMPARE(empty.handleModelChanges(&model, {"text"}), -1);
    QVERIFY(log.contains(ERROR, "Can't do anything! Mapping is empty!"));
    // A refresh that gives up must not leave the mediator marked as updating, because writes are
    // ignored in that state.
    QVERIFY(!empty.isUpdating());
}

// Without widgets the result is -1 and the log stays empty, while a mediator without a model gives
// -1 with an error.
void TestMediator::updateCompleteUIWithoutWidgets()
{
    MediatorTestModel model;
    CountingMediator mediator(nullptr, &model);
    MessageRecorder log;
    QCOMPARE(mediator.updateCompleteUI(), -1);
    QVERIFY(log.entries().isEmpty());

    ModelGuiMediator orphan(nullptr, nullptr);
    QCOMPARE(orphan.updateCompleteUI(), -1);
    QVERIFY(log.contains(ERROR, "updateCompleteUI called while m_model is NULL !"));

    // The model's own signal reaches the virtual refresh of a subclass.
    QLineEdit edit;
    mediator.addUiElementForField("text", &edit);
    // This is the model's signal, not the mediator's method of the same name. The count of 1 also
    // shows that the refused updateCompleteUI above did not get as far as handleModelChanges.
    emit model.updateCompleteUI();
    QCOMPARE(mediator.calls, 1);
    QCOMPARE(edit.text(), QStringLiteral("start"));
}

// A QSlider starts with the maximum 99 and clamps a value beyond it. If the refresh set 400 before
// raising the maximum to 500, the slider would stop at 99.
void TestMediator::sliderTakesGrownMaximumFirst()
{
    MediatorTestModel model;
    CountingMediator mediator(nullptr, &model);
    QSlider slider;
    slider.setMinimum(0);
    mediator.addUiElementForField("count", &slider);
    model.doSet("count", "maximum", 500);
    model.doSetValue("count", 400);
    // By now the model holds both the new maximum and the new value, so this one refresh has to
    // apply them in the right order.
    QCOMPARE(mediator.handleModelChanges(&model, {"count"}), 0);
    QCOMPARE(slider.maximum(), 500);
    QCOMPARE(slider.value(), 400);
}

// The text of the field describes the columns, either one sign for each column or the column
// numbers in their new order. A tree with an ordinary header must be handled as well.
void TestMediator::treeWidgetColumns()
{
    MediatorTestModel model;
    CountingMediator mediator(nullptr, &model);
    QTreeWidget tree;
    tree.setColumnCount(3);
    auto *header = new MyHeader(&tree, {"a", "b", "c"});
    tree.setHeader(header);
    mediator.addUiElementForField("text", &tree);
    // + shows a column and - hides it, counted from the left, so this hides column 1. The tick in
    // the header's column menu has to follow.
    model.setValue("text", QString("+-+"));
    QVERIFY(!header->isSectionHidden(0));
    QVERIFY(header->isSectionHidden(1));
    QVERIFY(!header->isSectionHidden(2));
    QVERIFY(!header->columnMenu()->actions().at(1)->isChecked());

    // If the comma were dropped, the second + would fall on column 1 and show it, which the next
    // check rules out.
    model.setValue("text", QString("+,+")); // ',' counts as a position
    QVERIFY(header->isSectionHidden(1));
    QVERIFY(!header->isSectionHidden(2));

    // The numbers name columns by their place on screen: column 2 comes first, then 0, then 1.
    model.setValue("text", QString("2|0|1"));
    QCOMPARE(header->logicalIndex(0), 2);
    QCOMPARE(header->logicalIndex(1), 0);
    QCOMPARE(header->logicalIndex(2), 1);

    QTreeWidget plain;
    plain.setColumnCount(2);
    mediator.addUiElementForField("items", &plain);
    model.setValue("items", QString("-+"));
    QVERIFY(plain.header()->isSectionHidden(0));
}

// The menu bar is matched against the list instead of being rebuilt: b stays, gone is removed, and
// a and c are added behind b, in that order although the list names c first.
void TestMediator::menuBarFollowsElements()
{
    MediatorTestModel model;
    CountingMediator mediator(nullptr, &model);
    QMenuBar bar;
    QAction *keep = bar.addAction("b");
    bar.addAction("gone");
    mediator.addUiElementForField("choice", &bar);
    model.setElements("choice", QStringList{"c", "b", "a"});
    QStringList texts;
    for (QAction *action : bar.actions())
        texts << action->text();
    QCOMPARE(texts, QStringList({"b", "a", "c"}));
    // It must be the same QAction object and not a new one with the same text, so that whatever is
    // connected to it stays connected.
    QCOMPARE(bar.actions().first(), keep);
}

// An icon replaces the button's text, which moves trimmed into the tool tip unless the button has
// a tip of its own. Without an image the button keeps its text, or gets it back.
void TestMediator::buttonIcon()
{
    MediatorTestModel model;
    ModelGuiMediator mediator(nullptr, &model);
    QPushButton untouched("Add ");
    const QSize size = untouched.size();
    mediator.setButtonIcon(&untouched, QIcon(), 1.0, 1.0);
    QCOMPARE(untouched.text(), QStringLiteral("Add "));
    QCOMPARE(untouched.size(), size);

    // Twice as wide as high, so the button's width can be told from its height in the size check.
    QPixmap pixmap(32, 16);
    pixmap.fill(Qt::red);
    QPushButton button(" Add ");
    mediator.setButtonIcon(&button, QIcon(pixmap), 1.0, 1.0);
    QVERIFY(button.text().isEmpty());
    QCOMPARE(button.toolTip(), QStringLiteral("Add"));
    const QFont font = button.font();
    // The height follows the font: three times its point size, or twice its pixel size when the
    // font was set in pixels and pointSize() is -1. With 9 points the base is 27, and the 2:1
    // image gives a button of 54 by 27.
    const int base = font.pointSize() < 0 ? 2 * font.pixelSize() : 3 * font.pointSize();
    QCOMPARE(button.size(), QSize(base * 2, base));
    QVERIFY(!button.icon().isNull());

    QPushButton withTip("Edit");
    withTip.setToolTip("own tip");
    mediator.setButtonIcon(&withTip, QIcon(pixmap), 1.0, 1.0);
    QCOMPARE(withTip.toolTip(), QStringLiteral("own tip"));

    // A QIcon of a missing file is not null, yet has no image: the text stays.
    QPushButton missing("Open");
    mediator.setButtonIcon(&missing, QIcon(":/resources/buttons/missing.png"), 1.0, 1.0);
    QCOMPARE(missing.text(), QStringLiteral("Open"));

    // An image that goes away gives the button its text back, at its own size.
    mediator.setButtonIcon(&button, QIcon(":/resources/buttons/missing.png"), 1.0, 1.0);
    // The blanks around the text are back as well, so it cannot have been taken from the trimmed
    // tool tip.
    QCOMPARE(button.text(), QStringLiteral(" Add "));
    QVERIFY(button.icon().isNull());
    // QWIDGETSIZE_MAX is Qt's value for no upper limit, so the size fixed for the image has been
    // released.
    QCOMPARE(button.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    // A second round shows that the text is still remembered after it has been restored once, this
    // time with a null icon to take the image away.
    mediator.setButtonIcon(&button, QIcon(pixmap), 1.0, 1.0);
    QVERIFY(button.text().isEmpty());
    mediator.setButtonIcon(&button, QIcon(), 1.0, 1.0);
    QCOMPARE(button.text(), QStringLiteral(" Add "));
}

void TestMediator::boundsAndEnabledIgnoredWhileUpdating()
{
    MediatorTestModel model;
    CountingMediator mediator(nullptr, &model);
    QLineEdit edit;
    mediator.addUiElementForField("text", &edit);
    // An area reacting to a widget signal while the mediator refreshes.
    connect(&edit, &QLineEdit::textChanged, this, [&] {
        // The four values are ones the model could take, for instance 50 and 60 within 0 to 100,
        // so it is the running refresh that must stop them and not a limit of the field.
        mediator.setEnabled("flag", false);
        mediator.setMinimum("count", 50);
        mediator.setMaximum("count", 60);
        mediator.setValue("rate", 9.0);
    });
    MessageRecorder log;
    model.setValue("text", QString("go"));
    QVERIFY(model.isEnabled("flag"));
    QCOMPARE(model.getMinimum("count"), 0.0);
    QCOMPARE(model.getMaximum("count"), 100.0);
    QCOMPARE(model.getDouble("rate"), 2.5);
    QVERIFY(log.contains(INTERNALS, "Ignoring setMinimum count to 50, while updating."));
    QVERIFY(log.contains(INTERNALS, "Ignoring setMaximum count to 60, while updating."));

    // Outside the refresh they reach the model.
    mediator.setMinimum("count", 50);
    QCOMPARE(model.getMinimum("count"), 50.0);
    // The new minimum also lifts the value, from 5 to 50.
    QCOMPARE(model.getInt("count"), 50);
}

void TestMediator::secretValuesStayOutOfTraces()
{
    MediatorTestModel model;
    MessageRecorder log;
    // Gives the field a known default, so that the reset further down puts a text in play that can
    // be searched for. The recorder is already running and covers this write too.
    model.set("pw", "default", QString("olddefault"));
    CountingMediator mediator(nullptr, &model);
    QLineEdit edit;
    edit.setObjectName("pwEdit");
    mediator.addUiElementForField("pw", &edit);
    edit.setText("s3cr3t-value");
    emit edit.editingFinished();
    QCOMPARE(model.getString("pw"), QStringLiteral("s3cr3t-value"));

    // A write attempted while the mediator refreshes is traced, hidden.
    connect(&edit, &QLineEdit::textChanged, this, [&] { mediator.setValue("pw", QString("echo-secret")); });
    model.setValue("pw", QString("other-secret"));
    QCOMPARE(model.getString("pw"), QStringLiteral("other-secret"));
    mediator.resetToDefault("pw");
    QCOMPARE(model.getString("pw"), QStringLiteral("olddefault"));
    // Searches the whole log, whatever the kind of message, for the four texts the field held or
    // was offered.
    for (const auto &entry : log.entries()) {
        for (const char *secret : {"s3cr3t-value", "echo-secret", "other-secret", "olddefault"})
            QVERIFY2(!entry.text.contains(secret), qPrintable(entry.text));
    }
    // Both traces have to be there with the name of the field, or finding no secret in the log
    // would prove nothing.
    QVERIFY(log.contains(INTERNALS, " ignoring setValue pw to "));
    QVERIFY(log.contains(INTERNALS, "  resetting pw: "));
}

void TestMediator::nullWidgetIsReported()
{
    MediatorTestModel model;
    CountingMediator mediator(nullptr, &model);
    MessageRecorder log;
    mediator.addUiElementForField("text", nullptr);
    QVERIFY(log.contains(ERROR, "addUiElementForField text called with NULL-widget!"));
    // The null widget was not stored: the result is the -1 of a mediator without widgets.
    QCOMPARE(mediator.updateCompleteUI(), -1);
    mediator.adjustWidget("text", nullptr);
    QVERIFY(log.contains(ERROR, "adjustWidget: text called with NULL-Object"));
}

// ------------------------------------------------------------ restrictions

void TestMediator::restrictionKeepsBoolValue()
{
    // The key is the model's name, an underscore and the field. The restriction's false must win
    // over the user's tick, in the model and in the box alike.
    MediatorTestModel model;
    // Declared before the mediator, which is given its address, so that it is destroyed after it.
    MediatorTestModel restriction("Restriction");
    restriction.addBoolField("TestModel_flag", false);
    CountingMediator mediator(nullptr, &model);
    QCheckBox box;
    box.setObjectName("box");
    mediator.addUiElementForField("flag", &box);
    mediator.setCheckAgainst(&restriction);
    box.setChecked(true);
    QVERIFY(!model.getBool("flag"));
    QVERIFY(!box.isChecked());
}

// Setting the restriction copies value and bounds at once: 5 in 0 to 100 becomes 120 in 100 to
// 200. From then on a write through the mediator falls back to 120.
void TestMediator::restrictionRangeResetsEveryWrite()
{
    MediatorTestModel model;
    MediatorTestModel restriction("Restriction");
    restriction.addRangeField("TestModel_count", 120, 100, 200, 1);
    CountingMediator mediator(nullptr, &model);
    QSpinBox spin;
    spin.setObjectName("spin");
    mediator.addUiElementForField("count", &spin);
    mediator.setCheckAgainst(&restriction);
    QCOMPARE(model.getInt("count"), 120);
    QCOMPARE(model.getMinimum("count"), 100.0);
    QCOMPARE(model.getMaximum("count"), 200.0);

    MessageRecorder log;
    // 150 lies within 100 to 200 and is reset all the same, while 250 lies outside. The values end
    // alike, so the log messages tell the two cases apart.
    mediator.setValue("count", 150);
    QCOMPARE(model.getInt("count"), 120);
    QVERIFY(log.contains(INTERNALS, " resetting count since m_checkAgainst is not NULL!"));
    mediator.setValue("count", 250);
    QCOMPARE(model.getInt("count"), 120);
    QVERIFY(log.contains(INTERNALS, " resetting count since value is invalid!"));
}

void TestMediator::restrictionCopiesListElementsAndSkipsText()
{
    MediatorTestModel model;
    MediatorTestModel restriction("Restriction");
    // The value y differs from the first element b on purpose. The model's own a is not in the new
    // list, so it falls back to b, which shows that the elements are copied and the value is not.
    restriction.addListField("TestModel_choice", "y", {"b", "y"});
    restriction.addStringField("TestModel_text", "restricted");
    CountingMediator mediator(nullptr, &model);
    QComboBox combo;
    QLineEdit edit;
    mediator.addUiElementForField("choice", &combo);
    mediator.addUiElementForField("text", &edit);
    MessageRecorder log;
    mediator.setCheckAgainst(&restriction);
    QCOMPARE(model.getElements("choice"), QStringList({"b", "y"}));
    QCOMPARE(model.getString("choice"), QStringLiteral("b")); // the source's value is not copied
    QCOMPARE(combo.count(), 2);
    QCOMPARE(model.getString("text"), QStringLiteral("start"));
    QVERIFY(log.contains(ERROR, "skipped Field -> text"));
    // For a list field a value is valid when the restriction's elements contain it, so y passes
    // although the model now holds b.
    QVERIFY(mediator.isValidValue("choice", "y"));
    QVERIFY(!mediator.isValidValue("choice", "a"));
}

// Taking the restriction away does not bring back the former 5. What ends is the checking: 5000
// counts as valid, and 150 is no longer reset to 120.
void TestMediator::clearingRestrictionKeepsValues()
{
    MediatorTestModel model;
    MediatorTestModel restriction("Restriction");
    restriction.addRangeField("TestModel_count", 120, 100, 200, 1);
    CountingMediator mediator(nullptr, &model);
    QSpinBox spin;
    spin.setObjectName("spin");
    mediator.addUiElementForField("count", &spin);
    mediator.setCheckAgainst(&restriction);
    mediator.setCheckAgainst(nullptr);
    QCOMPARE(model.getInt("count"), 120);
    QVERIFY(mediator.isValidValue("count", 5000));
    mediator.setValue("count", 150);
    QCOMPARE(model.getInt("count"), 150);
}

// A value can also reach the model past the mediator. The refresh that follows must notice that 90
// is outside 20 to 40 and put back 30, with a single changed signal for both steps.
void TestMediator::restrictionRecheckReplacesInvalidChange()
{
    MediatorTestModel model;
    MediatorTestModel restriction("Restriction");
    restriction.addRangeField("TestModel_count", 30, 20, 40, 1);
    CountingMediator mediator(nullptr, &model);
    QSpinBox spin;
    spin.setObjectName("spin");
    mediator.addUiElementForField("count", &spin);
    mediator.setCheckAgainst(&restriction);
    // Widens the bounds copied from the restriction, so that 90 is stopped by the check against
    // the restriction and not by the model's own maximum of 40.
    model.setMinimum("count", 0);
    model.setMaximum("count", 100);
    QSignalSpy changed(&model, &VidraxModel::changed);
    model.setValue("count", 90); // a service or another area, not the mediator
    QCOMPARE(model.getInt("count"), 30);
    QCOMPARE(spin.value(), 30);
    QCOMPARE(changed.count(), 1);
}

// A model named FilteringModel takes the value from the key without a prefix, so 70 arrives from
// plain count. The name alone decides this, as the class is the same as in the other tests.
void TestMediator::filteringModelCopiesUnprefixedField()
{
    MediatorTestModel model("FilteringModel");
    MediatorTestModel restriction("Restriction");
    restriction.addRangeField("count", 70, 60, 80, 1);
    CountingMediator mediator(nullptr, &model);
    QSpinBox spin;
    spin.setObjectName("spin");
    mediator.addUiElementForField("count", &spin);
    mediator.setCheckAgainst(&restriction);
    QCOMPARE(model.getInt("count"), 70);
    // The validity check still looks for the prefixed key, which is missing.
    QVERIFY(mediator.isValidValue("count", 5));
}

// Saves three values, changes them and loads them back. Each spied widget may change just once, as
// a passing intermediate value would raise a second signal.
void TestMediator::loadModelRefreshesOnce()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("TestModel.xml");
    MediatorTestModel model;
    CountingMediator mediator(nullptr, &model);
    QLineEdit edit;
    QSpinBox spin;
    QComboBox combo;
    mediator.addUiElementForField("text", &edit);
    mediator.addUiElementForField("count", &spin);
    mediator.addUiElementForField("choice", &combo);
    model.setValue("text", QString("saved"));
    model.setValue("count", 33);
    model.setValue("choice", QString("b"));
    QVERIFY(mediator.saveModel(path));

    model.setValue("text", QString("other"));
    model.setValue("count", 1);
    model.setValue("choice", QString("c"));
    // The spies start after the values were changed, so they see the load alone.
    QSignalSpy editRefreshed(&edit, &QLineEdit::textChanged);
    QSignalSpy spinRefreshed(&spin, QOverload<int>::of(&QSpinBox::valueChanged));
    QCOMPARE(mediator.loadModel(path, false, true), 0);
    QCOMPARE(editRefreshed.count(), 1);
    QCOMPARE(spinRefreshed.count(), 1);
    QCOMPARE(edit.text(), QStringLiteral("saved"));
    QCOMPARE(spin.value(), 33);
    QCOMPARE(combo.currentText(), QStringLiteral("b"));
    // Loaded with these arguments, the file's values also become the defaults: count was built
    // with 5 and now has the default 33.
    QCOMPARE(model.getDefault("count").toString(), QStringLiteral("33"));
}

void TestMediator::loadModelErrors()
{
    QTemporaryDir dir;
    MediatorTestModel model;
    CountingMediator mediator(nullptr, &model);
    QLineEdit edit;
    mediator.addUiElementForField("text", &edit);
    // A missing file is told apart by its own code.
    QCOMPARE(mediator.loadModel(dir.filePath("missing.xml"), false, false), int(ModelXml::NoFile));

    const QString profile = dir.filePath("profile.xml");
    QFile file(profile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A readable profile with an entry for another model only. That is no error: the load returns
    // 0 and must not refresh any widget.
    file.write("<VidraxGlobalProfile><VidraxModel name=\"Other\"/></VidraxGlobalProfile>");
    // Closing writes the buffered text out before loadModel opens the same path.
    file.close();
    // Set back so that the count covers the next load alone.
    mediator.calls = 0;
    QCOMPARE(mediator.loadModel(profile, false, false), 0);
    QCOMPARE(mediator.calls, 0);

    ModelGuiMediator orphan(nullptr, nullptr);
    QCOMPARE(orphan.loadModel(profile, false, false), -1);
}

void TestMediator::saveModelFailureKeepsOldFile()
{
    QTemporaryDir dir;
    MediatorTestModel model;
    ModelGuiMediator mediator(nullptr, &model);
    QVERIFY(!mediator.saveModel(dir.filePath("no/such/folder/x.xml")));
    const QString path = dir.filePath("x.xml");
    QVERIFY(mediator.saveModel(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    // The same QFile is opened again at the end, and opening fails on a file that is still open.
    file.close();
    QVERIFY(content.contains("name=\"TestModel\""));

    // A model that cannot build its element leaves the file alone.
    MediatorTestModel nameless(QString{});
    ModelGuiMediator namelessMediator(nullptr, &nameless);
    // The save must fail before the existing file is opened for writing, since its content is
    // compared with the earlier one below.
    QVERIFY(!namelessMediator.saveModel(path));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), content);
}

void TestMediator::resetFields()
{
    // A group maps a label to field names. The blanks around rate are there to show that names are
    // trimmed before the field is looked up.
    avisynthModelCombis.insert("Test - Group", {"count", " rate "});
    MediatorTestModel model;
    // Defaults other than the built-in 5 and 2.5 show that the reset uses the default in force: 70
    // goes to 9, and 8.0 to 1.5.
    model.set("count", "default", 9);
    model.set("rate", "default", 1.5);
    model.setValue("count", 70);
    model.setValue("rate", 8.0);
    ModelGuiMediator mediator(nullptr, &model);
    mediator.resetFields("Test - Group");
    QCOMPARE(model.getInt("count"), 9);
    QCOMPARE(model.getDouble("rate"), 1.5);

    MessageRecorder log;
    // An unknown group has no fields, so the trace lists none and count keeps the 9 from the first
    // reset.
    mediator.resetFields("Unknown");
    QVERIFY(log.contains(INTERNALS, " fields to reset:\r\n "));
    QCOMPARE(model.getInt("count"), 9);
    avisynthModelCombis.remove("Test - Group");
}

// One row for each kind of field, with the text of the value from MediatorTestModel's constructor.
// The two must be changed together.
void TestMediator::resetBeforeAnyDefaultsFile_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("builtIn");
    QTest::newRow("flag") << "flag" << "false";
    QTest::newRow("text") << "text" << "start";
    QTest::newRow("range") << "count" << "5";
    QTest::newRow("double range") << "rate" << "2.5";
    QTest::newRow("list") << "choice" << "a";
}

// Before a defaults file was read, a reset gives each field the value the
// model built it with.
void TestMediator::resetBeforeAnyDefaultsFile()
{
    QFETCH(QString, field);
    QFETCH(QString, builtIn);
    avisynthModelCombis.insert("Test - All", {"flag", "text", "count", "rate", "choice"});
    MediatorTestModel model;
    // Each value differs from the built-in one, or a reset that did nothing would pass as well.
    // Every row resets all five fields but checks its own, so a failure names the kind of field.
    model.setValue("flag", true);
    model.setValue("text", QString("changed"));
    model.setValue("count", 70);
    model.setValue("rate", 8.0);
    model.setValue("choice", QString("c"));
    ModelGuiMediator mediator(nullptr, &model);
    mediator.resetFields("Test - All");
    QCOMPARE(model.getValue(field).toString(), builtIn);
    avisynthModelCombis.remove("Test - All");
}

// The filter group of the deblocking page, reset on a model no defaults
// file has touched: its flags hold their table values, never an empty text.
void TestMediator::filterGroupResetBeforeAnyDefaultsFile()
{
    // Unlike the tests above, this one inserts no group of its own but reads one from the table
    // after loadResources.
    loadResources();
    FilteringModel model(nullptr, false);
    const QStringList fields = avisynthModelCombis.value("Deblock - Unblock");
    // Makes sure the group is there, since an empty list would skip both loops and leave the reset
    // untested.
    QCOMPARE(fields, (QStringList{"unblockChroma", "unblockPhoto", "unblockCartoon"}));
    QHash<QString, QString> built;
    for (const QString &field : fields) {
        // The built value is noted before the flag is turned over. Turning it over makes sure that
        // the reset has something to change in every field.
        built.insert(field, model.getValue(field).toString());
        model.setValue(field, !model.getBool(field));
    }
    ModelGuiMediator mediator(nullptr, &model);
    mediator.resetFields("Deblock - Unblock");
    for (const QString &field : fields)
        QCOMPARE(model.getValue(field).toString(), built.value(field));
    // Comparing with the noted values would also succeed if both were empty. These two lines pin
    // down one flag built as true and one built as false.
    QCOMPARE(built.value("unblockChroma"), QStringLiteral("true"));
    QCOMPARE(built.value("unblockPhoto"), QStringLiteral("false"));
}

// Widgets need a QApplication, which this macro creates before it runs the slots. The moc file
// included below serves the three classes here that carry Q_OBJECT.
QTEST_MAIN(TestMediator)
#include "tst_mediator.moc"
