/*
 * Mirrors output and calculator values from a sending model into an encoder model. The changed
 * names select which values are read and under which encoder field they are stored. A calculated
 * file size passes through takeCalculatedFilesize, which compares it with the current target
 * first.
 */
#include "encoders/EncoderModelMirrors.h"

#include "core/model/VidraxModel.h"

#include <QtMath>

void takeCalculatedFilesize(VidraxModel &encoder, const VidraxModel &calculator)
{
    const double size = calculator.getDouble(QStringLiteral("calculatedFilesize"));
    // A target of 700.0 stays for a calculated 700.05 and moves for 700.5, which spares the model
    // sets for tiny differences.
    if (qAbs(encoder.getDouble(QStringLiteral("targetSize")) - size) >= 0.1)
        encoder.setValue(QStringLiteral("targetSize"), size);
}

void copyOutputAndCalculatorChanges(VidraxModel &encoder, const VidraxModel &sender, const QSet<QString> &changes)
{
    // The set is walked in no defined order, so the copies must stay independent of one another.
    // Unknown names fall through without effect.
    for (const QString &name : changes) {
        if (name == QLatin1String("calculatedBitrate"))
            encoder.setValue(QStringLiteral("bitrate"), sender.getInt(name));
        else if (name == QLatin1String("calculatedFilesize"))
            takeCalculatedFilesize(encoder, sender);
        else if (name == QLatin1String("outputWidth"))
            encoder.setValue(QStringLiteral("videoWidth"), sender.getInt(name));
        else if (name == QLatin1String("outputHeight"))
            encoder.setValue(QStringLiteral("videoHeight"), sender.getInt(name));
        else if (name == QLatin1String("outputFramerate"))
            encoder.setValue(QStringLiteral("videoFramerate"), sender.getDouble(name));
        else if (name == QLatin1String("scanorder"))
            encoder.setValue(QStringLiteral("video_scanorder"), sender.getString(name));
        else if (name == QLatin1String("progressive2Interlaced"))
            encoder.setValue(QStringLiteral("progressiveToInterlace"), sender.getBool(name));
        else if (name == QLatin1String("outputPar"))
            encoder.setValue(QStringLiteral("pixelAspectRatio"), sender.getString(name));
    }
}
