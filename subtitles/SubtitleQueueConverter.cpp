/*
 * Turns the text of a subtitle queue into two lists: the entries to mux and the conversions to run
 * for them. convertSubtitleQueue splits the queue, leaves out burned-in entries and lets a
 * converter rewrite an entry that needs another format. A rewritten entry travels as one text, the
 * GENERATE prefix followed by the call and the new entry, until generateSubtitle cuts it apart and
 * files both pieces. Paths are quoted or checked before they enter such a text, because the later
 * splits look for separators outside quotes. An empty text from a converter means that a path was
 * refused, and the entry is then left out.
 */
#include "subtitles/SubtitleQueueConverter.h"

#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/subtitles/SubtitleQueueEntry.h"

#include <QDir>
#include <QObject>

namespace {

const QString subQueueKey = QStringLiteral("SUBQUEUE");
const QString generateKey = QStringLiteral("GENERATE");
// convertSubtitleQueue recognises a rewritten entry by this text and generateSubtitle cuts it off
// by its length, so the blank at its end belongs to it.
const QString generatePrefix = QStringLiteral("GENERATE :*: ");

// The entry's value texts as they are written (escaped or quoted), to
// rebuild it with another file in front; values are read through
// SubtitleQueue::valuesOf.
QStringList writtenFields(const QString &entry)
{
    return CommandText::splitOutsideQuotes(entry, CommandText::subListSeparator());
}

// The path without its quotes: a quoted field ends in a quote sign, so a test for ".sup" or "srt"
// at its end would fail.
QString subtitleFileOf(const QString &entry)
{
    return unquotePath(SubtitleQueue::valueAt(entry, SubtitleQueue::SubtitleFile));
}

QString joinFields(const QStringList &fields)
{
    return fields.join(CommandText::subListSeparator());
}

// Where a converted file of the source goes: the temp folder and the
// source's name without its last extension.
QString convertedBase(const QString &tempPath, const QString &source)
{
    // With the temp folder "/tmp/" the source "/v/film.eng.sup" gives "/tmp/film.eng"; cleanPath
    // folds the doubled slash.
    return QDir::cleanPath(tempPath + QLatin1Char('/') + getFileName(source));
}

// True as soon as one path is refused. The first one is reported and the others are no longer
// looked at, so the user gets one message per entry.
bool refuseUncarried(const QStringList &paths)
{
    for (const QString &path : paths) {
        const QString reason = CommandText::refusalReason(path);
        if (!reason.isEmpty()) {
            sendMessage(ERROR, MessageText(QObject::tr("Subtitle %1 can't be converted: %2")).arg(path, reason));
            return true;
        }
    }
    return false;
}

} // namespace

QString SubtitleQueueConverter::carriedField(const QString &path)
{
    // Blanks at either end count as not plain, so " a.srt" is quoted while "a.srt" stays as it is.
    const bool plain = !path.contains(QLatin1Char('"')) && !path.contains(CommandText::subListSeparator())
                       && !path.contains(CommandText::listSeparator())
                       && !path.contains(CommandText::fieldSeparator()) && path.trimmed() == path
                       && CommandText::isRepresentable(path);
    if (plain)
        return path;
    QString error;
    const QString quoted = CommandText::quote(path, &error);
    // A null text says that quoting failed as well. It is passed on after the message, so callers
    // have to test for an empty result.
    if (quoted.isNull())
        sendMessage(ERROR, MessageText(QObject::tr("Subtitle %1 can't be converted: %2")).arg(path, error));
    return quoted;
}

QString SubtitleQueueConverter::resolutionFor(double frameRate)
{
    // The lower bounds are open and the upper ones closed: 23.976 and 24 give "ntsc", exactly 23
    // gives "pal", and so do 25 and 50.
    const bool ntsc = (frameRate > 23 && frameRate <= 24) || (frameRate > 29 && frameRate <= 30)
                      || (frameRate > 59 && frameRate <= 60) || (frameRate > 119 && frameRate <= 120);
    return ntsc ? QStringLiteral("ntsc") : QStringLiteral("pal");
}

