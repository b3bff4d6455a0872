#pragma once

#include "avisynth/sections/FilterSection.h"

// The line darkening filter of the script: Hysteria, FastLineDarkenMOD or
// Toon.
class AvisynthLineDarkening : public FilterSection
{
public:
    using FilterSection::FilterSection;

    // False when line darkening is off or its line was refused; true
    // otherwise, also for a choice the section does not know.
    bool add(QStringList &script, const QString &clip);

private:
    bool addHysteria(QStringList &script, const QString &clip);
    bool addFastLineDarken(QStringList &script, const QString &clip);
    bool addToon(QStringList &script, const QString &clip);
};
