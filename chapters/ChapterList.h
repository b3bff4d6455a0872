#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The chapter list text of ChapterModel's "chapters": entries joined by
// " ### ", each four fields joined by " :*: ": the source marker "Source_<n>",
// the start time ("hh:mm:ss.zzz", or as a stream or file gave it), the name
// and the input path of the source's video stream. Job creation keeps the
// entries holding its input path; the muxing calls read fields 2 and 3.
namespace ChapterList {

// Entries of a list text, empty parts skipped.
QStringList entries(const QString &text);
QString join(const QStringList &entries);

QString sourceMarker(int source);
// Whether the entry's first field is exactly the marker ("Source_1" is not
// "Source_10").
bool belongsToSource(const QString &entry, const QString &marker);
QStringList entriesOfSource(const QStringList &entries, const QString &marker);
// The list text without the source's entries (no stray separators).
QString withoutSource(const QString &text, const QString &marker);
QString startOf(const QString &entry);
QString nameOf(const QString &entry);

// The entry builders: ".000" is appended to a time holding no '.'.
QString entry(const QString &marker, const QString &time, const QString &name, const QString &input);
QString entryForSource(int source, const QString &time, const QString &name, const QString &input);
// Time secondsToTimeStringMs(seconds), name "Chapter <index + 1>".
QString entryAtSeconds(int source, double seconds, int index, const QString &input);
// The translated word the automatic names begin with.
QString chapterWord();

// The place of a start time among entries in start order: -1 when an entry
// starts exactly there, else the index of the first later entry (or the
// number of entries).
int findChapterPosition(const QStringList &entries, double seconds);
// 0 for no entry, the first start for one, else the distance of the first two.
double chapterInterval(const QStringList &entries);
// The items ("time :*: title") of chapters first..last (1-based), shifted so
// that chapter first starts at 0; empty for last < 1.
QStringList adjustChapters(const QStringList &items, int first, int last);
// Names that are empty or begin with "Chapter" (any case) become
// "Chapter <position>"; other names stay.
QStringList adjustChapterNames(const QStringList &entries);
// Entries sorted by their UTF-16 code units (case-sensitive).
void sortEntries(QStringList &entries);

// A chapter start time checked as a time: hours (two or more digits),
// minutes and seconds below 60, and an optional fraction of up to nine
// digits. Returns the time with ".000" appended when it has no fraction, or
// an empty text when it is no such time.
QString checkedStartTime(const QString &text);
// Seconds of a time checkedStartTime accepts; -1 for any other text.
double startSeconds(const QString &time);
// A chapter name from outside: control characters (line breaks among them)
// become blanks and the name is trimmed. Empty with *refusal set when it
// holds a list or field separator, which would rewrite the list.
QString checkedChapterName(const QString &name, QString *refusal);

} // namespace ChapterList
