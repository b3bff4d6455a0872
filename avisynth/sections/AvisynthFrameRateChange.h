#pragma once

#include "avisynth/sections/FilterSection.h"

// Whole-frame steps after deinterlacing or field matching: ghost removal
// with srestore, the frame-rate change by motion interpolation (InterFrame
// or SalFPS3) and the frame-number overlay. The deinterlacing section hands
// in its flags beforehand (setMtDisabled, setProgressiveInput,
// setInputColorSampling, setColorSamplingUnchanged) and takes the colour
// sampling state back afterwards.
class AvisynthFrameRateChange : public FilterSection
{
public:
    // globalModel gives "cpuCount" and "doubleMTAutoThreads" for InterFrame's
    // thread count; it may be null.
    AvisynthFrameRateChange(const VidraxModel *filteringModel, const VidraxModel *globalModel,
                            AvisynthPluginHandler &pluginHandler);

    // True when "useRestore" is on and the srestore lines were written.
    bool addRestore(QStringList &script, const QString &clip);
    // True when "avsMotionAdjust" is on, whatever was written.
    bool addFrameRateChange(QStringList &script, const QString &clip);
    // True when "avsAddFrameNumber" is on and the line was written.
    bool addFrameNumber(QStringList &script, const QString &clip);

private:
    void addInterFrame(QStringList &script, const QString &clip);
    void addSalFPS3(QStringList &script, const QString &clip);
    QString interFrameCores(QString *refusal) const;

    const VidraxModel *m_globalModel;
};
