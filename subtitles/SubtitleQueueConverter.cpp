#include "subtitles/SubtitleQueueConverter.h"

#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/Messaging.h"

#include <QDir>
#include <QObject>

#include <cmath>

namespace {

const QString subQueueKey = QStringLiteral("SUBQUEUE");
const QString generateKey = QStringLiteral("GENERATE");

bool isMp4Container(const QString &container)
{
    static const QStringList mp4Containers = {QStringLiteral("mp4"), QStringLiteral("m4v"),
                                              QStringLiteral("3gp"), QStringLiteral("f4v"),
                                              QStringLiteral("m4a")};
    return mp4Containers.contains(container);
}

// Containers that carry neither Blu-ray (PGS) pictures nor the text forms of
// the queue as they are.
bool needsIdxSubForPictures(const QString &container)
{
    return isMp4Container(container) || container == QLatin1String("avi");
}

} // namespace

QString SubtitleQueueConverter::carriedField(const QString &path)
{
    const bool plain = !path.contains(QLatin1Char('"')) && !path.contains(CommandText::subListSeparator())
                       && !path.contains(CommandText::listSeparator())
                       && !path.contains(CommandText::fieldSeparator()) && path.trimmed() == path
                       && CommandText::isRepresentable(path);
    if (plain)
        return path;
    QString error;
    const QString quoted = CommandText::quote(path, &error);
    if (quoted.isNull())
        sendMessage(ERROR, MessageText(QObject::tr("Subtitle %1 can't be converted: %2")).arg(path, error));
    return quoted;
}

namespace {

// bdsup2sub++ knows two target resolutions; 25 and 50 fps material is PAL.
QString resolutionFor(double frameRate)
{
    const long rounded = std::lround(frameRate);
    return (rounded == 25 || rounded == 50) ? QStringLiteral("pal") : QStringLiteral("ntsc");
}

} // namespace

SubtitleConversions SubtitleQueueConverter::convertSubtitleQueue(const QString &container,
                                                                 const QString &subtitleQueue,
                                                                 double frameRate, const QString &tempPath,
                                                                 QStringList &replacements)
{
    SubtitleConversions result;
    const QStringList entries = CommandText::splitOutsideQuotes(subtitleQueue, CommandText::listSeparator());
    for (const QString &entry : entries) {
        if (entry.trimmed().isEmpty())
            continue;
        QStringList fields = CommandText::splitOutsideQuotes(entry, CommandText::subListSeparator());
        // Burned into the picture by the script: nothing to mux.
        if (fields.size() > 1 && fields.at(1) == QLatin1String("true"))
            continue;
        const QString source = unquotePath(fields.at(0));
        const QString suffix = getFileSuffix(source);
        const QString base = QDir::cleanPath(tempPath + QLatin1Char('/') + getFileName(source));

        if (suffix == QLatin1String("srt") && isMp4Container(container)) {
            // Converted by the program itself; the converted file goes in front.
            const QString ttxt = carriedField(base + QStringLiteral(".ttxt"));
            if (ttxt.isEmpty())
                continue;
            fields.prepend(ttxt);
            const QString converted = fields.join(CommandText::subListSeparator());
            result[generateKey].append(converted);
            result[subQueueKey].append(converted);
            continue;
        }
        if (suffix == QLatin1String("sup") && needsIdxSubForPictures(container)) {
            const QString idx = base + QStringLiteral(".idx");
            const QString sub = base + QStringLiteral(".sub");
            QString error = CommandText::refusalReason(source);
            if (error.isEmpty())
                error = CommandText::refusalReason(idx);
            if (!error.isEmpty()) {
                sendMessage(ERROR, MessageText(QObject::tr("Subtitle %1 can't be converted: %2")).arg(source, error));
                continue;
            }
            const QString quotedIdx = CommandText::quote(idx);
            const QString quotedSub = CommandText::quote(sub);
            const QString quotedSource = CommandText::quote(source);
            const QString idxField = carriedField(idx);
            const QString sourceField = carriedField(source);
            const QString call = QStringLiteral("bdsup2sub++ --resolution ") + resolutionFor(frameRate)
                                 + QStringLiteral(" --output ") + quotedSub + QLatin1Char(' ') + quotedSource;
            result[generateKey].append(quotedIdx + CommandText::listSeparator() + call
                                       + QStringLiteral("**:::**") + sourceField);
            replacements.append(sourceField + QStringLiteral(" ?=? ") + carriedField(sub));
            fields[0] = idxField;
            result[subQueueKey].append(fields.join(CommandText::subListSeparator()));
            continue;
        }
        result[subQueueKey].append(entry);
    }
    return result;
}
