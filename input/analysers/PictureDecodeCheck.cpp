#include "input/analysers/PictureDecodeCheck.h"

#include "core/messaging/Messaging.h"
#include "core/tables/Vocabularies.h"
#include "input/analysers/AnalyserTools.h"
#include "input/analysers/StreamTimingAnalyser.h"

#include <QStringList>
#include <QVector>

#include <cmath>

namespace {

// Packets read: a decoder that holds pictures back for reordering hands
// them out when the read ends.
const QString readSpan = QStringLiteral("%+#5");

} // namespace

PictureDecodeCheck::PictureDecodeCheck(QObject *parent)
    : Analyser(parent)
{
    setTimeout(packetReadTimeoutMs);
    m_earlyStopMarker.clear();
    setObjectName(QStringLiteral("PictureDecodeCheck"));
}

QString PictureDecodeCheck::createCall(QString input)
{
    m_running = 1;
    m_decodes = false;
    m_reason.clear();
    m_scanType.clear();
    const QString ffprobe = StreamTimingAnalyser::ffprobeFor(toolPath(QStringLiteral("ffmpeg")));
    if (ffprobe.isEmpty() || m_stream < 0) {
        failRun(tr("No ffprobe beside ffmpeg or on the search path: whether ffmpeg decodes the stream is not known."));
        return QString();
    }
    // Warnings name why nothing decodes ("Unsupported codec ..."); "file:"
    // keeps a name that looks like a protocol or an option a file.
    return AnalyserTools::commandText(
        {ffprobe, QStringLiteral("-v"), QStringLiteral("warning"), QStringLiteral("-select_streams"),
         QString::number(m_stream), QStringLiteral("-show_entries"), QStringLiteral("frame=pts_time,pkt_dts_time,interlaced_frame,top_field_first"),
         QStringLiteral("-read_intervals"), readSpan, QStringLiteral("-of"), QStringLiteral("csv=p=0"),
         QStringLiteral("file:") + AnalyserTools::toolInputPath(input)});
}

void PictureDecodeCheck::analyseData()
{
    // One line a picture decoded; a picture without any time still counts.
    m_decodes = !m_outData.trimmed().isEmpty();
    int pictures = 0;
    int interlaced = 0;
    int topFirst = 0;
    for (const QStringRef &line : m_outData.splitRef(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // pts_time, pkt_dts_time, interlaced_frame, top_field_first
        const QVector<QStringRef> fields = line.trimmed().split(QLatin1Char(','));
        if (fields.size() < 4)
            continue;
        ++pictures;
        if (fields.at(2) == QLatin1String("1")) {
            ++interlaced;
            if (fields.at(3) == QLatin1String("1"))
                ++topFirst;
        }
    }
    if (pictures > 0) {
        if (2 * interlaced <= pictures)
            m_scanType = scanTypes.at(0);
        else
            m_scanType = scanTypes.at(2 * topFirst > interlaced ? 2 : 1);
    }
    if (!m_decodes) {
        const QVector<QStringRef> said = m_errData.splitRef(QLatin1Char('\n'), Qt::SkipEmptyParts);
        m_reason = said.isEmpty() ? tr("ffprobe decoded no picture of it") : said.constLast().trimmed().toString();
    }
    sendMessage(ANALYSIS, QStringLiteral("ffmpeg decodes stream %1").arg(m_stream), m_decodes);
}
