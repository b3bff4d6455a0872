#pragma once

// Checks that a widget registered with a model's mediator shows its field and
// writes back what the user does, for every kind of widget the mediator
// binds. The helpers report through QTest; the caller returns when
// QTest::currentTestFailed().

#include "core/model/VidraxModel.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QtTest>

#include <cmath>

namespace WidgetBinding {

// A value of the field's range other than the current one, as a spin box of
// that many decimals shows it; the current one when the range has no other.
inline double otherValue(const VidraxModel &model, const QString &field, int decimals)
{
    const double current = model.getDouble(field);
    const double factor = std::pow(10.0, decimals);
    for (double candidate : {model.getMaximum(field), model.getMinimum(field),
                             model.getMinimum(field) + model.getStepping(field)}) {
        const double shown = std::round(candidate * factor) / factor;
        if (shown >= model.getMinimum(field) && shown <= model.getMaximum(field)
            && !qFuzzyCompare(shown + 1, current + 1))
            return shown;
    }
    return current;
}

// An element of the field's choices other than the current one.
inline QString otherElement(const VidraxModel &model, const QString &field)
{
    const QStringList elements = model.getElements(field);
    for (const QString &element : elements) {
        if (element != model.getString(field))
            return element;
    }
    return model.getString(field);
}

inline QStringList itemTexts(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

inline QStringList actionTexts(const QMenuBar *menuBar)
{
    QStringList texts;
    for (QAction *action : menuBar->actions())
        texts << action->text();
    return texts;
}

// A field with fewer than two choices has nothing to switch to: its combo
// box lists exactly the field's choices, shows its value and follows its
// enabled state.
inline void verifySingleChoice(VidraxModel &model, QComboBox *combo, const QString &key)
{
    QVERIFY2(combo, qPrintable(key));
    for (QWidget *parent = combo->parentWidget(); parent; parent = parent->parentWidget())
        parent->setEnabled(true);
    model.setEnabled(key, true);
    model.setEnabled(key, false);
    QVERIFY(!combo->isEnabled());
    model.setEnabled(key, true);
    QVERIFY(combo->isEnabled());
    QCOMPARE(itemTexts(combo), model.getElements(key));
    if (combo->count() > 0)
        QCOMPARE(combo->currentText(), model.getString(key));
}

// The field's enabled state and value reach the widget, and the widget's
// edits reach the field; labels, buttons and containers only follow.
inline void verifyBothWays(VidraxModel &model, QWidget *widget, const QString &key)
{
    QVERIFY2(widget, qPrintable(key));
    const QString typ = model.getTyp(key);
    // Containers the form or other fields switch off would swallow the clicks.
    for (QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget())
        parent->setEnabled(true);

    // The enabled state follows the field, for every kind of widget. The
    // first write makes sure the second is a change.
    model.setEnabled(key, true);
    model.setEnabled(key, false);
    QVERIFY(!widget->isEnabled());
    model.setEnabled(key, true);
    QVERIFY(widget->isEnabled());
    const QString before = model.getString(key);

    if (auto *check = qobject_cast<QCheckBox *>(widget)) {
        const bool other = !model.getBool(key);
        model.setValue(key, other);
        QCOMPARE(check->isChecked(), other);
        check->click();
        QCOMPARE(model.getBool(key), !other);
    } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        QCOMPARE(itemTexts(combo), model.getElements(key));
        const QString other = otherElement(model, key);
        model.setValue(key, other);
        QCOMPARE(combo->currentText(), other);
        combo->setCurrentIndex(combo->findText(before));
        QCOMPARE(model.getString(key), before);
    } else if (auto *doubleSpin = qobject_cast<QDoubleSpinBox *>(widget)) {
        QCOMPARE(doubleSpin->minimum(), model.getMinimum(key));
        QCOMPARE(doubleSpin->maximum(), model.getMaximum(key));
        const double other = otherValue(model, key, doubleSpin->decimals());
        QVERIFY2(other != model.getDouble(key), "the field's range has only one value");
        model.setValue(key, other);
        QCOMPARE(doubleSpin->value(), other);
        doubleSpin->setValue(otherValue(model, key, doubleSpin->decimals()));
        QCOMPARE(model.getDouble(key), doubleSpin->value());
    } else if (auto *spin = qobject_cast<QSpinBox *>(widget)) {
        QCOMPARE(spin->minimum(), int(model.getMinimum(key)));
        QCOMPARE(spin->maximum(), int(model.getMaximum(key)));
        const int other = int(otherValue(model, key, 0));
        QVERIFY2(other != model.getInt(key), "the field's range has only one value");
        model.setValue(key, other);
        QCOMPARE(spin->value(), other);
        const int back = int(otherValue(model, key, 0));
        spin->setValue(back);
        QCOMPARE(model.getInt(key), back);
    } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        model.setValue(key, QString("/media/shown.png"));
        QCOMPARE(edit->text(), QString("/media/shown.png"));
        model.setValue(key, QString());
        QVERIFY(edit->text().isEmpty());
    } else if (auto *stack = qobject_cast<QStackedWidget *>(widget)) {
        const int last = qMin(stack->count() - 1, int(model.getMaximum(key)));
        const int other = model.getInt(key) == last ? 0 : last;
        model.setValue(key, other);
        QCOMPARE(stack->currentIndex(), other);
        // A page shown by other means writes nothing back.
        stack->setCurrentIndex(other == 0 ? last : 0);
        QCOMPARE(model.getInt(key), other);
    } else if (auto *label = qobject_cast<QLabel *>(widget)) {
        const QString text = label->text();
        if (typ == QLatin1String("Field")) {
            model.setValue(key, QString("shown <from> the model"));
            QCOMPARE(label->text(), QString("shown <from> the model"));
            model.setValue(key, before);
        }
        label->setText("typed");
        QVERIFY(model.getString(key) != QLatin1String("typed"));
        label->setText(text);
    } else if (auto *button = qobject_cast<QPushButton *>(widget)) {
        button->click();
        QCOMPARE(model.getString(key), before);
    } else if (auto *menuBar = qobject_cast<QMenuBar *>(widget)) {
        QStringList elements = model.getElements(key);
        elements.sort();
        QStringList shown = actionTexts(menuBar);
        shown.sort();
        QCOMPARE(shown, elements);
    } else if (widget->metaObject() == &QWidget::staticMetaObject
               || widget->metaObject() == &QFrame::staticMetaObject) {
        // A container disables everything it holds.
        model.setEnabled(key, false);
        for (QWidget *child : widget->findChildren<QWidget *>())
            QVERIFY2(!child->isEnabled(), qPrintable(child->objectName()));
        model.setEnabled(key, true);
    } else {
        QFAIL("a kind of widget the mediator does not bind");
    }
}

} // namespace WidgetBinding
