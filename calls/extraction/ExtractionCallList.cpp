/*
 * Works out where an extracted stream is written and assembles the list of entries that describes
 * the job. A call builder makes sure there is a video stream, picks the produced name, wraps its
 * command text in an entry and hands the entries to extractionCallList, which puts the stream
 * information in front. Failure travels as an empty string or list: a builder that refuses a path
 * returns an empty entry, and one empty entry empties the final list. The functions keep no state
 * of their own between calls.
 */
#include "calls/extraction/ExtractionCallList.h"

#include "calls/ffmpeg/FFmpegExtractionCalls.h"
#include "calls/records/JobElements.h"
#include "calls/records/VideoCallContext.h"
#include "calls/video/VideoCallList.h"
#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/Messaging.h"
#include "core/tables/FileTypes.h"

#include <QCoreApplication>
#include <QDir>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ExtractionCallList", text);
}

} // namespace

QString extractionFolder(const MiscModelJobElement &misc, const QString &outputName)
{
    return extractionFolder(misc, outputName, false);
}

QString extractionFolder(const MiscModelJobElement &misc, const QString &outputName, bool ignoreRawOutputTarget)
{
    // With ignoreRawOutputTarget set, the output name no longer counts and keepIntermediate alone
    // decides.
    const bool keep = (!ignoreRawOutputTarget && isRawOutputFile(outputName)) || misc.keepIntermediate;
    return keep ? misc.outputDir : misc.defaultTempPath;
}

QString rawStreamExtension(const StreamNode *stream)
{
    return QLatin1Char('.') + rawExtensionForCodec(stream ? stream->getValue(QStringLiteral("Format")) : QString());
}

QString pathInFolder(const QString &folder, const QString &name)
{
    // Without this return an empty folder would turn "a.264" into "/a.264", a file in the root
    // folder.
    if (folder.isEmpty())
        return name;
    QString path = folder;
    // The size check protects the root folder: "/" stays "/" and gives "/a.264", while "/tmp//"
    // shrinks to "/tmp" before one separator is added.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path + name;
}

namespace {

// Where the file name's extension starts; the end for a name without one (a
// dot in a folder name is no extension).
int extensionStart(const QString &path)
{
    // lastIndexOf gives -1 for a missing character, so a name with neither dot nor slash also ends
    // up at its end. In "/a.b/clip" the dot at 2 lies before the slash at 4, so the result is the
    // length, 9.
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > path.lastIndexOf(QLatin1Char('/')) ? dot : path.size();
}

} // namespace

QString replaceExtension(const QString &name, const QString &extension)
{
    return name.left(extensionStart(name)) + extension;
}

QString sameFileGuarded(const QString &produced, const QString &input)
{
    // Both paths are cleaned for the comparison, so "/v/./a.264" and "/v/a.264" count as the same
    // file. A produced "/v/a.264" then becomes "/v/a_temp.264".
    if (produced.isEmpty() || QDir::cleanPath(produced) != QDir::cleanPath(input))
        return produced;
    QString guarded = produced;
    return guarded.insert(extensionStart(produced), QStringLiteral("_temp"));
}

QString extractedStreamName(const VideoCallContext &context, const QString &resultExtension, const QString &input)
{
    const MiscModelJobElement &misc = context.miscElement;
    const QString extension = rawStreamExtension(context.videoStream);
    QString name = context.output;
    if (misc.noMuxAndSplit || name.endsWith(resultExtension, Qt::CaseInsensitive)
        || name.endsWith(extension, Qt::CaseInsensitive))
        name = replaceExtension(name, extension);
    else
        name = pathInFolder(extractionFolder(misc, context.output), getFileName(name) + extension);
    // The stretch mark goes on before the guard, so that the comparison with the input sees the
    // final name.
    markMkvStretch(context.muxingModel, name);
    return sameFileGuarded(name, input);
}

bool chapterSelectionNumbers(const StreamNode *stream, int &first, int &last)
{
    first = 0;
    last = 0;
    if (!stream)
        return false;
    // "2-5" gives 2 and 5, while "3" and "1-2-3" are no pairs and leave both numbers at 0. toInt
    // turns a part that is no number into 0, so "a-5" still succeeds, with 0 and 5.
    const QStringList parts = stream->getValue(QStringLiteral("Chapter selection")).split(QLatin1Char('-'));
    if (parts.size() != 2)
        return false;
    first = parts.at(0).trimmed().toInt();
    last = parts.at(1).trimmed().toInt();
    return true;
}

