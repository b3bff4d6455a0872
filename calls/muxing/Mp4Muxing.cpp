#include "calls/muxing/Mp4Muxing.h"

#include "calls/muxing/MuxingCalls.h"
#include "calls/records/JobElements.h"
#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/Messaging.h"

#include <QObject>

QStringList generateMp4MuxCall(const QStringList &videoStreamsToMux, const QStringList &audioStreamsToMux,
                               const QString &chapters, const QString &subtitleQueue, const QString &tagList,
                               const QString &output, const MiscModelJobElement &misc, int audioDelayOffset,
                               double sourceDuration)
{
    Q_UNUSED(audioStreamsToMux)
    Q_UNUSED(chapters)
    Q_UNUSED(subtitleQueue)
    Q_UNUSED(tagList)
    Q_UNUSED(misc)
    Q_UNUSED(audioDelayOffset)
    Q_UNUSED(sourceDuration)
    // The information entry (it holds " ### ") names the frame rate a raw
    // stream lacks; the other entries are the stream files.
    QString frameRate;
    QStringList files;
    for (const QString &entry : videoStreamsToMux) {
        if (CommandText::containsOutsideQuotes(entry, CommandText::listSeparator())) {
            const QStringList fields = CommandText::splitOutsideQuotes(entry, CommandText::listSeparator());
            if (fields.size() > 7)
                frameRate = fpsFromInfoEntry(fields.at(7));
        } else if (!entry.trimmed().isEmpty()) {
            files << entry;
        }
    }
    if (files.isEmpty()) {
        sendMessage(ERROR, QObject::tr("No video stream to put into"), output);
        return {};
    }
    QString call = QStringLiteral("MP4Box");
    bool isNumber = false;
    const double rate = frameRate.toDouble(&isNumber);
    if (isNumber && rate > 0)
        call += QStringLiteral(" -fps ") + QString::number(rate, 'g', 10);
    for (const QString &file : files) {
        const QString quoted = quotePath(file);
        if (quoted.isEmpty())
            return {};
        call += QStringLiteral(" -add ") + quoted;
    }
    const QString quotedOutput = quotePath(output);
    if (quotedOutput.isEmpty())
        return {};
    call += QStringLiteral(" -new ") + quotedOutput;
    return {call};
}
