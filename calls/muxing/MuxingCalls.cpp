#include "calls/muxing/MuxingCalls.h"

#include "calls/muxing/Mp4Muxing.h"

#include "calls/records/JobElements.h"
#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TimeTexts.h"
#include "core/messaging/Messaging.h"
#include "core/tables/FileTypes.h"

#include <QDir>

QStringList generateMuxingCall(const QString &targetStructure, const QStringList &videoStreamsToMux,
                               const QStringList &audioStreamsToMux, const QStringList &attachmentsToMux,
                               const QString &chapters, const QString &subtitleQueue, const QString &tagList,
                               const QString &output, const MiscModelJobElement &misc, double sourceDuration,
                               int audioDelayOffset, bool m2tsThroughFFmpeg, const QString &tsMuxeRVersion)
{
    Q_UNUSED(targetStructure)
    Q_UNUSED(m2tsThroughFFmpeg)
    Q_UNUSED(tsMuxeRVersion)
    sendMessage(JOBS, QStringLiteral("generateMuxingCall.. for"), output);
    sendMessage(JOBS, QStringLiteral(" videoStreamsToMux"), videoStreamsToMux);
    sendMessage(JOBS, QStringLiteral(" audioStreamsToMux"), audioStreamsToMux);
    sendMessage(JOBS, QStringLiteral(" attachmentsToMux"), attachmentsToMux);
    const QString suffix = QStringLiteral(".mov");
    if (isMp4File(output) && !unquotePath(output).endsWith(suffix, Qt::CaseInsensitive))
        return generateMp4MuxCall(videoStreamsToMux, audioStreamsToMux, chapters, subtitleQueue, tagList, output,
                                  misc, audioDelayOffset, sourceDuration);
    // The other containers' muxers are not built yet: no muxing step.
    return {};
}

void shiftChapterTimesToSelection(const QString &chapterSelection, QStringList &chapters)
{
    const QString selection = chapterSelection.trimmed();
    if (selection == QLatin1String("0-0") || chapters.isEmpty())
        return;
    if (selection.section(QLatin1Char('-'), 0, 0).trimmed() == QLatin1String("1"))
        return;
    const QString separator = CommandText::fieldSeparator();
    const double base = timeStringToSeconds(chapters.first().split(separator).value(1));
    for (QString &entry : chapters) {
        QStringList fields = entry.split(separator);
        if (fields.size() < 2)
            continue;
        QString shifted = secondsToTimeStringMs(timeStringToSeconds(fields.at(1)) - base);
        if (!shifted.contains(QLatin1Char('.')))
            shifted += QStringLiteral(".000"); // the formatter writes an exact zero without milliseconds
        // Only the time field moves; a chapter name that happens to hold the
        // same text keeps it.
        fields[1] = shifted;
        entry = fields.join(separator);
    }
}

QString fpsFromInfoEntry(const QString &field)
{
    QString rate = field;
    const int slash = rate.indexOf(QLatin1Char('/'));
    if (slash >= 0)
        rate = rate.mid(slash + 1);
    if (rate.startsWith(QLatin1String("23.9")))
        rate = QStringLiteral("23.976");
    else if (rate.startsWith(QLatin1String("29.9")))
        rate = QStringLiteral("29.97");
    else if (rate.startsWith(QLatin1String("59.9")))
        rate = QStringLiteral("59.940");
    else if (rate.startsWith(QLatin1String("119.8")))
        rate = QStringLiteral("119.880");
    sendMessage(JOBS, QStringLiteral("fpsFromInfoEntry(") + field + QLatin1Char(')'), rate);
    return rate;
}