QString SubtitleQueueConverter::convertSupToIdx(const QString &entry, double frameRate, const QString &tempPath,
                                                QStringList &replacements)
{
    sendMessage(JOBS, QStringLiteral("  converting ") + entry + QStringLiteral(" to idx/sub,..."));
    const QString resolution = resolutionFor(frameRate);
    QStringList fields = writtenFields(entry);
    // The picture file's field goes, and the .idx path takes its place further down. The source is
    // read from the untouched entry.
    fields.removeFirst();
    const QString source = subtitleFileOf(entry);
    const QString base = convertedBase(tempPath, source);
    const QString idx = base + QStringLiteral(".idx");
    const QString sub = base + QStringLiteral(".sub");
    // Checked before anything is appended, so a refused entry leaves the replacements as they
    // were.
    if (refuseUncarried({source, idx, sub}))
        return QString();
    const QString quotedIdx = CommandText::quote(idx);
    // The call names the file it yields first, then the command line, then the source behind a
    // marker of its own. The tool is told the .sub path, while the queue entry names the .idx.
    const QString call = quotedIdx + CommandText::listSeparator() + QStringLiteral("bdsup2sub++ --resolution ")
                         + resolution + QStringLiteral(" --output ") + CommandText::quote(sub) + QLatin1Char(' ')
                         + CommandText::quote(source) + QStringLiteral("**:::**") + carriedField(source);
    fields.prepend(carriedField(idx));
    replacements.append(carriedField(source) + QStringLiteral(" ?=? ") + carriedField(sub));
    return generatePrefix + call + CommandText::fieldSeparator() + joinFields(fields);
}

QString SubtitleQueueConverter::convertSubtitleQueueforMP4(const QString &entry, const QString &tempPath)
{
    sendMessage(JOBS, QStringLiteral("convertSubtitleQueueforMP4..."));
    QStringList fields = writtenFields(entry);
    const QString source = subtitleFileOf(entry);
    // Other files come back without the prefix, which sends them to the mux list unchanged.
    if (!source.endsWith(QLatin1String(".ass"), Qt::CaseInsensitive)
        && !source.endsWith(QLatin1String("srt"), Qt::CaseInsensitive)
        && !source.endsWith(QLatin1String("sub"), Qt::CaseInsensitive))
        return entry;
    const QString ttxt = carriedField(convertedBase(tempPath, source) + QStringLiteral(".ttxt"));
    const QString carriedSource = carriedField(source);
    if (ttxt.isEmpty() || carriedSource.isEmpty())
        return QString();
    // The converter reads its input as a carried path, like its output.
    fields[0] = carriedSource;
    // The fields now read target, source, then the old settings, one place further back than
    // before. The same text serves as call and as entry, which generateSubtitle recognises by its
    // two equal halves.
    fields.prepend(ttxt);
    const QString converted = joinFields(fields);
    return generatePrefix + converted + CommandText::fieldSeparator() + converted;
}

QString SubtitleQueueConverter::convertSubtitleQueueforMP4withMP4Box(const QString &entry, const QString &tempPath)
{
    QStringList fields = writtenFields(entry);
    const QString source = subtitleFileOf(entry);
    if (!source.endsWith(QLatin1String("srt"), Qt::CaseInsensitive)
        && !source.endsWith(QLatin1String("sub"), Qt::CaseInsensitive))
        return entry;
    sendMessage(JOBS, QStringLiteral("convertSubtitleQueueforMP4withMP4Box..."));
    // Here the target replaces the source in the entry, because the command line already names the
    // source.
    fields.removeFirst();
    const QString ttxt = convertedBase(tempPath, source) + QStringLiteral(".ttxt");
    if (refuseUncarried({source, ttxt}))
        return QString();
    const QString call = CommandText::quote(ttxt) + CommandText::listSeparator()
                         + QStringLiteral("MP4Box -quiet -ttxt ") + CommandText::quote(source)
                         + QStringLiteral(" -std");
    fields.prepend(carriedField(ttxt));
    return generatePrefix + call + CommandText::fieldSeparator() + joinFields(fields);
}

// Leaves the entry unchanged when neither converter handles its file, and empty when a path was
// refused.
void SubtitleQueueConverter::convertEntryForMp4(QString &entry, const QString &tempPath)
{
    // The file's own name decides, also when it is carried quoted.
    const QString source = subtitleFileOf(entry);
    if (source.endsWith(QLatin1String(".srt")) || source.endsWith(QLatin1String(".ass")))
        entry = convertSubtitleQueueforMP4(entry, tempPath);
    else
        entry = convertSubtitleQueueforMP4withMP4Box(entry, tempPath);
}

