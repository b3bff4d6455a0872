#include "core/helpers/TimeTexts.h"

#include "core/helpers/CheckedNumbers.h"

#include <QRegularExpression>
#include <QTime>

#include <cmath>

namespace {

const QString zeroTime = QStringLiteral("00:00:00");

// 0 gives "00", 1 to 9 get a leading "0", larger values are written as they
// are (so hours may have three or more digits).
QString twoDigits(qint64 value)
{
    if (value >= 0 && value < 10)
        return QLatin1Char('0') + QString::number(value);
    return QString::number(value);
}

QString clockText(qint64 hours, qint64 minutes, qint64 seconds)
{
    return twoDigits(hours) + QLatin1Char(':') + twoDigits(minutes) + QLatin1Char(':')
           + twoDigits(seconds);
}

struct ClockParts {
    qint64 hours = 0;
    qint64 minutes = 0;
    qint64 seconds = 0;
    double remainder = 0; // seconds left after hours and minutes were taken
};

// Hours and minutes are taken from the truncated value, seconds are cut off,
// never rounded; a negative value gives zero fields.
ClockParts splitSeconds(double x)
{
    ClockParts parts;
    if (x >= 3600)
        parts.hours = truncateToward0<qint64>(x) / 3600;
    x -= static_cast<double>(parts.hours) * 3600;
    if (x >= 60)
        parts.minutes = truncateToward0<qint64>(x) / 60;
    x -= static_cast<double>(parts.minutes) * 60;
    parts.seconds = x > 0 ? truncateToward0<qint64>(x) : 0;
    parts.remainder = x;
    return parts;
}

// Qt's clock parser, with the -1 fields of an invalid time kept so that an
// invalid text reads as -3661 (and -3661.001 with milliseconds).
double clockSeconds(const QString &text, const QString &format, bool withMilliseconds)
{
    const QTime time = format.isEmpty() ? QTime() : QTime::fromString(text, format);
    int hours = -1, minutes = -1, seconds = -1, milliseconds = -1;
    if (time.isValid()) {
        hours = time.hour();
        minutes = time.minute();
        seconds = time.second();
        milliseconds = time.msec();
    }
    double result = hours * 3600.0 + minutes * 60.0 + seconds;
    if (withMilliseconds)
        result += milliseconds / 1000.0;
    return result;
}

// The number in front of the first occurrence of unit, taken off the front of
// text; 0 when the unit does not occur or no number stands before it.
int takeUnitField(QString &text, const QString &unit)
{
    const int position = text.indexOf(unit);
    if (position < 0)
        return 0;
    const int value = text.left(position).trimmed().toInt();
    text = text.mid(position + unit.size()).trimmed();
    return value;
}

} // namespace

QString msToTimeString(int ms)
{
    if (ms < 0)
        return zeroTime;
    const int hours = ms / 3600000;
    ms -= hours * 3600000;
    const int minutes = ms / 60000;
    const int seconds = (ms % 60000) / 1000;
    const int milliseconds = ms % 60000 % 1000;
    return clockText(hours, minutes, seconds) + QLatin1Char('.')
           + QStringLiteral("%1").arg(milliseconds, 3, 10, QLatin1Char('0'));
}

QString secondsToTimeString(double x)
{
    if (x == 0 || !std::isfinite(x))
        return zeroTime;
    const ClockParts parts = splitSeconds(x);
    return clockText(parts.hours, parts.minutes, parts.seconds);
}

QString secondsToTimeStringMs(double x)
{
    if (x == 0 || !std::isfinite(x))
        return zeroTime;
    const ClockParts parts = splitSeconds(x);
    // The fraction is truncated as a floating-point value, so 1.001 s keeps
    // 0 ms; callers rely on the cut-off form.
    qint64 milliseconds
        = truncateToward0<qint64>((parts.remainder - static_cast<double>(parts.seconds)) * 1000);
    if (milliseconds < 0)
        milliseconds = 0;
    QString text = clockText(parts.hours, parts.minutes, parts.seconds);
    if (milliseconds == 0)
        return text + QStringLiteral(".000");
    text += QLatin1Char('.');
    if (milliseconds < 10)
        text += QStringLiteral("00");
    else if (milliseconds < 100)
        text += QLatin1Char('0');
    return text + QString::number(milliseconds);
}

