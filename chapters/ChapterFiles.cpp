/*
 * Turns the text of a chapter file into a plain list of start and name pairs. detectChapterFormat
 * names the format, chapterFileLines cuts the text into lines, and each line format has a reader
 * for them; Matroska XML is parsed from its bytes instead. Lines that do not fit are passed over
 * silently, and only the XML reader reports an error. Starts are not checked as times here, so a
 * point may hold text that ChapterList::checkedStartTime would refuse.
 */
#include "chapters/ChapterFiles.h"

#include "chapters/ChapterList.h"
#include "core/CommandText.h"
#include "core/helpers/TimeTexts.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QObject>
#include <QRegularExpression>

namespace {

// Without the separator the whole line comes back, so a caller that depends on it must test for it
// first, as readChaptersXText does.
QString afterFirst(const QString &line, QChar separator)
{
    const int at = line.indexOf(separator);
    return at < 0 ? line : line.mid(at + 1);
}

} // namespace

// The tests look at the very beginning of the text, so a leading blank would leave the format
// Unknown. They are case-sensitive, which keeps "CHAPTER01=" (Ogm) apart from a "Chapter..."
// heading (Svd).
ChapterFileFormat detectChapterFormat(const QString &text)
{
    // Any two-digit chapter number: the export numbers from 00 when the list
    // does not begin at 0, and reads back what it wrote.
    static const QRegularExpression ogm(QStringLiteral("^CHAPTER\\d\\d="));
    static const QRegularExpression timeLine(QStringLiteral("^[0-9][0-9]:"));
    if (text.startsWith(QLatin1String("Source_")))
        return ChapterFileFormat::SavedList;
    if (ogm.match(text).hasMatch())
        return ChapterFileFormat::Ogm;
    if (text.startsWith(QLatin1String("Chapter")))
        return ChapterFileFormat::Svd;
    if (text.startsWith(QLatin1String("[ChaptersX]")))
        return ChapterFileFormat::ChaptersX;
    if (text.startsWith(QLatin1String("<?xml version=")))
        return ChapterFileFormat::MatroskaXml;
    // Two digits and a colon alone are a weak sign, so a line break is asked for as well: a
    // trimmed text of a single time line stays Unknown.
    if (timeLine.match(text).hasMatch() && text.contains(QLatin1Char('\n')))
        return ChapterFileFormat::TimeLines;
    return ChapterFileFormat::Unknown;
}

bool chapterFormatReplaces(ChapterFileFormat format)
{
    // Unknown gives false too, and so would a format added to the enum but not here.
    return format == ChapterFileFormat::Ogm || format == ChapterFileFormat::Svd
        || format == ChapterFileFormat::ChaptersX || format == ChapterFileFormat::MatroskaXml;
}

QStringList chapterFileLines(const QString &text)
{
    static const QRegularExpression lineEnd(QStringLiteral("\r?\n"));
    return text.split(lineEnd, Qt::SkipEmptyParts);
}

QVector<ChapterPoint> readSavedChapterList(const QStringList &lines, bool numbered)
{
    const QString separator = CommandText::fieldSeparator();
    QVector<ChapterPoint> points;
    for (int i = 0; i < lines.size(); ++i) {
        // Only lines that begin with the marker count; an indented one does not.
        if (!lines.at(i).startsWith(QLatin1String("Source_")))
            continue;
        const QStringList texts = lines.at(i).trimmed().split(separator);
        // The field count picks the form; a line of three fields, or of more than four, adds no
        // point.
        if (texts.size() == 4) {
            points.append({texts.at(1).trimmed(), texts.at(2)});
        } else if (texts.size() == 2) {
            points.append({toTimeString(texts.at(0)), texts.at(1)});
        } else if (texts.size() == 1) {
            QString mark = texts.at(0);
            if (mark.contains(QLatin1String(":*:")))
                mark = mark.left(mark.indexOf(QLatin1Char(':'))).trimmed();
            const QString name =
                numbered ? ChapterList::chapterWord() + QLatin1Char(' ') + QString::number(i + 1) : QString();
            points.append({toTimeString(mark), name});
        }
    }
    return points;
}

