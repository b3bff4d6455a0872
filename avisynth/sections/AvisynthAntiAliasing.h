#pragma once

#include "avisynth/sections/FilterSection.h"

// The anti-aliasing filter of the script: daa, ediaa, faa, maa2,
// EdgeSmoothFast, or one of the two nnedi3 expressions written out here.
class AvisynthAntiAliasing : public FilterSection
{
public:
    using FilterSection::FilterSection;

    // False when anti-aliasing is off or its line was refused; true
    // otherwise, also for a choice the section does not know.
    bool add(QStringList &script, const QString &clip);

private:
    bool addEdgeSmoothFast(QStringList &script, const QString &clip);
    // daa, ediaa, faa, maa2 and the two nnedi3 expressions.
    bool addCommon(QStringList &script, const QString &clip, const QString &choice);
    FilterLine maa2Line(const QString &clip) const;
};
