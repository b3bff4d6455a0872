#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// A record of a fixed number of values joined by a separator, each value
// written through an encoder that keeps separators out of it (see
// EscapedText.h) and read back through fromEscapedValue. The queues of the
// settings areas store their entries in this form.
namespace DelimitedRecord {

using Encoder = std::function<QString(const QString &value)>;

// count empty values.
QStringList blank(int count);
// The record text; a null text when values does not hold exactly count values.
QString join(const QStringList &values, int count, const QString &separator, const Encoder &encode);
// The decoded values; empty when the text does not hold exactly count values
// (*damagedValue = -1) or a value is damaged (*damagedValue = its position).
QStringList split(const QString &record, int count, const QString &separator, int *damagedValue = nullptr);

} // namespace DelimitedRecord
