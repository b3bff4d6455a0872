#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The chapter files the chapter tab reads, recognised by their content. The
// readers only take the chapters apart; the tab checks every start time and
// name before a chapter enters the list.
struct ChapterPoint
{
    QString start;
    QString name;
    bool operator==(const ChapterPoint &other) const { return start == other.start && name == other.name; }
};

enum class ChapterFileFormat {
    Unknown,
    SavedList,   // the tab's own "Save list": chapter list entries, one a line
    Ogm,         // CHAPTERnn=time / CHAPTERnnNAME=name pairs
    Svd,         // "time = name" lines under a "Chapter..." heading
    ChaptersX,   // "[ChaptersX]", then "key=time name" lines
    MatroskaXml, // Chapters / EditionEntry / ChapterAtom
    TimeLines,   // "time :*: name" lines, MediaInfo's chapter form
};

// The format of a trimmed file text; the tests run in the order above.
ChapterFileFormat detectChapterFormat(const QString &text);
// Whether chapters of that format replace the current source's chapters
// (the others add to them).
bool chapterFormatReplaces(ChapterFileFormat format);

// The lines of a text, at "\r\n" or "\n", empty lines dropped.
QStringList chapterFileLines(const QString &text);

// The readers of the line formats. A saved-list line of four fields gives its
// start and name; of two, a time (plain seconds allowed) and a name; of one,
// a bare mark named "Chapter <line number>" when numbered, else unnamed.
QVector<ChapterPoint> readSavedChapterList(const QStringList &lines, bool numbered);
// A "CHAPTER00" pair that is exactly the start mark the OGM export adds in
// front of a list beginning later is not a chapter of the list.
QVector<ChapterPoint> readOgmChapters(const QStringList &lines);
QVector<ChapterPoint> readSvdChapters(const QStringList &lines);
QVector<ChapterPoint> readChaptersXText(const QStringList &lines);
QVector<ChapterPoint> readTimeLines(const QStringList &lines);
// The first edition of a Matroska chapter XML; *error holds the reason when
// the document is not one (the points are then empty).
QVector<ChapterPoint> readMatroskaChapterXml(const QByteArray &data, const QString &path, QString *error);
