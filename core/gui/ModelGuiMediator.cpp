/*
 * Moves values between one settings model and its bound widgets. A user's edit arrives in a
 * one-argument slot, which finds the field through the sender's object name; writeEdited passes it
 * to the matching setValue, and mayWrite decides whether the model gets it. On the way back the
 * model's changed signal runs handleModelChanges, which calls adjustWidget for the bound widgets.
 * Three flags steer this: m_updating drops writes that a refresh provokes, m_loading holds
 * refreshes back until a load is done, and m_applyingRestrictions suspends the restriction check
 * while setCheckAgainst copies. Widgets have to be bound before a refresh, since an empty mapping
 * counts as an error.
 */
#include "core/gui/ModelGuiMediator.h"
#include "core/gui/ButtonIcons.h"

#include "core/gui/MyHeader.h"
#include "core/gui/VdxListWidget.h"
#include "core/gui/VdxMultiCheckComboBox.h"
#include "core/helpers/TextFiles.h"
#include "core/helpers/TextHelpers.h"
#include "core/helpers/TimeTexts.h"
#include "core/messaging/Messaging.h"
#include "core/model/ModelXml.h"
#include "core/model/VidraxModel.h"
#include "core/tables/ResourceTables.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDomDocument>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QTimeEdit>
#include <QTreeWidget>

namespace {

// Joins several entries in one text field. Split at it, "a ### b" gives the entries "a" and "b";
// the blanks belong to the separator, so "a###b" stays a single entry.
const QString listSeparator = QStringLiteral(" ### ");
const QString valueProperty = QStringLiteral("value");
const QString timeFormat = QStringLiteral("hh:mm:ss");

// The popup list of a bound box has no margins. A style sheet makes a box
// build its popup list at once, and the window holds hundreds of boxes: the
// sheet is set when a box is first pressed, before its list opens. It is the
// list's own: a sheet on the box would draw the box with the sheet's style,
// of another size, and move the fields beside it.
class PopupListSheet : public QObject
{
public:
    // The filter is a child of the box, so it goes away with a box that is never pressed.
    static void attach(QComboBox *combo)
    {
        // Once per box: its fields are adjusted again and again.
        static const char attached[] = "popupListSheetAttached";
        if (combo->property(attached).toBool())
            return;
        // The mark stays on the box after the filter has removed itself, so a later refresh does
        // not install a second one.
        combo->setProperty(attached, true);
        combo->installEventFilter(new PopupListSheet(combo));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Key presses count as well, because the list can also be opened from the keyboard,
        // without a mouse press.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress) {
            auto *combo = static_cast<QComboBox *>(watched);
            combo->removeEventFilter(this);
            combo->view()->setStyleSheet(sheet());
            // This object is still running its own eventFilter here, so it may not be deleted at
            // once; the event loop deletes it later.
            deleteLater();
        }
        // False lets the event go on to the box, which then opens its list with the sheet already
        // set.
        return false;
    }

private:
    explicit PopupListSheet(QComboBox *combo)
        : QObject(combo)
    {
    }

    static QString sheet()
    {
        return QStringLiteral("QAbstractItemView { margin-top: 0px; margin-bottom: 0px; padding-bottom: 0px;}");
    }
};

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// A menu bar bound to a list field offers one action per element.
void followElements(QMenuBar *menuBar, QStringList elements)
{
    // Sorting sets the order in which missing entries are appended. Actions that are kept stay
    // where they are in the bar, along with whatever is connected to them.
    elements.sort(Qt::CaseSensitive);
    QStringList present;
    const QList<QAction *> actions = menuBar->actions();
    for (QAction *action : actions) {
        if (elements.contains(action->text())) {
            present.append(action->text());
            continue;
        }
        menuBar->removeAction(action);
        // An action that belongs to another object is taken off the bar but left alive for its
        // owner. The bar's own actions are deleted later rather than now, as one of them may be
        // the cause of this very call.
        if (action->parent() == menuBar)
            action->deleteLater();
    }
    for (const QString &element : qAsConst(elements))
        if (!present.contains(element))
            menuBar->addAction(element);
}

