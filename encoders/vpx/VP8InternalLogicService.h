#pragma once

#include "core/model/VidraxModelService.h"

#include <QString>
#include <QVariant>

class VidraxModel;

// The rules of the VP8/VP9 settings: fields by rate-control mode and codec,
// bitrate against target size, the modes each codec offers, and the speed
// setting's bounds by deadline. Stateless; every write re-enters the service
// through the model before the rule goes on.
class VP8InternalLogicService : public VidraxModelService
{
public:
    static VP8InternalLogicService *instance();

    void handleFieldChange(VidraxModel *model, const QString &field, const QString &property,
                           const QVariant &value) override;

    // The rate-control modes a codec offers: VP9 has no constant quality,
    // VP8 no lossless mode.
    static QStringList encodingModesFor(const QString &codec);

private:
    void encodingTypChanged(VidraxModel *model, const QString &mode);
    void bitrateChanged(VidraxModel *model, int bitrate);
    void targetSizeModeChanged(VidraxModel *model, const QString &mode);
    void adjustBitrateTargetSize(VidraxModel *model);
    void deadLineChanged(VidraxModel *model, const QString &deadline);
    void codecChoiceChanged(VidraxModel *model, const QString &codec);
};
