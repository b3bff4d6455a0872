/*
 * Checks how a job's video is decoded and filtered. checkAvisynthScript has the script generated,
 * reports through scriptEmpty whether there is one, and passes on to estimateQtgmcMemory when the
 * chosen deinterlacer is QTGMC. checkDecoderAndFiltering takes such a flag as input, so the script
 * check has to run first for the flag to describe the current job. An empty text means the job may
 * go on.
 */
#include "jobs/checks/DecoderMemoryChecks.h"

#include "avisynth/AvisynthFileGenerator.h"
#include "calls/decoder/DecoderChoice.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "jobs/checks/CheckFields.h"
#include "core/tables/ResourceTables.h"
#include "core/tables/Vocabularies.h"

#include <QCoreApplication>

using namespace CheckFields;

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("DecoderMemoryChecks", text);
}

// Analyser sizes are outside text: only a plain positive number counts.
double dimension(const StreamNode *stream, const char *name)
{
    // The whole text must be a number: "1920" counts, "1920 pixels" gives 0. The result is a
    // double so that the product of two huge sizes cannot overflow an integer.
    bool ok = false;
    const qint64 value = streamValue(stream, name).trimmed().toLongLong(&ok);
    return ok && value > 0 ? double(value) : 0.0;
}

// "QTGMC (Avisynth)"; the vocabulary never moves its entries.
const QString &qtgmcEntry()
{
    return deinterlacerNames.at(12);
}

// Both limits are exclusive: exactly 3072 MB still passes with the warning, and exactly 1500 MB
// passes without it.
constexpr int avisynth32BitLimitMb = 3072;
constexpr int problematicMb = 1500;

} // namespace

QString checkAvisynthScript(const VidraxModel *filteringModel, const StreamNode *videoStream,
                            const VidraxModel *globalModel, AvisynthFileGenerator *avisynthGenerator,
                            bool &scriptEmpty)
{
    if (!avisynthGenerator)
        return QString();
    QString format = streamValue(videoStream, "Format");
    const QString codec = streamValue(videoStream, "Codec");
    // For codec names that begin with MSS, the codec name takes the place of the analyser's format
    // in the generator call.
    if (codec.startsWith(QLatin1String("MSS"), Qt::CaseInsensitive))
        format = codec;
    const QString tempFolder = globalModel ? globalModel->getString(QStringLiteral("defaultTempPath")) : QString();
    // The arguments go by position, with several bare flags in a row, so a change to the
    // generator's signature must be matched here. A null stream still leads to a call, with empty
    // texts.
    const QString script = avisynthGenerator->generateScript(
        tempFolder, streamValue(videoStream, "Frame rate mode"), format,
        streamValue(videoStream, "interlacedAnalyseResult"), streamValue(videoStream, "Color"),
        videoStream ? videoStream->id() : QString(), streamValue(videoStream, "Profile"), false, false, false, false,
        streamValue(videoStream, "timecode"), videoStream ? videoStream->titleName() : QString(), codec, 1, QString(),
        false);
    scriptEmpty = script.isEmpty();
    if (scriptEmpty)
        return QString();
    if (filteringModel && filteringModel->getString(QStringLiteral("deinterlacer")) == qtgmcEntry()) {
        // Starting from 0 limits the estimate to this one stream; a caller that keeps its own
        // total gets a running sum.
        int totalMb = 0;
        return estimateQtgmcMemory(videoStream, filteringModel, totalMb);
    }
    return QString();
}

QString estimateQtgmcMemory(const StreamNode *videoStream, const VidraxModel *filteringModel, int &totalMb)
{
    const double pixels = dimension(videoStream, "height") * dimension(videoStream, "width");
    // The table is chosen by area, not by shape: up to 720x576 (414720), up to 1280x720 (921600),
    // else 1920x1080. Larger frames scale up from the last, so 3840x2160 needs four times its
    // value.
    const QHash<QString, int> *table = &qtgmc1920x1080MemoryUsage;
    double reference = 2073600.0;
    if (pixels <= 414720) {
        table = &qtgmc720x576MemoryUsage;
        reference = 414720.0;
    } else if (pixels <= 921600) {
        table = &qtgmc1280x720MemoryUsage;
        reference = 921600.0;
    }
    const QString preset = filteringModel ? filteringModel->getString(QStringLiteral("qtgmcPreset")) : QString();
    // An unknown preset counts as 0 MB and adds nothing.
    const int presetMb = table->value(preset, 0);
    // Scales by area, and the 0.5 rounds to the nearest MB: a table value of 1000 at 1920x800
    // gives 1000 * 1536000 / 2073600 + 0.5 = 741.2, cut to 741.
    const double estimate = pixels * presetMb / reference + 0.5;
    // Garbage sizes are far beyond any limit already; capped so that the
    // conversion and the sum stay defined.
    constexpr int cap = 1000000000;
    const int addedMb = estimate >= cap ? cap : int(estimate);
    // Comparing with cap - addedMb avoids forming a sum that could overflow int.
    totalMb = totalMb > cap - addedMb ? cap : totalMb + addedMb;
    QString message = tr("Estimated memory usage for QTGMC: %1 MB").arg(totalMb);
    if (totalMb > avisynth32BitLimitMb)
        return message + QStringLiteral("\r\n") + tr("This is more than 32bit Avisynth can handle!");
    if (totalMb > problematicMb) {
        message += QStringLiteral("\r\n") + tr("This might be problematic,..");
        sendMessage(LOG, message);
    }
    sendMessage(GUI, message);
    return QString();
}

QString checkDecoderAndFiltering(const VidraxModel *filteringModel, const StreamNode *videoStream, bool scriptEmpty)
{
    if (scriptEmpty || !filteringModel)
        return QString();
    // Either the setting or a .y4m input is enough to make ffmpeg the decoder.
    const bool ffmpegDecodes = filteringModel->getBool(QStringLiteral("enforceFFmpegAsDecoder"))
                               || (videoStream && videoStream->input().endsWith(QLatin1String(".y4m"), Qt::CaseInsensitive));
    if (!ffmpegDecodes)
        return QString();
    // Automatic deinterlacing counts only when the scan order differs from the first scanTypes
    // entry; the explicit setting counts whatever the scan order is.
    const bool deinterlacing = filteringModel->getBool(QStringLiteral("deinterlace"))
                               || (filteringModel->getBool(QStringLiteral("autoDeinterlace"))
                                   && filteringModel->getString(QStringLiteral("scanorder")) != scanTypes.at(0));
    if (!deinterlacing)
        return QString();
    if (isFFmpegDeinterlacer(filteringModel->getString(QStringLiteral("deinterlacer"))))
        return QString();
    return tr("Input requires ffmpeg as decoder, but mencoder for filtering!");
}