// A tree widget bound to a text field: "+-+" shows and hides columns by
// position, "2|0|1" orders the logical columns by visual position.
void followColumns(QTreeWidget *tree, const QString &text)
{
    QHeaderView *header = tree->header();
    // The star lets an empty text match too, so an empty field changes no column. Without that, it
    // would reach the ordering part as a single entry, read as 0, and move column 0 to the front.
    static const QRegularExpression visibility(QStringLiteral("^[-,+]*$"));
    if (visibility.match(text).hasMatch()) {
        auto *own = qobject_cast<MyHeader *>(header);
        for (int i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c == QLatin1Char(','))
                continue;
            const bool hide = c == QLatin1Char('-');
            if (own)
                hide ? own->hideColumn(i) : own->showColumn(i);
            else
                header->setSectionHidden(i, hide);
        }
        return;
    }
    const QStringList parts = text.split(QLatin1Char('|'));
    for (int j = 0; j < parts.size(); ++j) {
        const int logical = parts.at(j).toInt();
        // The present position is looked up anew for each entry, because an earlier move shifts
        // the other columns. With "1|2|0" and the order 0,1,2, the first move gives 1,0,2; column
        // 2 is then found at position 2 and moved to 1, which gives 1,2,0.
        header->moveSection(header->visualIndex(logical), j);
    }
}

} // namespace

ModelGuiMediator::ModelGuiMediator(QObject *parent, VidraxModel *model)
    : QObject(parent)
    , m_model(model)
{
    // A null model is accepted: the mediator then reads neutral values, writes nothing and
    // receives no notices.
    if (m_model) {
        // SIGNAL and SLOT signatures are matched as text at run time. If one of them changes in
        // the model or here, the code still compiles, and the connection fails only when it is
        // made.
        checkedConnect(m_model, SIGNAL(changed(const VidraxModel *, const QSet<QString> &)), this,
                       SLOT(handleModelChanges(const VidraxModel *, const QSet<QString> &)));
        checkedConnect(m_model, SIGNAL(updateCompleteUI()), this, SLOT(updateCompleteUI()));
    }
    setObjectName(QStringLiteral("ModelGuiMediator"));
}

// Models and widgets are held as plain pointers and are not deleted here. A bound widget has to
// live for as long as refreshes of its field can arrive.
ModelGuiMediator::~ModelGuiMediator() = default;

void ModelGuiMediator::handleTrigger(const QString &actionText, const QString &tabName)
{
    sendMessage(INTERNALS, objectName() + QLatin1String(" ignoring: ") + tabName + QLatin1String(" -> ") + actionText);
}

// ----------------------------------------------------------------- binding

void ModelGuiMediator::addUiElementForField(const QString &field, QObject *widget)
{
    if (!widget) {
        sendMessage(ERROR, MessageText(tr("addUiElementForField %1 called with NULL-widget!")).arg(field));
        return;
    }
    // One field may have several widgets: insert adds an entry beside the existing ones, and a
    // refresh then sets each of them.
    m_mapping.insert(field, widget);
    connectWidget(field, widget);
}

// Picks the change signal by widget class and pairs it with the slot of the same argument type, so
// the value reaches the model through the matching setValue overload.
void ModelGuiMediator::connectWidget(const QString &field, QObject *widget)
{
    const char *signal = nullptr;
    const char *slot = nullptr;
    // The more specific class is asked first, because a cast to QComboBox accepts subclasses too
    // and would choose the signal of the single current entry.
    if (qobject_cast<VdxMultiCheckComboBox *>(widget)) {
        signal = SIGNAL(checkedChanged(QString));
        slot = SLOT(setValue(QString));
    } else if (qobject_cast<QComboBox *>(widget)) {
        signal = SIGNAL(currentIndexChanged(QString));
        slot = SLOT(setValue(QString));
    } else if (qobject_cast<QGroupBox *>(widget) || qobject_cast<QCheckBox *>(widget)) {
        signal = SIGNAL(toggled(bool));
        slot = SLOT(setValue(bool));
    } else if (qobject_cast<QDoubleSpinBox *>(widget)) {
        signal = SIGNAL(valueChanged(double));
        slot = SLOT(setValue(double));
    } else if (qobject_cast<QSpinBox *>(widget)) {
        signal = SIGNAL(valueChanged(int));
        slot = SLOT(setValue(int));
    }
    if (!signal) {
        sendMessage(INTERNALS, QStringLiteral("adjusting widget"), field);
        if (qobject_cast<QSlider *>(widget)) {
            signal = SIGNAL(valueChanged(int));
            slot = SLOT(setValue(int));
        } else if (qobject_cast<VdxListWidget *>(widget)) {
            signal = SIGNAL(textChanged(QString));
            slot = SLOT(setValue(QString));
        } else if (qobject_cast<QListWidget *>(widget)) {
            signal = SIGNAL(currentTextChanged(QString));
            slot = SLOT(setValue(QString));
        } else if (qobject_cast<QLineEdit *>(widget)) {
            // This signal comes when editing ends, not with each typed character, and carries no
            // text. The slot therefore reads the text from the line edit itself.
            signal = SIGNAL(editingFinished());
            slot = SLOT(setTextFromLineEdit());
        } else if (qobject_cast<QRadioButton *>(widget)) {
            signal = SIGNAL(toggled(bool));
            slot = SLOT(setValue(bool));
        }
    }
    if (!signal)
        return; // output only: the model sets it, the user cannot write through it
    checkedConnect(widget, signal, this, slot);
    // The name is read at this moment, so a widget needs its final object name before it is bound.
    // After a later rename senderField would find no field for it.
    m_fieldByWidget.insert(widget->objectName(), field);
}

