#pragma once
// Widget values as the user sees and enters them, in the text form of model
// values, for the tests that bind tabs to models.

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QString>
#include <QStringList>

// A widget's value as the user sees it, in the text form of model values.
inline QString shownValue(QObject *object)
{
    if (auto *slider = qobject_cast<QSlider *>(object))
        return QString::number(slider->value());
    if (auto *lcd = qobject_cast<QLCDNumber *>(object))
        return QString::number(lcd->intValue());
    if (auto *check = qobject_cast<QCheckBox *>(object))
        return check->isChecked() ? "true" : "false";
    if (auto *radio = qobject_cast<QRadioButton *>(object))
        return radio->isChecked() ? "true" : "false";
    if (auto *combo = qobject_cast<QComboBox *>(object))
        return combo->currentText();
    if (auto *doubleSpin = qobject_cast<QDoubleSpinBox *>(object))
        return doubleSpin->text();
    if (auto *spin = qobject_cast<QSpinBox *>(object))
        return QString::number(spin->value());
    if (auto *stack = qobject_cast<QStackedWidget *>(object))
        return QString::number(stack->currentIndex());
    if (auto *label = qobject_cast<QLabel *>(object))
        return label->text();
    if (auto *edit = qobject_cast<QLineEdit *>(object))
        return edit->text();
    if (auto *list = qobject_cast<QListWidget *>(object)) {
        QStringList rows;
        for (int row = 0; row < list->count(); ++row)
            rows << list->item(row)->text();
        return rows.join(" ### ");
    }
    return QString();
}

// Changes a widget as the user would; false when the kind is not handled
// or the value is not offered.
inline bool enterValue(QObject *object, const QString &value)
{
    if (auto *slider = qobject_cast<QSlider *>(object)) {
        slider->setValue(value.toInt());
        return true;
    }
    if (auto *check = qobject_cast<QCheckBox *>(object)) {
        if (check->isChecked() != (value == "true"))
            check->click();
        return true;
    }
    if (auto *radio = qobject_cast<QRadioButton *>(object)) {
        radio->click();
        return true;
    }
    if (auto *combo = qobject_cast<QComboBox *>(object)) {
        const int index = combo->findText(value);
        if (index < 0)
            return false;
        combo->setCurrentIndex(index);
        return true;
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
        emit edit->editingFinished();
        return true;
    }
    return false;
}

