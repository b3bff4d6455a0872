#pragma once

#include "core/model/VidraxModelService.h"

#include <QString>

class VidraxModel;

// The filter rules of FilteringModel. So far it holds the output frame rate
// and frame count: every encode reads how many frames at which rate leave the
// filter chain. They follow the input's rate and count, the range to encode,
// the deinterlacer with its bob and decimation, blend restoration, telecine,
// motion interpolation, frame-rate scaling, speed change, the AviSynth trim
// ranges and progressive-to-interlaced output. The other filter rules (the
// deinterlacer choices, sharpen and denoise texts, colour matrix, ...) join
// this service with the filter tab; their fields run nothing here yet.
class FilterInternalLogicService : public VidraxModelService
{
public:
    static FilterInternalLogicService *instance();

    void handleFieldChange(VidraxModel *model, const QString &field, const QString &property,
                           const QVariant &value) override;

    // frameRate 0: the model's "framerate".
    void calculateOutputFrameRate(VidraxModel *model, double frameRate);
    void calculateOutputFrameRatePassthrough(VidraxModel *model, double frameRate);
    void adjustFramerateCountByChapterCut(VidraxModel *model, double &rate, int &count);
    void adjustFramerateAndCountByDeinterlacer(VidraxModel *model, double &rate, int &count);
    void adjustBySRestore(VidraxModel *model, double &rate, int &count);
    void adjustByFrameRateScaling(VidraxModel *model, double &outputRate, int &outputCount, double deinterlacedRate);
    void adjustBySpeedChange(VidraxModel *model, double &outputRate);
    void adjustFrameCountByAvisynthTrim(VidraxModel *model, int &outputCount);
    void avsCustomTrimmingChanged(VidraxModel *model);
    // "adjustSpeedToStream" and the two rate labels decide the speed change.
    void adjustSpeedSettings(VidraxModel *model);
    void setOutputFramecountLabel(VidraxModel *model, const QString &count);
    void setOutputFramerateLabel(VidraxModel *model, double rate);

    // The "avisynth" switch is on and the input is no DVD unless AviSynth
    // may read DVDs.
    static bool avisynthUsable(const VidraxModel *model);

private:
    FilterInternalLogicService();
};
