#pragma once

#include "avisynth/sections/FilterSection.h"

// The deblocking filter of the script: Deblock_QED or Unblock.
class AvisynthDeblocking : public FilterSection
{
public:
    using FilterSection::FilterSection;

    // False when deblocking is off or its line was refused; true otherwise,
    // also for a deblocker choice the section does not know.
    bool add(QStringList &script, const QString &clip);

private:
    bool addDeblockQed(QStringList &script, const QString &clip);
    bool addUnblock(QStringList &script, const QString &clip);
};
