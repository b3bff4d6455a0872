#pragma once

#include "encoders/x264/AVCLevel.h"

#include <QStringList>

// Keeps the CUDA H.264 settings consistent: fields enabled by rate-control
// mode, target-size mode and GPU options; only the device restrictions,
// profiles and levels that fit each other offered; bitrate, peak, GOP length
// and minimum quantizers capped; a bitrate above the level's maximum
// corrected with a notice. No state; one instance serves every model.
class cudaH264LogicService : public AVCLevel
{
public:
    cudaH264LogicService();
    ~cudaH264LogicService() override;

    static cudaH264LogicService *instance();

    void handleFieldChange(VidraxModel *model, const QString &field, const QString &property,
                           const QVariant &value) override;

    void hardwareRestrictionChanged(VidraxModel *model, bool on);
    void hardwareValueChanged(VidraxModel *model, const QString &value);
    void avcLevelChanged(VidraxModel *model, const QString &level);
    void avcProfileChanged(VidraxModel *model, const QString &profile);
    void bitrateChanged(VidraxModel *model, int bitrate);
    void encodingTypChanged(VidraxModel *model, const QString &mode);
    void targetSizeModeChanged(VidraxModel *model, const QString &mode);
    void targetSizeChanged(VidraxModel *model, double size);

    void adjustBitrateTargetSize(VidraxModel *model);
    void updateBitrateAndTargetSizeEnabling(VidraxModel *model);
    void adjustToCurrentLevel(VidraxModel *model);
    void updateLevelElements(VidraxModel *model);
    void updateProfileElements(VidraxModel *model);
    void limitGopLength(VidraxModel *model, const QString &hardwareValue);

    // The levels offered for a device restriction and profile, "auto" last.
    static QStringList levelsFor(bool bluRay, bool high);
};