QString toTimeString(const QString &text)
{
    if (text.isEmpty())
        return zeroTime;
    if (text.contains(QLatin1Char(':')))
        return text;
    return secondsToTimeString(text.toDouble());
}

double timeStringToSeconds(const QString &input)
{
    QString text = input.trimmed();
    if (!text.contains(QLatin1Char(':')))
        return finiteOr(text.toDouble(), 0); // "nan", "inf" and "1e309" are no time

    const int colons = text.count(QLatin1Char(':'));
    if (text.indexOf(QLatin1Char(':')) == 1)
        text.prepend(QLatin1Char('0'));

    const int dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        switch (colons) {
        case 1: return clockSeconds(text, QStringLiteral("mm:ss"), false);
        case 2: return clockSeconds(text, QStringLiteral("hh:mm:ss"), false);
        case 3: return clockSeconds(text, QStringLiteral("hh:mm:ss:zzz"), true);
        default: return clockSeconds(text, QString(), false);
        }
    }

    QString fractionFormat;
    switch (text.size() - dot - 1) {
    case 1:
        text += QStringLiteral("00"); // tenths
        fractionFormat = QStringLiteral(".zzz");
        break;
    case 2:
        text += QLatin1Char('0'); // hundredths
        fractionFormat = QStringLiteral(".zzz");
        break;
    case 3: fractionFormat = QStringLiteral(".zzz"); break;
    default: break;
    }
    QString timeFormat;
    if (colons == 1)
        timeFormat = QStringLiteral("mm:ss");
    else if (colons == 2)
        timeFormat = QStringLiteral("hh:mm:ss");
    else
        return 0;
    return clockSeconds(text, timeFormat + fractionFormat, true);
}

double mediaInfoDurationToSeconds(const QString &input)
{
    QString text = input.trimmed();
    if (text.isEmpty())
        return 0;
    // Today's MediaInfo writes minutes as "min" ("1 min 35 s", "1 h 30 min"),
    // older versions as "mn"; both read as one unit.
    static const QRegularExpression todaysMinutes(QStringLiteral("(\\d)\\s*min\\b"));
    text.replace(todaysMinutes, QStringLiteral("\\1 mn"));
    // A seconds field that ends the text has no blank after its "s"
    // ("2mn 3s", "45 s"); it still counts.
    static const QRegularExpression finalSeconds(QStringLiteral("^(\\d+)\\s*s$"));
    static const QRegularExpression endsWithSeconds(QStringLiteral("\\d\\s*s$"));
    const QString hourUnit = QStringLiteral("h");
    const QString minuteUnit = QStringLiteral("mn");
    const QString secondUnit = QStringLiteral("s ");
    const QString msUnit = QStringLiteral("ms");
    if (!text.contains(hourUnit) && !text.contains(minuteUnit) && !text.contains(secondUnit)
        && !text.contains(msUnit) && !endsWithSeconds.match(text).hasMatch())
        return timeStringToSeconds(text);

    const int hours = takeUnitField(text, hourUnit);
    const int minutes = takeUnitField(text, minuteUnit);
    int seconds = 0;
    if (text.contains(secondUnit)) {
        seconds = takeUnitField(text, secondUnit);
    } else {
        const QRegularExpressionMatch match = finalSeconds.match(text);
        if (match.hasMatch()) {
            seconds = match.captured(1).toInt();
            text.clear();
        }
    }
    const int milliseconds = takeUnitField(text, msUnit);
    return hours * 3600.0 + minutes * 60.0 + seconds + milliseconds / 1000.0;
}
