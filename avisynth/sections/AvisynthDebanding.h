#pragma once

#include "avisynth/sections/FilterSection.h"

// The debanding filter of the script: GradFun2db or f3kdb, the latter
// wrapped in ApplyInterlacedFilter for a clip the script leaves interlaced.
class AvisynthDebanding : public FilterSection
{
public:
    using FilterSection::FilterSection;

    // False when debanding is off or its line was refused; true otherwise,
    // also for a debander choice the section does not know.
    bool add(QStringList &script, const QString &clip);

private:
    bool addGradFun2db(QStringList &script, const QString &clip);
    bool addF3kdb(QStringList &script, const QString &clip);
};