void ModelGuiMediator::addSkippedField(const QString &field)
{
    if (m_skippedFields.contains(field))
        return;
    m_skippedFields.append(field);
    // With widgets bound, replace overwrites the newest entry; with none, it adds one. The field
    // thus stays among the mapping's keys, and setCheckAgainst still applies restrictions to it,
    // while refreshes stop at the skip list before they reach the null. Connections made earlier
    // remain, so its widgets still write into the model.
    m_mapping.replace(field, nullptr);
}

void ModelGuiMediator::excludeFields(const QStringList &fields)
{
    if (m_model)
        m_model->addExcludedFields(fields);
}

// ----------------------------------------------------------------- writing

QString ModelGuiMediator::traceText(const QString &field, const QVariant &value) const
{
    return m_model ? m_model->traceText(field, value) : value.toString();
}

// True means the caller may write the value as it is. On false the write is already dealt with:
// dropped during a refresh, or replaced by the restriction's own setting.
bool ModelGuiMediator::mayWrite(const QString &field, const QVariant &value)
{
    if (!m_model)
        return false;
    // Setting a widget makes it emit its change signal, which arrives here like a user's edit.
    // Letting it through would write half-refreshed states into the model, such as the first entry
    // of a combo box that is just being refilled.
    if (m_updating) {
        sendMessage(INTERNALS, QLatin1String(" ignoring setValue ") + field + QLatin1String(" to ")
                                   + traceText(field, value) + QLatin1String(", while updating."));
        sendMessage(INTERNALS, QStringLiteral(" current value"), traceText(field, m_model->getString(field)));
        return false;
    }
    if (!isValidValue(field, value)) {
        sendMessage(INTERNALS, QLatin1String(" resetting ") + field + QLatin1String(" since ")
                                   + QLatin1String("value is invalid!"));
        // applyModelField writes straight to the model and does not come back through mayWrite, so
        // this cannot recurse. The refresh has to come after it, to show the value that now holds.
        applyModelField(field, m_checkAgainst);
        refreshField(field);
        return false;
    }
    if (m_checkAgainst) {
        // While a restriction is in force no value is taken unchanged.
        sendMessage(INTERNALS, QLatin1String(" resetting ") + field + QLatin1String(" since ")
                                   + QLatin1String("m_checkAgainst is not NULL!"));
        applyModelField(field, m_checkAgainst);
        refreshField(field);
        return false;
    }
    return true;
}

void ModelGuiMediator::refreshField(const QString &field)
{
    // A refused write leaves the model as it was and so sends no change
    // notice; the widget the user edited must still show the model's value.
    if (m_updating || m_skippedFields.contains(field))
        return;
    // The guard is needed here for the same reason as in handleModelChanges: adjustWidget does not
    // set it.
    m_updating = true;
    const QList<QObject *> widgets = m_mapping.values(field);
    for (QObject *widget : widgets)
        if (widget)
            adjustWidget(field, widget);
    m_updating = false;
}

void ModelGuiMediator::setValue(const QString &field, int value)
{
    if (mayWrite(field, QVariant(value)))
        m_model->setValue(field, value);
}

void ModelGuiMediator::setValue(const QString &field, double value)
{
    if (mayWrite(field, QVariant(value)))
        m_model->setValue(field, value);
}

void ModelGuiMediator::setValue(const QString &field, const QString &value)
{
    if (mayWrite(field, QVariant(value)))
        m_model->setValue(field, value);
}

void ModelGuiMediator::setValue(const QString &field, const char *value)
{
    // Reads the bytes as UTF-8 and hands over to the QString overload, which does the checks.
    setValue(field, QString::fromUtf8(value));
}

void ModelGuiMediator::setValue(const QString &field, bool value)
{
    if (mayWrite(field, QVariant(value)))
        m_model->setValue(field, value);
}

void ModelGuiMediator::setValue(const QString &field, const QVariant &value)
{
    // Traced before the checks, so a refused value shows up in the log too. The value then goes to
    // the model as text, whatever type the variant holds.
    sendMessage(INTERNALS, QLatin1String("setValue ") + field, traceText(field, value));
    if (mayWrite(field, value))
        m_model->setValue(field, value.toString());
}

void ModelGuiMediator::setEnabled(const QString &field, bool enabled)
{
    if (!m_model)
        return;
    if (m_updating) {
        sendMessage(INTERNALS, QLatin1String(" ignoring setEnabled ") + field + QLatin1String(" to ")
                                   + boolText(enabled) + QLatin1String(", while updating."));
        return;
    }
    m_model->setEnabled(field, enabled);
}

