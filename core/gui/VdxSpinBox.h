#pragma once

#include <QSpinBox>

// A spin box whose range changes can be observed, whose value can be set
// without notifying, and whose typed values must be multiples of the single
// step. The range and value operations hide the base spin box's: code that
// holds the widget as a VdxSpinBox, the form set-up included, goes through
// them.
class VdxSpinBox : public QSpinBox
{
    Q_OBJECT
public:
    explicit VdxSpinBox(QWidget *parent = nullptr);

    // Typed numbers that are no multiple of the single step (counted from 0)
    // are Intermediate.
    QValidator::State validate(QString &input, int &pos) const override;
    // An odd number is replaced by the current value.
    void fixup(QString &input) const override;

signals:
    // The range after a change made through the range operations below.
    void rangeChanged(int min, int max);

public slots:
    void setRange(int min, int max);
    void setMinimum(int min);
    void setMaximum(int max);
    // Sets the value without valueChanged; the caller's own signal blocking
    // stays as it was.
    void setValue(int val);

private:
    int typedNumber(const QString &text) const;
};
