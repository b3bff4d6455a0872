/*
 * Keeps named fields and reads or changes them through their Qt properties, addressed by field and
 * property name. The typed getters all end in get, and the public setters in set. A write passes
 * through writeField, which compares the property before and after, notes the field in
 * m_pendingChanges and tells the registered services, whose own doSet calls add to the same set.
 * Only set and update then copy and empty that set and send it out once through announceChanges,
 * so a doSet outside of these two stays unannounced until a later update sends it or a later set
 * drops it.
 */
#include "core/model/VidraxModel.h"

#include "core/messaging/Messaging.h"
#include "core/model/VidraxModelService.h"

#include <QMetaProperty>

#include <cmath>
#include <limits>

namespace {

const QString valueProperty = QStringLiteral("value");
// Must equal the separator in VidraxField.cpp: the "elements" property joins with that one, and
// getElements splits with this one.
const QString listSeparator = QStringLiteral(" ### ");
const QString hiddenText = QStringLiteral("(hidden)");

// A QSet has no fixed order; sorting keeps the names in the trace comparable from one run to the
// next.
QStringList sortedNames(const QSet<QString> &names)
{
    QStringList list(names.begin(), names.end());
    list.sort(Qt::CaseSensitive);
    return list;
}

} // namespace

VidraxModel::VidraxModel(QObject *parent)
    : QObject(parent)
    , m_version(QStringLiteral("1"))
{
    // More than a label: a list field takes its parent's objectName as the translation context
    // when a written text is not among its elements.
    setObjectName(QStringLiteral("genericModel"));
    // The static initialiser runs once per process, however many models are built. Queued
    // connections need both argument types of the changed signal registered by name.
    static const bool registered = [] {
        qRegisterMetaType<const VidraxModel *>("const VidraxModel*");
        qRegisterMetaType<QSet<QString>>("QSet<QString>");
        return true;
    }();
    Q_UNUSED(registered)
}

VidraxModel::~VidraxModel() = default;

// ------------------------------------------------------------------ adding

template<typename Field> Field *VidraxModel::createField(const QString &name)
{
    // The model becomes the QObject parent and so owns the field. The dynamic property "name" is
    // what fieldName() reads; without it addField would file every field under an empty key.
    auto *created = new Field(this);
    created->setObjectName(name);
    created->setProperty("name", name);
    return created;
}

void VidraxModel::addStringField(const QString &name, const QString &value, bool enabled)
{
    auto *created = createField<VidraxField>(name);
    const bool ok = created->setValue(value);
    if (!ok)
        sendMessage(ERROR, MessageText(tr("something went wrong in addStringField for: %1")).arg(name));
    addField(created, enabled);
}

void VidraxModel::addBoolField(const QString &name, bool value, bool enabled)
{
    auto *created = createField<VidraxBoolField>(name);
    const bool ok = created->setValue(value);
    if (!ok)
        sendMessage(ERROR, MessageText(tr("something went wrong in addBoolField for: %1")).arg(name));
    addField(created, enabled);
}

void VidraxModel::addListField(const QString &name, const QString &value, const QStringList &elements,
                               bool enabled)
{
    auto *created = createField<VidraxListField>(name);
    bool ok = true;
    // The elements go in before the value, since a list field takes only values that name one of
    // its elements. With {"a", "b"} the field selects "a" by itself, and a blank value, which the
    // field would refuse, is skipped and leaves "a" selected.
    if (!elements.isEmpty())
        ok = created->setElements(elements) && ok;
    if (!value.trimmed().isEmpty())
        ok = created->setValue(value) && ok;
    if (!ok)
        sendMessage(ERROR, MessageText(tr("something went wrong in addListField for: %1")).arg(name));
    addField(created, enabled);
}

void VidraxModel::addRangeField(const QString &name, int value, int minimum, int maximum, int stepping,
                                bool enabled)
{
    auto *created = createField<VidraxRangeField>(name);
    // The limits come first because a new field has the range 0 to 0 and would refuse nearly any
    // value. For 5 to 10, setMinimum(5) lifts the maximum to 5 and stores "5", then setMaximum(10)
    // widens the range. The call stands left of "&& ok" so that it runs even after an earlier
    // failure. A refused value, such as 20 here, leaves "5" in the field, which addField then
    // makes the default.
    bool ok = created->setMinimum(minimum);
    ok = created->setMaximum(maximum) && ok;
    ok = created->setStepping(stepping) && ok;
    ok = created->setValue(value) && ok;
    if (!ok)
        sendMessage(ERROR, MessageText(tr("something went wrong in addRangeField for: %1")).arg(name));
    addField(created, enabled);
}