void ModelGuiMediator::setMinimum(const QString &field, int minimum)
{
    if (!m_model)
        return;
    if (m_updating) {
        sendMessage(INTERNALS, MessageText(tr("Ignoring setMinimum %1 to %2, while updating.")).arg(field).arg(minimum));
        sendMessage(INTERNALS, QStringLiteral("current value"), m_model->getInt(field));
        return;
    }
    // A limit is treated more mildly than a value: one that lies within the restriction is still
    // written. With a restriction of 10 to 20, a minimum of 12 goes through, while a minimum of 5
    // makes applyModelField put back 10 to 20 and the restriction's value.
    if (m_checkAgainst && !isValidValue(field, QVariant(minimum))) {
        applyModelField(field, m_checkAgainst);
        return;
    }
    m_model->setMinimum(field, minimum);
}

void ModelGuiMediator::setMaximum(const QString &field, int maximum)
{
    if (!m_model)
        return;
    if (m_updating) {
        sendMessage(INTERNALS, MessageText(tr("Ignoring setMaximum %1 to %2, while updating.")).arg(field).arg(maximum));
        return;
    }
    // Same rule as for the minimum: a limit outside the restriction is not cut to fit, the
    // restriction's whole setting is applied instead.
    if (m_checkAgainst && !isValidValue(field, QVariant(maximum))) {
        applyModelField(field, m_checkAgainst);
        return;
    }
    m_model->setMaximum(field, maximum);
}

void ModelGuiMediator::setElements(const QString &field, const QStringList &elements)
{
    if (m_model)
        m_model->setElements(field, elements);
}

QString ModelGuiMediator::senderField() const
{
    // sender() is null outside a slot called by a signal, so callers test it first. A widget name
    // that was never bound gives an empty field name.
    return m_fieldByWidget.value(sender()->objectName());
}

void ModelGuiMediator::setValue(int value)
{
    // The sender is the sole source of the field name, so a plain call that no signal started
    // writes nothing.
    if (sender())
        writeEdited(senderField(), value);
}

void ModelGuiMediator::setValue(bool value)
{
    if (sender())
        writeEdited(senderField(), value);
}

void ModelGuiMediator::setValue(double value)
{
    if (sender())
        writeEdited(senderField(), value);
}

void ModelGuiMediator::setValue(const QString &value)
{
    if (sender())
        writeEdited(senderField(), value);
}

void ModelGuiMediator::setTextFromLineEdit()
{
    auto *edit = qobject_cast<QLineEdit *>(sender());
    if (!edit)
        return;
    writeEdited(senderField(), edit->text());
}

// The type of the value selects the setValue overload: int, bool, double or QString. The
// definition can stay in this source file because the template is private and its callers are the
// slots above.
template <typename Value>
void ModelGuiMediator::writeEdited(const QString &field, const Value &value)
{
    // A write of the mediator's own refresh is no edit.
    const bool edited = !m_updating;
    setValue(field, value);
    // The decision rests on the guard alone. The hook therefore also runs when a restriction
    // replaced the user's value, and an override should read the field again rather than expect
    // the value that was entered.
    if (edited)
        widgetEdited(field);
}

// ----------------------------------------------------------------- reading

QVariant ModelGuiMediator::getValue(const QString &field) const
{
    // Without a model the readers return an empty or zero value, which a caller cannot tell from a
    // real one of the same kind.
    return m_model ? m_model->getValue(field) : QVariant();
}

QString ModelGuiMediator::getString(const QString &field) const
{
    return m_model ? m_model->getString(field) : QString();
}

int ModelGuiMediator::getInt(const QString &field) const
{
    return m_model ? m_model->getInt(field) : 0;
}

double ModelGuiMediator::getDouble(const QString &field) const
{
    return m_model ? m_model->getDouble(field) : 0.0;
}

bool ModelGuiMediator::getBool(const QString &field) const
{
    return m_model ? m_model->getBool(field) : false;
}

double ModelGuiMediator::getMaximum(const QString &field) const
{
    return m_model ? m_model->getMaximum(field) : 0.0;
}

bool ModelGuiMediator::isEnabled(const QString &field) const
{
    return m_model ? m_model->isEnabled(field) : false;
}

QStringList ModelGuiMediator::getElements(const QString &field) const
{
    return m_model ? m_model->getElements(field) : QStringList();
}

// -------------------------------------------------------- model to widgets

