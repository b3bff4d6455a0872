#include "core/gui/VdxSpinBox.h"

#include <QSignalBlocker>

VdxSpinBox::VdxSpinBox(QWidget *parent)
    : QSpinBox(parent)
{
}

void VdxSpinBox::setRange(int min, int max)
{
    if (min == minimum() && max == maximum())
        return;
    QSpinBox::setRange(min, max);
    // Read back: with max below min the base keeps min as the only value.
    emit rangeChanged(minimum(), maximum());
}

void VdxSpinBox::setMinimum(int min)
{
    if (min == minimum())
        return;
    QSpinBox::setMinimum(min);
    emit rangeChanged(min, maximum());
}

void VdxSpinBox::setMaximum(int max)
{
    if (max == maximum())
        return;
    QSpinBox::setMaximum(max);
    emit rangeChanged(minimum(), max);
}

void VdxSpinBox::setValue(int val)
{
    const QSignalBlocker blocker(this);
    QSpinBox::setValue(val);
}

// The number of a typed text without the widget's prefix and suffix; 0 for a
// text that holds no plain decimal integer.
int VdxSpinBox::typedNumber(const QString &text) const
{
    QString number = text;
    if (!prefix().isEmpty() && number.startsWith(prefix()))
        number.remove(0, prefix().size());
    if (!suffix().isEmpty() && number.endsWith(suffix()))
        number.chop(suffix().size());
    bool ok = false;
    const int value = number.trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

QValidator::State VdxSpinBox::validate(QString &input, int &pos) const
{
    const QValidator::State state = QSpinBox::validate(input, pos);
    if (state != QValidator::Acceptable)
        return state;
    const int step = singleStep();
    // A step of 0 defines no multiples; nothing to refuse then.
    if (step == 0)
        return QValidator::Acceptable;
    return typedNumber(input) % step != 0 ? QValidator::Intermediate : QValidator::Acceptable;
}

void VdxSpinBox::fixup(QString &input) const
{
    QSpinBox::fixup(input);
    if (typedNumber(input) % 2 != 0)
        input = QString::number(value());
}