bool chapterSelectionUsed(const StreamNode *stream)
{
    int first = 0;
    int last = 0;
    if (!chapterSelectionNumbers(stream, first, last))
        return false;
    const int count = stream->getValue(QStringLiteral("Chapter count")).trimmed().toInt();
    // "1-12" of 12 chapters is the whole title and counts as unused, "2-12" as used. A missing
    // count reads as 0, which makes "1-12" count as used.
    return !(first == 1 && last == count);
}

bool readStreamId(const StreamNode *stream, const QString &name, qulonglong &id)
{
    id = 0;
    const QString value = stream ? stream->getValue(name).trimmed() : QString();
    bool ok = !value.isEmpty();
    // Plain digits are required before the conversion, so a sign or an inner blank fails here.
    for (const QChar c : value)
        ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    // A number too large for 64 bits clears ok in the conversion and is then reported like a
    // malformed one, with id at 0.
    if (ok)
        id = value.toULongLong(&ok);
    if (!ok) {
        const QString form = tr("The stream id %1 (%2) of %3 is not a track number; the video is not extracted.");
        sendMessage(ERROR, MessageText(form).arg(value, name, stream ? stream->input() : QString()));
    }
    return ok;
}

bool isPlainListPath(const QString &path)
{
    // The separators are compared without their surrounding blanks, which refuses "a###b" as well
    // as "a ### b".
    return !path.isEmpty() && CommandText::isRepresentable(path)
           && !path.contains(CommandText::listSeparator().trimmed())
           && !path.contains(CommandText::fieldSeparator().trimmed());
}

namespace {

bool checkPlainListPath(const QString &path)
{
    if (isPlainListPath(path))
        return true;
    sendMessage(ERROR, MessageText(tr("The file name %1 cannot be used for an extracted stream.")).arg(path));
    return false;
}

} // namespace

QString toolCallEntry(const QString &call, const QString &producedPath)
{
    if (call.isEmpty() || !checkPlainListPath(producedPath))
        return QString();
    return call + CommandText::listSeparator() + producedPath;
}

QString generateFileEntry(const QString &path, const QString &content)
{
    if (!checkPlainListPath(path))
        return QString();
    // The content is the entry's last field and must stay one.
    if (content.contains(CommandText::fieldSeparator().trimmed())) {
        sendMessage(ERROR, MessageText(tr("The content of %1 cannot be carried in the job.")).arg(path));
        return QString();
    }
    return ExtractionCallList::generateAction() + CommandText::fieldSeparator() + path
           + CommandText::fieldSeparator() + content;
}

QString deleteFileEntry(const QString &path)
{
    if (!checkPlainListPath(path))
        return QString();
    return ExtractionCallList::deleteAction() + CommandText::fieldSeparator() + path;
}

bool hasVideoStream(const VideoCallContext &context)
{
    if (context.videoStream)
        return true;
    sendMessage(ERROR, tr("There is no video stream to extract."));
    return false;
}

QString extractionInformationEntry(VideoCallContext &context)
{
    const QStringList fields = generateCallInfos(context, QStringList());
    if (fields.isEmpty()) {
        // Job creation reads the stream's frame count and timing from these
        // fields; a list without them would make a job that cannot be run.
        sendMessage(ERROR, tr("The stream information for the extraction could not be collected."));
        return QString();
    }
    // Paths in the fields are quoted, so the entry splits back exactly.
    return joinCallInfos(fields);
}

QStringList extractionCallList(VideoCallContext &context, const QStringList &steps)
{
    // The steps are checked before the information is collected, so a list that has already failed
    // costs no further work.
    for (const QString &step : steps) {
        if (step.isEmpty())
            return {};
    }
    const QString information = extractionInformationEntry(context);
    if (information.isEmpty())
        return {};
    // The information entry must stay at index 0: generateMkvVideoCutCall inserts its cut at index
    // 1 on the strength of it.
    return QStringList{information} + steps;
}
