#pragma once

#include "core/model/VidraxModelService.h"

#include <QString>
#include <QVariant>

class VidraxModel;

// The limits of one MPEG-4 profile for Xvid: VBV buffer (bits), maximum and
// peak bitrate (bit/s) and the largest frame ("176x144").
struct XvidProfileLimits {
    int buffer = 0;
    int maximumBitrate = 0;
    int peak = 0;
    QString resolution;
};

// The rules of the Xvid settings: fields by rate-control mode, the limits
// and tools of the chosen MPEG-4 profile, bitrate against target size, and
// the quantizer, zone and B-frame choices. Stateless; every write re-enters
// the service through the model before the rule goes on.
class XvidInternalLogicService : public VidraxModelService
{
public:
    static XvidInternalLogicService *instance();

    void handleFieldChange(VidraxModel *model, const QString &field, const QString &property,
                           const QVariant &value) override;

    // The limits of a "ProfileLevel" value; all zero and no resolution for a
    // value that is no profile.
    static XvidProfileLimits limitsOf(const QString &profile);

private:
    void encodingTypChanged(VidraxModel *model, const QString &mode);
    void adjustBitrateTargetSize(VidraxModel *model);
    void targetSizeModeChanged(VidraxModel *model, const QString &mode);
    void bitrateChanged(VidraxModel *model, int bitrate);
    void maxBFramesChanged(VidraxModel *model, int count);
    void respectVBVChanged(VidraxModel *model, bool on);
    void profileChanged(VidraxModel *model);
};
