#include "calls/ffmpeg/FFmpegExtractionCalls.h"

#include "calls/records/JobElements.h"
#include "calls/records/VideoParameters.h"
#include "core/CommandText.h"
#include "core/ProgramVersion.h"
#include "core/helpers/AspectRatios.h"
#include "core/helpers/CheckedNumbers.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"

#include <QObject>

#include <limits>

namespace {

// Ids and indexes are written back from the number read, never copied as text.
bool readStreamNumber(const QString &text, qint64 *value)
{
    const QString trimmed = text.trimmed();
    for (const QChar c : trimmed) {
        if (!c.isDigit() || c.unicode() > 127)
            return false;
    }
    return readWholeNumber(trimmed, 0, std::numeric_limits<int>::max(), value);
}

} // namespace

QString ffmpegAudioMapOption(const QString &ffmpegID, int audioIndex)
{
    if (!ffmpegID.trimmed().isEmpty()) {
        qint64 id = 0;
        if (!readStreamNumber(ffmpegID, &id)) {
            sendMessage(ERROR, QStringLiteral("ffmpegID is no stream number"), ffmpegID);
            return QString();
        }
        return QStringLiteral("-map 0:") + QString::number(id);
    }
    sendMessage(JOBS, QStringLiteral("ffmpegID is empty -> using audioIndex"));
    if (audioIndex < 0) {
        sendMessage(ERROR, QStringLiteral("audioIndex is no stream number"), audioIndex);
        return QString();
    }
    return QStringLiteral("-map 0:a:") + QString::number(audioIndex);
}

QString ffmpegMetadataOptions()
{
    // The version is the program's own, so the handler name tells which
    // release wrote a file.
    return QStringLiteral(" -map_metadata -1 -metadata handler_name=")
           + CommandText::quote(QStringLiteral("Vidrax ") + programVersion());
}

void markMkvStretch(const VidraxModel *muxingModel, QString &name)
{
    if (!muxingModel || !muxingModel->getBool(QStringLiteral("useMkvStretch")))
        return;
    const QString handling = muxingModel->getString(QStringLiteral("stretchHandling"));
    if (handling == QObject::tr("ignore"))
        return;
    QString value;
    if (handling == QObject::tr("manual")) {
        value = decimalToFraction(muxingModel->getDouble(QStringLiteral("mkvStretch")));
    } else if (handling == QObject::tr("pass-through inverted")) {
        const QString speedUp = muxingModel->getString(QStringLiteral("speedUp"));
        if (speedUp.isEmpty())
            return;
        const QStringList parts = speedUp.split(QLatin1Char('/'));
        if (parts.size() == 2) {
            value = parts.at(1) + QLatin1Char('/') + parts.at(0);
        } else {
            sendMessage(ERROR, QStringLiteral("handle this properly"), speedUp);
            value = speedUp;
        }
    } else {
        value = muxingModel->getString(QStringLiteral("speedUp"));
    }
    if (value.isEmpty() || value == QLatin1String("1/1") || value == QLatin1String("0")
        || value == QLatin1String("1") || value == QLatin1String("?"))
        return;
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return;
    value.replace(QLatin1Char('/'), QLatin1Char('-'));
    name.insert(dot, QStringLiteral("_VdxMkvStretch") + value + QLatin1Char('V'));
}

QString ffmpegVideoExtractionCall(const MainModelJobElement &, const StreamNode *, const VideoParameters &,
                                  const MiscModelJobElement &, const QString &, bool, const VidraxModel *)
{
    sendMessage(ERROR, QStringLiteral("ffmpeg video extraction is not available in this build"));
    return QString();
}

QString ffmpegRawDecode(const QStringList &, const MainModelJobElement &, const MiscModelJobElement &, bool,
                        bool, bool &)
{
    sendMessage(ERROR, QStringLiteral("ffmpeg raw decoding is not available in this build"));
    return QString();
}

QString analyserCall(const QString &, int, const QString &)
{
    sendMessage(ERROR, QStringLiteral("FFmpeg->analyserCall does not know the ffmpeg file location,.."));
    return QString();
}