void SubtitleQueueConverter::generateSubtitle(const QString &generated, SubtitleConversions &map, int &counter)
{
    sendMessage(JOBS, QStringLiteral("generateSubtitle inserting,..."));
    sendMessage(JOBS, QStringLiteral(" element"), generated);
    sendMessage(JOBS, QStringLiteral(" convertCount"), counter);
    // The call holds its paths quoted, so its end is the first separator
    // outside quotes; the entry after it may itself hold the separator (a
    // video input of several files), as may a call that is the entry itself.
    const QString separator = CommandText::fieldSeparator();
    const QString rest = generated.mid(generatePrefix.size());
    // Looks for "X separator X". With an X of 20 characters and a separator of 5 the rest has 45,
    // so half is 20 and the separator must stand at position 20. The size test below rules out a
    // remainder lost in the division.
    const int half = (rest.size() - separator.size()) / 2;
    QString call;
    QString entry;
    if (rest.size() == 2 * half + separator.size() && rest.midRef(half, separator.size()) == separator
        && rest.leftRef(half) == rest.rightRef(half)) {
        call = rest.left(half);
        entry = call;
    } else {
        // The first part is the call; the others are joined again, since the entry may contain the
        // separator itself.
        const QStringList parts = CommandText::splitOutsideQuotes(rest, separator);
        call = parts.value(0);
        entry = parts.mid(1).join(separator);
    }
    map[generateKey].append(call);
    map[subQueueKey].append(entry);
    ++counter;
}

SubtitleConversions SubtitleQueueConverter::convertSubtitleQueue(const QString &container,
                                                                 const QString &subtitleQueue,
                                                                 double frameRate, const QString &tempPath,
                                                                 QStringList &replacements)
{
    sendMessage(JOBS, QStringLiteral(" convert subtitle queue,..."));
    SubtitleConversions result;
    // Always present: the caller replaces the queue with it even when every
    // entry was dropped, so a burned-in subtitle is never muxed as well.
    result.insert(subQueueKey, QStringList());
    int counter = 0;
    const QStringList entries = CommandText::splitOutsideQuotes(subtitleQueue, CommandText::listSeparator());
    // A copy on purpose: the entry is rewritten in the loop while the list stays as it was split.
    for (QString entry : entries) {
        sendMessage(JOBS, QStringLiteral(" looking at"), entry);
        const QStringList fields = SubtitleQueue::valuesOf(entry);
        const bool embedded = fields.value(1) == QLatin1String("true");
        sendMessage(JOBS, QStringLiteral(" embedded"), embedded);
        const QString source = unquotePath(fields.value(0));
        const bool isSup = source.endsWith(QLatin1String(".sup"), Qt::CaseInsensitive);
        const bool isIdx = source.endsWith(QLatin1String(".idx"), Qt::CaseInsensitive);
        sendMessage(JOBS, QStringLiteral(" sup"), isSup);
        sendMessage(JOBS, QStringLiteral(" idx"), isIdx);
        const bool toIdx = isSup && fields.value(21) == QLatin1String("true");
        sendMessage(JOBS, QStringLiteral(" convertSupToIdx"), toIdx);
        if (toIdx)
            entry = convertSupToIdx(entry, frameRate, tempPath, replacements);
        // A refused picture conversion arrives here as an empty text and is dropped from both
        // lists.
        if (entry.trimmed().isEmpty() || (embedded && !toIdx)) {
            sendMessage(JOBS, QStringLiteral("skipping embedded"), entry);
            continue;
        }
        // Both flags describe the source before any rewriting, so a picture subtitle that was just
        // converted isn't sent through the MP4 converters as well.
        if (!isIdx && !isSup && container == QLatin1String("mp4")) {
            convertEntryForMp4(entry, tempPath);
            if (entry.isEmpty())
                continue;
        }
        if (entry.startsWith(generatePrefix)) {
            generateSubtitle(entry, result, counter);
        } else {
            sendMessage(JOBS, QStringLiteral(" to subQueue..."));
            result[subQueueKey].append(entry);
        }
    }
    return result;
}