int ModelGuiMediator::handleModelChanges(const VidraxModel *model, const QSet<QString> &changes)
{
    if (m_loading)
        return 0; // the load refreshes the widgets once at its end
    if (!model) {
        sendMessage(ERROR, MessageText(tr("%1 handleModelChanges called with a model which is NULL !")).arg(objectName()));
        return -1;
    }
    sendMessage(INTERNALS, QLatin1String(">>>>>>>>>>>>>>> Gui handling model changes ") + model->objectName()
                               + QLatin1String(" Start<<<<<<<<<<<<<<<<"));
    if (changes.isEmpty()) {
        sendMessage(INTERNALS, QStringLiteral("No changes -> nothing to update,..."));
        sendMessage(INTERNALS, QLatin1String(">>>>>>>>>>>>>>> Updating ") + objectName()
                                   + QLatin1String(" End <<<<<<<<<<<<<<<<"));
        return 0;
    }
    const QString endTrace = QLatin1String(">>>>>>>>>>>>>>> ") + tr("Updating %1 End").arg(objectName())
                             + QLatin1String("<<<<<<<<<<<<<<<<");
    // Raised before the first widget is touched and lowered on both ways out below. If it stayed
    // set, later edits by the user would be dropped as echoes of a refresh.
    m_updating = true;
    if (m_mapping.isEmpty()) {
        sendMessage(ERROR, MessageText(tr("%1: Can't do anything! Mapping is empty!")).arg(objectName()));
        m_updating = false;
        sendMessage(INTERNALS, endTrace);
        return -1;
    }
    for (const QString &field : changes) {
        // Not done while setCheckAgainst is copying: applyModelField sets minimum, maximum and
        // value one after the other, and a notice in between would test a field that is only
        // partly set. The check stands before the skip test, so fields that are not shown obey the
        // restriction as well.
        if (m_checkAgainst && !m_applyingRestrictions && m_model && !isValidValue(field, m_model->getValue(field))) {
            // Replaced without a change notice of its own; the refresh below
            // shows the replacement.
            m_model->doSet(field, valueProperty,
                           m_checkAgainst->getValue(model->objectName() + QLatin1Char('_') + field));
        }
        if (!m_skippedFields.isEmpty() && m_skippedFields.contains(field)) {
            sendMessage(INTERNALS, QStringLiteral("Skipping"), field);
            continue;
        }
        const QList<QObject *> widgets = m_mapping.values(field); // most recently bound first
        for (QObject *widget : widgets)
            adjustWidget(field, widget);
    }
    m_updating = false;
    sendMessage(INTERNALS, endTrace);
    return 0;
}

int ModelGuiMediator::updateCompleteUI()
{
    if (!m_model) {
        sendMessage(ERROR, MessageText(tr("%1 updateCompleteUI called while m_model is NULL !")).arg(objectName()));
        return -1;
    }
    if (m_mapping.isEmpty())
        return -1;
    // A field with several widgets has several entries, but is needed once here, as
    // handleModelChanges looks up all its widgets itself.
    const QList<QString> fields = m_mapping.uniqueKeys();
    return handleModelChanges(m_model, QSet<QString>(fields.begin(), fields.end()));
}

