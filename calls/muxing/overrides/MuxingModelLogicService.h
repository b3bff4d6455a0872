#pragma once

#include "core/model/VidraxModelService.h"

// The rules of the muxing overrides: which field follows which when one
// changes. Reacts to value changes only; every write is one the model drops
// when the field already holds the value, so chains of rules end.
class MuxingModelLogicService : public VidraxModelService
{
public:
    MuxingModelLogicService();
    ~MuxingModelLogicService() override;

    void handleFieldChange(VidraxModel *model, const QString &field, const QString &property,
                           const QVariant &value) override;

    // The frame rate to write: 25 while not overwritten, the stream's rate
    // while adjusting to it; editable only when overwritten by hand.
    void adjustOverwrittenFramerate(VidraxModel *model);
    void adjustAspectRatioOverwrite(VidraxModel *model, bool on);
    // The adjustment owns the frame rate overwrite while it is on.
    void adjustToStreamFpsChanged(VidraxModel *model, bool on);
    void adjustStretch(VidraxModel *model);
    // The factor the stream's stretch implies for the handling (its inverse
    // for "pass-through inverted"); nothing when the stream has none.
    void applySpeedUpToStretch(VidraxModel *model, const QString &handling);
};

// The one program-wide instance, registered by every MuxingModel.
MuxingModelLogicService &muxingModelLogicService();