void VidraxModel::addDoubleRangeField(const QString &name, double value, double minimum, double maximum,
                                      double stepping, bool enabled)
{
    auto *created = createField<VidraxDoubleRangeField>(name);
    // The same order as in addRangeField, for the same reason. NaN fails both range comparisons of
    // the field and is refused.
    bool ok = created->setMinimum(minimum);
    ok = created->setMaximum(maximum) && ok;
    ok = created->setStepping(stepping) && ok;
    ok = created->setValue(value) && ok;
    if (!ok)
        sendMessage(ERROR, MessageText(tr("something went wrong in addDoubleRangeField for: %1")).arg(name));
    addField(created, enabled);
}

void VidraxModel::addToolPathField(const QString &name, const QString &value, bool enabled)
{
    auto *created = createField<VidraxToolPathField>(name);
    // A refused path is reported, but the field is still added, with an empty text as its value
    // and default, so later reads by name find it.
    if (!created->setValue(value))
        sendMessage(ERROR, MessageText(tr("something went wrong in addStringField for: %1")).arg(name));
    addField(created, enabled);
}

void VidraxModel::addField(VidraxField *created, bool enabled)
{
    created->setEnabled(enabled);
    // The value the field is built with is what a reset goes back to until a
    // defaults file names another; a file that could not be read never leaves
    // a reset with an empty text.
    created->setDefault(created->value());
    // This bypasses writeField: adding a field calls no service and announces nothing. A second
    // field of the same name takes the place of the first in the lookup, while the first one stays
    // a child of the model.
    m_fields.insert(created->fieldName(), created);
}

// ----------------------------------------------------------------- reading

VidraxField *VidraxModel::field(const QString &name) const
{
    return m_fields.value(name, nullptr);
}

bool VidraxModel::hasField(const QString &name) const
{
    return m_fields.contains(name);
}

QVariant VidraxModel::get(const QString &fieldName, const QString &property) const
{
    const VidraxField *found = field(fieldName);
    if (!found) {
        // The invalid QVariant makes the typed getters answer 0, false or an empty text. A
        // property the field lacks gives the same result, but without a message.
        sendMessage(ERROR, MessageText(tr("%1 get->found no field %2")).arg(objectName(), fieldName));
        return QVariant();
    }
    return found->property(property.toUtf8().constData());
}

QVariant VidraxModel::getValue(const QString &fieldName) const
{
    return get(fieldName, valueProperty);
}

QString VidraxModel::getString(const QString &fieldName) const
{
    const QString text = getValue(fieldName).toString().trimmed();
    // A text of blanks only comes back as a null string, so isNull() and isEmpty() agree for
    // callers.
    return text.isEmpty() ? QString() : text;
}

int VidraxModel::getInt(const QString &fieldName) const
{
    // Read as a double so that "3.7" gives 3; a direct conversion of that text to int would fail
    // and give 0. Text that is no number gives 0 as well.
    const double number = getValue(fieldName).toDouble();
    // Texts beyond the int range must not make the conversion undefined.
    if (std::isnan(number))
        return 0;
    // The bounds lie one past the int range because the cast truncates: 2147483647.9 still becomes
    // 2147483647, and -2147483648.5 becomes -2147483648.
    if (number >= 2147483648.0)
        return std::numeric_limits<int>::max();
    if (number <= -2147483649.0)
        return std::numeric_limits<int>::min();
    return int(number); // truncates toward zero
}

double VidraxModel::getDouble(const QString &fieldName) const
{
    return getValue(fieldName).toDouble();
}

bool VidraxModel::getBool(const QString &fieldName) const
{
    // The stored value is text, so Qt's rule for texts applies: empty, "0" and "false" in any case
    // are false, everything else is true.
    return getValue(fieldName).toBool();
}

QVariant VidraxModel::getDefault(const QString &fieldName) const
{
    return get(fieldName, QStringLiteral("default"));
}

QString VidraxModel::getTyp(const QString &fieldName) const
{
    return get(fieldName, QStringLiteral("typ")).toString();
}

bool VidraxModel::isEnabled(const QString &fieldName) const
{
    return get(fieldName, QStringLiteral("enabled")).toBool();
}

