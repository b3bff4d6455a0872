#pragma once

#include "avisynth/sections/FilterSection.h"

// Two independent pieces of the script: grain removal (Removegrain, SPresso,
// STPresso, TemporalDegrain or DeGrainMedian) and noise generation (AddGrain,
// AddGrainC or NoiseGenerator).
class AvisynthGrainHandling : public FilterSection
{
public:
    using FilterSection::FilterSection;

    // True when a grain remover's line was written.
    bool addGrainHandling(QStringList &script, const QString &clip);
    // False when noise generation is off or its line was refused; true
    // otherwise, also for a generator choice the section does not know.
    bool addNoiseGeneration(QStringList &script, const QString &clip);

private:
    bool addRemovegrain(QStringList &script, const QString &clip);
    bool addSPresso(QStringList &script, const QString &clip);
    bool addSTPresso(QStringList &script, const QString &clip);
    bool addTemporalDegrain(QStringList &script, const QString &clip);
    bool addDeGrainMedian(QStringList &script, const QString &clip);
    bool addNoiseGenerator(QStringList &script, const QString &clip);
    bool addAddGrain(QStringList &script, const QString &clip);
};
