/*
 * Applies changes of followed models to an encoder model, one field name per call.
 * followSizeAndCalculatorField picks the target field and passes calculated sizes to
 * adoptCalculatedTargetSize, which may decline them. copyOutputPaths stands apart and takes both
 * output folders at once.
 */
#include "encoders/EncoderModelFollowing.h"

#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/tables/Vocabularies.h"

#include <cmath>

bool followSizeAndCalculatorField(VidraxModel &model, const VidraxModel &sender, const QString &name)
{
    // Nothing is copied for this name; the signal alone asks for the refresh.
    if (name == QLatin1String("restrictValue")) {
        emit model.updateCompleteUI();
    } else if (name == QLatin1String("calculatedBitrate")) {
        model.setValue(QStringLiteral("bitrate"), sender.getInt(name));
    } else if (name == QLatin1String("calculatedFilesize")) {
        // Counts as handled even when the size is then ignored, so the caller still gets true.
        adoptCalculatedTargetSize(model, sender);
    } else if (name == QLatin1String("outputWidth")) {
        model.setValue(QStringLiteral("videoWidth"), sender.getInt(name));
    } else if (name == QLatin1String("outputHeight")) {
        model.setValue(QStringLiteral("videoHeight"), sender.getInt(name));
    } else if (name == QLatin1String("outputFramerate")) {
        model.setValue(QStringLiteral("videoFramerate"), sender.getDouble(name));
    } else {
        // Tells the caller that the name is still open and the model untouched.
        return false;
    }
    return true;
}

void adoptCalculatedTargetSize(VidraxModel &model, const VidraxModel &calculator)
{
    // The first entry of targetSizeNames is the custom mode, so reordering that table would change
    // which mode accepts calculated sizes.
    if (model.getString(QStringLiteral("targetSizeMode")) != targetSizeNames.first()) {
        sendMessage(INTERNALS, QStringLiteral("  ignoring target size change since targetSizeMode isn't custom,.."));
        return;
    }
    // From a current 700.0, a calculated 700.04 changes nothing, while 701.0 is taken over.
    const double calculated = calculator.getDouble(QStringLiteral("calculatedFilesize"));
    const double current = model.getDouble(QStringLiteral("targetSize"));
    // Differences below the field's step are rounding, not a new size; the
    // allowance keeps a difference of exactly one step counting as one.
    if (std::fabs(calculated - current) >= 0.1 - 1e-9)
        model.setValue(QStringLiteral("targetSize"), calculated);
}

void copyOutputPaths(VidraxModel &model, const VidraxModel &global)
{
    model.setValue(QStringLiteral("main_output"), global.getString(QStringLiteral("outputDir")));
    model.setValue(QStringLiteral("main_defaultOutput"), global.getString(QStringLiteral("defaultOutputPath")));
}
