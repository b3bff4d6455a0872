#pragma once

#include "avisynth/sections/FilterSection.h"

// The halo removal of the script: DeHalo_alpha_mt or BlindDeHalo3.
class AvisynthDeHalo : public FilterSection
{
public:
    using FilterSection::FilterSection;

    // True when the chosen filter's line was written.
    bool add(QStringList &script, const QString &clip);
    bool callBlindDeHalo(QStringList &script, const QString &clip);

private:
    bool addDeHaloAlpha(QStringList &script, const QString &clip);
};
