/*
 * Reads durations, numbers and section headings out of MediaInfo's text and rebuilds subtitle
 * records from a full report. The functions work on their arguments alone and share no state but
 * constant patterns and names, so they can be called in any order. A duration is tried as a clock
 * text first and handed to the unit reader after that. Failure shows in the result: -1 for a
 * clock, 0 for a duration, ok = false for a raw number.
 */
#include "input/analysers/MediaInfoText.h"

#include "core/helpers/TimeTexts.h"

#include <QRegularExpression>
#include <QStringList>
#include <QVector>

#include <cmath>

namespace MediaInfoText {

bool isClockText(const QString &text)
{
    // Zero counts: "00:00:00" is a clock text, as a failed reading gives -1.
    return clockSeconds(text) >= 0;
}

double clockSeconds(const QString &text)
{
    static const QRegularExpression clock(QStringLiteral("^(\\d+):(\\d{1,2}):(\\d{1,2})(\\.\\d+)?$"));
    const QRegularExpressionMatch match = clock.match(text.trimmed());
    if (!match.hasMatch())
        return -1;
    const int minutes = match.captured(2).toInt();
    const int seconds = match.captured(3).toInt();
    if (minutes > 59 || seconds > 59)
        return -1;
    // Hours are read as a double, so a long run of digits can't overflow an int. "1:02:03.5" gives
    // 3600 + 120 + 3 + 0.5 = 3723.5; without a fraction the last term is "0".
    const double value = match.captured(1).toDouble() * 3600 + minutes * 60 + seconds
                         + QString(QLatin1Char('0') + match.captured(4)).toDouble();
    return std::isfinite(value) ? value : -1;
}

// ok is written in each case and must not be null. Signs, exponents and "nan" fail the pattern.
double rawNumber(const QString &text, bool *ok)
{
    static const QRegularExpression number(QStringLiteral("^\\d+(\\.\\d+)?$"));
    const QString trimmed = text.trimmed();
    *ok = number.match(trimmed).hasMatch();
    return *ok ? trimmed.toDouble() : 0;
}

double durationSeconds(const QString &text)
{
    const double clock = clockSeconds(text);
    if (clock >= 0)
        return clock;
    const double seconds = mediaInfoDurationToSeconds(text);
    return seconds > 0 ? seconds : 0;
}

bool hasReportSection(const QString &output)
{
    static const QRegularExpression section(
        QStringLiteral("^\\s*(General|Video|Audio|Text|Menu|Image|Other)( #\\d+)?\\s*$"),
        QRegularExpression::MultilineOption);
    return section.match(output).hasMatch();
}

bool startsMenuSection(const QString &line)
{
    return line.startsWith(QLatin1String("Menu")) && !line.startsWith(QLatin1String("Menu ID"))
           && !line.startsWith(QLatin1String("Menus"));
}

QString textStreamRecords(const QString &fullReport)
{
    // The template's fields in its order, under their names in the report.
    static const QStringList names{QStringLiteral("Stream identifier"), QStringLiteral("Language"),
                                   QStringLiteral("ID"), QStringLiteral("StreamOrder"), QStringLiteral("Codec"),
                                   QStringLiteral("Codec ID"), QStringLiteral("Format")};
    static const QRegularExpression section(
        QStringLiteral("^\\s*(General|Video|Audio|Text|Menu|Image|Other)( #\\d+)?\\s*$"));
    QString records;
    QStringList fields;
    // Kept apart from the fields because a first value may be empty and still has to shut out the
    // lines after it.
    QVector<bool> seen;
    bool inText = false;
    const auto closeRecord = [&records, &fields, &inText] {
        if (inText)
            records += fields.join(QLatin1Char('%')) + QStringLiteral("###");
        inText = false;
    };
    for (QString line : fullReport.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (section.match(line).hasMatch()) {
            const QString heading = line.trimmed();
            // Must run before inText and the fields are overwritten, as it writes the section just
            // finished.
            closeRecord();
            inText = heading == QLatin1String("Text") || heading.startsWith(QLatin1String("Text #"));
            fields = QStringList();
            // A missing value keeps its place: with only language "en", ID "3" and format "UTF-8"
            // the record is "%en%3%%%%UTF-8###".
            for (int i = 0; i < names.size(); ++i)
                fields << QString();
            seen = QVector<bool>(names.size(), false);
            continue;
        }
        if (!inText)
            continue;
        int separator = line.indexOf(QLatin1String(" : "));
        int valueStart = separator + 3;
        if (separator < 0 && line.endsWith(QLatin1String(" :"))) {
            separator = line.size() - 2;
            valueStart = line.size();
        }
        if (separator < 0)
            continue;
        const int index = names.indexOf(line.left(separator).trimmed());
        if (index >= 0 && !seen.at(index)) {
            seen[index] = true;
            fields[index] = line.mid(valueStart);
        }
    }
    // No heading follows the last section, so its record is closed here.
    closeRecord();
    return records;
}

} // namespace MediaInfoText