// Picks the way to show a field by widget class. Branches that return set the enabled state
// themselves or with their content; the others fall through to the last line. The guard m_updating
// is not set here: a caller that has not raised it would see the widget's change signals written
// back into the model.
void ModelGuiMediator::adjustWidget(const QString &field, QObject *object)
{
    sendMessage(INTERNALS, QStringLiteral("adjusting widget"), field);
    if (!object) {
        sendMessage(ERROR, MessageText(tr("adjustWidget: %1 called with NULL-Object")).arg(field));
        return;
    }
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget || !m_model)
        return;
    const bool enabled = m_model->isEnabled(field);
    const QString typ = m_model->getTyp(field);

    if (auto *timeEdit = qobject_cast<QTimeEdit *>(widget)) {
        // The limits go in before the time, because the editor cuts a time to the range it has at
        // that moment. The helper's text has to fit timeFormat, otherwise fromString yields an
        // invalid time.
        timeEdit->setMinimumTime(QTime::fromString(secondsToTimeString(m_model->getMinimum(field)), timeFormat));
        timeEdit->setMaximumTime(QTime::fromString(secondsToTimeString(m_model->getMaximum(field)), timeFormat));
        timeEdit->setTime(QTime::fromString(toTimeString(m_model->getString(field)), timeFormat));
    } else if (auto *stack = qobject_cast<QStackedWidget *>(widget)) {
        stack->setCurrentIndex(m_model->getInt(field));
    } else if (auto *checkBox = qobject_cast<QCheckBox *>(widget)) {
        checkBox->setChecked(m_model->getBool(field));
    } else if (auto *multi = qobject_cast<VdxMultiCheckComboBox *>(widget)) {
        multi->setCurrentIndex(0);
        multi->setItems(m_model->getString(field).split(listSeparator));
        multi->setEnabled(enabled);
        multi->view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        return;
    } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        // clear and addItems both change the current index and so emit signals. The first added
        // entry becomes current for a moment, until the model's index is set.
        combo->clear();
        combo->addItems(m_model->getElements(field));
        combo->setCurrentIndex(m_model->getCurrentIndex(field));
        combo->setEnabled(enabled);
        PopupListSheet::attach(combo);
        return;
    } else if (auto *doubleSpin = qobject_cast<QDoubleSpinBox *>(widget)) {
        // Limits before value: a spin box forces a value into its present range. If that were
        // still 0 to 10 while the field now allows 0 to 50, a value of 30 set first would end up
        // as 10.
        doubleSpin->setMinimum(m_model->getMinimum(field));
        doubleSpin->setMaximum(m_model->getMaximum(field));
        doubleSpin->setSingleStep(m_model->getStepping(field));
        doubleSpin->setValue(m_model->getDouble(field));
        doubleSpin->setEnabled(enabled);
        // With tracking off, typing 25 reports 25 once the entry is finished. Otherwise the 2
        // would already be written into the model and could set off its rules.
        doubleSpin->setKeyboardTracking(false);
        doubleSpin->setAccelerated(true);
        return;
    } else if (auto *spin = qobject_cast<QSpinBox *>(widget)) {
        spin->setMinimum(int(m_model->getMinimum(field)));
        spin->setMaximum(int(m_model->getMaximum(field)));
        spin->setSingleStep(int(m_model->getStepping(field)));
        spin->setValue(m_model->getInt(field));
        spin->setEnabled(enabled);
        spin->setKeyboardTracking(false);
        spin->setAccelerated(true);
        return;
    } else if (auto *group = qobject_cast<QGroupBox *>(widget)) {
        group->setEnabled(enabled);
        // A group box without a check mark bound to a field shows the enabled state alone; so does
        // one whose field is not a BoolField.
        if (group->isCheckable() && typ == QLatin1String("BoolField"))
            group->setChecked(m_model->getBool(field));
        return;
    } else if (qobject_cast<QPushButton *>(widget)) {
        // enabled state only
    } else if (auto *radio = qobject_cast<QRadioButton *>(widget)) {
        if (typ == QLatin1String("Field"))
            radio->setText(m_model->getString(field));
        else if (typ == QLatin1String("BoolField"))
            radio->setChecked(m_model->getBool(field));
    } else if (auto *slider = qobject_cast<QSlider *>(widget)) {
        // The maximum first, so a value that grows with it is not cut.
        slider->setMaximum(int(m_model->getMaximum(field)));
        slider->setValue(m_model->getInt(field));
    } else if (auto *label = qobject_cast<QLabel *>(widget)) {
        if (typ == QLatin1String("Field")) {
            const QString text = m_model->getString(field);
            text.isEmpty() ? label->clear() : label->setText(text);
        }
    } else if (auto *lcd = qobject_cast<QLCDNumber *>(widget)) {
        lcd->display(m_model->getString(field));
    } else if (auto *list = qobject_cast<QListWidget *>(widget)) {
        list->clear();
        const QString text = m_model->getString(field);
        // Splitting an empty text gives one empty entry, not none, so without this test the list
        // would show a blank row.
        if (!text.trimmed().isEmpty()) {
            list->addItems(text.split(listSeparator));
            list->setCurrentRow(m_model->getCurrentIndex(field));
        }
    } else if (auto *browser = qobject_cast<QTextBrowser *>(widget)) {
        const QString text = m_model->getString(field);
        text.isEmpty() ? browser->clear() : browser->setText(text);
    } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        const QString text = m_model->getString(field);
        text.isEmpty() ? edit->clear() : edit->setText(text);
    } else if (auto *menuBar = qobject_cast<QMenuBar *>(widget)) {
        menuBar->setEnabled(enabled);
        if (typ == QLatin1String("ListField"))
            followElements(menuBar, m_model->getElements(field));
        return;
    } else if (auto *tree = qobject_cast<QTreeWidget *>(widget)) {
        tree->setEnabled(enabled);
        if (typ == QLatin1String("Field"))
            followColumns(tree, m_model->getString(field));
        return;
    }
    widget->setEnabled(enabled);
}

