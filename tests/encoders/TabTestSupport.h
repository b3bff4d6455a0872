/*
 * Reads and operates Qt widgets through one text form, so that a test can compare or enter a value
 * without knowing the widget's class. Both functions try one qobject_cast after another and act on
 * the first match; a stack or a label can be read but not entered.
 */
#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStringList>
#include <QWidget>

namespace TabTest {

// A widget's value as the user sees it, in the text form of model values.
inline QString shown(QObject *object)
{
    if (auto *button = qobject_cast<QAbstractButton *>(object); button && button->isCheckable())
        return button->isChecked() ? QStringLiteral("true") : QStringLiteral("false");
    if (auto *combo = qobject_cast<QComboBox *>(object))
        return combo->currentText();
    // Gives at most six significant digits and no trailing zeros: 18.0 reads "18", 23.976 reads
    // "23.976".
    if (auto *doubleSpin = qobject_cast<QDoubleSpinBox *>(object))
        return QString::number(doubleSpin->value());
    if (auto *spin = qobject_cast<QSpinBox *>(object))
        return QString::number(spin->value());
    if (auto *stack = qobject_cast<QStackedWidget *>(object))
        return QString::number(stack->currentIndex());
    if (auto *edit = qobject_cast<QLineEdit *>(object))
        return edit->text();
    if (auto *label = qobject_cast<QLabel *>(object))
        return label->text();
    return QString();
}

// Changes a widget as a user would; false when its kind takes no input or
// the value is not offered.
inline bool enter(QObject *object, const QString &value)
{
    if (auto *button = qobject_cast<QAbstractButton *>(object); button && button->isCheckable()) {
        // A click toggles, so it is sent only when the state differs; any text other than "true"
        // counts as false.
        if (button->isChecked() != (value == QLatin1String("true")))
            button->click();
        return true;
    }
    if (auto *combo = qobject_cast<QComboBox *>(object)) {
        const int index = combo->findText(value);
        // A text that is not in the list gives index -1, which clears the selection before false
        // is returned.
        combo->setCurrentIndex(index);
        return index >= 0;
    }
    if (auto *doubleSpin = qobject_cast<QDoubleSpinBox *>(object)) {
        doubleSpin->setValue(value.toDouble());
        return true;
    }
    if (auto *spin = qobject_cast<QSpinBox *>(object)) {
        spin->setValue(value.toInt());
        return true;
    }
    if (auto *edit = qobject_cast<QLineEdit *>(object)) {
        edit->setText(value);
        // setText does not emit editingFinished, so slots waiting for that signal need it sent by
        // hand.
        emit edit->editingFinished();
        return true;
    }
    return false;
}

} // namespace TabTest
