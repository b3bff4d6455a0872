/*
 * Builds, splits, filters and renumbers the chapter list, which is kept as one text rather than as
 * objects. entries takes the text apart and join puts it back; most other functions work on single
 * entries or on the list between those two steps. Fields are found by position and nothing is
 * escaped, so a name or time must be free of both separators before entry builds it in.
 * checkedStartTime and checkedChapterName see to that for text from outside.
 */
#include "chapters/ChapterList.h"

#include "core/CommandText.h"
#include "core/helpers/EscapedText.h"
#include "core/helpers/TimeTexts.h"
#include "core/messaging/Messaging.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>

namespace ChapterList {

namespace {
const QString &listSeparator()
{
    static const QString separator = CommandText::listSeparator();
    return separator;
}
const QString &fieldSeparator()
{
    static const QString separator = CommandText::fieldSeparator();
    return separator;
}
// A field past the end reads as an empty text instead of failing.
QString field(const QString &entry, int index)
{
    return entry.split(fieldSeparator()).value(index);
}
} // namespace

QStringList entries(const QString &text)
{
    return text.trimmed().split(listSeparator(), Qt::SkipEmptyParts);
}

QString join(const QStringList &list)
{
    return list.join(listSeparator());
}

QString sourceMarker(int source)
{
    return QStringLiteral("Source_") + QString::number(source);
}

bool belongsToSource(const QString &entry, const QString &marker)
{
    return entry.startsWith(marker + fieldSeparator()) || entry == marker;
}

QStringList entriesOfSource(const QStringList &list, const QString &marker)
{
    QStringList kept;
    for (const QString &entry : list) {
        if (belongsToSource(entry, marker))
            kept << entry;
    }
    return kept;
}

QString withoutSource(const QString &text, const QString &marker)
{
    QStringList kept;
    for (const QString &entry : entries(text)) {
        if (!belongsToSource(entry, marker))
            kept << entry;
    }
    return join(kept);
}

QString startOf(const QString &entry)
{
    return field(entry, 1);
}

QString nameOf(const QString &entry)
{
    return field(entry, 2);
}

QString entry(const QString &marker, const QString &time, const QString &name, const QString &input)
{
    QString start = time;
    if (!start.contains(QLatin1Char('.')))
        start += QStringLiteral(".000");
    return QStringList{marker, start, name, input}.join(fieldSeparator());
}

QString entryForSource(int source, const QString &time, const QString &name, const QString &input)
{
    return entry(sourceMarker(source), time, name, input);
}

QString chapterWord()
{
    return QCoreApplication::translate("VdxChapterTab", "Chapter");
}

QString entryAtSeconds(int source, double seconds, int index, const QString &input)
{
    return entryForSource(source, secondsToTimeStringMs(seconds),
                          chapterWord() + QLatin1Char(' ') + QString::number(index + 1), input);
}

// The list must be in start order. With starts at 0, 300 and 600 seconds, 450 gives 2, 700 gives 3
// and 300 gives -1. The comparison is exact, so a start one millisecond off counts as a different
// place.
int findChapterPosition(const QStringList &list, double seconds)
{
    for (int i = 0; i < list.size(); ++i) {
        const double start = timeStringToSeconds(startOf(list.at(i)));
        if (start == seconds)
            return -1;
        if (seconds < start)
            return i;
    }
    return list.size();
}

double chapterInterval(const QStringList &list)
{
    if (list.isEmpty())
        return 0;
    const double first = timeStringToSeconds(startOf(list.constFirst()));
    if (list.size() == 1)
        return first;
    return timeStringToSeconds(startOf(list.at(1))) - first;
}

QStringList adjustChapters(const QStringList &items, int first, int last)
{
    if (items.isEmpty())
        return items;
    sendMessage(CHAPTERS, QStringLiteral("adjustChapters for ") + QString::number(first) + QLatin1Char('-')
                              + QString::number(last));
    QStringList adjusted;
    // Guards the at(first - 1) below. last may lie past the end, since the loop also stops at the
    // last item.
    if (last < 1 || first < 1 || first > items.size())
        return adjusted;
    // In these items the time is field 0, not field 1 as in a list entry. With starts at 0, 300,
    // 600 and 900 seconds, chapters 2 to 3 have the offset 300 and come out at 0 and 300.
    const double offset = timeStringToSeconds(field(items.at(first - 1), 0));
    for (int i = first; i <= last && i <= items.size(); ++i) {
        const QString &item = items.at(i - 1);
        adjusted << secondsToTimeStringMs(timeStringToSeconds(field(item, 0)) - offset) + fieldSeparator()
                + field(item, 1);
    }
    return adjusted;
}

QStringList adjustChapterNames(const QStringList &list)
{
    const QString word = chapterWord();
    QStringList named;
    named.reserve(list.size());
    for (int i = 0; i < list.size(); ++i) {
        QStringList parts = list.at(i).split(fieldSeparator());
        // The number is the place in the list passed in, whatever the source: with the word
        // "Chapter", an entry named "chapter 7" in third place becomes "Chapter 3". Entries too
        // short to hold a name pass through unchanged.
        if (parts.size() > 2
            && (parts.at(2).isEmpty() || parts.at(2).startsWith(word, Qt::CaseInsensitive)))
            parts[2] = word + QLatin1Char(' ') + QString::number(i + 1);
        named << parts.join(fieldSeparator());
    }
    return named;
}

// The marker leads each entry, so entries group by source. Within a source, text order is time
// order only while the hours have equally many digits.
void sortEntries(QStringList &list)
{
    std::sort(list.begin(), list.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseSensitive) < 0;
    });
}

QString checkedStartTime(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\d{2,}:[0-5]\\d:[0-5]\\d(\\.\\d{1,9})?$"));
    // Trimmed first because $ also matches before a final line break.
    const QString time = text.trimmed();
    if (time.size() > 32 || !pattern.match(time).hasMatch())
        return QString();
    return time.contains(QLatin1Char('.')) ? time : time + QStringLiteral(".000");
}

double startSeconds(const QString &time)
{
    const QString checked = checkedStartTime(time);
    if (checked.isEmpty())
        return -1;
    const QStringList parts = checked.split(QLatin1Char(':'));
    // The pattern guarantees three parts: "01:02:03.5" gives 3600 + 120 + 3.5 = 3723.5.
    return parts.at(0).toDouble() * 3600 + parts.at(1).toDouble() * 60 + parts.at(2).toDouble();
}

// An empty result has two meanings: a blank name, which leaves *refusal untouched, or a refused
// one. refusal may be null.
QString checkedChapterName(const QString &name, QString *refusal)
{
    QString cleaned;
    cleaned.reserve(name.size());
    for (const QChar c : name)
        cleaned += holdsControlCharacter(QString(c)) || c == QLatin1Char('\t') ? QLatin1Char(' ') : c;
    cleaned = cleaned.trimmed();
    // Tested after the cleaning, because a tab turned into a blank can complete a separator: a
    // name with tabs around ":*:" has blanks there by now and is refused.
    for (const QString &separator : {listSeparator(), fieldSeparator()}) {
        if (cleaned.contains(separator)) {
            if (refusal)
                *refusal = QCoreApplication::translate("VdxChapterTab", "Titles are not allowed to contain '%1'.")
                               .arg(separator);
            return QString();
        }
    }
    return cleaned;
}

} // namespace ChapterList