double VidraxModel::getMinimum(const QString &fieldName) const
{
    // Serves both range kinds, as a double holds every int exactly. A field without limits answers
    // 0, which looks the same as a real limit of 0.
    return get(fieldName, QStringLiteral("minimum")).toDouble();
}

double VidraxModel::getMaximum(const QString &fieldName) const
{
    return get(fieldName, QStringLiteral("maximum")).toDouble();
}

double VidraxModel::getStepping(const QString &fieldName) const
{
    return get(fieldName, QStringLiteral("stepping")).toDouble();
}

int VidraxModel::getCurrentIndex(const QString &fieldName) const
{
    return get(fieldName, QStringLiteral("currentIndex")).toInt();
}

QStringList VidraxModel::getElements(const QString &fieldName) const
{
    // Empty parts are kept so that positions agree with currentIndex: "a ###  ### b" gives "a", ""
    // and "b". A field without elements gives a list with one empty text, not an empty list.
    return get(fieldName, QStringLiteral("elements")).toString().split(listSeparator, Qt::KeepEmptyParts);
}

QStringList VidraxModel::fieldNames() const
{
    return m_fields.keys();
}

QStringList VidraxModel::fieldPropertyNames(const QString &fieldName) const
{
    const VidraxField *found = field(fieldName);
    if (!found) {
        sendMessage(INTERNALS, MessageText(tr("%1 fieldPropertyNames->found no field: %2")).arg(objectName(), fieldName));
        return QStringList();
    }
    const QMetaObject *meta = found->metaObject();
    QStringList names;
    // Base class properties have the lower indices, so starting at "value" skips QObject's
    // objectName and goes on to those of the field's kind, such as minimum, maximum and stepping.
    // The dynamic "name" is not among them.
    for (int i = meta->indexOfProperty("value"); i >= 0 && i < meta->propertyCount(); ++i)
        names << QString::fromLatin1(meta->property(i).name());
    return names;
}

// ----------------------------------------------------------------- writing

void VidraxModel::set(const QString &fieldName, const QString &property, const QVariant &value)
{
    set(fieldName, property, value, nullptr);
}

void VidraxModel::set(const QString &fieldName, const QString &property, const QVariant &value, QVariant *held)
{
    sendMessage(INTERNALS, objectName() + QLatin1String(" set ") + fieldName + QLatin1Char(' ') + property
                               + QLatin1String(" to ") + traceText(fieldName, value));
    sendMessage(INTERNALS, QStringLiteral(" clearing old changes"));
    // Names left by a doSet outside of set are dropped here. For the same reason a service should
    // write further fields of this model with doSet: a nested set would empty the names gathered
    // so far.
    m_pendingChanges.clear();
    if (!writeField(fieldName, property, value, held))
        sendMessage(INTERNALS, QStringLiteral("  -> couldn't set value"));
    if (m_pendingChanges.isEmpty()) {
        sendMessage(INTERNALS, QStringLiteral(" -> (set) no changes"));
        return;
    }
    sendMessage(INTERNALS, QStringLiteral(" copy, clear and emit changes"));
    const QSet<QString> changes = m_pendingChanges;
    m_pendingChanges.clear();
    sendMessage(INTERNALS, QLatin1String(" -> emitting ") + objectName() + QLatin1String(" changed fields"),
                sortedNames(changes));
    announceChanges(changes);
    sendMessage(INTERNALS, QStringLiteral(" finished events,.."));
}

void VidraxModel::setValue(const QString &fieldName, int value)
{
    set(fieldName, valueProperty, QVariant(value));
}

void VidraxModel::setValue(const QString &fieldName, double value)
{
    set(fieldName, valueProperty, QVariant(value));
}

void VidraxModel::setValue(const QString &fieldName, const QString &value)
{
    set(fieldName, valueProperty, QVariant(value.trimmed()));
}

// Without this overload a string literal would go to the bool overload, since C++ prefers the
// built-in pointer-to-bool conversion to building a QString.
void VidraxModel::setValue(const QString &fieldName, const char *value)
{
    setValue(fieldName, QString::fromUtf8(value));
}

void VidraxModel::setValue(const QString &fieldName, bool value)
{
    set(fieldName, valueProperty, QVariant(value));
}

void VidraxModel::setEnabled(const QString &fieldName, bool enabled)
{
    set(fieldName, QStringLiteral("enabled"), QVariant(enabled));
}

