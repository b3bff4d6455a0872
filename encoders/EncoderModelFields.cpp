/*
 * Sets up the rate, size and output fields of an encoder model and keeps them in step with other
 * models. The two add functions declare fields with their defaults; copyOutputAndCalculatorChanges
 * later overwrites several of them from a sender's changed names. Calculated sizes take a detour
 * through takeCalculatedFilesize, which drops differences too small to matter.
 */
#include "encoders/EncoderModelFields.h"

#include "core/model/VidraxModel.h"
#include "core/tables/Vocabularies.h"

#include <QtMath>

void takeCalculatedFilesize(VidraxModel &encoder, const VidraxModel &calculator)
{
    // With a target of 700.0, a calculated 700.05 is dropped and 700.5 is set. The target size
    // mode plays no part here.
    const double size = calculator.getDouble(QStringLiteral("calculatedFilesize"));
    // A difference of one step can come out a hair below 0.1 in binary
    // (0.3 - 0.2): it still counts.
    if (qAbs(encoder.getDouble(QStringLiteral("targetSize")) - size) >= 0.1 - 1e-9)
        encoder.setValue(QStringLiteral("targetSize"), size);
}

void copyOutputAndCalculatorChanges(VidraxModel &encoder, const VidraxModel &sender, const QSet<QString> &changes)
{
    // A QSet has no defined order, so no branch may rely on another having run before it. Names
    // that match no branch are skipped.
    for (const QString &name : changes) {
        // The name is also the key read from the sender, while the encoder stores the value under
        // its own name: "outputWidth" arrives as "videoWidth".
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

// modes must hold at least one entry, since first() on an empty list is invalid.
void addRateFields(VidraxModel &encoder, const QStringList &modes)
{
    encoder.addListField(QStringLiteral("encodingTyp"), modes.first(), modes, true);
    // The two preferences start as opposites, with the bitrate leading and the target size
    // following.
    encoder.addBoolField(QStringLiteral("preferBitrate"), true, true);
    encoder.addBoolField(QStringLiteral("preferTargetSize"), false, true);
    encoder.addRangeField(QStringLiteral("bitrate"), 1500, 16, 245760, 1, true);
}

void addTargetSizeAndOutputFields(VidraxModel &encoder)
{
    encoder.addListField(QStringLiteral("targetSizeMode"), targetSizeNames.first(), targetSizeNames, true);
    // The 0.1 step here matches the threshold in takeCalculatedFilesize; changing one calls for a
    // look at the other.
    encoder.addDoubleRangeField(QStringLiteral("targetSize"), 700.0, 0.2, 419430400.0, 0.1, false);
    // Frame rate, width and height are string fields, although the copying function sets them from
    // a double and two ints.
    encoder.addStringField(QStringLiteral("videoFramerate"), QStringLiteral("25"), true);
    encoder.addStringField(QStringLiteral("videoWidth"), QStringLiteral("48"), true);
    encoder.addStringField(QStringLiteral("videoHeight"), QStringLiteral("48"), true);
    encoder.addListField(QStringLiteral("video_scanorder"), scanTypes.first(), scanTypes, true);
    encoder.addStringField(QStringLiteral("pixelAspectRatio"), QStringLiteral("1:1"), true);
}
