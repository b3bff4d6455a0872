#pragma once

#include "core/model/VidraxModelService.h"
#include "encoders/x265/HEVCProfileLevel.h"

#include <QString>

// Keeps the x265 settings consistent: enabled states, ranges and choice
// lists follow the rate-control mode, the frame size, the CTU size, the
// B-frame structure, the loop filters, the input depth and the medium
// restriction; most changes that matter for the encode recompute the
// minimum HEVC profile, tier and level shown in the tab.
//
// Every write goes through the model's doSet, so a rule's change runs the
// rules again before the rule goes on; writing the value a field holds
// already runs nothing, which ends every chain.
class X265InternalLogicService : public VidraxModelService
{
public:
    X265InternalLogicService();
    ~X265InternalLogicService() override;

    // The one instance every x265Model registers.
    static X265InternalLogicService *instance();

    void handleFieldChange(VidraxModel *model, const QString &field, const QString &property,
                           const QVariant &value) override;

    void updateMinimumProfileTierLevel(VidraxModel *model);
    void applyMediumVBV(VidraxModel *model, const QString &medium);

private:
    bool handleValueChange(VidraxModel *model, const QString &field, const QVariant &value);
    void rateControlChanged(VidraxModel *model, const QString &mode);
    void ctuSizesForWidth(VidraxModel *model, int width);
    void tuDepthsForCtu(VidraxModel *model, const QString &ctu);
    void bFramesChanged(VidraxModel *model, int count);
    void bPyramidRule(VidraxModel *model);
    void tierChoices(VidraxModel *model, const QString &level);
    void saoRule(VidraxModel *model);
    void inputDepthChanged(VidraxModel *model, const QString &depth);
    void mediumCompatibilityChanged(VidraxModel *model, bool compatible);
    void setElements(VidraxModel *model, const QString &field, const QStringList &elements);

    HEVCProfileLevel m_levels;
};