// A new limit can move the value too: with 0 to 10 and the value 2, a minimum of 5 makes the value
// 5. Services are told of "minimum" alone; the announced field name covers both.
void VidraxModel::setMinimum(const QString &fieldName, int minimum)
{
    set(fieldName, QStringLiteral("minimum"), QVariant(minimum));
}

void VidraxModel::setMinimum(const QString &fieldName, double minimum)
{
    set(fieldName, QStringLiteral("minimum"), QVariant(minimum));
}

void VidraxModel::setMaximum(const QString &fieldName, int maximum)
{
    set(fieldName, QStringLiteral("maximum"), QVariant(maximum));
}

void VidraxModel::setMaximum(const QString &fieldName, double maximum)
{
    set(fieldName, QStringLiteral("maximum"), QVariant(maximum));
}

void VidraxModel::setElements(const QString &fieldName, const QString &elements)
{
    set(fieldName, QStringLiteral("elements"), QVariant(elements));
}

// Joined first because the property reads as one text, and writeField compares what it reads with
// what is written. An element that contains the separator itself would arrive as two.
void VidraxModel::setElements(const QString &fieldName, const QStringList &elements)
{
    set(fieldName, QStringLiteral("elements"), QVariant(elements.join(listSeparator)));
}

bool VidraxModel::doSetValue(const QString &fieldName, const QVariant &value)
{
    return doSet(fieldName, valueProperty, value);
}

bool VidraxModel::doSetEnabled(const QString &fieldName, bool enabled)
{
    return doSet(fieldName, QStringLiteral("enabled"), QVariant(enabled));
}

// Neither clears nor announces: the name waits in m_pendingChanges for the set or update that is
// running around this call.
bool VidraxModel::doSet(const QString &fieldName, const QString &property, const QVariant &value)
{
    return writeField(fieldName, property, value, nullptr);
}

bool VidraxModel::writeField(const QString &fieldName, const QString &property, const QVariant &value,
                             QVariant *held)
{
    if (property.isEmpty()) {
        sendMessage(ERROR, MessageText(tr("%1 -> %2 doSet property to %3 for an empty property %2"))
                               .arg(objectName(), fieldName, traceText(fieldName, value)));
        return false;
    }
    VidraxField *target = field(fieldName);
    if (!target) {
        sendMessage(ERROR, MessageText(tr("%1 doSet->found no field: %2")).arg(objectName(), fieldName));
        return false;
    }
    const QByteArray propertyName = property.toUtf8();
    const QVariant before = target->property(propertyName.constData());
    // Filled from here on; after an empty property name or an unknown field the caller's variable
    // keeps its content.
    if (held)
        *held = before;
    // Stopping here also ends the circle when services derive two fields from each other, once the
    // values settle.
    if (before == value) {
        sendMessage(INTERNALS, fieldName + QLatin1String(" property already equals value(")
                                   + traceText(fieldName, value) + QLatin1String(") -> nothing to do,.."));
        return true;
    }
    // Only declared properties: QObject::setProperty would otherwise attach a
    // dynamic property to the field and still report a failure.
    const bool declared = target->metaObject()->indexOfProperty(propertyName.constData()) >= 0;
    if (!declared || !target->setProperty(propertyName.constData(), value)) {
        sendMessage(ERROR, MessageText(tr("Couldn't set property: %1 in %2 - %3 to %4"))
                               .arg(property, fieldName, objectName(), traceText(fieldName, value)));
        return false;
    }
    // A new default does not alter what the field holds now, so it is neither noted as a change
    // nor passed to the services.
    if (property == QLatin1String("default"))
        return true;
    // A value the field refused leaves the property as it was. That is not a
    // change: the services would otherwise derive other fields from a value
    // the field does not hold.
    const QVariant after = target->property(propertyName.constData());
    // setProperty drops the setter's bool result, so only a second read shows what happened. A
    // list of "a" and "b" holding "b" falls back to "a" when "x" is written: that counts as a
    // change, and held becomes "a". Had it held "a" already, the write would count as refused.
    if (held)
        *held = after;
    if (after == before) {
        sendMessage(INTERNALS, fieldName + QLatin1String(" refused value(") + traceText(fieldName, value)
                                   + QLatin1String(") -> nothing changed,.."));
        return false;
    }
    sendMessage(INTERNALS, QLatin1String(" adding ") + fieldName + QLatin1String(" to changedFields"));
    m_pendingChanges.insert(fieldName);
    // A list field that fell back to its first element holds something else
    // than what was written; the services see what it holds.
    const QVariant passed = (after == value) ? value : after;
    // The loop runs over a copy, so a handler may register a service without disturbing it; the
    // new one takes part from the next write on. Handlers may come back into writeField through
    // doSet. The passed value and held are settled before the loop and do not follow a handler
    // that rewrites this same field.
    const QVector<VidraxModelService *> services = m_services;
    for (VidraxModelService *service : services) {
        sendMessage(INTERNALS, QStringLiteral(" sending changes to"), service->name());
        service->handleFieldChange(this, fieldName, property, passed);
    }
    return true;
}

