#pragma once

#include <QString>
#include <QtGlobal>

#include <cmath>
#include <limits>
#include <type_traits>

// Numbers read from tool output and from files are untrusted: "nan", "inf",
// "1e309", "-1" or a count beyond 2^63 may stand where a frame count, a size
// or a rate is expected. Every conversion and product of such numbers goes
// through these functions, so that a value that does not fit is clamped or
// refused, and never becomes undefined behaviour.

// Truncation toward zero that stays defined for every double: a NaN or an
// infinite value (a division by a zero duration, frame rate or size) gives 0,
// a finite value beyond the target type is held at the type's limit.
template <typename Integer>
Integer truncateToward0(double value)
{
    static_assert(std::is_integral<Integer>::value, "an integer target");
    if (!std::isfinite(value))
        return 0;
    const double truncated = std::trunc(value);
    if (truncated >= static_cast<double>(std::numeric_limits<Integer>::max()))
        return std::numeric_limits<Integer>::max();
    if (truncated <= static_cast<double>(std::numeric_limits<Integer>::min()))
        return std::numeric_limits<Integer>::min();
    return static_cast<Integer>(truncated);
}

// The nearest whole number (halves away from zero), with the same rules for
// NaN, infinity and values beyond the type as truncateToward0.
template <typename Integer>
Integer roundClamped(double value)
{
    return truncateToward0<Integer>(std::isfinite(value) ? std::round(value) : value);
}

inline int toIntClamped(double value)
{
    return truncateToward0<int>(value);
}

inline qint64 toInt64Clamped(double value)
{
    return truncateToward0<qint64>(value);
}

// An integer of a wider type held at int's limits.
inline int toIntClamped(qint64 value)
{
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// A finite value stays, NaN and infinities become fallback.
inline double finiteOr(double value, double fallback)
{
    return std::isfinite(value) ? value : fallback;
}

// a * b and a + b into result; false (result untouched) when the exact
// value does not fit the type.
template <typename Integer>
bool checkedMultiply(Integer a, Integer b, Integer *result)
{
    Integer product;
    if (__builtin_mul_overflow(a, b, &product))
        return false;
    *result = product;
    return true;
}

template <typename Integer>
bool checkedAdd(Integer a, Integer b, Integer *result)
{
    Integer sum;
    if (__builtin_add_overflow(a, b, &sum))
        return false;
    *result = sum;
    return true;
}

// a + b held at the type's limits, for counters that add untrusted amounts.
template <typename Integer>
Integer addClamped(Integer a, Integer b)
{
    Integer sum;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    return b > 0 ? std::numeric_limits<Integer>::max() : std::numeric_limits<Integer>::min();
}

// A whole decimal number (optional sign, digits, surrounding blanks) that
// lies within [minimum, maximum]; false for anything else, "1e3", "2.5",
// "nan" and numbers beyond 64 bits included.
inline bool readWholeNumber(const QString &text, qint64 minimum, qint64 maximum, qint64 *value)
{
    bool ok = false;
    const qint64 number = text.trimmed().toLongLong(&ok, 10);
    if (!ok || number < minimum || number > maximum)
        return false;
    *value = number;
    return true;
}

// Whether the text is one or more ASCII digits and nothing else (no sign,
// no blanks): what goes into a tool's "<track>:<file>" as a track number.
inline bool isDigitsOnly(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// Whether the text (blanks around it aside) is a finite decimal number;
// "nan", "inf" and "1e309" are none.
inline bool isFiniteNumber(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value);
}

// A picture side or a count as tools print it: a whole number within
// 1..int's limit, so that later reading as int keeps it.
inline bool isPositiveInt(const QString &text)
{
    qint64 value = 0;
    return readWholeNumber(text, 1, std::numeric_limits<int>::max(), &value);
}

// A percentage from tool output: a finite number from 0 to 100, blanks and
// one trailing "%" allowed ("42", "4.4%", " 100 %"). Anything else, "-inf",
// "4294967296" and "FINISHED 12:00" included, is no progress: false, and
// *percent (when given) is left as it was.
inline bool readPercent(const QString &text, double *percent = nullptr)
{
    QString number = text.trimmed();
    if (number.endsWith(QLatin1Char('%')))
        number.chop(1);
    bool ok = false;
    const double value = number.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0 || value > 100)
        return false;
    if (percent)
        *percent = value;
    return true;
}

// The decimal number ("37", "37.5", "37.") that ends just before position,
// blanks between them skipped; empty when no digit ends there. One scan
// backwards over the number alone, so a long line costs no more than its
// length.
inline QString numberBefore(const QString &text, int position)
{
    int end = qBound(0, position, int(text.size()));
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    const auto isDigit = [&text](int at) {
        const ushort c = text.at(at).unicode();
        return c >= '0' && c <= '9';
    };
    int start = end;
    if (start > 1 && text.at(start - 1) == QLatin1Char('.') && isDigit(start - 2))
        --start;
    while (start > 0 && isDigit(start - 1))
        --start;
    const bool fraction = start > 1 && text.at(start - 1) == QLatin1Char('.') && isDigit(start - 2)
                          && text.at(end - 1) != QLatin1Char('.');
    if (fraction) {
        --start;
        while (start > 0 && isDigit(start - 1))
            --start;
    }
    if (start == end)
        return QString();
    return text.mid(start, end - start);
}