void ModelGuiMediator::setButtonIcon(QAbstractButton *button, const QIcon &icon, double widthFactor,
                                     double heightFactor)
{
    if (!button)
        return;
    // The text the button was made with, kept so that it shows again
    // whenever there is no image to show instead.
    const char *const textProperty = "vidraxButtonText";
    // Stored on the first call only. Once an icon is set the text is empty, and storing it again
    // would lose the caption.
    if (!button->property(textProperty).isValid())
        button->setProperty(textProperty, button->text());
    if (!ButtonIcons::showsImage(icon)) {
        // A button that shows no icon is left alone, so a size set elsewhere survives. Otherwise
        // the fixed size is lifted through both limits, since setFixedSize had set minimum and
        // maximum alike.
        if (!button->icon().isNull()) {
            button->setIcon(QIcon());
            button->setText(button->property(textProperty).toString());
            button->setMinimumSize(0, 0);
            button->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        }
        return;
    }
    // Has to happen before the text is cleared, as the caption is then the only hint of what the
    // button does. An existing tool tip is kept.
    if (button->toolTip().trimmed().isEmpty())
        button->setToolTip(button->text().trimmed());
    const QFont font = button->font();
    // A font set in pixels reports a point size of -1, hence the second formula. A 10 point font
    // gives a base of 30; with both factors 1 and an icon of 64 by 32 the ratio is 2, and the
    // button becomes 60 by 30.
    const int base = font.pointSize() < 0 ? 2 * font.pixelSize() : 3 * font.pointSize();
    const QSize actual = icon.actualSize(button->size());
    const double ratio = actual.height() > 0 ? double(actual.width()) / actual.height() : 1.0;
    button->setFixedSize(int(base * widthFactor * ratio), int(base * heightFactor));
    button->setIcon(icon);
    button->setText(QString());
    // Asked again because the button has its new size now. In the example the icon fits as 60 by
    // 30 and is drawn at 48 by 24, which leaves a rim of the button around it.
    const QSize fitted = icon.actualSize(button->size());
    button->setIconSize(QSize(qRound(fitted.width() * 0.8), qRound(fitted.height() * 0.8)));
}

// ------------------------------------------------------------ restrictions

QString ModelGuiMediator::restrictionKey(const QString &field) const
{
    return (m_model ? m_model->objectName() : QString()) + QLatin1Char('_') + field;
}

// Tests a value against the restriction model. No restriction model, no entry for the field, or a
// type not handled below means that the value is valid.
bool ModelGuiMediator::isValidValue(const QString &field, const QVariant &value) const
{
    const QString key = restrictionKey(field);
    if (!m_checkAgainst || !m_checkAgainst->hasField(key))
        return true;
    const QString typ = m_checkAgainst->getTyp(key);
    // A restricted bool has a single valid value, the one the restriction holds.
    if (typ == QLatin1String("BoolField"))
        return value.toBool() == m_checkAgainst->getBool(key);
    if (typ == QLatin1String("DoubleRangeField") || typ == QLatin1String("RangeField")) {
        // Both limits belong to the range: with 0 to 10, 10 is valid and 10.5 is not. A text that
        // is no number converts to 0 and is judged as 0.
        const double number = value.toDouble();
        return number >= m_checkAgainst->getMinimum(key) && number <= m_checkAgainst->getMaximum(key);
    }
    // The entry has to match exactly, including upper and lower case.
    if (typ == QLatin1String("ListField"))
        return m_checkAgainst->getElements(key).contains(value.toString());
    return true;
}

// Copies one field's setting from the source into the mediated model, past mayWrite. What is
// copied depends on the type of the source's field, not on that of the target.
void ModelGuiMediator::applyModelField(const QString &field, VidraxModel *source)
{
    if (!source) {
        sendMessage(INTERNALS, QStringLiteral(" model is NULL -> nothing to do"));
        return;
    }
    if (!m_model)
        return;
    // The filtering model's restrictions carry its own field names.
    const QString key = m_model->objectName() == QLatin1String("FilteringModel") ? field : restrictionKey(field);
    if (!source->hasField(key)) {
        sendMessage(INTERNALS, QLatin1String(" ") + m_model->objectName() + QLatin1String(" has no field ") + field
                                   + QLatin1String(" -> nothing to do,.."));
        return;
    }
    const QString typ = source->getTyp(key);
    sendMessage(INTERNALS, QStringLiteral(" typ"), typ);
    if (typ == QLatin1String("BoolField")) {
        const bool value = source->getBool(key);
        sendMessage(INTERNALS, QStringLiteral(" saved value"), value);
        sendMessage(INTERNALS, QStringLiteral(" -> set value"), value);
        m_model->setValue(field, value);
    } else if (typ == QLatin1String("DoubleRangeField") || typ == QLatin1String("RangeField")) {
        // Range first, value last, so the value meets the limits it belongs to. Limits that are
        // already equal are not set again.
        const double minimum = source->getMinimum(key);
        sendMessage(INTERNALS, QStringLiteral(" saved minimum value"), minimum);
        if (m_model->getMinimum(field) != minimum) {
            sendMessage(INTERNALS, QStringLiteral(" -> set minimum"), minimum);
            m_model->setMinimum(field, minimum);
        }
        const double maximum = source->getMaximum(key);
        sendMessage(INTERNALS, QStringLiteral(" saved maximum value"), maximum);
        if (m_model->getMaximum(field) != maximum) {
            sendMessage(INTERNALS, QStringLiteral(" -> set maximum"), maximum);
            m_model->setMaximum(field, maximum);
        }
        const double value = source->getDouble(key);
        sendMessage(INTERNALS, QStringLiteral(" -> set value"), value);
        m_model->setValue(field, value);
    } else if (typ == QLatin1String("ListField")) {
        const QStringList elements = source->getElements(key);
        sendMessage(INTERNALS, QStringLiteral(" saved elements"), elements);
        if (m_model->getElements(field) != elements) {
            sendMessage(INTERNALS, QStringLiteral(" -> set elements"), elements);
            m_model->setElements(field, elements);
        }
        // Only the elements are copied; the field's own choice follows them.
        const QString current = m_model->getString(field);
        sendMessage(INTERNALS, QStringLiteral(" -> set value"), traceText(field, current));
        m_model->setValue(field, current);
    } else {
        if (typ == QLatin1String("Field"))
            sendMessage(INTERNALS, QLatin1String("skipped ") + typ + QLatin1String(" -> ") + field);
        sendMessage(ERROR, MessageText(tr("skipped %1 -> %2")).arg(typ, field));
    }
}

