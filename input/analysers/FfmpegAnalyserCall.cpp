#include "input/analysers/FfmpegAnalyserCall.h"

#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/tables/FileTypes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace FFmpegCallGenerator {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("FFmpegCallGenerator", text);
}

// Containers whose streams ffmpeg only finds after reading further in.
QStringList probeArguments(const QString &path)
{
    const QString lower = path.toLower();
    if (lower.endsWith(QLatin1String(".flv")) || lower.endsWith(QLatin1String(".swf")) || isTsMuxeRInput(path))
        return {QStringLiteral("-analyzeduration"), QStringLiteral("100M"), QStringLiteral("-probesize"),
                QStringLiteral("100M")};
    return {};
}

// ffmpeg reads "name:" at the start of an input as a protocol; an absolute
// path cannot start like that, a relative one is marked as a plain file.
QString fileInputArgument(const QString &path)
{
    return path.startsWith(QLatin1Char('/')) ? path : QStringLiteral("file:") + path;
}

QString firstInput(const QString &input)
{
    if (!input.contains(CommandText::fieldSeparator()))
        return input;
    return CommandText::splitOutsideQuotes(input, CommandText::fieldSeparator()).constFirst();
}

// The disc folder two levels above the folder of the playlist; where a level
// is missing, the folder reached so far.
QString discFolderOfPlaylist(const QString &playlist)
{
    QDir folder(getFolder(playlist));
    for (int level = 0; level < 2; ++level) {
        if (!folder.cdUp()) {
            sendMessage(ERROR, tr("Couldn't get parent folder of"), folder.absolutePath());
            break;
        }
    }
    return folder.absolutePath();
}

} // namespace

QString analyserCall(const QString &input, int mode, const QString &ffmpegPath)
{
    const QString probeInput = unquotePath(firstInput(input));
    if (ffmpegPath.isEmpty()) {
        sendMessage(ERROR, tr("FFmpeg->analyserCall does not know the ffmpeg file location,.."));
        return QString();
    }
    if (!QFileInfo(ffmpegPath).isFile()) {
        sendMessage(ERROR, MessageText(tr("FFmpeg->analyserCall: ffmpeg does not exist at %1!")).arg(ffmpegPath));
        return QString();
    }
    // Without an input ffmpeg would be pointed at the working folder.
    if (probeInput.isEmpty()) {
        sendMessage(ERROR, tr("FFmpeg->analyserCall: no input given!"));
        return QString();
    }
    QStringList arguments{ffmpegPath};
    arguments << probeArguments(probeInput);
    if (mode == 4) {
        arguments << QStringLiteral("-i") << QStringLiteral("bluray:") + unquotePath(input);
    } else if (mode == 10) {
        const QString playlist = unquotePath(input);
        arguments << probeArguments(playlist) << QStringLiteral("-playlist")
                  << QString::number(getFileName(playlist).toInt()) << QStringLiteral("-i")
                  << QStringLiteral("bluray:") + discFolderOfPlaylist(playlist);
    } else {
        arguments << probeArguments(probeInput) << QStringLiteral("-i") << fileInputArgument(probeInput);
    }
    QString error;
    const QString call = CommandText::join(arguments, &error);
    if (call.isNull()) {
        sendMessage(ERROR, MessageText(tr("FFmpeg->analyserCall: %1")).arg(error));
        return QString();
    }
    return call;
}

} // namespace FFmpegCallGenerator
