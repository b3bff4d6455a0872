#pragma once

#include "avisynth/sections/FilterSection.h"

// The sharpening of the script: LimitedSharpenFaster or FineSharp.
class AvisynthSharpening : public FilterSection
{
public:
    using FilterSection::FilterSection;

    // False when sharpening is off or its line was refused; true otherwise,
    // also for a sharpener choice the section does not know.
    bool add(QStringList &script, const QString &clip);
    // Set by the last add when it wrote FineSharp, which must not run
    // behind the script's distributor() line.
    bool noDistributor() const { return m_noDistributor; }

private:
    bool addLimitedSharpen(QStringList &script, const QString &clip);
    bool addFineSharp(QStringList &script, const QString &clip);

    bool m_noDistributor = false;
};