void VidraxModel::update(const VidraxModel *model, const QSet<QString> &changes)
{
    const QString sender = model ? model->objectName() : QString();
    sendMessage(INTERNALS, objectName() + QLatin1String(": handling updates from: ") + sender);
    if (changes.isEmpty()) {
        sendMessage(INTERNALS, QStringLiteral(" -> nothing to do: no changes"));
        return;
    }
    sendMessage(INTERNALS, QLatin1String("  ") + objectName() + QLatin1String(" calling doUpdate for ")
                               + sender + QLatin1String(" with"),
                sortedNames(changes));
    // doUpdate is expected to write with the doSet methods, whose names are collected and sent
    // below. Unlike set, nothing is cleared beforehand, so names still waiting from an earlier
    // doSet go out too.
    doUpdate(model, changes);
    if (m_pendingChanges.isEmpty()) {
        sendMessage(INTERNALS, QStringLiteral(" -> (update) no changes"));
        return;
    }
    // Announced once and then cleared: two models that follow each other
    // would otherwise pass the same stale names back and forth, and a slot
    // that calls set on this model would change the set the later slots get.
    const QSet<QString> announced = m_pendingChanges;
    m_pendingChanges.clear();
    announceChanges(announced);
}

// ------------------------------------------------------------------- other

void VidraxModel::registerService(VidraxModelService *service)
{
    // A service held twice would be called twice for each change. Services are called in the order
    // of registration.
    if (service && !m_services.contains(service))
        m_services.append(service);
}

void VidraxModel::addExcludedFields(const QStringList &names)
{
    // Adds: a model may keep a field out of its XML form itself, and its tabs
    // add further names later; a name already held is not added twice.
    for (const QString &name : names) {
        if (!m_excludedFields.contains(name))
            m_excludedFields.append(name);
    }
}

void VidraxModel::setFieldExcluded(const QString &name, bool excluded)
{
    if (excluded)
        addExcludedFields({name});
    else
        m_excludedFields.removeAll(name);
}

void VidraxModel::clear()
{
    // Only the lookup is emptied: the field objects remain children of the model and live until it
    // is destroyed. The excluded and secret names stay as well.
    m_fields.clear();
    m_pendingChanges.clear();
    m_services.clear();
}

void VidraxModel::addSecretFields(const QStringList &names)
{
    for (const QString &name : names) {
        if (!m_secretFields.contains(name))
            m_secretFields << name;
    }
}

QString VidraxModel::traceText(const QString &fieldName, const QVariant &value) const
{
    // set and writeField put values into their messages, errors included, only through this
    // method; a new message there has to do the same to keep a secret field's text out of the log.
    return isSecretField(fieldName) ? hiddenText : value.toString();
}

// Writes the text untrimmed, unlike the setValue overload for QString. The callback runs before
// this method returns, after set has announced the change, and gets false whether or not the field
// took the value.
void VidraxModel::takeSecretFromFile(const QString &fieldName, const QString &value, SecretStored done)
{
    set(fieldName, valueProperty, QVariant(value));
    if (done)
        done(false);
}

namespace {
// One counter for all models of the process. It is a plain int, so it counts correctly only while
// models announce from a single thread.
int deliveredChanges = 0;
} // namespace

int VidraxModel::changeDepth()
{
    return deliveredChanges;
}

void VidraxModel::announceChanges(const QSet<QString> &changes)
{
    // Directly connected slots run inside the emit and see the raised depth: 1 in a slot of one
    // model, 2 when that slot sets another model whose slots then run. Queued slots run later,
    // outside of this count.
    ++deliveredChanges;
    emit changed(this, changes);
    --deliveredChanges;
}