// Works in pairs: a line beginning with "CHAPTER" is taken as the time line and whatever line
// follows it as the name line, without a look at that line's key.
QVector<ChapterPoint> readOgmChapters(const QStringList &lines)
{
    // The export names its start mark with the shared chapter text helper's word.
    const QStringList startMarkNames{ChapterList::chapterWord() + QStringLiteral(" 0"),
                                     QObject::tr("Chapter") + QStringLiteral(" 0")};
    QVector<ChapterPoint> points;
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (!line.startsWith(QLatin1String("CHAPTER")))
            continue;
        const QString start = afterFirst(line, QLatin1Char('=')).trimmed();
        // A time line at the end has no name line after it: an unnamed chapter.
        const QString name = i + 1 < lines.size() ? afterFirst(lines.at(i + 1), QLatin1Char('=')) : QString();
        // The name line begins with "CHAPTER" too, so it must be stepped over or the next round
        // would read it as a time line. Stepping before the start mark test also drops the name
        // line of a skipped mark.
        ++i;
        if (line.startsWith(QLatin1String("CHAPTER00=")) && start == QLatin1String("00:00:00.000")
            && startMarkNames.contains(name.trimmed()))
            continue;
        points.append({start, name});
    }
    return points;
}

QVector<ChapterPoint> readSvdChapters(const QStringList &lines)
{
    QVector<ChapterPoint> points;
    for (const QString &line : lines) {
        const QStringList texts = line.trimmed().split(QStringLiteral(" = "));
        // Exactly two parts are needed: a heading without " = " gives one and falls out here, and
        // so does a line with a second " = ".
        if (texts.size() == 2)
            points.append({texts.at(0), texts.at(1)});
    }
    return points;
}

QVector<ChapterPoint> readChaptersXText(const QStringList &lines)
{
    QVector<ChapterPoint> points;
    for (int i = 1; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (!line.contains(QLatin1Char('=')))
            continue;
        const QString rest = afterFirst(line, QLatin1Char('=')).trimmed();
        // The first blank parts time from name: "1=00:05:00.000 Second part" gives "00:05:00.000"
        // and "Second part". An entry with no blank after its time is left out.
        const int blank = rest.indexOf(QLatin1Char(' '));
        if (blank < 0)
            continue;
        points.append({rest.left(blank), rest.mid(blank + 1)});
    }
    return points;
}

QVector<ChapterPoint> readTimeLines(const QStringList &lines)
{
    QVector<ChapterPoint> points;
    for (const QString &line : lines) {
        const QStringList texts = line.split(CommandText::fieldSeparator());
        if (texts.size() >= 2)
            points.append({texts.at(0).trimmed(), texts.at(1)});
    }
    return points;
}

namespace {

// Looks at direct children only; a null element means none has the name.
QDomElement firstChildNamed(const QDomNode &parent, const QString &name)
{
    for (QDomNode node = parent.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (node.isElement() && node.nodeName() == name)
            return node.toElement();
    }
    return QDomElement();
}

} // namespace

// error must not be null, as each failure writes through it. On success it is left untouched, so
// it has to be empty before the call to tell the outcomes apart; an edition without usable atoms
// gives no points and no error.
QVector<ChapterPoint> readMatroskaChapterXml(const QByteArray &data, const QString &path, QString *error)
{
    QVector<ChapterPoint> points;
    QDomDocument document;
    QString message;
    int line = 0;
    if (!document.setContent(data, &message, &line)) {
        *error = QCoreApplication::translate("VdxChapterTab", "Found no xml structure in %1, at line %2")
                     .arg(path)
                     .arg(line)
                 + QStringLiteral(": ") + message;
        return points;
    }
    const QDomElement chapters = firstChildNamed(document, QStringLiteral("Chapters"));
    if (chapters.isNull()) {
        const QDomNode last = document.lastChild();
        *error = QCoreApplication::translate("VdxChapterTab", "Unsupported xml format, %1 != Chapters !")
                     .arg(last.isElement() ? last.nodeName() : QString());
        return points;
    }
    const QDomElement edition = firstChildNamed(chapters, QStringLiteral("EditionEntry"));
    if (edition.isNull()) {
        *error = QCoreApplication::translate("VdxChapterTab", "Unsupported xml format, found no EditionEntry!");
        return points;
    }
    for (QDomNode node = edition.firstChild(); !node.isNull(); node = node.nextSibling()) {
        // Only atoms directly under the edition become points; atoms nested in another atom are
        // not visited.
        if (!node.isElement() || node.nodeName() != QLatin1String("ChapterAtom"))
            continue;
        ChapterPoint point;
        for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
            if (!child.isElement())
                continue;
            if (child.nodeName() == QLatin1String("ChapterTimeStart")) {
                point.start = child.toElement().text().trimmed();
            } else if (child.nodeName() == QLatin1String("ChapterDisplay")) {
                // With several ChapterDisplay elements, the last one holding a ChapterString sets
                // the name.
                const QDomElement string = firstChildNamed(child, QStringLiteral("ChapterString"));
                if (!string.isNull())
                    point.name = string.text();
            }
        }
        // An atom without a start is dropped, while one without a name stays as an unnamed
        // chapter.
        if (!point.start.isEmpty())
            points.append(point);
    }
    return points;
}
