/*
 * Turns the ProRes settings into a single ffmpeg call that reads from standard input and writes a
 * mov file. The encoder choice is translated by proResEncoderName and the profile by
 * ProResModel::ffmpegProfile; if either is unknown, an error is sent and the list comes back
 * empty. On success the list holds one string.
 */
#include "encoders/OtherEncoderCommandLines.h"
#include "encoders/EncoderCallOptions.h"
#include "encoders/prores/ProResModel.h"

#include "core/helpers/PathHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"

#include <QObject>

// The flag matters for two of the choices: "tessel" gives prores_kostya when it is set and
// prores_ks when not. An unknown choice gives an empty string, which the caller must check.
QString proResEncoderName(const QString &choice, bool ffmpegBeforeApril2013)
{
    if (choice == QObject::tr("standard"))
        return QStringLiteral("prores");
    if (choice == QObject::tr("tessel"))
        return ffmpegBeforeApril2013 ? QStringLiteral("prores_kostya") : QStringLiteral("prores_ks");
    if (choice == QObject::tr("morrow"))
        return ffmpegBeforeApril2013 ? QStringLiteral("prores_anatoliy") : QStringLiteral("prores_aw");
    return QString();
}

QStringList generateProResCommandLine(const VidraxModel *model, const QString &outputPath,
                                      const QString &tempFolder, bool noMuxAndSplit)
{
    if (!model)
        return {};
    // The job merges this call with an ffmpeg decoder by its first words.
    QStringList parts{QStringLiteral("ffmpeg"), QStringLiteral("-y"), QStringLiteral("-i -"),
                      QStringLiteral("-vcodec")};
    const QString encoder = proResEncoderName(model->getString(QStringLiteral("proresEncoder")),
                                              model->getBool(QStringLiteral("ffmpegBeforeApril2013")));
    if (encoder.isEmpty()) {
        // "-vcodec" without a value would swallow the next option.
        sendMessage(ERROR, QObject::tr("Unknown ProRes encoder:"), model->getString(QStringLiteral("proresEncoder")));
        return {};
    }
    parts << encoder;
    // The chosen ProRes profile reaches every one of ffmpeg's three encoders
    // through the codec profile.
    const QString profile = model->getString(QStringLiteral("proresProfile"));
    const int profileNumber = ProResModel::ffmpegProfile(profile);
    // 0 is a valid profile number, so only a negative one means unknown.
    if (profileNumber < 0) {
        sendMessage(ERROR, QObject::tr("Unknown ProRes profile:"), profile);
        return {};
    }
    parts << QStringLiteral("-profile:v") << QString::number(profileNumber);
    parts << QStringLiteral("-f mov");
    if (outputPath.isEmpty()) {
        // An empty output path is no error: the call then ends in this literal word.
        parts << QStringLiteral("OUTPUTFILE");
    } else {
        const QString quoted = quotePath(encodedStreamFile(outputPath, tempFolder, noMuxAndSplit, QStringLiteral(".mov")));
        // Gives up rather than return a call that lacks its output file.
        if (quoted.isEmpty())
            return {};
        parts << quoted;
    }
    // Some parts, such as "-i -", hold two words, so the list is text to be joined and not an
    // argument vector.
    return {parts.join(QLatin1Char(' '))};
}
