/*
 * Turns a fixed number of values into one separated text and back. join passes each value through
 * the caller's encoder and split undoes that with fromEscapedValue; both refuse a count that
 * differs from the expected one.
 */
#include "core/helpers/DelimitedRecord.h"

#include "core/helpers/EscapedText.h"

namespace DelimitedRecord {

QStringList blank(int count)
{
    QStringList values;
    values.reserve(count);
    for (int i = 0; i < count; ++i)
        values << QString();
    return values;
}

QString join(const QStringList &values, int count, const QString &separator, const Encoder &encode)
{
    if (values.size() != count)
        return QString();
    QString record;
    for (int i = 0; i < values.size(); ++i) {
        if (i > 0)
            record += separator;
        record += encode(values.at(i));
    }
    // Not null, also for a record of empty values.
    return record.isNull() ? QStringLiteral("") : record;
}

QStringList split(const QString &record, int count, const QString &separator, int *damagedValue)
{
    if (damagedValue)
        *damagedValue = -1;
    // Empty parts must stay, since an empty value is a field of its own: with "," as separator
    // "a,,b" gives three parts, and dropping the middle one would fail the count below.
    const QStringList parts = record.split(separator, Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (parts.size() != count)
        return QStringList();
    QStringList values;
    values.reserve(count);
    for (int i = 0; i < parts.size(); ++i) {
        QString value;
        if (!fromEscapedValue(parts.at(i), &value)) {
            if (damagedValue)
                *damagedValue = i;
            return QStringList();
        }
        values << value;
    }
    return values;
}

} // namespace DelimitedRecord
