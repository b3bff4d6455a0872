/*
 * Sets up the muxing override fields with their defaults and ranges, then attaches the shared
 * service that keeps them consistent. The constructor registers the fields before the service,
 * because the service's rules look fields up by name. Neither adjustToModel nor doUpdate changes
 * anything, so no other model influences these values.
 */
#include "calls/muxing/overrides/MuxingModel.h"

#include "calls/muxing/overrides/MuxingModelLogicService.h"

#include <QCoreApplication>

namespace {
QString translated(const char *text)
{
    return QCoreApplication::translate("MuxingModel", text);
}
} // namespace

MuxingModel::MuxingModel(QObject *parent)
    : VidraxModel(parent)
{
    setObjectName(QStringLiteral("MuxingModel"));
    registerFields();
    registerService(&muxingModelLogicService());
}

QStringList MuxingModel::stretchHandlingChoices()
{
    // The order is part of the contract: MuxingModelLogicService compares the current handling
    // with entries 2 (inverted) and 3 (manual) of this list. A new choice put before them would
    // shift those rules to the wrong text.
    return {translated("ignore"), translated("pass-through"), translated("pass-through inverted"),
            translated("manual")};
}

void MuxingModel::registerFields()
{
    const QString unknown = translated("?");
    addBoolField(QStringLiteral("overwriteFramerate"), false, true);
    // The default 25.0 is also what adjustOverwrittenFramerate writes back while the overwrite is
    // off, so the two must change together.
    addDoubleRangeField(QStringLiteral("overwrittenFramerate"), 25.0, 1.0, 250.0, 0.1, false);
    addBoolField(QStringLiteral("overwriteAspectRatio"), false, true);
    addRangeField(QStringLiteral("overwrittenParW"), 1, 1, 8000, 1, false);
    addRangeField(QStringLiteral("overwrittenParH"), 1, 1, 8000, 1, false);
    addStringField(QStringLiteral("containerFps"), unknown, true);
    addStringField(QStringLiteral("streamFps"), unknown, true);
    addBoolField(QStringLiteral("adjustToStreamFps"), false, true);
    addBoolField(QStringLiteral("useMkvStretch"), false, true);
    const QStringList handling = stretchHandlingChoices();
    addListField(QStringLiteral("stretchHandling"), handling.first(), handling, false);
    addDoubleRangeField(QStringLiteral("mkvStretch"), 0.0, 0.0, 120.0, 0.001, false);
    addStringField(QStringLiteral("speedUp"), unknown, true);
    addBoolField(QStringLiteral("ignoreTimecodes"), false, true);
}

// The overrides are the user's own: nothing of another model is taken over.
void MuxingModel::adjustToModel(const VidraxModel *other)
{
    Q_UNUSED(other)
}

void MuxingModel::doUpdate(const VidraxModel *model, const QSet<QString> &changes)
{
    Q_UNUSED(model)
    Q_UNUSED(changes)
}