void ModelGuiMediator::setCheckAgainst(VidraxModel *model)
{
    m_checkAgainst = model;
    // Null lifts the restriction for later writes; values that were replaced while it was in force
    // are not brought back.
    if (!model)
        return;
    // Each copy below can send a change notice; the flag keeps handleModelChanges from correcting
    // fields while they are being copied.
    m_applyingRestrictions = true;
    // Once per binding, so a field bound to two widgets is copied twice.
    const QList<QString> fields = m_mapping.keys();
    for (const QString &field : fields)
        applyModelField(field, model);
    m_applyingRestrictions = false;
}

// ------------------------------------------------- loading, saving, resets

int ModelGuiMediator::loadModel(const QString &path, bool updateOnMismatch, bool setDefaults)
{
    if (!m_model) {
        sendMessage(ERROR, tr("loadModel called while m_model is NULL !"));
        return -1;
    }
    QElapsedTimer timer;
    timer.start();
    const QString absolute = relativeToAbsolutePath(path);
    sendMessage(INFO, QLatin1String("     loading ") + absolute);
    sendMessage(INFO, QStringLiteral("      update on mismatch"), updateOnMismatch);
    sendMessage(INFO, QStringLiteral("      setting defaults"), setDefaults);
    // Filling the model can send many change notices. While this is set, handleModelChanges
    // ignores them, so widgets do not show a half-loaded model.
    m_loading = true;
    const int result = m_model->fromXml(absolute, updateOnMismatch, setDefaults);
    if (result != ModelXml::Applied) {
        m_loading = false;
        sendMessage(INTERNALS, QLatin1String("Loading model from ") + absolute + QLatin1String(" caused error"),
                    result);
        // A profile that does not contain this model is no failure, so callers that test for an
        // error code can go on.
        return result == ModelXml::NotInProfile ? 0 : result;
    }
    sendMessage(INFO, QStringLiteral("       loading to model finished after"), timer.elapsed() / 1000.0);
    timer.restart();
    // Must be cleared before the refresh, which ends in handleModelChanges: with the flag still
    // set that would return 0 at once, and the widgets would keep the old values.
    m_loading = false;
    const int refreshed = updateCompleteUI();
    sendMessage(INFO, QStringLiteral("       updating ui finished after"), timer.elapsed() / 1000.0);
    return refreshed;
}

bool ModelGuiMediator::saveModel(const QString &path)
{
    if (!m_model)
        return false;
    QDomDocument document;
    // A model element that could not be built must not replace a good file
    // with an empty one.
    if (m_model->toXml(QString(), document).isNull())
        return false;
    return saveXmlTo(document, relativeToAbsolutePath(path)) == 0;
}

void ModelGuiMediator::resetFields(const QString &group)
{
    const QStringList fields = avisynthModelCombis.value(group);
    sendMessage(INTERNALS, QStringLiteral(" fields to reset"), fields);
    // Names are trimmed because a field is found by its exact name, and a blank from the table
    // would make the lookup miss.
    for (const QString &field : fields)
        resetToDefault(field.trimmed());
}

void ModelGuiMediator::resetToDefault(const QString &field)
{
    if (!m_model)
        return;
    const QVariant value = m_model->getDefault(field);
    sendMessage(INTERNALS, QLatin1String("  resetting ") + field, traceText(field, value));
    // Goes through the checked setter, so a reset follows the same rules as an edit: during a
    // refresh it is dropped, and under a restriction the field gets the restriction's setting
    // instead of the default.
    setValue(field, value);
}
